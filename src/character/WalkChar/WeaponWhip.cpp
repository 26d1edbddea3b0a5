/*
 * Moves a character's whip one step at a time and turns its swing into script calls.
 * UpdateWalkCharWhip leads to Update, where ReadFrame fills a sWhipFrame and Step consumes it:
 * AdaptToHit bends the points, CheckWallCollision casts rays to them, the tip's velocity is
 * derived, and TestHitEvent runs for the event pairs that have passed. TestHitEvent builds its
 * sweep from poses stored in the action's events and needs nUsedPoints, m_hitNode, m_adapted and
 * velocity set beforehand. TestPreHits sends a whole action through it with the last three as the
 * latest Step left them.
 */
#include "character/WalkChar/WeaponWhip.h"

#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/FrontEndGeometry.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Geometry.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/DynamicElement.h"
#include "PhysX/RagdollContainer.h"
#include "PhysX/RigidBody.h"
#include "World/World.h"
#include "character/WalkChar/TcbCurve.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

const unsigned kLevelGroups = 6;

// Ignores case. A null name matches nothing, so an accessor given one falls through to
// cBaseScriptType.
bool Is(const char* a, const char* b) {
    return a && strcasecmp(a, b) == 0;
}

// A zero vector comes back unchanged instead of causing a division by zero, so callers get a zero
// direction for a degenerate triangle or a point at the owner's position.
V3D Unit(const V3D& v) {
    const float l = v.Length();
    return l > 0.0f ? v * (1.0f / l) : v;
}

V3D Cross(const V3D& a, const V3D& b) {
    V3D out;
    V3DCross(&out, a, b);
    return out;
}

// Both outputs are overwritten even when nothing is hit; only the return value tells whether they
// describe a contact.
bool LevelHit(cWalkCharEntity* owner, const V3D& from, const V3D& to, V3D* point, sPhysicsLineHit* hit) {
    V3D p;
    sPhysicsLineHit record{};
    const bool found = WorldLine3DPhysicsTest(from, to, &p, &record, owner && owner->IsPlayer(), kLevelGroups);
    if (point)
        *point = p;
    if (hit)
        *hit = record;
    return found;
}

V3D PositionOf(const cEntity* e) {
    V3D p;
    e->GetPosition(&p);
    return p;
}

// Writes out only on success. Callers rely on this by presetting a fallback, such as the zero
// hitNode in ReadFrame.
bool NodeOf(cEntity* e, int node, V3D* out) {
    CModeloHandle* model = node >= 0 && e ? e->GetModelHandle() : nullptr;
    M4D m;
    if (!model || !model->GetNodeMatrix(&m, node, nullptr))
        return false;
    *out = m.GetTranslation();
    return true;
}

// The type check has to come before the static_cast, which verifies nothing itself. Entities
// without life yield null.
const cActClass* ClassOf(const cEntity* e) {
    if (!e || !e->IsTypeHash(EntityType::WithLife))
        return nullptr;
    return static_cast<const cWithLifeEntity*>(e)->GetActClass();
}

bool IsHuge(const cEntity* e) {
    const cActClass* c = ClassOf(e);
    return c && c->HugeChar;
}

// A missing variable or a failed read counts as level 0, which keeps the debug view off.
int CombatDebugLevel() {
    int v = 0;
    cGvar* g = FindGvar("CombatDebug");
    return g && g->AccessInt("Value", &v, false) ? v : 0;
}

// The axes a and b must be perpendicular unit vectors for a true circle. Piece 3 of 12 gives a
// quarter turn, so that point lies at c + b * r.
void DrawCircle(const V3D& c, float r, const V3D& a, const V3D& b, uint32_t colour) {
    const int pieces = 12;
    V3D prev = c + a * r;
    for (int i = 1; i <= pieces; ++i) {
        const float w = 6.2831853f * float(i) / float(pieces);
        const V3D next = c + (a * std::cos(w) + b * std::sin(w)) * r;
        EngineDrawLine3D(prev, next, colour);
        prev = next;
    }
}

void DrawSphere(const V3D& c, float r, uint32_t colour) {
    DrawCircle(c, r, V3D(1, 0, 0), V3D(0, 1, 0), colour);
    DrawCircle(c, r, V3D(1, 0, 0), V3D(0, 0, 1), colour);
    DrawCircle(c, r, V3D(0, 1, 0), V3D(0, 0, 1), colour);
}

void DrawCurveThroughPoints(const V3D* points, int count, uint32_t colour) {
    if (count < 2)
        return;
    TcbCurve curve;
    curve.Build(points, count, false, 0.0f, 0.0f, 0.0f);
    // The early return keeps the divisor above zero. Four points give a step of 1/3, one curve
    // segment per pair of neighbours.
    curve.SetStep(1.0f / float(count - 1));
    V3D prev = curve.Evaluate(0.0f);
    for (int i = 1; i <= 24; ++i) {
        const V3D next = curve.Evaluate(float(i) / 24.0f);
        EngineDrawLine3D(prev, next, colour);
        prev = next;
    }
}

void DrawTriangleBothSides(const V3D* t, uint32_t colour) {
    EngineDrawTriangle3D(t[0], t[1], t[2], colour);
    // The reversed winding keeps the triangle visible from behind if the renderer culls back
    // faces.
    EngineDrawTriangle3D(t[0], t[2], t[1], colour);
}

// Moves the triangle along its own normal; a negative distance moves it to the other side. A
// triangle without area has a zero normal and is copied in place.
void Shifted(const V3D* tri, float by, V3D* out) {
    const V3D n = Unit(Cross(tri[1] - tri[0], tri[2] - tri[0])) * by;
    for (int k = 0; k < 3; ++k)
        out[k] = tri[k] + n;
}

} // namespace

// Script members ---------------------------------------------------------------------

bool cWeaponWhip::AccessInt(const char* name, int* value, bool set) {
    // A value written to nUsedPoints lasts only until the next Step or TestPreHits, which set it
    // again from the action.
    int* field = Is(name, "nUsedPoints") ? &nUsedPoints : (Is(name, "hitCounter") ? &hitCounter : nullptr);
    if (!field)
        return cBaseScriptType::AccessInt(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

bool cWeaponWhip::AccessFloat(const char* name, double* value, bool set) {
    if (!Is(name, "checkTime"))
        return cBaseScriptType::AccessFloat(name, value, set);
    if (set)
        checkTime = float(*value);
    else
        *value = checkTime;
    return true;
}

bool cWeaponWhip::AccessString(const char* name, const char** value, bool set) {
    cPy_Function* f = Is(name, "OnWallCollide") ? &OnWallCollide : (Is(name, "OnHit") ? &OnHit : nullptr);
    if (!f)
        return cBaseScriptType::AccessString(name, value, set);
    if (set)
        return f->SetFunc(*value);
    *value = f->GetName();
    return true;
}

bool cWeaponWhip::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    V3D* v = Is(name, "precHitPos") ? &precHitPos
                                    : (Is(name, "velocity") ? &velocity : (Is(name, "deltaHitPos") ? &deltaHitPos : nullptr));
    if (!v)
        return cBaseScriptType::AccessVector3(name, x, y, z, set);
    if (set)
        *v = V3D(float(*x), float(*y), float(*z));
    else {
        *x = v->x;
        *y = v->y;
        *z = v->z;
    }
    return true;
}

bool cWeaponWhip::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    const bool target = Is(name, "oTarget");
    if (!target && !Is(name, "oAttached"))
        return cBaseScriptType::AccessObject(name, value, set);
    EntityRef& ref = target ? m_target : m_attached;
    if (!set) {
        *value = ref.Get();
        return true;
    }
    // An object that is not an entity is refused before the reference is touched, so the old link
    // stays. A null value clears the link.
    cEntity* e = *value ? dynamic_cast<cEntity*>(*value) : nullptr;
    if (*value && !e)
        return false;
    if (!e)
        ref.Reset();
    else if (target)
        SetTarget(e);
    else
        SetAttached(e);
    return true;
}

int cWeaponWhip::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (Is(name, "TestPreHits")) {
        if (!args)
            return 1; // the method exists
        TestPreHits();
        return 0;
    }
    return cBaseScriptType::CallFunction(name, args, state);
}

void cWeaponWhip::SetTarget(cEntity* entity) {
    m_target.Reset();
    if (!entity)
        return;
    entity->AttachRef(&m_target);
    // The aim offset belongs to one target. The name is remembered through a null target, so
    // aiming at the same name again keeps deltaHitPos, while another name clears it.
    if (m_lastTarget != entity->GetName()) {
        deltaHitPos = V3D();
        m_lastTarget = std::string(entity->GetName()).substr(0, NAME_LIMIT);
    }
}

void cWeaponWhip::SetAttached(cEntity* entity) {
    m_attached.Reset();
    if (entity)
        entity->AttachRef(&m_attached);
}

// The step ------------------------------------------------------------------------------

bool cWeaponWhip::NodePosition(int node, V3D* out) const {
    return NodeOf(owner, node, out);
}

int cWeaponWhip::UsedPoints(const cActionMove* action) {
    // Keeps the count in 1..MAX_POINTS, because it is used to index arrays of that size and n - 1
    // must be a valid index: 6 becomes 4 and 0 becomes 1. No action means all points.
    int n = action ? action->WhipControlPoints : MAX_POINTS;
    if (n > MAX_POINTS || n < 1) {
        // This runs on each step, so the warning is printed only when the offending action differs
        // from the last one warned about.
        if (action != m_warnedAction) {
            m_warnedAction = action;
            DebugPrintf("WARNING : whip action %s has %d control points, %d are used\n", action->GetName(), n,
                        n > MAX_POINTS ? MAX_POINTS : 1);
        }
        n = n > MAX_POINTS ? MAX_POINTS : 1;
    }
    return n;
}

bool cWeaponWhip::ReadFrame(sWhipFrame* frame) {
    cActCtrl* ctrl = owner ? owner->GetActCtrl() : nullptr;
    const cActChannel* channel = ctrl ? ctrl->GetChannel(0) : nullptr;
    const cActClass* c = owner ? owner->GetActClass() : nullptr;
    if (!channel || !channel->action || !c)
        return false;
    frame->action = channel->action;
    frame->actionName = channel->action->GetName();
    frame->animTime = channel->animTime;
    const int n = UsedPoints(frame->action);
    for (int i = 0; i < n; ++i) {
        const int node = c->GetWhipNode(i);
        // One missing node drops the whole frame, since a chain with a hole could not be bent or
        // swept.
        if (node < 0 || !NodePosition(node, &frame->animated[i])) {
            DebugPrintf("missing node in %s (bUseWhip = true)\n", owner->GetName());
            return false;
        }
    }
    // Stays zero unless the action aims and the node can be read. Step stores it as the point that
    // AdaptToHit moves onto the goal.
    frame->hitNode = V3D();
    if (c->HitNode >= 0 && (frame->action->WhipPrecissionHit || frame->action->WhipWallHitAdapt))
        NodePosition(c->HitNode, &frame->hitNode);
    return true;
}

// When the frame can't be read, nothing is stepped: points, velocity and event progress keep their
// values from the last good step.
void cWeaponWhip::Update(float dt) {
    sWhipFrame frame;
    if (ReadFrame(&frame))
        Step(frame, dt);
}

void cWeaponWhip::Step(const sWhipFrame& frame, float dt) {
    const cActionMove* action = frame.action;
    nUsedPoints = UsedPoints(action);
    const int n = nUsedPoints;
    for (int i = 0; i < MAX_POINTS; ++i)
        m_animated[i] = frame.animated[i];
    m_hitNode = frame.hitNode;
    // Must happen before AdaptToHit overwrites m_adapted, because the velocity is the difference
    // between the two.
    for (int i = 0; i < n; ++i)
        m_prevAdapted[i] = m_adapted[i];
    AdaptToHit(action, m_animated, m_hitNode, m_adapted);
    // Runs before velocity is recomputed below, so OnWallCollide receives the value left by the
    // previous step.
    CheckWallCollision(action, m_adapted);

    cWorld* world = GetWorld();
    const float speed = world ? world->GetTimerSpeed() : 1.0f;
    // A paused clock leaves the tip still rather than dividing by zero.
    velocity = speed > 0.0f ? (m_adapted[n - 1] - m_prevAdapted[n - 1]) * (dt / (speed * speed)) : V3D();

    if (cEntity* attached = m_attached.Get()) {
        const V3D& tip = m_adapted[n - 1];
        if (attached->IsTypeHash(EntityType::PxBodyPhysics)) {
            cPxBodyPhysics* body = static_cast<cPxBodyPhysics*>(attached);
            // A kinematic body ignores forces and goes where it is placed, so the simulation does
            // not pull it off the tip.
            body->SetKinematic(true);
            body->SetPosition(tip);
        } else if (attached->IsTypeHash(EntityType::WalkChar)) {
            const cActClass* c = owner ? owner->GetActClass() : nullptr;
            V3D grab;
            if (c && c->GrabNode >= 0 && NodePosition(c->GrabNode, &grab)) {
                const float lift = static_cast<cWalkCharEntity*>(attached)->GetYModelDisp();
                // Keeps the offset the grab node has from the animated tip and takes off the
                // model's vertical displacement. With the bent tip at height 50, the grab node 10
                // below the animated tip and a lift of 5, the character is set at height 35.
                attached->SetPosition(tip + (grab - m_animated[n - 1]) - V3D(0.0f, lift, 0.0f));
            }
        }
    }

    // Hit-check events: a new or restarted action starts again at its first event.
    const float t = frame.animTime;
    const char* name = frame.actionName ? frame.actionName : "";
    // Time running backwards catches an action that restarts under the same name, for example from
    // 0.8 to 0.1. The pointer test catches a different action object with an equal name.
    if (m_lastAction != name || t < m_lastAnimTime || m_pendingAction != action) {
        const cActClass* c = owner ? owner->GetActClass() : nullptr;
        // The stored pointer may outlive its action, so it is only compared here. It counts as
        // alive if it is the current action or if the class still finds that very object under the
        // remembered name; only then is it dereferenced below.
        const bool oldAlive = m_pendingAction && (m_pendingAction == action ||
                                                 (c && c->FindAction(m_lastAction.c_str()) == m_pendingAction));
        const std::vector<sHitCheck>* events = action ? &action->GetHitChecks() : nullptr;
        // A new action whose first event comes almost at once continues the swing, so the old
        // action's open pair is tested before it is dropped. Otherwise that last stretch goes
        // untested.
        if (oldAlive && events && !events->empty() && (*events)[0].time < 0.04f &&
            m_pending + 1 < m_pendingAction->GetHitChecks().size())
            TestHitEvent(m_pendingAction, m_pending, &OnHit, false);
        else
            m_swingActive = false;
        m_pendingAction = action;
        m_pending = 0;
        m_lastAction = std::string(name).substr(0, NAME_LIMIT);
    }
    if (action) {
        const std::vector<sHitCheck>& events = action->GetHitChecks();
        // A pair is swept once its second event has passed. With events at 0.10, 0.15 and 0.20 and
        // t = 0.17, pair 0 is tested and pair 1 waits. The loop lets a long step catch up on
        // several pairs.
        while (m_pending + 1 < events.size() && events[m_pending + 1].time < t) {
            m_swingActive = true;
            TestHitEvent(action, m_pending, &OnHit, false);
            ++m_pending;
        }
    }
    m_lastAnimTime = t;
    // Cleared after all sweeps of the step, not between them, so that overlapping pairs don't
    // report the same entity twice.
    m_hits.clear();
}

// Bends the points so that T lands on a goal G while point 0 stays put. Each early return leaves
// out as a plain copy of in. It also updates precHitPos and deltaHitPos, so calls are not free of
// side effects.
void cWeaponWhip::AdaptToHit(const cActionMove* action, const V3D* in, const V3D& T, V3D* out) {
    const int n = nUsedPoints;
    for (int i = 0; i < n; ++i)
        out[i] = in[i];
    if (!action || !owner)
        return;
    const V3D P0 = in[0];
    const V3D ownerPos = PositionOf(owner);
    V3D levelPoint;
    // With point 3 this close to point 0 the chain is not stretched out, and it keeps its animated
    // shape.
    if ((in[3] - P0).Length() <= 5.0f)
        return;
    // Without an aiming mode the chain bends only if the level blocks the line from the owner to
    // T. That same ray fills levelPoint, the goal used in the last branch below.
    if (action->WhipPrecissionHit == 0 &&
        !(action->WhipWallHitAdapt && LevelHit(owner, ownerPos, T, &levelPoint, nullptr)))
        return;
    const float D = (T - P0).Length();
    if (D <= 0.0f)
        return;
    const V3D F = (T - P0) * (1.0f / D);
    V3D G;
    cEntity* target = m_target.Get();
    const int mode = action->WhipPrecissionHit;
    if (mode > 0 && target) {
        const V3D tp = PositionOf(target);
        if (mode == 1) {
            G = tp;
        } else if (mode == 2) {
            V3D toTarget, toHit;
            V3DToAngles(&toTarget, tp - P0);
            V3DToAngles(&toHit, T - P0);
            // Follows the target only in the x angle, within 0.35 radians either way; the other
            // angles and the distance D stay those of the animated hit point. A target at 0.6 is
            // treated as 0.35.
            const V3D angles(std::clamp(toTarget.x, -0.35f, 0.35f), toHit.y, toHit.z);
            V3D d;
            V3DRotateEuler(&d, V3D(0.0f, 0.0f, D), angles);
            G = P0 + d;
        } else if (mode == 3) {
            const cActClass* c = owner->GetActClass();
            // Starts at T so that an unreadable grab node cancels out below and the goal is simply
            // the target's position. Otherwise the goal is offset so that the grab node, not the
            // hit node, meets the target.
            V3D grab = T;
            if (c && c->GrabNode >= 0)
                NodePosition(c->GrabNode, &grab);
            G = tp + T - grab;
        } else {
            const cActClass* tc = target->IsTypeHash(EntityType::WalkChar) ? ClassOf(target) : nullptr;
            // NodeOf leaves G alone when it fails, so a target without a usable hook node falls
            // back to its position.
            if (!(tc && tc->HookNode >= 0 && NodeOf(target, tc->HookNode, &G)))
                G = tp;
        }
        G = G + deltaHitPos;
        // Remembered so that the chain keeps aiming at the same place once the target is gone. It
        // already contains deltaHitPos, which is why the branch below uses it without adding the
        // offset.
        precHitPos = G;
    } else if (mode > 0) {
        if (precHitPos.Length() > 0.1f) {
            G = precHitPos;
            deltaHitPos = V3D();
        } else {
            LevelHit(owner, ownerPos, T, &G, nullptr);
        }
    } else {
        G = levelPoint;
    }
    if (n < 2)
        return;
    const float U = (G - P0).Length();
    // Ratio of the wanted reach to the animated one; 2 means the goal is twice as far from point 0
    // as T is.
    const float k = U / D;
    const float R = float(action->WhipNoAdaptionDist);
    for (int i = 1; i < n; ++i) {
        const V3D P = in[i];
        const float s = V3DDot(F, P - P0);
        const V3D S = P0 + k * (P - P0);
        const float t = k * s;
        // Points level with or behind point 0 are not bent. The test on U also protects the
        // division in the next step.
        if (t <= 0.0f || U <= 0.0f) {
            out[i] = P;
            continue;
        }
        const float w = 1.0f - t / U;
        // The part along F is turned onto the line to G, and the sideways part is scaled from 1 at
        // point 0 to k at T. With P0 at the origin, T = (100,0,0), G = (0,0,200) and P =
        // (50,10,0): s = 50, t = 100, w = 0.5, and Q = (0,15,100), halfway to G with the bulge
        // grown from 10 to 15.
        V3D Q = S + w * ((P - S) - F * (s - t)) + (s / D) * (G - P0) - F * t;
        if (R > 0.1f) {
            // Blends toward a plain shift by G - T, which keeps the animated shape near the tip.
            // With D = 100 and R = 20, a point at t = 40 is half shifted and from t = 80 on fully
            // shifted. If R covers the whole reach, each bent point is just shifted.
            const float e = D - R <= 0.0f ? 1.0f : std::clamp(t / (D - R), 0.0f, 1.0f);
            Q = Q + e * (P - T + G - Q);
        }
        out[i] = Q;
    }
}

// Rays start at the owner's position, not at point 0 of the chain, and each blocked point makes
// its own call, so one step can report several contacts.
void cWeaponWhip::CheckWallCollision(const cActionMove* action, const V3D* points) {
    if (!action || !action->WhipWallCol || !owner)
        return;
    const V3D from = PositionOf(owner);
    for (int i = 1; i < nUsedPoints; ++i) {
        const V3D u = Unit(points[i] - from);
        V3D point;
        sPhysicsLineHit hit{};
        if (!LevelHit(owner, from, points[i] + u * WhipConfig().ColOffset, &point, &hit))
            continue;
        if (!OnWallCollide.IsSet())
            continue;
        OnWallCollide.PushFloat(point.x);
        OnWallCollide.PushFloat(point.y);
        OnWallCollide.PushFloat(point.z);
        OnWallCollide.PushFloat(hit.plane.x);
        OnWallCollide.PushFloat(hit.plane.y);
        OnWallCollide.PushFloat(hit.plane.z);
        OnWallCollide.PushFloat(velocity.x);
        OnWallCollide.PushFloat(velocity.y);
        OnWallCollide.PushFloat(velocity.z);
        OnWallCollide.PushInt(hit.material);
        OnWallCollide.Call(false);
    }
}

// Hit tests -------------------------------------------------------------------------------

bool cWeaponWhip::TestBox(const cActionMove* action, const V3D& centre, const V3D& half) const {
    // Thickness is imitated by testing the sweep triangles as two sheets, one at CheckWidth on
    // either side. Up to a width of 1 the bare triangle is enough.
    const float width = action ? action->CheckWidth : 0.0f;
    for (const V3D* tri : {m_triA, m_triB}) {
        if (width <= 1.0f) {
            if (TriangleBoxOverlap(centre, half, tri))
                return true;
            continue;
        }
        V3D moved[3];
        Shifted(tri, width, moved);
        if (TriangleBoxOverlap(centre, half, moved))
            return true;
        Shifted(tri, -width, moved);
        if (TriangleBoxOverlap(centre, half, moved))
            return true;
        // Above 40 the sheets lie more than 80 apart and a box could fit between them, so the
        // middle is tested as well.
        if (width > 40.0f && TriangleBoxOverlap(centre, half, tri))
            return true;
    }
    return false;
}

// Sweeps the chain from one event to the next and reports what it touches. With preHit the handler
// gets names instead of objects, and the poses are turned toward the owner's target.
void cWeaponWhip::TestHitEvent(const cActionMove* action, size_t event, cPy_Function* handler, bool preHit) {
    if (!action || !owner)
        return;
    const std::vector<sHitCheck>& events = action->GetHitChecks();
    // The last event has no successor to sweep to, so a list of k events yields k - 1 sweeps.
    if (event + 1 >= events.size())
        return;
    const int n = nUsedPoints;
    if (n < 2) {
        // One point sweeps no area.
        if (!m_warnedOnePoint) {
            m_warnedOnePoint = true;
            DebugPrintf("WARNING : whip action %s has one control point: no hit test\n", action->GetName());
        }
        return;
    }
    const sHitCheck& here = events[event];
    const sHitCheck& next = events[event + 1];

    const V3D ownerPos = PositionOf(owner);
    V3D angles = owner->GetAngles();
    cEntity* aimed = owner->GetTargetEntity();
    if (preHit && aimed) {
        V3D a;
        V3DToAngles(&a, PositionOf(aimed) - ownerPos);
        // Aims the stored poses at the target without roll, as the owner may not be facing it yet.
        angles = V3D(a.x, a.y, 0.0f);
    }
    const V3D base = ownerPos + V3D(0.0f, owner->GetYModelDisp(), 0.0f);
    V3D thisPts[MAX_POINTS], nextPts[MAX_POINTS], rotated;
    for (int i = 0; i < MAX_POINTS; ++i) {
        V3DRotateEuler(&rotated, here.whip[i], angles);
        thisPts[i] = base + rotated;
        V3DRotateEuler(&rotated, next.whip[i], angles);
        nextPts[i] = base + rotated;
    }
    V3D thisAdapted[MAX_POINTS], nextAdapted[MAX_POINTS];
    // The stored poses are bent by the same rule as the visible chain, so the tested area matches
    // what is drawn.
    AdaptToHit(action, thisPts, m_hitNode, thisAdapted);
    AdaptToHit(action, nextPts, m_hitNode, nextAdapted);

    const int h = n / 2;
    m_triA[0] = nextAdapted[0];
    m_triA[1] = thisAdapted[n - 1];
    m_triA[2] = nextAdapted[n - 1];
    m_triB[0] = nextAdapted[0];
    // The corner is the middle of the later chain, pushed by half the tip's movement. With four
    // points it starts from the midpoint of points 1 and 2, with two points from that of points 0
    // and 1.
    m_triB[1] = (nextAdapted[n - 1] - thisAdapted[n - 1]) * 0.5f + (nextAdapted[h - 1] + nextAdapted[h]) * 0.5f;
    m_triB[2] = nextAdapted[n - 1];

    cWorld* world = GetWorld();
    if (!world)
        return;
    // Gather first: a handler may query the grid itself.
    std::vector<cEntity*> candidates;
    const V3D half(m_gridHalfSize, m_gridHalfSize, m_gridHalfSize);
    cCollisionGrid& grid = world->GetCollisionGrid();
    for (cEntity* e = grid.BeginQuery(ownerPos - half, ownerPos + half); e; e = grid.NextQueryEntity())
        candidates.push_back(e);

    cEntity* player0 = world->GetPlayer(0);
    cActCtrl* player0Ctrl = player0 ? GetEntityActCtrl(player0) : nullptr;
    // Normal of the plane spanned by the chain and the tip's motion. It stays zero when the tip is
    // still, and the hit point then becomes the box centre itself.
    V3D planeNormal = Cross(m_adapted[3] - m_adapted[0], velocity);
    if (planeNormal.Length() > 0.0f)
        planeNormal = Unit(planeNormal);

    for (cEntity* e : candidates) {
        if (!e->IsTypeHash(EntityType::WithLife) || std::find(m_hits.begin(), m_hits.end(), e) != m_hits.end())
            continue;
        cEntity* hitEntity = e;
        cEntity* tested = e;
        V3D hitPoint;
        bool boxTest = true;
        V3D centre = PositionOf(e), boxHalf;
        // Ordinary characters are tested by their selection box. The owner and huge characters
        // fail this test; huge ones are reached through their dynamic elements further down.
        if (e != owner && e->IsTypeHash(EntityType::WalkChar) && !IsHuge(e)) {
            const cActClass* c = ClassOf(e);
            boxHalf = c ? c->SelectionBox : V3D();
        } else if (e->IsTypeHash(EntityType::PxBodyPhysics)) {
            cPxBodyPhysics* body = static_cast<cPxBodyPhysics*>(e);
            bool mesh = false;
            if (body->AccessBool("bUseWhipCollisionMesh", &mesh, false) && mesh) {
                boxTest = false;
                bool found = false;
                for (int i = 0; i < n && !found; ++i) {
                    const V3D d = nextPts[i] - thisPts[i];
                    const float length = d.Length();
                    V3D normal;
                    // Casts along the path of each point between the two events and stops at the
                    // first contact. These are the stored poses before bending, and a point that
                    // did not move casts nothing.
                    if (length > 0.0f)
                        found = body->RayCast(thisPts[i], d * (1.0f / length), length, &hitPoint, &normal, false);
                }
                if (!found)
                    continue;
            } else {
                if (body->IsRagdollPart()) {
                    cPxRagdollContainer* ragdoll = body->GetRagdoll();
                    // Parts of player 0's own ragdoll are never hit; without a player 0 no ragdoll
                    // part is.
                    if (!player0 || (ragdoll && ragdoll->GetOwner() == player0Ctrl))
                        continue;
                    hitEntity = FindRagdollOwner(body);
                    if (!hitEntity)
                        continue;
                }
                V3D lo, hi;
                if (!body->GetBoundingBox(&lo, &hi))
                    continue;
                boxHalf = (hi - lo) * 0.5f;
            }
        } else if (e->IsTypeHash(EntityType::PxDynamicElement)) {
            cPxDynamicElement* element = static_cast<cPxDynamicElement*>(e);
            if (cEntity* holder = FindRagdollOwner(element)) {
                // Elements of a character that is not huge are skipped, because its selection box
                // already stands for it.
                if (!IsHuge(holder))
                    continue;
                hitEntity = holder;
            }
            V3D lo, hi;
            element->GetWorldBounds(&lo, &hi);
            boxHalf = (hi - lo) * 0.5f;
        } else {
            continue;
        }
        // The check at the top of the loop saw the part, not its owner. Without this one, a
        // ragdoll touched at an arm and a leg would be reported twice.
        if (hitEntity != e && std::find(m_hits.begin(), m_hits.end(), hitEntity) != m_hits.end())
            continue;
        if (boxTest) {
            if (!TestBox(action, centre, boxHalf))
                continue;
            // Projects the box centre onto the swing plane: a centre 30 units off the plane is
            // moved back those 30 units along the normal.
            hitPoint = centre - planeNormal * V3DDot(centre - m_adapted[0], planeNormal);
        }
        if (handler && handler->IsSet()) {
            if (preHit) {
                handler->PushString(owner->GetName());
                handler->PushString(hitEntity->GetName());
            } else {
                handler->PushObject(owner);
                handler->PushObject(hitEntity);
            }
            handler->PushFloat(here.time);
            handler->PushFloat(velocity.x);
            handler->PushFloat(velocity.y);
            handler->PushFloat(velocity.z);
            handler->PushFloat(hitPoint.x);
            handler->PushFloat(hitPoint.y);
            handler->PushFloat(hitPoint.z);
            handler->PushString(tested->GetName());
            // Scripts receive the values in this fixed order, 3, 2, 1, 0, 4, as the last five of
            // 15 arguments. Changing it would silently shift what the handlers read.
            for (int v : {here.values[3], here.values[2], here.values[1], here.values[0], here.values[4]})
                handler->PushInt(v);
            handler->Call(false);
        }
        // Recorded even when no handler is set, so GetHitCount works without scripts.
        m_hits.push_back(hitEntity);
    }
}

void cWeaponWhip::TestPreHits() {
    cActCtrl* ctrl = owner ? owner->GetActCtrl() : nullptr;
    const cActChannel* channel = ctrl ? ctrl->GetChannel(0) : nullptr;
    const cActClass* c = owner ? owner->GetActClass() : nullptr;
    cActionMove* action = channel ? channel->action : nullptr;
    if (!action || !c)
        return;
    nUsedPoints = UsedPoints(action);
    cPy_Function* handler = const_cast<cPy_Function*>(&c->OnPreHit);
    const std::vector<sHitCheck>& events = action->GetHitChecks();
    // Only pairs that end before the animation does are tested, as later ones could not be reached
    // in play. m_hits is kept between pairs, so an entity is announced once per call.
    for (size_t i = 0; i + 1 < events.size() && events[i + 1].time < action->GetAnmTotalTime(); ++i)
        TestHitEvent(action, i, handler, true);
    m_hits.clear();
}

// Debug view ----------------------------------------------------------------------------

void cWeaponWhip::DrawSweep(const cActionMove* action) const {
    const float width = action->CheckWidth;
    const uint32_t colour = 0x80FF4040;
    for (const V3D* tri : {m_triA, m_triB}) {
        // Uses the same width limit as TestBox, so the picture shows the sheets that are tested,
        // apart from the extra middle one for wide actions.
        if (width <= 1.0f) {
            DrawTriangleBothSides(tri, colour);
            continue;
        }
        V3D moved[3];
        Shifted(tri, width, moved);
        DrawTriangleBothSides(moved, colour);
        Shifted(tri, -width, moved);
        DrawTriangleBothSides(moved, colour);
    }
}

void cWeaponWhip::DebugDraw() {
    cActCtrl* ctrl = owner ? owner->GetActCtrl() : nullptr;
    const cActChannel* channel = ctrl ? ctrl->GetChannel(0) : nullptr;
    const cActionMove* action = channel ? channel->action : nullptr;
    if (!action || !action->IsWhip || CombatDebugLevel() <= 2)
        return;
    // Scripts can write any number into nUsedPoints, so it is limited again before it indexes the
    // arrays.
    const int n = std::clamp(nUsedPoints, 1, int(MAX_POINTS));
    DrawCurveThroughPoints(m_adapted, n, 0xFFFFFF00);
    DrawCurveThroughPoints(m_animated, n, 0xFF00FFFF);
    for (int i = 0; i < n; ++i) {
        DrawSphere(m_adapted[i], 2.0f, 0xFFFFFF00);
        DrawSphere(m_animated[i], 2.5f, 0xFF00FFFF);
    }
    DrawSphere(m_adapted[n - 1], 20.0f, 0xFFFF0000);
    const cActClass* c = owner->GetActClass();
    V3D grab;
    if (c && c->GrabNode >= 0 && NodePosition(c->GrabNode, &grab))
        DrawSphere(grab, 6.0f, 0xFF00FF00);
    // The triangles are drawn only after a sweep of this very action and while a pair is still
    // open; otherwise they would show an old swing.
    if (m_swingActive && m_pendingAction == action && m_pending + 1 < action->GetHitChecks().size())
        DrawSweep(action);
}

void DrawWalkCharWhipsDebug() {
    cWorld* world = GetWorld();
    if (!world || CombatDebugLevel() <= 2)
        return;
    for (cEntity* e = world->GetFirstEntity(); e; e = e->GetNextEntity()) {
        if (!e->IsTypeHash(EntityType::WalkChar))
            continue;
        auto* w = static_cast<cWalkCharEntity*>(e);
        const cActClass* c = w->GetActClass();
        if (c && c->UseWhip)
            w->GetWhip().DebugDraw();
    }
}

// The character's step --------------------------------------------------------------------

bool UpdateWalkCharWhip(cWalkCharEntity* character, float dt) {
    const cActClass* c = character ? character->GetActClass() : nullptr;
    cActCtrl* ctrl = c && c->UseWhip ? character->GetActCtrl() : nullptr;
    const cActChannel* channel = ctrl ? ctrl->GetChannel(0) : nullptr;
    // Returns true for a running whip action even if Update then finds a node missing and skips
    // the step.
    if (!channel || !channel->action || !channel->action->IsWhip)
        return false;
    character->GetWhip().Update(dt);
    return true;
}
