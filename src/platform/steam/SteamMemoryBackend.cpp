// In-memory platform services: the state a real service would keep, held
// in maps, with callbacks queued until the pump delivers them.
#include "platform/steam/SteamMemoryBackend.h"

#include <cstring>

SteamMemoryBackend::SteamMemoryBackend()
    : m_running(false), m_initResult(true), m_loggedOn(true), m_overlayEnabled(true), m_writeFails(false),
      m_hasUserStats(true), m_hasUser(true), m_hasUtils(true), m_hasRemoteStorage(true), m_hasApps(true), m_appId(1),
      m_statsResult(1), m_storeResult(1), m_statsGameId(0), m_emptyReads(0), m_requestCount(0), m_storeCount(0),
      m_fileReads(0), m_dumpCount(0), m_dumpCode(0), m_dumpBuild(0) {
    m_dumpComment[0] = 0;
}

SteamMemoryBackend::~SteamMemoryBackend() = default;

bool SteamMemoryBackend::Init() {
    m_running = m_initResult;
    return m_running;
}

void SteamMemoryBackend::Shutdown() {
    m_running = false;
    std::lock_guard<std::mutex> lock(m_lock);
    m_events.clear();
}

void SteamMemoryBackend::SetInterfaces(bool userStats, bool user, bool utils, bool remoteStorage, bool apps) {
    m_hasUserStats = userStats;
    m_hasUser = user;
    m_hasUtils = utils;
    m_hasRemoteStorage = remoteStorage;
    m_hasApps = apps;
}

void SteamMemoryBackend::QueueEvent(const Event& e) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_events.push_back(e);
}

bool SteamMemoryBackend::PopEvent(Event* out) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_events.empty())
        return false;
    *out = m_events.front();
    m_events.pop_front();
    return true;
}

void SteamMemoryBackend::QueueOverlay(bool active) {
    Event e;
    std::memset(&e, 0, sizeof(e));
    e.id = GameOverlayActivated::k_iCallback;
    e.overlay.m_bActive = active ? 1 : 0;
    QueueEvent(e);
}

void SteamMemoryBackend::QueueShutdownNotice() {
    Event e;
    std::memset(&e, 0, sizeof(e));
    e.id = SteamShutdownNotice::k_iCallback;
    QueueEvent(e);
}

void SteamMemoryBackend::SetMiniDumpComment(const char* comment) {
    size_t i = 0;
    for (; comment && comment[i] && i + 1 < sizeof(m_dumpComment); ++i)
        m_dumpComment[i] = comment[i];
    m_dumpComment[i] = 0;
}

void SteamMemoryBackend::WriteMiniDump(uint32_t code, void*, uint32_t build) {
    m_dumpCode = code;
    m_dumpBuild = build;
    m_dumpCount = m_dumpCount + 1;
}

bool SteamMemoryBackend::RequestCurrentStats() {
    ++m_requestCount;
    if (!m_loggedOn)
        return false;
    Event e;
    std::memset(&e, 0, sizeof(e));
    e.id = UserStatsReceived::k_iCallback;
    e.statsReceived.m_nGameID = m_statsGameId ? m_statsGameId : m_appId;
    e.statsReceived.m_eResult = m_statsResult;
    QueueEvent(e);
    return true;
}

void SteamMemoryBackend::DefineAchievement(const char* name, const char* displayName, const char* description) {
    Achievement& a = m_achievements[name];
    a.displayName = displayName ? displayName : "";
    a.description = description ? description : "";
}

bool SteamMemoryBackend::GetAchievement(const char* name, bool* achieved) {
    if (!name || !achieved)
        return false;
    auto it = m_achievements.find(name);
    *achieved = it != m_achievements.end() && it->second.achieved;
    return true;
}

const char* SteamMemoryBackend::GetAchievementDisplayAttribute(const char* name, const char* key) {
    if (!name || !key)
        return "";
    auto it = m_achievements.find(name);
    if (it == m_achievements.end())
        return "";
    if (std::strcmp(key, "name") == 0)
        return it->second.displayName.empty() ? it->first.c_str() : it->second.displayName.c_str();
    if (std::strcmp(key, "desc") == 0)
        return it->second.description.c_str();
    return "";
}

bool SteamMemoryBackend::SetAchievement(const char* name) {
    if (!name || !name[0])
        return false;
    Achievement& a = m_achievements[name];
    if (!a.achieved)
        m_pendingStored.push_back(name);
    a.achieved = true;
    return true;
}

bool SteamMemoryBackend::ClearAchievement(const char* name) {
    if (!name)
        return false;
    auto it = m_achievements.find(name);
    if (it != m_achievements.end())
        it->second.achieved = false;
    return true;
}

bool SteamMemoryBackend::StoreStats() {
    ++m_storeCount;
    Event e;
    std::memset(&e, 0, sizeof(e));
    e.id = UserStatsStored::k_iCallback;
    e.statsStored.m_nGameID = m_appId;
    e.statsStored.m_eResult = m_storeResult;
    QueueEvent(e);
    for (const std::string& name : m_pendingStored) {
        std::memset(&e, 0, sizeof(e));
        e.id = UserAchievementStored::k_iCallback;
        e.achievementStored.m_nGameID = m_appId;
        std::strncpy(e.achievementStored.m_rgchAchievementName, name.c_str(),
                     sizeof(e.achievementStored.m_rgchAchievementName) - 1);
        QueueEvent(e);
    }
    m_pendingStored.clear();
    return m_storeResult == 1;
}

bool SteamMemoryBackend::GetStat(const char* name, int32_t* value) {
    if (!name || !value)
        return false;
    auto it = m_stats.find(name);
    if (it == m_stats.end())
        return false;
    *value = it->second;
    return true;
}

bool SteamMemoryBackend::SetStat(const char* name, int32_t value) {
    if (!name || !name[0])
        return false;
    m_stats[name] = value;
    return true;
}

bool SteamMemoryBackend::FileWrite(const char* name, const void* data, int32_t size) {
    if (!name || !name[0] || size < 0 || (size > 0 && !data))
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_writeFails)
        return false;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m_files[name].assign(p, p + size);
    return true;
}

int32_t SteamMemoryBackend::FileRead(const char* name, void* buffer, int32_t capacity) {
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_fileReads;
    if (!name || !buffer || capacity <= 0)
        return 0;
    auto it = m_files.find(name);
    if (it == m_files.end())
        return 0;
    if (m_emptyReads > 0) {
        --m_emptyReads;
        return 0;
    }
    int32_t n = static_cast<int32_t>(it->second.size()) < capacity ? static_cast<int32_t>(it->second.size()) : capacity;
    std::memcpy(buffer, it->second.data(), static_cast<size_t>(n));
    return n;
}

bool SteamMemoryBackend::FileExists(const char* name) {
    if (!name)
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    return m_files.count(name) != 0;
}

int32_t SteamMemoryBackend::GetFileSize(const char* name) {
    if (!name)
        return 0;
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_files.find(name);
    return it == m_files.end() ? 0 : static_cast<int32_t>(it->second.size());
}

bool SteamMemoryBackend::FileDelete(const char* name) {
    if (!name)
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    return m_files.erase(name) != 0;
}
