// The combat marks as the player sees them, on OpenGL (EGL surfaceless) with
// the sample pictures loaded as the game loads them: the decal system's mark
// at the world's last weapon hit on a lit wall, and a bullet tracer's streak
// half-way through its flight. Skipped where no OpenGL context starts.
#include "EffectsGLFixture.h"

#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/TextureCache.h"
#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "World/World.h"

#include <algorithm>
#include <cstdlib>

using namespace Effects;

namespace {

IDirect3DDevice9* g_combatDevice = nullptr;

struct CombatGL : EffectsGLTest {
    cWorld* world = nullptr;
    bool Start() {
        if (!StartEffects())
            return false;
        g_combatDevice = device;
        GetTextureManagerHooks().device = [] { return g_combatDevice; };
        InstallTextureImageDecoder();
        InstallMaterialTextureHooks();
        world = new cWorld;
        SetWorld(world);
        const std::string copy = "mkdir -p FX/Crypt FX/Smoke FX/Sparks FX/Beam && cp '" + SourceData() +
                                 "FX/Crypt/Decal.ps.xml' '" + SourceData() + "FX/Crypt/Tracer.ps.xml' FX/Crypt/ && cp '" +
                                 SourceData() + "FX/Smoke/smoke.alpha.tga' FX/Smoke/ && cp '" + SourceData() +
                                 "FX/Sparks/spark.tga' FX/Sparks/ && cp '" + SourceData() +
                                 "FX/Beam/beam.alpha.tga' FX/Beam/";
        if (std::system(copy.c_str()) != 0)
            return false;
        MountGamePacks("", "");
        XML::FlushXmlFileCache();
        return projection.SetPerspective(1.2f, 1, 10, 5000);
    }
    void ReleaseScene() override {
        delete world;
        world = nullptr;
        SetWorld(nullptr);
        FreeAllTextures();
        GetTextureManagerHooks() = TextureManagerHooks();
        SetMaterialTextureHooks(MaterialTextureHooks());
    }
    void FrameCamera() override {
        RenderMultiplier = 1;
        ASSERT_TRUE(SetCameraMatrices(M4D(), projection));
    }
    int Red(uint32_t x, uint32_t y) {
        const uint32_t* pixels = nullptr;
        uint32_t w = 0, h = 0;
        return device->GetPresentedFrame(&w, &h, &pixels) ? int((pixels[y * w + x] >> 16) & 0xFFu) : -1;
    }
};

} // namespace

// The wall is the lit grey of the clear, 60 in front of the camera; the hit
// lies on it a little right of and above the middle, its normal towards the
// camera. The mark darkens the wall there and nowhere far from it.
TEST_F(CombatGL, DecalMarkAtTheLastHitDarkensTheWallThereOnly) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    clearColour = 0xFF909090u;
    fx->InitEffect("EFFECT_DECALSYSTEM", 1, nullptr);
    ASSERT_TRUE(fx->BeginEffect("EFFECT_DECALSYSTEM", "Marks", "FX/Crypt/Decal.ps.xml")) << log;
    // 60 in front, x 12 and y 12: about 9 pixels right of and above the middle.
    world->ClearLastWeaponHit();
    sMapHitRecord& hit = world->GetLastMapHit();
    hit.position = V3D(12, 12, 60);
    hit.plane = V4D(0, 0, -1, 0);
    hit.flags = 0;
    ASSERT_TRUE(fx->EffectSet("EFFECT_DECALSYSTEM", "Marks", "DoFLW"));
    // The burst's dust settles; the mark stays.
    for (int i = 0; i < 40; ++i)
        Frame(0.05f);
    const uint32_t x = 32 + 9, y = 32 - 9;
    int darkest = 255;
    for (uint32_t dy = 0; dy < 3; ++dy)
        for (uint32_t dx = 0; dx < 3; ++dx)
            darkest = std::min(darkest, Red(x - 1 + dx, y - 1 + dy));
    EXPECT_LT(darkest, 0x90 - 40) << "the mark at the hit\n" << log;
    for (const auto& far : {std::pair<uint32_t, uint32_t>{32, 32}, {x, 50}, {10, y}, {60, 60}, {2, 2}})
        EXPECT_NEAR(Red(far.first, far.second), 0x90, 2) << far.first << "," << far.second;
}

// 72 across the view 60 in front (on row 32), at 72 a second with a streak
// 14.4 long: half a second in (less the random start delay of at most the
// first frame) the head is near the middle and the tail about 11 pixels to
// its left. The streak is bright between them; behind the tail only the
// dimmer glow line, which fades out towards the start; nothing past the head.
TEST_F(CombatGL, TracerHalfWayLightsOnlyBetweenTailAndHead) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    fx->InitEffect("EFFECT_BULLETTRACER", 1, "FX/Crypt/Tracer.ps.xml");
    ASSERT_TRUE(fx->BeginEffect("EFFECT_BULLETTRACER", "Shot", "(-36,-0.64,60),(36,-0.64,60),72,14.4")) << log;
    Frame(0.0f);
    for (int i = 0; i < 10; ++i)
        Frame(0.05f);
    ASSERT_NE(fx->FindByName("Shot"), nullptr) << "still flying";
    // The brightest of rows 31 to 33 in a column.
    auto lit = [&](uint32_t column) { return std::max({Red(column, 31), Red(column, 32), Red(column, 33)}); };
    for (uint32_t column : {21u, 25u, 29u})
        EXPECT_GT(lit(column), 50) << "on the streak, column " << column << "\n" << log;
    EXPECT_LT(lit(11), lit(25)) << "the glow well behind the tail";
    for (uint32_t column : {5u, 34u, 44u, 56u})
        EXPECT_EQ(lit(column), 0) << "off the line, column " << column;
    EXPECT_EQ(Red(26, 10), 0) << "above the streak";
}
