// The render and world settings registered beside the emitters, with the
// four the scene code registers itself: each once, with its type, default
// and description.
#include "Fx/Engine/ParticleSystem/EmitterRenderSettings.h"

#include "Engine3d/Engine/Grass.h"
#include "Engine3d/Engine/SectorTable.h"
#include "GvarTableCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(EmitterRenderSettings, SeventeenSettingsEachRegisteredOnce) {
    // Their readers link them; so does this test.
    EXPECT_EQ(RegisterEmitterRenderSettings(), 13);
    (void)GetSectorVars();
    (void)GetGrassVars();
    // The order matters, because the descriptions further down are matched to these rows by
    // position. Defaults are written as text, for float settings too.
    const GvarRow rows[] = {
        {"RT_DOFAutoFocusMin", GVAR_TYPE_FLOAT, 0, "0"}, {"RT_DOFCollisionEntities", GVAR_TYPE_INT, 0, "1"},
        {"R_CreditsRTarget", GVAR_TYPE_INT, 0, "0"},     {"R_CreditsSizeX", GVAR_TYPE_INT, 0, "512"},
        {"R_CreditsSizeY", GVAR_TYPE_INT, 0, "256"},     {"R_CreditsX", GVAR_TYPE_INT, 0, "0"},
        {"R_CreditsY", GVAR_TYPE_INT, 0, "0"},           {"R_CreditsClear", GVAR_TYPE_INT, 0, "1"},
        {"R_CreditsPhase", GVAR_TYPE_INT, 0, "0"},       {"R_CreditsAlpha", GVAR_TYPE_INT, 0, "0"},
        {"R_SplitScreen", GVAR_TYPE_INT, 0, "0"},        {"R_SplitScreenCamera", GVAR_TYPE_INT, 0, "0"},
        {"R_SplitScreenUpdate", GVAR_TYPE_INT, 0, "0"},  {"R_ShowPortals", GVAR_TYPE_INT, 0, "0"},
        {"R_UsePortals", GVAR_TYPE_INT, 0, "1"},         {"BuildGrassDraw", GVAR_TYPE_INT, 0, "0"},
        {"BuildGrassDrawDist", GVAR_TYPE_FLOAT, 0, "0"},
    };
    CheckGvarTable(rows);
    // Entry i describes rows[i], so a setting added, removed or moved in one table needs the same
    // change in the other. The loop below takes its length from rows and indexes this array with
    // it, so both must have the same number of entries.
    const char* const descriptions[] = {"Depth Of Field Auto Focus Min Distance",
                                        "Depth Of Field Collision Entities",
                                        "Init Credits render target (0/1)",
                                        "Size X of Credits render target (pow2)",
                                        "Size Y of Credits render target (pow2)",
                                        "Position X of Credits render target",
                                        "Position Y of Credits render target",
                                        "Credits render target clear",
                                        "Credits render target phase",
                                        "Credits render target alpha",
                                        "Split Screen",
                                        "Split Screen Camera Index",
                                        "Split Screen Update Target",
                                        "Show portals (0/1/2/3)",
                                        "Use portals (0/1)",
                                        "Build Grass Draw",
                                        "Build Grass Draw Distance"};
    // A name that FindGvar does not find is passed over here, so this loop compares texts and does
    // not itself report an absent setting.
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
        if (cGvar* v = FindGvar(rows[i].name)) {
            // The setting's name is added to the message, since the position alone would not tell
            // which description differs.
            EXPECT_STREQ(v->GetDescriptor(), descriptions[i]) << rows[i].name;
        }
}

} // namespace
