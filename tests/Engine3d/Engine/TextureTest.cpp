// The texture manager on the recording device: records and references,
// decoding on first use and again after a release, DDS level skipping, the
// cached access's eviction rule, the pixel rules and refused names.
#include "TextureFixture.h"

#include "Engine3d/Render/RenderDevice.h"
#include "Global/Gvar/Gvar.h"
#include "platform/d3d9/D3DX.h"

#include <cstring>

namespace {

// Takes the texture manager through its life cycle on the recording device. CreateTextureObject
// turns a file name into a record on a linked list, FindTexture and AcquireTexture look it up
// again, and CTextura::GetDeviceTexture decodes and uploads the file when it is first needed.
// Tests write their files before creating records, because a missing file is refused, and then
// read the record, the device texture and the memory total. Textures kept in memory go through
// GetDeviceTextureCached and the frame counter instead. Pixel packing and the small helpers are
// tested without the fixture.
int RecordCount() {
    int n = 0;
    for (CTextura* t = GetTextureList(); t; t = t->next)
        ++n;
    return n;
}

TEST_F(TextureFixture, RecordsAreKeyedByFileAndOpacityName) {
    SavePicture("a.tga", 8, 8, 1);
    SavePicture("o.bmp", 8, 8, 2);
    // The counter is compared by difference, as it may not start at 0 in this test.
    int before = GetTextureVars().R_Tex_Count;
    ASSERT_EQ(CreateTextureObject("a.tga", nullptr, 0, TEX_CACHE), D3D_OK);
    ASSERT_EQ(CreateTextureObject("a.tga", "o.bmp", 0, TEX_CACHE), D3D_OK);
    EXPECT_EQ(RecordCount(), 2);
    EXPECT_EQ(GetTextureVars().R_Tex_Count, before + 2);
    // Lookup ignores case, and unlike FindTexture it takes a reference, which the count of 1 below
    // confirms.
    CTextura* plain = AcquireTexture("A.TGA", nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->opacityName[0], 0);
    EXPECT_EQ(plain->refCount, 1);
    // This also takes a reference on the pair's record, and that reference is what lets it survive
    // FreeUnusedTextures further down.
    EXPECT_EQ(AcquireTexture("a.tga", "O.BMP")->opacityName, std::string("o.bmp"));
    // The same pair again: nothing changes and no reference is taken.
    EXPECT_EQ(CreateTextureObject("a.tga", "", 0, 0), D3D_OK);
    EXPECT_EQ(RecordCount(), 2);
    EXPECT_EQ(plain->refCount, 1);
    // Release to 0 keeps the record until the bulk free.
    EXPECT_EQ(CTextura::Release(plain), 0);
    EXPECT_EQ(FindTexture("a.tga", nullptr), plain);
    // Frees the records whose count is 0: the plain one was just released, the pair is still held.
    FreeUnusedTextures();
    EXPECT_EQ(FindTexture("a.tga", nullptr), nullptr);
    EXPECT_NE(FindTexture("a.tga", "o.bmp"), nullptr);
    // The opacity name alone is enough to find the record here.
    EXPECT_EQ(FindTextureByAnyName("o.bmp"), FindTexture("a.tga", "o.bmp"));
    // Both reference calls accept null and answer -1, which can't be mistaken for a count.
    EXPECT_EQ(CTextura::AddRef(nullptr), -1);
    EXPECT_EQ(CTextura::Release(nullptr), -1);
}

TEST_F(TextureFixture, RefusedNamesAndMissingFiles) {
    SavePicture("ok.tga", 4, 4, 1);
    // 304 characters with the extension, more than the 260 that the path buffers in these tests
    // hold.
    std::string longName(300, 'a');
    longName += ".tga";
    EXPECT_EQ(CreateTextureObject(longName.c_str(), nullptr, 0, 0), E_INVALIDARG);
    EXPECT_EQ(CreateTextureObject("../ok.tga", nullptr, 0, 0), E_INVALIDARG);
    // The opacity name is checked as strictly as the file name, and a ".." in the middle of a path
    // is refused too.
    EXPECT_EQ(CreateTextureObject("ok.tga", "x/../../o.bmp", 0, 0), E_INVALIDARG);
    EXPECT_EQ(CreateTextureObject(nullptr, nullptr, 0, 0), E_INVALIDARG);
    // A well-formed name without a file gets a different code from a refused name.
    EXPECT_EQ(CreateTextureObject("missing.tga", nullptr, 0, 0), E_FAIL);
    // A failed creation must not leave a half-made record on the list.
    EXPECT_EQ(RecordCount(), 0);
}

TEST_F(TextureFixture, DecodedOnFirstUseAndAgainAfterReleasingDeviceTextures) {
    SavePicture("wall.tga", 16, 8, 3);
    ASSERT_EQ(CreateTextureObject("wall.tga", nullptr, 0, TEX_CACHE), D3D_OK);
    CTextura* t = AcquireTexture("wall.tga", nullptr);
    ASSERT_NE(t->image, nullptr);
    EXPECT_EQ(t->image->GetPixels(), nullptr); // nothing decoded before first use
    IDirect3DTexture9* tex = CTextura::GetDeviceTexture(t);
    ASSERT_NE(tex, nullptr);
    // 16x8 goes down by its longer side: 16, 8, 4, 2, 1.
    EXPECT_EQ(tex->GetLevelCount(), 5u);
    EXPECT_TRUE(t->hasMipmaps);
    EXPECT_EQ(t->width, 16);
    EXPECT_EQ(t->image->GetPixels(), nullptr); // freed after the upload
    // Only the top level is counted, 4 * 16 * 8 = 512 bytes, without the smaller levels.
    EXPECT_EQ(GetTextureMemoryTotal(), 4 * 16 * 8);
    D3DSURFACE_DESC desc;
    tex->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    CImageRGBA source;
    ASSERT_EQ(source.Load("wall.tga", 0), 0);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    const uint8_t* p = static_cast<const uint8_t*>(lr.pBits);
    // The picture keeps red in the low byte while the device format has blue first in memory, so
    // the upload must swap them. At (3, 2) with seed 3, red is 3 * 7 + 3 = 24 and blue is 3 + 2 =
    // 5.
    uint32_t s = source.GetPixel(3, 2);
    EXPECT_EQ(p[2 * lr.Pitch + 3 * 4 + 2], s & 0xFF); // red lands in the third byte
    EXPECT_EQ(p[2 * lr.Pitch + 3 * 4 + 0], (s >> 16) & 0xFF);
    tex->UnlockRect(0);

    // The record and the pointer t stay valid; only the device texture and its share of the total
    // go.
    EXPECT_EQ(ReleaseAllDeviceTextures(), D3D_OK);
    EXPECT_EQ(t->deviceTexture, nullptr);
    EXPECT_EQ(GetTextureMemoryTotal(), 0);
    // The file changes on disk: the next use decodes it again.
    SavePicture("wall.tga", 32, 32, 9);
    tex = CTextura::GetDeviceTexture(t);
    ASSERT_NE(tex, nullptr);
    tex->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 32u);
    // The size in the record follows the file as it was decoded last.
    EXPECT_EQ(t->width, 32);
    EXPECT_EQ(GetTextureMemoryTotal(), 4 * 32 * 32);
}

// A positive TextureLOD is every new device texture's most detailed level,
// clamped to the texture's smallest level; 0 leaves them whole.
TEST_F(TextureFixture, TextureLODLimitsEveryNewDeviceTexture) {
    struct Case {
        const char* file;
        int lod;
        uint32_t expected;
    } cases[] = {{"a.tga", 0, 0}, {"b.tga", 2, 2}, {"c.tga", 40, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new file for each case, because the limit is applied when the device texture is made.
        SavePicture(c.file, 16, 8, 3); // five levels
        GetTextureVars().TextureLOD = c.lod;
        ASSERT_EQ(CreateTextureObject(c.file, nullptr, 0, TEX_CACHE), D3D_OK);
        IDirect3DTexture9* tex = CTextura::GetDeviceTexture(FindTexture(c.file, nullptr));
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(GetTextureLOD(tex), c.expected);
    }
}

TEST_F(TextureFixture, BumpTexturesNeedPixelShadersAndFollowBumpMipmap) {
    SavePicture("rock.bump.tga", 8, 8, 4);
    // With this setting at 0 the ".bump." name is refused at creation, although the file exists.
    cIGvar pshaders("R_PShaders", 0, 0, "Pixel shaders");
    EXPECT_EQ(CreateTextureObject("rock.bump.tga", nullptr, 0, TEX_CACHE), E_FAIL);
    // The same call now succeeds, so the setting is read at each creation.
    pshaders.SetValue(1);
    GetTextureVars().BumpMipmap = 0;
    ASSERT_EQ(CreateTextureObject("rock.bump.tga", nullptr, 0, TEX_CACHE), D3D_OK);
    CTextura* t = FindTexture("rock.bump.tga", nullptr);
    EXPECT_TRUE(t->bump);
    IDirect3DTexture9* tex = CTextura::GetDeviceTexture(t);
    ASSERT_NE(tex, nullptr);
    // BumpMipmap at 0 leaves one level where an 8x8 texture would otherwise have four.
    EXPECT_EQ(tex->GetLevelCount(), 1u);
    D3DSURFACE_DESC desc;
    tex->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_V8U8);
}

TEST_F(TextureFixture, DdsTopLevelsBeyondMaxMipCountAreSkipped) {
    WriteFile("big.dds", MakeDds(D3DFMT_DXT1, 64, 64, 7));
    int saved = GetRenderVars().MaxMipCount;
    // Seven levels with room for five: the top two are skipped, so the device texture starts at 64
    // >> 2 = 16.
    GetRenderVars().MaxMipCount = 5;
    ASSERT_EQ(CreateTextureObject("big.dds", nullptr, 0, TEX_CACHE), D3D_OK);
    CTextura* t = FindTexture("big.dds", nullptr);
    EXPECT_TRUE(t->keepsFileFormat);
    IDirect3DTexture9* tex = CTextura::GetDeviceTexture(t);
    // Put back right after the load that reads it, because the fixture does not save the render
    // settings and a failed ASSERT below would leave the test early.
    GetRenderVars().MaxMipCount = saved;
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->GetLevelCount(), 5u);
    D3DSURFACE_DESC desc;
    tex->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Format, D3DFMT_DXT1);
    EXPECT_EQ(t->width, 64); // the full-resolution size
    // The total counts the whole file, including the levels that were skipped.
    EXPECT_EQ(GetTextureMemoryTotal(), int32_t(ReadFile("big.dds").size()));
    TextureInfo info;
    ASSERT_EQ(GetTextureInfo(t, &info), D3D_OK);
    EXPECT_EQ(info.keepsFileFormat, 1);
    EXPECT_EQ(GetTextureInfo(nullptr, &info), D3DERR_NOTFOUND);
}

// A file named *.cube.dds becomes a cube map with its six faces as stored.
TEST_F(TextureFixture, CubeDdsLoadsAsACubeMap) {
    std::vector<std::vector<std::vector<uint8_t>>> faces(6);
    for (uint32_t f = 0; f < 6; ++f)
        for (uint32_t l = 0; l < 3; ++l) {
            // The edges are 4, 2 and 1. Each face is filled with 0x10 times its number counted
            // from 1, so a face in the wrong place shows in its first byte.
            uint32_t e = 4u >> l;
            faces[f].push_back(std::vector<uint8_t>(size_t(e) * e * 4, uint8_t(0x10 * (f + 1))));
        }
    std::vector<uint8_t> file;
    ASSERT_TRUE(WriteDdsCube(&file, D3DFMT_A8R8G8B8, 4, faces));
    WriteFile("sky.cube.dds", file);
    ASSERT_EQ(CreateTextureObject("sky.cube.dds", nullptr, 0, TEX_CACHE), D3D_OK);
    CTextura* t = FindTexture("sky.cube.dds", nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kind, TEXKIND_CUBE);
    IDirect3DTexture9* tex = CTextura::GetDeviceTexture(t);
    ASSERT_NE(tex, nullptr);
    ASSERT_EQ(tex->GetType(), D3DRTYPE_CUBETEXTURE);
    EXPECT_EQ(tex->GetLevelCount(), 3u);
    EXPECT_EQ(t->width, 4);
    EXPECT_TRUE(t->hasMipmaps);
    // The manager hands out the 2D interface type, so the cube's own calls need this cast; it
    // gives null if the object is no cube map.
    auto* cube = dynamic_cast<IDirect3DCubeTexture9*>(tex);
    ASSERT_NE(cube, nullptr);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 1, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Negative Z is the sixth face, hence 0x60. Reading level 1 also shows that the smaller levels
    // are stored by face.
    EXPECT_EQ(static_cast<const uint8_t*>(lr.pBits)[0], 0x60);
    cube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 1);
    TextureInfo info;
    ASSERT_EQ(GetTextureInfo(t, &info), D3D_OK);
    EXPECT_EQ(info.kind, TEXKIND_CUBE);
    // The same file under a plain name is no 2D texture.
    WriteFile("sky.dds", file);
    ASSERT_EQ(CreateTextureObject("sky.dds", nullptr, 0, TEX_CACHE), D3D_OK);
    // Creation accepted the name; the mismatch is found only when the file is loaded.
    EXPECT_EQ(CTextura::GetDeviceTexture(FindTexture("sky.dds", nullptr)), nullptr);
}

TEST_F(TextureFixture, DamagedFilesGiveNoDeviceTexture) {
    std::vector<uint8_t> dds = MakeDds(D3DFMT_DXT1, 64, 64, 7);
    // The top level alone needs 16 * 16 blocks of 8 bytes, 2048, and the whole file is under 3 KB,
    // so half of it can't hold even that.
    dds.resize(dds.size() / 2);
    WriteFile("cut.dds", dds);
    WriteFile("cut.tga", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x7F, 0xFF, 0x7F, 32, 0});
    for (const char* name : {"cut.dds", "cut.tga"}) {
        // Creation does not decode, so a damaged file still gets a record and fails at first use.
        ASSERT_EQ(CreateTextureObject(name, nullptr, 0, TEX_CACHE), D3D_OK) << name;
        EXPECT_EQ(CTextura::GetDeviceTexture(FindTexture(name, nullptr)), nullptr) << name;
    }
    EXPECT_EQ(GetTextureMemoryTotal(), 0); // a failed load counts no memory
}

// 21 in-memory textures with room for 20: the least recently used one goes
// once it is more than 100 frames old, never more than one a frame.
TEST_F(TextureFixture, CachedAccessEvictsOneStaleTextureAFrame) {
    std::vector<CTextura*> textures;
    for (int i = 0; i < 21; ++i) {
        std::string name = "m" + std::to_string(i) + ".ddc";
        WriteFile(name, MakeDds(D3DFMT_DXT1, 8, 8, 4));
        ASSERT_EQ(CreateTextureObject(name.c_str(), nullptr, 0, TEX_CACHE), D3D_OK);
        textures.push_back(FindTexture(name.c_str(), nullptr));
        // The ".ddc" name keeps the file's bytes in the record, ready to make the device texture
        // again after an eviction.
        ASSERT_NE(textures.back()->fileData, nullptr);
        EXPECT_EQ(CTextura::GetDeviceTexture(textures.back()), nullptr); // only the cached access makes them
    }
    GetTextureVars().CachedTex = 19;
    // A reference to the global counter: writing to it moves the engine's frame, so the old value
    // is put back at the end.
    uint32_t& frame = RenderFrameCounter();
    uint32_t savedFrame = frame;
    auto withDevice = [&] {
        int n = 0;
        for (CTextura* t : textures)
            n += t->deviceTexture != nullptr;
        return n;
    };
    frame = 1000;
    // All 21 are used at frame 1000, the frame their age is measured from below.
    for (CTextura* t : textures)
        ASSERT_NE(GetDeviceTextureCached(t), nullptr);
    EXPECT_EQ(withDevice(), 21);
    // 1100 - 1000 is exactly 100, which is not yet stale.
    frame = 1100; // not yet more than 100 frames
    GetDeviceTextureCached(textures[0]);
    EXPECT_EQ(withDevice(), 21);
    frame = 1101;
    GetDeviceTextureCached(textures[0]);
    // The second call in the same frame must evict nothing more, so the count drops by one and not
    // by two.
    GetDeviceTextureCached(textures[0]);
    EXPECT_EQ(withDevice(), 20);
    frame = 1102;
    GetDeviceTextureCached(textures[0]);
    EXPECT_EQ(withDevice(), 19);
    frame = 1103;
    GetDeviceTextureCached(textures[0]);
    // The others are still stale, but the count has come down to CachedTex, so eviction stops.
    EXPECT_EQ(withDevice(), 19);
    // It was used in each of these frames, so it never became the oldest.
    EXPECT_NE(textures[0]->deviceTexture, nullptr);
    frame = savedFrame;
}

TEST(TexturePixels, NormalMapPackingAndPremultiplication) {
    GetTextureVars().NormalDXT = 1;
    struct Case {
        uint32_t normal, opacity; // RGBA words (red in the low byte); opacity 0: none
        uint32_t packed;
    } cases[] = {
        {0x00FF8040u, 0, 0x40008000u},           // no opacity: R 0, G = Y, A = X
        {0x00101010u, 0, 0x80008000u},           // empty normal becomes (128, 128, 255)
        {0x00FF8040u, 0xFFFFFFFFu, 0x400080FFu}, // v = 127, Z = 255: t = 255
        {0x00808040u, 0xFF000000u, 0x40008040u}, // black opacity: v = -128, t = -16384 / 255 + 128 = 64
    };
    for (const Case& c : cases) {
        CImageRGBA image, opacity;
        ASSERT_TRUE(image.Resize(1, 1));
        image.SetPixel(0, 0, c.normal);
        // A word of 0 passes a null opacity, while black opacity is 0xFF000000 and takes the other
        // path.
        if (c.opacity) {
            ASSERT_TRUE(opacity.Resize(1, 1));
            opacity.SetPixel(0, 0, c.opacity);
        }
        PackNormalMapDXT5(&image, c.opacity ? &opacity : nullptr);
        EXPECT_EQ(image.GetPixel(0, 0), c.packed) << std::hex << c.normal << " " << c.opacity;
    }
    CImageRGBA image, opacity;
    ASSERT_TRUE(image.Resize(1, 1));
    image.SetPixel(0, 0, 0x80FF8040u);
    // Without an opacity picture the colours are scaled by their own alpha, 0x80 of 0xFF, or about
    // half: 0x40 becomes 0x20, 0x80 becomes 0x40 and 0xFF becomes 0x80. The alpha ends as 1.
    PremultiplyWithOpacity(&image, nullptr);
    EXPECT_EQ(image.GetPixel(0, 0), 0x01804020u);
    ASSERT_TRUE(opacity.Resize(1, 1));
    opacity.SetPixel(0, 0, 0xFF606060u);
    image.SetPixel(0, 0, 0xFFFF8040u);
    // With an opacity picture its grey, 0x60, becomes the alpha, and the colours stay because
    // their own alpha was full.
    PremultiplyWithOpacity(&image, &opacity);
    EXPECT_EQ(image.GetPixel(0, 0), 0x60FF8040u);
}

TEST(TextureHelpers, FormatNamesAndSmallRoutines) {
    EXPECT_STREQ(D3DFormatName(D3DFMT_DXT1), "DXT1");
    EXPECT_STREQ(D3DFormatName(D3DFMT_A8R8G8B8), "A8R8G8B8");
    EXPECT_STREQ(D3DFormatName(D3DFMT_D16_LOCKABLE), "D16_LOCKABLE");
    // An unknown value gives a fixed text, so the result can be printed without a null check.
    EXPECT_STREQ(D3DFormatName(D3DFORMAT(12345)), "(invalid D3DFMT)");
    // The lowest and third bytes change places, 0x44 with 0x22; the other two stay.
    EXPECT_EQ(SwapRedBlue(0x11223344u), 0x11443322u);
    EXPECT_TRUE(IsPowerOfTwo(64));
    // Zero needs its own check, since the usual bit test x & (x - 1) would accept it.
    EXPECT_FALSE(IsPowerOfTwo(0));
    EXPECT_FALSE(IsPowerOfTwo(96));
    // The larger side counts, so 1024x16 has the 11 levels of 1024.
    EXPECT_EQ(MipLevelCount(1024, 16), 11);
    EXPECT_EQ(MipLevelCount(1, 1), 1);
    EXPECT_EQ(ChooseTextureFormat(32, true, false, false, true), D3DFMT_DXT5);
    EXPECT_EQ(ChooseTextureFormat(8, false, true, false, false), D3DFMT_P8);
    EXPECT_EQ(ChooseTextureFormat(16, false, false, true, true), D3DFMT_DXT1);
}

TEST_F(TextureFixture, UsageSummaryGroupsByFolder) {
    MakeDir("lvl");
    MakeDir("lvl/a");
    MakeDir("lvl/b");
    SavePicture("lvl/a/x.tga", 8, 8, 1);
    SavePicture("lvl/a/y.tga", 8, 8, 2);
    SavePicture("lvl/b/z.tga", 16, 16, 3);
    for (const char* n : {"lvl/a/x.tga", "lvl/a/y.tga", "lvl/b/z.tga"}) {
        // Without mipmaps the sizes are plain: 8 * 8 * 4 = 256 bytes each for x and y, and 16 * 16
        // * 4 = 1024 for z.
        ASSERT_EQ(CreateTextureObject(n, nullptr, 0, TEX_NO_MIPMAPS), D3D_OK);
        CTextura::GetDeviceTexture(FindTexture(n, nullptr));
    }
    // Static so that the hook's lambda can reach it without a capture, and cleared because it
    // outlives a run of the test.
    static std::vector<std::string> lines;
    lines.clear();
    GetTextureManagerHooks().drawText = [](int, int, const char* text) { lines.push_back(text); };
    // The third argument is the folder depth for grouping: 2 keeps LVL/A and LVL/B apart, 1 joins
    // them under LVL.
    DumpTextureUsage(0, 0, 2, false);
    ASSERT_EQ(lines.size(), 2u);
    // The brackets hold the number of textures and whole kilobytes rounded down: 2 * 256 = 512
    // bytes prints as 0Kb.
    EXPECT_EQ(lines[0], "LVL/A (2 0Kb)\n");
    EXPECT_EQ(lines[1], "LVL/B (1 1Kb)\n");
    lines.clear();
    DumpTextureUsage(0, 0, 1, false);
    ASSERT_EQ(lines.size(), 1u);
    // 512 + 1024 = 1536 bytes still prints as 1Kb, so the sum is taken in bytes before rounding.
    EXPECT_EQ(lines[0], "LVL (3 1Kb)\n");
}

} // namespace
