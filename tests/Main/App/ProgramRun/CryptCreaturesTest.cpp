// Runs of the crypt's creatures: the lycanthrope, the guard, allies, crows, rats and flocks.
#include "Main/App/ProgramRun/ProgramRunFixture.h"

namespace {

using namespace programrun;

// The crypt's lesser lycanthrope: Kestrel gets his AI record and fairies,
// the lycanthrope is made by the AI factory and patrols with its attacks held;
// it sees Kestrel, is let go, is admitted by the team manager, chases him
// and attacks through its own do-action; the script's three blows, each
// announced as a pre-hit, make it dodge and kill it.
TEST_F(ProgramRun, CryptLycanthropeSeesKestrelAttacksAndDies) {
    // The defender's choice is written to the AI trace channel, silent by default.
    ::setenv("DUSKMIRE_LOG_AI_TRACE", "1", 1);
    RunResult r = RunLycanFight({"Enemy: Lycan dies\n"});
    ::unsetenv("DUSKMIRE_LOG_AI_TRACE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "init: second level Levels/Crypt running\n",
        "Player: 3 fairies in the pocket\n",
        "Enemy: Lycan patrols\n",
        "AIEnemy: ObtainEnemyLevelFor Lycan\n",
        "Enemy: Lycan sees Kestrel at ",
        "attacking 1\n",
        "Enemy: Lycan attacks with ",
        "Enemy: Lycan hit by Kestrel, life 60\n",
        "Enemy: Lycan hit by Kestrel, life 20\n",
        "Enemy: Lycan hit by Kestrel, life 0\n",
        "Enemy: Lycan dies\n",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    // one of its close attacks or its run attack
    const size_t attack = r.log.find("Enemy: Lycan attacks with ");
    ASSERT_NE(attack, std::string::npos);
    char action[32] = {};
    ASSERT_EQ(std::sscanf(r.log.c_str() + attack, "Enemy: Lycan attacks with %31s", action), 1);
    static const std::set<std::string> attacks = {"Attack", "Attack0", "Attack1", "RunAttack"};
    EXPECT_EQ(attacks.count(action), 1u) << action;
    // Kestrel's blows come through the "PreHit" native to its defence, which
    // chooses to dodge, and the dodge plays.
    const size_t dies = r.log.find("Enemy: Lycan dies\n");
    EXPECT_LT(r.log.find("Trying to dodge", attack), dies) << r.log;
    const size_t dodge = r.log.find("Enemy: Lycan dodges with ", attack);
    ASSERT_LT(dodge, dies) << r.log;
    ASSERT_EQ(std::sscanf(r.log.c_str() + dodge, "Enemy: Lycan dodges with %31s", action), 1);
    static const std::set<std::string> dodges = {"DodgeRight", "DodgeLeft", "DodgeBack"};
    EXPECT_EQ(dodges.count(action), 1u) << action;
    // Its dodges carry the no-taunt track: the AI may taunt while it attacks,
    // never while it dodges.
    EXPECT_NE(r.log.find("Enemy: Lycan may taunt while attacking: true\n"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Enemy: Lycan may taunt while dodging: false\n", dodge), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Enemy: Lycan may taunt while dodging: true"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Enemy: Lycan not placed"), std::string::npos) << r.log;
    // Its AI's running state is what its own target search asks: the chase
    // and act hands it Kestrel (the crypt's AI-check script logs it).
    const size_t aims = r.log.find("AI: Lycan aims at Kestrel\n");
    EXPECT_LT(aims, dies) << r.log;
    EXPECT_EQ(r.log.find("AI: Lycan aims at "), aims) << "no other target first";
    EXPECT_EQ(r.log.find("CreateAI: "), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The fight does not depend on how the frame is drawn: the same seeded run on
// the frame clock, once with the card's frame and once with the software
// OpenGL's cheaper one (no G-buffer, HDR chain, waves or reflection, set by
// name), plays the same actions of the lycanthrope and of Kestrel, in the
// same order, to the lycanthrope's death. (The full frame's depth-of-field
// jitter drew from the game's generator, so in the cheaper frame the
// lycanthrope ran where it would stand in its combat pose.)
TEST_F(ProgramRun, CryptLycanFightPlaysTheSameWithAndWithoutTheGBuffer) {
    const auto plays = [](const RunResult& r) {
        std::vector<std::string> out;
        const size_t from = r.log.find("init: second level Levels/Crypt running\n");
        const size_t to = r.log.find("Enemy: Lycan dies\n");
        if (from == std::string::npos || to == std::string::npos || to < from)
            return out;
        std::istringstream in(r.log.substr(from, to - from));
        for (std::string line; std::getline(in, line);)
            for (const char* head : {"Enemy: Lycan ", "Player: Kestrel at ", "Event \"Lycan\" (0,", "Event \"Kestrel\" (0,"})
                if (line.compare(0, std::strlen(head), head) == 0)
                    out.push_back(line);
        return out;
    };
    std::vector<std::vector<std::string>> fights;
    for (const char* settings : {"RT_GBuffer 1; RT_HDR 2", "RT_GBuffer 0; RT_HDR 0; RT_Waves 0; RT_Reflection 0"}) {
        if (!fights.empty()) {
            // each run from the data as shipped and fresh user folders
            for (const fs::directory_entry& entry : fs::directory_iterator(home.Root()))
                fs::remove_all(entry.path());
            stale.clear();
            SetUp();
        }
        ::setenv("DUSKMIRE_SETTINGS", settings, 1);
        const RunResult r = RunLycanFight({"Enemy: Lycan dies\n"});
        ::unsetenv("DUSKMIRE_SETTINGS");
        fights.push_back(plays(r));
        ASSERT_GT(fights.back().size(), 10u) << settings << "\n" << r.log;
    }
    const std::vector<std::string>& card = fights[0];
    const std::vector<std::string>& cheaper = fights[1];
    const size_t n = std::min(card.size(), cheaper.size());
    const size_t first = size_t(std::mismatch(card.begin(), card.begin() + long(n), cheaper.begin()).first - card.begin());
    EXPECT_EQ(first, n) << "first difference: '" << card[first] << "' in the card's frame, '" << cheaper[first]
                        << "' in the cheaper one";
    EXPECT_EQ(card.size(), cheaper.size());
}

// The crypt's AI check: the map validator's printout and its report at load
// go to the log, then the enemy name list, the body test and the exclusion
// lookup of the script's check.
TEST_F(ProgramRun, CryptAICheckLogsTheValidatorAndEnemyQueries) {
    ::setenv("DUSKMIRE_CONSOLE", "SampleShowcase = 1", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"AI: RightWarg excluded ", "There are errors on AI graph!"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "init: second level Levels/Crypt running\n",
        ": Lycan: enemy checked near the graph\n",
        "AI: 1 enemies of LycanthropeLesser: Lycan\n",
        "AI: Lycan body collides 0\n",
        "AI: RightWarg excluded true\n",
        "MessageBox [Message]: There are errors on AI graph! Please check them... -> OK\n",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// A villager with the villager's AI is made beside Kestrel and keeps near
// him; once the lycanthrope's attacks are let go the villager's own target
// and attack choice take it into the fight, and it attacks before the
// lycanthrope dies. Then one of Kestrel's fairies goes out: with no enemy
// left it wanders, flies home and is back in the pocket.
TEST_F(ProgramRun, CryptVillagerFollowsKestrelAndTheFairyFliesHome) {
    RunResult r = RunLycanFight({"Fairy: LilFairy0 back in the pocket\n", " units from Kestrel\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Friend: Villager made\n",
        "Enemy: Lycan sees Kestrel at ",
        "Enemy: Lycan attacks with ",
        "Friend: Villager attacks with ",
        "Enemy: Lycan dies\n",
        "Fairy: LilFairy0 in normal mode\n",
        "Fairy: out, 2 in the pocket\n",
        "Fairy: LilFairy0 back in the pocket\n",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_NE(r.log.find("Fairy: LilFairy0 goes home\n"), std::string::npos) << r.log;
    // one of its three attacks
    const size_t attack = r.log.find("Friend: Villager attacks with ");
    char action[32] = {};
    ASSERT_EQ(std::sscanf(r.log.c_str() + attack, "Friend: Villager attacks with %31s", action), 1);
    static const std::set<std::string> attacks = {"Attack", "Attack0", "Attack1"};
    EXPECT_EQ(attacks.count(action), 1u) << action;
    const size_t report = r.log.find(" units from Kestrel\n");
    ASSERT_NE(report, std::string::npos) << r.log;
    const size_t seen = r.log.rfind("Friend: Villager ", report);
    ASSERT_NE(seen, std::string::npos) << r.log;
    double distance = -1;
    ASSERT_EQ(std::sscanf(r.log.c_str() + seen, "Friend: Villager %31[^,], %lf units from Kestrel", action, &distance), 2);
    EXPECT_GT(distance, 0.0);
    EXPECT_EQ(r.log.find("Friend: not placed"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("CreateAI: "), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's ally: made once the lycanthrope is dead, Tarrin follows Kestrel,
// walks to the "tarrin_point" the script sends him to, plays its "Search"
// there, and comes back to Kestrel when the script lets him go (as the search
// begins), before Kestrel leaves for the chapel's wall line.
TEST_F(ProgramRun, CryptAllyTarrinFollowsKestrelAndSearchesAtTheStatue) {
    RunResult r = RunLycanFight({"Ally: Tarrin follows Kestrel again\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Enemy: Lycan dies\n",
        "Ally: Tarrin made\n",
        "Ally: Tarrin goes to the statue\n",
        "Ally: Tarrin Search, ",
        "Ally: Tarrin searches at the statue\n",
        "Ally: Tarrin leaves the statue\n",
        "Ally: Tarrin follows Kestrel again\n",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    const size_t seen = r.log.find("Ally: Tarrin ", r.log.find("Ally: Tarrin made\n") + 1);
    ASSERT_NE(seen, std::string::npos) << r.log;
    char action[32] = {};
    double distance = -1;
    ASSERT_EQ(std::sscanf(r.log.c_str() + seen, "Ally: Tarrin %31[^,], %lf units from Kestrel", action, &distance), 2)
        << r.log;
    EXPECT_GT(distance, 0.0);
    EXPECT_EQ(r.log.find("Ally: not placed"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("CreateAI: "), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's guard: made with its behaviour, AI and team, it walks to its
// first patrol point, sees Kestrel there and chases him, and the chase loses
// its path when Kestrel stands where the floor graph does not reach. The AI
// trace channel is silent by default, so this run switches it on.
TEST_F(ProgramRun, CryptGuardPatrolsSeesKestrelChasesAndLosesThePath) {
    ::setenv("DUSKMIRE_LOG_AI_TRACE", "1", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"(CryptGuard) STATE: LOST PATH"});
    ::unsetenv("DUSKMIRE_LOG_AI_TRACE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Teams: ENEMIES 1 team(s)\n",
        "(CryptGuard) STATE: GO TO ORIENT CHAR STATE - ACTIVATED\n",
        "Guard: CryptGuard at P1",
        "Guard: CryptGuard sees Kestrel",
        "(CryptGuard) STATE: CHASE CHAR STATE - ACTIVATED\n",
        "(CryptGuard) STATE: LOST PATH",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(r.log.find("Guard: not placed"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's perching crow: Kestrel stands within its scare distance, so it
// takes off, flies out for its flight time, comes back along its crumbs and
// lands where it took off.
TEST_F(ProgramRun, CryptCrowTakesOffFromKestrelAndLandsBackAtHome) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Creature: Crow FlyEnd"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Creatures: Crow, Rat and Sparrow placed\n",
        "Creature: Crow FlyInit at (",
        "Creature: Crow FlyEnd at (",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    // It lands within reach of where it took off.
    float x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + r.log.find("Creature: Crow FlyInit at ("),
                          "Creature: Crow FlyInit at (%f, %f, %f)", &x0, &y0, &z0),
              3);
    ASSERT_EQ(std::sscanf(r.log.c_str() + last, "Creature: Crow FlyEnd at (%f, %f, %f)", &x1, &y1, &z1), 3);
    EXPECT_LT(std::hypot(x1 - x0, z1 - z0), 300.0f) << r.log;
    EXPECT_EQ(r.log.find("Creatures: not placed"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("CreateAI: "), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's rat runs to floor points it can reach. Without the
// lycanthrope it has its AI from the start (with it, it wakes once the
// lycanthrope is down, off its road).
TEST_F(ProgramRun, CryptRatRunsToFloorPointsItCanReach) {
    std::ofstream(game + "/Levels/Crypt/Scripts/Level.lua", std::ios::app) << "init.cryptLycan = false\n";
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Creature: Rat ran "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Creatures: Crow, Rat and Sparrow placed\n",
        "Creature: Rat Run\n",
        "Creature: Rat ran ",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    float ran = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + last, "Creature: Rat ran %f units", &ran), 1);
    EXPECT_GT(ran, 200.0f) << r.log;
    EXPECT_EQ(r.log.find("Enemy: Lycan patrols"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The first level's moving cameras: the fly-by built as a direct flight
// ends, the free camera on the road keeps the guard in view at its limits,
// and the player's view is forced onto the chest and released.
TEST_F(ProgramRun, FirstLevelFliesByFreeCamKeepsTheGuardAndForcesTheChestView) {
    // The menu's camera scene would own view 0 while Kestrel walks into the duel.
    ::setenv("DUSKMIRE_CONSOLE", "init.noCameraScene = true", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"Camera: FlyBy ended\n", "Camera: released\n", "Camera: DuelCam keeps "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t built = At(r, "Camera: FlyBy 3 waypoints\n");
    ASSERT_NE(built, std::string::npos) << r.log;
    EXPECT_LT(built, At(r, "Camera: FlyBy ended\n")) << r.log;
    const size_t forced = At(r, "Camera: forced view\n");
    ASSERT_NE(forced, std::string::npos) << r.log;
    EXPECT_LT(forced, At(r, "Camera: released\n")) << r.log;
    const std::string keeps = "Camera: DuelCam keeps Guard in view, ";
    const size_t at = At(r, keeps);
    ASSERT_NE(at, std::string::npos) << r.log;
    const double d = std::atof(r.log.c_str() + at + keeps.size());
    // Between the free camera's near and far distances from Kestrel.
    EXPECT_GT(d, 450.0) << r.log;
    EXPECT_LT(d, 1050.0) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// Combat music hears only the player's enemies: in the crypt the lycanthrope
// makes the fight, and once it and the guard are down the villager, the
// companion, the ally and the fairies (all on the player's side) keep none
// going, so the relax music comes back while they stand by Kestrel.
TEST_F(ProgramRun, CryptFriendsStartNoActionMusic) {
    std::ofstream(game + "/Levels/Crypt/Scripts/Level.lua", std::ios::app)
        << "init.cryptCreatures = false\n"
           "init.cryptFlocks = false\n"
           "local lycanDied = init.LycanDied\n"
           "function init.LycanDied(name, attacker)\n"
           "    lycanDied(name, attacker)\n"
           "    local guard = Game.GetEntity('CryptGuard')\n"
           "    if guard ~= nil then\n"
           "        guard.Life = 0\n"
           "    end\n"
           "    print('test: the guard falls with the lycanthrope')\n"
           "    Game.AddScheduledFunc(Game.GetTime() + 30, 'testcalm', 'init.TestCalm')\n"
           "end\n"
           "function init.TestCalm()\n"
           "    print('test: thirty seconds of calm')\n"
           "end\n";
    RunResult r = RunLycanFight({"test: thirty seconds of calm\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t made = At(r, "Friend: Villager made\n");
    ASSERT_NE(made, std::string::npos) << r.log;
    const size_t fight = r.log.find("Combat music: fight with Lycan\n", made);
    ASSERT_NE(fight, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Music: playing 'Music/Action01.ogg'\n", fight), std::string::npos) << r.log;
    const size_t down = At(r, "test: the guard falls with the lycanthrope\n");
    ASSERT_NE(down, std::string::npos) << r.log;
    const size_t calm = r.log.find("Combat music: no fight\n", down);
    ASSERT_NE(calm, std::string::npos) << r.log;
    // No friend ever makes a fight, and none comes back once the enemies are down.
    for (const char* who : {"Villager", "Mirela", "Tarrin", "Kestrel", "LilFairy"})
        EXPECT_EQ(r.log.find(std::string("Combat music: fight with ") + who), std::string::npos) << who << r.log;
    EXPECT_EQ(r.log.find("Combat music: fight with ", calm), std::string::npos) << r.log;
    const size_t relax = r.log.find("Music: playing 'Music/Relax01.ogg'\n", calm);
    ASSERT_NE(relax, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Friend: Villager ", relax), std::string::npos) << "the villager is still there" << r.log;
}

// The crypt's script loads the navigation graphs committed with the sample
// instead of building them again.
TEST_F(ProgramRun, CryptLoadsItsCommittedNavigationGraphs) {
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Graphs: crypt loaded"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_NE(At(r, "Graphs: crypt loaded 2D 1 3D 1\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "Graphs: crypt built"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// With its graph folder emptied, as scripts/make_sample_graphs.sh leaves it,
// the crypt builds both graphs again and writes the committed bytes.
TEST_F(ProgramRun, CryptRebuildsItsGraphsToTheCommittedBytes) {
    const fs::path folder = fs::path(game) / "Levels/Crypt/AI";
    for (const auto& entry : fs::directory_iterator(folder)) {
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
        fs::remove(entry.path());
    }
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Graphs: crypt loaded"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_NE(At(r, "Graphs: crypt built 2D 1 3D 1\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Graphs: crypt loaded 2D 1 3D 1\n"), std::string::npos) << r.log;
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(DUSKMIRE_SAMPLE_DATA) / "Levels/Crypt/AI")) {
        std::ifstream a(entry.path(), std::ios::binary), b(folder / entry.path().filename(), std::ios::binary);
        const std::string committed((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
        const std::string written((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
        EXPECT_EQ(written, committed) << entry.path().filename();
        ++compared;
    }
    EXPECT_EQ(compared, 8);
}

// The crypt's life bar counts experience: 25 at once at the start, then 10
// flying from the guard when it is hurt; the gauges over the characters, the
// stamina meter and Kestrel's head are on.
TEST_F(ProgramRun, CryptLifeBarGivesExperienceAtStartAndWhenTheGuardIsHurt) {
    ::setenv("DUSKMIRE_CONSOLE", "SampleShowcase = 1 Game.LoadLevel(\"Levels/Crypt\")", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"HUD: experience 10\n"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t start = At(r, "HUD: experience 25\n");
    ASSERT_NE(start, std::string::npos) << r.log;
    EXPECT_GT(At(r, "HUD: experience 10\n"), start) << r.log;
    EXPECT_NE(At(r, "HUD: enemy status on\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "HUD: focus meter on\n"), std::string::npos) << r.log;
    EXPECT_NE(At(r, "HUD: head 0\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "animation -1 out of range in model 'Kestrel.M3D'"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's companion: made once the lycanthrope is gone, Mirela follows
// Kestrel (the script logs how far she is every 2 s), then walks to her spot
// when the script sends her there with a go-and-act move.
TEST_F(ProgramRun, CryptCompanionFollowsKestrelAndReachesHerSpot) {
    RunResult r = RunLycanFight({"Companion: Mirela reached her spot\n"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Enemy: Lycan dies\n",
        "Companion: Mirela made\n",
        "Companion: Mirela follows Kestrel (",
        "Companion: Mirela goes to (",
        "Companion: Mirela reached her spot\n",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_EQ(r.log.find("Companion: not placed"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("CreateAI: "), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// The crypt's flocks: the bat group's squeaking followers, the perching crow
// flock that rises 10 s in and settles on its second post, and the crow
// swarm deleted at the end of its patrol chain.
TEST_F(ProgramRun, CryptFlocksSqueakArriveAndFinish) {
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"Creature: AttrezzoBat0 squeaks", "Creature: crow flock arrived at",
                              "Creature: crow swarm done"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"Creatures: flocks placed\n", "Creature: AttrezzoBat0 squeaks\n",
                             "Creature: AttrezzoBat12 squeaks\n", "Creature: BatLeader at (",
                             "Creature: crow swarm done\n"})
        EXPECT_NE(r.log.find(line), std::string::npos) << line << r.log;
    const size_t rises = r.log.find("Creature: crow flock rises\n");
    ASSERT_NE(rises, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Creature: crow flock arrived at CrowPostB\n", rises), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Creatures: flocks not placed"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("LUA ERROR"), std::string::npos) << r.log;
}

// On OpenGL the crypt's lesser lycanthrope shows in its own dark red where
// its entity projects. Once it has seen Kestrel the run's script turns the
// follow camera on it from 400 units towards Kestrel, then logs the point it
// projects to (in the 2D layer's 640 by 480 units, whose width the frame's
// aspect scales) and holds the world still, so the last frame shows that
// moment. (Black there meant a figure without vertex colours: the G-buffer's
// surface colour is its picture times them.)
TEST_F(ProgramRun, CryptLycanthropeShowsDarkRedWhereItProjectsOnOpenGL) {
    std::ofstream(game + "/Levels/Crypt/Scripts/Level.lua", std::ios::app) << R"(
local lycanLooks = init.LycanLooks
function init.LycanLooks()
    lycanLooks()
    local lycan, kestrel = Game.GetEntity("Lycan"), Game.GetEntity("Kestrel")
    local cam = Game.GetEntity("PlayerCam")
    if init.lycanFramed or lycan == nil or kestrel == nil or cam == nil or not init.lycanSaw then
        return
    end
    init.lycanFramed = true
    -- On its clear line to Kestrel, 80 above it, looking at a point 70 above
    -- its middle: it stands below the view's middle.
    local p, k = lycan.Pos, kestrel.Pos
    local dx, dz = k.x - p.x, k.z - p.z
    local d = math.sqrt(dx * dx + dz * dz)
    local yaw = math.deg(math.atan2(-dx, -dz))
    cam:ForceCameraParams(p.x + 400 * dx / d, p.y + 80, p.z + 400 * dz / d, math.deg(math.atan2(10, 400)), yaw, 0,
                          60, 60, 0, 0)
    Game.AddScheduledFunc(Game.GetTime() + 0.05, "lycanframe", "init.LycanFrame")
end
function init.LycanFrame()
    Game.Pause(true)
    local x, y = Scorer.Get2DPos(Game.GetEntity("Lycan").Pos)
    print(string.format("Frame: Lycan at %.2f %.2f", x, y))
end
)";
    const std::string shot = home.Root() + "/lycan.bmp";
    ::setenv("DUSKMIRE_CONSOLE", "Game.LoadLevel(\"Levels/Crypt\")", 1);
    // A smaller frame keeps the software renderer quicker.
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    // The lycanthrope is in view near 1.65 s of the frame clock; the frames before it are not drawn.
    ::setenv("DUSKMIRE_DRAW_FROM", "1.3", 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, shot, {"Frame: Lycan at "});
    ::unsetenv("DUSKMIRE_DRAW_FROM");
    ::unsetenv("DUSKMIRE_SCREEN");
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    const size_t framed = At(r, "Frame: Lycan at ");
    ASSERT_NE(framed, std::string::npos) << r.log;
    float vx = 0, vy = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + framed, "Frame: Lycan at %f %f", &vx, &vy), 2) << r.log;
    ASSERT_NE(At(r, "screenshot written: "), std::string::npos) << r.log;
    Shot s;
    ASSERT_TRUE(s.Read(shot));
    const int width = s.width, h = s.rows;
    int px = 0, py = 0;
    s.HudPixel(vx, vy, &px, &py);
    ASSERT_GE(px, 2);
    ASSERT_LT(px, width - 2);
    ASSERT_GE(py, 2);
    ASSERT_LT(py, h - 2);
    // The mean colour of the 5 by 5 pixels round the point.
    const std::array<int, 3> mean = s.Mean(px, py, 2);
    const int red = mean[0], green = mean[1], blue = mean[2];
    // The halls are dim under the sky light's night-blue ambient: red enough to see, and red over the rest.
    EXPECT_GT(red, 15) << px << "," << py << " rgb " << red << " " << green << " " << blue;
    EXPECT_GT(red, 2 * green) << px << "," << py << " rgb " << red << " " << green << " " << blue;
    EXPECT_GT(red, 2 * blue) << px << "," << py << " rgb " << red << " " << green << " " << blue;
}

}  // namespace
