// The gameplay items of the HUD (mini-games, prompts, aim, weapon, ammo and
// team displays) as the HUD core meets them.
//
// Built: the drawing kit (MiniGameKit.h), the pad-prompt manager
// (PadPrompts.h), the turn-stick item (StickPrompt.h), the press games
// (PressGame.h), the shoulder-button speed game (SpecialSpeed.h), the
// quick-time event (QTEScorer.h), the squad displays (SquadDisplays.h), the
// mashing and holding struggles (ButtonGames.h), the stick struggles
// (StickGames.h) and the synchronised button struggle (SyncGame.h): every
// kind the factory names.
#pragma once

#include "hud/core/ScorerItem.h"
#include "hud/minigames/MiniGameKit.h"
#include "hud/minigames/PadPrompts.h"

#include <string>

// Configuration variables (the stick games' in StickGames.cpp, the others
// in MiniGames.cpp):
// | name                  | type | flags | default                    | description                              |
// |-----------------------|------|-------|----------------------------|------------------------------------------|
// | StickGameAActive      | int  | 0     | 0                          | "True if this type of minigame is active" |
// | StickGameBActive      | int  | 0     | 0                          | "True if this type of minigame is active" |
// | HUDmgPath             | text | 0     | "2D/HUD/HUDpcmg.alpha.tga" | "Bitmap for the HUD in mg"               |
// | PressGameType         | int  | 0     | 0                          | "0 = Moment Game,  1=Speed Game"         |
// | TurnStickScorerStatus | int  | 0     | 0                          | "Status of the turn the stick scorer..." |
// | CenterNodeMiniGame    | text | 0     | ""                         | "ENTITY=<entidad>#<nodo>"                |
struct MiniGameVars {
    int StickGameAActive = 0;
    int StickGameBActive = 0;
    std::string HUDmgPath = "2D/HUD/HUDpcmg.alpha.tga";
    std::string HUDmgPathDefault = "2D/HUD/HUDpcmg.alpha.tga";
    // -1 none, -2 the press game fully idle; the prompt manager's end sets -1.
    int PressGameType = 0;
    // Its sign picks the turn-stick item's turn; 0 shows nothing.
    int TurnStickScorerStatus = 0;
    std::string CenterNodeMiniGame;
    std::string CenterNodeMiniGameDefault;
};
MiniGameVars& GetMiniGameVars();

// The stick games' shared timer (their time left) and whether "Kestrel"
// plays a grip animation (StickGames.cpp).
float StickGameSharedTimer();
bool IsPlayerInGripAnimation();
// Registers the mini-games' per-level reset with the statistics manager's
// reset (once).
void InstallMiniGameResets();

// A mini-game kind of the factory not built yet: draws nothing.
class cMiniGameItem : public cScorerItem {
public:
    explicit cMiniGameItem(const char* kind) : m_kind(kind) {}
    void Render(int) override {}
    const char* Kind() const { return m_kind; }

private:
    const char* m_kind;
};
// The kind's item when the type name is one of the mini-game kinds, else null.
cScorerItem* NewMiniGameItem(const char* type);
