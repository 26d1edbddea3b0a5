// The mini-games' settings and the factory rows of their kinds.
#include "hud/minigames/MiniGames.h"

#include "AI/AIWorldManagers.h"
#include "Global/Gvar/Gvar.h"
#include "hud/minigames/ButtonGames.h"
#include "hud/minigames/PressGame.h"
#include "hud/minigames/QTEScorer.h"
#include "hud/minigames/SpecialSpeed.h"
#include "hud/minigames/SquadDisplays.h"
#include "hud/minigames/StickGames.h"
#include "hud/minigames/StickPrompt.h"
#include "hud/minigames/SyncGame.h"

#include <strings.h>

// Keeps the mini-games' settings in one shared object, ties four of its fields to named
// configuration variables and makes HUD items from type names. The object is a static inside its
// accessor, so it is built on the first request. The variables below take the addresses of its
// fields during static initialisation, and would otherwise depend on the order in which source
// files are initialised.
MiniGameVars& GetMiniGameVars() {
    static MiniGameVars vars;
    return vars;
}

namespace {
MiniGameVars& M = GetMiniGameVars();
cSGvar HUDmgPathGvar("HUDmgPath", &M.HUDmgPath, &M.HUDmgPathDefault, 0, "Bitmap for the HUD in mg");
cIGvar PressGameTypeGvar("PressGameType", &M.PressGameType, 0, "0 = Moment Game,  1=Speed Game");
cIGvar TurnStickScorerStatusGvar("TurnStickScorerStatus", &M.TurnStickScorerStatus, 0,
                                 "Status of the turn the stick scorer...");
cSGvar CenterNodeMiniGameGvar("CenterNodeMiniGame", &M.CenterNodeMiniGame, &M.CenterNodeMiniGameDefault, 0,
                              "ENTITY=<entidad>#<nodo>");
} // namespace

// Names match without regard to case, so "qte" gives the quick-time event; null and unknown names
// give null.
cScorerItem* NewMiniGameItem(const char* type) {
    if (!type)
        return nullptr;
    if (!strcasecmp(type, "TurnStick"))
        return new cTurnStickScorer;
    if (!strcasecmp(type, "PressGame"))
        return new cPressGameScorer;
    if (!strcasecmp(type, "SpeedExplodeGame"))
        return new cSpeedExplodeGame;
    if (!strcasecmp(type, "SpeedSpecial"))
        return new CSpecialSpeedMiniGame;
    if (!strcasecmp(type, "QTE"))
        return new cQTEScorer;
    // A null answer here is not final: the names after it are still tried.
    if (cScorerItem* squad = NewSquadDisplayItem(type))
        return squad;
    if (!strcasecmp(type, "AccumulationGame"))
        return new CPressAccumulationScorer;
    if (!strcasecmp(type, "MantainGame"))
        return new CPressMantainScorer;
    if (!strcasecmp(type, "StickGameA"))
        return new CStickGameScorerA;
    if (!strcasecmp(type, "StickGameB"))
        return new CStickGameScorerB;
    if (!strcasecmp(type, "SynchronizedGame"))
        return new CSynchronizedGameScorer;
    return nullptr;
}

void InstallMiniGameResets() {
    static bool installed = false;
    // Keeps a second call from adding the hook twice.
    if (installed)
        return;
    installed = true;
    AddAIStatsResetHook(AI_STATS_RESET_MINIGAMES, ResetMiniGameState);
}
