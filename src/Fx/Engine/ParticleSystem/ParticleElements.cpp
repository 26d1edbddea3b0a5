/*
 * Implements the base particle emitter, which owns a seed particle, a list of live particles and a
 * bounding box, together with the registries that turn type numbers and names into emitters and
 * renderers. New particles go into the emitter's list, either plain or from the seed, and that
 * list is what the renderer, the bounds rebuild and the XML writer walk. Bounds change when
 * UpdateBounds is called, not when particles are added or removed. Loading runs through handler
 * callbacks that receive the emitter as their data pointer. The registries are plain global tables
 * with no locking, so registration has to come before creation or parsing by the new type.
 */
#include "Fx/Engine/ParticleSystem/ParticleElements.h"

#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterDynamic.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterPointList.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterSuperDynamic.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterStatic.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderPoint.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderDecal.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderFrame.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderModel.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderPointList.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderScreen.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderStrip.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"

#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <new>
#include <strings.h>

namespace PS {

// Widens this box to the union of both, axis by axis. With min.x 2 and b.min.x -1 the result is
// -1, while a box that already encloses b stays as it is.
void ParticleBox::Grow(const ParticleBox& b) {
    min.x = std::min(min.x, b.min.x);
    min.y = std::min(min.y, b.min.y);
    min.z = std::min(min.z, b.min.z);
    max.x = std::max(max.x, b.max.x);
    max.y = std::max(max.y, b.max.y);
    max.z = std::max(max.z, b.max.z);
}

// Emitter base ------------------------------------------------------------------

CParticleEmitter::CParticleEmitter(int particleKind) : m_seed(CreateHeapParticle(particleKind)) {
    // This is raw memory, so the box is constructed in place and later returned with MemFree
    // rather than delete. A failed allocation leaves m_bounds null, and UpdateBounds then does
    // nothing.
    m_bounds = static_cast<ParticleBox*>(MEM_ALLOC(sizeof(ParticleBox), MEMORY_TYPE_PS_Systems));
    if (m_bounds)
        new (m_bounds) ParticleBox();
}

// Leaving the owner list comes first so that no node there keeps pointing at a dead emitter. The
// seed goes through DeleteHeapParticle to match CreateHeapParticle, while listed particles are
// released separately.
CParticleEmitter::~CParticleEmitter() {
    DetachFromList();
    DeleteHeapParticle(m_seed);
    DeleteAllParticles();
    MemFree(m_bounds);
}

void CParticleEmitter::DeleteAllParticles() {
    ReleaseParticles(m_particles);
}

// The old seed and its settings are lost, and pointers to it become invalid. Particles already in
// the list are untouched. The returned seed stays owned by the emitter.
CParticle* CParticleEmitter::SetParticleType(int kind) {
    DeleteHeapParticle(m_seed);
    m_seed = CreateHeapParticle(kind);
    return m_seed;
}

// At this level the copy carries over the type and the active flag; the seed, live particles,
// bounds and list membership are not copied. Returns null when no maker is registered for the
// type.
CParticleEmitter* CParticleEmitter::Clone() const {
    CParticleEmitter* e = CreateParticleEmitter(GetType());
    if (e)
        e->SetActive(m_active);
    return e;
}

CParticle* CParticleEmitter::NewParticle() {
    m_bornFromSeed = false;
    bool copied;
    return CreateParticleInList(GetNewParticleType(), nullptr, m_particles, &copied);
}

CParticle* CParticleEmitter::NewParticleFromSeed() {
    bool copied = false;
    CParticle* p = CreateParticleInList(GetNewParticleType(), m_seed, m_particles, &copied);
    // The flag is true when a particle was made and the seed was really copied into it, so a null
    // result or an uncopied particle both clear it.
    m_bornFromSeed = p && copied;
    return p;
}

void CParticleEmitter::DeleteParticle(CParticle* particle) {
    if (!particle)
        return;
    // Unlinking has to precede the release, or the list would still hold a node for a released
    // particle.
    particle->DetachFromList();
    ReleaseParticle(particle);
}

void CParticleEmitter::SubmitToRender(float dt, CParticleRender* renderer, const M4D* placement) {
    if (renderer)
        renderer->Render(dt, m_particles, placement);
}

// The box is handed over as the last UpdateBounds left it, and it is null if its allocation
// failed.
void CParticleEmitter::DebugDraw(int level, CParticleRender* renderer, const M4D* placement) {
    if (renderer)
        renderer->DebugDraw(level, m_particles, m_bounds, placement);
}

// Rebuilds the box from scratch, so it can shrink as well as grow. With no particles that count,
// it stays as SetEmpty left it.
void CParticleEmitter::UpdateBounds() {
    if (!m_bounds)
        return;
    m_bounds->SetEmpty();
    for (PtrList::Node* n = m_particles.First(); n; n = n->next) {
        const CParticle* p = static_cast<const CParticle*>(n->value);
        const int t = p->GetType();
        // The cast below is valid for this range of point-like types; particles of other types add
        // nothing to the bounds.
        if (t < PARTICLE_POINT || t > PARTICLE_LEAF)
            continue;
        const CParticlePoint* q = static_cast<const CParticlePoint*>(p);
        const V3D& at = q->GetPosition();
        // Half the size times the larger scale, used on all three axes. Size 2 with scale (1, 3)
        // gives 3, so a particle at x = 10 covers 7 to 13.
        const float h = q->GetSize() * std::max(q->GetScale().x, q->GetScale().y) * 0.5f;
        ParticleBox b;
        b.min = V3D(at.x - h, at.y - h, at.z - h);
        b.max = V3D(at.x + h, at.y + h, at.z + h);
        m_bounds->Grow(b);
    }
}

void CParticleEmitter::AttachToList(PtrList& list) {
    InsertIntoList(list, list.Last());
}

void CParticleEmitter::InsertIntoList(PtrList& list, PtrList::Node* after) {
    DetachFromList();
    m_ownerNode = list.InsertAfter(after, this);
    // List and node are set together or both left null, so a failed insert leaves the emitter
    // unowned.
    m_ownerList = m_ownerNode ? &list : nullptr;
}

// Clearing both fields makes a repeated call harmless, which lets the destructor call it whether
// or not the emitter is in a list.
void CParticleEmitter::DetachFromList() {
    if (m_ownerList && m_ownerNode)
        m_ownerList->Remove(m_ownerNode);
    m_ownerList = nullptr;
    m_ownerNode = nullptr;
}

// For the recorded owner the stored node is removed without a search. Another list is searched for
// this emitter, and the recorded membership is left alone.
void CParticleEmitter::DetachFromList(PtrList& list) {
    if (m_ownerList == &list) {
        DetachFromList();
        return;
    }
    if (PtrList::Node* n = list.Find(this))
        list.Remove(n);
}

void CParticleEmitter::WriteAttributes(XML::Writer& writer) {
    writer.WriteAttribute("Type", GetTypeName());
    writer.WriteAttributeBool("Active", m_active);
}

void CParticleEmitter::WriteChildren(XML::Writer& writer) {
    if (m_seed)
        m_seed->WriteXML("ParticleSeed", writer);
    for (PtrList::Node* n = m_particles.First(); n; n = n->next)
        static_cast<CParticle*>(n->value)->WriteXML("Particle", writer);
}

// The qualified calls run the base versions, and withKind adds the unqualified ones, which can
// reach a derived class's overrides. A class that passes true without overriding them would write
// the base data twice. Attributes must come before CloseStartTag, and children between it and
// EndElement.
void CParticleEmitter::WriteElement(const char* name, XML::Writer& writer, bool withKind) {
    writer.BeginElement(name);
    CParticleEmitter::WriteAttributes(writer);
    if (withKind)
        WriteAttributes(writer);
    writer.CloseStartTag(0);
    CParticleEmitter::WriteChildren(writer);
    if (withKind)
        WriteChildren(writer);
    writer.EndElement(0);
}

void CParticleEmitter::WriteXML(const char* name, XML::Writer& writer) {
    WriteElement(name, writer, false);
}

// The Type attribute is not read back here, because the object already has its kind by the time it
// is loaded.
void CParticleEmitter::ReadAttributes(XML::Element& element) {
    m_active = element.GetAttributeBool("Active", nullptr, true);
}

// Loads into the existing seed, whose kind was fixed by the constructor or SetParticleType.
// Without a seed the element is parsed against an empty handler table, so its content is ignored.
int CParticleEmitter::ReadSeed(XML::Element& element, void* data) {
    CParticleEmitter* e = static_cast<CParticleEmitter*>(data);
    if (e->m_seed) {
        e->m_seed->ReadXML(element);
        return XML_STATUS_OK;
    }
    static const XML::HandlerEntry none[1] = {};
    return element.ParseChildren(none, nullptr);
}

int CParticleEmitter::ReadParticle(XML::Element& element, void* data) {
    CParticleEmitter* e = static_cast<CParticleEmitter*>(data);
    const char* typeName = element.GetAttribute("Type", "");
    CParticle* p = CreateParticle(ParseParticleType(typeName));
    // Two failures share this branch: no particle could be made, which is logged, or it could not
    // be attached, in which case it is still ours to release. Either way loading goes on with the
    // status from parsing the element's children.
    if (!p || !p->AttachToList(e->m_particles)) {
        if (p)
            ReleaseParticle(p);
        else
            DebugPrintf("PS: unknown particle type \"%s\" skipped\n", typeName);
        static const XML::HandlerEntry none[1] = {};
        return element.ParseChildren(none, nullptr);
    }
    p->ReadXML(element);
    return XML_STATUS_OK;
}

// Adds both handlers or neither. With capacity 16, a count of 14 fills slots 14 and 15 and returns
// 16, while a count of 15 comes back unchanged.
int CParticleEmitter::AddChildHandlers(XML::HandlerEntry* table, int count, int capacity) {
    if (count + 2 > capacity)
        return count;
    table[count++].Set("ParticleSeed", ReadSeed, this);
    table[count++].Set("Particle", ReadParticle, this);
    return count;
}

void CParticleEmitter::ReadElement(XML::Element& element, bool withKind) {
    CParticleEmitter::ReadAttributes(element);
    if (withKind)
        ReadAttributes(element);
    constexpr int kCapacity = 16;
    // The extra zeroed slot guarantees an empty entry after the last handler, even when all
    // kCapacity slots are filled.
    XML::HandlerEntry table[kCapacity + 1] = {};
    AddChildHandlers(table, 0, kCapacity);
    element.ParseChildren(table, this);
}

void CParticleEmitter::ReadXML(XML::Element& element) {
    ReadElement(element, false);
}

namespace {

template <class Maker> struct TypeRow {
    int type;
    const char* name;
    Maker make;
};
// Fixed size of both tables. The built-in rows leave 50 free places for renderers and 57 for
// emitters.
constexpr int kMaxTypes = 64;
CParticleRender* MakePointList() {
    return new CParticleRenderPointList;
}
CParticleRender* MakeGlass() {
    return new CParticleRenderGlass;
}
CParticleRender* MakeScorer() {
    return new CParticleRenderScorer;
}
CParticleRender* MakeCoronaRender() {
    return new CParticleRenderCorona;
}
CParticleRender* MakePoint() {
    return new CParticleRenderPoint;
}
CParticleRender* MakeLight() {
    return new CParticleRenderLight;
}
CParticleRender* MakeBeam() {
    return new CParticleRenderBeam;
}
CParticleRender* MakeFan() {
    return new CParticleRenderFan;
}
CParticleRender* MakePointTrail() {
    return new CParticleRenderPointTrail;
}
CParticleRender* MakeModel() {
    return new CParticleRenderModel;
}
CParticleRender* MakeDecal() {
    return new CParticleRenderDecal;
}
CParticleRender* MakeLighting() {
    return new CParticleRenderLighting;
}
CParticleRender* MakeBlobs() {
    return new CParticleRenderBlobs;
}
CParticleRender* MakeReduction() {
    return new CParticleRenderReduction;
}
TypeRow<ParticleRenderMaker> g_renderTypes[kMaxTypes] = {
    {PARTICLE_RENDER_POINT, "PARTICLE_RENDER_POINT", MakePoint},
    {PARTICLE_RENDER_BEAM, "PARTICLE_RENDER_BEAM", MakeBeam},
    {PARTICLE_RENDER_FAN, "PARTICLE_RENDER_FAN", MakeFan},
    {PARTICLE_RENDER_POINTTRAIL, "PARTICLE_RENDER_POINTTRAIL", MakePointTrail},
    {PARTICLE_RENDER_MODEL, "PARTICLE_RENDER_MODEL", MakeModel},
    {PARTICLE_RENDER_LIGHT, "PARTICLE_RENDER_LIGHT", MakeLight},
    {PARTICLE_RENDER_DECAL, "PARTICLE_RENDER_DECAL", MakeDecal},
    {PARTICLE_RENDER_LIGHTING, "PARTICLE_RENDER_LIGHTING", MakeLighting},
    {PARTICLE_RENDER_BLOBS, "PARTICLE_RENDER_BLOBS", MakeBlobs},
    {PARTICLE_RENDER_REDUCTION, "PARTICLE_RENDER_REDUCTION", MakeReduction},
    {PARTICLE_RENDER_POINTLIST, "PARTICLE_RENDER_POINTLIST", MakePointList},
    {PARTICLE_RENDER_GLASS, "PARTICLE_RENDER_GLASS", MakeGlass},
    {PARTICLE_RENDER_SCORER, "PARTICLE_RENDER_SCORER", MakeScorer},
    {PARTICLE_RENDER_CORONA, "PARTICLE_RENDER_CORONA", MakeCoronaRender},
};
// Must match the number of rows above. Too high, and Parse would hand a null name to strcasecmp;
// too low, and the last rows could not be found.
int g_renderTypeCount = 14;
CParticleEmitter* MakeStatic() {
    return new CParticleEmitterStatic;
}
CParticleEmitter* MakeCorona() {
    return new CParticleEmitterCorona;
}
CParticleEmitter* MakeDynamic() {
    return new CParticleEmitterDynamic;
}
CParticleEmitter* MakeSuperDynamic() {
    return new CParticleEmitterSuperDynamic;
}
CParticleEmitter* MakeLeaf() {
    return new CParticleEmitterLeaf;
}
CParticleEmitter* MakePointListEmitter() {
    return new CParticleEmitterPointList;
}
CParticleEmitter* MakeGlassEmitter() {
    return new CParticleEmitterGlass;
}
// The seven kinds in number order, so names parse in that order.
TypeRow<ParticleEmitterMaker> g_emitterTypes[kMaxTypes] = {
    {PARTICLE_EMITTER_STATIC, "PARTICLE_EMITTER_STATIC", MakeStatic},
    {PARTICLE_EMITTER_CORONA, "PARTICLE_EMITTER_CORONA", MakeCorona},
    {PARTICLE_EMITTER_DYNAMIC, "PARTICLE_EMITTER_DYNAMIC", MakeDynamic},
    {PARTICLE_EMITTER_SUPERDYNAMIC, "PARTICLE_EMITTER_SUPERDYNAMIC", MakeSuperDynamic},
    {PARTICLE_EMITTER_LEAF, "PARTICLE_EMITTER_LEAF", MakeLeaf},
    {PARTICLE_EMITTER_POINTLIST, "PARTICLE_EMITTER_POINTLIST", MakePointListEmitter},
    {PARTICLE_EMITTER_GLASS, "PARTICLE_EMITTER_GLASS", MakeGlassEmitter},
};
int g_emitterTypeCount = 7;

// A known type is replaced in its own row, which works even when the table is full; a new one is
// appended, so the first added renderer lands at index 14. Zero is refused because Parse returns
// it for no match. The name pointer is stored, not copied, and must outlive the table.
template <class Maker> bool Register(TypeRow<Maker>* rows, int& count, int type, const char* name, Maker make) {
    if (type <= 0 || !name || !make)
        return false;
    for (int i = 0; i < count; ++i)
        if (rows[i].type == type) {
            rows[i] = {type, name, make};
            return true;
        }
    if (count >= kMaxTypes)
        return false;
    rows[count++] = {type, name, make};
    return true;
}

// Ignores case and takes the first match, so if two rows share a name the earlier one wins.
template <class Maker> int Parse(const TypeRow<Maker>* rows, int count, const char* name) {
    if (!name)
        return 0;
    for (int i = 0; i < count; ++i)
        if (strcasecmp(rows[i].name, name) == 0)
            return rows[i].type;
    return 0;
}

template <class Maker> Maker Find(const TypeRow<Maker>* rows, int count, int type) {
    for (int i = 0; i < count; ++i)
        if (rows[i].type == type)
            return rows[i].make;
    return nullptr;
}

} // namespace

bool RegisterParticleRenderType(int type, const char* name, ParticleRenderMaker make) {
    return Register(g_renderTypes, g_renderTypeCount, type, name, make);
}

bool RegisterParticleEmitterType(int type, const char* name, ParticleEmitterMaker make) {
    return Register(g_emitterTypes, g_emitterTypeCount, type, name, make);
}

// Names of types 1 to 14 are tried before the table, so a type registered as 20 under one of those
// names still parses as the lower number. A null name skips the loop and gives 0.
int ParseParticleRenderType(const char* name) {
    for (int type = 1; name && type <= 14; ++type)
        if (strcasecmp(GetParticleRenderTypeName(type), name) == 0)
            return type;
    return Parse(g_renderTypes, g_renderTypeCount, name);
}

int ParseParticleEmitterType(const char* name) {
    return Parse(g_emitterTypes, g_emitterTypeCount, name);
}

CParticleRender* CreateParticleRender(int type) {
    ParticleRenderMaker make = type > 0 ? Find(g_renderTypes, g_renderTypeCount, type) : nullptr;
    return make ? make() : nullptr;
}

CParticleEmitter* CreateParticleEmitter(int type) {
    ParticleEmitterMaker make = type > 0 ? Find(g_emitterTypes, g_emitterTypeCount, type) : nullptr;
    return make ? make() : nullptr;
}

// Uses plain delete, so a registered maker has to return an object allocated with new, as the
// built-in makers do.
void DeleteParticleRender(CParticleRender* renderer) {
    delete renderer;
}

void DeleteParticleEmitter(CParticleEmitter* emitter) {
    delete emitter;
}

} // namespace PS
