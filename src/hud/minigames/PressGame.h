// The button-press games of the scripted sequences: the moment game (a ring
// shrinks onto a target ring; press inside the last stretch of its time), the
// speed game (tap one button fast enough to push a position toward 0) and
// its sibling the speed-explode game (tapping pushes the position up; once
// the victim is a quarter of the way to the blast a slow player collapses).
// All three are driven by process-wide configuration variables that scripts
// set; PressGameType picks the game (0 moment, 1 speed, 2 and 3 explode).
// Both items also show the tap-now message other parts of the game set.
#pragma once

#include "hud/core/ScorerItem.h"
#include "hud/minigames/MiniGameKit.h"

#include <cstdint>
#include <string>

class CSprite2D;
class cPy_Function;

// | name                         | type     | default | description                                             |
// |------------------------------|----------|---------|---------------------------------------------------------|
// | PressGameTutorial            | int      | 0       | "0 = No tutorial,  1=Tutorial help"                     |
// | PressMomentGameIgnore        | float    | 0.35    | "Success probability"                                   |
// | PressMomentGameSuccess       | float    | 0.1     | "Success probability"                                   |
// | PressMomentGameStartTime     | float    | 0       | "-1 = Inactive"                                         |
// | PressMomentGameTotalTime     | float    | 1       | "Time to Check the action"                              |
// | PressMomentGameCallback      | function | none    | "Parameter 1 can be 0: Fail  1:Standard  2:Success"     |
// | PressMomentGameMinFrames     | int      | 4       | "minimal number of frames to success."                  |
// | PressMomentMaxRadius         | float    | 320     | "Initial Radius To Draw"                                |
// | PressMomentMinRadius         | float    | 120     | "Minimal Radius To Draw"                                |
// | PressMomentThickRadius       | float    | 20      | "Thick of the Radius To Draw"                           |
// | PressSpeedGamePos            | float    | 0.5     | "Position of the bar"                                   |
// | PressSpeedGameShowBar        | int      | 0       | "0 = X button,  1 = Y Button"                           |
// | PressSpeedGameType           | int      | 0       | "0 = X button,  1 = Y Button"                           |
// | PressSpeedGameTimeUp         | float    | 4       | "Total time from 0 to 1"                                |
// | PressSpeedGameTimeDown       | float    | 4       | "Total time from 0 to 1"                                |
// | PressSpeedAcceleration       | float    | 0.5     | "relative acceleration modification in seconds"         |
// | PressSpeedFrecuency          | float    | 0.1     | "Position of the bar"                                   |
// | PressSpeedGameCallback       | function | none    | "Called every frame during the minigame"                |
// | PressTapNowMessage           | text     | ""      | "Show the message desired..."                           |
// | PressTapNowRemainTime        | float    | -1      | "Time to show de message..."                            |
// | PressSpeedGameNoise          | float    | 0.666   | "Noise factor of the game"                              |
// | PressSpeedGameBaseNoise      | float    | 0       | "Base Noise factor of the game"                         |
// | PressSpeedCancelable         | bool     | false   | "¿Es cancelable el minijuego?"                          |
// | LastMiniGameButtonId         | int      | 0       | "Ultimo boton de minijuego"                             |
// | PressMomentGameUseAreaAttack | int      | 0       | "True if can use the area attack"                       |
// | ExplodeGameProgress          | float    | 0       | "Progreso normalizado hacia la explosion (1.0f explota)" |
// | ExplodeGameStress            | float    | 0       | "Limite en el cual la entidad agarrada entra en stress" |
// (PressGameType, HUDmgPath and CenterNodeMiniGame are MiniGames.h's.)
struct PressGameVars {
    int PressGameTutorial = 0;
    float PressMomentGameIgnore = 0.35f;
    float PressMomentGameSuccess = 0.1f;
    float PressMomentGameStartTime = 0;
    float PressMomentGameTotalTime = 1.0f;
    int PressMomentGameMinFrames = 4;
    float PressMomentMaxRadius = 320;
    float PressMomentMinRadius = 120;
    float PressMomentThickRadius = 20;
    float PressSpeedGamePos = 0.5f;
    int PressSpeedGameShowBar = 0;
    int PressSpeedGameType = 0;
    float PressSpeedGameTimeUp = 4;
    float PressSpeedGameTimeDown = 4;
    float PressSpeedAcceleration = 0.5f;
    float PressSpeedFrecuency = 0.1f;
    std::string PressTapNowMessage;
    std::string PressTapNowMessageDefault;
    float PressTapNowRemainTime = -1;
    float PressSpeedGameNoise = 0.666f;
    float PressSpeedGameBaseNoise = 0;
    bool PressSpeedCancelable = false;
    int LastMiniGameButtonId = 0;
    int PressMomentGameUseAreaAttack = 0;
    float ExplodeGameProgress = 0;
    float ExplodeGameStress = 0;
};
PressGameVars& GetPressGameVars();
// The handles behind PressMomentGameCallback and PressSpeedGameCallback.
cPy_Function& PressMomentGameCallback();
cPy_Function& PressSpeedGameCallback();

// Fields and steps the press game and the explode game share.
class cPressGameBase : public cScorerItem {
public:
    cPressGameBase();
    ~cPressGameBase() override;

    enum { BUTTON_DIRECTIONAL, BUTTON_AREA, BUTTON_JUMP, BUTTON_RANGED, BUTTON_GRIP, BUTTON_COUNT };

    uint8_t prevPressed[BUTTON_COUNT] = {};
    uint8_t curPressed[BUTTON_COUNT] = {};
    uint8_t moving = 0;
    float lastClock = 0;
    float sinceLastPress[4] = {};
    float velocity = 0;
    int32_t framesLeft = 0;
    CSprite2D* sprite = nullptr;
    uint8_t targetReady = 0;
    float targetX = 320, targetY = 240;
    sCircleEffect* effects = nullptr;
    float blinkPeriod = 0.3f;
    float blinkTime = 0;
    uint8_t blinkOn = 0;
    float fade = 1.0f;

protected:
    bool WentDown(int button) const { return curPressed[button] && !prevPressed[button]; }
    // Steps 2 to 5 of a frame: effects, buttons, press clocks, tap-now message.
    void BeginFrame(int layer, bool messageUnderNoHUD);
    void EndFrame();
    // The speed logic; explode flips the direction, collapses at a quarter's
    // progress and reports a cancel as -1.
    void SpeedLogic(int layer, bool explode);
    // The speed prompt with its fade; false once the fade ended the game.
    bool SpeedPrompt(int layer, bool bar);
    float Step(int layer) const;
};

// "PressGame": the moment game (PressGameType 0) and the speed game (1).
class cPressGameScorer : public cPressGameBase {
public:
    cPressGameScorer();
    ~cPressGameScorer() override;
    void Render(int layer) override;

private:
    void MomentLogic();
    void MomentDraw();
    void AddMomentEffect(bool success);
};

// "SpeedExplodeGame": the explode game (PressGameType 2, or 3 without the
// collapse and the red prompt).
class cSpeedExplodeGame : public cPressGameBase {
public:
    cSpeedExplodeGame();
    ~cSpeedExplodeGame() override;
    void Render(int layer) override;
};
