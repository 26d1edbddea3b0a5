// The HUD as the application shell sees it: the layers and their frame
// callbacks, the anchor index, the achievement banner.
#pragma once

#include "hud/core/Scorer.h"
#include "hud/core/ScorerPos.h"
#include "hud/core/ScorerVars.h"
#include "hud/items/AchievementBanner.h"
#include "hud/minigames/MiniGames.h"

// At level load: the achievement banner's item is deleted (the queue stays).
void ReleaseAchievementPopup();
