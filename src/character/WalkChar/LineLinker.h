// cLineLinker: a walking character's hold on a traversal line ("oLineLinker").
//
// The linker keeps the segment the character is on and where along it, a
// fixed offset from the line point in the line's frame, and a blend that
// eases the character from where it stood when it attached onto that offset.
// Each step the character's action drives it along the line, across
// connected segments, and the linker places and turns the character.
#pragma once

#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"
#include "LuaInterface/Functions/PyFunction.h"

#include <cstdint>

class cLineHelperSegment;
class cWalkCharEntity;

class cLineLinker : public cBaseScriptType {
public:
    const char* GetTypeName() const override { return "LineLinker"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    // Starts easing from the point and yaw (radians) onto the line's offset.
    void BeginLineBlend(float x, float y, float z, float yaw, float addTime);
    void LinkToLine(cWalkCharEntity* character, int lineIdx, float linePos, float addTime);
    void ComputeLinePlacement(cWalkCharEntity* character, V3D* point, V3D* angles);
    // One step along the line driven by the action controller's displacement velocity.
    void UpdateOnLine(cWalkCharEntity* character, float dt);
    void MoveOnLine(cWalkCharEntity* character, const V3D& dispVel, float dt);
    // The drawn placement: tilted about the line point.
    void PlaceOnLine(cWalkCharEntity* character, V3D* point, V3D* angles);

    int32_t PrevLineIdx = -1;
    int32_t LineIdx = -1;
    float LinePos = 0.5f;
    V3D DeltaPos;
    float DeltaAngle = 0.0f;
    float Radius = 0.0f;
    cPy_Function onFactorZero;
    bool bSmootFactor = true;
    float AddTime = 1.0f;
    float AddFactor = 0.0f;
    V3D DeltaPosAdd;
    float DeltaAngleAdd = 0.0f;
    float DeltaXAnglePrev = 0.0f, DeltaZAnglePrev = 0.0f;
    float XAngle = 0.0f, ZAngle = 0.0f;
    int32_t JumpAble = 0;
    cPy_Function onSwitch;

private:
    // The current segment; an index the world no longer has leaves the line.
    cLineHelperSegment* Current();
};
