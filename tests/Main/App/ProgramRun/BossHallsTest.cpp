// Runs of the boss halls' fights.
#include "Main/App/ProgramRun/ProgramRunFixture.h"

namespace {

using namespace programrun;

// The boss halls' first hall: the necromancer charges, raises its zombies
// and sends each a ball, which brings it to life.
TEST_F(ProgramRun, BossHallsNecromancerChargesAndInvokes) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"Necromancer\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the Necromancer hall\n", "Arena: fight Necromancer\n",
                          "Arena: Necromancer01 (Necromancer) enters, life 1000\n",
                          "Arena hook: Necromancer.CreateBall(Necromancer01, ", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "Necromancer01"), {"Charge"})) << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "Necromancer01"), {"InvokeZombies"})) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The mechanical monster in its hall: its first segment boundary launches the
// recharge scene, later ones send it running to its recharge point, and once
// its hall module has switched on the second phase it pulls the hall's pieces.
TEST_F(ProgramRun, BossHallsMechanicalMonsterRechargesAndPullsPieces) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"MechanicalM\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over", "AI: MechanicalM01 side-steps "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // Standing in its chase it side-steps.
    EXPECT_NE(At(r, "AI: MechanicalM01 side-steps "), std::string::npos) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the MechanicalM hall\n", "Arena: fight MechanicalM\n",
                          "Arena: MechanicalM01 (MechanicalM) enters, life 1000\n",
                          "Arena hook: MechanicalM.LaunchFirstRechargeScene(MechanicalM01, ",
                          "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "MechanicalM01"), {"RechargeRun", "Recharge"})) << r.log;
    const size_t phase2 = At(r, "Arena hook: MechanicalM.OnPhase2(MechanicalM01)");
    ASSERT_NE(phase2, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena hook: MechanicalM.OnMagnetObject(MechanicalM01, MechPiece", phase2), std::string::npos)
        << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The butcher in its kitchen: it fetches what lies around and drinks, throws
// or wears it, and below its threshold puts on its helmet.
TEST_F(ProgramRun, BossHallsButcherPicksUpAndPutsOnItsHelmet) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"Butcher\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the Butcher hall\n", "Arena: fight Butcher\n",
                          "Arena: Butcher01 (Butcher) enters, life 1000\n",
                          "Arena hook: Butcher.OnWithHelmet(Butcher01)", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "Butcher01"),
                           {"PickBottle", "PickKnife", "PickJam", "PickCauldronLeft", "PickCauldronCenter",
                            "PickCauldronRight", "BottleDrink", "BottleThrow", "KnifeThrow", "JamThrow"}))
        << r.log;
    // What it picked up it throws from afar: the throw runs out to its moment.
    const size_t picked = At(r, "Arena hook: Butcher.OnPick(Butcher01, Pick");
    ASSERT_NE(picked, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena hook: Butcher.Throw(Butcher01, ", picked), std::string::npos) << r.log;
    const std::vector<std::string> plays = ArenaPlays(r, "Butcher01");
    EXPECT_TRUE(PlaysAnyOf(plays, {"BottleThrow", "KnifeThrow", "JamThrow"})) << r.log;
    // A bottle it holds it drinks from before it throws it, blows or not.
    const size_t drinks = At(r, "Arena: Butcher01 plays BottleDrink\n");
    ASSERT_NE(drinks, std::string::npos) << r.log;
    // Blows from the front knock its cauldron armour off, and it fetches the
    // cauldron to wear a piece again.
    const size_t lost = At(r, "BossHalls: Butcher01 loses its armour piece Butcher_Piece_");
    ASSERT_NE(lost, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena hook: Butcher.OnPick(Butcher01, PickCauldron", lost), std::string::npos) << r.log;
    // Between its turns it stands in its idle chase in a relax pose, its
    // numbered one among them on its channel 0.
    const size_t posed = At(r, "AI: Butcher01 takes its idle pose RelaxCombat");
    EXPECT_LT(posed, At(r, "Arena: fight over after ")) << r.log;
    EXPECT_TRUE(PlaysAnyOf(plays, {"RelaxCombat0"})) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The ice elemental's hall: its first attack is the far one, and its punches,
// all inside its arena, open holes of which the oldest is handed back to the
// scripts to delete.
TEST_F(ProgramRun, BossHallsIceElementalOpensFarAndDeletesOldHoles) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"IceElemental\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, 40.0);
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the IceElemental hall\n", "Arena: fight IceElemental\n",
                          "Arena: IceElemental01 (IceElemental) enters, life 1000\n",
                          "BossHalls: IceElemental01 punches hole IceHole01 inside its arena\n",
                          "Arena hook: IceElemental.DeleteHole(IceHole01)\n"})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    // The hall's round floor lies about the elemental's arena.
    EXPECT_EQ(At(r, "outside its arena"), std::string::npos) << r.log;
    std::vector<std::string> attacks;
    for (const std::string& a : ArenaPlays(r, "IceElemental01"))
        if (a.rfind("Attack", 0) == 0)
            attacks.push_back(a);
    ASSERT_FALSE(attacks.empty()) << r.log;
    EXPECT_EQ(attacks.front(), "AttackFar") << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The grave digger's hall: the boss breaks the platforms, invokes, and a
// blow below its threshold sends it crazy at the hall's spots; the phase's
// end is reported, the oven opens and the boss closes it again.
TEST_F(ProgramRun, BossHallsGraveDiggerBreaksInvokesAndGoesCrazy) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"GraveDigger\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over", "AI: GraveDigger01 side-steps "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // Standing in its chase it side-steps.
    EXPECT_NE(At(r, "AI: GraveDigger01 side-steps "), std::string::npos) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the GraveDigger hall\n", "Arena: fight GraveDigger\n",
                          "Arena: GraveDigger01 (GraveDigger) enters, life 1000\n", "BossHalls: the oven Horno at ",
                          "BossHalls: GraveDigger01 breaks 3 platforms\n",
                          "BossHalls: Kestrel hurts GraveDigger01 below its crazy threshold\n",
                          "Arena hook: Actions.OnCrazySwitch(GraveDigger01, 0, 0)\n", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    // The blow below the threshold is Kestrel's, through his fists.
    EXPECT_NE(At(r, "Arena: Kestrel strikes GraveDigger01\n"
                    "BossHalls: Kestrel hurts GraveDigger01 below its crazy threshold\n"),
              std::string::npos)
        << r.log;
    const std::vector<std::string> plays = ArenaPlays(r, "GraveDigger01");
    EXPECT_TRUE(PlaysAnyOf(plays, {"FirstAttack3"})) << r.log;
    EXPECT_TRUE(PlaysAnyOf(plays, {"Invoke"})) << r.log;
    EXPECT_TRUE(PlaysAnyOf(plays, {"CrazyWalk"})) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The second elite vampire with its two lycanthrope allies: its boomerangs
// come back to its hands, it vanishes and shows at its hops while Kestrel
// keeps away, and below its first threshold it leaves for a lycanthrope.
// Each later leech opens one lycanthrope to Kestrel's blows; once the
// vampire is back beside him, he plays again and it attacks him.
TEST_F(ProgramRun, BossHallsSecondEliteVampireThrowsHopsAndLeeches) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", "
                             "\"EliteVampB,LycanthropeGreater,LycanthropeGreater\")]]) Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the EliteVampB hall\n", "Arena: EliteVampB01 (EliteVampB) enters",
                          "Arena hook: EliteVampB.PutBoomerangInHand(EliteVampB01, ",
                          "Arena hook: EliteVampB.TeleportToLycanPos(EliteVampB01)", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    const size_t gone = At(r, "Arena: EliteVampB01 plays Disappear\n");
    ASSERT_NE(gone, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena: EliteVampB01 plays Appear\n", gone), std::string::npos) << r.log;
    size_t last = At(r, "Arena: EliteVampB01 plays FirstLeech\n");
    ASSERT_NE(last, std::string::npos) << r.log;
    for (const char* l : {"Arena: EliteVampB01 plays LeechDisappear\n",
                          "Arena hook: EliteVampB.MakeLycanVulnerable(EliteVampB01)\n",
                          "BossHalls: Kestrel kills LycanthropeGreater01\n", "BossHalls: Kestrel is back in play\n",
                          "Arena: EliteVampB01 plays Appear2\n", "Arena: EliteVampB01 plays Attack"}) {
        last = r.log.find(l, last + 1);
        ASSERT_NE(last, std::string::npos) << l << r.log;
    }
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The hall's own fight of the second elite vampire brings its two
// lycanthrope allies: below its drain threshold it leaves for one of them,
// stands beside it and plays its first leech.
TEST_F(ProgramRun, BossHallsSecondEliteVampireLeavesForItsLycanthrope) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"EliteVampB\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over", "Arena: EliteVampB01 plays FirstLeech\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"Arena: fight EliteVampB, LycanthropeGreater, LycanthropeGreater\n",
                          "Arena: LycanthropeGreater01 (LycanthropeGreater) enters",
                          "Arena: LycanthropeGreater02 (LycanthropeGreater) enters",
                          "Arena hook: EliteVampB.UpdateAliveLycans(EliteVampB01, 2)\n"})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    const std::string beside = "BossHalls: EliteVampB01 stands ";
    const size_t at = At(r, beside);
    ASSERT_NE(at, std::string::npos) << r.log;
    float distance = -1;
    ASSERT_EQ(std::sscanf(r.log.c_str() + at + beside.size(), "%f from LycanthropeGreater", &distance), 1) << r.log;
    EXPECT_LT(distance, 200.0f) << r.log;
    EXPECT_NE(r.log.find("Arena: EliteVampB01 plays FirstLeech\n", at), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The lycanthrope the second elite vampire leaves open after a leech (its
// hook called here 10 s into the fight) falls to Kestrel's blow through his
// fists.
TEST_F(ProgramRun, BossHallsSecondEliteVampiresOpenLycanthropeFallsToKestrel) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", "
                             "\"EliteVampB,LycanthropeGreater,LycanthropeGreater\") "
                             "Game.AddScheduledFunc(Game.GetTime() + 10, 'open', 'EliteVampB.MakeLycanVulnerable', "
                             "'EliteVampB01')]]) Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, 40.0, "", {"Arena: LycanthropeGreater01 dies\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t open = At(r, "Arena hook: EliteVampB.MakeLycanVulnerable(EliteVampB01)\n");
    ASSERT_NE(open, std::string::npos) << r.log;
    const size_t blow = r.log.find("Melee: Kestrel strikes LycanthropeGreater01\n", open);
    ASSERT_NE(blow, std::string::npos) << r.log;
    const size_t killed = r.log.find("BossHalls: Kestrel kills LycanthropeGreater01\n", blow);
    ASSERT_NE(killed, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena: LycanthropeGreater01 dies\n", killed), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The first elite vampire: a far attack throws its boomerang, and below its
// first threshold it hands over to the first wave's scene.
TEST_F(ProgramRun, BossHallsFirstEliteVampireThrowsAndEndsItsFirstWave) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"EliteVampA\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over", "AI: EliteVampA01 side-steps "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // Standing in its chase it side-steps.
    EXPECT_NE(At(r, "AI: EliteVampA01 side-steps "), std::string::npos) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the EliteVampA hall\n", "Arena: EliteVampA01 (EliteVampA) enters",
                          "Arena hook: EliteVampA.LaunchWave1Morematic(EliteVampA01)", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "EliteVampA01"), {"AttackBoomInit"})) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The vampire dark lord on its summon points' floor: it summons its
// warriors, the hall moves it to wave 2 after its first crazy period, and
// its whip catch plays.
TEST_F(ProgramRun, BossHallsVampireDarkLordSummonsAndIsCaught) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", "
                             "\"Darklord2V\")]]) Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the Darklord2V hall\n", "Arena: Darklord2V01 (Darklord2V) enters",
                          "BossHalls: Darklord2V01 moves to wave 2\n", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    const size_t invoke = At(r, "Arena: Darklord2V01 plays Invoke\n");
    ASSERT_NE(invoke, std::string::npos) << r.log;
    const size_t appear = r.log.find(" plays Appear\n", invoke);
    ASSERT_NE(appear, std::string::npos) << r.log;
    EXPECT_EQ(r.log.rfind("Arena: VW", appear), r.log.rfind("Arena: ", appear)) << "a summoned warrior appears\n"
                                                                                  << r.log;
    EXPECT_NE(At(r, "Arena: Darklord2V01 plays WhipDl2Catched2Init\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The second dark lord rises and hovers; its attack turn sinks it, the hall
// switches to the attack camera, and its ray ends after its time.
TEST_F(ProgramRun, BossHallsSecondDarkLordFiresItsRay) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", "
                             "\"Darklord2,VampireWarrior,VampireWarrior\")]]) Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the Darklord2 hall\n", "Arena: Darklord201 (Darklord2) enters",
                          "Arena: VampireWarrior02 (VampireWarrior) enters", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    const std::vector<std::string> lord = ArenaPlays(r, "Darklord201");
    EXPECT_TRUE(PlaysAnyOf(lord, {"Fly"})) << r.log;
    const std::string hovers = "Arena: Darklord201 hovers ";
    const size_t hover = At(r, hovers);
    ASSERT_NE(hover, std::string::npos) << r.log;
    const int height = std::atoi(r.log.c_str() + hover + hovers.size());
    EXPECT_GE(height, 800) << r.log;
    EXPECT_LT(height, 900) << "it stops rising once 800 above its start\n" << r.log;
    const size_t camera = At(r, "Arena hook: Darklord2.SetAttackCamera(Darklord201)\n");
    ASSERT_NE(camera, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena: Darklord201 plays ThrowRayEnd\n", camera), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The silver warrior in its hall: its first wave starts with the fight, and
// Kestrel's light power, lent by the hall from the second wave on, makes it
// change its magic.
TEST_F(ProgramRun, BossHallsSilverWarriorWavesAndMagic) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"SilverWarrior\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"Arena: fight over", "AI: SilverWarrior01 side-steps ",
                              "AI: SilverWarrior01 takes its idle pose "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // Standing in its chase it side-steps and takes its combat pose.
    EXPECT_NE(At(r, "AI: SilverWarrior01 side-steps "), std::string::npos) << r.log;
    EXPECT_NE(At(r, "AI: SilverWarrior01 takes its idle pose RelaxCombat in its idle chase\n"), std::string::npos)
        << r.log;
    for (const char* l : {"BossHalls: Kestrel in the SilverWarrior hall\n", "Arena: fight SilverWarrior\n",
                          "Arena: SilverWarrior01 (SilverWarrior) enters, life 1000\n",
                          "Arena hook: SilverWarrior.StartWave1(SilverWarrior01)",
                          "Arena hook: SilverWarrior.MagicChangeFX(SilverWarrior01, ", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The black knight's hall: the phases come one after another, the melee
// camera is called at once, and once a "BugAttack" made its bugs the bug camera.
TEST_F(ProgramRun, BossHallsBlackKnightCallsBugsAndSwitchesCameras) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"BlackKnight\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, 40.0, "", {"Arena hook: MapInit.OnBugCam()"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {"BossHalls: Kestrel in the BlackKnight hall\n",
                                   "Arena: BlackKnight01 (BlackKnight) enters, life 1000\n",
                                   "BossHalls: BlackKnight01 in phase 1\n",
                                   "Arena: BlackKnight01 plays BugAttack\n", "Arena: BlackNightBug1 (RagDollBugs) enters",
                                   "Arena hook: MapInit.OnBugCam()\n"};
    size_t last = 0;
    for (const char* l : inOrder) {
        const size_t at = r.log.find(l, last);
        ASSERT_NE(at, std::string::npos) << l << r.log;
        last = at;
    }
    // The first camera update (a second in, before any bug) calls the melee camera.
    const size_t melee = At(r, "Arena hook: MapInit.OnMeleeCam()\n");
    ASSERT_NE(melee, std::string::npos) << r.log;
    EXPECT_LT(melee, At(r, "Arena hook: MapInit.OnBugCam()\n")) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The lycan dark lord's hall: waking, it raises its monoliths; a blow below
// its threshold leaves it protected, invoking, and the monoliths are chosen.
TEST_F(ProgramRun, BossHallsLycanDarkLordInvokesOnItsMonoliths) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"Darklord1L\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the Darklord1L hall\n", "Arena: Darklord1L01 (Darklord1L) enters",
                          "Arena hook: Darklord1L.SetupMonoliths(Darklord1L01)",
                          "BossHalls: Darklord1L01 stands on 3 monoliths\n",
                          "Arena hook: Darklord1L.OnMonolithChosen(Darklord1L01, Monolith01)",
                          "Arena: Darklord1L01 plays Invoke\n", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Its human form taunts as it wakes and charges itself up.
TEST_F(ProgramRun, BossHallsLycanDarkLordInHumanFormTauntsAndCharges) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"Darklord1\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the Darklord1 hall\n", "Arena: Darklord101 (Darklord1) enters",
                          "Arena hook: AIEnemy.Say(Lycan_Dark_Lord_Human_Taunt_0)", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "Darklord101"), {"Charge"})) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The swamp troll's hall: crates in its way, which its obstacle attack
// breaks, and its rage calls its own effect.
TEST_F(ProgramRun, BossHallsSwampTrollBreaksACrateAndRages) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"TrollBigSwamp\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"BossHalls: Kestrel in the TrollBigSwamp hall\n", "BossHalls: 3 crates in the swamp troll's way\n",
                          "Arena: TrollBigSwamp01 (TrollBigSwamp) enters",
                          "BossHalls: TrollBigSwamp01 breaks SwampCrate0",
                          "Arena hook: TrollBigSwamp.OnStartRageFX(TrollBigSwamp01)", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// On OpenGL the first crate on the swamp troll's run is drawn where it
// stands, and once the troll's obstacle attack has broken it that spot shows
// the hall behind. The run's script turns the follow camera on the crate from
// its side and holds the world still for the first frames (1.5 s of the HUD's
// clock); the world runs on and stands still again 3 s later, by when the
// troll has broken the crate and moved on towards Kestrel.
TEST_F(ProgramRun, BossHallsSwampTrollsBrokenCrateIsNoLongerDrawnOnOpenGL) {
    std::ofstream(game + "/Levels/BossHalls/Scripts/Level.lua", std::ios::app) << R"(
local firstStep = init.ArenaFirstStep
function init.ArenaFirstStep()
    firstStep()
    local crate, cam = Game.GetEntity("SwampCrate01"), Game.GetEntity("PlayerCam")
    if crate == nil or cam == nil then
        print("Frame: no crate")
        return
    end
    -- 500 units off the troll's run along +x, 60 above the crate's middle, looking at it
    local p = crate.Pos
    cam:ForceCameraParams(p.x + 500, p.y + 60, p.z, math.deg(math.atan2(60, 500)), -90, 0, 60, 60, 0, 0)
    Game.AddScheduledFunc(Game.GetTime() + 0.1, "swampbefore", "init.SwampShotBefore")
end
function init.SwampShotBefore()
    Game.SetTimeSpeed(0)
    local x, y = Scorer.Get2DPos(Game.GetEntity("SwampCrate01").Pos)
    print(string.format("Frame: SwampCrate01 at %.2f %.2f, the world stands still", x, y))
    Scorer.AddScheduledFunc(0, 1.5, "swampgo", "init.SwampShotGo")
end
function init.SwampShotGo()
    print("Frame: the world goes on")
    Game.SetTimeSpeed(1)
    Game.AddScheduledFunc(Game.GetTime() + 3, "swampafter", "init.SwampShotAfter")
end
function init.SwampShotAfter()
    Game.SetTimeSpeed(0)
    print("Frame: the world stands still again")
end
)";
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"TrollBigSwamp\")]]) "
                             "Game.LoadLevel(\"Levels/BossHalls\")";
    const std::string shot = home.Root() + "/swamp.bmp";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    // Frames every quarter second: those written while the world first stands still show the crate.
    std::string times;
    for (int q = 4; q <= 24; ++q)
        times += (times.empty() ? "" : ",") + std::to_string(q * 0.25);
    ::setenv("DUSKMIRE_SCREENSHOT_AT", times.c_str(), 1);
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Frame: the world stands still again\n"});
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_SCREENSHOT_AT");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    const size_t framed = At(r, "Frame: SwampCrate01 at ");
    ASSERT_NE(framed, std::string::npos) << r.log;
    float vx = 0, vy = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + framed, "Frame: SwampCrate01 at %f %f", &vx, &vy), 2) << r.log;
    const size_t goes = r.log.find("Frame: the world goes on\n", framed);
    ASSERT_NE(goes, std::string::npos) << r.log;
    // The last frame written while the world stood still the first time.
    const std::string written = "screenshot written: " + home.Root() + "/swamp-";
    std::string before;
    for (size_t at = r.log.find(written, framed); at != std::string::npos && at < goes;
         at = r.log.find(written, at + 1))
        before = r.log.substr(at + 20, r.log.find(" (", at) - at - 20);
    ASSERT_FALSE(before.empty()) << "no frame while the world stood still\n" << r.log;
    const size_t broken = r.log.find("BossHalls: TrollBigSwamp01 breaks SwampCrate01\n", goes);
    ASSERT_NE(broken, std::string::npos) << r.log;
    ASSERT_NE(r.log.find("Frame: the world stands still again\n", broken), std::string::npos) << r.log;
    ASSERT_NE(r.log.find("screenshot written: " + shot, broken), std::string::npos) << r.log;
    Shot with, without;
    ASSERT_TRUE(with.Read(before)) << before;
    ASSERT_TRUE(without.Read(shot));
    ASSERT_EQ(with.width, without.width);
    ASSERT_EQ(with.rows, without.rows);
    const int width = with.width, h = with.rows;
    int px = 0, py = 0;
    with.HudPixel(vx, vy, &px, &py);
    // Above the crate: the far wall, the same in both frames.
    const int wallY = py - h / 8;
    ASSERT_GE(px, 4);
    ASSERT_LT(px, width - 4);
    ASSERT_GE(wallY, 4);
    ASSERT_LT(py, h - 4);
    auto differ = [](const std::array<int, 3>& a, const std::array<int, 3>& b) {
        return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
    };
    // The mean colours of the 9 by 9 pixels round the points.
    const std::array<int, 3> crate = with.Mean(px, py, 4), gone = without.Mean(px, py, 4);
    std::printf("swamp crate at %d,%d: rgb %d %d %d before the break, %d %d %d after\n", px, py, crate[0], crate[1],
                crate[2], gone[0], gone[1], gone[2]);
    EXPECT_LE(differ(with.Mean(px, wallY, 4), without.Mean(px, wallY, 4)), 8) << "the view stayed where it was";
    EXPECT_GT(differ(crate, gone), 25) << "the crate's spot shows something else once it is broken";
}

// On OpenGL the player's camera shows the halls' first boss, the
// necromancer, and Kestrel 4 s into the fight.
TEST_F(ProgramRun, BossHallsNecromancerFightShowsTheBossOnOpenGL) {
    const std::string shot = home.Root() + "/necromancer.bmp";
    RunResult r = RunFightView(game, shot, "Levels/BossHalls", "Necromancer", "Necromancer01", 4, 10, 5);
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    EXPECT_TRUE(FightViewShows(r, shot, "Necromancer01")) << r.log;
}

}  // namespace
