// Local achievement state: two unlocked masks and two status masks (bit n
// of the first pair for n 0..31, bit n-32 of the second for 32..63) and the
// per-run flags 0..128 that keep a script from announcing an achievement
// twice in one run. Numbers outside those ranges are refused.
#include "platform/steam/SteamServices.h"

#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <cstring>

namespace {

// Keeps the local achievement bits, guards against repeated announcements in a run and passes
// unlocks on to the platform. UnlockTrophyOnce takes the run flag first, then UnlockAchievement
// sets the bit, tells the platform statistics and may show the game's popup. ResyncAchievements
// goes the other way and makes the local bits follow the platform's table. The masks live in the
// shared SteamVars, the run flags here.
bool g_runFlags[kAchievementRunFlags];
// While true, the next UnlockTrophyOnce empties the run flags before it tests its own.
bool g_clearPending = true;

uint32_t* UnlockedMask(int n) {
    SteamVars& v = GetSteamVars();
    return n < 32 ? &v.UnlockedAchievements1 : &v.UnlockedAchievements2;
}
uint32_t* StatusMask(int n) {
    SteamVars& v = GetSteamVars();
    return n < 32 ? &v.Achievements1Status : &v.Achievements2Status;
}
// Number 40 gives 40 & 31 = 8, so bit 8 of the second mask.
uint32_t Bit(int n) {
    return uint32_t(1) << (n & 31);
}

} // namespace

void SetAchievementClearPending(bool pending) {
    g_clearPending = pending;
}
bool IsAchievementClearPending() {
    return g_clearPending;
}
bool GetAchievementRunFlag(int n) {
    return n >= 0 && n < kAchievementRunFlags && g_runFlags[n];
}

// False means out of range or already unlocked. A fresh unlock clears the status bit, so its state
// starts at 1.
bool SetAchievementBit(int n) {
    if (n < 0 || n >= 64)
        return false;
    if (*UnlockedMask(n) & Bit(n))
        return false;
    *UnlockedMask(n) |= Bit(n);
    *StatusMask(n) &= ~Bit(n);
    return true;
}

void ClearAchievementBit(int n) {
    if (n >= 0 && n < kAchievementRunFlags)
        g_runFlags[n] = false;
    if (n >= 0 && n < 64)
        *UnlockedMask(n) &= ~Bit(n);
}

void ClearAllAchievementBits() {
    GetSteamVars().UnlockedAchievements1 = 0;
    GetSteamVars().UnlockedAchievements2 = 0;
}

// 0 is locked or out of range, 1 unlocked with the status bit clear, 2 unlocked with it set.
int GetAchievementState(int n) {
    if (n < 0 || n >= 64 || !(*UnlockedMask(n) & Bit(n)))
        return 0;
    return (*StatusMask(n) & Bit(n)) ? 2 : 1;
}

void SetAchievementStatus(int n, int value) {
    if (GetAchievementState(n) == 0)
        return;
    if (value == 1)
        *StatusMask(n) &= ~Bit(n);
    else
        *StatusMask(n) |= Bit(n);
}

bool UnlockAchievement(int n) {
    bool newly = SetAchievementBit(n);
    DebugPrintf("Achievement %d. Was %s\n", n, newly ? "LOCKED" : "UNLOCKED");
    if (GetSteamStatus() == 1) {
        if (!GetSteamStats())
            CreateSteamStats();
        // The platform is told even when the local bit was already set; number 7 is sent as
        // Trophy007.
        if (CSteamCallbacks* stats = GetSteamStats()) {
            char name[16];
            std::snprintf(name, sizeof(name), "Trophy%03d", n);
            stats->SetAchievement(name);
        }
    }
    // The game's own notice, unless the platform shows one of its own.
    const bool platformNotice = GetSteamStatus() == 1 && SteamUtils() && SteamUtils()->IsOverlayEnabled();
    if (newly && !platformNotice) {
        const SteamAppHooks* hooks = GetSteamAppHooks();
        if (hooks && hooks->showAchievementPopup)
            hooks->showAchievementPopup(n);
    }
    return newly;
}

bool UnlockTrophyOnce(int n) {
    if (n < 0 || n >= kAchievementRunFlags)
        return false;
    if (g_clearPending) {
        std::memset(g_runFlags, 0, sizeof(g_runFlags));
        g_clearPending = false;
    }
    if (g_runFlags[n])
        return false;
    g_runFlags[n] = true;
    return UnlockAchievement(n);
}

void ResyncAchievements() {
    CSteamCallbacks* stats = GetSteamStats();
    if (!stats || !stats->AreStatsValid())
        return;
    // Dropping the pending clear keeps the next UnlockTrophyOnce from wiping the run flags; the
    // loop resets them only for achievements the platform reports as not achieved.
    g_clearPending = false;
    for (int i = 0; i < stats->m_count; ++i) {
        int n = AchievementNumberFromName(stats->m_table[i].apiName);
        if (stats->m_table[i].achieved)
            SetAchievementBit(n);
        else
            ClearAchievementBit(n);
    }
}
