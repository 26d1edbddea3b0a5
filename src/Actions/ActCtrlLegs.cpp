// Leg adjustment and angle modifiers of the action controller.
//
// Every 0.2 s of (clamped) step time the ground is probed under both feet;
// the lower foot sets the model's height offset and each foot's lift above
// it becomes the time of its foot-row node modifier through the class's foot
// lift tables. Three followers approach these targets smoothly every step.
// The angle modifiers turn up to six nodes by the view input, scaled by the
// angle set the current action selects and blended when that set changes.
#include "Actions/ActCtrl.h"

#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"

#include <cfloat>
#include <cmath>

extern float g_CharLegsFBL, g_CharDispFBL, g_CharFootsLeftTest, g_CharFootsRightTest;
extern int g_CharLegShowLog;

namespace {
constexpr int kAngleModifiers = 6;
constexpr int kNodeModifiers = 4;
constexpr float kLegProbeTime = 0.2f;
// A 0.3 s hitch therefore moves the followers and the probe timer by only 0.05 s, and the legs lag
// behind real time instead of jumping.
constexpr float kMaxLegStep = 0.05f;

float Clamp01(float v) {
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}
} // namespace

void cActCtrl::ResetLegs() {
    for (CFBLFloat& f : m_legs)
        f.Reset();
}

// All four modifiers are created together on the first valid request and take the class current at
// that moment as their owner. An index outside 0 to 3 gives null and creates nothing. UpdateLegs
// moves no leg until this has run once.
cNodeModifier* cActCtrl::GetNodeModifier(int n) {
    if (n < 0 || n >= kNodeModifiers)
        return nullptr;
    if (!m_nodeMods) {
        m_nodeMods.reset(new cNodeModifier[kNodeModifiers]);
        for (int i = 0; i < kNodeModifiers; ++i)
            m_nodeMods[i].owner = GetActClass();
    }
    return &m_nodeMods[n];
}

// Returns false and leaves *out alone before the first UpdateModifiers call or for a bad index. A
// true result can still carry -FLT_MAX in each component, which marks a slot that no node has
// written yet.
bool cActCtrl::GetModifierOutput(int i, V3D* out) const {
    if (!m_modOutputs || i < 0 || i >= kAngleModifiers)
        return false;
    *out = m_modOutputs[i];
    return true;
}

void cActCtrl::UpdateLegs(float dt) {
    // (a NaN step counts as the longest, as with fmin)
    dt = dt < kMaxLegStep ? dt : kMaxLegStep;
    // Counts before the early returns below, so time spent without lift tables or modifiers is
    // included and the first eligible step can probe at once.
    m_legTimer += dt;
    cActClass* c = GetActClass();
    if (!c || !c->HasFootLiftTables())
        return;
    cActionMove* a = m_channels[0].active ? m_channels[0].action : nullptr;
    if (a)
        for (CFBLFloat& f : m_legs)
            f.speed = a->LegsSpeed * g_CharDispFBL;
    if (!m_nodeMods)
        return;
    for (int r = 2; r < 4; ++r) {
        m_nodeMods[r].speed = 1.0f;
        m_nodeMods[r].centre = 1.0f;
    }
    // The targets go to zero but the followers still run below, so the legs ease back rather than
    // snap. The timer is not reset here, so probing resumes promptly afterwards.
    if ((m_owner && m_owner->IsActFalling()) || !a || a->FKMethod == 0) {
        for (CFBLFloat& f : m_legs)
            f.target = 0.0f;
    } else if (m_legTimer > kLegProbeTime) {
        m_legTimer = 0.0f;
        ComputeLegTargets(c, a);
    }
    m_legs[LEG_HEIGHT].Update(dt);
    m_legs[LEG_0].Update(dt);
    m_legs[LEG_1].Update(dt);
    YModelDisp = m_legs[LEG_HEIGHT].value;
    m_nodeMods[2].time = Clamp01(m_legs[LEG_0].value);
    m_nodeMods[3].time = Clamp01(m_legs[LEG_1].value);
}

void cActCtrl::ComputeLegTargets(cActClass* c, cActionMove* a) {
    const V3D pos = m_owner ? m_owner->GetActPosition() : V3D();
    const V3D angles = m_owner ? m_owner->GetActAngles() : V3D();
    const float base = pos.y - (m_owner ? m_owner->GetActFloorDist() : 0.0f);
    CModeloHandle* model = m_owner ? m_owner->GetActModel() : nullptr;
    // Starts at zero and only goes down, so the model can be lowered but not raised. With floor
    // offsets of -10 and -4 the height target is -10, and the lift tables are asked for 0 and 6.
    float lowest = 0.0f;
    float offset[2] = {0.0f, 0.0f};
    // A method the table does not know falls back to the character's own position.
    V3D point = pos;
    for (int leg = 0; leg < 2; ++leg) {
        const int node = leg == 0 ? c->LeftFootNode : c->RightFootNode;
        M4D m;
        switch (a->FKMethod) {
        case 1: {
            float p0 = 0.0f, p1 = 0.0f;
            c->GetFootPosCheck().Get(m_owner ? m_owner->GetActSuffix() : "", leg, &p0, &p1);
            // Rotates the pair (p0, p1) into the world by the yaw. At yaw 0 the turn is 90
            // degrees, so p0 runs along +z and p1 along -x; at a yaw of 90 degrees they run along
            // +x and +z.
            const float turn = float(M_PI / 2.0) - angles.y;
            const float cs = std::cos(turn), sn = std::sin(turn);
            point = V3D(pos.x + p0 * cs - p1 * sn, pos.y, pos.z + p0 * sn + p1 * cs);
            break;
        }
        case 2:
            if (model && model->GetNodeMatrix(&m, node, nullptr))
                point = m.GetTranslation();
            break;
        case 3:
            if (model && model->GetNodeMatrix(&m, node, nullptr)) {
                V3D toe;
                V3DRotateEuler(&toe, V3D(0.0f, 0.0f, -40.0f), angles);
                point = m.GetTranslation() + toe;
            }
            break;
        default:
            break;
        }
        // Only x and z come from the foot. The probe is centred on floor level, so the animated
        // height of the foot does not shift it.
        const V3D from(point.x, base + c->FootCheck, point.z), to(point.x, base - c->FootCheck, point.z);
        V3D hit = to;
        bool found = WorldLine3DTest(from, to, &hit, nullptr, m_owner ? m_owner->GetActWorldMask() : ~0u);
        if (!found)
            hit = to;
        V3D entityHit = hit;
        if (m_owner && m_owner->ActLineEntities(from, hit, &entityHit)) {
            hit = entityHit;
            found = true;
        }
        const float d = hit.y + (leg == 0 ? g_CharFootsLeftTest : g_CharFootsRightTest) - base;
        // A miss cannot lower the model, but its offset, taken at the bottom of the probe, still
        // goes to the lift table: with FootCheck 30, no test offsets and lowest at 0, the table is
        // asked for -30.
        if (found && d < lowest)
            lowest = d;
        offset[leg] = d;
    }
    m_legs[LEG_HEIGHT].target = lowest;
    m_legs[LEG_0].target = c->GetLeftFootLift(offset[0] - lowest);
    m_legs[LEG_1].target = c->GetRightFootLift(offset[1] - lowest);
    if (g_CharLegShowLog > 0)
        DebugPrintf("LEGS %s: height %f, left %f, right %f\n", m_owner ? m_owner->GetActOwnerName() : "", lowest,
                    m_legs[LEG_0].target, m_legs[LEG_1].target);
}

void cActCtrl::UpdateModifiers(float x, float y, float dt) {
    if (!m_modOutputs) {
        m_modOutputs.reset(new V3D[kAngleModifiers]);
        for (int i = 0; i < kAngleModifiers; ++i)
            m_modOutputs[i] = V3D(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    }
    if (!m_angleMods)
        m_angleMods.reset(new cAngleModifier[kAngleModifiers]);
    cActClass* c = GetActClass();
    cActionMove* a = m_channels[0].active ? m_channels[0].action : nullptr;
    if (!c)
        return;
    cTurnNodeTable& table = c->GetTurnNodes();
    const int entries = std::min(table.GetCount(), kAngleModifiers);
    // A node of -1 ends the list, so entries after it are ignored.
    auto entryNode = [&](int j) { return table.GetItem(j)->node; };

    // Sets outside the eight pairs select none.
    int s = a ? a->NodeModifier : -1;
    if (s < -1 || s >= CNodeAngleModifier::PAIRS)
        s = -1;
    if (s != m_angleSet) {
        // The new pair blends in from the old target. A finished blend of 1 restarts at 0, while
        // one interrupted at 0.3 starts again at 0.7.
        m_angleBlend = 1.0f - m_angleBlend;
        m_angleSet = s;
        for (int j = 0; j < entries && entryNode(j) != -1; ++j) {
            cAngleModifier& m = m_angleMods[j];
            m.from[0] = m.to[0];
            m.from[1] = m.to[1];
            for (int k = 0; k < 2; ++k)
                m.to[k] = m.gain[k] = s < 0 ? 0.0f : table.GetItem(j)->pairs[s][k];
        }
    }
    m_angleBlend += (a ? a->AngleModifierSpeed : 0.0f) * dt;
    float w = 1.0f;
    if (m_angleBlend >= 1.0f) {
        m_angleBlend = 1.0f;
    } else {
        // Smoothstep applied twice, for a gentle start and end: 0.25 gives g = 0.15625 and a w of
        // about 0.066, while 0.5 stays 0.5.
        const float b = m_angleBlend;
        const float g = b * b * (3.0f - 2.0f * b);
        w = g * g * (3.0f - 2.0f * g);
    }
    CModeloHandle* model = m_owner ? m_owner->GetActModel() : nullptr;
    for (int j = 0; j < entries && entryNode(j) != -1; ++j) {
        cAngleModifier& m = m_angleMods[j];
        m.Update(w, dt);
        const V3D angle(x * m.gain[0] + m.pulse[0], y * m.gain[1] + m.pulse[1], 0.0f);
        // The angle is added to the rotation the model already has, and this entry's slot in
        // m_modOutputs stays unwritten.
        if (entryNode(j) == CNodeAngleModifier::WHOLE_MODEL) {
            if (model)
                model->SetRotation(model->GetRotation() + angle);
        } else {
            if (model)
                model->SetNodeRotation(entryNode(j), 0, angle);
            m_modOutputs[j] = angle;
        }
    }
    if (m_nodeMods)
        for (int i = 0; i < kNodeModifiers; ++i)
            m_nodeMods[i].Apply(i, model, c, std::fmin(dt, 0.01f));
}
