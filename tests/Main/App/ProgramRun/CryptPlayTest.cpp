// Runs of the crypt as Kestrel plays it: the walk, climbing, the whip, weapons and props.
#include "Main/App/ProgramRun/ProgramRunFixture.h"

namespace {

using namespace programrun;

// The crypt's squad areas and helper points: the chain of links, a patrol
// point filed in the aisle, the start dummy's area through the Game library,
// and the area manager's main area moved to the aisle by script.
TEST_F(ProgramRun, CryptAreasLinkTheirHallsAndTheManagerMovesTheMainArea) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Areas: main area Aisle\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Areas: Nave links Aisle\n",
        "Helpers: P1 in Aisle\n",
        "Areas: DM_Start lies in Nave\n",
        "Areas: main area Aisle\n",
        "Player: Kestrel ready",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(r.log.find("Areas: not placed"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// A relic for the player alone and only during a take action: Kestrel, the
// character the player controls, leaves it while he relaxes and takes it
// once his running action allows taking.
TEST_F(ProgramRun, CryptRelicIsTakenOnlyDuringATakeAction) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('InitLuaLine', 'RelicTake = true')", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Relic: Kestrel takes"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t lies = At(r, "Relic: lies at Kestrel's feet while he plays ");
    const size_t still = r.log.find("Relic: still lying there after ", lies);
    const size_t taken = r.log.find("Relic: Kestrel takes Relic during Punch\n", still);
    ASSERT_NE(lies, std::string::npos) << r.log;
    ASSERT_NE(still, std::string::npos) << r.log;
    EXPECT_NE(taken, std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Relic: Kestrel takes"), taken) << "nothing taken before the reach";
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The gate's fixed camera: placed with its path text at level start, read
// back as written, and looked through by the player's camera once Kestrel is
// inside the gate (the trigger hands it over, the follow camera frames him).
TEST_F(ProgramRun, GateCamTakesOverThePlayersViewInsideTheGate) {
    // The menu's camera scene would own view 0 while Kestrel walks into the gate.
    ::setenv("DUSKMIRE_CONSOLE", "init.noCameraScene = true", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Camera: PlayerCam looks through GateCam at ("});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t placed = At(r, "Camera: GateCam path 3 points\n"
                                "0.00,0.00,0.00!-5.00,0.00,0.00|300.00,250.00,600.00\n"
                                "0.30,0.30,0.50!-5.00,-10.00,0.00|350.00,300.00,1000.00\n"
                                "0.00,0.00,0.00!-5.00,0.00,0.00|300.00,250.00,1400.00\n");
    ASSERT_NE(placed, std::string::npos) << r.log;
    const size_t enter = r.log.find("Gate: OnEnter Gate slot 0 (north road)\n", placed);
    ASSERT_NE(enter, std::string::npos) << r.log;
    // Kestrel at the gate: the look point is by him, near (0, 50, 1000).
    const std::string looks = "Camera: PlayerCam looks through GateCam at (";
    const size_t at = r.log.find(looks, enter);
    ASSERT_NE(at, std::string::npos) << r.log;
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + at + looks.size(), "%f, %f, %f)", &x, &y, &z), 3) << r.log;
    EXPECT_LT(std::fabs(x), 150.0f) << r.log;
    EXPECT_NEAR(z, 1000.0f, 200.0f) << r.log;
    // The player's camera took GateCam in a blend, not a cut.
    EXPECT_EQ(r.log.find("Camera: cut\n", enter), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// In the crypt Kestrel is the player: the level's script gives him his
// action class and player slot 0 at the level's start, with the walking
// character's floor distance and movement masks.
TEST_F(ProgramRun, CryptMakesKestrelThePlayer) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Player: Kestrel ready (player "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t crypt = At(r, "init: second level Levels/Crypt running\n");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Player: Kestrel ready (player 0, FloorDist 128, masks 1050/32)\n", crypt), std::string::npos)
        << r.log;
    // Its weapon types, slots and supply come from the script through the weapon controller.
    EXPECT_NE(r.log.find("Weapons: Kestrel carries Bolt and Fists (5 rounds, 10 spare)\n", crypt), std::string::npos)
        << r.log;
    // The scripted walk to the gate belongs to the first level only.
    EXPECT_EQ(r.log.find("Kestrel: walks to the gate", crypt), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// Loaded at once from the console, the crypt drops Kestrel 100 units above
// its floor: the log shows it high, then at one steady height with its
// landing or idle action and then the run and the walk the recorded stick
// asks for, and the recorded jump up and down onto the same floor, while the
// recorded walk's controls arrive in order.
TEST_F(ProgramRun, CryptDropsKestrelOntoItsFloorAndPlaysTheRecordedWalk) {
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/CryptWalk.Input", home.DataFolder() + "/CryptWalk.Input");
    std::ofstream(game + "/Levels/Crypt/Scripts/Level.lua", std::ios::app) << "init.cryptLycan = false\n";
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Player: control Walk -0.50 Str 0.00 HRot 0.00\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    std::vector<float> heights;
    std::vector<std::string> actions;
    float farthest = 0.0f, x0 = 0.0f, z0 = 0.0f;
    for (size_t at = r.log.find("Player: Kestrel at ("); at != std::string::npos;
         at = r.log.find("Player: Kestrel at (", at + 1)) {
        float x = 0, y = 0, z = 0;
        char action[64] = {};
        ASSERT_EQ(std::sscanf(r.log.c_str() + at, "Player: Kestrel at (%f, %f, %f) %63s", &x, &y, &z, action), 4)
            << r.log;
        if (heights.empty()) {
            x0 = x;
            z0 = z;
        }
        farthest = std::max(farthest, std::hypot(x - x0, z - z0));
        heights.push_back(y);
        actions.push_back(action);
    }
    // the gaits carry him along the nave at their set speeds
    EXPECT_GT(farthest, 500.0f) << r.log;
    ASSERT_GE(heights.size(), 3u) << r.log;
    // created 100 above its standing height (the floor at 0, FloorDist 128)
    EXPECT_EQ(heights[0], 228.0f) << r.log;
    bool ran = false, walked = false, rose = false, landed = false;
    float highest = heights[1];
    for (size_t i = 1; i < heights.size(); ++i) {
        // the recorded jump: up through "Jump" and "Fall" (a report may catch
        // either near the floor), down again onto the same floor
        if (actions[i] == "Jump" || actions[i] == "Fall") {
            EXPECT_GE(heights[i], heights[1]) << i << r.log;
            highest = std::max(highest, heights[i]);
            rose = true;
            continue;
        }
        landed = landed || (rose && actions[i] == "FallEnd");
        EXPECT_NEAR(heights[i], 129.0f, 1.5f) << i << r.log;
        EXPECT_EQ(heights[i], heights[1]) << i << r.log;
        // the recorded stick plays the gait: the run at full stick, the walk at half;
        // the weapon demo follows the walk
        static const std::set<std::string> played = {"FallEnd", "Relax",   "Run",      "Walk",      "Shot",
                                                     "Reload",  "Punch",   "WalkInit", "WalkEnd",   "RunInit",
                                                     "RunEnd",  "Relax1",  "Relax2",   "TurnLeft",  "TurnRight"};
        EXPECT_EQ(played.count(actions[i]), 1u) << actions[i];
        ran = ran || actions[i] == "Run";
        walked = walked || (ran && actions[i].rfind("Walk", 0) == 0);
    }
    EXPECT_TRUE(ran && walked) << r.log;
    EXPECT_NE(At(r, "Player: Kestrel jumps\n"), std::string::npos) << r.log;
    EXPECT_TRUE(rose && landed) << r.log;
    EXPECT_GT(highest, heights[1] + 20.0f) << r.log;
    const char* const controls[] = {"Player: control Walk 1.00 Str 0.00 HRot 0.00\n",
                                    "Player: control Walk 1.00 Str 1.00 HRot 1.00\n",
                                    "Player: control Walk -0.50 Str 0.00 HRot 0.00\n"};
    size_t last = 0;
    for (const char* line : controls) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(At(r, "B R U T A L"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "was trying to run at"), std::string::npos) << r.log;
}

// After the weapon demo the crypt's script puts Kestrel before the nave's
// north wall, which stops his recorded run, then before the ossuary's ledge
// (230 high); the recording jumps, and the climb probe catches the ledge: he
// hangs, shuffles right at the hang event, climbs up and walks on.
TEST_F(ProgramRun, CryptKestrelHangsFromTheLedgeShufflesAndClimbsOntoIt) {
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/CryptWalk.Input", home.DataFolder() + "/CryptWalk.Input");
    std::ofstream(game + "/Levels/Crypt/Scripts/Level.lua", std::ios::app) << "init.cryptLycan = false\n";
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
    const std::string walkOn = "Player: control Walk 0.50 Str 0.00 HRot 0.00\n";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {walkOn});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t ledge = At(r, "Player: Kestrel goes to the ledge\n");
    ASSERT_NE(ledge, std::string::npos) << r.log;
    // Before the ledge, put before the nave's north wall (z 1000), the recording
    // runs him into it: he stops at the wall while the stick still pushes.
    const size_t north = At(r, "Player: Kestrel goes to the north wall\n");
    ASSERT_NE(north, std::string::npos) << r.log;
    ASSERT_LT(north, ledge) << r.log;
    std::vector<float> wallZ;
    for (size_t at = r.log.find("Player: Kestrel at (", north); at != std::string::npos && at < ledge;
         at = r.log.find("Player: Kestrel at (", at + 1)) {
        float x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(r.log.c_str() + at, "Player: Kestrel at (%f, %f, %f)", &x, &y, &z), 3) << r.log;
        wallZ.push_back(z);
    }
    ASSERT_GE(wallZ.size(), 2u) << r.log;
    for (float z : wallZ) {
        EXPECT_GT(z, 900.0f) << r.log;
        EXPECT_LT(z, 1000.0f) << r.log;
    }
    EXPECT_EQ(wallZ[wallZ.size() - 1], wallZ[wallZ.size() - 2]) << r.log;
    const size_t push = r.log.find("Player: control Walk 1.00 Str 0.00 HRot 0.00\n", north);
    EXPECT_LT(push, ledge) << r.log;
    EXPECT_NE(r.log.find("Player: Kestrel jumps\n", ledge), std::string::npos) << r.log;
    struct sLine {
        float x, y, z;
        std::string action;
    };
    std::vector<sLine> lines;
    // Up to the recording's walk on from the ledge's top: the run goes on for
    // as many frames as the close signal takes to arrive, which a loaded
    // machine makes more.
    const size_t end = r.log.find(walkOn, ledge);
    ASSERT_NE(end, std::string::npos) << r.log;
    for (size_t at = r.log.find("Player: Kestrel at (", ledge); at < end;
         at = r.log.find("Player: Kestrel at (", at + 1)) {
        sLine l{};
        char action[64] = {};
        ASSERT_EQ(std::sscanf(r.log.c_str() + at, "Player: Kestrel at (%f, %f, %f) %63s", &l.x, &l.y, &l.z, action), 4)
            << r.log;
        l.action = action;
        lines.push_back(l);
    }
    ASSERT_FALSE(lines.empty()) << r.log;
    const float floorHeight = lines[0].y;
    // The hang, then the shuffle, then the climb, in that order.
    size_t next = 0;
    for (const char* action : {"Hang", "HangRight", "HangClimb"}) {
        while (next < lines.size() && lines[next].action != action)
            ++next;
        ASSERT_LT(next, lines.size()) << action << r.log;
    }
    const size_t hang = size_t(std::find_if(lines.begin(), lines.end(), [](const sLine& l) {
                                   return l.action == "Hang";
                               }) -
                               lines.begin());
    // Hanging: off the floor, below the ledge's top.
    EXPECT_GT(lines[hang].y, floorHeight + 10.0f) << r.log;
    EXPECT_LT(lines[hang].y, floorHeight + 230.0f) << r.log;
    // After the climb Kestrel stands on the ledge: higher by its height, moved sideways by the shuffle.
    const sLine& last = lines.back();
    EXPECT_NEAR(last.y, floorHeight + 230.0f, 2.0f) << r.log;
    EXPECT_NEAR(std::fabs(last.x - lines[0].x), 60.0f, 2.0f) << r.log;
    EXPECT_TRUE(last.action == "Relax" || last.action.rfind("Walk", 0) == 0 || last.action == "FallEnd")
        << last.action;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Both levels' scripts show view 0 through the follow camera "PlayerCam",
// which follows Kestrel once he exists and keeps behind him.
TEST_F(ProgramRun, PlayerCamFollowsKestrelInBothLevels) {
    RunResult r = RunProgram(game, 0, 16.0);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t crypt = At(r, "init: second level Levels/Crypt running\n");
    ASSERT_NE(crypt, std::string::npos) << r.log;
    for (size_t from : {size_t(0), crypt}) {
        const size_t shows = r.log.find("Camera: view 0 shows PlayerCam\n", from);
        ASSERT_NE(shows, std::string::npos) << r.log;
        if (from == 0) {
            EXPECT_LT(shows, crypt) << r.log;
        }
        EXPECT_NE(r.log.find("Sectors: 5 sectors, 4 portals\n", from), std::string::npos) << r.log;
        EXPECT_NE(r.log.find("MatShaders: 16 types\n", from), std::string::npos) << r.log;
        const size_t follows = r.log.find("Camera: PlayerCam follows Kestrel\n", shows);
        ASSERT_NE(follows, std::string::npos) << r.log;
        // The camera's own distance line (other reports also end in " from Kestrel").
        const std::string distance = "Camera: PlayerCam ", tail = " from Kestrel";
        size_t at = std::string::npos;
        for (size_t start = r.log.find(distance, follows + 1); start != std::string::npos && at == std::string::npos;
             start = r.log.find(distance, start + 1)) {
            const std::string line = r.log.substr(start, r.log.find('\n', start) - start);
            if (line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
                at = start;
        }
        ASSERT_NE(at, std::string::npos) << r.log;
        const double d = std::atof(r.log.c_str() + at + distance.size());
        // Behind him at about the camera distance (500 from the pivot above his view point).
        EXPECT_GT(d, 200.0) << r.log;
        EXPECT_LT(d, 700.0) << r.log;
    }
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// Kestrel's whip attack, tested in advance beside the crypt's statue: its
// chain nodes come from his model, the sweeps from the attack's hit checks.
TEST_F(ProgramRun, CryptWhipPreHitsTheStatue) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Whip: Kestrel would hit "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t ready = At(r, "Player: Kestrel ready (player 0");
    ASSERT_NE(ready, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Whip: Kestrel would hit Statue at 0.1 s\n", ready), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("missing node in Kestrel"), std::string::npos) << r.log;
}

// After the punch the crypt's demo presses "Hit" by the statue: the class's
// press plays the whip attack, whose sweeps meet the statue.
TEST_F(ProgramRun, CryptHitButtonWhipsTheStatue) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Whip: Kestrel hits Statue at ("});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t punch = At(r, "Melee: Kestrel strikes Statue\n");
    ASSERT_NE(punch, std::string::npos) << r.log;
    const size_t hit = r.log.find("Whip: Kestrel hits Statue at (", punch);
    ASSERT_NE(hit, std::string::npos) << r.log;
    float x = 0, y = 0, z = 0;
    EXPECT_EQ(std::sscanf(r.log.c_str() + hit, "Whip: Kestrel hits Statue at (%f, %f, %f)", &x, &y, &z), 3) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// After the walk the crypt's demo shoots the nave's statue twice, reloads the
// two spent rounds, switches to the fists and punches the statue.
// After the demo Kestrel's view goes to first person for a while: the hands
// entity of player 0 follows the view flag on and off, relaxes and shows the
// bolt when the weapon is switched back to it. The drawn arms rise through
// the show (the model's clock runs the action: 25 units over its 0.44 s).
TEST_F(ProgramRun, CryptHandsFollowTheFirstPersonView) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Hands: off\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    size_t last = At(r, "Player: Kestrel ready (player 0");
    ASSERT_NE(last, std::string::npos) << r.log;
    for (const char* line : {"Hands: on\n", "Hands: Relax\n", "Hands: Show\n", "Hands: off\n"}) {
        const size_t at = r.log.find(line, last + 1);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    const size_t rose = At(r, "Hands: the arm rose by ");
    ASSERT_NE(rose, std::string::npos) << r.log;
    EXPECT_GT(std::atof(r.log.c_str() + rose + std::strlen("Hands: the arm rose by ")), 5.0) << r.log;
    EXPECT_EQ(At(r, "Hands: not ready"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

TEST_F(ProgramRun, CryptKestrelShootsReloadsSwitchesAndPunches) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Melee: Kestrel strikes Statue\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const steps[] = {"Shot: Kestrel hits Statue at (", "Shot: Kestrel hits Statue at (",
                                 "Reload: 2 rounds\n", "Weapons: Kestrel switches to Fists\n",
                                 "Melee: Kestrel strikes Statue\n"};
    size_t last = At(r, "Player: Kestrel ready (player 0");
    ASSERT_NE(last, std::string::npos) << r.log;
    for (const char* line : steps) {
        const size_t at = r.log.find(line, last + 1);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(At(r, "Shot: Kestrel misses"), std::string::npos) << r.log;
}

// The sample's sounds in the crypt: the level script places its positional
// sounds and says so, Kestrel's recorded walk sets down stone steps through
// the step command on the floor's surface entry, the gate's wind loops and
// combat music plays; the recording of the run carries them.
TEST_F(ProgramRun, CryptPlaysStepsWindAndMusicIntoTheRecording) {
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/CryptWalk.Input", home.DataFolder() + "/CryptWalk.Input");
    const std::string wav = home.Root() + "/crypt.wav";
    ::setenv("DUSKMIRE_SOUND_WAV", wav.c_str(), 1);
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 8 * kFrameRate);
    ::unsetenv("DUSKMIRE_CONSOLE");
    ::unsetenv("DUSKMIRE_SOUND_WAV");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "Sound: GateWind plays Wind in a loop at (0, 50, 1000)\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Sound: CryptDrip plays Drip at intervals at (400, 220, 600)\n"), std::string::npos) << r.log;
    // from the crypt's own placing on
    const size_t crypt = r.log.rfind("Sound: GateWind plays");
    ASSERT_NE(At(r, "Player: Kestrel ready"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Sound: play StepStone", crypt), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Sound: play Wind\n", crypt), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Music: playing '", crypt), std::string::npos) << r.log;
    // The crypt's loading voice-over plays on stream 6 and tells its length.
    const size_t load = At(r, "Loading level at 'Levels/Crypt'");
    ASSERT_NE(load, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Sound: stream 6 plays '!Sounds/Loading/Loading_Crypt.ogg'\n", load), std::string::npos)
        << r.log;
    EXPECT_NEAR(NumberAfter(r, "Loading: voice-over ", load), 4.0, 0.05) << r.log;
    EXPECT_EQ(At(r, "SOUND ERROR"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "ERROR!:Anm"), std::string::npos) << r.log;
    std::ifstream in(wav, std::ios::binary);
    ASSERT_TRUE(in) << r.log;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 68u + 48000u * 12u);
    double energy = 0;
    for (size_t at = 68; at + 1 < bytes.size(); at += 2) {
        const double v = double(int16_t(bytes[at] | (bytes[at + 1] << 8)));
        energy += v * v;
    }
    EXPECT_GT(std::sqrt(energy / double((bytes.size() - 68) / 2)), 100.0);
}

// The puzzle pages, run from the start-up console in the first level: the
// factory makes every puzzle kind, the pages set them up through the
// "Scorer" library and item members, and the solved runes call the module
// back once. (The first level's menu keeps HUD items from drawing; the
// drawing is tested on the OpenGL backend.)
TEST_F(ProgramRun, PuzzlePagesRunInTheFirstLevel) {
    ::setenv("DUSKMIRE_CONSOLE",
             "Puzzles.ShowMusicBox() Puzzles.TintMusicBox(200, 0, 0) Puzzles.ShowEclipse(3, 1, 12) "
             "Puzzles.ShowPan() Puzzles.TakeRune(2) Puzzles.StartRunes() Puzzles.SolveRunes()",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Puzzle: runes solved\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"Puzzle: music box shown\n", "Puzzle: music box colour 200 0 0\n",
                             "Puzzle: eclipse shown\n", "Puzzle: rune panel shown\n", "Puzzle: rune 2 taken\n"})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    const size_t solved = At(r, "Puzzle: runes solved\n");
    ASSERT_NE(solved, std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Puzzle: runes solved\n", solved + 1), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "minimal: HUD item kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's mission badge is set at the start with its last state read
// back; the modal message, brought forward to the second second, is
// accepted for the player at the sixth and reports it; the pad prompts
// are drawn while the tutorial runs; the short credit list rolls past and
// its exit function reports once.
TEST_F(ProgramRun, CryptMissionBadgeModalMessagePadPromptsAndCredits) {
    std::ofstream(game + "/Scripts/Hud.lua", std::ios::app) << "Hud.modalAt = 2\nHud.acceptAt = 6\nHud.creditsAt = 1\n";
    ::setenv("DUSKMIRE_CONSOLE", "SampleShowcase = 1 Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"HUD: modal accepted\n", "HUD: credits done\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "HUD: mission badge set, last status 0\n"), std::string::npos) << r.log;
    const size_t shown = At(r, "HUD: modal shown\n");
    ASSERT_NE(shown, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("HUD: modal accepted\n", shown), std::string::npos) << r.log;
    EXPECT_NE(At(r, "HUD: pad prompt drawn\n"), std::string::npos) << r.log;
    const size_t open = At(r, "HUD: credits open\n");
    ASSERT_NE(open, std::string::npos) << r.log;
    const size_t done = r.log.find("HUD: credits done\n", open);
    ASSERT_NE(done, std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("HUD: credits done\n", done + 1), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The node effects in the crypt: the start script's bench, given its model
// there, rides the carrier on its wheel nodes, which turn while it moves and
// stand once it rests; the sign hung at the exit swings on its board's spring.
TEST_F(ProgramRun, CryptBenchWheelsRollWithTheCarrierAndTheExitSignSwings) {
    // The node effects' debug display is drawn all along (":R_ShowNodeFX 2").
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.LoadLevel('Levels/Crypt') Game.Set('InitLuaLine', 'NodeFXView = true') Game.Set('R_ShowNodeFX', 2)", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Sign: the exit's sign "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Crypt: a sign hangs at the exit\n",
        "FILE LOAD: Models/Props/Bench/Bench.M3D\n",
        "Camera: bench view\n",
        "Bench: the wheels turn as the carrier moves it (",
        "Carrier: path done, bench at (-300, 0, 600)\n",
        "Bench: the wheels stand while it rests\n",
        "Camera: exit sign view\n",
        "Sign: the exit's sign swings (",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

}  // namespace
