// Traversal lines: hanging on wall lines (sideways, far and vertical moves,
// looks towards jump lines, runes, the shake fall), balance beams and the
// scripted equilibrium walk with its grip prompt.
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Entities/Camera/CameraEntities.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Language/Language.h"
#include "Global/Math/Matrix.h"
#include "Input/IDevice/ControlBindings.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/PcPad.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "Main/Debug/DebugOutput.h"
#include "World/LineHelper.h"
#include "World/World.h"
#include "character/WalkChar/Traversal.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const float kPi = float(M_PI);
const float kHalfPi = float(M_PI / 2);
const float kQuarterPi = float(M_PI / 4);
const float kThreeQuarterPi = float(3 * M_PI / 4);
// Bit positions for the control's flag functions, not masks.
enum { FLAG_DIRECTIONAL_ATTACK = 15, FLAG_GRIP = 17 };
// Counts the terminating zero, so 99 characters of a built prompt fit.
enum { PROMPT_SIZE = 100 };

// A null on either side compares as different, even against another null.
bool Is(const char* a, const char* b) {
    return a && b && !std::strcmp(a, b);
}

// Text may be null, the prefix may not.
bool Begins(const char* text, const char* prefix) {
    return text && !std::strncmp(text, prefix, std::strlen(prefix));
}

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

// Gives null for a missing world, a null or empty name, an unknown entity and an entity of another
// type alike, so a caller has one pointer to test before the cast result is used.
cWalkCharEntity* WalkCharNamed(const char* name) {
    cWorld* world = GetWorld();
    cEntity* e = world && name && *name ? world->FindEntity(name) : nullptr;
    return e && e->IsTypeHash(EntityType::WalkChar) ? static_cast<cWalkCharEntity*>(e) : nullptr;
}

cLineHelperManager* Lines() {
    cWorld* world = GetWorld();
    return world ? world->GetLineHelperManager() : nullptr;
}

bool Held(const cWalkCharEntity* w, int button) {
    return w->GetControl().buttons[button].now != 0;
}

const char* Channel0(const cWalkCharEntity* w) {
    const cActCtrl* ctrl = w->GetActCtrl();
    const char* name = ctrl ? ctrl->GetChannelActionName(0) : nullptr;
    return name ? name : "";
}

const cActionMove* Channel0Action(const cWalkCharEntity* w) {
    const cActCtrl* ctrl = w->GetActCtrl();
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    return ch ? ch->action : nullptr;
}

const char* DefLoop(const cWalkCharEntity* w) {
    const cActCtrl* ctrl = w->GetActCtrl();
    const char* name = ctrl ? ctrl->GetDefLoopName() : nullptr;
    return name ? name : "";
}

// Turns a missing segment or missing text into "", so the result can go straight to string
// functions.
const char* Info(const cLineHelperSegment* s) {
    return s && s->info.c_str() ? s->info.c_str() : "";
}

bool IsRune(const cLineHelperSegment* s) {
    return Begins(Info(s), "RUNE=");
}

// A name from a template of "%s" fields, or false when it does not fit.
bool Format(char* out, size_t size, const char* pattern, const char* first, const char* second = "") {
    const int n = std::snprintf(out, size, pattern, first, second);
    // snprintf returns the length the whole text needs, without its terminator. A 64 character
    // name for a 64 byte buffer gives n = 64 and is refused.
    return n >= 0 && size_t(n) < size;
}

float PointYaw(const cLineHelperSegment* s, float t) {
    V3D p;
    float yaw = 0.0f;
    s->GetPoint(t, &p, &yaw, nullptr);
    return yaw;
}

// Distance not travelled by a copy of the linker's place moved along the lines.
float Leftover(const cLineLinker& link, float distance, bool allowJump) {
    cLineHelperManager* lines = Lines();
    if (!lines)
        return distance;
    int segment = link.LineIdx;
    float t = link.LinePos;
    if (link.Radius > 0.0f)
        return lines->MoveAlongLinesWithMargin(&segment, &t, distance, link.Radius, allowJump);
    return lines->MoveAlongLines(&segment, &t, distance, allowJump);
}

cGvar* Var(const char* name) {
    return FindGvar(name);
}

// The one-shot call after a fall off a line.
void CallAfterShakeFall(cWalkCharEntity* w) {
    cPyGvar* v = static_cast<cPyGvar*>(Var("CallAfterShakeFall"));
    if (!v || !v->GetFunction().IsSet())
        return;
    v->GetFunction().PushObject(w);
    v->GetFunction().Call(true);
}

void SetPromptText(const char* text) {
    if (cGvar* v = Var("PressTapNowMessage"))
        static_cast<cSGvar*>(v)->SetValue(text);
}

void SetPromptTime(float seconds) {
    if (cGvar* v = Var("PressTapNowRemainTime"))
        static_cast<cFGvar*>(v)->SetValue(seconds);
}

// The yaw of the camera of view 0; the character's view yaw without one.
float ViewZeroYaw(const cWalkCharEntity* w) {
    cWorld* world = GetWorld();
    const char* name = world ? world->GetCameraName(0) : nullptr;
    cEntity* cam = name && *name ? world->FindEntity(name) : nullptr;
    if (cam && cam->IsTypeHash(EntityType::Cam))
        if (CModelCamera* c = static_cast<cCamControl*>(cam)->GetCamera())
            return c->angles.y;
    return w->GetViewAng().y;
}

// The onFactorZero step of the rise onto a beam: slide onto it.
void BeamRiseEnd(cAbstractFile* args) {
    int32_t id = 0;
    if (!args || args->ReadInt32(&id) < 4)
        return;
    cBaseScriptType* o = cBaseScriptType::FindScriptObject(uint32_t(id));
    if (!o || std::strcmp(o->GetTypeName(), "WalkChar") != 0)
        return;
    cWalkCharEntity* w = static_cast<cWalkCharEntity*>(o);
    cLineLinker& link = w->LineLink;
    // The target offset has to stand before the blend starts, as the blend is measured from the
    // present position. VerticalMove switched smoothing off for the straight rise; it is switched
    // on again here for the slide.
    link.DeltaPos = V3D(0.0f, w->GetFloorDist(), 0.0f);
    const V3D p = Pos(w);
    link.BeginLineBlend(p.x, p.y, p.z, w->GetAngles().y, 0.4f);
    link.bSmootFactor = true;
}

// Moves to the line linked below (prevLine) or above (nextLine) the current one. LinePos is
// carried over, so the character arrives at the same parameter on the other line. Type 1 is
// treated as a beam, type 0 as a wall line; other types are refused.
void VerticalMove(cWalkCharEntity* w, cLineHelperSegment* current) {
    const sWalkCharControl& c = w->GetControl();
    const char* dir = nullptr;
    int index = -1;
    if (c.Walk < -0.75f && current->prevLine != -1) {
        dir = "Down";
        index = current->prevLine;
    } else if (c.Walk > 0.75f && current->nextLine != -1) {
        dir = "Up";
        index = current->nextLine;
    }
    cLineHelperSegment* next = dir ? TraversalSegment(index) : nullptr;
    if (!next || !next->active)
        return;
    cActCtrl* ctrl = w->GetActCtrl();
    const cActClass* cls = w->GetActClass();
    cLineLinker& link = w->LineLink;
    const float yaw = w->GetAngles().y;
    const V3D p = Pos(w);
    const bool down = Is(dir, "Down");
    if (next->type == 1) {
        link.LineIdx = index;
        const float a = PointYaw(next, link.LinePos);
        // The character's yaw relative to the beam, snapped to a quarter turn.
        const float k = std::floor(WrapAngle(yaw - a) / kHalfPi + 0.5f);
        link.DeltaAngle = WrapAngle(k * kHalfPi);
        link.XAngle = link.ZAngle = 0.0f;
        link.Radius = cls ? cls->ClimbX : 0.0f;
        const float f = w->GetFloorDist();
        if (down) {
            ctrl->PlayAction("HangWallToBalance", false, 1.0f);
            ctrl->SetDefLoop("Balance", false);
            link.DeltaPos = V3D(0.0f, f, 0.0f);
            link.BeginLineBlend(p.x, p.y, p.z, yaw, 0.3f);
        } else {
            ctrl->PlayAction("BalanceFromHangWall", false, 1.0f);
            ctrl->SetDefLoop("Balance", false);
            // Zeroed first so that the blend puts the full offset from the line into DeltaPosAdd,
            // which the next lines split up.
            link.DeltaPos = V3D();
            link.BeginLineBlend(p.x, p.y, p.z, yaw, 0.53f);
            // Rise straight up keeping the offset, then slide onto the beam.
            link.DeltaPos = V3D(link.DeltaPosAdd.x, f, link.DeltaPosAdd.z);
            link.DeltaPosAdd = V3D(0.0f, link.DeltaPosAdd.y - f, 0.0f);
            link.bSmootFactor = false;
            link.onFactorZero.SetNative(&BeamRiseEnd);
        }
        return;
    }
    if (next->type != 0)
        return;
    char name[64];
    // Builds "HangWallUp" or "HangWallDown". If channel 0 already plays it, the move is under way
    // and must not be started or linked again.
    if (!Format(name, sizeof(name), "Hang%s%s", "Wall", dir) || Is(Channel0(w), name))
        return;
    // The action is found before the linker is touched, so a class without it leaves the character
    // on its old line.
    cActionMove* action = cls ? cls->FindAction(TryActionVariant(name, w).c_str()) : nullptr;
    if (!action)
        return;
    link.LinkToLine(w, index, link.LinePos, down ? 0.55f : 0.4f);
    ctrl->PlayActionPtr(action, false, 1.0f);
}

// The grip callback taken over by the equilibrium prompt, kept between its "Begin" and "Check"
// events. The flag tells whether one is being held, whatever the name contains. There is one such
// pair for the whole program, not one for each character.
std::string g_gripFunction;
bool g_gripRemembered = false;

} // namespace

// Gives a segment only when both end nodes exist, so callers can read the nodes and points without
// further tests. The index -1 of an unlinked character gives null, which makes this the usual test
// for "on a line" too.
cLineHelperSegment* TraversalSegment(int index) {
    cLineHelperManager* lines = Lines();
    cLineHelperSegment* s = lines && index >= 0 ? lines->Segments().GetItem(index) : nullptr;
    return s && s->HasBothEnds() ? s : nullptr;
}

// Plays the action named by the pattern only if the line has room for its x displacement, whose
// sign picks the way along the line. False means nothing was played, so callers can chain attempts
// from the best move to the weakest.
bool TryLineMove(cWalkCharEntity* w, const char* pattern, const char* first, const char* second, bool soft,
                 bool allowJump) {
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    char name[128];
    if (!cls || !ctrl || !TraversalSegment(w->LineLink.LineIdx) || !Format(name, sizeof(name), pattern, first, second))
        return false;
    cActionMove* action = cls->FindAction(name);
    if (!action)
        return false;
    const float dx = action->Displacement.x;
    // A hard move needs more than three quarters of its way: with dx = 100, a leftover of 20
    // passes and 30 fails. A soft move needs only more than half of Radius: with Radius 40, a
    // leftover of 70 means 30 travelled and passes, while 90 means 10 and fails. A hard move with
    // no displacement never passes.
    const float left = Leftover(w->LineLink, dx, allowJump);
    const bool possible =
        soft ? std::fabs(left - dx) > 0.5f * w->LineLink.Radius : std::fabs(left) < 0.25f * std::fabs(dx);
    if (!possible)
        return false;
    ctrl->PlayActionPtr(action, false, 1.0f);
    return true;
}

// Picks one move for a character hanging on a wall line. The order sets the priority: a busy
// action or held grip blocks all, then come the rune attack, far moves, plain steps, the look and
// last the vertical move.
void UpdateHangWall(cWalkCharEntity* w) {
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    cLineHelperSegment* segment = w ? TraversalSegment(w->LineLink.LineIdx) : nullptr;
    if (!ctrl || !segment)
        return;
    sWalkCharControl& c = w->GetControl();
    const cActionMove* running = Channel0Action(w);
    if (running && running->PriorityLevel > 10) {
        // The attack request is dropped while a high priority action runs, so it does not go off
        // late when that action ends.
        c.ClearFlagBit(FLAG_DIRECTIONAL_ATTACK);
        return;
    }
    if (Held(w, sWalkCharControl::B_GRIP))
        return;
    const char* dir = c.Str < -0.75f ? "Left" : c.Str > 0.75f ? "Right" : nullptr;
    // A request made during another action than the idle hang stays set and is taken up once
    // "HangWall" plays. On a line without a rune it is used up and the movement code below goes
    // on.
    if (c.IsFlagBitSet(FLAG_DIRECTIONAL_ATTACK) && Is(Channel0(w), "HangWall")) {
        c.ClearFlagBit(FLAG_DIRECTIONAL_ATTACK);
        if (IsRune(segment)) {
            ctrl->PlayAction("HangWallAttackInit", false, 1.0f);
            c.ClearFlagBit(FLAG_DIRECTIONAL_ATTACK);
            return;
        }
    }
    if (dir) {
        char look[64];
        Format(look, sizeof(look), "Hang%sLook%s", "Wall", dir);
        // The default loop is the memory of the look: no separate state says that the character is
        // leaning towards a jump line.
        const bool looking = Is(DefLoop(w), look);
        if (Held(w, sWalkCharControl::B_JUMP)) {
            if (looking) {
                char far[64];
                // Gives "LeftFarLeft", which the pattern below turns into
                // "HangWallLookLeftFarLeft", the jump out of the look. It is tried as a soft move,
                // so a partly available distance is enough.
                Format(far, sizeof(far), "%sFar%s", dir, dir);
                if (TryLineMove(w, "Hang%sLook%s", "Wall", far, true, true)) {
                    // Without this the character would fall back into the look loop after landing.
                    ctrl->SetDefLoop("HangWall", false);
                    return;
                }
            } else if (TryLineMove(w, "Hang%sFar%s", "Wall", dir, false, true)) {
                return;
            }
        }
        // The full step comes first. The soft one then covers the rest near an end, where the full
        // step no longer fits. Neither may cross a jump line.
        if (TryLineMove(w, "Hang%s%s", "Wall", dir, false, false) ||
            TryLineMove(w, "Hang%sSoft%s", "Wall", dir, true, false))
            return;
        // A jump line beyond the end towards the push: offer the look.
        const cLineHelperNode* node = Is(dir, "Left") ? segment->GetSecondNode() : segment->GetFirstNode();
        cLineHelperManager* lines = Lines();
        cLineHelperSegment* other = TraversalSegment(lines->FindSegmentAtNode(node, w->LineLink.LineIdx));
        // Leaving out a character that already looks keeps the init action from starting over on
        // each update while the stick is held.
        if (other && other->active && other->type == 2 && !looking) {
            ctrl->SetDefLoop(look, false);
            char init[64];
            if (Format(init, sizeof(init), "Hang%sLook%sInit", "Wall", dir))
                ctrl->PlayAction(init, false, 1.0f);
        }
    } else {
        // The side of the look is not stored, so both loop names are compared. Once one matches,
        // the default loop is "HangWall" and the other can no longer match.
        for (const char* side : {"Left", "Right"}) {
            char look[64], end[64];
            Format(look, sizeof(look), "Hang%sLook%s", "Wall", side);
            Format(end, sizeof(end), "Hang%sLook%sEnd", "Wall", side);
            if (Is(DefLoop(w), look)) {
                ctrl->PlayAction(end, false, 1.0f);
                ctrl->SetDefLoop("HangWall", false);
            }
        }
    }
    // Reached when no sideways move was started, so on a diagonal push sideways wins over up and
    // down.
    VerticalMove(w, segment);
}

// The far move asked for by an animation event instead of the regular update. It repeats the
// button and stick tests, because the player may have let go since the action began.
void FarJumpInLine(const char* name) {
    cWalkCharEntity* w = WalkCharNamed(name);
    if (!w || !TraversalSegment(w->LineLink.LineIdx) || !Held(w, sWalkCharControl::B_JUMP) ||
        Held(w, sWalkCharControl::B_GRIP))
        return;
    const float s = w->GetControl().Str;
    if (s < -0.75f)
        TryLineMove(w, "Hang%sFar%s", "Wall", "Left", false, true);
    else if (s > 0.75f)
        TryLineMove(w, "Hang%sFar%s", "Wall", "Right", false, true);
}

namespace {

// The stick condition of an "AnmSetActionIf" parameter's first character.
bool StickCondition(const sWalkCharControl& c, char k) {
    switch (k) {
    case 'U':
        return c.Walk > 0.75f;
    case 'D':
        return c.Walk < -0.75f;
    case 'L':
        return c.Str < -0.75f;
    case 'R':
        return c.Str > 0.75f;
    case 'u':
        return c.Walk < 0.75f;
    case 'd':
        return c.Walk > -0.75f;
    case 'l':
        return c.Str > -0.75f;
    case 'r':
        return c.Str < 0.75f;
    default:
        return false;
    }
}

} // namespace

// The parameter is one condition letter followed directly by an action name: "LHangWallLeft" plays
// "HangWallLeft" while the stick is pushed left. If that action cannot be played, the default loop
// takes its place.
void SetActionIfStick(cWalkCharEntity* w, const char* parameter) {
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    if (!ctrl || !parameter || !parameter[0] || !StickCondition(w->GetControl(), parameter[0]))
        return;
    if (!ctrl->PlayAction(parameter + 1, true, 1.0f))
        ctrl->PlayAction(DefLoop(w), true, 1.0f);
}

// Decides at an event inside a climbing loop whether the loop may run once more. The parameter has
// the form used by SetActionIfStick, and its action also serves as the stop action.
void StopLoopEvent(const char* name, const char* parameter) {
    cWalkCharEntity* w = WalkCharNamed(name);
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    if (!ctrl || !parameter)
        return;
    // Steps over the condition letter; an empty parameter stays empty instead of being read past
    // its end.
    const char* stop = parameter[0] ? parameter + 1 : parameter;
    const bool onLine = TraversalSegment(w->LineLink.LineIdx) != nullptr;
    if (onLine && Held(w, sWalkCharControl::B_GRIP)) {
        ctrl->PlayAction(stop, false, 1.0f);
        return;
    }
    // May replace the running action, so channel 0 is read after it, not before.
    SetActionIfStick(w, parameter);
    const cActChannel* ch = ctrl->GetChannel(0);
    cActionMove* current = ch ? ch->action : nullptr;
    // The remaining tests concern loops that check the climb. The default loop is left out, since
    // it is the state a stopped loop returns to.
    if (!current || !current->CheckClimb || !current->isLoop || current == ctrl->GetDefLoop())
        return;
    bool stopIt = Held(w, sWalkCharControl::B_JUMP);
    if (!stopIt && onLine) {
        // On a line the next round needs nearly its whole way: with a displacement of 60 and 55
        // free, the leftover of 5 is above 2 and the loop stops.
        stopIt = std::fabs(Leftover(w->LineLink, current->Displacement.x, false)) > 2.0f;
    } else if (!stopIt) {
        const float yaw = w->GetAngles().y;
        // Where the character would be after one more round. The displacement is in the
        // character's frame and is turned by its yaw into the world.
        const V3D t = Pos(w) + RotY(current->Displacement, yaw);
        V3D hold;
        float holdYaw = 0.0f;
        char kind[HOLD_KIND_SIZE] = {};
        // The climb test must come first, because it fills in the kind compared after it. The loop
        // also stops when the hold found is of the other sort: a "HangWall" action needs a "Wall"
        // kind, and any other action needs a kind that is not one.
        stopIt = !CallClimbTest(w, 1, t, yaw, &hold, &holdYaw, kind) ||
                 Begins(current->GetName(), "HangWall") != Begins(kind, "Wall");
        if (!stopIt) {
            BeginTurnBlend(w, holdYaw);
            // The gap between the predicted place and the real hold is closed in one of two ways.
            // An action that uses displacement gets it added to its motion, turned back by -yaw
            // into the character's frame. Otherwise the character is moved at once and the added
            // motion is cleared.
            if (current->UseDisp) {
                const V3D d = RotY(hold - t, -yaw);
                ctrl->SetAnimDisp(d.x, d.y, d.z);
            } else {
                w->MoveTo(Pos(w) + (hold - t));
                ctrl->SetAnimDisp(0.0f, 0.0f, 0.0f);
            }
        }
    }
    if (stopIt && !ctrl->PlayAction(stop, true, 1.0f))
        ctrl->PlayAction(DefLoop(w), true, 1.0f);
}

// Follows a track starting or ending under the character. When one track replaces another both
// flags are true and nothing changes, so JumpAble survives the switch.
void HangJumpSwitchTrack(cWalkCharEntity* w, bool hadOld, bool hasNew) {
    if (!w || hadOld == hasNew)
        return;
    cLineLinker& link = w->LineLink;
    if (hasNew) {
        link.JumpAble = 2;
        return;
    }
    // A track that ends with JumpAble at 1 drops the character from the line. The 2 set at the
    // start of the track just goes back to 0.
    if (link.JumpAble == 1) {
        cActCtrl* ctrl = w->GetActCtrl();
        // Unlinked before the fall starts, so the line code no longer finds a segment for this
        // character.
        link.LineIdx = -1;
        w->TimeToCheckClimb = 2.0f;
        w->SetActionSet("Whip");
        if (ctrl) {
            ctrl->PlayAction("WhipFallHit", true, 4.0f);
            ctrl->SetDefLoop("WhipFallHit", true);
        }
        w->SetFalling(true, true);
        CallAfterShakeFall(w);
    }
    link.JumpAble = 0;
}

// Hands the number in the line's "RUNE=" text to a script function, with the character as first
// argument and the number as second. Does nothing off a line or on a line without a rune.
void RuneDamage(const char* name, const char* function) {
    cWalkCharEntity* w = WalkCharNamed(name);
    const cLineHelperSegment* s = w ? TraversalSegment(w->LineLink.LineIdx) : nullptr;
    if (!s || !IsRune(s) || !function || !*function)
        return;
    // Skips the five characters of "RUNE=", which IsRune has just confirmed. strtol stops at the
    // first non-digit, so "RUNE=12;x" gives 12, and a text without digits gives 0.
    const char* digits = Info(s) + 5;
    // strtol sets errno on overflow but never resets it, so an older ERANGE would otherwise be
    // taken for this number's.
    errno = 0;
    const long n = std::strtol(digits, nullptr, 10);
    // long may be wider than int, so the value is limited before the cast: 3000000000 becomes
    // INT_MAX whether long has 32 or 64 bits.
    const int number = errno == ERANGE || n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : int(n);
    cPy_Function f;
    if (!f.SetFunc(function))
        return;
    f.PushObject(w);
    f.PushInt(number);
    f.Call(false);
}

// Puts the name of the bound key behind the first '[' of the text. "Hold [] now" with the key "E"
// becomes "Hold [E] now". With a pad connected, or without a bracket, the text is returned as it
// is, and a missing text gives an empty string.
std::string GripPromptText(const char* key) {
    const char* text = GetLanguageText(key, false);
    std::string out = text ? text : "";
    const size_t bracket = out.find('[');
    if (GetPCPadConnected() != 0 || bracket == std::string::npos)
        return out;
    const CName control = GetActionControlName(0, "Walk", "Grip", "Kb", false, false);
    // The prompt's buffer: a longer text is cut at its end.
    char built[PROMPT_SIZE];
    std::snprintf(built, sizeof(built), "%s[%s%s", out.substr(0, bracket).c_str(),
                  control.c_str() ? control.c_str() : "", out.c_str() + bracket + 1);
    return built;
}

// Two events of the shake animation work together. "Begin" shows the prompt, and "Check" later
// looks at the grip button at that one moment: held, the character stays on; released, it falls.
// Other parameters are ignored.
void ShakeFallEvent(const char* name, const char* parameter) {
    cWalkCharEntity* w = WalkCharNamed(name);
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    if (!ctrl || !parameter)
        return;
    if (Is(parameter, "Begin")) {
        w->GetControl().ClearFlagBit(FLAG_GRIP);
        SetPromptText(GripPromptText("Zuvoz_Hold_Trigger").c_str());
        SetPromptTime(-1.0f);
        return;
    }
    if (!Is(parameter, "Check"))
        return;
    SetPromptTime(2.0f);
    if (Held(w, sWalkCharControl::B_GRIP))
        return;
    // Copied before the action set changes and the fall is played, because the choice of fall
    // depends on what was running until now.
    const std::string running = Channel0(w);
    w->SetActionSet("Whip");
    const char* fall = Begins(running.c_str(), "Balance")                          ? "BalanceShakeFall"
                       : running == "HangWallShake" || running == "HangWallShake1" ? "HangWallShakeFall"
                                                                                   : "HangWallShakeFall0";
    ctrl->PlayAction(fall, true, 1.0f);
    ctrl->SetDefLoop("WhipFallHit", true);
    // Takes the character off the line; TimeToCheckClimb is then set from the class, or to 0.5
    // without one.
    w->LineLink.LineIdx = -1;
    const cActClass* cls = w->GetActClass();
    w->TimeToCheckClimb = cls ? cls->HangFallTime : 0.5f;
    CallAfterShakeFall(w);
}

// Balance beams --------------------------------------------------------------------------

bool SwitchBalanceWall(cWalkCharEntity* w, bool up, bool parallel) {
    cLineLinker& link = w->LineLink;
    cLineHelperSegment* beam = TraversalSegment(link.LineIdx);
    if (!beam)
        return false;
    const int index = up ? beam->nextLine : beam->prevLine;
    cLineHelperSegment* wall = TraversalSegment(index);
    if (!wall || !wall->active || wall->type != 0)
        return false;
    // Lines have no preferred way, so directions near 0 and near 180 degrees both count as
    // parallel: 170 degrees is parallel, 90 is across. Exactly 45 or 135 fits neither.
    const float a = std::fabs(WrapAngle(PointYaw(wall, link.LinePos) - PointYaw(beam, link.LinePos)));
    const bool fits = parallel ? (a < kQuarterPi || a > kThreeQuarterPi) : (a > kQuarterPi && a < kThreeQuarterPi);
    if (!fits)
        return false;
    const cActClass* cls = w->GetActClass();
    cActCtrl* ctrl = w->GetActCtrl();
    // Angle, line, offset and radius of the new place are set before the blend begins, which then
    // leads there from the present position and yaw.
    link.DeltaAngle = -kHalfPi;
    link.LineIdx = index;
    link.DeltaPos = V3D(-w->PhyRadius, -w->PhyRadius, 0.0f);
    link.Radius = cls ? cls->ClimbX : 0.0f;
    const V3D p = Pos(w);
    link.BeginLineBlend(p.x, p.y, p.z, w->GetAngles().y, up ? 0.3f : 0.5f);
    ctrl->PlayAction(up ? "BalanceToHangWall" : "HangWallFromBalance", false, 1.0f);
    ctrl->SetDefLoop("HangWall", false);
    return true;
}

namespace {

// The "EndLink" (or "TurnLink") action of the running action at this moment, played with its loop.
bool PlayLink(cWalkCharEntity* w, const char* track, const char* loop) {
    cActCtrl* ctrl = w->GetActCtrl();
    const char* info = ctrl->GetTrackInfoAt(0, track, -1.0f);
    if (!info || !*info)
        return false;
    ctrl->PlayAction(info, false, 1.0f);
    ctrl->SetDefLoop(loop, false);
    return true;
}

} // namespace

// Steers a character on a beam. DeltaAngle tells which way it faces along the beam: 0 towards the
// start node, pi towards the end node. The stick gives a target angle; then a turn, a run, a
// dodge, a change to a wall line or a stop follows from it.
void UpdateBalance(cWalkCharEntity* w) {
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    cLineHelperSegment* beam = w ? TraversalSegment(w->LineLink.LineIdx) : nullptr;
    if (!ctrl || !beam)
        return;
    const std::string running = Channel0(w);
    if (running == "BalanceDodge" || Begins(running.c_str(), "BalanceAttack"))
        return;
    sWalkCharControl& c = w->GetControl();
    cLineLinker& link = w->LineLink;
    // Grip overrides the stick: the run is brought to its end through "EndLink" and no new move
    // starts.
    if (Held(w, sWalkCharControl::B_GRIP)) {
        if (running != "Balance")
            PlayLink(w, "EndLink", "Balance");
        return;
    }
    if (c.IsFlagBitSet(FLAG_DIRECTIONAL_ATTACK)) {
        // Cleared whether or not the beam has a rune, so a request made on a plain beam is not
        // kept for a later one.
        c.ClearFlagBit(FLAG_DIRECTIONAL_ATTACK);
        if (IsRune(beam)) {
            ctrl->PlayAction("BalanceAttackInit", false, 1.0f);
            return;
        }
    }
    // The stick in the beam's frame: forward runs from the end node towards the start node.
    const V3D s = beam->GetFirstNode()->position, e = beam->GetSecondNode()->position;
    const float b = std::atan2(s.x - e.x, s.z - e.z);
    // The beam's yaw as seen from the camera. At 90 degrees a push right (Str 1, Walk 0) gives vx
    // = 0 and vy = 1, a run towards the start node; at 0 the stick is taken over unchanged.
    const float r = WrapAngle(b - ViewZeroYaw(w));
    float vx = c.Str * std::cos(r) - c.Walk * std::sin(r);
    float vy = c.Str * std::sin(r) + c.Walk * std::cos(r);
    const float length = std::sqrt(vx * vx + vy * vy);
    // Scaling to length 1 makes the tests below depend on direction only: 0.5 means within 60
    // degrees of the beam. A stick at rest has length 0, is not divided and ends up as not moving.
    if (length > 0.0f) {
        vx /= length;
        vy /= length;
    }
    bool moving = true;
    float target = 0.0f;
    if (vy > 0.5f) {
        target = 0.0f;
    } else if (vy < -0.5f) {
        target = kPi;
    } else {
        moving = false;
        target = link.DeltaAngle;
        // A push across the beam, right for the line below and left for the one above, changes to
        // a wall line running parallel to it.
        if ((vx > 0.5f && SwitchBalanceWall(w, false, true)) || (vx < -0.5f && SwitchBalanceWall(w, true, true)))
            return;
    }
    const float d = WrapAngle(target - link.DeltaAngle);
    // Facing the start node with a push towards the end node gives 180 degrees, above the limit of
    // 135, and needs the turn action. Smaller differences are blended below.
    const bool turning = std::fabs(d) > kThreeQuarterPi;
    const float used = target;
    if (turning) {
        // The turn action carries the character round; without its link nothing happens now.
        PlayLink(w, "TurnLink", "BalanceRun");
        return;
    }
    if (std::fabs(d) > kPi / 20.0f) {
        link.DeltaPosAdd = V3D();
        // The old angle is kept as an addition to the new one. From 30 degrees to a target of 0
        // the addition is 30, so the visible yaw does not jump when DeltaAngle takes the target
        // below. Differences up to 9 degrees are not blended.
        link.DeltaAngleAdd = WrapAngle(link.DeltaAngle - target);
        link.DeltaXAnglePrev = link.DeltaZAnglePrev = 0.0f;
        link.AddTime = 0.25f;
        link.AddFactor = 1.0f;
    }
    const bool jumpy = Held(w, sWalkCharControl::B_JUMP) || Held(w, sWalkCharControl::B_PARRY);
    if (moving) {
        // Probes 10 units ahead; facing the start node means going down the line, hence the minus.
        // A leftover below 2 means more than 8 units are free. Jump lines count as a way on only
        // with jump or parry held.
        const float step = std::fabs(used) < 1e-3f ? -10.0f : 10.0f;
        if (std::fabs(Leftover(link, step, jumpy)) < 2.0f) {
            link.DeltaAngle = used;
            if (jumpy) {
                if (ctrl->PlayAction("BalanceDodge", false, 1.0f)) {
                    link.DeltaAngle = target;
                    // The dodge starts straight along the beam, so the turn blend set up above is
                    // cancelled.
                    link.DeltaAngleAdd = 0.0f;
                    link.AddFactor = 0.0f;
                    ctrl->SetDefLoop("Balance", false);
                }
            } else if (!ctrl->GetTrackInfoAt(0, "EndLink", -1.0f)) {
                ctrl->PlayAction("BalanceRunInit", false, 1.0f);
                ctrl->SetDefLoop("BalanceRun", false);
            }
            return;
        }
        // The beam ends ahead: try a wall line across it, the lower one first.
        if (SwitchBalanceWall(w, false, false) || SwitchBalanceWall(w, true, false))
            return;
    }
    if (!Is(Channel0(w), "Balance"))
        PlayLink(w, "EndLink", "Balance");
}

// Called when the turn action has brought the model round. The half turn moves from the animation
// into the character's angles, without interpolation, and the run loop starts in the new
// direction.
void BalanceEndTurn(const char* name) {
    cWalkCharEntity* w = WalkCharNamed(name);
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    if (!ctrl)
        return;
    V3D a;
    V3DWrapAngles(&a, w->GetAngles() + V3D(0.0f, kPi, 0.0f));
    w->SetAnglesNoInterp(a);
    w->PlaceModel(0.0f);
    // Worked out again from the new yaw, so that it stays the difference to the view yaw.
    w->DisplAng = a.y - w->GetViewAng().y;
    ctrl->SetDefLoop("BalanceRun", true);
    ctrl->PlayAction("BalanceRun", true, 0.0f);
    // The linker needs the same half turn. Otherwise UpdateBalance would still find 180 degrees
    // between DeltaAngle and the target and ask for another turn. A left over angle blend is
    // removed with it.
    w->LineLink.DeltaAngle = WrapAngle(w->LineLink.DeltaAngle + kPi);
    w->LineLink.DeltaAngleAdd = 0.0f;
}

// Equilibrium mode -----------------------------------------------------------------------

void CheckEquilibrium(const char* name, const char* parameter) {
    cWalkCharEntity* w = WalkCharNamed(name);
    if (!w || !w->GetActCtrl() || !parameter)
        return;
    cGvar* distVar = Var("EquilibriumDistToSlide");
    const float dist = distVar ? static_cast<cFGvar*>(distVar)->GetValue() : 50.0f;
    const V3D angles = w->GetAngles();
    const V3D p = Pos(w);
    auto floorAt = [&](float q) {
        V3D offset, hit;
        V3DRotateEuler(&offset, V3D(0.0f, 0.0f, dist), V3D(angles.x, angles.y + q, angles.z));
        const V3D at = p + offset;
        sWorldLineHit record{};
        return WorldLine3DTest(at, at - V3D(0.0f, 200.0f, 0.0f), &hit, &record, unsigned(w->GetWorldCollisionMask()));
    };
    const char* result = nullptr;
    // The left side is tested first, so with no floor on either side left is reported. From a
    // leaning state the balanced noise is asked for once that side has floor again; until then
    // there is no result and no call.
    if (Is(parameter, "N"))
        result = !floorAt(kHalfPi) ? "EquilibriumNoiseLeft" : !floorAt(-kHalfPi) ? "EquilibriumNoiseRight" : nullptr;
    else if (Is(parameter, "L"))
        result = floorAt(kHalfPi) ? "EquilibriumNoise" : nullptr;
    else if (Is(parameter, "R"))
        result = floorAt(-kHalfPi) ? "EquilibriumNoise" : nullptr;
    cGvar* v = Var("CheckEquilibriumCallback");
    if (!result || !v)
        return;
    cPy_Function& f = static_cast<cPyGvar*>(v)->GetFunction();
    if (!f.IsSet())
        return;
    f.PushString(result);
    f.Call(false);
}

// Gives control back to the player and puts the character into equilibrium mode, no longer
// falling. With turn set, the event's parameter is passed on to the turn event.
void RestoreEquilibrium(const char* name, const char* parameter, bool turn) {
    cWalkCharEntity* w = WalkCharNamed(name);
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    if (!ctrl)
        return;
    w->GetControl().SetIgnoreUserControl(false);
    w->bEquilibriumMode = 1;
    ctrl->PlayAction("EquilibriumNoise", false, 1.0f);
    w->SetActionSet("Equilibrium");
    w->SetFalling(false, true);
    if (turn && parameter)
        CharTurnEvent(name, parameter);
}

// "Begin" shows the prompt and takes over the grip callback; "Check" gives it back and lets the
// character fall if grip is not pressed. What follows the word is a text key for "Begin" and the
// action to play for "Check".
void EquilibriumHangFall(const char* name, const char* parameter) {
    cWalkCharEntity* w = WalkCharNamed(name);
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    if (!ctrl || !parameter)
        return;
    // Both words have five letters and one separator follows, so "Begin Key" leaves "Key". A
    // parameter of six characters or fewer has no rest and gives an empty string instead of
    // reading past its end.
    const char* rest = std::strlen(parameter) > 6 ? parameter + 6 : "";
    cInputAction* grip = FindAction("Walk", "Grip");
    if (Begins(parameter, "Begin")) {
        SetPromptText(GripPromptText(rest).c_str());
        SetPromptTime(-1.0f);
        if (grip) {
            // The old function name has to be saved before SetFunc replaces it below.
            g_gripFunction = grip->slotCallback[0].GetName();
            g_gripRemembered = true;
            cGvar* v = Var("EquilibriumGripPressFunc");
            grip->slotCallback[0].SetFunc(v ? static_cast<cSGvar*>(v)->GetValue() : "");
        }
        return;
    }
    if (!Begins(parameter, "Check"))
        return;
    SetPromptTime(0.5f);
    // Only a binding taken by "Begin" is given back: otherwise the player's own stays.
    if (grip && g_gripRemembered) {
        grip->slotCallback[0].SetFunc(g_gripFunction.c_str());
        g_gripRemembered = false;
    }
    // Starts at 0, so if no value is written grip counts as released.
    float value = 0.0f;
    GetActionValue("Walk", "Grip", 0, &value);
    if (value < 0.5f) {
        w->GetControl().SetIgnoreUserControl(false);
        w->SetActionSet("");
        ctrl->PlayAction(rest, true, 1.0f);
    }
}

// The natives ------------------------------------------------------------------------------

namespace {

// Name and parameter of an event; a text longer than its buffer is refused whole (the read logs it).
bool ReadEvent(cAbstractFile* args, char* name, char* parameter) {
    return args && args->ReadString(name, 128) >= 0 && args->ReadString(parameter, 128) >= 0;
}

// Makes a native from a handler taking two strings, with one instance for each handler given as
// template argument. The buffers live only during the call, so a handler that keeps a text has to
// copy it.
template <void (*F)(const char*, const char*)> void EventNative(cAbstractFile* args) {
    char name[128], parameter[128];
    if (ReadEvent(args, name, parameter))
        F(name, parameter);
}

// These four adapt handlers with other signatures to the two strings that EventNative expects.
void FarJump(const char* name, const char*) {
    FarJumpInLine(name);
}
void EndTurn(const char* name, const char*) {
    BalanceEndTurn(name);
}
void Restore(const char* name, const char* parameter) {
    RestoreEquilibrium(name, parameter, false);
}
void RestoreTurn(const char* name, const char* parameter) {
    RestoreEquilibrium(name, parameter, true);
}

// True says that an id could be read, not that an object exists. Id 0 and an id that finds nothing
// both give null, which the caller sees as "none".
bool ObjectPresent(cAbstractFile* args, cBaseScriptType** out) {
    int32_t id = 0;
    if (args->ReadInt32(&id) < 4)
        return false;
    *out = id ? cBaseScriptType::FindScriptObject(uint32_t(id)) : nullptr;
    return true;
}

// Arguments come in the order character, track, frame, old track, new track. Track and frame are
// not used but must be read to reach the two behind them, of which only presence matters.
void SwitchTrackNative(cAbstractFile* args) {
    cBaseScriptType *character = nullptr, *track = nullptr, *old = nullptr, *now = nullptr;
    float frame = 0.0f;
    if (!args || !ObjectPresent(args, &character) || !ObjectPresent(args, &track) || args->ReadFloat(&frame) < 4 ||
        !ObjectPresent(args, &old) || !ObjectPresent(args, &now))
        return;
    if (!character || std::strcmp(character->GetTypeName(), "WalkChar") != 0)
        return;
    HangJumpSwitchTrack(static_cast<cWalkCharEntity*>(character), old != nullptr, now != nullptr);
}

} // namespace

// Can be called more than once; the flag keeps the natives from being registered twice.
void RegisterLineNatives() {
    static bool done = false;
    if (done)
        return;
    done = true;
    // Static, so the entries outlive this call: registration receives their addresses.
    static NativeScriptFuncEntry entries[11];
    const struct {
        const char* name;
        PyNativeFunc f;
    } natives[] = {
        {"VazuruStopLoopEvent", &EventNative<StopLoopEvent>},
        {"VazuruFarJumpInLine", &EventNative<FarJump>},
        {"HangRuneDamage", &EventNative<RuneDamage>},
        {"HangShakeFallEvent", &EventNative<ShakeFallEvent>},
        {"HangJumpSwitchTrack", &SwitchTrackNative},
        {"BalanceEndTurnEvent", &EventNative<EndTurn>},
        {"CheckEquilibrium", &EventNative<CheckEquilibrium>},
        {"RestoreEquilibrium", &EventNative<Restore>},
        {"RestoreEquilibriumAndTurn", &EventNative<RestoreTurn>},
        {"EquilibriumHangFallEvent", &EventNative<EquilibriumHangFall>},
    };
    // Stops the build when the table outgrows the entries, which would otherwise be written past
    // their end.
    static_assert(sizeof(natives) / sizeof(natives[0]) <= sizeof(entries) / sizeof(entries[0]), "one entry each");
    int i = 0;
    for (const auto& n : natives)
        RegisterNativeScriptFunc(&entries[i++], n.name, n.f);
}

namespace {
// Before main, so action events can name them when their classes load.
const bool g_registered = (RegisterLineNatives(), true);
} // namespace
