// The DebugDraw library from Lua: argument letters, colours that convert
// safely, texts with their alignment and shadow, the ring sectors and the
// virtual-screen rectangles, and the shared line buffer.
#include "Engine3d/Render/DebugBitmap.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/Portal.h"
#include "Engine3d/Engine/PortalLookup.h"
#include "Engine3d/Engine/Fuente3.h"
#include "Engine3d/Render/DebugFont.h"
#include "LibTestMachine.h"
#include "Global/fixmempool/FixMemPool.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "LuaInterface/Libs/DebugDrawLib.h"
#include "World/WorldClock.h"
#include "hud/MemoryOverlay.h"

#include <cmath>
#include <vector>

namespace {

// One flat shape as the library sent it. The points are copied, so the tests can read them after
// the drawing call has returned.
struct Shape {
    std::vector<std::pair<float, float>> points;
    uint32_t colour;
};
// The sinks are plain functions without access to the fixture, so they report through these
// globals, and SetUp has to empty them.
std::vector<Shape> g_shapes;
int g_lines3D = 0, g_triangles3D = 0;
// Colour of the latest 3D primitive. SetUp does not reset it, so it means something only after a
// test has drawn.
uint32_t g_last3D = 0;

void Sink(const float (*p)[2], int n, uint32_t colour) {
    Shape s{{}, colour};
    for (int i = 0; i < n; ++i)
        s.points.emplace_back(p[i][0], p[i][1]);
    g_shapes.push_back(s);
}
// Two points make a line and any other count is taken as a triangle. Positions are ignored; only
// counts and colour are checked.
void Sink3D(const V3D*, int n, uint32_t colour) {
    (n == 2 ? g_lines3D : g_triangles3D)++;
    g_last3D = colour;
}

// Puts recording sinks in place of real drawing, so that what a script draws can be counted and
// measured.
class DebugDrawLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        LuaInstallDebugDrawLibrary();
        m.Start();
        g_shapes.clear();
        g_lines3D = g_triangles3D = 0;
        SetDebugDrawLibSink(Sink);
        SetDebugPrimitiveSink(Sink3D);
        InitFonts();
    }
    void TearDown() override {
        CloseFonts();
        // The sinks are global, so they are removed here to keep later drawing out of this test's
        // records.
        SetDebugDrawLibSink(nullptr);
        SetDebugPrimitiveSink(nullptr);
        DestroyDebugLinesBuffer();
        DeleteAllDebugBitmaps();
        m.Stop();
    }
    LibTestMachine m;
};

TEST_F(DebugDrawLibTest, WrongLettersAreScriptErrors) {
    EXPECT_NE(m.Run("DebugDraw.DrawSphere(V3D(0,0,0), 'x', V3D(1,1,1))"), "");
    EXPECT_NE(m.Run("DebugDraw.AddLine(V3D(0,0,0))"), "");
    EXPECT_NE(m.Run("DebugDraw.DrawText(1, 2)"), "");
    EXPECT_NE(m.Run("DebugDraw.InitLines(1, 2)"), "");
    // With the right argument types the call runs, and colours may be V3D values without an alpha.
    EXPECT_EQ(m.Run("DebugDraw.DrawLink(V3D(0,0,0), V3D(1,1,1), true, false, V3D(1,1,1), V3D(1,1,1))"), "");
    // An unknown kind is not a script error: the function returns nil.
    EXPECT_EQ(m.Eval("DebugDraw.NewPrimitive('bar')"), "nil");
}

TEST_F(DebugDrawLibTest, ColoursAndCountsFromScriptsAreClamped) {
    const float cases[][4] = {{300, -4, 12.9f, 255}, {NAN, 1e30f, -1e30f, 0.5f}};
    // Red, green, blue, alpha go in and alpha comes out on top. 300 is cut to FF, -4 to 00, 12.9
    // drops to 0C and alpha 255 is FF.
    EXPECT_EQ(DebugDrawPackColour(cases[0]), 0xFFFF000Cu);
    // NaN becomes 0, the huge values go to FF and 00 by sign, and alpha 0.5 drops to 0.
    EXPECT_EQ(DebugDrawPackColour(cases[1]), 0x0000FF00u);
    ASSERT_EQ(m.Run("DebugDraw.DrawSphere(V3D(0,0,0), 1, V4D(255,0,0,255), 1000, -5)"), "");
    // 31 meridians; segments 0 means as many as meridians
    EXPECT_EQ(g_lines3D, 3 + 31 * (2 * 30 + 1));
    ASSERT_EQ(m.Run("DebugDraw.DrawTri(V3D(0,0,0), V3D(1,0,0), V3D(0,1,0), V4D(1,2,3,4))"), "");
    EXPECT_EQ(g_triangles3D, 1);
    EXPECT_EQ(g_last3D, 0x04010203u);
    // The sink only adds to the counters, so they are cleared before the next shape is counted.
    g_lines3D = g_triangles3D = 0;
    ASSERT_EQ(m.Run("DebugDraw.DrawPlane(V3D(0,0,0), V3D(0,90,0), 4, 2, V4D(10,20,30,255))"), "");
    // The plane is drawn as a box: six faces of two triangles each, plus its twelve edges.
    EXPECT_EQ(g_triangles3D, 12);
    EXPECT_EQ(g_lines3D, 12);
    EXPECT_EQ(g_last3D, 0xFF0A141Eu);
}

TEST_F(DebugDrawLibTest, TextTakesItsAlignmentShadowAndStyle) {
    // A reference to the shared record of the latest print, so it shows each new call without
    // being fetched again.
    sFont2DPrint& last = Font2DLastPrint();
    struct Case {
        const char* call;
        int mode, flags;
    } cases[] = {
        {"DebugDraw.DrawText(10, 20, 'hi', 'cs')", 11, 4},
        {"DebugDraw.DrawText(10, 20, 'hi', '')", 3, 0},
        {"DebugDraw.DrawText(10, 20, 'hi', 'r')", 3, 1},
        {"DebugDraw.DrawText(10, 20, 'hi')", 11, 0},
    };
    // The letter s adds 8 to the mode (3 becomes 11), c sets flag 4 and r sets flag 1. Leaving the
    // letters out gives mode 11, as s does, while an empty text gives 3.
    for (const Case& c : cases) {
        ASSERT_EQ(m.Run(c.call), "") << c.call;
        EXPECT_EQ(last.mode, c.mode) << c.call;
        EXPECT_EQ(last.printFlags, c.flags) << c.call;
        EXPECT_EQ(last.colour, 0xFFFFFFu);
        EXPECT_STREQ(last.text, "hi");
        EXPECT_STREQ(last.style->GetName(), "Terminal8");
    }
    // Style names are matched without regard to case.
    ASSERT_EQ(m.Run("DebugDraw.DrawText(1, 2, 'x', 's', 'horatio')"), "");
    EXPECT_STREQ(last.style->GetName(), "Horatio");
    const int count = last.count;
    ASSERT_EQ(m.Run("DebugDraw.DrawText(1, 2, 'x', 's', 'NoSuchStyle')"), "");
    // With an unknown style nothing is printed, not even in the default style, and the script
    // still runs without an error.
    EXPECT_EQ(last.count, count);
}

TEST_F(DebugDrawLibTest, PortalsAreFoundByNameAndPulseWithTheWorldTime) {
    CEscena scene;
    CNodo3D* node = new CNodo3D();
    node->SetName("Door");
    scene.AddNode(node);
    CPortal* portal = new CPortal();
    // Node and portal are linked in both directions; the script knows only the node's name.
    portal->SetNode(node);
    node->SetObject(portal);
    AddPortalScene(&scene);
    // The world clock is shared with other tests, so its time is put back at the end.
    const float saved = GetWorldTimer()->GetTime();
    struct Case {
        float time;
        bool open;
        uint32_t colour;
    } cases[] = {{0.5f, true, 0x000000FFu}, {0.0f, false, 0x80FF0000u}, {0.25f, true, 0x400000FFu}};
    // An open portal is blue and a closed one red. The alpha falls from 0x80 at time 0 to 0x40 at
    // 0.25 and 0 at 0.5.
    for (const Case& c : cases) {
        GetWorldTimer()->SetTime(c.time);
        portal->open = c.open;
        g_lines3D = g_triangles3D = 0;
        ASSERT_EQ(m.Run("DebugDraw.DrawPortal('Door')"), "");
        EXPECT_EQ(g_triangles3D, 12) << c.time; // filled
        EXPECT_EQ(g_lines3D, 12) << c.time;     // and outlined
        EXPECT_EQ(g_last3D, c.colour) << c.time;
    }
    g_lines3D = g_triangles3D = 0;
    ASSERT_EQ(m.Run("DebugDraw.DrawPortal('Window')"), "");
    EXPECT_EQ(g_lines3D + g_triangles3D, 0);
    // The scene is a local variable, so it must leave the shared list before the test returns.
    // From here on 'Door' is unknown too.
    RemovePortalScene(&scene);
    ASSERT_EQ(m.Run("DebugDraw.DrawPortal('Door')"), "");
    EXPECT_EQ(g_lines3D + g_triangles3D, 0);
    GetWorldTimer()->SetTime(saved);
}

TEST_F(DebugDrawLibTest, CircleSectorsAndSquaresOnTheVirtualScreen) {
    ASSERT_EQ(m.Run("DebugDraw.DrawCircle(V3D(320,240,0), 10, 20, V4D(255,255,255,255))"), "");
    ASSERT_EQ(m.Run("DebugDraw.DrawCircle(V3D(320,240,0), 10, 20, V4D(255,255,255,255), 0, 180)"), "");
    ASSERT_EQ(g_shapes.size(), 2u);
    const auto& full = g_shapes[0].points;
    // The ring is a strip of 30 point pairs, inner radius at even and outer at odd indexes. Pair i
    // lies at i / 29 of the sweep, so the last pair closes a full circle.
    ASSERT_EQ(full.size(), 60u);
    EXPECT_NEAR(full[0].first, 330, 1e-3);
    EXPECT_NEAR(full[58].first, full[0].first, 1e-3); // closed
    EXPECT_NEAR(full[59].second, full[1].second, 1e-3);
    const auto& half = g_shapes[1].points;
    // At 180 degrees the last pair lies left of the centre: 320 - 10 = 310 and 320 - 20 = 300.
    EXPECT_NEAR(half[58].first, 310, 1e-3);
    EXPECT_NEAR(half[59].first, 300, 1e-3);
    // Index 30 is the inner point of pair 15, at 15 / 29 of the half turn.
    EXPECT_NEAR(half[30].second, 240 + 10 * std::sin(15 * 3.14159265f / 29), 1e-3);

    sDebugSquare s = DebugDrawSquarePlacement(100, 50, 40, 30, 1.3333334f);
    EXPECT_FLOAT_EQ(s.x, 100);
    EXPECT_FLOAT_EQ(s.y, 50);
    EXPECT_FLOAT_EQ(s.scaleX, 40);
    EXPECT_FLOAT_EQ(s.scaleY, 30);
    // On a 16:9 screen widths shrink by (4/3) / (16/9) = 0.75 around the centre x of 320. So 0
    // moves to 80 and 64 becomes 48; at 4:3 above, nothing changes.
    s = DebugDrawSquarePlacement(0, 0, 64, 10, 16.0f / 9.0f);
    EXPECT_NEAR(s.x, 320 - 320 * 0.75f, 1e-3);
    EXPECT_NEAR(s.scaleX, 48, 1e-3);
    ASSERT_EQ(m.Run("DebugDraw.DrawScuare(V3D(1,2,0), V3D(3,4,0), V4D(0,0,255,128))"), "");
    ASSERT_EQ(g_shapes.size(), 3u);
    EXPECT_EQ(g_shapes[2].colour, 0x800000FFu);
}

TEST_F(DebugDrawLibTest, LinesGoToTheSharedBuffer) {
    ASSERT_EQ(m.Run("DebugDraw.InitLines(4)"), "");
    ASSERT_EQ(m.Run("DebugDraw.AddLine(V3D(0,0,0), V3D(1,2,3))"), "");
    const DebugLinesBuffer* b = GetDebugLinesBuffer();
    EXPECT_EQ(b->Capacity(), 4);
    // The first line added lands in record 1, not 0. Without a colour argument it gets 0x800000.
    EXPECT_EQ(b->Records()[1].to.z, 3.0f);
    EXPECT_EQ(b->Records()[1].colour, 0x800000u);
    ASSERT_EQ(m.Run("DebugDraw.InitLines(-7)"), "");
    // A negative count gives an empty buffer. The pointer taken earlier is read again, so
    // InitLines has to keep the same buffer object.
    EXPECT_EQ(b->Capacity(), 0);
}

TEST_F(DebugDrawLibTest, DebugBitmapsFromTheGameLibrary) {
    ASSERT_EQ(m.Run("b = Game.CreateDebugBitmap('Map', 8, 4)"), "");
    // The lookup ignores case and returns the existing bitmap, so the size may be left out.
    EXPECT_EQ(m.Eval("Game.CreateDebugBitmap('MAP') == b"), "true");
    EXPECT_EQ(m.Eval("b.sx, b.sy"), "8,4");
    EXPECT_EQ(m.Eval("Game.CreateDebugBitmap('bad', -1, 3)"), "nil");
    EXPECT_NE(FindNativeScriptFunc("PrintMemBlockData"), nullptr);
}

} // namespace

namespace {

TEST(MemoryOverlay, PoolTextsGoToTheFixedDebugFont) {
    // Without a block pool of either kind there is no text to print, so the check below could not
    // hold.
    if (!FirstFixMemPool(0) && !FirstFixMemPool(1))
        GTEST_SKIP() << "no block pool in this program";
    InstallMemoryOverlays();
    InitFonts();
    TextOutputHooks hooks;
    // The text goes through "%s", so a percent sign in it is not read as a format.
    hooks.stylePrint = [](const char* name, float x, float y, const char* t) {
        if (CFont2D* style = GetFontByName(name))
            style->Printf(x, y, 0, "%s", t);
    };
    SetTextOutputHooks(hooks);
    const int before = Font2DLastPrint().count;
    PrintFixMemPools();
    EXPECT_GT(Font2DLastPrint().count, before);
    EXPECT_STREQ(Font2DLastPrint().style->GetName(), "Terminal8Fixed");
    // The drawer and the hooks are global. They are removed before the fonts close, because the
    // print hook looks styles up by name.
    SetFixMemPoolDrawer(nullptr);
    SetTextOutputHooks(TextOutputHooks());
    CloseFonts();
}

} // namespace
