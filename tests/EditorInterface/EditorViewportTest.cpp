// The editor view's gizmos, box and tools, with a fake input and a recording host.
#include "EditorHelperFixture.h"

#include "../Engine3d/Engine/TextKit.h"
#include "AI/AIMapValidator.h"
#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Fuente3.h"
#include "Engine3d/Render/Screen2D.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "EditorInterface/Viewport/EditorViewport.h"
#include "Engine3d/Render/CameraState.h"
#include "Entities/Camera/CameraEntities.h"
#include "World/World.h"
#include "World/WorldServices.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {
std::map<std::string, float> g_held;
std::map<std::string, bool> g_pressed, g_released;
float g_cursor[2] = {320, 240};

float FakeValue(const char* a) {
    auto it = g_held.find(a);
    return it == g_held.end() ? 0.0f : it->second;
}
bool FakePressed(const char* a) {
    return g_pressed[a];
}
bool FakeReleased(const char* a) {
    return g_released[a];
}
bool FakeCursor(float* x, float* y) {
    *x = g_cursor[0];
    *y = g_cursor[1];
    return true;
}
bool FakeCamera() {
    return true;
}

// Puts the fake input, a fixed camera and a recording host in place of the real ones. The states
// behind ViewportInput(), GizmoState() and ViewportLinkState() are reached through accessors and
// outlive a test, so they are reset before each test and again after it.
class EditorViewportTest : public EditorHelperFixture {
protected:
    void SetUp() override {
        EditorHelperFixture::SetUp();
        // The real input has to be kept before the next line overwrites it, since TearDown puts it
        // back from here. The initialiser goes by position: value, pressed, released, cursor,
        // camera.
        saved = ViewportInput();
        ViewportInput() = {FakeValue, FakePressed, FakeReleased, FakeCursor, FakeCamera};
        g_held.clear();
        g_pressed.clear();
        g_released.clear();
        SetViewMatrix(M4D());
        M4D projection;
        // A field of view of a quarter turn (pi / 2). The near and far distances are given again
        // to SetNearFar below and must match the ones in the projection.
        projection.SetPerspective(1.5707964f, 0.75f, 10.0f, 40000.0f);
        SetProjectionMatrix(projection);
        SetNearFar(10.0f, 40000.0f);
        GizmoState() = SGizmoState();
        ViewportLinkState() = SViewportLinkState();
        SetEditorHost(&host);
    }
    void TearDown() override {
        ViewportInput() = saved;
        GizmoState() = SGizmoState();
        ViewportLinkState() = SViewportLinkState();
        EditorHelperFixture::TearDown();
    }
    SViewportInput saved;
    RecordingHost host;
};
} // namespace

TEST(GizmoMath, MatrixToEulerGivesBackTheAnglesOfAnEulerMatrix) {
    const V3D table[] = {V3D(0, 0, 0),     V3D(0.3f, 0, 0),        V3D(0, 1.1f, 0),    V3D(0, 0, -0.7f),
                         V3D(0.4f, -1.2f, 2.0f), V3D(-1.0f, 2.5f, -0.2f), V3D(1.2f, 0.1f, 0.3f)};
    // Several sets of angles can describe one rotation, so the angles that come back are turned
    // into a matrix again and the matrices are compared. Only x is also compared directly; in the
    // table it stays within a quarter turn (1.2 at most), while y goes up to 2.5.
    for (const V3D& angles : table) {
        M4D m;
        M4DFromEuler(&m, angles);
        const V3D back = GizmoMatrixToEuler(m);
        M4D again;
        M4DFromEuler(&again, back);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(m.m[i], again.m[i], 1e-4f) << angles.x << " " << angles.y << " " << angles.z;
        EXPECT_NEAR(back.x, angles.x, 1e-4f);
    }
}

TEST(GizmoMath, HandleSizesFollowDepthAndShrinkInTheAxisViews) {
    // At depth 1000 the handle is a fifth of the depth, 200 long, and its square 65. With 2 as the
    // second argument the length drops to a tenth of that, 20.
    EXPECT_FLOAT_EQ(GizmoSizes(1000, 0).length, 200.0f);
    EXPECT_FLOAT_EQ(GizmoSizes(1000, 2).length, 20.0f);
    EXPECT_FLOAT_EQ(GizmoSizes(1000, 0).square, 65.0f);
}

TEST(ViewportTools, ReadoutClockPrintsHoursMinutesSecondsAndHundredths) {
    // 3725.5 seconds are 1 * 3600 + 2 * 60 + 5.5, hence 01:02:05.50. The text begins with a space,
    // and every field is padded to two digits.
    EXPECT_EQ(EditorReadoutClock(3725.5f), " 01:02:05.50");
    EXPECT_EQ(EditorReadoutClock(0.0f), " 00:00:00.00");
}

TEST(EditorHostRequestsTexts, TextsAreCutToTheirFieldsAndRaiseTheirFlag) {
    EditorHostRequests r;
    // The 500 letters must be more than focusName holds for the cut to be tested; what stays is
    // the field's size less one for the closing zero. An unknown field name, tried further down,
    // returns false.
    EXPECT_TRUE(r.SetText("focusName", std::string(500, 'a')));
    EXPECT_TRUE(r.focusRequest);
    EXPECT_EQ(std::string(r.focusName).size(), sizeof(r.focusName) - 1);
    EXPECT_TRUE(r.SetText("consoleLine", "Game.Set('ManipulatorTranslate', 1)"));
    EXPECT_TRUE(r.consoleLineRequest);
    EXPECT_FALSE(r.SetText("nothing", "x"));
    EXPECT_TRUE(r.SetFlag("translateKey", true));
    EXPECT_TRUE(r.translateKey);
}

TEST_F(EditorViewportTest, RecentringALopsidedBoxMovesPosToTheDrawnCorners) {
    CEditorHelper* h = Make("Box01", "Trigger", 100, 0, 0);
    h->Shared().bHasBox = true;
    // Around x = 100 the sides -10 and 30 lie at 90 and 130. Their middle is 110 and half their
    // distance 20, so Pos moves to 110 and the sides become -20 and 20, which leaves the box where
    // it was drawn.
    h->BoxLeft = -10;
    h->BoxRight = 30;
    // The corners of the last drawn pass: the lopsided box as it stands.
    VolumeBoxState().corners[0] = V3D(90, -100, -100);
    // Each entry of kBoxCorners picks, axis by axis, the high or the low side, so the eight
    // corners cover 90 to 130 in x and -100 to 100 in y and z.
    for (int c = 0; c < 8; ++c)
        VolumeBoxState().corners[c] = V3D(kBoxCorners[c][0] ? 130 : 90, kBoxCorners[c][1] ? 100 : -100,
                                          kBoxCorners[c][2] ? 100 : -100);
    RecentreVolumeBox(h);
    EXPECT_FLOAT_EQ(h->BoxLeft, -20);
    EXPECT_FLOAT_EQ(h->BoxRight, 20);
    EXPECT_FLOAT_EQ(h->Pos()[0], 110);
    EXPECT_FLOAT_EQ(h->BoxTop, -100);
    EXPECT_FLOAT_EQ(h->BoxBottom, 100);

    // A symmetric box stays as it is.
    h->Shared().position[0] = 5;
    // The stored corners still span 90 to 130, so a second recentring from them would put Pos at
    // 110. That it stays at 5 shows that a box with even sides is left alone, whatever the corners
    // say.
    RecentreVolumeBox(h);
    EXPECT_FLOAT_EQ(h->Pos()[0], 5);
    EXPECT_FLOAT_EQ(h->BoxLeft, -20);
}

TEST_F(EditorViewportTest, AnAISeedBoxKeepsItsPlaceWhileItsCentreIsComputed) {
    CEditorHelper* h = Make("Seed01", "AISeed", 0, 0, 0);
    h->BoxNear = -10;
    h->BoxFar = 50;
    for (int c = 0; c < 8; ++c)
        VolumeBoxState().corners[c] = V3D(kBoxCorners[c][0] ? 100 : -100, kBoxCorners[c][1] ? 100 : -100,
                                          kBoxCorners[c][2] ? 50 : -10);
    V3D centre, half;
    // The corners run from -10 to 50 in z: the centre is (-10 + 50) / 2 = 20 and the half size (50
    // + 10) / 2 = 30. Both come out through the pointers, while the helper's own sides and Pos
    // must read as before.
    ComputeVolumeBoxCentre(h, &centre, &half);
    EXPECT_FLOAT_EQ(centre.z, 20);
    EXPECT_FLOAT_EQ(half.z, 30);
    EXPECT_FLOAT_EQ(h->BoxNear, -10);
    EXPECT_FLOAT_EQ(h->BoxFar, 50);
    EXPECT_FLOAT_EQ(h->Pos()[2], 0);
}

TEST_F(EditorViewportTest, ARayAlongTheDragPlaneMovesNothing) {
    CEditorHelper* h = Make("Torch01", "Torch", 0, 0, 500);
    // The cursor ray runs along +z at y = 0; the plane y = 50 never meets it.
    const V3D d = PlaneDragDelta(h, V3D(0, 50, 0), V3D(0, 50, 10), V3D(10, 50, 0));
    // The three points share y = 50, so the plane's normal is the y axis and is at right angles to
    // the ray. With no hit point the result has to be a zero vector, not a division by zero
    // carried into the helper's position.
    EXPECT_FLOAT_EQ(d.x, 0);
    EXPECT_FLOAT_EQ(d.y, 0);
    EXPECT_FLOAT_EQ(d.z, 0);
    EXPECT_FLOAT_EQ(h->Pos()[2], 500);
}

TEST_F(EditorViewportTest, APlaneDragRecordsItsStartThenMovesByTheHitDifference) {
    CEditorHelper* h = Make("Torch01", "Torch", 0, 0, 500);
    // Plane z = 500 facing the camera.
    const V3D a(0, 0, 500), b(10, 0, 500), c(0, 10, 500);
    // The first call of a drag has nothing to compare with: it stores the hit point in dragStart
    // and returns zero. This relies on the fresh GizmoState from SetUp.
    V3D d = PlaneDragDelta(h, a, b, c);
    EXPECT_FLOAT_EQ(d.x, 0);
    EXPECT_FLOAT_EQ(GizmoState().dragStart.z, 500);
    // Moving the cursor right shifts the hit point to a larger x. Both hits lie on the plane z =
    // 500, so their difference has no z part beyond rounding.
    g_cursor[0] = 400;
    d = PlaneDragDelta(h, a, b, c);
    EXPECT_GT(d.x, 0.0f);
    EXPECT_NEAR(d.z, 0.0f, 1e-3f);
}

TEST_F(EditorViewportTest, HeldTranslateRaisesItsRequestAndTellsTheHostEveryFrame) {
    g_held["Translate"] = 1;
    // Two calls stand for two frames with the key held down. The host must be told in both, not
    // just when the key goes down, hence the count of 2.
    EditorKeysToHost();
    EditorKeysToHost();
    EXPECT_TRUE(host.Requests().translateKey);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "SetGizmoButtons(0,1,0,0,0)"), 2);
    host.calls.clear();
    g_held.clear();
    g_held["Select"] = 1;
    // Ctrl turns the tool keys off: Select held together with it raises no request and makes no
    // host call.
    g_held["Ctrl"] = 1;
    EditorKeysToHost();
    EXPECT_FALSE(host.Requests().selectKey);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(EditorViewportTest, TheWarningPulseGrowsByFiveAndStartsAgain) {
    WarningPulseRadius() = 0.1f;
    // Without a selected warning nothing is drawn and the pulse stays.
    HighlightSelectedMapWarning();
    EXPECT_FLOAT_EQ(WarningPulseRadius(), 0.1f);

    cAIMapValidator* validator = cAIMapValidator::GetInstance();
    validator->ClearWarnings();
    cAIMapValidator::sWarning* warning = validator->AddWarning(2, "two points");
    ASSERT_NE(warning, nullptr);
    cAIMapValidator::SetWarningPoints(warning, V3D(0, 0, 0), V3D(100, 0, 0));
    // The host answers in text, so the warning's id is handed over as a string.
    host.answers["GetSelectedMapWarning"] = std::to_string(warning->id);
    std::vector<float> radii;
    for (int i = 0; i < 11; ++i) {
        // The radius is read before each call, so radii[0] is the starting 0.1 and radii[9] is
        // 45.1. The tenth call does not go on to 50.1 but starts over, which radii[10] shows.
        radii.push_back(WarningPulseRadius());
        HighlightSelectedMapWarning();
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(radii[size_t(i)], 0.1f + 5.0f * float(i), 1e-3f);
    EXPECT_FLOAT_EQ(radii[10], 0.1f);
    // The validator is a single shared instance, so its warning would otherwise still be there for
    // later tests.
    validator->ClearWarnings();
}

TEST_F(EditorViewportTest, ADeletedHelperLeavesTheLinkAndTheLastSelection) {
    CEditorHelper* keep = Make("Torch01");
    CEditorHelper* gone = Make("Torch02");
    ViewportLinkState().linkTarget = gone;
    ViewportLinkState().linkPending = true;
    ViewportLinkState().lastSelectedHelper = gone;
    // Setting the flag only marks the helper; the update below removes it and must also drop the
    // link target, the pending link and the last selection that point to it. After that, gone is
    // compared as an address and not read.
    gone->Shared().bToBeDelete = true;
    EditorViewportUpdate();
    EXPECT_EQ(ViewportLinkState().linkTarget, nullptr);
    EXPECT_FALSE(ViewportLinkState().linkPending);
    EXPECT_NE(ViewportLinkState().lastSelectedHelper, gone);
    EXPECT_EQ(manager->GetHelperByName("Torch02"), nullptr);
    EXPECT_EQ(manager->GetHelperByName("Torch01"), keep);
}

TEST_F(EditorViewportTest, ARectangleSelectsTheHelpersInsideAndAltTogglesAgainstThePress) {
    CEditorHelper* inside = Make("In", "Torch", 0, 0, 500);
    CEditorHelper* second = Make("In2", "Torch", 10, 0, 500);
    CEditorHelper* outside = Make("Out", "Torch", 400, 0, 500);
    inside->bVisible = second->bVisible = outside->bVisible = true;
    float px = 0, py = 0, ox = 0, oy = 0;
    ProjectToHudInFront(V3D(0, 0, 500), &px, &py);
    ProjectToHudInFront(V3D(400, 0, 500), &ox, &oy);
    // Checks the premise of the test: the third helper must project beyond the rectangle's right
    // edge at px + 50, or its staying unselected would prove nothing.
    ASSERT_GT(ox, px + 50);
    g_cursor[0] = px + 10;
    const float anchor[2] = {px - 50, py - 50};
    const float cursor[2] = {px + 50, py + 50};
    SelectHelpersInRectangle(0, anchor, cursor);
    EXPECT_TRUE(inside->IsInMultipleSelection());
    EXPECT_TRUE(second->IsInMultipleSelection());
    EXPECT_FALSE(outside->IsInMultipleSelection());

    // With Alt held a helper selected at the press leaves; an unselected one joins.
    inside->selectionToggle = true;
    second->selectionToggle = false;
    outside->selectionToggle = false;
    g_held["Alt"] = 1;
    const float wide[2] = {ox + 50, py + 50};
    SelectHelpersInRectangle(0, anchor, wide);
    EXPECT_FALSE(inside->IsInMultipleSelection());
    EXPECT_TRUE(second->IsInMultipleSelection());
    EXPECT_TRUE(outside->IsInMultipleSelection());
}

namespace {
// The raw cursor item position whose corrected position is on the helper's tag.
void CursorOnTag(const CEditorHelper* h) {
    float x = 0, y = 0;
    ProjectToHudInFront(V3D(h->Pos()[0], h->Pos()[1], h->Pos()[2]), &x, &y);
    // Undoes the aspect correction, which scales x about the centre 320 by k. With k = 0.75 a tag
    // at 395 needs a raw x of 75 / 0.75 + 320 = 420. A zero k would divide by zero, so x is then
    // taken as it is; y has no correction.
    const float k = GetAspectFactor() * 0.75f;
    g_cursor[0] = k != 0 ? (x - 320.0f) / k + 320.0f : x;
    g_cursor[1] = y;
}

// Glyph sheets and fonts for tests that need tags on screen. The folder member is built before the
// constructor's body and destroyed after the destructor's, so it is there both when the sheets are
// written and when CloseFonts runs.
struct TagFonts {
    TagFonts() {
        mkdir("bmp", 0755);
        mkdir("bmp/fnt", 0755);
        for (const char* sheet : {"bmp/fnt/Comic14.tga", "bmp/fnt/A_Comic14.tga"})
            SaveGlyphSheet(sheet, {std::vector<int>(80, 4)}, 10, 512);
        InitFonts();
    }
    ~TagFonts() { CloseFonts(); }
    LooseDataFolder folder;
};
} // namespace

TEST_F(EditorViewportTest, ClickingTagsPicksCtrlClickingBuildsASelectionAndOnlyTheFirstTagReacts) {
    TagFonts fonts;
    // Gamma's tag lies exactly under Beta's; the visible list holds the
    // latest shown first, so Beta is seen first.
    CEditorHelper* c = Make("Gamma", "Torch", 200, 0, 1000);
    CEditorHelper* a = Make("Alpha", "Torch", -200, 0, 1000);
    CEditorHelper* b = Make("Beta", "Torch", 200, 0, 1000);
    for (CEditorHelper* h : {a, b, c})
        h->bVisible = true;
    ASSERT_EQ(m.Run("Game.Set('ManipulatorSelect', 1)"), "");

    CursorOnTag(a);
    // The release stays set over both updates, so each of them counts as one click on the tag
    // under the cursor.
    g_released["Click1"] = true;
    EditorViewportUpdate();
    EXPECT_EQ(manager->GetSelectedHelper(), a);
    EXPECT_EQ(host.Requests().cursorKind, 2);

    // A Ctrl-click on another tag: a selection of two.
    CursorOnTag(b);
    g_held["Ctrl"] = 1;
    EditorViewportUpdate();
    // Beta's and Gamma's tags are both under the cursor and both are counted, yet only Beta, seen
    // first, joins the selection. Alpha, picked by the plain click before, is taken into it as
    // well.
    EXPECT_EQ(ViewportLinkState().hoverCount, 2);
    EXPECT_EQ(manager->GetSelectedHelper(), b);
    EXPECT_TRUE(a->IsInMultipleSelection());
    EXPECT_TRUE(b->IsInMultipleSelection());
    EXPECT_FALSE(c->IsInMultipleSelection());
    EXPECT_EQ(ViewportSettings().helpersInSelection, 1);
    EXPECT_EQ(EditorMultiSelValue(), 2);
    ASSERT_EQ(m.Run("Game.Set('ManipulatorSelect', 0) Game.Set('HelpersInSelection', 0)"), "");
}

TEST_F(EditorViewportTest, WithSelectionModeOneTheMoveToolAlonePicksNothing) {
    TagFonts fonts;
    CEditorHelper* a = Make("Alpha", "Torch", 0, 0, 1000);
    a->bVisible = true;
    ASSERT_EQ(m.Run("Game.Set('SelectionMode', 1) Game.Set('ManipulatorTranslate', 1)"), "");
    CursorOnTag(a);
    g_released["Click1"] = true;
    // The click on the tag is ignored while SelectionMode is 1. The release stays set, so after
    // the mode goes back to 0 the same cursor and click pick the helper in the next update.
    EditorViewportUpdate();
    EXPECT_EQ(manager->GetSelectedHelper(), nullptr);
    ASSERT_EQ(m.Run("Game.Set('SelectionMode', 0)"), "");
    EditorViewportUpdate();
    EXPECT_EQ(manager->GetSelectedHelper(), a);
    ASSERT_EQ(m.Run("Game.Set('ManipulatorTranslate', 0)"), "");
}

TEST_F(EditorViewportTest, ALinkRecordedOnReleaseRunsOnLinkOnTheNextFrame) {
    TagFonts fonts;
    ASSERT_EQ(m.Run("links = '' function OnLinkSample(h, t) links = links .. h.Text .. '>' .. t.Text return 0 end"), "");
    CEditorHelper* a = Make("Alpha", "Torch", -200, 0, 1000);
    CEditorHelper* b = Make("Beta", "Torch", 200, 0, 1000);
    a->bVisible = b->bVisible = true;
    // OnLink holds the function's name as text, so the function is also placed in the init table
    // where that name leads.
    ASSERT_EQ(m.Run("Game.GetEditorHelperManager():GetHelperByName('Alpha').OnLink = 'init.OnLinkSample' "
                    "init = init or {} init.OnLinkSample = OnLinkSample"),
              "");
    manager->SetHelperSelected(a);
    ASSERT_EQ(m.Run("Game.Set('ManipulatorLink', 1)"), "");
    EditorViewportUpdate(); // arms the tool
    CursorOnTag(b);
    g_released["Click1"] = true;
    EditorViewportUpdate();
    EXPECT_EQ(m.Eval("links"), "");
    // Without this the next update would see another click and could record a second link. The
    // updates that follow show the link run once and then not again; since links only grows, a
    // repeat would read Alpha>BetaAlpha>Beta.
    g_released.clear();
    EditorViewportUpdate();
    EXPECT_EQ(m.Eval("links"), "Alpha>Beta");
    EditorViewportUpdate();
    EXPECT_EQ(m.Eval("links"), "Alpha>Beta");
    ASSERT_EQ(m.Run("Game.Set('ManipulatorLink', 0)"), "");
}

TEST_F(EditorViewportTest, TheRectanglesCornerFollowsTheCursorAndGoesToFourOnRelease) {
    ASSERT_EQ(m.Run("Game.Set('ManipulatorSelect', 1)"), "");
    g_cursor[0] = 300;
    g_cursor[1] = 200;
    g_pressed["Click1"] = true;
    g_held["Click1"] = 1;
    g_held["Ctrl"] = 1;
    UpdateRectangleSelection(); // Ctrl held: the rectangle starts at the cursor
    EXPECT_TRUE(host.Requests().rectangleActive);
    // The press lasts one frame. With only the held state left, the later updates keep the
    // starting point and move the other corner.
    g_pressed.clear();
    float ax = 0, ay = 0;
    GetCursorHudPos(&ax, &ay);
    const float k = GetAspectFactor() * 0.75f;
    struct Case {
        float dx, dy;
        int corner;
    };
    // Right and below 0, left and below 1, right and above 2, left and above 3; equal counts as left / above.
    const Case cases[] = {{20, 20, 0}, {-20, 20, 1}, {20, -20, 2}, {-20, -20, 3}, {0, 0, 3}};
    for (const Case& c : cases) {
        // The raw x offset is divided by k because the correction multiplies it by k again, so the
        // corrected cursor moves by dx itself. The start stays at (300, 200) for all cases.
        g_cursor[0] = 300 + (k != 0 ? c.dx / k : c.dx);
        g_cursor[1] = 200 + c.dy;
        UpdateRectangleSelection();
        EXPECT_EQ(RectangleSelection().corner, c.corner) << c.dx << "," << c.dy;
    }
    g_held.clear();
    UpdateRectangleSelection();
    EXPECT_EQ(RectangleSelection().corner, 4);
    EXPECT_FALSE(host.Requests().rectangleActive);
    ASSERT_EQ(m.Run("Game.Set('ManipulatorSelect', 0)"), "");
}

TEST_F(EditorViewportTest, TheBoxFillPulsesThroughItsBlueLevels) {
    CEditorHelper* h = Make("Box01", "Trigger", 0, 0, 500);
    h->Shared().bHasBox = true;
    VolumeBoxState().fillPulse = 0;
    std::vector<int> seen;
    // Forty steps cover a whole cycle: seen[22] is 138, seen[23] falls back to 59, seen[36] is 137
    // and seen[37] is 59 again. 59 is no multiple of 6, so the first one found marks the end of
    // the climb from 0.
    for (int i = 0; i < 40; ++i) {
        UpdateVolumeBoxGizmo(h);
        seen.push_back(VolumeBoxState().fillPulse);
    }
    // From 0 it climbs by 6 past 133 once, then cycles 59, 65, ... 137.
    EXPECT_EQ(seen[0], 6);
    const auto wrap = std::find(seen.begin(), seen.end(), 59);
    ASSERT_NE(wrap, seen.end());
    EXPECT_EQ(*(wrap - 1), 138);
    for (auto it = wrap; it + 1 != seen.end(); ++it) {
        EXPECT_TRUE(*(it + 1) == *it + 6 || (*it == 137 && *(it + 1) == 59)) << *it;
        EXPECT_LE(*it, 137);
    }
}

// The readout's last line names the fixed camera a follow camera looks through.
TEST_F(EditorViewportTest, TheReadoutNamesTheFollowCamerasFixedCamera) {
    TagFonts fonts;
    WorldServices() = sWorldServices{};
    RegisterCameraEntities();
    cWorld* world = new cWorld;
    SetWorld(world);
    auto* eye = static_cast<cFollowCamEntity*>(world->CreateEntity("Eye", 0, 0, 0, EntityType::FCam));
    ASSERT_NE(eye, nullptr);
    world->SetCamera(0, "Eye");
    cEntity* shot = world->CreateEntity("Shot", 0, 0, 0, EntityType::FixCam);
    ASSERT_NE(shot, nullptr);

    // Font2DLastPrint keeps just the latest text, so this checks the last line of the readout.
    // With no fixed camera set that is the position line; rfind from 0 tests that the text begins
    // with " X = ".
    DrawEditorCameraReadout();
    EXPECT_EQ(std::string(Font2DLastPrint().text).rfind(" X = ", 0), 0u) << Font2DLastPrint().text;
    eye->SetFixedCamera(shot);
    ASSERT_EQ(eye->GetFixedCamera(), shot);
    DrawEditorCameraReadout();
    EXPECT_STREQ(Font2DLastPrint().text, "FixCam = Shot");
    EXPECT_FLOAT_EQ(Font2DLastPrint().x, 340);
    EXPECT_FLOAT_EQ(Font2DLastPrint().y, 460);

    // The entities were created through the world and are not deleted here. The current world is
    // then cleared, so that no pointer to the deleted one stays behind for later tests.
    delete world;
    SetWorld(nullptr);
    WorldServices() = sWorldServices{};
}
