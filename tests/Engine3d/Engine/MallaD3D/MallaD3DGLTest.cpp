// A device mesh built from a triangle mesh, drawn through OpenGL (EGL
// surfaceless): its piece reaches the screen through the mesh submission
// and the fixed pipeline. Skipped where no OpenGL context starts.
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Render/MeshQueue.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/MeshKit.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/SceneFrameState.h"

namespace {

struct DeviceMeshGL : RenderCoreTest {};

} // namespace

TEST_F(DeviceMeshGL, PieceDrawnThroughOpenGLCoversWhatItShould) {
    if (!UseGL(64, 64))
        GTEST_SKIP() << "no OpenGL context";
    device->SetKeepPresentedFrame(true);
    Restore();

    // One triangle at depth 5 (where the 90° view spans ±5) below the line
    // x + y = 2: it covers the middle and the lower left; the upper right
    // corner stays clear.
    CMaterial mat;
    CMallaTri m;
    CornerRecord c[3] = {Corner(-20, -20, 5), Corner(-20, 22, 5), Corner(22, -20, 5)}; // clockwise
    for (CornerRecord& r : c)
        for (auto& channel : r.channel)
            channel[0] = channel[1] = channel[2] = 1.0f; // white, opaque
    m.AddTriangle(c[0], c[1], c[2], &mat, 0);
    CNodo3D* node = new CNodo3D();
    node->AddRef();
    node->SetObject(new CMallaTri(&m));
    ASSERT_TRUE(node->BuildMallaD3D(0));
    CMallaD3D* d = static_cast<CMallaD3D*>(node->object);
    d->RestoreDeviceObjects();
    ASSERT_NE(d->vertexBuffer, nullptr);

    ASSERT_TRUE(cache->BeginScene());
    RenderCore_BeginFrame();
    ASSERT_NE(g_pRenderFrame->GetTarget(8), nullptr);
    g_pRenderFrame->GetTarget(8)->Activate();
    ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FFu, 1, 0));
    M4D view, proj;
    cache->SetTransform(RT_VIEW, view);
    ASSERT_EQ(MatrixPerspectiveFov(&proj, 1.5707964f, 1, 1, 100), D3D_OK);
    cache->SetTransform(RT_PROJECTION, proj);
    ResetPipelineState();
    cache->SetCullMode(0);
    CurrentPassMask = d->passMask;
    d->Render(nullptr);
    FlushMeshQueue();
    CurrentPassMask = 0;
    g_pRenderFrame->GetTarget(8)->Resolve();
    g_pRenderFrame->FinalCopy();
    cache->EndScene();
    device->Present();
    const uint32_t* pixels = nullptr;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
    // Cleared blue; the piece covers the middle and the lower left.
    EXPECT_NE(pixels[(h / 2) * w + w / 2] & 0xFFFFFFu, 0x0000FFu);
    EXPECT_NE(pixels[(h - 4) * w + 4] & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(pixels[4 * w + (w - 4)] & 0xFFFFFFu, 0x0000FFu);

    d->InvalidateDeviceObjects();
    node->Release();
}
