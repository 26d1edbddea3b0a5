// Fight runs on the frame clock, alone and beside another copy of the
// program: the machine's speed (an idle one, or one the other copy loads)
// changes none of what the fighters do.
#include "Main/App/ProgramRun/ProgramRunFixture.h"

#include <algorithm>
#include <thread>

namespace {

using namespace programrun;

struct ApartFight {
    const char* console;
    const char* level; // the load line the fight's own lines follow
    const char* end;   // its last line
};

const ApartFight kApartButcher = {"Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"Butcher\")]]) "
                                  "Game.LoadLevel(\"Levels/BossHalls\")",
                                  "Loading level at 'Levels/BossHalls'...\n", "Arena: fight over after "};
const ApartFight kApartVillage = {"Game.LoadLevel(\"Levels/1_1_Besieged_Village\")",
                                  "Loading level at 'Levels/1_1_Besieged_Village'...\n", "Arena: village over after "};

// What the fighters and the fight's scripts log, from the level's load to the fight's end.
std::vector<std::string> ApartFightLines(const RunResult& r, const ApartFight& f) {
    std::vector<std::string> lines;
    const size_t from = r.log.find(f.level);
    const size_t to = r.log.find(f.end, from == std::string::npos ? 0 : from);
    if (from == std::string::npos || to == std::string::npos)
        return lines;
    std::istringstream in(r.log.substr(from, r.log.find('\n', to) - from));
    for (std::string line; std::getline(in, line);)
        for (const char* head : {"Arena", "AI: ", "BossHalls: ", "Melee: "})
            if (line.rfind(head, 0) == 0) {
                lines.push_back(line);
                break;
            }
    return lines;
}

// A run of its own in a home of its own under root, never served from the
// run cache.
RunResult RunApart(const std::string& root, const std::string& game, const ApartFight& f) {
    fs::create_directories(root + "/run");
    fs::copy(game, root + "/game", fs::copy_options::recursive);
    // The console line goes into this run's environment alone: the process's
    // own is read at the same time by the run beside it.
    std::vector<std::string> env = RunEnvironment(0, kMaxRunSeconds, "", "");
    env.erase(std::remove_if(env.begin(), env.end(),
                             [](const std::string& e) { return e.rfind("DUSKMIRE_CONSOLE=", 0) == 0; }),
              env.end());
    env.push_back(std::string("DUSKMIRE_CONSOLE=") + f.console);
    const std::pair<const char*, std::string> own[] = {{"HOME=", root},
                                                       {"XDG_CONFIG_HOME=", root + "/config"},
                                                       {"XDG_DATA_HOME=", root + "/data"},
                                                       {"XDG_STATE_HOME=", root + "/state"},
                                                       {"XDG_RUNTIME_DIR=", root + "/run"}};
    for (std::string& e : env)
        for (const auto& [var, value] : own)
            if (e.rfind(var, 0) == 0)
                e = var + value;
    return RunFresh(root + "/game", root + "/run.log", env, {f.end});
}

TEST_F(ProgramRun, FightRunsPlayTheSameAloneAndBesideAnother) {
    const std::string root = home.Root();
    const RunResult butcher = RunApart(root + "/butcher", game, kApartButcher);
    const RunResult village = RunApart(root + "/village", game, kApartVillage);
    RunResult butcherBeside, villageBeside;
    std::thread other([&] { villageBeside = RunApart(root + "/village2", game, kApartVillage); });
    butcherBeside = RunApart(root + "/butcher2", game, kApartButcher);
    other.join();
    for (const RunResult* r : std::vector<const RunResult*>{&butcher, &village, &butcherBeside, &villageBeside})
        EXPECT_EQ(r->exitCode, 0) << r->log;
    const std::vector<std::string> alone = ApartFightLines(butcher, kApartButcher);
    ASSERT_FALSE(alone.empty()) << butcher.log;
    EXPECT_EQ(ApartFightLines(butcherBeside, kApartButcher), alone);
    const std::vector<std::string> villageAlone = ApartFightLines(village, kApartVillage);
    ASSERT_FALSE(villageAlone.empty()) << village.log;
    EXPECT_EQ(ApartFightLines(villageBeside, kApartVillage), villageAlone);
}

} // namespace
