// The later content's boss: pustule floors and ceilings, breaking a pustule,
// the script interface's bad numbers, the time scale of the last phase, the
// jump's marker and landing, regeneration, and the attack choice's range
// tables, taunt limits, side flips and spear goals. The "Vizavo" hooks are
// Lua functions that log their calls.
#include "AI/Specific/AIFactory.h"
#include "AI/Specific/AILegion.h"
#include "BossGvars.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "PackArena.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

// The fixture puts one boss with 1000 life at the origin, its body closed and side 0. A test that
// needs it to take damage first opens a body part with MakeBodyPartVulnerable.
class AILegionTest : public PackArena {
protected:
    void SetUp() override {
        PackArena::SetUp();
        // Each stub appends its name and arguments to the Lua global "calls", for instance
        // "SwitchVulnerableStage(1,0);". The loop variable n is a fresh local in every round, so
        // each closure keeps its own hook name.
        Lua("Vizavo = {}\n"
            "for _, n in ipairs({'MakeFirstPustuleVulnerable', 'SwitchVulnerableStage', 'SetNextPustuleVulnerable',\n"
            "    'OnInitChocoPlastasCamera', 'OnInitCylinderCamera', 'FirstTauntCamOn'}) do\n"
            "  Vizavo[n] = function(...)\n"
            "    local parts = {}\n"
            "    for _, v in ipairs({...}) do parts[#parts + 1] = tostring(v) end\n"
            "    calls = calls .. n .. '(' .. table.concat(parts, ',') .. ');'\n"
            "  end\n"
            "end\n");
        Class("Vizavo", {"PustuleHitFirst",
                         "PustuleHit1",
                         "PustuleHit2",
                         "PustuleHit5",
                         "PustuleRegeneration",
                         "SpecialJumpInitL",
                         "SpecialJumpInitR",
                         "JumpEndMoveL",
                         "JumpEndMoveR",
                         "TauntDodgeL",
                         "TauntDodgeR",
                         "TauntAttackL",
                         "TauntAttackR",
                         "RelaxL",
                         "RelaxR",
                         "SpearLongL",
                         "SpecialBlindInit",
                         "SpecialCenterAppearL",
                         "SpecialCenterAppearR",
                         "BladeMidL",
                         "SpecialBladeL",
                         "ClawAirL"});
        // A full life of 1000 turns the shares below into round numbers: 0.9 gives a floor of 900,
        // 0.15 one of 150.
        RegisterActClass("Vizavo")->Life = 1000;
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Vizavo");
        // The shares fall from one pustule to the next, because the floor of one is the ceiling of
        // the following one. Changing a share moves two rows of the floor and ceiling test.
        const float shares[] = {0.9f, 0.75f, 0.55f, 0.35f, 0.15f};
        for (int i = 0; i < 5; ++i)
            Param("Vizavo", ("Pustule" + std::to_string(i + 1) + "Perc").c_str(), shares[i]);
        // The tests work their expected numbers out from these values: a half share of
        // regeneration, a 4 s jump, a speed of 1.5 in the last phase, and 6 and 5, then 3 and 2,
        // as taunt limits.
        for (auto [name, value] :
             std::initializer_list<std::pair<const char*, float>>{{"PustuleRegenerationPerc", 0.5f},
                                                                  {"JumpingTime", 4.0f},
                                                                  {"LastPhaseSpeed", 1.5f},
                                                                  {"NumDodgesToTaunt1", 6.0f},
                                                                  {"NumDodgesToTaunt2", 3.0f},
                                                                  {"NumDamagesToTaunt1", 5.0f},
                                                                  {"NumDamagesToTaunt2", 2.0f}})
            Param("Vizavo", name, value);
        // Cleared before the boss is made, so that the 1 found by the first test must come from
        // the boss's own start.
        SetBossInt("ScorerBossInvulnerable", 0);
        boss = Enemy<cAILegion>("Vizavo01", "Vizavo", 0, 0);
        w = boss->GetWalkChar();
        w->SetLife(1000);
        // Reading the log also empties it. This throws away whatever was logged during the setup,
        // so a test sees just the calls it causes.
        Calls();
    }
    // The life is lowered first and the boss told afterwards, so OnDamage finds the reduced life
    // and has to correct it. With the body closed, a blow of 100 makes 900 of 1000 and OnDamage
    // puts back 1000.
    void Hit(int amount) {
        w->SetLife(w->GetLife() - amount);
        boss->OnDamage(amount, "Kestrel");
    }
    cAILegion* boss = nullptr;
    cWalkCharEntity* w = nullptr;
};

TEST_F(AILegionTest, StartsClosedAndComesFromItsFactoryRow) {
    const char* desc = "LEGION CHAR";
    EXPECT_TRUE(boss->IsThisYourDesc(&desc));
    const char* dlc = "AI ENEMY DLC";
    EXPECT_TRUE(boss->IsThisYourDesc(&dlc));
    EXPECT_TRUE(w->IsInvulnerable());
    EXPECT_EQ(BossInt("ScorerBossInvulnerable"), 1);
    EXPECT_TRUE(boss->bInvulnerableToFairy && boss->bInvulnerableToBerserkFairy);
    // Side 0 goes with action names ending in L and side 1 with those ending in R; a new boss
    // stands on side 0.
    EXPECT_STREQ(w->GetActCtrl()->GetDefLoopName(), "RelaxL");
    // A blow on the closed body changes nothing.
    Hit(100);
    EXPECT_EQ(w->GetLife(), 1000);
}

// Closed, the boss still never answers invulnerable, so the metal goddess's
// cause takes it; it chases with its own state and asks for an attack once
// that chase has run 2 s.
TEST_F(AILegionTest, ClosedBossTakesCauseFiveChasesAndAsksForItsAttack) {
    ASSERT_TRUE(w->IsInvulnerable());
    // The flag on the walker and the boss's own answer are two different things: the walker is
    // invulnerable here while the boss says it is not.
    EXPECT_FALSE(boss->IsInvulnerable());
    boss->SetSpecialState(true, 5);
    EXPECT_TRUE(boss->bIsCrazy);
    EXPECT_EQ(boss->iCrazyState, 5);
    boss->SetSpecialState(false, 5);
    ASSERT_FALSE(boss->bIsCrazy);

    boss->SetEnable(true);
    cAITeamManager::GetInstance()->AddCandidate(boss, false);
    ASSERT_TRUE(boss->StartChase());
    ASSERT_TRUE(Runs(boss, "CHASE LEGION"));
    auto* chase = dynamic_cast<cAICharStChaseLegion*>(boss->GetStateController()->GetState());
    ASSERT_NE(chase, nullptr);
    stChaseParams p;
    chase->GetParams(&p);
    EXPECT_EQ(p.fMinDist, 0.0f);
    // The upper distance is checked as a range, while the lower one must be exactly 0.
    EXPECT_GE(p.fMaxDist, 1000.0f);
    EXPECT_LE(p.fMaxDist, 1500.0f);
    EXPECT_TRUE(boss->OnChaseThink(chase)) << "not yet 2 s in the chase";
    boss->lastStepTime = 0.5f;
    // The qualified call runs the base tick alone, past any override in the chase state. The limit
    // of 10 rounds ends the loop even if the time stands still, and the assertion after it then
    // reports that.
    for (int i = 0; i < 10 && chase->GetTimeInState() <= 2.0f; ++i)
        chase->cAIState::PeriodicTick();
    ASSERT_GT(chase->GetTimeInState(), 2.0f);
    // The base would go on chasing a target this far; the boss asks for its turn.
    EXPECT_TRUE(boss->cAIEnemyDLC::OnChaseThink(chase)) << "the player is out of reach";
    EXPECT_FALSE(boss->OnChaseThink(chase));
}

TEST_F(AILegionTest, PustuleFloorsAndCeilings) {
    const struct {
        // A floor is the pustule's own share of 1000 and a ceiling the share of the one before:
        // pustule 3 runs from 550 to 750. Pustule 1 has the full life as its ceiling. Row 0 must
        // stay last, since the checks after the loop read the state it leaves: the number is
        // stored as -1 and the body is open.
        int pustule, floor, ceiling;
    } rows[] = {{1, 900, 1000}, {2, 750, 900}, {3, 550, 750}, {4, 350, 550}, {5, 150, 350}, {0, 0, 1000}};
    for (const auto& r : rows) {
        boss->MakeBodyPartVulnerable(r.pustule);
        EXPECT_EQ(boss->GetPustuleLifeFloor(), r.floor) << r.pustule;
        EXPECT_EQ(boss->GetPustuleLifeCeiling(), r.ceiling) << r.pustule;
    }
    EXPECT_EQ(boss->vulnerablePustule, -1);
    EXPECT_FALSE(w->IsInvulnerable());
    EXPECT_EQ(BossInt("ScorerBossInvulnerable"), 0);
}

TEST_F(AILegionTest, DamageStopsAtTheFloorAndBreaksThePustule) {
    boss->MakeBodyPartVulnerable(1);
    Hit(40);
    // 1000 - 40 = 960 is still above the floor of 900, so the blow gives the first-hit action and
    // turns the side to 1, but breaks nothing.
    EXPECT_EQ(Action(boss), "PustuleHitFirst");
    EXPECT_EQ(boss->side, 1);
    EXPECT_EQ(boss->LastPustuleBroken, 0);
    // A blow that leaves the life exactly at the floor breaks the pustule too.
    Hit(60);
    EXPECT_EQ(w->GetLife(), 900);
    EXPECT_EQ(boss->LastPustuleBroken, 1);
    // Breaking the pustule closes the body again: no part is open, the walker and the score
    // variable are invulnerable, and a special attack is left pending for the next choice of
    // action.
    EXPECT_EQ(boss->vulnerablePustule, -1);
    EXPECT_TRUE(w->IsInvulnerable());
    EXPECT_EQ(BossInt("ScorerBossInvulnerable"), 1);
    EXPECT_TRUE(boss->specialPending);
    EXPECT_EQ(Action(boss), "PustuleHit1");
    EXPECT_EQ(Calls(), "SwitchVulnerableStage(1,0);");

    // The last pustule leaves one point of life and asks for nothing more.
    boss->specialPending = false;
    boss->MakeBodyPartVulnerable(5);
    // 900 - 800 = 100 lies under the floor of 150, yet the life ends at 1: for the last pustule
    // neither the floor nor the raw result is kept.
    Hit(800);
    EXPECT_EQ(w->GetLife(), 1);
    EXPECT_EQ(Action(boss), "PustuleHit5");
    EXPECT_FALSE(boss->specialPending);
    EXPECT_EQ(Calls(), "");
}

TEST_F(AILegionTest, ScriptPustuleMethodsAndBadNumbers) {
    // The return value is the number of results left on the Lua stack, so a method that gives
    // nothing back returns 0.
    EXPECT_EQ(Call(boss, "InitLegionVulnerablePustule", {1.0f}), 0);
    EXPECT_TRUE(boss->firstPustuleHitPending && boss->firstTauntCamPending);
    EXPECT_EQ(w->GetLife(), 1000);
    // Starting at pustule 3 sets the fight as if 1 and 2 were already broken: the last broken one
    // is 2, the life is the ceiling of 3, and both first-time flags are down.
    Call(boss, "InitLegionVulnerablePustule", {3.0f});
    EXPECT_EQ(boss->vulnerablePustule, 3);
    EXPECT_EQ(boss->LastPustuleBroken, 2);
    EXPECT_FALSE(boss->firstPustuleHitPending || boss->firstTauntCamPending);
    EXPECT_EQ(w->GetLife(), 750);
    Call(boss, "OneHitToBreakPustule");
    // One above the floor of 550, so a blow of a single point reaches the floor, which is enough
    // to break the pustule.
    EXPECT_EQ(w->GetLife(), 551);

    // A non-finite part is refused with a log line; a huge one is clamped before it is cut.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Call(boss, "MakeBodyPartVulnerable", {nan}), 0);
    EXPECT_EQ(Call(boss, "InitLegionVulnerablePustule", {inf}), 0);
    EXPECT_EQ(boss->vulnerablePustule, 3);
    EXPECT_EQ(w->GetLife(), 551);
    // 3.0e10 does not fit in an int, and casting such a float is undefined in C++, which is why
    // the clamp must come before the cut. The clamped number names no pustule and ends as -1.
    Call(boss, "MakeBodyPartVulnerable", {3.0e10f});
    EXPECT_EQ(boss->vulnerablePustule, -1);
    Call(boss, "MakeBodyPartVulnerable", {2.0f});
    EXPECT_EQ(boss->vulnerablePustule, 2);

    lua_State* L = GetLuaState();
    sArgCollection args;
    cScriptArgsWriter out(&args);
    out.WriteFloat(100.0f);
    out.WriteFloat(nan);
    out.WriteFloat(0.0f);
    // A NaN among the arguments still leaves one result, false, on the stack. The caller must pop
    // it to keep the Lua stack balanced.
    ASSERT_EQ(boss->CallFunction("CheckPlayerCollision", &args, L), 1);
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    // Far from the player there is nothing to push out.
    sArgCollection far;
    cScriptArgsWriter farOut(&far);
    for (float f : {10.0f, 5000.0f, 5000.0f})
        farOut.WriteFloat(f);
    ASSERT_EQ(boss->CallFunction("CheckPlayerCollision", &far, L), 1);
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_pop(L, 1);
}

TEST_F(AILegionTest, LastPhaseSpeedsUpGroundAttacksOnly) {
    // The faster clock needs both conditions: pustule 4 broken and a plain ground attack running.
    // The special, the air attack and the idle loop stay at 1.0, and so does the same spear attack
    // with just 3 broken.
    const struct {
        int broken;
        const char* action;
        float speed;
    } rows[] = {{4, "SpearLongL", 1.5f}, {4, "BladeMidL", 1.5f}, {4, "SpecialBladeL", 1.0f},
                {4, "ClawAirL", 1.0f},   {4, "RelaxR", 1.0f},    {3, "SpearLongL", 1.0f}};
    for (const auto& r : rows) {
        boss->LastPustuleBroken = r.broken;
        // Going through RelaxL with its own Think makes each row begin with a change of action,
        // instead of following straight on from the attack of the row before.
        Play(w, "RelaxL");
        boss->Think(STEP);
        Play(w, r.action);
        boss->Think(STEP);
        EXPECT_FLOAT_EQ(w->GetClock().GetSpeed(), r.speed) << r.action << " " << r.broken;
    }
}

TEST_F(AILegionTest, JumpMarkerAndLanding) {
    // The marker shrinks to its base as the jump starts and grows back before the landing.
    EXPECT_FLOAT_EQ(cAILegion::GroundMarkerRadius(0.0f, 4.0f, 100.0f, 200.0f), 300.0f);
    // The radius is the base of 100 plus a part of the extra 200. After 0.75 s half of the extra
    // is left, 100 + 100 = 200; by 2 s it is gone.
    EXPECT_FLOAT_EQ(cAILegion::GroundMarkerRadius(0.75f, 4.0f, 100.0f, 200.0f), 200.0f);
    EXPECT_FLOAT_EQ(cAILegion::GroundMarkerRadius(2.0f, 4.0f, 100.0f, 200.0f), 100.0f);
    EXPECT_FLOAT_EQ(cAILegion::GroundMarkerRadius(4.0f, 4.0f, 100.0f, 200.0f), 300.0f);
    // A time past the end of the jump gives the same radius as the end itself, so the marker does
    // not go on growing.
    EXPECT_FLOAT_EQ(cAILegion::GroundMarkerRadius(5.0f, 4.0f, 100.0f, 200.0f), 300.0f);

    player->PlaceAt(V3D(700.0f, 0.0f, 300.0f));
    boss->SetSpecialAttack();
    EXPECT_TRUE(boss->specialActive);
    EXPECT_EQ(boss->CurrentSpecialAttack, 1);
    EXPECT_EQ(Action(boss), "SpecialJumpInitL");
    Call(boss, "OnJumpInit");
    EXPECT_TRUE(boss->jumping);
    // The walker is inactive while the jump lasts and is switched on again by the landing.
    EXPECT_FALSE(w->IsActive());
    boss->JumpStep(3.0f);
    EXPECT_TRUE(boss->jumping);
    // 3 + 1 = 4 s reaches JumpingTime exactly, and that already counts as landed. The landing
    // place is where the player stands.
    boss->JumpStep(1.0f);
    EXPECT_FALSE(boss->jumping);
    EXPECT_TRUE(w->IsActive());
    V3D at;
    w->GetPosition(&at);
    EXPECT_NEAR(at.x, 700.0f, 1.0f);
    EXPECT_NEAR(at.z, 300.0f, 1.0f);
    EXPECT_EQ(Action(boss), "JumpEndMoveL");
    // The special kind follows the last broken pustule.
    for (auto [broken, kind] : {std::pair<int, int>{2, 3}, {3, 2}, {4, 4}, {0, 1}}) {
        // The numbers are not simply carried over: 2 broken gives kind 3 and 3 broken gives kind
        // 2. With none broken the kind is 1.
        boss->LastPustuleBroken = broken;
        boss->SetSpecialAttack();
        EXPECT_EQ(boss->CurrentSpecialAttack, kind) << broken;
    }
}

TEST_F(AILegionTest, RegenerationReachesItsTargetAndPausesWhileClosed) {
    boss->MakeBodyPartVulnerable(2);
    boss->LastPustuleBroken = 2;
    // 750 is the floor of pustule 2, the life the boss has just after that pustule breaks.
    w->SetLife(750);
    // The regeneration animation has not started: no time is left on channel 0,
    // so the whole gain comes at the first slot instead of a division by zero.
    w->GetActCtrl()->ClearChannel(0);
    Call(boss, "DoEffectivePustuleRegeneration");
    // The pustule being healed no longer counts as broken, so the number steps back from 2 to 1 at
    // once, before any life has been gained.
    EXPECT_EQ(boss->LastPustuleBroken, 1);
    EXPECT_EQ(Calls(), "SetNextPustuleVulnerable();");
    ASSERT_TRUE(boss->IsRegenerating());
    EXPECT_TRUE(std::isfinite(boss->regenerationRate));
    // Half of the way from 750 to the ceiling of 900 is 75, so the regeneration has to stop at
    // 825.
    const float target = 750.0f + 0.5f * (900.0f - 750.0f);
    w->SetInvulnerable(true);
    boss->PustuleRegenerationSlot(target);
    // While the walker is invulnerable a slot adds no life but stays scheduled, so the gain is put
    // off and not lost.
    EXPECT_EQ(w->GetLife(), 750);
    EXPECT_TRUE(boss->IsRegenerating());
    w->SetInvulnerable(false);
    boss->PustuleRegenerationSlot(target);
    // The single slot brings the whole 75, and reaching the target ends the regeneration.
    EXPECT_EQ(w->GetLife(), 825);
    EXPECT_FALSE(boss->IsRegenerating());
    // Once forgotten it is never cancelled again.
    boss->PustuleRegenerationSlot(target);
    EXPECT_EQ(w->GetLife(), 825);

    // With the animation running the gain is spread over its time left.
    boss->LastPustuleBroken = 1;
    Play(w, "PustuleRegeneration");
    Call(boss, "DoEffectivePustuleRegeneration");
    // The gain is counted anew from the present life: half of 900 - 825 is 37.5, and over 10 s
    // that makes 3.75 points a second.
    EXPECT_NEAR(boss->regenerationRate, 0.5f * (900.0f - 825.0f) / 10.0f, 0.01f);
}

TEST_F(AILegionTest, ScheduledCallsGoWithTheBoss) {
    CSchedFunctorManager* sched = CSchedFunctorManager::GetInstance();
    // The count is compared with this starting value and not with zero, so calls that others have
    // pending do not disturb the test.
    const int before = sched->GetPendingCount();
    boss->MakeBodyPartVulnerable(1);
    boss->LastPustuleBroken = 1;
    Call(boss, "DoEffectivePustuleRegeneration");
    boss->OnJumpInit();
    // The regeneration and the jump together put two calls in the scheduler, and both are still
    // waiting when the walker is deleted.
    EXPECT_EQ(sched->GetPendingCount(), before + 2);
    w->Delete();
    // The pointer is dropped because the boss goes together with its walker; neither may be used
    // from here on.
    boss = nullptr;
    Steps(1);
    EXPECT_EQ(sched->GetPendingCount(), before);
    // These steps have no check of their own. They give a call left behind time to fire into the
    // deleted boss, so getting through them is the test.
    Steps(40);
}

TEST_F(AILegionTest, SameAttackRangeClassAndTauntLimits) {
    // The comparison leaves out the side letter and the turn suffix but keeps the range word:
    // StompShortR180 equals StompShortL, while SpearLong and SpearXL differ. An empty name matches
    // no attack.
    EXPECT_TRUE(cAILegion::IsSameAttack("SpearLongL", "SpearLongR"));
    EXPECT_TRUE(cAILegion::IsSameAttack("StompShortR180", "StompShortL"));
    EXPECT_FALSE(cAILegion::IsSameAttack("SpearLongL", "SpearXLL"));
    EXPECT_FALSE(cAILegion::IsSameAttack("SpearShortL", ""));
    // Kinds 2 and 3 count as one class, and kind 4 does not even match itself, so two of them in a
    // row are not seen as a repeat.
    const struct {
        int previous, next;
        bool same;
    } classes[] = {{0, 0, true}, {0, 1, false}, {1, 1, true},  {2, 3, true},
                   {3, 3, true}, {2, 4, false}, {4, 4, false}, {1, 2, false}};
    for (const auto& c : classes)
        EXPECT_EQ(cAILegion::IsSameRangeClass(c.previous, c.next), c.same) << c.previous << "," << c.next;
    // One broken pustule uses the first pair of limits, two or three the second pair. With four
    // the limit is ten million, which a fight will not reach, so the counts no longer lead to a
    // taunt.
    const struct { int broken, dodges, damages; } taunts[] = {{1, 6, 5}, {2, 3, 2}, {3, 3, 2}, {4, 10000000, 10000000}};
    for (const auto& t : taunts) {
        boss->LastPustuleBroken = t.broken;
        EXPECT_EQ(boss->GetNumDodgesToTaunt(), t.dodges) << t.broken;
        EXPECT_EQ(boss->GetNumDamagesToTaunt(), t.damages) << t.broken;
    }
    // The first taunt calls the first taunt camera once.
    boss->TauntDodge();
    boss->TauntAttack();
    EXPECT_EQ(Calls(), "FirstTauntCamOn(Vizavo01);");
}

TEST_F(AILegionTest, ChooseByRangeWithFixedBounds) {
    for (const char* word : {"CrusherShort", "StompShort", "SpearShort", "BladeMid", "SwingMid", "DoubleSwingMid",
                             "SpearLong", "FrontFlailLong", "DeathArcLong"}) {
        const std::string w(word);
        // The range word in the name picks the band: Short is 0 to 800, Mid 800 to 1750 and Long
        // 1750 to 2500. Inside this loop w is the attack's name and hides the fixture's walker.
        const bool near = w.find("Short") != std::string::npos, mid = w.find("Mid") != std::string::npos;
        Param("Vizavo", ("AttDistMin_" + w).c_str(), near ? 0.0f : mid ? 800.0f : 1750.0f);
        Param("Vizavo", ("AttDistMax_" + w).c_str(), near ? 800.0f : mid ? 1750.0f : 2500.0f);
    }
    // The player stands ahead (the heading faces -z).
    player->PlaceAt(V3D(0.0f, 0.0f, -500.0f));
    for (int i = 0; i < 8; ++i) {
        const std::string previous = boss->chosenAttack;
        // The distance is passed squared. The result must be stored in chosenAttack, since the
        // choice compares against it to avoid a repeat; in the first round it is still empty and
        // rules nothing out.
        boss->chosenAttack = boss->ChooseByRange(500.0f * 500.0f);
        EXPECT_EQ(boss->rangeKind, 0);
        EXPECT_NE(boss->chosenAttack.find("Short"), std::string::npos) << boss->chosenAttack;
        EXPECT_FALSE(cAILegion::IsSameAttack(boss->chosenAttack.c_str(), previous.c_str())) << previous;
    }
    boss->bEnableSpearsAttack = false;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(boss->ChooseByRange(1200.0f * 1200.0f).find("Spear"), std::string::npos);
    EXPECT_EQ(boss->rangeKind, 1);
    // Nothing fits: no name and the range kind is kept.
    EXPECT_EQ(boss->ChooseByRange(5000.0f * 5000.0f), "");
    EXPECT_EQ(boss->rangeKind, 1);

    // Behind the boss a near attack turns round.
    player->PlaceAt(V3D(0.0f, 0.0f, 500.0f));
    EXPECT_NE(boss->ChooseByRange(500.0f * 500.0f).find("180"), std::string::npos);
    // Straight behind, a mid attack becomes the double swing (the range table's way round).
    player->PlaceAt(V3D(0.0f, 0.0f, 1200.0f));
    EXPECT_EQ(boss->ChooseByRange(1200.0f * 1200.0f), "DoubleSwingMidL180");
    // The arc's long variant far from the centre.
    cEntity* centre = world->CreateEntity("oArenaCenter", 2100.0f, 0.0f, 0.0f, EntityType::Obj);
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(boss->AddDeathArcSuffix("DeathArcLongL"), "DeathArcLongL140");
    // The XL form gets its suffix at both distances tried here, 2100 and 1300. The Long form gets
    // one at 2100 and stays plain at 1300.
    EXPECT_EQ(boss->AddDeathArcSuffix("DeathArcXLR"), "DeathArcXLR130");
    static_cast<cObjEntity*>(centre)->SetPosition(V3D(1300.0f, 0.0f, 0.0f));
    EXPECT_EQ(boss->AddDeathArcSuffix("DeathArcLongL"), "DeathArcLongL");
    EXPECT_EQ(boss->AddDeathArcSuffix("DeathArcXLR"), "DeathArcXLR130");
}

TEST_F(AILegionTest, DoAttackFlipsTheSideForMidAndLongAttacks) {
    Engaging(boss);
    ASSERT_TRUE(boss->StartChase());
    cAICharStChaseDoActionEnt* turn = Turn(boss);
    ASSERT_NE(turn, nullptr);
    // The rows depend on their order, since each starts from the side the one before left. The mid
    // and long attacks end on the side opposite to their letter: BladeMidL leaves 1 and SpearLongR
    // leaves 0. DeathArcLongL keeps 0 although its range is 2, and the dash of kind 4 keeps 1.
    const struct {
        int range;
        const char* name;
        int side;
    } rows[] = {{0, "CrusherShortL", 0}, {1, "BladeMidL", 1},     {2, "SpearLongR", 0},
                {2, "DeathArcLongL", 0}, {3, "FrontFlailXLL", 1}, {4, "DashMoveR", 1}};
    for (const auto& r : rows) {
        boss->rangeKind = r.range;
        const int before = boss->attacksSinceTaunt;
        boss->DoAttack(r.name);
        EXPECT_EQ(boss->side, r.side) << r.name;
        EXPECT_EQ(boss->attacksSinceTaunt, before + 1);
        EXPECT_STREQ(Record(turn).sAction.c_str(), r.name);
        EXPECT_FLOAT_EQ(Record(turn).fActAngle, 3.1416f);
    }
    // The idle loop follows the side, so it matches the 1 left by the last row.
    EXPECT_STREQ(w->GetActCtrl()->GetDefLoopName(), "RelaxR");
}

TEST_F(AILegionTest, SpearGoalKeepsTheStabOutsideTheCircle) {
    stChaseParams p;
    p.Set(player, 100.0f, 200.0f, 1.0f, 3.0f, true);
    cAICharStChaseLegion chase(w, boss, p);
    const V3D centre(0.0f, 0.0f, 0.0f);
    // Boss at the centre, player 1000 ahead: a 1600 stab ends inside the 3000 circle.
    player->PlaceAt(V3D(0.0f, 0.0f, 1000.0f));
    V3D goal;
    Play(w, "SpearLongL");
    // The stab goes from the boss towards the player and ends at 1600, within the circle, so no
    // goal is needed.
    EXPECT_FALSE(chase.GetSpearGoal(1, centre, &goal));
    // From 2000 out the stab ends outside: the goal lies |v| along the other turn.
    w->PlaceAt(V3D(0.0f, 0.0f, 2000.0f));
    player->PlaceAt(V3D(0.0f, 0.0f, 3000.0f));
    // From 2000 out the stab would end at 3600, past the 3000 circle. The goal keeps the boss's
    // distance to the player, 1000, and turns it by 0.8 radians against the turn passed in, which
    // gives about (-717, 2697).
    ASSERT_TRUE(chase.GetSpearGoal(1, centre, &goal));
    EXPECT_NEAR(goal.x, 1000.0f * std::sin(-0.8f), 1.0f);
    EXPECT_NEAR(goal.z, 2000.0f + 1000.0f * std::cos(-0.8f), 1.0f);
}

} // namespace

namespace {

TEST_F(AILegionTest, SpecialStatesByCause) {
    // The body is opened first, so that a refusal below comes from the cause and not from a closed
    // body.
    boss->MakeBodyPartVulnerable(1);
    // The crystal's and the fairies' causes leave it as it is.
    for (int cause : {1, 2, 3, 4}) {
        boss->SetSpecialState(true, cause);
        EXPECT_FALSE(boss->bIsCrazy) << cause;
    }
    boss->SetSpecialState(true, 0);
    ASSERT_TRUE(boss->bIsCrazy);
    EXPECT_EQ(Action(boss), "Crazy");
    // The metal goddess while crazy by the player only restarts the time.
    boss->specialElapsed = 3.0f;
    boss->SetSpecialState(true, 5);
    // The first cause stays on record, so the state is later ended with 0 and not with 5.
    EXPECT_EQ(boss->iCrazyState, 0);
    EXPECT_FLOAT_EQ(boss->specialElapsed, 0.0f);
    boss->SetSpecialState(false, 0);
    EXPECT_FALSE(boss->bIsCrazy);
    EXPECT_EQ(Action(boss), "CrazyEnd");
    EXPECT_STREQ(boss->SpecialStateName(2), "BlindL");
    boss->side = 1;
    EXPECT_STREQ(boss->SpecialStateEndName(5), "BlindEndR");
    EXPECT_STREQ(boss->SpecialStateStartName(5), "BlindInitR");
    // A number past the known causes gives an empty string and not a null pointer, which this
    // comparison would not accept.
    EXPECT_STREQ(boss->SpecialStateName(6), "");
}

TEST_F(AILegionTest, CrystalCancelsTheJumpBesideANearPlayer) {
    // Far from the player the jump only ends.
    player->PlaceAt(V3D(0.0f, 0.0f, 2500.0f));
    boss->OnJumpInit();
    Call(boss, "CancelJumpByCrystal");
    EXPECT_FALSE(boss->jumping);
    EXPECT_TRUE(w->IsActive());
    V3D at;
    w->GetPosition(&at);
    // At 2500 the player is too far for a new place, so the boss is active again where it jumped
    // off.
    EXPECT_NEAR(at.x, 0.0f, 1.0f);
    EXPECT_NEAR(at.z, 0.0f, 1.0f);
    // Near it the first free candidate (an eighth of a turn) takes it, facing the player.
    player->PlaceAt(V3D(0.0f, 0.0f, 1000.0f));
    boss->OnJumpInit();
    boss->CancelJumpByCrystal();
    w->GetPosition(&at);
    // The candidate lies 2000 from the player, an eighth of a turn round: 2000 x 0.7071 = 1414.2
    // on both axes, taken from the player's (0, 1000).
    EXPECT_NEAR(at.x, -1414.2f, 1.0f);
    EXPECT_NEAR(at.z, 1000.0f - 1414.2f, 1.0f);
    const float yaw = w->GetLogicAngles().y;
    // The heading for a yaw is (-sin, -cos), so a yaw of 0 looks along -z. The player lies at
    // equal parts of +x and +z from here, hence the root of one half twice.
    EXPECT_NEAR(-std::sin(yaw), std::sqrt(0.5f), 0.01f);
    EXPECT_NEAR(-std::cos(yaw), std::sqrt(0.5f), 0.01f);
    // A special attack under way is not cut.
    boss->specialActive = true;
    boss->OnJumpInit();
    boss->CancelJumpByCrystal();
    EXPECT_TRUE(boss->jumping);
}

TEST_F(AILegionTest, AirComboTurnsGroundAttacksIntoAirAttacks) {
    // A probability of 1 makes the change certain, so the rows test the choice of air attack and
    // not the dice.
    Param("Vizavo", "AirAttackProb", 1.0f);
    RegisterActClass("Kestrel")->CreateAction("WhipComboAirA");
    Play(player, "WhipComboAirA");
    player->isFalling = 1;
    stDoActionParams p;
    p.Set(player, 0.0f, 500.0f, "SpearLongL", false, 3.1416f, 0, "", false, 0.0f, 500.0f);
    cAICharDoActionEntLegion doAction(w, boss, p);
    // The player's distance picks the attack: 500 gives the claw, 1000 the swing, and 2000 is too
    // far, so the ground attack stays. A player behind adds the 180 suffix, and a request that is
    // already an air attack is kept. The last two rows expect the side 1 left by the third.
    const struct {
        float z;
        const char* requested;
        const char* result;
        int side;
    } rows[] = {{-500.0f, "SpearShortL", "ClawAirL", 0},
                {-1000.0f, "BladeMidL", "SwingAirR", 0},
                {1000.0f, "SpearLongL", "SwingAirR180", 1},
                {-500.0f, "ClawAirR", "ClawAirR", 1},
                {-2000.0f, "SpearLongR", "SpearLongR", 1}};
    for (const auto& r : rows) {
        player->PlaceAt(V3D(0.0f, 0.0f, r.z));
        doAction.SetRequestedAction(r.requested);
        doAction.ConvertToAirAttack();
        EXPECT_STREQ(doAction.GetDoParams().sAction.c_str(), r.result) << r.requested << " at " << r.z;
        EXPECT_EQ(boss->side, r.side) << r.requested;
    }
    // A stomp in the air is no combo.
    RegisterActClass("Kestrel")->CreateAction("WhipComboStomp");
    Play(player, "WhipComboStomp");
    // The player is still marked as falling, so the action alone decides here.
    EXPECT_FALSE(cAICharDoActionEntLegion::IsPlayerInAirCombo(player));
}

TEST_F(AILegionTest, ReposPlacesPlayerAndBossRoundTheCentre) {
    world->CreateEntity("oArenaCenter", 1000.0f, 0.0f, 500.0f, EntityType::Obj);
    boss->ReposPlayerAndLegion();
    V3D b, p;
    w->GetPosition(&b);
    player->GetPosition(&p);
    EXPECT_NEAR(b.x, 1000.0f, 1.0f);
    EXPECT_NEAR(b.z, 500.0f, 1.0f);
    EXPECT_NEAR(p.x, 1000.0f, 1.0f);
    // The player is put 2500 from the centre along -z, the way a boss with a yaw of 0 looks.
    EXPECT_NEAR(p.z, 500.0f - 2500.0f, 1.0f);
}

} // namespace

namespace {

TEST_F(AILegionTest, NextActionByRangeKindAndToolMode) {
    Engaging(boss);
    ASSERT_TRUE(boss->StartChase());
    cAICharStChaseDoActionEnt* turn = Turn(boss);
    ASSERT_NE(turn, nullptr);
    player->PlaceAt(V3D(0.0f, 0.0f, -1200.0f));
    boss->chosenAttack.clear();
    // This test sets no attack distances, so the range tables offer nothing. The kind put in by
    // hand here is what the choice falls back on.
    boss->rangeKind = 1;
    // In the tool with range checks on, nothing fits and nothing starts.
    SetBossInt("ToolMode", 1);
    Param("Vizavo", "EnableRangeCheck", 1.0f);
    boss->ChooseNextAction();
    EXPECT_EQ(boss->attacksSinceTaunt, 0);
    SetBossInt("ToolMode", 0);
    // EnableRangeCheck is still on; leaving the tool mode is enough to let the fallback start an
    // attack. Kind 1 gives it a mid attack.
    boss->ChooseNextAction();
    EXPECT_EQ(boss->attacksSinceTaunt, 1);
    EXPECT_NE(std::string(Record(turn).sAction.c_str()).find("Mid"), std::string::npos);
    // The choice also notes the player's life at that moment.
    EXPECT_EQ(boss->playerLifeSeen, player->GetLife());
    // A pending special comes first and starts the jump.
    boss->specialPending = true;
    boss->chosenAttack = "SpearLongL";
    boss->ChooseNextAction();
    EXPECT_FALSE(boss->specialPending);
    EXPECT_TRUE(boss->specialActive);
    // Starting the special sets the count of attacks since the last taunt back to zero, where a
    // normal attack would have added one.
    EXPECT_EQ(boss->attacksSinceTaunt, 0);
}

} // namespace

namespace {

TEST_F(AILegionTest, ReturnToTheCentreAndTheSpecialsEnd) {
    world->CreateEntity("oArenaCenter", 0.0f, 0.0f, 0.0f, EntityType::Obj);
    // Kind 1 comes back on side 0 without a camera. The other kinds come back on side 1, where
    // kind 2 has a camera of its own and kinds 3 and 4 share one.
    const struct {
        int kind;
        const char* appear;
        const char* hook;
        int side;
    } rows[] = {{1, "SpecialCenterAppearL", "", 0},
                {2, "SpecialCenterAppearR", "OnInitChocoPlastasCamera();", 1},
                {3, "SpecialCenterAppearR", "OnInitCylinderCamera();", 1},
                {4, "SpecialCenterAppearR", "OnInitCylinderCamera();", 1}};
    for (const auto& r : rows) {
        boss->CurrentSpecialAttack = r.kind;
        Call(boss, "OnLaunchSpecialJumpAppear");
        EXPECT_EQ(Action(boss), r.appear) << r.kind;
        EXPECT_EQ(Calls(), r.hook) << r.kind;
        EXPECT_EQ(boss->side, r.side) << r.kind;
    }
    // The blind special's end regenerates the last broken pustule.
    boss->CurrentSpecialAttack = 1;
    boss->specialActive = true;
    // The end of the special needs a broken pustule to heal, so one is marked as broken before the
    // special starts.
    boss->LastPustuleBroken = 1;
    Call(boss, "StartSpecialAttack");
    EXPECT_EQ(Action(boss), "SpecialBlindInit");
    Call(boss, "EndSpecialAttack");
    EXPECT_FALSE(boss->specialActive);
    EXPECT_EQ(boss->CurrentSpecialAttack, 0);
    EXPECT_EQ(Action(boss), "PustuleRegeneration");
    // Without regeneration the action is left as it is.
    Play(w, "RelaxL");
    boss->specialActive = true;
    Call(boss, "EndSpecialAttackNoRegenerating");
    EXPECT_FALSE(boss->specialActive);
    EXPECT_EQ(Action(boss), "RelaxL");
}

TEST_F(AILegionTest, ArcAttacksHeadForTheCentre) {
    world->CreateEntity("oArenaCenter", 0.0f, 0.0f, -1500.0f, EntityType::Obj);
    stChaseParams p;
    p.Set(player, 100.0f, 200.0f, 1.0f, 3.0f, true);
    cAICharStChaseLegion chase(w, boss, p);
    player->PlaceAt(V3D(200.0f, 0.0f, -800.0f));
    const V3D centre(0.0f, 0.0f, -1500.0f);
    V3D goal;
    Play(w, "SpearLongL");
    // With a spear attack running there is no arc goal; the running action is checked, not just
    // the positions.
    EXPECT_FALSE(chase.GetArcGoal(centre, &goal));
    // The arc is not among the fixture's actions, so it has to be created, with a length, before
    // it can be played.
    RegisterActClass("Vizavo")->CreateAction("DeathArcLongL")->AnmTotalTime = 10.0f;
    Play(w, "DeathArcLongL");
    ASSERT_TRUE(chase.GetArcGoal(centre, &goal));
    EXPECT_NEAR(goal.z, -1500.0f, 1.0f);
    // The centre behind the boss gives no goal.
    player->PlaceAt(V3D(0.0f, 0.0f, 800.0f));
    // Just the player has moved. The boss would now attack towards +z, so "behind" is measured
    // against the direction to the player and not against the boss's own heading.
    EXPECT_FALSE(chase.GetArcGoal(centre, &goal));
}

} // namespace

namespace {

TEST_F(AILegionTest, FrozenBossIgnoresItsSteps) {
    int frozen = 1;
    // With true as the last argument the call writes the value into the boss.
    ASSERT_TRUE(boss->AccessInt("Frezzed", &frozen, true));
    boss->StepAndUpdate(0.25f);
    EXPECT_NE(boss->GetStep(), 0.25f);
    frozen = 0;
    boss->AccessInt("Frezzed", &frozen, true);
    boss->StepAndUpdate(0.25f);
    EXPECT_FLOAT_EQ(boss->GetStep(), 0.25f);
    // The special kind is read only.
    int kind = 3;
    // The call still answers true, because the name is known, but the 3 is not taken over. The
    // result therefore does not tell a caller whether the write had an effect.
    EXPECT_TRUE(boss->AccessInt("CurrentSpecialAttack", &kind, true));
    EXPECT_EQ(boss->CurrentSpecialAttack, 0);
}

} // namespace
