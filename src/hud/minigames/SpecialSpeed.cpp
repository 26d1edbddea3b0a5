// The shoulder-button speed game.
#include "hud/minigames/SpecialSpeed.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Input/IDevice/InputActions.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "hud/core/Scorer.h"
#include "hud/minigames/MiniGameKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <strings.h>

// Moves a position between 0 and 1 by how quickly two buttons are pressed in turn, hands it to a
// script callback and draws it as a bar. Render does nothing until Start sets the running flag;
// after that it updates first and draws the new position in the same pass. Press tracking and
// velocity belong to the item, while the running flag, position, tuning values and callback are
// shared by the whole class. Without a callback the update ends before the buttons are read, and
// the position stays where it is.
bool CSpecialSpeedMiniGame::running = false;
float CSpecialSpeedMiniGame::LogicPos = 0;
float CSpecialSpeedMiniGame::Acceleration = 0;
// Used as a time, not a rate: it is the longest gap since the last counted press that still pushes
// the position down. At 0.2 the player must alternate at least every 0.2 seconds.
float CSpecialSpeedMiniGame::Frecuency = 0;
float CSpecialSpeedMiniGame::TimeUp = 0;
float CSpecialSpeedMiniGame::TimeDown = 0;
float CSpecialSpeedMiniGame::SpeedSpecialNoise = 0.666f;

namespace {

// Turns the time for the full 0 to 1 travel into a speed: 4 seconds give 0.25 per second. Zero or
// less means no limit, so callers must cope with infinity.
float Rate(float seconds) {
    return seconds > 0 ? 1.0f / seconds : std::numeric_limits<float>::infinity();
}

void Box(const char* what, float x, float y, float w, float h, uint32_t colour) {
    sMiniGameDraw d;
    d.what = what;
    d.x = x;
    d.y = y;
    d.w = w;
    d.h = h;
    d.colour = colour;
    // Traced before the checks below, so a box is reported even when it is empty or there is no
    // sprite to draw it.
    TraceMiniGameDraw(d);
    CSprite2D* white = GetWhiteSprite();
    if (!white || w <= 0 || h <= 0)
        return;
    // The white sprite is borrowed: what is changed here for the box is kept and put back after
    // the draw, so that its next user finds it as it was.
    const float px = white->pivotX, py = white->pivotY, sx = white->scaleX, sy = white->scaleY;
    const float angle = white->angle;
    const uint8_t unit = white->unitSize;
    const uint32_t c = white->colour;
    white->pivotX = white->pivotY = 0;
    white->angle = 0;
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

void Label(float x, float y, const char* text) {
    sMiniGameDraw d;
    d.what = "label";
    d.frame = -2;
    d.x = x;
    d.y = y;
    d.text = text;
    d.colour = 0xFF808080u;
    TraceMiniGameDraw(d);
    if (CFont2D* font = GetFontByName("Terminal8Fixed"))
        font->PrintfTwoColors(x, y, 0, 0xFF808080u, "%s", text);
}

bool IsPS3() {
    cGvar* v = FindGvar("Platform");
    // The type test must come before the cast; a missing variable or one that is no string counts
    // as another platform.
    return v && v->GetType() == GVAR_TYPE_STRING && !strcmp(static_cast<cSGvar*>(v)->GetValue(), "PS3");
}

} // namespace

cPy_Function& CSpecialSpeedMiniGame::UpdateCallBack() {
    static cPy_Function callback;
    return callback;
}

CSpecialSpeedMiniGame::CSpecialSpeedMiniGame() = default;
CSpecialSpeedMiniGame::~CSpecialSpeedMiniGame() = default;

bool CSpecialSpeedMiniGame::AccessBool(const char* name, bool* value, bool set) {
    if (!name || strcasecmp(name, "Enable") || !value)
        return cScorerItem::AccessBool(name, value, set);
    // Writing true while the game already runs goes through Start again, which resets the press
    // history and velocity but leaves LogicPos alone.
    if (!set)
        *value = running;
    else if (*value)
        Start();
    else
        Stop();
    return true;
}

// The result tells which argument carried the value: 1 text, 2 number, 3 int, and 0 for a member
// that cannot be accessed this way. Names this class does not know go to the base class.
int CSpecialSpeedMiniGame::SetProperty(const char* name, bool set, const char** text, double* number, int* value) {
    if (!name)
        return 0;
    if (!strcasecmp(name, "Enable") && value) {
        bool on = *value != 0;
        AccessBool(name, &on, set);
        if (!set)
            *value = on ? 1 : 0;
        return 3;
    }
    struct Member {
        const char* name;
        float* field;
    };
    const Member members[] = {{"LogicPos", &LogicPos},
                              {"Acceleration", &Acceleration},
                              {"Frecuency", &Frecuency},
                              {"TimeUp", &TimeUp},
                              {"TimeDown", &TimeDown}};
    for (const Member& m : members)
        if (!strcasecmp(name, m.name)) {
            // Write-only: a read finds nothing.
            if (!set || !number)
                return 0;
            *m.field = float(*number);
            return 2;
        }
    if (!strcasecmp(name, "UpdateCallBack")) {
        if (!set || !text)
            return 0;
        UpdateCallBack().SetFunc(*text);
        return 1;
    }
    return cScorerItem::SetProperty(name, set, text, number, value);
}

void CSpecialSpeedMiniGame::Render(int layerIndex) {
    if (!running)
        return;
    UpdateGame(layerIndex);
    Draw(layerIndex);
}

void CSpecialSpeedMiniGame::Start() {
    running = true;
    velocity = 0;
    // Zero counts as a press just made, so the position moves down for the first Frecuency seconds
    // even if nothing is pressed.
    sincePress = 0;
    curLeft = curRight = prevLeft = prevRight = 0;
    expected = 3;
}

void CSpecialSpeedMiniGame::Stop() {
    running = false;
}

void CSpecialSpeedMiniGame::UpdateGame(int layerIndex) {
    cPy_Function& callback = UpdateCallBack();
    if (!callback.IsSet())
        return;
    const cScorer* l = GetScorerLayer(layerIndex);
    const float dt = l ? l->step : 0.0f;
    // A layer outside 0 to 3 reads the buttons of slot 0.
    const int slot = layerIndex < 0 || layerIndex > 3 ? 0 : layerIndex;
    curLeft = MiniGameHeld("Walk", "Special", slot);
    curRight = MiniGameHeld("Walk", "SpecialPlus", slot);
    sincePress += dt;
    const bool leftDown = curLeft && !prevLeft, rightDown = curRight && !prevRight;
    // Both buttons going down in one update cancel out, and neither counts until it is released
    // and pressed again. From expected 3, a left press leaves 2; a second left fails the test 2 &
    // 1, while a right passes 2 & 2 and leaves 1.
    if (leftDown != rightDown) {
        if (leftDown && (expected & 1)) {
            sincePress = 0;
            expected = 2;
        } else if (rightDown && (expected & 2)) {
            sincePress = 0;
            expected = 1;
        }
    }
    prevLeft = curLeft;
    prevRight = curRight;

    const float d = sincePress <= Frecuency ? -1.0f : 1.0f;
    const float up = Rate(TimeUp), down = Rate(TimeDown);
    const float a = Acceleration;
    if (a != 0) {
        velocity += dt * d * a;
        velocity = std::max(-down, std::min(up, velocity));
        // No noise against an unbounded side: its share would be inf / inf.
        float n = 0;
        // The noise fades as the velocity nears its limit: with up at 0.5 and velocity 0.25 the
        // share is half, so n is 0.333; at 0.5 it is 0.
        if (std::isfinite(up) && std::isfinite(down))
            n = SpeedSpecialNoise * (velocity < 0 ? (down + velocity) / down : (up - velocity) / up);
        LogicPos += dt * (velocity + MiniGameUniform(-n, n)) + dt * dt * d * a / 2;
    } else {
        // Without acceleration the velocity jumps straight to the full rate of its direction.
        velocity = d > 0 ? d * up : d * down;
        // An unlimited rate makes the velocity infinite, and zero times infinity is NaN, which
        // would slip through both bound tests below.
        if (dt != 0)
            LogicPos += dt * velocity;
    }
    // Only velocity that presses into the end is dropped, so movement away from it starts without
    // first working off stored speed.
    if (LogicPos <= 0) {
        LogicPos = 0;
        if (velocity < 0)
            velocity = 0;
    } else if (LogicPos >= 1) {
        LogicPos = 1;
        if (velocity > 0)
            velocity = 0;
    }
    // The callback runs after the clamping, so the script receives a position from 0 to 1 as its
    // first argument.
    callback.PushFloat(LogicPos);
    callback.PushInt(1);
    callback.Call(false);
}

void CSpecialSpeedMiniGame::Draw(int) {
    x = 245;
    y = 350;
    const float p = LogicPos;
    Box("rect", x - 2, y - 2, 154, 12, 0xFFFFFFFFu);
    Box("rect", x, y, 150, 8, 0xFFFF0000u);
    // Green covers the red from the left and shrinks as the position rises: 150 wide at 0, 90 at
    // 0.4, and nothing at 1, where Box skips the draw.
    Box("rect", x, y, 150 - 150 * p, 8, 0xFF00FF00u);
    const cScorer* l0 = GetScorerLayer(0);
    const float t = l0 ? l0->time : 0.0f;
    // A triangle wave from 1 to 0 and back, four times a second: 1 at t = 0, 0 at 0.125, 1 at
    // 0.25. The right key's extra 1 shifts it by half a cycle, so the caps bob in turn.
    const float bL = std::fabs(std::fmod(t * 8, 2.0f) - 1);
    const float bR = std::fabs(std::fmod(t * 8 + 1, 2.0f) - 1);
    const bool ps3 = IsPS3();
    Box("keyCapBack", x - 25, y + 50, 50, 15, 0xFF000000u);
    Box("keyCap", x - 30, y + 45 + 5 * bL, 50, 15, 0xFFFFFFFFu);
    Label(x - 10, y + 50 + 5 * bL, ps3 ? "L1" : "LB");
    Box("keyCapBack", x + 125, y + 50, 50, 15, 0xFF000000u);
    Box("keyCap", x + 120, y + 45 + 5 * bR, 50, 15, 0xFFFFFFFFu);
    Label(x + 140, y + 50 + 5 * bR, ps3 ? "R1" : "RB");
}
