// The platform-services backend the game uses by default: no outside
// service, everything kept in the user's data folder.
//
//   <data>/Quellworks/DuskmireVyr/SteamCloud/<name>   cloud files
//   <data>/Quellworks/DuskmireVyr/SteamStats/userstats.txt
//                                   "achievement <name> 0|1" and
//                                   "stat <name> <value>" lines
//
// Hard saves and the main configuration live only in cloud files, so this
// is the game's save system: every file is replaced atomically and a
// damaged record line is skipped with a warning. Cloud names must be plain
// file names. Crash dumps become reports in the state folder.
#pragma once

#include "platform/steam/SteamMemoryBackend.h"

#include <string>

class SteamLocalStore : public SteamMemoryBackend {
public:
    bool Init() override;
    void WriteMiniDump(uint32_t code, void* context, uint32_t build) override;

    bool StoreStats() override;
    bool FileWrite(const char* name, const void* data, int32_t size) override;
    int32_t FileRead(const char* name, void* buffer, int32_t capacity) override;
    bool FileExists(const char* name) override;
    int32_t GetFileSize(const char* name) override;
    bool FileDelete(const char* name) override;

    const std::string& GetCloudFolder() const { return m_cloudFolder; }
    const std::string& GetStatsPath() const { return m_statsPath; }

private:
    bool CloudPath(const char* name, std::string* path) const;
    void LoadRecords();
    bool SaveRecords();

    std::string m_cloudFolder;
    std::string m_statsPath;
};
