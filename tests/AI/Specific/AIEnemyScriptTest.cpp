// The enemy's script members and methods: existence, letters, fall-through,
// the taunt phrases, SetCrazyFor with one number and the patrol point.
#include "AI/Generic/AIPatrolControl.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/GameHelper.h"
#include "EnemyFixture.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Exercises the enemy's script interface the way a script reaches it: by member name through the
// Access methods, whose last argument is true to write and false to read, and by method name
// through CallFunction with a packed argument list. Results are checked against the enemy's own
// fields, so each test shows that the name leads to the right state and that bad input leaves that
// state alone. The phrase test also steps the world, because taunts depend on its clock.
class AIEnemyScriptTest : public EnemyFixture {
protected:
    // Calls a method with numbers, then optionally a text first.
    int Call(const char* name, std::initializer_list<float> numbers, const char* text = nullptr) {
        sArgCollection args;
        // The writer appends to args in call order, so the text always precedes the numbers, and
        // the kinds written are what the method's expected letters are matched against.
        cScriptArgsWriter w(&args);
        if (text)
            w.WriteString(text);
        for (float f : numbers)
            w.WriteFloat(f);
        return ai->CallFunction(name, &args, nullptr);
    }
    // Outlives the world (members go after TearDown).
    std::unique_ptr<cHelperFPS> helper;
};

TEST_F(AIEnemyScriptTest, MembersByKindLetterAndFallThrough) {
    struct B {
        const char* name;
        bool* field;
        bool writable;
    } bools[] = {{"bIsCrazy", &ai->bIsCrazy, true},
                 {"bIncomingBlindess", &ai->bIncomingBlindess, true},
                 {"bOnlyAttackPlayer", &ai->bOnlyAttackPlayer, true},
                 {"bInvulnerableToFairy", &ai->bInvulnerableToFairy, true},
                 {"bInvulnerableToBerserkFairy", &ai->bInvulnerableToBerserkFairy, true},
                 {"bCanBeForcedNotToAttack", &ai->bCanBeForcedNotToAttack, true},
                 {"bIgnoredByBerserkFairy", &ai->bIgnoredByBerserkFairy, true},
                 {"bIgnoredByFairy", &ai->bIgnoredByFairy, true},
                 {"bIsAttacking", &ai->bIsAttacking, false}};
    // Each name is written with true, then its field is cleared directly and read back, so both
    // directions are tied to the same field.
    for (const B& b : bools) {
        bool v = true;
        // For bIsAttacking the write must return false, while the read below still succeeds.
        EXPECT_EQ(ai->AccessBool(b.name, &v, true), b.writable) << b.name;
        if (b.writable) {
            EXPECT_TRUE(*b.field) << b.name;
        }
        *b.field = false;
        // Preset to the opposite of the cleared field, so a read that left v untouched would fail.
        v = true;
        EXPECT_TRUE(ai->AccessBool(b.name, &v, false)) << b.name;
        EXPECT_FALSE(v) << b.name;
    }
    bool v = false;
    EXPECT_TRUE(ai->AccessBool("bIsInBigGroup", &v, false));
    EXPECT_TRUE(ai->AccessBool("bEnableAnmHit", &v, false)) << "falls through to the specialised character";
    EXPECT_FALSE(ai->AccessBool("xIsCrazy", &v, false)) << "wrong first letter";
    int i = 0;
    ai->iCrazyState = 3;
    EXPECT_TRUE(ai->AccessInt("iCrazyState", &i, false));
    EXPECT_EQ(i, 3);
    // The crazy state can be read by a script but not written; SetCrazyFor is what changes it.
    EXPECT_FALSE(ai->AccessInt("iCrazyState", &i, true));
    // A name of another kind is not found here: the same member answers to AccessFloat below.
    EXPECT_FALSE(ai->AccessInt("fMaxTimeCrazy", &i, false));
    Param("TimeToSetCrazyByFairy", 4.0f);
    Param("TimeCrazyByFairy", 6.0f);
    double d = 0;
    // These two reads return the enemy's parameters, 4 and 6, set just above.
    EXPECT_TRUE(ai->AccessFloat("fMaxFairyPoints", &d, false));
    EXPECT_DOUBLE_EQ(d, 4.0);
    EXPECT_TRUE(ai->AccessFloat("fCrazyByFairyTime", &d, false));
    EXPECT_DOUBLE_EQ(d, 6.0);
    d = 7.5;
    EXPECT_TRUE(ai->AccessFloat("fMaxTimeCrazy", &d, true));
    EXPECT_FLOAT_EQ(ai->fMaxTimeCrazy, 7.5f);
    d = std::nan("");
    // The return value says the name was recognised, not that the value was stored: NaN gives
    // true, yet the field stays at -1000.
    EXPECT_TRUE(ai->AccessFloat("fLastAttackTimeStamp", &d, true));
    EXPECT_FLOAT_EQ(ai->fLastAttackTimeStamp, -1000.0f) << "a non-finite value is refused";
    const char* s = "Mounted.Cb";
    EXPECT_TRUE(ai->AccessString("OnMountCallBack", &s, true));
    EXPECT_STREQ(ai->mountCallback.c_str(), "Mounted.Cb");
    // A text of 300 characters is also answered with true, and the earlier callback name stays
    // whole instead of being cut short.
    const std::string tooLong(300, 'a');
    s = tooLong.c_str();
    EXPECT_TRUE(ai->AccessString("OnMountCallBack", &s, true));
    EXPECT_STREQ(ai->mountCallback.c_str(), "Mounted.Cb");
}

TEST_F(AIEnemyScriptTest, MethodsExistAndRunWithTheirLetters) {
    // Null arguments make this a check of existence: a known name returns 1 even when it has
    // nothing to work with.
    for (const char* m : {"GetRelativePositionTo", "IsBackPosition", "CanSayTaunt", "CheckAttacker", "OnAfterAttack",
                          "Lobotomize", "SetCrazyFor", "SetCrazyFalse", "OnWeirdState", "ForceOrderToAttack",
                          "ForceOrderNotToAttack", "GetEntityToAttack", "OnAttackFail", "OnMountedByPlayer",
                          "TryToJumpToPlayer", "SetEnemyLevel", "CreateSyncBlockWindow", "SyncBlockWindowActive",
                          "AddPhrase", "ClearPhrases", "RemovePhrase", "SaySomething", "SaySpecific",
                          "CheckAttackFail"})
        EXPECT_EQ(ai->CallFunction(m, nullptr, nullptr), 1) << m;
    EXPECT_EQ(ai->CallFunction("NoSuchMethod", nullptr, nullptr), 0);

    // The fraction is dropped: 3.7 gives level 3, where rounding would give 4.
    Call("SetEnemyLevel", {3.7f});
    EXPECT_EQ(ai->enemyLevel, 3);
    Call("SetEnemyLevel", {}, "3");
    EXPECT_EQ(ai->enemyLevel, 3) << "wrong letters fall through";
    Call("CreateSyncBlockWindow", {2.0f});
    EXPECT_FLOAT_EQ(ai->syncWindowLength, 2.0f);
    // The window starts at the world time of the call; no step runs in between, so the two are
    // equal.
    EXPECT_FLOAT_EQ(ai->syncWindowStart, GetWorldTime());
    Call("CreateSyncBlockWindow", {std::nanf("")});
    EXPECT_FLOAT_EQ(ai->syncWindowLength, 2.0f);
    // SetCrazyFor with one number: kind 0, "ByPlayer".
    ai->EnsureStateController();
    Call("SetCrazyFor", {4.0f});
    EXPECT_TRUE(ai->bIsCrazy);
    EXPECT_EQ(ai->iCrazyState, 0);
    EXPECT_FLOAT_EQ(ai->fMaxTimeCrazy, 4.0f);
    Call("SetCrazyFalse", {0.0f});
    EXPECT_FALSE(ai->bIsCrazy);
    Call("SetCrazyFor", {2.0f, 2.0f});
    EXPECT_EQ(ai->iCrazyState, 2);
    EXPECT_FLOAT_EQ(ai->fMaxTimeCrazy, 2.0f);
    Call("SetCrazyFalse", {2.0f});
    // The craziness was cleared just before, so the flag staying false shows that a NaN time
    // starts nothing.
    Call("SetCrazyFor", {std::nanf("")});
    EXPECT_FALSE(ai->bIsCrazy);
    Call("Lobotomize", {1.0f});
    EXPECT_TRUE(ai->lobotomized);
    Call("Lobotomize", {0.0f});
    EXPECT_FALSE(ai->lobotomized);
}

TEST_F(AIEnemyScriptTest, PhrasesAndTaunts) {
    ai->AddPhrase("Grr");
    ai->AddPhrase("Grr");
    ai->AddPhrase("grr");
    EXPECT_EQ(ai->phrases.size(), 1u) << "names match without regard to case";
    // One phrase that was the last one said: nothing more is said.
    ai->lastPhrase = "Grr";
    ai->SaySomething();
    // The time of the last taunt is still 0, so the call ended before saying anything.
    EXPECT_FLOAT_EQ(ai->lastTauntTime, 0.0f);
    // Two phrases alternate.
    ai->AddPhrase("Rawr");
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) {
        ai->SaySomething();
        order.push_back(ai->lastPhrase.c_str());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Rawr", "Grr", "Rawr", "Grr"}));
    // Four calls over two phrases give two each; the silent call made earlier was not counted for
    // Grr.
    for (const cAIEnemy::stPhrase& q : ai->phrases)
        EXPECT_EQ(q.timesSaid, 2) << q.name.c_str();
    // Say with an interval waits; an unknown name says nothing.
    const float before = ai->lastTauntTime;
    // Moves the clock on, so that a phrase spoken now would change lastTauntTime; ten steps are
    // still well short of the 5 second interval.
    Steps(10);
    ai->Say("Grr", 5.0f);
    EXPECT_FLOAT_EQ(ai->lastTauntTime, before);
    // With an interval of 0 the wait cannot be what stops it, only the unknown name.
    ai->Say("Nope", 0.0f);
    EXPECT_FLOAT_EQ(ai->lastTauntTime, before);
    // Taunts wait for "TimeToSayTaunts".
    Param("TimeToSayTaunts", 1.0f);
    EXPECT_FALSE(ai->CanSayTaunt());
    // Together with the ten steps above, this takes the time since the last phrase past the 1
    // second set.
    Steps(61);
    EXPECT_TRUE(ai->CanSayTaunt());
    // An action with the "NoTaunt" property (a track of that name) keeps it quiet.
    cActionMove* roar = RegisterActClass("Ogre")->CreateAction("Roar");
    roar->AnmTotalTime = 10.0f;
    roar->GetTracks().AddTrack("NoTaunt");
    Set("Roar");
    ASSERT_EQ(Action(), "Roar");
    // The waiting time has already run out, so the track alone causes the refusal.
    EXPECT_FALSE(ai->CanSayTaunt());
    Call("RemovePhrase", {}, "Grr");
    EXPECT_EQ(ai->phrases.size(), 1u);
    Call("ClearPhrases", {});
    EXPECT_TRUE(ai->phrases.empty());
}

TEST_F(AIEnemyScriptTest, PatrolPointTakesOnlyPathPoints) {
    ai->EnsureStateController();
    cBaseScriptType* value = player;
    // The player is no path point: the name is still recognised, hence true, but no patrol state
    // results.
    EXPECT_TRUE(ai->AccessObject("oPatrolPoint", &value, true));
    cAIStateController* states = ai->GetStateController();
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(dynamic_cast<cAIPatrolControl*>(states->GetState()), nullptr) << "refused";
    helper.reset(new cHelperFPS());
    cHelperFPS* point = helper.get();
    value = point;
    EXPECT_TRUE(ai->AccessObject("oPatrolPoint", &value, true));
    // No world step runs here, so the requested state is put in place by hand before GetState is
    // asked for it.
    states->ApplyPendingState();
    auto* patrol = dynamic_cast<cAIPatrolControl*>(states->GetState());
    ASSERT_NE(patrol, nullptr);
    EXPECT_EQ(patrol->GetCurrentPoint(), point);
    // Cleared first, so the point can only come back through the read.
    value = nullptr;
    EXPECT_TRUE(ai->AccessObject("oPatrolPoint", &value, false));
    EXPECT_EQ(value, point);
}

} // namespace
