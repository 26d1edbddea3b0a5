// The in-game editor's camera ("EditorCam"): flown with the "EditorIn"
// actions, orbiting the editor's selected helper while Alt is held, showing
// the axis views the editor's "ViewMode" picks (top, right, front) with
// mouse panning, driving the grass painter's cursor, and, linked to a
// fixed-view camera on a line or a path, looking through it and moving its
// points. It acts only while it is the world's camera of view 0.
#pragma once

#include "Entities/Camera/CameraEntities.h"

namespace EntityType {
const uint32_t EditorCam = 0xEF460BF7;
}

// The editor camera's view: angles are pitch, yaw, roll and the field of view
// is in radians.
struct EditorCameraState {
    V3D angles;
    V3D position;
    V3D target;
    float clipFar = 0.0f;
    float clipNear = 0.0f;
    float fov = 0.0f;
};

class CCameraEditor : public cCamControl {
public:
    CCameraEditor(const char* name, float x, float y, float z);
    ~CCameraEditor() override;

    const char* GetEntityTypeName() const override { return "EditorCam"; }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::EditorCam || cCamControl::IsTypeHash(hash);
    }
    bool IsTypeName(const char* typeName) const override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    void Update() override;

    // Links a "FixCam" by name (its sector preset becomes the forced one);
    // any other name drops the link and forces "default".
    void SetFixedCamera(const char* name);
    cEntity* GetFixedCamera() const { return m_fixedCam.Get(); }
    // True when the linked line or path camera took the update.
    bool EditFixedCamera();
    void ToggleCursor();
    void MoveStep();

    const EditorCameraState& GetWanted() const { return m_wanted; }
    const EditorCameraState& GetCurrent() const { return m_current; }
    EditorCameraState& Wanted() { return m_wanted; }
    bool IsOrbiting() const { return m_targetMode; }
    float GetOrbitDistance() const { return m_orbitDistance; }
    float GetViewDistance() const { return m_viewDistance; }
    void SetViewDistance(float d) { m_viewDistance = d; }
    // The editor input writes the mouse position here.
    void SetMousePosition(float x, float y) {
        m_mouse[0] = x;
        m_mouse[1] = y;
    }

    float velocity = 5000.0f;
    float AddTurn = 0.0f, AddTurnSpeed = 0.0f;
    float distance = 500.0f;
    float CamAng = -0.2617994f, CamRot = 0.0f;

private:
    // The unscaled frame time.
    float FrameStep() const;
    float In(const char* action) const;
    bool JustPressed(const char* action) const;
    bool JustReleased(const char* action) const;
    bool CursorActive() const;
    void Pan();
    void Grass();

    EditorCameraState m_current, m_wanted;
    EntityRef m_fixedCam;
    float m_mouseDelta[2] = {0.0f, 0.0f};
    float m_prevMouse[2] = {0.0f, 0.0f};
    float m_mouse[2] = {0.0f, 0.0f};
    float m_velocityCopy = 5000.0f;
    float m_orbitDistance = 0.0f;
    float m_viewDistance = 90000.0f;
    V3D m_savedPosition, m_savedAngles;
    float m_savedVelocity = 0.0f;
    float m_userFov = 1.5707964f;
    int m_prevViewMode = 0;
    // The model camera's kind: target while orbiting, free otherwise.
    bool m_targetMode = false;
};

// The factory row of the editor camera.
void RegisterEditorCamera();
