// The world's entity queries: mask filtering, the ignore list, the nearest
// line hit, nested queries from called functions, capsules and triangles.
#include "AI/Generic/AIObject/AILineChecks.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Entities/WithLifeEntity.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "WorldTestUtil.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>

namespace {

// Names in the order the script functions were called. The list outlives each test, so SetUp
// empties it, and tests that check two queries separately empty it in between.
std::vector<std::string>& Called() {
    static std::vector<std::string> names;
    return names;
}

void Record(cAbstractFile* a) {
    char name[128];
    a->ReadString(name, sizeof(name));
    Called().push_back(name);
}

// Runs a sphere query of its own from inside the running one.
void Nested(cAbstractFile* a) {
    char name[128];
    a->ReadString(name, sizeof(name));
    // The outer name is stored before the inner query starts, so it precedes whatever that query
    // records. The inner query calls QRecord and not QNested, which ends the nesting at one level.
    Called().push_back(std::string("outer:") + name);
    GetWorld()->SphereCall(8, V3D(5000, 0, 0), 100, "!QRecord", true, 0);
}

// The constructor of the global g_natives registers both functions before any test runs, and the
// entries live as long as the program. Queries then reach them by name, as "!QRecord" and
// "!QNested".
struct Natives {
    NativeScriptFuncEntry entries[2];
    Natives() {
        RegisterNativeScriptFunc(&entries[0], "QRecord", &Record);
        RegisterNativeScriptFunc(&entries[1], "QNested", &Nested);
    }
} g_natives;

// A wall across x = 500 for the level segment test.
bool Wall(const V3D& start, const V3D& end, V3D* point, sWorldLineHit* hit, unsigned) {
    // A product of zero or more means that both ends lie on one side or that one touches the wall.
    // It also covers start.x == end.x, so the division below never has a zero divisor. From x = 0
    // to 700 the product is -500 * 200, and t is 500 / 700.
    if ((start.x - 500) * (end.x - 500) >= 0)
        return false;
    const float t = (500 - start.x) / (end.x - start.x);
    *point = start + (end - start) * t;
    // The plane equation -x + 500 = 0 holds at x = 500, with the normal facing towards smaller x.
    hit->plane = V4D(-1, 0, 0, 500);
    return true;
}

class WorldQueriesTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        InstallWalkCharClass();
        // Cells are 1000 wide in x and z, so cell borders fall on multiples of 1000 and anything
        // beyond 10000 lies outside the grid. The positions in the tests below depend on these
        // numbers.
        ASSERT_TRUE(world->GetCollisionGrid().Setup(V3D(-10000, -1000, -10000), V3D(10000, 1000, 10000),
                                                    V3D(1000, 2000, 1000)));
        Called().clear();
    }
    void TearDown() override {
        // The hook is set outside the world object, so it is taken out here; left in place, Wall
        // would go on blocking lines in later tests.
        SetWorldLine3DTestHook(nullptr);
        WorldTest::TearDown();
    }
    // A living entity with a capsule of radius 50 (height 100 above, 100 below), filed in the grid.
    cWithLifeEntity* Body(const char* name, float x, float y = 0, float z = 0, bool walker = false) {
        cEntity* e = world->CreateEntity(name, x, y, z, walker ? EntityType::WalkChar : EntityType::WithLife);
        // The cast is unchecked, so both entity types chosen above have to derive from
        // cWithLifeEntity.
        auto* w = static_cast<cWithLifeEntity*>(e);
        w->GetCapsule().SetRadius(50);
        w->GetCapsule().HiCapsule = 100;
        w->GetCapsule().LoCapsule = 100;
        w->UpdateInCollisionGrid();
        return w;
    }
};

TEST_F(WorldQueriesTest, MaskZeroIsNeverFoundAndTheIgnoreListLastsOneQuery) {
    cWithLifeEntity* a = Body("A", 0);
    cEntity* out = nullptr;
    a->SetCollisionMask(0);
    // An entity mask of 0 shares no bit with any query mask, not even with all bits set.
    EXPECT_FALSE(world->FindEntitiesInBox(nullptr, 0xFFFFFFFF, V3D(), V3D(10, 10, 10), &out, true));
    EXPECT_FALSE(world->SphereCall(0xFFFFFFFF, V3D(), 100, "!QRecord", true, 0));
    a->SetCollisionMask(8);
    world->AddToIgnoreList(a);
    EXPECT_TRUE(world->IsIgnored(a));
    // This query finds nothing but still uses up the ignore list, which is why the identical query
    // on the next line succeeds.
    EXPECT_FALSE(world->FindEntitiesInBox(nullptr, 8, V3D(), V3D(10, 10, 10), &out, true));
    EXPECT_TRUE(world->FindEntitiesInBox(nullptr, 8, V3D(), V3D(10, 10, 10), &out, true));
    EXPECT_EQ(out, a);
    EXPECT_TRUE(world->GetFirstHit());
    const float nan = std::nanf("");
    // out still points to A from the query above, so the null check that follows shows that a
    // rejected query clears it.
    EXPECT_FALSE(world->FindEntitiesInBox(nullptr, 8, V3D(nan, 0, 0), V3D(10, 10, 10), &out, true));
    EXPECT_EQ(out, nullptr);
}

TEST_F(WorldQueriesTest, BoxQueryCallsForEachAcceptedAndKeepsTheLast) {
    Body("A", 0);
    cWithLifeEntity* b = Body("B", 80);
    Body("Far", 3000);
    cPy_Function f;
    ASSERT_TRUE(f.SetFunc("!QRecord"));
    cEntity* out = nullptr;
    // The box covers x from 20 to 60, and the capsules cover -50 to 50 and 30 to 130, so both
    // bodies are touched. The false argument keeps the query going after the first hit.
    EXPECT_TRUE(world->FindEntitiesInBox(nullptr, 8, V3D(40, 0, 0), V3D(20, 20, 20), &out, false, nullptr, 0, 0, &f));
    EXPECT_EQ(Called().size(), 2u);
    // Comparing with the last recorded name avoids relying on the order in which the grid yields
    // the two bodies.
    EXPECT_EQ(out, world->FindEntity(Called().back().c_str()));
    EXPECT_FALSE(world->GetFirstHit());
    // The segment passes B's axis at a distance of 200 and A's at about 215, so A is within reach
    // only through its capsule radius. Either answer is accepted.
    EXPECT_TRUE(world->FindEntityNearSegment(nullptr, 8, V3D(80, -500, 200), V3D(80, 500, 200), 200, &out));
    EXPECT_TRUE(out == b || out == world->FindEntity("A"));
}

TEST_F(WorldQueriesTest, NearestLineHitWinsWhateverTheGridOrder) {
    // Far cell first along x, near one second in creation order.
    Body("Far", 3000, 0, 0, true);
    cWithLifeEntity* near = Body("Near", 1500, 0, 0, true);
    V3D hit;
    cEntity* entity = nullptr;
    const int before = world->GetLineTestCounter();
    EXPECT_TRUE(world->CheckLineEntities(nullptr, 8, V3D(0, 0, 0), V3D(5000, 0, 0), &hit, &entity));
    EXPECT_EQ(entity, near);
    // The hit lies on the capsule surface: 1500 less the radius of 50.
    EXPECT_NEAR(hit.x, 1450, 0.1);
    // The counter goes up once per query, although two bodies lie on the line.
    EXPECT_EQ(world->GetLineTestCounter(), before + 1);
    // From the other side the far one is the nearer.
    EXPECT_TRUE(world->CheckLineEntities(nullptr, 8, V3D(5000, 0, 0), V3D(0, 0, 0), &hit, &entity));
    EXPECT_STREQ(entity->GetName(), "Far");
    // A tie at the same distance: the later one examined replaces the first.
    cWithLifeEntity* twin = Body("Twin", 1500, 0, 0, true);
    EXPECT_TRUE(world->CheckLineEntities(nullptr, 8, V3D(0, 0, 0), V3D(5000, 0, 0), &hit, &entity));
    EXPECT_TRUE(entity == twin || entity == near);
    world->AddToIgnoreList(near);
    world->AddToIgnoreList(twin);
    // With both bodies at 1500 ignored, the line carries on to the one at 3000.
    EXPECT_TRUE(world->CheckLineEntities(nullptr, 8, V3D(0, 0, 0), V3D(5000, 0, 0), &hit, &entity));
    EXPECT_STREQ(entity->GetName(), "Far");
    EXPECT_FALSE(world->CheckLineEntities(nullptr, 8, V3D(0, 0, 0), V3D(0, 0, 5000), &hit, &entity));
    // On a miss the hit point is the end of the line.
    EXPECT_EQ(hit, V3D(0, 0, 5000));
}

TEST_F(WorldQueriesTest, TheAITraceSetsBothModesForOneTraceAndRestoresThem) {
    cWithLifeEntity* body = Body("Body", 1500, 0, 0, true);
    // The four values cover each combination of the two modes: bit 0 is the hit box mode and bit 1
    // the weapon line mode, so 2 means off and on.
    for (int kept = 0; kept < 4; ++kept) {
        world->SetHitBoxMode((kept & 1) != 0);
        world->SetWeaponLineMode((kept & 2) != 0);
        V3D hit, normal;
        cEntity* entity = nullptr;
        const bool plain = AITraceWithWorldFlags(false, false, nullptr, 8, V3D(0, 0, 0), V3D(5000, 0, 0), &hit,
                                                 &entity, true, &normal, 0);
        EXPECT_TRUE(plain);
        EXPECT_EQ(body, entity);
        EXPECT_EQ((kept & 1) != 0, world->GetHitBoxMode());
        EXPECT_EQ((kept & 2) != 0, world->GetWeaponLineMode());
        // The result is not checked here; this call matters only for the modes it leaves behind.
        AITraceWithWorldFlags(true, true, nullptr, 8, V3D(0, 0, 0), V3D(5000, 0, 0), &hit, &entity, true, &normal, 0);
        EXPECT_EQ((kept & 1) != 0, world->GetHitBoxMode());
        EXPECT_EQ((kept & 2) != 0, world->GetWeaponLineMode());
    }
}

TEST_F(WorldQueriesTest, RagdollPartsReportTheirLivingOwner) {
    // The owner stands at z = 3000, away from the line along x, so only the bone can be hit.
    cWithLifeEntity* owner = Body("Orc", 0, 0, 3000, true);
    // A physics-body part stands in as a hittable box entity.
    class Bone : public TestEntity {
    public:
        using TestEntity::TestEntity;
        bool IsTypeHash(uint32_t h) const override {
            return h == EntityType::PxBodyPhysics || TestEntity::IsTypeHash(h);
        }
        bool IsHittable() const override { return true; }
        // end is both input and output: it comes in as the end of the line and leaves as the hit
        // point. Halving the line from 0 to 2000 gives 1000, where the bone stands.
        bool CollideSegment(const V3D& start, V3D* end) override {
            *end = start + (*end - start) * 0.5f;
            return true;
        }
    };
    auto* bone = new Bone("Orc_Bone", 1000, 0, 0);
    bone->SetCollisionMask(8);
    bone->UpdateInCollisionGrid();
    cActCtrl control;
    control.ragdoll.owner = owner;
    control.ragdoll.parts = {bone};
    SetEntityActCtrl(owner, &control);
    V3D hit;
    cEntity* entity = nullptr;
    EXPECT_TRUE(world->CheckLineEntities(nullptr, 8, V3D(0, 0, 0), V3D(2000, 0, 0), &hit, &entity));
    EXPECT_EQ(entity, owner);
    // The owner is reported as the entity hit, and the part that was really struck remains
    // available here.
    EXPECT_EQ(world->GetLastHitBody().Get(), bone);
    // With no life left the owner no longer stands in for its parts, and the bone itself is
    // reported.
    owner->SetLife(0);
    EXPECT_TRUE(world->CheckLineEntities(nullptr, 8, V3D(0, 0, 0), V3D(2000, 0, 0), &hit, &entity));
    EXPECT_EQ(entity, bone);
    // control is a local object, so the owner has to let go of it before the test returns.
    SetEntityActCtrl(owner, nullptr);
}

TEST_F(WorldQueriesTest, SphereCallsRunAfterTheWalkAndMayNest) {
    Body("A", 0);
    Body("B", 60);
    Body("Other", 5000);
    // The sphere reaches A and B, while Other is reached only by the nested query. That query
    // collects entities of its own between the two outer calls, and must not disturb the outer
    // call still waiting for B.
    EXPECT_TRUE(world->SphereCall(8, V3D(30, 0, 0), 100, "!QNested", true, 0));
    // The calls run last-collected first: the cell lists B before A.
    EXPECT_EQ(Called(), (std::vector<std::string>{"outer:A", "Other", "outer:B", "Other"}));
}

TEST_F(WorldQueriesTest, SphereCallSkipsEntitiesBehindAWall) {
    Body("Front", 300);
    Body("Behind", 700);
    SetWorldLine3DTestHook(&Wall);
    // The radius of 800 reaches both bodies, but the wall at 500 stands between the centre and the
    // one at 700. Passing true instead of false, as further down, leaves the wall out of account.
    EXPECT_TRUE(world->SphereCall(8, V3D(0, 0, 0), 800, "!QRecord", false, 0));
    EXPECT_EQ(Called(), (std::vector<std::string>{"Front"}));
    Called().clear();
    EXPECT_TRUE(world->SphereCall(8, V3D(0, 0, 0), 800, "!QRecord", true, 0));
    EXPECT_EQ(Called().size(), 2u);
}

TEST_F(WorldQueriesTest, ForEntitiesInSphereAppliesPredicateAndAction) {
    Body("A", 0);
    Body("B", 60);
    struct OnlyA : IUnaryPredicateFunctor<cEntity*> {
        bool operator()(cEntity* e) override { return std::string(e->GetName()) == "A"; }
    } predicate;
    struct Count : IParamFunctor<cEntity*> {
        void Call(cEntity* e) override {
            ++n;
            // A query of its own during the walk.
            cEntity* out = nullptr;
            // The box spans x from 59 to 61. B's capsule covers 10 to 110 and A's ends at 50, so
            // only B can be found, and the outer walk still has to finish with a single call.
            GetWorld()->FindEntitiesInBox(nullptr, 8, V3D(60, 0, 0), V3D(1, 1, 1), &out, true);
            found = out;
            (void)e;
        }
        int n = 0;
        cEntity* found = nullptr;
    } action;
    EXPECT_TRUE(world->ForEntitiesInSphere(8, V3D(30, 0, 0), 100, &predicate, &action, true, 0));
    EXPECT_EQ(action.n, 1);
    ASSERT_NE(action.found, nullptr);
    EXPECT_STREQ(action.found->GetName(), "B");
}

TEST_F(WorldQueriesTest, CapsuleAndTriangleCalls) {
    Body("A", 1000, 0, 40);
    cPy_Function f;
    ASSERT_TRUE(f.SetFunc("!QRecord"));
    // A's axis is 40 away from the line, less than the two radii together (50 + 10). The next
    // query runs 460 away and misses.
    EXPECT_TRUE(world->CapsuleCall(8, V3D(0, 0, 0), V3D(2000, 0, 0), 10, &f, false));
    EXPECT_FALSE(world->CapsuleCall(8, V3D(0, 0, 500), V3D(2000, 0, 500), 10, &f, false));
    EXPECT_EQ(Called(), (std::vector<std::string>{"A"}));
    // The class has to be registered before SetActClass can refer to it by name.
    RegisterActClass("Box")->bodyExtents = V3D(50, 50, 50);
    static_cast<cWithLifeEntity*>(world->FindEntity("A"))->SetActClass("Box");
    Called().clear();
    EXPECT_FALSE(world->TriangleCall(V3D(0, 0, 0), V3D(10, 0, 0), V3D(0, 10, 0), &f));
    // This triangle lies in the plane y = 0 and contains A's position (1000, 0, 40); the one
    // before stays within 10 units of the origin.
    EXPECT_TRUE(world->TriangleCall(V3D(900, 0, 0), V3D(1100, 0, 0), V3D(1000, 0, 100), &f));
    EXPECT_EQ(Called(), (std::vector<std::string>{"A"}));
    UnregisterActClasses();
}

} // namespace

namespace {

// The first occupied box answers as the box queries one by one would: the
// grid's cell ranges (with no widening, an entity filed in a cell the box does
// not walk is not found even where its capsule reaches), the outside list, the
// asking entity, the mask and an ignore list that holds for the first box only.
TEST_F(WorldQueriesTest, FirstOccupiedBoxAnswersAsTheBoxQueriesInTurn) {
    // MaxRadObj returns a reference to a shared value, so the old margin is put back at the end
    // for the tests that follow.
    const float savedMargin = MaxRadObj();
    MaxRadObj() = 0.0f;
    cWithLifeEntity* asking = Body("Asking", -3000);
    // The body is filed in the cell from 0 to 1000, though its capsule reaches 1040. A box around
    // 1010 starts at 1000 and walks only the next cell, so it misses the body; one around 980
    // finds it.
    Body("EdgeOfCell", 990);
    Body("Outside", 20000);
    cWithLifeEntity* listed = Body("Listed", -6000);
    cWithLifeEntity* masked = Body("Masked", 6000);
    masked->SetCollisionMask(2);
    const V3D half(10, 10, 10);
    struct Case {
        const char* name;
        std::vector<V3D> centres;
        // Index of the centre expected to answer first, or -1 if none does.
        int first;
    };
    const Case cases[] = {
        {"cell not walked, then walked", {V3D(1010, 0, 0), V3D(5000, 0, 0), V3D(980, 0, 0)}, 2},
        {"outside the grid", {V3D(9990, 0, 0), V3D(20010, 0, 0)}, 1},
        {"asking entity and mask", {V3D(-3000, 0, 0), V3D(6000, 0, 0)}, -1},
        {"listed only for the first", {V3D(-6000, 0, 0), V3D(-6010, 0, 0)}, 1},
        {"not finite, then found", {V3D(std::nanf(""), 0, 0), V3D(990, 0, 0)}, 1},
        {"nothing", {V3D(0, 5000, 0)}, -1},
        // The body's reach (50) and the box's (10): one unit out, then one in.
        {"at the edge of reach", {V3D(929, 0, 0), V3D(931, 0, 0)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int oneByOne = -1;
        for (size_t i = 0; i < c.centres.size() && oneByOne < 0; ++i) {
            // The list is filled before the first box only, since that query uses it up. Listed is
            // therefore skipped at -6000 and found at -6010.
            if (i == 0)
                world->AddToIgnoreList(listed);
            cEntity* out = nullptr;
            if (world->FindEntitiesInBox(asking, 8, c.centres[i], half, &out, true))
                oneByOne = int(i);
        }
        // The single call below has to start from the same state as the loop did, with nothing
        // left over on the list.
        world->ClearIgnoreList();
        EXPECT_EQ(oneByOne, c.first);
        world->AddToIgnoreList(listed);
        EXPECT_EQ(world->FindFirstOccupiedBox(asking, 8, c.centres.data(), int(c.centres.size()), half), c.first);
        // The list is spent and the first-hit flag set even in the cases where no box is occupied.
        EXPECT_FALSE(world->IsIgnored(listed));
        EXPECT_TRUE(world->GetFirstHit());
    }
    MaxRadObj() = savedMargin;
}

} // namespace
