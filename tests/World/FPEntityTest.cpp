// The first-person hands: the player match, the flashlight time and light,
// the sway, the wall push-back, the camera-animation weights and the refusal
// of bad player indices and over-long action names.
#include "Actions/ActClass.h"
#include "Actions/ActClassCamera.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionFP.h"
#include "Actions/ActionMove.h"
#include "Entities/Camera/ObjParts/ModMover.h"
#include "Entities/FPEntity.h"
#include "Entities/ObjEntity.h"
#include "Global/Script/ScriptHooks.h"
#include "WorldTestUtil.h"

#include <cmath>

namespace {

// The state the read hook hands out. A test changes it in place, and the hands see the change at
// their next read.
sFPPlayerState& Player() {
    static sFPPlayerState p;
    return p;
}
// Ignores which entity is asked about, so a plain TestEntity in the player slot is enough and
// every pair of hands sees the same state.
bool ReadTestPlayer(cEntity*, sFPPlayerState* out) {
    *out = Player();
    return true;
}
int g_viewWrites = 0;
void WriteTestView(cEntity*, const V3D&, const V3D&) { ++g_viewWrites; }
// The control's "Shot" and previous copy as the hands last wrote them.
int g_shotNow = -1, g_shotPrev = -1;
// A negative argument means that this value is left alone. The globals start at -1, so a test can
// tell "not written" from a written 0.
void WriteTestShot(cEntity*, int now, int prev) {
    if (now >= 0)
        g_shotNow = now;
    if (prev >= 0)
        g_shotPrev = prev;
}

// Puts hooks between the hands and the player: state comes in through read, shots and camera
// changes go out through the two writers. The configuration, the state and the hooks are shared by
// the process, so SetUp resets them for each test.
class FPEntityTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        FPEntityConfig() = sFPEntityConfig{};
        Player() = sFPPlayerState{};
        sFPPlayerHooks h;
        h.read = &ReadTestPlayer;
        h.writeShot = &WriteTestShot;
        h.writeView = &WriteTestView;
        g_viewWrites = 0;
        SetFPPlayerHooks(h);
        g_shotNow = g_shotPrev = -1;
    }
    void TearDown() override {
        // The hooks go back to empty before the world is torn down, so they do not stay behind for
        // tests of other fixtures.
        SetFPPlayerHooks(sFPPlayerHooks{});
        WorldTest::TearDown();
    }
    // The type is checked before the cast, which is itself unchecked. FP hands must also count as
    // WithLife.
    cFPEntity* Hands(const char* name) {
        cEntity* e = world->CreateEntity(name, 0, 0, 0, FPEntityTypeHash());
        EXPECT_NE(e, nullptr);
        EXPECT_TRUE(e && e->IsTypeName("FP") && e->IsTypeName("WithLife"));
        return static_cast<cFPEntity*>(e);
    }
    void SetId(cFPEntity* e, int id) { EXPECT_TRUE(e->AccessInt("id", &id, true)); }
};

TEST_F(FPEntityTest, FlashlightIntensityFollowsTheOnTime) {
    sFPEntityConfig c;
    const float full = c.FPSFlashLightIntens + c.FPSFlashLightFlashI;
    // The bounds follow from s: the steady part is 1 - 0.625 = 0.375 of the sum, and the flicker
    // adds up to a third of s, 0.2083, for 0.5833 at most. At s = 1 only the flicker is left, from
    // 0 to 1/3.
    struct Case {
        float on, low, high;
    } cases[] = {
        {0.5f, 0.375f * full, 0.5834f * full}, // fading: q = 0.5, s = 0.625
        {2.0f, c.FPSFlashLightIntens, full},   // steady flicker just above the intensity
        {0.0f, 0.0f, full / 3.0f + 1e-6f},     // out: up to a third of the sum
    };
    for (const Case& k : cases) {
        c.FPSFlashLightTimeOn = k.on;
        // The intensity flickers from call to call, so many draws are held to a range instead of
        // one to a value.
        for (int i = 0; i < 200; ++i) {
            const float v = FPFlashlightIntensity(c);
            EXPECT_GE(v, k.low - 1e-6f) << k.on;
            EXPECT_LE(v, k.high + 1e-6f) << k.on;
        }
    }
}

TEST_F(FPEntityTest, CameraWeightsStepAndAZeroIntervalJumps) {
    // One step is 0.05 / 0.2 = 0.25. The next two cases would reach 1.15 and -0.15 and are held at
    // 1 and 0.
    EXPECT_FLOAT_EQ(FPCameraWeightStep(0.0f, true, 0.05f, 0.2f), 0.25f);
    EXPECT_FLOAT_EQ(FPCameraWeightStep(0.9f, true, 0.05f, 0.2f), 1.0f);
    EXPECT_FLOAT_EQ(FPCameraWeightStep(0.1f, false, 0.05f, 0.2f), 0.0f);
    // A zero interval has no step to divide by, so the weight goes straight to its end value.
    EXPECT_EQ(FPCameraWeightStep(0.3f, true, 0.05f, 0.0f), 1.0f);
    EXPECT_EQ(FPCameraWeightStep(0.3f, false, 0.05f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(FPSmoothWeight(0.5f), 0.5f);
}

TEST_F(FPEntityTest, SyncFollowsTheViewFlagAndTheWeaponsHandsName) {
    TestEntity* player = Make("Kestrel");
    world->SetPlayerSlot(0, player);
    cFPEntity* hands = Hands("0Hands");
    // The hands' class name is empty here: a weapon type whose FPName is empty matches.
    Player().hasCamera = true;
    Player().hasWeaponCtrl = true;
    Player().hasWeaponType = true;
    Player().firstPerson = true;
    // The view is first person and both names are empty, so the hands are shown. Each change below
    // breaks one condition and must hide them.
    hands->SyncWithPlayer();
    EXPECT_TRUE(hands->IsActive());
    Player().firstPerson = false;
    Player().viewPos = V3D(1, 2, 3);
    hands->SyncWithPlayer();
    EXPECT_FALSE(hands->IsActive());
    Player().firstPerson = true;
    // First person again, but the weapon now asks for other hands, so the name alone decides.
    Player().fpName = "Pistol";
    hands->SyncWithPlayer();
    EXPECT_FALSE(hands->IsActive());
    // Without a weapon controller the hands never match.
    Player().fpName.clear();
    Player().hasWeaponCtrl = false;
    hands->SyncWithPlayer();
    EXPECT_FALSE(hands->IsActive());
}

TEST_F(FPEntityTest, ActiveHandsCountTheFlashlightDownInactiveOnesDoNot) {
    cFPEntity* a = Hands("0A");
    cFPEntity* b = Hands("1B");
    // The on-time sits in the shared configuration and not in each pair of hands.
    FPEntityConfig().FPSFlashLightTimeOn = 10.0f;
    world->GetTimer().Update(0.1f);
    // The test takes the step from the timer, which may give a delta other than the 0.1 put in.
    const float step = world->GetTimer().GetDelta();
    ASSERT_GT(step, 0.0f);
    // Two players' hands: the one on-time runs out twice as fast.
    a->CountDownFlashlight();
    b->CountDownFlashlight();
    EXPECT_NEAR(FPEntityConfig().FPSFlashLightTimeOn, 10.0f - 2 * step, 1e-5f);
    // Inactive hands are not updated, so only the active one counts.
    b->SetActive(false);
    // Update counts down by itself, so the total is three steps: two from the direct calls and one
    // from here.
    a->Update();
    b->UpdateInactive();
    EXPECT_NEAR(FPEntityConfig().FPSFlashLightTimeOn, 10.0f - 3 * step, 1e-5f);
}

// The sway runs against the turn, so a positive HRot ends at -0.1 on y. Its length may not pass
// 0.1 at any of the 300 steps, five seconds in all, and not just at the end.
TEST_F(FPEntityTest, SwaySettlesAtTheLimitUnderASteadyTurn) {
    TestEntity* player = Make("Kestrel");
    world->SetPlayerSlot(0, player);
    cFPEntity* hands = Hands("0Hands");
    Player().HRot = 1.0f;
    for (int i = 0; i < 300; ++i) {
        hands->UpdateTimers(1.0f / 60.0f);
        const V3D s = hands->GetSway();
        EXPECT_LE(std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z), 0.1f + 1e-6f);
    }
    EXPECT_NEAR(hands->GetSway().y, -0.1f, 1e-4f);
}

TEST_F(FPEntityTest, WallOffsetApproachesThePenetrationAt300PerSecond) {
    TestEntity* player = Make("Kestrel");
    world->SetPlayerSlot(0, player);
    cFPEntity* hands = Hands("0Hands");
    hands->SetWallHitForTest(true, 20.0f);
    // 300 per second for 0.02 s is 6 units. Ten more steps could add 60, but the offset stops at
    // the penetration of 20.
    hands->UpdateTimers(0.02f);
    EXPECT_NEAR(hands->GetWallOffset().z, 6.0f, 1e-4f);
    for (int i = 0; i < 10; ++i)
        hands->UpdateTimers(0.02f);
    EXPECT_NEAR(hands->GetWallOffset().z, 20.0f, 1e-4f);
    // The way back has the same speed: 20 - 6 = 14 after one step.
    hands->SetWallHitForTest(true, 0.0f);
    hands->UpdateTimers(0.02f);
    EXPECT_NEAR(hands->GetWallOffset().z, 14.0f, 1e-4f);
}

TEST_F(FPEntityTest, BadPlayerIndexAndOverlongNamesFindNothing) {
    TestEntity* player = Make("Kestrel");
    world->SetPlayerSlot(0, player);
    cFPEntity* hands = Hands("0Hands");
    for (int bad : {-1, 4, 1000}) {
        lines.clear();
        // Writing a bad index succeeds; it is the lookup of the player that refuses it and logs
        // one line.
        SetId(hands, bad);
        EXPECT_EQ(hands->GetPlayerEntity(), nullptr) << bad;
        EXPECT_EQ(CountLines("FP 0Hands: player index"), 1) << bad;
    }
    SetId(hands, 0);
    EXPECT_EQ(hands->GetPlayerEntity(), player);
    const std::string longName(300, 'R');
    // A name longer than any action's must give null, without being cut down to fit.
    EXPECT_EQ(hands->FindActionByName(longName.c_str()), nullptr);
    // Missing actions last 0 s and play nothing.
    EXPECT_EQ(hands->GetReloadDuration(), 0.0f);
    EXPECT_EQ(hands->GetPunchDuration(), 0.0f);
    EXPECT_FALSE(hands->PlayShow());
}

TEST_F(FPEntityTest, FollowViewPlacesTheHandsAtTheCameraOnlyInFirstPerson) {
    TestEntity* player = Make("Kestrel");
    world->SetPlayerSlot(0, player);
    cFPEntity* hands = Hands("0Hands");
    Player().hasCamera = true;
    Player().viewPos = V3D(10, 20, 30);
    V3D at;
    hands->FollowView(player);
    hands->GetPosition(&at);
    EXPECT_EQ(at.x, 0.0f); // not in first-person view: left alone
    Player().firstPerson = true;
    hands->FollowView(player);
    hands->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, 10.0f);
    EXPECT_FLOAT_EQ(at.y, 20.0f);
    EXPECT_FLOAT_EQ(at.z, 30.0f);
    // The view angle is 0 here, and the hands are turned half a circle from it, hence pi.
    EXPECT_NEAR(hands->GetAngles().y, 3.14159265f, 1e-5f);
}

// Adds an action class and a control to the hands, so that tests can follow which action plays.
// "Relax" is the default and loops; the other actions from SetUp end by themselves.
class FPActionsTest : public FPEntityTest {
protected:
    void SetUp() override {
        FPEntityTest::SetUp();
        // The class and its actions must be registered before the hands ask for the class by name.
        cls = RegisterActClass("Hands");
        cls->DefAction = Act("Relax", true);
        for (const char* n : {"Relax0", "Relax1", "Relax2", "Relax3", "Relax4", "SwitchB", "BRelax"})
            Act(n, false);
        // Switches outrank relax, so the idle rule lets them run.
        cls->FindAction("SwitchB")->PriorityLevel = 1;
        cls->MinTimeToExtraRelax = 5.0f;
        cls->MaxTimeToExtraRelax = 8.0f;
        hands = Hands("0Hands");
        hands->SetActClass("Hands");
        ASSERT_NE(hands->GetActCtrl(), nullptr);
        world->SetPlayerSlot(0, Make("Kestrel"));
        Player().firstPerson = true;
        Player().playerAction = "Relax";
    }
    void TearDown() override {
        // The world and its hands go first, because their control still points to the class's
        // actions.
        FPEntityTest::TearDown();
        UnregisterActClasses();
    }
    // Creates an action one second long at the default priority. The pointer is returned so that a
    // test can change the length, channel or priority; the class keeps the action.
    cActionMove* Act(const char* name, bool loop) {
        cActionMove* a = cls->CreateAction(name);
        a->AnmTotalTime = 1.0f;
        a->isLoop = loop ? 1 : 0;
        return a;
    }
    // Gives an empty text when nothing plays, so a failed expectation shows a name mismatch
    // instead of a crash.
    std::string Current() const {
        cActionMove* a = hands->GetCurrentAction();
        return a ? a->GetName() : "";
    }
    cActClass* cls = nullptr;
    cFPEntity* hands = nullptr;
};

// The class's first-person offsets raise the hands' drawn placement before
// the object placement: an object linked to a node of the hands follows the
// raised hands, and the hands' own drawn placement is put back after.
TEST_F(FPActionsTest, ObjectsLinkedToTheHandsFollowTheClassOffsets) {
    // An identity matrix puts the node at the model's origin, so the linked object should land
    // exactly where the hands are drawn.
    M4D at;
    at.SetIdentity();
    RegisterMemoryModel("Models/Test/Hands.M3D", {{"Hand", at}});
    hands->LoadModel("Models/Test/Hands.M3D", 1, 1, 1, 1, 0);
    ASSERT_TRUE(hands->GetModel().IsLoaded());
    cls->GetFirstPersonData()->deltaPos = V3D(0, 0, 10);
    // The mover looks up its target by name through this hook. The type is tested before the cast,
    // and an entity that is not an object gives null.
    ModMoverHooks().findObject = [](const char* name) -> iModMoverOwner* {
        cEntity* e = GetWorld()->FindEntity(name);
        return e && e->IsTypeHash(EntityType::Obj) ? static_cast<cObjEntity*>(e)->AsMoverOwner() : nullptr;
    };
    auto* torch = static_cast<cObjEntity*>(world->CreateEntity("Torch", 0, 0, 0, EntityType::Obj));
    sArgCollection args{};
    // The arguments are written in the order the method reads them: target, node, time.
    cScriptArgsWriter writer(&args);
    writer.WriteString("0Hands");
    writer.WriteString("Hand");
    writer.WriteFloat(0.0f); // at once
    torch->CallFunction("LinkModelToNode", &args, nullptr);
    cModMover& mover = torch->AsMoverOwner()->MoverOf();
    ASSERT_EQ(mover.GetTarget(), hands->AsMoverOwner());
    hands->AsMoverOwner()->MoverSetDrawPosition(V3D(100, 0, 0));
    // The hands are drawn at (100,0,0) and raised by 10 on z. The model and the torch end at
    // (100,0,10), while the hands' own place is back at (100,0,0); were the offset left in it, it
    // would add up with each placement.
    hands->PlaceModel(0.0f);
    EXPECT_EQ(hands->GetModel().GetPosition(), V3D(100, 0, 10));
    EXPECT_EQ(hands->GetDrawPosition(), V3D(100, 0, 0));
    EXPECT_EQ(torch->GetDrawPosition(), V3D(100, 0, 10));
    // The link is cut while both objects still exist. The hook and the memory models are shared by
    // the process and have to be removed as well.
    mover.SetTargetNode("", "");
    ModMoverHooks().findObject = nullptr;
    ClearMemoryModels();
}

TEST_F(FPActionsTest, AnIdlePlayerGetsARelaxVariationAfter30Seconds) {
    hands->GetActCtrl()->PlayAction("Relax", true, 1.0f);
    ASSERT_EQ(Current(), "Relax");
    // 29 seconds are short of the 30; the 2 that follow make 31 and let the variation start.
    hands->UpdateActions(Player(), 29.0f);
    EXPECT_EQ(Current(), "Relax");
    hands->UpdateActions(Player(), 2.0f);
    const std::string now = Current();
    // Which variation comes is left to chance, so only the shape is checked: "Relax" and one digit
    // from 0 to 4.
    EXPECT_TRUE(now.size() == 6 && now.rfind("Relax", 0) == 0 && now[5] >= '0' && now[5] <= '4') << now;
    // The timer is set anew between the class's minimum of 5 and maximum of 8, so later variations
    // come sooner than the first.
    EXPECT_GE(hands->GetIdleTimer(), 5.0f);
    EXPECT_LE(hands->GetIdleTimer(), 8.0f);
}

TEST_F(FPActionsTest, AnimSpeedIsTheClampedSumOfWalkAndStrafe) {
    // The signs are dropped before adding: -0.2 and 0.3 give 0.5, not 0.1. 0.7 and -0.6 give 1.3,
    // which is held at 1.
    struct Case {
        float walk, str, speed;
    } cases[] = {{0.3f, 0.0f, 0.3f}, {-0.2f, 0.3f, 0.5f}, {0.7f, -0.6f, 1.0f}, {0.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        Player().Walk = c.walk;
        Player().Str = c.str;
        hands->UpdateActions(Player(), 0.1f);
        EXPECT_FLOAT_EQ(hands->GetActCtrl()->AnimSpeed, c.speed) << c.walk << "," << c.str;
    }
}

TEST_F(FPActionsTest, AWeaponSwitchPlaysTheSwitchActionAndTakesTheNewSet) {
    Player().hasWeaponType = true;
    // The set's name goes behind "Switch" to find the switch action, and in front of a plain name
    // afterwards, so "Relax" leads to "BRelax".
    Player().anmSet = "B";
    hands->UpdateActions(Player(), 0.1f);
    EXPECT_EQ(Current(), "SwitchB");
    EXPECT_STREQ(hands->GetShownWeapon(), "B");
    EXPECT_EQ(hands->FindActionByName("Relax"), cls->FindAction("BRelax"));
    hands->UpdateActions(Player(), 0.1f);
    EXPECT_EQ(Current(), "SwitchB"); // left to run while it plays
}

// A switch action's name has the old set in front and the new one behind. From no set to B it is
// "SwitchShotB", and from B to C "BSwitchShotC".
TEST_F(FPActionsTest, ASwitchWhileFiringIsWatchedAndFires) {
    cActionMove* shotSwitch = Act("SwitchShotB", false);
    shotSwitch->PriorityLevel = 1;
    cActionMove* noShot = Act("BSwitchShotC", false);
    noShot->PriorityLevel = 1;
    noShot->GetActFP()->bCanShot = false;
    // The plain switch exists too, so the later check shows that the shot version is preferred
    // even when it may not fire.
    Act("BSwitchC", false);
    Act("CRelax", true);
    hands->GetActCtrl()->PlayAction("Relax", true, 1.0f);
    Player().hasWeaponType = true;
    // Loaded ammunition, the held button and the pulled trigger together make the player count as
    // firing.
    Player().ammoLoaded = 3;
    Player().mainShotHeld = true;
    Player().mainTrigger = 1.0f;
    // Firing: the shot switch goes before the plain one and fires at once.
    Player().anmSet = "B";
    hands->UpdateActions(Player(), 0.1f);
    EXPECT_EQ(hands->GetCurrentAction(), shotSwitch);
    EXPECT_EQ(g_shotNow, 1);
    // When it has ended the new type's "bFPShotOnSwitch" fires again.
    g_shotNow = -1;
    Player().shotOnSwitch = true;
    // Playing relax by hand stands for the end of the switch, which the next update notices.
    hands->GetActCtrl()->PlayAction("BRelax", true, 1.0f);
    hands->UpdateActions(Player(), 0.1f);
    // The previous value is written as 0 along with the new 1, so the control sees a fresh press
    // although the button was held throughout.
    EXPECT_EQ(g_shotPrev, 0);
    EXPECT_EQ(g_shotNow, 1);
    // A shot switch without "bCanShot" fires nothing at the switch.
    g_shotNow = g_shotPrev = -1;
    Player().anmSet = "C";
    hands->UpdateActions(Player(), 0.1f);
    EXPECT_EQ(Current(), "BSwitchShotC");
    EXPECT_EQ(g_shotNow, -1);
}

// The counterpart of the test above: the weapon asks for a shot on switching, but the player was
// not firing when the switch began. Its end must therefore write neither value.
TEST_F(FPActionsTest, ASwitchWithoutFiringIsNotWatched) {
    Act("CRelax", true);
    Act("SwitchC", false)->PriorityLevel = 1;
    hands->GetActCtrl()->PlayAction("Relax", true, 1.0f);
    Player().hasWeaponType = true;
    Player().shotOnSwitch = true;
    Player().anmSet = "C";
    hands->UpdateActions(Player(), 0.1f);
    EXPECT_EQ(Current(), "SwitchC");
    hands->GetActCtrl()->PlayAction("CRelax", true, 1.0f);
    hands->UpdateActions(Player(), 0.1f);
    EXPECT_EQ(g_shotNow, -1);
    EXPECT_EQ(g_shotPrev, -1);
}

// The letter comes from the player's shot prefix and fills the %s of the name, so the same code
// finds "ShotAInit", "ShotAEnd" and "ReloadA".
TEST_F(FPActionsTest, ShotsAndReloadsCarryTheSlotLetter) {
    Player().hasWeaponCtrl = true;
    Player().hasSlot = true;
    Player().slot = 0;
    Player().shotPrefix = "A";
    Player().ammoLoaded = 2;
    cActionMove* loop = Act("ShotA", true);
    cActionMove* init = Act("ShotAInit", false);
    cActionMove* end = Act("ShotAEnd", false);
    Act("ReloadA", false)->AnmTotalTime = 2.5f;
    EXPECT_EQ(hands->FormatWeaponAction("Shot%sInit", -1), "ShotAInit");
    EXPECT_FLOAT_EQ(hands->GetReloadDuration(), 2.5f);
    hands->GetActCtrl()->PlayAction("Relax", true, 1.0f);
    // A looping shot starts through its "Init" and ends through its "End".
    EXPECT_TRUE(hands->StartShot(false));
    EXPECT_EQ(hands->GetCurrentAction(), init);
    hands->GetActCtrl()->PlayAction("ShotA", true, 1.0f);
    // The loop is already running, so another start must leave it alone and not go back to "Init".
    hands->StartShot(false);
    EXPECT_EQ(hands->GetCurrentAction(), loop);
    EXPECT_TRUE(hands->EndShot());
    EXPECT_EQ(hands->GetCurrentAction(), end);
    // Ended from its "Init", the shot goes back to relax.
    hands->GetActCtrl()->PlayAction("ShotAInit", true, 1.0f);
    EXPECT_TRUE(hands->EndShot());
    EXPECT_EQ(Current(), "Relax");
    // Without a slot the letter is empty.
    Player().hasSlot = false;
    EXPECT_EQ(hands->FormatWeaponAction("Reload%s", -1), "Reload");
}

TEST_F(FPActionsTest, AOneShotShotWithKeepRunningIsNotRestarted) {
    cActionMove* shot = Act("Shot", false);
    hands->GetActCtrl()->PlayAction("Relax", true, 1.0f);
    EXPECT_TRUE(hands->StartShot(true));
    EXPECT_EQ(hands->GetCurrentAction(), shot);
    // False means that nothing was started, as the running shot is kept.
    EXPECT_FALSE(hands->StartShot(true));
    // Without keepRunning it starts over through relax.
    EXPECT_TRUE(hands->StartShot(false));
    EXPECT_EQ(hands->GetCurrentAction(), shot);
}

TEST_F(FPActionsTest, PunchTakesTheSlotsAnimationElseTheTypesCombo) {
    Act("Jab", false)->AnmTotalTime = 0.4f;
    Act("Combo1Hit1", false)->AnmTotalTime = 0.9f;
    Player().punchAnm = "Jab";
    Player().defCombo = "Combo1Hit1";
    EXPECT_FLOAT_EQ(hands->GetPunchDuration(), 0.4f);
    // No action is called "Hook", so the slot's animation is passed over and the combo's 0.9 s
    // counts. PlayPunch makes the same choice, which keeps the length in step with what is played.
    Player().punchAnm = "Hook";
    EXPECT_FLOAT_EQ(hands->GetPunchDuration(), 0.9f);
    EXPECT_TRUE(hands->PlayPunch());
    EXPECT_EQ(Current(), "Combo1Hit1");
}

TEST_F(FPActionsTest, SecondaryShotsRunOnChannelOneUnlessAborted) {
    // The name is made of the secondary weapon's set, "Shot" and its prefix: G, Shot, G.
    cActionMove* shot2 = Act("GShotG", false);
    // Channel 1 lets the shot run beside the main action on its own channel.
    shot2->Chanel = 1;
    hands->GetActCtrl()->PlayAction("Relax", true, 1.0f);
    Player().hasSecondaryFP = true;
    Player().secAnmSet = "G";
    Player().secPrefix = "G";
    Player().secAmmoLoaded = 1;
    Player().secondShoot = true;
    hands->UpdateSecondaryShot(0.1f);
    const cActChannel* ch1 = hands->GetActCtrl()->GetChannel(1);
    EXPECT_EQ(ch1->action, shot2);
    // The shot also puts the idle timer at 5 seconds, so a relax variation has to wait.
    EXPECT_FLOAT_EQ(hands->GetIdleTimer(), 5.0f);
    // An action with "bAbortSecond" clears channel 1.
    cActionMove* abort = Act("Grab", false);
    abort->GetActFP()->bAbortSecond = true;
    hands->GetActCtrl()->PlayAction("Grab", true, 1.0f);
    hands->UpdateSecondaryShot(0.1f);
    EXPECT_EQ(hands->GetActCtrl()->GetChannel(1)->action, nullptr);
}

// The wall pose has three parts: "Init" when the wall is touched, a loop while it lasts and "End"
// when it is gone. Their priority of 1 lets them replace relax.
TEST_F(FPActionsTest, WallPoseAndLocomotionFollowThePlayer) {
    Act("SkipWallInit", false)->PriorityLevel = 1;
    Act("SkipWall", true)->PriorityLevel = 1;
    Act("SkipWallEnd", false)->PriorityLevel = 1;
    Act("StrLeft", true);
    hands->GetActCtrl()->PlayAction("Relax", true, 1.0f);
    hands->SetWallHitForTest(true, 10.0f);
    hands->UpdateTimers(0.02f);
    EXPECT_EQ(Current(), "SkipWallInit");
    // The test starts the loop itself, since no animation time passes here to bring "Init" to its
    // end.
    hands->GetActCtrl()->PlayAction("SkipWall", true, 1.0f);
    hands->SetWallHitForTest(false, 0.0f);
    hands->UpdateTimers(0.02f);
    EXPECT_EQ(Current(), "SkipWallEnd");
    // Strafing left: the hands strafe too.
    hands->GetActCtrl()->PlayAction("Relax", true, 1.0f);
    // The hands take their cue from the name of the player's action: the "StrLeft" in it selects
    // their own.
    Player().playerAction = "WalkStrLeft";
    hands->UpdateActions(Player(), 0.02f);
    EXPECT_EQ(Current(), "StrLeft");
}

TEST_F(FPActionsTest, TheFlashlightTiltsWithTheSensorAndNoCameraNodeLeavesTheCamera) {
    // The action asks to move the camera, so only the missing node can be what keeps the weight at
    // 0 and the view unwritten.
    Act("Look", false)->GetActFP()->bAnmCamPos = true;
    hands->GetActCtrl()->PlayAction("Look", true, 1.0f);
    Player().hasCamera = true;
    Player().viewAng = V3D(0.2f, 0.5f, 0.0f);
    // AccelNegX turns right, AccelPosZ (clamped to 1) tips down.
    Player().accel[0] = 1.0f;
    Player().accel[2] = 2.0f;
    hands->FollowView(world->GetPlayer(0));
    const V3D d = hands->GetFlashlightDir();
    // Full tilt is 0.3, so the angles are pi/2 - 0.2 - 0.3 = 1.0708 and 0.5 + pi + 0.3 = 3.9416.
    // Without the clamp the sensor's 2.0 would tip the light by 0.6.
    EXPECT_NEAR(d.x, 3.14159265f / 2 - 0.2f - 0.3f, 1e-5f);
    EXPECT_NEAR(d.y, 0.5f + 3.14159265f + 0.3f, 1e-5f);
    // The hands have no "Camera01": the camera is left alone.
    EXPECT_EQ(hands->GetCameraPosWeight(), 0.0f);
    EXPECT_EQ(g_viewWrites, 0);
}

} // namespace
