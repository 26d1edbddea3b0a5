// A model's captured pose, as node evaluation reads it.
//
// Once per evaluation the model captures its four animation channels into
// samples (instances, frames split from the players' times, smoothstepped
// weights), caches its placement and rebuilds the base matrix only when that
// placement or the blended root offset changed. Change flags tell what moved;
// 0x40000 lets the model reuse node transforms it prepared before. The pose
// being evaluated is published per thread, so a node sees only the pose its
// own thread published.
#pragma once

#include "Engine3d/Engine/animacion/AnimPlayer.h"
#include "Global/Math/Matrix.h"

#include <cstdint>

class CEscena;
class CNodoR;

// One animation instance of a model.
struct sAnimInstance {
    uint32_t nameHash = 0;
    CAnimPlayer player;
    void* morphKeys = nullptr; // the ten morph keys of a morph animation, kept by the model
    uint8_t morphKey = 0;
    uint8_t repeatsLeft = 0;
    CEscena* scene = nullptr; // holds the animation
};

// One of a model's four animation channels.
struct sAnimChannel {
    sAnimInstance* current = nullptr;
    sAnimInstance* previous = nullptr; // blending out
    float blendWeight = 0.0f;          // of the previous instance, from 1 down to 0
    float weight = 1.0f;
    float targetWeight = 1.0f;
    float weightRate = 1.0f;
    uint8_t morphFrame = 0;
    uint8_t previousMorphFrame = 0;
};

// What a pose captures of its model; the model instance fills it.
struct sPoseSource {
    sAnimChannel channels[4];
    V3D position, rotation, pivot, extraRotation;
    CNodoR* nodeTable = nullptr;
    int nodeCount = 0;
    bool hasLights = false;
    bool hasNodeEffects = false;
};

enum : uint32_t {
    POSE_POSITION = 0x1,
    POSE_ROTATION = 0x2,
    POSE_PIVOT = 0x4,
    POSE_EXTRA_ROTATION = 0x8,
    POSE_ROOT_OFFSET = 0x10,
    POSE_BASE_REBUILT = 0x10000,
    POSE_PREPARED = 0x20000,
    POSE_UNCHANGED = 0x40000,
};

// k²(3 − 2k) with k clamped to [0, 1].
float AnimSmoothstep(float x);

struct sChannelSample {
    sAnimInstance* current = nullptr;  // animation A
    sAnimInstance* previous = nullptr; // animation B, blending out
    int32_t currentFrame = 0;
    float currentFraction = 0.0f;
    int32_t previousFrame = 0;
    float previousFraction = 0.0f;
    float blend = 0.0f;  // weight of B
    float weight = 1.0f; // weight of the whole channel

    void Set(const sAnimChannel* channel);
};

class CModelPose {
public:
    sChannelSample samples[4];
    M4D baseMatrix;
    const sPoseSource* model = nullptr;
    CNodoR* nodeTable = nullptr; // the model's entries, in table order
    int nodeCount = 0;
    uint8_t valid = 0;
    uint8_t prepared = 0;
    uint8_t dirty = 0;
    uint32_t changeFlags = 0;
    uint32_t frameStamp = 0;
    V3D position, rotation, pivot, extraRotation;
    const int* drawList = nullptr; // entry indices, or null for table order
    int drawListCount = 0;
    uint32_t drawListPassMask = 0;
    int drawListCacheIndex = -1;
    uint8_t drawListDirty = 0;
    V3D rootOffset;

    void Reset();
    void Capture(const sPoseSource* model);
    void BuildBaseMatrix();
    void BlendRootOffset();
};

void PublishPose(CModelPose* pose);
CModelPose* GetPublishedPose();

int& R_InvalidateTransformValue();
