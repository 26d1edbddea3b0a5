// The puzzle items: the gong meter, the music-box score strip, the eclipse
// rollers and the rune panel. Each owns its sprites and keeps its puzzle
// state in configuration variables (the rune panel in its own fields), so a
// re-created item shows the same state.
#pragma once

#include "hud/core/ScorerItem.h"

#include <cstdint>

class CSprite2D;

// Two gong bars at the bottom centre while the player stands near a gong.
class cGongSliderScorer : public cScorerItem {
public:
    ~cGongSliderScorer() override;
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    bool VectorProperty(const char* name, bool set, float* x, float* y, float* z, float* w) override;
    void Render(int layer) override;

    float FirstGongPos[3] = {0, 0, 0};
    float SecondGongPos[3] = {0, 0, 0};
    // The meter's sheet is the base's frame sprite.
};

// 0 before a strike, rising over 0.5 s, 1 for gongTime s, falling over 0.5 s.
float GongEnvelope(float timer, float gongTime);

// A scrolling strip of score in a four-corner frame, with a colour sweep.
class cMusicBoxSliderScorer : public cScorerItem {
public:
    ~cMusicBoxSliderScorer() override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    bool VectorProperty(const char* name, bool set, float* x, float* y, float* z, float* w) override;
    void Render(int layer) override;

    bool IgnoreTimer = false;
    CSprite2D* score = nullptr;
    CSprite2D* frame = nullptr;
};

// Three rollers of symbols (12, 30, 12) in a panel; a script moves one by a
// symbol and hears back through "PuzzleEclipse.CheckMoveUp"/"...Down".
class cEclipseSliderScorer : public cScorerItem {
public:
    ~cEclipseSliderScorer() override;
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int layer) override;

    // Panel, rollers A, B, C, blink highlight.
    CSprite2D* sprites[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
};

// Five collected runes in a cartridge, then five slots to put in order.
class cPanSliderScorer : public cScorerItem {
public:
    ~cPanSliderScorer() override;
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int layer) override;

    bool runeTaken[5] = {false, false, false, false, false};
    bool PlayingPuzzle = false;
    bool solved = false;
    uint8_t slots[5] = {3, 5, 2, 1, 4};
    // 0: no slot under the cursor until a script places it.
    uint8_t cursor = 0;
    uint8_t lastRune = 255;
    float runeGlowTime = 0;
    float cartridgeGlowTime = 0;
    float slotFlashTime = 0.75f;
    float panelHideTime = 0;
    float cartridgeHideTime = 3;
    float successTime = -1;
    CSprite2D* glow = nullptr;
    CSprite2D* main = nullptr;

private:
    void CheckSuccess();
};

// The factory rows of the puzzle kinds; null for another name.
cScorerItem* NewPuzzleItem(const char* kind);
