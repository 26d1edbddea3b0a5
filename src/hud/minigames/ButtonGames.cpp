// The button-mashing and button-holding struggles.
#include "hud/minigames/ButtonGames.h"

#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerLayout.h"
#include "hud/minigames/MiniGames.h"
#include "hud/minigames/ScrubKit.h"

#include <algorithm>
#include <strings.h>

// Both struggles run from Render: each frame samples the buttons, moves Progress by a velocity
// that depends on how recently the main button was pressed, and steps GameState. The mashing game
// scrubs the character's animation to Progress, while the holding game inherits its sampling,
// charging and settings but judges Progress against timers. Settings arrive one by one through
// SetProperty and should be in place before "Enable" is set, because that calls Start at once.
// Stop clears the names and the energy, so a new round needs them written again. Most of this
// state is static and so common to every instance.
ButtonGameVars& GetButtonGameVars() {
    static ButtonGameVars vars;
    return vars;
}

namespace {
// The variables live inside a function so that they exist before the registrations below take
// their addresses during static initialisation.
ButtonGameVars& B = GetButtonGameVars();
cFGvar PressMantainFailTimeBonusGvar("PressMantainFailTimeBonus", &B.PressMantainFailTimeBonus, 0,
                                     "Bonus de tiempo por hacerlo bien");
cSGvar TarrinCallGvar("TarrinCall", &B.TarrinCall, &B.TarrinCallDefault, 0, "Callback especifica de llamada a Tarrin");
cBGvar IgnoreAreaPressGvar("IgnoreAreaPress", &B.IgnoreAreaPress, 0,
                           "Booleano que especifica si se ha de ignorar la pulsacion de area (pq ya se ha pulsado)");

// A missing layer gives a step of zero, which leaves the timers and Progress standing still for
// that frame.
float LayerStep(int layer) {
    const cScorer* l = GetScorerLayer(layer);
    return l ? l->step : 0.0f;
}

// The character is looked up by name at each use and no pointer is kept between frames. The result
// can be null.
cActCtrl* Character(const std::string& name) {
    return ScrubCtrl(FindScrubEntity(name.c_str()));
}

void ShowButton(int index, bool fast) {
    // The index picks both the place and the glyph. Without a pad GetMiniGameButtonPos puts
    // another place in its stead, but the glyph still follows the index given here.
    float place[2] = {320, 240};
    GetMiniGameButtonPos(place, index);
    if (fast)
        ShowMiniGameButtonFast(nullptr, place, index, 1.0f);
    else
        ShowMiniGameButtonSlow(nullptr, place, index, 1.0f);
}

// "Enable" as an integer or number, through the item's bool access.
int EnableProperty(cScorerItem* item, bool set, double* number, int* value) {
    // The integer wins when both pointers are given. The result tells the caller which kind was
    // used: 3 for the integer, 2 for the number, 0 for neither.
    bool on = value ? *value != 0 : (number && *number != 0);
    if (!value && !number)
        return 0;
    // AccessBool is virtual, so one helper serves both games and reaches the Start or Stop of the
    // item's real class.
    item->AccessBool("Enable", &on, set);
    if (!set) {
        if (value)
            *value = on ? 1 : 0;
        else
            *number = on ? 1 : 0;
    }
    return value ? 3 : 2;
}
} // namespace

std::string CPressAccumulationScorer::EntityName;
std::string CPressAccumulationScorer::WinAnm;
std::string CPressAccumulationScorer::ProgressAnm;
std::string CPressAccumulationScorer::FailAnm;
std::string CPressAccumulationScorer::RelaxAnm;
bool CPressAccumulationScorer::running = false;
float CPressAccumulationScorer::EnergyLeft = 0;
float CPressAccumulationScorer::Progress = 0;
float CPressAccumulationScorer::Acceleration = 0;
float CPressAccumulationScorer::Frecuency = 0;
int32_t CPressAccumulationScorer::GameState = 0;

// This flag hides the base class's flag of the same name, so each game knows whether it is running
// itself, while EnergyLeft, Progress and GameState stay common to both.
bool CPressMantainScorer::running = false;
float CPressMantainScorer::Elapsed = 0;
float CPressMantainScorer::FirstCheckTime = 0;
float CPressMantainScorer::FailTime = 0;
float CPressMantainScorer::WinTime = 0;
// A negative time means that no area press is expected: both the prompt and the ally call test for
// zero or more.
float CPressMantainScorer::TimeToPushArea = -1;
float CPressMantainScorer::TimeLimitToPushArea = -1;

// Only the holding game's own statics are reset. The names, Progress and GameState it shares with
// the mashing game keep their values, and as Stop is not called the character's animation is left
// alone.
void ResetMiniGameState() {
    CPressMantainScorer::running = false;
    CPressMantainScorer::Elapsed = 0;
    CPressMantainScorer::FirstCheckTime = 0;
    CPressMantainScorer::FailTime = 0;
    CPressMantainScorer::WinTime = 0;
    CPressMantainScorer::TimeToPushArea = -1;
    CPressMantainScorer::TimeLimitToPushArea = -1;
}

// ---- mashing ------------------------------------------------------------------------

CPressAccumulationScorer::CPressAccumulationScorer() {
    sprite = new CSprite2D(GetMiniGameVars().HUDmgPath.c_str(), nullptr, 3, 0x10060);
}

CPressAccumulationScorer::~CPressAccumulationScorer() {
    delete sprite;
    FreeCircleEffects(&effects);
}

bool CPressAccumulationScorer::AccessBool(const char* name, bool* value, bool set) {
    // A null value pointer goes to the base item as well, so the code below can dereference it.
    if (!name || strcasecmp(name, "Enable") || !value)
        return cScorerItem::AccessBool(name, value, set);
    if (!set)
        *value = running;
    else if (*value)
        Start();
    else
        Stop();
    return true;
}

int CPressAccumulationScorer::SharedProperty(const char* name, bool set, const char** text, double* number) {
    struct Text {
        const char* name;
        std::string* field;
    };
    const Text texts[] = {
        {"EntityName", &EntityName}, {"WinAnm", &WinAnm}, {"FailAnm", &FailAnm}, {"RelaxAnm", &RelaxAnm}};
    for (const Text& t : texts)
        if (!strcasecmp(name, t.name)) {
            // Write-only: a read finds nothing.
            if (!set || !text)
                return 0;
            SetBoundedName(t.field, *text, kNameMax, t.name);
            if (t.field == &WinAnm) {
                // The scrubbed animation's name is what precedes "Win", matched with its case:
                // "StruggleWin" gives "Struggle". Without "Win" in it, the whole name is used.
                const size_t cut = WinAnm.find("Win");
                ProgressAnm = cut == std::string::npos ? WinAnm : WinAnm.substr(0, cut);
            }
            return 1;
        }
    struct Number {
        const char* name;
        float* field;
    };
    const Number numbers[] = {{"EnergyLeft", &EnergyLeft}, {"Acceleration", &Acceleration}, {"Frecuency", &Frecuency}};
    for (const Number& n : numbers)
        if (!strcasecmp(name, n.name)) {
            // Returning 0 also lets SetProperty go on and offer the name to the base item.
            if (!set || !number)
                return 0;
            *n.field = float(*number);
            return 2;
        }
    return 0;
}

int CPressAccumulationScorer::SetProperty(const char* name, bool set, const char** text, double* number, int* value) {
    if (!name)
        return 0;
    if (!strcasecmp(name, "Enable"))
        return EnableProperty(this, set, number, value);
    if (int r = SharedProperty(name, set, text, number))
        return r;
    return cScorerItem::SetProperty(name, set, text, number, value);
}

void CPressAccumulationScorer::Render(int layerIndex) {
    // Effects are updated before the running test so that the circle added by Win can finish after
    // the game has stopped.
    UpdateCircleEffects(&effects, layerIndex, sprite);
    if (!running)
        return;
    UpdateGame(layerIndex);
    // The flag is tested again because UpdateGame may have called Stop.
    if (running)
        DrawPrompt(layerIndex);
}

void CPressAccumulationScorer::Start() {
    running = true;
    velocity = 0;
    Progress = 0;
    cActCtrl* c = Character(EntityName);
    if (!c) {
        // The next frame stops the game: it has nothing to animate.
        DebugPrintf("WARNING: AccumulationGame: no character '%s' with actions\n", EntityName.c_str());
        return;
    }
    // This has to run at the start: UpdateGame stops the game as soon as none of its four
    // animations is playing.
    ScrubPlay(c, RelaxAnm);
    if (!RelaxAnm.empty())
        c->SetDefLoop(RelaxAnm.c_str(), true);
}

void CPressAccumulationScorer::Stop() {
    cActCtrl* c = Character(EntityName);
    // After a win the character has already been given its default loop and win animation, so the
    // failing one must not replace them.
    if (c && !won) {
        c->SetDefLoop("Relax", true);
        ScrubPlay(c, FailAnm);
        ScrubRelease(c);
    }
    // The names are cleared only after the character has been found and its animation played,
    // since both steps need them. GameState returns to charging here because Start does not set
    // it.
    curArea = curMain = prevArea = prevMain = 0;
    running = false;
    won = 0;
    Progress = 0;
    Acceleration = 0;
    EnergyLeft = 0;
    WinAnm.clear();
    FailAnm.clear();
    RelaxAnm.clear();
    EntityName.clear();
    velocity = 0;
    sincePress = 0;
    GameState = STATE_CHARGING;
}

// Winning does not end the game. It stays in STATE_RESOLVING until UpdateGame sees that the win
// animation is over and calls Stop, which reads won to skip the failing animation.
void CPressAccumulationScorer::Win() {
    cActCtrl* c = Character(EntityName);
    if (c) {
        c->SetDefLoop("Relax", true);
        ScrubPlay(c, WinAnm);
        ScrubRelease(c);
    }
    won = 1;
    float place[2] = {320, 240};
    GetMiniGameButtonPos(place, 1);
    // With these values the ring lasts a third of a second, its inner radius going from 10 to 50
    // and its outer one from 10 to 70.
    if (sCircleEffect* e = AddCircleEffect(&effects, ScaleScreenXForAspect(place[0]), place[1], 0, -1)) {
        e->colour = 0xFFFFFF;
        e->rate = 3;
        e->baseRadius = 10;
        e->innerGrowth = 40;
        e->outerGrowth = 60;
        e->inverted = 0;
    }
    ResetMiniGameCenter();
}

// A false result means that something else has taken over the character, or that it is gone, and
// UpdateGame then ends the game.
bool CPressAccumulationScorer::IsPlayingGameAction() {
    cActCtrl* c = Character(EntityName);
    if (!c)
        return false;
    return ScrubRuns(c, WinAnm) || ScrubRuns(c, FailAnm) || ScrubRuns(c, RelaxAnm) || ScrubRuns(c, ProgressAnm);
}

void CPressAccumulationScorer::DrawPrompt(int) {
    cActCtrl* c = Character(EntityName);
    if (!c)
        return;
    if (ScrubRuns(c, WinAnm) && ScrubTime(c) >= ScrubLength(ScrubAction(c)) / 2)
        return;
    // While charging the main button is shown, while releasing the area button; the resolving
    // state shows neither.
    if (GameState == STATE_CHARGING)
        ShowButton(0, true);
    else if (GameState == STATE_RELEASING)
        ShowButton(1, false);
}

void CPressAccumulationScorer::SampleButtons(int layerIndex) {
    const int slot = MiniGameSlot(layerIndex);
    // The same button may be reported under either of two action sets, so a hold in one of them is
    // enough.
    curMain = MiniGameHeld("Walk", "DirectionalAttack", slot) || MiniGameHeld("Inactive", "QTELeft", slot);
    curArea = MiniGameHeld("Walk", "AreaAttack", slot) || MiniGameHeld("Inactive", "QTEUp", slot);
    // Only a fresh press restarts the rhythm clock; keeping the button down does not. This relies
    // on UpdateGame copying curMain to prevMain after each sample.
    if (curMain && !prevMain)
        sincePress = 0;
}

// Progress rises while the last press is less than Frecuency seconds old and falls otherwise.
void CPressAccumulationScorer::ChargeStep(float dt) {
    sincePress += dt;
    float d = 1;
    if (!(sincePress < Frecuency)) {
        d = -1;
        // The speed gained is turned round at once, so a late press costs progress immediately:
        // 0.2 becomes -0.2 instead of first slowing down to zero.
        if (velocity > 0)
            velocity = -velocity;
    }
    // The limits are uneven: progress climbs by at most 0.25 a second through velocity but can
    // drop by 1. With an Acceleration of 0.5 and steps of 0.02 s, velocity gains 0.01 a step and
    // needs 25 steps from rest to its upper limit.
    velocity = std::max(-1.0f, std::min(0.25f, velocity + dt * d * Acceleration));
    Progress += velocity * dt;
    if (Progress <= 0) {
        Progress = MiniGameUniform(0.01f, 0.03f);
        velocity = 0;
    }
    Progress = std::min(1.0f, Progress + d * Acceleration * dt * dt / 2);
}

void CPressAccumulationScorer::UpdateGame(int layerIndex) {
    if (!IsPlayingGameAction())
        Stop();
    // The running test matters after the Stop above: Progress and EnergyLeft are then both 0,
    // which would otherwise count as fully charged.
    if (Progress >= EnergyLeft && GameState != STATE_RELEASING && GameState != STATE_RESOLVING && running)
        GameState = STATE_RELEASING;
    // Letting the charge sink below the energy takes the release away again, so the rhythm must be
    // kept up until the area button is pressed.
    if (Progress < EnergyLeft && GameState != STATE_RESOLVING)
        GameState = STATE_CHARGING;
    const int slot = MiniGameSlot(layerIndex);
    // Either of these two buttons gives the struggle up.
    if (MiniGameHeld("Walk", "RangedAttack", slot) || MiniGameHeld("Walk", "Grip", slot))
        Stop();
    SampleButtons(layerIndex);
    const float dt = LayerStep(layerIndex);
    if (GameState == STATE_CHARGING) {
        ChargeStep(dt);
    } else if (GameState == STATE_RELEASING) {
        // The motion is that of ChargeStep, except that Progress is held at 0 instead of being
        // kicked off it.
        sincePress += dt;
        float d = 1;
        if (!(sincePress < Frecuency)) {
            d = -1;
            if (velocity > 0)
                velocity = -velocity;
        }
        velocity = std::max(-1.0f, std::min(0.25f, velocity + dt * d * Acceleration));
        Progress = std::min(1.0f, std::max(Progress + velocity * dt, 0.0f) + d * Acceleration * dt * dt / 2);
        // This tests the held state and not a new press, so an area button that is already down
        // spends the charge at once.
        if (curArea) {
            GameState = STATE_RESOLVING;
            // With 0.6 energy and 0.62 progress nothing is left and the game is won. If this
            // step's fall took progress from 0.6 to 0.59, 0.01 energy would remain.
            EnergyLeft = std::max(EnergyLeft - Progress, 0.0f);
            if (EnergyLeft <= 0)
                Win();
        }
    } else if (GameState == STATE_RESOLVING) {
        cActCtrl* c = Character(EntityName);
        if (EnergyLeft > 0 && ScrubRuns(c, RelaxAnm)) {
            GameState = STATE_CHARGING;
            Progress = 0;
        }
        // After a win the game ends only once the win animation has stopped running.
        if (EnergyLeft <= 0 && !ScrubRuns(c, WinAnm))
            Stop();
    }
    prevMain = curMain;
    prevArea = curArea;

    cActCtrl* c = Character(EntityName);
    // The win animation runs at its own pace and must not be scrubbed or replaced.
    if (!c || ScrubRuns(c, WinAnm))
        return;
    if (Progress > 0.05f) {
        // The animation is started only when it is not yet running; later frames just move its
        // position.
        if (!ScrubRuns(c, ProgressAnm)) {
            ScrubPlay(c, ProgressAnm);
            c->ResetChannels();
        }
        cActionMove* a = ScrubAction(c);
        const float len = a ? ScrubLength(a) : -1.0f;
        // Progress is used as a fraction of the length: a length of 40 at 0.25 gives position 10.
        ScrubTo(c, len * Progress);
    } else {
        if (!ScrubRuns(c, RelaxAnm))
            ScrubPlay(c, RelaxAnm);
        ScrubRelease(c);
    }
}

// ---- holding ------------------------------------------------------------------------

CPressMantainScorer::CPressMantainScorer() = default;
CPressMantainScorer::~CPressMantainScorer() = default;

// The body repeats the base version because running here means this class's own flag, which the
// inherited function would not see.
bool CPressMantainScorer::AccessBool(const char* name, bool* value, bool set) {
    if (!name || strcasecmp(name, "Enable") || !value)
        return cScorerItem::AccessBool(name, value, set);
    if (!set)
        *value = running;
    else if (*value)
        Start();
    else
        Stop();
    return true;
}

int CPressMantainScorer::SetProperty(const char* name, bool set, const char** text, double* number, int* value) {
    if (!name)
        return 0;
    if (!strcasecmp(name, "Enable"))
        return EnableProperty(this, set, number, value);
    struct Number {
        const char* name;
        float* field;
    };
    const Number numbers[] = {{"FirstCheckTime", &FirstCheckTime},
                              {"TimeLimitToPushArea", &TimeLimitToPushArea},
                              {"WinTime", &WinTime},
                              {"TimeToPushArea", &TimeToPushArea},
                              {"FailTime", &FailTime}};
    for (const Number& n : numbers)
        if (!strcasecmp(name, n.name)) {
            if (!set || !number)
                return 0;
            if (n.field == &TimeToPushArea) {
                // The ally was already called: the window stays shut.
                if (!B.IgnoreAreaPress)
                    TimeToPushArea = float(*number);
            } else if (n.field == &FailTime) {
                // Fail time left over from a won round is added to the next one: a setting of 2
                // with a bonus of 1.5 gives 3.5.
                FailTime = float(*number) + B.PressMantainFailTimeBonus;
            } else {
                *n.field = float(*number);
            }
            // The name counts as handled even when IgnoreAreaPress made the value be dropped.
            return 2;
        }
    if (int r = SharedProperty(name, set, text, number))
        return r;
    return cScorerItem::SetProperty(name, set, text, number, value);
}

void CPressMantainScorer::Render(int layerIndex) {
    UpdateCircleEffects(&effects, layerIndex, sprite);
    if (!running)
        return;
    UpdateGame(layerIndex);
    if (running)
        DrawPrompt(layerIndex);
}

// Progress is not reset here; UpdateGame holds it just above one half until FirstCheckTime.
void CPressMantainScorer::Start() {
    running = true;
    velocity = 0;
    Elapsed = 0;
    GameState = STATE_CHARGING;
    cActCtrl* c = Character(EntityName);
    if (!c) {
        DebugPrintf("WARNING: MantainGame: no character '%s' with actions\n", EntityName.c_str());
        return;
    }
    ScrubPlay(c, RelaxAnm);
    if (!RelaxAnm.empty())
        c->SetDefLoop(RelaxAnm.c_str(), true);
}

// No win or fail animation is played here, since Win and Fail have started theirs before.
// FailTime, WinTime and Progress keep their values.
void CPressMantainScorer::Stop() {
    if (cActCtrl* c = Character(EntityName)) {
        c->SetDefLoop("Relax", true);
        c->PlayAction("DuckWalk", true, 1.0f);
    }
    curArea = curMain = prevArea = prevMain = 0;
    FirstCheckTime = 0;
    Acceleration = 0;
    running = false;
    EnergyLeft = 0;
    WinAnm.clear();
    FailAnm.clear();
    RelaxAnm.clear();
    EntityName.clear();
    sincePress = 0;
    velocity = 0;
    Elapsed = 0;
    GameState = STATE_CHARGING;
    TimeToPushArea = -1;
    TimeLimitToPushArea = -1;
}

void CPressMantainScorer::Win() {
    GameState = STATE_RESOLVING;
    ScrubPlay(Character(EntityName), WinAnm);
    // The unspent part of FailTime is saved for the next write of that setting.
    B.PressMantainFailTimeBonus = FailTime;
}

void CPressMantainScorer::Fail() {
    GameState = STATE_RESOLVING;
    ScrubPlay(Character(EntityName), FailAnm);
    B.PressMantainFailTimeBonus = 0;
}

void CPressMantainScorer::DrawPrompt(int) {
    if (GameState != STATE_CHARGING)
        return;
    ShowButton(0, true);
    if (TimeToPushArea >= 0 && TimeToPushArea <= Elapsed) {
        // The flag must be set before the button is shown, because GetMiniGameButtonPos reads it
        // to choose the place when no pad is connected.
        MiniGameAreaPromptShown = true;
        ShowButton(1, false);
    }
}

void CPressMantainScorer::UpdateGame(int layerIndex) {
    SampleButtons(layerIndex);
    const float dt = LayerStep(layerIndex);
    if (GameState == STATE_CHARGING) {
        Elapsed += dt;
        if (Elapsed < FirstCheckTime) {
            // Presses have no effect on progress during this lead-in, which keeps it between 0.51
            // and 0.53, and the rhythm clock does not advance.
            Progress = 0.5f + MiniGameUniform(0.01f, 0.03f);
        } else {
            ChargeStep(dt);
            if (Elapsed > FirstCheckTime) {
                // Being at or above the energy wins only from WinTime on. Time spent below it is
                // taken from FailTime and not given back: with 2 seconds, three dips of 0.7 lose
                // the game.
                if (EnergyLeft <= Progress) {
                    if (Elapsed >= WinTime)
                        Win();
                } else {
                    FailTime -= dt;
                    if (FailTime <= 0)
                        Fail();
                }
            }
            if (TimeToPushArea >= 0 && Elapsed >= TimeToPushArea && Elapsed <= TimeLimitToPushArea && curArea) {
                // Closing the window before the call allows one call for each time set, and a new
                // time written by the called script would stand.
                TimeToPushArea = -1;
                if (!B.TarrinCall.empty()) {
                    cPy_Function call;
                    call.SetFunc(B.TarrinCall.c_str());
                    call.PushInt(1);
                    call.Call(true);
                }
            }
        }
    } else if (GameState == STATE_RESOLVING) {
        cActCtrl* c = Character(EntityName);
        // Without the character there is no end animation to wait for.
        if (!ScrubRuns(c, WinAnm) && !ScrubRuns(c, FailAnm))
            Stop();
    }
    prevArea = curArea;
    prevMain = curMain;
}
