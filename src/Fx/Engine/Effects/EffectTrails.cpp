/*
 * Draws trails behind entities, which are looked up by name on each frame that needs them, so a
 * removed one is noticed. The ribbons sample animated model nodes, keep the last two samples and
 * fill the motion between them with quads; the edge trail emits one particle a frame at a node;
 * the missile and grenade trails step their particle systems by hand in small sub-steps along the
 * path flown. Init loads systems and takes handles, Begin reads the parameters and refuses when
 * something needed is absent, and SetParam switches emission while the effect runs. An UpdateFrame
 * that returns false reports that the effect is finished.
 */
#include "Fx/Engine/Effects/EffectTrails.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Entities/MissileEntity.h"
#include "Entities/ObjEntity.h"
#include "Entities/WithLifeEntity.h"
#include "Fx/Engine/Effects/EffectParticles.h"
#include "Fx/Engine/Effects/EffectWhip.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterPointList.h"
#include "Fx/Engine/ParticleSystem/ParticlePointList.h"
#include "Fx/Engine/ParticleSystem/ParticlePointListHandles.h"
#include "Actions/ActionMove.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "Sound/SoundEmitter.h"
#include "World/World.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace Effects {
namespace {

// Sub-steps of one frame at the most, whatever step a script gives.
constexpr int kMaxTrailSubSteps = 256;

std::string g_grenadeSound = "GrenadeBeep", g_grenadeSoundDefault = "GrenadeBeep";
float g_grenadeVolume = 0.02f, g_grenadeAtten = 3000.0f;
// These take the addresses of the variables above. Objects in one source file are constructed in
// the order they are defined, so the strings have to stay in front.
cSGvar GrenadeSoundGvar("GrenadeSound", &g_grenadeSound, &g_grenadeSoundDefault, 0, "Grenade Sound");
cFGvar GrenadeVolumeGvar("GrenadeVolume", &g_grenadeVolume, 0, "Grenade Volume");
cFGvar GrenadeAttenGvar("GrenadeAtten", &g_grenadeAtten, 0, "Grenade Attenuation");

// Returns a system even when loading fails, so the Init methods can use the pointer unchecked and
// test the emitters they get from it. The caller owns the system.
IParticleSystem* LoadTrailSystem(const char* type, const char* file) {
    IParticleSystem* s = new IParticleSystem;
    if (!file || !*file || !s->ParseFromXML(file))
        DebugPrintf("Effects %s::Init - %s could not be loaded\n", type, file ? file : "");
    return s;
}

// The node's world position and its unit direction of motion (zero when
// no animation moves it).
bool SampleNode(CModeloHandle* model, int node, V3D* position, V3D* direction) {
    M4D m;
    V3D motion;
    // The outputs are written only on success.
    if (!model || node < 0 || !model->GetNodeMatrix(&m, node, nullptr, &motion))
        return false;
    *position = m.GetTranslation();
    *direction = motion.Normalized();
    return true;
}

// Four control points of one node's motion over the frame.
void BezierOf(const V3D& p0, const V3D& p3, const V3D& d0, const V3D& d3, float k, V3D out[4]) {
    // The inner points lie k times the straight distance along each direction of motion. For nodes
    // 100 apart and k 0.3, they are 30 after p0 and 30 before p3, so successive frames join
    // without a kink.
    const float d = (p3 - p0).Length();
    out[0] = p0;
    out[1] = p0 + d0 * (k * d);
    out[2] = p3 - d3 * (k * d);
    out[3] = p3;
}

bool IsZero(const V3D& v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}

// "Extinguish" first, then "Active", then "DeActive": a leading part picks
// the first it begins. 0 none, 1 Extinguish, 2 Active, 3 DeActive.
int RibbonCommand(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!SplitEffectCommand(command, &wl, &arg) || wl == 0)
        return 0;
    if (EffectCommandIs(command, wl, "Extinguish"))
        return 1;
    if (EffectCommandIs(command, wl, "Active"))
        return 2;
    if (EffectCommandIs(command, wl, "DeActive"))
        return 3;
    return 0;
}

bool IsExtinguishCommand(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    return SplitEffectCommand(command, &wl, &arg) && EffectCommandIs(command, wl, "Extinguish");
}

// The output is the middle argument of M4DMultiply. Rotation and translation are not
// interchangeable as operands.
M4D PlacementOf(const V3D& position, const V3D& angles) {
    M4D rotation, translation, out;
    M4DFromEuler(&rotation, angles);
    translation.SetTranslation(position);
    M4DMultiply(rotation, &out, translation);
    return out;
}

M4D TranslationOf(const V3D& p) {
    M4D m;
    m.SetTranslation(p);
    return m;
}

} // namespace

// The ribbons.

CEffectRibbon::~CEffectRibbon() {
    CEffectRibbon::Release();
}

// Returns true even without a usable emitter; the derived Begin methods test seed and refuse to
// start instead.
bool CEffectRibbon::Init() {
    LifeTime = kEffectForever;
    Release();
    particles = LoadTrailSystem(GetTypeName(), Pool ? Pool->InitText.c_str() : "");
    // The strips hold world points: drawn once, through an unmoved instance.
    EnsureInstance(particles);
    emitter = particles->GetPointListEmitter(0, 0);
    seed = emitter ? emitter->GetSeedParticle() : nullptr;
    if (!seed)
        DebugPrintf("Effects %s::Init - %s has no point-list emitter in its first batch\n", GetTypeName(),
                    Pool ? Pool->InitText.c_str() : "");
    return true;
}

// Handles go before the system they were taken from, and each pointer is nulled so that a second
// call, as from Init and later the destructor, is harmless.
void CEffectRibbon::Release() {
    delete seed;
    seed = nullptr;
    delete emitter;
    emitter = nullptr;
    delete particles;
    particles = nullptr;
}

bool CEffectRibbon::End() {
    if (particles)
        particles->SetActive(false);
    return CEffectBase::End();
}

int CEffectRibbon::GetParticleCount() const {
    return emitter ? emitter->GetParticleCount() : 0;
}

// Returns 0 without a seed, which the callers take as "no texture advance" and so avoid a division
// by zero.
float CEffectRibbon::SeedLifeTime() const {
    return seed ? seed->GetLifeTime() : 0;
}

// Loads the four corners into the seed's own point list, emits a copy at the given age and empties
// the list again; left uncleared, the next quad would start with these four points. Needs emitter
// and seed, which Begin has checked. Only successful emits are counted.
void CEffectRibbon::EmitQuad(const V3D corners[4], const float u[4], const float v[4], float age) {
    PS::CParticlePointList* s = seed->Get();
    for (int k = 0; k < 4; ++k) {
        PS::CParticlePointList_Point p;
        p.Position = corners[k];
        p.u = u[k];
        p.v = v[k];
        s->AddPoint(p);
    }
    // The emitter's own call: the handle's would allocate a handle per quad.
    if (emitter->Get()->Emit(age))
        ++emitted;
    s->ClearPoints();
}

bool CEffectSmoothTrail::Begin(const char* params) {
    CEffectBase::Begin(params);
    emitted = 0;
    if (!seed)
        return false;
    particles->SetActive(true);
    const char* text = params ? params : "";
    const char* c1 = std::strchr(text, ',');
    const char* c2 = c1 ? std::strchr(c1 + 1, ',') : nullptr;
    if (!c2) {
        DebugPrintf("Effects %s::Begin - \"%s\" is not entity,node,node\n", GetTypeName(), text);
        return false;
    }
    char nodeA[kNodeNameLimit + 1], nodeB[kNodeNameLimit + 1];
    // For "Sword01,Base,Tip" the commas are at 7 and 12, so the lengths are 7 for the entity and
    // 12 - 7 - 1 = 4 for the first node. The second node takes the rest of the text.
    CopyBounded(entity, kEntityNameLimit, text, size_t(c1 - text));
    CopyBounded(nodeA, kNodeNameLimit, c1 + 1, size_t(c2 - c1 - 1));
    CopyBounded(nodeB, kNodeNameLimit, c2 + 1, std::strlen(c2 + 1));
    cEntity* e = FindLiveEntity(entity);
    CModeloHandle* model = e ? e->GetModelHandle() : nullptr;
    nodes[0] = model ? model->FindNode(nodeA) : -1;
    nodes[1] = model ? model->FindNode(nodeB) : -1;
    // The ribbon spans two nodes, so one missing node refuses the start, and both indices are
    // reset so that neither is used alone.
    if (nodes[0] < 0 || nodes[1] < 0) {
        nodes[0] = nodes[1] = -1;
        return false;
    }
    if (DebugLinesBuffer* lines = GetDebugLinesBuffer())
        lines->Init(250);
    emitting = true;
    // The first sample has nothing before it, and a quad drawn from it would stretch from a stale
    // position.
    skipFirst = true;
    return true;
}

// "Active" also skips one sample, so no ribbon bridges the pause. "DeActive" removes the quads
// already drawn. "Extinguish" is recognised but has no effect here.
bool CEffectSmoothTrail::SetParam(const char* command) {
    switch (RibbonCommand(command)) {
    case 2:
        emitting = true;
        skipFirst = true;
        break;
    case 3:
        if (emitter)
            emitter->DeleteAllParticles();
        emitting = false;
        break;
    default:
        break;
    }
    return true;
}

bool CEffectSmoothTrail::UpdateFrame(float dt) {
    if (!emitting)
        return true;
    cWorld* world = GetWorld();
    cEntity* e = world ? world->FindEntity(entity) : nullptr;
    if (!e || e->IsQueuedForDeletion())
        return false;
    CModeloHandle* model = e->GetModelHandle();
    V3D position[2], direction[2];
    // Both nodes are read into locals before the history moves on, so a failure on the second node
    // can't leave the pairs out of step.
    for (int k = 0; k < 2; ++k) {
        if (!SampleNode(model, nodes[k], &position[k], &direction[k]))
            return false;
        // Without motion the trail switches itself off until "Active".
        if (IsZero(direction[k])) {
            emitting = false;
            return true;
        }
    }
    for (int k = 0; k < 2; ++k) {
        previous[k] = current[k];
        previousDir[k] = currentDir[k];
        current[k] = position[k];
        currentDir[k] = direction[k];
    }
    // Comes after the history has moved on, so this sample becomes the previous one of the next
    // frame.
    if (skipFirst) {
        skipFirst = false;
        return true;
    }
    V3D a[4], b[4];
    BezierOf(previous[0], current[0], previousDir[0], currentDir[0], 0.3f, a);
    BezierOf(previous[1], current[1], previousDir[1], currentDir[1], 0.3f, b);
    if (DebugLinesBuffer* lines = GetDebugLinesBuffer()) {
        lines->AddLine(b[0], b[1], 0x00800000u);
        lines->AddLine(b[3], b[2], 0x00800000u);
    }
    // The second node alone decides how finely the frame is cut and whether it counts as a jump.
    const float dist = (current[1] - previous[1]).Length();
    if (!(dist <= 2000)) // a teleport, or no number
        return true;
    // One quad for every 20 units travelled and at least one: 130 units give int(6.5) = 6.
    int n = int(dist * 0.05f);
    if (n < 1)
        n = 1;
    const float life = SeedLifeTime();
    // The share of a particle's life that one slice covers, used as its texture width. With dt
    // 0.04, 4 slices and a life of 0.5, it is 0.01 / 0.5 = 0.02.
    const float delta = life > 0 ? (dt / float(n)) / life : 0;
    // These follow the corner order below: new and old edge on the first node, then old and new
    // edge on the second. u grows towards the older edge and v is 1 on the first node.
    const float u[4] = {0, delta, delta, 0}, v[4] = {1, 1, 0, 0};
    for (int i = 1; i <= n; ++i) {
        const float t0 = float(i - 1) / float(n), t1 = float(i) / float(n);
        const V3D corners[4] = {
            BezierCubicPoint(a[0], a[1], a[2], a[3], t1), BezierCubicPoint(a[0], a[1], a[2], a[3], t0),
            BezierCubicPoint(b[0], b[1], b[2], b[3], t0), BezierCubicPoint(b[0], b[1], b[2], b[3], t1)};
        // Slices laid earlier in the frame start older. With dt 0.04 and 4 slices the ages are
        // 0.03, 0.02, 0.01 and 0, as if each had been emitted when the node passed.
        EmitQuad(corners, u, v, dt * (1 - t1));
    }
    return true;
}

bool CEffectSplineTrail::Init() {
    CEffectRibbon::Init();
    // Four points each, one for every node the ribbon runs through.
    older.Reserve(4);
    newer.Reserve(4);
    return true;
}

// The whole parameter text is the entity's name; the four nodes come from FindWhipNodes. Unlike
// the smooth trail's, the first sample is skipped through recorded, not skipFirst.
bool CEffectSplineTrail::Begin(const char* params) {
    CEffectBase::Begin(params);
    emitted = 0;
    recorded = false;
    if (!seed)
        return false;
    particles->SetActive(true);
    CopyBounded(entity, kNameLimit, params, params ? std::strlen(params) : 0);
    cEntity* e = FindLiveEntity(entity);
    if (!e || !FindWhipNodes(e, e->GetModelHandle(), nodes))
        return false;
    if (DebugLinesBuffer* lines = GetDebugLinesBuffer())
        lines->Init(250);
    emitting = true;
    pending = false;
    return true;
}

// "Active" only leaves a request, which UpdateFrame takes up once it has a fresh sample.
// "DeActive" stops new quads but leaves those already drawn to live out their time.
bool CEffectSplineTrail::SetParam(const char* command) {
    switch (RibbonCommand(command)) {
    case 2:
        pending = true;
        break;
    case 3:
        pending = false;
        emitting = false;
        break;
    default:
        break;
    }
    return true;
}

bool CEffectSplineTrail::UpdateFrame(float dt) {
    cEntity* e = FindLiveEntity(entity);
    const cActionMove* action = e ? ChannelZeroAction(e) : nullptr;
    // A missing entity or an action that is no whip only pauses the trail: the effect stays alive
    // and waits.
    if (!action || !action->IsWhip)
        return true;
    CModeloHandle* model = e->GetModelHandle();
    V3D position[4], direction[4];
    // All four nodes must be sampled before the history moves, so a failed frame changes nothing.
    for (int k = 0; k < 4; ++k)
        if (!SampleNode(model, nodes[k], &position[k], &direction[k]))
            return true;
    for (int k = 0; k < 4; ++k) {
        previous[k] = current[k];
        previousDir[k] = currentDir[k];
        current[k] = position[k];
        currentDir[k] = direction[k];
    }
    // The first sample after Begin only records where the nodes are.
    const bool first = !recorded;
    recorded = true;
    // The history above is kept up even while emission is off, so the frame after a pending start
    // already has a recent previous sample. The starting frame itself draws nothing.
    if (!emitting) {
        if (pending) {
            emitting = true;
            pending = false;
        }
        return true;
    }
    if (first)
        return true;
    V3D control[4][4];
    // One motion curve per node from the previous to the current sample, with longer handles than
    // the smooth trail's 0.3.
    for (int k = 0; k < 4; ++k)
        BezierOf(previous[k], current[k], previousDir[k], currentDir[k], 0.6f, control[k]);
    const float dist = (current[3] - previous[3]).Length();
    if (!(dist <= 2000))
        return true;
    // One slice per 60 units moved by the fourth node: 200 units give int(3.33) = 3 slices, each
    // of seven quads, so 21 in all.
    int w = int(dist * 0.016666668f);
    if (w < 1)
        w = 1;
    const float life = SeedLifeTime();
    const float delta = life > 0 ? (dt / float(w)) / life : 0;
    for (int j = 0; j < w; ++j) {
        const float t0 = float(j) / float(w), t1 = float(j + 1) / float(w);
        V3D a[4], b[4];
        // a holds where the four nodes were at the start of the slice and b where they were at its
        // end.
        for (int k = 0; k < 4; ++k) {
            a[k] = BezierCubicPoint(control[k][0], control[k][1], control[k][2], control[k][3], t0);
            b[k] = BezierCubicPoint(control[k][0], control[k][1], control[k][2], control[k][3], t1);
        }
        // Both curves are built with the same settings, so the same parameter on each gives
        // matching points, and the quads join them without twisting.
        older.Build(a, 4, false, 0, 0, 0);
        older.SetTimeSpan(0.33f);
        newer.Build(b, 4, false, 0, 0, 0);
        newer.SetTimeSpan(0.33f);
        const float age = dt * (1 - t1);
        for (int k = 0; k < 7; ++k) {
            // Seven strips of a seventh each cover the curve from the first node to the last.
            const float u0 = float(k) * 0.14285715f, u1 = float(k + 1) * 0.14285715f;
            const V3D corners[4] = {newer.Evaluate(u0), older.Evaluate(u0), older.Evaluate(u1), newer.Evaluate(u1)};
            // v falls from 1 at the first node to 0 at the last, in step with the strips, so the
            // texture runs unbroken across the ribbon.
            const float u[4] = {0, delta, delta, 0}, v[4] = {1 - u0, 1 - u0, 1 - u1, 1 - u1};
            EmitQuad(corners, u, v, age);
        }
    }
    return true;
}

// The edge trail.

CEffectEdgeTrail::~CEffectEdgeTrail() {
    Release();
}

bool CEffectEdgeTrail::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    Release();
    const std::string text = Pool ? Pool->InitText : std::string();
    // For "edge.xml#(0,0,50)" the file is "edge.xml" and the offset (0,0,50). Without a '#', find
    // gives npos and substr(0, npos) is the whole text, so the file is still tried.
    const size_t hash = text.find('#');
    offset = V3D();
    if (hash == std::string::npos)
        DebugPrintf("Effects %s::Init - \"%s\" is not file#(x,y,z)\n", GetTypeName(), text.c_str());
    else
        std::sscanf(text.c_str() + hash + 1, "(%f,%f,%f)", &offset.x, &offset.y, &offset.z);
    particles = LoadTrailSystem(GetTypeName(), text.substr(0, hash).c_str());
    EnsureInstance(particles);
    emitter = particles->GetDynamicEmitter(0, 0);
    seed = emitter ? emitter->GetSeedParticle() : nullptr;
    // Without its separator or its emitter the pool's instances never begin.
    if (hash == std::string::npos || !seed) {
        delete seed;
        seed = nullptr;
    }
    return true;
}

void CEffectEdgeTrail::Release() {
    delete seed;
    seed = nullptr;
    delete emitter;
    emitter = nullptr;
    delete particles;
    particles = nullptr;
}

bool CEffectEdgeTrail::Begin(const char* params) {
    CEffectBase::Begin(params);
    duration = 0;
    extinguished = false;
    node = -1;
    const char* text = params ? params : "";
    // Text without a leading number leaves the duration at 0, which UpdateFrame treats as no time
    // limit.
    std::sscanf(text, "%f", &duration);
    const char* comma = std::strchr(text, ',');
    const char* hash = comma ? std::strchr(comma + 1, '#') : nullptr;
    // A null seed also lands here, the mark Init leaves when the pool text or the emitter was
    // unusable.
    if (!hash || !seed) {
        DebugPrintf("Effects %s::Begin - \"%s\" is not duration,entity#node\n", GetTypeName(), text);
        return false;
    }
    char nodeName[kEdgeNodeLimit + 1];
    CopyBounded(entity, kNameLimit, comma + 1, size_t(hash - comma - 1));
    CopyBounded(nodeName, kEdgeNodeLimit, hash + 1, std::strlen(hash + 1));
    cEntity* e = FindLiveEntity(entity);
    CModeloHandle* model = e ? e->GetModelHandle() : nullptr;
    node = model ? model->FindNode(nodeName) : -1;
    if (node < 0)
        return false;
    // Activated only once entity and node are known, so a refused start doesn't switch the system
    // on.
    particles->SetActive(true);
    emitter->Reset();
    return true;
}

bool CEffectEdgeTrail::UpdateFrame(float dt) {
    if (duration > 0 && duration <= FrameTime)
        extinguished = true;
    if (!extinguished) {
        cEntity* e = FindLiveEntity(entity);
        M4D m;
        // Losing the entity or node stops emission but returns true, so that particles already out
        // can fade before the effect ends.
        if (!e || !NodeWorldMatrix(e->GetModelHandle(), node, &m)) {
            extinguished = true;
            return true;
        }
        const V3D angles = m.GetEuler();
        V3D turned, facing;
        // The offset is given in the node's own axes, so it is turned by the node's angles before
        // being added to its position. The unit vector of the same offset gives the particle its
        // facing.
        V3DRotateEuler(&turned, offset, angles);
        V3DRotateEuler(&facing, offset.Normalized(), angles);
        // Brightness rises from black to full over the first 0.1 seconds while alpha stays opaque.
        // At FrameTime 0.05, g is 0.5, k is 127 and the colour is 0xFF7F7F7F.
        float g = FrameTime * 10;
        g = g < 0 ? 0 : (g > 1 ? 1 : g);
        const uint32_t k = uint32_t(g * 255);
        seed->SetColor(0xFF000000u | (k << 16) | (k << 8) | k);
        seed->SetPosition(m.GetTranslation() + turned);
        seed->SetOrientation(facing);
        emitter->Emit(0);
        return true;
    }
    // Reached only after emission has stopped. It ends the effect when no particle is left, but
    // not while dt is still the whole clock.
    return !(dt < FrameTime && particles->GetActiveParticleCount() < 1);
}

bool CEffectEdgeTrail::End() {
    if (particles)
        particles->SetActive(false);
    return CEffectBase::End();
}

bool CEffectEdgeTrail::SetParam(const char* command) {
    if (IsExtinguishCommand(command))
        extinguished = true;
    return true;
}

// The missile trail.

CEffectMissileTrail::~CEffectMissileTrail() {
    Release();
}

bool CEffectMissileTrail::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    Release();
    const std::string text = Pool ? Pool->InitText : std::string();
    const size_t hash = text.find('#');
    if (hash == std::string::npos)
        DebugPrintf("Effects %s::Init - \"%s\" is not head#trail\n", GetTypeName(), text.c_str());
    // Without a '#', the whole text names the head file and the trail gets an empty name. Both
    // systems still exist, the trail one just holds nothing loaded.
    head = LoadTrailSystem(GetTypeName(), text.substr(0, hash).c_str());
    EnsureInstance(head);
    headInstance = head->GetInstance(0);
    trail = LoadTrailSystem(GetTypeName(), hash == std::string::npos ? "" : text.c_str() + hash + 1);
    // UpdateFrame steps the trail itself in sub-steps; the system's own update would advance it a
    // second time.
    trail->SetUpdateEnabled(false);
    EnsureInstance(trail);
    int total = 0;
    const int batches = trail->GetEmitterCount(-1);
    for (int b = 0; b < batches; ++b)
        total += trail->GetEmitterCount(b);
    // Sized for emitters of every kind, and for at least one. emitterCount then counts only the
    // slots really filled, and the other loops must stop there.
    emitters = new CParticleEmitterHandle*[size_t(total > 0 ? total : 1)];
    lines = new CParticleLineDistributionHandle*[size_t(total > 0 ? total : 1)];
    emitterCount = 0;
    // Only dynamic emitters follow the flight; any other kind is left as the file has it.
    for (int b = 0; b < batches; ++b)
        for (int i = 0; i < trail->GetEmitterCount(b); ++i)
            if (CParticleEmitterHandle* e = trail->GetDynamicEmitter(b, i)) {
                emitters[emitterCount] = e;
                // May be null, in which case UpdateFrame moves the emitter by its matrix instead.
                lines[emitterCount] = e->GetLineDistribution();
                ++emitterCount;
            }
    return true;
}

void CEffectMissileTrail::Release() {
    // The handles belong to this effect and go before the trail system they came from. A count of
    // 0 makes this harmless before the first Init.
    for (int i = 0; i < emitterCount; ++i) {
        delete lines[i];
        delete emitters[i];
    }
    delete[] lines;
    delete[] emitters;
    lines = nullptr;
    emitters = nullptr;
    emitterCount = 0;
    delete trail;
    trail = nullptr;
    delete headInstance;
    headInstance = nullptr;
    delete head;
    head = nullptr;
}

bool CEffectMissileTrail::Begin(const char* params) {
    CEffectBase::Begin(params);
    node[0] = 0;
    entity[0] = 0;
    step = 0.02f;
    const char* text = params ? params : "";
    // For "0.05#Rocket01,Tail" the step is 0.05, the entity "Rocket01" and the node "Tail". The
    // node is optional; without it the entity's own position and angles are followed.
    std::sscanf(text, "%f", &step);
    const char* hash = std::strchr(text, '#');
    if (!hash || !trail) {
        DebugPrintf("Effects %s::Begin - \"%s\" is not step#entity[,node]\n", GetTypeName(), text);
        return false;
    }
    if (!(step > 0))
        step = 0.02f; // a step of nothing would never end its sub-steps
    const char* comma = std::strchr(hash + 1, ',');
    if (comma) {
        CopyBounded(entity, kNameLimit, hash + 1, size_t(comma - hash - 1));
        CopyBounded(node, kNameLimit, comma + 1, std::strlen(comma + 1));
    } else {
        CopyBounded(entity, kNameLimit, hash + 1, std::strlen(hash + 1));
    }
    lastPosition = V3D();
    // 0 means that no position has been sampled yet, so the first UpdateFrame records one and
    // steps nothing.
    lastTime = 0;
    extinguished = false;
    lastSubSteps = 0;
    head->SetActive(true);
    head->ResetDynamicEmitters();
    trail->SetActive(true);
    trail->ResetDynamicEmitters();
    // Births stay off until the first sub-step has placed the emitters, or particles could appear
    // where the last flight ended.
    for (int i = 0; i < emitterCount; ++i)
        emitters[i]->SetBirthEnable(false);
    return true;
}

// The head vanishes at once, while the trail only stops giving birth and keeps being stepped until
// its particles have died. Calling it again changes nothing more.
void CEffectMissileTrail::Extinguish() {
    extinguished = true;
    for (int i = 0; i < emitterCount; ++i)
        emitters[i]->SetBirthEnable(false);
    if (head) {
        head->SetActive(false);
        head->ResetDynamicEmitters();
    }
}

bool CEffectMissileTrail::SetParam(const char* command) {
    if (IsExtinguishCommand(command))
        Extinguish();
    return true;
}

bool CEffectMissileTrail::UpdateFrame(float dt) {
    cEntity* e = FindLiveEntity(entity);
    auto* living = dynamic_cast<cWithLifeEntity*>(e);
    // A missile that is gone, no longer hittable or out of life puts the trail out. position and
    // angles then keep their last values, so the trail ends where the missile was last seen.
    if (e && e->IsHittable() && living && living->GetLife() > 0) {
        if (node[0]) {
            CModeloHandle* model = e->GetModelHandle();
            const int index = model ? model->FindNode(node) : -1;
            M4D m;
            if (index < 0 || !model->GetNodeMatrix(&m, index, nullptr))
                return false;
            position = m.GetTranslation();
            angles = m.GetEuler();
        } else {
            e->GetPosition(&position);
            angles = living->GetAngles();
        }
    } else if (!extinguished) {
        Extinguish();
    }
    // A head file that places no instance leaves nothing to carry.
    if (headInstance)
        headInstance->SetMatrix(PlacementOf(position, angles));
    lastSubSteps = 0;
    float gap = FrameTime - lastTime;
    // After a long pause at most a quarter of a second is simulated, and a clock that ran
    // backwards counts as 0.
    gap = gap < 0 ? 0 : (gap > 0.25f ? 0.25f : gap);
    float h = step;
    if (lastTime <= 0) {
        lastPosition = position;
        lastTime = FrameTime;
    } else if (FrameTime > dt) {
        // A tiny step would make the count overflow: past the cap the gap is shared out.
        const float steps = gap / h;
        // A gap of 0.05 with a step of 0.02 gives 2.5, so 2 sub-steps, placed at half and at the
        // whole of the way.
        int n = steps < float(kMaxTrailSubSteps) ? int(steps) : kMaxTrailSubSteps;
        // With a gap of 0.25 and a step of 0.0001, 2500 sub-steps become 256 of about 0.00098
        // each, so the full gap is still covered.
        if (n == kMaxTrailSubSteps)
            h = gap / float(n);
        // A frame shorter than the step still gets one sub-step, as long as the gap itself.
        if (n == 0) {
            n = 1;
            h = gap;
        }
        V3D before = lastPosition;
        for (int i = 1; i <= n; ++i) {
            float t = float(i) / float(n);
            t = t > 1 ? 1 : t;
            const V3D p = lastPosition + (position - lastPosition) * t;
            for (int j = 0; j < emitterCount; ++j) {
                emitters[j]->SetBirthEnable(!extinguished);
                // A line emitter is stretched over the piece flown in this sub-step, so births
                // spread along it without gaps. Other emitters are simply put at its end.
                if (lines[j]) {
                    lines[j]->SetPoint(0, before);
                    lines[j]->SetPoint(1, p);
                } else {
                    emitters[j]->SetMatrix(TranslationOf(p));
                }
                trail->Update(h, i == n);
            }
            before = p;
        }
        lastSubSteps = n;
        lastSubStepTime = h;
        lastPosition = position;
        lastTime = FrameTime;
    }
    // Once extinguished, the effect lives on until the last trail particle has died.
    return !(extinguished && trail->GetActiveParticleCount() <= 0);
}

bool CEffectMissileTrail::End() {
    if (head) {
        head->ResetDynamicEmitters();
        head->SetActive(false);
    }
    if (trail) {
        trail->ResetDynamicEmitters();
        trail->SetActive(false);
    }
    return CEffectBase::End();
}

// The grenade trail.

CEffectGrenadeTrail::~CEffectGrenadeTrail() {
    Release();
}

// Takes two fixed files, not the pool's text: the link system is carried along with the grenade
// and blinks, the free system leaves the trail behind. The first is updated as usual, the second
// only by UpdateFrame.
bool CEffectGrenadeTrail::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    Release();
    maxAlpha = 1.0f;
    link = LoadTrailSystem(GetTypeName(), kLinkFile);
    EnsureInstance(link);
    linkInstance = link->GetInstance(0);
    blinkEmitter = link->GetDynamicEmitter(0, 0);
    blinkSeed = blinkEmitter ? blinkEmitter->GetSeedParticle() : nullptr;
    freeSystem = LoadTrailSystem(GetTypeName(), kFreeFile);
    EnsureInstance(freeSystem);
    trailEmitter = freeSystem->GetDynamicEmitter(0, 0);
    freeSystem->SetUpdateEnabled(false);
    if (!blinkSeed || !trailEmitter)
        DebugPrintf("Effects %s::Init - the grenade's files lack their first emitters\n", GetTypeName());
    gone = false;
    sound = new sSoundEmitter;
    sound->SetSound(g_grenadeSound.c_str());
    sound->params.spatial = 0;
    sound->params.attenIni = 0;
    sound->params.attenEnd = g_grenadeAtten;
    // The file's own values are kept because Begin sets the emitter's rate to 0 and UpdateFrame
    // shortens the seed's life. Later blinks are worked out from these copies.
    blinkBirthRate = blinkEmitter ? blinkEmitter->GetBirthRate() : 0;
    blinkLife = blinkSeed ? blinkSeed->GetLifeTime() : 0;
    return true;
}

void CEffectGrenadeTrail::Release() {
    // The sound is stopped before its emitter is deleted.
    if (sound)
        sound->Stop();
    delete sound;
    sound = nullptr;
    delete trailEmitter;
    trailEmitter = nullptr;
    delete freeSystem;
    freeSystem = nullptr;
    delete blinkSeed;
    blinkSeed = nullptr;
    delete blinkEmitter;
    blinkEmitter = nullptr;
    delete linkInstance;
    linkInstance = nullptr;
    delete link;
    link = nullptr;
}

// Both systems stay inactive until the "Do" command names a grenade and switches them on. sound
// can be used unchecked, because Init creates it along with the two handles tested here.
bool CEffectGrenadeTrail::Begin(const char* params) {
    CEffectBase::Begin(params);
    if (!blinkSeed || !trailEmitter)
        return false;
    link->SetActive(false);
    link->ResetDynamicEmitters();
    freeSystem->SetActive(false);
    freeSystem->ResetDynamicEmitters();
    step = 0.02f;
    trailActive = extinguished = gone = maxBlink = false;
    lastTime = 0;
    lastPosition = V3D();
    entity[0] = 0;
    blinkFactor = 1.0f;
    lastBlinkTime = 0;
    // Blinking speeds up while the time left is under 4 seconds and not under 0.4.
    blinkStart = 4.0f;
    blinkFloor = 0.4f;
    blinks = 0;
    lastSubSteps = 0;
    // Blinks come only when asked for.
    blinkEmitter->SetBirthRate(0);
    // The previous grenade may have left the seed with a shortened life.
    blinkSeed->SetLifeTime(blinkLife);
    sound->params.volume = g_grenadeVolume;
    sound->params.pan = 0;
    sound->Update();
    return true;
}

bool CEffectGrenadeTrail::End() {
    if (link) {
        link->ResetDynamicEmitters();
        link->SetActive(false);
    }
    if (freeSystem) {
        freeSystem->ResetDynamicEmitters();
        freeSystem->SetActive(false);
    }
    if (sound)
        sound->Stop();
    return CEffectBase::End();
}

void CEffectGrenadeTrail::StopTrailBirths() {
    if (trailEmitter)
        trailEmitter->SetBirthEnable(false);
}

bool CEffectGrenadeTrail::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!SplitEffectCommand(command, &wl, &arg) || wl == 0 || !trailEmitter)
        return true;
    // "Do 0.05#Grenade01" sets a step of 0.05 and follows "Grenade01". It can be sent again to
    // restart on another grenade.
    if (arg && EffectCommandIs(command, wl, "Do")) {
        // Without a '#' no grenade is named: the next frame counts it as gone.
        const char* hash = std::strchr(arg, '#');
        CopyBounded(entity, kNameLimit, hash ? hash + 1 : "", hash ? std::strlen(hash + 1) : 0);
        // A missing, zero or negative number keeps the step already set, as UpdateFrame divides by
        // it.
        float s = step;
        if (std::sscanf(arg, "%f", &s) == 1 && s > 0)
            step = s;
        trailActive = true;
        extinguished = false;
        // Makes the next frame record a position only, so no trail is drawn from the old grenade
        // to the new one.
        lastTime = 0;
        lastPosition = V3D();
        link->SetActive(true);
        link->ResetDynamicEmitters();
        freeSystem->SetActive(true);
        freeSystem->ResetDynamicEmitters();
        trailEmitter->SetBirthEnable(true);
    }
    if (EffectCommandIs(command, wl, "Extinguish")) {
        extinguished = true;
        StopTrailBirths();
    }
    if (EffectCommandIs(command, wl, "EndLink")) {
        link->SetActive(false);
        link->ResetDynamicEmitters();
        // The next UpdateFrame sees this and ends the effect.
        gone = true;
    }
    // Holds for one frame only, since UpdateFrame clears it at its end; a steady fast blink needs
    // the command before every frame.
    if (EffectCommandIs(command, wl, "MaxBlink"))
        maxBlink = true;
    // Silences and hides the blinks without touching the trail.
    if (EffectCommandIs(command, wl, "DeActivateLink"))
        linkOn = false;
    if (EffectCommandIs(command, wl, "ActivateLink"))
        linkOn = true;
    return true;
}

bool CEffectGrenadeTrail::UpdateFrame(float) {
    // Files without their first emitters leave nothing to step (Begin refused them).
    if (!blinkSeed || !trailEmitter)
        return false;
    cEntity* e = FindLiveEntity(entity);
    V3D velocity;
    if (e) {
        auto* body = dynamic_cast<cObjEntity*>(e);
        CModeloHandle* model = e->GetModelHandle();
        // A loaded model's own placement is preferred; the entity's position and angles are the
        // fallback.
        if (model && model->IsLoaded()) {
            position = model->GetPosition();
            angles = model->GetRotation();
        } else {
            e->GetPosition(&position);
            angles = body ? body->GetAngles() : V3D();
        }
        velocity = body ? body->GetVelocity() : V3D();
    } else {
        // Gone even after "Extinguish": a grenade out of the world has nothing left to blink.
        if (!extinguished) {
            extinguished = true;
            StopTrailBirths();
        }
        gone = true;
    }
    if (linkInstance)
        linkInstance->SetMatrix(PlacementOf(position, angles));
    lastSubSteps = 0;
    if (lastTime <= 0) {
        lastPosition = position;
        lastTime = FrameTime;
    } else {
        const float gap = FrameTime - lastTime;
        // Short frames add up, because lastTime moves only when a step is made. With a step of
        // 0.02 and frames of 0.008, the gaps are 0.008 and 0.016, then 0.024 makes one sub-step.
        if (step <= gap) {
            const float steps = gap / step;
            const int n = steps < float(kMaxTrailSubSteps) ? int(steps) : kMaxTrailSubSteps;
            const float h = n == kMaxTrailSubSteps ? gap / float(n) : step;
            for (int i = 1; i <= n; ++i) {
                // The sub-steps are spread evenly from the last stepped position to the current
                // one, so a fast grenade leaves no clumps.
                trailEmitter->SetMatrix(TranslationOf(lastPosition + (position - lastPosition) * (float(i) / n)));
                freeSystem->Update(h, i == n);
                // The trail fades in over 1.6 seconds, as 0.625 is 1 / 1.6: at 0.8 seconds it has
                // half of maxAlpha.
                trailEmitter->SetAlphaFade(FrameTime <= 1.6f ? maxAlpha * FrameTime * 0.625f : maxAlpha);
            }
            lastSubSteps = n;
            lastTime = FrameTime;
            lastPosition = position;
        }
    }
    // Once put out and empty of particles, the trail's system is switched off on its own; the link
    // may go on blinking.
    if (extinguished && trailActive && trailEmitter->GetParticleCount() < 1) {
        trailActive = false;
        freeSystem->SetActive(false);
        freeSystem->ResetDynamicEmitters();
    }
    // Ends the effect at once, without waiting for trail particles still alive.
    if (gone) {
        link->SetActive(false);
        link->ResetDynamicEmitters();
        return false;
    }
    const auto* missile = dynamic_cast<cMissileEntity*>(e);
    // An entity that is no missile has no time to explode. It gets blinkStart, which fails the
    // range test below, so it blinks at the file's own rate.
    float g = missile ? missile->GetTimeToExplode() : blinkStart;
    if (maxBlink) {
        g = blinkFloor;
    } else {
        blinkFactor = 1;
        blinkSeed->SetLifeTime(blinkLife);
    }
    if (blinkFloor <= g && g < blinkStart) {
        // With 2 seconds left the factor is 0.5, so a file rate of 2 a second blinks every 0.25
        // seconds instead of 0.5. "MaxBlink" uses 0.4, which gives a factor of 0.1. The particle's
        // life shrinks by the same factor.
        blinkFactor = g / 4.0f;
        blinkSeed->SetLifeTime(blinkFactor * blinkLife);
    }
    // A file without a birth rate gives no blink rather than a division by zero.
    if (blinkBirthRate > 0 && int((FrameTime - lastBlinkTime) / (blinkFactor / blinkBirthRate)) > 0) {
        if (linkOn) {
            sound->Play();
            blinkEmitter->Emit(0);
            ++blinks;
        }
        // Moves on even while the link is off, so switching it back on doesn't set off an overdue
        // blink at once.
        lastBlinkTime = FrameTime;
    }
    sound->params.spatial = 1.0f;
    sound->params.position = position;
    sound->params.velocity = velocity;
    // Read from the variable every frame, so a changed volume is heard while the effect runs. The
    // sound's name and range are read only in Init.
    sound->params.volume = g_grenadeVolume;
    sound->params.pan = 0;
    sound->params.pitch = 1.0f; // no semitones off the sample's own pitch
    sound->Update();
    maxBlink = false;
    return true;
}

} // namespace Effects
