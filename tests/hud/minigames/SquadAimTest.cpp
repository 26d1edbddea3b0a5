// The aim display: nothing outside "Walk", the reticle's colour by target
// with its test interval, the first-person offset, the dead members' arrows
// and symbols, the hints in their order with their counters, and the visor's
// readouts and body cap.
#include "SquadFixture.h"

#include "Actions/ActionFP.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Render/CameraState.h"
#include "Entities/ArrowIndicator.h"
#include "Entities/WithLifeEntity.h"
#include "hud/core/ScorerLayout.h"

#include <cmath>
#include <memory>

namespace squad_test {
namespace {

struct AimTest : SquadFixture {
    std::unique_ptr<cAimScorer> aim;
    void SetUp() override {
        SquadFixture::SetUp();
        aim.reset(new cAimScorer);
        aim->layer = 0;
    }
    void TearDown() override {
        aim.reset();
        SquadFixture::TearDown();
    }
    void Render(float time, float step = 0.02f) {
        Draws().clear();
        Clock(time, step);
        aim->Render(0);
    }
    uint32_t ReticleColour() const {
        auto r = Of("reticle");
        return r.empty() ? 0 : r[0].colour;
    }
};

TEST_F(AimTest, OutsideWalkOnlyTheStatusLineIsCleared) {
    Player("Tavish");
    SetNetStatusText("old hint");
    ASSERT_TRUE(SetCurrentActionSet(0));
    Render(1);
    EXPECT_STREQ(GetNetStatusText(), "");
    EXPECT_TRUE(Draws().empty());
    ASSERT_TRUE(SetCurrentActionSet(3));
    Render(2);
    ASSERT_EQ(Of("reticle").size(), 1u);
    EXPECT_EQ(Of("reticle")[0].frame, 48);
    EXPECT_FLOAT_EQ(Of("reticle")[0].x, 320);
    EXPECT_FLOAT_EQ(Of("reticle")[0].y, 240);
}

TEST_F(AimTest, ReticleTurnsRedOnAnEnemyAtMostEveryTestInterval) {
    cWalkCharEntity* p = Player("Tavish");
    Walker("Raider", 0, 0, 300, 0); // team 0 against the player's 1
    Render(1);
    EXPECT_EQ(ReticleColour(), 0xFFFFFFFFu);
    p->SetAimEntity("Raider");
    Render(1.1f); // inside the interval: the last answer stands
    EXPECT_EQ(ReticleColour(), 0xFFFFFFFFu);
    Render(1.26f);
    EXPECT_EQ(ReticleColour(), 0xFFFF0000u);
    // a friend of team 2 under the aim is green and held by the reference
    p->SetAimEntity("");
    Walker("Dree", 100, 0, 300, 2);
    p->SetSelectedEntity("Dree");
    Render(1.52f);
    EXPECT_EQ(ReticleColour(), 0xFF00FF00u);
    EXPECT_STREQ(aim->target.GetName(), "Dree");
}

TEST_F(AimTest, AFirstPersonActionMovesTheReticleByModelAndCameraAngles) {
    cWalkCharEntity* p = Player("Tavish");
    cActionMove* action = cls->CreateAction("Aim");
    cActionFP* fp = action->GetActFP();
    fp->bCanShot = false;
    ASSERT_TRUE(p->GetActCtrl()->PlayActionPtr(action, true, 1));
    Render(1);
    EXPECT_TRUE(Of("reticle").empty()); // no shot and no always-show: hidden
    fp->bAlwaysShowAim = true;
    const float f = 1.6f;
    Camera(0.08f, -3.14159265f + 0.1f, f);
    Render(2);
    ASSERT_EQ(Of("reticle").size(), 1u);
    // model angles (0, 0, 0): x moves by 640 wrap(0 - q - pi) / f, y by 640 wrap(-p) / f
    EXPECT_NEAR(Of("reticle")[0].x, 320 + 640 * -0.1f / f, 0.01f);
    EXPECT_NEAR(Of("reticle")[0].y, 240 + 640 * -0.08f / f, 0.01f);
    // an action button held hides it
    p->GetControl().buttons[sWalkCharControl::B_JUMP].now = 1;
    Render(3);
    EXPECT_TRUE(Of("reticle").empty());
}

TEST_F(AimTest, DeadMembersGetArrowsAndSymbolsByShowName) {
    Player("Tavish");
    Walker("Dree", 0, 0, 1000)->SetLife(0);          // the screen's centre
    Walker("Quorvin", -5000, 0, 1000)->SetLife(0);   // off the left side
    Walker("Ulvey", -5000, 5000, 1000)->SetLife(0);  // left and top: left wins
    Walker("Elbrin", 0, 0, -1000)->SetLife(0);       // behind the camera
    Walker("Tessok", 0, 0, 1000);                    // alive
    const float L = ScaleScreenXForAspect(60);
    const struct {
        int showName;
        size_t arrows, symbols;
    } cases[] = {{0, 2, 0}, {1, 2, 3}, {2, 2, 3}};
    for (const auto& c : cases) {
        GetSquadDisplayVars().AimDeathGuyShowName = c.showName;
        Render(float(c.showName + 1));
        const auto arrows = Of("arrow");
        const auto symbols = Of("symbol");
        ASSERT_EQ(arrows.size(), c.arrows) << c.showName;
        EXPECT_EQ(symbols.size(), c.symbols) << c.showName;
        for (const sSquadDraw& a : arrows) {
            EXPECT_EQ(a.frame, 5);
            EXPECT_EQ(a.orient, 3); // the left edge's turn
            EXPECT_FLOAT_EQ(a.x, L - 5);
        }
        EXPECT_FLOAT_EQ(arrows[1].y, 50); // Ulvey clamped to the top as well
        for (const sSquadDraw& s : symbols)
            EXPECT_EQ(s.frame, c.showName == 2 ? 7 : s.frame) << c.showName;
        if (c.showName == 1) {
            EXPECT_EQ(symbols[0].frame, 22); // Dree, then Quorvin and Ulvey
            EXPECT_EQ(symbols[1].frame, 6);
            EXPECT_EQ(symbols[2].frame, 14);
        }
    }
}

TEST_F(AimTest, HintsComeInTheirOrderAndTheCureCounterStopsForGood) {
    Language("Trigg_Climb\tClimb\nTrigg_Use\tUse\nTrigg_Open\tOpen the gate\nTrigg_Need_Dree\tDree only\n"
             "Hint_Tessok_Dead\tTessok is down\nHint_Cure_Team_Member\tCure them\n");
    cWalkCharEntity* p = Player("Tavish");
    // a dead team member: the cure hint, counting its seconds down
    Walker("Ulvey", 0, 0, 1000)->SetLife(0);
    GetSquadDisplayVars().CureCounterHint = 0.05f;
    Render(1, 0.1f);
    EXPECT_STREQ(GetNetStatusText(), "Cure them");
    EXPECT_FLOAT_EQ(GetSquadDisplayVars().CureCounterHint, -0.05f);
    Render(2, 0.1f);
    EXPECT_STREQ(GetNetStatusText(), ""); // run out: off for good
    // Tessok down goes first and keeps no count
    cWalkCharEntity* tessok = Walker("Tessok", 0, 0, 1000);
    tessok->SetLife(0);
    Render(3);
    EXPECT_STREQ(GetNetStatusText(), "Tessok is down");
    // a usable entity in front: its option's key, or the need of another
    cWalkCharEntity* gate = Walker("Gate", 0, 0, 200);
    cArrowIndicator& a = gate->GetArrowIndicator();
    a.UseFunc.SetFunc("Gate.Use");
    p->AutoSelectedEntity.Reset();
    gate->AttachRef(&p->AutoSelectedEntity);
    Render(4);
    EXPECT_STREQ(GetNetStatusText(), "Use");
    a.AddOption("gate:Trigg_Open");
    Render(5);
    EXPECT_STREQ(GetNetStatusText(), "Open the gate");
    a.UseJustEntity = "Dree";
    Render(6);
    EXPECT_STREQ(GetNetStatusText(), "Dree only");
    // the climb test goes before everything
    p->ClimbTestFunc = [](cWalkCharEntity*, int, float, float, float, float, V3D*, float*, char*, int) { return true; };
    Render(7);
    EXPECT_STREQ(GetNetStatusText(), "Climb");
    // nothing while an action button is held
    p->GetControl().buttons[sWalkCharControl::B_USE].now = 1;
    Render(8);
    EXPECT_STREQ(GetNetStatusText(), "");
}

TEST_F(AimTest, VisorReadsPitchAndZoomAndHoldsAtMost32Bodies) {
    Player("Dree");
    GetSquadDisplayVars().DreeVisorAllways = 1;
    Camera(-0.5f, 0, 0.5235988f); // 30 degrees: zoom x2.5
    // a living team-0 character with 40 target bodies
    cWalkCharEntity* foe = Walker("Wraith", 0, 0, 2000, 0);
    cRagdollContainer* ragdoll = &foe->GetActCtrl()->ragdoll;
    for (int i = 0; i < 40; ++i)
        ragdoll->parts.push_back(world->CreateEntity(("Bone" + std::to_string(i)).c_str(), 0, 0, 2000,
                                                     EntityType::WithLife));
    Render(1);
    EXPECT_EQ(aim->visorTargetCount, 32);
    EXPECT_TRUE(g_squadVisorActive);
    EXPECT_EQ(Of("visor").size(), 4u);
    EXPECT_TRUE(Of("reticle").empty());
    ASSERT_EQ(Of("pitch").size(), 1u);
    EXPECT_EQ(Of("pitch")[0].text, "28\xBA");
    ASSERT_EQ(Of("zoom").size(), 1u);
    EXPECT_EQ(Of("zoom")[0].text, "x2");
    EXPECT_EQ(Of("zoomLabel")[0].text, "Zoom");
    // the readouts' green: r 121, g 130, b 97, the value of the zoom opaque
    EXPECT_EQ(Of("pitch")[0].colour, 0xC0798261u);
    EXPECT_EQ(Of("zoom")[0].colour, 0xFF798261u);
    EXPECT_EQ(Of("zoomLabel")[0].colour, 0xC0798261u);
    EXPECT_EQ(Of("visorTarget").size(), 32u);
    // the visor gone, the list is emptied once
    GetSquadDisplayVars().DreeVisorAllways = 0;
    Render(2);
    EXPECT_FALSE(g_squadVisorActive);
    EXPECT_EQ(aim->visorTargetCount, 0);
}

} // namespace
} // namespace squad_test
