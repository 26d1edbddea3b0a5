// The per-thread published pose (see ModelPose.h).
#include "Engine3d/Engine/animacion/ModelPose.h"

namespace {
thread_local CModelPose* t_pose = nullptr;
}

void PublishPose(CModelPose* pose) {
    t_pose = pose;
}

CModelPose* GetPublishedPose() {
    return t_pose;
}
