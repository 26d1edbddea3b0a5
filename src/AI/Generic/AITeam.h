// cAITeam: the team an AI belongs to, as the AI base sees it: its name and
// its meta-team's name.
//
// Minimal until the teams are built: no code makes a team, so an AI has
// none; leaving a team takes the entity out of the named team list.
#pragma once

#include "Global/Name.h"
#include "Global/Script/BaseScriptType.h"

class cAITeam : public cBaseScriptType {
public:
    const char* GetTypeName() const override { return "AITeam"; }
    const char* GetName() const { return name.c_str() ? name.c_str() : ""; }
    const char* GetMetaTeamName() const { return metaTeam.c_str() ? metaTeam.c_str() : ""; }
    CName name;
    CName metaTeam;
};

// Takes the entity out of the team of that name.
void AITeamDeleteMember(const char* teamName, const char* entityName);
