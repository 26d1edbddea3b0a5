// The walking character: construction, the player index and its world
// slot, ghost time, the action-name prefix, collision masks, regeneration,
// the action controller's questions and the references it holds.
#include "Actions/ActCtrl.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/Camera/CameraVars.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/Camera/ObjParts/ModMover.h"
#include "Global/Math/Matrix.h"
#include "Global/Gvar/Gvar.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/WorldGvars.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharConfig.h"
#include "World/WorldTestUtil.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>

namespace {

// The list is a function-local static, so it is built on first use and keeps its entries from one
// test to the next. A test that compares the whole list has to clear it first.
std::vector<std::string>& Deaths() {
    static std::vector<std::string> calls;
    return calls;
}

// Tag is fixed at compile time, so each instantiation is a separate plain function that can be
// registered under its own name. One body then serves all three stages of a death and only the
// text before the name differs: 0 gives "before:", 1 gives "entity:", any other value "after:".
template <int Tag> void RecordDeath(cAbstractFile* a) {
    char name[128], killer[128];
    // The arguments are read in the order they were written, the dead character's name first and
    // the killer second. The killer is read but left out of the recorded text.
    a->ReadString(name, sizeof(name));
    a->ReadString(killer, sizeof(killer));
    Deaths().push_back(std::string(Tag == 0 ? "before:" : Tag == 1 ? "entity:" : "after:") + name);
}

class WalkCharTest : public WorldTest {
protected:
    // The base fixture runs first, since the tests create entities through its world. The walking
    // class is installed before any test body calls Walker(), which casts what CreateEntity
    // returns.
    void SetUp() override {
        WorldTest::SetUp();
        InstallWalkCharClass();
    }
    // The skill setting is put back to 1 because the regeneration test leaves another value in it.
    // The act classes are unregistered only after the world's own teardown, so a character removed
    // there still has the class its controller was built on.
    void TearDown() override {
        GameSkillVar()->SetValue(1);
        WorldTest::TearDown();
        UnregisterActClasses();
    }
    // The cast is unchecked and relies on the WalkChar type passed to CreateEntity. A null result
    // stays null through it, so a test that cares has to check for that itself.
    cWalkCharEntity* Walker(const char* name, float x = 0, float y = 0, float z = 0) {
        return static_cast<cWalkCharEntity*>(world->CreateEntity(name, x, y, z, EntityType::WalkChar));
    }
    // A class with a default action, so a controller can be built on it.
    cActClass* Class(const char* name) {
        // The class is registered under its name and later found by that name, so this has to run
        // before SetActClass(name). The pointer is returned so that a test can fill in the fields
        // it needs beforehand.
        cActClass* c = RegisterActClass(name);
        cActionMove* relax = c->CreateAction("Relax");
        c->DefAction = relax;
        return c;
    }
};

TEST_F(WalkCharTest, ConstructionDefaults) {
    cWalkCharEntity* w = Walker("K", 10, 20, 30);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetPlayerIndex(), -1);
    EXPECT_EQ(w->GetWorldCollisionMask(), 1050);
    EXPECT_EQ(w->GetWallCollisionMask(), 32);
    // Both masks joined: 1050 is 1024 + 16 + 8 + 2 and has no bit 32, so adding the wall mask
    // gives 1082.
    EXPECT_EQ(w->GetMoveCollisionFlags(), 1082);
    EXPECT_EQ(w->GetFloorDist(), 128.0f);
    EXPECT_EQ(w->FlyFric, 30.0f);
    EXPECT_EQ(w->GetMass(), 70.0f);
    EXPECT_EQ(w->AimBlend, 1.0f);
    EXPECT_EQ(w->LastMoveSq, 1000.0f);
    // Without a class the first wait is only bounded, between 2 and 6. A class's
    // MinTimeToExtraRelax replaces it with an exact value.
    EXPECT_GE(w->GetTimeToExtraRelax(), 2.0f);
    EXPECT_LE(w->GetTimeToExtraRelax(), 6.0f);
    // The debug position starts 100 away from the real one on x and z: 10 becomes 110 and 30
    // becomes 130.
    EXPECT_EQ(w->DebugLastPos.x, 110.0f);
    EXPECT_EQ(w->DebugLastPos.z, 130.0f);
    for (uint8_t on : {w->bWallMaskActive, w->bCharUseDisp, w->bDodgeActive, w->b90GradesDodge, w->isStrafer,
                       w->CameraCenterLeft, w->bCheckRelaxStatus, w->bDoAnimCrouch})
        EXPECT_EQ(on, 1);
    // Only this one bit is tested, so the other bits of the mask may change without failing here.
    EXPECT_NE(w->GetCollisionMask() & 0x10, 0u);
    ASSERT_NE(w->GetWeaponCtrl(), nullptr);
    EXPECT_EQ(w->GetWeaponCtrl()->ZoomFactor, 1.0f);
    EXPECT_EQ(world->GetFirstWalkCharEntity(), w);
    EXPECT_STREQ(w->GetScriptAccess()->GetClassName(), "cWalkCharEntity");
    EXPECT_TRUE(w->IsTypeHash(0x37FE8AEC));
    EXPECT_TRUE(w->IsTypeName("WithLife"));
}

// The index is stored as given, even 4 or 17, while IsPlayer() accepts 0 to 3 only. Code that
// holds an index must therefore not take it for a valid slot.
TEST_F(WalkCharTest, IsPlayerOnlyForTheFourSlots) {
    cWalkCharEntity* w = Walker("K");
    for (int index : {-1, 0, 1, 2, 3, 4, 17}) {
        SCOPED_TRACE(index);
        w->SetPlayerIndex(index);
        EXPECT_EQ(w->GetPlayerIndex(), index);
        EXPECT_EQ(w->IsPlayer(), index >= 0 && index <= 3);
        // Going back to -1 gives up the slot before the next index is tried, so each pass starts
        // from a character that is no player.
        w->SetPlayerIndex(-1);
    }
}

// The update period depends on two things, being a player and having a class. Without a class it
// is 1/60 for a player and 0.04 otherwise; with one it is UserSlotTime or VisibleSlotTime.
TEST_F(WalkCharTest, PlayerIndexFillsAndEmptiesTheSlotAndSetsThePeriod) {
    cActClass* c = Class("Hero");
    c->UserSlotTime = 1.0f / 30.0f;
    c->VisibleSlotTime = 0.08f;
    cWalkCharEntity* a = Walker("A");
    cWalkCharEntity* b = Walker("B");
    a->SetPlayerIndex(2);
    EXPECT_EQ(world->GetPlayer(2), a);
    // "Hero" is registered by now but not yet given to A, so this is still the period without a
    // class.
    EXPECT_FLOAT_EQ(a->GetSlotController().GetBasePeriod(), 1.0f / 60.0f);
    a->SetPlayerIndex(-1);
    EXPECT_EQ(world->GetPlayer(2), nullptr);
    EXPECT_FLOAT_EQ(a->GetSlotController().GetBasePeriod(), 0.04f);
    a->SetActClass("Hero");
    a->SetPlayerIndex(1);
    EXPECT_FLOAT_EQ(a->GetSlotController().GetBasePeriod(), 1.0f / 30.0f);
    // B takes the slot; A leaving its old index then leaves B alone.
    b->SetPlayerIndex(1);
    EXPECT_EQ(world->GetPlayer(1), b);
    a->SetPlayerIndex(-1);
    EXPECT_EQ(world->GetPlayer(1), b);
    EXPECT_FLOAT_EQ(a->GetSlotController().GetBasePeriod(), 0.08f);
    // An index outside the slots is stored but fills none.
    a->SetPlayerIndex(7);
    for (int i = 0; i < cWorld::PLAYERS; ++i)
        EXPECT_NE(world->GetPlayer(i), a);
    // A player's control state is reset (not full) when its index changes.
    b->GetControl().Walk = 1.0f;
    // The previous button state is set by hand to show what a partial reset keeps: Walk goes back
    // to 0, but prev stays 1, so a button that was down before the change is still known to have
    // been down.
    b->GetControl().Button(sWalkCharControl::B_JUMP).prev = 1;
    b->SetPlayerIndex(-1);
    EXPECT_EQ(b->GetControl().Walk, 0.0f);
    EXPECT_EQ(b->GetControl().Button(sWalkCharControl::B_JUMP).prev, 1);
    EXPECT_EQ(world->GetPlayer(1), nullptr);
}

TEST_F(WalkCharTest, GhostTimeMakesTheCharacterIgnoreCollisions) {
    cWalkCharEntity* w = Walker("K");
    EXPECT_FALSE(w->IgnoresCollision());
    w->SetGhostTime(2.0f);
    EXPECT_TRUE(w->IgnoresCollision());
    // Zero and negative times are ignored rather than ending the effect, so the 2 seconds stay in
    // place. ClearGhostTime() is the way to end it early.
    for (float bad : {0.0f, -1.0f}) {
        w->SetGhostTime(bad);
        EXPECT_EQ(w->GetGhostTime(), 2.0f);
    }
    // The script route follows the same rule. The access still returns true for the ignored 0, so
    // its result does not tell whether the value was taken.
    double zero = 0.0;
    EXPECT_TRUE(ScriptAccessFloat(w, "GhostTime", &zero, true));
    EXPECT_EQ(w->GetGhostTime(), 2.0f);
    w->ClearGhostTime();
    EXPECT_FALSE(w->IgnoresCollision());
}

// The prefix is the action set followed by "Duck" when crouched, and it goes before the action
// name. With keepDuck false, a name that starts with "Duck" does not get a second one if the
// prefix is just "Duck". With "WhipDuck" both stay, which gives "WhipDuckDuckRelaxEnd".
TEST_F(WalkCharTest, PrefixCases) {
    cWalkCharEntity* w = Walker("K");
    struct Case {
        const char* extra;
        bool crouched;
        bool keepDuck;
        const char* prefix;
        const char* name;
    } cases[] = {
        {"", false, true, "", "DuckRelaxEnd"},
        {"", false, false, "", "DuckRelaxEnd"},
        {"", true, false, "Duck", "DuckRelaxEnd"},
        {"", true, true, "Duck", "DuckDuckRelaxEnd"},
        {"Whip", true, false, "WhipDuck", "WhipDuckDuckRelaxEnd"},
        {"Wave1", false, true, "Wave1", "Wave1DuckRelaxEnd"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::string(t.extra) + (t.crouched ? " crouched" : ""));
        w->SetActionSet(t.extra);
        w->SetCrouched(t.crouched);
        // The set and the crouch are both in place before the rebuild, which joins them into the
        // prefix read below.
        w->RebuildActionPrefix();
        EXPECT_EQ(std::string(w->GetActionPrefix()), t.prefix);
        EXPECT_EQ(w->GetPrefixedActionName("DuckRelaxEnd", t.keepDuck), t.name);
    }
    w->SetActionSet("Wave1");
    w->SetCrouched(false);
    w->RebuildActionPrefix();
    EXPECT_EQ(w->GetPrefixedActionName("Relax", true), "Wave1Relax");
    EXPECT_STREQ(w->StripPrefix("Wave1Relax"), "Relax");
    // A name that does not carry the current prefix comes back whole.
    EXPECT_STREQ(w->StripPrefix("Relax"), "Relax");
    // Two names in one expression do not overwrite each other.
    EXPECT_NE(w->GetPrefixedActionName("Walk", true), w->GetPrefixedActionName("Run", true));
    // The last row of the table already built "Wave1" standing, so the rebuild above gave the same
    // prefix again. The flag compares the latest rebuild with the one before it, and "Whip" then
    // turns it on.
    EXPECT_FALSE(w->IsPrefixChanged());
    w->SetActionSet("Whip");
    w->RebuildActionPrefix();
    EXPECT_TRUE(w->IsPrefixChanged());
    // The extra part keeps at most 15 characters.
    w->SetActionSet("ABCDEFGHIJKLMNOPQRST");
    EXPECT_STREQ(w->GetExtraSufix(), "ABCDEFGHIJKLMNO");
}

// Each switch moves fixed bits. Without normal, 1050 loses 16 and gives 1034. Extended adds 224 to
// 1050 (1274) but 320 to 1034 (1354). noWall adds 512 and noWater removes 1024, so the last row is
// 1354 + 512 - 1024 = 842. The separate wall mask is 32 only when normal is on and extended is
// off; noWall does not clear it.
TEST_F(WalkCharTest, CollisionEnvironmentMasks) {
    cWalkCharEntity* w = Walker("K");
    struct Case {
        bool normal, noWall, extended, noWater;
        int world, wall;
    } cases[] = {
        {true, false, false, false, 1050, 32}, {false, false, false, false, 1034, 0},
        {true, false, true, false, 1274, 0},   {false, false, true, false, 1354, 0},
        {true, true, false, false, 1562, 32},  {true, false, false, true, 26, 32},
        {false, true, true, true, 842, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.world);
        w->SetCollisionEnvironment(t.normal, t.noWall, t.extended, t.noWater);
        EXPECT_EQ(w->GetWorldCollisionMask(), t.world);
        EXPECT_EQ(w->GetWallCollisionMask(), t.wall);
    }
    w->SetMoveCollisionFlags(1050, 32);
    // With the wall mask inactive only the world part is left. bForceWall then brings bit 32 back
    // although bWallMaskActive is still 0.
    w->bWallMaskActive = 0;
    EXPECT_EQ(w->GetMoveCollisionFlags(), 1050);
    w->bForceWall = 1;
    EXPECT_EQ(w->GetMoveCollisionFlags(), 1082);
}

// Time gathers in RegenTime and each full step of the difficulty gives one point of life, with the
// rest carried over. At skill 0 a step is 0.5 s, so 1.25 s gives 2 points and leaves 0.25. Skill 3
// gives nothing and gathers no time.
TEST_F(WalkCharTest, RegenerationPerDifficultyWithRemainderAndCap) {
    cActClass* c = Class("Hero");
    c->Life = 100;
    c->RegenStepEasy = 0.5f;
    c->RegenStep = 1.0f;
    c->RegenStepHard = 2.0f;
    cWalkCharEntity* w = Walker("K");
    w->SetActClass("Hero");
    struct Case {
        int skill;
        float dt;
        int gained;
        float remainder;
    } cases[] = {{0, 1.25f, 2, 0.25f}, {1, 2.5f, 2, 0.5f}, {2, 2.5f, 1, 0.5f}, {3, 10.0f, 0, 0.0f}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.skill);
        GameSkillVar()->SetValue(t.skill);
        w->SetLife(50);
        // Cleared for each row, otherwise the remainder of the previous difficulty would count
        // towards the next one's first step.
        w->RegenTime = 0.0f;
        w->UpdateRegeneration(t.dt);
        EXPECT_EQ(w->GetLife(), 50 + t.gained);
        EXPECT_FLOAT_EQ(w->GetRegenTime(), t.remainder);
    }
    GameSkillVar()->SetValue(0);
    // Five seconds at 0.5 s a step would be worth 10 points, but life stops at the class's Life of
    // 100.
    w->SetLife(99);
    w->UpdateRegeneration(5.0f);
    EXPECT_EQ(w->GetLife(), 100);
    // The dead do not regenerate.
    w->SetLife(0);
    w->UpdateRegeneration(5.0f);
    EXPECT_EQ(w->GetLife(), 0);
}

// The class's fields are filled in before SetActClass, and the character's values are read after
// it. Values such as the radius, floor distance and weapon slots then come from the class instead
// of the constructor.
TEST_F(WalkCharTest, TheControllerTakesTheClassAndAsksTheCharacter) {
    cActClass* c = Class("Hero");
    c->YModelDisp = 12.0f;
    c->MinTimeToExtraRelax = 3.5f;
    c->Radius = 45.0f;
    c->WeaponSlots = 3;
    c->ClimbType = "Six";
    c->ForcedFloorDist = 90.0f;
    c->FlyFric = 7.0f;
    cWalkCharEntity* w = Walker("K");
    w->SetActClass("Hero");
    ASSERT_NE(w->GetActCtrl(), nullptr);
    EXPECT_EQ(w->GetYModelDisp(), 12.0f);
    EXPECT_EQ(w->GetTimeToExtraRelax(), 3.5f);
    EXPECT_EQ(w->GetRadius(), 45.0f);
    EXPECT_EQ(w->GetWeaponCtrl()->GetNumSlots(), 3);
    EXPECT_NE(w->GetClimbTest(), nullptr);
    EXPECT_NE(w->GetTraversalDebug(), nullptr);
    EXPECT_EQ(w->GetFloorDist(), 90.0f);
    EXPECT_EQ(w->FlyFric, 7.0f);
    // The controller reaches the character through this owner interface. Its answers reflect the
    // character's present state, so the fall and the action set given after the controller was
    // built show up at once, and the suffix needs no prefix rebuild.
    cActCtrlOwner* owner = w->GetActCtrl()->GetOwner();
    w->SetFalling(true, false);
    w->SetActionSet("Wave1");
    EXPECT_TRUE(owner->IsActWalkChar());
    EXPECT_TRUE(owner->IsActFalling());
    EXPECT_EQ(owner->GetActFloorDist(), 90.0f);
    EXPECT_STREQ(owner->GetActSuffix(), "Wave1");
    // a fall drops the wall mask until a free walking step brings it back
    EXPECT_EQ(owner->GetActWorldMask(), 1050u);
    // Another ClimbType installs no hold test.
    cActClass* d = Class("Other");
    d->ClimbType = "None";
    // Changing class sets up the climbing again, so the hold test that "Six" installed is gone and
    // does not linger from the earlier class.
    w->SetActClass("Other");
    EXPECT_EQ(w->GetClimbTest(), nullptr);
    // Without a controller the radius is 150.
    w->SetActClass("");
    EXPECT_EQ(w->GetRadius(), 150.0f);
}

// Target and lock target are references that empty themselves when the entity dies, so callers get
// null rather than a dangling pointer. It has to work the other way round too: a dying character
// must take its own references off the entities it was watching.
TEST_F(WalkCharTest, ReferencesEmptyWhenTheirEntitiesDieOrTheCharacterGoes) {
    cWalkCharEntity* w = Walker("K");
    TestEntity* t = Make("T");
    w->SetTargetEntity("T");
    w->SetAimEntity("T");
    w->GetControl().SetLockTarget(t, "test");
    EXPECT_EQ(w->GetTargetEntity(), t);
    delete t;
    EXPECT_EQ(w->GetTargetEntity(), nullptr);
    EXPECT_EQ(w->GetControl().GetLockTarget(), nullptr);
    // A character going away leaves the walking list, its slot and the references it held.
    TestEntity* u = Make("U");
    w->SetTargetEntity("U");
    w->SetPlayerIndex(0);
    cWalkCharEntity* other = Walker("O");
    // New characters go to the front of the list, so the later "O" points on to "K", which is the
    // last. Deleting "K" has to mend that link.
    EXPECT_EQ(other->GetNextWalkCharEntity(), w);
    EXPECT_EQ(w->GetNextWalkCharEntity(), nullptr);
    delete w;
    EXPECT_EQ(world->GetPlayer(0), nullptr);
    EXPECT_EQ(other->GetNextWalkCharEntity(), nullptr);
    delete u; // must not reach the character's freed reference node
}

TEST_F(WalkCharTest, ViewAnglesAndEnemies) {
    cWalkCharEntity* w = Walker("K");
    // Set to zero so that the check below can show that SetViewAng raises it. SetViewAng also
    // moves the drawn angles, whereas SetJustViewAng changes the view and leaves the drawn yaw at
    // 0.2.
    w->GetControl().RelaxTime = 0.0f;
    w->SetViewAng(V3D(0.1f, 0.2f, 0.0f));
    EXPECT_EQ(w->GetViewAng().y, 0.2f);
    EXPECT_EQ(w->ViewAngDraw.y, 0.2f);
    EXPECT_GT(w->GetControl().RelaxTime, 0.0f);
    w->SetJustViewAng(V3D(0, 1, 0));
    EXPECT_EQ(w->ViewAngDraw.y, 0.2f);
    cWalkCharEntity* e = Walker("E", 0, 0, 100);
    w->GetArrowIndicator().TgType = 0;
    e->GetArrowIndicator().TgType = 4; // hostile to everyone
    e->GetArrowIndicator().ArrPriority = 5;
    EXPECT_TRUE(w->IsValidEnemy(e));
    e->SetLife(0);
    EXPECT_FALSE(w->IsValidEnemy(e));
    EXPECT_FALSE(w->IsValidEnemy(nullptr));
    // Straight ahead: the distance less the priority.
    w->SetJustViewAng(V3D(0, 0, 0));
    // The target is 100 ahead and the view points straight at it, so the score is 100 - 5 = 95;
    // lower is better. Its life is 0 by now, so the score alone does not tell whether it is a
    // valid enemy.
    EXPECT_FLOAT_EQ(w->ScoreTarget(e), 95.0f);
}

TEST_F(WalkCharTest, ExtraWalkActionByExactNameAndTheAimPoint) {
    cActClass* c = Class("Hero");
    c->CreateAction("Wave1Relax");
    c->CenterAim = V3D(0, 150, 0);
    cWalkCharEntity* w = Walker("K", 0, 10, 0);
    EXPECT_FALSE(w->SetExtraWalkAction("Wave1Relax")); // no class yet
    w->SetActClass("Hero");
    w->SetActionSet("Wave1");
    w->RebuildActionPrefix();
    EXPECT_TRUE(w->SetExtraWalkAction("Wave1Relax"));
    ASSERT_NE(w->GetExtraWalkAction(), nullptr);
    EXPECT_FALSE(w->SetExtraWalkAction("Relax1")); // no prefix is put before the name
    // A failed call also clears the action set before it, so the old one does not go on playing a
    // part.
    EXPECT_EQ(w->GetExtraWalkAction(), nullptr);
    V3D aim;
    w->GetAimPoint(&aim);
    // The class's aim centre is an offset from the character's position: 10 + 150 = 160.
    EXPECT_EQ(aim.y, 160.0f);
}

TEST_F(WalkCharTest, DeathRunsBetweenTheTwoDeathSettings) {
    // Registration takes the address of each entry, so the entries are static and outlive the
    // test. The lookup keeps a repeated run in the same process from registering them twice.
    static NativeScriptFuncEntry entries[3];
    if (!FindNativeScriptFunc("TDeathBefore")) {
        RegisterNativeScriptFunc(&entries[0], "TDeathBefore", &RecordDeath<0>);
        RegisterNativeScriptFunc(&entries[1], "TDeathEntity", &RecordDeath<1>);
        RegisterNativeScriptFunc(&entries[2], "TDeathAfter", &RecordDeath<2>);
    }
    Deaths().clear();
    ASSERT_TRUE(OnBeforeDeathCharFunction().SetFunc("!TDeathBefore"));
    ASSERT_TRUE(OnDeathCharFunction().SetFunc("!TDeathAfter"));
    cWalkCharEntity* w = Walker("K");
    const char* handler = "!TDeathEntity";
    ASSERT_TRUE(w->AccessString("OnDeath", &handler, true));
    // The first check runs while the character still has life and must record nothing, since the
    // list compared below holds exactly the three calls of the second check.
    w->CheckLife();
    w->SetLife(0);
    w->CheckLife();
    EXPECT_EQ(Deaths(), (std::vector<std::string>{"before:K", "entity:K", "after:K"}));
    // These two settings do not belong to the test's world, so they are changed back here before
    // another test lets a character die.
    OnBeforeDeathCharFunction().SetFunc("");
    OnDeathCharFunction().SetFunc("");
}

} // namespace

namespace {

// The view placement faces along the view, or keeps the camera's placement
// while the camera drives it.
TEST_F(WalkCharTest, TheViewPlacementFacesAlongTheView) {
    cWalkCharEntity* w = Walker("K", 0, 0, 0);
    // The view yaw (0.5) and the body yaw (1.5) differ on purpose, so each result below shows
    // which of them it came from.
    w->SetViewAng(V3D(0.2f, 0.5f, 0.05f));
    w->cWithLifeEntity::SetAngles(V3D(0.0f, 1.5f, 0.0f));
    V3D p, a;
    w->GetPositionAndVelocity(&p, &a);
    // The placement looks back along the view: the pitch changes sign, the yaw gains half a turn
    // and the roll is kept.
    EXPECT_NEAR(a.x, -0.2f, 1e-6f);
    EXPECT_NEAR(a.y, 0.5f + 3.14159265f, 1e-5f);
    EXPECT_NEAR(a.z, 0.05f, 1e-6f);
    // Centring a player's camera looks along the body from the drawn position.
    w->SetPlayerIndex(0);
    w->GetControl().CenterCameraPress = 1;
    w->GetPositionAndVelocity(&p, &a);
    EXPECT_NEAR(a.y, 1.5f + 3.14159265f, 1e-5f);
    EXPECT_EQ(a.x, 0.0f);
    // Released again, otherwise centring could decide the camera cases that follow.
    w->GetControl().CenterCameraPress = 0;

    auto* cam = static_cast<cFollowCamEntity*>(world->CreateEntity("FC", 0, 0, 0, EntityType::FCam));
    ASSERT_NE(cam, nullptr);
    cam->SetTarget(w);
    w->SetFollowCamera(cam);
    // Following a player the placement faces along the view; a camera on a
    // character that is no player keeps its own angles.
    w->GetPositionAndVelocity(&p, &a);
    EXPECT_NEAR(a.y, 0.5f + 3.14159265f, 1e-5f);
    w->SetPlayerIndex(-1);
    V3D own, ownAngles;
    // The qualified call skips the character's own version and gives the plain placement to
    // compare with.
    w->cWithLifeEntity::GetPositionAndVelocity(&own, &ownAngles);
    w->GetPositionAndVelocity(&p, &a);
    EXPECT_EQ(a.y, ownAngles.y);
    // Guards the comparison above, which would prove nothing if the two yaws happened to be equal.
    EXPECT_NE(a.y, 0.5f + 3.14159265f);
    // The camera is let go before teardown, where the world may delete it ahead of the character.
    w->SetFollowCamera(nullptr);
}

} // namespace

namespace {

// Something riding on a node of the character's model, as a linked object is.
class Rider : public iModMoverOwner {
public:
    // The mover reaches the rider's position through its owner, so the owner is set as soon as the
    // rider exists. It stays a bare pointer, so the rider must not be moved or copied.
    Rider() { mover.SetOwner(this); }
    const char* MoverName() const override { return "Rider"; }
    CModeloHandle* MoverModel() override { return nullptr; }
    V3D MoverDrawPosition() const override { return pos; }
    V3D MoverDrawAngles() const override { return V3D(); }
    // Drawn and real position are the same field, so whatever the mover writes can be read
    // straight from pos.
    void MoverSetDrawPosition(const V3D& p) override { pos = p; }
    void MoverSetDrawAngles(const V3D&) override {}
    V3D MoverPosition() const override { return pos; }
    V3D MoverAngles() const override { return V3D(); }
    cModMover& MoverOf() override { return mover; }
    void MoverStep(float dt) override { mover.Update(dt); }
    cModMover mover;
    V3D pos;
};

// What is linked to the character's model follows the model as the
// character places it (with its height offset), not the plain drawn pose.
TEST_F(WalkCharTest, LinkedObjectsFollowTheCharactersOwnPlacement) {
    // Both nodes are left at identity, so they add no offset and the 40 checked below can come
    // only from the model displacement.
    M4D root;
    root.SetIdentity();
    RegisterMemoryModel("Models/Test/Rig.M3D", {{"DC_Root", root}, {"DC_Floor", root}});
    cWalkCharEntity* w = Walker("K", 0, 0, 0);
    w->LoadModel("Models/Test/Rig.M3D", 1, 1, 1, 1, 0);
    ASSERT_TRUE(w->GetModel().IsLoaded());
    static Rider rider; // the mover list outlives the test body's frame
    // The rider is static and keeps its last position, so it is put back to the origin for a
    // repeated run.
    rider.pos = V3D();
    rider.mover.SetTargetNode("K", "DC_Root");
    rider.mover.SetProgress(1.0f);
    w->SetYModelDisp(40.0f);
    // Placing the model is what carries the linked rider along; the test never steps the mover
    // itself.
    w->PlaceModel(0.02f);
    EXPECT_NEAR(rider.pos.y, w->GetDrawPosition().y + 40.0f, 1e-3f);
    // The rider outlives this character, so it is unhooked from the node before the world goes
    // away.
    rider.mover.SetTargetNode("", "");
}

} // namespace

// What the cameras read of the character: the stick, the walk, the target with
// its time, the fixed-camera turn inputs, the radius, and during a combo the
// class's follow speeds, which replace the follow camera's own.
TEST_F(WalkCharTest, ItsCamerasReadTheStickTheTargetAndTheComboSpeeds) {
    cActClass* c = Class("Kc");
    c->CreateAction("Combo1")->isCombo = 1;
    // The two entries are the horizontal and the vertical follow speed, in that order, and end up
    // in HSpeed and VSpeed.
    c->Camera.comboFollow[0] = 3.0f;
    c->Camera.comboFollow[1] = 4.0f;
    cWalkCharEntity* w = Walker("K");
    w->SetActClass("Kc");
    Walker("Foe", 0, 0, 500);
    // The clock moves on before the target is chosen, so the target's time is not taken at the
    // very start.
    world->GetTimer().Update(0.25f);
    w->SetTargetEntity("Foe");
    sWalkCharControl& ctl = w->GetControl();
    ctl.Str = 0.5f;
    ctl.Walk = -1.0f;
    ctl.FixedCamHRot = 0.75f;
    w->isWalking = 1;

    sWalkCharCameraInputs in;
    // The cameras reach the character through this function pointer, so it is checked before the
    // first call. Given no entity, the function returns false.
    ASSERT_NE(WorldServices().walkCharCameraInputs, nullptr);
    ASSERT_TRUE(WorldServices().walkCharCameraInputs(w, &in));
    EXPECT_EQ(in.sideInput, 0.5f);
    EXPECT_EQ(in.forwardInput, -1.0f);
    EXPECT_TRUE(in.moving);
    EXPECT_TRUE(in.centring); // "WalkCameraCenter" is not 0 by default
    EXPECT_EQ(in.targetEntity, world->FindEntity("Foe"));
    EXPECT_EQ(in.aimTime, w->GetTargetTime());
    EXPECT_EQ(in.cameraTurn, 0.75f);
    EXPECT_EQ(in.radius, w->GetCapsule().VRadius);
    EXPECT_FALSE(in.combo);
    EXPECT_FALSE(WorldServices().walkCharCameraInputs(nullptr, &in));

    RegisterCameraEntities();
    auto* cam = static_cast<cFollowCamEntity*>(world->CreateEntity("Eye", 0, 0, 0, EntityType::FCam));
    cam->SetTarget(w);
    CamV().CamInterp = 1;
    // The speeds are replaced only while an action marked isCombo plays. The inputs read earlier
    // said combo was false because nothing of the kind had been started yet.
    w->GetActCtrl()->PlayAction("Combo1", true, 0.0f);
    cam->StepCamera(0.1f);
    EXPECT_EQ(cam->HSpeed, 3.0f);
    EXPECT_EQ(cam->VSpeed, 4.0f);
    // CamV() is shared state, so the interpolation switch is turned off again for later tests.
    CamV().CamInterp = 0;
    cam->SetTarget(nullptr);
}

// Equal-priority use targets: a walking character keeps the one it scores
// lower (nearer, straighter ahead), not the later one in the living list.
TEST_F(WalkCharTest, EqualPriorityUseTargetsGoToTheBestScore) {
    cWalkCharEntity* user = Walker("User");
    user->SetActive(true);
    // Each one differs from the others only in its distance along z. The map check is off, so no
    // world geometry is needed for it to be usable.
    auto living = [&](const char* name, float z) {
        auto* w = static_cast<cWithLifeEntity*>(world->CreateEntity(name, 0, 0, z, EntityType::WithLife));
        w->SetActive(true);
        w->GetArrowIndicator().bArrowCanUse = true;
        w->GetArrowIndicator().bUseMapCheck = false;
        return w;
    };
    cWithLifeEntity* far = living("Far", 180);
    cWithLifeEntity* near = living("Near", 80); // newest first: the far one is later in the list
    ASSERT_LT(user->ScoreTarget(near), user->ScoreTarget(far));
    // The list runs from Near to Far, so a rule that lets the later one win would choose Far.
    // Getting Near shows that the score decided.
    EXPECT_EQ(ArrowChooseTarget(user, 0.0f, nullptr), near);
    // A user that is not a walking character takes the later one.
    cWithLifeEntity* plain = living("Plain", 0);
    // The new user is itself in the living list, so it is made unusable and cannot compete with
    // the two targets.
    plain->GetArrowIndicator().bArrowCanUse = false;
    EXPECT_EQ(ArrowChooseTarget(plain, 0.0f, nullptr), far);
}

TEST_F(WalkCharTest, ClearSelectionEmptiesTheSelectionAndItsTimer) {
    cWalkCharEntity* w = Walker("K");
    Walker("Other", 100, 0, 0);
    w->SetSelectedEntity("Other");
    // Set by hand to a value other than 0, so that the check at the end can tell a cleared timer
    // from one that never ran.
    w->AbortSelectTimer = 2.5f;
    ASSERT_NE(w->SelectedEntity.Get(), nullptr);
    // Called through the base type, which must clear the same selection and timer that were set
    // through the character.
    static_cast<cWithLifeEntity*>(w)->ClearSelection();
    EXPECT_EQ(w->SelectedEntity.Get(), nullptr);
    EXPECT_EQ(w->AbortSelectTimer, 0.0f);
}

// A mover that turns the character's model turns the direction its body heads for.
TEST_F(WalkCharTest, AMoverTurningTheModelSetsTheDirection) {
    M4D root;
    root.SetIdentity();
    RegisterMemoryModel("Models/Test/Rig.M3D", {{"DC_Root", root}, {"DC_Floor", root}});
    cWalkCharEntity* w = Walker("K", 0, 0, 0);
    w->LoadModel("Models/Test/Rig.M3D", 1, 1, 1, 1, 0);
    bool on = true, off = false;
    // Only the turn is linked and the position is left out, so the model's angle is the one thing
    // the mover changes.
    ASSERT_TRUE(w->AccessBool("bUseLinkAng", &on, true));
    ASSERT_TRUE(w->AccessBool("bUseLinkPos", &off, true));
    double x = 0, y = 90, z = 0, one = 1;
    ASSERT_TRUE(w->AccessVector3("TgModelAngle", &x, &y, &z, true));
    ASSERT_TRUE(w->AccessFloat("OffMul", &one, true));
    w->PlaceModel(0.02f);
    // The angle is given in degrees and arrives in radians: 90 degrees with a multiplier of 1 is
    // half of pi, about 1.5708.
    EXPECT_NEAR(w->AIWantedAngles.y, 1.5707963f, 1e-5f);
}
