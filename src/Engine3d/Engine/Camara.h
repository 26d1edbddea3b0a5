// Cameras: the camera object of a scene node and the engine's general camera
// record.
//
// A camera holds a position, Euler angles (x pitch, y yaw, z roll) or a
// target, near and far distances, a field of view with aspect and zoom
// factors, and turns them into row-vector view and projection matrices. In
// target mode (1123) the angles follow the position and target; in angle
// mode (1124) the target is ignored. Scene cameras follow their node's
// animated position and field of view. Saved as the unsized chunk "CAM".
#pragma once

#include "Engine3d/Engine/Objeto3D.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

class CCamara : public IObjeto3D {
public:
    enum : int32_t { MODE_TARGET = 1123, MODE_ANGLES = 1124 };

    CCamara() : IObjeto3D(OBJ3D_CAMARA) {}
    CCamara(const CCamara& other);
    ~CCamara() override;

    void SetNode(CNodo3D* node);
    void UpdateAxes();
    void SetAnglesFromTarget();
    void MoveForward(float distance);
    void MoveRelative(float side, float upward);
    M4D* GetViewMatrix(M4D* out);
    // False, out untouched, when far and near are within 0.01 or sin(fov/2) is.
    bool GetProjection(M4D* out) const;
    static M4D* BuildViewRotation(M4D* out, const V3D& forward, const V3D& up);

    void Update(CNodoR* entry) override;
    void Render(CNodoR*) override {}
    void RestoreDeviceObjects() override {}
    void InvalidateDeviceObjects() override {}
    bool Save(cChunkStream* stream, sChunkContext* context) override;
    bool Load(cChunkStream* stream, sChunkContext* context) override;

    // The small angle operations of this module. They live in the class
    // because the general math already has a WrapAngle with another range.
    // v turned about z by the roll, then x by the pitch, then y by the yaw.
    static V3D RotateByAngles(const V3D& v, const V3D& angles);
    // Roll 0; yaw and pitch of the direction.
    static V3D DirectionToAngles(const V3D& d);
    static float InverseSqrt(float x);
    // One turn of 2π added or taken away beyond ±2π.
    static float WrapAngle(float a);

    V3D angles;
    V3D position;
    V3D target;
    float nearPlane = 1.0f;
    float farPlane = 1000.0f;
    float secondNear = 0.0f;
    float secondFar = 1000.0f;
    float fov = 0.785398f;
    float aspect = 1.3333334f;
    float secondAspect = 1.3333334f;
    float zoomX = 1.0f;
    float zoomY = 1.0f;
    int32_t mode = MODE_TARGET;
    V3D eye;
    V3D forward;
    V3D up;
    CNodo3D* node = nullptr;       // counted
    CNodo3D* secondNode = nullptr; // counted
};
