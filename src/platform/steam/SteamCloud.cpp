// Cloud files: whole-file reads and writes in the platform's remote
// storage. Reads are bounded by the caller's buffer; a file that has a size
// but reads nothing (still arriving) is tried again, 10 times 500 ms apart;
// an empty file is answered at once.
#include "platform/steam/SteamServices.h"

#include "Main/Debug/DebugOutput.h"

bool IsCloudAvailable() {
    return SteamRemoteStorage() != nullptr;
}

int32_t CloudRead(const char* name, void* buffer, int32_t capacity) {
    ISteamRemoteStorage* rs = SteamRemoteStorage();
    if (!GetSteamVars().UseSteamCloud.load() || !rs || !name || !buffer || capacity < 0)
        return 0;
    int32_t got = 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
        bool exists = rs->FileExists(name);
        int32_t size = exists ? rs->GetFileSize(name) : 0;
        if (size > capacity) {
            DebugPrintf("WARNING : cloud file '%s' holds %d bytes, more than the %d expected\n", name,
                        static_cast<int>(size), static_cast<int>(capacity));
            return -1;
        }
        // An empty file has nothing more to arrive: only a file that has a
        // size but reads nothing is waited for.
        if (exists && size == 0) {
            DebugPrintf("WARNING : cloud file '%s' is empty\n", name);
            return 0;
        }
        got = rs->FileRead(name, buffer, size);
        if (got > 0 || !exists)
            break;
        SteamSleep(500);
    }
    return got;
}

bool CloudWrite(const char* name, const void* data, int32_t size) {
    ISteamRemoteStorage* rs = SteamRemoteStorage();
    if (!GetSteamVars().UseSteamCloud.load() || !rs || !name)
        return false;
    return rs->FileWrite(name, data, size);
}

int32_t CloudFileSize(const char* name) {
    ISteamRemoteStorage* rs = SteamRemoteStorage();
    if (!GetSteamVars().UseSteamCloud.load() || !rs || !name || !rs->FileExists(name))
        return -1;
    return rs->GetFileSize(name);
}

bool CloudDelete(const char* name) {
    ISteamRemoteStorage* rs = SteamRemoteStorage();
    if (!rs || !name || !rs->FileExists(name))
        return false;
    return rs->FileDelete(name);
}
