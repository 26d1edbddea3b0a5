// The stick struggles A and B and the grip-animation test.
#include "hud/minigames/StickGames.h"

#include "Actions/ActCtrl.h"
#include "Actions/ActClass.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Entities/ObjEntity.h"
#include "Global/Gvar/Gvar.h"
#include "Input/IDevice/InputActions.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "hud/core/Scorer.h"
#include "hud/minigames/MiniGameKit.h"
#include "hud/minigames/MiniGames.h"
#include "hud/minigames/PadPrompts.h"
#include "hud/minigames/ScrubKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

// Runs two stick-driven minigames on one shared state block, where a position from -1 to 1 picks
// the time shown in an entity's animation. Settings arrive by name through SetProperty, which
// tries the game's own names before those of the general item. While an item is active, Render
// takes time off the clock, turns input into position, turns position into animation time and
// progress, and then tests for the end. The entity has to be written before animation1 and
// animation2, and iterations and timeLeft before active. Once active drops, the hint fades out and
// a reset clears the shared settings.
const char* const kStickWebNodes[3] = {"OB_SpiderWebSplash_Hilo00", "OB_SpiderWebSplash_Hilo01",
                                       "OB_SpiderWebSplash_Hilo02"};

namespace {
// Has to stay above the two gvars: they take addresses inside M, and dynamic initialisation within
// one source file runs in order of definition.
MiniGameVars& M = GetMiniGameVars();
cIGvar StickGameAActiveGvar("StickGameAActive", &M.StickGameAActive, 0, "True if this type of minigame is active");
cIGvar StickGameBActiveGvar("StickGameBActive", &M.StickGameBActive, 0, "True if this type of minigame is active");

sStickGameState& S = GetStickGameState();

// Kept for the program's life: a reference that empties itself when the
// entity dies, never a pointer that outlives it.
EntityRef& EntityHandle() {
    static EntityRef* ref = new EntityRef;
    return *ref;
}

cActCtrl* GameCtrl() {
    return ScrubCtrl(GetStickGameEntity());
}

// The type test must come before the cast, because the stored entity may be of another type. Null
// means no entity, a wrong type or nothing linked, so callers test the result.
cEntity* Linked() {
    cEntity* e = GetStickGameEntity();
    if (!e || !e->IsTypeHash(EntityType::WalkChar))
        return nullptr;
    return static_cast<cWalkCharEntity*>(e)->GetLinkedEntity();
}

cActCtrl* LinkedCtrl() {
    cEntity* l = Linked();
    return l && l->IsTypeHash(EntityType::WithLife) ? ScrubCtrl(l) : nullptr;
}

// The index must be 0 to 2. Game B uses 0 for the left end, 2 for the right end and 1 when an
// iteration is done with more to come.
void HideWebNode(int i) {
    cEntity* l = Linked();
    if (l && l->IsTypeHash(EntityType::Obj))
        static_cast<cObjEntity*>(l)->SetNodeVisibleByName(kStickWebNodes[i], false);
}

// Moves value toward 0 by amount, stopping at 0.
float Toward0(float value, float amount) {
    // The amount must not be negative, or the value would move away from 0. Landing on exactly 0
    // matters, since both games compare the position with 0: -0.3 with amount 0.5 gives min(0,
    // 0.2) = 0.
    if (value > 0)
        return std::max(0.0f, value - amount);
    return std::min(0.0f, value + amount);
}

// Yields exactly 1 or -1 at the limits, which lets game A test for an end with plain equality.
float Clamp1(float v) {
    return std::max(-1.0f, std::min(1.0f, v));
}

// The linked entity runs the entity's channel-0 action at the entity's time.
void LinkedFollows(cActCtrl* c, bool force) {
    cActCtrl* l = LinkedCtrl();
    if (!c || !l)
        return;
    const char* name = ScrubActionName(c);
    // The action is started only when the names differ, so a linked entity already running it is
    // not restarted on every Render. The time is copied either way, even when the name is empty.
    if (*name && std::strcmp(name, ScrubActionName(l)) != 0)
        l->PlayAction(name, force, 1.0f);
    ScrubTo(l, ScrubTime(c));
}

// Looks the action up on the entity set at this moment, so a name written before its entity gets
// the warning. In game A a length of 0 makes any nonzero position count as the end.
float Length(const char* name) {
    cActCtrl* c = GameCtrl();
    cActClass* k = c ? c->GetActClass() : nullptr;
    cActionMove* a = k && name && *name ? k->FindAction(name) : nullptr;
    if (!a)
        DebugPrintf("WARNING: stick game: no action '%s' on '%s': its length is 0\n", name ? name : "",
                    GetStickGameEntity() ? GetStickGameEntity()->GetName() : "(no entity)");
    return ScrubLength(a);
}

// The callback receives two arguments in this order: 1 or 0 for won, then the entity, which is
// null once the entity is gone.
void CallFinish(bool won) {
    cPy_Function& f = StickGameFinishCallback();
    f.PushInt(won ? 1 : 0);
    f.PushObject(GetStickGameEntity());
    f.Call(true);
}
} // namespace

sStickGameState& GetStickGameState() {
    static sStickGameState state;
    return state;
}

cEntity* GetStickGameEntity() {
    return EntityHandle().Get();
}

// The old reference is dropped before the new one is attached, so the single handle follows one
// entity at a time. Null just clears it.
void SetStickGameEntity(cEntity* entity) {
    EntityHandle().Reset();
    if (entity)
        entity->AttachRef(&EntityHandle());
}

cPy_Function& StickGameFinishCallback() {
    static cPy_Function* callback = new cPy_Function;
    return *callback;
}

// Both games count down this one value. It is not clamped, so it can be below 0 after time has run
// out, and a reset puts it back to 0.
float StickGameSharedTimer() {
    return S.timeLeft;
}

bool IsPlayerInGripAnimation() {
    cActCtrl* c = ScrubCtrl(FindScrubEntity("Kestrel"));
    if (!c)
        return false;
    const char* name = ScrubActionName(c);
    // Matches case-sensitively anywhere in the action name. "WheelRed110Hit" needs its own entry
    // because it does not contain "WheelRedHit".
    for (const char* part : {"Saw", "GripPost", "WheelGreenHit", "WheelRedHit", "WheelRed110Hit"})
        if (std::strstr(name, part))
            return true;
    return false;
}

// ---- both games ---------------------------------------------------------------------

CStickGameScorer::CStickGameScorer() = default;

CStickGameScorer::~CStickGameScorer() {
    // The item owns its sprite. The header only forward-declares the class, so the delete belongs
    // here, where the full type is included.
    delete sprite;
}

// Does nothing while this item is active, so a running game keeps its state. The anim1Speed,
// anim2Speed and HoldTime values and the finish callback are not cleared and carry over to the
// next game.
void CStickGameScorer::BaseReset() {
    if (active)
        return;
    S.iterations = 0;
    S.position = 0;
    S.timeLeft = 0;
    S.anim1Length = S.anim2Length = 0;
    S.returnToRelaxSpeed = 0;
    S.animSpeed = 0;
    S.fade = 0;
    SetStickGameEntity(nullptr);
    for (std::string* n : {&S.relaxAnimation, &S.animation1, &S.animation2, &S.winAnimation, &S.animation1End,
                           &S.animation2End, &S.loseAnimation})
        n->clear();
}

void CStickGameScorer::ResetGame() {
    BaseReset();
}

bool CStickGameScorer::AccessBool(const char* name, bool* value, bool set) {
    // A null value pointer goes to the base item too, so the code below can dereference it.
    if (!name || strcasecmp(name, "active") || !value)
        return cScorerItem::AccessBool(name, value, set);
    // Write-only, as every member of the games.
    if (!set)
        return false;
    active = *value ? 1 : 0;
    return true;
}

// Returns which argument was consumed: 1 for text, 2 for number, 3 for the integer value, and 0
// for not taken, which makes SetProperty pass the name on to the base item. Where both numeric
// forms are accepted, the integer wins.
int CStickGameScorer::GameProperty(const char* name, bool, const char** text, double* number, int* value) {
    if (!strcasecmp(name, "active")) {
        if (!number && !value)
            return 0;
        active = (value ? *value : *number) != 0 ? 1 : 0;
        return value ? 3 : 2;
    }
    if (!strcasecmp(name, "iterations")) {
        if (!number && !value)
            return 0;
        // Fractions are cut off before the range test: 2.9 becomes 2 and -0.5 becomes 0, while -1
        // is refused. Writing the test as !(v >= 0) also refuses NaN, for which every comparison
        // is false.
        const double v = value ? double(*value) : std::trunc(*number);
        if (!(v >= 0) || v > 4294967295.0) {
            // A negative count would wrap to an endless game.
            DebugPrintf("WARNING: stick game: iterations %g refused\n", v);
            return 0;
        }
        S.iterations = uint32_t(v);
        return value ? 3 : 2;
    }
    struct Number {
        const char* name;
        float* field;
    };
    const Number numbers[] = {
        {"animSpeed", &S.animSpeed}, {"returnToRelaxSpeed", &S.returnToRelaxSpeed}, {"timeLeft", &S.timeLeft}};
    for (const Number& n : numbers)
        if (!strcasecmp(name, n.name)) {
            // These three accept the floating-point form alone; an integer write returns 0.
            if (!number)
                return 0;
            *n.field = float(*number);
            return 2;
        }
    if (!text)
        return 0;
    if (!strcasecmp(name, "entityName")) {
        SetStickGameEntity(FindScrubEntity(*text));
        return 1;
    }
    if (!strcasecmp(name, "finishCallback")) {
        StickGameFinishCallback().SetFunc(*text ? *text : "");
        return 1;
    }
    struct Text {
        const char* name;
        std::string* field;
        float* length;
    };
    // Only animation1 and animation2 carry a length pointer, because the position is mapped onto
    // the length of those two. The length is measured once, at the write, so changing the entity
    // later does not update it.
    const Text texts[] = {{"relaxAnimation", &S.relaxAnimation, nullptr}, {"winAnimation", &S.winAnimation, nullptr},
                          {"loseAnimation", &S.loseAnimation, nullptr},   {"animation1End", &S.animation1End, nullptr},
                          {"animation2End", &S.animation2End, nullptr},   {"animation1", &S.animation1, &S.anim1Length},
                          {"animation2", &S.animation2, &S.anim2Length}};
    for (const Text& t : texts)
        if (!strcasecmp(name, t.name)) {
            SetBoundedName(t.field, *text, kNameMax, t.name);
            if (t.length)
                *t.length = Length(t.field->c_str());
            return 1;
        }
    return 0;
}

int CStickGameScorer::SetProperty(const char* name, bool set, const char** text, double* number, int* value) {
    if (!name)
        return 0;
    // Every member can only be written: a read is a name the item lacks.
    if (set)
        if (int r = GameProperty(name, set, text, number, value))
            return r;
    return cScorerItem::SetProperty(name, set, text, number, value);
}

// The order of steps matters. Input comes first, so an end reached or a grip press in this call is
// already seen by CheckFinish. Without a layer the step is 0 and time stands still.
void CStickGameScorer::Render(int layerIndex) {
    const cScorer* l = GetScorerLayer(layerIndex);
    const float step = l ? l->step : 0.0f;
    if (active) {
        S.fade = 1;
        S.timeLeft -= step;
        UpdateStick(step);
        UpdateAnimation(step);
        CheckFinish();
        DrawHint();
        return;
    }
    if (S.fade > 0) {
        // Falls from 1 at 5 per unit of step, so the hint lasts about 0.2 units. The reset at the
        // end also clears the entity, names and counts, so settings written during the fade are
        // lost unless active is set again before it ends.
        S.fade -= 5 * step;
        if (S.fade < 0) {
            ResetGame();
            S.fade = 0;
            return;
        }
        DrawHint();
    }
}

// ---- game A -------------------------------------------------------------------------

CStickGameScorerA::CStickGameScorerA() {
    // Picks a running game up again when the item is rebuilt.
    active = M.StickGameAActive == 1 ? 1 : 0;
    // Both flags must be 0, because the state is shared: building an A item during a B game must
    // not wipe that game.
    if (M.StickGameAActive == 0 && M.StickGameBActive == 0) {
        S.phase = true;
        S.lockedAtEnd = false;
        BaseReset();
    }
    sprite = new CSprite2D(M.HUDmgPath.c_str(), nullptr, 3, 0x10060);
}

void CStickGameScorerA::ResetA() {
    if (active)
        return;
    S.phase = true;
    S.lockedAtEnd = false;
    stickAccumulator = 0;
}

void CStickGameScorerA::ResetGame() {
    ResetA();
    BaseReset();
}

int CStickGameScorerA::GameProperty(const char* name, bool set, const char** text, double* number, int* value) {
    float* field = !strcasecmp(name, "anim1Speed")   ? &S.anim1Speed
                   : !strcasecmp(name, "anim2Speed") ? &S.anim2Speed
                                                     : nullptr;
    if (field) {
        if (!number)
            return 0;
        *field = float(*number);
        return 2;
    }
    return CStickGameScorer::GameProperty(name, set, text, number, value);
}

// Turns the stick into movement of the shared position. The axis is summed per call and not scaled
// by step, so a steady 0.3 passes the 0.5 threshold on the second call (0.3, then 0.6).
void CStickGameScorerA::UpdateStick(float step) {
    float forward = 0, backward = 0;
    GetActionValue("Walk", "Forward", 0, &forward);
    GetActionValue("Walk", "Backward", 0, &backward);
    const float axis = forward - backward;
    gripDown = MiniGameHeld("Walk", "Grip", MiniGameSlot(layer)) ? 1 : 0;
    stickAccumulator = Clamp1(stickAccumulator + axis);
    // Near the centre the sum drains at 10 per unit of step, so after a full push it drops to the
    // threshold in about 0.05 units.
    if (std::fabs(axis) < 0.1f)
        stickAccumulator = Toward0(stickAccumulator, 10 * step);
    if (std::fabs(stickAccumulator) > 0.5f) {
        if (stickAccumulator < 0)
            S.position -= S.anim1Speed * step;
        else
            S.position += S.anim2Speed * step;
        S.position = Clamp1(S.position);
    } else {
        // Letting go unlocks the end and lets the position drift back to 0.
        S.lockedAtEnd = false;
        S.position = Toward0(S.position, S.returnToRelaxSpeed * step);
    }
    // Acts on the press, not on holding. CheckFinish sees the emptied clock later in the same
    // Render.
    if (gripDown && !gripDownBefore)
        S.timeLeft = 0;
    gripDownBefore = gripDown;
}

void CStickGameScorerA::UpdateAnimation(float) {
    cActCtrl* c = GameCtrl();
    if (!c)
        return;
    // The lock makes an end count once. Without it, holding the stick at -1 or 1 would run the end
    // branch again on later calls. Exact comparison works because Clamp1 produces these very
    // values.
    if (S.position != 1 && S.position != -1)
        S.lockedAtEnd = false;
    else if (S.lockedAtEnd)
        return;
    bool endReached = false;
    float t = 0;
    if (S.position != 0) {
        const bool one = S.phase;
        const float len = one ? S.anim1Length : S.anim2Length;
        // Phase 1 runs toward -1 and phase 2 toward 1. With a length of 2, position -0.5 gives 1.5
        // in phase 1 and 0.5 in phase 2; position 0 gives 1 in both.
        t = one ? (1 - (S.position + 1) / 2) * len : ((S.position + 1) / 2) * len;
        if (t < len) {
            ScrubPlay(c, one ? S.animation1 : S.animation2);
            c->ResetChannels();
        } else {
            S.lockedAtEnd = true;
            ScrubPlay(c, one ? S.animation1End : S.animation2End);
            ScrubRelease(c);
            S.phase = !S.phase;
            // Uses the phase from before the flip, so finishing phase 1 costs an iteration and
            // finishing phase 2 does not. The test for more than 0 keeps the unsigned count from
            // wrapping.
            if (one && S.iterations > 0) {
                --S.iterations;
                if (S.iterations == 0)
                    S.phase = true;
            }
            endReached = true;
        }
    }
    bool relaxing = false;
    if (S.position == 0) {
        if (!S.relaxAnimation.empty() && !ScrubRuns(c, S.relaxAnimation)) {
            ScrubPlay(c, S.relaxAnimation);
            ScrubRelease(c);
        }
        relaxing = ScrubRuns(c, S.relaxAnimation);
        // Without a running relax animation, the centre is shown as the middle of the current
        // phase's animation, the same time the formula above gives for position 0.
        if (!relaxing)
            t = (S.phase ? S.anim1Length : S.anim2Length) / 2;
    }
    // An end or relax animation keeps its own time, as t belongs to the scrubbed animations. The
    // linked entity is updated last so that it copies the time just set.
    if (!endReached && !relaxing)
        ScrubTo(c, t);
    LinkedFollows(c, true);
}

bool CStickGameScorerA::CheckFinish() {
    cActCtrl* c = GameCtrl();
    // Read before the lose branch sets iterations to 0, so that branch does not turn a timeout
    // into a win within this call.
    const bool won = S.iterations == 0;
    if (won)
        ScrubPlay(c, S.winAnimation);
    if (S.timeLeft <= 0 && !S.loseAnimation.empty()) {
        S.iterations = 0;
        ScrubPlay(c, S.loseAnimation);
    }
    const bool over = S.iterations == 0 || S.timeLeft <= 0;
    // Does not clear active itself, so the game stays over until active is written as 0.
    if (over && StickGameFinishCallback().IsSet()) {
        ScrubRelease(c);
        CallFinish(won);
    }
    return over;
}

void CStickGameScorerA::DrawHint() {
    CPadScorerManager* m = CPadScorerManager::GetInstance();
    m->SetStickAlpha(S.fade);
    const float place[2] = {320, 400};
    if (S.phase)
        m->ShowStickUp(place, true, 5.0f);
    else
        m->ShowStickDown(place, true, 5.0f);
}

// ---- game B -------------------------------------------------------------------------

CStickGameScorerB::CStickGameScorerB() {
    active = M.StickGameBActive == 1 ? 1 : 0;
    if (M.StickGameAActive == 0 && M.StickGameBActive == 0) {
        ResetB();
        BaseReset();
    }
    sprite = new CSprite2D(M.HUDmgPath.c_str(), nullptr, 3, 0x10060);
}

// Clears what belongs to game B alone and, like BaseReset, leaves an active game untouched.
// HoldTime keeps its last value.
void CStickGameScorerB::ResetB() {
    if (active)
        return;
    S.holdTimer = 0;
    S.endAnimPlaying = S.confirmed = S.side1Done = S.side2Done = S.reallyFinish = false;
}

void CStickGameScorerB::ResetGame() {
    ResetB();
    BaseReset();
}

int CStickGameScorerB::GameProperty(const char* name, bool set, const char** text, double* number, int* value) {
    if (!strcasecmp(name, "HoldTime")) {
        if (!number)
            return 0;
        S.HoldTime = float(*number);
        return 2;
    }
    if (!strcasecmp(name, "ReallyFinish")) {
        if (!number && !value)
            return 0;
        const double v = value ? double(*value) : *number;
        // Only 1 ends the game; anything else is a name the item lacks.
        if (v != 1)
            return 0;
        // Calls CheckFinish directly, so a set callback runs during this write instead of at the
        // next Render, whether or not the item is active.
        S.reallyFinish = true;
        CheckFinish();
        return value ? 3 : 2;
    }
    return CStickGameScorer::GameProperty(name, set, text, number, value);
}

void CStickGameScorerB::UpdateStick(float step) {
    cActCtrl* c = GameCtrl();
    // The stick is ignored while an end animation runs, so the position stays at the end until it
    // has finished.
    if (ScrubRuns(c, S.animation1End) || ScrubRuns(c, S.animation2End))
        return;
    cEntity* e = GetStickGameEntity();
    sWalkCharControl* control =
        e && e->IsTypeHash(EntityType::WalkChar) ? &static_cast<cWalkCharEntity*>(e)->GetControl() : nullptr;
    // The confirm button counts only after the last iteration. Shift selects which of the two
    // control arrays is read, and confirmed stays set until ResetB.
    if (S.iterations == 0 && control &&
        (control->Shift ? control->others[sWalkCharControl::S_AREA_ATTACK].now
                        : control->buttons[sWalkCharControl::B_AREA_ATTACK].now))
        S.confirmed = true;
    // Sideways: the strafe axis, or the turn when the character turns instead.
    float h = 0;
    if (control)
        h = std::fabs(control->Str) >= std::fabs(control->HRot) ? control->Str : control->HRot;
    // Pushing against the current side counts as letting go, so the position returns to exactly 0
    // before it can move to the other side.
    if (std::fabs(h) > 0.5f && ((h > 0 && S.position < 0) || (h < 0 && S.position > 0)))
        h = 0;
    // A side already done cannot be pushed again until the relax animation has started and cleared
    // endAnimPlaying.
    const bool pushing = std::fabs(h) > 0.5f && ((h > 0 && !(S.side2Done && S.endAnimPlaying)) ||
                                                 (h < 0 && !(S.side1Done && S.endAnimPlaying)));
    if (pushing) {
        S.position = Clamp1(S.position + (h > 0 ? 1 : -1) * S.animSpeed * step);
        return;
    }
    // Letting go restarts the hold, so HoldTime has to be reached in one unbroken push.
    S.holdTimer = 0;
    float u = S.returnToRelaxSpeed * std::fabs(S.position);
    if (S.side2Done)
        u /= 2;
    // The return slows near the centre but not below animSpeed, and returnToRelaxSpeed is the
    // upper limit. With returnToRelaxSpeed 4 and animSpeed 1, position 0.5 returns at 2, or at 1
    // once side 2 is done; position 0.1 returns at 1.
    const float v = std::min(S.returnToRelaxSpeed, std::max(S.animSpeed, u));
    S.position = Toward0(S.position, v * step);
}

void CStickGameScorerB::UpdateAnimation(float step) {
    // Stops scrubbing once the script has ended the game, so the "Relax" action started by
    // CheckFinish is not replaced here.
    if (S.reallyFinish)
        return;
    cActCtrl* c = GameCtrl();
    if (!c)
        return;
    cActCtrl* l = LinkedCtrl();
    if (cEntity* linked = Linked()) {
        cEntity* e = GetStickGameEntity();
        // When both are object entities, the linked one is carried along with the same angles, 25
        // lower in y. The entity cannot be null here, because Linked found something through it.
        if (linked->IsTypeHash(EntityType::Obj) && e->IsTypeHash(EntityType::Obj)) {
            cObjEntity* lo = static_cast<cObjEntity*>(linked);
            lo->SetAngles(static_cast<cObjEntity*>(e)->GetAngles());
            V3D at;
            e->GetPosition(&at);
            at.y -= 25;
            lo->SetPosition(at);
        }
        LinkedFollows(c, false);
    }
    if (ScrubRuns(c, S.animation1End) || ScrubRuns(c, S.animation2End) || ScrubRuns(c, S.winAnimation))
        return;
    if (S.position != 0) {
        const bool left = S.position < 0;
        const float len = left ? S.anim1Length : S.anim2Length;
        // Unlike game A, time 0 is the centre and both animations run outward: position -0.5 with
        // a length of 2 shows animation1 at 1.
        float t = std::fabs(S.position) * len;
        const std::string& anim = left ? S.animation1 : S.animation2;
        ScrubPlay(c, anim);
        c->ResetChannels();
        if (l) {
            ScrubPlay(l, anim);
            l->ResetChannels();
        }
        if (t >= len) {
            t = len;
            S.holdTimer += step;
            // References let one block serve both sides; writing to mine changes the shared flag.
            bool& mine = left ? S.side1Done : S.side2Done;
            bool& other = left ? S.side2Done : S.side1Done;
            // An end counts once per iteration, and the hold must exceed HoldTime: with 0.5 and
            // steps of 0.2 it triggers on the third call, at 0.6.
            if (!mine && S.holdTimer > S.HoldTime) {
                const std::string& end = left ? S.animation1End : S.animation2End;
                S.holdTimer = 0;
                ScrubPlay(c, end);
                ScrubRelease(c);
                mine = true;
                S.endAnimPlaying = true;
                if (l) {
                    HideWebNode(left ? 0 : 2);
                    ScrubPlay(l, end);
                    ScrubRelease(l);
                }
                if (other) {
                    if (S.iterations > 0)
                        --S.iterations;
                    // With iterations left, both sides open again. After the last one the flags
                    // stay set, so neither end counts again while the game waits for the confirm
                    // button.
                    if (S.iterations != 0) {
                        S.side1Done = S.side2Done = false;
                        if (l)
                            HideWebNode(1);
                    }
                }
            }
        }
        // Checked again because an end animation may have started just above, and it must not be
        // moved to the time of the scrubbed one.
        if (!ScrubRuns(c, S.animation1End) && !ScrubRuns(c, S.animation2End)) {
            ScrubTo(c, t);
            if (l)
                ScrubTo(l, t);
        }
    } else {
        if (!S.relaxAnimation.empty() && !ScrubRuns(c, S.relaxAnimation)) {
            ScrubPlay(c, S.relaxAnimation);
            ScrubPlay(l, S.relaxAnimation);
            ScrubRelease(c);
            ScrubRelease(l);
            S.endAnimPlaying = false;
        }
        // With no relax animation running, the current action is held at its start, which is this
        // game's centre.
        if (!ScrubRuns(c, S.relaxAnimation)) {
            ScrubTo(c, 0);
            if (l)
                ScrubTo(l, 0);
        }
    }
    // Repeats the time copy made earlier, since the action or its time may have changed since
    // then.
    if (l)
        ScrubTo(l, ScrubTime(c));
}

bool CStickGameScorerB::CheckFinish() {
    cActCtrl* c = GameCtrl();
    cActCtrl* l = LinkedCtrl();
    // Winning takes the confirm press as well as zero iterations. This plays the win animation,
    // but the callback still waits for ReallyFinish.
    const bool won = S.iterations == 0 && S.confirmed && !S.reallyFinish;
    if (won && !S.winAnimation.empty()) {
        ScrubPlay(c, S.winAnimation);
        ScrubRelease(c);
        ScrubPlay(l, S.winAnimation);
    }
    // Running out of time plays the lose animation, if one is set, and does not call the callback;
    // the script still has to write ReallyFinish.
    if (S.timeLeft <= 0 && !S.reallyFinish) {
        if (S.loseAnimation.empty())
            return false;
        ScrubPlay(c, S.loseAnimation);
        ScrubRelease(c);
        ScrubPlay(l, S.loseAnimation);
    }
    if (S.reallyFinish && StickGameFinishCallback().IsSet()) {
        if (c)
            c->PlayAction("Relax", true, 1.0f);
        CallFinish(won);
        // Cleared after the call so that one write gives one callback. If no callback is set, the
        // flag stays on and UpdateAnimation keeps returning early.
        S.reallyFinish = false;
    }
    return false;
}
