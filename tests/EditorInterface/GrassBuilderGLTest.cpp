// The grass painter's brush drawn by the game frame through OpenGL (EGL,
// surfaceless) in the sample crypt: with its window open, the frame's 3D
// debug step draws a green sphere around the ground point under the cursor.
// Skipped where no OpenGL context starts.
// This folder is two below the repository's root.
#define RENDER_TEST_DATA_DIR (std::string(ENGINE_TEST_SOURCE_DIR) + "/../../data/")
#include "../PhysX/MapCollisionQueryKit.h"
#include "Engine3d/Render/RenderDataKit.h"

#include "EditorInterface/EditorServices.h"
#include "EditorInterface/GrassBuilder.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Grass.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderDevice.h"
#include "PhysX/LevelMapCollision.h"
#include "PhysX/WorldCollisionQueries.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "platform/d3d9/Direct3D.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Holds w * h pixels, row after row from the top. An empty vector means that the device gave no
// frame.
struct BrushPicture {
    uint32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
};

BrushPicture BrushFrame(IDirect3DDevice9* device) {
    // Asks for the frame to be drawn, as it is set before each call of RenderEngineFrame here.
    GetRenderVars().R_DrawFrame = 1;
    RenderEngineFrame();
    BrushPicture p;
    const uint32_t* pixels = nullptr;
    // The pixels are copied out, so the pictures with the window closed and open can be held
    // together and compared.
    if (device->GetPresentedFrame(&p.w, &p.h, &pixels) && pixels)
        p.pixels.assign(pixels, pixels + size_t(p.w) * p.h);
    return p;
}

// Pure green pixels (the brush's colour) in the lower half.
int GreenPixels(const BrushPicture& p) {
    int n = 0;
    for (uint32_t y = p.h / 2; y < p.h; ++y)
        for (uint32_t x = 0; x < p.w; ++x) {
            // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte is
            // ignored. 0x00FF00 splits into 0, 255, 0 and counts, while a green of exactly 200
            // does not.
            const uint32_t c = p.pixels[y * p.w + x];
            const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            n += g > 200 && r < 60 && b < 60;
        }
    return n;
}

// Copies the textures and writes the sample level into the test's own folder. It also owns the
// hand-made floor, so the test must take the floor out of the 3D world before this object goes.
struct GrassBuilderGL : RenderDataTest {
    void SetUp() override {
        RenderDataTest::SetUp();
        std::string cmd = "cp -r '" + SourceData() + "bmp' .";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        ASSERT_FALSE(m3dw::WriteSampleData(".").empty());
        InstallMaterialTextureHooks();
        // The whole set of query variables is kept, so TearDown can put it back after the change
        // below.
        saved = GetWorldQueryVars();
        GetWorldQueryVars().PhysxTestLine3D = 0;
    }
    void TearDown() override {
        GetWorldQueryVars() = saved;
        GetEngineSceneHooks().gameDebugShapes = nullptr;
        SetMaterialTextureHooks(MaterialTextureHooks());
        // The environment outlives the test, so the choice of OpenGL is undone here for the tests
        // that follow.
        setenv("DUSKMIRE_RENDER", "recording", 1);
        RenderDataTest::TearDown();
    }
    // The crypt's floor, at height 0, as the map collision.
    void Floor() {
        floor.grid.Setup(V3D(-2000, -100, -2000), V3D(6000, 1000, 2000), 2, 100.0f, V3D(-2000, 0, -2000),
                         V3D(6000, 0, 2000));
        CMallaTri m;
        // The leading :: is needed: inside this method the plain name would mean the method itself
        // and not the kit's function that returns the triangles.
        for (const Tri& t : ::Floor(-2000, -2000, 6000, 2000, 0)) {
            CornerRecord c[3];
            // Only the positions are filled in below; everything else in the corner records must
            // read as zero.
            std::memset(c, 0, sizeof(c));
            for (int k = 0; k < 3; ++k) {
                c[k].position[0] = t[size_t(k)].x;
                c[k].position[1] = t[size_t(k)].y;
                c[k].position[2] = t[size_t(k)].z;
            }
            m.AddTriangle(c[0], c[1], c[2], nullptr, 0);
        }
        floor.AddMesh(&mesh, &m, nullptr);
        // Remembers the level's own collision. The world gets a plain pointer to a member of this
        // fixture, which the test swaps back before the level ends.
        previous = GetWorld3D()->mapCollision;
        GetWorld3D()->mapCollision = &floor;
        InstallWorldCollisionQueries();
    }
    WorldQueryVars saved;
    CSuelo floor;
    sCollisionMesh mesh;
    void* previous = nullptr;
};

TEST_F(GrassBuilderGL, TheBrushIsAGreenSphereAroundTheGroundPointOnTheCryptFloor) {
    // Set before InitEngine3D so that the start picks this backend. The kind is checked
    // afterwards, because the engine may also come up with another one.
    setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        CloseEngine3D();
        GTEST_SKIP() << "no OpenGL context";
    }
    IDirect3DDevice9* device = GetMotorApp()->GetDevice();
    // Without a kept frame GetPresentedFrame would have no pixels to hand out.
    device->SetKeepPresentedFrame(true);
    SetMapPath("Levels/Crypt");
    ASSERT_TRUE(LevelInitEngine3D(false));
    LoadingScreenActive() = false;
    ASSERT_NE(GetWorld3D(), nullptr);
    Floor();
    WorldServices() = sWorldServices{};
    cWorld* world = new cWorld;
    SetWorld(world);
    // The brush reaches the picture through this hook: the frame's debug step calls the editor,
    // and the editor draws the sphere.
    GetEngineSceneHooks().gameDebugShapes = EditorSceneStep;
    InstallGrassBuilder();
    CGrassBuilder* grass = CGrassBuilder::Get();
    ASSERT_NE(grass, nullptr);
    const float distance = GetGrassVars().BuildGrassDrawDist;
    // Raised so that the distance limit does not hide the brush; the old value is put back at the
    // end.
    GetGrassVars().BuildGrassDrawDist = 20000.0f;

    // Taken with the window closed, this picture tells how much green the scene has by itself.
    const BrushPicture closed = BrushFrame(device);
    ASSERT_FALSE(closed.pixels.empty());
    grass->ShowWindow();
    grass->TrackCursor(320, 400);
    ASSERT_TRUE(grass->IsCursorOnGround());
    EXPECT_NEAR(grass->CursorPoint().y, 0.0f, 0.5f);
    // The first frame after opening is drawn and its picture dropped; only the second is compared.
    BrushFrame(device);
    const BrushPicture open = BrushFrame(device);
    // The margin of 50 pixels keeps small differences between two frames from passing as a brush.
    EXPECT_GT(GreenPixels(open), GreenPixels(closed) + 50);

    // The builder goes first, then the level's own collision returns, and only then is the level
    // ended. The level must not end while it still points at the fixture's floor.
    DestroyGrassBuilder();
    GetGrassVars().BuildGrassDrawDist = distance;
    GetWorld3D()->mapCollision = previous;
    delete world;
    SetWorld(nullptr);
    WorldServices() = sWorldServices{};
    LevelEndEngine3D();
    CloseEngine3D();
}

} // namespace
