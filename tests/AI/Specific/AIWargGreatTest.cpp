// The great warg: its attack choice and the forced unblockable attack, its
// damage rules (the player's threshold, other attackers, the fountain, the
// dagger), the catch's spacing, the stake's smart data, its chase and
// do-action states with the tutorials, and the fountain retreat: the
// cinematic, the wait, the ways down, the friends round "o8", the hit
// actions and a missing "o8". The hook modules are Lua tables that log calls.
#include "AI/AIWorldManagers.h"
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/LevelAIObjects.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AIFactory.h"
#include "AI/Specific/AIFriend.h"
#include "AI/Specific/AIKestrel.h"
#include "AI/Specific/AISmartObjectUsers.h"
#include "AI/Specific/AITeamManager.h"
#include "AI/Specific/AIWargGreat.h"
#include "EnemyArena.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/LuaMachine.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharControl.h"

#include <lua.hpp>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace {

// Constructing the cIGvar is meant to register it under its name, which is why a second FindGvar
// follows and is asserted: a variable of another type under that name fails here. An ASSERT inside
// a helper leaves just the helper, so the test itself runs on after a failure.
void GreatSetInt(const char* name, int value) {
    if (!FindGvar(name))
        new cIGvar(name, 0, 0, "");
    auto* v = dynamic_cast<cIGvar*>(FindGvar(name));
    ASSERT_NE(v, nullptr) << name;
    v->SetValue(value);
}

// -1 stands for a variable that is missing or not an integer, so a check for 0 or 1 cannot pass by
// accident on an unregistered name.
int GreatInt(const char* name) {
    auto* v = dynamic_cast<cIGvar*>(FindGvar(name));
    return v ? v->GetValue() : -1;
}

// A wall along x = 150 for the line checks while it lives.
struct GreatWall {
    // The hook is global state. The destructor sets it back to null, not to an earlier hook, so
    // two walls must not be alive at once, and the wall has to live in the scope of the checks it
    // serves.
    GreatWall() { SetWorldLine3DTestHook(&Hit); }
    ~GreatWall() { SetWorldLine3DTestHook(nullptr); }
    static bool Hit(const V3D& start, const V3D& end, V3D* point, sWorldLineHit*, unsigned) {
        // Both ends on the same side means no crossing; x = 150 itself counts as the far side.
        // Passing this test also proves that the two x values differ, so the division below cannot
        // be by zero.
        if ((start.x < 150.0f) == (end.x < 150.0f))
            return false;
        // The caller may pass no point. The crossing is found by interpolation on x: from x = 50
        // to x = 250 the factor is (150 - 50) / 200 = 0.5, the middle of the line.
        if (point)
            *point = start + (end - start) * ((150.0f - start.x) / (end.x - start.x));
        return true;
    }
};

// One great warg with 1000 life stands 300 from the player. Script hooks end up in the Lua global
// "calls", and the tests mostly drive the AI by calling its methods and setting its fields
// directly, with a time step just where a rule depends on time.
class AIWargGreatTest : public EnemyArena {
protected:
    void SetUp() override {
        EnemyArena::SetUp();
        LuaStart();
        ASSERT_NE(GetLuaState(), nullptr);
        // log(m, f) returns a closure that appends "Module.Function(arguments);" to "calls", for
        // example "WargGreat.TweakCam(WargGreat01);". table.concat takes strings and numbers, so a
        // hook called with a table or a boolean would raise a Lua error here.
        Lua("calls = ''\n"
            "local function log(m, f) return function(...) calls = calls .. m .. '.' .. f .. '(' .. "
            "table.concat({...}, ',') .. ');' end end\n"
            "WargGreat = { CatchPlayer = log('WargGreat', 'CatchPlayer'), JumpFountainCinematic = "
            "log('WargGreat', 'JumpFountainCinematic'), TweakCam = log('WargGreat', 'TweakCam'), "
            "PerformDamageOnSeekingSmartObject = log('WargGreat', 'PerformDamageOnSeekingSmartObject') }\n"
            "MapTutorials = { NewBlockTutorialBegin = log('MapTutorials', 'NewBlockTutorialBegin'), "
            "NewBlockTutorialEnd = log('MapTutorials', 'NewBlockTutorialEnd') }\n"
            "MapScenes = { PreloadTorch = log('MapScenes', 'PreloadTorch') }\n");
        cActClass* c = RegisterActClass("WargGreat");
        c->DefAction = c->CreateAction("Relax");
        // Every action gets a length of 10 s first; the lines below then shorten those whose
        // length matters to a test.
        for (const char* a : {"Attack", "Attack1", "Attack2", "DodgeRight", "DodgeLeft", "DodgeBack", "RelaxCombat",
                              "RelaxCombat1", "RelaxCombat2", "HitSoftFront", "HitMedFront", "HitHardFront",
                              "HitDeath", "HitGoToFontain", "HitGoToFontain0", "JumpFontainEnd", "JumpAttack",
                              "JumpAttackShort", "Crazy", "CrazyEnd", "Walk", "Run", "StrLeft", "StrRight"})
            c->CreateAction(a)->AnmTotalTime = 10.0f;
        c->FindAction("RelaxCombat2")->AnmTotalTime = 2.0f;
        // The leap test expects these two lengths, 3 s and 1.5 s, again as the ghost time of the
        // long and the short leap.
        c->FindAction("JumpAttack")->AnmTotalTime = 3.0f;
        c->FindAction("JumpAttackShort")->AnmTotalTime = 1.5f;
        c->DefAction->AnmTotalTime = 10.0f;
        c->Life = 1000;
        cAIBehaviourManager::GetInstance()->CreateAIBehav("WargGreat");
        // strcmp gives 0 on a match, so "Kestrel" is player 0 and any other character gets -1, no
        // player.
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        InstallEnemyStateRows();
        // With 1000 life these percentages are the 400 and 600 that the damage and retreat tests
        // expect.
        Param("JumpFountainThresholdPercent", 40.0f);
        Param("JumpFountainRestorePercent", 60.0f);
        Param("MinTimeBetweenCatches", 4.0f);
        // Global variables outlive a test, so each starts from a known value.
        // "ScorerBossInvulnerable" is reset here and not in TearDown.
        GreatSetInt("WargGreatStakeUp", 0);
        GreatSetInt("IsKestrelUsingPowerCrystal", 0);
        GreatSetInt("ScorerBossInvulnerable", 0);
        warg = Walker("WargGreat01", "WargGreat", 0, 0, 300);
        warg->SetLife(1000);
        ai = new cAIWargGreat(warg, nullptr, "WargGreat");
        warg->SetAIChar(ai);
        // The stepping can move both characters, so Settle has to come after it to give the tests
        // their starting places.
        Steps(150);
        Settle();
    }
    // Puts the player at the origin and the warg at z = 300 with zero angles, neither of them
    // falling. It leaves the running action, the life and the AI's flags alone, so a test that
    // depends on those sets them itself.
    void Settle() {
        for (cWalkCharEntity* w : {player, warg})
            w->SetFalling(false, false);
        player->SetPosition(V3D(0, 0, 0));
        warg->SetPosition(V3D(0, 0, 300));
        warg->SetAngles(V3D(0, 0, 0));
    }
    // The hooks, managers, state rows and variables are shared by the whole process, and whatever
    // stayed set would reach the next test. The arena is torn down before the Lua state is closed.
    void TearDown() override {
        AITeamManagerWorldHooks().update = nullptr;
        GreatSetInt("WargGreatStakeUp", 0);
        GreatSetInt("IsKestrelUsingPowerCrystal", 0);
        GreatSetInt("VialProtection", 0);
        CSmartObjectManager::ReleaseInstance();
        cAITeamManager::Destroy();
        cAIAttackParamsTable::Destroy();
        // Default rows overwrite the ones that InstallEnemyStateRows set up in SetUp.
        for (int i = 0; i < ENEMY_ROW_COUNT; ++i)
            SetEnemyStateRow(eEnemyStateRow(i), sEnemyStateRow());
        WorldServices().playerIndex = nullptr;
        cAIBehavParamManager::Destroy();
        ReleaseAITeamList();
        EnemyArena::TearDown();
        LuaClose();
    }
    // luaL_dostring gives 0 on success; otherwise the error message is on top of the stack and is
    // shown with the failure.
    void Lua(const char* code) {
        lua_State* L = GetLuaState();
        ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    }
    // Reads the log and empties it, so each check sees the calls made since the previous one, and
    // a bare Calls() throws earlier entries away. The text is copied before the pop, because Lua
    // owns the memory behind lua_tostring.
    std::string Calls() {
        lua_State* L = GetLuaState();
        lua_getglobal(L, "calls");
        std::string r = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        Lua("calls = ''");
        return r;
    }
    void Param(const char* name, float value) {
        cAIBehavParamManager::GetInstance()->SetBehavParamValue("WargGreat", name, value, -1000.0f, 1000.0f);
    }
    std::string Action() const { return warg->GetActCtrl()->GetChannelActionName(0); }
    void Play(const char* a) { warg->GetActCtrl()->PlayAction(a, true, 0.0f); }
    // Starts an attack turn without the team manager: attackMode, the mark of an admitted
    // attacker, is set by hand first. The returned state is the one whose parameters the attack
    // choice writes to; it is null if the search finds none, so callers assert it.
    cAICharStChaseDoActionEnt* Turn() {
        ai->attackMode = true;
        EXPECT_TRUE(ai->StartChaseDoAction());
        return dynamic_cast<cAICharStChaseDoActionEnt*>(
            ai->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15));
    }
    // Forces a fresh draw and returns it. A choice already made is kept, so the action is first
    // set back to the single space that means none. EvaluateAttackChoice then just marks a
    // decision as pending, and ChooseNextAction writes the drawn action into the turn's record,
    // where it is read back.
    std::string Chosen(cAICharStChaseDoActionEnt* turn) {
        ai->GetDoActionParams()->action = " ";
        Play("Relax");
        ai->EvaluateAttackChoice();
        EXPECT_TRUE(ai->decisionPending);
        ai->ChooseNextAction();
        stChaseDoActionParams p;
        turn->GetParams(&p);
        return p.sAction.c_str();
    }
    // Calls a script function with an empty argument list and the live Lua state, as a script
    // would; the functions tested this way give 0.
    int Call(const char* name) {
        sArgCollection args;
        cScriptArgsWriter w(&args);
        return ai->CallFunction(name, &args, GetLuaState());
    }
    // The warg waiting on the fountain with the player at a point.
    void OnFountain(const V3D& playerAt) {
        ai->JumpToFountain();
        player->SetPosition(playerAt);
        ASSERT_TRUE(ai->bWaitAttackOnObject);
    }
    // SetUp does not create "o8", since one test needs it to be missing at first.
    cWalkCharEntity* O8(float x, float z) { return Walker("o8", nullptr, x, 0, z); }

    // Neither pointer is deleted by the fixture; the AI is handed to its character with SetAIChar.
    cWalkCharEntity* warg = nullptr;
    cAIWargGreat* ai = nullptr;
};

TEST_F(AIWargGreatTest, DescriptionsMembersAndFactory) {
    // IsThisYourDesc takes the address of the pointer and could move it, so each description is
    // passed through a local copy.
    for (const char* d : {"WARG GREAT CHAR", "ENEMY CHAR", "AI CHAR SPEC"}) {
        const char* desc = d;
        EXPECT_TRUE(ai->IsThisYourDesc(&desc)) << d;
    }
    // A single space, not an empty string, is the mark for "no action chosen yet".
    EXPECT_STREQ(ai->GetDoActionParams()->action.c_str(), " ");
    EXPECT_EQ(ai->sideStepDistance, 400.0f);
    bool b = true;
    EXPECT_TRUE(ai->AccessBool("bInTrialMode", &b, true));
    EXPECT_TRUE(ai->bInTrialMode);
    EXPECT_FALSE(ai->AccessBool("InTrialMode", &b, false)) << "names must begin with b";
    int n = 4;
    EXPECT_TRUE(ai->AccessInt("iTimesOnFontain", &n, true));
    EXPECT_EQ(ai->iTimesOnFontain, 4);
    // With neither arguments nor a Lua state the expected result is 1, unlike the 0 that the real
    // calls through Call give.
    EXPECT_EQ(ai->CallFunction("OnAfterRelaxCombat2", nullptr, nullptr), 1);
    // The chase and the do-action are its own.
    ASSERT_TRUE(ai->StartChase());
    auto* chase = dynamic_cast<cAICharStChaseWargGreat*>(ai->GetStateController()->GetState());
    ASSERT_NE(chase, nullptr);
    stDoActionParams dp;
    dp.pTarget = player;
    const char* doDesc = "DO ACTION ENT ENEMY";
    // The state is created but never attached to the AI, so the test has to delete it itself.
    cAIComponent* doAction = ai->CreateState(&doDesc, &dp, ai);
    EXPECT_NE(dynamic_cast<cAICharDoActionEntWargGreat*>(doAction), nullptr);
    delete doAction;
    // The factory: the great warg on the besieged village, whatever the case of its path.
    struct Case {
        const char* level;
        bool great;
    } cases[] = {{"Levels/1_1_Besieged_Village", true}, {"levels/1_1_BESIEGED_VILLAGE/", true},
                 {"Levels/Arena", false}};
    int i = 0;
    for (const Case& c : cases) {
        // Each case needs a character of its own, because the factory attaches the AI to it.
        cWalkCharEntity* w = Walker(("Made" + std::to_string(i++)).c_str(), "WargGreat", 900, 0, 900);
        sCreateAIRequest request;
        request.behaviour = "WargGreat";
        request.levelPath = c.level;
        const char* cls = nullptr;
        ASSERT_EQ(CreateAIFor(w, request, &cls), CREATE_AI_CREATED) << c.level;
        // The reported class name and the real type of the attached AI are checked separately, so
        // neither can be wrong unnoticed.
        EXPECT_STREQ(cls, c.great ? "cAIWargGreat" : "cAIWarg") << c.level;
        EXPECT_EQ(dynamic_cast<cAIWargGreat*>(w->GetAIChar()) != nullptr, c.great) << c.level;
    }
}

// The choice is random, so the test checks rules and not a sequence: no action follows itself, and
// twelve draws bring up all three attacks.
TEST_F(AIWargGreatTest, AttackChoiceNeverRepeatsAndTheUnblockableIsForced) {
    cAICharStChaseDoActionEnt* turn = Turn();
    ASSERT_NE(turn, nullptr);
    std::string last;
    std::set<std::string> seen;
    for (int i = 0; i < 12; ++i) {
        const std::string a = Chosen(turn);
        EXPECT_NE(a, last) << i;
        last = a;
        seen.insert(a);
    }
    EXPECT_EQ(seen.size(), 3u);
    // Without the unblockable the two others alternate strictly.
    ai->bCanMakeUnblockable = false;
    // This draw just gives the loop its starting value. With two actions left and no repeats
    // allowed, each further draw is forced to be the other one.
    last = Chosen(turn);
    for (int i = 0; i < 10; ++i) {
        const std::string a = Chosen(turn);
        EXPECT_TRUE(a == "Attack" || a == "Attack1") << a;
        EXPECT_NE(a, last);
        last = a;
    }
    // The forced one still comes, with its window, and admits it as an attacker.
    ai->attackMode = false;
    // The forced attack goes round both gates closed above, attackMode and bCanMakeUnblockable. It
    // writes the record at once, which is why no decision is left pending afterwards.
    ai->DoUnblockableAttack();
    stChaseDoActionParams p;
    turn->GetParams(&p);
    EXPECT_STREQ(p.sAction.c_str(), "Attack2");
    EXPECT_EQ(p.fActMaxDist, 600.0f);
    EXPECT_TRUE(ai->attackMode);
    EXPECT_FALSE(ai->decisionPending);
    // No choice on the fountain or in the tutorial.
    ai->bWaitAttackOnObject = true;
    // Set by hand so that an early return shows: had EvaluateAttackChoice gone on to its usual
    // work, the flag could have changed.
    ai->decisionPending = true;
    ai->EvaluateAttackChoice();
    EXPECT_TRUE(ai->decisionPending) << "untouched";
    EXPECT_FALSE(ai->CanAttackNow());
    EXPECT_FALSE(ai->BeginAttackTurn());
    EXPECT_FALSE(ai->StartChase());
}

// The choice of an attack turn holds while its chase approaches from beyond
// the attack's window: drawn again at every step, the widest window ("Attack2")
// was the one nearly always reached first.
TEST_F(AIWargGreatTest, AnAttackTurnKeepsItsChoiceWhileItsChaseApproaches) {
    cAICharStChaseDoActionEnt* turn = Turn();
    ASSERT_NE(turn, nullptr);
    // The choice is made at the usual 300; the warg is then moved to 2500, far outside the 600 of
    // "Attack2", so no attack can start and use the choice up.
    const std::string chosen = Chosen(turn);
    warg->SetPosition(V3D(0, 0, 2500));
    for (int i = 0; i < 5; ++i) {
        ai->EvaluateAttackChoice();
        EXPECT_FALSE(ai->decisionPending) << i;
        EXPECT_EQ(ai->GetDoActionParams()->action.c_str(), chosen);
    }
    stChaseDoActionParams p;
    turn->GetParams(&p);
    EXPECT_EQ(p.sAction.c_str(), chosen);
}

TEST_F(AIWargGreatTest, DamageRules) {
    cWalkCharEntity* villager = Walker("Villager01", "WargGreat", 50, 0, -100);
    villager->SetGroupIndex(player->GetGroupIndex() + 1);
    struct Case {
        const char* what;
        const char* attacker;
        const char* type;
        // "before" is the life ahead of the blow and "after" the life once OnDamage has applied
        // its rules, so equal values mean a blow that was undone.
        int before, damage;
        bool fountain;
        int stake;
        int after;
        bool reacts;
    } cases[] = {
        {"the player's blow", "Kestrel", "Fists", 900, 100, false, 0, 800, true},
        {"the player's blow stops at the threshold", "Kestrel", "Fists", 450, 100, false, 0, 400, false},
        {"another attacker's blow is undone", "Villager01", "Fists", 900, 100, false, 0, 900, true},
        {"another attacker's crystal counts", "Villager01", "Crystal", 900, 100, false, 0, 800, true},
        {"another attacker's light counts", "Villager01", "light", 900, 100, false, 0, 800, true},
        {"the fountain takes no damage with the stake down", "Kestrel", "Fists", 900, 100, true, 0, 900, false},
        {"the fountain takes damage with the stake up", "Kestrel", "Fists", 900, 100, true, 1, 800, true},
        {"the dagger never makes a reaction", "Kestrel", "Dagger", 900, 100, false, 0, 800, false},
    };
    for (const Case& c : cases) {
        Steps(150);
        Settle();
        // Starting from "Relax", an action beginning with "Hit" can just come from this case's
        // blow.
        Play("Relax");
        GreatSetInt("WargGreatStakeUp", c.stake);
        // The flag alone is set, since JumpToFountain would also restore life and make the warg
        // invulnerable, which would spoil the numbers of the case.
        ai->bWaitAttackOnObject = c.fountain;
        warg->GetHitRecord().Type = c.type;
        warg->GetHitRecord().Reaction = 2;
        // OnDamage is called with the damage already taken off. For the threshold case the life is
        // 450 - 100 = 350, below 40% of 1000, and is raised to 400; for the villager's fists 800
        // becomes 900 again.
        warg->SetLife(c.before - c.damage);
        ai->OnDamage(c.damage, c.attacker);
        EXPECT_EQ(warg->GetLife(), c.after) << c.what;
        // rfind with position 0 is a "starts with" test, so any of the hit actions counts as a
        // reaction.
        EXPECT_EQ(Action().rfind("Hit", 0) == 0, c.reacts) << c.what << ": " << Action();
        // Cleared before the next case, whose stepping would otherwise run with the warg still
        // waiting on the fountain.
        ai->bWaitAttackOnObject = false;
    }
}

// With a spacing of 2 s the first catch is due 3 s after activation: refused after about 2.9 s,
// allowed about 0.2 s later.
TEST_F(AIWargGreatTest, CatchSpacingAndTheStakeSmartData) {
    Param("MinTimeBetweenCatches", 2.0f);
    ASSERT_TRUE(ai->OnActivate());
    // The first catch waits 1.5 x the spacing from activation.
    Steps(int(2.9f / STEP));
    Settle();
    EXPECT_FALSE(ai->CanCatchPlayer());
    Steps(int(0.2f / STEP));
    Settle();
    // Asking has an effect: a positive answer restarts the wait, so the same question directly
    // afterwards is refused. Code that calls this must be ready to carry out the catch.
    EXPECT_TRUE(ai->CanCatchPlayer());
    EXPECT_FALSE(ai->CanCatchPlayer()) << "the next one waits again";
    // A stake is let go on release; any other smart data stays.
    InstallSmartObjectUsers();
    CSmartObjectManager* m = CSmartObjectManager::GetInstance();
    // The data of "wg_point3" is still assigned when the second round begins, so that round also
    // shows that GoToSmartData replaces an earlier assignment.
    for (const char* model : {"wg_point3", "wg_point2"}) {
        CSmartObject* o = m->CreateSmartObject();
        double none = 0.0;
        (void)none;
        const char* path = model;
        o->AccessString("RawType", &path, true);
        o->AccessString("Name", &path, true);
        CSmartData* d = o->CreateSmartData();
        d->Pos = V3D(1000, 0, 1000);
        m->Activate(o);
        ai->GoToSmartData(d, 1.0f, true);
        ASSERT_EQ(ai->GetAssignedSmartData(), d) << model << " " << o->GetModelName();
        ai->ReleaseSmartData();
        // strcmp gives 0 on a match, so the data has to be gone for "wg_point2" and still assigned
        // for "wg_point3".
        EXPECT_EQ(ai->GetAssignedSmartData() == nullptr, !std::strcmp(model, "wg_point2")) << model;
    }
}

TEST_F(AIWargGreatTest, ChaseSidesAndCombatRelax) {
    stChaseParams p;
    p.Set(player, 500.0f, 100000.0f, 1.0f, 3.0f, false);
    const char* desc = "CHASE WARG GREAT STATE CHAR";
    auto* chase = dynamic_cast<cAICharStChaseWargGreat*>(ai->CreateState(&desc, &p, ai));
    ASSERT_NE(chase, nullptr);
    // From here the state belongs to the AI's component tree, so unlike a state that is merely
    // created it is not deleted by the test.
    ASSERT_TRUE(ai->AddLastSubComp(chase));
    ai->lastStepTime = STEP;
    // The qualified call runs the base tick alone, so the state's clock passes 0.3 s without a
    // chase step. The limit of 10000 ends the loop even if the clock never moves.
    for (int i = 0; i < 10000 && chase->GetTimeInState() < 0.3f; ++i)
        chase->cAIState::PeriodicTick();
    {
        // A side without room is given up at once; the next draw comes within a second.
        GreatWall wall;
        // With zero angles the warg's left is towards the wall at x = 150. The timer starts at 1,
        // so a value from 3 to 4 afterwards shows that it was set anew and not merely advanced by
        // one step.
        chase->m_moveMode = 0;
        chase->strafeSide = AI_SIDE_LEFT;
        chase->strafeTimer = 1.0f;
        chase->ChaseStep();
        EXPECT_EQ(chase->strafeSide, AI_SIDE_NONE);
        EXPECT_GE(chase->strafeTimer, 3.0f);
        EXPECT_LE(chase->strafeTimer, 4.0f);
        EXPECT_EQ(chase->GetControl()->Str, 0.0f);
        // The right side leads away from the same wall, so the strafe stays and gives the full
        // sideways input of 1.
        chase->strafeSide = AI_SIDE_RIGHT;
        chase->strafeTimer = 1.0f;
        chase->ChaseStep();
        EXPECT_EQ(chase->GetControl()->Str, 1.0f) << "the free side keeps its input";
    }
    // The relax poses never cut "Attack2" and never restart a running one.
    for (const char* running : {"Attack2", "RelaxCombat", "RelaxCombat1"})
        for (int i = 0; i < 20; ++i) {
            // The pose is drawn at random, so each running action is tried twenty times to catch a
            // rare restart.
            Play(running);
            chase->PlayCombatRelax();
            EXPECT_EQ(Action(), running);
        }
    std::set<std::string> poses;
    // "Relax" is among the expected results because some calls start no pose at all; sixty draws
    // give each outcome room to appear.
    for (int i = 0; i < 60; ++i) {
        Play("Relax");
        chase->PlayCombatRelax();
        poses.insert(Action());
    }
    EXPECT_EQ(poses, (std::set<std::string>{"Relax", "RelaxCombat", "RelaxCombat1"}));
    // It turns at 2 once its speed is set, and never pitches.
    chase->SetSpeedFactor(0.5f);
    // The speed factor of 0.5 does not scale the turn value, which stays at 2.
    EXPECT_EQ(chase->GetTurnValue(), 2.0f);
    // A pitch other than zero is put in first, so the 0 afterwards shows that TurnToTarget clears
    // it.
    chase->GetControl()->VRot = 0.5f;
    chase->TurnToTarget();
    EXPECT_EQ(chase->GetControl()->VRot, 0.0f);
}

// CanDoAction does more than answer: in a tutorial it can swap the action of its own record and
// call the script. Each case therefore checks the answer, the action name, the logged calls and
// the running flag together.
TEST_F(AIWargGreatTest, TutorialsInTheDoAction) {
    struct Case {
        const char* what;
        bool tutorial, block;
        const char* playerAction;
        float distance;
        bool allowed;
        const char* action;
        const char* calls;
    } cases[] = {
        {"no tutorial: as the enemy's", false, false, "Jump", 300.0f, true, "Attack2", ""},
        {"tutorial, jumping player within 400: Attack1", true, false, "Jump", 300.0f, true, "Attack1", ""},
        {"tutorial, jumping player beyond 400: refused", true, false, "Jump", 500.0f, false, "Attack2", ""},
        {"tutorial, dodging player beyond 400: refused", true, false, "WhipDodgeFront", 500.0f, false, "Attack2",
         ""},
        {"tutorial, standing player: as the enemy's", true, false, "Relax", 500.0f, true, "Attack2", ""},
        {"block tutorial, standing player: Attack1 and its start", false, true, "Relax", 500.0f, true, "Attack1",
         "MapTutorials.NewBlockTutorialBegin();"},
        {"block tutorial, jumping player: nothing", false, true, "Jump", 500.0f, true, "Attack2", ""},
    };
    for (const Case& c : cases) {
        Settle();
        // Settle left the player at the origin, so the warg's z is the distance between them: 300
        // is within the limit of 400, 500 beyond it.
        warg->SetPosition(V3D(0, 0, c.distance));
        Play("Relax");
        player->GetActCtrl()->PlayAction(c.playerAction, true, 0.0f);
        ai->bInTutorial = c.tutorial;
        ai->bInBlockTutorial = c.block;
        ai->blockTutorialRunning = false;
        stDoActionParams dp;
        // The record always starts with "Attack2", so "Attack1" in a result means that CanDoAction
        // replaced it.
        dp.Set(player, 0.0f, 10000.0f, "Attack2", false, 6.3f, 0, "", false, -1000.0f, 1000.0f);
        cAICharDoActionEntWargGreat state(warg, ai, dp);
        // The ordinary enemy's answer is taken first, while the record still holds "Attack2". The
        // tutorial rules can turn a yes into a no but never a no into a yes, hence the "allowed &&
        // base" below.
        const bool base = state.cAICharDoActionEntEnemy::CanDoAction();
        const bool r = state.CanDoAction();
        EXPECT_EQ(r, c.allowed && base) << c.what;
        EXPECT_STREQ(state.GetActionName(), c.action) << c.what;
        EXPECT_EQ(Calls(), c.calls) << c.what;
        EXPECT_EQ(ai->blockTutorialRunning, c.block && !std::strcmp(c.action, "Attack1")) << c.what;
    }
    // The next finished attack ends the block tutorial.
    ai->blockTutorialRunning = true;
    // bInBlockTutorial is still true from the last case, so this call has both flags to clear.
    ai->OnAttackDone();
    EXPECT_FALSE(ai->bInBlockTutorial);
    EXPECT_FALSE(ai->blockTutorialRunning);
    EXPECT_EQ(Calls(), "MapTutorials.NewBlockTutorialEnd();");
}

TEST_F(AIWargGreatTest, RetreatWaitAndWaysDown) {
    cWalkCharEntity* o8 = O8(2300, 2700);
    ai->SetEnable(true);
    // At the threshold the cinematic is asked for on every step until the script answers.
    warg->SetLife(400);
    // 400 of 1000 is exactly the threshold of 40%, which already counts. Two steps without an
    // answer give two requests.
    ai->Think(STEP);
    ai->Think(STEP);
    EXPECT_EQ(Calls(), "WargGreat.JumpFountainCinematic(WargGreat01);WargGreat.JumpFountainCinematic(WargGreat01);");
    // This is the script's answer to the cinematic. It puts the warg on the fountain, restores its
    // life to 60%, makes it invulnerable and counts the visit.
    EXPECT_EQ(Call("OnAfterJumpFountain"), 0);
    EXPECT_TRUE(ai->bWaitAttackOnObject);
    EXPECT_EQ(warg->GetLife(), 600) << "60% back";
    EXPECT_TRUE(warg->IsInvulnerable());
    EXPECT_EQ(GreatInt("ScorerBossInvulnerable"), 1);
    EXPECT_EQ(ai->iTimesOnFontain, 1);
    EXPECT_FLOAT_EQ(ai->fountainWaitLimit, 0.25f);
    EXPECT_EQ(Calls(), "WargGreat.TweakCam(WargGreat01);");
    V3D at;
    warg->GetPosition(&at);
    EXPECT_NEAR(at.x, 2719.83f, 0.01f);
    EXPECT_NEAR(at.z, 2672.37f, 0.01f);
    // The power crystal holds the wait.
    GreatSetInt("IsKestrelUsingPowerCrystal", 1);
    player->SetPosition(V3D(2719.83f, 0, 2672.37f - 5000.0f));
    for (int i = 0; i < 120; ++i) {
        // While the crystal is in use the wait timer must not add up: after any of the 120 steps
        // it holds at most one step, with 1% allowed for rounding.
        ai->Think(STEP);
        EXPECT_LE(ai->fountainWaitTimer, STEP * 1.01f);
    }
    EXPECT_TRUE(ai->bWaitAttackOnObject);
    GreatSetInt("IsKestrelUsingPowerCrystal", 0);
    // A far player behind it keeps it waiting (the stake down); ahead of it, it leaps.
    const V3D fountain(2719.83f, 185.46f, 2672.37f), ahead(-std::sin(-1.1f), 0.0f, -std::cos(-1.1f));
    // For the heading of -1.1 "ahead" is about (0.89, 0, -0.45), so this puts the player near x =
    // -1736, z = 4940, at the warg's back.
    player->SetPosition(fountain - ahead * 5000.0f);
    for (int i = 0; i < 60; ++i)
        ai->Think(STEP);
    EXPECT_TRUE(ai->bWaitAttackOnObject);
    player->SetPosition(fountain + ahead * 5000.0f);
    // The loop stops at the first step that ends the wait, so the action read below is the leap
    // just started. Its 5000 to the player calls for the long one.
    for (int i = 0; i < 3 && ai->bWaitAttackOnObject; ++i)
        ai->Think(STEP);
    EXPECT_FALSE(ai->bWaitAttackOnObject);
    EXPECT_EQ(Action(), "JumpAttack");
    (void)o8;
}

// The short leap is for distances below 2000 and the long one from 2000 on, so 1999 and 2000 pin
// the limit. The ghost time lasts as long as the action.
TEST_F(AIWargGreatTest, LeapsByDistanceAndHitActionsAlternate) {
    O8(0, -3000);
    struct Case {
        float distance;
        const char* leap;
        float ghost;
    } cases[] = {{1500.0f, "JumpAttackShort", 1.5f}, {1999.0f, "JumpAttackShort", 1.5f}, {2000.0f, "JumpAttack", 3.0f},
                 {4000.0f, "JumpAttack", 3.0f}};
    for (const Case& c : cases) {
        Play("Relax");
        ai->JumpAttackFromFountain(c.distance);
        EXPECT_EQ(Action(), c.leap) << c.distance;
        EXPECT_NEAR(warg->GetGhostTime(), c.ghost, 0.01f) << c.distance;
    }
    // The hit retreats alternate their actions.
    ai->cinematicPending = false;
    std::string last;
    for (int i = 0; i < 4; ++i) {
        Play("Relax");
        // Four retreats in a row must switch between the two actions each time, whichever comes
        // first.
        ai->GoToFountainByHit();
        const std::string a = Action();
        EXPECT_TRUE(a == "HitGoToFontain" || a == "HitGoToFontain0") << a;
        EXPECT_NE(a, last);
        last = a;
    }
    // A restore not above the threshold: back to fighting, it retreats again.
    Param("JumpFountainRestorePercent", 40.0f);
    ai->cinematicPending = true;
    ai->SetEnable(true);
    // With restore and threshold both at 40% the jump leaves the life at 400, still on the
    // threshold, so the very next step after the landing asks for the cinematic again.
    ai->JumpToFountain();
    EXPECT_EQ(warg->GetLife(), 400);
    // Throws away what the jump logged, so the last check sees the new request alone.
    Calls();
    EXPECT_EQ(Call("OnAfterJumpAttack"), 0);
    EXPECT_FALSE(ai->bWaitAttackOnObject);
    EXPECT_FALSE(warg->IsInvulnerable());
    ai->Think(STEP);
    EXPECT_EQ(Calls(), "WargGreat.JumpFountainCinematic(WargGreat01);");
}

TEST_F(AIWargGreatTest, FriendsStandRoundO8AndAMissingO8IsLoggedOnce) {
    // Without "o8" the friends stay and one line says so.
    cAIKestrel* record = new cAIKestrel(player, nullptr, "Kestrel");
    // The friends are found through the AI of the player's character, so it needs a cAIKestrel
    // before any friend can be added.
    player->SetAIChar(record);
    cActClass* v = RegisterActClass("Villager");
    v->DefAction = v->CreateAction("Relax");
    cAIBehaviourManager::GetInstance()->CreateAIBehav("Villager01");
    std::vector<cWalkCharEntity*> friends;
    for (int i = 0; i < 3; ++i) {
        cWalkCharEntity* w = Walker(("Friend" + std::to_string(i)).c_str(), "Villager", 100.0f * float(i), 0, -500);
        w->SetLife(100);
        auto* f = new cAIVillager(w, nullptr, "Villager01");
        w->SetAIChar(f);
        record->AddFriend(f);
        friends.push_back(w);
    }
    std::vector<std::string> log;
    // A lambda without captures can serve as the plain callback; the vector reaches it through the
    // user pointer.
    SetDebugSink(
        [](DebugChannel, const char* text, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
        &log);
    ai->PlaceFriendsAroundFountain();
    ai->JumpAttackFromFountain(3000.0f);
    ai->PlaceFriendsAroundFountain();
    int lines = 0;
    for (const std::string& l : log)
        lines += l.find("o8") != std::string::npos;
    // Three calls are made without "o8", yet the message is expected once, not once per call.
    EXPECT_EQ(lines, 1);
    // The arena's sink has to come back before the local vector goes out of scope, or later
    // messages would write through a dead pointer.
    SetDebugSink(&EnemyArena::Sink, this);
    V3D p;
    friends[0]->GetPosition(&p);
    EXPECT_NEAR(p.z, -500.0f, 0.01f) << "not moved";
    // With "o8": the angles 0.15, 2.2433 and 4.3367 on a circle of 500.
    O8(1000, 2000);
    Calls();
    ai->PlaceFriendsAroundFountain();
    // The angles are about a third of a turn apart and run from the z axis, x by sine and z by
    // cosine. For 0.15 that gives about x = 1074.7, z = 2494.4. The tolerance of 0.5 on a radius
    // of 500 covers their rounding.
    const float angles[3] = {0.15f, 2.2433f, 4.3367f};
    for (int i = 0; i < 3; ++i) {
        friends[size_t(i)]->GetPosition(&p);
        EXPECT_NEAR(p.x, 1000.0f + 500.0f * std::sin(angles[i]), 0.5f) << i;
        EXPECT_NEAR(p.z, 2000.0f + 500.0f * std::cos(angles[i]), 0.5f) << i;
    }
    // One torch call per friend, in the order in which they were added.
    EXPECT_EQ(Calls(), "MapScenes.PreloadTorch(Friend0);MapScenes.PreloadTorch(Friend1);MapScenes.PreloadTorch(Friend2);");
}

} // namespace
