// The scene code's settings for other subsystems.
#include "Engine3d/Engine/SceneHelpers.h"
#include "GvarTableCheck.h"

#include <gtest/gtest.h>

namespace {

// The expected rows go to CheckGvarTable together; after that one variable is looked up by name
// for its descriptor text, and both camera render hooks must return 0.
TEST(SceneHelperSettings, DeclaredOnceWithTheirDefaults) {
    // Numeric defaults are given as text, and the two vector rows carry nullptr in place of one.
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

} // namespace
