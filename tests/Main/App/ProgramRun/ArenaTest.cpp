// Runs of the arena's fights.
#include "Main/App/ProgramRun/ProgramRunFixture.h"

namespace {

using namespace programrun;

// A kind built before the arena: the lesser lycanthrope comes out of its
// corner, attacks Kestrel, takes his blows through his fists' weapon path
// (the third leaves it below its crazy threshold, so the fourth is the
// crystal's) and falls within the fight's 30 s.
TEST_F(ProgramRun, ArenaLesserLycanthropeFightsKestrelAndFalls) {
    RunResult r = RunArena(game, "LycanthropeLesser", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Arena: level Levels/Arena running\n",
        "Graphs: arena loaded 2D 1 3D 1\n",
        "Player: Kestrel in the arena\n",
        "Arena: fight LycanthropeLesser\n",
        "Arena: LycanthropeLesser01 (LycanthropeLesser) enters, life 100\n",
        "Arena hook: AIEnemy.ObtainEnemyLevelFor(LycanthropeLesser01)\n",
        "Melee: Kestrel strikes LycanthropeLesser01\n",
        "Arena: Kestrel strikes LycanthropeLesser01\n",
        "Arena: LycanthropeLesser01 life 75\n",
        "Arena: Kestrel strikes LycanthropeLesser01 with the crystal\n",
        "Arena: LycanthropeLesser01 dies\n",
        "Arena: fight over after ",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_NE(At(r, "standing: none\n"), std::string::npos) << r.log;
    // Every blow, the crystal's too, is the fists' hit handler's: the weapon
    // controller's trace reached the fighter.
    for (size_t at = At(r, "Arena: Kestrel strikes "); at != std::string::npos;
         at = r.log.find("Arena: Kestrel strikes ", at + 1)) {
        const size_t before = r.log.rfind("\nMelee: Kestrel strikes LycanthropeLesser01\n", at);
        EXPECT_EQ(before + std::strlen("\nMelee: Kestrel strikes LycanthropeLesser01\n"), at) << r.log;
    }
    const std::vector<std::string> played = ArenaPlays(r, "LycanthropeLesser01");
    EXPECT_TRUE(PlaysAnyOf(played, {"Attack", "Attack0", "Attack1", "RunAttack"})) << r.log;
    EXPECT_TRUE(PlaysAnyOf(played, {"RelaxCombat", "RelaxCombat1"})) << r.log;
    // each line a change of its action
    for (size_t i = 1; i < played.size(); ++i)
        EXPECT_NE(played[i], played[i - 1]) << i;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The warg and the sword master together: both attack Kestrel and stand in
// their combat idles between attacks; the warg's catch is a hook the arena
// records; the crystal's blow drives the warg crazy and lifts its life to
// its crazy threshold (30 % of 120).
TEST_F(ProgramRun, ArenaWargAndSwordMasterAttackAndIdle) {
    RunResult r = RunArena(game, "WargGreat,SwordMaster", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"Arena: fight WargGreat, SwordMaster\n", "Arena: WargGreat01 (Warg) enters, life 120\n",
                             "Arena: SwordMaster01 (SwordMaster) enters, life 150\n",
                             "Arena: Kestrel strikes WargGreat01 with the crystal\n", "Arena: fight over after "})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    const std::vector<std::string> warg = ArenaPlays(r, "WargGreat01");
    const std::vector<std::string> master = ArenaPlays(r, "SwordMaster01");
    EXPECT_TRUE(PlaysAnyOf(warg, {"Attack", "Attack1", "Attack2"})) << r.log;
    EXPECT_TRUE(PlaysAnyOf(master, {"Attack", "Attack0", "Attack1", "Attack2", "Attackb", "Attack1b", "AttackThrust",
                                    "AttackWave", "AttackAir", "BlockBreaker"}))
        << r.log;
    const std::set<std::string> idles = {"RelaxCombat", "RelaxCombat0", "RelaxCombat1"};
    EXPECT_TRUE(PlaysAnyOf(warg, idles)) << r.log;
    EXPECT_TRUE(PlaysAnyOf(master, idles)) << r.log;
    const size_t crystal = At(r, "Arena: Kestrel strikes WargGreat01 with the crystal\n");
    EXPECT_NE(r.log.find("Arena: WargGreat01 life 36\n", crystal), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena: WargGreat01 plays Crazy\n", crystal), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Another enemy's crystal blow on the warg: Kestrel keeps his blows, and the
// run's script lets a goblin's crystal take the warg below its crazy
// threshold (36 of 120), then a skeleton warrior's. The warg takes no notice
// of the goblin's (no crazy turn, no hit, its life left as the blow left it);
// the skeleton warrior's makes it crazy and lifts its life to the threshold.
TEST_F(ProgramRun, ArenaWargHeedsOnlyTheSkeletonWarriorsCrystalAmongEnemies) {
    std::ofstream(game + "/Levels/Arena/Scripts/Level.lua", std::ios::app) << R"(
init.arena.spare = function(name) return true end
local firstStep = init.ArenaFirstStep
function init.ArenaFirstStep()
    firstStep()
    Game.AddScheduledFunc(Game.GetTime() + 2, "goblincrystal", "init.EnemyCrystal", "Goblin01", 20)
    Game.AddScheduledFunc(Game.GetTime() + 5, "skeletoncrystal", "init.EnemyCrystal", "SkeletonWarrior01", 15)
end
function init.EnemyCrystal(attacker, life)
    local warg = Game.GetEntity("WargGreat01")
    if warg == nil or Game.GetEntity(attacker) == nil then
        print("Fight: no " .. attacker)
        return
    end
    local hit = warg.oWeapHit
    hit.Attacker = attacker
    hit.Type = "Crystal"
    print("Fight: " .. attacker .. " strikes WargGreat01 with a crystal")
    warg.Life = life
end
)";
    RunResult r = RunArena(game, "WargGreat,Goblin,SkeletonWarrior", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "Fight: no "), std::string::npos) << r.log;
    const size_t goblin = At(r, "Fight: Goblin01 strikes WargGreat01 with a crystal\n");
    const size_t skeleton = At(r, "Fight: SkeletonWarrior01 strikes WargGreat01 with a crystal\n");
    ASSERT_NE(goblin, std::string::npos) << r.log;
    ASSERT_NE(skeleton, std::string::npos) << r.log;
    const std::string between = r.log.substr(goblin, skeleton - goblin);
    EXPECT_NE(between.find("Arena: WargGreat01 life 20\n"), std::string::npos) << r.log;
    for (const char* unseen : {"Arena: WargGreat01 plays Crazy\n", "Arena: WargGreat01 plays Hit",
                               "Arena: WargGreat01 life 36\n"})
        EXPECT_EQ(between.find(unseen), std::string::npos) << unseen << r.log;
    EXPECT_NE(r.log.find("Arena: WargGreat01 plays Crazy\n", skeleton), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena: WargGreat01 life 36\n", skeleton), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The giant spider and the chupacabra: the spider bites or spits web balls
// (each ends through "SpiderGiant.MissileDeleted"); the chupacabra shows
// itself and vanishes along its chain of points, then hides at its end and
// taunts Kestrel through team-talk lines.
TEST_F(ProgramRun, ArenaSpiderSpitsAndChupacabraHidesAndTaunts) {
    const FrameRateOf rate(kFineFrameRate);
    RunResult r = RunArena(game, "SpiderGiant,Chupacabra", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"Arena: fight SpiderGiant, Chupacabra\n",
                             "Arena: SpiderGiant01 (SpiderGiant) enters, life 1000\n",
                             "Arena: Chupacabra01's chain of 4 points\n",
                             "Arena: Chupacabra01 (Chupacabra) enters, life 300\n", "Arena: fight over after "})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    const std::vector<std::string> spider = ArenaPlays(r, "SpiderGiant01");
    EXPECT_TRUE(PlaysAnyOf(spider, {"SpitInit", "Attack", "Attack0"})) << r.log;
    // A turn each second, Kestrel's blows sparing its spits: a web ball flies
    // within the fight, and its end comes through the hook.
    const size_t spit = At(r, "Arena: SpiderGiant01 spits SpiderWeb1\n");
    ASSERT_NE(spit, std::string::npos) << r.log;
    const size_t hit = r.log.find("Arena hook: SpiderGiant.MissileDeleted(0, SpiderWeb1)\n", spit);
    const size_t timedOut = r.log.find("Arena hook: SpiderGiant.MissileDeleted(1, SpiderWeb1)\n", spit);
    EXPECT_TRUE(hit != std::string::npos || timedOut != std::string::npos) << r.log;
    // Along the chain: shown and gone at each point before it hides.
    const std::vector<std::string> chupi = ArenaPlays(r, "Chupacabra01");
    EXPECT_GE(std::count(chupi.begin(), chupi.end(), "Appear"), 2) << r.log;
    EXPECT_GE(std::count(chupi.begin(), chupi.end(), "Disappear"), 2) << r.log;
    const size_t taunt = At(r, "Arena hook: TeamTalk.PlaySingleChat(CHUPACABRA_0");
    ASSERT_NE(taunt, std::string::npos) << r.log;
    EXPECT_LT(r.log.rfind("Arena: Chupacabra01 plays Disappear\n", taunt), taunt) << r.log;
    EXPECT_EQ(r.log.find("Arena: Chupacabra01 plays Disappear\n", taunt), std::string::npos)
        << "hidden, it stays" << r.log;
}

// Two small trolls and a big one: the small ones fetch the arena's rocks
// and throw them or run at Kestrel, and escape; the big one attacks, knocks
// small trolls out of its way and rages once its life falls below its
// threshold.
TEST_F(ProgramRun, ArenaTrollsEscapeAttackAndRage) {
    // Where the big troll faces as each front block starts and half a second
    // into it: the angle between its heading and the way to Kestrel.
    std::ofstream(game + "/Levels/Arena/Scripts/Level.lua", std::ios::app) << R"(
local firstStep = init.ArenaFirstStep
function init.ArenaFirstStep()
    firstStep()
    Game.AddScheduledFunc(Game.GetTime() + 0.05, "blockwatch", "init.BlockWatch")
end
local function offKestrel(troll, kestrel)
    local t, k = troll.Pos, kestrel.Pos
    local dx, dz = k.x - t.x, k.z - t.z
    local yaw = math.rad(troll.Ang.y)
    local c = (-math.sin(yaw) * dx - math.cos(yaw) * dz) / math.max(math.sqrt(dx * dx + dz * dz), 1)
    return math.deg(math.acos(math.max(-1, math.min(1, c))))
end
function init.BlockWatch()
    local troll, kestrel = Game.GetEntity("TrollBig01"), Game.GetEntity("Kestrel")
    if troll == nil or kestrel == nil or troll.oActCtrl == nil then
        return
    end
    local now, action = Game.GetTime(), troll.oActCtrl.Action or ""
    if string.find(action, "Block", 1, true) == nil then
        init.blockFrom, init.blockSeen = nil, nil
    elseif init.blockFrom == nil then
        init.blockFrom = now
        print(string.format("Fight: TrollBig01 blocks %.0f degrees off Kestrel", offKestrel(troll, kestrel)))
    elseif not init.blockSeen and now - init.blockFrom >= 0.5 then
        init.blockSeen = true
        print(string.format("Fight: TrollBig01 is %.0f degrees off Kestrel half a second on", offKestrel(troll, kestrel)))
    end
    Game.AddScheduledFunc(now + 0.05, "blockwatch", "init.BlockWatch")
end
)";
    RunResult r = RunArena(game, "TrollSmall,TrollSmall,TrollBig", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"Arena: 4 rocks for TrollSmall, a club for TrollBig\n",
                             "Arena: fight TrollSmall, TrollSmall, TrollBig\n",
                             "Arena: TrollSmall01 (TrollSmall) enters, life 100\n",
                             "Arena: TrollSmall02 (TrollSmall) enters, life 100\n",
                             "Arena: TrollBig01 (TrollBig) enters, life 1000\n", "Arena: fight over after "})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    std::vector<std::string> small = ArenaPlays(r, "TrollSmall01");
    const std::vector<std::string> second = ArenaPlays(r, "TrollSmall02");
    small.insert(small.end(), second.begin(), second.end());
    const auto starts = [&](const char* head) {
        return std::any_of(small.begin(), small.end(), [&](const std::string& a) { return a.rfind(head, 0) == 0; });
    };
    // a throw, not the idle that only names the rock
    const bool thrown = std::any_of(small.begin(), small.end(), [](const std::string& a) {
        return a.rfind("ThrowRock", 0) == 0 && a.rfind("ThrowRockNone", 0) != 0;
    });
    EXPECT_TRUE(thrown || starts("RunAttack")) << r.log;
    EXPECT_TRUE(starts("Escape")) << r.log;
    // Escaping, it sidesteps on its own gaits, and entering above the floor
    // it falls in a pose of its own before its first step.
    EXPECT_TRUE(PlaysAnyOf(small, {"EscapeStrLeft", "EscapeStrRight"})) << r.log;
    EXPECT_EQ(ArenaPlays(r, "TrollSmall01").front(), "Fall") << r.log;
    // the big troll's push
    EXPECT_TRUE(starts("HitTrollBig")) << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "TrollBig01"), {"Attack", "Attack0", "Attack1", "AttackTrollBig",
                                                        "AttackTrollBig0", "RunAttack", "RunAttack0", "RunRage",
                                                        "AttackGround", "PickAttack", "BlockFrontAttack"}))
        << r.log;
    // Its front block: taken up as Kestrel's blow comes, the blow taken on
    // its guard, the troll come round to face him half a second on (from a
    // block taken up at least 45 degrees off), and the block ended by its
    // counter or its block end.
    const std::vector<std::string> big = ArenaPlays(r, "TrollBig01");
    EXPECT_TRUE(PlaysAnyOf(big, {"BlockFrontInit"})) << r.log;
    EXPECT_TRUE(PlaysAnyOf(big, {"BlockFrontAttack", "BlockFrontAttack0", "BlockFrontEnd"})) << r.log;
    EXPECT_NE(At(r, "Arena: TrollBig01 blocks Kestrel's blow\n"), std::string::npos) << r.log;
    // Backing off or sidestepping while it blocks, and the small trolls'
    // escape, find the guarded and escaping gaits the walk asks for.
    for (const char* cls : {"'TrollBig' has no action", "'TrollSmall' has no action"})
        EXPECT_EQ(At(r, cls), std::string::npos) << cls << r.log;
    bool turned = false;
    for (size_t at = At(r, "Fight: TrollBig01 blocks "); at != std::string::npos;
         at = r.log.find("Fight: TrollBig01 blocks ", at + 1)) {
        int from = -1, to = -1;
        const size_t on = r.log.find("Fight: TrollBig01 is ", at);
        if (std::sscanf(r.log.c_str() + at, "Fight: TrollBig01 blocks %d degrees", &from) == 1 &&
            on != std::string::npos && std::sscanf(r.log.c_str() + on, "Fight: TrollBig01 is %d degrees", &to) == 1)
            turned = turned || (from >= 45 && to <= 20);
    }
    EXPECT_TRUE(turned) << r.log;
    const std::string rageLine = "Arena hook: TrollBig.OnStartRageFX(TrollBig01)\n";
    const size_t rage = At(r, rageLine);
    EXPECT_NE(rage, std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("TrollBig.OnStartRageFX", rage + rageLine.size()), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Two goblins and a warthog: the goblins strike and throw grenades that warn
// before they blow; the warthog charges down its free lane, and once Kestrel
// has stepped away from it (500 units or more) it offers its back and a
// goblin climbs on.
TEST_F(ProgramRun, ArenaGoblinsThrowGrenadesBesideTheWarthog) {
    RunResult r = RunArena(game, "Goblin,Goblin,Warthog", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"Arena: fight Goblin, Goblin, Warthog\n", "Arena: Goblin01 (Goblin) enters, life 100\n",
                             "Arena: Goblin02 (Goblin) enters, life 100\n",
                             "Arena: Warthog01 (Warthog) enters, life 200\n", "Arena hook: Goblin.ThrowGrenade(Goblin0",
                             "Arena: fight over after "})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    std::vector<std::string> goblins = ArenaPlays(r, "Goblin01");
    const std::vector<std::string> second = ArenaPlays(r, "Goblin02");
    goblins.insert(goblins.end(), second.begin(), second.end());
    EXPECT_TRUE(PlaysAnyOf(goblins, {"Attack", "Attack0", "Attack1", "RunAttack", "RunAttack0"})) << r.log;
    // the first grenade warns before it blows
    const size_t warned = At(r, "Arena hook: Goblin.OnGrenadeAboutToExplode(GoblinGrenade1)\n");
    EXPECT_NE(warned, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena hook: Goblin.ExplodeGrenade(GoblinGrenade1)\n", warned), std::string::npos) << r.log;
    // the charge, and a goblin on the warthog's back after Kestrel stepped away
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "Warthog01"), {"AttackSpecial"})) << r.log;
    const size_t stepped = At(r, "Arena: Kestrel steps away from Warthog01 to (");
    ASSERT_NE(stepped, std::string::npos) << r.log;
    const size_t caught = r.log.find("Arena hook: Goblin.CatchWarthog(Goblin0", stepped);
    ASSERT_NE(caught, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(", Warthog01)\n", caught), std::string::npos) << r.log;
    EXPECT_TRUE(PlaysAnyOf(goblins, {"WtRideCatchedInit"})) << r.log;
    // The goblins' throw itself, and the warthog's idle poses while it stands in its chase.
    EXPECT_TRUE(PlaysAnyOf(goblins, {"ThrowGrenade"})) << r.log;
    EXPECT_NE(At(r, "AI: Warthog01 takes its idle pose "), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The warthog alone: waiting in its chase it changes between its idle
// poses, and each pose it takes is what its channel 0 plays next, the two
// numbered ones among them.
TEST_F(ProgramRun, ArenaWarthogPlaysTheIdlePosesItTakes) {
    RunResult r = RunArena(game, "Warthog", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const std::vector<std::string> played = ArenaPlays(r, "Warthog01");
    EXPECT_TRUE(PlaysAnyOf(played, {"RelaxCombat0"})) << r.log;
    EXPECT_TRUE(PlaysAnyOf(played, {"RelaxCombat1"})) << r.log;
    const size_t over = At(r, "Arena: fight over after ");
    ASSERT_NE(over, std::string::npos) << r.log;
    const std::string head = "AI: Warthog01 takes its idle pose ";
    int poses = 0;
    for (size_t at = r.log.find(head); at < over; at = r.log.find(head, at + 1)) {
        const size_t from = at + head.size();
        const std::string pose = r.log.substr(from, r.log.find(' ', from) - from);
        const size_t next = r.log.find("Arena: Warthog01 plays ", at);
        ASSERT_LT(next, over) << pose << r.log;
        EXPECT_EQ(r.log.compare(next, std::string("Arena: Warthog01 plays \n").size() + pose.size(),
                                "Arena: Warthog01 plays " + pose + "\n"),
                  0)
            << pose << r.log;
        ++poses;
    }
    EXPECT_GT(poses, 1) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Two goblins with the catch information on: 20 s in the arena hides every
// loose grenade, each listed one through the "Goblin" module's effect hook,
// and the enemies' sampler shows Kestrel catchable while he stands and not
// while he walks (the AI trace channel carries those lines).
TEST_F(ProgramRun, ArenaGoblinFightHidesGrenadesAndShowsCatchTime) {
    ::setenv("DUSKMIRE_LOG_AI_TRACE", "1", 1);
    ::setenv("DUSKMIRE_CONSOLE",
             "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"Goblin,Goblin\") "
             "Game.CreateSaveVar(\"ArenaShowCatch\", \"1\")]]) Game.LoadLevel(\"Levels/Arena\")",
             1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: grenades hidden"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    ::unsetenv("DUSKMIRE_LOG_AI_TRACE");
    const size_t shown = At(r, "Arena: catch info shown\n");
    ASSERT_NE(shown, std::string::npos) << r.log;
    const size_t standing = r.log.find("PLAYER ENABLE TO CATCH: Time: ", shown);
    const size_t walks = r.log.find("Arena: Kestrel plays Walk\n", shown);
    ASSERT_NE(walks, std::string::npos) << r.log;
    EXPECT_LT(standing, walks) << r.log;
    EXPECT_NE(r.log.find("PLAYER NOT ENABLE TO CATCH\n", walks), std::string::npos) << r.log;
    const size_t stands = r.log.find("Arena: Kestrel plays Relax\n", walks);
    ASSERT_NE(stands, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("PLAYER ENABLE TO CATCH: Time: ", stands), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Arena: catch info hidden\n"), std::string::npos) << r.log;

    const size_t rolled = At(r, "Arena: a grenade rolls in at (");
    const size_t hidden = At(r, "Arena: grenades hidden\n");
    ASSERT_NE(hidden, std::string::npos) << r.log;
    const size_t hook = r.log.find("Arena hook: Goblin.HideGrenadeFX(ArenaGrenade)\n", rolled);
    EXPECT_LT(hook, hidden) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The witch: she flies out round her pivot over the arena, launches her crows
// (they fly at Kestrel and back to her), throws eggs until three children
// have hatched, launches her crows again and then screams; the children
// attack Kestrel. She reports to the scorer, is stunned at her landing once
// the level starts it after her first crazy state, and recovers after the
// recover scene.
TEST_F(ProgramRun, ArenaWitchFliesLaunchesAndIsStunned) {
    RunResult r = RunArena(game, "Witch", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"Arena: fight Witch\n", "Arena: Witchie (Witch) enters, life 1000\n",
                             "Arena hook: Witch.UpdateScorer()", "Arena: fight over after "})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    const std::vector<std::string> witch = ArenaPlays(r, "Witchie");
    EXPECT_TRUE(PlaysAnyOf(witch, {"FlyInitLeft", "FlyInitRight"})) << r.log;
    EXPECT_NE(At(r, "Arena hook: Witch.LaunchCrows(Witchie"), std::string::npos) << r.log;
    // her launches in their order: the crows twice, then the scream, with the
    // eggs (no child left) after the first (her throws run into one another)
    std::vector<std::string> launches;
    for (const std::string& a : witch)
        if ((a == "AttackCrow" || a == "ScreamInit" || a == "ThrowEgg") && (launches.empty() || launches.back() != a))
            launches.push_back(a);
    const std::vector<std::string> order = {"AttackCrow", "ThrowEgg", "AttackCrow", "ScreamInit"};
    ASSERT_GE(launches.size(), order.size()) << r.log;
    EXPECT_TRUE(std::equal(order.begin(), order.end(), launches.begin())) << r.log;
    // each egg hatches a child until three live; her crows come back to her
    const size_t egg = At(r, "Arena hook: Witch.ThrowEgg(Witchie)\n");
    ASSERT_NE(egg, std::string::npos) << r.log;
    const size_t third = r.log.find("Arena: WitchChild03 hatches, life 100\n", egg);
    EXPECT_NE(third, std::string::npos) << r.log;
    EXPECT_EQ(At(r, "Arena: WitchChild04 hatches"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena hook: Witch.RestoreCam()\n", third), std::string::npos) << r.log;
    std::vector<std::string> children;
    for (const char* child : {"WitchChild01", "WitchChild02", "WitchChild03"}) {
        const std::vector<std::string> played = ArenaPlays(r, child);
        children.insert(children.end(), played.begin(), played.end());
    }
    EXPECT_TRUE(PlaysAnyOf(children, {"Charge", "Attack", "Attack0", "Attack1", "AttackWing", "AttackWing0",
                                      "AttackWing1", "Kamikaze", "Breath", "AttackAir"}))
        << r.log;
    const size_t crazy = At(r, "Arena: Witchie plays Crazy\n");
    const size_t start = At(r, "Arena: Witchie StartStunning\n");
    ASSERT_NE(crazy, std::string::npos) << r.log;
    ASSERT_NE(start, std::string::npos) << r.log;
    EXPECT_LT(crazy, start) << r.log;
    const size_t stunned = r.log.find("Arena: Witchie plays Stunned\n", start);
    EXPECT_NE(stunned, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena: Witchie recovers\n", stunned), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Two ghouls and a gremlin: the ghouls feed at the arena's spots until the
// pack is woken; the first falls, its corpse is placed where it fell, and
// the second, hurt below its dinner threshold, eats it and turns berserker;
// the gremlin, entering on the raised ledge, sinks towards Kestrel's height,
// fetches a rock and spits or throws.
TEST_F(ProgramRun, ArenaHurtGhoulEatsTheFallenAndTurnsBerserker) {
    RunResult r = RunArena(game, "Ghoul,Ghoul,Gremlin", {"Arena: fight over", "AI: Gremlin01 side-steps "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // Waiting for its turn, the gremlin side-steps in its idle chase.
    EXPECT_NE(At(r, "AI: Gremlin01 side-steps "), std::string::npos) << r.log;
    const char* const inOrder[] = {
        "Arena: fight Ghoul, Ghoul, Gremlin\n",
        "Arena: hungerpoint ArenaHunger01 at ",
        "Arena: Ghoul01 (Ghoul) enters, life 400\n",
        "Arena: Ghoul02 (Ghoul) enters, life 400\n",
        "Arena: Gremlin01 (Gremlin) enters, life 300\n",
        "Arena hook: Ghoul.OnStopEating()\n",
        "Arena: Ghoul01 dies\n",
        "Arena: ghouldeath ArenaCorpse_Ghoul01 at ",
        "Arena hook: Ghoul.OnEnterBerserker(Ghoul02)\n",
        "Arena: fight over after ",
    };
    size_t last = 0;
    for (const char* line : inOrder) {
        const size_t at = r.log.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << r.log;
        last = at;
    }
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "Ghoul02"), {"EatCorpse"})) << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "Gremlin01"), {"Throw", "Spit"})) << r.log;
    // Both ghouls first feed at the hungerpoints, until the pack is woken.
    const size_t woken = At(r, "Arena hook: Ghoul.OnStopEating()\n");
    for (const char* ghoul : {"Arena: Ghoul01 plays EatCorpse0\n", "Arena: Ghoul02 plays EatCorpse0\n"}) {
        const size_t fed = At(r, ghoul);
        EXPECT_NE(fed, std::string::npos) << ghoul << r.log;
        EXPECT_LT(fed, woken) << ghoul << r.log;
    }
    // The gremlin fetches a rock from its spot and throws it.
    const size_t rock = At(r, "Arena: Gremlin01 plays PickRock\n");
    ASSERT_NE(rock, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena: Gremlin01 plays Throw\n", rock), std::string::npos) << r.log;
    // It enters on the raised ledge, more than its chase height above Kestrel.
    const size_t gremlin = At(r, "Arena: Gremlin01 (Gremlin) enters, life 300\n");
    EXPECT_NE(r.log.find("AI: Gremlin01 sinks towards Kestrel's height\n", gremlin), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Two zombies and a reaper: a zombie far from Kestrel rises near him inside
// the arena's "ZOMBIE_ZONE", and the reaper attacks or counters.
TEST_F(ProgramRun, ArenaZombiesRiseAndTheReaperAttacks) {
    RunResult r = RunArena(game, "Zombie,Zombie,Reaper", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"Arena: fight Zombie, Zombie, Reaper\n", "Arena: ZOMBIE_ZONE at ",
                             "Arena: Zombie01 (Zombie) enters, life 100\n", "Arena: Reaper01 (Reaper) enters, life 100\n",
                             "Arena: fight over after "})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "Zombie01"), {"Appear"}) || PlaysAnyOf(ArenaPlays(r, "Zombie02"), {"Appear"}))
        << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "Reaper01"), {"Attack", "Attackb"})) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The later content in the arena: two later ghouls feed at their spots until
// Kestrel's blow ends the meal in berserker mode, then vomit; the reaper is
// the later content's: it attacks in its turns, counters Kestrel pressing it
// and later fights in colour.
TEST_F(ProgramRun, ArenaLaterGhoulsFeedTurnBerserkerAndVomit) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaDLC\", \"1\") "
                             "Game.CreateSaveVar(\"ArenaFight\", \"GhoulDLC,GhoulDLC,Reaper\")]]) "
                             "Game.LoadLevel(\"Levels/Arena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {
        "Arena: fight GhoulDLC, GhoulDLC, Reaper\n",
        "Arena: the later content plays\n",
        "Arena: hungerpoint ArenaHungerDLC01 at ",
        "Arena: GhoulDLC01 (GhoulDLC) enters, life 400\n",
        "Arena: Reaper01 (Reaper) enters, life 100\n",
        "plays EatCorpse\n",
        "Arena: Kestrel strikes GhoulDLC0",
        "Arena hook: GhoulDLC.OnEnterBerserker(GhoulDLC0",
        "plays Vomit\n",
        "Arena: fight over after ",
    };
    size_t last = 0;
    for (const char* l : inOrder) {
        const size_t at = r.log.find(l, last);
        ASSERT_NE(at, std::string::npos) << l << r.log;
        last = at;
    }
    // The script's switch to the later content is taken: a refused one
    // leaves the arena the first reaper.
    EXPECT_EQ(At(r, "'PlayingDLC' global variable must be"), std::string::npos) << r.log;
    const size_t pressed = At(r, "Arena: Kestrel presses Reaper01\n");
    ASSERT_NE(pressed, std::string::npos) << r.log;
    EXPECT_NE(At(r, "Arena: Reaper01 plays Attack\n"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena: Reaper01 plays Attackb\n", pressed), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Arena: Reaper01 fights in colour 1\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "is not built"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The mandrake, set down behind Kestrel, sinks and rises in front of him
// behind its joker, off the arena's web; the stone idol stomps or throws.
TEST_F(ProgramRun, ArenaMandrakeSinksAndRisesAndTheIdolAttacks) {
    const FrameRateOf rate(kFineFrameRate);
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"Mandrake,StoneIdol\")]]) "
                             "Game.LoadLevel(\"Levels/Arena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, 40.0);
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"Arena: fight Mandrake, StoneIdol\n", "Arena: Mandrake01 (Mandrake) enters, life 150\n",
                          "Arena: StoneIdol01 (StoneIdol) enters, life 600\n",
                          "Arena hook: Mandrake.MandrakeJokerCreated(Joker)\n"})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    const std::vector<std::string> mandrake = ArenaPlays(r, "Mandrake01");
    const auto sinks = std::find(mandrake.begin(), mandrake.end(), "Disappear");
    ASSERT_NE(sinks, mandrake.end()) << r.log;
    EXPECT_NE(std::find(sinks, mandrake.end(), "Appear"), mandrake.end()) << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "StoneIdol01"), {"Stomp", "Throw"})) << r.log;
    // The web Kestrel is set before covers most of the ground in front of
    // him: points found on it are refused, and the mandrake rises beside it,
    // never on it (the patch spans x -2000..-1000, z -2750..-2000).
    EXPECT_NE(At(r, "Mandrake Mandrake01: no surfacing on WEB_EQ at ("), std::string::npos) << r.log;
    const std::string rises = "Arena: Mandrake01 rises at (";
    int risings = 0;
    for (size_t at = r.log.find(rises); at != std::string::npos; at = r.log.find(rises, at + 1)) {
        float x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(r.log.c_str() + at + rises.size(), "%f, %f, %f", &x, &y, &z), 3) << r.log;
        EXPECT_FALSE(x >= -2000 && x <= -1000 && z >= -2750 && z <= -2000) << x << ", " << z << "\n" << r.log;
        ++risings;
    }
    EXPECT_GT(risings, 0) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The crawlers: two creeping corpses, told shortly before their time is up,
// crawl into the arena's coffins or die of age; the creeping coffin loses a
// leg to Kestrel's blows and then collapses. The corpses share one attack
// turn, so the one waiting side-steps or takes its pose in its idle chase.
TEST_F(ProgramRun, ArenaCreepingCorpsesAgeAndTheCoffinCollapses) {
    RunResult r = RunArena(game, "CreepingCorpse,CreepingCorpse,CreepingCoffin",
                           {"Arena: fight over", "AI: CreepingCoffin01 side-steps "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // Waiting for its turn, the coffin side-steps in its idle chase.
    EXPECT_NE(At(r, "AI: CreepingCoffin01 side-steps "), std::string::npos) << r.log;
    const size_t over = At(r, "Arena: fight over after ");
    bool stepped = false, posed = false;
    for (const char* corpse : {"CreepingCorpse01", "CreepingCorpse02"}) {
        const std::string ai = std::string("AI: ") + corpse;
        stepped = stepped || r.log.rfind(ai + " side-steps ", over) != std::string::npos;
        posed = posed || r.log.rfind(ai + " takes its idle pose RelaxCombat in its idle chase\n", over) !=
                             std::string::npos;
    }
    EXPECT_TRUE(stepped || posed) << r.log;
    for (const char* line : {"Arena: fight CreepingCorpse, CreepingCorpse, CreepingCoffin\n",
                             "Arena: coffin ArenaCoffin01 at ", "Arena: CreepingCorpse01 (CreepingCorpse) enters",
                             "Arena: CreepingCoffin01 (CreepingCoffin) enters, life 100\n",
                             "Arena hook: CreepingCorpse.FXBeforeDeathAdvise(", "Arena: fight over after "})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    bool ended = false;
    for (const char* corpse : {"CreepingCorpse01", "CreepingCorpse02"})
        ended = ended || PlaysAnyOf(ArenaPlays(r, corpse), {"JumpInside", "DeathTime"});
    EXPECT_TRUE(ended) << r.log;
    // A leg first, then the collapse.
    const std::vector<std::string> coffin = ArenaPlays(r, "CreepingCoffin01");
    size_t leg = coffin.size(), collapse = coffin.size();
    for (size_t i = 0; i < coffin.size(); ++i) {
        if (leg == coffin.size() && coffin[i].rfind("HitHard", 0) == 0 && coffin[i].size() == 9)
            leg = i;
        if (leg < i && collapse == coffin.size() && coffin[i] == "HitDeath")
            collapse = i;
    }
    EXPECT_LT(leg, coffin.size()) << r.log;
    EXPECT_LT(collapse, coffin.size()) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Two vampire warriors: the first burns in the light round its start and,
// healed in the shade, ends its burning; the second flees to the secure
// spots while it holds the refuge.
TEST_F(ProgramRun, ArenaVampireWarriorsBurnHealAndFlee) {
    RunResult r = RunArena(game, "VampireWarrior,VampireWarrior", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"Arena: fight VampireWarrior, VampireWarrior\n",
                          "Arena: VampireWarrior01 (VampireWarrior) enters, life 100\n",
                          "Arena: VampireWarrior01 burns in the light\n",
                          "Arena hook: VampireWarrior.EndBurningFX(VampireWarrior01)\n", " holds the refuge\n",
                          "Arena: fight over after 40 s"})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    const size_t refuge = r.log.find(" holds the refuge\n");
    ASSERT_NE(refuge, std::string::npos) << r.log;
    const std::string after = r.log.substr(refuge);
    EXPECT_TRUE(after.find(" plays FleeDodge") != std::string::npos || after.find(" plays Run\n") != std::string::npos)
        << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The animated armour takes Kestrel's blows on its shield: below half of
// it the catch window is told, the fourth strong blow breaks it, and the
// armour fights on with its "Ns" actions.
TEST_F(ProgramRun, ArenaAnimatedArmourLosesItsShield) {
    RunResult r = RunArena(game, "AnimArmour", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"Arena: fight AnimArmour\n", "Arena: AnimArmour01 (AnimArmour) enters, life 1000\n",
                          "Arena: AnimArmour01 blocks Kestrel's blow\n",
                          "Arena hook: AnimArmour.OnCanCatchForShieldSwitch(AnimArmour01)",
                          "Arena: AnimArmour01 plays ShieldBroken\n", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    const std::vector<std::string> played = ArenaPlays(r, "AnimArmour01");
    const size_t broken = At(r, "Arena: AnimArmour01 plays ShieldBroken\n");
    EXPECT_NE(r.log.find("Arena: AnimArmour01 plays Ns", broken), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Two skeleton warriors: the second loses its shield 5 s in and fights on
// with its "Ns" actions; a twister spins at Kestrel, reaches him or another
// warrior, and ends.
TEST_F(ProgramRun, ArenaSkeletonWarriorsShieldAndTwister) {
    RunResult r = RunArena(game, "SkeletonWarrior,SkeletonWarrior", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"Arena: fight SkeletonWarrior, SkeletonWarrior\n",
                          "Arena: SkeletonWarrior01 (SkeletonWarrior) enters, life 1000\n",
                          "Arena: SkeletonWarrior02 plays ShieldBroken\n", " plays TwisterInit\n",
                          " plays Twister\n", "Arena hook: SkeletonWarrior.TwisterHit(", " plays TwisterEnd\n",
                          "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    const size_t broken = At(r, "Arena: SkeletonWarrior02 plays ShieldBroken\n");
    EXPECT_NE(r.log.find("Arena: SkeletonWarrior02 plays Ns", broken), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The later content's skeleton warrior, flame skeleton and sword master fight
// together: all three attack, the flame skeleton never spins, and the sword
// master's charge lights its sword for the flaming set.
TEST_F(ProgramRun, ArenaLaterSkeletonsAndSwordMasterCharge) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaDLC\", \"1\") "
                             "Game.CreateSaveVar(\"ArenaFight\", \"SkeletonWarrior,SkeletonFlame,SwordMaster\")]]) "
                             "Game.LoadLevel(\"Levels/Arena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* l : {"Arena: fight SkeletonWarrior, SkeletonFlame, SwordMaster\n",
                          "Arena: the later content plays\n",
                          "Arena: SkeletonFlame01 (SkeletonFlame) enters, life 1000\n", "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    const std::set<std::string> warriorAttacks = {"Attack", "Attack1", "AttackDash", "AttackAir", "BlockBreaker",
                                                  "TwisterInit"};
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "SkeletonWarrior01"), warriorAttacks)) << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "SkeletonFlame01"), warriorAttacks)) << r.log;
    EXPECT_EQ(At(r, "SkeletonFlame01 plays TwisterInit"), std::string::npos) << r.log;
    const size_t charge = At(r, "Arena: SwordMaster01 plays Charge\n");
    ASSERT_NE(charge, std::string::npos) << r.log;
    bool flaming = false;
    for (const char* a : {"Attackb\n", "Attack1b\n", "AttackThrust\n", "AttackWave\n"})
        flaming = flaming || r.log.find(std::string("Arena: SwordMaster01 plays ") + a, charge) != std::string::npos;
    EXPECT_TRUE(flaming) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The scarecrow spins its wheel or breaks Kestrel's dodges, and the level
// script deals the damage when it reaches him.
TEST_F(ProgramRun, ArenaScarecrowWheelsAndDodgeBreaks) {
    RunResult r = RunArena(game, "Scarecrow",
                           {"Arena: fight over", "AI: Scarecrow01 side-steps ", "AI: Scarecrow01 takes its idle pose "});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // Standing in its chase it side-steps and takes its combat poses.
    EXPECT_NE(At(r, "AI: Scarecrow01 side-steps "), std::string::npos) << r.log;
    EXPECT_NE(At(r, "AI: Scarecrow01 takes its idle pose RelaxCombat"), std::string::npos) << r.log;
    for (const char* l : {"Arena: fight Scarecrow\n", "Arena: Scarecrow01 (Scarecrow) enters, life 1000\n",
                          "Arena: fight over after "})
        EXPECT_NE(At(r, l), std::string::npos) << l << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "Scarecrow01"), {"AttackWheel", "DodgeBreaker"})) << r.log;
    EXPECT_NE(At(r, "Arena hook: Scarecrow.PerformDamageOn"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Three greater lycanthropes round Kestrel: they slap him while he is
// surrounded, the first walks to howl beside him, and the first death leaves
// the pack at its big-group size, so each survivor is told to shout.
TEST_F(ProgramRun, ArenaGreaterLycanthropesSurroundSlapAndShout) {
    RunResult r = RunArena(game, "LycanthropeGreater,LycanthropeGreater,LycanthropeGreater", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"Arena: fight LycanthropeGreater, LycanthropeGreater, LycanthropeGreater\n",
                             "Arena: LycanthropeGreater01 (LycanthropeGreater) enters, life 80\n",
                             "Arena: LycanthropeGreater01 goes to howl\n", "Arena: fight over after "})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    EXPECT_NE(At(r, " plays AttackSlap\n"), std::string::npos) << r.log;
    EXPECT_TRUE(PlaysAnyOf(ArenaPlays(r, "LycanthropeGreater01"), {"Howl"})) << r.log;
    const size_t death = r.log.find(" dies\n");
    ASSERT_NE(death, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena hook: LycanthropeGreater.ScheduleShout(", death), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The ogre in the arena: it turns to Kestrel, waits its first moment, then
// strikes with wave-1 palms or punches; its module switches its waves from
// the values it offers as Kestrel's blows bring its life down.
TEST_F(ProgramRun, ArenaOgreFightsInWaves) {
    RunResult r = RunArena(game, "Ogre", {"Arena: fight over"});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* line : {"Arena: fight Ogre\n", "Arena: Ogre01 (Ogre) enters, life 200\n",
                             "Arena: Kestrel strikes Ogre01\n", "Arena: Ogre01 CurrentWave 2\n"})
        EXPECT_NE(At(r, line), std::string::npos) << line << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    const std::vector<std::string> ogre = ArenaPlays(r, "Ogre01");
    EXPECT_TRUE(PlaysAnyOf(ogre, {"Wave1PalmLeft", "Wave1PalmRight", "Wave1DoublePalm", "Wave1PunchLeft",
                                  "Wave1PunchRight", "Wave1DoublePunch"}))
        << r.log;
    // Wave 1 comes first: its blows before the first change.
    const auto first = std::find_if(ogre.begin(), ogre.end(), [](const std::string& a) {
        return a.rfind("Wave1P", 0) == 0 || a.rfind("Wave1D", 0) == 0 || a.rfind("Wave2", 0) == 0;
    });
    ASSERT_NE(first, ogre.end()) << r.log;
    EXPECT_EQ(first->rfind("Wave1", 0), 0u) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// On OpenGL the arena's warg shows its rust brown where its entity projects:
// once it stands, the run's script turns the follow camera on it from 400
// units and logs the point it projects to, holding the world still.
TEST_F(ProgramRun, ArenaWargShowsItsBrownWhereItProjectsOnOpenGL) {
    std::ofstream(game + "/Levels/Arena/Scripts/Level.lua", std::ios::app) << R"(
local firstStep = init.ArenaFirstStep
function init.ArenaFirstStep()
    firstStep()
    Game.AddScheduledFunc(Game.GetTime() + 1.5, "wargframe", "init.WargFrame")
end
function init.WargFrame()
    local warg, cam = Game.GetEntity("WargGreat01"), Game.GetEntity("PlayerCam")
    if warg == nil or cam == nil then
        print("Frame: no warg")
        return
    end
    -- 400 units from it along the courtyard's -z, 60 above its middle, looking at it
    local p = warg.Pos
    cam:ForceCameraParams(p.x, p.y + 60, p.z - 400, math.deg(math.atan2(60, 400)), 0, 0, 60, 60, 0, 0)
    Game.AddScheduledFunc(Game.GetTime() + 0.05, "wargshot", "init.WargShot")
end
function init.WargShot()
    Game.Pause(true)
    local x, y = Scorer.Get2DPos(Game.GetEntity("WargGreat01").Pos)
    print(string.format("Frame: WargGreat01 at %.2f %.2f", x, y))
end
)";
    const std::string shot = home.Root() + "/warg.bmp";
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    // The warg is in view near 2.9 s of the frame clock; the frames before it are not drawn.
    ::setenv("DUSKMIRE_DRAW_FROM", "2.5", 1);
    RunResult r = RunArena(game, "WargGreat", {"Frame: WargGreat01 at "}, shot);
    ::unsetenv("DUSKMIRE_DRAW_FROM");
    ::unsetenv("DUSKMIRE_SCREEN");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    const size_t framed = At(r, "Frame: WargGreat01 at ");
    ASSERT_NE(framed, std::string::npos) << r.log;
    float vx = 0, vy = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + framed, "Frame: WargGreat01 at %f %f", &vx, &vy), 2) << r.log;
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
    // Rust brown: red over green over blue, lit enough to see.
    EXPECT_GT(red, 25) << px << "," << py << " rgb " << red << " " << green << " " << blue;
    EXPECT_GT(red, green) << px << "," << py << " rgb " << red << " " << green << " " << blue;
    EXPECT_GT(green, blue) << px << "," << py << " rgb " << red << " " << green << " " << blue;
    EXPECT_GT(red, 2 * blue) << px << "," << py << " rgb " << red << " " << green << " " << blue;
}

// On OpenGL the arena's ghoul shows its dark red where its body projects:
// once it feeds at its spot, standing still, the run's script turns the
// follow camera on it from 400 units and logs the point it projects to,
// holding the world still. Before that, 2.5 s into the fight, the player's
// own camera shows the ghoul and Kestrel.
TEST_F(ProgramRun, ArenaGhoulShowsItsDarkRedWhereItProjectsOnOpenGL) {
    std::ofstream(game + "/Levels/Arena/Scripts/Level.lua", std::ios::app) << R"(
local firstStep = init.ArenaFirstStep
function init.ArenaFirstStep()
    firstStep()
    Game.AddScheduledFunc(Game.GetTime() + 4, "ghoulframe", "init.GhoulFrame")
end
function init.GhoulFrame()
    local ghoul, cam = Game.GetEntity("Ghoul01"), Game.GetEntity("PlayerCam")
    if ghoul == nil or cam == nil then
        print("Frame: no ghoul")
        return
    end
    local p = ghoul.Pos
    cam:ForceCameraParams(p.x, p.y + 60, p.z - 400, math.deg(math.atan2(60, 400)), 0, 0, 60, 60, 0, 0)
    Game.AddScheduledFunc(Game.GetTime() + 0.05, "ghoulshot", "init.GhoulShot")
end
function init.GhoulShot()
    Game.Pause(true)
    local x, y = Scorer.Get2DPos(Game.GetEntity("Ghoul01").Pos)
    print(string.format("Frame: Ghoul01 at %.2f %.2f", x, y))
    Scorer.AddScheduledFunc(0, 1, "ghoulheld", "init.GhoulHeld")
end
function init.GhoulHeld()
    print("Frame: the ghoul held a second")
end
)";
    std::ofstream(game + "/Levels/Arena/Scripts/Level.lua", std::ios::app) << FightViewScript("Ghoul01", 2.5);
    const std::string shot = home.Root() + "/ghoul.bmp";
    ::setenv("DUSKMIRE_SCREEN", "800x450", 1);
    ::setenv("DUSKMIRE_SCREENSHOT_AT", FightViewShotTimes(12).c_str(), 1);
    RunResult r = RunArena(game, "Ghoul", {"Frame: the ghoul held a second\n"}, shot);
    ::unsetenv("DUSKMIRE_SCREENSHOT_AT");
    ::unsetenv("DUSKMIRE_SCREEN");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
    EXPECT_TRUE(FightViewShows(r, shot, "Ghoul01")) << r.log;
    const size_t framed = At(r, "Frame: Ghoul01 at ");
    ASSERT_NE(framed, std::string::npos) << r.log;
    float vx = 0, vy = 0;
    ASSERT_EQ(std::sscanf(r.log.c_str() + framed, "Frame: Ghoul01 at %f %f", &vx, &vy), 2) << r.log;
    // The first timed picture after the world stood still: the frame the run
    // ends on may be one it updated without drawing, older than the still.
    const std::string written = "screenshot written: " + home.Root() + "/ghoul-";
    const size_t still = r.log.find(written, framed);
    ASSERT_LT(still, r.log.find("Frame: the ghoul held a second\n")) << r.log;
    const size_t name = still + std::strlen("screenshot written: ");
    Shot s;
    ASSERT_TRUE(s.Read(r.log.substr(name, r.log.find(" (", name) - name))) << r.log;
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
    EXPECT_GT(red, 15) << px << "," << py << " rgb " << red << " " << green << " " << blue;
    EXPECT_GT(red, 2 * green) << px << "," << py << " rgb " << red << " " << green << " " << blue;
    EXPECT_GT(red, 2 * blue) << px << "," << py << " rgb " << red << " " << green << " " << blue;
}

// Two rag dolls: each "Vomit" makes a bug that steers after Kestrel, and a
// while in the first rag doll turns into its ball, whose hits reach the
// "RagDoll" hook module.
TEST_F(ProgramRun, ArenaRagDollsVomitBugsAndRollAsABall) {
    const FrameRateOf rate(kFineFrameRate);
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"RagDoll,RagDoll\")]]) "
                             "Game.LoadLevel(\"Levels/Arena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, 40.0, "",
                             {"Arena: RagDollBug1 plays ", "Arena: RagDoll01 turns into a ball",
                              "Arena hook: RagDoll.HitBallFX("});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    // Either doll may be the first to vomit: which one the draws decide.
    const size_t vomit = r.log.find(" plays Vomit\n", At(r, "Arena: fight RagDoll, RagDoll\n"));
    ASSERT_NE(vomit, std::string::npos) << r.log;
    const std::string doll = r.log.substr(r.log.rfind("Arena: ", vomit) + 7, 9);
    ASSERT_TRUE(doll == "RagDoll01" || doll == "RagDoll02") << doll << r.log;
    const std::string inOrder[] = {"Arena: fight RagDoll, RagDoll\n", "Arena: RagDoll01 (RagDoll) enters, life 200\n",
                                   "Arena: " + doll + " plays Vomit\n", "Arena: " + doll + " vomits\n",
                                   "Arena: RagDollBug1 (RagDollBugs) enters", "Arena: RagDollBug1 plays "};
    size_t last = 0;
    for (const std::string& l : inOrder) {
        const size_t at = r.log.find(l, last);
        ASSERT_NE(at, std::string::npos) << l << r.log;
        last = at;
    }
    const size_t ball = At(r, "Arena: RagDoll01 turns into a ball\n");
    ASSERT_NE(ball, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena hook: RagDoll.HitBallFX(", ball), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// A wall between a rag doll and Kestrel: once it has struck him in the open
// he steps behind the raised ledge. The doll goes round the ledge's near
// face, and where the ledge's corner still stands between them, its line to
// him blocked, it drops the attack it had chosen and vomits its bugs instead
// of swinging through the corner or running on; when he steps out into its
// sight again it attacks him.
TEST_F(ProgramRun, ArenaRagDollBehindAWallDropsItsAttackForItsBugs) {
    std::ofstream(game + "/Levels/Arena/Scripts/Level.lua", std::ios::app) << R"(
init.arena.spare = function(name) return true end
init.arena.fighterAt = function(behaviour, index) return V3D(300, 0, -1100) end
local firstStep = init.ArenaFirstStep
function init.ArenaFirstStep()
    firstStep()
    local kestrel = Game.GetEntity("Kestrel")
    kestrel.Pos = V3D(1300, kestrel.Pos.y, -1100)
    Game.AddScheduledFunc(Game.GetTime() + 0.05, "wallwatch", "init.WallWatch")
end
function init.WallWatch()
    local doll, kestrel = Game.GetEntity("RagDoll01"), Game.GetEntity("Kestrel")
    if doll == nil or kestrel == nil or doll.oActCtrl == nil then
        return
    end
    local action = doll.oActCtrl.Action or ""
    local attacking = string.sub(action, 1, 6) == "Attack"
    if init.wall == nil and init.struck and not attacking then
        init.wall = true
        kestrel.Pos = V3D(2100, kestrel.Pos.y, -1100)
        print("Fight: Kestrel steps behind the ledge")
    elseif init.wall and not init.vomited and action == "Vomit" then
        print(string.format("Fight: RagDoll01 vomits at x %.0f", doll.Pos.x))
    elseif init.wall and not init.open and init.vomited and action ~= "Vomit" then
        init.open = true
        kestrel.Pos = V3D(1100, kestrel.Pos.y, -1100)
        print("Fight: Kestrel steps out from behind the ledge")
    end
    init.struck = init.struck or attacking
    init.vomited = init.vomited or (init.wall and action == "Vomit")
    Game.AddScheduledFunc(Game.GetTime() + 0.05, "wallwatch", "init.WallWatch")
end
)";
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"RagDoll\")]]) "
                             "Game.LoadLevel(\"Levels/Arena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, 15.0);
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t behind = At(r, "Fight: Kestrel steps behind the ledge\n");
    const size_t out = At(r, "Fight: Kestrel steps out from behind the ledge\n");
    ASSERT_NE(behind, std::string::npos) << r.log;
    ASSERT_NE(out, std::string::npos) << r.log;
    const std::string walled = r.log.substr(behind, out - behind);
    ASSERT_NE(walled.find("Arena: RagDoll01 plays Vomit\n"), std::string::npos) << r.log;
    EXPECT_EQ(walled.find("Arena: RagDoll01 plays Attack"), std::string::npos) << r.log;
    // round the ledge's near face (x 1500), which it planned its way past
    const std::string vomitAt = "Fight: RagDoll01 vomits at x ";
    const size_t at = walled.find(vomitAt);
    ASSERT_NE(at, std::string::npos) << r.log;
    EXPECT_GT(std::stoi(walled.substr(at + vomitAt.size())), 1500) << r.log;
    EXPECT_EQ(At(r, "CreatePath"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena: RagDoll01 plays Attack", out), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The raised ledge between a ghoul and Kestrel from the start (he stands
// past its far face, x 1900): the ghoul plans its way round the ledge on the
// arena's floor graph, which is measured for its class, and strikes him from
// beside him instead of running into the ledge's near face (x 1500).
TEST_F(ProgramRun, ArenaGhoulGoesRoundTheLedgeToStrikeKestrel) {
    std::ofstream(game + "/Levels/Arena/Scripts/Level.lua", std::ios::app) << R"(
init.arena.spare = function(name) return true end
init.arena.fighterAt = function(behaviour, index) return V3D(300, 0, -1100) end
local firstStep = init.ArenaFirstStep
function init.ArenaFirstStep()
    firstStep()
    local kestrel = Game.GetEntity("Kestrel")
    kestrel.Pos = V3D(2100, kestrel.Pos.y, -1100)
    Game.AddScheduledFunc(Game.GetTime() + 0.05, "ledgewatch", "init.LedgeWatch")
end
function init.LedgeWatch()
    local ghoul = Game.GetEntity("Ghoul01")
    if ghoul == nil or ghoul.oActCtrl == nil then
        return
    end
    if string.sub(ghoul.oActCtrl.Action or "", 1, 6) == "Attack" then
        print(string.format("Fight: Ghoul01 strikes from x %.0f", ghoul.Pos.x))
        return
    end
    Game.AddScheduledFunc(Game.GetTime() + 0.05, "ledgewatch", "init.LedgeWatch")
end
)";
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"Ghoul\")]]) "
                             "Game.LoadLevel(\"Levels/Arena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, 25.0);
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const std::string strikesAt = "Fight: Ghoul01 strikes from x ";
    const size_t at = At(r, strikesAt);
    ASSERT_NE(at, std::string::npos) << r.log;
    EXPECT_GT(std::stoi(r.log.substr(at + strikesAt.size())), 1500) << r.log;
    EXPECT_NE(At(r, "Arena: Ghoul01 plays Attack"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "CreatePath"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// Three floating heads and a head: the heads appear, one is selected and
// announced while Kestrel keeps still, and its whip catch reaches the arena's
// "FloatingHeads" module, which answers it; the head takes its attack turns
// and side-steps between them.
TEST_F(ProgramRun, ArenaFloatingHeadsSelectCatchAndHeadsTakeTheirTurn) {
    // The head draws its side only twice in its idle chase, each a one in
    // four chance of its pose; on the fixture's seed 1 neither falls to the
    // pose, so the fight starts its draws from seed 3, as a player's may.
    std::ofstream(game + "/Levels/Arena/Scripts/Level.lua", std::ios::app) << R"(
local firstStep = init.ArenaFirstStep
function init.ArenaFirstStep()
    math.randomseed(3)
    firstStep()
end
)";
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", "
                             "\"FloatingHeads,FloatingHeads,FloatingHeads,Heads\")]]) Game.LoadLevel(\"Levels/Arena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "",
                             {"Arena hook: FloatingHeads.OnWhipFhCathInit(", " wins its catch\n",
                              "Arena hook: Heads.OnOrderToAttack(", "AI: Heads01 side-steps ",
                              "AI: Heads01 takes its idle pose "});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {"Arena: FloatingHeads01 (FloatingHeads) enters, life 100\n", " plays Appear\n",
                                   "Arena hook: FloatingHeads.OnSelectToAttack(FloatingHeads0",
                                   "Arena hook: FloatingHeads.OnWhipFhCathInit(FloatingHeads0", " wins its catch\n"};
    size_t last = 0;
    for (const char* l : inOrder) {
        const size_t at = r.log.find(l, last);
        ASSERT_NE(at, std::string::npos) << l << r.log;
        last = at;
    }
    const size_t select = At(r, "Arena hook: FloatingHeads.OnSelectToAttack(");
    ASSERT_NE(select, std::string::npos) << r.log;
    EXPECT_NE(r.log.find(", 1)\n", select), std::string::npos) << r.log;
    EXPECT_NE(At(r, "Arena hook: Heads.OnOrderToAttack(Heads01)"), std::string::npos) << r.log;
    // Between its turns the head side-steps and takes its combat pose in its idle chase.
    EXPECT_NE(At(r, "AI: Heads01 side-steps "), std::string::npos) << r.log;
    EXPECT_NE(At(r, "AI: Heads01 takes its idle pose RelaxCombat in its idle chase\n"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The archfiend at the arena's far end sends volleys of swamp spheres; a
// sphere touching Kestrel asks its "Archfiend" module to resolve the damage.
TEST_F(ProgramRun, ArenaArchfiendSendsSwampSpheresThatReachKestrel) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"SwampThing\")]]) "
                             "Game.LoadLevel(\"Levels/Arena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, 40.0, "", {"Arena hook: Archfiend.ResolvePlayerSphereDamage("});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t volley = At(r, "Arena: Archfiend01 sends its spheres\n");
    ASSERT_NE(volley, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Arena hook: Archfiend.ResolvePlayerSphereDamage(Archfiend01, ArchfiendSphere", volley),
              std::string::npos)
        << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The later content's boss with the attackers held from its entry (as a
// scene holds them): the team manager gives it no attack turn, yet two
// seconds into its chase it asks for its own attack and strikes.
TEST_F(ProgramRun, ArenaVizavoHeldFromAttackingStrikesTwoSecondsIntoItsChase) {
    std::ofstream(game + "/Levels/Arena/Scripts/Level.lua", std::ios::app) << R"(
init.arena.spare = function(name) return true end
local firstStep = init.ArenaFirstStep
function init.ArenaFirstStep()
    firstStep()
    AISpec.StopAllAttackers()
    print("Fight: the attackers are held")
    Game.AddScheduledFunc(Game.GetTime() + 1.9, "vizavoheld", "init.VizavoHeld")
end
function init.VizavoHeld()
    print("Fight: 1.9 s on")
end
)";
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"Vizavo\")]]) "
                             "Game.LoadLevel(\"Levels/Arena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, 8.0);
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const size_t held = At(r, "Fight: the attackers are held\n");
    const size_t on = At(r, "Fight: 1.9 s on\n");
    ASSERT_NE(held, std::string::npos) << r.log;
    ASSERT_NE(on, std::string::npos) << r.log;
    const char* const attacks[] = {"SwingMid", "DoubleSwingMid", "BladeMid", "CrusherShort", "StompShort",
                                   "SpearShort", "DashMove", "JumpInitMove"};
    const auto firstAttack = [&](size_t from) {
        size_t first = std::string::npos;
        for (const char* a : attacks)
            first = std::min(first, r.log.find(std::string("Arena: Vizavo01 plays ") + a, from));
        return first;
    };
    EXPECT_GT(firstAttack(held), on) << r.log;
    EXPECT_NE(firstAttack(on), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

// The later content's boss in the arena: its first pustule opens as it wakes
// and it taunts; blows take the pustule to its floor, where it breaks and the
// jump, the return to the arena's centre and the blind special follow; the
// special's end regenerates the pustule and the next one opens.
TEST_F(ProgramRun, ArenaVizavoBreaksAPustuleJumpsAndRegenerates) {
    const std::string line = "Game.Set(\"InitLuaLine\", [[Game.CreateSaveVar(\"ArenaFight\", \"Vizavo\")]]) "
                             "Game.LoadLevel(\"Levels/Arena\")";
    ::setenv("DUSKMIRE_CONSOLE", line.c_str(), 1);
    RunResult r = RunProgram(game, 0, kMaxRunSeconds, "", {"Arena: fight over"});
    ::unsetenv("DUSKMIRE_CONSOLE");
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const char* const inOrder[] = {"Arena: oArenaCenter at (",
                                   "Arena: Vizavo01 (Vizavo) enters",
                                   "Arena hook: Vizavo.MakeFirstPustuleVulnerable(Vizavo01)",
                                   "Arena: Vizavo01 plays TauntDodge",
                                   "Arena hook: Vizavo.SwitchVulnerableStage(1, 0)\n",
                                   "Arena: Vizavo01 plays PustuleHit1\n",
                                   "Arena: Vizavo01 plays SpecialJumpInit",
                                   "Arena: Vizavo01 plays JumpEndMove",
                                   "Arena: Vizavo01 plays SpecialCenterAppearL\n",
                                   "Arena: Vizavo01 plays SpecialBlindInit\n",
                                   "Arena: Vizavo01 plays PustuleRegeneration\n"};
    size_t last = 0;
    for (const char* l : inOrder) {
        const size_t at = r.log.find(l, last);
        ASSERT_NE(at, std::string::npos) << l << r.log;
        last = at;
    }
    // The regeneration brings the life back above the broken pustule's floor (900).
    int regenerated = 0;
    for (size_t at = r.log.find("Arena: Vizavo01 life ", last); at != std::string::npos;
         at = r.log.find("Arena: Vizavo01 life ", at + 1))
        regenerated = std::max(regenerated, std::atoi(r.log.c_str() + at + std::strlen("Arena: Vizavo01 life ")));
    EXPECT_GT(regenerated, 900) << r.log;
    // It attacks from its range tables.
    EXPECT_TRUE(
        PlaysAnyOf(ArenaPlays(r, "Vizavo01"),
                   {"CrusherShortL",   "CrusherShortR",   "StompShortL",      "StompShortR",      "SpearShortL",
                    "SpearShortR",     "BladeMidL",       "BladeMidR",        "SwingMidL",        "SwingMidR",
                    "DoubleSwingMidL", "DoubleSwingMidR", "CrusherShortL180", "CrusherShortR180", "StompShortL180",
                    "StompShortR180",  "SpearShortL180",  "SpearShortR180",   "DashMoveL",        "DashMoveR",
                    "JumpInitMoveL",   "JumpInitMoveR"}))
        << r.log;
    EXPECT_EQ(At(r, "has no AI of its kind"), std::string::npos) << r.log;
    EXPECT_EQ(At(r, "LUA ERROR"), std::string::npos) << r.log;
}

}  // namespace
