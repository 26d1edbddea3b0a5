// Weapon types and slots, and the weapon controller of a walking character:
// firing modes, rays, members, switching, reloading, zoom, melee and the
// shot confirmation of animation events.
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/FPEntity.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/WorldTestUtil.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "character/WeaponType/ExtFloat.h"
#include "character/WeaponType/WeaponType.h"

#include <cmath>

namespace {

// One call of the shot handler. The handler runs once for each ray, so a weapon with six rays
// leaves six entries for a single press.
struct sShotCall {
    std::string owner, target;
    V3D point;
    int ray;
};

std::vector<sShotCall>& Shots() {
    static std::vector<sShotCall> calls;
    return calls;
}
// What the shot handler answers, returned by reference so that a test can set it. With 0 the shot
// goes on as usual; with 1 the script has taken it over, and neither ammunition nor recharge time
// is touched.
int& ShotResult() {
    static int result = 0;
    return result;
}
std::vector<int>& OutOfAmmoCalls() {
    static std::vector<int> calls;
    return calls;
}

// The arguments come as one stream, so they must be read in exactly the order in which the
// controller wrote them: two texts, three coordinates and the ray number. A skipped or swapped
// read would shift everything after it.
void RecordShot(cAbstractFile* a) {
    char owner[128], target[128];
    sShotCall c;
    a->ReadString(owner, sizeof(owner));
    a->ReadString(target, sizeof(target));
    a->Read(&c.point.x, 4);
    a->Read(&c.point.y, 4);
    a->Read(&c.point.z, 4);
    a->Read(&c.ray, 4);
    c.owner = owner;
    c.target = target;
    Shots().push_back(c);
    SetNativeScriptResult(ShotResult());
}

void RecordOutOfAmmo(cAbstractFile* a) {
    int object = 0, index = 0;
    // The object is read only to move the stream on to the weapon index, which is what the tests
    // look at.
    a->Read(&object, 4);
    a->Read(&index, 4);
    OutOfAmmoCalls().push_back(index);
}

// Sets up a character "K" as player 0 with two weapon slots, of which the first holds weapon 0
// with 50 rounds. Both weapon types report their shots to RecordShot.
class WeaponTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        InstallWalkCharClass();
        static NativeScriptFuncEntry entries[2];
        // Registered natives outlast a single test, so they are added only the first time. The
        // entries are static because the registry is given their addresses.
        if (!FindNativeScriptFunc("TShot")) {
            RegisterNativeScriptFunc(&entries[0], "TShot", &RecordShot);
            RegisterNativeScriptFunc(&entries[1], "TOutOfAmmo", &RecordOutOfAmmo);
        }
        Shots().clear();
        OutOfAmmoCalls().clear();
        ShotResult() = 0;
        ASSERT_TRUE(world->SetWeaponTypeCount(2));
        for (int i = 0; i < 2; ++i) {
            // Without a recharge time a weapon can fire in each step, so the firing tests count
            // steps alone.
            Type(i)->ShotRate = 0.0f;
            ASSERT_TRUE(Type(i)->Handler(cWeaponType::H_ON_SHOT).SetFunc("!TShot"));
        }
        cls = RegisterActClass("Gunner");
        cls->DefAction = cls->CreateAction("Relax");
        // Has to be set before the character gets the class, which is where its number of slots
        // comes from; the assertion below makes sure of it.
        cls->WeaponSlots = 2;
        w = static_cast<cWalkCharEntity*>(world->CreateEntity("K", 0, 0, 0, EntityType::WalkChar));
        w->SetActClass("Gunner");
        w->SetPlayerIndex(0);
        ctrl = w->GetWeaponCtrl();
        ASSERT_EQ(ctrl->GetNumSlots(), 2);
        ASSERT_TRUE(Slot(0)->SetType(0));
        Slot(0)->AmmoLoaded = 50;
    }
    void TearDown() override {
        // Some tests change the shared weapon configuration, such as AutoReload or InfiniteAmmo. A
        // freshly built one puts the defaults back for the next test.
        WeaponConfig() = sWeaponConfig();
        WorldTest::TearDown();
        UnregisterActClasses();
    }
    cWeaponType* Type(int i) { return world->GetWeaponType(i); }
    cWeaponSlot* Slot(int i) { return ctrl->GetSlot(i); }
    cActionMove* Action(const char* name, float length, int priority = 0) {
        cActionMove* a = cls->CreateAction(name);
        // The controller takes its waiting times from this length: a hide action of 0.5 sets the
        // switch timer to 0.5, a reload action the recharge time.
        a->AnmTotalTime = length;
        a->PriorityLevel = priority;
        return a;
    }
    sCtrlButton& ShotButton() { return w->GetControl().Button(sWalkCharControl::B_SHOT); }
    // One character step with the Shot button held or not.
    void Step(bool shot, float dt = 0.1f) {
        ShotButton().now = shot;
        ctrl->UpdateControl();
        ctrl->Update(dt);
        ctrl->UpdateZoom(dt);
        // ResetSlot closes the step, after all three updates have seen the button. That order lets
        // them tell a new press from a held button, so six held steps fire a semi-automatic weapon
        // once.
        w->GetControl().ResetSlot();
    }

    cActClass* cls = nullptr;
    cWalkCharEntity* w = nullptr;
    cWeaponCtrl* ctrl = nullptr;
};

// Types and slots ------------------------------------------------------------------------

TEST_F(WeaponTest, TypeMembersConvertAndRefuse) {
    cWeaponType* t = Type(1);
    EXPECT_STREQ(t->GetTypeName(), "Generic");
    EXPECT_EQ(t->idx, 1);
    EXPECT_EQ(t->idxAmmo, 1);
    double v = 600;
    ASSERT_TRUE(t->AccessFloat("RPM", &v, true));
    // Rounds per minute are stored as seconds between shots: 60 / 600 = 0.1. Reading converts
    // back, which is why the next check allows a small error.
    EXPECT_FLOAT_EQ(t->ShotRate, 0.1f);
    v = 0;
    ASSERT_TRUE(t->AccessFloat("RPM", &v, false));
    EXPECT_NEAR(v, 600.0, 1e-3);
    v = 0;
    EXPECT_FALSE(t->AccessFloat("RPM", &v, true)); // no rate of 0 rounds per minute
    v = 2;
    ASSERT_TRUE(t->AccessFloat("Dispersion", &v, true));
    // Scripts give the dispersion in degrees and the type keeps radians: 2 degrees is about
    // 0.0349.
    EXPECT_NEAR(t->Dispersion, 0.0349, 1e-4);
    v = 0;
    t->AccessFloat("Dispersion", &v, false);
    EXPECT_NEAR(v, 2.0, 1e-5);
    v = 0.4;
    EXPECT_TRUE(t->AccessFloat("Zoom_02Factor", &v, true));
    // The member name counts from 0 and the zoom level from 1, so "Zoom_02Factor" is the factor of
    // level 3. Index 02 is the last one; 03 is refused.
    EXPECT_FLOAT_EQ(t->GetZoomFactor(3), 0.4f);
    EXPECT_FALSE(t->AccessFloat("Zoom_03Factor", &v, true));
    v = 30;
    EXPECT_TRUE(t->AccessFloat("MeleeTgtData_FarDist", &v, true));
    EXPECT_EQ(t->MeleeTgtData.FarDist, 30.0f);
    int n = 7;
    ASSERT_TRUE(t->AccessInt("idx", &n, true));
    // Writing the index also moves the ammunition index, so a renumbered weapon draws from the
    // supply of its new number.
    EXPECT_EQ(t->idxAmmo, 7);
    n = 5;
    ASSERT_TRUE(t->AccessInt("hasAutomatic", &n, true));
    n = 0;
    t->AccessInt("hasAutomatic", &n, false);
    // Flags are stored as yes or no: the 5 written above reads back as 1.
    EXPECT_EQ(n, 1);
    bool b = true;
    ASSERT_TRUE(t->AccessBool("bOutOfAmmo", &b, false));
    EXPECT_FALSE(b);
    const char* name = "!TOutOfAmmo";
    ASSERT_TRUE(t->AccessString("OutOfAmmo", &name, true));
    t->AccessBool("bOutOfAmmo", &b, false);
    // The member is worked out from whether the handler is set, so it turns true through
    // "OutOfAmmo" and refuses to be written itself.
    EXPECT_TRUE(b);
    EXPECT_FALSE(t->AccessBool("bOutOfAmmo", &b, true));
    name = "Bolt";
    t->AccessString("Name", &name, true);
    EXPECT_STREQ(t->GetDescription(), "Weapon #7 (Bolt)");
    double x, y, z = 9;
    ASSERT_TRUE(t->AccessVector3("TgtCorrect", &x, &y, &z, false));
    EXPECT_EQ(x, 2.5);
    EXPECT_EQ(y, 2.5);
    EXPECT_EQ(z, 0.0);
    EXPECT_STREQ(t->GetText(t->DefComboName), "Combo1Hit1");
}

TEST_F(WeaponTest, SlotTypeModesFallbacksAndPrefixes) {
    struct {
        bool automatic, burst, semi;
        int mode;
    } const cases[] = {{true, true, true, 2}, {false, true, true, 1}, {false, false, true, 0}, {false, false, false, 9}};
    // When a type is put in a slot, the best mode it offers is chosen: automatic (2), then burst
    // (1), then semi-automatic (0). If it offers none, the old mode stays, which the 9 set before
    // each case makes visible.
    for (const auto& c : cases) {
        Type(1)->hasAutomatic = c.automatic;
        Type(1)->hasBurstFire = c.burst;
        Type(1)->hasSemiautomatic = c.semi;
        Slot(1)->ShootMode = 9;
        int id = 1;
        ASSERT_TRUE(Slot(1)->AccessInt("Id", &id, true));
        EXPECT_EQ(Slot(1)->ShootMode, c.mode);
    }
    int id = 2;
    EXPECT_FALSE(Slot(1)->AccessInt("Id", &id, true)); // outside the table: nothing changes
    Slot(1)->AccessInt("Id", &id, false);
    EXPECT_EQ(id, 1);
    // -1 is accepted as the empty slot, unlike other numbers outside the table, and it reads back
    // as -1.
    id = -1;
    ASSERT_TRUE(Slot(1)->AccessInt("Id", &id, true));
    Slot(1)->AccessInt("Id", &id, false);
    EXPECT_EQ(id, -1);

    const char* text = "Lx";
    ASSERT_TRUE(Slot(0)->AccessString("ShotReloadPrefix", &text, true));
    ASSERT_TRUE(Slot(0)->AccessString("TPShotReloadSufix", &text, true));
    Slot(0)->AccessString("ShotReloadPrefix", &text, false);
    // Only the first character is kept, so "Lx" becomes "L".
    EXPECT_STREQ(text, "L");
    EXPECT_STREQ(Slot(0)->GetAnimSufix(), "L");
    text = "";
    Slot(0)->AccessString("TPShotReloadSufix", &text, true);
    Type(0)->ReloadShotSufix = "R";
    EXPECT_STREQ(Slot(0)->GetAnimSufix(), "R");

    double d = 3;
    ASSERT_TRUE(Slot(0)->AccessFloat("AIDispersion", &d, true));
    EXPECT_NEAR(Slot(0)->AIDispersion, 3 * M_PI / 180, 1e-6);
    d = 0.3;
    ASSERT_TRUE(Slot(0)->AccessFloat("AIDerive", &d, true));
    // Writing AIDerive sets the noise of the drift at index 1 and leaves the one at index 2 still.
    // It can only be written; a read is refused.
    EXPECT_FLOAT_EQ(Slot(0)->drift[1].noiseAmplitude, 0.3f);
    EXPECT_EQ(Slot(0)->drift[2].noiseAmplitude, 0.0f);
    EXPECT_FALSE(Slot(0)->AccessFloat("AIDerive", &d, false));

    // A rebuilt weapon table never leaves the slot on the old records.
    Slot(0)->SetAmmoSupply(12);
    // Changing the count rebuilds the records, so an old pointer would be stale. The slot finds
    // its type again by index and its 12 rounds survive. With a count of 0 nothing is left to
    // point to, and both type and supply become null.
    ASSERT_TRUE(world->SetWeaponTypeCount(3));
    EXPECT_EQ(Slot(0)->GetType(), Type(0));
    EXPECT_EQ(Slot(0)->GetAmmoSupply(), 12);
    ASSERT_TRUE(world->SetWeaponTypeCount(0));
    EXPECT_EQ(Slot(0)->GetType(), nullptr);
    EXPECT_EQ(Slot(0)->GetSupply(), nullptr);
}

TEST_F(WeaponTest, OutOfAmmoOncePerEmptySupply) {
    Type(0)->Handler(cWeaponType::H_OUT_OF_AMMO).SetFunc("!TOutOfAmmo");
    int v = 0;
    Slot(0)->AccessInt("AmmoSupply", &v, true);
    // The supply has just been set to 0, and writing 0 once more adds no second call. Only after a
    // refill, here to 4, does the next 0 report again.
    ctrl->SetAmmo(0, 0);
    EXPECT_EQ(OutOfAmmoCalls(), std::vector<int>{0});
    ctrl->SetAmmo(0, 4);
    ctrl->SetAmmo(0, 0);
    EXPECT_EQ(OutOfAmmoCalls(), (std::vector<int>{0, 0}));
}

TEST(ExtFloat, FollowsItsFormula) {
    CExtFloat f;
    f.sineEnabled = true;
    f.sineAmplitude = 2.0f;
    f.sineFrequency = 3.0f;
    f.lagA.target = 1.0f;
    float time = 0, a = 0, b = 0;
    // The output is the sum of two lags that close a fifth of their distance per step (2.0 * 0.1).
    // The one towards the target 1 goes 0.2, 0.36 and so on; the other chases the sine. Time moves
    // on before the sine is taken, so the first sample is at 0.1 and not at 0.
    for (int i = 0; i < 5; ++i) {
        f.Update(0.1f);
        time += 0.1f;
        b += (std::sin(time * 3.0f) * 2.0f - b) * 2.0f * 0.1f;
        a += (1.0f - a) * 2.0f * 0.1f;
        EXPECT_NEAR(f.output, a + b, 1e-5);
    }
    f.Reset();
    EXPECT_EQ(f.output, 0.0f);
    EXPECT_EQ(f.lagA.target, 0.0f);
    EXPECT_FALSE(f.sineEnabled);
    EXPECT_EQ(f.noiseAmplitude, 10.0f);
}

// Firing ------------------------------------------------------------------------------------

TEST_F(WeaponTest, SemiBurstAndAutomaticFiring) {
    struct {
        int mode;
        int expected;
    } const cases[] = {{0, 1}, {1, 3}, {2, 6}};
    // The button is held for six steps of 0.1 in each mode: semi-automatic fires once, a burst
    // stops after three and automatic fires every step. Each shot takes one round, so a burst
    // leaves 47 of 50.
    for (const auto& c : cases) {
        Shots().clear();
        Slot(0)->ShootMode = c.mode;
        Slot(0)->AmmoLoaded = 50;
        for (int i = 0; i < 6; ++i)
            Step(true);
        // The release makes the first step of the next case count as a new press.
        Step(false);
        EXPECT_EQ(int(Shots().size()), c.expected) << "mode " << c.mode;
        EXPECT_EQ(Slot(0)->AmmoLoaded, 50 - c.expected);
    }
    // A burst starts again on a new press.
    Shots().clear();
    Slot(0)->ShootMode = 1;
    Step(true);
    EXPECT_EQ(Shots().size(), 1u);
    EXPECT_EQ(Shots()[0].owner, "K");

    Slot(0)->ShootMode = 7;
    Step(true);
    EXPECT_GT(CountLines("Shoot Mode not supported 7"), 0);
}

// A shot kicks the follow camera that follows the shooter by the type's
// BackMove (time) and BackMoveFactor; a shot the script takes over does not.
TEST_F(WeaponTest, AShotKicksTheShootersFollowCamera) {
    // Registered first, since the cast below relies on this entity type creating a follow camera.
    RegisterCameraEntities();
    auto* cam = static_cast<cFollowCamEntity*>(world->CreateEntity("Eye", 0, 0, 0, EntityType::FCam));
    ASSERT_NE(cam, nullptr);
    // Setting the target also links the camera back to the character, and that link is what a shot
    // uses to find the camera it kicks.
    cam->SetTarget(w);
    ASSERT_EQ(w->GetFollowCamera(), cam);
    Type(0)->BackMove = 0.3f;
    Type(0)->BackMoveFactor = 2.0f;
    ShotResult() = 1;
    Step(true);
    EXPECT_EQ(Shots().size(), 1u);
    EXPECT_EQ(cam->GetKickTime(), 0.0f);
    Step(false);
    ShotResult() = 0;
    Step(true);
    EXPECT_EQ(Shots().size(), 2u);
    EXPECT_FLOAT_EQ(cam->GetKickTime(), 0.3f);
    cam->SetTarget(nullptr);
}

TEST_F(WeaponTest, ShotRateHandlerResultAndEmptyMagazine) {
    Slot(0)->ShootMode = 2;
    Type(0)->ShotRate = 0.25f;
    Step(true);
    // The shot sets the recharge time to 0.25 and the same step already takes its 0.1 off. The
    // 0.15 left over blocks the next step, although the button is held in automatic mode.
    EXPECT_FLOAT_EQ(ctrl->RechargeTime, 0.25f - 0.1f);
    Step(true);
    EXPECT_EQ(Shots().size(), 1u); // still recharging
    ctrl->RechargeTime = 0;
    ShotResult() = 1; // the script took the shot over
    Step(true);
    EXPECT_EQ(Shots().size(), 2u);
    // Still 49 from the first shot: the handler was called, but its result of 1 kept the round in
    // the magazine and the recharge time at 0.
    EXPECT_EQ(Slot(0)->AmmoLoaded, 49);
    EXPECT_EQ(ctrl->RechargeTime, 0.0f);
    ShotResult() = 0;
    Slot(0)->AmmoLoaded = 0;
    Step(true);
    // With no round loaded the handler is not called at all, so a script cannot take over an empty
    // shot.
    EXPECT_EQ(Shots().size(), 2u);
}

TEST_F(WeaponTest, AccurateTypeLeavesTheFirstRayOfAPressUndispersed) {
    Type(0)->nShots = 6;
    Type(0)->bAccurateType = true;
    Type(0)->Dispersion = 0.2f;
    Type(0)->ShotDist = 1000.0f;
    // The reference point is found before any shot, with the character standing as it will when
    // firing. Ray 0 has to land within 0.01 of it, while the five dispersed rays have to miss it
    // by more.
    const V3D straight = w->TraceLine(V3D(), 1000.0f, nullptr);
    V3D expected;
    float range = 1000.0f;
    cEntity* hit = nullptr;
    w->TraceWeaponLine(straight.x, straight.y, &range, &expected, &hit, 0xF11);
    Step(true);
    ASSERT_EQ(Shots().size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Shots()[size_t(i)].ray, i);
        const float off = (Shots()[size_t(i)].point - expected).Length();
        if (i == 0)
            EXPECT_LT(off, 0.01f);
        else
            EXPECT_GT(off, 0.01f);
    }
    // A zero-length shot fires no ray.
    Shots().clear();
    Type(0)->ShotDist = 0.0f;
    // The release before the press makes sure that the empty list comes from the zero distance and
    // not from a button that was still held.
    Step(false);
    Step(true);
    EXPECT_TRUE(Shots().empty());
}

TEST_F(WeaponTest, InfiniteAmmoRefillsPlayersOnly) {
    WeaponConfig().InfiniteAmmo = 1;
    // Index 0 is a player, whose magazine is filled up to AmmoLoad again after the shot and stays
    // at 10. Index -1 is no player and goes from 10 to 9.
    for (int player : {0, -1}) {
        w->SetPlayerIndex(player);
        Slot(0)->AmmoLoaded = 10;
        Type(0)->AmmoLoad = 10;
        Step(true);
        Step(false);
        EXPECT_EQ(Slot(0)->AmmoLoaded, player == 0 ? 10 : 9);
    }
}

// Members ------------------------------------------------------------------------------------

TEST_F(WeaponTest, ControllerMembersNeedTwoDigitsAndValidIndices) {
    EXPECT_STREQ(ctrl->GetTypeName(), "WeapCtrl");
    int v = 8;
    EXPECT_TRUE(ctrl->AccessInt("Ammo01", &v, true));
    EXPECT_EQ(ctrl->GetAmmo(1), 8);
    EXPECT_EQ(Slot(0)->GetAmmoSupply(), 0);
    // Each name breaks one rule: the number must have exactly two digits, and it must be below the
    // count of weapons or slots, which is two here. A refused name leaves the stored values alone.
    for (const char* bad : {"Ammo1", "Ammo02", "Ammo001", "Slot1AmmoLoaded", "Slot05AmmoLoaded"})
        EXPECT_FALSE(ctrl->AccessInt(bad, &v, true)) << bad;
    EXPECT_EQ(ctrl->GetAmmo(1), 8);
    v = 0;
    ASSERT_TRUE(ctrl->AccessInt("Slot00AmmoLoaded", &v, false));
    EXPECT_EQ(v, 50);
    v = 3;
    // "Weap_" passes the rest of the name from the character to its controller, and "SlotAc"
    // stands for the current slot, which is slot 0 at this point.
    ASSERT_TRUE(w->AccessInt("Weap_SlotAcAmmoLoaded", &v, true));
    EXPECT_EQ(Slot(0)->AmmoLoaded, 3);
    v = 2;
    EXPECT_FALSE(ctrl->AccessInt("Reload", &v, true));
    EXPECT_FALSE(ctrl->AccessInt("iSlot", &v, true));
    v = 1;
    EXPECT_TRUE(ctrl->AccessInt("iSlot", &v, true));
    EXPECT_EQ(ctrl->iSlot, 1);
    cBaseScriptType* o = nullptr;
    ASSERT_TRUE(ctrl->AccessObject("oActual", &o, false));
    EXPECT_EQ(o, Slot(1));
    EXPECT_EQ(Call(w, "Weap_GetAmmo", "f", {"1"}), 0); // methods are not forwarded by prefix
    // A null argument list is allowed: the method counts as known and answers 1.
    EXPECT_EQ(ctrl->CallFunction("SetAmmo", nullptr, nullptr), 1);
    sArgCollection args{};
    cScriptArgsWriter out(&args);
    out.WriteString("x");
    EXPECT_EQ(ctrl->CallFunction("GetAmmo", &args, nullptr), 0); // wrong letters do nothing
    EXPECT_EQ(ctrl->GetSlot(2), nullptr);
    // A slot outside the range gives null and one log line, so callers have to test the pointer.
    // The count of 1 also shows that the refused iSlot write of 2 above logged no such line.
    EXPECT_EQ(CountLines("cWeaponCtrl::GetSlot(2) in entity 'K'"), 1);
}

// Switching ------------------------------------------------------------------------------------

TEST_F(WeaponTest, InstantChangeSwitchesInTwoShortSteps) {
    ASSERT_TRUE(Slot(1)->SetType(1));
    Type(0)->InstantChange = Type(1)->InstantChange = true;
    // NextSlot only notes the wish; UpdateSwitch carries it out. The slot changes in the show
    // step, one more step finishes the switch, and after that the result is false.
    ctrl->NextSlot();
    EXPECT_TRUE(ctrl->UpdateSwitch(0.001f)); // hide
    EXPECT_EQ(ctrl->iSlot, 0);
    EXPECT_TRUE(ctrl->UpdateSwitch(0.001f)); // show
    EXPECT_EQ(ctrl->iSlot, 1);
    EXPECT_TRUE(ctrl->UpdateSwitch(0.001f));
    EXPECT_FALSE(ctrl->UpdateSwitch(0.001f));

    // From a weapon without it, the hide action plays first.
    Type(1)->InstantChange = false;
    Type(1)->AnmSufix = "Rifle";
    Action("RifleHideWeapon", 0.5f);
    ctrl->NextSlot();
    ctrl->UpdateSwitch(0.001f);
    // The action name is the weapon's AnmSufix followed by "HideWeapon", and its length becomes
    // the timer. When it has run out, the weapon in slot 0 has InstantChange and is shown with the
    // short time of 0.001.
    EXPECT_FLOAT_EQ(ctrl->SwitchTimer, 0.5f);
    EXPECT_STREQ(w->GetActCtrl()->GetChannelActionName(0), "RifleHideWeapon");
    ctrl->UpdateSwitch(0.5f);
    EXPECT_EQ(ctrl->iSlot, 0);
    EXPECT_FLOAT_EQ(ctrl->SwitchTimer, 0.001f);
}

// An empty other weapon is asked for through the control state, which the
// switch reads and clears; its show step gives the aiming character the new
// weapon's action names in the same step.
TEST_F(WeaponTest, AnEmptyOtherWeaponIsRequestedThroughTheControlAndShownAtOnce) {
    WeaponConfig().AutoReload = 2;
    ASSERT_TRUE(Slot(1)->SetType(1));
    Type(0)->InstantChange = Type(1)->InstantChange = true;
    Type(1)->AnmSufix = "Rifle";
    Slot(1)->AmmoLoaded = 0;
    ctrl->SetAmmo(1, 10);
    sWalkCharControl& c = w->GetControl();
    // Slot 1 has an empty magazine but 10 rounds in supply, so the control update asks for it by
    // setting a flag instead of switching by itself.
    ctrl->UpdateControl();
    EXPECT_TRUE(c.SwitchToSecond);
    EXPECT_FALSE(c.SwitchToMain);

    c.LShTimer = 1.0f; // aiming: the weapon's piece belongs to the prefix
    w->RebuildActionPrefix();
    EXPECT_STREQ(w->GetActionPrefix(), "");
    EXPECT_TRUE(ctrl->UpdateSwitch(0.001f)); // hide
    EXPECT_TRUE(ctrl->UpdateSwitch(0.001f)); // show
    EXPECT_EQ(ctrl->iSlot, 1);
    EXPECT_STREQ(w->GetActionPrefix(), "Rifle");
    EXPECT_TRUE(ctrl->UpdateSwitch(0.001f));
    EXPECT_FALSE(ctrl->UpdateSwitch(0.001f));
    EXPECT_FALSE(c.SwitchToSecond);
}

TEST_F(WeaponTest, ASwitchWaitsForTheRechargeAndAMissingHideActionKeepsTheSlot) {
    ASSERT_TRUE(Slot(1)->SetType(1));
    ctrl->RechargeTime = 0.2f;
    ctrl->NextSlot();
    // The switch stays pending and reports true while the weapon recharges. UpdateSwitch does not
    // count that time down, so the test clears it by hand.
    EXPECT_TRUE(ctrl->UpdateSwitch(0.1f));
    EXPECT_TRUE(ctrl->bHideRequest);
    ctrl->RechargeTime = 0;
    ctrl->UpdateSwitch(0.1f);
    EXPECT_FALSE(ctrl->bHideRequest);
    EXPECT_FALSE(ctrl->UpdateSwitch(0.1f)); // no "HideWeapon" action: the switch ends
    EXPECT_EQ(ctrl->iSlot, 0);
}

// Confirmation ------------------------------------------------------------------------------

TEST_F(WeaponTest, ShotsWaitForConfirmAnmShot) {
    Type(0)->bShotOnConfirm = true;
    Slot(0)->ShootMode = 2; // the button is still held when the animation confirms
    cPy_Function confirm;
    ASSERT_TRUE(confirm.SetFunc("!ConfirmAnmShot"));
    Step(true);
    EXPECT_TRUE(Shots().empty());
    ShotButton().now = 1;
    confirm.PushString("K");
    confirm.PushString("");
    confirm.Call(false);
    // The confirmation only marks the slot; the shot itself leaves in the next Update, which takes
    // the mark away, so one confirmation gives one shot.
    EXPECT_TRUE(Slot(0)->bShotConfirm);
    ctrl->Update(0.1f);
    EXPECT_EQ(Shots().size(), 1u);
    EXPECT_FALSE(Slot(0)->bShotConfirm);

    // A selector naming a slot that does not exist changes nothing.
    ctrl->idMainWeapon = 7;
    confirm.PushString("K");
    confirm.PushString("0");
    confirm.Call(false);
    EXPECT_EQ(CountLines("cWeaponCtrl::GetSlot(7) in entity 'K'"), 1);
    EXPECT_FALSE(Slot(0)->bShotConfirm);

    // An abandoned shot ends its action, or falls back to Relax.
    Action("Shot", 1.0f);
    ctrl->idMainWeapon = 0;
    w->GetActCtrl()->PlayAction("Shot", true, 0.0f);
    // With the button up at the moment of confirmation the shot counts as abandoned. The
    // controller then looks for the running action's name plus "End"; "ShotEnd" was not created,
    // so it logs that and plays "Relax".
    ShotButton().now = 0;
    confirm.PushString("K");
    confirm.PushString("0");
    confirm.Call(false);
    EXPECT_EQ(CountLines("ConfirmAnmShot:\n  In entity 'K' the action 'ShotEnd' is not found!\n"), 1);
    EXPECT_STREQ(w->GetActCtrl()->GetChannelActionName(0), "Relax");
}

TEST_F(WeaponTest, FirstPersonConfirmationPressesShot) {
    cFPEntity* fp = new cFPEntity("Hands", 0, 0, 0);
    fp->playerIndex = 0;
    fp->AttachRef(&w->FPSEntity);
    Type(0)->bFPShotOnConfirm = true;
    cPy_Function confirm;
    ASSERT_TRUE(confirm.SetFunc("!ConfirmAnmShot"));
    confirm.PushString("K"); // the character itself is not confirmed while its hands are active
    confirm.PushString("");
    confirm.Call(false);
    EXPECT_FALSE(Slot(0)->bShotConfirm);
    // Confirming through the hands reaches the character they belong to. It marks the slot and
    // also presses Shot, so the following Update fires though no test code touched the button.
    confirm.PushString("Hands");
    confirm.PushString("");
    confirm.Call(false);
    EXPECT_TRUE(Slot(0)->bShotConfirm);
    EXPECT_TRUE(ShotButton().Pressed());
    ctrl->Update(0.1f);
    EXPECT_EQ(Shots().size(), 1u);
}

// Reloading, zoom and melee --------------------------------------------------------------------

TEST_F(WeaponTest, ReloadIsLimitedByTheSupplyAndTheZoomComesBack) {
    Action("Reload", 0.5f);
    Type(0)->ZoomFactor[0] = 0.5f;
    Type(0)->AimZoom = true;
    Slot(0)->AmmoLoaded = 40;
    ctrl->SetAmmo(0, 3);
    ctrl->SetZoomLevel(1);
    for (int i = 0; i < 3; ++i)
        ctrl->UpdateZoom(0.1f);
    EXPECT_FLOAT_EQ(ctrl->ZoomFactor, 0.5f);
    EXPECT_TRUE(ctrl->IsZoomed());
    int one = 1;
    ASSERT_TRUE(ctrl->AccessInt("Reload", &one, true));
    // The rounds move at once, not when the reload ends: only 3 are in supply, so 40 becomes 43.
    // The 0.5 seconds of the action merely block the weapon.
    EXPECT_EQ(Slot(0)->AmmoLoaded, 43);
    EXPECT_EQ(ctrl->GetAmmo(0), 0);
    EXPECT_TRUE(ctrl->bReloading);
    EXPECT_FLOAT_EQ(ctrl->RechargeTime, 0.5f);
    ctrl->SetZoomLevel(2); // refused while reloading
    EXPECT_EQ(ctrl->ZoomLevel, 1);
    // Reloading blends the factor back to 1 but keeps the wanted level at 1. That remembered level
    // brings the zoom back after the reload without a new request.
    for (int i = 0; i < 3; ++i)
        ctrl->UpdateZoom(0.1f);
    EXPECT_FLOAT_EQ(ctrl->ZoomFactor, 1.0f);
    EXPECT_FALSE(ctrl->IsZoomed());
    ctrl->Update(0.5f);
    EXPECT_FALSE(ctrl->bReloading);
    for (int i = 0; i < 3; ++i)
        ctrl->UpdateZoom(0.1f);
    EXPECT_FLOAT_EQ(ctrl->ZoomFactor, 0.5f);
    EXPECT_TRUE(ctrl->IsZoomed());
    // Nothing left to move: no reload.
    ctrl->RequestReload();
    EXPECT_FALSE(ctrl->bReloading);
}

TEST_F(WeaponTest, CycleZoomGoesThroughTheLevels) {
    Type(0)->ZoomNum = 2;
    std::vector<int> levels;
    for (int i = 0; i < 4; ++i) {
        ctrl->CycleZoom();
        levels.push_back(ctrl->ZoomLevel);
    }
    // Two zoom steps and the unzoomed level make three, so the count runs 1, 2, then back to 0.
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 0, 1}));
    Type(0)->ZoomNum = -1; // a script's bad count gives no zoom (and no division by zero)
    ctrl->CycleZoom();
    EXPECT_EQ(ctrl->ZoomLevel, 0);
    Type(0)->ZoomNum = 2;
    // An aim-in action delays the blend until it ends.
    ctrl->SetZoomLevel(0);
    Action("AimInit", 0.5f);
    ctrl->SetZoomLevel(1);
    // The wait is held as negative progress: the action of 0.5 seconds counts as 2, and the blend
    // begins only when the value has climbed to 0. Until then a change of level is refused.
    EXPECT_FLOAT_EQ(ctrl->ZoomProgress, -2.0f);
    ctrl->CycleZoom(); // refused while waiting
    EXPECT_EQ(ctrl->ZoomLevel, 1);
}

TEST_F(WeaponTest, AutoReloadByModeAndPreference) {
    Action("Reload", 0.5f);
    struct {
        int mode;
        bool preferred;
        bool reloads;
    } const cases[] = {{1, true, true}, {1, false, false}, {2, false, true}, {0, true, false}};
    // Mode 1 reloads only weapons that prefer it, mode 2 reloads regardless and mode 0 does not
    // reload. An earlier case may leave a running reload, a recharge time and the reload action
    // behind, so all three are reset first.
    for (const auto& c : cases) {
        WeaponConfig().AutoReload = c.mode;
        Type(0)->bPreferredAutoReload = c.preferred;
        Slot(0)->AmmoLoaded = 0;
        ctrl->SetAmmo(0, 10);
        ctrl->RechargeTime = 0;
        ctrl->bReloading = false;
        w->GetActCtrl()->PlayAction("Relax", true, 0.0f);
        ctrl->UpdateControl();
        EXPECT_EQ(Slot(0)->AmmoLoaded, c.reloads ? 10 : 0) << c.mode << c.preferred;
    }
}

// Through the character's own step: its movement step takes the buttons of the
// step as the previous ones before the weapon step runs, yet a press still
// fires a semi-automatic weapon once, and a second press once more.
TEST_F(WeaponTest, APressFiresThroughTheCharactersWholeStep) {
    Slot(0)->ShootMode = 0;
    // the button is the script's: no control update overwrites it
    cls->DefAction->UseUserControl = false;
    // Two presses, held for three steps and for two, so a semi-automatic weapon fires twice and 48
    // of 50 rounds remain.
    const bool presses[] = {true, true, true, false, true, true};
    for (bool down : presses) {
        ShotButton().now = down;
        // The character's Update takes no time argument, so the world's timer has to be moved on
        // before each step.
        world->GetTimer().Update(0.1f);
        w->Update();
    }
    EXPECT_EQ(Shots().size(), 2u);
    EXPECT_EQ(Slot(0)->AmmoLoaded, 48);
}

// Shots meet walking characters (the blows take the same trace): the trace
// turns the world's weapon line mode on for itself and back off after.
TEST_F(WeaponTest, ShotsMeetAWalkingCharacter) {
    cActClass* target = RegisterActClass("Figure");
    target->DefAction = target->CreateAction("Relax");
    target->SelectionBox = V3D(40, 100, 40);
    auto* figure = static_cast<cWalkCharEntity*>(world->CreateEntity("Figure", 0, 0, -200, EntityType::WalkChar));
    figure->SetActClass("Figure");
    Slot(0)->ShootMode = 0;
    Step(true);
    ASSERT_EQ(Shots().size(), 1u);
    EXPECT_EQ(Shots()[0].target, "Figure");
    // The figure stands at z = -200 and its box reaches 40 towards the shooter, so the shot ends
    // on the near face at -160 and not at the figure's centre.
    EXPECT_NEAR(Shots()[0].point.z, -160.0f, 1.0f);
    EXPECT_FALSE(world->GetWeaponLineMode());
}

TEST_F(WeaponTest, MeleeUpToTheShotPriority) {
    Action("Punch", 0.4f);
    // An action of priority 21, equal to the default ShotPriority, may still be interrupted by a
    // blow; one of 22 may not. The recharge time is cleared each round because a blow sets it.
    for (int priority : {21, 22}) {
        cActionMove* busy = Action(priority == 21 ? "Busy21" : "Busy22", 5.0f, priority);
        w->GetActCtrl()->PlayActionPtr(busy, true, 0.0f);
        ctrl->RechargeTime = 0;
        EXPECT_EQ(ctrl->DoMeleeAttack(), priority == 21) << priority;
    }
    // Melee when the weapon is empty replaces the shot.
    w->GetActCtrl()->PlayAction("Relax", true, 0.0f);
    ctrl->RechargeTime = 0;
    Slot(0)->AmmoLoaded = 0;
    Step(true);
    EXPECT_TRUE(Shots().empty());
    EXPECT_STREQ(w->GetActCtrl()->GetChannelActionName(0), "Punch");
    EXPECT_GT(ctrl->RechargeTime, 0.0f);
}

} // namespace

namespace {

// First-person hands that record what the controller hands them.
class RecordingHands : public cFPEntity {
public:
    RecordingHands() : cFPEntity("Hands", 0, 0, 0) {}
    void ShowWeapon() override { calls.push_back("show"); }
    void HideWeapon() override { calls.push_back("hide"); }
    void Shot(bool wait) override { calls.push_back(wait ? "shot wait" : "shot"); }
    void ShotEnd() override { calls.push_back("shot end"); }
    // Returning true tells the controller that the hands play the reload; it then asks them for
    // the time, unless the weapon type sets its own.
    bool StartReload() override {
        calls.push_back("reload");
        return true;
    }
    float GetReloadTime() const override { return 0.7f; }
    bool StartMelee() override {
        calls.push_back("melee");
        return true;
    }
    float GetMeleeTime() const override { return 0.3f; }
    std::vector<std::string> calls;
};

TEST_F(WeaponTest, FirstPersonHandsTakeTheAnimationWork) {
    auto* hands = new RecordingHands;
    hands->AttachRef(&w->FPSEntity);
    ASSERT_TRUE(Slot(1)->SetType(1));
    Action("HideWeapon", 0.2f);
    Action("ShowWeapon", 0.2f);
    Step(true);
    Step(false);
    ctrl->SetAmmo(0, 20);
    Slot(0)->AmmoLoaded = 0;
    ctrl->Reload();
    // With no FPReloadTime in the type, the 0.7 of the hands counts. Once the type gives 0.4, that
    // value wins in the second reload.
    EXPECT_FLOAT_EQ(ctrl->RechargeTime, 0.7f);
    Type(0)->FPReloadTime = 0.4f;
    ctrl->RechargeTime = 0;
    Slot(0)->AmmoLoaded = 0;
    ctrl->SetAmmo(0, 20);
    ctrl->Reload();
    EXPECT_FLOAT_EQ(ctrl->RechargeTime, 0.4f);
    ctrl->RechargeTime = 0;
    ctrl->RawMeleeAttack();
    EXPECT_FLOAT_EQ(ctrl->RechargeTime, 0.3f);
    // Cleared because a switch waits for the recharge, and the blow has just set it to 0.3.
    ctrl->RechargeTime = 0;
    ctrl->NextSlot();
    ctrl->UpdateSwitch(0.1f);
    ctrl->UpdateSwitch(0.2f);
    EXPECT_EQ(ctrl->iSlot, 1);
    // The order matters as much as the entries: the release gives "shot end", each reload gives
    // one entry, and hiding comes before showing.
    EXPECT_EQ(hands->calls,
              (std::vector<std::string>{"shot", "shot end", "reload", "reload", "melee", "hide", "show"}));
    hands->SetActive(false); // inactive hands are passed by
    Step(true);
    EXPECT_EQ(hands->calls.size(), 7u);
}

} // namespace

namespace {

TEST_F(WeaponTest, WeaponPositionBySideAndCrouch) {
    cls->CenterAim = V3D(30, 150, 0);
    cls->DispCrouch = 40;
    w->SetPosition(V3D(0, 10, 0));
    struct {
        int corner;
        bool crouched;
        V3D expected;
    } const cases[] = {{0, false, V3D(0, 160, 0)},
                       {1, false, V3D(30, 160, 0)},
                       {-1, false, V3D(-30, 160, 0)},
                       {0, true, V3D(0, 120, 0)},
                       {5, false, V3D(0, 10, 0)}};
    // Standing height is 10 + 150 = 160, and crouching takes off 40 to give 120. The sideways 30
    // of CenterAim counts only at a corner, with the corner's sign. The invalid corner 5 gives the
    // character's bare position and the single log line checked below.
    for (const auto& c : cases) {
        V3D p;
        ctrl->GetWeaponPos(&p, c.corner, c.crouched);
        EXPECT_NEAR((p - c.expected).Length(), 0.0f, 1e-3f) << c.corner << c.crouched;
    }
    EXPECT_EQ(CountLines("ERROR cWeaponCtrl::GetWeaponPos - Valor cornerView erroneo:"), 1);
    Type(0)->ExtraSideViewInZoom = 2;
    ctrl->ZoomLevel = 1;
    // While zoomed, the sideways offset is multiplied by the type's factor: 30 * 2 = 60.
    EXPECT_EQ(ctrl->GetSideViewOffset().x, 60.0f);
}

} // namespace
