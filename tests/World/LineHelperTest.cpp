// Traversal lines: members, nearest line, moves along connected lines with
// their dead ends, links, and node groups riding on a model node.
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/DebugFont.h"
#include "World/LineHelper.h"
#include "WorldTestUtil.h"

#include <cmath>

namespace {

class ObjEntity : public TestEntity {
public:
    using TestEntity::TestEntity;
    bool IsTypeHash(uint32_t hash) const override { return hash == EntityType::Obj || TestEntity::IsTypeHash(hash); }
    CModeloHandle* GetModelHandle() override { return &model; }
    CModeloHandle model;
};

class LineHelperTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        lines = world->GetLineHelperManager();
    }
    void TearDown() override {
        ClearMemoryModels();
        WorldTest::TearDown();
    }
    // Nodes at the points in one group; segment i joins node i to node i + 1.
    void Chain(std::vector<V3D> points, int segments) {
        cLineHelperNodeGroup* g = Group(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            g->GetItem(int(i))->position = points[i];
        lines->Segments().Resize(segments);
        for (int i = 0; i < segments; ++i)
            lines->Segments().GetItem(i)->SetNodes(g->GetItem(i), g->GetItem(int((i + 1) % points.size())));
    }
    cLineHelperNodeGroup* Group(size_t nodes) {
        lines->Groups().Resize(1);
        cLineHelperNodeGroup* g = lines->Groups().GetItem(0);
        g->Resize(int(nodes));
        return g;
    }
    cLineHelperSegment* Seg(int i) { return lines->Segments().GetItem(i); }
    cLineHelperManager* lines = nullptr;
};

} // namespace

TEST_F(LineHelperTest, NearestLineOfAType) {
    int index = 5;
    float fraction = 0.25f;
    EXPECT_NEAR(lines->FindNearestSegment(V3D(), &index, &fraction, 0), 1.8446744e19f, 1e13f);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(fraction, 0.25f);
    Chain({V3D(0, 0, 0), V3D(100, 0, 0), V3D(100, 0, 100)}, 2);
    Seg(1)->type = 1;
    EXPECT_NEAR(lines->FindNearestSegment(V3D(90, 10, 30), &index, &fraction, 1), std::sqrt(200.0f), 1e-4f);
    EXPECT_EQ(index, 1);
    EXPECT_NEAR(fraction, 0.3f, 1e-5f);
    EXPECT_NEAR(lines->FindNearestSegment(V3D(90, 10, 30), &index, &fraction, 0), std::sqrt(1000.0f), 1e-3f);
    EXPECT_EQ(index, 0);
    Seg(0)->active = false;
    lines->FindNearestSegment(V3D(90, 10, 30), &index, &fraction, 0);
    EXPECT_EQ(index, -1);
}

TEST_F(LineHelperTest, MovesFollowSharedNodesAndStopAtDeadEnds) {
    Chain({V3D(0, 0, 0), V3D(100, 0, 0), V3D(100, 0, 100)}, 2);
    const struct {
        int segment;
        float t, distance;
        int endSegment;
        float endT, leftover;
    } cases[] = {
        {0, 0.5f, 0.0f, 0, 0.5f, 0.0f},      // a move of 0 keeps t
        {0, 0.5f, 100.0f, 1, 0.5f, 0.0f},    // onto the next line at its start
        {0, 0.5f, 300.0f, 1, 1.0f, 150.0f},  // past the end of the chain
        {1, 0.5f, -100.0f, 0, 0.5f, 0.0f},   // back onto the previous line at its end
        {0, 0.5f, -100.0f, 0, 0.0f, -50.0f}, // past the start: negative leftover
    };
    for (const auto& c : cases) {
        int s = c.segment;
        float t = c.t;
        EXPECT_NEAR(lines->MoveAlongLines(&s, &t, c.distance, false), c.leftover, 1e-3f) << c.distance;
        EXPECT_EQ(s, c.endSegment) << c.distance;
        EXPECT_NEAR(t, c.endT, 1e-5f) << c.distance;
    }
    // A line that only shares the first end does not continue a forward move.
    Seg(1)->SetNodes(Seg(0)->GetFirstNode(), lines->Groups().GetItem(0)->GetItem(2));
    int s = 0;
    float t = 0.5f;
    EXPECT_NEAR(lines->MoveAlongLines(&s, &t, 100.0f, false), 50.0f, 1e-4f);
    EXPECT_EQ(s, 0);
}

TEST_F(LineHelperTest, TypeTwoLinesAndMargins) {
    Chain({V3D(0, 0, 0), V3D(100, 0, 0), V3D(200, 0, 0)}, 2);
    Seg(1)->type = 2;
    int s = 0;
    float t = 0.5f;
    EXPECT_NEAR(lines->MoveAlongLines(&s, &t, 100.0f, false), 50.0f, 1e-4f);
    s = 0, t = 0.5f;
    EXPECT_EQ(lines->MoveAlongLines(&s, &t, 100.0f, true), 0.0f);
    EXPECT_EQ(s, 1);
    // The margin keeps the move 20 units short of the dead end and reports the overrun.
    s = 0, t = 0.5f;
    EXPECT_NEAR(lines->MoveAlongLinesWithMargin(&s, &t, 40.0f, 20.0f, false), 10.0f, 1e-4f);
    EXPECT_NEAR(t, 0.8f, 1e-5f);
    // Backwards the margin turns round.
    s = 0, t = 0.5f;
    EXPECT_NEAR(lines->MoveAlongLinesWithMargin(&s, &t, -40.0f, 20.0f, false), -10.0f, 1e-4f);
    EXPECT_NEAR(t, 0.2f, 1e-5f);
    // A margin of 0 never allows type 2.
    s = 0, t = 0.5f;
    EXPECT_NEAR(lines->MoveAlongLinesWithMargin(&s, &t, 100.0f, 0.0f, true), 50.0f, 1e-4f);
    // A type 2 start is refused whole.
    s = 1, t = 0.5f;
    EXPECT_EQ(lines->MoveAlongLines(&s, &t, 30.0f, false), 30.0f);
    EXPECT_EQ(t, 0.5f);
}

TEST_F(LineHelperTest, DegenerateMovesEnd) {
    // A zero-length line leads nowhere, also as the next line.
    Chain({V3D(0, 0, 0), V3D(100, 0, 0), V3D(100, 0, 0)}, 2);
    int s = 1;
    float t = 0.5f;
    EXPECT_EQ(lines->MoveAlongLines(&s, &t, 10.0f, false), 10.0f);
    EXPECT_EQ(t, 0.5f);
    s = 0, t = 0.5f;
    EXPECT_NEAR(lines->MoveAlongLines(&s, &t, 80.0f, false), 30.0f, 1e-4f);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(t, 1.0f);
    // A non-finite distance moves nothing.
    s = 0, t = 0.5f;
    EXPECT_TRUE(std::isnan(lines->MoveAlongLines(&s, &t, std::nanf(""), false)));
    EXPECT_TRUE(std::isinf(lines->MoveAlongLines(&s, &t, INFINITY, false)));
    EXPECT_EQ(t, 0.5f);
    // A ring with a distance floats cannot shrink still ends.
    Chain({V3D(0, 0, 0), V3D(100, 0, 0), V3D(100, 0, 100)}, 3);
    s = 0, t = 0.0f;
    const float left = lines->MoveAlongLines(&s, &t, 1e30f, false);
    EXPECT_GT(left, 0.0f);
    EXPECT_TRUE(t == 0.0f || t == 1.0f);
    EXPECT_EQ(lines->MoveAlongLines(&s, &t, 1.0f, false) >= 0.0f, true);
}

TEST_F(LineHelperTest, MembersLinksAndPoints) {
    Chain({V3D(0, 0, 0), V3D(100, 0, 0), V3D(100, 0, 100)}, 2);
    cLineHelperSegment* a = Seg(0);
    cBaseScriptType* first = a->GetFirstNode();
    cBaseScriptType* other = lines;
    EXPECT_FALSE(a->AccessObject("oP2", &other, true));
    EXPECT_TRUE(a->AccessObject("oP2", &first, true));
    EXPECT_EQ(a->GetSecondNode(), nullptr); // never joined to itself
    EXPECT_FALSE(a->GetPoint(0.5f, nullptr, nullptr, nullptr));
    a->SetNodes(lines->Groups().GetItem(0)->GetItem(0), lines->Groups().GetItem(0)->GetItem(1));

    // Out of range: nothing changes, still true.
    EXPECT_TRUE(lines->LinkLines(1, 0, true, 0));
    EXPECT_TRUE(lines->LinkLines(1, 3, true, 0));
    EXPECT_EQ(a->nextLine, -1);
    EXPECT_TRUE(lines->LinkLines(1, 2, true, 1));
    EXPECT_EQ(a->nextLine, 1);
    EXPECT_EQ(Seg(1)->prevLine, 0);
    EXPECT_EQ(Seg(1)->supportLine, 0);
    // Three numbers: the support number is the first.
    sArgCollection args{};
    cScriptArgsWriter w(&args);
    w.WriteFloat(1);
    w.WriteFloat(2);
    w.WriteFloat(0);
    EXPECT_EQ(lines->CallFunction("LinkLines", &args, nullptr), 1);
    EXPECT_EQ(a->nextLine, -1);
    EXPECT_EQ(Seg(1)->supportLine, -1);

    sArgCollection t{};
    cScriptArgsWriter(&t).WriteFloat(2.0f);
    EXPECT_EQ(Seg(1)->CallFunction("GetFPos", nullptr, nullptr), 1);
    EXPECT_EQ(Seg(1)->CallFunction("GetFPos", &t, nullptr), 5);
    const std::vector<std::string> end = {"100.000000", "0.000000", "100.000000", "0.000000", "-0.000000"};
    EXPECT_EQ(PushedResults()[0], end[0]);
    EXPECT_EQ(PushedResults()[2], end[2]);
    EXPECT_NEAR(std::stof(PushedResults()[3]), 0.0f, 1e-4f); // yaw of +z

    cLineHelperNode* node = lines->Groups().GetItem(0)->GetItem(0);
    const char* name = "Nobody";
    EXPECT_TRUE(node->AccessString("NodeEntity", &name, true));
    EXPECT_TRUE(node->AccessString("NodeEntity", &name, false));
    EXPECT_STREQ(name, "");
    Make("Crate");
    name = "Crate";
    node->AccessString("NodeEntity", &name, true);
    node->AccessString("NodeEntity", &name, false);
    EXPECT_STREQ(name, "Crate");
}

TEST_F(LineHelperTest, GroupsRideOnAModelNode) {
    M4D lift;
    lift.SetTranslation(V3D(0, 10, 0));
    RegisterMemoryModel("Models/Lift.m3d", {{"DC_Root", M4D()}, {"DC_Platform", lift}});
    auto* carrier = new ObjEntity("Lift");
    carrier->model.Load("Models/Lift.m3d");
    carrier->model.SetPosition(V3D(100, 0, 0));
    cEntity* rider = Make("Rider");
    cEntity* plain = Make("Plain");

    cLineHelperNodeGroup* g = Group(2);
    cBaseScriptType* object = plain;
    EXPECT_FALSE(g->AccessObject("oEntity", &object, true));
    object = carrier;
    EXPECT_TRUE(g->AccessObject("oEntity", &object, true));
    const char* node = "DC_Platform";
    g->AccessString("Node", &node, true);
    EXPECT_EQ(g->GetModelNode(), 1);
    g->AccessString("Node", &node, false);
    EXPECT_STREQ(node, "DC_Platform");
    g->GetItem(0)->delta = V3D(0, 0, 5);
    g->GetItem(1)->delta = V3D(0, 0, -5);
    g->GetItem(1)->entityName = "Rider";
    g->GetItem(1)->entityDelta = V3D(0, 1, 0);

    world->Update(0.0f); // refreshed even while paused
    EXPECT_EQ(g->GetItem(0)->position, V3D(100, 10, 5));
    V3D p;
    rider->GetPosition(&p);
    EXPECT_EQ(p, V3D(100, 11, -5));

    carrier->Delete();
    world->Update(0.1f);
    world->Update(0.0f);
    EXPECT_EQ(g->GetCarrier(), nullptr);
    EXPECT_EQ(g->GetItem(0)->position, V3D(100, 10, 5));
}

TEST_F(LineHelperTest, TheDebugDisplayOnlyWhileShown) {
    Chain({V3D(0, 0, 0), V3D(100, 0, 0), V3D(100, 0, 100)}, 2);
    Seg(1)->info = "beam";
    const int shapes = GetDebugShapeCount();
    world->DrawDebug(0.0f);
    EXPECT_EQ(GetDebugShapeCount(), shapes);
    LineHelperShowVars().show = 1;
    LineHelperShowVars().segment = 2;
    world->DrawDebug(0.25f);
    LineHelperShowVars() = sLineHelperShow{};
    // Two lines and two boxes of twelve edges each around the selected line.
    EXPECT_EQ(GetDebugShapeCount(), shapes + 2 + 24);
    EXPECT_STREQ(DebugFontCounters().lastText, "beam");
}
