// The "AISpec" script library, second half: map checks and doors, smart
// objects, convex triggers, statistics and behaviour parameters, enemy
// queries on "ENEMIES", grenades and a few other AI services.
#include "AI/AIMapValidator.h"
#include "AI/Generic/AI.h"
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIConvexTrigger.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Generic/TriggerArea.h"
#include "AI/Specific/AICharSpec.h"
#include "AI/Specific/AIDoorManager.h"
#include "AI/Specific/AIGrenadeController.h"
#include "AI/Specific/AIMechanicalM.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "Actions/ActClass.h"
#include "Entities/ObjEntity.h"
#include "LuaInterface/Libs/AILib.h"
#include "LuaInterface/Libs/GameLibApp.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaMachine.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <lua.hpp>

namespace {

// Supplies the second half of the "AISpec" table, mainly wrappers around the map validator, the
// door, smart object, trigger, statistics and grenade managers, and the team list. Arguments
// arrive through LuaReadArgs; objects cross to Lua as cBaseScriptType pointers, with EntityOf
// narrowing them on the way in and Obj widening them on the way out. Lookups that find no object
// mostly push nil, while commands return nothing. Enemy queries work on the one team named here.
// LuaOpenAISpecLib2 is called by the first half's opener.
const char* const kEnemies = "ENEMIES";

// Does its work through the parameter type: a pointer to a derived class is converted to the base
// at the call, adjusting the address if the class layout needs it. Every "o" result here is passed
// through it, so LuaPushResults gets a real base pointer.
cBaseScriptType* Obj(cBaseScriptType* object) {
    return object;
}

// Gives null both for a null object and for a script object that is no entity.
cEntity* EntityOf(cBaseScriptType* object) {
    return dynamic_cast<cEntity*>(object);
}

// A missing world or a null name counts as not found.
cEntity* FindEntity(const char* name) {
    cWorld* world = GetWorld();
    return world && name ? world->FindEntity(name) : nullptr;
}

// A class list that does not exist yet is treated like an unknown class.
cActClass* FindActClass(const char* name) {
    cActClassList* list = GetActClassList();
    return list && name ? list->FindClass(name) : nullptr;
}

// Map checks and doors ----------------------------------------------------------------------------

int ValidateMap(lua_State* L) {
    LuaReadArgs(L, "");
    cAIMapValidator* v = cAIMapValidator::GetInstance();
    // Clearing comes before validating so that the output covers this run and not an earlier one
    // as well.
    v->ClearWarnings();
    v->ValidateMap();
    // In tool mode 1 the findings go to Report, in any other mode to PrintWarnings.
    if (LuaToolMode() == 1)
        v->Report();
    else
        v->PrintWarnings();
    return 0;
}

// Takes the same steps as ValidateMap, but the output goes through ReportAtLoad whatever the tool
// mode is.
int ValidateMapAtLoad(lua_State* L) {
    LuaReadArgs(L, "");
    cAIMapValidator* v = cAIMapValidator::GetInstance();
    v->ClearWarnings();
    v->ValidateMap();
    v->ReportAtLoad();
    return 0;
}

int AddGraphWarning(lua_State* L) {
    const char* text = "";
    float x = 0.0f, y = 0.0f, z = 0.0f;
    bool error = true;
    LuaReadArgs(L, "sfff|b", &text, &x, &y, &z, &error);
    cAIMapValidator::sWarning* w = cAIMapValidator::GetInstance()->AddWarning(cAIMapValidator::KIND_GRAPH, text);
    w->error = error;
    // A script gives a single position, so it is used for both points of the warning.
    cAIMapValidator::SetWarningPoints(w, V3D(x, y, z), V3D(x, y, z));
    return 0;
}

int CollidesWithGeom(lua_State* L) {
    // Missing names give no result rather than a script error.
    if (!lua_isstring(L, 1) || !lua_isstring(L, 2) || !lua_isstring(L, 3))
        return 0;
    const char *level = "", *name = "", *cls = "";
    float x = 0.0f, y = 0.0f, z = 0.0f;
    LuaReadArgs(L, "sssfff", &level, &name, &cls, &x, &y, &z);
    // The script names an actor class, not an entity. Its name and its ability to fly are taken
    // from the class found; for an unknown class there is no result, which differs from the 0 that
    // means no collision.
    const cActClass* actClass = FindActClass(cls);
    if (!actClass)
        return 0;
    const bool hit = cAIMapValidator::GetInstance()->CollidesWithGeom(level, name, actClass->GetName(),
                                                                      actClass->CanFly != 0, V3D(x, y, z));
    return LuaPushResults(L, "i", hit ? 1 : 0);
}

int IsInExclusionListTestGraph(lua_State* L) {
    const char *level = "", *name = "";
    LuaReadArgs(L, "ss", &level, &name);
    return LuaPushResults(L, "b", cAIMapValidator::GetInstance()->IsInExclusionList(level, name));
}

// The door commands take no arguments and return nothing, so one template serves opening, closing
// and restoring.
template <void (cAIDoorManager::*Call)()> int DoorCall(lua_State* L) {
    LuaReadArgs(L, "");
    (cAIDoorManager::GetInstance()->*Call)();
    return 0;
}

// Smart objects ---------------------------------------------------------------------------------

CSmartObjectManager* Smart() {
    return CSmartObjectManager::GetInstance();
}

int CreateSmartObject(lua_State* L) {
    LuaReadArgs(L, "");
    return LuaPushResults(L, "o", Obj(Smart()->CreateSmartObject()));
}

// Serves the smart object commands that take one text, which is an object name or a type depending
// on the method. The script name DeleteSmartObject is bound to DropSmartObjectByName.
template <void (CSmartObjectManager::*Call)(const char*)> int SmartByText(lua_State* L) {
    const char* text = "";
    LuaReadArgs(L, "s", &text);
    (Smart()->*Call)(text);
    return 0;
}

int DeActivateSmartObjects(lua_State* L) {
    LuaReadArgs(L, "");
    Smart()->DeActivateSmartObjects();
    return 0;
}

int GetSmartObjectByName(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    CSmartObject* o = Smart()->FindSmartObject(name);
    // The comma expression pushes nil and then yields 1, the number of results. Other lookups
    // below use the same form, so scripts get an explicit nil.
    return o ? LuaPushResults(L, "o", Obj(o)) : (lua_pushnil(L), 1);
}

// Goes through ReturnSmartObject, unlike DeleteSmartObject, and needs the object itself, hence the
// lookup first. An unknown name is ignored.
int DeleteSmartObjectAndEntity(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    if (CSmartObject* o = Smart()->FindSmartObject(name))
        Smart()->ReturnSmartObject(o);
    return 0;
}

int IsSecurePlaceForSmartObject(lua_State* L) {
    float x = 0.0f, y = 0.0f, z = 0.0f, a = 0.0f, b = 0.0f;
    bool flag = false;
    LuaReadArgs(L, "fffff|b", &x, &y, &z, &a, &b, &flag);
    // A static method, so the test does not need the manager object. The answer is the number 1 or
    // 0, and 0 counts as true in Lua.
    return LuaPushResults(L, "i", CSmartObjectManager::IsSecurePlaceForSmartObject(V3D(x, y, z), a, b, flag) ? 1 : 0);
}

// Leads from a script object to its AI; an object that is no entity and an entity without an AI
// both give null.
cAIObject* AIOf(cBaseScriptType* character) {
    cEntity* e = EntityOf(character);
    return e ? e->GetAIChar() : nullptr;
}

// The script gets nil when the object has no AI and also when no data is found; it can't tell the
// two apart.
int FindBestSmartObjectData(lua_State* L) {
    cBaseScriptType* character = nullptr;
    float a = 0.0f, b = 0.0f;
    LuaReadArgs(L, "off", &character, &a, &b);
    cAIObject* ai = AIOf(character);
    CSmartData* d = ai ? Smart()->FindSmartDataForEnemy(ai, a, b, true) : nullptr;
    return d ? LuaPushResults(L, "o", Obj(d)) : (lua_pushnil(L), 1);
}

// Differs from FindBestSmartObjectData only in the manager method it asks.
int FindBestSmartObjectDataIgnoringOwner(lua_State* L) {
    cBaseScriptType* character = nullptr;
    float a = 0.0f, b = 0.0f;
    LuaReadArgs(L, "off", &character, &a, &b);
    cAIObject* ai = AIOf(character);
    CSmartData* d = ai ? Smart()->FindBestSmartObjectDataIgnoringOwner(ai, a, b) : nullptr;
    return d ? LuaPushResults(L, "o", Obj(d)) : (lua_pushnil(L), 1);
}

// Works in two steps: the manager is told about the pair by name, and a character with a
// cAICharSpec AI is then also sent to the object's data. An unknown object stops the function
// before either step.
int GoToPickSmartObject(lua_State* L) {
    const char *objectName = "", *characterName = "";
    LuaReadArgs(L, "ss", &objectName, &characterName);
    CSmartObject* o = Smart()->FindSmartObject(objectName);
    if (!o)
        return 0;
    Smart()->GoToPickSmartObject(objectName, characterName);
    cEntity* e = FindEntity(characterName);
    // A character that is missing or has another kind of AI skips the second step; the manager
    // call above has been made all the same.
    auto* specialised = e ? dynamic_cast<cAICharSpec*>(e->GetAIChar()) : nullptr;
    if (specialised)
        if (CSmartData* d = o->FindSmartDataForEnemy(specialised))
            specialised->GoToSmartData(d, 1.0f, true);
    return 0;
}

int GetGraphSupportList(lua_State* L) {
    LuaReadArgs(L, "");
    std::vector<V3D> points;
    Smart()->GetGraphSupportList(&points);
    return 0;
}

// Convex triggers -------------------------------------------------------------------------------

CAIConvexTriggerList* Triggers() {
    return CAIConvexTriggerList::GetInstance();
}

int CreateConvexTrigger(lua_State* L) {
    cBaseScriptType* object = nullptr;
    LuaReadArgs(L, "o", &object);
    // A trigger is made from a cObjEntity; any other object a script passes gives nil.
    auto* entity = dynamic_cast<cObjEntity*>(object);
    CAIConvexTrigger* t = entity ? Triggers()->CreateConvexTrigger(entity) : nullptr;
    return t ? LuaPushResults(L, "o", Obj(t)) : (lua_pushnil(L), 1);
}

int DeleteConvexTrigger(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    Triggers()->DeleteConvexTrigger(name);
    return 0;
}

int GetConvexTriggerByName(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    CAIConvexTrigger* t = Triggers()->GetConvexTriggerByName(name);
    return t ? LuaPushResults(L, "o", Obj(t)) : (lua_pushnil(L), 1);
}

// Serves both trigger switches, for one trigger and for all of a type. Only the value 1 enables: 2
// or -1 disables just as 0 does.
template <void (CAIConvexTriggerList::*Call)(const char*, bool)> int EnableTrigger(lua_State* L) {
    const char* name = "";
    int flag = 0;
    LuaReadArgs(L, "si", &name, &flag);
    (Triggers()->*Call)(name, flag == 1);
    return 0;
}

// Statistics and parameters ---------------------------------------------------------------------

cAIStatisticsManager* Stats() {
    return cAIStatisticsManager::GetInstance();
}
// The behaviour parameters, not the attack settings that the function of this name returns in the
// first half.
cAIBehavParamManager* Params() {
    return cAIBehavParamManager::GetInstance();
}

int SetEntityMountedByPlayer(lua_State* L) {
    cBaseScriptType* object = nullptr;
    LuaReadArgs(L, "o", &object);
    Stats()->SetMountedEntity(EntityOf(object));
    return 0;
}

// The script gets nil while no mounted entity is set.
int GetEntityMountedByPlayer(lua_State* L) {
    LuaReadArgs(L, "");
    cEntity* e = Stats()->GetMountedEntity();
    return e ? LuaPushResults(L, "o", Obj(e)) : (lua_pushnil(L), 1);
}

int ClearEntityMountedByPlayer(lua_State* L) {
    LuaReadArgs(L, "");
    Stats()->ClearMountedEntity();
    return 0;
}

int GetTimePlayerCovering(lua_State* L) {
    LuaReadArgs(L, "");
    // The time returned is the statistics manager's blockTime field.
    return LuaPushResults(L, "f", double(Stats()->blockTime));
}

int GetTimeStampOf(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    return LuaPushResults(L, "f", double(Stats()->GetTimeStamp(name)));
}

// The script gives only the name and no time, so the value stored is up to the statistics manager;
// GetTimeStampOf asks for it under the same name.
int SetTimeStampOf(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    Stats()->SetTimeStamp(name);
    return 0;
}

// The order is section, name, value, minimum, maximum, and all five are required. Swapping the
// last three is not caught here, since they are all plain floats.
int SetBehavParamValue(lua_State* L) {
    const char *section = "", *name = "";
    float value = 0.0f, min = 0.0f, max = 0.0f;
    LuaReadArgs(L, "ssfff", &section, &name, &value, &min, &max);
    Params()->SetBehavParamValue(section, name, value, min, max);
    return 0;
}

// Does not check that the parameter exists. A script that must tell a missing parameter from a
// stored value asks IsBehavParamDefined first.
int GetBehavParamValue(lua_State* L) {
    const char *section = "", *name = "";
    LuaReadArgs(L, "ss", &section, &name);
    return LuaPushResults(L, "f", double(Params()->GetFloat(section, name)));
}

// Gives the script the whole section as an object, or nil if there is none of that name.
int GetBehavParamContainer(lua_State* L) {
    const char* section = "";
    LuaReadArgs(L, "s", &section);
    cAIBehavParamContainer* c = Params()->GetBehavParamContainer(section);
    return c ? LuaPushResults(L, "o", Obj(c)) : (lua_pushnil(L), 1);
}

int IsBehavParamDefined(lua_State* L) {
    const char *section = "", *name = "";
    LuaReadArgs(L, "ss", &section, &name);
    return LuaPushResults(L, "b", Params()->HasParam(section, name));
}

// For statistics methods without arguments or results. EndActionDebug is bound to DumpActionsLog,
// so ending the debug run is what calls the dump.
template <void (cAIStatisticsManager::*Call)()> int StatsCall(lua_State* L) {
    LuaReadArgs(L, "");
    (Stats()->*Call)();
    return 0;
}

// Enemy queries ---------------------------------------------------------------------------------

int FindNearestEnemyName(lua_State* L) {
    const char* behaviour = "";
    float distance = 0.0f;
    // The third argument is optional and counts as false when omitted; as with the triggers, only
    // 1 means true.
    int flag = 0;
    LuaReadArgs(L, "sf|i", &behaviour, &distance, &flag);
    const char* name = cAITeamList::GetInstance()->GetNearestMemberToPlayer(kEnemies, behaviour, distance, flag == 1);
    // The script gets a string in every case. No match is the empty string, which is true in Lua,
    // so scripts must compare with "" instead of testing the value.
    return LuaPushResults(L, "s", name ? name : "");
}

int GetNumberOfEntitiesOfType(lua_State* L) {
    const char* behaviour = "";
    LuaReadArgs(L, "s", &behaviour);
    return LuaPushResults(L, "i", cAITeamList::GetInstance()->CountMembersByBehaviour(kEnemies, behaviour, true));
}

// Wraps free functions that take one behaviour name. The row names in the table equal the
// functions they are bound to.
template <void (*Call)(const char*)> int ByBehaviour(lua_State* L) {
    const char* behaviour = "";
    LuaReadArgs(L, "s", &behaviour);
    Call(behaviour);
    return 0;
}

// Builds a Lua array of the names of team members with the given behaviour. Both name list
// functions end here and differ only in enabledOnly.
int PushNameList(lua_State* L, const char* behaviour, bool enabledOnly) {
    cAIEntityList list;
    cAITeamList::GetInstance()->GetMembersByBehaviour(kEnemies, behaviour, &list, enabledOnly);
    lua_newtable(L);
    int k = 0;
    for (cAI* ai : list.ais) {
        cEntity* e = ai ? ai->GetEntity() : nullptr;
        // A member without an entity still takes its place as an empty string, so the array has no
        // gaps: three members of which the second has no entity give "a", "", "c".
        lua_pushstring(L, e ? e->GetName() : "");
        // The counter is raised before use because Lua arrays start at 1. The name is on top of
        // the stack and the table at -2; the call pops the name, so the table is on top again for
        // the next round.
        lua_rawseti(L, -2, ++k);
    }
    list.ais.clear();
    return 1;
}

int GetActiveEnemyNameList(lua_State* L) {
    const char* behaviour = "";
    LuaReadArgs(L, "s", &behaviour);
    return PushNameList(L, behaviour, true);
}

// The optional flag has the opposite sense of enabledOnly. Left out, it is true and the list
// includes members that are not enabled; with false the result is the same as from
// GetActiveEnemyNameList.
int GetEnemyNameList(lua_State* L) {
    const char* behaviour = "";
    bool all = true;
    LuaReadArgs(L, "s|b", &behaviour, &all);
    return PushNameList(L, behaviour, !all);
}

// Grenades and other services ---------------------------------------------------------------------

// Scripts may hand over any object: one that is no entity (or one deleted
// since) changes nothing and is named in the log.
cEntity* GrenadeArg(lua_State* L, const char* function) {
    cBaseScriptType* object = nullptr;
    LuaReadArgs(L, "o", &object);
    cEntity* grenade = EntityOf(object);
    // The function name is needed only for this message, which lets a reader of the log see which
    // script call was at fault.
    if (!grenade)
        DebugPrintf("WARNING : AISpec.%s: the object is no entity\n", function);
    return grenade;
}

// The controller is called only with a real entity; GrenadeArg has already logged the other cases,
// so nothing more is done for them. RemoveGrenade follows the same pattern.
int AddGrenade(lua_State* L) {
    if (cEntity* grenade = GrenadeArg(L, "AddGrenade"))
        cAIGrenadeController::GetInstance()->AddGrenade(grenade);
    return 0;
}

int RemoveGrenade(lua_State* L) {
    if (cEntity* grenade = GrenadeArg(L, "RemoveGrenade"))
        cAIGrenadeController::GetInstance()->RemoveGrenade(grenade);
    return 0;
}

int HideGrenades(lua_State* L) {
    LuaReadArgs(L, "");
    cAIGrenadeController::GetInstance()->HideGrenades();
    return 0;
}

int InsertTelekObjMech(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    AIInsertTelekObjMech(name);
    return 0;
}

// The suffix keeps the wrapper apart from the free function EnableAreaTeamsTo that it calls;
// scripts see the name without it. Only 1 enables, any other number disables.
int EnableAreaTeamsToFn(lua_State* L) {
    int flag = 0;
    LuaReadArgs(L, "i", &flag);
    EnableAreaTeamsTo(flag == 1);
    return 0;
}

// Expects the name of an actor class, not of an entity in the world. An unknown class gives no
// result, so the script sees nil and not a height of 0.
int CalculateFloorDist(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    cActClass* cls = FindActClass(name);
    if (!cls)
        return 0;
    return LuaPushResults(L, "f", double(cls->GetRootToFloorHeight()));
}

// These rows land in the same "AISpec" table as those of the first half, so a name may appear in
// only one of the two. The null row ends the table.
const luaL_Reg kAISpec2[] = {
    {"ValidateMap", ValidateMap},
    {"ValidateMapAtLoad", ValidateMapAtLoad},
    {"AddGraphWarning", AddGraphWarning},
    {"CollidesWithGeom", CollidesWithGeom},
    {"IsInExclusionListTestGraph", IsInExclusionListTestGraph},
    {"OpenAllDoors", DoorCall<&cAIDoorManager::OpenAllDoors>},
    {"CloseAllDoors", DoorCall<&cAIDoorManager::CloseAllDoors>},
    {"RestoreAllDoors", DoorCall<&cAIDoorManager::RestoreAllDoors>},
    {"CreateSmartObject", CreateSmartObject},
    {"ActivateSmartObject", SmartByText<&CSmartObjectManager::ActivateSmartObject>},
    {"DeActivateSmartObject", SmartByText<&CSmartObjectManager::DeActivateSmartObject>},
    {"DeActivateSmartObjects", DeActivateSmartObjects},
    {"ActivateSmartObjectsOfType", SmartByText<&CSmartObjectManager::ActivateSmartObjectsOfType>},
    {"GetSmartObjectByName", GetSmartObjectByName},
    {"DeleteSmartObject", SmartByText<&CSmartObjectManager::DropSmartObjectByName>},
    {"DeleteSmartObjectAndEntity", DeleteSmartObjectAndEntity},
    {"DeleteSmartObjectsOfType", SmartByText<&CSmartObjectManager::DeleteSmartObjectsOfType>},
    {"IsSecurePlaceForSmartObject", IsSecurePlaceForSmartObject},
    {"FindBestSmartObjectData", FindBestSmartObjectData},
    {"FindBestSmartObjectDataIgnoringOwner", FindBestSmartObjectDataIgnoringOwner},
    {"GoToPickSmartObject", GoToPickSmartObject},
    {"GetGraphSupportList", GetGraphSupportList},
    {"CreateConvexTrigger", CreateConvexTrigger},
    {"DeleteConvexTrigger", DeleteConvexTrigger},
    {"GetConvexTriggerByName", GetConvexTriggerByName},
    {"EnableConvexTriggersOfType", EnableTrigger<&CAIConvexTriggerList::EnableConvexTriggersOfType>},
    {"EnableConvexTrigger", EnableTrigger<&CAIConvexTriggerList::EnableConvexTrigger>},
    {"SetEntityMountedByPlayer", SetEntityMountedByPlayer},
    {"GetEntityMountedByPlayer", GetEntityMountedByPlayer},
    {"ClearEntityMountedByPlayer", ClearEntityMountedByPlayer},
    {"GetTimePlayerCovering", GetTimePlayerCovering},
    {"GetTimeStampOf", GetTimeStampOf},
    {"SetTimeStampOf", SetTimeStampOf},
    {"SetBehavParamValue", SetBehavParamValue},
    {"GetBehavParamValue", GetBehavParamValue},
    {"GetBehavParamContainer", GetBehavParamContainer},
    {"IsBehavParamDefined", IsBehavParamDefined},
    {"StartActionDebug", StatsCall<&cAIStatisticsManager::StartActionDebug>},
    {"EndActionDebug", StatsCall<&cAIStatisticsManager::DumpActionsLog>},
    {"FindNearestEnemyName", FindNearestEnemyName},
    {"GetNumberOfEntitiesOfType", GetNumberOfEntitiesOfType},
    {"KillEntitiesOfType", ByBehaviour<KillEntitiesOfType>},
    {"DeleteEntitiesOfType", ByBehaviour<DeleteEntitiesOfType>},
    {"GetActiveEnemyNameList", GetActiveEnemyNameList},
    {"GetEnemyNameList", GetEnemyNameList},
    {"AddGrenade", AddGrenade},
    {"RemoveGrenade", RemoveGrenade},
    {"HideGrenades", HideGrenades},
    {"InsertTelekObjMech", InsertTelekObjMech},
    {"EnableAreaTeamsTo", EnableAreaTeamsToFn},
    {"CalculateFloorDist", CalculateFloorDist},
    {nullptr, nullptr},
};

} // namespace

// Gives access to the table for comparing its names with those from AISpecLib1Functions.
const luaL_Reg* AISpecLib2Functions() {
    return kAISpec2;
}

// Adds the rows to the "AISpec" table. LuaOpenAISpecLib calls it before it adds the name getters,
// so a function from here takes precedence over a getter of the same name.
void LuaOpenAISpecLib2(lua_State* state) {
    LuaOpenFiniteLibrary(state, "AISpec", kAISpec2);
}
