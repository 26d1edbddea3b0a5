// A living entity's use arrow drawn by the game frame through OpenGL (EGL,
// surfaceless) in the sample crypt, with UseArrowModel 1: an entity that can
// be used shows its arrow model above it once faded in; one that can be
// neither used nor viewed shows none. Skipped where no OpenGL context starts.
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderDataKit.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Entities/ArrowIndicator.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/WithLifeEntity.h"
#include "PhysX/WorldCollisionQueries.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "platform/d3d9/Direct3D.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Stands in for the sector lookup with a flat floor at height 0, divided by x into strips 1000
// wide and ignoring z. For example, x = 2500 gives index 2, the Chapel. The first strip takes
// everything from -1000 up to 1000. Without the x < 1000 test, x = -1000 would give index -1,
// before the array.
bool ArrowCryptFloor(float x, float, float maxHeight, float* height, int* sector) {
    static const char* const halls[] = {"Nave(+sky_sector)", "Aisle", "Chapel", "Ossuary", "Cloister(+sky_sector)"};
    // A negative maxHeight puts the floor at 0 above the limit, so nothing is found, as outside
    // the halls. The outputs are then left as they were.
    if (x < -1000 || x >= 5000 || maxHeight < 0)
        return false;
    *height = 0;
    *sector = FindSectorByName(halls[x < 1000 ? 0 : int(x / 1000)]);
    return true;
}

// Reports every segment as free and leaves the hit outputs untouched, so no wall of the crypt can
// decide whether an entity is usable.
bool ArrowOpenLine(const V3D&, const V3D&, V3D*, sWorldLineHit*, unsigned) {
    return false;
}

struct ArrowPicture {
    uint32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
};

// Draws one frame and copies its pixels, so that pictures of different frames can be held side by
// side. When the device gives no frame, pixels stays empty, which the caller must check before
// comparing.
ArrowPicture ArrowFrame(IDirect3DDevice9* device) {
    GetRenderVars().R_DrawFrame = 1;
    RenderEngineFrame();
    ArrowPicture p;
    const uint32_t* pixels = nullptr;
    if (device->GetPresentedFrame(&p.w, &p.h, &pixels) && pixels)
        p.pixels.assign(pixels, pixels + size_t(p.w) * p.h);
    return p;
}

// Changed pixels below the middle (the sky above turns from frame to frame).
int ArrowChanges(const ArrowPicture& a, const ArrowPicture& b) {
    // Both pictures must have the same size, since b is indexed with a's width and height. The
    // mask drops the top byte of each pixel, so only the three colour bytes count.
    int n = 0;
    for (uint32_t y = a.h / 2; y < a.h; ++y)
        for (uint32_t x = 0; x < a.w; ++x)
            n += (a.pixels[y * a.w + x] & 0xFFFFFF) != (b.pixels[y * a.w + x] & 0xFFFFFF);
    return n;
}

struct ArrowIndicatorGL : RenderDataTest {
    // The textures and the sample level are put in the working directory because the level and
    // model paths used below are relative to it.
    void SetUp() override {
        RenderDataTest::SetUp();
        std::string cmd = "cp -r '" + SourceData() + "bmp' .";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        ASSERT_FALSE(m3dw::WriteSampleData(".").empty());
        InstallMaterialTextureHooks();
        ArrowVars() = sArrowVars();
    }
    // Runs after a skip or a failed assertion too, so hooks and arrow settings are undone here and
    // not at the end of the test. The renderer variable goes back to "recording" so that later
    // tests do not inherit "gl".
    void TearDown() override {
        ArrowVars() = sArrowVars();
        SetWorldLine3DTestHook(nullptr);
        SetSectorFloorQuery(nullptr);
        SetMaterialTextureHooks(MaterialTextureHooks());
        setenv("DUSKMIRE_RENDER", "recording", 1);
        RenderDataTest::TearDown();
    }
};

TEST_F(ArrowIndicatorGL, AUsableEntityShowsItsArrowAndOneThatCannotShowsNone) {
    setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    // The engine may start with another backend than the one asked for, so its kind is checked as
    // well.
    if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        CloseEngine3D();
        GTEST_SKIP() << "no OpenGL context";
    }
    IDirect3DDevice9* device = GetMotorApp()->GetDevice();
    device->SetKeepPresentedFrame(true);
    SetMapPath("Levels/Crypt");
    ASSERT_TRUE(LevelInitEngine3D(false));
    SetSectorFloorQuery(ArrowCryptFloor);
    LoadingScreenActive() = false;
    SetWorldLine3DTestHook(&ArrowOpenLine);

    WorldServices() = sWorldServices{};
    RegisterCameraEntities();
    cWorld* world = new cWorld;
    SetWorld(world);
    // The sample chest serves as the use arrow; the crypt's camera looks at this spot.
    ArrowVars().UseArrowModel = 1;
    ArrowVars().ArrowUseFile = "Models/Props/Chest/Chest";
    // The reference picture is taken before any entity exists, so a later difference comes from
    // what was added.
    const ArrowPicture empty = ArrowFrame(device);
    ASSERT_FALSE(empty.pixels.empty());

    auto* user = static_cast<cWithLifeEntity*>(world->CreateEntity("User", -500, 0, 300, EntityType::WithLife));
    user->SetActive(true);
    struct Case {
        const char* name;
        bool usable;
    } cases[] = {{"Statue", false}, {"Guard", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto* t = static_cast<cWithLifeEntity*>(world->CreateEntity(k.name, -500, 0, 0, EntityType::WithLife));
        t->SetActive(true);
        cArrowIndicator& a = t->GetArrowIndicator();
        a.bArrowCanUse = k.usable;
        a.bArrowCanView = false;
        // The user stands at +z looking toward -z.
        EXPECT_EQ(ArrowTestUse(user, t, 3.14159265f, 400, nullptr, true), k.usable);
        // Six updates of 0.0625 s give 0.375 s, by which time the fade must have reached 1.
        for (int i = 0; i < 6; ++i) {
            world->GetTimer().Update(0.0625f);
            t->Update();
        }
        EXPECT_EQ(a.GetUseModel() != nullptr, k.usable);
        ArrowFrame(device);
        const int changed = ArrowChanges(ArrowFrame(device), empty);
        if (k.usable) {
            EXPECT_FLOAT_EQ(a.GetFade(), 1.0f);
            EXPECT_GT(changed, 50);
        } else {
            EXPECT_EQ(changed, 0);
        }
        // The entity goes before the next case, whose frame is again compared with the empty
        // scene.
        delete t;
    }

    // The world and its entities go first, then the pooled arrow models, then the level and the
    // engine.
    delete world;
    SetWorld(nullptr);
    ArrowModelPoolFree();
    WorldServices() = sWorldServices{};
    LevelEndEngine3D();
    CloseEngine3D();
}

} // namespace
