// A scripted particle effect as the player sees it, drawn on OpenGL (EGL
// surfaceless): the sample fire placed by "MatrixTranslation" shows its
// flames around the point it projects to and nowhere far from it, and
// "DeActivate" leaves the next frame black. Skipped where no OpenGL context
// starts.
#include "EffectsGLFixture.h"
#include "Engine3d/Render/RenderMath.h"
#include "Fx/Engine/ParticleSystem/ParticleRender.h"

#include <cmath>
#include <cstdlib>

namespace {

const char* const kPlacedFire = "EFFECT_PARTICLES\xB7"
                          "Fire";

struct ParticleEffectGL : EffectsGLTest {
    bool Start() {
        if (!StartEffects())
            return false;
        // Looking down -z, so the effect's point 300 units ahead lies in view.
        MatrixRotationY(&view, 3.14159265f);
        MatrixPerspectiveFov(&projection, 0.6f, 1.0f, 1.0f, 10000.0f);
        return true;
    }
    // Lit pixels within `radius` of (cx, cy) and beyond `far` of it.
    void Count(int cx, int cy, int radius, int far, int* near, int* away) {
        const uint32_t* pixels = nullptr;
        uint32_t w = 0, h = 0;
        *near = *away = 0;
        ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &pixels));
        for (int y = 0; y < int(h); ++y)
            for (int x = 0; x < int(w); ++x) {
                if ((pixels[y * w + x] & 0xFFFFFFu) == 0)
                    continue;
                const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d2 <= radius * radius)
                    ++*near;
                else if (d2 > far * far)
                    ++*away;
            }
    }
};

} // namespace

TEST_F(ParticleEffectGL, APlacedFireShowsAroundItsPointAndDeActivateClearsIt) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    const std::string copy = "mkdir -p FX/Fire && cp '" + SourceData() + "FX/Fire/Fire.ps.xml' '" + SourceData() +
                             "FX/Fire/fire.alpha.tga' FX/Fire/";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    MountGamePacks("", "");
    XML::FlushXmlFileCache();
    fx->InitEffect(kPlacedFire, 1, "FX/Fire/Fire.ps.xml");
    ASSERT_TRUE(fx->BeginEffect(kPlacedFire, "fire", nullptr)) << log;
    fx->EffectSet(kPlacedFire, "fire", "MatrixTranslation (0,0,-300)");

    M4D viewProjection;
    MatrixMultiply(&viewProjection, view, projection);
    V3D clip;
    TransformCoordProjective(&clip, V3D(0, 0, -300), viewProjection);
    const int cx = int(std::lround((clip.x + 1) * 32)), cy = int(std::lround((1 - clip.y) * 32));
    ASSERT_NEAR(cx, 32, 1);

    for (int i = 0; i < 15; ++i)
        Frame(1.0f / 30.0f);
    int near = 0, away = 0;
    Count(cx, cy, 16, 28, &near, &away);
    EXPECT_GT(near, 20) << log;
    EXPECT_EQ(away, 0) << "flames far from their point";

    fx->EffectSet(kPlacedFire, "fire", "DeActivate");
    Frame(1.0f / 30.0f);
    Count(cx, cy, 16, 28, &near, &away);
    EXPECT_EQ(near + away, 0) << "a switched-off effect still drawn";
}
