// The game's side of the platform services: start, per-frame pump and
// shutdown; the statistics object CSteamCallbacks and its callbacks; the 47
// achievements ("Trophy001".."Trophy044", "Trophy047", "Trophy048",
// "Trophy053") and the local unlocked/status masks that travel in the save
// block; the cloud-file layer used by the save thread and the configuration.
// An achievement's number n is the three digits of its name; every number
// is range-checked (masks 0..63, per-run flags 0..128). All of it runs on
// the main thread except the cloud calls, which the save thread also makes.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/steam/SteamApi.h"

// Configuration variables (declared over SteamVars in Global/Gvar/EngineSettings.cpp):
// | name                         | type | flags | default | description                                   |
// |------------------------------|------|-------|---------|-----------------------------------------------|
// | UseSteamCloud                | bool | 4     | true    | "Use Steam cloud"                             |
// | SteamInitialized             | bool | 0     | false   | "Steam has been initalized"                   |
// | SteamAchievementsInitialized | bool | 0     | false   | "Steam achievements data has been initalized" |
// | SteamOverlayActivated        | bool | 0     | false   | "SteamOverlay is visible"                     |
// | IsSteamOverlayEnabled        | bool | 0     | true    | "SteamOverlay can be activated"               |
// | SteamVersion                 | int  | 0     | 1       | "Number saved in Stat version on Steam"       |
// | ConfigVersion                | int  | 2     | 1       | "Number saved in config file"                 |
// | UnlockedAchievements1        | int  | 8     | 0       | "Achievements 1 unlocked"                     |
// | UnlockedAchievements2        | int  | 8     | 0       | "Achievements 2 unlocked"                     |
// | Achievements1Status          | int  | 8     | 0       | "Achievements 1 status"                       |
// | Achievements2Status          | int  | 8     | 0       | "Achievements 2 status"                       |
struct SteamVars {
    std::atomic<bool> UseSteamCloud{true}; // read by the save thread
    bool SteamInitialized = false;
    bool SteamAchievementsInitialized = false;
    bool SteamOverlayActivated = false;
    bool IsSteamOverlayEnabled = true;
    int32_t SteamVersion = 1;
    int32_t ConfigVersion = 1;
    uint32_t UnlockedAchievements1 = 0;
    uint32_t UnlockedAchievements2 = 0;
    uint32_t Achievements1Status = 0;
    uint32_t Achievements2Status = 0;
};
SteamVars& GetSteamVars();

// What the services need from the application, the pads and the HUD; the
// application installs these at start-up (null members are skipped).
struct SteamAppHooks {
    bool (*getPaused)();
    void (*setPaused)(bool paused);
    void (*stopAllRumble)();
    void (*showAchievementPopup)(int n);
};
void SetSteamAppHooks(const SteamAppHooks* hooks);
const SteamAppHooks* GetSteamAppHooks();

// Milliseconds clock and sleep used here (tests replace them; null restores).
void SetSteamTimeHooks(uint32_t (*now)(), void (*sleepMs)(uint32_t ms));
void SteamSleep(uint32_t ms);

const int kSteamAchievementCount = 47;
const int kAchievementRunFlags = 129;

struct SteamAchievement {
    int32_t number;      // entry index + 1
    const char* apiName; // "Trophy%03d"
    char displayName[128];
    char description[256];
    bool achieved;
};
// The achievement number of an API name ("Trophy053" -> 53), -1 if none.
int AchievementNumberFromName(const char* apiName);

class CSteamCallbacks {
public:
    CSteamCallbacks(SteamAchievement* table, int count);
    ~CSteamCallbacks() = default;
    CSteamCallbacks(const CSteamCallbacks&) = delete;
    CSteamCallbacks& operator=(const CSteamCallbacks&) = delete;

    bool RequestStats();
    bool SetAchievement(const char* apiName);
    bool AreStatsValid() const { return m_statsValid; }
    uint32_t GetLastRequestTime() const { return m_lastRequest; }
    uint64_t GetGameId() const { return m_gameId; }

    void OnUserStatsReceived(UserStatsReceived* result);
    void OnUserStatsStored(UserStatsStored* result);
    void OnAchievementStored(UserAchievementStored* result);
    void OnOverlayActivated(GameOverlayActivated* result);
    void OnSteamShutdown(SteamShutdownNotice* result);

private:
    friend void ResyncAchievements();
    uint64_t m_gameId;
    SteamAchievement* m_table;
    int m_count;
    bool m_statsValid;
    uint32_t m_lastRequest;
    CCallback<CSteamCallbacks, UserStatsReceived> m_cbStatsReceived;
    CCallback<CSteamCallbacks, UserStatsStored> m_cbStatsStored;
    CCallback<CSteamCallbacks, UserAchievementStored> m_cbAchievementStored;
    CCallback<CSteamCallbacks, GameOverlayActivated> m_cbOverlay;
    CCallback<CSteamCallbacks, SteamShutdownNotice> m_cbShutdown;
};

// 0 not started, 1 started, 2 failed.
int GetSteamStatus();
bool SteamStartup();
void SteamFrame();
void SteamShutdown();
void CreateSteamStats();
void DestroySteamStats();
CSteamCallbacks* GetSteamStats();
const SteamAchievement* GetSteamAchievementTable();
bool WasSteamShutdownRequested();

// Local achievement state.
bool SetAchievementBit(int n);
void ClearAchievementBit(int n);
void ClearAllAchievementBits();
int GetAchievementState(int n);
void SetAchievementStatus(int n, int value);
bool UnlockAchievement(int n);
bool UnlockTrophyOnce(int n);
void ResyncAchievements();
// While pending, the per-run flags are cleared by the next UnlockTrophyOnce
// (pending at start and again after every hard load).
void SetAchievementClearPending(bool pending = true);
bool IsAchievementClearPending();
// Per-run flag n (false outside 0..128).
bool GetAchievementRunFlag(int n);

// Cloud files; names are plain file names such as "Duskmire.profile".
bool IsCloudAvailable();
// Reads the whole file into buffer: the bytes read (0 when there is no file,
// no cloud, or cloud use is off), or -1 when the file is larger than capacity
// (nothing is read then).
int32_t CloudRead(const char* name, void* buffer, int32_t capacity);
bool CloudWrite(const char* name, const void* data, int32_t size);
int32_t CloudFileSize(const char* name);
bool CloudDelete(const char* name);

const char* GetSteamGameLanguage();
bool IsSteamOverlayActive();
