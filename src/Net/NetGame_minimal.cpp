// Minimal network game state (see NetGame.h).
#include "Net/NetGame.h"

#include <string>
#include <strings.h>
#include <vector>

namespace {
// The function-local static is built on first use, so a call from another file's static
// initialiser still finds a table.
std::vector<std::string>& Resources() {
    static std::vector<std::string> table;
    return table;
}
} // namespace

int& NetConnectedPeers() {
    static int peers = 0;
    return peers;
}

bool& NetworkMode() {
    static bool on = false;
    return on;
}

// The returned index is the entry's position in the table, and names differing only in case share
// one entry. Offline it stores nothing and answers 0.
int AddResource(const char* name) {
    if (!NetworkMode())
        return 0;
    const char* text = name ? name : "";
    std::vector<std::string>& table = Resources();
    for (size_t i = 0; i < table.size(); ++i)
        if (!strcasecmp(table[i].c_str(), text))
            return int(i);
    if (table.size() >= 256)
        return -1;
    table.emplace_back(text);
    return int(table.size()) - 1;
}

// Looks the index up in the shared resource table; the pointer holds only until the table grows or
// is cleared.
const char* NetPlayerName(int index) {
    if (!NetworkMode())
        return "Offline";
    const std::vector<std::string>& table = Resources();
    return index >= 0 && index < int(table.size()) ? table[size_t(index)].c_str() : "";
}

void ClearNetResources() {
    Resources().clear();
}

V3D& NetPacketOrigin() {
    static V3D origin;
    return origin;
}
