// The statistics manager: sampling at 1/30 s, the block, dodge, airborne,
// whip-combo and catchable tracking, ratios, gauntlet flags, time stamps,
// last choices, the action usage log and the reset's shared values.
#include "AI/AIWorldManagers.h"
#include "EnemyArena.h"
#include "Global/Gvar/Gvar.h"
#include "GvarTableCheck.h"

#include <cmath>

namespace {

class AIStatisticsTest : public EnemyArena {
protected:
    cAIStatisticsManager* Stats() { return cAIStatisticsManager::GetInstance(); }
    // Sampling passes of exactly t seconds each.
    void Passes(int n, float t) {
        for (int i = 0; i < n; ++i) {
            Stats()->TrackBlock(t);
            Stats()->SampleDodge(t);
            Stats()->SampleAirborne(t);
        }
    }
};

TEST_F(AIStatisticsTest, OnePassPerThirtiethOfASecondAndNoneWithoutThePlayer) {
    cAIStatisticsManager* s = Stats();
    Play(player, "WhipBlockComboALoop");
    s->Update(0.02f);
    EXPECT_FLOAT_EQ(s->whipComboTime, 0.0f);
    EXPECT_FLOAT_EQ(s->GetSampleClock(), 0.02f);
    s->Update(0.02f); // the clock reaches the period: one pass with the whole clock
    EXPECT_FLOAT_EQ(s->whipComboTime, 0.04f);
    EXPECT_FLOAT_EQ(s->GetSampleClock(), 0.0f);
    for (int i = 0; i < 30; ++i)
        s->Update(1.0f / 60.0f);
    EXPECT_NEAR(s->whipComboTime, 0.54f, 1e-4f);

    world->ClearAll();
    s->Update(1.0f);
    EXPECT_NEAR(s->whipComboTime, 0.54f, 1e-4f);
    EXPECT_FLOAT_EQ(s->GetSampleClock(), 0.0f);
}

TEST_F(AIStatisticsTest, TheWorldStepSamplesThroughTheInstalledHook) {
    InstallAIStatisticsHooks();
    Stats()->StartActionDebug();
    Steps(12); // 0.2 s of world time: one airborne sample
    AIStatisticsHooks() = sAIStatisticsHooks();
    ASSERT_NE(cAIStatisticsManager::PeekInstance(), nullptr);
    EXPECT_EQ(Stats()->GetAirborneSampleCount(), 1u);
    // The walking character's update logged the player's action.
    Stats()->DumpActionsLog();
    EXPECT_EQ(Count("-- Kestrel ---"), 1);
    EXPECT_EQ(Count("    Relax\n"), 1);
}

TEST_F(AIStatisticsTest, RapidBlockFlagFollowsTheTimeSinceTheLastBlockBegan) {
    cAIStatisticsManager* s = Stats();
    auto block = [&](bool on) {
        player->bBlocking = on;
        Play(player, on ? "Block" : "Relax");
    };
    block(true);
    Passes(1, 0.1f);
    EXPECT_FLOAT_EQ(s->blockTime, 0.1f);
    block(false);
    Passes(4, 0.1f); // the next block begins 0.5 s after the first
    block(true);
    Passes(1, 0.1f);
    EXPECT_TRUE(s->rapidBlock);
    block(false);
    Passes(6, 0.1f); // 0.7 s after
    block(true);
    Passes(1, 0.1f);
    EXPECT_FALSE(s->rapidBlock);

    // While not blocking the flag clears once 0.6 s have passed since the block began.
    block(false);
    Passes(4, 0.1f);
    block(true);
    Passes(1, 0.125f);
    ASSERT_TRUE(s->rapidBlock);
    block(false);
    Passes(4, 0.125f); // 0.5 s since the block began when the last check ran
    EXPECT_TRUE(s->rapidBlock);
    Passes(1, 0.125f);
    EXPECT_FALSE(s->rapidBlock);

    // The input alone, without an action that blocks, is no block.
    player->bBlocking = true;
    Passes(1, 0.1f);
    EXPECT_FLOAT_EQ(s->blockTime, 0.0f);
}

TEST_F(AIStatisticsTest, RatiosOverTheNewestSamples) {
    cAIStatisticsManager* s = Stats();
    EXPECT_TRUE(std::isnan(s->GetRecentRatio(5.0f))) << "no samples: 0/0";
    player->SetFalling(true, false);
    Play(player, "Jump");
    Passes(8, 0.15f);
    player->SetFalling(false, false);
    Passes(2, 0.15f);
    ASSERT_EQ(s->GetAirborneSampleCount(), 10u);
    struct Case {
        float count;
        float ratio;
    } cases[] = {{30.0f, 0.8f}, {2.9f, 0.0f}, {3.0f, 1.0f / 3.0f}, {10.0f, 0.8f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(s->GetRecentRatio(c.count), c.ratio) << c.count;

    // "Push" in the action is no airborne sample; the history holds 50.
    player->SetFalling(true, false);
    Play(player, "JumpPush");
    Passes(60, 0.15f);
    EXPECT_EQ(s->GetAirborneSampleCount(), 50u);
    EXPECT_FLOAT_EQ(s->GetRecentRatio(50.0f), 0.0f);

    cAIStatisticsManager::Destroy();
    s = Stats();
    Play(player, "WhipDodgeFront");
    for (int i = 0; i < 4; ++i)
        s->SampleDodge(0.25f);
    Play(player, "Relax");
    s->SampleDodge(0.5f);
    s->SampleDodge(0.5f);
    EXPECT_EQ(s->GetDodgeSampleCount(), 4u);
    EXPECT_FLOAT_EQ(s->GetRecentDodgeRatio(4), 0.5f);
    EXPECT_FLOAT_EQ(s->GetRecentDodgeRatio(2), 0.0f);
}

TEST_F(AIStatisticsTest, CatchableTimeStopsForMovesAndShowsItsLine) {
    cAIStatisticsManager* s = Stats();
    cIGvar* show = dynamic_cast<cIGvar*>(FindGvar("ShowInfoCatchPlayerAI"));
    ASSERT_NE(show, nullptr);
    show->SetValue(1);
    Play(player, "Idle");
    s->TrackCatchable(0.1f);
    s->TrackCatchable(0.1f);
    EXPECT_FLOAT_EQ(s->catchableTime, 0.2f);
    Play(player, "WhipDodgeBack");
    s->TrackCatchable(0.1f);
    EXPECT_FLOAT_EQ(s->catchableTime, 0.0f);
    show->SetValue(0);
    EXPECT_EQ(Count("PLAYER ENABLE TO CATCH: Time: 0.2"), 1);
    EXPECT_EQ(Count("PLAYER NOT ENABLE TO CATCH\n"), 1);
}

// Each moving, dodging or hit action word and falling restart the catchable
// time; standing and attacking let it grow. Its switch is a command setting.
TEST_F(AIStatisticsTest, CatchableTimeByActionWordAndFall) {
    const GvarRow rows[] = {{"ShowInfoCatchPlayerAI", GVAR_TYPE_INT, GV_COMMAND, "0"}};
    CheckGvarTable(rows);
    EXPECT_STREQ(static_cast<cGvar*>(FindGvar("ShowInfoCatchPlayerAI"))->GetDescriptor(),
                 "0 = No Show, 1 = Show Inf. Catch To Player");
    cActClass* k = player->GetActCtrl()->GetActClass();
    struct Case {
        const char* action;
        bool falling;
        bool grows;
    } cases[] = {{"Relax", false, true},       {"WhipAttack", false, true},  {"Walk", false, false},
                 {"RunFast", false, false},    {"SprintEnd", false, false},  {"WhipDodgeBack", false, false},
                 {"WhipFhCatch", false, false}, {"HitMedFront", false, false}, {"Relax", true, false}};
    cAIStatisticsManager* s = Stats();
    for (const Case& c : cases) {
        if (!k->FindAction(c.action))
            k->CreateAction(c.action);
        player->GetActCtrl()->PlayAction(c.action, true, 0.0f);
        ASSERT_STREQ(player->GetActCtrl()->GetChannelActionName(0), c.action);
        player->SetFalling(c.falling, false);
        s->catchableTime = 1.0f;
        s->TrackCatchable(0.25f);
        EXPECT_FLOAT_EQ(s->catchableTime, c.grows ? 1.25f : 0.0f) << c.action << (c.falling ? " falling" : "");
    }
    player->SetFalling(false, false);
    EXPECT_EQ(Count("CATCH"), 0) << "the lines only while the switch is on";
}

TEST_F(AIStatisticsTest, GauntletTimeStampsAndChoices) {
    cAIStatisticsManager* s = Stats();
    s->ResetGauntletHistory();
    EXPECT_FLOAT_EQ(s->GetGauntletRatio(), 0.33333334f);
    s->PushGauntletFlag(true);
    s->PushGauntletFlag(true);
    EXPECT_FLOAT_EQ(s->GetGauntletRatio(), 1.0f);
    s->PushGauntletFlag(false);
    EXPECT_FLOAT_EQ(s->GetGauntletRatio(), 2 * 0.33333334f);

    Steps(30);
    const float first = GetWorldTime();
    EXPECT_FLOAT_EQ(s->GetTimeStamp("Seen"), 0.0f);
    Steps(30);
    EXPECT_FLOAT_EQ(s->GetTimeStamp("Seen"), first);
    s->SetTimeStamp("Seen");
    EXPECT_FLOAT_EQ(s->GetTimeStamp("Seen"), GetWorldTime());
    EXPECT_FLOAT_EQ(s->GetTimeStamp("seen"), 0.0f) << "names are case-sensitive";

    EXPECT_EQ(s->GetLastChoice("LastAirAttackOgre").choice, -1);
    EXPECT_TRUE(s->GetLastChoice("LastAirAttackOgre").flag);
    s->SetLastChoice("LastAirAttackOgre", 2, false);
    EXPECT_EQ(s->GetLastChoice("LastAirAttackOgre").choice, 2);
    EXPECT_FALSE(s->GetLastChoice("LastAirAttackOgre").flag);
}

TEST_F(AIStatisticsTest, ResetReturnsSharedValuesButKeepsChoices) {
    cBGvar burning("IsKestrelBurning", true, 0, "");
    cBGvar inhibition("DoActionInhibition", true, 0, "");
    BuildGvarIndex();
    static int kinds = 0, minigames = 0;
    AddAIStatsResetHook(AI_STATS_RESET_KINDS, [] { ++kinds; });
    AddAIStatsResetHook(AI_STATS_RESET_MINIGAMES, [] { ++minigames; });
    cAIStatisticsManager* s = Stats();
    cWalkCharEntity* ogre = Walker("Ogre", nullptr, 100, 0, 0);
    s->SetMountedEntity(ogre);
    s->SetLastChoice("Key", 1, true);
    s->GetTimeStamp("Stamp");
    s->PushGauntletFlag(true);
    burning.SetValue(true);
    inhibition.SetValue(true);
    s->Reset();
    EXPECT_EQ(s->GetMountedEntity(), nullptr);
    EXPECT_FALSE(burning.GetValue());
    EXPECT_FALSE(inhibition.GetValue());
    EXPECT_FLOAT_EQ(s->GetGauntletRatio(), 0.0f);
    EXPECT_EQ(s->GetLastChoice("Key").choice, 1);
    EXPECT_EQ(kinds, 2); // construction and this reset
    EXPECT_EQ(minigames, 2);

    // A deleted mounted entity reads as none.
    s->SetMountedEntity(ogre);
    EXPECT_EQ(s->GetMountedEntity(), ogre);
    ogre->Delete();
    Steps(1);
    EXPECT_EQ(s->GetMountedEntity(), nullptr);

    // The level reset's release runs a reset even when none existed.
    cAIStatisticsManager::Destroy();
    burning.SetValue(true);
    ReleaseAIStatsManager();
    EXPECT_EQ(cAIStatisticsManager::PeekInstance(), nullptr);
    EXPECT_FALSE(burning.GetValue());
}

TEST_F(AIStatisticsTest, ActionLogRecordsInByteOrderAndDumpsUsedAndUnused) {
    cActClass* ogre = RegisterActClass("Ogre");
    for (const char* a : {"Relax", "Attack", "Block", "attack"})
        ogre->CreateAction(a);
    cAIStatisticsManager* s = Stats();
    s->LogActionUse("Ogre", "Attack"); // the log is off
    s->DumpActionsLog();
    EXPECT_EQ(Count("LOG DUMP"), 0) << "off: nothing printed";

    s->StartActionDebug();
    s->LogActionUse("Ogre", "Block");
    s->LogActionUse("Ogre", "Attack");
    s->StartActionDebug(); // keeps what was recorded
    s->LogActionUse("Ogre", "attack");
    s->LogActionUse("Kestrel", "Relax");
    const std::string longName(200, 'x');
    s->LogActionUse(longName.c_str(), "Relax");
    s->LogActionUse(longName.c_str(), "Walk");
    s->DumpActionsLog();
    std::vector<std::string> expected = {
        "-------------------------- ENEMY ACTIONS LOG DUMP START --------------------------\n",
        "-- Ogre ----------------------------------\n",
        "    Attack\n",
        "    Block\n",
        "-- unused actions by Ogre -------\n",
        "    Relax\n",
        "-- Kestrel ----------------------------------\n",
        "    Relax\n",
        "-- unused actions by Kestrel -------\n"};
    ASSERT_GE(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << i;
    for (const std::string& l : lines)
        EXPECT_LT(l.size(), 200u) << "report lines are bounded";
    const std::string cut = "-- " + std::string(127, 'x') + " ---";
    EXPECT_EQ(lines[lines.size() - 5].substr(0, cut.size()), cut) << "the long class name is cut to 127 bytes";
    EXPECT_EQ(lines.back(), "-------------------------- END OF ENEMY ACTIONS LOG DUMP --------------------------\n");
    EXPECT_FALSE(s->IsActionLogOn());

    // Used and unused of the player's class: every other action of the class is listed.
    EXPECT_EQ(Count("    Walk\n"), 2); // the long class's use and Kestrel's unused list
}

} // namespace
