// The creeping corpses, creeping coffins and the grave digger in the enemy
// arena: their action classes and behaviours, the oven "Horno", the HUD
// settings they read (each set to 0 before a test), and the "CreepingCorpse",
// "CreepingCoffin" and "Actions" script modules, whose hooks write their
// calls into `calls`.
#pragma once

#include "AI/Specific/AICreepingCoffin.h"
#include "AI/Specific/AICreepingCorpse.h"
#include "AI/Specific/AIGraveDigger.h"
#include "CrewArena.h"
#include "Global/Gvar/Gvar.h"

// Adds corpses, coffins and the grave digger to the crew arena, with the script hooks, action
// classes and integer settings their tests depend on. SetUp runs the base setup first, because the
// Lua chunk and the class registrations build on what it starts. Corpse, Coffin and Digger spawn
// enemies through the inherited Enemy, and SetInt and GetInt reach the settings by name. The
// settings are zeroed at both ends of a test, so a value set in one does not reach the next.
class GraveArena : public CrewArena {
protected:
    void SetUp() override {
        CrewArena::SetUp();
        // Numbers are logged with one decimal and objects as entity, so a call with an object, 2
        // and true ends in (entity,2.0,true). The number is turned into text first, so the later
        // type test sees a string. The chunk appends to calls without creating it, so that global
        // must already be a string.
        Lua("local function record(m, n) return function(...)\n"
            "  local parts = {}\n"
            "  for _, v in ipairs({...}) do\n"
            "    if type(v) == 'number' then v = string.format('%.1f', v) end\n"
            "    parts[#parts + 1] = type(v) == 'userdata' and 'entity' or tostring(v)\n"
            "  end\n"
            "  calls = calls .. m .. '.' .. n .. '(' .. table.concat(parts, ',') .. ');'\n"
            "end end\n"
            "CreepingCorpse = { FXBeforeDeathAdvise = record('CreepingCorpse', 'FXBeforeDeathAdvise') }\n"
            "CreepingCoffin = { FakeGlow = record('CreepingCoffin', 'FakeGlow'),\n"
            "                   CrazySwitch = record('CreepingCoffin', 'CrazySwitch') }\n"
            "Actions = { OnCrazySwitch = record('Actions', 'OnCrazySwitch') }\n");
        Class("CreepingCorpse", {"Attack", "WhipCoCatchedInit", "JumpInside", "DeathTime", "WhipCatchLoop",
                                 "HitSoftBack", "HitMedBack", "HitHardBack", "HitHardLeft", "HitHardRight", "HitUp",
                                 "HitSpecial"});
        Class("CreepingCoffin", {"Attack", "Attack1", "Attack2", "AttackBack", "AttackAir", "BlockAttack", "HitDeath",
                                 "HitDeathLoop", "Appear", "HitHardFR", "HitHardFL", "HitHardRL", "HitHardRR",
                                 "WhipCatchCoffin"});
        // Binds the class event to the recorder made above, so a switch logs
        // CreepingCoffin.CrazySwitch. Actions.OnCrazySwitch is a separate hook with its own entry.
        RegisterActClass("CreepingCoffin")->OnCrazySwitch.SetFunc("CreepingCoffin.CrazySwitch");
        Class("GraveDigger", {"Attack", "Attack0", "Attack1", "Attack2", "Attack3", "Attack4", "FastAttack4",
                              "FirstAttack3", "Invoke", "BlockAttack", "AttackBack", "CrazyWalk", "WhipGdCatchWin2",
                              "WhipCatchGd"});
        // Set after Class so that this value is the one that stays.
        RegisterActClass("GraveDigger")->Life = 1000;
        Class("Horno", {"Close", "Open"});
        RegisterActClass("Kestrel")->CreateAction("WallHang");
        for (const char* b : {"CreepingCorpse", "CreepingCoffin", "GraveDigger"})
            cAIBehaviourManager::GetInstance()->CreateAIBehav(b);
        for (const char* g : {"IsKestrelUsingStamina", "VialProtection", "ScorerBossInvulnerable"})
            SetInt(g, 0);
        // The corpse's static values outlive a fixture, so each test starts by resetting them.
        cAICreepingCorpse::ResetStatics();
    }
    void TearDown() override {
        for (const char* g : {"IsKestrelUsingStamina", "VialProtection", "ScorerBossInvulnerable"})
            SetInt(g, 0);
        CrewArena::TearDown();
    }
    // An integer setting, made when the program has none.
    static void SetInt(const char* name, int value) {
        cGvar* g = FindGvar(name);
        // Only a missing setting is created, and the index is rebuilt for it straight away.
        if (!g) {
            g = CreateGvar(name, "INT", "", 0);
            BuildGvarIndex();
        }
        // A setting of another type fails the cast and keeps its value.
        if (auto* i = dynamic_cast<cIGvar*>(g))
            i->SetValue(value);
    }
    static int GetInt(const char* name) {
        auto* i = dynamic_cast<cIGvar*>(FindGvar(name));
        // -1 stands for a missing setting or one that is not an integer, so a setting that really
        // holds -1 looks the same.
        return i ? i->GetValue() : -1;
    }
    cAICreepingCorpse* Corpse(const char* name, float x, float z) {
        return Enemy<cAICreepingCorpse>(name, "CreepingCorpse", x, z);
    }
    cAICreepingCoffin* Coffin(const char* name, float x, float z) {
        return Enemy<cAICreepingCoffin>(name, "CreepingCoffin", x, z);
    }
    cAIGraveDigger* Digger(const char* name, float x, float z) {
        cAIGraveDigger* g = Enemy<cAIGraveDigger>(name, "GraveDigger", x, z);
        // Set after Enemy, which gives the walker a life of its own, so the digger starts with the
        // same 1000 as its action class.
        g->GetWalkChar()->SetLife(1000);
        return g;
    }
    // The player on his feet (no floor holds him here).
    void Standing() {
        bool falling = false;
        player->AccessBool("bIsFalling", &falling, true);
    }
    // Plays the action unless it already runs.
    static void Set(cWalkCharEntity* w, const char* action) { w->GetActCtrl()->PlayAction(action, true, 0.0f); }
    static int Life(cAIEnemy* e) { return e->GetWalkChar()->GetLife(); }
};
