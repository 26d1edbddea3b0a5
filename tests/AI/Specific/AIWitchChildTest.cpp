// The witch child: the charge shared by every child through one stamp and
// the kind's counter, "Charge" refusing admission and chase, the attack
// choice as a table (wings, dark side, plain, the air attack), hits of
// "Crystal", the special attacks giving the turn back, death with flaming
// wings, and the witch's scream keeping the children attacking.
#include "AIWitchFixture.h"

#include <set>

namespace {

// Starts each test with one child at z 600 that has lived for two steps. The helpers return states
// and bodies that belong to the child, so the pointers are good only as long as it keeps them.
class AIWitchChildTest : public WitchFixture {
protected:
    void SetUp() override {
        WitchFixture::SetUp();
        a = Child("WitchChild01", 0, 600);
        Steps(2);
    }
    cWalkCharEntity* Body(cAIWitchChild* c) { return static_cast<cWalkCharEntity*>(c->GetEntity()); }
    // Attack mode is set before the chase is started. The result is null when the state is not
    // found or has another type, so callers check it; an ASSERT cannot stand here, because it
    // returns without a value.
    cAICharStChaseDoActionEnt* Turn(cAIWitchChild* c) {
        c->attackMode = true;
        EXPECT_TRUE(c->StartChaseDoAction());
        return dynamic_cast<cAICharStChaseDoActionEnt*>(
            c->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15));
    }
    // Hands back a copy, so a changed record takes effect only through SetParams.
    stChaseDoActionParams Record(cAICharStChaseDoActionEnt* s) {
        stChaseDoActionParams p;
        s->GetParams(&p);
        return p;
    }
    // Admission tries until the child charges; false when it never does.
    bool TriesToCharge(cAIWitchChild* c, int tries) {
        for (int i = 0; i < tries; ++i) {
            // "Relax" clears the action of the last try, so a "Charge" seen afterwards comes from
            // this turn. A successful call has side effects: the child is left charging, the
            // kind's counter is raised and the shared stamp is set.
            Play(Body(c), "Relax");
            c->BeginAttackTurn();
            if (ActionOf(Body(c)) == "Charge")
                return true;
        }
        return false;
    }
    void Play(cWalkCharEntity* w, const char* action) { w->GetActCtrl()->PlayAction(action, true, 0.0f); }

    cAIWitchChild* a = nullptr;
};

TEST_F(AIWitchChildTest, DescriptionsMembersAndTheChase) {
    for (const char* d : {"WITCH CHILD CHAR", "ENEMY CHAR", "AI CHAR SPEC"}) {
        const char* desc = d;
        EXPECT_TRUE(a->IsThisYourDesc(&desc)) << d;
    }
    EXPECT_STREQ(a->extraAttackAction.c_str(), "AttackAir");
    // A flying class locks the character's own actions.
    EXPECT_TRUE(a->IsEntityActionLocked());
    bool on = true;
    EXPECT_TRUE(a->AccessBool("bFlamingWings", &on, true));
    EXPECT_TRUE(a->flamingWings);
    EXPECT_TRUE(a->AccessBool("bInDarkSide", &on, true));
    EXPECT_TRUE(a->inDarkSide);
    // Both flags also steer the choice of attack, so they are put back before anything else runs.
    a->flamingWings = a->inDarkSide = false;
    // The chase keeps 400 to 900-1100 units; after a stop 800 to 1000-1200.
    ASSERT_TRUE(a->StartChase());
    Steps(1);
    auto* chase = dynamic_cast<cAICharStChase*>(a->FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    ASSERT_NE(chase, nullptr);
    stChaseParams p;
    chase->GetParams(&p);
    EXPECT_EQ(p.pTarget, player);
    EXPECT_EQ(p.fMinDist, 400.0f);
    // The maximum varies within a half-open range: 900 itself may occur, 1100 may not.
    EXPECT_GE(p.fMaxDist, 900.0f);
    EXPECT_LT(p.fMaxDist, 1100.0f);
    ASSERT_TRUE(a->RestartChase());
    Steps(1);
    // Looked up again, because the pointer from before the restart may no longer be the running
    // state.
    chase = dynamic_cast<cAICharStChase*>(a->FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    ASSERT_NE(chase, nullptr);
    chase->GetParams(&p);
    EXPECT_EQ(p.fMinDist, 800.0f);
    EXPECT_GE(p.fMaxDist, 1000.0f);
    EXPECT_LT(p.fMaxDist, 1200.0f);
    // The do-action is the kind's.
    const char* doDesc = "DO ACTION ENT ENEMY";
    stDoActionParams dp;
    dp.pTarget = player;
    cAIComponent* doAction = a->CreateState(&doDesc, &dp, a);
    ASSERT_NE(dynamic_cast<cAICharDoActionEntWitchChild*>(doAction), nullptr);
    for (const char* d : {"DO ACTION ENT WITCHCHILD", "DO ACTION ENT ENEMY", "DO ACTION ENT CHAR"}) {
        const char* desc = d;
        EXPECT_TRUE(doAction->IsThisYourDesc(&desc)) << d;
    }
    delete doAction;
}

TEST_F(AIWitchChildTest, TheSharedChargeStampDelaysEveryChild) {
    cAIWitchChild* b = Child("WitchChild02", 300, 600);
    cAIAttackParamsTable* table = cAIAttackParamsTable::GetInstance();
    // The stamp of their activation holds both back for "MinTimeBetweenCharges" (6 s).
    EXPECT_FALSE(TriesToCharge(a, 30));
    // The cast drops a fraction of a step; the half second beyond the 6 makes up for it.
    Steps(int(6.5f / STEP));
    ASSERT_TRUE(TriesToCharge(a, 30));
    EXPECT_EQ(table->GetCountByName("WitchChild"), 1);
    EXPECT_FALSE(a->BeginAttackTurn()); // charging: no admission
    // With the counter free again, the stamp alone keeps the other child from charging.
    table->DecrementCountByName("WitchChild");
    EXPECT_FALSE(TriesToCharge(b, 30));
    Steps(int(6.5f / STEP));
    EXPECT_TRUE(TriesToCharge(b, 30));
    // The counter at its limit stops every charge.
    Steps(int(6.5f / STEP));
    // Waiting has outlasted the stamp but does not lower the counter, which still holds the second
    // child's charge. So this time the counter alone refuses.
    EXPECT_EQ(table->GetCountByName("WitchChild"), 1);
    EXPECT_FALSE(TriesToCharge(a, 30));
    // In the dark side no child charges.
    table->DecrementCountByName("WitchChild");
    a->inDarkSide = true;
    EXPECT_FALSE(TriesToCharge(a, 30));
}

TEST_F(AIWitchChildTest, ChargeRefusesAdmissionAndChase) {
    ASSERT_TRUE(a->StartChase());
    Steps(1);
    // Kept to show that the refused chase did not replace the running state. The step further down
    // gives a change that was only queued the chance to appear.
    cAIComponent* before = a->GetStateController()->GetState();
    Play(Body(a), "Charge");
    EXPECT_FALSE(a->BeginAttackTurn());
    EXPECT_FALSE(a->StartChase());
    Steps(1);
    EXPECT_EQ(a->GetStateController()->GetState(), before);
    EXPECT_EQ(ActionOf(Body(a)), "Charge");
    // Covering, the admission ends the cover.
    Play(Body(a), "CoverCover");
    a->BeginAttackTurn();
    EXPECT_EQ(ActionOf(Body(a)), "CoverEnd");
}

TEST_F(AIWitchChildTest, AttackChoiceAsATable) {
    cAICharStChaseDoActionEnt* s = Turn(a);
    ASSERT_NE(s, nullptr);
    struct Window {
        const char* action;
        float minimum, maximum;
        int intFlag;
    };
    const Window windows[] = {{"AttackWing", 0, 400, 1}, {"AttackWing0", 0, 500, 1}, {"AttackWing1", 0, 800, 1},
                              {"Attack", 0, 400, 1},     {"Attack0", 0, 300, 1},     {"Attack1", 0, 250, 1},
                              {"Kamikaze", 0, 250, 1},   {"Breath", 100, 400, 0}};
    // One row for each situation: the flags to set, the attacks that may come up, and whether some
    // draws may leave the record untouched.
    struct Case {
        bool wings, dark;
        std::set<std::string> allowed;
        bool keeps; // some draws keep the record
    } cases[] = {{true, false, {"AttackWing", "AttackWing0", "AttackWing1"}, false},
                 {false, true, {"Attack", "Attack0", "Attack1"}, true},
                 {false, false, {"Attack", "Attack0", "Attack1", "Kamikaze", "Breath"}, false}};
    for (const Case& c : cases) {
        a->flamingWings = c.wings;
        a->inDarkSide = c.dark;
        std::set<std::string> seen;
        int kept = 0;
        // The draws must be numerous enough for each allowed attack to come up at least once,
        // because the set seen has to equal the allowed one exactly; with fewer the test could
        // fail by chance.
        for (int i = 0; i < 60; ++i) {
            stChaseDoActionParams marker = Record(s);
            // ChooseAttack has no attack of this name, so finding it afterwards means that the
            // draw left the record alone. That may happen in the dark side only; in the other rows
            // one kept record fails the test.
            marker.sAction = "Marker";
            s->SetParams(marker);
            a->ChooseAttack();
            const stChaseDoActionParams r = Record(s);
            const std::string action = r.sAction.c_str();
            if (action == "Marker") {
                ++kept;
                continue;
            }
            seen.insert(action);
            EXPECT_TRUE(c.allowed.count(action)) << action;
            for (const Window& w : windows)
                if (action == w.action) {
                    EXPECT_EQ(r.fActMinDist, w.minimum) << action;
                    EXPECT_EQ(r.fActMaxDist, w.maximum) << action;
                    EXPECT_EQ(r.fMinDist, w.minimum) << action;
                    EXPECT_EQ(r.fMaxDist, w.maximum) << action;
                    // The int flag is 1 for each window but that of "Breath", which is also the
                    // only one with a minimum above 0: it runs from 100 to 400.
                    EXPECT_EQ(r.bCheckWay, w.intFlag) << action;
                    EXPECT_EQ(r.fActMaxVert, 0.0f) << action;
                    EXPECT_FALSE(r.bActionStopped);
                }
        }
        EXPECT_EQ(seen, c.allowed);
        EXPECT_EQ(kept > 0, c.keeps) << kept;
    }
    // Against a covering player: the breath.
    a->ChooseAttackAgainstCover();
    EXPECT_STREQ(Record(s).sAction.c_str(), "Breath");
    // A player who keeps jumping gets the air attack at 0 to 200, whatever else holds.
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    player->SetPosition(V3D(0, 5000, 0));
    Steps(3);
    ASSERT_TRUE(player->IsFalling());
    // Twenty samples of 0.2 add up to 4 while the player is falling. The ratio is asserted before
    // the choice, so a failure there points at the statistics and not at the child.
    for (int i = 0; i < 20; ++i)
        stats->SampleAirborne(0.2f);
    ASSERT_GT(stats->GetRecentRatio(10.0f), 0.5f);
    for (bool wings : {false, true}) {
        // With wings on, the choice would otherwise come from the wing attacks, so this round
        // shows that the air attack goes first.
        a->flamingWings = wings;
        a->ChooseAttack();
        EXPECT_STREQ(Record(s).sAction.c_str(), "AttackAir");
        EXPECT_EQ(Record(s).fActMaxDist, 200.0f);
        EXPECT_EQ(Record(s).fMinDist, 0.0f);
    }
    // The special attack starts only when it changes what runs.
    EXPECT_TRUE(a->TrySpecialAttack());
    EXPECT_STREQ(Record(s).sAction.c_str(), "Breath");
    // The special "Breath" reaches to 800, twice the 400 of the ordinary choice. A second call
    // finds it already in place and answers false.
    EXPECT_EQ(Record(s).fActMaxDist, 800.0f);
    EXPECT_FALSE(a->TrySpecialAttack());
}

TEST_F(AIWitchChildTest, CrystalTakesTheBasePathOtherHitsMakeItCrazy) {
    struct Case {
        const char* type;
        bool crazy;
        int life;
    } cases[] = {{"Crystal", false, 20}, {"Whip", true, 30}};
    for (const Case& c : cases) {
        // The "Whip" row needs a child that is not yet crazy, so the outcome of the row before is
        // wiped, along with any invulnerability that could decide the hit.
        a->bIsCrazy = false;
        a->iCrazyState = -1;
        Body(a)->SetInvulnerable(false);
        // The kind of hit is read from the body's hit record and not from OnDamage's arguments, so
        // it has to be written before the call. "Crystal" leaves the life at 20, whereas "Whip"
        // ends at 30.
        Body(a)->GetHitRecord().Type = c.type;
        Body(a)->SetLife(20);
        a->OnDamage(10, "Kestrel");
        EXPECT_EQ(a->bIsCrazy, c.crazy) << c.type;
        EXPECT_EQ(Body(a)->GetLife(), c.life) << c.type;
    }
    // The crazy end restores half its life.
    Call(a, "OnCrazyEnd", nullptr);
    EXPECT_EQ(Body(a)->GetLife(), 50);
}

TEST_F(AIWitchChildTest, SpecialAttacksGiveTheTurnBackAndDeathLowersTheCounterOnce) {
    cAIAttackParamsTable* table = cAIAttackParamsTable::GetInstance();
    // Stands in for the start of a charge: a child with flaming wings holds one count of its kind,
    // and this is the count given back at the end.
    table->IncrementCountByName("WitchChild");
    Call(a, "OnAfterCharge", nullptr);
    EXPECT_TRUE(a->flamingWings);
    ASSERT_TRUE(a->bIsAttacking);
    // With flaming wings every turn is taken.
    Call(a, "OnAfterSpecialAttack", nullptr);
    // The first special attack only counts up and keeps wings and turn. The second puts the wings
    // out, ends the turn, lowers the counter to 0 and stamps the current time, which starts the
    // wait for the other children too.
    EXPECT_EQ(a->specialAttackCount, 1);
    EXPECT_TRUE(a->bIsAttacking);
    EXPECT_TRUE(a->flamingWings);
    Call(a, "OnAfterSpecialAttack", nullptr);
    EXPECT_FALSE(a->flamingWings);
    EXPECT_FALSE(a->bIsAttacking);
    EXPECT_EQ(table->GetCountByName("WitchChild"), 0);
    EXPECT_FLOAT_EQ(cAIStatisticsManager::GetInstance()->GetTimeStamp(cAIWitchChild::kChargeStamp), GetWorldTime());
    // Death with flaming wings gives the charge back once, never below zero.
    cAIWitchChild* b = Child("WitchChild02", 300, 600);
    table->IncrementCountByName("WitchChild");
    b->flamingWings = true;
    b->OnDeath("Kestrel");
    EXPECT_EQ(table->GetCountByName("WitchChild"), 0);
    // A second death report must not lower the counter again, or it would fall below zero and let
    // more children charge at once than the limit allows.
    b->OnDeath("Kestrel");
    EXPECT_EQ(table->GetCountByName("WitchChild"), 0);
}

TEST_F(AIWitchChildTest, TheScreamKeepsTheChildrenAttacking) {
    const char* doDesc = "DO ACTION ENT ENEMY";
    stDoActionParams dp;
    dp.pTarget = player;
    // Both pointers below refer to this one component. It was made outside the state controller,
    // so the test deletes it at the end.
    cAIComponent* made = a->CreateState(&doDesc, &dp, a);
    auto* doAction = dynamic_cast<cAICharDoActionEntWitchChild*>(made);
    ASSERT_NE(doAction, nullptr);
    ASSERT_TRUE(a->StartChase());
    Steps(1);
    cAIComponent* chase = a->FindSubComponent("CHASE ENEMY STATE CHAR", false, 15);
    ASSERT_NE(chase, nullptr);
    int ignore = 1;
    player->AccessInt("IgnoreUsrControl", &ignore, true);
    // While the player's control is taken away the child may not act and falls back to "Relax".
    EXPECT_FALSE(doAction->CanDoAction());
    EXPECT_EQ(ActionOf(Body(a)), "Relax");
    witchEntity->GetActCtrl()->PlayAction("Scream", true, 0.0f);
    EXPECT_TRUE(cAIWitchChild::WitchPlays("Scream"));
    // The player's control is still ignored, so it is the witch's "Scream" that lifts the ban.
    EXPECT_TRUE(doAction->CanDoAction());
    EXPECT_FALSE(a->IsChaseTargetInReach(chase));
    EXPECT_FALSE(a->CancelAttackDuringGrab());
    witchEntity->GetActCtrl()->PlayAction("ScreamInit", true, 0.0f);
    // "ScreamInit" still keeps the target out of reach but no longer permits the action: the two
    // checks accept different sets of the witch's actions.
    EXPECT_FALSE(a->IsChaseTargetInReach(chase));
    EXPECT_FALSE(doAction->CanDoAction());
    ignore = 0;
    player->AccessInt("IgnoreUsrControl", &ignore, true);
    delete made;
}

} // namespace
