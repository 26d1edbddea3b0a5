// AI hearing: group throttling and impacts, the radius from the behaviour's
// section (a lower-case name makes an AI deaf), the exact edge, disabled AIs
// and other meta-teams, bad groups, a reaction that deletes teams, and the
// level reset.
#include "AI/Generic/AI.h"
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIHearing.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/LevelAIObjects.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Counts the sounds that reach an AI and lets a test run code in the middle of the notification.
// The count goes up before onHear runs, and the wipe in the deletion test depends on that order to
// recognise the AI that is hearing.
class ListeningAI : public cAI {
public:
    ListeningAI(cEntity* e, const char* behaviour) : cAI(e, nullptr, behaviour) {}
    bool OnChildEvent(int event, cAIComponent* child) override {
        if (event == EVENT_SOUND && !child)
            ++heard;
        // An empty std::function throws when called, so tests that set no reaction need this
        // check.
        if (onHear)
            onHear();
        return true;
    }
    int heard = 0;
    std::function<void()> onHear;
};

class HearingTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDebugSink(&HearingTest::Sink, this);
        world = new cWorld;
        SetWorld(world);
        for (const char* b : {"Guards", "Deaf", "Quiet"})
            cAIBehaviourManager::GetInstance()->CreateAIBehav(b);
        cAIBehavParamManager* p = cAIBehavParamManager::GetInstance();
        p->SetBehavParamValue("Guards", "HearingDetectionRadius", 100, 0, 1000);
        p->SetBehavParamValue("Deaf", "hearingDetectionRadius", 100, 0, 1000); // another name: deaf
        p->SetBehavParamValue("Quiet", "HearingDetectionRadius", 0, 0, 1000);
    }
    void TearDown() override {
        // Teams and managers go while the entities still exist, the behaviours after the world
        // whose AIs were made with them. The sink holds a pointer to this fixture, so it is
        // removed before the fixture dies, and last, so that messages from the steps before still
        // have a log.
        cAITeamList::Destroy();
        cAIHearingManager::Destroy();
        cAIBehavParamManager::Destroy();
        delete world;
        SetWorld(nullptr);
        cAIBehaviourManager::Destroy();
        SetDebugSink(nullptr, nullptr);
    }
    static void Sink(DebugChannel, const char* text, void* user) { static_cast<HearingTest*>(user)->log.push_back(text); }
    // Teams take members by name, so the entity is created and given its AI before it joins. The
    // test doesn't delete the returned AI.
    ListeningAI* Enemy(const char* name, const char* behaviour, float x, const char* team = "T",
                       const char* meta = "ENEMIES") {
        cEntity* e = world->CreateEntity(name, x, 0, 0, EntityType::WithLife);
        auto* ai = new ListeningAI(e, behaviour);
        e->SetAIChar(ai);
        cAITeamList::GetInstance()->AddMember(team, meta, name);
        return ai;
    }
    // Asks for the instance on each call, so it stays usable after the manager has been released.
    cAIHearingManager& H() { return *cAIHearingManager::GetInstance(); }
    cWorld* world = nullptr;
    std::vector<std::string> log;
};

TEST_F(HearingTest, WhoHears) {
    ListeningAI* edge = Enemy("Edge", "Guards", 150); // exactly radius + extra away
    ListeningAI* beyond = Enemy("Beyond", "Guards", 150.5f);
    ListeningAI* off = Enemy("Off", "Guards", 0);
    ListeningAI* deaf = Enemy("Deaf", "Deaf", 0);
    ListeningAI* quiet = Enemy("Quiet", "Quiet", 0);
    ListeningAI* friendly = Enemy("Friend", "Guards", 0, "F", "FRIENDS");
    off->SetEnable(false);
    // Forced, because at time 0 the group's interval since the level start has not yet passed. The
    // edge is radius 100 + extra 50 = 150. Everyone but Edge and Beyond stands at the sound
    // itself, so distance can't be what keeps them from hearing.
    H().NotifySoundAt(V3D(0, 0, 0), 50, 0, true, "ENEMIES", 0);
    const struct {
        ListeningAI* ai;
        int heard;
    } cases[] = {{edge, 1}, {beyond, 0}, {off, 0}, {deaf, 0}, {quiet, 0}, {friendly, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.ai->heard, c.heard) << c.ai->EntityName();
}

TEST_F(HearingTest, GroupsThrottleSoundsAndImpacts) {
    ListeningAI* ai = Enemy("A", "Guards", 0);
    struct Step {
        const char* what;
        int group;
        bool force;
        float now;
        int heard; // total after the step
    };
    // The times depend on each other, so the order matters. The forced sound at 0.52 moves the
    // start of the interval: 0.8 is just 0.28 later and is ignored, though it is 0.49 after the
    // sound at 0.31. The impact at 1.4 comes 0.4 after the group 0 sound and fails; at 1.6 it is
    // 0.6 and passes. The last two groups are out of range, and even force doesn't let them
    // through.
    const Step steps[] = {
        {"sound", 2, false, 0.2f, 0},  // the level starts at 0: not yet past 0.3
        {"sound", 2, false, 0.31f, 1}, //
        {"sound", 2, false, 0.51f, 1}, // 0.2 s later: ignored
        {"sound", 2, true, 0.52f, 2},  // forced: passes and restarts the interval
        {"sound", 2, false, 0.8f, 2},  //
        {"sound", 0, false, 1.0f, 3},  //
        {"impact", 0, false, 1.4f, 3}, // group 0 blocks impacts for 0.5 s
        {"impact", 0, false, 1.6f, 4}, //
        {"sound", 0, false, 2.0f, 4},  // and impacts block group 0
        {"sound", 1, false, 2.0f, 5},  // other groups keep their own time
        {"sound", 3, true, 9.0f, 5},   {"sound", -1, true, 9.0f, 5},
    };
    for (const Step& s : steps) {
        // Impacts take no group argument; they share the time of group 0.
        if (std::string(s.what) == "impact")
            H().NotifyImpactAt(V3D(0, 0, 0), 0, V3D(1, 2, 3), s.force, "ENEMIES", s.now);
        else
            H().NotifySoundAt(V3D(0, 0, 0), 0, s.group, s.force, "ENEMIES", s.now);
        EXPECT_EQ(ai->heard, s.heard) << s.what << " " << s.group << " at " << s.now;
    }
    int bad = 0;
    // The sink records every channel, so only lines that match in full are counted.
    for (const std::string& l : log)
        bad += l == "Sound notification ignored: group id: 3; max group id: 2\n" ||
               l == "Sound notification ignored: group id: -1; max group id: 2\n";
    EXPECT_EQ(bad, 2);
}

TEST_F(HearingTest, AReactionThatDeletesTeamsReadsNothingFreed) {
    ListeningAI* first = Enemy("A", "Guards", 0, "T1");
    ListeningAI* second = Enemy("B", "Guards", 0, "T2");
    // Whoever hears first deletes every team and the other AI's entity.
    cWorld* w = world;
    auto wipe = [w] {
        cAITeamList::GetInstance()->DeleteAll();
        // The AI now hearing already has a count of 1 and is spared, since its own method is still
        // running. The other has 0 and is deleted while the notification is under way.
        for (const char* n : {"A", "B"})
            if (cEntity* e = w->FindEntity(n))
                if (static_cast<ListeningAI*>(AIOfEntity(e))->heard == 0)
                    delete e;
    };
    // Both get the same reaction, so the test doesn't depend on who hears first.
    first->onHear = wipe;
    second->onHear = wipe;
    H().NotifySoundAt(V3D(0, 0, 0), 0, 0, true, "ENEMIES", 0);
    EXPECT_EQ(cAITeamList::GetInstance()->GetNumMetaTeam("ENEMIES"), 0);
    // True when exactly one of the two entities is left, whichever it is.
    EXPECT_EQ(world->FindEntity("A") != nullptr, world->FindEntity("B") == nullptr);
}

TEST_F(HearingTest, TheLevelResetLeavesNoTeamSectionOrGroupTime) {
    Enemy("A", "Guards", 0);
    H().NotifySoundAt(V3D(0, 0, 0), 0, 1, false, "ENEMIES", 5);
    EXPECT_EQ(H().GetLastTime(1), 5.0f);
    ReleaseAITeamList();
    ReleaseHearingManager();
    ReleaseBehaviourParamManager();
    // These checks come before any GetInstance call, which would create the managers anew.
    EXPECT_FALSE(cAITeamList::Exists());
    EXPECT_FALSE(cAIHearingManager::Exists());
    EXPECT_FALSE(cAIBehavParamManager::Exists());
    // The world outlives the reset, so this AI must no longer point to its deleted team.
    EXPECT_EQ(AIOfEntity(world->FindEntity("A"))->GetTeam(), nullptr);
    // A new manager starts here, with the 5 seconds of group 1 forgotten.
    EXPECT_EQ(H().GetLastTime(1), 0.0f);
    EXPECT_EQ(cAITeamList::GetInstance()->GetNumMetaTeam("ENEMIES"), 0);
    EXPECT_EQ(cAIBehavParamManager::GetInstance()->GetBehavParamContainer("Guards"), nullptr);
}

} // namespace
