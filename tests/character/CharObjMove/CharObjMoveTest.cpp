// The timed object mover: easing, the capture step, the end call, turns the
// short way, the view angles of a walking character, the follow-the-model
// mode, and the object entity's script members over it.
#include "Entities/ObjEntity.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "World/ObjEntityServices.h"
#include "World/WorldTestUtil.h"
#include "character/CharObjMove/CharObjMove.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>

namespace {

const float kPi = 3.14159265f;

std::vector<std::string>& Ends() {
    static std::vector<std::string> list;
    return list;
}
// Reads the first argument of the end call, which the tests expect to be the name of the moved
// body.
void RecordEnd(cAbstractFile* args) {
    char name[128];
    args->ReadString(name, sizeof name);
    Ends().push_back(name);
}
// Registration takes the address of the entry, so the entry lives in a static object that lasts as
// long as the program. Its constructor registers the native before the first test runs.
struct Natives {
    NativeScriptFuncEntry entry;
    Natives() { RegisterNativeScriptFunc(&entry, "TestObjMoveEnd", &RecordEnd); }
} g_natives;

// An entity as the mover sees it.
class Body : public ICharObjMoveBody {
public:
    V3D MoveBodyPosition() const override { return pos; }
    V3D MoveBodyVelocity() const override { return vel; }
    V3D MoveBodyAngles() const override { return ang; }
    V3D MoveBodyAngularVelocity() const override { return angVel; }
    void MoveBodyWrite(const V3D& p, const V3D& v, const V3D& a, const V3D& w) override {
        pos = p;
        vel = v;
        ang = a;
        angVel = w;
    }
    const char* MoveBodyName() const override { return "Body"; }
    // Fills both outputs in either case; the result alone says whether the body has view angles to
    // be used.
    bool MoveBodyViewAngles(V3D* a, V3D* r) const override {
        *a = view;
        *r = viewVel;
        return walker;
    }
    void MoveBodySetViewAngles(const V3D& a, const V3D& r) override {
        view = a;
        viewVel = r;
    }
    float MoveBodyModelWeight() const override { return weight; }
    V3D MoveBodyModelPosition() const override { return model; }
    // Sets the position and leaves velocity and angles alone, unlike MoveBodyWrite, which replaces
    // all four.
    void MoveBodyPlace(const V3D& p) override { pos = p; }

    V3D pos, vel, ang, angVel, view, viewVel, model;
    bool walker = false;
    float weight = 0.0f;
};

void ExpectNear(const V3D& a, const V3D& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class CharObjMoveTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Ends().clear();
    }
    // Call it after StartMove, which leaves OnEnd bound to the built-in end; this binding replaces
    // that one.
    void RecordEnds(sCharObjMove& m) { m.OnEnd.SetFunc("!TestObjMoveEnd"); }
    // The world clock advances first, so the entity's update runs with dt as the time that has
    // passed.
    void Step(cObjEntity* o, float dt) {
        world->GetTimer().Update(dt);
        o->Update();
    }
};

TEST(CharObjMoveEase, Table) {
    struct Case {
        int type;
        float e, expected;
    };
    // Type 3 agrees with 3e² - 2e³: at 0.25 that is 0.1875 - 0.03125 = 0.15625. Type 4 reaches 1
    // at 0.8 and stays there. Types 7 and -1 have no curve and return the input, as type 0 does.
    const Case cases[] = {
        {0, 0.3f, 0.3f},     {1, 0.5f, 0.375f}, {2, 0.5f, 0.625f}, {3, 0.25f, 0.15625f},
        {4, 0.4f, 0.7f},     {4, 0.8f, 1.0f},   {4, 0.9f, 1.0f},   {7, 0.6f, 0.6f},
        {-1, 0.6f, 0.6f},    {1, 1.0f, 1.0f},   {2, 0.0f, 0.0f},   {3, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(sCharObjMove::Ease(c.type, c.e), c.expected, 1e-5f) << c.type << " at " << c.e;
}

TEST_F(CharObjMoveTest, OneSecondInQuarterSteps) {
    Body b;
    b.vel = V3D(7, 0, 0);
    sCharObjMove m;
    m.StartMove(b, 0, 1.0f, V3D(100, 0, 0));
    EXPECT_TRUE(m.OnEnd.IsSet()) << "bound to the built-in end";
    RecordEnds(m);
    // The first update after a start only captures where the body stands. Its 0.25 s does not
    // count towards the move, so a move of one second takes five of these updates.
    m.Update(b, 0.25f);
    ExpectNear(b.pos, V3D());
    ExpectNear(b.vel, V3D(7, 0, 0)); // the capture step keeps the velocity
    // A quarter of 100 units per update, which over 0.25 s is a speed of 100. The first entry
    // belongs to the second update, hence the i + 2 in the message.
    const float expected[] = {25, 50, 75, 100};
    for (int i = 0; i < 4; ++i) {
        // Checked before each update, so an end call that comes earlier than the fifth update
        // fails here.
        EXPECT_TRUE(Ends().empty()) << "update " << i + 2;
        m.Update(b, 0.25f);
        EXPECT_NEAR(b.pos.x, expected[i], 1e-3f);
        EXPECT_NEAR(b.vel.x, 100.0f, 1e-2f);
    }
    ASSERT_EQ(Ends().size(), 1u);
    EXPECT_EQ(Ends()[0], "Body");
    EXPECT_TRUE(m.IsFinished());
    // The recorder leaves the mover on: it holds the target with no speed.
    b.pos = V3D(3, 3, 3);
    m.Update(b, 0.25f);
    ExpectNear(b.pos, V3D(100, 0, 0));
    ExpectNear(b.vel, V3D());
    EXPECT_EQ(Ends().size(), 1u);
}

TEST_F(CharObjMoveTest, StartsAndStops) {
    Body b;
    sCharObjMove m;
    m.EaseType = 3;
    // With no time the target and the easing are still stored, 2 replacing 3, but the mover stays
    // off and the next update leaves the body at the origin.
    m.StartMove(b, 2, 0.0f, V3D(5, 5, 5));
    EXPECT_FALSE(m.Active);
    EXPECT_EQ(m.TargetPos, V3D(5, 5, 5));
    EXPECT_EQ(m.EaseType, 2);
    m.Update(b, 0.1f);
    ExpectNear(b.pos, V3D());

    // Stopped mid-move: no end call, the entity stays where it is.
    m.StartMove(b, 0, 1.0f, V3D(100, 0, 0));
    RecordEnds(m);
    // The capture step takes this 0.1 s, so the next update alone counts: 0.5 of 1.0 s puts the
    // body at 50 of 100.
    m.Update(b, 0.1f);
    m.Update(b, 0.5f);
    // Setting the time to zero returns false and stops the mover, so the update after it must not
    // add to the 50.
    EXPECT_FALSE(m.SetMoveTime(0.0f));
    m.Update(b, 0.5f);
    EXPECT_NEAR(b.pos.x, 50.0f, 1e-3f);
    EXPECT_TRUE(Ends().empty());

    // Easing 4 is at the target at 80 % and holds it.
    b = Body();
    m.StartMove(b, 4, 1.0f, V3D(0, 0, 80));
    m.Update(b, 0.1f);
    // After the capture step, eight updates of 0.1 s reach 0.8, where easing 4 already gives 1, so
    // z is at the full 80. One more update moves nothing and the measured speed falls to zero.
    for (int i = 0; i < 8; ++i)
        m.Update(b, 0.1f);
    EXPECT_NEAR(b.pos.z, 80.0f, 1e-3f);
    m.Update(b, 0.1f);
    EXPECT_NEAR(b.pos.z, 80.0f, 1e-3f);
    EXPECT_NEAR(b.vel.z, 0.0f, 1e-3f);
}

TEST_F(CharObjMoveTest, TurnsTheShortWayAndKeepsRatesOnAPausedClock) {
    Body b;
    b.ang = V3D(0, 170 * kPi / 180, 0);
    sCharObjMove m;
    // From 170 to -170 degrees the short way is 20 degrees forward through 180, not 340 back.
    m.StartMoveAng(0, 1.0f, V3D(), V3D(0, -170 * kPi / 180, 0));
    m.Update(b, 0.5f);
    EXPECT_FALSE(m.UseViewAng) << "not a walking character: the body's angles";
    m.Update(b, 0.5f);
    // Half the time has passed, so the body has turned 10 degrees and faces 180. The sign is
    // dropped because 180 and -180 are the same heading.
    EXPECT_NEAR(std::fabs(b.ang.y), kPi, 1e-3f);
    // 10 degrees in 0.5 s is 20 degrees per second, about 0.349 in radians.
    EXPECT_NEAR(b.angVel.y, 10 * kPi / 180 / 0.5f, 1e-3f);
    // A paused clock: nothing to measure over, the rates stay.
    b.vel = V3D(1, 2, 3);
    // Rates are movement divided by time, and a step of zero would make them infinite or NaN. The
    // velocity set by hand must therefore come through unchanged.
    m.Update(b, 0.0f);
    ExpectNear(b.vel, V3D(1, 2, 3));
    EXPECT_NEAR(b.angVel.y, 10 * kPi / 180 / 0.5f, 1e-3f);
    EXPECT_TRUE(std::isfinite(b.pos.x));
}

TEST_F(CharObjMoveTest, ViewAnglesCarryThePitch) {
    Body b;
    b.walker = true;
    sCharObjMove m;
    m.StartMoveAng(0, 0.5f, V3D(), V3D(30 * kPi / 180, 0, 0.4f));
    // One capture step and two updates of 0.25 s complete the move of 0.5 s.
    for (int i = 0; i < 3; ++i)
        m.Update(b, 0.25f);
    EXPECT_TRUE(m.UseViewAng);
    ExpectNear(b.ang, V3D());
    ExpectNear(b.view, V3D(30 * kPi / 180, 0, 0)); // the view pitches, roll is dropped

    // The character's view is what the service reads and writes.
    InstallWalkCharClass();
    auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity("W", 0, 0, 0, EntityType::WalkChar));
    w->SetJustViewAng(V3D(0.1f, 0.2f, 0));
    w->ViewAngVel = V3D(1, 2, 0);
    const sObjEntityServices& s = ObjEntityServices();
    V3D a, r;
    ASSERT_TRUE(s.walkCharViewAngles(w, &a, &r));
    ExpectNear(a, V3D(0.1f, 0.2f, 0));
    ExpectNear(r, V3D(1, 2, 0));
    s.walkCharSetViewAngles(w, V3D(0.5f, 0.6f, 0), V3D(3, 4, 0));
    ExpectNear(w->GetViewAng(), V3D(0.5f, 0.6f, 0));
    ExpectNear(w->GetViewAngVel(), V3D(3, 4, 0));
    // An object entity has no view of this kind, and the service says so by returning false.
    EXPECT_FALSE(s.walkCharViewAngles(world->CreateEntity("O", 0, 0, 0, EntityType::Obj), &a, &r));
}

TEST_F(CharObjMoveTest, FollowsTheModelWhileItsMoverCarriesIt) {
    Body b;
    b.weight = 1.0f;
    b.model = V3D(10, 20, 30);
    sCharObjMove m;
    // This mode needs no StartMove: the two flags are set by hand, and the position is taken from
    // the model while its weight is 1.
    m.LogicToModel = m.Active = true;
    RecordEnds(m);
    m.Update(b, 0.1f);
    ExpectNear(b.pos, V3D(10, 20, 30));
    EXPECT_TRUE(m.Active);
    // At a weight of 0.5 the model no longer carries the body fully and the mode ends. The
    // recorder does not touch the mover, so the cleared flags are the mover's own work.
    b.weight = 0.5f;
    m.Update(b, 0.1f);
    EXPECT_FALSE(m.Active);
    EXPECT_FALSE(m.LogicToModel);
    EXPECT_EQ(Ends().size(), 1u);
}

TEST_F(CharObjMoveTest, ScriptMembersOfTheObjectEntity) {
    auto* o = static_cast<cObjEntity*>(world->CreateEntity("Lift", 0, 0, 0, EntityType::Obj));
    o->GetSlotController().SetCountdown(0.05f);
    // The built-in end switches the mover off through the native.
    EXPECT_EQ(Call(o, "MoveMePos", "fffff", {"0", "0.1", "0", "40", "0"}), 0);
    for (int i = 0; i < 4; ++i)
        Step(o, 0.05f);
    bool active = true;
    // The last argument of the Access calls selects the direction: false reads into the variable,
    // true writes from it.
    o->AccessBool("bMoveActive", &active, false);
    EXPECT_FALSE(active);
    EXPECT_NEAR(o->GetLogicPosition().y, 40.0f, 1e-3f);
    // Bad calls change nothing.
    Call(o, "MoveMePos", "ffff", {"0", "0.1", "0", "90"});
    // One NaN among the coordinates is enough to refuse the call, just as a missing value is in
    // the call before it.
    Call(o, "MoveMePos", "fffff", {"0", "0.1", "0", "nan", "0"});
    o->AccessBool("bMoveActive", &active, false);
    EXPECT_FALSE(active);

    // "MoveSetHere" after an ended move pins the entity until it is released.
    int here = 1;
    // Holds the entity where the move ended, at y = 40. MoveTo still shifts it to x = 500, but the
    // next update puts it back, and the mover reads as active again.
    ASSERT_TRUE(o->AccessInt("MoveSetHere", &here, true));
    for (int i = 0; i < 3; ++i)
        Step(o, 0.05f);
    o->MoveTo(V3D(500, 0, 0));
    Step(o, 0.05f);
    EXPECT_NEAR(o->GetLogicPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(o->GetLogicPosition().y, 40.0f, 1e-3f);
    o->AccessBool("bMoveActive", &active, false);
    EXPECT_TRUE(active);
    // Writing 0 releases the hold, so the same MoveTo now lasts through the update.
    here = 0;
    ASSERT_TRUE(o->AccessInt("MoveSetHere", &here, true));
    o->MoveTo(V3D(500, 0, 0));
    Step(o, 0.05f);
    EXPECT_NEAR(o->GetLogicPosition().x, 500.0f, 1e-3f);
}

} // namespace
