// Minimal occlusion sampler (see LightMapSampling.h): no occlusion.
#include "EditorInterface/LightMapSampling.h"

float SampleOcclusion(const V3D&, const V3D&, float, int, float) {
    return 1.0f;
}
