// The HUD as the application shell sees it: the layers and their frame
// callbacks, the anchor index, the achievement banner, the HUD's input step
// and the war game.
//
// The input step is minimal until its part of the HUD is built: input steps
// are counted.
#pragma once

#include "hud/core/Scorer.h"
#include "hud/core/ScorerPos.h"
#include "hud/core/ScorerVars.h"
#include "hud/items/AchievementBanner.h"
#include "hud/minigames/MiniGames.h"
#include "hud/wargame/WarGame.h"

// Focus and input handling of layer 0 for one world step.
void HudInputStep(float step);
int GetHudInputSteps();

// At level load: the achievement banner's item is deleted (the queue stays).
void ReleaseAchievementPopup();
