// The HUD layers as the application shell sees them: the anchor index, the
// four layers of a level, their mini-game stop, the achievement notice and
// the two layer-drawing frame callbacks; the mini-game and player settings.
//
// Minimal until the HUD is built: nothing is drawn; the layers exist as
// state and start-up calls are noted in the log as "minimal: <call>".
#pragma once

#include <string>

// Configuration variables (declared over HudVars in ScorerSystem_minimal.cpp):
// | name             | type | flags | default | description                |
// |------------------|------|-------|---------|----------------------------|
// | StickGameAActive | int  | 0     | 0       | "Stick game A active"      |
// | StickGameBActive | int  | 0     | 0       | "Stick game B active"      |
// | PlayerCharName   | text | 0     | "Player"| "Player character name"    |
struct HudVars {
    int StickGameAActive = 0;
    int StickGameBActive = 0;
    std::string PlayerCharName = "Player";
    std::string PlayerCharNameDefault = "Player";
};
HudVars& GetHudVars();

class cScorer {
public:
    void StopMiniGames() { ++miniGameStops; }
    // The layer's own clock (a time source of the value modifiers).
    float GetTime() const { return time; }
    int miniGameStops = 0;
    float time = 0.0f;
};

// Focus and input handling of layer 0 for one world step.
void HudInputStep(float step);
int GetHudInputSteps();

void BuildScorerPosIndex();
bool InitScorerSystem();
void DoneScorerSystem();
bool HasScorerSystem();
// Layer 0..3; null outside or while the layers do not exist.
cScorer* GetScorerLayer(int layer);
void ReleaseAchievementPopup();
// The HUD's own notice for achievement n (nothing while the HUD is disabled).
void ShowAchievementPopup(int n);
// The achievement the last notice was for, 0 when none shows.
int GetShownAchievementPopup();
// Frame callbacks of render slots 1 and 2.
void ScorerDrawLayersBack();
void ScorerDrawLayersFront();

// The board war game (exists only once a script created it).
bool WarGameExists();
void WarGameClose();
class WarGameManager {
public:
    // Null while no war game exists.
    static WarGameManager* GetInstance();
    bool IsRunning() const { return running; }
    void Update(float step) { (void)step; }
    bool running = false;
};
