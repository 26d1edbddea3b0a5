// Minimal named AI teams (see AITeamList.h).
#include "AI/Generic/AIObject/AITeamList.h"

#include <map>
#include <string>

namespace {
// Map entries stay in place as others are added, so team pointers remain valid until the teams are
// cleared.
std::map<std::string, cAITeamList>& Teams() {
    static std::map<std::string, cAITeamList> teams;
    return teams;
}
} // namespace

cAITeamList* FindAITeamList(const char* name) {
    auto it = Teams().find(name ? name : "");
    return it == Teams().end() ? nullptr : &it->second;
}

cAITeamList* CreateAITeamList(const char* name) {
    // An existing team is returned with its members, not emptied.
    return &Teams()[name ? name : ""];
}

void ClearAITeamLists() {
    Teams().clear();
}
