// Fixed cameras: views a level places as entities for the follow camera to
// look through while the player is inside their zone. A fixed camera renders
// nothing and keeps no per-frame state: for the point it looks at it answers
// where it stands, the angle offset it adds, its field of view, clip
// distances and the tuning the follow camera reads when it switches to it.
//
// cFixedCameraEntity ("FxCm") is the abstract base; cFixedViewCameraEntity
// ("FixCam") stands on a point, a line, a path of points, at an offset from
// the target, along an offset path, or on a cylinder about a guide line.
// "EF_" values serve very wide screens: unset (NaN) until written.
#pragma once

#include "Entities/Entity.h"
#include "Global/Script/ScriptMembers.h"

#include <string>
#include <vector>

// 2u² below one half, else 4u − 2u² − 1; the environment presets ease with it too.
float EaseInOutQuad(float u);
float EaseInOutQuadInverse(float a);

// The leading layout of a model camera's state: what GetView fills.
struct FixedCameraView {
    V3D position;
    V3D angles; // pitch, yaw, roll (radians)
    V3D lookAt;
    float clipNear = 0.0f, clipFar = 0.0f;
    float fov = 0.0f;
};

class cFixedCameraEntity : public cEntity {
    SCRIPT_CLASS_DECLARE(cFixedCameraEntity)
    cFixedCameraEntity(const char* name, float x, float y, float z);
    ~cFixedCameraEntity() override;

    const char* GetEntityTypeName() const override { return "FxCm"; }
    bool IsTypeHash(uint32_t hash) const override { return hash == EntityType::FxCm || cEntity::IsTypeHash(hash); }
    bool IsTypeName(const char* typeName) const override;
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;

    // Added operations, in slot order.
    virtual void DrawViewPyramid(const V3D& target);
    virtual void GetTargetPoint(V3D* out);
    virtual float GetDispDistance() const { return DispDistance; }
    virtual void GetCameraPosition(V3D* out, const V3D& target) = 0;
    virtual void GetDeltaView(V3D* out, const V3D& target);
    virtual cEntity* GetFollowedCharacter(cEntity* entity, bool* flag);
    virtual void GetView(FixedCameraView* out);

    // The follow camera that uses this one; a null name empties the link.
    bool SetFollowCamera(const char* name);
    cEntity* GetFollowCamera() const { return m_followCam.Get(); }
    void SetSectorPreset(const char* name);
    const char* GetSectorPreset() const { return m_sectorPreset.c_str(); }
    // Look-at angles (pitch, yaw, 0) from the camera at p toward t, y up.
    static V3D LookAngles(const V3D& p, const V3D& t);
    // The delta view plus the look-at angles as the two flags allow.
    V3D ComposeAngles(const V3D& delta, const V3D& lookAt) const;
    static bool IsSet(float v) { return v == v; }

    float Near, Far;
    float DispDistance = 200.0f;
    float Fov;
    int SoftSwitch = 0;
    V3D DeltaView;
    bool bFixedDelta = false;
    bool bFixedDeltaJump = false;
    float MaxDownAngle;
    float YSpeed = 150.0f, YLimit = 150.0f;
    float SwitchSpeed = 0.0f;
    int Priority = 0;
    float AngXTolerance, AngYTolerance;
    float DistTolerance = 0.0f;
    float PulseFactor = 1.0f;
    float InterpolationRange[2] = {0.0f, 1.0f};
    float EF_Fov;
    V3D EF_Pos;
    V3D EF_DeltaView;

protected:
    EntityRef m_followCam;
    std::string m_sectorPreset = "default";
};

// One point of a fixed-view camera's path (positions in world units, angles
// in radians; curve: x rounds the start of the outgoing segment, y the end
// of the incoming one, z eases the view angles near the point).
struct CameraPathPoint {
    V3D position;
    V3D angles;
    V3D curve;
};

class cFixedViewCameraEntity : public cFixedCameraEntity {
    SCRIPT_CLASS_DECLARE(cFixedViewCameraEntity)
    enum Mode { POINT, LINE, PATH, DIST, DISTPATH, CYLINDER, MODES };
    cFixedViewCameraEntity(const char* name, float x, float y, float z);
    ~cFixedViewCameraEntity() override;

    const char* GetEntityTypeName() const override { return "FixCam"; }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::FixCam || cFixedCameraEntity::IsTypeHash(hash);
    }
    bool IsTypeName(const char* typeName) const override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    void SetPosition(const V3D& position) override;
    bool TestSphereOverlap(cEntity* prober, const V3D& centre, float radius, const V3D* second) override;
    void DebugRender() override;

    void DrawViewPyramid(const V3D& target) override;
    void GetTargetPoint(V3D* out) override;
    void GetCameraPosition(V3D* out, const V3D& target) override;
    void GetDeltaView(V3D* out, const V3D& target) override;

    // False (and a log line) for a name that is not one of the six.
    bool SetCameraMode(const char* name);
    int GetCameraMode() const { return m_mode; }
    static const char* ModeName(int mode);
    // Replaces the path with n zero points; a negative count is refused.
    bool SetPathCount(int n);
    int GetPathCount() const { return int(m_path.size()); }
    // Parses the path text; on a fault keeps the points read so far and answers false.
    bool SetPath(const char* text);
    std::string GetPathText() const;
    // Point accessors; an index outside the path is refused (false).
    bool GetPathPoint(int i, V3D* out) const;
    bool SetPathPoint(int i, const V3D& p);
    bool GetPathAngles(int i, V3D* out) const;
    bool SetPathAngles(int i, const V3D& a);
    bool GetPathCurve(int i, V3D* out) const;
    bool SetPathCurve(int i, const V3D& c);
    // Point on the guide line, local fraction t and segment k (t = k = -1 without a segment).
    void GetPathParameter(const V3D& target, V3D* point, float* t, int* k);
    float GetPathProgress();
    bool IsInSphere(const V3D& centre, float radius) const;

    float TimeInit = -1.0f, TimeEnd = -1.0f;
    V3D LineStart, LineEnd;
    V3D CameraStart, CameraEnd;
    float CameraMinDist = 0.0f;
    float YAngleDisp = 0.0f;

private:
    // Closest point Q on the guide line and f (1 at LineStart, 0 at LineEnd).
    void ProjectOnLine(const V3D& target, V3D* q, float* f) const;
    V3D Lerp(int i, float s) const;
    V3D PathPosition(int k, float t) const;

    int m_mode = POINT;
    std::vector<CameraPathPoint> m_path;
    mutable std::string m_pathText;
};

// The entity factory rows of the two (the base is never made alone).
void RegisterFixedCameras();
