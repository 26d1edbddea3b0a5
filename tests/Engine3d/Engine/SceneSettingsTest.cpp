// The scene graph's configuration variables: names, types, flags, defaults.
#include "Engine3d/Engine/Luz.h"
#include "GvarTableCheck.h"

namespace {

// Lists the scene graph and light variables the test expects, one row each with name, type, flags
// and default, and hands the whole table to one shared check. Defaults are written as text even
// for numeric types, so a float row holds "5", not 5.0f. Only R_Nodo3D_Count carries a flag,
// GV_READONLY; the other rows expect 0.
const GvarRow kRows[] = {
    {"R_SkipAnim", GVAR_TYPE_INT, 0, "0"},       {"R_SkipAnimVis", GVAR_TYPE_INT, 0, "0"},
    {"R_SkipNodeFX", GVAR_TYPE_INT, 0, "0"},     {"R_SkipNodeRot", GVAR_TYPE_INT, 0, "0"},
    {"R_NodeSlerp2", GVAR_TYPE_INT, 0, "1"},     {"R_Nodo3D_Count", GVAR_TYPE_INT, GV_READONLY, "0"},
    {"R_LightAtten", GVAR_TYPE_FLOAT, 0, "5"},   {"R_LightMult", GVAR_TYPE_FLOAT, 0, "1"},
    {"R_LightGamma", GVAR_TYPE_FLOAT, 0, "1"},   {"R_LightDesat", GVAR_TYPE_FLOAT, 0, "0"},
    {"R_LightAmbient", GVAR_TYPE_FLOAT, 0, "0"}, {"R_LightSort", GVAR_TYPE_INT, 0, "12"},
    {"R_LightSortI", GVAR_TYPE_FLOAT, 0, "1"},   {"R_SpotlightAng", GVAR_TYPE_INT, 0, "1"},
    {"R_LightTarget", GVAR_TYPE_INT, 0, "1"},    {"R_LightTrace", GVAR_TYPE_INT, 0, "0"},
    {"R_LightEnaD3D", GVAR_TYPE_INT, 0, "1"},    {"R_LightSector", GVAR_TYPE_INT, 0, "1"},
    {"R_LightAtten2", GVAR_TYPE_INT, 0, "0"},    {"R_LightMult2", GVAR_TYPE_FLOAT, 0, "1"},
    {"R_LightShadows", GVAR_TYPE_INT, 0, "1"},   {"R_LightVisSpot", GVAR_TYPE_INT, 0, "1"},
};

// The call passes no row count, so a row added to or removed from kRows needs no edit here.
TEST(SceneSettings, DeclaredOnceWithTheirDefaults) {
    CheckGvarTable(kRows);
}

} // namespace
