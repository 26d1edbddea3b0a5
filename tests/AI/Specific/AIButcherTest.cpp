// The butcher: the helmet threshold, the ham steps and their odds, drinking
// and throwing what it carries, the cauldron armour knocked off and picked
// up again, and the airborne whip that stuns it.
#include "AI/Specific/AIFactory.h"
#include "BossArena.h"

#include <lua.hpp>

#include <string>

namespace {

class AIButcherTest : public BossArena {
protected:
    void SetUp() override {
        BossArena::SetUp();
        Param("Butcher", "WithHelmetThresholdPerc", 40);
        Param("Butcher", "EatJamMaxThresholdPerc", 60);
        Param("Butcher", "EatJamMinThresholdPerc", 20);
        Param("Butcher", "EatJamPercRestore", 10);
        Param("Butcher", "ProbNumHitsEatJamPerc", 0);
        Param("Butcher", "PercPieceCauldronProtect", 50);
        Param("Butcher", "LifePieceCauldron", 300);
        Param("Butcher", "NumDrinkBottle", 2);
        Param("Butcher", "WithHelmetTimeCrazyByPlayer", 4);
        butcher = Enemy<cAIButcher>("Butch", "Butcher", 0, 500);
        SetLife(butcher, 1000);
        Engaging(butcher);
        butcher->OnActivate();
        Calls();
    }
    // The butcher holds an object of that model, picked.
    CSmartData* Carry(const char* model) {
        CSmartData* d = Spot(model, model, "Butcher", 0, 400, "Pick");
        butcher->GoToSmartData(d, 1.0f, true);
        d->oSmartObject->SetPicked(true);
        return d;
    }
    cAIButcher* butcher = nullptr;
};

TEST_F(AIButcherTest, DescriptionsArmourAndFactory) {
    for (const char* d : {"BUTCHER CHAR", "ENEMY CHAR"}) {
        const char* desc = d;
        EXPECT_TRUE(butcher->IsThisYourDesc(&desc)) << d;
    }
    EXPECT_EQ(butcher->iWornCount, 3);
    EXPECT_EQ(butcher->iMissingCount, 0);
    EXPECT_EQ(butcher->iArmourIndex, 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(butcher->iWornArmour[i], i);
    ASSERT_TRUE(butcher->StartChase());
    EXPECT_TRUE(Runs(butcher, "CHASE BUTCHER STATE CHAR"));
    bool helmet = true;
    EXPECT_TRUE(butcher->AccessBool("bWithHelmet", &helmet, false));
    EXPECT_FALSE(helmet);
    const char* cls = nullptr;
    sCreateAIRequest r;
    r.behaviour = "Butcher";
    cWalkCharEntity* w = Walker("Butch9", "Butcher", 900, 0, 500);
    EXPECT_EQ(CreateAIFor(w, r, &cls), CREATE_AI_CREATED);
    EXPECT_NE(dynamic_cast<cAIButcher*>(w->GetAIChar()), nullptr);
}

// Below 40 % it is held at the threshold, protected, and sent to its scene
// point; without one the helmet goes on at once. Helmeted, hits are the base's.
TEST_F(AIButcherTest, HelmetThreshold) {
    for (bool scene : {false, true}) {
        SCOPED_TRACE(scene);
        if (scene)
            Spot("Smart_oButcherBeforeScene", "scene", "Butcher", 0, 1500, "Helmet");
        butcher->bWithHelmet = false;
        butcher->GetWalkChar()->SetInvulnerable(false);
        SetBossInvulnerable(0);
        SetLife(butcher, 350);
        butcher->OnDamage(50, "Kestrel");
        EXPECT_EQ(Life(butcher), 400);
        EXPECT_TRUE(butcher->GetWalkChar()->IsInvulnerable());
        EXPECT_EQ(BossInvulnerable(), 1);
        EXPECT_EQ(butcher->bWithHelmet, !scene);
        EXPECT_EQ(butcher->GetAssignedSmartData() != nullptr, scene);
        EXPECT_EQ(Calls(), scene ? "" : "Butcher.OnWithHelmet(Butch);");
        if (scene) {
            EXPECT_FALSE(butcher->StartChase()) << "it keeps walking to its scene";
            butcher->BeforeSmartDataAction();
            EXPECT_TRUE(butcher->bWithHelmet);
            EXPECT_EQ(Calls(), "Butcher.OnWithHelmet(Butch);");
            butcher->ReleaseSmartData();
        }
    }
    SetLife(butcher, 100);
    butcher->GetWalkChar()->SetInvulnerable(false);
    butcher->OnDamage(50, "Kestrel");
    EXPECT_EQ(Life(butcher), 100) << "helmeted: no threshold any more";
}

// Ham steps: one step at 500 (stage kept), four limited to three at 150;
// inside the band one hit in "ProbNumHitsEatJamPerc" reacts at all.
TEST_F(AIButcherTest, HamSteps) {
    Param("Butcher", "WithHelmetThresholdPerc", 10);
    SetLife(butcher, 500);
    butcher->OnDamage(50, "Kestrel");
    EXPECT_TRUE(butcher->bEatingRequested);
    EXPECT_EQ(butcher->iHamStage, 0);
    EXPECT_TRUE(butcher->bWantsHam);
    butcher->bEatingRequested = false;
    SetLife(butcher, 150);
    butcher->OnDamage(50, "Kestrel");
    EXPECT_EQ(butcher->iHamStage, 2);
    EXPECT_EQ(butcher->iPreviousHamStage, 0);
    // No restore step: the stages still advance, no division by zero.
    butcher->bEatingRequested = false;
    butcher->iHamStage = 0;
    Param("Butcher", "EatJamPercRestore", 0);
    SetLife(butcher, 500);
    butcher->OnDamage(50, "Kestrel");
    EXPECT_EQ(butcher->iHamStage, 2);
    // One reaction in three hits (on average) inside the band.
    Param("Butcher", "EatJamPercRestore", 10);
    Param("Butcher", "ProbNumHitsEatJamPerc", 3);
    int reactions = 0;
    for (int i = 0; i < 60; ++i) {
        butcher->bEatingRequested = false;
        butcher->iHamStage = 0;
        SetLife(butcher, 500);
        butcher->OnDamage(50, "Kestrel");
        reactions += butcher->bEatingRequested;
    }
    EXPECT_GT(reactions, 8);
    EXPECT_LT(reactions, 35);
    // Eating restores the stage's share of life, and the pieces of the ham go.
    CSmartData* ham = Carry("butcherjamon");
    EXPECT_TRUE(butcher->IsCarryingHam());
    butcher->iPreviousHamStage = 0;
    butcher->iHamStage = 2;
    SetLife(butcher, 300);
    Call(butcher, "OnEatJam");
    EXPECT_EQ(Life(butcher), 500);
    (void)ham;
}

// A bottle is drunk "NumDrinkBottle" times, then thrown; a knife is thrown.
TEST_F(AIButcherTest, DrinksThenThrows) {
    Carry("butcherbotella");
    cAICharStChaseDoActionEnt* s = Turn(butcher);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(butcher->IsCarryingBottle());
    for (const char* expected : {"BottleDrink", "BottleDrink", "BottleThrow", "BottleDrink"}) {
        butcher->ChooseAttackAgainstCover();
        EXPECT_STREQ(Record(s).sAction.c_str(), expected);
    }
    butcher->ReleaseSmartData();
    Carry("butcherknife");
    s = Turn(butcher);
    ASSERT_NE(s, nullptr);
    butcher->ChooseAttackAgainstCover();
    EXPECT_STREQ(Record(s).sAction.c_str(), "KnifeThrow");
    EXPECT_EQ(Call(butcher, "OnAfterThrowSmartObject"), 0);
    EXPECT_STREQ(Record(s).sAction.c_str(), " ");
}

// A drink counts when it is chosen: one a hit cuts off on its way is spent
// all the same, and the bottle is thrown after its number of choices.
TEST_F(AIButcherTest, ADrinkCountsWhenChosen) {
    Carry("butcherbotella");
    cAICharStChaseDoActionEnt* s = Turn(butcher);
    ASSERT_NE(s, nullptr);
    const int drinks = int(butcher->GetEnemyParam("NumDrinkBottle"));
    ASSERT_GT(drinks, 0);
    for (int i = 0; i < drinks; ++i) {
        butcher->ChooseAttackAgainstCover();
        ASSERT_STREQ(Record(s).sAction.c_str(), "BottleDrink") << i;
        ASSERT_TRUE(butcher->PlayHitReaction(AI_SECTOR_FRONT, 1));
    }
    butcher->ChooseAttackAgainstCover();
    EXPECT_STREQ(Record(s).sAction.c_str(), "BottleThrow");
}

// Three frontal hits of 100 knock one piece off on the second; the cauldron
// is a pick-up only while a piece is missing, and pushing it on wears it again.
TEST_F(AIButcherTest, CauldronArmour) {
    ASSERT_EQ(butcher->GetSectorOfPoint(V3D(0, 0, 0)), AI_SECTOR_FRONT);
    const int worn[] = {3, 2, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(butcher->ModifyDamage(player, 100.0f), 100);
        EXPECT_EQ(butcher->iWornCount, worn[i]) << i;
    }
    EXPECT_EQ(butcher->iArmourDamage, 100);
    EXPECT_EQ(butcher->iMissingArmour[0], 0) << "the oldest piece goes first";
    EXPECT_EQ(butcher->ModifyDamage(nullptr, 100.7f), 100);
    // Through the script: the damage comes back as an integer.
    sArgCollection args;
    cScriptArgsWriter w(&args);
    w.WriteObject(nullptr);
    w.WriteFloat(99.9f);
    lua_State* L = GetLuaState();
    ASSERT_EQ(butcher->CallFunction("ModMyDamage", &args, L), 1);
    EXPECT_EQ(lua_tointeger(L, -1), 99);
    lua_pop(L, 1);
    // A piece that needs no damage knocks nothing off.
    Param("Butcher", "LifePieceCauldron", 0);
    butcher->ModifyDamage(player, 100.0f);
    EXPECT_EQ(butcher->iWornCount, 2);

    // The cauldron: no candidate with everything worn, the missing piece's pick action otherwise.
    CSmartData* cauldron = Spot("Cauldron", "butchercauldronb", "Butcher", 0, 900, "Pick");
    butcher->iArmourIndex = 5;
    butcher->PutOnArmourPiece();
    EXPECT_EQ(butcher->iWornCount, 2) << "an index outside the missing list puts nothing on";
    butcher->iArmourIndex = 0;
    butcher->PutOnArmourPiece();
    ASSERT_EQ(butcher->iWornCount, 3);
    for (int i = 0; i < 10; ++i) {
        butcher->bWantsHam = true;
        butcher->BeginAttackTurn();
        EXPECT_EQ(butcher->GetAssignedSmartData(), nullptr);
    }
    ASSERT_TRUE(butcher->TakeOffArmourPiece());
    butcher->bWantsHam = true;
    EXPECT_FALSE(butcher->BeginAttackTurn());
    EXPECT_EQ(butcher->GetAssignedSmartData(), cauldron);
    EXPECT_EQ(cauldron->PickAction, "PickCauldronCenter") << "code 1 was taken off";
    Call(butcher, "OnPushCauldronPiece");
    EXPECT_EQ(butcher->iWornCount, 3);
    EXPECT_EQ(butcher->iMissingCount, 0);
}

// Helmeted, an airborne "Whip" stuns it; a grounded one or another hit type does not.
TEST_F(AIButcherTest, AirborneWhipStuns) {
    butcher->PutOnHelmet();
    Calls();
    for (auto c : {std::make_pair(false, "Whip"), std::make_pair(true, "whip"), std::make_pair(true, "Whip")}) {
        player->isFalling = c.first ? 1 : 0;
        sArgCollection args;
        cScriptArgsWriter w(&args);
        w.WriteString("Kestrel");
        w.WriteFloat(10.0f);
        w.WriteString(c.second);
        EXPECT_EQ(butcher->CallFunction("OnButcherHitted", &args, nullptr), 0);
        const bool stunned = c.first && std::string(c.second) == "Whip";
        EXPECT_EQ(butcher->bStunnedByWhip, stunned) << c.first << c.second;
        EXPECT_EQ(butcher->bIsCrazy, stunned);
    }
    EXPECT_EQ(Call(butcher, "OnCrazyEnd"), 0);
    EXPECT_FALSE(butcher->bStunnedByWhip);
}

} // namespace
