// The walking character's floor: the probe below its feet, falling and
// landing, gravity, floor following, flight, and the floor queries scripts use.
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/RigidBody.h"
#include "Sound/SndInterface.h"
#include "Sound/SoundEmitter.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharConfig.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Moves a walking character up and down. UpdateGravity probes for a floor, passes the result to
// SetFalling, derives a vertical speed from gravity or from the floor's height, and moves by it;
// UpdateFlight does the moving for flying actions. FloorDist is the height of the root above its
// floor, and the sphere tests work with the sphere's centre, hence the SRadius corrections.
// FallVel carries the last falling speed over to the landing sound, and the loop sound functions
// share the blend kept in the sound entry's times[1].
const cActionMove* Running(const cWalkCharEntity* c) {
    cActCtrl* ctrl = c->GetActCtrl();
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    return ch ? ch->action : nullptr;
}

bool Exists(cWalkCharEntity* c, const std::string& name) {
    return c->FindActionByName(name.c_str()) != nullptr;
}

} // namespace

// The steps run in a fixed order: the old platform is released, the floor is probed, SetFalling
// switches the state, the speed is set and one MoveTo at the end applies it. Without an action
// controller the character is not moved at all.
void cWalkCharEntity::UpdateGravity(float dt) {
    cActCtrl* ctrl = GetActCtrl();
    if (!ctrl)
        return;
    const cActClass* cls = GetActClass();
    const float minFall = cls ? cls->MinFallDist : 30.0f;
    const float sr = cls ? cls->SRadius : 10.0f;
    // Read before the release, because the shortcut below must not skip the probe that finds the
    // platform again.
    const bool onPlatform = GetPlatform() != nullptr;
    ReleasePlatform();

    V3D p;
    GetPosition(&p);
    V3D velocity = GetVelocity();
    // On the floor the probe reaches MinFallDist further than the fall itself, so small drops do
    // not start a fall. With 30 and no vertical speed it is 30; falling at -600 for 0.02 s it is
    // just the 12 units of this step.
    const float probe = (isFalling ? 0.0f : minFall) - velocity.y * dt;
    // The end is a sphere centre: with probe 30, FloorDist 90 and sr 10 it lies 110 below the
    // root, and the sphere's lowest point 120 below.
    const V3D probeEnd(p.x, p.y - probe - FloorDist + sr, p.z);
    if (TestInFloorTimer > 0.0f)
        TestInFloorTimer -= dt;

    V3D floor = probeEnd;
    bool falling = false;
    V3D contact;
    // The shortcut needs a movement under 0.05 units (0.0025 squared), no platform and no hit on
    // the 0x400 layer. It puts floor at p.y - FloorDist + sr, which makes the height error further
    // down zero before the platform's share is added.
    if (TestInFloorTimer <= 0.0f && !onPlatform && LastMoveSq < 0.0025f && !isFalling &&
        !WorldSphereTest(p, probeEnd, sr, &contact, 0x400)) {
        // Standing still on a floor that has not moved: no probe this step.
        floor = probeEnd + V3D(0.0f, probe, 0.0f);
    } else if (velocity.y >= 0.0f && isFalling) {
        falling = true; // still rising: the floor is not tested
    } else {
        V3D mapPoint;
        const bool mapHit = WorldSphereTest(p, probeEnd, sr, &mapPoint, unsigned(WorldCollisionMask));
        V3D entityPoint;
        cEntity* entity = nullptr;
        bool entityHit = false;
        if (cWorld* world = GetWorld()) {
            // A line has no radius, so it runs sr deeper than the sphere centre, and its hit is
            // raised by sr below to compare with mapPoint.
            entityHit = world->CheckLineEntities(this, 4096, p, probeEnd - V3D(0.0f, sr, 0.0f), &entityPoint, &entity);
            if (entityHit)
                entityPoint.y += sr;
        }
        if (entityHit && entity && entity->IsTypeHash(EntityType::PxBodyPhysics)) {
            cPxBodyPhysics* body = static_cast<cPxBodyPhysics*>(entity);
            if (GetFloorBody().Get() != entity) {
                body->AddStandingEntity(this);
                if (body->IsSleeping())
                    body->WakeUp();
            }
        } else {
            GetFloorBody().Reset();
        }
        if (mapHit && entityHit)
            floor = mapPoint.y >= entityPoint.y ? mapPoint : entityPoint;
        else if (mapHit)
            floor = mapPoint;
        else if (entityHit)
            floor = entityPoint;
        // Taken before SetFalling changes the flag, so the fall event is asked for on the step
        // where the fall starts and not on later ones.
        const bool wasFalling = isFalling != 0;
        SetFalling(!mapHit && !entityHit, true);
        if (!wasFalling && isFalling)
            bCallFallEvent = 1;
        if (!bCallFallEvent && mapHit && floor == mapPoint) {
            // The physics form of the segment test names the entity it hits: a platform.
            V3D hitPoint;
            sPhysicsLineHit hit{};
            if (WorldLine3DPhysicsTest(p, V3D(p.x, probeEnd.y - sr, p.z), &hitPoint, &hit, true,
                                       unsigned(WorldCollisionMask))) {
                if (hit.entity) {
                    PlatformLink.SetPlatform(hit.entity);
                    PendingSurface = hit.entity->GetSurfaceType();
                } else {
                    PendingSurface = hit.material;
                }
            }
        }
        // Read back rather than taken from the hits, because SetFalling refuses the change for
        // classes that can fly.
        falling = isFalling != 0;
    }

    velocity = GetVelocity();
    if (falling) {
        const sWalkCharConfig& cfg = WalkCharConfig();
        const bool jump = owc.Button(sWalkCharControl::B_JUMP).now != 0;
        float g;
        if (cls && cls->Gravity > 0.0f)
            g = cls->Gravity;
        else if (velocity.y < 0.0f)
            g = jump ? cfg.CharGravFallAct : cfg.CharGravFall;
        else
            g = jump ? cfg.CharGravJmpAct : cfg.CharGravJmp;
        velocity.y = std::fmax(-10000.0f, std::fmin(10000.0f, velocity.y - dt * g));
        // While rising, the speed may not climb above that of the last falling step: with
        // FallVel.y at 300, a result of 320 is cut to 300.
        if (velocity.y > 0.0f && velocity.y > FallVel.y)
            velocity.y = FallVel.y;
        FallVel = velocity;
        const float high = cls ? cls->FlyHighSpeed : 1500.0f;
        if (velocity.y < -high) {
            const std::string name = GetPrefixedActionName("FallHigh", false);
            if (ctrl->GetChannelActionName(0) == nullptr ||
                std::strcmp(ctrl->GetChannelActionName(0), name.c_str()) != 0) {
                if (ctrl->PlayAction(name.c_str(), false, 0.0f))
                    ctrl->SetDefLoop(name.c_str(), false);
            }
        }
        cWithLifeEntity::SetVelocity(velocity);
    } else {
        // Keep the model root FloorDist above the floor contact, easing big
        // steps; a kinematic platform's actor lags its entity by the stored rise.
        float d = floor.y - (p.y - FloorDist + sr) + ctrl->GetPlatformDisp().y;
        if (std::fabs(d) < 1.5f) {
            d = 0.0f;
        } else if (WalkCharConfig().CharMaxUpSpeed > 0.0f) {
            // An error beyond 80 percent of the probe is cut to that bound and taken in one step;
            // a smaller one is eased by CharMaxUpSpeed. With probe 30, speed 200 and dt 0.02, an
            // error of 28 gives 24 and one of 10 gives 4. A speed of zero or less applies the
            // error whole.
            const float bound = 0.8f * probe;
            if (d > bound)
                d = bound;
            else if (d < -bound)
                d = -bound;
            else {
                const float limit = dt * WalkCharConfig().CharMaxUpSpeed;
                d = std::fmax(-limit, std::fmin(limit, d));
            }
        }
        // A paused clock leaves the height where it is.
        velocity.y = dt > 0.0f ? d / dt : 0.0f;
        const cActionMove* action = Running(this);
        if (action && action->SlideAsFly) {
            // Stored first, since UpdateAirControl starts from GetVelocity and writes its result
            // back.
            cWithLifeEntity::SetVelocity(velocity);
            UpdateAirControl(dt);
        } else {
            // On the floor UpdateLocomotion does the sideways move itself; leaving x and z here
            // would move the character twice and let the speed build up from step to step.
            velocity.x = velocity.z = 0.0f;
            cWithLifeEntity::SetVelocity(velocity);
        }
    }
    GetPosition(&p);
    MoveTo(p + GetVelocity() * dt);
    UpdateLoopSound(dt);
}

// Acts on a change of state only and does nothing for classes with CanFly. Passing playLanding as
// false ends the fall without a landing action, surface update or sound.
void cWalkCharEntity::SetFalling(bool falling, bool playLanding) {
    cActCtrl* ctrl = GetActCtrl();
    const cActClass* cls = GetActClass();
    if (!ctrl || (falling ? 1 : 0) == isFalling || (cls && cls->CanFly))
        return;
    isFalling = falling ? 1 : 0;
    bCallOnSwitchFall = 1;
    if (falling) {
        bUsedAirAttack = 0;
        bWallMaskActive = 0;
        LastFallTime = WorldTime();
        const std::string fall = GetPrefixedActionName("Fall", false);
        ctrl->SetDefLoop(fall.c_str(), false);
        const std::string init = GetPrefixedActionName("FallInit", false);
        if (Exists(this, init))
            ctrl->PlayAction(init.c_str(), false, 0.0f);
        else
            ctrl->PlayAction(fall.c_str(), false, 0.0f);
        // Following a floor upwards leaves a rising speed in the velocity; walking off an edge
        // must not turn it into a jump.
        if (isWalking) {
            V3D v = GetVelocity();
            if (v.y > 0.0f) {
                v.y = 0.0f;
                cWithLifeEntity::SetVelocity(v);
            }
        }
    } else {
        TimeToCheckClimb = 0.0f;
        JumpCounter = 0;
        if (playLanding) {
            const char* loop = ctrl->GetDefLoopName();
            // Copied to a string before SetDefLoop below replaces the loop the name came from.
            const std::string plain = StripPrefix(loop ? loop : "");
            std::string end;
            // The landing is named after the falling loop: FallHigh gives FallHighEnd. A missing
            // action falls back to FallEnd and then to Relax, and a loop not named Fall goes
            // straight to Relax.
            if (plain.compare(0, 4, "Fall") == 0)
                end = plain + "End";
            const std::string relax = GetPrefixedActionName("Relax", false);
            ctrl->SetDefLoop(relax.c_str(), false);
            const bool changed = !end.empty();
            const std::string prefixedEnd = end.empty() ? std::string() : GetPrefixedActionName(end.c_str(), false);
            if (prefixedEnd.empty() || !Exists(this, prefixedEnd) ||
                !ctrl->PlayAction(prefixedEnd.c_str(), false, 0.0f)) {
                const std::string fallEnd = GetPrefixedActionName("FallEnd", false);
                if (changed && Exists(this, fallEnd))
                    ctrl->PlayAction(fallEnd.c_str(), false, 0.0f);
                else
                    ctrl->PlayAction(relax.c_str(), false, 0.0f);
            }
            UpdateLastStepSurface();
            const float vel = WalkCharConfig().FallSoundVel;
            // FallVel still holds the last falling step, since the floor branch does not write it.
            // With FallSoundVel 500 a landing at -600 sounds and one at -400 does not.
            if (FallVel.y < -vel && cls && cls->FallSound.c_str() && *cls->FallSound.c_str() &&
                cls->FallSoundVol > 0.0f)
                if (CSoundSys* sound = GetSoundSys()) {
                    char key[SOUND_KEY_SIZE];
                    sound->GetSoundKey(cls->FallSound.c_str(), key, sizeof(key));
                    sound->PlayAtPosition(key, GetModelPosition(), cls->FallSoundVol);
                }
        }
    }
    // Cleared last, because the falling branch above still asks whether the character was walking.
    isWalking = 0;
}

void cWalkCharEntity::UpdateFlight(float dt) {
    const cActClass* cls = GetActClass();
    const cActionMove* action = Running(this);
    V3D velocity = GetVelocity();
    const bool disp = action && action->UseFlyDisp, fall = action && action->UseFlyFall;
    if (!disp && !fall) {
        velocity = V3D();
    } else {
        const float sq = owc.Walk * owc.Walk + owc.Str * owc.Str + owc.Up * owc.Up;
        const bool steering = disp && sq > 0.04f;
        const float accel = WorldTime() >= FallUsrMoveInactiveUntil ? dt * (cls ? cls->FlyAccel : 600.0f) : 0.0f;
        V3D push;
        // The quarter turn taken off the pitch allows for Walk lying in y and Up in z;
        // UpdateAirControl has Walk in z and needs none.
        V3DRotateXY(&push, V3D(-accel * owc.Str, accel * owc.Walk, accel * owc.Up), ViewAng.x - 1.5707964f,
                    ViewAng.y);
        if (steering)
            velocity = velocity + push;
        velocity = LimitFlySpeed(velocity, dt);
        if (!steering && fall && GetModel().IsLoaded()) {
            const float minFall = cls ? cls->MinFallDist : 30.0f, sr = cls ? cls->SRadius : 10.0f;
            V3D p;
            GetPosition(&p);
            V3D contact;
            const V3D end(p.x, p.y - (minFall + FloorDist - sr), p.z);
            // With no floor in reach the end point stands in, which makes h exactly 1. Halfway
            // down it is 0.5 and on the floor 0, so the pull fades as the character settles.
            if (!WorldSphereTest(p, end, sr, &contact, unsigned(WorldCollisionMask)))
                contact = end;
            const float h = minFall > 0.0f ? (p.y - contact.y - FloorDist + sr) / minFall : 0.0f;
            if (h > 0.0f)
                velocity.y -= dt * h * (cls ? cls->FlyFallAccel : 200.0f);
        }
    }
    cWithLifeEntity::SetVelocity(velocity);
    V3D p;
    GetPosition(&p);
    MoveTo(p + velocity * dt);
    UpdateMoveSound(dt);
}

V3D cWalkCharEntity::LimitFlySpeed(V3D velocity, float dt) const {
    const cActClass* cls = GetActClass();
    velocity = velocity - velocity * (dt * FlyFric);
    const float speed = velocity.Length(), top = cls ? cls->FlySpeed : 1000.0f;
    // Friction alone would shrink the speed without reaching zero, so the last 2 units per second
    // are dropped.
    if (speed < 2.0f)
        return V3D();
    if (speed > top)
        velocity = velocity * (top / speed);
    return velocity;
}

void cWalkCharEntity::UpdateAirControl(float dt) {
    const cActClass* cls = GetActClass();
    const float accel = WorldTime() < FallUsrMoveInactiveUntil ? 0.0f : (cls ? cls->FlyFallAccel : 200.0f) * dt;
    V3D velocity = GetVelocity();
    if (owc.Walk * owc.Walk + owc.Str * owc.Str >= 0.04f) {
        V3D dir;
        V3DRotateXY(&dir, V3D(-owc.Str, 0.0f, -owc.Walk), 0.0f, ViewAng.y);
        velocity = velocity + dir * accel;
    }
    cWithLifeEntity::SetVelocity(LimitFlySpeed(velocity, dt));
}

bool cWalkCharEntity::DropToFloor(bool ignoreWater, float depth) {
    V3D p;
    GetPosition(&p);
    unsigned mask = unsigned(WorldCollisionMask);
    if (ignoreWater)
        mask &= ~0x400u;
    V3D hit;
    sWorldLineHit record{};
    // Written as a negated comparison so that a NaN depth fails too; an infinite one is caught by
    // isfinite.
    if (!(depth > 0.0f) || !std::isfinite(depth) ||
        !WorldLine3DTest(p, V3D(p.x, p.y - depth, p.z), &hit, &record, mask)) {
        DebugPrintf("B R U T A L    E R R O R : %s was created in an invalid position.\n", GetName());
        return false;
    }
    SetPosition(hit + V3D(0.0f, FloorDist, 0.0f));
    cWithLifeEntity::SetVelocity(V3D());
    if (cActCtrl* ctrl = GetActCtrl())
        ctrl->ResetLegs();
    return true;
}

void cWalkCharEntity::PlaceAt(const V3D& point) {
    PrevPos = point;
    MoveTo(point);
}

bool cWalkCharEntity::TestCharPos(const V3D& point, bool* floorOut, bool* waterOut, bool testEntities,
                                  cEntity** objectOut) {
    if (objectOut)
        *objectOut = nullptr;
    const float r = GetRadius();
    V3D contact;
    // Start and end are the same point, so this asks whether a sphere fits there.
    bool blocked = WorldSphereTest(point, point, r, &contact, unsigned(WorldCollisionMask));
    cWorld* world = GetWorld();
    if (!blocked && testEntities && world) {
        cEntity* other = nullptr;
        blocked = world->FindEntitiesInBox(this, 17, point, V3D(r, r, r), &other, true, nullptr,
                                           GetCapsule().HiCapsule, GetCapsule().LoCapsule);
    }
    if (blocked) {
        if (floorOut)
            *floorOut = false;
        if (waterOut)
            *waterOut = false;
        return false;
    }
    const cActClass* cls = GetActClass();
    const float b = (cls ? cls->MinFallDist : 30.0f) + FloorDist;
    const V3D below(point.x, point.y - b, point.z), above(point.x, point.y + b, point.z);
    V3D hit;
    sWorldLineHit record{};
    if (floorOut)
        *floorOut = WorldLine3DTest(point, below, &hit, &record, unsigned(WorldCollisionMask));
    bool water = false;
    // The layer is tested when the character collides with it, once upwards and once downwards, so
    // a surface that stops lines from one side is found too.
    if (WorldCollisionMask & 0x400) {
        // The level segment test names no object; the hit itself is the answer.
        water = WorldLine3DTest(below, above, &hit, &record, 0x400) ||
                WorldLine3DTest(above, below, &hit, &record, 0x400);
    }
    if (waterOut)
        *waterOut = water;
    return true;
}

bool cWalkCharEntity::GetOnFloorPos(float x, float y, float z, float depth, V3D* out) {
    V3D hit;
    sWorldLineHit record{};
    // The line is FloorDist longer than depth, as depth counts from the feet. On a miss out keeps
    // its old value.
    if (!WorldLine3DTest(V3D(x, y, z), V3D(x, y - depth - FloorDist, z), &hit, &record,
                         unsigned(WorldCollisionMask)))
        return false;
    if (out)
        *out = hit + V3D(0.0f, FloorDist, 0.0f);
    return true;
}

void cWalkCharEntity::UpdateLastStepSurface() {
    V3D p;
    GetPosition(&p);
    V3D hit;
    sPhysicsLineHit record{};
    if (WorldLine3DPhysicsTest(p, V3D(p.x, p.y - 2.0f * FloorDist, p.z), &hit, &record, false, 6))
        PendingSurface = record.material;
}

namespace {

// The sound list's first entry when it is in loop mode 1.
cSndInterface::Item* LoopEntry(cWalkCharEntity* c) {
    cSndInterface::Item* item = c->GetSoundList().SoundTableAt(0);
    return item && item->ints[0] == 1 ? item : nullptr;
}

// Pitch and volume between the entry's bounds at its blend.
void ApplyLoopBlend(cWalkCharEntity* c, cSndInterface::Item* item, float volumeMul) {
    const float blend = item->times[1];
    item->pitch = item->pitches[0] + (item->pitches[1] - item->pitches[0]) * blend;
    const float volume = (item->vols[0] + (item->vols[1] - item->vols[0]) * blend) * volumeMul;
    c->GetSoundList().SetVolume(item, volume);
}

} // namespace

void cWalkCharEntity::UpdateLoopSound(float dt) {
    cSndInterface::Item* item = LoopEntry(this);
    if (!item)
        return;
    float& blend = item->times[1];
    const float blendTime = item->times[0];
    // No blend time: the blend is the stick speed at once.
    if (blendTime <= 0.0f) {
        blend = StickSpeed;
    } else {
        // blendTime is how long a full change from 0 to 1 takes: 0.5 s with dt 0.02 lets the blend
        // move 0.04 per step. The reference writes it into the entry, where ApplyLoopBlend reads
        // it.
        const float most = dt / blendTime;
        blend += std::max(-most, std::min(most, StickSpeed - blend));
    }
    ApplyLoopBlend(this, item, GetFollowCamera() ? 1.0f : WalkCharConfig().SndLoopCharNPCMul);
}

void cWalkCharEntity::UpdateMoveSound(float dt) {
    (void)dt;
    cSndInterface::Item* item = LoopEntry(this);
    if (!item)
        return;
    const cActClass* cls = GetActClass();
    const float top = cls ? cls->FlySpeed : 0.0f;
    const float speed = GetVelocity().Length();
    // Flight takes its blend from the speed at once, without easing. With a top speed of zero, any
    // movement counts as 1.
    item->times[1] = top > 0.0f ? std::max(0.0f, std::min(1.0f, speed / top)) : (speed > 0.0f ? 1.0f : 0.0f);
    ApplyLoopBlend(this, item, 1.0f);
}
