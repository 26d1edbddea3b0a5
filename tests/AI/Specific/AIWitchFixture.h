// The witch "Witchie" over the arena: her pivot at the origin, her action
// radius 1000, her "Witch." hooks Lua functions that log their calls, the
// witch children's action class and the tuning values of both kinds.
#pragma once

#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/LevelAIObjects.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AITeamManager.h"
#include "AI/Specific/AIWitch.h"
#include "AI/Specific/AIWitchChild.h"
#include "EnemyArena.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/LuaMachine.h"
#include "World/WorldServices.h"

#include <lua.hpp>

#include <cstring>
#include <functional>
#include <string>

// Builds the scene the witch tests run in, on top of the enemy arena, and takes it down again.
// Set-up goes from the Lua log and the action classes through behaviours and tuning values to the
// witch herself, then steps the arena until her steering control exists. Tests drive her directly
// or through script calls and read the hooks back from one Lua string, which each look empties.
// The managers and tables filled here are shared, so tear-down has to clear them before the next
// test.
class WitchFixture : public EnemyArena {
protected:
    void SetUp() override {
        EnemyArena::SetUp();
        LuaStart();
        ASSERT_NE(GetLuaState(), nullptr);
        // Each hook appends its name, its argument if it got one, and a semicolon, so RestoreCam
        // without an argument followed by SetKamikazeCamera with "Witchie" leaves
        // "RestoreCam;SetKamikazeCamera Witchie;". Tests compare this text exactly, order
        // included.
        Lua("calls = ''\n"
            "Witch = {}\n"
            "for _, n in ipairs({'RestoreCam', 'UpdateScorer', 'LaunchRecoverScene', 'OnPhase3StartHook',\n"
            "    'SetKamikazeCamera', 'SetPrepareAttackCamera'}) do\n"
            "  Witch[n] = function(a) calls = calls .. n .. (a and (' ' .. a) or '') .. ';' end\n"
            "end\n");
        cActClass* c = RegisterActClass("Witch");
        c->DefAction = c->CreateAction("Relax");
        for (const char* a : {"FlyInitLeft", "FlyInitRight", "AttackCrow", "ScreamInit", "Scream", "ThrowEgg",
                              "CrazyInit", "Crazy", "CrazyEnd", "Stunned", "StunnedHit"})
            c->CreateAction(a)->AnmTotalTime = 10.0f;
        c->CanFly = 1;
        c->Life = 1000;
        cActClass* k = RegisterActClass("WitchChild");
        k->DefAction = k->CreateAction("Relax");
        for (const char* a : {"Charge", "Attack", "Attack0", "Attack1", "AttackWing", "AttackWing0", "AttackWing1",
                              "Kamikaze", "Breath", "AttackAir", "DodgeBack", "DodgeLeft", "DodgeRight", "CoverInit",
                              "CoverCover", "CoverEnd", "Crazy", "CrazyEnd", "HitSoftFront", "HitMedFront", "Walk"})
            k->CreateAction(a)->AnmTotalTime = 10.0f;
        k->CanFly = 1;
        k->Life = 100;
        for (const char* b : {"Witch", "WitchChild"})
            cAIBehaviourManager::GetInstance()->CreateAIBehav(b);
        // Only the name "Kestrel" maps to player 0; every other entity gets -1, no player.
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        InstallEnemyStateRows();
        // The first entry is a real pair because the list's element type is deduced from it; the
        // braced entries then convert to that type.
        for (auto p : {std::make_pair("FirstCrazyThreshold", 60.0f), {"CrazyThreshold", 30.0f}, {"TimeCrazy", 5.0f},
                       {"FirstStunnedThreshold", 40.0f}, {"TimeStunned", 8.0f}, {"AfterCrazyRecoverPerc", 50.0f}})
            Param("Witch", p.first, p.second);
        for (auto p : {std::make_pair("CrazyThresholdPercent", 30.0f), {"AfterCrazyRestorePercent", 50.0f},
                       {"TimeCrazyByPlayer", 4.0f}, {"CheckPlayerJumpTime", 10.0f}, {"PlayerJumpRatioToAttack", 50.0f},
                       {"MinTimeBetweenCharges", 6.0f}})
            Param("WitchChild", p.first, p.second);
        witchEntity = Walker("Witchie", "Witch", 2000, 0, 0);
        // With 1000 life, one percent is 10 points: the threshold of 60 percent lies at 600.
        witchEntity->SetLife(1000);
        witch = new cAIWitch(witchEntity, nullptr, "Witch");
        witchEntity->SetAIChar(witch);
        // Her AI is activated on its second update.
        Steps(2);
        ASSERT_NE(witch->GetSteerCtrl(), nullptr);
    }
    void TearDown() override {
        cAITeamManager::Destroy();
        cAIAttackParamsTable::Destroy();
        // Overwrites every row with an empty one, undoing InstallEnemyStateRows.
        for (int i = 0; i < ENEMY_ROW_COUNT; ++i)
            SetEnemyStateRow(eEnemyStateRow(i), sEnemyStateRow());
        WorldServices().playerIndex = nullptr;
        cAIBehavParamManager::Destroy();
        ReleaseAITeamList();
        EnemyArena::TearDown();
        // Lua closes after the arena is gone, so a hook called during the base's tear-down still
        // has its state.
        LuaClose();
    }
    void Param(const char* section, const char* name, float value) {
        cAIBehavParamManager::GetInstance()->SetBehavParamValue(section, name, value, -1000.0f, 1000.0f);
    }
    void Lua(const char* code) {
        lua_State* L = GetLuaState();
        // A failed assertion leaves only this helper; the calling test or SetUp runs on.
        ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    }
    // The hooks called since the last look.
    std::string Calls() {
        lua_State* L = GetLuaState();
        lua_getglobal(L, "calls");
        // Copied before the pop, since Lua owns the characters and may free them once the value is
        // off the stack.
        std::string r = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        Lua("calls = ''");
        return r;
    }
    static int Occurrences(const std::string& text, const std::string& what) {
        int n = 0;
        // The search resumes one character after each match, so overlapping matches count too:
        // "aa" occurs twice in "aaa".
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    static int Call(cAIComponent* ai, const char* method, const std::function<void(cScriptArgsWriter&)>& fill) {
        sArgCollection args{};
        cScriptArgsWriter w(&args);
        // A null fill sends the method an empty argument collection.
        if (fill)
            fill(w);
        return ai->CallFunction(method, &args, nullptr);
    }
    // A witch child of team "ENEMIES".
    cAIWitchChild* Child(const char* name, float x = 0, float z = 600) {
        cWalkCharEntity* w = Walker(name, "WitchChild", x, 0, z);
        w->SetLife(100);
        auto* ai = new cAIWitchChild(w, nullptr, "WitchChild");
        w->SetAIChar(ai);
        // Joins the team under the entity's name. No step runs here, so the child has not been
        // updated yet when the caller gets it.
        cAITeamList::GetInstance()->AddMember("Brood", "ENEMIES", name);
        return ai;
    }
    std::string ActionOf(cWalkCharEntity* w) const { return w->GetActCtrl()->GetChannelActionName(0); }
    void Place(const V3D& at) { witchEntity->SetPosition(at); }

    // Both are set in SetUp and not deleted by this class; the entity is given the AI through
    // SetAIChar.
    cWalkCharEntity* witchEntity = nullptr;
    cAIWitch* witch = nullptr;
};
