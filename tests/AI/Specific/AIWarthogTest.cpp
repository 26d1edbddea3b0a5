// The warthog: descriptions and states, riders and charges, the shared charge
// stamp, the mount offer and its withdrawal, "OnMounted", killing hits while
// ridden, the crazy rule's tutorial gate, "oMounter", the push of a charge and
// the special-attack flag a new team manager clears.
#include "GoblinArena.h"
#include "Global/Gvar/Gvar.h"

#include <cmath>

namespace {

// SetGvarInt writes this storage directly and then the setting found by name, so a test has to
// change both values through that helper and not by assignment.
int g_chainModel = 1;
int g_rideTutorial = 0;
cIGvar ChainModelGvar("ChainModelInUse", &g_chainModel, 0, "Chain model in use");
cIGvar RideTutorialGvar("RideTutorialPassed", &g_rideTutorial, 0, "Riding tutorial passed");

// Another test of this program registers the same setting: the one the
// warthog finds by name is set.
void SetGvarInt(int* own, const char* name, int value) {
    *own = value;
    // The object found may be another one of the same name with its own storage, so writing own
    // alone could leave the warthog reading an old value. The cast yields null, and the write is
    // skipped, when the name is unknown or belongs to another kind of setting.
    if (cIGvar* v = dynamic_cast<cIGvar*>(FindGvar(name)))
        v->SetValue(value);
}

// Reports a hit at the very start of any line it is asked about, with an upward plane and no
// entity, so a lane counts as blocked wherever it leads. The hook is global to the program: a test
// that installs it has to set it back to nullptr itself.
bool WarthogLaneBlocked(const V3D& start, const V3D&, V3D* point, sPhysicsLineHit* hit, bool, unsigned) {
    *point = start;
    hit->plane = V4D(0, 1, 0, 0);
    hit->material = 0;
    hit->entity = nullptr;
    return true;
}

class AIWarthogTest : public GoblinArena {
protected:
    // The settings outlive a single test, so they are put back to 1 and 0 before each one; the
    // crazy test leaves them at 3 and 1. The arena has to be set up first, because Hog builds on
    // it.
    void SetUp() override {
        GoblinArena::SetUp();
        SetGvarInt(&g_chainModel, "ChainModelInUse", 1);
        SetGvarInt(&g_rideTutorial, "RideTutorialPassed", 0);
        hog = Hog("Hog", 0, 1000);
        Steps(1);
    }
    void TearDown() override {
        // The statistics manager is a singleton, so a warthog registered as mounted would still be
        // registered in the next test. It is cleared while the arena that holds the entity still
        // stands.
        cAIStatisticsManager::GetInstance()->ClearMountedEntity();
        GoblinArena::TearDown();
    }
    cAIWarthog* hog = nullptr;
};

TEST_F(AIWarthogTest, DescriptionsStatesAndTheMountPoint) {
    for (const char* d : {"WARTHOG CHAR", "ENEMY CHAR", "AI CHAR SPEC"}) {
        const char* desc = d;
        EXPECT_TRUE(hog->IsThisYourDesc(&desc)) << d;
    }
    // The idle value is one space, not an empty string, and it is the value "OnAfterSpecialAttack"
    // puts back.
    EXPECT_STREQ(hog->GetDoActionParams()->action.c_str(), " ");
    ASSERT_TRUE(hog->StartChase());
    EXPECT_TRUE(Runs(hog, "CHASE WARTHOG STATE CHAR"));
    stChaseParams p;
    dynamic_cast<cAICharStChase*>(hog->GetStateController()->GetState())->GetParams(&p);
    EXPECT_EQ(p.fMinDist, 500.0f);
    EXPECT_GE(p.fMaxDist, 1300.0f);
    EXPECT_LE(p.fMaxDist, 1700.0f);
    stDoActionParams dp;
    // The spelling is part of the description that CreateState matches, so correcting it on one
    // side alone would break the lookup. The second description, "DO ACTION ENT ENEMY", is
    // answered by the same component. No controller is given the component here, so the test
    // deletes it.
    const char* d = "DO ACTION ENT WARGTHOG";
    cAIComponent* doAction = hog->CreateState(&d, &dp, hog);
    ASSERT_NE(dynamic_cast<cAICharDoActionEntWarthog*>(doAction), nullptr);
    const char* e = "DO ACTION ENT ENEMY";
    EXPECT_TRUE(doAction->IsThisYourDesc(&e));
    delete doAction;

    CSmartObject* mount = hog->GetMountObject();
    ASSERT_NE(mount, nullptr);
    EXPECT_EQ(mount->Name, "Smart_Hog");
    EXPECT_STREQ(mount->GetModelName(), "warthog");
    ASSERT_NE(hog->GetMountData(), nullptr);
    EXPECT_EQ(hog->GetMountData()->UsableBy, "Goblin");
    EXPECT_EQ(hog->GetMountData()->PickAction, "WtRideCatchedInit");
    cBaseScriptType* data = nullptr;
    // With false as its last argument AccessObject reads into data; with true, as for "oMounter"
    // in later tests, it writes from it.
    ASSERT_TRUE(hog->AccessObject("oWarthogSmartData", &data, false));
    EXPECT_EQ(data, hog->GetMountData());
    // The mount point follows the warthog: 250 to its left, 50 down.
    hog->Think(STEP);
    const float yaw = hog->GetWalkChar()->GetAngles().y;
    // The offset turns with the warthog, which stands at x 0, z 1000. At yaw 0 the point is (250,
    // -50, 1000); after a quarter turn, with cosine 0 and sine 1, it is (0, -50, 750).
    const V3D expected = V3D(250 * std::cos(yaw), -50, 1000 - 250 * std::sin(yaw));
    EXPECT_NEAR((hog->GetMountData()->Pos - expected).Length(), 0.0f, 1.0f);
}

TEST_F(AIWarthogTest, ARiderNeverChargesAndAlwaysEngages) {
    // A wait of zero takes the shared stamp out of play, so the refusal further down can come only
    // from the rider, and the charge is free again once the rider is gone.
    Param("Warthog", "MinTimeBetweenCharges", 0.0f);
    cAIGoblin* rider = Gob("Rider", 300, 1000);
    // Candidate and area are set so that the player's mud is what keeps the warthog out. CanEngage
    // is read once before the rider is written and once after, with nothing else changed in
    // between.
    hog->candidate = true;
    hog->areaState = cAIEnemy::AREA_IN;
    auto* record = new cAICharSpec(player, nullptr, "Kestrel");
    player->SetAIChar(record);
    record->bInMud = true;
    const bool withoutRider = hog->CanEngage();
    cBaseScriptType* riderObject = rider->GetEntity();
    ASSERT_TRUE(hog->AccessObject("oMounter", &riderObject, true));
    EXPECT_EQ(hog->GetRider(), rider->GetEntity());
    EXPECT_FALSE(hog->CanCharge());
    EXPECT_FALSE(withoutRider); // the player in mud keeps it out
    EXPECT_EQ(hog->CanEngage(), true);
    // Writing a null object through "oMounter" is how a ride is ended: it is accepted and not
    // treated as a wrong type.
    riderObject = nullptr;
    ASSERT_TRUE(hog->AccessObject("oMounter", &riderObject, true));
    EXPECT_EQ(hog->GetRider(), nullptr);
    EXPECT_TRUE(hog->CanCharge());
}

// CanCharge is more than a query: when it says yes it also sets the stamp, so the order of the
// calls matters. The warthog asked first gets the charge, and the other is refused in the same
// step.
TEST_F(AIWarthogTest, ChargesShareOneStampAlsoAfterABlockedLane) {
    Param("Warthog", "MinTimeBetweenCharges", 3.0f);
    cAIWarthog* other = Hog("Hog2", 2000, 1000);
    cAIStatisticsManager::GetInstance()->SetTimeStamp("WarthogLastCharge");
    EXPECT_FALSE(hog->CanCharge());
    // 185 steps last just over the 3 seconds set above, so the stamp alone no longer holds anyone
    // back.
    Steps(185);
    EXPECT_TRUE(hog->CanCharge());
    EXPECT_FALSE(other->CanCharge());
    Steps(185);
    SetWorldLine3DPhysicsTestHook(&WarthogLaneBlocked);
    EXPECT_FALSE(hog->CanCharge()); // blocked, but the wait starts again
    SetWorldLine3DPhysicsTestHook(nullptr);
    // The earlier stamp had run out by now and the hook is gone, so this refusal can come only
    // from a stamp set by the blocked attempt.
    EXPECT_FALSE(other->CanCharge());
    Steps(185);
    // The wait is over again, which leaves the flag as the only obstacle. A refusal because of the
    // flag does not restart the wait: the other warthog may charge as soon as the flag is off.
    cAIWarthog::SetSpecialAttackRunning(true);
    EXPECT_FALSE(other->CanCharge());
    cAIWarthog::SetSpecialAttackRunning(false);
    EXPECT_TRUE(other->CanCharge());
}

TEST_F(AIWarthogTest, TheMountOfferFailsNearThePlayerAndDeactivatesTheMountPoint) {
    CSmartObject* mount = hog->GetMountObject();
    // Activated by hand first, so that the failed offer has something to switch off; otherwise the
    // inactive mount point would prove nothing.
    CSmartObjectManager::GetInstance()->Activate(mount);
    hog->GetEntity()->SetPosition(V3D(0, 0, 300));
    hog->Think(STEP);
    EXPECT_FALSE(hog->OfferMount());
    EXPECT_FALSE(IsActive(mount));
    EXPECT_FALSE(hog->GetWalkChar()->IsInvulnerable());
    hog->GetEntity()->SetPosition(V3D(0, 0, 1000));
    // Think carries the mount point along to the new position before the next offer is judged.
    hog->Think(STEP);
    ASSERT_TRUE(hog->OfferMount());
    EXPECT_TRUE(IsActive(mount));
    EXPECT_TRUE(hog->GetWalkChar()->IsInvulnerable());
    EXPECT_TRUE(Runs(hog, "STATIC STATE"));
    EXPECT_EQ(Action(hog), "Relax");
    // An admitted attacker or a ridden warthog offers nothing.
    hog->attackMode = true;
    EXPECT_FALSE(hog->OfferMount());
    // Cleared so that the refusal below can come only from the rider.
    hog->attackMode = false;
    cBaseScriptType* rider = player;
    hog->AccessObject("oMounter", &rider, true);
    EXPECT_FALSE(hog->OfferMount());
}

TEST_F(AIWarthogTest, TheOfferIsWithdrawnAfterFiveSecondsAndTheGoblinsGiveUp) {
    cAIGoblin* goblin = Gob("Goblin1", 600, 1000);
    hog->SetEnable(true);
    Steps(1); // activated: it chases
    ASSERT_TRUE(hog->OfferMount());
    // The goblin has to hold the mount data before the offer ends, or the null check at the end
    // would pass without the withdrawal having done anything.
    goblin->GoToSmartData(hog->GetMountData(), 0.4f, false);
    ASSERT_EQ(goblin->GetAssignedSmartData(), hog->GetMountData());
    // 290 steps stay just short of the five seconds and the 20 after them go just past, so the
    // test pins the moment of withdrawal to a window of 20 steps.
    Steps(290);
    EXPECT_TRUE(Runs(hog, "STATIC STATE"));
    EXPECT_TRUE(IsActive(hog->GetMountObject()));
    Steps(20);
    EXPECT_FALSE(IsActive(hog->GetMountObject()));
    EXPECT_FALSE(hog->GetWalkChar()->IsInvulnerable());
    EXPECT_EQ(goblin->GetAssignedSmartData(), nullptr);
    EXPECT_TRUE(Runs(hog, "CHASE WARTHOG STATE CHAR"));
}

// The argument is a script number of which the whole part counts: 1.5 becomes 1 and asks to
// attack, 0.9 becomes 0 and does not. In C++ converting a NaN or a number beyond the range of int
// is undefined, so such values have to be turned away before the conversion.
TEST_F(AIWarthogTest, OnMountedAsksToAttackOnlyForOne) {
    struct Case {
        float value;
        bool attacks;
    };
    hog->candidate = true;
    hog->areaState = cAIEnemy::AREA_IN;
    for (const Case& c : {Case{1.5f, true}, Case{0.9f, false}, Case{1e30f, false}, Case{-1e30f, false},
                          Case{std::nanf(""), false}}) {
        hog->attackMode = false;
        // An attacker admitted in an earlier case would still be on the manager's list, so both
        // the flag and the list entry are reset for each value.
        cAITeamManager::GetInstance()->RemoveAttacker(hog);
        lines.clear();
        EXPECT_EQ(Call(hog, "OnMounted", {c.value}), 0);
        EXPECT_EQ(hog->attackMode, c.attacks) << c.value;
    }
    // Without its argument the function answers 1 instead of 0.
    EXPECT_EQ(hog->CallFunction("OnMounted", nullptr, nullptr), 1);
}

TEST_F(AIWarthogTest, KillingHits) {
    cAIGoblin* rider = Gob("Rider", 300, 1000);
    hog->GetWalkChar()->SetLife(50);
    // Ridden by the player: no end of the ride.
    cAIStatisticsManager::GetInstance()->SetMountedEntity(hog->GetEntity());
    // The hit of 80 exceeds the life of 50, so it is fatal. With the warthog registered as the
    // player's mount it neither plays "Unmount" nor calls the script.
    hog->OnDamage(80, "Kestrel");
    EXPECT_NE(Action(hog), "Unmount");
    EXPECT_EQ(Calls(), "");
    cAIStatisticsManager::GetInstance()->ClearMountedEntity();
    // Ridden by a goblin: the ride ends, and the death hurts the rider.
    cBaseScriptType* r = rider->GetEntity();
    hog->AccessObject("oMounter", &r, true);
    hog->OnDamage(80, "Kestrel");
    EXPECT_EQ(Action(hog), "Unmount");
    // Calls hands over the script calls logged since it was last asked and empties the log. That
    // is why the check after OnDeath sees the damage to the rider alone and not "EndRide" again.
    EXPECT_EQ(Calls(), "Warthog.EndRide(Hog);");
    hog->OnDeath("Kestrel");
    EXPECT_EQ(Calls(), "Warthog.DoDamageToMounter(userdata,number);");
}

TEST_F(AIWarthogTest, AFatalHitsRiderThatIsGoneIsNotHurt) {
    cAIGoblin* rider = Gob("Rider", 300, 1000);
    cBaseScriptType* r = rider->GetEntity();
    hog->AccessObject("oMounter", &r, true);
    hog->GetWalkChar()->SetLife(50);
    hog->OnDamage(80, "Kestrel");
    Calls();
    // The rider vanishes between the fatal hit and the death. One step lets the deletion take
    // effect, so OnDeath must notice that the rider it knew of no longer exists and must not use
    // the old pointer.
    rider->GetEntity()->Delete();
    Steps(1);
    hog->OnDeath("Kestrel");
    EXPECT_EQ(Calls().find("DoDamageToMounter"), std::string::npos);
    // Without a rider at the fatal hit the mount point is dropped.
    EXPECT_EQ(hog->GetMountObject(), nullptr);
}

TEST_F(AIWarthogTest, CrazyByThePlayerOnlyAfterTheRideTutorial) {
    Param("Warthog", "CrazyThresholdPercent", 50.0f);
    Param("Warthog", "TimeCrazyByPlayer", 5.0f);
    SetGvarInt(&g_chainModel, "ChainModelInUse", 3);
    hog->GetWalkChar()->SetLife(120);
    hog->OnDamage(40, "Kestrel");
    // Life is set to 80 by hand so that the hit starts from a known value. While the tutorial
    // setting is 0, neither the crazy flag nor the done flag may change.
    hog->GetWalkChar()->SetLife(80);
    hog->OnDamage(10, "Kestrel");
    EXPECT_FALSE(hog->bIsCrazy);
    EXPECT_FALSE(hog->bCrazyByPlayerDone);
    SetGvarInt(&g_rideTutorial, "RideTutorialPassed", 1);
    hog->OnDamage(10, "Kestrel");
    // Life was last set to 80 and only hits followed, so a value of at least 100 shows that going
    // crazy gives life back.
    EXPECT_GE(hog->GetWalkChar()->GetLife(), 100);
    EXPECT_TRUE(hog->bIsCrazy);
    EXPECT_TRUE(hog->bCrazyByPlayerDone);
    EXPECT_EQ(hog->iCrazyState, 0);
}

TEST_F(AIWarthogTest, OMounterTakesOnlyEntities) {
    cBaseScriptType* rider = player;
    ASSERT_TRUE(hog->AccessObject("oMounter", &rider, true));
    // The mount data is a script object too, so it fits the parameter's type and has to be refused
    // at run time. The refused write must leave the earlier rider in place.
    cBaseScriptType* notAnEntity = hog->GetMountData();
    EXPECT_FALSE(hog->AccessObject("oMounter", &notAnEntity, true));
    EXPECT_EQ(hog->GetRider(), player);
    cBaseScriptType* read = nullptr;
    ASSERT_TRUE(hog->AccessObject("oMounter", &read, false));
    EXPECT_EQ(read, player);
}

TEST_F(AIWarthogTest, TheSpecialAttackFlagIsClearedByANewTeamManager) {
    // The manager is created before the flag is set; if it came into being later, its creation
    // would clear the flag and the first checks would fail.
    cAITeamManager::GetInstance();
    Call(hog, "OnBeginSpecialAttack");
    EXPECT_TRUE(cAIWarthog::IsSpecialAttackRunning());
    cAITeamManager::GetInstance(); // the same manager: the flag stays
    EXPECT_TRUE(cAIWarthog::IsSpecialAttackRunning());
    // The flag is static and belongs to no warthog, so one whose attack was cut short would block
    // the others for good. Making a new manager is what frees it.
    cAITeamManager::Destroy();
    cAITeamManager::GetInstance();
    EXPECT_FALSE(cAIWarthog::IsSpecialAttackRunning());
    Call(hog, "OnBeginSpecialAttack");
    // Given a real name first, so that the return to the single space can be seen.
    hog->GetDoActionParams()->action = "AttackSpecial";
    Call(hog, "OnAfterSpecialAttack");
    EXPECT_FALSE(cAIWarthog::IsSpecialAttackRunning());
    EXPECT_STREQ(hog->GetDoActionParams()->action.c_str(), " ");
}

TEST_F(AIWarthogTest, AChargePushesTheCharactersAhead) {
    bool on = true;
    ASSERT_TRUE(hog->AccessBool("bCheckChargeEnabled", &on, true));
    Play(hog->GetWalkChar(), "AttackSpecial");
    // The pushed sphere: 400 ahead (towards -z at yaw 0), where the player stands with a goblin.
    hog->GetWalkChar()->SetAngles(V3D(0, 0, 0));
    // 400 minus 400 puts the centre of the sphere at z 0.
    hog->GetEntity()->SetPosition(V3D(0, 0, 400));
    Calls();
    hog->PushEntitiesAhead(0.1f);
    EXPECT_EQ(Calls(), "");
    hog->PushEntitiesAhead(0.2f);
    EXPECT_EQ(Calls(), "Warthog.PushEntity(Hog,Kestrel);");
    // The push hangs on the running action as well: the bool is still on, yet outside
    // "AttackSpecial" nothing is pushed.
    Play(hog->GetWalkChar(), "Relax");
    hog->PushEntitiesAhead(0.3f);
    EXPECT_EQ(Calls(), "");
}

TEST_F(AIWarthogTest, HitReactionsByWhoRides) {
    EXPECT_FALSE(hog->PlayHitReaction(0, -1));
    cBaseScriptType* rider = player;
    hog->AccessObject("oMounter", &rider, true);
    // The player is in "oMounter" here and the plain names are still played. What switches to the
    // "WhipWtRide" names is the entity registered with the statistics manager, not the rider.
    hog->PlayHitReaction(0, 1);
    EXPECT_EQ(Action(hog), "HitSoft");
    hog->PlayHitReaction(0, 2);
    EXPECT_EQ(Action(hog), "HitMed");
    cAIStatisticsManager::GetInstance()->SetMountedEntity(hog->GetEntity());
    hog->PlayHitReaction(0, 1);
    EXPECT_EQ(Action(hog), "WhipWtRideHitSoft");
    hog->PlayHitReaction(0, 3);
    EXPECT_EQ(Action(hog), "WhipWtRideHitMed");
}

} // namespace

namespace {

// Shares nothing with AIWarthogTest: it makes no warthog and resets neither setting, so each test
// below builds its own.
class AIWarthogChaseTest : public GoblinArena {};

TEST_F(AIWarthogChaseTest, TurnActionsSetTheTurnAndIdlesVary) {
    cAIWarthog* hog = Hog("Hog", 0, 1000);
    hog->SetEnable(true);
    Steps(1);
    ASSERT_TRUE(hog->StartChase());
    auto* chase = dynamic_cast<cAICharStChaseWarthog*>(hog->GetStateController()->GetState());
    ASSERT_NE(chase, nullptr);
    sWalkCharControl* control = chase->GetControl();
    ASSERT_NE(control, nullptr);
    struct Case {
        const char* action;
        float before, after;
    };
    for (const Case& c :
         {Case{"Turn180", 0.5f, -0.9f}, Case{"Turn90Left", -0.2f, 0.8f}, Case{"Turn90Right", 0.0f, 0.8f}}) {
        Play(hog->GetWalkChar(), c.action);
        control->HRot = c.before;
        control->VRot = 0.4f;
        chase->SteerToTarget();
        EXPECT_EQ(control->VRot, 0.0f) << c.action;
        // The half turn is fixed; the quarter turns keep the sign the chase's own steering gave.
        if (c.after == -0.9f) {
            // The after value picks the kind of check: -0.9 is compared with its sign, whatever
            // HRot held before, while for the quarter turns only the size 0.8 is compared.
            EXPECT_EQ(control->HRot, -0.9f);
        } else {
            EXPECT_EQ(std::fabs(control->HRot), 0.8f) << c.action;
        }
    }
    // Idles: a rider keeps them off; "Relax" holds for two seconds.
    Play(hog->GetWalkChar(), "Walk");
    cBaseScriptType* rider = player;
    hog->AccessObject("oMounter", &rider, true);
    chase->IdleVariantStep();
    EXPECT_EQ(Action(hog), "Walk");
    rider = nullptr;
    hog->AccessObject("oMounter", &rider, true);
    chase->IdleVariantStep();
    const std::string first = Action(hog);
    // Finding the text at position 0 means that the name begins with "RelaxCombat", so any of its
    // variants passes beside "Relax".
    EXPECT_TRUE(first == "Relax" || first.rfind("RelaxCombat", 0) == 0) << first;
    Play(hog->GetWalkChar(), "Relax");
    // Set back to zero so that the two seconds start afresh; the single step after it must leave
    // "Relax" running.
    chase->idleTimer = 0.0f;
    chase->IdleVariantStep();
    EXPECT_EQ(Action(hog), "Relax");
    EXPECT_LT(chase->idleTimer, 2.0f);
}

// A quarter turn chosen on this very step leaves no turn value behind: the
// turn turns to its own side, so a warthog whose target stands at its left
// turns left (negative), and one with its target at its right turns right,
// rather than swinging away and choosing a half turn back on the next step.
TEST_F(AIWarthogChaseTest, QuarterTurnsTurnTowardsTheirTarget) {
    cAIWarthog* hog = Hog("Hog", 0, 1000);
    hog->SetEnable(true);
    Steps(1);
    ASSERT_TRUE(hog->StartChase());
    auto* chase = dynamic_cast<cAICharStChaseWarthog*>(hog->GetStateController()->GetState());
    ASSERT_NE(chase, nullptr);
    sWalkCharControl* control = chase->GetControl();
    ASSERT_NE(control, nullptr);
    struct Case {
        float playerX;
        const char* turn;
        float value;
    };
    // it faces -z; its left lies along +x
    for (const Case& c : {Case{1000.0f, "Turn90Left", -0.8f}, Case{-1000.0f, "Turn90Right", 0.8f}}) {
        Play(hog->GetWalkChar(), "Walk");
        // The player has the warthog's own z of 1000, so he stands exactly to its side, a quarter
        // turn away. SteerToTarget has to choose the action and write its value within one call.
        player->SetPosition(V3D(c.playerX, 0.0f, 1000.0f));
        control->HRot = 0.0f;
        chase->SteerToTarget();
        EXPECT_EQ(Action(hog), c.turn);
        EXPECT_EQ(control->HRot, c.value) << c.turn;
    }
}

} // namespace
