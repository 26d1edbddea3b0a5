// Catching edges and moving onto holds: "VazuruFallEvent", "VazuruClimbWall"
// and "VazuruStickyHang" (see Traversal.h).
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Global/Script/BaseScriptType.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "character/CharObjMove/CharObjMove.h"
#include "character/WalkChar/Traversal.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const float kPi = 3.14159265f;

V3D RotY(const V3D& v, float yaw) {
    V3D out;
    RotateAroundY(&out, v, yaw);
    return out;
}

V3D Pos(const cWalkCharEntity* w) {
    V3D p;
    w->GetPosition(&p);
    return p;
}

bool StartsWith(const char* text, const char* prefix) {
    return !std::strncmp(text, prefix, std::strlen(prefix));
}

// Tells whether a play request really took channel 0; FallEvent moves the character only after
// this holds.
bool Running(cActCtrl* ctrl, const cActionMove* a) {
    const cActChannel* ch = ctrl->GetChannel(0);
    return ch && ch->action == a;
}

// The default loop's rest after the prefix and "Fall", when it is a fall loop.
bool FallLoopRest(cWalkCharEntity* w, std::string* rest) {
    // With prefix "A" and loop "AFallHard" the rest is "Hard". On failure the text is left
    // untouched, so the caller's empty string stays valid.
    cActCtrl* ctrl = w->GetActCtrl();
    const char* loop = ctrl ? ctrl->GetDefLoopName() : nullptr;
    const std::string head = std::string(w->GetActionPrefix()) + "Fall";
    if (!loop || !StartsWith(loop, head.c_str()))
        return false;
    *rest = loop + head.size();
    return true;
}

cWalkCharEntity* WalkCharNamed(const char* name) {
    cWorld* world = GetWorld();
    cEntity* e = world && name ? world->FindEntity(name) : nullptr;
    return e && e->IsTypeHash(EntityType::WalkChar) ? static_cast<cWalkCharEntity*>(e) : nullptr;
}

cWalkCharEntity* WalkCharObject(cAbstractFile* args) {
    int32_t id = 0;
    if (!args || args->ReadInt32(&id) < 4)
        return nullptr;
    // The id may belong to any script object, so the type name is compared before the cast.
    cBaseScriptType* o = cBaseScriptType::FindScriptObject(uint32_t(id));
    if (!o || std::strcmp(o->GetTypeName(), "WalkChar") != 0)
        return nullptr;
    return static_cast<cWalkCharEntity*>(o);
}

bool ReadNumber(cAbstractFile* args, float* out) {
    return args->ReadFloat(out) == 4 && std::isfinite(*out);
}

} // namespace

// Looks for a hold on the wall below the edge the character has just left. It tries straight
// behind first, then 1.5 ClimbX to either side, and stops at the first hold with an action to
// play.
void FallEvent(cWalkCharEntity* w) {
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    if (!ctrl || !cls)
        return;
    const float r = w->PhyRadius;
    const float offsets[3] = {0.0f, 1.5f * cls->ClimbX, -1.5f * cls->ClimbX};
    const unsigned mask = unsigned(w->GetWorldCollisionMask()) & ~0x400u;
    bool failed = false;
    for (float offset : offsets) {
        const V3D p = Pos(w);
        const V3D p0 = p - V3D(0.0f, w->GetFloorDist() + 15.0f, 0.0f);
        const V3D v = w->GetVelocity();
        // Points against the horizontal velocity, because the wall under the edge lies behind a
        // character who has walked off it.
        V3D d(-v.x, 0.0f, -v.z);
        const float len = d.Length();
        // Standing still horizontally: the probe has no length.
        d = len > 0.0f ? d * (1.0f / len) : V3D();
        V3D point;
        sWorldLineHit hit{};
        // The line starts one radius ahead and ends two radii back, below the floor level. It does
        // not depend on the side offset, so a miss ends the whole search, and the fallback after
        // the loop is skipped too.
        if (!WorldLine3DTest(p0 - d * r, p0 + d * (2.0f * r), &point, &hit, mask))
            return;
        // The yaw along the wall's normal: (0, 0, 1) gives 0 and (1, 0, 0) gives a quarter turn.
        const float wallYaw = std::atan2(hit.plane.x, hit.plane.z);
        // The test point stands one radius out from the wall and is shifted along it by the
        // offset.
        const V3D at = point + RotY(V3D(offset, 15.0f - r, r), wallYaw);
        V3D below;
        sWorldLineHit floorHit{};
        bool found = false;
        V3D hold;
        float holdYaw = 0.0f;
        char kind[HOLD_KIND_SIZE] = {};
        // A hold is tested only when there is no ground within HangAutoFallDist; otherwise found
        // stays false and the next offset is tried.
        if (!WorldLine3DTest(at, at - V3D(0.0f, cls->HangAutoFallDist, 0.0f), &below, &floorHit, mask)) {
            // The flag is raised for this one test and lowered at once, so later tests don't see
            // it.
            w->bClimbTestArg = 1;
            found = CallClimbTest(w, 1, at, wallYaw, &hold, &holdYaw, kind);
            w->bClimbTestArg = 0;
        }
        if (w->bEquilibriumMode) {
            if (!found) {
                DebugPrintf("El player no puede descolgarse\n");
                failed = true;
                continue;
            }
            cActionMove* balance = cls->FindAction("EquilibriumFall");
            if (!balance)
                continue;
            if (cGvar* chat = FindGvar("DoingStopChat"))
                static_cast<cIGvar*>(chat)->SetValue(0);
            // The character faces opposite to the hold's yaw, hence the half turn.
            const float y = holdYaw + kPi;
            const V3D start =
                hold - RotY(V3D(0.0f, -(w->GetFloorDist() + w->GetRadius()), -w->GetRadius()), y);
            w->bEquilibriumMode = 0;
            w->GetControl().SetIgnoreUserControl(1);
            ctrl->ClearChannel(3);
            ctrl->PlayActionPtr(balance, false, 1.0f);
            // Position, angles and jump counter change only if the action took the channel; a
            // refused action leaves the character where it was.
            if (Running(ctrl, balance)) {
                w->MoveTo(start);
                w->SetAnglesNoInterp(V3D(0.0f, y, 0.0f));
                w->JumpCounter = 2;
            }
            return;
        }
        if (!found)
            continue;
        char name[128];
        const int n = std::snprintf(name, sizeof(name), "Hang%sFromEdge", kind);
        cActionMove* entry = n > 0 && size_t(n) < sizeof(name) ? cls->FindAction(TryActionVariant(name, w).c_str())
                                                               : nullptr;
        if (!entry)
            continue;
        const float y = holdYaw + kPi;
        // Works back from the hold: start plus the turned displacement of the action lands exactly
        // on it.
        const V3D start = hold - RotY(entry->Displacement, y);
        ctrl->PlayActionPtr(entry, false, 1.0f);
        if (Running(ctrl, entry)) {
            w->MoveTo(start);
            w->SetAnglesNoInterp(V3D(0.0f, y, 0.0f));
            w->JumpCounter = 2;
        }
        return;
    }
    // Reached only when no offset led to a play attempt. The balance mode is dropped here and an
    // ordinary fall begins.
    if (w->bEquilibriumMode && failed) {
        w->TimeToCheckClimb = 3.0f;
        w->bEquilibriumMode = 0;
        w->SetActionSet("");
        ctrl->PlayAction("Fall", true, 1.0f);
    }
}

void ClimbWall(const char* name, float yawDegrees, const V3D& at, const char* suffix) {
    cWalkCharEntity* w = WalkCharNamed(name);
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    if (!ctrl || !suffix)
        return;
    // The suffix picks the path: "Balance" and "Fix" are handled on their own and return, and any
    // other text names a hang kind.
    if (!std::strcmp(suffix, "Balance")) {
        ctrl->SetDefLoop("Balance", false);
        ctrl->PlayAction("BalanceFallEnd", false, 1.0f);
        return;
    }
    const std::string loop = std::string("Hang") + suffix;
    std::string rest;
    const bool fallLoop = FallLoopRest(w, &rest);
    // With suffix "X" and a fall loop whose rest is "Hard", the base is "HangXHardInit"; outside a
    // fall loop it is "HangXInit".
    std::string base = loop + (fallLoop ? rest : std::string()) + "Init";
    if (!std::strcmp(suffix, "Fix")) {
        char fix[128];
        const int n = std::snprintf(fix, sizeof(fix), "%sRunInitFall%sFix", w->GetActionPrefix(), rest.c_str());
        if (fallLoop && n > 0 && size_t(n) < sizeof(fix) && ctrl->PlayAction(fix, false, 1.0f)) {
            // The displacement still missing to the given point is handed to the action, instead
            // of moving the character at once.
            const V3D d = at - Pos(w);
            ctrl->SetAnimDisp(d.x, d.y, d.z);
            return;
        }
        // Without a playable fix action the platform is released, so SetPlatform can change it
        // again.
        w->PlatformLink.bFixPlatform = false;
        return;
    }
    sHangChoice look;
    // A look in progress takes the call. Only a released look goes on, with its end action in
    // place of the Init one.
    if (DispatchHangLook(w, suffix, &look)) {
        if (look.endName.empty())
            return;
        base = look.endName;
    }
    // Without the hang loop as default nothing further is played or moved.
    if (!ctrl->SetDefLoop(loop.c_str(), false))
        return;
    const float vy = w->GetVelocity().y;
    const cActClass* cls = w->GetActClass();
    const float midVel = cls ? cls->HangMidMinVel : 550.0f;
    std::string extra;
    // Slow vertical speed adds "Mid" and a fast rise adds "Init"; a fast fall keeps the plain
    // base. With 550 as the bound, -300 gives "Mid", 700 gives "Init" and -700 gives neither.
    if (std::fabs(vy) < midVel)
        extra = base + "Mid";
    else if (vy > 0.0f)
        extra = base + "Init";
    // Falls back from the speed variant to the base and then to the loop itself, as the actions
    // need not all exist.
    if (!(!extra.empty() && ctrl->PlayAction(extra.c_str(), false, 1.0f)) &&
        !ctrl->PlayAction(base.c_str(), false, 1.0f))
        ctrl->PlayAction(loop.c_str(), false, 1.0f);
    const float yaw = yawDegrees * 0.017453292f;
    // The move carries the character to the hold over 0.1. HangEvent does nothing while such a
    // move is active.
    sCharObjMove& move = w->GetCharObjMove();
    move.TargetPos = at;
    move.TargetAng = V3D(0.0f, yaw, 0.0f);
    move.SetMoveTime(0.1f);
    move.OnEnd.SetNative(FindNativeScriptFunc(CharObjMoveEndDropName()));
    w->DisplAng = 0.0f;
    w->SetViewAng(V3D(0.0f, yaw, 0.0f));
    if (cEntity* cam = w->GetFollowCamera()) {
        double speed = 1.1;
        cam->AccessFloat("HSpeed", &speed, true);
        cam->AccessFloat("VSpeed", &speed, true);
    }
}

void StickyHang(cWalkCharEntity* w, float speed, float t, float duration) {
    // A zero duration is refused here, before the division below. A character on a traversal line
    // is left alone.
    if (!w || w->LineLink.LineIdx != -1 || t > duration || duration == 0.0f)
        return;
    const float r = t / duration;
    const float yaw = w->GetAngles().y;
    const V3D p = Pos(w);
    V3D point;
    sWorldLineHit hit{};
    // Looks 140 ahead along the character's negative z, at 55 above its position.
    if (!WorldLine3DTest(p + V3D(0.0f, 55.0f, 0.0f), p + RotY(V3D(0.0f, 55.0f, -140.0f), yaw), &point, &hit,
                         unsigned(w->GetWorldCollisionMask())))
        return;
    // Takes the 55 back off and stands away from the wall by 90 at the start and 70 at the end;
    // halfway through, the distance is 80.
    const V3D target = point + RotY(V3D(0.0f, -55.0f, 70.0f + 20.0f * (1.0f - r)), yaw);
    V3D moved = p;
    V3DApproach(&moved, target, speed * 100.0f);
    w->MoveTo(moved);
}

namespace {

void FallEventNative(cAbstractFile* args) {
    FallEvent(WalkCharObject(args));
}

void ClimbWallNative(cAbstractFile* args) {
    char name[128], suffix[128];
    float n[4];
    if (!args || args->ReadString(name, sizeof(name)) < 0)
        return;
    // The order is yaw in degrees, then x, y, z. ClimbWall runs only once every argument has been
    // read, so a bad number changes nothing.
    for (float& v : n)
        if (!ReadNumber(args, &v))
            return;
    if (args->ReadString(suffix, sizeof(suffix)) < 0)
        return;
    ClimbWall(name, n[0], V3D(n[1], n[2], n[3]), suffix);
}

void StickyHangNative(cAbstractFile* args) {
    cWalkCharEntity* w = WalkCharObject(args);
    float n[3];
    // The character is checked before each read; it is also null when args is null, so args is
    // never used then.
    for (float& v : n)
        if (!w || !ReadNumber(args, &v))
            return;
    StickyHang(w, n[0], n[1], n[2]);
}

} // namespace

void RegisterCatchNatives() {
    // Static, so the entries outlive this call.
    static NativeScriptFuncEntry entries[3];
    static bool done = false;
    // The start-up initializer below and an explicit call can both get here; the second does
    // nothing.
    if (done)
        return;
    done = true;
    RegisterNativeScriptFunc(&entries[0], "VazuruFallEvent", &FallEventNative);
    RegisterNativeScriptFunc(&entries[1], "VazuruClimbWall", &ClimbWallNative);
    RegisterNativeScriptFunc(&entries[2], "VazuruStickyHang", &StickyHangNative);
}

namespace {
// Before main, so action events can name them when their classes load.
const bool g_registered = (RegisterCatchNatives(), true);
} // namespace
