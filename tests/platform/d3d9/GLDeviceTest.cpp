/*
 * Exercises a Direct3D 9 style device running over OpenGL: small pictures are cleared or drawn,
 * read back and compared pixel by pixel with values worked out by hand. The fixture's Start
 * installs the GL backend, creates the device and binds a common vertex layout and vertex shader,
 * so it comes before any other use of the device; TearDown unbinds and releases what it made. A
 * test usually adds a pixel shader and textures, draws with DrawQuad between BeginScene and
 * EndScene, and checks what ReadBack returns. The last test instead starts contexts in child
 * processes and counts the software rasterizer's threads there, because that setup belongs to the
 * whole process.
 */
#include "platform/crash/ProcessSettings.h"
#include "platform/d3d9/D3DX.h"
#include "platform/d3d9/DdsFile.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/DxtCodec.h"
#include "platform/d3d9/GLDevice.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The input locations are a contract with the device: a declaration's POSITION arrives at location
// 0 and TEXCOORD 0 at location 4. The z value is passed on unchanged with w set to 1, so tests
// write positions directly in clip space.
const char* kVertexShader = R"(
layout(location = 0) in vec4 inPos;
layout(location = 4) in vec2 inTex0;
out vec2 vTex;
void main() {
    gl_Position = vec4(inPos.xyz, 1.0);
    vTex = inTex0;
}
)";

// dx_FragColor is used without being declared, and there is no version line, so these strings are
// not complete GLSL programs by themselves. The uniform's name is what a ShaderConstant table ties
// to a register number.
const char* kTintShader = R"(
uniform vec4 tint;
void main() { dx_FragColor = tint; }
)";

const char* kTextureShader = R"(
in vec2 vTex;
uniform sampler2D s0;
void main() { dx_FragColor = texture(s0, vTex); }
)";

// Passed straight to DrawPrimitiveUP with sizeof(Vertex), 20 bytes, as the stride. The field order
// must match kLayout: three position floats at offset 0, then two texture coordinates at offset
// 12.
struct Vertex {
    float x, y, z, u, v;
};
const D3DVERTEXELEMENT9 kLayout[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                     {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                     D3DDECL_END};

// Holds the objects shared by the tests. They are raw reference-counted pointers, null until Start
// fills them, and whatever a test creates beyond them it must release itself.
struct GLFixture : ::testing::Test {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexDeclaration9* layout = nullptr;
    IDirect3DShader9* vs = nullptr;
    uint32_t width = 0, height = 0;

    // The backend has to be installed before Direct3DCreate9Ex so that the device is created on
    // it. The size is also kept in width and height, because ReadBack makes its copy surface from
    // them. With depth set, the device gets a D24S8 buffer along with the back buffer.
    void Start(uint32_t w, uint32_t h, bool depth = false) {
        if (!InstallGLBackend(nullptr))
            GTEST_SKIP() << "no OpenGL 3.3 context through EGL";
        ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d), D3D_OK);
        D3DPRESENT_PARAMETERS pp;
        pp.BackBufferWidth = width = w;
        pp.BackBufferHeight = height = h;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.Windowed = 1;
        pp.EnableAutoDepthStencil = depth;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        ASSERT_EQ(
            d3d->CreateDeviceEx(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, nullptr, &device),
            D3D_OK);
        ASSERT_EQ(device->CreateVertexDeclaration(kLayout, &layout), D3D_OK);
        ASSERT_EQ(device->CreateVertexShader(kVertexShader, nullptr, 0, &vs), D3D_OK);
        // These bindings are what DrawQuad relies on. A test that replaces the vertex shader puts
        // vs back before releasing its own.
        device->SetVertexDeclaration(layout);
        device->SetVertexShader(vs);
    }
    void TearDown() override {
        // The device is null when Start stopped early, hence the checks. Unbinding comes first so
        // that the device no longer has these objects in use when they are released; the device
        // and then the Direct3D object go last, after the things made from them.
        if (device) {
            device->SetVertexShader(nullptr);
            device->SetPixelShader(nullptr);
            device->SetVertexDeclaration(nullptr);
            device->SetTexture(0, nullptr);
        }
        // The casts give both pointers one common type, which a braced list in a range-for needs.
        for (IUnknown9* o : {static_cast<IUnknown9*>(vs), static_cast<IUnknown9*>(layout)})
            if (o)
                o->Release();
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
    }
    // The back buffer, read back through a system-memory surface (rows top first).
    std::vector<uint32_t> ReadBack() {
        // Returns width * height values as 0x00RRGGBB, so the pixel at column x and row y is at
        // index y * width + x. The result stays empty if the lock fails, which is why several
        // tests assert the size before indexing.
        std::vector<uint32_t> pixels;
        IDirect3DSurface9* bb = nullptr;
        IDirect3DSurface9* copy = nullptr;
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
        // cannot be used in a function that returns one.
        EXPECT_EQ(device->GetBackBuffer(0, 0, &bb), D3D_OK);
        EXPECT_EQ(device->CreateOffscreenPlainSurface(width, height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy),
                  D3D_OK);
        EXPECT_EQ(device->GetRenderTargetData(bb, copy), D3D_OK);
        D3DLOCKED_RECT lr;
        if (SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
            for (uint32_t y = 0; y < height; ++y)
                for (uint32_t x = 0; x < width; ++x) {
                    uint32_t p;
                    // Rows are stepped by Pitch, not by width * 4, since a surface may pad its
                    // rows. The copy through memcpy avoids assuming anything about alignment.
                    std::memcpy(&p, static_cast<uint8_t*>(lr.pBits) + y * uint32_t(lr.Pitch) + x * 4, 4);
                    // The top byte of X8R8G8B8 carries no defined value, so it is masked off and
                    // expected colours are written without alpha.
                    pixels.push_back(p & 0x00FFFFFFu);
                }
            copy->UnlockRect();
        }
        copy->Release();
        bb->Release();
        return pixels;
    }
    // A full-target quad with the half-pixel offset Direct3D 9 asks for texel-exact copies.
    void DrawQuad(uint32_t w, uint32_t h) {
        // Clip space is 2 wide, so one pixel is 2 / w and half a pixel is 1 / w. For w = 4 the
        // quad runs from -1.25 to 0.75 in x, which is -0.5 to 3.5 in Direct3D 9 pixels. Pixel 0,
        // whose centre is at 0, then gets u = 0.5 / 4 = 0.125, the centre of the first of four
        // texels.
        float dx = 1.0f / float(w), dy = 1.0f / float(h);
        Vertex quad[4] = {{-1 - dx, 1 + dy, 0, 0, 0},
                          {1 - dx, 1 + dy, 0, 1, 0},
                          {-1 - dx, -1 + dy, 0, 0, 1},
                          {1 - dx, -1 + dy, 0, 1, 1}};
        // Four strip vertices make two triangles. The first runs top-left, top-right, bottom-left,
        // which is clockwise, so the quad survives the default culling.
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    }
};

// Compares the blue, green and red bytes separately, each with the same tolerance, and ignores the
// top byte. A plain difference of the whole values would not do: 0x010000 and 0x00FFFF are one
// apart as numbers but far apart as colours.
bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

TEST_F(GLFixture, ClearReadsBack) {
    Start(16, 8);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699u, 1.0f, 0), D3D_OK);
    // Clear is confined to the viewport, so the second colour may only reach columns 0 to 3 of
    // rows 0 and 1. The checks below take the last pixel inside, (3, 1), and the first one under
    // it in column 0, (0, 2). A vertical flip would put the red at the bottom instead.
    D3DVIEWPORT9 vp{0, 0, 4, 2, 0, 1};
    device->SetViewport(&vp);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK);
    std::vector<uint32_t> px = ReadBack();
    ASSERT_EQ(px.size(), 16u * 8u);
    EXPECT_EQ(px[0], 0xFF0000u); // the viewport's top-left corner is the picture's
    EXPECT_EQ(px[1 * 16 + 3], 0xFF0000u);
    EXPECT_EQ(px[2 * 16 + 0], 0x336699u);
    EXPECT_EQ(px[7 * 16 + 15], 0x336699u);
}

TEST_F(GLFixture, ClockwiseTriangleTakesThePixelShaderConstant) {
    Start(8, 8);
    IDirect3DShader9* ps = nullptr;
    // Ties the uniform tint to one register starting at 3. A register other than 0 shows that the
    // table is followed, rather than the uniform's position in the shader.
    ShaderConstant table[] = {{"tint", 3, 1}};
    ASSERT_EQ(device->CreatePixelShader(kTintShader, table, 1, &ps), D3D_OK);
    device->SetPixelShader(ps);
    float tint[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    device->SetPixelShaderConstantF(3, tint, 1);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // Clockwise on screen: top-left, top-right, bottom-left (upper-left half).
    Vertex cw[3] = {{-1, 1, 0, 0, 0}, {1, 1, 0, 0, 0}, {-1, -1, 0, 0, 0}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, sizeof(Vertex)), D3D_OK);
    // Counter-clockwise: culled by the default cull mode.
    Vertex ccw[3] = {{1, 1, 0, 0, 0}, {-1, -1, 0, 0, 0}, {1, -1, 0, 0, 0}};
    // The constant changes between the two draws, so the first must have used green already. If
    // the second triangle were not culled, it would paint the lower-right half red.
    float red[4] = {1, 0, 0, 1};
    device->SetPixelShaderConstantF(3, red, 1);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(Vertex)), D3D_OK);
    device->EndScene();
    std::vector<uint32_t> px = ReadBack();
    // Pixel (1, 1) lies well inside the upper-left triangle. Pixel (6, 6) lies in the lower-right
    // one and must still show the black of the clear.
    EXPECT_EQ(px[1 * 8 + 1], 0x00FF00u);
    EXPECT_EQ(px[6 * 8 + 6], 0x000000u);
    device->SetPixelShader(nullptr);
    ps->Release();
}

TEST_F(GLFixture, DxtOneTextureSamplesToItsBlockColours) {
    Start(4, 4);
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &tex), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
    // For a compressed format the pitch counts a row of blocks, not a row of texels: 4 texels are
    // one block, and a DXT1 block is 8 bytes.
    EXPECT_EQ(lr.Pitch, 8);
    // colour0 red (0xF800) > colour1 blue (0x001F): four-colour block.
    // Rows of 2-bit indices, texel 0 in the low bits: row 0 = 0,1,2,3; rows 1..3 = 1.
    uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x55, 0x55, 0x55};
    std::memcpy(lr.pBits, block, 8);
    ASSERT_EQ(tex->UnlockRect(0), D3D_OK);
    IDirect3DShader9* ps = nullptr;
    ASSERT_EQ(device->CreatePixelShader(kTextureShader, nullptr, 0, &ps), D3D_OK);
    device->SetPixelShader(ps);
    device->SetTexture(0, tex);
    device->BeginScene();
    DrawQuad(4, 4);
    device->EndScene();
    std::vector<uint32_t> px = ReadBack();
    EXPECT_TRUE(Near(px[0], 0xFF0000u, 4)) << std::hex << px[0];
    EXPECT_TRUE(Near(px[1], 0x0000FFu, 4)) << std::hex << px[1];
    // Index 2 is two thirds red and one third blue, 0xAA0055, and index 3 the reverse, 0x5500AA.
    // These blended colours get a wider tolerance than the end colours because decoders may round
    // the thirds differently.
    EXPECT_TRUE(Near(px[2], 0xAA0055u, 6)) << std::hex << px[2];
    EXPECT_TRUE(Near(px[3], 0x5500AAu, 6)) << std::hex << px[3];
    EXPECT_TRUE(Near(px[3 * 4 + 0], 0x0000FFu, 4)) << std::hex << px[12];
    device->SetTexture(0, nullptr);
    device->SetPixelShader(nullptr);
    ps->Release();
    tex->Release();
}

// Four pixels: the cube's +X and -X faces, then the volume's slices 0 and 1.
const char* kLayeredShader = R"(
in vec2 vTex;
uniform samplerCube s0;
uniform sampler3D s1;
void main() {
    if (vTex.x < 0.25) dx_FragColor = texture(s0, vec3(1.0, 0.0, 0.0));
    else if (vTex.x < 0.5) dx_FragColor = texture(s0, vec3(-1.0, 0.0, 0.0));
    else dx_FragColor = texture(s1, vec3(0.5, 0.5, vTex.x < 0.75 ? 0.25 : 0.75));
}
)";

// A cube map from a DDS of our writer and a volume filled by a box lock
// sample to their texels on the sampler they are set on.
TEST_F(GLFixture, CubeAndVolumeTexturesSampleTheirTexels) {
    Start(4, 1);
    // In cube face order, +X, -X, +Y, -Y, +Z, -Z. The shader looks along +X and -X, so red and
    // green are expected; the other faces have different colours so that a mixed-up face order
    // shows.
    const uint32_t colours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};
    std::vector<std::vector<std::vector<uint8_t>>> faces(6);
    for (int f = 0; f < 6; ++f) {
        // One level of 2 x 2 texels with 4 bytes each. The outer vector is indexed by face and the
        // inner one by mip level, and here each face has only its top level.
        std::vector<uint8_t> level(2 * 2 * 4);
        for (int i = 0; i < 4; ++i)
            std::memcpy(&level[size_t(i) * 4], &colours[f], 4);
        faces[size_t(f)].push_back(level);
    }
    std::vector<uint8_t> file;
    ASSERT_TRUE(WriteDdsCube(&file, D3DFMT_A8R8G8B8, 2, faces));
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(device, file.data(), uint32_t(file.size()), D3DX_DEFAULT,
                                                      D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                      D3DX_FILTER_TRIANGLE, D3DX_FILTER_BOX, 0, nullptr, nullptr,
                                                      &cube),
              D3D_OK);
    IDirect3DVolumeTexture9* volume = nullptr;
    ASSERT_EQ(device->CreateVolumeTexture(1, 1, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume), D3D_OK);
    D3DLOCKED_BOX box;
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), D3D_OK);
    const uint32_t slices[2] = {0xFF808080u, 0xFF204060u};
    std::memcpy(box.pBits, &slices[0], 4);
    // The second slice starts SlicePitch bytes after the first. Even for a 1 x 1 slice that
    // distance is taken from the lock, not assumed to be 4.
    std::memcpy(static_cast<uint8_t*>(box.pBits) + box.SlicePitch, &slices[1], 4);
    ASSERT_EQ(volume->UnlockBox(0), D3D_OK);
    IDirect3DShader9* ps = nullptr;
    ASSERT_EQ(device->CreatePixelShader(kLayeredShader, nullptr, 0, &ps), D3D_OK);
    device->SetPixelShader(ps);
    // Point filtering without mips on both samplers makes a lookup return one stored texel, so the
    // comparison needs only a small rounding tolerance.
    for (uint32_t s = 0; s < 2; ++s) {
        device->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(s, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    }
    // The cube goes on sampler 0 and the volume on sampler 1, matching s0 and s1 in the shader.
    // The four pixel centres have u = 0.125, 0.375, 0.625 and 0.875, one for each branch; the
    // volume depths 0.25 and 0.75 are the centres of its two slices.
    device->SetTexture(0, cube);
    device->SetTexture(1, volume);
    device->BeginScene();
    DrawQuad(4, 1);
    device->EndScene();
    std::vector<uint32_t> px = ReadBack();
    ASSERT_EQ(px.size(), 4u);
    EXPECT_TRUE(Near(px[0], 0xFF0000u, 2)) << std::hex << px[0];
    EXPECT_TRUE(Near(px[1], 0x00FF00u, 2)) << std::hex << px[1];
    EXPECT_TRUE(Near(px[2], 0x808080u, 2)) << std::hex << px[2];
    EXPECT_TRUE(Near(px[3], 0x204060u, 2)) << std::hex << px[3];
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    device->SetPixelShader(nullptr);
    ps->Release();
    cube->Release();
    volume->Release();
}

// A DDS from our writer, created through the D3DX calls, draws to our decoder's pixels.
TEST_F(GLFixture, DdsFileDrawsToTheDecodersPixels) {
    Start(8, 8);
    // Red changes at x = 4 and blue at y = 4, both on block borders, so neither varies within a 4
    // x 4 block. Green rises by 30 a row, giving a block four different colours, for example 0,
    // 30, 60 and 90, so the in-between palette entries are used as well.
    std::vector<uint8_t> rgba(8 * 8 * 4);
    for (int i = 0; i < 64; ++i) {
        int x = i % 8, y = i / 8;
        rgba[size_t(i) * 4 + 0] = uint8_t(x < 4 ? 240 : 20);
        rgba[size_t(i) * 4 + 1] = uint8_t(y * 30);
        rgba[size_t(i) * 4 + 2] = uint8_t(y < 4 ? 200 : 60);
        rgba[size_t(i) * 4 + 3] = 255;
    }
    std::vector<uint8_t> blocks(DxtLevelBytes(D3DFMT_DXT1, 8, 8)), file;
    ASSERT_TRUE(EncodeDxtLevel(D3DFMT_DXT1, 8, 8, rgba.data(), blocks.data()));
    ASSERT_TRUE(WriteDds(&file, D3DFMT_DXT1, 8, 8, {blocks}));
    // The reference is the decoded blocks, not the source picture, so what the encoder loses does
    // not count as an error in the drawing.
    std::vector<uint8_t> decoded(rgba.size());
    ASSERT_TRUE(DecodeDxtLevel(D3DFMT_DXT1, 8, 8, blocks.data(), blocks.size(), decoded.data()));
    // Blocks handed to the driver, and through our decoder as a driver without S3TC gets them.
    for (bool decode : {false, true}) {
        // Set before the texture is created, and the texture is made anew in each round, so that
        // each setting handles its own upload.
        SetGLDecodeCompressedTextures(decode);
        IDirect3DTexture9* tex = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, file.data(), uint32_t(file.size()), D3DX_DEFAULT,
                                                      D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT,
                                                      D3DX_FILTER_TRIANGLE, D3DX_FILTER_BOX, 0, nullptr, nullptr, &tex),
                  D3D_OK);
        D3DSURFACE_DESC desc;
        tex->GetLevelDesc(0, &desc);
        // D3DFMT_UNKNOWN takes the format from the file. The texture must report DXT1 in both
        // rounds, even when its blocks are decoded before they reach the driver.
        EXPECT_EQ(desc.Format, D3DFMT_DXT1);
        IDirect3DShader9* ps = nullptr;
        ASSERT_EQ(device->CreatePixelShader(kTextureShader, nullptr, 0, &ps), D3D_OK);
        device->SetPixelShader(ps);
        device->SetTexture(0, tex);
        device->BeginScene();
        DrawQuad(8, 8);
        device->EndScene();
        std::vector<uint32_t> px = ReadBack();
        ASSERT_EQ(px.size(), 64u);
        for (int i = 0; i < 64; ++i) {
            const uint8_t* d = &decoded[size_t(i) * 4];
            // The decoder writes bytes in the order R, G, B, A, while ReadBack gives 0xRRGGBB, so
            // the channels are put together by hand.
            uint32_t want = uint32_t(d[0]) << 16 | uint32_t(d[1]) << 8 | d[2];
            EXPECT_TRUE(Near(px[size_t(i)], want, 4)) << i << " " << std::hex << px[size_t(i)] << " " << want;
        }
        device->SetTexture(0, nullptr);
        device->SetPixelShader(nullptr);
        ps->Release();
        tex->Release();
    }
    // The setting is not part of the device, so it is put back for the tests that follow in this
    // process.
    SetGLDecodeCompressedTextures(false);
}

TEST_F(GLFixture, UncompressedFormatsSampleAsDirect3DReadsThem) {
    Start(4, 4);
    IDirect3DShader9* ps = nullptr;
    ASSERT_EQ(device->CreatePixelShader(kTextureShader, nullptr, 0, &ps), D3D_OK);
    device->SetPixelShader(ps);
    float half = 0.5f;
    uint8_t halfBytes[4];
    std::memcpy(halfBytes, &half, 4);
    // The texel bytes are given in memory order, lowest address first. A8R8G8B8 bytes 11 22 33 are
    // therefore blue, green, red and give 0x332211, and A4R4G4B4 bytes 23 F1 form the word 0xF123
    // with red 1, green 2, blue 3. Channels a format lacks read as one, as green and blue do for
    // R32F, except that L8 repeats its value in all three.
    struct Case {
        D3DFORMAT format;
        uint8_t texel[4];
        uint32_t expected; // RGB of the sampled colour
    } cases[] = {
        {D3DFMT_A8R8G8B8, {0x11, 0x22, 0x33, 0xFF}, 0x332211u},
        {D3DFMT_X8R8G8B8, {0x44, 0x55, 0x66, 0x00}, 0x665544u},
        {D3DFMT_L8, {0x80, 0, 0, 0}, 0x808080u},
        {D3DFMT_R32F, {halfBytes[0], halfBytes[1], halfBytes[2], halfBytes[3]}, 0x80FFFFu},
        {D3DFMT_A4R4G4B4, {0x23, 0xF1, 0, 0}, 0x112233u},
        // Bump formats are signed: 0x40 is about +0.5, negative values clamp to black.
        {D3DFMT_V8U8, {0x40, 0xC0, 0, 0}, 0x8000FFu},
        {D3DFMT_Q8W8V8U8, {0x40, 0x20, 0x80, 0x7F}, 0x804000u},
    };
    for (const Case& c : cases) {
        IDirect3DTexture9* tex = nullptr;
        ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, c.format, D3DPOOL_MANAGED, &tex), D3D_OK);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), D3D_OK);
        // Copies only as many bytes as the format has per pixel, so the padding zeros in the table
        // are never written to the texture.
        std::memcpy(lr.pBits, c.texel, FormatBytesPerPixel(c.format));
        tex->UnlockRect(0);
        device->SetTexture(0, tex);
        device->BeginScene();
        DrawQuad(4, 4);
        device->EndScene();
        // The texture is a single texel, so any pixel would do; index 5 is column 1, row 1. The
        // tolerance of 1 covers values such as 0.5 * 255 = 127.5, which may round either way.
        std::vector<uint32_t> px = ReadBack();
        EXPECT_TRUE(Near(px[5], c.expected, 1)) << c.format << " " << std::hex << px[5];
        device->SetTexture(0, nullptr);
        tex->Release();
    }
    device->SetPixelShader(nullptr);
    ps->Release();
}

TEST_F(GLFixture, ArgbVertexColoursReachTheShaderAsRgba) {
    Start(4, 4);
    const char* colourVs = R"(
layout(location = 0) in vec4 inPos;
layout(location = 2) in vec4 inColour;
out vec4 vColour;
void main() {
    gl_Position = vec4(inPos.xyz, 1.0);
    vColour = inColour;
}
)";
    const char* colourPs = R"(
in vec4 vColour;
void main() { dx_FragColor = vColour; }
)";
    IDirect3DShader9* cvs = nullptr;
    IDirect3DShader9* cps = nullptr;
    ASSERT_EQ(device->CreateVertexShader(colourVs, nullptr, 0, &cvs), D3D_OK);
    ASSERT_EQ(device->CreatePixelShader(colourPs, nullptr, 0, &cps), D3D_OK);
    // Replaces the fixture's vertex layout with a position and a packed colour, 16 bytes in all,
    // which is the shape of ColourVertex. The colour has to arrive at location 2.
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->SetVertexShader(cvs);
    device->SetPixelShader(cps);
    // In memory 0xFF336699 is the bytes 99 66 33 FF. Read as plain RGBA it would come out as
    // 0x996633, so the expected 0x336699 proves that red and blue are swapped on the way in. The
    // corners at 2 and -2 reach well past the target, so no half-pixel offset is needed to cover
    // it.
    struct ColourVertex {
        float x, y, z;
        uint32_t argb;
    } quad[4] = {{-2, 2, 0, 0xFF336699u}, {2, 2, 0, 0xFF336699u}, {-2, -2, 0, 0xFF336699u}, {2, -2, 0, 0xFF336699u}};
    device->BeginScene();
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColourVertex)), D3D_OK);
    device->EndScene();
    EXPECT_EQ(ReadBack()[5], 0x336699u);
    // The fixture's shader goes back in before this test's own is released.
    device->SetVertexShader(vs);
    device->SetPixelShader(nullptr);
    cvs->Release();
    cps->Release();
}

TEST_F(GLFixture, ClipDepthRunsFromZeroToOne) {
    Start(4, 4, true);
    IDirect3DShader9* ps = nullptr;
    ShaderConstant table[] = {{"tint", 0, 1}};
    ASSERT_EQ(device->CreatePixelShader(kTintShader, table, 1, &ps), D3D_OK);
    device->SetPixelShader(ps);
    // The depth is cleared to 0.5 so that one layer lies on each side of it. If z were taken in
    // OpenGL's usual range of -1 to 1, 0.4 would be stored as (0.4 + 1) / 2 = 0.7, the blue layer
    // would fail too, and the picture would stay black.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 0.5f, 0),
              D3D_OK);
    device->BeginScene();
    struct Layer {
        float z;
        float colour[4];
    } layers[] = {{0.4f, {0, 0, 1, 1}}, {0.6f, {1, 0, 0, 1}}};
    // The nearer layer is drawn first. Red over it would mean that the depth test is not applied
    // to the second draw.
    for (const Layer& l : layers) {
        device->SetPixelShaderConstantF(0, l.colour, 1);
        Vertex quad[4] = {{-1, 1, l.z, 0, 0}, {1, 1, l.z, 0, 0}, {-1, -1, l.z, 0, 0}, {1, -1, l.z, 0, 0}};
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    }
    device->EndScene();
    // z 0.4 is nearer than the cleared 0.5 and is drawn; z 0.6 is behind it.
    EXPECT_EQ(ReadBack()[5], 0x0000FFu);
    device->SetPixelShader(nullptr);
    ps->Release();
}

TEST_F(GLFixture, AlphaTestDiscardsInTheShader) {
    Start(4, 4);
    IDirect3DShader9* ps = nullptr;
    ShaderConstant table[] = {{"tint", 0, 1}};
    ASSERT_EQ(device->CreatePixelShader(kTintShader, table, 1, &ps), D3D_OK);
    device->SetPixelShader(ps);
    float tint[4] = {1, 1, 1, 0.25f}; // alpha 64 of 255
    device->SetPixelShaderConstantF(0, tint, 1);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // The reference is on a scale of 0 to 255. With GREATER, 64 > 100 fails and the pixel keeps
    // the black of the clear, while 64 > 10 passes and leaves the full white of the tint.
    struct Case {
        uint32_t ref;
        uint32_t expected;
    } cases[] = {{100, 0x000000u}, {10, 0xFFFFFFu}};
    for (const Case& c : cases) {
        // Clearing in each round keeps the result of one reference from being mistaken for that of
        // the next.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        device->SetRenderState(D3DRS_ALPHAREF, c.ref);
        device->BeginScene();
        DrawQuad(4, 4);
        device->EndScene();
        EXPECT_EQ(ReadBack()[5], c.expected) << c.ref;
    }
    device->SetPixelShader(nullptr);
    ps->Release();
}

// A texture's storage is made at its first write or use: whatever comes
// first, every write shows, and levels never written sample as zero.
TEST_F(GLFixture, TextureWritesShowWhicheverComesBeforeTheStorage) {
    Start(4, 4);
    IDirect3DShader9* ps = nullptr;
    ASSERT_EQ(device->CreatePixelShader(kTextureShader, nullptr, 0, &ps), D3D_OK);
    device->SetPixelShader(ps);
    // Fills level 0 of a 4 x 4 texture, or only the given rectangle. With a rectangle, pBits
    // already points at its top-left texel, so the loops count from zero in both cases.
    auto fill = [](IDirect3DTexture9* tex, const D3DRECT* rect, uint32_t colour) {
        D3DLOCKED_RECT lr;
        ASSERT_EQ(tex->LockRect(0, &lr, rect, 0), D3D_OK);
        const uint32_t rows = rect ? uint32_t(rect->y2 - rect->y1) : 4;
        const uint32_t columns = rect ? uint32_t(rect->x2 - rect->x1) : 4;
        for (uint32_t y = 0; y < rows; ++y)
            for (uint32_t x = 0; x < columns; ++x)
                std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * uint32_t(lr.Pitch) + x * 4, &colour, 4);
        tex->UnlockRect(0);
    };
    // Covers the whole back buffer, so nothing of an earlier draw remains and no clear is needed.
    // The texture is unbound before the pixels are returned, leaving the caller free to write to
    // it or release it.
    auto draw = [&](IDirect3DTexture9* tex) {
        device->SetTexture(0, tex);
        device->BeginScene();
        DrawQuad(4, 4);
        device->EndScene();
        device->SetTexture(0, nullptr);
        return ReadBack();
    };
    const D3DRECT corner{0, 0, 2, 2};

    IDirect3DTexture9* untouched = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &untouched), D3D_OK);
    // This draw is the first use of a texture that was never written. Index 0 is inside the corner
    // filled next, and index 15, the last texel, is outside it and must stay zero.
    EXPECT_EQ(draw(untouched)[0], 0u);
    fill(untouched, &corner, 0xFF112233u); // after the first use: only the corner goes up
    std::vector<uint32_t> px = draw(untouched);
    EXPECT_EQ(px[0], 0x112233u);
    EXPECT_EQ(px[15], 0u);
    untouched->Release();

    IDirect3DTexture9* written = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &written), D3D_OK);
    fill(written, &corner, 0xFF445566u); // before any use: a part of the level makes the storage
    // The full write covers the first corner, and the second corner write covers part of the full
    // one. Index 0 must show the last of the three and index 15 the full write, so both a lost
    // write and a changed order would be seen.
    fill(written, nullptr, 0xFF778899u);
    fill(written, &corner, 0xFFAABBCCu);
    px = draw(written);
    EXPECT_EQ(px[0], 0xAABBCCu);
    EXPECT_EQ(px[15], 0x778899u);
    written->Release();

    // A preloaded target takes draws as one made at its first use.
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
    // Makes the storage ahead of the first use, before the texture has been a render target or
    // been sampled.
    target->PreLoad();
    IDirect3DSurface9* surface = nullptr;
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
    device->SetRenderTarget(0, surface);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    // The back buffer has to be the target again before draw runs, since draw renders to the
    // current target while sampling this texture.
    device->SetRenderTarget(0, backBuffer);
    EXPECT_EQ(draw(target)[5], 0x0000FFu);
    surface->Release();
    backBuffer->Release();
    target->Release();

    device->SetPixelShader(nullptr);
    ps->Release();
}

TEST_F(GLFixture, RenderTargetTopLeftLandsTopLeftOnTheBackBuffer) {
    Start(8, 8);
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);

    ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    // One red pixel at the top left of a blue target marks its orientation; a vertically flipped
    // copy would show it at index 56. Setting the back buffer as target afterwards brings back a
    // full-size viewport, without which the quad would be confined to this one pixel.
    D3DVIEWPORT9 corner{0, 0, 1, 1, 0, 1};
    device->SetViewport(&corner);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);

    // Drawn as a texture onto the back buffer...
    device->SetRenderTarget(0, backBuffer);
    IDirect3DShader9* ps = nullptr;
    ASSERT_EQ(device->CreatePixelShader(kTextureShader, nullptr, 0, &ps), D3D_OK);
    device->SetPixelShader(ps);
    device->SetTexture(0, target);
    device->BeginScene();
    DrawQuad(8, 8);
    device->EndScene();
    std::vector<uint32_t> drawn = ReadBack();
    EXPECT_EQ(drawn[0], 0xFF0000u);
    EXPECT_EQ(drawn[1], 0x0000FFu);
    EXPECT_EQ(drawn[8], 0x0000FFu);

    // ... and copied with a stretch copy.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    // The back buffer was just cleared to green, so pixels left from the earlier draw cannot pass
    // for the copy. The neighbours to the right and below, indices 1 and 8, check that the red
    // pixel was neither moved nor enlarged.
    ASSERT_EQ(device->StretchRect(surface, nullptr, backBuffer, nullptr, D3DTEXF_POINT), D3D_OK);
    std::vector<uint32_t> copied = ReadBack();
    EXPECT_EQ(copied[0], 0xFF0000u);
    EXPECT_EQ(copied[1], 0x0000FFu);
    EXPECT_EQ(copied[8], 0x0000FFu);

    device->SetTexture(0, nullptr);
    device->SetPixelShader(nullptr);
    ps->Release();
    surface->Release();
    backBuffer->Release();
    target->Release();
}

TEST_F(GLFixture, LockPastTheEndIsRefusedAndFencesAnswer) {
    Start(4, 4);
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    void* p = nullptr;
    // The buffer is 12 bytes. Offset 6 with size 8 would end at 14 and is refused; offset 6 with
    // size 6 ends exactly at 12 and is allowed.
    EXPECT_EQ(ib->Lock(6, 8, &p, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(ib->Lock(6, 6, &p, 0), D3D_OK);
    ib->Unlock();
    ib->Release();
    IDirect3DQuery9* q = nullptr;
    ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_EVENT, &q), D3D_OK);
    q->Issue(D3DISSUE_END);
    uint32_t done = 0;
    int polls = 0;
    // S_FALSE means the GPU has not reached the event yet. The flush flag sends the pending
    // commands off so that it can get there, and the poll limit turns an event that never
    // completes into a failed check instead of a hang.
    while (q->GetData(&done, 4, D3DGETDATA_FLUSH) == S_FALSE && polls < 100000)
        ++polls;
    EXPECT_EQ(done, 1u);
    q->Release();
}

TEST_F(GLFixture, KeptFrameAndBmp) {
    Start(8, 4);
    // Switched on before Present, since GetPresentedFrame hands out the frame that Present kept.
    device->SetKeepPresentedFrame(true);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456u, 1.0f, 0);
    ASSERT_EQ(device->Present(), D3D_OK);
    uint32_t w = 0, h = 0;
    const uint32_t* px = nullptr;
    ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &px));
    EXPECT_EQ(w, 8u);
    // Unlike ReadBack, the kept frame is compared with its top byte, which is FF here.
    EXPECT_EQ(px[0], 0xFF123456u);
    // The process id in the name keeps test processes running side by side from writing the same
    // file.
    std::string path = ::testing::TempDir() + "/frame." + std::to_string(::getpid()) + ".bmp";
    ASSERT_TRUE(WriteBmpFile(path.c_str(), w, h, px));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The two BMP headers take 14 + 40 = 54 bytes, so bytes 54 to 56 are the first pixel in blue,
    // green, red order: 56 34 12. The frame has a single colour, so it does not matter which row
    // the file stores first.
    uint8_t head[57];
    ASSERT_EQ(std::fread(head, 1, sizeof(head), f), sizeof(head));
    std::fclose(f);
    std::remove(path.c_str());
    EXPECT_EQ(head[0], 'B');
    EXPECT_EQ(head[54], 0x56); // blue of the first pixel
    EXPECT_EQ(head[56], 0x12);
    EXPECT_FALSE(WriteBmpFile("/nonexistent-folder/x.bmp", w, h, px));
}

// Frames that are not drawn leave the target and the kept frame as the last
// drawn frame left them, while wrong calls are still refused; drawing again
// draws at once.
TEST_F(GLFixture, UndrawnFramesLeaveThePixelsOfTheLastDrawnOne) {
    Start(8, 4);
    IDirect3DShader9* ps = nullptr;
    ShaderConstant table[] = {{"tint", 3, 1}};
    ASSERT_EQ(device->CreatePixelShader(kTintShader, table, 1, &ps), D3D_OK);
    device->SetPixelShader(ps);
    float green[4] = {0, 1, 0, 1};
    // Set once, before drawing is switched off. The draw at the end sets neither shader nor
    // constant again, so it also shows that state survives the undrawn frame.
    device->SetPixelShaderConstantF(3, green, 1);
    device->SetKeepPresentedFrame(true);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->Present(), D3D_OK);

    // The frame that follows clears to red, draws a green quad and is presented. Neither colour
    // may appear in the target or in the kept frame, which still hold 0x123456 from the frame
    // before.
    device->SetPixelsDrawn(false);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    DrawQuad(width, height);
    device->EndScene();
    ASSERT_EQ(device->Present(), D3D_OK);
    // A clear that names no buffer and a draw outside a scene are errors regardless of drawing, so
    // they must be reported although no pixels are produced.
    EXPECT_EQ(device->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL) << "outside a scene";
    uint32_t w = 0, h = 0;
    const uint32_t* px = nullptr;
    ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &px));
    EXPECT_EQ(px[0], 0xFF123456u);
    device->SetPixelsDrawn(true);
    // Read after drawing is back on, so this is the back buffer itself and not the kept frame.
    EXPECT_EQ(ReadBack()[0], 0x123456u);

    ASSERT_EQ(device->BeginScene(), D3D_OK);
    DrawQuad(width, height);
    device->EndScene();
    EXPECT_EQ(ReadBack()[9], 0x00FF00u);
    device->SetPixelShader(nullptr);
    ps->Release();
}

} // namespace

// A render target keeps its pixels only in OpenGL; cleared and copied to the
// back buffer by the device, it reads back. Timestamps are offered only by a
// hardware renderer (a software one stamps when its binned work runs).
TEST_F(GLFixture, TargetCopiesToTheBackBufferAndTimestampsFollowTheRenderer) {
    Start(16, 8);
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
    ASSERT_EQ(device->GetBackBuffer(0, 0, &back), D3D_OK);
    // The level is the current render target when it is cleared and still is when it serves as the
    // copy's source; the back buffer becomes the target again only afterwards.
    device->SetRenderTarget(0, level);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF20A040u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->StretchRect(level, nullptr, back, nullptr, D3DTEXF_POINT), D3D_OK);
    device->SetRenderTarget(0, back);
    std::vector<uint32_t> px = ReadBack();
    ASSERT_EQ(px.size(), 16u * 8u);
    EXPECT_EQ(px[0], 0x20A040u);
    EXPECT_EQ(px[7 * 16 + 15], 0x20A040u);
    back->Release();
    level->Release();
    target->Release();

    // With a null result pointer CreateQuery only tells whether the query type is supported and
    // creates nothing, so there is nothing to release.
    const bool timer = device->CreateQuery(D3DQUERYTYPE_TIMESTAMP, nullptr) == D3D_OK;
    EXPECT_EQ(timer, !GLIsSoftwareRenderer());
    if (timer) {
        IDirect3DQuery9* stamp = nullptr;
        ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_TIMESTAMP, &stamp), D3D_OK);
        stamp->Issue(D3DISSUE_END);
        uint64_t tick = 0;
        while (stamp->GetData(&tick, sizeof(tick), D3DGETDATA_FLUSH) == S_FALSE) {
        }
        EXPECT_GT(tick, 0u);
        stamp->Release();
    }
}

namespace {

// A new scissor rectangle while the test stays on clips the next draw to the
// new rectangle, not to the one of the draw before.
TEST_F(GLFixture, ScissorRectangleChangedWhileTheTestStaysOnMovesTheClip) {
    Start(16, 8);
    IDirect3DShader9* ps = nullptr;
    ShaderConstant table[] = {{"tint", 3, 1}};
    ASSERT_EQ(device->CreatePixelShader(kTintShader, table, 1, &ps), D3D_OK);
    device->SetPixelShader(ps);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
    const float green[4] = {0, 1, 0, 1}, red[4] = {1, 0, 0, 1};
    // Columns 4 to 7 lie between the two rectangles and belong to neither draw. If the second draw
    // kept the old clip, column 2 would turn red and column 12 would stay black.
    const D3DRECT left{0, 0, 4, 8}, right{8, 0, 16, 8};
    device->SetScissorRect(&left);
    device->SetPixelShaderConstantF(3, green, 1);
    DrawQuad(16, 8);
    device->SetScissorRect(&right);
    device->SetPixelShaderConstantF(3, red, 1);
    DrawQuad(16, 8);
    // Switched off again so that the clip does not outlast the two draws it is meant for.
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
    device->EndScene();
    std::vector<uint32_t> px = ReadBack();
    ASSERT_EQ(px.size(), 16u * 8u);
    EXPECT_EQ(px[4 * 16 + 2], 0x00FF00u) << "the first draw, in its rectangle";
    EXPECT_EQ(px[4 * 16 + 6], 0x000000u) << "between the rectangles";
    EXPECT_EQ(px[4 * 16 + 12], 0xFF0000u) << "the second draw, in the new rectangle";
    device->SetPixelShader(nullptr);
    ps->Release();
}

// The software rasterizer's threads in this process, and how many of them may
// run on all `cores` of the process.
struct RasterizerThreads {
    // onAllCores counts a subset of running, so it can never be the larger of the two.
    int running = 0, onAllCores = 0;
};
// On Linux each thread of the process has a directory under /proc/self/task, named by its thread
// id, with the thread's name in comm. If the directory cannot be opened, the error code makes the
// loop run zero times and both counts stay 0.
RasterizerThreads CountRasterizerThreads(int cores) {
    RasterizerThreads r;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        // A thread may end between being listed and being read, in which case getline fails and it
        // is skipped. rfind with position 0 can only match at the start, so this is a prefix test.
        if (!std::getline(comm, name) || name.rfind("llvmpipe-", 0) != 0)
            continue;
        ++r.running;
        cpu_set_t set;
        CPU_ZERO(&set);
        // The directory's name is the thread id that sched_getaffinity takes. Only the number of
        // allowed cores is compared with the process's, not which ones they are.
        if (sched_getaffinity(pid_t(std::stol(task.path().filename().string())), sizeof(set), &set) == 0 &&
            CPU_COUNT(&set) == cores)
            ++r.onAllCores;
    }
    return r;
}

// The driver's threads take their names once they run, which on a busy
// machine may come after the context is made: they are counted again until
// all `threads` are there on all cores, for at most five seconds.
RasterizerThreads AwaitRasterizerThreads(int cores, int threads) {
    RasterizerThreads r = CountRasterizerThreads(cores);
    // 500 waits of 10 ms make the five seconds. The counts must match exactly, so too many threads
    // also use up the whole time, and the last count is returned either way for the caller to
    // judge.
    for (int i = 0; i < 500 && !(r.running == threads && r.onAllCores == threads); ++i) {
        usleep(10 * 1000);
        r = CountRasterizerThreads(cores);
    }
    return r;
}

// Process id 0 means the calling thread, so the answer shrinks to 1 once that thread is pinned to
// one core. A failed query gives 0.
int CoresOfThisThread() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 0;
}

// Exits 0 when the context started with `threads` rasterizer threads, each on
// all of the process's cores, and the starting thread kept its own (or on no
// software rasterizer at all, where the count means nothing); 1 otherwise.
// pinned: the main thread held to its first core first, as ThreadAffinity 1
// (the shipped value) holds it.
void StartCountingRasterizerThreads(const char* playersOwn, int threads, bool pinned) {
    // The driver takes its thread count from this variable, so it has to be set or removed before
    // the backend is installed. Removing it keeps a value in the tester's own environment from
    // deciding the result.
    if (playersOwn)
        setenv("LP_NUM_THREADS", playersOwn, 1);
    else
        unsetenv("LP_NUM_THREADS");
    // Taken before any pinning, while this thread may still use all the cores the process has;
    // afterwards it would read 1.
    const int cores = CoresOfThisThread();
    if (pinned) {
        SetThreadAffinityVar(1);
        SetMainThreadAffinity(true);
    }
    // Taken after pinning and compared again at the end. New threads inherit the affinity of the
    // thread that creates them, so a pinned thread has to be widened for the rasterizer's threads
    // to get all cores, and this shows that it was narrowed back afterwards.
    const int own = CoresOfThisThread();
    if (!InstallGLBackend(nullptr) || !GLIsSoftwareRenderer() ||
        !std::strstr(GLContextDescription(), "llvmpipe"))
        std::exit(0);
    const RasterizerThreads r = AwaitRasterizerThreads(cores, threads);
    // Goes to standard error, where the death test captures it and prints it if the exit code is
    // wrong.
    std::fprintf(stderr, "%d rasterizer threads (%d expected), %d of them on all %d cores; %d cores kept of %d\n",
                 r.running, threads, r.onAllCores, cores, CoresOfThisThread(), own);
    std::exit(r.running == threads && r.onAllCores == threads && CoresOfThisThread() == own ? 0 : 1);
}

// Each start in a process of its own: the driver reads the count once.
TEST(GLSoftwareRasterizer, RunsAThreadMoreThanTheCoresOnAllOfThemUnlessThePlayerChoseACount) {
    // In this style the child starts the test program afresh and runs only this test up to the
    // statement in question, instead of continuing from a fork. It therefore does not inherit a GL
    // context or driver threads from tests that ran before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int n = CoresOfThisThread();
    if (n < 2)
        GTEST_SKIP() << "one core: the rasterizer draws on the calling thread";
    // With 8 cores, for example, 9 rasterizer threads are expected.
    EXPECT_EXIT(StartCountingRasterizerThreads(nullptr, n + 1, false), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(StartCountingRasterizerThreads(nullptr, n + 1, true), ::testing::ExitedWithCode(0), "")
        << "the main thread held to one core";
    // A count already in the environment is kept as it is: one thread, not n + 1, yet still
    // allowed on all cores although the main thread is pinned.
    EXPECT_EXIT(StartCountingRasterizerThreads("1", 1, true), ::testing::ExitedWithCode(0), "");
}

} // namespace
