// Bezier modifiers: placement per world step, arrival and its callback,
// deletion, disabled and detached modifiers, short point lists, zero
// durations, the script members and the piece walk of IsCurveBlocked.
#include "WorldTestUtil.h"

#include "AI/Generic/AIObject/AILineChecks.h"
#include "World/BezierModifier.h"

#include <cmath>
#include <vector>

namespace {

// Keeps the modifier pointers in order of arrival. A modifier is deleted in the update in which it
// arrives, so a stored pointer may be compared but not followed.
struct Arrivals {
    void Arrived(CBezierModifier* m) { seen.push_back(m); }
    std::vector<CBezierModifier*> seen;
};

class BezierModifierTest : public WorldTest {
protected:
    // The modifiers go while the world and its entities still exist, and before the arrivals
    // member their callbacks point to. Clearing the hook keeps Visible from being called by later
    // tests.
    void TearDown() override {
        DestroyBezierModifierManager();
        SetAIGraphVisibilityHook(nullptr);
        WorldTest::TearDown();
    }
    // Builds the arc (0,0), (10,20), (20,0). At t = 0.5 a quadratic curve weighs its points 1/4,
    // 1/2 and 1/4, so x = 5 + 5 = 10 and y = 10. The entity may be null when only the shape of the
    // curve is wanted.
    CBezierModifier* Make3(TestEntity* e, float seconds) {
        CBezierModifier* m = GetBezierModifierManager()->CreateModifier();
        m->AddControlPoint(V3D(0, 0, 0));
        m->AddControlPoint(V3D(10, 20, 0));
        m->AddControlPoint(V3D(20, 0, 0));
        m->SetEntity(e);
        m->SetDuration(seconds);
        m->SetEndCallback(new CParamFunctor<CBezierModifier*, Arrivals>(&arrivals, &Arrivals::Arrived));
        return m;
    }
    V3D Where(cEntity* e) {
        V3D p;
        e->GetPosition(&p);
        return p;
    }
    Arrivals arrivals;
};

TEST_F(BezierModifierTest, HalfSecondInQuarterSteps) {
    TestEntity* e = Make("Jumper", 5, 5, 5);
    CBezierModifier* m = Make3(e, 0.5f);
    world->Update(0.25f);
    EXPECT_EQ(Where(e).x, 0.0f);
    EXPECT_EQ(Where(e).y, 0.0f);
    world->Update(0.25f);
    EXPECT_FLOAT_EQ(Where(e).x, 10.0f); // t = 0.5
    EXPECT_FLOAT_EQ(Where(e).y, 10.0f);
    EXPECT_TRUE(arrivals.seen.empty());
    world->Update(0.25f);
    EXPECT_EQ(Where(e).x, 20.0f);
    EXPECT_EQ(Where(e).y, 0.0f);
    ASSERT_EQ(arrivals.seen.size(), 1u);
    EXPECT_EQ(arrivals.seen[0], m);
    // Queued at arrival and deleted in the same update.
    EXPECT_EQ(GetBezierModifierManager()->GetCount(), 0);
}

TEST_F(BezierModifierTest, ZeroStepPlacesWithoutMovingOn) {
    TestEntity* e = Make("Jumper", 5, 5, 5);
    CBezierModifier* m = Make3(e, 1.0f);
    // A step of zero still puts the entity on the start of the curve, away from its own 5, 5, 5,
    // while t stays at 0.
    world->Update(0.0f);
    EXPECT_EQ(Where(e).x, 0.0f);
    EXPECT_EQ(m->GetT(), 0.0f);
}

TEST_F(BezierModifierTest, DisabledNeitherMovesNorArrives) {
    TestEntity* e = Make("Jumper", 5, 5, 5);
    CBezierModifier* m = Make3(e, 0.1f);
    bool off = false;
    ASSERT_TRUE(m->AccessBool("bEnabled", &off, true));
    // Five steps make 1.25 s, far more than the 0.1 s duration. An enabled modifier would have
    // arrived and been deleted, but this one leaves the entity at 5 and stays in the manager.
    for (int i = 0; i < 5; ++i)
        world->Update(0.25f);
    EXPECT_EQ(Where(e).x, 5.0f);
    EXPECT_TRUE(arrivals.seen.empty());
    EXPECT_EQ(GetBezierModifierManager()->GetCount(), 1);
}

// The entity disappears in mid-flight. The modifier must notice this, remove itself and report no
// arrival. The pointer to the entity is not used after the delete takes effect.
TEST_F(BezierModifierTest, DestroyedEntitySkipsTheCallback) {
    TestEntity* e = Make("Jumper");
    Make3(e, 0.5f);
    world->Update(0.25f);
    e->Delete(); // gone at the end of the next step
    world->Update(0.25f);
    world->Update(0.25f);
    world->Update(0.25f);
    EXPECT_TRUE(arrivals.seen.empty());
    EXPECT_EQ(GetBezierModifierManager()->GetCount(), 0);
}

TEST_F(BezierModifierTest, ShortPointListsAndZeroDurations) {
    // Fewer than three points: the entity stays, and the end places it on the last point only.
    struct Case {
        int points;
        float seconds;
        // Expected x at the end: 5 is the entity's own place, as no point exists to put it on; 7
        // and 9 are the last points of the short lists; 20 is the end of a full curve whose
        // duration is zero or negative.
        float endX;
    } cases[] = {{0, 0.5f, 5.0f}, {1, 0.5f, 7.0f}, {2, 0.5f, 9.0f}, {3, 0.0f, 20.0f}, {3, -1.0f, 20.0f}};
    int made = 0;
    for (const Case& c : cases) {
        // A new name for each case, since the entities of earlier cases are still in the world.
        TestEntity* e = Make(("Short" + std::to_string(made++)).c_str(), 5, 5, 5);
        CBezierModifier* m = GetBezierModifierManager()->CreateModifier();
        const V3D points[3] = {V3D(7, 0, 0), V3D(9, 0, 0), V3D(20, 0, 0)};
        if (c.points == 3) {
            for (const V3D& p : points)
                m->AddControlPoint(p);
        } else {
            for (int k = 0; k < c.points; ++k)
                m->AddControlPoint(points[k]);
        }
        m->SetEntity(e);
        m->SetDuration(c.seconds);
        // Four steps are enough for the longest case, 0.5 s, which arrives in the third.
        for (int i = 0; i < 4 && GetBezierModifierManager()->GetCount(); ++i) {
            world->Update(0.25f);
            // Once the manager is empty, m points to a deleted modifier, so the loop has to end
            // before GetT is called on it.
            if (GetBezierModifierManager()->GetCount() == 0)
                break; // arrived and deleted
            // The speed is one over the duration, so a duration of zero must not reach t as a
            // value that is not a number.
            EXPECT_FALSE(std::isnan(m->GetT()));
            if (c.points < 3) {
                EXPECT_EQ(Where(e).x, 5.0f);
            }
        }
        EXPECT_EQ(GetBezierModifierManager()->GetCount(), 0) << c.points << " " << c.seconds;
        EXPECT_EQ(Where(e).x, c.endX) << c.points << " " << c.seconds;
    }
}

TEST_F(BezierModifierTest, ScriptMembers) {
    TestEntity* e = Make("Jumper");
    CBezierModifier* m = GetBezierModifierManager()->CreateModifier();
    cBaseScriptType* o = e;
    EXPECT_TRUE(m->AccessObject("oParent", &o, true));
    EXPECT_EQ(m->GetEntity(), e);
    // A modifier is a script object but no entity. The write is refused and the earlier parent
    // stays in place.
    cBaseScriptType* other = m; // not an entity
    EXPECT_FALSE(m->AccessObject("oParent", &other, true));
    EXPECT_EQ(m->GetEntity(), e);
    sArgCollection args{};
    // The writer appends to the collection it was given. Three floats in a row make one control
    // point.
    cScriptArgsWriter w(&args);
    w.WriteFloat(1);
    w.WriteFloat(2);
    w.WriteFloat(3);
    m->CallFunction("AddControlPoint", &args, nullptr);
    EXPECT_EQ(m->GetControlPointCount(), 1);
    // A single int has the wrong type for both methods and is too short for a point. Neither call
    // may change anything: the point count stays 1 and the speed stays at its default of 1.
    sArgCollection wrong{};
    cScriptArgsWriter(&wrong).WriteInt(4);
    m->CallFunction("AddControlPoint", &wrong, nullptr);
    m->CallFunction("SetTotalTime", &wrong, nullptr);
    EXPECT_EQ(m->GetControlPointCount(), 1);
    EXPECT_EQ(m->GetSpeed(), 1.0f);
    sArgCollection time{};
    cScriptArgsWriter(&time).WriteFloat(4);
    // A total time of 4 s is stored as its reciprocal, a speed of 0.25 per second.
    m->CallFunction("SetTotalTime", &time, nullptr);
    EXPECT_EQ(m->GetSpeed(), 0.25f);
    // Writing null is a valid way to detach the entity, unlike writing an object of the wrong
    // kind.
    cBaseScriptType* none = nullptr;
    EXPECT_TRUE(m->AccessObject("oParent", &none, true));
    EXPECT_EQ(m->GetEntity(), nullptr);
}

// The pieces Visible was asked about, in order. Clear it before each walk that is to be counted.
std::vector<std::pair<V3D, V3D>> g_pieces;
bool g_blockLast = false;
// True means a free line. With g_blockLast set, only a piece ending on the last control point (20,
// 0) is blocked, so a walk that stops short of the end would wrongly find the curve free.
bool Visible(const V3D& a, const V3D& b, const AIObstacleFilter& filter) {
    g_pieces.push_back({a, b});
    EXPECT_EQ(filter.mask, 6u);
    return !(g_blockLast && std::fabs(b.x - 20.0f) < 1e-3f && std::fabs(b.y) < 1e-3f);
}

TEST_F(BezierModifierTest, CurveBlockedWalksTenPieces) {
    SetAIGraphVisibilityHook(&Visible);
    g_pieces.clear();
    g_blockLast = false;
    CBezierModifier* m = Make3(nullptr, 1.0f);
    // A step of 0.1 cuts the curve into ten pieces. The last runs from t = 0.9, where x = 1.8 +
    // 16.2 = 18, to the end point. Rounding in the repeated step must not add an eleventh piece or
    // drop the tenth.
    EXPECT_FALSE(m->IsCurveBlocked(0.1f, 30.0f, nullptr, true));
    ASSERT_EQ(g_pieces.size(), 10u);
    EXPECT_EQ(g_pieces.front().first.x, 0.0f);
    EXPECT_NEAR(g_pieces.back().first.x, m->Evaluate(0.9f).x, 1e-4f);
    EXPECT_NEAR(g_pieces.back().second.x, 20.0f, 1e-4f);
    EXPECT_NEAR(g_pieces.back().second.y, 0.0f, 1e-4f);
    // All nine earlier pieces are free, so the blocked result can only come from the tenth, and
    // the count of ten confirms that the walk got there.
    g_blockLast = true;
    g_pieces.clear();
    // Evaluate(1.0) of the last piece is the last point exactly.
    EXPECT_TRUE(m->IsCurveBlocked(0.1f, 30.0f, nullptr, false));
    EXPECT_EQ(g_pieces.size(), 10u);
    // Steps that cannot be walked count as blocked; a step past 1 as free.
    EXPECT_TRUE(m->IsCurveBlocked(0.0f, 30.0f, nullptr, false));
    EXPECT_TRUE(m->IsCurveBlocked(NAN, 30.0f, nullptr, false));
    // g_blockLast is still set, so a free result also shows that no piece ending on the last point
    // was tested.
    EXPECT_FALSE(m->IsCurveBlocked(1.5f, 30.0f, nullptr, false));
}

} // namespace
