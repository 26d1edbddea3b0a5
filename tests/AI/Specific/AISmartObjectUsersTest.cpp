// The specialised characters and the smart objects joined as the game joins
// them: a real smart object handed to a character by the manager, taken
// from it by another, used, picked and dropped.
#include "AI/Generic/AIState.h"
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/SmartObjectHooks.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AICharSpec.h"
#include "AI/Specific/AISmartObjectUsers.h"
#include "EnemyArena.h"

namespace {

class SmartObjectUsersTest : public EnemyArena {
protected:
    void SetUp() override {
        EnemyArena::SetUp();
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Guards");
        cActClass* g = RegisterActClass("Guard");
        g->DefAction = g->CreateAction("Relax");
        for (const char* a : {"Walk", "UseLever"})
            g->CreateAction(a);
        InstallSmartObjectUsers();
        lever = M().CreateSmartObject();
        lever->Name = "Lever";
        data = lever->CreateSmartData();
        data->Pos = V3D(300, 0, 0);
        data->UsableBy = "Guards";
        data->PickAction = "UseLever";
    }
    void TearDown() override {
        CSmartObjectManager::ReleaseInstance();
        SmartObjectHooks() = sSmartObjectHooks{};
        AISmartDataHooks() = sAISmartDataHooks();
        EnemyArena::TearDown();
    }
    static CSmartObjectManager& M() { return *CSmartObjectManager::GetInstance(); }
    cAICharSpec* Guard(const char* name, float x) {
        cWalkCharEntity* w = Walker(name, "Guard", x, 0, 0);
        w->SetLife(100);
        auto* ai = new cAICharSpec(w, nullptr, "Guards");
        w->SetAIChar(ai);
        return ai;
    }
    static const char* StateOf(cAIChar* ai) {
        cAIStateController* c = ai->GetStateController();
        cAIComponent* s = c ? (c->GetPendingState() ? c->GetPendingState() : c->GetState()) : nullptr;
        return s ? s->GetDesc() : "";
    }

    CSmartObject* lever = nullptr;
    CSmartData* data = nullptr;
};

TEST_F(SmartObjectUsersTest, ManagerHandsTheDataToACharacterAndAnotherTakesItAway) {
    EXPECT_EQ(SmartObjectHooks().playerEntity(), player);
    cAICharSpec* first = Guard("Guard", 0);
    cAICharSpec* second = Guard("Guard2", 600);

    M().GoToPickSmartObject("Lever", "Guard");
    EXPECT_EQ(lever->oOwner, "Guard");
    EXPECT_EQ(first->GetAssignedSmartData(), data);
    EXPECT_STREQ(StateOf(first), "GO TO ORIENT CHAR STATE");

    // The object's new owner tells the old one, which loses its data.
    M().GoToPickSmartObject("Lever", "Guard2");
    EXPECT_EQ(lever->oOwner, "Guard2");
    EXPECT_EQ(first->GetAssignedSmartData(), nullptr);
    EXPECT_EQ(second->GetAssignedSmartData(), data);

    // Reaching the point plays the data's action.
    second->OnSmartDataReached(EVENT_COMPLETED);
    EXPECT_STREQ(second->GetChannel0Action(), "UseLever");
    EXPECT_TRUE(second->IsPlayingSmartDataAction());

    // Picking goes through the data to the object; a picked object that is
    // given up goes back to the manager (no object entity: dropped).
    second->OnSmartObjectPicked();
    EXPECT_TRUE(lever->IsPicked());
    EXPECT_TRUE(second->IsAssignedSmartObjectPicked());
    second->ReleaseSmartObjectUse();
    EXPECT_TRUE(lever->IsDropped());
    EXPECT_EQ(second->GetAssignedSmartData(), nullptr);
    EXPECT_EQ(lever->oOwner, "");
}

TEST_F(SmartObjectUsersTest, DroppingUnpicksAndHandsTheObjectToTheManager) {
    cAICharSpec* ai = Guard("Guard", 0);
    ai->GoToSmartData(data, 1.0f, true);
    lever->SetPicked(true);
    ai->DropSmartData();
    EXPECT_FALSE(lever->IsPicked());
    EXPECT_TRUE(lever->IsDropped());
    ASSERT_EQ(M().GetDropped().size(), 1u);
    EXPECT_EQ(ai->GetAssignedSmartData(), nullptr);
}

TEST_F(SmartObjectUsersTest, OnlySpecialisedCharactersAndRealSmartDataCount) {
    cWalkCharEntity* w = Walker("Plain", "Guard", 100, 0, 0);
    auto* plain = new cAIChar(w, nullptr, "Guards");
    w->SetAIChar(plain);
    EXPECT_FALSE(SmartObjectHooks().isCharSpec(plain));
    M().GoToPickSmartObject("Lever", "Plain");
    EXPECT_EQ(lever->oOwner, "") << "a plain character takes no data";

    // A script may write any object as the assigned data: it has no smart object.
    cAICharSpec* ai = Guard("Guard", 0);
    EXPECT_TRUE(SmartObjectHooks().isCharSpec(ai));
    cBaseScriptType* notData = lever;
    ASSERT_TRUE(ai->AccessObject("oAssignedSmartData", &notData, true));
    EXPECT_EQ(AISmartDataHooks().objectOf(notData), nullptr);
    EXPECT_FALSE(ai->IsAssignedSmartObjectPicked());
    ai->GoToSmartData(notData, 1.0f, true);
    EXPECT_EQ(lever->oOwner, "");
}

} // namespace
