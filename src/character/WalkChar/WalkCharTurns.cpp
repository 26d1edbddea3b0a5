// The small commands that action events and scripts use: turns on the spot,
// input-dependent branches, extra idles, the aim override of the controls and
// the pre-hit notice to a victim's AI.
#include "AI/Generic/AIObject/AIObject.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Entities/FPEntity.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Math/Matrix.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "character/WalkChar/Traversal.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Turns characters on the spot, lets an action branch on what the player is pressing, and tells a
// victim's AI about a coming hit. The natives near the end read their arguments from a
// cAbstractFile, check them and hand plain values to the functions above, which look the entity up
// afresh by name or player index. Turning goes through TurnBy, after which a caller either moves
// the view along or records the gap between body and view in DisplAng. RegisterTurnNatives
// announces the natives to scripts once, during static initialisation.
const float kDegToRad = 0.017453292519943295f;
const float kPi = 3.14159265f;
enum { FLAG_DOWN = 1, FLAG_JUMP = 7 };

// Null covers a missing world, an empty name, an unknown name and another kind of entity. The type
// check must come before the static_cast, which checks nothing itself.
cWalkCharEntity* WalkCharNamed(const char* name) {
    cWorld* world = GetWorld();
    cEntity* e = world && name && *name ? world->FindEntity(name) : nullptr;
    return e && e->IsTypeHash(EntityType::WalkChar) ? static_cast<cWalkCharEntity*>(e) : nullptr;
}

cWalkCharEntity* PlayerCharacter(int index) {
    cWorld* world = GetWorld();
    cEntity* e = world ? world->GetPlayer(index) : nullptr;
    return e && e->IsTypeHash(EntityType::WalkChar) ? static_cast<cWalkCharEntity*>(e) : nullptr;
}

// A missing controller or name becomes an empty string, because CharTurn180Event compares the
// result with a std::string, and that comparison must not get a null pointer.
const char* Channel0(const cWalkCharEntity* w) {
    const cActCtrl* ctrl = w->GetActCtrl();
    const char* name = ctrl ? ctrl->GetChannelActionName(0) : nullptr;
    return name ? name : "";
}

// The character's angles turned about the vertical, as a script's "RotateAng" sets them.
V3D TurnBy(cWalkCharEntity* w, float delta) {
    V3D a;
    V3DWrapAngles(&a, w->GetAngles() + V3D(0.0f, delta, 0.0f));
    w->SetAnglesNoInterp(a);
    w->PlaceModel(0.0f);
    return a;
}

// The view stays where it was, so DisplAng takes up the turn: with body and view both at yaw 0,
// the two end half a turn apart.
void HalfTurn(cWalkCharEntity* w) {
    const V3D a = TurnBy(w, kPi);
    w->DisplAng = a.y - w->GetViewAng().y;
}

} // namespace

// The angle is a fixed field of up to four characters and the rest of the text is the action. "-90
// Relax" gives -90 and "Relax", while "90Run" loses "Ru" to the field and leaves "n", so short
// angles need padding. Text without a number gives 0, and so do "inf" and "nan", which strtod
// accepts.
float TurnAngleDegrees(const char* parameter, const char** rest) {
    char head[5] = {};
    size_t n = 0;
    while (parameter && n < 4 && parameter[n]) {
        head[n] = parameter[n];
        ++n;
    }
    if (rest)
        *rest = parameter ? parameter + n : "";
    const double degrees = std::strtod(head, nullptr);
    return std::isfinite(degrees) ? float(degrees) : 0.0f;
}

// Body and view end at the same angles here, unlike in HalfTurn. The resets come ahead of
// PlayAction, so they act on what the old action left.
void DoCharTurn(cWalkCharEntity* w, float yawDelta, const char* action) {
    if (!w)
        return;
    const V3D a = TurnBy(w, yawDelta);
    w->SetViewAng(a);
    w->GetCharObjMove().SetMoveTime(0.0f);
    if (cActCtrl* ctrl = w->GetActCtrl()) {
        ctrl->ResetDisplacement();
        ctrl->PlayAction(action ? action : "", true, 0.0f);
    }
}

void CharTurnEvent(const char* name, const char* parameter) {
    const char* action = "";
    const float degrees = TurnAngleDegrees(parameter, &action);
    DoCharTurn(WalkCharNamed(name), degrees * kDegToRad, action);
}

// "0090Step|Walk" turns by 90 degrees, plays "Step" and makes "Walk" the default loop. Without a
// bar the turn is still made and the playing action is left alone. An action that the class lacks
// falls back to "Relax".
void CharTurnAction(const char* name, const char* parameter) {
    cWalkCharEntity* w = WalkCharNamed(name);
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    if (!ctrl)
        return;
    const char* rest = "";
    const float a = TurnAngleDegrees(parameter, &rest) * kDegToRad;
    if (a != 0.0f)
        w->DisplAng = TurnBy(w, a).y - w->GetViewAng().y;
    const char* bar = std::strchr(rest, '|');
    if (!bar)
        return;
    const std::string action(rest, bar);
    const cActClass* cls = w->GetActClass();
    cActionMove* found = cls ? cls->FindAction(action.c_str()) : nullptr;
    if (found) {
        ctrl->PlayActionPtr(found, true, 0.0f);
        ctrl->SetDefLoop(bar + 1, true);
    } else {
        ctrl->PlayAction("Relax", true, 0.0f);
    }
}

// With "Walk" as parameter, channel 0 is expected to hold "WalkTurn" and "Walk" follows it; if
// another action has taken the channel, "Relax" plays. With run set the pair is "RunTurn" and
// "Run", and the parameter is ignored. The half turn is made either way.
void CharTurn180Event(const char* name, const char* parameter, bool run) {
    cWalkCharEntity* w = WalkCharNamed(name);
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    if (!ctrl)
        return;
    HalfTurn(w);
    const std::string turn = run ? std::string("RunTurn") : std::string(parameter ? parameter : "") + "Turn";
    const std::string next = run ? std::string("Run") : std::string(parameter ? parameter : "");
    if (turn == Channel0(w)) {
        w->isWalking = 1;
        ctrl->PlayAction(next.c_str(), true, 0.0f);
    } else {
        ctrl->PlayAction("Relax", true, 0.0f);
    }
}

void FPTurnEvent(const char* name, const char* parameter) {
    cWorld* world = GetWorld();
    cEntity* e = world && name && *name ? world->FindEntity(name) : nullptr;
    if (!e || !e->IsTypeHash(FPEntityTypeHash()))
        return;
    cFPEntity* fp = static_cast<cFPEntity*>(e);
    const char* action = "";
    const float a = TurnAngleDegrees(parameter, &action) * kDegToRad;
    if (cWalkCharEntity* w = PlayerCharacter(fp->GetPlayerIndex())) {
        w->SetViewAng(TurnBy(w, a));
    }
    fp->PlayAction(action, true, 0.0f);
    fp->ResetAfterTurn();
}

// The first character picks the condition and the rest names the action: "JRoll" plays "Roll" if
// jump is down. A letter alone means the controller's default loop. The time goes into the error
// text and decides nothing.
void CheckUsrActAction(const char* name, const char* parameter, float time) {
    cWalkCharEntity* w = WalkCharNamed(name);
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    if (!ctrl || !parameter)
        return;
    sWalkCharControl& c = w->GetControl();
    const char* def = ctrl->GetDefLoopName();
    const char* action = parameter[0] && parameter[1] ? parameter + 1 : (def ? def : "");
    const bool jump = c.buttons[sWalkCharControl::B_JUMP].now != 0;
    switch (parameter[0]) {
    case '!':
        // A set flag is enough even if the button is up by now. Clearing it stops the same flag
        // from answering a later check.
        if (c.IsFlagBitSet(FLAG_JUMP) || jump) {
            c.ClearFlagBit(FLAG_JUMP);
            ctrl->PlayAction(action, true, 1.0f);
        }
        return;
    case '-':
        if (c.IsFlagBitSet(FLAG_DOWN)) {
            c.ClearFlagBit(FLAG_DOWN);
            ctrl->PlayAction(action, true, 1.0f);
        }
        return;
    case 'B':
    case 'b':
        if (c.Walk < -0.25f)
            ctrl->PlayAction(action, true, 1.0f);
        return;
    case 'J':
    case 'j':
        if (jump)
            ctrl->PlayAction(action, true, 1.0f);
        return;
    case 'S':
    case 's':
        if (!c.buttons[sWalkCharControl::B_SHOT].now)
            ctrl->PlayAction(action, true, 1.0f);
        return;
    case 'W':
    case 'w':
        // This is the squared length of the movement input, so the limit is about 0.22 in any
        // direction. The action named in the parameter is not used in this case.
        if (c.Walk * c.Walk + c.Str * c.Str > 0.05f)
            ctrl->PlayAction("Relax", true, 1.0f);
        return;
    default:
        DebugPrintf("ERROR : Action not found (%s %s %f)\n", name, parameter, double(time));
    }
}

void CharXtraAnim(const char* name, const char* parameter) {
    cWalkCharEntity* w = WalkCharNamed(name);
    if (w && !w->GetControl().buttons[sWalkCharControl::B_SHOT].now && !w->bFPSNear)
        w->PlayExtraRelax(parameter);
}

void OverrideControlsFor(int player) {
    cWalkCharEntity* w = PlayerCharacter(player);
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    if (!ctrl)
        return;
    // The life test looks at TgtEntity while the position comes from AimEntity, so both must be
    // present.
    cEntity* aim = w->AimEntity.Get();
    cEntity* target = w->TgtEntity.Get();
    const cActChannel* ch = ctrl->GetChannel(0);
    if (!aim || !target || !target->IsTypeHash(EntityType::WithLife) ||
        static_cast<cWithLifeEntity*>(target)->GetLife() <= 0 || !ch || !ch->action || ch->action->Redirection != 1 ||
        ch->priority <= 0)
        return;
    V3D point;
    aim->GetPosition(&point);
    if (aim->IsTypeHash(EntityType::WalkChar)) {
        const cWalkCharEntity* a = static_cast<cWalkCharEntity*>(aim);
        if (a->bUseDodgeFakePos)
            point = a->DodgeFakePos;
    }
    V3D here, v;
    w->GetPosition(&here);
    V3DToAngles(&v, point - here);
    // The difference must be taken before SetViewAng replaces the old view. It needs no wrapping,
    // since sine and cosine repeat: 350 and -10 degrees give the same Walk and Str. A point
    // straight ahead gives Walk 1 and Str 0.
    const float d = v.y - w->GetViewAng().y;
    sWalkCharControl& c = w->GetControl();
    c.Walk = std::cos(d);
    c.Str = std::sin(d);
    w->SetViewAng(v);
}

// Four of the integers hold one value per victim size, and one of them is passed on: with i = {10,
// 20, 30, 40, 5} the AI of a large victim gets 30, then 5. A size outside the four cases is
// treated like an average one.
void PreHit(const sPreHitNotice& notice) {
    cWalkCharEntity* victim = WalkCharNamed(notice.victim.c_str());
    const cActClass* cls = victim && victim->GetActCtrl() ? victim->GetActClass() : nullptr;
    cAIObject* ai = victim ? victim->GetAIChar() : nullptr;
    if (!cls || !ai)
        return;
    int sized = notice.i[1];
    switch (cls->Size) {
    case cActClass::SIZE_SMALL:
        sized = notice.i[0];
        break;
    case cActClass::SIZE_AVERAGE:
        sized = notice.i[1];
        break;
    case cActClass::SIZE_LARGE:
        sized = notice.i[2];
        break;
    case cActClass::SIZE_GIANT:
        sized = notice.i[3];
        break;
    default:
        break;
    }
    ai->OnPreHit(notice.attacker.c_str(), notice.f[0], V3D(notice.f[1], notice.f[2], notice.f[3]), sized, notice.i[4]);
}

// The natives ------------------------------------------------------------------------------

namespace {

// Name, parameter and event time; a text longer than its buffer is refused whole (the read logs it).
bool ReadEvent(cAbstractFile* args, char* name, char* parameter, float* time) {
    if (!args || args->ReadString(name, 128) < 0 || args->ReadString(parameter, 128) < 0)
        return false;
    // Both strings are required but the time is not: a short or non-finite one becomes 0 and the
    // event still runs.
    if (args->ReadFloat(time) < 4 || !std::isfinite(*time))
        *time = 0.0f;
    return true;
}

template <void (*F)(const char*, const char*)> void EventNative(cAbstractFile* args) {
    char name[128], parameter[128];
    float time = 0.0f;
    if (ReadEvent(args, name, parameter, &time))
        F(name, parameter);
}

void Turn180(const char* name, const char* parameter) {
    CharTurn180Event(name, parameter, false);
}
void Turn180Run(const char* name, const char* parameter) {
    CharTurn180Event(name, parameter, true);
}

void CheckUsrActNative(cAbstractFile* args) {
    char name[128], parameter[128];
    float time = 0.0f;
    if (ReadEvent(args, name, parameter, &time))
        CheckUsrActAction(name, parameter, time);
}

void OverrideControlsNative(cAbstractFile* args) {
    int32_t player = 0;
    if (args && args->ReadInt32(&player) == 4)
        OverrideControlsFor(player);
}

// A failed read or a non-finite float drops the whole notice, so PreHit gets no half-filled one
// from here. The third string is not passed on, but it has to be read to reach the integers behind
// it.
void PreHitNative(cAbstractFile* args) {
    char text[3][128];
    sPreHitNotice n;
    if (!args || args->ReadString(text[0], 128) < 0 || args->ReadString(text[1], 128) < 0)
        return;
    for (float& f : n.f)
        if (args->ReadFloat(&f) < 4 || !std::isfinite(f))
            return;
    if (args->ReadString(text[2], 128) < 0)
        return;
    for (int& i : n.i) {
        int32_t v = 0;
        if (args->ReadInt32(&v) < 4)
            return;
        i = v;
    }
    n.attacker = text[0];
    n.victim = text[1];
    PreHit(n);
}

} // namespace

// The flag makes repeated calls harmless. The entries are static because registration is given
// pointers to them, and their number has to grow with the table, which the static_assert enforces.
void RegisterTurnNatives() {
    static bool done = false;
    if (done)
        return;
    done = true;
    static NativeScriptFuncEntry entries[9];
    const struct {
        const char* name;
        PyNativeFunc f;
    } natives[] = {
        {"CharTurnEvent", &EventNative<CharTurnEvent>},
        {"CharTurnAction", &EventNative<CharTurnAction>},
        {"CharTurn180Event", &EventNative<Turn180>},
        {"CharTurn180EventRun", &EventNative<Turn180Run>},
        {"FP_TurnEvent", &EventNative<FPTurnEvent>},
        {"CheckUsrActAction", &CheckUsrActNative},
        {"CharXtraAnim", &EventNative<CharXtraAnim>},
        {"OverrideControls", &OverrideControlsNative},
        {"PreHit", &PreHitNative},
    };
    static_assert(sizeof(natives) / sizeof(natives[0]) == sizeof(entries) / sizeof(entries[0]), "one entry each");
    int i = 0;
    for (const auto& n : natives)
        RegisterNativeScriptFunc(&entries[i++], n.name, n.f);
}

namespace {
// Before main, so action events can name them when their classes load.
const bool g_registered = (RegisterTurnNatives(), true);
} // namespace
