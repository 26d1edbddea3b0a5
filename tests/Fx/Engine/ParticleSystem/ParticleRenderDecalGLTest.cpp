// The sample scorch decal on OpenGL (EGL surfaceless): projected onto a grey
// floor whose depth stands in the G-buffer, it darkens the floor inside its
// ragged burn and leaves the rest of its projector box, and the floor around
// it, as they were. Skipped where no OpenGL context starts.
#include "ParticleKit.h"

#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/TextureCache.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"

#include <cstdlib>

using namespace ptest;

namespace {

IDirect3DDevice9* g_decalDevice = nullptr;

struct DecalGL : RenderCoreTest {
    std::string log;
    bool Start() {
        if (!UseGL(64, 64))
            return false;
        device->SetKeepPresentedFrame(true);
        Restore();
        SetDebugSink(LogSink, &log);
        // The scorch's picture loads as the game loads it.
        g_decalDevice = device;
        GetTextureManagerHooks().device = [] { return g_decalDevice; };
        InstallTextureImageDecoder();
        InstallMaterialTextureHooks();
        GetParticleVars() = ParticleVars();
        GetParticleVars().ps_checkvisibility = 0;
        GetParticleVars().ps_cb = 0;
        ParticleSystem_Init();
        return ParticleSystem_InitRender();
    }
    void TearDown() override {
        ParticleSystem_CleanUpRender();
        ParticleSystem_CleanUp();
        XML::FlushXmlFileCache();
        UnmountPacks();
        FreeAllTextures();
        GetTextureManagerHooks() = TextureManagerHooks();
        SetMaterialTextureHooks(MaterialTextureHooks());
        SetDebugSink(nullptr, nullptr);
        GetParticleVars() = ParticleVars();
        SetCameraMatrices(M4D(), M4D());
        RenderCoreTest::TearDown();
    }
};

} // namespace

// The camera looks straight down at a floor 392 below it (depth 251/255
// between planes 10 and 1000); the scorch projects down onto it, its
// 220-unit square about 18 pixels either side of the middle. The square's
// corners fall outside the burn's ragged circle.
TEST_F(DecalGL, TheScorchDarkensTheFloorInsideItsBurnOnly) {
    InstallRenderPasses();
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    const std::string copy =
        "mkdir -p FX/Scorch && cp '" + SourceData() + "FX/Scorch/Scorch.ps.xml' '" + SourceData() +
        "FX/Scorch/scorch.alpha.tga' FX/Scorch/";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    MountGamePacks("", "");
    XML::FlushXmlFileCache();
    RT::CGBuffer* g = RT::GetGBuffer();
    ASSERT_TRUE(g && g->depthTarget);
    const float nearZ = 10, farZ = 1000;
    M4D projection;
    ASSERT_TRUE(projection.SetPerspective(1.2f, 1, nearZ, farZ));
    const float z = farZ / (farZ - nearZ), w = nearZ * farZ / (farZ - nearZ);
    const float planes[4] = {nearZ, farZ, z, w};
    std::memcpy(g->depthPlanes, planes, sizeof(planes));
    const uint32_t depthByte = 251;
    const float floor = w / (z - float(depthByte) / 255.0f);

    IParticleSystem ps;
    ASSERT_TRUE(ps.ParseFromXML("FX/Scorch/Scorch.ps.xml")) << log;
    ASSERT_NE(ps.AddInstance(), nullptr);
    // The floor at y 0, the camera above it: right x, up z, forward -y.
    M4D camera, view;
    camera.m[5] = 0, camera.m[6] = 1;
    camera.m[9] = -1, camera.m[10] = 0;
    camera.SetTranslation(V3D(0, floor, 0));
    ASSERT_TRUE(M4DInverseAffine(&view, camera));
    ps.SetActive(true);

    const uint32_t grey = 0x808080u;
    auto frame = [&] {
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        RenderMultiplier = 1;
        g->depthTarget->Activate();
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFF000000u | depthByte << 16, 1, 0));
        cache->RestoreBackBuffer();
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u | grey, 1, 0));
        ASSERT_TRUE(SetCameraMatrices(view, projection));
        SetWorldIdentity();
        cache->SetCullMode(1);
        ParticleSystem_SetFrameTime(1.0f / 30.0f);
        ParticleSystem_BeginFrame();
        ParticleSystem_SyncUpdate();
        ParticleSystem_WaitWorker();
        ParticleSystem_RenderPass(PSI::PARTICLE_PASS_MODELS);
        ParticleSystem_EndFrame();
        cache->EndScene();
        device->Present();
    };
    for (int i = 0; i < 3; ++i)
        frame();
    ps.SetActive(false);
    const uint32_t* pixels = nullptr;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(device->GetPresentedFrame(&width, &height, &pixels));
    auto red = [&](int x, int y) { return int((pixels[uint32_t(y) * width + uint32_t(x)] >> 16) & 0xFFu); };
    // The burn's middle is dark, much darker than the bare floor.
    EXPECT_LT(red(32, 32), 60) << log;
    EXPECT_LT(red(28, 35), 60);
    // Inside the box but outside the burn: the square's corners on the floor
    // (12 pixels out) and the box's top face beyond them (15 out), untouched.
    for (int off : {12, 15})
        for (int corner : {0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << off << " out, corner " << corner);
            const int x = 32 + (corner & 1 ? off : -off), y = 32 + (corner & 2 ? off : -off);
            EXPECT_NEAR(red(x, y), 0x80, 6);
        }
    // The floor far from the decal.
    EXPECT_NEAR(red(2, 2), 0x80, 2);
    EXPECT_NEAR(red(61, 32), 0x80, 2);
}
