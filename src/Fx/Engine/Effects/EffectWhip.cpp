/*
 * Turns four whip points into a posed string of link models each frame, and places a particle
 * spark at the tip of the player's whip. Begin settles where the points come from: a walking
 * character's weapon or the model's whip nodes. UpdateFrame reads them afresh and hands them to
 * PlaceChain, which builds the spline, has LayChain space points along it and moves the models.
 * Init must run first, since it creates the models and particle handles that the other calls use
 * and Release frees.
 */
#include "Fx/Engine/Effects/EffectWhip.h"

#include "AI/Specific/AIStatisticsManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/WithLifeEntity.h"
#include "Fx/Engine/Effects/EffectLinks.h"
#include "Fx/Engine/Effects/EffectParticles.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Effects {

// Shape() hands these out by reference, so before C++17 they need a definition here as well as the
// initialiser in the class.
constexpr WhipChainShape CEffectWhip::kShape;
constexpr WhipChainShape CEffectWhipGeneric::kGenericShape;

// Each node falls back to its name on its own, so one whip may mix indices from the action class
// with named nodes. The result is all or nothing: a single missing or out-of-range node resets all
// four to -1.
bool FindWhipNodes(cEntity* entity, CModeloHandle* model, int nodes[4]) {
    for (int k = 0; k < 4; ++k)
        nodes[k] = -1;
    if (!entity || !model || !model->IsLoaded())
        return false;
    const auto* living = dynamic_cast<cWithLifeEntity*>(entity);
    const cActClass* c = living ? living->GetActClass() : nullptr;
    bool ok = true;
    for (int k = 0; k < 4; ++k) {
        int node = c ? c->GetWhipNode(k) : -1;
        if (node < 0) {
            char name[16];
            std::snprintf(name, sizeof(name), "DC_WHIP_%02d", k + 1);
            node = model->FindNode(name);
        }
        nodes[k] = node;
        ok = ok && node >= 0 && node < model->GetNodeCount();
    }
    if (!ok)
        for (int k = 0; k < 4; ++k)
            nodes[k] = -1;
    return ok;
}

const cActionMove* ChannelZeroAction(cEntity* entity) {
    const auto* living = dynamic_cast<cWithLifeEntity*>(entity);
    const cActCtrl* ctrl = living ? living->GetActCtrl() : nullptr;
    const cActChannel* channel = ctrl ? ctrl->GetChannel(0) : nullptr;
    return channel ? channel->action : nullptr;
}

// The chain.

CEffectWhip::~CEffectWhip() {
    Release();
}

// The init text picks only the link model: "B" gives AldricChainB.M3D, while the head file stays
// the same. Both buffers must hold size bytes.
void CEffectWhip::ModelNames(const char* initText, char* link, char* headName, size_t size) const {
    std::snprintf(link, size, "Models/FX/Chain/AldricChain%s.M3D", initText);
    std::snprintf(headName, size, "Models/FX/Chain/AldricChainHeadA.M3D");
}

// Here the init text is the whole path without its extension, and the head uses the same model as
// the links.
void CEffectWhipGeneric::ModelNames(const char* initText, char* link, char* headName, size_t size) const {
    std::snprintf(link, size, "%s.M3D", initText);
    std::snprintf(headName, size, "%s.M3D", initText);
}

bool CEffectWhip::Init() {
    SlotTimeStep = 0.05f;
    LifeTime = kEffectForever;
    // Frees the models of an earlier Init, which the loop below would otherwise overwrite and
    // leak.
    Release();
    char init[128];
    CopyBounded(init, sizeof(init) - 1, Pool ? Pool->InitText.c_str() : "", Pool ? Pool->InitText.size() : 0);
    char link[192], headName[192];
    ModelNames(init, link, headName, sizeof(link));
    for (CModeloHandle*& m : links) {
        m = new CModeloHandle;
        m->Load(link);
        m->Hide();
    }
    head = new CModeloHandle;
    head->Load(headName);
    head->Hide();
    curve.Reserve(4);
    shownLinks = 0;
    headShown = false;
    return true;
}

void CEffectWhip::Release() {
    for (CModeloHandle*& m : links) {
        delete m;
        m = nullptr;
    }
    delete head;
    head = nullptr;
    followed.Reset();
    character = nullptr;
}

// Every refusal leaves followed empty and character null, so a later UpdateFrame stops at its
// first check.
bool CEffectWhip::Begin(const char* params) {
    CEffectBase::Begin(params);
    followed.Reset();
    character = nullptr;
    char name[128] = "";
    if (params)
        std::sscanf(params, "%127s", name);
    cEntity* e = FindLiveEntity(name);
    if (!e)
        return false;
    controlCount = 4;
    // A chain that does not use the weapon takes the node path even when its target is a walking
    // character.
    auto* walker = UsesWeapon() ? dynamic_cast<cWalkCharEntity*>(e) : nullptr;
    if (walker) {
        character = walker;
        const V3D* points = walker->GetWhip().GetAdapted();
        for (int k = 0; k < 4; ++k)
            control[k] = points[k];
    } else {
        // Any other target draws from its model's whip nodes: refused at once
        // without them rather than laid from nonsense every frame.
        int nodes[4];
        // The indices found here are only a test; UpdateFrame looks them up again, as the model
        // may change.
        if (!FindWhipNodes(e, e->GetModelHandle(), nodes))
            return false;
    }
    e->AttachRef(&followed);
    HideAll();
    return true;
}

bool CEffectWhip::End() {
    HideAll();
    followed.Reset();
    character = nullptr;
    return CEffectBase::End();
}

bool CEffectWhip::IsHeadShown() const {
    return head && head->IsShown();
}

// Goes through every model whatever shownLinks says, so the counters and the models agree again
// afterwards.
void CEffectWhip::HideAll() {
    for (CModeloHandle* m : links)
        if (m)
            m->Hide();
    if (head)
        head->Hide();
    shownLinks = 0;
    headShown = false;
}

// Relies on shownLinks still holding the last frame's count and leaves it unchanged; the caller
// updates it afterwards.
void CEffectWhip::HideFrom(int first) {
    if (first < 0)
        first = 0;
    for (int j = first; j < shownLinks && j < kLinks; ++j)
        if (links[j])
            links[j]->Hide();
}

namespace {

// Where each of the chain's fixed parameters falls on a curve of a given
// record count and time span: the curve's own arithmetic, done once rather
// than a division and a remainder per sample every frame.
struct ChainSampleTable {
    // No real curve has -1 records, so the first usable curve always fills the table.
    int count = -1;
    float span = 0;
    int segment[CEffectWhip::kSamples];
    float u[CEffectWhip::kSamples];
};

} // namespace

// One static table serves every chain and is rebuilt when the record count or time span differs
// from the last call. Chains laid by PlaceChain share the same span and point count.
void CEffectWhip::SampleChainCurve(const CSpline& curve, V3D* out) {
    static ChainSampleTable table;
    const CSpline::Segment* segments = curve.GetSegments();
    const int count = curve.GetCount();
    if (!segments || count <= 0) {
        for (int i = 0; i < kSamples; ++i)
            out[i] = curve.Evaluate(float(i + 1) * 0.005f);
        return;
    }
    if (table.count != count || table.span != curve.GetTimeSpan()) {
        table.count = count;
        table.span = curve.GetTimeSpan();
        for (int i = 0; i < kSamples; ++i) {
            // With 4 records and a span of 0.33, sample 99 has parameter 0.5 and x = 4 / 0.33 *
            // 0.5 * 0.25 = 1.515: segment 1, u 0.515. The remainder wraps an x that reaches the
            // count back to the first segment.
            const float x = float(count) / table.span * (float(i + 1) * 0.005f) * 0.25f;
            const double whole = double(int64_t(x));
            table.segment[i] = int(int64_t(x) % count);
            table.u[i] = float(double(x) - whole);
        }
    }
    for (int i = 0; i < kSamples; ++i) {
        const CSpline::Segment& seg = segments[table.segment[i]];
        const float u = table.u[i];
        out[i] = seg.c[0] + u * (seg.c[1] + u * (seg.c[2] + u * seg.c[3]));
    }
}

// Walks the samples and lays a point whenever one is far enough from the last. Each sample lays at
// most one point, so the result runs from 1 to kSamples + 1 and both output arrays need that many
// entries.
int CEffectWhip::LayChain(const CSpline& curve, const V3D& start, const WhipChainShape& shape, V3D* placed,
                          V3D* directions) {
    // The samples first: they do not depend on the layout, so they run back
    // to back, and the layout's own loop carries only its last point.
    V3D samples[kSamples];
    SampleChainCurve(curve, samples);
    placed[0] = start;
    // The last laid point in three scalars, so the loop keeps it in registers.
    float lx = start.x, ly = start.y, lz = start.z;
    // n is the next slot to fill. candidate equals n only while placed[n] holds a sample that was
    // too near to be laid.
    int n = 1, candidate = 0;
    // Squared lengths against squared limits: a root only for a stretched link.
    const float nearSq = shape.nearLimit * shape.nearLimit, farSq = shape.farLimit * shape.farLimit;
    for (int i = 0; i < kSamples; ++i) {
        const V3D& p = samples[i];
        const float dx = p.x - lx, dy = p.y - ly, dz = p.z - lz;
        // Rewritten by each sample until the link closes, so it ends up pointing from the last
        // laid point to the sample that closed it.
        directions[n - 1] = V3D(dx, dy, dz);
        const float lengthSq = dx * dx + dy * dy + dz * dz;
        float qx = p.x, qy = p.y, qz = p.z;
        if (lengthSq > farSq) {
            // With limits 14.4 and 17.4, samples at distances 10 and then 20 lay the point at 10,
            // the last one before the gap.
            if (candidate == n) {
                qx = placed[n].x;
                qy = placed[n].y;
                qz = placed[n].z;
            } else {
                // With no nearer sample to fall back on, the point goes one step along the line: a
                // sample 30 away lays a point at 15.9. The length cannot be zero here, as it
                // exceeds the far limit.
                const float k = shape.step / std::sqrt(lengthSq);
                qx = lx + dx * k;
                qy = ly + dy * k;
                qz = lz + dz * k;
            }
        }
        placed[n] = V3D(qx, qy, qz);
        // Nearer than the near limit the sample only stands in for the point;
        // otherwise the point is laid and the chain moves on.
        const bool nearer = lengthSq < nearSq;
        candidate = nearer ? n : candidate;
        lx = nearer ? lx : qx;
        ly = nearer ? ly : qy;
        lz = nearer ? lz : qz;
        n += nearer ? 0 : 1;
    }
    return n;
}

// Needs the models from Init, as links and head are used without a null check. n points make n - 1
// links, each standing at its start point, with the head on the last point.
int CEffectWhip::PlaceChain(const V3D points[4]) {
    curve.Build(points, 4, false, 0, 0, 0);
    curve.SetTimeSpan(0.33f);
    const int n = LayChain(curve, points[0], Shape(), placed, directions);
    // The angles of a direction do not depend on its length: no unit vector needed.
    V3D angles;
    for (int j = 0; j + 1 < n; ++j) {
        V3DToAngles(&angles, directions[j]);
        // Links below shownLinks are already visible from the last frame and only need moving.
        if (j >= shownLinks)
            links[j]->Show();
        links[j]->SetPlacement(placed[j], angles);
    }
    // Must come before shownLinks is updated. After 40 links, a layout of 31 points poses links 0
    // to 29 and hides 30 to 39.
    HideFrom(n - 1);
    // Two points mean the loop ran at least once, so angles holds the last link's direction, which
    // the head shares.
    if (n >= 2) {
        if (!headShown)
            head->Show();
        head->SetPlacement(placed[n - 1], angles);
        headShown = true;
    } else if (headShown) {
        head->Hide();
        headShown = false;
    }
    shownLinks = n - 1;
    return shownLinks;
}

bool CEffectWhip::UpdateFrame(float) {
    // Checked before character is touched: that is a plain pointer, valid only while the reference
    // still holds the entity.
    cEntity* e = followed.Get();
    if (!e || e->IsQueuedForDeletion())
        return false;
    if (character) {
        const cActionMove* action = ChannelZeroAction(character);
        // Between whip actions the chain hides but returns true, so it stays alive and reappears
        // with the next whip action.
        if (!action || !action->IsWhip || !character->IsActive()) {
            HideFrom(0);
            shownLinks = 0;
            if (headShown)
                head->Hide();
            headShown = false;
            return true;
        }
        const V3D* points = character->GetWhip().GetAdapted();
        for (int k = 0; k < 4; ++k)
            control[k] = points[k];
    } else {
        CModeloHandle* model = e->GetModelHandle();
        int nodes[4];
        if (!FindWhipNodes(e, model, nodes))
            return false; // its model changed under the chain
        M4D m;
        for (int k = 0; k < 4; ++k) {
            if (!model->GetNodeMatrix(&m, nodes[k], nullptr))
                return false;
            control[k] = m.GetTranslation();
        }
    }
    PlaceChain(control);
    return true;
}

// The impact at the tip.

CEffectWhipImpact::~CEffectWhipImpact() {
    Release();
}

bool CEffectWhipImpact::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    Release();
    const char* file = Pool ? Pool->InitText.c_str() : "";
    particles = new IParticleSystem;
    if (!*file || !particles->ParseFromXML(file))
        DebugPrintf("Effects %s::Init - %s could not be loaded\n", GetTypeName(), file);
    EnsureInstance(particles);
    instance = particles->GetInstance(0);
    return true;
}

// The instance handle is owned here and goes before the system it came from.
void CEffectWhipImpact::Release() {
    delete instance;
    instance = nullptr;
    delete particles;
    particles = nullptr;
}

bool CEffectWhipImpact::Begin(const char* params) {
    CEffectBase::Begin(params);
    maxDistance = 0;
    if (params && *params)
        std::sscanf(params, "%f", &maxDistance);
    particles->SetActive(true);
    // Cleared for each run, or a reused effect would end on its first frame, before anything is
    // emitted.
    particlesSeen = false;
    particles->ResetDynamicEmitters();
    tipNode = -1;
    auto* player = dynamic_cast<cWalkCharEntity*>(GetPlayerEntity());
    if (!player) {
        DebugPrintf("Effects %s::Begin - no player with a whip\n", GetTypeName());
        return false;
    }
    int nodes[4];
    if (FindWhipNodes(player, player->GetModelHandle(), nodes))
        tipNode = nodes[3];
    const cActionMove* action = ChannelZeroAction(player);
    if (!action || !action->IsWhip)
        return true; // where the instance was last placed
    const V3D tip = player->GetWhip().GetAdapted()[3];
    V3D at;
    player->GetPosition(&at);
    // A positive distance refuses the spark when the player is that close to the tip: with 50, a
    // tip 40 away returns false and one 60 away goes on. Zero turns the test off.
    if (maxDistance > 0 && (at - tip).Length() <= maxDistance)
        return false;
    // Along the tip node's motion; where no animation moves it, the whip
    // weapon's own measure of the tip keeps the spark from collapsing to a point.
    const V3D a = (at - tip).Normalized();
    V3D motion;
    M4D node;
    if (tipNode < 0 || !player->GetModelHandle()->GetNodeMatrix(&node, tipNode, nullptr, &motion))
        motion = V3D();
    const V3D v = (motion.x != 0 || motion.y != 0 || motion.z != 0 ? motion : player->GetWhip().velocity).Normalized();
    // Unit rows: the tip's motion and the line to the player are seldom at
    // right angles, and a shorter row would shrink the spark.
    V3D w, u;
    // w is at right angles to both v and a, and u is then the part of a square to v. For v (0,1,0)
    // and a (0.6,0.8,0), w has length 0.6 before it is normalised and u becomes (1,0,0).
    V3DCross(&w, v, a);
    w = w.Normalized();
    V3DCross(&u, w, v);
    u = u.Normalized();
    M4D m;
    const V3D rows[3] = {u, v, w};
    for (int r = 0; r < 3; ++r) {
        m.m[r * 4 + 0] = rows[r].x;
        m.m[r * 4 + 1] = rows[r].y;
        m.m[r * 4 + 2] = rows[r].z;
        m.m[r * 4 + 3] = 0;
    }
    m.SetTranslation(V3D());
    // The matrix carries only the rotation; the tip is set after it so that it is the position
    // that remains.
    instance->SetMatrix(m);
    instance->SetTranslation(tip);
    return true;
}

// Live counts of 0, 0, 5, 2, 0 end the effect only at the last: the early zeros come before any
// particle was seen.
bool CEffectWhipImpact::UpdateFrame(float) {
    const int live = particles ? particles->GetActiveParticleCount() : 0;
    if (live == 0 && particlesSeen)
        return false;
    if (live > 0)
        particlesSeen = true;
    return true;
}

bool CEffectWhipImpact::End() {
    if (particles) {
        particles->ResetDynamicEmitters();
        particles->DetachInstances();
        particles->SetActive(false);
    }
    return CEffectBase::End();
}

// Returns true even for commands it does not know or cannot parse, and those change nothing. The
// argument must have the form (10,0,5).
bool CEffectWhipImpact::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!SplitEffectCommand(command, &wl, &arg) || !arg || !instance)
        return true;
    V3D v;
    if (std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) != 3)
        return true;
    if (EffectCommandIs(command, wl, "MatrixTranslation"))
        instance->SetTranslation(v);
    if (EffectCommandIs(command, wl, "MatrixEuler")) {
        // The position is saved and put back, so a turn leaves the spark where it was whatever
        // SetRotation does to the translation.
        const V3D keep = instance->GetTranslation();
        instance->SetRotation(v.x, v.y, v.z);
        instance->SetTranslation(keep);
    }
    return true;
}

} // namespace Effects
