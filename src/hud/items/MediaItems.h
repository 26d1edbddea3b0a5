// The factory's video, achievement-banner, particle and pad-picture kinds.
#pragma once

class cScorerItem;

// The item of kind "Video", "UnlockedAchievement", "Particle" or "Pad" (any
// letter case), null for another kind.
cScorerItem* NewMediaScorerItem(const char* kind);
