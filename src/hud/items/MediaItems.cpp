/*
 * Turns a kind name into a newly allocated item by trying the known names in turn; nothing here
 * keeps the pointer, so freeing the item falls to the caller.
 */
#include "hud/items/MediaItems.h"

#include "hud/items/AchievementBanner.h"
#include "hud/items/PadScorer.h"
#include "hud/items/ParticleScorer.h"
#include "hud/items/VideoScorer.h"

#include <strings.h>

cScorerItem* NewMediaScorerItem(const char* kind) {
    if (!kind)
        return nullptr;
    if (!strcasecmp(kind, "Video"))
        return new cVideoScorer;
    if (!strcasecmp(kind, "UnlockedAchievement"))
        return new cUnlockAchievementScorer;
    if (!strcasecmp(kind, "Particle"))
        return new cParticleScorer;
    if (!strcasecmp(kind, "Pad"))
        return new cPadScorer;
    return nullptr;
}
