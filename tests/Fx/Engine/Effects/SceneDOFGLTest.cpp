// The scene depth of field as the player sees it, drawn on OpenGL (EGL
// surfaceless): while the effect runs its mode 1 with a value above 0, the
// depth-of-field pass blurs a far checkerboard and keeps a near one sharp;
// ended, it switches the pass off. Skipped where no context starts.
#include "../../../Engine3d/Render/Passes/PostEffectsGLKit.h"

#include "Entities/ObjEntity.h"
#include "Fx/Engine/EffectSystem.h"
#include "Fx/Engine/Effects/EffectSceneDOF.h"
#include "Fx/Engine/Effects/EffectTypes.h"
#include "World/World.h"

using namespace Effects;

namespace {

struct SceneDOFGL : PostEffectsGL {
    cWorld* world = nullptr;
    CEffectSystem* fx = nullptr;
    void TearDown() override {
        if (fx)
            CEffectSystem::DestroyInstance();
        delete world;
        SetWorld(nullptr);
        GetSceneDOFVars() = SceneDOFVars();
        PostEffectsGL::TearDown();
    }
};

} // namespace

TEST_F(SceneDOFGL, TheEffectsValueBlursTheFarCheckerboardOnly) {
    if (!Start())
        GTEST_SKIP() << "no OpenGL context";
    auto* d = static_cast<CDepthOfField*>(g_pRenderFrame->GetEffect(39));
    CSceneBlur* b = GetSceneBlur();
    if (!d || !b || !GetGBuffer())
        GTEST_SKIP() << "no G-buffer";
    world = new cWorld;
    SetWorld(world);
    new cObjEntity("DofScene", 0, 0, 0); // the world deletes it
    RegisterEffectTypes();
    fx = CEffectSystem::CreateInstance();
    fx->Reset();
    fx->InitEffect("EFFECT_SCENEDOF", 1, nullptr);
    SceneDOFVars& v = GetSceneDOFVars();
    v.SceneDOFMode = 1;
    v.SceneDOFInitNear = v.SceneDOFEndNear = 0;
    v.SceneDOFInitFar = v.SceneDOFEndFar = 100;
    v.SceneDOFInitValue = v.SceneDOFEndValue = 1;
    PostEffectVars& pv = GetPostEffectVars();
    pv.RT_DOFFarRange = 100;
    ASSERT_TRUE(fx->BeginEffect("EFFECT_SCENEDOF", "dof", "DofScene"));
    EXPECT_FALSE(d->IsActive()) << "off until the first frame";
    fx->UpdateAll(0.02f);
    ASSERT_GT(pv.RT_DOFValue, 0);
    for (float z : {1.0f, 0.0f}) {
        SCOPED_TRACE(z);
        Scene(Checker);
        ASSERT_TRUE(Depth(z));
        g_pRenderFrame->GetTarget(8)->Activate();
        ASSERT_TRUE(b->IsActive());
        b->Render();
        ASSERT_TRUE(d->IsActive());
        d->Render();
        Show(d->destination);
        int mid = 0;
        for (int x = 8; x < 56; ++x) {
            const int g = Green(x, 32);
            if (g > 40 && g < 215)
                ++mid;
        }
        if (z == 1.0f)
            EXPECT_GT(mid, 40) << "the far board blurs";
        else
            EXPECT_EQ(mid, 0) << "the near board stays sharp";
    }
    fx->EndEffect("EFFECT_SCENEDOF", "dof");
    EXPECT_FALSE(d->IsActive()) << "ended, the pass is off";
}
