// The sample trolls' action classes ("Scripts/Trolls.lua") built through the
// "Act" library: both classes with their life, the actions their AIs play,
// the frame events that call the module back, and no second build.
#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
#include "Actions/ActionMove.h"
#include "LibTestMachine.h"
#include "LuaInterface/Libs/ActLib.h"

#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace {

class TrollClassesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (HasActClassList())
            DoneActClassList();
        InitActClassList();
        LuaInstallActLibrary();
        m.Start();
        ASSERT_NE(nullptr, m.L);
        std::ifstream in(std::string(ENGINE_TEST_SOURCE_DIR) + "/../../../data/Scripts/Trolls.lua");
        std::stringstream text;
        text << in.rdbuf();
        const std::string code = text.str();
        ASSERT_FALSE(code.empty());
        ASSERT_EQ("", m.Run("Trolls = {}"));
        ASSERT_EQ(0, luaL_loadbuffer(m.L, code.data(), code.size(), "@Scripts/Trolls.lua"));
        ASSERT_EQ(0, lua_pcall(m.L, 0, 0, 0));
    }
    void TearDown() override {
        m.Stop();
        if (HasActClassList())
            DoneActClassList();
    }
    // The function names of the action's frame events, joined by ",".
    static std::string Events(const cActClass* c, const char* action) {
        const cActionMove* a = c ? c->FindAction(action) : nullptr;
        std::string names;
        for (const sActionEvent* e = a ? a->GetFirstEvent() : nullptr; e; e = e->next)
            names += std::string(names.empty() ? "" : ",") + e->GetFuncName();
        return names;
    }
    LibTestMachine m;
};

TEST_F(TrollClassesTest, BothClassesWithTheirActionsAndEvents) {
    ASSERT_EQ("", m.Run("Trolls.main()"));
    EXPECT_TRUE(m.Logged("Trolls: action classes TrollSmall, TrollBig"));
    const cActClass* small = FindActClass("TrollSmall");
    const cActClass* big = FindActClass("TrollBig");
    ASSERT_NE(small, nullptr);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(small->Life, 100);
    EXPECT_EQ(big->Life, 1000);
    for (const char* a : {"Walk", "Run", "EscapeRun", "EscapeTurn1800", "ThrowRockBack", "ThrowRockNoneBack0", "Panic",
                          "HitTrollBigSoft", "RunAttack1", "StrLeftEnd"})
        EXPECT_NE(small->FindAction(a), nullptr) << a;
    for (const char* a : {"RunRage", "PickAttack1", "TbCatchedInit", "BlockFrontInit", "BlockTurnLeft",
                          "WhipTbRideHitTbDeath", "HitMedBackTurn180", "AttackAir"})
        EXPECT_NE(big->FindAction(a), nullptr) << a;
    EXPECT_EQ(Events(small, "ThrowRockLeft"), "Trolls.OnThrowRock,Trolls.OnAfterThrowRock")
        << "a throw's end counts the attack itself";
    EXPECT_EQ(Events(small, "HitTrollBig1"), "Trolls.OnAfterPush");
    EXPECT_EQ(Events(small, "EscapeRunEnd"), "Trolls.OnAfterEscape");
    EXPECT_EQ(Events(big, "BlockFrontAttack0"), "Trolls.OnAfterBlock");
    // The pick-ups of the level's rocks and club take the object in hand.
    EXPECT_EQ(Events(small, "PickRock"), "Trolls.OnSmartObjectPicked");
    EXPECT_EQ(Events(big, "PickClub"), "Trolls.OnSmartObjectPicked");
    // The big troll's charges and a push's throw carry the body forward (-z of its frame).
    const std::pair<const cActClass*, const char*> carried[] = {
        {big, "RunRage"}, {big, "RunAttack0"}, {small, "HitTrollBig"}, {small, "HitTrollBigSoft"}};
    for (const auto& [cls, name] : carried) {
        const cActionMove* a = cls->FindAction(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->DispType, 1) << name;
        EXPECT_LT(a->InitVel.z, 0.0f) << name;
    }
    EXPECT_EQ(big->FindAction("Attack")->DispType, 0) << "a close blow stands";
    const std::string attack = Events(big, "Attack");
    for (const char* f : {"Trolls.CreateHitWindow", "Trolls.PushEvent", "Trolls.OnAfterAttack"})
        EXPECT_NE(attack.find(f), std::string::npos) << f << " in " << attack;
    // Every event function exists; a name without an entity does nothing.
    for (const char* f : {"PushEvent", "OnAfterBlock", "CreateHitWindow", "OnAfterThrowRock", "OnThrowRock",
                          "OnAfterEscape", "OnAfterPush", "OnAfterAttack", "OnSmartObjectPicked"})
        EXPECT_EQ(m.Eval(std::string("type(Trolls.") + f + ")"), "function") << f;
    // A second build keeps the classes made.
    EXPECT_EQ(m.Eval("Trolls.BuildClasses()"), "2");
    EXPECT_EQ(FindActClass("TrollSmall"), small);
}

} // namespace
