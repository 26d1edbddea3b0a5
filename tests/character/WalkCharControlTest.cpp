// The walking character's control state: flag presses, resets, the ignore
// switch, the lock target and hot spot, and its script members.
#include "Actions/RagDollDamagePart.h"
#include "Global/Script/BaseScriptAccess.h"
#include "PhysX/RagdollContainer.h"
#include "PhysX/RigidBody.h"
#include "Global/Gvar/Gvar.h"
#include "World/WorldGvars.h"
#include "World/WorldTestUtil.h"
#include "character/WalkChar/WalkCharConfig.h"
#include "character/WalkChar/WalkCharControl.h"

#include <cmath>

namespace {

// Fixture for the control tests. GoogleTest builds a new fixture object for each test, so c starts
// out newly constructed every time. Tests write its fields directly or go through the script
// access functions, and both routes act on the same object.
class ControlTest : public WorldTest {
protected:
    // v starts at -7, which is neither 0 nor 1, so a read that leaves it untouched can't pass for
    // a real flag value. A failed read is reported with the member's name, and the caller still
    // gets a value back.
    int Int(const char* member) {
        int v = -7;
        EXPECT_TRUE(ScriptAccessInt(&c, member, &v, false)) << member;
        return v;
    }
    // Returns whether the write was accepted, so a test can also check for a refused one. v is a
    // copy, so anything the access writes back into it is lost to the caller.
    bool SetInt(const char* member, int v) { return ScriptAccessInt(&c, member, &v, true); }
    // One step: the owner writes the buttons, then closes the step.
    void Step(const char* button, int value) {
        // ASSERT_TRUE leaves only this helper, not the calling test. After a refused write the
        // step is not closed, and the test goes on with its next line.
        ASSERT_TRUE(SetInt(button, value)) << button;
        c.ResetSlot();
    }
    sWalkCharControl c;
};

TEST_F(ControlTest, FlagTableInBitOrder) {
    const char* const names[] = {"UP",
                                 "DOWN",
                                 "LEFT",
                                 "RIGHT",
                                 "HIT",
                                 "SHOT",
                                 "USE",
                                 "JUMP",
                                 "TURN_UP",
                                 "TURN_DOWN",
                                 "TURN_LEFT",
                                 "TURN_RIGHT",
                                 "SPECIAL",
                                 "SPECIAL_PLUS",
                                 "AREA_ATTACK",
                                 "DIRECTIONAL_ATTACK",
                                 "RANGED_ATTACK",
                                 "GRIP",
                                 "PARRY"};
    // The index is the bit number: UP is bit 0 and PARRY is bit 18. The loop reads names by index
    // up to FLAG_COUNT, so a new flag needs its entry at the matching place in the array.
    for (int bit = 0; bit < sWalkCharControl::FLAG_COUNT; ++bit)
        EXPECT_STREQ(sWalkCharControl::GetFlagName(bit), names[bit]);
    // 19 is the first index past PARRY, so this checks that a bit outside the table gives null.
    EXPECT_EQ(sWalkCharControl::GetFlagName(19), nullptr);
}

// Each case starts from its own control, applies one input and closes the step with ResetSlot,
// after which the press can be read as a flag.
TEST_F(ControlTest, EachFlagIsSetByItsInput) {
    struct Case {
        const char* flag;
        std::function<void(sWalkCharControl&)> input;
    } cases[] = {
        {"UP", [](sWalkCharControl& k) { k.Walk = 0.6f; }},
        {"DOWN", [](sWalkCharControl& k) { k.Walk = -0.6f; }},
        {"LEFT", [](sWalkCharControl& k) { k.Str = -0.6f; }},
        {"RIGHT", [](sWalkCharControl& k) { k.Str = 0.6f; }},
        {"TURN_UP", [](sWalkCharControl& k) { k.VRot = 0.6f; }},
        {"TURN_DOWN", [](sWalkCharControl& k) { k.VRot = -0.6f; }},
        {"TURN_LEFT", [](sWalkCharControl& k) { k.HRot = -0.6f; }},
        {"TURN_RIGHT", [](sWalkCharControl& k) { k.HRot = 0.6f; }},
        {"HIT", [](sWalkCharControl& k) { k.Button(sWalkCharControl::B_HIT).now = 1; }},
        {"SHOT", [](sWalkCharControl& k) { k.Button(sWalkCharControl::B_SHOT).now = 1; }},
        {"USE", [](sWalkCharControl& k) { k.Button(sWalkCharControl::B_USE).now = 1; }},
        {"SPECIAL_PLUS", [](sWalkCharControl& k) { k.Button(sWalkCharControl::B_SPECIAL_PLUS).now = 1; }},
        {"DIRECTIONAL_ATTACK", [](sWalkCharControl& k) { k.Button(sWalkCharControl::B_DIRECTIONAL_ATTACK).now = 1; }},
        {"PARRY", [](sWalkCharControl& k) { k.Button(sWalkCharControl::B_PARRY).now = 1; }},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.flag);
        sWalkCharControl k;
        // Set before the input, which may overwrite one of the two axes. For DOWN, Walk becomes
        // -0.6 while Str stays at 0.5, and Str must not add RIGHT.
        k.Walk = k.Str = 0.5f; // exactly 0.5 is no direction
        t.input(k);
        k.ResetSlot();
        EXPECT_TRUE(k.IsFlagPress(t.flag));
        // Together with the check above, a count of one set bit shows that the expected flag is
        // set and no other.
        EXPECT_EQ(__builtin_popcount(k.FlagPress), 1);
    }
}

TEST_F(ControlTest, PressesAccumulateUntilResetByNameAndLookupIgnoresCase) {
    Step("Jump", 1);
    Step("Jump", 0); // released: the flag stays
    Step("Hit", 1);
    EXPECT_TRUE(c.IsFlagPress("jump"));
    EXPECT_TRUE(c.IsFlagPress("Hit"));
    c.ResetFlagPress("JUMP");
    EXPECT_FALSE(c.IsFlagPress("JUMP"));
    // Clearing by name must touch one bit only, so HIT outlives the clearing of JUMP.
    EXPECT_TRUE(c.IsFlagPress("HIT"));
    // Held down, a button is a press once.
    Step("Hit", 1);
    // Hit has been 1 since an earlier step, so now and the previous value are both 1 in the next
    // step. If the level counted instead of the change from 0 to 1, that step would set the flag
    // again.
    c.ResetFlagPress("hit");
    Step("Hit", 1);
    EXPECT_FALSE(c.IsFlagPress("HIT"));
    c.Reset(false);
    EXPECT_EQ(c.FlagPress, 0u);
}

TEST_F(ControlTest, AnUnknownFlagNameIsLoggedAndAnswersFalse) {
    // 0x7FFFF has the low 19 bits set, one for each flag, so an unknown name that cleared any of
    // them would show in the comparison below.
    c.FlagPress = 0x7FFFF;
    EXPECT_FALSE(c.IsFlagPress("CROUCH"));
    c.ResetFlagPress("CROUCH");
    EXPECT_EQ(c.FlagPress, 0x7FFFFu);
    EXPECT_EQ(CountLines("isFlagPress('CROUCH'): flag not found\n"), 1);
    EXPECT_EQ(CountLines("ResetFlagPress('CROUCH'): flag not found\n"), 1);
    // Through the script method, with the wrong letters nothing happens.
    sArgCollection args{};
    cScriptArgsWriter(&args).WriteString("JUMP");
    c.Button(sWalkCharControl::B_JUMP).now = 1;
    c.ResetSlot();
    EXPECT_EQ(ScriptCallFunction(&c, "isFlagPress", &args, nullptr), 1);
    EXPECT_EQ(PushedResults(), std::vector<std::string>{"1"});
    // An integer stands where the name is expected. The call returns 0, and JUMP, set before it,
    // must still be set.
    sArgCollection wrong{};
    cScriptArgsWriter(&wrong).WriteInt(7);
    EXPECT_EQ(ScriptCallFunction(&c, "ResetFlagPress", &wrong, nullptr), 0);
    EXPECT_TRUE(c.IsFlagPress("JUMP"));
}

TEST_F(ControlTest, ResetClearsTheStepAndTheFullResetThePreviousValuesToo) {
    // Reset reloads RelaxTime from this setting, so it has to be in place before Reset runs.
    WalkCharConfig().WalkCameraCenter = 120.0f;
    // Gives each field a value that differs from what the reset should leave, so a skipped field
    // is noticed. RelaxTime and ResetRef are therefore 0 here, because a reset sets them to 120
    // and 1.
    auto fill = [](sWalkCharControl& k) {
        k.Walk = k.Str = k.HRot = k.VRot = k.UsrWalk = 1.0f;
        for (int b = 0; b < sWalkCharControl::B_COUNT; ++b)
            k.Button(b).now = k.Button(b).prev = 1;
        k.Other(sWalkCharControl::S_GRIP).now = k.Other(sWalkCharControl::S_GRIP).prev = 1;
        k.Lock = k.Crouch = k.SpecialsInverted = k.IgnoreUserControl = 1;
        k.CornerView = -1;
        k.TimeOMainPressed = 3.0f;
        k.LockTimer = 2.0f;
        k.RelaxTime = 0.0f;
        k.ResetRef = 0;
        k.PrevWalk = 1.0f;
        k.MainTriggerHeld = 1;
        k.PrevHold[0] = 1;
    };
    for (bool full : {false, true}) {
        SCOPED_TRACE(full);
        sWalkCharControl k;
        fill(k);
        k.Reset(full);
        EXPECT_EQ(k.Walk, 0.0f);
        EXPECT_EQ(k.UsrWalk, 0.0f);
        EXPECT_EQ(k.Button(sWalkCharControl::B_JUMP).now, 0);
        EXPECT_EQ(k.Other(sWalkCharControl::S_GRIP).now, 0);
        EXPECT_EQ(k.Lock, 0);
        EXPECT_EQ(k.Crouch, 0);
        EXPECT_EQ(k.IgnoreUserControl, 0);
        EXPECT_EQ(k.CornerView, 0);
        EXPECT_EQ(k.TimeOMainPressed, 0.0f);
        EXPECT_EQ(k.LockTimer, 0.0f);
        EXPECT_EQ(k.RelaxTime, 120.0f);
        EXPECT_EQ(k.ResetRef, 1);
        EXPECT_EQ(k.SpecialsInverted, 1); // never reset
        // Reset(false) leaves the previous values at 1, and Reset(true) clears them to 0. With the
        // previous value kept, a button that is still held does not count as a new press in the
        // next step.
        const uint8_t kept = full ? 0 : 1;
        EXPECT_EQ(k.Button(sWalkCharControl::B_JUMP).prev, kept);
        EXPECT_EQ(k.Other(sWalkCharControl::S_GRIP).prev, kept);
        EXPECT_EQ(k.PrevWalk, full ? 0.0f : 1.0f);
        EXPECT_EQ(k.MainTriggerHeld, kept);
        EXPECT_EQ(k.PrevHold[0], kept);
    }
}

TEST_F(ControlTest, IgnoreUserControlResetsOnceEachWayAndKeepsTheLock) {
    TestEntity* enemy = Make("Enemy");
    c.Lock = 1;
    c.SetLockTarget(enemy, "test");
    c.LockTimer = 5.0f;
    c.Walk = 1.0f;
    // The change of state runs a reset that zeroes Walk and LockTimer. A plain Reset also clears
    // Lock, so the lock and its target have to be carried across it.
    c.SetIgnoreUserControl(true);
    EXPECT_EQ(c.IgnoreUserControl, 1);
    EXPECT_EQ(c.Walk, 0.0f);
    EXPECT_EQ(c.Lock, 1);
    EXPECT_EQ(c.GetLockTarget(), enemy);
    EXPECT_EQ(c.LockTimer, 0.0f);
    // The second call changes nothing: the written stick stays.
    c.Walk = 0.7f;
    c.SetIgnoreUserControl(true);
    EXPECT_EQ(c.Walk, 0.7f);
    // Switching back is a change too, so the 0.7 written above is wiped.
    c.SetIgnoreUserControl(false);
    EXPECT_EQ(c.IgnoreUserControl, 0);
    EXPECT_EQ(c.Walk, 0.0f);
    EXPECT_EQ(c.Lock, 1);
    EXPECT_EQ(c.GetLockTarget(), enemy);
    // A target that dies reads as none.
    delete enemy;
    // The control must not hand out a pointer to the deleted entity, so callers have to expect
    // null even when they never cleared the target themselves.
    EXPECT_EQ(c.GetLockTarget(), nullptr);
}

TEST_F(ControlTest, DoubleTapWriteRestartsTheTapTimeOnlyOnAChange) {
    c.TapTime = 0.25f;
    ASSERT_TRUE(SetInt("DoubleTap", 0));
    EXPECT_EQ(c.TapTime, 0.25f);
    // 5 is stored as 1. That differs from the stored 0, so TapTime restarts from 0, while the
    // write of 0 above left it at 0.25.
    ASSERT_TRUE(SetInt("DoubleTap", 5));
    EXPECT_EQ(c.TapTime, 0.0f);
    EXPECT_EQ(Int("DoubleTap"), 1);
}

TEST_F(ControlTest, MemberKindsAndAccessRules) {
    // read and write are the results expected from an access in that direction. They are compared
    // for the integer and float kinds; the callback and method rows check the kind alone.
    struct Row {
        const char* name;
        int kind;
        bool read, write;
    } rows[] = {
        {"Lock", SCRIPT_KIND_INT_ACCESSOR, true, true},
        {"sGrip", SCRIPT_KIND_INT_ACCESSOR, true, true},
        {"MainWeaponShoot", SCRIPT_KIND_INT_ACCESSOR, true, true},
        {"PJump", SCRIPT_KIND_INT_ACCESSOR, true, false},
        {"DigiMen", SCRIPT_KIND_INT_ACCESSOR, true, false},
        {"OMainMen", SCRIPT_KIND_INT_ACCESSOR, true, false},
        {"ResetSlot", SCRIPT_KIND_INT_ACCESSOR, false, true},
        {"TimeOMainPressed", SCRIPT_KIND_FLOAT, true, true},
        {"Walk", SCRIPT_KIND_FLOAT_ACCESSOR, true, true},
        {"UsrWalk", SCRIPT_KIND_FLOAT_ACCESSOR, true, false},
        {"WorldControlAng", SCRIPT_KIND_FLOAT_ACCESSOR, true, false},
        {"OverrideControls", SCRIPT_KIND_CALLBACK, true, true},
        {"isFlagPress", SCRIPT_KIND_METHOD, false, false},
    };
    int count = 0;
    for (cBaseScriptValue* m = sWalkCharControl::GetScriptClass().GetFirstMember(); m; m = m->GetNext())
        ++count;
    // Counts the whole member list, so adding or removing a script member means changing this
    // number.
    EXPECT_EQ(count, 76);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        cBaseScriptValue* m = sWalkCharControl::GetScriptClass().FindMember(r.name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetKind(), r.kind);
        if (r.kind == SCRIPT_KIND_INT_ACCESSOR) {
            // 1 is used because ResetSlot accepts no other value. It is set again before the
            // write, since the read may have changed v. The writes really act on c, so their
            // effects carry over to later rows.
            int v = 1;
            EXPECT_EQ(m->AccessInt(&c, &v, false), r.read);
            v = 1;
            EXPECT_EQ(m->AccessInt(&c, &v, true), r.write);
        } else if (r.kind == SCRIPT_KIND_FLOAT_ACCESSOR || r.kind == SCRIPT_KIND_FLOAT) {
            double v = 0.5;
            EXPECT_EQ(m->AccessFloat(&c, &v, false), r.read);
            v = 0.5;
            EXPECT_EQ(m->AccessFloat(&c, &v, true), r.write);
        }
    }
    // ResetSlot runs only for 1; bytes store any non-zero value as 1.
    EXPECT_FALSE(SetInt("ResetSlot", 2));
    ASSERT_TRUE(SetInt("Jump", 9));
    EXPECT_EQ(Int("Jump"), 1);
    EXPECT_EQ(Int("PJump"), 0);
    EXPECT_TRUE(SetInt("ResetSlot", 1));
    // PJump shows the value of the step before: it stayed 0 after Jump was written and becomes 1
    // once ResetSlot has closed the step.
    EXPECT_EQ(Int("PJump"), 1);
    // Non-finite numbers are refused.
    double nan = std::nan("");
    EXPECT_FALSE(ScriptAccessFloat(&c, "Walk", &nan, true));
    // The field holds radians and the script reads degrees, so pi/2 comes out as 90. The tolerance
    // absorbs float rounding.
    c.WorldControlAng = 3.14159265f / 2;
    double deg = 0;
    ASSERT_TRUE(ScriptAccessFloat(&c, "WorldControlAng", &deg, false));
    EXPECT_NEAR(deg, 90.0, 1e-3);
}

TEST_F(ControlTest, HoldTimersOpenTheHoldMenu) {
    // The limit is 0.3 seconds and is exclusive: 0.31 opens the menu, exactly 0.3 does not.
    c.TimeLinkPressed = 0.31f;
    EXPECT_TRUE(c.IsHoldMenuOpen());
    EXPECT_EQ(Int("LinkMen"), 1);
    EXPECT_EQ(Int("DigiMen"), 1);
    EXPECT_FALSE(c.WasHoldMenuOpen());
    // WasHoldMenuOpen answers for the last closed step, so it turns true only after ResetSlot has
    // taken over the current state.
    c.ResetSlot();
    EXPECT_TRUE(c.WasHoldMenuOpen());
    c.TimeLinkPressed = 0.3f;
    EXPECT_FALSE(c.IsHoldMenuOpen());
}

TEST_F(ControlTest, ShootTimerAndRelaxTime) {
    WalkCharConfig().WalkCameraCenter = 120.0f;
    c.Button(sWalkCharControl::B_SHOT).now = 1;
    // While the button is down the timer is set to 1.25 whatever time has passed. After release it
    // counts down: 1.25 - 0.25 = 1.0.
    c.TickShootTimer(0.1f);
    EXPECT_FLOAT_EQ(c.LShTimer, 1.25f);
    c.Button(sWalkCharControl::B_SHOT).now = 0;
    c.TickShootTimer(0.25f);
    EXPECT_FLOAT_EQ(c.LShTimer, 1.0f);
    c.LShTimer = -0.5f;
    // A timer already below zero is brought back to 0 instead of running on to -0.75.
    c.TickShootTimer(0.25f);
    EXPECT_EQ(c.LShTimer, 0.0f);
    c.RelaxTime = 0.0f;
    EXPECT_TRUE(c.IsRelaxDue());
    // A setting of 0 turns relaxing off, even though RelaxTime has run out.
    WalkCharConfig().WalkCameraCenter = 0.0f;
    EXPECT_FALSE(c.IsRelaxDue());
    WalkCharConfig().WalkCameraCenter = 120.0f;
}

// Hot spots: bodies of ragdoll containers whose owner is a character.
class HotSpotTest : public ControlTest {
protected:
    cPxBodyPhysics* Body(const char* name, cPxRagdollContainer* ragdoll, float damage) {
        auto* b = new cPxBodyBox(name, 0, 0, 0, 1.0f);
        b->SetRagdoll(ragdoll);
        // The body gets a raw pointer, while parts owns the object. Growth of the vector moves the
        // unique_ptrs but not the objects they point to, so earlier bodies keep valid pointers.
        parts.emplace_back(new cRagDollDamagePart);
        parts.back()->Damage = damage;
        b->SetDamagePart(parts.back().get());
        return b;
    }
    std::vector<std::unique_ptr<cRagDollDamagePart>> parts;
};

TEST_F(HotSpotTest, ABodySwitchesTheLockToItsOwnerAndTheEasiestSkillKeepsTheHeavierBody) {
    TestEntity* a = Make("A");
    TestEntity* b = Make("B");
    auto* ragA = new cPxRagdollContainer("RagA", 0, 0, 0);
    ragA->SetOwner(nullptr, a);
    auto* ragB = new cPxRagdollContainer("RagB", 0, 0, 0);
    ragB->SetOwner(nullptr, b);
    cPxBodyPhysics* heavy = Body("Heavy", ragA, 4);
    cPxBodyPhysics* light = Body("Light", ragB, 1);
    c.LockTimer = 3.0f;
    c.BlockOnHotSpot(heavy);
    EXPECT_EQ(c.GetLockTarget(), a);
    EXPECT_EQ(c.GetHotSpot(), heavy);
    EXPECT_EQ(c.LockTimer, 3.0f);
    // The lock and spot expected after trying the light body while the heavy one is held. At skill
    // 0 the damage of 4 beats 1 and nothing changes; at skill 1 the lighter body takes over, and
    // the lock moves to its owner b.
    struct Case {
        int skill;
        cEntity* lock;
        cEntity* spot;
    } cases[] = {{0, a, heavy}, {1, b, light}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.skill);
        // Puts the hot spot on the heavy body again, so each case starts from the same state.
        c.BlockOnHotSpot(heavy);
        GameSkillVar()->SetValue(t.skill);
        c.BlockOnHotSpot(light);
        EXPECT_EQ(c.GetLockTarget(), t.lock);
        EXPECT_EQ(c.GetHotSpot(), t.spot);
    }
    // At this skill a lighter body may replace the current one, so the refusal below comes from
    // the missing ragdoll and not from the damage comparison.
    GameSkillVar()->SetValue(1);
    // A body without a ragdoll is no hot spot.
    c.BlockOnHotSpot(Make("Plain"));
    EXPECT_EQ(c.GetHotSpot(), light);
    // The lock point is the hot spot while it belongs to the target.
    V3D p(10, 20, 30);
    // The qualified name calls the base class version directly, bypassing any override in the body
    // class.
    light->cEntity::SetPosition(p);
    EXPECT_EQ(c.GetLockPoint().y, 20.0f);
    // The ragdoll now belongs to a while the lock target is still b. GetLockPoint finds the
    // mismatch and drops the hot spot, so it is called here for that effect and its result is
    // ignored.
    ragB->SetOwner(nullptr, a);
    c.GetLockPoint();
    EXPECT_EQ(c.GetHotSpot(), nullptr);
}

} // namespace
