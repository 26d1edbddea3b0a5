// The companion's moves without walking: vanishing when left behind, the
// ring search for a place to reappear near the player, the platform
// teleports and the scripted go-and-act and orient-and-act moves.
#include "AI/Generic/AICharStGoTo.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AIMirela.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/CameraState.h"
#include "Global/Math/Matrix.h"
#include "Global/Sched/SchedFunctor.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugDraw.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// A null text counts as not containing the part, so the result of AIEntityChannel0Action can be
// passed straight in; the part itself must not be null.
bool Contains(const char* text, const char* part) {
    return text && std::strstr(text, part) != nullptr;
}

// Dereferences without a check, so callers test the entity for null first.
V3D PositionOf(const cEntity* e) {
    V3D p;
    e->GetPosition(&p);
    return p;
}

// A zero vector comes back as zero instead of dividing by its length, which covers two points that
// coincide.
V3D Unit(const V3D& v) {
    const float l = v.Length();
    return l > 0.0f ? v * (1.0f / l) : V3D();
}

cEntity* MainCam() {
    cWorld* world = GetWorld();
    return world ? world->FindEntity("MainCam") : nullptr;
}

// The screen point is written whether or not the projection succeeds, so the return value must be
// tested before the coordinates are used.
bool OnScreen(const V3D& point, ScreenPoint* screen) {
    ScreenPoint s;
    const bool in = ProjectToScreen(point, &s, nullptr, false);
    if (screen)
        *screen = s;
    return in;
}

// The floor probes give the floor point itself and reach this deep.
constexpr float kFloorRaise = 0.0f;
constexpr float kFloorDepth = 5000.0f;

} // namespace

// Decides when the companion has fallen too far behind and starts the "DisappearToPlayer" action.
// The early returns leave disappearTime as it stands, so the count pauses during a stun, a
// scripted move or platform mode and resumes afterwards.
void cAIMirela::DisappearCheck(float dt) {
    cEntity* self = GetEntity();
    cEntity* player = GetPlayerEntity();
    if (!self || !self->IsActive() || bStunned || platformMode || move.active || pending || !player || !bCanTeleport)
        return;
    const char* playerAction = AIEntityChannel0Action(player);
    // Nothing is counted while the player is off screen or in an action whose name contains
    // "Rappel" or "Hang".
    if (!OnScreen(PositionOf(player), nullptr) || Contains(playerAction, "Rappel") || Contains(playerAction, "Hang"))
        return;
    const bool seen = OnScreen(PositionOf(self), nullptr);
    const float d = (PositionOf(player) - PositionOf(self)).LengthSq();
    // Distances are compared squared: 25000000 is 5000 units and 4000000 is 2000. Beyond 5000 the
    // companion vanishes at once, even when on screen.
    if (d > 25000000.0f) {
        disappearTime = 0.0f;
        PlayOwnAction("DisappearToPlayer");
        return;
    }
    // Only a companion both on screen and within 2000 units resets the count. One that is visible
    // at 3000 units, or hidden at 1500, keeps adding dt until the sum passes 5.
    if (seen && d < 4000000.0f) {
        disappearTime = 0.0f;
        return;
    }
    disappearTime += dt;
    if (disappearTime > 5.0f) {
        disappearTime = 0.0f;
        PlayOwnAction("DisappearToPlayer");
    }
}

void cAIMirela::FirstAppear() {
    cEntity* player = GetPlayerEntity();
    // The appearing flag keeps a second call from restarting a search that is still spread over
    // several scheduler calls.
    if (!player || std::strcmp(player->GetName(), "Kestrel") != 0 || appearing)
        return;
    const auto* w = dynamic_cast<cWithLifeEntity*>(GetEntity());
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    const float r = cls ? cls->Radius : 0.0f;
    searchRadius = 400.0f;
    attempts = 0;
    searchAngle = 0.0f;
    // Neighbouring rings lie one body diameter apart: a radius of 40 gives rings at 400, 480, 560
    // and so on.
    radiusStep = 2.0f * r;
    bodyRadius = r;
    searchGrowing = true;
    appearing = true;
    heightOffset = 100.0f;
    AppearInValidPos();
}

// Tests points on rings around the player, at most four per call, and reschedules itself until one
// passes or the rings run out. Radius, angle and direction live in members, so each call resumes
// where the last one stopped. Without a player no point is accepted and the search ends at the
// companion's own position.
void cAIMirela::AppearInValidPos() {
    cEntity* player = GetPlayerEntity();
    cEntity* self = GetEntity();
    if (!self)
        return;
    const V3D p = player ? PositionOf(player) : PositionOf(self);
    for (;;) {
        bool found = false;
        V3D candidate;
        while (attempts <= 3 && searchAngle < 360.0f) {
            const float a = searchAngle * 3.14159265f / 180.0f;
            candidate = V3D(p.x + searchRadius * std::cos(a), p.y + heightOffset, p.z + searchRadius * std::sin(a));
            if (player && TestAppearPoint(&candidate)) {
                found = true;
                break;
            }
            ++attempts;
            // Steps along the ring by an arc of three body radii. With a body radius of 40 on the
            // 400 ring this is 43200 / 2513.28, about 17.2 degrees, so 21 points fit; wider rings
            // use smaller angles for the same spacing.
            searchAngle += 360.0f * 3.0f * bodyRadius / (6.2832f * searchRadius);
        }
        // The four tests are used up, so the ring and angle are left untouched for the next call.
        // Leaving the inner loop with tests to spare means the ring is finished, and the next one
        // follows in this same call.
        if (!found && attempts > 3)
            break;
        searchAngle = 0.0f;
        searchRadius += searchGrowing ? radiusStep : -radiusStep;
        // Rings grow outward first, then the search turns inward from just inside 400. With a step
        // of 80 it goes 400 to 1200, then 320, 240 and 160; the next value, 80, is under 100 and
        // ends it.
        if (searchRadius > 1200.0f) {
            searchGrowing = !searchGrowing;
            searchRadius = 400.0f - radiusStep;
        }
        if (found) {
            appearing = false;
            Place(candidate);
            if (bAppearZoom) {
                cPy_Function fn;
                if (fn.SetFunc("Mirela.CamOn")) {
                    fn.PushFloat(1.0f);
                    fn.PushFloat(0.2f);
                    fn.Call(true);
                }
                bAppearZoom = false;
            }
            return;
        }
        if (searchRadius < 100.0f)
            break;
    }
    // Above 100 there are still rings to try, so the test count is renewed and the search goes on
    // through the scheduler instead of holding up this call.
    if (searchRadius > 100.0f) {
        attempts = 0;
        CSchedFunctorManager::GetInstance()->AddFunctor(
            new CSchedFunctor0<cAIMirela>(this, &cAIMirela::AppearInValidPos, "Mirela::AppearInValidPos"), 0.02f, false,
            false);
        return;
    }
    // Every ring failed: the companion reappears where it already stands, so it is not left
    // vanished.
    appearing = false;
    Place(PositionOf(self));
}

// Moves the candidate down to the floor, then runs the tests in turn and stops at the first
// failure. The candidate may be changed even when refused, so the caller must build a new one for
// each try. Each refusal stores its own colour in lastSphere, which tells which test failed.
bool cAIMirela::TestAppearPoint(V3D* candidate) {
    cEntity* self = GetEntity();
    cEntity* player = GetPlayerEntity();
    if (!self || !player || !candidate)
        return false;
    lastSphere.at = *candidate;
    lastSphere.radius = bodyRadius;
    lastSphere.colour = 0xFFFFFF00u;
    lastSphere.until = GetWorldTime() + 2.0f;
    // The primitive offers no drawing members here; the record keeps what it would show.
    if (ShowInfMirelaTelepAIValue() != 0)
        (void)NewDebugPrimitive("Sphere");
    auto reject = [this](uint32_t colour) {
        lastSphere.colour = colour;
        return false;
    };
    V3D floor;
    if (!AIProbeFloorForEntity(self, *candidate, &floor, kFloorRaise, kFloorDepth))
        return reject(0x77777777u);
    *candidate = floor;
    lastSphere.at = floor;
    const unsigned mask = AIEntityMoveMask(self);
    const V3D from = PositionOf(player);
    V3D hitPoint;
    sWorldLineHit hit;
    // Something solid between the player and the point, such as a wall, rules it out.
    if (WorldLine3DTest(from, floor, &hitPoint, &hit, mask))
        return reject(0xFFFF0000u);
    ScreenPoint s;
    // Being projected is not enough: the point must also keep more than 5 units from the edges of
    // a 640 by 480 screen.
    if (!OnScreen(floor, &s) || !(s.x > 5.0f && s.x < 635.0f && s.y > 5.0f && s.y < 475.0f))
        return reject(0xFF00FF00u);
    V3D contact;
    // Start and end are the same point, so this checks whether the body fits there without
    // touching the world.
    if (WorldSphereTest(floor, floor, bodyRadius, &contact, mask))
        return reject(0xFFFFFFFFu);
    cWorld* world = GetWorld();
    // The box reaches 100 units beyond the body on each side, so a radius of 40 gives a half size
    // of 140.
    const float half = bodyRadius + 100.0f;
    if (world && world->FindEntitiesInBox(self, 17, floor, V3D(half, half, half), nullptr, true)) {
        lastSphere.radius = half;
        return reject(0xFF0000FFu);
    }
    if (cEntity* cam = MainCam()) {
        const V3D c = PositionOf(cam);
        // The view is checked from 50 units in front of the camera, sweeping the body's sphere
        // both ways and then looking for entities near the same segment. With no camera this test
        // is skipped.
        const V3D m = c + Unit(floor - c) * 50.0f;
        if (WorldSphereTest(m, floor, bodyRadius, &contact, 6) || WorldSphereTest(floor, m, bodyRadius, &contact, 6) ||
            (world && world->FindEntityNearSegment(self, 17, floor, m, bodyRadius, nullptr)))
            return reject(0xFF000000u);
    }
    const auto* moving = dynamic_cast<const cObjEntity*>(player);
    const V3D velocity = moving ? moving->GetVelocity() : V3D();
    // A player standing still, or one at least 1000 units from the point, needs no direction test.
    if (velocity.LengthSq() == 0.0f || (from - floor).LengthSq() >= 1000000.0f)
        return true;
    V3D f;
    AIGetModelForward(&f, player);
    V3D v = floor - from;
    f.y = 0.0f;
    v.y = 0.0f;
    const float lengths = f.Length() * v.Length();
    // The cosine is clamped because rounding could push it just past 1, where acos gives no
    // number. Heights were zeroed, so only the horizontal angle counts. A zero length yields angle
    // 0 and is refused below.
    const float angle =
        lengths > 0.0f ? std::acos(std::fmax(-1.0f, std::fmin(1.0f, (f.x * v.x + f.y * v.y + f.z * v.z) / lengths)))
                       : 0.0f;
    // Near a moving player, points on the side of the forward vector are refused. With forward
    // (0,0,1), an offset of (300,0,300) is at 45 degrees and fails, while (300,0,-300) is at 135
    // and passes.
    if (angle < 1.5707963267948966f)
        return reject(0xFF00FFFFu);
    return true;
}

// Common end of the ring search and the smart object teleport. It also runs from the scheduler
// after a delayed teleport, when the entity is inactive and must be switched on again first.
void cAIMirela::Place(V3D position) {
    auto* w = dynamic_cast<cWalkCharEntity*>(GetEntity());
    if (!w)
        return;
    if (!w->IsActive())
        w->SetActive(true);
    w->SetGhostTime(0.5f);
    w->PlaceAt(position);
    if (cEntity* cam = MainCam()) {
        const V3D d = Unit(PositionOf(cam) - PositionOf(w));
        // Turns the companion to face the camera. At zero yaw it faces (0,0,-1), as GoAndAction
        // assumes, hence the half turn: a camera towards +z gives atan2 0 and a yaw of -3.1416.
        w->SetAngles(V3D(0.0f, std::atan2(d.x, d.z) - 3.1416f, 0.0f));
    }
    w->SetVelocity(V3D());
    PlayOwnAction("Appear");
    w->DropToFloor(false, 10000.0f);
    appearing = false;
    SetTargetDirectly(nullptr);
    UpdateObjetiveDin();
}

// Only records the request and starts "Disappear"; DoPlatformTeleport later reads the stored
// values and does the move.
void cAIMirela::PlatformTeleportTo(const char* smartObject, bool follow, const char* loopAction, bool isStatic,
                                   float delay) {
    teleportSmartObject = smartObject ? smartObject : "";
    teleportFollow = follow;
    teleportLoopAction = loopAction ? loopAction : "";
    teleportStatic = isStatic;
    teleportDelay = delay;
    PlayOwnAction("Disappear");
}

void cAIMirela::PlatformTeleportTo(const V3D& position, bool follow, const char* loopAction, bool isStatic) {
    // The empty name is what makes DoPlatformTeleport use teleportPosition instead of looking up a
    // smart object.
    teleportSmartObject = "";
    teleportPosition = position;
    teleportFollow = follow;
    teleportLoopAction = loopAction ? loopAction : "";
    teleportStatic = isStatic;
    teleportDelay = 0.0f;
    PlayOwnAction("Disappear");
}

void cAIMirela::DoPlatformTeleport() {
    auto* w = dynamic_cast<cWalkCharEntity*>(GetEntity());
    if (!w)
        return;
    const char* object = teleportSmartObject.c_str() ? teleportSmartObject.c_str() : "";
    const char* loop = teleportLoopAction.c_str() ? teleportLoopAction.c_str() : "";
    if (*object) {
        CSmartObjectManager* manager = CSmartObjectManager::GetInstance();
        CSmartObject* so = manager ? manager->FindSmartObject(object) : nullptr;
        CSmartData* data = so ? so->GetSmartDataAt(0) : nullptr;
        // An unknown object, or one with no data, ends here with the companion unmoved and the
        // request still stored.
        if (!data)
            return;
        teleportPosition = data->Pos;
        // Delays of 0.1 or less are treated as none. For longer ones the entity stays inactive
        // until the scheduled Place activates it.
        if (teleportDelay > 0.1f) {
            CSchedFunctorManager::GetInstance()->AddFunctor(
                new CSchedFunctor1<cAIMirela, V3D>(this, &cAIMirela::Place, teleportPosition, "cAIMirela::AppearAt"),
                teleportDelay, false, false);
            w->SetActive(false);
        } else {
            Place(teleportPosition);
        }
        followAfterTeleport = teleportFollow;
    } else {
        w->PlaceAt(teleportPosition);
        w->SetVelocity(V3D());
        // A loop name containing "Init" is played in place of "Appear", and followAfterTeleport
        // then keeps its earlier value, which the choice further down reads.
        if (strcasecmp(loop, "Relax") != 0 && Contains(loop, "Init")) {
            PlayOwnAction(loop);
        } else {
            PlayOwnAction("Appear");
            followAfterTeleport = teleportFollow;
        }
        SetTargetDirectly(nullptr);
        UpdateObjetiveDin();
    }
    if (cActCtrl* ctrl = w->GetActCtrl())
        ctrl->SetDefLoop(loop, true);
    if (followAfterTeleport)
        NormalNonAttackBehaviour();
    else if (teleportStatic)
        SetStatic();
    else
        OrientToPlayer();
    // The request is cleared last because object and loop were taken from these names and are used
    // up to this point.
    teleportSmartObject = "";
    teleportLoopAction = "";
    teleportFollow = teleportStatic = false;
    teleportDelay = 0.0f;
}

// Records the move, then either walks to the destination or, within 1 unit of it, only turns.
// After a walk OnSmartDataReached finishes the move; after a turn the action waits in
// pendingAction.
void cAIMirela::GoAndAction(const V3D& destination, const V3D& angles, const char* action, bool wait,
                            const char* scriptFunction) {
    cEntity* self = GetEntity();
    if (!self)
        return;
    // A locked controller keeps the destination as given.
    V3D dest = destination;
    if (!IsEntityActionLocked()) {
        V3D floor;
        if (AIProbeFloorForEntity(self, destination, &floor, kFloorRaise, kFloorDepth))
            dest = floor;
    }
    move.active = true;
    move.waitForCompletion = wait;
    move.action = action ? action : "";
    move.destination = dest;
    move.angles = angles;
    move.scriptFunction = scriptFunction ? scriptFunction : "";
    V3D dir;
    V3DRotateEuler(&dir, V3D(0.0f, 0.0f, -1.0f), angles);
    // The facing is given as a point 200000 units away, so a small error in the stopping place
    // hardly changes the heading. With zero angles, a destination of (100,0,50) faces
    // (100,0,-199950).
    const V3D face(dest.x + 200000.0f * dir.x, dest.y, dest.z + 200000.0f * dir.z);
    engaged = false;
    PlayOwnAction("Relax");
    if ((PositionOf(self) - dest).Length() > 1.0f) {
        stGoToOrientParams p;
        p.Set(dest, face, 1.0f, true, true);
        Install(Request("GO TO ORIENT CHAR STATE", &p));
        return;
    }
    pending = true;
    // The action must be copied before ClearMove wipes it at the end of this branch.
    pendingAction = move.action;
    stOrientPointParams p;
    p.Set(face, true, 1.0f);
    Install(Request("ORIENT POINT CHAR STATE", &p));
    ClearMove();
}

void cAIMirela::OnSmartDataReached(int event) {
    cAIFriendDLC::OnSmartDataReached(event);
    if (!move.active)
        return;
    if (event == EVENT_OBJECTIVE_REACHED) {
        // A waiting move stays active here and plays its action only when EVENT_COMPLETED arrives.
        if (move.waitForCompletion)
            return;
        PlayOwnAction(move.action.c_str());
        SetIgnoreAnimRot(true);
        if (auto* w = dynamic_cast<cWalkCharEntity*>(GetEntity()))
            GetAIPlacementHook()(w, move.destination, &move.angles, 1.0f);
        FinishMove();
    } else if (event == EVENT_COMPLETED) {
        PlayOwnAction(move.action.c_str());
        FinishMove();
    }
}

// Calls the named script function with the companion's name, then clears the move and leaves the
// engagement. With an empty name, or one that SetFunc cannot find, just the call is skipped.
void cAIMirela::FinishMove() {
    const CName function = move.scriptFunction;
    if (function.c_str() && *function.c_str()) {
        cPy_Function fn;
        if (fn.SetFunc(function.c_str())) {
            fn.PushString(GetEntity() ? GetEntity()->GetName() : "");
            fn.Call(true);
        }
    }
    ClearMove();
    LeaveEngagement();
}

void cAIMirela::OrientAndAction(const char* action, const V3D& point, float turnSpeed) {
    // One turn at a time: a request made while another is pending is dropped, not queued.
    if (pending)
        return;
    pending = true;
    pendingAction = action ? action : "";
    orientPoint = point;
    stOrientPointParams p;
    p.Set(point, true, turnSpeed);
    Install(Request("ORIENT POINT CHAR STATE", &p));
}

void cAIMirela::LaunchRayToBlade(const char* action, const V3D& point) {
    launchRay = true;
    // Turns with a speed value of 3, against the 1 used by GoAndAction.
    OrientAndAction(action, point, 3.0f);
}

// Ends what LaunchRayToBlade began: the flag is dropped and the companion turns back to the
// player.
void cAIMirela::EndLaunchRayToBlade() {
    PlayOwnAction("Float");
    launchRay = false;
    OrientToPlayer();
}
