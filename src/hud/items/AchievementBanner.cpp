// The achievement banner's queue, its item and its three timed states.
#include "hud/items/AchievementBanner.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Language/Language.h"
#include "Main/Debug/DebugOutput.h"
#include "hud/ScorerSystem.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerDraw.h"
#include "hud/core/ScorerVars.h"
#include "platform/window/SystemInfo.h"

#include <cstdio>

namespace {

// Announces trophies one after another with a single HUD item. Numbers wait in a fixed array
// packed from the front, where 0 means free; queueing one creates the item when there is none and
// starts it when it is idle. From then on Render drives the state field by elapsed milliseconds
// and, once the slide out is over, takes the next number itself. When nothing was taken, the
// following Render marks the item for deletion. The global pointer is shared by these steps, and
// the destructor clears it.
int g_queue[kAchievementBannerQueue] = {};
cUnlockAchievementScorer* g_banner = nullptr;
uint32_t (*g_clock)() = nullptr;

uint32_t NowMs() {
    return g_clock ? g_clock() : PlatformTimeGetTime();
}

// The type is checked before the cast, so a missing variable or one of another type gives the
// fallback.
float FloatGvar(const char* name, float fallback) {
    cGvar* g = FindGvar(name);
    return g && g->GetType() == GVAR_TYPE_FLOAT ? static_cast<cFGvar*>(g)->GetValue() : fallback;
}

bool BoolGvar(const char* name) {
    cGvar* g = FindGvar(name);
    return g && g->GetType() == GVAR_TYPE_BOOL && static_cast<cBGvar*>(g)->GetValue();
}

// Eases the slide: 0 and 1 map to themselves and the speed is zero at both ends. For e = 0.25 it
// gives 0.0625 * 2.5 = 0.15625.
float Smooth(float e) {
    return e * e * (3.0f - 2.0f * e);
}

} // namespace

cUnlockAchievementScorer* GetAchievementBanner() {
    return g_banner;
}

const int* AchievementBannerQueue() {
    return g_queue;
}

void ClearAchievementBannerQueue() {
    for (int& n : g_queue)
        n = 0;
}

void SetAchievementBannerClock(uint32_t (*clock)()) {
    g_clock = clock;
}

void QueueAchievementBanner(int n) {
    for (int i = 0; i < kAchievementBannerQueue; ++i) {
        if (g_queue[i] != 0)
            continue;
        // The free slot found is the first one, so order of arrival is kept; the zero behind it
        // ends the list.
        g_queue[i] = n;
        if (i + 1 < kAchievementBannerQueue)
            g_queue[i + 1] = 0;
        break;
    }
    ShowNextAchievementBanner();
}

void ShowNextAchievementBanner() {
    if (g_queue[0] == 0)
        return;
    // A banner that marked itself for deletion is left to its layer.
    if (g_banner && g_banner->IsMarked())
        g_banner = nullptr;
    if (!g_banner) {
        cScorer* layer = GetScorerLayer(0);
        // Without a layer or an item the number stays in the queue and is tried again at the next
        // call.
        cScorerItem* item = layer ? layer->NewItem("AchievementUnlocked", "UnlockedAchievement", true, true) : nullptr;
        if (!item)
            return;
        g_banner = static_cast<cUnlockAchievementScorer*>(item);
        // The factory leaves this kind unlinked: the banner goes last in the
        // top-level chain, where the layer's second pass draws it.
        LockScorerLayer(0);
        // Walking the links rather than the items lets an empty chain and a filled one end in the
        // same assignment.
        ScorerLink* link = &layer->firstItem;
        while (*link)
            link = &(*link)->next;
        *link = item;
        UnlockScorerLayer(0);
    }
    // A running banner is left alone; Render picks the number up after the slide out.
    if (g_banner->state == 0)
        g_banner->StartNext();
}

void ReleaseAchievementBanner() {
    cUnlockAchievementScorer* banner = g_banner;
    if (!banner)
        return;
    // The layer's chain and its two remembered pointers must let go of the banner before it is
    // deleted, or the layer would follow a dead pointer.
    if (cScorer* layer = GetScorerLayer(banner->layer)) {
        LockScorerLayer(banner->layer);
        for (ScorerLink* link = &layer->firstItem; *link; link = &(*link)->next)
            if (*link == banner) {
                *link = banner->next;
                break;
            }
        if (layer->lastFound == banner)
            layer->lastFound = nullptr;
        if (layer->cursorItem == banner)
            layer->cursorItem = nullptr;
        UnlockScorerLayer(banner->layer);
    }
    banner->next = nullptr;
    delete banner;
}

void ReleaseAchievementPopup() {
    ReleaseAchievementBanner();
}

cUnlockAchievementScorer::cUnlockAchievementScorer() {
    outside = true;
    persistent = true;
    needRender = false;
    trophies = new CSprite2D("2D/Menu/dds/Trophies.dds", nullptr, 3, 0x10060);
    trophies->pivotX = trophies->pivotY = 0;
    trophies->scaleX = trophies->scaleY = 1.4f;
    trophies->colour = 0xFFFFFFFFu;
    plate = new CSprite2D("2D/Menu/dds/popup_achievements.dds", nullptr, 3, 0x10020);
    plate->pivotX = 1;
    plate->pivotY = 0;
    plate->scaleX = 0.83f;
    plate->scaleY = 1.0f;
    plate->colour = 0xFFFFFFFFu;
}

cUnlockAchievementScorer::~cUnlockAchievementScorer() {
    // A marked banner may already have been replaced by a newer one, whose pointer must survive
    // this deletion.
    if (g_banner == this)
        g_banner = nullptr;
    delete trophies;
    delete plate;
}

void cUnlockAchievementScorer::StartNext() {
    // The number leaves the queue before it is checked, so one below 1 is dropped and the state
    // stays 0.
    const int n = g_queue[0];
    for (int i = 0; i + 1 < kAchievementBannerQueue; ++i)
        g_queue[i] = g_queue[i + 1];
    g_queue[kAchievementBannerQueue - 1] = 0;
    if (n < 1)
        return;
    const char* text = GetLanguageText("Achievement_Unlocked", false);
    std::snprintf(heading, sizeof(heading), "%s", text ? text : "Achievement Unlocked!");
    char key[32];
    std::snprintf(key, sizeof(key), "Trophy%d_Title", n);
    text = GetLanguageText(key, false);
    std::snprintf(title, sizeof(title), "%s", text ? text : "");
    trophy = n;
    DebugPrintf("HUD: achievement banner %d \"%s\"\n", n, title);
    state = 1;
    startTime = lastRender = NowMs();
}

void cUnlockAchievementScorer::Render(int) {
    const uint32_t now = NowMs();
    // Unsigned subtraction stays right when the millisecond counter wraps.
    const uint32_t held = now - lastRender;
    lastRender = now;
    if (GetScorerVars().NoHUD != 0) {
        // The banner resumes where it was: the hidden time does not count.
        startTime += held;
        return;
    }
    if (state == 0) {
        MarkDelete();
        persistent = false;
        return;
    }
    const float aspect = BoolGvar("IsEyefinity") ? FloatGvar("PhysicalAspectRatio", 1.7777778f)
                                                 : FloatGvar("CameraAspectRatio", 1.7777778f);
    // The right screen edge in 480-high units: an aspect of 4:3 gives 640, 16:9 gives about 746.7.
    bannerX = (aspect * 480.0f - 640.0f) / 2.0f + 640.0f;
    // A slide takes 500 ms: after 250 ms e is 0.5, and the banner sliding in stands at 480 - 30 =
    // 450.
    float e = float(now - startTime) * 0.002f;
    if (state == 1) {
        if (e > 1.0f || e >= 0.99999f) {
            state = 2;
            startTime = now;
            e = 1.0f;
        }
        bannerY = 480.0f - 60.0f * Smooth(e);
    } else if (state == 2) {
        bannerY = 420.0f;
        if (now - startTime > 8000u) {
            state = 3;
            startTime = now;
        }
    } else {
        if (e > 1.0f)
            e = 1.0f;
        const float s = Smooth(e);
        bannerY = 420.0f + 60.0f * s;
        if (s >= 0.99999f) {
            // StartNext needs no idle frame in between: with a number waiting the state is 1 again
            // at once, otherwise it stays 0 for the next Render to see.
            state = 0;
            StartNext();
            return;
        }
    }
    plate->DrawAt(bannerX, bannerY);
    const float left = bannerX - 210.0f;
    // Without the font the plate and the trophy picture are still drawn.
    CFont2D* font = GetFontByName("MessageLittle");
    if (font) {
        DrawTextAroundGap(font, left + 60.0f, bannerY + 15.0f, heading, 0xFFFFFFFFu, 0, 0, true, 0);
        DrawTextAroundGap(font, left + 60.0f, bannerY + 36.0f, title, 0xFFC0C0C0u, 0, 0, true, 0);
    }
    trophies->DrawFrameAt(trophy, left + 8.0f, bannerY + 8.0f);
}
