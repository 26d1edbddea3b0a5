// Pose capture (see ModelPose.h). Placement comparisons are exact: any
// difference, a NaN included, counts as a change.
#include "Engine3d/Engine/animacion/ModelPose.h"

#include "Engine3d/Render/RenderDevice.h"
#include "Global/Gvar/Gvar.h"

#include <cmath>

// Turns a model's placement and animation channels into the pose that node evaluation reads, and
// decides whether node transforms prepared earlier may be reused. Capture drives it: it samples
// the channels, blends the root offset, compares the placement with the cached one, then rebuilds
// the base matrix if needed. PublishPose stores only a pointer for the calling thread, so the pose
// must outlive its use there. The debug value is a function-local static, so it exists before the
// variable below binds to it.
int& R_InvalidateTransformValue() {
    static int value = 0;
    return value;
}

namespace {
thread_local CModelPose* t_pose = nullptr;
cIGvar R_InvalidateTransform("R_InvalidateTransform", &R_InvalidateTransformValue(), 0,
                             "Force invalidate transform (0/1)");

bool Same(const V3D& a, const V3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Truncates toward zero: 2.75 gives frame 2 and fraction 0.75, -1.25 gives -1 and -0.25. The
// negated test also catches NaN, and the limit keeps the cast within int32_t.
void SplitTime(const sAnimInstance* instance, int32_t* frame, float* fraction) {
    *frame = 0;
    *fraction = 0.0f;
    if (!instance)
        return;
    float t = instance->player.time;
    if (!(std::fabs(t) < 1.0e9f))
        return;
    *frame = int32_t(t);
    *fraction = t - float(*frame);
}
} // namespace

void PublishPose(CModelPose* pose) {
    t_pose = pose;
}

CModelPose* GetPublishedPose() {
    return t_pose;
}

float AnimSmoothstep(float x) {
    float k = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
    return k * k * (3.0f - 2.0f * k);
}

void sChannelSample::Set(const sAnimChannel* channel) {
    *this = sChannelSample();
    // Without a current instance the defaults stay (blend 0, weight 1), even if a previous one is
    // set.
    if (!channel || !channel->current)
        return;
    current = channel->current;
    previous = channel->previous;
    SplitTime(current, &currentFrame, &currentFraction);
    SplitTime(previous, &previousFrame, &previousFraction);
    blend = AnimSmoothstep(channel->blendWeight);
    weight = channel->weight <= 0.0f ? 0.0f : AnimSmoothstep(channel->weight);
}

void CModelPose::Reset() {
    for (sChannelSample& s : samples)
        s = sChannelSample();
    baseMatrix.SetIdentity();
    position = rotation = pivot = extraRotation = rootOffset = V3D();
    changeFlags = frameStamp = 0;
    valid = prepared = dirty = 0;
    drawListDirty = 0;
    drawListCacheIndex = -1;
}

void CModelPose::BlendRootOffset() {
    rootOffset = V3D();
    const sChannelSample& s = samples[0];
    if (!s.current)
        return;
    rootOffset = s.current->player.rootOffset;
    // The blend is the previous instance's share: a raw blendWeight of 0.25 smooths to 0.15625,
    // leaving 0.84375 for the current one.
    if (s.previous)
        rootOffset = s.blend * s.previous->player.rootOffset + (1.0f - s.blend) * rootOffset;
}

void CModelPose::BuildBaseMatrix() {
    baseMatrix.SetIdentity();
    baseMatrix.SetTranslation(rootOffset + pivot);
    M4DFromEuler(&baseMatrix, extraRotation);
    M4DFromEuler(&baseMatrix, rotation);
    // Added after both rotations, so position stays out of the matrix they work on.
    baseMatrix.SetTranslation(baseMatrix.GetTranslation() + position);
}

void CModelPose::Capture(const sPoseSource* source) {
    model = source;
    nodeTable = source ? source->nodeTable : nullptr;
    nodeCount = source ? source->nodeCount : 0;
    changeFlags = 0;
    frameStamp = RenderFrameCounter();
    for (int i = 0; i < 4; ++i) {
        const sAnimChannel* ch = source ? &source->channels[i] : nullptr;
        if (ch && ch->current) {
            samples[i].Set(ch);
            // A playing channel rules out reuse for this capture, even when the placement is
            // unchanged.
            prepared = 0;
        } else {
            samples[i].Set(nullptr);
        }
    }
    // Must be saved first, because BlendRootOffset overwrites the member compared below.
    V3D previousOffset = rootOffset;
    BlendRootOffset();
    if (source) {
        if (!Same(source->position, position))
            changeFlags |= POSE_POSITION;
        if (!Same(source->rotation, rotation))
            changeFlags |= POSE_ROTATION;
        if (!Same(source->pivot, pivot))
            changeFlags |= POSE_PIVOT;
        if (!Same(source->extraRotation, extraRotation))
            changeFlags |= POSE_EXTRA_ROTATION;
    }
    if (!Same(rootOffset, previousOffset))
        changeFlags |= POSE_ROOT_OFFSET;
    // After Reset, valid is 0, so the first capture builds the matrix even if nothing differs.
    if (!valid || changeFlags) {
        if (source) {
            position = source->position;
            rotation = source->rotation;
            pivot = source->pivot;
            extraRotation = source->extraRotation;
        }
        BuildBaseMatrix();
        changeFlags |= POSE_BASE_REBUILT;
        valid = 1;
        prepared = 0;
    }
    bool effects = source && (source->hasLights || source->hasNodeEffects);
    // Reuse needs transforms still marked prepared, no dirty mark, no lights or node effects, and
    // the debug value at 0.
    if (prepared && !dirty && !effects && R_InvalidateTransformValue() == 0) {
        changeFlags |= POSE_UNCHANGED;
    } else {
        prepared = 0;
        dirty = 0;
    }
}
