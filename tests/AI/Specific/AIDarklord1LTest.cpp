// The lycan dark lord with its monoliths: the life threshold that holds while
// the monoliths stand, the answer to a block (close blow or dash), the dagger
// count, the monolith list and its script hooks, the dash distance and the
// fake hit. The "Darklord1L" hooks are Lua functions that log their calls.
#include "AI/Specific/AIDarklord1L.h"
#include "AI/Specific/AIFactory.h"
#include "Global/Script/BaseScriptAccess.h"
#include "BossGvars.h"
#include "PackArena.h"

#include <string>

namespace {

class AIDarklord1LTest : public PackArena {
protected:
    void SetUp() override {
        PackArena::SetUp();
        Lua("Darklord1L = {}\n"
            "for _, n in ipairs({'SetupMonoliths', 'OnMonolithChosen'}) do\n"
            "  Darklord1L[n] = function(...) calls = calls .. n .. '(' .. table.concat({...}, ',') .. ');' end\n"
            "end\n");
        Class("Darklord1L", {"Invoke", "Attack", "Attack0", "Attack1", "Attack2", "RunAttack", "AttackDash",
                             "AttackBack", "HitVoodoo", "HitVoodoo0", "BlockEnd", "HitHardFront"});
        cActClass* c = RegisterActClass("Darklord1L");
        c->Life = 1000;
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Darklord1L");
        for (auto [name, value] : std::initializer_list<std::pair<const char*, float>>{
                 {"InvokeThresholdPercent", 30.0f}, {"MinTimeBetweenDashes", 100.0f}, {"MonolithLifeIncrement", 25.5f},
                 {"CheckPlayerJumpTime", 5.0f}, {"PlayerJumpRatioToAttack", 200.0f}})
            Param("Darklord1L", name, value);
        SetBossInt("ScorerBossInvulnerable", 0);
        lord = Enemy<cAIDarklord1L>("Darklord", "Darklord1L", 0, 300);
        w = static_cast<cWalkCharEntity*>(lord->GetEntity());
        w->SetLife(1000);
        Steps(1);
    }
    int Call1(const char* name, cBaseScriptType* object) {
        sArgCollection args;
        cScriptArgsWriter writer(&args);
        writer.WriteObject(object);
        return lord->CallFunction(name, &args, nullptr);
    }
    void Rest() { w->GetActCtrl()->PlayAction("Relax", true, 0.0f); }
    int Member(const char* name) {
        int v = -1;
        EXPECT_TRUE(lord->AccessInt(name, &v, false)) << name;
        return v;
    }
    cAIDarklord1L* lord = nullptr;
    cWalkCharEntity* w = nullptr;
};

TEST_F(AIDarklord1LTest, DescriptionsStatesAndFactory) {
    const char* desc = "DARKLORD1L CHAR";
    EXPECT_TRUE(lord->IsThisYourDesc(&desc));
    EXPECT_STREQ(lord->extraAttackAction.c_str(), "Attack0");
    EXPECT_STREQ(lord->GetDoActionParams()->action.c_str(), " ");
    ASSERT_TRUE(lord->StartChase());
    EXPECT_TRUE(Runs(lord, "CHASE DARKLORD1L STATE CHAR"));
    stDoActionParams dp;
    dp.pTarget = player;
    desc = "DO ACTION ENT ENEMY";
    cAIComponent* s = lord->CreateState(&desc, &dp, lord);
    EXPECT_NE(dynamic_cast<cAICharDoActionEntDarkLord1L*>(s), nullptr);
    delete s;
    sCreateAIRequest r;
    r.behaviour = "Darklord1L";
    cWalkCharEntity* other = Walker("Darklord9", "Darklord1L", 600, 0, 600);
    EXPECT_EQ(CreateAIFor(other, r), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAIDarklord1L*>(other->GetAIChar()), nullptr);
}

// A hit across the threshold leaves exactly the threshold, protected and
// without a reaction; once the scripts let it die the life reaches 0.
TEST_F(AIDarklord1LTest, TheThresholdHoldsUntilTheScriptsLetItDie) {
    Rest();
    w->SetLife(120);
    lord->OnDamage(880, "Kestrel");
    EXPECT_EQ(w->GetLife(), 300);
    EXPECT_TRUE(w->IsInvulnerable());
    EXPECT_EQ(BossInt("ScorerBossInvulnerable"), 1);
    EXPECT_EQ(Action(lord), "Relax") << "no hit reaction";
    // The think step then invokes, while in the first wave.
    Steps(1);
    EXPECT_EQ(Action(lord), "Invoke");

    bool die = true;
    ASSERT_TRUE(lord->AccessBool("bLetMeDie", &die, true));
    w->SetInvulnerable(false);
    w->SetLife(0);
    lord->OnDamage(300, "Kestrel");
    EXPECT_EQ(w->GetLife(), 0);
}

// A player within 400 gets the close blow; beyond it four quick daggers send
// the dash whatever the dash wait; a dagger 0.6 s after the last starts a new count.
TEST_F(AIDarklord1LTest, BlockAnswersAndDaggers) {
    for (float distance : {399.0f, 401.0f}) {
        Rest();
        player->SetPosition(V3D(0, 0, 300 - distance));
        lord->daggerCount = 0;
        for (int i = 0; i < 4; ++i) {
            lord->CountDagger();
            Steps(6);
        }
        EXPECT_EQ(lord->daggerCount, 4);
        EXPECT_EQ(Call(lord, "OnAfterBlock"), 0);
        EXPECT_EQ(Action(lord), distance < 400.0f ? "Attack0" : "AttackDash") << distance;
    }
    Steps(int(0.6f / STEP) + 1);
    lord->CountDagger();
    EXPECT_EQ(lord->daggerCount, 1);
}

// The list follows its monoliths: an unlisted or null object changes nothing,
// a deleted one leaves it; energy and announcements reach only those left.
TEST_F(AIDarklord1LTest, MonolithListAndItsHooks) {
    cWalkCharEntity* m1 = Walker("Monolith1", "Darklord1L", 500, 0, 0);
    cWalkCharEntity* m2 = Walker("Monolith2", "Darklord1L", -500, 0, 0);
    cWalkCharEntity* m3 = Walker("Monolith3", "Darklord1L", 0, 0, -500);
    for (cWalkCharEntity* m : {m1, m2, m3}) {
        m->SetLife(100);
        EXPECT_EQ(Call1("AddMonolith", m), 0);
    }
    EXPECT_EQ(Call1("AddMonolith", nullptr), 0);
    EXPECT_EQ(Member("iMonolithsLeft"), 3);
    EXPECT_EQ(Call1("RemoveMonolith", player), 0) << "not listed";
    EXPECT_EQ(Member("iMonolithsLeft"), 3);
    EXPECT_EQ(Call1("RemoveMonolith", m3), 0);
    EXPECT_EQ(Member("iMonolithsLeft"), 2);
    m2->Delete();
    Steps(1);
    EXPECT_EQ(Member("iMonolithsLeft"), 1);
    EXPECT_EQ(Call(lord, "SetNewEnergyToMonoliths"), 0);
    EXPECT_EQ(m1->GetLife(), 125);
    EXPECT_EQ(m3->GetLife(), 100) << "removed";
    int wave = 0;
    lord->BrokenMonoliths = 2;
    Calls();
    EXPECT_EQ(Call(lord, "MonolithStart"), 0);
    EXPECT_EQ(Calls(), "OnMonolithChosen(Darklord,Monolith1);");
    ASSERT_TRUE(lord->AccessInt("iWave", &wave, false));
    EXPECT_EQ(wave, 2);
    EXPECT_EQ(lord->BrokenMonoliths, 0);
    EXPECT_TRUE(w->IsInvulnerable());
    int left = 7;
    EXPECT_FALSE(lord->AccessInt("iMonolithsLeft", &left, true) && left != 7) << "read only";
}

// No dash at exactly 800 units (the test is strictly farther), one just beyond.
TEST_F(AIDarklord1LTest, DashOnlyBeyondEightHundred) {
    Param("Darklord1L", "MinTimeBetweenDashes", 0.5f);
    Steps(int(1.0f / STEP));
    Rest();
    w->SetPosition(V3D(0, 0, 300));
    w->SetVelocity(V3D());
    player->SetPosition(V3D(0, 0, -500));
    EXPECT_FALSE(lord->CanDash());
    player->SetPosition(V3D(0, 0, -501));
    w->SetVelocity(V3D(0, -100, 0));
    EXPECT_FALSE(lord->CanDash()) << "not in the air";
    w->SetVelocity(V3D());
    EXPECT_TRUE(lord->CanDash());
    EXPECT_FALSE(lord->CanDash()) << "stamped: the wait starts again";
}

// A fake hit during "HitVoodoo0" changes nothing; otherwise one of the voodoo hits plays.
// While the running action's script table says "IsAditional" (an appearance
// animation) no cause makes the lord crazy.
TEST_F(AIDarklord1LTest, AnAdditionalActionRefusesEveryCrazyCause) {
    Rest();
    cBaseScriptType* action = lord->RunningAction();
    ASSERT_NE(action, nullptr);
    for (bool additional : {true, false}) {
        bool flag = additional;
        ASSERT_TRUE(ScriptAccessBool(action, "uDataIsAditional", &flag, true));
        for (int cause : {-1, 0, 2, 4})
            EXPECT_EQ(lord->CanGoCrazy(cause), !additional) << additional << " " << cause;
    }
}

TEST_F(AIDarklord1LTest, FakeHitOnlyOutsideTheVoodooHits) {
    Play(w, "HitVoodoo0");
    EXPECT_EQ(Call(lord, "FakeHit", {1.0f}), 0);
    EXPECT_EQ(Action(lord), "HitVoodoo0");
    Rest();
    EXPECT_EQ(Call(lord, "FakeHit", {1.0f}), 0);
    const std::string a = Action(lord);
    EXPECT_TRUE(a == "HitVoodoo" || a == "HitVoodoo0") << a;
}

} // namespace
