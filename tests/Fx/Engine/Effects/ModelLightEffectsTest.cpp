// The model and light effects through the effect system: the model-effect
// fader's ramps, fades and colours, models shown and linked, the dynamic
// light's keys and flicker, the beam's angle factor and length, the phantom
// trail's velocity, the model link and the soul's flight and arrival.
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/Entity.h"
#include "Fx/Engine/EffectSystem.h"
#include "Fx/Engine/Effects/EffectLight.h"
#include "Fx/Engine/Effects/EffectModel.h"
#include "Fx/Engine/Effects/EffectPhantomTrail.h"
#include "Fx/Engine/Effects/EffectSoulSucker.h"
#include "Fx/Engine/Effects/EffectTypes.h"
#include "Fx/Engine/ModelEffects.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Global/Gvar/Gvar.h"
#include "PhysX/Physics.h"
#include "PhysX/PhysicsScene.h"
#include "PhysX/StaticActor.h"
#include "PhysX/SurfaceTable.h"
#include "World/ObjEntityServices.h"
#include "World/WorldServices.h"
#include "World/EffectTargets.h"
#include "World/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Effects;

namespace {

// Records the last call of each model-effect kind.
struct FakeTarget : IModelFXTarget {
    // amount starts at -1, a value no ramp or constant in these tests sends, so a record that was
    // never written can't pass for one that received 0.
    struct Call {
        bool on = false;
        float amount = -1;
        uint32_t colour = 0;
        int calls = 0;
    };
    Call dissolve, burn, blend, selected, phantom, animMat;
    bool shown = true;
    void Show() override { shown = true; }
    void Hide() override { shown = false; }
    void* FindMaterial(const char*) override { return nullptr; }
    // The whole record is replaced at once. The new count is worked out from the old one before
    // the assignment, so it keeps growing while the other fields hold just the latest call.
    static void Set(Call* c, bool on, float amount, uint32_t colour) { *c = {on, amount, colour, c->calls + 1}; }
    // Kinds that take no colour record 0 for it, and kinds that take only a colour record an
    // amount of 0. The table of cases below relies on this when it compares colours and skips
    // amounts.
    void SetPhantom(bool on, float a) override { Set(&phantom, on, a, 0); }
    void SetDisolve(bool on, float a) override { Set(&dissolve, on, a, 0); }
    void SetBurn(bool on, float a, uint32_t rgb) override { Set(&burn, on, a, rgb); }
    // Calls of the empty kinds leave no trace, so a test can't check them until they record into a
    // Call as the others do.
    void SetGlowA(bool, float, void*) override {}
    void SetGlowB(bool, float, void*) override {}
    void SetDualMap(bool, float) override {}
    void SetAnimMat(bool on, float p) override { Set(&animMat, on, p, 0); }
    void SetSilhouette(bool, uint32_t, void*) override {}
    void SetBlend(bool on, uint32_t argb) override { Set(&blend, on, 0, argb); }
    void SetSelected(bool on, uint32_t argb) override { Set(&selected, on, 0, argb); }
};

// Builds a fader the way an effect would: Reset first, then the text commands in the order given.
// It is returned by value, so each test owns its copy and may set the clock directly.
sModelFXControl Fader(std::initializer_list<const char*> commands) {
    sModelFXControl c;
    c.Reset();
    for (const char* command : commands)
        c.SetParam(command, nullptr);
    return c;
}

TEST(ModelFXFader, RampsFadesAndColoursOfTheKinds) {
    FakeTarget m;
    // "ValueRamp" 2 0,0 1,1 with kind 2: the dissolve runs from 0 to 1 over a second, then holds.
    sModelFXControl c = Fader({"ValueRamp 2 0,0 1,1", "RenderEffect 2", "FadeNull"});
    for (float at : {0.25f, 0.5f, 1.0f, 2.0f}) {
        // Update takes a step, not a time, so the clock is subtracted to land exactly on each
        // sample: steps of 0.25, 0.25, 0.5 and 1. The last sample, at 2, lies past the final key
        // and must still give 1.
        c.Update(at - c.clock, &m);
        EXPECT_TRUE(m.dissolve.on);
        EXPECT_FLOAT_EQ(m.dissolve.amount, std::fmin(at, 1.0f)) << at;
    }
    // Hold: the effect stays on at the last ramp value after the end.
    c.Finish(&m);
    EXPECT_TRUE(m.dissolve.on);
    EXPECT_FLOAT_EQ(m.dissolve.amount, 1.0f);
    // Fade in and fade out switch it off at the end; fading out also hides.
    for (const char* fade : {"FadeIn", "FadeOut"}) {
        // Finish is called half way up the ramp, with the dissolve still on, so it is the end of
        // the fade and not the ramp that switches it off.
        sModelFXControl f = Fader({"ValueRamp 2 0,0 1,1", "RenderEffect 2", fade});
        f.Update(0.5f, &m);
        f.Finish(&m);
        EXPECT_FALSE(m.dissolve.on) << fade;
        // The fifth letter tells the two fades apart: 'I' in "FadeIn" expects a shown model, 'O'
        // in "FadeOut" a hidden one.
        EXPECT_EQ(m.shown, fade[4] == 'I') << fade;
    }
    // A fourth pair is refused; the count is held to three.
    sModelFXControl four = Fader({"ValueRamp 4 0,1 1,2 2,3 3,4"});
    // The command announces four pairs, but the arrays are filled from the first three, so the
    // last value kept is the 3 of the pair 2,3.
    EXPECT_EQ(four.rampCount, 3);
    EXPECT_FLOAT_EQ(four.rampValue[2], 3);

    // Each row names one record to check, so a kind that drives two effects, such as 3 with
    // dissolve and burn, takes two rows. Colours are scaled per channel and cut down, not rounded:
    // for kind 12 at 0.5, FF 99 4C (255, 153, 76) becomes 7F 4C 26 (127, 76, 38). For kind 10 the
    // 0.5 goes into the top byte, 127.5 becoming 7F.
    struct Case {
        const char* kind;
        float v;
        FakeTarget::Call FakeTarget::*call;
        bool on;
        float amount;
        uint32_t colour;
    } cases[] = {
        {"RenderEffect 3", 0.6f, &FakeTarget::dissolve, true, 0.5f, 0},
        {"RenderEffect 3", 0.6f, &FakeTarget::burn, true, 1.2f, 0xFF994C},
        {"RenderEffect 4", 0.0f, &FakeTarget::burn, false, 0.0f, 0xFF994C}, // burn only while above 0
        {"RenderEffect 4", 1.5f, &FakeTarget::burn, true, 2.0f, 0xFF994C},
        {"RenderEffect 10", 0.5f, &FakeTarget::blend, true, 0, 0x7FFFFFFF},
        {"RenderEffect 12", 0.5f, &FakeTarget::selected, true, 0, 0x7F4C26},
        {"RenderEffect 12", 0.0f, &FakeTarget::selected, false, 0, 0},
    };
    for (const Case& k : cases) {
        // A fresh target for each row keeps a call recorded by one kind from satisfying the check
        // of the next.
        FakeTarget t;
        sModelFXControl f = Fader({k.kind});
        // A constant takes the place of a ramp, so the length of the step below has no bearing on
        // the expected values.
        f.SetConstant(k.v);
        f.Update(0.1f, &t);
        // The pointer to member picks the record that this row is about out of the target.
        const FakeTarget::Call& got = t.*k.call;
        EXPECT_EQ(got.on, k.on) << k.kind << " " << k.v;
        // Rows with an amount of 0 are either switched off or of a kind that carries only a
        // colour, so their amount is not compared.
        if (k.amount > 0) {
            EXPECT_NEAR(got.amount, k.amount, 1e-5f) << k.kind << " " << k.v;
        }
        EXPECT_EQ(got.colour, k.colour) << k.kind << " " << k.v;
    }
}

TEST(ModelFXFader, TheFocusKindFallsAlongTheFourthPowerAndTheFactorStackTakesTheCurve) {
    // The fader is handed no pointer to these two variables; their names are the only link, so
    // they must exist before the first Update and keep exactly these names.
    cFGvar focusValue("RT_FocusValue", 0.0f, 0, "");
    cVGvar focusPoint("RT_FocusPoint", 1, 2, 3, 0, 0, "");
    sModelFXControl c = Fader({"RenderEffect 11", "ValueRamp 2 0,10 1,50", "FadeOut"});
    for (float t : {0.0f, 0.5f, 0.9f, 1.0f}) {
        // Setting the clock and stepping by 0 samples the curve at an exact time. At 0.5 the
        // fourth power is 0.0625, so the focus value is 0.9375 and the fourth component of the
        // point is 10 + 40 * 0.0625 = 12.5. This kind works on the variables alone, which is why a
        // null target will do.
        c.clock = t;
        c.Update(0, nullptr);
        EXPECT_NEAR(focusValue.GetValue(), 1 - std::pow(t, 4.0f), 1e-5f) << t;
        EXPECT_NEAR(focusPoint.GetValue()[3], 10 + 40 * std::pow(t, 4.0f), 1e-3f) << t;
        EXPECT_FLOAT_EQ(focusPoint.GetValue()[0], 1) << "the point itself is kept";
    }

    ModelEffectHooks saved = GetModelEffectHooks();
    // The curve doubles its input and answers -1 for any other name, so a curve name parsed
    // wrongly shows up as a wrong amount.
    GetModelEffectHooks().evalCurve = [](float t, const char* curve) {
        return std::string(curve) == "Pulse" ? t * 2 : -1;
    };
    FakeTarget m;
    sModelFXControl stack = Fader({"RenderEffect 2", "FactorStack 2,Pulse"});
    // With a period of 2, a time of 2.5 is 0.5 into the second round, a fraction of 0.25, which
    // the curve doubles to 0.5.
    stack.Update(2.5f, &m);
    EXPECT_FLOAT_EQ(m.dissolve.amount, 0.5f) << "a quarter into the second period";
    GetModelEffectHooks() = saved;
}

// ---- effects through the effect system ----

class TestEntity : public cEntity {
public:
    // The model must already be registered, because it is loaded in the constructor. Tests create
    // the entity with new and refer to it in effect commands by its name.
    TestEntity(const char* name, const char* model, float x = 0, float y = 0, float z = 0) : cEntity(name, x, y, z) {
        handle.Load(model);
    }
    // The pointer leads into the entity itself, so it is good only as long as the entity lives.
    CModeloHandle* GetModelHandle() override { return &handle; }
    CModeloHandle handle;
};

M4D At(float x, float y, float z) {
    M4D m;
    m.SetTranslation(V3D(x, y, z));
    return m;
}

class ModelLightEffects : public ::testing::Test {
protected:
    // The order matters. The hooks are saved before the world hooks replace them, the models are
    // registered before an effect or entity loads them, and the world is set before the effect
    // system starts.
    void SetUp() override {
        RegisterEffectTypes();
        saved = GetModelEffectHooks();
        InstallEffectWorldHooks();
        ASSERT_TRUE(ParticleSystem_Init());
        RegisterMemoryModel(kLightModelFile, {{"DC_Root", M4D()}, {"Light", M4D()}});
        // The extras give the light model its single light, tied to the node "Light" registered
        // just above. That is the light at index 0 which the light tests read.
        sRegisteredModelExtras light;
        light.lights.resize(1);
        light.lights[0].node = "Light";
        RegisterMemoryModelExtras(kLightModelFile, light);
        // The eye 100 above the root and the hand at (20,50,0) are the places that the link, beam
        // and soul tests count on.
        RegisterMemoryModel("Test/Figure.M3D",
                            {{"DC_Root", M4D()}, {"DC_Eye", At(0, 100, 0)}, {"DC_Hand", At(20, 50, 0)}});
        world = new cWorld;
        SetWorld(world);
        fx = CEffectSystem::CreateInstance();
        fx->Reset();
    }
    // Taken down in the reverse sense: the effects go first, while the world and the models they
    // use still exist, and the registered models are cleared only after the world is deleted.
    void TearDown() override {
        CEffectSystem::DestroyInstance();
        delete world;
        SetWorld(nullptr);
        ClearMemoryModels();
        ParticleSystem_CleanUp();
        GetModelEffectHooks() = saved;
    }
    // Begins the effect and finds it again by name. The result is null when it did not start or is
    // of another class, so callers check it before use. A failed start is reported with EXPECT
    // because gtest's ASSERT can't be used in a function that returns a value.
    template <class T> T* Start(const char* key, const char* name, const char* params = nullptr) {
        EXPECT_TRUE(fx->BeginEffect(key, name, params)) << key;
        return dynamic_cast<T*>(fx->FindByName(name));
    }
    ModelEffectHooks saved;
    cWorld* world = nullptr;
    CEffectSystem* fx = nullptr;
};

TEST_F(ModelLightEffects, AModelEffectWithoutATimeEndsAtItsFirstStep) {
    new TestEntity("Figure", "Test/Figure.M3D");
    fx->InitEffect("EFFECT_MODELEFFECT", 1, "");
    auto* e = Start<CEffectModelEffect>("EFFECT_MODELEFFECT", "fade");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->SetParam("EntityName Figure"));
    // A name that matches no entity is refused and leaves the earlier target in place.
    EXPECT_FALSE(e->SetParam("EntityName Nobody"));
    EXPECT_STREQ(e->target, "Figure");
    fx->UpdateAll(0.02f);
    EXPECT_FALSE(fx->IsEffectLive("fade"));
}

TEST_F(ModelLightEffects, AModelIsBornAtTheOriginFollowsItsNodeAndEndsWithItsEntity) {
    // The literal is split because a hex escape takes in every hex digit that follows: the F of
    // "Figure" would otherwise become part of \xB7.
    const char* key = "EFFECT_MODEL\xB7"
                      "Figure";
    fx->InitEffect(key, 1, "Test/Figure.M3D");
    auto* e = Start<CEffectModel>(key, "model");
    ASSERT_NE(e, nullptr);
    // This pointer is used again after the effect has ended; the model belongs to the pool and
    // outlives a single run of the effect.
    CModeloHandle* m = e->GetModel();
    EXPECT_TRUE(m->IsShown());
    fx->EffectSet(key, "model", "MatrixTranslation (5,6,7)");
    EXPECT_FLOAT_EQ(m->GetPosition().y, 6);
    // Hiding the model by hand first makes the next check prove that the command itself shows it
    // again and returns it to the origin.
    m->Hide();
    fx->EffectSet(key, "model", "B");
    EXPECT_TRUE(m->IsShown()) << "a short word is \"Birth\"";
    EXPECT_FLOAT_EQ(m->GetPosition().y, 0);

    // Both an unknown entity and an unknown node on a known entity are refused, and neither leaves
    // a half-made link behind.
    EXPECT_FALSE(e->SetParam("LinkToNode Nobody#DC_Eye"));
    auto* owner = new TestEntity("Owner", "Test/Figure.M3D", 100, 0, 0);
    EXPECT_FALSE(e->SetParam("LinkToNode Owner#DC_Nose"));
    EXPECT_FALSE(e->IsLinked());
    EXPECT_TRUE(e->SetParam("LinkToNode Owner#DC_Eye"));
    fx->UpdateAll(0.02f);
    M4D eye;
    ASSERT_TRUE(owner->handle.GetNodeMatrix(&eye, owner->handle.FindNode("DC_Eye"), nullptr));
    EXPECT_FLOAT_EQ(m->GetPosition().y, eye.GetTranslation().y);
    // The loss of the owner is noticed in the next step, which ends the effect, so the update has
    // to come between the deletion and the checks.
    owner->Delete();
    fx->UpdateAll(0.02f);
    EXPECT_FALSE(fx->IsEffectLive("model"));
    EXPECT_FALSE(m->IsShown()) << "hidden in the pool";
}

TEST_F(ModelLightEffects, ADynamicModelKeepsTheLastMatrixOfANodeWhoseEntityWentAway) {
    const char* key = "EFFECT_DYNAMICMODEL\xB7"
                      "Figure";
    fx->InitEffect(key, 1, "Test/Figure.M3D");
    auto* e = Start<CEffectDynamicModel>(key, "dyn");
    ASSERT_NE(e, nullptr);
    auto* owner = new TestEntity("Owner", "Test/Figure.M3D", 0, 0, 0);
    // Two slots mean that indices 0 and 1 are valid. Index 2 is refused when set and gives a null
    // matrix when asked for at the end.
    fx->EffectSet(key, "dyn", "InitNodes 2");
    fx->EffectSet(key, "dyn", "NodeLinkToNode 0,Owner#DC_Hand");
    fx->EffectSet(key, "dyn", "NodeMatrixTranslation 1,(1,2,3)");
    fx->EffectSet(key, "dyn", "NodeMatrixTranslation 2,(9,9,9)"); // outside the slots: refused
    fx->UpdateAll(0.02f);
    char answer[256] = "";
    fx->EffectGet(key, "dyn", "NodeMatrixTranslation 1", answer);
    EXPECT_STREQ(answer, "(1.000000,2.000000,3.000000)");
    M4D hand;
    ASSERT_TRUE(owner->handle.GetNodeMatrix(&hand, owner->handle.FindNode("DC_Hand"), nullptr));
    EXPECT_FLOAT_EQ(e->GetSlotMatrix(0)->GetTranslation().x, hand.GetTranslation().x);
    // Copied by value before the owner goes, since the slot's matrix is read through a pointer and
    // would otherwise be compared with itself.
    const V3D last = e->GetSlotMatrix(0)->GetTranslation();
    owner->Delete();
    fx->UpdateAll(0.02f);
    // Unlike the plain model effect, which ends with its entity, this one lives on and only clears
    // the link of the slot.
    EXPECT_TRUE(fx->IsEffectLive("dyn"));
    EXPECT_STREQ(e->GetSlotEntity(0), "") << "unlinked";
    EXPECT_FLOAT_EQ(e->GetSlotMatrix(0)->GetTranslation().x, last.x) << "the last matrix stays";
    EXPECT_EQ(e->GetSlotMatrix(2), nullptr);
}

class LightEffect : public ModelLightEffects {
protected:
    CEffectLight* Light(const char* name = "light") {
        auto* e = Start<CEffectLight>("EFFECT_LIGHT", name);
        return e;
    }
    // Reads back what the effect wrote to its model's only light, so the tests see the applied
    // result and not the effect's own keys.
    void Read(CEffectLight* e, float* start, float* range, float* intensity, float rgb[3]) {
        e->GetModel()->GetLightRange(0, start, range);
        e->GetModel()->GetLightColor(0, rgb, intensity);
    }
};

TEST_F(LightEffect, KeysEaseSwitchSegmentsAtKeyOneAndApplyAtOnce) {
    fx->InitEffect("EFFECT_LIGHT", 1, "");
    CEffectLight* e = Light();
    ASSERT_NE(e, nullptr);
    float start, range, intensity, rgb[3];
    Read(e, &start, &range, &intensity, rgb);
    EXPECT_FLOAT_EQ(intensity, 0) << "dark until given keys";
    // Each key is a time followed by a bracket whose first number is the range, the second the
    // intensity and the last group the colour.
    fx->EffectSet("EFFECT_LIGHT", "light", "ValueRamp 2 0,[100,1,0,(1,0,0)] 1,[300,2,0,(0,0,1)]");
    Read(e, &start, &range, &intensity, rgb);
    EXPECT_FLOAT_EQ(range, 100) << "the ramp is applied at once";
    EXPECT_TRUE(e->GetModel()->IsLightEnabled(0));
    EXPECT_FLOAT_EQ(start, 20) << "the range starts at most 20 in";
    for (float t : {0.25f, 0.5f, 1.0f, 1.5f}) {
        fx->UpdateAll(t - e->FrameTime);
        // The expected easing is the smooth step 3u² - 2u³, held at 1 after the last key. At 0.25
        // it is 0.15625, giving a range of 131.25 and an intensity of 1.15625; at 1.5 the range
        // stays at 300.
        const float u = std::fmin(t, 1.0f), w = 3 * u * u - 2 * u * u * u;
        Read(e, &start, &range, &intensity, rgb);
        EXPECT_NEAR(range, 100 + 200 * w, 1e-3f) << t;
        EXPECT_NEAR(intensity, 1 + w, 1e-5f) << t;
        EXPECT_NEAR(rgb[2], w, 1e-5f) << t;
    }
    // Three keys: the second segment begins exactly at key 1's time.
    fx->EffectSet("EFFECT_LIGHT", "light", "ValueRamp 3 0,[10,1,0,(1,1,1)] 2,[50,3,0,(1,1,1)] 4,[90,0,0,(1,1,1)]");
    // The time is set by hand and the frame run with a step of 0, so that the samples fall just
    // before key 1 and then exactly on it.
    e->FrameTime = 1.999f;
    fx->EffectSet("EFFECT_LIGHT", "light", "Euler (0,0,0)");
    e->UpdateFrame(0);
    Read(e, &start, &range, &intensity, rgb);
    EXPECT_NEAR(range, 50, 0.01f) << "the end of the first segment";
    e->FrameTime = 2.0f;
    e->UpdateFrame(0);
    Read(e, &start, &range, &intensity, rgb);
    EXPECT_FLOAT_EQ(range, 50) << "the start of the second";
    EXPECT_FLOAT_EQ(intensity, 3);
    // Half way through the second segment, from 2 to 4, the easing gives 0.5, so the range is 50 +
    // 40 * 0.5 = 70.
    e->FrameTime = 3.0f;
    e->UpdateFrame(0);
    Read(e, &start, &range, &intensity, rgb);
    EXPECT_FLOAT_EQ(range, 70);
    EXPECT_FLOAT_EQ(start, 20);
}

TEST_F(LightEffect, FlickerNeverBrightensAboveTheKeyAndAZeroPeriodDoesNotHang) {
    // Two are asked for because the light "still" begins while the first one is live.
    fx->InitEffect("EFFECT_LIGHT", 2, "");
    CEffectLight* e = Light();
    fx->EffectSet("EFFECT_LIGHT", "light", "ValueRamp 1 0,[600,1.2,0,(1,0.6,0.24)]");
    float start, range, intensity, rgb[3];
    Read(e, &start, &range, &intensity, rgb);
    EXPECT_FLOAT_EQ(intensity, 1.2f) << "unchanged without flicker";
    // The upper bound of 1.5 lies above the key's 1.2 on purpose: draws between the two must be
    // held to 1.2.
    fx->EffectSet("EFFECT_LIGHT", "light", "RandomInt 0.7,1.5,0.08");
    float lowest = 10;
    // The 200 steps cover 2.6 seconds, about 32 flicker periods of 0.08, so that draws below the
    // key's intensity turn up.
    for (int i = 0; i < 200; ++i) {
        fx->UpdateAll(0.013f);
        Read(e, &start, &range, &intensity, rgb);
        EXPECT_LE(intensity, 1.2f);
        lowest = std::fmin(lowest, intensity);
    }
    EXPECT_LT(lowest, 1.2f) << "it does flicker";
    CEffectLight* still = Light("still");
    fx->EffectSet("EFFECT_LIGHT", "still", "ValueRamp 1 0,[600,1,0,(1,1,1)]");
    // With a period of 0 no number of periods would ever use up a step, so this must finish and
    // still give a value between the bounds, both of which lie below the key's 1.
    fx->EffectSet("EFFECT_LIGHT", "still", "RandomInt 0.5,0.6,0");
    fx->UpdateAll(0.1f);
    Read(still, &start, &range, &intensity, rgb);
    EXPECT_GE(intensity, 0.5f);
    EXPECT_LE(intensity, 0.6f);
}

TEST_F(ModelLightEffects, TheBeamRunsItsFullLengthFadesInAndDimsWithTheAngle) {
    // The angles are given as fractions of pi. The factor is 1 up to 0.375 pi on either side, has
    // dropped to a half midway at 0.4375 pi, and rests on a floor of 0.0001 from 0.5 pi on.
    for (float a : {0.0f, 0.3f, 0.375f, -0.375f})
        EXPECT_FLOAT_EQ(CEffectLightBeam::AngleFactor(a * 3.1415927f), 1.0f) << a;
    EXPECT_NEAR(CEffectLightBeam::AngleFactor(0.4375f * 3.1415927f), 0.5f, 1e-4f);
    for (float a : {0.5f, 0.75f, -1.0f})
        EXPECT_FLOAT_EQ(CEffectLightBeam::AngleFactor(a * 3.1415927f), 0.0001f) << a;

    new TestEntity("Statue", "Test/Figure.M3D");
    const char* key = "EFFECT_LIGHTBEAM";
    fx->InitEffect(key, 1, "FX/Crypt/LightBeam.ps.xml");
    // The beam looks up its node as it begins, so a wrong node name makes the start itself fail.
    EXPECT_FALSE(fx->BeginEffect(key, "none", "Statue#DC_Nose"));
    auto* e = Start<CEffectLightBeam>(key, "beam", "Statue#DC_Eye");
    ASSERT_NE(e, nullptr);
    fx->EffectSet(key, "beam", "FadeIn 2");
    fx->UpdateAll(0.02f);
    EXPECT_FLOAT_EQ(e->GetLength(), 50000) << "nothing in front";
    EXPECT_FLOAT_EQ(e->GetStrength(), 0.0001f) << "the fade starts from its floor";
    float rgb[3], intensity = 0;
    e->GetFarLight()->GetLightColor(0, rgb, &intensity);
    EXPECT_FLOAT_EQ(intensity, 0.0001f);
    // The strength follows the fade time left before the current step is taken off. The first step
    // saw 2 seconds left and gave the floor; this one sees 1.98 and gives 0.01, and the next sees
    // 0.98 and gives 0.51.
    fx->UpdateAll(1.0f);
    EXPECT_NEAR(e->GetStrength(), 0.01f, 1e-4f) << "1 - 1.98 / 2";
    fx->UpdateAll(1.0f);
    EXPECT_NEAR(e->GetStrength(), 0.51f, 1e-4f);
    fx->UpdateAll(0.5f);
    fx->UpdateAll(0.5f);
    EXPECT_FLOAT_EQ(e->GetStrength(), 1.0f) << "full once the fade is over";
}

// A wall 300 units in front of the statue's eye stops the beam there.
class BeamWithWalls : public ModelLightEffects {
protected:
    // Physics and its services must be in place before the base SetUp creates the world, because
    // the test needs that world to have a physics scene.
    void SetUp() override {
        SetLevelBoundingBox(V3D(-1000, -1000, -1000), V3D(1000, 1000, 1000));
        ASSERT_TRUE(InitPhysics());
        CreateSurfaceTable();
        WorldServices() = sWorldServices{};
        InstallPhysicsWorldServices();
        InstallStaticActorServices();
        ModelLightEffects::SetUp();
    }
    // The world goes first, while the physics it uses is still running; then the services are
    // reset, physics is shut down and the level box is emptied for the tests that follow.
    void TearDown() override {
        ModelLightEffects::TearDown();
        WorldServices() = sWorldServices{};
        DestroySurfaceTable();
        ShutdownPhysics();
        SetLevelBoundingBox(V3D(0, 0, 0), V3D(0, 0, 0));
    }
};

TEST_F(BeamWithWalls, AWallInFrontShortensTheBeamToItsDistance) {
    cPhysicsScene* scene = world->GetPhysicsScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(world->CreateEntity("Wall", 0, 0, 0, EntityType::Obj), nullptr);
    sObjEntityServices& s = ObjEntityServices();
    // A rectangle of two triangles in the plane z = -300, from -200 to 200 across and 0 to 200 up.
    // The eye at (0,100,0) looks at its centre, which puts the hit 300 away.
    const float points[] = {-200, 0, -300, 200, 0, -300, 200, 200, -300, -200, 200, -300};
    const uint16_t triangles[] = {0, 1, 2, 0, 2, 3};
    const sStaticMeshDesc mesh{4, 2, points, triangles};
    cStaticActor* actor = s.createStaticActor(scene, "Wall", V3D(), V3D());
    ASSERT_TRUE(s.addTriangleMeshShape(actor, "WallScene", mesh, "Wall", 10));

    new TestEntity("Statue", "Test/Figure.M3D");
    const char* key = "EFFECT_LIGHTBEAM";
    fx->InitEffect(key, 1, "FX/Crypt/LightBeam.ps.xml");
    auto* e = Start<CEffectLightBeam>(key, "beam", "Statue#DC_Eye");
    ASSERT_NE(e, nullptr);
    fx->UpdateAll(0.02f);
    EXPECT_NEAR(e->GetLength(), 300, 0.5f);
    // The beam is ended before the wall is released, and the wall is released while the world
    // still owns its scene.
    fx->EndEffect(key, "beam");
    s.releaseStaticActor(scene, actor);
}

TEST(PhantomTrail, TheDirectionIsMinusTheVelocityAndAStepOfNoTimeKeepsIt) {
    CEffectPhantomTrail p;
    p.multiplier = 2;
    // Tracking starts from the origin, so the move of 10 in half a second is a velocity of 20
    // along x; reversed and multiplied by 2 it is -40.
    V3D d = p.Track(V3D(10, 0, 0), 0.5f);
    EXPECT_FLOAT_EQ(d.x, -40) << "20 a second, reversed, doubled";
    // Dividing the zero move by zero time would give NaN, which would then stay in the smoothed
    // velocity.
    d = p.Track(V3D(10, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ(d.x, -40) << "no time: the last velocity stands";
    EXPECT_FALSE(std::isnan(d.x));
    p.smoothing = 0.5f;
    for (int i = 0; i < 40; ++i)
        d = p.Track(V3D(10, 0, 0), 0.1f);
    EXPECT_NEAR(d.x, 0, 1e-5f) << "standing still decays to nothing";
}

TEST_F(ModelLightEffects, AModelLinkToAMissingEntityEndsAtTheNextFrame) {
    fx->InitEffect("EFFECT_MODELLINK", 1, "");
    Start<CEffectModelLink>("EFFECT_MODELLINK", "link", "Test/Figure.M3D");
    // The command is accepted although no entity "Later" exists. The link is judged in the next
    // frame, which ends the effect, whereas the model effect refuses such a link at once.
    EXPECT_TRUE(fx->EffectSet("EFFECT_MODELLINK", "link", "LinkToNode Later#DC_Eye"));
    fx->UpdateAll(0.02f);
    EXPECT_FALSE(fx->IsEffectLive("link"));
}

TEST_F(ModelLightEffects, TheSoulHomesArrivesOnceAndFollowsItsLinkNodes) {
    char name[32];
    // The index counts from 0 and the name from 1. The 0 before the number is a fixed part of the
    // name and not padding, so index 9 gives 010.
    for (auto c : std::vector<std::pair<int, const char*>>{{0, "DC_Link_01"}, {1, "DC_Link_02"}, {9, "DC_Link_010"}}) {
        CEffectSoulSucker::LinkNodeName(c.first, name, sizeof(name));
        EXPECT_STREQ(name, c.second);
    }
    new TestEntity("Kestrel", "Test/Figure.M3D", 0, 0, 0);
    const char* key = "EFFECT_SOULSUCKER";
    fx->InitEffect(key, 1, "FX/Crypt/SoulTrail.ps.xml");
    auto* s = Start<CEffectSoulSucker>(key, "soul");
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->SetParam("DestLink Kestrel#DC_Nose"));
    fx->UpdateAll(0.02f);
    EXPECT_FALSE(fx->IsEffectLive("soul")) << "a node not found ends it at the next frame";

    // The failed link ended the first soul, so it is begun again and the pointer is fetched anew.
    s = Start<CEffectSoulSucker>(key, "soul");
    // The first number is the homing time, the second the arrival distance, so a soul within 10 of
    // its target arrives.
    fx->EffectSet(key, "soul", "Setup 0,10");
    EXPECT_TRUE(s->SetParam("DestLink Kestrel#DC_Eye"));
    fx->EffectSet(key, "soul", "Launch (1000,0,0),(0,100,0)");
    s->seen = true;
    // Move is called directly with the origin as target, so the linked eye plays no part in the
    // expected direction. The launch speed of 100 along y turns into 100 along -x.
    EXPECT_TRUE(s->Move(V3D(0, 0, 0), 0.1f));
    EXPECT_NEAR(s->velocity.x, -100, 1e-3f) << "homing time 0: straight at the target, same speed";
    EXPECT_NEAR(s->velocity.y, 0, 1e-3f);

    // With no velocity there is no speed to keep and no direction to normalise; ten steps must
    // leave the position untouched and not turn it into NaN.
    fx->EffectSet(key, "soul", "Launch (500,0,0),(0,0,0)");
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(s->Move(V3D(0, 0, 0), 0.1f));
    EXPECT_FLOAT_EQ(s->position.x, 500) << "no speed: it never moves";

    fx->EffectSet(key, "soul", "Launch (5,0,0),(0,0,-100)");
    // Arriving does not make Move return false; the end is told by the finished flag. The count of
    // 1 also shows that the two launches before this one did not arrive.
    EXPECT_TRUE(s->Move(V3D(0, 0, 0), 0.1f));
    EXPECT_EQ(s->GetArrivals(), 1) << "inside the arrival distance: one arrival";
    EXPECT_TRUE(s->finished);
}

} // namespace
