// Game library from Lua: segment and sphere tests, sphere calls, the reticle
// factor and the aim choices.
#include "LibTestMachine.h"

#include "Engine3d/Engine/LevelWorld.h"
#include "Entities/WithLifeEntity.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharEntity.h"

namespace {

// A wall across x = 500.
bool Wall(const V3D& start, const V3D& end, V3D* point, sWorldLineHit* hit, unsigned) {
    // The product is negative only when the ends lie on opposite sides of the wall. An end exactly
    // at x = 500 gives 0 and counts as no hit, which also keeps the division below from a zero
    // divisor.
    if ((start.x - 500) * (end.x - 500) >= 0)
        return false;
    // From x = 0 to x = 1000 this gives t = 0.5 and the point x = 500.
    const float t = (500 - start.x) / (end.x - start.x);
    *point = start + (end - start) * t;
    // The normal faces -x, towards a start at x = 0. The script later gets this normal with 0 as
    // its fourth component, not the 500.
    hit->plane = V4D(-1, 0, 0, 500);
    hit->surface = 3;
    return true;
}

// Anything at the centre of a zero-length sweep is inside the level here.
bool Solid(const V3D&, const V3D&, V3D*, sWorldLineHit*, unsigned) {
    // Neither the point nor the hit is written, so only the returned true carries meaning with
    // this hook.
    return true;
}

class GameLibQueriesTest : public ::testing::Test {
protected:
    // The order matters: the walker class is installed before an entity is created, and the
    // collision grid has its bounds before Body enters anything into it.
    void SetUp() override {
        WorldServices() = sWorldServices{};
        InstallWalkCharClass();
        world = new cWorld;
        SetWorld(world);
        ASSERT_TRUE(world->GetCollisionGrid().Setup(V3D(-10000, -1000, -10000), V3D(10000, 1000, 10000),
                                                    V3D(1000, 2000, 1000)));
        m.Start();
        ASSERT_NE(nullptr, m.L);
    }
    // The line hook, the world and the services are global, so each is put back for the next test;
    // the scripts stop while the world still exists.
    void TearDown() override {
        m.Stop();
        SetWorldLine3DTestHook(nullptr);
        delete world;
        SetWorld(nullptr);
        WorldServices() = sWorldServices{};
    }
    // The capsule is changed after the entity was created, so the grid entry must be renewed or
    // queries would use the old size. Only a body made with walker set may be cast to
    // cWalkCharEntity.
    cWithLifeEntity* Body(const char* name, float x, float z = 0, bool walker = false) {
        cEntity* e = world->CreateEntity(name, x, 0, z, walker ? EntityType::WalkChar : EntityType::WithLife);
        auto* w = static_cast<cWithLifeEntity*>(e);
        w->GetCapsule().SetRadius(50);
        w->GetCapsule().HiCapsule = 100;
        w->GetCapsule().LoCapsule = 100;
        w->UpdateInCollisionGrid();
        return w;
    }
    std::string E(const std::string& exprs) { return m.Eval(exprs); }
    LibTestMachine m;
    cWorld* world = nullptr;
};

TEST_F(GameLibQueriesTest, TestLineAndTestSphere) {
    Body("Guard", 300, 0, true);
    SetWorldLine3DTestHook(&Wall);
    // The x of the hit is rounded to the nearest integer, so a small float error cannot change the
    // text; a missing hit becomes 'none'.
    const char* line = "(function(a, b) local p, s = Game.TestLine(a, b, 'L') "
                       "if p == nil then return 'none' end return math.floor(p.x + 0.5), s end)";
    // Guard stands at x = 300 with radius 50, so the line meets it at 250, before the wall at 500.
    EXPECT_EQ(E(std::string(line) + "(V3D(0,0,0), V3D(1000,0,0))"), "250,Guard");
    // Only the level: the hit point, then the normal and the surface integer.
    EXPECT_EQ(E(std::string(line) + "(V3D(0,0,300), V3D(1000,0,300))"), "500,-1.000000, 0.000000, 0.000000, 0.000000");
    // At z = 300 the line passes clear of Guard's radius of 50, and it ends at x = 100, short of
    // the wall.
    EXPECT_EQ(E(std::string(line) + "(V3D(0,0,300), V3D(100,0,300))"), "none");
    EXPECT_EQ(E("(function() local p, n, i = Game.TestLine(V3D(0,0,300), V3D(1000,0,300), 'L') "
                "return i end)()"),
              "3");
    // 0/0 is NaN in Lua. The count of results shows that such a start gives no value at all, which
    // is different from a nil.
    EXPECT_EQ(E("select('#', Game.TestLine(V3D(0/0,0,0), V3D(1000,0,0), 'L'))"), "0");
    // The extra name leaves Guard out of the test, and then nothing is returned.
    EXPECT_EQ(E("Game.TestSphere(V3D(300,0,0), 10, 'L'), select('#', Game.TestSphere(V3D(300,0,0), 10, 'L', 'Guard'))"),
              "Guard,0");
    SetWorldLine3DTestHook(&Solid);
    EXPECT_EQ(E("Game.TestSphere(V3D(3000,0,0), 10, 'L')"), "");
}

TEST_F(GameLibQueriesTest, SphereCallSkipsWhatIsBehindAWall) {
    Body("Front", 300);
    Body("Behind", 700);
    SetWorldLine3DTestHook(&Wall);
    ASSERT_EQ(m.Run("seen = '' Test = {} function Test.See(name) seen = seen .. name .. ';' end"), "");
    // Lua evaluates the list from left to right, so seen already holds what the call added. With
    // the last argument 0 the wall between the centre and Behind counts; without it both bodies
    // are called.
    EXPECT_EQ(E("Game.SphereCall(V3D(0,0,0), 800, 'L', 'Test.See', 0), seen"), "1,Front;");
    // The result is still 1 with two bodies called, so it is not a count of them. The first Front
    // in the text comes from the call before.
    EXPECT_EQ(E("Game.SphereCall(0, 0, 0, 800, 'L', 'Test.See'), seen"), "1,Front;Front;Behind;");
    EXPECT_EQ(E("Game.SphereCall(V3D(0,0,0), 800, '', 'Test.See')"), "0");
}

TEST_F(GameLibQueriesTest, ReticleFactorAndLinePointDist) {
    // Pitch 0, yaw 0: forward is -z.
    EXPECT_EQ(E("Game.GetReticleFactor(V3D(0,0,-5), 0, 0), Game.GetReticleFactor(V3D(0,0,5), 0, 0)"), "1,-1");
    // Yaw 90 turns forward from -z to -x, so a point at -x lies straight ahead.
    EXPECT_NEAR(m.Number("Game.GetReticleFactor(V3D(-1,0,0), 0, 90)"), 1.0, 1e-5);
    // The nearest point of the line is (5, 0, 0), and the point tested lies 3 above it.
    EXPECT_EQ(E("(function() local p, d = Game.LinePointDist(V3D(0,0,0), V3D(10,0,0), V3D(5,3,0)) "
                "return p.x, d end)()"),
              "5,3");
}

TEST_F(GameLibQueriesTest, AimWithNobodyInRangeOrNoPlayer) {
    EXPECT_EQ(E("select('#', Game.GetControlAng())"), "0");
    cWithLifeEntity* player = Body("Kestrel", 0, 0, true);
    static_cast<cWalkCharEntity*>(player)->SetPlayerIndex(0);
    Body("Guard", 5000);
    // Guard at 5000 is outside the range of 1000. The names come back as empty strings, not nil,
    // and an unknown player gives the same answer.
    EXPECT_EQ(E("Game.GetAimEntity('Kestrel', 1000, 0)"), ",,true");
    EXPECT_EQ(E("Game.GetAimEntity('Nobody', 1000, 0)"), ",,true");
    EXPECT_EQ(E("Game.GetFarestAimEntityForStamina('Nobody', 1000, 0)"), ",");
    // The variable holds the range of the request even though no target was found.
    EXPECT_NEAR(m.Number("Game.Get('LastMaxAimDist')"), 1000.0, 1e-3);
}

TEST_F(GameLibQueriesTest, AimPicksTheCandidateInFront) {
    auto* player = static_cast<cWalkCharEntity*>(Body("Kestrel", 0, 0, true));
    // Yaw is atan2(x, z): the one at -z lies at yaw pi, the one at +x at pi/2.
    Body("Ahead", 0, -800, true);
    Body("Aside", 800, 0, true);
    // Dead is nearer than Ahead and in the same direction, so Ahead can win only because a body
    // with life 0 is passed over.
    Body("Dead", 0, -500, true)->SetLife(0);
    // The control angle is in radians, unlike the degrees that GetReticleFactor takes.
    player->GetControl().WorldControlAng = 3.14159265f;
    EXPECT_EQ(E("Game.GetAimEntity('Kestrel', 2000, 0)"), "Ahead,Ahead,false");
    player->GetControl().WorldControlAng = 1.5707963f;
    EXPECT_EQ(E("Game.GetAimEntity('Kestrel', 2000, 0)"), "Aside,Aside,false");
    EXPECT_EQ(E("Game.GetControlAng() ~= nil"), "true");
}

} // namespace
