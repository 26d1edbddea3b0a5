// What each HUD layer draws outside its item tree: a full-screen colour
// fade, cinema bars and a pop-up box; and the HUD-wide screen effects
// (noise overlay, radial-blur and eagle-view strengths), the auto-save icon
// and the entity debug print.
#pragma once

#include "Global/Name.h"

#include <cstdint>

class CSprite2D;
class cBaseScriptType;
class cEntity;
struct V3D;

struct sScorerFade {
    float from[4] = {0, 0, 0, 0}; // R, G, B, A (0..255)
    float to[4] = {0, 0, 0, 0};
    float timeLeft = 0;
    float duration = 1;

    // Colours packed 0xAARRGGBB; a time of 0 or below shows the end colour at once.
    void Start(uint32_t fromColour, uint32_t toColour, float time);
    // The colour drawn after a step of s (alpha 0: nothing drawn).
    uint32_t Advance(float s);
    void Update(float s);
};

struct sCinemaBars {
    float time = 1;
    float duration = 1;
    bool on = false;

    void Set(bool turnOn, float t);
    // The bar height after a step of s.
    float Advance(float s);
    void Update(float s);
};

class cPopUpMessage {
public:
    cPopUpMessage();
    virtual ~cPopUpMessage();
    cPopUpMessage(const cPopUpMessage&) = delete;
    cPopUpMessage& operator=(const cPopUpMessage&) = delete;

    void Show(float px, float py, const char* message, float time);
    void Update(int layer, float s);
    // Hands the two lines to the loading screen while showing, else two
    // empty texts.
    void PassToLoadingScreen() const;
    bool Showing() const { return timeLeft > 0 || alpha > 0; }
    // Line 1 and line 2 of the text (split at the first line feed).
    void Lines(char* line1, int size1, char* line2, int size2) const;

    float alpha = 0;
    float timeLeft = 0;
    CName text;
    float x = 0, y = 0;
    CSprite2D* sprite = nullptr;
    int spriteIndex = 0;
};

// The screen-effect variables (all reset to 0, the pivot to "").
struct ScreenEffectVars {
    int NoiseFactorBegin = 0;
    int NoiseFactor = 0;
    float NoiseTime = 0;
    float NoiseEndTime = 0;
    float RadialBlurFactorBegin = 0, RadialBlurFactorEnd = 0, RadialBlurTime = 0, RadialBlurEndTime = 0;
    float EagleViewFactorBegin = 0, EagleViewFactorEnd = 0, EagleViewTime = 0, EagleViewEndTime = 0;
};
ScreenEffectVars& GetScreenEffectVars();
const char* RadialBlurPivotEntity();
void SetRadialBlurPivotEntity(const char* text);
void ResetScreenEffects();
// The noise opacity after a step (the transition advanced).
int AdvanceNoise(float s);
void UpdateScreenEffects(int layer, float s);

// The auto-save icon's frame step: drawn while a save is busy or forced.
void DrawAutoSaveIcon();
void DrawSaveIcon(CSprite2D* sprite, float x, float y);
// Where the icon goes: true when it is drawn at all.
bool SaveIconPlace(float* x, float* y);

void DrawEntityDebugData(cEntity* entity);
void DrawEntityDebugValue(const V3D& position, const char* path, cBaseScriptType* object);
