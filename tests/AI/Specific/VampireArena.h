// Vampire warriors and the two dark lords in the enemy arena: their action
// classes and behaviours, and the "VampireWarrior" and "Darklord2" script
// modules, whose hooks write their calls into `calls`.
#pragma once

#include "AI/Specific/AIDarklord2.h"
#include "AI/Specific/AIDarklord2V.h"
#include "AI/Specific/AIVampireWarrior.h"
#include "CrewArena.h"
#include "Global/Gvar/Gvar.h"

// Each test starts from the same arena: SetUp installs the Lua recorders, then the action classes,
// then the three behaviours, and clears the global variables that steer a fight. Tests place
// warriors with Warrior, prepare them with SetLife and Hit, and read the outcome through Life,
// GetInt and `calls`. The global variables outlive a fixture object, so TearDown resets what a
// fight may have left set.
class VampireArena : public CrewArena {
protected:
    void SetUp() override {
        CrewArena::SetUp();
        // A recorded call reads like "Darklord2.SetAttackCamera(1,2);". `calls` must already hold
        // a string when a hook runs, because joining nil raises a Lua error. The loop uses ipairs,
        // which ends at the first nil argument.
        Lua("local function record(m, n) return function(...)\n"
            "  local parts = {}\n"
            "  for _, v in ipairs({...}) do parts[#parts + 1] = tostring(v) end\n"
            "  calls = calls .. m .. '.' .. n .. '(' .. table.concat(parts, ',') .. ');'\n"
            "end end\n"
            "VampireWarrior = { EndBurningFX = record('VampireWarrior', 'EndBurningFX') }\n"
            "Darklord2 = {}\n"
            "for _, n in ipairs({'SetPrepareAttackCamera', 'SetStandardCamera', 'SetAttackCamera'}) do\n"
            "  Darklord2[n] = record('Darklord2', n) end\n");
        Class("VampireWarrior", {"Attack", "Attack0", "Attack1", "RunAttack", "AttackAir", "AttackLight",
                                 "BlockBreaker", "RecoverInit", "RecoverEnd", "FleeDodgeBack", "FleeDodgeLeft",
                                 "FleeDodgeRight", "WhipVwCatchedInit", "HitDeathSun", "HitUp", "Appear",
                                 "DodgeRightAttack", "DodgeLeftAttack"});
        Class("Darklord2V", {"Attack", "Attack0", "Attack1", "ThrowBats", "DarkJump", "Invoke", "BlockBreaker",
                             "WhipDL2CatchedInit", "WhipDl2Catched2Init", "Stunned", "StunnedEnd"});
        RegisterActClass("Darklord2V")->Life = 1000;
        Class("Darklord2", {"Fly", "Invoke", "ThrowRayInit", "ThrowRayEnd"});
        // It flies: no fall pulls it down.
        RegisterActClass("Darklord2")->CanFly = 1;
        // Both settings reach one class only if RegisterActClass gives the same object for a
        // repeated name.
        RegisterActClass("Darklord2")->FlyFallAccel = 0.0f;
        for (const char* b : {"VampireWarrior", "Darklord2V", "Darklord2"})
            cAIBehaviourManager::GetInstance()->CreateAIBehav(b);
        // Set on the class and not on one warrior, so a value from an earlier test would carry
        // over.
        cAIVampireWarrior::SetLastCatchTime(-1000.0f);
        SetInt("PlayerInCatch", 0);
        SetInt("VialProtection", 0);
        SetInt("IsKestrelUsingStamina", 0);
    }
    void TearDown() override {
        SetInt("PlayerInCatch", 0);
        SetInt("ScorerBossInvulnerable", 0);
        if (CAIConvexTriggerList* list = CAIConvexTriggerList::Existing())
            list->SetPlayerInside(false);
        CrewArena::TearDown();
    }
    // An unknown name, or a variable that is not an integer, is skipped silently.
    static void SetInt(const char* name, int value) {
        if (auto* v = dynamic_cast<cIGvar*>(FindGvar(name)))
            v->SetValue(value);
    }
    // Gives -1 when the name is unknown or not an integer variable, the same as a stored -1.
    static int GetInt(const char* name) {
        auto* v = dynamic_cast<cIGvar*>(FindGvar(name));
        return v ? v->GetValue() : -1;
    }
    cAIVampireWarrior* Warrior(const char* name, float x, float z) {
        return Enemy<cAIVampireWarrior>(name, "VampireWarrior", x, z);
    }
    static int Life(cAIEnemy* e) { return e->GetWalkChar()->GetLife(); }
    // The character stays vulnerable afterwards.
    static void SetLife(cAIEnemy* e, int life) {
        e->GetWalkChar()->SetInvulnerable(false);
        e->GetWalkChar()->SetLife(life);
    }
    // Only the type changes; the record's other fields keep their old values.
    static void Hit(cAIEnemy* e, const char* type) { e->GetWalkChar()->GetHitRecord().Type = type; }
};
