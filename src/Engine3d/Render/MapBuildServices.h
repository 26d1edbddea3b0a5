// What the render passes give the map build: the part of a mesh a light
// reaches (with its nearest and farthest distance from the light), the light
// of the active lights at a point, the multitexture and terrain splits, and
// the light passes' "R_OneLight" and "R_SkipLight" selections.
//
// The triangle mesh, the light and the map part live in the scene layer
// above; this layer only passes them through. The render passes install the
// cut, the sampler and both splits; until then no light reaches anything, no
// point is lit and nothing is split.
#pragma once

#include "Global/Math/Vector.h"

class CLuz;
class CMallaTri;
struct sMapPart;

// A new mesh of the lit part, or null when nothing is reached.
CMallaTri* ComputeLitTriangles(CMallaTri* mesh, CLuz* light, float* nearest, float* farthest);
typedef CMallaTri* (*LitTrianglesHook)(CMallaTri* mesh, CLuz* light, float* nearest, float* farthest);
void SetLitTrianglesHook(LitTrianglesHook hook);

V3D SampleLightAtPoint(const V3D& point);
typedef V3D (*SampleLightHook)(const V3D& point);
void SetSampleLightHook(SampleLightHook hook);
// False when the entry was left as it was.
bool SplitMultitextureMesh(sMapPart* entry);
bool SplitTerrainMesh(sMapPart* entry);
// Both splits are the render passes' (unset: nothing is split).
typedef bool (*SplitMeshHook)(sMapPart* entry);
void SetSplitMultitextureHook(SplitMeshHook hook);
void SetSplitTerrainHook(SplitMeshHook hook);

// The light passes' selections (their settings are registered by the light passes).
struct LightPassSelection {
    int R_OneLight = -1;
    int R_SkipLight = -1;
};
LightPassSelection& GetLightPassSelection();
