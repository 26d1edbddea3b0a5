// The grenade controller: one node per grenade, the nearest active one (the
// front node wins a tie), hiding (deactivated, out of the smart objects, one
// effect hook each, then every active "GoblinGrenade" of the world deleted),
// entities deleted without leaving, hooks that change the list mid-walk, and
// the level reset's fresh controller.
#include "GoblinArena.h"

#include <algorithm>

namespace {

class AIGrenadeControllerTest : public GoblinArena {
protected:
    void SetUp() override {
        GoblinArena::SetUp();
        Lua("hidden = ''\n"
            "function Goblin.HideGrenadeFX(g) hidden = hidden .. g.Name .. ';' end\n");
    }
    CGoblinGrenade* Grenade(const char* name, float x, float z) {
        return static_cast<CGoblinGrenade*>(world->CreateEntity(name, x, 0, z, EntityType::GoblinGrenade));
    }
    // Binds a new active smart object to the grenade, as the goblin module does.
    CSmartObject* PickUp(CGoblinGrenade* grenade) {
        CSmartObjectManager* objects = CSmartObjectManager::GetInstance();
        CSmartObject* so = objects->CreateSmartObject();
        so->Name = std::string("SO_") + grenade->GetName();
        cBaseScriptType* value = so;
        EXPECT_TRUE(grenade->AccessObject("oSmartObject", &value, true));
        objects->ActivateSmartObject(so->Name.c_str());
        return so;
    }
    static bool IsActiveSmartObject(const CSmartObject* so) {
        const auto& active = CSmartObjectManager::GetInstance()->GetActive();
        return std::find(active.begin(), active.end(), so) != active.end();
    }
    std::string Hidden() {
        lua_State* L = GetLuaState();
        lua_getglobal(L, "hidden");
        std::string r = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        Lua("hidden = ''");
        return r;
    }
    cAIGrenadeController* List() { return cAIGrenadeController::GetInstance(); }
};

TEST_F(AIGrenadeControllerTest, OneNodePerGrenadeAndTheNearestActiveOne) {
    CGoblinGrenade* near = Grenade("Near", 100, 0);
    CGoblinGrenade* far = Grenade("Far", 500, 0);
    CGoblinGrenade* twin = Grenade("Twin", -100, 0);
    List()->AddGrenade(near);
    List()->AddGrenade(near);
    EXPECT_EQ(List()->GetCount(), 1);
    List()->AddGrenade(far);
    EXPECT_EQ(List()->FindNearestGrenade(V3D(0, 0, 0)), near);
    // Same distance: the node met first, the newest at the front, wins.
    List()->AddGrenade(twin);
    EXPECT_EQ(List()->FindNearestGrenade(V3D(0, 0, 0)), twin);
    List()->RemoveGrenade(twin);
    EXPECT_EQ(List()->FindNearestGrenade(V3D(0, 0, 0)), near);
    List()->RemoveGrenade(twin); // not listed: nothing
    EXPECT_EQ(List()->GetCount(), 2);
    // Inactive ones are passed over; none active is null.
    near->SetActive(false);
    EXPECT_EQ(List()->FindNearestGrenade(V3D(0, 0, 0)), far);
    far->SetActive(false);
    EXPECT_EQ(List()->FindNearestGrenade(V3D(0, 0, 0)), nullptr);
    List()->AddGrenade(nullptr);
    EXPECT_EQ(List()->GetCount(), 2);
}

// The listed grenades go inactive and stay listed (so none is found until one
// is active again), each leaves the smart objects and gets its hook once;
// unlisted active grenades are deleted, inactive ones and other entities stay.
TEST_F(AIGrenadeControllerTest, HidingDeactivatesTheListedAndDeletesTheOthers) {
    CGoblinGrenade* listed = Grenade("Listed", 100, 0);
    CGoblinGrenade* second = Grenade("Second", 200, 0);
    CGoblinGrenade* loose = Grenade("Loose", 300, 0);
    CGoblinGrenade* resting = Grenade("Resting", 400, 0);
    resting->SetActive(false);
    cEntity* barrel = world->CreateEntity("Barrel", 0, 0, 0, EntityType::WithLife);
    CSmartObject* pickUp = PickUp(listed);
    ASSERT_TRUE(IsActiveSmartObject(pickUp));
    List()->AddGrenade(listed);
    List()->AddGrenade(second);

    List()->HideGrenades();
    EXPECT_EQ(Hidden(), "Second;Listed;");
    EXPECT_FALSE(listed->IsActive());
    EXPECT_FALSE(second->IsActive());
    EXPECT_FALSE(IsActiveSmartObject(pickUp));
    EXPECT_FALSE(listed->IsQueuedForDeletion());
    EXPECT_TRUE(loose->IsQueuedForDeletion());
    EXPECT_FALSE(resting->IsQueuedForDeletion());
    EXPECT_FALSE(barrel->IsQueuedForDeletion());
    EXPECT_EQ(List()->GetCount(), 2);
    EXPECT_EQ(List()->FindNearestGrenade(V3D(0, 0, 0)), nullptr);
    second->SetActive(true);
    EXPECT_EQ(List()->FindNearestGrenade(V3D(0, 0, 0)), second);

    // An empty list still deletes the world's active grenades.
    ReleaseGrenadeController();
    resting->SetActive(true);
    List()->HideGrenades();
    EXPECT_EQ(Hidden(), "");
    EXPECT_TRUE(resting->IsQueuedForDeletion());
    EXPECT_TRUE(second->IsQueuedForDeletion());
    EXPECT_FALSE(listed->IsQueuedForDeletion());
}

// Any entity may be listed and deleted without leaving: its node reads as
// empty and no walk follows it. A hook that removes the next grenade and
// deletes others never makes the walk visit a freed node.
TEST_F(AIGrenadeControllerTest, DeletedEntitiesAndHooksThatChangeTheList) {
    cEntity* barrel = world->CreateEntity("Barrel", 50, 0, 0, EntityType::WithLife);
    CGoblinGrenade* g = Grenade("G", 400, 0);
    List()->AddGrenade(g);
    List()->AddGrenade(barrel);
    barrel->Delete();
    Steps(1);
    EXPECT_EQ(List()->GetCount(), 1);
    EXPECT_EQ(List()->FindNearestGrenade(V3D(0, 0, 0)), g);

    CGoblinGrenade* a = Grenade("A", 100, 0);
    CGoblinGrenade* b = Grenade("B", 200, 0);
    List()->AddGrenade(b);
    List()->AddGrenade(a); // walk order: A, B, G
    lua_register(GetLuaState(), "RemoveFromList", [](lua_State* L) {
        cEntity* e = GetWorld()->FindEntity(lua_tostring(L, 1));
        cAIGrenadeController::GetInstance()->RemoveGrenade(e);
        cAIGrenadeController::GetInstance()->AddGrenade(GetWorld()->FindEntity("Late"));
        return 0;
    });
    Grenade("Late", 900, 0);
    Lua("function Goblin.HideGrenadeFX(g)\n"
        "  hidden = hidden .. g.Name .. ';'\n"
        "  if g.Name == 'A' then RemoveFromList('B'); RemoveFromList('A') end\n"
        "end\n");
    List()->HideGrenades();
    EXPECT_EQ(Hidden(), "A;G;") << "B left before its turn, Late came in front of the walk";
    EXPECT_TRUE(b->IsQueuedForDeletion()) << "unlisted and still active";
    EXPECT_FALSE(a->IsActive());
    EXPECT_EQ(List()->GetCount(), 2) << "G and Late";
    // Late was still active, so it goes with the world's grenades; gone, it leaves the list.
    Steps(1);
    EXPECT_EQ(List()->GetCount(), 1);
    EXPECT_EQ(List()->FindNearestGrenade(V3D(0, 0, 0)), nullptr) << "G is hidden";
}

TEST_F(AIGrenadeControllerTest, LevelResetLeavesANewEmptyController) {
    List()->AddGrenade(Grenade("G", 0, 0));
    ASSERT_NE(cAIGrenadeController::Peek(), nullptr);
    ReleaseGrenadeController();
    EXPECT_EQ(cAIGrenadeController::Peek(), nullptr);
    EXPECT_EQ(List()->GetCount(), 0);
    EXPECT_EQ(List()->FindNearestGrenade(V3D(0, 0, 0)), nullptr);
}

} // namespace
