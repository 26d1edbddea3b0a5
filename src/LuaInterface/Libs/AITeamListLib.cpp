// AITeamList library. Teams reach scripts as "AITeam" objects and members as
// "AIInfoMemberTeam" objects; both turn invalid in a script once deleted.
#include "LuaInterface/Libs/AITeamListLib.h"

#include "AI/Generic/AITeam.h"
#include "Entities/Entity.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaMachine.h"

#include <cstring>
#include <lua.hpp>

namespace {

// Fetches the list on every call and dereferences it without a test, so the handlers rely on
// GetInstance returning a list.
cAITeamList& Teams() {
    return *cAITeamList::GetInstance();
}

// Reads the single text argument that many handlers take. Handlers with more arguments call
// LuaReadArgs themselves with the full format.
const char* Text(lua_State* L) {
    const char* text = nullptr;
    LuaReadArgs(L, "s", &text);
    return text;
}

// The order is fixed as team, then member. NextMembMetaTeam expects the same pair back, in the
// same order, after the meta-team name.
int PushObjects(lua_State* L, cAITeam* team, cAIInfoMemberTeam* member) {
    return LuaPushResults(L, "oo", static_cast<cBaseScriptType*>(team), static_cast<cBaseScriptType*>(member));
}

int Create(lua_State* L) {
    const char *team = nullptr, *meta = nullptr;
    LuaReadArgs(L, "ss", &team, &meta);
    return LuaPushResults(L, "i", Teams().Insert(team, meta) ? 1 : 0);
}

int Delete(lua_State* L) {
    // The script gets the integer 1 or 0, not a boolean, and 0 is true in a Lua condition.
    return LuaPushResults(L, "i", Teams().Delete(Text(L)) ? 1 : 0);
}

int DeleteAll(lua_State* L) {
    // The text is read and then ignored: the deletion covers all teams whatever name is given.
    Text(L);
    Teams().DeleteAll();
    return LuaPushResults(L, "i", 1);
}

int FirstMembMetaTeam(lua_State* L) {
    const char* meta = Text(L);
    cAITeam* team = nullptr;
    cAIInfoMemberTeam* member = nullptr;
    // Both pointers are filled by the call and used only when it succeeds. On failure there are no
    // results, so both script variables become nil and a loop can end on that.
    if (!Teams().GetFirstMemberOfTeam(meta, &team, &member))
        return 0;
    return PushObjects(L, team, member);
}

int NextMembMetaTeam(lua_State* L) {
    const char* meta = nullptr;
    cBaseScriptType *teamObject = nullptr, *memberObject = nullptr;
    LuaReadArgs(L, "soo", &meta, &teamObject, &memberObject);
    cAITeam* team = dynamic_cast<cAITeam*>(teamObject);
    cAIInfoMemberTeam* member = dynamic_cast<cAIInfoMemberTeam*>(memberObject);
    // The position in this walk is the pair of objects the script hands back, not a cursor kept in
    // this library. A missing object or one of the wrong type casts to null and ends the walk
    // before the list is asked.
    if (!team || !member)
        return 0;
    cAITeam* nextTeam = nullptr;
    cAIInfoMemberTeam* next = nullptr;
    if (!Teams().GetNextMemberOfTeam(meta, team, member, &nextTeam, &next))
        return 0;
    return PushObjects(L, nextTeam, next);
}

// The walk steps through the members with the same calls as GetFirstMembTeam and GetNextMembTeam.
// These take no position, so the team keeps the place itself, and calling ViewTeam in the middle
// of such a loop moves it. The result is 1 even for an unknown team.
int ViewTeam(lua_State* L) {
    // The debug print of the members is not part of this build.
    if (cAITeam* team = Teams().FindTeam(Text(L)))
        for (cAIInfoMemberTeam* m = team->GetFirstMember(); m; m = team->GetNextMember()) {
        }
    return LuaPushResults(L, "i", 1);
}

int SaveBookMark(lua_State* L) {
    LuaReadArgs(L, "");
    // The list does the saving and reports nothing back, so the 1 below only tells the script that
    // the call was made. RestoreBookMark answers in the same way.
    Teams().SaveBookMark();
    return LuaPushResults(L, "i", 1);
}

int RestoreBookMark(lua_State* L) {
    LuaReadArgs(L, "");
    Teams().RestoreBookMark();
    return LuaPushResults(L, "i", 1);
}

int GetMembRandMetaTeam(lua_State* L) {
    cEntity* entity = Teams().GetMembRandMetaTeam(Text(L));
    // When no entity is found the script still receives a text, so the result is never nil.
    return LuaPushResults(L, "s", entity ? entity->GetName() : "");
}

int GetNumMetaTeam(lua_State* L) {
    return LuaPushResults(L, "i", Teams().GetNumMetaTeam(Text(L)));
}

// The argument order is team, meta-team, entity, while DeleteMember leaves out the meta-team and
// takes team and entity.
int InsertMember(lua_State* L) {
    const char *team = nullptr, *meta = nullptr, *entity = nullptr;
    LuaReadArgs(L, "sss", &team, &meta, &entity);
    return LuaPushResults(L, "i", Teams().AddMember(team, meta, entity) ? 1 : 0);
}

int DeleteMember(lua_State* L) {
    const char *team = nullptr, *entity = nullptr;
    LuaReadArgs(L, "ss", &team, &entity);
    return LuaPushResults(L, "i", Teams().DeleteMember(team, entity) ? 1 : 0);
}

// Starts a walk over one team by name, which GetNextMembTeam continues. An unknown team and a team
// without members give the same answer.
int GetFirstMembTeam(lua_State* L) {
    cAITeam* team = Teams().FindTeam(Text(L));
    cAIInfoMemberTeam* member = team ? team->GetFirstMember() : nullptr;
    return LuaPushResults(L, "s", member ? member->GetEntityName() : "");
}

int GetNextMembTeam(lua_State* L) {
    const char* name = Text(L);
    cAITeam* team = Teams().GetCursorTeam();
    // strcmp returns nonzero for different names. With the cursor on team "A", a call for "A" goes
    // on with that team directly, while a call for "B" looks "B" up first. The null test must come
    // first, as GetName needs a team.
    if (!team || std::strcmp(team->GetName(), name))
        team = Teams().FindTeam(name);
    cAIInfoMemberTeam* member = team ? team->GetNextMember() : nullptr;
    return LuaPushResults(L, "s", member ? member->GetEntityName() : "");
}

int Get(lua_State* L) {
    cAITeam* team = Teams().FindTeam(Text(L));
    // An unknown team gives no result, so the script gets nil and can test for it directly.
    return team ? LuaPushResults(L, "o", static_cast<cBaseScriptType*>(team)) : 0;
}

int FirstMetaTeam(lua_State* L) {
    cAITeam* team = Teams().FirstMetaTeam(Text(L));
    return team ? LuaPushResults(L, "o", static_cast<cBaseScriptType*>(team)) : 0;
}

int NextMetaTeam(lua_State* L) {
    const char* meta = nullptr;
    cBaseScriptType* object = nullptr;
    LuaReadArgs(L, "so", &meta, &object);
    cAITeam* given = dynamic_cast<cAITeam*>(object);
    // The walk continues from the team object the script passes in. Without a valid one the list
    // is not asked, and the script gets nil, as it does at the end of the walk.
    cAITeam* team = given ? Teams().NextMetaTeam(meta, given) : nullptr;
    return team ? LuaPushResults(L, "o", static_cast<cBaseScriptType*>(team)) : 0;
}

int SetMembersActive(lua_State* L) {
    const char* meta = nullptr;
    int flag = 0;
    LuaReadArgs(L, "si", &meta, &flag);
    // Only exactly 1 activates the members; 0, 2 and -1 all deactivate them.
    Teams().SetMembersActive(meta, flag == 1);
    return 0;
}

// The null pair marks the end of the list, so new entries go above it.
const luaL_Reg kAITeamListFunctions[] = {
    {"Create", Create},
    {"Delete", Delete},
    {"DeleteAll", DeleteAll},
    {"FirstMembMetaTeam", FirstMembMetaTeam},
    {"NextMembMetaTeam", NextMembMetaTeam},
    {"ViewTeam", ViewTeam},
    {"SaveBookMark", SaveBookMark},
    {"RestoreBookMark", RestoreBookMark},
    {"GetMembRandMetaTeam", GetMembRandMetaTeam},
    {"GetNumMetaTeam", GetNumMetaTeam},
    {"InsertMember", InsertMember},
    {"DeleteMember", DeleteMember},
    {"GetFirstMembTeam", GetFirstMembTeam},
    {"GetNextMembTeam", GetNextMembTeam},
    {"Get", Get},
    {"FirstMetaTeam", FirstMetaTeam},
    {"NextMetaTeam", NextMetaTeam},
    {"SetMembersActive", SetMembersActive},
    {nullptr, nullptr},
};

} // namespace

void LuaOpenAITeamListLib(lua_State* state) {
    LuaOpenLibrary(state, "AITeamList", kAITeamListFunctions);
}

// Only hands over the opener. The table is filled when LuaOpenAITeamListLib itself is called.
void LuaInstallAITeamListLibrary() {
    LuaSetLibraryOpener(LUA_LIB_AITeamList, LuaOpenAITeamListLib);
}
