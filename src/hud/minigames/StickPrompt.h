// The analog-stick hint: an arrow on the side to push with a short flash of
// it, and with a pad a picture of the stick whose cap tilts with the stick.
// The stick shown is the real one or a demonstration that moves by itself
// toward the prompted side. The turn-stick item shows the turning hint while
// TurnStickScorerStatus is not 0.
#pragma once

#include "Global/Math/Vector.h"
#include "Global/ParamFunctor.h"
#include "hud/core/ScorerItem.h"

#include <cstdint>

class cSpriteScorer;

class CStickDirectionRender {
public:
    enum {
        PROMPT_DOWN = 0,
        PROMPT_UP = 1,
        PROMPT_LEFT = 2,
        PROMPT_RIGHT = 3,
        PROMPT_TURN_POSITIVE = 4,
        PROMPT_TURN_NEGATIVE = 5,
        PROMPT_CENTRE = 6,
        PROMPT_COUNT = 7
    };

    CStickDirectionRender();
    ~CStickDirectionRender();
    CStickDirectionRender(const CStickDirectionRender&) = delete;
    CStickDirectionRender& operator=(const CStickDirectionRender&) = delete;

    void Init(const float place[2], float stickX, float stickY, bool realStick, float demoSpeed);
    // Selects the prompt (true on a change, else the prompt's own test) and
    // draws this frame.
    bool Prompt(int number);
    bool PromptDown() { return Prompt(PROMPT_DOWN); }
    bool PromptUp() { return Prompt(PROMPT_UP); }
    bool PromptLeft() { return Prompt(PROMPT_LEFT); }
    bool PromptRight() { return Prompt(PROMPT_RIGHT); }
    bool PromptTurnPositive() { return Prompt(PROMPT_TURN_POSITIVE); }
    bool PromptTurnNegative() { return Prompt(PROMPT_TURN_NEGATIVE); }
    bool PromptCentre() { return Prompt(PROMPT_CENTRE); }
    void Update();

    float scale = 0.9f;
    float arrowScale = 1.08f;
    bool useRealStick = false;
    bool alwaysFlash = true;
    float pulsePhase = 0;
    float pulseSpeed = 10.0f;
    float flashDuration = 0.3f;
    float flashGrowth = 0.9f;
    float flashStart[4] = {0, 0, 0, 0};
    float flashColour[3] = {225, 225, 125};
    float arrowDistance = 45.0f;
    float speed = 0;
    float x = 0, y = 0;
    float centre[2] = {0, 0};
    float turnAngle = 0;
    float arrowAngle = 0;
    cSpriteScorer* stickSprite = nullptr;
    cSpriteScorer* arrowSprite = nullptr;
    int32_t prompt = PROMPT_CENTRE;
    float alpha = 1.0f;
    IParamFunctor<float>* handlers[PROMPT_COUNT] = {};

    // The cap's four screen corners (about the stick's centre, before the
    // sprite's scale) for stick values (sx, sy).
    static void CapCorners(float sx, float sy, V3D out[4]);

private:
    void MoveDown(float step);
    void MoveUp(float step);
    void MoveLeft(float step);
    void MoveRight(float step);
    void TurnPositive(float step);
    void TurnNegative(float step);
    void MoveCentre(float step);

    void DrawArrow(int side);
    void DrawTurningArrows(bool mirrored);
    void DrawFlash(int side, float now);
    void DrawStick();
    void DrawFrame(const char* what, int frame, float px, float py, float s, uint32_t colour, uint32_t glow,
                   int rotate);
};

// The item "TurnStick": the turning hint at the anchor "TurnStick" by the
// sign of TurnStickScorerStatus (nothing at 0).
class cTurnStickScorer : public cScorerItem {
public:
    ~cTurnStickScorer() override;
    void Render(int layer) override;
};
