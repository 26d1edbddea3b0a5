// The crow flocks and bat swarms: flock trees and chains, their names and
// indices, catch sounds by state, index and limit, the steering states'
// speeds and masses, the V's slowing, the attack point and the fan, the
// swarm's spacing and slot angles, the perching flock's arrival and flinch,
// the bats' spreading, speed bonuses, path groups and clean-up, and the
// links that read as none once an entity is deleted. The script calls are
// Lua functions that log them.
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/GameHelper.h"
#include "AI/Specific/AIBats.h"
#include "AI/Specific/AICrowFlocks.h"
#include "AI/Specific/AIFactory.h"
#include "EnemyArena.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/LuaMachine.h"
#include "World/WorldServices.h"

#include <lua.hpp>

#include <cmath>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Fixture for the crow and bat tests. It replaces the script functions with Lua ones that write
// each call to a log, names one entity as the player and registers the six classes with their
// actions. Tests then build trees or chains and mostly drive the steering controls by hand,
// checking fields and the log.
class AIFlocksTest : public EnemyArena {
protected:
    // The base comes first, as the lines below use the player and the class registry of its arena.
    void SetUp() override {
        EnemyArena::SetUp();
        LuaStart();
        ASSERT_NE(GetLuaState(), nullptr);
        // Each dotted name is split into a table and a function, and both are made if needed. A
        // call adds its name, its arguments joined by spaces and a semicolon, as in
        // "CrowB.CatchSound BadCrow1;". The arguments must be strings or numbers, because
        // table.concat takes nothing else.
        Lua("calls = ''\n"
            "for _, f in ipairs({'CrowB.CatchSound', 'CrowB.ReleaseSound', 'CrowB.DoDamage', 'CrowE.CatchSound',\n"
            "    'CrowE.ReleaseSound', 'CrowF.OnElevate', 'CrowF.OnAllCrowsArrived', 'CrowF.PlaySound',\n"
            "    'SoundUtils.StopObjectSoundLoopByIndex', 'BatC.CatchSound', 'Bat.CatchSound', 'BatB.CatchSound',\n"
            "    'Bat.DoDamage', 'BatB.DoDamage', 'EliteVampA.OnSwarmArrived'}) do\n"
            "  local lib, fn = f:match('(%w+)%.(%w+)')\n"
            "  _G[lib] = _G[lib] or {}\n"
            "  _G[lib][fn] = function(...) calls = calls .. f .. ' ' .. table.concat({...}, ' ') .. ';' end\n"
            "end\n");
        // strcmp gives 0 for equal names, so "Kestrel" becomes player 0 and any other entity -1.
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        for (const char* cls : {"CrowB", "CrowE", "CrowF", "BatC", "Bat", "BatB"}) {
            cActClass* c = RegisterActClass(cls);
            c->DefAction = c->CreateAction("Fly");
            // The actions these tests play or look for, with "Fly" as the default.
            for (const char* a :
                 {"StaticFly", "StaticFly0", "StaticFly1", "FlyInit", "FlyEnd", "Relax", "Scare", "Scare0", "Scare1"})
                c->CreateAction(a);
            cAIBehaviourManager::GetInstance()->CreateAIBehav(cls);
        }
        // Far from the origin, where most tests place their creatures, so that the player does not
        // take part by chance.
        player->SetPosition(V3D(0, 0, 100000));
        // The counters are statics and keep their value from test to test; a leftover would use up
        // part of the catch limit.
        cAICrowB::catchCounter = 0;
        cAICrowE::catchCounter = 0;
    }
    // Puts the shared hooks back and drops the singletons the tests filled. Lua closes last, so
    // script calls made while the arena goes down still find a state.
    void TearDown() override {
        cAIBatC::onScreen = saveOnScreen;
        WorldServices().playerIndex = nullptr;
        cAIBehavParamManager::Destroy();
        cAITeamList::Destroy();
        EnemyArena::TearDown();
        LuaClose();
    }
    // Returns nothing because ASSERT_EQ needs a void function. On an error the message is on top
    // of the Lua stack.
    void Lua(const char* code) {
        lua_State* L = GetLuaState();
        ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    }
    // Returns the log and empties it, so each check sees just the calls since the last one. A
    // caller that drops the result uses it as a reset.
    std::string Calls() {
        lua_State* L = GetLuaState();
        lua_getglobal(L, "calls");
        // Copied into a string before the pop, because Lua may free its own text once the value
        // leaves the stack.
        std::string r = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        Lua("calls = ''");
        return r;
    }
    // Counts matches by moving on one character after each. Callers who need one exact call
    // include the closing semicolon.
    static int Occurrences(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    // Builds an AI of type T on a new walker and attaches it; the pointer returned is for looking,
    // and the tests never delete it themselves.
    template <class T> T* Make(const char* name, const char* cls, float x, float y, float z) {
        cWalkCharEntity* w = Walker(name, cls, x, y, z);
        auto* ai = new T(w, nullptr, cls);
        w->SetAIChar(ai);
        return ai;
    }
    // Calls a script method with the arguments fill writes, in the order it writes them. A null
    // fill still passes an argument record, which differs from passing none: without a record
    // CreateSons returns 1.
    static int Call(cAIComponent* ai, const char* method, const std::function<void(cScriptArgsWriter&)>& fill) {
        sArgCollection args{};
        cScriptArgsWriter w(&args);
        if (fill)
            fill(w);
        return ai->CallFunction(method, &args, nullptr);
    }
    // Lists a creature and all below it in the order ForSubtree visits them; several checks depend
    // on that order.
    template <class T> static std::vector<T*> Tree(T* root) {
        std::vector<T*> all;
        root->ForSubtree([&all](T* c) { all.push_back(c); });
        return all;
    }
    // A formation owned by the player with a spacing of 500, built but not yet steering.
    cAICrowB* Flock(int ranks, float height = 0.0f) {
        auto* root = Make<cAICrowB>("Flock", "CrowB", 0, 0, 0);
        root->CreateSons(ranks, 0, player, 500.0f, height);
        return root;
    }
    // Read when the fixture is constructed, before a test can replace the hook, so TearDown can
    // put it back.
    bool (*saveOnScreen)(const V3D&) = cAIBatC::onScreen;
};

// Crow flock in formation -------------------------------------------------------------

TEST_F(AIFlocksTest, FlockTreesByRanksNamesAndOwner) {
    // Each rank doubles the one before it, so n ranks hold 2^n - 1 crows: 1, 3, 7 and 15.
    struct Case {
        int ranks, crows;
    } cases[] = {{1, 1}, {2, 3}, {3, 7}, {4, 15}};
    for (const Case& c : cases) {
        // The name counter is shared and never reset here, so the test compares differences and
        // not fixed numbers.
        const int before = cAICrowB::nameCounter;
        cAICrowB* root = Flock(c.ranks);
        const auto all = Tree(root);
        EXPECT_EQ(int(all.size()), c.crows) << c.ranks;
        // One less than the crows, since the root keeps the name it was made with.
        EXPECT_EQ(cAICrowB::nameCounter - before, c.crows - 1);
        for (cAICrowB* crow : all) {
            EXPECT_EQ(crow->owner.Get(), player);
            EXPECT_EQ(crow->ranks, c.ranks);
            if (crow != root) {
                EXPECT_FALSE(crow->IsEnabled());
                // The offset may reach 0.35 of the spacing either way: 175 for a spacing of 500.
                EXPECT_LE(std::fabs(crow->heightOffset), 0.35f * 500.0f + 1e-3f);
                EXPECT_EQ(crow->rank, crow->FatherCrow()->rank + 1);
            }
        }
        if (c.ranks > 1) {
            // The left son is made first and so takes the next number after the counter's old
            // value.
            const std::string first = "BadCrow" + std::to_string(before + 1);
            EXPECT_EQ(root->LeftCrow()->GetEntity()->GetName(), first);
            EXPECT_TRUE(root->LeftCrow()->leftie);
            EXPECT_FALSE(root->RightCrow()->leftie);
        }
        // The root flies before its owner, ranks x spacing ahead (yaw 0 looks down +z here).
        EXPECT_NEAR(CreaturePosition(root->GetEntity()).z - CreaturePosition(player).z, 500.0f * float(c.ranks), 1e-2f);
        // One call on the root must queue the whole tree, not the root alone.
        Call(root, "SetToDelete", nullptr);
        for (cAICrowB* crow : all)
            EXPECT_TRUE(crow->GetEntity()->IsQueuedForDeletion());
        EXPECT_EQ(root->LeftCrow(), nullptr); // a deleted son reads as none at once
        // Carries out the deletions, so the next round does not build its flock beside the last
        // one.
        Steps(1);
    }
    // Without an owner nothing is built.
    auto* lone = Make<cAICrowB>("Lone", "CrowB", 0, 0, 0);
    // The refusal also leaves ranks at 0, so the crow does not claim a formation it lacks.
    lone->CreateSons(3, 0, nullptr, 500.0f, 0.0f);
    EXPECT_EQ(lone->LeftCrow(), nullptr);
    EXPECT_EQ(lone->ranks, 0);
    // The sons wake with the first steering state.
    cAICrowB* root = Flock(2);
    Call(root, "SetSteerState", [](cScriptArgsWriter& w) { w.WriteFloat(3.7f); });
    EXPECT_TRUE(root->LeftCrow()->IsEnabled());
    // The script passes 3.7 and the state is 3: the fraction is cut off, not rounded.
    EXPECT_EQ(root->RightCrow()->steerState, 3);
}

TEST_F(AIFlocksTest, FlockCatchSoundsByStateAndLimit) {
    cAICrowB* root = Flock(3);
    auto* cinematic = Walker("Scene", "CrowB", 0, 0, 0);
    // Three ranks hold 1, 2 and 4 crows. States 0 and 5 catch the last rank, 4 crows; state 1 the
    // middle rank, 2; states 2, 4 and 6 the first two ranks, 1 + 2 = 3; states 3 and 9 none. The
    // cinematic call has its own choice: 3 for states 0 and 1, none for 2 and 4.
    struct Case {
        int state;
        bool cinematic;
        int catches;
        int rank; // the rank every caught crow has, -1 for ranks 0 and 1
    } cases[] = {{0, false, 4, 2},  {5, false, 4, 2},  {1, false, 2, 1}, {2, false, 3, -1},
                 {4, false, 3, -1}, {6, false, 3, -1}, {3, false, 0, 0}, {9, false, 0, 0},
                 {0, true, 3, -1},  {1, true, 3, -1},  {2, true, 0, 0},  {4, true, 0, 0}};
    for (const Case& c : cases) {
        // Drops the calls logged by the round before.
        Calls();
        if (c.cinematic)
            Call(root, "SetCinematicSteerState", [&](cScriptArgsWriter& w) {
                // The state goes first and the object second; the method reads them by position.
                w.WriteFloat(float(c.state));
                w.WriteObject(cinematic);
            });
        else
            Call(root, "SetSteerState", [&](cScriptArgsWriter& w) { w.WriteFloat(float(c.state)); });
        int caught = 0;
        for (cAICrowB* crow : Tree(root))
            if (crow->caught) {
                ++caught;
                if (c.rank >= 0)
                    EXPECT_EQ(crow->rank, c.rank) << c.state;
                else
                    EXPECT_LE(crow->rank, 1) << c.state;
            }
        EXPECT_EQ(caught, c.catches) << c.state << " " << c.cinematic;
        // Three records must agree: the mark on each crow, the shared counter and the sounds asked
        // for. A mismatch would leave a sound that nobody releases.
        EXPECT_EQ(cAICrowB::catchCounter, c.catches);
        EXPECT_EQ(Occurrences(Calls(), "CrowB.CatchSound"), c.catches);
    }
    // Each change releases the crows caught before it.
    Call(root, "SetSteerState", [](cScriptArgsWriter& w) { w.WriteFloat(0); });
    Calls();
    // State 3 catches nothing, so the four releases are those of the last rank caught by state 0.
    Call(root, "SetSteerState", [](cScriptArgsWriter& w) { w.WriteFloat(3); });
    EXPECT_EQ(Occurrences(Calls(), "CrowB.ReleaseSound"), 4);
}

TEST_F(AIFlocksTest, FlockStatesSpeedsMassesAndTheVHold) {
    cAICrowB* root = Flock(3, 100.0f);
    auto* target = Walker("Prey", "CrowB", 3000, 0, 3000);
    // The attack states need a target; without one they give no force, as the end of this test
    // shows.
    root->SetTarget(target);
    root->SetSteerState(0);
    // The controls are made while the world steps, so they do not exist straight after the flock
    // is built.
    Steps(2);
    // State 2 is missing on purpose: its curve needs the set-up of the second attack, which
    // another test gives it.
    struct Case {
        int state;
        float rootSpeed, rootMass, leafSpeed, leafMass;
    } cases[] = {{0, 3800, 0.2f, 3800, 0.2f}, {1, 2500, 0.1f, 2500, 0.1f}, {3, 2000, 0.8f, 2000, 0.8f},
                 {4, 2000, 0.5f, 2000, 0.5f}, {5, 5000, 0.2f, 5000, 0.2f}, {6, 2000, 0.5f, 2000, 0.5f}};
    cAICrowB* leaf = root->LeftCrow()->LeftCrow();
    // Speeds are read from the controls below, so a missing one stops the test here and prints
    // which state the crow is in and which is pending.
    for (cAICrowB* crow : Tree(root))
        ASSERT_NE(crow->GetSteeringControl(), nullptr)
            << crow->rank << " " << crow->IsEnabled() << " "
            << (crow->GetStateController()->GetState() ? crow->GetStateController()->GetState()->GetDesc() : "none")
            << (crow->GetStateController()->GetPendingState() ? crow->GetStateController()->GetPendingState()->GetDesc()
                                                              : "-");
    for (const Case& c : cases) {
        root->SetSteerState(c.state);
        // Rank 0 goes to x 10000, rank 1 to 15000 and rank 2 to 20000, so no crow stands at its
        // slot, where it would slow down and spoil the speed check.
        for (cAICrowB* crow : Tree(root))
            crow->GetEntity()->SetPosition(V3D(float(crow->rank) * 5000.0f + 10000.0f, 0, 0));
        cAICrowBSteerCtrl* rc = root->GetSteeringControl();
        cAICrowBSteerCtrl* lc = leaf->GetSteeringControl();
        ASSERT_NE(rc, nullptr);
        ASSERT_NE(lc, nullptr);
        // Speed and mass are set as a side effect of computing the force, so the fields mean
        // nothing for this state until the call is made.
        const V3D rf = rc->ComputeSteering(0.016f);
        lc->ComputeSteering(0.016f);
        EXPECT_EQ(rc->maxSpeed, c.rootSpeed) << c.state;
        EXPECT_EQ(rc->mass, c.rootMass) << c.state;
        EXPECT_EQ(lc->maxSpeed, c.leafSpeed) << c.state;
        EXPECT_EQ(lc->mass, c.leafMass) << c.state;
        EXPECT_GT(rf.LengthSq(), 0.0f) << c.state;
    }
    // States outside 0 to 6 give zero force and leave speed and mass.
    root->SetSteerState(7);
    cAICrowBSteerCtrl* rc = root->GetSteeringControl();
    // A marker value: it must still be there after the call.
    rc->maxSpeed = 123.0f;
    EXPECT_EQ(rc->ComputeSteering(0.016f), V3D());
    EXPECT_EQ(rc->maxSpeed, 123.0f);
    // In the attack the son at its slot slows to 10 so that the V holds.
    root->SetSteerState(1);
    cAICrowB* son = root->LeftCrow();
    // The slots follow from where the root is now, and the root was moved above, so they have to
    // be worked out again before use.
    root->UpdateSonSlots();
    son->GetEntity()->SetPosition(root->leftSlot + V3D(30, 0, 0));
    son->GetSteeringControl()->ComputeSteering(0.016f);
    EXPECT_EQ(son->GetSteeringControl()->maxSpeed, 10.0f);
    EXPECT_EQ(son->GetSteeringControl()->damageRadius, 100.0f);
    // At 30 from its slot the son slowed to 10; at 60 it flies at the attack speed of 2500, so the
    // switch lies between the two.
    son->GetEntity()->SetPosition(root->leftSlot + V3D(60, 0, 0));
    son->GetSteeringControl()->ComputeSteering(0.016f);
    EXPECT_EQ(son->GetSteeringControl()->maxSpeed, 2500.0f);
    // Without a target the attack states give zero force.
    root->SetTarget(nullptr);
    EXPECT_EQ(son->GetSteeringControl()->ComputeSteering(0.016f), V3D());
    // The second attack has the same rule as the first: no target, no force.
    root->SetSteerState(2);
    EXPECT_EQ(leaf->GetSteeringControl()->ComputeSteering(0.016f), V3D());
}

TEST_F(AIFlocksTest, AttackPointFollowsThePlayerOnlyFromAfar) {
    cAICrowB* root = Flock(1);
    // The root does not move in this test, so all points are given relative to this one.
    const V3D at = CreaturePosition(root->GetEntity());
    player->SetPosition(at + V3D(0, 0, 1000));
    // The point lies 150 below the player's position. At a distance of 1000 it is still taken
    // anew.
    EXPECT_EQ(root->AttackPoint(), at + V3D(0, -150, 1000));
    player->SetPosition(at + V3D(0, 0, 600));
    EXPECT_EQ(root->AttackPoint(), at + V3D(0, -150, 1000)); // closer: the last point stays
    // Written directly, so no state change can touch the stored point; even at 2000 it must stay.
    root->steerState = 2;
    player->SetPosition(at + V3D(0, 0, 2000));
    EXPECT_EQ(root->AttackPoint(), at + V3D(0, -150, 1000)); // the second attack never moves it
}

// The crows of the last rank each get a curve past the owner, spread like a fan by a small angle
// from crow to crow.
TEST_F(AIFlocksTest, SecondAttackFansTheLastRank) {
    cAICrowB* root = Flock(3);
    auto* target = Walker("Prey", "CrowB", 0, 0, 101000);
    const V3D o = CreaturePosition(player);
    Call(root, "SetTargetAttack2", [&](cScriptArgsWriter& w) { w.WriteObject(target); });
    // The fan opens 0.78 rad to one side of the owner's yaw, wrapped so that it stays a normal
    // angle.
    const float start = CreatureWrapAngle(CreatureYaw(player) - 0.78f);
    // Each of the four crows in the last rank moves the shared angle on by 0.03, which makes 0.12
    // in all.
    EXPECT_NEAR(cAICrowB::fanAngle, start + 4 * 0.03f, 1e-5f);
    int k = 0;
    for (cAICrowB* crow : Tree(root)) {
        EXPECT_EQ(crow->target.Get(), target);
        // The other ranks get the target but no place in the fan.
        if (crow->rank != 2)
            continue;
        // k counts only last-rank crows, in tree order: the first has start, the fourth start +
        // 0.09.
        const float f = start + 0.03f * float(k++);
        // The curve starts 500 from the owner, opposite to the direction of f, and ends 1500 away
        // on the same line.
        EXPECT_NEAR(crow->curveStart.x - o.x, -500.0f * std::sin(f), 1e-2f);
        EXPECT_NEAR(crow->curveStart.z - o.z, -500.0f * std::cos(f), 1e-2f);
        EXPECT_NEAR(crow->curveEnd.x - o.x, -1500.0f * std::sin(f), 1e-1f);
    }
    // Shows that the checks above did run for a full last rank.
    EXPECT_EQ(k, 4);
    // The fan angle is shared: a second call starts anew from the owner's yaw.
    Call(root, "SetTargetAttack2", [&](cScriptArgsWriter& w) { w.WriteObject(target); });
    EXPECT_NEAR(cAICrowB::fanAngle, start + 4 * 0.03f, 1e-5f);
}

TEST_F(AIFlocksTest, FlockMembersAndRefusals) {
    cAICrowB* root = Flock(2);
    Steps(3);
    cBaseScriptType* o = nullptr;
    cAICrowB* son = root->LeftCrow();
    // The script sees the father's entity, not the AI object that holds the link.
    ASSERT_TRUE(son->AccessObject("oFather", &o, false));
    EXPECT_EQ(o, root->GetEntity());
    cHelperFPS point;
    o = &point;
    EXPECT_FALSE(son->AccessObject("oFather", &o, true)); // not an entity
    int state = 0;
    // "SteerState" can be read but not written here; scripts change it through SetSteerState,
    // which also handles waking and sounds.
    EXPECT_FALSE(son->AccessInt("SteerState", &state, true));
    double r = 40;
    // The value goes to the running control, so steps must have made one first.
    ASSERT_TRUE(root->AccessFloat("SteeringRadius", &r, true));
    EXPECT_EQ(root->GetSteeringControl()->radius, 40.0f);
    // Without an argument record the call is refused with 1.
    EXPECT_EQ(root->CallFunction("CreateSons", nullptr, nullptr), 1);
    // Hiding and showing go down the tree, so the son is checked and not the root.
    EXPECT_EQ(Call(root, "HideAll", nullptr), 0);
    EXPECT_FALSE(son->GetEntity()->IsActive());
    Call(root, "ShowAll", nullptr);
    EXPECT_TRUE(son->GetEntity()->IsActive());
}

// Crow swarm on a patrol path ---------------------------------------------------------

TEST_F(AIFlocksTest, SwarmSpacingSlotAnglesAndCatches) {
    auto* leader = Make<cAICrowE>("Swarm", "CrowE", 0, 0, 0);
    // The values in order are ranks, speed, spacing, slot angle and a last one of 0. Four ranks
    // give 15 crows.
    Call(leader, "CreateAttrezzoSwarm", [](cScriptArgsWriter& w) {
        for (float v : {4.0f, 600.0f, 200.0f, 0.3f, 0.0f})
            w.WriteFloat(v);
    });
    const auto all = Tree(leader);
    EXPECT_EQ(all.size(), 15u);
    int leftOdd = 0;
    for (cAICrowE* crow : all) {
        // The slot angle widens by 0.15 with each rank: 0.3 for the leader, 0.75 for rank 3.
        EXPECT_NEAR(crow->slotAngle, 0.3f + 0.15f * float(crow->rank), 1e-5f);
        // Each crow draws its own spacing, up to 50 to either side of the 200 asked for.
        EXPECT_GE(crow->spacing, 150.0f - 1e-3f);
        EXPECT_LE(crow->spacing, 250.0f + 1e-3f);
        // Caught are left sons on odd ranks: 1 of the 2 crows on rank 1 and 4 of the 8 on rank 3,
        // five in all.
        if (crow->leftie && crow->rank % 2 == 1) {
            ++leftOdd;
            EXPECT_TRUE(crow->caught);
        } else {
            EXPECT_FALSE(crow->caught);
        }
        if (cAICrowE* f = crow->FatherCrow()) {
            // rank x the crow's own drawn spacing from its father
            const float d =
                std::sqrt(CreatureDistanceSq(CreaturePosition(crow->GetEntity()), CreaturePosition(f->GetEntity())));
            // A crow on rank 2 that drew 210 stands 420 from its father, so the swarm opens
            // towards its end.
            EXPECT_NEAR(d, float(crow->rank) * crow->spacing, 1e-1f);
        }
    }
    EXPECT_EQ(leftOdd, 5);
    EXPECT_EQ(Occurrences(Calls(), "CrowE.CatchSound"), 5);
    // A six-rank swarm stops at the limit of 8.
    auto* big = Make<cAICrowE>("Big", "CrowE", 0, 0, 5000);
    big->CreateSwarm(6, 0, 600.0f, 200.0f, 0.3f, 50.0f);
    big->ReleaseAll();
    // Six ranks have 1 + 4 + 16 = 21 left crows on odd ranks, yet the shared counter stops at 8.
    // Releasing first makes this a fresh count for the swarm.
    big->CatchOddLeft();
    EXPECT_EQ(cAICrowE::catchCounter, 8);
}

// The leader takes its route from linked patrol points; when no point is left, it deletes the
// swarm.
TEST_F(AIFlocksTest, SwarmLeaderFliesTheChainAndIsDeletedAtItsEnd) {
    auto* leader = Make<cAICrowE>("Swarm", "CrowE", 0, 0, 0);
    leader->CreateSwarm(2, 0, 600.0f, 200.0f, 0.3f, 0.0f);
    cHelperFPS a, b;
    // 50 from the leader's start, so this point counts as reached at once.
    a.SetPosition(V3D(0, 0, 50));
    b.SetPosition(V3D(0, 0, 1000));
    // The second point has no successor, so the chain ends there.
    a.SetNextPatrolPoint(&b);
    cBaseScriptType* o = &a;
    ASSERT_TRUE(leader->AccessObject("oPatrolPoint", &o, true));
    // Neither null nor an entity is taken as a patrol point, and a refusal keeps the point set
    // before.
    o = nullptr;
    EXPECT_FALSE(leader->AccessObject("oPatrolPoint", &o, true));
    o = leader->GetEntity();
    EXPECT_FALSE(leader->AccessObject("oPatrolPoint", &o, true));
    Steps(3);
    ASSERT_NE(leader->GetSteeringControl(), nullptr);
    cAICrowESteerCtrl* c = leader->GetSteeringControl();
    EXPECT_NE(c->ComputeSteering(0.016f), V3D());
    EXPECT_EQ(leader->GetPatrolPoint(), &b); // within 100 of the first: on to the next
    EXPECT_EQ(c->maxSpeed, 600.0f);
    // The same condition as running off the end of the chain.
    leader->SetPatrolPoint(nullptr);
    // Fetched now, because links to a deleted crow read as none.
    cEntity* son = leader->LeftCrow()->GetEntity();
    // One call gives zero force and queues the whole swarm. The entities remain until the next
    // steps, so the pointers can still be asked below.
    EXPECT_EQ(c->ComputeSteering(0.016f), V3D());
    EXPECT_TRUE(leader->GetEntity()->IsQueuedForDeletion());
    EXPECT_TRUE(son->IsQueuedForDeletion());
    Steps(2);
    EXPECT_EQ(world->FindEntity("Swarm"), nullptr);
}

// Perching crow flock -----------------------------------------------------------------

TEST_F(AIFlocksTest, PerchingFlockNamesIndicesAndEnemySetUp) {
    // The name matters: the crows made below ask for names of the same form.
    auto* root = Make<cAICrowF>("Crow0", "CrowF", 0, 0, 0);
    EXPECT_EQ(Call(root, "CreateSons", nullptr), 0);
    cAICrowF* l = root->LeftCrow();
    cAICrowF* r = root->RightCrow();
    ASSERT_TRUE(l && r);
    // The sons sleep until a subtree operation wakes them.
    for (cAICrowF* son : {l, r, l->LeftCrow(), r->RightCrow()})
        EXPECT_FALSE(son->IsEnabled());
    const auto all = Tree(root);
    // CreateSons takes no arguments and builds three ranks: 1 + 2 + 4.
    ASSERT_EQ(all.size(), 7u);
    // Indices run depth first, so the left branch has 1 to 3 and the right one 4 to 6. Requested
    // names go by depth: both sons ask for "Crow0" and all four below them for "Crow1".
    struct Case {
        cAICrowF* crow;
        int index;
        const char* name;
    } cases[] = {{root, 0, "Crow0"},           {l, 1, "Crow0"}, {l->LeftCrow(), 2, "Crow1"},
                 {l->RightCrow(), 3, "Crow1"}, {r, 4, "Crow0"}, {r->LeftCrow(), 5, "Crow1"},
                 {r->RightCrow(), 6, "Crow1"}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.crow->index, c.index);
        // Compares the name asked for, since the world may give the entity another to keep names
        // unique.
        EXPECT_EQ(c.crow->requestedName, c.name) << c.index;
        EXPECT_EQ(c.crow->steerState, int(cAICrowF::LANDED));
        EXPECT_TRUE(c.crow->bInvulnerableToFairy && c.crow->bInvulnerableToBerserkFairy);
        // An enemy by description, but kept out of joint attacks.
        EXPECT_FALSE(c.crow->canJoinAttacks);
    }
    // Names stay unique in the world all the same.
    EXPECT_STRNE(l->GetEntity()->GetName(), r->GetEntity()->GetName());
    const char* desc = "ENEMY CHAR";
    EXPECT_TRUE(root->IsThisYourDesc(&desc));
    bool b = true;
    // A member name it does not know is refused and not answered with a default.
    EXPECT_FALSE(root->AccessBool("Anything", &b, false));
}

// Drives the root's control by hand from take-off to landing, placing the crow and its timer just
// before each change. States here are 0 rising, 1 flying to a post, 2 circling and 3 landing.
TEST_F(AIFlocksTest, PerchingFlockFliesBetweenPostsAndArrivesOnce) {
    auto* root = Make<cAICrowF>("Crow0", "CrowF", 0, 0, 0);
    root->CreateSons();
    auto* first = Walker("PostA", "CrowF", 0, 0, 2000);
    auto* second = Walker("PostB", "CrowF", 2000, 0, 0);
    // The first object is the post to fly to first, the second the one where the flock lands.
    Call(root, "GoTo", [&](cScriptArgsWriter& w) {
        w.WriteObject(first);
        w.WriteObject(second);
    });
    // Said once for the flock, not for each of its seven crows.
    EXPECT_EQ(Occurrences(Calls(), "CrowF.OnElevate Crow0;"), 1);
    for (cAICrowF* crow : Tree(root)) {
        EXPECT_EQ(crow->steerState, 0);
        EXPECT_TRUE(crow->IsEnabled());
        EXPECT_EQ(crow->post2.Get(), second);
    }
    // A state change inside a step takes effect at once, with its timer restarted.
    cAICrowFSteerCtrl* c = root->GetSteeringControl();
    ASSERT_NE(c, nullptr);
    // 0.99 + 0.02 = 1.01 passes the one second that state 0 lasts.
    c->stateTimer = 0.99f;
    c->ComputeSteering(0.02f);
    EXPECT_EQ(root->steerState, 1);
    // The root's change reaches the last rank in the same call.
    EXPECT_EQ(root->LeftCrow()->LeftCrow()->steerState, 1);
    EXPECT_EQ(c->stateTimer, 0.0f);
    // Speed and mass belong to the new state and show only after its first computation.
    c->ComputeSteering(0.016f);
    EXPECT_EQ(c->maxSpeed, 2000.0f);
    EXPECT_EQ(c->mass, 0.25f);
    // At the first post (+500 up): circle, then on to the second, circle and land.
    root->GetEntity()->SetPosition(V3D(0, 500, 1900));
    c->ComputeSteering(0.016f);
    EXPECT_EQ(root->steerState, 2);
    // Half a second ends the circling. At the first post the phase moves to 2 and the flock flies
    // on; at the second the same timer leads to landing.
    c->stateTimer = 0.6f;
    c->ComputeSteering(0.016f);
    EXPECT_EQ(c->postPhase, 2);
    EXPECT_EQ(root->steerState, 1);
    // The goal is 500 above the post, so 620 is 120 away: too far. 550 below is 50 away and counts
    // as arrived.
    root->GetEntity()->SetPosition(V3D(2000, 620, 0));
    c->ComputeSteering(0.016f);
    EXPECT_EQ(root->steerState, 1); // the second post wants 100
    root->GetEntity()->SetPosition(V3D(2000, 550, 0));
    c->ComputeSteering(0.016f);
    EXPECT_EQ(root->steerState, 2);
    c->stateTimer = 0.6f;
    c->ComputeSteering(0.016f);
    EXPECT_EQ(root->steerState, 3);
    EXPECT_EQ(Occurrences(Calls(), "CrowF.PlaySound Crow0 Landing"), 1);
    // Without perch nodes each crow lands where it is, on a quarter of its steps.
    int arrivals = 0;
    for (cAICrowF* crow : Tree(root)) {
        // A crow whose control has not been made yet gets one here, since its landing is driven by
        // hand.
        if (!crow->GetSteeringControl())
            crow->CreateSteeringControl();
        // The bound of 200 keeps a crow that never lands from hanging the test; the state check
        // after the loop reports it.
        for (int i = 0; i < 200 && crow->steerState != int(cAICrowF::LANDED); ++i)
            crow->GetSteeringControl()->ComputeSteering(0.016f);
        EXPECT_EQ(crow->steerState, int(cAICrowF::LANDED));
        // Calls empties the log each round, so no arrival is counted twice. The closing semicolon
        // keeps longer post names from matching.
        arrivals += Occurrences(Calls(), "CrowF.OnAllCrowsArrived PostB;");
    }
    // The script hears of the arrival once for the whole flock, not once for each crow.
    EXPECT_EQ(arrivals, 1);
    EXPECT_TRUE(root->AllArrived());
}

TEST_F(AIFlocksTest, LandedCrowFlinchesOnceForAPassingCrow) {
    // The flyer sits 100 away, well inside this distance of 500.
    cAIBehavParamManager::GetInstance()->SetBehavParamValue("CrowF", "ScareOtherCrowsDist", 500, 0, 5000);
    auto* landed = Make<cAICrowF>("Sitter", "CrowF", 0, 0, 0);
    auto* flyer = Make<cAICrowF>("Flyer", "CrowF", 100, 0, 0);
    // Both crows are put in one team list before the steps, so that the sitting crow can find the
    // other there.
    cAITeamList::GetInstance()->AddMember("Crows", "ENEMIES", "Sitter");
    cAITeamList::GetInstance()->AddMember("Crows", "ENEMIES", "Flyer");
    Steps(3);
    // Written directly: in flight by its state, while its place stays within reach.
    flyer->steerState = 1;
    cAICrowFSteerCtrl* c = landed->GetSteeringControl();
    ASSERT_NE(c, nullptr);
    c->scareTimer = 0.0f;
    // The timer goes to 0.4 here and to 0.6 with the next call, which passes 0.5, runs the check
    // and sets the timer back to 0.
    c->ApplyVelocity(0.4f);
    EXPECT_EQ(std::string(landed->GetChannel0Action()).find("Scare"), std::string::npos); // below 0.5: no check
    c->ApplyVelocity(0.2f);
    // The flinch has several variants, "Scare", "Scare0" and "Scare1", so the test looks for the
    // common part of the name.
    const std::string flinch = landed->GetChannel0Action();
    EXPECT_NE(flinch.find("Scare"), std::string::npos);
    EXPECT_EQ(c->scareTimer, 0.0f);
    // Already flinching: the animation is not restarted, whatever the draw.
    for (int i = 0; i < 5; ++i) {
        // Past the half second each time, so the check does run; five rounds give a wrong restart
        // more than one chance to pick another variant.
        c->scareTimer = 0.6f;
        c->ScareCheck(0.0f);
        EXPECT_EQ(flinch, landed->GetChannel0Action());
    }
    // A flyer landing (state 3) does not scare.
    flyer->steerState = 3;
    // Ends the flinch first, or the rule against restarting would hide the one tested here.
    landed->PlayAction("Relax");
    c->scareTimer = 0.6f;
    c->ScareCheck(0.0f);
    EXPECT_STREQ(landed->GetChannel0Action(), "Relax");
}

// Bat swarms --------------------------------------------------------------------------

TEST_F(AIFlocksTest, BatChainsSpreadFromAPointWithCatchSoundsByIndex) {
    auto* bat = Make<cAIBat>("Bat0", "Bat", 0, 0, 0);
    // The count comes first, then the owner; 16 includes the bat the call is made on.
    Call(bat, "CreateSons", [&](cScriptArgsWriter& w) {
        w.WriteFloat(16);
        w.WriteObject(player);
    });
    // Every third index asks for a sound until five have it, so Bat15 stays silent although 15 is
    // a multiple of three.
    EXPECT_EQ(Calls(), "Bat.CatchSound Bat0;Bat.CatchSound Bat3;Bat.CatchSound Bat6;Bat.CatchSound Bat9;"
                       "Bat.CatchSound Bat12;");
    std::vector<cAIBat*> chain;
    // The bats form a single linked chain and not a tree, so it is walked by NextBat.
    for (cAIBat* b = bat; b; b = b->NextBat())
        chain.push_back(b);
    ASSERT_EQ(chain.size(), 16u);
    EXPECT_STREQ(chain[15]->GetEntity()->GetName(), "Bat15");
    Call(bat, "LocateAllAt", [](cScriptArgsWriter& w) {
        w.WriteFloat(1000);
        w.WriteFloat(200);
        w.WriteFloat(0);
    });
    for (size_t i = 0; i < chain.size(); ++i) {
        const V3D p = CreaturePosition(chain[i]->GetEntity());
        // Bats stand on a circle of radius 50, each 0.39 rad on from the last, so 16 of them go
        // about once round. Bat 4 has 1.56 rad and lies near x 1050, z 0.
        const float a = 0.39f * float(i);
        EXPECT_NEAR(p.x, 1000.0f + 50.0f * std::sin(a), 1e-2f) << i;
        EXPECT_NEAR(p.z, 50.0f * std::cos(a), 1e-2f) << i;
        // The first bat is at the given height exactly; the others may differ by up to 100 times
        // their index.
        EXPECT_NEAR(p.y, 200.0f, 100.0f * float(i) + 1e-3f);
    }
    auto* hover = Make<cAIBatB>("BatB0", "BatB", 0, 0, 0);
    hover->CreateChain(0, player);
    EXPECT_EQ(Calls(), "BatB.CatchSound BatB0;BatB.CatchSound BatB3;BatB.CatchSound BatB6;");
    int n = 0;
    for (cAIBatB* b = hover; b; b = b->NextBat())
        ++n;
    // This kind makes 8 bats when no count is given, and indices 0, 3 and 6 ask for a sound.
    EXPECT_EQ(n, 8);
    Call(hover, "LocateAt", [](cScriptArgsWriter& w) {
        w.WriteFloat(0);
        w.WriteFloat(0);
        w.WriteFloat(500);
    });
    // Same angle step as above but a radius of 20; the point given also becomes the chain's home.
    EXPECT_NEAR(CreaturePosition(hover->NextBat()->GetEntity()).x, 20.0f * std::sin(0.39f), 1e-3f);
    EXPECT_EQ(hover->home, V3D(0, 0, 500));
}

TEST_F(AIFlocksTest, BatDiveBonusesGrowToTheCapAndTheInvokePointStaysWithoutAGoal) {
    auto* bat = Make<cAIBat>("Bat0", "Bat", 0, 0, 0);
    bat->CreateChain(0, player);
    std::vector<cAIBat*> chain;
    for (cAIBat* b = bat; b; b = b->NextBat())
        chain.push_back(b);
    Steps(3);
    // Each arriving bat raises itself and the bats behind it by 200.
    bat->invokePoint = V3D(0, 0, 0);
    for (cAIBat* b : chain) {
        // Diving, and 100 from the invoke point, which is near enough to count as arrived.
        b->steerState = 1;
        b->GetEntity()->SetPosition(V3D(0, 0, 100));
    }
    // Front to back matters: each arrival also raises the bats behind, so bat i has been raised i
    // + 1 times when its turn comes.
    for (size_t i = 0; i < chain.size(); ++i) {
        chain[i]->invokePoint = V3D();
        ASSERT_NE(chain[i]->GetSteeringControl(), nullptr);
        chain[i]->GetSteeringControl()->ComputeSteering(0.016f);
        EXPECT_EQ(chain[i]->steerState, 2);
        // The fourth bat has 800, the tenth reaches 2000, and later ones stay there.
        EXPECT_EQ(chain[i]->speedBonus, std::fmin(200.0f * float(i + 1), 2000.0f)) << i;
    }
    chain.back()->steerState = 1;
    // Out of reach of its point again, so this computation gives the dive speed, bonus included,
    // and not another arrival.
    chain.back()->GetEntity()->SetPosition(V3D(0, 0, 5000));
    chain.back()->GetSteeringControl()->ComputeSteering(0.016f);
    EXPECT_EQ(chain.back()->GetSteeringControl()->maxSpeed, 5000.0f);
    // No player and no defined point: the invoke point stays.
    auto* lone = Make<cAIBat>("Lone", "Bat", 0, 0, 0);
    // Marker values, to show whether the state change wrote the point.
    lone->invokePoint = V3D(7, 8, 9);
    WorldServices().playerIndex = nullptr;
    // Removes both ways of finding a player used here: the index hook and the player slot.
    world->SetPlayerSlot(0, nullptr);
    Call(lone, "SetSteerState", [](cScriptArgsWriter& w) { w.WriteFloat(1); });
    // The check applies only if no player can be found by any route; otherwise the point may
    // rightly move.
    if (!cAICharSpec::GetPlayerEntity()) {
        EXPECT_EQ(lone->invokePoint, V3D(7, 8, 9));
    }
    EXPECT_EQ(lone->steerState, 1);
    // A state without steering of its own: the force is zero, but a control still exists.
    lone->steerState = 5;
    Steps(3);
    ASSERT_NE(lone->GetSteeringControl(), nullptr);
    EXPECT_EQ(lone->GetSteeringControl()->ComputeSteering(0.016f), V3D());
}

TEST_F(AIFlocksTest, HoveringChainLeavesAndIsDeleted) {
    auto* bat = Make<cAIBatB>("BatB0", "BatB", 0, 0, 0);
    bat->CreateChain(0, player);
    Steps(3);
    Call(bat, "SetSteerState", [](cScriptArgsWriter& w) { w.WriteFloat(2); });
    cAIBatBSteerCtrl* c = bat->GetSteeringControl();
    ASSERT_NE(c, nullptr);
    // Leaving is a plain push upwards, the same wherever the bat is.
    EXPECT_EQ(c->ComputeSteering(0.016f), V3D(0, 400, 0));
    // Taken before the clean-up, since the links read as none afterwards.
    cEntity* last = bat->NextBat()->NextBat()->GetEntity();
    // Puts the timer at its end, so the next computation deletes the chain instead of waiting for
    // it.
    c->leaveTimer = 10.0f;
    c->ComputeSteering(0.016f);
    EXPECT_TRUE(last->IsQueuedForDeletion());
    EXPECT_EQ(bat->NextBat(), nullptr);
    Steps(2);
    EXPECT_EQ(world->FindEntity("BatB0"), nullptr);
    // The eighth and last bat: the clean-up must reach the chain's end.
    EXPECT_EQ(world->FindEntity("BatB7"), nullptr);
}

// Followers leave one by one when out of view, and the leader stays to delete them all. Its own
// list must therefore stay complete while the followers' lists shrink.
TEST_F(AIFlocksTest, PathGroupFollowersLeaveOutOfViewAndTheLeaderCleansUp) {
    // The hook is a plain function pointer, so its lambda may not capture; a static can be used
    // without that. It is set again below because it keeps its value if the test is repeated.
    static bool inView = true;
    cAIBatC::onScreen = [](const V3D&) { return inView; };
    inView = true;
    auto* leader = Make<cAIBatC>("BatLeader", "BatC", 0, 0, 0);
    cHelperFPS a, b;
    a.SetPosition(V3D(0, 0, 500));
    b.SetPosition(V3D(0, 0, 1000));
    a.SetNextPatrolPoint(&b);
    cBaseScriptType* o = &a;
    ASSERT_TRUE(leader->AccessObject("oPatrolPoint", &o, true));
    EXPECT_EQ(Call(leader, "CreateSons", nullptr), 0);
    // Every fourth index asks for a sound here: 0, 4, 8 and 12 of the 15 followers.
    EXPECT_EQ(Calls(), "BatC.CatchSound AttrezzoBat0;BatC.CatchSound AttrezzoBat4;BatC.CatchSound AttrezzoBat8;"
                       "BatC.CatchSound AttrezzoBat12;");
    ASSERT_EQ(leader->bats.GetCount(), 15u);
    EXPECT_EQ(leader->path.GetCount(), 2u);
    std::vector<cAIBatC*> followers;
    for (auto* n = leader->bats.GetFirst(); n; n = n->next) {
        followers.push_back(n->value);
        // Each follower holds the full list of bats and its own copy of the two path points, so
        // one that is done does not use up the others' path.
        EXPECT_EQ(n->value->bats.GetCount(), 15u);
        EXPECT_EQ(n->value->path.GetCount(), 2u);
        EXPECT_EQ(n->value->Leader(), leader);
    }
    EXPECT_TRUE(followers[0]->GetEntity()->IgnoresCollision());
    Steps(3);
    // The path done, a follower in view stays active: the group stays.
    for (cAIBatC* f : followers)
        while (!f->path.IsEmpty())
            f->path.PopFront();
    // A long stretch of steps in which a bat in view must not leave, although its path is empty.
    for (int i = 0; i < 200; ++i)
        Steps(1);
    for (cAIBatC* f : followers)
        EXPECT_TRUE(f->GetEntity()->IsActive());
    // Out of view for 2 s each leaves, out of every list; the leader then deletes them all.
    inView = false;
    cAIBatC* first = followers[0];
    cAIBatCSteerCtrl* c = first->GetSteeringControl();
    ASSERT_NE(c, nullptr);
    // 1.99 + 0.02 = 2.01 passes the two seconds out of view.
    c->offScreenTimer = 1.99f;
    c->ComputeSteering(0.02f);
    EXPECT_FALSE(first->GetEntity()->IsActive());
    EXPECT_EQ(leader->bats.GetCount(), 15u); // the leader keeps it until the clean-up
    for (cAIBatC* f : followers)
        if (f != first) {
            // The other followers drop the bat that left, 15 to 14, so they no longer steer by one
            // that is inactive.
            EXPECT_EQ(f->bats.GetCount(), 14u);
        }
    // Stops as soon as the leader is gone; 400 steps bound the wait.
    for (int i = 0; i < 400 && world->FindEntity("BatLeader"); ++i)
        Steps(1);
    // The leader (and its list) is gone once its entity is.
    int active = 0;
    // leader points to freed memory once its entity is gone, so its list is read only while the
    // world still finds the entity.
    if (world->FindEntity("BatLeader"))
        for (auto* n = leader->bats.GetFirst(); n; n = n->next)
            active += n->value->GetEntity()->IsActive();
    EXPECT_EQ(active, 0);
    EXPECT_EQ(world->FindEntity("BatLeader"), nullptr);
    EXPECT_EQ(world->FindEntity("AttrezzoBat14"), nullptr);
}

TEST_F(AIFlocksTest, PathGroupOnALoopedChainFliesItOnce) {
    auto* leader = Make<cAIBatC>("BatLeader", "BatC", 0, 0, 0);
    cHelperFPS a, b;
    a.SetNextPatrolPoint(&b);
    // The two points lead to each other. Collecting the path must stop at the first point seen
    // again, or CreateSons would never return.
    b.SetNextPatrolPoint(&a);
    cBaseScriptType* o = &a;
    ASSERT_TRUE(leader->AccessObject("oPatrolPoint", &o, true));
    leader->CreateSons();
    // Two points, each taken once, so the group flies the loop once and can then end.
    EXPECT_EQ(leader->path.GetCount(), 2u);
    EXPECT_EQ(leader->bats.GetCount(), 15u);
}

TEST_F(AIFlocksTest, FactoryRowsMakeTheFlockClasses) {
    // The behaviour name, also used as class and entity name, beside the description its AI must
    // give.
    const char* const kinds[][2] = {{"CrowB", "CROW B CHAR"}, {"CrowE", "CROW E CHAR"}, {"CrowF", "CROW F CHAR"},
                                    {"BatC", "BAT C CHAR"},   {"Bat", "BAT CHAR"},      {"BatB", "BAT B CHAR"}};
    for (const auto& k : kinds) {
        cWalkCharEntity* w = Walker(k[0], k[0], 0, 0, 0);
        sCreateAIRequest request;
        request.behaviour = k[0];
        ASSERT_EQ(CreateAIFor(w, request), CREATE_AI_CREATED) << k[0];
        auto* ai = dynamic_cast<cAI*>(w->GetAIChar());
        EXPECT_STREQ(ai->GetDesc(), k[1]);
        // Set as part of creation, before any step has run.
        EXPECT_TRUE(w->IgnoresCollision()) << k[0];
    }
}

// Each class runs its own control after a step; only the classes with steering
// states answer "SteerState", only the crows "oFather".
TEST_F(AIFlocksTest, FlockClassesRunTheirOwnControlAndAnswerTheirMembers) {
    // steerMembers says whether the class answers "SteerState", father whether it answers
    // "oFather". CrowE has a father but no steering states; Bat and BatB are the other way round.
    struct Case {
        const char* kind;
        const char* control;
        bool steerMembers, father;
    } cases[] = {
        {"CrowB", "CROW B STEERING CONTROL CHAR", true, true}, {"CrowE", "CROW E STEERING CONTROL CHAR", false, true},
        {"CrowF", "CROW F STEERING CONTROL CHAR", true, true}, {"BatC", "BAT C STEERING CONTROL CHAR", false, false},
        {"Bat", "BAT STEERING CONTROL CHAR", true, false},     {"BatB", "BAT B STEERING CONTROL CHAR", true, false}};
    for (const Case& c : cases) {
        cWalkCharEntity* w = Walker(c.kind, c.kind, 0, 0, 0);
        sCreateAIRequest request;
        request.behaviour = c.kind;
        ASSERT_EQ(CreateAIFor(w, request), CREATE_AI_CREATED) << c.kind;
        auto* ai = dynamic_cast<cAICharSpec*>(w->GetAIChar());
        ASSERT_NE(ai, nullptr) << c.kind;
        // The AI is enabled by hand so that the steps below run its state.
        ai->SetEnable(true);
        // A swarm leader without a patrol point deletes its swarm.
        cHelperFPS far;
        // Too far to be reached within two steps.
        far.SetPosition(V3D(0, 0, 50000));
        cBaseScriptType* point = &far;
        // The result is ignored, because some of these kinds have no such member and may refuse
        // it.
        ai->AccessObject("oPatrolPoint", &point, true);
        Steps(2);
        // The control is itself the running state, so its description shows which class's control
        // was made.
        const cAIComponent* state = ai->GetStateController()->GetState();
        ASSERT_NE(state, nullptr) << c.kind;
        EXPECT_STREQ(state->GetDesc(), c.control);
        int steerState = 7;
        double speed = 0;
        EXPECT_EQ(ai->AccessInt("SteerState", &steerState, false), c.steerMembers) << c.kind;
        EXPECT_TRUE(ai->AccessFloat("SteeringSpeed", &speed, false)) << c.kind; // the running control answers
        // Starts as the player, so the null expected below proves that a crow without a father
        // writes none.
        cBaseScriptType* father = player;
        EXPECT_EQ(ai->AccessObject("oFather", &father, false), c.father) << c.kind;
        if (c.father) {
            EXPECT_EQ(father, nullptr) << c.kind;
        }
    }
}

} // namespace
