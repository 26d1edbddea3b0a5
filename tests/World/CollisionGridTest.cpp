// The collision grid: set-up limits, filing, box and marched queries, the
// mask letters and the map dummy search.
#include "WorldTestUtil.h"

#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Global/Gvar/Gvar.h"
#include "World/WorldGvars.h"

#include <cmath>
#include <limits>
#include <set>

namespace {

const float kInf = std::numeric_limits<float>::infinity();
// NaN compares false with every number, so a plain test such as cell <= 0 does not catch it; the
// set-up, box and march tests each pass one.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Works on the grid inside the fixture's world. The pointer is only borrowed, so a test that
// deletes the world must fetch the grid again from the new one.
class GridTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The upper corner gets a cell of its own: 900 / 100 = 9 is the last index on an axis,
        // which makes 10 cells and not 9.
        grid = &world->GetCollisionGrid();
        // 10 x 10 x 10 cells of 100 over (0,0,0)-(900,900,900).
        ASSERT_TRUE(grid->Setup(V3D(0, 0, 0), V3D(900, 900, 900), V3D(100, 100, 100)));
    }
    // Files the entity by hand, because these tests run no world update between placing an entity
    // and querying for it.
    cEntity* Filed(const char* name, float x, float y, float z) {
        cEntity* e = Make(name, x, y, z);
        e->UpdateInCollisionGrid();
        return e;
    }
    // Drains one whole box query. The names go into a multiset, so an entity returned twice shows
    // up as two entries and fails the comparison. The walk's place is kept in the grid, as
    // NextQueryEntity takes no handle.
    std::multiset<std::string> Box(const V3D& lo, const V3D& hi) {
        std::multiset<std::string> names;
        for (cEntity* e = grid->BeginQuery(lo, hi); e; e = grid->NextQueryEntity())
            names.insert(e->GetName());
        return names;
    }
    // The same for a march. Repeats matter more here, since the boxes along the way may overlap
    // and reach the same cell several times.
    std::multiset<std::string> March(const V3D& from, const V3D& to, const V3D& size) {
        std::multiset<std::string> names;
        for (cEntity* e = grid->BeginMarchQuery(from, to, size); e; e = grid->NextMarchQueryEntity())
            names.insert(e->GetName());
        return names;
    }
    cCollisionGrid* grid = nullptr;
};

TEST_F(GridTest, SetupRefusesCellSizesItCannotServe) {
    EXPECT_EQ(grid->GetDim(0), 10);
    // This line comes from the set-up in SetUp; the refused calls below must not add to it.
    EXPECT_EQ(CountLines("CollisionGrid Size:(10,10,10) Step:(100.00,100.00,100.00) Memory:("), 1);
    const V3D lo(0, 0, 0), hi(900, 900, 900);
    // Zero, negative, not a number, infinite, and too fine: 900 / 0.001 is about 900,000 cells on
    // each axis, or some 7e17 in all.
    const V3D refused[] = {V3D(0, 100, 100), V3D(-1, 100, 100), V3D(kNaN, 100, 100), V3D(kInf, 100, 100),
                           V3D(0.001f, 0.001f, 0.001f)};
    for (const V3D& cell : refused) {
        EXPECT_FALSE(grid->Setup(lo, hi, cell));
        EXPECT_EQ(grid->GetDim(0), 10); // the grid stays as it was
    }
    // The cell size is fine this time; the infinite upper corner is what gets refused.
    EXPECT_FALSE(grid->Setup(V3D(0, 0, 0), V3D(kInf, 1, 1), V3D(1, 1, 1)));
    // Five refused cell sizes and one refused corner make six.
    EXPECT_EQ(CountLines("ERROR : CollisionGrid: Step:"), 6);
}

TEST_F(GridTest, WorldWithARefusedCellSizeGetsOneCellOverTheLevel) {
    // The old world goes first and the global pointer is emptied, so nothing refers to the deleted
    // world while the new one is built. From here on the fixture's grid pointer is dead.
    delete world;
    SetWorld(nullptr);
    lines.clear();
    // The scale and the level box must be in place before the constructor runs, because it sets up
    // the grid from them. Both are globals that outlive the test, so they are put back right
    // after.
    GetWorldGvars().GridScaleX = 0.0f;
    SetLevelBoundingBox(V3D(-50, 0, 0), V3D(50, 10, 20));
    world = new cWorld;
    SetWorld(world);
    GetWorldGvars().GridScaleX = 1000.0f;
    SetLevelBoundingBox(V3D(), V3D());
    cCollisionGrid& g = world->GetCollisionGrid();
    EXPECT_EQ(g.GetDim(0) * g.GetDim(1) * g.GetDim(2), 1);
    EXPECT_EQ(CountLines("CollisionGrid Size:(1,1,1)"), 1);
}

TEST_F(GridTest, FilingByPosition) {
    // 900 / 100 = 9 on each axis, so the index is 9 + 9 * 10 + 9 * 100 = 999, the last cell.
    cEntity* corner = Filed("Corner", 900, 900, 900);
    cEntity* origin = Filed("Origin", 0, 0, 0);
    cEntity* edge = Filed("Edge", -50, 10, 10); // between -1 and 0 cells: cell 0
    // -150 / 100 = -1.5 cuts to -1, which is off the grid. Cell -1 stands for the list of entities
    // outside, while -2 below means filed nowhere.
    cEntity* out = Filed("Out", -150, 10, 10);
    cEntity* far = Filed("Far", kInf, 0, 0);
    EXPECT_EQ(grid->GetCellOf(corner), 999);
    EXPECT_EQ(grid->GetCellOf(origin), 0);
    EXPECT_EQ(grid->GetCellOf(edge), 0);
    EXPECT_EQ(grid->GetCellOf(out), -1);
    EXPECT_EQ(grid->GetCellOf(far), -1);
    // Inactive entities are in no cell and found by no query.
    origin->SetActive(false);
    // Switching off takes the entity out of its cell at once, with no new filing; the filing after
    // it must not put it back.
    EXPECT_EQ(grid->GetCellOf(origin), -2);
    origin->UpdateInCollisionGrid();
    EXPECT_EQ(grid->GetCellOf(origin), -2);
    // Edge stands at x = -50, outside this box, and is still found: a query answers by cell and
    // not by exact position. Out and Far stay away because the box does not leave the grid.
    EXPECT_EQ(Box(V3D(0, 0, 0), V3D(50, 50, 50)), std::multiset<std::string>{"Edge"});
    origin->SetActive(true);
    origin->UpdateInCollisionGrid();
    EXPECT_EQ(Box(V3D(0, 0, 0), V3D(50, 50, 50)), (std::multiset<std::string>{"Edge", "Origin"}));
    // Without the grid switch every entity leaves its cell at its next filing.
    GetWorldGvars().UseCollGrid = 0;
    // The switch is read when the entity is filed, so it is turned off only around this call.
    corner->UpdateInCollisionGrid();
    GetWorldGvars().UseCollGrid = 1;
    EXPECT_EQ(grid->GetCellOf(corner), -2);
}

TEST_F(GridTest, BoxQueriesVisitTheOutsideListOnce) {
    Filed("In", 450, 450, 450);
    Filed("Out", -500, 450, 450);
    // The box passes the grid on all sides, so the outside list is visited too, but only once
    // however many sides are crossed.
    EXPECT_EQ(Box(V3D(-1000, -1000, -1000), V3D(2000, 2000, 2000)), (std::multiset<std::string>{"In", "Out"}));
    EXPECT_EQ(Box(V3D(-kInf, -kInf, -kInf), V3D(kInf, kInf, kInf)), (std::multiset<std::string>{"In", "Out"}));
    // Out stands at -500, far from this box: the outside list is returned whole, without a look at
    // positions. The corners also test the conversion to cells, as -3e38 / 100 is far beyond the
    // range of an int.
    EXPECT_EQ(Box(V3D(-3e38f, 0, 0), V3D(-2e38f, 1, 1)), std::multiset<std::string>{"Out"});
    // Cells 4 to 5 lie wholly inside the grid, so the outside list is not visited.
    EXPECT_EQ(Box(V3D(400, 400, 400), V3D(500, 500, 500)), std::multiset<std::string>{"In"});
    EXPECT_TRUE(Box(V3D(kNaN, 0, 0), V3D(1, 1, 1)).empty());
    EXPECT_EQ(CountLines("WARNING : CollisionGrid: query box is not a number"), 1);
}

// A, B and C share cell 0 and D is in cell 1. Refiling the entity just returned moves it into
// another cell's list; a query that then followed its links would go on in the far corner and lose
// the rest.
TEST_F(GridTest, CursorEntityMovingMidQueryKeepsTheQueryGoing) {
    Filed("A", 50, 50, 50);
    Filed("B", 60, 50, 50);
    Filed("C", 70, 50, 50);
    Filed("D", 150, 50, 50);
    std::multiset<std::string> seen;
    // 199 / 100 cuts to 1, so the box covers cells 0 and 1 on x and just cell 0 on y and z.
    for (cEntity* e = grid->BeginQuery(V3D(0, 0, 0), V3D(199, 99, 99)); e; e = grid->NextQueryEntity()) {
        seen.insert(e->GetName());
        // Each entity hops to the far corner, out of the box, as it is found.
        e->SetPosition(V3D(850, 850, 850));
        e->UpdateInCollisionGrid();
    }
    EXPECT_EQ(seen, (std::multiset<std::string>{"A", "B", "C", "D"}));
}

// Entity Ei stands at x = 50 + 100 * i, in cell i of the first row, so a march along the row
// should meet ten. The closing loop runs 300 marches to get past the wrap at 255, where an old
// stamp taken for a current one would make entities vanish.
TEST_F(GridTest, MarchVisitsEachCellOnce) {
    for (int i = 0; i < 10; ++i)
        Filed(("E" + std::to_string(i)).c_str(), 50.0f + 100.0f * i, 50, 50);
    Filed("Beside", 50, 150, 50);
    Filed("Out", -500, 50, 50);
    // A box two cells wide marched along the row: overlapping boxes, each entity once.
    std::multiset<std::string> seen = March(V3D(0, 50, 50), V3D(900, 50, 50), V3D(150, 50, 50));
    // More than ten would mean that overlapping boxes returned an entity twice. Out is missing
    // because a march, unlike a box query, leaves the outside list alone.
    EXPECT_EQ(seen.size(), 10u);
    EXPECT_EQ(seen.count("Out"), 0u);
    EXPECT_EQ(seen.count("Beside"), 0u);
    // Start = end is one box; a huge or non-finite march ends at once.
    EXPECT_EQ(March(V3D(550, 50, 50), V3D(550, 50, 50), V3D(10, 10, 10)), std::multiset<std::string>{"E5"});
    // The length, 6e38, is above the largest float of about 3.4e38 and becomes infinite, yet the
    // part of the march inside the grid must still be found.
    EXPECT_EQ(March(V3D(-3e38f, 50, 50), V3D(3e38f, 50, 50), V3D(10, 10, 10)).size(), 10u);
    EXPECT_TRUE(March(V3D(kNaN, 0, 0), V3D(0, 0, 0), V3D(1, 1, 1)).empty());
    // Every number is finite here, but the whole march runs past the grid's upper corner.
    EXPECT_TRUE(March(V3D(5000, 5000, 5000), V3D(6000, 5000, 5000), V3D(1, 1, 1)).empty());
    // The stamps wrap every 255 marches.
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(March(V3D(0, 50, 50), V3D(900, 50, 50), V3D(1, 1, 1)).size(), 10u);
}

TEST_F(GridTest, ClampToBoxAndResize) {
    // Both sides are clamped on x and z, and the floor on y: -10 becomes 0 and 1000 becomes 900.
    EXPECT_EQ(grid->ClampToBox(V3D(-10, -10, 1000)), V3D(0, 0, 900));
    // Height has no upper clamp, so 5000 stays although the box ends at 900.
    EXPECT_EQ(grid->ClampToBox(V3D(10, 5000, 10)), V3D(10, 5000, 10));
    GetWorldGvars().GridUseTopLimit = 1;
    // The new cells are 300 wide: 900 / 300 + 1 = 4 on x. With the flag set, y runs up to the top
    // limit, 9000 / 300 + 1 = 31.
    EXPECT_TRUE(grid->Resize(V3D(300, 300, 300)));
    GetWorldGvars().GridUseTopLimit = 0;
    EXPECT_EQ(grid->GetDim(0), 4);
    EXPECT_EQ(grid->GetDim(1), 31); // up to TopLimit 9000
}

TEST(CollisionMask, LettersAndWarnings) {
    // This test has no world fixture, so it installs its own sink. The sink writes into this local
    // vector and has to be taken out before the function ends.
    std::vector<std::string> lines;
    SetDebugSink([](DebugChannel, const char* text,
                    void* user) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
                 &lines);
    // Letters are read without regard to case and their bits are joined. An unknown letter adds no
    // bit and costs one warning, so "Lz?" keeps the 0x8 of L and warns twice.
    struct Case {
        const char* text;
        uint32_t mask;
        int warnings;
    } cases[] = {{"PR", 0xF10, 0},   {"pr", 0xF10, 0}, {"x", 0, 1}, {"G", 0xF11, 0},
                 {"VWILC", 0x2F, 0}, {"O", 0x2000, 0}, {"", 0, 0},  {"Lz?", 0x8, 2}};
    for (const Case& c : cases) {
        lines.clear();
        EXPECT_EQ(ParseCollisionMask(c.text), c.mask) << c.text;
        EXPECT_EQ(int(lines.size()), c.warnings) << c.text;
    }
    lines.clear();
    ParseCollisionMask("x");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "WARNING : 'x' is not a valid collision mask\n");
    SetDebugSink(nullptr, nullptr);
}

TEST_F(GridTest, MapDummySearchAndDisplay) {
    AddMapDummy("DM_Door01", V3D(1, 2, 3), V3D(0, 1.5f, 0), true);
    AddMapDummy("dm_door02", V3D(4, 5, 6), V3D(0, 0, 0), false);
    AddMapDummy("Light", V3D(), V3D(), true);
    // Room for seven characters and the terminator, so "DM_Door01" comes back as "DM_Door".
    char name[8];
    V3D p, a;
    bool plain = false;
    BeginMapDummySearch("DM_Door*", true);
    ASSERT_TRUE(NextMapDummy(name, sizeof(name), &p, &a, &plain));
    EXPECT_STREQ(name, "DM_Door"); // cut to the capacity
    EXPECT_EQ(p, V3D(1, 2, 3));
    EXPECT_NEAR(a.y, 1.5f, 1e-5f);
    EXPECT_TRUE(plain);
    // The second match is "dm_door02", found without regard to case, and it brings its own flag.
    // The call after it finds nothing, as "Light" does not fit the pattern.
    ASSERT_TRUE(NextMapDummyEuler(name, sizeof(name), &p, &a, &plain));
    EXPECT_FALSE(plain);
    EXPECT_FALSE(NextMapDummy(name, sizeof(name), &p, &a, &plain));
    BeginMapDummySearch("LIGHT", false);
    EXPECT_TRUE(NextMapDummy(name, sizeof(name), &p, &a, &plain));
    // An empty pattern matches all three dummies.
    BeginMapDummySearch("", false);
    int all = 0;
    while (NextMapDummy(name, sizeof(name), &p, &a, &plain))
        ++all;
    EXPECT_EQ(all, 3);
    // Shapes may already be there, so the test counts the difference: two matching dummies with
    // two shapes each make 4.
    const int shapes = GetDebugShapeCount();
    GetWorldGvars().ShowDummy = "dm_*";
    ShowMapDummies();
    GetWorldGvars().ShowDummy.clear();
    EXPECT_EQ(GetDebugShapeCount(), shapes + 4); // a sphere and a line each
    // The dummies were added through a free function and not to the fixture's world, so the test
    // clears them itself.
    ClearMapDummies();
}

} // namespace
