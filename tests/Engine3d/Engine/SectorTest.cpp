// Sectors and portal visibility: the table built from a scene's portals and
// its limits, the move through portals, the camera track, the portal walk
// with its screen boxes, the sky view and the cached sector records.
#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/Portal.h"
#include "Engine3d/Engine/SectorPos.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/RenderCore.h"
#include "SceneKit.h"

#include <string>

namespace {

int S(const std::string& name) {
    return FindSectorByName(name.c_str());
}

// The floor of the test levels: sector "Sn" covers n * 100 <= x < (n + 1) * 100
// at height -50; x < 0 has a floor of no sector; nothing lies below x < -1000
// or x >= 1000.
bool TestFloor(float x, float, float maxHeight, float* height, int* sector) {
    if (x < -1000 || x >= 1000 || maxHeight <= -50)
        return false;
    *height = -50;
    *sector = x < 0 ? -1 : S("S" + std::to_string(int(x / 100)));
    return true;
}

struct SectorFixture : ::testing::Test {
    CEscena scene;
    LogCapture log;
    FrontEndVars savedFront = GetFrontEndVars();
    SectorVars savedSectors = GetSectorVars();

    void SetUp() override {
        SetSectorFloorQuery(&TestFloor);
        SetNearFar(1, 1000);
    }
    void TearDown() override {
        FreeSectorTable();
        SetSectorFloorQuery(nullptr);
        SetAltSectorVisibility(nullptr, 0);
        GetFrontEndVars() = savedFront;
        GetSectorVars() = savedSectors;
    }
    // Sectors 0..3 in a row along +x with portals at x = 100, 200, 300.
    void Chain(const char* lastName = "S3") {
        for (int i = 0; i < 4; ++i)
            AddSectorNode(scene, i == 3 ? lastName : "S" + std::to_string(i), i);
        AddPortal(scene, "P01", 100, 1, 0);
        AddPortal(scene, "P12", 200, 2, 1);
        AddPortal(scene, "P23", 300, 3, 2);
        BuildSectorTable(&scene);
    }
    void LookFrom(const V3D& eye, const V3D& target) {
        CCamara c;
        c.position = eye;
        c.target = target;
        M4D view, projection;
        c.GetViewMatrix(&view);
        c.GetProjection(&projection);
        SetCameraMatrices(view, projection);
    }
    CSectorVisibility& Walk(const V3D& eye, int sector, float nearDistance = 10) {
        CSectorVisibility& v = GetCurrentSectorTable()->main;
        v.nearDistance = nearDistance;
        v.Compute(eye, sector, false);
        return v;
    }
};

TEST_F(SectorFixture, TableFromPortalsWithNamesFlagsAndNeighbours) {
    Chain("S3(+sky_sector)");
    CNodo3D* child = AddNamedNode(scene, "Lamp", scene.FindNode("S2"));
    ASSERT_EQ(GetSectorCount(), 4);
    // Sector numbers follow the first portal that names each node.
    EXPECT_STREQ(GetSectorName(0), "S1");
    EXPECT_STREQ(GetSectorName(1), "S0");
    EXPECT_STREQ(GetSectorName(-1), "_unasigned_");
    EXPECT_EQ(FindSectorByName("S2"), 2);
    EXPECT_EQ(FindSectorOfNode(child), 2);
    EXPECT_EQ(FindSectorByName("Nope"), -1);
    EXPECT_TRUE(IsSkySector(3));
    EXPECT_FALSE(IsSkySector(-1));
    CSector* s1 = GetSectorRecord(0);
    ASSERT_EQ(s1->portalCount, 2);
    EXPECT_EQ(s1->neighbours[0], GetSectorRecord(1));
    EXPECT_EQ(s1->neighbours[1], GetSectorRecord(2));
    EXPECT_EQ(log.Count("SkySectors: 1, EndSectors: 0, OutSectors: 0"), 1);
    char name[3];
    CopySectorName(0, name, sizeof(name));
    EXPECT_STREQ(name, "S1");
}

TEST_F(SectorFixture, TableStopsAt128SectorsAnd32PortalsASector) {
    for (int i = 0; i < 140; ++i)
        AddSectorNode(scene, "S" + std::to_string(i), i);
    // 35 portals out of S0, then pairs of fresh sectors up to 140.
    for (int i = 1; i <= 35; ++i)
        AddPortal(scene, ("H" + std::to_string(i)).c_str(), float(i), 0, i);
    for (int i = 36; i + 1 < 140; i += 2)
        AddPortal(scene, ("Q" + std::to_string(i)).c_str(), float(i), i, i + 1);
    BuildSectorTable(&scene);
    EXPECT_EQ(GetSectorCount(), 128);
    EXPECT_EQ(GetSectorRecord(0)->portalCount, 32);
    EXPECT_EQ(log.Count("more than 128 sectors"), 1);
    EXPECT_EQ(log.Count("more than 32 portals"), 3);
}

TEST_F(SectorFixture, MovesFollowPortals) {
    Chain();
    struct Case {
        const char* from;
        V3D a, b;
        const char* expected;
    } cases[] = {
        {"S0", V3D(50, 0, 0), V3D(250, 0, 0), "S2"},   // through two portals
        {"S0", V3D(50, 0, 0), V3D(50, 0, 0), "S0"},    // no move
        {"S0", V3D(50, 0, 0), V3D(150, 0, 400), "S0"}, // passes beside the portal
        {"S3", V3D(350, 0, 0), V3D(50, 0, 0), "S0"},   // and back
    };
    for (const Case& c : cases)
        EXPECT_STREQ(GetSectorName(Portal_calc_corte(S(c.from), c.a, c.b, false)), c.expected)
            << c.from << " " << c.b.x;
    EXPECT_EQ(Portal_calc_corte(-1, V3D(50, 0, 0), V3D(250, 0, 0), false), -1);
    // With the side check, a move that starts on the far side of the portal's face is not followed.
    EXPECT_EQ(Portal_calc_corte(S("S0"), V3D(150, 0, 0), V3D(50, 0, 0), false), S("S1"));
    EXPECT_EQ(Portal_calc_corte(S("S0"), V3D(150, 0, 0), V3D(50, 0, 0), true), S("S0"));
}

TEST_F(SectorFixture, PointsAndTheCameraTrack) {
    Chain();
    int s = 99;
    EXPECT_TRUE(FindSectorAtPoint(V3D(150, 20, 0), &s));
    EXPECT_EQ(s, S("S1"));
    EXPECT_EQ(GetSectorAt(V3D(5000, 0, 0)), -2);
    EXPECT_EQ(GetSectorAt(V3D(-50, 0, 0)), -1);

    CSectorTrack t;
    t.Update(V3D(50, 0, 0));
    EXPECT_EQ(t.sector, S("S0"));
    // No floor: the track follows the portals crossed since the last frame.
    t.Update(V3D(5000, 0, 0));
    EXPECT_EQ(t.lookedUp, -2);
    EXPECT_EQ(t.sector, S("S3"));
    EXPECT_EQ(t.fallbackCount, 1);
    // A floor of no sector is followed through the portals too.
    t.Update(V3D(-50, 0, 0));
    EXPECT_EQ(t.sector, S("S0"));
    EXPECT_EQ(t.fallbackCount, 2);
    // A track in no sector has nothing to follow portals from: it keeps -1.
    t.sector = -1;
    t.Update(V3D(5000, 0, 0));
    EXPECT_EQ(t.sector, -1);
    EXPECT_EQ(t.fallbackCount, 2);
}

TEST_F(SectorFixture, WalkClipsEachPortalToItsParentBox) {
    Chain();
    AddPortal(scene, "Behind", -400, 0, 4); // S0 -> a fifth sector behind the camera
    AddSectorNode(scene, "S4", 4);
    BuildSectorTable(&scene);
    const V3D eye(-300, 0, 0);
    LookFrom(eye, V3D(1000, 0, 0));
    CSectorVisibility& v = Walk(eye, FindSectorByName("S0"));
    for (const char* seen : {"S0", "S1", "S2", "S3"})
        EXPECT_TRUE(v.IsVisible(FindSectorByName(seen))) << seen;
    EXPECT_FALSE(v.IsVisible(FindSectorByName("S4")));
    EXPECT_EQ(v.Count(), 4);
    // Each farther portal is smaller on screen, and its sector's box lies inside the nearer one's.
    const CBox3D& b1 = v.Entry(FindSectorByName("S1")).box;
    const CBox3D& b3 = v.Entry(FindSectorByName("S3")).box;
    EXPECT_LT(b1.max.x - b1.min.x, 2.0f);
    EXPECT_LT(b3.max.x - b3.min.x, b1.max.x - b1.min.x);
    EXPECT_GE(b3.min.x, b1.min.x);
    EXPECT_EQ(v.Entry(FindSectorByName("S0")).box.max.x, 1.0f);

    // A closed portal ends the walk; all portals off shows everything.
    GetSectorRecord(FindSectorByName("S1"))->GetPortal(1)->open = 0;
    Walk(eye, FindSectorByName("S0"));
    EXPECT_FALSE(v.IsVisible(FindSectorByName("S2")));
    GetSectorVars().R_UsePortals = 0;
    Walk(eye, FindSectorByName("S0"));
    EXPECT_EQ(v.Count(), 128);
    EXPECT_TRUE(v.IsVisible(127));
    GetSectorVars().R_UsePortals = 1;
    Walk(V3D(0, 0, 0), -1);
    EXPECT_EQ(v.Count(), 0);
}

TEST_F(SectorFixture, WalkCases) {
    // S0 sees S1 through two portals side by side.
    AddSectorNode(scene, "S0", 0);
    AddSectorNode(scene, "S1", 1);
    AddSectorNode(scene, "E2(+end_sector)", 2);
    AddSectorNode(scene, "S3", 3);
    AddPortal(scene, "Left", 100, 1, 0, -60);
    AddPortal(scene, "Right", 100, 1, 0, 60);
    AddPortal(scene, "ToEnd", 200, 2, 1);
    AddPortal(scene, "OutOfEnd", 300, 3, 2);
    BuildSectorTable(&scene);
    LookFrom(V3D(0, 0, 0), V3D(1000, 0, 0));
    const int s0 = FindSectorByName("S0"), s1 = FindSectorByName("S1"), s3 = FindSectorByName("S3");
    CSectorVisibility& v = Walk(V3D(0, 0, 0), s0);
    EXPECT_EQ(v.Entry(s1).count, 2);
    EXPECT_LT(v.Entry(s1).box.min.x, -0.2f); // the union of both portals' boxes
    EXPECT_GT(v.Entry(s1).box.max.x, 0.2f);
    EXPECT_TRUE(v.IsVisible(FindSectorByName("E2(+end_sector)")));
    EXPECT_FALSE(v.IsVisible(s3)); // the walk does not leave the end sector
    GetFrontEndVars().R_PortalEnd = 0;
    Walk(V3D(0, 0, 0), s0);
    EXPECT_TRUE(v.IsVisible(s3));

    // Standing at a portal whose rectangle projects off screen: the neighbour
    // is still seen through the whole parent box.
    LookFrom(V3D(95, 0, 0), V3D(-1000, 0, 0));
    Walk(V3D(95, 0, 0), s0, 20);
    EXPECT_TRUE(v.IsVisible(s1));
    EXPECT_EQ(v.Entry(s1).box.max.x, 1.0f);
    Walk(V3D(95, 0, 0), s0, 1);
    EXPECT_FALSE(v.IsVisible(s1));
    // Seen from behind, a portal's back face is skipped.
    LookFrom(V3D(150, 0, 0), V3D(-1000, 0, 0));
    Walk(V3D(150, 0, 0), s1);
    EXPECT_TRUE(v.IsVisible(s0));
    Walk(V3D(50, 0, 0), s1);
    EXPECT_FALSE(v.IsVisible(s0));
}

TEST_F(SectorFixture, SkyView) {
    Chain();
    CSectorTable* t = GetCurrentSectorTable();
    LookFrom(V3D(0, 0, 0), V3D(1000, 0, 0));
    Walk(V3D(0, 0, 0), FindSectorByName("S0"));
    t->main.ComputeSkyView(&t->skyView);
    EXPECT_EQ(t->skyView.count, 1); // no sky sector: the whole screen
    EXPECT_EQ(t->skyView.box.min.x, -1.0f);

    FreeSectorTable();
    CEscena sky;
    for (int i = 0; i < 3; ++i)
        AddSectorNode(sky, i == 2 ? "Sky(+sky_sector)" : "S" + std::to_string(i), i);
    AddPortal(sky, "P01", 100, 1, 0);
    AddPortal(sky, "P12", 200, 2, 1);
    BuildSectorTable(&sky);
    CSectorVisibility& v = Walk(V3D(0, 0, 0), FindSectorByName("S0"));
    v.ComputeSkyView(&t->skyView);
    EXPECT_EQ(t->skyView.count, 1);
    EXPECT_GT(t->skyView.box.min.x, -1.0f);
    GetSectorRecord(FindSectorByName("S1"))->GetPortal(1)->open = 0;
    Walk(V3D(0, 0, 0), FindSectorByName("S0"));
    v.ComputeSkyView(&t->skyView);
    EXPECT_EQ(t->skyView.count, 0);
    FreeSectorTable();
}

TEST_F(SectorFixture, ClipViewportRefusesAnEmptyBox) {
    const RenderViewport saved = CurrentViewport;
    CurrentViewport.width = 640;
    CurrentViewport.height = 480;
    sSkyView view;
    view.box = CBox3D{V3D(1, 1, 1), V3D(-1, -1, 0)}; // no sky sector seen
    GetSectorVars().R_PortalBand = 0;
    EXPECT_FALSE(SetPortalClipViewport(&view));
    GetSectorVars().R_PortalClip = 0;
    EXPECT_TRUE(SetPortalClipViewport(&view));
    CurrentViewport = saved;
}

TEST_F(SectorFixture, AlternativeSetAndForcedSectors) {
    Chain();
    CSectorVisibility alt;
    alt.SetAll(false);
    SetSectorVisible(2, true);
    EXPECT_TRUE(IsSectorVisible(2));
    const uint32_t stamp = AltSectorVisibilityStamp();
    SetAltSectorVisibility(&alt, 3);
    EXPECT_EQ(AltSectorVisibilityBit(), 4u);
    EXPECT_NE(AltSectorVisibilityStamp(), stamp);
    EXPECT_FALSE(IsSectorVisible(2));
    SetAltSectorVisibility(nullptr, 3);
    EXPECT_EQ(AltSectorVisibilitySet(), 0);
    EXPECT_TRUE(IsSectorVisible(2));
}

TEST_F(SectorFixture, SectorRecordsCacheTheirLookUp) {
    Chain();
    CSectorPos pos;
    EXPECT_TRUE(pos.Update(V3D(150, 0, 0)));
    EXPECT_EQ(pos.GetSector(), 0);
    EXPECT_FALSE(pos.Update(V3D(150, 0, 0)));
    EXPECT_TRUE(pos.flags & CSectorPos::POS_UNCHANGED);
    AdvanceWorldChangeCounter(); // a world ended: look again
    EXPECT_TRUE(pos.Update(V3D(150, 0, 0)));
    GetFrontEndVars().R_PortalPos = 0;
    EXPECT_TRUE(pos.Update(V3D(150, 0, 0)));
    GetFrontEndVars().R_PortalPos = 1;

    // The sphere list reaches the neighbours whose portals it touches.
    pos.UpdateList(V3D(150, 0, 0), V3D(150, 0, 0), 60);
    EXPECT_EQ(pos.listCount, 3);
    EXPECT_TRUE(pos.ListContains(FindSectorByName("S0")));
    EXPECT_FALSE(pos.ListContains(FindSectorByName("S3")));
    for (int i = 0; i < GetSectorCount(); ++i)
        EXPECT_EQ(GetSectorRecord(i)->walkFlag, 0);
    // Visible when a listed sector is.
    GetCurrentSectorTable()->main.SetAll(false);
    EXPECT_FALSE(pos.IsVisible(V3D(150, 0, 0)));
    SetSectorVisible(FindSectorByName("S2"), true);
    EXPECT_TRUE(pos.IsVisible(V3D(150, 0, 0)));
    EXPECT_FALSE(pos.IsOwnSectorVisible());
    // No floor: -2, always visible.
    CSectorPos nowhere;
    EXPECT_TRUE(nowhere.IsSphereVisible(V3D(5000, 0, 0), V3D(5000, 0, 0), 10));
    EXPECT_EQ(nowhere.GetSector(), -2);
}

TEST_F(SectorFixture, DebugTextColoursTheSectorAndGreysItsHiddenNeighbours) {
    Chain();
    CSectorPos pos;
    pos.UpdateList(V3D(150, 0, 0), V3D(150, 0, 0), 60);
    ASSERT_EQ(pos.listCount, 3);
    GetCurrentSectorTable()->main.SetAll(false);
    SetSectorVisible(pos.GetSector(), true);
    pos.DrawDebug2D(0, 0, true);
    // Blue for the sector and its visible neighbours, dark grey for the
    // others (colours as the window system takes them).
    EXPECT_EQ(log.Count(" FF0000: "), 2);
    EXPECT_EQ(log.Count(" 404040: "), 2);
    CSectorPos nowhere;
    nowhere.DrawDebug2D(0, 0, false);
    EXPECT_EQ(log.Count(" 808080: [-]"), 1);
}

TEST_F(SectorFixture, SphereListStopsAtSixteenSectors) {
    AddSectorNode(scene, "S0", 0);
    for (int i = 1; i <= 20; ++i) {
        AddSectorNode(scene, "N" + std::to_string(i), i);
        AddPortal(scene, ("P" + std::to_string(i)).c_str(), 80, i, 0, float(i) * 200);
    }
    BuildSectorTable(&scene);
    CSectorPos pos;
    pos.UpdateList(V3D(50, 0, 0), V3D(50, 0, 0), 1e6f);
    EXPECT_EQ(pos.listCount, 16);
    for (int i = 0; i < GetSectorCount(); ++i)
        EXPECT_EQ(GetSectorRecord(i)->walkFlag, 0);
}

// A multi-sector light finds its sector where it stands and reaches the
// sectors its range crosses portals into; a light over no floor is unseen.
TEST_F(SectorFixture, MultiSectorLightTouchesTheSectorsItsRangeReaches) {
    Chain();
    LookFrom(V3D(150, 0, -500), V3D(150, 0, 0));
    struct Case {
        float x;
        bool visible;
        const char* own;
        std::vector<const char*> touched, untouched;
    } cases[] = {{150, true, "S1", {"S0", "S1", "S2"}, {"S3"}},
                 {380, true, "S3", {"S3"}, {"S0", "S1", "S2"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        CLuz light;
        light.kind = CLuz::KIND_OMNI;
        light.multiSector = 1;
        light.range = 60;
        light.device.position = V3D(c.x, 0, 0);
        light.device.range = 60;
        light.device.diffuse[0] = light.device.diffuse[1] = light.device.diffuse[2] = 1;
        light.UpdateVisibility();
        EXPECT_EQ(light.visible != 0, c.visible);
        EXPECT_EQ(light.sector, S(c.own));
        for (const char* name : c.touched)
            EXPECT_TRUE(light.TouchesSector(S(name))) << name;
        for (const char* name : c.untouched)
            EXPECT_FALSE(light.TouchesSector(S(name))) << name;
    }
    CLuz lost;
    lost.kind = CLuz::KIND_OMNI;
    lost.multiSector = 1;
    lost.range = lost.device.range = 60;
    lost.device.position = V3D(5000, 0, 0);
    lost.device.diffuse[0] = 1;
    lost.UpdateVisibility();
    EXPECT_FALSE(lost.visible);
}

} // namespace
