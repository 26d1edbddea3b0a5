// The camera path ("CamPath"): a scripted camera flight through waypoints,
// each a full camera pose with clip planes, field of view, the time of the
// segment it starts, a shake amplitude and easing flags. A waypoint may copy
// its pose from a live camera instead ("TgtCam"). Scripts fill the waypoints
// or let the camera build a flight between two poses ("CreatePathAI"), make
// it a view's camera and hear "OnEnd" once the flight is over.
#pragma once

#include "Entities/Camera/CameraEntities.h"

#include <memory>
#include <vector>

// The type hash of "CamPath".
constexpr uint32_t kCamPathTypeHash = 0x1ECD458B;

class sCameraWaypoint : public cBaseScriptType {
public:
    enum { TARGET_NAME = 128 };
    sCameraWaypoint();
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;

    // Copies the pose of the "Cam" entity named by the target name; nothing otherwise.
    void RefreshFromCamera();

    char targetCamera[TARGET_NAME] = "";
    V3D position;
    V3D angles; // pitch, yaw, roll (radians)
    float clipNear = 10.0f, clipFar = 40000.0f;
    float fov = 1.5707964f;
    float time = 1.0f;
    bool fadeIn = true, fadeOut = true, fadeInAngles = true, fadeOutAngles = true;
    float quake = 0.0f; // radians
};

class cCamPathEntity : public cCamControl {
    SCRIPT_CLASS_DECLARE(cCamPathEntity)
    enum { DEFAULT_CAPACITY = 32 };
    cCamPathEntity(const char* name, float x, float y, float z);
    ~cCamPathEntity() override;

    const char* GetEntityTypeName() const override { return "CamPath"; }
    bool IsTypeHash(uint32_t hash) const override;
    bool IsTypeName(const char* typeName) const override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    void Update() override;

    // Replaces the waypoints by n defaults (the count is kept); false and a
    // log line for a negative n.
    bool SetCapacity(int n);
    int GetCapacity() const { return int(m_waypoints.size()); }
    // False and a log line for a count outside 0 .. capacity.
    bool SetCount(int n);
    int GetCount() const { return m_count; }
    sCameraWaypoint* GetWaypoint(int i) { return i >= 0 && i < GetCapacity() ? m_waypoints[size_t(i)].get() : nullptr; }
    void SetTime(float t);
    float GetTime() const { return m_time; }
    bool IsRunning() const { return m_running; }
    bool SetOnEnd(const char* function) { return m_onEnd.SetFunc(function); }

    void InterpolateWaypoints(sCameraWaypoint* from, sCameraWaypoint* to, float b);
    // A flight from the start pose to the end point, k seconds per unit of distance.
    bool BuildPathAI(const V3D& start, const V3D& startAngles, const V3D& end, const V3D& endAngles, float k);

private:
    std::vector<std::unique_ptr<sCameraWaypoint>> m_waypoints;
    int m_count = 0;
    float m_time = 0.0f;
    bool m_running = false;
    cPy_Function m_onEnd;
};

// The factory row of the camera path.
void RegisterCameraPath();
