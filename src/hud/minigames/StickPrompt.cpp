// The stick prompt's motion, arrows, flashes and stick picture, and the
// turn-stick item.
#include "hud/minigames/StickPrompt.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "Global/Timer.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/PcPad.h"
#include "World/WorldClock.h"
#include "hud/core/ScorerPos.h"
#include "hud/items/SpriteScorer.h"
#include "hud/minigames/MiniGameKit.h"
#include "hud/minigames/MiniGames.h"
#include "hud/minigames/PadPrompts.h"

#include <cmath>

namespace {

// Moves and draws an on-screen stick hint, either as a self-running demonstration or from the live
// walk input. Prompt selects one of seven motions and runs Update, which advances the pulse, calls
// the handler stored under the prompt's number, lets real input overwrite the position, then draws
// the flashes and the stick. The handlers both move x and y and draw their arrows, so the order
// inside Update decides the layering as well as the values. Two sprites owned by the object are
// reused for the draws, so state left on one carries into the next draw.
const uint32_t kSheetFlags = 0x10060;
// Cap and base are frames of stickSprite's sheet, the others of arrowSprite's. DrawFrame picks the
// sprite by testing for FRAME_BASE alone, so another stick frame drawn through it needs that test
// widened.
enum { FRAME_CAP = 1, FRAME_BASE = 2, FRAME_PAD = 21, FRAME_TURN = 23, FRAME_ARROW = 24 };

// Per prompt 0..3: the arrow's quarter turns and its side as a unit offset.
const int kSideRotate[4] = {0, 2, 3, 1};
const float kSideOffset[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

const float kPi = 3.14159265f;

// Truncates toward zero, then clamps: 127.5 gives 127, -3 gives 0 and 300 gives 255. Without the
// clamp a channel out of range would spill into its neighbours when callers shift and join the
// bytes.
uint32_t Byte(float v) {
    int b = int(v);
    return uint32_t(b < 0 ? 0 : (b > 255 ? 255 : b));
}

// The caller owns the returned item. The pivot in the middle lets callers give x and y as the
// centre of the picture.
cSpriteScorer* SheetItem(const char* file) {
    cSpriteScorer* item = new cSpriteScorer;
    item->LoadSprite(kSheetFlags, file);
    item->SetMultiSprite(true);
    item->SetSpritePivot(0.5f, 0.5f);
    return item;
}

// Stops exactly on the target: Toward(0.95, 1, 0.1) would reach 1.05 and returns 1. The exact
// landing matters because Update tests x and y against -1 and 1, and Prompt tests them against 0.
float Toward(float v, float target, float amount) {
    if (v < target)
        return v + amount > target ? target : v + amount;
    if (v > target)
        return v - amount < target ? target : v - amount;
    return v;
}

// A failed read counts as an action at rest, whatever v holds by then.
float WalkAction(const char* action) {
    float v = 0;
    return GetActionValue("Walk", action, 0, &v) ? v : 0.0f;
}

} // namespace

CStickDirectionRender::CStickDirectionRender() {
    stickSprite = SheetItem(GetMiniGameVars().HUDmgPath.c_str());
    arrowSprite = SheetItem("2D/HUD/HUD2.alpha.tga");
    typedef CParamFunctor<float, CStickDirectionRender> Handler;
    // Slots are indexed by prompt number, which is how Update finds the motion. A new prompt needs
    // its own slot here; Update skips an empty one.
    handlers[PROMPT_DOWN] = new Handler(this, &CStickDirectionRender::MoveDown);
    handlers[PROMPT_UP] = new Handler(this, &CStickDirectionRender::MoveUp);
    handlers[PROMPT_LEFT] = new Handler(this, &CStickDirectionRender::MoveLeft);
    handlers[PROMPT_RIGHT] = new Handler(this, &CStickDirectionRender::MoveRight);
    handlers[PROMPT_TURN_POSITIVE] = new Handler(this, &CStickDirectionRender::TurnPositive);
    handlers[PROMPT_TURN_NEGATIVE] = new Handler(this, &CStickDirectionRender::TurnNegative);
    handlers[PROMPT_CENTRE] = new Handler(this, &CStickDirectionRender::MoveCentre);
}

CStickDirectionRender::~CStickDirectionRender() {
    delete stickSprite;
    delete arrowSprite;
    for (IParamFunctor<float>* h : handlers)
        delete h;
}

// Restores the look and timing but leaves the selected prompt alone, so a following Prompt with
// that same number reports the position test and not a change.
void CStickDirectionRender::Init(const float place[2], float sx, float sy, bool realStick, float demoSpeed) {
    centre[0] = place[0];
    centre[1] = place[1];
    x = sx;
    y = sy;
    useRealStick = realStick;
    speed = demoSpeed;
    alpha = 1;
    scale = 0.9f;
    arrowScale = 1.08f;
    alwaysFlash = true;
    pulsePhase = 0;
    pulseSpeed = 10.0f;
    flashDuration = 0.3f;
    flashGrowth = 0.9f;
    for (float& f : flashStart)
        f = 0;
    flashColour[0] = 225;
    flashColour[1] = 225;
    flashColour[2] = 125;
    arrowDistance = 45.0f;
    turnAngle = 0;
    arrowAngle = 0;
}

bool CStickDirectionRender::Prompt(int number) {
    // A refused number draws nothing this frame and keeps the current prompt.
    if (number < 0 || number >= PROMPT_COUNT)
        return false;
    bool result = false;
    // A newly selected prompt reports true wherever the stick is. The position tests run before
    // Update, so they see where the previous frame left the stick; a turning prompt that is
    // already selected has no such test and reports false.
    if (number != prompt) {
        prompt = number;
        result = true;
    } else {
        switch (number) {
        case PROMPT_DOWN:
            result = y < 1;
            break;
        case PROMPT_UP:
            result = y > -1;
            break;
        case PROMPT_LEFT:
            result = x > -1;
            break;
        case PROMPT_RIGHT:
            result = x < 1;
            break;
        case PROMPT_CENTRE:
            result = x != 0 || y != 0;
            break;
        default:
            break;
        }
    }
    Update();
    return result;
}

void CStickDirectionRender::Update() {
    cTimer* timer = GetWorldTimer();
    // Without a timer the step is 0, so motion and pulse stand still while drawing goes on.
    const float step = timer ? timer->GetDelta() : 0.0f;
    const float now = timer ? timer->GetTime() : 0.0f;
    const int pad = GetPCPadConnected();
    const bool turning = prompt == PROMPT_TURN_POSITIVE || prompt == PROMPT_TURN_NEGATIVE;
    // 1, 2.
    pulsePhase += pulseSpeed * step;
    // Set anew each frame, so the value from Init lasts only until here. Any nonzero pad value
    // gives the wide spacing, while the pad icon and the stick picture need exactly 1.
    arrowDistance = pad != 0 || turning ? 45.0f : 25.0f;
    // 3. The pad icon.
    if (pad == 1)
        DrawFrame("pad", FRAME_PAD, centre[0], centre[1], arrowScale, Byte(alpha * 255) << 24 | 0xFFFFFFu, 0, 0);
    // 4. Motion, then the prompt's arrows.
    if (prompt >= 0 && prompt < PROMPT_COUNT && handlers[prompt])
        handlers[prompt]->Call(step);
    // 5. The real stick replaces the demonstration.
    if (useRealStick) {
        // Reading the input after the handler discards the handler's x and y for this frame, but
        // its arrow is already drawn and the turning angles have advanced. Opposite actions
        // cancel: 1 on both sides gives 0.
        x = WalkAction("StrafeTurnRight") - WalkAction("StrafeTurnLeft");
        y = WalkAction("Backward") - WalkAction("Forward");
    }
    // 6. Flashes.
    if (prompt >= PROMPT_DOWN && prompt <= PROMPT_RIGHT) {
        const bool reached = (prompt == PROMPT_DOWN && y <= -1) || (prompt == PROMPT_UP && y >= 1) ||
                             (prompt == PROMPT_LEFT && x <= -1) || (prompt == PROMPT_RIGHT && x >= 1);
        // With alwaysFlash the flash restarts once the last one has run longer than flashDuration,
        // about every 0.3 seconds by default.
        if ((reached || alwaysFlash) && now - flashStart[prompt] > flashDuration)
            flashStart[prompt] = now;
    } else if (turning && pad == 0 && now - flashStart[0] > flashDuration) {
        // Without a pad the turning prompts flash all four sides together, with flashStart[0]
        // alone deciding when.
        for (float& f : flashStart)
            f = now;
    }
    // Covers all four sides, so a flash begun under an earlier prompt still finishes after a
    // switch. The exact test hides flashes as soon as alpha leaves 1.
    if (alpha == 1.0f)
        for (int i = 0; i < 4; ++i)
            if (now - flashStart[i] < flashDuration)
                DrawFlash(i, now);
    // 7. The stick.
    if (pad == 1)
        DrawStick();
}

// The other axis returns to 0 at the same rate, so a change of side moves diagonally: from (1, 0)
// with speed 2 and step 0.1 the stick goes to (0.8, -0.2).
void CStickDirectionRender::MoveDown(float step) {
    x = Toward(x, 0, speed * step);
    y = Toward(y, -1, speed * step);
    DrawArrow(PROMPT_DOWN);
}

void CStickDirectionRender::MoveUp(float step) {
    x = Toward(x, 0, speed * step);
    y = Toward(y, 1, speed * step);
    DrawArrow(PROMPT_UP);
}

void CStickDirectionRender::MoveLeft(float step) {
    y = Toward(y, 0, speed * step);
    x = Toward(x, -1, speed * step);
    DrawArrow(PROMPT_LEFT);
}

void CStickDirectionRender::MoveRight(float step) {
    y = Toward(y, 0, speed * step);
    x = Toward(x, 1, speed * step);
    DrawArrow(PROMPT_RIGHT);
}

// Angle 0 is the point (0, -1) and a quarter turn is (1, 0), so the stick stays on the unit
// circle. The arrows run 1.33 times as fast as the stick. Both angles keep their values across
// prompt changes until Init clears them.
void CStickDirectionRender::TurnPositive(float step) {
    turnAngle += speed * step;
    arrowAngle += 1.33f * speed * step;
    x = std::sin(turnAngle);
    y = -std::cos(turnAngle);
    DrawTurningArrows(false);
}

void CStickDirectionRender::TurnNegative(float step) {
    turnAngle -= speed * step;
    arrowAngle -= 1.33f * speed * step;
    x = std::sin(turnAngle);
    y = -std::cos(turnAngle);
    DrawTurningArrows(true);
}

// Draws no arrow; the side tables have entries for the four directions only.
void CStickDirectionRender::MoveCentre(float step) {
    x = Toward(x, 0, speed * step);
    y = Toward(y, 0, speed * step);
}

// Sets every property it uses on the shared sprite, passes the same values to the trace, then
// renders.
void CStickDirectionRender::DrawFrame(const char* what, int frame, float px, float py, float s, uint32_t colour,
                                      uint32_t glow, int rotate) {
    cSpriteScorer* item = frame == FRAME_BASE ? stickSprite : arrowSprite;
    item->x = px;
    item->y = py;
    item->SetSpriteIndex(uint8_t(frame));
    item->SetSpriteScale(s, s);
    item->SetSpriteColor(colour);
    item->SetRotate(uint8_t(rotate));
    item->GlowColor = glow;
    sMiniGameDraw d;
    d.what = what;
    d.frame = frame;
    d.x = px;
    d.y = py;
    d.scaleX = d.scaleY = s;
    d.colour = colour;
    d.glow = glow;
    d.rotate = rotate;
    TraceMiniGameDraw(d);
    item->Render(0);
    // Glow and rotation go back to 0 because DrawTurningArrows draws with the same arrow sprite
    // and sets neither.
    item->GlowColor = 0;
    item->SetRotate(0);
}

void CStickDirectionRender::DrawArrow(int side) {
    // The sine is mapped to 0..1, so at full alpha the glow's top byte swings between 0 and 15. At
    // pulseSpeed 10 one swing takes about 0.63 seconds.
    const uint32_t glow = Byte((std::sin(pulsePhase) + 1) / 2 * alpha * 15) << 24 | 0xFFFFFFu;
    const float d = arrowDistance * scale;
    DrawFrame("arrow", FRAME_ARROW, centre[0] + kSideOffset[side][0] * d, centre[1] + kSideOffset[side][1] * d,
              arrowScale, Byte(alpha * 255) << 24 | 0xFFFFFFu, glow, kSideRotate[side]);
}

void CStickDirectionRender::DrawFlash(int side, float now) {
    // p runs from 0 at the start of the flash to 1 at its end. Halfway, the default colours give
    // 240, 240, 190, alpha 127, scale 1.53 and an arrow 5 units further out before scaling. Update
    // calls this only while p is below 1.
    const float p = (now - flashStart[side]) / flashDuration;
    const uint32_t r = Byte((1 - p) * 255 + p * flashColour[0]);
    const uint32_t g = Byte((1 - p) * 255 + p * flashColour[1]);
    const uint32_t b = Byte((1 - p) * 255 + p * flashColour[2]);
    const uint32_t a = Byte(255 - p * alpha * 255);
    const float d = (arrowDistance + 10 * p) * scale;
    DrawFrame("flash", FRAME_ARROW, centre[0] + kSideOffset[side][0] * d, centre[1] + kSideOffset[side][1] * d,
              arrowScale + p * flashGrowth, a << 24 | r << 16 | g << 8 | b, 0, kSideRotate[side]);
}

void CStickDirectionRender::DrawTurningArrows(bool mirrored) {
    const bool pad = GetPCPadConnected() != 0;
    const float reference = pad ? arrowDistance : 15.0f;
    const float spriteScale = pad ? arrowScale : 0.85f;
    const uint32_t colour = Byte(alpha * 255) << 24 | 0xFFFFFFu;
    const uint32_t glow = Byte((std::sin(pulsePhase) + 1) / 2 * alpha * 15) << 24 | 0xFFFFFFu;
    // Radius of the circle the arrows travel on: with the default scale, 0.9 * 0.9 * 45 = 36.45
    // with a pad and 12.15 without.
    const float distance = 0.9f * scale * reference;
    arrowSprite->SetSpriteIndex(FRAME_TURN);
    arrowSprite->SetSpriteScale(spriteScale, spriteScale);
    arrowSprite->SetSpriteColor(colour);
    for (int copy = 0; copy < 2; ++copy) {
        // The second copy sits half a turn from the first, so the two arrows chase each other
        // around the centre.
        const float a = arrowAngle + (copy ? kPi : 0.0f);
        const float c = std::cos(a), s = std::sin(a);
        // Corners of a 45-unit square turned with the arrow; the mirrored
        // prompt swaps its left and right texture edges.
        const float h = 22.5f;
        const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
        const int order[2][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}};
        V3D points[4];
        uint32_t colours[4];
        for (int i = 0; i < 4; ++i) {
            const float* k = corners[order[mirrored ? 1 : 0][i]];
            points[i] = V3D(k[0] * c - k[1] * s, k[0] * s + k[1] * c, 0);
            colours[i] = colour;
        }
        // The same sine and negative cosine as the stick's own position, so arrows and stick go
        // round in the same sense.
        arrowSprite->x = centre[0] + distance * s;
        arrowSprite->y = centre[1] - distance * c;
        sMiniGameDraw d;
        d.what = "turn";
        d.frame = FRAME_TURN;
        d.x = arrowSprite->x;
        d.y = arrowSprite->y;
        d.scaleX = d.scaleY = spriteScale;
        d.colour = colour;
        d.glow = glow;
        // Here rotate carries the mirrored flag, not quarter turns; the real rotation is in the
        // corners.
        d.rotate = mirrored ? 1 : 0;
        for (int i = 0; i < 4; ++i)
            d.corners[i] = points[i];
        TraceMiniGameDraw(d);
        arrowSprite->DrawFramePrimitive(points, colours, 4, 6);
    }
}

void CStickDirectionRender::CapCorners(float sx, float sy, V3D out[4]) {
    const float a = -0.6283f * sy, b = 0.6283f * sx;
    const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const float square[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        const float px = square[i][0], py = square[i][1], pz = 0.3f;
        // About the horizontal axis, then the vertical one.
        const float y1 = py * ca - pz * sa;
        const float z1 = py * sa + pz * ca;
        const float x2 = px * cb + z1 * sb;
        out[i] = V3D(58.0f * x2, 58.0f * y1, 0);
    }
}

void CStickDirectionRender::DrawStick() {
    // Shades the base by the stick's position: 192 at rest, 255 at (1, 1) and 129 at (-1, -1).
    const uint32_t grey = Byte(192 + 31.5f * (x + y));
    const uint32_t glow = Byte((std::sin(pulsePhase) + 1) / 2 * alpha * 55) << 24 | 0xFFFFFFu;
    DrawFrame("stick", FRAME_BASE, centre[0], centre[1], scale,
              Byte(alpha * 255) << 24 | grey << 16 | grey << 8 | grey, glow, 0);
    V3D points[4];
    CapCorners(x, y, points);
    const uint32_t colour = Byte(alpha * 255) << 24 | 0xFFFFFFu;
    const uint32_t colours[4] = {colour, colour, colour, colour};
    // The cap reuses the sprite that has just drawn the base, so its state is set only after that
    // draw. The position stays at the centre, as the corners already carry the tilt's shift.
    stickSprite->x = centre[0];
    stickSprite->y = centre[1];
    stickSprite->SetSpriteIndex(FRAME_CAP);
    stickSprite->SetSpriteScale(scale, scale);
    stickSprite->SetSpriteColor(colour);
    stickSprite->GlowColor = 0;
    sMiniGameDraw d;
    d.what = "cap";
    d.frame = FRAME_CAP;
    d.x = centre[0];
    d.y = centre[1];
    d.scaleX = d.scaleY = scale;
    d.colour = colour;
    for (int i = 0; i < 4; ++i)
        d.corners[i] = points[i];
    TraceMiniGameDraw(d);
    stickSprite->DrawFramePrimitive(points, colours, 4, 6);
}

// Turn-stick item ----------------------------------------------------------------

cTurnStickScorer::~cTurnStickScorer() = default;

// Keeps no state of its own: the hint is asked for again on each render, and the sign of the
// status picks the direction.
void cTurnStickScorer::Render(int) {
    const int status = GetMiniGameVars().TurnStickScorerStatus;
    if (status == 0)
        return;
    float place[2] = {0, 0};
    TurnStickPos.GetPos(&place[0], &place[1]);
    CPadScorerManager* manager = CPadScorerManager::GetInstance();
    if (status > 0)
        manager->ShowStickTurnPositive(place, false, 9.0f);
    else
        manager->ShowStickTurnNegative(place, false, 9.0f);
}
