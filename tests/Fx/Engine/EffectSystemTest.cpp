/*
 * Drives the effect engine with hand-fed time steps and checks it in three layers: one bare effect
 * and the type names, the pools of the effect system, and model effects acting on a fake model.
 * The system tests share a fixture that creates the engine before a test and destroys it
 * afterwards. The model fixture extends it with a lookup hook, through which the engine turns an
 * entity name into a fake model that records what was set on it. A pool has to be initialised
 * before an effect can begin from it, and commands then reach the effect by key and name.
 */
#include "Fx/Engine/EffectSystem.h"
#include "Fx/Engine/ModelEffects.h"
#include "Global/Gvar/Gvar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace Effects;

namespace {

// Counts the updates the base step makes.
class Counting : public CEffectBase {
public:
    bool Init() override { return true; }
    // std::to_string prints six decimals, so a slot update of 0.25 is recorded as S0.250000. The
    // letter in front keeps the order of slot and frame updates visible in one list.
    bool UpdateStep(float step) override {
        calls.push_back("S" + std::to_string(step));
        return true;
    }
    bool UpdateFrame(float dt) override {
        calls.push_back("F" + std::to_string(dt));
        return true;
    }
    void Release() override {}
    std::vector<std::string> calls;
};

TEST(EffectBase, StepRunsSlotUpdatesBeforeTheFrameUpdateUntilTheLifeTime) {
    Counting e;
    e.Begin(nullptr);
    e.LifeTime = 1.0f;
    // The times are exact binary fractions, so the sums carry no rounding. Two steps of 0.125 fill
    // one slot of 0.25, and the eighth step reaches 1.0, the life time, and returns false.
    e.SlotTimeStep = 0.25f;
    std::vector<bool> results;
    for (int i = 0; i < 8; ++i) {
        // Clearing before the step leaves just the eighth step's calls in the list after the loop.
        e.calls.clear();
        results.push_back(e.Step(0.125f));
        const bool even = (i + 1) % 2 == 0;
        if (i < 7) {
            EXPECT_EQ(e.calls.size(), even ? 2u : 1u) << "step " << i + 1;
        }
        if (even && i < 7) {
            EXPECT_EQ(e.calls[0], "S0.250000");
        }
    }
    EXPECT_EQ(results, std::vector<bool>({true, true, true, true, true, true, true, false}));
    EXPECT_TRUE(e.calls.empty()) << "the last step makes no update";

    Counting once;
    once.Begin(nullptr);
    once.LifeTime = kEffectForever;
    once.SlotTimeStep = 0.25f;
    // One long step is caught up in slots: 1.0 / 0.25 gives four slot updates, followed by a
    // single frame update that gets the whole 1.0.
    EXPECT_TRUE(once.Step(1.0f));
    EXPECT_EQ(once.calls, std::vector<std::string>({"S0.250000", "S0.250000", "S0.250000", "S0.250000", "F1.000000"}));

    Counting never; // a life time nobody set
    never.Begin(nullptr);
    EXPECT_FALSE(never.Step(0.01f));
    EXPECT_TRUE(never.calls.empty());
}

TEST(EffectBase, TypeNamesAreExactAndOutOfRangeNumbersAreNone) {
    // This test runs without the fixture, so it builds the type registry itself and has to destroy
    // it at the end.
    CreateEffectTypeRegistry();
    struct Case {
        const char* name;
        int type;
    } cases[] = {{"EFFECT_PARTICLES", 2}, {"EFFECT_MODELEFFECT", 5}, {"EFFECT_ATTRACTOR", 46},
                 {"effect_particles", 0}, {"EFFECT_PARTICLES ", 0},  {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetEffectTypeByName(c.name), c.type) << c.name;
    // The call is given no buffer size, so the array must have room for the longest name written
    // plus its terminator.
    char buffer[24];
    // 46 is a valid type in the table above, so 47 tests the first number past it.
    for (int type : {0, 47, -1}) {
        WriteEffectTypeName(type, buffer);
        EXPECT_STREQ(buffer, "EFFECT_NONE");
    }
    WriteEffectTypeName(21, buffer);
    EXPECT_STREQ(buffer, "EFFECT_VEINS");
    EXPECT_EQ(CreateEffectByType(0), nullptr);
    EXPECT_EQ(CreateEffectByType(47), nullptr);
    CEffectBase* model = CreateEffectByType(5);
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->GetTypeName(), "EFFECT_MODELEFFECT");
    // The caller owns an effect created by type; no pool takes it back.
    delete model;
    DestroyEffectTypeRegistry();
}

class EffectSystem : public ::testing::Test {
protected:
    void SetUp() override {
        fx = CEffectSystem::CreateInstance();
        fx->Reset();
    }
    void TearDown() override { CEffectSystem::DestroyInstance(); }
    // Not owned through this pointer: DestroyInstance frees the system, and the pointer must not
    // be used after that.
    CEffectSystem* fx = nullptr;
};

// The literal is in two parts because a hex escape takes in as many hex digits as follow. Joined
// up, the F of FP_Rain would be read as part of \xB7.
const char* const kRain = "EFFECT_PARTICLES\xB7" "FP_Rain";

TEST_F(EffectSystem, PoolsHandOutTheirInstancesFirstInFirstOutAndNeverGrowByThemselves) {
    EXPECT_FALSE(fx->BeginEffect(kRain, "a")) << "not initialised";
    fx->InitEffect(kRain, 3, "Rain.ps.xml");
    CEffectBase* first = nullptr;
    for (const char* name : {"a", "A", "b"}) {
        EXPECT_TRUE(fx->BeginEffect(kRain, name)) << name;
        // Remembers the instance behind "a", to recognise it when the pool hands it out again
        // under another name.
        if (!first)
            first = fx->FindByName("a");
    }
    EXPECT_NE(fx->FindByName("a"), fx->FindByName("A")) << "names are case-sensitive";
    EXPECT_FALSE(fx->BeginEffect(kRain, "c")) << "out of pool";
    // The pool of three is full here, so ending "a" leaves its instance as the one waiting, and
    // "c" must get that same pointer.
    EXPECT_TRUE(fx->EndEffect(kRain, "a"));
    EXPECT_TRUE(fx->BeginEffect(kRain, "c"));
    EXPECT_EQ(fx->FindByName("c"), first) << "the only waiting one";
    EXPECT_FALSE(fx->BeginEffect(kRain, "c")) << "duplicated";
    int inUse = 0, waiting = 0, total = 0;
    // The refused begins must leave the counts alone: three in use, none waiting, three in total.
    ASSERT_TRUE(fx->PoolEffect(kRain, &inUse, &waiting, &total));
    EXPECT_EQ(inUse, 3);
    EXPECT_EQ(waiting, 0);
    EXPECT_EQ(total, 3);

    // A pool of size 0 still exists and can be queried, unlike one of an unknown type. Counts the
    // caller doesn't want are passed as null.
    fx->InitEffect("EFFECT_PARTICLES\xB7" "Empty", 0, nullptr);
    EXPECT_TRUE(fx->PoolEffect("EFFECT_PARTICLES\xB7" "Empty", nullptr, &waiting, nullptr));
    EXPECT_EQ(waiting, 0);
    EXPECT_FALSE(fx->BeginEffect("EFFECT_PARTICLES\xB7" "Empty", "d"));
    fx->InitEffect("EFFECT_MADEUP", 2, nullptr);
    EXPECT_FALSE(fx->PoolEffect("EFFECT_MADEUP", nullptr, &waiting, nullptr)) << "an unknown type makes no pool";
}

TEST_F(EffectSystem, EndWithoutANameEndsOnlyTheKeysPoolAndTheLastEffectIsAddressedWithoutOne) {
    fx->InitEffect(kRain, 2, nullptr);
    fx->InitEffect("EFFECT_PARTICLES", 1, nullptr);
    ASSERT_TRUE(fx->BeginEffect("EFFECT_PARTICLES", "other"));
    ASSERT_TRUE(fx->BeginEffect(kRain, ""));
    EXPECT_TRUE(fx->EffectSet(kRain, "", "BirthRate 0,0,1"));
    char key[256] = {};
    ASSERT_TRUE(fx->IsEffect("", key));
    EXPECT_STREQ(key, kRain);
    ASSERT_TRUE(fx->BeginEffect(kRain, "rain"));
    // A null name ends both effects of this pool. Three were live across the two pools, so one
    // remains.
    EXPECT_TRUE(fx->EndEffect(kRain, nullptr));
    EXPECT_EQ(fx->LiveCount(), 1u);
    EXPECT_NE(fx->FindByName("other"), nullptr) << "the default pool's effect stays";
    EXPECT_FALSE(fx->EffectSet(kRain, "", "BirthRate 0,0,2")) << "no last effect after an end";
    EXPECT_FALSE(fx->EndEffect(kRain, "rain")) << "not found";
    // A key ending in the separator selects the default pool.
    EXPECT_TRUE(fx->EffectSet("EFFECT_PARTICLES\xB7", "other", "Hide"));
    // The log must hold Hide alone, which shows that the BirthRate commands sent under the other
    // key did not land here.
    auto* other = dynamic_cast<CEffectCommandLog*>(fx->FindByName("other"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->commands, std::vector<std::string>({"Hide"}));
}

TEST_F(EffectSystem, UpdateSwitchAndLevelEnd) {
    fx->InitEffect(kRain, 1, nullptr);
    ASSERT_TRUE(fx->BeginEffect(kRain, "rain"));
    {
        cGvar* update = FindGvar("fx_update");
        ASSERT_NE(update, nullptr);
        static_cast<cIGvar*>(update)->SetValue(0);
        fx->UpdateAll(1.0f);
        float t = -1;
        EXPECT_FALSE(fx->EffectGetFrameTime(kRain, "rain", &t)) << "switched off";
        EXPECT_FALSE(fx->BeginEffect(kRain, "more"));
        static_cast<cIGvar*>(update)->SetValue(1);
        fx->UpdateAll(0.5f);
        // The 1.0 passed while the switch was off is dropped, not made up later: the time is 0.5,
        // not 1.5.
        ASSERT_TRUE(fx->EffectGetFrameTime(kRain, "rain", &t));
        EXPECT_FLOAT_EQ(t, 0.5f) << "no time passed while off";
    }
    fx->EndLevel();
    EXPECT_FALSE(fx->IsEnabled());
    EXPECT_EQ(fx->LiveCount(), 0u);
    fx->Reset();
    EXPECT_FALSE(fx->BeginEffect(kRain, "rain")) << "a pool made outside the preload phase goes at level end";
}

// Records what the model effects set on a model.
class FakeModel : public IModelFXTarget {
public:
    void Show() override { shown = true; }
    void Hide() override { shown = false; }
    // The address of the member serves as the material handle, so a test can tell that the handle
    // came from this very model.
    void* FindMaterial(const char* name) override { return std::strcmp(name, "Clasp") == 0 ? &material : nullptr; }
    void SetPhantom(bool on, float amount) override { Set("Phantom", on, amount); }
    void SetDisolve(bool on, float amount) override { Set("Disolve", on, amount); }
    void SetBurn(bool on, float amount, uint32_t rgb) override {
        Set("Burn", on, amount);
        colour = rgb;
    }
    void SetGlowA(bool on, float amount, void* m) override {
        Set("Glow_A", on, amount);
        usedMaterial = m;
    }
    void SetGlowB(bool on, float amount, void*) override { Set("Glow_B", on, amount); }
    void SetDualMap(bool on, float amount) override { Set("DualMap", on, amount); }
    void SetAnimMat(bool on, float position) override { Set("AnimMat", on, position); }
    void SetSilhouette(bool on, uint32_t rgb, void*) override {
        // This setter carries no amount, so 0 is recorded. Blend and Selected do the same, which
        // is why their expected value is 0.
        Set("Silhouette", on, 0);
        colour = rgb;
    }
    void SetBlend(bool on, uint32_t argb) override {
        Set("Blend", on, 0);
        colour = argb;
    }
    void SetSelected(bool on, uint32_t argb) override {
        Set("Selected", on, 0);
        colour = argb;
    }
    void Set(const char* kind, bool on, float v) {
        // The parameter hides the map of the same name, so this-> is needed to reach the map.
        this->on[kind] = on;
        value[kind] = v;
    }
    bool shown = true;
    int material = 0;
    void* usedMaterial = nullptr;
    // Shared by the setters that take a colour; the last call wins.
    uint32_t colour = 0;
    std::map<std::string, bool> on;
    std::map<std::string, float> value;
};

// FindModel is a free function and reaches the running test's models through this pointer. It must
// be set before the hook can be called.
std::map<std::string, FakeModel>* g_models = nullptr;

IModelFXTarget* FindModel(const char* name) {
    // Uses find because operator[] would create a model for an unknown name. The returned pointer
    // stays valid until that entry is erased, since std::map doesn't move its nodes.
    auto it = g_models->find(name);
    return it == g_models->end() ? nullptr : &it->second;
}

class ModelEffect : public EffectSystem {
protected:
    void SetUp() override {
        EffectSystem::SetUp();
        g_models = &models;
        models["Chest"];
        GetModelEffectHooks().entityModel = FindModel;
        fx->InitEffect(kKey, 2, nullptr);
    }
    void TearDown() override {
        // The system goes first, while the hook and the models still exist, so effects live at
        // that moment can still look up their target.
        EffectSystem::TearDown();
        GetModelEffectHooks() = ModelEffectHooks();
        g_models = nullptr;
    }
    // The effect name is fixed, so the previous effect must have ended or the begin is refused as
    // a duplicate. A failed ASSERT leaves this helper but not the calling test.
    void Start(const char* life, std::vector<const char*> commands) {
        ASSERT_TRUE(fx->BeginEffect(kKey, "fx", life));
        for (const char* c : commands)
            fx->EffectSet(kKey, "fx", c);
    }
    static constexpr const char* kKey = "EFFECT_MODELEFFECT\xB7" "Dissolve";
    std::map<std::string, FakeModel> models;
};

TEST_F(ModelEffect, ARampDissolvesTheModelOverASecondThenHoldsAndTheFadeDecidesTheEnd) {
    struct Case {
        const char* fade;
        bool onAtEnd;
        float valueAtEnd;
        bool shownAtEnd;
    } cases[] = {{"FadeIn", false, 0, true}, {"FadeOut", false, 0, false}, {"FadeNull", true, 1, true}};
    for (const Case& c : cases) {
        // Erasing and inserting again gives each case a fresh model with no flags left from the
        // one before.
        models.erase("Chest");
        FakeModel& chest = models["Chest"];
        // The ramp is a point count followed by time,value pairs. Updates bring the effect to 0.5,
        // where the value is 0.5, then to 1.5 and 2.5, where the last value 1 holds, and to 3.5,
        // past the life time of 3.
        Start("3", {"EntityName Chest", "RenderEffect 2", "ValueRamp 2 0,0 1,1", c.fade});
        fx->UpdateAll(0.5f);
        EXPECT_TRUE(chest.on["Disolve"]) << c.fade;
        EXPECT_FLOAT_EQ(chest.value["Disolve"], 0.5f) << c.fade;
        fx->UpdateAll(1.0f);
        EXPECT_FLOAT_EQ(chest.value["Disolve"], 1.0f) << c.fade;
        fx->UpdateAll(1.0f);
        EXPECT_TRUE(fx->IsEffectLive("fx")) << "held until its time";
        fx->UpdateAll(1.0f);
        EXPECT_FALSE(fx->IsEffectLive("fx")) << c.fade;
        EXPECT_EQ(chest.on["Disolve"], c.onAtEnd) << c.fade;
        EXPECT_FLOAT_EQ(chest.value["Disolve"], c.valueAtEnd) << c.fade;
        EXPECT_EQ(chest.shown, c.shownAtEnd) << c.fade;
    }
}

TEST_F(ModelEffect, KindsDriveTheirSettersWithTheRampValue) {
    // The one-point ramp holds 0.5. Blend puts it in the alpha byte, 0.5 x 255 = 127 or 0x7F, over
    // white. Selected scales the default colour instead: FF, 99, 4C become 7F, 4C, 26.
    struct Case {
        const char* kind;
        const char* setter;
        float value;
        uint32_t colour;
    } cases[] = {
        {"RenderEffect 1", "Phantom", 0.5f, 0},
        {"RenderEffect 3", "Disolve", 0.375f, 0xFF994C}, // (0.5 - 0.2) x 1.25; burn with the default colour
        {"RenderEffect 4", "Burn", 1.0f, 0xFF994C},
        {"RenderEffect 5", "Glow_A", 0.5f, 0},
        {"RenderEffect 8", "AnimMat", 0.5f, 0},
        {"RenderEffect 10", "Blend", 0, 0x7FFFFFFF},
        {"RenderEffect 12", "Selected", 0, 0x7F4C26},
    };
    for (const Case& c : cases) {
        models.erase("Chest");
        FakeModel& chest = models["Chest"];
        Start("10", {"EntityName Chest", c.kind, "ValueRamp 1 0,0.5", "MaterialName Clasp"});
        fx->UpdateAll(0.1f);
        EXPECT_TRUE(chest.on[c.setter]) << c.kind;
        EXPECT_FLOAT_EQ(chest.value[c.setter], c.value) << c.kind;
        EXPECT_EQ(chest.colour, c.colour) << c.kind;
        if (std::strcmp(c.setter, "Glow_A") == 0) {
            EXPECT_EQ(chest.usedMaterial, &chest.material);
        }
        // The life time of 10 is far from over, so the effect is ended by hand. This also frees
        // its name for the next case, and happens while the model still exists.
        fx->EndEffect(kKey, "fx");
        EXPECT_FALSE(chest.on[c.setter]) << c.kind << " is switched off at the end";
    }
}

TEST_F(ModelEffect, ATargetThatIsMissingOrGoesEndsTheEffect) {
    Start(nullptr, {"EntityName Chest", "RenderEffect 2"});
    fx->UpdateAll(0.01f);
    EXPECT_FALSE(fx->IsEffectLive("fx")) << "no time given: life time 0";

    Start("5", {"EntityName Chest", "EntityName Nobody", "RenderEffect 2", "ValueRamp 1 0,0.7"});
    fx->UpdateAll(0.1f);
    EXPECT_FLOAT_EQ(models["Chest"].value["Disolve"], 0.7f) << "an unknown name keeps the old target";
    // Nothing announces that the model has gone; the effect can learn of it through the lookup
    // hook, and the next update must end it.
    models.erase("Chest");
    fx->UpdateAll(0.1f);
    EXPECT_FALSE(fx->IsEffectLive("fx"));

    // The ramp announces nine points and supplies four, so a count larger than the list has to be
    // coped with as well.
    Start("5", {"RenderEffect 2", "ValueRamp 9 0,0.2 1,0.4 2,0.6 3,0.8", "FadeIn"});
    fx->UpdateAll(0.1f);
    EXPECT_FALSE(fx->IsEffectLive("fx")) << "no target named";
}

} // namespace
