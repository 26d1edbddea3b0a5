// A model shown by the model effect, drawn through the engine frame on
// OpenGL (EGL surfaceless) under a fixed camera: the sample crystal placed at
// a point covers the pixels just above its projection and nothing beside it.
// Skipped where no OpenGL context starts.
#include "Engine3d/Render/RenderDataKit.h"

#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/tools/M3DWriter.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Fx/Engine/EffectBase.h"
#include "Fx/Engine/Effects/EffectModel.h"
#include "platform/d3d9/Direct3D.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace modeleffect_gl {

// A level of one tiny node far below the view, so the frame draws the model alone.
m3dw::Scene SpeckLevel() {
    m3dw::Scene s;
    s.sceneName = "modellevel.max";
    m3dw::Material grey;
    grey.name = "Plaster";
    m3dw::Map g;
    g.bitmap = "rgb_grey.tga";
    grey.maps.push_back(g);
    s.materials = {grey};
    m3dw::Object o;
    o.name = "speck";
    o.kind = "Geometria";
    o.mesh.material = 0;
    o.mesh.vertices = {{0, 0, -5000}, {1, 0, -5000}, {1, 1, -5000}};
    o.mesh.faces = {{0, 1, 2, 0}};
    o.mesh.uvs = {{0, 0}, {1, 0}, {1, 1}};
    o.mesh.uvFaces = {{0, 1, 2}};
    s.objects.push_back(o);
    return s;
}

class ModelEffectGL : public RenderDataTest {
protected:
    void SetUp() override {
        RenderDataTest::SetUp();
        const std::string data = std::string(EFFECTS_TEST_DATA_DIR);
        ASSERT_EQ(std::system(("mkdir -p Levels/Speck/Map Models/FX && cp -r '" + data + "bmp' . && cp -r '" + data +
                               "Models/FX/Crystal' Models/FX/")
                                  .c_str()),
                  0);
        ASSERT_TRUE(m3dw::WriteFile(SpeckLevel(), m3dw::Options(), "Levels/Speck/Map/Map3D.m3d"));
        InstallMaterialTextureHooks();
    }
    void TearDown() override {
        SetMaterialTextureHooks(MaterialTextureHooks());
        SetActiveCamera(nullptr);
        SetActiveCameraWorldHook(nullptr);
        setenv("DUSKMIRE_RENDER", "recording", 1);
        RenderDataTest::TearDown();
    }
    std::vector<uint32_t> Frame(uint32_t* w, uint32_t* h) {
        GetRenderVars().R_DrawFrame = 1;
        RenderEngineFrame();
        const uint32_t* pixels = nullptr;
        std::vector<uint32_t> out;
        if (GetMotorApp()->GetDevice()->GetPresentedFrame(w, h, &pixels) && pixels)
            out.assign(pixels, pixels + size_t(*w) * *h);
        return out;
    }
    CModelCamera camera;
};

// The crystal 500 in front of the camera, standing on the view's middle.
TEST_F(ModelEffectGL, AShownModelCoversThePixelsAtItsPoint) {
    setenv("DUSKMIRE_RENDER", "gl", 1);
    GetRenderVars().FullScreen = 0;
    if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        CloseEngine3D();
        GTEST_SKIP() << "no OpenGL context";
    }
    GetMotorApp()->GetDevice()->SetKeepPresentedFrame(true);
    SetMapPath("Levels/Speck");
    ASSERT_TRUE(LevelInitEngine3D(false));
    LoadingScreenActive() = false;
    SetActiveCameraWorldHook(&ActiveCameraToWorld);
    camera.position = V3D(0, 150, 500);
    camera.target = V3D(0, 150, 0);
    camera.angles = V3D(0.0f, 3.14159265f, 0.0f);
    SetActiveCamera(&camera);
    {
        Effects::CEffectPool pool;
        pool.InitText = "Models/FX/Crystal/Crystal.M3D";
        Effects::CEffectModel crystal;
        crystal.Pool = &pool;
        ASSERT_TRUE(crystal.Init());
        ASSERT_TRUE(crystal.GetModel() && crystal.GetModel()->IsLoaded());
        ASSERT_TRUE(crystal.Begin(nullptr));
        crystal.SetParam("MatrixTranslation (0,150,0)");
        crystal.Step(0.02f);
        uint32_t w = 0, h = 0;
        std::vector<uint32_t> p = Frame(&w, &h);
        ASSERT_FALSE(p.empty());
        const uint32_t background = p[2 * size_t(w) + 2] & 0xFFFFFFu;
        // The pixels of a 5 x 5 block at (x, y) that are not the background.
        auto covered = [&](int x, int y) {
            int differ = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    differ += (p[size_t(y + dy) * w + size_t(x + dx)] & 0xFFFFFFu) != background;
            return differ;
        };
        // The crystal stands on its point: just above the middle of the frame.
        const int cx = int(w / 2), cy = int(h / 2) - 15;
        EXPECT_EQ(covered(cx, cy), 25) << "the crystal covers its point";
        EXPECT_EQ(covered(cx, int(h / 2) + 30), 0) << "below the point";
        EXPECT_EQ(covered(cx + 100, cy), 0) << "beside the crystal";
        crystal.End();
        crystal.Release();
    }
    LevelEndEngine3D();
    CloseEngine3D();
    ReleaseAllModels(true);
}

} // namespace modeleffect_gl
