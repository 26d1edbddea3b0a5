// Runs of the besieged village.
#include "Main/App/ProgramRun/ProgramRunFixture.h"

namespace {

using namespace programrun;

// The besieged village: Kestrel's blow takes the great warg under its
// threshold; it calls for its cinematic, leaps onto the fountain when the
// cinematic ends, waits there, comes down by a leap at Kestrel or a jump,
// and fights on, all within the scene's 30 s of world time.
TEST_F(ProgramRun, VillageGreatWargRetreatsToTheFountainAndComesDown) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/1_1_Besieged_Village\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: village over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"Arena: level Levels/1_1_Besieged_Village running\n",
                             "Graphs: 1_1_besieged_village loaded 2D 1 3D 1\n",
                             "Arena: Villager01 (Villager01) joins Kestrel\n",
                             "Arena: Villager02 (Villager02) joins Kestrel\n",
                             "Arena: WargGreat01 (WargGreat) enters, life 1000\n", "Arena: village over after "})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    // The blow stops at the threshold (40% of 1000), the fountain gives back 60%.
    const size_t blow = At(r, "Arena: Kestrel strikes WargGreat01\n");
    ASSERT_NE(blow, std::string::npos) << r.log;
    const size_t cinematic = r.log.find("Arena hook: WargGreat.JumpFountainCinematic(WargGreat01)\n", blow);
    ASSERT_NE(cinematic, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena: WargGreat01 life 400\n", blow), std::string::npos) << r.log;
    const size_t fountain = r.log.find("Arena: WargGreat01 reaches the fountain\n", cinematic);
    ASSERT_NE(fountain, std::string::npos) << r.log;
    // The friends stand round "o8", then the wait, then a way down.
    for (const char* line : {"Arena hook: MapScenes.PreloadTorch(Villager01)\n",
                             "Arena hook: MapScenes.PreloadTorch(Villager02)\n",
                             "Arena hook: WargGreat.TweakCam(WargGreat01)\n", "Arena: WargGreat01 life 600\n"})
        EXPECT_NE(r.log.find(line, fountain), std::string::npos) << line << r.log;
    size_t down = std::string::npos;
    for (const char* way : {"Arena: WargGreat01 plays JumpFontainEnd\n", "Arena: WargGreat01 plays JumpAttackShort\n",
                            "Arena: WargGreat01 plays JumpAttack\n"})
        down = std::min(down, r.log.find(way, fountain));
    ASSERT_NE(down, std::string::npos) << r.log;
    // Back on the ground it fights on, with more than one of its attacks: a
    // turn's choice holds while it closes in, and its quarter turns come round.
    EXPECT_NE(r.log.find("Arena: WargGreat01 plays Attack", down), std::string::npos) << r.log;
    std::set<std::string> attacks;
    const std::string head = "Arena: WargGreat01 plays ";
    for (size_t at = r.log.find(head, down); at != std::string::npos; at = r.log.find(head, at + 1)) {
        const std::string a = r.log.substr(at + head.size(), r.log.find('\n', at) - at - head.size());
        if (a == "Attack" || a == "Attack1" || a == "Attack2")
            attacks.insert(a);
    }
    EXPECT_GT(attacks.size(), 1u) << r.log;
    // its paths run on a floor graph measured for its class
    EXPECT_EQ(At(r, "TIPO: WargGreat"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The stills come this far into the fight, the warg back on the ground.
constexpr double kVillageViewAt = 20;

// On OpenGL the player's camera shows the great warg and Kestrel in the
// village's fight, once the warg is back on the ground.
TEST_F(ProgramRun, VillageGreatWargFightShowsTheWargOnOpenGL) {
    const std::string level = "Levels/1_1_Besieged_Village";
    const std::string shot = home.Root() + "/village.bmp";
    RunResult r = RunFightViewFrom(game, shot, level, "Game.LoadLevel(\"" + level + "\")", "init.VillageFirstStep",
                                   "WargGreat01", kVillageViewAt, kVillageViewAt + 12);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    EXPECT_TRUE(FightViewShows(r, shot, "WargGreat01")) << r.log;
}

}  // namespace
