// The mechanical monster and the butcher in the enemy arena: their action
// classes (full life 1000) and behaviours, the boss configuration variables,
// and the "MechanicalM" and "Butcher" script modules, whose hooks write their
// calls into `calls` (objects by their names).
#pragma once

#include "AI/Specific/AIButcher.h"
#include "AI/Specific/AIMechanicalM.h"
#include "Entities/SteeringEntMechanicalM.h"
#include "Global/Gvar/Gvar.h"
#include "PackArena.h"

// Readies both bosses in one set-up: script tables first, then action classes with their
// behaviours, then the two boss variables, so that a test can create either boss straight away.
// Hooks called by a boss append text to the Lua global `calls`, which must already hold a string
// when the first one runs. The helpers work on what set-up left behind: they switch the
// invulnerable variable, write life directly, create pieces and call script methods over the Lua
// stack.
class BossArena : public PackArena {
protected:
    void SetUp() override {
        PackArena::SetUp();
        // `show` reads an object's name under pcall, so one without a readable Name is written as
        // "object" and raises no error. Looping to select('#', ...) keeps nil arguments:
        // CreateJam(nil, 2) adds "Butcher.CreateJam(nil,2);". The hooks return nothing, so a
        // caller that expects an answer gets none.
        Lua("MechanicalM = {}\nButcher = {}\n"
            "local function show(v)\n"
            "  if type(v) == 'userdata' then\n"
            "    local ok, n = pcall(function() return v.Name end)\n"
            "    return ok and n or 'object'\n"
            "  end\n"
            "  if type(v) == 'number' then return string.format('%g', v) end\n"
            "  return tostring(v)\n"
            "end\n"
            "local function record(m, n) return function(...)\n"
            "  local parts = {}\n"
            "  for i = 1, select('#', ...) do parts[#parts + 1] = show((select(i, ...))) end\n"
            "  calls = calls .. m .. '.' .. n .. '(' .. table.concat(parts, ',') .. ');'\n"
            "end end\n"
            "for _, n in ipairs({'LaunchFirstRechargeScene', 'OnGoToRechargeElectPhase',\n"
            "    'PerformDamageOnSeekingSmartObject', 'HasTelekObjAbove', 'OnMagnetObject', 'OnThrowObject',\n"
            "    'OnUnmagnetObject'}) do MechanicalM[n] = record('MechanicalM', n) end\n"
            "for _, n in ipairs({'CreateBottle', 'CreateKnife', 'CreateJam', 'OnWithHelmet'}) do\n"
            "  Butcher[n] = record('Butcher', n) end\n");
        Class("MechanicalM", {"Attack", "Attack0", "Attack1", "Attack2", "AttackMagnet", "AttackThrowInit",
                              "AttackThrow", "AttackThrowEnd", "Recharge", "RechargeEnd", "RechargeRun", "HitCrazyInit",
                              "HitCrazyEnd", "Block", "BlockInit", "BlockEnd"});
        Class("Butcher", {"Attack",
                          "Attack0",
                          "Attack1",
                          "Attack3",
                          "BottleDrink",
                          "BottleThrow",
                          "KnifeThrow",
                          "JamEat",
                          "JamThrow",
                          "JamEatCam",
                          "SmartAttack",
                          "Taunt",
                          "HitCam",
                          "StunnedEnd",
                          "HitSoftFront",
                          "PickCauldronLeft",
                          "PickCauldronCenter",
                          "PickCauldronRight",
                          "Block",
                          "BlockInit",
                          "BlockEnd"});
        for (const char* c : {"MechanicalM", "Butcher"}) {
            RegisterActClass(c)->Life = 1000;
            cAIBehaviourManager::GetInstance()->CreateAIBehav(c);
        }
        // Created only when missing: nothing in this class removes the variables, so a later test
        // can find them already there. The reset to 0 below therefore runs on each set-up.
        if (!FindGvar("ScorerBossInvulnerable"))
            CreateGvar("ScorerBossInvulnerable", "INT", "", 0);
        if (!FindGvar("ScorerBossName"))
            CreateGvar("ScorerBossName", "STRING", "", 0);
        BuildGvarIndex();
        SetBossInvulnerable(0);
    }
    // The cast's result is used unchecked, so set-up must have run and the variable must be an
    // integer one.
    static void SetBossInvulnerable(int v) { dynamic_cast<cIGvar*>(FindGvar("ScorerBossInvulnerable"))->SetValue(v); }
    static int BossInvulnerable() { return dynamic_cast<cIGvar*>(FindGvar("ScorerBossInvulnerable"))->GetValue(); }
    static void SetLife(cAIEnemy* e, int life) {
        cWalkCharEntity* w = e->GetWalkChar();
        // Life is written with invulnerability off, then the earlier state is put back, so a test
        // can lower a boss's life in the middle of an invulnerable phase without ending that
        // phase.
        const bool kept = w->IsInvulnerable();
        w->SetInvulnerable(false);
        w->SetLife(life);
        w->SetInvulnerable(kept);
    }
    static int Life(cAIEnemy* e) { return e->GetWalkChar()->GetLife(); }
    // The static cast is right only because the type passed to CreateEntity is the matching one;
    // change both together.
    CSteeringEntMechanicalM* Piece(const char* name, float x, float y, float z) {
        return static_cast<CSteeringEntMechanicalM*>(
            world->CreateEntity(name, x, y, z, EntityType::SteeringEntMechanicalM));
    }
    // A script method's integer result (lua's top), or `none` without one.
    int Result(cAIEnemy* ai, const char* name, std::initializer_list<float> numbers = {}, int none = -1000) {
        sArgCollection args;
        cScriptArgsWriter w(&args);
        for (float f : numbers)
            w.WriteFloat(f);
        lua_State* L = GetLuaState();
        const int n = ai->CallFunction(name, &args, L);
        // With no results there is nothing on the stack to read or pop.
        if (n == 0)
            return none;
        // Reads the last result when there are several: for 4 and 7 it gives 7, and the pop then
        // removes both. A result that cannot be converted to a number, such as nil or false, reads
        // as 0 and not as `none`.
        const int v = int(lua_tointeger(L, -1));
        lua_pop(L, n);
        return v;
    }
};
