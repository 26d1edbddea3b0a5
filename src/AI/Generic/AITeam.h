// AI teams: named groups of AIs, and meta-teams (a second name several teams
// share; the game's enemies are "ENEMIES"). The team list is the level-wide
// singleton that makes and deletes teams, adds and removes members by entity
// name and answers the group queries of the AI code and the scripts.
//
// Member records and teams are script objects: a script handle on one turns
// invalid when it is deleted. Cursors and bookmarks are cleared whenever the
// record or team they point at goes.
#pragma once

#include "Global/Math/Vector.h"
#include "Global/Name.h"
#include "Global/Script/BaseScriptType.h"

#include <vector>

class cAI;
class cAITeam;
class cAITeamList;
class cEntity;

// The behaviour name that matches any behaviour in the nearest-member
// queries (compared by address: any other text, "" included, is compared).
extern const char* const AI_ANY_BEHAVIOUR;

class cAIInfoMemberTeam : public cBaseScriptType {
public:
    cAIInfoMemberTeam(cEntity* entity, cAI* ai, cAITeam* team);
    const char* GetTypeName() const override { return "AIInfoMemberTeam"; }
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;

    // Null once the entity is gone.
    cEntity* GetEntity() const;
    const char* GetEntityName() const { return m_entityName.c_str() ? m_entityName.c_str() : ""; }
    cAITeam* GetTeam() const { return m_team; }
    // The member's AI, null once it is gone.
    cAI* GetAI() const;

private:
    cWeakRef m_entity;
    cWeakRef m_ai;
    CName m_entityName;
    cAITeam* m_team;
};

class cAITeam : public cBaseScriptType {
public:
    cAITeam(const char* name, const char* metaTeam, cAITeamList* owner);
    ~cAITeam() override;
    cAITeam(const cAITeam&) = delete;
    cAITeam& operator=(const cAITeam&) = delete;

    const char* GetTypeName() const override { return "AITeam"; }
    const char* GetName() const { return m_name.c_str() ? m_name.c_str() : ""; }
    const char* GetMetaTeamName() const { return m_metaTeam.c_str() ? m_metaTeam.c_str() : ""; }
    int GetNumMembers() const { return int(m_members.size()); }

    bool Insert(const char* entityName);
    bool Delete(const char* entityName);
    // Null with a log line when absent.
    cAIInfoMemberTeam* Get(const char* entityName) const;
    cAIInfoMemberTeam* Find(const char* entityName) const;

    cAIInfoMemberTeam* GetFirstMember();
    cAIInfoMemberTeam* GetNextMember();
    cAIInfoMemberTeam* GetMemberAfter(const cAIInfoMemberTeam* member) const;
    void SaveCursor() { m_bookmark = m_cursor; }
    void RestoreCursor() { m_cursor = m_bookmark; }
    cAIInfoMemberTeam* GetMemberAt(int index) const;
    cAIInfoMemberTeam* GetRandomMember() const;
    bool Holds(const cAIInfoMemberTeam* member) const;

    // Script members and methods.
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    // Runs the "OnAttackAI" handler of the first member's entity list.
    void OnUnderAttack();

private:
    int IndexOf(const cAIInfoMemberTeam* member) const;

    CName m_name;
    CName m_metaTeam;
    std::vector<cAIInfoMemberTeam*> m_members; // the newest first
    cAIInfoMemberTeam* m_cursor;
    cAIInfoMemberTeam* m_bookmark;
    cAITeamList* m_owner;
};

// AI objects picked by a group query; the caller empties it.
struct cAIEntityList {
    std::vector<cAI*> ais;
};

class cAITeamList : public cBaseScriptType {
public:
    static cAITeamList* GetInstance();
    static bool Exists();
    // Deletes every team and the list (level reset).
    static void Destroy();

    const char* GetTypeName() const override { return "AITeamList"; }

    // Makes a team; null with a log line when the name is taken.
    cAITeam* Insert(const char* name, const char* metaTeam);
    bool Delete(const char* name);
    void DeleteAll();
    // Moves the cursor to the team found (or clears it).
    cAITeam* FindTeam(const char* name);
    bool AddMember(const char* team, const char* metaTeam, const char* entityName);
    bool DeleteMember(const char* team, const char* entityName);

    cAITeam* FirstMetaTeam(const char* meta);
    cAITeam* NextMetaTeam(const char* meta, const cAITeam* team);
    int GetNumMetaTeam(const char* meta) const;
    cAITeam* GetMetaTeamAt(const char* meta, int index) const;

    bool GetFirstMemberOfTeam(const char* meta, cAITeam** team, cAIInfoMemberTeam** member);
    bool GetNextMemberOfTeam(const char* meta, cAITeam* team, cAIInfoMemberTeam* member, cAITeam** outTeam,
                             cAIInfoMemberTeam** outMember);
    bool GetNextMemberCyclic(const char* meta, cAITeam* team, cAIInfoMemberTeam* member, cAITeam** outTeam,
                             cAIInfoMemberTeam** outMember);

    // Every member of the meta-team in the order of the walk above, without
    // moving any cursor.
    void GetMetaTeamMembers(const char* meta, std::vector<cAIInfoMemberTeam*>* out) const;

    void SaveBookMark();
    void RestoreBookMark();
    cAITeam* GetCursorTeam() const { return m_cursor; }

    void GetMembersByBehaviour(const char* meta, const char* behaviour, cAIEntityList* out, bool enabledOnly);
    int CountMembersByBehaviour(const char* meta, const char* behaviour, bool enabledOnly);
    void SetMembersActive(const char* meta, bool active);
    cEntity* GetMembRandMetaTeam(const char* meta);
    bool GetRandomMetaTeamMember(const char* meta, cAITeam** team, cAIInfoMemberTeam** member);

    // Each gives the nearest member entity's name, or "".
    const char* GetNearestMemberToPlayer(const char* meta, const char* behaviour, float radius, bool includeDisabled);
    const char* GetNearestMemberToPoint(const char* meta, const char* behaviour, float radius, const V3D& point);
    const char* GetNearestMemberToEntity(const char* meta, const char* behaviour, float radius, cEntity* entity);

    // What a team tells its list when it is being deleted.
    void ForgetTeam(const cAITeam* team);

private:
    cAITeamList() : m_cursor(nullptr), m_bookmark(nullptr) {}
    ~cAITeamList() override;
    const char* Nearest(const char* meta, const char* behaviour, float radius, const V3D& point,
                        const cEntity* skipped, bool includeDisabled);

    std::vector<cAITeam*> m_teams; // the newest first
    cAITeam* m_cursor;
    cAITeam* m_bookmark;
};

// The AI of an entity when it is the AI base, else null.
cAI* AIOfEntity(const cEntity* entity);
// The behaviour name of the AI ("" without one).
const char* AIBehaviourName(const cAI* ai);

// Takes the AI out of its team (on its death or destruction); a team left
// empty is deleted.
void AITeamLeave(cAI* ai);

// On the enemies ("ENEMIES") of that behaviour whose action class has the
// same name: set their life to 0, or delete them.
void KillEntitiesOfType(const char* name);
void DeleteEntitiesOfType(const char* name);

// Gives the world its walk over a team's members (the triggers' "SQUAD").
void InstallAITeamWorldServices();
