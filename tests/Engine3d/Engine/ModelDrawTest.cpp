// The sample models through the model manager onto a device: made with
// CreateModel on shared scenes, listed, tested and drawn pass by pass on the
// recording device (each pass of a model's mask reaches it) and through
// OpenGL (EGL surfaceless; skipped where no context starts).
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/MeshQueue.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "ModelKit.h"

namespace {

const char* const kSamples[] = {"Models/Props/Chest/Chest.M3D", "Models/Chars/Walker/Walker.M3D"};
const uint32_t kLoad = MODEL_LOAD_SHARE | MODEL_LOAD_FULL;

struct ModelDraw : RenderCoreTest {
    ManagerReset* reset = nullptr;
    std::vector<CModelo*> models;

    // Loads the scenes once (with the numbering and bounds their post-load
    // passes give them) and shows two models of each, side by side.
    void Show() {
        m3dw::WriteSampleData(".");
        reset = new ManagerReset();
        for (const char* name : kSamples) {
            CEscena* scene = LoadScene(name, kLoad, nullptr, nullptr);
            ASSERT_NE(scene, nullptr) << name;
            NumberNodes(scene);
            scene->ComputeBounds();
            for (int copy = 0; copy < 2; ++copy) {
                CModelo* m = CreateModel(name, kLoad, nullptr);
                ASSERT_EQ(m->scene, scene);
                m->position = V3D(float(models.size()) * 30.0f - 45.0f, 0, 0);
                CModelo::SetVisible(m, true);
                models.push_back(m);
            }
            EXPECT_EQ(scene->refCount, 3);
        }
    }
    // The camera 150 units in front of the row, looking at it.
    void Look() {
        M4D view, projection;
        view.SetTranslation(V3D(0, -15, 150));
        projection.SetPerspective(1.5707964f, 1.0f, 1.0f, 1000.0f);
        SetCameraMatrices(view, projection);
        cache->SetTransform(RT_VIEW, view);
        cache->SetTransform(RT_PROJECTION, projection);
    }
    void TearDown() override {
        for (CModelo*& m : models) {
            CModelo::SetVisible(m, false);
            ReleaseModel(&m, false);
        }
        delete reset;
        SetCurrentRenderPass(0);
        SetScenePassBits(1, 0);
        RenderCoreTest::TearDown();
    }
};

TEST_F(ModelDraw, SampleModelsReachTheRecordingDevicePerPass) {
    UseRecording();
    Restore();
    Show();
    Look();
    BuildVisibleModelList();
    SortVisibleModels();
    UpdateModelVisibility();
    PublishModelMasks();
    ASSERT_EQ(VisibleModelCount(), 4);
    const uint32_t published = GetScenePassBits(1);
    EXPECT_NE(published & RENDERPASS_STANDARD, 0u);
    for (CModelo* m : models) {
        EXPECT_EQ(m->lastTest & 1, 1) << m->name.c_str();
        EXPECT_EQ(published & m->pose.drawListPassMask, m->pose.drawListPassMask);
    }
    ASSERT_TRUE(cache->BeginScene());
    for (uint32_t bit = 1; bit; bit <<= 1) {
        Control()->ClearDraws();
        SetCurrentRenderPass(bit);
        bool any = TestModelPasses();
        if (any)
            DrawVisibleModels(nullptr);
        FlushMeshQueue();
        const bool inMask = (published & bit) != 0;
        EXPECT_EQ(any, inMask) << std::hex << bit;
        EXPECT_EQ(!Control()->Draws().empty(), inMask) << std::hex << bit;
    }
    cache->EndScene();
    for (CModelo* m : models)
        EXPECT_TRUE(m->pose.changeFlags & POSE_DRAWN) << m->name.c_str();
}

TEST_F(ModelDraw, SampleModelsReachTheScreenThroughOpenGL) {
    if (!UseGL(64, 64))
        GTEST_SKIP() << "no OpenGL context";
    device->SetKeepPresentedFrame(true);
    Restore();
    Show();
    ASSERT_TRUE(cache->BeginScene());
    RenderCore_BeginFrame();
    g_pRenderFrame->GetTarget(8)->Activate();
    ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FFu, 1, 0));
    Look();
    ResetPipelineState();
    cache->SetCullMode(0);
    BuildVisibleModelList();
    SortVisibleModels();
    UpdateModelVisibility();
    PublishModelMasks();
    SetCurrentRenderPass(RENDERPASS_STANDARD);
    ASSERT_TRUE(TestModelPasses());
    DrawVisibleModels(nullptr);
    FlushMeshQueue();
    g_pRenderFrame->GetTarget(8)->Resolve();
    g_pRenderFrame->FinalCopy();
    cache->EndScene();
    device->Present();
    const uint32_t* pixels = nullptr;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
    // Cleared blue: the row of models covers the middle, the top corners stay clear.
    int covered = 0;
    for (uint32_t x = 0; x < w; ++x)
        covered += (pixels[(h / 2) * w + x] & 0xFFFFFFu) != 0x0000FFu;
    EXPECT_GT(covered, 0);
    EXPECT_EQ(pixels[2 * w + 2] & 0xFFFFFFu, 0x0000FFu);
}

} // namespace
