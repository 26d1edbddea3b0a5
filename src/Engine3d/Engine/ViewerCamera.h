// The viewer tool's camera and its file "camera.set".
//
// The file holds the camera's placement as nine little-endian floats: the
// angles, the position and the target (36
// bytes). It lives in the user's state folder and is written atomically; a
// file that does not open or is shorter than 36 bytes changes nothing.
// Nothing in the game creates the viewer camera; the viewer tool does.
#pragma once

#include "Global/Math/Vector.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CModelCamera;

struct ViewerCameraVars {
    int ViewerCameraLoad = 0;
    int ViewerCameraSave = 0;
    int ViewerCameraMap = 0;
    int ViewerCameraAnim = 0;
};
ViewerCameraVars& GetViewerCameraVars();

// What the viewer camera needs of the world above the scene graph.
struct ViewerCameraHooks {
    // Attaches the camera to the node "D_Cam-Composite", "Camera_01" or
    // "Camera01" of the model of the entity "ViewerModel"; false when none.
    bool (*attachToViewerModel)(CModelCamera* camera) = nullptr;
    void (*detach)(CModelCamera* camera) = nullptr;
};
ViewerCameraHooks& GetViewerCameraHooks();

constexpr size_t kCameraFileSize = 36;
// The 36 bytes of a placement; the reverse reads them and fails on fewer.
void WriteCameraPlacement(const CModelCamera& camera, uint8_t out[kCameraFileSize]);
bool ReadCameraPlacement(const uint8_t* data, size_t size, CModelCamera* camera);

// The full path of the camera file in the user's state folder ("camera.set",
// or "camera_<map name>.set" with ViewerCameraMap), lower-cased; empty when
// the folder cannot be made or the name is not a plain file name.
std::string ViewerCameraPath();
// save: write and log "Camera saved: %s"; restore: read and log
// "Camera restored: %s". False when nothing was written or read.
bool ViewerCameraFile(CModelCamera* camera, bool save);

void CreateViewerCamera();
void ReleaseViewerCamera();
CModelCamera* GetViewerCamera();
