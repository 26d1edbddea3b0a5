// The door manager over the editor helper list: the records it keeps and the
// actions the doors end in.
#include "AI/Specific/AIDoorManager.h"
#include "EditorInterface/EditorSingletons.h"
#include "EnemyArena.h"

namespace {

class AIDoorManagerTest : public EnemyArena {
protected:
    void SetUp() override {
        EnemyArena::SetUp();
        cActClass* d = RegisterActClass("Door");
        d->DefAction = d->CreateAction("Closed");
        d->CreateAction("Opened");
        auto& helpers = CEditorHelperManager::GetInstance()->GetHelpers();
        helpers.clear();
        for (const char* n : {"Gate", "Hatch"})
            Walker(n, "Door", 0, 0, 0);
        helpers.push_back({"PhysicObject", "Door", "Gate", false, 0, ""});
        helpers.push_back({"PhysicObject", "Scene", "Hatch", false, 0, ""});
        helpers.push_back({"PhysicObject", "Door", "Missing", false, 0, ""}); // no entity: skipped
        helpers.push_back({"PhysicObject", "door", "Gate2", false, 0, ""});   // category case differs
        helpers.push_back({"PhysicObject", "Logic", "Block", false, 12, ""}); // no logic object
        helpers.push_back({"Logic", "Door", "Gate", false, 0, ""});           // not a physic object
    }
    void TearDown() override {
        std::vector<sEditorHelper>().swap(CEditorHelperManager::GetInstance()->GetHelpers());
        EnemyArena::TearDown();
    }
    std::string Action(const char* name) {
        auto* w = static_cast<cWalkCharEntity*>(world->FindEntity(name));
        return w->GetActCtrl()->GetChannelActionName(0);
    }
};

TEST_F(AIDoorManagerTest, OpenCloseRestoreEndsOpen) {
    cAIDoorManager* doors = cAIDoorManager::GetInstance();
    doors->OpenAllDoors();
    ASSERT_EQ(doors->GetDoorStates().size(), 2u);
    EXPECT_EQ(doors->GetDoorStates().at("Gate"), "Closed");
    EXPECT_EQ(Action("Gate"), "Opened");
    EXPECT_EQ(Action("Hatch"), "Opened");
    EXPECT_TRUE(doors->GetBlockers().empty());

    doors->CloseAllDoors();
    EXPECT_EQ(doors->GetDoorStates().at("Gate"), "Opened");
    EXPECT_EQ(Action("Gate"), "Closed");

    // Close recorded "Opened" for every door, so the restore opens them.
    doors->RestoreAllDoors();
    EXPECT_EQ(Action("Gate"), "Opened");
    EXPECT_EQ(Action("Hatch"), "Opened");
    // The records stay: a second restore does the same again.
    doors->RestoreAllDoors();
    EXPECT_EQ(Action("Hatch"), "Opened");
    EXPECT_EQ(doors->GetDoorStates().size(), 2u);
}

} // namespace
