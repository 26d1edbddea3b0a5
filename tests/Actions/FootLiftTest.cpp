// Foot check tables and the foot lift tables of a class. The in-memory model
// keeps its feet where the bind pose puts them, so the sweep writes one index
// per foot and the entries above it repeat the final time.
#include "ActionsTestUtil.h"

#include "Global/Script/ScriptHooks.h"

#include <string>

namespace {

class FootLiftTest : public ActionsTest {
protected:
    static constexpr const char* kLegs = "Models/Test/Legs.M3D";

    void SetUp() override {
        ActionsTest::SetUp();
        // Floor at model height 0 - (40 - 30) = -10; the left foot node 3.5 above it, the right one 10
        // above it; the sole distance of 2 is taken off both.
        RegisterMemoryModel(kLegs, {{"DC_Root", At(0, 40, 0)},
                                    {"DC_Floor", At(0, 30, 0)},
                                    {"LFoot", At(5, -6.5f, 0)},
                                    {"RFoot", At(-5, 0, 0)}});
        c = GetActClassList()->CreateClass("Legs");
        c->SetModelFilePath(kLegs);
        const char* left = "LFoot";
        const char* right = "RFoot";
        c->AccessLeftFootNode(&left, true);
        c->AccessRightFootNode(&right, true);
        c->FootNodeDist = 2.0f;
        c->CreateAction("Relax")->SetAnimFile(kWalk);
    }

    static int Call(cBaseScriptType* o, const char* method, const char* s, std::initializer_list<float> fs) {
        sArgCollection args{};
        cScriptArgsWriter w(&args);
        if (s)
            w.WriteString(s);
        for (float f : fs)
            w.WriteFloat(f);
        return o->CallFunction(method, &args, nullptr);
    }

    cActClass* c = nullptr;
};

} // namespace

TEST_F(FootLiftTest, SweepFillsTheTablesFromEachFootsHeight) {
    c->FootCheck = 10.9f;
    c->PrecalcFK();
    ASSERT_TRUE(c->HasFootLiftTables());
    EXPECT_EQ(c->GetFootLiftSize(), 10);
    // Left foot: -6.5 - 2 - (-10) = 1.5 -> index 1; right foot: 0 - 2 + 10 = 8 -> index 8.
    struct Case {
        float height;
        float left, right;
    } cases[] = {{-3.0f, 0, 0}, {0.5f, 0, 0}, {1.0f, 1, 0}, {4.99f, 1, 0}, {7.9f, 1, 0}, {8.0f, 1, 1}, {25.0f, 1, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.height);
        EXPECT_NEAR(c->GetLeftFootLift(k.height), k.left, 0.006f);
        EXPECT_NEAR(c->GetRightFootLift(k.height), k.right, 0.006f);
    }
    // The sweep ends once both parameters reach 1 (the advanced value is stored).
    EXPECT_GE(c->GetLeftFootLift(25.0f), 1.0f);
}

TEST_F(FootLiftTest, NothingIsBuiltWithoutWhatTheSweepNeeds) {
    EXPECT_EQ(c->GetLeftFootLift(3.0f), 0.0f); // no table yet
    c->FootCheck = 0.0f;
    c->PrecalcFK();
    EXPECT_FALSE(c->HasFootLiftTables());

    c->FootCheck = 6.0f;
    c->PrecalcFK();
    ASSERT_TRUE(c->HasFootLiftTables());
    c->FootCheck = -2.0f; // existing tables stay
    c->PrecalcFK();
    EXPECT_EQ(c->GetFootLiftSize(), 6);

    cActClass* bare = GetActClassList()->CreateClass("Bare");
    bare->FootCheck = 6.0f;
    bare->PrecalcFK();
    EXPECT_FALSE(bare->HasFootLiftTables());
    EXPECT_TRUE(Logged("lacks a model"));

    cActClass* noRelax = GetActClassList()->CreateClass("NoRelax");
    noRelax->SetModelFilePath(kLegs);
    noRelax->FootCheck = 6.0f;
    noRelax->PrecalcFK();
    EXPECT_FALSE(noRelax->HasFootLiftTables());
    EXPECT_TRUE(Logged("lacks a \"Relax\" action"));

    cActClass* noFeet = GetActClassList()->CreateClass("NoFeet");
    noFeet->SetModelFilePath(kLegs);
    noFeet->CreateAction("Relax")->SetAnimFile(kWalk);
    noFeet->FootCheck = 6.0f;
    noFeet->PrecalcFK();
    EXPECT_FALSE(noFeet->HasFootLiftTables());
    EXPECT_TRUE(Logged("lacks its foot nodes"));

    c->FootCheck = 1e12f; // a table that size is refused rather than allocated
    Log().clear();
    c->PrecalcFK();
    EXPECT_EQ(c->GetFootLiftSize(), 6);
    EXPECT_TRUE(Logged("refused"));
}

TEST_F(FootLiftTest, FootCheckEntriesThroughMethodAndMembers) {
    cFootPosCheck& t = c->GetFootPosCheck();
    Call(&t, "AddFootPosCheck", "Walk", {1, 2, 3, 4});
    Call(&t, "AddFootPosCheck", "Walk", {5, 6, 7, 8});
    Call(&t, "AddFootPosCheck", "Run_Fast", {1, 1, 2, 2});
    Call(&t, "AddFootPosCheck", "Bad", {1, 2, 3}); // wrong letters: nothing
    float a, b;
    ASSERT_TRUE(t.Get("Walk", cFootPosCheck::RIGHT, &a, &b));
    EXPECT_EQ(a, 7.0f);
    EXPECT_EQ(b, 8.0f);
    EXPECT_FALSE(t.Get("Bad", cFootPosCheck::LEFT, &a, &b));

    double x = 0, y = 0, z = 9;
    ASSERT_TRUE(t.AccessVector3("Walk_Left", &x, &y, &z, false));
    EXPECT_EQ(x, 5.0);
    EXPECT_EQ(y, 6.0);
    EXPECT_EQ(z, 0.0);
    x = -1, y = -2;
    ASSERT_TRUE(t.AccessVector3("Walk_Left", &x, &y, &z, true));
    t.Get("Walk", cFootPosCheck::LEFT, &a, &b);
    EXPECT_EQ(a, -1.0f);
    EXPECT_EQ(b, -2.0f);

    // A missing entry: writing creates nothing, reading gives zeros.
    x = 3, y = 3;
    ASSERT_TRUE(t.AccessVector3("Jump_Right", &x, &y, &z, true));
    EXPECT_FALSE(t.Get("Jump", cFootPosCheck::RIGHT, &a, &b));
    ASSERT_TRUE(t.AccessVector3("Jump_Right", &x, &y, &z, false));
    EXPECT_EQ(x, 0.0);
    // The member name ends the entry name at the first "_".
    ASSERT_TRUE(t.AccessVector3("Run_Left", &x, &y, &z, false));
    EXPECT_EQ(x, 0.0);
    EXPECT_FALSE(t.AccessVector3("Run_Fast_Left", &x, &y, &z, false));
    EXPECT_FALSE(t.AccessVector3("Walk_Up", &x, &y, &z, false));
    EXPECT_TRUE(t.Get("Run_Fast", cFootPosCheck::LEFT, &a, &b));

    // Names beyond the argument buffer are refused, not cut into another entry's name.
    const std::string longName(200, 'W');
    EXPECT_FALSE(t.Add(longName.c_str(), 1, 1, 1, 1));
    EXPECT_FALSE(t.Get(longName.substr(0, 127).c_str(), 0, &a, &b));
}
