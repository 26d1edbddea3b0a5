/*
 * Checks the Direct3D vertex declarations built from the ListaVert formats at three levels: the
 * element tables on a recording device, their lifetime inside the running engine, and the values a
 * shader receives through OpenGL. CreateVertexDeclarations fills a program-wide table indexed by
 * kind, and ReleaseVertexDeclarations empties it, so each test has to end with it released. The
 * engine test does this through device object hooks, while the others call both functions directly
 * around a device of their own. The later two tests also pack a list with ConvertFormat and follow
 * its bytes into a vertex buffer.
 */
#include "Engine3d/Engine/ListaVert/ListaVert.h"
#include "Engine3d/Render/DeviceObjectHooks.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/GLDevice.h"
#include "platform/d3d9/RecordingDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool SameElement(const D3DVERTEXELEMENT9& a, const D3DVERTEXELEMENT9& b) {
    return a.Stream == b.Stream && a.Offset == b.Offset && a.Type == b.Type && a.Method == b.Method &&
           a.Usage == b.Usage && a.UsageIndex == b.UsageIndex;
}

// Makes an 8 by 8 windowed device, or returns null on failure. With extended set, d3d must come
// from Direct3DCreate9Ex, because the static_cast is not checked. The caller owns the returned
// reference.
IDirect3DDevice9* MakeDevice(IDirect3D9* d3d, bool extended) {
    D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = 8;
    pp.BackBufferHeight = 8;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = 1;
    IDirect3DDevice9* device = nullptr;
    HRESULT hr = extended
                     ? static_cast<IDirect3D9Ex*>(d3d)->CreateDeviceEx(
                           0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, nullptr, &device)
                     : d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
    return hr == D3D_OK ? device : nullptr;
}

TEST(VertexDeclarations, RecordingDeviceKeepsEachLayout) {
    InstallRecordingBackend(MakeStandardRecordingSystem());
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    IDirect3DDevice9* device = MakeDevice(d3d, false);
    ASSERT_NE(device, nullptr);
    RecordingDeviceControl* control = GetRecordingControl(device);
    // Taken before any declaration exists, as the baseline for the leak check at the end.
    int live = control->LiveObjects();

    EXPECT_EQ(GetVertexDeclaration(1), nullptr);
    CreateVertexDeclarations(device);
    // Indexed by kind, with slot 0 as filler. Going from kind 7 to kind 8 adds blend indices and
    // blend weights, so 5 becomes 7.
    const uint8_t counts[16] = {0, 1, 3, 3, 3, 5, 5, 5, 7, 5, 7, 5, 7, 6, 6, 6};
    for (int kind = 1; kind <= 15; ++kind) {
        const VertexDeclRecord* rec = GetVertexDeclaration(kind);
        ASSERT_NE(rec, nullptr) << kind;
        EXPECT_EQ(rec->stride, GetVertexFormatStride(kind));
        EXPECT_EQ(rec->elementCount, counts[kind]) << kind;
        D3DVERTEXELEMENT9 kept[16];
        // Reads the layout back from the device object and compares it with the record, so a
        // mismatch between the two shows up as well as a wrong count.
        ASSERT_EQ(rec->declaration->GetElements(kept, 16), int(rec->elementCount)) << kind;
        for (int i = 0; i < rec->elementCount; ++i)
            EXPECT_TRUE(SameElement(kept[i], rec->elements[i])) << kind << " element " << i;
    }
    EXPECT_EQ(GetVertexDeclaration(0), nullptr);
    EXPECT_EQ(GetVertexDeclaration(16), nullptr);
    // The packed skinned tangent format in full.
    const D3DVERTEXELEMENT9 want[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
        {0, 16, D3DDECLTYPE_SHORT4N, 0, D3DDECLUSAGE_NORMAL, 0},
        {0, 24, D3DDECLTYPE_FLOAT16_2, 0, D3DDECLUSAGE_TEXCOORD, 0},
        {0, 28, D3DDECLTYPE_SHORT4N, 0, D3DDECLUSAGE_TANGENT, 0},
        {0, 36, D3DDECLTYPE_UBYTE4, 0, D3DDECLUSAGE_BLENDINDICES, 0},
        {0, 40, D3DDECLTYPE_UBYTE4N, 0, D3DDECLUSAGE_BLENDWEIGHT, 0},
    };
    const VertexDeclRecord* packed = GetVertexDeclaration(VF_TEX1TGSKINX2);
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(SameElement(packed->elements[i], want[i])) << i;
    // The tangent is four floats, its sign the fourth.
    const VertexDeclRecord* tg = GetVertexDeclaration(VF_TEX2TG);
    // Position 12, colour 4, normal 12 and uv 8 put the tangent at 36. Its four floats take 16
    // bytes, so the second uv starts at 52.
    EXPECT_TRUE(SameElement(tg->elements[4], {0, 36, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TANGENT, 0}));
    EXPECT_TRUE(SameElement(tg->elements[5], {0, 52, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 1}));
    // A draw finds each kind by FVF code and stride: the packed tangent
    // kinds share their FVF code with the unpacked ones.
    EXPECT_EQ(GetVertexFormatFVF(VF_TEX1TGX), GetVertexFormatFVF(VF_TEX1TG));
    for (int kind = 1; kind <= 15; ++kind)
        EXPECT_EQ(FindVertexDeclaration(GetVertexFormatFVF(kind), uint32_t(GetVertexFormatStride(kind))),
                  GetVertexDeclaration(kind)->declaration)
            << kind;
    // A stride of 44 does exist, for TEX1TGSKINX2, but under another FVF code. Both parts of the
    // key have to match, or the lookup gives null.
    EXPECT_EQ(FindVertexDeclaration(GetVertexFormatFVF(VF_TEX1TG), 44), nullptr);

    // One declaration is still bound to the device when the set is released. The live count must
    // return to its baseline even so.
    device->SetVertexDeclaration(packed->declaration);
    ReleaseVertexDeclarations();
    for (int kind = 1; kind <= 15; ++kind)
        EXPECT_EQ(GetVertexDeclaration(kind), nullptr);
    EXPECT_EQ(control->LiveObjects(), live);
    // A result of 0 shows that the test held the last reference to the device.
    EXPECT_EQ(device->Release(), 0u);
    d3d->Release();
}

// The render device makes the declarations with its device objects, and a
// vertex buffer filled from a list holds exactly the list's bytes.
TEST(VertexDeclarations, LiveWithTheRenderDeviceObjects) {
    // The backend choice, the window mode and the hooks have to be in place before InitEngine3D,
    // which creates the device and with it the declarations.
    setenv("DUSKMIRE_RENDER", "recording", 1);
    GetRenderVars().FullScreen = 0;
    AddDeviceObjectHooks([](IDirect3DDevice9* device) { CreateVertexDeclarations(device); }, ReleaseVertexDeclarations);
    ASSERT_TRUE(InitEngine3D());
    CMotorApp* app = GetMotorApp();
    ASSERT_NE(app, nullptr);
    ASSERT_NE(GetVertexDeclaration(VF_TEX1TGX), nullptr);

    ListaVert l;
    l.Reset(VF_TEX1TG);
    ASSERT_TRUE(l.SetCount(3, true));
    // Fills all 156 bytes with a pattern, so that position and colour can be recognised after the
    // conversion. The loop below overwrites normal, tangent and uv, because those are converted as
    // floats and need sensible values.
    for (int i = 0; i < 3 * 52; ++i)
        l.data[i] = uint8_t(i * 7 + 1);
    for (int i = 0; i < 3; ++i) {
        const float n[3] = {0.0f, 0.6f, 0.8f}, t[4] = {1.0f, 0.0f, 0.0f, -1.0f}, uv[2] = {0.5f, float(i)};
        std::memcpy(l.GetElement(VE_NORMAL, i), n, 12);
        std::memcpy(l.GetElement(VE_TANGENT, i), t, 16);
        std::memcpy(l.GetElement(VE_TEX0, i), uv, 8);
    }
    ASSERT_TRUE(l.ConvertFormat(VF_TEX1TGX2));
    // The view points into the list's own memory, so the list must stay unchanged until the buffer
    // has been filled.
    CVertexList view;
    view.vertices = l.data;
    view.stride = uint32_t(l.GetStride());
    view.count = uint32_t(l.count);
    view.fvf = l.GetFVF();
    CVertexBufferD3D vb;
    ASSERT_TRUE(vb.CreateFromVertexList(view, false));
    void* bytes = nullptr;
    ASSERT_TRUE(vb.Lock(0, 0, &bytes, false));
    // Vertex 2: position and colour as written, normal (0, 19660, 26213, 0),
    // half uv (0.5, 2.0), tangent (32767, 0, 0, -32767).
    std::vector<uint8_t> want(l.data + 72, l.data + 72 + 16);
    // 0.6 * 32767 is 19660.2, cut to 19660 or 0x4CCC, low byte first. The halves are 0x3800 for
    // 0.5 and 0x4000 for 2.0, and -32767 is 0x8001.
    const uint8_t tail[20] = {0, 0, 0xCC, 0x4C, 0x65, 0x66, 0, 0, 0, 0x38, 0, 0x40, 0xFF, 0x7F, 0, 0, 0, 0, 0x01, 0x80};
    want.insert(want.end(), tail, tail + 20);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(bytes) + 72, static_cast<uint8_t*>(bytes) + 108), want);
    // Covers all three vertices, where the check above pins the values of one.
    EXPECT_EQ(std::memcmp(bytes, l.data, 108), 0);
    vb.Unlock();
    vb.Release();

    // A reset deletes and makes them again; shutdown leaves none.
    ASSERT_EQ(app->Reset3D(), 0);
    EXPECT_NE(GetVertexDeclaration(VF_TEX1TGX), nullptr);
    // Shutdown has to run while the hooks are still installed, since they are what releases the
    // declarations. They are cleared afterwards so that later tests start without them.
    CloseEngine3D();
    EXPECT_EQ(GetVertexDeclaration(VF_TEX1TGX), nullptr);
    ClearDeviceObjectHooks();
}

// One packed, skinned triangle drawn by the OpenGL backend: normalised
// shorts, half floats and unsigned bytes reach the vertex stage as values.
TEST(VertexDeclarations, OpenGLReadsThePackedAttributes) {
    if (!InstallGLBackend(nullptr))
        GTEST_SKIP() << "no OpenGL 3.3 context through EGL";
    IDirect3D9Ex* d3d = nullptr;
    ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d), D3D_OK);
    IDirect3DDevice9* device = MakeDevice(d3d, true);
    ASSERT_NE(device, nullptr);
    CreateVertexDeclarations(device);
    const VertexDeclRecord* rec = GetVertexDeclaration(VF_TEX1TGSKINX2);
    ASSERT_NE(rec, nullptr);

    ListaVert l;
    l.Reset(VF_TEX1TGSKIN);
    ASSERT_TRUE(l.SetCount(3, true));
    std::memset(l.data, 0, size_t(3 * l.GetStride()));
    // One triangle that reaches past the clip square and so covers the whole target. All three
    // vertices share the same other attributes, which makes the colour constant across it.
    const float corners[3][3] = {{-1, -1, 0}, {-1, 3, 0}, {3, -1, 0}};
    for (int i = 0; i < 3; ++i) {
        const float n[3] = {0.6f, 0.0f, 0.8f}, uv[2] = {0.25f, 0.75f}, bi[4] = {0, 100, 0, 0},
                    bw[4] = {0.5f, 0.25f, 0.25f, 0.0f};
        std::memcpy(l.GetElement(VE_POSITION, i), corners[i], 12);
        std::memcpy(l.GetElement(VE_NORMAL, i), n, 12);
        std::memcpy(l.GetElement(VE_TEX0, i), uv, 8);
        std::memcpy(l.GetElement(VE_BLEND_INDICES, i), bi, 16);
        std::memcpy(l.GetElement(VE_BLEND_WEIGHTS, i), bw, 16);
    }
    ASSERT_TRUE(l.ConvertFormat(VF_TEX1TGSKINX2));

    // Indices arrive as plain numbers, so 100 is divided by 255 here, while weights arrive already
    // scaled to 0..1. If the indices were normalised too, blue would drop from about 115 to about
    // 65.
    const char* vsText = R"(
layout(location = 0) in vec4 inPos;
layout(location = 1) in vec4 inNormal;
layout(location = 4) in vec2 inTex0;
layout(location = 14) in vec4 inWeights;
layout(location = 15) in vec4 inIndices;
out vec4 vCol;
void main() {
    gl_Position = vec4(inPos.xyz, 1.0);
    vCol = vec4(inNormal.x * 0.5 + 0.5, inTex0.y, 0.5 * inIndices.y / 255.0 + 0.5 * inWeights.x, 1.0);
}
)";
    const char* psText = R"(
in vec4 vCol;
void main() { dx_FragColor = vCol; }
)";
    IDirect3DShader9* vs = nullptr;
    IDirect3DShader9* ps = nullptr;
    ASSERT_EQ(device->CreateVertexShader(vsText, nullptr, 0, &vs), D3D_OK);
    ASSERT_EQ(device->CreatePixelShader(psText, nullptr, 0, &ps), D3D_OK);
    IDirect3DVertexBuffer9* vb = nullptr;
    const uint32_t bytes = uint32_t(3 * l.GetStride());
    ASSERT_EQ(device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb), D3D_OK);
    void* p = nullptr;
    ASSERT_EQ(vb->Lock(0, bytes, &p, 0), D3D_OK);
    std::memcpy(p, l.data, bytes);
    vb->Unlock();

    // Without culling the result does not depend on the winding of the triangle.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    device->SetVertexDeclaration(rec->declaration);
    device->SetStreamSource(0, vb, 0, uint32_t(l.GetStride()));
    // Clears to black, so a draw that produced nothing would fail in all three channels.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    device->EndScene();

    IDirect3DSurface9* bb = nullptr;
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, &bb), D3D_OK);
    // GetRenderTargetData needs a system memory surface with the size and format of the render
    // target.
    ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy), D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(bb, copy), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    uint32_t pixel;
    // Picks the pixel at column 4 of row 4. Rows are stepped by Pitch, which may be larger than 8
    // * 4 bytes.
    std::memcpy(&pixel, static_cast<uint8_t*>(lr.pBits) + 4 * uint32_t(lr.Pitch) + 4 * 4, 4);
    copy->UnlockRect();
    // red 0.8, green 0.75, blue 0.5 * 100/255 + 0.5 * 129/255
    const int want[3] = {204, 191, 115};
    const int got[3] = {int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], want[c], 2) << "channel " << c;

    copy->Release();
    bb->Release();
    // The device keeps references to what is bound, so shaders and stream are unbound before their
    // own references are released. The device and d3d go last.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetStreamSource(0, nullptr, 0, 0);
    ReleaseVertexDeclarations();
    vb->Release();
    vs->Release();
    ps->Release();
    device->Release();
    d3d->Release();
}

} // namespace
