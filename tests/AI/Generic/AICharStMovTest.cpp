// The movement state: animation tests and control filters, turning,
// braking, paths without graphs, re-planning and the avoidance of other
// characters placed by the tests.
#include "AI/Generic/AIChar.h"
#include "AI/Generic/AICharStMov.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AStar.h"
#include "AI/Generic/NodesWorld2D.h"
#include "AITestUtil.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/DebugDraw.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "AI/Generic/AIObject/AIActionMove.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cfloat>
#include <cmath>
#include <string>

namespace {

const float kPi = 3.14159265358979f;

// A bare movement state that records the events it gets.
class TestMov : public cAICharStMov {
public:
    using cAICharStMov::cAICharStMov;
    bool OnChildEvent(int event, cAIComponent* child) override {
        events.push_back(event);
        (void)child;
        return true;
    }
    std::vector<int> events;
    void SetPath(const std::vector<PathPoint>& path, int current) {
        m_path = path;
        m_current = current;
        m_cursor = current;
    }
};

// The label event's arguments, as one line.
std::vector<std::string>& Labels() {
    static std::vector<std::string> labels;
    return labels;
}

void RecordLabel(cAbstractFile* args) {
    char name[64] = "";
    args->ReadString(name, sizeof(name));
    std::string line = name;
    for (int i = 0; i < 8; ++i) {
        float v = 0.0f;
        args->ReadFloat(&v);
        line += " " + std::to_string(int(std::lround(v * 10.0f)));
    }
    Labels().push_back(line);
}

NativeScriptFuncEntry g_labelEntry;
struct LabelRegistration {
    LabelRegistration() { RegisterNativeScriptFunc(&g_labelEntry, "TestLinkLabel", &RecordLabel); }
} g_labelRegistration;

class AICharStMovTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDebugSink(&AICharStMovTest::Sink, this);
        world = new cWorld;
        SetWorld(world);
        InstallWalkCharClass();
        cActClass* c = RegisterActClass("Guard");
        c->DefAction = c->CreateAction("Relax");
        const std::pair<const char*, int> actions[] = {
            {"Walk", 0},        {"DuckWalk", 0},        {"DuckRunEnd", 0},    {"DuckBackInit", 3},
            {"DuckAttack", 5},  {"DuckWalkInit", 3},    {"DuckRun", 9},       {"DuckTurn90Left", 0},
            {"DuckTurn90Right", 0}, {"DuckTurn180", 0}, {"DuckStrRight", 2},  {"Attack", 5},
            {"DuckTurnLeft", 0},
        };
        for (const auto& a : actions)
            c->CreateAction(a.first)->PriorityLevel = a.second;
    }
    void TearDown() override {
        delete mov;
        mov = nullptr;
        delete world;
        SetWorld(nullptr);
        CNodesWorld2D::Destroy();
        UnregisterActClasses();
        SetDebugSink(nullptr, nullptr);
    }
    static void Sink(DebugChannel, const char* text, void* user) {
        static_cast<AICharStMovTest*>(user)->lines.push_back(text);
    }
    cWalkCharEntity* Walker(const char* name, float x = 0, float y = 0, float z = 0) {
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name, x, y, z, EntityType::WalkChar));
        w->SetActClass("Guard");
        return w;
    }
    // The guard with its AI and an activated movement state.
    TestMov* Mover(float x = 0, float y = 0, float z = 0, bool duck = true) {
        guard = Walker("Guard", x, y, z);
        if (duck) {
            guard->isCrouch = true;
            guard->RebuildActionPrefix();
        }
        ai = new cAIChar(guard, nullptr, "");
        guard->SetAIChar(ai);
        mov = new TestMov(guard, nullptr);
        EXPECT_TRUE(mov->OnActivate());
        return mov;
    }
    void Play(const char* action) {
        if (std::string(guard->GetActCtrl()->GetChannelActionName(0)) != action) {
            ASSERT_TRUE(guard->GetActCtrl()->PlayAction(action, true, 0.0f)) << action;
        }
    }
    sWalkCharControl& Ctrl() { return guard->GetControl(); }
    // The view direction turned about the vertical axis (positive: to the right).
    V3D Turned(float angle) const {
        const V3D v = ai->GetViewDirection().Normalized();
        const float c = std::cos(angle), s = std::sin(angle);
        // right of (0,0,-1) is -x (left is view x up).
        return V3D(v.x * c + v.z * s, 0.0f, -v.x * s + v.z * c);
    }

    cWorld* world = nullptr;
    cWalkCharEntity* guard = nullptr;
    cAIChar* ai = nullptr;
    TestMov* mov = nullptr;
    std::vector<std::string> lines;
};

TEST_F(AICharStMovTest, AnimationNamesNeedThePrefixAndTheExactBase) {
    Mover();
    ASSERT_STREQ(guard->GetActionPrefix(), "Duck");
    const struct {
        const char* name;
        bool walk, run, end, locoEnd, turn, strafe;
    } cases[] = {
        {"DuckWalk", true, false, false, false, false, false},
        {"duckWalk", false, false, false, false, false, false},
        {"DuckWalkFast", false, false, false, false, false, false},
        {"DuckRunEnd", false, true, true, true, false, false},
        {"DuckStrLeftEnd", false, false, true, false, false, true},
        {"DuckTurn90Left", false, false, false, false, true, false},
        {"Walk", false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mov->IsWalkAnim(c.name), c.walk);
        EXPECT_EQ(mov->IsRunAnim(c.name), c.run);
        EXPECT_EQ(mov->IsEndAnim(c.name), c.end);
        EXPECT_EQ(mov->IsLocomotionEndAnim(c.name), c.locoEnd);
        EXPECT_EQ(mov->IsTurnInPlaceAnim(c.name), c.turn);
        EXPECT_EQ(mov->IsStrafeAnim(c.name), c.strafe);
    }
}

TEST_F(AICharStMovTest, TheWalkFilterWithdrawsWhatCannotPlay) {
    Mover();
    const struct {
        const char* running;
        float walk;
        float expected;
    } cases[] = {
        {"DuckRunEnd", 1.0f, 0.0f},   // an end animation
        {"DuckAttack", -1.0f, 0.0f},  // "BackInit" (3) is below the attack (5)
        {"DuckWalk", -1.0f, -1.0f},   // level 3 is not below 0
        {"DuckAttack", 0.5f, 0.0f},   // "WalkInit" (3) is below the attack
        {"DuckAttack", 1.0f, 1.0f},   // "Run" (9) takes over
        {"DuckTurn180", 1.0f, 0.0f},  // a turn in place
        {"DuckStrRight", 1.0f, 0.0f}, // a strafe
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.running) + " " + std::to_string(c.walk));
        Play(c.running);
        mov->m_prevWalk = 0.0f;
        Ctrl().Walk = c.walk;
        mov->FilterWalk();
        EXPECT_EQ(Ctrl().Walk, c.expected);
    }
    // Reversing since the last step withdraws the walk too.
    Play("DuckWalk");
    mov->m_prevWalk = 1.0f;
    Ctrl().Walk = -1.0f;
    mov->FilterWalk();
    EXPECT_EQ(Ctrl().Walk, 0.0f);
}

TEST_F(AICharStMovTest, StrafeIsBlockedByPriorityUnlessTheAvoidanceHoldsASide) {
    Mover();
    Play("DuckAttack");
    Ctrl().Str = 0.5f; // "StrRight" has level 2 < 5
    mov->FilterStrafe();
    EXPECT_EQ(Ctrl().Str, 0.0f);
    Ctrl().Str = 0.5f;
    mov->m_strafeSide = 1;
    mov->FilterStrafe();
    EXPECT_EQ(Ctrl().Str, 0.5f);
}

TEST_F(AICharStMovTest, TurnsInPlaceByAngleAndSide) {
    Mover();
    const struct {
        float degrees;
        bool turns;
        const char* action;
    } cases[] = {
        {60, false, nullptr},           {90, true, "DuckTurn90Right"}, {-90, true, "DuckTurn90Left"},
        {140, true, "DuckTurn180"},     {135, true, "DuckTurn180"},    {-140, true, "DuckTurn180"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        Play("DuckWalk");
        Ctrl().HRot = 0.3f;
        const V3D asked = Turned(c.degrees * kPi / 180.0f);
        EXPECT_EQ(mov->TryTurnInPlace(asked, 1.0f), c.turns);
        if (c.turns) {
            EXPECT_STREQ(guard->GetActCtrl()->GetChannelActionName(0), c.action);
            EXPECT_EQ(Ctrl().HRot, 0.0f);
        }
    }
    mov->TurnRules().noTurnInPlace = true;
    EXPECT_FALSE(mov->TryTurnInPlace(Turned(kPi), 1.0f));
}

// A turn on the spot under way is left to the steer (restarting it zeroed the
// turn values every step, and the body never came round), and none cuts into
// an action that moves or turns the body, except a turn step.
TEST_F(AICharStMovTest, NoTurnInPlaceOverARunningTurnOrABodyMovingAction) {
    Mover();
    const struct {
        const char* running;
        bool displacement, rotation, turns;
    } cases[] = {
        {"DuckTurn90Left", false, false, false}, {"DuckTurn180", false, false, false},
        {"DuckAttack", true, false, false},      {"DuckAttack", false, true, false},
        {"DuckTurnLeft", false, true, true},     {"DuckAttack", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.running) + (c.displacement ? " moving" : "") + (c.rotation ? " turning" : ""));
        Play("DuckWalk");
        Play(c.running);
        cAIActionMove* settings = guard->GetActClass()->FindAction(c.running)->GetAI();
        settings->bDisplacement = c.displacement;
        settings->bRot = c.rotation;
        Ctrl().HRot = 0.3f;
        EXPECT_EQ(mov->TryTurnInPlace(Turned(kPi / 2), 1.0f), c.turns);
        EXPECT_STREQ(guard->GetActCtrl()->GetChannelActionName(0), c.turns ? "DuckTurn90Right" : c.running);
        EXPECT_EQ(Ctrl().HRot, c.turns ? 0.0f : 0.3f);
        settings->bDisplacement = settings->bRot = false;
    }
    // Under way, the steer turns the body at the default rate.
    Play("DuckTurn90Right");
    mov->TurnTowards(Turned(kPi / 2), 2.0f);
    EXPECT_GT(std::fabs(Ctrl().HRot), 1.0f);
}

// The path view draws the character's velocity (yellow), not its view angles.
TEST_F(AICharStMovTest, ThePathViewDrawsTheCharactersVelocity) {
    Mover();
    guard->SetViewAng(V3D(0.1f, 0.5f, 0.0f));
    static int yellow;
    yellow = 0;
    SetDebugPrimitiveSink([](const V3D*, int count, uint32_t colour) {
        if (count == 2 && (colour & 0xFFFFFFu) == 0xFFFF00u)
            ++yellow;
    });
    ShowPathAIValue() = 1;
    mov->DebugDraw();
    EXPECT_EQ(yellow, 0) << "standing";
    guard->SetVelocity(V3D(0, 0, -100));
    mov->DebugDraw();
    EXPECT_EQ(yellow, 1) << "moving";
    ShowPathAIValue() = 0;
    SetDebugPrimitiveSink(nullptr);
}

TEST_F(AICharStMovTest, TurningRatesFollowTheAngleUpToTheLimit) {
    Mover();
    Play("DuckWalk");
    const struct {
        float angle;
        float hrot;
    } cases[] = {{kPi / 8, 1.0f}, {-kPi / 8, -1.0f}, {1.0f, 2.0f}, {-2.0f, -2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        mov->TurnTowards(Turned(c.angle), 2.0f);
        EXPECT_NEAR(std::fabs(Ctrl().HRot), std::fabs(c.hrot), 1e-4f);
        // The sign tells the side: negative turns left.
        EXPECT_EQ(Ctrl().HRot < 0.0f, c.angle < 0.0f);
        EXPECT_NEAR(Ctrl().VRot, 0.0f, 1e-5f);
    }
    // "MaxVelRot" set, but "Relax" plays: the default value passed in rules.
    double max = 4.0;
    ASSERT_TRUE(ai->AccessFloat("MaxVelRot", &max, true));
    Play("Relax");
    mov->TurnTowards(Turned(1.0f), 2.0f);
    EXPECT_NEAR(std::fabs(Ctrl().HRot), 2.0f, 1e-4f);
    Play("DuckWalk");
    mov->TurnTowards(Turned(1.0f), 2.0f);
    EXPECT_NEAR(std::fabs(Ctrl().HRot), 4.0f, 1e-4f);
    // A direction of no length asks for no turn (no NaN).
    mov->TurnTowards(V3D(), 2.0f);
    EXPECT_EQ(Ctrl().HRot, 0.0f);
    EXPECT_EQ(Ctrl().VRot, 0.0f);
    mov->TurnTowards(V3D(0, 1, 0), 2.0f); // straight above: no horizontal part
    EXPECT_EQ(Ctrl().HRot, 0.0f);
    EXPECT_FALSE(std::isnan(Ctrl().VRot));
    EXPECT_FALSE(mov->ChooseTurn(V3D(0, 1, 0), 1.0f));
}

TEST_F(AICharStMovTest, WalkSpeedBrakingSpeedFactorAndTheAIControlSwitch) {
    Mover(0, 0, 0);
    mov->m_moveSpeed = 1.0f;
    // Braking is off by default: the move speed right up to the objective.
    mov->SetObjective(V3D(0, 0, 50));
    mov->SetNextPoint(V3D(0, 0, 50));
    mov->SetWalkControl();
    EXPECT_EQ(Ctrl().Walk, 1.0f);
    EXPECT_EQ(mov->m_moveMode, 1);
    mov->m_waiting = true;
    mov->SetWalkControl();
    EXPECT_EQ(Ctrl().Walk, 0.0f);
    EXPECT_EQ(mov->m_moveMode, 0);
    mov->m_waiting = false;
    // With braking on and the objective behind, the walk value drops by 0.1.
    DistBrakeObjCharValue() = 500.0f;
    mov->SetWalkControl();
    EXPECT_NEAR(Ctrl().Walk, 0.9f, 1e-5f);
    DistBrakeObjCharValue() = -1.0f;

    mov->StopControls();
    EXPECT_FLOAT_EQ(mov->GetSpeedFactor(), 0.25f);
    Ctrl().Walk = 0.8f;
    EXPECT_FLOAT_EQ(mov->GetSpeedFactor(), 0.2f);

    // An action whose AI record takes the control away zeroes every value after the step.
    Play("DuckWalk");
    cAIActionMove* record = guard->GetActClass()->FindAction("DuckWalk")->GetAI();
    record->bControlMovEnabled = false;
    EXPECT_FALSE(mov->MoveDesc().aiControl);
    Ctrl().Walk = 1.0f;
    Ctrl().HRot = 0.5f;
    Ctrl().Str = 0.3f;
    mov->m_strafeSide = 1;
    mov->ApplyControlLimits();
    EXPECT_EQ(Ctrl().Walk, 0.0f);
    EXPECT_EQ(Ctrl().HRot, 0.0f);
    EXPECT_EQ(Ctrl().Str, 0.0f);
    record->bControlMovEnabled = true;
}

// The movement description is the running action's: its AI record's
// switches and its flight flag; no action at all allows everything.
TEST_F(AICharStMovTest, TheMovementDescriptionFollowsTheRunningAction) {
    Mover();
    Play("DuckWalk");
    cActionMove* walk = guard->GetActClass()->FindAction("DuckWalk");
    cAIActionMove* record = walk->GetAI();
    struct Case {
        bool cAIActionMove::*flag;
        bool sAIMoveDesc::*desc;
    } cases[] = {{&cAIActionMove::bControlRotEnabled, &sAIMoveDesc::rotation},
                 {&cAIActionMove::bControlHorizRotEnabled, &sAIMoveDesc::horizRot},
                 {&cAIActionMove::bControlVertRotEnabled, &sAIMoveDesc::vertRot},
                 {&cAIActionMove::bControlVelEnabled, &sAIMoveDesc::walking},
                 {&cAIActionMove::bControlStrEnabled, &sAIMoveDesc::strafing},
                 {&cAIActionMove::bCanShoot, &sAIMoveDesc::aiActions}};
    for (const Case& c : cases) {
        EXPECT_TRUE(mov->MoveDesc().*c.desc);
        record->*c.flag = false;
        EXPECT_FALSE(mov->MoveDesc().*c.desc);
        record->*c.flag = true;
    }
    record->bControlVelEnabled = false;
    Ctrl().Walk = 1.0f;
    mov->ApplyControlLimits();
    EXPECT_EQ(Ctrl().Walk, 0.0f) << "walking is the action's to allow";
    record->bControlVelEnabled = true;
    EXPECT_FALSE(mov->MoveDesc().flying);
    walk->CanFly = 1;
    EXPECT_TRUE(mov->MoveDesc().flying);
    walk->CanFly = 0;
}

TEST_F(AICharStMovTest, SideDirectionsAndDisablingStopTheControls) {
    Mover();
    const V3D left = mov->GetSideDirection(SIDE_LEFT);
    const V3D f = ai->GetFacingDirection();
    EXPECT_NEAR(V3DDot(left, f), 0.0f, 1e-5f);
    EXPECT_NEAR((left + mov->GetSideDirection(SIDE_RIGHT)).Length(), 0.0f, 1e-5f);
    EXPECT_EQ(mov->GetSideDirection(SIDE_NONE), V3D());
    // The next point on the entity: no side direction rather than NaN.
    mov->SetNextPoint(V3D());
    const V3D d = mov->GetSideDirectionToNext(SIDE_LEFT);
    EXPECT_EQ(d, V3D());
    Ctrl().Walk = 1.0f;
    Ctrl().Up = 1.0f;
    mov->SetEnable(false);
    EXPECT_EQ(Ctrl().Walk, 0.0f);
    EXPECT_EQ(Ctrl().Up, 0.0f);
}

// Paths.

TEST_F(AICharStMovTest, ActivationResetsAndADirectPathHeadsForTheObjective) {
    Mover(0, 0, 0);
    EXPECT_EQ(mov->m_arrivalRadius, 100.0f);
    EXPECT_EQ(mov->GetObjective().x, -FLT_MAX);
    EXPECT_EQ(mov->m_replanAccum, 0.25f);
    EXPECT_TRUE(mov->m_braking);
    EXPECT_TRUE(mov->SetDirectObjective(V3D(0, 0, -300), false));
    ASSERT_EQ(mov->GetPath().size(), 2u);
    EXPECT_EQ(mov->GetNextPoint(), V3D(0, 0, -300));
    EXPECT_EQ(mov->GetCurrentIndex(), 0);
    ASSERT_NE(mov->GetNextPathPoint(), nullptr);
    EXPECT_EQ(mov->GetNextPathPoint()->position, V3D(0, 0, -300));
}

TEST_F(AICharStMovTest, WithoutGraphNodesThePathFailsWithItsEvent) {
    Mover(0, 0, 0);
    // No floor graph: no search, no event.
    EXPECT_FALSE(mov->CreatePath(V3D(0, 0, -500)));
    EXPECT_TRUE(mov->events.empty());
    // An empty floor graph: the mover has no node.
    ASSERT_NE(CNodesWorld2D::Create(0, "", V3D(), 0), nullptr);
    EXPECT_FALSE(mov->CreatePath(V3D(0, 0, -500)));
    EXPECT_EQ(mov->events, std::vector<int>({EVENT_LOST_AGENT}));
    // Recovery makes the path afresh once and gives up (no recursion).
    mov->events.clear();
    mov->SetNextPoint(V3D(FLT_MAX, 0, 0));
    EXPECT_FALSE(mov->RecoverNextPoint());
    EXPECT_EQ(mov->events.size(), 1u);
    EXPECT_TRUE(mov->m_nextUnreachable);
    CAStar2D::Destroy();
}

TEST_F(AICharStMovTest, TheReplanStepWaitsForItsTimerAndAFrozenCharacterOnlyClearsTheOffset) {
    Mover(0, 0, 0);
    mov->m_shirkOffset = V3D(1, 0, 0);
    ai->SetFrozen(true);
    ai->SetStep(0.3f);
    EXPECT_FALSE(mov->MoveStep());
    EXPECT_EQ(mov->m_shirkOffset, V3D());
    EXPECT_EQ(mov->m_replanAccum, 0.25f);
    ai->SetFrozen(false);
    // The first step after activation re-plans at once: stopped, so the
    // avoidance is released and the strafe control follows side 0.
    mov->m_strafeSide = 1;
    mov->m_waiting = true;
    Ctrl().Str = 0.7f;
    EXPECT_FALSE(mov->MoveStep());
    EXPECT_EQ(mov->m_strafeSide, 0);
    EXPECT_FALSE(mov->m_waiting);
    EXPECT_EQ(Ctrl().Str, 0.0f);
    EXPECT_EQ(mov->m_replanAccum, 0.0f);
    // Not yet due: nothing happens.
    ai->SetStep(0.01f);
    mov->m_strafeSide = 2;
    mov->MoveStep();
    EXPECT_EQ(mov->m_strafeSide, 2);
}

TEST_F(AICharStMovTest, ALabelledPathPointCallsTheNamedFunction) {
    Mover(0, 0, 0);
    mov->m_moveSpeed = 0.5f;
    const std::vector<PathPoint> path = {
        {V3D(0, 0, 0), nullptr, 0.0f}, {V3D(10, 0, 0), nullptr, 0.3f}, {V3D(20, 0, 5), nullptr, 0.7f}};
    auto* name = static_cast<cSGvar*>(FindGvar("EventActionLabelLinkPath"));
    ASSERT_NE(name, nullptr);
    Labels().clear();
    mov->SetPath(path, 1);
    EXPECT_FALSE(mov->RunLinkLabelEvent()); // no function named
    ASSERT_TRUE(name->SetValue("!TestLinkLabel"));
    EXPECT_TRUE(mov->RunLinkLabelEvent());
    mov->SetPath(path, 2); // the last point stands in for its own follower
    EXPECT_TRUE(mov->RunLinkLabelEvent());
    mov->SetPath(path, 0); // not labelled
    EXPECT_FALSE(mov->RunLinkLabelEvent());
    name->SetValue("");
    EXPECT_EQ(Labels(), std::vector<std::string>({"Guard 100 0 0 200 0 50 5 3", "Guard 200 0 50 200 0 50 5 7"}));
}

// Avoidance.

TEST_F(AICharStMovTest, GatheringKeepsWalkingCharactersInTheWayOnly) {
    Mover(0, 0, 0);
    mov->m_moveMode = 1;
    mov->SetObjective(V3D(0, 0, -2000));
    mov->SetNextPoint(V3D(0, 0, -2000));
    // Two characters in the margin, neither in the way.
    Walker("Left", 300, 0, 0);
    Walker("Right", -300, 0, 0);
    EXPECT_FALSE(mov->FindShirkTarget());
    EXPECT_EQ(cAICharStMov::GatheredCount(), 0);
    // A third one in the way: the gathering judges them and answers true.
    Walker("Ahead", 0, 0, -200);
    EXPECT_TRUE(mov->FindShirkTarget());
    EXPECT_EQ(cAICharStMov::GatheredCount(), 3);
}

TEST_F(AICharStMovTest, OneCharacterInTheWayBecomesTheAvoidedOne) {
    Mover(0, 0, 0);
    mov->m_moveMode = 1;
    mov->SetObjective(V3D(0, 0, -2000));
    mov->SetNextPoint(V3D(0, 0, -2000));
    cWalkCharEntity* ahead = Walker("Ahead", 0, 0, -200);
    EXPECT_FALSE(mov->FindShirkTarget());
    ASSERT_EQ(cAICharStMov::GatheredCount(), 1);
    EXPECT_EQ(mov->GetNearestBlocker(), ahead);
    mov->UpdateShirk();
    EXPECT_EQ(mov->GetShirked(), ahead);
    // Left behind by more than the pass clearance: strafing and waiting end.
    mov->m_strafeSide = 1;
    ahead->SetPosition(V3D(0, 0, 5000));
    mov->UpdateShirk();
    EXPECT_EQ(mov->m_strafeSide, 0);
    EXPECT_FALSE(mov->m_waiting);
}

TEST_F(AICharStMovTest, TheBufferHoldsTwentyAndADeletedCharacterReadsAsNone) {
    Mover(0, 0, 0);
    mov->m_moveMode = 1;
    mov->SetObjective(V3D(0, 0, -2000));
    mov->SetNextPoint(V3D(0, 0, -2000));
    for (int i = 0; i < 25; ++i)
        Walker(("Crowd" + std::to_string(i)).c_str(), 0, 0, -60.0f - 15.0f * float(i));
    mov->FindShirkTarget();
    EXPECT_EQ(cAICharStMov::GatheredCount(), 20);
    cEntity* first = cAICharStMov::Gathered(0);
    ASSERT_NE(first, nullptr);
    first->Delete();
    world->Update(0.02f);
    EXPECT_EQ(cAICharStMov::Gathered(0), nullptr);
    // The nearest-blocker pass skips it.
    mov->FindNearestBlocker();
    EXPECT_NE(mov->GetNearestBlocker(), first);
}

TEST_F(AICharStMovTest, ABlockerOnTheObjectiveWithNoMoveTargetMakesTheCharacterWait) {
    Mover(0, 0, 0);
    mov->m_moveMode = 1;
    mov->SetObjective(V3D(0, 0, -200));
    mov->SetNextPoint(V3D(0, 0, -200));
    cWalkCharEntity* onIt = Walker("OnIt", 0, 0, -200);
    bool blocking = false, wait = false;
    EXPECT_TRUE(mov->IsBlockingCandidate(onIt, &blocking, nullptr, &wait));
    EXPECT_TRUE(wait);
    EXPECT_TRUE(mov->m_waiting);
    EXPECT_EQ(mov->m_strafeSide, 0);
}

TEST_F(AICharStMovTest, PassClearanceIsTheLargerOfTheTwoRules) {
    Mover(0, 0, 0);
    cWalkCharEntity* other = Walker("Other", 0, 0, -500);
    const float own = AIEntitySize(guard), r1 = AIBodyOf(guard).radius, r2 = AIBodyOf(other).radius;
    const float expected = std::fmax(1.1f * (own + r2), r1 + r2 + 0.1f * (own + r2));
    EXPECT_FLOAT_EQ(mov->GetPassClearance(other), expected);
}

// A flat floor at height 0 with a wall across the way at g_wallZ: vertical
// probes stop on the floor, other lines at the wall; a sphere is stopped by
// the wall and touches the floor once its lowest point reaches it.
float g_wallZ = FLT_MAX;
bool FloorAndWallLine(const V3D& start, const V3D& end, V3D* point, sWorldLineHit*, unsigned) {
    *point = end;
    if (start.x == end.x && start.z == end.z) {
        if (start.y >= 0.0f && end.y <= 0.0f) {
            *point = V3D(start.x, 0.0f, start.z);
            return true;
        }
        return false;
    }
    return std::fmax(start.z, end.z) >= g_wallZ;
}
bool FloorAndWallSphere(const V3D& from, const V3D& to, float radius, V3D* contact, unsigned, sSphereBoxCache*) {
    *contact = to;
    return std::fmin(from.y, to.y) - radius <= 0.0f || std::fmax(from.z, to.z) + radius >= g_wallZ;
}

TEST_F(AICharStMovTest, TheBackStepTestStandsTheBodyOnTheFloorAndMeetsAWall) {
    Mover(0, 0, 0, false);
    SetWorldLine3DTestHook(&FloorAndWallLine);
    WorldShapeQueryHooks hooks;
    hooks.sphereTest = &FloorAndWallSphere;
    SetWorldShapeQueryHooks(hooks);
    g_wallZ = FLT_MAX;
    // The body's sphere rests on the floor instead of sinking into it, so
    // open floor behind leaves room for a step back.
    EXPECT_TRUE(mov->CanMoveBodyBetween(V3D(0, 0, 0), V3D(0, 0, 100)));
    g_wallZ = 120.0f;
    EXPECT_FALSE(mov->CanMoveBodyBetween(V3D(0, 0, 0), V3D(0, 0, 100)));
    SetWorldLine3DTestHook(nullptr);
    SetWorldShapeQueryHooks(WorldShapeQueryHooks());
    g_wallZ = FLT_MAX;
}

} // namespace
