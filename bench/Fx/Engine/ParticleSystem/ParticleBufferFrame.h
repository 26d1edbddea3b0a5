// A frame of the particle buffers alone, for benchmarks that drive one
// renderer straight (no particle passes): begun with the scene, ended when
// the device has finished. And their camera: 20 units back, looking along +Z.
#pragma once

#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"

inline void BeginFrame() {
    g_pRenderStateCache->BeginScene();
    ParticleRender_BeginFrame();
}

inline void EndFrame() {
    ParticleRender_EndFrame();
    g_pRenderStateCache->EndScene();
    g_pRenderStateCache->WaitForGpu();
}

inline void SetBackedOffCamera() {
    M4D view, projection;
    view.SetTranslation(V3D(0, 0, 20));
    projection.SetPerspective(1.0f, 1280.0f / 720.0f, 0.1f, 1000.0f);
    SetCameraMatrices(view, projection);
}
