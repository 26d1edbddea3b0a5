// The ogre: its waves (the first attack's delay, palms and punches by
// distance, the relax pauses and the smell), "SetWave" and its members, the
// blinding by the metal goddess, no hit reaction and the boss's invulnerable
// flag on the HUD; and its factory row.
#include "AI/Generic/AICharStOrient.h"
#include "AI/Generic/AIState.h"
#include "AI/Specific/AIEnemyStates.h"
#include "AI/Specific/AIFactory.h"
#include "AI/Specific/AIOgre.h"
#include "EnemyArena.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Script/ScriptHooks.h"
#include "World/WorldServices.h"

#include <cmath>
#include <climits>
#include <cstring>
#include <limits>
#include <string>

namespace {

cIGvar* OgreIntGvar(const char* name) {
    if (!FindGvar(name))
        new cIGvar(name, 0, 0, "");
    return dynamic_cast<cIGvar*>(FindGvar(name));
}

class AIOgreTest : public EnemyArena {
protected:
    void SetUp() override {
        EnemyArena::SetUp();
        cActClass* c = RegisterActClass("Ogre");
        c->DefAction = c->CreateAction("Wave1Relax");
        for (const char* a :
             {"Wave2Relax", "Wave22Relax", "Wave3Relax", "Wave1PalmLeft", "Wave1PalmRight", "Wave1DoublePalm",
              "Wave1PunchLeft", "Wave1PunchRight", "Wave1DoublePunch", "Wave1SpecialLeft", "Wave2PalmLeft",
              "Wave2PalmRight", "Wave2DoublePalm", "Wave2PunchLeft", "Wave2PunchRight", "Wave2DoublePunch",
              "Wave2PickRock", "Wave2Relax0", "Wave2Relax1", "Wave2SpecialRight", "Wave22Relax0", "Wave22Relax1",
              "Wave22Smash", "Wave22Smash0", "Wave22HitLeft", "Wave3Smell", "Wave3Alert", "BlindInit", "BlindEnd",
              "HitSoftFront", "HitHardFront", "Relax"})
            c->CreateAction(a)->AnmTotalTime = 10.0f;
        c->DefAction->AnmTotalTime = 10.0f;
        c->Life = 1000;
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Ogre");
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        InstallEnemyStateRows();
        ogre = Walker("Ogre01", "Ogre", 0, 0, 1000);
        ogre->SetLife(1000);
        ai = new cAIOgre(ogre, nullptr, "Ogre");
        ogre->SetAIChar(ai);
        OgreIntGvar("ScorerBossInvulnerable")->SetValue(0);
    }
    void TearDown() override {
        for (int i = 0; i < ENEMY_ROW_COUNT; ++i)
            SetEnemyStateRow(eEnemyStateRow(i), sEnemyStateRow());
        WorldServices().playerIndex = nullptr;
        EnemyArena::TearDown();
    }
    std::string Action() const { return ogre->GetActCtrl()->GetChannelActionName(0); }
    void Idle(const char* loop) { ogre->GetActCtrl()->PlayAction(loop, true, 0.0f); }
    // The ogre at a distance on -z of the player... in front of it, facing it, at the player's height.
    void At(float distance) {
        ogre->SetPosition(V3D(0, 0, distance));
        ogre->SetAngles(V3D(0, 0, 0));
        player->SetPosition(V3D(0, 0, 0));
    }
    // Think steps until channel 0 leaves the idle loop (at most the given time); the time it took.
    float UntilAttack(const char* loop, float most) {
        float t = 0.0f;
        while (t < most && Action() == loop) {
            ai->Think(STEP);
            t += STEP;
        }
        return t;
    }
    int Call(const char* method, const char* letters, float value) {
        sArgCollection args;
        cScriptArgsWriter writer(&args);
        if (!std::strcmp(letters, "f"))
            writer.WriteFloat(value);
        return ai->CallFunction(method, &args, nullptr);
    }
    double Member(const char* name) {
        double v = -1.0;
        EXPECT_TRUE(ai->AccessFloat(name, &v, false)) << name;
        return v;
    }

    cWalkCharEntity* ogre = nullptr;
    cAIOgre* ai = nullptr;
};

TEST_F(AIOgreTest, ConstructionMembersAndFactory) {
    for (const char* d : {"OGRE CHAR", "ENEMY CHAR", "AI CHAR SPEC"}) {
        const char* desc = d;
        EXPECT_TRUE(ai->IsThisYourDesc(&desc)) << d;
    }
    EXPECT_EQ(ai->currentWave, 1);
    EXPECT_FALSE(ai->canJoinAttacks) << "never queued as a would-be attacker";
    EXPECT_TRUE(ai->bInvulnerableToFairy && ai->bInvulnerableToBerserkFairy);
    EXPECT_FALSE(ai->IsInvulnerable());
    EXPECT_FALSE(ai->UsesAreaStates());
    EXPECT_GE(ai->attackPause, 0.0f);
    EXPECT_LE(ai->attackPause, 1.5f);
    EXPECT_GE(ai->relaxInterval, 10.0f);
    EXPECT_LE(ai->relaxInterval, 20.0f);
    EXPECT_FLOAT_EQ(float(Member("LifeToWave2")), 0.6f);
    EXPECT_FLOAT_EQ(float(Member("LifeToWave3")), 0.05f);
    EXPECT_EQ(Member("CurrentWave"), 1.0);
    // "CurrentWave" is read only: a write falls to the base, the wave stays.
    double w = 3.0;
    ai->AccessFloat("CurrentWave", &w, true);
    EXPECT_EQ(ai->currentWave, 1);
    int hits = 7;
    EXPECT_TRUE(ai->AccessInt("iNumHits", &hits, true));
    EXPECT_EQ(ai->iNumHits, 7);
    // The factory makes it for "Ogre" in any case.
    cWalkCharEntity* made = Walker("Ogre02", "Ogre", 500, 0, 1000);
    sCreateAIRequest request;
    request.behaviour = "ogre";
    request.levelPath = "Levels/Arena";
    const char* cls = nullptr;
    ASSERT_EQ(CreateAIFor(made, request, &cls), CREATE_AI_CREATED);
    EXPECT_STREQ(cls, "cAIOgre");
    auto* made_ai = dynamic_cast<cAIOgre*>(made->GetAIChar());
    ASSERT_NE(made_ai, nullptr);
    ASSERT_NE(made_ai->GetBehaviour(), nullptr);
    EXPECT_STREQ(made_ai->GetBehaviour()->GetName(), "Ogre");
}

TEST_F(AIOgreTest, ActivationFacesThePlayer) {
    At(2500);
    ASSERT_TRUE(ai->OnActivate());
    EXPECT_FLOAT_EQ(ai->firstAttackTimer, 0.0f);
    const char* desc = "ORIENT ENT CHAR STATE";
    ASSERT_NE(ai->GetStateController()->GetState(), nullptr);
    EXPECT_TRUE(ai->GetStateController()->GetState()->IsThisYourDesc(&desc));
    EXPECT_STREQ(ai->GetDoActionParams()->target.c_str(), "Kestrel");
}

TEST_F(AIOgreTest, WaveOneWaitsThenPalmsFarAndPunchesNear) {
    At(2500);
    // The first attack comes only once more than 3 s of steps have passed.
    const float first = UntilAttack("Wave1Relax", 10.0f);
    EXPECT_GT(first, 3.0f);
    EXPECT_LT(first, 3.0f + 1.5f + 2 * STEP);
    EXPECT_FALSE(ai->firstAttackPending);
    // Later attacks wait the drawn pause only: 0 half the time, else up to 1.5 s.
    int zero = 0;
    for (int i = 0; i < 40; ++i) {
        Idle("Wave1Relax");
        const float pause = ai->attackPause;
        EXPECT_GE(pause, 0.0f);
        EXPECT_LE(pause, 1.5f);
        zero += pause == 0.0f;
        const float t = UntilAttack("Wave1Relax", 3.0f);
        EXPECT_LE(t, pause + 2 * STEP) << i;
        EXPECT_EQ(ai->iNumHits, 0);
    }
    EXPECT_GT(zero, 8);
    EXPECT_LT(zero, 32);
    // Above 2000 the palms, at exactly 2000 the punches.
    struct Case {
        float distance;
        const char* kind;
    } cases[] = {{2500.0f, "Palm"}, {2000.5f, "Palm"}, {2000.0f, "Punch"}, {800.0f, "Punch"}};
    for (const Case& c : cases)
        for (int i = 0; i < 6; ++i) {
            At(c.distance);
            Idle("Wave1Relax");
            ai->iNumHits = 3;
            UntilAttack("Wave1Relax", 3.0f);
            EXPECT_NE(Action().find(c.kind), std::string::npos) << c.distance << " " << Action();
            EXPECT_EQ(ai->iNumHits, 0);
        }
    // A busy attack is never cut, and a player not in front gets nothing.
    At(2500);
    Idle("Wave1PunchLeft");
    for (int i = 0; i < 200; ++i)
        ai->Think(STEP);
    EXPECT_EQ(Action(), "Wave1PunchLeft");
    player->SetPosition(V3D(2000, 0, 1000));
    Idle("Wave1Relax");
    EXPECT_GE(UntilAttack("Wave1Relax", 3.0f), 3.0f);
}

TEST_F(AIOgreTest, WaveTwoPausesAreTheRockFirstThenOneInFour) {
    At(2500);
    Call("SetWave", "f", 2.9f);
    EXPECT_EQ(ai->currentWave, 2);
    EXPECT_EQ(Member("CurrentWave"), 2.0);
    ai->attackPause = 0.0f;
    // The relax interval has not run out: attacks.
    ai->lastRelaxTime = GetWorldTime();
    ai->relaxInterval = 1000.0f;
    Idle("Wave2Relax");
    ai->Think(STEP);
    EXPECT_NE(Action().find("Wave2Palm"), std::string::npos) << Action();
    // Out of time: the first pause is the rock, and it replaces the attack.
    ai->lastRelaxTime = -5000.0f;
    Idle("Wave2Relax");
    ai->iNumHits = 5;
    ai->Think(STEP);
    EXPECT_EQ(Action(), "Wave2PickRock");
    EXPECT_EQ(ai->iNumHits, 5) << "a pause is no attack";
    EXPECT_FALSE(ai->firstRock);
    EXPECT_GE(ai->relaxInterval, 8.0f);
    EXPECT_LE(ai->relaxInterval, 15.0f);
    int rocks = 0;
    const int n = 400;
    for (int i = 0; i < n; ++i) {
        ai->lastRelaxTime = -5000.0f;
        Idle("Wave2Relax");
        ai->Think(STEP);
        const std::string a = Action();
        EXPECT_TRUE(a == "Wave2PickRock" || a == "Wave2Relax0" || a == "Wave2Relax1") << a;
        rocks += a == "Wave2PickRock";
    }
    EXPECT_GT(rocks, n / 4 - 40);
    EXPECT_LT(rocks, n / 4 + 40);
    // Wave 22: smashes whatever the distance, its own pauses.
    Call("SetWave", "f", 22.0f);
    At(800);
    ai->lastRelaxTime = GetWorldTime();
    ai->relaxInterval = 1000.0f;
    Idle("Wave22Relax");
    ai->Think(STEP);
    EXPECT_NE(Action().find("Wave22Smash"), std::string::npos) << Action();
    ai->lastRelaxTime = -5000.0f;
    Idle("Wave22Relax");
    ai->Think(STEP);
    EXPECT_NE(Action().find("Wave22Relax"), std::string::npos) << Action();
    EXPECT_NE(Action(), "Wave22Relax");
}

TEST_F(AIOgreTest, SetWaveRefusesBadNumbersAndWaveThreeSmells) {
    At(2500);
    EXPECT_EQ(ai->CallFunction("SetWave", nullptr, nullptr), 1) << "asked without arguments: it exists";
    Call("SetWave", "f", std::numeric_limits<float>::quiet_NaN());
    Call("SetWave", "f", std::numeric_limits<float>::infinity());
    EXPECT_EQ(ai->currentWave, 1);
    Call("SetWave", "f", 1e20f);
    EXPECT_EQ(ai->currentWave, INT_MAX) << "clamped before the cut";
    Idle("Wave1Relax");
    for (int i = 0; i < 400; ++i)
        ai->Think(STEP);
    EXPECT_EQ(Action(), "Wave1Relax") << "an unknown wave runs no step";
    // Wave 3: the smell comes after half a second of its relax loop, and the boss is invulnerable.
    Call("SetWave", "f", 3.0f);
    EXPECT_FLOAT_EQ(ai->TimeBeforeSmell, 0.0f);
    Idle("Wave3Relax");
    float t = 0.0f;
    while (Action() == "Wave3Relax" && t < 2.0f) {
        ai->Think(STEP);
        t += STEP;
        EXPECT_EQ(OgreIntGvar("ScorerBossInvulnerable")->GetValue(), 1);
    }
    EXPECT_EQ(Action(), "Wave3Smell");
    EXPECT_GT(t, 0.5f);
    EXPECT_LT(t, 0.5f + 2 * STEP);
    // Outside wave 3 only the special attacks make it invulnerable.
    Call("SetWave", "f", 1.0f);
    Idle("Wave1SpecialLeft");
    ai->Think(STEP);
    EXPECT_EQ(OgreIntGvar("ScorerBossInvulnerable")->GetValue(), 1);
    Idle("Wave1PunchLeft");
    ai->Think(STEP);
    EXPECT_EQ(OgreIntGvar("ScorerBossInvulnerable")->GetValue(), 0);
}

TEST_F(AIOgreTest, OnlyTheMetalGoddessBlindsItAndItNeverReactsToHits) {
    At(2500);
    for (int cause : {0, 1, 2, 3, 4}) {
        ai->StartSpecialStateFor(5.0f, cause);
        EXPECT_FALSE(ai->bIsCrazy) << cause;
    }
    // The model has no stone node: it counts as held, so the stone is knocked away.
    Idle("Wave1Relax");
    ai->StartSpecialStateFor(5.0f, 5);
    ASSERT_TRUE(ai->bIsCrazy);
    EXPECT_EQ(ai->iCrazyState, 5);
    EXPECT_EQ(Action(), "Wave22HitLeft");
    // A second blinding at once plays nothing and restarts the time only.
    Idle("Wave1Relax");
    ai->specialElapsed = 2.0f;
    ai->StartSpecialStateFor(5.0f, 5);
    EXPECT_EQ(Action(), "Wave1Relax");
    EXPECT_EQ(ai->specialElapsed, 0.0f);
    // It ends by the base's timer with "BlindEnd".
    ai->SetEnable(true);
    for (int i = 0; i < 400 && ai->bIsCrazy; ++i)
        ai->Think(STEP);
    EXPECT_FALSE(ai->bIsCrazy);
    EXPECT_EQ(ai->iCrazyState, -1);
    EXPECT_EQ(Action(), "BlindEnd");
    // Damage: no reaction.
    Idle("Wave1Relax");
    ogre->GetHitRecord().Reaction = 3;
    ai->OnDamage(50, "Kestrel");
    EXPECT_EQ(Action(), "Wave1Relax");
}

} // namespace
