// The character rows of "AI", "AIBehav" with the "AI_BEHAV" type, and the
// "AIWarGame", "GameSpec" and "SteeringBehaviours" tables from Lua.
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIChar.h"
#include "AI/Generic/AICharStChase.h"
#include "AI/Generic/AICharStGoTo.h"
#include "AI/Generic/AIState.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "LibTestMachine.h"
#include "Entities/SteeringEntity.h"
#include "Fx/Engine/EffectSystem.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Libs/AILib.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "hud/wargame/WarGame.h"

namespace {

// Drives the AI tables from Lua through a small script machine and checks both the text a call
// gives back and the C++ state it leaves. The tests start from a world where Guard has an AI with
// a state controller, while other entities lack something the calls need: Plain has no AI, Sleeper
// is inactive and Barrel does not walk. Eval gives the results joined by commas, or an empty text
// for no result; Run gives an empty text on success and something else after a script error.
// World, action classes and behaviours are global state, so SetUp builds them and TearDown drops
// them around each test.
class AILibTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = new cWorld;
        SetWorld(world);
        InstallWalkCharClass();
        // The class has to be registered before the first Walker call, which assigns "Guard" by
        // name. All the characters here share it, so a flag changed on the class reaches Plain,
        // Target and Sleeper as well as Guard.
        cActClass* c = RegisterActClass("Guard");
        c->DefAction = c->CreateAction("Relax");
        guard = Walker("Guard");
        ai = new cAIChar(guard, nullptr, "");
        // From here the fixture only borrows the AI: TearDown deletes the world and never this
        // pointer.
        guard->SetAIChar(ai);
        // State() finds the controller by name, and without one it would report no state at all.
        ai->EnsureStateController();
        Walker("Plain");
        Walker("Target");
        Walker("Sleeper")->SetActive(false);
        world->CreateEntity("Barrel", 0, 0, 0, EntityType::WithLife);
        world->CreateEntity("Seeker", 0, 0, 0, EntityType::SteeringEntity);
        LuaInstallAILibraries();
        m.Start();
    }
    void TearDown() override {
        // The script stops first, while the entities its values may refer to still exist. The
        // world then goes before the action classes that its characters were given.
        m.Stop();
        // Covers a war game test that a failed ASSERT left early, with its game still open.
        WarGameClose();
        delete world;
        SetWorld(nullptr);
        UnregisterActClasses();
        cAIBehaviourManager::Destroy();
    }
    cWalkCharEntity* Walker(const char* name) {
        // The cast is unchecked, so the entity type passed here must stay one that creates a
        // cWalkCharEntity.
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name, 0, 0, 0, EntityType::WalkChar));
        w->SetActClass("Guard");
        return w;
    }
    // The state the controller holds or is about to install.
    cAIComponent* State() {
        // Looked up afresh on each call, so no pointer to the controller is kept between script
        // calls.
        auto* controller = static_cast<cAIStateController*>(ai->FindSubComponent("STATE CONTROLLER", false, ~0));
        if (!controller)
            return nullptr;
        // A pending state wins over the current one. The tests compare right after the script call
        // and run no update in between, so reading only the current state could show the one about
        // to be replaced.
        return controller->GetPendingState() ? controller->GetPendingState() : controller->GetState();
    }
    std::string StateDesc() {
        cAIComponent* s = State();
        // No state gives an empty text, which makes a comparison with an expected description fail
        // instead of following a null pointer.
        return s ? s->GetDesc() : "";
    }

    cWorld* world = nullptr;
    // Both pointers are borrowed: they are valid only while the world is, and a test must not
    // delete them.
    cWalkCharEntity* guard = nullptr;
    cAIChar* ai = nullptr;
    LibTestMachine m;
};

// The rows run one after the other on the same character, so each row after the first also checks
// that a new state replaces the one before. The first argument is the state id, 0 to 5, the same
// numbers that the GetIdSt functions return.
TEST_F(AILibTest, SetStateCharInstallsEachBasicState) {
    struct Case {
        const char* call;
        const char* desc;
    } cases[] = {
        {"AI.SetStateChar(0, 'Guard')", "STATIC STATE"},
        {"AI.SetStateChar(1, 'Guard', 'Target', 1, 2, 3, 4, 5, 6)", "CHASE DO ACTION ENT CHAR STATE"},
        {"AI.SetStateChar(2, 'Guard', 'Target', 10, 20, 30, 40)", "CHASE CHAR STATE"},
        {"AI.SetStateChar(3, 'Guard', 1, 2, 3, 4, 5, 6, 0.5)", "GO TO ORIENT CHAR STATE"},
        {"AI.SetStateChar(4, 'Guard')", "AI STEERING CONTROL"},
        {"AI.SetStateChar(5, 'Guard', 'Target', 2)", "ORIENT ENT CHAR STATE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(m.Eval(c.call), "1");
        EXPECT_EQ(StateDesc(), c.desc);
        // Only this row reads its parameters back. In the call the numbers 1, 2, 3 become the
        // destination, 4, 5, 6 the point to face and 0.5 the speed; the two flags are left out, so
        // their defaults show.
        if (std::string(c.desc) == "GO TO ORIENT CHAR STATE") {
            stGoToOrientParams p;
            static_cast<cAICharStGoToOrient*>(State())->GetParams(&p);
            EXPECT_TRUE(p.vDest == V3D(1, 2, 3));
            EXPECT_TRUE(p.vFacePoint == V3D(4, 5, 6));
            EXPECT_FLOAT_EQ(p.fSpeed, 0.5f);
            EXPECT_FALSE(p.bSnapToDest); // defaults 0 and 1
            EXPECT_TRUE(p.bOrient3D);
        }
    }
}

TEST_F(AILibTest, SetStateCharChecksGiveNoResultAndChangeNothing) {
    // Gives the refusals below a known state to preserve. ASSERT is used because comparing against
    // a missing state would prove nothing.
    ASSERT_EQ(m.Eval("AI.SetStateChar(0, 'Guard')"), "1");
    // The address is kept rather than the description, so putting a second static state in place
    // of the first counts as a change too.
    cAIComponent* before = State();
    for (const char* call : {
             "AI.SetStateChar(7, 'Guard')",                            // unknown id
             "AI.SetStateChar(0, 'Nobody')",                           // 8
             "AI.SetStateChar(0, 'Barrel')",                           // 9
             "AI.SetStateChar(0, 'Plain')",                            // 6
             "AI.SetStateChar(2, 'Guard', 'Nobody', 1, 2, 3, 4)",      // 3
             "AI.SetStateChar(5, 'Guard', 'Sleeper', 1)",              // 4
             "AI.SetStateChar(1, 'Guard', 'Sleeper', 1, 2, 3, 4, 5, 6)", // 4
         }) {
        // A refusal is no result rather than nil or 0, so a script sees it as nil when it assigns
        // the call to a variable.
        EXPECT_EQ(m.Eval(call), "") << call;
        EXPECT_EQ(State(), before) << call;
    }
    // Run is used here because too few arguments raise an error, unlike the refusals above, which
    // are well-formed calls that simply return nothing.
    EXPECT_NE(m.Run("AI.SetStateChar(2, 'Guard', 'Target')"), ""); // wrong arguments: script error
}

TEST_F(AILibTest, QueriesAndIds) {
    // Pins the numbers, since SetStateChar takes them as its first argument and scripts may pass
    // them as plain literals.
    EXPECT_EQ(m.Eval("AI.GetIdStStaticChar(), AI.GetIdStChaseDoActionChar(), AI.GetIdStChaseChar(), "
                     "AI.GetIdStGoToOrientChar(), AI.GetIdStSteeringChar(), AI.GetIdStOrientChar()"),
              "0,1,2,3,4,5");
    EXPECT_EQ(m.Eval("AI.GetRandomVisibilityPoint()"), "1"); // no graph: the integer
    EXPECT_EQ(m.Eval("AI.IsVisibleEntityChar('Guard', 'Nobody')"), "");
    // Only the type is pinned: with both characters present there must be an answer, whichever it
    // is. With a missing one, as in the line before, there is none.
    EXPECT_EQ(m.Eval("type(AI.IsVisibleEntityChar('Guard', 'Target'))"), "boolean");
    // A missing entity gives false here, while the visibility and floor queries around it give no
    // result.
    EXPECT_EQ(m.Eval("AI.IsCorrectNewPos('Nobody', V3D(0, 0, 0))"), "false");
    EXPECT_EQ(m.Eval("AI.PointPerpNearFloorEnt('Nobody', V3D(0, 0, 0), 10)"), "");
    EXPECT_EQ(m.Eval("type(AI.IniGraphAI), type(AI.BuildGraph)"), "function,function"); // graph rows kept
    // Two calls but one value. Lua cuts a call that is not last in a list to exactly one value, so
    // an empty first result would show as "nil,". The text "1" therefore means that Plain answered
    // 1 and Barrel, not a walking character, gave nothing.
    EXPECT_EQ(m.Eval("AI.EnableAIChar('Plain', 1, 'B'), AI.EnableAIChar('Barrel', 1, 'B')"), "1");
}

TEST_F(AILibTest, BehaviourValuesReadWriteAndOutliveTheirBehaviour) {
    // The value is a Lua global so that the later chunks, each run separately, can still reach it.
    ASSERT_EQ(m.Run("b = AIBehav.CreateAIBehav('Watch')"), "");
    EXPECT_EQ(m.Eval("tostring(b)"), "AI Behaviour name: 'Watch'");
    EXPECT_EQ(m.Eval("AIBehav.CreateAIBehav('Watch')"), ""); // name taken
    EXPECT_EQ(m.Eval("AIBehav.GetAIBehav('Nobody')"), "");
    // Four writes in one chunk. The unknown member and the table given to a text member raise no
    // error; the next check shows that the unknown one was not stored, since it reads back as nil.
    ASSERT_EQ(m.Run("b.OnGoToEndEvent = 'init.Step'; b.HearingDetectionRadius = 2.5; b.Nothing = 1; "
                    "b.OnDeathEvent = {}"),
              "");
    EXPECT_EQ(m.Eval("b.OnGoToEndEvent, b.HearingDetectionRadius, b.Nothing"), "init.Step,2.5,nil");
    // Equality holds between any two behaviour values, as the end of this test shows, so a script
    // cannot use it to tell which behaviour it has. Comparing the names does that.
    EXPECT_EQ(m.Eval("b == AIBehav.GetAIBehav('Watch')"), "true");
    // Deleted by name: the value reads as missing, never through the freed behaviour.
    EXPECT_EQ(m.Eval("AIBehav.DelAIBehav('Watch'), AIBehav.DelAIBehav('Watch')"), "1,0");
    EXPECT_EQ(m.Eval("tostring(b), b.OnGoToEndEvent"), "Error: AI Behaviour not exist,nil");
    // Writing through a value whose behaviour is gone is ignored without a script error, just as
    // reading gives nil.
    EXPECT_EQ(m.Run("b.OnGoToEndEvent = 'x'"), "");
    // The level reset deletes every behaviour too.
    ASSERT_EQ(m.Run("c = AIBehav.CreateAIBehav('Other')"), "");
    // Destroys the manager while c still names "Other", a different route from the deletion by
    // name above. The value has to notice both.
    cAIBehaviourManager::Destroy();
    EXPECT_EQ(m.Eval("tostring(c)"), "Error: AI Behaviour not exist");
    EXPECT_EQ(m.Eval("b == c"), "true"); // two values always compare equal
}

// The parameter functions are AISpec's; AIBehav holds only its three.
TEST_F(AILibTest, BehaviourParametersSetReadAndTest) {
    // An undefined parameter reads as 0, the same as a stored 0 would. Only IsBehavParamDefined
    // tells the two apart.
    EXPECT_EQ(m.Eval("AISpec.GetBehavParamValue('CrowA', 'MinFlyingTime')"), "0"); // no section
    EXPECT_EQ(m.Eval("AISpec.IsBehavParamDefined('CrowA', 'MinFlyingTime')"), "false");
    ASSERT_EQ(m.Run("AISpec.SetBehavParamValue('CrowA', 'MinFlyingTime', 3, 0, 60)"), "");
    // The second write of the same name replaces the first, 3 becoming 4, instead of adding
    // another entry or being refused.
    ASSERT_EQ(m.Run("AISpec.SetBehavParamValue('CrowA', 'MinFlyingTime', 4, 0, 60)"), "");
    EXPECT_EQ(m.Eval("AISpec.GetBehavParamValue('CrowA', 'MinFlyingTime')"), "4");
    EXPECT_EQ(m.Eval("AISpec.IsBehavParamDefined('CrowA', 'MinFlyingTime')"), "true");
    EXPECT_NE(m.Run("AISpec.SetBehavParamValue('CrowA', 'MinFlyingTime')"), ""); // missing numbers
    // The names are read without calling them: a missing key in a Lua table is nil, so this shows
    // that AIBehav does not carry these functions.
    EXPECT_EQ(m.Eval("AIBehav.SetBehavParamValue, AIBehav.GetBehavParamValue, AIBehav.IsBehavParamDefined"),
              "nil,nil,nil");
    EXPECT_EQ(m.Eval("type(AIBehav.CreateAIBehav), type(AIBehav.GetAIBehav), type(AIBehav.DelAIBehav)"),
              "function,function,function");
    // The parameters live in their own global manager, which this fixture's TearDown does not
    // touch. Without this line 'CrowA' would still be defined for a later test.
    cAIBehavParamManager::Destroy();
}

TEST_F(AILibTest, SteeringBehavioursWrapTheEntityLayer) {
    // Fixes what the results depend on: with the seeker at the origin and a top speed of 10, the
    // values below can be worked out by hand.
    ASSERT_EQ(m.Run("s = Game.GetEntity('Seeker'); s.fMaxSteeringSpeed = 10; s.Pos = V3D(0, 0, 0)"), "");
    EXPECT_EQ(m.Eval("SteeringBehaviours.Seek(Game.GetEntity('Barrel'), V3D(1, 0, 0))"), ""); // not steering
    EXPECT_EQ(m.Eval("SteeringBehaviours.Noise(Game.GetEntity('Guard'), 1)"), "");
    // The target is 5 away but the result is 10: the vector has the length of the top speed, not
    // of the distance.
    EXPECT_EQ(m.Number("SteeringBehaviours.Seek(s, V3D(0, 0, 5)).z"), 10.0);
    // The target differs from the seeker only in y, and the 2D form leaves y out, so the 5 does
    // not show in the result.
    EXPECT_EQ(m.Number("SteeringBehaviours.Seek2D(s, V3D(0, 5, 0)).y"), 0.0);
    // The function literal calls Noise once and sums the sizes of that one vector. Absolute values
    // keep opposite signs from cancelling, so a sum of 0 means that each axis is 0.
    const double zero = m.Number("(function() local v = SteeringBehaviours.Noise(s, 0) "
                                 "return math.abs(v.x) + math.abs(v.y) + math.abs(v.z) end)()");
    EXPECT_EQ(zero, 0.0);
    EXPECT_EQ(m.Eval("type(GameSpec.DoCornerShot), Game.DoCornerShot"), "function,nil");
    EXPECT_EQ(m.Eval("GameSpec.DoCornerShot(Game.GetEntity('Barrel'))"), "");
}

// A character whose actions are locked (its class flies) gets no answer.
TEST_F(AILibTest, CanJumpAnswersOnlyWhileTheActionsAreNotLocked) {
    // Only the type matters here; the point is that an unlocked character with an AI gets an
    // answer at all.
    EXPECT_EQ(m.Eval("type(AI.CanJump('Guard', V3D(300, 0, 0), 400))"), "boolean");
    EXPECT_EQ(m.Eval("AI.CanJump('Plain', V3D(300, 0, 0), 400)"), ""); // no AI
    // Changes the registered class itself, so Guard, already in the world, is affected at once.
    FindActClass("Guard")->CanFly = 1;
    EXPECT_EQ(m.Eval("AI.CanJump('Guard', V3D(300, 0, 0), 400)"), "");
    FindActClass("Guard")->CanFly = 0;
}

// Ending the corner shot ends the black trace's live effect, for a walking
// character only; a remembered target without a model is passed over.
TEST_F(AILibTest, EndCornerShotEndsTheBlackTrace) {
    CEffectSystem* fx = CEffectSystem::CreateInstance();
    ASSERT_NE(fx, nullptr);
    fx->Reset();
    // The name is written as two literals on purpose. A hex escape takes in all the hex digits
    // that follow it, so the B of "BlackCS" would become part of the escape if the strings were
    // joined.
    fx->InitEffect("EFFECT_SHAPEDGUIDE\xB7" "BlackCS", 1, nullptr);
    ASSERT_TRUE(fx->BeginEffect("EFFECT_SHAPEDGUIDE\xB7" "BlackCS", "SG_Black_CS"));
    // The cast also checks the kind of variable: the test needs one that holds text, and a
    // different kind would give null.
    auto* remembered = dynamic_cast<cSGvar*>(FindGvar("CornerShotTargetName"));
    ASSERT_NE(remembered, nullptr);
    // Target exists in the world but was given no model, which is the case that ending the shot
    // has to pass over.
    remembered->SetValue("Target");
    // Run first with an entity that is not a walking character, while the effect is live;
    // otherwise the check that it survives would show nothing.
    ASSERT_EQ(m.Run("GameSpec.EndCornerShot(Game.GetEntity('Barrel'))"), "");
    EXPECT_TRUE(fx->IsEffectLive("SG_Black_CS"));
    ASSERT_EQ(m.Run("GameSpec.EndCornerShot(Game.GetEntity('Guard'))"), "");
    EXPECT_FALSE(fx->IsEffectLive("SG_Black_CS"));
    EXPECT_STREQ(remembered->GetValue(), "Target"); // kept until the next InitCornerShot
    // Starting a new corner shot empties the remembered name, so a target from the previous shot
    // does not carry over.
    ASSERT_EQ(m.Run("GameSpec.InitCornerShot(Game.GetEntity('Guard'))"), "");
    EXPECT_STREQ(remembered->GetValue(), "");
    // The start hands the character its trace drawing; the end takes it back.
    auto* guard = static_cast<cWalkCharEntity*>(GetWorld()->FindEntity("Guard"));
    ASSERT_TRUE(guard->CornerShotDrawFunc.IsSet());
    EXPECT_STREQ(guard->CornerShotDrawFunc.GetName(), "!CornerShotDrawTrace");
    ASSERT_EQ(m.Run("GameSpec.EndCornerShot(Game.GetEntity('Guard'))"), "");
    EXPECT_FALSE(guard->CornerShotDrawFunc.IsSet());
    // The effect system is made by this test alone and TearDown does not know of it, so it has to
    // be destroyed here.
    CEffectSystem::DestroyInstance();
}

TEST_F(AILibTest, WarGameFromLua) {
    // Both calls are made without a game: the first gives nil, and the second, last in the list,
    // adds no value at all. Hence "nil" and not "nil,nil".
    EXPECT_EQ(m.Eval("AIWarGame.GetCurrentPlayer(), AIWarGame.OnDiceThrown(3)"), "nil"); // no game
    // The game reports its end through MapWarGame.OnGameFinished. The handler calls End from
    // inside that event and then notes in alive whether the top player can still be reached, which
    // shows if closing waits until the running call is over.
    ASSERT_EQ(m.Run("MapWarGame = { finished = 0 }\n"
                    "function MapWarGame.OnGameFinished(winner)\n"
                    "  MapWarGame.finished = MapWarGame.finished + 1\n"
                    "  MapWarGame.winner = winner.sName\n"
                    "  AIWarGame.End()\n"
                    "  MapWarGame.alive = AIWarGame.GetTopPlayer() ~= nil\n"
                    "end\n"
                    "AIWarGame.Init(0, 0, 0, 100)"),
              "");
    WarGameManager* game = WarGameManager::Find();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(m.Eval("AIWarGame.GetTopPlayer().sName, AIWarGame.GetBottomPlayer().sName, "
                     "AIWarGame.GetCurrentPlayer().ScriptType, AIWarGame.GetBottomPlayer().bCPUControlled"),
              "TopPlayer,BottomPlayer,WarGamePlayer,true");
    for (const char* bad : {"AIWarGame.OnDiceThrown(0)", "AIWarGame.OnDiceThrown(7)"})
        EXPECT_EQ(m.Eval(bad), "") << bad;
    // face 1 is kind 0: the human's two lycanthropes
    EXPECT_EQ(m.Eval("AIWarGame.OnDiceThrown(1)"), "1");
    // A die face stands for the piece kind one below it, so face 1 gives kind 0. That one throw
    // put two pieces on the human's side and selected one.
    EXPECT_EQ(m.Eval("AIWarGame.GetTopPlayer():NumAvailablePieces(), "
                     "AIWarGame.GetTopPlayer():GetSelectedPiece().PieceTypeName"),
              "2,Lycan");
    // face 4 is kind 3: no zombie yet, a human's failure
    EXPECT_EQ(m.Eval("AIWarGame.OnDiceThrown(4), AIWarGame.GetTopPlayer().iConsecutiveFailures"), "1,1");
    // Ends the top side's turn: the bottom player becomes current and has one action allowed.
    ASSERT_EQ(m.Run("AIWarGame.OnMoveDone()"), "");
    EXPECT_EQ(game->GetCurrentPlayer(), game->GetBottomPlayer());
    EXPECT_EQ(game->GetBottomPlayer()->ActionsAllowed, 1);
    // the top side loses its pieces; the script ends the game from its own event
    for (cPiece* piece : game->GetTopPlayer()->Pieces) {
        // The tile has to let go of its piece before the piece is deleted, or it would keep a
        // pointer to freed memory.
        piece->oTile->SetPiece(nullptr);
        delete piece;
    }
    // After the loop the list still holds the freed pointers, so it is emptied before the game
    // looks at it again.
    game->GetTopPlayer()->Pieces.clear();
    // The game closes during this call, so the pointer in game must not be used after it. The
    // script's counter shows that the event came exactly once.
    ASSERT_EQ(m.Run("AIWarGame.OnMoveDone()"), "");
    EXPECT_EQ(m.Eval("MapWarGame.finished, MapWarGame.winner, MapWarGame.alive"), "1,BottomPlayer,true");
    EXPECT_EQ(WarGameManager::Find(), nullptr); // closed once the call returned
    EXPECT_TRUE(m.Logged("Closing WarGameManager\n"));
    EXPECT_EQ(m.Eval("AIWarGame.GetTopPlayer() == nil"), "true");
}

} // namespace
