// The collision capsule of living entities: radius rules, script members,
// touch and clip tests through the entity, and the separation of two bodies.
#include "World/WorldTestUtil.h"
#include "character/HitParts/CollisionCapsule.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>

namespace {

struct sCollide {
    cEntity* other;
    cEntity* owner;
    V3D point, normal;
};
std::vector<sCollide>& Collisions() {
    static std::vector<sCollide> list;
    return list;
}
void RecordCollide(cEntity* other, cEntity* owner, const V3D& point, const V3D& normal) {
    Collisions().push_back({other, owner, point, normal});
}

class CollisionCapsuleTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        InstallWalkCharClass();
        saved = CollisionCapsuleHooks();
        Collisions().clear();
    }
    void TearDown() override {
        CollisionCapsuleHooks() = saved;
        WorldTest::TearDown();
    }
    cWalkCharEntity* Walker(const char* name, const V3D& p, float radius, float hi = 0, float lo = 0) {
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name, p.x, p.y, p.z, EntityType::WalkChar));
        w->GetCapsule().SetRadius(radius);
        w->GetCapsule().SetHiCapsule(hi);
        w->GetCapsule().SetLoCapsule(lo);
        return w;
    }
    static sCollisionCapsule Capsule(float radius, float hi, float lo) {
        sCollisionCapsule c;
        c.SetRadius(radius);
        c.SetHiCapsule(hi);
        c.SetLoCapsule(lo);
        return c;
    }
    sCollisionCapsuleHooks saved;
};

void ExpectCapsuleNear(const V3D& a, const V3D& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(CollisionCapsuleTest, RadiusRulesAndScriptMembers) {
    sCollisionCapsule c;
    EXPECT_EQ(c.Owner, nullptr);
    EXPECT_FALSE(c.Enabled);
    c.SetRadius(-5);
    EXPECT_TRUE(c.Enabled);
    EXPECT_FALSE(c.TouchTest(nullptr, V3D(), 100, nullptr)) << "a negative radius is no body";
    V3D to(0, 0, 100);
    EXPECT_FALSE(c.ClipSegment(V3D(0, 0, -100), &to));
    c.SetRadius(0);
    EXPECT_FALSE(c.Enabled);

    // Through the living entity's members: writing the radius drops the height.
    cWalkCharEntity* w = Walker("W", V3D(), 30);
    double v = 80;
    ASSERT_TRUE(w->AccessFloat("HiCapsule", &v, true));
    v = 40;
    ASSERT_TRUE(w->AccessFloat("LoCapsule", &v, true));
    EXPECT_EQ(w->GetCapsule().HiCapsule, 80.0f);
    v = 45;
    ASSERT_TRUE(w->AccessFloat("VRadius", &v, true));
    EXPECT_EQ(w->GetCapsule().HiCapsule, 0.0f);
    EXPECT_EQ(w->GetCapsule().LoCapsule, 0.0f);
    ASSERT_TRUE(w->AccessFloat("VRadius", &v, false));
    EXPECT_EQ(v, 45.0);
    EXPECT_EQ(w->GetCapsule().Owner, w);
}

TEST_F(CollisionCapsuleTest, TouchAndClipThroughTheEntity) {
    cWalkCharEntity* tall = Walker("Tall", V3D(0, 100, 0), 20, 50, 50);
    cWalkCharEntity* ball = Walker("Ball", V3D(500, 100, 0), 20);
    struct Case {
        const char* what;
        cWalkCharEntity* who;
        V3D point;
        float extra;
        bool touch;
    };
    const Case cases[] = {
        // Equal lengths: the touch test sees the sphere at the centre.
        {"above the centre by 40", tall, V3D(0, 140, 0), 0, false},
        {"beside the centre", tall, V3D(15, 100, 0), 0, true},
        {"extra radius reaches", tall, V3D(30, 100, 0), 15, true},
        {"sphere body", ball, V3D(500, 119, 0), 0, true},
        {"sphere body, out of reach", ball, V3D(500, 121, 0), 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.who->TestSphereOverlap(nullptr, c.point, c.extra, nullptr), c.touch) << c.what;
    // A swept sphere passing the body touches it.
    const V3D end(600, 100, 30);
    EXPECT_TRUE(ball->TestSphereOverlap(nullptr, V3D(400, 100, 30), 15, &end));

    // The clip test treats the same body as a capsule: the wall at 40 above.
    V3D to(-100, 140, 0);
    EXPECT_TRUE(tall->CollideSegment(V3D(100, 140, 0), &to));
    ExpectCapsuleNear(to, V3D(20, 140, 0));
    // Over the top cap.
    to = V3D(0, 155, 0);
    EXPECT_TRUE(tall->CollideSegment(V3D(0, 300, 0), &to));
    ExpectCapsuleNear(to, V3D(0, 170, 0));
    // A miss leaves the end.
    to = V3D(-100, 300, 0);
    EXPECT_FALSE(tall->CollideSegment(V3D(100, 300, 0), &to));
    ExpectCapsuleNear(to, V3D(-100, 300, 0));
    // A movement that starts inside a spherical body stops at its start.
    to = V3D(700, 100, 0);
    EXPECT_TRUE(ball->CollideSegment(V3D(505, 100, 0), &to));
    ExpectCapsuleNear(to, V3D(505, 100, 0));
}

TEST_F(CollisionCapsuleTest, TouchTellsTheOtherEntityWithTheAxisNormal) {
    CollisionCapsuleHooks().collide = &RecordCollide;
    cWalkCharEntity* body = Walker("Body", V3D(0, 0, 0), 30, 60, 40);
    cWalkCharEntity* prober = Walker("Prober", V3D(0, 0, 200), 10);
    ASSERT_TRUE(body->TestSphereOverlap(prober, V3D(0, 20, 0), 5, nullptr));
    ASSERT_EQ(Collisions().size(), 1u);
    EXPECT_EQ(Collisions()[0].other, prober);
    EXPECT_EQ(Collisions()[0].owner, body);
    ExpectCapsuleNear(Collisions()[0].normal, V3D(0, 1, 0));
    ExpectCapsuleNear(Collisions()[0].point, V3D(0, 30, 0));
    // Off the axis the normal points from the axis to the point.
    ASSERT_TRUE(body->TestSphereOverlap(prober, V3D(20, 50, 0), 5, nullptr));
    ExpectCapsuleNear(Collisions()[1].normal, V3D(1, 0, 0));
    // No prober, or a query that does not notify: only the answer.
    EXPECT_TRUE(body->TestSphereOverlap(nullptr, V3D(20, 50, 0), 5, nullptr));
    CollisionCapsuleHooks().queryNotifies = [] { return false; };
    EXPECT_TRUE(body->TestSphereOverlap(prober, V3D(20, 50, 0), 5, nullptr));
    EXPECT_EQ(Collisions().size(), 2u);
}

TEST_F(CollisionCapsuleTest, SeparateSetsTheFacingPointsApart) {
    const sCollisionCapsule a = Capsule(60, 90, 90), b = Capsule(60, 90, 90);
    struct Case {
        const char* what;
        V3D p, q;
        bool horizontal;
        V3D expected;
    };
    const Case cases[] = {
        {"side by side, full", V3D(100, 0, 0), V3D(0, 0, 0), false, V3D(121, 0, 0)},
        {"side by side, horizontal", V3D(0, 5, 100), V3D(0, 0, 0), true, V3D(0, 5, 121)},
        {"too far apart comes closer", V3D(300, 0, 0), V3D(0, 0, 0), true, V3D(121, 0, 0)},
        {"same spot, full: along +x", V3D(7, 3, 9), V3D(7, 3, 9), false, V3D(128, 3, 9)},
        {"same spot, horizontal: stays", V3D(7, 3, 9), V3D(7, 3, 9), true, V3D(7, 3, 9)},
        // A stands on B: A's bottom (200 - 90) faces B's top (90), 20 apart on one vertical.
        {"on top, full", V3D(0, 200, 0), V3D(0, 0, 0), false, V3D(0, 90 + 121 + 90, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        V3D p = c.p;
        a.Separate(&p, c.q, b, c.horizontal);
        ExpectCapsuleNear(p, c.expected);
    }
    // No body on either side: nothing moves.
    V3D p(10, 0, 0);
    a.Separate(&p, V3D(), Capsule(0, 0, 0), false);
    ExpectCapsuleNear(p, V3D(10, 0, 0));
}

TEST_F(CollisionCapsuleTest, ClosestAxisPoint) {
    ExpectCapsuleNear(sCollisionCapsule::ClosestAxisPoint(V3D(5, 500, 5), 50, 20, V3D(0, 100, 0)), V3D(0, 150, 0));
    ExpectCapsuleNear(sCollisionCapsule::ClosestAxisPoint(V3D(5, -500, 5), 50, 20, V3D(0, 100, 0)), V3D(0, 80, 0));
    ExpectCapsuleNear(sCollisionCapsule::ClosestAxisPoint(V3D(5, 110, 5), 50, 20, V3D(0, 100, 0)), V3D(0, 110, 0));
    ExpectCapsuleNear(sCollisionCapsule::ClosestAxisPoint(V3D(5, 500, 5), 50, 50, V3D(0, 100, 0)), V3D(0, 100, 0));
}

// The world skips an entity whose overlap bounds a box's sphere misses, so
// every touch must lie inside them: capsules of unequal, equal (a sphere at
// the centre) and crossed lengths, and none at all, probed on a grid round
// their ends.
TEST_F(CollisionCapsuleTest, EveryTouchLiesInsideTheOverlapBounds) {
    struct Case {
        const char* what;
        float radius, hi, lo;
    };
    const Case cases[] = {
        {"tall", 20, 80, 30}, {"equal lengths", 20, 50, 50}, {"crossed lengths", 20, -60, 20}, {"sphere", 25, 0, 0},
        {"no body", 0, 40, 10},
    };
    int touches = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cWalkCharEntity* w = Walker(c.what, V3D(300, 100, -200), c.radius, c.hi, c.lo);
        V3D min, max;
        ASSERT_TRUE(w->GetSphereOverlapBounds(&min, &max));
        int outside = 0;
        for (float extra : {0.0f, 7.5f})
            for (float y = -40; y <= 240; y += 2.5f)
                for (float x = 240; x <= 360; x += 2.5f) {
                    const V3D p(x, y, -200 + 0.5f * (x - 300));
                    if (!w->TestSphereOverlap(nullptr, p, extra, nullptr))
                        continue;
                    ++touches;
                    const bool inside = p.x >= min.x - extra && p.x <= max.x + extra && p.y >= min.y - extra &&
                                        p.y <= max.y + extra && p.z >= min.z - extra && p.z <= max.z + extra;
                    outside += inside ? 0 : 1;
                }
        EXPECT_EQ(outside, 0);
    }
    EXPECT_GT(touches, 0);
}

} // namespace
