// Helper points: their script members, filing in areas, owners, the user
// link, the patrol chain and the debug drawing.
#include "AreaTestUtil.h"

#include "AI/Generic/AIObject/AIObject.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Global/Script/ScriptHooks.h"

#include <cmath>

namespace {

// Builds points, areas and entities in a test world, changes them through the script accessors or
// the C++ setters, and reads the result back, often by the other route. Deletion is deferred, so
// the tests step the world or flush the manager's queue before they look at links that a dead
// object should have dropped. Area and owner lists put the newest point at the head, which makes
// the order of creation and linking part of each check. The sphere hook and the debug sink are
// global, and the tests that install them take them out again.
class GameHelperTest : public AreaTest {};

// A function static lets the sink lambda reach the list without a capture. It outlives the test,
// so it has to be cleared before each drawing call whose colours are checked.
std::vector<uint32_t>& DrawnColours() {
    static std::vector<uint32_t> colours;
    return colours;
}

TEST_F(GameHelperTest, ScriptMembersOfANewPointAndTheirRules) {
    cHelperFPS* h = Helper(0);
    manager->DeletePendingHelpers();
    EXPECT_STREQ(h->GetTypeName(), "HelperFPS");
    EXPECT_STREQ(h->GetDescription(), "Game Helper");
    EXPECT_EQ(Int(h, "Member"), 63);
    EXPECT_EQ(Int(h, "TypeParapet"), 0);
    double stay = 0;
    ASSERT_TRUE(h->AccessFloat("timeToStay", &stay, false));
    EXPECT_DOUBLE_EQ(stay, 2.0);
    EXPECT_EQ(Object(h, "oArea"), nullptr);
    EXPECT_EQ(Object(h, "oOwner"), nullptr);
    EXPECT_FALSE(Bool(h, "bisParapetPoint"));
    EXPECT_FALSE(Bool(h, "bIsLinked"));

    double x = 90, y = 0, z = 0;
    // Scripts give angles in degrees while GetAngles returns radians: 90 is stored as 1.5707963,
    // half of pi, and the read below converts it back.
    ASSERT_TRUE(h->AccessVector3("Ang", &x, &y, &z, true));
    EXPECT_NEAR(h->GetAngles().x, 1.5707963f, 1e-6f);
    // Cleared first, so that the 90 must come from the read and not from the value written above.
    x = 0;
    ASSERT_TRUE(h->AccessVector3("Ang", &x, &y, &z, false));
    EXPECT_NEAR(x, 90.0, 1e-4);

    bool off = false;
    // Member is a bit mask that starts with all six bits set, 63. Turning ALPHA off clears the low
    // three, 63 - 7 = 56, which leaves the OMEGA half whole and makes bMEMBER_ALL false.
    ASSERT_TRUE(h->AccessBool("bMEMBER_ALPHA", &off, true));
    EXPECT_EQ(Int(h, "Member"), 56);
    EXPECT_FALSE(Bool(h, "bisAlpha"));
    EXPECT_TRUE(Bool(h, "bisOmega"));
    EXPECT_FALSE(Bool(h, "bMEMBER_ALL"));
    bool on = true;
    // Adds a single bit to the mask, 56 + 2 = 58.
    ASSERT_TRUE(h->AccessBool("bMEMBER_DREE", &on, true));
    EXPECT_EQ(Int(h, "Member"), 58);

    // The parapet type takes 0..3 only; its tests and the parapet-point rule follow it.
    int type = 4;
    EXPECT_FALSE(h->AccessInt("TypeParapet", &type, true));
    type = -1;
    EXPECT_FALSE(h->AccessInt("TypeParapet", &type, true));
    EXPECT_EQ(Int(h, "TypeParapet"), 0);
    type = 2;
    ASSERT_TRUE(h->AccessInt("TypeParapet", &type, true));
    EXPECT_TRUE(Bool(h, "bPARAPET_CORNER_LEFT"));
    EXPECT_FALSE(Bool(h, "bPARAPET_NONE"));
    EXPECT_TRUE(Bool(h, "bisParapetPoint"));
    // Without the b the name is a constant, so it reads 3 although the point's type is 2.
    EXPECT_EQ(Int(h, "PARAPET_CORNER_RIGHT"), 3);
    // No parapet type is written here; the patrol flag alone turns bisParapetPoint false.
    ASSERT_TRUE(h->AccessBool("bIsPatrolPoint", &on, true));
    EXPECT_FALSE(Bool(h, "bisParapetPoint"));

    // Read-only members, unknown names and names of the wrong first letter are refused.
    int three = 3;
    EXPECT_FALSE(h->AccessInt("PARAPET_DOWN", &three, true));
    EXPECT_FALSE(h->AccessBool("bisAlpha", &on, true));
    EXPECT_FALSE(h->AccessBool("IsLinked", &on, false));
    EXPECT_FALSE(h->AccessBool("bNoSuchFlag", &on, false));
    cBaseScriptType* none = nullptr;
    EXPECT_FALSE(h->AccessObject("oArea", &none, true));
    EXPECT_FALSE(h->AccessObject("Area", &none, false));
}

TEST_F(GameHelperTest, PointsAreFiledInTheNewestActiveAreaThatHoldsThem) {
    cTriggerAreaEntity* older = Area("Older", 0);   // x -500..500
    cTriggerAreaEntity* newer = Area("Newer", 800); // x 300..1300
    // At x = -200 the point lies in Older alone and becomes the head of that area's list.
    cHelperFPS* h = Helper(-200);
    EXPECT_EQ(h->GetArea(), older);
    EXPECT_EQ(older->GetFirstHelper(), h);

    // Only Newer reaches x = 1000. The move must also take the point out of the old list, or Older
    // would still hand out a helper that is elsewhere.
    h->SetPosition(V3D(1000, 0, 0));
    EXPECT_EQ(h->GetArea(), newer);
    EXPECT_EQ(older->GetFirstHelper(), nullptr);
    EXPECT_EQ(Object(newer, "oFirstHelper"), h);

    h->SetPosition(V3D(400, 0, 0)); // inside both
    EXPECT_EQ(h->GetArea(), newer);
    newer->SetActive(false);
    // The same position is set again so that the point is filed anew; Older is now the only active
    // area around x = 400.
    h->SetPosition(V3D(400, 0, 0));
    EXPECT_EQ(Object(h, "oArea"), older);

    cHelperFPS* second = Helper(100);
    EXPECT_EQ(older->GetFirstHelper(), second);
    EXPECT_EQ(Object(second, "oNextTrigg"), h);
    // Outside both areas. Taking h, the tail, out of the list must also clear the next link of
    // second.
    h->SetPosition(V3D(9000, 0, 0));
    EXPECT_EQ(h->GetArea(), nullptr);
    EXPECT_EQ(Object(second, "oNextTrigg"), nullptr);
}

// Reports a hit for the mask 0x40A alone, so the test below also fixes which mask the helper
// passes.
bool TouchEverything(const V3D&, const V3D&, float, V3D*, unsigned mask, sSphereBoxCache*) {
    return mask == 0x40A;
}

TEST_F(GameHelperTest, APositionInsideGeometryMarksThePointBlocked) {
    WorldShapeQueryHooks hooks;
    hooks.sphereTest = &TouchEverything;
    SetWorldShapeQueryHooks(hooks);
    cHelperFPS* h = Helper(0);
    // The hook is needed only while the point is made. The later SetPosition runs without it and
    // has to clear the mark.
    SetWorldShapeQueryHooks(WorldShapeQueryHooks{});
    EXPECT_TRUE(Bool(h, "bErroneous"));
    h->SetPosition(V3D(10, 0, 0));
    EXPECT_FALSE(h->blocked);
}

TEST_F(GameHelperTest, OwnersTakeOnlyLivingEntitiesAndLetGoWhenTheyDie) {
    cWalkCharEntity* guard = static_cast<cWalkCharEntity*>(world->CreateEntity("Guard", 0, 0, 0, EntityType::WalkChar));
    cEntity* stone = world->CreateEntity("Stone", 0, 0, 0, EntityType::Entity);
    cHelperFPS* a = Helper(0);
    cHelperFPS* b = Helper(0);
    cBaseScriptType* v = guard;
    ASSERT_TRUE(a->AccessObject("oOwner", &v, true));
    ASSERT_TRUE(b->AccessObject("oOwner", &v, true));
    EXPECT_EQ(Object(guard, "oFirstHelper"), b);
    EXPECT_EQ(Object(b, "oNextOwned"), a);
    EXPECT_EQ(Object(a, "oOwner"), guard);

    v = stone; // an entity, but not a living one: accepted, and no owner
    EXPECT_TRUE(a->AccessObject("oOwner", &v, true));
    EXPECT_EQ(a->GetOwner(), nullptr);
    v = b; // no entity at all: refused
    EXPECT_FALSE(b->AccessObject("oOwner", &v, true));
    EXPECT_EQ(b->GetOwner(), guard);

    // Only b still has the guard as its owner here, so b is the one that shows the release.
    guard->Delete();
    Step(2);
    EXPECT_EQ(b->GetOwner(), nullptr);
}

// Adds nothing to cAIObject; it is enough to hold one end of a user link.
class FakeAI : public cAIObject {};

TEST_F(GameHelperTest, EitherEndOfTheUserLinkDyingReleasesTheOther) {
    cEntity* guard = world->CreateEntity("Guard", 30, 0, 0, EntityType::Entity);
    FakeAI ai;
    // The x = 30 checked below is the guard's: it reaches the helper through this assignment and
    // the link.
    ai.OnAssignToEnt(guard);
    cHelperFPS* h = Helper(0);
    ai.userLink.Connect(&h->UserLink());
    EXPECT_TRUE(Bool(h, "bIsLinked"));
    EXPECT_EQ(h->GetUserAI(), &ai);
    EXPECT_EQ(h->GetUserPosition(), V3D(30, 0, 0));
    h->Delete();
    EXPECT_EQ(ai.userLink.GetPartner(), &h->UserLink()); // queued, not yet freed
    manager->DeletePendingHelpers();
    EXPECT_EQ(ai.userLink.GetPartner(), nullptr);

    cHelperFPS* g = Helper(0);
    {
        // The other direction: this AI dies at the end of the block while still connected, and g
        // must be left without a user.
        FakeAI brief;
        brief.userLink.Connect(&g->UserLink());
    }
    EXPECT_FALSE(Bool(g, "bIsLinked"));
    EXPECT_EQ(g->GetUserPosition(), V3D(0, 0, 0));
}

TEST_F(GameHelperTest, PatrolChainsRefuseBadLinksAndCloseOverADeletedPoint) {
    cHelperFPS* a = Helper(0);
    cHelperFPS* b = Helper(0);
    cHelperFPS* c = Helper(0);
    cBaseScriptType* v = b;
    // Writing the next link of one point also sets the previous link of the other, so two writes
    // chain a, b and c both ways.
    ASSERT_TRUE(a->AccessObject("oNextPatrolPoint", &v, true));
    v = c;
    ASSERT_TRUE(b->AccessObject("oNextPatrolPoint", &v, true));
    EXPECT_EQ(Object(c, "oPrevPatrolPoint"), b);

    v = a; // itself: quietly refused
    EXPECT_TRUE(a->AccessObject("oNextPatrolPoint", &v, true));
    EXPECT_EQ(a->GetNextPatrolPoint(), b);
    // An entity that is no helper point makes the call return false, whereas the self link above
    // returned true. Both leave the old link in place.
    v = world->CreateEntity("Stone", 0, 0, 0, EntityType::Entity);
    EXPECT_FALSE(a->AccessObject("oNextPatrolPoint", &v, true));
    EXPECT_EQ(a->GetNextPatrolPoint(), b);

    // Deleting the middle point joins its neighbours.
    EXPECT_EQ(b->CallFunction("Del", nullptr, nullptr), 1);
    // Even an empty argument collection will do, but a null one makes the call return 1.
    sArgCollection args{};
    EXPECT_EQ(b->CallFunction("Del", &args, nullptr), 0);
    Step(1);
    EXPECT_EQ(a->GetNextPatrolPoint(), c);
    EXPECT_EQ(c->GetPrevPatrolPoint(), a);

    // A point re-linked from one side only: its old neighbour must not keep
    // a link to it once it is gone.
    cHelperFPS* d = Helper(0);
    cHelperFPS* e = Helper(0);
    v = d;
    ASSERT_TRUE(a->AccessObject("oNextPatrolPoint", &v, true)); // a -> d
    ASSERT_TRUE(e->AccessObject("oNextPatrolPoint", &v, true)); // e -> d, d's previous is e
    // Both a and e lead to d, but d leads back to e alone. Following only d's own links would
    // leave a with a dangling pointer, so the deletion has to find a as well.
    d->Delete();
    manager->DeletePendingHelpers();
    EXPECT_EQ(a->GetNextPatrolPoint(), nullptr);
    EXPECT_EQ(e->GetNextPatrolPoint(), nullptr);
    v = nullptr;
    ASSERT_TRUE(c->AccessObject("oPrevPatrolPoint", &v, true));
    EXPECT_EQ(a->GetNextPatrolPoint(), nullptr);
    EXPECT_EQ(c->GetPrevPatrolPoint(), nullptr);
}

TEST_F(GameHelperTest, DebugRenderDrawsInTheColourOfItsComponents) {
    SetDebugPrimitiveSink([](const V3D*, int, uint32_t colour) { DrawnColours().push_back(colour); });
    DrawnColours().clear();
    cHelperFPS* h = Helper(0);
    sArgCollection args{};
    cScriptArgsWriter w(&args);
    // An int, then red, green and blue as floats: 255, 0, 0 comes out as 0xFFFF0000 with a full
    // alpha byte.
    w.WriteInt(1), w.WriteFloat(255), w.WriteFloat(0), w.WriteFloat(0);
    EXPECT_EQ(h->CallFunction("DebugRender", nullptr, nullptr), 1);
    EXPECT_EQ(h->CallFunction("DebugRender", &args, nullptr), 0);
    ASSERT_FALSE(DrawnColours().empty());
    for (uint32_t c : DrawnColours())
        EXPECT_EQ(c, 0xFFFF0000u);

    // Components beyond 0..255 stay inside their own byte; other letters draw nothing.
    DrawnColours().clear();
    sArgCollection wide{};
    cScriptArgsWriter ww(&wide);
    // 300 is held at 255, -4 at 0, and 7.9 loses its fraction, which gives 0xFFFF0007. Left as it
    // is, 300 is 0x12C and would spill into the alpha byte.
    ww.WriteInt(0), ww.WriteFloat(300), ww.WriteFloat(-4), ww.WriteFloat(7.9f);
    h->CallFunction("DebugRender", &wide, nullptr);
    ASSERT_FALSE(DrawnColours().empty());
    EXPECT_EQ(DrawnColours().front(), 0xFFFF0007u);
    DrawnColours().clear();
    sArgCollection bad{};
    cScriptArgsWriter wb(&bad);
    // A float stands where the int belongs.
    wb.WriteFloat(1);
    h->CallFunction("DebugRender", &bad, nullptr);
    EXPECT_TRUE(DrawnColours().empty());
    SetDebugPrimitiveSink(nullptr);

    struct Case {
        uint32_t mask;
        const char* name;
    };
    // Several bits within one half give its MIX name and bits from both halves give MIXED: 24 = 8
    // + 16 stays in OMEGA, 9 = 1 + 8 crosses over. Bits above 63 are ignored, so 64 + 7 reads like
    // 7.
    const Case names[] = {{0, "NONE"},     {7, "ALPHA"},      {56, "OMEGA"}, {63, "ALL"},      {16, "TESSOK"},
                          {3, "MIX_ALFA"}, {24, "MIX_OMEGA"}, {9, "MIXED"},  {64 + 7, "ALPHA"}};
    for (const Case& c : names)
        EXPECT_STREQ(cHelperFPS::MemberMaskName(c.mask), c.name) << c.mask;
}

} // namespace
