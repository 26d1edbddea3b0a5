// Ambient occlusion baked from the static map collision.
//
// One sampler casts rays from a surface point into the hemisphere around its
// normal and answers their mean occlusion (0 open, 1 closed); the rays run on
// the "CheckLine_Thread" workers and the calling thread. The map build's pass
// samples every distinct corner (position and normal) of its parts once and
// keeps the result in the corner's channel 1. The sampler's inputs are
// program-wide, so one sampling runs at a time, from the main thread.
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>

class CMapPartList;
class CSuelo;

constexpr int kOcclusionSamples = 1000;

// The mean occlusion of rays rays (cut to kOcclusionSamples; 0 for none)
// from a sphere of radius offset touching point, each length long, against
// the given map collision (null: the running level's; without one every ray
// misses).
float SampleAmbientOcclusion(const V3D& point, const V3D& normal, float offset, int rays, float length,
                             CSuelo* collision = nullptr);
// One ray of the sampling in progress; its index's sample only.
void AmbientOcclusionRayJob(int sample);
// The rays the sampler has cast since the program started.
uint32_t AmbientOcclusionRayCount();

// The map build's pass, with the map-build settings ("numrays", "distrays",
// "resolution"). Logs "time (ao): N ms".
void LoadSceneAmbientOcclusion(CMapPartList* parts);
// The same with explicit settings and collision (null: the running level's).
void LoadSceneAmbientOcclusion(CMapPartList* parts, bool moreRays, float distance, float resolution,
                               CSuelo* collision);

// The corner key: position and normal as "%f %f %f %f %f %f".
void AmbientOcclusionCornerKey(const V3D& position, const V3D& normal, char* out, int size);
// A triangle's sampling offset: its longest edge times resolution within 20..100.
float AmbientOcclusionOffset(const V3D& a, const V3D& b, const V3D& c, float resolution);

// The map build's pass and ray counter, and the model handle's occlusion
// query, installed into the layers below.
void InstallAmbientOcclusionHooks();
