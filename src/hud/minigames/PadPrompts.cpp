// The pad-prompt manager and its pulsing button prompts.
#include "hud/minigames/PadPrompts.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "Global/Timer.h"
#include "Input/IDevice/ControlBindings.h"
#include "Input/IDevice/PcPad.h"
#include "World/WorldClock.h"
#include "hud/core/ScorerLayout.h"
#include "hud/items/SpriteScorer.h"
#include "hud/items/TextItemScorer.h"
#include "hud/minigames/MiniGameKit.h"
#include "hud/minigames/MiniGames.h"
#include "hud/minigames/StickPrompt.h"

#include <cmath>

namespace {

// Draws pulsing button prompts and passes on stick prompts for callers that ask again in each
// frame. The manager compares the world time with the time of the last request to choose between a
// fresh set-up and carrying on. A set-up places the items and puts the cycle back to its start, so
// it has to come before the first Draw. Draw then advances the phase by the world timer's step and
// derives the ring, the glow and the pop from it.
const char* const kRingSheet = "2D/HUD/HUD2.alpha.tga";
const uint32_t kSheetFlags = 0x10060;

enum { FRAME_FLASH = 21, FRAME_RING = 22 };

float WorldStep() {
    cTimer* t = GetWorldTimer();
    return t ? t->GetDelta() : 0.0f;
}

// Cuts the fraction and clamps, so a result shifted into a colour channel cannot spill into its
// neighbour: 306 gives 255 and -3 gives 0.
uint32_t Byte(float v) {
    int b = int(v);
    return uint32_t(b < 0 ? 0 : (b > 255 ? 255 : b));
}

cSpriteScorer* SheetItem(const char* file) {
    cSpriteScorer* item = new cSpriteScorer;
    item->LoadSprite(kSheetFlags, file);
    item->SetMultiSprite(true);
    item->SetSpritePivot(0.5f, 0.5f);
    return item;
}

cTextScorer* CentredText() {
    cTextScorer* item = new cTextScorer;
    const char* centre = "Center";
    item->SetProperty("Align", true, &centre, nullptr, nullptr);
    return item;
}

// Frames outside 39..42 have no action, which leaves the prompt's key text empty.
const char* GlyphAction(int glyph) {
    switch (glyph) {
    case 39:
        return "DirectionalAttack";
    case 40:
        return "Jump";
    case 41:
        return "RangedAttack";
    case 42:
        return "AreaAttack";
    default:
        return nullptr;
    }
}

// The flash and the ring are drawn with the same item, so frame, scale and colour must be set anew
// for each draw.
void DrawSheetFrame(cSpriteScorer* item, const char* what, int frame, float scale, uint32_t colour) {
    item->SetSpriteIndex(uint8_t(frame));
    item->SetSpriteScale(scale, scale);
    item->SetSpriteColor(colour);
    sMiniGameDraw d;
    d.what = what;
    d.frame = frame;
    d.x = item->x;
    d.y = item->y;
    d.scaleX = d.scaleY = scale;
    d.colour = colour;
    d.glow = item->GlowColor;
    TraceMiniGameDraw(d);
    item->Render(0);
}

void DrawText(cTextScorer* item, const char* what) {
    sMiniGameDraw d;
    d.what = what;
    d.frame = -2;
    d.x = item->x;
    d.y = item->y;
    d.colour = item->colour;
    d.text = item->Text();
    TraceMiniGameDraw(d);
    item->Render(0);
}

} // namespace

float PadPromptWorldTime() {
    cTimer* t = GetWorldTimer();
    return t ? t->GetTime() : 0.0f;
}

// Button prompt ----------------------------------------------------------------

CPadButtonPrompt::CPadButtonPrompt() {
    glyph = SheetItem(GetMiniGameVars().HUDmgPath.c_str());
    ring = SheetItem(kRingSheet);
    keyText = CentredText();
    keyBacking = CentredText();
}

CPadButtonPrompt::~CPadButtonPrompt() {
    delete glyph;
    delete ring;
    delete keyText;
    delete keyBacking;
}

// The part common to both speeds. It leaves the timings to its two callers, and it does not touch
// the alarm.
void CPadButtonPrompt::Setup(int number, const float place[2]) {
    shrinkRing = 0;
    popGlyph = 1;
    glyphNumber = number;
    glyph->SetSpriteIndex(uint8_t(number));
    glyph->SetSpriteScale(1.3f, 1.3f);
    // The place is taken over here and not in Draw, so a prompt that keeps running stays where it
    // was set up even if the caller's place moves.
    x = ScaleScreenXForAspect(place[0]);
    y = place[1];
    glyph->x = ring->x = keyText->x = x;
    glyph->y = ring->y = keyText->y = y;
    // One unit right and down, so the dark copy shows as a shadow beside the key's name.
    keyBacking->x = x + 1;
    keyBacking->y = y + 1;
    const char* action = GlyphAction(number);
    const CName key = action ? GetActionControlName(0, "Walk", action, "Kb", false, false) : CName();
    keyText->text = key.c_str() ? key.c_str() : "";
    keyBacking->text = keyText->Text();
    float r = 0, g = 0, b = 0, a = 128;
    keyBacking->VectorProperty("Color", true, &r, &g, &b, &a);
    phase = 0;
    flashing = 1;
    alpha = 1;
}

// The flash takes half the period and the fade the other half, so the next flash starts fading in
// as soon as the last one ends. The slow timings keep the same halves.
void CPadButtonPrompt::SetupFast(int number, const float place[2]) {
    Setup(number, place);
    period = 0.175f;
    flashLen = 0.0875f;
    fadeLen = 0.0875f;
    ringGrow = 0.25f;
    popSize = 0.08f;
    // A new set-up is what ends the red tint; until then the alarm stays on.
    alarm = 0;
}

void CPadButtonPrompt::SetupSlow(int number, const float place[2]) {
    Setup(number, place);
    period = 1.5f;
    flashLen = 0.75f;
    fadeLen = 0.75f;
    ringGrow = 0.25f;
    popSize = 0.08f;
}

void CPadButtonPrompt::Draw() {
    const uint32_t tint = alarm ? 0xFF0000u : 0xFFFFFFu;
    const float A = alpha * 255.0f;
    bool wrapped = false;
    // 1. The cycle's clock.
    phase += WorldStep();
    // A cycle's end restarts the flash. fmod keeps the overshoot, so with a period of 0.175 a
    // phase of 0.2 becomes 0.025, and a step longer than several cycles still lands inside one.
    // The period is made positive first because fmod by zero gives no number.
    if (phase > period) {
        wrapped = true;
        flashing = 1;
        if (period <= 0)
            period = 0.175f;
        phase = std::fmod(phase, period);
    }
    // 2. The flash: full flash frame, the ring fading in.
    if (flashing && phase < flashLen) {
        DrawSheetFrame(ring, "flash", FRAME_FLASH, 1, Byte(A) << 24 | tint);
        DrawSheetFrame(ring, "promptRing", FRAME_RING, shrinkRing ? 1 + ringGrow : 1,
                       Byte(phase / flashLen * A) << 24 | tint);
    } else if (flashing) {
        // The flag is cleared before the next test, so the frame that ends the flash already draws
        // the expanding ring and no frame is left empty.
        flashing = 0;
    }
    // 3. After it: the flash frame fading in before the cycle's end, the ring
    // growing (or shrinking) while it fades out.
    if (!flashing) {
        if (phase >= period - fadeLen)
            DrawSheetFrame(ring, "flash", FRAME_FLASH, 1, Byte((phase - (period - fadeLen)) / fadeLen * A) << 24 | tint);
        // o runs from 0 at the flash's end to 1 at the cycle's end. In the slow prompt a phase of
        // 1.125 gives (1.125 - 0.75) / 0.75 = 0.5: the ring has scale 1.125 and half its opacity.
        const float o = (phase - flashLen) / (period - flashLen);
        DrawSheetFrame(ring, "promptRing", FRAME_RING, shrinkRing ? 1 + ringGrow * (1 - o) : 1 + ringGrow * o,
                       Byte((1 - o) * A) << 24 | tint);
    }
    // 4. The glyph's glow follows the cycle.
    const float g = flashing ? phase / flashLen * 100 : 100 - (phase - flashLen) / (period - flashLen) * 100;
    glyph->focusPivotX = glyph->focusPivotY = 0;
    glyph->SetSpriteColor(Byte(A) << 24 | 0xFFFFFFu);
    // The glow rises to 100 during the flash and falls back to 0 by the cycle's end; the slow
    // prompt has 50 at phase 0.375 and again at 1.125. The prompt's alpha scales it as well, so it
    // fades with the glyph.
    glyph->GlowColor = Byte(g * alpha) << 24 | tint;
    // 5. The pop at each flash.
    if (popGlyph) {
        // The scale jumps to 1.28 on the frame that wraps, whatever its phase, then shrinks to 1.2
        // by the flash's end; halfway through the flash it is 1.24. This replaces the 1.3 of the
        // set-up while popGlyph is on.
        float s = 1.2f;
        if (wrapped)
            s = 1.2f + popSize;
        else if (phase <= flashLen)
            s = 1.2f + popSize - popSize * phase / flashLen;
        glyph->SetSpriteScale(s, s);
    }
    // 6. The glyph with a pad, the key's name without one.
    if (GetPCPadConnected() != 0) {
        sMiniGameDraw d;
        d.what = "glyph";
        d.frame = glyph->SpriteIndex;
        d.x = glyph->x;
        d.y = glyph->y;
        d.scaleX = glyph->GetSprite() ? glyph->GetSprite()->scaleX : 0;
        d.scaleY = glyph->GetSprite() ? glyph->GetSprite()->scaleY : 0;
        d.colour = Byte(A) << 24 | 0xFFFFFFu;
        d.glow = glyph->GlowColor;
        TraceMiniGameDraw(d);
        glyph->Render(0);
    } else {
        // The dark copy goes first so that the key's name lies on top of it.
        DrawText(keyBacking, "keyBack");
        DrawText(keyText, "key");
    }
}

// Manager ----------------------------------------------------------------------

CPadScorerManager::CPadScorerManager() {
    fastPrompt = new CPadButtonPrompt;
    slowPrompt = new CPadButtonPrompt;
    stickPrompt = new CStickDirectionRender;
}

CPadScorerManager::~CPadScorerManager() {
    // With -1 neither the press game nor the explode game runs its logic, so no game goes on after
    // its prompts are gone.
    GetMiniGameVars().PressGameType = -1;
    delete fastPrompt;
    delete slowPrompt;
    delete stickPrompt;
}

namespace {
// Longer than a second unshown, or a clock that went back (a new world).
bool Stale(float now, float shownAt) {
    // A prompt shown at 12.0 carries on at 12.9 but starts afresh at 13.1. The initial -1000 makes
    // the first request stale.
    return now - shownAt > 1.0f || now < shownAt;
}
} // namespace

void CPadScorerManager::DrawButtonFast(int number, const float place[2], float a) {
    const float t = PadPromptWorldTime();
    // Another glyph also forces a set-up, since the frame, the key's name and the place are fixed
    // there.
    if (Stale(t, fastShownAt) || number != fastPrompt->glyphNumber)
        fastPrompt->SetupFast(number, place);
    fastShownAt = t;
    // Has to follow the set-up, which puts alpha back to 1.
    fastPrompt->alpha = a;
    fastPrompt->Draw();
}

void CPadScorerManager::DrawButtonSlow(int number, const float place[2], float a) {
    const float t = PadPromptWorldTime();
    if (Stale(t, slowShownAt))
        slowPrompt->SetupSlow(number, place);
    slowShownAt = t;
    slowPrompt->alpha = a;
    slowPrompt->Draw();
}

void CPadScorerManager::SetButtonAlarm() {
    fastPrompt->SetAlarm();
}

void CPadScorerManager::ShowStick(int prompt, const float place[2], bool useRealStick, float speed) {
    const float t = PadPromptWorldTime();
    if (Stale(t, stickShownAt)) {
        // On a fresh start a turn is preceded by the centre prompt; the turn itself is requested
        // at the end of this method.
        if (prompt == CStickDirectionRender::PROMPT_TURN_POSITIVE ||
            prompt == CStickDirectionRender::PROMPT_TURN_NEGATIVE)
            stickPrompt->Prompt(CStickDirectionRender::PROMPT_CENTRE);
        // useRealStick and speed are handed over here alone, so changing them while the prompt
        // keeps showing has no effect until it goes stale.
        stickPrompt->Init(place, 0, 0, useRealStick, speed);
    }
    stickShownAt = t;
    // Unlike the button prompts, the stick prompt follows a moving place between set-ups.
    if (place[0] != stickPrompt->centre[0] || place[1] != stickPrompt->centre[1]) {
        stickPrompt->centre[0] = place[0];
        stickPrompt->centre[1] = place[1];
    }
    stickPrompt->Prompt(prompt);
}

void CPadScorerManager::ShowStickUp(const float place[2], bool real, float speed) {
    ShowStick(CStickDirectionRender::PROMPT_UP, place, real, speed);
}
void CPadScorerManager::ShowStickDown(const float place[2], bool real, float speed) {
    ShowStick(CStickDirectionRender::PROMPT_DOWN, place, real, speed);
}
void CPadScorerManager::ShowStickLeft(const float place[2], bool real, float speed) {
    ShowStick(CStickDirectionRender::PROMPT_LEFT, place, real, speed);
}
void CPadScorerManager::ShowStickRight(const float place[2], bool real, float speed) {
    ShowStick(CStickDirectionRender::PROMPT_RIGHT, place, real, speed);
}
void CPadScorerManager::ShowStickCentre(const float place[2], bool real, float speed) {
    ShowStick(CStickDirectionRender::PROMPT_CENTRE, place, real, speed);
}
void CPadScorerManager::ShowStickTurnPositive(const float place[2], bool real, float speed) {
    ShowStick(CStickDirectionRender::PROMPT_TURN_POSITIVE, place, real, speed);
}
void CPadScorerManager::ShowStickTurnNegative(const float place[2], bool real, float speed) {
    ShowStick(CStickDirectionRender::PROMPT_TURN_NEGATIVE, place, real, speed);
}

void CPadScorerManager::SetStickAlpha(float a) {
    stickPrompt->alpha = a;
}

void CPadScorerManager::GetStickValues(float* px, float* py) const {
    if (px)
        *px = stickPrompt->x;
    if (py)
        *py = stickPrompt->y;
}
