// The whip's ribbon as the player sees it, drawn on OpenGL (EGL surfaceless):
// two nodes swept across the view leave the sample ribbon lit behind them
// and nothing beyond their reach. Skipped where no OpenGL context starts.
#include "Engine3d/Engine/ModeloHandle.h"
#include "EffectsGLFixture.h"
#include "Entities/ObjEntity.h"
#include "Fx/Engine/Effects/EffectTrails.h"
#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "World/World.h"

#include <cstdlib>

using namespace Effects;

namespace {

const char* const kRibbonRig = "Models/Test/RibbonRig.m3d";

M4D RibbonNode(float x, float y) {
    M4D m;
    m.SetTranslation(V3D(x, y, 0.5f));
    return m;
}

struct RibbonGL : EffectsGLTest {
    cWorld* world = nullptr;
    bool Start() {
        if (!StartEffects())
            return false;
        world = new cWorld;
        SetWorld(world);
        return true;
    }
    void ReleaseScene() override {
        delete world;
        world = nullptr;
        SetWorld(nullptr);
        ClearMemoryModels();
    }
    void Sweep(float x) {
        SetMemoryModelNode(kRibbonRig, "Base", RibbonNode(x, -0.3f), V3D(1, 0, 0));
        SetMemoryModelNode(kRibbonRig, "Tip", RibbonNode(x, 0.3f), V3D(1, 0, 0));
    }
    uint32_t Pixel(uint32_t x, uint32_t y) {
        const uint32_t* pixels = nullptr;
        uint32_t w = 0, h = 0;
        return device->GetPresentedFrame(&w, &h, &pixels) ? pixels[y * w + x] & 0xFFFFFFu : 0xDEADBEEFu;
    }
};

} // namespace

TEST_F(RibbonGL, NodesSweptAcrossTheViewLeaveTheRibbonBehindThem) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    const std::string copy = "mkdir -p FX/Crypt && cp '" + SourceData() + "FX/Crypt/WhipTrail.ps.xml' FX/Crypt/";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    MountGamePacks("", "");
    XML::FlushXmlFileCache();
    RegisterMemoryModel(kRibbonRig,
                        {{"DC_Root", M4D()}, {"Base", RibbonNode(-0.7f, -0.3f)}, {"Tip", RibbonNode(-0.7f, 0.3f)}});
    Sweep(-0.7f);
    auto* blade = static_cast<cObjEntity*>(world->CreateEntity("Blade", 0, 0, 0, EntityType::Obj));
    blade->LoadModel(kRibbonRig, 1, 1, 1, 1, 0);
    const char* key = "EFFECT_SMOOTHTRAIL\xB7"
                      "Ribbon";
    fx->InitEffect(key, 1, "FX/Crypt/WhipTrail.ps.xml");
    ASSERT_TRUE(fx->BeginEffect(key, "ribbon", "Blade,Base,Tip")) << log;
    auto* ribbon = dynamic_cast<CEffectSmoothTrail*>(fx->FindByName("ribbon"));
    ASSERT_NE(ribbon, nullptr);

    Frame(0.02f); // records where the nodes start
    EXPECT_EQ(Pixel(32, 32), 0u) << "nothing swept yet";
    for (float x : {-0.3f, 0.1f, 0.5f}) {
        Sweep(x);
        Frame(0.02f);
    }
    ASSERT_GT(ribbon->GetEmitted(), 0) << log;
    // Columns at x -0.5, 0 and 0.3 lie on the swept band, rows beyond the nodes' reach do not.
    for (uint32_t column : {16u, 32u, 41u})
        EXPECT_NE(Pixel(column, 32), 0u) << "swept column " << column << "\n" << log;
    EXPECT_EQ(Pixel(32, 4), 0u) << "above the tip";
    EXPECT_EQ(Pixel(32, 60), 0u) << "below the base";
    EXPECT_EQ(Pixel(60, 32), 0u) << "ahead of the nodes";
}
