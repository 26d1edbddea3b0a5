// The class's camera record: degrees in scripts, the field-of-view range,
// the aliases of the distance, centre components, and the distance the
// follow camera gets.
#include "ActionsTestUtil.h"

#include "Actions/ActCtrl.h"

namespace {
// The start value -1 is what comes back if the access fails, since EXPECT_TRUE lets the test run
// on.
double Get(cActClass* c, const char* name) {
    double v = -1.0;
    EXPECT_TRUE(c->AccessFloat(name, &v, false)) << name;
    return v;
}
// The same accessor as in Get; the last argument turns the read into a write.
void Set(cActClass* c, const char* name, double v) {
    EXPECT_TRUE(c->AccessFloat(name, &v, true)) << name;
}
} // namespace

TEST_F(ActionsTest, CameraRecordNamesDegreesAndRange) {
    cActClass* c = NewClass("Cam", false);
    // Scripts give degrees and the field holds radians: 60 * pi / 180 = 1.0472. The read back also
    // uses another spelling of the name, so case must not matter.
    Set(c, "FOV", 60.0);
    EXPECT_NEAR(c->Camera.FOV, 1.0472f, 1e-4f);
    EXPECT_NEAR(Get(c, "fov"), 60.0, 1e-3);
    Set(c, "MinFOV", 100.0);
    EXPECT_NEAR(c->Camera.FOVRange * 57.29578f, 20.0f, 1e-3f);
    // 80 lies 20 degrees above the FOV of 60. The range is held in radians too, hence the factor
    // 57.29578.
    Set(c, "MaxFOV", 80.0);
    EXPECT_NEAR(c->Camera.FOVRange * 57.29578f, 20.0f, 1e-3f);
    // One write shows under two other names, so all three share a single value.
    Set(c, "HSpeed", 350.0);
    EXPECT_EQ(Get(c, "CamDist"), 350.0);
    EXPECT_EQ(Get(c, "VSpeed"), 350.0);
    Set(c, "CenterAimZ", 7.0);
    EXPECT_EQ(c->CenterAim.x, 0.0f);
    EXPECT_EQ(c->CenterAim.z, 7.0f);
    EXPECT_EQ(c->Center3Aim.z, 0.0f);
    double v = 0;
    // The name must end after the component letter; a match on the beginning alone would accept
    // this one.
    EXPECT_FALSE(c->AccessFloat("CenterAimZZ", &v, true));
    cActClassFP* fp = c->GetFirstPersonData();
    // A second request must return the same record, or values written through the first pointer
    // would be lost.
    EXPECT_EQ(fp, c->GetFirstPersonData());
    double x = 90, y = 0, z = 0;
    fp->AccessVector3("deltaAng", &x, &y, &z, true);
    EXPECT_NEAR(fp->deltaAng.x, 1.5708f, 1e-4f);
}

TEST_F(ActionsTest, CameraDistanceFollowsTheCharacterState) {
    cActClass* c = NewClass("Cam", false);
    c->Camera.CamNearDist = 100.0f;
    c->Camera.CamDist = 200.0f;
    c->Camera.CamFarDist = 300.0f;
    cActionMove* relax = c->CreateAction("Relax");
    // The controller is built on this class, and the forced distance set on this action later
    // reaches the camera through it.
    c->DefAction = relax;
    cActCtrl ctrl(nullptr, c);
    struct Case {
        bool fps, aiming;
        int zoom;
        bool falling;
        const char* prefix;
        float forced, want;
    } cases[] = {
        {false, false, -1, false, "", -1, 200}, {false, false, -1, false, "Gun", -1, 100},
        {false, false, -1, true, "", -1, 300},  {false, false, -1, true, "Gun", -1, 200},
        {true, false, -1, false, "", -1, 0},    {false, true, 0, false, "", -1, 0},
        {false, true, -1, false, "", -1, 200},  {true, false, -1, false, "", 450, 450},
    };
    // Without a prefix the distance is 200, with "Gun" 100, and falling moves each one step out,
    // to 300 and 200. First person gives 0, as does aiming at zoom level 0, while level -1 leaves
    // 200. A forced distance of 450 wins even over first person; -1 means none is forced.
    for (const Case& k : cases) {
        relax->ForceCameraDist = k.forced;
        sCameraCharacterState s;
        s.ctrl = &ctrl;
        s.firstPerson = k.fps;
        s.aiming = k.aiming;
        s.zoomLevel = k.zoom;
        s.falling = k.falling;
        s.actionPrefix = k.prefix;
        s.fovFactor = 0.5f;
        sFollowCameraValues out;
        c->Camera.ApplyToCamera(s, &out);
        EXPECT_EQ(out.distance, k.want) << k.fps << k.aiming << k.falling << k.prefix;
        EXPECT_NEAR(out.fov, c->Camera.FOV * 0.5f, 1e-6f);
    }
}
