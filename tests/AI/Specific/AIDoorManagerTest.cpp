// The door manager over the editor helper list: the records it keeps and the
// actions the doors end in.
#include "AI/Specific/AIDoorManager.h"
#include "EditorInterface/Host/EditorHooks.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "EnemyArena.h"

namespace {

// The editor's helper list as the hooks hand it to the door manager.
std::vector<sEditorHelper> g_helpers;

class AIDoorManagerTest : public EnemyArena {
protected:
    void SetUp() override {
        EnemyArena::SetUp();
        GetEditorHooks().helpers = [](std::vector<sEditorHelper>* out) { *out = g_helpers; };
        cActClass* d = RegisterActClass("Door");
        d->DefAction = d->CreateAction("Closed");
        d->CreateAction("Opened");
        auto& helpers = g_helpers;
        helpers.clear();
        for (const char* n : {"Gate", "Hatch"})
            Walker(n, "Door", 0, 0, 0);
        auto add = [&](const char* type, const char* category, const char* name, int kind) {
            sEditorHelper h;
            h.typeName = type;
            h.category = category;
            h.name = name;
            h.logicKind = kind;
            helpers.push_back(h);
        };
        add("PhysicObject", "Door", "Gate", 0);
        add("PhysicObject", "Scene", "Hatch", 0);
        add("PhysicObject", "Door", "Missing", 0); // no entity: skipped
        add("PhysicObject", "door", "Gate2", 0);   // category case differs
        add("PhysicObject", "Logic", "Block", 12); // no logic object
        add("Logic", "Door", "Gate", 0);           // not a physic object
    }
    void TearDown() override {
        std::vector<sEditorHelper>().swap(g_helpers);
        GetEditorHooks().helpers = nullptr;
        ClearMemoryModels();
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

// The map collision changes only on entities with a loaded model: the doors
// and blockers here carry a one-node model.
TEST_F(AIDoorManagerTest, CollisionFollowsTheOpenFlagAndBlockersComeBack) {
    RegisterMemoryModel("Models/Block.m3d", {{"DC_Root", M4D()}});
    auto model = [&](const char* name) {
        auto* o = static_cast<cObjEntity*>(world->FindEntity(name));
        o->LoadModel("Models/Block.m3d", 1, 1, 1, 1, 0);
        return o;
    };
    cObjEntity* gate = model("Gate");
    cObjEntity* hatch = model("Hatch");
    bool on = true;
    ASSERT_TRUE(gate->AccessBool("bOpenCollision", &on, true)); // a level script's write
    EXPECT_FALSE(hatch->bOpenCollision);
    auto blocker = [&](const char* name, const char* logic, bool collides) {
        cObjEntity* o = static_cast<cObjEntity*>(world->CreateEntity(name, 0, 0, 0, EntityType::Obj));
        o->LoadModel("Models/Block.m3d", 1, 1, 1, 1, 0);
        o->SetStaticMapCollision(collides);
        g_helpers.push_back({"PhysicObject", "Logic", name, true, 12, logic});
        return o;
    };
    cObjEntity* wall = blocker("Wall", "InvisibleBlocker", true);
    cObjEntity* low = blocker("Low", "InvisibleBlockerH", true);
    cObjEntity* off = blocker("Off", "InvisibleBlocker", false); // already off: not recorded
    cObjEntity* other = blocker("Other", "Trigger", true);       // another logic
    // A blocker without a model never has its map collision on: not recorded either.
    world->CreateEntity("Bare", 0, 0, 0, EntityType::Obj);
    g_helpers.push_back(
        {"PhysicObject", "Logic", "Bare", true, 12, "InvisibleBlocker"});

    cAIDoorManager* doors = cAIDoorManager::GetInstance();
    doors->OpenAllDoors();
    EXPECT_TRUE(gate->GetMapCollision());
    EXPECT_FALSE(hatch->GetMapCollision());
    EXPECT_EQ(doors->GetBlockers(), (std::vector<std::string>{"Wall", "Low"}));
    EXPECT_FALSE(wall->GetMapCollision());
    EXPECT_FALSE(low->GetMapCollision());
    EXPECT_TRUE(other->GetMapCollision());

    doors->CloseAllDoors();
    EXPECT_TRUE(gate->GetMapCollision());
    EXPECT_TRUE(hatch->GetMapCollision());
    EXPECT_EQ(doors->GetBlockers().size(), 2u) << "closing keeps the blockers";
    EXPECT_FALSE(wall->GetMapCollision());

    // Close recorded "Opened": the doors open again with their open flag; the blockers come back.
    doors->RestoreAllDoors();
    EXPECT_TRUE(gate->GetMapCollision());
    EXPECT_FALSE(hatch->GetMapCollision());
    EXPECT_TRUE(wall->GetMapCollision());
    EXPECT_TRUE(low->GetMapCollision());
    EXPECT_FALSE(off->GetMapCollision());
}

} // namespace
