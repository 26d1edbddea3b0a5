// Zombies, reapers and the necromancer in the enemy arena: their action
// classes and behaviours, a floor at y = 0 (or lower, `floorY`) the line
// tests meet, sphere tests that hit only while `solid` is set, a cube model
// for convex triggers, and the "Necromancer" script module, whose hooks
// write their calls into `calls`.
#pragma once

#include "AI/Generic/AIConvexTrigger.h"
#include "AI/Generic/SmartObjectHooks.h"
#include "AI/Specific/AINecromancer.h"
#include "AI/Specific/AIReaper.h"
#include "AI/Specific/AIZombie.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "PackArena.h"

#include <cmath>
#include <vector>

namespace crew {

// Replaces the level's geometry with switches a test can flip at any moment: the line and sphere
// hooks read them on each query, so a change counts from the next query on. The switches are
// function statics that live as long as the program, which is why set-up resets them before it
// installs the hooks. Tear-down takes the hooks out again so that they cannot act on later tests.
// The fixture adds script hooks, classes and behaviours on top, and builds a zone from the cube
// when asked.
inline float& FloorY() {
    static float y = 0.0f;
    return y;
}
inline bool& Solid() {
    static bool on = false;
    return on;
}
// Level lines hit while it is set: a wall all round.
inline bool& Wall() {
    static bool on = false;
    return on;
}
// The wall is tried before the floor, and `point` may be null. The line hit record is never filled
// in, so a caller learns only whether and where the line hit.
inline bool FloorLine(const V3D& start, const V3D& end, V3D* point, sWorldLineHit*, unsigned) {
    const float y = FloorY();
    // Only a line whose ends differ by less than 1 in height meets the wall, and it is stopped at
    // its very start. Steeper lines go on to the floor test even while the wall is set.
    if (Wall() && std::fabs(start.y - end.y) < 1.0f) {
        if (point)
            *point = start;
        return true;
    }
    // Only downward lines hit, and a start exactly on the floor does not. With the floor at 0, a
    // line from height 100 to -50 hits at height 0. The point takes x and z from the start, which
    // is exact for vertical lines only.
    if (start.y > y && end.y <= y) {
        if (point)
            *point = V3D(start.x, y, start.z);
        return true;
    }
    if (point)
        *point = end;
    return false;
}
inline bool SolidSphere(const V3D&, const V3D&, float, V3D*, unsigned, sSphereBoxCache*) { return Solid(); }
// A cube of side 2000 round its entity.
inline bool BigCube(cEntity*, std::vector<float>* points, std::vector<unsigned short>* triangles) {
    // Half the side. The eight corners are relative to the entity: 0 to 3 lie at z = -h, 4 to 7 at
    // z = +h. Each face is two triangles, wound so that (b - a) x (c - a) points outwards; keep
    // that order when editing the indices.
    const float h = 1000.0f;
    *points = {-h, -h, -h, h, -h, -h, h, h, -h, -h, h, -h, -h, -h, h, h, -h, h, h, h, h, -h, h, h};
    *triangles = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                  3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
    return true;
}

} // namespace crew

class CrewArena : public PackArena {
protected:
    void SetUp() override {
        PackArena::SetUp();
        crew::FloorY() = 0.0f;
        crew::Solid() = false;
        crew::Wall() = false;
        SetWorldLine3DTestHook(&crew::FloorLine);
        WorldShapeQueryHooks shapes;
        shapes.sphereTest = &crew::SolidSphere;
        SetWorldShapeQueryHooks(shapes);
        // Numbers are rounded to whole ones, so 2.6 is written as "3", and objects all become
        // "entity". The ipairs loop stops at the first nil, so arguments after a nil are not
        // recorded.
        Lua("Necromancer = {}\n"
            "for _, n in ipairs({'CreateBall', 'CreateReaperBall', 'CreateLeechBall', 'CreateLeechReaperBall',\n"
            "                    'EndChargeFX', 'DoHitCenter'}) do\n"
            "  Necromancer[n] = function(...)\n"
            "    local parts = {}\n"
            "    for _, v in ipairs({...}) do\n"
            "      if type(v) == 'number' then v = string.format('%.0f', v) end\n"
            "      parts[#parts + 1] = type(v) == 'userdata' and 'entity' or tostring(v)\n"
            "    end\n"
            "    calls = calls .. 'Necromancer.' .. n .. '(' .. table.concat(parts, ',') .. ');'\n"
            "  end\n"
            "end\n");
        Class("Zombie", {"Attack", "Attackb", "Attack1", "Attack1b", "Attack3", "Attack3b", "Appear", "Disappear",
                         "DeathDisappear"});
        Class("Reaper", {"Attack", "Attackb"});
        Class("Necromancer", {"Attack", "Attack0", "Attack1", "Attack2", "Attackb", "Attack0b", "Attack1b",
                              "Attack2b", "AttackAir", "AttackAirb", "AttackWeb", "BlockBreaker", "BlockBreakerb",
                              "BlockAttack", "BlockAttackb", "Charge", "HitCenter", "InvokeZombies",
                              "InvokeReapers", "Leech", "DodgeRightAttack", "DodgeLeftAttack"});
        RegisterActClass("Necromancer")->Life = 1000;
        for (const char* b : {"Zombie", "Reaper", "Necromancer"})
            cAIBehaviourManager::GetInstance()->CreateAIBehav(b);
        CAIConvexTriggerList::InstallWorldServices();
    }
    void TearDown() override {
        // The trigger list is destroyed only after the base tear-down, because an AI that goes
        // down with the world can still release its trigger there.
        SmartObjectHooks().modelTriangles = nullptr;
        PackArena::TearDown();
        CAIConvexTriggerList::DestroyInstance();
        SetWorldLine3DTestHook(nullptr);
        SetWorldShapeQueryHooks(WorldShapeQueryHooks());
    }
    cAIZombie* Zombie(const char* name, float x, float z) { return Enemy<cAIZombie>(name, "Zombie", x, z); }
    cAIReaper* Reaper(const char* name, float x, float z) { return Enemy<cAIReaper>(name, "Reaper", x, z); }
    cAINecromancer* Necromancer(const char* name, float x, float z) {
        cAINecromancer* n = Enemy<cAINecromancer>(name, "Necromancer", x, z);
        n->GetWalkChar()->SetLife(1000);
        return n;
    }
    // A trigger named "ZOMBIE_ZONE": a cube of side 2000 round the point.
    CAIConvexTrigger* ZombieZone(const V3D& at) {
        // The cube hook answers for whatever entity it is asked about, so it is set only while
        // this trigger is built and cleared at once; other triggers do not get the cube by
        // accident. Round the origin the zone spans -1000 to 1000 on each axis. The trigger stays
        // in the list until a test releases it or tear-down destroys the list.
        SmartObjectHooks().modelTriangles = &crew::BigCube;
        auto* box = static_cast<cObjEntity*>(world->CreateEntity("ZoneBox", at.x, at.y, at.z, EntityType::Obj));
        CAIConvexTrigger* t = CAIConvexTriggerList::GetInstance()->CreateConvexTrigger(box);
        SmartObjectHooks().modelTriangles = nullptr;
        t->Name = "ZOMBIE_ZONE";
        return t;
    }
};
