// Runs of the final boss's yard.
#include "Main/App/ProgramRun/ProgramRunFixture.h"

namespace {

using namespace programrun;

// The final boss in its round yard: it opens with its traps, the yard hits it
// below the first threshold (the taunt, then the four rings), ends the crazy
// time, which fades the rings, sets the second phase and hits it below the
// second threshold, whose taunt is one of the "12" ones.
TEST_F(ProgramRun, BossArenaArchfiendRunsBothPhases) {
    const FrameRateOf rate(kFineFrameRate);
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"Archfiend\")]]) "
                             "Game.LoadLevel(\"Levels/BossArena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, 40.0, "", {"Arena hook: AIEnemy.Say(Archfiend_Taunt_12"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {"Arena hook: TeamTalk.AbortInGameVoice()",
                                   "Arena hook: Archfiend.OnCreateArchfiendTrap(",
                                   "Arena hook: AIEnemy.Say(Archfiend_Taunt_7)",
                                   "Arena: Archfiend01 rings up\n",
                                   "Arena hook: Archfiend.FXRingFadeInit(",
                                   "Arena: Archfiend01 CombatPhase 1\n",
                                   "Arena hook: AIEnemy.Say(Archfiend_Taunt_12"};
    size_t last = 0;
    for (const char* l : inOrder) {
        const size_t at = r.log.find(l, last);
        ASSERT_NE(at, std::string::npos) << l << r.log;
        last = at;
    }
    // The yard's blows are Kestrel's, through his fists.
    for (const char* hit : {"Arena: the yard hits Archfiend01 below 60%\nMelee: Kestrel strikes Archfiend01\n",
                            "Arena: the yard hits Archfiend01 below 30%\nMelee: Kestrel strikes Archfiend01\n"})
        EXPECT_NE(At(r, hit), std::string::npos) << hit << r.log;
    size_t fades = 0;
    for (size_t at = At(r, "Arena hook: Archfiend.FXRingFadeInit("); at != std::string::npos;
         at = r.log.find("Arena hook: Archfiend.FXRingFadeInit(", at + 1))
        ++fades;
    EXPECT_EQ(fades, 4u) << r.log;
    EXPECT_NE(At(r, "BossArena: MoreAttack lunges 120\n"), std::string::npos) << "its lunge's offset\n" << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The second teleport sets the boss across the yard from Kestrel: its chase
// brings it back before him, where it side-steps in its idle chase.
TEST_F(ProgramRun, BossArenaArchfiendClosesInAndStrafesAfterItsSecondTeleport) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"Archfiend\")]]) "
                             "Game.LoadLevel(\"Levels/BossArena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t teleport = At(r, "Arena hook: AIEnemy.Say(Archfiend_Taunt_12");
    ASSERT_NE(teleport, std::string::npos) << r.log;
    const size_t strafe = r.log.find("AI: Archfiend01 side-steps ", teleport);
    ASSERT_NE(strafe, std::string::npos) << r.log;
    EXPECT_LT(strafe, At(r, "Arena: fight over after ")) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The boss's reapers in its yard (summoned here 3 s into the fight): each
// waits hidden, its AI off, until the script's ball reaches it, then shows
// itself and fights.
TEST_F(ProgramRun, BossArenaReapersWaitHiddenForTheirBalls) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"Archfiend\") "
                             "Game.AddScheduledFunc(Game.GetTime() + 3, 'reapers', "
                             "'init.ArenaArchfiendInvokeReapers', 'Archfiend01')]]) "
                             "Game.LoadLevel(\"Levels/BossArena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, 20.0, "", {" arrives\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t ball = At(r, "Arena hook: Archfiend.CreateReaperBall(Archfiend01, Reaper");
    ASSERT_NE(ball, std::string::npos) << r.log;
    const size_t hidden = r.log.find(" waits hidden for its ball\n", ball);
    ASSERT_NE(hidden, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(" arrives\n", hidden), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// On OpenGL the player's camera shows the boss and Kestrel 16 s into the
// fight, once the boss has left its first place.
TEST_F(ProgramRun, BossArenaArchfiendFightShowsTheBossOnOpenGL) {
    const std::string shot = home.Root() + "/archfiend.bmp";
    RunResult r = RunFightView(game, shot, "Levels/BossArena", "Archfiend", "Archfiend01", 16, 22, 17);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    EXPECT_TRUE(FightViewShows(r, shot, "Archfiend01")) << r.log;
}

}  // namespace
