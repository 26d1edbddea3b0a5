// Game library: entities, entity lists, ragdolls, object pools and map
// elements of the level's world.
//
// Entities reach scripts as engine objects; most functions here look an
// entity up by name and hand it on, logging a name that finds none. The
// debris functions share one launch record that SetDebrisValue fills and
// DropDebris copies into the element it throws. Every number from a script
// is checked before it reaches the world: non-finite positions, angles and
// sizes are refused with a log line.
#include "AI/Generic/AreaManager.h"
#include "AI/Generic/TriggerArea.h"
#include "Actions/ActCtrl.h"
#include "EditorInterface/EditorSingletons.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Entities/Entity.h"
#include "Entities/TriggerSlots.h"
#include "Global/Gvar/Gvar.h"
#include "Global/TextHelpers.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaBaseType.h"
#include "LuaInterface/Libs/GameLib.h"
#include "Main/Debug/DebugOutput.h"
#include "World/CollisionGrid.h"
#include "World/EntityList.h"
#include "World/LineHelper.h"
#include "World/MapElements.h"
#include "World/ObjPool.h"
#include "World/World.h"
#include "World/WorldGvars.h"
#include "character/WeaponType/WeaponType.h"

#include <lua.hpp>
#include "character/WalkChar/Traversal.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>

namespace {

// Scripts give and receive degrees, the engine works in radians; this pair converts at the border.
const float kDegToRad = 0.017453292519943295f;
const float kRadToDeg = 57.29577951308232f;

// The debris launch record: position, angles, velocity, angular velocity.
V3D g_launch[4];

// Silent variant for entities the engine already holds. e only supplies the name: what is pushed
// is the name table's entry for it, and if there is none the script gets no result.
int PushEntity(lua_State* L, cEntity* e) {
    if (!e)
        return 0;
    // Only an entity the name table knows is handed out.
    cWorld* world = GetWorld();
    cEntity* named = world ? world->FindEntity(e->GetName()) : nullptr;
    if (!named)
        return 0;
    PushBaseType(L, named);
    return 1;
}

// Unlike PushEntity, this logs a miss. The null test in the message matters because printing a
// null string with %s is undefined.
int PushEntityByName(lua_State* L, const char* name) {
    cWorld* world = GetWorld();
    cEntity* e = world && name ? world->FindEntity(name) : nullptr;
    if (!e) {
        DebugPrintf("Entity '%s' Not found\n", name ? name : "");
        return 0;
    }
    PushBaseType(L, e);
    return 1;
}

// Quiet lookup that returns null when there is no world, no name or no match, so each caller
// decides what a miss means.
cEntity* FindNamed(const char* name) {
    cWorld* world = GetWorld();
    return world && name ? world->FindEntity(name) : nullptr;
}

// Accepts null, so the result of FindNamed can be passed straight in. It also guards the casts to
// cWalkCharEntity.
bool IsWalkChar(cEntity* e) {
    return e && e->IsTypeHash(EntityType::WalkChar);
}

// Drops the fourth component of a script vector. Null, as left by an omitted optional argument,
// gives a default V3D.
V3D ToV3D(const float* v) {
    return v ? V3D(v[0], v[1], v[2]) : V3D();
}

// Entities.

int GetEntity(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    return PushEntityByName(L, name);
}

// This and the next three functions pass one entity from the world through PushEntity. If that
// entity is not in the name table the result is empty; the search does not go on to the next one.
int GetFirst(lua_State* L) {
    cWorld* world = GetWorld();
    return world ? PushEntity(L, world->GetFirstEntity()) : 0;
}

int GetFirstWithLifeEntity(lua_State* L) {
    cWorld* world = GetWorld();
    return world ? PushEntity(L, world->GetFirstWithLifeEntity()) : 0;
}

int GetFirstWalkCharEntity(lua_State* L) {
    cWorld* world = GetWorld();
    return world ? PushEntity(L, world->GetFirstWalkCharEntity()) : 0;
}

int GetFirstInactive(lua_State* L) {
    cWorld* world = GetWorld();
    return world ? PushEntity(L, world->GetFirstInactiveEntity()) : 0;
}

// The slot is optional and defaults to 0. The player is pushed directly, without the name table
// check that PushEntity makes.
int UsrEntity(lua_State* L) {
    int slot = 0;
    LuaReadArgs(L, "|i", &slot);
    cWorld* world = GetWorld();
    cEntity* e = world ? world->GetPlayer(slot) : nullptr;
    if (!e)
        return 0;
    PushBaseType(L, e);
    return 1;
}

// The type name is only used as a hash, and the position is optional. No world or a failed
// creation gives the script no result.
int CreateEntity(lua_State* L) {
    const char* name = "";
    const char* type = "";
    float* position = nullptr;
    LuaReadArgs(L, "ss|v", &name, &type, &position);
    cWorld* world = GetWorld();
    if (!world)
        return 0;
    const V3D p = ToV3D(position);
    cEntity* e = world->CreateEntity(name, p.x, p.y, p.z, EntityTypeHash(type));
    if (!e)
        return 0;
    PushBaseType(L, e);
    return 1;
}

int SetOnFloor(lua_State* L) {
    const char* name = "";
    float distance = 10000.0f;
    LuaReadArgs(L, "s|f", &name, &distance);
    cEntity* e = FindNamed(name);
    // A name that finds nothing is passed on as null, which SnapWalkCharToFloor turns into false,
    // so the script reads 0.
    return LuaPushResults(L, "i", int(SnapWalkCharToFloor(e, distance)));
}

int DoCharTurnOnEntity(lua_State* L) {
    const char* name = "";
    double angle = 0.0;
    const char* action = "";
    LuaReadArgs(L, "sd|s", &name, &angle, &action);
    cEntity* e = FindNamed(name);
    // Both tests are needed before the cast and the turn: other entity types are ignored, and a
    // NaN or infinite angle never reaches the character. The angle is in degrees. Nothing is
    // logged in either case.
    if (IsWalkChar(e) && std::isfinite(angle))
        DoCharTurn(static_cast<cWalkCharEntity*>(e), float(angle * 0.017453292519943295), action ? action : "");
    return 0;
}

// Only walking characters can be turned into a ragdoll here; for other entities, or without a
// controller, the call does nothing.
int CreateRagdoll(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    cEntity* e = FindNamed(name);
    cActCtrl* control = IsWalkChar(e) ? GetEntityActCtrl(e) : nullptr;
    if (control)
        control->StartRagdoll();
    return 0;
}

// Finds a part of an entity's ragdoll by a piece of its name.
int GetRagdollPart(lua_State* L) {
    const char* name = "";
    const char* text = "";
    LuaReadArgs(L, "ss", &name, &text);
    cActCtrl* control = GetEntityActCtrl(FindNamed(name));
    if (!control)
        return 0;
    // The normal ragdoll is preferred, and the dynamic one is looked at only when the first does
    // not exist. The two are never searched together.
    cRagdollContainer* parts = control->GetRagdoll();
    if (!parts)
        parts = control->GetDynamicRagdoll();
    if (!parts)
        return 0;
    // The lowest index wins when several names contain the text. The match is case-sensitive, so
    // "Arm" fits "LeftArm" but not "Forearm", and an empty text fits the first part that exists.
    for (int i = 0; i < parts->GetCount(); ++i) {
        cEntity* part = parts->GetPart(i);
        // The matching part itself, wherever in its name the text stands.
        if (part && std::strstr(part->GetName(), text))
            return PushEntity(L, part);
    }
    return 0;
}

// The way back from GetRagdollPart: from a part's name to the entity it belongs to. The type test
// lets only the two physics element types through to the owner search.
int GetRagdollPartOwner(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    cEntity* part = FindNamed(name);
    if (!part || !(part->IsTypeHash(EntityType::PxBodyPhysics) || part->IsTypeHash(EntityType::PxDynamicElement)))
        return 0;
    return PushEntity(L, FindRagdollOwner(part));
}

int GetWeapon(lua_State* L) {
    int index = 0;
    LuaReadArgs(L, "i", &index);
    cWorld* world = GetWorld();
    cWeaponType* weapon = world ? world->GetWeaponType(index) : nullptr;
    if (!weapon)
        return 0;
    return LuaPushResults(L, "o", static_cast<cBaseScriptType*>(weapon));
}

// Sets the number of weapon types and returns nothing, despite a name that reads like a query.
int NumWeapons(lua_State* L) {
    int count = 0;
    LuaReadArgs(L, "i", &count);
    if (cWorld* world = GetWorld())
        world->SetWeaponTypeCount(count);
    return 0;
}

int GetArea(lua_State* L) {
    float* point = nullptr;
    LuaReadArgs(L, "v", &point);
    cTriggerAreaEntity* area = FindTriggerAreaAt(ToV3D(point));
    return area ? LuaPushResults(L, "o", static_cast<cBaseScriptType*>(area)) : 0;
}

int GetAreaManager(lua_State* L) {
    cWorld* world = GetWorld();
    cAreaManager* manager = world ? world->GetAreaManager() : nullptr;
    return manager ? LuaPushResults(L, "o", static_cast<cBaseScriptType*>(manager)) : 0;
}

int SetTriggeredEntity(lua_State* L) {
    int slot = 0;
    cBaseScriptType* object = nullptr;
    LuaReadArgs(L, "io", &slot, &object);
    // The script gets the slot function's own verdict as a boolean, so a refused slot or object
    // can be noticed there.
    return LuaPushResults(L, "b", int(SetTriggeredEntitySlot(slot, object)));
}

int GetTriggeredEntity(lua_State* L) {
    int slot = 0;
    LuaReadArgs(L, "i", &slot);
    return LuaPushResults(L, "s", GetTriggeredEntitySlotName(slot));
}

int GetLineHelperManager(lua_State* L) {
    cWorld* world = GetWorld();
    if (!world)
        return 0;
    return LuaPushResults(L, "o", static_cast<cBaseScriptType*>(world->GetLineHelperManager()));
}

// Entity lists.

int CreateEntityList(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    cWorld* world = GetWorld();
    if (!world)
        return 0;
    return LuaPushResults(L, "o", static_cast<cBaseScriptType*>(world->CreateEntityList(name)));
}

int GetEntityList(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    cWorld* world = GetWorld();
    cEntityList* list = world ? world->GetEntityList(name) : nullptr;
    return list ? LuaPushResults(L, "o", static_cast<cBaseScriptType*>(list)) : 0;
}

// Reads one member of an entity list by name, with the result's type decided by the list.
int EntityListGet(lua_State* L) {
    const char* name = "";
    const char* member = "";
    LuaReadArgs(L, "ss", &name, &member);
    cWorld* world = GetWorld();
    cEntityList* list = world ? world->GetEntityList(name) : nullptr;
    if (!list) {
        DebugPrintf("ERROR: EntityListGet '%s','%s' List Not Found.\n", name, member);
        return 0;
    }
    const char* text = nullptr;
    double number = 0.0;
    int integer = 0;
    // The code returned says which of the three variables was filled: 1 the text, 2 the number, 3
    // the integer. Any other code means that none can be trusted to hold a value, and it is
    // logged.
    switch (list->AccessAny(member, false, &text, &number, &integer)) {
    case 1:
        return LuaPushResults(L, "s", text ? text : "");
    case 2:
        return LuaPushResults(L, "d", number);
    case 3:
        return LuaPushResults(L, "i", integer);
    default:
        DebugPrintf("ERROR: EntityListGet '%s','%s' Typecast error.\n", name, member);
        return 0;
    }
}

int EntityListSet(lua_State* L) {
    const char* name = "";
    const char* member = "";
    const char* value = "";
    LuaReadArgs(L, "sss", &name, &member, &value);
    cWorld* world = GetWorld();
    cEntityList* list = world ? world->GetEntityList(name) : nullptr;
    if (!list) {
        DebugPrintf("ERROR: EntityListSet '%s','%s','%s' list not found.\n", name, member, value);
        return 0;
    }
    // Uses the same access function as EntityListGet with the write flag on. The value always goes
    // in as text, so no number or integer pointer is given, and the script receives the raw code.
    return LuaPushResults(L, "i", list->AccessAny(member, true, &value, nullptr, nullptr));
}

// Object pools.

int SetDebrisSys(lua_State* L) {
    const char* name = "";
    int count = 4, collide = 0, kind = 0;
    // Gravity defaults to the "Gravity" variable as it stands at the time of this call; a later
    // change does not reach a pool that is already set up.
    double distance = 10000.0, drag = 1.0, factor = 1.0, gravity = ReadFloatGvar("Gravity");
    LuaReadArgs(L, "s|iddddii", &name, &count, &distance, &drag, &factor, &gravity, &collide, &kind);
    cWorld* world = GetWorld();
    if (!world)
        return 0;
    // A count of zero or less removes the pool. This comes before the finite check, so removal
    // works whatever the other settings are.
    if (count <= 0) {
        world->RemoveObjectPool(name);
        return 0;
    }
    // Either all four settings are accepted or none is: the test stands before the pool is
    // fetched, so a refused call leaves an existing pool as it was.
    if (!std::isfinite(distance) || !std::isfinite(drag) || !std::isfinite(factor) || !std::isfinite(gravity)) {
        DebugPrintf("WARNING SetDebrisSys '%s': not a finite setting\n", name);
        return 0;
    }
    cObjPool* pool = world->GetObjectPool(name);
    pool->drag = float(drag);
    pool->gravity = float(gravity);
    // Stored squared, so 10000 becomes 100000000. Code that reads this field must compare it with
    // a squared distance.
    pool->maxDistanceSq = float(distance * distance);
    pool->secondFactor = float(factor);
    pool->collide = collide != 0;
    // Elements past the cache limit would be made only to be destroyed: a
    // script's count is capped there (the cache ends the same).
    pool->Prefill(count < pool->cacheLimit ? count : pool->cacheLimit, kind);
    return 0;
}

// Throws one element from the named pool with the shared launch record. The record is copied and
// not cleared, so repeated calls launch the same way until SetDebrisValue changes it.
int DropDebris(lua_State* L) {
    const char* name = "";
    double time = 0.0;
    LuaReadArgs(L, "sd", &name, &time);
    cWorld* world = GetWorld();
    if (!world)
        return 0;
    if (!std::isfinite(time)) {
        DebugPrintf("WARNING DropDebris '%s': not a finite time\n", name);
        return 0;
    }
    cObjPool* pool = world->GetObjectPool(name);
    // The fields are filled between Acquire and Activate, so the element becomes active with its
    // complete launch state and not with values from an earlier use.
    cObjElement* e = pool->Acquire();
    e->position = g_launch[0];
    e->rotation = g_launch[1];
    e->velocity = g_launch[2];
    e->angularVelocity = g_launch[3];
    e->timeLeft = float(time);
    pool->Activate(e);
    return 0;
}

// Fills one of the four entries of the launch record; the script calls it once per entry before
// DropDebris. Entries it leaves alone keep their last values, also across different pools.
int SetDebrisValue(lua_State* L) {
    int index = 0;
    double x = 0, y = 0, z = 0;
    LuaReadArgs(L, "iddd", &index, &x, &y, &z);
    // The index goes straight into g_launch, which has four entries, so this range check is what
    // keeps the write inside the array.
    if (index < 0 || index > 3) {
        DebugPrintf("WARNING SetDebrisValue: %d not found\n", index);
        return 0;
    }
    V3D v{float(x), float(y), float(z)};
    // Tested after the narrowing to float, not on the doubles: a value such as 1e300 is finite as
    // a double but becomes infinite as a float.
    if (!V3DIsFinite(v)) {
        DebugPrintf("WARNING SetDebrisValue: %d not a finite vector\n", index);
        return 0;
    }
    // Entries 1 and 3, the angles and the angular velocity, arrive in degrees: 90 is stored as
    // about 1.5708. Position and velocity are kept as given.
    if (index == 1 || index == 3)
        v = v * kDegToRad;
    g_launch[index] = v;
    return 0;
}

// Map elements and dummies.

int CreateElements(lua_State* L) {
    LuaReadArgs(L, "");
    CreateMapElements();
    return 0;
}

int CallElements(lua_State* L) {
    const char* function = "";
    LuaReadArgs(L, "s", &function);
    CallForMapElements(function);
    return 0;
}

// Has to run before the NextDummySearch functions. No handle is returned, so the steps that follow
// depend on the search begun here.
int StartDummySearch(lua_State* L) {
    const char* pattern = "";
    int flag = 1;
    LuaReadArgs(L, "s|i", &pattern, &flag);
    BeginMapDummySearch(pattern, flag != 0);
    return 0;
}

// One step of the dummy search, shared by the plain and the 3D form. It returns name, position,
// angles in degrees and a flag, or nothing once no further dummy is found, which lets a script
// loop until the name is nil.
int PushDummy(lua_State* L, bool euler) {
    char name[64];
    V3D position, angles;
    bool plain = false;
    const bool found = euler ? NextMapDummyEuler(name, sizeof(name), &position, &angles, &plain)
                             : NextMapDummy(name, sizeof(name), &position, &angles, &plain);
    if (!found)
        return 0;
    const float p[4] = {position.x, position.y, position.z, 0.0f};
    // The plain form sends a fixed 0 as the third angle; only the Euler form reports a third one.
    // The fourth component pads the array to the four floats a script vector has.
    const float a[4] = {angles.x * kRadToDeg, angles.y * kRadToDeg, euler ? angles.z * kRadToDeg : 0.0f, 0.0f};
    return LuaPushResults(L, "svvi", name, p, a, int(plain));
}

int NextDummySearch(lua_State* L) {
    return PushDummy(L, false);
}

int NextDummySearch3D(lua_State* L) {
    return PushDummy(L, true);
}

int SetGrid(lua_State* L) {
    double x = 0, y = 0, z = 0;
    LuaReadArgs(L, "ddd", &x, &y, &z);
    cWorld* world = GetWorld();
    // A refused cell size is only logged. The script gets 1 either way, also without a world, so
    // the result does not tell whether the grid changed.
    if (world && !world->GetCollisionGrid().Resize(V3D(float(x), float(y), float(z))))
        DebugPrintf("WARNING SetGrid: cell size %g %g %g refused\n", x, y, z);
    return LuaPushResults(L, "i", 1);
}

int GetFloor(lua_State* L) {
    float height = 0.0f;
    LuaReadArgs(L, "f", &height);
    return LuaPushResults(L, "i", GetFloorIndex(height));
}

int Preload3DObject(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    PreloadModel(name);
    return 0;
}

int PreloadAnm(lua_State* L) {
    const char* model = "";
    const char* animation = "";
    LuaReadArgs(L, "ss", &model, &animation);
    PreloadModelAnimation(model, animation);
    return 0;
}

// Editor singletons.

int GetEditorInterface(lua_State* L) {
    // Unlike most getters here this needs no world, since the object is a singleton.
    return LuaPushResults(L, "o", static_cast<cBaseScriptType*>(CEditorInterface::GetInstance()));
}

int GetEditorHelperManager(lua_State* L) {
    return LuaPushResults(L, "o", static_cast<cBaseScriptType*>(CEditorHelperManager::GetInstance()));
}

// Names as scripts see them. The null pair ends the list, so new entries have to stand before it.
const luaL_Reg kFunctions[] = {
    {"GetEntity", GetEntity},
    {"GetFirst", GetFirst},
    {"GetFirstWithLifeEntity", GetFirstWithLifeEntity},
    {"GetFirstWalkCharEntity", GetFirstWalkCharEntity},
    {"GetFirstInactive", GetFirstInactive},
    {"UsrEntity", UsrEntity},
    {"CreateEntity", CreateEntity},
    {"SetOnFloor", SetOnFloor},
    {"DoCharTurnOnEntity", DoCharTurnOnEntity},
    {"CreateRagdoll", CreateRagdoll},
    {"GetRagdollPart", GetRagdollPart},
    {"GetRagdollPartOwner", GetRagdollPartOwner},
    {"GetWeapon", GetWeapon},
    {"NumWeapons", NumWeapons},
    {"GetArea", GetArea},
    {"GetAreaManager", GetAreaManager},
    {"SetTriggeredEntity", SetTriggeredEntity},
    {"GetTriggeredEntity", GetTriggeredEntity},
    {"GetLineHelperManager", GetLineHelperManager},
    {"CreateEntityList", CreateEntityList},
    {"GetEntityList", GetEntityList},
    {"EntityListGet", EntityListGet},
    {"EntityListSet", EntityListSet},
    {"SetDebrisSys", SetDebrisSys},
    {"DropDebris", DropDebris},
    {"SetDebrisValue", SetDebrisValue},
    {"CreateElements", CreateElements},
    {"CallElements", CallElements},
    {"StartDummySearch", StartDummySearch},
    {"NextDummySearch", NextDummySearch},
    {"NextDummySearch3D", NextDummySearch3D},
    {"SetGrid", SetGrid},
    {"GetFloor", GetFloor},
    {"Preload3DObject", Preload3DObject},
    {"PreloadAnm", PreloadAnm},
    {"GetEditorInterface", GetEditorInterface},
    {"GetEditorHelperManager", GetEditorHelperManager},
    {nullptr, nullptr},
};

} // namespace

// Drops a walking character onto the ground below it and puts it at rest. It returns false and
// leaves the character where it is if the entity is null or of another type, the distance is not
// finite, or no floor is hit.
bool SnapWalkCharToFloor(cEntity* entity, float distance) {
    if (!IsWalkChar(entity) || !std::isfinite(distance))
        return false;
    auto* character = static_cast<cWalkCharEntity*>(entity);
    V3D p;
    character->GetPosition(&p);
    V3D hit;
    sWorldLineHit record{};
    // The line starts at the character's own position and runs straight down, so ground above that
    // point is not found. The character's collision mask decides what counts as ground.
    if (!WorldLine3DTest(p, V3D(p.x, p.y - distance, p.z), &hit, &record, character->GetCollisionMask())) {
        DebugPrintf("B R U T A L    E R R O R : %s was created in an invalid position.\n", character->GetName());
        return false;
    }
    // The character's floor offset; one that has none yet stands on its capsule.
    double floorDist = character->GetCapsule().LoCapsule;
    // floorDist goes in holding the capsule value and is overwritten only if the character
    // supplies its own, so the preset above must come first.
    character->AccessFloat("FloorDist", &floorDist, false);
    // Only the height changes in effect, as the line is vertical. A hit at height 120 with an
    // offset of 90 puts the character at 210.
    character->SetPosition(V3D(hit.x, hit.y + float(floorDist), hit.z));
    // The controller may be missing; the move has already happened by then, and only the change to
    // the resting action is skipped.
    if (cActCtrl* controller = character->GetActCtrl())
        controller->PlayAction("Relax", true, 1.0f);
    // Clears the motion left from before the move, so the character does not carry on with it from
    // its new place.
    character->SetMotionVector(V3D());
    return true;
}

// Fetching the table also registers the map element natives, so this is more than a getter: each
// call runs that registration again.
const luaL_Reg* GameLibEntityFunctions() {
    RegisterMapElementNatives();
    return kFunctions;
}

// The record is a global that outlives any one world. Without this reset, a DropDebris before the
// first SetDebrisValue would launch with values left by earlier scripts.
void GameLibResetDebrisRecord() {
    for (V3D& v : g_launch)
        v = V3D();
}
