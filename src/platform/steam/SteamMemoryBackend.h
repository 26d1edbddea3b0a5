// The in-memory platform-services backend.
//
// Keeps everything the game can observe (achievements, statistics, cloud
// files, the queued callbacks, the last crash-dump comment) and lets a test
// steer the service: a failing start, a logged-off user, missing
// interfaces, a statistics answer for another game or with an error code,
// failing file writes, files that read as empty a few times, overlay and
// shutdown events. SteamLocalStore derives from it and keeps the same state
// on disk.
#pragma once

#include "platform/steam/SteamApi.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class SteamMemoryBackend : public ISteamUserStats,
                           public ISteamUser,
                           public ISteamUtils,
                           public ISteamRemoteStorage,
                           public ISteamApps {
public:
    SteamMemoryBackend();
    virtual ~SteamMemoryBackend();

    virtual bool Init();
    virtual void Shutdown();
    bool IsRunning() const { return m_running; }

    // One queued callback; false when the queue is empty.
    struct Event {
        int id;
        union {
            UserStatsReceived statsReceived;
            UserStatsStored statsStored;
            UserAchievementStored achievementStored;
            GameOverlayActivated overlay;
            SteamShutdownNotice shutdown;
        };
    };
    bool PopEvent(Event* out);

    ISteamUserStats* UserStats() { return m_running && m_hasUserStats ? this : nullptr; }
    ISteamUser* User() { return m_running && m_hasUser ? this : nullptr; }
    ISteamUtils* Utils() { return m_running && m_hasUtils ? this : nullptr; }
    ISteamRemoteStorage* RemoteStorage() { return m_running && m_hasRemoteStorage ? this : nullptr; }
    ISteamApps* Apps() { return m_running && m_hasApps ? this : nullptr; }

    // Crash dumps: plain copies, safe inside a signal handler.
    virtual void SetMiniDumpComment(const char* comment);
    virtual void WriteMiniDump(uint32_t code, void* context, uint32_t build);
    const char* GetMiniDumpComment() const { return m_dumpComment; }
    int GetMiniDumpCount() const { return m_dumpCount; }
    uint32_t GetLastMiniDumpCode() const { return m_dumpCode; }
    uint32_t GetLastMiniDumpBuild() const { return m_dumpBuild; }

    // ISteamUserStats
    bool RequestCurrentStats() override;
    bool GetAchievement(const char* name, bool* achieved) override;
    const char* GetAchievementDisplayAttribute(const char* name, const char* key) override;
    bool SetAchievement(const char* name) override;
    bool ClearAchievement(const char* name) override;
    bool StoreStats() override;
    bool GetStat(const char* name, int32_t* value) override;
    bool SetStat(const char* name, int32_t value) override;
    // ISteamUser
    bool BLoggedOn() override { return m_loggedOn; }
    // ISteamUtils
    uint32_t GetAppID() override { return m_appId; }
    bool IsOverlayEnabled() override { return m_overlayEnabled; }
    // ISteamRemoteStorage
    bool FileWrite(const char* name, const void* data, int32_t size) override;
    int32_t FileRead(const char* name, void* buffer, int32_t capacity) override;
    bool FileExists(const char* name) override;
    int32_t GetFileSize(const char* name) override;
    bool FileDelete(const char* name) override;
    // ISteamApps
    const char* GetCurrentGameLanguage() override { return m_language.empty() ? nullptr : m_language.c_str(); }

    // Steering, for tests.
    void SetInitResult(bool ok) { m_initResult = ok; }
    void SetLoggedOn(bool on) { m_loggedOn = on; }
    void SetAppId(uint32_t id) { m_appId = id; }
    void SetInterfaces(bool userStats, bool user, bool utils, bool remoteStorage, bool apps);
    void SetOverlayEnabled(bool on) { m_overlayEnabled = on; }
    void SetLanguage(const char* language) { m_language = language ? language : ""; }
    // The answer to the next statistics requests: result code and game id
    // (0 = our own).
    void SetStatsAnswer(int result, uint64_t gameId) { m_statsResult = result, m_statsGameId = gameId; }
    void SetStoreResult(int result) { m_storeResult = result; }
    void SetFileWriteFails(bool fails) { m_writeFails = fails; }
    // The next n reads of an existing file read nothing.
    void SetEmptyReads(int n) { m_emptyReads = n; }
    void DefineAchievement(const char* name, const char* displayName, const char* description);
    void QueueOverlay(bool active);
    void QueueShutdownNotice();
    int GetRequestCount() const { return m_requestCount; }
    int GetStoreCount() const { return m_storeCount; }
    int GetFileReadCount() const { return m_fileReads; }

protected:
    struct Achievement {
        bool achieved = false;
        std::string displayName;
        std::string description;
    };
    void QueueEvent(const Event& e);
    // Stat records as kept by the store; the local store persists them.
    std::map<std::string, Achievement> m_achievements;
    std::map<std::string, int32_t> m_stats;
    std::mutex m_lock; // files and the event queue (the save thread uses files)
    std::atomic<bool> m_running;

private:
    std::deque<Event> m_events;
    std::map<std::string, std::vector<uint8_t>> m_files;
    std::vector<std::string> m_pendingStored;
    std::string m_language;
    bool m_initResult, m_loggedOn, m_overlayEnabled, m_writeFails;
    bool m_hasUserStats, m_hasUser, m_hasUtils, m_hasRemoteStorage, m_hasApps;
    uint32_t m_appId;
    int m_statsResult, m_storeResult;
    uint64_t m_statsGameId;
    int m_emptyReads, m_requestCount, m_storeCount, m_fileReads;
    char m_dumpComment[512];
    volatile int m_dumpCount;
    volatile uint32_t m_dumpCode, m_dumpBuild;
};
