// The virtual screen, projection to it, draw records and the 2D batch.
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "Global/Gvar/Gvar.h"
#include "RenderCoreKit.h"

#include <memory>

#include <cmath>
#include <limits>

namespace {

// Textures for the draw records: real device textures of a fixed size.
struct SizedTextures {
    // Holds the device for the hooks below, whose lambdas have no captures. Install must set it
    // before a texture is acquired.
    static IDirect3DDevice9*& Device() {
        static IDirect3DDevice9* d = nullptr;
        return d;
    }
    static void Install(IDirect3DDevice9* device) {
        Device() = device;
        // A CTextura pointer here is really a device texture under another type. It is passed
        // around and cast back, and must not be used as a CTextura.
        MaterialTextureHooks h;
        h.createTextureObject = [](const char*, const char*, int, uint32_t) { return 0; };
        h.acquireTexture = [](const char*, const char*) -> CTextura* {
            IDirect3DTexture9* t = nullptr;
            // The size must match the one that getInfo reports. If the creation fails, t stays
            // null, and getInfo answers null with -1.
            Device()->CreateTexture(64, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t);
            return reinterpret_cast<CTextura*>(t);
        };
        h.getDeviceTexture = [](CTextura* t) { return reinterpret_cast<IDirect3DTexture9*>(t); };
        h.getInfo = [](CTextura* t, MaterialTextureInfo* info) {
            if (!t)
                return -1;
            *info = MaterialTextureInfo();
            info->width = 64;
            info->height = 32;
            return 0;
        };
        // Release returns the number of references left, which is handed on as the result.
        h.release = [](CTextura* t) { return int(reinterpret_cast<IDirect3DTexture9*>(t)->Release()); };
        h.deleteTexture = [](CTextura*) {};
        h.deviceReady = [] { return true; };
        SetMaterialTextureHooks(h);
    }
};

struct Draw2DTest : RenderCoreTest {
    void SetUp() override {
        RenderCoreTest::SetUp();
        // The recording device must exist before Install takes its pointer, and the scene is
        // opened last because the tests draw at once.
        UseRecording(800, 600);
        SizedTextures::Install(device);
        // The content is no picture; the acquire hook ignores the name and makes its own texture.
        WriteText("2D/a.tga", "x");
        WriteText("2D/b.tga", "x");
        Restore();
        SetVirtualScreenSize(640, 480);
        ASSERT_TRUE(cache->BeginScene());
    }
    // A batch left open by a failed test is closed while the scene is still open. The texture
    // hooks stay in place until the base class has finished.
    void TearDown() override {
        End2DBatch();
        cache->EndScene();
        RenderCoreTest::TearDown();
        SetMaterialTextureHooks(MaterialTextureHooks());
    }
};

} // namespace

TEST(Screen2D, StartsAt800x600AndAspectFollowsTheCamera) {
    int w = 0, h = 0;
    // Reads the starting size, so it must run before the size is set below.
    GetVirtualScreenSize(&w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // Either pointer may be null; the call must simply return.
    GetVirtualScreenSize(nullptr, nullptr);
    float camera = GetRenderVars().CameraAspectRatio;
    GetRenderVars().CameraAspectRatio = 16.0f / 9.0f;
    SetVirtualScreenSize(640, 480);
    // 640 x 480 has the ratio 4/3, and 4/3 divided by 16/9 is 0.75.
    EXPECT_FLOAT_EQ(GetAspectFactor(), 0.75f);
    EXPECT_FLOAT_EQ(GetAspectCorrection(true), 0.75f);
    EXPECT_FLOAT_EQ(GetAspectCorrection(false), 1);
    AspectSwitch() = false;
    EXPECT_FLOAT_EQ(GetAspectCorrection(true), 0.8333333f);
    AspectSwitch() = true;
    // The camera ratio and the switch are global, so both are put back.
    GetRenderVars().CameraAspectRatio = camera;
    // Each row holds the kind, the vertex count and the expected primitives. 7 vertices of kind 2
    // make 7 / 3 = 2, 5 of kind 1 make 5 / 2 = 2, and 5 of kind 4 make 5 - 2 = 3. Leftover
    // vertices are dropped.
    const int counts[][3] = {{3, 2, 0}, {2, 7, 2}, {1, 5, 2}, {4, 5, 3}, {0, 9, 0}};
    for (auto& c : counts)
        EXPECT_EQ(PrimitiveCount(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST_F(RenderCoreTest, ProjectionToTheVirtualScreen) {
    UseRecording();
    SetVirtualScreenSize(640, 480);
    // Identity view-projection: depth is z, w is 1.
    struct Case {
        // With the identity, x and y from -1 to 1 cover the screen and y points up: (1, -1) gives
        // (640, 480), the bottom right corner. Depth 0.02 is still accepted while 0.0199 and 1.5
        // are not, and a NaN must fail too.
        V3D p;
        int result;
        float x, y;
    } cases[] = {{V3D(0, 0, 0.02f), 0, 320, 240},
                 {V3D(0, 0, 0.0199f), -1, 0, 0},
                 {V3D(1, -1, 0.5f), 0, 640, 480},
                 {V3D(0, 0, 1.5f), -1, 0, 0},
                 {V3D(std::numeric_limits<float>::quiet_NaN(), 0, 0.5f), -1, 0, 0}};
    for (const Case& k : cases) {
        float x = -7, y = -7;
        EXPECT_EQ(ProjectToViewport(k.p, &x, &y, false), k.result) << k.p.z;
        if (k.result == 0) {
            EXPECT_FLOAT_EQ(x, k.x);
            EXPECT_FLOAT_EQ(y, k.y);
        }
    }
    // w = 0 (a point in the camera's plane) fails instead of giving infinities.
    M4D proj;
    // Together with the next line this makes w equal to z, so a point with z = 0 would lead to a
    // division by zero.
    proj.m[15] = 0;
    proj.m[11] = 1;
    cache->SetTransform(RT_PROJECTION, proj);
    float x = 0, y = 0;
    EXPECT_EQ(ProjectToViewport(V3D(1, 1, 0), &x, &y, false), -1);
}

// Two records with the same texture and options share one material; a private one gets its own,
// with its own flags and depth function.
TEST_F(Draw2DTest, RecordsShareMaterialsUnlessPrivate) {
    Draw2DRecord a, b, c, d;
    a.Create("2D/a.tga", nullptr, 0);
    b.Create("2D/a.tga", nullptr, 0);
    ASSERT_NE(a.material, nullptr);
    EXPECT_EQ(a.material, b.material);
    EXPECT_EQ(a.material->flags, 0x40u);
    EXPECT_EQ(a.material->depthFunc, 8);
    c.Create("2D/a.tga", nullptr, D2D_PRIVATE | D2D_ALPHA_TEST | D2D_ZLESS);
    EXPECT_NE(c.material, a.material);
    EXPECT_EQ(c.material->flags, 0x68u);
    EXPECT_EQ(c.material->depthFunc, 2);
    // The private material has a single owner, so releasing the record takes exactly one entry off
    // the list.
    int before = GetGlobalMaterialList().Count(false);
    c.Release();
    EXPECT_EQ(GetGlobalMaterialList().Count(false), before - 1);
    // With PreloadMode on a 2D material is kept through ReleaseUnused.
    cIGvar* preload = static_cast<cIGvar*>(FindGvar("PreloadMode"));
    // Owns a stand-alone variable if none is registered, and keeps it alive until the test ends.
    std::unique_ptr<cIGvar> own;
    if (!preload) {
        own.reset(new cIGvar("PreloadMode", 0, 0, "test"));
        preload = own.get();
    }
    preload->SetValue(1);
    d.Create("2D/b.tga", nullptr, 0);
    // Put back right after Create: the mode matters when the material is made, and keep stays 1
    // afterwards.
    preload->SetValue(0);
    EXPECT_EQ(d.material->keep, 1);
    d.Release();
    // No record uses the material any more, so without the keep mark this call would be free to
    // drop it.
    GetGlobalMaterialList().ReleaseUnused(0);
    bool found = false;
    for (CMaterial* m = GetGlobalMaterialList().first; m; m = m->next)
        found |= std::string(m->GetName()) == "2D/b.tga";
    EXPECT_TRUE(found);
    a.Release();
    b.Release();
}

TEST_F(Draw2DTest, QuadsBatchUnlessFilteredAndOrientationSwapsTheSize) {
    Draw2DRecord r;
    r.Create("2D/a.tga", nullptr, 0);
    r.x = 100;
    r.y = 50;
    Control()->ClearDraws();
    Begin2DBatch();
    for (int i = 0; i < 10; ++i)
        r.DrawQuad();
    EXPECT_TRUE(Control()->Draws().empty()); // collected, not drawn yet
    End2DBatch();
    // Ten quads of two triangles each leave as one list of 20 primitives.
    ASSERT_EQ(Control()->Draws().size(), 1u);
    EXPECT_EQ(Control()->Draws()[0].primCount, 20u);
    EXPECT_EQ(Control()->Draws()[0].type, D3DPT_TRIANGLELIST);

    // Filter mask 5 draws with the blur + alpha-luminance program, alone.
    Control()->ClearDraws();
    Begin2DBatch();
    // A filtered quad needs its own pixel shader, so it is drawn at once, even inside an open
    // batch, and as a strip.
    r.filterMask = 5;
    r.DrawQuad();
    ASSERT_EQ(Control()->Draws().size(), 1u);
    auto* def = static_cast<CGrafico2D_Shader_Default*>(GetGrafico2DShader(0));
    EXPECT_EQ(Control()->Draws()[0].pixelShader, def->GetProgram(5)->GetPixelShader());
    EXPECT_EQ(Control()->Draws()[0].type, D3DPT_TRIANGLESTRIP);
    // A mask beyond the sixteen programs is cut to its four bits.
    r.filterMask = 0x15;
    r.DrawQuad();
    EXPECT_EQ(Control()->Draws().back().pixelShader, def->GetProgram(5)->GetPixelShader());
    EXPECT_TRUE(Logged("beyond the 16 programs"));
    End2DBatch();

    // Orientation 1: the top-left corner takes texture corner 2 (left u, bottom v)
    // and the 64 x 32 picture stands 32 wide and 64 high.
    r.filterMask = 0;
    r.orientation = 1;
    r.x = 320;
    r.y = 240;
    // Turned off so that the width stays exactly 32 and is not scaled by the aspect ratio.
    r.aspectCorrection = 0;
    Control()->ClearDraws();
    r.DrawQuad();
    ASSERT_EQ(Control()->Draws().size(), 1u);
    const RecordedDraw& draw = Control()->Draws()[0];
    void* data = nullptr;
    // Reads the vertices back from the shared buffer; startIndex tells where this draw put them.
    // The buffer is unlocked before anything else is drawn.
    ASSERT_TRUE(SharedVertexBuffer()->Lock(0, 0, &data, false));
    const Vertex2D* v = static_cast<const Vertex2D*>(data) + draw.startIndex;
    EXPECT_EQ(v[0].u, 0);
    EXPECT_EQ(v[0].v, 1);
    EXPECT_EQ(v[3].u, 1);
    EXPECT_EQ(v[3].v, 0);
    // Positions run from -1 to 1 over the screen, so a difference is multiplied by half the screen
    // size: 0.1 x 320 = 32 pixels.
    EXPECT_NEAR((v[1].x - v[0].x) * 640 / 2, 32, 1e-3f);
    EXPECT_NEAR((v[2].y - v[0].y) * 480 / 2, 64, 1e-3f);
    SharedVertexBuffer()->Unlock();

    // Lists over 64 vertices are refused.
    std::vector<V3D> many(65);
    Control()->ClearDraws();
    r.filterMask = 0;
    // 65 is one vertex above the limit. The whole list is refused with a log entry, not cut to 64.
    r.Draw(many.data(), nullptr, nullptr, 65, 2);
    EXPECT_TRUE(Control()->Draws().empty());
    EXPECT_TRUE(Logged("65 vertices refused"));
    r.Release();
}
