// AI teams, meta-teams and the team list (see AITeam.h).
#include "AI/Generic/AITeam.h"

#include "AI/Generic/AI.h"
#include "AI/Generic/AIBehaviour.h"
#include "Entities/CharacterNames.h"
#include "Entities/Entity.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "World/EntityList.h"
#include "World/World.h"
#include "World/WorldServices.h"

#include <algorithm>
#include <cstring>
#include <memory>

// An array of its own: a literal "" could share its address with others.
static const char g_anyBehaviour[1] = "";
const char* const AI_ANY_BEHAVIOUR = g_anyBehaviour;

namespace {

// Owned here: GetInstance makes the list on demand and Destroy deletes it.
cAITeamList* g_teamList = nullptr;

// Null equals nothing, not even another null, so lookups with a null name simply find nothing.
bool Same(const char* a, const char* b) {
    return a && b && !std::strcmp(a, b);
}

// Rand modulo the count, never modulo 0 (callers check for an empty set).
int RandomIndex(int count) {
    // The cast to unsigned comes before the modulo, so the index cannot be negative whatever Rand
    // returns.
    return count > 0 ? int(unsigned(Rand()) % unsigned(count)) : 0;
}

bool BehaviourMatches(const cAI* ai, const char* behaviour) {
    // The wildcard is known by its address, so callers must pass AI_ANY_BEHAVIOUR itself; any
    // other string is compared as a behaviour name.
    return behaviour == AI_ANY_BEHAVIOUR || Same(AIBehaviourName(ai), behaviour);
}

} // namespace

// Null for a null entity, for one without an AI and for one whose AI is not a cAI.
cAI* AIOfEntity(const cEntity* entity) {
    return entity ? dynamic_cast<cAI*>(entity->GetAIChar()) : nullptr;
}

const char* AIBehaviourName(const cAI* ai) {
    const cAIBehaviour* behaviour = ai ? ai->GetBehaviour() : nullptr;
    return behaviour ? behaviour->GetName() : "";
}

// --- member record ---

cAIInfoMemberTeam::cAIInfoMemberTeam(cEntity* entity, cAI* ai, cAITeam* team)
    : m_entity(entity), m_ai(static_cast<cBaseScriptType*>(static_cast<cAIComponent*>(ai))),
      m_entityName(entity ? entity->GetName() : ""), m_team(team) {}

cEntity* cAIInfoMemberTeam::GetEntity() const {
    // The constructor stores nothing but a cEntity in this reference, so the cast needs no check.
    return static_cast<cEntity*>(m_entity.Get());
}

cAI* cAIInfoMemberTeam::GetAI() const {
    return dynamic_cast<cAI*>(m_ai.Get());
}

bool cAIInfoMemberTeam::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (Same(name, "oEnt")) {
        // A write is accepted and ignored: scripts can read the entity of a record but not change
        // it.
        if (!set)
            *value = GetEntity();
        return true;
    }
    return cBaseScriptType::AccessObject(name, value, set);
}

// --- team ---

cAITeam::cAITeam(const char* name, const char* metaTeam, cAITeamList* owner)
    : m_name(name ? name : ""), m_metaTeam(metaTeam ? metaTeam : ""), m_cursor(nullptr), m_bookmark(nullptr),
      m_owner(owner) {}

cAITeam::~cAITeam() {
    // The list forgets the team first, so that its cursor, bookmark and team array do not point at
    // a team being torn down.
    if (m_owner)
        m_owner->ForgetTeam(this);
    std::vector<cAIInfoMemberTeam*> members;
    // The records move to a local array, so the team already looks empty while its members are
    // being released.
    members.swap(m_members);
    m_cursor = m_bookmark = nullptr;
    for (cAIInfoMemberTeam* m : members) {
        cAI* ai = m->GetAI();
        // An AI that has since joined another team keeps that one.
        if (ai && ai->GetTeam() == this)
            ai->SetTeam(nullptr);
        delete m;
    }
}

// Compares addresses only and does not read through the pointer, so a record that has already been
// deleted can be tested too.
int cAITeam::IndexOf(const cAIInfoMemberTeam* member) const {
    auto it = std::find(m_members.begin(), m_members.end(), member);
    return it == m_members.end() ? -1 : int(it - m_members.begin());
}

bool cAITeam::Holds(const cAIInfoMemberTeam* member) const {
    return member && IndexOf(member) >= 0;
}

cAIInfoMemberTeam* cAITeam::Find(const char* entityName) const {
    for (cAIInfoMemberTeam* m : m_members)
        if (Same(m->GetEntityName(), entityName))
            return m;
    return nullptr;
}

// Adds an entity of the world by name. It needs an AI that is in no team yet, this one included;
// each refusal is logged and returns false.
bool cAITeam::Insert(const char* entityName) {
    cWorld* world = GetWorld();
    cEntity* entity = world && entityName ? world->FindEntity(entityName) : nullptr;
    cAI* ai = AIOfEntity(entity);
    if (!ai) {
        DebugPrintfCh(DEBUG_CH_AI, "cAITeam::Insert-> Team: %s: %s no es una entidad con IA\n", GetName(),
                      entityName ? entityName : "");
        return false;
    }
    if (cAITeam* team = ai->GetTeam()) {
        DebugPrintfCh(DEBUG_CH_AI, "cAITeam::Insert-> Entidad: %s pertenece a Team: %s\n", entityName,
                      team->GetName());
        return false;
    }
    // The AI has no team at this point, so a hit is a record still held under the same name.
    if (Find(entityName)) {
        DebugPrintfCh(DEBUG_CH_AI, "cAITeam::Insert-> Team: %s ya contiene Miembro: %s\n", GetName(), entityName);
        return false;
    }
    // New members go to the front: after inserting A and then B the order is B, A, and the first
    // member is the latest one.
    m_members.insert(m_members.begin(), new cAIInfoMemberTeam(entity, ai, this));
    // The record and the AI's team pointer are set together; Delete and the destructor undo both.
    ai->SetTeam(this);
    return true;
}

// Removes the record but leaves an emptied team alive; cAITeamList::DeleteMember is what deletes
// the team as well.
bool cAITeam::Delete(const char* entityName) {
    cAIInfoMemberTeam* member = Find(entityName);
    if (!member) {
        DebugPrintfCh(DEBUG_CH_AI, "cAITeam::Delete-> Team: %s NO contiene Miembro: %s\n", GetName(),
                      entityName ? entityName : "");
        return false;
    }
    // The record is deleted below, so neither cursor may keep it. A cursor walk standing on this
    // member ends, as GetNextMember then returns null.
    if (m_bookmark == member)
        m_bookmark = nullptr;
    if (m_cursor == member)
        m_cursor = nullptr;
    m_members.erase(m_members.begin() + IndexOf(member));
    cAI* ai = member->GetAI();
    if (member->GetEntity() && ai && ai->GetTeam() == this)
        ai->SetTeam(nullptr);
    delete member;
    return true;
}

// Find with a log line on a miss, for callers that expect the member to be there.
cAIInfoMemberTeam* cAITeam::Get(const char* entityName) const {
    cAIInfoMemberTeam* member = Find(entityName);
    if (!member)
        DebugPrintfCh(DEBUG_CH_AI, "cAITeam::Get-> Team: %s NO contiene Miembro: %s\n", GetName(),
                      entityName ? entityName : "");
    return member;
}

cAIInfoMemberTeam* cAITeam::GetFirstMember() {
    m_cursor = m_members.empty() ? nullptr : m_members.front();
    return m_cursor;
}

cAIInfoMemberTeam* cAITeam::GetNextMember() {
    // Once past the end the cursor is null and stays so until GetFirstMember starts again.
    m_cursor = m_cursor ? GetMemberAfter(m_cursor) : nullptr;
    return m_cursor;
}

cAIInfoMemberTeam* cAITeam::GetMemberAfter(const cAIInfoMemberTeam* member) const {
    const int i = IndexOf(member);
    // An unknown member has index -1 and gets null, the same answer as the last member.
    return i >= 0 && i + 1 < int(m_members.size()) ? m_members[i + 1] : nullptr;
}

cAIInfoMemberTeam* cAITeam::GetMemberAt(int index) const {
    return index >= 0 && index < int(m_members.size()) ? m_members[index] : nullptr;
}

cAIInfoMemberTeam* cAITeam::GetRandomMember() const {
    if (m_members.empty())
        return nullptr;
    return m_members[RandomIndex(int(m_members.size()))];
}

bool cAITeam::AccessInt(const char* name, int* value, bool set) {
    if (Same(name, "Num")) {
        // Read-only for scripts: a write is accepted and changes nothing.
        if (!set)
            *value = GetNumMembers();
        return true;
    }
    return cBaseScriptType::AccessInt(name, value, set);
}

bool cAITeam::AccessString(const char* name, const char** value, bool set) {
    if (Same(name, "Name")) {
        if (!set)
            *value = GetName();
        return true;
    }
    if (Same(name, "MetaTeam")) {
        // The meta-team is the one writable name: the list compares it on each query, so a write
        // moves the team to another group from the next query on.
        if (set)
            m_metaTeam = *value ? *value : "";
        else
            *value = GetMetaTeamName();
        return true;
    }
    return cBaseScriptType::AccessString(name, value, set);
}

bool cAITeam::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (Same(name, "oFirst")) {
        if (!set)
            *value = m_members.empty() ? nullptr : m_members.front();
        return true;
    }
    return cBaseScriptType::AccessObject(name, value, set);
}

// Runs the script functions oNext, oInd and OnUnderAttack. A name or argument list that fits none
// of them gives no result and returns 0.
int cAITeam::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    const bool next = Same(name, "oNext"), index = Same(name, "oInd"), attack = Same(name, "OnUnderAttack");
    // Without arguments the call only asks whether the name is known: 1 for the three names here,
    // the base class's answer for others.
    if (!args)
        return next || index || attack ? 1 : cBaseScriptType::CallFunction(name, args, state);
    // The letters must hold a terminator within their array before Match may read them as a
    // string.
    if (!std::memchr(args->letters, 0, sizeof(args->letters)))
        return 0;
    cScriptArgs in(args);
    if (next && in.Match("o")) {
        cBaseScriptType* object = nullptr;
        if (!in.ReadObject(&object))
            return 0;
        // Only a record of this very team is followed.
        cAIInfoMemberTeam* member = dynamic_cast<cAIInfoMemberTeam*>(object);
        // An object of another type casts to null, which Holds rejects too.
        if (!Holds(member))
            return 0;
        cAIInfoMemberTeam* after = GetMemberAfter(member);
        return after ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(after)) : 0;
    }
    if (index && in.Match("f")) {
        float at = 0.0f;
        // Written as a negated range so that NaN fails it as well. The index is cut toward zero:
        // with three members 2.9 gives the record at 2, -0.5 gives the one at 0, and 3.0 is
        // refused.
        if (!in.ReadFloat(&at) || !(at > -1.0f && at < float(m_members.size())))
            return 0;
        cAIInfoMemberTeam* member = GetMemberAt(int(at));
        return member ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(member)) : 0;
    }
    if (attack && in.Match("")) {
        // The team may no longer exist after this call, so nothing of it is used on the way out.
        OnUnderAttack();
        return 0;
    }
    return 0;
}

// Reports the attack through the front member: its entity names the entity list whose handler is
// called. If that member has no living entity or no AI in a team, nothing is reported.
void cAITeam::OnUnderAttack() {
    cEntity* entity = m_members.empty() ? nullptr : m_members.front()->GetEntity();
    cAI* ai = AIOfEntity(entity);
    cWorld* world = GetWorld();
    if (!ai || !ai->GetTeam() || !world)
        return;
    cEntityList* list = world->GetEntityList(entity->GetEntityListName());
    if (!list)
        return;
    // The handler may delete this team: everything it needs is copied first.
    const CName entityName(entity->GetName());
    const CName teamName(GetName());
    list->OnTeamUnderAttack(entityName.c_str(), teamName.c_str());
}

// --- team list ---

cAITeamList* cAITeamList::GetInstance() {
    if (!g_teamList)
        g_teamList = new cAITeamList;
    return g_teamList;
}

// Lets callers ask for the list without making one, which GetInstance would do.
bool cAITeamList::Exists() {
    return g_teamList != nullptr;
}

void cAITeamList::Destroy() {
    cAITeamList* list = g_teamList;
    // Emptied before the delete, so code that runs while the teams go sees Exists() as false. The
    // teams still reach the list through their own owner pointer.
    g_teamList = nullptr;
    delete list;
}

cAITeamList::~cAITeamList() {
    DeleteAll();
}

// Called by the team's destructor: it drops the references and deletes nothing.
void cAITeamList::ForgetTeam(const cAITeam* team) {
    m_teams.erase(std::remove(m_teams.begin(), m_teams.end(), team), m_teams.end());
    if (m_cursor == team)
        m_cursor = nullptr;
    if (m_bookmark == team)
        m_bookmark = nullptr;
}

// Team names are unique: a name already in use returns null, not the existing team. New teams go
// to the front, so walks meet the latest team first.
cAITeam* cAITeamList::Insert(const char* name, const char* metaTeam) {
    for (cAITeam* t : m_teams)
        if (Same(t->GetName(), name)) {
            DebugPrintfCh(DEBUG_CH_AI, "cAITeamList::Insert-> Team: %s ya está creada.\n", name);
            return nullptr;
        }
    cAITeam* team = new cAITeam(name, metaTeam, this);
    m_teams.insert(m_teams.begin(), team);
    return team;
}

bool cAITeamList::Delete(const char* name) {
    for (cAITeam* t : m_teams)
        if (Same(t->GetName(), name)) {
            delete t; // the team takes itself out of the list
            // The delete has changed m_teams, so the loop must not go on.
            return true;
        }
    DebugPrintfCh(DEBUG_CH_AI, "cAITeamList::Delete-> Team: %s NO existe.\n", name ? name : "");
    return false;
}

void cAITeamList::DeleteAll() {
    // Each destructor takes its team out of m_teams through ForgetTeam; that is what moves the
    // loop on and ends it.
    while (!m_teams.empty())
        delete m_teams.front();
    m_cursor = m_bookmark = nullptr;
}

cAITeam* cAITeamList::FindTeam(const char* name) {
    // The search moves the shared cursor, and a miss leaves it null. AddMember and DeleteMember go
    // through here, so they disturb a cursor walk too.
    m_cursor = nullptr;
    for (cAITeam* t : m_teams)
        if (Same(t->GetName(), name)) {
            m_cursor = t;
            break;
        }
    return m_cursor;
}

// The meta-team counts only when the team is made here; an existing team keeps its own.
bool cAITeamList::AddMember(const char* team, const char* metaTeam, const char* entityName) {
    cAITeam* found = FindTeam(team);
    if (!found)
        found = Insert(team, metaTeam);
    return found && found->Insert(entityName);
}

bool cAITeamList::DeleteMember(const char* team, const char* entityName) {
    cAITeam* found = FindTeam(team);
    if (!found) {
        DebugPrintfCh(DEBUG_CH_AI, "cAITeamList::DeleteMember-> Team: %s NO existe.\n", team ? team : "");
        return false;
    }
    if (!found->Delete(entityName))
        return false;
    // A team does not outlive its last member: pointers to it are dead after this call, and the
    // result is that of the team's deletion.
    if (found->GetNumMembers() == 0)
        return Delete(team);
    return true;
}

cAITeam* cAITeamList::FirstMetaTeam(const char* meta) {
    // Empty teams are passed over, so the team returned has a first member. A miss leaves the
    // cursor where it was.
    for (cAITeam* t : m_teams)
        if (Same(t->GetMetaTeamName(), meta) && t->GetNumMembers() > 0) {
            m_cursor = t;
            return t;
        }
    return nullptr;
}

cAITeam* cAITeamList::NextMetaTeam(const char* meta, const cAITeam* team) {
    auto it = std::find(m_teams.begin(), m_teams.end(), team);
    // The team is only looked up by address, so one that has left the list ends the walk without
    // being read.
    if (it == m_teams.end())
        return nullptr;
    for (++it; it != m_teams.end(); ++it)
        if (Same((*it)->GetMetaTeamName(), meta) && (*it)->GetNumMembers() > 0) {
            m_cursor = *it;
            return *it;
        }
    return nullptr;
}

// Empty teams count here and in GetMetaTeamAt alike, so indices 0 to count - 1 are all valid
// there.
int cAITeamList::GetNumMetaTeam(const char* meta) const {
    int n = 0;
    for (const cAITeam* t : m_teams)
        n += Same(t->GetMetaTeamName(), meta);
    return n;
}

cAITeam* cAITeamList::GetMetaTeamAt(const char* meta, int index) const {
    for (cAITeam* t : m_teams)
        if (Same(t->GetMetaTeamName(), meta) && index-- == 0)
            return t;
    return nullptr;
}

bool cAITeamList::GetFirstMemberOfTeam(const char* meta, cAITeam** team, cAIInfoMemberTeam** member) {
    cAITeam* first = FirstMetaTeam(meta);
    *team = first;
    *member = first ? first->GetFirstMember() : nullptr;
    return *member != nullptr;
}

bool cAITeamList::GetNextMemberOfTeam(const char* meta, cAITeam* team, cAIInfoMemberTeam* member, cAITeam** outTeam,
                                      cAIInfoMemberTeam** outMember) {
    *outTeam = nullptr;
    *outMember = nullptr;
    // The list is searched before Holds is called, because a team that was deleted meanwhile must
    // not be read.
    if (!team || std::find(m_teams.begin(), m_teams.end(), team) == m_teams.end() || !team->Holds(member))
        return false;
    // Members of the same team come first, then the next non-empty team of the meta-team: with
    // teams {a, b}, {} and {c} the walk gives a, b, c and then false.
    if (cAIInfoMemberTeam* after = team->GetMemberAfter(member)) {
        *outTeam = team;
        *outMember = after;
        return true;
    }
    cAITeam* next = NextMetaTeam(meta, team);
    if (!next)
        return false;
    *outTeam = next;
    *outMember = next->GetFirstMember();
    return *outMember != nullptr;
}

// Wraps to the first member after the last. A team or member that is no longer known also restarts
// at the first; false means that the meta-team has no members.
bool cAITeamList::GetNextMemberCyclic(const char* meta, cAITeam* team, cAIInfoMemberTeam* member, cAITeam** outTeam,
                                      cAIInfoMemberTeam** outMember) {
    return GetNextMemberOfTeam(meta, team, member, outTeam, outMember) ||
           GetFirstMemberOfTeam(meta, outTeam, outMember);
}

// Appends to what the vector already holds and leaves the cursors alone, unlike the walk with
// GetFirstMemberOfTeam.
void cAITeamList::GetMetaTeamMembers(const char* meta, std::vector<cAIInfoMemberTeam*>* out) const {
    for (const cAITeam* t : m_teams)
        if (Same(t->GetMetaTeamName(), meta))
            for (int i = 0; i < t->GetNumMembers(); ++i)
                out->push_back(t->GetMemberAt(i));
}

// There is one bookmark, so a second save replaces the first and saves cannot be nested.
void cAITeamList::SaveBookMark() {
    m_bookmark = m_cursor;
    if (m_bookmark)
        m_bookmark->SaveCursor();
}

void cAITeamList::RestoreBookMark() {
    // If the bookmarked team was deleted meanwhile, ForgetTeam has emptied the bookmark and the
    // cursor becomes null.
    m_cursor = m_bookmark;
    if (m_cursor)
        m_cursor->RestoreCursor();
}

void cAITeamList::GetMembersByBehaviour(const char* meta, const char* behaviour, cAIEntityList* out,
                                        bool enabledOnly) {
    cAITeam* team = nullptr;
    cAIInfoMemberTeam* member = nullptr;
    // The walk takes team and member by value, so the same variables can serve as input and
    // output. It moves the list's cursor.
    for (bool more = GetFirstMemberOfTeam(meta, &team, &member); more;
         more = GetNextMemberOfTeam(meta, team, member, &team, &member)) {
        cAI* ai = member->GetAI();
        // Compared by text alone: AI_ANY_BEHAVIOUR is no wildcard here, as it is in Nearest. The
        // list receives plain pointers, which are good only until an AI is deleted.
        if (ai && Same(AIBehaviourName(ai), behaviour) && (!enabledOnly || ai->IsEnabled()))
            out->ais.push_back(ai);
    }
}

int cAITeamList::CountMembersByBehaviour(const char* meta, const char* behaviour, bool enabledOnly) {
    cAIEntityList list;
    GetMembersByBehaviour(meta, behaviour, &list, enabledOnly);
    return int(list.ais.size());
}

void cAITeamList::SetMembersActive(const char* meta, bool active) {
    // SetActive runs script handlers: the members are picked first and each
    // entity is taken through a reference that empties when it dies.
    std::vector<std::unique_ptr<cWeakRef>> picked;
    for (cAITeam* t : m_teams)
        if (Same(t->GetMetaTeamName(), meta))
            for (int i = 0; i < t->GetNumMembers(); ++i)
                picked.emplace_back(new cWeakRef(t->GetMemberAt(i)->GetEntity()));
    // An entity that an earlier handler deleted gives null here and is skipped.
    for (auto& ref : picked)
        if (cEntity* e = static_cast<cEntity*>(ref->Get()))
            e->SetActive(active);
}

// Picks a team first and then a member, so members of small teams come up more often: with teams
// of one and four, about 1 in 2 against 1 in 8 each. From there it goes round until it meets an
// enabled AI with a living entity.
cEntity* cAITeamList::GetMembRandMetaTeam(const char* meta) {
    const int count = GetNumMetaTeam(meta);
    if (count <= 0)
        return nullptr;
    cAITeam* team = GetMetaTeamAt(meta, RandomIndex(count));
    // An empty team can be drawn too, and the answer is then null.
    cAIInfoMemberTeam* start = team ? team->GetRandomMember() : nullptr;
    if (!start)
        return nullptr;
    cAIInfoMemberTeam* member = start;
    do {
        cAI* ai = member->GetAI();
        if (ai && ai->IsEnabled() && member->GetEntity())
            return member->GetEntity();
        if (!GetNextMemberCyclic(meta, team, member, &team, &member))
            return nullptr;
    } while (member != start);
    return nullptr;
}

// The same two-stage draw without the search: the member may be disabled or its entity gone, which
// the caller has to check.
bool cAITeamList::GetRandomMetaTeamMember(const char* meta, cAITeam** team, cAIInfoMemberTeam** member) {
    const int count = GetNumMetaTeam(meta);
    *team = count > 0 ? GetMetaTeamAt(meta, RandomIndex(count)) : nullptr;
    *member = *team ? (*team)->GetRandomMember() : nullptr;
    return *member != nullptr;
}

const char* cAITeamList::Nearest(const char* meta, const char* behaviour, float radius, const V3D& point,
                                 const cEntity* skipped, bool includeDisabled) {
    // Distances stay squared throughout. A radius of 10 starts at 100, so a member at offset (6,
    // 0, 8) is just outside, while one at (3, 0, 4) is taken and lowers the limit to 25. On a tie
    // the member met first stays.
    float best = radius * radius;
    const char* name = "";
    cAITeam* team = nullptr;
    cAIInfoMemberTeam* member = nullptr;
    for (bool more = GetFirstMemberOfTeam(meta, &team, &member); more;
         more = GetNextMemberOfTeam(meta, team, member, &team, &member)) {
        cEntity* entity = member->GetEntity();
        cAI* ai = AIOfEntity(entity);
        // A non-null AI implies a non-null entity, which the position query below relies on.
        if (!ai || entity == skipped || !BehaviourMatches(ai, behaviour) || !(ai->IsEnabled() || includeDisabled))
            continue;
        V3D p;
        entity->GetPosition(&p);
        const V3D d = p - point;
        const float dist = d.x * d.x + d.y * d.y + d.z * d.z;
        if (dist < best) {
            best = dist;
            name = entity->GetName();
        }
    }
    return name;
}

const char* cAITeamList::GetNearestMemberToPlayer(const char* meta, const char* behaviour, float radius,
                                                  bool includeDisabled) {
    cWorld* world = GetWorld();
    // Distances are measured from player 0; without a world or that player the answer is the empty
    // string.
    cEntity* player = world ? world->GetPlayer(0) : nullptr;
    if (!player)
        return "";
    V3D p;
    player->GetPosition(&p);
    return Nearest(meta, behaviour, radius, p, nullptr, includeDisabled);
}

const char* cAITeamList::GetNearestMemberToPoint(const char* meta, const char* behaviour, float radius,
                                                 const V3D& point) {
    return Nearest(meta, behaviour, radius, point, nullptr, false);
}

const char* cAITeamList::GetNearestMemberToEntity(const char* meta, const char* behaviour, float radius,
                                                  cEntity* entity) {
    if (!entity)
        return "";
    V3D p;
    entity->GetPosition(&p);
    // The entity itself is skipped, since at distance 0 it would beat every other member.
    return Nearest(meta, behaviour, radius, p, entity, false);
}

// --- module operations ---

void AITeamLeave(cAI* ai) {
    cAITeam* team = ai ? ai->GetTeam() : nullptr;
    // With the list destroyed there is no record left to remove, and asking GetInstance would make
    // a new list.
    if (!team || !cAITeamList::Exists())
        return;
    for (int i = 0; i < team->GetNumMembers(); ++i) {
        cAIInfoMemberTeam* member = team->GetMemberAt(i);
        if (member->GetAI() == ai) {
            // By the member's own name: the entity may be gone already.
            const CName teamName(team->GetName());
            const CName entityName(member->GetEntityName());
            cAITeamList::GetInstance()->DeleteMember(teamName.c_str(), entityName.c_str());
            // The team may have been deleted along with its last member, so the loop must not
            // touch it again.
            return;
        }
    }
    // No record names this AI, so only its own pointer is left to clear.
    ai->SetTeam(nullptr);
}

namespace {

// The enemies of that behaviour, as references that empty when an entity
// dies: a death handler may delete entities, AIs or teams meanwhile.
std::vector<std::unique_ptr<cWeakRef>> EnemiesOfType(const char* name) {
    std::vector<std::unique_ptr<cWeakRef>> picked;
    // Asks first, so that a query does not create the team list.
    if (!cAITeamList::Exists() || !name)
        return picked;
    cAIEntityList list;
    cAITeamList::GetInstance()->GetMembersByBehaviour(CN_ENEMIES.c_str(), name, &list, false);
    for (cAI* ai : list.ais)
        picked.emplace_back(new cWeakRef(ai->GetEntity()));
    return picked;
}

// The callers pass the behaviour name they selected by, so an entity is hit only if its action
// class bears that name too. Null covers a dead entity, one without life and one of another class.
cWithLifeEntity* OfActionClass(cBaseScriptType* object, const char* name) {
    cEntity* entity = static_cast<cEntity*>(object);
    if (!entity || !entity->IsTypeHash(EntityType::WithLife))
        return nullptr;
    cWithLifeEntity* living = static_cast<cWithLifeEntity*>(entity);
    return Same(living->GetActClassName(), name) ? living : nullptr;
}

} // namespace

void KillEntitiesOfType(const char* name) {
    for (auto& ref : EnemiesOfType(name))
        if (cWithLifeEntity* living = OfActionClass(ref->Get(), name))
            living->SetLife(0);
}

void DeleteEntitiesOfType(const char* name) {
    // Removes the entities through Delete instead of setting their life to 0; the selection is the
    // same.
    for (auto& ref : EnemiesOfType(name))
        if (cWithLifeEntity* living = OfActionClass(ref->Get(), name))
            living->Delete();
}

void InstallAITeamWorldServices() {
    // The world reaches team members through this hook, by team name. FindTeam moves the list's
    // cursor, and members whose entity is gone are not visited.
    WorldServices().forEachAITeamMember = [](const char* team, void (*visit)(cEntity*, void*), void* user) {
        if (!cAITeamList::Exists() || !visit)
            return;
        cAITeam* found = cAITeamList::GetInstance()->FindTeam(team);
        for (int i = 0; found && i < found->GetNumMembers(); ++i)
            if (cEntity* e = found->GetMemberAt(i)->GetEntity())
                visit(e, user);
    };
}
