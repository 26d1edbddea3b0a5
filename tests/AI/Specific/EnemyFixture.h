// An ogre enemy in the arena: at z = 500 facing -z, the player in front of it
// at the origin, with the defence, hit, death and special-state actions.
#pragma once

#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/LevelAIObjects.h"
#include "AI/Generic/TriggerArea.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AITeamManager.h"
#include "EnemyArena.h"
#include "World/WorldServices.h"

#include <cstring>
#include <string>

// Adds one enemy with its AI to the arena and lets the clock run before the test body starts. The
// action class and behaviour are registered before the walker and AI that use them by name.
// Parameters, state rows and the player lookup are shared by the whole program, so tear-down
// clears them before the base removes the world.
class EnemyFixture : public EnemyArena {
protected:
    void SetUp() override {
        EnemyArena::SetUp();
        cActClass* e = RegisterActClass("Ogre");
        e->DefAction = e->CreateAction("Relax");
        for (const char* a : {"Walk", "Block", "BlockInit", "BlockEnd", "BlockHit", "BlockAttack", "HitSoftFront",
                              "HitHardLeft", "HitUp", "HitFall", "HitDeath", "AttackFail", "AttackFailSoft", "Crazy",
                              "CrazyEnd", "Blind", "BlindInit", "BlindEnd", "ObstacleBreaker", "FairyAttack", "Jump"})
            e->CreateAction(a)->AnmTotalTime = 10.0f;
        e->DefAction->AnmTotalTime = 10.0f;
        // Full life is 200 while the ogre is set to 100 below, so each test starts at half life.
        e->Life = 200;
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Ogres");
        // Only the exact name "Kestrel" is player 0; strcmp is non-zero for other names, which get
        // -1.
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        InstallEnemyStateRows();
        InstallTriggerAreaClass();
        ogre = Walker("Ogre", "Ogre", 0, 0, 500);
        ogre->SetLife(100);
        // The AI is handed to its walker on the next line, and this fixture never deletes it.
        ai = new cAIEnemy(ogre, nullptr, "Ogres");
        ogre->SetAIChar(ai);
        // Past the two-second pause after the last hit.
        Steps(150);
    }
    void TearDown() override {
        cAITeamManager::Destroy();
        cAIAttackParamsTable::Destroy();
        // Overwrites each row with an empty one, so states installed here do not carry over into
        // the next test.
        for (int i = 0; i < ENEMY_ROW_COUNT; ++i)
            SetEnemyStateRow(eEnemyStateRow(i), sEnemyStateRow());
        WorldServices().playerIndex = nullptr;
        cAIBehavParamManager::Destroy();
        ReleaseAITeamList();
        EnemyArena::TearDown();
    }
    // The last two arguments are the parameter's limits, so keep test values between -1000 and
    // 1000.
    void Param(const char* name, float value) {
        cAIBehavParamManager::GetInstance()->SetBehavParamValue("Ogres", name, value, -1000.0f, 1000.0f);
    }
    cTriggerAreaEntity* Zone(const char* name, float x, float z, float half) {
        auto* a = static_cast<cTriggerAreaEntity*>(world->CreateEntity(name, x, 0, z, AreaTypeHash));
        // Three groups split by '#': Zone("Z", 500, 0, 100) gives "500,0,0#0,0,0#100,200,100". The
        // int casts drop fractions, so 62.5 becomes 62 in the box while the entity itself stands
        // at 62.5; use whole numbers.
        const std::string box = std::to_string(int(x)) + ",0," + std::to_string(int(z)) + "#0,0,0#" +
                                std::to_string(int(half)) + ",200," + std::to_string(int(half));
        EXPECT_TRUE(a->SetBoxesString(box.c_str()));
        return a;
    }
    // Plays an action on the ogre (nothing when it already runs).
    void Set(const char* action) { ogre->GetActCtrl()->PlayAction(action, true, 0.0f); }
    // Reads channel 0 only, so an action on another channel does not show up here.
    std::string Action() const { return ogre->GetActCtrl()->GetChannelActionName(0); }

    cWalkCharEntity* ogre = nullptr;
    cAIEnemy* ai = nullptr;
};
