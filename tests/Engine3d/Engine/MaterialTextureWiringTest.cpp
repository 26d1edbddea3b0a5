// Material maps through the installed texture hooks: a map loads its file
// (or the compressed copy a redirect names) into a device texture, a redirect
// to a missing texture leaves the map not found, and a map effect writes into
// the map's own texture, which the map's texture stage lets it update or
// replace.
#include "TextureFixture.h"

#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/TextureEffects.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>

namespace {

// Drives CMapaMat maps through the installed material hooks, using small pictures that each test
// writes to disk first. A test sets the map's name, and an effect kind where it needs one, then
// calls Load and checks the path, the device texture, the state and the reference count. The
// effect tests fill the texture with a marker byte and count how much of it survives an update,
// called directly or through the texture stage. Hooks and debug sink are global, so SetUp installs
// them after the base fixture and TearDown puts back empty ones before the base fixture goes.
struct MaterialWiringTest : TextureFixture {
    std::vector<std::string> log;
    void SetUp() override {
        TextureFixture::SetUp();
        InstallMaterialTextureHooks();
        SetDebugSink(&MaterialWiringTest::Sink, this);
        const char* none[4] = {nullptr, nullptr, nullptr, nullptr};
        SetTextureNameTemplates(none);
        GetDdsReadVars().DDS_UseTextures = 1;
        // The redirect files go in m/ddr, beside the pictures they stand in for, and the
        // compressed copies in u/dds.
        MakeDir("m");
        MakeDir("m/ddr");
        MakeDir("u");
        MakeDir("u/dds");
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it has to be gone before the fixture is.
        SetDebugSink(nullptr, nullptr);
        SetMaterialTextureHooks(MaterialTextureHooks());
        // Tests store lambdas here that read their own statics, one of them a pointer to an array
        // local to its test, so none may stay installed.
        GetTextureEffectHooks() = TextureEffectHooks();
        TextureFixture::TearDown();
    }
    // Static, to fit the sink's plain function pointer; the fixture comes back through the user
    // pointer.
    static void Sink(DebugChannel, const char* text, void* user) {
        static_cast<MaterialWiringTest*>(user)->log.push_back(text);
    }
    bool Logged(const std::string& part) const {
        for (const std::string& l : log)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
    // The target is given without the dds folder or the extension: "u/stone" ends up as
    // u/dds/stone.dds.
    void WriteRedirect(const char* ddr, const char* target) {
        std::string text = std::string("[ddr]\nPath = ") + target + "\n";
        WriteFile(ddr, std::vector<uint8_t>(text.begin(), text.end()));
    }
};

TEST_F(MaterialWiringTest, MapsLoadTheirFileOrTheRedirectedCopy) {
    SavePicture("m/rock.bmp", 16, 8, 1);
    // One byte is no picture, so this map can only load by way of its redirect.
    WriteFile("m/moss.tga", {'x'});
    WriteRedirect("m/ddr/moss.ddr", "u/stone");
    WriteFile("u/dds/stone.dds", MakeDds(D3DFMT_DXT1, 8, 8, 4));
    struct Case {
        const char* name;
        const char* path;
        int width, height;
    } cases[] = {{"m/rock.bmp", "m/rock.bmp", 16, 8}, {"m/moss.tga", "u/dds/stone.dds", 8, 8}};
    for (const Case& c : cases) {
        CMapaMat map;
        map.name = c.name;
        map.Load(nullptr, 0, 0);
        EXPECT_STREQ(map.path.c_str(), c.path) << c.name;
        EXPECT_NE(map.own.device, nullptr) << c.name;
        ASSERT_NE(map.own.texture, nullptr) << c.name;
        // The map holds the one reference to the texture.
        EXPECT_EQ(map.own.texture->refCount, 1) << c.name;
        int w = 0, h = 0;
        EXPECT_TRUE(map.GetSize(&w, &h)) << c.name;
        EXPECT_EQ(w, c.width) << c.name;
        EXPECT_EQ(h, c.height) << c.name;
        // Kept aside because the count is read again after Unload, when it must have gone from 1
        // to 0.
        CTextura* texture = map.own.texture;
        map.Unload();
        EXPECT_EQ(texture->refCount, 0) << c.name;
    }
}

TEST_F(MaterialWiringTest, RedirectToAMissingTextureIsReported) {
    // The map's own file is a good picture, which shows that a broken redirect does not fall back
    // to it.
    SavePicture("m/wall.bmp", 8, 8, 2);
    WriteRedirect("m/ddr/wall.ddr", "u/none");
    CMapaMat map;
    map.name = "m/wall.bmp";
    map.Load(nullptr, 0, 0);
    EXPECT_TRUE(Logged("WARN: Referred texture not found: 'm/wall.bmp'"));
    EXPECT_EQ(map.state, int(CMapaMat::STATE_NOT_FOUND));
    EXPECT_EQ(map.own.texture, nullptr);
    // The failed load must not leave a texture registered under the map's name.
    EXPECT_EQ(FindTexture("m/wall.bmp", nullptr), nullptr);
}

TEST_F(MaterialWiringTest, MapEffectWritesIntoTheMapTexture) {
    SavePicture("m/lava.bmp", 8, 8, 3);
    CMapaMat map;
    map.name = "m/lava.bmp";
    // Set ahead of Load, which is the call that creates the effect.
    map.effectKind = TEXFX_SCROLL;
    GetTextureEffectHooks().frameTimeMs = [] { return 1000.0f; };
    map.Load(nullptr, 0, 0);
    ASSERT_NE(map.own.device, nullptr);
    ASSERT_NE(map.textureEffect, nullptr);
    // Marks the top level so the upload shows.
    D3DLOCKED_RECT locked;
    ASSERT_EQ(map.own.device->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Goes row by row because the pitch may be larger than the 32 bytes of 8 four-byte pixels.
    for (int y = 0; y < 8; ++y)
        std::memset(static_cast<uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch), 0x5A, 8 * 4);
    // The level has to be unlocked before the effect can write to it.
    map.own.device->UnlockRect(0);
    EXPECT_EQ(UpdateMaterialMapEffect(&map), 0);
    ASSERT_EQ(map.own.device->LockRect(0, &locked, nullptr, 0), D3D_OK);
    int marked = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8 * 4; ++x)
            marked += static_cast<uint8_t*>(locked.pBits)[size_t(y) * size_t(locked.Pitch) + size_t(x)] == 0x5A;
    map.own.device->UnlockRect(0);
    // All 256 bytes held the marker; fewer than 128 may still do so. The limit is not zero because
    // the picture may contain that byte value itself.
    EXPECT_LT(marked, 8 * 8 * 4 / 2);
    map.Unload();
    EXPECT_EQ(map.textureEffect, nullptr);
    // Without an effect the call returns 0 as well, so the byte count above is what proves the
    // update, not the return value.
    EXPECT_EQ(UpdateMaterialMapEffect(&map), 0);
}

// Binding a map's stage lets its effect update (the scroll rewrites the
// map's picture) and takes the picture the effect offers: a book page shows
// the page target the open menu names for it, and the map's own picture
// while the menu is away.
TEST_F(MaterialWiringTest, AMapsStageUpdatesItsEffectAndTakesThePictureItOffers) {
    // The stage binds through this global, which must point back to the old cache before the local
    // one goes out of scope.
    CRenderStateCache* saved = g_pRenderStateCache;
    CRenderStateCache cache(TestDevice());
    g_pRenderStateCache = &cache;
    SavePicture("m/scroll.bmp", 8, 8, 3);
    SavePicture("m/page.bmp", 8, 8, 4);
    // Static so that a lambda without captures, as the hook takes, can read it.
    static float now = 1000;
    GetTextureEffectHooks().frameTimeMs = [] { return now; };
    CMapaMat scroll;
    scroll.name = "m/scroll.bmp";
    scroll.effectKind = TEXFX_SCROLL;
    scroll.Load(nullptr, 0, 0);
    ASSERT_NE(scroll.textureEffect, nullptr);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(scroll.own.device->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 8; ++y)
        std::memset(static_cast<uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch), 0x5A, 8 * 4);
    scroll.own.device->UnlockRect(0);
    SetMaterialTextureStage(0, &scroll);
    EXPECT_EQ(cache.GetBoundTexture(0), scroll.own.device) << "the scroll offers no picture of its own";
    ASSERT_EQ(scroll.own.device->LockRect(0, &locked, nullptr, 0), D3D_OK);
    int marked = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8 * 4; ++x)
            marked += static_cast<uint8_t*>(locked.pBits)[size_t(y) * size_t(locked.Pitch) + size_t(x)] == 0x5A;
    scroll.own.device->UnlockRect(0);
    EXPECT_LT(marked, 8 * 8 * 4 / 2) << "the stage updated the scroll";

    IDirect3DTexture9* pages[2] = {};
    for (IDirect3DTexture9*& t : pages)
        ASSERT_EQ(TestDevice()->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t),
                  D3D_OK);
    // Gives the captureless lambda below a way to the local array; valid only while this test
    // runs.
    static IDirect3DTexture9** s_pages = pages;
    static int side = -1; // the menu away
    // An odd page gets the target numbered side and an even page the other one. With side 1, page
    // 1 gets target 1 and page 2 gets target 0; a negative side gives -1, no target.
    GetTextureEffectHooks().menuPageTarget = [](int page) { return side < 0 ? -1 : (page & 1) ? side : 1 - side; };
    GetTextureEffectHooks().bookPageTexture = [](int target) { return s_pages[target]; };
    CMapaMat page;
    page.name = "m/page.bmp";
    page.effectKind = TEXFX_BOOK_FIRST + 1;
    page.Load(nullptr, 0, 0);
    ASSERT_NE(page.textureEffect, nullptr);
    // Starts with the menu away, then switches sides, so each bind has to ask for the picture
    // again instead of keeping the last one.
    for (int s : {-1, 1, 0}) {
        side = s;
        SetMaterialTextureStage(0, &page);
        EXPECT_EQ(cache.GetBoundTexture(0), s < 0 ? page.own.device : pages[s]) << s;
    }
    page.Unload();
    scroll.Unload();
    for (IDirect3DTexture9* t : pages)
        t->Release();
    g_pRenderStateCache = saved;
}

} // namespace
