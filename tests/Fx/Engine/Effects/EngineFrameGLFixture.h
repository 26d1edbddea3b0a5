// The engine frame on OpenGL (EGL surfaceless) over a level of one tiny node
// far below the view, so a frame draws only what a test places, seen by a
// fixed camera 500 in front of (0, 150, 0): the effects' whole-frame picture
// tests share it. The level and one sample model folder are copied in first;
// the render passes are installed as the game installs them.
#pragma once

#include "Engine3d/Render/RenderDataKit.h"

#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/tools/M3DWriter.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderDevice.h"
#include "platform/d3d9/Direct3D.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

class EngineFrameGLTest : public RenderDataTest {
protected:
    // Levels/<level> named `sceneName`, and Models/FX/<model> of the sample data.
    EngineFrameGLTest(std::string level, std::string model, std::string sceneName)
        : m_level(std::move(level)), m_model(std::move(model)), m_sceneName(std::move(sceneName)) {}

    void SetUp() override {
        RenderDataTest::SetUp();
        const std::string data = std::string(EFFECTS_TEST_DATA_DIR);
        const std::string map = "Levels/" + m_level + "/Map";
        ASSERT_EQ(std::system(("mkdir -p " + map + " Models/FX && cp -r '" + data + "bmp' . && cp -r '" + data +
                               "Models/FX/" + m_model + "' Models/FX/")
                                  .c_str()),
                  0);
        ASSERT_TRUE(m3dw::WriteFile(Level(), m3dw::Options(), map + "/Map3D.m3d"));
        InstallMaterialTextureHooks();
    }
    void TearDown() override {
        SetMaterialTextureHooks(MaterialTextureHooks());
        SetActiveCamera(nullptr);
        SetActiveCameraWorldHook(nullptr);
        setenv("DUSKMIRE_RENDER", "recording", 1);
        RenderDataTest::TearDown();
    }
    // False (the engine closed again) where no OpenGL context starts.
    bool StartEngine() {
        setenv("DUSKMIRE_RENDER", "gl", 1);
        InstallRenderPasses();
        GetRenderVars().FullScreen = 0;
        if (!InitEngine3D() || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
            CloseEngine3D();
            return false;
        }
        GetMotorApp()->GetDevice()->SetKeepPresentedFrame(true);
        return true;
    }
    bool EnterLevel() {
        SetMapPath(("Levels/" + m_level).c_str());
        if (!LevelInitEngine3D(false))
            return false;
        LoadingScreenActive() = false;
        SetActiveCameraWorldHook(&ActiveCameraToWorld);
        camera.position = V3D(0, 150, 500);
        camera.target = V3D(0, 150, 0);
        camera.angles = V3D(0.0f, 3.14159265f, 0.0f);
        SetActiveCamera(&camera);
        return true;
    }
    void EndLevel() {
        LevelEndEngine3D();
        CloseEngine3D();
        ReleaseAllModels(true); // the effects' shared scenes, after the level's own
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
    // The pixel of a world point under the fixture's camera; false behind it.
    bool Project(const V3D& point, uint32_t w, uint32_t h, float* x, float* y) {
        CCamara* c = camera.GetCamera();
        M4D view, projection, vp;
        if (!c || !c->GetProjection(&projection))
            return false;
        c->GetViewMatrix(&view);
        M4DMultiply(view, &vp, projection);
        float cx, cy, cz, cw;
        M4DTransformPointComponents(&cx, &cy, &cz, &cw, point, vp);
        if (cw <= 0)
            return false;
        *x = (cx / cw * 0.5f + 0.5f) * float(w);
        *y = (0.5f - cy / cw * 0.5f) * float(h);
        return true;
    }
    // The lit frame darkens towards its edges: a pixel stands out from the
    // background when a channel differs by more than the passes' rounding.
    static bool Differs(uint32_t colour, uint32_t background) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((colour >> shift) & 0xFFu) - int((background >> shift) & 0xFFu)) > 8)
                return true;
        return false;
    }
    CModelCamera camera;

    // The level drawn: by default one grey speck far below the view.
    virtual m3dw::Scene Level() const { return SpeckLevel(); }
    m3dw::Scene SpeckLevel() const {
        m3dw::Scene s;
        s.sceneName = m_sceneName;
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

private:
    std::string m_level, m_model, m_sceneName;
};
