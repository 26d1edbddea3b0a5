// The model camera: following camera nodes, composite cameras chosen by
// start frame, and the display aspect rules applied to its CCamara.
#include "Engine3d/Engine/ModelCamera.h"

#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/Objeto3D.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderSettings.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Engine3d/Util/Cadenas/PathText.h"
#include "Global/Gvar/Gvar.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kWideLimit = 5.3333335f; // 16:3, three side-by-side screens
constexpr float kWideDisplay = 3.0f;

// Bound through the accessor, so the settings exist before the Gvar objects below take their
// addresses during static initialisation.
ModelCameraVars& V = GetModelCameraVars();
// A second instance that keeps the built-in values, so each Gvar gets a default address apart from
// the live one.
ModelCameraVars& VD() {
    static ModelCameraVars defaults;
    return defaults;
}
RenderVars& R = GetRenderVars();
RenderVars& RD = GetRenderVarDefaults();

// The aspect values are the render device's storage; the camera owns their settings.
cFGvar PhysicalAspectRatioGvar("PhysicalAspectRatio", &R.PhysicalAspectRatio, &RD.PhysicalAspectRatio, 0,
                               "Physical aspect ratio\n");
cFGvar CameraAspectRatioGvar("CameraAspectRatio", &R.CameraAspectRatio, &RD.CameraAspectRatio, 0,
                             "Camera aspect ratio\n");
cFGvar CameraDefViewAspectGvar("CameraDefViewAspect", &V.CameraDefViewAspect, &VD().CameraDefViewAspect, 0,
                               "Default logical viewport aspect ratio");
cFGvar CameraViewScaleXGvar("CameraViewScaleX", &V.CameraViewScaleX, &VD().CameraViewScaleX, 0,
                            "camera viewport scale (X)");
cFGvar CameraViewScaleYGvar("CameraViewScaleY", &V.CameraViewScaleY, &VD().CameraViewScaleY, 0,
                            "camera viewport scale (Y)");
cIGvar ShowSceneCameraGvar("ShowSceneCamera", &V.ShowSceneCamera, &VD().ShowSceneCamera, 0,
                           "Show cutscene camera name and frame number");
cFGvar MaxRatioGvar("MaxRatio", &V.MaxRatio, &VD().MaxRatio, 0,
                    "starting ratio from which we start losing vertical viewport");

// The first model node matching the pattern (wildcard, case-sensitive).
CNodo3D* MatchNode(CModelo* model, const char* pattern) {
    CNodoR* e = model && pattern ? model->FindNode(pattern, nullptr, true, false) : nullptr;
    return e ? e->node : nullptr;
}

// Gives back the reference held on the entry's node and clears the caller's pointer, which makes a
// second call harmless. The entry itself is not deleted, as it belongs to the model.
void DropNode(CNodoR*& entry) {
    if (entry && entry->node)
        entry->node->DecRef();
    entry = nullptr;
}

} // namespace

ModelCameraVars& GetModelCameraVars() {
    static ModelCameraVars vars;
    return vars;
}

ModelCameraHooks& GetModelCameraHooks() {
    static ModelCameraHooks hooks;
    return hooks;
}

int& SceneCameraNumber() {
    static int number = 0;
    return number;
}

// A name other than "root" is tried first as a node pattern. If it matches nothing, or is "root"
// or null, the camera is chosen by the time of the animation running on channel 0.
CNodo3D* FindCompositeCamera(CModelo* model, CNodo3D* holder, const char* name) {
    CIniFile* props = holder ? holder->properties : nullptr;
    if (!model || !props)
        return nullptr;
    if (name && std::strcmp(name, "root") != 0)
        if (CNodo3D* n = MatchNode(model, name))
            return n;
    const sAnimInstance* current = model->channels[0].current;
    const float t = current ? current->player.time : 0.0f;
    int number = -1;
    // Looks for the first start frame that is still ahead or missing; the slot before it is the
    // active one. With starts 01=0 and 02=120, time 50 stops at k=2 and gives 1, while time 200
    // stops at the missing 03 and gives 2. The keys must be ascending and without gaps, since the
    // first missing one ends the search.
    for (int k = 1; k < 100; ++k) {
        char key[16];
        std::snprintf(key, sizeof(key), "%02d_StartFrame", k);
        const float s = props->GetFloat("Cam-Composite", key, -1.0f);
        if (t < s || s < 0.0f) {
            number = k - 1;
            break;
        }
    }
    // Stored before the checks below, so the number is published even when no camera node is
    // returned. It is 0 when the time lies before the first start frame, and stays -1 if all 99
    // slots have been passed.
    SceneCameraNumber() = number;
    if (number <= 0)
        return nullptr;
    char key[16], camera[64];
    std::snprintf(key, sizeof(key), "%02d_Camera", number);
    if (props->ReadString("Cam-Composite", key, camera, int(sizeof(camera))) != 0)
        return nullptr;
    return MatchNode(model, camera);
}

CModelCamera::CModelCamera() : logicalAspect(GetModelCameraVars().CameraDefViewAspect), m_camera(new CCamara()) {
    m_camera->mode = CCamara::MODE_ANGLES;
}

CModelCamera::~CModelCamera() {
    Release();
}

// CopyFrom leaves m_node alone, so the copy starts with the null from the member initialiser and
// shares no node reference with the source.
CModelCamera::CModelCamera(const CModelCamera& other) : logicalAspect(other.logicalAspect), m_camera(new CCamara()) {
    CopyFrom(other);
}

CModelCamera& CModelCamera::operator=(const CModelCamera& other) {
    if (this != &other)
        CopyFrom(other);
    return *this;
}

// Holds a reference on the entry's node until DropNode gives it back. An entry without a node is
// stored too, but Update then ignores it.
void CModelCamera::SetNodeEntry(CNodoR* entry) {
    DropNode(m_node);
    if (entry && entry->node)
        entry->node->AddRef();
    m_node = entry;
}

// The old node is dropped first, so a failed call leaves the camera following nothing and using
// its stored values.
bool CModelCamera::SetNode(CModeloHandle* handle, int n) {
    DropNode(m_node);
    if (!handle)
        return false;
    if (n == -1)
        for (const char* name : {"D_Cam-Composite", "Camera_01", "Camera01"})
            if ((n = handle->FindNode(name)) >= 0)
                break;
    if (n < 0)
        return false;
    m_node = handle->AddNodeReference(n);
    return m_node != nullptr;
}

void CModelCamera::SetNodeName(const char* text) {
    // The name field holds 7 characters and the terminator.
    std::snprintf(m_nodeName, sizeof(m_nodeName), "%s", text ? text : "");
}

// Refreshes the stored pose from the followed node, if there is one, then copies all the stored
// values into the CCamara. Edits made directly to the fields copied here last only until the next
// call. The returned camera stays owned by this object.
CCamara* CModelCamera::Update() {
    if (!m_camera)
        m_camera = new CCamara();
    if (m_node && m_node->node && m_node->model) {
        CNodo3D* node = m_node->node;
        CModelo* model = m_node->model;
        SceneCameraNumber() = 0;
        // A node that is not itself a camera stands for a composite set. If no member is found,
        // the camera test below fails and the last stored pose is kept.
        if (node->GetObjectType() != OBJ3D_CAMARA && node->properties)
            if (CNodo3D* c = FindCompositeCamera(model, node, m_nodeName))
                node = c;
        // The index is checked against this model's node count before it is used to ask for the
        // node's matrices.
        if (node->GetObjectType() == OBJ3D_CAMARA && node->nodeIndex >= 0 && node->nodeIndex < model->nodeCount) {
            float f = kHalfPi;
            M4D m;
            // Only the field of view is kept from this call, since the next one fills m again with
            // the node's matrix.
            model->GetNodeAnimMatrix(&m, node->nodeIndex, true, 0, nullptr, &f, true);
            model->GetNodeMatrix(&m, node->nodeIndex, nullptr, nullptr, false);
            m_camera->mode = CCamara::MODE_ANGLES;
            position = m.GetTranslation();
            M4D turn, turned;
            // The quarter turn is multiplied in front of m, so with row vectors it acts in the
            // node's own axes. The position comes from m, which the turn would not move anyway.
            M4DRotationX(&turn, kHalfPi);
            M4DMultiply(turn, &turned, m);
            MatrixToEuler(&angles, turned);
            // A roll below 0.01 degrees (0.0001745 radians) is treated as none, so rounding in the
            // matrix does not tilt the picture.
            if (std::fabs(angles.z) < 0.00017453292519943296f)
                angles.z = 0.0f;
            fov = f;
        }
    }
    const ModelCameraVars& v = GetModelCameraVars();
    const float cameraAspect = GetRenderVars().CameraAspectRatio;
    m_camera->position = position;
    m_camera->angles = angles;
    m_camera->target = target;
    m_camera->nearPlane = nearPlane;
    m_camera->farPlane = farPlane;
    m_camera->fov = fov;
    m_camera->aspect = cameraAspect;
    m_camera->secondAspect = logicalAspect;
    m_camera->zoomX = v.CameraViewScaleX;
    m_camera->zoomY = v.CameraViewScaleY;
    const bool menuKeeps = GetModelCameraHooks().menuKeepsAspect && GetModelCameraHooks().menuKeepsAspect();
    if (!menuKeeps) {
        // A display of 3:1 or wider gets the three-screen limit in place of MaxRatio. A limit of 0
        // or less turns the clamp off.
        const float limit = GetRenderVars().PhysicalAspectRatio >= kWideDisplay ? kWideLimit : v.MaxRatio;
        if (limit > 0.0f && limit < cameraAspect) {
            m_camera->aspect = limit;
            // What the clamp takes from the aspect goes into the vertical zoom: with a camera
            // aspect of 2.6667 and a limit of 1.7778, zoomY is multiplied by 1.5. It was reset
            // from the settings above, so the factor does not build up over calls.
            m_camera->zoomY *= cameraAspect / limit;
        }
    }
    return m_camera;
}

// The eye is read after UpdateAxes, so that it belongs to the pose Update has just copied.
void CModelCamera::GetPosition(V3D* out) {
    CCamara* c = Update();
    c->UpdateAxes();
    *out = c->eye;
}

// Tries slots 00 to 09 and packs the hits together: if only 01 and 04 name nodes, they land in
// names[0] and names[1]. The result is the number of rows written, never more than capacity.
int CModelCamera::ListCompositeCameras(char names[][64], int capacity) {
    CIniFile* props = m_node && m_node->node ? m_node->node->properties : nullptr;
    if (!props || !names)
        return 0;
    int count = 0;
    for (int j = 0; j <= 9 && count < capacity; ++j) {
        char key[16], name[64];
        std::snprintf(key, sizeof(key), "%02d_Camera", j);
        if (props->ReadString("Cam-Composite", key, name, int(sizeof(name))) == 0 && MatchNode(m_node->model, name))
            std::snprintf(names[count++], 64, "%s", name);
    }
    return count;
}

// Clearing the pointer lets the destructor run after an explicit Release, and tells Update and
// SetPerspective to create a new camera on demand.
void CModelCamera::Release() {
    DropNode(m_node);
    delete m_camera;
    m_camera = nullptr;
}

// The choice lasts only while no camera node is followed, because Update switches back to
// MODE_ANGLES each time it takes a node's pose.
void CModelCamera::SetPerspective(bool on) {
    if (!m_camera)
        m_camera = new CCamara();
    m_camera->mode = on ? CCamara::MODE_TARGET : CCamara::MODE_ANGLES;
}

bool CModelCamera::IsPerspective() const {
    return m_camera && m_camera->mode == CCamara::MODE_TARGET;
}

// The followed node is not copied and not dropped: a camera that already follows one keeps it, and
// its next Update can overwrite the pose copied here.
void CModelCamera::CopyFrom(const CModelCamera& other) {
    position = other.position;
    angles = other.angles;
    target = other.target;
    nearPlane = other.nearPlane;
    farPlane = other.farPlane;
    fov = other.fov;
    logicalAspect = other.logicalAspect;
    std::memcpy(m_nodeName, other.m_nodeName, sizeof(m_nodeName));
    SetPerspective(other.IsPerspective());
}

// The clip planes and the logical aspect are not taken over; they keep their present values.
void CModelCamera::CopyFromCamera(const CCamara& camera) {
    position = camera.position;
    angles = camera.angles;
    target = camera.target;
    fov = camera.fov;
    SetPerspective(camera.mode == CCamara::MODE_TARGET);
}

// The position is subtracted before the inverse rotation, because the angles turn about the camera
// and not about the origin.
void CModelCamera::ToLocal(V3D* out, const V3D& point) const {
    V3DRotateEulerInverse(out, point - position, angles);
}

// Moves the position only: it backs off from the target along the clamped direction by the old
// distance. The stored angles are not changed.
void CModelCamera::OrbitClamp(const V3D& minAngles, const V3D& maxAngles) {
    const V3D v = target - position;
    V3D a = CCamara::DirectionToAngles(v);
    // Only x and y are clamped, never roll. An axis whose maximum is below its minimum is left
    // free.
    for (int i = 0; i < 2; ++i)
        if (maxAngles[i] >= minAngles[i])
            a[i] = a[i] < minAngles[i] ? minAngles[i] : (a[i] > maxAngles[i] ? maxAngles[i] : a[i]);
    const float d = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    position = target - CCamara::RotateByAngles(V3D(0, 0, 1), a) * d;
}

void CModelCamera::OrbitClampYaw(float minDegrees, float maxDegrees) {
    const float k = 3.14159265f / 180.0f;
    // The x pair 1 and 0 is reversed on purpose: OrbitClamp skips such an axis, so pitch stays
    // free.
    OrbitClamp(V3D(1, minDegrees * k, 0), V3D(0, maxDegrees * k, 0));
}

void CModelCamera::OrbitClampPitch(float minDegrees, float maxDegrees) {
    const float k = 3.14159265f / 180.0f;
    // Here the y pair is the reversed one, which leaves yaw free.
    OrbitClamp(V3D(minDegrees * k, 1, 0), V3D(maxDegrees * k, 0, 0));
}

M4D* CModelCamera::GetViewMatrix(M4D* out) {
    CCamara* c = Update();
    c->UpdateAxes();
    return c->GetViewMatrix(out);
}
