// The final boss's four rings drawn through OpenGL (EGL surfaceless) from
// straight above, with the sample ring files and picture in the pools the
// preload fills and the ring hooks the program installs: each ring shows as
// a line of its own colour at its radius around the boss, the colours
// alternate, and the floor inside and between the lines stays dark.
// Skipped where no OpenGL context starts.
#include "AI/Generic/AIBehaviour.h"
#include "AI/Specific/AIArchfiend.h"
#include "AI/Specific/ArchfiendRing.h"
#include "Actions/ActCtrl.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "EffectsGLFixture.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/TextureCache.h"
#include "Fx/Engine/Effects/EffectHookDummy.h"
#include "Fx/Engine/ParticleSystem/ParticleRender.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kSize = 256;
constexpr float kHalfView = 1600.0f; // centimetres from the boss to the frame's edge
// The picture's line lies at this share of the ring's radius.
constexpr float kLine = 0.94f;

IDirect3DDevice9* g_ringDevice = nullptr;

struct RingGL : EffectsGLTest {
    cWorld* world = nullptr;
    cAIArchfiend* boss = nullptr;

    bool Start() {
        const std::string copy = "mkdir -p FX/Archfiend && cp '" + SourceData() + "FX/Archfiend/Ring.ps.xml' '" +
                                 SourceData() + "FX/Archfiend/RingBlue.ps.xml' '" + SourceData() +
                                 "FX/Archfiend/ring.alpha.tga' FX/Archfiend/";
        if (std::system(copy.c_str()) != 0 || !StartEffects(kSize))
            return false;
        view.Set(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 5000, 1);
        projection.Set(1 / kHalfView, 0, 0, 0, 0, 1 / kHalfView, 0, 0, 0, 0, 1 / 10000.0f, 0, 0, 0, 0, 1);
        g_ringDevice = device;
        GetTextureManagerHooks().device = [] { return g_ringDevice; };
        InstallTextureImageDecoder();
        InstallMaterialTextureHooks();
        const char* none[4] = {nullptr, nullptr, nullptr, nullptr};
        SetTextureNameTemplates(none);
        MountGamePacks("", "");
        XML::FlushXmlFileCache();
        // As the preload fills the pools and the program installs the ring's hooks.
        fx->InitEffect("EFFECT_ARCHFIEND_RING\xB7RED", 5, "FX/Archfiend/Ring.ps.xml");
        fx->InitEffect("EFFECT_ARCHFIEND_RING\xB7"
                       "BLUE",
                       5, "FX/Archfiend/RingBlue.ps.xml");
        sArchfiendRingEffectHooks hooks;
        hooks.begin = Effects::BeginArchfiendRingEffect;
        hooks.bind = Effects::BindArchfiendRingToEffect;
        hooks.end = Effects::EndArchfiendRingEffect;
        SetArchfiendRingEffectHooks(hooks);
        // The boss standing at the yard's centre.
        world = new cWorld;
        SetWorld(world);
        InstallWalkCharClass();
        RegisterActClass("Archfiend");
        cAIBehaviourManager::GetInstance()->CreateAIBehav("Archfiend");
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity("Archfiend01", 0, 0, 0, EntityType::WalkChar));
        w->SetActClass("Archfiend");
        boss = new cAIArchfiend(w, nullptr, "Archfiend");
        w->SetAIChar(boss);
        return true;
    }
    void ReleaseScene() override {
        delete world;
        world = nullptr;
        boss = nullptr;
        SetWorld(nullptr);
        cAIBehaviourManager::Destroy();
        UnregisterActClasses();
        SetArchfiendRingEffectHooks(sArchfiendRingEffectHooks());
        FreeTextureFrameTables();
        FreeAllTextures();
        GetTextureManagerHooks() = TextureManagerHooks();
        SetMaterialTextureHooks(MaterialTextureHooks());
    }
    // A camera 5000 above the boss looking straight down, +x to the right
    // and +z up the frame, and an orthographic view of the yard around it.
    uint32_t Pixel(int x, int y) {
        const uint32_t* pixels = nullptr;
        uint32_t w = 0, h = 0;
        if (!device->GetPresentedFrame(&w, &h, &pixels) || x < 0 || y < 0 || uint32_t(x) >= w || uint32_t(y) >= h)
            return 0;
        return pixels[uint32_t(y) * w + uint32_t(x)] & 0xFFFFFFu;
    }
    // The brightest pixel within two of the floor point (x, z).
    uint32_t Brightest(float x, float z) {
        const int px = int(std::lround((x / kHalfView + 1) * kSize / 2)),
                  py = int(std::lround((1 - z / kHalfView) * kSize / 2));
        uint32_t best = 0;
        int bestSum = -1;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const uint32_t c = Pixel(px + dx, py + dy);
                const int sum = int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF);
                if (sum > bestSum) {
                    bestSum = sum;
                    best = c;
                }
            }
        return best;
    }
};

int Red(uint32_t c) {
    return int((c >> 16) & 0xFF);
}
int Blue(uint32_t c) {
    return int(c & 0xFF);
}

} // namespace

// The boss's first-phase rings: radii 500, 800, 1100 and 1400 about the
// point under it, the colour alternating from ring to ring.
TEST_F(RingGL, ThePhaseOneRingsShowBothColoursOnTheirRadiiAroundTheBoss) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    boss->CreatePhase1Rings();
    const std::vector<CArchfiendRing*>& rings = boss->Rings();
    ASSERT_EQ(rings.size(), 4u);
    for (const CArchfiendRing* r : rings)
        ASSERT_TRUE(fx->IsEffectLive(r->EffectName())) << r->EffectName() << "\n" << log;
    Frame(0.02f);
    Frame(0.02f);
    for (const CArchfiendRing* r : rings)
        for (int k = 0; k < 8; ++k) {
            const float a = 0.785398f * float(k) + 0.3f, at = kLine * r->targetRadius;
            const uint32_t c = Brightest(at * std::cos(a), at * std::sin(a));
            if (r->DarkRing)
                EXPECT_GT(Red(c), Blue(c) + 60)
                    << "red ring " << r->targetRadius << " at angle " << a << ": " << std::hex << c << "\n"
                    << log;
            else
                EXPECT_GT(Blue(c), Red(c) + 60)
                    << "blue ring " << r->targetRadius << " at angle " << a << ": " << std::hex << c << "\n"
                    << log;
        }
    // The boss's spot and the floor halfway between two lines stay dark: rings, not discs.
    const float between[] = {0, 0.5f * kLine * (500 + 800), 0.5f * kLine * (800 + 1100), 0.5f * kLine * (1100 + 1400)};
    for (float d : between)
        for (int k = 0; k < 4; ++k) {
            const float a = 1.570796f * float(k) + 0.5f;
            const uint32_t c = Brightest(d * std::cos(a), d * std::sin(a));
            EXPECT_LT(Red(c) + Blue(c), 40) << "between the lines at " << d << ": " << std::hex << c;
        }
}
