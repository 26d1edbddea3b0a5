// The mini-game kinds not built yet, as items that draw nothing.
#include "hud/minigames/MiniGames.h"

#include "Global/Gvar/Gvar.h"

#include <strings.h>

namespace {
MiniGameVars& M = GetMiniGameVars();
cIGvar StickGameAActiveGvar("StickGameAActive", &M.StickGameAActive, 0, "Stick game A active");
cIGvar StickGameBActiveGvar("StickGameBActive", &M.StickGameBActive, 0, "Stick game B active");

const char* const kKinds[] = {"StickGameA", "StickGameB", "SynchronizedGame", "AccumulationGame",
                              "MantainGame"};
} // namespace

float StickGameSharedTimer() {
    return 0;
}

bool IsPlayerInGripAnimation() {
    return false;
}

cScorerItem* NewMinimalMiniGameItem(const char* type) {
    for (const char* k : kKinds)
        if (type && !strcasecmp(type, k))
            return new cMiniGameItem(k);
    return nullptr;
}
