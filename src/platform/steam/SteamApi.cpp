// Routing of the platform-services calls to the active backend, and the
// registry of callback receivers.
#include "platform/steam/SteamApi.h"

#include "platform/steam/SteamLocalStore.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// Forwards each platform call to whichever backend is set, or to a local store built on first use
// when none is. Receivers add themselves to a shared list, and SteamAPI_RunCallbacks drains the
// backend's event queue and hands each event to the receivers registered for its id. The backend
// pointer is atomic; the receiver list has no lock.
SteamLocalStore& DefaultBackend() {
    static SteamLocalStore store;
    return store;
}

std::atomic<SteamMemoryBackend*> g_backend{nullptr};
std::vector<CCallbackBase*> g_receivers;

SteamMemoryBackend* Backend() {
    SteamMemoryBackend* b = g_backend.load(std::memory_order_acquire);
    return b ? b : &DefaultBackend();
}

} // namespace

CCallbackBase::~CCallbackBase() {
    Unregister();
}

// Registering again first removes the old entry, so a receiver is listed once and under one id.
void CCallbackBase::Register(int id) {
    if (m_registered)
        Unregister();
    m_id = id;
    m_registered = true;
    g_receivers.push_back(this);
}

void CCallbackBase::Unregister() {
    // A CCallback unregisters in its own destructor and again in the base one; the flag makes the
    // second call do nothing.
    if (!m_registered)
        return;
    m_registered = false;
    g_receivers.erase(std::remove(g_receivers.begin(), g_receivers.end(), this), g_receivers.end());
}

// Only the pointer is kept, so the caller still owns the backend and must keep it alive while it
// is set.
void SetSteamBackend(SteamMemoryBackend* backend) {
    g_backend.store(backend, std::memory_order_release);
}
SteamMemoryBackend* GetSteamBackend() {
    return Backend();
}

bool SteamAPI_Init() {
    return Backend()->Init();
}
void SteamAPI_Shutdown() {
    Backend()->Shutdown();
}

void SteamAPI_RunCallbacks() {
    SteamMemoryBackend* b = Backend();
    if (!b->IsRunning())
        return;
    SteamMemoryBackend::Event e;
    // A receiver registered during an event is not in that event's copy and is first considered
    // for the next one.
    while (b->PopEvent(&e)) {
        // A receiver may unregister others while it runs: walk a copy and
        // check each one is still registered.
        std::vector<CCallbackBase*> receivers = g_receivers;
        for (CCallbackBase* r : receivers) {
            if (r->GetId() == e.id && std::find(g_receivers.begin(), g_receivers.end(), r) != g_receivers.end())
                r->Run(&e.statsReceived);
        }
    }
}

ISteamUserStats* SteamUserStats() {
    return Backend()->UserStats();
}
ISteamUser* SteamUser() {
    return Backend()->User();
}
ISteamUtils* SteamUtils() {
    return Backend()->Utils();
}
ISteamRemoteStorage* SteamRemoteStorage() {
    return Backend()->RemoteStorage();
}
ISteamApps* SteamApps() {
    return Backend()->Apps();
}

void SteamAPI_SetMiniDumpComment(const char* comment) {
    Backend()->SetMiniDumpComment(comment);
}
void SteamAPI_WriteMiniDump(uint32_t code, void* context, uint32_t build) {
    Backend()->WriteMiniDump(code, context, build);
}
