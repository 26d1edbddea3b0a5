// The chupacabra: its description and members, the patrol chain with its
// ends, parry or vanish, the stun count, panic, the hook point, the chat
// levels and lines, the base text members it hides, a long "HiddenAnim" and
// the factory row.
#include "AI/Generic/GameHelper.h"
#include "AI/Specific/AIFactory.h"
#include "SpiderArena.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Puts a chupacabra at z 2000, a hunter who attacks it and a chain of patrol points into the
// arena. Distances in the tests are measured along z from that 2000.
class AIChupacabraTest : public SpiderArena {
protected:
    void SetUp() override {
        SpiderArena::SetUp();
        cActClass* k = RegisterActClass("Hunter");
        k->DefAction = k->CreateAction("Relax");
        // Ten seconds per animation, so an attack does not run out while a test still reads it.
        for (const char* a : {"Walk", "AttackDagger", "AttackDaggerCrazy", "AttackSword"})
            k->CreateAction(a)->AnmTotalTime = 10.0f;
        hunter = Walker("Hunter", "Hunter", 0, 0, -500);
        Param("Chupacabra", "HitsToCatch", 3.0f);
        Param("Chupacabra", "TimeCrazyByPlayer", 2.0f);
        Param("Chupacabra", "HookDistance", 400.0f);
        Param("Chupacabra", "SecureThreshold", 300.0f);
        Param("Chupacabra", "FrightenedDistance", 200.0f);
        Param("Chupacabra", "LEVEL_1_THRESHOLD", 1.0f);
        Param("Chupacabra", "LEVEL_2_THRESHOLD", 2.0f);
        Param("Chupacabra", "LEVEL_0_FRECUENCY", 0.5f);
        Param("Chupacabra", "LEVEL_1_FRECUENCY", 0.3f);
        Param("Chupacabra", "LEVEL_2_FRECUENCY", 0.2f);
        chupi = Chupi("Chupi", 0, 2000);
        chupi->SetEnable(true);
        // A chain of four points along z.
        for (int i = 0; i < 4; ++i) {
            // Each new point is linked from the one before it, giving z 2000, 3000, 4000 and 5000.
            // The last has no next point, which is what marks the end of the chain.
            auto* p = new cHelperFPS();
            p->SetPosition(V3D(0, 0, 2000.0f + 1000.0f * i));
            if (!points.empty())
                points.back()->SetNextPatrolPoint(p);
            points.push_back(p);
        }
        // Calls returns the recorded script calls and empties the record, so this drops whatever
        // the set-up caused and each test starts from nothing.
        Calls();
    }
    // The fixture made the patrol points with new and nothing else frees them, so they are deleted
    // here.
    void TearDown() override {
        for (cHelperFPS* p : points)
            delete p;
        SpiderArena::TearDown();
    }
    // Plays the action, whatever runs already.
    static void Put(cWalkCharEntity* w, const char* action) {
        // Walk goes first so that asking for the action already running counts as a fresh start.
        w->GetActCtrl()->PlayAction("Walk", true, 0.0f);
        w->GetActCtrl()->PlayAction(action, true, 0.0f);
    }
    // The attacker's channel-0 action is the attack the chupacabra sees coming.
    void PlayerAttacks(const char* action) {
        Put(hunter, action);
        // The attacker is passed by name, so the hunter's action has to be in place before this
        // call looks at it.
        chupi->ReactToPreHit("Hunter", 0.0f, V3D(), 0, 0);
    }
    // Goes through the script member, the same way a level script sets the point, and fails the
    // test if the write is refused.
    void SetPoint(cBaseScriptType* point) { ASSERT_TRUE(chupi->AccessObject("oPatrolPoint", &point, true)); }
    // Gives the place in the chain, or -1 when the chupacabra has no point or one from elsewhere.
    int PointIndex() const {
        for (size_t i = 0; i < points.size(); ++i)
            if (chupi->GetPatrolPoint() == points[i])
                return int(i);
        return -1;
    }
    // Runs the AI's think directly at the fixed step, without updating the rest of the arena.
    void Think(int steps) {
        for (int i = 0; i < steps; ++i)
            chupi->Think(STEP);
    }
    cAIChupacabra* chupi = nullptr;
    cWalkCharEntity* hunter = nullptr;
    std::vector<cHelperFPS*> points;
};

TEST_F(AIChupacabraTest, DescriptionMembersAndTheFactoryRow) {
    for (const char* d : {"CHUPACABRA CHAR", "ENEMY CHAR"}) {
        // The call takes the address of the pointer, so it gets a copy and the loop variable stays
        // untouched.
        const char* desc = d;
        EXPECT_TRUE(chupi->IsThisYourDesc(&desc)) << d;
    }
    EXPECT_FALSE(chupi->canJoinAttacks) << "never a would-be attacker";
    EXPECT_TRUE(chupi->IsInvulnerable());
    EXPECT_STREQ(chupi->GetHiddenAnim(), "Relax");
    bool b = false;
    // Each name is read and the value just read is written back, so both directions are tried
    // without changing its state.
    for (const char* name : {"bIsHidden", "CanHidde", "bIsCatcheable", "ForcePanicMode", "CanExitFairyByTime"}) {
        EXPECT_TRUE(chupi->AccessBool(name, &b, false)) << name;
        EXPECT_TRUE(chupi->AccessBool(name, &b, true)) << name;
    }
    // Its text members stop at its own two names.
    const char* text = nullptr;
    // These reads fail even for HiddenAnim, which does accept a write, as the next test shows.
    for (const char* name : {"Team", "Name", "HiddenAnim"})
        EXPECT_FALSE(chupi->AccessString(name, &text, false)) << name;
    text = "Chupacabra.OnFairy";
    EXPECT_TRUE(chupi->AccessString("OnFairyAttack", &text, true));
    // Cleared between write and read, so the text compared below must come from the member and not
    // from the variable.
    text = nullptr;
    ASSERT_TRUE(chupi->AccessString("OnFairyAttack", &text, false));
    EXPECT_STREQ(text, "Chupacabra.OnFairy");
    // Object members: only "o" names, and the patrol point only a HelperFPS.
    cBaseScriptType* object = player;
    EXPECT_FALSE(chupi->AccessObject("PatrolPoint", &object, false));
    EXPECT_FALSE(chupi->AccessObject("oPatrolPoint", &object, true));
    EXPECT_EQ(chupi->GetPatrolPoint(), nullptr);

    cWalkCharEntity* w = Walker("Made", "Chupacabra", 0, 0, 900);
    // Checks the created type as well as the result code, so a row that made some other AI for
    // this behaviour would fail.
    sCreateAIRequest request;
    request.behaviour = "Chupacabra";
    ASSERT_EQ(CreateAIFor(w, request), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAIChupacabra*>(w->GetAIChar()), nullptr);
}

// Of 200 characters 127 are kept, which leaves room for the terminator. The short name afterwards
// shows that nothing of the long one remains behind it.
TEST_F(AIChupacabraTest, ALongHiddenAnimIsCutToTheField) {
    const std::string longName(200, 'H');
    const char* text = longName.c_str();
    EXPECT_TRUE(chupi->AccessString("HiddenAnim", &text, true));
    EXPECT_EQ(std::string(chupi->GetHiddenAnim()), longName.substr(0, 127));
    text = "Hidden";
    chupi->AccessString("HiddenAnim", &text, true);
    EXPECT_STREQ(chupi->GetHiddenAnim(), "Hidden");
}

TEST_F(AIChupacabraTest, ThePatrolChainStepsAndHidesAtItsEnd) {
    SetPoint(points[0]);
    // Two steps from index 0 end at index 2, whose z is 2000 + 2 * 1000 = 4000. It moves there and
    // appears at once.
    EXPECT_EQ(Call(chupi, "MoveToPatrolPoint", {2.0f}), 0);
    EXPECT_EQ(PointIndex(), 2);
    EXPECT_EQ(Action(chupi), "Appear");
    V3D p;
    chupi->GetEntity()->GetPosition(&p);
    EXPECT_NEAR(p.z, 4000.0f, 1.0f);
    EXPECT_FALSE(chupi->bIsHidden);
    // A huge count stops at the chain's end, where it hides.
    Call(chupi, "MoveToPatrolPoint", {1e9f});
    EXPECT_TRUE(chupi->bIsHidden);
    EXPECT_TRUE(chupi->GetChat()->active);
    EXPECT_EQ(Action(chupi), "Relax");
    // Numbers that are not finite are refused.
    SetPoint(points[0]);
    chupi->bIsHidden = false;
    // NaN compares false with everything and has no integer value, so it must be rejected before
    // it becomes a step count; the point stays at index 0.
    Call(chupi, "MoveToPatrolPoint", {std::numeric_limits<float>::quiet_NaN()});
    EXPECT_EQ(PointIndex(), 0);
    Call(chupi, "SetProximityLevel", {std::numeric_limits<float>::infinity()});
    EXPECT_EQ(chupi->GetChat()->proximityLevel, 0);
    // Unlike infinity, 1e12 is finite and accepted, but it is beyond an int and is held at the
    // largest one instead of being converted out of range.
    Call(chupi, "SetProximityLevel", {1e12f});
    EXPECT_EQ(chupi->GetChat()->proximityLevel, std::numeric_limits<int>::max());
    // Without moving on it shows itself at the same point.
    chupi->movingOn = false;
    Call(chupi, "OnAppear");
    EXPECT_EQ(PointIndex(), 0);
}

// Parrying is the exception: it takes a plain dagger, an AI that is neither catchable nor
// panicking, and no vanish already under way. Each table row breaks one of these conditions.
TEST_F(AIChupacabraTest, DaggersAreParriedInAChainOtherAttacksMakeItVanish) {
    SetPoint(points[0]);
    // The sixth parry wraps back to the unnumbered action after StopDagger4.
    const char* chain[] = {"StopDagger", "StopDagger1", "StopDagger2", "StopDagger3", "StopDagger4", "StopDagger"};
    for (const char* expected : chain) {
        PlayerAttacks("AttackDagger");
        EXPECT_EQ(Action(chupi), expected);
    }
    struct Case {
        const char* what;
        const char* attack;
        bool catchable;
        bool panic;
        const char* running;
    } cases[] = {{"a crazy dagger", "AttackDaggerCrazy", false, false, "Relax"},
                 {"a sword", "AttackSword", false, false, "Relax"},
                 {"during Disappear", "AttackDagger", false, false, "Disappear"},
                 {"while catchable", "AttackDagger", true, false, "Relax"},
                 {"forced to panic", "AttackDagger", false, true, "Relax"}};
    for (const Case& c : cases) {
        Put(chupi->GetWalkChar(), c.running);
        // Set to true before each attack, so finding it false afterwards proves that this vanish
        // cleared it.
        chupi->movingOn = true;
        chupi->catchable = c.catchable;
        chupi->ForcePanicMode = c.panic;
        PlayerAttacks(c.attack);
        EXPECT_EQ(Action(chupi), "Disappear") << c.what;
        EXPECT_FALSE(chupi->movingOn) << c.what;
    }
    // A dagger's damage is parried too; another weapon's makes it vanish.
    chupi->catchable = chupi->ForcePanicMode = false;
    Put(chupi->GetWalkChar(), "Relax");
    // For damage the weapon comes from the hit record's type, not from the attacker's current
    // action, so the record is filled in before the call.
    chupi->GetWalkChar()->GetHitRecord().Type = "Dagger";
    chupi->OnDamage(5, "Kestrel");
    EXPECT_EQ(Action(chupi), "StopDagger");
    chupi->GetWalkChar()->GetHitRecord().Type = "Sword";
    chupi->OnDamage(5, "Kestrel");
    EXPECT_EQ(Action(chupi), "Disappear");
}

// Tries the three things that could make it vanish: an attack seen coming, a hit and a player
// close by. Once hidden, it keeps its place through all of them.
TEST_F(AIChupacabraTest, HiddenItNeverVanishes) {
    chupi->bIsHidden = true;
    Put(chupi->GetWalkChar(), "Relax");
    PlayerAttacks("AttackSword");
    EXPECT_EQ(Action(chupi), "Relax");
    chupi->GetWalkChar()->GetHitRecord().Type = "Sword";
    chupi->OnDamage(5, "Kestrel");
    // A prefix test: rfind from position 0 gives 0 only if the name begins with PanicHit, whatever
    // follows.
    EXPECT_EQ(Action(chupi).rfind("PanicHit", 0), 0u) << Action(chupi);
    // Ten units away, well inside the FrightenedDistance of 200.
    player->SetPosition(V3D(0, 0, 1990));
    Think(2);
    EXPECT_NE(Action(chupi), "Disappear");
}

// HitsToCatch is 3 and the comparison is strict. Writing 4.7 is cut to 4, which is above 3, so the
// next think stuns it and starts the count again from 0. Infinity is refused and leaves the count
// alone.
TEST_F(AIChupacabraTest, HitCountAboveHitsToCatchStuns) {
    double count = 3.0;
    ASSERT_TRUE(chupi->AccessFloat("hitCount", &count, true));
    Think(1);
    EXPECT_FALSE(chupi->bIsCrazy) << "equal does not stun";
    count = 4.7;
    chupi->AccessFloat("hitCount", &count, true);
    EXPECT_EQ(chupi->hitCount, 4);
    Think(1);
    EXPECT_TRUE(chupi->bIsCrazy);
    EXPECT_EQ(chupi->iCrazyState, 0);
    EXPECT_EQ(chupi->hitCount, 0);
    count = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(chupi->AccessFloat("hitCount", &count, true));
    EXPECT_EQ(chupi->hitCount, 0);
}

TEST_F(AIChupacabraTest, SelectionMakesItCatchableAndNearnessHooksIt) {
    chupi->bIsHidden = true;
    int selected = 2;
    // The selection is an entity member that the AI reads in its think, so each change needs a
    // think before it shows.
    chupi->GetEntity()->AccessInt("Selected", &selected, true);
    Think(1);
    EXPECT_TRUE(chupi->IsCatchable());
    EXPECT_EQ(Action(chupi), "PanicLoop");
    EXPECT_EQ(Calls(), "Chupacabra.MakeCatcheable(Chupi);");
    selected = 0;
    chupi->GetEntity()->AccessInt("Selected", &selected, true);
    Think(1);
    EXPECT_FALSE(chupi->IsCatchable());
    EXPECT_EQ(Calls(), "Chupacabra.MakeUncatcheable(Chupi);");
    // The chupacabra is at z 2000, so this is 300 away and inside the HookDistance of 400; the
    // later 1500 is 500 away and lets go.
    player->SetPosition(V3D(0, 0, 1700));
    Think(1);
    EXPECT_TRUE(chupi->IsHooked());
    player->SetPosition(V3D(0, 0, 1500));
    Think(1);
    EXPECT_FALSE(chupi->IsHooked());
    // Searched rather than compared whole, because thinks this close to the player may record
    // other calls besides the two hook ones.
    const std::string calls = Calls();
    EXPECT_NE(calls.find("Actions.HookOn(Chupi);"), std::string::npos) << calls;
    EXPECT_NE(calls.find("Actions.HookOff(Chupi);"), std::string::npos) << calls;
}

TEST_F(AIChupacabraTest, ChatLevelsRiseOnlyWhileHiddenAndNeitherCatchableNorCrazy) {
    Think(120);
    EXPECT_EQ(Calls().find("PlaySingleChat"), std::string::npos) << "not hidden";
    // The last point has no next one, so appearing while moving on hides it, and hiding starts the
    // chat.
    SetPoint(points[3]);
    chupi->movingOn = true;
    Call(chupi, "OnAppear");
    ASSERT_TRUE(chupi->bIsHidden);
    Call(chupi, "SetProximityLevel", {1.0f});
    // Just past the 0.5 s set for level 0, so its line has been spoken before the next level is
    // reached.
    Think(int(0.6f / STEP));
    std::string calls = Calls();
    EXPECT_NE(calls.find("TeamTalk.PlaySingleChat(CHUPACABRA_01"), std::string::npos) << calls;
    // With these 2 s the chat has run for about 2.6 s, past both thresholds of 1 and 2, so a line
    // of each higher level must have come up.
    Think(int(2.0f / STEP));
    calls = Calls();
    EXPECT_NE(calls.find("TeamTalk.PlaySingleChat(CHUPACABRA_11"), std::string::npos) << calls;
    EXPECT_NE(calls.find("TeamTalk.PlaySingleChat(CHUPACABRA_21"), std::string::npos) << calls;
    EXPECT_EQ(chupi->GetChat()->level, 2);
    // Catchable or crazy, the chat stands still.
    for (int state = 0; state < 2; ++state) {
        // The timer must be exactly equal afterwards: standing still means not being advanced at
        // all, rather than advancing without speaking.
        const float timer = chupi->GetChat()->timer;
        if (state == 0)
            chupi->ForcePanicMode = true;
        else
            chupi->StartSpecialStateFor(10.0f, 0);
        Think(60);
        EXPECT_EQ(chupi->GetChat()->timer, timer) << state;
        EXPECT_EQ(Calls().find("PlaySingleChat"), std::string::npos) << state;
        chupi->ForcePanicMode = false;
    }
}

} // namespace
