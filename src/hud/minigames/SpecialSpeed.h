// "SpeedSpecial": a speed game on the two shoulder buttons pressed in turn,
// left, right, left: fast enough pushes the position down, slow lets it
// drift up. Its settings and callback are one set per program, written by
// scripts through the item's members; a bar and two bobbing key caps show it.
#pragma once

#include "hud/core/ScorerItem.h"

#include <cstdint>

class cPy_Function;

class CSpecialSpeedMiniGame : public cScorerItem {
public:
    CSpecialSpeedMiniGame();
    ~CSpecialSpeedMiniGame() override;

    bool AccessBool(const char* name, bool* value, bool set) override;
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int layer) override;
    void Stop() override;
    void UpdateGame(int layer);
    void Draw(int layer);
    void Start();

    uint8_t curLeft = 0, curRight = 0;
    uint8_t prevLeft = 0, prevRight = 0;
    float velocity = 0;
    float sincePress = 0;
    // The button that counts next: 1 left, 2 right, 3 either.
    uint8_t expected = 3;

    static bool running;
    static float LogicPos;
    static float Acceleration;
    static float Frecuency;
    static float TimeUp;
    static float TimeDown;
    static float SpeedSpecialNoise;
    static cPy_Function& UpdateCallBack();
};
