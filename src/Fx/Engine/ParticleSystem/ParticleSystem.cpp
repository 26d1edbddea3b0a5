/*
 * Runs particle systems: a system owns batches of emitters and renderers, instances that place the
 * whole set in the world, and value ramps. In a frame PreUpdate and Update step the emitters and
 * gather boxes and live counts, UpdateVisibility tests each instance against those boxes, and
 * RenderPass feeds emitters to the renderers of one pass for the instances found visible. The
 * flags and hidden time left by UpdateVisibility also decide whether the next update is frozen.
 * XML reading builds the same tree and relies on file-wide pointers to the system at hand, so
 * systems have to be read one at a time.
 */
#include "Fx/Engine/ParticleSystem/ParticleSystem.h"

#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/WorldDummies.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/RenderMath.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterDynamic.h"
#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ParticleVisibility.h"
#include "Fx/Engine/ParticleSystem/ValueRamp.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlValueFormat.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>

namespace PS {

namespace {

// Set by the constructor and used while reading XML, since a batch has no link to its system.
// Deleting a system clears it, even if it named another one, so readers must test for null.
CParticleSystem* g_lastConstructed = nullptr;
CParticleSystem* g_beingRead = nullptr;
// Holds GetInstanceMatrix's result when a product is needed. The next call may overwrite it, so
// callers copy what they want to keep.
M4D g_scratch;
char g_resolved[512];

// The box is built in memory from MEM_ALLOC, so it must be released with MemFree and not delete. A
// failed allocation gives null.
ParticleBox* NewBox() {
    ParticleBox* b = static_cast<ParticleBox*>(MEM_ALLOC(sizeof(ParticleBox), MEMORY_TYPE_PS_Systems));
    if (b)
        new (b) ParticleBox();
    return b;
}

M4D* NewMatrix() {
    M4D* m = static_cast<M4D*>(MEM_ALLOC(sizeof(M4D), MEMORY_TYPE_PS_SystemsDyn));
    if (m)
        new (m) M4D();
    return m;
}

// Returns false and leaves the output alone when the attribute is missing or empty, so the
// caller's starting value acts as the default.
bool ReadV3D(const XML::Element& e, const char* name, V3D* out) {
    const char* text = e.GetAttribute(name, nullptr);
    if (!text || !*text)
        return false;
    ParseV3D(out, text);
    return true;
}

M4D Translation(const V3D& v) {
    M4D m;
    m.SetTranslation(v);
    return m;
}

M4D Multiply(const M4D& a, const M4D& b) {
    M4D out;
    M4DMultiply(a, &out, b);
    return out;
}

// Compares bytes, so a -0 in place of 0 counts as different. That only costs a stored matrix that
// changes nothing.
bool IsIdentity(const M4D& m) {
    const M4D identity;
    return std::memcmp(m.m, identity.m, sizeof(m.m)) == 0;
}

} // namespace

CParticleSystem*& LastConstructedSystem() {
    return g_lastConstructed;
}

CParticleSystem*& SystemBeingRead() {
    return g_beingRead;
}

// Places a bare name in the folder of the system being read: with the system "fx/fire/torch",
// "smoke" becomes "fx/fire/smoke". A name that already has a separator is returned as it is. The
// result lies in one shared buffer, cut at 511 characters and overwritten by the next call, so
// copy it to keep it.
const char* ResolveParticlePath(const char* name) {
    if (!name)
        name = "";
    if (std::strchr(name, '/') || std::strchr(name, '\\') || !g_beingRead || !g_beingRead->GetName()) {
        std::snprintf(g_resolved, sizeof(g_resolved), "%s", name);
        return g_resolved;
    }
    const char* systemName = g_beingRead->GetName();
    const char* slash = std::strrchr(systemName, '/');
    const char* back = std::strrchr(systemName, '\\');
    // Names may mix both separators; the one further along ends the folder part.
    const char* sep = slash > back ? slash : back;
    if (!sep || sep == systemName) {
        std::snprintf(g_resolved, sizeof(g_resolved), "%s", name);
        return g_resolved;
    }
    // The +1 keeps the separator: in "fx/torch" it is at index 2, so three characters, "fx/", are
    // copied.
    std::snprintf(g_resolved, sizeof(g_resolved), "%.*s%s", int(sep - systemName + 1), systemName, name);
    return g_resolved;
}

// Batch ---------------------------------------------------------------------

CParticleBatch::CParticleBatch() : bounds(NewBox()) {}

// The batch owns its renderers and emitters. Each loop takes the first entry again and ends only
// because DetachFromList removes that entry from the list before the object is deleted.
CParticleBatch::~CParticleBatch() {
    while (renderers.First()) {
        CParticleRender* r = static_cast<CParticleRender*>(renderers.First()->value);
        r->DetachFromList(renderers);
        DeleteParticleRender(r);
    }
    while (emitters.First()) {
        CParticleEmitter* e = static_cast<CParticleEmitter*>(emitters.First()->value);
        e->DetachFromList(emitters);
        DeleteParticleEmitter(e);
    }
    MemFree(bounds);
}

CParticleRender* CParticleBatch::GetRender(int n) const {
    return n >= 0 && n < renderers.Count() ? static_cast<CParticleRender*>(renderers.At(n)) : nullptr;
}

CParticleEmitter* CParticleBatch::GetEmitter(int n) const {
    return n >= 0 && n < emitters.Count() ? static_cast<CParticleEmitter*>(emitters.At(n)) : nullptr;
}

// The kind views check the kind: a wrong guess gives null, not another
// kind's object seen through the wrong interface.
#define PS_EMITTER_VIEW(Name, Interface)                                                                         \
    PSI::Interface* CParticleBatch::GetEmitter##Name(int n) const { return dynamic_cast<PSI::Interface*>(GetEmitter(n)); }
#define PS_RENDER_VIEW(Name, Interface)                                                                          \
    PSI::Interface* CParticleBatch::GetRender##Name(int n) const { return dynamic_cast<PSI::Interface*>(GetRender(n)); }

PS_EMITTER_VIEW(Static, IParticleEmitterStatic)
PS_EMITTER_VIEW(Corona, IParticleEmitterCorona)
PS_EMITTER_VIEW(Dynamic, IParticleEmitterDynamic)
PS_EMITTER_VIEW(Leaf, IParticleEmitterLeaf)
PS_EMITTER_VIEW(PointList, IParticleEmitterPointList)
PS_EMITTER_VIEW(Glass, IParticleEmitterGlass)
PS_RENDER_VIEW(Point, IParticleRenderPoint)
PS_RENDER_VIEW(Light, IParticleRenderLight)
PS_RENDER_VIEW(Decal, IParticleRenderDecal)
PS_RENDER_VIEW(Beam, IParticleRenderBeam)
PS_RENDER_VIEW(Fan, IParticleRenderFan)
PS_RENDER_VIEW(PointTrail, IParticleRenderPointTrail)
PS_RENDER_VIEW(Model, IParticleRenderModel)
PS_RENDER_VIEW(PointList, IParticleRenderPointList)
PS_RENDER_VIEW(Glass, IParticleRenderGlass)
PS_RENDER_VIEW(Scorer, IParticleRenderScorer)
PS_RENDER_VIEW(Lighting, IParticleRenderLighting)

#undef PS_EMITTER_VIEW
#undef PS_RENDER_VIEW

bool CParticleBatch::RemoveEmitter(CParticleEmitter* emitter) {
    // An emitter that is not in this batch is refused, so the batch deletes only what it owns.
    // After true the caller's pointer is dead.
    if (!emitter || !emitters.Find(emitter))
        return false;
    emitter->DetachFromList(emitters);
    DeleteParticleEmitter(emitter);
    return true;
}

bool CParticleBatch::RemoveRender(CParticleRender* renderer) {
    // The owning system's pass counts are not touched here; CountPassRenderers brings them up to
    // date.
    if (!renderer || !renderers.Find(renderer))
        return false;
    renderer->DetachFromList(renderers);
    DeleteParticleRender(renderer);
    return true;
}

// Gives back the emitter that now holds the place. The new one is made before the old one is
// deleted, so an unknown type leaves the batch unchanged. On success the pointer passed in is dead
// and only the returned one may be used.
CParticleEmitter* CParticleBatch::ReplaceEmitter(CParticleEmitter* emitter, int type) {
    PtrList::Node* node = emitters.Find(emitter);
    if (!node)
        return emitter;
    CParticleEmitter* made = CreateParticleEmitter(type);
    if (!made) {
        DebugPrintf("PS: emitter type %d is not known; the old emitter stays\n", type);
        return emitter;
    }
    // Noted before the detach, which takes the node out of the list. It puts the replacement in
    // the same position, so the order of emitters does not change.
    PtrList::Node* before = node->prev;
    emitter->DetachFromList(emitters);
    DeleteParticleEmitter(emitter);
    emitters.InsertAfter(before, made);
    return made;
}

CParticleRender* CParticleBatch::ReplaceRender(CParticleRender* renderer, int type) {
    PtrList::Node* node = renderers.Find(renderer);
    if (!node)
        return renderer;
    CParticleRender* made = CreateParticleRender(type);
    if (!made) {
        DebugPrintf("PS: renderer type %d is not known; the old renderer stays\n", type);
        return renderer;
    }
    PtrList::Node* before = node->prev;
    renderer->DetachFromList(renderers);
    DeleteParticleRender(renderer);
    made->InsertIntoList(renderers, before);
    // A replaced renderer starts inactive and draws nothing until it is switched on, as one made
    // by AddRenderOfType does.
    made->SetActive(false);
    return made;
}

void CParticleBatch::AddEmitter(CParticleEmitter* emitter) {
    if (emitter)
        emitter->AttachToList(emitters);
}

void CParticleBatch::AddRender(CParticleRender* renderer) {
    // RenderPass skips a pass whose count is zero, so after adding a renderer to a live system
    // CountPassRenderers must run before it can be drawn.
    if (renderer)
        renderer->AttachToList(renderers);
}

CParticleRender* CParticleBatch::AddRenderOfType(int type) {
    CParticleRender* r = CreateParticleRender(type);
    if (r) {
        r->SetActive(false);
        AddRender(r);
    }
    return r;
}

CParticleEmitter* CParticleBatch::AddEmitterOfType(int type) {
    CParticleEmitter* e = CreateParticleEmitter(type);
    if (e)
        AddEmitter(e);
    return e;
}

void CParticleBatch::WriteXML(const char* name, XML::Writer& writer) {
    writer.BeginElement(name);
    writer.WriteAttributeBool("Active", m_active);
    writer.CloseStartTag(0);
    ForEach<CParticleRender>(renderers, [&writer](CParticleRender* r) { r->WriteXML("ParticleRender", writer); });
    ForEach<CParticleEmitter>(emitters, [&writer](CParticleEmitter* e) { e->WriteXML("ParticleEmitter", writer); });
    writer.EndElement(0);
}

namespace {

// Handles one ParticleRender element. An unknown type is reported and skipped with an OK status,
// so the rest of the batch still loads.
int ReadRender(XML::Element& e, void* data) {
    CParticleBatch* batch = static_cast<CParticleBatch*>(data);
    const char* typeName = e.GetAttribute("Type", "");
    CParticleRender* r = CreateParticleRender(ParseParticleRenderType(typeName));
    if (!r) {
        DebugPrintf("PS: unknown renderer type \"%s\" skipped\n", typeName);
        return XML_STATUS_OK;
    }
    r->AttachToList(batch->renderers);
    r->ReadXML(e);
    // Counted after ReadXML because the pass is only settled then. The last constructed system
    // stands for the batch's owner, so no other system may be constructed between creating this
    // one and reading it.
    CParticleSystem* s = LastConstructedSystem();
    if (s && r->GetPass() >= 0 && r->GetPass() < kParticlePassCount)
        ++s->passRenderers[r->GetPass()];
    return XML_STATUS_OK;
}

int ReadEmitter(XML::Element& e, void* data) {
    CParticleBatch* batch = static_cast<CParticleBatch*>(data);
    const char* typeName = e.GetAttribute("Type", "");
    CParticleEmitter* em = CreateParticleEmitter(ParseParticleEmitterType(typeName));
    if (!em) {
        DebugPrintf("PS: unknown emitter type \"%s\" skipped\n", typeName);
        return XML_STATUS_OK;
    }
    em->AttachToList(batch->emitters);
    em->ReadXML(e);
    return XML_STATUS_OK;
}

} // namespace

void CParticleBatch::ReadXML(XML::Element& element) {
    m_active = element.GetAttributeBool("Active", nullptr, true);
    // The last row stays empty to mark the end of the table; a new handler needs a larger array.
    XML::HandlerEntry table[3] = {};
    table[0].Set("ParticleRender", ReadRender, this);
    table[1].Set("ParticleEmitter", ReadEmitter, this);
    element.ParseChildren(table, this);
}

// Instance ------------------------------------------------------------------

CParticleInstance::CParticleInstance() : sector(new CSectorPos) {}

CParticleInstance::~CParticleInstance() {
    // The node is shared by reference count, and whoever drops the last reference deletes it.
    if (countedNode && countedNode->DecRef() == 0)
        delete countedNode;
    MemFree(placement);
    MemFree(nodeMatrix);
    delete sector;
}

// The placement is allocated on first use. A null placement means identity and spares
// GetInstanceMatrix a product. If the allocation fails, the instance simply stays unplaced.
void CParticleInstance::SetMatrix(const M4D& matrix) {
    if (!placement)
        placement = NewMatrix();
    if (placement)
        *placement = matrix;
}

void CParticleInstance::SetMatrixOrClear(const M4D* matrix) {
    if (matrix) {
        SetMatrix(*matrix);
    } else {
        MemFree(placement);
        placement = nullptr;
    }
}

void CParticleInstance::SetTranslation(float x, float y, float z) {
    if (!placement)
        placement = NewMatrix();
    if (placement)
        placement->SetTranslation(V3D(x, y, z));
}

V3D CParticleInstance::GetTranslation() const {
    return placement ? placement->GetTranslation() : V3D();
}

void CParticleInstance::SetRotation(float x, float y, float z) {
    if (!placement)
        placement = NewMatrix();
    if (!placement)
        return;
    // The rotation is rebuilt from the angles alone, so the translation is saved and put back. A
    // scale in the old matrix is lost. The helper takes yaw, pitch, roll, hence the order y, x, z.
    const V3D t = placement->GetTranslation();
    ParticleRotationYawPitchRoll(placement, y, x, z);
    placement->SetTranslation(t);
}

V3D CParticleInstance::GetRotation() const {
    V3D out;
    if (placement)
        MatrixToEuler(&out, *placement);
    return out;
}

// Keeps nodeMatrix allocated exactly while a node is set. A new one is identity until
// RefreshNodeMatrix copies the node's world matrix into it.
void CParticleInstance::SetNode(CNodoR* entry) {
    node = entry;
    countedNode = entry ? entry->node : nullptr;
    if (entry) {
        if (!nodeMatrix)
            nodeMatrix = NewMatrix();
    } else {
        MemFree(nodeMatrix);
        nodeMatrix = nullptr;
    }
}

// Takes a copy, not a link. UpdateVisibility calls this once per enabled instance, and RenderPass
// then draws with that copy, so test and drawing agree even if the node moves in between.
void CParticleInstance::RefreshNodeMatrix() {
    if (node && nodeMatrix)
        *nodeMatrix = node->world;
}

// Saves only translation and angles. Scale is lost, and neither an attached node nor the name of a
// dummy is written: an instance placed by a dummy is saved with the resulting position.
void CParticleInstance::WriteXML(const char* name, XML::Writer& writer) {
    char text[128];
    const V3D t = GetTranslation();
    const V3D r = GetRotation();
    writer.BeginElement(name);
    FormatV3D(t.x, t.y, t.z, text);
    writer.WriteAttribute("MatrixTranslation", text);
    FormatV3D(r.x, r.y, r.z, text);
    writer.WriteAttribute("MatrixEuler", text);
    writer.CloseStartTag(0);
    writer.EndElement(0);
}

// Builds the placement in fixed steps: rotation then translation, replaced by a dummy's if one is
// named, then the two extra offsets. A dummy that cannot be found is reported and the written
// translation and angles stay in force.
void CParticleInstance::ReadXML(XML::Element& element) {
    M4D t, r;
    V3D v;
    if (ReadV3D(element, "MatrixTranslation", &v) && (v.x != 0 || v.y != 0 || v.z != 0))
        t = Translation(v);
    v = V3D();
    if (ReadV3D(element, "MatrixEuler", &v) && (v.x != 0 || v.y != 0 || v.z != 0))
        ParticleRotationYawPitchRoll(&r, v.y, v.x, v.z);
    M4D m = Multiply(r, t);
    const char* dummyName = element.GetAttribute("MatrixFromDummy", nullptr);
    if (dummyName && *dummyName) {
        CMundo* world = GetWorld3D();
        CWorldDummy* dummy = world ? FindInNamedList(world->dummies, dummyName, true, false) : nullptr;
        if (dummy) {
            M4D rot;
            ParticleRotationYawPitchRoll(&rot, dummy->rotation.y, dummy->rotation.x, dummy->rotation.z);
            m = Multiply(rot, Translation(dummy->position));
        } else {
            DebugPrintf("PS: Missing MatrixFromDummy (%s)\n", dummyName);
        }
    }
    // This offset comes before the placement and is therefore turned by it, while the Post one
    // below is added in the outer space. With a half turn about y and a translation of 10 on x, an
    // offset of 1 on x ends at 9 here but at 11 with the Post form.
    if (ReadV3D(element, "MatrixTranslate", &v))
        m = Multiply(Translation(v), m);
    if (ReadV3D(element, "MatrixTranslatePost", &v))
        m = Multiply(m, Translation(v));
    // Identity is not stored, so the instance keeps a null placement and later products are
    // skipped.
    if (!IsIdentity(m))
        SetMatrix(m);
    XML::HandlerEntry none[1] = {};
    element.ParseChildren(none, nullptr);
}

// System ----------------------------------------------------------------------

CParticleSystem::CParticleSystem() : bounds(NewBox()) {
    g_lastConstructed = this;
}

// Breaks the links from outside first, then deletes the contents. The registration and the render
// context both hold plain pointers to the system and would dangle otherwise.
CParticleSystem::~CParticleSystem() {
    g_lastConstructed = nullptr;
    // A system deleted while registered must not stay in the frame's lists.
    if (activeNode)
        ParticleSystem_Unregister(this);
    if (ParticleRender_CurrentSystem() == this)
        ParticleRender_SetContextSystem(nullptr);
    // The walk deletes the objects but leaves the list nodes, so each list is cleared straight
    // after.
    ForEach<CParticleBatch>(batches, [](CParticleBatch* b) { delete b; });
    batches.Clear();
    ForEach<CParticleInstance>(instances, [](CParticleInstance* i) { delete i; });
    instances.Clear();
    ForEach<CValueRamp>(ramps, [](CValueRamp* r) { delete r; });
    ramps.Clear();
    MemFree(bounds);
    MemFree(fixedExtents);
    MemFree(name);
}

// With HideTimeToFreeze 2, a hidden time of 1.9 still updates and 2.0 freezes. A limit of 0 never
// freezes, and becoming visible thaws the system at once whatever the timer says.
bool CParticleSystem::IsFrozen() const {
    return GetParticleVars().ps_hidefreeze && hideTimeToFreeze > 0 && hideTimeToFreeze <= hiddenTime && !visible;
}

// Runs ahead of Update for each active emitter. While frozen nothing is stepped, but with
// resetEmittersOnHide the emitters of type 3 are reset on each call, in inactive batches too.
void CParticleSystem::PreUpdate() {
    if (!GetParticleVars().ps_update || !updateActive)
        return;
    if (IsFrozen()) {
        if (resetEmittersOnHide) {
            ForEach<CParticleBatch>(batches, [](CParticleBatch* b) {
                ForEach<CParticleEmitter>(b->emitters, [](CParticleEmitter* e) {
                    if (e->IsType(3))
                        e->Reset();
                });
            });
            // A zero count makes UpdateVisibility treat the system as empty. Unless it has fixed
            // extents, that marks it visible and restarts the hidden time, so it runs again.
            liveParticles = 0;
        }
        return;
    }
    ForEach<CParticleBatch>(batches, [](CParticleBatch* b) {
        if (!b->IsActive())
            return;
        ForEach<CParticleEmitter>(b->emitters, [](CParticleEmitter* e) {
            if (e->IsActive())
                e->PreUpdate();
        });
    });
}

// Steps the emitters and builds the boxes from the bottom up: emitters grow their batch's box and
// batches grow the system's. The live total stored at the end is what UpdateVisibility and
// RenderPass test.
void CParticleSystem::Update(float dt, bool computeBounds) {
    if (!GetParticleVars().ps_update || !updateActive || IsFrozen())
        return;
    dt *= GetParticleVars().ps_speed;
    // Fixed extents replace the measured box, and clearing the flag saves the emitters the work of
    // measuring. When neither branch runs, the box of an earlier update stays in use.
    if (fixedExtents) {
        *bounds = *fixedExtents;
        computeBounds = false;
    } else if (computeBounds) {
        bounds->SetEmpty();
    }
    int32_t total = 0;
    const bool systemVisible = visible;
    ForEach<CParticleBatch>(batches, [&](CParticleBatch* b) {
        if (!b->IsActive())
            return;
        b->bounds->SetEmpty();
        int32_t batchTotal = 0;
        ForEach<CParticleEmitter>(b->emitters, [&](CParticleEmitter* e) {
            if (!e->IsActive())
                return;
            e->Update(dt, computeBounds, systemVisible);
            const int32_t live = e->GetLiveCount();
            batchTotal += live;
            // Emitters without live particles are left out, since a leftover box would stretch the
            // batch's and make it pass the visibility test too easily.
            if (computeBounds && live > 0 && e->GetBounds())
                b->bounds->Grow(*e->GetBounds());
        });
        total += batchTotal;
        if (computeBounds && batchTotal > 0)
            bounds->Grow(*b->bounds);
    });
    liveParticles = total;
}

// Tests each enabled instance, fills the frame's statistics and decides both what RenderPass may
// draw and whether the system drifts towards freezing. It needs the box and live count from
// Update, so it has to run after it.
void CParticleSystem::UpdateVisibility(float dt) {
    const ParticleVars& v = GetParticleVars();
    if (!v.ps_render || !renderActive)
        return;
    ParticleFrameStats& stats = ParticleStats();
    ++stats.systemsActive;
    // With no particles and no fixed box there is nothing to test. The system counts as visible so
    // that it keeps updating and can emit its first particles; otherwise it could freeze while
    // empty.
    if (liveParticles <= 0 && !fixedExtents) {
        visible = true;
        if (v.ps_hidefreeze && hideTimeToFreeze > 0)
            hiddenTime = 0;
        return;
    }
    bool systemVisible = false;
    ForEach<CParticleInstance>(instances, [&](CParticleInstance* inst) {
        if (!inst->enabled)
            return;
        ++stats.instancesActive;
        inst->RefreshNodeMatrix();
        const M4D* w = GetInstanceMatrix(this, inst);
        const M4D* placementCopy = w;
        // Copied because the pointer may lead to the shared scratch matrix, which another
        // GetInstanceMatrix call would overwrite. A null result stays null.
        M4D held;
        if (w) {
            held = *w;
            placementCopy = &held;
        }
        bool passed = true;
        if (v.ps_checkvisibility) {
            const V3D origin;
            // The system's origin is handed to the sector test only when the system asks for it
            // and the global switch allows it.
            const bool root = visibilitySector && visibilitySectorRoot && v.ps_CheckSectorsRoot;
            passed = IsParticleBoxVisible(placementCopy, *bounds, inst->sector, visibilityBounding, visibilitySector,
                                          root ? &origin : nullptr);
        }
        bool instanceVisible = false;
        // The walk goes on even for an instance that failed the test, because the active counts
        // include it. Emitters are counted once per renderer: two active renderers of one pass
        // with three active emitters add 6 to emittersActive.
        ForEach<CParticleBatch>(batches, [&](CParticleBatch* b) {
            if (!b->IsActive())
                return;
            ++stats.batchesActive;
            bool batchVisible = false;
            ForEach<CParticleRender>(b->renderers, [&](CParticleRender* r) {
                if (!r->IsActive())
                    return;
                const int p = r->GetPass();
                if (p < 0 || p >= kParticlePassCount)
                    return;
                ParticlePassStats& ps = stats.pass[p];
                ++ps.renderersActive;
                bool sawEmitter = false;
                ForEach<CParticleEmitter>(b->emitters, [&](CParticleEmitter* e) {
                    if (!e->IsActive())
                        return;
                    ++ps.emittersActive;
                    ps.particlesActive += e->GetLiveCount();
                    if (passed) {
                        ++ps.emittersVisible;
                        ps.particlesVisible += e->GetLiveCount();
                        sawEmitter = true;
                    }
                });
                // A renderer counts as visible once its batch has an active emitter, even one
                // without particles. An instance without such a pair is therefore hidden, however
                // well its box is in view.
                if (sawEmitter) {
                    ++ps.renderersVisible;
                    batchVisible = true;
                }
            });
            if (batchVisible) {
                ++stats.batchesVisible;
                instanceVisible = true;
            }
        });
        if (instanceVisible) {
            ++stats.instancesVisible;
            systemVisible = true;
        }
        inst->visible = instanceVisible;
    });
    if (v.ps_hidefreeze && hideTimeToFreeze > 0)
        hiddenTime = systemVisible ? 0 : hiddenTime + dt;
    if (systemVisible) {
        ++stats.systemsVisible;
        visible = true;
    } else {
        // Must be stored before IsFrozen is asked, since that reads it.
        visible = false;
        if (IsFrozen())
            ++stats.systemsFrozen;
    }
}

// Draws one pass, instance by instance. It trusts the flags from UpdateVisibility and does not
// refresh node matrices, so that call has to come first in the frame.
void CParticleSystem::RenderPass(float dt, int pass) {
    const ParticleVars& v = GetParticleVars();
    if (!v.ps_render || !renderActive)
        return;
    // Set before the early exits below, so the context names this system even when it draws
    // nothing in this pass.
    ParticleRender_SetContextSystem(this);
    if (pass < 0 || pass >= kParticlePassCount || liveParticles <= 0 || passRenderers[pass] <= 0 || !visible)
        return;
    const bool recording = ParticleRecording();
    ForEach<CParticleInstance>(instances, [&](CParticleInstance* inst) {
        if (!inst->enabled || !inst->visible)
            return;
        const M4D* shared = GetInstanceMatrix(this, inst);
        // A private copy keeps the matrix steady through the renderer and emitter calls, as the
        // shared scratch matrix could change under them.
        M4D held;
        const M4D* w = nullptr;
        if (shared) {
            held = *shared;
            w = &held;
        }
        ForEach<CParticleBatch>(batches, [&](CParticleBatch* b) {
            if (!b->IsActive())
                return;
            ForEach<CParticleRender>(b->renderers, [&](CParticleRender* r) {
                if (!r->IsActive() || r->GetPass() != pass)
                    return;
                // With ps_cb on, a walk while recording takes only the renderers that can defer,
                // and a walk outside recording only the others. Both walks are needed to draw a
                // whole pass; with ps_cb off, one walk draws everything.
                if (v.ps_cb && r->CanDefer() != recording)
                    return;
                // A renderer that refuses to begin gets no emitters and no End, so End is called
                // only after a successful Begin.
                if (!r->Begin(w))
                    return;
                ForEach<CParticleEmitter>(b->emitters, [&](CParticleEmitter* e) {
                    if (e->IsActive())
                        e->SubmitToRender(dt, r, w);
                });
                r->End();
            });
        });
    });
}

void CParticleSystem::DebugDraw(int level) {
    const ParticleVars& v = GetParticleVars();
    if (!v.ps_debug || !visible)
        return;
    ForEach<CParticleInstance>(instances, [&](CParticleInstance* inst) {
        if (!inst->enabled || !inst->visible)
            return;
        inst->RefreshNodeMatrix();
        const M4D* shared = GetInstanceMatrix(this, inst);
        M4D w = shared ? *shared : M4D();
        if (v.ps_checksectors == 2 && visibilitySector && inst->sector) {
            V3D point;
            // Shows the point the sector check is about, with the same origin condition as
            // UpdateVisibility. Otherwise it is the middle of the box: from 0 to 4 on an axis
            // gives 2.
            if (visibilitySectorRoot && v.ps_CheckSectorsRoot)
                point = V3D();
            else
                point = V3D((bounds->min.x + bounds->max.x) * 0.5f, (bounds->min.y + bounds->max.y) * 0.5f,
                            (bounds->min.z + bounds->max.z) * 0.5f);
            V3D placed;
            TransformCoordProjective(&placed, point, w);
            inst->sector->DrawDebug3D(placed, inst->visible, false);
        }
        ForEach<CParticleBatch>(batches, [&](CParticleBatch* b) {
            if (!b->IsActive())
                return;
            ForEach<CParticleEmitter>(b->emitters, [&](CParticleEmitter* e) {
                if (!e->IsActive())
                    return;
                ForEach<CParticleRender>(b->renderers, [&](CParticleRender* r) {
                    if (r->IsActive())
                        e->DebugDraw(level, r, &w);
                });
            });
            DrawWireBox(w, b->bounds->min, b->bounds->max, 0x80808080u);
        });
        DrawWireBox(w, bounds->min, bounds->max, 0xE0E0E0E0u);
    });
}

// Only a real change acts, so OnHide reaches the active renderers once when drawing is switched
// off and is not repeated by further calls with false.
void CParticleSystem::SetRenderActive(bool active) {
    if (active == renderActive)
        return;
    renderActive = active;
    if (active)
        return;
    ForEach<CParticleBatch>(batches, [](CParticleBatch* b) {
        if (!b->IsActive())
            return;
        ForEach<CParticleRender>(b->renderers, [](CParticleRender* r) {
            if (r->IsActive())
                r->OnHide();
        });
    });
}

// Includes inactive renderers and batches, so switching one on later needs no recount. It has to
// run after renderers are added or removed or change pass, as RenderPass skips passes counted as
// zero.
void CParticleSystem::CountPassRenderers() {
    for (int32_t& c : passRenderers)
        c = 0;
    ForEach<CParticleBatch>(batches, [this](CParticleBatch* b) {
        ForEach<CParticleRender>(b->renderers, [this](CParticleRender* r) {
            if (r->GetPass() >= 0 && r->GetPass() < kParticlePassCount)
                ++passRenderers[r->GetPass()];
        });
    });
}

// Sums the same active emitters as Update does, but without stepping them, for use after batches
// or emitters were changed.
void CParticleSystem::CountParticles() {
    int32_t total = 0;
    ForEach<CParticleBatch>(batches, [&total](CParticleBatch* b) {
        if (!b->IsActive())
            return;
        ForEach<CParticleEmitter>(b->emitters, [&total](CParticleEmitter* e) {
            if (e->IsActive())
                total += e->GetLiveCount();
        });
    });
    liveParticles = total;
}

// Runs the system ahead in whole steps until the time is reached or passed: a time of 1 with a
// step of 0.3 takes four steps and ends at 1.2. The step test is written as a negation so that NaN
// is refused too.
void CParticleSystem::Preload(float time, float step) {
    if (time <= 0)
        return;
    // A step of 0 or less would never reach the time.
    if (!(step > 0)) {
        DebugPrintf("PS: Preload with step %f ignored\n", double(step));
        return;
    }
    const float steps = time / step;
    // Only a warning; the preload still runs in full. The printed count is capped because
    // converting a float too large for int is undefined.
    if (steps > 128)
        DebugPrintf("PS: Preload too large, probably will be very slow.   Time:%02f Step:%02f Count:%d\n", double(time),
                    double(step), steps < 2.0e9f ? int(steps) : 2000000000);
    float elapsed = 0;
    do {
        // Forced on each step, since a system counted as hidden could be frozen and the step would
        // then do nothing.
        visible = true;
        PreUpdate();
        Update(step, true);
        elapsed += step;
    } while (elapsed < time);
}

// The old name is freed before the new text is read, so the text must not point into the current
// name. Empty or null text leaves no name, and ResolveParticlePath then returns names without a
// folder.
void CParticleSystem::SetName(const char* text) {
    MemFree(name);
    name = nullptr;
    if (text && *text) {
        const size_t n = std::strlen(text) + 1;
        name = static_cast<char*>(MEM_ALLOC(n, MEMORY_TYPE_Unknown));
        if (name)
            std::memcpy(name, text, n);
    }
}

// The system owns the new batch and deletes it in its destructor; the pointer is for filling it
// in, not for deleting.
CParticleBatch* CParticleSystem::AddBatch() {
    CParticleBatch* b = new CParticleBatch;
    batches.Append(b);
    return b;
}

bool CParticleSystem::RemoveBatch(CParticleBatch* batch) {
    PtrList::Node* n = batch ? batches.Find(batch) : nullptr;
    if (!n)
        return false;
    batches.Remove(n);
    delete batch;
    // The deleted batch took its renderers along, so the pass counts must be rebuilt.
    CountPassRenderers();
    return true;
}

CParticleInstance* CParticleSystem::AddInstance() {
    CParticleInstance* i = new CParticleInstance;
    instances.Append(i);
    return i;
}

bool CParticleSystem::RemoveInstance(CParticleInstance* instance) {
    PtrList::Node* n = instance ? instances.Find(instance) : nullptr;
    if (!n)
        return false;
    instances.Remove(n);
    delete instance;
    return true;
}

// Saves the settings and the tree, but not the system's name or its update and render switches.
// The attribute names must stay exactly as ReadXML spells them, including "FixedExtensMin" and
// "FixedExtensMax", or saved extents are not found again.
void CParticleSystem::WriteXML(const char* elementName, XML::Writer& writer) {
    writer.BeginElement(elementName);
    writer.WriteAttributeBool("VisibilityBounding", visibilityBounding);
    writer.WriteAttributeBool("VisibilitySector", visibilitySector);
    writer.WriteAttributeBool("VisibilitySectorRoot", visibilitySectorRoot);
    writer.WriteAttributeFloat("HideTime", hiddenTime);
    writer.WriteAttributeFloat("HideTimeToFreeze", hideTimeToFreeze);
    writer.WriteAttributeBool("ResetEmittersOnHide", resetEmittersOnHide);
    writer.WriteAttributeInt("Group", group);
    writer.WriteAttributeBool("FixView", fixView);
    if (fixedExtents) {
        char text[128];
        FormatV3D(fixedExtents->min.x, fixedExtents->min.y, fixedExtents->min.z, text);
        writer.WriteAttribute("FixedExtensMin", text);
        FormatV3D(fixedExtents->max.x, fixedExtents->max.y, fixedExtents->max.z, text);
        writer.WriteAttribute("FixedExtensMax", text);
    }
    writer.CloseStartTag(0);
    // Ramps are written ahead of the batches, so reading in document order has them in the list
    // before the first batch is parsed.
    ForEach<CValueRamp>(ramps, [&writer](CValueRamp* r) { r->WriteXML("ValueRamp", writer); });
    ForEach<CParticleBatch>(batches, [&writer](CParticleBatch* b) { b->WriteXML("ParticleBatch", writer); });
    ForEach<CParticleInstance>(instances, [&writer](CParticleInstance* i) { i->WriteXML("ParticleInstance", writer); });
    writer.EndElement(0);
}

namespace {

int ReadBatch(XML::Element& e, void* data) {
    static_cast<CParticleSystem*>(data)->AddBatch()->ReadXML(e);
    return XML_STATUS_OK;
}

int ReadRamp(XML::Element& e, void* data) {
    CValueRamp* ramp = new CValueRamp;
    // Put into the list before it is read, so the system already owns it while its element is
    // parsed.
    static_cast<CParticleSystem*>(data)->ramps.Append(ramp);
    ramp->ReadXML(e);
    return XML_STATUS_OK;
}

int ReadInstance(XML::Element& e, void* data) {
    static_cast<CParticleSystem*>(data)->AddInstance()->ReadXML(e);
    return XML_STATUS_OK;
}

} // namespace

// Each setting takes its default when the attribute is missing, so values from before the read do
// not survive. The lists are not emptied: children are added to what is there. Batches count their
// passes through LastConstructedSystem, which must name this system during the read.
void CParticleSystem::ReadXML(XML::Element& element) {
    visibilityBounding = element.GetAttributeBool("VisibilityBounding", nullptr, true);
    visibilitySector = element.GetAttributeBool("VisibilitySector", nullptr, false);
    visibilitySectorRoot = element.GetAttributeBool("VisibilitySectorRoot", nullptr, false);
    hiddenTime = element.GetAttributeFloat("HideTime", nullptr, 0);
    hideTimeToFreeze = element.GetAttributeFloat("HideTimeToFreeze", nullptr, 0);
    resetEmittersOnHide = element.GetAttributeBool("ResetEmittersOnHide", nullptr, false);
    group = element.GetAttributeInt("Group", nullptr, 0);
    fixView = element.GetAttributeBool("FixView", nullptr, false);
    V3D mn, mx;
    ReadV3D(element, "FixedExtensMin", &mn);
    ReadV3D(element, "FixedExtensMax", &mx);
    MemFree(fixedExtents);
    fixedExtents = nullptr;
    // Corners that are equal on all axes mean no fixed box, which covers both attributes missing.
    // One differing axis is enough: a maximum of 1, 1, 1 without a minimum gives a box from 0 to
    // 1.
    if (mn.x != mx.x || mn.y != mx.y || mn.z != mx.z) {
        fixedExtents = NewBox();
        if (fixedExtents) {
            fixedExtents->min = mn;
            fixedExtents->max = mx;
        }
    }
    XML::HandlerEntry table[4] = {};
    table[0].Set("ValueRamp", ReadRamp, this);
    table[1].Set("ParticleBatch", ReadBatch, this);
    table[2].Set("ParticleInstance", ReadInstance, this);
    element.ParseChildren(table, this);
}

// Combines placement, node matrix and fixed view matrix, in that order of checking, and returns
// null when none applies, meaning identity. The pointer may lead to the instance's own matrices or
// to the shared scratch, so it must not be written through and should be copied before another
// call.
const M4D* GetInstanceMatrix(const CParticleSystem* system, const CParticleInstance* instance) {
    const M4D* w = instance->placement;
    if (instance->node && instance->nodeMatrix) {
        if (w) {
            // The placement comes first in the product, so it is relative to the node and follows
            // it.
            M4DMultiply(*w, &g_scratch, *instance->nodeMatrix);
            w = &g_scratch;
        } else {
            w = instance->nodeMatrix;
        }
    }
    if (system->fixView) {
        if (w) {
            // Goes through a local because w may already point at the scratch matrix, which would
            // then be read and overwritten in one multiplication.
            M4D product;
            M4DMultiply(ParticleViewFixedMatrix(), &product, *w);
            g_scratch = product;
        } else {
            g_scratch = ParticleViewFixedMatrix();
        }
        w = &g_scratch;
    }
    return w;
}

} // namespace PS
