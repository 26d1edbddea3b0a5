// CModelCamera: a camera that follows a camera node of a model.
//
// Cut-scene and composite cameras are camera nodes of a model; the model
// camera follows one (or picks one of a composite set by the start frames of
// the node's "Cam-Composite" section) and feeds its own CCamara with the
// pose, the field of view and the display's aspect rules. Without a node the
// stored values go to the CCamara unchanged. The followed node entry belongs
// to its model: the model must outlive the camera's use of it.
#pragma once

#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

class CCamara;
class CModelo;
class CModeloHandle;
class CNodo3D;
class CNodoR;

class CModelCamera {
public:
    CModelCamera();
    ~CModelCamera();
    // Copies values and projection kind; the copy follows no node.
    CModelCamera(const CModelCamera& other);
    CModelCamera& operator=(const CModelCamera& other);

    // n -1 looks for "D_Cam-Composite", "Camera_01", "Camera01"; false when the model has none.
    bool SetNode(CModeloHandle* handle, int n);
    // Follows the entry directly (null drops the node).
    void SetNodeEntry(CNodoR* entry);
    CNodoR* GetNodeEntry() const { return m_node; }
    // The composite camera to follow; at most 7 characters are kept.
    void SetNodeName(const char* text);
    const char* GetNodeName() const { return m_nodeName; }
    CCamara* Update();
    CCamara* GetCamera() { return Update(); }
    void GetPosition(V3D* out);
    // The "%02d_Camera" names of the node's composite set that name a node of the model.
    int ListCompositeCameras(char names[][64], int capacity);
    void Release();

    void SetPerspective(bool on);
    bool IsPerspective() const;
    void CopyFrom(const CModelCamera& other);
    void CopyFromCamera(const CCamara& camera);
    void ToLocal(V3D* out, const V3D& point) const;
    // Keeps the distance to the target and clamps the view angles to [min, max] per axis.
    void OrbitClamp(const V3D& minAngles, const V3D& maxAngles);
    void OrbitClampYaw(float minDegrees, float maxDegrees);
    void OrbitClampPitch(float minDegrees, float maxDegrees);
    M4D* GetViewMatrix(M4D* out);

    V3D position;
    V3D angles;
    V3D target;
    float nearPlane = 10.0f;
    float farPlane = 100000.0f;
    float fov = 1.5707964f;
    float logicalAspect;

private:
    CCamara* m_camera = nullptr;
    CNodoR* m_node = nullptr;
    char m_nodeName[8] = "root";
};

// The settings of the model cameras.
struct ModelCameraVars {
    float CameraDefViewAspect = 1.3333334f;
    float CameraViewScaleX = 1.0f;
    float CameraViewScaleY = 1.0f;
    int ShowSceneCamera = 0;
    float MaxRatio = 1.7777778f;
};
ModelCameraVars& GetModelCameraVars();

// What the camera asks of the program: the front-end menu keeps its own aspect.
struct ModelCameraHooks {
    bool (*menuKeepsAspect)() = nullptr;
};
ModelCameraHooks& GetModelCameraHooks();

// The composite-camera number the last update found (0: the node is a camera, -1: none fits).
int& SceneCameraNumber();
// The composite camera node for a node's properties and a name, or null.
CNodo3D* FindCompositeCamera(CModelo* model, CNodo3D* holder, const char* name);
