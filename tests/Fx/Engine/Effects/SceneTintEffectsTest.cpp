// The global light ramp and the sky tint through the effect system, the way
// scripts drive them: pools filled by key, commands by instance name.
#include "Engine3d/Render/RenderCore.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/EffectSystem.h"
#include "Fx/Engine/Effects/EffectGlobalLight.h"
#include "Fx/Engine/Effects/EffectSkyTint.h"
#include "Fx/Engine/Effects/EffectTypes.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterDynamic.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ParticleSystem.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Effects;

namespace {

// The sample data as the current folder, its packs mounted.
struct SampleData {
    // EXPECT is used since gtest's ASSERT macros return from the function, which a constructor
    // does not allow.
    SampleData() {
        EXPECT_NE(getcwd(old, sizeof(old)), nullptr);
        EXPECT_EQ(chdir(EFFECTS_TEST_DATA_DIR), 0);
        MountGamePacks("", "");
        XML::FlushXmlFileCache();
    }
    // Runs at the end of the test body, before the fixture's TearDown destroys the effect system.
    ~SampleData() {
        XML::FlushXmlFileCache();
        UnmountPacks();
        EXPECT_EQ(chdir(old), 0);
    }
    char old[4096];
};

class SceneTint : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEffectTypes();
        // As the engine start does: the particle start comes first.
        ASSERT_TRUE(ParticleSystem_Init());
        fx = CEffectSystem::CreateInstance();
        fx->Reset();
        // The multiplier is global to the process, so it is kept here and put back last in
        // TearDown, after the effects that write it are gone.
        saved = GetRenderCoreVars().R_GlobalMult;
    }
    void TearDown() override {
        CEffectSystem::DestroyInstance();
        ParticleSystem_CleanUp();
        GetRenderCoreVars().R_GlobalMult = saved;
    }
    CEffectSystem* fx = nullptr;
    float saved = 1;
};

const char* const kLight = "EFFECT_GLOBALLIGHT";
const char* const kSky = "EFFECT_SKYTINT\xB7" "Test";

// The ramp is evaluated at the time a step ends, so the first half second already moves the light.
TEST_F(SceneTint, TheGlobalLightRampsThenEndsAndWithoutARampLeavesTheLightAlone) {
    fx->InitEffect(kLight, 2, nullptr);
    ASSERT_TRUE(fx->BeginEffect(kLight, "dim"));
    ASSERT_TRUE(fx->EffectSet(kLight, "dim", "ValueRamp 1,0.5,2"));
    // From 1 to 0.5 over 2 seconds is 0.125 less for each half-second step; the fourth reaches the
    // end time exactly, and that is enough to end the effect.
    const float expected[] = {0.875f, 0.75f, 0.625f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(fx->IsEffectLive("dim")) << i;
        fx->UpdateAll(0.5f);
        EXPECT_FLOAT_EQ(GetRenderCoreVars().R_GlobalMult, expected[i]) << i;
    }
    EXPECT_FALSE(fx->IsEffectLive("dim")) << "ended after the fourth step";

    // A step past the end writes the ramp extended to its time.
    ASSERT_TRUE(fx->BeginEffect(kLight, "over"));
    fx->EffectSet(kLight, "over", "ValueRamp 1,0,1");
    // The ramp is not clamped: 1 + (0 - 1) x 1.5 = -0.5.
    fx->UpdateAll(1.5f);
    EXPECT_FLOAT_EQ(GetRenderCoreVars().R_GlobalMult, -0.5f);
    EXPECT_FALSE(fx->IsEffectLive("over"));

    // A value neither ramp above leaves behind, so an untouched light can be told from a rewritten
    // one.
    GetRenderCoreVars().R_GlobalMult = 0.8f;
    ASSERT_TRUE(fx->BeginEffect(kLight, "bare"));
    fx->EffectSet(kLight, "bare", "ValueRamp"); // no numbers: ignored
    // With no ramp to run, the first update ends the effect.
    fx->UpdateAll(0.1f);
    EXPECT_FALSE(fx->IsEffectLive("bare"));
    EXPECT_FLOAT_EQ(GetRenderCoreVars().R_GlobalMult, 0.8f) << "no ramp: the light as it was";
}

TEST_F(SceneTint, TheSkyTintFadesByByteColoursAndColorCancelsAFade) {
    SampleData data;
    fx->InitEffect(kSky, 1, "FX/Sky/SkyTint.ps.xml");
    ASSERT_TRUE(fx->BeginEffect(kSky, "sky"));
    auto* sky = dynamic_cast<CEffectSkyTint*>(fx->FindByName("sky"));
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(sky->GetEmitter(), nullptr);
    EXPECT_NE(sky->GetSystem()->activeNode, nullptr) << "switched on";
    fx->EffectSet(kSky, "sky", "Color (1,0,0)");
    fx->EffectSet(kSky, "sky", "FadeTo 1,(0,0,1)");
    // Each step applies the colour at its start, so the first still shows pure red. The last does
    // not show 0.25 red: its 0.25 seconds use up the remaining time and it goes straight to the
    // target.
    const float red[] = {1, 0.75f, 0.5f, 0}, blue[] = {0, 0.25f, 0.5f, 1};
    for (int i = 0; i < 4; ++i) {
        fx->UpdateAll(0.25f);
        float rgb[3];
        sky->GetColor(rgb);
        // Colours pass through bytes, so a channel may be off by one part in 255: 0.75 x 255 =
        // 191.25 cannot be held exactly.
        EXPECT_NEAR(rgb[0], red[i], 1.0f / 255) << i;
        EXPECT_NEAR(rgb[1], 0, 1e-6f) << i;
        EXPECT_NEAR(rgb[2], blue[i], 1.0f / 255) << i;
        // The one visible particle is re-emitted in the colour applied.
        EXPECT_EQ(sky->GetEmitter()->GetParticles().Count(), 1) << i;
    }
    EXPECT_EQ(sky->remaining, 0.0f) << "a remaining time equal to the step ends the fade";

    fx->EffectSet(kSky, "sky", "FadeTo 2,(1,1,1)");
    fx->UpdateAll(0.5f);
    // Sent half a second into a two-second fade. The three steps that follow would complete that
    // fade to white, so green at the end proves it was dropped.
    fx->EffectSet(kSky, "sky", "Color (0,1,0)");
    for (int i = 0; i < 3; ++i)
        fx->UpdateAll(0.5f);
    float rgb[3];
    sky->GetColor(rgb);
    EXPECT_FLOAT_EQ(rgb[0], 0);
    EXPECT_FLOAT_EQ(rgb[1], 1);
    EXPECT_FLOAT_EQ(rgb[2], 0);

    // Taken before the end so that the same system can be checked after it; the instance itself
    // goes back to the pool and stays readable until CleanUpEffect.
    PS::CParticleSystem* system = sky->GetSystem();
    EXPECT_TRUE(fx->EndEffect(kSky, "sky"));
    EXPECT_EQ(system->activeNode, nullptr) << "switched off";
    EXPECT_EQ(sky->GetEmitter()->GetParticles().Count(), 0);
    EXPECT_TRUE(fx->CleanUpEffect(kSky));
}

TEST_F(SceneTint, ASkyTintWithoutAFileIsNotMade) {
    fx->InitEffect(kSky, 1, nullptr);
    int waiting = -1;
    // Pooling reports success even though no instance could be made; the count of 0, written over
    // the -1, is what shows it. The global light is also set up with a null file but does begin,
    // so the refusal belongs to the sky tint.
    ASSERT_TRUE(fx->PoolEffect(kSky, nullptr, &waiting, nullptr));
    EXPECT_EQ(waiting, 0);
}

// Unlike a null file, a name that cannot be found still yields an instance that begins and ends
// normally.
TEST_F(SceneTint, AMissingSkyFileShowsTheDefaultSystemAndColoursNothing) {
    SampleData data;
    fx->InitEffect(kSky, 1, "FX/Sky/Missing.ps.xml");
    ASSERT_TRUE(fx->BeginEffect(kSky, "sky"));
    auto* sky = dynamic_cast<CEffectSkyTint*>(fx->FindByName("sky"));
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(sky->GetSystem(), nullptr);
    EXPECT_EQ(sky->GetSystem()->batches.Count(), 1) << "the default system's one batch";
    EXPECT_NE(sky->GetSystem()->activeNode, nullptr) << "switched on";
    EXPECT_EQ(sky->GetEmitter(), nullptr) << "it has no dynamic emitter to colour";
    // The command is accepted with no emitter to apply it to, and the update after it has to cope
    // with that as well.
    EXPECT_TRUE(fx->EffectSet(kSky, "sky", "Color (1,0,0)"));
    fx->UpdateAll(0.25f);
    EXPECT_TRUE(fx->EndEffect(kSky, "sky"));
    EXPECT_EQ(sky->GetSystem()->activeNode, nullptr) << "switched off";
}

} // namespace
