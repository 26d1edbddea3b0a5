// The second dark lord: the grace after activation, its steer states (rising
// to 800 and hovering, sinking to 100 and firing, the ray's end), the
// warriors held back and queued again, and its script members and method.
#include "VampireArena.h"

#include <limits>

namespace {

class AIDarklord2Test : public VampireArena {
protected:
    void SetUp() override {
        VampireArena::SetUp();
        player->SetPosition(V3D(0, player->GetFloorDist(), 0));
        cAIBehavParamManager::GetInstance()->SetBehavParamValue("Darklord2", "MaxTimeWithRay", 2.0f, 0.0f, 100.0f);
        lord = Enemy<cAIDarklord2>("DL2", "Darklord2", 0, 800);
        lord->GetWalkChar()->GetPosition(&start);
    }
    void Activate() {
        Engaging(lord);
        ASSERT_TRUE(lord->OnActivate());
        ASSERT_NE(lord->GetSteerCtrl(), nullptr);
    }
    float Height() const {
        V3D at;
        lord->GetWalkChar()->GetPosition(&at);
        return at.y - start.y;
    }
    cAIDarklord2* lord = nullptr;
    V3D start;
};

TEST_F(AIDarklord2Test, MembersBeforeAndAfterActivation) {
    double value = 5.0;
    EXPECT_TRUE(lord->AccessFloat("SteeringSpeed", &value, false));
    EXPECT_EQ(value, 0.0) << "no control yet: reads give 0";
    value = 50.0;
    EXPECT_TRUE(lord->AccessFloat("SteeringMass", &value, true));
    int state = 7;
    EXPECT_TRUE(lord->AccessInt("SteerState", &state, false));
    EXPECT_EQ(state, -1);
    bool b = false;
    EXPECT_FALSE(lord->AccessBool("IsCrazy", &b, false)) << "bool members begin with 'b'";
    EXPECT_TRUE(lord->AccessBool("bIsCrazy", &b, false));
    Activate();
    EXPECT_EQ(lord->SteerState, cAIDarklord2::STEER_STANDARD);
    EXPECT_EQ(Calls(), "Darklord2.SetStandardCamera(DL2);");
    EXPECT_TRUE(lord->AccessFloat("SteeringSpeed", &value, false));
    EXPECT_EQ(value, 400.0);
    // "SetSteerState": a non-finite number is refused; a huge one is clamped, then cut.
    EXPECT_EQ(lord->CallFunction("SetSteerState", nullptr, nullptr), 1);
    Call(lord, "SetSteerState", {3.7f});
    EXPECT_EQ(lord->SteerState, 3);
    Call(lord, "SetSteerState", {std::numeric_limits<float>::quiet_NaN()});
    EXPECT_EQ(lord->SteerState, 3);
    Call(lord, "SetSteerState", {1e20f});
    EXPECT_EQ(lord->SteerState, 2147483647);
    // It never goes static.
    lord->StartSpecialStateFor(5.0f, 0);
    EXPECT_FALSE(lord->bIsCrazy);
    EXPECT_FALSE(Runs(lord, "STATIC STATE"));
}

// Within 10 s of its activation it neither attacks nor taunts.
TEST_F(AIDarklord2Test, GraceAfterActivation) {
    cAIAttackParamsTable::GetInstance()->SetParams("Darklord2", 1, 1, 1, 1, 0.0f);
    Activate();
    EXPECT_FALSE(lord->CanAttackNow());
    EXPECT_FALSE(lord->CanSayTaunt());
    lord->activationTime = GetWorldTime() - 10.5f;
    EXPECT_TRUE(lord->CanAttackNow());
}

// Rising to 800 then "Fly" and hovering without force; the attack turn
// sinks it to 100, "ThrowRayInit" and the attack camera, the ray ends
// after "MaxTimeWithRay"; the warriors are held back and queued again.
TEST_F(AIDarklord2Test, SteerStatesAndTheRay) {
    cAIVampireWarrior* vw = Warrior("VW1", 600, 600);
    Engaging(vw);
    Activate();
    Calls();
    cAIDarklord2SteerCtrl* steer = lord->GetSteerCtrl();
    for (int i = 0; i < 600 && lord->SteerState == cAIDarklord2::STEER_STANDARD; ++i)
        Steps(1);
    ASSERT_EQ(lord->SteerState, cAIDarklord2::STEER_HOVER);
    EXPECT_GE(Height(), 800.0f);
    EXPECT_LT(Height(), 900.0f);
    EXPECT_EQ(Action(lord), "Fly");
    const V3D force = steer->ComputeSteering(0.1f);
    EXPECT_EQ(force.x * force.x + force.y * force.y + force.z * force.z, 0.0f) << "state 3 stops every force";
    Steps(60);
    const float hover = Height();
    Steps(60);
    EXPECT_FLOAT_EQ(Height(), hover);
    // The attack turn.
    cAITeamManager::GetInstance()->AddCandidate(vw, false);
    Calls();
    ASSERT_TRUE(lord->BeginAttackTurn());
    EXPECT_EQ(lord->SteerState, cAIDarklord2::STEER_PREPARE);
    EXPECT_EQ(Calls(), "Darklord2.SetPrepareAttackCamera(DL2);");
    EXPECT_FALSE(vw->candidate) << "the warriors are held back";
    for (int i = 0; i < 900 && lord->SteerState == cAIDarklord2::STEER_PREPARE; ++i)
        Steps(1);
    ASSERT_EQ(lord->SteerState, cAIDarklord2::STEER_RAY);
    EXPECT_LE(Height(), 100.0f);
    EXPECT_EQ(Action(lord), "ThrowRayInit");
    EXPECT_EQ(Calls(), "Darklord2.SetAttackCamera(DL2);");
    Steps(60);
    EXPECT_EQ(lord->SteerState, cAIDarklord2::STEER_RAY) << "the ray lasts MaxTimeWithRay";
    for (int i = 0; i < 120 && lord->SteerState == cAIDarklord2::STEER_RAY; ++i)
        Steps(1);
    EXPECT_EQ(lord->SteerState, cAIDarklord2::STEER_STANDARD);
    EXPECT_EQ(Action(lord), "ThrowRayEnd");
    EXPECT_EQ(Calls(), "Darklord2.SetStandardCamera(DL2);");
    EXPECT_TRUE(vw->candidate) << "queued again";
}

} // namespace
