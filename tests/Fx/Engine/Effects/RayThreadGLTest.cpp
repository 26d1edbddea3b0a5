// The ray and the thread as the player sees them, drawn on OpenGL (EGL
// surfaceless): the ray's beam lights a band along its segment no wider than
// its displacements and nothing far from it, and the thread joins the
// projected points of its two nodes. Skipped where no OpenGL context starts.
#include "EffectsGLFixture.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/ObjEntity.h"
#include "Fx/Engine/Effects/EffectRay.h"
#include "Fx/Engine/Effects/EffectThread.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "World/World.h"

#include <cstdlib>

using namespace Effects;

namespace {

const char* const kThreadRig = "Models/Test/ThreadRig.m3d";

M4D ThreadNode(float x, float y) {
    M4D m;
    m.SetTranslation(V3D(x, y, 0.5f));
    return m;
}

struct LineGL : EffectsGLTest {
    cWorld* world = nullptr;
    bool Start(const char* file) {
        if (!StartEffects())
            return false;
        world = new cWorld;
        SetWorld(world);
        const std::string copy = std::string("mkdir -p FX/Crypt && cp '") + SourceData() + file + "' FX/Crypt/";
        EXPECT_EQ(std::system(copy.c_str()), 0);
        MountGamePacks("", "");
        XML::FlushXmlFileCache();
        return true;
    }
    void ReleaseScene() override {
        delete world;
        world = nullptr;
        SetWorld(nullptr);
        ClearMemoryModels();
    }
    uint32_t Pixel(int x, int y) {
        const uint32_t* pixels = nullptr;
        uint32_t w = 0, h = 0;
        if (!device->GetPresentedFrame(&w, &h, &pixels) || x < 0 || y < 0 || uint32_t(x) >= w || uint32_t(y) >= h)
            return 0;
        return pixels[uint32_t(y) * w + uint32_t(x)] & 0xFFFFFFu;
    }
    // A lit pixel within radius of (x, y).
    bool LitNear(int x, int y, int radius) {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (Pixel(x + dx, y + dy) != 0)
                    return true;
        return false;
    }
};

} // namespace

// Clip space is the world here: the ray runs across the middle row from
// x -0.8 to 0.8, pushed at most 0.04 x (1 + 1/3 + 1/9 + 1/27) sideways, about
// two pixels, and drawn 0.03 wide.
TEST_F(LineGL, TheRaysBandLiesAlongItsSegmentAndNowhereElse) {
    if (!Start("FX/Crypt/Ray.ps.xml"))
        GTEST_SKIP() << "no OpenGL context";
    fx->InitEffect("EFFECT_RAY", 1, "FX/Crypt/Ray.ps.xml");
    ASSERT_TRUE(fx->BeginEffect("EFFECT_RAY", "ray", "0,0,0.03,0.01,0.04")) << log;
    fx->EffectSet("EFFECT_RAY", "ray", "IniPos (-0.8,0,0.5)");
    fx->EffectSet("EFFECT_RAY", "ray", "EndPos (0.8,0,0.5)");
    auto* ray = dynamic_cast<CEffectRay*>(fx->FindByName("ray"));
    ASSERT_NE(ray, nullptr);
    Frame(0.02f);
    ASSERT_EQ(ray->GetEmitter()->GetParticleCount(), 82) << log;
    int litColumns = 0;
    for (int x = 10; x <= 54; x += 4) {
        EXPECT_TRUE(LitNear(x, 32, 4)) << "column " << x << "\n" << log;
        litColumns += LitNear(x, 32, 4);
    }
    EXPECT_EQ(litColumns, 12);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (y < 24 || y > 40 || x < 4 || x > 60) {
                ASSERT_EQ(Pixel(x, y), 0u) << "far from the ray at (" << x << ", " << y << ")";
            }
}

// The thread's two nodes, (-0.6, -0.5) and (0.6, 0.5), project to pixels
// (12.8, 48) and (51.2, 16): its beam joins them along the diagonal.
TEST_F(LineGL, TheThreadJoinsTheProjectedPointsOfItsNodes) {
    if (!Start("FX/Crypt/Thread.ps.xml"))
        GTEST_SKIP() << "no OpenGL context";
    RegisterMemoryModel(kThreadRig, {{"Hand", ThreadNode(-0.6f, -0.5f)}, {"Ring", ThreadNode(0.6f, 0.5f)}});
    for (const char* name : {"Arm", "Lever"}) {
        auto* e = static_cast<cObjEntity*>(world->CreateEntity(name, 0, 0, 0, EntityType::Obj));
        e->LoadModel(kThreadRig, 1, 1, 1, 1, 0);
    }
    fx->InitEffect("EFFECT_DYNAMICTHREAD", 1, "FX/Crypt/Thread.ps.xml");
    ASSERT_TRUE(fx->BeginEffect("EFFECT_DYNAMICTHREAD", "thread")) << log;
    auto* thread = dynamic_cast<CEffectDynamicThread*>(fx->FindByName("thread"));
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(thread->SetParam("LinkToNodeIni Arm#Hand"));
    ASSERT_TRUE(thread->SetParam("LinkToNodeEnd Lever#Ring"));
    // The sample's ends are 3 wide; here 0.03.
    ASSERT_GT(thread->GetBaseSize(), 0);
    char size[64];
    std::snprintf(size, sizeof(size), "SizeIni %f", 0.03f / thread->GetBaseSize());
    thread->SetParam(size);
    std::snprintf(size, sizeof(size), "SizeEnd %f", 0.03f / thread->GetBaseSize());
    thread->SetParam(size);
    Frame(0.02f);
    ASSERT_EQ(thread->GetEmitter()->GetParticleCount(), 2) << log;
    for (float t : {0.2f, 0.5f, 0.8f}) {
        const float x = 12.8f + t * (51.2f - 12.8f), y = 48 - t * 32;
        EXPECT_TRUE(LitNear(int(x), int(y), 2)) << "on the thread at t " << t << "\n" << log;
    }
    const struct {
        int x, y;
    } off[] = {{12, 16}, {51, 48}, {32, 4}, {32, 60}};
    for (const auto& p : off)
        EXPECT_EQ(Pixel(p.x, p.y), 0u) << "off the thread at (" << p.x << ", " << p.y << ")";
}
