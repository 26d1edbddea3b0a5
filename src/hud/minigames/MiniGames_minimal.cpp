// The mini-game kinds as items that draw nothing; the pad-prompt singleton.
#include "hud/minigames/MiniGames.h"

#include "Global/Gvar/Gvar.h"

#include <strings.h>

MiniGameVars& GetMiniGameVars() {
    static MiniGameVars vars;
    return vars;
}

bool MiniGameAreaPromptShown = false;

namespace {
MiniGameVars& M = GetMiniGameVars();
cIGvar StickGameAActiveGvar("StickGameAActive", &M.StickGameAActive, 0, "Stick game A active");
cIGvar StickGameBActiveGvar("StickGameBActive", &M.StickGameBActive, 0, "Stick game B active");
cSGvar HUDmgPathGvar("HUDmgPath", &M.HUDmgPath, &M.HUDmgPathDefault, 0, "HUD minigames path");
// The pad prompt that the traversal shows (text and seconds; -1 keeps it until changed).
cSGvar PressTapNowMessageGvar("PressTapNowMessage", "", 0, "Show the message desired...");
cFGvar PressTapNowRemainTimeGvar("PressTapNowRemainTime", -1.0f, 0, "Time to show de message...");

const char* const kKinds[] = {"PressGame",        "SpeedExplodeGame", "StickGameA",       "StickGameB",
                              "TurnStick",        "SpeedSpecial",     "SynchronizedGame", "AccumulationGame",
                              "MantainGame",      "Weapon",           "QTE",              "TeamStatus",
                              "Aim",              "Ammo"};

CPadScorerManager* g_padManager = nullptr;
} // namespace

float StickGameSharedTimer() {
    return 0;
}

bool IsPlayerInGripAnimation() {
    return false;
}

cScorerItem* NewMiniGameItem(const char* type) {
    for (const char* k : kKinds)
        if (type && !strcasecmp(type, k))
            return new cMiniGameItem(k);
    return nullptr;
}

CPadScorerManager* CPadScorerManager::GetInstance() {
    if (!g_padManager)
        g_padManager = new CPadScorerManager;
    return g_padManager;
}

void CPadScorerManager::DeleteInstance() {
    delete g_padManager;
    g_padManager = nullptr;
}

bool CPadScorerManager::Exists() {
    return g_padManager != nullptr;
}
