// The model renderer: one cached model a particle, the left-overs hidden,
// the frame from the orientation or the physics quaternion, the dissolve
// amount, the degenerate frame, and a renderer without a cache.
#include "ParticleKit.h"

#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/ModelFXSet.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderModel.h"

#include <cmath>
#include <vector>

using namespace PS;

namespace {

constexpr float kModelEps = 1e-4f;

struct ModelRender : RenderCoreTest {
    void SetUp() override {
        RenderCoreTest::SetUp();
        UseRecording();
        GetParticleVars() = ParticleVars();
        ASSERT_TRUE(ParticleSystem_Init());
        ASSERT_TRUE(ParticleSystem_InitRender());
        M4D view, projection;
        view.SetTranslation(V3D(0, 0, 10));
        projection.SetPerspective(1.0f, 640.0f / 480.0f, 0.1f, 1000.0f);
        SetCameraMatrices(view, projection);
        ParticleRender_BeginFrame();
    }
    void TearDown() override {
        list.Clear();
        for (CParticle* p : made)
            DeleteHeapParticle(p);
        ParticleRender_EndFrame();
        // The camera and the frame's copy of it are process state: leave them as found.
        SetCameraMatrices(M4D(), M4D());
        ParticleRender_BeginFrame();
        ParticleRender_EndFrame();
        ParticleSystem_CleanUpRender();
        ParticleSystem_CleanUp();
        GetParticleVars() = ParticleVars();
        RenderCoreTest::TearDown();
    }
    CParticleDynamic* Add(const V3D& at, float alpha = 1) {
        CParticleDynamic* p = static_cast<CParticleDynamic*>(CreateHeapParticle(PARTICLE_DYNAMIC));
        made.push_back(p);
        p->Position = at;
        p->Orientation = V3D(0, 1, 0);
        p->Color = V4D(1, 1, 1, alpha);
        list.Append(p);
        return p;
    }
    // Models that can dissolve, handed to the renderer.
    void GiveModels(CParticleRenderModel& r, int count) {
        std::vector<CModelo*> models;
        for (int i = 0; i < count; ++i) {
            CModelo* m = new CModelo;
            m->modelFX = new CModelFXSet;
            m->modelFX->Init(1u << MODELFX_DISOLVE);
            models.push_back(m);
        }
        r.AdoptCache(models.data(), count);
    }
    PtrList list;
    std::vector<CParticle*> made;
};

} // namespace

TEST_F(ModelRender, OneModelAParticleAndTheRestHidden) {
    CParticleRenderModel r;
    GiveModels(r, 3);
    r.PositionOffset = V3D(0, 1, 0);
    Add(V3D(1, 0, 0));
    Add(V3D(2, 0, 0));
    r.Render(0, list, nullptr);
    EXPECT_TRUE(r.GetCachedModel(0)->visible);
    EXPECT_TRUE(r.GetCachedModel(1)->visible);
    EXPECT_FALSE(r.GetCachedModel(2)->visible) << "fewer particles than models";
    EXPECT_NEAR(r.GetCachedModel(1)->position.x, 2, kModelEps);
    EXPECT_NEAR(r.GetCachedModel(1)->position.y, 1, kModelEps) << "position offset";
    // More particles than models: the extra ones get none.
    Add(V3D(3, 0, 0));
    Add(V3D(4, 0, 0));
    r.Render(0, list, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(r.GetCachedModel(i)->visible) << i;
    EXPECT_NEAR(r.GetCachedModel(2)->position.x, 3, kModelEps);
    // Fewer again: hidden in the same call; OnHide hides them all.
    list.Clear();
    list.Append(made[0]);
    r.Render(0, list, nullptr);
    EXPECT_FALSE(r.GetCachedModel(1)->visible);
    r.OnHide();
    EXPECT_FALSE(r.GetCachedModel(0)->visible);
}

TEST_F(ModelRender, DissolveFollowsAlpha) {
    CParticleRenderModel r;
    r.UseAlpha = true;
    GiveModels(r, 1);
    CParticleDynamic* p = Add(V3D(0, 0, 0), 0.25f);
    r.Render(0, list, nullptr);
    CModelo* m = r.GetCachedModel(0);
    EXPECT_TRUE(m->modelFX->IsEnabled(MODELFX_DISOLVE));
    EXPECT_NEAR(static_cast<CModelFXDisolve*>(m->modelFX->Get(MODELFX_DISOLVE))->Amount, 0.75f, kModelEps);
    for (float alpha : {1.0f, 1.5f}) {
        p->Color.w = alpha;
        r.Render(0, list, nullptr);
        EXPECT_FALSE(m->modelFX->IsEnabled(MODELFX_DISOLVE)) << alpha;
    }
    p->Color.w = -1;
    EXPECT_EQ(r.PlaceOf(*p, nullptr).dissolve, 1.0f) << "held within 0..1";
    r.UseAlpha = false;
    p->Color.w = 0.25f;
    EXPECT_LT(r.PlaceOf(*p, nullptr).dissolve, 0.0f) << "without use alpha the effect stays off";
}

TEST_F(ModelRender, FrameFromOrientationPhysicsAndTheDegenerateCase) {
    CParticleRenderModel r;
    CParticleDynamic* p = Add(V3D(0, 0, 0));
    // O = +Y, the camera at -Z: the angles rebuild the rows Y, X, -O.
    CParticleRenderModel::Placement at = r.PlaceOf(*p, nullptr);
    EXPECT_TRUE(std::isfinite(at.angles.x));
    M4D expected;
    M4DFromEuler(&expected, at.angles);
    EXPECT_NEAR(expected.m[9], -1, 1e-3f) << "third row is -O";
    // Looking straight at the camera: zero X, a degenerate frame, finite angles.
    p->Orientation = V3D(0, 0, -1);
    at = r.PlaceOf(*p, nullptr);
    EXPECT_TRUE(std::isfinite(at.angles.x) && std::isfinite(at.angles.y) && std::isfinite(at.angles.z));
    // The physics record's quaternion wins: a half turn about Y.
    p->SetPhysicsInfo(true);
    ASSERT_NE(p->PhysicsInfo, nullptr);
    const float q[4] = {0, 1, 0, 0};
    std::memcpy(p->PhysicsInfo->orientation, q, sizeof(q));
    r.RotationOffset = V3D(0.1f, 0, 0);
    at = r.PlaceOf(*p, nullptr);
    EXPECT_NEAR(std::fabs(at.angles.y), 3.14159f, 1e-3f);
    EXPECT_NEAR(at.angles.x, 0.1f, 1e-3f) << "rotation offset";
    p->SetPhysicsInfo(false);
}

TEST_F(ModelRender, NoCacheNoModelsAndClonesLoadNothing) {
    CParticleRenderModel r;
    Add(V3D(0, 0, 0));
    r.Render(0, list, nullptr); // nothing loaded: nothing placed
    EXPECT_EQ(r.GetLoadedCount(), 0);
    // A cache size without a file loads nothing.
    ptest::RegisterTestKinds();
    CParticleSystem* s = ptest::ReadSystem(
        "<ParticleSystem><ParticleBatch><ParticleRender Type=\"PARTICLE_RENDER_MODEL\" ModelCache=\"4\" "
        "UseAlpha=\"True\" RootNode=\"Root\"/></ParticleBatch></ParticleSystem>");
    ASSERT_NE(s, nullptr);
    const std::string text = ptest::WriteSystem(s);
    EXPECT_NE(text.find("ModelCache=\"4\""), std::string::npos);
    EXPECT_NE(text.find("ModelFile=\"\""), std::string::npos);
    EXPECT_NE(text.find("RootNode=\"Root\""), std::string::npos);
    delete s;
    // The count property changes the count only.
    GiveModels(r, 1);
    const int32_t many = 8;
    r.SetProperty("ModelCache", &many);
    EXPECT_EQ(r.GetLoadedCount(), 1);
    Add(V3D(1, 0, 0));
    r.Render(0, list, nullptr);
    EXPECT_EQ(r.GetLoadedCount(), 1);
    r.UseAlpha = true;
    CParticleRender* copy = r.Clone();
    CParticleRenderModel* m = dynamic_cast<CParticleRenderModel*>(copy);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ModelCache, 8);
    EXPECT_TRUE(m->UseAlpha);
    EXPECT_EQ(m->GetLoadedCount(), 0);
    delete copy;
    EXPECT_EQ(r.GetPropertyCount(), 29);
}
