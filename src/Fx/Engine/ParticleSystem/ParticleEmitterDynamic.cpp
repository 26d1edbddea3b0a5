/*
 * Moves, ages and deletes the particles of one emitter, gives birth to new ones, and reads,
 * writes, copies and edits the emitter's settings. PreUpdate takes a copy of the attached node's
 * matrix; Update then runs one or more steps, each of which steps the motions, works out the
 * fades, walks the live particles and lets BirthStep add new ones. Emit makes a single birth
 * outside that schedule, and both ways of birth go through InitParticle. The walk and the births
 * share the plan PlanMotions builds from the motion list, which holds bare pointers to the motions
 * and is built again at the next step. The emitter owns its distribution, direction, randomizers,
 * motions and matrices, and holds a counted reference to the attached node.
 */
#include "Fx/Engine/ParticleSystem/ParticleEmitterDynamic.h"

#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/RenderMath.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleDirection.h"
#include "Fx/Engine/ParticleSystem/ParticleDistribution.h"
#include "Fx/Engine/ParticleSystem/ParticleMotion.h"
#include "Fx/Engine/ParticleSystem/ParticleMotionKinds.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ValueRamp.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlValueFormat.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <typeinfo>

namespace PS {

namespace {

// Stands in for the end of an endless life (LifeTime 0), both in the life test and in the alpha
// fade-out.
constexpr float kLargestFloat = 3.4028235e38f;
// Motions of this type or below act before the integration, above it after.
constexpr int kLastBeforeMotion = 14;

// The matrix is built in place in a block from MEM_ALLOC, so it goes back through MemFree and not
// through delete. Null when the block could not be had: the setters then leave the emitter without
// a matrix.
M4D* NewMatrix() {
    void* block = MEM_ALLOC(sizeof(M4D), MEMORY_TYPE_PS_SystemsDyn);
    return block ? new (block) M4D() : nullptr;
}

// A missing list and an index out of range both give null, so the getters can be asked for entry 0
// of an emitter that has no list at all.
void* ListAt(const PtrList* list, int index) {
    if (!list || index < 0 || index >= list->Count())
        return nullptr;
    return list->At(index);
}

// A missing or empty attribute leaves the gravity the emitter already has, where the other
// attributes fall back to a fixed default.
void ReadGravity(const XML::Element& e, V3D* out) {
    const char* text = e.GetAttribute("Gravity", nullptr);
    if (text && *text)
        ParseV3D(out, text);
}

V3D ReadVector(const XML::Element& e, const char* name) {
    V3D v(0, 0, 0);
    ParseV3D(&v, e.GetAttribute(name, nullptr));
    return v;
}

// A vector of length 0 comes back unchanged, which avoids the division by zero: a particle at rest
// gets a zero orientation, not NaN.
V3D Normalised(const V3D& v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0 ? V3D(v.x / l, v.y / l, v.z / l) : v;
}

float Clamp01(float v) {
    return std::min(std::max(v, 0.0f), 1.0f);
}

// The editable parameters, in index order.
struct ParamRow {
    const char* name;
    const char* type;
};
// The index of a row is the parameter's number: ParamField must return the field for the same
// index, and the type text decides how many bytes SetParameter and GetParameter copy. A row added,
// moved or retyped here needs the same change in ParamField, and the count 28 stands in FindParam
// and GetParameterInfo too. SetParameter also picks out rows 2 and 3 by number.
const ParamRow kParams[28] = {
    {"BirthEnable", "bool"},
    {"Gravity", "V3D"},
    {"BirthRate", "float"},
    {"BirthTimeAccum", "float"},
    {"BirthCount", "int"},
    {"BirthMax", "int"},
    {"ParticleLimit", "int"},
    {"ParticleLimitOnHide", "int"},
    {"LifeTime", "float"},
    {"LifeDelay", "float"},
    {"OrientationMotionAlign", "bool"},
    {"OrientationFromEmitterSpeed", "bool"},
    {"AlphaFade", "float"},
    {"AlphaFadeInTime", "float"},
    {"AlphaFadeOutTime", "float"},
    {"AlphaFadeEmitter", "float"},
    {"AlphaFadeInEmitter", "float"},
    {"AlphaFadeOutEmitter", "float"},
    {"AlphaFadeOutEmitterSpeed", "float"},
    {"BirthFadeIn", "float"},
    {"BirthFadeOut", "float"},
    {"BirthFadeOutSpeed", "float"},
    {"MotionRotation", "bool"},
    {"MotionSize", "bool"},
    {"LerpPos", "bool"},
    {"StickyBirth", "bool"},
    {"UpdateAfterBirth", "bool"},
    {"UpdateMotion", "bool"},
};

// Exact match, case included; -1 for null and for an unknown name.
int FindParam(const char* name) {
    if (!name)
        return -1;
    for (int i = 0; i < 28; ++i)
        if (std::strcmp(kParams[i].name, name) == 0)
            return i;
    return -1;
}

// Bytes copied for a parameter: 1 for bool, 12 for V3D (three floats of 4), and 4 for what is left
// in the table, int and float.
size_t ParamSize(const char* type) {
    if (std::strcmp(type, "bool") == 0)
        return 1;
    if (std::strcmp(type, "V3D") == 0)
        return 3 * sizeof(float);
    return 4;
}

} // namespace

CParticleEmitterDynamic::CParticleEmitterDynamic() : CParticleEmitter(PARTICLE_DYNAMIC) {}

// The loops end because DeleteMotion and DeleteRandomizer unlink the entry they are given, and
// drop the list itself with its last entry. The node reference is given back only while an
// attachment is set, and the node is deleted when this was the last one. The NodeEntry itself is
// not owned and only forgotten.
CParticleEmitterDynamic::~CParticleEmitterDynamic() {
    DeleteParticleDistribution(&Distribution);
    DeleteParticleDirection(&Direction);
    while (GetMotionCount() > 0)
        DeleteMotion(GetMotion(0));
    while (GetRandomizerCount() > 0)
        DeleteRandomizer(GetRandomizer(0));
    SetMatrix(nullptr);
    if (NodeEntry && m_countedNode && m_countedNode->DecRef() == 0)
        delete m_countedNode;
    m_countedNode = nullptr;
    NodeEntry = nullptr;
    FreeNodeMatrix();
}

// Placement ----------------------------------------------------------------------

void CParticleEmitterDynamic::SetMatrix(const M4D* matrix) {
    // Null means no placement of its own: the matrix is freed, and BirthMatrix then uses the node
    // alone, or gives null when there is none.
    if (!matrix) {
        MemFree(OwnMatrix);
        OwnMatrix = nullptr;
        return;
    }
    if (!OwnMatrix)
        OwnMatrix = NewMatrix();
    if (OwnMatrix)
        *OwnMatrix = *matrix;
}

// Only the translation changes; a rotation set earlier stays. A first call makes the matrix.
void CParticleEmitterDynamic::SetTranslation(const V3D& t) {
    if (!OwnMatrix)
        OwnMatrix = NewMatrix();
    if (OwnMatrix)
        OwnMatrix->SetTranslation(t);
}

V3D CParticleEmitterDynamic::GetTranslation() const {
    return OwnMatrix ? OwnMatrix->GetTranslation() : V3D(0, 0, 0);
}

void CParticleEmitterDynamic::SetRotation(const V3D& euler) {
    if (!OwnMatrix)
        OwnMatrix = NewMatrix();
    if (!OwnMatrix)
        return;
    // The rotation is written over the whole matrix, so the translation is kept aside and put back
    // afterwards.
    const V3D t = OwnMatrix->GetTranslation();
    ParticleRotationYawPitchRollExact(OwnMatrix, euler.y, euler.x, euler.z);
    OwnMatrix->SetTranslation(t);
}

V3D CParticleEmitterDynamic::GetRotation() const {
    V3D e(0, 0, 0);
    if (OwnMatrix)
        MatrixToEuler(&e, *OwnMatrix);
    return e;
}

// Takes over a reference the caller already holds: no count goes up here, and none goes down for
// an attachment that was set before. ReleaseAttachment is the call that gives the old one back.
void CParticleEmitterDynamic::SetAttachment(CNodoR* entry) {
    NodeEntry = entry;
    // The node is remembered next to the entry, so that the reference is given back to the very
    // node it was taken for, even if the entry's node pointer differs by then.
    m_countedNode = entry ? entry->node : nullptr;
    if (entry) {
        // Only the room is made here. PreUpdate fills it from the entry's world matrix, so it has
        // to run before a step's births read NodeMatrix.
        if (!NodeMatrix)
            NodeMatrix = NewMatrix();
    } else {
        FreeNodeMatrix();
    }
}

void CParticleEmitterDynamic::ReleaseAttachment() {
    // Read before SetAttachment(nullptr), which clears both fields.
    CNodo3D* counted = NodeEntry ? m_countedNode : nullptr;
    SetAttachment(nullptr);
    if (counted && counted->DecRef() == 0)
        delete counted;
}

void CParticleEmitterDynamic::FreeNodeMatrix() {
    MemFree(NodeMatrix);
    NodeMatrix = nullptr;
}

// Where a birth happens: the emitter's own matrix followed by the node's, or whichever of the two
// exists, or null when neither does. With freshNode the node's world matrix is read now (Emit,
// DebugDraw); without it the copy made by PreUpdate is used, so the births of all steps of one
// update share one node placement.
const M4D* CParticleEmitterDynamic::BirthMatrix(M4D* out, bool freshNode) const {
    M4D node;
    const M4D* nodeMatrix = nullptr;
    if (NodeEntry) {
        if (freshNode || !NodeMatrix) {
            node = NodeEntry->world;
            // PositionOnly keeps the node's translation and throws its rotation and scale away;
            // PreUpdate does the same to the stored copy, and the two must agree.
            if (PositionOnly) {
                const V3D t = node.GetTranslation();
                node.SetIdentity();
                node.SetTranslation(t);
            }
            nodeMatrix = &node;
        } else {
            nodeMatrix = NodeMatrix;
        }
    }
    if (nodeMatrix && OwnMatrix)
        return M4DMultiply(*OwnMatrix, out, *nodeMatrix);
    if (nodeMatrix) {
        *out = *nodeMatrix;
        return out;
    }
    if (OwnMatrix) {
        *out = *OwnMatrix;
        return out;
    }
    return nullptr;
}

// Takes the node's placement once per update for BirthStep. Without an attachment, or when its
// matrix could not be allocated, nothing is kept and BirthMatrix reads the entry itself.
void CParticleEmitterDynamic::PreUpdate() {
    if (!NodeEntry || !NodeMatrix)
        return;
    *NodeMatrix = NodeEntry->world;
    if (PositionOnly) {
        const V3D t = NodeMatrix->GetTranslation();
        NodeMatrix->SetIdentity();
        NodeMatrix->SetTranslation(t);
    }
}

// Locals of the walk: the compiler keeps them in registers, where the
// emitter's fields would be read again after every store to a particle.
// The rarer settings are read where they act.
struct CParticleEmitterDynamic::StepState {
    // The step's length, half of it, and the velocity gravity adds in one step (s x Gravity),
    // worked out once instead of for every particle.
    float s, h, gx, gy, gz;
    bool updateMotion;
    // The integration or a motion after it: one test passes a particle by
    // both where a SpeedDamp has taken the integration over.
    bool middle;
    // Any of the orientation and alpha fade settings the walk ends with.
    bool tail;
    // These point into the emitter's two plan vectors. They hold until PlanMotions next runs, as
    // that clears and refills the vectors.
    const PlannedMotion* before;
    const PlannedMotion* after;
    size_t beforeCount, afterCount;
    // A fixed list's values, copied out of the plan so the walk holds them
    // in registers rather than reading them again after each store.
    float push[3];
    // From here down, and push above, the values are set only by Update and only when FixedPlaces
    // accepts the list. A step with kPlaces 0 must not read them: single births leave them unset.
    CParticleMotionChaos* chaos;
    bool chaosTimed;
    float chaosInverse;
    float dampLimits[4];
    float dampStep;
    V3D dampGravity;
};

namespace {

// One bit each, so the walk tells a place's kind by a test of its bit
// rather than a switch's tree of compares; kNoMotion fills the first three
// places of a shorter list. The Chaos's timed and untimed steps are kinds
// of their own.
enum DirectMotion {
    kNoMotion = 0,
    kDirectVector = 1,
    kDirectSpeedDamp = 2,
    kDirectChaos = 4,
    kDirectChaosEveryStep = 8,
    kThroughTable = 16
};

// By the object's exact class: another class may report the same type.
int DirectKind(const CParticleMotion* m) {
    if (typeid(*m) == typeid(CParticleMotionVector))
        return kDirectVector;
    if (typeid(*m) == typeid(CParticleMotionSpeedDamp))
        return kDirectSpeedDamp;
    if (typeid(*m) == typeid(CParticleMotionChaos))
        return kDirectChaos;
    return kThroughTable;
}

} // namespace

inline __attribute__((always_inline)) void CParticleEmitterDynamic::BeginStep(StepState* k, float s) {
    // Without motions (most emitters, and every birth of the rain) the plan
    // stays empty and the step is a leaf: no loop, no registers to save.
    if ((Motions && Motions->Count() > 0) || !m_motionsBefore.empty() || !m_motionsAfter.empty())
        PlanMotions(s);
    // Has to follow PlanMotions: adding to a vector can move its storage, and FillStep takes the
    // addresses of the finished plans.
    FillStep(k, s);
}

// Fills the part of the state that depends only on the step and the emitter's settings. It does
// not change the emitter, so UpdateLean can use it without any planning.
inline __attribute__((always_inline)) void CParticleEmitterDynamic::FillStep(StepState* k, float s) const {
    k->s = s;
    k->h = 0.5f * s;
    k->gx = s * Gravity.x;
    k->gy = s * Gravity.y;
    k->gz = s * Gravity.z;
    k->updateMotion = UpdateMotion;
    k->middle = UpdateMotion || !m_motionsAfter.empty();
    k->tail = OrientationMotionAlign || OrientationFromEmitterSpeed || AlphaFade > 0;
    k->before = m_motionsBefore.data();
    k->after = m_motionsAfter.data();
    k->beforeCount = m_motionsBefore.size();
    k->afterCount = m_motionsAfter.size();
}

namespace {

// The kinds called directly take their step's values here: the Vector its
// push (s x Vector), the Chaos its 1 / TimeStep (an untimed one turns every
// step, a kind of its own), the SpeedDamp its limit's settings and whether the step is a
// single sub-step (mode 1).
CParticleEmitterDynamic::PlannedMotion Plan(CParticleMotion* m, float s) {
    // Starts as a plain entry: the motion, its kind, mode 0 and zero values. What the kind needs
    // is filled in below; a motion that goes through its table needs none of it.
    CParticleEmitterDynamic::PlannedMotion planned{m, DirectKind(m), 0, {0, 0, 0, 0}};
    switch (planned.direct) {
    case kDirectVector: {
        const V3D push = s * static_cast<CParticleMotionVector*>(m)->Vector;
        planned.value[0] = push.x;
        planned.value[1] = push.y;
        planned.value[2] = push.z;
        break;
    }
    case kDirectChaos: {
        auto* c = static_cast<CParticleMotionChaos*>(m);
        // Written as a negated test so that 0, a negative value and NaN all count as untimed.
        if (!(c->TimeStep > 0))
            planned.direct = kDirectChaosEveryStep;
        planned.value[0] = c->PlannedInverse();
        break;
    }
    case kDirectSpeedDamp: {
        auto* d = static_cast<CParticleMotionSpeedDamp*>(m);
        // Mode 1 says the step is one sub-step made of the remainder alone: no whole sub-steps,
        // and a remainder large enough to act on. FixedPlaces takes a SpeedDamp only in this mode,
        // and the walk then uses SubStepRemainder as the step's length.
        planned.mode = d->SubStepCount <= 0 && d->SubStepRemainder >= 0.000001f;
        planned.value[0] = d->TimeToMinValue;
        planned.value[1] = d->MinValue;
        planned.value[2] = d->MaxValue - d->MinValue;
        planned.value[3] = d->MaxValue;
        break;
    }
    default:
        break;
    }
    return planned;
}

} // namespace

// Sorts the motions into the two plans for a step of length s. The values kept in a plan depend on
// s and on the motions' present settings, so a plan is good for one step only.
void CParticleEmitterDynamic::PlanMotions(float s) {
    // Types up to kLastBeforeMotion act before the integration, up to the
    // first later one in the list; the later ones all act after it.
    if (!m_motionsBefore.empty())
        m_motionsBefore.clear();
    if (!m_motionsAfter.empty())
        m_motionsAfter.clear();
    if (Motions && Motions->Count() > 0) {
        bool after = false;
        for (PtrList::Node* n = Motions->First(); n; n = n->next) {
            CParticleMotion* m = static_cast<CParticleMotion*>(n->value);
            const int type = m->GetType();
            if (type > kLastBeforeMotion)
                after = true;
            if (!after)
                m_motionsBefore.push_back(Plan(m, s));
        }
        // The walk takes the first three places without counting.
        if (!m_motionsBefore.empty())
            while (m_motionsBefore.size() < 3)
                m_motionsBefore.push_back({nullptr, kNoMotion, 0, {0, 0, 0, 0}});
        if (after)
            for (PtrList::Node* n = Motions->First(); n; n = n->next) {
                CParticleMotion* m = static_cast<CParticleMotion*>(n->value);
                if (m->GetType() >= kLastBeforeMotion)
                    m_motionsAfter.push_back(Plan(m, s));
            }
    }
}


namespace {

// The lists the walk takes with their places fixed: a Vector, a Chaos and a
// SpeedDamp of one sub-step, each at most once and in this order, before
// the integration and with nothing after it.
enum FixedPlace { kFixedVector = 1, kFixedChaos = 2, kFixedSpeedDamp = 4 };

// Returns the set of fixed places a list fills, or 0 when it needs the general walk. Places must
// strictly rise, which rules out both a repeat and another order: Vector, Chaos, filler gives 1 |
// 2 = 3, while Chaos, Vector fails because 1 <= 2. A motion of another kind, or a SpeedDamp of
// several sub-steps, keeps place 0 and fails the same test.
int FixedPlaces(const CParticleEmitterDynamic::PlannedMotion* before, size_t beforeCount, size_t afterCount) {
    // PlanMotions fills a short list up to three entries, so 3 covers lists of one to three
    // motions. An empty plan (0 entries) and a longer one take the general walk.
    if (beforeCount != 3 || afterCount != 0)
        return 0;
    int places = 0, last = 0;
    for (size_t i = 0; i < 3; ++i) {
        const CParticleEmitterDynamic::PlannedMotion& m = before[i];
        int place = 0;
        if (m.direct == kNoMotion)
            continue;
        if (m.direct == kDirectVector)
            place = kFixedVector;
        else if (m.direct == kDirectChaos || m.direct == kDirectChaosEveryStep)
            place = kFixedChaos;
        else if (m.direct == kDirectSpeedDamp && m.mode != 0)
            place = kFixedSpeedDamp;
        if (place <= last)
            return 0;
        places |= place;
        last = place;
    }
    return places;
}

// The float's bit pattern, by memcpy because reading a float through an integer pointer is
// undefined in C++. For a 4-byte float the sign is the top bit, so the result seen as int32_t is
// negative exactly when the sign is set.
inline uint32_t Bits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The kinds the walk calls directly; any other through its table.
inline __attribute__((always_inline)) void ApplyMotion(const CParticleEmitterDynamic::PlannedMotion& planned, float s,
                                                        CParticleDynamic* p) {
    // Exactly one branch fits a planned motion, as the kinds are separate bits. A filler has kind
    // 0 and a null motion: it matches no test, so the pointer is never used.
    CParticleMotion* m = planned.motion;
    const int kind = planned.direct;
    if (kind & kDirectVector)
        p->Position = p->Position + V3D(planned.value[0], planned.value[1], planned.value[2]);
    else if (kind & kDirectSpeedDamp)
        static_cast<CParticleMotionSpeedDamp*>(m)->ApplyPlanned(p, planned.value, planned.mode != 0);
    else if (kind & kDirectChaos)
        static_cast<CParticleMotionChaos*>(m)->ApplyPlanned(s, p, true, planned.value[0]);
    else if (kind & kDirectChaosEveryStep)
        static_cast<CParticleMotionChaos*>(m)->ApplyPlanned(s, p, false, 0);
    else if (kind & kThroughTable)
        m->ApplyToParticle(s, p);
}

} // namespace

// The update's walk calls this for every particle: inlined there. Lean:
// the emitter has no motions and the particle no physics record, so the
// loops and the body drop out.
template <bool kLean, int kPlaces>
inline __attribute__((always_inline)) bool CParticleEmitterDynamic::UpdateDynamic(CParticleDynamic* p,
                                                                                   const StepState& k) {
    // Ages and moves one particle by one step. False means its life is over and the caller must
    // delete it; true keeps it. The order is life, motions before, integration, motions after,
    // ramps and speeds, then the tail.
    const float s = k.s;
    // No motion changes the life time: its later readers read it again
    // rather than hold it through the motions.
    p->Life += s;
    // Taken before the motions run; the ramps below use this value for their fraction.
    const float life = p->Life;
    // An endless life (0) ends only past the largest float.
    if (p->LifeTime < life && (p->LifeTime != 0 || kLargestFloat < life))
        return false;

    if constexpr (kPlaces != 0) {
        if constexpr ((kPlaces & kFixedVector) != 0)
            p->Position = p->Position + V3D(k.push[0], k.push[1], k.push[2]);
        if constexpr ((kPlaces & kFixedChaos) != 0)
            k.chaos->ApplyPlanned(s, p, k.chaosTimed, k.chaosInverse);
        if constexpr ((kPlaces & kFixedSpeedDamp) != 0)
            CParticleMotionSpeedDamp::ApplySingle(p, k.dampLimits, k.dampStep, k.dampGravity);
    } else if constexpr (!kLean) {
        // The first three by place (a list of one or two is filled up to
        // three): each place's kind stays the same from particle to
        // particle, so its branch is always foreseen.
        const size_t n = k.beforeCount;
        // A plan that is not empty has at least three entries, which is what makes the three fixed
        // reads valid. The loop takes only what comes after them.
        if (n > 0) {
            ApplyMotion(k.before[0], s, p);
            ApplyMotion(k.before[1], s, p);
            ApplyMotion(k.before[2], s, p);
            for (size_t i = 3; i < n; ++i)
                ApplyMotion(k.before[i], s, p);
        }
    }
    if (k.middle) {
        if (k.updateMotion) {
            // Only a particle with a body asks for the body hooks.
            CParticleDynamic_PhysicsInfo* body =
                !kLean && p->PhysicsInfo && p->PhysicsInfo->body ? p->PhysicsInfo : nullptr;
            const ParticleBodyHooks* hooks = body ? &GetParticleBodyHooks() : nullptr;
            // Without both hooks the particle is integrated here like one without a body, so it
            // still moves.
            if (hooks && (!hooks->readBody || !hooks->setBodyVelocity))
                body = nullptr;
            if (body) {
                float q[4] = {0, 0, 0, 1};
                // A body's position and velocity come from the physics side first, so the velocity
                // worked out below starts from what the body really did.
                hooks->readBody(body->body, &p->Position, &p->Velocity, q);
                body->orientation[0] = q[0];
                body->orientation[1] = q[1];
                body->orientation[2] = q[2];
                // Turning the sign of the last component alone stores the inverse of the rotation
                // read: (x, y, z, -w) and (-x, -y, -z, w) are the same rotation.
                body->orientation[3] = -q[3];
            }
            // Component by component: vector temporaries cost store-forwarding
            // stalls in this loop.
            const float h = k.h;
            const float gx = k.gx, gy = k.gy, gz = k.gz;
            const float ax = s * p->Acceleration.x, ay = s * p->Acceleration.y, az = s * p->Acceleration.z;
            // The old velocity is kept because the position below needs it after Velocity has been
            // overwritten.
            const float vx = p->Velocity.x, vy = p->Velocity.y, vz = p->Velocity.z;
            p->Velocity.x = vx + gx + ax;
            p->Velocity.y = vy + gy + ay;
            p->Velocity.z = vz + gz + az;
            if (body) {
                // With a body only the velocity is handed over. The position is left to the
                // physics side and read back in the next step, so the particle is not moved twice.
                hooks->setBodyVelocity(body->body, p->Velocity);
            } else {
                // Position gains s x v + s x s x a / 2, the exact path under constant
                // acceleration. With s 0.1, velocity 0 and gravity -10, gy is -1 and h is 0.05, so
                // y changes by -0.05 while the velocity becomes -1.
                p->Position.x = p->Position.x + s * vx + h * (gx + ax);
                p->Position.y = p->Position.y + s * vy + h * (gy + ay);
                p->Position.z = p->Position.z + s * vz + h * (gz + az);
            }
        }
        // Motions after the integration exist only in the general walk: FixedPlaces refuses a list
        // that has them, and a lean particle's emitter has no motions.
        if constexpr (!kLean && kPlaces == 0)
            for (size_t i = 0; i < k.afterCount; ++i)
                ApplyMotion(k.after[i], s, p);
    }
    // Most particles carry no ramp, speed or sprite range: one test of their
    // bits passes them all (a -0 speed takes the full way, which skips it).
    const bool extras = (uintptr_t(p->ColorRamp) | uintptr_t(p->SizeRamp) | uintptr_t(p->RotationRamp) |
                         Bits(p->SizeSpeed) | Bits(p->ScaleSpeed.x) | Bits(p->ScaleSpeed.y) | Bits(p->RotationSpeed) |
                         uint8_t(p->SpriteIndexMin)) != 0;
    // Nor is its size or scale negative: no sign bit, no test of the three.
    if (!extras && int32_t(Bits(p->Size) | Bits(p->Scale.x) | Bits(p->Scale.y)) >= 0)
        return TailStep<kLean>(p, k);
    // Only the ramps and the sprite read the life's fraction (of the life
    // before the motions): most particles skip the division. Over the largest
    // float an endless life's fraction is 0 or a denormal, which every ramp
    // reads as 0 and which costs dearly in arithmetic.
    float f = 0;
    if (extras) {
        // LifeTime 0 is an endless life: its fraction is taken as 0, so a ramp stays at its start
        // and nothing is divided by zero.
        f = p->LifeTime == 0 ? 0.0f : life / p->LifeTime;
        if (p->ColorRamp)
            p->ColorRamp->GetVector4(&p->Color, f);
        // A ramp sets the size outright and wins over SizeSpeed. With MotionSize set the speed is
        // left out as well; Update clears that flag at the start of each step.
        if (p->SizeRamp)
            p->Size = p->SizeRamp->GetValue(0, f);
        else if (p->SizeSpeed != 0 && !MotionSize)
            p->Size += p->SizeSpeed * s;
        if (p->ScaleSpeed.x != 0 || p->ScaleSpeed.y != 0) {
            p->Scale.x += p->ScaleSpeed.x * s;
            p->Scale.y += p->ScaleSpeed.y * s;
        }
    }
    // A size or scale that has shrunk below 0 ends the particle. Exactly 0 does not, so a particle
    // may start at size 0 and grow.
    if ((p->Size < 0 || p->Scale.x < 0 || p->Scale.y < 0) && p->Life > 0) {
        p->Size = 0;
        return false;
    }
    if (extras) {
        if (p->RotationRamp)
            p->Rotation = p->RotationRamp->GetValue(0, f);
        else if (p->RotationSpeed != 0 && !MotionRotation)
            p->Rotation += p->RotationSpeed * s;
        // Sprite animation runs only with both indexes above 0. The value starts as the fraction
        // of life, held to 0..1 so that the index stays between the two.
        if (p->SpriteIndexMin > 0 && p->SpriteIndexMax > 0) {
            float h = Clamp01(f);
            // With a LoopCounter the animation repeats that many times over the life. LifeTime 2
            // and LoopCounter 4 give a period of 0.5; at Life 1.25 x is 2.5 and h is 0.5, so
            // indexes 1 to 9 show 1 + int(0.5 x 8) = 5. An endless life has no period, hence the
            // test of LifeTime.
            if (p->LoopCounter > 0 && p->LifeTime != 0) {
                const float period = p->LifeTime / p->LoopCounter;
                const float x = p->Life / period;
                h = x - std::floor(x);
            }
            p->SpriteIndex = int8_t(p->SpriteIndexMin + int(h * float(p->SpriteIndexMax - p->SpriteIndexMin)));
        }
    }
    return TailStep<kLean>(p, k);
}

template <bool kLean>
inline __attribute__((always_inline)) bool CParticleEmitterDynamic::TailStep(CParticleDynamic* p, const StepState& k) {
    // The end of every step that keeps its particle: orientation and alpha fade. It is always
    // true, so callers can return it as their own result.
    const float s = k.s;
    // The walk over the list tests these once a particle; a birth reads them
    // where they act, as it steps one particle.
    if constexpr (!kLean)
        if (!k.tail)
            return true;
    if (OrientationMotionAlign)
        p->Orientation = Normalised(p->Velocity);
    // Turns the orientation a little towards the particle's direction as seen from the moving
    // emitter. The weight is s x 0.1, so a step of 0.5 mixes in 0.05 of the new direction before
    // the result is normalised again.
    if (OrientationFromEmitterSpeed) {
        const V3D d = Normalised(p->Velocity - EmitterVelocity);
        p->Orientation = Normalised(p->Orientation + (s * 0.1f) * d);
    }
    // Alpha follows the smaller of fade-in and fade-out, times AlphaFade, and never passes
    // AlphaFadeEmitter. With AlphaFade 0.8, AlphaFadeInTime 2, Life 1 and the end far off, the
    // fade-in is 0.5 and the alpha 0.4. It overwrites the alpha a colour ramp set earlier in the
    // step.
    if (AlphaFade > 0) {
        const float b = AlphaFadeInTime > 0 ? Clamp01(p->Life / AlphaFadeInTime) : 1.0f;
        // An endless life gets the largest float as its end, so its fade-out stays at 1.
        const float lifeTime = p->LifeTime == 0 ? kLargestFloat : p->LifeTime;
        const float d = AlphaFadeOutTime > 0 ? Clamp01((lifeTime - p->Life) / AlphaFadeOutTime) : 1.0f;
        p->Color.w = std::min(AlphaFadeEmitter, std::min(b, d) * AlphaFade);
    }
    return true;
}

// The lean step leaves out motions and body handling, so both must be absent. The plans are tested
// as well as the list, because a plan can outlive the motions it was made from until the next
// PlanMotions.
inline bool CParticleEmitterDynamic::CanStepLean(const CParticleDynamic* p) const {
    return !p->PhysicsInfo && (!Motions || Motions->Count() == 0) && m_motionsBefore.empty() && m_motionsAfter.empty();
}

inline __attribute__((always_inline)) bool CParticleEmitterDynamic::UpdateLean(CParticleDynamic* p, float s) {
    StepState k;
    FillStep(&k, s);
    return UpdateDynamic<true>(p, k);
}

// One step for a single particle, as used after a birth. True for null and for particles that are
// not dynamic or leaf: this code has no step for them, and false would make the caller delete
// them.
bool CParticleEmitterDynamic::UpdateParticle(CParticle* particle, float s) {
    const int type = particle ? particle->GetType() : 0;
    if (type != PARTICLE_DYNAMIC && type != PARTICLE_LEAF)
        return true;
    CParticleDynamic* d = static_cast<CParticleDynamic*>(particle);
    if (CanStepLean(d))
        return UpdateLean(d, s);
    StepState k;
    BeginStep(&k, s);
    return UpdateDynamic<false>(d, k);
}

// For a copy of the seed (plain) the lean step is tried without asking the particle's type.
// Otherwise UpdateParticle checks the type first; the cast pointer is not used on that way.
inline __attribute__((always_inline)) bool CParticleEmitterDynamic::UpdateBorn(CParticle* particle, bool plain,
                                                                              float s) {
    CParticleDynamic* d = static_cast<CParticleDynamic*>(particle);
    return plain && CanStepLean(d) ? UpdateLean(d, s) : UpdateParticle(particle, s);
}

// Update -------------------------------------------------------------------------

void CParticleEmitterDynamic::Update(float dt, bool computeBounds, bool systemVisible) {
    // UpdateNext false skips exactly one update and sets itself back to true.
    if (!UpdateNext) {
        UpdateNext = true;
        return;
    }
    // Also turns NaN away, which a test for dt <= 0 would let through.
    if (!(dt > 0))
        return;
    int n = 1;
    float s = dt;
    // With an UpdateSlot the time runs in steps of that fixed length and the rest waits for the
    // next update. A dt of 0.625 with a slot of 0.25 and no remainder gives 2.5, so two steps run
    // and 0.125 is kept. Without a slot the whole dt is one step.
    if (UpdateSlot > 0) {
        const float a = dt + UpdateSlotRemainder;
        const float steps = std::trunc(a / UpdateSlot);
        // NaN fails the self-comparison and is handled with the oversized counts, since turning
        // either into an int would be undefined.
        if (steps > float(kMaxStepsPerUpdate) || !(steps == steps)) {
            // A slot far shorter than the frame would run without bound.
            if (!m_stepBoundLogged)
                DebugPrintf("WARNING : PS: dynamic emitter UpdateSlot %g runs %d steps at most per update; the rest of "
                            "the frame's time is dropped\n",
                            double(UpdateSlot), kMaxStepsPerUpdate);
            m_stepBoundLogged = true;
            n = kMaxStepsPerUpdate;
            UpdateSlotRemainder = 0;
        } else {
            n = int(steps);
            UpdateSlotRemainder = a - float(n) * UpdateSlot;
        }
        s = UpdateSlot;
        // Not a whole slot yet: the time is already saved in UpdateSlotRemainder, so short frames
        // add up to a step later.
        if (n < 1)
            return;
    }
    for (int step = 0; step < n; ++step) {
        // Both flags start every step as false. While true they make UpdateDynamic leave out
        // SizeSpeed and RotationSpeed.
        MotionRotation = MotionSize = false;
        if (Motions)
            ForEach<CParticleMotion>(*Motions, [&](CParticleMotion* m) { m->Step(s, this); });
        // The rate is worked out from BaseBirthRate, not from the last rate, so the fade does not
        // build on itself. With a base of 100 and BirthFadeIn 2, Life 0.5 gives 25.
        if (BirthFadeIn > 0 && Life <= BirthFadeIn)
            BirthRate = BaseBirthRate * Life / BirthFadeIn;
        // Needs a LifeTime to count back from, so an endless emitter does not fade this way. It
        // comes after the fade-in and wins where the two overlap.
        if (BirthFadeOut > 0 && LifeTime > 0) {
            const float r = LifeTime - Life;
            if (r >= 0 && r <= BirthFadeOut)
                BirthRate = BaseBirthRate * r / BirthFadeOut;
        }
        // The speed is taken off whole once per step. Held at 0, the rate makes BirthStep do
        // nothing.
        if (BirthFadeOutSpeed != 0) {
            BirthRate -= BirthFadeOutSpeed;
            if (BirthRate < 0)
                BirthRate = 0;
        }
        AlphaFadeEmitter = 1.0f;
        if (AlphaFadeInEmitter > 0 && Life <= AlphaFadeInEmitter)
            AlphaFadeEmitter = Life / AlphaFadeInEmitter;
        if (AlphaFadeOutEmitter > 0 && LifeTime > 0) {
            AlphaFadeEmitter = 1.0f;
            const float r = LifeTime - Life;
            // LifeTime 10, Life 9 and AlphaFadeOutEmitter 4 leave 1 of 4, so 0.25. Past the end of
            // the emitter's life r is negative and the result is held at 0 while the last
            // particles live on.
            if (r <= AlphaFadeOutEmitter)
                AlphaFadeEmitter = std::max(0.0f, r / AlphaFadeOutEmitter);
        }
        // A fade-out by speed needs no LifeTime: it adds up over the steps and replaces the two
        // fades above. At speed 0.5 the alpha reaches 0 after 2 units of time.
        if (AlphaFadeOutEmitterSpeed != 0) {
            AlphaFadeOutAccum += s * AlphaFadeOutEmitterSpeed;
            AlphaFadeEmitter = std::max(0.0f, 1.0f - AlphaFadeOutAccum);
        }
        // Cleared to zero because BeginStep does not set the fields for the fixed places.
        StepState k{};
        // Comes after the motions' own Step, so the plan is made from the values they hold for
        // this step.
        BeginStep(&k, s);
        const int places = FixedPlaces(k.before, k.beforeCount, k.afterCount);
        if (places != 0) {
            for (size_t i = 0; i < 3; ++i) {
                const PlannedMotion& m = k.before[i];
                // A filler entry matches none of these tests and is passed over.
                if (m.direct == kDirectVector) {
                    k.push[0] = m.value[0];
                    k.push[1] = m.value[1];
                    k.push[2] = m.value[2];
                } else if (m.direct == kDirectChaos || m.direct == kDirectChaosEveryStep) {
                    k.chaos = static_cast<CParticleMotionChaos*>(m.motion);
                    k.chaosTimed = m.direct == kDirectChaos;
                    k.chaosInverse = m.value[0];
                } else if (m.direct == kDirectSpeedDamp) {
                    auto* d = static_cast<CParticleMotionSpeedDamp*>(m.motion);
                    std::memcpy(k.dampLimits, m.value, sizeof k.dampLimits);
                    k.dampStep = d->SubStepRemainder;
                    k.dampGravity = d->Gravity;
                }
            }
        }
        // Each set of places has its own copy of the walk, with the motions it lacks compiled out.
        // The seven non-empty sets are listed; 0 is the general walk over the plans.
        switch (places) {
        case kFixedVector: WalkParticles<kFixedVector>(k); break;
        case kFixedChaos: WalkParticles<kFixedChaos>(k); break;
        case kFixedVector | kFixedChaos: WalkParticles<kFixedVector | kFixedChaos>(k); break;
        case kFixedSpeedDamp: WalkParticles<kFixedSpeedDamp>(k); break;
        case kFixedVector | kFixedSpeedDamp: WalkParticles<kFixedVector | kFixedSpeedDamp>(k); break;
        case kFixedChaos | kFixedSpeedDamp: WalkParticles<kFixedChaos | kFixedSpeedDamp>(k); break;
        case kFixedVector | kFixedChaos | kFixedSpeedDamp:
            WalkParticles<kFixedVector | kFixedChaos | kFixedSpeedDamp>(k);
            break;
        default: WalkParticles<0>(k); break;
        }
        // Life advances after the walk, so the fades above saw the time at the start of the step
        // and the birth test below sees the time at its end.
        Life += s;
        // Zero means no limit for each of LifeDelay, LifeTime and BirthMax. Births stop once Life
        // reaches LifeTime, but the particles already alive go on being stepped.
        if (BirthEnable && (LifeDelay == 0 || Life >= LifeDelay) && (LifeTime == 0 || (Life > 0 && Life < LifeTime)) &&
            (BirthMax == 0 || BirthCount < BirthMax))
            BirthStep(s, systemVisible);
    }
    // Once per update, after the last step, so the bounds include the new births and leave out the
    // deleted particles.
    if (computeBounds && m_bounds)
        UpdateBounds();
}

template <int kPlaces>
void CParticleEmitterDynamic::WalkParticles(const StepState& state) {
    // A copy no store to a particle can reach.
    const StepState k = state;
    // The walk is bound by memory: ask for the particle a few places
    // ahead while this one is worked on. Only the current particle is
    // ever deleted, so the look-ahead node stays valid.
    constexpr int kAhead = 12;
    // Starts twelve nodes in and then moves along with the walk. On a shorter list it is null from
    // the start and no prefetch is made.
    PtrList::Node* ahead = m_particles.First();
    for (int i = 0; i < kAhead && ahead; ++i)
        ahead = ahead->next;
    for (PtrList::Node* node = m_particles.First(); node;) {
        // Read before the step, because DeleteParticle may take the current node away.
        PtrList::Node* next = node->next;
        if (ahead) {
            const char* block = static_cast<const char*>(ahead->value);
            __builtin_prefetch(block);
            __builtin_prefetch(block + 64);
            __builtin_prefetch(block + 128);
            __builtin_prefetch(block + 192);
            ahead = ahead->next;
        }
        CParticle* p = static_cast<CParticle*>(node->value);
        // The dynamic pool's particles are dynamic: no call asks them.
        bool dynamic = p->GetPool() == kDynamicParticlePool;
        if (!dynamic) {
            const int type = p->GetType();
            dynamic = type == PARTICLE_DYNAMIC || type == PARTICLE_LEAF;
        }
        // Particles of other types stay in the list untouched: they are neither aged nor deleted
        // here.
        if (dynamic && !UpdateDynamic<false, kPlaces>(static_cast<CParticleDynamic*>(p), k))
            DeleteParticle(p);
        node = next;
    }
}

// Turns the step's time into whole births and keeps the fraction. With BirthRate 8 one birth is
// due every 0.125; a leftover of 0.0625 plus a step of 0.25 makes 0.3125, which is 2 births with
// 0.0625 kept.
void CParticleEmitterDynamic::BirthStep(float s, bool visible) {
    // The saved time is dropped too, so a rate that comes back later does not release a burst for
    // the time it was 0.
    if (!(BirthRate > 0)) { // NaN included
        BirthTimeAccum = 0;
        return;
    }
    const float p = 1.0f / BirthRate;
    const float a = BirthTimeAccum + s;
    BirthTimeAccum = a;
    // An infinite rate gives an interval of 0 and is turned away here, before the division.
    if (p <= 0 || p > a)
        return;
    const float due = std::trunc(a / p);
    // Far more births than any pool holds: the count stays a number.
    int n = due < 1.0e9f ? int(due) : 1000000000;
    // The sum is made in 64 bits, as a large BirthCount plus up to 1000000000 could overflow an
    // int.
    if (BirthMax > 0 && BirthCount + int64_t(n) >= BirthMax)
        n = BirthMax - BirthCount;
    if (n <= 0)
        return;
    M4D birth;
    M4D* matrix = const_cast<M4D*>(BirthMatrix(&birth, false));
    // A hidden system has a limit of its own when ParticleLimitOnHide is above 0; otherwise
    // ParticleLimit holds for both. A limit of 0 or less is none.
    const int limit = (ParticleLimitOnHide > 0 && !visible) ? ParticleLimitOnHide : ParticleLimit;
    int m = n;
    if (limit > 0) {
        // With a limit of 100, 95 particles alive and 10 births due, only 5 are made. More alive
        // than the limit gives no births, but none of the living are removed.
        const int room = limit - GetLiveCount();
        if (room < 0)
            m = 0;
        else if (room < n)
            m = room;
    }
    BirthCount += m;
    // Pays for all n births that were due, not just the m made. The ones the limit held back are
    // lost rather than saved up for when there is room again.
    BirthTimeAccum = a - p * float(n);
    V3D here(0, 0, 0);
    if (matrix)
        here = matrix->GetTranslation();
    for (int i = 1; i <= m; ++i) {
        CParticle* particle = NewParticleFromSeed();
        // The pools are exhausted: the rest of this step's births would fail too.
        if (!particle)
            break;
        // Spreads the births along the emitter's path since the last emission. With m 4 they sit
        // at 1/4, 2/4, 3/4 and at the new place itself. The first emission has no earlier place,
        // so it is not spread.
        if (LerpPos && !FirstEmission && matrix) {
            const float f = float(i) / float(m);
            matrix->SetTranslation((1 - f) * LastEmissionPosition + f * here);
        }
        // Read before InitParticle, which clears m_bornFromSeed.
        const bool plain = m_bornFromSeed;
        // Moves each newborn on by the time since it was due, so births spread evenly within a
        // step. With 3 births at an interval of 0.1 the steps are 0.2, 0.1 and 0. A particle that
        // does not outlive this is deleted at once.
        if (InitParticle(particle, matrix) && UpdateAfterBirth) {
            if (!UpdateBorn(particle, plain, float(m - i) * p))
                DeleteParticle(particle);
        }
    }
    if (matrix) {
        // The loop left the matrix at a place between the two; the translation goes back to the
        // true one before it is used for the velocity.
        if (LerpPos) {
            LastEmissionPosition = here;
            matrix->SetTranslation(here);
        }
        const V3D q = matrix->GetTranslation();
        // There is no earlier position yet, so the velocity is 0 rather than the jump from the
        // origin. Later births hand this velocity to StickyInfo, and the orientation setting reads
        // it.
        if (FirstEmission) {
            PreviousPosition = q;
            EmitterVelocity = V3D(0, 0, 0);
        } else {
            EmitterVelocity = s > 0 ? (1.0f / s) * (q - PreviousPosition) : V3D(0, 0, 0);
            PreviousPosition = q;
        }
    }
    FirstEmission = false;
}

// Gives a new particle the seed's values, then its place and its variations. False only for a null
// particle.
bool CParticleEmitterDynamic::InitParticle(CParticle* particle, const M4D* birthMatrix) {
    if (!particle)
        return false;
    // A particle made as a copy of the seed needs no second copy.
    if (m_seed && !m_bornFromSeed)
        particle->CopyFrom(*m_seed);
    // The flag speaks for the one particle just made, so it is used up here. Left set, the next
    // particle would miss its copy of the seed.
    m_bornFromSeed = false;
    // Most emitters place and vary nothing: that birth returns here, before
    // the work below needs its registers saved.
    if (!Distribution && !Randomizers)
        return true;
    return PlaceParticle(particle, birthMatrix);
}

// The rarer half of a birth, kept out of line so that a plain birth stays short. Randomizers run
// last and therefore work on the final position, velocity and acceleration.
__attribute__((noinline)) bool CParticleEmitterDynamic::PlaceParticle(CParticle* particle, const M4D* birthMatrix) {
    const int t = particle->GetType();
    // Distribution and direction write fields only these two types have. Another type skips them
    // and still goes through the randomizers.
    CParticleDynamic* d =
        (t == PARTICLE_DYNAMIC || t == PARTICLE_LEAF) ? static_cast<CParticleDynamic*>(particle) : nullptr;
    if (Distribution && d) {
        V3D b;
        Distribution->GeneratePosition(&b);
        // The sticky record keeps the drawn place before the birth matrix is applied, while
        // Position gets the transformed one.
        if (d->StickyInfo) {
            d->StickyInfo->a = b;
            d->StickyInfo->b = EmitterVelocity;
        }
        V3D at = b;
        if (birthMatrix)
            M4DTransformPoint(&at, b, *birthMatrix);
        d->Position = at;
        if (Direction) {
            V3D v, acc;
            // Both draws use the place in the emitter's own space, and the acceleration also takes
            // the velocity before it is transformed. The transforms must stay below both calls.
            Direction->GenerateVelocity(&v, Distribution->Offset, b);
            Direction->GenerateAcceleration(&acc, Distribution->Offset, b, v);
            if (birthMatrix) {
                // The input is copied into a temporary, so the function does not write its result
                // over the vector it is still reading.
                M4DTransformVector(&v, V3D(v), *birthMatrix);
                M4DTransformVector(&acc, V3D(acc), *birthMatrix);
            }
            d->Velocity = v;
            d->Acceleration = acc;
        }
    }
    if (Randomizers)
        ForEach<CParticleRandomize>(*Randomizers, [&](CParticleRandomize* r) { r->InitParticle(particle); });
    return true;
}

// One birth on request, moved on by the given time when UpdateAfterBirth is set. It does not look
// at the birth rate, the live limits or BirthMax, and does not add to BirthCount.
void CParticleEmitterDynamic::Emit(float time) {
    // Most births copy a seed without records into a free slot: that one
    // inline, the rest the long way.
    static VMemPool& pool = ParticlePoolAt(PSPOOL_Dynamic);
    CParticle* particle = nullptr;
    if (const CParticleDynamic* seed = GetNewParticleType() == PARTICLE_DYNAMIC ? PlainDynamicSeed(m_seed) : nullptr)
        if (pool.BlockBytes() >= sizeof(CParticleDynamic) && (particle = NewDynamicInSlot(*seed, m_particles, pool)))
            m_bornFromSeed = true;
    if (!particle && !(particle = NewParticleFromSeed()))
        return;
    // As in BirthStep, this has to be read before InitParticle clears the flag.
    const bool plain = m_bornFromSeed;
    // The birth matrix only places a distribution's draw: none, none made
    // (not even set to the identity, once a birth).
    bool made;
    if (Distribution) {
        M4D birth;
        // Takes the node's world matrix as it is now, as this call may come outside the update in
        // which PreUpdate made its copy.
        made = InitParticle(particle, BirthMatrix(&birth, true));
    } else {
        made = InitParticle(particle, nullptr);
    }
    if (made && UpdateAfterBirth && !UpdateBorn(particle, plain, time))
        DeleteParticle(particle);
}

// Back to the state before the first birth, with no particles alive and the base rate restored.
// The two fade-out speeds are cleared and must be set again if wanted. The distribution,
// direction, randomizers, motions and attachment stay.
void CParticleEmitterDynamic::Reset() {
    DeleteAllParticles();
    Life = 0;
    BirthTimeAccum = 0;
    BirthCount = 0;
    BirthEnable = true;
    BirthRate = BaseBirthRate;
    AlphaFadeEmitter = 1.0f;
    AlphaFadeOutAccum = 0;
    AlphaFadeOutEmitterSpeed = 0;
    BirthFadeOutSpeed = 0;
    EmitterVelocity = V3D(0, 0, 0);
    PreviousPosition = V3D(0, 0, 0);
    FirstEmission = true;
    if (m_bounds) {
        m_bounds->min = V3D(0, 0, 0);
        m_bounds->max = V3D(0, 0, 0);
    }
    // Drops the emitter's own placement, so it has to be set again after a reset unless the node's
    // is enough.
    SetMatrix(nullptr);
}

// Copies -------------------------------------------------------------------------

void CParticleEmitterDynamic::CopyFrom(const CParticleEmitter& other) {
    const CParticleEmitterDynamic* from = dynamic_cast<const CParticleEmitterDynamic*>(&other);
    // Copying from itself would delete the distribution and direction before they are cloned. An
    // emitter of another family is ignored.
    if (!from || from == this)
        return;
    const CParticleEmitterDynamic& o = *from;
    // The seed is filled in place and not replaced. The randomizers, motions, matrix and
    // attachment of this emitter are left alone; Clone is the call that copies those.
    if (m_seed && o.m_seed)
        m_seed->CopyFrom(*o.m_seed);
    DeleteParticleDistribution(&Distribution);
    if (o.Distribution)
        Distribution = o.Distribution->Clone();
    DeleteParticleDirection(&Direction);
    if (o.Direction)
        Direction = o.Direction->Clone();
    Gravity = o.Gravity;
    // The rate the source has at the moment becomes the new base as well, so later fades start
    // from it.
    BirthRate = BaseBirthRate = o.BirthRate;
    BirthMax = o.BirthMax;
    ParticleLimit = o.ParticleLimit;
    Life = o.Life;
    LifeTime = o.LifeTime;
    LifeDelay = o.LifeDelay;
    UpdateSlot = o.UpdateSlot;
    UpdateNext = o.UpdateNext;
    UpdateAfterBirth = o.UpdateAfterBirth;
    UpdateMotion = o.UpdateMotion;
    OrientationMotionAlign = o.OrientationMotionAlign;
    OrientationFromEmitterSpeed = o.OrientationFromEmitterSpeed;
    AlphaFade = o.AlphaFade;
    AlphaFadeInTime = o.AlphaFadeInTime;
    AlphaFadeOutTime = o.AlphaFadeOutTime;
    StickyBirth = o.StickyBirth;
}

// A new emitter of the same type with its own copies of the seed, distribution, direction,
// randomizers and motions. Live particles are not copied. The caller owns the result; null if the
// type makes nothing or makes an emitter outside the dynamic family.
CParticleEmitter* CParticleEmitterDynamic::Clone() const {
    CParticleEmitter* made = CreateParticleEmitter(GetType());
    if (!made)
        return nullptr;
    CParticleEmitterDynamic* c = dynamic_cast<CParticleEmitterDynamic*>(made);
    if (!c) {
        DeleteParticleEmitter(made);
        return nullptr;
    }
    c->SetActive(m_active);
    // The placement is passed on as a translation and Euler angles, so only these survive. The
    // clone gets a matrix even when the source has none: it is then placed at the origin without
    // rotation.
    c->SetTranslation(GetTranslation());
    c->SetRotation(GetRotation());
    c->SetAttachment(NodeEntry);
    // The clone holds its own reference, given back by its destructor.
    if (c->m_countedNode)
        c->m_countedNode->AddRef();
    // If the seed cannot be cloned, the clone keeps the one its constructor made.
    if (m_seed) {
        CParticle* seed = m_seed->Clone();
        if (seed) {
            DeleteHeapParticle(c->m_seed);
            c->m_seed = seed;
        }
    }
    c->BirthEnable = BirthEnable;
    c->Gravity = Gravity;
    c->BirthRate = c->BaseBirthRate = BirthRate;
    c->BirthTimeAccum = BirthTimeAccum;
    c->BirthCount = BirthCount;
    c->BirthMax = BirthMax;
    c->ParticleLimit = ParticleLimit;
    c->ParticleLimitOnHide = ParticleLimitOnHide;
    c->LifeTime = LifeTime;
    c->LifeDelay = LifeDelay;
    c->OrientationMotionAlign = OrientationMotionAlign;
    c->OrientationFromEmitterSpeed = OrientationFromEmitterSpeed;
    c->AlphaFade = AlphaFade;
    c->AlphaFadeInTime = AlphaFadeInTime;
    c->AlphaFadeOutTime = AlphaFadeOutTime;
    c->AlphaFadeEmitter = AlphaFadeEmitter;
    c->AlphaFadeInEmitter = AlphaFadeInEmitter;
    c->AlphaFadeOutEmitter = AlphaFadeOutEmitter;
    c->AlphaFadeOutEmitterSpeed = AlphaFadeOutEmitterSpeed;
    c->BirthFadeIn = BirthFadeIn;
    c->BirthFadeOut = BirthFadeOut;
    c->BirthFadeOutSpeed = BirthFadeOutSpeed;
    c->MotionRotation = MotionRotation;
    c->MotionSize = MotionSize;
    c->LerpPos = LerpPos;
    c->StickyBirth = StickyBirth;
    c->UpdateAfterBirth = UpdateAfterBirth;
    c->UpdateMotion = UpdateMotion;
    if (Distribution)
        c->Distribution = Distribution->Clone();
    if (Direction)
        c->Direction = Direction->Clone();
    if (Randomizers)
        ForEach<CParticleRandomize>(*Randomizers, [&](CParticleRandomize* r) { c->AppendRandomizer(r->Clone()); });
    if (Motions)
        ForEach<CParticleMotion>(*Motions, [&](CParticleMotion* m) { c->AppendMotion(m->Clone()); });
    return c;
}

// Editing ------------------------------------------------------------------------

CParticleRandomize* CParticleEmitterDynamic::GetRandomizer(int index) {
    return static_cast<CParticleRandomize*>(ListAt(Randomizers, index));
}

CParticleMotion* CParticleEmitterDynamic::GetMotion(int index) {
    return static_cast<CParticleMotion*>(ListAt(Motions, index));
}

// The new one is made first, so a type that makes nothing returns null and leaves the old
// distribution in place. The emitter owns the returned object.
CParticleDistribution* CParticleEmitterDynamic::SetDistribution(int type) {
    CParticleDistribution* made = CreateParticleDistribution(type);
    if (!made)
        return nullptr;
    DeleteParticleDistribution(&Distribution);
    Distribution = made;
    return Distribution;
}

CParticleDirection* CParticleEmitterDynamic::SetDirection(int type) {
    CParticleDirection* made = CreateParticleDirection(type);
    if (!made)
        return nullptr;
    DeleteParticleDirection(&Direction);
    Direction = made;
    return Direction;
}

// Takes ownership of the motion in every case: when the list cannot be made or cannot grow, the
// motion is deleted here.
void CParticleEmitterDynamic::AppendMotion(CParticleMotion* motion) {
    if (!motion)
        return;
    if (!Motions)
        Motions = new (std::nothrow) PtrList(false);
    if (!Motions || !Motions->Append(motion))
        DeleteParticleMotion(motion);
}

void CParticleEmitterDynamic::AppendRandomizer(CParticleRandomize* randomizer) {
    if (!randomizer)
        return;
    if (!Randomizers)
        Randomizers = new (std::nothrow) PtrList(false);
    if (!Randomizers || !Randomizers->Append(randomizer))
        DeleteParticleRandomize(randomizer);
}

bool CParticleEmitterDynamic::AddRandomizer(int type) {
    CParticleRandomize* r = CreateParticleRandomize(type);
    if (!r)
        return false;
    AppendRandomizer(r);
    // AppendRandomizer may have deleted r, so success is read from the list. The pointer is only
    // compared, not followed.
    return GetRandomizerCount() > 0 && Randomizers->Last()->value == r;
}

bool CParticleEmitterDynamic::AddMotion(int type) {
    CParticleMotion* m = CreateParticleMotion(type);
    if (!m)
        return false;
    AppendMotion(m);
    // As in AddRandomizer: the last entry tells whether the motion was kept, and m is not
    // followed.
    return GetMotionCount() > 0 && Motions->Last()->value == m;
}

void CParticleEmitterDynamic::RemoveDistribution() {
    DeleteParticleDistribution(&Distribution);
}

void CParticleEmitterDynamic::RemoveDirection() {
    DeleteParticleDirection(&Direction);
}

// A motion that is not in this emitter's list is left alone. Plans made earlier may still name the
// deleted one, so they must not be used until the next step has planned again.
void CParticleEmitterDynamic::DeleteMotion(CParticleMotion* motion) {
    PtrList::Node* n = Motions ? Motions->Find(motion) : nullptr;
    if (!n)
        return;
    Motions->Remove(n);
    DeleteParticleMotion(motion);
    // The empty list goes too, so that a null Motions is the usual sign of an emitter without
    // motions.
    if (Motions->Count() == 0) {
        delete Motions;
        Motions = nullptr;
    }
}

void CParticleEmitterDynamic::DeleteRandomizer(CParticleRandomize* randomizer) {
    PtrList::Node* n = Randomizers ? Randomizers->Find(randomizer) : nullptr;
    if (!n)
        return;
    Randomizers->Remove(n);
    DeleteParticleRandomize(randomizer);
    if (Randomizers->Count() == 0) {
        delete Randomizers;
        Randomizers = nullptr;
    }
}

// Returns the direction now to be used: the new one, or the caller's own when the type makes
// nothing.
CParticleDirection* CParticleEmitterDynamic::ReplaceDirection(CParticleDirection* direction, int type) {
    CParticleDirection* made = CreateParticleDirection(type);
    if (!made)
        return direction;
    // Only the emitter's own direction is deleted: another one given here
    // belongs to someone else.
    DeleteParticleDirection(&Direction);
    Direction = made;
    return made;
}

CParticleDistribution* CParticleEmitterDynamic::ReplaceDistribution(CParticleDistribution* distribution, int type) {
    CParticleDistribution* made = CreateParticleDistribution(type);
    if (!made)
        return distribution;
    DeleteParticleDistribution(&Distribution);
    Distribution = made;
    return made;
}

// Swaps the motion in its own node, so its place in the list stays the same; that place decides
// when it acts, as PlanMotions goes by the order. The old motion comes back unchanged when it is
// not in the list or the type makes nothing.
CParticleMotion* CParticleEmitterDynamic::ReplaceMotion(CParticleMotion* motion, int type) {
    PtrList::Node* n = Motions ? Motions->Find(motion) : nullptr;
    if (!n)
        return motion;
    CParticleMotion* made = CreateParticleMotion(type);
    if (!made)
        return motion;
    n->value = made;
    DeleteParticleMotion(motion);
    return made;
}

CParticleRandomize* CParticleEmitterDynamic::ReplaceRandomizer(CParticleRandomize* randomizer, int type) {
    PtrList::Node* n = Randomizers ? Randomizers->Find(randomizer) : nullptr;
    if (!n)
        return randomizer;
    CParticleRandomize* made = CreateParticleRandomize(type);
    if (!made)
        return randomizer;
    n->value = made;
    DeleteParticleRandomize(randomizer);
    return made;
}

namespace {

// The field behind a row of kParams, with the same numbers. The copies rely on the field having
// the type the row names.
void* ParamField(CParticleEmitterDynamic* e, int index) {
    switch (index) {
    case 0:
        return &e->BirthEnable;
    case 1:
        return &e->Gravity;
    case 2:
        return &e->BirthRate;
    case 3:
        return &e->BirthTimeAccum;
    case 4:
        return &e->BirthCount;
    case 5:
        return &e->BirthMax;
    case 6:
        return &e->ParticleLimit;
    case 7:
        return &e->ParticleLimitOnHide;
    case 8:
        return &e->LifeTime;
    case 9:
        return &e->LifeDelay;
    case 10:
        return &e->OrientationMotionAlign;
    case 11:
        return &e->OrientationFromEmitterSpeed;
    case 12:
        return &e->AlphaFade;
    case 13:
        return &e->AlphaFadeInTime;
    case 14:
        return &e->AlphaFadeOutTime;
    case 15:
        return &e->AlphaFadeEmitter;
    case 16:
        return &e->AlphaFadeInEmitter;
    case 17:
        return &e->AlphaFadeOutEmitter;
    case 18:
        return &e->AlphaFadeOutEmitterSpeed;
    case 19:
        return &e->BirthFadeIn;
    case 20:
        return &e->BirthFadeOut;
    case 21:
        return &e->BirthFadeOutSpeed;
    case 22:
        return &e->MotionRotation;
    case 23:
        return &e->MotionSize;
    case 24:
        return &e->LerpPos;
    case 25:
        return &e->StickyBirth;
    case 26:
        return &e->UpdateAfterBirth;
    case 27:
        return &e->UpdateMotion;
    default:
        return nullptr;
    }
}

} // namespace

// An index out of range leaves both buffers as they were. Either pointer may be null when only the
// other text is wanted.
void CParticleEmitterDynamic::GetParameterInfo(int index, char* name, char* typeName) const {
    if (index < 0 || index >= 28)
        return;
    if (name)
        std::snprintf(name, PSI::IParticle::kParameterNameSize, "%s", kParams[index].name);
    if (typeName)
        std::snprintf(typeName, PSI::IParticle::kParameterNameSize, "%s", kParams[index].type);
}

void CParticleEmitterDynamic::SetParameter(const char* name, const void* value) {
    const int i = FindParam(name);
    if (i < 0 || !value)
        return;
    // A bool takes one byte and any value other than 0 means true. Comparing instead of copying
    // keeps a byte such as 2 out of a bool.
    if (std::strcmp(kParams[i].type, "bool") == 0) {
        *static_cast<bool*>(ParamField(this, i)) = *static_cast<const uint8_t*>(value) != 0;
        return;
    }
    std::memcpy(ParamField(this, i), value, ParamSize(kParams[i].type));
    // The copy has already stored the raw value, so it is now held to the same range as a value
    // from a file. BirthRate also sets BaseBirthRate; otherwise the next fade or Reset would bring
    // the old rate back.
    if (i == 2) {
        char shown[32];
        std::snprintf(shown, sizeof(shown), "%g", double(BirthRate));
        BirthRate = BaseBirthRate = BoundBirthValue(BirthRate, "BirthRate", shown, kMaxFileBirthRate);
    } else if (i == 3) {
        char shown[32];
        std::snprintf(shown, sizeof(shown), "%g", double(BirthTimeAccum));
        BirthTimeAccum = BoundBirthValue(BirthTimeAccum, "BirthTimeAccum", shown, kMaxFileBirthTimeAccum);
    }
}

void CParticleEmitterDynamic::GetParameter(const char* name, void* value) const {
    const int i = FindParam(name);
    if (i < 0 || !value)
        return;
    void* field = ParamField(const_cast<CParticleEmitterDynamic*>(this), i);
    if (std::strcmp(kParams[i].type, "bool") == 0) {
        *static_cast<uint8_t*>(value) = *static_cast<const bool*>(field) ? 1 : 0;
        return;
    }
    std::memcpy(value, field, ParamSize(kParams[i].type));
}

// XML ----------------------------------------------------------------------------

void CParticleEmitterDynamic::WriteXML(const char* name, XML::Writer& writer) {
    WriteElement(name, writer, true);
}

// Writes the present values, running ones such as Life and BirthTimeAccum included. The names must
// match those ReadAttributes asks for.
void CParticleEmitterDynamic::WriteAttributes(XML::Writer& w) {
    w.WriteAttributeFloat("BirthRate", BirthRate);
    w.WriteAttributeInt("BirthMax", BirthMax);
    w.WriteAttributeFloat("BirthTimeAccum", BirthTimeAccum);
    w.WriteAttributeInt("ParticleLimit", ParticleLimit);
    w.WriteAttributeInt("ParticleLimitOnHide", ParticleLimitOnHide);
    w.WriteAttributeV3D("Gravity", Gravity.x, Gravity.y, Gravity.z);
    w.WriteAttributeFloat("Life", Life);
    w.WriteAttributeFloat("LifeDelay", LifeDelay);
    w.WriteAttributeFloat("LifeTime", LifeTime);
    w.WriteAttributeFloat("UpdateSlot", UpdateSlot);
    w.WriteAttributeBool("UpdateNext", UpdateNext);
    w.WriteAttributeBool("UpdateAfterBirth", UpdateAfterBirth);
    w.WriteAttributeBool("UpdateMotion", UpdateMotion);
    w.WriteAttributeBool("OrientationMotionAlign", OrientationMotionAlign);
    w.WriteAttributeBool("OrientationFromEmitterSpeed", OrientationFromEmitterSpeed);
    w.WriteAttributeFloat("AlphaFade", AlphaFade);
    w.WriteAttributeFloat("AlphaFadeInTime", AlphaFadeInTime);
    w.WriteAttributeFloat("AlphaFadeOutTime", AlphaFadeOutTime);
    w.WriteAttributeFloat("BirthFadeIn", BirthFadeIn);
    w.WriteAttributeFloat("BirthFadeOut", BirthFadeOut);
    w.WriteAttributeFloat("AlphaFadeInEmitter", AlphaFadeInEmitter);
    w.WriteAttributeFloat("AlphaFadeOutEmitter", AlphaFadeOutEmitter);
    w.WriteAttributeBool("LerpPos", LerpPos);
    w.WriteAttributeBool("StickyBirth", StickyBirth);
    const V3D t = GetTranslation();
    const V3D r = GetRotation();
    w.WriteAttributeV3D("MatrixTranslation", t.x, t.y, t.z);
    // Adding 0 writes a negative zero angle as "0".
    w.WriteAttributeV3D("MatrixEuler", r.x + 0.0f, r.y + 0.0f, r.z + 0.0f);
}

void CParticleEmitterDynamic::WriteChildren(XML::Writer& writer) {
    if (Distribution)
        Distribution->WriteXML("ParticleDistribution", writer);
    if (Direction)
        Direction->WriteXML("ParticleDirection", writer);
    if (Randomizers)
        ForEach<CParticleRandomize>(*Randomizers,
                                    [&](CParticleRandomize* r) { r->WriteXML("ParticleRandomize", writer); });
    if (Motions)
        ForEach<CParticleMotion>(*Motions, [&](CParticleMotion* m) { m->WriteXML("ParticleMotion", writer); });
}

void CParticleEmitterDynamic::ReadXML(XML::Element& element) {
    ReadElement(element, true);
}

// Returns v when it lies within 0..most, and otherwise logs what is used instead. With most 1000,
// 5000 becomes 1000, while -1, NaN and infinity all become 0. The test for a finite value comes
// first, so infinity is not taken for a large rate.
float CParticleEmitterDynamic::BoundBirthValue(float v, const char* name, const char* shown, float most) {
    if (std::isfinite(v) && v >= 0 && v <= most)
        return v;
    const float kept = std::isfinite(v) && v > most ? most : 0.0f;
    // The text as given is logged, cut by LogText, because the number itself may be NaN.
    DebugPrintf("PS: emitter %s \"%s\" is not a finite value within 0..%g; read as %g\n", name,
                LogText(shown, 64).c_str(), double(most), double(kept));
    return kept;
}

namespace {
// A birth value of a file: not finite -> 0, negative -> 0, past most -> most.
float FileBirthValue(XML::Element& e, const char* name, float most) {
    return CParticleEmitterDynamic::BoundBirthValue(e.GetAttributeFloat(name, nullptr, 0.0f), name,
                                                    e.GetAttribute(name, ""), most);
}
} // namespace

// An absent attribute gets the default given here; Gravity alone keeps its present value. The two
// birth values are held to their range as they are read.
void CParticleEmitterDynamic::ReadAttributes(XML::Element& e) {
    BirthRate = BaseBirthRate = FileBirthValue(e, "BirthRate", kMaxFileBirthRate);
    BirthMax = e.GetAttributeInt("BirthMax", nullptr, 0);
    BirthTimeAccum = FileBirthValue(e, "BirthTimeAccum", kMaxFileBirthTimeAccum);
    ParticleLimit = e.GetAttributeInt("ParticleLimit", nullptr, 0);
    ParticleLimitOnHide = e.GetAttributeInt("ParticleLimitOnHide", nullptr, 0);
    ReadGravity(e, &Gravity);
    Life = e.GetAttributeFloat("Life", nullptr, 0.0f);
    LifeDelay = e.GetAttributeFloat("LifeDelay", nullptr, 0.0f);
    LifeTime = e.GetAttributeFloat("LifeTime", nullptr, 0.0f);
    UpdateSlot = e.GetAttributeFloat("UpdateSlot", nullptr, 0.0f);
    UpdateNext = e.GetAttributeBool("UpdateNext", nullptr, true);
    UpdateAfterBirth = e.GetAttributeBool("UpdateAfterBirth", nullptr, true);
    UpdateMotion = e.GetAttributeBool("UpdateMotion", nullptr, true);
    OrientationMotionAlign = e.GetAttributeBool("OrientationMotionAlign", nullptr, false);
    OrientationFromEmitterSpeed = e.GetAttributeBool("OrientationFromEmitterSpeed", nullptr, false);
    AlphaFade = e.GetAttributeFloat("AlphaFade", nullptr, 0.0f);
    AlphaFadeInTime = e.GetAttributeFloat("AlphaFadeInTime", nullptr, 0.0f);
    AlphaFadeOutTime = e.GetAttributeFloat("AlphaFadeOutTime", nullptr, 0.0f);
    BirthFadeIn = e.GetAttributeFloat("BirthFadeIn", nullptr, 0.0f);
    BirthFadeOut = e.GetAttributeFloat("BirthFadeOut", nullptr, 0.0f);
    AlphaFadeInEmitter = e.GetAttributeFloat("AlphaFadeInEmitter", nullptr, 0.0f);
    AlphaFadeOutEmitter = e.GetAttributeFloat("AlphaFadeOutEmitter", nullptr, 0.0f);
    LerpPos = e.GetAttributeBool("LerpPos", nullptr, false);
    StickyBirth = e.GetAttributeBool("StickyBirth", nullptr, false);
    // These two make the emitter's own matrix, so an emitter read from a file has one even when
    // the file names no placement.
    SetTranslation(ReadVector(e, "MatrixTranslation"));
    SetRotation(ReadVector(e, "MatrixEuler"));
}

namespace {
// Goes through an unwanted element with a table that names no handlers, so that reading can go on
// after it.
void SkipElement(XML::Element& element) {
    static const XML::HandlerEntry none[1] = {};
    element.ParseChildren(none, nullptr);
}
} // namespace

int CParticleEmitterDynamic::ReadDistribution(XML::Element& element, void* data) {
    CParticleEmitterDynamic* e = static_cast<CParticleEmitterDynamic*>(data);
    CParticleDistribution* d =
        CreateParticleDistribution(ParseParticleDistributionType(element.GetAttribute("Type", "")));
    // An unknown type is no error: the element is skipped and the distribution set before stays.
    if (!d) {
        SkipElement(element);
        return XML_STATUS_OK;
    }
    DeleteParticleDistribution(&e->Distribution);
    // Handed to the emitter before it is read, so a distribution whose reading fails is still
    // owned and is deleted with the emitter.
    e->Distribution = d;
    d->ReadXML(element);
    // A curve file that cannot be read fails the particle file's load.
    return d->ReadFailed() ? XML_STATUS_INVALID_VALUE : XML_STATUS_OK;
}

int CParticleEmitterDynamic::ReadDirection(XML::Element& element, void* data) {
    CParticleEmitterDynamic* e = static_cast<CParticleEmitterDynamic*>(data);
    CParticleDirection* d = CreateParticleDirection(ParseParticleDirectionType(element.GetAttribute("Type", "")));
    // As with the distribution, an unknown type leaves the present direction and the load goes on.
    if (!d) {
        SkipElement(element);
        return XML_STATUS_OK;
    }
    DeleteParticleDirection(&e->Direction);
    e->Direction = d;
    d->ReadXML(element);
    return XML_STATUS_OK;
}

int CParticleEmitterDynamic::ReadRandomize(XML::Element& element, void* data) {
    CParticleEmitterDynamic* e = static_cast<CParticleEmitterDynamic*>(data);
    const char* typeName = element.GetAttribute("Type", "");
    CParticleRandomize* r = CreateParticleRandomize(ParseParticleRandomizeType(typeName));
    // An unknown type is logged and skipped. Known ones are added behind those already there, so
    // the order in the file is the order in which PlaceParticle applies them.
    if (!r) {
        DebugPrintf("PS: unknown particle randomizer type \"%s\" skipped\n", typeName);
        SkipElement(element);
        return XML_STATUS_OK;
    }
    e->AppendRandomizer(r);
    r->ReadXML(element);
    return XML_STATUS_OK;
}

int CParticleEmitterDynamic::ReadMotion(XML::Element& element, void* data) {
    CParticleEmitterDynamic* e = static_cast<CParticleEmitterDynamic*>(data);
    const char* typeName = element.GetAttribute("Type", "");
    CParticleMotion* m = CreateParticleMotion(ParseParticleMotionType(typeName));
    // Unknown types do not fail the load. The order of the elements matters for the known ones, as
    // PlanMotions follows the list.
    if (!m) {
        DebugPrintf("PS: unknown particle motion type \"%s\" skipped\n", typeName);
        SkipElement(element);
        return XML_STATUS_OK;
    }
    e->AppendMotion(m);
    m->ReadXML(element);
    return XML_STATUS_OK;
}

// The base's rows come first. The four rows here are added together or not at all, so the table is
// never written past its capacity. Each row carries this as the data the static readers cast back.
int CParticleEmitterDynamic::AddChildHandlers(XML::HandlerEntry* table, int count, int capacity) {
    count = CParticleEmitter::AddChildHandlers(table, count, capacity);
    if (count + 4 > capacity)
        return count;
    table[count++].Set("ParticleDistribution", ReadDistribution, this);
    table[count++].Set("ParticleDirection", ReadDirection, this);
    table[count++].Set("ParticleRandomize", ReadRandomize, this);
    table[count++].Set("ParticleMotion", ReadMotion, this);
    return count;
}

// Debug drawing ------------------------------------------------------------------

void CParticleEmitterDynamic::DebugDraw(int level, CParticleRender* renderer, const M4D* placement) {
    CParticleEmitter::DebugDraw(level, renderer, placement);
    if (!Distribution)
        return;
    const int type = Distribution->GetType();
    // A point and a curve have no outline here and are left before the frame is built.
    if (type == PARTICLE_DISTRIBUTION_POINT || type == PARTICLE_DISTRIBUTION_BSPLINE)
        return;
    constexpr uint32_t kGreen = 0x8000;
    M4D frame;
    // The frame runs from the distribution's own rotation and offset through the birth matrix to
    // the caller's placement. The node is read fresh, so the drawing follows it even between
    // updates.
    ParticleRotationYawPitchRollExact(&frame, Distribution->Euler.y, Distribution->Euler.x, Distribution->Euler.z);
    frame.SetTranslation(Distribution->Offset);
    M4D birth;
    if (const M4D* b = BirthMatrix(&birth, true))
        M4DMultiply(frame, &frame, *b);
    if (placement)
        M4DMultiply(frame, &frame, *placement);
    // A circle around the y axis at height y, in 24 straight pieces. Each piece works out both of
    // its ends, and the last one ends at a full turn, where the first began.
    auto ring = [&](float radius, float y) {
        constexpr int kSegments = 24;
        for (int i = 0; i < kSegments; ++i) {
            const float a0 = 6.2831855f * float(i) / kSegments, a1 = 6.2831855f * float(i + 1) / kSegments;
            DrawLineTransformed(frame, V3D(radius * std::cos(a0), y, radius * std::sin(a0)),
                                V3D(radius * std::cos(a1), y, radius * std::sin(a1)), kGreen);
        }
    };
    switch (type) {
    case PARTICLE_DISTRIBUTION_SPHERE: {
        const auto* d = static_cast<const CParticleDistributionSphere*>(Distribution);
        DrawWireSphere(frame, V3D(0, 0, 0), d->RadiusMin, kGreen, 8, 12);
        DrawWireSphere(frame, V3D(0, 0, 0), d->RadiusMax, kGreen, 8, 12);
        break;
    }
    case PARTICLE_DISTRIBUTION_BOX: {
        const auto* d = static_cast<const CParticleDistributionBox*>(Distribution);
        DrawWireBox(frame, d->SizeMin, d->SizeMax, kGreen);
        break;
    }
    case PARTICLE_DISTRIBUTION_CIRCLE: {
        const auto* d = static_cast<const CParticleDistributionCircle*>(Distribution);
        ring(d->RadiusMin, 0);
        ring(d->RadiusMax, 0);
        break;
    }
    case PARTICLE_DISTRIBUTION_CILINDER: {
        const auto* d = static_cast<const CParticleDistributionCilinder*>(Distribution);
        for (float r : {d->RadiusMin, d->RadiusMax}) {
            ring(r, d->LengthMin);
            ring(r, d->LengthMax);
            // Four lines a quarter turn apart join the two rings, one set for each radius.
            for (int i = 0; i < 4; ++i) {
                const float a = 1.5707964f * float(i);
                DrawLineTransformed(frame, V3D(r * std::cos(a), d->LengthMin, r * std::sin(a)),
                                    V3D(r * std::cos(a), d->LengthMax, r * std::sin(a)), kGreen);
            }
        }
        break;
    }
    case PARTICLE_DISTRIBUTION_LINE: {
        const auto* d = static_cast<const CParticleDistributionLine*>(Distribution);
        DrawLineTransformed(frame, d->PositionMin, d->PositionMax, kGreen);
        break;
    }
    case PARTICLE_DISTRIBUTION_HEMISPHERE: {
        const auto* d = static_cast<const CParticleDistributionHemiSphere*>(Distribution);
        for (float r : {d->RadiusMin, d->RadiusMax}) {
            ring(r, 0);
            constexpr int kArcs = 4, kSteps = 8;
            for (int k = 0; k < kArcs; ++k) {
                // Each arc is half a circle over the top, from one side of the ring to the other.
                // Four of them, turned by 45 degrees each, therefore meet the ring at eight
                // points.
                const float around = 3.1415927f * float(k) / kArcs;
                for (int i = 0; i < kSteps * 2; ++i) {
                    // The angle runs from 0 to half a turn, so its sine, the height, does not go
                    // below 0: only the upper half is drawn.
                    const float b0 = 3.1415927f * float(i) / (kSteps * 2),
                                b1 = 3.1415927f * float(i + 1) / (kSteps * 2);
                    const V3D p0(r * std::cos(b0) * std::cos(around), r * std::sin(b0),
                                 r * std::cos(b0) * std::sin(around));
                    const V3D p1(r * std::cos(b1) * std::cos(around), r * std::sin(b1),
                                 r * std::cos(b1) * std::sin(around));
                    DrawLineTransformed(frame, p0, p1, kGreen);
                }
            }
        }
        break;
    }
    default:
        // A type without a drawing of its own gets no axes either.
        return;
    }
    // The axes of the frame, 20 units long, show the rotation that a sphere or ring alone would
    // not.
    DrawLineTransformed(frame, V3D(0, 0, 0), V3D(20, 0, 0), kGreen);
    DrawLineTransformed(frame, V3D(0, 0, 0), V3D(0, 20, 0), kGreen);
    DrawLineTransformed(frame, V3D(0, 0, 0), V3D(0, 0, 20), kGreen);
}

} // namespace PS
