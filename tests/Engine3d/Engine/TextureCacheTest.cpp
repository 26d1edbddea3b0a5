// The compressed-texture cache: lookup precedence over the files beside a
// texture, redirections, and the in-process build with its reduced copies.
#include "TextureFixture.h"

#include <cstdlib>

namespace {

// Runs the texture cache against real files in a scratch folder and compares the path it picks or
// the copies it writes. The lookup tests only need files that exist, so they hold a single byte,
// while the build tests save real pictures. A build test creates a texture record and then asks
// for its device texture, the request that decodes the picture and writes the copies under "_dds".
// The read and build settings are global and the fixture restores them, but it does not restore
// the name templates, so the tests that install their own clear them at the end.
struct LookupCase {
    const char* what;
    // An entry is a plain name to create, a name after "!" to remove, or "name=text" for a
    // redirection file that holds the text.
    std::vector<const char*> files; // made beside "t/wall.tga" (which exists unless noted)
    // Goes to DDS_UseTextures. In the rows it is the highest digit tried: 2 takes ".dds2" before
    // ".dds1", 0 goes straight to ".dds", and -1 passes over the "dds" folder.
    int useTextures;
    bool withOpacity;
    uint32_t classFlags;
    const char* expected; // null: the slot is missing
};

TEST_F(TextureFixture, LookupPrecedence) {
    const char* none[4] = {nullptr, nullptr, nullptr, nullptr};
    const LookupCase cases[] = {
        {"ddu first", {"t/ddu/wall.dds", "t/dds/wall.dds1", "t/dds/wall.dds"}, 1, false, 0, "t/ddu/wall.dds"},
        {"digit copy before the full copy", {"t/dds/wall.dds1", "t/dds/wall.dds"}, 1, false, 0, "t/dds/wall.dds1"},
        {"higher digit first", {"t/dds/wall.dds1", "t/dds/wall.dds2"}, 2, false, 0, "t/dds/wall.dds2"},
        {"level 0 reads the full copy", {"t/dds/wall.dds1", "t/dds/wall.dds"}, 0, false, 0, "t/dds/wall.dds"},
        {"negative level skips dds", {"t/dds/wall.dds"}, -1, false, 0, "t/wall.tga"},
        {"opacity name first", {"t/ddu/wall.dds", "t/ddu/wall.alpha.dds"}, 1, true, 0, "t/ddu/wall.alpha.dds"},
        {"no copy: the source", {}, 1, false, 0, "t/wall.tga"},
        {"bmp folder when the source is missing", {"!t/wall.tga", "t/bmp/wall.tga"}, 1, false, 0, "t/bmp/wall.tga"},
        {"found nowhere", {"!t/wall.tga"}, 1, false, 0, nullptr},
        {"model class raises the level",
         {"t/dds/wall.dds1", "t/dds/wall.dds3"},
         1,
         false,
         TEXCLASS_MODEL,
         "t/dds/wall.dds3"},
        {"redirection", {"t/ddr/wall.ddr=Path = u/stone", "u/dds/stone.dds"}, 1, false, 0, "u/dds/stone.dds"},
        {"redirection to nothing", {"t/ddr/wall.ddr=Path=u/none"}, 1, false, 0, nullptr},
        {"redirection out of the data",
         {"t/ddr/wall.ddr=Path=../../etc/stone", "t/dds/wall.dds"},
         1,
         false,
         0,
         nullptr},
    };
    for (const LookupCase& c : cases) {
        // Both trees are rebuilt for each row, since a file left by the row before could win the
        // lookup and hide a wrong order.
        system("rm -rf t u");
        MakeDir("t");
        // Parents come before children in this list because MakeDir creates one level at a time.
        for (const char* d : {"t/ddu", "t/dds", "t/ddr", "t/bmp", "u", "u/dds"})
            MakeDir(d);
        Touch("t/wall.tga");
        for (const char* f : c.files) {
            std::string s = f;
            // The removal works because the source was created just above, before the row's own
            // entries are handled.
            if (s[0] == '!') {
                remove(s.c_str() + 1);
                continue;
            }
            // The split is at the first "=", so a second one stays in the text:
            // "t/ddr/wall.ddr=Path = u/stone" writes "Path = u/stone" under the "[ddr]" heading of
            // t/ddr/wall.ddr.
            size_t eq = s.find('=');
            if (eq == std::string::npos) {
                Touch(s);
            } else {
                std::string text = "[ddr]\n" + s.substr(eq + 1) + "\n";
                WriteFile(s.substr(0, eq), std::vector<uint8_t>(text.begin(), text.end()));
            }
        }
        GetDdsReadVars().DDS_UseTextures = c.useTextures;
        // Added to the level for the model class only: the model row starts at 1, reaches 1 + 2 =
        // 3 and so finds ".dds3". The other rows pass no class flags and keep their own level.
        GetDdsReadVars().DDS_IncModel = 2;
        SetTextureNameTemplates(none);
        char out[260];
        bool found = ResolveTextureFile("t/wall.tga", true, c.withOpacity, c.classFlags, out);
        // The two rows with an unusable redirection expect a miss although t/wall.tga exists, and
        // one of them has a "dds" copy as well: a redirection that fails ends the search instead
        // of falling back.
        EXPECT_EQ(found, c.expected != nullptr) << c.what;
        if (c.expected && found) {
            EXPECT_STREQ(out, c.expected) << c.what;
        }
    }
}

TEST_F(TextureFixture, NameTemplatesOfTheSettings) {
    char out[260];
    // A template that has "<" marks keeps its layout and only has the marks turned into "&".
    ConvertNameTemplate("<u<dhi/<n.dds", out, sizeof(out));
    EXPECT_STREQ(out, "&u&dhi/&n.dds");
    // Without a mark the text counts as an extension and is put behind the standard folder and
    // name.
    ConvertNameTemplate("png", out, sizeof(out));
    EXPECT_STREQ(out, "&u&d&n.png");
    // A literal "&" is doubled so that it can't be taken for a mark later; the text has no "<", so
    // it also gets the standard prefix.
    ConvertNameTemplate("a&b", out, sizeof(out));
    EXPECT_STREQ(out, "&u&d&n.a&&b");
    MakeDir("t");
    MakeDir("t/hi");
    Touch("t/wall.tga");
    Touch("t/hi/wall.dds");
    // The usable template is in the second slot, so the search must go past the first. For
    // "t/wall.tga" the marks before "hi/" give "t/" and the last one gives "wall", hence
    // t/hi/wall.dds.
    const char* templates[4] = {"", "<u<dhi/<n.dds", nullptr, nullptr};
    SetTextureNameTemplates(templates);
    GetDdsReadVars().DDS_UseTextures = 1;
    EXPECT_TRUE(FindCachedTexture("t/wall.tga", false, 0, out));
    EXPECT_STREQ(out, "t/hi/wall.dds");
    SetTextureNameTemplates(nullptr);
    // The file is still on disk, so this miss shows that only the template had led to it.
    EXPECT_FALSE(FindCachedTexture("t/wall.tga", false, 0, out));
}

// A scene names its maps ".bmp"; the engine settings' "extens1 = tga",
// read at start, must find the ".tga" beside it.
TEST_F(TextureFixture, EngineSettingsTemplatesFindOtherExtensions) {
    MakeDir("t");
    Touch("t/wall.tga");
    SetTextureNameTemplates(nullptr);
    // A negative level keeps the "dds" copies out, leaving the templates as the way to the ".tga".
    GetDdsReadVars().DDS_UseTextures = -1;
    char out[260];
    // The miss before the settings are read proves that the later hit comes from them.
    EXPECT_FALSE(ResolveTextureFile("t/wall.bmp", true, false, 0, out));
    const std::string ini = "[texturas]\nruta1 = bmp\nextens1 = tga\n";
    WriteFile("m3d.ini", std::vector<uint8_t>(ini.begin(), ini.end()));
    LoadEngineTexturePaths("m3d.ini");
    EXPECT_TRUE(ResolveTextureFile("t/wall.bmp", true, false, 0, out));
    EXPECT_STREQ(out, "t/wall.tga");
    SetTextureNameTemplates(nullptr);
}

TEST_F(TextureFixture, BuildWritesTheChainAndReducedCopies) {
    MakeDir("t");
    MakeDir("t/_dds");
    SavePicture("t/big.tga", 1024, 1024, 5);
    SavePicture("t/small.tga", 256, 256, 6);
    // At 3 the 1024 picture gets its full copy and two reduced ones, while the 256 picture gets
    // the full copy alone.
    GetTextureVars().BuildDDS = 3;
    for (const char* n : {"t/big.tga", "t/small.tga"}) {
        ASSERT_EQ(CreateTextureObject(n, nullptr, 0, TEX_CACHE), D3D_OK);
        // Creating the record does not decode the picture; this request does, and the build
        // happens along with it.
        ASSERT_NE(CTextura::GetDeviceTexture(FindTexture(n, nullptr)), nullptr);
    }
    // Each copy must hold a chain down to 1x1, which is log2(side) + 1 levels: 11 for 1024, and
    // one fewer for each halving.
    struct Want {
        const char* file;
        uint32_t side, levels;
    } wants[] = {{"t/_dds/big.dds", 1024, 11},
                 {"t/_dds/big.dds1", 512, 10},
                 {"t/_dds/big.dds2", 256, 9},
                 {"t/_dds/small.dds", 256, 9}};
    for (const Want& w : wants) {
        // A file that was never written reads as an empty vector, so it fails at the parse below
        // with its name in the message.
        std::vector<uint8_t> file = ReadFile(w.file);
        DdsInfo info;
        ASSERT_TRUE(ParseDds(file.data(), file.size(), &info, nullptr)) << w.file;
        EXPECT_EQ(info.width, w.side) << w.file;
        EXPECT_EQ(info.mipCount, w.levels) << w.file;
        EXPECT_EQ(info.format, D3DFMT_DXT1) << w.file;
    }
    EXPECT_FALSE(Exists("t/_dds/small.dds1"));
    // The build goes through a temporary name, which must be gone once the copy is in place.
    EXPECT_FALSE(Exists("t/_dds/_dds_tmp.dds"));
    // A second build replaces the older copy.
    SavePicture("t/small.tga", 128, 128, 7);
    // Drops the device textures but keeps the records, so the next request has to decode the
    // changed picture and build again.
    ReleaseAllDeviceTextures();
    ASSERT_NE(CTextura::GetDeviceTexture(FindTexture("t/small.tga", nullptr)), nullptr);
    std::vector<uint8_t> file = ReadFile("t/_dds/small.dds");
    DdsInfo info;
    ASSERT_TRUE(ParseDds(file.data(), file.size(), &info, nullptr));
    EXPECT_EQ(info.width, 128u);
    EXPECT_FALSE(Exists("t/_dds/_dds_tmp.dds"));
}

TEST_F(TextureFixture, BuiltCopyLoadsThroughTheLookupAndReadsBackInImageMagick) {
    MakeDir("t");
    MakeDir("t/_dds");
    MakeDir("t/dds");
    // Alpha is in both the name and the pixels here, and the copy is expected as DXT5, where the
    // opaque pictures of the test before gave DXT1.
    SavePicture("t/trim.alpha.tga", 32, 16, 8, true);
    GetTextureVars().BuildDDS = 1;
    ASSERT_EQ(CreateTextureObject("t/trim.alpha.tga", nullptr, 0, TEX_CACHE), D3D_OK);
    ASSERT_NE(CTextura::GetDeviceTexture(FindTexture("t/trim.alpha.tga", nullptr)), nullptr);
    std::vector<uint8_t> built = ReadFile("t/_dds/trim.alpha.dds");
    DdsInfo info;
    ASSERT_TRUE(ParseDds(built.data(), built.size(), &info, nullptr));
    EXPECT_EQ(info.format, D3DFMT_DXT5);
    // The build writes to "_dds" but the lookup reads "dds", so the copy has to be carried over by
    // hand before it can be found.
    WriteFile("t/dds/trim.alpha.dds", built);
    GetDdsReadVars().DDS_UseTextures = 1;
    char name[260];
    ASSERT_TRUE(ResolveTextureFile("t/trim.alpha.tga", true, false, 0, name));
    EXPECT_STREQ(name, "t/dds/trim.alpha.dds");
    ASSERT_EQ(CreateTextureObject(name, nullptr, 0, TEX_CACHE), D3D_OK);
    IDirect3DTexture9* tex = CTextura::GetDeviceTexture(FindTexture(name, nullptr));
    ASSERT_NE(tex, nullptr);
    // The longer side decides: 32, 16, 8, 4, 2, 1 makes six levels.
    EXPECT_EQ(tex->GetLevelCount(), 6u);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The blocks must arrive without being encoded again. At 32x16 the top level is 8 x 4 blocks
    // of 16 bytes, 512 bytes in one run.
    EXPECT_EQ(0, memcmp(lr.pBits, built.data() + info.dataOffset, DxtLevelBytes(D3DFMT_DXT5, 32, 16)));
    tex->UnlockRect(0);
    // The comparison with another decoder is optional; the checks above have already run when the
    // test is skipped here.
    if (system("convert -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick not installed";
    ASSERT_EQ(system("convert t/dds/trim.alpha.dds[0] -depth 8 rgba:t/im.rgba 2>/dev/null"), 0);
    std::vector<uint8_t> theirs = ReadFile("t/im.rgba"), ours(32 * 16 * 4);
    ASSERT_TRUE(DecodeDxtLevel(D3DFMT_DXT5, 32, 16, built.data() + info.dataOffset, built.size() - info.dataOffset,
                               ours.data()));
    // Must hold before the loop, which indexes both buffers by the size of ours, 32 * 16 * 4 =
    // 2048 bytes.
    ASSERT_EQ(theirs.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i)
        ASSERT_NEAR(theirs[i], ours[i], 2) << i;
}

TEST_F(TextureFixture, TexturesOutsideTheCacheAreNeverBuilt) {
    MakeDir("t");
    MakeDir("t/_dds");
    MakeDir("v");
    GetTextureVars().BuildDDS = 1;
    struct Case {
        // Each row breaks one condition of the build: a flag that forbids it, the missing
        // TEX_CACHE, or the missing folder.
        const char* name;
        uint32_t flags;
    } cases[] = {{"t/a.tga", TEX_CACHE | TEX_NO_CACHE},
                 {"t/b.tga", TEX_CACHE | TEX_NO_MIPMAPS_24BIT},
                 {"t/c.tga", 0},
                 {"v/d.tga", TEX_CACHE}}; // no "_dds" folder beside it
    for (const Case& c : cases) {
        SavePicture(c.name, 8, 8, 1);
        ASSERT_EQ(CreateTextureObject(c.name, nullptr, 0, c.flags), D3D_OK);
        // Being left out of the cache must not cost the texture itself, so a device texture is
        // still required.
        ASSERT_NE(CTextura::GetDeviceTexture(FindTexture(c.name, nullptr)), nullptr);
    }
    for (const char* f : {"t/_dds/a.dds", "t/_dds/b.dds", "t/_dds/c.dds", "v/_dds/d.dds"})
        EXPECT_FALSE(Exists(f)) << f;
    // Without mipmaps the copy holds one level.
    SavePicture("t/e.tga", 16, 16, 2);
    // TEX_NO_MIPMAPS does not stop the build as TEX_NO_MIPMAPS_24BIT does above; it only cuts the
    // five levels of a 16x16 picture to one.
    ASSERT_EQ(CreateTextureObject("t/e.tga", nullptr, 0, TEX_CACHE | TEX_NO_MIPMAPS), D3D_OK);
    CTextura::GetDeviceTexture(FindTexture("t/e.tga", nullptr));
    std::vector<uint8_t> file = ReadFile("t/_dds/e.dds");
    DdsInfo info;
    ASSERT_TRUE(ParseDds(file.data(), file.size(), &info, nullptr));
    EXPECT_EQ(info.mipCount, 1u);
}

TEST_F(TextureFixture, TemporaryNamesKeepForwardSlashes) {
    MakeDir("t");
    SavePicture("t/x.tga", 4, 4, 1);
    ASSERT_EQ(CreateTextureObject("t/x.tga", nullptr, 0, TEX_CACHE), D3D_OK);
    char out[260];
    // The number is formatted into the suffix, so 3 gives "_03.tga", and the result goes behind
    // the temporary name in the "_dds" folder beside the texture.
    CacheTempPath(out, FindTexture("t/x.tga", nullptr), "_%02d.tga", 3);
    EXPECT_STREQ(out, "t/_dds/_dds_tmp_03.tga");
}

} // namespace
