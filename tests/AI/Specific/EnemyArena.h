// The arena every enemy test runs in: a world with a fixed step, the player
// "Kestrel" with an action class of the player's actions, a fixed random
// seed and the AI's silent log lines of each test.
#pragma once

#include "AI/Generic/AIBehaviour.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionTrack.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Gives each test a fresh world, made the current one before the player is created in it, and a
// fixed seed so that random draws repeat from run to run. Time moves only when a test calls for
// steps, and trace text from the AI gathers in `lines` for counting. Derived fixtures call this
// set-up first and this tear-down last, since their own objects live in this world.
class EnemyArena : public ::testing::Test {
protected:
    static constexpr float STEP = 1.0f / 60.0f;

    void SetUp() override {
        SRand(1234);
        SetDebugSink(&EnemyArena::Sink, this);
        SetDebugChannelOn(DEBUG_CH_AI_TRACE, true);
        world = new cWorld;
        SetWorld(world);
        InstallWalkCharClass();
        cActClass* k = RegisterActClass("Kestrel");
        k->DefAction = k->CreateAction("Relax");
        for (const char* a : {"Walk", "WhipDodgeFront", "WhipDodgeBack", "Block", "WhipBlockComboALoop", "JumpPush",
                              "Jump", "Idle", "TiredExplode"})
            k->CreateAction(a);
        k->FindAction("Block")->GetTracks().AddTrack("IsBlocking");
        player = Walker("Kestrel", "Kestrel");
    }
    void TearDown() override {
        // The world is deleted while it is still the current one and while behaviours and action
        // classes still exist, so destructors can reach all three. The sink goes last because it
        // holds a pointer to this fixture.
        cAIStatisticsManager::Destroy();
        delete world;
        SetWorld(nullptr);
        cAIBehaviourManager::Destroy();
        UnregisterActClasses();
        SetDebugChannelOn(DEBUG_CH_AI_TRACE, false);
        SetDebugSink(nullptr, nullptr);
    }
    static void Sink(DebugChannel channel, const char* text, void* user) {
        if (channel == DEBUG_CH_AI_TRACE)
            static_cast<EnemyArena*>(user)->lines.push_back(text);
    }
    // A null class name leaves the walker without an action class. If creation fails, the null
    // pointer is returned to the caller.
    cWalkCharEntity* Walker(const char* name, const char* cls, float x = 0, float y = 0, float z = 0) {
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name, x, y, z, EntityType::WalkChar));
        if (w && cls)
            w->SetActClass(cls);
        return w;
    }
    // A failed ASSERT leaves only this helper; the test that called it runs on, marked as failed.
    void Play(cWalkCharEntity* w, const char* action) {
        ASSERT_TRUE(w->GetActCtrl()->PlayAction(action, true, 0.0f)) << action;
    }
    // Advances the world clock by n fixed steps.
    void Steps(int n) {
        // Sixty steps make one second, so Steps(150) advances 2.5 seconds.
        for (int i = 0; i < n; ++i)
            world->Update(STEP);
    }
    // Counts lines, not occurrences: a line that holds the text twice adds one.
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& l : lines)
            n += l.find(text) != std::string::npos;
        return n;
    }

    cWorld* world = nullptr;
    cWalkCharEntity* player = nullptr;
    std::vector<std::string> lines;
};
