// A loose data folder and a recording device for the texture tests.
#pragma once

#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/TextureCache.h"
#include "Engine3d/Render/DdsReadSettings.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "platform/d3d9/DdsFile.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/DxtCodec.h"
#include "platform/d3d9/RecordingDevice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

// Gives each texture test a scratch folder and a recording Direct3D device, and puts the global
// texture settings back afterwards. SetUp saves the settings, installs the backend, creates the
// device and hooks it into the texture manager; TearDown undoes this with the textures going
// first. The device pointer is a static behind a function so that the hook's lambda can reach it
// without a capture. The static helpers write and read plain files, pictures and DDS files by
// path.
inline IDirect3DDevice9*& TestDevice() {
    static IDirect3DDevice9* device = nullptr;
    return device;
}

struct TextureFixture : ::testing::Test {
    // Built before SetUp and destroyed after TearDown, so it outlives the textures of the test.
    LooseDataFolder folder;
    IDirect3D9* d3d = nullptr;
    TextureVars savedVars;
    DdsReadVars savedDds;

    void SetUp() override {
        ASSERT_FALSE(folder.path.empty());
        savedVars = GetTextureVars();
        savedDds = GetDdsReadVars();
        // Must come before Direct3DCreate9, which is to return the recording system.
        InstallRecordingBackend(MakeStandardRecordingSystem());
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS pp;
        pp.BackBufferWidth = 64;
        pp.BackBufferHeight = 64;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.Windowed = 1;
        ASSERT_EQ(
            d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &TestDevice()),
            D3D_OK);
        GetTextureManagerHooks().device = [] { return TestDevice(); };
        InstallTextureImageDecoder();
    }
    void TearDown() override {
        // Textures go while the hooks and the device are still there, as they hold objects made by
        // that device.
        FreeAllTextures();
        GetTextureManagerHooks() = TextureManagerHooks();
        GetTextureVars() = savedVars;
        GetDdsReadVars() = savedDds;
        // TearDown also runs when an assertion in SetUp failed, so the device and the interface
        // may both be null.
        if (TestDevice())
            TestDevice()->Release();
        // Cleared so that the static does not carry a released device into the next test.
        TestDevice() = nullptr;
        if (d3d)
            d3d->Release();
    }

    // Creates one level and ignores the result, so a parent folder has to be made first.
    static void MakeDir(const std::string& path) { mkdir(path.c_str(), 0755); }
    static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // One byte is enough for tests that look at names; it does not decode as a picture.
    static void Touch(const std::string& path) { WriteFile(path, {'x'}); }
    static bool Exists(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }
    // A missing file gives an empty vector, not an error.
    static std::vector<uint8_t> ReadFile(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), {});
    }
    // A picture saved by our image writer (BMP, or TGA by the name).
    static void SavePicture(const std::string& path, int w, int h, uint32_t seed, bool alpha = false) {
        CImageRGBA image;
        ASSERT_TRUE(image.Resize(w, h));
        // Red depends on x and the seed, green on y and the seed, blue on x + y, so a swapped axis
        // or channel shows up and another seed gives another picture.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.SetPixel(x, y,
                               uint32_t((x * 7 + seed) & 0xFF) | uint32_t((y * 5 + seed) & 0xFF) << 8 |
                                   uint32_t((x + y) & 0xFF) << 16 | uint32_t(alpha ? (x * 3) & 0xFF : 0xFF) << 24);
        // The alpha flag is passed only when the picture has varying alpha to keep.
        ASSERT_EQ(image.Save(path.c_str(), IMAGE_SAVE_REPLACE | (alpha ? IMAGE_SAVE_TGA_ALPHA : 0)), 0);
    }
    // A DDS of levels made by our encoder from flat colours.
    static std::vector<uint8_t> MakeDds(D3DFORMAT format, uint32_t w, uint32_t h, uint32_t levels) {
        std::vector<std::vector<uint8_t>> chain;
        for (uint32_t l = 0; l < levels; ++l) {
            // Sides stop at 1: a 64x16 texture has a 2x1 level 5, not 2x0.
            uint32_t lw = std::max(1u, w >> l), lh = std::max(1u, h >> l);
            // All four channels get the level number times 16, so level 2 is filled with 32 and
            // levels can be told apart.
            std::vector<uint8_t> px(size_t(lw) * lh * 4, uint8_t(l * 16));
            std::vector<uint8_t> out(DxtLevelBytes(format, lw, lh));
            EncodeDxtLevel(format, lw, lh, px.data(), out.data());
            chain.push_back(out);
        }
        std::vector<uint8_t> file;
        WriteDds(&file, format, w, h, chain);
        return file;
    }
};
