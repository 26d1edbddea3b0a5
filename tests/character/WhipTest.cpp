// The whip of a walking character: the curve through its points, the
// bending toward the aim point, the sweeps between hit-check events and
// their reports, and its script members.
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/WorldTestUtil.h"
#include "character/WalkChar/TcbCurve.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "character/WalkChar/WeaponWhip.h"

#include <cmath>

namespace {

// One report as it arrives at a script function. RecordPreHit fills just the part that ReadTail
// reads, so owner and hit stay unset there.
struct sHitCall {
    int owner, hit;
    float time;
    V3D point;
    std::string tested;
    int values[5];
};

// The recorders are plain functions that get nothing but the argument stream, so the calls are
// collected in statics. These outlive a test, which is why SetUp clears them.
std::vector<sHitCall>& Hits() {
    static std::vector<sHitCall> calls;
    return calls;
}
std::vector<std::string>& PreHits() {
    static std::vector<std::string> calls;
    return calls;
}

// Reads the part both reports share. The order of the reads is the layout of the stream: time, a
// vector, the point, the tested name, five integers. The first vector is read into a local and
// dropped, because skipping it would shift everything after it.
void ReadTail(cAbstractFile* a, sHitCall* c) {
    V3D v;
    char tested[128];
    a->Read(&c->time, 4);
    a->Read(&v.x, 4);
    a->Read(&v.y, 4);
    a->Read(&v.z, 4);
    a->Read(&c->point.x, 4);
    a->Read(&c->point.y, 4);
    a->Read(&c->point.z, 4);
    a->ReadString(tested, sizeof(tested));
    c->tested = tested;
    for (int& value : c->values)
        a->Read(&value, 4);
}

// Here owner and hit come as two 4-byte integers, while the pre-hit report passes them as strings.
void RecordHit(cAbstractFile* a) {
    sHitCall c;
    a->Read(&c.owner, 4);
    a->Read(&c.hit, 4);
    ReadTail(a, &c);
    Hits().push_back(c);
}

// Keeps just the two names, joined as "owner>hit". The tail is still read, into a record that is
// then thrown away.
void RecordPreHit(cAbstractFile* a) {
    char owner[128], hit[128];
    a->ReadString(owner, sizeof(owner));
    a->ReadString(hit, sizeof(hit));
    sHitCall c;
    ReadTail(a, &c);
    PreHits().push_back(std::string(owner) + ">" + hit);
}

void ExpectNear(const V3D& a, const V3D& b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A chain of four points along the angle (radians from +z, in the xz plane).
void Chain(sHitCheck* h, float angle) {
    // The points lie 20, 40, 60 and 80 units from the origin. Angle 0 puts the tip at (0, 0, 80),
    // angle 0.5 at about (38.4, 0, 70.2).
    for (int k = 0; k < 4; ++k)
        h->whip[k] = V3D(std::sin(angle), 0.0f, std::cos(angle)) * (20.0f * float(k + 1));
}

class WhipTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        InstallWalkCharClass();
        // Static entries outlive the single test, and the lookup keeps later tests from
        // registering the names a second time.
        static NativeScriptFuncEntry entries[2];
        if (!FindNativeScriptFunc("TWhipHit")) {
            RegisterNativeScriptFunc(&entries[0], "TWhipHit", &RecordHit);
            RegisterNativeScriptFunc(&entries[1], "TWhipPreHit", &RecordPreHit);
        }
        Hits().clear();
        PreHits().clear();
        cls = RegisterActClass("Whipper");
        cls->DefAction = cls->CreateAction("Relax");
        cls->UseWhip = 1;
        lash = cls->CreateAction("Lash");
        lash->IsWhip = 1;
        lash->AnmTotalTime = 1.0f;
        victimClass = RegisterActClass("Victim");
        victimClass->DefAction = victimClass->CreateAction("Relax");
        // The box is thin in y, so raising it by 10 is enough to take it out of the plane the whip
        // sweeps.
        victimClass->SelectionBox = V3D(25.0f, 3.0f, 25.0f);
        ASSERT_TRUE(world->GetCollisionGrid().Setup(V3D(-2000, -2000, -2000), V3D(2000, 2000, 2000),
                                                    V3D(250, 250, 250)));
        w = static_cast<cWalkCharEntity*>(world->CreateEntity("W", 0, 0, 0, EntityType::WalkChar));
        w->SetActClass("Whipper");
        whip = &w->GetWhip();
        // The leading "!" belongs to the handler string; the function itself was registered as
        // "TWhipHit".
        ASSERT_TRUE(whip->OnHitHandler().SetFunc("!TWhipHit"));
    }
    // The classes go last, after the base teardown, because the entities made in the tests were
    // assigned to them.
    void TearDown() override {
        WorldTest::TearDown();
        UnregisterActClasses();
    }
    // The grid has to be updated after the class has given the entity its box, and again after
    // each move, since the sweeps look for entities there.
    cWalkCharEntity* Victim(const char* name, const V3D& at) {
        auto* v = static_cast<cWalkCharEntity*>(world->CreateEntity(name, at.x, at.y, at.z, EntityType::WalkChar));
        v->SetActClass("Victim");
        world->GetCollisionGrid().Update(v, nullptr);
        return v;
    }
    // Events at 0, 0.1, 0.2 ... sweeping the chain through the angles.
    void Events(std::initializer_list<float> angles) {
        float t = 0.0f;
        int value = 1;
        for (float a : angles) {
            lash->AddHitCheck(t, float(value), float(value + 1), float(value + 2), float(value + 3), float(value + 4));
            // AddHitCheck takes no chain, so the points are written into the event just added. The
            // times rise with each call, and the new event is expected at the back. The values are
            // 1 to 5 for the first event, 11 to 15 for the second, which shows in a report which
            // event it came from.
            auto& events = const_cast<std::vector<sHitCheck>&>(lash->GetHitChecks());
            Chain(&events.back(), a);
            t += 0.1f;
            value += 10;
        }
    }
    // The animated chain is always straight along +z. Only the time differs between frames, so the
    // hits in these tests depend on the chains stored in the events.
    sWhipFrame Frame(float time) const {
        sWhipFrame f;
        f.action = lash;
        f.actionName = lash->GetName();
        f.animTime = time;
        for (int k = 0; k < 4; ++k)
            f.animated[k] = V3D(0.0f, 0.0f, 20.0f * float(k + 1));
        return f;
    }

    cActClass* cls = nullptr;
    cActClass* victimClass = nullptr;
    cActionMove* lash = nullptr;
    cWalkCharEntity* w = nullptr;
    cWeaponWhip* whip = nullptr;
};

} // namespace

TEST(TcbCurveTest, FourPointsRunThroughTheirPointsWithCatmullRomTangents) {
    const V3D p[4] = {V3D(0, 0, 0), V3D(10, 0, 0), V3D(10, 10, 0), V3D(0, 10, 5)};
    TcbCurve curve;
    // A curve without points gives the zero vector.
    EXPECT_EQ(curve.Evaluate(0.5f), V3D());
    curve.Build(p, 4, false, 0.0f, 0.0f, 0.0f);
    // Four points of an open curve leave three spans, so each takes a third of the parameter. The
    // segment count is 4 all the same: it follows the points.
    curve.SetStep(1.0f / 3.0f);
    EXPECT_EQ(curve.GetSegmentCount(), 4);
    // The length is the sum of the straight distances between the points, about 31.18, not the arc
    // length of the curve.
    EXPECT_NEAR(curve.GetLength(), 10.0f + 10.0f + std::sqrt(125.0f), 1e-4f);
    EXPECT_EQ(curve.Evaluate(0.0f), p[0]);
    EXPECT_EQ(curve.Evaluate(1.0f), p[3]);
    ExpectNear(curve.Evaluate(1.0f / 3.0f), p[1]);
    ExpectNear(curve.Evaluate(2.0f / 3.0f), p[2]);
    // Middle of the second segment: tangents (P2 - P0) / 2 and (P3 - P1) / 2.
    const V3D t0 = (p[2] - p[0]) * 0.5f, t1 = (p[3] - p[1]) * 0.5f;
    // At u = 0.5 the Hermite weights are 1/2 for both points and 1/8 and -1/8 for the tangents.
    // With t0 = (5, 5, 0) and t1 = (-5, 5, 2.5) this gives (11.25, 5, -0.3125).
    const V3D mid = (p[1] + p[2]) * 0.5f + (t0 - t1) * 0.125f;
    ExpectNear(curve.Evaluate(0.5f), mid);
    // The open curve's first tangent repeats the end point: (P1 - P0) / 2.
    const float u = 0.5f;
    const V3D s0 = (p[1] - p[0]) * 0.5f, s1 = (p[2] - p[0]) * 0.5f;
    const V3D h = p[0] * (2 * u * u * u - 3 * u * u + 1) + s0 * (u * u * u - 2 * u * u + u) +
                  p[1] * (-2 * u * u * u + 3 * u * u) + s1 * (u * u * u - u * u);
    // 1/6 is the middle of the first span; the result is (5, -0.625, 0).
    ExpectNear(curve.Evaluate(1.0f / 6.0f), h);
    curve.SetStep(0.1f);
    // A step of 0.1 is too small for this curve and comes back as 0.25, one over the segment
    // count.
    EXPECT_EQ(curve.GetStep(), 0.25f);
}

TEST_F(WhipTest, ShortChainIsNotBentAndAFarGoalBendsTheTip) {
    auto* target = Victim("T", V3D(10.0f, 0.0f, 80.0f));
    whip->SetTarget(target);
    lash->WhipPrecissionHit = 1;
    const V3D T(0.0f, 0.0f, 80.0f);
    V3D out[4];
    // Point 3 within 5 units of point 0: unchanged even when aiming.
    const V3D tight[4] = {V3D(0, 0, 0), V3D(0, 0, 1), V3D(0, 0, 2), V3D(0, 0, 4.9f)};
    // The ends are 4.9 apart, just below the limit, so the points come back exactly equal, not
    // just near.
    whip->AdaptToHit(lash, tight, T, out);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(out[k], tight[k]);

    const V3D in[4] = {V3D(0, 0, 0), V3D(0, 0, 20), V3D(0, 0, 40), V3D(0, 0, 80)};
    // T is where the unbent tip is, and the target lies 10 units beside it. The root stays in
    // place while the tip is brought onto the target.
    whip->AdaptToHit(lash, in, T, out);
    EXPECT_EQ(out[0], in[0]);
    ExpectNear(out[3], V3D(10.0f, 0.0f, 80.0f));
    ExpectNear(whip->precHitPos, V3D(10.0f, 0.0f, 80.0f));
    // Farther than the chain reaches without adaption: every point shifts by G - T.
    lash->WhipNoAdaptionDist = 200;
    // The target is about 80.6 units away, well inside 200. The points now keep their shape: (0,
    // 0, 20) becomes (10, 0, 20).
    whip->AdaptToHit(lash, in, T, out);
    for (int k = 1; k < 4; ++k)
        ExpectNear(out[k], in[k] + V3D(10.0f, 0.0f, 0.0f));
    // A new target clears the offset; the same one keeps it.
    whip->deltaHitPos = V3D(1, 2, 3);
    whip->SetTarget(target);
    EXPECT_EQ(whip->deltaHitPos, V3D(1, 2, 3));
    whip->SetTarget(Victim("T2", V3D()));
    EXPECT_EQ(whip->deltaHitPos, V3D());
}

TEST_F(WhipTest, EachEntityIsReportedOncePerStepAndARestartTestsAgain) {
    Victim("V", V3D(0.0f, 0.0f, 50.0f));
    Events({-0.5f, 0.0f, 0.5f, 1.5f});
    ASSERT_TRUE(w->GetActCtrl()->PlayActionPtr(lash, true, 1.0f));
    // The event at time 0 only opens the first pair. A sweep needs both of its events to be
    // passed, so nothing can be reported yet.
    whip->Step(Frame(0.0f), 0.1f);
    EXPECT_TRUE(Hits().empty());
    // Two event pairs sweep over the victim in one step: one report, from the first pair.
    whip->Step(Frame(0.25f), 0.1f);
    ASSERT_EQ(Hits().size(), 1u);
    EXPECT_EQ(Hits()[0].tested, "V");
    // Time and values come from the event that opens the pair, here the one at 0.
    EXPECT_FLOAT_EQ(Hits()[0].time, 0.0f);
    const int expected[5] = {1, 2, 3, 4, 5};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(Hits()[0].values[k], expected[k]);
    // The last pair misses; a later step of the same play reports nothing again.
    whip->Step(Frame(0.35f), 0.1f);
    EXPECT_EQ(Hits().size(), 1u);
    // The animation went back: the events are tested from the first one.
    whip->Step(Frame(0.05f), 0.1f);
    // 0.15 passes only the first pair and 0.25 the second, each in a step of its own. The victim
    // is therefore reported twice: the limit holds for a step, not for the whole play.
    whip->Step(Frame(0.15f), 0.1f);
    EXPECT_EQ(Hits().size(), 2u);
    whip->Step(Frame(0.25f), 0.1f);
    EXPECT_EQ(Hits().size(), 3u);
    EXPECT_FLOAT_EQ(Hits()[2].time, 0.1f);
    // The list of entities hit is empty again after each step; otherwise the second report above
    // would have been suppressed.
    EXPECT_EQ(whip->GetHitCount(), 0u);
}

TEST_F(WhipTest, CheckWidthTestsMovedCopiesAndTheSweptTriangleAboveForty) {
    struct {
        // Width 0 tests the chain itself. Width 10 tests only copies moved in y, so a box at 10 is
        // hit and one at 0 is missed. Above 40 the gap between the copies is covered by testing
        // the unmoved triangle too, so both heights are hit.
        float width, boxY;
        bool hit;
    } cases[] = {{0, 0, true}, {0, 10, false}, {10, 10, true}, {10, 0, false}, {50, 0, true}, {50, 50, true}};
    Events({-0.5f, 0.5f});
    cEntity* v = Victim("V", V3D());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " box at " << c.boxY);
        v->SetPosition(V3D(0.0f, c.boxY, 50.0f));
        world->GetCollisionGrid().Update(v, nullptr);
        lash->CheckWidth = c.width;
        Hits().clear();
        // Tests the pair that starts at event 0 directly, without a step deciding whether its time
        // has come.
        whip->TestHitEvent(lash, 0, &whip->OnHitHandler(), false);
        EXPECT_EQ(Hits().size(), c.hit ? 1u : 0u);
        whip->Step(Frame(0.0f), 0.0f); // empties the step's hit list
    }
}

TEST_F(WhipTest, TheStepRunsOnlyForWhipActionsAndNeedsItsNodes) {
    // The class uses a whip, but the whip action is not playing yet.
    EXPECT_FALSE(UpdateWalkCharWhip(w, 0.1f));
    ASSERT_TRUE(w->GetActCtrl()->PlayActionPtr(lash, true, 1.0f));
    // The step counts as run even though the nodes are missing; the log line is the only sign of
    // it.
    EXPECT_TRUE(UpdateWalkCharWhip(w, 0.1f));
    EXPECT_EQ(CountLines("missing node in W (bUseWhip = true)"), 1);
    // The class flag wins over the action, which is still playing.
    cls->UseWhip = 0;
    EXPECT_FALSE(UpdateWalkCharWhip(w, 0.1f));
}

TEST_F(WhipTest, ChainPointCountIsClampedAndOnePointSweepsNothing) {
    Victim("V", V3D(0.0f, 0.0f, 50.0f));
    Events({-0.5f, 0.5f});
    lash->WhipControlPoints = 6;
    whip->Step(Frame(0.05f), 0.1f);
    // A whip has four points at most, so 6 is cut to 4 and logged.
    EXPECT_EQ(whip->nUsedPoints, 4);
    EXPECT_EQ(CountLines("WARNING : whip action Lash has 6 control points"), 1);
    lash->WhipControlPoints = 1;
    // One point spans no segment to sweep. Going from 0 to 0.2 passes both events, and the chain
    // would cross the victim. The second round shows that the warning is logged once, not per
    // play.
    whip->Step(Frame(0.0f), 0.1f);
    whip->Step(Frame(0.2f), 0.1f);
    whip->Step(Frame(0.0f), 0.1f);
    whip->Step(Frame(0.2f), 0.1f);
    EXPECT_TRUE(Hits().empty());
    EXPECT_EQ(CountLines("WARNING : whip action Lash has one control point"), 1);
}

TEST_F(WhipTest, TipVelocityIsZeroWhileTheClockIsPaused) {
    sWhipFrame f = Frame(0.0f);
    // The first step gives the tip a previous position to measure from.
    whip->Step(f, 0.1f);
    f.animated[3] = f.animated[3] + V3D(10.0f, 0.0f, 0.0f);
    world->GetTimer().SetSpeed(2.0f);
    whip->Step(f, 0.1f);
    ExpectNear(whip->velocity, V3D(0.25f, 0.0f, 0.0f));
    world->GetTimer().Pause();
    f.animated[3] = f.animated[3] + V3D(10.0f, 0.0f, 0.0f);
    whip->Step(f, 0.1f);
    // The tip moved by another 10 units, yet the velocity is cleared rather than kept from the
    // step before.
    EXPECT_EQ(whip->velocity, V3D());
}

TEST_F(WhipTest, MembersRefuseNonEntitiesAndTestPreHitsReportsNames) {
    cBaseScriptType* v = Victim("V", V3D(0.0f, 0.0f, 50.0f));
    // A script object, but not an entity. Both members refuse it and leave the target as it was,
    // whereas null is accepted and clears the target.
    cBaseScriptType* notEntity = w->GetWeaponCtrl();
    EXPECT_FALSE(whip->AccessObject("oTarget", &notEntity, true));
    EXPECT_FALSE(whip->AccessObject("oAttached", &notEntity, true));
    EXPECT_EQ(whip->GetTarget(), nullptr);
    EXPECT_TRUE(whip->AccessObject("oTarget", &v, true));
    EXPECT_EQ(whip->GetTarget(), v);
    cBaseScriptType* none = nullptr;
    EXPECT_TRUE(whip->AccessObject("oTarget", &none, true));
    EXPECT_EQ(whip->GetTarget(), nullptr);
    const char* name = "!TWhipHit";
    EXPECT_TRUE(whip->AccessString("OnWallCollide", &name, true));
    // Cleared first, so the text read back can only come from the handler.
    name = nullptr;
    EXPECT_TRUE(whip->AccessString("OnWallCollide", &name, false));
    EXPECT_STREQ(name, "!TWhipHit");
    EXPECT_STREQ(whip->GetTypeName(), "Generic");

    Events({-0.5f, 0.5f, 1.5f});
    ASSERT_TRUE(cls->OnPreHit.SetFunc("!TWhipPreHit"));
    // The call below names no action, so the lash has to be playing.
    ASSERT_TRUE(w->GetActCtrl()->PlayActionPtr(lash, true, 1.0f));
    EXPECT_EQ(whip->CallFunction("TestPreHits", nullptr, nullptr), 1); // asks whether it exists
    EXPECT_TRUE(PreHits().empty());
    // An empty argument list makes it a real call; a null list is just the question.
    sArgCollection noArgs{};
    EXPECT_EQ(whip->CallFunction("TestPreHits", &noArgs, nullptr), 0);
    ASSERT_EQ(PreHits().size(), 1u);
    EXPECT_EQ(PreHits()[0], "W>V");
    // Pre-hits go to the class's handler alone, and both event pairs together report the victim
    // once.
    EXPECT_TRUE(Hits().empty());
}
