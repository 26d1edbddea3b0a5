// Gone entities and distance ranges.
#include "AI/Generic/AIEntityQueries.h"
#include "AITestUtil.h"
#include "Entities/WithLifeEntity.h"

#include <algorithm>

namespace {

class AIEntityQueries : public AITest {};

TEST_F(AIEntityQueries, GoneWhenMissingInactiveOrLifeless) {
    EXPECT_TRUE(IsEntityGone(nullptr));
    EXPECT_FALSE(IsEntityGone(entity));
    entity->SetActive(false);
    EXPECT_TRUE(IsEntityGone(entity));

    // Life 1 and life 0 stand on either side of the limit, and the entity stays active throughout,
    // so only the life can change the answer.
    cWithLifeEntity living("Living", 0, 0, 0);
    living.SetActive(true);
    living.SetLife(1);
    EXPECT_FALSE(IsEntityGone(&living));
    living.SetLife(0);
    EXPECT_TRUE(IsEntityGone(&living));
}

TEST_F(AIEntityQueries, DistanceRangeIncludesBothLimits) {
    // Offsets of 30 and 40 give a distance of exactly 50 when `entity` stands at the origin, as
    // the cases expect. A float holds 50 without rounding, so the 50..50 case tests both limits
    // for equality.
    cEntity other("Other", 30, 0, 40);
    struct Case {
        float min, max;
        bool inside;
    } cases[] = {{0, 100, true}, {50, 50, true}, {50.1f, 100, false}, {0, 49.9f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, AIIsWithinDistanceRange(entity, &other, c.min, c.max)) << c.min << ".." << c.max;
    EXPECT_FALSE(AIIsWithinDistanceRange(entity, nullptr, 0, 100));
}

} // namespace

// The entity forms: proximity, occupation, jumps and view cones, over a
// level whose only wall stands at x = 500 (lines crossing it hit).
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIChar.h"
#include "AI/Generic/AITeam.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// The offsets from 500 have opposite signs only when the points lie on different sides: 0 and 600
// give -500 * 100, a hit. A line that merely ends at x = 500 gives a product of 0 and passes.
bool Crosses500(const V3D& a, const V3D& b) {
    return (a.x - 500.0f) * (b.x - 500.0f) < 0.0f;
}

// The end is stored as the point even on a hit, so tests may rely on the answer but not on where
// the wall was met.
bool WallLine(const V3D& start, const V3D& end, V3D* point, sWorldLineHit*, unsigned) {
    *point = end;
    return Crosses500(start, end);
}

// Shares Crosses500 with WallLine, so both kinds of line query see the same wall.
bool WallPhysicsLine(const V3D& start, const V3D& end, V3D* point, sPhysicsLineHit*, bool, unsigned) {
    *point = end;
    return Crosses500(start, end);
}

// Spheres touch something only beyond x = 1000.
bool FarSphere(const V3D& from, const V3D&, float, V3D* contact, unsigned, sSphereBoxCache*) {
    *contact = from;
    // Looks at the start alone; the end and radius of the sweep have no effect.
    return from.x > 1000.0f;
}

// NameAndSpawn is a free function and can't see the fixture, so SetUp leaves the world here and
// TearDown clears it.
cWorld* g_world = nullptr;
std::vector<std::string> g_named;

// Records the name and makes a new living entity beside it, filed in the grid.
void NameAndSpawn(cAbstractFile* a) {
    char name[64];
    a->ReadString(name, sizeof(name));
    g_named.push_back(name);
    // The new entity stands 10 units from the origin, beside the asker, and carries mask 16. A
    // query still walking the grid could therefore meet it and report an extra name. The size of
    // g_named was raised just before, so the names run Spawn1, Spawn2 and so on.
    cEntity* e =
        g_world->CreateEntity(("Spawn" + std::to_string(g_named.size())).c_str(), 0, 0, 10, EntityType::WithLife);
    e->SetCollisionMask(16);
    e->UpdateInCollisionGrid();
}

cWalkCharEntity* g_asker = nullptr;
std::vector<std::string> g_inner;

void NameInner(cAbstractFile* a) {
    char name[64];
    a->ReadString(name, sizeof(name));
    g_inner.push_back(name);
}

// Records the name and, on the first call, runs the same query again from
// within the function.
void NameAndAskAgain(cAbstractFile* a) {
    char name[64];
    a->ReadString(name, sizeof(name));
    g_named.push_back(name);
    // The nested query starts on the first outer call alone. It uses NameInner, which fills
    // g_inner and asks nothing further, so the recursion is one level deep and the two lists stay
    // apart.
    if (g_named.size() == 1) {
        cPy_Function inner;
        if (inner.SetFunc("!TestNameInner"))
            AIIsPointOccupied(g_asker, nullptr, 1.0f, nullptr, &inner);
    }
}

// Registers the functions during static initialisation, before any test runs. The entries are
// members of a static object, so the addresses handed over stay valid for the whole run. Tests
// reach the functions by these names with a leading "!".
struct Natives {
    NativeScriptFuncEntry spawn, askAgain, inner;
    Natives() {
        RegisterNativeScriptFunc(&spawn, "TestNameAndSpawn", &NameAndSpawn);
        RegisterNativeScriptFunc(&askAgain, "TestNameAndAskAgain", &NameAndAskAgain);
        RegisterNativeScriptFunc(&inner, "TestNameInner", &NameInner);
    }
} g_natives;

// Each test gets a fresh world with the wall hooks and one walker at the origin. The hooks, the
// world pointer and the managers are global state, so whatever SetUp installs has to be undone in
// TearDown or it would leak into the next test.
class AIEntityForms : public ::testing::Test {
protected:
    void SetUp() override {
        world = g_world = new cWorld;
        SetWorld(world);
        InstallWalkCharClass();
        ASSERT_TRUE(
            world->GetCollisionGrid().Setup(V3D(-10000, -1000, -10000), V3D(10000, 1000, 10000), V3D(500, 2000, 500)));
        SetWorldLine3DTestHook(&WallLine);
        SetWorldLine3DPhysicsTestHook(&WallPhysicsLine);
        WorldShapeQueryHooks shapes;
        shapes.sphereTest = &FarSphere;
        SetWorldShapeQueryHooks(shapes);
        g_named.clear();
        asker = Walker("Asker", 0, 0, 0);
    }
    // The world pointer is cleared only after the delete, so destructors of the world's contents
    // still run with a world set. The behaviours go after the world whose characters use them.
    void TearDown() override {
        SetWorldLine3DTestHook(nullptr);
        SetWorldLine3DPhysicsTestHook(nullptr);
        SetWorldShapeQueryHooks(WorldShapeQueryHooks());
        cAITeamList::Destroy();
        delete world;
        SetWorld(nullptr);
        g_world = nullptr;
        UnregisterActClasses();
        cAIBehaviourManager::Destroy();
    }
    // The static_cast holds because the entity is requested as EntityType::WalkChar. The tests
    // never delete the walker they get.
    cWalkCharEntity* Walker(const char* name, float x, float y, float z) {
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name, x, y, z, EntityType::WalkChar));
        w->GetCapsule().HiCapsule = 90.0f;
        w->GetCapsule().LoCapsule = 0.0f;
        w->UpdateInCollisionGrid();
        return w;
    }
    cWorld* world = nullptr;
    cWalkCharEntity* asker = nullptr;
};

TEST_F(AIEntityForms, NearPointCountsLivingBodiesWithinTheGapAndInSight) {
    // Positions below are multiples of r. A size of 0 would put the walkers on top of each other
    // and prove nothing, so the test stops here in that case.
    const float r = AIEntitySize(asker);
    ASSERT_GT(r, 0.0f);
    // Two bodies of size r with centres 2r apart have a gap of 0, just enough for the allowed gap
    // of 0 in the first query.
    cWalkCharEntity* touching = Walker("Touching", -2 * r, 0, 0);
    // This needs r above 25: with less, 450 + 2r would not pass 500 and the walker would be in
    // plain sight of the point.
    Walker("Behind", 450 + 2 * r, 0, 0); // touches a body at x = 450, but beyond the wall
    cEntity* found = nullptr;
    EXPECT_TRUE(AIIsPointOccupied(asker, nullptr, 0.0f, &found, nullptr));
    EXPECT_EQ(found, touching);
    // Given a point, the query measures from there instead of from the asker's own place, which a
    // null point stands for.
    const V3D nearWall(450, 0, 0);
    // Still holds Touching from the query above; cleared so that the null check below means
    // something.
    found = nullptr;
    EXPECT_FALSE(AIIsPointOccupied(asker, &nearWall, 0.0f, &found, nullptr));
    EXPECT_EQ(found, nullptr);
    // A mask sharing no bit finds nothing.
    EXPECT_FALSE(AIFindEntitiesNearPoint(asker, 0x100000, V3D(), 0.0f, &found, nullptr));
    // The same mask and gap around the origin would reach Touching, so the NaN alone accounts for
    // the refusal.
    EXPECT_FALSE(AIFindEntitiesNearPoint(asker, 16, V3D(NAN, 0, 0), 10.0f, &found, nullptr));
}

TEST_F(AIEntityForms, TheScriptFunctionRunsForEachFoundOnceTheWalkHasEnded) {
    const float r = AIEntitySize(asker);
    Walker("A", 2 * r, 0, 0);
    Walker("B", -2 * r, 0, 0);
    cPy_Function function;
    ASSERT_TRUE(function.SetFunc("!TestNameAndSpawn"));
    cEntity* found = nullptr;
    EXPECT_TRUE(AIIsPointOccupied(asker, nullptr, 1.0f, &found, &function));
    // Entities the function makes during the calls are not counted.
    ASSERT_EQ(g_named.size(), 2u);
    // The size assertion above keeps these indexes in range. Two different names, both from A and
    // B, mean one call for each walker.
    EXPECT_NE(g_named[0], g_named[1]);
    for (const std::string& n : g_named)
        EXPECT_TRUE(n == "A" || n == "B") << n;
}

TEST_F(AIEntityForms, AQueryFromWithinTheScriptFunctionLeavesTheOuterNamesWhole) {
    const float r = AIEntitySize(asker);
    Walker("A", 2 * r, 0, 0);
    Walker("B", -2 * r, 0, 0);
    Walker("C", 0, 0, 2 * r);
    g_asker = asker;
    // SetUp clears g_named but not this list.
    g_inner.clear();
    cPy_Function function;
    ASSERT_TRUE(function.SetFunc("!TestNameAndAskAgain"));
    EXPECT_TRUE(AIIsPointOccupied(asker, nullptr, 1.0f, nullptr, &function));
    // Sorted because the order in which the query finds the walkers is not part of what is tested.
    std::sort(g_named.begin(), g_named.end());
    std::sort(g_inner.begin(), g_inner.end());
    const std::vector<std::string> all = {"A", "B", "C"};
    EXPECT_EQ(g_named, all);
    EXPECT_EQ(g_inner, all);
    // Both queries are over: the next one starts empty.
    g_named.clear();
    ASSERT_TRUE(function.SetFunc("!TestNameAndSpawn"));
    EXPECT_TRUE(AIIsPointOccupied(asker, nullptr, 1.0f, nullptr, &function));
    std::sort(g_named.begin(), g_named.end());
    EXPECT_EQ(g_named, all);
}

TEST_F(AIEntityForms, JumpsThatCannotBeTested) {
    cActClass* c = RegisterActClass("Hero");
    c->DefAction = c->CreateAction("Relax");
    c->Gravity = 981.0f;
    asker->SetActClass("Hero");
    struct Case {
        V3D to;
        float speed, testDistance;
        bool can;
        size_t tests; // visibility tests recorded
    } cases[] = {
        {V3D(4, 0, 0), 500, 200, false, 0},  // under 5 units
        {V3D(300, 0, 0), 0, 200, false, 0},  // no speed
        {V3D(300, 0, 0), -5, 200, false, 0}, // negative speed
        {V3D(300, 0, 0), 500, 0, true, 1},   // no step: the straight way once
        {V3D(300, 0, 0), 500, -10, true, 1}, // same
        {V3D(300, 0, 0), 500, 100, true, 4}, // three arc points, then the last piece
        {V3D(700, 0, 0), 500, 0, true, 1},   // the graph sees through the wall
    };
    for (const Case& k : cases) {
        // A reference to a setting shared by the whole program, which is why 200 is put back after
        // the loop.
        DistTestJumpCharAIValue() = k.testDistance;
        EXPECT_EQ(AICanJump(asker, k.to, k.speed), k.can) << k.to.x << " " << k.speed << " " << k.testDistance;
        // A 0 in the table skips the comparison; it does not claim that the list is empty.
        if (k.tests) {
            EXPECT_EQ(AIJumpDebugList().size(), k.tests) << k.to.x << " " << k.testDistance;
        }
    }
    DistTestJumpCharAIValue() = 200.0f;
    // A flyer cannot jump and leaves the debug list alone.
    const size_t before = AIJumpDebugList().size();
    c->CanFly = 1;
    EXPECT_FALSE(AICanJump(asker, V3D(300, 0, 0), 500));
    EXPECT_EQ(AIJumpDebugList().size(), before);
}

TEST_F(AIEntityForms, AViewConeOfPiIsALineOfSightTest) {
    cAIChar* ai = new cAIChar(asker, nullptr, "none");
    asker->SetAIChar(ai);
    // Nothing in this test runs the AI's regular updates, so the vision is refreshed by hand
    // before any cone is asked for.
    ai->UpdateVision();
    // The points lie on several sides, two of them straight ahead and behind, and all before the
    // wall. The distance of -1 sets no limit.
    for (const V3D& p : {V3D(100, 0, 0), V3D(0, 0, 100), V3D(-100, 50, 0), V3D(0, 0, -100)})
        EXPECT_TRUE(AIIsPointInViewCone(asker, p, float(M_PI), -1.0f)) << p.x << "," << p.z;
    EXPECT_FALSE(AIIsPointInViewCone(asker, V3D(600, 0, 0), float(M_PI), -1.0f));
    // The whole angle counts: 60 degrees off passes an angle of 1.1.
    EXPECT_TRUE(AIIsPointInViewCone(asker, V3D(86.6f, 0, -50), 1.1f, -1.0f));
    EXPECT_FALSE(AIIsPointInViewCone(asker, V3D(86.6f, 0, -50), 1.0f, -1.0f));
    // A point exactly at the distance passes.
    EXPECT_TRUE(AIIsPointInViewCone(asker, V3D(0, 0, -100), float(M_PI), 100.0f));
    EXPECT_FALSE(AIIsPointInViewCone(asker, V3D(0, 0, -100), float(M_PI), 99.0f));
    EXPECT_FALSE(AIIsPointInViewCone(asker, V3D(INFINITY, 0, 0), float(M_PI), -1.0f));
    cEntity plain("Plain", 0, 0, 0);
    // An entity without an AI character gets false even for a point that the asker sees.
    EXPECT_FALSE(AIIsPointInViewCone(&plain, V3D(0, 0, -100), float(M_PI), -1.0f));
}

TEST_F(AIEntityForms, PathClearAndReachable) {
    cAIChar* ai = new cAIChar(asker, nullptr, "none");
    asker->SetAIChar(ai);
    const float r = AIEntitySize(asker);
    Walker("Stander", 100, 0, 3000);
    // The first point is r from the centre of Stander, so a body of size r placed there overlaps
    // it. The z of 3000 keeps both away from the other places tested.
    const V3D occupied(100 + r, 0, 3000), wallSide(600, 0, 0), behind(-100, 0, 0);
    struct Case {
        V3D to;
        // With null only the destination is examined: (100, 0, 0) is clear that way, yet fails
        // from `behind`, where the way between is examined too.
        const V3D* from;
        bool clear;
    } cases[] = {
        {V3D(2000, 0, 0), nullptr, false}, // the sphere at the destination touches something
        {V3D(100, 0, 0), nullptr, true},   {V3D(100, 0, 0), &wallSide, false}, // the line crosses the wall
        // The floor graph's passability finds no floor in this level.
        {V3D(100, 0, 0), &behind, false},  {V3D(NAN, 0, 0), nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AIIsPathClear(asker, c.to, c.from), c.clear) << c.to.x;
    EXPECT_FALSE(AIIsPointReachable(asker, V3D(100, 0, 0), &behind));
    EXPECT_TRUE(AIIsPointReachable(asker, V3D(100, 0, 0), nullptr));
    // The same spot passes here and fails below: a body standing there doesn't spoil a clear path,
    // but it makes the point unreachable.
    EXPECT_TRUE(AIIsPathClear(asker, occupied, nullptr));
    EXPECT_FALSE(AIIsPointReachable(asker, occupied, nullptr));
}

TEST_F(AIEntityForms, EnemyInActionMatchesPartOfTheChannelZeroName) {
    cActClass* c = RegisterActClass("Beast");
    c->DefAction = c->CreateAction("BeastRelax");
    cWalkCharEntity* beast = Walker("Beast", 0, 0, 0);
    beast->SetActClass("Beast");
    // The action already fits, but the beast has no AI character yet and is not among the ENEMIES.
    EXPECT_FALSE(AIIsEnemyInAction("Relax"));
    beast->SetAIChar(new cAIChar(beast, nullptr, "none"));
    EXPECT_TRUE(cAITeamList::GetInstance()->AddMember("Pack", "ENEMIES", "Beast"));
    EXPECT_TRUE(AIIsEnemyInAction("Relax"));
    // "BeastRelax" contains "Relax" but not "relax": the match respects case.
    EXPECT_FALSE(AIIsEnemyInAction("relax"));
    EXPECT_FALSE(AIIsEnemyInAction("Walk"));
}

TEST_F(AIEntityForms, FloorDistanceAndWalkGap) {
    // Straight distances when no probe finds a floor (the line hook finds only the wall).
    EXPECT_FLOAT_EQ(AIFloorDistance(asker, V3D(0, 0, 0), V3D(300, 0, 400)), 500.0f);
    cWalkCharEntity* other = Walker("Other", 1000, 0, 0);
    cAIChar* ai = new cAIChar(asker, nullptr, "none");
    asker->SetAIChar(ai);
    const float r = AIEntitySize(asker);
    // Each body takes its size off the distance between centres, hence 2r.
    EXPECT_FLOAT_EQ(ai->GetWalkGapTo(other), 1000.0f - 2 * r);
    EXPECT_FLOAT_EQ(ai->GetDistanceTo(other), 1000.0f - 2 * r);
    // Centres r apart would give r - 2r, a negative gap; both methods answer 0 instead.
    other->SetPosition(V3D(r, 0, 0));
    EXPECT_EQ(ai->GetDistanceTo(other), 0.0f);
    EXPECT_EQ(ai->GetWalkGapTo(other), 0.0f);
}

} // namespace
