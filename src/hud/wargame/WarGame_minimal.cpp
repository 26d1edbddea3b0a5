// No war game exists yet.
#include "hud/wargame/WarGame.h"

WarGameManager* WarGameManager::GetInstance() {
    return nullptr;
}

bool WarGameExists() {
    return false;
}

void WarGameClose() {}
