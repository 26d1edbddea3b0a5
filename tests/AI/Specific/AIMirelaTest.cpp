// The companion: target choice and its limits, the attack choice, the end of
// a fight, dodges and the stun, platform mode, script control, the enemy
// count, its chase states; vanishing and the ring search for a place near
// the player with the reason of each rejected point, the scripted moves and
// the platform teleports; the settings and the blinding handle. The
// "Mirela." hooks are Lua functions that log their calls; the level is a
// floor plane at y = 0 that the tests can wall off.
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AIKestrel.h"
#include "AI/Specific/AIMirela.h"
#include "EnemyFixture.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/Screen2D.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "Global/Script/BaseScriptAccess.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/LuaMachine.h"

#include <lua.hpp>

#include <cmath>
#include <string>

namespace {

// The level: a floor at y = 0 for |x| < 5000, an optional wall for sight lines
// and an optional solid for sphere tests.
bool g_wall = false;
int g_solid = 0; // 1: every sphere test hits; 2: only moving ones
// A wall blocks only near-level lines, whose ends differ by less than 1 in height, and leaves the
// point unwritten. The floor catches a line that starts above 0 and ends at or below it. It puts
// the hit straight below the start, which is exact only for vertical probes. A miss returns the
// line's end.
bool FloorLine(const V3D& start, const V3D& end, V3D* point, sWorldLineHit*, unsigned) {
    // A sight line from y = 100 to y = 100 is blocked here, while a floor probe from y = 100
    // downwards still passes. A test can so close the view and keep the ground.
    if (g_wall && std::fabs(start.y - end.y) < 1.0f)
        return true;
    if (start.y > 0.0f && end.y <= 0.0f && std::fabs(start.x) < 5000.0f) {
        if (point)
            *point = V3D(start.x, 0.0f, start.z);
        return true;
    }
    if (point)
        *point = end;
    return false;
}
// Mode 2 lets a sphere at rest pass and stops one that is swept between two different points. The
// appearance test needs this to get a point past the check for standing in a wall and have it fail
// on the later sweep.
bool SolidSphere(const V3D& from, const V3D& to, float, V3D*, unsigned, sSphereBoxCache*) {
    return g_solid == 1 || (g_solid == 2 && (from - to).LengthSq() > 0.0f);
}

// The playerIndex hook set in SetUp compares entity names with this one: a match is player 0,
// anything else is -1. Changing the name makes another walker the player without touching the old
// one.
const char* g_playerName = "Kestrel";

// The base fixture supplies the world, the player, the ogre and its AI (ai). This class adds the
// Lua log, the level hooks, the action classes, a camera and one companion. The tests drive her
// through direct calls and read the outcome with Action, StateOf and Calls.
class AIMirelaTest : public EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        // These are globals and outlive a test. Some tests end with the wall or the solid still
        // on, so each test has to start by clearing them.
        g_wall = false;
        g_solid = 0;
        g_playerName = "Kestrel";
        // The line and sphere hooks stay set until TearDown removes them, so later tests in the
        // same program do not meet this level.
        SetWorldLine3DTestHook(&FloorLine);
        WorldShapeQueryHooks shapes;
        shapes.sphereTest = &SolidSphere;
        SetWorldShapeQueryHooks(shapes);
        // strcmp gives a non-zero value when the names differ, so the first branch, -1, is the one
        // for "not the player".
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), g_playerName) ? -1 : 0; };
        LuaStart();
        ASSERT_NE(GetLuaState(), nullptr);
        // Every logged entry ends with a semicolon, so a test can compare the whole log and notice
        // a doubled or extra call. CamOn is written with one decimal, which makes its text
        // independent of float rounding: 0.2f appears as 0.2.
        Lua("calls = ''\n"
            "Mirela = {}\n"
            "Mirela.StunMirela = function(n) calls = calls .. 'StunMirela ' .. n .. ';' end\n"
            "Mirela.CamOn = function(a, b) calls = calls .. string.format('CamOn %.1f %.1f;', a, b) end\n"
            "Test = { Arrived = function(n) calls = calls .. 'Arrived ' .. n .. ';' end }\n");
        cActClass* c = RegisterActClass("Mirela");
        c->DefAction = c->CreateAction("Relax");
        for (const char* a : {"Walk", "AttackD", "AttackAreaAI", "WhipDodgeFront", "WhipDodgeRight", "WhipDodgeLeft",
                              "WhipDodgeBack", "DisappearToPlayer", "Disappear", "Appear", "Float", "Stunned",
                              "StunnedInit", "StunnedEnd", "HitSoftFront", "LedgeInit", "Cinematic", "Wave"})
            c->CreateAction(a)->AnmTotalTime = 10.0f;
        // The one companion action here with this flag set. The script control block plays it to
        // get the opposite answers to those under Relax.
        c->FindAction("Cinematic")->IgnoreAI = 1;
        // FirstAppear copies this radius to bodyRadius, and the appearance test expects it again
        // as the radius of the tested sphere.
        c->Radius = 60.0f;
        // The ogre's class needs these two actions for the target choice: one makes Think drop a
        // target, the other makes ChooseTarget skip it.
        cActClass* o = ogre->GetActCtrl()->GetActClass();
        for (const char* a : {"Appear", "FakeDeath"})
            o->CreateAction(a)->AnmTotalTime = 10.0f;
        for (const char* a : {"HangIdle", "Push"})
            player->GetActCtrl()->GetActClass()->CreateAction(a);
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Mirela");
        record = new cAIKestrel(player, nullptr, "Kestrel");
        player->SetAIChar(record);
        // Puts the fixture's ogre in the enemy team, as Enemy() does for each further one.
        cAITeamList::GetInstance()->AddMember("Pack", "ENEMIES", "Ogre");
        mirela = Companion("Mirela", 0, 200);
        m = mirela;
        Reset();
        // A camera at (0, 300, -1500) looking along +z over the arena.
        SetVirtualScreenSize(640, 480);
        // The view is the inverse of the camera's own placement, and the field of view is 90
        // degrees (1.5707964 rad). With the camera at z = -1500 looking along +z, a point at z =
        // -1600 or -1800 lies behind it and counts as off screen.
        M4D camera, view, projection;
        MatrixRotationY(&camera, 0.0f);
        camera.SetTranslation(V3D(0, 300, -1500));
        ASSERT_TRUE(SUCCEEDED(MatrixInverseAffine(&view, camera)));
        MatrixPerspectiveFov(&projection, 1.5707964f, 640.0f / 480.0f, 1.0f, 100000.0f);
        SetCameraMatrices(view, projection);
    }
    // Lua is closed last, so the script state still exists while the base fixture takes the world
    // down.
    void TearDown() override {
        CSmartObjectManager::ReleaseInstance();
        SetWorldLine3DTestHook(nullptr);
        SetWorldShapeQueryHooks(WorldShapeQueryHooks());
        EnemyFixture::TearDown();
        LuaClose();
    }
    // Everyone back in place, nobody moving.
    void Reset() {
        // Needs m to be set already, so SetUp calls it only after creating the companion. The ogre
        // may be null, because the deletion test clears that pointer.
        player->SetPosition(V3D(0, 0, 0));
        player->SetVelocity(V3D());
        if (ogre)
            ogre->SetPosition(V3D(0, 0, 500));
        m->GetEntity()->SetPosition(V3D(0, 0, 200));
    }
    // luaL_dostring gives 0 on success and otherwise leaves the error text on top of the stack,
    // where the message picks it up. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    void Lua(const char* code) {
        lua_State* L = GetLuaState();
        ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    }
    // Reading also empties the log, so each call returns just what was logged since the one
    // before. The text is copied into a std::string before the pop, since Lua may free its own
    // string once it is off the stack. A nil value reads as empty.
    std::string Calls() {
        lua_State* L = GetLuaState();
        lua_getglobal(L, "calls");
        std::string r = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        Lua("calls = ''");
        return r;
    }
    cAIMirela* Companion(const char* name, float x, float z) {
        cWalkCharEntity* w = Walker(name, "Mirela", x, 0, z);
        w->SetLife(100);
        auto* ai = new cAIMirela(w, nullptr, "Mirela");
        w->SetAIChar(ai);
        return ai;
    }
    // Besides the walker and its AI this registers the name with the enemy team. The enemy is not
    // yet a candidate for ChooseTarget; a test that wants it chosen sets that flag itself.
    cAIEnemy* Enemy(const char* name, float x, float z) {
        cWalkCharEntity* w = Walker(name, "Ogre", x, 0, z);
        w->SetLife(100);
        auto* e = new cAIEnemy(w, nullptr, "Ogres");
        w->SetAIChar(e);
        cAITeamList::GetInstance()->AddMember("Pack", "ENEMIES", name);
        return e;
    }
    cWalkCharEntity* Self() const { return static_cast<cWalkCharEntity*>(m->GetEntity()); }
    // Reads channel 0 and turns a null name into an empty string, so the comparisons in the tests
    // need no null check.
    std::string Action() const {
        const char* n = Self()->GetActCtrl()->GetChannelActionName(0);
        return n ? n : "";
    }
    // A pending state is preferred to the running one. A test can therefore check what a call has
    // just asked for without an update in between. The result is empty when there is no controller
    // or no state.
    std::string StateOf() const {
        cAIStateController* c = m->GetStateController();
        cAIComponent* s = c ? (c->GetPendingState() ? c->GetPendingState() : c->GetState()) : nullptr;
        return s ? s->GetDesc() : "";
    }
    // Lets the state controller take its pending state.
    void Settle() { m->UpdateWithStep(STEP); }
    static void Act(cWalkCharEntity* w, const char* action) { w->GetActCtrl()->PlayAction(action, true, 0.0f); }

    cAIKestrel* record = nullptr;
    cAIMirela* mirela = nullptr;
    // The same object as mirela after SetUp. The deletion test sets it to null once the
    // companion's entity has been deleted.
    cAIMirela* m = nullptr;
};

// The blocks share one companion and depend on their order. The end-of-fight block, for example,
// uses the chase state and the engagement left by the attack block before it, and several blocks
// restore life, action or positions for the next.
TEST_F(AIMirelaTest, FightingFollowingDodgingAndScriptControl) {
    EXPECT_EQ(m->GetEntity()->GetTeam(), 2);
    EXPECT_STREQ(m->GetDesc(), "MIRELA CHAR");
    // She has her own description but answers to this one as well, so code that looks for a friend
    // by description finds her. The call takes the address of the pointer.
    const char* friendDesc = "AI FRIEND DLC";
    EXPECT_TRUE(m->IsThisYourDesc(&friendDesc));
    EXPECT_FLOAT_EQ(m->minWait, 1.0f);
    EXPECT_FLOAT_EQ(m->maxWait, 3.0f);

    {
        SCOPED_TRACE("a target playing an appearance is dropped on the next think, yet can be chosen again");
        ai->candidate = true;
        m->attackEnabled = false; // so the think does not pick it again at once
        m->SetTargetDirectly(ogre);
        Set("Appear");
        m->Think(STEP);
        EXPECT_EQ(m->GetTarget(), nullptr);
        // The ogre is still playing Appear here. Dropping such a target is the work of Think
        // alone, while the fake death below is filtered inside ChooseTarget.
        EXPECT_EQ(m->ChooseTarget(), ogre);
        Set("FakeDeath");
        EXPECT_EQ(m->ChooseTarget(), nullptr) << "a fake death is skipped";
        Set("Relax");
        m->attackEnabled = true;
    }
    {
        SCOPED_TRACE("the skip distance: 1500 is considered, above it is not; the nearer wins");
        // The companion stands at (0, 0, 200), so with the same z the x value is the distance:
        // exactly 1500 here and 1501 in the next step.
        ogre->SetPosition(V3D(1500, 0, 200));
        EXPECT_EQ(m->ChooseTarget(), ogre);
        ogre->SetPosition(V3D(1501, 0, 200));
        EXPECT_EQ(m->ChooseTarget(), nullptr);
        ogre->SetPosition(V3D(1500, 0, 200));
        cAIEnemy* near = Enemy("Near", -1000, 200);
        near->candidate = true;
        // The numbers in the message are scores, not distances: the near enemy, 1000 away, scores
        // 1500 and the ogre, 1500 away, scores 1000.
        EXPECT_EQ(m->ChooseTarget(), near->GetEntity()) << "1500 beats 1000";
        near->candidate = false;
        EXPECT_EQ(m->ChooseTarget(), ogre) << "a non-candidate scores -1000";
        ai->bIsAttacking = true; // after the player: 1000 - 1000 = 0, still above -1000
        EXPECT_EQ(m->ChooseTarget(), ogre);
        ai->bIsAttacking = false;
        // Takes this enemy far beyond the skip distance, so it cannot join the choice or the enemy
        // counts of the blocks below.
        near->GetEntity()->SetPosition(V3D(-9000, 0, 200));
        Reset();
    }
    {
        SCOPED_TRACE("after activation the close attack for 15 s, then the area attack");
        // Activation starts the 15 s wait for the area attack, which is why the first ChooseAttack
        // below gives the close one.
        m->OnActivate();
        m->SetTargetDirectly(ogre);
        m->Engage();
        // The chase do-action counts from its first update; here it runs from now.
        cAIComponent* engagedState = m->FindSubComponent("CHASE DO ACTION ENT CHAR STATE", false, 15);
        ASSERT_NE(engagedState, nullptr);
        engagedState->SetStatus(AI_STATUS_ACTIVE);
        ASSERT_EQ(StateOf(), "CHASE DO ACTION ENT CHAR STATE");
        m->ChooseAttack();
        EXPECT_EQ(std::string(m->DoActionParams().sAction.c_str()), "AttackD");
        EXPECT_FLOAT_EQ(m->DoActionParams().fActMaxDist, 350.0f);
        // Moves the last area attack back by 15.5 s instead of running the world that long, which
        // is just past the 15 s limit.
        m->lastAreaAttackTime = GetWorldTime() - 15.5f;
        m->ChooseAttack();
        EXPECT_EQ(std::string(m->DoActionParams().sAction.c_str()), "AttackAreaAI");
        EXPECT_FLOAT_EQ(m->DoActionParams().fMaxDist, 250.0f);
    }
    {
        SCOPED_TRACE("the fight goes on with two enemies near and ends with one");
        Reset();
        player->SetPosition(V3D(0, 0, -2000)); // not among the enemies counted
        // Both enemies end up 100 from the companion, one on each side. The player, at z = -2000,
        // is 2200 away.
        ogre->SetPosition(V3D(100, 0, 200));
        cAIEnemy* second = Enemy("Second", -100, 200);
        auto* chaseDo =
            dynamic_cast<cAICharStChaseDoActionEnt*>(m->FindSubComponent("CHASE DO ACTION ENT CHAR STATE", false, 15));
        ASSERT_NE(chaseDo, nullptr);
        m->OnAfterAttack();
        // The parameters are read from the chase state itself, not from the companion's own copy,
        // so this also proves that the new attack reached the state that carries it out.
        stChaseDoActionParams p;
        chaseDo->GetParams(&p);
        EXPECT_EQ(std::string(p.sAction.c_str()), "AttackAreaAI");
        EXPECT_EQ(m->wait, 0.0f);
        EXPECT_TRUE(m->engaged);
        // At 900 this enemy no longer counts as near, which leaves only the ogre and ends the
        // fight.
        second->GetEntity()->SetPosition(V3D(-900, 0, 200));
        m->OnAfterAttack();
        // A single space, not an empty string, is what the action name holds when no attack is
        // chosen.
        EXPECT_EQ(std::string(m->DoActionParams().sAction.c_str()), " ");
        EXPECT_FALSE(m->engaged);
        EXPECT_EQ(StateOf(), "CHASE MIRELA CHAR STATE") << "back to following";
    }
    {
        SCOPED_TRACE("two blows in three are dodged and give the life back; at life 1 the script stuns");
        auto* w = Self();
        int dodges = 0, stuns = 0;
        g_wall = true; // walls all round: no free side
        // Twelve blows are enough for both outcomes to turn up, and the checks after the loop ask
        // only for at least one of each, so the order in which they come does not matter. Action
        // and life are set afresh each round so that no outcome carries over.
        for (int i = 0; i < 12; ++i) {
            w->GetActCtrl()->PlayAction("Relax", true, 0.0f);
            w->SetLife(1);
            m->lastDamage = 30;
            m->PlayHitReaction(AI_SECTOR_FRONT, 1);
            const std::string a = Action();
            if (a.rfind("WhipDodge", 0) == 0) {
                ++dodges;
                // The dodge gives back lastDamage: 1 + 30 = 31.
                EXPECT_EQ(w->GetLife(), 31) << "the blow undone";
                EXPECT_EQ(a, "WhipDodgeFront") << "no free side";
            } else {
                ++stuns;
                EXPECT_EQ(a, "Relax") << "no hit reaction";
                // Reading the log here empties it, so each stun must have made exactly one call. A
                // stray call during an earlier dodge would show up here too.
                EXPECT_EQ(Calls(), "StunMirela Mirela;");
            }
        }
        g_wall = false;
        EXPECT_GT(dodges, 0);
        EXPECT_GT(stuns, 0);
        for (const char* stunned : {"Stunned", "StunnedInit", "StunnedEnd"}) {
            w->GetActCtrl()->PlayAction(stunned, true, 0.0f);
            w->SetLife(1);
            // Six blows, because a single one could by chance be of the kind that does nothing
            // visible. While she is stunned neither the dodge's life gain nor the script call may
            // happen, and the action must go on.
            for (int i = 0; i < 6; ++i)
                m->PlayHitReaction(AI_SECTOR_FRONT, 1);
            EXPECT_EQ(w->GetLife(), 1) << stunned;
            EXPECT_EQ(Action(), stunned);
            EXPECT_EQ(Calls(), "");
            // This demands "not ready" only for the action Stunned. For StunnedInit and StunnedEnd
            // the second half is false, so the check passes whatever IsReadyToAttack says.
            EXPECT_FALSE(m->IsReadyToAttack() && std::string(stunned) == "Stunned");
        }
        w->SetLife(100);
        w->GetActCtrl()->PlayAction("Relax", true, 0.0f);
    }
    {
        SCOPED_TRACE("platform mode faces the player until it ends");
        // A null argument collection gives 1, while an empty one gives 0 and starts the mode.
        ASSERT_EQ(m->CallFunction("StartPlatformMode", nullptr, nullptr), 1);
        sArgCollection none{};
        EXPECT_EQ(m->CallFunction("StartPlatformMode", &none, nullptr), 0);
        // Outside platform mode the companion goes back to following. Here the same kind of order
        // must leave her in the state that only turns towards the player.
        m->ForceOrderNotToAttack();
        EXPECT_EQ(StateOf(), "ORIENT ENT MIRELA STATE CHAR");
        // Makes the orient state the running one, so that ending the mode has to replace a live
        // state and not just a pending request.
        Settle();
        EXPECT_EQ(m->CallFunction("EndPlatformMode", &none, nullptr), 0);
        EXPECT_TRUE(m->followAfterTeleport);
        EXPECT_EQ(StateOf(), "CHASE MIRELA CHAR STATE");
    }
    {
        SCOPED_TRACE("script control follows the running action's IgnoreAI flag");
        // The request succeeds only when it is the opposite of the flag. With IgnoreAI at 1,
        // enabling is refused and changes nothing while disabling works; under Relax it is the
        // other way round.
        Act(Self(), "Cinematic");
        const bool before = m->GetScriptEnable();
        EXPECT_FALSE(m->SetScriptEnable(true));
        EXPECT_EQ(m->GetScriptEnable(), before);
        EXPECT_TRUE(m->SetScriptEnable(false));
        Act(Self(), "Relax");
        EXPECT_FALSE(m->SetScriptEnable(false));
        EXPECT_TRUE(m->SetScriptEnable(true));
    }
}

// Positions are chosen so that each radius separates the cases: the ogre is 100 away, Far is 400
// away and the ally 100. A radius of 250 must therefore give 1 and a radius of 500 must give 2.
TEST_F(AIMirelaTest, CountsLivingEnemiesOfMask16AndNotifiesThemWhenStunned) {
    Reset();
    player->SetPosition(V3D(0, 0, -2000)); // the player is of another team too
    ogre->SetPosition(V3D(100, 0, 200));
    Enemy("Far", 400, 200);
    cWalkCharEntity* ally = Walker("Ally", "Mirela", -100, 0, 200);
    // The same number as the companion's team, checked in the first test, which makes this walker
    // a friend although it is the nearest besides the ogre.
    ally->GetArrowIndicator().TgType = 2;
    EXPECT_EQ(m->CountEnemiesAround(250.0f), 1) << "a friend is not counted";
    EXPECT_EQ(m->CountEnemiesAround(500.0f), 2) << "bodies that reach into the sphere";
    // The field keeps the result of the latest count, here the one for 500.
    EXPECT_EQ(m->enemyCount, 2);

    // An enemy after the companion turns back to the player; one after another keeps it.
    ai->targetName = "Mirela";
    cAIEnemy* far = dynamic_cast<cAIEnemy*>(world->FindEntity("Far")->GetAIChar());
    far->targetName = "Ally";
    // Only enemies whose target name is the companion's own are changed. Clearing the name sends
    // them back to the player.
    m->NotifyEnemiesIAmStunned();
    EXPECT_STREQ(ai->targetName.c_str(), "") << "an empty name is the player";
    EXPECT_STREQ(far->targetName.c_str(), "Ally");
}

// Builds the chase and its lost-path child by hand, changes the parameters of the parent and
// checks that they arrive in the child and in the orient state inside the child.
TEST_F(AIMirelaTest, TheChaseHandsItsParametersToTheLostPathStateWhichFacesTheTarget) {
    const char* chaseDesc = "CHASE CHAR STATE";
    stChaseParams p;
    p.Set(player, 50.0f, 500.0f, 1.0f, 3.0f, false);
    // The generic chase description is asked for, yet the companion's CreateState returns her own
    // class. The cast gives null if the generic one comes back.
    auto* chase = dynamic_cast<cAICharStChaseMirela*>(m->CreateState(&chaseDesc, &p, m));
    ASSERT_NE(chase, nullptr) << "every chase the companion asks for is its own";
    const char* lostDesc = "LOST PATH CHASE CHAR STATE";
    stLostPathChaseParams lp;
    lp.Set(player, 1.0f, 500.0f, 7);
    auto* lost = dynamic_cast<cAICharStLostPathChaseMirela*>(m->CreateState(&lostDesc, &lp, chase));
    ASSERT_NE(lost, nullptr);
    // The link that lets SetParams on the chase reach the lost-path state; without it the checks
    // below would still see the old values.
    ASSERT_TRUE(chase->AddLastSubComp(lost));
    auto* orient =
        dynamic_cast<cAICharStOrientEntMirela*>(lost->FindSubComponent("ORIENT ENT MIRELA STATE CHAR", true, 15));
    ASSERT_NE(orient, nullptr) << "the lost-path chase faces its target";
    EXPECT_EQ(orient->GetTargetEntity(), player);

    // Of these values the target, the largest distance (900) and the speed (0.4) are passed down.
    // The recover mode has no counterpart among the chase parameters, so the 7 set at creation
    // must survive.
    p.Set(ogre, 400.0f, 900.0f, 0.4f, 3.0f, true);
    ASSERT_TRUE(chase->SetParams(p));
    stLostPathChaseParams now;
    lost->GetParams(&now);
    EXPECT_FLOAT_EQ(now.fSpeed, 0.4f);
    EXPECT_FLOAT_EQ(now.fMaxDist, 900.0f);
    EXPECT_EQ(now.pTarget, ogre);
    EXPECT_EQ(now.iRecoverMode, 7) << "the fourth value stays";
    EXPECT_EQ(lost->GetTargetEntity(), ogre);
    EXPECT_EQ(orient->GetTargetEntity(), ogre);
    // Invalid parameters are refused and change nothing.
    lp.Set(nullptr, 1.0f, 1.0f, 0);
    // A null target and a negative speed are tried separately, so each is shown to be enough for a
    // refusal. The target read afterwards is still the ogre.
    EXPECT_FALSE(lost->SetParams(lp));
    lp.Set(player, -1.0f, 1.0f, 0);
    EXPECT_FALSE(lost->SetParams(lp));
    EXPECT_EQ(lost->GetTargetEntity(), ogre);
    EXPECT_FALSE(chase->UpdateSideStep()) << "no short manoeuvre";
    // This chase was never handed to the state controller, so the test deletes it. The lost-path
    // state is not deleted separately, as it was added to the chase as a sub-component.
    delete chase;
}

TEST_F(AIMirelaTest, TheAppearanceTestRejectsEachKindOfBadPointWithItsColour) {
    m->FirstAppear(); // sets the body radius from the class; the first ring finds a point at once
    EXPECT_FALSE(m->appearing);
    EXPECT_FLOAT_EQ(m->bodyRadius, 60.0f);
    // Both go far from every tested point, so only the case that names a blocker finds someone
    // standing there.
    ogre->SetPosition(V3D(9000, 0, 9000));
    m->GetEntity()->SetPosition(V3D(9000, 0, -9000));
    // One point and the surroundings it is judged in. The colour is the real check: it tells which
    // test decided, so a point refused for the wrong reason fails even though the verdict is
    // right.
    struct Case {
        const char* what;
        V3D point;
        V3D playerVelocity;
        bool wall;
        int solid;
        const char* blocker; // an entity placed at the point
        bool accepted;
        uint32_t colour;
    };
    // The velocity (0, 0, -100) makes -z the player's way ahead. The point 400 ahead is refused
    // while he moves and accepted while he stands, and beside, behind or 1000 ahead is accepted
    // even while he moves. With mode 1 every sphere hits, yet the in-the-wall colour is expected,
    // so that check comes before the main camera one.
    const Case cases[] = {
        {"still player: right ahead is fine", {0, 100, -400}, {}, false, 0, nullptr, true, 0xFFFFFF00u},
        {"moving player: ahead and near is in his road",
         {0, 100, -400},
         {0, 0, -100},
         false,
         0,
         nullptr,
         false,
         0xFF00FFFFu},
        {"moving player: beside him", {400, 100, 0}, {0, 0, -100}, false, 0, nullptr, true, 0xFFFFFF00u},
        {"moving player: behind him", {300, 100, 400}, {0, 0, -100}, false, 0, nullptr, true, 0xFFFFFF00u},
        {"moving player: ahead but 1000 away", {0, 100, -1000}, {0, 0, -100}, false, 0, nullptr, true, 0xFFFFFF00u},
        {"no floor", {6000, 100, 0}, {}, false, 0, nullptr, false, 0x77777777u},
        {"the player cannot see it", {0, 100, -400}, {}, true, 0, nullptr, false, 0xFFFF0000u},
        {"off screen (behind the camera)", {0, 100, -1600}, {}, false, 0, nullptr, false, 0xFF00FF00u},
        {"in the wall", {0, 100, -400}, {}, false, 1, nullptr, false, 0xFFFFFFFFu},
        {"someone stands there", {0, 100, -400}, {}, false, 0, "Ogre", false, 0xFF0000FFu},
        {"hidden from the main camera", {0, 100, -400}, {}, false, 2, nullptr, false, 0xFF000000u},
    };
    // Stands where the camera matrices put the camera, so the check against the main camera and
    // the on-screen check look from the same place.
    cWalkCharEntity* cam = Walker("MainCam", nullptr, 0, 300, -1500);
    ASSERT_NE(cam, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Player, velocity, wall, solid and ogre are all set anew for each case, so the cases do
        // not depend on their order.
        player->SetPosition(V3D());
        player->SetVelocity(c.playerVelocity);
        g_wall = c.wall;
        g_solid = c.solid;
        ogre->SetPosition(c.blocker ? V3D(c.point.x, 0, c.point.z) : V3D(9000, 0, 9000));
        // TestAppearPoint writes the floor position back into its argument, so it gets a copy of
        // the constant case.
        V3D p = c.point;
        EXPECT_EQ(m->TestAppearPoint(&p), c.accepted);
        EXPECT_EQ(m->lastSphere.colour, c.colour);
        // The stored sphere has the body radius of 60, but 160 when someone stands at the point:
        // that check keeps 100 more clear.
        EXPECT_FLOAT_EQ(m->lastSphere.radius, c.blocker ? 160.0f : 60.0f);
        // Without a floor there is no height to move the point to, so its y is checked only in the
        // other cases.
        if (c.colour != 0x77777777u) {
            EXPECT_FLOAT_EQ(p.y, 0.0f) << "moved onto the floor";
        }
    }
}

TEST_F(AIMirelaTest, VanishingTheRingSearchOverSeveralUpdatesAndThePlacing) {
    // The count of calls sets the time: 20 calls are exactly 5 s, which is not yet enough, and the
    // 21st makes 5.25 s. A quarter of a second is exact in binary, so the sum has no rounding
    // error at the limit.
    struct Case {
        const char* what;
        V3D at;
        const char* playerAction;
        V3D playerAt;
        int calls; // of 0.25 s each
        bool vanished;
    };
    // With the camera at z = -1500, both -1800 for her and -1700 for the player are off screen.
    // The last two cases run for 10 s, twice the limit, so only the hanging or the unseen player
    // can be what holds her back.
    const Case cases[] = {
        {"5001 away and on screen: at once", {0, 0, 5001}, "Relax", {}, 1, true},
        {"1999 away and on screen: never", {0, 0, 1999}, "Relax", {}, 80, false},
        {"off screen: not at 5 s", {0, 0, -1800}, "Relax", {}, 20, false},
        {"off screen: just after 5 s", {0, 0, -1800}, "Relax", {}, 21, true},
        {"the player hangs", {0, 0, -1800}, "HangIdle", {}, 40, false},
        {"the player is off screen", {0, 0, -1800}, "Relax", {0, 0, -1700}, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Act(Self(), "Relax");
        Act(player, c.playerAction);
        player->SetPosition(c.playerAt);
        Self()->SetPosition(c.at);
        // The off-screen time adds up from call to call, so it must start at zero for each case.
        m->disappearTime = 0.0f;
        for (int i = 0; i < c.calls; ++i)
            m->DisappearCheck(0.25f);
        EXPECT_EQ(Action() == "DisappearToPlayer", c.vanished);
    }
    Act(player, "Relax");
    player->SetPosition(V3D());
    // Far away, but not allowed to vanish.
    Act(Self(), "Relax");
    Self()->SetPosition(V3D(0, 0, 9000));
    bool no = false;
    // The value is written through the script member's name, and the next line proves that it
    // lands in the C++ field. At 9000 she is beyond the distance at which the first case vanished
    // at once.
    ASSERT_TRUE(ScriptAccessBool(m, "bCanTeleport", &no, true));
    EXPECT_FALSE(m->bCanTeleport);
    m->DisappearCheck(0.25f);
    EXPECT_EQ(Action(), "Relax");
    m->bCanTeleport = true;

    // Another player character: no search.
    g_playerName = "Other";
    Walker("Other", "Kestrel", 0, 0, 0);
    m->FirstAppear();
    EXPECT_FALSE(m->appearing);
    g_playerName = "Kestrel";

    // Nothing acceptable: four tests per call, the ring stepped by about 25.8 degrees.
    g_wall = true;
    CSchedFunctorManager* sched = CSchedFunctorManager::GetInstance();
    const int before = sched->GetPendingCount();
    m->FirstAppear();
    EXPECT_TRUE(m->appearing);
    EXPECT_FLOAT_EQ(m->searchRadius, 400.0f);
    // Four points were tried at 25.783 degrees apart, so the angle stands at 103.13 while the
    // radius is still that of the first ring.
    EXPECT_NEAR(m->searchAngle, 4 * 25.783f, 0.01f);
    EXPECT_EQ(m->attempts, 0);
    // One call is left with the scheduler to continue the search, which is what the steps below
    // run.
    EXPECT_EQ(sched->GetPendingCount(), before + 1) << "goes on 0.02 s later";
    m->FirstAppear(); // ignored while searching
    EXPECT_NEAR(m->searchAngle, 4 * 25.783f, 0.01f);
    for (int i = 0; i < 3; ++i) {
        player->SetPosition(V3D());
        Steps(1);
    }
    EXPECT_TRUE(m->appearing);
    // The right side is 503.2, slightly above the 503.13 reached by the first call, so a search
    // that had stopped there would fail.
    EXPECT_GT(m->searchRadius + m->searchAngle, 400.0f + 4 * 25.8f) << "the search went on";
    // The way clears: the next call places her on the floor near the player, zooming once.
    m->bAppearZoom = true;
    g_wall = false;
    // Empties the log, so the comparison below sees only what the appearance itself calls.
    Calls();
    for (int i = 0; i < 200 && m->appearing; ++i) {
        player->SetPosition(V3D()); // the arena's walkers fall
        Steps(1);
    }
    EXPECT_FALSE(m->appearing);
    EXPECT_EQ(Action(), "Appear");
    EXPECT_FALSE(m->bAppearZoom);
    EXPECT_EQ(Calls(), "CamOn 1.0 0.2;");
    V3D at;
    Self()->GetPosition(&at);
    // The player is held at the origin, so this is the level distance between the two. The range
    // is wide because the ring on which she appears depends on how far the search had got when the
    // wall went.
    const float r = std::sqrt(at.x * at.x + at.z * at.z);
    EXPECT_GE(r, 100.0f);
    EXPECT_LE(r, 1201.0f);

    // Rings used up: she stays where she is.
    Self()->SetPosition(V3D(123, 0, 456));
    g_wall = true;
    m->FirstAppear();
    for (int i = 0; i < 800 && m->appearing; ++i) {
        player->SetPosition(V3D());
        Steps(1);
    }
    EXPECT_FALSE(m->appearing);
    Self()->GetPosition(&at);
    EXPECT_NEAR(at.x, 123.0f, 1.0f);
    EXPECT_NEAR(at.z, 456.0f, 1.0f);
}

TEST_F(AIMirelaTest, ScriptedMovesAndPlatformTeleports) {
    sArgCollection noArgs{};
    // Without this a think during the updates below could pick the ogre as a target and replace
    // the scripted state.
    EXPECT_EQ(m->CallFunction("DisableAttacking", &noArgs, nullptr), 0);
    EXPECT_FALSE(m->attackEnabled);
    {
        SCOPED_TRACE("go and act where she stands: she turns and acts, no script function");
        Self()->SetPosition(V3D(0, 0, 200));
        // The point differs from her position only in height, 50 against 0, and still counts as
        // where she stands. This path sets pending, not move.active, and never calls the function
        // named last.
        m->GoAndAction(V3D(0, 50, 200), V3D(), "Wave", false, "Test.Arrived");
        EXPECT_TRUE(m->pending);
        EXPECT_FALSE(m->move.active);
        EXPECT_EQ(StateOf(), "ORIENT POINT CHAR STATE");
        EXPECT_FALSE(m->IsReadyToAttack()) << "not while an orient-and-act is pending";
        for (int i = 0; i < 60 && m->pending; ++i)
            Settle();
        EXPECT_EQ(Action(), "Wave") << "played once turned";
        EXPECT_FALSE(m->pending);
        EXPECT_EQ(Calls(), "");
    }
    {
        SCOPED_TRACE("go and act elsewhere: walks there, acts, calls the script");
        m->GoAndAction(V3D(600, 50, 200), V3D(0, 1.5708f, 0), "Wave", false, "Test.Arrived");
        EXPECT_TRUE(m->move.active);
        EXPECT_FLOAT_EQ(m->move.destination.y, 0.0f) << "on the floor";
        EXPECT_EQ(StateOf(), "GO TO ORIENT CHAR STATE");
        m->DisappearCheck(100.0f);
        EXPECT_NE(Action(), "DisappearToPlayer") << "never vanishes during a move";
        // The arrival is reported by hand, so the test does not need her to walk the 600 units.
        m->OnSmartDataReached(EVENT_OBJECTIVE_REACHED);
        EXPECT_EQ(Action(), "Wave");
        EXPECT_EQ(Calls(), "Arrived Mirela;");
        EXPECT_FALSE(m->move.active);
        // Waiting for completion: the arrival does nothing, the completion finishes.
        m->GoAndAction(V3D(-600, 50, 200), V3D(), "Float", true, "Test.Arrived");
        m->OnSmartDataReached(EVENT_OBJECTIVE_REACHED);
        EXPECT_TRUE(m->move.active);
        m->OnSmartDataReached(EVENT_COMPLETED);
        EXPECT_EQ(Action(), "Float");
        EXPECT_EQ(Calls(), "Arrived Mirela;");
    }
    {
        SCOPED_TRACE("bad numbers from the script are refused");
        // The writer appends in the order the script function reads: six floats for position and
        // angles, the action name, the wait flag as a float, then the function name.
        sArgCollection args{};
        cScriptArgsWriter w(&args);
        for (float f : {NAN, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f})
            w.WriteFloat(f);
        w.WriteString("Wave");
        w.WriteFloat(0.0f);
        w.WriteString("Test.Arrived");
        // The call still returns 0, as a good one does; the refusal shows only in the move not
        // becoming active.
        EXPECT_EQ(m->CallFunction("GoAndAction", &args, nullptr), 0);
        EXPECT_FALSE(m->move.active);
        // A flag that is not a number counts as false.
        sArgCollection flagArgs{};
        cScriptArgsWriter f(&flagArgs);
        for (float v : {-600.0f, 50.0f, 900.0f, 0.0f, 0.0f, 0.0f})
            f.WriteFloat(v);
        f.WriteString("Wave");
        // NaN compares unequal to 0, so a plain test against zero would take it as true. The
        // expected false needs a check for it.
        f.WriteFloat(NAN);
        f.WriteString("Test.Arrived");
        EXPECT_EQ(m->CallFunction("GoAndAction", &flagArgs, nullptr), 0);
        EXPECT_TRUE(m->move.active);
        EXPECT_FALSE(m->move.waitForCompletion);
        m->NormalNonAttackBehaviour();
        EXPECT_FALSE(m->move.active) << "following clears the move";
    }
    {
        SCOPED_TRACE("other letters go on to the talking friend; the first-crazy flag is armed again");
        sArgCollection args{};
        cScriptArgsWriter w(&args);
        // One string is all that is passed. The stored name stays empty and Relax keeps playing,
        // so no teleport of her own has begun.
        w.WriteString("Ledge");
        Act(Self(), "Relax");
        m->CallFunction("PlatformTeleportTo", &args, nullptr);
        EXPECT_EQ(m->teleportSmartObject.Length(), 0);
        EXPECT_EQ(Action(), "Relax");
        // FirstCrazy returns a reference to a flag that belongs to the class, not to one
        // companion, so the test can clear it and see the script call set it again.
        cAIMirela::FirstCrazy() = false;
        sArgCollection none{};
        EXPECT_EQ(m->CallFunction("FirstCrazyReset", &none, nullptr), 0);
        EXPECT_TRUE(cAIMirela::FirstCrazy());
    }
    struct Teleport {
        const char* what;
        const char* loop;
        bool follow;
        const char* played;
        bool followAfter;
    };
    // Both cases ask to follow, but only Relax lets it happen. With the Init loop she ends in the
    // orient state of platform mode with the flag false, and with Relax she returns to the chase.
    const Teleport teleports[] = {
        {"a loop action with Init plays it and keeps the follow flag", "LedgeInit", true, "LedgeInit", false},
        {"Relax plays the appearance and takes the follow flag", "Relax", true, "Appear", true},
    };
    for (const Teleport& t : teleports) {
        SCOPED_TRACE(t.what);
        sArgCollection none{};
        m->CallFunction("StartPlatformMode", &none, nullptr);
        // A teleport has two steps: this one stores the destination and plays Disappear, and
        // DoPlatformTeleport then moves her and starts the new action. The test calls the second
        // step itself instead of waiting for the animation.
        m->PlatformTeleportTo(V3D(50, 0, 50), t.follow, t.loop, false);
        EXPECT_EQ(Action(), "Disappear");
        m->DoPlatformTeleport();
        EXPECT_EQ(Action(), t.played);
        EXPECT_EQ(m->followAfterTeleport, t.followAfter);
        EXPECT_EQ(StateOf(), t.followAfter ? "CHASE MIRELA CHAR STATE" : "ORIENT ENT MIRELA STATE CHAR");
        V3D at;
        Self()->GetPosition(&at);
        EXPECT_NEAR(at.x, 50.0f, 0.5f);
    }
    // To a smart object: a missing one keeps the teleport stored; 0.1 places at once, 0.2 later.
    CSmartObject* ledge = CSmartObjectManager::GetInstance()->CreateSmartObject();
    ledge->Name = "Ledge";
    ledge->CreateSmartData()->Pos = V3D(-300, 0, 100);
    m->PlatformTeleportTo("Nowhere", true, "Relax", false, 0.0f);
    m->DoPlatformTeleport();
    EXPECT_STREQ(m->teleportSmartObject.c_str(), "Nowhere");
    // The two delays lie on either side of the 0.15 used in the checks. With 0.1 she is active
    // again straight after the call; with 0.2 she stays inactive until scheduled time has passed,
    // not yet after 6 steps but after 18.
    for (float delay : {0.1f, 0.2f}) {
        SCOPED_TRACE(delay);
        // Puts her back first, so arriving at x = -300 in the second round cannot be left over
        // from the first.
        Self()->SetPosition(V3D(0, 0, 200));
        m->PlatformTeleportTo("Ledge", true, "Relax", false, delay);
        m->DoPlatformTeleport();
        EXPECT_EQ(Self()->IsActive(), delay < 0.15f);
        if (delay > 0.15f) {
            Steps(6);
            EXPECT_FALSE(Self()->IsActive());
            Steps(12);
            EXPECT_TRUE(Self()->IsActive());
        }
        V3D at;
        Self()->GetPosition(&at);
        EXPECT_NEAR(at.x, -300.0f, 1.0f);
        // A placed teleport clears the stored name, unlike the missing object above, whose name
        // was kept.
        EXPECT_STREQ(m->teleportSmartObject.c_str(), "");
    }
}

TEST_F(AIMirelaTest, ADeletedCompanionIsNeverCalledBackAndADeletedTargetReadsAsNone) {
    m->SetTargetDirectly(ogre);
    ogre->Delete();
    // Delete alone is followed by a world update before the target is read, so the entity is
    // really gone when GetTarget has to answer null.
    world->Update(STEP);
    EXPECT_EQ(m->GetTarget(), nullptr);
    ogre = nullptr;
    // A search under way, then the companion goes.
    player->SetPosition(V3D());
    // With both the wall and the solid on, no point can be accepted, so the search is certain to
    // be still waiting in the scheduler when she is deleted.
    g_wall = true;
    g_solid = 1;
    m->FirstAppear();
    ASSERT_TRUE(m->appearing);
    CSchedFunctorManager* sched = CSchedFunctorManager::GetInstance();
    const int pending = sched->GetPendingCount();
    Self()->Delete();
    m = nullptr;
    // Updates at most five times and stops as soon as the number of waiting calls falls. The check
    // after it wants exactly one fewer, so nothing else may vanish with her.
    for (int i = 0; i < 5 && sched->GetPendingCount() >= pending; ++i)
        world->Update(STEP);
    EXPECT_EQ(sched->GetPendingCount(), pending - 1) << "its search call went with it";
    Steps(5); // would call into the deleted companion (the sanitizer build sees it)
}

// The settings of the enemy layer, as stored.
TEST(AIEnemyLayerSettings, TypesDefaultsFlagsAndDescriptions) {
    // One float field serves both kinds of setting: integer rows are converted back with int()
    // before the comparison, which is exact for the small values used.
    struct Row {
        const char* name;
        int type;
        float value;
        int flags;
        const char* description;
    };
    const Row rows[] = {
        {"EnableLanternAlert", GVAR_TYPE_INT, 0, 0,
         "1: Enemies can be alerted by lantern presence, 0: Will not be alerted by lantern"},
        {"BlockDebugOutput", GVAR_TYPE_INT, 0, GV_COMMAND, "0 = No Show, 1 = Show DebugBlock Output"},
        {"ShowAIObstacleCheck", GVAR_TYPE_INT, 0, GV_COMMAND, "0 = No Show, 1 = Show Breakable obstacle check output"},
        {"AIBuildGraph3DWRad", GVAR_TYPE_FLOAT, -1, GV_COMMAND, "Collision radius to build graph 3D.\n"},
        {"AIBuildGraph2DWRad", GVAR_TYPE_FLOAT, -1, GV_COMMAND, "Collision radius to build graph 2D.\n"},
        {"AIBuildGraph2DSRad", GVAR_TYPE_FLOAT, -1, GV_COMMAND, "Support radius to build graph 2D.\n"},
        {"AIBuildGraph2DMaxFloorDistTestWalk", GVAR_TYPE_FLOAT, -1, GV_COMMAND,
         "Max. floor test walk to build graph 2D.\n"},
        {"AIBuildGraph2DMinFloorDistTestWalk", GVAR_TYPE_FLOAT, -1, GV_COMMAND,
         "Min. floor test walk to build graph 2D.\n"},
        {"ShowInfMirelaTelepAI", GVAR_TYPE_INT, 0, GV_COMMAND, "0 = No Show, 1 = Show info. to teleport Mirela"},
        {"ExtraGameNumPlayers", GVAR_TYPE_INT, 1, GV_PRG_CFG, "Number of players for extra chess game"},
        {"ExtraGameSkillLevel", GVAR_TYPE_INT, 1, GV_PRG_CFG, "AI skill level for extra chess game"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        cGvar* g = FindGvar(r.name);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetType(), r.type);
        EXPECT_EQ(g->GetFlags(), r.flags);
        EXPECT_STREQ(g->GetDescriptor(), r.description);
        if (r.type == GVAR_TYPE_INT)
            EXPECT_EQ(static_cast<cIGvar*>(g)->GetDefault(), int(r.value));
        else
            EXPECT_FLOAT_EQ(static_cast<cFGvar*>(g)->GetDefault(), r.value);
    }
    // The companion's four script members, in registration order.
    cBaseScriptAccess& cls = cAIMirela::GetScriptClass();
    EXPECT_STREQ(cls.GetClassName(), "cAIMirela");
    EXPECT_STREQ(cls.GetParentName(), "cAIFriendDLC");
    for (const char* member : {"bStunned", "bAIControlled", "bAppearZoom", "bCanTeleport"})
        EXPECT_NE(cls.FindMember(member), nullptr) << member;
}

// Built on the plain arena, so the test decides itself when the first enemy is constructed.
class BlindHandleTest : public EnemyArena {};

TEST_F(BlindHandleTest, BoundByTheFirstEnemyOnly) {
    // As at start-up: the enemies of tests that ran earlier in this program bound it.
    cAIEnemy::BlindEntityByBlockFunc()->SetFunc("");
    EXPECT_FALSE(cAIEnemy::BlindEntityByBlockFunc()->IsSet()) << "empty before any enemy";
    cAIBehaviourManager::GetInstance()->CreateAIBehav("Ogres");
    RegisterActClass("Ogre")->DefAction = nullptr;
    cWalkCharEntity* a = Walker("A", "Ogre", 0, 0, 100);
    a->SetAIChar(new cAIEnemy(a, nullptr, "Ogres"));
    EXPECT_STREQ(cAIEnemy::BlindEntityByBlockFunc()->GetName(), "WeaponsAttacks.BlindEntityByBlock");
    // A different name is put in so that a second binding would be visible: the next enemy must
    // find the handle set and leave it alone.
    ASSERT_TRUE(cAIEnemy::BlindEntityByBlockFunc()->SetFunc("Other.Blind"));
    cWalkCharEntity* b = Walker("B", "Ogre", 0, 0, 300);
    b->SetAIChar(new cAIEnemy(b, nullptr, "Ogres"));
    EXPECT_STREQ(cAIEnemy::BlindEntityByBlockFunc()->GetName(), "Other.Blind") << "not bound again";
    // The handle outlives this test, so the usual name is put back for those that follow.
    cAIEnemy::BlindEntityByBlockFunc()->SetFunc("WeaponsAttacks.BlindEntityByBlock");
    cAITeamManager::Destroy();
    ReleaseAITeamList();
}

} // namespace
