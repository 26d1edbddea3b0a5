// cAITeamList: a named team of AI characters (the squad that follows the
// player is "SQUAD").
//
// Minimal until the AI framework is built: a team exists only when made by
// CreateAITeamList, and its members are whatever its maker puts in the list
// (and takes out before they die).
#pragma once

#include <vector>

class cEntity;

struct cAITeamList {
    std::vector<cEntity*> members;
};

// Null when no team has the name.
cAITeamList* FindAITeamList(const char* name);
cAITeamList* CreateAITeamList(const char* name);
void ClearAITeamLists();
