// A particle system loaded through IParticleSystem and drawn by the frame
// driver on OpenGL (EGL surfaceless): one stored sprite in front of the
// camera, recorded on the worker ("ps_cb" 1) or drawn at once ("ps_cb" 0),
// lands at the middle of the frame and nowhere else; a light-rendered sprite
// is brighter on the side facing a point light; sprites cut to their
// texture's seen part, the near ones drawn in a run of their own without the
// mip filter, draw the picture of the whole quads with fewer fragments, and
// the small ones after them keep their coarse levels; the sprites draw the
// same whatever filter an earlier pass left on stage 0; a near one also
// loses the rim its faintest texels cannot move. Skipped where no OpenGL
// context starts.
#include "ParticleKit.h"

#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/TextureCache.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterStatic.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderPoint.h"
#include "Fx/Engine/ParticleSystem/ParticleShader.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ptest;

namespace {

const char* const kSprite =
    "<ParticleSystem VisibilityBounding=\"False\">\n"
    " <ParticleBatch>\n"
    "  <ParticleRender Type=\"PARTICLE_RENDER_POINT\" Pass=\"PARTICLE_PASS_MODELS\"/>\n"
    "  <ParticleEmitter Type=\"PARTICLE_EMITTER_STATIC\">\n"
    "   <Particle Type=\"PARTICLE_STATIC\" Position=\"(0.000000,0.000000,0.500000)\" Size=\"1\" "
    "Color=\"(1.000,1.000,1.000,1.000)\"/>\n"
    "  </ParticleEmitter>\n"
    " </ParticleBatch>\n"
    " <ParticleInstance/>\n"
    "</ParticleSystem>\n";

IDirect3DDevice9* g_textureDevice = nullptr;

struct ParticleSystemGL : RenderCoreTest {
    std::string log;
    char old[4096] = {};
    bool Start(int size = 64) {
        if (!UseGL(size, size))
            return false;
        device->SetKeepPresentedFrame(true);
        Restore();
        SetDebugSink(LogSink, &log);
        GetParticleVars() = ParticleVars();
        GetParticleVars().ps_checkvisibility = 0;
        ParticleSystem_Init();
        return ParticleSystem_InitRender();
    }
    // Materials load their pictures from files as the program's do.
    void LoadTexturesFromFiles() {
        g_textureDevice = device;
        GetTextureManagerHooks().device = [] { return g_textureDevice; };
        InstallTextureImageDecoder();
        InstallMaterialTextureHooks();
        const char* none[4] = {nullptr, nullptr, nullptr, nullptr};
        SetTextureNameTemplates(none);
    }
    void TearDown() override {
        ParticleSystem_CleanUpRender();
        ParticleSystem_CleanUp();
        FreeAllTextures();
        GetTextureManagerHooks() = TextureManagerHooks();
        SetMaterialTextureHooks(MaterialTextureHooks());
        SetDebugSink(nullptr, nullptr);
        GetParticleVars() = ParticleVars();
        SetCameraMatrices(M4D(), M4D());
        RenderCoreTest::TearDown();
    }
    // One frame of the game's particle calls on a black target; with a
    // count, the fragments the particle pass ran.
    void Frame(uint32_t* fragments = nullptr) {
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        RenderMultiplier = 1;
        SetCameraMatrices(M4D(), M4D());
        SetWorldIdentity();
        cache->RestoreBackBuffer();
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0));
        cache->SetCullMode(1);
        ParticleSystem_SetFrameTime(1.0f / 30.0f);
        ParticleSystem_BeginFrame();
        ParticleSystem_SyncUpdate();
        ParticleSystem_WaitWorker();
        IDirect3DQuery9* query = nullptr;
        if (fragments && device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query) == D3D_OK)
            query->Issue(D3DISSUE_BEGIN);
        ParticleSystem_RenderPass(PSI::PARTICLE_PASS_MODELS);
        if (query) {
            query->Issue(D3DISSUE_END);
            *fragments = 0;
            while (query->GetData(fragments, sizeof(*fragments), D3DGETDATA_FLUSH) == S_FALSE) {
            }
            query->Release();
        }
        ParticleSystem_EndFrame();
        cache->EndScene();
        device->Present();
    }
};

void WriteFile(const char* name, const std::string& bytes) {
    FILE* f = std::fopen(name, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// An uncompressed 32-bit TGA's header, rows from the top.
std::string TgaHeader(int w, int h) {
    std::string t(18, '\0');
    t[2] = 2;
    t[12] = char(w), t[14] = char(h), t[16] = 32, t[17] = 0x28;
    return t;
}

// A rain drop's picture: white, seen only in a thin column down the middle
// with its alpha fading toward the ends.
std::string DropPicture() {
    const int w = 16, h = 64;
    std::string t = TgaHeader(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int a = 0;
            if (x >= 6 && x <= 9 && y >= 4 && y < 60) {
                const int end = std::min(y - 4, 59 - y);
                a = std::min(255, 12 + end * 12) / (x == 6 || x == 9 ? 8 : 1);
            }
            t += std::string("\xff\xff\xff", 3);
            t += char(a);
        }
    return t;
}

const char* const kDrops =
    "<ParticleSystem VisibilityBounding=\"False\">\n"
    " <ParticleBatch>\n"
    "  <ParticleRender Type=\"PARTICLE_RENDER_POINT\" Pass=\"PARTICLE_PASS_MODELS\" MaterialName=\"PS_Drop\" "
    "DiffuseMap=\"drop.alpha.tga\" TileU=\"False\" TileV=\"False\" MipMap=\"True\" ZWrite=\"False\" "
    "DiffuseAlpha=\"True\" BlendSrc=\"BLEND_SRCALPHA\" BlendDest=\"BLEND_ONE\"/>\n"
    "  <ParticleEmitter Type=\"PARTICLE_EMITTER_STATIC\">\n"
    // Near and magnified (over two pixels a texel), stretched and turned,
    // between ones small enough for the coarse levels.
    "   <Particle Type=\"PARTICLE_STATIC\" Position=\"(-0.3,0,0.5)\" Size=\"2.4\" Color=\"(1,0.8,0.6,1)\"/>\n"
    "   <Particle Type=\"PARTICLE_STATIC\" Position=\"(0.5,-0.6,0.5)\" Size=\"0.12\" Color=\"(1,1,1,1)\"/>\n"
    "   <Particle Type=\"PARTICLE_STATIC\" Position=\"(0.35,0.2,0.5)\" Size=\"0.9\" Scale=\"(0.5,1.5)\" "
    "Rotation=\"0.6\" Color=\"(0.5,1,1,0.7)\"/>\n"
    "   <Particle Type=\"PARTICLE_STATIC\" Position=\"(-0.6,-0.7,0.5)\" Size=\"0.04\" Color=\"(1,1,1,1)\"/>\n"
    "  </ParticleEmitter>\n"
    " </ParticleBatch>\n"
    " <ParticleInstance/>\n"
    "</ParticleSystem>\n";

// A drop whose seen box ends in texels of alpha 1 on every side, as the
// crypt's does, around a brighter core.
std::string FaintRimPicture() {
    const int w = 16, h = 16;
    std::string t = TgaHeader(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool box = x >= 5 && x <= 10 && y >= 2 && y <= 13;
            const bool rim = x == 5 || x == 10 || y == 2 || y == 13;
            t += std::string("\xff\xff\xff", 3);
            t += char(!box ? 0 : rim ? 1 : 40 + 9 * x);
        }
    return t;
}

// One near drop (four pixels a texel), added; its vertex alpha comes in.
std::string FaintRimDrop(float alpha) {
    char particle[200];
    std::snprintf(particle, sizeof(particle),
                  "   <Particle Type=\"PARTICLE_STATIC\" Position=\"(0.1,0,0.5)\" Size=\"1\" "
                  "Color=\"(1,1,1,%.2f)\"/>\n",
                  double(alpha));
    return std::string("<ParticleSystem VisibilityBounding=\"False\">\n"
                       " <ParticleBatch>\n"
                       "  <ParticleRender Type=\"PARTICLE_RENDER_POINT\" Pass=\"PARTICLE_PASS_MODELS\" "
                       "MaterialName=\"PS_Rim\" DiffuseMap=\"rim.alpha.tga\" TileU=\"False\" TileV=\"False\" "
                       "MipMap=\"True\" ZWrite=\"False\" DiffuseAlpha=\"True\" BlendSrc=\"BLEND_SRCALPHA\" "
                       "BlendDest=\"BLEND_ONE\"/>\n"
                       "  <ParticleEmitter Type=\"PARTICLE_EMITTER_STATIC\">\n") +
           particle +
           "  </ParticleEmitter>\n"
           " </ParticleBatch>\n"
           " <ParticleInstance/>\n"
           "</ParticleSystem>\n";
}

} // namespace

TEST_F(ParticleSystemGL, ALoadedSpriteLandsInTheMiddleRecordedOrDrawnAtOnce) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    // The document as a data file of the test's own folder.
    {
        FILE* f = std::fopen("sprite.ps.xml", "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(kSprite, f);
        std::fclose(f);
    }
    MountGamePacks("", "");
    XML::FlushXmlFileCache();
    IParticleSystem ps;
    ASSERT_TRUE(ps.ParseFromXML("sprite.ps.xml")) << log;
    auto centre = [this] {
        const uint32_t* pixels = nullptr;
        uint32_t w = 0, h = 0;
        return device->GetPresentedFrame(&w, &h, &pixels) ? pixels[32 * w + 32] & 0xFFFFFFu : 0xDEADu;
    };
    // Loaded, it stays off until switched on.
    Frame();
    EXPECT_EQ(centre(), 0u);
    ps.SetActive(true);
    for (int cb : {1, 0}) {
        SCOPED_TRACE(cb);
        GetParticleVars().ps_cb = cb;
        for (int i = 0; i < 3; ++i)
            Frame();
        const uint32_t* pixels = nullptr;
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
        const uint32_t centre = pixels[32 * w + 32] & 0xFFFFFFu;
        EXPECT_GE(centre & 0xFFu, 200u) << std::hex << centre;
        EXPECT_EQ(pixels[2 * w + 2] & 0xFFFFFFu, 0u);
        EXPECT_EQ(pixels[61 * w + 61] & 0xFFFFFFu, 0u);
    }
    ps.SetActive(false);
    UnmountPacks();
}

TEST_F(ParticleSystemGL, ALitSpriteIsBrighterOnTheSideFacingTheLight) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    static CLuz light;
    light.device.position = V3D(0.45f, 0, 0.5f);
    light.range = 1.0f;
    for (int i = 0; i < 4; ++i)
        light.device.diffuse[i] = 1.0f;
    light.SetEnabled(3, true);
    PS::CParticleEmitterStatic emitter;
    PS::CParticlePoint* p = static_cast<PS::CParticlePoint*>(emitter.AddParticle());
    ASSERT_NE(p, nullptr);
    p->Position = V3D(0, 0, 0.5f);
    p->Size = 1.6f;
    p->Color = V4D(1, 1, 1, 1);
    PS::CParticleRenderLight r;
    r.SetShaderType(PS::PARTICLE_SHADER_LIGHT);
    GetParticleVars().ps_cb = 0;

    ASSERT_TRUE(cache->BeginScene());
    RenderCore_BeginFrame();
    RenderMultiplier = 1;
    SetCameraMatrices(M4D(), M4D());
    SetWorldIdentity();
    cache->RestoreBackBuffer();
    ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0));
    cache->SetCullMode(1);
    ParticleRender_BeginFrame();
    ASSERT_TRUE(r.Begin(nullptr));
    // White pictures for the sprite, its tint and its relief.
    for (int stage : {0, 1, 2})
        cache->SetTexture(stage, WhiteTexture());
    r.Render(0, emitter.GetParticles(), nullptr);
    r.End();
    ParticleRender_EndFrame();
    cache->EndScene();
    device->Present();
    light.SetEnabled(3, false);

    const uint32_t* pixels = nullptr;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
    const uint32_t lit = pixels[32 * w + 52] & 0xFFu, dark = pixels[32 * w + 12] & 0xFFu;
    EXPECT_GT(lit, dark + 60) << lit << " against " << dark;
    EXPECT_GT(dark, 0u) << "the far side keeps its ambient share";
    EXPECT_EQ(pixels[2 * w + 2] & 0xFFFFFFu, 0u);
}

TEST_F(ParticleSystemGL, SpritesCutToTheirPicturesSeenPartDrawTheSamePictureWithFewerFragments) {
    if (!Start(128))
        GTEST_SKIP() << "no OpenGL context";
    LoadTexturesFromFiles();
    WriteFile("drop.alpha.tga", DropPicture());
    WriteFile("drops.ps.xml", kDrops);
    MountGamePacks("", "");
    XML::FlushXmlFileCache();
    IParticleSystem ps;
    ASSERT_TRUE(ps.ParseFromXML("drops.ps.xml")) << log;
    ps.SetActive(true);
    auto picture = [this] {
        const uint32_t* pixels = nullptr;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
        return std::vector<uint32_t>(pixels, pixels + size_t(w) * h);
    };
    // The first frame makes the texture, and with it the seen bounds.
    Frame();
    CTextura* texture = nullptr;
    for (CTextura* t = GetTextureList(); t; t = t->next)
        if (std::strstr(t->fileName, "drop.alpha.tga"))
            texture = t;
    ASSERT_NE(texture, nullptr);
    ASSERT_GT(texture->seenLevels, 1);
    const int levels = texture->seenLevels;
    // Recorded and replayed, then drawn at once: the near drops, added in
    // any order, go in one run of their own after the small ones, without
    // the mip filter.
    for (int cb : {1, 0}) {
        SCOPED_TRACE(cb);
        GetParticleVars().ps_cb = cb;
        texture->seenLevels = levels;
        uint32_t cutFragments = 0, wholeFragments = 0;
        Frame(&cutFragments);
        const std::vector<uint32_t> cut = picture();
        texture->seenLevels = 0; // the whole quads again, in one run
        Frame(&wholeFragments);
        const std::vector<uint32_t> whole = picture();

        ASSERT_EQ(cut.size(), whole.size());
        int lit = 0, worst = 0;
        for (size_t i = 0; i < cut.size(); ++i) {
            lit += (whole[i] & 0xFFFFFFu) != 0;
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(int((cut[i] >> shift) & 0xFF) - int((whole[i] >> shift) & 0xFF)));
        }
        EXPECT_GT(lit, 200) << "the drops drew";
        EXPECT_LE(worst, 1) << "the cut quads change the picture";
        EXPECT_GT(wholeFragments, 0u);
        EXPECT_LT(cutFragments * 2, wholeFragments) << cutFragments << " of " << wholeFragments;
    }
    ps.SetActive(false);
    UnmountPacks();
}

// A pass before the particles may leave stage 0 point-sampled without levels
// or filtered: the drops bind their own material's filter, so the picture is
// the same after either, the near ones still in their run.
TEST_F(ParticleSystemGL, SpritesDrawTheSameAfterAPassThatLeftPointSampling) {
    if (!Start(128))
        GTEST_SKIP() << "no OpenGL context";
    LoadTexturesFromFiles();
    WriteFile("drop.alpha.tga", DropPicture());
    WriteFile("drops.ps.xml", kDrops);
    MountGamePacks("", "");
    XML::FlushXmlFileCache();
    IParticleSystem ps, pointSampled;
    ASSERT_TRUE(ps.ParseFromXML("drops.ps.xml")) << log;
    GetParticleVars().ps_forcemipmap = 0;
    ASSERT_TRUE(pointSampled.ParseFromXML("drops.ps.xml")) << log;
    GetParticleVars().ps_forcemipmap = -1;
    auto picture = [this] {
        const uint32_t* pixels = nullptr;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
        return std::vector<uint32_t>(pixels, pixels + size_t(w) * h);
    };
    // What the drops look like point-sampled, the fault this guards against.
    pointSampled.SetActive(true);
    Frame();
    Frame();
    const std::vector<uint32_t> point = picture();
    pointSampled.SetActive(false);
    ps.SetActive(true);
    for (int cb : {1, 0}) {
        SCOPED_TRACE(cb);
        GetParticleVars().ps_cb = cb;
        cache->SetSamplerFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR, 1);
        Frame();
        const std::vector<uint32_t> alone = picture();
        cache->SetSamplerFilter(0, D3DTEXF_POINT, D3DTEXF_NONE, 1);
        Frame();
        const std::vector<uint32_t> after = picture();

        ASSERT_EQ(alone.size(), point.size());
        int lit = 0, differ = 0;
        for (size_t i = 0; i < alone.size(); ++i) {
            lit += (alone[i] & 0xFFFFFFu) != 0;
            differ += (point[i] & 0xFFFFFFu) != (alone[i] & 0xFFFFFFu);
        }
        EXPECT_GT(lit, 200) << "the drops drew";
        EXPECT_GT(differ, 50) << "point sampling would show";
        EXPECT_TRUE(after == alone) << "the drops took the filter an earlier pass left on stage 0";
    }
    ps.SetActive(false);
    UnmountPacks();
}

// On an 8-bit target the filter's reach outside a seen box of faint texels
// is cut where their weight rounds away: the same picture with fewer
// fragments, under a full vertex alpha and a faint one.
TEST_F(ParticleSystemGL, ANearDropLosesTheRimItsFaintestTexelsCannotMove) {
    if (!Start(128))
        GTEST_SKIP() << "no OpenGL context";
    LoadTexturesFromFiles();
    WriteFile("rim.alpha.tga", FaintRimPicture());
    MountGamePacks("", "");
    auto picture = [this] {
        const uint32_t* pixels = nullptr;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
        return std::vector<uint32_t>(pixels, pixels + size_t(w) * h);
    };
    for (float alpha : {1.0f, 0.3f}) {
        SCOPED_TRACE(alpha);
        WriteFile("rim.ps.xml", FaintRimDrop(alpha));
        XML::FlushXmlFileCache();
        IParticleSystem ps;
        ASSERT_TRUE(ps.ParseFromXML("rim.ps.xml")) << log;
        ps.SetActive(true);
        Frame();
        CTextura* texture = nullptr;
        for (CTextura* t = GetTextureList(); t; t = t->next)
            if (std::strstr(t->fileName, "rim.alpha.tga"))
                texture = t;
        ASSERT_NE(texture, nullptr);
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(texture->seenEdgeAlpha[i], 1) << i;
        uint32_t cutFragments = 0, keptFragments = 0;
        Frame(&cutFragments);
        const std::vector<uint32_t> cut = picture();
        uint8_t edges[4];
        std::memcpy(edges, texture->seenEdgeAlpha, sizeof(edges));
        std::memset(texture->seenEdgeAlpha, 255, sizeof(edges)); // the rim kept
        Frame(&keptFragments);
        const std::vector<uint32_t> kept = picture();
        std::memcpy(texture->seenEdgeAlpha, edges, sizeof(edges));
        ps.SetActive(false);

        int lit = 0, rim = 0;
        for (size_t i = 0; i < kept.size(); ++i) {
            lit += (kept[i] & 0xFFFFFFu) != 0;
            rim += (kept[i] & 0xFFFFFFu) == 0x010101u;
        }
        EXPECT_GT(lit, 500) << "the drop drew";
        if (alpha == 1.0f) {
            EXPECT_GT(rim, 40) << "its rim shows";
        }
        EXPECT_TRUE(cut == kept) << "cutting the rim changed the picture";
        EXPECT_GT(keptFragments, 0u);
        // The rim is over a tenth of the box's reach: 7 texels across by 13.
        EXPECT_LT(double(cutFragments), 0.86 * double(keptFragments)) << cutFragments << " of " << keptFragments;
    }
    UnmountPacks();
}
