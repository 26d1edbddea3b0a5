// Minimal sample list (see SoundSamples.h).
#include "Sound/SoundSamples.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// The list is built on first use, so it exists even for a load made during static initialization.
std::vector<std::string>& Loaded() {
    static std::vector<std::string> loaded;
    return loaded;
}
} // namespace

void SoundBaseName(const char* path, char* out, int size) {
    if (!out || size <= 0)
        return;
    // Terminated first, so a null path yields an empty name.
    out[0] = 0;
    if (!path)
        return;
    const char* start = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            start = p + 1;
    // Searching from the base name ignores dots in folders: "fx.v2/step.wav" gives "step".
    const char* dot = std::strrchr(start, '.');
    size_t length = dot ? size_t(dot - start) : std::strlen(start);
    if (length > size_t(size - 1))
        length = size_t(size - 1);
    std::memcpy(out, start, length);
    out[length] = 0;
}

bool LoadSound(const char* path) {
    if (!path || !*path)
        return false;
    char base[256];
    SoundBaseName(path, base, sizeof(base));
    // Repeated loads add repeated entries, so two loads of one name need two releases.
    Loaded().emplace_back(base);
    return true;
}

void ReleaseSound(const char* baseName) {
    if (!baseName)
        return;
    auto& loaded = Loaded();
    for (auto it = loaded.begin(); it != loaded.end(); ++it)
        if (!strcasecmp(it->c_str(), baseName)) {
            // Removes one entry, then returns at once because erase invalidates the iterator.
            loaded.erase(it);
            return;
        }
}

int LoadedSoundCount() {
    return int(Loaded().size());
}

bool IsSoundLoaded(const char* baseName) {
    for (const std::string& s : Loaded())
        if (baseName && !strcasecmp(s.c_str(), baseName))
            return true;
    return false;
}
