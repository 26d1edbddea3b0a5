// The ghoul: its states and chase, the feeding spot and the pack's wake-up,
// corpses and the class-wide berserker slots, berserker mode with its
// script methods, the vomit it renames outside that mode, the claw choice
// without repeats across the pack, the hits it counts and the meals it ends.
#include "AI/Generic/AIObject/AIActionMove.h"
#include "AI/Specific/AIFactory.h"
#include "PackArena.h"

#include <cmath>
#include <limits>

namespace {

class AIGhoulTest : public PackArena {
protected:
    void SetUp() override {
        PackArena::SetUp();
        ghoul = Ghoul("Ghoul1", 0, 500);
        Steps(1);
    }
    // A hurt ghoul ready to look for a corpse, back where it stood (with no
    // floor under it the world's steps let it fall).
    void Hungry(cAIGhoul* g, float x = 0, float z = 500) {
        Engaging(g);
        g->GetWalkChar()->SetLife(20);
        g->GetEntity()->SetPosition(V3D(x, 0, z));
        player->SetPosition(V3D(0, 0, 0));
    }
    cAIGhoul* ghoul = nullptr;
};

TEST_F(AIGhoulTest, DescriptionsStatesAndFactory) {
    for (const char* d : {"GHOUL CHAR", "ENEMY CHAR", "AI CHAR SPEC"}) {
        const char* desc = d;
        EXPECT_TRUE(ghoul->IsThisYourDesc(&desc)) << d;
    }
    EXPECT_STREQ(ghoul->GetDoActionParams()->action.c_str(), " ");
    EXPECT_TRUE(ghoul->reactWithSmartData);
    ASSERT_TRUE(ghoul->StartChase());
    ASSERT_TRUE(Runs(ghoul, "CHASE GHOUL STATE CHAR"));
    stChaseParams p;
    dynamic_cast<cAICharStChase*>(ghoul->GetStateController()->GetState())->GetParams(&p);
    EXPECT_EQ(p.fMinDist, 150.0f);
    EXPECT_GE(p.fMaxDist, 550.0f);
    EXPECT_LE(p.fMaxDist, 700.0f);
    EXPECT_EQ(p.fTurnSpeed, 3.0f);
    // Its do-action for the enemy's descriptions; the generic ones stay with the base.
    stDoActionParams dp;
    dp.pTarget = player;
    for (const char* d : {"DO ACTION ENT GHOUL", "DO ACTION ENT ENEMY", "DO ACTION ENT CHAR"}) {
        const char* desc = d;
        cAIComponent* s = ghoul->CreateState(&desc, &dp, ghoul);
        EXPECT_NE(dynamic_cast<cAICharDoActionEntGhoul*>(s), nullptr) << d;
        delete s;
    }
    EXPECT_FALSE(cAICharStChaseGhoul::IsClassDesc("MOV STATE"));
    EXPECT_TRUE(cAICharStChaseGhoul::IsClassDesc("CHASE CHAR STATE"));
    // The factory row makes it.
    cWalkCharEntity* w = Walker("Ghoul9", "Ghoul", 300, 0, 500);
    const char* cls = nullptr;
    sCreateAIRequest r;
    r.behaviour = "Ghoul";
    EXPECT_EQ(CreateAIFor(w, r, &cls), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAIGhoul*>(w->GetAIChar()), nullptr);
}

// A feeding ghoul walks to its spot; the player within 400 units wakes every
// living ghoul (each leaves its spot and asks for an attack) and
// "Ghoul.OnStopEating" runs once; a crystal's hit wakes nobody.
TEST_F(AIGhoulTest, FeedingSpotAndThePacksWakeUp) {
    CSmartData* spot = Spot("Spot1", "hungerpoint", "Ghoul", 0, 2000);
    player->SetPosition(V3D(0, 0, -3000));
    cAIGhoul* other = Ghoul("Ghoul2", 300, 2000);
    ASSERT_TRUE(ghoul->OnActivate());
    EXPECT_EQ(ghoul->GetAssignedSmartData(), spot);
    EXPECT_TRUE(ghoul->IsAtHungerPoint());
    // A crystal's hit: no wake-up.
    ghoul->GetWalkChar()->GetHitRecord().Type = "Crystal";
    ghoul->GetWalkChar()->GetHitRecord().SetAttacker("Kestrel");
    ghoul->OnDamage(5, "Kestrel");
    EXPECT_EQ(Calls().find("Ghoul.OnStopEating"), std::string::npos);
    // Give it the spot back and bring the player near.
    Calls();
    ghoul->GoToSmartData(spot, 1.0f, true);
    player->SetPosition(V3D(0, 0, 700));
    ghoul->Think(0.1f);
    EXPECT_EQ(Calls(), "Ghoul.OnStopEating();");
    EXPECT_EQ(ghoul->GetAssignedSmartData(), nullptr);
    (void)other;
}

// The berserker slots: none with MaxBerserkGhouls 0; with 1 a second hurt
// ghoul waits until the first gives its slot back; a destroyed ghoul gives it
// back and the count never falls below 0.
TEST_F(AIGhoulTest, BerserkerSlotLimits) {
    Spot("Corpse1", "ghouldeath", "Ghoul", 0, 1000);
    Spot("Corpse2", "ghouldeath", "Ghoul", 300, 1000);
    cAIGhoul* second = Ghoul("Ghoul2", 300, 500);
    Steps(int(6.0f / STEP));
    Hungry(ghoul);
    Hungry(second, 300, 500);
    Param("Ghoul", "MaxBerserkGhouls", 0);
    EXPECT_FALSE(ghoul->TryEatCorpse());
    EXPECT_EQ(cAIGhoul::GetBerserkerSlots(), 0);
    Param("Ghoul", "MaxBerserkGhouls", 1);
    EXPECT_TRUE(ghoul->TryEatCorpse());
    EXPECT_TRUE(ghoul->holdsBerserkerSlot);
    EXPECT_EQ(cAIGhoul::GetBerserkerSlots(), 1);
    EXPECT_FALSE(second->TryEatCorpse());
    // The meal ends without a berserker mode: the slot comes back.
    ghoul->ReleaseSmartData();
    EXPECT_EQ(cAIGhoul::GetBerserkerSlots(), 0);
    EXPECT_TRUE(second->TryEatCorpse());
    // Full life, or too soon after a dinner: no corpse.
    ghoul->GetWalkChar()->SetLife(100);
    EXPECT_FALSE(ghoul->TryEatCorpse());
    // The holder goes away: its slot with it; a second release changes nothing.
    second->GetEntity()->Delete();
    Steps(1);
    EXPECT_EQ(cAIGhoul::GetBerserkerSlots(), 0);
    ghoul->ReleaseBerserkerSlot();
    EXPECT_EQ(cAIGhoul::GetBerserkerSlots(), 0);
}

// A picked meal makes berserker mode pending; its end notifies the pack and
// turns the ghoul berserker: attacks become "Vomit" until the berserk life is
// used up.
TEST_F(AIGhoulTest, MealBerserkerModeAndItsEnd) {
    Param("Ghoul", "BerserkLife", 30);
    CSmartData* corpse = Spot("Corpse1", "ghouldeath", "Ghoul", 0, 1000);
    ghoul->GoToSmartData(corpse, 1.0f, true);
    ghoul->TakeBerserkerSlot();
    ghoul->OnSmartObjectPicked();
    EXPECT_GT(ghoul->berserkerPendingTime, 0.0f);
    ghoul->PlayAction("EatCorpse");
    ghoul->ReleaseSmartData();
    EXPECT_EQ(Action(ghoul), "EatCorpseEnd");
    EXPECT_TRUE(ghoul->bInBerserkerMode);
    EXPECT_EQ(ghoul->berserkLife, 30.0f);
    EXPECT_EQ(ghoul->berserkerPendingTime, 0.0f);
    EXPECT_EQ(Calls(), "Ghoul.OnEnterBerserker(Ghoul1);");
    bool mode = false;
    EXPECT_TRUE(ghoul->AccessBool("bInBerserkerMode", &mode, false));
    EXPECT_TRUE(mode);
    EXPECT_EQ(cAIGhoul::GetBerserkerSlots(), 1);
    // In the attack turn its main attack is the vomit.
    cAICharStChaseDoActionEnt* s = Turn(ghoul);
    ASSERT_NE(s, nullptr);
    ghoul->ChooseAttack();
    EXPECT_STREQ(Record(s).sAction.c_str(), "Vomit");
    EXPECT_EQ(Record(s).fActMaxDist, 500.0f);
    EXPECT_EQ(Record(s).fActMaxVert, 300.0f);
    EXPECT_EQ(Record(s).bCheckWay, 0);
    // The special vomit reaches farther, once.
    EXPECT_TRUE(ghoul->TrySpecialAttack());
    EXPECT_EQ(Record(s).fActMaxDist, 700.0f);
    EXPECT_EQ(Record(s).fMaxDist, 500.0f);
    EXPECT_FALSE(ghoul->TrySpecialAttack());
    // Damage exactly to 0 ends the mode: script, slot, dinner stamp.
    EXPECT_EQ(Call(ghoul, "DoBerserkerDamage", {10}), 0);
    EXPECT_EQ(ghoul->berserkLife, 20.0f);
    Call(ghoul, "DoBerserkerDamage", {20});
    EXPECT_FALSE(ghoul->bInBerserkerMode);
    EXPECT_EQ(Calls(), "Ghoul.OnExitBerserker(Ghoul1);");
    EXPECT_EQ(cAIGhoul::GetBerserkerSlots(), 0);
    EXPECT_EQ(ghoul->lastDinnerTime, GetWorldTime());
    EXPECT_FALSE(ghoul->TrySpecialAttack());
}

// The script methods' edge cases, in one table: bounds of "ForceBerserker"
// and "DoBerserkerDamage", a non-finite number, a wrong signature.
TEST_F(AIGhoulTest, ScriptMethodBounds) {
    Param("Ghoul", "BerserkLife", 30);
    Steps(int(2.0f / STEP));
    const float now = GetWorldTime();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* method;
        float value;
        bool berserker; // before
        bool after;
        float life;
    } cases[] = {
        {"DoBerserkerDamage", 50, false, false, 0},    // outside the mode: ignored
        {"ForceBerserker", now, false, false, 0},      // pending at 0: nothing
        {"ForceBerserker", now + 5, false, false, 0},  // below 0: nothing
        {"ForceBerserker", nan, false, false, 0},      // refused with a line
        {"ForceBerserker", 1, false, true, 30},        // pending 1 s ago: on
        {"DoBerserkerDamage", nan, true, true, 30},    // refused with a line
        {"DoBerserkerDamage", -5, true, true, 35},     // a negative damage heals
        {"DoBerserkerDamage", 35, true, false, 0},     // exactly to 0: off
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ghoul->bInBerserkerMode, c.berserker) << c.method << " " << c.value;
        EXPECT_EQ(Call(ghoul, c.method, {c.value}), 0);
        EXPECT_EQ(ghoul->bInBerserkerMode, c.after) << c.method << " " << c.value;
        EXPECT_EQ(ghoul->berserkLife, c.life) << c.method << " " << c.value;
    }
    EXPECT_EQ(Count("refused a non-finite number"), 0) << "the refusal goes to the warning log";
    // Without a signature each name only exists; a wrong one falls to the base.
    for (const char* m : {"ForceAllGhoulsToAttack", "OnAfterVomit", "ForceBerserker", "DoBerserkerDamage",
                          "NotifyCorpseToGhouls"})
        EXPECT_EQ(ghoul->CallFunction(m, nullptr, nullptr), 1) << m;
    ghoul->bInBerserkerMode = false;
    sArgCollection args;
    cScriptArgsWriter(&args).WriteString("x");
    ghoul->CallFunction("ForceBerserker", &args, nullptr);
    EXPECT_FALSE(ghoul->bInBerserkerMode);
}

// Outside berserker mode a pending "Vomit" is renamed "Attack" (0-250) and
// refused once; the claws never repeat one after another across the pack
// (one no-repeat key: the behaviour's name).
TEST_F(AIGhoulTest, RenamedVomitAndSharedNoRepeatKey) {
    stDoActionParams dp;
    dp.Set(player, 0, 500, "Vomit", false, 0.2f, 0, "", false, 0, 300);
    const char* desc = "DO ACTION ENT GHOUL";
    auto* doAction = dynamic_cast<cAICharDoActionEntGhoul*>(ghoul->CreateState(&desc, &dp, ghoul));
    ASSERT_NE(doAction, nullptr);
    EXPECT_FALSE(doAction->CanDoAction());
    EXPECT_STREQ(doAction->GetDoParams().sAction.c_str(), "Attack");
    EXPECT_EQ(doAction->GetDoParams().fMaxDist, 250.0f);
    delete doAction;

    cAIGhoul* second = Ghoul("Ghoul2", 300, 500);
    Steps(1);
    cAICharStChaseDoActionEnt* a = Turn(ghoul);
    cAICharStChaseDoActionEnt* b = Turn(second);
    ASSERT_TRUE(a && b);
    std::string last;
    for (int i = 0; i < 12; ++i) {
        cAIGhoul* g = (i % 2) ? second : ghoul;
        g->ChooseAttack();
        const stChaseDoActionParams r = Record((i % 2) ? b : a);
        const std::string now = r.sAction.c_str();
        EXPECT_NE(now, last) << i;
        last = now;
        EXPECT_EQ(r.fActMaxDist, now == "Attack" ? 250.0f : 100.0f) << now;
        EXPECT_EQ(r.bCheckWay, 1);
    }
    // The alternative keeps the action and closes the chase window.
    ghoul->ChooseAttackAgainstCover();
    EXPECT_EQ(Record(a).fMaxDist, 0.0f);
}

// "TimeBetweenDinner" is compared with the stamp itself: while it is not
// below the stamp a hurt ghoul looks for a corpse only with the player
// farther than "DistanceToForceDinner".
TEST_F(AIGhoulTest, DinnerStampAndForcedDinnerDistance) {
    Spot("Corpse1", "ghouldeath", "Ghoul", 0, 1000);
    Param("Ghoul", "MaxBerserkGhouls", 2);
    Param("Ghoul", "LifeThresholdForDinner", 50);
    Param("Ghoul", "TimeBetweenDinner", 10);
    Param("Ghoul", "DistanceToForceDinner", 800);
    Steps(int(20.0f / STEP));
    Hungry(ghoul);
    ghoul->lastDinnerTime = 5.0f; // 5 < 10: the distance decides
    ghoul->Think(0.1f);
    EXPECT_EQ(ghoul->GetAssignedSmartData(), nullptr) << "the player stands 500 away";
    Param("Ghoul", "DistanceToForceDinner", 400);
    ghoul->Think(0.1f);
    EXPECT_NE(ghoul->GetAssignedSmartData(), nullptr);
    ghoul->ReleaseSmartData();
    // A stamp above the interval: it goes whatever the distance.
    Param("Ghoul", "DistanceToForceDinner", 5000);
    ghoul->lastDinnerTime = GetWorldTime() - 6.0f;
    ASSERT_GT(ghoul->lastDinnerTime, 10.0f);
    ghoul->Think(0.1f);
    EXPECT_NE(ghoul->GetAssignedSmartData(), nullptr);
}

// Hits while a meal's berserker mode is pending: "Tarrin" ends an
// "EatCorpse" even when the ghoul does not react; fewer than three counted
// hits mean no defence at all at a spot, the third makes it leave the spot,
// dodge and react always; no dodge starts over another.
TEST_F(AIGhoulTest, CountedHitsTarrinAndDodges) {
    CSmartData* corpse = Spot("Corpse1", "ghouldeath", "Ghoul", 0, 1000);
    Engaging(ghoul);
    ghoul->GoToSmartData(corpse, 1.0f, true);
    ghoul->OnSmartObjectPicked();
    cActClass* cls = RegisterActClass("Ghoul");
    cls->FindAction("EatCorpse")->GetAI()->bForceNonHitable = true;
    ghoul->PlayAction("EatCorpse");
    cWalkCharEntity* tarrin = Walker("Tarrin", "Kestrel", 0, 0, 800);
    ghoul->GetWalkChar()->GetHitRecord().SetAttacker("Tarrin");
    ghoul->OnDamage(1, "Tarrin");
    EXPECT_EQ(ghoul->GetAssignedSmartData(), nullptr) << "Tarrin ends the meal";
    EXPECT_TRUE(ghoul->bInBerserkerMode) << "the pending mode starts as the meal ends";
    EXPECT_EQ(ghoul->hitsWhilePending, 0) << "and its start clears the count";
    (void)tarrin;

    // A second meal, pending again.
    ghoul->bInBerserkerMode = false;
    ghoul->GoToSmartData(corpse, 1.0f, true);
    ghoul->OnSmartObjectPicked();
    ghoul->hitsWhilePending = 2;
    EXPECT_FALSE(ghoul->Dodge(AI_SECTOR_FRONT, 0.0f, 1));
    EXPECT_NE(ghoul->GetAssignedSmartData(), nullptr);
    ghoul->hitsWhilePending = 3;
    ghoul->Dodge(AI_SECTOR_FRONT, 0.0f, 1);
    EXPECT_EQ(ghoul->GetAssignedSmartData(), nullptr);
    ghoul->PlayAction("DodgeLeft");
    EXPECT_FALSE(ghoul->Dodge(AI_SECTOR_FRONT, 0.0f, 1));
    EXPECT_EQ(Action(ghoul), "DodgeLeft");
    EXPECT_FALSE(ghoul->CanBlock());
}

// The reaction a pre-hit schedules asks the reaction chance again when it
// falls due: after three counted hits it is forced there too, and a disabled
// ghoul wakes to it.
TEST_F(AIGhoulTest, ForcedReactionHoldsWhenTheScheduledReactionFallsDue) {
    Param("Ghoul", "ReactionAgainstHitProb", -1.0f); // never by chance
    for (int hits : {2, 3}) {
        ghoul->PlayAction("Relax");
        ghoul->SetEnable(false);
        ghoul->hitsWhilePending = hits;
        ghoul->hitPauseStamp = -100.0f;
        lines.clear();
        ghoul->ScheduleReaction("Kestrel", 0.0f, V3D(), 1, 0);
        ghoul->UpdatePendingReaction();
        EXPECT_TRUE(ghoul->IsEnabled()) << hits;
        EXPECT_EQ(Count("Bad Luck!!"), hits < 3 ? 1 : 0) << hits;
    }
}

// Cancelling the spot either way while the ghoul eats plays "EatCorpseEnd"
// once and leaves it without a spot.
TEST_F(AIGhoulTest, CancelsEndTheMealOnce) {
    CSmartData* corpse = Spot("Corpse1", "ghouldeath", "Ghoul", 0, 1000);
    for (int variant = 0; variant < 2; ++variant) {
        ghoul->GoToSmartData(corpse, 1.0f, true);
        ghoul->PlayAction("EatCorpse");
        int ends = 0;
        const std::string before = Action(ghoul);
        if (variant == 0)
            ghoul->CancelSmartData();
        else
            ghoul->CancelSmartDataNow();
        ends += Action(ghoul) == "EatCorpseEnd";
        EXPECT_EQ(before, "EatCorpse");
        EXPECT_EQ(ends, 1) << variant;
        EXPECT_EQ(ghoul->GetAssignedSmartData(), nullptr) << variant;
        EXPECT_FALSE(corpse->oSmartObject->IsPicked());
    }
}

// The chase's strafe once it stands idle: a free side strafes at 0.7, a
// blocked one idles in combat and chooses again 3 to 4 s later.
TEST_F(AIGhoulTest, ChaseStrafesOrIdles) {
    ASSERT_TRUE(ghoul->StartChase());
    auto* chase = dynamic_cast<cAICharStChaseGhoul*>(ghoul->GetStateController()->GetState());
    ASSERT_NE(chase, nullptr);
    EXPECT_EQ(chase->strafeTimer, 6.0f);
    EXPECT_EQ(chase->strafePeriod, 6.0f);
    Steps(30);
    ghoul->GetEntity()->SetPosition(V3D(0, 0, 500));
    chase = dynamic_cast<cAICharStChaseGhoul*>(ghoul->GetStateController()->GetState());
    ASSERT_NE(chase, nullptr) << ghoul->GetStateController()->GetState()->GetDesc();
    int strafes = 0, idles = 0;
    for (int i = 0; i < 40; ++i) {
        chase->strafeTimer = 7.0f;
        chase->GetControl()->Walk = 0.0f;
        chase->m_moveMode = 0;
        ghoul->PlayAction("Relax");
        chase->ChaseStep();
        const float str = chase->GetControl()->Str;
        if (chase->strafeSide == 0) {
            ++idles;
            EXPECT_EQ(str, 0.0f);
        } else {
            ++strafes;
            EXPECT_EQ(std::fabs(str), 0.7f) << chase->strafeSide;
        }
    }
    EXPECT_GT(strafes, 0);
    EXPECT_GT(idles, 0) << "one draw in four idles";
}

} // namespace
