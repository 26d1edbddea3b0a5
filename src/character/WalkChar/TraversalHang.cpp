// The hang event and its search for moves, corners, jumps and looks (see Traversal.h).
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/LineHelper.h"
#include "World/World.h"
#include "character/CharObjMove/CharObjMove.h"
#include "character/WalkChar/Traversal.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const float kPi = 3.14159265f;
const float kHalfPi = 1.5707964f;
// Counts look-ups, not moves: odd counts try the alternate name.
unsigned g_variantCounter = 0;

bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

V3D RotY(const V3D& v, float yaw) {
    V3D out;
    RotateAroundY(&out, v, yaw);
    return out;
}

float Yaw(const cWalkCharEntity* w) {
    return w->GetAngles().y;
}

V3D Pos(const cWalkCharEntity* w) {
    V3D p;
    w->GetPosition(&p);
    return p;
}

// Leaves bit 0x400 out of the collision mask for the hang probes; TestBackDropLanding uses the
// full mask instead.
unsigned HangMask(const cWalkCharEntity* w) {
    return unsigned(w->GetWorldCollisionMask()) & ~0x400u;
}

bool Blocked(const V3D& a, const V3D& b, unsigned mask) {
    V3D point;
    sWorldLineHit hit{};
    return WorldLine3DTest(a, b, &point, &hit, mask);
}

// A name from a template of one or two "%s"; false (nothing found) when it does not fit.
bool Format(char* out, size_t size, const char* pattern, const char* kind, const char* dir = "") {
    // A direction fills every further "%s".
    const int n = std::snprintf(out, size, pattern, kind, dir, dir);
    // A result as long as the buffer or longer means the name was cut. It is refused, so a
    // shortened name can't match another action.
    return n >= 0 && size_t(n) < size;
}

cActionMove* Find(cWalkCharEntity* w, const char* name) {
    const cActClass* c = w->GetActClass();
    // A null or empty name finds nothing, which lets callers pass on a failed look-up unchecked.
    return c && name && *name ? c->FindAction(name) : nullptr;
}

cActionMove* FindFormatted(cWalkCharEntity* w, const char* pattern, const char* kind, const char* dir = "") {
    char name[128];
    return Format(name, sizeof(name), pattern, kind, dir) ? Find(w, name) : nullptr;
}

cActionMove* FindVariant(cWalkCharEntity* w, const char* pattern, const char* kind, const char* dir = "") {
    char name[128];
    if (!Format(name, sizeof(name), pattern, kind, dir))
        return nullptr;
    // Each name that fits moves the shared counter on, even if no action is found. Adding,
    // removing or reordering these calls therefore changes which later look-ups try the alternate.
    return Find(w, TryActionVariant(name, w).c_str());
}

const sWalkCharControl& Ctl(const cWalkCharEntity* w) {
    return w->GetControl();
}

bool JumpHeld(const cWalkCharEntity* w) {
    return Ctl(w).buttons[sWalkCharControl::B_JUMP].now != 0;
}

// Whether the hold found must be of the kind the character hangs on, of another kind, or of
// either.
enum eKindRule { SAME_KIND, OTHER_KIND, ANY_KIND };

// Where the action ends (position + its turned displacement) holds, with the kind rule.
bool Holds(cWalkCharEntity* w, cActionMove* a, int mode, float yawOffset, eKindRule rule, const char* kind,
           sHangChoice* out) {
    if (!a)
        return false;
    const float yaw = Yaw(w);
    // The displacement is in the character's frame, so it is turned by the yaw before being added
    // to the position.
    const V3D t = Pos(w) + RotY(a->Displacement, yaw);
    V3D hold;
    float holdYaw = 0.0f;
    char found[HOLD_KIND_SIZE] = {};
    // The offset turns only the direction tested, not the displacement; the corner moves use it to
    // look for a wall facing another way.
    if (!CallClimbTest(w, mode, t, yaw + yawOffset, &hold, &holdYaw, found))
        return false;
    const bool same = Is(found, kind);
    if ((rule == SAME_KIND && !same) || (rule == OTHER_KIND && same))
        return false;
    // Written only after every test has passed, so a failed candidate leaves the choice as it was
    // and several can be tried in a row.
    out->action = a;
    out->displacement = a->Displacement;
    out->hold = hold;
    out->holdYaw = holdYaw;
    std::snprintf(out->kind, sizeof(out->kind), "%s", found);
    return true;
}

bool IsVertical(const char* dir) {
    return Is(dir, "Up") || Is(dir, "Down");
}

int BlockSideHangValue() {
    // Looked up once, on the first call; a variable missing then reads as 0 from there on.
    static cGvar* v = FindGvar("BlockSideHang");
    return v ? static_cast<cIGvar*>(v)->GetValue() : 0;
}

bool FloorCloseBelow(cWalkCharEntity* w) {
    const cActClass* c = w->GetActClass();
    const V3D p = Pos(w);
    // Uses 455 as the distance when the character has no class.
    return Blocked(p, p - V3D(0.0f, c ? c->HangAutoFallDist : 455.0f, 0.0f), HangMask(w));
}

// The far jumps and falls play at once; the other moves must land on a hold.
void Play(cWalkCharEntity* w, sHangChoice& c, float yawOffset, const char* kind) {
    cActCtrl* ctrl = w->GetActCtrl();
    const cActClass* cls = w->GetActClass();
    // An empty choice is normal here: Decide passes one on when no move was found or when only a
    // look was started.
    if (!c.action || !ctrl || !cls)
        return;
    if (c.farJump) {
        // The fall timer and the "Fall" loop are set only if the action really started.
        if (ctrl->PlayAction(c.action->GetName(), true, 1.0f) && c.fall) {
            w->TimeToCheckClimb = cls->HangFallTime;
            ctrl->SetDefLoop("Fall", true);
        }
        return;
    }
    // Tests the landing again for the current position instead of relying on the hold stored in
    // the choice.
    const float yaw = Yaw(w);
    const V3D t = Pos(w) + RotY(c.displacement, yaw);
    V3D hold;
    float holdYaw = 0.0f;
    char found[HOLD_KIND_SIZE] = {};
    if (!CallClimbTest(w, 1, t, yaw + yawOffset, &hold, &holdYaw, found))
        return;
    // Falls chosen by Decide carry no displacement, so for them the test above was made where the
    // character hangs.
    if (c.fall) {
        if (ctrl->PlayActionPtr(c.action, true, 1.0f)) {
            w->TimeToCheckClimb = cls->HangFallTime;
            ctrl->SetDefLoop("Fall", true);
        }
        return;
    }
    // With neither a displacement nor a turn there is nowhere to go.
    if (c.displacement.LengthSq() == 0.0f && yawOffset == 0.0f)
        return;
    if (ctrl->PlayAction(c.action->GetName(), false, 1.0f)) {
        // Must follow the play request, because the blend takes its length from the action now on
        // channel 0. At a corner the turn is taken off the hold's yaw.
        BeginTurnBlend(w, holdYaw - yawOffset);
        const cActChannel* ch = ctrl->GetChannel(0);
        // The gap between the planned end and the real hold is closed by the action's own
        // displacement, turned into the frame from before the turn. An action without displacement
        // gets the shift at once.
        if (ch && ch->action && ch->action->UseDisp) {
            const V3D d = RotY(hold - t, -yaw);
            ctrl->SetAnimDisp(d.x, d.y, d.z);
        } else {
            w->SetPosition(Pos(w) + (hold - t));
        }
        w->GetCharObjMove().OnEnd.SetNative(FindNativeScriptFunc(CharObjMoveEndDropName()));
    }
    // A switch to another kind of hold also needs that kind's hang loop, or the character would
    // settle into the old one.
    if (!Is(found, kind)) {
        char loop[128];
        if (Format(loop, sizeof(loop), "Hang%s", found))
            ctrl->SetDefLoop(loop, false);
    }
}

// Step 4 of the event: what the stick and the jump button ask for.
void Decide(cWalkCharEntity* w, const char* kind, const V3D& hold, float holdYaw) {
    // The stick's forward axis is read before its side axis, so a diagonal beyond 0.75 on both
    // counts as up or down. Jump alone and no input come last.
    const sWalkCharControl& c = Ctl(w);
    const bool jump = JumpHeld(w);
    const float yaw = Yaw(w);
    cActCtrl* ctrl = w->GetActCtrl();
    sHangChoice choice;
    float o = 0.0f;
    if (c.Walk < -0.75f) {
        // With jump held only a move down is tried. Without it, near ground means letting go;
        // otherwise a move down is tried, and a look down follows if there is none.
        if (jump) {
            FindHangMove(w, "Down", kind, &choice);
        } else if (FloorCloseBelow(w)) {
            choice.action = FindFormatted(w, "Hang%sFallInit", kind);
            choice.fall = true;
        } else if (!FindHangMove(w, "Down", kind, &choice)) {
            StartHangLook(w, "Down", kind);
        }
    } else if (c.Walk > 0.75f) {
        // A kind without a climb action ends the decision here, so upward moves aren't tried for
        // it either.
        cActionMove* climb = FindFormatted(w, "Hang%sClimb", kind);
        if (!climb)
            return;
        const V3D p = Pos(w);
        const V3D t = p + RotY(climb->Displacement, yaw);
        // The path is checked as a rise and then a crossing: from (0, 0, 0) to (0, 100, -50) it
        // passes (0, 100, 0). Both legs must be free and the end must have a floor under it.
        const V3D up(p.x, t.y, p.z);
        bool floor = false;
        if (!Blocked(p, up, HangMask(w)) && !Blocked(up, t, HangMask(w)) &&
            w->TestCharPos(t, &floor, nullptr, false, nullptr) && floor) {
            ctrl->PlayActionPtr(climb, false, 1.0f);
            return;
        }
        FindHangMove(w, "Up", kind, &choice);
    } else if (c.Str < -0.75f || c.Str > 0.75f) {
        const bool left = c.Str < -0.75f;
        const char* dir = left ? "Left" : "Right";
        FindHangMove(w, dir, kind, &choice);
        if (choice.farJump) {
            const float r = 2.0f * w->PhyRadius;
            const V3D p = Pos(w);
            // A wall within two radii on that side cancels the far jump, and the emptied choice
            // lets the corner search below run.
            if (Blocked(p, p + RotY(V3D(left ? r : -r, 0.0f, 0.0f), yaw), HangMask(w)))
                choice = sHangChoice();
        }
        // The first guess for a corner. FindCornerMove sets it to 0 when a side move is already
        // chosen or no corner fits, so Play gets a turn only for a corner move.
        o = left ? -kHalfPi : kHalfPi;
        FindCornerMove(w, dir, kind, &o, &choice);
    } else if (jump) {
        V3D h;
        float hy = 0.0f;
        cActionMove* down = FindFormatted(w, "Hang%sFarDownJump", kind);
        // Jump alone prefers the far drop if something behind can be reached, then letting go
        // above near ground, then a look down.
        if (down && FindJumpHold(w, "Back", &h, &hy)) {
            choice.action = down;
        } else if (FloorCloseBelow(w)) {
            choice.action = FindFormatted(w, "Hang%sFallInit", kind);
        } else {
            StartHangLook(w, "Down", kind);
        }
        // Harmless after a look, since Play returns on a choice without an action.
        choice.fall = true;
    } else {
        // At rest the character is pulled back onto the hold, but only beyond 0.05 radians or 3
        // units, so small differences are left alone.
        if (std::fabs(WrapAngle(yaw - holdYaw)) > 0.05f)
            w->SetAnglesNoInterp(V3D(0.0f, holdYaw, 0.0f));
        if ((Pos(w) - hold).Length() > 3.0f)
            w->SetPosition(hold);
        V3D h;
        float hy = 0.0f;
        // Something reachable behind starts the look back by itself, without any input.
        if (FindJumpHold(w, "Back", &h, &hy))
            StartHangLook(w, "Back", kind);
        return;
    }
    Play(w, choice, o, kind);
}

} // namespace

bool IsHanging(const cWalkCharEntity* w) {
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const char* loop = ctrl ? ctrl->GetDefLoopName() : nullptr;
    return loop && !std::strncmp(loop, "Hang", 4);
}

bool CallClimbTest(cWalkCharEntity* w, int mode, const V3D& at, float yaw, V3D* hold, float* holdYaw, char* kind) {
    // A character without an installed test counts as having no hold. The kind buffer needs
    // HOLD_KIND_SIZE characters, as the callers here provide.
    if (!w || !w->ClimbTestFunc)
        return false;
    return w->ClimbTestFunc(w, mode, at.x, at.y, at.z, yaw, hold, holdYaw, kind, 0);
}

std::string TryActionVariant(const char* name, cWalkCharEntity* w) {
    std::string out = name ? name : "";
    // After a reset the first look-up of "HangUp" tries "HangUp0", the second takes "HangUp"
    // directly. A missing alternate falls back to the plain name.
    if (++g_variantCounter % 2 == 1) {
        const std::string alternate = out + "0";
        if (Find(w, alternate.c_str()))
            return alternate;
    }
    return out;
}

void ResetActionVariantCounter() {
    g_variantCounter = 0;
}

void BeginTurnBlend(cWalkCharEntity* w, float yaw) {
    cModMover& mover = w->GetMover();
    cActCtrl* ctrl = w->GetActCtrl();
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    // The blend lasts as long as the action on channel 0: 0.5 gives a rate of -2. Without an
    // action or a length the rate is -1.
    const float length = ch && ch->action ? ch->action->GetAnmTotalTime() : 0.0f;
    // The old yaw has to be taken before the next line sets the new one.
    mover.BeginAngleBlend(V3D(0.0f, Yaw(w), 0.0f), length > 0.0f ? -1.0f / length : -1.0f);
    w->SetAnglesNoInterp(V3D(0.0f, yaw, 0.0f));
}

void StartHangLook(cWalkCharEntity* w, const char* dir, const char* kind) {
    cActCtrl* ctrl = w->GetActCtrl();
    cActionMove* init = FindVariant(w, "Hang%sLook%sInit", kind, dir);
    char loop[128];
    // The look loop becomes the default only if its opening action started; UpdateHangLook
    // recognises a look by that loop's name.
    if (ctrl && init && ctrl->PlayActionPtr(init, true, 1.0f) && Format(loop, sizeof(loop), "Hang%sLook%s", kind, dir))
        ctrl->SetDefLoop(loop, true);
}

bool FindHoldAtOffset(cWalkCharEntity* w, const V3D& offset, float yawDelta, V3D* hold, float* holdYaw) {
    const float yaw = Yaw(w);
    char kind[HOLD_KIND_SIZE] = {};
    // The offset follows the character's present yaw, while yawDelta turns only the facing tested;
    // a half turn tests a wall behind.
    return CallClimbTest(w, 1, Pos(w) + RotY(offset, yaw), yaw + yawDelta, hold, holdYaw, kind);
}

bool TestBackDropLanding(cWalkCharEntity* w, const V3D& offset) {
    const cActClass* c = w->GetActClass();
    const V3D p = Pos(w);
    const unsigned mask = unsigned(w->GetWorldCollisionMask());
    // Ground close below rules the back drop out; the drop also needs a free line to the landing
    // and a floor there.
    if (Blocked(p, p - V3D(0.0f, c ? c->HangAutoFallDist : 455.0f, 0.0f), mask))
        return false;
    const V3D landing = p + RotY(offset, Yaw(w));
    if (Blocked(p, landing, mask))
        return false;
    bool floor = false;
    return w->TestCharPos(landing, &floor, nullptr, false, nullptr) && floor;
}

bool FindJumpHold(cWalkCharEntity* w, const char* dir, V3D* hold, float* holdYaw) {
    const cActClass* c = w->GetActClass();
    if (!c)
        return false;
    // Tries level, then the second height, then a landing on the floor. The last succeeds without
    // writing a hold, so a true result for "Back" does not promise one; Play doesn't read it for
    // far jumps.
    if (Is(dir, "Back"))
        return FindHoldAtOffset(w, V3D(0.0f, 0.0f, c->HangJumpBackTestZ), kPi, hold, holdYaw) ||
               FindHoldAtOffset(w, V3D(0.0f, c->HangJumpBackUTestY, c->HangJumpBackUTestZ), kPi, hold, holdYaw) ||
               TestBackDropLanding(w, V3D(0.0f, 0.0f, c->HangJumpBackTestZ));
    const float side = Is(dir, "Right") ? -1.0f : 1.0f;
    const float turn = Is(dir, "Right") ? kHalfPi : -kHalfPi;
    return FindHoldAtOffset(w, V3D(side * c->HangJumpCornerTestX, 0.0f, 0.0f), turn, hold, holdYaw) ||
           FindHoldAtOffset(w, V3D(side * c->HangJumpCornerUTestX, c->HangJumpCornerUTestY, 0.0f), turn, hold,
                            holdYaw);
}

bool FindHangMove(cWalkCharEntity* w, const char* dir, const char* kind, sHangChoice* out) {
    *out = sHangChoice();
    const bool jump = JumpHeld(w);
    // With jump held, up and down allow only the far moves and jumps; the ordinary step is
    // skipped.
    const bool vertical = IsVertical(dir) && jump;
    bool chosen = false;
    // Within each group the same kind is preferred to a switch, and the search stops at the first
    // action whose end holds.
    if (jump)
        chosen = Holds(w, FindVariant(w, "Hang%sFar%s", kind, dir), 2, 0.0f, SAME_KIND, kind, out) ||
                 Holds(w, FindVariant(w, "Hang%sFar%sSwitch", kind, dir), 2, 0.0f, OTHER_KIND, kind, out);
    const bool sideBlocked = BlockSideHangValue() == 1 && !IsVertical(dir);
    if (!chosen && !vertical && !sideBlocked)
        chosen = Holds(w, FindVariant(w, "Hang%s%s", kind, dir), 1, 0.0f, SAME_KIND, kind, out) ||
                 Holds(w, FindVariant(w, "Hang%sSoft%s", kind, dir), 1, 0.0f, SAME_KIND, kind, out) ||
                 Holds(w, FindVariant(w, "Hang%s%sSwitch", kind, dir), 1, 0.0f, OTHER_KIND, kind, out);
    if (!chosen && jump) {
        cActionMove* far = FindVariant(w, "Hang%sFar%sJump", kind, dir);
        // A far jump has no displacement to test, so farJump tells Play to start it without
        // checking a landing.
        if (far && FindJumpHold(w, dir, &out->hold, &out->holdYaw)) {
            out->action = far;
            out->displacement = V3D();
            out->farJump = true;
            chosen = true;
        }
    }
    if (chosen)
        return true;
    *out = sHangChoice();
    cActionMove* far = FindVariant(w, "Hang%sFar%s", kind, dir);
    sHangChoice probe;
    V3D h;
    float hy = 0.0f;
    // No move was made, but a far one would reach something, so the character looks that way. The
    // result goes into a separate probe, because the choice must stay empty when this returns
    // false.
    if (far && (Holds(w, far, 1, 0.0f, ANY_KIND, kind, &probe) || FindJumpHold(w, dir, &h, &hy)))
        StartHangLook(w, dir, kind);
    return false;
}

bool FindCornerMove(cWalkCharEntity* w, const char* dir, const char* kind, float* yawOffset, sHangChoice* out) {
    // A move already chosen wins over a corner, and its turn must be zero.
    if (out->action) {
        *yawOffset = 0.0f;
        return false;
    }
    // First the corner that turns by the caller's quarter turn, then, with the opposite turn, the
    // one named 270.
    if (Holds(w, FindFormatted(w, "Hang%sCorner90%s", kind, dir), 1, *yawOffset, SAME_KIND, kind, out) ||
        Holds(w, FindFormatted(w, "Hang%sCorner90%sSwitch", kind, dir), 1, *yawOffset, OTHER_KIND, kind, out))
        return true;
    *yawOffset = WrapAngle(*yawOffset + kPi);
    // Half a turn further: the left side's -90 degrees become 90, and the right side's 90 become
    // -90 after wrapping.
    if (Holds(w, FindFormatted(w, "Hang%sCorner270%s", kind, dir), 1, *yawOffset, SAME_KIND, kind, out) ||
        Holds(w, FindFormatted(w, "Hang%sCorner270%sSwitch", kind, dir), 1, *yawOffset, OTHER_KIND, kind, out))
        return true;
    *yawOffset = 0.0f;
    *out = sHangChoice();
    return false;
}

bool UpdateHangLook(cWalkCharEntity* w, const char* kind, const char* dir, bool held, sHangChoice* out) {
    // Returns false only if this look isn't the current default loop. True means the look has
    // taken the event, even with an empty choice.
    cActCtrl* ctrl = w->GetActCtrl();
    const char* loop = ctrl ? ctrl->GetDefLoopName() : nullptr;
    char look[128];
    if (!loop || !Format(look, sizeof(look), "Hang%sLook%s", kind, dir) || std::strncmp(loop, look, std::strlen(look)))
        return false;
    *out = sHangChoice();
    if (!held) {
        // On release only the name of the end action is handed back; HangEvent or ClimbWall plays
        // it.
        char end[128];
        if (Format(end, sizeof(end), "Hang%sLook%sEnd", kind, dir))
            out->endName = TryActionVariant(end, w);
        return true;
    }
    // Holding the direction without jump just keeps the look going.
    if (!JumpHeld(w))
        return true;
    // Jump alone also keeps the look down alive, so the stick is checked again here: only both
    // together let go.
    if (Is(dir, "Down") && Ctl(w).Walk <= -0.75f) {
        if (cActionMove* fall = FindVariant(w, "Hang%sLookDownFall", kind)) {
            out->action = fall;
            out->farJump = out->fall = true;
        }
        return true;
    }
    if (Holds(w, FindVariant(w, "Hang%sLook%sFar%s", kind, dir), 1, 0.0f, SAME_KIND, kind,
              out))
        return true;
    *out = sHangChoice();
    if (Holds(w, FindVariant(w, "Hang%sLook%sFar%sSwitch", kind, dir), 1, 0.0f, OTHER_KIND, kind, out))
        return true;
    *out = sHangChoice();
    V3D h;
    float hy = 0.0f;
    // The jump is tried after both kinds of far move, and is marked to start without a landing
    // test.
    if (FindJumpHold(w, dir, &h, &hy))
        if (cActionMove* jump = FindVariant(w, "Hang%sLookFar%sJump", kind, dir)) {
            out->action = jump;
            out->hold = h;
            out->holdYaw = hy;
            out->farJump = true;
        }
    return true;
}

bool DispatchHangLook(cWalkCharEntity* w, const char* kind, sHangChoice* out) {
    const sWalkCharControl& c = Ctl(w);
    // In the same order as the directions below. The look back is held by a centred stick, so
    // pushing it beyond 0.75 ends that look.
    const bool held[4] = {c.Str >= 0.75f, c.Str <= -0.75f, JumpHeld(w) || c.Walk <= -0.75f,
                          std::fabs(c.Str) <= 0.75f && std::fabs(c.Walk) <= 0.75f};
    const char* const dirs[4] = {"Right", "Left", "Down", "Back"};
    for (int i = 0; i < 4; ++i)
        if (UpdateHangLook(w, kind, dirs[i], held[i], out))
            return true;
    return false;
}

void HangEvent(const char* name, const char* parameter) {
    cWorld* world = GetWorld();
    cEntity* e = world && name ? world->FindEntity(name) : nullptr;
    if (!e || !e->IsTypeHash(EntityType::WalkChar))
        return;
    cWalkCharEntity* w = static_cast<cWalkCharEntity*>(e);
    cActCtrl* ctrl = w->GetActCtrl();
    // A move onto a hold in progress, such as the one ClimbWall starts, must finish before the
    // hang is judged again.
    if (!ctrl || w->GetCharObjMove().Active)
        return;
    if (w->LineLink.LineIdx != -1) {
        // The traversal lines take the event: wall lines and beams; other kinds do nothing.
        const cLineHelperSegment* segment = TraversalSegment(w->LineLink.LineIdx);
        if (segment && segment->type == 0)
            UpdateHangWall(w);
        else if (segment && segment->type == 1)
            UpdateBalance(w);
        return;
    }
    // Lowers the flag on every way out from here, so the returns below need no clean-up of their
    // own.
    struct sArgReset {
        cWalkCharEntity* w;
        ~sArgReset() { w->bClimbTestArg = 0; }
    } reset{w};
    if (parameter && Is(parameter, "I"))
        w->bClimbTestArg = 1;
    V3D hold;
    float holdYaw = 0.0f;
    char kind[HOLD_KIND_SIZE] = {};
    if (!CallClimbTest(w, 0, Pos(w), Yaw(w), &hold, &holdYaw, kind)) {
        const cActChannel* ch = ctrl->GetChannel(0);
        // Losing the hold makes the character fall only if the current action asks for the climb
        // check; others may leave the wall freely.
        if (!ch || !ch->action || !ch->action->CheckClimb)
            return;
        sHangChoice fall;
        fall.action = FindFormatted(w, "Hang%sFallInit", "");
        // Marked as a far jump so that Play skips its landing test, which would stop the fall for
        // lack of a hold.
        fall.farJump = fall.fall = true;
        Play(w, fall, 0.0f, "");
        return;
    }
    sHangChoice look;
    if (DispatchHangLook(w, kind, &look)) {
        char loop[128];
        if (look.action) {
            // The hang loop is set before Play, because a fall makes "Fall" the default there and
            // must have the last word.
            if (Format(loop, sizeof(loop), "Hang%s", kind))
                ctrl->SetDefLoop(loop, false);
            Play(w, look, 0.0f, kind);
        } else if (!look.endName.empty()) {
            // After the end action of a released look the character goes on in the kind's "Fall"
            // loop.
            ctrl->PlayAction(look.endName.c_str(), false, 1.0f);
            if (Format(loop, sizeof(loop), "Hang%sFall", kind))
                ctrl->SetDefLoop(loop, false);
        }
        return;
    }
    // Reached only with a hold and no look in progress.
    Decide(w, kind, hold, holdYaw);
}

namespace {

void HangEventNative(cAbstractFile* args) {
    // A text longer than its buffer is refused whole (the read logs it), never cut.
    char name[128], parameter[128];
    if (!args || args->ReadString(name, sizeof(name)) < 0 || args->ReadString(parameter, sizeof(parameter)) < 0)
        return;
    HangEvent(name, parameter);
}

} // namespace

void RegisterHangNatives() {
    // Static, so the entry outlives this call; the flag below makes a repeated registration do
    // nothing.
    static NativeScriptFuncEntry entry;
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterNativeScriptFunc(&entry, "VazuruHangEvent", &HangEventNative);
}

namespace {
// Before main, so action events can name it when their classes load.
const bool g_registered = (RegisterHangNatives(), true);
} // namespace
