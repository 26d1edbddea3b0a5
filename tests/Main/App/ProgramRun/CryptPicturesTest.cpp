// Runs of the crypt that check what is drawn: passes, HUD items and pictures.
#include "Main/App/ProgramRun/ProgramRunFixture.h"
#include "PictureStructure.h"

namespace {

using namespace programrun;

// The crypt's map options turn ambient occlusion on: its first load, with no
// map cache, builds the map with occlusion baked on the line-check workers.
TEST_F(ProgramRun, CryptMapIsBuiltWithBakedOcclusion) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"time (ao): ", "World meshes: "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t options = At(r, "FILE LOAD: Levels/Crypt/Map/BuildMap.ini");
    ASSERT_NE(options, std::string::npos) << r.log;
    const size_t sampled = r.log.find("ambient occlusion: ", options);
    const size_t ao = r.log.find("time (ao): ", options);
    ASSERT_NE(sampled, std::string::npos) << r.log;
    ASSERT_NE(ao, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(" corners sampled with 1000 rays each\n", sampled), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("World meshes: ", ao), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("no map collision, every corner is open"), std::string::npos) << r.log;
}

// The level's environment and sector presets: listed at level start, and
// once the player's camera looks through GateCam, the sky multiplier moves
// from "default"'s 1 to GateCam's 0.4 in the two-second blend and stays.
TEST_F(ProgramRun, EnvironmentBlendsToTheGateCamerasPresetInsideTheGate) {
    const FrameRateOf rate(kFineFrameRate);
    // The menu's camera scene, the duel's free camera and the forced chest
    // view would take the player's view from GateCam during the blend, and
    // the book's page scene forces its own preset.
    ::setenv("DUSKMIRE_CONSOLE", "init.noCameraScene = true init.noMovingCameras = true MenuBookHold = 'closed'", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Environment: SkyMult 0.40\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t env = At(r, "Environment: presets default, GateCam\n");
    ASSERT_NE(env, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Sectors: Gate shows Sector1 true, Sector4 false\nSectors: presets default, Gate\n", env),
              std::string::npos)
        << r.log;
    const size_t looks = r.log.find("Camera: PlayerCam looks through GateCam at (", env);
    ASSERT_NE(looks, std::string::npos) << r.log;
    // GateCam's sector preset is the one the scene graph holds.
    EXPECT_NE(r.log.find("Sectors: hidden layers Sector4/_MapLayer0_\n", looks), std::string::npos) << r.log;
    std::vector<float> values;
    const std::string tag = "Environment: SkyMult ";
    for (size_t at = r.log.find(tag, looks); at != std::string::npos; at = r.log.find(tag, at + 1))
        values.push_back(std::strtof(r.log.c_str() + at + tag.size(), nullptr));
    ASSERT_GE(values.size(), 4u) << r.log;
    EXPECT_FLOAT_EQ(values.front(), 1.0f) << r.log;
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_LE(values[i], values[i - 1]) << r.log;
    EXPECT_GT(values[1], 0.4f) << "a blend, not a switch" << r.log;
    EXPECT_NEAR(values.back(), 0.4f, 1e-3f) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The frame builds the post effects, and the crypt's script sets its fog
// and rays once Kestrel is the player.
TEST_F(ProgramRun, CryptSetsItsPostEffects) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Crypt: fog and rays set"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* name : {"RTAntialias\n", "RTSceneBlur\n", "RTFog\n"})
        EXPECT_NE(r.log.find(name), std::string::npos) << name << r.log;
    const size_t crypt = At(r, "init: second level Levels/Crypt running\n");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Crypt: fog and rays set\n", crypt), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("does not build"), std::string::npos) << r.log;
}

// The frame builds the self-illumination and G-buffer effects with the
// G-buffer's depth target, and the crypt's materials fill the G-buffer every
// frame before the light passes draw the picture.
TEST_F(ProgramRun, CryptFillsTheGBuffer) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Player: Kestrel ready (player "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t self = At(r, "RTSelfIlum\n");
    ASSERT_NE(self, std::string::npos) << r.log;
    const size_t gbuffer = r.log.find("RTGBuffer\n", self);
    ASSERT_NE(gbuffer, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("[RT] (R_32F) (1280x720)", gbuffer), std::string::npos) << r.log;
    EXPECT_NE(At(r, "RTGBuffer: first scene filled ("), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("does not build"), std::string::npos) << r.log;
}

// The frame builds the model-effect pass and every program of it builds on
// the game's device.
TEST_F(ProgramRun, CryptBuildsTheModelEffectPass) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Player: Kestrel ready (player "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "RTModelFXRender\n"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("ERROR : RTModelFXRender"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The frame builds the shadow map of slot 31: a square map of the snapped
// side and the cascade strip three maps high, with its programs.
TEST_F(ProgramRun, CryptBuildsTheShadowMaps) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Player: Kestrel ready (player "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t shadow = At(r, "RTShadowMap\n");
    ASSERT_NE(shadow, std::string::npos) << r.log;
    int side = 0, w = 0, h = 0;
    const size_t first = r.log.find("[RT] (R_32F) (", shadow);
    ASSERT_NE(first, std::string::npos) << r.log;
    ASSERT_EQ(std::sscanf(r.log.c_str() + first, "[RT] (R_32F) (%dx%d)", &side, &h), 2) << r.log;
    EXPECT_EQ(side, h);
    // The video preset's side, or the variable's own 587 where the preset sets none.
    int power = -1;
    const size_t preset = r.log.find("gvVideoCardPower = ");
    ASSERT_NE(preset, std::string::npos) << r.log;
    ASSERT_EQ(std::sscanf(r.log.c_str() + preset, "gvVideoCardPower = %d", &power), 1) << r.log;
    ASSERT_TRUE(power >= 0 && power <= 5) << power;
    const int presetSides[6] = {587, 391, 587, 587, 783, 1566};
    EXPECT_EQ(side, presetSides[power]) << "video preset " << power;
    const size_t strip = r.log.find("[RT] (R_32F) (", first + 1);
    ASSERT_NE(strip, std::string::npos) << r.log;
    ASSERT_EQ(std::sscanf(r.log.c_str() + strip, "[RT] (R_32F) (%dx%d)", &w, &h), 2) << r.log;
    EXPECT_EQ(w, side);
    EXPECT_EQ(h, 3 * side);
    EXPECT_EQ(r.log.find("RTShadowMap: the clear program does not build"), std::string::npos) << r.log;
}

// The crypt's lights take their settings from their scene properties: with
// shadow maps on (this machine's video preset leaves them off) the sky light
// draws its shadow into the cascade strip in the sky-light step.
TEST_F(ProgramRun, CryptSkyLightDrawsItsCascadesFromItsSceneSettings) {
    const char* sky = "Light passes: the sky light's shadow drawn into 3 cascades";
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('R_ShadowMaps', 1)", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {sky});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t settings = At(r, "World light 'Sky01': 19 settings (sky spot, shadow cast 3, volumetric 0.30)");
    ASSERT_NE(settings, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("World light 'Spot01': 4 settings (spot, shadow cast 3, volumetric 0.60)"),
              std::string::npos)
        << r.log;
    EXPECT_NE(r.log.find(sky, settings), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("WARNING : World light"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("RTShadowMap: the light's farthest split cannot be fitted"), std::string::npos) << r.log;
}

// The crypt's sky light, placed from its node when the level loads, draws
// its shafts through the volumetric light, and the moon's god rays the
// crypt's script asks for are composed over the frame.
TEST_F(ProgramRun, CryptDrawsTheSkyLightsShaftsAndTheGodRays) {
    const char* rays = "RTGodRays: first rays composed from the sun at (";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {rays});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t crypt = At(r, "Loading level at 'Levels/Crypt'");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Light passes: first sky volumetric light drawn in ", crypt), std::string::npos) << r.log;
    const size_t set = r.log.find("Crypt: fog and rays set", crypt);
    ASSERT_NE(set, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(rays, set), std::string::npos) << r.log;
}

// The frame builds the deferred lighting and the ambient occlusion after the
// G-buffer, and the crypt's light programs build on the GL device.
TEST_F(ProgramRun, CryptIsLitThroughTheDeferredLighting) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Player: Kestrel ready (player "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t gbuffer = At(r, "RTGBuffer\n");
    ASSERT_NE(gbuffer, std::string::npos) << r.log;
    const size_t deferred = r.log.find("RTDeferredLighting\n", gbuffer);
    EXPECT_NE(deferred, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("RTAmbientOcclusion\n", deferred), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("RTDeferredLighting: "), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("RTAmbientOcclusion: "), std::string::npos) << r.log;
}

// The frame builds the HDR chain: the luminance chain from 243 x 243 down to
// 1 x 1 and the bloom at a quarter of the frame, and its programs build.
TEST_F(ProgramRun, CryptRunsThroughTheHDRChain) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Player: Kestrel ready (player "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t hdr = At(r, "RTHDR\n");
    ASSERT_NE(hdr, std::string::npos) << r.log;
    for (const char* target : {"[RT] (R_32F) (243x243)", "[RT] (R_32F) (1x1)", "[RT] (ARGB_8) (320x180)"})
        EXPECT_NE(r.log.find(target, hdr), std::string::npos) << target << "\n" << r.log;
    EXPECT_EQ(r.log.find("RTHDR: "), std::string::npos) << r.log;
}

// The crypt's frames take their camera through the camera state and draw
// their mesh parts through the sorted queue, on the recording device and on
// OpenGL: with the queue's info mode each flush names its parts and the
// camera position the frame set.
TEST_F(ProgramRun, TheCryptDrawsThroughTheMeshQueueFromItsCameraOnBothBackends) {
    for (const bool gl : {false, true}) {
        ::setenv("DUSKMIRE_CONSOLE", "Game.Set(\"R_MeshCache\", 10)", 1);
        const std::string shot = gl ? home.Root() + "/queue.bmp" : "";
        ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
        // The crypt starts near 11.45 s of the frame clock; the menu's frames before it are not drawn.
        if (gl)
            ::setenv("DUSKMIRE_DRAW_FROM", "11", 1);
        RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot,
                                 {"init: second level Levels/Crypt running", "Walls: physics segment hits at z "});
        ::unsetenv("DUSKMIRE_DRAW_FROM");
        ::unsetenv("DUSKMIRE_SCREEN");
        ::unsetenv("DUSKMIRE_CONSOLE");
        EXPECT_EQ(r.exitCode, 0) << r.log;
        const size_t crypt = At(r, "init: second level Levels/Crypt running");
        ASSERT_NE(crypt, std::string::npos) << r.log;
        const size_t line = r.log.find("Mesh queue: ", crypt);
        ASSERT_NE(line, std::string::npos) << (gl ? "OpenGL\n" : "recording\n") << r.log;
        const std::string text = r.log.substr(line, r.log.find('\n', line) - line);
        EXPECT_EQ(text.find(" parts drawn sorted, camera at ("), text.find(' ', 12)) << text;
        // the crypt's camera stands away from the origin
        EXPECT_EQ(text.find("camera at (0, 0, 0)"), std::string::npos) << text;
    }
}

// The statistics page in the crypt reads its counters from their owners: the
// lights the level holds and the light passes draw, the memory manager's
// totals; and the level memory report written at the load carries the map's
// build flags and the engine's memory.
TEST_F(ProgramRun, CryptStatisticsPageShowsLightsAndMemoryAndTheReportItsOwners) {
    ::setenv("DUSKMIRE_LOG_STATISTICS", "1", 1);
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('R_ShowInfo', 2) Game.LoadLevel('Levels/Crypt')", 1);
    RunResult r = RunProgram(game, 6 * kFrameRate);
    ::unsetenv("DUSKMIRE_CONSOLE");
    ::unsetenv("DUSKMIRE_LOG_STATISTICS");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t crypt = At(r, "Loading level at 'Levels/Crypt'");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    const auto lights = StatisticsLines<6>(
        r, "Statistics: luz: (%lf total / %lf active)  (%lf visible / %lf shadow)  (%lf render / %lf shadow)", crypt);
    ASSERT_FALSE(lights.empty()) << r.log;
    bool drawn = false;
    for (const auto& l : lights)
        drawn = drawn || (l[0] > 0 && l[1] > 0 && l[4] > 0);
    EXPECT_TRUE(drawn) << "the level's lights, and some drawn by the light passes" << r.log;
    const auto memory = StatisticsLines<2>(r, "Statistics: mem: %lf %lf ", crypt);
    ASSERT_FALSE(memory.empty()) << r.log;
    EXPECT_GT(memory.back()[0], 1 << 20) << r.log;
    EXPECT_GT(memory.back()[1], 1000) << r.log;

    const size_t report = r.log.find("Log Level Memory: Levels/Crypt\n", crypt);
    ASSERT_NE(report, std::string::npos) << r.log;
    EXPECT_GT(NumberAfter(r, "build_info = ", report), 0) << r.log;
    EXPECT_GT(NumberAfter(r, "game_memory_kb = ", report), 1024) << r.log;
    std::string ini;
    for (const auto& entry : fs::recursive_directory_iterator(home.Root()))
        if (entry.path().filename() == "LogLevelMemory.ini")
            ini = ReadLog(entry.path().string());
    EXPECT_NE(ini.find("[Levels/Crypt]"), std::string::npos) << ini;
}

// Page 4 of the statistics overlay on OpenGL: the texture loader's line
// counts the device textures the first frames make, with their texels.
TEST_F(ProgramRun, StatisticsPageFourCountsTheTexturesLoadedOnOpenGL) {
    const std::string shot = home.Root() + "/stats.bmp";
    ::setenv("DUSKMIRE_LOG_STATISTICS", "1", 1);
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('R_ShowInfo', 4)", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 12, 0, shot);
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    ::unsetenv("DUSKMIRE_LOG_STATISTICS");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const auto loads = StatisticsLines<4>(r, "Statistics: %lf %lf %lf  %lf Kb", 0);
    ASSERT_FALSE(loads.empty()) << r.log;
    for (const auto& l : loads) {
        EXPECT_GT(l[0], 0) << "shown only while textures were made";
        EXPECT_GE(l[0], l[2]) << "those made this frame are among them";
    }
    bool texels = false;
    for (const auto& l : loads)
        texels = texels || (l[2] > 0 && l[3] >= l[2]);
    EXPECT_TRUE(texels) << r.log;
}

// The menu level's last material preset file is not kept once its load has
// ended: the crypt reads its grass presets from the file again rather than
// from what the menu parsed.
TEST_F(ProgramRun, CryptReadsItsMaterialPresetsAfreshAfterTheMenusLoad) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Log Level Memory: Levels/Crypt"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    const size_t menu = At(r, "Loading level at 'Levels/Menu'");
    ASSERT_NE(menu, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("MatParams: File Cache hit. (bmp/mtl/Grass.mtl)", menu), std::string::npos) << r.log;
    const size_t crypt = At(r, "Loading level at 'Levels/Crypt'");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    const size_t first = r.log.find("MatParams: File Cache ", crypt);
    ASSERT_NE(first, std::string::npos) << r.log;
    EXPECT_EQ(r.log.compare(first, 49, "MatParams: File Cache not hit. (bmp/mtl/Grass.mtl"), 0)
        << r.log.substr(first, 60);
}

// With the game's data in a pack, the statistics page of the pack reader
// draws a bar for the open pack while the crypt loads and runs.
TEST_F(ProgramRun, CryptStatisticsPageDrawsThePackBars) {
    cPackWriter writer;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(game))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    for (const fs::path& file : files) {
        const std::string bytes = ReadLog(file.string());
        writer.Add(fs::relative(file, game).string().c_str(), bytes.data(), bytes.size());
    }
    ASSERT_TRUE(writer.Write((game + "/Data00.dat").c_str()));
    ::setenv("DUSKMIRE_LOG_STATISTICS", "1", 1);
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('R_ShowInfo', 5) Game.Set('ShowTSCMode', 2) Game.LoadLevel('Levels/Crypt')",
             1);
    RunResult r = RunProgram(game, 4 * kFrameRate);
    ::unsetenv("DUSKMIRE_CONSOLE");
    ::unsetenv("DUSKMIRE_LOG_STATISTICS");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    ASSERT_NE(At(r, "Pack: Data00.dat"), std::string::npos) << r.log;
    ASSERT_NE(At(r, "Loading level at 'Levels/Crypt'"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Statistics: Data00  ("), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Statistics: seek: "), std::string::npos) << r.log;
}

// The crypt's HUD module builds layer 0 from the HUD sheet: the checker
// badge at the top-left anchor, the ring glowing at the top right until a
// call scheduled on the layer clock fades it, and the emblem drawn each frame
// by name. With the debug switch on, the anchor named from the console (the
// focus display's) shows its cross (white) on its alignment lines (red).
TEST_F(ProgramRun, CryptHudShowsItsSpritesAndTheAnchorCross) {
    const std::string shot = home.Root() + "/hud.bmp";
    ::setenv("DUSKMIRE_CONSOLE",
             "SampleShowcase = 1 Game.Set(\"RenderDebugScorer\", 1) Game.Set(\"ActualScorerPos\", \"FocusScorerPos\") "
             "Game.LoadLevel(\"Levels/Crypt\")",
             1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    // The ring fades near 3.2 s of the frame clock; the frames before it are not drawn.
    ::setenv("DUSKMIRE_DRAW_FROM", "2.8", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"HUD: ring fading out\n"});
    ::unsetenv("DUSKMIRE_DRAW_FROM");
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "HUD: layer 0 built, 3 items\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "HUD: text items ready The Crypt\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "minimal: BuildScorerPosIndex"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    std::ifstream in(shot, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 54u);
    int32_t width = 0, height = 0;
    uint32_t offset = 0;
    uint16_t bits = 0;
    std::memcpy(&offset, &bytes[10], 4);
    std::memcpy(&width, &bytes[18], 4);
    std::memcpy(&height, &bytes[22], 4);
    std::memcpy(&bits, &bytes[28], 2);
    ASSERT_GT(width, 0);
    const int h = height < 0 ? -height : height;
    const int stride = ((width * bits / 8) + 3) & ~3;
    ASSERT_GE(bytes.size(), size_t(offset) + size_t(stride) * h);
    // Pixels of a kind in a part of the frame (fractions of its size).
    auto count = [&](float x0, float y0, float x1, float y1, auto test) {
        int n = 0;
        for (int y = int(y0 * h); y < int(y1 * h); ++y)
            for (int x = int(x0 * width); x < int(x1 * width); ++x) {
                const int row = height < 0 ? y : h - 1 - y;
                const auto* p =
                    reinterpret_cast<const unsigned char*>(&bytes[offset + size_t(row) * stride + x * (bits / 8)]);
                n += test(p[2], p[1], p[0]) ? 1 : 0;
            }
        return n;
    };
    auto blue = [](int r, int g, int b) { return b > 200 && r < 60 && g < 60; };
    auto orange = [](int r, int g, int b) { return r > 200 && g > 140 && g < 230 && b < 120; };
    auto red = [](int r, int g, int b) { return r > 200 && g < 40 && b < 40; };
    auto white = [](int r, int g, int b) { return r > 230 && g > 230 && b > 230; };
    EXPECT_GT(count(0.0f, 0.0f, 0.3f, 0.3f, blue), 100) << "the checker badge";
    EXPECT_GT(count(0.5f, 0.0f, 1.0f, 0.3f, orange), 20) << "the glowing ring";
    EXPECT_GT(count(0.5f, 0.6f, 1.0f, 1.0f, orange), 20) << "the emblem";
    // The focus anchor: 40 right of the valid rectangle's left edge, halfway down.
    EXPECT_GT(count(0.0f, 0.45f, 1.0f, 0.55f, red), 400) << "the anchor's centre line";
    EXPECT_GT(count(0.05f, 0.45f, 0.2f, 0.55f, white), 4) << "the anchor's cross";
}

// The crypt's menu widgets: the torch-oil bar runs out within the level's
// first second and calls its finish function; the screenshot shows the tab
// panel's gold tiles and the buttons' grey frames at the right.
TEST_F(ProgramRun, CryptMenuWidgetsRunTheOilBarAndDrawThePanel) {
    const std::string shot = home.Root() + "/widgets.bmp";
    ::setenv("DUSKMIRE_CONSOLE", "SampleShowcase = 1 Game.LoadLevel(\"Levels/Crypt\")", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    // The picture is taken as the ring fades, near 3.2 s of the frame clock, long after the torch is out (the
    // log shows that); the frames before it are not drawn.
    ::setenv("DUSKMIRE_DRAW_FROM", "2.8", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"HUD: ring fading out\n"});
    ::unsetenv("DUSKMIRE_DRAW_FROM");
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t built = At(r, "HUD: help lines ");
    EXPECT_NE(built, std::string::npos) << r.log;
    const size_t out = At(r, "HUD: the torch is out\n");
    EXPECT_LT(out, At(r, "HUD: ring fading out\n")) << r.log;
    EXPECT_EQ(r.log.find("HUD: the torch is out\n", out + 1), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "minimal: HUD item kind"), std::string::npos) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    std::ifstream in(shot, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 54u);
    int32_t width = 0, height = 0;
    uint32_t offset = 0;
    uint16_t bits = 0;
    std::memcpy(&offset, &bytes[10], 4);
    std::memcpy(&width, &bytes[18], 4);
    std::memcpy(&height, &bytes[22], 4);
    std::memcpy(&bits, &bytes[28], 2);
    ASSERT_GT(width, 0);
    const int h = height < 0 ? -height : height;
    const int stride = ((width * bits / 8) + 3) & ~3;
    ASSERT_GE(bytes.size(), size_t(offset) + size_t(stride) * h);
    auto count = [&](float x0, float y0, float x1, float y1, auto test) {
        int n = 0;
        for (int y = int(y0 * h); y < int(y1 * h); ++y)
            for (int x = int(x0 * width); x < int(x1 * width); ++x) {
                const int row = height < 0 ? y : h - 1 - y;
                const auto* p =
                    reinterpret_cast<const unsigned char*>(&bytes[offset + size_t(row) * stride + x * (bits / 8)]);
                n += test(p[2], p[1], p[0]) ? 1 : 0;
            }
        return n;
    };
    auto gold = [](int r, int g, int b) { return r > 150 && r < 215 && g > 120 && g < 185 && b > 50 && b < 105; };
    auto grey = [](int r, int g, int b) { return r > 150 && r < 235 && std::abs(r - g) < 8 && std::abs(r - b) < 8; };
    EXPECT_GT(count(0.65f, 0.3f, 1.0f, 0.7f, gold), 100) << "the tab panel";
    EXPECT_GT(count(0.7f, 0.38f, 0.95f, 0.68f, grey), 100) << "the buttons";
}

// The crypt's life bar: Kestrel's bar at the bottom left in its green, the
// first guard as the boss with its bar in purple at the bottom right; the
// guard's hurt reaches the boss bar's damage handler with both fractions.
TEST_F(ProgramRun, CryptLifeBarShowsThePlayersAndTheBossBars) {
    const std::string shot = home.Root() + "/lifebar.bmp";
    ::setenv("DUSKMIRE_CONSOLE", "SampleShowcase = 1 Game.LoadLevel(\"Levels/Crypt\")", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    // The boss is hit near 1.65 s of the frame clock; the frames before it are not drawn.
    ::setenv("DUSKMIRE_DRAW_FROM", "1.3", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"HUD: boss hit 1.00 -> 0.70\n"});
    ::unsetenv("DUSKMIRE_DRAW_FROM");
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "HUD: life bar ready\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "HUD: boss hit 1.00 -> 0.70\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    std::ifstream in(shot, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 54u);
    int32_t width = 0, height = 0;
    uint32_t offset = 0;
    uint16_t bits = 0;
    std::memcpy(&offset, &bytes[10], 4);
    std::memcpy(&width, &bytes[18], 4);
    std::memcpy(&height, &bytes[22], 4);
    std::memcpy(&bits, &bytes[28], 2);
    ASSERT_GT(width, 0);
    const int h = height < 0 ? -height : height;
    const int stride = ((width * bits / 8) + 3) & ~3;
    ASSERT_GE(bytes.size(), size_t(offset) + size_t(stride) * h);
    auto count = [&](float x0, float y0, float x1, float y1, auto test) {
        int n = 0;
        for (int y = int(y0 * h); y < int(y1 * h); ++y)
            for (int x = int(x0 * width); x < int(x1 * width); ++x) {
                const int row = height < 0 ? y : h - 1 - y;
                const auto* p =
                    reinterpret_cast<const unsigned char*>(&bytes[offset + size_t(row) * stride + x * (bits / 8)]);
                n += test(p[2], p[1], p[0]) ? 1 : 0;
            }
        return n;
    };
    // The bars' bodies under their half-transparent noise overlays.
    auto green = [](int r, int g, int b) { return g > 120 && r < 90 && b < 110 && g > r + 60; };
    auto purple = [](int r, int g, int b) { return r > 80 && b > 90 && g < 60 && r > g + 40; };
    EXPECT_GT(count(0.0f, 0.7f, 0.5f, 1.0f, green), 100) << "Kestrel's life bar";
    EXPECT_GT(count(0.5f, 0.7f, 1.0f, 1.0f, purple), 30) << "the boss bar";
}

// The frame makes the reflection, terrain and waves effects; the nave's pool
// hands its plane over while it is drawn, and the next frame's reflection
// draws the world mirrored about the pool's surface.
TEST_F(ProgramRun, CryptPoolHandsItsPlaneToTheReflection) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"RTReflection: first image about the plane ("});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t reflection = At(r, "RTReflection\n");
    ASSERT_NE(reflection, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("[RT] (ARGB_8) (640x360)", reflection), std::string::npos) << r.log;
    EXPECT_NE(At(r, "RTTerrain\n"), std::string::npos) << r.log;
    // The cloister's snow strip without red in its vertex colours.
    EXPECT_NE(At(r, "RTTerrain: triangles without snow or moss moved to 'CloisterSnow [BLACKRED]'"),
              std::string::npos)
        << r.log;
    // The chapel mosaic's cells of one stone each draw with a one-layer copy.
    for (const char* copy : {"ChapelMosaic [A]", "ChapelMosaic [B]"})
        EXPECT_NE(At(r, std::string("GBuffer: one-layer multitexture triangles moved to '") + copy + "'\n"),
                  std::string::npos)
            << copy << r.log;
    // The cloister's ice finds its mask by its standard diffuse map's name.
    EXPECT_NE(At(r, "FILE LOAD: Levels/Crypt/Textures/ice-ICEMASK.tga\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "RTTerrain: material 'CloisterIce': ice mask 'Levels/Crypt/Textures/ice-ICEMASK.bmp'\n"),
              std::string::npos)
        << r.log;
    const size_t water = At(r, "RTWaves: first water surface drawn");
    ASSERT_NE(water, std::string::npos) << r.log;
    // The pool's ripples run through their sixteen-frame strip.
    EXPECT_NE(r.log.find("RTWaves: the water's bump map runs 16 frame(s)\n", water), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("RTReflection: first image about the plane (0.000, 1.000, 0.000, -6.000)", water),
              std::string::npos)
        << r.log;
    for (const char* bad : {"ERROR : RTReflection", "ERROR : RTWaves", "ERROR : RTTerrain", "LUA ERROR"})
        EXPECT_EQ(r.log.find(bad), std::string::npos) << bad << "\n" << r.log;
}

// The crypt runs the pixel motion blur's composite in its frames and the
// aberration over its light texture 93 while the chest bursts open; every
// program of the motion and overlay effects builds.
TEST_F(ProgramRun, CryptBlursMotionAndShimmersAsTheChestOpens) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"RTPixelMotionBlur: first composite (", "RTAberration: first pass over a 4-frame strip\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t crypt = At(r, "init: second level Levels/Crypt running\n");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("RTPixelMotionBlur: first composite (1280x720)"), std::string::npos) << r.log;
    const size_t raised = r.log.find("Crypt: aberration raised\n", crypt);
    ASSERT_NE(raised, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("RTAberration: first pass over a 4-frame strip\n", raised), std::string::npos) << r.log;
    for (const char* file : {"RenderEffect/PixelMotionBlur", "RenderTarget/PixelMotionBlur", "RenderTarget/Blobs",
                             "RenderTarget/Aberration"})
        EXPECT_EQ(r.log.find(std::string("ERROR : ") + file), std::string::npos) << file << "\n" << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// On OpenGL, in the crypt's view at 15 s of the frame clock, Kestrel facing
// the lycanthrope before its first blow: Kestrel's life gauge stands over his
// head in the middle of the frame, full and green
// with its white outline and the orange stamina orbs on both sides, and the
// stamina meter's orange slots show at the left edge, halfway down. The head
// item's box at the top (x 270 to 370, y 20 to 120 of the 640 by 480 layer)
// shows the sample figure's head close up over the sky behind it.
// (The sheet's slots were once 8 by 8 texels, dots of a few pixels whose
// count passed or failed by one.)
TEST_F(ProgramRun, CryptShowsKestrelsGaugeAndTheStaminaMeterOnOpenGL) {
    const std::string shot = home.Root() + "/gauges.bmp", timed = home.Root() + "/gauges-15.bmp";
    ::setenv("DUSKMIRE_CONSOLE", "SampleShowcase = 1 Game.LoadLevel(\"Levels/Crypt\")", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    ::setenv("DUSKMIRE_SCREENSHOT_AT", "15", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"screenshot written: " + timed});
    ::unsetenv("DUSKMIRE_SCREENSHOT_AT");
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_NE(At(r, "HUD: enemy status on\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "bShowLifeBar can't write"), std::string::npos) << r.log;
    const size_t written = At(r, "screenshot written: " + timed);
    ASSERT_NE(written, std::string::npos) << r.log;
    EXPECT_LT(At(r, "Enemy: Lycan sees Kestrel at "), written) << r.log;
    EXPECT_GT(At(r, "Enemy: Lycan hit by Kestrel, life 60\n"), written) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(timed));
    auto count = [&](float x0, float x1, float y0, float y1, auto test) {
        int n = 0;
        for (int y = int(y0 * float(s.rows)); y < int(y1 * float(s.rows)); ++y)
            for (int x = int(x0 * float(s.width)); x < int(x1 * float(s.width)); ++x) {
                const std::array<int, 3> c = s.Pixel(x, y);
                n += test(c[0], c[1], c[2]) ? 1 : 0;
            }
        return n;
    };
    auto green = [](int r, int g, int b) { return g > 220 && r < 40 && b < 40; };
    auto orange = [](int r, int g, int b) { return r > 220 && g > 90 && g < 170 && b < 100; };
    // the slots' orange lit further by their glow
    auto warm = [](int r, int g, int b) { return r > 220 && g > 100 && g < 230 && b < 110 && b < g - 40; };
    // The gauge stands the body height over Kestrel's root, below the frame's middle.
    EXPECT_GT(count(0.44f, 0.56f, 0.58f, 0.68f, green), 50) << "the gauge over Kestrel";
    EXPECT_GT(count(0.35f, 0.7f, 0.58f, 0.68f, orange), 20) << "the stamina orbs round it";
    EXPECT_GT(count(0.0f, 0.2f, 0.47f, 0.53f, warm), 30) << "the stamina meter's slots";
    auto grey = [](int r, int g, int b) {
        return r > 90 && r < 170 && std::abs(r - g) < 8 && std::abs(g - b) < 8;
    };
    // The head box shows the top of the figure close up: the sky over its
    // head inside the box, its top in the box's upper half, its body running
    // out at the bottom and filling much of the box's width. (The whole figure
    // standing small in the middle was a thin column; an empty box, sky.)
    const float layerWidth = float(s.rows) * 640.0f / 480.0f, scale = float(s.rows) / 480.0f;
    const int bx0 = int((float(s.width) - layerWidth) / 2 + 270 * scale), bx1 = int(float(bx0) + 100 * scale);
    const int by0 = int(20 * scale), by1 = int(120 * scale);
    int top = -1, bottom = -1, widest = 0;
    for (int y = by0; y < by1; ++y) {
        int n = 0;
        for (int x = bx0; x < bx1; ++x) {
            const std::array<int, 3> c = s.Pixel(x, y);
            n += grey(c[0], c[1], c[2]) ? 1 : 0;
        }
        if (n > (bx1 - bx0) / 10) {
            top = top < 0 ? y : top;
            bottom = y;
        }
        widest = std::max(widest, n);
    }
    EXPECT_GT(top, by0 + (by1 - by0) / 20) << "the sky over the head, inside the box";
    EXPECT_LT(top, (by0 + by1) / 2) << "the head's top in the box's upper half";
    EXPECT_GE(bottom, by1 - 2) << "the body runs out at the bottom";
    EXPECT_GT(widest, (bx1 - bx0) / 2) << "close up: the figure fills much of the box's width";
}

// The crypt's grass map grows blades on the nave's floor with the crypt's own
// grass material (the menu level's material of the same preset is still
// listed while the crypt builds its map), so the vegetation pass draws them;
// the cloister's tree grows its leaf cards when its model loads.
TEST_F(ProgramRun, CryptDrawsItsGrassAndTheCloisterTreeGrowsLeaves) {
    // Held closed, the menu keeps the first level's frames: once the book has
    // faded out, the menu level would draw its own grass first.
    ::setenv("DUSKMIRE_CONSOLE", "MenuBookHold = 'closed'", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"Crypt: the wind sways the nave's grass and the cloister's tree\n",
                              "RTVegetation: first pass drawn (", "Vegetation: 'Tree(+tree)' grew "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t crypt = At(r, "init: second level Levels/Crypt running");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    // 400 points, a quad blade each, on the crypt's floor too.
    EXPECT_NE(r.log.find("BuildMap: grass map grew 800 blade triangles\n", At(r, "FILE LOAD: Levels/Crypt/Map/Grass.bin")),
              std::string::npos)
        << r.log;
    // The menu frames draw no world: the first vegetation draw is the crypt's grass.
    const size_t drawn = At(r, "RTVegetation: first pass drawn (");
    ASSERT_NE(drawn, std::string::npos) << r.log;
    EXPECT_GT(drawn, crypt) << r.log;
    EXPECT_NE(r.log.find("vertex key 0x8", drawn), std::string::npos) << r.log; // the grass bit with wet
    const size_t tree = At(r, "Vegetation: 'Tree(+tree)' grew ");
    ASSERT_NE(tree, std::string::npos) << r.log;
    EXPECT_GT(std::atoi(r.log.c_str() + tree + std::strlen("Vegetation: 'Tree(+tree)' grew ")), 10) << r.log;
    EXPECT_EQ(At(r, "ERROR : RTVegetation"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "ERROR : BuildVegetationMesh"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Seen from the aisle (a start-up console line asks the crypt's script for
// the view) and with shadow maps on (this machine's video preset leaves them
// off), the chapel's tomb light draws its shafts in the dusty air through its
// own shadow map.
TEST_F(ProgramRun, CryptTombLightDrawsItsShaftsThroughItsShadowMap) {
    const char* shafts = "Light passes: first shadowed spot volumetric light 'Spot01' drawn in ";
    // The line runs when the crypt's scripts start.
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('R_ShadowMaps', 1) Game.Set('InitLuaLine', 'TombView = true')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {shafts});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t crypt = At(r, "Loading level at 'Levels/Crypt'");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("World light 'Spot01': ", crypt), std::string::npos) << r.log;
    const size_t view = r.log.find("Camera: tomb view", crypt);
    ASSERT_NE(view, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(shafts, view), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The HDR chain on the crypt, on OpenGL. The luminance effect's debug column
// (RT_HDRLuminance 2) shows this frame's measured luminance in its bottom
// tile, the 1 x 1 target, through the final pass: once the view has turned
// from the dark aisle's wall to the cloister it is far brighter than in a run
// held on the wall. Beside a run whose bloom is off, the bloom lights the
// view's brightest spot (a torch's flame or the chest's glow) and the floor
// just below it, and far less the floor at the bottom of the frame. Each run's frame is the one
// presented at 12 s of the program's clock, after the view has settled: the
// last frame before the close signal came a frame early or late, and the
// chest's glow with it.
TEST_F(ProgramRun, CryptAdaptsFromTheAisleToTheCloisterAndBlooms) {
    // On a software OpenGL: the adaptation and the bloom are the HDR chain's, over the lit G-buffer frame.
    const PassesOn passes("RT_GBuffer 1; RT_HDR 2");
    const char* settled = "Camera: the aisle view settles\n";
    auto run = [&](const char* name, const std::string& line, Shot* s) {
        const std::string shot = home.Root() + "/" + name + ".bmp";
        const std::string timed = home.Root() + "/" + name + "-12.bmp";
        const std::string console = "Game.LoadLevel('Levels/Crypt') Game.Set('RT_HDRLuminance', 2) " + line;
        ::setenv("DUSKMIRE_CONSOLE", console.c_str(), 1);
        ::setenv("DUSKMIRE_SCREENSHOT_AT", "12", 1);
        ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
        RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"screenshot written: " + timed});
        ::unsetenv("DUSKMIRE_SCREEN");
        ::unsetenv("DUSKMIRE_SCREENSHOT_AT");
        ::unsetenv("DUSKMIRE_CONSOLE");
        EXPECT_EQ(r.exitCode, 0) << r.log;
        const size_t written = At(r, "screenshot written: " + timed);
        ASSERT_NE(written, std::string::npos) << r.log;
        EXPECT_LT(At(r, settled), written) << r.log;
        EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
        EXPECT_EQ(At(r, "RTHDR: "), std::string::npos) << r.log;
        ASSERT_TRUE(s->Read(timed)) << name;
    };
    Shot wall, cloister, noBloom;
    run("wall", "Game.Set('InitLuaLine', [[AisleTurn = 'wall']])", &wall);
    run("cloister", "Game.Set('InitLuaLine', 'AisleTurn = true')", &cloister);
    run("nobloom", "Game.Set('InitLuaLine', 'AisleTurn = true') Game.Set('RT_HDRBloomMultiplier', 0)", &noBloom);
    if (HasFailure())
        return;
    // The bottom tile: x 0 to 1/6, y 5/6 to 1.
    EXPECT_GT(cloister.Least(1 / 12.0f, 11 / 12.0f), wall.Least(1 / 12.0f, 11 / 12.0f) + 30);

    // Mean brightness of a square block (its side a 24th of the height) from
    // its top left corner, every other pixel.
    const int side = noBloom.rows / 24;
    auto block = [&](const Shot& s, int x0, int y0) {
        int sum = 0, n = 0;
        for (int y = y0; y < y0 + side; y += 2)
            for (int x = x0; x < x0 + side; x += 2, ++n) {
                const std::array<int, 3> c = s.Pixel(x, y);
                sum += c[0] + c[1] + c[2];
            }
        return float(sum) / float(3 * n);
    };
    // The brightest block without bloom, right of the debug column, between
    // the sky and the near floor, that stands out from the floor below it (a
    // torch's wide pool of light on the floor is bright all through, and
    // what bloom adds below it is the pool's own spill).
    const int w = noBloom.width, h = noBloom.rows;
    const int drop = h / 12;
    int bx = -1, by = -1;
    float brightest = 0.0f;
    for (int y = h / 3; y + side < h * 4 / 5; y += side / 2)
        for (int x = w / 4; x + side < w * 19 / 20; x += side / 2) {
            const float b = block(noBloom, x, y);
            if (b > brightest && block(noBloom, x, y + drop) < b - 20) {
                brightest = b;
                bx = x;
                by = y;
            }
        }
    ASSERT_GE(bx, 0) << "no bright spot above a darker floor";
    auto gain = [&](int y) { return block(cloister, bx, y) - block(noBloom, bx, y); };
    EXPECT_GT(gain(by), 10.0f) << "the brightest spot at " << bx << ", " << by;
    const int below = by + drop;
    std::printf("bloom: spot (%d, %d) gains %.2f, below it %.2f, the bottom %.2f\n", bx, by, gain(by), gain(below),
                gain(h * 9 / 10));
    EXPECT_GT(gain(below), 3.0f) << "the floor just below it";
    // Far from the spot the spill fades, measured against the floor below it.
    EXPECT_LT(std::fabs(gain(h * 9 / 10)), gain(below) / 4) << "the floor at the bottom";
}

// The crypt keeps a gentle depth of field; a second before the chest bursts
// the script raises the focus on it (the focus composite runs over its mask),
// and as it bursts the screen effects pulse the radial blur about the chest.
TEST_F(ProgramRun, CryptFocusesOnTheChestAndPulsesTheRadialBlur) {
    const char* focus = "RTFocus: first composite, value 0.70, ";
    const char* blur = "RTRadialBlur: first blur about (";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {focus, blur});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t crypt = At(r, "init: second level Levels/Crypt running\n");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Crypt: a gentle depth of field, sharp from 40 to 1500\n", crypt), std::string::npos)
        << r.log;
    const size_t raised = r.log.find("Crypt: focus on the chest\n", crypt);
    ASSERT_NE(raised, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(focus, raised), std::string::npos) << r.log;
    const size_t pulse = r.log.find("Crypt: the radial blur pulses from the chest\n", raised);
    ASSERT_NE(pulse, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(blur, pulse), std::string::npos) << r.log;
    for (const char* file : {"RenderTarget/Focus", "RenderTarget/RadialBlur", "RenderTarget/DepthOfField"})
        EXPECT_EQ(r.log.find(std::string("ERROR : ") + file), std::string::npos) << file << "\n" << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// A picture scene over the crypt: the HUD module's scene controller shows
// the blue picture at once, then mixes the orange one in over a second; on
// OpenGL the middle of the frame is the orange picture once it is shown.
// The scene ends and hands the view back.
TEST_F(ProgramRun, CryptScenePicturesAppearAndMixOnOpenGL) {
    std::ofstream(game + "/Scripts/Hud.lua", std::ios::app) << "Hud.picturesAt = 2\n";
    const std::string shot = home.Root() + "/pictures.bmp";
    ::setenv("DUSKMIRE_CONSOLE", "SampleShowcase = 1 Game.LoadLevel(\"Levels/Crypt\")", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    // The pictures come from 2 s on, the scene ends near 5 s.
    ::setenv("DUSKMIRE_DRAW_FROM", "2", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"HUD: second picture shown false\n"});
    ::unsetenv("DUSKMIRE_DRAW_FROM");
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t first = At(r, "HUD: picture appears true\n");
    ASSERT_NE(first, std::string::npos) << r.log;
    EXPECT_GT(r.log.find("HUD: second picture mixing in\n", first), first) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(shot));
    for (float fx : {0.4f, 0.5f, 0.6f}) {
        const std::array<int, 3> c = s.At(fx, 0.5f);
        EXPECT_GT(c[0], 200) << fx;
        EXPECT_GT(c[1], 100) << fx;
        EXPECT_LT(c[1], 180) << fx;
        EXPECT_LT(c[2], 80) << fx;
    }
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The front-end menu over the crypt: the frame is captured as it fades in,
// and the HUD module's render item shows that capture, its alpha rising
// with the menu's slide in and falling with its slide out.
TEST_F(ProgramRun, CryptMenuShowsTheCapturedFrameFadingWithItsSlide) {
    std::ofstream(game + "/Scripts/Hud.lua", std::ios::app) << "Hud.menuAt = 2\n";
    ::setenv("DUSKMIRE_CONSOLE", "SampleShowcase = 1 Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"HUD: menu out, backdrop alpha "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    auto alpha = [&](const char* line) {
        const size_t at = At(r, line);
        return at == std::string::npos ? -1 : std::atoi(r.log.c_str() + at + std::strlen(line));
    };
    const int half = alpha("HUD: menu sliding in, backdrop alpha ");
    EXPECT_GT(half, 0) << r.log;
    EXPECT_LT(half, 255) << r.log;
    EXPECT_GE(alpha("HUD: menu in, backdrop alpha "), 240) << r.log; // drawn a step before the end
    const int out = alpha("HUD: menu out, backdrop alpha ");
    EXPECT_GE(out, 0) << r.log;
    EXPECT_LT(out, 64) << r.log;
    EXPECT_LT(At(r, "HUD: menu over the game\n"), At(r, "HUD: menu in, backdrop alpha ")) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// On OpenGL the nave's grass shows green where its patch lies: the run's
// script turns the follow camera down onto the patch from its near side,
// hides the HUD layers and holds the world still, so the last frame shows
// the blades the vegetation pass drew over the flagstones.
TEST_F(ProgramRun, CryptGrassShowsGreenOverItsPatchOnOpenGL) {
    std::ofstream(game + "/Scripts/init.lua", std::ios::app) << R"(
local kestrelArrives = init.KestrelArrives
function init.KestrelArrives()
    kestrelArrives()
    Game.AddScheduledFunc(Game.GetTime() + 0.5, "grassview", "init.GrassView")
end
function init.GrassView()
    -- The grass map's patch: x 450 to 950, z 0 to 500, on the floor.
    local eye, at = V3D(700, 260, -150), V3D(700, 0, 250)
    local dx, dy, dz = at.x - eye.x, at.y - eye.y, at.z - eye.z
    local yaw = math.deg(math.atan2(dx, dz))
    local pitch = math.deg(math.atan2(-dy, math.sqrt(dx * dx + dz * dz)))
    Game.GetEntity("PlayerCam"):ForceCameraParams(eye.x, eye.y, eye.z, pitch, yaw, 0, 60, 1000, 0, 0)
    for layer = 0, 7 do
        Scorer.Hide(layer)
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.3, "grassframe", "init.GrassFrame")
end
function init.GrassFrame()
    Game.Pause(true)
    print("Frame: over the grass")
end
)";
    const std::string shot = home.Root() + "/grass.bmp", card = home.Root() + "/grass-card.bmp";
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    // The view is over the grass near 1.9 s of the frame clock; the frames before it are not drawn.
    ::setenv("DUSKMIRE_DRAW_FROM", "1.5", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Frame: over the grass\n"});
    // On a software OpenGL, the same view in the card's frame (less the HDR
    // chain's fog, which the cheaper frame has not got) as the reference.
    const bool preset = At(r, "software rasterizer: its own preset on top of the card's\n") != std::string::npos;
    RunResult reference;
    if (preset) {
        ::setenv("DUSKMIRE_SOFTWARE_PRESET", "0", 1);
        ::setenv("DUSKMIRE_SETTINGS", "RT_Fog 0", 1);
        reference = RunProgram(game, 0, kMaxRunSeconds, card, {"Frame: over the grass\n"});
        ::unsetenv("DUSKMIRE_SETTINGS");
        ::unsetenv("DUSKMIRE_SOFTWARE_PRESET");
    }
    ::unsetenv("DUSKMIRE_DRAW_FROM");
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    ASSERT_NE(At(r, "RTVegetation: first pass drawn ("), std::string::npos) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(shot));
    // Grass green: green well above red and blue (the flagstones are orange,
    // the bricks red, the sky blue).
    auto green = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::array<int, 3> p = s.Pixel(x, y);
                n += p[1] > 60 && p[1] > p[0] + 25 && p[1] > p[2] + 25 ? 1 : 0;
            }
        return n;
    };
    const int w = s.width, h = s.rows;
    const int middle = green(w / 4, h / 4, 3 * w / 4, 3 * h / 4);
    EXPECT_GT(middle, w * h / 40) << "blades over the patch in the middle of the frame";
    if (preset) {
        // The blades stand where the card's frame has them, block by block.
        EXPECT_EQ(reference.exitCode, 0) << reference.log;
        const PictureRGBA8 a = ReadPictureBmp(shot), b = ReadPictureBmp(card);
        ASSERT_TRUE(b.Valid()) << card;
        const PictureStructureResult m = ComparePictureStructure(a, b);
        EXPECT_TRUE(m.matches) << m.Explain();
    }
}

// The README view on OpenGL, asked for by the line scripts/make_screenshot.sh
// gives (shadow maps and silhouettes on, the device reset so the frame makes
// the silhouette effect): the chapel's spot light draws its shaft through its
// shadow map and the chest's self-shadow, and the chest the script sets
// behind the pillar, the level's stand-in antagonist, shows its red halo
// through the stone.
TEST_F(ProgramRun, CryptReadmeViewShowsTheHaloThroughThePillarOnOpenGL) {
    // On a software OpenGL: the halo and the pillar's shadow are the spot's volumetric light and self-
    // shadow, light passes over the G-buffer, and the god rays are drawn in the HDR chain's targets.
    const PassesOn passes("RT_GBuffer 1; RT_HDR 2");
    std::ofstream(game + "/Levels/Crypt/Scripts/Level.lua", std::ios::app) << R"(
local readmeView = init.ReadmeView
function init.ReadmeView()
    readmeView()
    Game.AddScheduledFunc(Game.GetTime() + 2, "readmeframe", "init.ReadmeFrame")
end
function init.ReadmeFrame()
    Game.Pause(true)
    print("Frame: README view held")
end
)";
    const std::string shot = home.Root() + "/readme.bmp";
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set('R_ShadowMaps', 1) Game.Set('RT_Silhouette', 1) Game.Reset3D() Game.LoadLevel('Levels/Crypt') "
             "Game.Set('InitLuaLine', 'ReadmeView = true')",
             1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    // The view is held near 4 s of the frame clock.
    ::setenv("DUSKMIRE_DRAW_FROM", "2.5", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Frame: README view held\n"});
    ::unsetenv("DUSKMIRE_DRAW_FROM");
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    // every map part has its material, so every draw has its shaders
    for (const char* bad : {"draw without both shaders", "without a material"})
        EXPECT_EQ(At(r, bad), std::string::npos) << bad << "\n" << r.log;
    const size_t view = At(r, "Camera: README view\n");
    ASSERT_NE(view, std::string::npos) << r.log;
    for (const char* line : {"Light passes: first shadowed spot volumetric light 'Spot01' drawn in ",
                             "Light passes: first self-shadow of the visible models drawn for 'Spot01'\n",
                             "RTSilhouette: first composite (depth mode 0)\n"})
        EXPECT_NE(r.log.find(line, view), std::string::npos) << line << "\n" << r.log;
    // The sky reaches the god rays' occlusion target.
    EXPECT_NE(At(r, "RTGodRays: first occluders drawn ("), std::string::npos) << r.log;
    // Kestrel, dropped before the chest with his recording stopped, lands and
    // stands there.
    const size_t stands = r.log.find("Player: Kestrel at (1980, 168, 60) FallEnd\n", view);
    EXPECT_NE(stands, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Player: Kestrel at (1980, 168, 60) ", stands + 1), std::string::npos)
        << "still standing half a second later\n" << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(shot));
    // The halo's red where the hidden chest lies behind the pillar, low on
    // the left; none on the pillar above it, nor anywhere on the right half
    // (the bricks are a duller red).
    auto red = [&](float fx0, float fy0, float fx1, float fy1) {
        int n = 0, all = 0;
        for (int y = int(fy0 * float(s.rows)); y < int(fy1 * float(s.rows)); ++y)
            for (int x = int(fx0 * float(s.width)); x < int(fx1 * float(s.width)); ++x, ++all) {
                const std::array<int, 3> p = s.Pixel(x, y);
                n += p[0] > 90 && p[0] > p[1] + 60 && p[0] > p[2] + 60 ? 1 : 0;
            }
        return all ? float(n) / float(all) : 0.0f;
    };
    EXPECT_GT(red(0.05f, 0.55f, 0.35f, 0.75f), 0.04f) << "the halo through the pillar";
    EXPECT_LT(red(0.05f, 0.30f, 0.35f, 0.45f), 0.005f) << "the pillar above it";
    EXPECT_LT(red(0.5f, 0.0f, 1.0f, 1.0f), 0.002f) << "the right half";
    // The tomb, lit from past its far end, throws its shadow towards the
    // view: the floor just before it is darker than the lit floor beside it.
    auto grey = [&](float fx0, float fy0, float fx1, float fy1) {
        int sum = 0, all = 0;
        for (int y = int(fy0 * float(s.rows)); y < int(fy1 * float(s.rows)); ++y)
            for (int x = int(fx0 * float(s.width)); x < int(fx1 * float(s.width)); ++x, ++all) {
                const std::array<int, 3> p = s.Pixel(x, y);
                sum += (p[0] + p[1] + p[2]) / 3;
            }
        return all ? float(sum) / float(all) : 0.0f;
    };
    const float shadow = grey(0.45f, 0.56f, 0.59f, 0.64f), lit = grey(0.31f, 0.56f, 0.41f, 0.64f);
    EXPECT_LT(shadow, lit * 0.88f) << "the tomb's shadow " << shadow << " beside the lit floor " << lit;
}

// In the crypt the chest's torch is lit when the forced view comes near it;
// the torch drives the model's first glow, which the model-effect pass draws.
TEST_F(ProgramRun, CryptChestGlowsWhenTheViewComesNear) {
    // The README view holds the camera about 530 units from the chest.
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt') Game.Set('InitLuaLine', 'ReadmeView = true')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"Crypt: the chest glows, the view ", "RTModelFXRender: first Glow pass drawn ("});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t crypt = At(r, "Lights: Chest has 1 light, torch off\n");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    const size_t glows = r.log.find("Crypt: the chest glows, the view ", crypt);
    ASSERT_NE(glows, std::string::npos) << r.log;
    const size_t pass = r.log.find("RTModelFXRender: first Glow pass drawn (", glows);
    EXPECT_NE(pass, std::string::npos) << "the glow is drawn once the torch is lit\n" << r.log;
    EXPECT_EQ(At(r, "ModelFX: FX not found"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Five seconds after it glows, the script dissolves the chest through the
// effect system's model effect: the G-buffer draws the chest dissolving, and
// when the effect's time is up the chest is whole again and the effect back
// in its pool. The README view also sees the cloister tree's leaf cards drawn.
TEST_F(ProgramRun, CryptChestDissolvesThroughTheModelEffectAndTheCloisterLeavesAreDrawn) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt') Game.Set('InitLuaLine', 'ReadmeView = true')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"Crypt: the chest is ", "RTVegetation: first leaf cards drawn ("});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t glows = At(r, "Crypt: the chest glows, the view ");
    ASSERT_NE(glows, std::string::npos) << r.log;
    const size_t dissolves = r.log.find("Crypt: the chest dissolves\n", glows);
    ASSERT_NE(dissolves, std::string::npos) << r.log;
    EXPECT_EQ(At(r, "RTGBuffer: first dissolving model drawn ("), r.log.find("RTGBuffer: first dissolving model drawn (", dissolves))
        << "nothing dissolves before the effect begins\n" << r.log;
    EXPECT_NE(r.log.find("RTGBuffer: first dissolving model drawn (", dissolves), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Crypt: the chest is whole again, 1 dissolve ready\n", dissolves), std::string::npos) << r.log;
    EXPECT_NE(At(r, "RTVegetation: first leaf cards drawn ("), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "(EFFECT_MODELEFFECT"), std::string::npos) << "no warning about the dissolve\n" << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The preloaded effect pools outlive the menu level: the global light pool
// is counted there and again in the crypt, whose sky tint fades while its
// light dims to 0.7 over two seconds and the ramp then ends by itself.
TEST_F(ProgramRun, CryptTintsItsSkyAndDimsItsLightFromThePreloadedPools) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"FX: CryptDim "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const pool = "FX: pool EFFECT_GLOBALLIGHT has 2 waiting\n";
    const size_t first = At(r, pool);
    ASSERT_NE(first, std::string::npos) << r.log;
    const size_t crypt = r.log.find("init: second level Levels/Crypt running\n", first);
    ASSERT_NE(crypt, std::string::npos) << r.log;
    const size_t again = r.log.find(pool, first + 1);
    ASSERT_NE(again, std::string::npos) << "the crypt finds the preloaded pool\n" << r.log;
    EXPECT_NE(r.log.find("FX: CryptDim done, R_GlobalMult 0.70\n", again), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "Effects CEffectSystem::"), std::string::npos) << "no effect warning\n" << r.log;
    EXPECT_EQ(At(r, "Effects CEffectSkyTint::"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's weather 12 s in: rain over the cloister with its first-person
// rain, splashing on the cloister's stone floor, a storm over the cloister's
// lamps that the script ends after 8 s (the lighting back as the storm found
// it: the crypt's dimmed 0.70), dust and fog around the view, and the altar
// scene's depth of field at the middle of the rig's 100 frames.
TEST_F(ProgramRun, CryptWeatherRainsStormsAndFocusesTheAltarScene) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"FX: storm ended, R_GlobalMult ", "FX: DOF near ",
                              "FX: rain splashes on the cloister's stone ("});
    ::unsetenv("DUSKMIRE_CONSOLE");
    for (const char* line : {"FX: rain over the cloister\n", "FX: a storm over the cloister\n",
                             "FX: dust drifts through the nave\n", "FX: fog on the ossuary floor\n",
                             "FX: the altar scene drives the depth of field\n"})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    EXPECT_NE(At(r, "FX: storm ended, R_GlobalMult 0.70\n"), std::string::npos) << r.log;
    // The drops splash on the cloister's stone floor, the one surface the rain maps.
    EXPECT_NE(At(r, "FX: rain splashes on the cloister's stone ("), std::string::npos) << r.log;
    // Mode 1 half-way: near 40..120, far 1500..2500, value 0.1..0.3.
    const size_t dof = At(r, "FX: DOF near ");
    ASSERT_NE(dof, std::string::npos) << r.log;
    float nearDist = 0, farDist = 0, value = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + dof, "FX: DOF near %f far %f value %f", &nearDist, &farDist, &value), 3);
    EXPECT_NEAR(nearDist, 80, 4);
    EXPECT_NEAR(farDist, 2000, 50);
    EXPECT_NEAR(value, 0.2f, 0.01f);
    for (const char* bad : {"could not be loaded", "Entity Not Found", "Node Not Found", "SurfaceEmitter surface", "LUA ERROR"})
        EXPECT_EQ(At(r, bad), std::string::npos) << bad << r.log;
}

// The whip view on OpenGL mid-swing: the world stands still while the
// attack runs, and once the chain effect is ended the frame differs from the
// one before only along a thin line of links that crosses a good part of the
// view (its ribbon and everything else stay as they were).
TEST_F(ProgramRun, CryptWhipChainShowsInTheWhipViewOnOpenGL) {
    // Kestrel walks to the statue as in the whip picture. The world stops
    // 0.35 s into the swing; the HUD's clock runs on and ends the chain half
    // a second later.
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/CryptWalk.Input", home.DataFolder() + "/CryptWalk.Input");
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.LoadLevel('Levels/Crypt') Game.Set('InitLuaLine', [[WhipView = true WhipTest = {} "
             "function WhipTest.Freeze() Game.SetTimeSpeed(0) print('Test: the world stands still') "
             "Scorer.AddScheduledFunc(0, 0.5, 'nochain', 'WhipTest.NoChain') end "
             "function WhipTest.NoChain() FX.EndEffect('EFFECT_WHIP', 'KestrelChain') print('Test: chain ended') end "
             "Game.AddScheduledFunc(Game.GetTime() + 17.5, 'freeze', 'WhipTest.Freeze')]])",
             1);
    ::setenv("DUSKMIRE_SCREENSHOT_AT", "18.2,18.9", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    const std::string shot = home.Root() + "/whip.bmp", before = home.Root() + "/whip-18.2.bmp",
                      after = home.Root() + "/whip-18.9.bmp";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"screenshot written: " + after});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_SCREENSHOT_AT");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t view = At(r, "Camera: whip view at ");
    ASSERT_NE(view, std::string::npos) << r.log;
    const size_t still = r.log.find("Test: the world stands still\n", view);
    ASSERT_NE(still, std::string::npos) << r.log;
    const size_t shotWith = r.log.find("screenshot written: " + before, still);
    ASSERT_NE(shotWith, std::string::npos) << r.log;
    const size_t ended = r.log.find("Test: chain ended\n", shotWith);
    ASSERT_NE(ended, std::string::npos) << r.log;
    ASSERT_NE(r.log.find("screenshot written: " + after, ended), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    Shot with, without;
    ASSERT_TRUE(with.Read(before));
    ASSERT_TRUE(without.Read(after));
    ASSERT_EQ(with.width, without.width);
    ASSERT_EQ(with.rows, without.rows);
    int crossed = 0, thin = 0;
    for (int x = 0; x < with.width; x += 2) {
        int top = -1, bottom = -1;
        for (int y = 0; y < with.rows; ++y) {
            const std::array<int, 3> p = with.Pixel(x, y), q = without.Pixel(x, y);
            const int d = std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
            if (d > 40) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
        if (top < 0)
            continue;
        ++crossed;
        thin += bottom - top <= with.rows / 18;
    }
    std::printf("whip chain: %d of %d columns crossed, %d of them by a thin line\n", crossed, with.width / 2, thin);
    EXPECT_GT(crossed, with.width / 2 / 4) << "the chain stretches over a good part of the view";
    EXPECT_GT(thin, crossed * 8 / 10) << "a line of links, not patches";
}

// The altar view's moments on the frame clock: the view is fixed at 0.5 s,
// the chest draws the eye (blurring all but itself) a little before 3 s,
// bursts and the altar's systems are placed past 3 s, the burst settles
// before 7 s. Only the seconds before each picture are drawn.
constexpr int kAltarBareShot = 3;
constexpr int kAltarSettledShot = 7;
constexpr const char* kAltarShots = "3,7";

// The chapel's ray on OpenGL, seen from the altar view (nothing placed at the
// altar): against a frame with the ray hidden, the first frame once it shows
// holds a thin line of pale blue light across the view, where the ray between
// the two pillars passes over the altar. Every frame before the ray begins
// lies under the chest's focus blur or before the view's exposure settles, so
// the ray stays hidden until both frames are past the burst.
TEST_F(ProgramRun, CryptRayBetweenTheChapelsPillarsShowsOnOpenGL) {
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.LoadLevel('Levels/Crypt') Game.Set('InitLuaLine', [[AltarView = true AltarFX = {} "
             "Game.Set(\"RaySpecialHide\", 1) "
             "function init.ShowChapelRay() Game.Set(\"RaySpecialHide\", 0) print(\"Crypt: the chapel's ray shown\") end "
             "Game.AddScheduledFunc(Game.GetTime() + 7.5, \"showray\", \"init.ShowChapelRay\")]])",
             1);
    ::setenv("DUSKMIRE_SCREENSHOT_AT", "7,11", 1);
    const std::string shot = home.Root() + "/ray.bmp";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"screenshot written: " + home.Root() + "/ray-11.bmp"});
    ::unsetenv("DUSKMIRE_SCREENSHOT_AT");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t view = At(r, "Camera: altar view\n");
    const size_t ray = At(r, "FX: a ray between the chapel's pillars\n");
    const size_t shown = At(r, "Crypt: the chapel's ray shown\n");
    // The chest's burst splits every colour of the frame into offset copies
    // and blurs it for a few seconds: both frames are taken after it.
    const size_t settled = At(r, "Crypt: aberration settled\n");
    ASSERT_NE(view, std::string::npos) << r.log;
    ASSERT_NE(ray, std::string::npos) << r.log;
    ASSERT_NE(shown, std::string::npos) << r.log;
    ASSERT_NE(settled, std::string::npos) << r.log;
    std::string before, after;
    for (int s : {7, 11}) {
        const std::string name = home.Root() + "/ray-" + std::to_string(s) + ".bmp";
        const size_t at = At(r, "screenshot written: " + name);
        if (at != std::string::npos && at > view && at > ray && at > settled && at < shown)
            before = name;
        if (at != std::string::npos && at > shown && after.empty())
            after = name;
    }
    ASSERT_FALSE(before.empty()) << "no frame of the hidden ray once the burst settled\n" << r.log;
    ASSERT_FALSE(after.empty()) << "no frame after the ray shows\n" << r.log;
    Shot a, b;
    ASSERT_TRUE(a.Read(before)) << before;
    ASSERT_TRUE(b.Read(after)) << after;
    ASSERT_EQ(a.width, b.width);
    // A thin line of pale blue light that was not there: in each column, the
    // first such pixel with none 15 rows above or below it.
    auto brighter = [&](int x, int y) {
        if (y < 0 || y >= b.rows)
            return false;
        const std::array<int, 3> p = a.Pixel(x, y), q = b.Pixel(x, y);
        return q[2] > p[2] + 40 && q[2] >= q[0];
    };
    std::vector<std::pair<double, double>> line;
    int columns = 0;
    for (int x = b.width / 20; x < b.width * 7 / 10; x += 4, ++columns)
        for (int y = 0; y < b.rows; ++y)
            if (brighter(x, y) && !brighter(x, y - 15) && !brighter(x, y + 15)) {
                line.emplace_back(x, y);
                break;
            }
    std::printf("ray: a thin line in %zu of %d columns\n", line.size(), columns);
    // The ray's picture is the same all along its length, so only a few
    // columns, where it crosses the lit floor or the altar's glass, fall under
    // the mark.
    ASSERT_GT(int(line.size()), columns * 2 / 3) << before << " -> " << after;
    // ... and those pixels lie along one straight line across the view.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& p : line) {
        sx += p.first;
        sy += p.second;
        sxx += p.first * p.first;
        sxy += p.first * p.second;
    }
    const double n = double(line.size()), slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double offset = (sy - slope * sx) / n;
    int near = 0;
    for (const auto& p : line)
        near += std::fabs(p.second - (slope * p.first + offset)) < 30;
    EXPECT_GT(near, int(line.size()) * 8 / 10) << "slope " << slope;
    EXPECT_LT(slope, 0) << "rising to the right, from the near pillar to the far one";
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The altar's fire, smoke and sparks on OpenGL, placed by the crypt's script
// at "DM_Altar" two seconds after it fixed the view over the altar: against
// the last frame before them, the fire adds warm flames, the smoke a column
// above them, and the sparks thrown round them and the flames' light change
// the floor below.
TEST_F(ProgramRun, CryptAltarShowsItsFireSmokeAndSparksOnOpenGL) {
    // On a software OpenGL: the flames' light falls through the light passes over the G-buffer, and most
    // of the pixels that change round the fire and below it are that light (the sparks and the smoke show
    // on the forward frame too).
    const PassesOn passes("RT_GBuffer 1");
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.LoadLevel('Levels/Crypt') Game.Set('InitLuaLine', [[AltarView = true AltarFX = "
             "{\"FX/Fire/Fire.ps.xml\", \"FX/Smoke/Smoke.ps.xml\", \"FX/Sparks/Sparks.ps.xml\"}]])",
             1);
    // The bare frame, and the smoke's column risen well above the fire.
    ::setenv("DUSKMIRE_SCREENSHOT_AT", "3,12", 1);
    const std::string shot = home.Root() + "/altar.bmp";
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"screenshot written: " + home.Root() + "/altar-12.bmp"});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_SCREENSHOT_AT");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t view = At(r, "Camera: altar view\n");
    const size_t placed = At(r, "Crypt: 3 particle systems at the altar\n");
    ASSERT_NE(view, std::string::npos) << r.log;
    ASSERT_NE(placed, std::string::npos) << r.log;
    EXPECT_NE(At(r, "PS: ParseFromXML (FX/Fire/Fire.ps.xml)"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    // The bare frame: written between the view and the systems.
    const std::string bare = home.Root() + "/altar-" + std::to_string(kAltarBareShot) + ".bmp";
    const size_t bareAt = At(r, "screenshot written: " + bare);
    ASSERT_TRUE(bareAt != std::string::npos && bareAt > view && bareAt < placed)
        << "no frame between the view and the systems\n" << r.log;
    Shot before, after;
    ASSERT_TRUE(before.Read(bare)) << bare;
    ASSERT_TRUE(after.Read(home.Root() + "/altar-12.bmp"));
    ASSERT_EQ(before.width, after.width);
    // Warm flames: red well above blue; their middle is the fire's place.
    // They are looked for in the middle of the view, which is held on the
    // altar: the crypt's torches burn at its sides.
    auto warm = [](const std::array<int, 3>& c) { return c[0] > 150 && c[0] > c[2] + 60; };
    int warmBefore = 0, warmAfter = 0;
    long sumX = 0, sumY = 0;
    for (int y = after.rows / 4; y < after.rows * 3 / 4; ++y)
        for (int x = after.width / 3; x < after.width * 2 / 3; ++x) {
            warmBefore += warm(before.Pixel(x, y));
            if (warm(after.Pixel(x, y))) {
                ++warmAfter;
                sumX += x;
                sumY += y;
            }
        }
    ASSERT_GT(warmAfter, 0) << "no warm pixels";
    const int fx = int(sumX / warmAfter), fy = int(sumY / warmAfter);
    // Pixels whose brightness changed by more than 24 in a box (fractions of
    // the frame's height, from the fire's middle).
    auto changed = [&](float x0, float x1, float y0, float y1) {
        int n = 0;
        const int h = after.rows;
        for (int y = std::max(0, fy + int(y0 * h)); y < std::min(h, fy + int(y1 * h)); ++y)
            for (int x = std::max(0, fx + int(x0 * h)); x < std::min(after.width, fx + int(x1 * h)); ++x) {
                const std::array<int, 3> a = before.Pixel(x, y), b = after.Pixel(x, y);
                n += std::abs((a[0] + a[1] + a[2]) - (b[0] + b[1] + b[2])) > 72;
            }
        return n;
    };
    const int smoke = changed(-0.06f, 0.06f, -0.35f, -0.08f);
    const int sparks = changed(-0.35f, 0.35f, 0.05f, 0.35f);
    std::printf("altar: warm %d -> %d at (%d, %d), smoke column %d, sparks below %d\n", warmBefore, warmAfter, fx,
                fy, smoke, sparks);
    EXPECT_GT(warmAfter, warmBefore + 20) << warmBefore << " warm pixels before, " << warmAfter << " after";
    EXPECT_GT(smoke, 1500) << "the smoke's column above the fire";
    EXPECT_GT(sparks, 5000) << "the sparks and the light round it";
}

// The altar's scorch and the beam on OpenGL, placed by the crypt's script
// two seconds after it fixed the view over the altar: against the last frame
// before them (and before the chest's burst), the first frame once the burst
// has settled holds the scorch's dark burn on the tomb's top and the beam's
// pale strip across the right of the view. On a software OpenGL the settled
// picture also keeps the structure of the card's frame of the same moment.
TEST_F(ProgramRun, CryptAltarShowsItsScorchAndBeamOnOpenGL) {
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.LoadLevel('Levels/Crypt') Game.Set('InitLuaLine', [[AltarView = true AltarFX = "
             "{\"FX/Scorch/Scorch.ps.xml\", \"FX/Beam/Beam.ps.xml\"}]])",
             1);
    ::setenv("DUSKMIRE_SCREENSHOT_AT", kAltarShots, 1);
    const std::string shot = home.Root() + "/scorch.bmp", card = home.Root() + "/scorch-card.bmp";
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"screenshot written: " + home.Root() + "/scorch-7.bmp"});
    // The card's frame without the HDR chain's fog, which the cheaper frame has not got.
    const bool preset = At(r, "software rasterizer: its own preset on top of the card's\n") != std::string::npos;
    RunResult reference;
    if (preset) {
        ::setenv("DUSKMIRE_SOFTWARE_PRESET", "0", 1);
        ::setenv("DUSKMIRE_SETTINGS", "RT_Fog 0", 1);
        reference =
            RunProgram(game, 0, kMaxRunSeconds, card, {"screenshot written: " + home.Root() + "/scorch-card-7.bmp"});
        ::unsetenv("DUSKMIRE_SETTINGS");
        ::unsetenv("DUSKMIRE_SOFTWARE_PRESET");
    }
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_SCREENSHOT_AT");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t view = At(r, "Camera: altar view\n");
    const size_t placed = At(r, "Crypt: 2 particle systems at the altar\n");
    const size_t raised = At(r, "Crypt: aberration raised\n");
    const size_t settled = At(r, "Crypt: aberration settled\n");
    ASSERT_NE(view, std::string::npos) << r.log;
    ASSERT_NE(placed, std::string::npos) << r.log;
    ASSERT_NE(raised, std::string::npos) << r.log;
    ASSERT_NE(settled, std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    std::string bare, lit;
    for (int s : {kAltarBareShot, kAltarSettledShot}) {
        const std::string name = home.Root() + "/scorch-" + std::to_string(s) + ".bmp";
        const size_t at = At(r, "screenshot written: " + name);
        if (at != std::string::npos && at > view && at < placed && at < raised)
            bare = name;
        if (at != std::string::npos && at > placed && at > settled && lit.empty())
            lit = name;
    }
    ASSERT_FALSE(bare.empty()) << "no frame between the view and the systems or the burst\n" << r.log;
    ASSERT_FALSE(lit.empty()) << "no frame once the burst settled\n" << r.log;
    Shot before, after;
    ASSERT_TRUE(before.Read(bare)) << bare;
    ASSERT_TRUE(after.Read(lit)) << lit;
    ASSERT_EQ(before.width, after.width);
    // Pixels in a box (fractions of the frame) whose brightness fell or rose by more than 90.
    auto count = [&](float x0, float x1, float y0, float y1, int sign) {
        int n = 0;
        for (int y = int(y0 * after.rows); y < int(y1 * after.rows); ++y)
            for (int x = int(x0 * after.width); x < int(x1 * after.width); ++x) {
                const std::array<int, 3> a = before.Pixel(x, y), b = after.Pixel(x, y);
                n += sign * ((b[0] + b[1] + b[2]) - (a[0] + a[1] + a[2])) > 90;
            }
        return n;
    };
    // Without the systems these boxes change in some hundreds of pixels (the
    // torches' flicker, the chapel's ray); the scorch darkens thousands, the
    // beam lights thousands.
    const int scorch = count(3 / 8.0f, 5 / 8.0f, 4 / 8.0f, 7 / 8.0f, -1);
    const int beam = count(5 / 8.0f, 1.0f, 2 / 8.0f, 3 / 8.0f, 1);
    std::printf("altar: scorch darkens %d pixels, the beam lights %d\n", scorch, beam);
    EXPECT_GT(scorch, 4000) << bare << " -> " << lit;
    EXPECT_GT(beam, 2000) << bare << " -> " << lit;
    if (preset) {
        EXPECT_EQ(reference.exitCode, 0) << reference.log;
        const std::string settled = home.Root() + "/scorch-card-" + std::to_string(kAltarSettledShot) + ".bmp";
        const PictureRGBA8 a = ReadPictureBmp(lit), b = ReadPictureBmp(settled);
        ASSERT_TRUE(b.Valid()) << settled;
        const PictureStructureResult m = ComparePictureStructure(a, b);
        EXPECT_TRUE(m.matches) << m.Explain();
    }
}

// The altar's fire alone on OpenGL: its flames on the altar, and their light
// on the floor and the altar's glass below them, which the frame before the
// fire does not have.
TEST_F(ProgramRun, CryptAltarFireLightsTheFloorBelowItOnOpenGL) {
    // On a software OpenGL: the fire's light falls through the light passes over the G-buffer.
    const PassesOn passes("RT_GBuffer 1");
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.LoadLevel('Levels/Crypt') Game.Set('InitLuaLine', [[AltarView = true AltarFX = "
             "{\"FX/Fire/Fire.ps.xml\"}]])",
             1);
    ::setenv("DUSKMIRE_SCREENSHOT_AT", kAltarShots, 1);
    const std::string shot = home.Root() + "/fire.bmp";
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"screenshot written: " + home.Root() + "/fire-7.bmp"});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_SCREENSHOT_AT");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t view = At(r, "Camera: altar view\n");
    const size_t placed = At(r, "Crypt: 1 particle systems at the altar\n");
    const size_t raised = At(r, "Crypt: aberration raised\n");
    const size_t settled = At(r, "Crypt: aberration settled\n");
    ASSERT_NE(view, std::string::npos) << r.log;
    ASSERT_NE(placed, std::string::npos) << r.log;
    ASSERT_NE(raised, std::string::npos) << r.log;
    ASSERT_NE(settled, std::string::npos) << r.log;
    std::string bare, lit;
    for (int s : {kAltarBareShot, kAltarSettledShot}) {
        const std::string name = home.Root() + "/fire-" + std::to_string(s) + ".bmp";
        const size_t at = At(r, "screenshot written: " + name);
        if (at != std::string::npos && at > view && at < placed && at < raised)
            bare = name;
        if (at != std::string::npos && at > placed && at > settled && lit.empty())
            lit = name;
    }
    ASSERT_FALSE(bare.empty()) << "no frame between the view and the fire or the burst\n" << r.log;
    ASSERT_FALSE(lit.empty()) << "no frame once the burst settled\n" << r.log;
    Shot before, after;
    ASSERT_TRUE(before.Read(bare)) << bare;
    ASSERT_TRUE(after.Read(lit)) << lit;
    ASSERT_EQ(before.width, after.width);
    // The flames: warm pixels (red well above blue) in the middle of the view.
    auto warm = [](const std::array<int, 3>& c) { return c[0] > 150 && c[0] > c[2] + 60; };
    int flames = 0;
    long sumX = 0, sumY = 0;
    for (int y = after.rows / 4; y < after.rows * 3 / 4; ++y)
        for (int x = after.width / 3; x < after.width * 2 / 3; ++x)
            if (warm(after.Pixel(x, y)) && !warm(before.Pixel(x, y))) {
                ++flames;
                sumX += x;
                sumY += y;
            }
    ASSERT_GT(flames, 20) << "no flames on the altar";
    const int fx = int(sumX / flames), fy = int(sumY / flames), h = after.rows;
    // Below the flames, where no flame reaches: pixels lit brighter by more than 90.
    int lighter = 0;
    for (int y = fy + h / 12; y < std::min(h, fy + h * 2 / 5); ++y)
        for (int x = std::max(0, fx - h / 4); x < std::min(after.width, fx + h / 4); ++x) {
            const std::array<int, 3> a = before.Pixel(x, y), b = after.Pixel(x, y);
            lighter += (b[0] + b[1] + b[2]) - (a[0] + a[1] + a[2]) > 90;
        }
    std::printf("altar: %d flame pixels at (%d, %d), %d lit below them\n", flames, fx, fy, lighter);
    // Without the fire that box changes in about a thousand pixels (the torches' flicker).
    EXPECT_GT(lighter, 8000) << bare << " -> " << lit;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The ossuary's props, placed by the script apart from the map collision: the
// cobweb's Blend material goes through the model-effect pass's blend mode,
// the phantom's Phantom material lays its depth and then its colour, and the
// flame's animated texture reads its four frames and their speed.
TEST_F(ProgramRun, CryptOssuaryPropsDrawTheirBlendPhantomAndAnimatedMaterials) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt') Game.Set('InitLuaLine', 'OssuaryView = true')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"RTModelFXRender: first Blend pass drawn (", "RTModelFXRender: first Phantom_Color pass drawn ("});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t placed = At(r, "Crypt: a cobweb, a flame and a phantom in the ossuary\n");
    ASSERT_NE(placed, std::string::npos) << r.log;
    const size_t view = r.log.find("Camera: ossuary view\n", placed);
    ASSERT_NE(view, std::string::npos) << r.log;
    EXPECT_GT(r.log.find("RTModelFXRender: first Blend pass drawn (", view), view) << r.log;
    const size_t depth = r.log.find("RTModelFXRender: first Phantom_Depth pass drawn (", view);
    ASSERT_NE(depth, std::string::npos) << r.log;
    EXPECT_GT(At(r, "RTModelFXRender: first Phantom_Color pass drawn ("), depth) << r.log;
    const size_t frames = At(r, "FILE LOAD: Models/Props/Flame/flame.003.tga\n");
    ASSERT_NE(frames, std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("FILE LOAD: Models/Props/Flame/flame.004.tga"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FILE LOAD: Models/Props/Flame/flame.000.txa\n", frames), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "WARN: Animated texture"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The default run as scripts/run.sh starts it (the recording in the user's
// data folder), drawn by OpenGL: at 15, 25 and 40 s, in the crypt (it loads
// once the menu's scenes have played, at about 12.5 s), the frame reads as a
// dim crypt under a night sky. Its mean luminance stays in a dim band, and
// neither washed-out white nor crushed black covers more than a small share
// (the sky once drew as a white flood through the moon's rays, and then as
// a grey band over the walls below the horizon: the sky box drawn a second
// time without the stencil, in front of the far halls). Over it stands play's
// HUD only: Kestrel has no magic in the crypt, so no magic bars are drawn.
TEST_F(ProgramRun, DefaultRunShowsADimCryptAtThreeMoments) {
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/CryptWalk.Input", home.DataFolder() + "/CryptWalk.Input");
    const std::string shot = home.Root() + "/shot.bmp";
    const int moments[] = {15, 25, 40};
    ::setenv("DUSKMIRE_SCREENSHOT_AT", "15,25,40", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, 40.1, shot);
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_SCREENSHOT_AT");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    ASSERT_NE(At(r, "Loading level at 'Levels/Crypt'"), std::string::npos) << r.log;
    for (int s : moments) {
        const std::string path = home.Root() + "/shot-" + std::to_string(s) + ".bmp";
        const FrameLight f = ReadFrameLight(path);
        ASSERT_TRUE(f.read) << path << "\n" << r.log;
        EXPECT_GE(f.mean, 0.05) << s << " s: too dark";
        EXPECT_LE(f.mean, 0.35) << s << " s: washed out";
        EXPECT_LE(f.white, 0.05) << s << " s: nearly white share";
        EXPECT_LE(f.black, 0.15) << s << " s: nearly black share";
        EXPECT_LE(f.magicFrames, 8u) << s << " s: the magic bars are drawn";
    }
}

// On a software rasterizer the program's own probe picks the cheaper preset
// (whatever a hand-started test program was given): the crypt is drawn by the
// forward scene, without the G-buffer and its light passes or the HDR
// chain, and still shows the crypt, neither black nor washed out
// (SoftwarePresetTest compares its structure with the card's frame).
TEST_F(ProgramRun, SoftwareRasterizersPresetDrawsTheCryptForward) {
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/CryptWalk.Input", home.DataFolder() + "/CryptWalk.Input");
    const std::string shot = home.Root() + "/shot.bmp";
    const char* kept = std::getenv("DUSKMIRE_SOFTWARE_PRESET");
    const std::string keptValue = kept ? kept : "";
    ::unsetenv("DUSKMIRE_SOFTWARE_PRESET");
    ::setenv("DUSKMIRE_SCREENSHOT_AT", "15", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, 15.1, shot);
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_SCREENSHOT_AT");
    if (kept)
        ::setenv("DUSKMIRE_SOFTWARE_PRESET", keptValue.c_str(), 1);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    if (r.log.find("llvmpipe") == std::string::npos)
        GTEST_SKIP() << "not a software rasterizer";
    const size_t preset = At(r, "software rasterizer: its own preset on top of the card's\n");
    ASSERT_NE(preset, std::string::npos) << r.log;
    for (const char* line : {"    RT_GBuffer = 0\n", "    RT_HDR = 0\n", "    RT_Waves = 0\n", "    RT_Reflection = 0\n"})
        EXPECT_NE(r.log.find(line, preset), std::string::npos) << line << r.log;
    ASSERT_NE(At(r, "Loading level at 'Levels/Crypt'"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "no G-buffer effect: the game frame is drawn without it\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "RTGBuffer: first scene filled ("), std::string::npos) << r.log;
    const FrameLight f = ReadFrameLight(home.Root() + "/shot-15.bmp");
    ASSERT_TRUE(f.read) << r.log;
    EXPECT_GE(f.mean, 0.05) << "too dark";
    EXPECT_LE(f.mean, 0.35) << "washed out";
    EXPECT_LE(f.white, 0.05);
    EXPECT_LE(f.black, 0.15);
}

}  // namespace
