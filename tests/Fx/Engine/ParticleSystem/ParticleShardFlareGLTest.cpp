// Glass shards and the lantern's flare as the player sees them, drawn on
// OpenGL (EGL surfaceless) with an identity camera (positions in clip space):
// a thick shard through the "Glass" program shows its face head-on and, seen
// edge-on, a rim band as tall as its thickness (a thin one shows nothing
// there); the sample lantern's flare fades out once a nearer quad covers its
// centre. Skipped where no OpenGL context starts.
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/ParticlePointList.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderPointList.h"
#include "Fx/Engine/ParticleSystem/ParticleShader.h"
#include "ParticleKit.h"

#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"

#include <cstdlib>
#include <vector>

using namespace ptest;

namespace {

struct ShardFlareGL : RenderCoreTest {
    const uint32_t* pixels = nullptr;
    uint32_t w = 0, h = 0;
    std::vector<PS::CParticle*> made;

    bool Start() {
        if (!UseGL(64, 64))
            return false;
        device->SetKeepPresentedFrame(true);
        Restore();
        GetParticleVars() = ParticleVars();
        GetParticleVars().ps_checkvisibility = 0;
        GetParticleVars().ps_cb = 0;
        ParticleSystem_Init();
        return ParticleSystem_InitRender() && GetFixedProgram(FIXED_SPRITE) && GetFixedProgram(FIXED_SPRITE)->program;
    }
    void TearDown() override {
        for (PS::CParticle* p : made)
            PS::DeleteHeapParticle(p);
        ParticleSystem_CleanUpRender();
        ParticleSystem_CleanUp();
        XML::FlushXmlFileCache();
        UnmountPacks();
        GetParticleVars() = ParticleVars();
        SetCameraMatrices(M4D(), M4D());
        RenderCoreTest::TearDown();
    }
    bool BeginBlack() {
        if (!cache->BeginScene())
            return false;
        RenderCore_BeginFrame();
        SetCameraMatrices(M4D(), M4D());
        SetWorldIdentity();
        cache->RestoreBackBuffer();
        ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0);
        cache->SetCullMode(1);
        return true;
    }
    bool Finish() {
        cache->EndScene();
        device->Present();
        return device->GetPresentedFrame(&w, &h, &pixels) && w == 64;
    }
    uint32_t Rgb(int x, int y) const { return pixels[y * w + x] & 0xFFFFFFu; }
    int Red(int x, int y) const { return int(Rgb(x, y) >> 16); }
    int Green(int x, int y) const { return int(Rgb(x, y) >> 8 & 0xFF); }
};

// A square shard of side 1 centred at (0, 0, 0.5): in the view plane, or
// lying flat (normal along y) so that the camera sees it edge-on.
PS::CParticleGlass* Square(std::vector<PS::CParticle*>& made, bool edgeOn) {
    auto* g = static_cast<PS::CParticleGlass*>(PS::CreateHeapParticle(PS::PARTICLE_GLASS));
    made.push_back(g);
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (const auto& c : corners)
        g->NewPoint()->Position = edgeOn ? V3D(c[0], 0, 0.5f + 0.4f * c[1]) : V3D(c[0], c[1], 0.5f);
    g->SetUpFromPoints();
    return g;
}

} // namespace

TEST_F(ShardFlareGL, AThickShardShowsItsFaceHeadOnAndItsRimBandEdgeOn) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    struct Case {
        bool edgeOn;
        float thickness;
    } const cases[] = {{false, 0.2f}, {true, 0.2f}, {true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "edge-on " << c.edgeOn << " thickness " << c.thickness);
        PS::PtrList list;
        list.Append(Square(made, c.edgeOn));
        PS::CParticleRenderGlass r;
        r.SetShaderType(PS::PARTICLE_SHADER_GLASS);
        r.SetMaterialProperty("BlendSrc", "2");
        r.SetMaterialProperty("BlendDest", "1");
        r.Thickness = c.thickness;
        r.SetColor(0xFFFFFFFFu);
        ASSERT_TRUE(BeginBlack());
        ParticleRender_BeginFrame();
        ParticleRender_SetColorScale(1.0f);
        ASSERT_TRUE(r.Begin(nullptr));
        // A white sheet and no reflection, so the vertex colours show as they are.
        cache->SetTexture(0, WhiteTexture());
        cache->SetTexture(1, nullptr);
        r.Render(0, list, nullptr);
        r.End();
        ParticleRender_EndFrame();
        list.Clear();
        ASSERT_TRUE(Finish());
        if (!c.edgeOn) {
            // The face toward the camera in its own colour over the whole square.
            for (int at : {18, 32, 46}) {
                EXPECT_GT(Red(at, at), 0) << at;
                EXPECT_EQ(Green(at, at), 0) << at;
            }
            EXPECT_EQ(Rgb(8, 32), 0u);
            EXPECT_EQ(Rgb(32, 56), 0u);
        } else if (c.thickness > 0) {
            // y from -0.1 to 0.1: rows 29..34 in the rim's colour, across columns 16..48.
            for (int row : {30, 32, 34})
                for (int column : {18, 32, 46}) {
                    EXPECT_GT(Green(column, row), 0) << column << "," << row;
                    EXPECT_EQ(Red(column, row), 0) << column << "," << row;
                }
            EXPECT_EQ(Rgb(32, 26), 0u) << "above the band";
            EXPECT_EQ(Rgb(32, 38), 0u) << "below the band";
            EXPECT_EQ(Rgb(8, 32), 0u) << "beside the shard";
        } else {
            for (int row : {26, 30, 34, 38})
                EXPECT_EQ(Rgb(32, row), 0u) << "a thin shard edge-on, row " << row;
        }
    }
}

TEST_F(ShardFlareGL, TheLanternsFlareFadesOnceANearerQuadCoversItsCentre) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    const std::string copy = "mkdir -p FX/Lantern FX/Sparks && cp '" + SourceData() + "FX/Lantern/Lantern.ps.xml' " +
                             "FX/Lantern/ && cp '" + SourceData() + "FX/Sparks/spark.tga' FX/Sparks/";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    MountGamePacks("", "");
    XML::FlushXmlFileCache();
    IParticleSystem lantern;
    ASSERT_TRUE(lantern.ParseFromXML("FX/Lantern/Lantern.ps.xml"));
    // Placed as the level places it: one instance of its own.
    CParticleInstanceHandle(lantern.AddInstance()).SetTranslation(V3D(0, 0, 0.5f));
    lantern.SetActive(true);
    // The flare's light in a ring around the centre, outside the covering quad.
    auto ring = [this] {
        int sum = 0;
        for (int d : {4, 6})
            sum += Rgb(32 + d, 32) + Rgb(32 - d, 32) + Rgb(32, 32 + d) + Rgb(32, 32 - d) > 0;
        return sum;
    };
    auto frame = [this](bool covered) {
        if (!BeginBlack())
            return false;
        ParticleSystem_SetFrameTime(1.0f / 30.0f);
        ParticleSystem_BeginFrame();
        ParticleSystem_SyncUpdate();
        ParticleSystem_WaitWorker();
        if (covered) {
            // A small black quad nearer than the lantern, written into the depth buffer.
            CFixedProgram* sprite = GetFixedProgram(FIXED_SPRITE);
            cache->SetShaderProgram(sprite->program, sprite->hasVertex, sprite->hasPixel);
            cache->SetTexture(0, WhiteTexture());
            cache->SetZEnable(true);
            cache->SetZWriteEnable(true);
            cache->SetZFunc(4);
            ParticleRender_DrawQuad(0, 0, 0.2f, 0.08f);
        }
        ParticleSystem_RenderPass(PSI::PARTICLE_PASS_SCORER);
        ParticleSystem_EndFrame();
        return Finish();
    };
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(frame(false));
    EXPECT_GT(ring(), 0) << "the flare in the open";
    ASSERT_TRUE(frame(true));
    ASSERT_TRUE(frame(true));
    EXPECT_EQ(ring(), 0) << "the flare behind the quad";
    ASSERT_TRUE(frame(false));
    ASSERT_TRUE(frame(false));
    EXPECT_GT(ring(), 0) << "the flare back in the open";
    lantern.SetActive(false);
}
