// The turn, input and control commands of action events, and target
// selection with the first-person link.
#include "AI/Generic/AIObject/AIObject.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Entities/ArrowIndicator.h"
#include "Entities/FPEntity.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/WorldTestUtil.h"
#include "character/WalkChar/Traversal.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "character/WeaponType/WeaponType.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

const float kTurnsPi = 3.14159265f;

// The list is a function-local static, so it outlives each test and the native callback can reach
// it without a fixture pointer. Commands::SetUp empties it; otherwise the calls of an earlier test
// would be counted.
std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}
// Each text argument, joined by "|".
void RecordTexts(cAbstractFile* args) {
    std::string all;
    char text[128];
    // A negative result of ReadString marks the end of the arguments. The bar is written before an
    // argument only when some text is already there, so "K" and "S" give "K|S", and "K" with an
    // empty second text still gives "K|".
    while (args->ReadString(text, sizeof(text)) >= 0)
        all += std::string(all.empty() ? "" : "|") + text;
    // The entry is added even when no argument was read, so the size of the list is the number of
    // calls.
    Heard().push_back(all);
}
// Constructing the global g_natives registers the recorder before main runs. The entry is a member
// of that global because registration is handed its address, and the global lives as long as the
// program.
struct Natives {
    NativeScriptFuncEntry entry;
    Natives() { RegisterNativeScriptFunc(&entry, "TestHeard", &RecordTexts); }
} g_natives;

// The fixture shared by the command tests and, through Targets, by the selection tests: a world
// with one walking character "K" whose action class "Turner" falls back to "Relax".
class Commands : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        InstallWalkCharClass();
        Heard().clear();
        // The class and its actions are made before the first Walker call, since Walker gives each
        // character its class by name and the tests then play these actions by name.
        cls = RegisterActClass("Turner");
        cls->DefAction = Add("Relax");
        for (const char* name : {"Walk", "Run", "RunTurn", "Step", "StepTurn", "Spin", "Hop", "Aim"})
            Add(name);
        w = Walker("K", V3D(0, 100, 0));
    }
    void TearDown() override {
        // The world is taken down while the action classes are still registered, the reverse of
        // the order in SetUp.
        WorldTest::TearDown();
        UnregisterActClasses();
    }
    cActionMove* Add(const char* name) {
        cActionMove* a = cls->CreateAction(name);
        a->IgnoreFloor = 1;
        return a;
    }
    cWalkCharEntity* Walker(const char* name, const V3D& at) {
        // The cast is unchecked: it relies on InstallWalkCharClass having run, so that this entity
        // type creates a cWalkCharEntity.
        auto* c = static_cast<cWalkCharEntity*>(world->CreateEntity(name, at.x, at.y, at.z, EntityType::WalkChar));
        c->SetActClass("Turner");
        return c;
    }
    // A null argument means the fixture's own character. The name is returned as a std::string so
    // that EXPECT_EQ against a literal compares the text and not two pointers.
    std::string Playing(cWalkCharEntity* c = nullptr) const {
        return (c ? c : w)->GetActCtrl()->GetChannelActionName(0);
    }
    cActClass* cls = nullptr;
    cWalkCharEntity* w = nullptr;
};

TEST_F(Commands, TheTurnEventTurnsBodyAndViewAndPlaysAtOnce) {
    w->GetActCtrl()->PlayAction("Walk", true, 1.0f);
    CharTurnEvent("K", "90  Spin");
    EXPECT_NEAR(w->GetAngles().y, kTurnsPi / 2, 1e-5f);
    EXPECT_NEAR(w->GetViewAng().y, kTurnsPi / 2, 1e-5f);
    EXPECT_EQ(Playing(), "Spin");
    // The angle ends where the number does; a turn past half a circle wraps.
    CharTurnEvent("K", "180 Hop");
    // From 90 degrees a turn of 180 gives 270, which wraps to -90. Taking the absolute value
    // leaves the sign open, yet an angle left at 270 degrees would still fail.
    EXPECT_NEAR(std::fabs(w->GetAngles().y), kTurnsPi / 2, 1e-5f);
    EXPECT_EQ(Playing(), "Hop");
    const char* rest = nullptr;
    EXPECT_EQ(TurnAngleDegrees("12", &rest), 12.0f);
    EXPECT_STREQ(rest, "");
    // The number ends at the first character that cannot belong to it. Whatever follows up to the
    // next blanks is passed over too, so "4x  Step" yields 4 and the name "Step", without the "x".
    EXPECT_EQ(TurnAngleDegrees("4x  Step", &rest), 4.0f);
    EXPECT_STREQ(rest, "Step");
}

TEST_F(Commands, TheTurnActionNeedsItsBar) {
    // A start value other than 0 tells "left alone" apart from "reset to 0" in the checks below.
    w->DisplAng = 0.3f;
    w->GetActCtrl()->PlayAction("Walk", true, 1.0f);
    // No angle: neither the angles nor DisplAng change; no "|": nothing plays.
    CharTurnAction("K", "0   Spin");
    EXPECT_EQ(w->GetAngles().y, 0.0f);
    EXPECT_EQ(w->DisplAng, 0.3f);
    EXPECT_EQ(Playing(), "Walk");
    // The name before the bar is played at once and the name after it becomes the default loop,
    // which is why the text without a bar above left "Walk" running.
    CharTurnAction("K", "0   Spin|Run");
    EXPECT_EQ(Playing(), "Spin");
    EXPECT_STREQ(w->GetActCtrl()->GetDefLoopName(), "Run");
    // An unknown action plays "Relax".
    CharTurnAction("K", "45  Nothing|Run");
    EXPECT_EQ(Playing(), "Relax");
    // DisplAng is overwritten, not added to: 45 degrees is about 0.785, while adding it to the
    // earlier 0.3 would give about 1.085.
    EXPECT_NEAR(w->DisplAng, kTurnsPi / 4, 1e-5f);
}

// The given action goes on only if its own name plus "Turn" is running: "StepTurn" leads to
// "Step". With the run flag the pair is "RunTurn" and "Run", whatever name was given, so a running
// "Step" ends in "Relax".
TEST_F(Commands, TheHalfTurnContinuesOnlyFromItsTurnAction) {
    struct Case {
        const char* running;
        bool run;
        const char* expected;
    } cases[] = {
        {"StepTurn", false, "Step"}, {"Walk", false, "Relax"}, {"RunTurn", true, "Run"}, {"Step", true, "Relax"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.running);
        // Cleared for each case, because a continued turn sets it and the next case must not
        // inherit that value.
        w->isWalking = 0;
        w->GetActCtrl()->PlayAction(k.running, true, 1.0f);
        const float before = w->GetAngles().y;
        CharTurn180Event("K", "Step", k.run);
        EXPECT_EQ(Playing(), k.expected);
        EXPECT_EQ(w->isWalking != 0, std::string(k.expected) != "Relax");
        // The body turns in every case, even when the action falls back to "Relax", and the angle
        // adds up over the loop. Each turn is therefore measured from its own start, and wrapped,
        // since half a circle may come out with either sign.
        EXPECT_NEAR(std::fabs(WrapAngle(w->GetAngles().y - before)), kTurnsPi, 1e-5f);
    }
}

TEST_F(Commands, UserActionChecks) {
    w->GetActCtrl()->SetDefLoop("Walk", true);
    // A reference into the character, so the writes below change the state that the checks read.
    sWalkCharControl& c = w->GetControl();
    // "!" alone replays the default loop after a jump press.
    w->GetActCtrl()->PlayAction("Spin", true, 1.0f);
    CheckUsrActAction("K", "!", 0.0f);
    EXPECT_EQ(Playing(), "Spin");
    c.FlagPress |= 1u << 7;
    CheckUsrActAction("K", "!", 0.0f);
    EXPECT_EQ(Playing(), "Walk");
    // The check consumes the press bit when it acts on it, so one press answers one check.
    EXPECT_FALSE(c.IsFlagBitSet(7));
    // "W" plays "Relax", never the named action, outside a radius of sqrt(0.05).
    struct Case {
        float walk, str;
        const char* expected;
    } cases[] = {{0.2f, 0.05f, "Spin"}, {0.2f, 0.12f, "Relax"}};
    // The first pair lies inside the radius, as 0.04 + 0.0025 = 0.0425 is below 0.05, and "Spin"
    // goes on. The second gives 0.04 + 0.0144 = 0.0544 and falls outside. "Spin" is restarted each
    // time so that the result cannot come from the case before.
    for (const Case& k : cases) {
        w->GetActCtrl()->PlayAction("Spin", true, 1.0f);
        c.Walk = k.walk;
        c.Str = k.str;
        CheckUsrActAction("K", "WHop", 0.0f);
        EXPECT_EQ(Playing(), k.expected);
    }
    // An unknown condition is logged.
    CheckUsrActAction("K", "?Hop", 1.5f);
    EXPECT_EQ(CountLines("ERROR : Action not found (K ?Hop 1.500000)"), 1);
}

// Steering needs the playing action, the two entity links and a living target together. The same
// setup is run twice with only the target's life changed, so the difference in the result comes
// from that alone.
TEST_F(Commands, OverrideControlsSteersOnlyTowardsALivingTarget) {
    // OverrideControlsFor takes a player number, so the character has to stand in that player slot
    // first.
    world->SetPlayerSlot(0, w);
    cWalkCharEntity* target = Walker("T", V3D(100, 100, 0));
    cls->FindAction("Aim")->Redirection = 1;
    cls->FindAction("Aim")->PriorityLevel = 1;
    w->GetActCtrl()->PlayAction("Aim", true, 1.0f);
    LinkEntityRefByName(&w->AimEntity, "T");
    LinkEntityRefByName(&w->TgtEntity, "T");
    target->SetLife(0);
    OverrideControlsFor(0);
    EXPECT_EQ(w->GetControl().Walk, 0.0f);
    EXPECT_EQ(w->GetViewAng().y, 0.0f);
    target->SetLife(10);
    OverrideControlsFor(0);
    // The target is 100 units away along x and 0 along z, a quarter turn from the starting view.
    // The view takes that angle, and the whole deflection falls on Str with nothing left on Walk;
    // the sign of Str is left open.
    EXPECT_NEAR(w->GetViewAng().y, kTurnsPi / 2, 1e-4f);
    EXPECT_NEAR(w->GetControl().Walk, 0.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(w->GetControl().Str), 1.0f, 1e-4f);
}

TEST_F(Commands, PreHitReachesTheVictimsAI) {
    cWalkCharEntity* victim = Walker("V", V3D(50, 100, 0));
    cAIObject* ai = new cAIObject;
    victim->SetAIChar(ai);
    sPreHitNotice n;
    n.attacker = "K";
    // The victim is looked up by name. A name that matches no entity is dropped quietly, and the
    // AI of an unrelated character must not receive it.
    n.victim = "Nobody";
    PreHit(n);
    EXPECT_EQ(ai->preHitNotices, 0);
    n.victim = "V";
    PreHit(n);
    EXPECT_EQ(ai->preHitNotices, 1);
}

// Target selection --------------------------------------------------------------------------

class Targets : public Commands {
protected:
    void SetUp() override {
        Commands::SetUp();
        w->SetPlayerIndex(0);
        world->SetPlayerSlot(0, w);
        w->isStrafer = 0;
    }
    // Makes a character that the selection accepts as a target: its arrow indicator may be used
    // and the map check is switched off.
    cWalkCharEntity* Statue(const char* name, const V3D& at) {
        cWalkCharEntity* s = Walker(name, at);
        s->GetArrowIndicator().bArrowCanUse = true;
        s->GetArrowIndicator().bUseMapCheck = false;
        return s;
    }
};

TEST_F(Targets, ANewSelectionBecomesTheCandidateAfterHalfASecond) {
    Statue("S", V3D(0, 100, 100));
    w->UpdateTargetSelection(0.1f);
    w->SetSelectedEntity("S");
    // The delay starts at 0.5 seconds. The first 0.3 leaves 0.2, so there is no candidate yet; the
    // second 0.3 uses it up and the candidate takes over the selection. Once the two agree, the
    // next update puts the delay back to 0.5.
    w->UpdateTargetSelection(0.3f);
    EXPECT_EQ(w->SelectCandidate.Get(), nullptr);
    w->UpdateTargetSelection(0.3f);
    EXPECT_STREQ(w->SelectCandidate.GetName(), "S");
    w->UpdateTargetSelection(0.1f);
    EXPECT_EQ(w->SelectDelay, 0.5f);
}

TEST_F(Targets, TheAutomaticChoiceFollowsHittableEntitiesAndSelectsOnlyWithAutoSelect) {
    cWalkCharEntity* s = Statue("S", V3D(0, 100, 100));
    w->UpdateTargetSelection(0.1f);
    EXPECT_EQ(w->AutoSelectedEntity.Get(), s);
    EXPECT_EQ(w->SelectedEntity.Get(), nullptr);
    // The automatic choice is kept up to date in either mode. This switch only decides whether it
    // is also copied into the real selection, which then marks the entity as selected.
    w->AutoSelect = 1;
    w->UpdateTargetSelection(0.1f);
    EXPECT_EQ(w->SelectedEntity.Get(), s);
    EXPECT_TRUE(s->IsSelected());
    // Out of reach: the choice is emptied.
    s->SetPosition(V3D(0, 100, 5000));
    w->UpdateTargetSelection(0.1f);
    EXPECT_EQ(w->AutoSelectedEntity.Get(), nullptr);
}

TEST_F(Targets, WritingTheSelectionMovesTheSelectedFlag) {
    cWalkCharEntity* a = Statue("A", V3D(0, 100, 100));
    cWalkCharEntity* b = Statue("B", V3D(0, 100, 120));
    w->SetSelectedEntity("A");
    w->SetSelectedEntity("B");
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    // A name without an entity still ends the old selection, including the flag on the entity that
    // held it.
    w->SetSelectedEntity("Nobody");
    EXPECT_FALSE(b->IsSelected());
    EXPECT_EQ(w->SelectedEntity.Get(), nullptr);
}

TEST_F(Targets, OutAndAbortCallbacksAreOneShot) {
    cWalkCharEntity* s = Statue("S", V3D(0, 100, 100));
    w->SetSelectedEntity("S");
    w->OutSelectFunc.SetFunc("!TestHeard");
    w->UpdateTargetSelection(0.1f);
    EXPECT_TRUE(Heard().empty());
    // Beyond the deactivation radius: its name, once.
    s->SetPosition(V3D(0, 100, 1000));
    // Two updates with the target out of range, but one call: the callback is cleared as it fires,
    // so a script that wants another call has to set it again.
    w->UpdateTargetSelection(0.1f);
    w->UpdateTargetSelection(0.1f);
    ASSERT_EQ(Heard().size(), 1u);
    EXPECT_EQ(Heard()[0], "K|S");
    EXPECT_FALSE(w->OutSelectFunc.IsSet());
    // A selection that cannot be hit any more: the empty text.
    Make("Plain");
    w->SetSelectedEntity("Plain");
    w->OutSelectFunc.SetFunc("!TestHeard");
    w->UpdateTargetSelection(0.1f);
    ASSERT_EQ(Heard().size(), 2u);
    EXPECT_EQ(Heard()[1], "K|");
    w->SetSelectedEntity("");
    // Abort: at once without the own indicator's use flag; else after the idle time.
    Heard().clear();
    w->AbortSelectFunc.SetFunc("!TestHeard");
    w->UpdateTargetSelection(0.1f);
    ASSERT_EQ(Heard().size(), 1u);
    EXPECT_EQ(Heard()[0], "K");
    w->GetArrowIndicator().bArrowCanUse = true;
    w->AbortSelectFunc.SetFunc("!TestHeard");
    w->GetActCtrl()->PlayAction("Relax", true, 1.0f);
    w->AbortSelectTimer = 30.0f;
    // The timer falls from 30 to 1 and nothing is called; the following 1.5 seconds take it past
    // zero. Together with the use flag set above, this is the waiting path, in contrast to the
    // immediate call before it.
    w->UpdateTargetSelection(29.0f);
    EXPECT_EQ(Heard().size(), 1u);
    w->UpdateTargetSelection(1.5f);
    EXPECT_EQ(Heard().size(), 2u);
    // Far from player 0: at once.
    cWalkCharEntity* other = Walker("O", V3D(500, 100, 0));
    other->GetArrowIndicator().bArrowCanUse = true;
    other->AbortSelectFunc.SetFunc("!TestHeard");
    other->AbortSelectTimer = 30.0f;
    other->GetActCtrl()->PlayAction("Relax", true, 1.0f);
    other->UpdateTargetSelection(0.1f);
    EXPECT_EQ(Heard().back(), "O");
}

// Counts how often a character drives these arms, so a test can tell which of several linked arms
// is really followed.
class Arms : public cFPEntity {
public:
    using cFPEntity::cFPEntity;
    void UpdateFromCharacter(cEntity*) override { ++follows; }
    int follows = 0;
};

// The arms are looked up by the player index followed by the weapon type's FPName, so player 1
// with "Arms" gets "1Arms" and not the "0Arms" linked by hand beforehand.
TEST_F(Targets, TheFirstPersonLinkFindsTheArmsOfThePlayersIndex) {
    ASSERT_TRUE(world->SetWeaponTypeCount(1));
    world->GetWeaponType(0)->FPName = "Arms";
    // Set before the character is created, so that its weapon controller has the slot 0 that is
    // used without a null check below.
    cls->WeaponSlots = 1;
    cWalkCharEntity* p = Walker("P1", V3D(0, 100, 0));
    p->SetPlayerIndex(1);
    ASSERT_TRUE(p->GetWeaponCtrl()->GetSlot(0)->SetType(0));
    p->bFPSNear = 1;
    Arms* other = new Arms("0Arms", 0, 0, 0);
    LinkEntityRefByName(&p->FPSEntity, "0Arms");
    // Without a follow camera the link is emptied.
    p->UpdateFirstPersonLink();
    EXPECT_EQ(p->FPSEntity.Get(), nullptr);
    p->SetFollowCamera(world->CreateEntity("FC", 0, 0, 0, EntityType::FCam));
    Arms* arms = new Arms("1Arms", 0, 0, 0);
    p->UpdateFirstPersonLink();
    EXPECT_EQ(p->FPSEntity.Get(), arms);
    EXPECT_EQ(arms->follows, 1);
    EXPECT_EQ(other->follows, 0);
    // Another player whose name finds an entity of another type keeps its link.
    cWalkCharEntity* q = Walker("P2", V3D(0, 100, 50));
    q->SetPlayerIndex(2);
    ASSERT_TRUE(q->GetWeaponCtrl()->GetSlot(0)->SetType(0));
    q->bFPSNear = 1;
    q->SetFollowCamera(p->GetFollowCamera());
    // The name fits player 2, but the entity is no first-person one. The lookup must check the
    // type before linking, and on a mismatch the earlier link stays.
    Make("2Arms");
    LinkEntityRefByName(&q->FPSEntity, "0Arms");
    q->UpdateFirstPersonLink();
    EXPECT_EQ(q->FPSEntity.Get(), other);
    // Both characters share one camera, and both let go of it before the world is taken down.
    q->SetFollowCamera(nullptr);
    p->SetFollowCamera(nullptr);
}

} // namespace
