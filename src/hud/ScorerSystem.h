// The HUD as the application shell sees it: the layers and their frame
// callbacks, the anchor index, the achievement notice and the war game.
//
// The achievement notice is minimal until its part of the HUD is built: the
// notice is kept.
#pragma once

#include "hud/core/Scorer.h"
#include "hud/core/ScorerPos.h"
#include "hud/core/ScorerVars.h"
#include "hud/minigames/MiniGames.h"
#include "hud/wargame/WarGame.h"

void ReleaseAchievementPopup();
// The HUD's own notice for achievement n (nothing while the HUD is disabled).
void ShowAchievementPopup(int n);
// The achievement the last notice was for, 0 when none shows.
int GetShownAchievementPopup();
