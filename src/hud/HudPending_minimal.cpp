// The HUD parts not built yet: the input step.
#include "Main/Debug/DebugOutput.h"
#include "hud/ScorerSystem.h"

namespace {
int g_hudInputSteps = 0;
} // namespace

void HudInputStep(float) {
    ++g_hudInputSteps;
}

int GetHudInputSteps() {
    return g_hudInputSteps;
}
