// The platform-services contract: start and shutdown, the callback pump,
// user statistics and achievements, remote-storage ("cloud") files, the
// overlay, the game's language and crash dumps, shaped after the calls the
// game makes. Two backends keep the state: SteamMemoryBackend (in memory,
// for tests; events can be injected) and SteamLocalStore (the default: cloud
// files and stat records under the user's data folder, written atomically).
// The interface accessors return null while the services are not running.
// Callbacks are queued by the backend and delivered by SteamAPI_RunCallbacks
// on the thread that calls it (the main thread).
#pragma once

#include <cstddef>
#include <cstdint>

// Callback payloads; k_iCallback is the id a receiver registers for.
struct UserStatsReceived {
    enum { k_iCallback = 1101 };
    uint64_t m_nGameID;
    int m_eResult; // 1 = OK
};
struct UserStatsStored {
    enum { k_iCallback = 1102 };
    uint64_t m_nGameID;
    int m_eResult;
};
struct UserAchievementStored {
    enum { k_iCallback = 1103 };
    uint64_t m_nGameID;
    char m_rgchAchievementName[128];
};
struct GameOverlayActivated {
    enum { k_iCallback = 331 };
    uint8_t m_bActive;
};
struct SteamShutdownNotice {
    enum { k_iCallback = 704 };
};

// A registered receiver of one callback id.
class CCallbackBase {
public:
    CCallbackBase() : m_id(0), m_registered(false) {}
    virtual ~CCallbackBase();
    CCallbackBase(const CCallbackBase&) = delete;
    CCallbackBase& operator=(const CCallbackBase&) = delete;
    virtual void Run(const void* payload) = 0;
    int GetId() const { return m_id; }

protected:
    void Register(int id);
    void Unregister();

private:
    int m_id;
    bool m_registered;
};

template <class T, class P> class CCallback : public CCallbackBase {
public:
    typedef void (T::*Func)(P* payload);
    CCallback(T* object, Func func) : m_object(object), m_func(func) { Register(P::k_iCallback); }
    ~CCallback() override { Unregister(); }
    void Run(const void* payload) override { (m_object->*m_func)(static_cast<P*>(const_cast<void*>(payload))); }

private:
    T* m_object;
    Func m_func;
};

class ISteamUserStats {
public:
    virtual bool RequestCurrentStats() = 0;
    virtual bool GetAchievement(const char* name, bool* achieved) = 0;
    // key "name" or "desc"; never null (an empty text when unknown).
    virtual const char* GetAchievementDisplayAttribute(const char* name, const char* key) = 0;
    virtual bool SetAchievement(const char* name) = 0;
    virtual bool ClearAchievement(const char* name) = 0;
    virtual bool StoreStats() = 0;
    virtual bool GetStat(const char* name, int32_t* value) = 0;
    virtual bool SetStat(const char* name, int32_t value) = 0;

protected:
    ~ISteamUserStats() = default;
};

class ISteamUser {
public:
    virtual bool BLoggedOn() = 0;

protected:
    ~ISteamUser() = default;
};

class ISteamUtils {
public:
    virtual uint32_t GetAppID() = 0;
    virtual bool IsOverlayEnabled() = 0;

protected:
    ~ISteamUtils() = default;
};

class ISteamRemoteStorage {
public:
    virtual bool FileWrite(const char* name, const void* data, int32_t size) = 0;
    // Reads at most capacity bytes; returns the number read.
    virtual int32_t FileRead(const char* name, void* buffer, int32_t capacity) = 0;
    virtual bool FileExists(const char* name) = 0;
    virtual int32_t GetFileSize(const char* name) = 0;
    virtual bool FileDelete(const char* name) = 0;

protected:
    ~ISteamRemoteStorage() = default;
};

class ISteamApps {
public:
    // Null when the services give no language.
    virtual const char* GetCurrentGameLanguage() = 0;

protected:
    ~ISteamApps() = default;
};

class SteamMemoryBackend;

// The backend behind every call (null restores the default local store).
// Not to be changed while the services run.
void SetSteamBackend(SteamMemoryBackend* backend);
SteamMemoryBackend* GetSteamBackend();

bool SteamAPI_Init();
void SteamAPI_Shutdown();
void SteamAPI_RunCallbacks();
ISteamUserStats* SteamUserStats();
ISteamUser* SteamUser();
ISteamUtils* SteamUtils();
ISteamRemoteStorage* SteamRemoteStorage();
ISteamApps* SteamApps();
// Both are called from a fatal-signal handler: they neither allocate nor lock.
void SteamAPI_SetMiniDumpComment(const char* comment);
void SteamAPI_WriteMiniDump(uint32_t code, void* context, uint32_t build);
