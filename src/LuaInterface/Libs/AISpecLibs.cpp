// The "AIWarGame", "GameSpec" and "SteeringBehaviours" script libraries.
// SteeringBehaviours refuses any object that is not a steering entity (no
// result, nothing done).
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/Modelo.h"
#include "Entities/ObjEntity.h"
#include "Entities/SteeringBehaviours.h"
#include "Entities/SteeringEntity.h"
#include "Fx/Engine/EffectSystem.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Libs/AILib.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaMachine.h"
#include "World/World.h"
#include "character/WalkChar/Traversal.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "hud/wargame/WarGame.h"

#include <lua.hpp>

namespace {

// Widens a vector to four floats with a zero last, so V3D(1, 2, 3) becomes {1, 2, 3, 0}. Steer and
// Noise keep one in a local while its array goes to LuaPushResults as a "v" result.
struct Out4 {
    float v[4];
    explicit Out4(const V3D& p) : v{p.x, p.y, p.z, 0.0f} {}
};

// AIWarGame ----------------------------------------------------------------------------------------

int WarInit(lua_State* L) {
    float x = 0, y = 0, z = 0;
    int spacing = 0;
    // Each format letter must match the type of the pointer in the same place: "f" fills a float
    // and "i" an int. A mismatch would write through a pointer of the wrong type.
    LuaReadArgs(L, "fffi", &x, &y, &z, &spacing);
    // The request goes through the class and not through Find(), so a script can call Init while
    // there is no game yet.
    WarGameManager::RequestInit(V3D(x, y, z), spacing);
    return 0;
}

// A null player gives no result, which a script reads as nil. The three getters below also return
// 0 when there is no game, so a script can't tell the two cases apart.
int PushPlayer(lua_State* L, cGamePlayer* player) {
    return player ? LuaPushResults(L, "o", static_cast<cBaseScriptType*>(player)) : 0;
}

int WarCurrent(lua_State* L) {
    WarGameManager* game = WarGameManager::Find();
    return game ? PushPlayer(L, game->GetCurrentPlayer()) : 0;
}

int WarTop(lua_State* L) {
    WarGameManager* game = WarGameManager::Find();
    return game ? PushPlayer(L, game->GetTopPlayer()) : 0;
}

int WarBottom(lua_State* L) {
    WarGameManager* game = WarGameManager::Find();
    return game ? PushPlayer(L, game->GetBottomPlayer()) : 0;
}

int WarMoveDone(lua_State* L) {
    // The game is looked up again on each call and not kept, so a call made while no game exists
    // does nothing.
    if (WarGameManager* game = WarGameManager::Find())
        game->OnMoveDone();
    (void)L;
    return 0;
}

// Die faces 1, 2, 3 select the kinds 0, 1, 2.
int WarDiceThrown(lua_State* L) {
    int dice = 0;
    LuaReadArgs(L, "i", &dice);
    WarGameManager* game = WarGameManager::Find();
    // The range check comes before the subtraction below, so OnDiceThrown gets an index from 0 to
    // 5. A throw outside 1 to 6, or one with no game, gives the script no result, which differs
    // from the 0 of a throw that was turned down.
    if (!game || dice < 1 || dice > 6)
        return 0;
    // The die counts from 1 and the game from 0: a throw of 6 is passed as 5. The bool goes back
    // as the integer 1 or 0, and in Lua 0 counts as true, so scripts must compare the number.
    return LuaPushResults(L, "i", game->OnDiceThrown(dice - 1) ? 1 : 0);
}

int WarEnd(lua_State* L) {
    (void)L;
    WarGameManager::RequestClose();
    return 0;
}

int WarDeleteVisualObjects(lua_State* L) {
    (void)L;
    if (WarGameManager* game = WarGameManager::Find())
        game->DeleteVisualObjects();
    return 0;
}

int WarDebugRender(lua_State* L) {
    int flag = 0;
    LuaReadArgs(L, "i", &flag);
    // Any nonzero flag turns the drawing on, negative numbers included. With no game the flag is
    // dropped, so it has to be set again once a game exists.
    if (WarGameManager* game = WarGameManager::Find())
        game->debugRender = flag != 0;
    return 0;
}

// The names on the left are what scripts call, and some differ from the function behind them. The
// null pair ends the list and must stay last.
const luaL_Reg kWarGame[] = {
    {"Init", WarInit},
    {"GetCurrentPlayer", WarCurrent},
    {"GetTopPlayer", WarTop},
    {"GetBottomPlayer", WarBottom},
    {"OnMoveDone", WarMoveDone},
    {"OnDiceThrown", WarDiceThrown},
    {"End", WarEnd},
    {"DeleteVisualObjects", WarDeleteVisualObjects},
    {"AllowDebugRender", WarDebugRender},
    {nullptr, nullptr},
};

// GameSpec -----------------------------------------------------------------------------------------

cWalkCharEntity* WalkCharOf(cBaseScriptType* object) {
    // Null and objects that are not entities come out of dynamic_cast as null. The type hash is
    // tested before the static_cast, which does no checking of its own, so callers need only test
    // the result for null.
    cEntity* entity = dynamic_cast<cEntity*>(object);
    return entity && entity->IsTypeHash(EntityType::WalkChar) ? static_cast<cWalkCharEntity*>(entity) : nullptr;
}

// The entity the trace picked out is remembered in this setting.
void ForgetTraceTarget() {
    // The cast gives null both for a missing setting and for one that is not a cSGvar, and then
    // nothing is cleared.
    if (cSGvar* name = dynamic_cast<cSGvar*>(FindGvar("CornerShotTargetName")))
        name->SetValue("");
}

int InitCornerShot(lua_State* L) {
    cBaseScriptType* object = nullptr;
    LuaReadArgs(L, "o", &object);
    if (cWalkCharEntity* w = WalkCharOf(object)) {
        // The drawing function is set by name and stays on the character until EndCornerShot
        // clears it. The remembered target is dropped here, so that a later EndCornerShot can't
        // act on an entity left from the previous aim.
        w->CornerShotDrawFunc.SetFunc("!CornerShotDrawTrace");
        ForgetTraceTarget();
    }
    return 0;
}

int DoCornerShot(lua_State* L) {
    cBaseScriptType* object = nullptr;
    LuaReadArgs(L, "o", &object);
    cWalkCharEntity* w = WalkCharOf(object);
    if (!w)
        return 0;
    sCornerShot shot;
    CornerShotTest(w, &shot);
    // Five results come back for every valid character: two names, then the point. A missing
    // target or hit entity still yields a text, which keeps the coordinates in places three to
    // five.
    return LuaPushResults(L, "ssfff", shot.target ? shot.target->GetName() : "",
                          shot.hitEntity ? shot.hitEntity->GetName() : "", double(shot.hitPoint.x),
                          double(shot.hitPoint.y), double(shot.hitPoint.z));
}

// The instance of the aimed trace's "EFFECT_SHAPEDGUIDE" effect.
const char* const kBlackTraceInstance = "SG_Black_CS";
const int kTraceModelEffect = 8;

// Ends the black trace and switches the remembered target's trace effect off;
// the name stays remembered until the next InitCornerShot.
int EndCornerShot(lua_State* L) {
    cBaseScriptType* object = nullptr;
    LuaReadArgs(L, "o", &object);
    cWalkCharEntity* w = WalkCharOf(object);
    if (!w)
        return 0;
    // Drawing is stopped first, before the effect and the target's model are cleaned up.
    w->CornerShotDrawFunc.Clear();
    CEffectSystem* fx = CEffectSystem::GetInstance();
    // The effect name is split in two literals because a hex escape takes in every hex digit that
    // follows: joined up, the "B" of "BlackCS" would become part of \xB7.
    if (fx && fx->IsEffectLive(kBlackTraceInstance))
        fx->EndEffect("EFFECT_SHAPEDGUIDE\xB7" "BlackCS", kBlackTraceInstance);
    const cSGvar* name = dynamic_cast<cSGvar*>(FindGvar("CornerShotTargetName"));
    cWorld* world = GetWorld();
    const std::string remembered = name ? name->GetValue() : "";
    // The entity is found again by name and not through a kept pointer, so a target that has since
    // left the world is simply not found.
    cEntity* target = world && !remembered.empty() ? world->FindEntity(remembered.c_str()) : nullptr;
    // The type test guards the static_cast to cObjEntity, and an object without a model is passed
    // over.
    if (target && target->IsTypeHash(EntityType::Obj))
        if (CModelo* model = static_cast<cObjEntity*>(target)->GetModel().GetModel())
            model->SetModelFXEnabled(kTraceModelEffect, false);
    return 0;
}

const luaL_Reg kGameSpec[] = {
    {"InitCornerShot", InitCornerShot},
    {"DoCornerShot", DoCornerShot},
    {"EndCornerShot", EndCornerShot},
    {nullptr, nullptr},
};

// SteeringBehaviours -------------------------------------------------------------------------------

typedef V3D* (CSteeringBehaviours::*Behaviour)(V3D*, const CSteeringEntity&, const V3D&) const;

// One body serves all the behaviours that take a target. The member pointer is a template argument
// because a luaL_Reg entry holds a plain function pointer and has no room for extra data, so each
// behaviour needs a function of its own.
template <Behaviour B> int Steer(lua_State* L) {
    cBaseScriptType* object = nullptr;
    float* target = nullptr;
    LuaReadArgs(L, "ov", &object, &target);
    cEntity* entity = dynamic_cast<cEntity*>(object);
    // All three tests come before the static_cast and the reads of target[0] to target[2] below. A
    // refused call returns no result, not a zero force.
    if (!entity || !entity->IsTypeHash(EntityType::SteeringEntity) || !target)
        return 0;
    V3D force;
    (GetSteeringBehaviours()->*B)(&force, *static_cast<CSteeringEntity*>(entity), V3D(target[0], target[1], target[2]));
    const Out4 out(force);
    return LuaPushResults(L, "v", out.v);
}

int Noise(lua_State* L) {
    cBaseScriptType* object = nullptr;
    float amplitude = 0.0f;
    LuaReadArgs(L, "of", &object, &amplitude);
    cEntity* entity = dynamic_cast<cEntity*>(object);
    if (!entity || !entity->IsTypeHash(EntityType::SteeringEntity))
        return 0;
    V3D force;
    // Noise gets only the amplitude. The entity is read and checked as in Steer, but it has no
    // influence on the force.
    GetSteeringBehaviours()->Noise(&force, amplitude);
    const Out4 out(force);
    return LuaPushResults(L, "v", out.v);
}

// A new behaviour with the same signature needs only a line here. Noise has a different signature
// and so its own function.
const luaL_Reg kSteering[] = {
    {"Seek", Steer<&CSteeringBehaviours::Seek>},
    {"Seek2D", Steer<&CSteeringBehaviours::Seek2D>},
    {"DodgeLeft", Steer<&CSteeringBehaviours::DodgeLeft>},
    {"DodgeLeft2D", Steer<&CSteeringBehaviours::DodgeLeft2D>},
    {"DodgeRight", Steer<&CSteeringBehaviours::DodgeRight>},
    {"DodgeRight2D", Steer<&CSteeringBehaviours::DodgeRight2D>},
    {"Flee", Steer<&CSteeringBehaviours::Flee>},
    {"Flee2D", Steer<&CSteeringBehaviours::Flee2D>},
    {"Elevate", Steer<&CSteeringBehaviours::Elevate>},
    {"Noise", Noise},
    {nullptr, nullptr},
};

} // namespace

void LuaOpenAIWarGameLib(lua_State* state) {
    LuaOpenLibrary(state, "AIWarGame", kWarGame);
}

void LuaOpenGameSpecLib(lua_State* state) {
    LuaOpenLibrary(state, "GameSpec", kGameSpec);
}

void LuaOpenSteeringBehavioursLib(lua_State* state) {
    LuaOpenLibrary(state, "SteeringBehaviours", kSteering);
}
