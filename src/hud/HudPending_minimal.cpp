// The HUD part not built yet: the achievement notice.
#include "Main/Debug/DebugOutput.h"
#include "hud/ScorerSystem.h"

namespace {
int g_achievementPopup = 0;
} // namespace

void ReleaseAchievementPopup() {
    g_achievementPopup = 0;
}

void ShowAchievementPopup(int n) {
    g_achievementPopup = n;
    DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: ShowAchievementPopup(%d)\n", n);
}

int GetShownAchievementPopup() {
    return g_achievementPopup;
}
