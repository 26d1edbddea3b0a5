// The front end's commands and the statistics overlay: render-mode toggles,
// the viewer camera's file, the level memory report, the debug text print,
// and which lines each overlay page draws.
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/FrontEndCommands.h"
#include "Engine3d/Engine/Fuente3.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/RenderStatistics.h"
#include "Engine3d/Engine/StencilShadows.h"
#include "Engine3d/Engine/ViewerCamera.h"
#include "Engine3d/Render/PassTiming.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"

#include "../../platform/TempUserHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Runs front end commands and draws the statistics overlay with the engine's outputs redirected,
// then checks what was captured. Log text collects in g_log through a debug sink, overlay lines
// collect in g_lines through the text hook, and g_clock stands in for the millisecond clock. The
// camera and memory report tests write real files below a temporary user home and read them back.
// Hooks and variables are shared by the whole process, so a test that replaces a hook has to reset
// it; OverlayFixture does this for the overlay tests.
std::string g_log;
void CaptureLog(DebugChannel, const char* text, void*) {
    g_log += text;
}

TEST(FrontEndCommands, RenderModeTogglesAndTheirLogLines) {
    SetDebugSink(CaptureLog, nullptr);
    g_log.clear();
    int wire = GetEngineAppVars().R_Wireframe;
    ToggleRenderMode(256);
    EXPECT_EQ(GetEngineAppVars().R_Wireframe, !wire);
    ToggleRenderMode(256);
    int filter = GetRenderCoreVars().R_TexFilter;
    // Three steps lead back to the starting filter, so the cycle passes through Point and
    // Anisotropic wherever it began and both log lines must appear.
    for (int i = 0; i < 3; ++i)
        ToggleRenderMode(258);
    EXPECT_EQ(GetRenderCoreVars().R_TexFilter, filter);
    EXPECT_NE(g_log.find("Texture Filter Mode: Point\n"), std::string::npos) << g_log;
    EXPECT_NE(g_log.find("Texture Filter Mode: Anisotropic\n"), std::string::npos) << g_log;
    // 259 asks for the opposite state (turning on also needs the device's stencil bits)
    GetStencilShadowState().enabled = 1;
    // Starting from enabled = 1 tests the direction that needs no device: the call can only turn
    // shadows off.
    ToggleRenderMode(259);
    EXPECT_EQ(GetStencilShadowState().enabled, 0);
    ToggleRenderMode(257);
    ToggleRenderMode(12);
    EXPECT_NE(g_log.find("ToggleRenderMode(): Invalid RenderMode: 12\n"), std::string::npos) << g_log;
    SetDebugSink(nullptr, nullptr);
}

// GetBuildKindName is not handed this variable; it picks up the value set here, so the name
// RetailType has to stay as it is.
cIGvar retail("RetailType", 0, 0, "build kind (test)");

TEST(FrontEndCommands, BuildKindNames) {
    // Indexed by the variable's value. 3 has no name of its own and falls back to the name for 0.
    const char* expected[] = {"Retail", "Review", "Preview", "Retail"};
    for (int kind = 0; kind < 4; ++kind) {
        retail.SetValue(kind);
        EXPECT_STREQ(GetBuildKindName(), expected[kind]);
    }
}

TEST(FrontEndCommands, TheCameraFileRoundTripsAndAShortFileChangesNothing) {
    TempUserHome home;
    CModelCamera saved;
    saved.angles = V3D(0.1f, 0.2f, 0.3f);
    saved.position = V3D(100, -50, 25.5f);
    saved.target = V3D(7, 8, 9);
    ASSERT_TRUE(ViewerCameraFile(&saved, true));
    std::string path = ViewerCameraPath();
    EXPECT_NE(path.find("/state/Quellworks/DuskmireVyr/camera.set"), std::string::npos) << path;
    // Opening at the end makes tellg return the file's size, which must be exactly
    // kCameraFileSize.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    EXPECT_EQ(in.tellg(), std::streamoff(kCameraFileSize));
    CModelCamera restored;
    ASSERT_TRUE(ViewerCameraFile(&restored, false));
    EXPECT_EQ(restored.angles.y, 0.2f);
    EXPECT_EQ(restored.position.x, 100.0f);
    EXPECT_EQ(restored.target.z, 9.0f);

    {
        // The inner block closes the stream, so the five bytes are on disk before the camera is
        // read again.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write("short", 5);
    }
    // The reader must reject the short file before it stores anything, or the caller's camera
    // would be left half changed.
    CModelCamera untouched;
    untouched.position = V3D(1, 2, 3);
    EXPECT_FALSE(ViewerCameraFile(&untouched, false));
    EXPECT_EQ(untouched.position.x, 1.0f);
}

TEST(FrontEndCommands, TheLevelMemoryReportWritesEveryKeyInTheLevelsSection) {
    TempUserHome home;
    // Static, because the hook's lambda captures nothing and hands out a pointer into the string
    // that must outlive the call.
    static std::string level = "Levels/Crypt";
    GetLoadingScreenHooks().currentLevelName = [] { return level.c_str(); };
    FrontEndStatisticsSources& src = GetFrontEndStatisticsSources();
    // Each type reports its own number times 2 KiB, so a figure in the report shows which types
    // were added up: type 19 alone gives 38, and types 11, 12 and 13 give 36 x 2 = 72.
    src.memoryTypeBytes = [](int type) { return uint32_t(type) * 2048u; };
    src.collisionGridMemory = [](uint32_t* bytes) {
        *bytes = 4096;
        return true;
    };
    src.sceneInfoFlags = [] { return 0x1Au; };
    // The engine allocator's whole use, whatever the types' own counts say.
    void* block = MEM_ALLOC(3 << 20, MEMORY_TYPE_Temporary);
    ASSERT_NE(block, nullptr);
    // The block must still be allocated while the report is written: game_memory_kb is checked
    // below for at least its 3 MiB, 3072 KB. Other live allocations may raise the figure, so no
    // exact value is expected.
    ASSERT_TRUE(WriteLevelMemoryLog(1.5f));
    MemFree(block);
    CIniFile ini;
    ASSERT_EQ(ini.Load(LevelMemoryLogPath(), nullptr, false), 0);
    for (const char* key : {"datetime", "loadingtime", "build_info", "sectors_count", "game_memory_kb",
                            "vertexbuffer_memory_kb", "indexbuffer_memory_kb", "tex_memory_kb", "snd_memory_kb",
                            "collisiongrid_memory_kb", "physx_memory_kb", "model_memory_kb", "anim_memory_kb",
                            "ps_memory_kb", "logic_memory_kb", "unknown_memory_kb", "temporary_memory_kb"}) {
        char value[64];
        EXPECT_EQ(ini.ReadString("Levels/Crypt", key, value, int(sizeof(value))), 0) << key;
    }
    char missing[64];
    // A key whose source is not set is left out of the report instead of being written as 0.
    EXPECT_NE(ini.ReadString("Levels/Crypt", "mapcollision_memory_kb", missing, 64), 0) << "no map collision";
    EXPECT_EQ(ini.GetInt("Levels/Crypt", "physx_memory_kb", -1), 38); // 19 x 2 KiB
    EXPECT_EQ(ini.GetInt("Levels/Crypt", "anim_memory_kb", -1), 72);  // (11 + 12 + 13) x 2
    EXPECT_EQ(ini.GetInt("Levels/Crypt", "collisiongrid_memory_kb", -1), 4);
    EXPECT_GE(ini.GetInt("Levels/Crypt", "game_memory_kb", -1), 3 * 1024);
    EXPECT_EQ(ini.GetInt("Levels/Crypt", "build_info", -1), 0x1A);
    EXPECT_FLOAT_EQ(ini.GetFloat("Levels/Crypt", "loadingtime", 0), 1.5f);
    // With the switch at 0 the call reports false; it goes back to 1 for whatever runs next.
    GetFrontEndVars().LogLevelMemory = 0;
    EXPECT_FALSE(WriteLevelMemoryLog(1.0f));
    GetFrontEndVars().LogLevelMemory = 1;
    GetFrontEndStatisticsSources() = FrontEndStatisticsSources();
    GetLoadingScreenHooks() = LoadingScreenHooks();
}

TEST(FrontEndCommands, DebugPrintfFontDrawsOnlyWithAStyle) {
    InitFonts();
    // Neither a negative index, 0, nor one past the styles may print. The count is read before
    // each call, so earlier prints don't matter.
    for (int index : {-1, 0, 4, 9}) {
        int before = Font2DLastPrint().count;
        DebugPrintfFont(index, 10, 10, 1, 0xFFFFFF, "x%d", index);
        EXPECT_EQ(Font2DLastPrint().count, before) << index;
    }
    int before = Font2DLastPrint().count;
    DebugPrintfFont(3, 10, 20, 3, 0x00FF00, "%s", "shown");
    EXPECT_GT(Font2DLastPrint().count, before);
    EXPECT_STREQ(Font2DLastPrint().text, "shown");
    CloseFonts();
}

// The overlay ----------------------------------------------------------------

struct Printed {
    float x, y;
    uint32_t colour;
    std::string text;
};
std::vector<Printed> g_lines;
uint32_t g_clock = 0;

// Gives each overlay test a 4:3 display, 60 frames per second and empty g_lines. SetUp saves the
// engine variables and the aspect ratio, and TearDown puts them back but returns the hooks to
// their defaults. g_clock is not reset, so a test that depends on time sets it first.
struct OverlayFixture : ::testing::Test {
    EngineAppVars saved;
    float aspect = 0;
    void SetUp() override {
        saved = GetEngineAppVars();
        aspect = GetRenderVars().PhysicalAspectRatio;
        g_lines.clear();
        GetRenderStatisticsSources().text = [](float x, float y, uint32_t c, const char* t) {
            g_lines.push_back({x, y, c, t});
        };
        GetLoadingScreenHooks().milliseconds = [] { return g_clock; };
        GetRenderVars().PhysicalAspectRatio = 4.0f / 3.0f;
        RenderClock().measuredFps = 60;
    }
    void TearDown() override {
        GetEngineAppVars() = saved;
        GetRenderVars().PhysicalAspectRatio = aspect;
        GetRenderStatisticsSources() = RenderStatisticsSources();
        GetLoadingScreenHooks() = LoadingScreenHooks();
    }
    // Matches the beginning of a line, so a test can name a label without the figures after it.
    // rfind with position 0 looks at the start alone.
    bool Has(const std::string& start) const {
        for (const Printed& p : g_lines)
            if (p.text.rfind(start, 0) == 0)
                return true;
        return false;
    }
};

TEST_F(OverlayFixture, PageOneShowsOnlyTheFrameRateAndTheFrameLineIsItsOwnSwitch) {
    GetEngineAppVars().R_ShowInfo = 0;
    GetEngineAppVars().R_ShowFrame = 0;
    DrawRenderStatistics();
    EXPECT_TRUE(g_lines.empty());
    GetEngineAppVars().R_ShowFrame = 1;
    DrawRenderStatistics();
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0].text.rfind("(frame3d:", 0), 0u) << g_lines[0].text;
    EXPECT_EQ(g_lines[0].x, 200.0f);
    g_lines.clear();
    GetEngineAppVars().R_ShowFrame = 0;
    GetEngineAppVars().R_ShowInfo = 1;
    DrawRenderStatistics();
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0].text, "60.00");
    EXPECT_EQ(g_lines[0].colour, 0xFFFFFFu);
    GetRenderStatisticsSources().antialiasSuspended = [] { return true; };
    // Without this, g_lines[0] would still be the white line of the draw before.
    g_lines.clear();
    DrawRenderStatistics();
    EXPECT_EQ(g_lines[0].colour, 0xFF0000u);
}

TEST_F(OverlayFixture, WideDisplaysDrawTheRightPanelAndSkipPageTwosCamera) {
    GetRenderStatisticsSources().worldExists = [] { return true; };
    GetEngineAppVars().R_ShowInfo = 2;
    DrawRenderStatistics();
    EXPECT_TRUE(Has("fps: ")) << "4:3 uses the left lines";
    EXPECT_TRUE(Has("cam: "));
    g_lines.clear();
    GetRenderVars().PhysicalAspectRatio = 16.0f / 9.0f;
    DrawRenderStatistics();
    EXPECT_FALSE(Has("fps: "));
    EXPECT_FALSE(Has("cam: "));
    EXPECT_TRUE(Has("60.00")) << "the frame rate shows on a wide display for any page";
    EXPECT_TRUE(Has("16.67 \tms (1 sec)"));
    EXPECT_TRUE(Has("Cam (Pos) \t(Rot)"));
    // The frame rate line is left out of the position check. The Has checks above have already
    // shown that panel lines exist, so the loop can't pass on an empty list.
    bool inPanel = true;
    for (const Printed& p : g_lines)
        if (p.text != "60.00")
            inPanel = inPanel && p.x == 700.0f;
    EXPECT_TRUE(inPanel);
}

TEST_F(OverlayFixture, PageThreeShowsTheBufferStatistics) {
    BufferStats savedVb = VertexBufferStats();
    // The fields are count, bytes and peak bytes, printed as 2/4Kb P2Kb. The total adds counts and
    // sizes, 2 + 3 = 5 and 4 + 10 = 14, but shows no peak.
    VertexBufferStats().dynamicHalf = {2, 4096, 2048};
    VertexBufferStats().staticHalf = {3, 10240, 8192};
    GetEngineAppVars().R_ShowInfo = 3;
    DrawRenderStatistics();
    EXPECT_TRUE(Has("VB  Dynamic:(2/4Kb P2Kb)  Static:(3/10 Kb P8Kb)  Tot:(5/14Kb)"));
    EXPECT_TRUE(Has("IB  Dynamic:("));
    VertexBufferStats() = savedVb;
}

TEST_F(OverlayFixture, TheGraphScaleFollowsTheFrameRateEveryTwoSeconds) {
    FrameTimeGraph& g = GetFrameTimeGraph();
    // A fresh graph has its write position at 0 and picks a scale on its first draw.
    g = FrameTimeGraph();
    g_clock = 100;
    RenderClock().measuredFps = 75;
    DrawFrameTimeGraph(160);
    EXPECT_EQ(g.scale, 200.0f);
    RenderClock().measuredFps = 250;
    g_clock += 1000;
    DrawFrameTimeGraph(160);
    EXPECT_EQ(g.scale, 200.0f) << "not before 2 s";
    // The clock is now 2101, which is 2001 ms after the scale was chosen at 100, so 250 frames per
    // second may raise it to 400.
    g_clock += 1001;
    DrawFrameTimeGraph(160);
    EXPECT_EQ(g.scale, 400.0f);
    // Each draw stores one sample, including the one that left the scale alone.
    EXPECT_EQ(g.writePosition, 3);
    EXPECT_TRUE(Has("x400.0"));
}

TEST_F(OverlayFixture, PageFourTimesTheFramesPassesOnlyWhileItShows) {
    GetEngineAppVars().R_ShowInfo = 4;
    // The draw itself switches timing on, so passes can be marked only after it, and a second draw
    // is needed to list them.
    DrawRenderStatistics();
    ASSERT_TRUE(PassTimingActive());
    // Without a device the passes are timed on the CPU clock.
    PassTimingBeginFrame();
    for (const char* pass : {"visibility", "sky", "scene", "final copy"})
        PassTimingMark(pass);
    PassTimingEndFrame();
    g_lines.clear();
    DrawRenderStatistics();
    EXPECT_TRUE(Has("passes (cpu): "));
    int listed = 0;
    // Counts lines that end in a pass name. The size test must come first: for a text one
    // character shorter than the name, the subtraction wraps round to npos, which is also what
    // rfind returns when it finds nothing.
    for (const Printed& p : g_lines)
        for (const char* pass : {"visibility", "sky", "scene", "final copy"})
            listed += p.text.size() > std::strlen(pass) && p.text.rfind(pass) == p.text.size() - std::strlen(pass);
    EXPECT_EQ(listed, 4);
    GetEngineAppVars().R_ShowInfo = 0;
    // Changing the page is not enough; timing stops at the next draw.
    DrawRenderStatistics();
    EXPECT_FALSE(PassTimingActive());
    const uint32_t timed = LatestPassTimes().frame;
    PassTimingBeginFrame();
    PassTimingMark("sky");
    PassTimingEndFrame();
    EXPECT_EQ(LatestPassTimes().frame, timed) << "no timing while no page asks for it";
}

TEST_F(OverlayFixture, PageFiveRestartsTheMapTriangleCounters) {
    // Static, because the statistics source keeps the pointer until TearDown, which runs after the
    // test's locals are gone.
    static int counters[5];
    GetRenderStatisticsSources().mapTriCache = counters;
    GetEngineAppVars().R_ShowInfo = 5;
    for (int frame = 0; frame < 2; ++frame) {
        counters[0] = 9, counters[1] = 5, counters[2] = 4, counters[3] = 7, counters[4] = 12;
        g_lines.clear();
        DrawRenderStatistics();
        EXPECT_TRUE(Has("MapTriCache ncomp: 9      hit: 5      miss: 4      peak: 7      total: 12"));
        EXPECT_EQ(counters[0], 9);
        // Drawing clears the four counters after ncomp once they are printed, so they count per
        // frame. The second pass refills them and must print the same line again.
        for (int i = 1; i < 5; ++i)
            EXPECT_EQ(counters[i], 0) << i;
    }
}

} // namespace
