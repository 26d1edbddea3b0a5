// The synchronised-button struggle.
#include "hud/minigames/SyncGame.h"

#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Actions/ActionTrack.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Entities/Entity.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerLayout.h"
#include "hud/minigames/MiniGames.h"
#include "hud/minigames/PressGame.h"
#include "hud/minigames/ScrubKit.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Runs a timed button struggle over the animation of a named entity. Scripts set properties and
// queue events. Each Render then turns held buttons into new presses, judges the oldest event
// against the animation's time, and draws its prompt. Times are compared as fractions of the
// animation, moved by one random shift per run. All game data sits in one shared state that G
// refers to, while the item holds only its sprite, ring effects and button history. Win and Lose
// play their animations first and then call Reset, which clears the names and events they read.
sSyncGameState& G = GetSyncGameState();

// The accepted presses of each kind ("Walk" action, else "Inactive" action).
const char* const kKindActions[4][2] = {
    {"AreaAttack", "QTEUp"}, {"DirectionalAttack", "QTELeft"}, {"Jump", nullptr}, {"RangedAttack", nullptr}};

// The mini-game button a kind's press is: kinds 0 and 1 accept the area and
// the directional button, which are buttons 1 and 0.
int ButtonOfKind(int kind) {
    // Swaps 0 and 1 and leaves 2 and 3 as they are, so applying the same swap again gives the kind
    // back; PressFeedback relies on that.
    return kind == 0 ? 1 : kind == 1 ? 0 : kind;
}

cEntity* Entity() {
    return FindScrubEntity(G.EntityName.c_str());
}

cActCtrl* LinkedCtrl(cEntity* e) {
    // The type test must come before the cast, since only a WalkChar entity may be treated as
    // cWalkCharEntity.
    if (!e || !e->IsTypeHash(EntityType::WalkChar))
        return nullptr;
    cEntity* l = static_cast<cWalkCharEntity*>(e)->GetLinkedEntity();
    return ScrubCtrl(l);
}

// The running action's timing: false while the entity, its controller or
// a measurable action is missing.
struct Timing {
    cActCtrl* ctrl = nullptr;
    cActionMove* action = nullptr;
    float total = 0;  // frames
    float length = 0; // seconds
};
// Both lengths must be above 0 because callers divide by them. An action of 2 seconds at 30 frames
// per second gives a total of 60. On false, ctrl and action may still have been filled in.
bool GetTiming(Timing* out) {
    out->ctrl = ScrubCtrl(Entity());
    out->action = ScrubAction(out->ctrl);
    if (!out->action)
        return false;
    out->length = ScrubLength(out->action);
    out->total = out->action->AnmFPS * out->length;
    return out->length > 0 && out->total > 0;
}

// Gives the event's window and the current time as fractions of the animation. With FirstFrame 100
// and a total of 60, frames 115 to 130 become 0.25 to 0.5 before the shift. The call can also
// change the shared shift, through ApplySyncShift. On false the outputs are left untouched.
bool Window(const ButtonEventInfo* e, float* start, float* end, float* t) {
    Timing tm;
    if (!e || !GetTiming(&tm))
        return false;
    const float first = float(tm.action->FirstFrame);
    *start = (float(e->startFrame) - first) / tm.total;
    *end = (float(e->endFrame) - first) / tm.total;
    ApplySyncShift(start, end);
    *t = ScrubTime(tm.ctrl) / tm.length;
    return true;
}

// The list owns its events, so each one is deleted before its node is dropped.
void FreeEvents() {
    while (!G.events.IsEmpty()) {
        delete G.events.GetFirst()->value;
        G.events.PopFront();
    }
}

// Events are appended at the back, so the first is the oldest, and it is the one being judged and
// drawn.
ButtonEventInfo* Oldest() {
    return G.events.IsEmpty() ? nullptr : G.events.GetFirst()->value;
}

} // namespace

sSyncGameState& GetSyncGameState() {
    // Kept for the program's life, as the game's state is.
    static sSyncGameState* state = new sSyncGameState;
    return *state;
}

void ApplySyncShift(float* start, float* end) {
    float s = G.shift;
    if (s < 0 && *start + s < 0) {
        s = -s;
        G.shift = s;
    }
    if (s > 0 && *end + s > 1) {
        s = 1 - *end;
        G.shift = s;
    }
    *start += s;
    *end += s;
}

CSynchronizedGameScorer::CSynchronizedGameScorer() {
    // The shared state outlives the item, so a new item begins with the game off.
    G.enabled = false;
    sprite = new CSprite2D(GetMiniGameVars().HUDmgPath.c_str(), nullptr, 3, 0x10060);
}

CSynchronizedGameScorer::~CSynchronizedGameScorer() {
    delete sprite;
    FreeEvents();
    FreeCircleEffects(&effects);
}

// Writing Enable starts or resets the game instead of just storing a flag. ShowBar has to be
// written before Enable, because Start reads it to decide whether to load segments and events, and
// Reset clears it.
bool CSynchronizedGameScorer::AccessBool(const char* name, bool* value, bool set) {
    if (!name || !value)
        return cScorerItem::AccessBool(name, value, set);
    if (!strcasecmp(name, "Enable")) {
        if (!set)
            *value = G.enabled;
        else if (*value)
            Start();
        else
            Reset();
        return true;
    }
    if (!strcasecmp(name, "ShowBar")) {
        if (set)
            G.showBar = *value;
        else
            *value = G.showBar;
        return true;
    }
    if (!strcasecmp(name, "LaunchGameLose")) {
        // A read is answered and leaves the caller's value as it was.
        if (set && *value)
            Lose();
        return true;
    }
    return cScorerItem::AccessBool(name, value, set);
}

// The result tells which form was used: 1 for text, 2 for number, 3 for value, 0 for a refused
// access. When both numeric pointers are given, value wins.
int CSynchronizedGameScorer::SetProperty(const char* name, bool set, const char** text, double* number, int* value) {
    if (!name)
        return 0;
    const bool numeric = number || value;
    const int numKind = value ? 3 : 2;
    // Only called once one of the two pointers is known to be set. Fractions are cut, so 0.5
    // written to Enable counts as off.
    auto readInt = [&]() { return value ? *value : int(std::trunc(*number)); };
    if (numeric &&
        (!strcasecmp(name, "Enable") || !strcasecmp(name, "ShowBar") || !strcasecmp(name, "LaunchGameLose"))) {
        bool on = readInt() != 0;
        AccessBool(name, &on, set);
        if (!set) {
            if (value)
                *value = on;
            else
                *number = on;
        }
        return numKind;
    }
    if (!strcasecmp(name, "Iterations")) {
        if (!set || !numeric)
            return 0;
        G.Iterations = readInt();
        return numKind;
    }
    if (!strcasecmp(name, "numEvents")) {
        if (set || !numeric)
            return 0;
        if (value)
            *value = int(G.events.GetCount());
        else
            *number = G.events.GetCount();
        return numKind;
    }
    if (!strcasecmp(name, "offset")) {
        if (!number)
            return 0;
        if (set)
            G.offset = float(*number);
        else
            *number = G.offset;
        return 2;
    }
    struct Text {
        const char* name;
        std::string* field;
        bool readable;
    };
    const Text texts[] = {
        {"EntityName", &G.EntityName, true}, {"WinAnm", &G.WinAnm, true}, {"LoseAnm", &G.LoseAnm, false}};
    for (const Text& t : texts)
        if (!strcasecmp(name, t.name)) {
            if (!text || (!set && !t.readable))
                return 0;
            // A read hands out the string's own buffer, so the pointer holds only until that name
            // is next changed.
            if (set)
                SetBoundedName(t.field, *text, kNameMax, t.name);
            else
                *text = t.field->c_str();
            return 1;
        }
    return cScorerItem::SetProperty(name, set, text, number, value);
}

int CSynchronizedGameScorer::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!name || std::strcmp(name, "AddSyncEvent") != 0)
        return cScorerItem::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (!in.Match("ffffsf"))
        return cScorerItem::CallFunction(name, args, state);
    // All numbers arrive as floats and must be read in the order of the pattern. Whole values are
    // truncated, and final counts as true above 0.5.
    float kind = 0, start = 0, end = 0, final = 0, tolerant = 0;
    char fail[kNameMax + 2] = "";
    in.ReadFloat(&kind);
    in.ReadFloat(&start);
    in.ReadFloat(&end);
    in.ReadFloat(&final);
    in.ReadString(fail, int(sizeof(fail)));
    in.ReadFloat(&tolerant);
    AddSyncEvent(int(std::trunc(kind)), int(std::trunc(start)), int(std::trunc(end)), final > 0.5f, fail,
                 int(std::trunc(tolerant)));
    return 0;
}

bool CSynchronizedGameScorer::AddSyncEvent(int kind, int startFrame, int endFrame, bool final,
                                           const char* failAnimation, int tolerant) {
    if (kind < 0 || kind > 3) {
        // Kinds index the press tables.
        DebugPrintf("WARNING: SynchronizedGame: AddSyncEvent kind %d refused (0..3)\n", kind);
        return false;
    }
    ButtonEventInfo* e = new ButtonEventInfo;
    e->kind = kind;
    e->startFrame = startFrame;
    e->endFrame = endFrame;
    e->final = final ? 1 : 0;
    e->tolerant = tolerant;
    SetBoundedName(&e->failAnimation, failAnimation, kNameMax, "failAnimation");
    // The list takes ownership. Events should be added in the order of their windows, because a
    // later one is not looked at until those before it are gone.
    G.events.PushBack(e);
    return true;
}

void CSynchronizedGameScorer::Start() {
    G.enabled = true;
    G.segments.Clear();
    // A new shift is drawn at each start, so with the bar shown the windows move on every loop of
    // the animation.
    G.shift = MiniGameUniform(-G.offset, G.offset);
    // Without the bar, events queued before the start are kept. With it they are thrown away below
    // and asked for again from the script.
    if (!G.showBar)
        return;
    Timing tm;
    if (GetTiming(&tm)) {
        const float first = float(tm.action->FirstFrame);
        if (cActionTrack* track = tm.action->GetTracks().FindTrack("SyncGame")) {
            for (int i = 0; i < track->GetCount(); ++i) {
                const cActionTrackSegment* seg = track->GetItem(i);
                const char* info = seg && seg->Info.c_str() ? seg->Info.c_str() : "";
                if (!seg || seg->bEmpty || !std::strncmp(info, "None", 4))
                    continue;
                PulsableSegmentInfo p;
                p.start = (float(track->GetKey(i)) - first) / tm.total;
                // A segment runs from its own key to the next one, so the last segment reads the
                // key after it.
                p.end = (float(track->GetKey(i + 1)) - first) / tm.total;
                p.pulsed = 0;
                ApplySyncShift(&p.start, &p.end);
                G.segments.PushBack(p);
            }
        }
        // Starting from the first frame keeps a frame number left by an earlier run from looking
        // like a loop in Update.
        G.lastFrame = tm.action->FirstFrame;
    }
    FreeEvents();
    cPy_Function preload;
    preload.SetFunc("MiniGames.PreloadSyncEvents");
    preload.PushString(G.EntityName.c_str());
    preload.Call(true);
}

// Leaves the entity name and offset in place, so the next game can reuse them. Iterations at -1
// means passes are not counted.
void CSynchronizedGameScorer::Reset() {
    G.shift = 0;
    G.enabled = false;
    G.showBar = false;
    G.Iterations = -1;
    G.WinAnm.clear();
    G.LoseAnm.clear();
    FreeEvents();
}

void CSynchronizedGameScorer::Win() {
    cEntity* e = Entity();
    if (!G.WinAnm.empty()) {
        ScrubPlay(ScrubCtrl(e), G.WinAnm);
        ScrubPlay(LinkedCtrl(e), G.WinAnm);
    }
    Reset();
}

void CSynchronizedGameScorer::Lose() {
    cEntity* e = Entity();
    // A loss found by CheckEvent has a pending event and plays that event's animation. LoseAnm
    // serves a Lose called while the list is empty.
    if (ButtonEventInfo* oldest = Oldest()) {
        ScrubPlay(ScrubCtrl(e), oldest->failAnimation);
        ScrubPlay(LinkedCtrl(e), oldest->failAnimation);
    } else {
        ScrubPlay(ScrubCtrl(e), G.LoseAnm);
    }
    Reset();
}

void CSynchronizedGameScorer::Render(int layerIndex) {
    // Runs even when the game is off, so the ring from the winning press can finish after Reset.
    UpdateCircleEffects(&effects, layerIndex, sprite);
    if (!G.enabled)
        return;
    Update(layerIndex);
    // If Update has just ended the game, the events are gone and the bar is off, so this draws
    // nothing.
    DrawPrompt(layerIndex);
}

void CSynchronizedGameScorer::Update(int layerIndex) {
    const int slot = MiniGameSlot(layerIndex);
    uint8_t pressed[4];
    for (int k = 0; k < 4; ++k) {
        pressed[k] =
            MiniGameHeld("Walk", kKindActions[k][0], slot) || MiniGameHeld("Inactive", kKindActions[k][1], slot);
        // Counts a press only on the frame the button goes down; holding it does not answer later
        // events.
        pressedNow[k] = pressed[k] && !pressedBefore[k];
    }
    Timing tm;
    // Without its animation the game waits: no win, no loss.
    if (GetTiming(&tm)) {
        if (!CheckEvent()) {
            Lose();
        } else {
            const int frame = tm.ctrl->GetFrame(0);
            // A frame number lower than the last one means the animation looped, for example 118
            // followed by 102. After a win Reset has cleared showBar, so a finished game is not
            // restarted here.
            if (G.lastFrame > frame && G.showBar)
                Start();
            G.lastFrame = frame;
        }
    }
    for (int k = 0; k < 4; ++k)
        pressedBefore[k] = pressed[k];
}

// Returns false only for a loss. Presses before the window opens are ignored, wrong ones included.
bool CSynchronizedGameScorer::CheckEvent() {
    ButtonEventInfo* e = Oldest();
    if (!e)
        return true;
    float start = 0, end = 0, t = 0;
    if (!Window(e, &start, &end, &t))
        return true;
    if (t < start)
        return true;
    const int k = e->kind;
    // Tested before the right button, so pressing both in one frame loses unless the event is
    // tolerant.
    if (!e->tolerant)
        for (int o = 0; o < 4; ++o)
            if (o != k && pressedNow[o])
                return false;
    if (pressedNow[k]) {
        // EventPassed may delete the event and Win frees what is left, so from here on only the
        // copied kind is used.
        if (EventPassed(e))
            Win();
        PressFeedback(ButtonOfKind(k));
        return true;
    }
    // Reached only without a right press. Because that press is checked first, one on the first
    // frame past the end still passes.
    return !(t > end);
}

// Returns true when the game is won. With Iterations at 3 the third pass brings it to 0 and wins
// at once, leaving the event in the list for Reset to free. A value of 0 drops to -1, which turns
// counting off.
bool CSynchronizedGameScorer::EventPassed(ButtonEventInfo* e) {
    if (G.Iterations >= 0) {
        --G.Iterations;
        if (G.Iterations == 0)
            return true;
    }
    Timing tm;
    if (G.showBar && GetTiming(&tm)) {
        const float t = ScrubTime(tm.ctrl) / tm.length;
        for (unsigned i = 0; i < G.segments.GetCount(); ++i) {
            PulsableSegmentInfo& s = G.segments.At(i);
            if (s.start <= t && t <= s.end)
                s.pulsed = 1;
        }
    }
    // Read before the event is deleted.
    const bool r = e->final != 0;
    G.events.Remove(e);
    delete e;
    return r;
}

void CSynchronizedGameScorer::PressFeedback(int index) {
    float place[2] = {320, 240};
    GetMiniGameButtonPos(place, index);
    if (sCircleEffect* fx = AddCircleEffect(&effects, ScaleScreenXForAspect(place[0]), place[1], 0, -1)) {
        fx->spriteFrame = -1;
        fx->rate = 3.0f;
        fx->colour = 0xFFFFFF;
        fx->baseRadius = 10;
        fx->innerGrowth = 40;
        fx->outerGrowth = 60;
        fx->inverted = 0;
    }
    // Turns the button back into its kind: kind 0 shows as button 1 and is stored as 0. It is
    // stored even if no ring could be added.
    GetPressGameVars().LastMiniGameButtonId = index == 0 ? 1 : index == 1 ? 0 : index;
}

void CSynchronizedGameScorer::DrawPrompt(int layerIndex) {
    ButtonEventInfo* e = Oldest();
    if (!G.showBar || !e)
        return;
    float start = 0, end = 0, t = 0;
    // The end needs no test, since Update has already run this frame and a missed window would
    // have ended the game.
    if (!Window(e, &start, &end, &t) || t < start)
        return;
    // The button the event accepts, at that button's place.
    const int index = ButtonOfKind(e->kind);
    float place[2] = {320, 240};
    GetMiniGameButtonPos(place, index);
    const cScorer* l = GetScorerLayer(layerIndex);
    const long long ticks = (long long)((l ? l->time : 0.0f) * 1024);
    const int a = int(ticks % 256);
    // A triangle wave between 127 and 255: a = 0 gives 255, 128 gives 127 and 255 gives 254. It
    // repeats every 0.25 of layer time, and without a layer it stays at 255.
    const uint32_t alpha = uint32_t(std::abs(a - 128) + 127);
    DrawMiniGameRing(ScaleScreenXForAspect(place[0]), place[1], 10, 50, alpha << 24 | 0xFFFFFFu, 0x00FFFFFFu);
    ShowMiniGameButtonSlow(sprite, place, index, 1.0f);
}
