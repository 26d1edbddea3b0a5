// The floating heads' shared counts, appearances, selection, steering modes
// and crazy phase; the heads' turn, height test and waiting band; the swamp
// spheres' three modes, their shared approach count and strike flag, their
// bounds, life and contact call; the archfiend's volleys.
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIFactory.h"
#include "AI/Generic/AICharStChase.h"
#include "GvarTableCheck.h"
#include "HeadsArena.h"

#include <limits>

namespace {

using Steer = cAIFloatingHeadsSteerCtrl;
using SphereSteer = cAISwampThingSteerCtrl;

// Adds nothing to the arena; it gives these tests a suite name of their own.
class AIFloatingHeadsTest : public HeadsArena {};

// Covers what the class shares between heads: static counts and flags that outlive a single head
// and have to be cleared between worlds.
TEST_F(AIFloatingHeadsTest, DescriptionsFactoryAndSharedCounts) {
    cAIFloatingHeads* h = Head("Head1", 0, 500);
    for (const char* d : {"FLOATING HEADS CHAR", "AI CHAR SPEC"}) {
        // The call takes the address of the pointer, so the loop value needs a variable of its
        // own.
        const char* desc = d;
        EXPECT_TRUE(h->IsThisYourDesc(&desc)) << d;
    }
    const char* enemy = "ENEMY CHAR";
    EXPECT_FALSE(h->IsThisYourDesc(&enemy));
    EXPECT_EQ(h->GetSteerCtrl()->mode, Steer::WANDER_PLAYER);
    EXPECT_EQ(h->GetSteerCtrl()->maxSpeed, 100.0f);
    // "NumActiveHeads" reads the shared count; a write is the base's.
    EXPECT_EQ(h->CallFunction("OnInitAppear", nullptr, nullptr), 1);
    // 0 means the call was taken. The one before, without an argument record, returned 1 and
    // counted nothing, which is why the count read below is 1 and not 2.
    EXPECT_EQ(Call(h, "OnInitAppear"), 0);
    int v = 0;
    EXPECT_TRUE(h->AccessInt("NumActiveHeads", &v, false));
    EXPECT_EQ(v, 1);
    // Takes the active count from 1 to 5 in one call and switches further creation off.
    EXPECT_EQ(Call(h, "AloneHeadsStartUp"), 0);
    EXPECT_EQ(cAIFloatingHeads::ActiveHeads, 5);
    EXPECT_EQ(cAIFloatingHeads::CreatedHeads, 5);
    EXPECT_FALSE(cAIFloatingHeads::CreationEnabled);
    // A new statistics manager clears the shared values.
    cAIFloatingHeads::HeadSelected = true;
    // The counts are statics, so without this reset one world's heads would still be counted in
    // the next.
    ReleaseAIStatsManager();
    EXPECT_EQ(cAIFloatingHeads::ActiveHeads, 0);
    EXPECT_EQ(cAIFloatingHeads::CreatedHeads, 0);
    EXPECT_FALSE(cAIFloatingHeads::HeadSelected);
    // The factory rows make the three kinds and the archfiend.
    struct Row {
        const char* behaviour;
        const char* cls;
    } rows[] = {{"FloatingHeads", "FloatingHeads"}, {"Heads", "Heads"}, {"SwampThing", "SwampThing"},
                {"Archfiend", "Archfiend"}};
    for (const Row& r : rows) {
        cWalkCharEntity* w = Walker((std::string("Made") + r.behaviour).c_str(), r.cls, 900, 0, 900);
        sCreateAIRequest q;
        q.behaviour = r.behaviour;
        // Each row pairs a behaviour name with the class of the walker that carries it; the
        // factory must report that it made the AI.
        EXPECT_EQ(CreateAIFor(w, q, nullptr), CREATE_AI_CREATED) << r.behaviour;
    }
    // A counted head that goes gives back one active head.
    cAIFloatingHeads::ActiveHeads = 2;
    // Set by hand, since this head never went through StartAppearance. Without the mark its
    // removal would not be expected to lower the count.
    h->counted = true;
    h->GetEntity()->Delete();
    // The count is read after a step, because Delete queues the entity and the step carries it
    // out.
    Steps(1);
    EXPECT_EQ(cAIFloatingHeads::ActiveHeads, 1);
}

// The debug drawing's two switches: command settings, off by default.
TEST_F(AIFloatingHeadsTest, DebugSwitchesAreCommandSettings) {
    // Expected name, type, flag and default text for each switch; the descriptor is compared
    // separately below.
    const GvarRow rows[] = {{"ShowAIFloatingHeads", GVAR_TYPE_INT, GV_COMMAND, "0"},
                            {"ShowAIFHeadsSelToAttack", GVAR_TYPE_INT, GV_COMMAND, "0"}};
    CheckGvarTable(rows);
    for (const GvarRow& row : rows)
        EXPECT_STREQ(static_cast<cGvar*>(FindGvar(row.name))->GetDescriptor(), "0 = No Show, 1 = Show Inf. AI");
}

TEST_F(AIFloatingHeadsTest, AppearsAtOnceWhenNoHeadIsActiveAndWaitsOtherwise) {
    cAIFloatingHeads* h = Head("Head1", 0, 500);
    cAIFloatingHeads* other = Head("Head2", 300, 500);
    // Puts the head's own time far ahead, so a yes from CanAppear can come only from there being
    // no active head.
    h->nextAppearance = 1000.0f;
    ASSERT_EQ(Action(h), "Relax");
    // CanAppear is more than a question: it also updates the shared creation flag, as the next
    // line and the end of this test show.
    EXPECT_TRUE(h->CanAppear());
    EXPECT_TRUE(cAIFloatingHeads::CreationEnabled);
    h->StartAppearance();
    EXPECT_EQ(Action(h), "Appear");
    EXPECT_TRUE(h->counted);
    EXPECT_EQ(cAIFloatingHeads::CreatedHeads, 1);
    // Another head while one is appearing waits for its time.
    other->nextAppearance = 1000.0f;
    // The same distant time as the first head had, but now a head is counted, so the time decides
    // and the answer is no.
    EXPECT_FALSE(other->CanAppear());
    // A head's second appearance plays "Appear0".
    Ensure(h->GetWalkChar(), "Relax");
    // The first appearance used the action "Appear"; the action played here tells the second from
    // it.
    h->StartAppearance();
    EXPECT_EQ(Action(h), "Appear0");
    // The total reached: creation stops until no head is active.
    cAIFloatingHeads::ActiveHeads = 1;
    // Four created is the total. The waiting time is put at 0 below, so the refusal can come only
    // from the total, and one head is left active because creation opens again when none is.
    cAIFloatingHeads::CreatedHeads = 4;
    other->nextAppearance = 0.0f;
    EXPECT_FALSE(other->CanAppear());
    EXPECT_FALSE(cAIFloatingHeads::CreationEnabled);
}

TEST_F(AIFloatingHeadsTest, OneHeadSelectedAndAnUnreachablePlayerDeselectsAtTheHalfSecondCheck) {
    cAIFloatingHeads* near = Head("Head1", 0, 300);
    cAIFloatingHeads* far = Head("Head2", 0, 900);
    // Set by hand, as neither head has gone through its appearance.
    cAIFloatingHeads::ActiveHeads = 2;
    // The farther head asks first and is refused although nobody is selected yet, so the order of
    // asking gives it no advantage.
    far->TrySelect();
    EXPECT_FALSE(far->selected) << "only the nearest head is chosen";
    near->TrySelect();
    EXPECT_TRUE(near->selected);
    EXPECT_TRUE(cAIFloatingHeads::HeadSelected);
    EXPECT_EQ(near->GetSteerCtrl()->mode, Steer::ATTACK_PLAYER);
    // Selection changes the steering as well: the mode becomes attack and the mass drops to 0.001.
    EXPECT_EQ(near->GetSteerCtrl()->mass, 0.001f);
    near->SetSelected(false);
    near->selected = true; // held by the first head; the class flag stays set
    cAIFloatingHeads::HeadSelected = true;
    // Now at 100 this head is nearer than the other at 300, so the refusal that follows comes from
    // the class flag and not from distance.
    far->GetEntity()->SetPosition(V3D(0, 100, 100));
    far->TrySelect();
    EXPECT_FALSE(far->selected);
    // Empties the call log, so the check at the end sees only what the deselection logs.
    Calls();
    // The floor lines blocked: deselected at the next check, not before.
    heads::Wall() = true;
    // A timer below half a second skips the reach check, so the blocked lines have no effect yet.
    near->reachTimer = 0.0f;
    near->UpdateSelection();
    EXPECT_TRUE(near->selected);
    // 0.6 is past the half second: the check runs, finds the player out of reach and undoes the
    // member, the class flag and the steering mode together.
    near->reachTimer = 0.6f;
    near->UpdateSelection();
    EXPECT_FALSE(near->selected);
    EXPECT_FALSE(cAIFloatingHeads::HeadSelected);
    EXPECT_EQ(near->GetSteerCtrl()->mode, Steer::WANDER_PLAYER);
    // The second argument is 0 for a head let go and 1 for a head that signals.
    EXPECT_EQ(Calls(), "FloatingHeads.OnSelectToAttack(Head1,0);");
}

// Follows one close head from selection to signal to catch by calling UpdateSelection directly,
// once for each stage.
TEST_F(AIFloatingHeadsTest, SignalThenCatchWhenThePlayerStaysClose) {
    cAIFloatingHeads* h = Head("Head1", 0, 60);
    cAIFloatingHeads::ActiveHeads = 1;
    h->TrySelect();
    ASSERT_TRUE(h->selected);
    h->UpdateSelection();
    EXPECT_TRUE(h->signalled);
    EXPECT_EQ(Calls(), "FloatingHeads.OnSelectToAttack(Head1,1);");
    h->UpdateSelection();
    EXPECT_EQ(Calls(), "") << "the catch waits out the signal time";
    // The signal time over (without steps: the head's own thinking would appear meanwhile).
    Param("FloatingHeads", "TimeInSignalToCatch", -1.0f);
    h->UpdateSelection();
    EXPECT_EQ(h->GetSteerCtrl()->mode, Steer::MATCH_PLAYER);
    EXPECT_FALSE(h->selected);
    // The order counts: the catch is announced first and the deselection after it. The head steers
    // by MATCH_PLAYER and is no longer selected.
    EXPECT_EQ(Calls(), "FloatingHeads.OnWhipFhCathInit(Head1);FloatingHeads.OnSelectToAttack(Head1,0);");
}

TEST_F(AIFloatingHeadsTest, SetModeRefusals) {
    cAIFloatingHeads* h = Head("Head1", 0, 500);
    Steer* s = h->GetSteerCtrl();
    // One row is one request. A change to the current mode is refused; "Crazy" bars attack but not
    // STATIC; stopped attackers bar both attack and match; and MATCH_PLAYER gives way to STATIC
    // but not to wander or attack.
    struct Case {
        const char* action;
        bool stopped;
        int from, to;
        bool taken;
    } cases[] = {
        {"Relax", false, Steer::WANDER_PLAYER, Steer::WANDER_PLAYER, false},
        {"Crazy", false, Steer::WANDER_PLAYER, Steer::ATTACK_PLAYER, false},
        {"Crazy", false, Steer::WANDER_PLAYER, Steer::STATIC, true},
        {"CrazyInit", false, Steer::WANDER_PLAYER, Steer::MATCH_PLAYER, true},
        {"Relax", true, Steer::WANDER_PLAYER, Steer::ATTACK_PLAYER, false},
        {"Relax", true, Steer::WANDER_PLAYER, Steer::MATCH_PLAYER, false},
        {"Relax", false, Steer::MATCH_PLAYER, Steer::WANDER_PLAYER, false},
        {"Relax", false, Steer::MATCH_PLAYER, Steer::ATTACK_PLAYER, false},
        {"Relax", false, Steer::MATCH_PLAYER, Steer::STATIC, true},
        {"Relax", false, Steer::STATIC, Steer::ATTACK_PLAYER, true},
    };
    for (const Case& c : cases) {
        Ensure(h->GetWalkChar(), c.action);
        // The stop lives in a shared manager, so it is lifted again at the end of the row;
        // otherwise later rows would be refused for the wrong reason.
        if (c.stopped)
            cAITeamManager::GetInstance()->StopAttackers();
        // Written directly, because SetMode itself would refuse some of these starting points.
        s->mode = c.from;
        EXPECT_EQ(s->SetMode(c.to), c.taken) << c.action << " " << c.from << " -> " << c.to;
        // A refusal must leave the mode as it was, not just return false.
        EXPECT_EQ(s->mode, c.taken ? c.to : c.from);
        if (c.stopped)
            cAITeamManager::GetInstance()->RestoreAttackers();
    }
}

TEST_F(AIFloatingHeadsTest, CrazyPhaseHitsAndTheThreshold) {
    cAIFloatingHeads* h = Head("Head1", 0, 500);
    cWalkCharEntity* w = h->GetWalkChar();
    // No hit reaction outside "Crazy".
    for (const char* a : {"Relax", "CrazyInit"}) {
        Ensure(w, a);
        // A refusal also leaves the playing action alone, which the next line checks.
        EXPECT_FALSE(h->PlayHitReaction(0, 1)) << a;
        EXPECT_EQ(Action(h), a);
    }
    // A crystal hit takes the head below the threshold.
    w->GetHitRecord().Type = "Crystal";
    // 20 lies under the threshold of 30, so a hit that stopped at the threshold would show as a
    // raised life.
    w->SetLife(20);
    h->OnDamage(80, "Kestrel");
    EXPECT_EQ(w->GetLife(), 20);
    EXPECT_FALSE(h->bCrazyByPlayer);
    // Any other hit stops at the threshold exactly and goes crazy.
    w->GetHitRecord().Type = "Fists";
    // The same damage at the same life of 20: this time life is set to exactly 30, the head
    // becomes invulnerable and its steering is held STATIC until the phase ends.
    h->OnDamage(80, "Kestrel");
    EXPECT_EQ(w->GetLife(), 30);
    EXPECT_TRUE(h->bCrazyByPlayer);
    EXPECT_TRUE(w->IsInvulnerable());
    EXPECT_EQ(h->GetSteerCtrl()->mode, Steer::STATIC);
    EXPECT_EQ(h->fMaxTimeCrazy, 3.0f);
    // Its end restores the rest share and wanders on a new control.
    EXPECT_EQ(Call(h, "OnCrazyEnd"), 0);
    EXPECT_FALSE(h->bCrazyByPlayer);
    EXPECT_FALSE(w->IsInvulnerable());
    // Life goes from 30 up to 50 at the end of the phase, so the head does not go on from the
    // threshold.
    EXPECT_EQ(w->GetLife(), 50);
    EXPECT_EQ(h->GetSteerCtrl()->mode, Steer::WANDER_PLAYER);
    // A lost catch's end: a number that is no number counts as no hit.
    EXPECT_EQ(Call(h, "OnWhipFhCatchLoseEnd", {std::numeric_limits<float>::quiet_NaN()}), 0);
    EXPECT_EQ(Action(h), "WhipFhCatchLoseEnd");
    // Back to a neutral action, so that the next call's choice shows by itself.
    Ensure(w, "Relax");
    EXPECT_EQ(Call(h, "OnWhipFhCatchLoseEnd", {1.0f}), 0);
    EXPECT_EQ(Action(h), "WhipFhCatchLoseEndHit");
}

// Heads -------------------------------------------------------------------------------------------

TEST_F(AIFloatingHeadsTest, HeadsWithABodyGiveBackAnActiveHeadNeverBelowZero) {
    cAIHeads* a = BodyHead("Heads1", 0, 900);
    cAIHeads* b = BodyHead("Heads2", 300, 900);
    bool on = true;
    // One head gets its body through the script member and the other through the field; both must
    // lead to the same clean-up.
    EXPECT_TRUE(a->AccessBool("bHasBody", &on, true));
    b->bHasBody = true;
    // One active head for two bodies: the first removal takes it from 1 to 0 and the second must
    // stop at 0, not go to -1.
    cAIFloatingHeads::ActiveHeads = 1;
    a->GetEntity()->Delete();
    Steps(1);
    EXPECT_EQ(cAIFloatingHeads::ActiveHeads, 0);
    b->GetEntity()->Delete();
    Steps(1);
    EXPECT_EQ(cAIFloatingHeads::ActiveHeads, 0);
}

// Checks the distance band of the chase and the pause in attacks while the player plays
// "WhipFhCatchWin".
TEST_F(AIFloatingHeadsTest, HeadsWaitInTheirBandAndHoldOffWhileTheCatchIsWon) {
    cAIHeads* h = BodyHead("Heads1", 0, 900);
    Engaging(h);
    EXPECT_EQ(h->GetWalkChar()->GetArrowIndicator().AimScoreBonus, -1.0f);
    ASSERT_TRUE(h->StartChase());
    // The chase is fetched by its description and then cast, so both the name and the type of the
    // state are checked.
    auto* chase = dynamic_cast<cAICharStChaseHeads*>(h->FindSubComponent("CHASE HEADS STATE CHAR", false, 15));
    ASSERT_NE(chase, nullptr);
    stChaseParams p;
    chase->GetParams(&p);
    EXPECT_EQ(p.fMinDist, 700.0f);
    // The far edge is tested as a range, 1200 to 1700, while the near edge is fixed at 700.
    EXPECT_GE(p.fMaxDist, 1200.0f);
    EXPECT_LE(p.fMaxDist, 1700.0f);
    EXPECT_EQ(Calls(), "Heads.OnOrderNotToAttack(Heads1);");
    // Remembered, because the test does not fix what the two answers are, only that they return
    // once the player's action ends.
    const bool engage = h->CanEngage(), attack = h->CanAttackNow();
    Play(player, "WhipFhCatchWin");
    EXPECT_FALSE(h->CanEngage());
    EXPECT_FALSE(h->CanAttackNow());
    Ensure(player, "Relax");
    EXPECT_EQ(h->CanEngage(), engage);
    EXPECT_EQ(h->CanAttackNow(), attack);
}

// Standing idle in its band the head drifts sideways at a quarter of the
// input, to the side it chose; without a side it stands.
TEST_F(AIFloatingHeadsTest, HeadsIdleChaseDriftsAtAQuarter) {
    cAIHeads* h = BodyHead("Heads1", 0, 900);
    Engaging(h);
    ASSERT_TRUE(h->StartChase());
    auto* chase = dynamic_cast<cAICharStChaseHeads*>(h->FindSubComponent("CHASE HEADS STATE CHAR", false, 15));
    ASSERT_NE(chase, nullptr);
    // Stands in for a real step, since the state is ticked by hand below.
    h->lastStepTime = 1.0f / 60.0f;
    // The qualified call runs the base tick alone, so time in the state grows without the chase's
    // own logic. At 1/60 s a tick, 0.3 s takes about 18 ticks; 100 is just the loop's bound.
    for (int i = 0; i < 100 && chase->GetTimeInState() < 0.3f; ++i)
        chase->cAIState::PeriodicTick();
    // Side 1 drifts with +0.25, side 2 with -0.25, and 0 means that no side was chosen.
    const struct {
        int side;
        float input;
    } cases[] = {{1, 0.25f}, {2, -0.25f}, {0, 0.0f}};
    for (const auto& c : cases) {
        chase->m_moveMode = 0;
        chase->GetControl()->Walk = 0.0f;
        // Starts at 0.5, a value no row expects, so even the standing case proves that ChaseStep
        // wrote the input.
        chase->GetControl()->Str = 0.5f;
        chase->strafeSide = c.side;
        chase->strafeTimer = 0.0f;
        EXPECT_TRUE(chase->ChaseStep()) << c.side;
        EXPECT_FLOAT_EQ(chase->GetControl()->Str, c.input) << c.side;
        EXPECT_FLOAT_EQ(chase->sideways, c.input) << c.side;
    }
}

TEST_F(AIFloatingHeadsTest, HeadsAttackChoiceWritesOnlyTheMainWindow) {
    cAIHeads* h = BodyHead("Heads1", 0, 150);
    Engaging(h);
    cAICharStChaseDoActionEnt* state = Turn(h);
    ASSERT_NE(state, nullptr);
    // A snapshot of the whole record, so any field written by mistake shows in the comparison
    // below.
    const stChaseDoActionParams before = Record(state);
    h->ChooseAttackAgainstCover();
    EXPECT_TRUE(Record(state) == before);
    // The head stands 150 from the player, inside the window of 0 to 200 that this choice writes
    // for "Inmolation".
    h->ChooseAttack();
    const stChaseDoActionParams after = Record(state);
    EXPECT_STREQ(after.sAction.c_str(), "Inmolation");
    EXPECT_EQ(after.fMinDist, 0.0f);
    EXPECT_EQ(after.fMaxDist, 200.0f);
}

// The height gap to the player may not pass the head's own radius for the attack actions. Both
// directions are tried.
TEST_F(AIFloatingHeadsTest, InmolationOnlyWithinARadiusAboveOrBelow) {
    cAIHeads* h = BodyHead("Heads1", 0, 60);
    const float r = h->GetWalkChar()->GetRadius();
    // With r the head's radius, a gap of r - 10 is allowed and r + 10 refused. The name is matched
    // whatever its case, "Attack" and "Howl1" keep the same rule, and "RelaxCombat" is free of it.
    struct Case {
        const char* action;
        float playerY;
        bool allowed;
    } cases[] = {{"Inmolation", 0, true},           {"Inmolation", r + 10, false}, {"Inmolation", -r - 10, false},
                 {"inmolation", r + 10, false},     {"Attack", -r - 10, false},    {"Howl1", r + 10, false},
                 {"RelaxCombat", r + 10, true},     {"Inmolation", r - 10, true}};
    for (const Case& c : cases) {
        player->SetPosition(V3D(0, c.playerY, 0));
        stDoActionParams p;
        // The limits are the same in every row, so the action name and the height alone decide the
        // answer.
        p.Set(player, 0.0f, 5000.0f, c.action, false, 6.3f, 0, "", false, -10000.0f, 10000.0f);
        // Built straight from the parameters and never run; only its check is asked.
        cAICharDoActionEntHeads state(h->GetEntity(), h, p);
        EXPECT_EQ(state.CanDoAction(), c.allowed) << c.action << " at " << c.playerY;
    }
}

// Swamp spheres ----------------------------------------------------------------------------------

TEST_F(AIFloatingHeadsTest, SphereHoverPeriodStartsWithAPushFromHome) {
    cAISwampThing* s = Sphere("Sphere1", 100, 300, 500);
    SphereSteer* c = s->GetSteerCtrl();
    EXPECT_EQ(c->mode, SphereSteer::HOVER);
    EXPECT_EQ(c->maxSpeed, 2000.0f);
    EXPECT_EQ(c->mass, 4.5f);
    // 300 along x from its home, so that fleeing from home has a clear direction.
    s->GetEntity()->SetPosition(V3D(400, 300, 500));
    c->velocity = V3D(10, 0, 0);
    // The same draws with and without the period's end: they differ by the flee from home.
    SRand(77);
    // 1.0 + 0.05 = 1.05 stays inside the period: this run gives the force without the push.
    c->modeTimer = 1.0f;
    const V3D plain = c->ComputeSteering(0.05f);
    EXPECT_NEAR(c->modeTimer, 1.05f, 1e-5f);
    SRand(77);
    // 2.99 + 0.05 = 3.04 passes 3, so the timer returns to 0 and the push is added. The seed is
    // set again first, so the random part is the same in both runs and drops out of the
    // difference.
    c->modeTimer = 2.99f;
    const V3D pushed = c->ComputeSteering(0.05f);
    EXPECT_EQ(c->modeTimer, 0.0f);
    // Worked out from the same position and velocity as both runs; a step in between would make
    // the comparison meaningless.
    const V3D flee = GetSteeringHelper()->SteerFlee(*c, c->home);
    EXPECT_NEAR(pushed.x - plain.x, flee.x, 1e-2f);
    EXPECT_NEAR(pushed.y - plain.y, flee.y, 1e-2f);
    EXPECT_NEAR(pushed.z - plain.z, flee.z, 1e-2f);
}

// Walks the shared limits through in order: three approach, one strikes, its place is taken, and a
// pause follows once the striker is gone.
TEST_F(AIFloatingHeadsTest, ThreeApproachOneStrikesAndTheNextWaitsASecond) {
    cAISwampThing* s[4] = {Sphere("Sphere1", 0, 300, 900), Sphere("Sphere2", 200, 300, 900),
                           Sphere("Sphere3", -200, 300, 900), Sphere("Sphere4", 400, 300, 900)};
    for (cAISwampThing* x : s)
        x->GetSteerCtrl()->NoAttackCtrl();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s[i]->GetSteerCtrl()->mode, SphereSteer::APPROACH) << i;
    // The fourth asked last and found three already approaching, so it keeps hovering.
    EXPECT_EQ(s[3]->GetSteerCtrl()->mode, SphereSteer::HOVER);
    EXPECT_EQ(cAISwampThing::ApproachCount, 3);
    s[0]->GetSteerCtrl()->CheckAttack();
    EXPECT_EQ(s[0]->GetSteerCtrl()->mode, SphereSteer::STRIKE);
    EXPECT_EQ(s[0]->GetSteerCtrl()->mass, 0.5f);
    EXPECT_TRUE(cAISwampThing::StrikeFlag);
    // The striker leaves the approach count, 3 to 2, which makes room for another sphere.
    EXPECT_EQ(cAISwampThing::ApproachCount, 2);
    s[1]->GetSteerCtrl()->CheckAttack();
    EXPECT_EQ(s[1]->GetSteerCtrl()->mode, SphereSteer::APPROACH) << "one striker at a time";
    // Takes the place freed by the striker; the same request had left it hovering before.
    s[3]->GetSteerCtrl()->NoAttackCtrl();
    EXPECT_EQ(s[3]->GetSteerCtrl()->mode, SphereSteer::APPROACH);
    // The striker goes: no strike for the next second.
    s[0]->GetEntity()->Delete();
    Steps(1);
    // The flag outlives the sphere that set it, so the pause does not depend on that sphere.
    EXPECT_TRUE(cAISwampThing::StrikeFlag);
    Steps(50);
    // 51 steps after the deletion a strike is still refused; 15 more clear the flag, and the same
    // request succeeds.
    s[1]->GetSteerCtrl()->CheckAttack();
    EXPECT_EQ(s[1]->GetSteerCtrl()->mode, SphereSteer::APPROACH);
    Steps(15);
    EXPECT_FALSE(cAISwampThing::StrikeFlag);
    s[1]->GetSteerCtrl()->CheckAttack();
    EXPECT_EQ(s[1]->GetSteerCtrl()->mode, SphereSteer::STRIKE);
}

TEST_F(AIFloatingHeadsTest, SphereHeightStaysBetweenHomeAndAThousandAbove) {
    cAISwampThing* s = Sphere("Sphere1", 0, 300, 900);
    SphereSteer* c = s->GetSteerCtrl();
    // Home height is 300, so the range is 300 to 1300: 100 is raised to 300, 700 stays, and 1500
    // is cut to 1300.
    struct Case {
        float y, expected;
    } cases[] = {{100, 300}, {700, 700}, {1500, 1300}};
    for (const Case& k : cases) {
        s->GetEntity()->SetPosition(V3D(0, k.y, 900));
        // The limits are applied as part of the move, so a placement from outside is corrected at
        // the next one.
        c->ApplyVelocity(0.05f);
        V3D p;
        s->GetEntity()->GetPosition(&p);
        EXPECT_EQ(p.y, k.expected) << k.y;
    }
}

TEST_F(AIFloatingHeadsTest, SphereLifeContactCallAndItsOwner) {
    cWalkCharEntity* boss = Walker("Archfiend01", "Archfiend", 0, 0, 2000);
    auto* fiend = new cAIArchfiend(boss, nullptr, "Archfiend");
    boss->SetAIChar(fiend);
    // Steering members read 0 without a control.
    cWalkCharEntity* bare = Walker("Bare", "SwampThing", 0, 300, 900);
    auto* loose = new cAISwampThing(bare, nullptr, "SwampThing");
    bare->SetAIChar(loose);
    // Starts at 5, so the 0 read back proves that the member was written and not just accepted.
    double v = 5;
    EXPECT_TRUE(loose->AccessFloat("SteeringSpeed", &v, false));
    EXPECT_EQ(v, 0.0);
    v = 50;
    // A write without a control is accepted as well, so a script need not know whether one is
    // running yet.
    EXPECT_TRUE(loose->AccessFloat("SteeringMass", &v, true));
    // Touching the player: the damage call names the owner and the sphere, each step.
    cAISwampThing* s = Sphere("Sphere1", 0, 100, 10);
    s->StepAndUpdate(0.01f);
    EXPECT_EQ(Calls(), "") << "no owner, no call";
    // From here contact is reported; the same touch without an owner logged nothing.
    s->SetOwner(fiend);
    s->StepAndUpdate(0.01f);
    // The second step logs a second call: contact is reported for each step it lasts, not once for
    // each touch.
    s->StepAndUpdate(0.01f);
    EXPECT_EQ(Calls(), "Archfiend.ResolvePlayerSphereDamage(Archfiend01,Sphere1);"
                       "Archfiend.ResolvePlayerSphereDamage(Archfiend01,Sphere1);");
    // A life of 0 ends at the first step.
    Param("Archfiend", "SphereLife", 0.0f);
    cAISwampThing* brief = Sphere("Sphere2", 0, 300, 3000);
    brief->StepAndUpdate(0.01f);
    // The entity is gone from the world only after a world step, so the lookup waits for one.
    Steps(1);
    EXPECT_EQ(world->FindEntity("Sphere2"), nullptr);
}

TEST_F(AIFloatingHeadsTest, ArchfiendVolleyCountsItsSpheresAndReleasesThemWhenItGoes) {
    cWalkCharEntity* boss = Walker("Archfiend01", "Archfiend", 0, 0, 2000);
    auto* fiend = new cAIArchfiend(boss, nullptr, "Archfiend");
    boss->SetAIChar(fiend);
    // Values as an earlier volley might leave them; the new volley must clear both or its spheres
    // could be kept from approaching or striking.
    cAISwampThing::ApproachCount = 2;
    cAISwampThing::StrikeFlag = true;
    sArgCollection none;
    cScriptArgsWriter noArgs(&none);
    EXPECT_EQ(fiend->CallFunction("SphereAttack", &none, nullptr), 0);
    EXPECT_EQ(fiend->liveSpheres, 3);
    EXPECT_EQ(cAISwampThing::ApproachCount, 0);
    EXPECT_FALSE(cAISwampThing::StrikeFlag);
    // The first sphere keeps the plain name, so it can be found without a number.
    cEntity* first = world->FindEntity("ArchfiendSphere");
    ASSERT_NE(first, nullptr);
    auto* sphere = dynamic_cast<cAISwampThing*>(first->GetAIChar());
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->GetOwner(), fiend);
    EXPECT_TRUE(sphere->IsEnabled());
    // A sphere that goes reports to its owner, whose live count falls from 3 to 2.
    first->Delete();
    Steps(1);
    EXPECT_EQ(fiend->liveSpheres, 2);
    // The boss goes first: its spheres tell no one.
    // The world gives the later spheres numbered names.
    cEntity* second = nullptr;
    // The number the world adds is not fixed here, so the first hit among 0 to 99 is taken.
    for (int i = 0; i < 100 && !second; ++i)
        second = world->FindEntity(("ArchfiendSphere" + std::to_string(i)).c_str());
    ASSERT_NE(second, nullptr);
    auto* left = dynamic_cast<cAISwampThing*>(second->GetAIChar());
    boss->Delete();
    Steps(1);
    // The sphere outlives its owner, so the link must be cleared; a stale pointer would be used
    // when the sphere later reports its own end.
    EXPECT_EQ(left->GetOwner(), nullptr);
}

} // namespace
