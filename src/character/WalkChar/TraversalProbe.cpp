// The walking character's impulse records for its ragdoll, the climb probe,
// the line checks against its embedded actor and its debug view.
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/DebugFont.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "PhysX/RagdollContainer.h"
#include "PhysX/RigidBody.h"
#include "World/World.h"
#include "character/WalkChar/Traversal.h"
#include "character/WalkChar/WalkCharConfig.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>

namespace {

const float kRadToDeg = 57.29578f;

cPxBodyPhysics* PartBody(cEntity* e) {
    return e && e->IsTypeHash(EntityType::PxBodyPhysics) ? static_cast<cPxBodyPhysics*>(e) : nullptr;
}

} // namespace

void cWalkCharEntity::AddShot(const V3D& origin, const V3D& direction, float strength) {
    if (ShotCount >= SHOT_RECORDS)
        return;
    if (ShotCount == 0)
        ShotTime = WorldTime();
    sShotRecord& r = ShotRecords[ShotCount++];
    r.origin = origin;
    r.direction = direction;
    r.strength = strength;
}

void cWalkCharEntity::AddExplosion(const V3D& centre, float radius, float strength) {
    ExplosionCenter = centre;
    ExplosionRadius = radius;
    ExplosionStrength = strength;
    ExplosionTime = WorldTime();
}

void cWalkCharEntity::ApplyExplosionForces() {
    cActCtrl* ctrl = GetActCtrl();
    cRagdollContainer* ragdoll = ctrl ? ctrl->GetRagdoll() : nullptr;
    if (!ragdoll || WorldTime() > ExplosionTime + 0.1f || !(ExplosionRadius > 0.0f))
        return;
    for (cEntity* part : ragdoll->parts) {
        cPxBodyPhysics* body = PartBody(part);
        if (!body)
            continue;
        V3D at;
        body->GetPosition(&at);
        const V3D v = at - ExplosionCenter;
        const float d = v.Length();
        const float f = d < ExplosionRadius ? 1.0f - d / ExplosionRadius : 0.0f;
        // A part at the very centre has no direction to be pushed in.
        if (d > 0.0f)
            body->AddImpulseAtPosition(v * (ExplosionStrength * f / d), at);
    }
}

void cWalkCharEntity::ApplyShotsForces() {
    cActCtrl* ctrl = GetActCtrl();
    cRagdollContainer* ragdoll = ctrl ? ctrl->GetRagdoll() : nullptr;
    if (ShotCount == 0 || !ragdoll)
        return;
    for (int i = 0; i < ShotCount && i < SHOT_RECORDS; ++i) {
        const sShotRecord& r = ShotRecords[i];
        const float length = r.direction.Length();
        // A shot with no direction pushes nothing.
        if (!(length > 0.0f))
            continue;
        const V3D u = r.direction * (1.0f / length);
        for (cEntity* part : ragdoll->parts) {
            cPxBodyPhysics* body = PartBody(part);
            V3D point, normal;
            if (body && body->RayCast(r.origin, u, length + 200.0f, &point, &normal, false)) {
                body->AddImpulseAtPosition(u * r.strength, point);
                break;
            }
        }
    }
}

void cWalkCharEntity::UpdateTraversalProbe(float dt) {
    if (TimeToCheckClimb > 0.0f) {
        // A remainder of rounding counts as run out: 0.3 s of 0.1 s steps is three steps.
        const float left = TimeToCheckClimb - dt;
        TimeToCheckClimb = left > 1e-6f ? left : 0.0f;
        return;
    }
    cActCtrl* ctrl = GetActCtrl();
    cActClass* c = ctrl ? ctrl->GetActClass() : nullptr;
    // A character that hangs already has its hold: the hang event moves it on.
    if (!c || !c->OnClimb.IsSet() || IsHanging(this))
        return;
    V3D p, hold;
    GetPosition(&p);
    float yaw = 0.0f;
    char kind[HOLD_KIND_SIZE] = {};
    bool found = CallClimbTest(this, 0, p, GetAngles().y, &hold, &yaw, kind);
    if (!found && owc.Walk * owc.Walk + owc.Str * owc.Str > 0.1f) {
        kind[0] = 0;
        found = CallClimbTest(this, 0, p, ViewAng.y + DisplAng, &hold, &yaw, kind);
    }
    if (!found)
        return;
    cPy_Function& f = c->OnClimb;
    f.PushString(GetName());
    f.PushFloat(yaw * kRadToDeg);
    f.PushFloat(hold.x);
    f.PushFloat(hold.y);
    f.PushFloat(hold.z);
    f.PushString(kind);
    f.Call(false);
}

bool cWalkCharEntity::ClimbCheck(bool forced, V3D* hold, float* yawDegrees) {
    V3D p;
    GetPosition(&p);
    bClimbTestArg = forced ? 1 : 0;
    float yaw = 0.0f;
    char kind[HOLD_KIND_SIZE] = {};
    const bool found = CallClimbTest(this, 0, p, GetAngles().y, hold, &yaw, kind);
    bClimbTestArg = 0;
    *yawDegrees = yaw * kRadToDeg;
    return found;
}

bool cWalkCharEntity::RayCastEmbeddedActor(const V3D& origin, const V3D& direction, float length, V3D* point,
                                           V3D* normal) const {
    // Without an actor nothing is hit; no walking character is given one yet.
    (void)origin;
    (void)direction;
    (void)length;
    (void)point;
    (void)normal;
    return false;
}

void cWalkCharEntity::DrawDebug(bool flag) {
    V3D p;
    GetPosition(&p);
    if (flag) {
        static cGvar* test = FindGvar("PhysXTestController");
        if (test && static_cast<cIGvar*>(test)->GetValue() && PhysController)
            DrawDebugSphere(p, GetRadius(), 0xffffff00, 10, 0);
        return;
    }
    if (!(p == DebugLastPos)) {
        DebugLastPos = p;
        V3D contact;
        DebugInCollision = WorldSphereTest(p, p, GetRadius(), &contact, unsigned(WorldCollisionMask)) ? 1 : 0;
    }
    if (DebugInCollision && int(WorldTime() * 15.0f) % 2 == 0)
        return;
    if (TraversalDebugFunc)
        TraversalDebugFunc(this);
    cWithLifeEntity::DebugRender();
    const cActClass* c = GetActClass();
    if (!c)
        return;
    const float r = c->SRadius;
    if (!isFalling || GetVelocity().y < 0.0f) {
        DrawDebugBox(p + V3D(-r, -FloorDist, -r), p + V3D(r, 0.0f, r), 0xffffff00);
        DrawDebugBox(p + V3D(-r, -FloorDist - c->MinFallDist, -r), p + V3D(r, -FloorDist, r), 0xffff0000);
    }
    const float base = c->CanFly ? p.y - GetRadius() + 5.0f : p.y - FloorDist + 5.0f;
    auto arrow = [&](float yaw, float length, float width, uint32_t colour) {
        V3D tip, left, right;
        RotateAroundY(&tip, V3D(0.0f, 0.0f, -length), yaw);
        RotateAroundY(&left, V3D(-width / 2, 0.0f, 0.0f), yaw);
        RotateAroundY(&right, V3D(width / 2, 0.0f, 0.0f), yaw);
        const V3D at(p.x, base, p.z);
        DrawDebugTriangle(at + left, at + tip, at + right, colour);
    };
    arrow(GetAngles().y, 100.0f, 100.0f, 0xff0000ff);
    arrow(ViewAngDraw.y, 50.0f, 50.0f, 0xff00ff00);
    arrow(ViewAng.y + DisplAng, 35.0f, 24.0f, 0xffffff00);
    if (!isCrouch && c->DispCrouch != 0.0f)
        DrawDebugSphere(p - V3D(0.0f, c->DispCrouch, 0.0f), GetRadius(), 0xffffffff, 10, 0);
    if (WalkCharConfig().ShowWalkCharEntitiesDebugNames)
        DebugFontPrint3D(p + V3D(0.0f, GetRadius(), 0.0f), 0xffffffff, "%s", GetName());
}

namespace {

// The walking character's part of its ragdoll's take-over: the recorded pushes, then no actor of its own.
void HandOverToRagdoll(cEntity* e) {
    if (!e || !e->IsTypeHash(EntityType::WalkChar))
        return;
    cWalkCharEntity* w = static_cast<cWalkCharEntity*>(e);
    w->ApplyExplosionForces();
    w->ApplyShotsForces();
    w->EmbeddedActor = nullptr;
    w->PhyRadius = 0.0f;
}

} // namespace

void InstallWalkCharTraversal() {
    RegisterHangNatives();
    RegisterCatchNatives();
    RegisterHookNatives();
    RegisterLineNatives();
    RegisterTurnNatives();
    SetWalkCharHandOverHook(&HandOverToRagdoll);
}
