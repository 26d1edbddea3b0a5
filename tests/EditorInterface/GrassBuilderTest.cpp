// The grass painter over a hand-made floor: the camera looks straight down
// from 500 units up, the editor camera entity of view 0 stands beside it and
// the grass map's grid takes the seeds.
#include "../PhysX/MapCollisionQueryKit.h"
#include "World/WorldTestUtil.h"

#include "EditorInterface/EditorInterface.h"
#include "Entities/Camera/EditorCamera.h"
#include "EditorInterface/GrassBuilder.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Grass.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/PointGrid.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Global/Math/Random.h"
#include "PhysX/LevelMapCollision.h"
#include "PhysX/WorldCollisionQueries.h"

#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace {

// The debug lines drawn, by colour: their end points.
std::map<uint32_t, std::vector<V3D>>& DrawnLines() {
    // The map lives as long as the program, so a test has to clear it before it relies on what is
    // in there.
    static std::map<uint32_t, std::vector<V3D>> lines;
    return lines;
}
// Lines are filed by their colour without the top byte, so 0xFF00FF00 lands under 0xFF00. The sink
// is a plain function pointer, which is why the points go to a shared map and not to the fixture.
void KeepLines(const V3D* points, int count, uint32_t colour) {
    for (int i = 0; i < count; ++i)
        DrawnLines()[colour & 0xFFFFFF].push_back(points[i]);
}

// Puts the cursor's ground point at (100, 0, 200) for the screen position 320, 240. The expected
// values in the tests follow from that point and from the default brush.
class GrassBuilderTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        savedQueries = GetWorldQueryVars();
        GetWorldQueryVars().PhysxTestLine3D = 0;
        floor.grid.Setup(V3D(-1000, -100, -1000), V3D(1000, 600, 1000), 2, 50.0f, V3D(-1000, 0, -1000),
                         V3D(1000, 0, 1000));
        AddFloor(-1000, -1000, 1000, 1000, 0);
        CreateWorld3D();
        ASSERT_NE(GetWorld3D(), nullptr);
        GetWorld3D()->mapCollision = &floor;
        InstallWorldCollisionQueries();
        GrassInit("Levels/GrassTest/", V3D(-1000, -100, -1000), V3D(1000, 600, 1000));
        ASSERT_NE(GrassGrid(), nullptr);
        // The limit has to exceed the camera's height of 500, or the ground under the cursor would
        // be too far away for the brush.
        GetGrassVars().BuildGrassDrawDist = 2000.0f;
        camera = world->CreateEntity("Ed", 0, 0, 0, EntityType::EditorCam);
        ASSERT_NE(camera, nullptr);
        ASSERT_EQ(world->SetCamera(0, "Ed"), 0);
        // The entity stands at (0, 300, 0), while the view matrix is set apart from it by
        // LookDownAt.
        double x = 0, y = 300, z = 0;
        ASSERT_TRUE(camera->AccessVector3("Pos", &x, &y, &z, true));
        LookDownAt(100, 200);
        InstallGrassBuilder();
        // Drops a builder that may be left over, so that Get makes a new one with its default
        // brush.
        DestroyGrassBuilder();
        grass = CGrassBuilder::Get();
        ASSERT_NE(grass, nullptr);
    }
    void TearDown() override {
        DestroyGrassBuilder();
        GrassRelease();
        GetGrassVars().BuildGrassDrawDist = 0.0f;
        if (GetWorld3D())
            GetWorld3D()->mapCollision = nullptr;
        ReleaseWorld3D();
        GetWorldQueryVars() = savedQueries;
        SetViewMatrix(M4D());
        WorldTest::TearDown();
    }
    void AddFloor(float x0, float z0, float x1, float z1, float y) {
        CMallaTri m;
        for (const Tri& t : Floor(x0, z0, x1, z1, y)) {
            CornerRecord c[3];
            std::memset(c, 0, sizeof(c));
            for (int k = 0; k < 3; ++k) {
                c[k].position[0] = t[size_t(k)].x;
                c[k].position[1] = t[size_t(k)].y;
                c[k].position[2] = t[size_t(k)].z;
            }
            m.AddTriangle(c[0], c[1], c[2], nullptr, 0);
        }
        // Each mesh is allocated by itself because the floor keeps using its address; meshes
        // stored directly in the vector would move when it grows.
        meshes.push_back(std::make_unique<sCollisionMesh>());
        floor.AddMesh(meshes.back().get(), &m, nullptr);
    }
    // The screen's centre looks straight down onto (x, 0, z) from 500 up.
    void LookDownAt(float x, float z) {
        // The three rows are the camera's axes: right along +x, up along +z and forward along -y.
        // The screen's centre therefore meets the floor right below the camera.
        M4D c;
        c.m[0] = 1, c.m[1] = 0, c.m[2] = 0;
        c.m[4] = 0, c.m[5] = 0, c.m[6] = 1;
        c.m[8] = 0, c.m[9] = -1, c.m[10] = 0;
        c.SetTranslation(V3D(x, 500, z));
        M4D view;
        // The matrix built above places the camera in the world. A view matrix goes the other way,
        // from the world to the camera, hence the inverse.
        ASSERT_TRUE(M4DInverseAffine(&view, c));
        SetViewMatrix(view);
    }
    // A failed assertion here only leaves this helper, not the test that called it. The same holds
    // for Set and SetInt.
    void Open() {
        grass->ShowWindow();
        grass->TrackCursor(320, 240);
        ASSERT_TRUE(grass->IsCursorOnGround());
    }
    std::vector<V3D> Seeds() const {
        std::vector<V3D> out;
        GrassGrid()->ForEach([&](const sGridPoint& p) { out.push_back(V3D(p.x, p.y, p.z)); });
        return out;
    }
    int SeedCount() const { return GrassGrid()->PointCount(); }
    // The last argument true means write. The call returns true when the member is known, even if
    // the value itself is refused, as the limits test shows for SetInt.
    void Set(const char* member, double value) { ASSERT_TRUE(grass->AccessFloat(member, &value, true)); }
    void SetInt(const char* member, int value) { ASSERT_TRUE(grass->AccessInt(member, &value, true)); }

    WorldQueryVars savedQueries;
    std::vector<std::unique_ptr<sCollisionMesh>> meshes;
    CSuelo floor;
    cEntity* camera = nullptr;
    CGrassBuilder* grass = nullptr;
};

TEST_F(GrassBuilderTest, TheDefaultBrushSeedsNinePointsOfItsFourByFourGrid) {
    EXPECT_EQ(grass->BrushRadius(), 100.0f);
    EXPECT_EQ(grass->CellSize(), 50);
    // The side is the brush's diameter divided by the cell: 2 * 100 / 50 = 4.
    EXPECT_EQ(grass->GridSide(), 4);
    // Nothing while the window is closed.
    grass->TrackCursor(320, 240);
    EXPECT_FALSE(grass->IsCursorOnGround());
    Open();
    EXPECT_NEAR(grass->CursorPoint().x, 100.0f, 0.01f);
    EXPECT_NEAR(grass->CursorPoint().y, 0.0f, 0.01f);
    EXPECT_NEAR(grass->CursorPoint().z, 200.0f, 0.01f);
    // At density 1 each point inside the brush takes a seed, so the result does not depend on the
    // random draws.
    Set("densityFactor", 1.0);
    grass->BeginPaint();
    grass->PaintAt(320, 240, false);
    const std::vector<V3D> seeds = Seeds();
    // The seeds lie at multiples of 50 whose distance from the cursor is below the radius. (50,
    // 50) is about 70.7 away and counts, while an offset of 100 already lies on the edge and takes
    // none.
    ASSERT_EQ(seeds.size(), 9u);
    std::set<std::pair<int, int>> offsets;
    for (const V3D& s : seeds) {
        // Seeds of the grid stand 20 above the floor; the single seed of the small brush in the
        // next test stands at 10.
        EXPECT_NEAR(s.y, 20.0f, 0.01f);
        // Rounding to whole offsets allows an exact comparison of the two sets, whatever order the
        // grid returns the seeds in.
        offsets.insert({int(std::lround(s.x - 100.0f)), int(std::lround(s.z - 200.0f))});
    }
    const std::set<std::pair<int, int>> expected = {{-50, -50}, {-50, 0}, {-50, 50}, {0, -50}, {0, 0},
                                                    {0, 50},    {50, -50}, {50, 0},  {50, 50}};
    EXPECT_EQ(offsets, expected);
    // Every seed carries the preset number: the index 1 plus one.
    GrassGrid()->ForEach([](const sGridPoint& p) { EXPECT_EQ(p.value, 2u); });
}

TEST_F(GrassBuilderTest, ABrushSmallerThanACellSeedsTheCursorPointWhateverTheDensity) {
    Open();
    SetInt("brushSize", 20);
    Set("densityFactor", 0.0);
    // 2 * 20 / 50 is 0 in whole numbers, so there is no grid to walk and only the cursor point
    // remains.
    EXPECT_EQ(grass->GridSide(), 0);
    grass->BeginPaint();
    grass->PaintAt(320, 240, false);
    // The density is 0 and there is still one seed: this path asks for no random draw.
    ASSERT_EQ(SeedCount(), 1);
    EXPECT_NEAR(Seeds()[0].y, 10.0f, 0.01f);
    // Erasing with such a brush takes nothing.
    grass->BeginPaint();
    grass->PaintAt(320, 240, true);
    EXPECT_EQ(SeedCount(), 1);
}

TEST_F(GrassBuilderTest, DensityZeroStillSeedsWhereTheDrawGivesZero) {
    Open();
    Set("densityFactor", 0.0);
    // A seed whose nine draws hold at least one zero.
    uint32_t seed = 1;
    int zeros = 0;
    // The search stops after the first seed with a zero among its draws, but the loop's step has
    // already raised the counter once more. The seed that was found is therefore seed - 1.
    for (; seed < 100000 && zeros == 0; ++seed) {
        SRand(seed);
        zeros = 0;
        for (int i = 0; i < 9; ++i)
            zeros += Rand() % 101 == 0;
    }
    ASSERT_GT(zeros, 0);
    // Starts the same row of numbers again. Nothing may draw between here and the painting, or the
    // nine draws would no longer match those counted above.
    SRand(seed - 1);
    grass->BeginPaint();
    grass->PaintAt(320, 240, false);
    EXPECT_EQ(SeedCount(), zeros);
}

TEST_F(GrassBuilderTest, PaintStepsFollowTheIntervalAfterTheFirst) {
    Open();
    Set("densityFactor", 1.0);
    Set("brushUpdateTime", 0.5);
    grass->BeginPaint();
    // Makes the frame time 0.2 s, which every later PaintAt takes off the waiting time until the
    // timer is updated again.
    world->GetTimer().Update(0.2f);
    grass->PaintAt(320, 240, false); // at once after BeginPaint
    EXPECT_EQ(SeedCount(), 9);
    // The first step started the wait of 0.5 s. This call brings it to 0.3 and the next one to
    // 0.1, so neither paints.
    grass->PaintAt(320, 240, false);
    EXPECT_EQ(SeedCount(), 9) << "0.3 s left";
    grass->PaintAt(320, 240, false);
    EXPECT_EQ(SeedCount(), 9) << "0.1 s left";
    // With a frame time of 0.3 s the remaining 0.1 runs out, and the next call paints.
    world->GetTimer().Update(0.3f);
    grass->PaintAt(320, 240, false);
    // The same nine places are seeded a second time: seeds already there are not replaced, nor do
    // they block new ones.
    EXPECT_EQ(SeedCount(), 18);
}

TEST_F(GrassBuilderTest, FilteredDeletionLeavesOtherPresetsInPlace) {
    Open();
    Set("densityFactor", 1.0);
    grass->BeginPaint();
    grass->PaintAt(320, 240, false); // nine of preset number 2
    // One foreign seed lies right under the cursor and the next one far outside the brush. Only
    // the filter can save the first.
    GrassInsertPoint(new sGridPoint{100, 20, 200, 7});
    GrassInsertPoint(new sGridPoint{500, 20, 500, 7});
    bool on = true;
    ASSERT_TRUE(grass->AccessBool("filteredDeletion", &on, true));
    grass->BeginPaint();
    grass->PaintAt(320, 240, true);
    // The nine seeds of the current preset are gone, and both seeds of number 7 are left.
    EXPECT_EQ(SeedCount(), 2) << "the other preset's seeds stay under the brush";
    grass->BeginPaint();
    grass->PaintAt(320, 240, false);
    sArgCollection none{};
    // DeleteAll keeps to the filter as well: of the eleven seeds it takes the nine just painted.
    // With the filter off, the same call below empties the grid.
    grass->CallFunction("DeleteAll", &none, nullptr);
    EXPECT_EQ(SeedCount(), 2);
    on = false;
    ASSERT_TRUE(grass->AccessBool("filteredDeletion", &on, true));
    grass->CallFunction("DeleteAll", &none, nullptr);
    EXPECT_EQ(SeedCount(), 0);
}

TEST_F(GrassBuilderTest, ValidationRemovesSeedsWithoutGroundOrPreset) {
    // No "Grass" shader type is loaded here: every preset is gone, so even
    // seeds over the floor go; one far off the floor has no ground at all.
    GrassInsertPoint(new sGridPoint{100, 20, 200, 2});
    GrassInsertPoint(new sGridPoint{5000, 20, 5000, 2});
    EXPECT_FALSE(CGrassBuilder::IsValidPreset(1));
    // This point lies beyond the floor, which ends at 1000, so there is no ground beneath it.
    EXPECT_TRUE(grass->IsSeedInvalid(sGridPoint{5000, 20, 5000, 2}));
    sArgCollection none{};
    // Without an argument collection the call only answers 1; the call with an empty collection is
    // the one whose effect is checked below.
    EXPECT_EQ(grass->CallFunction("ValidateSeeds", nullptr, nullptr), 1);
    grass->CallFunction("ValidateSeeds", &none, nullptr);
    EXPECT_EQ(SeedCount(), 0);
}

TEST_F(GrassBuilderTest, MembersLimitsAndPresetsWithoutAGrassType) {
    int v = 0;
    SetInt("cellSize", 0);
    SetInt("brushSize", -5);
    ASSERT_TRUE(grass->AccessInt("cellSize", &v, false));
    // The refused values left the defaults in place, and each refusal wrote one line to the log.
    EXPECT_EQ(v, 50);
    ASSERT_TRUE(grass->AccessInt("brushSize", &v, false));
    EXPECT_EQ(v, 100);
    EXPECT_EQ(CountLines("GrassBuilder: cellSize 0 refused"), 1);
    EXPECT_EQ(CountLines("GrassBuilder: brushSize -5 refused"), 1);
    // A brush whose grid would pass 256 points a side is refused.
    SetInt("cellSize", 1);
    SetInt("brushSize", 200);
    // 2 * 200 / 1 would be 400 points a side, above the limit of 256. The side then reads -1,
    // which differs from the 0 of a brush smaller than a cell.
    EXPECT_EQ(grass->GridSide(), -1);
    Open();
    grass->BeginPaint();
    grass->PaintAt(320, 240, false);
    EXPECT_EQ(SeedCount(), 0);
    EXPECT_GE(CountLines("GrassBuilder: a brush of radius 200"), 1);
    // Presets: none here, so the name reads empty and the index goes to -1.
    const char* name = "bmp/mtl/Grass.mtl#Meadow";
    ASSERT_TRUE(grass->AccessString("materialPreset", &name, true));
    // Setting an unknown preset succeeds as a call but selects nothing. Index -1 then stands for
    // no preset, and the name reads back empty instead of keeping the text just given.
    EXPECT_EQ(grass->GetMaterialPreset(), -1);
    EXPECT_FALSE(grass->HasPresetSprite());
    const char* read = nullptr;
    ASSERT_TRUE(grass->AccessString("materialPreset", &read, false));
    EXPECT_STREQ(read, "");
    double f = 0;
    ASSERT_TRUE(grass->AccessFloat("previewFrequency", &f, false));
    EXPECT_EQ(f, 1.0);
    EXPECT_FALSE(grass->AccessFloat("brushsize", &f, false));
}

TEST_F(GrassBuilderTest, TheFrameStepDrawsTheGreenBrushAroundTheGroundPointAndTheSeedPreview) {
    // The map is shared by the whole program, so lines kept earlier must go before the check for
    // an empty one.
    DrawnLines().clear();
    SetDebugPrimitiveSink(&KeepLines);
    grass->Update();
    EXPECT_TRUE(DrawnLines().empty()) << "nothing while the window is closed";
    Open();
    grass->Update();
    ASSERT_FALSE(DrawnLines()[0xFF00].empty());
    for (const V3D& p : DrawnLines()[0xFF00]) {
        const V3D d = p - V3D(100, 0, 200);
        // All end points lie at the brush's radius from the cursor's ground point, so the lines
        // form a sphere around it and not a flat ring.
        EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 100.0f, 0.05f);
    }
    EXPECT_TRUE(DrawnLines()[0xBB].empty());
    // With the seed points shown: a sphere of the cell's size at each of the nine grid points.
    bool on = true;
    // The odd spelling is the member's real name; the lookup goes by this exact text.
    ASSERT_TRUE(grass->AccessBool("showSBrusheedPoints", &on, true));
    DrawnLines().clear();
    grass->Update();
    std::set<std::pair<int, int>> centres;
    // The preview spheres have their centres at y = 10 and a radius of 50. Only the topmost point
    // reaches y = 60, and its x and z are those of the centre, so keeping just these points gives
    // one place for each sphere.
    for (const V3D& p : DrawnLines()[0xBB])
        if (std::fabs(p.y - 10.0f - 50.0f) < 0.05f) // the top of a sphere of radius 50 around y = 10
            centres.insert({int(std::lround(p.x)), int(std::lround(p.z))});
    EXPECT_EQ(centres.size(), 9u);
    // The sink is global and would go on collecting the lines of later tests.
    SetDebugPrimitiveSink(nullptr);
}

TEST_F(GrassBuilderTest, TheWindowCallsItsScriptPanelAndCloseAllStartsAgain) {
    EXPECT_FALSE(grass->IsWindowOpen());
    grass->ShowWindow();
    // A second call keeps the window open; it does not work as a switch.
    grass->ShowWindow();
    EXPECT_TRUE(grass->IsWindowOpen());
    SetInt("cellSize", 30);
    grass->CloseWindow();
    EXPECT_FALSE(grass->IsWindowOpen());
    CEditorInterface::GetInstance()->CloseAll();
    EXPECT_FALSE(HasGrassBuilder());
    // CloseAll destroyed the builder, so the old pointer is dead and must be fetched again before
    // it is used.
    grass = CGrassBuilder::Get();
    // The new builder is back at the default cell of 50, not at the 30 set above.
    EXPECT_EQ(grass->CellSize(), 50);
    ReleaseEditorInterface();
}

} // namespace
