// Object pools: the cache and its limit, fixed steps with the capped
// backlog, the distance rule, bounces and the world's table of pools.
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/DebugFont.h"
#include "World/ObjPool.h"

#include <cmath>
#include <vector>
#include "WorldTestUtil.h"

namespace {

// The level is the plane y = 0.
bool Ground(const V3D& start, const V3D& end, V3D* point, sWorldLineHit* hit, unsigned mask) {
    // A collide step in the pool must ask for the level with this exact mask, so a changed mask
    // fails in the tests that install this hook.
    EXPECT_EQ(mask, 0x40Au);
    // A start below the plane counts as free, while a start exactly on y = 0 that ends below still
    // hits, with t = 0. On a miss the end is copied unchanged, which the exact comparison of
    // colliding and plain flight relies on.
    if (end.y >= 0.0f || start.y < 0.0f) {
        *point = end;
        return false;
    }
    // From y = 1 to y = -4 this gives 1 / (1 + 4) = 0.2. The test above leaves start.y >= 0 and
    // end.y < 0, so the divisor is above zero.
    const float t = start.y / (start.y - end.y);
    *point = start + t * (end - start);
    hit->plane = V4D(0, 1, 0, 0);
    hit->point = *point;
    return true;
}

// Gives each test one pool from a fresh world, with its distance rule switched off so that time
// alone ends an element unless the test sets a limit.
class ObjPoolTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        pool = world->GetObjectPool("Models/Debris/Rock.m3d");
        pool->maxDistanceSq = 0.0f;
    }
    void TearDown() override {
        // The hook and the show variable are global and outlive the world, so they are put back
        // here or the next test would inherit them.
        SetWorldLine3DTestHook(nullptr);
        ObjectPoolShowVar() = 0;
        WorldTest::TearDown();
    }
    // Fills in every flight field before Activate, because Activate already applies the distance
    // rule to the position. The returned element may therefore be out of the active list again,
    // though its model can still be queried.
    cObjElement* Throw(V3D at, V3D velocity, float time) {
        cObjElement* e = pool->Acquire();
        e->position = at;
        e->velocity = velocity;
        e->rotation = e->angularVelocity = V3D();
        e->timeLeft = time;
        pool->Activate(e);
        return e;
    }
    cObjPool* pool = nullptr;
};

} // namespace

TEST_F(ObjPoolTest, PrefillFillsTheCacheUpToItsLimit) {
    pool->Prefill(2, 0);
    EXPECT_EQ(pool->GetCacheCount(), 2);
    // The count is a total to reach, not a number to add: 2 cached elements grow to 5, not 7.
    pool->Prefill(5, 3);
    EXPECT_EQ(pool->GetCacheCount(), 5);
    EXPECT_EQ(pool->kind, 3);
    cObjPool* other = world->GetObjectPool("Models/Debris/Dust.m3d");
    other->Prefill(2, 0);
    const sModelCounters before = ModelCounters();
    // Two are cached already, so 300 - 2 = 298 models are loaded; the cache holds 256, so 300 -
    // 256 = 44 are unloaded again.
    other->Prefill(300, 0);
    EXPECT_EQ(other->GetCacheCount(), 256);
    EXPECT_EQ(ModelCounters().loads - before.loads, 298);
    EXPECT_EQ(ModelCounters().unloads - before.unloads, 44);
    // A smaller count does not shrink the cache, but the kind is still taken over.
    pool->Prefill(0, 7);
    EXPECT_EQ(pool->kind, 7);
    EXPECT_EQ(pool->GetCacheCount(), 5);
    EXPECT_EQ(pool->GetActiveCount(), 0);
}

TEST_F(ObjPoolTest, AnElementOfOneStepLifeEndsAtTheFirstStep) {
    cObjElement* e = Throw(V3D(), V3D(), 0.05f);
    EXPECT_TRUE(e->model.IsShown());
    // 0.04 is less than the fixed step of 0.05, so nothing runs yet. The next call brings the sum
    // to 0.06, one step runs, and it uses up the whole life of 0.05.
    UpdateObjectPool(pool, 0.04f);
    EXPECT_EQ(pool->GetActiveCount(), 1);
    UpdateObjectPool(pool, 0.02f);
    EXPECT_EQ(pool->GetActiveCount(), 0);
    EXPECT_EQ(pool->GetCacheCount(), 1);
    EXPECT_FALSE(e->model.IsShown());
}

TEST_F(ObjPoolTest, ALongStepRunsOneFixedStepAndExtrapolatesTheRest) {
    pool->drag = 0.0f;
    cObjElement* e = Throw(V3D(), V3D(100, 0, 0), 10.0f);
    // One step of 0.05 moves the element to x = 5. The remaining 0.25 is cut to 0.05, and the
    // model is drawn that far ahead, at 5 + 0.05 * 100 = 10.
    UpdateObjectPool(pool, 0.3f);
    EXPECT_FLOAT_EQ(pool->GetAccumulator(), 0.05f);
    EXPECT_NEAR(e->position.x, 5.0f, 1e-4f);
    EXPECT_NEAR(e->model.GetPosition().x, 10.0f, 1e-4f);
    // The backlog is now 0.06: one step takes x to 10 and the 0.01 left over draws the model at
    // 11.
    UpdateObjectPool(pool, 0.01f);
    EXPECT_NEAR(e->position.x, 10.0f, 1e-4f);
    EXPECT_NEAR(e->model.GetPosition().x, 11.0f, 1e-3f);
    // Thrown while time is pending, an element is still drawn where it was thrown.
    cObjElement* f = Throw(V3D(0, 0, 50), V3D(100, 0, 0), 10.0f);
    UpdateObjectPool(pool, 0.0f);
    EXPECT_NEAR(f->model.GetPosition().x, 0.0f, 1e-4f);
    // A NaN time step must not reach the model's position.
    UpdateObjectPool(pool, std::nanf(""));
    EXPECT_NEAR(f->model.GetPosition().x, 0.0f, 1e-4f);
}

TEST_F(ObjPoolTest, TheDistanceRuleAndItsZero) {
    world->CreateEntity("Eye", 0, 0, 0, EntityType::Cam);
    ASSERT_EQ(world->SetCamera(0, "Eye"), 0);
    // The limit is stored squared and measured from the camera at the origin, so 200 units away is
    // refused inside Activate.
    pool->maxDistanceSq = 100.0f * 100.0f;
    cObjElement* far = Throw(V3D(200, 0, 0), V3D(), 10.0f);
    EXPECT_EQ(pool->GetActiveCount(), 0);
    EXPECT_FALSE(far->model.IsShown());
    Throw(V3D(50, 0, 0), V3D(2000, 0, 0), 10.0f);
    UpdateObjectPool(pool, 0.06f); // now at 150
    UpdateObjectPool(pool, 0.05f);
    EXPECT_EQ(pool->GetActiveCount(), 0);
    pool->maxDistanceSq = 0.0f;
    Throw(V3D(1e6f, 0, 0), V3D(), 10.0f);
    UpdateObjectPool(pool, 0.06f);
    EXPECT_EQ(pool->GetActiveCount(), 1);
}

TEST_F(ObjPoolTest, GravityDragAndTheBounce) {
    SetWorldLine3DTestHook(&Ground);
    pool->gravity = 1000.0f;
    // With drag 1 the bounce returns no speed, which leaves the element resting on the plane.
    pool->drag = 1.0f;
    pool->collide = true;
    cObjElement* e = Throw(V3D(0, 1, 0), V3D(0, -100, 0), 10.0f);
    // One step turns the angle by 20 * 0.05 = 1, and the hit flips its sign to -1.
    e->angularVelocity = V3D(20, 0, 0);
    UpdateObjectPool(pool, 0.06f);
    // Drag 1 keeps nothing after a hit (k = 0), the angles turn over.
    EXPECT_NEAR(e->position.y, 0.0f, 1e-5f);
    EXPECT_EQ(e->velocity, V3D(0, 0, 0));
    EXPECT_NEAR(e->rotation.x, -1.0f, 1e-5f);
    UpdateObjectPool(pool, 0.05f);
    EXPECT_LT(e->velocity.y, 0.0f);

    // No collide: the step is plain integration.
    pool = world->GetObjectPool("Models/Plain.m3d");
    // Throw uses the fixture's pointer, which now names this pool. SetUp cleared the limit of the
    // first pool only, so it is cleared again here.
    pool->maxDistanceSq = 0.0f;
    pool->gravity = 1000.0f;
    pool->drag = 0.5f;
    cObjElement* f = Throw(V3D(0, 100, 0), V3D(10, 0, 0), 10.0f);
    UpdateObjectPool(pool, 0.06f);
    EXPECT_NEAR(f->position.x, 0.5f, 1e-5f);
    // Gravity is added before drag: -1000 * 0.05 = -50, then times 1 - 0.5 * 0.05 = 0.975. The x
    // position above moved with the undamped speed, 10 * 0.05 = 0.5.
    EXPECT_NEAR(f->velocity.y, -50.0f * (1.0f - 0.025f), 1e-3f);
    EXPECT_NEAR(f->velocity.x, 10.0f * (1.0f - 0.025f), 1e-4f);
}

// A flying element is drawn at its stepped flight plus the remainder, to the
// bit, whichever elements around it leave the flight in the same step.
TEST_F(ObjPoolTest, EachStepPlacesTheModelAtTheSteppedFlightPlusTheRemainder) {
    pool->maxDistanceSq = 0.0f;
    pool->gravity = 980.0f;
    pool->drag = 0.3f;
    std::vector<cObjElement*> flying;
    for (int i = 0; i < 6; ++i) {
        // Every third one leaves at the second step.
        cObjElement* e = Throw(V3D(float(i), 10.0f * float(i), -3.0f), V3D(3.0f - float(i), 50.0f, 0.25f * float(i)),
                               i % 3 == 1 ? 0.08f : 10.0f);
        e->angularVelocity = V3D(0.5f * float(i), -1.0f, 2.0f);
        flying.push_back(e);
    }
    // These cover a plain step, the step in which two elements leave, a call without a step (0.043
    // pending) and a capped backlog (0.083 cut to 0.05).
    for (float dt : {0.07f, 0.06f, 0.013f, 0.09f}) {
        UpdateObjectPool(pool, dt);
        const float a = pool->GetAccumulator();
        int active = 0;
        for (cObjElement* e = pool->GetFirstActive(); e; e = e->link, ++active) {
            const V3D p = e->position + a * e->velocity;
            const V3D r = e->rotation + a * e->angularVelocity;
            EXPECT_EQ(e->model.GetPosition(), p);
            EXPECT_EQ(e->model.GetRotation(), r);
        }
        EXPECT_EQ(active, pool->GetActiveCount());
    }
    // Elements 1 and 4 had 0.08 to live: 0.03 is left after the first step and nothing after the
    // second.
    EXPECT_EQ(pool->GetActiveCount(), 4);
    EXPECT_EQ(pool->GetCacheCount(), 2);
}

// A pool that does not collide steps all three axes at once; one that
// collides but hits nothing takes the axis-by-axis step: both fly alike.
TEST_F(ObjPoolTest, TheStepWithoutCollisionFliesAsTheOneThatHitsNothing) {
    SetWorldLine3DTestHook(&Ground);
    cObjPool* colliding = world->GetObjectPool("Models/Debris/Dust.m3d");
    std::vector<cObjElement*> plain, tested;
    for (cObjPool* p : {pool, colliding}) {
        p->maxDistanceSq = 0.0f;
        p->gravity = 980.0f;
        p->drag = 0.3f;
        p->collide = p == colliding;
        for (int i = 0; i < 4; ++i) {
            cObjElement* e = p->Acquire();
            // High enough that no step reaches the ground.
            e->position = V3D(1.5f * float(i), 1e6f + float(i), -2.0f);
            e->velocity = V3D(3.0f - float(i), 40.0f * float(i), 0.125f);
            e->rotation = V3D(0.25f, -float(i), 3.0f);
            e->angularVelocity = V3D(0.5f * float(i), -1.0f, 7.0f);
            e->timeLeft = 10.0f;
            p->Activate(e);
            (p == colliding ? tested : plain).push_back(e);
        }
    }
    for (float dt : {0.07f, 0.06f, 0.013f, 0.09f, 0.051f}) {
        UpdateObjectPool(pool, dt);
        UpdateObjectPool(colliding, dt);
        for (size_t i = 0; i < plain.size(); ++i) {
            EXPECT_EQ(plain[i]->position, tested[i]->position);
            EXPECT_EQ(plain[i]->velocity, tested[i]->velocity);
            EXPECT_EQ(plain[i]->rotation, tested[i]->rotation);
            EXPECT_EQ(plain[i]->angularVelocity, tested[i]->angularVelocity);
            EXPECT_EQ(plain[i]->model.GetPosition(), tested[i]->model.GetPosition());
            EXPECT_EQ(plain[i]->model.GetRotation(), tested[i]->model.GetRotation());
        }
    }
    // Guards against both pools standing still, which would make all the comparisons above pass.
    EXPECT_NE(plain[1]->position, V3D(1.5f, 1e6f + 1.0f, -2.0f));
}

TEST_F(ObjPoolTest, TheCacheWarningOnlyWhileElementsFly) {
    cObjElement* first = pool->Acquire();
    EXPECT_EQ(CountLines("WARN: ObjPool"), 0);
    first->timeLeft = 1.0f;
    pool->Activate(first);
    // The cache is empty while one element flies, so this Acquire has to warn; the first one, with
    // nothing active, did not.
    pool->Release(pool->Acquire());
    EXPECT_EQ(CountLines("WARN: ObjPool 'Models/Debris/Rock.m3d' exceds cache limit (dynamic memory usage)"), 1);
}

TEST_F(ObjPoolTest, TheWorldsTableAndTheDebugListing) {
    EXPECT_EQ(world->GetObjectPool("Models/Debris/Rock.m3d"), pool);
    Throw(V3D(1, 2, 3), V3D(), 1.0f);
    const int prints = DebugFontCounters().prints;
    world->DrawObjectPoolsDebug(10, 10);
    EXPECT_EQ(DebugFontCounters().prints, prints);
    ObjectPoolShowVar() = 1;
    world->DrawObjectPoolsDebug(10, 10);
    EXPECT_EQ(DebugFontCounters().prints, prints + 2);
    EXPECT_STREQ(DebugFontCounters().lastText, "Pos:(1.00,2.00,3.00) Model:(0.00,0.00,0.00) Time:1.000000 ");

    const int releases = ModelCounters().releases;
    EXPECT_FALSE(world->RemoveObjectPool("Models/Other.m3d"));
    // The one flying element's model is released with its pool. From here on the test asks the
    // world for the pool by name instead of using the old pointer.
    EXPECT_TRUE(world->RemoveObjectPool("Models/Debris/Rock.m3d"));
    EXPECT_EQ(ModelCounters().releases, releases + 1);
    EXPECT_EQ(world->GetObjectPool("Models/Debris/Rock.m3d")->GetActiveCount(), 0);
    // The world's step runs the pools.
    cObjPool* other = world->GetObjectPool("Models/Other.m3d");
    other->maxDistanceSq = 0.0f;
    cObjElement* e = other->Acquire();
    e->timeLeft = 0.01f;
    other->Activate(e);
    // The life of 0.01 ends in the single fixed step that 0.06 allows.
    world->Update(0.06f);
    EXPECT_EQ(other->GetActiveCount(), 0);
}
