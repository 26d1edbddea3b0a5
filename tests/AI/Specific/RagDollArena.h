// Rag dolls, their bugs and the black knight in the enemy arena: their action
// classes and behaviours, the ball's entity class, and the "RagDoll",
// "RagDollBugs" and "MapInit" script modules, whose hooks write their calls
// into `calls`. The class-wide bug and rag-doll values start afresh.
#pragma once

#include "AI/Specific/AIBlackKnight.h"
#include "AI/Specific/AIRagDoll.h"
#include "AI/Specific/AIRagDollBugs.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "PackArena.h"

// Extends the pack arena with rag dolls, their bugs and the black knight, and adds a way to read
// what a script method returns. SetUp registers the hooks, classes and behaviours after the base
// has started Lua. Bug activates its AI and expects a steering control, while Doll and Knight
// return theirs without activating it. Result complements the inherited Call by taking the value
// off the Lua stack.
class RagDollArena : public PackArena {
protected:
    void SetUp() override {
        PackArena::SetUp();
        // Numbers go through %g, so 2.0 is logged as 2 and 0.5 as 0.5, with at most six
        // significant digits: 1234567 becomes 1.23457e+06.
        Lua("RagDoll = {}\nRagDollBugs = {}\nMapInit = {}\n"
            "local function rec(m, n) return function(...)\n"
            "  local parts = {}\n"
            "  for _, v in ipairs({...}) do parts[#parts + 1] = type(v) == 'number' and string.format('%g', v)"
            " or tostring(v) end\n"
            "  calls = calls .. m .. '.' .. n .. '(' .. table.concat(parts, ',') .. ');'\n"
            "end end\n"
            "for _, n in ipairs({'DoBallDamage', 'HitBallFX'}) do RagDoll[n] = rec('RagDoll', n) end\n"
            "RagDollBugs.TimeDeath = rec('RagDollBugs', 'TimeDeath')\n"
            "for _, n in ipairs({'OnBugCam', 'OnMeleeCam'}) do MapInit[n] = rec('MapInit', n) end\n");
        Class("RagDoll", {"Attack", "Attack0", "Attack1", "Attack2", "Attack3", "Vomit"});
        Class("RagDollBugs", {"Attack"});
        Class("BlackKnight", {"Attack", "Attack0", "Attack1", "Attack2", "Attack3", "Attack4", "AttackAir", "BugAttack",
                              "AttackBack", "BlockAttack", "HitCrazyInit", "HitCrazyHardInit", "HitCrazyEnd",
                              "HitCrazyHardEnd"});
        for (const char* b : {"RagDoll", "RagDollBugs", "BlackKnight"})
            cAIBehaviourManager::GetInstance()->CreateAIBehav(b);
        InstallRagdollBallClass();
        cAIRagDollBugs::ResetShared();
        cAIRagDoll::ResetShared();
    }
    void TearDown() override {
        PackArena::TearDown();
        // Reset after the base teardown, so nothing it changes in these shared values reaches the
        // next test.
        cAIRagDollBugs::ResetShared();
        cAIRagDoll::ResetShared();
    }
    cAIRagDollBugs* Bug(const char* name, float x, float z) {
        cAIRagDollBugs* b = Enemy<cAIRagDollBugs>(name, "RagDollBugs", x, z);
        // EXPECT is used because ASSERT cannot stand in a function that returns a value, so a bug
        // that fails to activate is still returned.
        EXPECT_TRUE(b->OnActivate());
        EXPECT_NE(b->GetSteerCtrl(), nullptr);
        return b;
    }
    // A script method's single result, read off the script's stack (-1 when none).
    int Result(cAIEnemy* ai, const char* name, std::initializer_list<float> numbers = {}) {
        sArgCollection args;
        cScriptArgsWriter w(&args);
        for (float f : numbers)
            w.WriteFloat(f);
        lua_State* L = GetLuaState();
        const int top = lua_gettop(L);
        // Both the reported count and the stack must show exactly one result: a depth of 3 before
        // the call has to be 4 after it.
        if (ai->CallFunction(name, &args, L) != 1 || lua_gettop(L) != top + 1)
            return -1;
        // true gives 1 and false gives 0, while a value that is not a number or a numeric string
        // also reads as 0.
        const int v = lua_isboolean(L, -1) ? int(lua_toboolean(L, -1)) : int(lua_tointeger(L, -1));
        // Drops the result once it is read, so repeated calls do not make the stack grow.
        lua_settop(L, top);
        return v;
    }
    cAIRagDoll* Doll(const char* name, float x, float z) { return Enemy<cAIRagDoll>(name, "RagDoll", x, z); }
    cAIBlackKnight* Knight(const char* name, float x, float z) {
        return Enemy<cAIBlackKnight>(name, "BlackKnight", x, z);
    }
};
