// Floating heads, heads, swamp spheres and the archfiend in the enemy arena:
// their action classes and behaviours, a floor at y = 0 the line tests meet
// (with `wall` set every level line is blocked), the heads' tuning values and
// the "FloatingHeads", "Heads" and "Archfiend" script modules, whose hooks
// write their calls into `calls`. The shared values start afresh.
#pragma once

#include "AI/Specific/AIArchfiend.h"
#include "AI/Specific/AIFloatingHeads.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AISwampThing.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "PackArena.h"

#include <cmath>

namespace heads {

// Gives the head and archfiend tests a simple geometry, a floor with an optional wall, and the
// fixture that spawns enemies in it. Wall hands out a reference to one shared flag, and FloorLine
// reads it each time the installed line hook is called, so a test can raise or drop the wall
// midway. Head and Sphere spawn an AI and activate it, while BodyHead leaves activation to the
// test. Values shared by a class are reset before and after each test.
inline bool& Wall() {
    static bool on = false;
    return on;
}
inline bool FloorLine(const V3D& start, const V3D& end, V3D* point, sWorldLineHit*, unsigned) {
    // The wall is checked first and blocks a line in any direction at its own start, so the floor
    // is not reached while it is on.
    if (Wall()) {
        if (point)
            *point = start;
        return true;
    }
    // Only a line that starts above 0 and ends at or below it hits, so one that starts exactly on
    // the floor misses.
    if (start.y > 0.0f && end.y <= 0.0f) {
        if (point)
            *point = V3D(start.x, 0.0f, start.z);
        return true;
    }
    if (point)
        *point = end;
    return false;
}

} // namespace heads

class HeadsArena : public PackArena {
protected:
    void SetUp() override {
        PackArena::SetUp();
        heads::Wall() = false;
        SetWorldLine3DTestHook(&heads::FloorLine);
        // pcall catches objects that raise an error when Name is read. These are logged as object,
        // and so are those whose Name is nil.
        Lua("FloatingHeads = {}\nHeads = {}\nArchfiend = {}\n"
            "local function rec(m, n) return function(...)\n"
            "  local parts = {}\n"
            "  for _, v in ipairs({...}) do\n"
            "    if type(v) == 'userdata' then local ok, nm = pcall(function() return v.Name end); v = ok and nm or 'object' end\n"
            "    parts[#parts + 1] = tostring(v) end\n"
            "  calls = calls .. m .. '.' .. n .. '(' .. table.concat(parts, ',') .. ');'\n"
            "end end\n"
            "for _, n in ipairs({'OnSelectToAttack', 'OnWhipFhCathInit'}) do FloatingHeads[n] = rec('FloatingHeads', n) end\n"
            "for _, n in ipairs({'OnOrderToAttack', 'OnOrderNotToAttack'}) do Heads[n] = rec('Heads', n) end\n"
            "Archfiend.ResolvePlayerSphereDamage = rec('Archfiend', 'ResolvePlayerSphereDamage')\n");
        Class("FloatingHeads", {"Appear", "Appear0", "Disappear", "CrazyInit", "WhipFhCatchLoseEnd",
                                "WhipFhCatchLoseEndHit"});
        Class("Heads", {"Inmolation", "Attack", "Howl"});
        // The empty list still leaves the class with the actions that Class gives each kind.
        Class("SwampThing", {});
        Class("Archfiend", {"SphereAttack"});
        RegisterActClass("Kestrel")->CreateAction("WhipFhCatchWin");
        for (const char* b : {"FloatingHeads", "Heads", "SwampThing", "Archfiend"})
            cAIBehaviourManager::GetInstance()->CreateAIBehav(b);
        // The pairs must all have the same type for the braced list to compile, so each value is
        // written as a float.
        for (auto p : {std::make_pair("MinTimeBetwCreateHead", 1.0f), std::make_pair("MaxTimeBetwCreateHead", 1.0f),
                       std::make_pair("NumTotalHeads", 4.0f), std::make_pair("TimePlayerInPlaceToCatch", 0.0f),
                       std::make_pair("TimeInSignalToCatch", 1.0f), std::make_pair("TimeCrazyByPlayer", 3.0f),
                       std::make_pair("CrazyThresholdPerc", 30.0f), std::make_pair("AfterCrazyRestPerc", 50.0f)})
            Param("FloatingHeads", p.first, p.second);
        Param("Archfiend", "SphereLife", 100.0f);
        Param("Archfiend", "MaxSpheres", 3.0f);
        cAIFloatingHeads::ResetShared();
        cAISwampThing::ResetShared();
        // From a height of 100 a line drawn down starts above the floor and can meet it.
        player->SetPosition(V3D(0, 100, 0));
    }
    void TearDown() override {
        SetWorldLine3DTestHook(nullptr);
        heads::Wall() = false;
        PackArena::TearDown();
        // Reset after the base teardown, so changes made during it are wiped too.
        cAIFloatingHeads::ResetShared();
        cAISwampThing::ResetShared();
    }
    // A relaxed, activated floating head.
    cAIFloatingHeads* Head(const char* name, float x, float z) {
        cAIFloatingHeads* h = Enemy<cAIFloatingHeads>(name, "FloatingHeads", x, z);
        // Enemy places the walker at height 0, so the head is lifted before OnActivate runs.
        h->GetEntity()->SetPosition(V3D(x, 100, z));
        EXPECT_TRUE(h->OnActivate());
        EXPECT_NE(h->GetSteerCtrl(), nullptr);
        return h;
    }
    cAIHeads* BodyHead(const char* name, float x, float z) { return Enemy<cAIHeads>(name, "Heads", x, z); }
    // An enabled sphere with its control, at the point.
    cAISwampThing* Sphere(const char* name, float x, float y, float z) {
        // Built without Enemy, so the sphere does not join the team.
        cWalkCharEntity* w = Walker(name, "SwampThing", x, y, z);
        auto* s = new cAISwampThing(w, nullptr, "SwampThing");
        w->SetAIChar(s);
        EXPECT_TRUE(s->OnActivate());
        EXPECT_NE(s->GetSteerCtrl(), nullptr);
        return s;
    }
    // Plays the action unless it runs already.
    void Ensure(cWalkCharEntity* w, const char* action) {
        // Made into a string so that the text is compared and not the pointers.
        if (std::string(EnemyChannel0(w)) != action)
            Play(w, action);
    }
};
