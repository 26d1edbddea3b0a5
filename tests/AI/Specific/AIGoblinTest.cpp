// The goblin: descriptions and chase, the attack choice by
// "ThrowGrenadeProbability", melee without repeats, the lead goblin, the
// grenade reactions and the flee timer, a flee with nowhere to go, panic,
// and the warthog offer up to the jump onto its back.
#include "AI/Specific/AIFactory.h"
#include "GoblinArena.h"

#include <set>

namespace {

// Each test starts with one goblin at z 600 that has already lived through a step. Distances in
// the tests are measured from there, so a grenade at z 900 is about 300 away.
class AIGoblinTest : public GoblinArena {
protected:
    void SetUp() override {
        GoblinArena::SetUp();
        goblin = Gob("Goblin1", 0, 600);
        Steps(1);
    }
    // The attack turn's chase do-action.
    cAICharStChaseDoActionEnt* Turn() {
        // Attack mode has to be on before the chase do-action starts. The state is then looked up
        // by its description inside the goblin, which keeps owning it; the cast gives null if it
        // is not there, so callers assert the result.
        goblin->attackMode = true;
        EXPECT_TRUE(goblin->StartChaseDoAction());
        return dynamic_cast<cAICharStChaseDoActionEnt*>(
            goblin->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15));
    }
    // This is a copy of the parameters at this moment. After each new attack choice the record has
    // to be fetched again.
    static stChaseDoActionParams Record(cAICharStChaseDoActionEnt* s) {
        stChaseDoActionParams p;
        s->GetParams(&p);
        return p;
    }
    // A loose grenade with its "goblingrenade" smart object, usable by goblins.
    CGoblinGrenade* Grenade(const char* name, float x, float z, CSmartData** data = nullptr) {
        // Grenade and smart object are linked in both directions: SetObjectEntity tells the object
        // its grenade, and "oSmartObject" tells the grenade its object. The data gets its user and
        // position before the object is activated, and the controller's list is what makes goblins
        // react to the grenade.
        auto* g = static_cast<CGoblinGrenade*>(world->CreateEntity(name, x, 0, z, EntityType::GoblinGrenade));
        CSmartObject* o = CSmartObjectManager::GetInstance()->CreateSmartObject();
        o->Name = std::string("SO_") + name;
        o->RawType = "goblingrenade";
        o->SetObjectEntity(g);
        CSmartData* d = o->CreateSmartData();
        d->UsableBy = "Goblin";
        d->Pos = V3D(x, 0, z);
        cBaseScriptType* bound = o;
        g->AccessObject("oSmartObject", &bound, true);
        CSmartObjectManager::GetInstance()->Activate(o);
        cAIGrenadeController::GetInstance()->AddGrenade(g);
        if (data)
            *data = d;
        return g;
    }
    // Ready to engage: a candidate in its area, awake.
    void Engaging(cAIGoblin* g) {
        // The candidate flag and the area state are written after the step, so nothing the step
        // works out for itself can overwrite them.
        g->SetEnable(true);
        Steps(1);
        g->candidate = true;
        g->areaState = cAIEnemy::AREA_IN;
    }
    // The result means something only while the goblin is in a go-to state. In another state the
    // check records a failure and the default destination comes back; a fatal assertion is not
    // possible in a function that returns a value.
    V3D GoToDestination(cAIGoblin* g) {
        auto* s = dynamic_cast<cAICharStGoTo*>(g->GetStateController()->GetState());
        EXPECT_NE(s, nullptr);
        stGoToParams p;
        if (s)
            s->GetParams(&p);
        return p.vDest;
    }
    cAIGoblin* goblin = nullptr;
};

TEST_F(AIGoblinTest, DescriptionsAndChase) {
    for (const char* d : {"GOBLIN CHAR", "ENEMY CHAR", "AI CHAR SPEC"}) {
        const char* desc = d;
        EXPECT_TRUE(goblin->IsThisYourDesc(&desc)) << d;
    }
    // A single space means that no attack has been chosen yet. The attack tests put it back before
    // they ask for a new choice.
    EXPECT_STREQ(goblin->GetDoActionParams()->action.c_str(), " ");
    EXPECT_STREQ(goblin->jumpAction.c_str(), "Jump");
    EXPECT_EQ(goblin->returnGoToValue, 0.5f);
    EXPECT_EQ(goblin->homePoint.z, 600.0f);
    Param("Goblin", "MinDistToPlayer", 300.0f);
    Param("Goblin", "MaxDistToPlayer", 600.0f);
    Param("Goblin", "PlusMaxDistToPlayer", 200.0f);
    ASSERT_TRUE(goblin->StartChase());
    ASSERT_TRUE(Runs(goblin, "CHASE GOBLIN STATE CHAR"));
    stChaseParams p;
    dynamic_cast<cAICharStChase*>(goblin->GetStateController()->GetState())->GetParams(&p);
    EXPECT_EQ(p.fMinDist, 300.0f);
    // The far limit is drawn between the maximum and the maximum plus the extra distance, here 600
    // to 600 + 200, so the test checks a range and not one value.
    EXPECT_GE(p.fMaxDist, 600.0f);
    EXPECT_LE(p.fMaxDist, 800.0f);
    bool panic = true;
    ASSERT_TRUE(goblin->AccessBool("bInPanicMode", &panic, true));
    EXPECT_TRUE(goblin->bInPanicMode);
    // Called without arguments or signature, a script method only confirms that its name exists,
    // with 1. It does not run.
    EXPECT_EQ(goblin->CallFunction("StartPanicMode", nullptr, nullptr), 1);
}

TEST_F(AIGoblinTest, TheAttackChoiceFollowsTheGrenadeProbability) {
    cAICharStChaseDoActionEnt* turn = Turn();
    ASSERT_NE(turn, nullptr);
    // Probabilities of 0 and 100 take the luck out of the roll, so all thirty rounds must agree.
    for (float probability : {0.0f, 100.0f}) {
        Param("Goblin", "ThrowGrenadeProbability", probability);
        for (int i = 0; i < 30; ++i) {
            // Action and attack mode are set back in each round, so that what the last round left
            // behind cannot decide this one.
            goblin->GetDoActionParams()->action = " ";
            goblin->attackMode = true;
            goblin->EvaluateAttackChoice();
            ASSERT_TRUE(goblin->decisionPending);
            // This field carries the result of the choice: true leads to melee, false to the
            // grenade.
            EXPECT_EQ(goblin->playerNotCovering, probability == 0.0f) << probability;
        }
    }
    Param("Goblin", "ThrowGrenadeProbability", 0.0f);
    EXPECT_FALSE(goblin->TrySpecialAttack());
    // No roll is expected here: any probability above 0 has to allow the special throw, or a value
    // of 30 would make this test fail now and then.
    Param("Goblin", "ThrowGrenadeProbability", 30.0f);
    EXPECT_TRUE(goblin->TrySpecialAttack());
    EXPECT_EQ(std::string(Record(turn).sAction.c_str()), "ThrowGrenade");
    EXPECT_EQ(Record(turn).fActMaxDist, 1500.0f);
    EXPECT_FALSE(goblin->TrySpecialAttack()); // nothing changes a second time
}

TEST_F(AIGoblinTest, AHeldSmartObjectForcesTheGrenade) {
    Turn();
    // With the probability at 0 the roll can never choose the grenade, so the result below can
    // only come from the object in the goblin's hand.
    Param("Goblin", "ThrowGrenadeProbability", 0.0f);
    CSmartData* data = nullptr;
    Grenade("Grenade1", 0, 700, &data);
    goblin->GoToSmartData(data, 0.4f, true);
    ASSERT_EQ(goblin->GetAssignedSmartData(), data);
    data->oSmartObject->SetPicked(true);
    goblin->attackMode = true;
    goblin->GetDoActionParams()->action = " ";
    goblin->EvaluateAttackChoice();
    EXPECT_TRUE(goblin->decisionPending);
    EXPECT_FALSE(goblin->playerNotCovering);
}

TEST_F(AIGoblinTest, MeleeAttacksNeverRepeat) {
    cAICharStChaseDoActionEnt* turn = Turn();
    ASSERT_NE(turn, nullptr);
    const std::pair<const char*, float> reach[] = {
        {"Attack", 100}, {"Attack0", 100}, {"Attack1", 100}, {"RunAttack", 200}, {"RunAttack0", 270}};
    std::string last;
    std::set<std::string> seen;
    // Forty draws make a gap unlikely. If the four attacks other than the last were equally
    // likely, a given one would stay unseen about once in 100,000 runs.
    for (int i = 0; i < 40; ++i) {
        goblin->StartMeleeAttack();
        const stChaseDoActionParams r = Record(turn);
        const std::string action = r.sAction.c_str();
        EXPECT_NE(action, last);
        last = action;
        seen.insert(action);
        for (const auto& row : reach) {
            if (action == row.first) {
                EXPECT_EQ(r.fActMaxDist, row.second) << action;
            }
        }
        EXPECT_EQ(r.bCheckWay, 1);
        EXPECT_EQ(r.fActMinDist, 0.0f);
    }
    EXPECT_EQ(seen.size(), 5u);
    Param("Goblin", "MinThrowGrenadeDist", 400.0f);
    Param("Goblin", "MaxThrowGrenadeDist", 1200.0f);
    // Here the reach comes from the two distance parameters, unlike the fixed 1500 of the special
    // throw. Melee asks for a check of the way to the target, the throw does not.
    goblin->StartGrenadeAttack();
    EXPECT_EQ(std::string(Record(turn).sAction.c_str()), "ThrowGrenade");
    EXPECT_EQ(Record(turn).fActMinDist, 400.0f);
    EXPECT_EQ(Record(turn).fActMaxDist, 1200.0f);
    EXPECT_EQ(Record(turn).bCheckWay, 0);
}

TEST_F(AIGoblinTest, TheLeadGoblin) {
    cAIGoblin::ChooseLeadGoblin();
    EXPECT_EQ(cAIGoblin::GetLeadGoblin(), nullptr); // one goblin leads nobody
    EXPECT_FALSE(goblin->leadFlag);
    cAIGoblin* second = Gob("Goblin2", 500, 600);
    cAIGoblin::ChooseLeadGoblin();
    ASSERT_NE(cAIGoblin::GetLeadGoblin(), nullptr);
    // Exactly one of the two carries the flag, but which one is not fixed, so the test works out
    // the roles before it goes on.
    EXPECT_NE(goblin->leadFlag, second->leadFlag);
    cAIGoblin* lead = goblin->leadFlag ? goblin : second;
    cAIGoblin* other = goblin->leadFlag ? second : goblin;
    EXPECT_EQ(cAIGoblin::GetLeadGoblin(), lead->GetEntity());
    // A goblin in panic never leads.
    lead->bInPanicMode = true;
    // The goblin in panic still counts towards the two that a lead needs, but it cannot be picked,
    // so the lead passes to the other.
    cAIGoblin::ChooseLeadGoblin();
    EXPECT_EQ(cAIGoblin::GetLeadGoblin(), other->GetEntity());
    // A lead that is destroyed reads as none: panic never runs to it.
    other->GetEntity()->Delete();
    Steps(1);
    EXPECT_EQ(cAIGoblin::GetLeadGoblin(), nullptr);
    // The flag was set by hand above and has to be cleared, so that StartPanicMode begins a real
    // panic. With no lead to run to, the goblin heads for its own area point.
    lead->bInPanicMode = false;
    lead->StartPanicMode();
    EXPECT_TRUE(lead->bInPanicMode);
    EXPECT_EQ(GoToDestination(lead), lead->areaPoint);
}

TEST_F(AIGoblinTest, ItsOwnGrenadeIsIgnoredAnotherOneIsFled) {
    Param("Goblin", "GrenadeDetectionRadius", 500.0f);
    // Picking up is switched off, which leaves fleeing as the one reaction to a grenade.
    Param("Goblin", "PickGrenades", 0.0f);
    Engaging(goblin);
    ASSERT_TRUE(goblin->CanEngage());
    // The goblin puts its own entity on the list. At distance 0 it lies well inside the radius of
    // 500, so only the rule that a goblin ignores itself keeps it from fleeing.
    cAIGrenadeController::GetInstance()->AddGrenade(goblin->GetEntity());
    goblin->ReactToGrenades();
    EXPECT_FALSE(goblin->fleeingGrenade);
    cAIGrenadeController::GetInstance()->RemoveGrenade(goblin->GetEntity());
    Grenade("Grenade1", 0, 900);
    goblin->ReactToGrenades();
    EXPECT_TRUE(goblin->fleeingGrenade);
    EXPECT_FALSE(goblin->CanEngage());
    EXPECT_TRUE(Runs(goblin, "GO TO CHAR STATE"));
    // With nowhere to flee to (no floor in the arena) it runs home.
    EXPECT_EQ(GoToDestination(goblin), goblin->homePoint);
}

TEST_F(AIGoblinTest, ALooseGrenadeIsPickedUpHeldAndThrownAtOnce) {
    Param("Goblin", "GrenadeDetectionRadius", 500.0f);
    Param("Goblin", "PickGrenades", 1.0f);
    // A chance of 0 makes the first roll fail for certain, and the failure stamps the time of the
    // check.
    Param("Goblin", "PickGrenadeProb", 0.0f);
    Engaging(goblin);
    // The world clock has barely started, so a stamp of -10 puts the last check far enough back
    // for the first roll to happen at once.
    goblin->lastPickUpCheck = -10.0f;
    CSmartData* data = nullptr;
    CGoblinGrenade* grenade = Grenade("Grenade1", 0, 900, &data);
    // A failed roll waits a second before the next.
    goblin->ReactToGrenades();
    EXPECT_EQ(goblin->GetAssignedSmartData(), nullptr);
    EXPECT_FALSE(goblin->fleeingGrenade);
    EXPECT_GT(goblin->lastPickUpCheck, -10.0f);
    Param("Goblin", "PickGrenadeProb", 100.0f);
    // Even a chance of 100 changes nothing while the second since the failed roll is running. The
    // goblin does not flee either; it just waits for the next roll.
    goblin->ReactToGrenades();
    EXPECT_EQ(goblin->GetAssignedSmartData(), nullptr);
    goblin->lastPickUpCheck = -10.0f;
    goblin->ReactToGrenades();
    ASSERT_EQ(goblin->GetAssignedSmartData(), data);
    EXPECT_FALSE(goblin->fleeingGrenade);
    // Its own grenade in hand does not scare it.
    goblin->ReactToGrenades();
    EXPECT_EQ(goblin->GetAssignedSmartData(), data);
    // The fuse is held before the pick-up action begins, so the grenade cannot go off in the
    // goblin's hand.
    goblin->BeforeSmartDataAction();
    EXPECT_TRUE(grenade->fuseHeld);
    goblin->OnSmartObjectPicked();
    EXPECT_EQ(Action(goblin), "ThrowGrenadeQuick");
    EXPECT_EQ(Call(goblin, "OnThrowGrenade"), 0);
    EXPECT_EQ(goblin->GetAssignedSmartData(), nullptr);
}

TEST_F(AIGoblinTest, TheKeyIsStolenCarriedAwayAndLost) {
    Engaging(goblin);
    CSmartObject* key = CSmartObjectManager::GetInstance()->CreateSmartObject();
    key->Name = "DoorKey";
    key->RawType = "mechanismdoora_key";
    CSmartData* data = key->CreateSmartData();
    data->UsableBy = "Goblin";
    data->Pos = V3D(0, 0, 1500);
    CSmartObjectManager::GetInstance()->Activate(key);
    // The think itself finds the key, 900 units away, and sends the goblin there; no attack turn
    // is needed.
    EXPECT_FALSE(goblin->Think(STEP));
    ASSERT_EQ(goblin->GetAssignedSmartData(), data);
    EXPECT_EQ(Action(goblin), "WalkInit");
    // Picked: it runs from the player and fights no more.
    goblin->OnSmartObjectPicked();
    ASSERT_TRUE(goblin->HoldsPickedKey());
    EXPECT_TRUE(Runs(goblin, "GO TO CHAR STATE"));
    EXPECT_FALSE(goblin->CanEngage());
    // Reading the calls also clears them here, so the next check sees only what the hit causes.
    Calls();
    // The hit does not take the key away by itself. It runs the "LoseKey" script, and the script's
    // answer, "OnKeyLost", gives up the spot, marks the key as not picked and ends the flight.
    goblin->OnDamage(1, "Kestrel");
    EXPECT_EQ(Calls(), "Goblin.LoseKey(Goblin1);");
    EXPECT_EQ(Call(goblin, "OnKeyLost"), 0);
    EXPECT_EQ(goblin->GetAssignedSmartData(), nullptr);
    EXPECT_FALSE(key->IsPicked());
    EXPECT_FALSE(goblin->keyFlight);
}

TEST_F(AIGoblinTest, TheFleeTimerRestartsOnlyForAnotherThreat) {
    // The first threat is 200 units from the goblin and the second about 361, the root of 300² +
    // 200². A radius of 100 therefore leaves the first one out, and 1000 takes in both.
    const V3D first(0, 0, 800), second(300, 0, 800);
    goblin->AvoidGrenade(first, 100.0f); // too far: nothing
    EXPECT_FALSE(goblin->fleeingGrenade);
    goblin->AvoidGrenade(first, 1000.0f);
    ASSERT_TRUE(goblin->fleeingGrenade);
    // The timer is set to a value of its own so that a restart shows: the same position leaves 3
    // as it is, another position puts it back to 0.
    goblin->fleeTimer = 3.0f;
    goblin->AvoidGrenade(first, 1000.0f);
    EXPECT_EQ(goblin->fleeTimer, 3.0f);
    goblin->AvoidGrenade(second, 1000.0f);
    EXPECT_EQ(goblin->fleeTimer, 0.0f);
    goblin->fleeTimer = 2.0f;
    goblin->AvoidGrenade(second, 1000.0f);
    EXPECT_EQ(goblin->fleeTimer, 2.0f);
    // Five seconds of flight end it.
    goblin->fleeTimer = 4.99f;
    goblin->SetEnable(true);
    goblin->Think(0.1f);
    EXPECT_FALSE(goblin->fleeingGrenade);
}

TEST_F(AIGoblinTest, FindFleePointWithEveryCandidateBlocked) {
    // The output starts with a recognisable value to show that a failed search leaves it
    // untouched. StartFlee then falls back on the home point.
    V3D out(1, 2, 3);
    EXPECT_FALSE(goblin->FindFleePoint(V3D(0, 0, 800), &out));
    EXPECT_EQ(out, V3D(1, 2, 3));
    goblin->StartFlee(V3D(0, 0, 800));
    EXPECT_EQ(GoToDestination(goblin), goblin->homePoint);
}

TEST_F(AIGoblinTest, ThePanicExplosionHappensOnce) {
    Param("Goblin", "TimeToExplodeInPanic", 1.0f);
    goblin->SetEnable(true);
    Steps(1);
    EXPECT_EQ(Call(goblin, "StartPanicMode"), 0);
    ASSERT_TRUE(goblin->bInPanicMode);
    // Alone, it runs to its area point at full speed.
    EXPECT_EQ(GoToDestination(goblin), goblin->areaPoint);
    Calls();
    // Twenty thinks of 0.25 make 5 seconds, far beyond the limit of 1. The thinks after the
    // explosion must not run the script again.
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(goblin->Think(0.25f));
    EXPECT_EQ(Calls(), "Goblin.ExplodeGoblin(Goblin1);");
    // Damage in panic explodes it too.
    goblin->OnDamage(1, "Kestrel");
    EXPECT_EQ(Calls(), "Goblin.ExplodeGoblin(Goblin1);");
}

TEST_F(AIGoblinTest, AWarthogOfferLeadsToTheRide) {
    cAIWarthog* hog = Hog("Hog", 0, 1200);
    hog->SetEnable(true); // its think moves its mount point 250 to its left
    Engaging(goblin);
    goblin->lastMountTime = -10.0f; // more than five seconds since the last mount
    // The attack turn is refused because the goblin takes the mount offer instead. From then on
    // the warthog's mount spot is assigned, and the goblin does not engage on its way there.
    ASSERT_FALSE(goblin->BeginAttackTurn());
    ASSERT_EQ(goblin->GetAssignedSmartData(), hog->GetMountData());
    EXPECT_EQ(goblin->GetMountTarget(), hog->GetEntity());
    EXPECT_FALSE(goblin->CanEngage());
    // Arrived at the mount point, far from the player: onto its back.
    cAIComponent* goTo = goblin->GetStateController()->GetState();
    ASSERT_TRUE(Runs(goblin, "GO TO ORIENT CHAR STATE"));
    Calls();
    EXPECT_TRUE(goblin->OnChildEvent(EVENT_OBJECTIVE_REACHED, goTo));
    EXPECT_EQ(Calls(), "Goblin.CatchWarthog(Goblin1,Hog);");
    EXPECT_TRUE(goblin->bIsMountingWarthog);
    EXPECT_TRUE(Runs(goblin, "STATIC STATE"));
    EXPECT_EQ(Action(goblin), "WtRideCatchedInit");
    // The ride ends by script.
    EXPECT_EQ(Call(goblin, "OnEndMount"), 0);
    EXPECT_FALSE(goblin->bIsMountingWarthog);
    EXPECT_EQ(goblin->GetAssignedSmartData(), nullptr);
    // No new offer within five seconds of the last mount.
    EXPECT_TRUE(goblin->BeginAttackTurn() || goblin->GetAssignedSmartData() == nullptr);
}

TEST_F(AIGoblinTest, CancelMountWithdrawsTheOffer) {
    cAIWarthog* hog = Hog("Hog", 0, 1200);
    hog->SetEnable(true);
    Engaging(goblin);
    goblin->lastMountTime = -10.0f;
    ASSERT_FALSE(goblin->BeginAttackTurn());
    // An offer switches the warthog's mount object on. Cancelling has to undo three things: the
    // assigned spot, the mount target and this object, which would otherwise stay on offer.
    ASSERT_TRUE(IsActive(hog->GetMountObject()));
    EXPECT_EQ(Call(goblin, "CancelMount"), 0);
    EXPECT_EQ(goblin->GetAssignedSmartData(), nullptr);
    EXPECT_EQ(goblin->GetMountTarget(), nullptr);
    EXPECT_FALSE(IsActive(hog->GetMountObject()));
    // Methods with other letters do nothing.
    EXPECT_EQ(Call(goblin, "StartPanicMode", {1.0f}), 0);
    EXPECT_FALSE(goblin->bInPanicMode);
}

} // namespace

namespace {

// A fixture of its own, without the goblin that AIGoblinTest creates in its SetUp, so the
// factory's walkers are the only ones these cases add.
class AIGoblinFactoryTest : public GoblinArena {};

TEST_F(AIGoblinFactoryTest, TheFactoryBuildsBothKinds) {
    struct Case {
        const char* behaviour;
        const char* className;
    };
    for (const Case& c : {Case{"Warthog", "cAIWarthog"}, Case{"Goblin", "cAIGoblin"}}) {
        cWalkCharEntity* w = Walker((std::string("Made") + c.behaviour).c_str(), c.behaviour, 0, 0, 900);
        sCreateAIRequest r;
        r.behaviour = c.behaviour;
        r.enable = 1;
        const char* cls = nullptr;
        ASSERT_EQ(CreateAIFor(w, r, &cls), CREATE_AI_CREATED) << c.behaviour;
        // The factory reports the class name through the last argument. The cast below checks the
        // object itself, so a right name on a wrong object would still fail.
        EXPECT_STREQ(cls, c.className);
        cAIObject* ai = w->GetAIChar();
        // The first letter of the behaviour picks the type to expect, which works as long as just
        // one of the cases begins with W.
        EXPECT_TRUE(c.behaviour[0] == 'W' ? dynamic_cast<cAIWarthog*>(ai) != nullptr
                                          : dynamic_cast<cAIGoblin*>(ai) != nullptr);
    }
}

} // namespace
