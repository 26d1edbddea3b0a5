// The Bezier entity's path, parent and waits, and the circular wave's
// life, front band, jump rule, parent and bodies.
#include "Entities/BezierEntity.h"
#include "Entities/CircularWaveEntity.h"
#include "LevelMachineryTestUtil.h"
#include "PhysX/PhysicsScene.h"

#include <cmath>

namespace {

class BezierTest : public MachineryTest {
protected:
    // Builds the path through the script calls, with a signature string and the arguments as text,
    // so the parsing of the numbers is tested too. Each point must be accepted with a return of 0.
    CBezierEntity* Path(const char* name, std::vector<V3D> points, float seconds) {
        auto* b = Create<CBezierEntity>(name, EntityType::BezierEntity);
        for (const V3D& p : points)
            EXPECT_EQ(
                Call(b, "AddControlPoint", "fff", {std::to_string(p.x), std::to_string(p.y), std::to_string(p.z)}), 0);
        Call(b, "SetTotalTime", "f", {std::to_string(seconds)});
        return b;
    }
    static V3D At(cEntity* e) {
        V3D p;
        e->GetPosition(&p);
        return p;
    }
};

TEST_F(BezierTest, TravelsTheCurveCarryingItsParent) {
    // Halfway along, x = 0.5 * 100 + 0.25 * 100 = 75 and z = 0.25 * 100 = 25. At 0.04 s a step,
    // half of the 2 s path takes about 25 steps.
    CBezierEntity* b = Path("Path", {V3D(0, 0, 0), V3D(100, 0, 0), V3D(100, 0, 100)}, 2.0f);
    cObjEntity* prop = Create<cObjEntity>("Crate", EntityType::Obj, 500, 0, 0);
    cBaseScriptType* parent = prop;
    ASSERT_TRUE(b->AccessObject("oParent", &parent, true));
    int steps = 0;
    // The step limit ends the loop if the path makes no progress, so that the test fails instead
    // of hanging.
    while (b->GetProgress() < 0.5f && steps < 100) {
        world->Update(0.04f);
        ++steps;
    }
    EXPECT_NEAR(steps * 0.04f, 1.0f, 0.05f);
    EXPECT_NEAR(At(b).x, 75.0f, 3.0f);
    EXPECT_NEAR(At(b).z, 25.0f, 3.0f);
    // The crate began at x = 500. It is put exactly on the path's position and keeps no offset.
    EXPECT_EQ(At(prop), At(b));
    // Deleted at the end of the step in which the path ends.
    while (world->FindEntity("Path") && steps < 200) {
        world->Update(0.04f);
        ++steps;
    }
    // The path entity is gone by now, so its pointer may no longer be used; that is why the loop
    // looks it up by name. The crate outlives it and rests on the last point.
    EXPECT_NEAR(steps * 0.04f, 2.0f, 0.1f);
    EXPECT_EQ(At(prop), V3D(100, 0, 100));
}

TEST_F(BezierTest, FourthPointIsTheEndAndPauseHolds) {
    // Only the first three points shape the curve. The entity runs toward (100, 0, 100) and is
    // then placed on the fourth point when the time is up.
    CBezierEntity* b = Path("Path", {V3D(0, 0, 0), V3D(100, 0, 0), V3D(100, 0, 100), V3D(200, 0, 200)}, 1.0f);
    // Without this the entity would be deleted at the end, and its position and enabled state
    // could not be read afterwards.
    b->SetDeleteAtEnd(false);
    Steps(10, 0.04f);
    SetBoolean(b, "bEnabled", false);
    const V3D held = At(b);
    Steps(10, 0.04f);
    EXPECT_EQ(At(b), held);
    SetBoolean(b, "bEnabled", true);
    V3D last;
    for (int i = 0; i < 40 && b->IsEnabled(); ++i) {
        // Taken before the step, so after the loop it holds the last place on the curve and not
        // the jump to the fourth point. One step short of the end, t = 0.96, z is 100 * 0.9216 =
        // 92.2, hence the tolerance of 8.
        last = At(b);
        world->Update(0.04f);
    }
    EXPECT_NEAR(last.x, 100.0f, 8.0f);
    EXPECT_NEAR(last.z, 100.0f, 8.0f);
    EXPECT_EQ(At(b), V3D(200, 0, 200));
}

TEST_F(BezierTest, WaitsForThreePointsAndZeroTimeEnds) {
    // Starts with one point and no duration. While points are missing the entity waits and stays
    // enabled even though its time is zero, and three steps give only one warning.
    CBezierEntity* b = Path("Path", {V3D(10, 0, 0)}, 0.0f);
    b->SetDeleteAtEnd(false);
    Steps(3, 0.04f);
    EXPECT_EQ(CountLines("WARNING : BezierEntity 'Path' waits for three control points (has 1)\n"), 1);
    EXPECT_TRUE(b->IsEnabled());
    Call(b, "AddControlPoint", "fff", {"20", "0", "0"});
    Call(b, "AddControlPoint", "fff", {"30", "0", "0"});
    // With the third point present, a zero duration ends the path in a single step, on the last
    // point and without a progress that is not a number.
    Steps(1, 0.04f);
    EXPECT_FALSE(b->IsEnabled());
    EXPECT_EQ(At(b), V3D(30, 0, 0));
    EXPECT_FALSE(std::isnan(b->GetProgress()));

    // A method without a signature exists; an object that is no entity is no parent.
    EXPECT_EQ(b->CallFunction("AddControlPoint", nullptr, nullptr), 1);
    cEntity* crate = Create<cObjEntity>("Crate", EntityType::Obj);
    cBaseScriptType* parent = crate;
    ASSERT_TRUE(b->AccessObject("oParent", &parent, true));
    // A plain script object is refused, and the read below shows that the crate is still the
    // parent.
    cBaseScriptType notEntity;
    parent = &notEntity;
    EXPECT_FALSE(b->AccessObject("oParent", &parent, true));
    ASSERT_TRUE(b->AccessObject("oParent", &parent, false));
    EXPECT_EQ(parent, crate);
}

class WaveTest : public MachineryTest {
protected:
    cCircularWaveEntity* Wave(const char* name = "Wave") {
        auto* w = Create<cCircularWaveEntity>(name, EntityType::CircularWave);
        // Each hit calls this handler. Take returns the recorded calls, as text such as
        // "Hit:obj,obj".
        SetText(w, "OnHit", "!THit");
        return w;
    }
    cWalkCharEntity* Standing(const char* name, float x) {
        cWalkCharEntity* c = Walker(name, x, 0, 0);
        SetNumber(c, "VRadius", 30);
        c->SetCollisionMask(0x10);
        // Comes last, after the radius and the mask have been set.
        c->UpdateInCollisionGrid();
        return c;
    }
};

// The wave grows at 600 units a second, 24 in each step, up to 5000, so it lives about 8.3 s. The
// target at 1000 is hit again in each step while it is inside the front band.
TEST_F(WaveTest, LivesAboutEightSecondsAndHitsInTheFrontBand) {
    cCircularWaveEntity* w = Wave();
    Standing("Target", 1000);
    std::vector<float> hitAt;
    int steps = 0;
    while (world->FindEntity("Wave") && steps < 400) {
        // Read before the update, because the wave may be deleted in it. The distance at the hit
        // is then worked out as this value plus one step.
        const float before = w->GetCurrentDistance();
        world->Update(0.04f);
        ++steps;
        if (!Take().empty())
            hitAt.push_back(before + 600.0f * 0.04f);
    }
    EXPECT_NEAR(steps * 0.04f, 5000.0f / 600.0f, 0.1f);
    ASSERT_FALSE(hitAt.empty());
    // The earliest hit is when the front touches the target's radius, 1000 - 30 = 970, less one
    // step of 24. The latest is 100 past its centre, plus one step.
    EXPECT_GE(hitAt.front(), 1000.0f - 30.0f - 24.0f);
    EXPECT_LE(hitAt.back(), 1100.0f + 24.0f);
    EXPECT_GE(hitAt.size(), 4u);
    // Hits one step apart show that no step inside the band was skipped.
    for (size_t i = 1; i < hitAt.size(); ++i)
        EXPECT_NEAR(hitAt[i] - hitAt[i - 1], 24.0f, 0.01f);
    // Reading the handler is the entity's business, not the bound function.
    cCircularWaveEntity* fresh = Wave("Fresh");
    const char* text = nullptr;
    const bool read = fresh->AccessString("OnHit", &text, false);
    EXPECT_TRUE(!read || std::string(text ? text : "") != "!THit");
}

TEST_F(WaveTest, JumpersParentAndBodies) {
    struct Case {
        bool jumping;
        const char* force;
        bool jumpable;
        bool hit;
    };
    // A jumper escapes a jumpable wave. ForceIsJumping overrides the real state both ways: "No"
    // gets a jumper hit and "Yes" spares one who stands. A wave that is not jumpable hits the
    // jumper too.
    const Case cases[] = {{false, nullptr, true, true},
                          {true, nullptr, true, false},
                          {true, "No", true, true},
                          {false, "Yes", true, false},
                          {true, nullptr, false, true}};
    for (const Case& c : cases) {
        cCircularWaveEntity* w = Wave("W");
        w->jumpable = c.jumpable;
        cWalkCharEntity* ch = Standing("C", 0);
        ch->isFalling = c.jumping ? 1 : 0; // the state itself: SetFalling needs an action controller
        cActCtrl ctrl;
        if (c.force)
            ctrl.trackInfo.push_back({"ForceIsJumping", c.force});
        SetEntityActCtrl(ch, &ctrl);
        // With the character at the centre, a front at 50 has already reached it but still has it
        // inside the band, so only the jump rule decides.
        SetNumber(w, "fCurrentDistance", 50);
        EXPECT_EQ(w->TestCharacter(ch), c.hit) << c.jumping << " " << (c.force ? c.force : "-") << " " << c.jumpable;
        // The controller is a local of this loop, so it has to be detached before it goes out of
        // scope.
        SetEntityActCtrl(ch, nullptr);
        // As the wave's parent the same character is never hit, even in the cases that hit it a
        // moment ago.
        cBaseScriptType* parent = ch;
        ASSERT_TRUE(w->AccessObject("Parent", &parent, true));
        EXPECT_FALSE(w->TestCharacter(ch));
        ch->Delete();
        w->Delete();
        // The deletions take effect at the end of a step. It has to run before the next case
        // creates entities with the same names.
        Steps(1, 0.01f);
    }

    // The parent is a reference: a deleted parent leaves none behind.
    cCircularWaveEntity* w = Wave("W2");
    cWalkCharEntity* guard = Standing("Guard", 0);
    cBaseScriptType* parent = guard;
    ASSERT_TRUE(w->AccessObject("Parent", &parent, true));
    guard->Delete();
    Steps(1, 0.01f);
    EXPECT_EQ(w->GetParent(), nullptr);
    // Lets the wave go on after its parent is gone, to show that it runs without one.
    Steps(3, 0.04f);
}

// A physics body: a living entity answering the body type.
class WaveBody : public cWithLifeEntity {
public:
    WaveBody(const char* name, float x) : cWithLifeEntity(name, x, 0, 0) {
        double r = 30;
        AccessFloat("VRadius", &r, true);
        SetCollisionMask(0x100);
        UpdateInCollisionGrid();
    }
    ~WaveBody() override { ForgetBodyMotion(this); }
    // Adds the body type to those of a living entity, so the object answers to both.
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::PxBodyPhysics || cWithLifeEntity::IsTypeHash(hash);
    }
};

TEST_F(WaveTest, BodiesOnlyWithCheckPhysics) {
    cCircularWaveEntity* w = Wave();
    new WaveBody("Barrel", 200);
    // Twelve steps of 24 carry the front 288 units, past the barrel at 200, without a hit while
    // bCheckPhysics is off.
    Steps(12, 0.04f);
    EXPECT_TRUE(Take().empty());
    // Puts the front back before the barrel. One step takes it from 150 to 174, past the barrel's
    // near edge at 200 - 30 = 170, so exactly one hit is expected.
    SetNumber(w, "fCurrentDistance", 150);
    SetBoolean(w, "bCheckPhysics", true);
    Steps(1, 0.04f);
    EXPECT_EQ(Take(), std::vector<std::string>{"Hit:obj,obj"});
}

} // namespace
