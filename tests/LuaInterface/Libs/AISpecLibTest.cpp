// The "AISpec" library from Lua: the factory table and its refusals, the
// behaviour and team names, the per-kind attack settings and the team
// manager's calls.
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AITeam.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIFactory.h"
#include "AI/Specific/AIKestrel.h"
#include "AI/Specific/AILycanthropeLesser.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
#include "Actions/ActCtrl.h"
#include "Entities/CharacterNames.h"
#include "LibTestMachine.h"
#include "LuaInterface/Libs/AILib.h"
#include "World/EntityList.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cstring>

namespace {

// Tests how AISpec makes AIs by kind name, what its name getters return, and how attack settings,
// team calls and behaviours respond to scripts. A script call goes through the machine, and the
// test then looks at the entity's AI or at the global managers to see what really happened; the
// choice between two classes of one kind is tested on the C++ factory directly. Three walking
// characters and a barrel that cannot walk are made for each test. The managers outlive the world,
// so TearDown destroys them after it.
class AISpecLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = new cWorld;
        SetWorld(world);
        InstallWalkCharClass();
        cActClass* c = RegisterActClass("Beast");
        c->DefAction = c->CreateAction("Relax");
        for (const char* n : {"Kestrel", "Lycan", "Other"})
            static_cast<cWalkCharEntity*>(world->CreateEntity(n, 0, 0, 0, EntityType::WalkChar))->SetActClass("Beast");
        // Serves the refusals: it is a real entity, found by name, but not a walking character.
        world->CreateEntity("Barrel", 0, 0, 0, EntityType::WithLife);
        LuaInstallAILibraries();
        m.Start();
    }
    void TearDown() override {
        m.Stop();
        delete world;
        SetWorld(nullptr);
        cAITeamManager::Destroy();
        cAIAttackParamsTable::Destroy();
        cAIStatisticsManager::Destroy();
        cAIBehaviourManager::Destroy();
        UnregisterActClasses();
    }
    // Look the AI up again after each CreateAI, because that call can give the entity a new one.
    // The name must exist in the world, since the entity is used unchecked; the result is null
    // when its AI is not a cAI.
    cAI* AIOf(const char* name) { return dynamic_cast<cAI*>(world->FindEntity(name)->GetAIChar()); }
    cWorld* world = nullptr;
    LibTestMachine m;
};

TEST_F(AISpecLibTest, FactoryTable) {
    // Kind names compare without case; only 1 enables; the player's record stays disabled.
    EXPECT_EQ(m.Eval("AISpec.CreateAI('Lycan', 1, 'lycanthropelesser')"), "1");
    // An ASSERT, since the lines after it use the pointer. The cast proves that the lower-case
    // kind name led to the right class.
    ASSERT_NE(dynamic_cast<cAILycanthropeLesser*>(AIOf("Lycan")), nullptr);
    EXPECT_TRUE(AIOf("Lycan")->IsEnabled());
    // The AI is made all the same: a flag of 2 only leaves it disabled.
    EXPECT_EQ(m.Eval("AISpec.CreateAI('Other', 2, 'LycanthropeLesser')"), "1");
    EXPECT_FALSE(AIOf("Other")->IsEnabled());
    // The flag is 1 as for Lycan above, yet the AI stays disabled, so for this kind the flag does
    // not decide.
    EXPECT_EQ(m.Eval("AISpec.CreateAI('Kestrel', 1, 'Kestrel')"), "1");
    ASSERT_NE(dynamic_cast<cAIKestrel*>(AIOf("Kestrel")), nullptr);
    EXPECT_FALSE(AIOf("Kestrel")->IsEnabled());
    // Unknown kinds, team names, entities missing or not walking: nothing made.
    struct Refused {
        const char* call;
        const char* logged;
    } refused[] = {
        {"AISpec.CreateAI('Other', 1, 'Dragon')", "BEHAVIOUR AI NOT DEFINED: Dragon"},
        {"AISpec.CreateAI('Other', 1, 'ENEMIES')", "BEHAVIOUR AI NOT DEFINED: ENEMIES"},
        {"AISpec.CreateAI('Barrel', 1, 'LycanthropeLesser')", "Barrel is not a walking character"},
        {"AISpec.CreateAI('Nobody', 1, 'LycanthropeLesser')", ""},
    };
    for (const Refused& r : refused) {
        // The log is shared by all the rows. Without clearing it a message from an earlier row
        // could satisfy a later one.
        LibTestMachine::Log().clear();
        EXPECT_EQ(m.Eval(r.call), "") << r.call;
        EXPECT_TRUE(m.Logged(r.logged)) << r.call << "\n" << LibTestMachine::Log();
    }
    // Other got its AI from the accepted call further up, and the refused calls naming it must not
    // have removed it.
    EXPECT_NE(dynamic_cast<cAILycanthropeLesser*>(AIOf("Other")), nullptr) << "kept its AI";
    EXPECT_EQ(world->FindEntity("Barrel")->GetAIChar(), nullptr);
    // Wrong letters raise a script error and make nothing.
    EXPECT_NE(m.Run("AISpec.CreateAI('Other', 'LycanthropeLesser')"), "");
}

// Some kind names stand for two classes, and the level path or the DLC flag decides between them.
// The factory reports the chosen class name through its last argument. One request object is
// reused, so a field keeps its value from step to step until it is set again.
TEST_F(AISpecLibTest, TwoClassKindsChooseByFlagAndLevel) {
    const char* cls = nullptr;
    cEntity* e = world->FindEntity("Other");
    sCreateAIRequest r;
    // The odd capitals are deliberate: kind names are compared without case here as well.
    r.behaviour = "wargGREAT";
    r.levelPath = "Levels/Crypt";
    EXPECT_EQ(CreateAIFor(e, r, &cls), CREATE_AI_CREATED);
    EXPECT_STREQ(cls, "cAIWarg");
    // The only change is the level, and the class goes from cAIWarg to cAIWargGreat. The name is
    // in capitals, so the level is recognised without regard to case.
    r.levelPath = "Levels/1_1_BESIEGED_VILLAGE";
    EXPECT_EQ(CreateAIFor(e, r, &cls), CREATE_AI_CREATED);
    EXPECT_STREQ(cls, "cAIWargGreat");
    // A level path longer than the lower-cased copy's buffer is cut, not overrun.
    const std::string longPath = std::string(5000, 'x') + "1_1_besieged_village";
    r.levelPath = longPath.c_str();
    // Before this call cls still reads "cAIWargGreat" from the step above, so a call that left it
    // untouched would fail the next check.
    CreateAIFor(e, r, &cls);
    EXPECT_STREQ(cls, "cAIWarg");
    // Clears the long path so that in the remaining steps only the DLC flag makes the difference.
    r.levelPath = "";
    r.behaviour = "SwordMaster";
    r.playingDLC = true;
    EXPECT_EQ(CreateAIFor(e, r, &cls), CREATE_AI_CREATED);
    EXPECT_STREQ(cls, "cAISwordMasterDLC");
    r.behaviour = "Reaper";
    EXPECT_EQ(CreateAIFor(e, r, &cls), CREATE_AI_CREATED);
    EXPECT_STREQ(cls, "cAIReaperDLC");
    // The same kind again with only the flag turned off, which shows that the flag alone picks
    // between the two Reaper classes.
    r.playingDLC = false;
    EXPECT_EQ(CreateAIFor(e, r, &cls), CREATE_AI_CREATED);
    EXPECT_STREQ(cls, "cAIReaper");
}

TEST_F(AISpecLibTest, SeventyNameGetters) {
    int count = 0;
    const sAIKindName* names = AIKindNames(&count);
    // Pins the size of the table. Adding a kind means changing this number, the size check in the
    // next test and the list there.
    ASSERT_EQ(count, 70);
    // The getter's name comes from the table and is called through Lua, so this fails both for a
    // getter that was not registered and for one that returns another row's name.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(m.Eval(std::string("AISpec.") + names[i].getter + "()"), names[i].name) << names[i].getter;
    // A getter's name is not always built from the value: GetLegionNmBehavAI returns "Vizavo".
    // That is why the table stores the getter beside the name, and why no getter named after
    // Vizavo exists.
    EXPECT_EQ(m.Eval("AISpec.GetLegionNmBehavAI(), AISpec.GetVillager3NmBehavAI(), AISpec.GetPlayerMetaTeam()"),
              "Vizavo,Villager03,PLAYER_METATEAM");
    EXPECT_EQ(m.Eval("AISpec.GetVizavoNmBehavAI"), "nil");
}

// The seventy team and kind names by value, in the order the AI code lists
// them: each a constant of the shared header, a row of the getters' table and
// reachable from Lua through its getter.
TEST_F(AISpecLibTest, TeamAndKindNamesByValue) {
    const struct {
        // A reference, so the row looks at the shared constant itself and not at a copy.
        const CName& constant;
        const char* text;
    } rows[] = {
        {CN_ENEMIES, "ENEMIES"}, {CN_TrollSmall, "TrollSmall"}, {CN_TrollBig, "TrollBig"},
        {CN_TrollBigSwamp, "TrollBigSwamp"}, {CN_SwordMaster, "SwordMaster"}, {CN_WitchChild, "WitchChild"},
        {CN_CrowA, "CrowA"}, {CN_CrowB, "CrowB"}, {CN_CrowE, "CrowE"}, {CN_CrowF, "CrowF"},
        {CN_WargGreat, "WargGreat"}, {CN_Warthog, "Warthog"}, {CN_Ogre, "Ogre"}, {CN_Witch, "Witch"},
        {CN_Chupacabra, "Chupacabra"}, {CN_Goblin, "Goblin"}, {CN_SpiderGiant, "SpiderGiant"},
        {CN_LycanthropeLesser, "LycanthropeLesser"}, {CN_LycanthropeGreater, "LycanthropeGreater"},
        {CN_Ghoul, "Ghoul"}, {CN_GhoulDLC, "GhoulDLC"}, {CN_VampireWarrior, "VampireWarrior"},
        {CN_Darklord1, "Darklord1"}, {CN_Darklord1L, "Darklord1L"}, {CN_Gremlin, "Gremlin"},
        {CN_BlackKnight, "BlackKnight"}, {CN_SwampThing, "SwampThing"}, {CN_IceElemental, "IceElemental"},
        {CN_AnimArmour, "AnimArmour"}, {CN_EliteVampA, "EliteVampA"}, {CN_EliteVampB, "EliteVampB"},
        {CN_Mandrake, "Mandrake"}, {CN_Butcher, "Butcher"}, {CN_Bat, "Bat"}, {CN_BatB, "BatB"},
        {CN_BatC, "BatC"}, {CN_MechanicalM, "MechanicalM"}, {CN_StoneIdol, "StoneIdol"}, {CN_RagDoll, "RagDoll"},
        {CN_RagDollBugs, "RagDollBugs"}, {CN_Zombie, "Zombie"}, {CN_Darklord2, "Darklord2"},
        {CN_Darklord2V, "Darklord2V"}, {CN_GraveDigger, "GraveDigger"}, {CN_Reaper, "Reaper"},
        {CN_SilverWarrior, "SilverWarrior"}, {CN_Scarecrow, "Scarecrow"}, {CN_CreepingCoffin, "CreepingCoffin"},
        {CN_CreepingCorpse, "CreepingCorpse"}, {CN_Heads, "Heads"}, {CN_FloatingHeads, "FloatingHeads"},
        {CN_Necromancer, "Necromancer"}, {CN_Archfiend, "Archfiend"}, {CN_Rat, "Rat"}, {CN_Sapo, "Sapo"},
        {CN_Partridge, "Partridge"}, {CN_Sparrow, "Sparrow"}, {CN_SparrowB, "SparrowB"},
        {CN_SkeletonWarrior, "SkeletonWarrior"}, {CN_SkeletonFlame, "SkeletonFlame"}, {CN_Mirela, "Mirela"},
        {CN_Vizavo, "Vizavo"}, {CN_TeamPrevented, "TeamPrevented"}, {CN_PLAYER_METATEAM, "PLAYER_METATEAM"},
        {CN_Kestrel, "Kestrel"}, {CN_Fairy, "Fairy"}, {CN_Villager01, "Villager01"},
        {CN_Villager02, "Villager02"}, {CN_Villager03, "Villager03"}, {CN_Tarrin, "Tarrin"},
    };
    // Guards the list in this test: a row dropped by mistake would otherwise just go unchecked.
    ASSERT_EQ(sizeof(rows) / sizeof(rows[0]), 70u);
    int count = 0;
    const sAIKindName* names = AIKindNames(&count);
    for (const auto& row : rows) {
        EXPECT_STREQ(row.constant.c_str(), row.text);
        // The search is by exact text, case included, and gives the end of the table when nothing
        // matches.
        const sAIKindName* found = std::find_if(names, names + count, [&](const sAIKindName& n) {
            return std::strcmp(n.name, row.text) == 0;
        });
        // Has to stop the test on failure, because found->getter is read below and the end of the
        // table is no row.
        ASSERT_NE(found, names + count) << row.text;
        // Exactly one match per row. As the list and the table both have 70 entries and the texts
        // in the list all differ, the table can hold neither a repeated name nor one that is
        // missing from the list.
        EXPECT_EQ(std::count_if(names, names + count, [&](const sAIKindName& n) {
                      return std::strcmp(n.name, row.text) == 0;
                  }),
                  1)
            << row.text;
        EXPECT_EQ(m.Eval(std::string("AISpec.") + found->getter + "()"), row.text) << found->getter;
    }
    // The getters named by their own words rather than the kind's.
    EXPECT_EQ(m.Eval("AISpec.GetMetaTeamEnemies(), AISpec.GetPlayerMetaTeam(), AISpec.GetTeamPreventedNm(), "
                     "AISpec.GetArchfiendNmBehavAI(), AISpec.GetKestrelNmBehavAI(), AISpec.GetFairyNmBehavAI(), "
                     "AISpec.GetTarrinNmBehavAI(), AISpec.GetMirelaNmBehavAI(), AISpec.GetVillagerNmBehavAI(), "
                     "AISpec.GetVillager2NmBehavAI(), AISpec.GetBatNmBehavAI(), AISpec.GetRatNmBehavAI()"),
              "ENEMIES,PLAYER_METATEAM,TeamPrevented,Archfiend,Kestrel,Fairy,Tarrin,Mirela,Villager01,Villager02,"
              "Bat,Rat");
}

TEST_F(AISpecLibTest, AttackSettingsAndTeamManager) {
    // A kind without settings answers -1 for each value.
    EXPECT_EQ(m.Eval("AISpec.GetWeight('Lycan'), AISpec.GetTimeToWaitUntilNextAttack('Lycan')"), "-1,-1");
    // Setting a single value does not create the settings: the next read is still -1. SetupEnemy
    // has to come first.
    ASSERT_EQ(m.Run("AISpec.SetWeight('Lycan', 4)"), "");
    EXPECT_EQ(m.Eval("AISpec.GetWeight('Lycan')"), "-1");
    // After the name come the number of attackers, weight, longest sequence, big group threshold
    // and waiting time, in this order. The read below asks for them in the same order and gets 2,
    // 1, 3, 3 and 2.
    ASSERT_EQ(m.Run("AISpec.SetupEnemy('Lycan', 2, 1, 3, 3, 2.0)"), "");
    EXPECT_EQ(m.Eval("AISpec.GetMaxAttackers('Lycan'), AISpec.GetWeight('Lycan'), "
                     "AISpec.GetMaxSequenceOfAttacks('Lycan'), AISpec.GetBigGroupThreshold('Lycan'), "
                     "AISpec.GetTimeToWaitUntilNextAttack('Lycan')"),
              "2,1,3,3,2");
    ASSERT_EQ(m.Run("AISpec.SetWeight('Lycan', 4); AISpec.SetTimeToWaitUntilNextAttack('Lycan', 0.5)"), "");
    // These settings are found by exact case: 'lycan' reads -1 while 'Lycan' reads 4. The kind
    // names given to CreateAI ignore case.
    EXPECT_EQ(m.Eval("AISpec.GetWeight('lycan'), AISpec.GetWeight('Lycan'), "
                     "AISpec.GetTimeToWaitUntilNextAttack('Lycan')"),
              "-1,4,0.5");
    // A number that is not finite is refused.
    ASSERT_EQ(m.Run("AISpec.SetTimeToWaitUntilNextAttack('Lycan', 0/0)"), "");
    EXPECT_EQ(m.Eval("AISpec.GetTimeToWaitUntilNextAttack('Lycan')"), "0.5");

    cAITeamManager* teams = cAITeamManager::GetInstance();
    ASSERT_EQ(m.Run("AISpec.SetOptimalWeight(7)"), "");
    EXPECT_EQ(teams->GetOptimalWeight(), 7);
    EXPECT_FALSE(teams->IsAutomaticBudget());
    // A negative weight is a switch, not a value: it turns the automatic budget on and leaves the
    // stored 7 as it was. Setting 7 above had turned it off.
    ASSERT_EQ(m.Run("AISpec.SetOptimalWeight(-1)"), "");
    EXPECT_EQ(teams->GetOptimalWeight(), 7);
    EXPECT_TRUE(teams->IsAutomaticBudget());
    EXPECT_EQ(m.Eval("AISpec.AreAttackersStopped(), AISpec.AnyRegisteredAttacker()"), "0,0");
    // Stops are counted while there are candidates.
    ASSERT_EQ(m.Run("AISpec.CreateAIBehavSpec('LycanthropeLesser')"), "");
    // Makes an enabled enemy, so that there is a candidate when the stops are counted.
    ASSERT_EQ(m.Eval("AISpec.CreateAI('Lycan', 1, 'LycanthropeLesser')"), "1");
    // Two stops and one restore leave a count of 1, so the attackers are still stopped. The second
    // restore further down brings it to 0.
    ASSERT_EQ(m.Run("AISpec.StopAllAttackers(); AISpec.StopAllAttackers(); AISpec.RestoreAllAttackers()"), "");
    EXPECT_EQ(m.Eval("AISpec.AreAttackersStopped()"), "1") << "each stop needs its restore";
    ASSERT_EQ(m.Run("AISpec.RestoreAllAttackers()"), "");
    EXPECT_EQ(m.Eval("AISpec.AreAttackersStopped()"), "0");
}

TEST_F(AISpecLibTest, GroupMetaModeReachesActiveWalkingEnemiesOfTheList) {
    ASSERT_EQ(m.Eval("AISpec.CreateAI('Lycan', 0, 'LycanthropeLesser'), AISpec.CreateAI('Other', 0, "
                     "'LycanthropeLesser')"),
              "1,1");
    // The list is made first, because the two characters join it by name.
    cEntityList* list = world->CreateEntityList("Pack");
    ASSERT_NE(list, nullptr);
    world->FindEntity("Lycan")->SetEntityList("Pack");
    world->FindEntity("Other")->SetEntityList("Pack");
    // Both characters have the same kind of AI and are in the same list, so activity is the only
    // difference that can explain their different results below.
    world->FindEntity("Other")->SetActive(false);
    // The unknown list in the second call raises no error, so the whole chunk succeeds.
    ASSERT_EQ(m.Run("AISpec.SetGroupMetaMode('Pack', 1); AISpec.SetGroupMetaMode('NoList', 2)"), "");
    // Mode 1 shows up as AREA_IN on the active character, while the inactive one keeps AREA_NONE.
    // The AI itself was created with the flag 0, so being disabled does not keep the mode from
    // reaching it.
    EXPECT_EQ(static_cast<cAIEnemy*>(AIOf("Lycan"))->areaState, cAIEnemy::AREA_IN);
    EXPECT_EQ(static_cast<cAIEnemy*>(AIOf("Other"))->areaState, cAIEnemy::AREA_NONE);
}

// The specialised characters' behaviour is found by name in the behaviour
// table and keeps a character behaviour's members and handlers; other
// letters than a name give no behaviour.
TEST_F(AISpecLibTest, BehaviourSpecHasTheCharacterBehavioursMembers) {
    // Made by the manager directly, for comparison with the one made by the script. Both go
    // through the same loop, which shows that the special kind has lost nothing of the ordinary
    // one.
    cAIBehaviourManager::GetInstance()->CreateAIBehav("Plain");
    ASSERT_EQ(m.Run("s = AISpec.CreateAIBehavSpec('Sentry')"), "");
    cAIBehaviour* sentry = cAIBehaviourManager::GetInstance()->GetAIBehav("Sentry");
    ASSERT_NE(dynamic_cast<cAIBehaviourSpec*>(sentry), nullptr);
    EXPECT_EQ(m.Eval("s.Name"), "Sentry");
    for (const char* name : {"Sentry", "Plain"}) {
        SCOPED_TRACE(name);
        auto* b = dynamic_cast<cAICharBehaviour*>(cAIBehaviourManager::GetInstance()->GetAIBehav(name));
        ASSERT_NE(b, nullptr);
        // A new behaviour starts with a hearing radius of 400. Each name is a separate object, so
        // this also holds on the second pass, after the first one has been set to 750.
        EXPECT_FLOAT_EQ(b->hearingDetectionRadius, 400.0f);
        double radius = 750.0;
        // With true as the last argument the variable's value is written into the member; with
        // false, as further down, the member is read into the variable. The result says whether
        // the name is known.
        ASSERT_TRUE(b->AccessFloat("HearingDetectionRadius", &radius, true));
        EXPECT_FLOAT_EQ(b->hearingDetectionRadius, 750.0f);
        const char* handler = "Level.NoAmmo";
        ASSERT_TRUE(b->AccessString("OnWithoutAmmoEvent", &handler, true));
        const char* read = nullptr;
        ASSERT_TRUE(b->AccessString("OnWithoutAmmoEvent", &read, false));
        EXPECT_STREQ(read, "Level.NoAmmo");
    }
    // The same two members once more, now from Lua, where an assignment has to reach what
    // AccessFloat and AccessString reach.
    ASSERT_EQ(m.Run("s.HearingDetectionRadius = 900; s.OnWithoutAmmoEvent = 'Level.Out'"), "");
    EXPECT_EQ(m.Eval("s.HearingDetectionRadius, s.OnWithoutAmmoEvent"), "900,Level.Out");
    EXPECT_NE(m.Run("AISpec.CreateAIBehavSpec({})"), "");
    EXPECT_NE(m.Run("AISpec.CreateAIBehavSpec()"), "");
    // Still only 'Plain' and 'Sentry': the two calls with wrong arguments raised an error before
    // adding anything.
    EXPECT_EQ(cAIBehaviourManager::GetInstance()->GetCount(), 2);
}

TEST_F(AISpecLibTest, BehaviourSpecIsPushedOnceByName) {
    // The member is set to serve as a mark, by which the second call's result can be recognised as
    // the same behaviour.
    ASSERT_EQ(m.Run("b = AISpec.CreateAIBehavSpec('Pack'); b.OnGoToEndEvent = 'x.y'"), "");
    auto* b = cAIBehaviourManager::GetInstance()->GetAIBehav("Pack");
    ASSERT_NE(dynamic_cast<cAIBehaviourSpec*>(b), nullptr);
    // A second behaviour of the name is refused: the script gets the first.
    ASSERT_EQ(m.Run("c = AISpec.CreateAIBehavSpec('Pack')"), "");
    EXPECT_EQ(m.Eval("c.OnGoToEndEvent"), "x.y");
    // The manager still holds the very object from before, so the second call did not replace it
    // under the same name.
    EXPECT_EQ(cAIBehaviourManager::GetInstance()->GetAIBehav("Pack"), b);
}

} // namespace
