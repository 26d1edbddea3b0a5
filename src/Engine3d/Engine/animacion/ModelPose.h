// A model's captured pose, as node evaluation reads it.
//
// Minimal until the animation player is built: the four channel samples, the
// base matrix and the model's node table are plain fields that the model (or
// a test) fills; an animation instance is only its animation scene. The pose
// being evaluated is published per thread, so a node sees only the pose its
// own thread published.
#pragma once

#include "Global/Math/Matrix.h"

#include <cstdint>

class CEscena;
class CNodoR;

struct sAnimInstance {
    CEscena* scene = nullptr; // holds the animation
};

struct sChannelSample {
    sAnimInstance* current = nullptr;  // animation A
    sAnimInstance* previous = nullptr; // animation B, blending out
    int32_t currentFrame = 0;
    float currentFraction = 0.0f;
    int32_t previousFrame = 0;
    float previousFraction = 0.0f;
    float blend = 0.0f;  // weight of B
    float weight = 1.0f; // weight of the whole channel
};

class CModelPose {
public:
    sChannelSample samples[4];
    M4D baseMatrix;
    CNodoR* nodeTable = nullptr; // the model's entries, in table order
    int nodeCount = 0;
    const int* drawList = nullptr; // entry indices, or null for table order
    int drawListCount = 0;
};

void PublishPose(CModelPose* pose);
CModelPose* GetPublishedPose();
