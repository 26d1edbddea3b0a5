// The gameplay items of the HUD (mini-games, prompts, aim, weapon, ammo and
// team displays) as the HUD core meets them.
//
// Minimal until the mini-games are built: the fourteen kinds are items that
// draw nothing and have no stop of their own; the pad-prompt manager keeps
// stick values (0, 0) and counts its draws.
#pragma once

#include "hud/core/ScorerItem.h"

#include <string>

// Configuration variables (declared in MiniGames_minimal.cpp):
// | name             | type | flags | default                      | description            |
// |------------------|------|-------|------------------------------|------------------------|
// | StickGameAActive | int  | 0     | 0                            | "Stick game A active"  |
// | StickGameBActive | int  | 0     | 0                            | "Stick game B active"  |
// | HUDmgPath        | text | 0     | "2D/HUD/HUDpcmg.alpha.tga"   | "HUD minigames path"   |
struct MiniGameVars {
    int StickGameAActive = 0;
    int StickGameBActive = 0;
    std::string HUDmgPath = "2D/HUD/HUDpcmg.alpha.tga";
    std::string HUDmgPathDefault = "2D/HUD/HUDpcmg.alpha.tga";
};
MiniGameVars& GetMiniGameVars();

// Set by a mini-game that showed its area prompt this frame; the layer
// update clears it.
extern bool MiniGameAreaPromptShown;

// The stick games' shared timer (0 until the stick games are built) and
// whether the player is held in a grip animation (false until then).
float StickGameSharedTimer();
bool IsPlayerInGripAnimation();

// A mini-game kind of the factory: draws nothing yet.
class cMiniGameItem : public cScorerItem {
public:
    explicit cMiniGameItem(const char* kind) : m_kind(kind) {}
    void Render(int) override {}
    const char* Kind() const { return m_kind; }

private:
    const char* m_kind;
};
// The kind's item when the type name is one of the fourteen, else null.
cScorerItem* NewMiniGameItem(const char* type);

class CPadScorerManager {
public:
    static CPadScorerManager* GetInstance();
    // Deletes the singleton (layer reset); the next GetInstance makes a new one.
    static void DeleteInstance();
    static bool Exists();
    void GetStickValues(float* x, float* y) const {
        *x = 0;
        *y = 0;
    }
    void Draw() { ++draws; }
    int draws = 0;
};
