// Runs of the travel-book menu.
#include "Main/App/ProgramRun/ProgramRunFixture.h"

namespace {

using namespace programrun;

// The menu level's 2D layer as a book page shows it: the level's loading
// picture, deep green with a light band across its middle, at a column fx
// of the frame, the band at band and the green at above and below it. (A
// plain page meant its map's page effect never took the menu's picture.)
void ExpectThePagesPicture(const Shot& s, float fx, float above, float band, float below, const char* page) {
    for (float fy : {above, below}) {
        const std::array<int, 3> green = s.At(fx, fy);
        EXPECT_GT(green[1], green[0] + 20) << page << ": the picture's green at " << fx << ", " << fy;
        EXPECT_GT(green[1], green[2] + 20) << page << ": the picture's green at " << fx << ", " << fy;
        EXPECT_GT(s.Least(fx, band), s.Least(fx, fy) + 50) << page << ": the band lighter than the green at " << fy;
    }
}

// The book's page pictures with the software OpenGL's own settings (no
// G-buffer, no HDR chain) and with either set back on by name, as a card
// between the two has them: each frame reads only the targets it wrote for
// the pages. The book world's picture is lighter than the page's green with
// its fog (made by the HDR chain) or unlit (drawn without the G-buffer);
// lit by its lights and without its fog it is dark, though not black.
const struct BookPasses {
    const char* settings;
    bool worldLight;
} kBookPassesOn[] = {{"", true}, {"RT_GBuffer 1; RT_HDR 0", false}, {"RT_GBuffer 0; RT_HDR 2", true}};

// The menu's camera scene: its frame events listed at level start, the cut
// to the rig's second camera, and view 0 handed back to the player's camera
// when the script deletes the controller.
TEST_F(ProgramRun, MenuCameraSceneCutsAndHandsViewZeroBack) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Scene: ended, view 0 shows PlayerCam\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t start = At(r, "Scene: 51 frames, events at 10, 25, 30\nScene: frame 25 C\n");
    ASSERT_NE(start, std::string::npos) << r.log;
    const size_t cut = r.log.find("Scene: camera Camera02\n", start);
    ASSERT_NE(cut, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Scene: ended, view 0 shows PlayerCam\n", cut), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Scene: camera Camera02\n", cut + 1), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The menu level's travel book: it fades in, opens (the open animation's end
// is the first page-turn end), turns forward and back, closes and fades out,
// each step told by the level's script in order.
TEST_F(ProgramRun, MenuBookFadesInOpensTurnsClosesAndFadesOut) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Menu: faded out\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    size_t at = 0;
    for (const char* line :
         {"Menu: start, book fades in\n", "Menu: faded in, opening\n", "Menu: open, turning forward\n",
          "Menu: page turn begins\n", "Menu: turned forward, turning back\n", "Menu: page turn begins\n",
          "Menu: turned back, closing\n", "Menu: closing\n", "Menu: closed, fading out\n", "Menu: fade-out begins\n",
          "Menu: faded out\n"}) {
        at = r.log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        ++at;
    }
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Menu: CreateLight"), std::string::npos) << r.log;
}

TEST_F(ProgramRun, MenuBookPageShowsTheBookScene) {
    // The page's picture is drawn from the book's own world.
    ::setenv("DUSKMIRE_CONSOLE", "Game.Set('ShowAldricOnBook', 1)", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Menu: faded out\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t turned = r.log.find("Menu: turned forward, turning back\n");
    ASSERT_NE(turned, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("HUD: book scene shown\n", turned), std::string::npos) << r.log;
    const size_t world = r.log.find("BookScene: world 'Levels/MenuBookScene/map/map3d.m3d' loaded, player posed, "
                                    "bramble placed, 12 rig lights active\n",
                                    turned);
    EXPECT_NE(world, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Menu frame: the book scene of 'Levels/MenuBookScene/map/map3d.m3d' drawn into slot 23 "
                         "with 12 lights\n",
                         turned),
              std::string::npos)
        << r.log;
    EXPECT_NE(r.log.find("BookScene: the picture composited through its mask\n", turned), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("ERROR : BookScene"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// A device reset while the page is held: the item drops and remakes the
// book's models, lights and world and the level's world set aside, and the
// book's picture is drawn again; the level's light textures come back.
TEST_F(ProgramRun, MenuBookPageKeepsBothWorldsThroughADeviceReset) {
    ::setenv("DUSKMIRE_CONSOLE",
             "MenuBookHold = 'page' Game.Set('ShowAldricOnBook', 1) init.LoadSecondLevel = function() end "
             "BookReset = {} MenuBookPageHeld = function() "
             "Game.AddScheduledFunc(Game.GetTime() + 0.3, 'bookreset', 'BookReset.Now') end "
             "function BookReset.Now() Game.Reset3D() "
             "Game.AddScheduledFunc(Game.GetTime() + 0.3, 'bookshown', 'BookReset.Shown') end "
             "function BookReset.Shown() print('Menu: book page shown after the reset') end",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Menu: book page shown after the reset\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t reset = At(r, "ResetEngine3D_All\n");
    ASSERT_NE(reset, std::string::npos) << r.log;
    const size_t again =
        r.log.find("BookScene: device objects made again for the book's world and the level's\n", reset);
    ASSERT_NE(again, std::string::npos) << r.log;
    EXPECT_NE(
        r.log.find("Menu frame: the book scene of 'Levels/MenuBookScene/map/map3d.m3d' drawn into slot 23", again),
        std::string::npos)
        << r.log;
    EXPECT_EQ(At(r, "reset refused"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "ERROR : BookScene"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The preload puts a candle in the book's light slot 0; the menu frame draws
// that light over the book in the G-buffer.
TEST_F(ProgramRun, MenuFrameDrawsTheCandleOfTheBooksLightSlot) {
    const char* drawn = "Menu frame: the light of slot 0 drawn over the book";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {drawn});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t start = At(r, "Menu: start, book fades in");
    ASSERT_NE(start, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(drawn, start), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Menu: CreateLight"), std::string::npos) << r.log;
}

// On OpenGL the open book shows in the candle's light: each page shows the
// menu's 2D layer picture, the darker spine lies between them, and the room
// around the book is lit by the god rays. (A black book here meant the light
// passes found the G-buffer's depth and stencil cleared, or the book's
// surface colour was zero.)
TEST_F(ProgramRun, MenuBookShowsLitOnOpenGL) {
    // On a software OpenGL: the candle's light is a light pass over the G-buffer, and the god rays are
    // tone-mapped by the HDR chain.
    const PassesOn passes("RT_GBuffer 1; RT_HDR 2");
    const std::string shot = home.Root() + "/menu.bmp";
    // Held open, and the menu level does not hand over to the crypt.
    ::setenv("DUSKMIRE_CONSOLE", "MenuBookHold = 'open' init.LoadSecondLevel = function() end", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    // The book is held open near 1.75 s of the frame clock; the frames before it are not drawn.
    ::setenv("DUSKMIRE_DRAW_FROM", "1.4", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Menu: open, held\n"});
    ::unsetenv("DUSKMIRE_DRAW_FROM");
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(At(r, "Menu frame: the light of slot 0 drawn over the book"), std::string::npos) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(shot));
    ExpectThePagesPicture(s, 0.35f, 0.3f, 0.47f, 0.65f, "left page");
    ExpectThePagesPicture(s, 0.65f, 0.3f, 0.47f, 0.65f, "right page");
    EXPECT_GT(s.Least(0.35f, 0.47f), 100) << "the left page lit";
    EXPECT_GT(s.Least(0.65f, 0.47f), 100) << "the right page lit";
    EXPECT_LT(s.Least(0.5f, 0.47f), s.Least(0.35f, 0.47f) - 40) << "the spine's cover between the pages";
    // The open book lets the god rays past: the room around it is lit by them.
    EXPECT_GT(s.Least(0.05f, 0.9f), 100) << "the room around the book";
    EXPECT_NE(At(r, "Menu frame: god rays of the book's opening"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// On OpenGL the book's page shows its own world: grey (the picture is
// desaturated) inside the mask's middle, not black and not one flat colour
// there. (Black meant the pre-pass cleared the G-buffer's depth and stencil,
// tested no world meshes or lights from the book's camera, or drew before the
// rig's lights had their device data, or, in the frame without the G-buffer,
// that the book's models were drawn without their world.)
TEST_F(ProgramRun, MenuBookPageShowsTheBookWorldGreyOnOpenGL) {
    for (size_t k = 0; k < std::size(kBookPassesOn); ++k) {
        const char* passes = kBookPassesOn[k].settings;
        SCOPED_TRACE(*passes ? passes : "the software OpenGL's own settings");
        const PassesOn on(passes);
        const std::string shot = home.Root() + "/page" + std::to_string(k) + ".bmp";
        ::setenv("DUSKMIRE_CONSOLE",
                 "MenuBookHold = 'page' Game.Set('ShowAldricOnBook', 1) init.LoadSecondLevel = function() end", 1);
        ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
        // The page is held near 2 s of the frame clock; the frames before it are not drawn.
        ::setenv("DUSKMIRE_DRAW_FROM", "1.6", 1);
        RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot,
                                 {"Menu: book page held\n", "BookScene: the picture composited through its mask\n"});
        ::unsetenv("DUSKMIRE_DRAW_FROM");
        ::unsetenv("DUSKMIRE_SCREEN");
        ::unsetenv("DUSKMIRE_CONSOLE");
        EXPECT_EQ(r.exitCode, 0) << r.log;
        EXPECT_NE(At(r, "Menu frame: the book scene of 'Levels/MenuBookScene/map/map3d.m3d' drawn into slot 23"),
                  std::string::npos)
            << r.log;
        ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
        Shot s;
        ASSERT_TRUE(s.Read(shot));
        int least = 255, most = 0;
        BookPicture(s, &least, &most);
        EXPECT_GT(most, 12) << "the book world lit, not black";
        EXPECT_GE(most - least, 5) << "the book world, not a flat picture";
        // The right page shows the 2D layer with the book world's picture in
        // its upper left, grey, beside the page picture's green.
        const std::array<int, 3> world = s.At(0.585f, 0.34f), green = s.At(0.7f, 0.34f);
        // The HDR chain's menu levels tint it warm, blue to 0.93 of red.
        const int brightest = std::max({world[0], world[1], world[2]});
        EXPECT_LE(brightest - std::min({world[0], world[1], world[2]}), 12 + brightest / 12)
            << "the book world's grey on the page";
        if (kBookPassesOn[k].worldLight) {
            EXPECT_GT(world[0], green[0] + 40) << "the book world's picture, not the page's green";
        }
        EXPECT_GT(green[1], green[0] + 20) << "the page picture's green beside it";
        EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    }
}

// A device reset while the page is held on OpenGL: the picture drawn again
// is still the book's world, not one flat colour. (Flat meant the first
// picture was drawn before the book's fog preset was in force and the one
// after the reset under it, with a fog whole from its distance on.)
TEST_F(ProgramRun, MenuBookPageKeepsItsPictureThroughADeviceResetOnOpenGL) {
    const std::string shot = home.Root() + "/reset.bmp";
    ::setenv("DUSKMIRE_CONSOLE",
             "MenuBookHold = 'page' Game.Set('ShowAldricOnBook', 1) init.LoadSecondLevel = function() end "
             "BookReset = {} MenuBookPageHeld = function() "
             "Game.AddScheduledFunc(Game.GetTime() + 0.3, 'bookreset', 'BookReset.Now') end "
             "function BookReset.Now() Game.Reset3D() "
             "Game.AddScheduledFunc(Game.GetTime() + 0.3, 'bookshown', 'BookReset.Shown') end "
             "function BookReset.Shown() print('Menu: book page shown after the reset') end",
             1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Menu: book page shown after the reset\n"});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t again = At(r, "BookScene: device objects made again for the book's world and the level's\n");
    ASSERT_NE(again, std::string::npos) << r.log;
    EXPECT_NE(
        r.log.find("Menu frame: the book scene of 'Levels/MenuBookScene/map/map3d.m3d' drawn into slot 23", again),
        std::string::npos)
        << r.log;
    ASSERT_NE(r.log.find("screenshot written: ", again), std::string::npos) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(shot));
    int least = 255, most = 0;
    BookPicture(s, &least, &most);
    EXPECT_GT(most, 12) << "the book world lit, not black";
    EXPECT_GE(most - least, 10) << "the book world, not a flat picture";
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// While the book fades in, the menu frame's motion blur reaches only as far
// as the menu's fade weight leaves it: 1 minus the weight.
TEST_F(ProgramRun, MenuFadeWeightScalesTheMenuFramesMotionBlur) {
    const std::string tag = "RTPixelMotionBlur: the menu's fade weight ";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {tag});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t start = At(r, "Menu: start, book fades in\n");
    ASSERT_NE(start, std::string::npos) << r.log;
    const size_t at = r.log.find(tag, start);
    ASSERT_NE(at, std::string::npos) << r.log;
    float weight = -1, factor = -1;
    ASSERT_EQ(std::sscanf(r.log.c_str() + at + tag.size(), "%f scales the velocity power by %f", &weight, &factor), 2)
        << r.log;
    EXPECT_GT(weight, 0.0f);
    EXPECT_LE(weight, 1.0f);
    EXPECT_NEAR(factor, 1.0f - weight, 0.011f);
}

// Held closed on OpenGL, the book shows its brown cover right of the spine
// where the open book's right page lies, nothing left of it where the left
// page would be, and no rays: a closed book lets no light past.
TEST_F(ProgramRun, MenuBookShowsClosedOnOpenGL) {
    const std::string shot = home.Root() + "/closed.bmp";
    ::setenv("DUSKMIRE_CONSOLE", "MenuBookHold = 'closed' init.LoadSecondLevel = function() end", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    // The book is faded in near 0.8 s of the frame clock; the frames before it are not drawn.
    ::setenv("DUSKMIRE_DRAW_FROM", "0.45", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Menu: faded in, held closed\n"});
    ::unsetenv("DUSKMIRE_DRAW_FROM");
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(shot));
    const std::array<int, 3> cover = s.At(0.65f, 0.5f);
    EXPECT_GT(cover[0], cover[2] + 15) << "the cover's brown, not a page's white";
    EXPECT_GT(cover[0], 20) << "the cover lit";
    EXPECT_LT(s.Least(0.65f, 0.5f), 90) << "no page on top";
    EXPECT_LT(s.Least(0.35f, 0.5f), 10) << "nothing left of the spine";
    EXPECT_EQ(At(r, "Menu frame: god rays of the book's opening"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// A few frames into a fade-in of the open book the view is still near the
// render camera's place, straight above the right page: the page, with the
// menu's 2D layer picture, fills the middle of the frame where, at the loop
// position the fade ends in, the darker spine lies (MenuBookShowsLitOnOpenGL).
TEST_F(ProgramRun, MenuBookFadesInFromTheRenderCameraOnOpenGL) {
    const std::string shot = home.Root() + "/fadein.bmp";
    ::setenv("DUSKMIRE_CONSOLE", "MenuBookHold = 'fadein' init.LoadSecondLevel = function() end", 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    // The fade is caught near 0.9 s of the frame clock; the frames before it are not drawn.
    ::setenv("DUSKMIRE_DRAW_FROM", "0.5", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Menu: fading in true, program ends\n"});
    ::unsetenv("DUSKMIRE_DRAW_FROM");
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "Menu: faded in, open"), std::string::npos) << "the shot is taken during the fade" << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(shot));
    for (float fx : {0.4f, 0.5f, 0.6f}) {
        ExpectThePagesPicture(s, fx, 0.3f, 0.63f, 0.9f, "the right page across the middle");
        EXPECT_GT(s.Least(fx, 0.63f), 100) << "the page lit at " << fx;
    }
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// With the menu's book put away at once the menu level's own frames are
// drawn: its first room's grass grows from the grass map, the vegetation pass
// draws the blades and the environment's wind sways them, all before the
// level hands over to the crypt.
TEST_F(ProgramRun, MenuLevelDrawsItsSwayingGrassWithTheBookPutAway) {
    ::setenv("DUSKMIRE_CONSOLE", "init.noCameraScene = true MenuBookHold = 'away'", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"RTVegetation: the wind sways the drawn blades ("});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t away = At(r, "Menu: book put away\n");
    ASSERT_NE(away, std::string::npos) << r.log;
    EXPECT_NE(At(r, "BuildMap: grass map grew 800 blade triangles\n"), std::string::npos) << r.log;
    const size_t drawn = At(r, "RTVegetation: first pass drawn (");
    ASSERT_NE(drawn, std::string::npos) << r.log;
    const size_t sways = At(r, "RTVegetation: the wind sways the drawn blades (");
    ASSERT_NE(sways, std::string::npos) << r.log;
    EXPECT_LT(sways, At(r, "init: loading Levels/Crypt")) << "drawn on the menu level\n" << r.log;
    EXPECT_EQ(At(r, "ERROR : RTVegetation"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Halfway through the forward turn on OpenGL the two pages show the two page
// pictures: the lifted right page the 2D layer drawn this frame, the left
// page the one the menu kept from before the turn; both carry the layer's
// structure, neither is blank.
TEST_F(ProgramRun, MenuBookTurnsAPageWithBothPagePicturesOnOpenGL) {
    for (size_t k = 0; k < std::size(kBookPassesOn); ++k) {
        const char* passes = kBookPassesOn[k].settings;
        SCOPED_TRACE(*passes ? passes : "the software OpenGL's own settings");
        const PassesOn on(passes);
        const std::string shot = home.Root() + "/turn" + std::to_string(k) + ".bmp";
        ::setenv("DUSKMIRE_CONSOLE", "init.LoadSecondLevel = function() end", 1);
        ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
        ::setenv("DUSKMIRE_SCREENSHOT_AT", "1.85", 1);
        // The kept picture is copied while the book lies closed, well before the
        // turn: those frames are drawn too, as a player's are.
        ::setenv("DUSKMIRE_DRAW_BEFORE_SHOTS", "5", 1);
        RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Menu: turned forward, turning back\n"});
        ::unsetenv("DUSKMIRE_DRAW_BEFORE_SHOTS");
        ::unsetenv("DUSKMIRE_SCREENSHOT_AT");
        ::unsetenv("DUSKMIRE_SCREEN");
        ::unsetenv("DUSKMIRE_CONSOLE");
        EXPECT_EQ(r.exitCode, 0) << r.log;
        const size_t turning = At(r, "Menu: open, turning forward\n");
        const size_t turned = At(r, "Menu: turned forward, turning back\n");
        ASSERT_NE(turning, std::string::npos) << r.log;
        const std::string file = ShotBetween(r.log, shot, turning, turned);
        ASSERT_FALSE(file.empty()) << "no picture during the turn\n" << r.log;
        Shot s;
        ASSERT_TRUE(s.Read(file));
        ExpectThePagesPicture(s, 0.35f, 0.3f, 0.46f, 0.65f, "the left page, the kept picture");
        ExpectThePagesPicture(s, 0.64f, 0.2f, 0.4f, 0.6f, "the lifted right page, this frame's picture");
        EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    }
}

// The crypt's Escape event (Esc in play): the book comes up over the game
// and its pages show the in-game menu's page that the 2D layer draws, its
// title and entries.
TEST_F(ProgramRun, InGameMenusEntriesShowOnTheBooksPagesOnOpenGL) {
    const std::string shot = home.Root() + "/ingame.bmp";
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.LoadLevel('Levels/Crypt') Game.Set('InitLuaLine', [[Game.AddScheduledFunc(Game.GetTime() + 1, "
             "'igm', 'InGameMenu.Escape') Scorer.AddScheduledFunc(0, 4.5, 'igmheld', 'init.IgmHeld') "
             "function init.IgmHeld() print('Menu: in-game book held open') end]])",
             1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Menu: in-game book held open\n"});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    ASSERT_NE(At(r, "Menu: in-game menu shown (Resume, Mission, Quit)"), std::string::npos) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(shot));
    // The least channel's lowest and highest over a box of the frame.
    const auto range = [&s](float x0, float y0, float x1, float y1) {
        int lo = 255, hi = 0;
        for (int y = int(y0 * float(s.rows)); y <= int(y1 * float(s.rows)); ++y)
            for (int x = int(x0 * float(s.width)); x <= int(x1 * float(s.width)); ++x) {
                const std::array<int, 3> p = s.Pixel(x, y);
                lo = std::min(lo, std::min({p[0], p[1], p[2]}));
                hi = std::max(hi, std::min({p[0], p[1], p[2]}));
            }
        return std::make_pair(lo, hi);
    };
    // The title "Paused" on each page: white letters in their dark outline,
    // where the page above it is one even colour. (A plain page here meant
    // the page's map never took the menu's picture.)
    for (const auto& page : {std::make_pair("left page", 0.345f), std::make_pair("right page", 0.6f)}) {
        const auto title = range(page.second, 0.33f, page.second + 0.055f, 0.365f);
        EXPECT_GT(title.second, 200) << page.first << ": the title's letters";
        EXPECT_LT(title.first, 30) << page.first << ": the letters' outline";
        const auto above = range(page.second, 0.27f, page.second + 0.055f, 0.3f);
        EXPECT_LT(above.second - above.first, 20) << page.first << ": the page above the title";
    }
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

} // namespace
