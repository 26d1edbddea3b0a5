// The state cache and the 2D batch against plain device calls, on OpenGL
// (EGL, surfaceless) where a context starts, else on the recording device.
//
// 2,000 small meshes whose blend, depth and texture states change from mesh
// to mesh go once through the state cache and once as direct device calls
// with every state written; 1,000 small sprites of one material go once
// through the 2D batch and once as one draw per sprite. Each iteration ends when the
// device has finished its work; each comparison takes the fastest of five
// repetitions, since the machine's load moves single runs a lot.
#include "Engine3d/Render/Grafico2D.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/Screen2D.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "FileSys/FilePak/PackArchive.h"
#include "QuickRun.h"
#include "RatioReporter.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/GLDevice.h"
#include "platform/d3d9/RecordingDevice.h"
#include "DataCopy.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMeshes = 2000;
constexpr int kSprites = 1000;

IDirect3DDevice9* g_device = nullptr;
CVertexBufferD3D* g_meshes = nullptr;
IDirect3DTexture9* g_textures[2] = {};

// The states that vary between meshes; the two mesh passes set the others to fixed values.
struct MeshState {
    bool blend;
    uint32_t zfunc;
    int texture;
};
// The texture switches every 25 meshes, blending every 50 and the depth test every 100, so the
// pattern repeats after 200. Mesh 130 gets texture 1 (130 / 25 = 5, odd), no blending (130 / 50 =
// 2, even) and depth test 4, less-or-equal (130 / 100 = 1, odd). Neighbours mostly share all
// three: over 2,000 meshes only 79 differ from the one before.
MeshState StateOf(int i) {
    return MeshState{(i / 50) % 2 == 1, (i / 100) % 2 ? 4u : 2u, (i / 25) % 2};
}

// Mesh and sprite passes alike end with this wait, so an iteration's time covers the device's work
// and not just the submission.
void Finish() {
    g_pRenderStateCache->WaitForGpu();
}

// Asks for the full set of states before every mesh and leaves it to the cache what reaches the
// device. A state added or changed here needs its counterpart in MeshesAsDirectCalls, or the two
// sides no longer draw the same thing.
void MeshesThroughTheCache() {
    CRenderStateCache& c = *g_pRenderStateCache;
    {
        c.BeginScene();
        for (int i = 0; i < kMeshes; ++i) {
            MeshState s = StateOf(i);
            c.SetAlphaBlendEnable(s.blend);
            c.SetBlendFunc(4, 5);
            c.SetZEnable(true);
            // Blended meshes test depth but don't write it.
            c.SetZWriteEnable(!s.blend);
            c.SetZFunc(s.zfunc);
            c.SetCullMode(0);
            c.SetTexture(0, g_textures[s.texture]);
            c.SetSamplerFilter(0, 2, 0, 1);
            // Each mesh is one triangle of three vertices in the shared buffer, so mesh 10 starts
            // at vertex 30.
            DrawPrimitives(2, g_meshes, kVertex2DFVF, sizeof(Vertex2D), 0, uint32_t(i * 3), 1);
        }
        c.EndScene();
        Finish();
    }
}

void BM_MeshesThroughTheStateCache(benchmark::State& state) {
    for (auto _ : state)
        MeshesThroughTheCache();
}
BENCHMARK(BM_MeshesThroughTheStateCache)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(QuickCount(5))
    ->MinTime(QuickSeconds(0.2));

// Goes straight to the device, past g_pRenderStateCache. Each mesh costs 13 state, texture and
// stream calls before its draw, repeated or not: 26,000 such calls in a pass of 2,000 meshes.
void MeshesAsDirectCalls() {
    IDirect3DDevice9* d = g_device;
    {
        d->BeginScene();
        for (int i = 0; i < kMeshes; ++i) {
            MeshState s = StateOf(i);
            d->SetRenderState(D3DRS_ALPHABLENDENABLE, s.blend);
            d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            d->SetRenderState(D3DRS_ZENABLE, 1);
            d->SetRenderState(D3DRS_ZWRITEENABLE, !s.blend);
            d->SetRenderState(D3DRS_ZFUNC, s.zfunc);
            d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            d->SetTexture(0, g_textures[s.texture]);
            d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
            d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
            d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
            d->SetFVF(kVertex2DFVF);
            d->SetStreamSource(0, g_meshes->Buffer(), 0, sizeof(Vertex2D));
            d->DrawPrimitive(D3DPT_TRIANGLELIST, uint32_t(i * 3), 1);
        }
        d->EndScene();
        Finish();
    }
}

void BM_MeshesAsDirectCalls(benchmark::State& state) {
    for (auto _ : state)
        MeshesAsDirectCalls();
}
BENCHMARK(BM_MeshesAsDirectCalls)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(QuickCount(5))
    ->MinTime(QuickSeconds(0.2));

// One record serves every sprite: DrawSprites moves it and draws it again, so main must create it
// before the first call.
Draw2DRecord* g_sprite = nullptr;

// The two sprite benchmarks differ only in whether a batch is opened first; positions, material
// and the closing calls are the same.
void DrawSprites(bool batched) {
    g_pRenderStateCache->BeginScene();
    if (batched)
        Begin2DBatch();
    for (int i = 0; i < kSprites; ++i) {
        // Forty columns 16 apart fill the 640 width, and 1,000 sprites make 25 rows, the last at y
        // = 384. Sprite 57 lands in column 17 of row 1, at (272, 16). At 4 x 4 units no two
        // sprites overlap.
        g_sprite->x = float(i % 40) * 16;
        g_sprite->y = float(i / 40) * 16;
        g_sprite->DrawQuad();
    }
    // Comes before EndScene because Direct3D 9 drawing belongs between BeginScene and EndScene.
    End2DBatch();
    g_pRenderStateCache->EndScene();
    Finish();
}

void BM_SpritesThroughTheBatch(benchmark::State& state) {
    for (auto _ : state)
        DrawSprites(true);
}
BENCHMARK(BM_SpritesThroughTheBatch)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(QuickCount(5))
    ->MinTime(QuickSeconds(0.2));

void BM_SpritesOneDrawEach(benchmark::State& state) {
    for (auto _ : state)
        DrawSprites(false);
}
BENCHMARK(BM_SpritesOneDrawEach)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(5))->MinTime(QuickSeconds(0.2));

bool MakeDevice() {
    IDirect3D9* d3d = nullptr;
    // Direct3DCreate9Ex is tried only once the GL backend is in; if either step fails, the
    // recording backend takes over.
    bool gl = InstallGLBackend(nullptr) && Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d) == D3D_OK;
    if (!gl) {
        InstallRecordingBackend(MakeStandardRecordingSystem());
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
    }
    D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = 640;
    pp.BackBufferHeight = 480;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = 1;
    pp.EnableAutoDepthStencil = 1;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &g_device) != 0)
        return false;
    std::printf("device: %s\n", gl ? GLContextDescription() : "recording");
    SetShaderDevice(g_device);
    g_pRenderStateCache = new CRenderStateCache(g_device);
    g_pRenderStateCache->Reset(true);
    return true;
}

// Replaces texture loading with hooks that answer any name with g_textures[0]. The CTextura
// pointers they pass around are really device textures under a cast, so they may only go back
// through these hooks and must never be read as CTextura objects.
void InstallTextures() {
    MaterialTextureHooks h;
    h.createTextureObject = [](const char*, const char*, int, uint32_t) { return 0; };
    h.acquireTexture = [](const char*, const char*) -> CTextura* {
        // Every acquire adds a reference, which the release hook drops again; main's own reference
        // keeps the texture alive in between.
        g_textures[0]->AddRef();
        return reinterpret_cast<CTextura*>(g_textures[0]);
    };
    h.getDeviceTexture = [](CTextura* t) { return reinterpret_cast<IDirect3DTexture9*>(t); };
    h.getInfo = [](CTextura*, MaterialTextureInfo* info) {
        *info = MaterialTextureInfo();
        // Must match the 16 x 16 size main gives the textures.
        info->width = info->height = 16;
        return 0;
    };
    h.release = [](CTextura* t) { return int(reinterpret_cast<IDirect3DTexture9*>(t)->Release()); };
    // Nothing to delete: the reference count alone decides when the texture goes.
    h.deleteTexture = [](CTextura*) {};
    h.deviceReady = [] { return true; };
    SetMaterialTextureHooks(h);
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = ScratchFolder();
    char old[4096];
    if (folder.empty() || !getcwd(old, sizeof(old)) || chdir(folder.c_str()) != 0)
        return 1;
    // The sprite file holds just a letter and is no image; its texture comes from the acquire
    // hook. The relative paths need the chdir above.
    std::string copy = std::string("mkdir -p bmp 2D && cp -r '") +
                       SampleDataFolder(std::string(ENGINE_SOURCE_DIR) + "/data") +
                       "/bmp/vsh' bmp/ && echo x > 2D/sprite.tga";
    if (std::system(copy.c_str()) != 0)
        return 1;
    LoadPackFile("NoData", nullptr);
    if (!MakeDevice())
        return 1;
    for (IDirect3DTexture9*& t : g_textures)
        if (FAILED(g_device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t)))
            return 1;
    // The hooks hand out g_textures[0], so the textures must exist by now, and the sprite's Create
    // below needs the hooks in place.
    InstallTextures();
    RenderCore_RestoreDeviceObjects();
    SetVirtualScreenSize(640, 480);
    RenderCore_BeginFrame();
    g_meshes = new CVertexBufferD3D;
    std::vector<Vertex2D> v(kMeshes * 3);
    for (int i = 0; i < kMeshes; ++i) {
        // Lays the triangles on a grid of 50 columns and 40 rows from -1 up to just under 1. Mesh
        // 125 sits in column 25 of row 2, at (0, -0.9). Cells are 0.04 by 0.05 and the triangle's
        // legs 0.03, so none overlap.
        float x = float(i % 50) / 25 - 1, y = float(i / 50) / 20 - 1;
        v[3 * i] = Vertex2D{x, y, 0.5f, 0xFFFFFFFFu, 0, 0};
        v[3 * i + 1] = Vertex2D{x + 0.03f, y, 0.5f, 0xFFFFFFFFu, 1, 0};
        v[3 * i + 2] = Vertex2D{x, y + 0.03f, 0.5f, 0xFFFFFFFFu, 0, 1};
    }
    CVertexList list;
    // The list only points into v, which has to stay alive and unresized until the buffer is
    // created.
    list.vertices = v.data();
    list.stride = sizeof(Vertex2D);
    list.count = uint32_t(v.size());
    list.fvf = kVertex2DFVF;
    if (!g_meshes->CreateFromVertexList(list, false))
        return 1;
    // Local to main, so it outlives every draw below.
    CMaterial plain;
    plain.flags = 0x40;
    GetFixedPipeline().SetMaterial(&plain);
    g_sprite = new Draw2DRecord;
    g_sprite->Create("2D/sprite.tga", nullptr, 0);
    // Small sprites: the comparison is of draw submission, not of fill.
    g_sprite->absoluteSize = 1;
    g_sprite->sizeX = g_sprite->sizeY = 4;

    // The driver builds its state variants on first use: once, outside the timing.
    MeshesThroughTheCache();
    MeshesAsDirectCalls();
    DrawSprites(true);
    DrawSprites(false);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double cached = reporter.Fastest("BM_MeshesThroughTheStateCache");
    double direct = reporter.Fastest("BM_MeshesAsDirectCalls");
    if (cached > 0 && direct > 0) {
        // Direct time over cached time, so higher favours the cache. With 8 ms direct and 10 ms
        // cached it is 0.8, just within the target: the cache may take up to 1.25 times as long.
        double r = direct / cached;
        std::printf("2,000 meshes: state cache at %.2f x the direct draw rate (target >= 0.8) %s\n", r,
                    r >= 0.8 ? "ok" : "MISSED");
    }
    double batched = reporter.Fastest("BM_SpritesThroughTheBatch");
    double single = reporter.Fastest("BM_SpritesOneDrawEach");
    if (batched > 0 && single > 0) {
        // Here too the batch's time is the divisor: 6 ms singly against 2 ms batched gives 3, just
        // enough.
        double r = single / batched;
        std::printf("1,000 sprites: 2D batch %.2f x faster than one draw per sprite (target >= 3) %s\n", r,
                    r >= 3 ? "ok" : "MISSED");
    }
    // The sprite and the material list are emptied while the hooks are still installed, so that
    // textures they hold can be given back through the release hook. Only then are the hooks reset
    // and main's own references dropped.
    g_sprite->Release();
    delete g_sprite;
    delete g_meshes;
    ResetDeviceState();
    GetGlobalMaterialList().DeleteAll();
    SetMaterialTextureHooks(MaterialTextureHooks());
    for (IDirect3DTexture9* t : g_textures)
        t->Release();
    delete g_pRenderStateCache;
    if (chdir(old) != 0)
        return 1;
    return 0;
}
