// The hold tests that action classes install by their ClimbType (the hurdle
// test of "Veldane", the ledge test of "Six") with their debug views, and
// the small natives beside them (see Traversal.h).
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/Bezier.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/ModelHalo.h"
#include "Engine3d/Render/DebugDraw.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Fx/Engine/EffectSystem.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/LineHelper.h"
#include "World/Targeting.h"
#include "World/World.h"
#include "character/WeaponType/TgtData.h"
#include "character/WalkChar/Traversal.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Tuning values for the hurdle test, in world units and radians. Lo and Hi are heights above the
// floor: with the defaults the top face must lie from 89 up, and the space at 121 must be clear.
struct sHurdleConfig {
    float Lo = 89.0f, Hi = 121.0f, FarTest = 25.0f, MaxWidth = 102.0f, MinWidth = 26.0f;
    float TestAngY = 0.8f, HiTestAngX = 0.3f, LoTestAngX = -1.2f;
};

// The values sit in a function-local static so that they are constructed on first use, which is
// when the variables below take the addresses of its fields during static initialisation. It
// shares its name with the hurdle test further down; the argument list tells the two apart.
sHurdleConfig& Hurdle() {
    static sHurdleConfig c;
    return c;
}

cFGvar VeldaneLoHurdleGvar("VeldaneLoHurdle", &Hurdle().Lo, 0, "Lowest  Jumpable Hurdle");
cFGvar VeldaneHiHurdleGvar("VeldaneHiHurdle", &Hurdle().Hi, 0, "Highest Jumpable Hurdle");
cFGvar VeldaneFarTestHurdleGvar("VeldaneFarTestHurdle", &Hurdle().FarTest, 0, "Far Test Hurdle");
cFGvar VeldaneMaxWidthHurdleGvar("VeldaneMaxWidthHurdle", &Hurdle().MaxWidth, 0, "Veldane Hurdle widht");
cFGvar VeldaneMinWidthHurdleGvar("VeldaneMinWidthHurdle", &Hurdle().MinWidth, 0,
                                 "Veldane Horizontal Plane Test widht");
// An output rather than a setting: a successful hurdle test writes the take-off position here.
cVGvar VeldaneInitialPosGvar("VeldaneInitialPos", 0.0f, 0.0f, 0.0f, 0.0f, 0, "Result the Hurdle initial pos");
cFGvar VeldaneTestAngyGvar("VeldaneTestAngy", &Hurdle().TestAngY, 0, "Result the Hurdle initial pos");
cFGvar VeldaneHiTestAngxGvar("VeldaneHiTestAngx", &Hurdle().HiTestAngX, 0, "Result the Hurdle initial pos");
cFGvar VeldaneLoTestAngxGvar("VeldaneLoTestAngx", &Hurdle().LoTestAngX, 0, "Result the Hurdle initial pos");
cFGvar CornerShotAngleGvar("CornerShotAngle", 0.5f, 0, "Angle to select enemies");
cVGvar CornerShotStartBiasGvar("CornerShotStartBias", -12.0f, 17.0f, -100.0f, 0.0f, 0,
                               "weapon position correction for corner shot line drawing");
cFGvar CornerShotDrawStepGvar("CornerShotDrawStep", 0.2f, 0, "step to draw trace spline");
cFGvar CornerShotCollisionStepGvar("CornerShotCollisionStep", 0.2f, 0, "step to test collisions of the spline");
cFGvar CornerShotSelectionDistanceGvar("CornerShotSelectionDistance", 10000.0f, 0,
                                       "maximum distance to select enemies");
// Doubles as the memory of CornerShotDrawTrace between calls: it holds the name of the entity that
// has the halo, and is empty while no trace is shown.
cSGvar CornerShotTargetNameGvar("CornerShotTargetName", "", 0, "name of the target entity");
cFGvar OstrunTurnSpeedGvar("OstrunTurnSpeed", 2.0f, 0, "Speed of movement of turning on Ostrun");
cIGvar GhostHealHackGvar("GhostHealHack", 0, 0, "1 lets the ghost heal the final antagonist in the final level");

// Largest angle between the character's yaw and the wall, indexed by the ledge test's mode: 45,
// 22.5 and 7.5 degrees. Ledge rejects modes outside 0 to 2 before it indexes this.
const float kTolerance[3] = {0.7853982f, 0.3926991f, 0.1308997f};

// Turns a character-space offset into world space by yaw alone. Forward is -z here, so an offset
// of (0, 0, -d) means d units ahead.
V3D Rot(const V3D& v, float yaw) {
    V3D out;
    V3DRotateXY(&out, v, 0.0f, yaw);
    return out;
}

struct sTrace {
    bool draw = false;
};

// True means blocked, so callers looking for a surface and callers looking for free space read the
// result in opposite ways. point and hit may be null; locals then take the results.
bool Line(const V3D& a, const V3D& b, unsigned mask, V3D* point, sWorldLineHit* hit, const sTrace& t) {
    V3D p;
    sWorldLineHit h{};
    const bool blocked = WorldLine3DTest(a, b, point ? point : &p, hit ? hit : &h, mask);
    if (t.draw)
        DrawDebugLine(a, b, blocked ? 0xffff0000 : 0xff00ff00);
    return blocked;
}

// True means free, the reverse of Line. Callers pass the same point twice to ask whether a body
// fits there, and two points to ask whether it can move between them.
bool SphereFree(const V3D& from, const V3D& to, float radius, unsigned mask) {
    V3D contact;
    return !WorldSphereTest(from, to, radius, &contact, mask);
}

bool CheckClimbAction(const cWalkCharEntity* w) {
    cActCtrl* ctrl = w->GetActCtrl();
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    return ch && ch->action && ch->action->CheckClimb;
}

// Only below a ledge it can reach: a forced test, a character hanging (a hang
// loop as its default loop), or one falling in an action that looks for holds.
bool LedgeReady(const cWalkCharEntity* w) {
    return w->bClimbTestArg || IsHanging(w) || (w->IsFalling() && CheckClimbAction(w));
}

// A character sliding off a slope into a fall, pushing on: the class's
// "...RunInitFall...Fix" action carries it onto the floor ahead instead.
bool SlideFallFix(cWalkCharEntity* w, const V3D& x, float a, V3D* out, float* yawOut, char* kind,
                  const sTrace& trace) {
    // Runs only in a slow vertical state, in a loop whose name starts with the prefix plus "Fall",
    // and with the stick pushed beyond 0.75 of its range. The stick test compares squares, which
    // saves a root.
    const cActClass* c = w->GetActClass();
    cActCtrl* ctrl = w->GetActCtrl();
    const char* loop = ctrl ? ctrl->GetDefLoopName() : nullptr;
    const std::string head = std::string(w->GetActionPrefix()) + "Fall";
    const V3D v = w->GetVelocity();
    const sWalkCharControl& stick = w->GetControl();
    if (!c || !loop || std::fabs(v.y) >= c->HangMidMinVel || std::strncmp(loop, head.c_str(), head.size()) ||
        stick.Walk * stick.Walk + stick.Str * stick.Str <= 0.75f * 0.75f)
        return false;
    char name[128];
    // The tail of the loop's name picks the variant: with prefix "Whip" and loop "WhipFallLow" the
    // action sought is "WhipRunInitFallLowFix". A name cut off by the buffer is dropped, since it
    // could match a different action.
    const int n = std::snprintf(name, sizeof(name), "%sRunInitFall%sFix", w->GetActionPrefix(), loop + head.size());
    const cActionMove* fix = n > 0 && size_t(n) < sizeof(name) ? c->FindAction(name) : nullptr;
    if (!fix)
        return false;
    V3D d = fix->Displacement;
    // Forward is negative z, so the larger value is the shorter reach: with a Radius of 40, a
    // displacement of -90 becomes -60.
    d.z = std::fmax(d.z, -1.5f * c->Radius);
    const V3D landing = x + Rot(d, a);
    const float f = w->GetFloorDist();
    const unsigned mask = unsigned(w->GetWorldCollisionMask());
    V3D floor;
    sWorldLineHit hit{};
    if (!Line(landing, landing - V3D(0.0f, c->ClimbTolerance + c->ClimbBorder + f, 0.0f), mask, &floor, &hit,
              trace))
        return false;
    // Height of the floor ahead relative to feet held at the landing height. With landing.y 100, f
    // 90 and floor.y 15 it is 15 - 100 + 90 = 5, a floor 5 units higher.
    const float h = floor.y - landing.y + f;
    const float period = w->GetSlotController().GetCurrentPeriod();
    // While falling v.y is negative, so the bound lets the floor be a little lower: a speed of -60
    // and a period of 0.05 accept down to -6. A deeper floor is left to the ordinary fall.
    if (h < 2.0f * v.y * period)
        return false;
    // p is the start position raised or lowered to suit the new floor, and below is the same
    // column at the landing's height. Together with landing they outline the way the body has to
    // travel.
    const V3D p = x + V3D(0.0f, h, 0.0f);
    const V3D below(x.x, landing.y, x.z);
    // The body spheres are 5 units smaller than the character so that merely touching a wall or
    // floor does not count as blocked.
    const float r = w->GetRadius() - 5.0f;
    if (Line(p, below, mask, nullptr, nullptr, trace) || !SphereFree(below, landing, r, mask) ||
        !SphereFree(p, p, r, mask) || !SphereFree(landing, landing, r, mask) || !SphereFree(below, below, r, mask))
        return false;
    *out = p;
    *yawOut = a;
    std::snprintf(kind, HOLD_KIND_SIZE, "Fix");
    // A debug pass stops here, before the platform link is changed.
    if (trace.draw)
        return true;
    // A floor that belongs to an entity carries the character while the fix runs.
    V3D at;
    // The ray runs one unit past the floor found above so that it crosses the surface instead of
    // ending on it.
    sPhysicsLineHit body{};
    if (WorldLine3DPhysicsTest(landing, floor - V3D(0.0f, 1.0f, 0.0f), &at, &body, true, mask) && body.entity) {
        w->PlatformLink.SetPlatform(body.entity);
        V3D here;
        w->GetPosition(&here);
        w->PlatformLink.SetLinkPos(here);
        // Stays set until ResetFixPlatform or FallOnSlideFixAnm clears it.
        w->PlatformLink.bFixPlatform = true;
    }
    return true;
}

// The traversal lines near the character: a balance beam under its feet or a wall line at its hands.
bool OnTraversalLine(cWalkCharEntity* w, const V3D& x, float a, V3D* out, float* yawOut, char* kind) {
    // The beam at the feet is tried before the wall line at the hands, so it wins when both are
    // near. Success also fills the character's LineLink, which Ledge checks so as not to search
    // again while a line is held.
    cWorld* world = GetWorld();
    cLineHelperManager* lines = world ? world->GetLineHelperManager() : nullptr;
    const cActClass* c = w->GetActClass();
    if (!lines || !c)
        return false;
    const float f = w->GetFloorDist();
    const float rk = c->Radius;
    int index = -1;
    float t = 0.0f, yaw = 0.0f, pitch = 0.0f;
    V3D point;
    cLineLinker& link = w->LineLink;
    // Captures t by reference, so it must run after FindNearestSegment has written index and t;
    // the && in both conditions keeps that order. An index of -1 or a missing segment counts as no
    // line.
    auto pointOf = [&](int i) {
        cLineHelperSegment* segment = i >= 0 ? lines->Segments().GetItem(i) : nullptr;
        return segment && segment->GetPoint(t, &point, &yaw, &pitch);
    };
    // x is the body position, so the floor distance is taken off to search from the feet.
    if (lines->FindNearestSegment(V3D(x.x, x.y - f, x.z), &index, &t, 1) < 100.0f && pointOf(index)) {
        *out = point;
        *yawOut = yaw;
        std::snprintf(kind, HOLD_KIND_SIZE, "Balance");
        link.LineIdx = index;
        link.LinePos = t;
        link.DeltaPos = V3D(0.0f, f, 0.0f);
        link.DeltaAngle = 0.0f;
        link.Radius = c->ClimbX;
        return true;
    }
    // The hands are taken to be one Radius above and one Radius ahead of the body position.
    const V3D hands = Rot(V3D(0.0f, rk, -rk), a);
    if (lines->FindNearestSegment(x + hands, &index, &t, 0) < 100.0f && pointOf(index)) {
        // A quarter turn makes the character face across the line instead of along it. The hand
        // offset is then removed in that new direction, so the hands end on the line: with rk 40,
        // a final yaw of 0 and a point at (0, 140, -40), the body goes to (0, 100, 0).
        yaw -= 1.5707964f;
        *out = point - Rot(V3D(0.0f, rk, -rk), yaw);
        *yawOut = yaw;
        std::snprintf(kind, HOLD_KIND_SIZE, "Wall");
        link.LineIdx = index;
        link.LinePos = t;
        // The same body offset as above, expressed in the line's own frame, a quarter turn away
        // from the character's. It has to change together with the hand offset and DeltaAngle.
        link.DeltaPos = V3D(-rk, -rk, 0.0f);
        link.DeltaAngle = -1.5707964f;
        link.Radius = c->ClimbX;
        return true;
    }
    return false;
}

// Tries the holds in order: the slide fix (mode 0 only), a traversal line unless one is already
// linked, then a ledge built up from ray tests. out and yawOut are written only on success. p is
// the candidate body position, and the later steps keep correcting it.
bool Ledge(cWalkCharEntity* w, int mode, const V3D& x, float a, V3D* out, float* yawOut, char* kind,
           const sTrace& trace) {
    const cActClass* c = w->GetActClass();
    if (!c || mode < 0 || mode > 2 || !LedgeReady(w))
        return false;
    const float rc = w->GetRadius();
    const float border = c->ClimbTolerance + c->ClimbBorder;
    if (mode == 0 && SlideFallFix(w, x, a, out, yawOut, kind, trace))
        return true;
    if (w->LineLink.LineIdx == -1 && OnTraversalLine(w, x, a, out, yawOut, kind))
        return true;
    const unsigned mask = unsigned(w->GetWorldCollisionMask()) & ~0x400u;
    V3D hitPoint;
    sWorldLineHit hit{};
    // The wall in front, upright and facing the character closely enough.
    if (!Line(x + V3D(0.0f, rc - 15.0f, 0.0f), x + Rot(V3D(0.0f, rc - 15.0f, -(rc + border)), a), mask, &hitPoint,
              &hit, trace) ||
        std::fabs(hit.plane.y) > 0.01f)
        return false;
    // The normal points back at the character, along its +z, so this is the yaw of someone facing
    // the wall squarely. A normal of (0, 0, 1) gives 0, which looks down -z.
    const float wall = std::atan2(hit.plane.x, hit.plane.z);
    // Wrapping matters near half a turn: a wall at -3.1 and a yaw of 3.1 are about 0.08 apart, not
    // 6.2.
    if (std::fabs(WrapAngle(wall - a)) > kTolerance[mode])
        return false;
    V3D back;
    RotateAroundY(&back, V3D(0.0f, 0.0f, rc), a);
    // Body position with its radius touching the wall, still at the character's current height.
    V3D p = V3D(hitPoint.x, x.y, hitPoint.z) + back;
    // Three probes at ClimbY above p: d stays 15 units short of touching distance plus radius on
    // the character's side, while v and z lie ClimbX to either side at depth ClimbZ, where the
    // ledge's top is looked for.
    const V3D d = p + Rot(V3D(0.0f, c->ClimbY, -(rc - 15.0f)), wall);
    V3D v = p + Rot(V3D(c->ClimbX, c->ClimbY, -c->ClimbZ), wall);
    V3D z = p + Rot(V3D(-c->ClimbX, c->ClimbY, -c->ClimbZ), wall);
    // Each side's top, tried again a tenth of the way inwards.
    auto top = [&](V3D* side, const V3D& other, float* height) {
        V3D at;
        sWorldLineHit h{};
        V3D from = *side;
        if (!Line(from, from - V3D(0.0f, border, 0.0f), mask, &at, &h, trace)) {
            from = *side * 0.9f + other * 0.1f;
            if (!Line(from, from - V3D(0.0f, border, 0.0f), mask, &at, &h, trace))
                return false;
            p = p + (from - *side);
        }
        *height = at.y;
        return h.plane.y >= 0.9f;
    };
    float topV = 0.0f, topZ = 0.0f;
    if (!top(&v, z, &topV) || !top(&z, v, &topZ) || std::fabs(topV - topZ) > 15.0f)
        return false;
    // The probes start above the ledge, so topZ - z.y is the drop to its top. With z.y 150, topZ
    // 140 and ClimbBorder 4, p goes down by 6. Both sides were probed from the same height, so
    // using one of them is enough.
    p.y += (topZ - z.y) + c->ClimbBorder;
    // The column in front of the wall, between the probe height and the final body height, has to
    // be open.
    if (Line(V3D(d.x, p.y, d.z), d, mask, nullptr, nullptr, trace))
        return false;
    // Inner corners push the hold away from the side wall.
    for (const V3D* side : {&v, &z}) {
        if (!Line(d, *side, mask, nullptr, nullptr, trace))
            continue;
        // The second ray starts midway between the sides and gives the point where the side wall
        // cuts the ledge. Without such a point the obstacle is not one that sliding along the
        // ledge can solve, so the hold is refused.
        V3D at;
        if (!Line((v + z) * 0.5f, *side, mask, &at, nullptr, trace))
            return false;
        const V3D e = at - *side;
        const float len = e.Length();
        // Less than half of ClimbX may be cut off. Written as a negated comparison, this also
        // refuses a length that is not a number.
        if (!(len < c->ClimbX / 2.0f))
            return false;
        // Moves the hold clear of the side wall by the part cut off plus 2 units: a cut of 6 moves
        // it 8. The test on len avoids dividing by zero when the wall is exactly at the side
        // point.
        p = p + e + (len > 0.0f ? e * (2.0f / len) : V3D());
    }
    // The body must fit, and there must be no floor within ClimbFloorDist below it, where the
    // character could stand instead of hang.
    if (!SphereFree(p, p, rc - 5.0f, mask) ||
        Line(p, p - V3D(0.0f, c->ClimbFloorDist, 0.0f), mask, nullptr, nullptr, trace))
        return false;
    const V3D foot = p - V3D(0.0f, c->ClimbWallFoot, 0.0f);
    // A surface at foot height makes this a "Wall" hold. Otherwise kind keeps what the caller put
    // in it. The second ray, along the character's own yaw, is needed only when it differs from
    // the wall's.
    if (Line(foot, p + Rot(V3D(0.0f, -c->ClimbWallFoot, -(rc + border)), wall), mask, nullptr, nullptr, trace) ||
        (wall != a &&
         Line(foot, p + Rot(V3D(0.0f, -c->ClimbWallFoot, -(rc + border)), a), mask, nullptr, nullptr, trace)))
        std::snprintf(kind, HOLD_KIND_SIZE, "Wall");
    if (!trace.draw)
        w->SetActionSet("");
    *out = p;
    *yawOut = wall;
    return true;
}

// Looks for an obstacle to vault: face, body space in front, clear line across, free landing, then
// the top. Unlike Ledge it follows the view's yaw, and it works only for a player who is standing
// and whose view pitch is within the configured range.
bool Hurdle(cWalkCharEntity* w, const V3D& x, V3D* out, float* yawOut, const sTrace& trace) {
    const sHurdleConfig& k = Hurdle();
    const V3D view = w->GetViewAng();
    if (!w->IsPlayer() || w->IsCrouched() || view.x > k.HiTestAngX || view.x < k.LoTestAngX)
        return false;
    const cActClass* c = w->GetActClass();
    const float r = w->GetRadius(), f = w->GetFloorDist();
    const float yaw = view.y;
    const unsigned mask = 1034;
    // x.y - f is the floor, so this ray runs at height Lo above it. With x.y 100, f 90 and Lo 89
    // it is at 99, and an obstacle lower than that is missed and so refused.
    const V3D a = x - V3D(0.0f, f - k.Lo, 0.0f);
    V3D hitPoint;
    sWorldLineHit hit{};
    if (!Line(a, a + Rot(V3D(0.0f, 0.0f, -(k.FarTest + r)), yaw), mask, &hitPoint, &hit, trace) ||
        std::fabs(hit.plane.y) > 0.01f)
        return false;
    const float wall = std::atan2(hit.plane.x, hit.plane.z);
    if (std::fabs(WrapAngle(wall - yaw)) > k.TestAngY)
        return false;
    const V3D n(hit.plane.x, 0.0f, hit.plane.z);
    // Undoes the height change of the ray, then steps back by the radius along the normal: the
    // body stands at its old height, touching the face.
    const V3D p = hitPoint + V3D(0.0f, f - k.Lo, 0.0f) + n * r;
    if (!SphereFree(p, p, r - 5.0f, mask))
        return false;
    const V3D high = p + V3D(0.0f, k.Hi - f, 0.0f);
    // p is r in front of the face, so 2r + MaxWidth ends r + MaxWidth behind it. With r 40 and
    // MaxWidth 102 the line is 182 long and reaches 142 past the face, room for the widest
    // obstacle and the body beyond.
    const V3D far = high - n * (2.0f * r + k.MaxWidth);
    if (Line(high, far, mask, nullptr, nullptr, trace))
        return false;
    const V3D landing(far.x, x.y, far.z);
    const float crouch = c ? c->DispCrouch : 0.0f;
    // The landing is tested at standing height and again lowered by DispCrouch, so a character
    // that arrives crouched fits too. Without an action class the two points coincide.
    const V3D lowered = landing - V3D(0.0f, crouch, 0.0f);
    if (!SphereFree(landing, landing, r - 5.0f, mask) || !SphereFree(lowered, lowered, r - 5.0f, mask))
        return false;
    cWorld* world = GetWorld();
    cEntity* other = nullptr;
    // An entity found in the landing space refuses the hurdle, even when the level itself is
    // clear.
    if (world && world->FindEntitiesInBox(w, 17, lowered, V3D(r, r, r), &other, true, nullptr, 0.0f, 0.0f))
        return false;
    // MinWidth behind the face and r above Hi, so the sphere of radius r - 5 keeps 5 units over
    // the highest top allowed.
    const V3D above = p + V3D(0.0f, k.Hi + r - f, 0.0f) - n * (r + k.MinWidth);
    if (!SphereFree(above, above, r - 5.0f, mask))
        return false;
    V3D floor;
    sWorldLineHit floorHit{};
    // The top must be found at this depth, nearly level and no lower than the first ray. An
    // obstacle thinner than MinWidth has nothing here at that height and is refused.
    if (!Line(above, above - V3D(0.0f, f, 0.0f), mask, &floor, &floorHit, trace) || floorHit.plane.y < 0.9f ||
        floor.y < a.y)
        return false;
    if (trace.draw)
        DrawDebugSphere(floor, 3.0f, 0xffffffff, 6, 0);
    *out = landing;
    *yawOut = wall;
    VeldaneInitialPosGvar.SetValue(p.x, p.y, p.z, 0.0f);
    return true;
}

} // namespace

bool LedgeClimbTest(cWalkCharEntity* w, int mode, float x, float y, float z, float yaw, V3D* position,
                    float* yawOut, char* kind, int) {
    // Ledge writes to kind without testing it, so a caller that passes null gets a throwaway
    // buffer of the same size.
    char scratch[HOLD_KIND_SIZE] = {};
    return w && Ledge(w, mode, V3D(x, y, z), yaw, position, yawOut, kind ? kind : scratch, sTrace());
}

void LedgeDebug(cWalkCharEntity* w) {
    const cActClass* c = w ? w->GetActClass() : nullptr;
    // Draws only for a falling character with no action prefix, whose current action looks for
    // holds and whose class has OnClimb set. The test's results are discarded.
    if (!c || !w->IsFalling() || !CheckClimbAction(w) || *w->GetActionPrefix() ||
        !c->OnClimb.IsSet())
        return;
    V3D p, out;
    w->GetPosition(&p);
    float yaw = 0.0f;
    char kind[HOLD_KIND_SIZE] = {};
    sTrace t;
    t.draw = true;
    Ledge(w, 0, p, w->GetAngles().y, &out, &yaw, kind, t);
}

// Only the position is used: the hurdle test takes its direction from the view instead of the yaw
// passed in, and kind is left untouched.
bool HurdleClimbTest(cWalkCharEntity* w, int, float x, float y, float z, float, V3D* position, float* yawOut,
                     char*, int) {
    return w && Hurdle(w, V3D(x, y, z), position, yawOut, sTrace());
}

void HurdleDebug(cWalkCharEntity* w) {
    if (!w)
        return;
    V3D p, out;
    w->GetPosition(&p);
    float yaw = 0.0f;
    sTrace t;
    t.draw = true;
    Hurdle(w, p, &out, &yaw, t);
}

// The test and its debug view are set as a pair, so that what is drawn matches the test in use.
void cWalkCharEntity::InstallVeldaneClimbTests() {
    ClimbTestFunc = &HurdleClimbTest;
    TraversalDebugFunc = &HurdleDebug;
}

void cWalkCharEntity::InstallSixClimbTests() {
    ClimbTestFunc = &LedgeClimbTest;
    TraversalDebugFunc = &LedgeDebug;
}

namespace {

const char* const kTraceInstance = "SG_Ulvey_CS";
// Key and instance together name the running effect, so begin, set and end must use the same pair.
// The hex escape ends at the "U"; a hex digit directly after it would become part of the escape.
const char* const kTraceKey = "EFFECT_SHAPEDGUIDE\xB7UlveyCS";

// Null and other entity types are ignored, which lets callers pass the result of FindEntity
// straight in.
void Halo(cEntity* e, bool on) {
    if (e && e->IsTypeHash(EntityType::Obj))
        SetModelHalo(&static_cast<cObjEntity*>(e)->GetModel(), on);
}

// The curve's three points: from the weapon side of the view, past the view's
// aim at the target's distance, to the target.
void CornerCurve(cWalkCharEntity* w, cEntity* target, V3D* start, V3D* middle, V3D* end) {
    const V3D view = w->GetCameraCenter();
    const V3D angles = w->GetViewAng();
    const float* bias = CornerShotStartBiasGvar.GetValue();
    V3D b, forward;
    V3DRotateEuler(&b, V3D(bias[0], bias[1], bias[2]), angles);
    V3DRotateEuler(&forward, V3D(0.0f, 0.0f, -1.0f), angles);
    // The middle point lies on the line of aim, as far out as the target. With the view at the
    // origin looking down -z and the target at (30, 0, -40), the distance is 50 and the middle is
    // (0, 0, -50).
    target->GetPosition(end);
    *start = view + b;
    *middle = view + forward * (*end - view).Length();
}

} // namespace

// Returns true as soon as a target is found, even when something stands in the way; clear tells
// whether the shot reaches it. out is reset first, so a failed call leaves no old target in it.
bool CornerShotTest(cWalkCharEntity* w, sCornerShot* out) {
    *out = sCornerShot();
    cWorld* world = GetWorld();
    if (!w || !world)
        return false;
    sTgtData record;
    record.mode = 1;
    record.FarDist = CornerShotSelectionDistanceGvar.GetValue();
    record.nearAngle = CornerShotAngleGvar.GetValue();
    record.pressed = true;
    float cosine = 0.0f, distance = 0.0f;
    cEntity* target = FindTargetEntity(w, record, &cosine, &distance);
    if (!target)
        return false;
    out->target = target;
    V3D start, middle, end, weapon;
    CornerCurve(w, target, &start, &middle, &end);
    // The collision walk starts at the weapon's position when there is a weapon controller. The
    // drawn curve uses the biased start from CornerCurve instead.
    if (cWeaponCtrl* weapons = w->GetWeaponCtrl())
        weapons->GetWeaponPosForView(&weapon);
    else
        weapon = start;
    const V3D points[3] = {weapon, middle, end};
    V3D weighted[3];
    BezierPrepare(3, points, weighted);
    // A step that is not positive would never end the walk along the curve.
    const float step = CornerShotCollisionStepGvar.GetValue();
    // The small addition keeps rounding from losing the last piece: a step of 0.2 gives 5, so the
    // walk visits 0, 0.2 and so on up to 1. With 0 pieces the loop still runs once, at the curve's
    // start.
    const int pieces = step > 0.001f ? int(1.0f / step + 1e-4f) : 0;
    V3D previous;
    BezierEvaluate(3, weighted, &previous, 0.0f);
    for (int i = 0; i <= pieces; ++i) {
        V3D next, hit;
        BezierEvaluate(3, weighted, &next, float(i) * step);
        cEntity* struck = nullptr;
        // Entities are tested before the level on each piece, so an entity wins when both are
        // struck within the same one.
        if (world->CheckLineEntities(w, 3857, previous, next, &hit, &struck)) {
            out->hitEntity = struck;
            out->hitPoint = hit;
            break;
        }
        sPhysicsLineHit level{};
        if (WorldLine3DPhysicsTest(previous, next, &hit, &level, false, 6)) {
            out->hitPoint = hit;
            break;
        }
        previous = next;
    }
    // The first thing struck must be the target itself. Walking the whole curve without a strike
    // leaves hitEntity null, which is not clear either.
    out->clear = out->hitEntity == target;
    return true;
}

// Meant to be called repeatedly: it compares the target found now with the name stored by the
// previous call and switches the halo and the effect only on a change. The curve and colour are
// sent again on each call that has a target.
void CornerShotDrawTrace(cWalkCharEntity* w) {
    if (!w)
        return;
    CEffectSystem* fx = CEffectSystem::GetInstance();
    sCornerShot shot;
    CornerShotTest(w, &shot);
    const std::string stored = CornerShotTargetNameGvar.GetValue();
    cWorld* world = GetWorld();
    // Looking the old target up by name avoids keeping a pointer to an entity that may have gone;
    // Halo accepts the null that results.
    cEntity* before = world && !stored.empty() ? world->FindEntity(stored.c_str()) : nullptr;
    if (!shot.target) {
        if (!stored.empty()) {
            Halo(before, false);
            DebugPrintf("apagando el efecto de traza\n");
            if (fx)
                fx->EndEffect(kTraceKey, kTraceInstance);
            CornerShotTargetNameGvar.SetValue("");
        }
        return;
    }
    if (stored.empty()) {
        Halo(shot.target, true);
        if (fx && fx->BeginEffect(kTraceKey, kTraceInstance)) {
            DebugPrintf("inicializando el efecto de traza\n");
            fx->EffectSet(kTraceKey, kTraceInstance, "StepSize 0.01");
        }
    } else if (before != shot.target) {
        // The target changed while the trace was showing: the halo moves over and the running
        // effect is kept.
        Halo(before, false);
        Halo(shot.target, true);
    }
    CornerShotTargetNameGvar.SetValue(shot.target->GetName());
    if (!fx)
        return;
    V3D start, middle, end;
    CornerCurve(w, shot.target, &start, &middle, &end);
    char line[256];
    std::snprintf(line, sizeof(line), "Curve (%.0f,%.0f,%.0f),(%.0f,%.0f,%.0f),(%.0f,%.0f,%.0f)", double(start.x),
                  double(start.y), double(start.z), double(middle.x), double(middle.y), double(middle.z),
                  double(end.x), double(end.y), double(end.z));
    fx->EffectSet(kTraceKey, kTraceInstance, line);
    // Red, green and blue from the high byte down, giving (0,128,0) for a clear shot and (128,0,0)
    // for a blocked one.
    const uint32_t colour = shot.clear ? 0x008000 : 0x800000;
    std::snprintf(line, sizeof(line), "Color (%d,%d,%d)", int((colour >> 16) & 0xff), int((colour >> 8) & 0xff),
                  int(colour & 0xff));
    fx->EffectSet(kTraceKey, kTraceInstance, line);
}

void GhostHealDrawHalos() {
    cWorld* world = GetWorld();
    if (!world)
        return;
    // With the value 1 only the final antagonist is handled; the characters below keep the halos
    // they have.
    if (GhostHealHackGvar.GetValue() == 1) {
        Halo(world->FindEntity(kFinalAntagonist), true);
        return;
    }
    for (const char* name : {"Tavish", "Dree", "Ulvey", "Quorvin", "Elbrin"}) {
        cEntity* e = world->FindEntity(name);
        // Sets the halo both ways, so a character whose life rises to 1 or more loses it on the
        // next call.
        if (e && e->IsTypeHash(EntityType::WithLife))
            Halo(e, static_cast<cWithLifeEntity*>(e)->GetLife() < 1);
    }
}

// Turns the view gradually towards the position of camera 0, within limits set by the body's
// direction. It does nothing without a character or a named camera that exists.
void OstrunSlot(cWalkCharEntity* w, float step) {
    cWorld* world = GetWorld();
    const char* camera = world ? world->GetCameraName(0) : nullptr;
    cEntity* cam = camera && *camera ? world->FindEntity(camera) : nullptr;
    if (!w || !cam)
        return;
    // Must be read before JustViewPos is written: that write points the view at the camera, and
    // the result is read back as the wanted direction, while this is where the turn starts.
    const V3D before = w->GetViewAng();
    V3D at;
    cam->GetPosition(&at);
    double x = at.x, y = at.y, z = at.z;
    w->AccessVector3("JustViewPos", &x, &y, &z, true);
    const V3D seen = w->GetViewAng();
    const V3D body = w->GetAngles();
    // Limits of 90 degrees sideways and 50 up or down from the body. A camera 2.0 radians to the
    // side is followed only as far as 1.57.
    const float kYaw = 1.5707964f, kPitch = 0.87266463f;
    const float yaw = std::fmax(-kYaw, std::fmin(kYaw, WrapAngle(seen.y - body.y)));
    const float pitch = std::fmax(-kPitch, std::fmin(kPitch, WrapAngle(seen.x - body.x)));
    const V3D goal(body.x + pitch, body.y + yaw, 0.0f);
    // Fraction of the remaining angle covered in this call: a step of 0.05 at speed 2 covers a
    // tenth, so the turn slows as it nears the goal. Wrapping the differences makes it take the
    // short way round.
    const float k = step * OstrunTurnSpeedGvar.GetValue();
    w->SetJustViewAng(V3D(before.x + WrapAngle(goal.x - before.x) * k, before.y + WrapAngle(goal.y - before.y) * k,
                          0.0f));
}

namespace {

// The type is checked before the cast, so a name that belongs to another kind of entity gives
// null, as a missing one does.
cWalkCharEntity* Named(const char* name) {
    cWorld* world = GetWorld();
    cEntity* e = world ? world->FindEntity(name) : nullptr;
    return e && e->IsTypeHash(EntityType::WalkChar) ? static_cast<cWalkCharEntity*>(e) : nullptr;
}

// Releases the platform hold that SlideFallFix sets when its floor belongs to an entity.
void ResetFixPlatformNative(cAbstractFile* args) {
    char name[128];
    if (!args || args->ReadString(name, sizeof(name)) < 0)
        return;
    if (cWalkCharEntity* w = Named(name)) {
        w->PlatformLink.bFixPlatform = false;
        w->PlatformLink.bFixPos = false;
    }
}

void OstrunSlotNative(cAbstractFile* args) {
    char name[128];
    float step = 0.0f;
    // ReadFloat must report the 4 bytes of a whole float. A value that is not finite is refused
    // because it would go straight into the view angles.
    if (!args || args->ReadString(name, sizeof(name)) < 0 || args->ReadFloat(&step) != 4 || !std::isfinite(step))
        return;
    OstrunSlot(Named(name), step);
}

void CornerShotDrawTraceNative(cAbstractFile* args) {
    char name[128];
    if (args && args->ReadString(name, sizeof(name)) >= 0)
        CornerShotDrawTrace(Named(name));
}

void GhostHealDrawHalosNative(cAbstractFile*) {
    GhostHealDrawHalos();
}

// Puts the character back into an ordinary fall: the platform hold and its limit callback are
// dropped first, then falling is set and the fall action played.
void FallOnSlideFixAnmNative(cAbstractFile* args) {
    char name[128];
    if (!args || args->ReadString(name, sizeof(name)) < 0)
        return;
    cWalkCharEntity* w = Named(name);
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    if (!ctrl)
        return;
    w->PlatformLink.bFixPlatform = false;
    w->PlatformLink.onLimit.Clear();
    w->SetFalling(true, false);
    // The action on channel 0 is read before it is replaced; if its name starts with "Whip", the
    // whip's own fall is played.
    const char* current = ctrl->GetChannelActionName(0);
    ctrl->PlayAction(!std::strncmp(current, "Whip", 4) ? "WhipFall" : "Fall", true, 1.0f);
}

} // namespace

void RegisterHookNatives() {
    // Static because registration is given the entries' addresses. The array needs one element for
    // each native registered below.
    static NativeScriptFuncEntry entries[5];
    static bool done = false;
    // Makes repeated calls harmless, since static initialisation at the end of the file already
    // makes one.
    if (done)
        return;
    done = true;
    RegisterNativeScriptFunc(&entries[0], "ResetFixPlatform", &ResetFixPlatformNative);
    RegisterNativeScriptFunc(&entries[1], "FallOnSlideFixAnm", &FallOnSlideFixAnmNative);
    RegisterNativeScriptFunc(&entries[2], "OstrunSlot", &OstrunSlotNative);
    RegisterNativeScriptFunc(&entries[3], "CornerShotDrawTrace", &CornerShotDrawTraceNative);
    RegisterNativeScriptFunc(&entries[4], "GhostHealDrawHalos", &GhostHealDrawHalosNative);
}

namespace {
// Before main, so action events can name them when their classes load.
const bool g_registered = (RegisterHookNatives(), true);
} // namespace
