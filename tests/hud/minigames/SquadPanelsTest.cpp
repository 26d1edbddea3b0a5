// The weapon display, the ammo panels and the team status: the weapon's
// switches and hint, its cartridge rows and fire-mode frames, the player's
// drawing function; the ammo panels' layouts by member, the fade and what
// restores it, the pulsing red zero and the thread's quarter-turn stops; the
// team halves' frames, the fade while both follow and the state exchange.
#include "SquadFixture.h"

#include "Entities/ArrowIndicator.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "hud/core/ScorerLayout.h"

#include <cmath>
#include <memory>

namespace squad_test {
namespace {

// Weapon display ---------------------------------------------------------------------------

TEST(SquadCartridgeRows, StepIsHalfTheFrameAndARowHoldsAtLeastOne) {
    const struct {
        int width, line;
        bool rows;
        int step, perRow;
    } cases[] = {
        {12, 180, true, 6, 30},  // 30 fit, the 31st starts a new row
        {1, 180, false, 0, 0},   // too narrow to step: no cartridges, no division by zero
        {0, 180, false, 0, 0},
        {400, 180, true, 200, 1}, // wider than the line: one a row
        {12, 0, true, 6, 1},
    };
    for (const auto& c : cases) {
        int step = -1, perRow = -1;
        EXPECT_EQ(SquadCartridgeRows(c.width, c.line, &step, &perRow), c.rows) << c.width;
        if (c.rows) {
            EXPECT_EQ(step, c.step) << c.width;
            EXPECT_EQ(perRow, c.perRow) << c.width;
        }
    }
}

int g_drawCalls = 0;

void DrawScorerNative(cAbstractFile* args) {
    ++g_drawCalls;
    (void)args;
}

struct WeaponTest : SquadFixture {
    std::unique_ptr<cWeaponScorer> weapon;
    cWalkCharEntity* player = nullptr;
    void SetUp() override {
        SquadFixture::SetUp();
        weapon.reset(new cWeaponScorer);
        weapon->layer = 0;
        player = Player("Tavish");
        Weapon(3, "Machinegun", 31);
        Arm(player, 0, 3, 20, 7);
    }
    void TearDown() override {
        weapon.reset();
        SquadFixture::TearDown();
    }
    void Render(float time) {
        Draws().clear();
        Clock(time, 0.02f);
        weapon->Render(0);
    }
};

TEST_F(WeaponTest, SwitchesAreBooleansAndShowAimOffKeepsTheHint) {
    Language("Trigg_Use\tUse\nTrigg_Need_Dree\tDree only\n");
    bool value = true;
    EXPECT_TRUE(weapon->AccessBool("bshowAim", &value, false));
    EXPECT_TRUE(value);
    value = false;
    EXPECT_TRUE(weapon->AccessBool("bshowAim", &value, true));
    EXPECT_FALSE(weapon->bshowAim);
    // a number is no switch value
    int number = 1;
    EXPECT_FALSE(weapon->AccessInt("bshowAim", &number, true));
    EXPECT_FALSE(weapon->bshowAim);

    cWalkCharEntity* gate = Walker("Gate", 0, 0, 200);
    gate->GetArrowIndicator().UseFunc.SetFunc("Gate.Use");
    gate->AttachRef(&player->AutoSelectedEntity);
    Render(1);
    EXPECT_TRUE(Of("reticle").empty());
    EXPECT_TRUE(Of("scope").empty());
    ASSERT_EQ(Of("hint").size(), 1u);
    EXPECT_EQ(Of("hint")[0].text, "Use");
    EXPECT_EQ(Of("hint")[0].font, "Horatio");
    EXPECT_FLOAT_EQ(Of("hint")[0].y, 210);
    EXPECT_FALSE(Of("weaponIcon").empty());
    // an entity that refuses the player: the small text at y 130
    gate->GetArrowIndicator().UseJustEntity = "Dree";
    Render(2);
    ASSERT_EQ(Of("hint").size(), 1u);
    EXPECT_EQ(Of("hint")[0].text, "Dree only");
    EXPECT_EQ(Of("hint")[0].font, "Terminal8");
    EXPECT_FLOAT_EQ(Of("hint")[0].y, 130);
}

TEST_F(WeaponTest, IconAndFireModeFramesAndTheReticleColour) {
    cWeaponType* type = world->GetWeaponType(3);
    cWeaponSlot* slot = player->GetWeaponCtrl()->GetSlot(0);
    const struct {
        int mode, burst, frame;
    } cases[] = {{0, 3, 252}, {1, 3, 253}, {1, 2, 255}, {2, 3, 254}, {7, 3, 252}};
    for (const auto& c : cases) {
        slot->ShootMode = c.mode;
        type->BurstNumber = c.burst;
        Render(1);
        ASSERT_EQ(Of("fireMode").size(), 1u);
        EXPECT_EQ(Of("fireMode")[0].frame, c.frame) << c.mode << " " << c.burst;
        EXPECT_EQ(Of("weaponIcon")[0].frame, type->idx + 1);
        EXPECT_FLOAT_EQ(Of("weaponIcon")[0].x, 10);
        EXPECT_FLOAT_EQ(Of("weaponIcon")[0].y, 440);
    }
    EXPECT_EQ(Of("reticle")[0].colour, 0xFFFFFFFFu);
    Walker("Raider", 0, 0, 300, 0);
    player->SetAimEntity("Raider");
    Render(2);
    EXPECT_EQ(Of("reticle")[0].colour, 0xFFFF0000u);
    // a friend of team 2 in the half "Omega": green, its name, the Omega frame
    player->SetAimEntity("");
    cWalkCharEntity* quorvin = Walker("Quorvin", 0, 0, 300, 2);
    world->CreateEntityList("Omega");
    ASSERT_TRUE(quorvin->SetEntityList("Omega"));
    player->SetSelectedEntity("Quorvin");
    Render(3);
    EXPECT_EQ(Of("reticle")[0].colour, 0xFF00FF00u);
    EXPECT_EQ(Of("reticle")[0].frame, 29);
}

TEST_F(WeaponTest, DrawScorerIsCalledWithThePlayer) {
    static NativeScriptFuncEntry entry;
    RegisterNativeScriptFunc(&entry, "SquadDrawScorer", &DrawScorerNative);
    ASSERT_TRUE(player->FuncDrawScorer.SetFunc("!SquadDrawScorer"));
    g_drawCalls = 0;
    Render(1);
    Render(2);
    EXPECT_EQ(g_drawCalls, 2);
    // without a weapon type nothing is drawn and nothing called
    player->GetWeaponCtrl()->GetSlot(0)->SetType(-1);
    Render(3);
    EXPECT_EQ(g_drawCalls, 2);
    EXPECT_TRUE(Draws().empty());
}

// Ammo display -----------------------------------------------------------------------------

struct AmmoTest : SquadFixture {
    std::unique_ptr<cAmmoScorer> ammo;
    void SetUp() override {
        SquadFixture::SetUp();
        ammo.reset(new cAmmoScorer);
        ammo->layer = 0;
        for (int i = 0; i < 4; ++i)
            Weapon(i, "W", 5);
    }
    void TearDown() override {
        ammo.reset();
        SquadFixture::TearDown();
    }
    void Render(float time, float step = 0.02f) {
        Draws().clear();
        Clock(time, step);
        ammo->Render(0);
    }
    std::vector<sSquadDraw> Cartridges() const { return Of("cartridge"); }
};

TEST_F(AmmoTest, ShotgunOfFiveLowersTheFifthAndMachinegunRowsOfFifteen) {
    cWalkCharEntity* p = Player("Tavish");
    Weapon(0, "Machinegun", 31);
    Arm(p, 1, 1, 5, 40);  // shotgun: five loaded
    Arm(p, 0, 0, 31, 200);
    Render(1);
    float X = 0, Y = 0;
    ammo->PanelAnchor(false, &X, &Y);
    auto c = Cartridges();
    ASSERT_EQ(c.size(), 5u + 31u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(c[size_t(i)].x, X + 9 + float(i) * 7.5f) << i;
        EXPECT_FLOAT_EQ(c[size_t(i)].y, Y - 14.5f + (i == 4 ? 3 : 0)) << i;
    }
    float R = 0;
    ammo->PanelAnchor(true, &R, &Y);
    int grey = 0;
    for (size_t i = 5; i < c.size(); ++i)
        grey += (c[i].colour & 0xFFFFFF) == 0x808080u;
    EXPECT_EQ(grey, 30); // two full grey rows, one white cartridge in the third
    const sSquadDraw& last = c.back();
    EXPECT_EQ(last.colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(last.x, R - 63.5f + 2 * 3);
    EXPECT_FLOAT_EQ(last.y, Y - 17 + 2 * 3 + 3);
    // the machinegun's background hangs from the right anchor
    auto backs = Of("back");
    ASSERT_EQ(backs.size(), 2u);
    EXPECT_FLOAT_EQ(backs[1].pivotX, 1);
    EXPECT_EQ(Of("fireMode").size(), 1u);
}

TEST_F(AmmoTest, PistolGroupsGrenadeTriggersAndMinigunWhites) {
    cWalkCharEntity* tessok = Player("Tessok");
    Arm(tessok, 1, 1, 6, 20);
    Arm(tessok, 0, 0, 6, 20);
    const struct {
        const char* prefix;
        float gap; // the x step after the first cartridge
    } groups[] = {{"", 4.3f + 1 - 1}, {"2", 4.3f - 1}, {"1", 4.3f - 1}};
    for (const auto& g : groups) {
        std::strcpy(tessok->GetWeaponCtrl()->GetSlot(0)->ShotReloadPrefix, g.prefix);
        Render(1);
        auto c = Cartridges();
        ASSERT_EQ(c.size(), 12u);
        // the right pistol (slot 0) comes second and steps rightward
        EXPECT_NEAR(c[7].x - c[6].x, g.gap, 1e-4) << g.prefix;
    }
    // groups of three: after the third cartridge the step widens by the group size - 1
    std::strcpy(tessok->GetWeaponCtrl()->GetSlot(0)->ShotReloadPrefix, "2");
    Render(2);
    auto c = Cartridges();
    EXPECT_NEAR(c[9].x - c[8].x, 4.3f + 3 - 1, 1e-4);
    EXPECT_FLOAT_EQ(c[6].y, c[8].y);       // the first group stays up
    EXPECT_FLOAT_EQ(c[9].y, c[6].y + 3);   // the last group is lowered
    tessok->SetPlayerIndex(-1);
    world->SetPlayerSlot(0, nullptr);

    cWalkCharEntity* dree = Player("Dree");
    Arm(dree, 1, 1, 1, 3);
    const struct {
        const char* usr;
        int frame;
    } triggers[] = {{"Usr", 58}, {"Near", 62}, {"Hit", 61}, {"Time", 57}, {"", 57}};
    for (const auto& t : triggers) {
        dree->GetWeaponCtrl()->GetSlot(1)->UsrString = t.usr;
        Render(3);
        ASSERT_EQ(Of("grenadeTrigger").size(), 1u);
        EXPECT_EQ(Of("grenadeTrigger")[0].frame, t.frame) << t.usr;
    }
    dree->SetPlayerIndex(-1);
    world->SetPlayerSlot(0, nullptr);

    cWalkCharEntity* quorvin = Player("Quorvin");
    Weapon(0, "Minigun", 12);
    Arm(quorvin, 0, 0, 12, 10);
    Render(4);
    auto belt = Cartridges();
    ASSERT_EQ(belt.size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ((belt[size_t(i)].colour & 0xFFFFFF) == 0xFFFFFF, (10 - i + 128) % 5 == 0) << i;
    EXPECT_FLOAT_EQ(belt[1].x - belt[0].x, -2.5f);
    EXPECT_FLOAT_EQ(belt[0].y - belt[1].y, 3); // the first cartridge lowered
}

TEST_F(AmmoTest, FadesOverTheLastSecondUntilActivityOrANonFullWeapon) {
    cWalkCharEntity* p = Player("Ulvey");
    Arm(p, 1, 1, 5, 40); // full clip, reserve of eight clips: full
    Arm(p, 0, 0, 5, 40);
    GetSquadDisplayVars().ScorerAmmoInactivityTime = 2;
    ammo->visibleTime = 2;
    Render(1, 0.5f);
    EXPECT_EQ(ammo->alpha, 255);
    Render(2, 1.0f); // 0.5 left
    EXPECT_EQ(ammo->alpha, 127);
    EXPECT_EQ(Of("back")[0].colour >> 24, 127u);
    Render(3, 1.0f);
    EXPECT_EQ(ammo->alpha, 0);
    Render(4, 1.0f);
    EXPECT_EQ(ammo->alpha, 0); // stays hidden
    p->GetControl().buttons[sWalkCharControl::B_RELOAD].now = 1;
    Render(5, 0.1f);
    p->GetControl().buttons[sWalkCharControl::B_RELOAD].now = 0;
    Render(6, 0.1f);
    EXPECT_EQ(ammo->alpha, 255);
    // a clip not full keeps it up without activity
    p->GetWeaponCtrl()->GetSlot(0)->AmmoLoaded = 4;
    for (int i = 0; i < 5; ++i)
        Render(7 + float(i), 1.0f);
    EXPECT_EQ(ammo->alpha, 255);
}

TEST_F(AmmoTest, AnEmptyReserveIsAPulsingRedZero) {
    cWalkCharEntity* p = Player("Ulvey");
    Arm(p, 1, 1, 1, 0);
    Arm(p, 0, 0, 5, 40);
    GetScorerLayer(0)->time = 0.125f; // trunc(128) mod 510 - 255: d = 127
    Render(0.125f);
    auto reserve = Of("reserve");
    ASSERT_EQ(reserve.size(), 2u);
    EXPECT_EQ(reserve[0].text, "0");
    EXPECT_EQ(reserve[0].colour, 0xFFFF7F7Fu);
    EXPECT_EQ(reserve[1].text, "40");
    EXPECT_EQ(reserve[1].colour, 0xFFFFFFFFu);
}

TEST_F(AmmoTest, ThreadStopsAtTheNextQuarterTurn) {
    const float q = 1.5707963f;
    // turning while its state is 1
    Clock(1, 0.5f);
    ammo->DrawThread(0, true, 1, 1, 2, false);
    EXPECT_NEAR(ammo->threadAngle[0], 0.5f, 1e-5);
    // state 0: it keeps turning but stops exactly at pi/2
    Clock(2, 0.8f);
    ammo->DrawThread(0, true, 0, 1, 2, false);
    EXPECT_NEAR(ammo->threadAngle[0], 1.3f, 1e-5);
    ammo->DrawThread(0, true, 0, 1, 2, false);
    EXPECT_NEAR(ammo->threadAngle[0], q, 1e-5);
    ammo->DrawThread(0, true, 0, 1, 2, false);
    EXPECT_NEAR(ammo->threadAngle[0], q, 1e-5); // at rest on the quarter
    EXPECT_FLOAT_EQ(ammo->threadAngle[1], 0);     // the other side keeps its own
    // the state -1 frame, unrotated
    Draws().clear();
    ammo->DrawThread(0, false, -1, 1, 2, false);
    ASSERT_EQ(Of("threadState").size(), 1u);
    EXPECT_EQ(Of("threadState")[0].frame, 2);
    EXPECT_FLOAT_EQ(Of("threadState")[0].angle, 0);
}

// Team status ------------------------------------------------------------------------------

TEST(SquadHalfFollows, MainAlphaExchangesTheStates) {
    bool a = false, o = false;
    SquadHalfFollows(true, true, false, &a, &o);
    EXPECT_TRUE(a);
    EXPECT_FALSE(o);
    SquadHalfFollows(false, true, false, &a, &o);
    EXPECT_FALSE(a);
    EXPECT_TRUE(o);
}

struct TeamTest : SquadFixture {
    std::unique_ptr<cTeamStatusScorer> team;
    cAreaManager* manager = nullptr;
    void SetUp() override {
        SquadFixture::SetUp();
        manager = world->GetAreaManager();
        ASSERT_NE(manager, nullptr);
        team.reset(new cTeamStatusScorer);
        team->layer = 0;
        team->localX = 20;
        team->localY = 30;
        cls->MainOrderState = cls->SideOrderState = 1;
        Player("Tavish");
        world->CreateEntityList("Alpha");
        world->CreateEntityList("Omega");
        ASSERT_TRUE(Walker("Dree")->SetEntityList("Alpha"));
        ASSERT_TRUE(Walker("Quorvin")->SetEntityList("Omega"));
        GetSquadDisplayVars().ScorerTeamInactivityTime = 2;
        team->visibleTime = 2;
    }
    void TearDown() override {
        team.reset();
        SquadFixture::TearDown();
    }
    void Render(float time, float step) {
        Draws().clear();
        Clock(time, step);
        team->Render(0);
    }
};

TEST_F(TeamTest, BothFollowingFadesOutAndAHoldingHalfKeepsItShown) {
    Render(1, 0.5f);
    const float X = ScaleScreenXForAspect(20);
    ASSERT_EQ(Of("alpha").size(), 1u);
    EXPECT_EQ(Of("alpha")[0].frame, 4);
    EXPECT_FLOAT_EQ(Of("alpha")[0].x, X);
    EXPECT_FLOAT_EQ(Of("alpha")[0].y, 30);
    EXPECT_EQ(Of("omega")[0].frame, 5);
    EXPECT_FLOAT_EQ(Of("omega")[0].x, X + 36);
    ASSERT_EQ(Of("alphaOrder").size(), 1u);
    EXPECT_EQ(Of("alphaOrder")[0].frame, 15);
    EXPECT_FLOAT_EQ(Of("alphaOrder")[0].x, X + 17.5f);
    EXPECT_FLOAT_EQ(Of("alphaOrder")[0].y, 38);
    Render(2, 1.0f);
    EXPECT_EQ(team->alpha, 127);
    Render(3, 1.0f);
    EXPECT_EQ(team->alpha, 0);
    // the main half (Alpha) holds: frame 19 without a walking member, the display comes back
    manager->SetCallonSwitchActual(false, false);
    Render(4, 1.0f);
    EXPECT_EQ(Of("alphaOrder")[0].frame, 19);
    EXPECT_FLOAT_EQ(Of("alphaOrder")[0].y, 80);
    Render(5, 1.0f);
    EXPECT_EQ(team->alpha, 255);
    // a half that cannot take orders: its grey frame and no order mark
    cls->SideOrderState = 0;
    Render(6, 0.1f);
    EXPECT_EQ(Of("omega")[0].frame, 17);
    EXPECT_TRUE(Of("omegaOrder").empty());
}

TEST_F(TeamTest, AWalkingReadyMemberShowsFrame44) {
    manager->SetCallonSwitchSecond(false, false); // Omega, the second half, holds
    cWalkCharEntity* quorvin = static_cast<cWalkCharEntity*>(world->FindEntity("Quorvin"));
    quorvin->isWalking = 1;
    Render(1, 0.1f);
    ASSERT_EQ(Of("omegaOrder").size(), 1u);
    EXPECT_EQ(Of("omegaOrder")[0].frame, 44);
    EXPECT_EQ(Of("alphaOrder")[0].frame, 15);
}

} // namespace
} // namespace squad_test
