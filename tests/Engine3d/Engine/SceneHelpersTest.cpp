// The scene code's settings for other subsystems and the vegetation effect's
// wind preset release.
#include "Engine3d/Engine/SceneHelpers.h"
#include "Engine3d/Render/VegetationMesh.h"
#include "Global/Malloc2/Malloc2.h"
#include "GvarTableCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(SceneHelperSettings, DeclaredOnceWithTheirDefaults) {
    const GvarRow rows[] = {
        {"RT_Vegetation", GVAR_TYPE_INT, 0, "1"},
        {"RT_VegetationCharMov", GVAR_TYPE_INT, 0, "1"},
        {"R_VegetationSubsurface", GVAR_TYPE_FLOAT, 0, "0.8"},
        {"VegetationCharPos", GVAR_TYPE_VECTOR, 0, nullptr},
        {"VegetationCharDir", GVAR_TYPE_VECTOR, 0, nullptr},
        {"VegetationNoWind", GVAR_TYPE_INT, 0, "0"},
        {"RT_HDRPostFX", GVAR_TYPE_INT, 0, "1"},
        {"RT_EagleView", GVAR_TYPE_INT, 0, "1"},
        {"RT_Deformation", GVAR_TYPE_INT, 0, "1"},
    };
    CheckGvarTable(rows);
    EXPECT_STREQ(FindGvar("VegetationNoWind")->GetDescriptor(), "1=No wind");
    EXPECT_EQ(Camara_InitRender(), 0);
    EXPECT_EQ(Camara_CleanUpRender(), 0);
}

TEST(VegetationWindPresets, FreedOnceAndTheSlotsCleared) {
    RT::CVegetation v;
    for (int i : {0, 3, 7})
        v.windPresets[i] = MEM_ALLOC(32, MEMORY_TYPE_Unknown);
    EXPECT_TRUE(v.FreeWindPresets());
    for (void* slot : v.windPresets)
        EXPECT_EQ(slot, nullptr);
    EXPECT_TRUE(v.FreeWindPresets()); // nothing left to free
}

} // namespace
