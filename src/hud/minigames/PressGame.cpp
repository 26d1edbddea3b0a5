// The moment, speed and speed-explode press games.
#include "hud/minigames/PressGame.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/ScreenEffectValues.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Language/Language.h"
#include "Global/Math/Random.h"
#include "Global/Math/Vector.h"
#include "Global/Timer.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/PcKeyboard.h"
#include "Input/IDevice/PcPad.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "World/WorldClock.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerDraw.h"
#include "hud/core/ScorerLayout.h"
#include "hud/core/ScorerOverlays.h"
#include "hud/core/ScorerVars.h"
#include "hud/items/TextScorer.h"
#include "hud/minigames/MiniGames.h"
#include "hud/minigames/PadPrompts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// Runs a game of one well-timed press and a game of repeated tapping, and draws their rings, bar,
// prompts and messages. Settings and progress live in one shared object whose fields are also
// configuration variables. PressGameType selects the game: 0 moment, 1 speed, 2 and 3 explode.
// Render starts with BeginFrame, which samples the buttons, and ends with EndFrame, which keeps
// that sample for finding new presses in the next frame. A game goes on while its script callback
// is set, and the callback receives progress and results.
PressGameVars& GetPressGameVars() {
    static PressGameVars vars;
    return vars;
}

namespace {

PressGameVars& P = GetPressGameVars();

cIGvar PressGameTutorialGvar("PressGameTutorial", &P.PressGameTutorial, 0, "0 = No tutorial,  1=Tutorial help");
cFGvar PressMomentGameIgnoreGvar("PressMomentGameIgnore", &P.PressMomentGameIgnore, 0, "Success probability");
cFGvar PressMomentGameSuccessGvar("PressMomentGameSuccess", &P.PressMomentGameSuccess, 0, "Success probability");
cFGvar PressMomentGameStartTimeGvar("PressMomentGameStartTime", &P.PressMomentGameStartTime, 0, "-1 = Inactive");
cFGvar PressMomentGameTotalTimeGvar("PressMomentGameTotalTime", &P.PressMomentGameTotalTime, 0,
                                    "Time to Check the action");
cPyGvar PressMomentGameCallbackGvar("PressMomentGameCallback", "", 0,
                                    "Parameter 1 can be 0: Fail  1:Standard  2:Success");
cIGvar PressMomentGameMinFramesGvar("PressMomentGameMinFrames", &P.PressMomentGameMinFrames, 0,
                                    "minimal number of frames to success.");
cFGvar PressMomentMaxRadiusGvar("PressMomentMaxRadius", &P.PressMomentMaxRadius, 0, "Initial Radius To Draw");
cFGvar PressMomentMinRadiusGvar("PressMomentMinRadius", &P.PressMomentMinRadius, 0, "Minimal Radius To Draw");
cFGvar PressMomentThickRadiusGvar("PressMomentThickRadius", &P.PressMomentThickRadius, 0,
                                  "Thick of the Radius To Draw");
cFGvar PressSpeedGamePosGvar("PressSpeedGamePos", &P.PressSpeedGamePos, 0, "Position of the bar");
cIGvar PressSpeedGameShowBarGvar("PressSpeedGameShowBar", &P.PressSpeedGameShowBar, 0, "0 = X button,  1 = Y Button");
cIGvar PressSpeedGameTypeGvar("PressSpeedGameType", &P.PressSpeedGameType, 0, "0 = X button,  1 = Y Button");
cFGvar PressSpeedGameTimeUpGvar("PressSpeedGameTimeUp", &P.PressSpeedGameTimeUp, 0, "Total time from 0 to 1");
cFGvar PressSpeedGameTimeDownGvar("PressSpeedGameTimeDown", &P.PressSpeedGameTimeDown, 0, "Total time from 0 to 1");
cFGvar PressSpeedAccelerationGvar("PressSpeedAcceleration", &P.PressSpeedAcceleration, 0,
                                  "relative acceleration modification in seconds");
cFGvar PressSpeedFrecuencyGvar("PressSpeedFrecuency", &P.PressSpeedFrecuency, 0, "Position of the bar");
cPyGvar PressSpeedGameCallbackGvar("PressSpeedGameCallback", "", 0, "Called every frame during the minigame");
cSGvar PressTapNowMessageGvar("PressTapNowMessage", &P.PressTapNowMessage, &P.PressTapNowMessageDefault, 0,
                              "Show the message desired...");
cFGvar PressTapNowRemainTimeGvar("PressTapNowRemainTime", &P.PressTapNowRemainTime, 0, "Time to show de message...");
cFGvar PressSpeedGameNoiseGvar("PressSpeedGameNoise", &P.PressSpeedGameNoise, 0, "Noise factor of the game");
cFGvar PressSpeedGameBaseNoiseGvar("PressSpeedGameBaseNoise", &P.PressSpeedGameBaseNoise, 0,
                                   "Base Noise factor of the game");
cBGvar PressSpeedCancelableGvar("PressSpeedCancelable", &P.PressSpeedCancelable, 0, "¿Es cancelable el minijuego?");
cIGvar LastMiniGameButtonIdGvar("LastMiniGameButtonId", &P.LastMiniGameButtonId, 0, "Ultimo boton de minijuego");
cIGvar PressMomentGameUseAreaAttackGvar("PressMomentGameUseAreaAttack", &P.PressMomentGameUseAreaAttack, 0,
                                        "True if can use the area attack");
cFGvar ExplodeGameProgressGvar("ExplodeGameProgress", &P.ExplodeGameProgress, 0,
                               "Progreso normalizado hacia la explosion (1.0f explota)");
cFGvar ExplodeGameStressGvar("ExplodeGameStress", &P.ExplodeGameStress, 0,
                             "Limite en el cual la entidad agarrada entra en stress");

// The first name is looked up in the "Walk" set and the second in "Inactive". The order of the
// first four rows must match the button numbers of PressSpeedGameType and of the prompt places,
// because the same index is used for all of them.
const char* const kButtonActions[cPressGameBase::BUTTON_COUNT][2] = {
    {"DirectionalAttack", "QTELeft"}, {"AreaAttack", "QTEUp"}, {"Jump", "QTEDown"},
    {"RangedAttack", "QTERight"},     {"Grip", nullptr},
};
const char* const kMoveActions[4] = {"Forward", "Backward", "StrafeTurnLeft", "StrafeTurnRight"};
const uint32_t kTextDarkness = TEXT_FX_DARKNESS;

// PressMomentGameStartTime is compared with this clock, so whoever sets it must take the time from
// the same one.
float WorldClock() {
    cTimer* t = GetWorldTimer();
    return t ? t->GetRealTime() : 0.0f;
}

float WorldScaledStep() {
    cTimer* t = GetWorldTimer();
    return t ? t->GetDelta() : 0.0f;
}

float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

uint32_t Byte(float v) {
    const int b = int(v);
    return uint32_t(b < 0 ? 0 : (b > 255 ? 255 : b));
}

// A rectangle of the shared white sprite, its fields restored after.
void WhiteRect(float x, float y, float w, float h, uint32_t colour) {
    sMiniGameDraw d;
    d.what = "rect";
    d.x = x;
    d.y = y;
    d.w = w;
    d.h = h;
    d.colour = colour;
    TraceMiniGameDraw(d);
    CSprite2D* white = GetWhiteSprite();
    // An empty side of the bar ends here without drawing. The trace above has already reported it,
    // so a traced rectangle need not be on the screen.
    if (!white || w <= 0 || h <= 0)
        return;
    const float px = white->pivotX, py = white->pivotY, sx = white->scaleX, sy = white->scaleY;
    const float angle = white->angle;
    const uint8_t unit = white->unitSize;
    const uint32_t c = white->colour;
    white->pivotX = white->pivotY = 0;
    white->angle = 0;
    // With a unit size of 1 the scale is the size itself, so w and h can be used directly.
    white->unitSize = 1;
    white->scaleX = w;
    white->scaleY = h;
    white->colour = colour;
    white->DrawAt(x, y);
    white->pivotX = px;
    white->pivotY = py;
    white->scaleX = sx;
    white->scaleY = sy;
    white->angle = angle;
    white->unitSize = unit;
    white->colour = c;
}

void TraceText(const char* what, float x, float y, const char* text, uint32_t colour, float gap) {
    sMiniGameDraw d;
    d.what = what;
    d.frame = -2;
    d.x = x;
    d.y = y;
    d.text = text;
    d.colour = colour;
    d.gap = gap;
    TraceMiniGameDraw(d);
}

// The speed rates: a time of 0 or less leaves that side unbounded.
float Rate(float seconds) {
    // Two seconds give a rate of 0.5 a second. Infinity makes the position jump to its end in one
    // step, and callers have to keep it out of products with zero and out of quotients.
    return seconds > 0 ? 1.0f / seconds : std::numeric_limits<float>::infinity();
}

} // namespace

cPy_Function& PressMomentGameCallback() {
    return PressMomentGameCallbackGvar.GetFunction();
}

cPy_Function& PressSpeedGameCallback() {
    return PressSpeedGameCallbackGvar.GetFunction();
}

// ---- shared ---------------------------------------------------------------------

cPressGameBase::cPressGameBase() {
    framesLeft = P.PressMomentGameMinFrames;
    // Owned by this object and deleted in its destructor.
    sprite = new CSprite2D(GetMiniGameVars().HUDmgPath.c_str(), nullptr, 3, 0x10060);
    sprite->pivotX = sprite->pivotY = 0;
    sprite->scaleX = sprite->scaleY = 1;
    x = 160;
    y = 400;
    // Scripts move it through its local position, as any item.
    UpdateLocalPos();
    // A message left from before this item existed is dropped.
    P.PressTapNowMessage.clear();
}

cPressGameBase::~cPressGameBase() {
    delete sprite;
    FreeCircleEffects(&effects);
}

// A layer that does not exist gives 0, so timers stand still instead of failing.
float cPressGameBase::Step(int layerIndex) const {
    const cScorer* l = GetScorerLayer(layerIndex);
    return l ? l->step : 0.0f;
}

void cPressGameBase::BeginFrame(int layerIndex, bool messageUnderNoHUD) {
    // Effects are drawn before the game's own rings and prompts, so they lie beneath them.
    UpdateCircleEffects(&effects, layerIndex, sprite);
    // A layer outside 0..3 reads the first player's controls.
    const int slot = layerIndex < 0 || layerIndex > 3 ? 0 : layerIndex;
    for (int i = 0; i < BUTTON_COUNT; ++i)
        curPressed[i] =
            MiniGameHeld("Walk", kButtonActions[i][0], slot) || MiniGameHeld("Inactive", kButtonActions[i][1], slot);
    moving = 0;
    for (const char* a : kMoveActions)
        moving = moving || MiniGameHeld("Walk", a, slot);

    const float dt = Step(layerIndex);
    // Time since the press is kept for the four face buttons and not for the grip. It is added
    // first and then cleared, so a press in this frame counts as 0 seconds old.
    for (int i = 0; i < 4; ++i) {
        sinceLastPress[i] += dt;
        if (WentDown(i))
            sinceLastPress[i] = 0;
    }

    if (P.PressTapNowMessage.empty())
        return;
    float r = P.PressTapNowRemainTime;
    // Values between -1 and 0 mean the time has run out, while -1 or less means a message without
    // a time limit.
    if (r > -1 && r < 0)
        return;
    r -= dt;
    P.PressTapNowRemainTime = r;
    // A remaining 0.01 less a step of 0.016 gives -0.006, which ends the message. The -1 left
    // behind means that a later message without a time of its own stays until it is cleared.
    if (r > -1 && r < 0) {
        P.PressTapNowMessage.clear();
        P.PressTapNowRemainTime = -1;
        return;
    }
    // Tested after the countdown, so a hidden message still uses up its time.
    if (GetScorerVars().NoHUD != 0 && !messageUnderNoHUD)
        return;
    // The last half second fades out: 0.25 seconds left give 0.25 * 2 * 255 = 127. A message
    // without a limit stays opaque.
    const uint32_t alpha = (r > 0.5f || r <= -1) ? 255u : Byte(r * 2 * 255);
    const cScorer* l = GetScorerLayer(layerIndex);
    const float t = l ? l->time : 0.0f;
    // A triangle wave of half a second between 85 and 255: it gives 255 at time 0, 85 at 0.125
    // would be wrong to expect but 85 comes at 0.25, and 170 at 0.375.
    const uint32_t g = Byte(std::fabs(std::fmod(t, 0.5f) * 4 - 1) * 170 + 85);
    const uint32_t colour = alpha << 24 | g << 16 | g << 8 | g;
    float gap = 0;
    if (GetPCPadConnected() != 0) {
        gap = 30;
        sMiniGameDraw icon;
        icon.what = "tapNowIcon";
        icon.frame = 12;
        icon.x = 320;
        icon.y = y;
        icon.scaleX = icon.scaleY = 0.5f;
        icon.colour = alpha << 24 | 0xFFFFFFu;
        TraceMiniGameDraw(icon);
        if (CSprite2D* s = GetDefaultLoadingSprite()) {
            s->pivotX = s->pivotY = 0.5f;
            s->scaleX = s->scaleY = 0.5f;
            s->colour = icon.colour;
            s->DrawFrameAt(12, 320, y);
            // The sprite is shared, so its pivot and scale must not stay at the icon's values for
            // the next user.
            s->pivotX = s->pivotY = 0;
            s->scaleX = s->scaleY = 1;
        }
    }
    TraceText("tapNow", 320, y, P.PressTapNowMessage.c_str(), colour, gap);
    DrawTextAroundGap(GetFontByName("Horatio"), 320, y, P.PressTapNowMessage.c_str(), colour, TEXT_ALIGN_CENTER, 0,
                      true, gap);
}

// Must come last in a frame. Copying the sample earlier would make held and newly pressed buttons
// look alike to the game logic.
void cPressGameBase::EndFrame() {
    std::memcpy(prevPressed, curPressed, sizeof(prevPressed));
    // The moment game measures its elapsed time with this value in the next frame, one frame
    // behind the clock used for drawing.
    lastClock = WorldClock();
}

void cPressGameBase::SpeedLogic(int layerIndex, bool explode) {
    cPy_Function& callback = PressSpeedGameCallback();
    if (!callback.IsSet()) {
        // The next game then starts from rest instead of inheriting the last one's speed.
        velocity = 0;
        return;
    }
    // The cancel code is an integer, -1 for the explode game and 1 for the speed game, whereas
    // progress is sent as a float. If the callback is still set afterwards, the frame goes on as
    // usual.
    if (P.PressSpeedCancelable && WentDown(BUTTON_GRIP)) {
        callback.PushInt(explode ? -1 : 1);
        callback.Call(false);
        if (!callback.IsSet())
            return;
    }
    const float dt = Step(layerIndex);
    const int k = P.PressSpeedGameType;
    // The range check protects the array index. With a frequency setting of 0.2, a press 0.15
    // seconds ago still counts as tapping and one 0.25 seconds ago does not.
    const bool tapping = k >= 0 && k <= 3 && sinceLastPress[k] <= P.PressSpeedFrecuency;
    float d;
    // Tapping raises the position in the explode game and lowers it in the speed game. With NoHUD
    // set, the speed game behaves as if the player were tapping all the time.
    if (explode) {
        d = tapping ? 1.0f : -1.0f;
        // In mode 2, beyond a quarter of the progress, a pause in tapping pulls thirty times as
        // hard. Without acceleration the position falls at 30 times the down rate; with it, the
        // velocity is still held to that rate.
        if (P.ExplodeGameProgress > 0.25f && d < 0 && GetMiniGameVars().PressGameType == 2)
            d = -30;
    } else {
        d = tapping ? -1.0f : 1.0f;
        if (GetScorerVars().NoHUD != 0)
            d = -1;
    }
    const float up = Rate(P.PressSpeedGameTimeUp), down = Rate(P.PressSpeedGameTimeDown);
    float& pos = P.PressSpeedGamePos;
    float jitter = 0;
    const float a = P.PressSpeedAcceleration;
    if (a != 0) {
        velocity += dt * d * a;
        velocity = std::max(-down, std::min(up, velocity));
        // No noise against an unbounded side: its share would be inf / inf.
        float n = 0;
        // Noise shrinks as the velocity nears its limit. With a down rate of 0.5 and a velocity of
        // -0.25 the share is (0.5 - 0.25) / 0.5, half the setting; at -0.5 it is none.
        if (std::isfinite(up) && std::isfinite(down))
            n = P.PressSpeedGameNoise * (velocity < 0 ? (down + velocity) / down : (up - velocity) / up);
        pos += (velocity + MiniGameUniform(-n, n)) * dt + dt * dt * d * a / 2;
        const float b = P.PressSpeedGameBaseNoise;
        // Goes into the reported value and not into the stored position, so it shakes the display
        // without adding up over time.
        jitter = MiniGameUniform(-b, b) * 0.01f;
    } else {
        velocity = d > 0 ? d * up : d * down;
        // An unbounded rate is infinite, and zero times infinity is not a number; a step of 0 must
        // therefore leave the position alone.
        if (dt != 0)
            pos += dt * velocity;
    }
    // At either end the velocity into the wall is dropped, so the position can leave as soon as
    // the direction turns.
    if (pos <= 0) {
        pos = 0;
        if (velocity < 0)
            velocity = 0;
    } else if (pos >= 1) {
        pos = 1;
        if (velocity > 0)
            velocity = 0;
    }
    // Jitter that would leave 0..1 is ignored: position 0.998 with jitter 0.005 is reported as
    // 0.998.
    const float reported = pos + jitter >= 0 && pos + jitter <= 1 ? pos + jitter : pos;
    callback.PushFloat(reported);
    callback.Call(false);
}

// Returns false in the frame where the fade-out ends, otherwise true, even when no button can be
// shown.
bool cPressGameBase::SpeedPrompt(int layerIndex, bool bar) {
    const bool running = PressSpeedGameCallback().IsSet();
    if (!running) {
        targetReady = 0;
        // Five units a second take a full prompt to nothing in 0.2 seconds.
        if (fade > 0)
            fade -= 5 * Step(layerIndex);
        // Fade goes back to 1 for the next game, and the type -1 stops this one from being drawn
        // again.
        if (fade <= 0) {
            fade = 1;
            GetMiniGameVars().PressGameType = -1;
            return false;
        }
    }
    if (running && bar) {
        const float p = Clamp01(P.PressSpeedGamePos);
        // A white backing leaves a border of 2 around an inside of 316 by 12. At progress 0.25 the
        // green part is 79 wide and the red part 237.
        WhiteRect(x - 2, y - 2, 320, 16, 0xFFFFFFFFu);
        WhiteRect(x, y, 316 * p, 12, 0xFF00FF00u);
        WhiteRect(x + 316 * p, y, 316 - 316 * p, 12, 0xFFFF0000u);
    }
    const int k = P.PressSpeedGameType;
    if (k < 0 || k > 3)
        return true;
    float place[2] = {320, 240};
    GetMiniGameButtonPos(place, k);
    targetX = place[0];
    targetY = place[1];
    ShowMiniGameButtonFast(nullptr, place, k, fade);
    // targetReady is also 0 while a finished game's prompt fades out; the test for a full fade
    // keeps the burst from starting then.
    if (!targetReady && fade == 1) {
        // The effect needs the aspect correction here because the button prompt makes its own
        // during set-up.
        if (sCircleEffect* e = AddCircleEffect(&effects, ScaleScreenXForAspect(targetX), targetY, 0, -1)) {
            e->rate = 1;
            e->colour = 0xFFFFFF;
            e->baseRadius = 30;
            e->innerGrowth = 40;
            e->outerGrowth = 160;
            e->inverted = 0;
        }
        targetReady = 1;
    }
    return true;
}

// ---- the press game ---------------------------------------------------------------

cPressGameScorer::cPressGameScorer() = default;
cPressGameScorer::~cPressGameScorer() = default;

void cPressGameScorer::Render(int layerIndex) {
    const int type = GetMiniGameVars().PressGameType;
    // -2 skips even the effects and the message. With -1 they still run, so a last burst can
    // finish after its game.
    if (type == -2)
        return;
    BeginFrame(layerIndex, false);
    if (type == 0) {
        // Logic goes first, so a game decided in this frame is no longer drawn if its callback has
        // been cleared.
        MomentLogic();
        MomentDraw();
    } else if (type == 1) {
        SpeedLogic(layerIndex, false);
        if (GetScorerVars().NoHUD == 0)
            SpeedPrompt(layerIndex, P.PressSpeedGameShowBar != 0);
    }
    EndFrame();
}

void cPressGameScorer::AddMomentEffect(bool success) {
    const float m = P.PressMomentMinRadius, t = P.PressMomentThickRadius;
    if (sCircleEffect* e = AddCircleEffect(&effects, targetX, targetY, 0, -1)) {
        e->colour = 0xFFFFFF;
        e->rate = 8;
        e->spriteFrame = -1;
        e->inverted = success ? 1 : 0;
        // With m = 100 and t = 10 a success starts from 50 with growths 40 and 50; base plus
        // growth gives 90 and 100, the edges of the target band. A miss starts at 90 with growths
        // 100 and 220, well beyond it.
        if (success) {
            e->baseRadius = m / 2;
            e->innerGrowth = (m - t) - m / 2;
            e->outerGrowth = m / 2;
        } else {
            e->baseRadius = m - t;
            e->innerGrowth = m;
            e->outerGrowth = m + 120;
        }
    }
    // The anchor belongs to one attempt; the next game has to name its own or it plays at the
    // screen's centre.
    ResetMiniGameCenter();
}

void cPressGameScorer::MomentLogic() {
    cPy_Function& callback = PressMomentGameCallback();
    if (!callback.IsSet()) {
        // Refilled between games, so a new game starts with the full number of frames.
        framesLeft = P.PressMomentGameMinFrames;
        velocity = 0;
        return;
    }
    const float total = P.PressMomentGameTotalTime;
    bool timedOut = false;
    float e = 0;
    // Written as a negation so that a length that is not a number is caught too.
    if (!(total > 0) || !std::isfinite(total)) {
        // A game without a length fails at once rather than divide by it.
        timedOut = true;
        e = 1;
    } else {
        // The share of time used: start 10, length 2 and a last clock of 11.5 give 0.75.
        e = (lastClock - P.PressMomentGameStartTime) / total;
        if (e > 1) {
            // With few frames drawn, the time can run out before the player has seen the window
            // long enough. Moving the start puts the elapsed share back to exactly 1, which holds
            // the game at its end until the required frames have passed.
            if (framesLeft > 0) {
                P.PressMomentGameStartTime = lastClock - total;
            } else {
                timedOut = true;
            }
        }
    }
    if (timedOut) {
        // Result 0 is a failure by time; the second number is 0 here whether the player moves or
        // not.
        callback.PushInt(0);
        callback.PushInt(0);
        callback.Call(true);
        blinkTime = 0;
    }
    // The window is the last part of the time: a success setting of 0.3 opens it once more than
    // 0.7 has gone.
    const bool inWindow = (1 - e) < P.PressMomentGameSuccess;
    // With NoHUD set the game plays itself. A jump press is made up as soon as the window opens,
    // and before that the face buttons are blanked so that an early press cannot spoil it.
    if (GetScorerVars().NoHUD != 0) {
        prevPressed[BUTTON_JUMP] = 0;
        if (inWindow) {
            curPressed[BUTTON_JUMP] = 1;
        } else {
            std::memset(prevPressed, 0, 4);
            std::memset(curPressed, 0, 4);
        }
    }
    if (inWindow)
        --framesLeft;
    // A new key on the keyboard counts as well as the four face buttons; the grip does not.
    bool pressed = KeyboardAnyNewKey();
    for (int i = 0; i < 4; ++i)
        pressed = pressed || WentDown(i);

    bool miss = timedOut;
    bool success = false;
    // The callback is asked again because the timeout call may have cleared it. Presses in the
    // first part of the time, up to PressMomentGameIgnore, have no effect, and in the tutorial
    // neither does any press before the window, so a learner cannot fail by being early.
    if (callback.IsSet() && e > P.PressMomentGameIgnore && pressed && !(P.PressGameTutorial == 1 && !inWindow)) {
        // Sends 2 for a press inside the window and 1 for an early one, then 1 if the player
        // stands still or 0 if a move action is held.
        callback.PushInt(inWindow ? 2 : 1);
        callback.PushInt(moving ? 0 : 1);
        callback.Call(true);
        blinkTime = 0;
        success = inWindow;
        miss = miss || !inWindow;
    }
    if (success)
        AddMomentEffect(true);
    if (miss)
        AddMomentEffect(false);
    velocity = 0;
}

void cPressGameScorer::MomentDraw() {
    if (!PressMomentGameCallback().IsSet()) {
        // Makes the next game's rings appear at their place at once instead of sliding from the
        // old one.
        targetReady = 0;
        return;
    }
    if (GetScorerVars().NoHUD != 0)
        return;
    const float clock = WorldClock();
    float centre[2] = {320, 240};
    V3D node(0, 0, 0);
    const bool anchored = GetMiniGameCenter(&node, centre);
    if (!targetReady) {
        targetX = centre[0];
        targetY = centre[1];
        targetReady = 1;
    } else {
        ApproachValue(&targetX, centre[0], clock * 75);
        ApproachValue(&targetY, centre[1], clock * 75);
    }
    const float total = P.PressMomentGameTotalTime;
    // h is the share of time left. It uses the current clock and falls below 0 if the game is held
    // open past its length.
    const float h = 1 - (clock - P.PressMomentGameStartTime) / total;
    const float s = P.PressMomentGameSuccess, m = P.PressMomentMinRadius, t = P.PressMomentThickRadius;
    float A;
    uint32_t T, U, W, V;
    const bool inside = h <= s;
    if (!inside) {
        const float E = Clamp01(s + 1 - h);
        // The moving ring shrinks towards the target and meets it exactly when the window opens.
        // With m = 40 and s = 0.25 the radius is 160 at h = 1 and 40 at h = 0.25.
        A = h * m / s;
        T = Byte(E * 100) << 24;
        U = T | 0xFFFFFFu;
        W = 0x007FBFFFu;
        V = Byte(E * 50) << 24 | 0x7FBFFFu;
        DrawMiniGameRing(targetX, targetY, m, A, T, T);
    } else {
        // Inside the window the ring goes on from m down to 0: h = 0.125 gives 20 with the same
        // settings. The clamp keeps the radius from going negative once the time is over.
        A = m * Clamp01(h) / s;
        T = 0x40000000u;
        U = 0xFFFFFFFFu;
        W = 0x00FFFFFFu;
        V = 0x80FFFFFFu;
        // The radii change places here because the moving ring is now the smaller one.
        DrawMiniGameRing(targetX, targetY, A, m, T, T);
    }
    // Two bands form the moving ring around A and two more the fixed target around m. W has no
    // opacity, so the bands using it fade out towards one edge.
    DrawMiniGameRing(targetX, targetY, A, A + t, U, W);
    // Near the end A can be smaller than half the thickness: 2 - 10 / 2 would be -3, so 0 is used.
    // Outside the window A is larger than m and is left unclamped.
    DrawMiniGameRing(targetX, targetY, inside ? std::max(A - t / 2, 0.0f) : A - t / 2, A, W, V);
    DrawMiniGameRing(targetX, targetY, m, m + t / 2, V, W);
    DrawMiniGameRing(targetX, targetY, m - t, m, W, U);

    if (anchored) {
        ScreenEffectVars& fx = GetScreenEffectVars();
        fx.RadialBlurFactorEnd = 0;
        // The blur grows as time runs out: 0 at the start, 0.9 with half left and 1.8 at the end.
        fx.RadialBlurFactorBegin = (1 - Clamp01(h)) * 1.8f;
        fx.RadialBlurTime = 0;
        fx.RadialBlurEndTime = 0.5f;
        ScreenEffectValues& rt = GetScreenEffectValues();
        rt.RT_RadialBlurPivot[0] = node.x;
        rt.RT_RadialBlurPivot[1] = node.y;
        rt.RT_RadialBlurPivot[2] = node.z;
        rt.RT_RadialBlurPivot[3] = 0;
        // The blur pass's colour lives with the pass, below the HUD.
        cGvar* colour = FindGvar("RT_RadialBlurColor");
        // The variable is found by name, so both its presence and its type must be checked before
        // the cast.
        if (colour && colour->GetType() == GVAR_TYPE_VECTOR)
            static_cast<cVGvar*>(colour)->SetValue(1, 1, 1, 0.5f);
    }

    if (P.PressGameTutorial != 1)
        return;
    CFont2D* font = GetFontByName("Horatio");
    blinkTime += WorldScaledStep();
    uint32_t colour;
    uint32_t effect;
    const char* key;
    if (inside) {
        blinkOn = 1;
        blinkPeriod = 0.4f;
        colour = 0xFFFFFFFFu;
        effect = kTextDarkness;
        // With a period of 0.4 the outline shows between 0.1 and 0.25 seconds.
        if (blinkTime > 0.25f * blinkPeriod && blinkTime < 0.625f * blinkPeriod)
            effect |= TEXT_FX_OUTLINE;
        key = "1_1_MG_MOMENT_CATCH_TUTORIAL_2";
        if (font)
            font->effectBits = effect;
    } else {
        blinkPeriod = 0.3f;
        if (blinkTime >= 0.3f) {
            blinkTime = 0;
            blinkOn = !blinkOn;
        }
        // The level rises for 0.3 seconds and falls for the next 0.3, so it changes direction
        // without a jump. At 0.15 seconds it is one half both ways, giving 127.
        const float level = blinkOn ? blinkTime / 0.3f : 1 - blinkTime / 0.3f;
        const uint32_t b = Byte(level * 255);
        // Opacity and brightness share one value, so the text fades fully out at the low point.
        colour = b << 24 | b << 16 | b << 8 | b;
        key = "1_1_MG_MOMENT_CATCH_TUTORIAL_1";
        if (font)
            font->effectBits |= kTextDarkness;
    }
    const char* text = GetLanguageText(key, true);
    TraceText("tutorial", 320, 350, text ? text : "", colour, 0);
    if (font) {
        font->colour = colour;
        font->printFlags = TEXT_ALIGN_CENTER;
        font->Printf(320, 350, 1 | 2 | 8 | 16, "%s", text ? text : "");
    }
    // Restarts the outline's cycle; the other branch restarts its own when it flips the blink.
    if (inside && blinkTime >= blinkPeriod)
        blinkTime = 0;
}

// ---- the explode game ---------------------------------------------------------------

cSpeedExplodeGame::cSpeedExplodeGame() = default;
cSpeedExplodeGame::~cSpeedExplodeGame() = default;

void cSpeedExplodeGame::Render(int layerIndex) {
    // Passing true keeps the tap message visible in this game even with NoHUD set.
    BeginFrame(layerIndex, true);
    const int type = GetMiniGameVars().PressGameType;
    if (type == 2 || type == 3) {
        SpeedLogic(layerIndex, true);
        // Asked after the logic, whose call may have ended the game.
        const bool running = PressSpeedGameCallback().IsSet();
        // Raised before the prompt is drawn so that the tint shows in the same frame. A set-up in
        // that draw clears it again, and it returns in the next frame if progress is still over
        // the stress limit. Falling below the limit does not lower it by itself.
        if (running && type == 2 && P.ExplodeGameStress < P.ExplodeGameProgress)
            CPadScorerManager::GetInstance()->SetButtonAlarm();
        SpeedPrompt(layerIndex, false);
    }
    EndFrame();
}
