// The second elite vampire: its teleport hops and their three searches, the
// boomerang gate of its do-action, the block breaker against a covering
// player, its boomerangs' flights and returns, its reappearances and its
// boomerang cone.
#include "EliteVampArena.h"

#include "Global/Sched/SchedFunctorManager.h"

#include <cmath>
#include <limits>

namespace {

// Drives one elite vampire through its teleport, boomerang and block breaker decisions. The player
// stands at the origin and the vampire starts on the z axis, so its z coordinate is the distance
// between them. Tests write the fields and aged stamps that a decision reads, call the method or
// script handler directly, then check the fields, the current action or the script calls that
// Calls() returns. Boomerang flights need their entities created before OnActivate and the world
// stepped afterwards, because a return is reported only when the flight ends.
class AIEliteVampBTest : public EliteVampArena {
protected:
    void SetUp() override {
        EliteVampArena::SetUp();
        Param("EliteVampB", "MinTimeBetweenBoomerang", 3.0f);
        Param("EliteVampB", "ReactTimeIfPlayerCovering", 2.0f);
        Param("EliteVampB", "MinTimeBetweenCatch", 10.0f);
        Param("EliteVampB", "NeedToDrainThresholdPercent", 50.0f);
        Param("EliteVampB", "CrazyThresholdPercent", 20.0f);
    }
    static float Dist(const V3D& a, const V3D& b) {
        const V3D d = a - b;
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    // Ignores height, so a hop can be measured against its search radius even if its point lies
    // above or below the player; Dist counts height.
    static float FlatDist(const V3D& a, const V3D& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
    }
    // The do-action state of an attack against the player, as the chase starts it.
    bool Gate(cAIEliteVampB* v, const char* action) {
        stDoActionParams p;
        p.Set(player, 0.0f, 200.0f, action, false, 3.0f, 0, " ", false, 0.0f, 0.0f);
        // The state is only asked, never added to the AI. The question can still act: a refused
        // "AttackBoomInit" leaves the vampire playing "BlockBreaker", so callers check the action
        // as well as the answer.
        cAICharDoActionEntEliteVampB state(v->GetEntity(), v, p);
        return state.CanDoAction();
    }
};

TEST_F(AIEliteVampBTest, TeleportNeedsMoreThan600UnitsAndFindsThreeHops) {
    cAIEliteVampB* v = VampB(0, 600);
    EXPECT_FALSE(v->FindTeleportPoints()) << "exactly 600 units never teleports";
    EXPECT_EQ(v->teleportStamp, GetWorldTime()) << "the attempt still counts";
    EXPECT_FALSE(v->FindTeleportPoints()) << "5 s between attempts";
    // The refused attempt above wrote the current time here; without this reset the five-second
    // wait would refuse the next call whatever the distance.
    v->teleportStamp = -100.0f;
    Place(v->GetEntity(), 0, 601);
    ASSERT_TRUE(v->FindTeleportPoints());
    const V3D self(0, 0, 601), p(0, 0, 0);
    // Search 1: radius 600 round the player, more than 300 from the vampire.
    EXPECT_NEAR(FlatDist(v->hopPoint[0], p), 600.0f, 0.5f);
    EXPECT_GT(Dist(v->hopPoint[0], self), 300.0f);
    // Search 2: radius 350, more than 300 from hop 1; search 3: radius 100, more than 300 from hop 2.
    EXPECT_NEAR(FlatDist(v->hopPoint[1], p), 350.0f, 0.5f);
    EXPECT_GT(Dist(v->hopPoint[1], v->hopPoint[0]), 300.0f);
    EXPECT_NEAR(FlatDist(v->hopPoint[2], p), 100.0f, 0.5f);
    EXPECT_GT(Dist(v->hopPoint[2], v->hopPoint[1]), 300.0f);
    // Search 3 starts at angle 0 and steps by 0.15: its first acceptable candidate.
    const V3D h2 = v->hopPoint[1];
    // Angle 0 points along +z. Hop 2 lies 350 from the player, so points on the 100 ring are
    // between 250 and 450 from it; those within about 53 degrees of its direction fall short of
    // 300 and are skipped.
    for (int i = 0; i < 20; ++i) {
        const float a = 0.15f * float(i);
        const V3D c(100.0f * std::sin(a), 0, 100.0f * std::cos(a));
        if (Dist(c, h2) > 300.0f) {
            EXPECT_NEAR(v->hopPoint[2].x, c.x, 0.01f);
            EXPECT_NEAR(v->hopPoint[2].z, c.z, 0.01f);
            break;
        }
    }
    // Gated by a recent catch, a hit or a teleport within 5 s.
    v->teleportStamp = -100.0f;
    v->catchStamp = GetWorldTime() - 1.9f;
    EXPECT_FALSE(v->FindTeleportPoints());
    // Puts the catch far in the past again, so that it can't be what refuses the call made during
    // the hit action.
    v->catchStamp = -100.0f;
    Play(v->GetWalkChar(), "HitHardFront");
    EXPECT_FALSE(v->FindTeleportPoints());
}

TEST_F(AIEliteVampBTest, EveryCandidateOffScreenFailsTheTeleport) {
    // 700 units is beyond the 600 limit, so distance can't be the reason for the failure below.
    cAIEliteVampB* v = VampB(0, 700);
    // Looking away from the arena: no ring is in view.
    Camera(V3D(0, 300, -3000), 3.14159265f);
    EXPECT_FALSE(v->FindTeleportPoints());
    // A search that finds nothing also uses up the attempt: the stamp moves to now.
    EXPECT_EQ(v->teleportStamp, GetWorldTime());
}

TEST_F(AIEliteVampBTest, TheRingTestTakesEveryPointOfTheCircle) {
    cAIEliteVampB* v = VampB(0, 700);
    // The ring reaches 200 past its centre: near the view's right edge its centre shows, its edge does not.
    const float edge = ScreenEdgeX(0.0f);
    ASSERT_GT(edge, 1000.0f);
    // The ring's rightmost point is what decides here: 250 inside the edge with radius 200 ends 50
    // short of it. At 150 inside, radius 200 ends 50 beyond, while radius 100 again ends 50 short.
    EXPECT_TRUE(v->IsRingInView(V3D(edge - 250.0f, 0, 0), 200.0f));
    EXPECT_FALSE(v->IsRingInView(V3D(edge - 150.0f, 0, 0), 200.0f)) << "its centre is in view, its right edge is not";
    EXPECT_TRUE(v->IsRingInView(V3D(edge - 150.0f, 0, 0), 100.0f));
}

TEST_F(AIEliteVampBTest, BoomerangGateWantsFiveSecondsAnd400Units) {
    cAIEliteVampB* v = VampB(0, 1000);
    // At 1000 units only the stamp's age can refuse. 4.9 s is already past the 3.0 given to
    // MinTimeBetweenBoomerang in SetUp, so that parameter alone doesn't open this gate.
    StampAged("EVALastBoomerangAttack", 4.9f);
    EXPECT_FALSE(Gate(v, "AttackBoomInit")) << "a stamp 4.9 s old";
    EXPECT_EQ(Action(v), "BlockBreaker");
    // Clears the "BlockBreaker" left by the refusal, so the next check sees what the next call
    // did.
    Play(v->GetWalkChar(), "Relax");
    StampAged("EVALastBoomerangAttack", 10.0f);
    Place(v->GetEntity(), 0, 399);
    EXPECT_FALSE(Gate(v, "AttackBoomInit")) << "399 units";
    EXPECT_EQ(Action(v), "BlockBreaker");
    Play(v->GetWalkChar(), "Relax");
    Place(v->GetEntity(), 0, 400);
    EXPECT_TRUE(Gate(v, "AttackBoomInit")) << "400 units";
    EXPECT_EQ(Action(v), "Relax");
    // 100 units would refuse the boomerang, which shows that the distance rule is tied to that
    // action's name.
    Place(v->GetEntity(), 0, 100);
    EXPECT_TRUE(Gate(v, "Attack")) << "other actions keep the base answer";
}

TEST_F(AIEliteVampBTest, ACoveringPlayerIsChasedCloseAndMeetsTheBlockBreaker) {
    cAIEliteVampB* v = VampB(0, 700);
    Engaging(v);
    // Three seconds of blocking exceeds the 2.0 of ReactTimeIfPlayerCovering, which makes the
    // player count as covering. It has to be set before StartChase, whose distances already depend
    // on it.
    cAIStatisticsManager::GetInstance()->blockTime = 3.0f;
    ASSERT_TRUE(v->StartChase());
    auto* chase = dynamic_cast<cAICharStChaseEliteVampB*>(v->GetStateController()->GetState());
    ASSERT_NE(chase, nullptr);
    stChaseParams p;
    chase->GetParams(&p);
    EXPECT_EQ(p.fMinDist, 100.0f);
    EXPECT_GE(p.fMaxDist, 300.0f);
    EXPECT_LE(p.fMaxDist, 600.0f);
    cAICharStChaseDoActionEnt* turn = Turn(v);
    ASSERT_NE(turn, nullptr);
    // At 700 units the vampire is far enough to teleport; a fresh stamp holds that off so the
    // evaluation reaches the block breaker.
    v->teleportStamp = GetWorldTime();
    v->EvaluateAttackChoice();
    EXPECT_TRUE(v->blockBreakerChoice);
    ASSERT_TRUE(v->decisionPending);
    // The evaluation only marks the choice and leaves a decision pending; this call writes the
    // action and its distance window into the chase do-action.
    v->ChooseNextAction();
    const stChaseDoActionParams r = Record(turn);
    EXPECT_STREQ(r.sAction.c_str(), "BlockBreaker");
    EXPECT_EQ(r.fActMinDist, 0.0f);
    EXPECT_EQ(r.fActMaxDist, 300.0f);
}

TEST_F(AIEliteVampBTest, WithoutBoomerangsTheFarAttackStillApproachesAndTheThrowDoesNothing) {
    cAIEliteVampB* v = VampB(0, 1000);
    Engaging(v);
    // No boomerang entities exist in this world, so activation succeeds with both hands empty.
    ASSERT_TRUE(v->OnActivate());
    EXPECT_EQ(v->LeftBoom(), nullptr);
    EXPECT_EQ(v->RightBoom(), nullptr);
    cAICharStChaseDoActionEnt* turn = Turn(v);
    ASSERT_NE(turn, nullptr);
    v->ChooseAttackAgainstCover();
    const stChaseDoActionParams r = Record(turn);
    EXPECT_STREQ(r.sAction.c_str(), "AttackBoomInit");
    // The vampire stands at 1000, outside the 600 to 800 window, so it must close in before the
    // action may start.
    EXPECT_EQ(r.fActMinDist, 600.0f);
    EXPECT_EQ(r.fActMaxDist, 800.0f);
    Call(v, "OnThrowBoomerang", {0.0f});
    Call(v, "OnThrowBoomerang", {1.0f});
    EXPECT_EQ(GetBezierModifierManager()->GetCount(), 0);
}

TEST_F(AIEliteVampBTest, BoomerangsFlyThroughTwiceTheDistanceAndComeBack) {
    // Both entities must exist under these names before OnActivate, after which the AI returns
    // them from LeftBoom and RightBoom.
    cEntity* leftBoom = world->CreateEntity("LeftBoom", 0, 0, 0, EntityType::Obj);
    cEntity* rightBoom = world->CreateEntity("RightBoom", 0, 0, 0, EntityType::Obj);
    ASSERT_NE(rightBoom, nullptr);
    cAIEliteVampB* v = VampB(0, 1000);
    Engaging(v);
    ASSERT_TRUE(v->OnActivate());
    ASSERT_EQ(v->LeftBoom(), leftBoom);
    CModeloHandle* model = v->GetWalkChar()->GetModelHandle();
    M4D hand;
    ASSERT_TRUE(model->GetNodeMatrix(&hand, model->FindNode("Bip EliteVampireB L Hand"), nullptr));
    // The hand's place is read before the throw, since the boomerang is moved there and the curve
    // both starts and ends there.
    const V3D h = hand.GetTranslation();
    // 0.5 truncates to 0: the left one.
    EXPECT_EQ(Call(v, "OnThrowBoomerang", {0.5f}), 0);
    CBezierModifierManager* flights = GetBezierModifierManager();
    ASSERT_EQ(flights->GetCount(), 1);
    V3D at;
    leftBoom->GetPosition(&at);
    EXPECT_EQ(at, h);
    EXPECT_TRUE(leftBoom->IsActive());
    // The curve H, H + 2Dd, H passes the player at its middle.
    CBezierModifier* flight = v->GetFlight(false);
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(flight->GetControlPointCount(), 3);
    EXPECT_EQ(flight->Evaluate(0.0f), h);
    EXPECT_EQ(flight->Evaluate(1.0f), h);
    // A three-point curve at 0.5 weighs its points 1/4, 1/2, 1/4: H/4 + (H + 2Dd)/2 + H/4 = H +
    // Dd. The middle control point must therefore lie at twice the distance for the boomerang to
    // reach the player.
    const V3D middle = flight->Evaluate(0.5f);
    V3D stands;
    player->GetPosition(&stands);
    EXPECT_NEAR(middle.x, stands.x, 0.05f);
    EXPECT_NEAR(middle.y, stands.y, 0.05f);
    EXPECT_NEAR(middle.z, stands.z, 0.05f);
    EXPECT_EQ(flight->GetEntity(), leftBoom);
    // The right one flies faster: 0.8 s against 1.2 s.
    Call(v, "OnThrowBoomerang", {1.0f});
    ASSERT_EQ(flights->GetCount(), 2);
    EXPECT_EQ(Calls(), "");
    // At 60 steps a second, 54 steps make 0.9 s, between the two flight times, so only the right
    // one can be back. The 30 further steps reach 1.4 s and bring in the left.
    for (int i = 0; i < 54; ++i)
        Steps(1);
    EXPECT_EQ(Calls(), "EliteVampB.PutBoomerangInHand(EVB,1);") << "the right one is back after 0.8 s";
    EXPECT_NE(Action(v), "AttackBoomEnd") << "only the left return ends the attack";
    Steps(30);
    // The right hand's call is absent because reading Calls() also empties it.
    EXPECT_EQ(Calls(), "EliteVampB.PutBoomerangInHand(EVB,0);");
    EXPECT_EQ(Action(v), "AttackBoomEnd");
    // While leeching the left return drops the boomerangs instead.
    v->Leeching = true;
    Call(v, "OnThrowBoomerang", {0.0f});
    Steps(80);
    EXPECT_EQ(Calls(), "EliteVampB.PutBoomerangInHand(EVB,0);EliteVampB.DeleteBoomerangsInHand();");
    // Non-finite numbers throw nothing.
    const int before = flights->GetCount();
    // Converting NaN to an integer is undefined in C++, so the handler has to reject it before
    // truncating the number to pick a hand.
    Call(v, "OnThrowBoomerang", {std::numeric_limits<float>::quiet_NaN()});
    EXPECT_EQ(flights->GetCount(), before);
}

TEST_F(AIEliteVampBTest, AFlightEndingAfterItsVampireIsGoneCallsNothing) {
    world->CreateEntity("LeftBoom", 0, 0, 0, EntityType::Obj);
    cAIEliteVampB* v = VampB(0, 1000);
    Engaging(v);
    ASSERT_TRUE(v->OnActivate());
    Call(v, "OnThrowBoomerang", {0.0f});
    ASSERT_TRUE(v->GetWalkChar()->Delete());
    // 90 steps are 1.5 s, longer than the left flight's 1.2 s, so its end falls after the vampire
    // was deleted.
    Steps(90);
    EXPECT_EQ(Calls(), "");
}

TEST_F(AIEliteVampBTest, ReappearancesFollowTheCount) {
    cAIEliteVampB* v = VampB(0, 1000);
    cWalkCharEntity* w = v->GetWalkChar();
    v->hopPoint[0] = V3D(100, 0, 100);
    v->hopPoint[1] = V3D(200, 0, 200);
    v->hopPoint[2] = V3D(300, 0, 300);
    struct Case {
        int count;
        V3D expected;
    } cases[] = {{0, V3D(100, 0, 100)}, {1, V3D(200, 0, 200)}, {3, V3D(200, 0, 200)}};
    for (const Case& c : cases) {
        // Hidden first, so that being active afterwards proves OnAppear brought it back.
        w->SetActive(false);
        v->iDisappearCount = c.count;
        EXPECT_EQ(Call(v, "OnAppear"), 0);
        V3D at;
        w->GetPosition(&at);
        EXPECT_EQ(at, c.expected) << c.count;
        EXPECT_TRUE(w->IsActive()) << c.count;
    }
    // The third hop is recomputed behind the player, 150 units while it stands.
    v->teleporting = true;
    v->iDisappearCount = 2;
    // Zero angles face along +z, so behind the player is negative z. The stored third point (300,
    // 0, 300) is not used.
    player->SetAngles(V3D(0, 0, 0));
    Call(v, "OnAppear");
    V3D at;
    w->GetPosition(&at);
    EXPECT_NEAR(at.x, 0.0f, 0.01f);
    EXPECT_NEAR(at.z, -150.0f, 0.01f);
    EXPECT_FALSE(v->teleporting);
}

TEST_F(AIEliteVampBTest, ScriptMembersAndMethods) {
    cAIEliteVampB* v = VampB(0, 1000);
    const char* own = cAIEliteVampB::kDesc;
    EXPECT_TRUE(v->IsThisYourDesc(&own));
    const char* enemy = "ENEMY CHAR";
    EXPECT_TRUE(v->IsThisYourDesc(&enemy));
    int n = 3;
    EXPECT_TRUE(v->AccessInt("AliveLycans", &n, true));
    EXPECT_EQ(v->AliveLycans, 3);
    EXPECT_TRUE(v->AccessInt("iDisappearCount", &n, false));
    // n still held 3 from the write above, so reading 0 shows that false as the last argument
    // copies the member out.
    EXPECT_EQ(n, 0);
    bool b = true;
    EXPECT_TRUE(v->AccessBool("FirstLeechDone", &b, true));
    EXPECT_TRUE(v->FirstLeechDone);
    for (const char* m : {"OnAfterBoomAttack", "OnAppear", "OnAfterDodge", "IsBoomerangOutOfRange",
                          "OnThrowBoomerang", "OnCrazyEnd", "IronMaidenDisappear", "OnIronMaidenAppear",
                          "OnCenterAppear", "OnAfterLeech", "RecoverFromCatch", "TeleportPlayerToCenter",
                          "OnLeechingDisappear"})
        EXPECT_EQ(v->CallFunction(m, nullptr, nullptr), 1) << m;
    // The movement state's cone: before any move state the cone keeps its last value.
    v->SetWedge(V3D(0, 0, 1000), V3D(500, 0, 0), V3D(-500, 0, 0));
    // The wedge narrows from 500 either side at the player to a tip at z 1000. Halfway along it is
    // 250 either side, so a point on the axis is inside.
    EXPECT_FALSE(v->IsBoomerangOutOfRange(V3D(0, 0, 500)));
    EXPECT_TRUE(v->IsBoomerangOutOfRange(V3D(0, 0, 5001)));
}

} // namespace
