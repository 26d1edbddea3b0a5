// The camera path: waypoint members, the flight's easing curves and angles,
// the end callback, the capacity and count guards, and the flights that
// "CreatePathAI" builds, direct or over a searched path.
#include "Engine3d/Engine/LevelWorld.h"
#include "Entities/Camera/CamPath.h"
#include "Entities/Camera/CameraHooks.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "World/WorldTestUtil.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

const float kPi = 3.14159265358979f;

std::vector<std::string> g_ends;
// The argument arrives as a 4-byte length followed by that many bytes. Going through c_str() cuts
// the text at its first null, so a terminator counted in the length does not spoil the comparison
// with "Fly".
void RecordEnd(cAbstractFile* args) {
    uint32_t n = 0;
    args->Read(&n, 4);
    std::string name(n, '\0');
    args->Read(&name[0], int(n));
    g_ends.push_back(name.c_str());
}
// Registers the callback while globals are being constructed, before any test runs. The entry is a
// member of a global, so it lasts as long as the tests do.
struct Natives {
    NativeScriptFuncEntry end;
    Natives() { RegisterNativeScriptFunc(&end, "TestPathEnd", &RecordEnd); }
} g_natives;

// A wall across z = 500: segments that cross it are blocked.
bool Wall(const V3D& a, const V3D& b, V3D* point, sWorldLineHit*, unsigned) {
    // Signed distances from the plane: their product is negative only when the ends lie on
    // opposite sides. From z 0 to z 8000 it is -500 * 7500, blocked; an end exactly on the wall
    // gives 0 and counts as free.
    const float da = a.z - 500.0f, db = b.z - 500.0f;
    if (point)
        *point = b;
    return da * db < 0.0f;
}

std::vector<V3D> g_path;
// Hands out a copy of g_path in place of a search; an empty list means that no path was found.
bool InstalledPath(const V3D&, const V3D&, std::vector<V3D>* points) {
    *points = g_path;
    return !g_path.empty();
}

class CamPathTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        g_ends.clear();
        g_path.clear();
        path = static_cast<cCamPathEntity*>(world->CreateEntity("Fly", 0, 0, 0, kCamPathTypeHash));
    }
    // The line hook and the camera hooks are global, so they are reset here to keep one test's
    // wall or path out of the next.
    void TearDown() override {
        SetWorldLine3DTestHook(nullptr);
        CameraHooks() = sCameraHooks();
        WorldTest::TearDown();
    }
    // Finds a waypoint by its index written as text, the way a script does, and gives null when
    // the path refuses the index. The pointer serves only until the capacity changes.
    sCameraWaypoint* Waypoint(const char* index) {
        cBaseScriptType* o = nullptr;
        return path->AccessObject(index, &o, false) ? static_cast<sCameraWaypoint*>(o) : nullptr;
    }
    // Returns the member's own answer, so a test can expect a refusal as well as a success.
    bool SetInt(const char* member, int v) { return path->AccessInt(member, &v, true); }
    // A failed ASSERT in this helper leaves only the helper: the calling test is marked as failed
    // but runs on.
    void Set(sCameraWaypoint* w, const char* member, const V3D& v) {
        double x = v.x, y = v.y, z = v.z;
        ASSERT_TRUE(w->AccessVector3(member, &x, &y, &z, true)) << member;
    }
    void Set(sCameraWaypoint* w, const char* member, double v) {
        ASSERT_TRUE(w->AccessFloat(member, &v, true)) << member;
    }
    void Flags(sCameraWaypoint* w, bool in, bool out, bool inAngles, bool outAngles) {
        int v[4] = {in, out, inAngles, outAngles};
        const char* names[4] = {"FadeIn", "FadeOut", "FadeInAng", "FadeOutAng"};
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(w->AccessInt(names[i], &v[i], true));
    }
    // Two waypoints 100 apart along x, the segment lasting 2 s.
    void TwoWaypoints() {
        ASSERT_TRUE(SetInt("nWayPoint", 2));
        Set(Waypoint("0"), "Pos", V3D(0, 0, 0));
        Set(Waypoint("1"), "Pos", V3D(100, 0, 0));
        Set(Waypoint("0"), "Time", 2.0);
    }
    // The timer must move first, because the path takes its step from the world's timer.
    void Step(float dt) {
        world->GetTimer().Update(dt);
        path->Update();
    }
    // Back to the start: a "Time" write after a step of 0.
    void Restart() {
        // Setting the time runs an update that adds the world's last step. Without this step of 0,
        // a restart after Step(0.5f) would begin at 0.5 s instead of 0.
        world->GetTimer().Update(0.0f);
        path->SetTime(0.0f);
    }
    cCamPathEntity* path = nullptr;
};

TEST_F(CamPathTest, WaypointsStartAsDocumentedAndIndexBeyondTheCapacityIsNotFound) {
    EXPECT_EQ(path->GetCapacity(), 32);
    // With a capacity of 32 the last valid index is 31. Below, 32 is past the end and "2x" is not
    // wholly a number, so both are refused.
    sCameraWaypoint* w = Waypoint("31");
    ASSERT_NE(w, nullptr);
    double v = 0;
    ASSERT_TRUE(w->AccessFloat("FOV", &v, false));
    EXPECT_NEAR(v, 90.0, 1e-4);
    ASSERT_TRUE(w->AccessFloat("Far", &v, false));
    EXPECT_EQ(v, 40000.0);
    int flag = 0;
    ASSERT_TRUE(w->AccessInt("FadeOutAng", &flag, false));
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(Waypoint("32"), nullptr);
    EXPECT_EQ(Waypoint("2x"), nullptr);
    // An infinite duration is refused, and the write says so by returning false.
    double bad = INFINITY;
    EXPECT_FALSE(w->AccessFloat("Time", &bad, true));
}

TEST_F(CamPathTest, TwoWaypointsOfTwoSecondsEaseAndEndOnce) {
    TwoWaypoints();
    const char* end = "!TestPathEnd";
    ASSERT_TRUE(path->AccessString("OnEnd", &end, true));
    Step(0.5f); // b = 0.25 on the smooth curve
    // The smooth curve is b * b * (3 - 2b). At b = 0.25 that is 0.0625 * 2.5 = 0.15625, so x is
    // 15.625; at b = 0.5 it is exactly one half.
    EXPECT_NEAR(path->GetCamera()->position.x, 100.0f * 0.25f * 0.25f * 2.5f, 1e-3);
    Step(0.5f);
    EXPECT_NEAR(path->GetCamera()->position.x, 50.0f, 1e-3);
    Step(1.0f);
    EXPECT_TRUE(g_ends.empty()) << "at 2 s the flight is at its end, not past it";
    Step(0.1f);
    // A second step past the end shows that the callback is not repeated: g_ends must still hold a
    // single entry.
    Step(0.1f);
    EXPECT_EQ(g_ends, std::vector<std::string>{"Fly"});
    EXPECT_EQ(path->GetCamera()->position.x, 100.0f);
    // Restarting plays it again without the one-shot callback; the write runs
    // the update at once, which adds the world's last step (0.1 s: b = 0.05).
    double zero = 0;
    ASSERT_TRUE(path->AccessFloat("Time", &zero, true));
    EXPECT_NEAR(path->GetCamera()->position.x, 100.0f * 0.05f * 0.05f * 2.9f, 1e-3);
    Step(5.0f);
    EXPECT_EQ(g_ends.size(), 1u);
}

TEST_F(CamPathTest, FadeFlagsChooseTheCurveForPositionAndAngles) {
    TwoWaypoints();
    Set(Waypoint("1"), "Ang", V3D(0, 90, 0));
    struct Case {
        bool in, out;
        // The values agree with cubics whose slope is 0 at an eased end and 1 at the other: 2b² -
        // b³ for easing in only, and b + b² - b³ for easing out only. With neither flag the flight
        // is linear.
        float a; // at b = 0.25
    } cases[] = {{true, true, 0.15625f}, {true, false, 0.109375f}, {false, true, 0.296875f}, {false, false, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.in) + std::to_string(c.out));
        Flags(Waypoint("0"), c.in, c.out, c.in, c.out);
        // Each case needs its own start from 0, otherwise the 0.5 s steps would add up and b would
        // no longer be 0.25.
        Restart();
        Step(0.5f);
        EXPECT_NEAR(path->GetCamera()->position.x, 100.0f * c.a, 1e-3);
        EXPECT_NEAR(path->GetCamera()->angles.y, kPi / 2 * c.a, 1e-5);
    }
    // The angle flags act apart from the position flags.
    Flags(Waypoint("0"), false, false, true, true);
    Restart();
    Step(0.5f);
    // Position runs linearly to 25 while the yaw follows the smooth curve, to 0.15625 of 90
    // degrees, about 14.
    EXPECT_NEAR(path->GetCamera()->position.x, 25.0f, 1e-3);
    EXPECT_NEAR(path->GetCamera()->angles.y, kPi / 2 * 0.15625f, 1e-5);
}

TEST_F(CamPathTest, AnglesTakeTheShortWayThrough180) {
    // From 170 to -170 the short way is 20 degrees across 180, not 340 back through 0. Halfway the
    // yaw is 180, which may carry either sign, hence the fabs. At three quarters it is 170 + 15 =
    // 185, the same as -175.
    TwoWaypoints();
    Flags(Waypoint("0"), false, false, false, false);
    Set(Waypoint("0"), "Ang", V3D(0, 170, 0));
    Set(Waypoint("1"), "Ang", V3D(0, -170, 0));
    Step(1.0f);
    EXPECT_NEAR(std::fabs(path->GetCamera()->angles.y), kPi, 1e-4);
    Step(0.5f);
    EXPECT_NEAR(path->GetCamera()->angles.y * 180 / kPi, -175.0f, 1e-2);
}

TEST_F(CamPathTest, CapacityAndCountRefuseWhatWouldLeaveTheArray) {
    TwoWaypoints();
    // The address is kept to show that writing the unchanged capacity does not rebuild the array;
    // the time of 2 s set earlier must survive too.
    sCameraWaypoint* first = Waypoint("0");
    ASSERT_TRUE(SetInt("MaxCamPath", 32));
    EXPECT_EQ(Waypoint("0"), first) << "the same value keeps the waypoints";
    EXPECT_EQ(Waypoint("0")->time, 2.0f);
    EXPECT_FALSE(SetInt("MaxCamPath", -1));
    EXPECT_FALSE(SetInt("nWayPoint", 33));
    EXPECT_FALSE(SetInt("nWayPoint", -1));
    EXPECT_EQ(path->GetCount(), 2);
    EXPECT_GE(CountLines("WARNING : 'Fly' MaxCamPath"), 1);
    EXPECT_GE(CountLines("WARNING : 'Fly' nWayPoint"), 2);
    // A new capacity gives new default waypoints; the count never passes it.
    ASSERT_TRUE(SetInt("MaxCamPath", 1));
    // The default time of 1 s, not the 2 s set before, shows that the waypoint is a new one. The
    // count of 2 was cut to the capacity of 1, and waypoint pointers obtained earlier must no
    // longer be used.
    EXPECT_EQ(Waypoint("0")->time, 1.0f);
    EXPECT_EQ(Waypoint("1"), nullptr);
    EXPECT_EQ(path->GetCount(), 1);
    Step(0.1f); // one waypoint: the camera rests on it
    EXPECT_EQ(path->GetCamera()->position.x, 0.0f);
}

TEST_F(CamPathTest, TargetCameraGivesTheWaypointItsPose) {
    cCamControl* live = static_cast<cCamControl*>(world->CreateEntity("Live", 0, 0, 0, EntityType::Cam));
    live->GetCamera()->position = V3D(7, 8, 9);
    live->GetCamera()->fov = 1.0f;
    world->CreateEntity("Plain", 0, 0, 0, EntityType::Obj);
    sCameraWaypoint* w = Waypoint("0");
    Set(w, "Pos", V3D(1, 2, 3));
    Set(w, "Quake", 5.0);
    // "Plain" exists but is no camera, and "Nobody" does not exist. Either name is accepted as a
    // write, yet the waypoint keeps its own pose.
    for (const char* name : {"Plain", "Nobody"}) {
        ASSERT_TRUE(w->AccessString("TgtCam", &name, true));
        EXPECT_EQ(w->position.x, 1.0f) << name;
    }
    const char* name = "Live";
    ASSERT_TRUE(w->AccessString("TgtCam", &name, true));
    EXPECT_EQ(w->position.y, 8.0f);
    EXPECT_EQ(w->fov, 1.0f);
    // Taking over a camera's pose also clears the quake of 5 set above.
    EXPECT_EQ(w->quake, 0.0f);
    // The flight reads the live camera again as it moves.
    ASSERT_TRUE(SetInt("nWayPoint", 2));
    live->GetCamera()->position = V3D(70, 80, 90);
    // A step of 0 keeps the flight on waypoint 0, so the new y of 80 can only come from reading
    // the live camera again.
    Step(0.0f);
    EXPECT_EQ(path->GetCamera()->position.y, 80.0f);
}

TEST_F(CamPathTest, DirectFlightTurnsOnTheSpotThenFliesTheSegment) {
    // Start looking along +x, the end straight ahead along +z: a quarter turn.
    EXPECT_EQ(Call(path, "CreatePathAI", "fffffffffffff",
                   {"0", "0", "0", "0", "90", "0", "0", "0", "1000", "0", "0", "0", "0.002"}),
              1);
    EXPECT_EQ(PushedResults(), std::vector<std::string>{"1"});
    // Waypoints 0 and 1 share the start position and differ in angle, which makes the turn;
    // waypoint 2 is the end.
    ASSERT_EQ(path->GetCount(), 3);
    EXPECT_EQ(path->GetCapacity(), 3);
    EXPECT_TRUE(path->IsRunning());
    // The last argument is the time per unit of distance, and a radian of turning counts as 500
    // units: 0.002 * 1.5708 * 500 is about 1.57 s. The flight of 1000 units takes 1000 * 0.002 = 2
    // s.
    EXPECT_NEAR(path->GetWaypoint(0)->time, 0.002f * kPi / 2 * 500, 1e-4);
    EXPECT_NEAR(path->GetWaypoint(1)->time, 2.0f, 1e-5);
    EXPECT_NEAR(path->GetWaypoint(2)->time, 2.0f, 1e-5);
    EXPECT_NEAR(path->GetWaypoint(1)->angles.z, 0.1f * kPi / 2, 1e-5) << "a banked turn";
    EXPECT_FALSE(path->GetWaypoint(1)->fadeIn);
    // Other letters do nothing.
    EXPECT_EQ(Call(path, "CreatePathAI", "ffff", {"0", "0", "0", "0"}), 0);
    EXPECT_EQ(path->GetCount(), 3);
}

TEST_F(CamPathTest, SearchedFlightSkipsFreeCornersAndClampsLegTimes) {
    SetWorldLine3DTestHook(&Wall);
    // The straight line from z 0 to z 8000 crosses the wall, so a direct flight is ruled out and
    // the search is asked for a path.
    const std::vector<std::string> args = {"0", "0", "0", "0", "0", "0", "0", "0", "8000", "0", "0", "0", "0.001"};
    // No path found: false, nothing in use, and the camera stays where it is.
    path->GetCamera()->position = V3D(5, 5, 5);
    // The call returns the number of results, 1 even on failure; the pushed result itself, "0",
    // tells that no flight was built.
    EXPECT_EQ(Call(path, "CreatePathAI", "fffffffffffff", args), 1);
    EXPECT_EQ(PushedResults(), std::vector<std::string>{"0"});
    EXPECT_EQ(path->GetCount(), 0);
    Step(0.1f);
    EXPECT_EQ(path->GetCamera()->position.x, 5.0f);

    CameraHooks().findPath3D = &InstalledPath;
    g_path = {V3D(100, 0, 0), V3D(200, 0, 0), V3D(200, 0, 8000)};
    Call(path, "CreatePathAI", "fffffffffffff", args);
    EXPECT_EQ(PushedResults(), std::vector<std::string>{"1"});
    // Room is made for the start twice, the three searched points and the end, which is six. One
    // corner is skipped, so five are in use.
    EXPECT_EQ(path->GetCapacity(), 6);
    ASSERT_EQ(path->GetCount(), 5);
    // (100, 0, 0) is skipped: the start sees (200, 0, 0) past it.
    const V3D at[] = {V3D(), V3D(), V3D(200, 0, 0), V3D(200, 0, 8000), V3D(0, 0, 8000)};
    // Legs of 200, 8000 and 200 count as 500, 5000 and 500.
    const float times[] = {0.0f, 0.5f, 2.5f, 0.5f, 0.5f};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(path->GetWaypoint(i)->position.x, at[i].x);
        EXPECT_EQ(path->GetWaypoint(i)->position.z, at[i].z);
        // Waypoint 0 holds the time of the turn, not of a leg, so it is checked apart after the
        // loop.
        if (i > 0) {
            EXPECT_NEAR(path->GetWaypoint(i)->time, times[i], 1e-4);
        }
    }
    // The turn on the spot toward the first leg (yaw 90, banked by a tenth).
    const float roll = 0.1f * -kPi / 2;
    EXPECT_NEAR(path->GetWaypoint(1)->angles.z, roll, 1e-5);
    // Here the turn's length includes the roll: sqrt(1.5708² + 0.1571²) is about 1.5786 radians,
    // and times 0.001 * 500 that makes about 0.789 s. In the direct flight the yaw alone set the
    // time.
    EXPECT_NEAR(path->GetWaypoint(0)->time, std::sqrt(kPi * kPi / 4 + roll * roll) * 0.001f * 500, 1e-4);
}

} // namespace
