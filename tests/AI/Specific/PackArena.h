// Ghouls, gremlins and greater lycanthropes in the enemy arena: their action
// classes and behaviours, the team "ENEMIES", the smart objects they use,
// and the "Ghoul" and "LycanthropeGreater" script modules, whose hooks write
// their calls into `calls`. The second enemy set's kinds share it.
#pragma once

#include "AI/AIManagers.h"
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/LevelAIObjects.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Generic/TriggerArea.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AIGhoul.h"
#include "AI/Specific/AIGremlin.h"
#include "AI/Specific/AILycanthropeGreater.h"
#include "AI/Specific/AISmartObjectUsers.h"
#include "AI/Specific/AITeamManager.h"
#include "EnemyArena.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/LuaMachine.h"
#include "World/WorldServices.h"

#include <lua.hpp>

#include <cstring>
#include <initializer_list>
#include <string>

// Base fixture for the pack enemies and for the further arenas derived from it. SetUp starts Lua,
// registers the action classes through Class, creates the behaviours and installs the state rows,
// trigger area class and smart object services. Tests spawn enemies through Enemy and its short
// forms, put them in a wanted state with Engaging or Turn, and read the logged hooks through
// Calls. Derived fixtures run this SetUp before their own, since they use its Lua state and its
// calls log.
class PackArena : public EnemyArena {
protected:
    void SetUp() override {
        EnemyArena::SetUp();
        LuaStart();
        // Arguments are logged through tostring, so numbers, booleans and strings appear by value.
        // A plain table prints with its address, which can change from run to run.
        Lua("calls = ''\nGhoul = {}\nLycanthropeGreater = {}\n"
            "local function record(m, n) return function(...)\n"
            "  local parts = {}\n"
            "  for _, v in ipairs({...}) do parts[#parts + 1] = tostring(v) end\n"
            "  calls = calls .. m .. '.' .. n .. '(' .. table.concat(parts, ',') .. ');'\n"
            "end end\n"
            "for _, n in ipairs({'OnEnterBerserker', 'OnExitBerserker', 'OnStopEating'}) do\n"
            "  Ghoul[n] = record('Ghoul', n) end\n"
            "for _, n in ipairs({'OnStartRageFX', 'ScheduleShout'}) do\n"
            "  LycanthropeGreater[n] = record('LycanthropeGreater', n) end\n");
        Class("Ghoul", {"Attack", "Attack0", "Attack1", "Vomit", "EatCorpse", "EatCorpse0", "EatCorpseEnd"});
        Class("Gremlin", {"Attack", "Attack0", "Spit", "Throw", "PickRock"});
        Class("LycanthropeGreater", {"Attack", "Attack0", "Attack1", "Attack2", "AttackSlap", "AttackAir",
                                     "RunAttack", "BlockBreaker", "Shout", "Howl"});
        // Class has just given Howl a length of 10, so the shorter one has to be set after it.
        RegisterActClass("LycanthropeGreater")->FindAction("Howl")->AnmTotalTime = 2.0f;
        for (const char* b : {"Ghoul", "Gremlin", "LycanthropeGreater"})
            cAIBehaviourManager::GetInstance()->CreateAIBehav(b);
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        InstallEnemyStateRows();
        InstallTriggerAreaClass();
        CSmartObjectManager::InstallWorldServices();
        InstallSmartObjectUsers();
        // The berserker slots and the pack data belong to the classes and not to one enemy, so
        // they are cleared here and again at the end of TearDown.
        cAIGhoul::ResetBerserkerSlots();
        cAILycanthropeGreater::ResetPack();
    }
    void TearDown() override {
        cAITeamManager::Destroy();
        cAIAttackParamsTable::Destroy();
        for (int i = 0; i < ENEMY_ROW_COUNT; ++i)
            SetEnemyStateRow(eEnemyStateRow(i), sEnemyStateRow());
        WorldServices().playerIndex = nullptr;
        cAIBehavParamManager::Destroy();
        ReleaseAITeamList();
        EnemyArena::TearDown();
        // The smart object manager and Lua go after the base teardown, so both still exist while
        // it runs.
        CSmartObjectManager::ReleaseInstance();
        LuaClose();
        cAIGhoul::ResetBerserkerSlots();
        cAILycanthropeGreater::ResetPack();
    }
    // Registers a kind with Relax as its default action, a common set of moves and the kind's own
    // actions. The length of 10 goes to the actions in the two loops, not to Relax. Life and
    // radius are written each time, so a fixture that wants other values must set them after this
    // call.
    void Class(const char* name, std::initializer_list<const char*> own) {
        cActClass* c = RegisterActClass(name);
        c->DefAction = c->CreateAction("Relax");
        for (const char* a : {"Walk", "Run", "RelaxCombat", "RelaxCombat0", "RelaxCombat1", "DodgeRight", "DodgeLeft",
                              "DodgeBack", "HitSoftFront", "HitDeath", "Crazy", "CrazyEnd"})
            c->CreateAction(a)->AnmTotalTime = 10.0f;
        for (const char* a : own)
            c->CreateAction(a)->AnmTotalTime = 10.0f;
        c->Life = 100;
        c->Radius = 50.0f;
    }
    void Lua(const char* code) {
        lua_State* L = GetLuaState();
        // A failed chunk ends only this helper, and the test goes on with the failure recorded.
        ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    }
    // The hooks called since the last look.
    std::string Calls() {
        lua_State* L = GetLuaState();
        lua_getglobal(L, "calls");
        // Copied into a string before the pop, as Lua may free the text once it is off the stack.
        std::string r = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        // Emptying the log here means the next call returns only the hooks that ran in between.
        Lua("calls = ''");
        return r;
    }
    void Param(const char* section, const char* name, float value) {
        cAIBehavParamManager::GetInstance()->SetBehavParamValue(section, name, value, -1000000.0f, 1000000.0f);
    }
    // One kind string names the walker's class, the AI's kind and the team member's kind. The life
    // is 100 for every kind, so a kind that needs more sets it on the walker afterwards. T must
    // have a constructor that takes the walker, a null pointer and the kind.
    template <class T> T* Enemy(const char* name, const char* kind, float x, float z) {
        cWalkCharEntity* w = Walker(name, kind, x, 0, z);
        w->SetLife(100);
        T* ai = new T(w, nullptr, kind);
        w->SetAIChar(ai);
        cAITeamList::GetInstance()->AddMember(kind, "ENEMIES", name);
        return ai;
    }
    cAIGhoul* Ghoul(const char* name, float x, float z) { return Enemy<cAIGhoul>(name, "Ghoul", x, z); }
    cAIGremlin* Gremlin(const char* name, float x, float z) { return Enemy<cAIGremlin>(name, "Gremlin", x, z); }
    cAILycanthropeGreater* Lycan(const char* name, float x, float z) {
        return Enemy<cAILycanthropeGreater>(name, "LycanthropeGreater", x, z);
    }
    // A smart object of a type with one use point, usable by a kind.
    CSmartData* Spot(const char* name, const char* type, const char* usableBy, float x, float z,
                     const char* action = "EatCorpse") {
        CSmartObject* o = CSmartObjectManager::GetInstance()->CreateSmartObject();
        o->Name = name;
        o->RawType = type;
        CSmartData* d = o->CreateSmartData();
        d->UsableBy = usableBy;
        d->PickAction = action;
        d->Pos = V3D(x, 0, z);
        // Activated last, once the type, user, action and position are filled in. The use point is
        // returned so that a test can still adjust it.
        CSmartObjectManager::GetInstance()->Activate(o);
        return d;
    }
    // Ready to engage: a candidate in its area, awake.
    static void Engaging(cAIEnemy* e) {
        // Writes the three conditions straight into the enemy, so no player has to be near and no
        // update has to run first.
        e->SetEnable(true);
        e->candidate = true;
        e->areaState = cAIEnemy::AREA_IN;
    }
    // The attack turn's chase do-action.
    static cAICharStChaseDoActionEnt* Turn(cAIEnemy* e) {
        // The mode is set before the start, so StartChaseDoAction already finds the enemy in its
        // attack turn. A refused start fails the test but does not stop it.
        e->attackMode = true;
        EXPECT_TRUE(e->StartChaseDoAction());
        return EnemyChaseDoAction(e);
    }
    static stChaseDoActionParams Record(cAICharStChaseDoActionEnt* s) {
        // Filled into a local and returned by value, so changing the result does not touch the
        // state.
        stChaseDoActionParams p;
        s->GetParams(&p);
        return p;
    }
    // Calls a script method with numbers (or, with signature false, asks whether it exists).
    static int Call(cAIEnemy* ai, const char* name, std::initializer_list<float> numbers = {}) {
        sArgCollection args;
        cScriptArgsWriter w(&args);
        for (float f : numbers)
            w.WriteFloat(f);
        // No Lua state is passed, so a test gets only the returned int. The rag doll arena's
        // Result passes one to read a method's value.
        return ai->CallFunction(name, &args, nullptr);
    }
    static bool Runs(cAIEnemy* e, const char* desc) {
        cAIComponent* s = e->GetStateController() ? e->GetStateController()->GetState() : nullptr;
        // desc is this function's own copy of the pointer, so passing its address cannot change
        // the caller's.
        return s && s->IsThisYourDesc(&desc);
    }
    static std::string Action(cAIEnemy* e) { return e->GetChannel0Action(); }
};
