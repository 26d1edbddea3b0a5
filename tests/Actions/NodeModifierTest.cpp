// Timed node modifiers on the class's rows and the turn-node names.
#include "ActionsTestUtil.h"

#include <cmath>

namespace {

// Pairs a class with a model instance of its own, so rotations can be read back. The model is the
// one ActionsTest::SetUp registers, so build this only inside a fixture test.
struct Bend {
    cActClass* c;
    CModeloHandle model;
    int spine, arm;
    explicit Bend(cActClass* k) : c(k) {
        model.Load("Models/Test/Walker.M3D");
        spine = model.FindNode("Spine");
        arm = model.FindNode("Arm");
    }
    // Sets the row's first two modifiers to turn Spine and Arm by 2 about y, so a node's y
    // rotation reads as twice the weight. A failed ASSERT leaves this helper only, not the calling
    // test.
    void Row(int r) {
        cNodeModifierRow* row = c->GetWeapMod().GetItem(r);
        const char* names[2] = {"Spine", "Arm"};
        for (int i = 0; i < 2; ++i) {
            const char* n = names[i];
            ASSERT_TRUE(ScriptAccessString(row->GetItem(i), "Node", &n, true));
            row->GetItem(i)->axis = V3D(0, 2, 0);
        }
    }
};

} // namespace

TEST_F(ActionsTest, TimedModifierFollowsTheTentAndBothCurves) {
    cActClass* c = NewClass("Walker");
    Bend b(c);
    b.Row(2);
    b.Row(0);
    struct Case {
        int row;
        float dt;
        float weight;
    };
    // Tent value at time 0.74 with centre 0.75: 0.74 / 0.75.
    const float f = 0.74f / 0.75f;
    // Row 2 uses the tent value as it is, while row 0 passes it twice through x * x * (2 - x):
    // 0.98667 becomes 0.98649, then 0.98631. The steps are larger than the 1e-5 tolerance, so a
    // missed pass would show. At the centre the value is 1, which the curve leaves at 1.
    const float g = f * f * (2 - f);
    const Case cases[] = {{2, 0.0f, 1.0f}, {2, 0.01f, f}, {0, 0.0f, 1.0f}, {0, 0.01f, g * g * (2 - g)}};
    for (const Case& k : cases) {
        cNodeModifier m;
        m.time = 0.75f;
        m.speed = 1;
        m.centre = 0.75f;
        m.Apply(k.row, &b.model, c, k.dt);
        EXPECT_NEAR(m.lastWeight, k.weight, 1e-5) << k.row << " " << k.dt;
        EXPECT_NEAR(b.model.GetNodeRotation(b.arm).y, 2 * k.weight, 1e-5);
    }
    EXPECT_NEAR(f, 0.98667f, 1e-4);
}

TEST_F(ActionsTest, TimedModifierWrapsThenClearsItsRowAndIdles) {
    cActClass* c = NewClass("Walker");
    Bend b(c);
    b.Row(3);
    cNodeModifier m;
    m.time = 1.5f;
    // A time of 1.5 lands on 0 instead of counting on down. The following step turns 0 into the
    // idle mark -1 and resets the row's nodes, after which Apply does nothing.
    m.Apply(3, &b.model, c, 0.01f);
    EXPECT_EQ(m.time, 0.0f);
    EXPECT_EQ(m.lastWeight, 0.0f);
    // A planted rotation makes the reset visible; planting it again below shows that the idle step
    // leaves it alone.
    b.model.SetNodeRotation(b.spine, 1, V3D(1, 1, 1));
    m.Apply(3, &b.model, c, 0.01f);
    EXPECT_EQ(m.time, -1.0f);
    EXPECT_EQ(b.model.GetNodeRotation(b.spine), V3D());
    b.model.SetNodeRotation(b.spine, 1, V3D(1, 1, 1));
    m.Apply(3, &b.model, c, 0.01f); // idle: nothing touched
    EXPECT_EQ(b.model.GetNodeRotation(b.spine), V3D(1, 1, 1));

    // A row whose first modifier has no node bends and clears nothing.
    cNodeModifier n;
    // Only row 3 was given nodes, so row 1 stays without effect even though this time is a running
    // one.
    n.time = 0.5f;
    b.model.SetNodeRotation(b.arm, 1, V3D(5, 5, 5));
    n.Apply(1, &b.model, c, 0.01f);
    EXPECT_EQ(b.model.GetNodeRotation(b.arm), V3D(5, 5, 5));
}

TEST_F(ActionsTest, TurnNodeNamesAndTheirLimits) {
    cActClass* c = NewClass("Walker");
    double v = 12;
    // The result tells which kind of value was taken: 2 for a number, 1 for text, 0 for a refused
    // name. Node3_7y means item 3, pair 7, second value; letter case is ignored.
    EXPECT_EQ(c->AccessAny("Node3_7y", true, nullptr, &v, nullptr), 2);
    EXPECT_FLOAT_EQ(c->GetTurnNodes().GetItem(3)->pairs[7][1], 12.0f);
    EXPECT_TRUE(ScriptAccessNumber(c, "node0_2X", &v, true)); // also through the typed access
    EXPECT_FLOAT_EQ(c->GetTurnNodes().GetItem(0)->pairs[2][0], 12.0f);
    // Each name breaks one rule: node index, pair index, axis letter, then a trailing character.
    for (const char* refused : {"Node6_0x", "Node3_8x", "Node3_7z", "Node3_7yy"})
        EXPECT_EQ(c->AccessAny(refused, true, nullptr, &v, nullptr), 0) << refused;

    const char* text = "Spine";
    EXPECT_EQ(c->AccessAny("NODE1name", true, &text, nullptr, nullptr), 1);
    CNodeAngleModifier* t1 = c->GetTurnNodes().GetItem(1);
    EXPECT_STREQ(t1->GetNode(), "Spine");
    // This reserved name stands for the whole model and is matched with its case. In lower case it
    // is looked up as an ordinary node, fails and leaves -1.
    t1->SetNode("_Move_The_Model_");
    EXPECT_EQ(t1->node, CNodeAngleModifier::WHOLE_MODEL);
    EXPECT_STREQ(t1->GetNode(), "_Move_The_Model_");
    t1->SetNode("_move_the_model_");
    EXPECT_EQ(t1->node, -1);
    EXPECT_TRUE(Logged("CNodeAngleModifier::SetNode : _move_the_model_ do not exist!!!\n"));

    double x = 3, y = 4, z = 9;
    // Member names count from 1, so "8" reaches pairs[7]. A pair has no third value: z is dropped
    // on writing and read as 0.
    EXPECT_TRUE(t1->AccessVector3("8", &x, &y, &z, true));
    EXPECT_FLOAT_EQ(t1->pairs[7][0], 3.0f);
    z = 9;
    EXPECT_TRUE(t1->AccessVector3("8", &x, &y, &z, false));
    EXPECT_EQ(z, 0.0);
    EXPECT_EQ(t1->GetArraySize(), 8);
}

// Counts from scripts are checked before resizing: -1 and 1 << 30 leave the ten modifiers in
// place, while 3 is accepted and shrinks the row.
TEST_F(ActionsTest, ScriptCountsOfRowsAreBounded) {
    cActClass* c = NewClass("Walker");
    cNodeModifierRow* row = c->GetWeapMod().GetItem(0);
    for (int bad : {-1, 1 << 30}) {
        Log().clear();
        int n = bad;
        EXPECT_TRUE(ScriptAccessInt(row, "n", &n, true));
        EXPECT_EQ(row->GetCount(), 10);
        EXPECT_TRUE(Logged("count")) << bad;
    }
    int n = 3;
    ScriptAccessInt(row, "n", &n, true);
    EXPECT_EQ(row->GetCount(), 3);
    int four = -4;
    ScriptAccessInt(&c->GetWeapMod(), "n", &four, true);
    EXPECT_EQ(c->GetWeapMod().GetCount(), 4);
}
