// Mandrakes, stone idols and ice elementals in the enemy arena: their action
// classes and behaviours, the floor of the crew arena, a physics line test
// whose downward segments meet the surface `WebSurface` names (none while it
// is empty), and the
// "Mandrake" and "IceElemental" script modules, whose hooks write their calls
// into `calls`.
#pragma once

#include "AI/Specific/AIIceElemental.h"
#include "AI/Specific/AIMandrake.h"
#include "AI/Specific/AIStoneIdol.h"
#include "CrewArena.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "PhysX/SurfaceTable.h"

#include <string>

namespace sink {

inline std::string& WebSurface() {
    static std::string name;
    return name;
}
inline bool WebLine(const V3D& start, const V3D& end, V3D* hitPoint, sPhysicsLineHit* hit, bool, unsigned) {
    if (WebSurface().empty() || !(start.y > end.y)) {
        if (hitPoint)
            *hitPoint = end;
        return false;
    }
    if (hitPoint)
        *hitPoint = end;
    if (hit)
        hit->material = FindSurfaceIndex(WebSurface().c_str());
    return true;
}

} // namespace sink

class SinkArena : public CrewArena {
protected:
    void SetUp() override {
        CrewArena::SetUp();
        sink::WebSurface().clear();
        SetWorldLine3DPhysicsTestHook(&sink::WebLine);
        Lua("Mandrake = {}\nIceElemental = {}\n"
            "local function record(m, n) return function(...)\n"
            "  local parts = {}\n"
            "  for _, v in ipairs({...}) do\n"
            "    parts[#parts + 1] = type(v) == 'userdata' and (v.Name or 'entity') or tostring(v)\n"
            "  end\n"
            "  calls = calls .. m .. '.' .. n .. '(' .. table.concat(parts, ',') .. ');'\n"
            "end end\n"
            "for _, n in ipairs({'DoDamage', 'MandrakeJokerCreated'}) do Mandrake[n] = record('Mandrake', n) end\n"
            "IceElemental.DeleteHole = record('IceElemental', 'DeleteHole')\n");
        Class("Mandrake", {"Appear", "Disappear", "AttackInit", "Attack", "AttackEnd", "FairyAttack", "HitCrazy",
                           "HitHardFront"});
        Class("StoneIdol", {"Stomp", "Throw", "Turn45Left", "Turn45Right", "Turn90Left", "Turn90Right", "Turn180"});
        Class("IceElemental", {"AttackClose", "AttackMid", "AttackFar", "AttackStuckInit", "AttackStuck",
                               "AttackStuckEnd"});
        for (const char* b : {"Mandrake", "StoneIdol", "IceElemental"})
            cAIBehaviourManager::GetInstance()->CreateAIBehav(b);
    }
    void TearDown() override {
        SetWorldLine3DPhysicsTestHook(nullptr);
        sink::WebSurface().clear();
        CrewArena::TearDown();
    }
    cAIMandrake* Mandrake(const char* name, float x, float z) { return Enemy<cAIMandrake>(name, "Mandrake", x, z); }
    cAIStoneIdol* Idol(const char* name, float x, float z) { return Enemy<cAIStoneIdol>(name, "StoneIdol", x, z); }
    cAIIceElemental* Elemental(const char* name, float x, float z) {
        return Enemy<cAIIceElemental>(name, "IceElemental", x, z);
    }
    // Plays an action (nothing when it already runs).
    static void Put(cAIEnemy* e, const char* action) { e->GetWalkChar()->GetActCtrl()->PlayAction(action, true, 0.0f); }
    // Calls a script method with one object (or nothing, when null and letters is "").
    static int CallObject(cAIEnemy* ai, const char* name, cBaseScriptType* object) {
        sArgCollection args;
        cScriptArgsWriter w(&args);
        w.WriteObject(object);
        return ai->CallFunction(name, &args, nullptr);
    }
};
