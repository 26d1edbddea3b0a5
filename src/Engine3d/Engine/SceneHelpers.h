// Settings the scene code declares for the render effects, the vegetation
// and the player character, and the camera module's steps in the render
// core's device start and release sequences.
#pragma once

struct SceneSettingVars {
    int RT_Vegetation = 1;
    int RT_VegetationCharMov = 1;
    float R_VegetationSubsurface = 0.8f;
    float VegetationCharPos[4] = {0, 0, 0, 0};
    float VegetationCharDir[4] = {0, 0, 0, 0};
    // Saved configurations and scripts rely on 0 meaning no wind.
    int VegetationNoWind = 0;
    int RT_HDRPostFX = 1;
    int RT_EagleView = 1;
    int RT_Deformation = 1;
};
SceneSettingVars& GetSceneSettingVars();

// Both return 0 and change nothing.
int Camara_InitRender();
int Camara_CleanUpRender();
