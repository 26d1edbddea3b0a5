// A level of rooms joined by door portals drawn through OpenGL (EGL,
// surfaceless): a room whose door lies outside the view issues no draws,
// though its meshes lie inside the view volume, until "R_UsePortals" 0 draws
// every sector. Skipped where no OpenGL context starts.
#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Render/MeshQueue.h"
#include "Engine3d/Engine/WorldMesh.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/RenderDataKit.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "platform/d3d9/Direct3D.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Room n covers 1000 n <= x < 1000 (n + 1), its floor at height 0.
bool ChainFloor(float x, float, float maxHeight, float* height, int* sector) {
    if (x < 0 || x >= 3000 || maxHeight < 0)
        return false;
    *height = 0;
    *sector = FindSectorByName(("Room" + std::to_string(int(x / 1000))).c_str());
    return true;
}

struct WorldPortalGL : RenderDataTest {
    void SetUp() override {
        RenderDataTest::SetUp();
        std::string cmd = "mkdir -p bmp Levels/Chain/Map && cp -r '" + SourceData() + "bmp/vsh' bmp/";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        ASSERT_TRUE(m3dw::WriteFile(m3dw::SectorChain(3), m3dw::Options(), "Levels/Chain/Map/Map3D.m3d"));
    }
    void TearDown() override {
        // Later tests of this program start their own device.
        CloseEngine3D();
        SetSectorFloorQuery(nullptr);
        GetSectorVars().R_UsePortals = 1;
        setenv("DUSKMIRE_RENDER", "recording", 1);
        RenderDataTest::TearDown();
    }
};

struct Drawn {
    int perRoom[3] = {0, 0, 0};
    uint32_t drawCalls = 0;
};

// The level part of a frame seen from eye towards target.
Drawn DrawFrom(const V3D& eye, const V3D& target) {
    CCamara camera;
    camera.position = eye;
    camera.target = target;
    camera.fov = 1.5707964f;
    camera.aspect = 1.0f;
    camera.nearPlane = 1;
    camera.farPlane = 10000;
    M4D view, projection;
    camera.GetViewMatrix(&view);
    camera.GetProjection(&projection);
    SetCameraMatrices(view, projection);
    SetNearFar(camera.nearPlane, camera.farPlane);
    CRenderStateCache* c = g_pRenderStateCache;
    Drawn d;
    if (!c->BeginScene())
        return d;
    c->SetTransform(RT_VIEW, view);
    c->SetTransform(RT_PROJECTION, projection);
    UpdateSectorVisibility();
    UpdateWorldLevel();
    SetCurrentRenderPass(RENDERPASS_STANDARD);
    DrawWorldForPass();
    FlushMeshQueue();
    SetCurrentRenderPass(0);
    d.drawCalls = RenderStats().drawCalls;
    c->EndScene();
    c->Present();
    for (const CWorldMesh* m : GetCurrentWorldMeshes()->lastDrawn)
        for (int room = 0; room < 3; ++room)
            if (m->sector == FindSectorByName(("Room" + std::to_string(room)).c_str()))
                ++d.perRoom[room];
    return d;
}

TEST_F(WorldPortalGL, ARoomBehindADoorOutOfViewIssuesNoDrawsUnlessPortalsAreOff) {
    setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        CloseEngine3D();
        GTEST_SKIP() << "no OpenGL context";
    }
    SetMapPath("Levels/Chain");
    ASSERT_TRUE(LevelInitEngine3D(false));
    ASSERT_NE(GetCurrentWorldMeshes(), nullptr);
    SetSectorFloorQuery(ChainFloor);

    // In the first room by its -y wall: along +x the door (on the +y side)
    // is out of view while the rooms behind it lie ahead; turned towards the
    // door, the second room shows through it.
    const V3D eye(500, 150, -600), ahead(1500, 150, -600), door(1000, 150, 600);
    struct Case {
        const char* what;
        V3D target;
        int usePortals;
        bool second, third;
    } cases[] = {
        {"ahead, portals", ahead, 1, false, false},
        {"ahead, every sector", ahead, 0, true, true},
        {"at the door, portals", door, 1, true, false},
    };
    uint32_t calls[3] = {};
    for (int i = 0; i < 3; ++i) {
        const Case& k = cases[i];
        GetSectorVars().R_UsePortals = k.usePortals;
        Drawn d = DrawFrom(eye, k.target);
        calls[i] = d.drawCalls;
        EXPECT_GT(d.perRoom[0], 0) << k.what;
        EXPECT_EQ(d.perRoom[1] > 0, k.second) << k.what;
        EXPECT_EQ(d.perRoom[2] > 0, k.third) << k.what;
    }
    // The device saw the difference: the hidden rooms' meshes were never submitted.
    EXPECT_GT(calls[0], 0u);
    EXPECT_GT(calls[1], calls[0]);

    LevelEndEngine3D();
    CloseEngine3D();
}

} // namespace
