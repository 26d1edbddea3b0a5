// The unlocked-achievement banner: trophy numbers wait in a queue of 32 and
// are shown one at a time by one HUD item in layer 0, which slides up at the
// bottom-right corner, stays eight seconds and slides away.
//
// The item is made on demand and linked at the end of layer 0's top-level
// chain, so the layer's second drawing pass advances it; when idle it marks
// itself for the layer to delete. Its timing is the system millisecond clock,
// so it keeps moving while the game is paused.
#pragma once

#include "hud/core/ScorerItem.h"

#include <cstdint>

constexpr int kAchievementBannerQueue = 32;

// Puts n in the first free slot (dropped when all 32 wait), then shows the
// next entry when the banner is idle.
void QueueAchievementBanner(int n);
void ShowNextAchievementBanner();
// The level load's release: the banner item is unlinked and deleted.
void ReleaseAchievementBanner();
// The banner item, null when none exists.
class cUnlockAchievementScorer;
cUnlockAchievementScorer* GetAchievementBanner();
// The waiting numbers (0: free slot), in order from the first slot.
const int* AchievementBannerQueue();
void ClearAchievementBannerQueue();
// The millisecond clock the banner runs on (null: the system clock).
void SetAchievementBannerClock(uint32_t (*clock)());

class CSprite2D;

class cUnlockAchievementScorer : public cScorerItem {
public:
    cUnlockAchievementScorer();
    ~cUnlockAchievementScorer() override;

    void Render(int layer) override;
    // Takes the first queued number; numbers below 1 leave the banner idle.
    void StartNext();

    CSprite2D* trophies = nullptr;
    CSprite2D* plate = nullptr;
    float bannerX = 0, bannerY = 0;
    char heading[260] = "";
    char title[260] = "";
    int trophy = 0;
    int state = 0; // 0 idle, 1 sliding in, 2 showing, 3 sliding out
    uint32_t startTime = 0;
    uint32_t lastRender = 0;
};
