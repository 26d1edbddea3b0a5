// Runs of the crypt's particle effects, bolts, rays and weather.
#include "Main/App/ProgramRun/ProgramRunFixture.h"

namespace {

using namespace programrun;

// The crypt's script asks for the particle pools' report a second time and
// prints what the view and the particle editor see.
TEST_F(ProgramRun, CryptScriptReportsThePoolsAndAsksTheParticleQueries) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Particles: the editor lists "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t first = At(r, "PS: LOG_PoolInfo\n");
    ASSERT_NE(first, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("PS: LOG_PoolInfo\n", first + 1), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Particles: altar "), std::string::npos) << r.log;
    EXPECT_NE(At(r, ", start to altar "), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "Particles: the crypt's dummies are missing"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// After the ledge the crypt's script puts Kestrel below the chapel's wall
// line on a hop: the ledge test finds the line and he hangs on it, the
// recording shuffles him onto its rune segment, strikes the rune, climbs
// onto the beam above and runs along it. The nave's statues behind his start
// are his automatic targets.
TEST_F(ProgramRun, CryptKestrelHangsOnTheWallLineStrikesTheRuneAndWalksTheBeam) {
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/CryptWalk.Input", home.DataFolder() + "/CryptWalk.Input");
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Player: Kestrel's report ends\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "Player: auto target NaveStatue"), std::string::npos) << r.log;
    const size_t wall = At(r, "Player: Kestrel goes to the wall line\n");
    ASSERT_NE(wall, std::string::npos) << r.log;
    // In order: the hang on the wall line, the shuffle onto the rune, the strike, the beam.
    size_t at = wall;
    for (const char* line : {"Player: Kestrel on line 0 (chapel wall)\n", ") HangWall\n", ") HangWallRight\n",
                             "Player: Kestrel on line 1 (RUNE=12)\n", "Rune 12 struck by Kestrel\n",
                             "Player: Kestrel on line 2 (beam)\n", ") BalanceRun\n"}) {
        at = r.log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << r.log;
    }
    // The run carries him east along the beam, on top of it.
    struct sAt {
        float x, y, z;
    };
    std::vector<sAt> run;
    for (size_t p = r.log.find("Player: Kestrel at (", wall); p != std::string::npos;
         p = r.log.find("Player: Kestrel at (", p + 1)) {
        sAt v{};
        char action[64] = {};
        if (std::sscanf(r.log.c_str() + p, "Player: Kestrel at (%f, %f, %f) %63s", &v.x, &v.y, &v.z, action) == 4 &&
            std::string(action).rfind("BalanceRun", 0) == 0)
            run.push_back(v);
    }
    ASSERT_GE(run.size(), 2u) << r.log;
    EXPECT_GT(run.back().x - run.front().x, 50.0f) << r.log;
    EXPECT_NEAR(run.back().y, 330.0f + 128.0f, 2.0f) << r.log;
    EXPECT_EQ(At(r, "LineLinker"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Each level's bounding box comes from its map collision before the physics
// scene and the entity world are made, so the ground box and the grid fit it.
// The crypt's lift rises and comes back down, its script lays out the
// traversal lines, and the menu's lift still arrives first. The walker on the
// lift's slab rises and sinks with it, standing as high above it at the top
// and back at the bottom as before it rose.
TEST_F(ProgramRun, CryptLiftCarriesItsRiderAndItsLinesAreBuilt) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Crypt lift: down"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t menuLift = At(r, "Lift: Lift arrived at height 120\n");
    const size_t crypt = At(r, "init: second level Levels/Crypt running\n");
    ASSERT_NE(menuLift, std::string::npos) << r.log;
    ASSERT_NE(crypt, std::string::npos) << r.log;
    EXPECT_LT(menuLift, crypt);
    const size_t lines = r.log.find("Lines: 4 segments\n", crypt);
    const size_t up = r.log.find("Crypt lift: up, the rider ", crypt);
    ASSERT_NE(lines, std::string::npos) << r.log;
    ASSERT_NE(up, std::string::npos) << r.log;
    const size_t down = r.log.find("Crypt lift: down, the rider ", up);
    ASSERT_NE(down, std::string::npos) << r.log;
    const double before = NumberAfter(r, "(", up);
    const double atTop = NumberAfter(r, "Crypt lift: up, the rider ", crypt);
    const double atBottom = NumberAfter(r, "Crypt lift: down, the rider ", up);
    // the walker's root stands its floor distance above the slab's top
    EXPECT_GT(before, 100.0) << r.log;
    EXPECT_NEAR(atTop, before, 2.0) << r.log;
    EXPECT_NEAR(atBottom, before, 2.0) << r.log;
    EXPECT_EQ(r.log.find("LineLinker"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's first hall aims through its north wall at z 1000: the segment,
// sphere and slide tests stop at the wall through the physics scene and,
// with the physics switches off, through the map collision; the wall hides
// a target behind it from a line of sight, and a bolt fired at it stops there.
TEST_F(ProgramRun, TheCryptsWallStopsSegmentsSpheresSightAndABolt) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Walls: bolt rests at z "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const double segment = NumberAfter(r, "Walls: physics segment hits at z ");
    EXPECT_NEAR(segment, 1000, 1) << r.log;
    for (const char* kind : {"physics", "map"}) {
        SCOPED_TRACE(kind);
        const std::string k = std::string("Walls: ") + kind;
        EXPECT_NEAR(NumberAfter(r, k + " line hits at z "), 1000, 1) << r.log;
        EXPECT_NE(At(r, k + " line hits at z 1000, normal z -1, surface "), std::string::npos) << r.log;
        const double stop = NumberAfter(r, k + " sphere stops at z ");
        EXPECT_GT(stop, 970) << r.log;
        EXPECT_LT(stop, 985) << r.log;
        const double slid = NumberAfter(r, k + " slide ends at z ");
        EXPECT_GT(slid, 970) << r.log;
        EXPECT_LT(slid, 985) << r.log;
    }
    // both forms name the wall's own surface
    const double physicsSurface = NumberAfter(r, "Walls: physics line hits at z 1000, normal z -1, surface ");
    EXPECT_EQ(physicsSurface, NumberAfter(r, "Walls: map line hits at z 1000, normal z -1, surface ")) << r.log;
    EXPECT_EQ(physicsSurface, NumberAfter(r, "Walls: physics segment hits at z 1000, surface ")) << r.log;
    EXPECT_NE(At(r, "Walls: the warden aims at '' behind the wall, 'Lurker' in the hall\n"), std::string::npos)
        << r.log;
    const size_t hit = At(r, "Walls: bolt hit the level (");
    ASSERT_NE(hit, std::string::npos) << r.log;
    EXPECT_NEAR(NumberAfter(r, ") at z ", hit), 1000, 5) << r.log;
    const double rest = NumberAfter(r, "Walls: bolt rests at z ");
    EXPECT_GT(rest, 900) << r.log;
    EXPECT_LE(rest, 1000) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The HUD's media items on the sample: the gate's trigger unlocks achievement
// 1 in the local store and the platform's unlock queues the banner, which
// shows the trophy's title; the crypt's HUD module launches its sparks and the
// last one's end-of-step callback reports.
TEST_F(ProgramRun, GateUnlocksTheBannerAndTheCryptsSparksEnd) {
    ::setenv("DUSKMIRE_CONSOLE", "SampleShowcase = 1", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"HUD: achievement banner 1 \"Into the Crypt\"\n", "HUD: sparks done\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // the banner starts inside the unlock, before the script's line
    const size_t banner = At(r, "HUD: achievement banner 1 \"Into the Crypt\"\n");
    ASSERT_NE(banner, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("HUD: achievement unlocked\n", banner), std::string::npos) << r.log;
    const size_t launched = At(r, "HUD: sparks launched\n");
    ASSERT_NE(launched, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("HUD: sparks done\n", launched), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("HUD: sparks done\n", r.log.find("HUD: sparks done\n") + 1), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's opening: the HUD module fades in, shows cinema bars and a
// pop-up, builds its menu page with the chat lines and says a short line
// whose end callback reports.
TEST_F(ProgramRun, CryptOpeningSpeaksItsLineAndReportsTheEnd) {
    ::setenv("DUSKMIRE_CONSOLE", "SampleShowcase = 1 Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"HUD: speech ended\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t built = At(r, "HUD: layer 0 built, 3 items\n");
    ASSERT_NE(built, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("HUD: speech ended\n", built), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's particle effects from its own pools: the torches on their
// dummies, the dust puff's periodic callbacks (2 s on, then off), the wisp
// reaching Kestrel and the sparks linked to his whip arm.
TEST_F(ProgramRun, CryptParticleEffectsRunTheirCyclesAndTheWispReachesKestrel) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"FX: wisp reached Kestrel", "FX: dust off"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t lit = At(r, "FX: 3 torches lit\n");
    ASSERT_NE(lit, std::string::npos) << r.log;
    const size_t on = r.log.find("FX: dust on at (2350, 20, -50)\n", lit);
    ASSERT_NE(on, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: dust off\n", on), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: wisp reached Kestrel\n", lit), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "Object linked to FX System has been removed"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "could not be loaded"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's combat effects: the decal system runs from the start, each of
// Kestrel's bolts that strikes the statue leaves a mark and throws stone chips
// off the world's last hit (the impact fails without one, so the line shows
// the hit was read), and a tracer flies from the altar to the nave wall,
// where a fixed impact lands.
TEST_F(ProgramRun, CryptBoltHitsLeaveMarksAndATracerStrikesTheNaveWall) {
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/CryptWalk.Input", home.DataFolder() + "/CryptWalk.Input");
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"FX: stone chips where the bolt struck Statue\n", "FX: tracer to the nave wall\n",
                              "FX: stone chips on the nave wall\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t ready = At(r, "FX: decal system CryptDecals ready\n");
    ASSERT_NE(ready, std::string::npos) << r.log;
    const size_t shot = r.log.find("Shot: Kestrel hits Statue at (", ready);
    ASSERT_NE(shot, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: stone chips where the bolt struck Statue\n", shot), std::string::npos) << r.log;
    const size_t tracer = r.log.find("FX: tracer to the nave wall\n", ready);
    ASSERT_NE(tracer, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: stone chips on the nave wall\n", tracer), std::string::npos) << r.log;
    for (const char* bad : {"could not be loaded", "holds no static emitter", "is not a shot", "LUA ERROR"})
        EXPECT_EQ(At(r, bad), std::string::npos) << bad << r.log;
}

// The crypt loaded alone: blood on Strider before it falls (the walker's
// parts carry effects, so its part set holds parts and the spurt finds the
// one nearest the chest), embers from its parts once it has fallen, the
// tracer from the altar to the nave wall, and dust that Kestrel's steps
// raise through the step events' "DoFootStep" impacts.
TEST_F(ProgramRun, CryptRunBleedsStriderRaisesItsEmbersAndFiresATracer) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"FX: blood on Strider\n", "FX: embers rise from Strider\n", "FX: tracer to the nave wall\n",
                              "FX: dust rises at a step\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "FX: dust rises at a step\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "FX: blood on Strider\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "FX: tracer to the nave wall\n"), std::string::npos) << r.log;
    const size_t fell = At(r, "Strider: falls as a ragdoll of ");
    ASSERT_NE(fell, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: embers rise from Strider\n", fell), std::string::npos) << r.log;
    for (const char* bad : {"FX: no Strider to bleed", "FX: Strider takes no blood", "could not be loaded", "LUA ERROR"})
        EXPECT_EQ(At(r, bad), std::string::npos) << bad << r.log;
}

// Kestrel's whip chain and ribbon follow him from the preloaded pools; two
// seconds in the script throws a grenade whose trail blinks with the fuse and
// goes with the grenade; his bolts fly with missile trails, his punch leaves
// an edge trail and the whip's blow a spark at its tip.
TEST_F(ProgramRun, CryptWhipChainAndTrailsFollowKestrelAndTheGrenadeTrailGoesWithItsGrenade) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"FX: grenade trail gone", "FX: whip spark at the tip"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "FX: whip chain on Kestrel, whip trail on Kestrel\n"), std::string::npos) << r.log;
    const size_t on = At(r, "FX: grenade trail on Grenade1\n");
    ASSERT_NE(on, std::string::npos) << r.log;
    const size_t exploded = r.log.find("FX: Grenade1 explodes at (", on);
    ASSERT_NE(exploded, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: grenade trail gone\n", exploded), std::string::npos) << r.log;
    EXPECT_NE(At(r, "FX: missile trail on KestrelBolt1\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "FX: edge trail on Kestrel's fist\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "FX: whip spark at the tip\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "could not be loaded"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "Effects EFFECT_"), std::string::npos) << "no effect refused its content\n" << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's line and body effects from the preloaded pools: the blood
// puzzle's five drops on the altar taken away one by one until its script
// hears it is empty, the thread from Kestrel's arm to the lever fading out,
// veins across the altar when the lever is released, the ray between the
// chapel's pillars, blood at the fallen Strider's neck, Kestrel's wings for
// five seconds, and the explosion where the grenade bursts.
TEST_F(ProgramRun, CryptLineAndBodyEffectsRunFromTheirPools) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt')", 1);
    RunResult r = RunProgram(game, 0, 40.0, "", {"FX: Kestrel's wings fold\n", "FX: blood puzzle empty ("});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t drops = At(r, "FX: five drops of blood on the altar\n");
    ASSERT_NE(drops, std::string::npos) << r.log;
    const size_t empty = r.log.find("FX: blood puzzle empty (AltarPuzzle)\n", drops);
    ASSERT_NE(empty, std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("FX: blood puzzle empty (", empty + 1), std::string::npos) << "once\n" << r.log;
    const size_t released = At(r, "Lever: released");
    ASSERT_NE(released, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: veins crackle across the altar\n", released), std::string::npos) << r.log;
    EXPECT_NE(At(r, "FX: a thread from Kestrel's arm to the lever\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "FX: the thread to the lever has faded\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "FX: a ray between the chapel's pillars\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "FX: blood pools at Strider's neck\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "FX: Strider's puddle still drips\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "FX: blood tentacles trail Kestrel's whip\n"), std::string::npos) << r.log;
    const size_t wings = At(r, "FX: wings on Kestrel\n");
    ASSERT_NE(wings, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: Kestrel's wings fold\n", wings), std::string::npos) << "alive until ended\n" << r.log;
    const size_t burst = At(r, "FX: Grenade1 explodes at (");
    ASSERT_NE(burst, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: explosion at (", burst), std::string::npos) << r.log;
    for (const char* file : {"FX/Explosion/Explosion.PS.xml", "FX/Murkling/blood_child.PS.xml",
                             "FX/Murkling/blood_tentacles.PS.xml", "FX/Kestrel/wings.PS.xml", "FX/Kestrel/wings2.PS.xml"})
        EXPECT_NE(At(r, std::string("PS: ParseFromXML (") + file), std::string::npos) << file << "\n" << r.log;
    EXPECT_EQ(At(r, "could not be loaded"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "Object linked to FX System has been removed"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "Effects EFFECT_"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's light and model effects from its own pools: the torches'
// flickering lights, the beam from the nave statue's eye, the crystal over
// the altar, Kestrel's phantom trail and the soul that flies from the chest to
// him and calls the script once on arrival.
TEST_F(ProgramRun, CryptLightsBeamCrystalAndTheSoulThatReachesKestrel) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"FX: soul reached Kestrel"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t lit = At(r, "FX: 3 torch lights flicker\n");
    ASSERT_NE(lit, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: the statue's eye casts its beam\n", lit), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: the crystal spins over the altar\n", lit), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("FX: Kestrel trails a phantom\n", lit), std::string::npos) << r.log;
    const size_t launched = r.log.find("FX: a soul leaves the chest\n", lit);
    ASSERT_NE(launched, std::string::npos) << r.log;
    const size_t reached = r.log.find("FX: soul reached Kestrel\n", launched);
    ASSERT_NE(reached, std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("FX: soul reached Kestrel\n", reached + 1), std::string::npos) << "one arrival\n" << r.log;
    for (const char* model : {"FX/Lighting/Lighting.M3D", "Models/FX/Crystal/Crystal.M3D", "Models/Chars/Statue/Statue.M3D"})
        EXPECT_NE(At(r, std::string("FILE LOAD: ") + model), std::string::npos) << model << "\n" << r.log;
    EXPECT_EQ(At(r, "Object linked to FX System has been removed"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "could not be loaded"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The aisle's window: the glass effect builds its pane from the window's
// "Glass" node where the window stands, the scripted shot 3 s in cracks it at
// the impact and blasts the pieces away with a break sound, and the broken
// pieces left near the impact are swept up later.
TEST_F(ProgramRun, CryptWindowIsShotAndFallsApart) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel('Levels/Crypt')", 1);
    RunResult r = RunProgram(game, 0, 40.0, "", {"Glass: the broken pieces by the impact are swept away"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t built = At(r, "Glass: the window's pane is built\n");
    ASSERT_NE(built, std::string::npos) << r.log;
    const std::string broke = "Effects CEffectGlass: a pane broke at (1500, 170, 30), ";
    const size_t at = r.log.find(broke, built);
    ASSERT_NE(at, std::string::npos) << r.log;
    int pieces = 0, released = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + at + broke.size(), "%d pieces, %d released", &pieces, &released), 2);
    EXPECT_GT(pieces, 20) << r.log;
    EXPECT_GT(released, pieces / 2) << "the blast takes most of the window with it";
    EXPECT_NE(r.log.find("Sound: play cristal_broke", at), std::string::npos) << r.log;
    const size_t shot = r.log.find("Glass: Window shot at (1500, 170, 30)\n", at);
    ASSERT_NE(shot, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("broken pieces cleaned away\n", shot), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "Effects CEffectGlass::"), std::string::npos) << "no glass command went wrong";
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The crypt on OpenGL with three lines of text, each with one of the effects
// that draw through the text target: the talk item's big message (darkness,
// green, at the talk item above the screen's bottom), a red line with the
// burn and a magenta one with the shine (text items higher up). The
// settings switch the frame's targets by name (the tests are about text with
// and without them). The picture is in shot.
RunResult RunTextEffects(const std::string& game, const std::string& shot, const std::string& settings) {
    ::setenv("DUSKMIRE_CONSOLE",
             (settings + " Game.Reset3D() Game.LoadLevel('Levels/Crypt') Game.Set('InitLuaLine', [[Talk = {} "
              "local function line(name, y, effect, r, g, b) "
              "Scorer.NewItem(0, name, 'Text', 1) Scorer.Set(0, name, 'X', 320) Scorer.Set(0, name, 'Y', y) "
              "Scorer.Set(0, name, 'Effect', effect) Scorer.Set(0, name, 'Red', r) "
              "Scorer.Set(0, name, 'Green', g) Scorer.Set(0, name, 'Blue', b) "
              "Scorer.Set(0, name, 'Text', 'WWWWWWWWWWWW') Scorer.Set(0, name, 'CentralText', 1) end "
              "function Talk.Long() Scorer.SetSpeechText('WWWWWWWWWWWWWWWW', 30, V3D(0, 255, 0)) "
              "line('FxBurn', 150, 'Burn', 255, 0, 0) line('FxShine', 250, 'Shine', 255, 0, 255) "
              "Scorer.AddScheduledFunc(0, 2, 'talk', 'Talk.Shown') end "
              "function Talk.Shown() print('Talk: the long line shows') end "
              "Game.AddScheduledFunc(Game.GetTime() + 3, 'talk', 'Talk.Long')]])")
                 .c_str(),
             1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    // The frames before the talk are not drawn.
    ::setenv("DUSKMIRE_DRAW_FROM", "4", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Talk: the long line shows\n"});
    ::unsetenv("DUSKMIRE_DRAW_FROM");
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    return r;
}

// Each line's glyphs in its colour inside its box of the 2D layer, and few
// of that colour beside the box in the same rows (the line at its size); the
// shine's glow whitens the magenta glyphs' cores and leaves their edges a
// pale magenta. Around them is the game's frame (the text target's bare
// glyphs once took the whole screen).
void ExpectTheThreeLines(const Shot& s) {
    const struct Line {
        const char* name;
        float x0, y0, x1, y1;    // 2D layer
        std::array<bool, 3> lit; // the channels of the line's colour
        bool glow;
    } lines[] = {{"the talk line's darkness", 140, 370, 500, 410, {false, true, false}, false},
                 {"the burn", 180, 125, 460, 165, {true, false, false}, false},
                 {"the shine", 180, 225, 460, 265, {true, false, true}, true}};
    for (const Line& l : lines) {
        SCOPED_TRACE(l.name);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        s.HudPixel(l.x0, l.y0, &x0, &y0);
        s.HudPixel(l.x1, l.y1, &x1, &y1);
        int inside = 0, elsewhere = 0, white = 0;
        for (int y = 0; y < s.rows; ++y)
            for (int x = 0; x < s.width; ++x) {
                const std::array<int, 3> p = s.Pixel(x, y);
                const bool in = x >= x0 && x <= x1 && y >= y0 && y <= y1;
                int litLow = 255, unlitHigh = 0;
                for (int k = 0; k < 3; ++k) {
                    if (l.lit[k])
                        litLow = std::min(litLow, p[k]);
                    else
                        unlitHigh = std::max(unlitHigh, p[k]);
                }
                const bool near = l.glow ? litLow > 200 && unlitHigh < litLow - 40 : litLow > 150 && unlitHigh < 90;
                if (near && (in || (y >= y0 && y <= y1)))
                    ++(in ? inside : elsewhere);
                white += in && std::min({p[0], p[1], p[2]}) > 220;
            }
        EXPECT_GT(inside, 50) << "the line's glyphs in its colour";
        EXPECT_LT(elsewhere, inside / 4) << "only where the line lies";
        if (l.glow) {
            EXPECT_GT(white, 100) << "the glow";
        }
    }
    // The scene shows around the text: not the text target's black.
    int dark = 0;
    for (int y = 0; y < s.rows; y += 4)
        for (int x = 0; x < s.width; x += 4) {
            const std::array<int, 3> p = s.Pixel(x, y);
            dark += p[0] + p[1] + p[2] < 12;
        }
    EXPECT_LT(dark, (s.rows / 4) * (s.width / 4) / 2) << "the game's frame under the text";
}

// Without the G-buffer and the HDR targets, as a machine without a card
// draws, the frame is drawn into the back buffer itself.
TEST_F(ProgramRun, TextEffectsDrawWithTheGBufferOffOnOpenGL) {
    const std::string shot = home.Root() + "/talk.bmp";
    RunResult r = RunTextEffects(game, shot, "Game.Set('RT_GBuffer', 0) Game.Set('RT_HDR', 0)");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    ASSERT_NE(At(r, "Talk: the long line shows\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "no G-buffer effect: the game frame is drawn without it\n"), std::string::npos) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(shot)) << r.log;
    ExpectTheThreeLines(s);
}

TEST_F(ProgramRun, TextEffectsDrawWithTheGBufferOnOnOpenGL) {
    const std::string shot = home.Root() + "/talk.bmp";
    RunResult r = RunTextEffects(game, shot, "Game.Set('RT_GBuffer', 1)");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    ASSERT_NE(At(r, "Talk: the long line shows\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "RTGBuffer: first scene filled ("), std::string::npos) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(shot)) << r.log;
    ExpectTheThreeLines(s);
}

}  // namespace
