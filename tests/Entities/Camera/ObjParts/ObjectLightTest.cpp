// Object lights: effects on the model's light, conversions and grouped writes.
#include "ObjectPartsTestUtil.h"

#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/ModelFXSet.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "Entities/Camera/ObjParts/ObjectLight.h"

#include <algorithm>
#include <cmath>

namespace {

class ObjectLightTest : public ObjPartsTest {
protected:
    void SetUp() override {
        ObjPartsTest::SetUp();
        // These settings are global to all lights, so they return to their defaults before and
        // after each test.
        LightFxVars() = sLightFxVars();
        lamp = MakeObj("Lamp", "Models/Lamp2.m3d");
        light = lamp->GetLights()->GetItem(0);
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // the light without a check.
        ASSERT_NE(light, nullptr);
    }
    void TearDown() override {
        LightFxVars() = sLightFxVars();
        ObjPartsTest::TearDown();
    }
    // Reads the value on the model's light, which a running effect changes. The light's own
    // "Intens" member gives the base value instead, and the torch test relies on that difference.
    float Intensity(int n = 0) {
        float rgb[3], i = 0;
        lamp->GetModel().GetLightColor(n, rgb, &i);
        return i;
    }
    void SetF(const char* name, double v) { ASSERT_TRUE(light->AccessFloat(name, &v, true)) << name; }
    double GetF(const char* name) {
        double v = -1;
        EXPECT_TRUE(light->AccessFloat(name, &v, false)) << name;
        return v;
    }
    // Writes the vector, then overwrites the variables with -1 before reading back, so a read that
    // stores nothing can't pass by returning the input. The result is what scripts read, which for
    // some members is in another unit than what they wrote.
    V3D RoundTrip(const char* name, double x, double y, double z) {
        EXPECT_TRUE(light->AccessVector3(name, &x, &y, &z, true)) << name;
        x = y = z = -1;
        EXPECT_TRUE(light->AccessVector3(name, &x, &y, &z, false)) << name;
        return V3D(float(x), float(y), float(z));
    }
    cObjEntity* lamp = nullptr;
    cObjectLight* light = nullptr;
};

TEST_F(ObjectLightTest, TorchFlickAndWobbleStayInTheirRanges) {
    struct Case {
        const char* what;
        int fx;
        // A zero in the light's own strength or frequency falls back to the global setting: the
        // second case leaves both at 0 and still moves, at the default strength of 0.4. In the
        // first case the global frequency is 0 too, so the light stands still.
        double torchIntens, torchFrequency, globalFrequency;
        float dt;
        float low, high; // bounds as multiples of the base intensity
        bool changes;
    };
    const Case cases[] = {
        {"torch without any frequency", cObjectLight::FX_TORCH, 0, 0, 0, 0.05f, 1.0f, 1.0f, false},
        {"torch at the default strength 0.4", cObjectLight::FX_TORCH, 0, 0, 6.66, 0.05f, 0.6f, 1.4f, true},
        {"torch at strength 1", cObjectLight::FX_TORCH, 1, 10, 6.66, 0.05f, 0.0f, 2.0f, true},
        {"flick draws anew even without time", cObjectLight::FX_FLICK, 0, 0, 6.66, 0.0f, 0.95f, 1.05f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new lamp, so no effect state carries over. The old light goes with its
        // lamp, which is why the pointer is fetched again below.
        lamp->Delete();
        world->Update(0.01f);
        lamp = MakeObj("Lamp", "Models/Lamp2.m3d");
        light = lamp->GetLights()->GetItem(0);
        LightFxVars().TorchFrequency = float(c.globalFrequency);
        SetF("FX_TorchIntens", c.torchIntens);
        SetF("FX_TorchFrequency", c.torchFrequency);
        light->SetFX(c.fx);
        const float base = light->GetBaseIntensity();
        // The bounds are multiples of this base: at strength 0.4 the intensity must stay between
        // 0.6 x 0.8 = 0.48 and 1.4 x 0.8 = 1.12.
        ASSERT_FLOAT_EQ(base, 0.8f);
        float lo = 1e9f, hi = -1e9f, last = Intensity();
        int changed = 0;
        // 400 updates of 0.05 s cover 20 s of torch. The flick case passes a time of 0 and must
        // change all the same.
        for (int i = 0; i < 400; ++i) {
            light->Update(c.dt);
            const float v = Intensity();
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            changed += v != last;
            last = v;
        }
        EXPECT_GE(lo, c.low * base - 1e-4f);
        EXPECT_LE(hi, c.high * base + 1e-4f);
        if (c.changes) {
            // Not all 400 updates have to differ, since two values in a row may happen to be
            // equal.
            EXPECT_GT(changed, 300);
            EXPECT_FLOAT_EQ(float(GetF("Intens")), base) << "scripts read the base while an effect runs";
        } else {
            EXPECT_EQ(changed, 0);
        }
    }
}

TEST_F(ObjectLightTest, WobbleMovesTheModelOnlyWithARadius) {
    // A frequency alone must not move anything: the offset is still exactly zero after a second of
    // updates.
    SetF("FX_MoveFrequency", 2);
    for (int i = 0; i < 20; ++i)
        light->Update(0.05f);
    EXPECT_EQ(lamp->GetModel().GetPivotOffset(), V3D());
    SetF("FX_MoveRadius", 10);
    float most = 0;
    for (int i = 0; i < 40; ++i) {
        light->Update(0.05f);
        const V3D p = lamp->GetModel().GetPivotOffset();
        most = std::max(most, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
    }
    EXPECT_GT(most, 0.0f);
    // The limit is twice the radius of 10 because the curve may swing somewhat outside its points
    // between them.
    EXPECT_LT(most, 20.0f) << "the curve through unit points stays near the radius";
}

TEST_F(ObjectLightTest, ConversionsAndGroupedWrites) {
    V3D c = RoundTrip("Color", 200, 100, 0);
    EXPECT_NEAR(c.x, 200, 0.01);
    EXPECT_NEAR(c.y, 100, 0.01);
    EXPECT_NEAR(c.z, 0, 0.01);
    EXPECT_FLOAT_EQ(Intensity(), 0.8f) << "a colour write keeps the intensity";
    // Only two components are kept, so the third reads back as 0 whatever was written.
    EXPECT_EQ(RoundTrip("ProjUVScroll", 50, 25, 7), V3D(50, 25, 0));
    // Written in degrees but read in radians: 90 comes back as 1.5708 and 180 as 3.1416. Writing a
    // read value straight back would therefore change the rotation.
    const V3D rot = RoundTrip("ModelRot", 90, 0, 180);
    EXPECT_NEAR(rot.x, 1.5707963, 1e-5);
    EXPECT_NEAR(rot.z, 3.1415926, 1e-5);

    // Range and RangeIni are written as a group, so setting one must carry the other's current
    // value along. The cone pair below is tested the same way.
    SetF("Range", 300);
    SetF("RangeIni", 40);
    EXPECT_DOUBLE_EQ(GetF("Range"), 300);
    SetF("ConeOuter", 0.9);
    SetF("ConeInner", 0.3);
    EXPECT_NEAR(GetF("ConeOuter"), 0.9, 1e-6);

    // A value that is not a number is refused and the stored range stays at 300.
    double bad = NAN;
    EXPECT_FALSE(light->AccessFloat("Range", &bad, true));
    EXPECT_DOUBLE_EQ(GetF("Range"), 300);
    // The entity's indexed names reach what the object's own members do not.
    int stencil = 3;
    EXPECT_FALSE(light->AccessInt("StencilMask", &stencil, true));
    EXPECT_TRUE(lamp->AccessInt("LightStencilMask00", &stencil, true));
    const char* text = nullptr;
    EXPECT_TRUE(light->AccessString("Descriptor", &text, false));
}

TEST_F(ObjectLightTest, UnattachedLightsRefuse) {
    // No Attach call is made, so this light has no model behind it; reads and writes both return
    // false.
    cObjectLight loose;
    double v = 1;
    bool on = true;
    EXPECT_FALSE(loose.AccessFloat("Intens", &v, true));
    EXPECT_FALSE(loose.AccessBool("Enable", &on, false));
    loose.SetFX(cObjectLight::FX_TORCH);
    loose.Update(1.0f); // nothing to animate, no crash
}

// The scene graph's light of the sample chest keeps the sets the memory models lack.
struct ChestLightTest : ::testing::Test {
    // As a member it is built before SetUp writes the sample data and destroyed after TearDown, so
    // the models are released while the folder object still exists.
    LooseDataFolder folder;
    void SetUp() override { m3dw::WriteSampleData("."); }
    void TearDown() override { ReleaseAllModels(true); }
};

TEST_F(ChestLightTest, EnvironmentAndBoxConversionsKeepTheirGroups) {
    CModeloHandle h("Models/Props/Chest/Chest.M3D");
    ASSERT_EQ(h.GetLightCount(), 1);
    cObjectLight light;
    light.Attach(0, &h);
    auto roundTrip = [&](const char* name, double x, double y, double z) {
        EXPECT_TRUE(light.AccessVector3(name, &x, &y, &z, true)) << name;
        x = y = z = -1;
        EXPECT_TRUE(light.AccessVector3(name, &x, &y, &z, false)) << name;
        return V3D(float(x), float(y), float(z));
    };
    // The environment colours are written as 0 to 255 but read as 0 to 1, unlike "Color", which
    // reads back in the scale it was written in.
    EXPECT_EQ(roundTrip("EnvDiffuseColor", 255, 0, 0), V3D(1, 0, 0));
    double mult = 2;
    ASSERT_TRUE(light.AccessFloat("EnvSpecularMult", &mult, true));
    // The colour is written between the write and the read of the multiplier, so a write that
    // rebuilt the whole set from defaults would lose the 2.
    EXPECT_EQ(roundTrip("EnvSpecularColor", 0, 255, 0), V3D(0, 1, 0));
    mult = 0;
    light.AccessFloat("EnvSpecularMult", &mult, false);
    EXPECT_DOUBLE_EQ(mult, 2) << "the environment set keeps its other members";
    EXPECT_EQ(roundTrip("EnvDiffuseColor", 255, 0, 0), V3D(1, 0, 0));

    EXPECT_EQ(roundTrip("HBox", 10, 20, 30), V3D(10, 20, 30));
    // HBox holds half extents, so the full box is twice as large on each axis: 10, 20, 30 becomes
    // 20, 40, 60.
    EXPECT_EQ(h.GetLightBoxSize(0), V3D(20, 40, 60));

    // Copying from its own number leaves a switched-off light off.
    h.EnableLight(0, false);
    int index = 0;
    ASSERT_TRUE(light.AccessInt("CopyFromIndex", &index, true));
    light.Update(0.1f);
    EXPECT_FALSE(h.IsLightEnabled(0));
    const char* text = nullptr;
    ASSERT_TRUE(light.AccessString("Descriptor", &text, false));
    EXPECT_STRNE(text, "");
    h.Release(true);
}

// The end colour, stencil group and shadow flags reach the scene graph's
// light, which the light passes read; an intensity write scales both colours.
TEST_F(ChestLightTest, EndColourStencilGroupAndFlagsReachTheLight) {
    CModeloHandle h("Models/Props/Chest/Chest.M3D");
    ASSERT_EQ(h.GetLightCount(), 1);
    // The checks below see later writes through this pointer, so it refers to the light in use and
    // not to a snapshot.
    CLuz* l = h.GetLightCopy(0);
    ASSERT_NE(l, nullptr);
    cObjectLight light;
    light.Attach(0, &h);
    // With the intensity at 1 the stored end colour equals the plain colour, so 51 must arrive as
    // 51 / 255 = 0.2.
    double intens = 1;
    ASSERT_TRUE(light.AccessFloat("Intens", &intens, true));
    double x = 255, y = 51, z = 0;
    ASSERT_TRUE(light.AccessVector3("ColorEnd", &x, &y, &z, true));
    EXPECT_FLOAT_EQ(l->colourEnd[0], 1.0f);
    EXPECT_FLOAT_EQ(l->colourEnd[1], 0.2f);
    intens = 0.5;
    ASSERT_TRUE(light.AccessFloat("Intens", &intens, true));
    // The stored colour is the product with the intensity: 1.0 x 0.5. Green is now 0.1, yet the
    // read below must still give 51.
    EXPECT_FLOAT_EQ(l->colourEnd[0], 0.5f);
    x = y = z = -1;
    ASSERT_TRUE(light.AccessVector3("ColorEnd", &x, &y, &z, false));
    EXPECT_NEAR(y, 51, 0.01) << "scripts read the colour, not its product with the intensity";

    // The group is clamped to 0 to 255, so -3 becomes 0 and 300 becomes 255.
    for (const auto& c : {std::pair<int, int>{4, 4}, {2, 2}, {-3, 0}, {300, 255}}) {
        h.SetLightStencilMask(0, c.first);
        EXPECT_EQ(l->stencilGroup, c.second) << c.first;
    }
    for (const char* flag : {"SelfShadow", "OverShoot"}) {
        bool on = false;
        ASSERT_TRUE(light.AccessBool(flag, &on, true)) << flag;
        // Set to the opposite of what was written, so the check passes only if the read really
        // stores false.
        on = true;
        ASSERT_TRUE(light.AccessBool(flag, &on, false)) << flag;
        EXPECT_FALSE(on) << flag;
    }
    EXPECT_EQ(l->selfShadow, 0);
    EXPECT_EQ(l->overshoot, 0);
    h.Release(true);
}

} // namespace

// The torch and the flicker drive the chest model's first glow: its amount
// stays within 1 - g and 1 + g (g the effect's strength times the glow
// share), and it keeps the material it glows with.
TEST_F(ChestLightTest, TorchAndFlickerDriveTheModelGlow) {
    struct Case {
        const char* what;
        int fx;
        float glowMult;
        float low, high;
    };
    const Case cases[] = {
        {"torch, no glow share: a steady glow", cObjectLight::FX_TORCH, 0.0f, 1.0f, 1.0f},
        {"torch at strength 0.4, share 1", cObjectLight::FX_TORCH, 1.0f, 0.6f, 1.4f},
        {"flicker at 0.3, share 2", cObjectLight::FX_FLICK, 2.0f, 0.4f, 1.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CModeloHandle h("Models/Props/Chest/Chest.M3D");
        ASSERT_TRUE(h.HasModelFX(MODELFX_GLOW_A));
        CModelo* model = h.GetModel();
        ASSERT_NE(model, nullptr);
        // The glow keeps this address, so the material has to stay alive for as long as the loop
        // below updates and reads the glow.
        CMaterial marker;
        // Turning the glow on and off again leaves the model with a known material but no active
        // glow. The light's effect must then bring the glow back with that same material.
        h.SetGlowA(true, 0.5f, &marker);
        h.SetGlowA(false, 0.0f, nullptr);
        EXPECT_EQ(model->GetModelFX(MODELFX_GLOW_A), nullptr) << "off until the light's effect runs";
        LightFxVars() = sLightFxVars();
        // The torch needs a frequency above 0, or its intensity would not change and the glow
        // would have nothing to follow.
        LightFxVars().TorchFrequency = 8.0f;
        LightFxVars().TorchIntensity = 0.4f;
        LightFxVars().FlickIntensity = 0.3f;
        LightFxVars().TorchGlowMult = c.glowMult;
        cObjectLight light;
        light.Attach(0, &h);
        int fx = c.fx;
        ASSERT_TRUE(light.AccessInt("iFX", &fx, true));
        // Both start outside the possible range on the wrong side, so the first amount read
        // replaces them.
        float lo = 10, hi = -10;
        for (int i = 0; i < 200; ++i) {
            light.Update(0.05f);
            // Fetched again after each update, since the glow does not exist before the first one.
            auto* glow = static_cast<CModelFXGlow*>(model->GetModelFX(MODELFX_GLOW_A));
            ASSERT_NE(glow, nullptr);
            EXPECT_EQ(glow->Material, &marker);
            lo = std::min(lo, glow->Amount);
            hi = std::max(hi, glow->Amount);
        }
        // For the flicker, 0.3 x 2 = 0.6 gives the limits 0.4 and 1.6; a share of 0 narrows both
        // to 1.
        EXPECT_GE(lo, c.low - 1e-4f);
        EXPECT_LE(hi, c.high + 1e-4f);
        // The steady case has no span to cover. The others must use at least a tenth of theirs,
        // which is 0.08 for the torch and 0.12 for the flicker.
        if (c.low < c.high) {
            EXPECT_GT(hi - lo, 0.1f * (c.high - c.low)) << "the glow follows the light's changes";
        }
        h.Release(true);
    }
    // This fixture's TearDown doesn't touch the global light settings, so the test puts the
    // defaults back itself.
    LightFxVars() = sLightFxVars();
}
