// The pad picture item: a game pad drawn live from the input state of the
// player whose HUD layer holds it. Sticks tilt with their deflection; face
// buttons, shoulders and triggers light while pressed and fade afterwards;
// the direction pad shows an arrow per pressed direction. Drawn only while
// "ShowScorerPad" is on and the "Walk" action set is current.
#pragma once

#include "hud/core/ScorerItem.h"

#include <cstdint>
#include <vector>

class CSprite2D;

// One quad of the picture: a sheet frame, its corners about the centre (the
// four of a strip) and one colour.
struct sPadQuad {
    int frame;
    float cx, cy;
    float corners[8];
    uint32_t colour;
};

class cPadScorer : public cScorerItem {
public:
    cPadScorer();
    ~cPadScorer() override;

    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    bool VectorProperty(const char* name, bool set, float* x, float* y, float* z, float* w) override;
    void Render(int layer) override;

    // The frame's quads (none when the picture is not shown); advances the
    // fade timers by dt.
    void BuildQuads(int layer, float dt, std::vector<sPadQuad>* out);
    // The value of pad code n for the player (0 for a code with no action).
    static float CodeValue(int code, int player);

    CSprite2D* sprite = nullptr;
    // Face buttons left, top, bottom, right; left shoulder, left trigger,
    // right shoulder, right trigger.
    float fadeTimers[8] = {};
    bool bShowRStick = true, bShowLStick = true, bShowButtons = true, bShowCross = true;
    bool bShowLTriggers = true, bShowRTriggers = true;
    float PosRStick[2] = {20, 0};
    float PosLStick[2] = {-20, 0};
    float PosButtons[2] = {60, 0};
    float PosCross[2] = {-60, 0};
    float PosLTriggers[2] = {-85, 0};
    float PosRTriggers[2] = {85, 0};
    uint32_t btnOn = 0xFFFFFFFFu;
    uint32_t btnOff = 0xFF404040u;
    uint32_t btnOut = 0x40404040u;
    float TimeOut = 0.5f;

private:
    // Height over width of a sheet frame (1 when unknown).
    float FrameAspect(int frame);
    uint32_t FadeColour(int timer, bool pressed, float dt);
};

// "ShowScorerPad" (bool, default false).
bool& ShowScorerPad();
