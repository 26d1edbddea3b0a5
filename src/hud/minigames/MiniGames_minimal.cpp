// The mini-game kinds not built yet, as items that draw nothing: none is
// left, every kind the factory names is built.
#include "hud/minigames/MiniGames.h"

cScorerItem* NewMinimalMiniGameItem(const char*) {
    return nullptr;
}
