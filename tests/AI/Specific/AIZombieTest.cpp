// The zombie: its vanish wait, the body gaps that choose between lunge and
// chases, the "b" variants of a lunge in a crowd, the pieces that choose the
// attack, the vanish check's spacing, friendly hits, its four updates a
// second, the appear-point rules and its blocker.
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Specific/AIFactory.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "CrewArena.h"

#include <string>

namespace {

class AIZombieTest : public CrewArena {
protected:
    void SetUp() override {
        CrewArena::SetUp();
        zombie = Zombie("Zombie1", 0, 500);
        Steps(1);
    }
    cAIZombie* zombie = nullptr;
};

TEST_F(AIZombieTest, DescriptionsBlockerAndFactory) {
    for (const char* d : {"ZOMBIE CHAR", "ENEMY CHAR"}) {
        const char* desc = d;
        EXPECT_TRUE(zombie->IsThisYourDesc(&desc)) << d;
    }
    EXPECT_FALSE(zombie->canJoinAttacks);
    EXPECT_TRUE(zombie->bInvulnerableToFairy && zombie->bInvulnerableToBerserkFairy);
    EXPECT_GE(zombie->updateAccumulator, 0.0f);
    EXPECT_LT(zombie->updateAccumulator, 0.25f);
    // Its blocker: an inactive object with a trigger that flags nothing yet.
    cEntity* block = world->FindEntity("Zombie1_blocker");
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(block->IsActive());
    ASSERT_NE(zombie->blocker, nullptr);
    EXPECT_EQ(CAIConvexTriggerList::GetInstance()->GetConvexTriggerByName("AICTrig_Zombie1_blocker"), zombie->blocker);
    // Every enemy chase of the zombie is its own.
    stChaseParams p;
    p.Set(player, 0, 400, 1, 0.5f, true);
    const char* desc = "CHASE ENEMY STATE CHAR";
    cAIComponent* s = zombie->CreateState(&desc, &p, zombie);
    EXPECT_NE(dynamic_cast<cAICharStChaseZombie*>(s), nullptr);
    delete s;
    // Death releases the trigger once; the destructor finds nothing more to release.
    const size_t triggers = CAIConvexTriggerList::GetInstance()->GetTriggers().size();
    zombie->OnDeath("Kestrel");
    EXPECT_EQ(zombie->blocker, nullptr);
    EXPECT_EQ(CAIConvexTriggerList::GetInstance()->GetTriggers().size(), triggers - 1);
    zombie->OnDeath("Kestrel");
    EXPECT_EQ(CAIConvexTriggerList::GetInstance()->GetTriggers().size(), triggers - 1);
    // The factory row makes one.
    const char* cls = nullptr;
    sCreateAIRequest r;
    r.behaviour = "Zombie";
    cWalkCharEntity* w = Walker("Zombie9", "Zombie", 300, 0, 500);
    EXPECT_EQ(CreateAIFor(w, r, &cls), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAIZombie*>(w->GetAIChar()), nullptr);
}

// As written: a wait between the two is drawn only when the maximum is not
// above the minimum; otherwise it is 0.
TEST_F(AIZombieTest, VanishWaitRules) {
    const struct {
        float low, high, atLeast, atMost;
    } cases[] = {{2, 5, 0, 0}, {5, 5, 5, 5}, {5, 2, 2, 5}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        Param("Zombie", "MinTimeToDisappear", c.low);
        Param("Zombie", "MaxTimeToDisappear", c.high);
        for (int i = 0; i < 20; ++i) {
            const float wait = zombie->DrawVanishWait();
            EXPECT_GE(wait, c.atLeast) << c.low << " " << c.high;
            EXPECT_LE(wait, c.atMost) << c.low << " " << c.high;
        }
    }
}

// Body gaps: below 400 it lunges, exactly 400 it chases 0..400, exactly 1000
// it chases 400..1500, from 2000 it stands still.
TEST_F(AIZombieTest, BodyGapsChooseLungeOrChase) {
    Param("Zombie", "TooFarDist", 100000);
    Engaging(zombie);
    const V3D at(0, 0, 500);
    const float radii = 500.0f - AIBodyDistance(zombie->GetEntity(), player);
    const struct {
        float gap;
        float nearDistance, farDistance; // a chase; -1: none
    } cases[] = {{399, -1, -1}, {400, 0, 400}, {999, 0, 400}, {1000, 400, 1500}, {1999, 400, 1500}, {2000, -1, -1}};
    for (const auto& c : cases) {
        zombie->GetEntity()->SetPosition(at);
        player->SetPosition(V3D(0, 0, 500.0f - (c.gap + radii)));
        ASSERT_EQ(AIBodyDistance(zombie->GetEntity(), player), c.gap);
        zombie->GoStaticIfIdle();
        zombie->GetWalkChar()->GetActCtrl()->PlayAction("Relax", true, 0.0f);
        zombie->lastAttackTime = -100.0f;
        ASSERT_TRUE(zombie->Think(0.25f));
        auto* chase = dynamic_cast<cAICharStChase*>(zombie->FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
        if (c.nearDistance < 0) {
            EXPECT_EQ(chase, nullptr) << c.gap;
            continue;
        }
        ASSERT_NE(chase, nullptr) << c.gap;
        stChaseParams p;
        chase->GetParams(&p);
        EXPECT_EQ(p.fMinDist, c.nearDistance) << c.gap;
        EXPECT_EQ(p.fMaxDist, c.farDistance) << c.gap;
        EXPECT_EQ(p.fTurnSpeed, 0.5f);
    }
}

// A lone zombie never lunges with a "b" variant; among four zombies three
// lunges in four do.
TEST_F(AIZombieTest, LungeVariantsFollowTheCrowd) {
    auto variants = [&](int lunges) {
        int b = 0;
        for (int i = 0; i < lunges; ++i) {
            zombie->GetWalkChar()->GetActCtrl()->PlayAction("Relax", true, 0.0f);
            zombie->lastAttackTime = -100.0f;
            zombie->TryAttack();
            const std::string a = Action(zombie);
            EXPECT_EQ(a.rfind("Attack", 0), 0u) << a;
            b += a.back() == 'b';
        }
        return b;
    };
    EXPECT_EQ(variants(200), 0);
    for (const char* n : {"Zombie2", "Zombie3", "Zombie4"})
        Zombie(n, 2000, 2000);
    const int b = variants(400);
    EXPECT_GT(b, 260);
    EXPECT_LT(b, 340);
    // Less than a second after a lunge nothing starts.
    zombie->GetWalkChar()->GetActCtrl()->PlayAction("Relax", true, 0.0f);
    zombie->TryAttack();
    EXPECT_EQ(Action(zombie), "Relax");
}

// Its model has no pieces: a missing "XT_Piece_00" counts as visible, so the
// attack choice is "Attack" in the window 0 to 150.
TEST_F(AIZombieTest, MissingPieceCountsAsVisible) {
    EXPECT_TRUE(zombie->IsPieceVisible("XT_Piece_00"));
    cAICharStChaseDoActionEnt* s = Turn(zombie);
    ASSERT_NE(s, nullptr);
    zombie->ChooseAttack();
    EXPECT_STREQ(Record(s).sAction.c_str(), "Attack");
    EXPECT_EQ(Record(s).fActMinDist, 0.0f);
    EXPECT_EQ(Record(s).fActMaxDist, 150.0f);
    EXPECT_EQ(Record(s).fMaxDist, 150.0f);
}

// A second check within 0.5 s is refused before it looks for a point (its
// stamp stays); a found point flags the blocker (mask 9) there.
TEST_F(AIZombieTest, VanishCheckSpacingAndBlocker) {
    Param("Zombie", "DisappearProbability", 100);
    Param("Zombie", "AppearMaxDist", 800);
    zombie->SetEnable(false);
    Steps(60);
    crew::FloorY() = -zombie->GetWalkChar()->GetFloorDist();
    crew::Solid() = true; // every point refused
    EXPECT_FALSE(zombie->DisappearCheck());
    const float stamp = zombie->vanishCheckStamp;
    EXPECT_GE(stamp, GetWorldTime());
    crew::Solid() = false;
    Steps(20);
    EXPECT_FALSE(zombie->DisappearCheck()) << "within 0.5 s";
    EXPECT_EQ(zombie->vanishCheckStamp, stamp);
    Steps(40);
    // Nothing holds the player up in the steps: back on the floor.
    player->SetPosition(V3D(0, 0, 0));
    ASSERT_TRUE(zombie->DisappearCheck());
    EXPECT_GT(zombie->vanishCheckStamp, stamp);
    EXPECT_EQ(zombie->risingPoint.y, 0.0f) << "a body's height above the floor";
    // The probability refuses as well.
    Param("Zombie", "DisappearProbability", 0);
    Steps(60);
    EXPECT_FALSE(zombie->DisappearCheck());
    // Rising hides the root first, puts it at the point, facing the player, and plays "Appear".
    zombie->Appear(true);
    V3D p;
    zombie->GetEntity()->GetPosition(&p);
    EXPECT_EQ(p.x, zombie->risingPoint.x);
    EXPECT_EQ(p.z, zombie->risingPoint.z);
    EXPECT_EQ(Action(zombie), "Appear");
    EXPECT_FALSE(zombie->CanGoCrazy(0)) << "no crazy state while it rises";
}

// A walking character of its own side whose attack weighs no more than the
// zombie's changes nothing; the player's hit goes to the enemy base.
TEST_F(AIZombieTest, FriendlyHitIgnored) {
    cAIZombie* other = Zombie("Zombie2", 300, 500);
    zombie->SetEnable(false);
    cAIAttackParamsTable::GetInstance()->SetParams("Zombie", 3, 1, 3, 4, 1.0f);
    for (const char* attacker : {"Zombie2", "Nobody"}) {
        zombie->GetWalkChar()->GetHitRecord().SetAttacker(attacker);
        zombie->OnDamage(10, attacker);
        EXPECT_EQ(Action(zombie), "Relax") << attacker;
        EXPECT_FALSE(zombie->IsEnabled()) << attacker;
    }
    zombie->GetWalkChar()->GetHitRecord().SetAttacker("Kestrel");
    zombie->OnDamage(10, "Kestrel");
    EXPECT_TRUE(Action(zombie) != "Relax" || zombie->IsEnabled()) << "the enemy base takes the player's hit";
    (void)other;
}

// The whole AI updates four times a second: the accumulator empties every 0.25 s.
TEST_F(AIZombieTest, FourUpdatesASecond) {
    zombie->SetEnable(true);
    int updates = 0;
    float last = zombie->updateAccumulator;
    for (int i = 0; i < 240; ++i) {
        zombie->StepAndUpdate(STEP);
        updates += zombie->updateAccumulator < last;
        last = zombie->updateAccumulator;
    }
    EXPECT_GE(updates, 15);
    EXPECT_LE(updates, 16);
}

// The appear-point rules: the zone test alone, the collision checks, and the
// height within 300 of the player's.
TEST_F(AIZombieTest, AppearPointRules) {
    Param("Zombie", "AppearMaxDist", 800);
    zombie->SetEnable(false);
    const float foot = zombie->GetWalkChar()->GetFloorDist();
    const struct {
        const char* name;
        bool zonesOnly, zone, checkAppear, solid;
        float floorY;
        bool found;
    } cases[] = {
        {"zones only, none", true, false, false, false, 0, false},
        {"zones only, a zone", true, true, false, false, 0, true},
        {"plain, free", false, false, false, false, 0, true},
        {"plain, blocked", false, false, false, true, 0, false},
        {"plain, floor 250 below", false, false, false, false, -250, true},
        {"plain, floor 350 below", false, false, false, false, -350, false},
        {"checks, blocked", false, false, true, true, 0, false},
    };
    for (const auto& c : cases) {
        Param("Zombie", "AppearOnlyInConvexTriggers", c.zonesOnly ? 1 : 0);
        Param("Zombie", "CheckCollisionsToAppear", c.checkAppear ? 1 : 0);
        crew::Solid() = c.solid;
        // The player's root stands a body's height above the floor.
        crew::FloorY() = c.floorY - foot;
        CAIConvexTrigger* zone = c.zone ? ZombieZone(V3D(0, 0, 0)) : nullptr;
        EXPECT_EQ(zombie->FindAppearPoint(), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(zombie->risingPoint.y, c.floorY) << c.name;
            const float d = std::sqrt(zombie->risingPoint.x * zombie->risingPoint.x +
                                      zombie->risingPoint.z * zombie->risingPoint.z);
            EXPECT_LE(d, 100.0f + 0.4f * 800.0f + 1.0f) << c.name << ": no input scales the reach by 0.4";
        }
        if (zone)
            CAIConvexTriggerList::GetInstance()->ReleaseConvexTrigger(zone);
        EXPECT_TRUE(cAIZombie::IsInZombieZone(V3D(0, 0, 0)) == false);
    }
}

} // namespace
