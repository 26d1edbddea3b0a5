// The model-effect set: the settings mask, the records and the kind names.
#include "Engine3d/Render/ModelFXSet.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"

#include <gtest/gtest.h>

// Follows the settings to the model-effect records: ReadModelFXMask turns the keys of an ini
// section into bits, Init makes one record per known bit, and SetEnabled switches on only those
// that exist. Glow_A gives bit 6 and Phantom bit 9, hence the mask 0x240. The later tests cover
// starting values and the lookup between names and kinds.
TEST(ModelFXSet, SettingsMaskMakesOneRecordPerYesKey) {
    CIniFile ini;
    ini.SetString("ModelFX", "Glow_A", "YES");
    ini.SetString("ModelFX", "Phantom", "YES");
    ini.SetString("ModelFX", "Burn", "NO");
    ini.SetString("ModelFX", "Focus", "perhaps");
    const uint32_t mask = ReadModelFXMask(&ini);
    EXPECT_EQ(mask, 0x240u);
    CIniFile none;
    EXPECT_EQ(ReadModelFXMask(&none), 0u);

    CModelFXSet set;
    // Bits 0 and 12 lie just outside the kinds 1 to 11, so Init has to ignore both.
    set.Init(mask | 1u | (1u << 12));
    ASSERT_NE(set.Get(6), nullptr);
    ASSERT_NE(set.Get(9), nullptr);
    EXPECT_EQ(set.Get(6)->GetType(), 6);
    EXPECT_STREQ(set.Get(9)->GetTypeName(), "MODELFX_PHANTOM");
    EXPECT_EQ(set.Get(7), nullptr);
    EXPECT_EQ(set.Get(0), nullptr); // bit 0 makes nothing
    EXPECT_EQ(set.Get(12), nullptr);
    EXPECT_EQ(set.Get(-1), nullptr);
    // Init makes the records but leaves them switched off; enabling is a separate step.
    EXPECT_EQ(set.enableMask, 0u);
    // Initial values of the records.
    auto* phantom = static_cast<CModelFXPhantom*>(set.Get(9));
    EXPECT_EQ(phantom->Amount, 0.0f);
    EXPECT_EQ(phantom->Extrude[0], 0.0f);
    auto* glow = static_cast<CModelFXGlow*>(set.Get(6));
    EXPECT_EQ(glow->Material, nullptr);

    set.SetEnabled(6, true);
    set.SetEnabled(7, true); // not available: nothing changes
    EXPECT_EQ(set.enableMask, 0x40u);

    set.Release();
    EXPECT_EQ(set.mask, 0u);
    EXPECT_EQ(set.enableMask, 0u);
    for (int k = 0; k < MODELFX_KINDS; ++k)
        EXPECT_EQ(set.Get(k), nullptr) << k;
}

TEST(ModelFXSet, RecordsStartWithTheirInitialValues) {
    CModelFXSet set;
    // 0xFFE sets bits 1 to 11, so each Get(k) in the closing loop has a record to dereference.
    set.Init(0xFFEu);
    auto* dual = static_cast<CModelFXDualMap*>(set.Get(MODELFX_DUALMAP));
    ASSERT_NE(dual, nullptr);
    EXPECT_EQ(dual->Value1, 1.0f);
    EXPECT_EQ(dual->Value2, 1.0f);
    auto* selected = static_cast<CModelFXSelected*>(set.Get(MODELFX_SELECTED));
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(std::vector<float>(selected->Params, selected->Params + 4), std::vector<float>({1.0f, 8.0f, 2.0f, 2.5f}));
    CModelFX base;
    EXPECT_STREQ(base.GetTypeName(), "MODELFX_NONE");
    for (int k = 1; k < MODELFX_KINDS; ++k)
        EXPECT_EQ(set.Get(k)->GetType(), k);
}

TEST(ModelFXSet, NamesAndKindsConvertBothWays) {
    // Kind 0 is left out: it has no name and is the answer for an unknown one.
    for (int k = 1; k < MODELFX_KINDS; ++k)
        EXPECT_EQ(GetModelFXType(GetModelFXName(k)), k);
    EXPECT_EQ(GetModelFXType("glow_a"), 6);
    // The whole name has to match: case is ignored, but a prefix of Glow_A finds nothing.
    EXPECT_EQ(GetModelFXType("Glow"), 0);
    EXPECT_EQ(GetModelFXType(nullptr), 0);
    EXPECT_EQ(GetModelFXName(0), nullptr);
    EXPECT_EQ(GetModelFXName(12), nullptr);
    EXPECT_EQ(GetModelFXName(-3), nullptr);
}
