// Start, pump and shutdown of the platform services and the statistics
// object that receives their callbacks.
#include "platform/steam/SteamServices.h"

#include "Main/Debug/DebugOutput.h"
#include "platform/crash/CrashHandler.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

namespace {

SteamVars g_vars;
const SteamAppHooks* g_hooks = nullptr;
int g_status = 0;
bool g_shutdownRequested = false;
CSteamCallbacks* g_stats = nullptr;
SteamAchievement g_table[kSteamAchievementCount];
uint32_t g_filterInstalledAt = 0;
bool g_savedPause = false;

const uint32_t kStatsRetryMs = 30000;
const uint32_t kFilterRefreshMs = 10000;

uint32_t SteadyMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
void SleepMs(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint32_t (*g_now)() = SteadyMs;

const char* const kApiNames[kSteamAchievementCount] = {
    "Trophy001", "Trophy002", "Trophy003", "Trophy004", "Trophy005", "Trophy006", "Trophy007", "Trophy008",
    "Trophy009", "Trophy010", "Trophy011", "Trophy012", "Trophy013", "Trophy014", "Trophy015", "Trophy016",
    "Trophy017", "Trophy018", "Trophy019", "Trophy020", "Trophy021", "Trophy022", "Trophy023", "Trophy024",
    "Trophy025", "Trophy026", "Trophy027", "Trophy028", "Trophy029", "Trophy030", "Trophy031", "Trophy032",
    "Trophy033", "Trophy034", "Trophy035", "Trophy036", "Trophy037", "Trophy038", "Trophy039", "Trophy040",
    "Trophy041", "Trophy042", "Trophy043", "Trophy044", "Trophy047", "Trophy048", "Trophy053"};

int StatusForCrash() {
    return g_status;
}
void CommentForCrash(const char* text) {
    SteamAPI_SetMiniDumpComment(text);
}
void DumpForCrash(uint32_t code, void* context, uint32_t build) {
    SteamAPI_WriteMiniDump(code, context, build);
}
const CrashDumpTarget kCrashTarget = {StatusForCrash, CommentForCrash, DumpForCrash};

void InstallFilter() {
    SetCrashDumpTarget(&kCrashTarget);
    InstallCrashExceptionFilter();
    g_filterInstalledAt = g_now();
}

void (*g_steamSleep)(uint32_t) = SleepMs;

} // namespace

void SteamSleep(uint32_t ms) {
    g_steamSleep(ms);
}

SteamVars& GetSteamVars() {
    return g_vars;
}
void SetSteamAppHooks(const SteamAppHooks* hooks) {
    g_hooks = hooks;
}
const SteamAppHooks* GetSteamAppHooks() {
    return g_hooks;
}

void SetSteamTimeHooks(uint32_t (*now)(), void (*sleepMs)(uint32_t ms)) {
    g_now = now ? now : SteadyMs;
    g_steamSleep = sleepMs ? sleepMs : SleepMs;
}

int AchievementNumberFromName(const char* apiName) {
    if (!apiName || std::strncmp(apiName, "Trophy", 6) != 0)
        return -1;
    const char* d = apiName + 6;
    if (!(d[0] >= '0' && d[0] <= '9' && d[1] >= '0' && d[1] <= '9' && d[2] >= '0' && d[2] <= '9' && d[3] == 0))
        return -1;
    return (d[0] - '0') * 100 + (d[1] - '0') * 10 + (d[2] - '0');
}

CSteamCallbacks::CSteamCallbacks(SteamAchievement* table, int count)
    : m_gameId(0), m_table(table), m_count(count), m_statsValid(false), m_lastRequest(g_now()),
      m_cbStatsReceived(this, &CSteamCallbacks::OnUserStatsReceived),
      m_cbStatsStored(this, &CSteamCallbacks::OnUserStatsStored),
      m_cbAchievementStored(this, &CSteamCallbacks::OnAchievementStored),
      m_cbOverlay(this, &CSteamCallbacks::OnOverlayActivated), m_cbShutdown(this, &CSteamCallbacks::OnSteamShutdown) {
    if (ISteamUtils* utils = SteamUtils())
        m_gameId = utils->GetAppID();
    if (SteamUserStats() && SteamUser() && SteamUser()->BLoggedOn())
        SteamUserStats()->RequestCurrentStats();
}

bool CSteamCallbacks::RequestStats() {
    m_lastRequest = g_now();
    if (!SteamUserStats() || !SteamUser() || !SteamUser()->BLoggedOn())
        return false;
    return SteamUserStats()->RequestCurrentStats();
}

bool CSteamCallbacks::SetAchievement(const char* apiName) {
    if (!m_statsValid || !SteamUserStats())
        return false;
    SteamUserStats()->SetAchievement(apiName);
    return SteamUserStats()->StoreStats();
}

void CSteamCallbacks::OnUserStatsReceived(UserStatsReceived* result) {
    if (result->m_nGameID != m_gameId)
        return;
    if (result->m_eResult != 1) {
        DebugPrintf("RequestStats - failed, %d\n", result->m_eResult);
        return;
    }
    DebugPrintf("Received stats and achievements from Steam\n");
    ISteamUserStats* stats = SteamUserStats();
    if (!stats)
        return;
    m_statsValid = true;
    SetAchievementClearPending(false);
    for (int i = 0; i < m_count; ++i) {
        SteamAchievement& a = m_table[i];
        stats->GetAchievement(a.apiName, &a.achieved);
        std::snprintf(a.displayName, sizeof(a.displayName), "%s",
                      stats->GetAchievementDisplayAttribute(a.apiName, "name"));
        std::snprintf(a.description, sizeof(a.description), "%s",
                      stats->GetAchievementDisplayAttribute(a.apiName, "desc"));
        int n = AchievementNumberFromName(a.apiName);
        if (a.achieved)
            SetAchievementBit(n);
        else
            ClearAchievementBit(n);
    }
    stats->GetStat("Version", &g_vars.SteamVersion);
}

void CSteamCallbacks::OnUserStatsStored(UserStatsStored* result) {
    if (result->m_nGameID != m_gameId)
        return;
    if (result->m_eResult == 1)
        DebugPrintf("Stored stats for Steam\n");
    else
        DebugPrintf("StatsStored - failed, %d\n", result->m_eResult);
}

void CSteamCallbacks::OnAchievementStored(UserAchievementStored* result) {
    if (result->m_nGameID == m_gameId)
        DebugPrintf("Stored Achievement for Steam\n");
}

void CSteamCallbacks::OnOverlayActivated(GameOverlayActivated* result) {
    bool active = result->m_bActive != 0;
    g_vars.SteamOverlayActivated = active;
    if (active) {
        g_savedPause = g_hooks && g_hooks->getPaused ? g_hooks->getPaused() : false;
        if (g_hooks && g_hooks->setPaused)
            g_hooks->setPaused(true);
        if (g_hooks && g_hooks->stopAllRumble)
            g_hooks->stopAllRumble();
        DebugPrintf("Steam overlay now active\n");
    } else {
        if (g_hooks && g_hooks->setPaused)
            g_hooks->setPaused(g_savedPause);
        if (g_savedPause && g_hooks && g_hooks->stopAllRumble)
            g_hooks->stopAllRumble();
        DebugPrintf("Steam overlay now inactive\n");
    }
}

void CSteamCallbacks::OnSteamShutdown(SteamShutdownNotice*) {
    g_shutdownRequested = true;
}

int GetSteamStatus() {
    return g_status;
}
bool WasSteamShutdownRequested() {
    return g_shutdownRequested;
}
CSteamCallbacks* GetSteamStats() {
    return g_stats;
}
const SteamAchievement* GetSteamAchievementTable() {
    return g_table;
}

bool SteamStartup() {
    InstallFilter();
    if (SteamAPI_Init()) {
        g_vars.SteamInitialized = true;
        g_status = 1;
        CreateSteamStats();
        return true;
    }
    g_status = 2;
    SteamShutdown();
    g_vars.IsSteamOverlayEnabled = false;
    return false;
}

void SteamFrame() {
    SteamAPI_RunCallbacks();
    uint32_t now = g_now();
    if (g_stats && !g_stats->AreStatsValid() && now - g_stats->GetLastRequestTime() > kStatsRetryMs)
        g_stats->RequestStats();
    if (now - g_filterInstalledAt > kFilterRefreshMs)
        InstallFilter();
}

void SteamShutdown() {
    if (g_status != 1)
        return;
    SteamAPI_Shutdown();
    DestroySteamStats();
    g_vars.SteamInitialized = false;
    // Nothing may reach the stopped services afterwards.
    g_status = 0;
}

void CreateSteamStats() {
    if (g_status != 1 || g_stats)
        return;
    for (int i = 0; i < kSteamAchievementCount; ++i) {
        std::memset(&g_table[i], 0, sizeof(g_table[i]));
        g_table[i].number = i + 1;
        g_table[i].apiName = kApiNames[i];
        g_table[i].achieved = false;
    }
    g_stats = new (std::nothrow) CSteamCallbacks(g_table, kSteamAchievementCount);
    g_vars.SteamAchievementsInitialized = g_stats != nullptr;
}

void DestroySteamStats() {
    delete g_stats;
    g_stats = nullptr;
}

const char* GetSteamGameLanguage() {
    if (g_status != 1 || !SteamApps())
        return nullptr;
    return SteamApps()->GetCurrentGameLanguage();
}

bool IsSteamOverlayActive() {
    return g_status == 1 && SteamUtils() && g_vars.SteamOverlayActivated;
}
