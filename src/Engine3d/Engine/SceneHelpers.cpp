// The scene code's settings for other subsystems, registered before main.
#include "Engine3d/Engine/SceneHelpers.h"

#include "Global/Gvar/Gvar.h"

namespace {

// Ties each named setting to a field of the one SceneSettingVars object, so code that reads the
// struct sees what was set by name.
SceneSettingVars& S = GetSceneSettingVars();
cIGvar RTVegetationGvar("RT_Vegetation", &S.RT_Vegetation, 0, "Init Vegetation (0/1)");
cIGvar RTVegetationCharMovGvar("RT_VegetationCharMov", &S.RT_VegetationCharMov, 0, "Vegetation Char Movement (0/1)");
cFGvar RVegetationSubsurfaceGvar("R_VegetationSubsurface", &S.R_VegetationSubsurface, 0,
                                 "Vegetation Subsurface Level (0...1)");
// The vector fields are arrays and are passed without &, as they already decay to a pointer to
// their first float.
cVGvar VegetationCharPosGvar("VegetationCharPos", S.VegetationCharPos, 0, "Vegetation Char Pos");
cVGvar VegetationCharDirGvar("VegetationCharDir", S.VegetationCharDir, 0, "Vegetation Char Dir");
cIGvar VegetationNoWindGvar("VegetationNoWind", &S.VegetationNoWind, 0, "1=No wind");
cIGvar RTHDRPostFXGvar("RT_HDRPostFX", &S.RT_HDRPostFX, 0, "HDR PostFX (0/1)");
cIGvar RTEagleViewGvar("RT_EagleView", &S.RT_EagleView, 0, "Init EagleView Render target (0/1)");
cIGvar RTDeformationGvar("RT_Deformation", &S.RT_Deformation, 0, "Init Deformation Render target (0/1)");

} // namespace

// The static inside the function is built on the first call, so the reference S above gets a
// constructed object even during static initialisation.
SceneSettingVars& GetSceneSettingVars() {
    static SceneSettingVars v;
    return v;
}

int Camara_InitRender() {
    return 0;
}

int Camara_CleanUpRender() {
    return 0;
}
