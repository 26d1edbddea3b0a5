// Runs of the sample level's objects, physics, characters and sound.
#include "Main/App/ProgramRun/ProgramRunFixture.h"

namespace {

using namespace programrun;

TEST_F(ProgramRun, SampleLevelModifiersEndAndTheCancelledCallNeverRuns) {
    // The slide takes three seconds of world time; the door call was due
    // long before it ends.
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"init: time fade ended on the System clock\n", "init: prop slide ended after 3.00 s\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    size_t cancelled = At(r, "init: scheduled call 'SampleDoor' cancelled: true\n");
    size_t fade = At(r, "init: time fade ended on the System clock\n");
    size_t slide = At(r, "init: prop slide ended after 3.00 s\n");
    EXPECT_NE(cancelled, std::string::npos) << r.log;
    EXPECT_NE(fade, std::string::npos) << r.log;
    EXPECT_NE(slide, std::string::npos) << r.log;
    EXPECT_LT(fade, slide);
    EXPECT_EQ(r.log.find("scheduled door call ran"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("cSingleValueModifier"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

TEST_F(ProgramRun, SampleLevelDrawsThroughOpenGLIntoTheScreenshot) {
    const std::string shot = home.Root() + "/shot.bmp";
    RunResult r = RunProgram(game, 3, 0, shot);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    // A BMP of the back buffer's size.
    std::ifstream in(shot, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes.compare(0, 2, "BM"), 0);
    int32_t width = 0, height = 0;
    std::memcpy(&width, &bytes[18], 4);
    std::memcpy(&height, &bytes[22], 4);
    EXPECT_GT(width, 0);
    EXPECT_NE(height, 0);
}

TEST_F(ProgramRun, TheMenuLevelSetsTheAnimationTesterOnTheStrider) {
    RunResult r = RunProgram(game, 120);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // After the torches' dialog: the descriptions, the track type and record mode through the real testers.
    const size_t dialog = r.log.find("Editor: CameraRig scene frames 0 to 50\n");
    ASSERT_NE(dialog, std::string::npos) << r.log;
    const char* const inOrder[] = {
        ("Editor: tester track Invulnerable calls EditorEventTypes.OnInvulnerable and "
         "EditorEventTypes.OnInvulnerableMove\n"),
        "Editor: tester record mode true then false\n",
        // The host chooses the action filter; without one the stored text stays empty.
        "Editor: tester action filter \n",
    };
    size_t at = dialog;
    for (const char* line : inOrder) {
        at = r.log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << r.log;
    }
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

TEST_F(ProgramRun, SampleDataStartsRunsItsFramesAndEndsWithZero) {
    RunResult r = RunProgram(game, 5);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // The preload machine ran before the first level; the level's scripts
    // ran inside its load.
    size_t preload = At(r, "Preload.main: shared resources ready");
    // The preload built and saved the walker's action class; the level built it again and loaded its events.
    size_t saved = At(r, "Preload: action class Walker saved (Relax, Walk, Run)");
    size_t walker = At(r, "Action class Walker: Relax (0 events), Walk (3 events), Run (1 events), Fall (0 events); default Relax");
    ASSERT_NE(saved, std::string::npos) << r.log;
    ASSERT_NE(walker, std::string::npos) << r.log;
    EXPECT_LT(saved, preload);
    // The witch's and her children's flying classes with the frame events a fight level answers.
    for (const char* flyer : {"Preload: action class Witch saved (14 actions, 4 events)",
                              "Preload: action class WitchChild saved (25 actions, 4 events)"}) {
        const size_t at = At(r, flyer);
        ASSERT_NE(at, std::string::npos) << flyer << "\n" << r.log;
        EXPECT_LT(at, preload);
    }
    size_t loading = At(r, "Loading level at 'Levels/Menu'...\n");
    size_t init = At(r, "init.main: Duskmire: Oath of Cinders level scripts started\n");
    size_t loaded = At(r, "Level loaded in ");
    size_t world = At(r, "CollisionGrid Size:(7,1,3)");
    size_t end = At(r, "run limit reached after 5 frames");
    ASSERT_NE(preload, std::string::npos) << r.log;
    ASSERT_NE(world, std::string::npos) << r.log;
    EXPECT_LT(loading, world);
    EXPECT_LT(world, init);
    ASSERT_NE(init, std::string::npos) << r.log;
    ASSERT_NE(loaded, std::string::npos) << r.log;
    ASSERT_NE(end, std::string::npos) << r.log;
    EXPECT_LT(preload, loading);
    EXPECT_LT(loading, init);
    EXPECT_LT(init, loaded);
    EXPECT_LT(loaded, end);
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
    // The HUD makes its four layers at the level start.
    EXPECT_LT(loading, At(r, "INFO: InitScorerSystem: four HUD layers\n"));
    EXPECT_EQ(r.log.find("minimal: InitScorerSystem"), std::string::npos) << r.log;
    // Loose mode: the scripts were compiled beside their sources; the
    // shutdown saved the configuration into the user's folder.
    EXPECT_TRUE(fs::exists(game + "/Scripts/init.lc"));
    EXPECT_TRUE(fs::exists(home.Root() + "/config/Quellworks/DuskmireVyr/Duskmire.localcfg"));
}

// The particle runtime starts with the engine (its pool report), makes its
// buffers with the device objects, and the first game frame makes its six
// calls in order, the worker "PS_Thread" running both jobs between them.
TEST_F(ProgramRun, ParticleRuntimeReportsItsPoolsAndTheGameFrameDrivesIt) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"PS: ParticleSystem_DrawStats\n"});
    size_t report = At(r, "PS: LOG_PoolInfo\n");
    ASSERT_NE(report, std::string::npos) << r.log;
    size_t at = report;
    for (const char* pool : {" (VoidPtr) [InPool:", " (CParticleStatic) [", " (CParticleDynamic) [",
                             "  (CParticleDynamic_StickyInfo) [", "  (CParticleDynamic_ModelInfo) [", "  (CParticleDynamic_TrailInfo) [",
                             "  (CParticleDynamic_PhysicsInfo) [", " (CParticleLeaf) [", " (CParticlePointList) [",
                             " (CParticlePointList_Point) [", "  (CParticleGlass) ["}) {
        const size_t next = r.log.find(pool, at);
        ASSERT_NE(next, std::string::npos) << pool;
        at = next;
    }
    EXPECT_NE(At(r, "  (CParticleDynamic_ModelInfo) [InPool:0 Extra:0] [Pool:0 Obj:"), std::string::npos);
    size_t init = At(r, "ParticleRender_Init\n");
    ASSERT_NE(init, std::string::npos) << r.log;
    EXPECT_LT(report, init);
    EXPECT_LT(init, At(r, " VB/IB Init (VertexBuffer: 2 of 1024 Kb) (IndexBuffer: 2 of 256 Kb)\n"));
    EXPECT_NE(At(r, " CommandBuffer: (Count: 2048) (Size: "), std::string::npos);
    // The particle shaders are made with the device objects, every variant compiled.
    const size_t shaders = At(r, "ParticleShader_Init\n");
    ASSERT_NE(shaders, std::string::npos) << r.log;
    EXPECT_LT(init, shaders);
    EXPECT_EQ(At(r, "did not compile; it draws without constants"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "PS_Thread could not start"), std::string::npos) << r.log;
    at = init;
    for (const char* call :
         {"PS: ParticleSystem_BeginFrame\n", "PS: update job on PS_Thread\n", "PS: ParticleSystem_SyncUpdate\n",
          "PS: draw-list job on PS_Thread\n", "PS: ParticleSystem_WaitWorker\n", "PS: ParticleSystem_RenderPass 2\n",
          "PS: ParticleSystem_RenderPass 1\n", "PS: ParticleSystem_RenderPass 3\n", "PS: ParticleSystem_RenderPass 5\n",
          "PS: ParticleSystem_RenderPass 9\n", "PS: ParticleSystem_EndFrame\n", "PS: ParticleSystem_DrawStats\n"}) {
        const size_t next = r.log.find(call, at);
        ASSERT_NE(next, std::string::npos) << call << r.log;
        at = next;
    }
}

// The sample level's object props: a slot handler turns one, a lift ends its
// scripted move, a lever is highlighted and released, an hourglass runs at
// half speed.
TEST_F(ProgramRun, SampleLevelObjectsRunTheirSlotsMovesAndClocks) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"Hourglass: its clock reads ", "Windmill: slot 50, turned to 180.0 degrees\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Lever: selected, selection 1\n", "Windmill: slot 1, turned to 3.6 degrees\n",
        "Lever: released, selection 0\n", "Lift: Lift arrived at height 120\n",
        "Hourglass: its clock reads ",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_NE(At(r, "Windmill: slot 50, turned to 180.0 degrees\n"), std::string::npos) << r.log;
    // Read four seconds into the level (a frame later on a busy machine) at half speed.
    const double clock = std::atof(r.log.c_str() + last + std::strlen("Hourglass: its clock reads "));
    EXPECT_GE(clock, 2.0) << r.log;
    EXPECT_LT(clock, 2.2) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The sample level's living entities: the burning barrel, the player's line
// and sphere queries, a hurt guard, and both guards down.
TEST_F(ProgramRun, SampleLevelLivingEntitiesTakeDamageAndDie) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"Guards: all of Guards are down, 2 members\n", "Barrel: the fire is out, life 9"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Barrel: catches fire for 1.0 s\n",
        "Kestrel: TestLine hits Guard at x 110\n",
        "Kestrel: SphereCall finds Guard\n",
        "Kestrel: SphereCall called 1\n",
        "Guards: Guard hurt by 30, life 70\n",
        "Guards: Guard died\n",
        "Guards: all of Guards are down, 2 members\n",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_NE(At(r, "Barrel: the fire is out, life 9"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The sample level's projectiles: a guard's bolt strikes the player and
// explodes, and a steered seeker reaches the player.
TEST_F(ProgramRun, SampleLevelBoltStrikesThePlayerAndTheSeekerArrives) {
    RunResult r =
        RunProgram(game, 0, kMaxRunSeconds, "", {"Projectiles: bolt exploded at x ", "Projectiles: seeker within "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Projectiles: bolt hit Kestrel (NONE) at x 40\n",
        "Projectiles: bolt exploded at x 40\n",
        "Projectiles: seeker within ",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The sample level builds its scene from script; three seconds of world time
// pass its scheduled calls.
TEST_F(ProgramRun, SampleLevelBuildsItsSceneAndRunsItsScheduledCalls) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Crate: OnDestroy, the crate is gone\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Scene: created Guard in list Guards\n",
        "Scene: created Guard0 in list Guards\n",
        "Scene: 2 guards, first Guard0\n",
        "Guards: list Guards generated patrol x2\n",
        "Guards: Guard0 off duty\n",
        "Ledge: halfway along the second line at (300, 200, 200), yaw 0, pitch 0\n",
        "Census at ",
        // half a second in, later on a busy machine; the chest's two waiting
        // pieces are inactive and not counted; the strider's ragdoll adds its
        // container and three bodies; the follow camera PlayerCam and the gate's fixed camera count too,
        // and so do the fly-by path, the duel's free camera and its trigger, and the
        // camera scene's rig and its SceneCamera
        " s: 36 entities\n",
        "Rubble: thrown 3 pieces from the tower\n",
        "Crate: deleting after two seconds\n",
        "Crate: OnDestroy, the crate is gone\n",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The sample level's machinery: Kestrel is carried through the gate trigger,
// a guard's shock wave passes him, he takes the gem, which comes back, and the
// carrier takes the bench along its curve and removes itself.
TEST_F(ProgramRun, SampleLevelMachineryReportsItsEvents) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"Gem: back after its respawn time, rTime 0\n", "Gate: OnExit Gate slot 0 (north road)\n",
                              "Quake: OnHit Kestrel at radius ", "Carrier: path done, bench at (-300, 0, 600)\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // The quake comes at one second, Kestrel's walk to the gate after the menu's camera scene.
    const char* const inOrder[] = {
        "Quake: a shock wave from Guard\n",
        "Kestrel: walks to the gate\n",
        "Gate: OnEnter Gate slot 0 (north road)\n",
        "Kestrel: walks on past the gem\n",
        "Gem: OnTake Gem by Kestrel\n",
        "Gem: back after its respawn time, rTime 0\n",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    // Leaving the gate and reaching the gem can fall into one long frame, in either order.
    EXPECT_NE(r.log.find("Gate: OnExit Gate slot 0 (north road)\n", r.log.find("Kestrel: walks on past the gem")),
              std::string::npos)
        << r.log;
    EXPECT_NE(At(r, "Quake: OnHit Kestrel at radius "), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Carrier: path done, bench at (-300, 0, 600)\n"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Gem: OnTake Gem by Kestrel\n", r.log.find("Gem: OnTake") + 1), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The level's physics: the scene comes after the 3D engine's level, the
// collision actor is built from the level's files, and the world steps it.
TEST_F(ProgramRun, SampleLevelMakesItsPhysicsSceneAndStepsIt) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"INFO: cPhysicsScene: the world steps physics"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "INFO: CreateSurfaceTable: 22 surface types\n", "INFO: InitPhysics: physics SDK",
        "Loading level at 'Levels/Menu'...\n",          "INFO: CreatePhysicsScene: physics scene created\n",
        "INFO: LoadLevelCollision: 'Levels/Menu'",      "Level loaded in ",
        "INFO: cPhysicsScene: the world steps physics",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(r.log.find("Fetch Pending"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "INFO: ShutdownPhysics: physics SDK stopped\n"), std::string::npos) << r.log;
}

// The sample level's map collision: the first run builds it from the text
// scene (writing the compiled scene, the ".amc" cache and the cooked
// meshes); the next run loads it from the caches.
TEST_F(ProgramRun, SampleLevelBuildsItsMapCollisionThenLoadsItFromTheCache) {
    const std::string map = game + "/Levels/Menu/Map/";
    for (const char* generated : {"Map3D.SM3", "Map3D.amc", "Map3D.amc.tmp"})
        fs::remove(map + generated);
    RunResult first =
        RunProgram(game, 0, kMaxRunSeconds, "", {"CreateQuadCollision: Building AMC\n", "Map collision memory: "});
    EXPECT_EQ(first.exitCode, 0) << first.log;
    EXPECT_NE(At(first, "SaveCookedCollisionMesh: Building PXM files\n"), std::string::npos) << first.log;
    EXPECT_EQ(At(first, "Level loaded from SM3+AMC"), std::string::npos) << first.log;
    EXPECT_TRUE(fs::exists(map + "Map3D.amc")) << first.log;
    // The rooms are sectors joined by portals, the courtyard under the sky.
    EXPECT_NE(At(first, "Sectors: 5\n"), std::string::npos) << first.log;
    EXPECT_NE(At(first, "SkySectors: 1, EndSectors: 0, OutSectors: 0\n"), std::string::npos) << first.log;
    RunResult second = RunProgram(game, 0, kMaxRunSeconds, "", {"Level loaded from SM3+AMC\n"});
    EXPECT_EQ(second.exitCode, 0) << second.log;
    EXPECT_NE(At(second, "Collision data loaded: "), std::string::npos) << second.log;
    EXPECT_EQ(At(second, "CreateQuadCollision: Building AMC"), std::string::npos) << second.log;
}

// The sample level's world meshes: the first run builds them and writes the
// mesh file and the build cache; the next run reads the mesh file.
TEST_F(ProgramRun, SampleLevelBuildsItsWorldMeshesThenReadsThemBack) {
    const std::string map = game + "/Levels/Menu/Map/";
    for (const char* generated : {"Map3D.msh", "BuildMap.mpc"})
        fs::remove(map + generated);
    RunResult first = RunProgram(game, 0, kMaxRunSeconds, "", {"World meshes: "});
    EXPECT_EQ(first.exitCode, 0) << first.log;
    EXPECT_NE(At(first, "groups, built\n"), std::string::npos) << first.log;
    EXPECT_TRUE(fs::exists(map + "Map3D.msh") && fs::exists(map + "BuildMap.mpc")) << first.log;
    RunResult second = RunProgram(game, 0, kMaxRunSeconds, "", {"World meshes: "});
    EXPECT_EQ(second.exitCode, 0) << second.log;
    EXPECT_NE(At(second, "groups, read from the mesh file\n"), std::string::npos) << second.log;
}

// The navigation graphs' settings are in the game at their defaults, for the
// console and scripts.
TEST_F(ProgramRun, TheNavigationGraphSettingsStartAtTheirDefaults) {
    ::setenv("DUSKMIRE_CONSOLE",
             "print('NavGraph settings: ' .. Game.Get('AltPerpFloorAI') .. ' ' .. Game.Get('ShowNumGraph3DAI') .. "
             "' ' .. Game.Get('CreatingAllGraphs') .. ' ' .. Game.Des('ShowNodesAI'))",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"NavGraph settings: "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "NavGraph settings: 20000 -1 0 Show info graph."), std::string::npos) << r.log;
}

// With the sphere cache's display on, the crypt's scripted sphere query
// through the map collision leaves its debug points, which the game frame
// draws after the scene.
TEST_F(ProgramRun, TheScriptedSphereQueryLeavesDebugPointsTheFrameDraws) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('c_sboxshow', 1)", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Debug points: the frame draws "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t sphere = At(r, "Walls: map sphere stops at z ");
    ASSERT_NE(sphere, std::string::npos) << r.log;
    const size_t drawn = At(r, "Debug points: the frame draws ");
    ASSERT_NE(drawn, std::string::npos) << r.log;
    EXPECT_LT(sphere, drawn) << r.log;
    int count = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + drawn, "Debug points: the frame draws %d", &count), 1) << r.log;
    EXPECT_GE(count, 1);
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The sample level's physics props: the box stack comes to rest, the platform
// pushes its boxes into impact sounds, and the chest breaks into its pieces.
TEST_F(ProgramRun, SamplePhysicsPropsSettlePushAndBreak) {
    RunResult r =
        RunProgram(game, 0, kMaxRunSeconds, "",
                   {"Box stack: StackBox4 sleeps at ", "Sound: play BoxHit", "Dissolve: ChestLock fades after "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "Box stack: 5 boxes stacked, 3 balls dropped\n"), std::string::npos) << r.log;
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(At(r, "Box stack: StackBox" + std::to_string(i) + " sleeps at "), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Platform: collision group DYNELEM\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Sound: play BoxHit"), std::string::npos) << r.log;
    const size_t crash = At(r, "Chest: breakable true, first piece ChestLock\n");
    ASSERT_NE(crash, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Dissolve: ChestBody fades after ", crash), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Dissolve: ChestLock fades after ", crash), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "Node not found"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The sample level's imported props: a door read from a physics stream whose
// struck wing breaks off its joint, a surface value set from the script, and
// a twister that lifts its boxes up its column.
TEST_F(ProgramRun, SampleLevelImportsABreakableDoorAndATwisterLiftsBoxes) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"Door: the wing broke off and lies ", "Twister: 3 of 3 boxes lifted\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "FILE LOAD: Models/Props/Door/Door.pxs\n",
        "Door: imported with root DoorPost_, the wing breaks at 2000\n",
        "Surfaces: 22 types, WOOD plays 2 sounds\n",
        "Twister: inserted with 3 boxes\n",
        "Door: the wing is struck\n",
        "Door: the wing broke off and lies ",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_NE(At(r, "Twister: 3 of 3 boxes lifted\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The sample character plays its idle, walks and idles again, its frame events in the log.
TEST_F(ProgramRun, SampleCharacterAnimatesThroughItsActions) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Strider: Relax (was Walk)\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Strider: Relax\n",
        "Strider: Walk (was Relax)\n",
        "Event \"Strider\" (0,",
        "Strider: Relax (was Walk)\n",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The sample character is killed through its controller: its ragdoll takes
// the animation over, falls onto the level and its bodies go to sleep.
TEST_F(ProgramRun, SampleCharacterFallsAsARagdoll) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"from its body\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Entity Strider of type Walker creating ragdoll...\n",
        "Strider: falls as a ragdoll of 3 bodies\n",
        "INFO: 'Strider' hands its animation to its ragdoll of 3 bodies\n",
        "INFO: ragdoll body 'Bip01 Pelvis_' goes to sleep\n",
        "Strider: ragdoll Bip01 Pelvis_ rests at (",
        "Strider: pelvis node at (",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    // the drawn pelvis lies on its fallen body, not where the animation held it
    float body[3] = {}, node[3] = {}, gap = -1.0f;
    ASSERT_EQ(std::sscanf(r.log.c_str() + r.log.find("Strider: ragdoll Bip01 Pelvis_ rests at ("),
                          "Strider: ragdoll Bip01 Pelvis_ rests at (%f, %f, %f)", &body[0], &body[1], &body[2]),
              3)
        << r.log;
    ASSERT_EQ(std::sscanf(r.log.c_str() + last, "Strider: pelvis node at (%f, %f, %f), %f from its body", &node[0],
                          &node[1], &node[2], &gap),
              4)
        << r.log;
    // the body's own offset from its node is a few units; the animated pelvis
    // would stand about 90 above the lying body
    EXPECT_LE(gap, 20.0f) << r.log;
    EXPECT_NEAR(node[0], body[0], 20.0f) << r.log;
    EXPECT_NEAR(node[2], body[2], 20.0f) << r.log;
    EXPECT_EQ(r.log.find("Eliminando posible ragdoll degenerado"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The world step samples the player for the enemies' statistics once Kestrel
// exists: with the catch report on, the first level prints the player's
// catchable state from the statistics manager's pass.
TEST_F(ProgramRun, TheWorldStepSamplesThePlayerForTheEnemies) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('ShowInfoCatchPlayerAI', 1)", 1);
    ::setenv("DUSKMIRE_LOG_AI_TRACE", "1", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"ENABLE TO CATCH"});
    ::unsetenv("DUSKMIRE_LOG_AI_TRACE");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t level = At(r, "Loading level at 'Levels/Menu'");
    ASSERT_NE(level, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("PLAYER ENABLE TO CATCH: Time: ", level), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The sound system starts (with no audio device, as in CI, it falls back to no
// sound), loads the walker class's samples and closes at exit; a recorded run
// renders its 5.1 sound into a WAV file in step with the frames.
TEST_F(ProgramRun, SoundSystemLoadsTheWalkersSamplesAndRecordsTheRun) {
    const std::string wav = home.Root() + "/run.wav";
    ::setenv("DUSKMIRE_SOUND_WAV", wav.c_str(), 1);
    RunResult r = RunProgram(game, 3 * kFrameRate);
    ::unsetenv("DUSKMIRE_SOUND_WAV");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t init = At(r, "Sound system initialized\n");
    ASSERT_NE(init, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Loading sound: Sounds/Chars/Walker/Step.wav\n", init), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Loading sound: Sounds/Chars/Walker/Breath.wav\n", init), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "SOUND ERROR"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Sound system closed\n", init), std::string::npos) << r.log;

    std::ifstream in(wav, std::ios::binary);
    ASSERT_TRUE(in) << r.log;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 68u);
    auto u16 = [&](size_t at) { return unsigned(bytes[at] | (bytes[at + 1] << 8)); };
    auto u32 = [&](size_t at) { return uint32_t(u16(at) | (u16(at + 2) << 16)); };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(u16(22), 6u); // 5.1
    EXPECT_EQ(u32(24), 48000u);
    EXPECT_EQ(u16(34), 16u);
    const uint32_t data = u32(64);
    EXPECT_EQ(bytes.size(), 68u + data);
    // The frames' world time, not the machine's: about 3 s (start-up frames add a little).
    const double seconds = double(data) / (48000.0 * 6 * 2);
    EXPECT_GT(seconds, 2.5);
    EXPECT_LT(seconds, 4.0);
    // the menu level's relax music starts a second after its open and is heard in the last half second
    EXPECT_NE(At(r, "Music: playing 'Music/Relax01.ogg'\n"), std::string::npos) << r.log;
    // and the logo movie's tone plays through its sound track
    EXPECT_NE(At(r, "Video sound: track 0 plays (1 channels, 22050 Hz)\n"), std::string::npos) << r.log;
    double energy = 0;
    const size_t frames = data / 12, from = frames > 24000 ? frames - 24000 : 0;
    for (size_t f = from; f < frames; ++f)
        for (size_t c = 0; c < 2; ++c) {
            const double v = double(int16_t(u16(68 + (f * 6 + c) * 2)));
            energy += v * v;
        }
    EXPECT_GT(std::sqrt(energy / double(2 * (frames - from))), 300.0);
}

// The sample level's object parts: the chest's torch light flickers, the
// guards offer their options, and the gem settles on the chest's lid.
TEST_F(ProgramRun, SampleLevelLightsArrowsAndMover) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             // the chest breaks after both light reports
                             {"Arrows: Guard options ", "Mover: Gem on the chest lid\n", "Chest: breakable "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "Lights: Chest has 1 light, torch on\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Arrows: Guard options talk, trade\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Mover: Gem on the chest lid\n"), std::string::npos) << r.log;
    const size_t first = At(r, "Lights: Chest intensity ");
    ASSERT_NE(first, std::string::npos) << r.log;
    const size_t second = r.log.find("Lights: Chest intensity ", first + 1);
    ASSERT_NE(second, std::string::npos) << r.log;
    auto value = [&](size_t at) { return r.log.substr(at, r.log.find('\n', at) - at); };
    EXPECT_NE(value(first), value(second)) << "the torch changes the light between the reports";
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The frame makes the vegetation effect in its slot, the map build grows the
// first room's grass blades from the grass map through the vegetation
// builders, and the level script lets the wind blow; the level still ends
// cleanly.
TEST_F(ProgramRun, SampleLevelGrowsItsGrassForTheVegetationPass) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Menu: the wind sways the grass\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(r.log.find("RTVegetation\n"), std::string::npos) << r.log;
    // 400 points, a quad blade each.
    EXPECT_NE(At(r, "BuildMap: grass map grew 800 blade triangles\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "ERROR : RTVegetation"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The frame makes the self-shadow and volumetric effects by default and the
// shadow volumes only when asked; their programs build.
TEST_F(ProgramRun, TheFrameMakesTheSelfShadowAndVolumetricEffects) {
    RunResult r = RunProgram(game, 5);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(r.log.find("RTSelfShadow\n"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("RTVolumetricLighting\n"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("RTShadowVolume\n"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("RTSelfShadow: "), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("RTVolumetricLighting: "), std::string::npos) << r.log;
}

// The light pass's self-shadow and volumetric effects are made with the frame;
// the shadow volumes only when RT_ShadowVolume is on, so the console line turns
// it on and resets the device: on the recording device the reset goes through
// (the frame gives the back buffer back before it drops its targets) and the
// frame made again holds the third effect.
TEST_F(ProgramRun, ShadowVolumesAfterAResetOnTheRecordingDevice) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('RT_ShadowVolume', 1) Game.Reset3D()", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"RTShadowVolume\n", "first level frame presented\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t first = At(r, "End RenderFrame_Init\n");
    ASSERT_NE(first, std::string::npos) << r.log;
    for (const char* effect : {"\nRTSelfShadow\n", "\nRTVolumetricLighting\n"})
        EXPECT_NE(r.log.rfind(effect, first), std::string::npos) << effect << "\n" << r.log;
    EXPECT_EQ(r.log.rfind("\nRTShadowVolume\n", first), std::string::npos) << "off until asked\n" << r.log;
    EXPECT_EQ(At(r, "reset refused"), std::string::npos) << r.log;
    const size_t again = r.log.find("\nRenderFrame_Init\n", first);
    ASSERT_NE(again, std::string::npos) << r.log;
    const size_t volumes = r.log.find("\nRTShadowVolume\n", again);
    ASSERT_NE(volumes, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("End RenderFrame_Init\n", volumes), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "ERROR : RTShadowVolume"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The sample fighters: the action classes of their script module, the
// factory's warthog and goblin, and a grenade the "Goblin" module throws by
// its type, which comes to rest, warns once and explodes through its hooks.
TEST_F(ProgramRun, SampleFightersAndAThrownGrenadeThatWarnsThenExplodes) {
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.PreloadLibrary('Scripts/Fighters.lua', 'Fighters', true) "
             "Game.PreloadLibrary('Scripts/GoblinHooks.lua', 'Goblin', true) "
             "Game.PreloadLibrary('Scripts/WarthogHooks.lua', 'Warthog', true) "
             "Fighters.BuildWarthogClass() Fighters.BuildGoblinClass() "
             "for _, k in ipairs({'Warthog', 'Goblin'}) do "
             "  local e = Game.CreateEntity('Sample' .. k, 'WalkChar', V3D(0, 200, 400)) e.ActCtrl = k "
             "  AISpec.CreateAI('Sample' .. k, 0, k) print('Sample fighter: ' .. k .. ' ' .. tostring(e.oAI ~= nil)) "
             "end "
             "Goblin.ThrowGrenade('SampleGoblin')",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena hook: Goblin.ExplodeGrenade(GoblinGrenade1)"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_NE(At(r, "Sample fighter: Warthog true\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Sample fighter: Goblin true\n"), std::string::npos) << r.log;
    const size_t thrown = At(r, "Arena hook: Goblin.ThrowGrenade(SampleGoblin)\n");
    const size_t warned = At(r, "Arena hook: Goblin.OnGrenadeAboutToExplode(GoblinGrenade1)\n");
    const size_t exploded = At(r, "Arena hook: Goblin.ExplodeGrenade(GoblinGrenade1)\n");
    ASSERT_NE(thrown, std::string::npos) << r.log;
    ASSERT_NE(warned, std::string::npos) << r.log;
    ASSERT_NE(exploded, std::string::npos) << r.log;
    EXPECT_LT(thrown, warned);
    EXPECT_LT(warned, exploded);
    EXPECT_EQ(r.log.find("Goblin.OnGrenadeAboutToExplode", warned + 13), std::string::npos) << "warned once";
    EXPECT_EQ(r.log.find("Goblin: ThrowGrenade failed"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

}  // namespace
