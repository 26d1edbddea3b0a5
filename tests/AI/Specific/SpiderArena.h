// Giant spiders and chupacabras in the enemy arena: their action classes and
// behaviours, the team "ENEMIES", and the script modules "SpiderGiant",
// "Chupacabra", "Actions", "TeamTalk" and "FXDamage", whose hooks write
// their calls into `calls`.
#pragma once

#include "AI/AIManagers.h"
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/LevelAIObjects.h"
#include "AI/Specific/AIChupacabra.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AIGoblinGrenade.h"
#include "AI/Specific/AISpiderGiant.h"
#include "AI/Specific/AISpiderMissile.h"
#include "AI/Specific/AITeamManager.h"
#include "EnemyArena.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/LuaMachine.h"
#include "World/WorldServices.h"

#include <lua.hpp>

#include <cstring>
#include <initializer_list>
#include <string>

// Test fixture for giant spiders and chupacabras, with recorded script hooks, action classes,
// named settings and tuning values. SetUp starts Lua before it defines the hooks, then registers
// the classes and installs the state rows and the grenade and spider hooks. Spider and Chupi spawn
// enemies through Enemy, a test acts on them through Call, and Calls returns the logged hooks and
// clears them. The spit lock, the settings and the mounted entity lie outside the fixture object,
// so TearDown puts them back by hand.
class SpiderArena : public EnemyArena {
protected:
    void SetUp() override {
        EnemyArena::SetUp();
        LuaStart();
        // The hooks table drives the setup: each module becomes a new global table with one
        // recorder per name, so a hook is added by adding its name there. Strings and numbers are
        // logged by value and other arguments by type, so a call with a table, 'hi' and 2 ends in
        // (table,hi,2). pairs has no fixed order, which does not matter because each module is
        // filled on its own.
        Lua("calls = ''\n"
            "local function record(m, n) return function(...)\n"
            "  local parts = {}\n"
            "  for _, v in ipairs({...}) do\n"
            "    parts[#parts + 1] = (type(v) == 'string' or type(v) == 'number') and tostring(v) or type(v)\n"
            "  end\n"
            "  calls = calls .. m .. '.' .. n .. '(' .. table.concat(parts, ',') .. ');'\n"
            "end end\n"
            "local hooks = {SpiderGiant = {'OnWebHitsKestrel', 'DoDamage', 'SetupDoorForMG', 'MissileDeleted'},\n"
            "  Chupacabra = {'MakeCatcheable', 'MakeUncatcheable'}, Actions = {'HookOn', 'HookOff'},\n"
            "  TeamTalk = {'PlaySingleChat'}, FXDamage = {'StartCrazyFX', 'StopCrazyFX'}}\n"
            "for m, names in pairs(hooks) do\n"
            "  _G[m] = {}\n"
            "  for _, n in ipairs(names) do _G[m][n] = record(m, n) end\n"
            "end\n");
        cActClass* s = RegisterActClass("SpiderGiant");
        s->DefAction = s->CreateAction("Relax");
        for (const char* a : {"Walk",
                              "Attack",
                              "Attack0",
                              "SpitInit",
                              "SpitLoop",
                              "SpitEnd",
                              "AirSpitInit",
                              "AirSpitEnd",
                              "DodgeRight",
                              "DodgeLeft",
                              "DodgeBack",
                              "WhipSgCatchedInit",
                              "WhipSgRideHitSoft",
                              "WhipSgRideHitMed",
                              "WhipSgRideHitDeath",
                              "HitSoftFront",
                              "HitHardLeft",
                              "HitDeath",
                              "Crazy",
                              "CrazyEnd"})
            s->CreateAction(a)->AnmTotalTime = 10.0f;
        // Relax is made outside the loop, so it needs its length set separately.
        s->DefAction->AnmTotalTime = 10.0f;
        // Spider passes the same 1000 to Enemy, so the class and the walker agree. Change both
        // together, and likewise the 300 of the chupacabra and Chupi.
        s->Life = 1000;
        cActClass* c = RegisterActClass("Chupacabra");
        c->DefAction = c->CreateAction("Relax");
        for (const char* a : {"Walk", "Appear", "Disappear", "Attack0", "StopDagger", "StopDagger1", "StopDagger2",
                              "StopDagger3", "StopDagger4", "PanicLoop", "PanicHit", "PanicHit0", "PanicHit1",
                              "FairyAttack", "Crazy", "CrazyEnd", "Blind", "Hidden"})
            c->CreateAction(a)->AnmTotalTime = 10.0f;
        c->DefAction->AnmTotalTime = 10.0f;
        c->Life = 300;
        cAIBehaviourManager::GetInstance()->CreateAIBehav("SpiderGiant");
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Chupacabra");
        // Only the exact name Kestrel counts as the player, with index 0. The comparison is case
        // sensitive, and other names give -1.
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        InstallEnemyStateRows();
        InstallGoblinGrenadeClass();
        InstallSpiderGiantHooks();
    }
    void TearDown() override {
        SetWorldLine3DPhysicsTestHook(nullptr);
        // The lock is static, so one left on by a test would still be held when the next spider is
        // made.
        cAISpiderGiant::SetSpitLock(false);
        Setting("IsSpiderMinigameActive", 0);
        // Unlike Setting, SettingF creates nothing, so this has no effect when there is no float
        // setting by that name.
        SettingF("SpiderMinigameNoAttackLimit", 0.0f);
        // Cleared before the base teardown, so the statistics manager does not go on naming an
        // entity from this test.
        cAIStatisticsManager::GetInstance()->ClearMountedEntity();
        cAITeamManager::Destroy();
        cAIAttackParamsTable::Destroy();
        // Puts a default row in each place, so a later fixture starts without the rows installed
        // here.
        for (int i = 0; i < ENEMY_ROW_COUNT; ++i)
            SetEnemyStateRow(eEnemyStateRow(i), sEnemyStateRow());
        WorldServices().playerIndex = nullptr;
        cAIBehavParamManager::Destroy();
        ReleaseAITeamList();
        EnemyArena::TearDown();
        // Closed after the base teardown, so the script state is there until the arena is gone.
        LuaClose();
    }
    void Lua(const char* code) {
        lua_State* L = GetLuaState();
        // luaL_dostring gives 0 on success. On failure the error message is on top of the stack,
        // which is what the test prints.
        ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    }
    // The hooks called since the last look.
    std::string Calls() {
        lua_State* L = GetLuaState();
        lua_getglobal(L, "calls");
        // Held in a string before the pop, because Lua owns the text behind the pointer.
        std::string r = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        Lua("calls = ''");
        return r;
    }
    // An integer setting by name, made here when the program has none.
    static void Setting(const char* name, int value) {
        // The new setting is not kept in a variable. The lookup below finds it by name, which
        // relies on the constructor to register it.
        if (!FindGvar(name))
            new cIGvar(name, 0, 0, "");
        // The cast gives null for a setting of another type, which is then left alone.
        if (auto* g = dynamic_cast<cIGvar*>(FindGvar(name)))
            g->SetValue(value);
    }
    static void SettingF(const char* name, float value) {
        if (auto* g = dynamic_cast<cFGvar*>(FindGvar(name)))
            g->SetValue(value);
    }
    void Param(const char* section, const char* name, float value) {
        cAIBehavParamManager::GetInstance()->SetBehavParamValue(section, name, value, -1000000.0f, 1000000.0f);
    }
    // The life is a parameter because the two kinds differ, and it is set before the AI is built,
    // so the constructor already sees the final value. The AI is attached to the walker before the
    // name joins the team.
    template <class T> T* Enemy(const char* name, const char* kind, float x, float z, int life) {
        cWalkCharEntity* w = Walker(name, kind, x, 0, z);
        w->SetLife(life);
        T* ai = new T(w, nullptr, kind);
        w->SetAIChar(ai);
        cAITeamList::GetInstance()->AddMember(kind, "ENEMIES", name);
        return ai;
    }
    cAISpiderGiant* Spider(const char* name, float x, float z) {
        return Enemy<cAISpiderGiant>(name, "SpiderGiant", x, z, 1000);
    }
    cAIChupacabra* Chupi(const char* name, float x, float z) {
        return Enemy<cAIChupacabra>(name, "Chupacabra", x, z, 300);
    }
    // Calls a script method with numbers.
    static int Call(cAIEnemy* ai, const char* name, std::initializer_list<float> numbers = {}) {
        // Arguments are written one by one as floats, so {1, 2.5f} arrives as two arguments in
        // that order.
        sArgCollection args;
        cScriptArgsWriter w(&args);
        for (float f : numbers)
            w.WriteFloat(f);
        return ai->CallFunction(name, &args, nullptr);
    }
    static std::string Action(cAIEnemy* ai) { return ai->GetChannel0Action(); }
    static bool Runs(cAIEnemy* ai, const char* desc) {
        // Checks the controller before asking it for a state, so an enemy without one gives false.
        cAIComponent* s = ai->GetStateController() ? ai->GetStateController()->GetState() : nullptr;
        const char* d = desc;
        return s && s->IsThisYourDesc(&d);
    }
};
