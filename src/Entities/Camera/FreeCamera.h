// The free camera ("FreeCam"): a fixed camera that moves by itself. While
// the follow camera looks through it and follows a player, it orbits the
// followed character so that a second character (or a fixed point) stays in
// view, keeps its distance and height within limits that scripts can blend,
// and a sphere sweep keeps it out of walls. Otherwise it only copies the
// follow camera's position, so that taking it over starts from there.
#pragma once

#include "Entities/Camera/FixedCamera.h"
#include "LuaInterface/Functions/PyFunction.h"

#include <string>

class cFreeCameraEntity : public cFixedCameraEntity {
    SCRIPT_CLASS_DECLARE(cFreeCameraEntity)
    cFreeCameraEntity(const char* name, float x, float y, float z);
    ~cFreeCameraEntity() override;

    const char* GetEntityTypeName() const override { return "FreeCam"; }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::FreeCam || cFixedCameraEntity::IsTypeHash(hash);
    }
    bool IsTypeName(const char* typeName) const override;
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    void Update() override;

    float GetDispDistance() const override { return m_dispDistance; }
    void GetCameraPosition(V3D* out, const V3D& target) override;
    cEntity* GetFollowedCharacter(cEntity* entity, bool* flag) override;

    // Blends the four limits to these values over the time (smooth curve).
    void DoInterpTgt(float time, float nearDistance, float farDistance, float lowerSin, float upperSin);

    std::string TargetName, NodeName;
    bool buseFixedTargetPos = false;
    V3D FixedTargetPos;
    bool bAutoChooseTarget = false;
    float SafeHeight = 150.0f;
    float NearDistance = 500.0f, FarDistance = 1000.0f;
    float MaxAngleSin = 0.5f, MinAngleSin = 0.8660254f;
    float MaxFacingSpeed = 1.5f;
    float FovFacing = 0.5f;
    uint32_t CollisionMask = 14;

    float GetAutoChooseTimer() const { return m_autoTimer; }

private:
    // The target point for the chosen character (Tp of the update); false without one.
    bool TargetPoint(cEntity* followed, cEntity* chosen, const V3D& pe, V3D* out);
    cEntity* ChooseHostile(cEntity* followed, const V3D& pe);

    float m_blendStart[4] = {0, 0, 0, 0};
    float m_blendEnd[4] = {0, 0, 0, 0};
    float m_blendLeft = 0.0f, m_blendTime = 0.0f;
    V3D m_camPos;
    float m_dispDistance = 0.0f;
    float m_autoTimer = 0.0f;
    cPy_Function m_onSetPos;
};

// The factory row of the free camera.
void RegisterFreeCamera();
