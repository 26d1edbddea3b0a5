// Each kind's attack choice drops the attack it had chosen on the one flag
// of its chase that the kind goes by: most on a blocked line to the target,
// a few on no room to back off, on no reach, before the chase's first pass
// or before the chase has started. The others flags never drop it.
#include "AI/Generic/AICharStChase.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AIFactory.h"
#include "AI/Specific/AITeamManager.h"
#include "EnemyArena.h"

#include <string>

namespace {

enum class Flag { Line, BackOff, Reach, FirstPass, Started };

// The chase's flags, set as its periodic tests would leave them.
struct Flags : cAICharStChase {
    static void Set(cAICharStChase* chase, Flag named, bool on, bool others) {
        chase->*Line() = named == Flag::Line ? on : others;
        chase->*BackOff() = named == Flag::BackOff ? on : others;
        chase->*Reach() = named == Flag::Reach ? on : others;
        chase->*First() = named == Flag::FirstPass ? on : others;
        chase->*Started() = named == Flag::Started ? on : others;
    }
    static bool cAICharStChase::*Line() { return &Flags::m_lineClear; }
    static bool cAICharStChase::*BackOff() { return &Flags::m_mayBackOff; }
    static bool cAICharStChase::*Reach() { return &Flags::m_directMode; }
    static bool cAICharStChase::*First() { return &Flags::m_firstStep; }
    static bool cAICharStChase::*Started() { return &Flags::m_started; }
};

class AIEnemyChaseFlagTest : public EnemyArena {
protected:
    void SetUp() override {
        EnemyArena::SetUp();
        InstallEnemyStateRows();
        // past the skeleton warrior's two seconds after its last defence
        Steps(150);
    }
    void TearDown() override {
        for (int i = 0; i < ENEMY_ROW_COUNT; ++i)
            SetEnemyStateRow(eEnemyStateRow(i), sEnemyStateRow());
        cAITeamManager::Destroy();
        cAIAttackParamsTable::Destroy();
        EnemyArena::TearDown();
    }
};

TEST_F(AIEnemyChaseFlagTest, TheChoiceIsDroppedExactlyWhenTheKindsFlagIsOff) {
    const struct Row {
        const char* behaviour;
        Flag flag;
    } rows[] = {
        {"GraveDigger", Flag::Line},
        {"CreepingCoffin", Flag::Line},
        {"CreepingCorpse", Flag::Line},
        {"EliteVampB", Flag::Line},
        {"Ghoul", Flag::Line},
        {"GhoulDLC", Flag::Line},
        {"Gremlin", Flag::Line},
        {"LycanthropeGreater", Flag::Line},
        {"Darklord1L", Flag::Line},
        {"Darklord1", Flag::Line},
        {"BlackKnight", Flag::Line},
        {"RagDoll", Flag::Line},
        {"Darklord2V", Flag::Line},
        {"Reaper", Flag::Line},
        {"MechanicalM", Flag::Line},
        {"VampireWarrior", Flag::Line},
        {"Zombie", Flag::Line},
        {"IceElemental", Flag::Line},
        {"Mandrake", Flag::Line},
        {"Scarecrow", Flag::Line},
        {"AnimArmour", Flag::Line},
        {"SilverWarrior", Flag::Line},
        {"Butcher", Flag::Line},
        {"WargGreat", Flag::Line},
        {"SwordMaster", Flag::Line},
        {"SkeletonWarrior", Flag::Line},
        {"TrollBig", Flag::BackOff},
        {"LycanthropeLesser", Flag::BackOff},
        {"Goblin", Flag::Reach},
        {"Warthog", Flag::Reach},
        {"SpiderGiant", Flag::Reach},
        {"Heads", Flag::FirstPass},
        {"Necromancer", Flag::FirstPass},
        {"Archfiend", Flag::Started},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.behaviour);
        const std::string name = std::string(row.behaviour) + std::to_string(++n);
        RegisterActClass(row.behaviour)->DefAction = RegisterActClass(row.behaviour)->CreateAction("Relax");
        cWalkCharEntity* w = Walker(name.c_str(), row.behaviour, 0, 0, 600);
        w->SetLife(1000);
        sCreateAIRequest r;
        r.behaviour = row.behaviour;
        ASSERT_EQ(CreateAIFor(w, r), CREATE_AI_CREATED);
        auto* enemy = dynamic_cast<cAIEnemy*>(w->GetAIChar());
        ASSERT_NE(enemy, nullptr);
        stChaseParams p;
        p.Set(player, 100.0f, 500.0f, 1.0f, 3.0f, true);
        const char* desc = "CHASE ENEMY STATE CHAR";
        auto* chase = dynamic_cast<cAICharStChase*>(enemy->CreateState(&desc, &p, enemy));
        ASSERT_NE(chase, nullptr);
        ASSERT_TRUE(enemy->AddLastSubComp(chase));
        enemy->attackMode = true;
        // line clear / blocked (or the kind's own flag on / off) x the other
        // flags on / off (room to back off or none among them)
        for (const bool on : {true, false})
            for (const bool others : {true, false}) {
                Flags::Set(chase, row.flag, on, others);
                enemy->GetDoActionParams()->action = "Attack";
                enemy->EvaluateAttackChoice();
                EXPECT_EQ(enemy->GetDoActionParams()->action == " ", !on)
                    << "named flag " << on << ", others " << others;
            }
        w->SetActive(false);
    }
}

} // namespace
