// The viewer camera: made from the level's camera, kept in "camera.set".
//
// The file is the user's: it is read bounded (exactly the 36 bytes of a
// placement, less is refused with a log line) and replaced atomically.
#include "Engine3d/Engine/ViewerCamera.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "Global/ByteOrder.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/userfs/UserFolders.h"

#include <cctype>
#include <cstdio>

namespace {

// Keeps a single viewer camera and carries its placement from one run to the next in a small file.
// CreateViewerCamera copies an existing camera, then lets the saved file and the viewer model's
// hook act on it, in that order. ReleaseViewerCamera saves it, takes it away from its users and
// deletes it. ViewerCameraFile serves both directions, with WriteCameraPlacement and
// ReadCameraPlacement fixing the byte layout.
ViewerCameraVars& VV = GetViewerCameraVars();
// Holds the struct's initial values, passed to the registrations beside the live ones.
ViewerCameraVars VVD;
cIGvar ViewerCameraLoadGvar("ViewerCameraLoad", &VV.ViewerCameraLoad, &VVD.ViewerCameraLoad, 0,
                            "Viewer camera: restore from camera.set (0/1)");
cIGvar ViewerCameraSaveGvar("ViewerCameraSave", &VV.ViewerCameraSave, &VVD.ViewerCameraSave, 0,
                            "Viewer camera: save to camera.set (0/1)");
cIGvar ViewerCameraMapGvar("ViewerCameraMap", &VV.ViewerCameraMap, &VVD.ViewerCameraMap, 0,
                           "Viewer camera: one file per map (0/1)");
cIGvar ViewerCameraAnimGvar("ViewerCameraAnim", &VV.ViewerCameraAnim, &VVD.ViewerCameraAnim, 0,
                            "Viewer camera: take the ViewerModel's camera (0/1)");

// Owned here and null outside Create and Release. Pointers handed out by GetViewerCamera dangle
// once ReleaseViewerCamera has run.
CModelCamera* g_camera = nullptr;

void StoreVector(uint8_t* at, const V3D& v) {
    StoreLEFloat(at, v.x);
    StoreLEFloat(at + 4, v.y);
    StoreLEFloat(at + 8, v.z);
}

V3D LoadVector(const uint8_t* at) {
    return V3D(LoadLEFloat(at), LoadLEFloat(at + 4), LoadLEFloat(at + 8));
}

} // namespace

ViewerCameraVars& GetViewerCameraVars() {
    static ViewerCameraVars v;
    return v;
}

ViewerCameraHooks& GetViewerCameraHooks() {
    static ViewerCameraHooks hooks;
    return hooks;
}

// Three vectors of 12 bytes each at 0, 12 and 24 make up the 36. A change of layout must also be
// made in ReadCameraPlacement and kCameraFileSize.
void WriteCameraPlacement(const CModelCamera& camera, uint8_t out[kCameraFileSize]) {
    StoreVector(out, camera.angles);
    StoreVector(out + 12, camera.position);
    StoreVector(out + 24, camera.target);
}

bool ReadCameraPlacement(const uint8_t* data, size_t size, CModelCamera* camera) {
    // The size is tested before the first assignment, so short data leaves the camera as it was
    // rather than half replaced.
    if (!data || !camera || size < kCameraFileSize)
        return false;
    camera->angles = LoadVector(data);
    camera->position = LoadVector(data + 12);
    camera->target = LoadVector(data + 24);
    return true;
}

std::string ViewerCameraPath() {
    char name[260] = "camera.set";
    if (VV.ViewerCameraMap) {
        const char* map = GetMapDirectory();
        ExpandFileNameTemplate(name, map ? map : "", "camera_&N.set", int(sizeof(name)));
    }
    // The cast matters: tolower is undefined for negative values, which a plain char can hold for
    // non-ASCII letters.
    for (char* p = name; *p; ++p)
        *p = char(std::tolower(static_cast<unsigned char>(*p)));
    // The map directory can shape the name, so it is checked before being joined to the folder.
    // The empty result makes ViewerCameraFile return false.
    if (!IsPlainFileName(name)) {
        DebugPrintf("WARNING : viewer camera file name refused: %s\n", name);
        return std::string();
    }
    std::string folder = GetGameUserFolder(GetUserStateDir(), true);
    if (folder.empty())
        return std::string();
    return folder + "/" + name;
}

bool ViewerCameraFile(CModelCamera* camera, bool save) {
    if (!camera)
        return false;
    std::string path = ViewerCameraPath();
    if (path.empty())
        return false;
    uint8_t bytes[kCameraFileSize];
    if (save) {
        WriteCameraPlacement(*camera, bytes);
        if (!WriteFileAtomic(path, bytes, sizeof(bytes)))
            return false;
        DebugPrintf("Camera saved: %s\n", path.c_str());
        return true;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    // With an item size of 1 the result is a byte count. After a short read the tail of the buffer
    // is unset, but ReadCameraPlacement refuses it by size before looking at it.
    size_t got = std::fread(bytes, 1, sizeof(bytes), f);
    std::fclose(f);
    if (!ReadCameraPlacement(bytes, got, camera)) {
        DebugPrintf("WARNING : %s: %zu bytes, a camera needs %zu; not restored\n", path.c_str(), got, kCameraFileSize);
        return false;
    }
    DebugPrintf("Camera restored: %s\n", path.c_str());
    return true;
}

void CreateViewerCamera() {
    // A later call keeps the existing camera and its placement and runs only the attachment step
    // below.
    if (!g_camera) {
        g_camera = new CModelCamera;
        CMundo* world = GetWorld3D();
        CModelCamera* from = world && world->GetCamera() ? world->GetCamera() : GetActiveCamera();
        // Copies the whole camera; the file then replaces only angles, position and target. If the
        // restore fails, the copied placement stands.
        if (from)
            *g_camera = *from;
        if (VV.ViewerCameraLoad)
            ViewerCameraFile(g_camera, false);
    }
    if (VV.ViewerCameraAnim) {
        ViewerCameraHooks& h = GetViewerCameraHooks();
        // The camera becomes active only if the hook could attach it. With a detach hook set, the
        // attachment does not outlast this call.
        if (h.attachToViewerModel && h.attachToViewerModel(g_camera)) {
            SetActiveCamera(g_camera);
            if (h.detach)
                h.detach(g_camera);
        }
    }
}

void ReleaseViewerCamera() {
    if (!g_camera)
        return;
    // Saving needs the live object, so it comes first. The active camera and the world must both
    // let go of the pointer before the delete, or they would keep a dangling one.
    if (VV.ViewerCameraSave)
        ViewerCameraFile(g_camera, true);
    if (GetActiveCamera() == g_camera)
        SetActiveCamera(nullptr);
    CMundo* world = GetWorld3D();
    if (world && world->GetCamera() == g_camera)
        world->SetViewerCamera(nullptr);
    delete g_camera;
    g_camera = nullptr;
}

CModelCamera* GetViewerCamera() {
    return g_camera;
}
