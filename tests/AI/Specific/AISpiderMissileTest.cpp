// The spider's web ball: made by its hash with the sphere missile's type,
// its base values, the time-out when it tests nothing, the web hits that make
// an enemy crazy, the player in mud, the power crystal, the door search, the
// missing thrower, the ridden enemy and the debug sphere.
#include "AI/Generic/AIObject/AILineChecks.h"
#include "Engine3d/Render/DebugDraw.h"
#include "SpiderArena.h"

#include <cmath>

namespace {

// The two stubs below read these switches: a world hit on or off, and the entity in the way or
// none. SetUp resets both for each test.
bool g_worldHit = false;
cEntity* g_struck = nullptr;

// Stands in for the world's line test. The hit lies at the start of the line, on an upward plane
// and without an entity, whatever the direction.
bool MissileWorldHit(const V3D& start, const V3D&, V3D* point, sPhysicsLineHit* hit, bool, unsigned) {
    if (!g_worldHit)
        return false;
    *point = start;
    hit->plane = V4D(0.0f, 1.0f, 0.0f, 0.0f);
    hit->material = 0;
    hit->entity = nullptr;
    return true;
}

// Stands in for the entity trace and reports g_struck wherever the line goes. It ignores the
// arguments that could exclude an entity, so passing through one is the missile's own decision.
bool MissileTrace(bool, bool, cEntity*, uint32_t, const V3D& start, const V3D&, V3D* point, cEntity** entity, bool,
                  V3D* normal, int) {
    if (!g_struck)
        return false;
    *point = start;
    *entity = g_struck;
    // The normal is optional for the caller; point and entity are written without a check.
    if (normal)
        *normal = V3D(0, 0, 1);
    return true;
}

float g_sphereRadius = 0.0f;
uint32_t g_sphereColour = 0;
V3D g_sphereCentre;
// Keeps the largest distance from g_sphereCentre over all batches of points, which for a wire
// sphere is its radius. The centre has to be set before anything is drawn.
void SphereSink(const V3D* points, int count, uint32_t colour) {
    g_sphereColour = colour;
    for (int i = 0; i < count; ++i)
        g_sphereRadius = std::fmax(g_sphereRadius, (points[i] - g_sphereCentre).Length());
}

class AISpiderMissileTest : public SpiderArena {
protected:
    void SetUp() override {
        SpiderArena::SetUp();
        g_worldHit = false;
        g_struck = nullptr;
        SetWorldLine3DPhysicsTestHook(&MissileWorldHit);
        SetAIWorldTraceHook(&MissileTrace);
        // Two web hits turn the spider crazy, for 3 seconds; the web hit test counts on both
        // numbers.
        Param("SpiderGiant", "NumSpiderHitsForCrazy", 2.0f);
        Param("SpiderGiant", "TimeCrazyBySpiderWeb", 3.0f);
        thrower = Spider("Spider01", 0, 1000);
        target = Spider("Spider02", 500, 500);
        // A team other than 0, because the door search treats an entity of team 0 as a door.
        target->GetWalkChar()->GetArrowIndicator().TgType = 2;
        // Calls returns the recorded script calls and empties the record, so what the set-up
        // caused does not show up in a test's first check.
        Calls();
    }
    void TearDown() override {
        SetAIWorldTraceHook(nullptr);
        SetDebugPrimitiveSink(nullptr);
        // The setting outlasts a single test, so it goes back to 0 for the next one.
        Setting("IsKestrelUsingPowerCrystal", 0);
        SpiderArena::TearDown();
    }
    // Makes a ball at (0, 100, 500) flying along -z at 600 per second, under a new name each time.
    // Without a thrower it has no parent. ASSERT macros need a void function, so a failed creation
    // is reported by EXPECT and returned as null.
    CSpiderMissile* Missile(bool withThrower = true) {
        const std::string name = "Web" + std::to_string(++made);
        auto* m = dynamic_cast<CSpiderMissile*>(world->CreateEntity(name.c_str(), 0, 100, 500, 0x9E6E17B0));
        EXPECT_NE(m, nullptr);
        if (m && withThrower)
            m->SetParent(thrower->GetEntity());
        if (m)
            m->SetSphereVelocity(V3D(0, 0, -600));
        return m;
    }
    // Runs the collision test alone, without the life timer. True means that the hit was accepted;
    // false means that the ball flies on.
    static bool Step(CSpiderMissile* m) {
        V3D point, normal;
        return m->TestCollision(STEP, &point, &normal);
    }
    cAISpiderGiant* thrower = nullptr;
    cAISpiderGiant* target = nullptr;
    cAICharSpec* playerAI = nullptr; // owned by the player's entity
    int made = 0;
};

TEST_F(AISpiderMissileTest, MadeByItsHashWithTheSphereMissilesTypeAndValues) {
    CSpiderMissile* m = Missile();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->GetTypeName(), "SphereMissile");
    EXPECT_TRUE(m->IsTypeHash(EntityType::SphereMissile));
    EXPECT_FALSE(m->IsTypeHash(EntityType::SpiderMissile)) << "only the factory row knows the hash";
    EXPECT_EQ(m->GetSphereRadius(), 20.0f);
    EXPECT_EQ(m->GetColorToIgnore(), 0);
    EXPECT_EQ(m->GetLife(), 500);
    EXPECT_EQ(m->GetMass(), 500.0f);
    bool b = false;
    // The last argument selects reading (false) or writing (true) the named value.
    ASSERT_TRUE(m->AccessBool("bOrientToDir", &b, false));
    EXPECT_TRUE(b);
    // b still holds true from the read before, so a false here can only come from this access.
    ASSERT_TRUE(m->AccessBool("SearchForDoor", &b, false));
    EXPECT_FALSE(b);
    // The start values here and below differ from the expected ones, so an access that writes
    // nothing fails the test.
    int rebounds = -1;
    ASSERT_TRUE(m->AccessInt("ReboundLimit", &rebounds, false));
    EXPECT_EQ(rebounds, 0);
    double restitution = 1.0;
    ASSERT_TRUE(m->AccessFloat("Restitution", &restitution, false));
    EXPECT_NEAR(restitution, 0.000001, 1e-9);
}

TEST_F(AISpiderMissileTest, EachStepKeepsItsDisplacementAndDirectionAngles) {
    CSpiderMissile* m = Missile();
    m->SetSphereVelocity(V3D(600, 600, 0));
    Step(m);
    double x = 0, y = 0, z = 0;
    ASSERT_TRUE(m->AccessVector3("v3DirVector", &x, &y, &z, false));
    // The stored vector is the way covered in one step, velocity times STEP, and not the velocity.
    EXPECT_NEAR(x, 600 * STEP, 1e-4);
    EXPECT_NEAR(y, 600 * STEP, 1e-4);
    ASSERT_TRUE(m->AccessVector3("v3DirAng", &x, &y, &z, false));
    // The climb angle comes from equal parts up and sideways: atan2(600, 600) = 0.7853982.
    EXPECT_NEAR(x, 0.7853982, 1e-5) << "rising at 45 degrees";
    EXPECT_NEAR(y, -1.57, 1e-5);
    // Straight down -z the heading wraps into (-pi, pi].
    m->SetSphereVelocity(V3D(0, 0, -600));
    Step(m);
    ASSERT_TRUE(m->AccessVector3("v3DirAng", &x, &y, &z, false));
    EXPECT_NEAR(x, 0.0, 1e-6);
    // The heading is shifted by 1.57 and not by the exact half pi, so flying along -z leaves
    // 0.0007963. The tolerance of 1e-5 is tight enough to tell that from 0.
    EXPECT_NEAR(y, 1.5707963 - 1.57, 1e-5);
}

TEST_F(AISpiderMissileTest, IgnoringEveryColourItPassesEverythingUntilItTimesOut) {
    CSpiderMissile* m = Missile();
    // As an int, -1 has all its bits set, so the mask covers every colour.
    int ignore = -1;
    m->AccessInt("ColorToIgnore", &ignore, true);
    g_worldHit = true;
    g_struck = player;
    int steps = 0;
    // The limit ends the loop if the ball never expires.
    while (!m->IsQueuedForDeletion() && steps < 1000) {
        m->UpdateTimers(STEP);
        ++steps;
        // The step that ends the ball also reports it. Calling Calls there would empty the record
        // that the check after the loop needs.
        if (!m->IsQueuedForDeletion()) {
            EXPECT_EQ(Calls(), "") << steps;
        }
    }
    EXPECT_NEAR(steps * STEP, 10.0f, 2 * STEP);
    // The first argument is 1 for a time-out; the tests that end on a hit see 0.
    EXPECT_EQ(Calls(), "SpiderGiant.MissileDeleted(1,userdata);");
    // The ball is only queued and the world has not stepped since, so it can still be updated.
    m->UpdateTimers(STEP);
    EXPECT_EQ(Calls(), "") << "reported once";
}

// Hit 1 does damage and counts 1. Hit 2 reaches the limit of 2: the spider goes crazy, the count
// returns to 0 and no damage is done. Hit 3 starts again at 1.
TEST_F(AISpiderMissileTest, WebHitsMakeAnEnemyCrazyThenCountAgain) {
    for (int hit = 1; hit <= 3; ++hit) {
        g_struck = target->GetEntity();
        // An accepted hit queues the ball for deletion, so each round needs a new one.
        CSpiderMissile* m = Missile();
        EXPECT_TRUE(Step(m)) << hit;
        EXPECT_TRUE(m->IsQueuedForDeletion());
        const std::string calls = Calls();
        if (hit == 2) {
            EXPECT_EQ(calls, "SpiderGiant.MissileDeleted(0,userdata);");
            EXPECT_TRUE(target->bIsCrazy);
            EXPECT_EQ(target->iCrazyState, 3);
            EXPECT_EQ(target->fMaxTimeCrazy, 3.0f);
            EXPECT_EQ(target->spiderWebHits, 0u);
        } else {
            EXPECT_EQ(calls, "SpiderGiant.DoDamage(userdata,userdata);SpiderGiant.MissileDeleted(0,userdata);") << hit;
            EXPECT_EQ(target->spiderWebHits, 1u) << hit;
        }
    }
}

TEST_F(AISpiderMissileTest, APlayerInMudIsPassedThrough) {
    // The mud flag lives on the AI character, so the player is given one here.
    playerAI = new cAICharSpec(player, nullptr, "");
    player->SetAIChar(playerAI);
    player->GetArrowIndicator().TgType = 0;
    g_struck = player;
    g_worldHit = true;
    playerAI->bInMud = true;
    CSpiderMissile* m = Missile();
    // The world would report a hit as well, yet the step returns false: an entity that is passed
    // also ends the testing for that step.
    EXPECT_FALSE(Step(m));
    EXPECT_EQ(Calls(), "");
    playerAI->bInMud = false;
    // The same ball is used again, as passing through left it alive.
    EXPECT_TRUE(Step(m));
    EXPECT_EQ(Calls(), "SpiderGiant.OnWebHitsKestrel(userdata);SpiderGiant.MissileDeleted(0,userdata);");
}

TEST_F(AISpiderMissileTest, ThePowerCrystalLeavesOnlyTheDeletion) {
    Setting("IsKestrelUsingPowerCrystal", 1);
    player->GetArrowIndicator().TgType = 0;
    // The player and an enemy normally follow different rules, OnWebHitsKestrel and the web count;
    // with the crystal both end in the bare deletion. The cast gives the list a single element
    // type.
    for (cEntity* e : {static_cast<cEntity*>(player), target->GetEntity()}) {
        g_struck = e;
        EXPECT_TRUE(Step(Missile())) << e->GetName();
        EXPECT_EQ(Calls(), "SpiderGiant.MissileDeleted(0,userdata);") << e->GetName();
    }
    EXPECT_EQ(target->spiderWebHits, 0u);
}

TEST_F(AISpiderMissileTest, TheDoorSearchTakesTheWorldAndTeamZero) {
    bool on = true;
    // A world hit: the door set-up without an entity.
    g_worldHit = true;
    CSpiderMissile* m = Missile();
    m->AccessBool("SearchForDoor", &on, true);
    EXPECT_TRUE(Step(m));
    // A world hit passes one argument; the hit on an entity below passes two.
    EXPECT_EQ(Calls(), "SpiderGiant.SetupDoorForMG(userdata);SpiderGiant.MissileDeleted(0,userdata);");
    // An entity of team 0 sets the door up; another team takes the web rules.
    target->GetWalkChar()->GetArrowIndicator().TgType = 0;
    m = Missile();
    m->AccessBool("SearchForDoor", &on, true);
    // NotifyHit is called directly, so the world hit still switched on above plays no part from
    // here on.
    m->NotifyHit(V3D(), V3D(), target->GetEntity(), "");
    EXPECT_EQ(Calls(), "SpiderGiant.SetupDoorForMG(userdata,userdata);SpiderGiant.MissileDeleted(0,userdata);");
    target->GetWalkChar()->GetArrowIndicator().TgType = 2;
    m = Missile();
    m->AccessBool("SearchForDoor", &on, true);
    m->NotifyHit(V3D(), V3D(), target->GetEntity(), "");
    EXPECT_EQ(Calls(), "SpiderGiant.DoDamage(userdata,userdata);SpiderGiant.MissileDeleted(0,userdata);");
}

TEST_F(AISpiderMissileTest, WithoutAThrowerOrAtItsThrowerItPassesEntities) {
    g_worldHit = true;
    g_struck = target->GetEntity();
    // The struck spider would count a web from a thrower, but this ball has no parent.
    CSpiderMissile* m = Missile(false);
    EXPECT_FALSE(Step(m)) << "the world is not tested in that step";
    g_struck = thrower->GetEntity();
    m = Missile();
    EXPECT_FALSE(Step(m));
    EXPECT_EQ(Calls(), "");
    // No entity in the way: the world stops it, with no bounce left.
    g_struck = nullptr;
    // With a rebound limit of 0 the first world hit ends the ball. It is the one that passed its
    // thrower a step earlier.
    m->UpdateTimers(STEP);
    EXPECT_TRUE(m->IsQueuedForDeletion());
    EXPECT_EQ(Calls(), "SpiderGiant.MissileDeleted(0,userdata);");
}

TEST_F(AISpiderMissileTest, TheRiddenEnemy) {
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // Its own web: ignored altogether.
    stats->SetMountedEntity(thrower->GetEntity());
    CSpiderMissile* m = Missile();
    // The ball must survive this hit, because the second half uses it again.
    m->NotifyHit(V3D(), V3D(), thrower->GetEntity(), "");
    EXPECT_FALSE(m->IsQueuedForDeletion());
    EXPECT_EQ(Calls(), "");
    // Another's: deleted silently.
    stats->SetMountedEntity(target->GetEntity());
    // Silent means no damage call and no counted web; the deletion itself is still reported.
    m->NotifyHit(V3D(), V3D(), target->GetEntity(), "");
    EXPECT_TRUE(m->IsQueuedForDeletion());
    EXPECT_EQ(Calls(), "SpiderGiant.MissileDeleted(0,userdata);");
    EXPECT_EQ(target->spiderWebHits, 0u);
}

TEST_F(AISpiderMissileTest, TheDebugSphereHasTheMissilesRadius) {
    CSpiderMissile* m = Missile();
    // SphereSink measures from this centre, so it is read before the sink is installed.
    m->GetPosition(&g_sphereCentre);
    SetDebugPrimitiveSink(&SphereSink);
    m->DebugRender();
    EXPECT_EQ(g_sphereColour, 0xFFFF0000u);
    EXPECT_NEAR(g_sphereRadius, 20.0f, 0.01f);
}

} // namespace
