// The controller prompts of the mini-games and of the script pad item: two
// pulsing face-button prompts (fast for tapping, slow for pressing) and one
// analog-stick prompt. Callers draw a prompt every frame they want it shown;
// a prompt not drawn for more than a second of world time starts afresh.
#pragma once

#include "Global/Singleton.h"

#include <cstdint>

class cSpriteScorer;
class cTextScorer;
class CStickDirectionRender;

// One button glyph with a pulsing ring and, for the keyboard, the bound
// key's name with a dark copy under it.
class CPadButtonPrompt {
public:
    CPadButtonPrompt();
    ~CPadButtonPrompt();
    CPadButtonPrompt(const CPadButtonPrompt&) = delete;
    CPadButtonPrompt& operator=(const CPadButtonPrompt&) = delete;

    void SetupFast(int glyph, const float place[2]);
    void SetupSlow(int glyph, const float place[2]);
    void SetAlarm() { alarm = 1; }
    // One frame: the ring's flash and expansion, the glyph's glow and pop,
    // the glyph with a pad or the key name without one.
    void Draw();

    cSpriteScorer* glyph = nullptr;
    cSpriteScorer* ring = nullptr;
    cTextScorer* keyText = nullptr;
    cTextScorer* keyBacking = nullptr;
    uint8_t shrinkRing = 0;
    uint8_t popGlyph = 1;
    float x = 0, y = 0;
    uint8_t alarm = 0;
    uint8_t flashing = 1;
    float phase = 0;
    int32_t glyphNumber = 0;
    float alpha = 1.0f;
    float flashLen = 0.0875f;
    float fadeLen = 0.0875f;
    float period = 0.175f;
    float ringGrow = 0.25f;
    float popSize = 0.08f;

private:
    void Setup(int glyph, const float place[2]);
};

class CPadScorerManager : public ISingleton<CPadScorerManager> {
public:
    CPadScorerManager();
    ~CPadScorerManager() override;

    void DrawButtonFast(int glyph, const float place[2], float alpha);
    void DrawButtonSlow(int glyph, const float place[2], float alpha);
    // The fast prompt turns red until its next set-up.
    void SetButtonAlarm();

    // The stick prompts for this frame: down, up, left, right, centre and the
    // two turns; the stick prompt starts afresh after a second unshown.
    void ShowStickUp(const float place[2], bool useRealStick, float speed);
    void ShowStickDown(const float place[2], bool useRealStick, float speed);
    void ShowStickLeft(const float place[2], bool useRealStick, float speed);
    void ShowStickRight(const float place[2], bool useRealStick, float speed);
    void ShowStickCentre(const float place[2], bool useRealStick, float speed);
    void ShowStickTurnPositive(const float place[2], bool useRealStick, float speed);
    void ShowStickTurnNegative(const float place[2], bool useRealStick, float speed);
    void SetStickAlpha(float alpha);
    // The stick prompt's stick values (x right, y back).
    void GetStickValues(float* x, float* y) const;

    CPadButtonPrompt* fastPrompt = nullptr;
    CPadButtonPrompt* slowPrompt = nullptr;
    float fastShownAt = -1000.0f;
    float slowShownAt = -1000.0f;
    CStickDirectionRender* stickPrompt = nullptr;
    float stickShownAt = -1000.0f;

private:
    void ShowStick(int prompt, const float place[2], bool useRealStick, float speed);
};

// The world timer's scaled time (0 without a world).
float PadPromptWorldTime();
