// Runs of the crypt's mini-game tour.
#include "Main/App/ProgramRun/ProgramRunFixture.h"

namespace {

using namespace programrun;

// The crypt's mini-game tour of the button-press games, playing the tour's
// recording from the user's data folder: the moment game pressed in its
// window, the speed game falling while tapped and rising at rest, the
// shoulder-button game falling under alternating presses, the explode game
// collapsing once the player stops, and a quick-time event answered from
// the recording: its four buttons in the prompts' order win it.
// The recording is played by world time, so the same presses win at the
// frame rates a player meets.
TEST_F(ProgramRun, CryptMiniGameTourPlaysThePressGames) {
    for (int fps : {20, 30, 60}) {
        SCOPED_TRACE(fps);
        const FrameRateOf rate(fps);
        fs::create_directories(home.DataFolder());
        fs::copy_file(game + "/Input/MiniGames.Input", home.DataFolder() + "/MiniGames.Input",
                      fs::copy_options::overwrite_existing);
        ::setenv("DUSKMIRE_CONSOLE",
                 "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"MiniGameTour\", "
                 "\"Moment,Speed,SpeedSpecial,SpeedExplode,QTE\")]]) Game.LoadLevel(\"Levels/Crypt\")",
                 1);
        RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"MiniGames: tour done"});
        ::unsetenv("DUSKMIRE_CONSOLE");
        EXPECT_EQ(r.exitCode, 0) << r.log;
        EXPECT_NE(At(r, "MiniGames: moment result 2 still 1\n"), std::string::npos) << r.log;
        const size_t speed = At(r, "MiniGames: speed position ");
        ASSERT_NE(speed, std::string::npos) << r.log;
        float tapped = 0, rested = 0;
        ASSERT_EQ(std::sscanf(r.log.c_str() + speed, "MiniGames: speed position %f after tapping, %f after resting",
                              &tapped, &rested),
                  2);
        EXPECT_LT(tapped, 0.45f);
        EXPECT_GT(rested, tapped + 0.2f);
        const size_t special = At(r, "MiniGames: special speed ");
        ASSERT_NE(special, std::string::npos) << r.log;
        float position = 1;
        ASSERT_EQ(std::sscanf(r.log.c_str() + special, "MiniGames: special speed %f", &position), 1);
        EXPECT_LT(position, 0.45f);
        EXPECT_NE(At(r, "MiniGames: explode collapsed to 0.00\n"), std::string::npos) << r.log;
        size_t last = At(r, "MiniGames: explode collapsed to");
        for (const char* line : {"QTE: prompt U\n", "QTE: prompt D\n", "QTE: sequence right\n",
                                 "QTE: Kestrel plays Punch\n", "QTE: back to Walk\n", "MiniGames: tour done\n"}) {
            const size_t at = r.log.find(line, last);
            ASSERT_NE(at, std::string::npos) << line << r.log;
            last = at;
        }
        EXPECT_EQ(At(r, "QTE: failed"), std::string::npos) << r.log;
        EXPECT_EQ(At(r, "QTE: wrong sequence"), std::string::npos) << r.log;
        EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
        EXPECT_EQ(At(r, "STRING NOT FOUND"), std::string::npos) << r.log;
    }
}

// The crypt's mini-game tour "Squad": Tavish takes the view with his two
// weapons beside Kestrel, the squad stands in its halves and Ulvey lies dead
// while the aim, weapon, ammo and team-status displays draw; the weapon
// display calls Tavish's drawing function each frame and the aim display
// counts its cure hint down, then Kestrel has the view again.
TEST_F(ProgramRun, CryptMiniGameTourShowsTheSquadDisplays) {
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"MiniGameTour\", \"Squad\")]]) "
             "Game.LoadLevel(\"Levels/Crypt\")",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"MiniGames: tour done"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    size_t last = At(r, "MiniGames: tour Squad\n");
    ASSERT_NE(last, std::string::npos) << r.log;
    for (const char* line : {"Squad: Tavish leads, shotgun 5/12, machinegun 31/7, Ulvey down\n",
                             "Squad: the weapon display shows ammo true and called Tavish's drawing each frame\n",
                             "Squad: Kestrel has the view again\n", "MiniGames: tour done\n"}) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    // the aim display's hint counted down while Ulvey lay dead
    const size_t cure = At(r, "Squad: the cure hint has ");
    ASSERT_NE(cure, std::string::npos) << r.log;
    float left = 30;
    ASSERT_EQ(std::sscanf(r.log.c_str() + cure, "Squad: the cure hint has %f", &left), 1);
    EXPECT_LT(left, 29.0f) << r.log.substr(cure, 60);
    EXPECT_GT(left, 20.0f);
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "STRING NOT FOUND"), std::string::npos) << r.log;
}

// The crypt's mini-game tour "WarGame": a board war game before Kestrel
// between the player, whose choices come from the recording's presses of
// the walk actions, and the computer; the pieces fight and the recorded
// player wins, the manager closed and the tour going on. The game runs on
// the world's clock and the page seeds the computer's tie-breaks, so the
// same presses meet the same moves every run.
TEST_F(ProgramRun, CryptMiniGameTourPlaysTheWarGame) {
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/WarGame.Input", home.DataFolder() + "/WarGame.Input");
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"MiniGameTour\", \"WarGame\")]]) "
             "Game.LoadLevel(\"Levels/Crypt\")",
             1);
    // The recorded player needs some 200 turns, about 320 s of world time.
    RunResult r = RunProgram(game, 0, 600.0, "", {"MiniGames: tour done"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "WarGame: 36 tiles, 12 pieces, board at ("), std::string::npos) << r.log;
    const size_t first = At(r, "WarGame: turn 1 TopPlayer\n");
    ASSERT_NE(first, std::string::npos) << r.log;
    // The first move, from the recording's presses: the throw's piece, chosen
    // under the cursor, sent a row down.
    size_t last = first;
    for (const char* line : {"WarGame: TopPlayer threw 3, 2 pieces may act\n",
                             "WarGame: TopPlayer's Necromancer moves to row 1 column 2\n",
                             "WarGame: turn 2 BottomPlayer\n"}) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    int playerStrikes = 0, computerStrikes = 0, playerPasses = 0;
    std::istringstream lines(r.log.substr(first));
    for (std::string line; std::getline(lines, line);) {
        playerStrikes += line.rfind("WarGame: TopPlayer's ", 0) == 0 && line.find(" strikes at ") != std::string::npos;
        computerStrikes += line.rfind("WarGame: BottomPlayer ", 0) == 0 && line.find(" attacked ") != std::string::npos;
        playerPasses += line == "WarGame: TopPlayer ends its move";
    }
    EXPECT_GT(playerStrikes, 0) << r.log;
    EXPECT_GT(computerStrikes, 0) << r.log;
    EXPECT_GT(playerPasses, 0) << r.log;
    EXPECT_NE(r.log.find(" piece has been attacked by ", first), std::string::npos) << r.log;
    // Decided for the player: the computer's side has lost every piece.
    const size_t won = r.log.find("WarGame: TopPlayer wins\n", first);
    ASSERT_NE(won, std::string::npos) << r.log.substr(r.log.size() > 6000 ? r.log.size() - 6000 : 0);
    EXPECT_EQ(r.log.find("WarGame: BottomPlayer wins"), std::string::npos);
    EXPECT_EQ(r.log.find("WarGame: stopped after"), std::string::npos);
    const size_t closed = r.log.find("Closing WarGameManager\n", won);
    ASSERT_NE(closed, std::string::npos) << r.log.substr(won);
    EXPECT_NE(r.log.find("MiniGames: tour done\n", closed), std::string::npos) << r.log.substr(won);
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's struggle pages on a "Struggler" beside Kestrel, with their
// recording from the user's data folder: the mashing game won by taps and an
// area press, the holding game won by a steady rhythm, stick game A finished
// by one pull, stick game B run out and finished by its page, and the
// synchronised-button game won by the press inside the dance's window.
TEST_F(ProgramRun, CryptMiniGameTourPlaysTheStruggles) {
    const FrameRateOf rate(kFineFrameRate);
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/Struggles.Input", home.DataFolder() + "/Struggles.Input");
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"MiniGameTour\", "
             "\"Mash,Hold,StickA,StickB,Sync\")]]) Game.LoadLevel(\"Levels/Crypt\")",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"MiniGames: tour done"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    size_t last = At(r, "MiniGames: tour Mash, Hold, StickA, StickB, Sync\n");
    ASSERT_NE(last, std::string::npos) << r.log;
    for (const char* line : {"MiniGames: mash won\n", "MiniGames: hold won\n", "MiniGames: stick A finished, won 1\n",
                             "MiniGames: stick B finished\n", "MiniGames: sync won\n", "MiniGames: tour done\n"}) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(At(r, "struggle step"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The whole tour before the struggles: the prompts, the press games and the
// quick-time event play their recording first; the struggle pages that
// follow start theirs afresh, and the mashing, holding, stick A and
// synchronised games are won (stick game B, which reads the struggler's own
// controls, runs out and is finished by its page).
TEST_F(ProgramRun, CryptMiniGameLongTourWinsEachStruggle) {
    fs::create_directories(home.DataFolder());
    for (const char* name : {"MiniGames.Input", "Struggles.Input"})
        fs::copy_file(game + "/Input/" + name, home.DataFolder() + "/" + name);
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"MiniGameTour\", "
             "\"Prompts,Moment,Speed,SpeedSpecial,SpeedExplode,QTE,Mash,Hold,StickA,StickB,Sync\")]]) "
             "Game.LoadLevel(\"Levels/Crypt\")",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"MiniGames: tour done"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    size_t last = At(r, "QTE: sequence right\n");
    ASSERT_NE(last, std::string::npos) << r.log;
    for (const char* line : {"MiniGames: mash won\n", "MiniGames: hold won\n", "MiniGames: stick A finished, won 1\n",
                             "MiniGames: stick B finished\n", "MiniGames: sync won\n", "MiniGames: tour done\n"}) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(At(r, "struggle step"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's mini-game tour "Prompts": the turn-stick item both ways, then
// the script pad's pushing-button and up-stick prompts through the real
// prompt manager, whose demonstration stick has moved up by the page's end.
// The war game's board and figures through OpenGL, the player's first
// move sent: the checkered tiles and the figures lie before Kestrel where
// his camera looks, the floor beside them is plain.
TEST_F(ProgramRun, CryptWarGameBoardAndFiguresAreSeen) {
    // On a software OpenGL: the plain floor beside the board is the lit floor's dim grey; the forward
    // scene shows its tiles unlit.
    const PassesOn passes("RT_GBuffer 1");
    fs::create_directories(home.DataFolder());
    fs::copy_file(game + "/Input/WarGame.Input", home.DataFolder() + "/WarGame.Input");
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"MiniGameTour\", \"WarGame\")]]) "
             "Game.LoadLevel(\"Levels/Crypt\")",
             1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    const std::string shot = home.Root() + "/wargame.bmp";
    // The move comes near 2.7 s of the frame clock; the frames before it are not drawn.
    ::setenv("DUSKMIRE_DRAW_FROM", "2.3", 1);
    RunResult r =
        RunProgram(game, 0, kMaxRunSeconds, shot, {"WarGame: TopPlayer's Necromancer moves to row 1 column 2\n"});
    ::unsetenv("DUSKMIRE_DRAW_FROM");
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    ASSERT_NE(At(r, "WarGame: TopPlayer's Necromancer moves to row 1 column 2\n"), std::string::npos) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(shot));
    // Brightness spread and the most red over a box of the frame.
    auto look = [&s](float x0, float x1, float y0, float y1, int* spread, int* red) {
        int lo = 255, hi = 0;
        *red = -255;
        for (int y = int(y0 * float(s.rows)); y < int(y1 * float(s.rows)); ++y)
            for (int x = int(x0 * float(s.width)); x < int(x1 * float(s.width)); ++x) {
                const std::array<int, 3> p = s.Pixel(x, y);
                const int grey = (p[0] + p[1] + p[2]) / 3;
                lo = std::min(lo, grey);
                hi = std::max(hi, grey);
                *red = std::max(*red, p[0] - (p[1] + p[2]) / 2);
            }
        *spread = hi - lo;
    };
    int boardSpread = 0, boardRed = 0, floorSpread = 0, floorRed = 0;
    look(0.40f, 0.60f, 0.78f, 0.86f, &boardSpread, &boardRed);
    look(0.66f, 0.80f, 0.76f, 0.86f, &floorSpread, &floorRed);
    EXPECT_GT(boardSpread, 70) << "white and black tiles";
    EXPECT_GT(boardRed, 25) << "the vampires' red figures";
    EXPECT_LT(floorSpread, 50) << "the plain floor beside the board";
    EXPECT_LT(floorRed, 15);
}

TEST_F(ProgramRun, CryptMiniGameTourShowsThePrompts) {
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"MiniGameTour\", \"Prompts\")]]) "
             "Game.LoadLevel(\"Levels/Crypt\")",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"MiniGames: prompts shown", "MiniGames: tour done"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "MiniGames: tour Prompts\n"), std::string::npos) << r.log;
    const size_t at = At(r, "MiniGames: prompts shown, stick (");
    ASSERT_NE(at, std::string::npos) << r.log;
    float x = 0, y = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + at, "MiniGames: prompts shown, stick (%f, %f)", &x, &y), 2);
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_FLOAT_EQ(y, 1);
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

} // namespace
