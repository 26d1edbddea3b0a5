// Fixed cameras and the follow camera's fixed mode: the base's members and
// view, the fixed-view camera's modes and path text, and the switching,
// look-point framing and focus of a follow camera that looks through them.
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/Camera/CameraVars.h"
#include "Entities/Camera/FixedCamera.h"
#include "Entities/ObjEntity.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Gvar/Gvar.h"
#include "World/WorldTestUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

const float kFixedPi = 3.14159265358979f;

// Tests change the global camera values that CamV() returns, so the fixture copies them after the
// base has set up the world and puts them back before the base tears it down. A test may therefore
// set CamV() fields freely without affecting the next one.
class FixedCamTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        saved = CamV();
    }
    void TearDown() override {
        CamV() = saved;
        WorldTest::TearDown();
    }
    // The cast is unchecked: it relies on the FixCam type making a cFixedViewCameraEntity. The
    // world creates the entity, and callers keep a plain pointer that they don't delete.
    cFixedViewCameraEntity* Fix(const char* name, const V3D& at = V3D()) {
        return static_cast<cFixedViewCameraEntity*>(world->CreateEntity(name, at.x, at.y, at.z, EntityType::FixCam));
    }
    // Reads a member by name, as a script would; the last argument is false to read and true to
    // write. A failed read is recorded, yet the test goes on with 0. Script units apply, so an
    // angle such as Fov comes back in degrees while the C++ field holds radians.
    double Float(cEntity* e, const char* member) {
        double v = 0;
        EXPECT_TRUE(e->AccessFloat(member, &v, false)) << member;
        return v;
    }
    V3D Vector(cEntity* e, const char* member) {
        double x = 0, y = 0, z = 0;
        EXPECT_TRUE(e->AccessVector3(member, &x, &y, &z, false)) << member;
        return V3D(float(x), float(y), float(z));
    }
    // Unlike the readers above, this doesn't check the result itself but returns it, because
    // several tests need the write to be refused.
    bool SetVector(cEntity* e, const char* member, const V3D& v) {
        double x = v.x, y = v.y, z = v.z;
        return e->AccessVector3(member, &x, &y, &z, true);
    }
    // Returns a copy of the text, so a later write or read of the same member can't change a
    // string that a test is still comparing.
    std::string Text(cEntity* e, const char* member) {
        const char* t = nullptr;
        EXPECT_TRUE(e->AccessString(member, &t, false)) << member;
        return t ? t : "";
    }
    bool SetText(cEntity* e, const char* member, const char* text) { return e->AccessString(member, &text, true); }
    // The target point of a camera without a player: on LineEnd (TestFixedCameraPos 0).
    void TargetOnLineEnd() { CamV().TestFixedCameraPos = 0.0f; }
    CameraVars saved;
};

// Compares component by component, not by distance. A tolerance of 0 asks for exact equality,
// which the tests use where a value must be passed through without arithmetic.
void ExpectNear(const V3D& a, const V3D& b, float tolerance, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Fixed camera base ---------------------------------------------------------------------

TEST_F(FixedCamTest, BaseMembersStartAsDocumentedAndRefuseBadInput) {
    cFixedViewCameraEntity* cam = Fix("Cam");
    EXPECT_EQ(cam->GetCollisionMask(), 32u);
    EXPECT_NEAR(Float(cam, "Fov"), 90.0, 1e-4);
    double sixty = 60;
    ASSERT_TRUE(cam->AccessFloat("Fov", &sixty, true));
    // The script value is converted on the way in: 60 degrees is stored as pi / 3 radians.
    EXPECT_NEAR(cam->Fov, kFixedPi / 3, 1e-6);
    // This vector mixes units: x and y are angles shown in degrees, while z is a distance passed
    // through unchanged. Writing (10, 20, 30) therefore stores 20 * pi / 180 in AngYTolerance but
    // a plain 30 in DistTolerance.
    ExpectNear(Vector(cam, "Tolerance"), V3D(360, 360, 0), 1e-3f, "Tolerance");
    ASSERT_TRUE(SetVector(cam, "Tolerance", V3D(10, 20, 30)));
    EXPECT_NEAR(cam->AngYTolerance, 20 * kFixedPi / 180, 1e-6);
    EXPECT_EQ(cam->DistTolerance, 30.0f);
    ExpectNear(Vector(cam, "InterpolationRange"), V3D(0, 1, 0), 0, "InterpolationRange");
    EXPECT_EQ(Text(cam, "SectorPreset"), "default");
    const std::string longName(300, 'p');
    // An overlong name is accepted and cut, not refused: the write returns true, and of the 300
    // characters the first 255 are kept.
    ASSERT_TRUE(SetText(cam, "SectorPreset", longName.c_str()));
    EXPECT_EQ(Text(cam, "SectorPreset"), std::string(255, 'p'));
    // Unset Eyefinity values read as NaN.
    EXPECT_TRUE(std::isnan(Float(cam, "EF_Fov")));
    EXPECT_TRUE(std::isnan(Vector(cam, "EF_Pos").x));
    EXPECT_TRUE(std::isnan(Vector(cam, "EF_DeltaView").y));
    // Bad numbers and unknown modes change nothing.
    double bad = INFINITY;
    EXPECT_FALSE(cam->AccessFloat("Near", &bad, true));
    // One NaN component is enough to refuse the whole vector, even though x and z are valid here.
    EXPECT_FALSE(SetVector(cam, "LineStart", V3D(0, NAN, 0)));
    EXPECT_FALSE(SetText(cam, "CameraMode", "orbit"));
    EXPECT_EQ(Text(cam, "CameraMode"), "point");
    // Three writes were refused above (Near, LineStart and CameraMode), and at least that many
    // warnings must name the camera.
    EXPECT_GE(CountLines("WARNING : 'Cam'"), 3);
    // A fixed camera is not a view's camera.
    EXPECT_EQ(world->SetCamera(0, "Cam"), 2);
    EXPECT_TRUE(cam->IsTypeName("FxCm"));
    EXPECT_TRUE(cam->IsTypeHash(EntityType::FxCm));
}

// The target point sits on LineEnd, so moving LineEnd moves what the camera looks at. The two
// flags are tried in all four combinations: bFixedDelta holds the yaw at DeltaView, and
// bFixedDeltaJump holds the pitch there.
TEST_F(FixedCamTest, ViewAnglesFollowTheTargetUnlessTheFlagsHoldThem) {
    TargetOnLineEnd();
    cFixedViewCameraEntity* cam = Fix("Cam", V3D(0, 100, 0));
    cam->DeltaView = V3D(0.1f, 0.2f, 0.3f);
    struct Case {
        bool fixedDelta, fixedJump;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fixedDelta) + std::to_string(c.fixedJump));
        cam->bFixedDelta = c.fixedDelta;
        cam->bFixedDeltaJump = c.fixedJump;
        FixedCameraView low, high;
        cam->LineEnd = V3D(500, 0, 500);
        cam->GetView(&low);
        cam->LineEnd = V3D(500, 400, 500); // the target jumps
        cam->GetView(&high);
        // From (0, 100, 0) to a target at x 500, z 500 the yaw is atan2(500, 500) = pi / 4, and
        // DeltaView adds 0.2. Raising the target alters its y alone, so the low and high views
        // must share this yaw.
        const float yaw = kFixedPi / 4 + 0.2f;
        EXPECT_NEAR(low.angles.y, c.fixedDelta ? 0.2f : yaw, 1e-5);
        EXPECT_NEAR(high.angles.y, low.angles.y, 1e-5);
        // Roll comes from DeltaView in every combination; the target has no influence on it.
        EXPECT_NEAR(high.angles.z, 0.3f, 1e-6);
        if (c.fixedJump) {
            EXPECT_NEAR(low.angles.x, 0.1f, 1e-6);
            EXPECT_NEAR(high.angles.x, 0.1f, 1e-6);
        } else {
            // Looking down at the low target, up at the high one.
            EXPECT_GT(low.angles.x, 0.1f);
            EXPECT_LT(high.angles.x, 0.1f);
        }
        ExpectNear(low.position, V3D(0, 100, 0), 0);
        EXPECT_EQ(low.fov, cam->Fov);
    }
}

// Fixed-view camera: path text and points -------------------------------------------------

TEST_F(FixedCamTest, PathTextsGivePointsOrFailAtTheFirstBadLine) {
    // A line is either a bare position or "curve!angles|position", with angles in degrees. The
    // first line settles which form the rest must have. The point count follows the number of
    // lines even when parsing stops early, and points that were not reached read as zero.
    cFixedViewCameraEntity* cam = Fix("Cam");
    struct Case {
        const char* text;
        bool ok;
        int points;
        V3D pos0, pos1, curve0, ang0;
    } cases[] = {
        {"1,2,3\n4,5,6", true, 2, V3D(1, 2, 3), V3D(4, 5, 6), V3D(), V3D()},
        {"0.5,0,1!0,90,0|1,2,3\n0,0,0!0,0,0|4,5,6", true, 2, V3D(1, 2, 3), V3D(4, 5, 6), V3D(0, 0, 1),
         V3D(0, kFixedPi / 2, 0)},
        // "|" in the first line only: the second line fails, the first point stays.
        {"0,10,0|1,2,3\n4,5,6", false, 2, V3D(1, 2, 3), V3D(), V3D(), V3D(0, 10 * kFixedPi / 180, 0)},
        {"1,2\n4,5,6", false, 2, V3D(), V3D(), V3D(), V3D()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The log is emptied for each case so that the count below covers this SetPath call alone.
        // A bad text gives exactly one error, because parsing stops at the first line it can't
        // read.
        lines.clear();
        EXPECT_EQ(cam->SetPath(c.text), c.ok);
        EXPECT_EQ(CountLines("Error in cFixedViewCameraEntity::SetPath:\n  invalid string: '"), c.ok ? 0 : 1);
        ASSERT_EQ(cam->GetPathCount(), c.points);
        V3D p0, p1, c0, a0;
        cam->GetPathPoint(0, &p0);
        cam->GetPathPoint(1, &p1);
        cam->GetPathCurve(0, &c0);
        cam->GetPathAngles(0, &a0);
        ExpectNear(p0, c.pos0, 1e-5f, "point 0");
        ExpectNear(p1, c.pos1, 1e-5f, "point 1");
        ExpectNear(c0, c.curve0, 1e-6f, "curve 0");
        ExpectNear(a0, c.ang0, 1e-5f, "angles 0");
    }
    lines.clear();
    // Empty text is refused before the path is touched, with its own message. The two points left
    // by the last case are therefore still there.
    EXPECT_FALSE(cam->SetPath(""));
    EXPECT_EQ(CountLines("Error in cFixedViewCameraEntity::SetPath:\n  invalid string\n"), 1);
    EXPECT_EQ(cam->GetPathCount(), 2); // unchanged
}

TEST_F(FixedCamTest, PathTextReadBackGivesTheSamePoints) {
    cFixedViewCameraEntity* cam = Fix("Cam");
    ASSERT_TRUE(cam->SetPath("0,0,0!0,15.5,0|10.126,20,-30\n0.3,0.4,0.5!5,0,-2|100,0,0\n0,0,0!0,0,0|100,0,250.333"));
    const std::string text = Text(cam, "Path");
    // Output uses the long form with two decimals, so 10.126 is written as 10.13. This rounding
    // sets the tolerances below: half of the last decimal, 0.005, for positions and curves, and
    // the same amount in degrees, converted to radians, for angles.
    EXPECT_EQ(text.substr(0, text.find('\n')), "0.00,0.00,0.00!0.00,15.50,0.00|10.13,20.00,-30.00");
    cFixedViewCameraEntity* copy = Fix("Copy");
    ASSERT_TRUE(SetText(copy, "Path", text.c_str()));
    ASSERT_EQ(copy->GetPathCount(), 3);
    for (int i = 0; i < 3; ++i) {
        V3D a, b;
        cam->GetPathPoint(i, &a);
        copy->GetPathPoint(i, &b);
        ExpectNear(a, b, 0.005f, "position");
        cam->GetPathAngles(i, &a);
        copy->GetPathAngles(i, &b);
        ExpectNear(a, b, 0.005f * kFixedPi / 180, "angles");
        cam->GetPathCurve(i, &a);
        copy->GetPathCurve(i, &b);
        ExpectNear(a, b, 0.005f, "curve");
    }
    // No length limit: forty points read back whole.
    std::string longPath;
    for (int i = 0; i < 40; ++i)
        longPath += (i ? "\n" : "") + std::to_string(i * 100) + ",250,-1000";
    // Guards the test itself: unless the text exceeds 511 characters, the round trip would prove
    // nothing about long paths.
    ASSERT_GT(longPath.size(), 511u);
    ASSERT_TRUE(SetText(copy, "Path", longPath.c_str()));
    const std::string back = Text(copy, "Path");
    // The text read back is longer than the text written, since each short line returns with its
    // curve, its angles and two decimals. More than 40 characters for each of the 40 points shows
    // that nothing was cut off.
    EXPECT_GT(back.size(), 40u * 40u);
    ASSERT_TRUE(SetText(cam, "Path", back.c_str()));
    V3D last;
    ASSERT_TRUE(cam->GetPathPoint(39, &last));
    // Whole numbers survive the two-decimal text exactly, hence the zero tolerance. Point 39 is at
    // x = 39 * 100.
    ExpectNear(last, V3D(3900, 250, -1000), 0, "last point");
    cam->SetPathCount(0);
    EXPECT_EQ(Text(cam, "Path"), "");
}

// The members are named by a prefix and a two-digit index that counts from 0, so Path01 is the
// second point. Like other script angles, PAng takes degrees. The index must be below nPath.
TEST_F(FixedCamTest, IndexedPointMembersStayInsideThePath) {
    cFixedViewCameraEntity* cam = Fix("Cam");
    int n = 3;
    ASSERT_TRUE(cam->AccessInt("nPath", &n, true));
    ASSERT_TRUE(SetVector(cam, "Path01", V3D(1, 2, 3)));
    ASSERT_TRUE(SetVector(cam, "PAng02", V3D(0, 90, 0)));
    ExpectNear(Vector(cam, "Path01"), V3D(1, 2, 3), 0);
    V3D a;
    cam->GetPathAngles(2, &a);
    EXPECT_NEAR(a.y, kFixedPi / 2, 1e-6);
    // The curve clamps: the middle point's y against point 0's x, its x against point 2's y.
    ASSERT_TRUE(SetVector(cam, "PCurve01", V3D(1.5f, -1, 7)));
    // The first two values are rounding amounts held within 0 to 1, so 1.5 becomes 1 and -1
    // becomes 0. The third value, 7, is not limited.
    ExpectNear(Vector(cam, "PCurve01"), V3D(1, 0, 7), 0);
    ASSERT_TRUE(SetVector(cam, "PCurve00", V3D(0.5f, 0.5f, 1)));
    // At the first point of the path both rounding amounts come back as 0, although 0.5 lies
    // within the range; z is kept.
    ExpectNear(Vector(cam, "PCurve00"), V3D(0, 0, 1), 0);
    lines.clear();
    // The first two names have an index beyond the three points; the others are malformed, with
    // one digit, three digits or a letter. All must be refused, and not silently applied to some
    // nearby point.
    for (const char* name : {"Path03", "PAng99", "Path1", "Path001", "PCurve0x"})
        EXPECT_FALSE(SetVector(cam, name, V3D(9, 9, 9))) << name;
    EXPECT_EQ(CountLines("WARNING : 'Cam' Path03: no such point"), 1);
    EXPECT_FALSE(cam->SetPathPoint(3, V3D()));
    EXPECT_FALSE(cam->SetPathCurve(-1, V3D()));
    int negative = -1;
    EXPECT_FALSE(cam->AccessInt("nPath", &negative, true));
    EXPECT_EQ(cam->GetPathCount(), 3);
}

// Fixed-view camera: modes ------------------------------------------------------------------

TEST_F(FixedCamTest, EaseCurveAndItsInverse) {
    // The curve is 2u² up to the middle and its mirror image above, so 0.25 gives 2 * 0.0625 =
    // 0.125 and 0.75 gives 1 - 0.125 = 0.875. The last check in the loop feeds in values that are
    // not in the eased table, so the inverse is tested between them as well.
    const float u[] = {0, 0.25f, 0.5f, 0.75f, 1};
    const float eased[] = {0, 0.125f, 0.5f, 0.875f, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(EaseInOutQuad(u[i]), eased[i], 1e-6) << u[i];
        EXPECT_NEAR(EaseInOutQuadInverse(eased[i]), u[i], 1e-6) << u[i];
        EXPECT_NEAR(EaseInOutQuad(EaseInOutQuadInverse(u[i])), u[i], 1e-6) << u[i];
    }
}

// With a window from 2 to 4 seconds, progress comes from the clock and is held at the ends: time 1
// gives 0, time 3 gives 0.5 and time 5 gives 1. The target at z 700 would give 0.7 on this line,
// so any influence from it would show.
TEST_F(FixedCamTest, TimeWindowDrivesThePathWhateverTheTarget) {
    cFixedViewCameraEntity* cam = Fix("Cam");
    cam->SetPath("0,0,0\n100,0,0");
    cam->LineEnd = V3D(0, 0, 1000);
    cam->TimeInit = 2;
    cam->TimeEnd = 4;
    struct Case {
        float time, u;
    } cases[] = {{1, 0}, {3, 0.5f}, {5, 1}};
    for (const Case& c : cases) {
        // Update takes a step, not a time, so the difference from the present clock is passed. The
        // cases are in rising order to keep that step positive.
        world->GetTimer().Update(c.time - world->GetTimer().GetTime());
        V3D point;
        float t = 0;
        int k = 0;
        cam->GetPathParameter(V3D(0, 0, 700), &point, &t, &k);
        EXPECT_EQ(k, 0);
        EXPECT_NEAR(t, c.u, 1e-5) << c.time;
        ExpectNear(point, V3D(0, 0, 1000 * c.u), 1e-3f);
    }
    // Equal ends: the start of the line.
    cam->TimeEnd = 2;
    V3D point;
    float t = 0;
    int k = 0;
    cam->GetPathParameter(V3D(), &point, &t, &k);
    // The window now has zero length. Progress must come out as 0, not as the result of a division
    // by zero, even though the clock stands at 5.
    EXPECT_EQ(t, 0.0f);
}

TEST_F(FixedCamTest, ModesPlaceTheCamera) {
    cFixedViewCameraEntity* cam = Fix("Cam", V3D(7, 8, 9));
    cam->LineStart = V3D(0, 0, 0);
    cam->LineEnd = V3D(0, 0, 1000);
    cam->CameraStart = V3D(-100, 200, 0);
    cam->CameraEnd = V3D(-300, 200, 1000);
    V3D p;
    // Point mode ignores the target and returns the entity's own position.
    cam->GetCameraPosition(&p, V3D(50, 0, 300));
    ExpectNear(p, V3D(7, 8, 9), 0, "point");
    EXPECT_EQ(cam->GetPathProgress(), 1.0f);

    // Mode names match in upper or lower case. Choosing line mode also has a side effect: the
    // entity itself moves to the middle of CameraStart and CameraEnd, here (-200, 200, 500).
    ASSERT_TRUE(SetText(cam, "CameraMode", "LINE"));
    cam->GetPosition(&p);
    ExpectNear(p, V3D(-200, 200, 500), 0, "line moves the entity to the midpoint");
    // Line mode projects the target on the guide line, holds the result to its ends and takes the
    // matching point between CameraStart and CameraEnd. Dist mode then adds the target's offset
    // from the guide line: at z 0, (-100, 200, 0) plus 50 in x gives (-50, 200, 0). In cylinder
    // mode M is the midpoint (-200, 200, 500), whose horizontal distance of 200 from the line is
    // kept on the target's side.
    struct Case {
        const char* mode;
        V3D target, want;
    } cases[] = {
        {"line", V3D(50, 0, -100), V3D(-100, 200, 0)}, // beyond LineStart
        {"line", V3D(50, 0, 1200), V3D(-300, 200, 1000)},
        {"line", V3D(50, 0, 500), V3D(-200, 200, 500)},
        {"dist", V3D(50, 0, 0), V3D(-50, 200, 0)},
        {"dist", V3D(50, 0, 1000), V3D(-250, 200, 1000)},
        // On the circle through M about the guide line, on the target's side, at M's height.
        {"cylinder", V3D(50, 0, 500), V3D(200, 200, 500)},
        {"cylinder", V3D(0, 0, 500), V3D(-200, 200, 500)}, // on the line: M
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(SetText(cam, "CameraMode", c.mode));
        cam->GetCameraPosition(&p, c.target);
        ExpectNear(p, c.want, 1e-3f);
    }
    // A one-point path: the origin and no angles.
    cam->SetPath("0,0,0!0,45,0|500,500,500");
    for (const char* mode : {"path", "distpath"}) {
        SetText(cam, "CameraMode", mode);
        cam->GetCameraPosition(&p, V3D(0, 0, 500));
        ExpectNear(p, V3D(), 0, mode);
        V3D a;
        cam->GetDeltaView(&a, V3D(0, 0, 500));
        // The single point carries a yaw of 45 degrees, but with no second point to interpolate
        // towards it is ignored and the camera's own DeltaView is returned.
        ExpectNear(a, cam->DeltaView, 0, mode);
    }
}

// The target is at the origin and the camera 500 away. Limits of 0 and 50 have no effect, as the
// value must be above 50. With 300 the camera ends up 300 from the target, so a limit in effect
// draws a farther camera in.
TEST_F(FixedCamTest, MinimumDistanceAppliesAboveFifty) {
    cFixedViewCameraEntity* cam = Fix("Cam", V3D(500, 0, 0));
    for (float limit : {0.0f, 50.0f, 300.0f}) {
        cam->CameraMinDist = limit;
        V3D p;
        cam->GetCameraPosition(&p, V3D());
        ExpectNear(p, V3D(limit > 50 ? limit : 500, 0, 0), 1e-3f, "limit");
    }
}

TEST_F(FixedCamTest, CornerRoundingNeverJumps) {
    cFixedViewCameraEntity* cam = Fix("Cam");
    cam->LineStart = V3D(0, 0, 0);
    cam->LineEnd = V3D(0, 0, 1000);
    ASSERT_TRUE(cam->SetPath("0,0,0!0,0,0|0,100,0\n0.4,0.4,0!0,0,0|1000,100,0\n0,0,0!0,0,0|1000,100,1000"));
    ASSERT_TRUE(SetText(cam, "CameraMode", "path"));
    V3D corner;
    cam->GetPathCurve(1, &corner);
    // SetPath may clamp curve values, so this makes sure that some rounding is left at the corner;
    // with none, the rest would test a sharp bend.
    ASSERT_GT(corner.x, 0.0f);
    V3D prev;
    cam->GetCameraPosition(&prev, V3D());
    float largest = 0;
    bool cutCorner = false;
    for (int i = 1; i <= 2000; ++i) {
        V3D p;
        cam->GetCameraPosition(&p, V3D(0, 0, float(i) / 2));
        largest = std::max(largest, (p - prev).Length());
        // Near the corner the camera passes inside it.
        cutCorner = cutCorner || (p.x > 800 && p.x < 999 && p.z > 1 && p.z < 200);
        prev = p;
    }
    // 2000 samples over a path of 2000 units whose pace eases in and out: steps stay small.
    EXPECT_LT(largest, 5.0f);
    EXPECT_TRUE(cutCorner);
    ExpectNear(prev, V3D(1000, 100, 1000), 1e-2f);
}

TEST_F(FixedCamTest, PathAnglesEaseBetweenPoints) {
    cFixedViewCameraEntity* cam = Fix("Cam");
    cam->LineEnd = V3D(0, 0, 1000);
    ASSERT_TRUE(cam->SetPath("0,0,0!0,0,0|0,0,0\n0,0,0!0,90,0|0,0,100"));
    SetText(cam, "CameraMode", "path");
    V3D a;
    // The target is half way along the guide line, where the ease curve also gives one half, so
    // the yaw is half of 90 degrees. At the end it must reach the full 90.
    cam->GetDeltaView(&a, V3D(0, 0, 500));
    EXPECT_NEAR(a.y, kFixedPi / 4, 1e-5);
    cam->GetDeltaView(&a, V3D(0, 0, 1000));
    EXPECT_NEAR(a.y, kFixedPi / 2, 1e-5);
}

// The sink is a plain function pointer and can't carry any state, so what it receives has to be
// collected in a global. A test must clear the list before each drawing it wants to count.
std::vector<uint32_t> g_drawn; // colours of the debug lines (count 2) and triangles (count 3, high bit marks them)
void Drawn(const V3D*, int count, uint32_t colour) {
    g_drawn.push_back(count == 3 ? colour | 0x80000000u : colour);
}

TEST_F(FixedCamTest, DebugDrawingShowsThePyramidExceptForOffsetModesAndThePathSamples) {
    TargetOnLineEnd();
    cFixedViewCameraEntity* cam = Fix("Cam", V3D(0, 300, 0));
    cam->LineEnd = V3D(0, 0, 1000);
    cam->CameraEnd = V3D(0, 300, 1000);
    ASSERT_TRUE(cam->SetPath("0,0,0!0,0,0|0,300,0\n0.3,0.3,0!0,0,0|500,300,500\n0,0,0!0,0,0|0,300,1000"));
    struct Case {
        const char* mode;
        bool pyramid;
    } cases[] = {{"point", true}, {"line", true},      {"path", true},
                 {"dist", false}, {"distpath", false}, {"cylinder", true}};
    SetDebugPrimitiveSink(&Drawn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(SetText(cam, "CameraMode", c.mode));
        // Cleared after the mode is set and just before drawing, so the counts belong to this one
        // DebugRender call.
        g_drawn.clear();
        cam->DebugRender();
        const auto n = [](uint32_t colour) { return std::count(g_drawn.begin(), g_drawn.end(), colour); };
        // The high bit in this value is the triangle mark that Drawn adds, so lines can't be
        // counted here by mistake.
        EXPECT_EQ(n(0xC0000000u), c.pyramid ? 2 : 0); // the two dark triangles over the pyramid's base
        if (std::string(c.mode) == "path") {
            // Both sample colours are added together: three path points make two segments, and 2 *
            // 20 = 40.
            EXPECT_EQ(n(0xFF0000) + n(0x800000), 40); // twenty samples on each of the two segments
        }
    }
    SetDebugPrimitiveSink(nullptr);
}

// Follow camera: fixed mode -----------------------------------------------------------------

// The camera treats it as a walking character; the tests' player.
class FixedWalker : public cObjEntity {
public:
    using cObjEntity::cObjEntity;
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::WalkChar || cObjEntity::IsTypeHash(hash);
    }
    int GetTeam() const override { return 0; }
};

// A hostile walking character on the world's walking list.
class Hostile : public cWithLifeEntity {
public:
    Hostile(const char* name, float x, float y, float z) : cWithLifeEntity(name, x, y, z) {
        // The list node is part of the entity, so it must point back to its owner before it is
        // linked; whoever walks the list reaches the entity through this pointer.
        walk.element = this;
        SetLife(100);
        if (cWorld* w = GetWorld())
            w->LinkWalking(&walk);
    }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::WalkChar || cWithLifeEntity::IsTypeHash(hash);
    }
    int GetTeam() const override { return 4; }
    cLinkNode walk;
};

class FixedModeTest : public FixedCamTest {
protected:
    void SetUp() override {
        FixedCamTest::SetUp();
        // Just the entity called "Hero" counts as a player, with index 0; strcmp returns non-zero
        // for other names, and they get -1. Both services are installed before the hero and the
        // camera are created.
        WorldServices().playerIndex = [](cEntity* e) { return std::strcmp(e->GetName(), "Hero") ? -1 : 0; };
        // The cast is unchecked and is correct for Hostile entities alone, so a test must not let
        // another kind of entity reach this service.
        WorldServices().walkingLink = [](cEntity* e) { return &static_cast<Hostile*>(e)->walk; };
        hero = new FixedWalker("Hero", 0, 0, 0);
        cam = static_cast<cFollowCamEntity*>(world->CreateEntity("Eye", 0, 0, 0, EntityType::FCam));
        cam->SetTarget(hero);
        // Puts the clock past the first 0.1 s, during which adopting a camera is a cut. Tests that
        // want a cut set the time back to 0.05 first.
        Time(0.5f);
    }
    // Jumps to an absolute time without updating the hero or the camera, whereas Step advances the
    // clock and runs both.
    void Time(float t) { world->GetTimer().SetTime(t); }
    // The target places the camera (copying the fixed-mode view), then the camera updates.
    void Step(float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // The clock moves first so that both updates see the new step. As the hero copies the
            // view before the camera computes its next one, a change in the camera shows on screen
            // one step later.
            world->GetTimer().Update(dt);
            hero->Update();
            cam->Update();
        }
    }
    cFixedViewCameraEntity* Soft(const char* name, int group, const V3D& at) {
        cFixedViewCameraEntity* f = Fix(name, at);
        f->SoftSwitch = group;
        return f;
    }
    FixedWalker* hero = nullptr;
    cFollowCamEntity* cam = nullptr;
};

TEST_F(FixedModeTest, AdoptingCutsAtLevelStartAndBlendsOnlyWithinASoftGroup) {
    ASSERT_TRUE(cam->IsFollowingPlayer());
    cFixedViewCameraEntity* a = Soft("A", 1, V3D(500, 0, 0));
    Time(0.05f);
    cam->SetFixedCamera(a);
    EXPECT_EQ(cam->GetBlendFactor(), 0.0f) << "cut before 0.1 s";
    EXPECT_EQ(cam->GetFixedCamera(), a);
    EXPECT_EQ(a->GetFollowCamera(), cam);
    Time(1.0f);
    // A blend needs the same non-zero group on both sides. Group 0 means no group, so even 0 to 0
    // is a cut.
    struct Case {
        int current, next;
        bool blends;
    } cases[] = {{0, 0, false}, {1, 1, true}, {1, 2, false}, {2, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " to " + std::to_string(c.next));
        int group = c.current;
        cam->GetFixedCamera()->AccessInt("SoftSwitch", &group, true);
        // Names are built from the case numbers because the switch below looks the camera up by
        // name, and cameras from earlier cases still exist.
        const std::string name = "N" + std::to_string(c.current) + std::to_string(c.next);
        cFixedViewCameraEntity* next = Soft(name.c_str(), c.next, V3D());
        cEntity* before = cam->GetFixedCamera();
        cam->SetFixedCameraByName(next->GetName());
        EXPECT_EQ(cam->GetPreviousFixedCamera(), before);
        // The factor counts down: 2 marks a blend that has just been requested, 1 shows the old
        // view in full, and 0 means there is no blend or it has finished.
        EXPECT_EQ(cam->GetBlendFactor(), c.blends ? 2.0f : 0.0f);
        Step(5.0f); // let any blend finish
    }
    // Unknown names and entities of other kinds change nothing.
    cEntity* current = cam->GetFixedCamera();
    cam->SetFixedCameraByName("Nobody");
    cam->SetFixedCamera(hero);
    EXPECT_EQ(cam->GetFixedCamera(), current);
}

TEST_F(FixedModeTest, SwitchSpeedComesFromTheCamerasOwnValues) {
    CamV().SwitchCamSpeed = 1.0f;
    // The rate is the smaller of the two cameras' positive values, so 3 and 4 give 3, and 5 and 2
    // give 2. A value of zero or less counts as unset, and if neither is set the global
    // SwitchCamSpeed of 1 applies.
    struct Case {
        float current, next, rate;
    } cases[] = {{0, 0, 1}, {3, 0, 3}, {0, 4, 4}, {3, 4, 3}, {5, 2, 2}, {-1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " " + std::to_string(c.next));
        cFixedViewCameraEntity* k = Fix("K");
        cFixedViewCameraEntity* n = Fix("N");
        k->SwitchSpeed = c.current;
        n->SwitchSpeed = c.next;
        Time(0.05f);
        cam->SetFixedCamera(k); // a cut: nothing runs
        Step(0.0f);
        cam->StartSoftSwitch(n);
        EXPECT_EQ(cam->GetSwitchRate(), c.rate);
        cam->SetFixedCameraByName("");
        Step(10.0f);
        // Deleting takes effect in the world's next update. It has to run before the next case
        // creates cameras with the same names again.
        k->Delete();
        n->Delete();
        world->Update(0.01f);
    }
    // Dropping the camera: its own value.
    cFixedViewCameraEntity* k = Fix("Alone");
    k->SwitchSpeed = 6;
    Time(0.05f);
    cam->SetFixedCamera(k);
    cam->StartSoftSwitch(nullptr);
    EXPECT_EQ(cam->GetSwitchRate(), 6.0f);
}

TEST_F(FixedModeTest, ASwitchDuringASwitchBlendsFromTheBlendedViewAtTheFastRate) {
    CamV().SwitchCamSpeed = 1.0f;
    CamV().SwitchCamFastSpeed = 3.0f;
    cFixedViewCameraEntity* a = Soft("A", 1, V3D(1000, 100, 0));
    cFixedViewCameraEntity* b = Soft("B", 1, V3D(-1000, 100, 0));
    cFixedViewCameraEntity* c = Soft("C", 1, V3D(0, 100, 1000));
    Time(0.05f);
    cam->SetFixedCamera(a);
    Step(0.1f);
    Time(1.0f);
    cam->SetFixedCamera(b);
    EXPECT_TRUE(cam->IsSwitchFromRest());
    EXPECT_EQ(cam->GetSwitchRate(), 1.0f);
    Step(0.1f); // 2 -> 1: the old view
    // At a rate of 1 this takes the factor from 1 to about 0.75, which leaves the blend part way
    // for the second switch to interrupt.
    Step(0.25f);
    const float blend = cam->GetBlendFactor();
    ASSERT_GT(blend, 0.0f);
    ASSERT_LT(blend, 1.0f);
    // A copy, because the camera's state changes during the next steps. It is the reference for
    // showing that the new blend starts from what was on screen and not from camera B.
    const V3D blended = cam->GetCamera()->position;
    cam->SetFixedCamera(c);
    EXPECT_FALSE(cam->IsSwitchFromRest());
    EXPECT_EQ(cam->GetSwitchRate(), 3.0f);
    EXPECT_EQ(cam->GetBlendFactor(), 2.0f);
    ExpectNear(cam->GetSwitchFrom().position, blended, 0, "from the blended view");
    Step(0.1f);
    ExpectNear(cam->GetCamera()->position, blended, 1e-3f, "the first frame shows where the blend was");
    Step(0.1f);
    // The step before took the factor from 2 to 1; this one runs at the fast rate, 0.1 * 3 = 0.3,
    // and leaves 0.7.
    EXPECT_NEAR(cam->GetBlendFactor(), 1.0f - 0.3f, 1e-5);
}

TEST_F(FixedModeTest, WithoutSwitchSpeedThereIsNeverABlend) {
    CamV().SwitchCamSpeed = 0.0f;
    cFixedViewCameraEntity* a = Soft("A", 1, V3D(1000, 100, 0));
    cFixedViewCameraEntity* b = Soft("B", 1, V3D(-1000, 100, 0));
    cam->SetFixedCamera(a);
    cam->SetFixedCamera(b);
    // Direct requests must not start a blend either. They also don't change the camera in use, so
    // the position below is still that of B.
    cam->StartSoftSwitch(a);
    cam->StartSoftSwitch(nullptr);
    EXPECT_EQ(cam->GetBlendFactor(), 0.0f);
    Step(0.1f, 2); // the target's placement shows the view of the step before
    ExpectNear(cam->GetCamera()->position, V3D(-1000, 100, 0), 1e-3f);
    EXPECT_TRUE(std::isfinite(cam->GetCamera()->position.x));
}

TEST_F(FixedModeTest, ALargeTurnAtBlendOneBecomesACut) {
    cFixedViewCameraEntity* a = Soft("A", 1, V3D(1000, 0, 0));
    cFixedViewCameraEntity* b = Soft("B", 1, V3D(-1000, 0, 0));
    // The cameras face the hero from opposite sides, so switching turns the view by about pi. That
    // is within a tolerance of 2 * pi but far beyond 0.5. The tolerance is read from the camera
    // being switched to.
    struct Case {
        float yawTolerance;
        bool cut;
    } cases[] = {{2 * kFixedPi, false}, {0.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yawTolerance);
        // Going back before 0.1 s makes the return to camera A a cut, so the second case doesn't
        // start with a blend away from the B of the first.
        Time(0.05f);
        cam->SetFixedCamera(a);
        Step(0.1f);
        Time(1.0f);
        b->AngYTolerance = c.yawTolerance;
        cam->SetFixedCamera(b);
        Step(0.01f); // 2 -> 1
        EXPECT_EQ(cam->GetBlendFactor(), 1.0f);
        Step(0.01f); // the cut test
        EXPECT_EQ(cam->GetBlendFactor() == 0.0f, c.cut);
        // While blending, the view has barely left A after such a short step, hence the wide
        // tolerance of 5; after a cut it must be exactly at B's place.
        ExpectNear(cam->GetCamera()->position, c.cut ? V3D(-1000, 0, 0) : V3D(1000, 0, 0), c.cut ? 1e-3f : 5.0f);
    }
}

TEST_F(FixedModeTest, EnemiesEnteringOrChangingInNumberRestartTheLockBlend) {
    cFixedViewCameraEntity* a = Fix("A", V3D(0, 300, -800));
    Time(0.05f);
    cam->SetFixedCamera(a);
    Step(0.1f);
    Step(2.0f);
    EXPECT_EQ(cam->GetLockBlend(), 1.0f);
    EXPECT_FALSE(CamV().AreEnemiesNear);
    struct Case {
        const char* name;
        V3D at;
        int count;
    } cases[] = {{"Foe1", V3D(300, 0, 0), 1}, {"Foe2", V3D(300, 0, 200), 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The constructor links the hostile into the world's walking list, which is how the camera
        // finds it, so the pointer isn't needed here.
        new Hostile(c.name, c.at.x, c.at.y, c.at.z);
        const V3D before = cam->GetLastFixedTgtPos();
        Step(0.1f);
        EXPECT_TRUE(CamV().AreEnemiesNear);
        EXPECT_EQ(CamV().NumEnemiesNear, c.count);
        // The blend went back to 0 and then rose by one per second for 0.1 s. The second hostile
        // restarts it as well, although enemies were already near.
        EXPECT_NEAR(cam->GetLockBlend(), 0.1f, 1e-5);
        // The blend starts from the look point kept before.
        EXPECT_LT((cam->GetLastFixedTgtPos() - before).Length(), 5.0f);
        Step(2.0f);
        EXPECT_EQ(cam->GetLockBlend(), 1.0f);
    }
    // Framed: half way to the centre of the hostiles, within the display distance.
    const V3D look = cam->GetLastFixedTgtPos();
    // The hostiles at (300, 0, 0) and (300, 0, 200) have their centre at (300, 0, 100), and half
    // way there from the hero is (150, 0, 50). The limits are loose and check just that the look
    // point moved towards them.
    EXPECT_GT(look.x, 50.0f);
    EXPECT_GT(look.z, 0.0f);
}

TEST_F(FixedModeTest, ADeletedFixedCameraLeavesPlainFollowing) {
    cFixedViewCameraEntity* a = Fix("A", V3D(0, 300, -800));
    cam->SetFixedCamera(a);
    EXPECT_TRUE(hero->GetFollowCamera() == cam);
    a->Delete();
    // The reference is dropped once the world has processed the deletion. From then on the camera
    // reports null and an empty name, and later steps must still give a finite position.
    world->Update(0.01f);
    EXPECT_EQ(cam->GetFixedCamera(), nullptr);
    const char* name = nullptr;
    ASSERT_TRUE(cam->AccessString("FixedCam", &name, false));
    EXPECT_STREQ(name, "");
    Step(0.1f);
    EXPECT_TRUE(std::isfinite(cam->GetCamera()->position.x));
}

TEST_F(FixedModeTest, FocusTurnsTheViewToANodeOrDoesNothing) {
    M4D head;
    head.SetIdentity();
    head.SetTranslation(V3D(0, 170, 0));
    // The hero and the statue share this model, so "Head" exists on both. The x of the result, 400
    // or 0, tells which entity the node was taken from.
    RegisterMemoryModel("Models/Test/Focus.m3d", {{"DC_Root", M4D()}, {"Head", head}});
    cObjEntity* statue = static_cast<cObjEntity*>(world->CreateEntity("Statue", 0, 0, 0, EntityType::Obj));
    statue->SetPosition(V3D(400, 0, 0));
    statue->LoadModel("Models/Test/Focus.m3d", 1, 1, 1, 1, 0);
    hero->SetPosition(V3D(0, 0, 0));
    hero->LoadModel("Models/Test/Focus.m3d", 1, 1, 1, 1, 0);
    struct Case {
        const char* text;
        V3D want;
    } cases[] = {{"ENTITY=Statue#Head", V3D(400, 170, 0)},
                 {"ENTITY=Statue", V3D(400, 0, 0)},
                 {"Head", V3D(0, 170, 0)},               // the target's own node
                 {"Hat", V3D(0, 0, 0)},                  // no such node: the target's position
                 {"ENTITY=Nobody#Head", V3D(0, 170, 0)}, // a missing entity: the target's node
                 {"ENTITY=Nobody", V3D(0, 0, 0)}};
    for (const Case& c : cases)
        ExpectNear(cam->GetFocusPoint(c.text), c.want, 1e-3f, c.text);

    CameraVars& v = CamV();
    v.CameraFixFocusNode = "ENTITY=Statue#Head";
    v.CameraFixFocusDist = 100.0f;
    v.CameraFixFocusFov = 40.0f;
    v.CameraFixFocusRoll = 10.0f;
    v.CameraFixFocusPulse = 0.0f;
    FollowCameraState s;
    s.position = V3D(0, 170, -1000);
    s.fov = 1.0f;
    v.CameraFixFocus = 0.0f;
    // With a focus weight of 0 the state must come back exactly as it was, although node,
    // distance, angle of view and roll are all set.
    FollowCameraState untouched = s;
    cam->ApplyFocus(&untouched);
    ExpectNear(untouched.position, s.position, 0);
    ExpectNear(untouched.angles, s.angles, 0);
    EXPECT_EQ(untouched.fov, 1.0f);
    v.CameraFixFocus = 1.0f;
    cam->ApplyFocus(&s);
    const V3D to = V3D(400, 170, 0) - s.position;
    EXPECT_NEAR(to.Length(), 100.0f, 1e-2); // moved up to the focus distance
    // The camera moves along its line of sight, so the direction is the same from the old and the
    // new position: 400 across and 1000 ahead. Camera and node are both at height 170, which makes
    // the pitch 0.
    EXPECT_NEAR(s.angles.y, std::atan2(400.0f, 1000.0f), 1e-4);
    EXPECT_NEAR(s.angles.x, 0.0f, 1e-4);
    EXPECT_NEAR(s.angles.z, 10 * kFixedPi / 180, 1e-5);
    EXPECT_NEAR(s.fov, 40 * kFixedPi / 180, 1e-5);
}

TEST_F(FixedModeTest, FixedModeMemberAndDroppingStartASoftSwitch) {
    cFixedViewCameraEntity* a = Fix("A", V3D(0, 300, -800));
    Time(0.05f);
    cam->SetFixedCamera(a);
    Step(0.1f);
    Time(1.0f);
    bool off = false;
    ASSERT_TRUE(cam->AccessBool("FixedMode", &off, true));
    EXPECT_EQ(cam->GetBlendFactor(), 2.0f);
    // Starts as true so that the check below fails if the read leaves the variable untouched.
    bool now = true;
    cam->AccessBool("FixedMode", &now, false);
    EXPECT_FALSE(now);
    Step(5.0f);
    bool on = true;
    cam->AccessBool("FixedMode", &on, true);
    // Lets the blend finish, so the factor of 2 found below can come only from dropping the
    // camera.
    Step(5.0f);
    cam->SetFixedCameraByName("");
    EXPECT_EQ(cam->GetFixedCamera(), nullptr);
    EXPECT_EQ(cam->GetBlendFactor(), 2.0f);
    cBaseScriptType* object = nullptr;
    ASSERT_TRUE(cam->AccessObject("oFixedCam", &object, false));
    EXPECT_EQ(object, nullptr);
}

TEST_F(FixedModeTest, EyefinityValuesReplaceOnlyThoseSetAndOnlyOnWideScreens) {
    cGvar* found = FindGvar("IsEyefinity");
    // The variable may already be registered when this test runs, so it is looked up first and
    // created only if it isn't found.
    cBGvar* wide = static_cast<cBGvar*>(found ? found : CreateGvar("IsEyefinity", "BOOL", "wide screen", 0));
    ASSERT_NE(wide, nullptr);
    cFixedViewCameraEntity* a = Fix("A", V3D(1, 2, 3));
    a->DeltaView = V3D(0.1f, 0, 0);
    double fov = 50;
    ASSERT_TRUE(a->AccessFloat("EF_Fov", &fov, true));
    cFixedViewCameraEntity* b = Fix("B", V3D(4, 5, 6));
    ASSERT_TRUE(SetVector(b, "EF_Pos", V3D(7, 8, 9)));
    // Off: the plain values stay and "EF_Path" is ignored.
    wide->SetValue(false);
    // The write reports success even though it is ignored, so a caller can't tell from the result
    // whether the path was taken over.
    EXPECT_TRUE(SetText(a, "EF_Path", "1,2,3\n4,5,6"));
    EXPECT_EQ(a->GetPathCount(), 0);
    cam->SetFixedCamera(b);
    ExpectNear(Vector(b, "Pos"), V3D(4, 5, 6), 0, "off");
    wide->SetValue(true);
    EXPECT_TRUE(SetText(a, "EF_Path", "1,2,3\n4,5,6"));
    EXPECT_EQ(a->GetPathCount(), 2);
    // Adopting the camera is the moment when its Eyefinity values replace the plain ones. Here the
    // angle of view alone was set, so position and DeltaView must stay; for B it is the reverse,
    // and its Fov keeps the default 90 degrees.
    cam->SetFixedCamera(a);
    EXPECT_NEAR(a->Fov, 50 * kFixedPi / 180, 1e-6);
    ExpectNear(Vector(a, "Pos"), V3D(1, 2, 3), 0, "unset position");
    ExpectNear(a->DeltaView, V3D(0.1f, 0, 0), 0, "unset delta view");
    cam->SetFixedCamera(b);
    ExpectNear(Vector(b, "Pos"), V3D(7, 8, 9), 0, "set position");
    EXPECT_NEAR(b->Fov, kFixedPi / 2, 1e-6);
    // The variable is global and outlives this test, so it is switched off again for the tests
    // that follow.
    wide->SetValue(false);
}

} // namespace
