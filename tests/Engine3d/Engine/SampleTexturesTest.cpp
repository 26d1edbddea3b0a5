// The sample game's textures (made by scripts/make_sample_textures.py) load
// through the cache lookup on the recording and the OpenGL device.
#include "TextureFixture.h"

#include "platform/d3d9/GLDevice.h"

#include <cstdlib>

namespace {

// Sends the sample textures through name resolution, creation and cache lookup, and checks the
// chosen file, the pixel format and the presence of mipmaps. The test makes the files with a
// script, runs the table on the recording device, then replaces that device with an OpenGL one and
// runs the same table again. A full pass ends by freeing the textures, before their device is
// released.
void LoadSamples(const char* backend) {
    struct Slot {
        const char* name;
        uint32_t flags;
        const char* resolved;
        D3DFORMAT format;
    } slots[] = {
        {"Sample/floor.tga", TEX_CACHE, "Sample/dds/floor.dds1", D3DFMT_DXT1},
        {"Sample/wall.bmp", TEX_CACHE, "Sample/dds/wall.dds", D3DFMT_DXT1},
        {"Sample/trim.alpha.tga", TEX_CACHE, "Sample/dds/trim.alpha.dds1", D3DFMT_DXT5},
        {"Sample/trim.tga", TEX_CACHE, "Sample/trim.tga", D3DFMT_X8R8G8B8},
        {"Sample/lava(fxlava).tga", TEX_CACHE, "Sample/lava(fxlava).tga", D3DFMT_X8R8G8B8},
        {"Sample/wall_normal.tga", TEX_CACHE | TEX_NORMAL_MAP, "Sample/wall_normal.tga", D3DFMT_A8R8G8B8},
    };
    GetDdsReadVars().DDS_UseTextures = 1;
    // With DDS textures switched on, a name may resolve to a .dds or .dds1 file in the dds folder.
    // The last three names resolve to themselves and come back uncompressed.
    for (const Slot& s : slots) {
        char name[260];
        ASSERT_TRUE(ResolveTextureFile(s.name, true, false, 0, name)) << backend << " " << s.name;
        EXPECT_STREQ(name, s.resolved) << backend;
        ASSERT_EQ(CreateTextureObject(name, nullptr, 0, s.flags), D3D_OK) << backend << " " << name;
        IDirect3DTexture9* tex = CTextura::GetDeviceTexture(AcquireTexture(name, nullptr));
        ASSERT_NE(tex, nullptr) << backend << " " << name;
        D3DSURFACE_DESC desc;
        tex->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Format, s.format) << backend << " " << name;
        EXPECT_GT(tex->GetLevelCount(), 1u) << backend << " " << name;
    }
    FreeAllTextures();
}

TEST_F(TextureFixture, SampleTexturesLoadOnBothBackends) {
    std::string script = std::string(ENGINE_TEST_SOURCE_DIR) + "/../../../scripts/make_sample_textures.py";
    // Tested before the script runs, so that a machine without the convert tool skips the test
    // instead of failing it.
    if (system("convert -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick not installed";
    ASSERT_EQ(system(("python3 '" + script + "' Sample").c_str()), 0);
    LoadSamples("recording");

    TestDevice()->Release();
    TestDevice() = nullptr;
    d3d->Release();
    d3d = nullptr;
    if (!InstallGLBackend(nullptr))
        GTEST_SKIP() << "no OpenGL 3.3 context through EGL";
    // The OpenGL backend has to be installed before this call, since the device for the second
    // pass is created from the object it returns.
    ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d), D3D_OK);
    D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = 16;
    pp.BackBufferHeight = 16;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = 1;
    ASSERT_EQ(d3d->CreateDeviceEx(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, nullptr,
                                  &TestDevice()),
              D3D_OK);
    LoadSamples("opengl");
}

} // namespace
