// The AI base and the walking character's AI: enable flags, the steps the
// entity drives, behaviour handlers, script members, the state factory,
// vision and view tests.
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIChar.h"
#include "AI/Generic/AIState.h"
#include "AITestUtil.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "AI/Generic/AIObject/AIActionMove.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Script/BaseScriptAccess.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "AI/Generic/AIEntityQueries.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "character/WalkChar/WeaponCtrl.h"

#include <cfloat>
#include <cmath>

namespace {

// The native handlers are plain functions with no fixture to write to, so their calls are logged
// in this one list. It is built on first use and shared by all tests of the program, which is why
// SetUp clears it.
std::vector<std::string>& Handled() {
    static std::vector<std::string> calls;
    return calls;
}

// Reads n texts and, with an integer, one integer.
template <int Texts, bool Int> void RecordHandler(cAbstractFile* a) {
    // The arguments must be read in the order they were put in, texts first. RecordHandler<2,
    // true> given "Guard", "Hero" and 7 logs "Guard,Hero,7"; the first text gets no comma before
    // it.
    std::string line;
    for (int i = 0; i < Texts; ++i) {
        char text[128];
        a->ReadString(text, sizeof(text));
        line += (i ? "," : "") + std::string(text);
    }
    if (Int) {
        int32_t v = 0;
        a->ReadInt32(&v);
        line += "," + std::to_string(v);
    }
    Handled().push_back(line);
}

// The three entries are registered during static initialisation, before a test runs, and live as
// long as the program. The template arguments fix what each function reads, so a handler must be
// bound to the function that matches its arguments: AIDamage reads two texts and a number.
struct Natives {
    NativeScriptFuncEntry one, two, damage;
    Natives() {
        RegisterNativeScriptFunc(&one, "AIOne", &RecordHandler<1, false>);
        RegisterNativeScriptFunc(&two, "AITwo", &RecordHandler<2, false>);
        RegisterNativeScriptFunc(&damage, "AIDamage", &RecordHandler<2, true>);
    }
} g_natives;

// Each test gets a new world and a behaviour named "Guards". A test binds handlers to that
// behaviour, makes a walker and then its AI, and checks the AI's state, the logged handler calls
// or the debug lines.
class AICharTest : public ::testing::Test {
protected:
    // The debug sink goes in first so that lines written while the world is built are caught too.
    // The behaviour must exist before an AI is made, since an AI looks it up by name.
    void SetUp() override {
        Handled().clear();
        SetDebugSink(&AICharTest::Sink, this);
        world = new cWorld;
        SetWorld(world);
        InstallWalkCharClass();
        behaviour = cAIBehaviourManager::GetInstance()->CreateAIBehav("Guards");
    }
    // The world goes while it is still the current one and while behaviours and action classes
    // exist, so entities never outlive what they refer to. The sink is removed last because text
    // written during the teardown still lands in the fixture's lines.
    void TearDown() override {
        delete world;
        SetWorld(nullptr);
        cAIBehaviourManager::Destroy();
        UnregisterActClasses();
        SetDebugSink(nullptr, nullptr);
    }
    // The sink is a plain function pointer, so the fixture comes in through the user pointer given
    // to SetDebugSink.
    static void Sink(DebugChannel, const char* text, void* user) {
        static_cast<AICharTest*>(user)->lines.push_back(text);
    }
    // The cast is unchecked: it holds because the entity is asked for with the WalkChar type,
    // after SetUp has installed that class.
    cWalkCharEntity* Walker(const char* name, float x = 0, float y = 0, float z = 0) {
        return static_cast<cWalkCharEntity*>(world->CreateEntity(name, x, y, z, EntityType::WalkChar));
    }
    // "Relax" is the default action, and MaxVelRot depends on it playing. Call this before
    // SetActClass, which finds the class by its name.
    cActClass* Class(const char* name) {
        cActClass* c = RegisterActClass(name);
        c->DefAction = c->CreateAction("Relax");
        c->CreateAction("Walk");
        return c;
    }
    // The default name matches the behaviour made in SetUp. Handlers, the action class and the
    // player index are set before this call wherever a test is about what the AI picks up at its
    // start.
    cAIChar* Char(cWalkCharEntity* w, const char* behav = "Guards") {
        cAIChar* ai = new cAIChar(w, nullptr, behav);
        w->SetAIChar(ai);
        return ai;
    }
    // A failed ASSERT leaves just this helper, not the test that called it; the member's name in
    // the message tells which binding failed.
    void Handle(const char* member, const char* function) {
        ASSERT_TRUE(behaviour->AccessString(member, &function, true)) << member;
    }
    // Counts lines that contain the text, not occurrences: a line that has it twice still adds
    // one.
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& l : lines)
            n += l.find(text) != std::string::npos;
        return n;
    }

    cWorld* world = nullptr;
    cAICharBehaviour* behaviour = nullptr;
    std::vector<std::string> lines;
};

// A component under the character that records its passes.
class PassProbe : public cAIComponent {
public:
    explicit PassProbe(cEntity* e) : cAIComponent(e, nullptr) {}
    // The two overrides log different words, so the list shows both which pass ran and in what
    // order.
    bool PeriodicTick() override {
        passes.push_back("full");
        return true;
    }
    bool OnUpdateLimit() override {
        passes.push_back("limit");
        return true;
    }
    std::vector<std::string> passes;
};

// The game installs the character AI as the walking character's default AI.
TEST_F(AICharTest, EnableDefaultAIGivesTheCharacterACharacterAI) {
    // The maker is a process-wide hook. It is cleared at the end of the test so that later tests
    // do not inherit it.
    InstallWalkCharDefaultAI();
    cWalkCharEntity* w = Walker("Villager");
    w->EnableDefaultAI(false, "Guards");
    auto* ai = dynamic_cast<cAIChar*>(w->GetAIChar());
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->GetBehaviour(), static_cast<cAIBehaviour*>(behaviour));
    EXPECT_EQ(ai->GetEntity(), w);
    EXPECT_FALSE(ai->GetOwnEnable());
    // The second call finds an AI already there, so the name "Other" builds nothing and the call
    // just raises the own enable flag.
    w->EnableDefaultAI(true, "Other");
    EXPECT_EQ(w->GetAIChar(), ai) << "an AI it has is kept";
    EXPECT_TRUE(ai->GetOwnEnable());
    SetWalkCharDefaultAIMaker(nullptr);
}

TEST_F(AICharTest, EnableNeedsBothTheOwnAndTheScriptFlag) {
    cWalkCharEntity* w = Walker("Guard");
    cAIChar* ai = Char(w);
    ASSERT_TRUE(ai->IsEnabled());
    ai->SetScriptEnable(false);
    EXPECT_FALSE(ai->IsEnabled());
    // Raising the own flag does not override the script's: the AI is enabled when both are on. The
    // state controller's answer follows the AI's own.
    ai->SetEnable(true);
    EXPECT_FALSE(ai->IsEnabled());
    ai->SetScriptEnable(true);
    EXPECT_TRUE(ai->IsEnabled());
    ASSERT_NE(ai->GetStateController(), nullptr);
    EXPECT_TRUE(ai->GetStateController()->IsEnabled());
    ai->Disable();
    EXPECT_FALSE(ai->GetStateController()->IsEnabled());
}

TEST_F(AICharTest, AnIgnoreAIActionStartsTheAIScriptDisabled) {
    cActClass* c = Class("Hero");
    // The flag is set on the default action before the class is given to the walker and the AI is
    // made, because the test reads the script flag straight after construction.
    c->DefAction->IgnoreAI = 1;
    cWalkCharEntity* w = Walker("Guard");
    w->SetActClass("Hero");
    cAIChar* ai = Char(w);
    EXPECT_FALSE(ai->GetScriptEnable());
    EXPECT_FALSE(ai->IsEnabled());
}

TEST_F(AICharTest, TheFirstPassIsFullAndTheSecondOnlyTheLimitPass) {
    cWalkCharEntity* w = Walker("Guard");
    cAIChar* ai = Char(w);
    PassProbe* probe = new PassProbe(w);
    ai->AddLastSubComp(probe);
    // StepAndUpdate runs the full pass and marks the AI as stepped; the SetStep that follows then
    // runs the limit pass. The second pair shows that the cycle starts afresh, giving full, limit,
    // full, limit.
    ai->StepAndUpdate(0.04f);
    EXPECT_TRUE(ai->IsStepped());
    EXPECT_FLOAT_EQ(ai->GetStep(), 0.04f);
    ai->SetStep(0.04f);
    ai->StepAndUpdate(0.04f);
    ai->SetStep(0.04f);
    EXPECT_EQ(probe->passes, (std::vector<std::string>{"full", "limit", "full", "limit"}));
}

TEST_F(AICharTest, ADeadEntitysAIIsDisabledAtTheNextStepAndItsTreeStops) {
    cWalkCharEntity* w = Walker("Guard");
    cAIChar* ai = Char(w);
    PassProbe* probe = new PassProbe(w);
    ai->AddLastSubComp(probe);
    w->SetLife(0);
    // Losing all life does not switch the AI off by itself; the next step notices it. That step
    // already stops before the sub-components, so the probe logs neither pass.
    EXPECT_TRUE(ai->IsEnabled());
    ai->StepAndUpdate(0.04f);
    ai->SetStep(0.04f);
    EXPECT_FALSE(ai->IsEnabled());
    EXPECT_TRUE(probe->passes.empty());
    EXPECT_FALSE(ai->BeginStep(0.04f));
}

TEST_F(AICharTest, ThePlayerZeroEntityKeepsItsAIDisabled) {
    cWalkCharEntity* w = Walker("Hero");
    // The index is given before the AI is made, as the AI is expected to be disabled right from
    // the start.
    w->SetPlayerIndex(0);
    ASSERT_EQ(world->GetPlayer(0), w);
    cAIChar* ai = Char(w);
    EXPECT_FALSE(ai->IsEnabled());
}

TEST_F(AICharTest, HandlersGetTheEntityNameFirst) {
    Handle("OnCreateEvent", "!AIOne");
    Handle("OnAssignToEntEvent", "!AIOne");
    Handle("OnActivateEvent", "!AIOne");
    Handle("OnDamageEvent", "!AIDamage");
    Handle("OnDeathEvent", "!AITwo");
    cWalkCharEntity* w = Walker("Guard");
    cAIChar* ai = Char(w);
    // Creation, assignment and activation each log the bare entity name, hence three times "Guard"
    // before the damage and death lines. OnDamage(7, "Hero") reaches the handler with the number
    // last: "Guard,Hero,7".
    ai->Activate();
    ai->OnDamage(7, "Hero");
    ai->OnDeath("Hero");
    EXPECT_EQ(Handled(), (std::vector<std::string>{"Guard", "Guard", "Guard", "Guard,Hero,7", "Guard,Hero"}));
}

TEST_F(AICharTest, AnUnknownBehaviourLeavesNoHandlersAndOneLine) {
    Handle("OnCreateEvent", "!AIOne");
    cWalkCharEntity* w = Walker("Guard");
    cAIChar* ai = Char(w, "Nobody");
    EXPECT_EQ(ai->GetBehaviour(), nullptr);
    EXPECT_EQ(Count("no behaviour named 'Nobody'"), 1);
    // Starts as a real object so that the null afterwards proves the read wrote its result. The
    // read succeeds even though there is no behaviour.
    cBaseScriptType* read = behaviour;
    EXPECT_TRUE(ai->AccessObject("oBehav", &read, false));
    EXPECT_EQ(read, nullptr);
    ai->OnDamage(3, "Hero");
    EXPECT_TRUE(Handled().empty());
}

TEST_F(AICharTest, WithoutAnEntityTheAIOnlyLogsAndStaysDisabled) {
    cAI ai(nullptr, nullptr, "Guards");
    EXPECT_EQ(Count("ERROR: Inicialización AI. Entidad = NULL.n"), 1);
    EXPECT_FALSE(ai.IsEnabled());
    EXPECT_FALSE(ai.Step(0.1f));
}

TEST_F(AICharTest, BaseMembers) {
    cWalkCharEntity* w = Walker("Guard");
    // A plain entity carries a cAI of the base class, so the base members can be checked next to
    // the character's AI, which answers to more.
    cEntity* plain = new cEntity("Plain", 0, 0, 0);
    cAI* base = new cAI(plain, nullptr, "Guards");
    plain->SetAIChar(base);
    cAIChar* ai = Char(w);

    const char* text = "x";
    EXPECT_TRUE(ai->AccessString("Team", &text, false));
    EXPECT_STREQ(text, "");
    // The write returns true, yet the next read is unchanged. The result of AccessString is
    // therefore no proof that the value was taken.
    const char* team = "Reds";
    EXPECT_TRUE(ai->AccessString("Team", &team, true));
    EXPECT_TRUE(ai->AccessString("Team", &text, false));
    EXPECT_STREQ(text, "");

    const char* enemies = "Beasts";
    EXPECT_TRUE(ai->AccessString("MetaTeamEnemies", &enemies, true));
    // The enemies text is kept apart from the team: taking the team away leaves "Beasts" in place.
    ai->SetTeam(nullptr);
    EXPECT_TRUE(ai->AccessString("MetaTeamEnemies", &text, false));
    EXPECT_STREQ(text, "Beasts");

    // Preset to the opposite of the expected value, so a read that wrote nothing would fail.
    // Member names must match exactly: without the leading "b" the access is refused.
    bool fly = true;
    EXPECT_TRUE(base->AccessBool("bCanFly", &fly, false));
    EXPECT_FALSE(fly);
    EXPECT_FALSE(base->AccessBool("CanFly", &fly, false));

    cBaseScriptType* helper = w;
    EXPECT_TRUE(base->AccessObject("oHelper", &helper, true));
    EXPECT_EQ(base->GetHelper(), w);
    EXPECT_FALSE(base->IsInHelper());
    EXPECT_STREQ(base->GetDesc(), "AI BASE");
    // A class answers to its own description and to those of its bases. The character's AI accepts
    // "AI BASE" and "AI MOVE", while the base AI refuses the latter.
    const char* desc = "AI BASE";
    EXPECT_TRUE(ai->IsThisYourDesc(&desc));
    desc = "AI MOVE";
    EXPECT_TRUE(ai->IsThisYourDesc(&desc));
    EXPECT_FALSE(base->IsThisYourDesc(&desc));
}

TEST_F(AICharTest, TheFactoryMakesTheFirstClassThatAnswers) {
    cWalkCharEntity* w = Walker("Guard");
    cAIChar* ai = Char(w);
    // Since classes also answer to base descriptions, the order in which the factory tries them
    // decides the result. "AI COMPONENT" fits several classes and yields the state controller;
    // "STATE" and "MOV STATE" yield the static state. Matching is case-sensitive, so "state" makes
    // nothing.
    struct Case {
        const char* desc;
        const char* made; // null: nothing
    } cases[] = {
        {"STATE CONTROLLER", "STATE CONTROLLER"},
        {"AI COMPONENT", "STATE CONTROLLER"},
        {"STATIC STATE", "STATIC STATE"},
        {"MOV STATE", "STATIC STATE"},
        {"STATE", "STATIC STATE"},
        {"CHASE CHAR STATE", nullptr},
        {"state", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const char* desc = c.desc;
        cAIComponent* made = ai->CreateState(&desc, nullptr, ai);
        if (!c.made) {
            EXPECT_EQ(made, nullptr) << c.desc;
            continue;
        }
        ASSERT_NE(made, nullptr) << c.desc;
        EXPECT_STREQ(made->GetDesc(), c.made) << c.desc;
        // The component was never added to the AI's tree, so the test has to delete it.
        delete made;
    }
}

TEST_F(AICharTest, AControllerWithoutAStateGetsAStaticState) {
    cWalkCharEntity* w = Walker("Guard");
    cAIChar* ai = Char(w);
    // One full pass and one limit pass are run first; the controller has its static state by the
    // end of them.
    ai->StepAndUpdate(0.04f);
    ai->SetStep(0.04f);
    cAIStateController* controller = ai->GetStateController();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->GetState(), nullptr);
    EXPECT_STREQ(controller->GetState()->GetDesc(), "STATIC STATE");
    // A static state has no objective.
    EXPECT_EQ(ai->GetMoveObjective().x, -FLT_MAX);
}

TEST_F(AICharTest, WithoutAVisionNodeTheEyeIsThePositionAndTheFacingDirection) {
    cWalkCharEntity* w = Walker("Guard", 10, 20, 30);
    w->AIWantedAngles = V3D(0, float(M_PI / 2), 0);
    cAIChar* ai = Char(w);
    ai->UpdateVision();
    // Starts as true so that the false below must have been written by GetEyePoint.
    bool fromNode = true;
    EXPECT_EQ(ai->GetEyePoint(&fromNode), V3D(10, 20, 30));
    EXPECT_FALSE(fromNode);
    V3D facing;
    V3DRotateEuler(&facing, V3D(0, 0, -1), V3D(0, float(M_PI / 2), 0));
    const V3D view = ai->GetViewDirection();
    EXPECT_NEAR(view.x, facing.x, 1e-5f);
    EXPECT_NEAR(view.z, facing.z, 1e-5f);
    EXPECT_EQ(ai->GetVisionPoint(), V3D(10, 20, 30));
    // Disabled: the position and false, whatever was cached.
    w->SetPosition(V3D(1, 2, 3));
    // The walker has moved since UpdateVision, so the cached eye is still (10, 20, 30). Getting
    // (1, 2, 3) shows that a disabled AI reads the live position instead.
    ai->Disable();
    EXPECT_EQ(ai->GetEyePoint(&fromNode), V3D(1, 2, 3));
    EXPECT_FALSE(fromNode);
}

TEST_F(AICharTest, AVisionNodeGivesThePointWhileModeThreeLooksAlongTheModel) {
    M4D eye;
    eye.SetTranslation(V3D(0, 150, 0));
    RegisterMemoryModel("Models/Eye.m3d", {{"Root", M4D()}, {"Eye", eye}});
    cActClass* c = Class("Hero");
    cWalkCharEntity* w = Walker("Guard", 100, 0, 0);
    w->SetActClass("Hero");
    w->LoadModel("Models/Eye.m3d", 1, 1, 1, 1, 0);
    ASSERT_TRUE(w->GetModelHandle() && w->GetModelHandle()->IsLoaded());
    const int node = w->GetModelHandle()->FindNode("Eye");
    ASSERT_GE(node, 0);
    // The class stores the node's index, not its name, so the model has to be loaded and searched
    // first.
    c->AI_NodeVision = node;
    c->AI_OffsetNodeVision = V3D(0, 10, 0);
    w->AIWantedAngles = V3D(0, 1.0f, 0); // the facing direction is not used
    cAIChar* ai = Char(w);
    ai->UpdateVision();
    // The expected point is taken from the node's matrix rather than written as numbers, so it
    // does not depend on how the model is placed. The offset of 10 is added on top.
    M4D world;
    ASSERT_TRUE(w->GetModelHandle()->GetNodeMatrix(&world, node, nullptr));
    const V3D expected = world.GetTranslation() + V3D(0, 10, 0);
    bool fromNode = false;
    EXPECT_EQ(ai->GetEyePoint(&fromNode), expected);
    EXPECT_TRUE(fromNode);
    EXPECT_EQ(ai->GetVisionPoint(), expected);
    w->GetModelHandle()->SetRotation(V3D(0, -0.5f, 0));
    V3D model;
    V3DRotateEuler(&model, V3D(0, 0, -1), V3D(0, -0.5f, 0));
    // Checks that the test can tell the cases apart: a turn of 0.5 gives an x part of about 0.48,
    // while an unturned view has 0. The wanted angle of 1.0 lies on the other side, so using it by
    // mistake would also show.
    ASSERT_GT(std::fabs(model.x), 0.1f);
    const V3D view = ai->GetViewDirection();
    EXPECT_NEAR(view.x, model.x, 1e-5f);
    EXPECT_NEAR(view.z, model.z, 1e-5f);
    // Angle offsets that are unset (all three -FLT_MAX) are skipped.
    ASSERT_NE(w->GetActCtrl(), nullptr);
    w->GetActCtrl()->UpdateModifiers(0, 0, 0.1f);
    V3D offset;
    ASSERT_TRUE(w->GetActCtrl()->GetModifierOutput(0, &offset));
    ASSERT_EQ(offset.x, -FLT_MAX);
    const V3D unchanged = ai->GetViewDirection();
    EXPECT_NEAR(unchanged.x, model.x, 1e-5f);
    EXPECT_NEAR(unchanged.z, model.z, 1e-5f);
    ClearMemoryModels();
}

TEST_F(AICharTest, ViewAngleTakesHalfTheAngleAndRejectsTheEdge) {
    cWalkCharEntity* w = Walker("Guard");
    cAIChar* ai = Char(w);
    ai->UpdateVision();
    // Facing (0, 0, -1).
    struct Case {
        // A full angle of pi allows 90 degrees to either side. (99, 0, -100) lies at about 45
        // degrees and is seen; (100, 0, 0) lies at exactly 90 and is refused, so the limit itself
        // is outside.
        V3D at;
        bool seen;
    } cases[] = {{V3D(0, 0, -100), true}, {V3D(99, 0, -100), true}, {V3D(100, 0, 0), false}, {V3D(0, 0, 100), false}};
    for (const Case& c : cases) {
        cEntity target("T", c.at.x, c.at.y, c.at.z);
        EXPECT_EQ(ai->IsInViewAngle(&target, float(M_PI)), c.seen) << c.at.x << "," << c.at.z;
    }
    // The target is straight ahead but 45 degrees up. With pi/4 the half angle is 22.5 degrees, so
    // the spatial test refuses it, while the XZ tests drop the height and measure 0.
    cEntity above("T", 0, 100, -100);
    EXPECT_FALSE(ai->IsInViewAngle(&above, float(M_PI / 4)));
    EXPECT_TRUE(ai->IsInViewAngleXZ(&above, float(M_PI / 4)));
    EXPECT_TRUE(ai->IsInModelViewAngleXZ(&above, float(M_PI / 4)));
}

TEST_F(AICharTest, MaxVelRotReadsMinusOneDuringRelax) {
    Class("Hero");
    cWalkCharEntity* w = Walker("Guard");
    w->SetActClass("Hero");
    cAIChar* ai = Char(w);
    double v = 2.5;
    ASSERT_TRUE(ai->AccessFloat("MaxVelRot", &v, true));
    ASSERT_STREQ(w->GetActCtrl()->GetChannelActionName(0), "Relax");
    // The stored 2.5 is hidden, not lost: reads give -1 while "Relax" plays and 2.5 again once
    // "Walk" does. The movement state then turns at the default rate its caller passes.
    EXPECT_TRUE(ai->AccessFloat("MaxVelRot", &v, false));
    EXPECT_EQ(v, -1.0);
    ASSERT_TRUE(w->GetActCtrl()->PlayAction("Walk", true, 0.0f));
    EXPECT_TRUE(ai->AccessFloat("MaxVelRot", &v, false));
    EXPECT_EQ(v, 2.5);
}

TEST_F(AICharTest, RotationSwitches) {
    cWalkCharEntity* w = Walker("Guard");
    cAIChar* ai = Char(w);
    bool on = false;
    // Writing bEnableRot sets both axes; reading it gives true when both are on. With the
    // horizontal axis alone it is still false.
    ASSERT_TRUE(ai->AccessBool("bEnableRot", &on, true));
    EXPECT_FALSE(ai->GetEnableHorizRot());
    EXPECT_FALSE(ai->GetEnableVertRot());
    EXPECT_FALSE(ai->IsVertRotActive());
    on = true;
    ASSERT_TRUE(ai->AccessBool("bEnableHorizRot", &on, true));
    ai->AccessBool("bEnableRot", &on, false);
    EXPECT_FALSE(on);
    ai->SetEnableVertRot(true);
    ai->AccessBool("bEnableRot", &on, false);
    EXPECT_TRUE(on);
    EXPECT_FALSE(ai->AccessBool("EnableRot", &on, false));
}

TEST_F(AICharTest, TheThinkTimerRefreshesTheVisionAtATenthOfASecond) {
    cWalkCharEntity* w = Walker("Guard");
    cAIChar* ai = Char(w);
    ai->UpdateVision();
    w->SetPosition(V3D(50, 0, 0));
    struct Case {
        // The timer plus the step is compared with 0.1, and reaching it is enough: 0.05 + 0.04
        // leaves the eye alone, 0.05 + 0.05 refreshes it.
        float timer, step;
        bool refreshed;
    } cases[] = {{0.05f, 0.04f, false}, {0.05f, 0.05f, true}, {0.0f, 0.1f, true}};
    for (const Case& c : cases) {
        // Caches the eye at 0 and then moves the walker to 50 without a refresh, so the x of the
        // eye tells whether Think updated the vision.
        w->SetPosition(V3D(0, 0, 0));
        ai->UpdateVision();
        w->SetPosition(V3D(50, 0, 0));
        ai->SetThinkTimer(c.timer);
        ai->lastStepTime = c.step;
        ai->Think(c.step);
        EXPECT_EQ(ai->GetEyePoint().x == 50.0f, c.refreshed) << c.timer << "+" << c.step;
        if (c.refreshed) {
            EXPECT_EQ(ai->GetThinkTimer(), 0.0f);
        }
    }
}

TEST_F(AICharTest, ActivationDelaysTheFirstRefreshByUpToATenth) {
    cWalkCharEntity* w = Walker("Guard");
    cAIChar* ai = Char(w);
    ai->Activate();
    // Just the bounds are checked, as the start value may differ from one activation to the next.
    // Tests that need an exact moment set the timer themselves.
    EXPECT_GE(ai->GetThinkTimer(), 0.0f);
    EXPECT_LE(ai->GetThinkTimer(), 0.1f);
}

TEST_F(AICharTest, Bit0x20FollowsFlight) {
    cActClass* c = Class("Bird");
    cWalkCharEntity* w = Walker("Guard");
    w->SetActClass("Bird");
    w->bWallMaskActive = 0;
    // 1050 does not contain the bit 0x20, so finding that bit in the wall mask afterwards shows
    // that UpdateEntityFlags put it there.
    w->SetMoveCollisionFlags(1050, 0);
    cAIChar* ai = Char(w);
    ai->UpdateEntityFlags();
    EXPECT_EQ(w->GetWorldCollisionMask(), 1050);
    EXPECT_EQ(w->GetWallCollisionMask(), 0x20);
    w->bWallMaskActive = 1;
    // Makes sure the bit is present before flight is switched on; otherwise its absence afterwards
    // would prove nothing.
    ASSERT_NE(w->GetMoveCollisionFlags() & 0x20, 0);
    c->CanFly = 1;
    ai->UpdateEntityFlags();
    EXPECT_EQ(w->GetMoveCollisionFlags() & 0x20, 0);
    EXPECT_EQ(w->GetWallCollisionMask(), 0);
}

// The count is the rounds in the current slot of the character's weapon
// controller; a character without a slot has none.
TEST_F(AICharTest, CheckAmmoCallsTheHandlerOnlyWhenAskedAndEmpty) {
    Handle("OnWithoutAmmoEvent", "!AIOne");
    // The weapon type and the class's slot count are set up before SetActClass, so that slot 0
    // exists and can take type 0.
    ASSERT_TRUE(world->SetWeaponTypeCount(1));
    Class("Gunner")->WeaponSlots = 1;
    cWalkCharEntity* w = Walker("Guard");
    cAIChar* ai = Char(w);
    // Drops whatever making the AI may have logged, so an entry can come from CheckAmmo alone.
    Handled().clear();
    ai->CheckAmmo(true, false);
    EXPECT_FALSE(Handled().empty()) << "no slot";
    w->SetActClass("Gunner");
    ASSERT_NE(w->GetWeaponCtrl(), nullptr);
    cWeaponSlot* slot = w->GetWeaponCtrl()->GetSlot(0);
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(slot->SetType(0));
    ASSERT_EQ(w->GetWeaponCtrl()->GetCurrentSlot(), slot);
    // Either flag is enough to ask, and a count of zero or below is empty: -1 calls the handler, 1
    // does not, even with both flags set.
    struct Case {
        bool first, second;
        int ammo;
        bool called;
    } cases[] = {{false, false, 0, false}, {true, false, 0, true}, {false, true, -1, true}, {true, true, 1, false}};
    for (const Case& c : cases) {
        Handled().clear();
        slot->AmmoLoaded = c.ammo;
        ai->CheckAmmo(c.first, c.second);
        EXPECT_EQ(!Handled().empty(), c.called) << c.first << c.second << c.ammo;
    }
    // Both flags and an empty slot would call the handler, so the silence comes from the AI being
    // disabled.
    ai->Disable();
    Handled().clear();
    slot->AmmoLoaded = 0;
    ai->CheckAmmo(true, true);
    EXPECT_TRUE(Handled().empty());
}

TEST_F(AICharTest, DebugDrawingRunsForEveryShowValue) {
    Class("Hero");
    cWalkCharEntity* w = Walker("Guard");
    w->SetActClass("Hero");
    cAIChar* ai = Char(w);
    ai->UpdateVision();
    // The values also drive the other two switches through their bits: 1 turns on orientation, 2
    // vision, 7 both and 0 neither.
    for (int anim : {0, 1, 2, 7}) {
        ShowAnimAIValue() = anim;
        ShowOrientAIValue() = anim & 1;
        ShowVisionAIValue() = anim & 2;
        ai->DebugDraw();
    }
    // These are global variables, and the test of the defaults expects ShowAnimAI to be 0, so they
    // must be put back.
    ShowAnimAIValue() = ShowOrientAIValue() = ShowVisionAIValue() = 0;
    EXPECT_EQ(AIStateDrawCounter(), 0);
}

TEST(AIVariables, DeclaredAsCommandsWithTheirDefaults) {
    for (const char* name : {"ShowAI", "ShowAnimAI", "ShowCompEntAI", "ShowAIFilter", "MinAngleSearchPointCharAI",
                             "ShowOrientAI", "ShowVisionAI", "MarginShirkCharAI", "DistTestJumpCharAI"}) {
        cGvar* v = FindGvar(name);
        ASSERT_NE(v, nullptr) << name;
        EXPECT_TRUE(v->HasFlags(GV_COMMAND)) << name;
    }
    // Runs without the fixture and reads the live values, so it holds as long as every other test
    // restores what it changes.
    EXPECT_EQ(ShowAIValue(), 0);
    EXPECT_EQ(ShowAnimAIValue(), 0);
    EXPECT_STREQ(ShowAIFilterName(), "");
    // The angle is kept in radians: 7.5 degrees is about 0.1309.
    EXPECT_NEAR(MinAngleSearchPointCharAIValue(), 7.5 * M_PI / 180, 1e-4);
    EXPECT_EQ(MarginShirkCharAIValue(), 500.0f);
    EXPECT_EQ(DistTestJumpCharAIValue(), 200.0f);
}

TEST_F(AICharTest, EveryActionCarriesItsAISettings) {
    cActClass* c = Class("Hero");
    cActionMove* walk = c->DefAction;
    cBaseScriptType* read = nullptr;
    ASSERT_TRUE(ScriptAccessObject(walk, "oAI", &read, false));
    ASSERT_EQ(read, walk->GetAI());
    cAIActionMove* ai = walk->GetAI();
    EXPECT_EQ(ai->GetOwner(), walk);
    struct Case {
        const char* name;
        bool initial;
    } cases[] = {{"bDisplacement", false},
                 {"bRot", false},
                 {"bForceEnableCtrlOrient", false},
                 {"bHitable", true},
                 {"bForceNonHitable", false},
                 {"bControlVisionEnabled", true},
                 {"bControlMovEnabled", true},
                 {"bControlRotEnabled", true},
                 {"bControlHorizRotEnabled", true},
                 {"bControlVertRotEnabled", true},
                 {"bControlVelEnabled", true},
                 {"bControlStrEnabled", true},
                 {"bCanShoot", true}};
    for (const Case& k : cases) {
        // Starts as the opposite of the expected default, so a read that left it untouched would
        // fail the comparison.
        bool v = !k.initial;
        ASSERT_TRUE(ai->AccessBool(k.name, &v, false)) << k.name;
        EXPECT_EQ(v, k.initial) << k.name;
        v = !k.initial;
        ASSERT_TRUE(ai->AccessBool(k.name, &v, true));
        ai->AccessBool(k.name, &v, false);
        EXPECT_EQ(v, !k.initial) << k.name;
    }
    bool v = false;
    EXPECT_FALSE(ai->AccessBool("Hitable", &v, false));
    int priority = 4;
    EXPECT_TRUE(ai->AccessInt("HitPriority", &priority, true));
    EXPECT_EQ(ai->HitPriority, 4);
    double f = 0;
    // HitPriority is a whole number, and asking for it through the float access is refused rather
    // than converted.
    EXPECT_FALSE(ai->AccessFloat("HitPriority", &f, false));
    // Read only: the action keeps its record.
    cBaseScriptType* other = nullptr;
    EXPECT_FALSE(ScriptAccessObject(walk, "oAI", &other, true));
}

} // namespace
