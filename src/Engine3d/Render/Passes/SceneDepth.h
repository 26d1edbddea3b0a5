// The scene's depth for the passes that read it (projected decals): the
// G-buffer's depth target, or on a frame without one a target of the same
// kind drawn from the world and the visible models the first time a pass
// asks in a frame.
#pragma once

class CRenderTarget;

namespace RT {

// The target whose texture holds the scene's post-projection depth (1 where
// nothing is drawn) for the current camera, and its depth planes (near, far,
// far / (far - near), near * far / (far - near)); null when there is none.
// Without a G-buffer the depth is drawn now unless this frame's is drawn
// already; the target and the transforms bound before are bound again.
CRenderTarget* SceneDepthTarget(const float** depthPlanes);
// Frees the drawn depth's target and program (the device's objects go).
void ReleaseSceneDepth();

} // namespace RT
