// The HUD as the application shell sees it: the layers and their frame
// callbacks, the anchor index, the achievement notice, the HUD's input step
// and the war game.
//
// The input step and the achievement notice are minimal until their parts of
// the HUD are built: input steps are counted and the notice is kept.
#pragma once

#include "hud/core/Scorer.h"
#include "hud/core/ScorerPos.h"
#include "hud/core/ScorerVars.h"
#include "hud/minigames/MiniGames.h"
#include "hud/wargame/WarGame.h"

// Focus and input handling of layer 0 for one world step.
void HudInputStep(float step);
int GetHudInputSteps();

void ReleaseAchievementPopup();
// The HUD's own notice for achievement n (nothing while the HUD is disabled).
void ShowAchievementPopup(int n);
// The achievement the last notice was for, 0 when none shows.
int GetShownAchievementPopup();
