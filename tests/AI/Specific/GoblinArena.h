// Goblins and warthogs in the enemy arena: their action classes and
// behaviours, the team "ENEMIES", the smart objects, and the "Goblin" and
// "Warthog" script modules, whose hooks write their calls into `calls`.
#pragma once

#include "AI/AIManagers.h"
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/LevelAIObjects.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Generic/TriggerArea.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AIGoblin.h"
#include "AI/Specific/AIGoblinGrenade.h"
#include "AI/Specific/AIGrenadeController.h"
#include "AI/Specific/AISmartObjectUsers.h"
#include "AI/Specific/AITeamManager.h"
#include "AI/Specific/AIWarthog.h"
#include "EnemyArena.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/LuaMachine.h"
#include "World/WorldServices.h"

#include <lua.hpp>

#include <cstring>
#include <initializer_list>
#include <string>

// Test fixture that builds a scripted world for goblin and warthog tests and takes it down again.
// SetUp starts Lua on top of the base arena, defines recording hooks, registers the two action
// classes and installs the state rows and class hooks. Enemy then spawns a walker, attaches an AI
// to it and enrols it in the team. A test drives that AI through Call and reads what its scripts
// did through Calls, which also empties the log. Part of the state is shared by the whole process,
// so TearDown resets it for the next test.
class GoblinArena : public EnemyArena {
protected:
    void SetUp() override {
        EnemyArena::SetUp();
        LuaStart();
        // Strings are logged by value and anything else by its type name, so LoseKey('abc', 3)
        // becomes Goblin.LoseKey(abc,number); in the log. ipairs stops at the first nil, so
        // arguments after a nil do not show up.
        Lua("calls = ''\nGoblin = {}\nWarthog = {}\n"
            "local function record(m, n) return function(...)\n"
            "  local parts = {}\n"
            "  for _, v in ipairs({...}) do parts[#parts + 1] = type(v) == 'string' and v or type(v) end\n"
            "  calls = calls .. m .. '.' .. n .. '(' .. table.concat(parts, ',') .. ');'\n"
            "end end\n"
            "for _, n in ipairs({'ExplodeGoblin', 'LoseKey', 'CatchWarthog', 'ExplodeGrenade',\n"
            "    'OnGrenadeAboutToExplode', 'NotifyInvalidGrenade'}) do Goblin[n] = record('Goblin', n) end\n"
            "for _, n in ipairs({'PushEntity', 'EndRide', 'DoDamageToMounter', 'Mounted'}) do\n"
            "  Warthog[n] = record('Warthog', n) end\n");
        cActClass* h = RegisterActClass("Warthog");
        h->DefAction = h->CreateAction("Relax");
        // The actions in this loop get a length of 10, while Relax, made before it, keeps the
        // length it was created with.
        for (const char* a : {"Walk", "Run", "RunEnd", "RelaxCombat", "RelaxCombat0", "RelaxCombat1", "Attack1",
                              "AttackSpecial", "RunAttack", "RunAttack0", "ThrowGrenade", "Unmount", "HitSoft",
                              "HitMed", "WhipWtRideHitSoft", "WhipWtRideHitMed", "WhipWtRideEnd", "HitDeath",
                              "Turn180", "Turn90Left", "Turn90Right"})
            h->CreateAction(a)->AnmTotalTime = 10.0f;
        h->Life = 200;
        cActClass* g = RegisterActClass("Goblin");
        g->DefAction = g->CreateAction("Relax");
        for (const char* a : {"Walk", "Run", "Attack", "Attack0", "Attack1", "RunAttack", "RunAttack0",
                              "ThrowGrenade", "ThrowGrenadeQuick", "WalkInit", "MovingBack", "Jump",
                              "WtRideCatchedInit", "RelaxCombat", "RelaxCombat0", "RelaxCombat1", "HitDeath"})
            g->CreateAction(a)->AnmTotalTime = 10.0f;
        g->Life = 100;
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Warthog");
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Goblin");
        // strcmp gives 0 on a match, so the entity named Kestrel has player index 0 and any other
        // name has -1. The name is read at once, so the entity must not be null.
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        InstallEnemyStateRows();
        InstallTriggerAreaClass();
        InstallGoblinGrenadeClass();
        InstallWarthogHooks();
        CSmartObjectManager::InstallWorldServices();
        InstallSmartObjectUsers();
    }
    void TearDown() override {
        SetWorldLine3DPhysicsTestHook(nullptr);
        cAIWarthog::SetSpecialAttackRunning(false);
        cAITeamManager::Destroy();
        cAIAttackParamsTable::Destroy();
        // Overwrites each row with a default one, so the rows installed in SetUp do not carry over
        // into a later test.
        for (int i = 0; i < ENEMY_ROW_COUNT; ++i)
            SetEnemyStateRow(eEnemyStateRow(i), sEnemyStateRow());
        WorldServices().playerIndex = nullptr;
        cAIBehavParamManager::Destroy();
        ReleaseGrenadeController();
        ReleaseAITeamList();
        EnemyArena::TearDown();
        CSmartObjectManager::ReleaseInstance();
        // Lua closes last, so the script state is still open during all the teardown steps above.
        LuaClose();
    }
    // Fails the test with Lua's own message when the chunk does not load or run. ASSERT_EQ needs a
    // void function and leaves only this one, so the caller carries on after a failure.
    void Lua(const char* code) {
        lua_State* L = GetLuaState();
        ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    }
    // The hooks called since the last look.
    std::string Calls() {
        lua_State* L = GetLuaState();
        lua_getglobal(L, "calls");
        // The text is copied before the pop, because the pointer from lua_tostring is good only
        // while the value is on the stack. A null pointer reads as an empty log.
        std::string r = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        Lua("calls = ''");
        return r;
    }
    void Param(const char* section, const char* name, float value) {
        cAIBehavParamManager::GetInstance()->SetBehavParamValue(section, name, value, -1000000.0f, 1000000.0f);
    }
    // kind serves as the walker's class, the AI's kind and the team member's kind. The life goes
    // by its first letter: "Warthog" gives 200 and a kind that does not start with W gives 100,
    // the same values SetUp puts in the action classes.
    template <class T> T* Enemy(const char* name, const char* kind, float x, float z) {
        cWalkCharEntity* w = Walker(name, kind, x, 0, z);
        w->SetLife(kind[0] == 'W' ? 200 : 100);
        T* ai = new T(w, nullptr, kind);
        w->SetAIChar(ai);
        cAITeamList::GetInstance()->AddMember(kind, "ENEMIES", name);
        return ai;
    }
    cAIWarthog* Hog(const char* name, float x, float z) { return Enemy<cAIWarthog>(name, "Warthog", x, z); }
    cAIGoblin* Gob(const char* name, float x, float z) { return Enemy<cAIGoblin>(name, "Goblin", x, z); }
    // Calls a script method with numbers.
    static int Call(cAIEnemy* ai, const char* name, std::initializer_list<float> numbers = {}) {
        // The numbers go in as floats in list order, and an empty list makes a call without
        // arguments.
        sArgCollection args;
        cScriptArgsWriter w(&args);
        for (float f : numbers)
            w.WriteFloat(f);
        return ai->CallFunction(name, &args, nullptr);
    }
    static std::string Action(cAIEnemy* ai) { return ai->GetChannel0Action(); }
    static bool Runs(cAIEnemy* ai, const char* desc) {
        // An enemy with no state controller, or with a controller that holds no state, counts as
        // not running the description.
        cAIComponent* s = ai->GetStateController() ? ai->GetStateController()->GetState() : nullptr;
        const char* d = desc;
        return s && s->IsThisYourDesc(&d);
    }
    static bool IsActive(CSmartObject* object) {
        // The match is by address, so another object with the same name does not count.
        for (CSmartObject* o : CSmartObjectManager::GetInstance()->GetActive())
            if (o == object)
                return true;
        return false;
    }
};
