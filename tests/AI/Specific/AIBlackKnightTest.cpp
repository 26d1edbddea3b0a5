// The black knight: its armour phases with their thresholds and rests, the
// bugs it calls up, the camera call that goes with it, and the far attack.
#include "AI/Specific/AIFactory.h"
#include "Global/Gvar/Gvar.h"
#include "RagDollArena.h"

namespace {

class AIBlackKnightTest : public RagDollArena {
protected:
    void SetUp() override {
        RagDollArena::SetUp();
        const char* parts[] = {"FirstSeal", "SecSeal", "Breastplate", "Helmet"};
        for (int i = 0; i < 4; ++i) {
            const std::string p = parts[i];
            Param("BlackKnight", ("CrazyThresholdPerc" + p).c_str(), 80.0f - 20.0f * float(i));
            Param("BlackKnight", ("TimeCrazyByPlayer" + p).c_str(), 4.0f);
            Param("BlackKnight", ("AfterCrazyRestPerc" + p).c_str(), 90.0f - 20.0f * float(i));
            Param("BlackKnight", ("AfterCatchRestPerc" + p).c_str(), 70.0f - 20.0f * float(i));
        }
        Param("BlackKnight", "Phase1Bugs", 1.0f);
        Param("BlackKnight", "Phase2Bugs", 2.0f);
        Param("BlackKnight", "Phase3Bugs", 3.0f);
        Param("BlackKnight", "TimeBetweenBugGeneration", 2.0f);
        Param("BlackKnight", "FarAttackMinFreq", 1000.0f);
        knight = Knight("BlackKnight1", 0, 700);
    }
    void Phase(int p) { ASSERT_TRUE(knight->AccessInt("ActualPhaseWhip", &p, true)); }
    void Hit(int life, const char* type) {
        knight->GetWalkChar()->GetHitRecord().Type = type;
        knight->GetWalkChar()->SetLife(life);
        knight->OnDamage(10, "Kestrel");
    }
    int Life() const { return knight->GetWalkChar()->GetLife(); }
    // A share of the life of 100, in single precision and truncated: 20 per cent gives 19.
    static int Share(float percent) {
        volatile float p = percent * 0.01f;
        return int(p * 100.0f);
    }
    cAIBlackKnight* knight = nullptr;
};

TEST_F(AIBlackKnightTest, DescriptionsMembersAndFactory) {
    for (const char* d : {"BLACK KNIGHT CHAR", "ENEMY CHAR"}) {
        const char* desc = d;
        EXPECT_TRUE(knight->IsThisYourDesc(&desc)) << d;
    }
    EXPECT_EQ(knight->attackBackRange, 640000.0f);
    EXPECT_TRUE(knight->extraAttackAction == "AttackAir");
    for (int i = 0; i < 5; ++i) {
        const char* names[] = {"GetIdPhaseWhipNone", "GetIdPhaseWhip1", "GetIdPhaseWhip2", "GetIdPhaseWhip3",
                               "GetIdPhaseWhip4"};
        int v = -1;
        EXPECT_TRUE(knight->AccessInt(names[i], &v, false));
        EXPECT_EQ(v, i);
    }
    // Phases set the bugs allowed; 5 is stored as written and keeps them, and reads every armour value as 0.
    struct Case {
        int phase, bugs;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 3}, {0, 0}};
    for (const Case& c : cases) {
        Phase(c.phase);
        int v = -1;
        knight->AccessInt("ActualPhaseWhip", &v, false);
        EXPECT_EQ(v, c.phase);
        EXPECT_EQ(knight->bugsAllowed, c.bugs) << c.phase;
    }
    Phase(5);
    EXPECT_EQ(knight->ArmourParam("CrazyThresholdPerc"), 0.0f);
    cWalkCharEntity* w = Walker("BlackKnight2", "BlackKnight", 600, 0, 500);
    sCreateAIRequest r;
    r.behaviour = "BlackKnight";
    const char* cls = nullptr;
    EXPECT_EQ(CreateAIFor(w, r, &cls), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAIBlackKnight*>(w->GetAIChar()), nullptr);
}

// Threshold 40 in phase 1 and 20 in phase 3 (of a life of 100).
TEST_F(AIBlackKnightTest, CrystalHitsAndTheThreshold) {
    Phase(3);
    Hit(5, "Crystal");
    EXPECT_EQ(Life(), Share(20));
    EXPECT_TRUE(knight->crazyPhase);
    EXPECT_TRUE(knight->GetWalkChar()->IsInvulnerable());
    EXPECT_STREQ(knight->CrazyStartName(), "HitCrazyHardInit");
    // A second hit while crazy goes to the base: the threshold is not tested again.
    knight->GetWalkChar()->SetInvulnerable(false);
    Hit(5, "");
    EXPECT_EQ(Life(), 5);
    EXPECT_TRUE(knight->crazyPhase);
    // "RecoverFromCatchWin" cuts the life to at most the catch rest (10 in phase 3).
    knight->GetWalkChar()->SetLife(30);
    EXPECT_EQ(Call(knight, "RecoverFromCatchWin"), 0);
    EXPECT_EQ(Life(), Share(10));
    EXPECT_FALSE(knight->crazyPhase);
    EXPECT_FALSE(knight->GetWalkChar()->IsInvulnerable());

    Phase(1);
    Hit(5, "Crystal");
    EXPECT_EQ(Life(), 5);
    EXPECT_TRUE(knight->crazyPhase);
    EXPECT_STREQ(knight->CrazyStartName(), "HitCrazyInit");
    // "OnCrazyEnd" rests to at least 70 in phase 1.
    EXPECT_EQ(Call(knight, "OnCrazyEnd"), 0);
    EXPECT_EQ(Life(), Share(70));
    EXPECT_FALSE(knight->crazyPhase);
    // A plain hit in phase 1 stops at the threshold.
    Hit(5, "");
    EXPECT_EQ(Life(), Share(60));
}

TEST_F(AIBlackKnightTest, PhaseFourHasNoThreshold) {
    Phase(4);
    Hit(1, "");
    EXPECT_EQ(Life(), 1);
    EXPECT_FALSE(knight->crazyPhase);
    EXPECT_EQ(knight->bugsAllowed, 3);
    knight->RestAfterCrazy();
    EXPECT_EQ(Life(), 1);
}

TEST_F(AIBlackKnightTest, NoBugAttackWhileTheAllowedBugsLive) {
    Phase(2);
    Bug("BlackNightBug1", 0, 1500);
    Bug("BlackNightBug2", 300, 1500);
    knight->bugTimer = 1000.0f;
    EXPECT_FALSE(knight->CanGenerateBugs());
    cAIRagDollBugs::LiveBugCount = 1;
    EXPECT_TRUE(knight->CanGenerateBugs());
    EXPECT_EQ(knight->bugTimer, 0.0f);
    EXPECT_FALSE(knight->CanGenerateBugs());
    knight->bugTimer = 3.0f;
    knight->ChooseNextAction();
    EXPECT_EQ(Action(knight), "BugAttack");
    cAIRagDollBugs::LiveBugCount = 2;
}

// The first update always calls one camera function; later ones only on a change.
TEST_F(AIBlackKnightTest, CameraUpdatesAndTheCallGoesWithTheKnight) {
    Calls();
    knight->CameraControlUpdate();
    EXPECT_EQ(Calls(), "MapInit.OnMeleeCam();");
    knight->CameraControlUpdate();
    EXPECT_EQ(Calls(), "");
    Bug("BlackNightBug1", 0, 1500);
    knight->CameraControlUpdate();
    EXPECT_EQ(Calls(), "MapInit.OnBugCam();");
    // Scheduled every second: the next one runs once the world clock passes it.
    cAIBlackKnight* other = Knight("BlackKnight2", 600, 700);
    EXPECT_EQ(other->cameraMode, cAIBlackKnight::CAMERA_NONE);
    Steps(70);
    EXPECT_EQ(other->cameraMode, cAIBlackKnight::CAMERA_BUGS);
    // A knight destroyed with its call pending leaves no call aimed at it.
    cAIBlackKnight* third = Knight("BlackKnight3", -600, 700);
    third->GetEntity()->Delete();
    Steps(1);
    Calls();
    Steps(70);
    EXPECT_EQ(Calls(), "");
}

// With the player 700 units away the far attack comes one draw in three,
// though "FarAttackMinFreq" has not passed.
TEST_F(AIBlackKnightTest, FarAttackOneDrawInThree) {
    player->SetPosition(V3D(0, 0, 0));
    knight->attackMode = true;
    int far = 0;
    const int draws = 600;
    for (int i = 0; i < draws; ++i) {
        knight->GetDoActionParams()->action = " ";
        knight->EvaluateAttackChoice();
        ASSERT_TRUE(knight->decisionPending);
        far += knight->playerNotCovering ? 0 : 1;
    }
    EXPECT_NEAR(double(far) / draws, 1.0 / 3.0, 0.07);
    // Close by, only the time since the last far attack decides.
    player->SetPosition(V3D(0, 0, 400));
    knight->EvaluateAttackChoice();
    EXPECT_TRUE(knight->playerNotCovering);
}

} // namespace
