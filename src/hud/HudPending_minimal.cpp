// The HUD parts not built yet: the input step and the achievement notice.
#include "Main/Debug/DebugOutput.h"
#include "hud/ScorerSystem.h"

namespace {
int g_achievementPopup = 0;
int g_hudInputSteps = 0;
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

void HudInputStep(float) {
    ++g_hudInputSteps;
}

int GetHudInputSteps() {
    return g_hudInputSteps;
}
