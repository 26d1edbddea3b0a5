// sCharObjMove: a timed, eased move of an object entity to a position and
// orientation, embedded in every object entity ("MoveMePos").
//
// The first update after a start only captures where the entity stands; the
// later ones blend towards the target and write the placement and the
// velocities of the change straight into the entity. The update that reaches
// the duration calls OnEnd once with the entity's name (the binding is
// forgotten with the call); the default binding, the native
// "CharObjMoveEndDrop", switches the mover off. A mover left on after its end
// pins the entity to the target. The follow-the-model mode instead keeps the
// entity's logic position under its model while the model mover carries it.
#pragma once

#include <cstdint>

#include "Global/Math/Vector.h"
#include "LuaInterface/Functions/PyFunction.h"

// What the mover reads from and writes into: the object entity.
class ICharObjMoveBody {
public:
    virtual ~ICharObjMoveBody() = default;
    virtual V3D MoveBodyPosition() const = 0;
    virtual V3D MoveBodyVelocity() const = 0;
    virtual V3D MoveBodyAngles() const = 0;
    virtual V3D MoveBodyAngularVelocity() const = 0;
    // Straight into the entity's fields: no collision grid, no model placement.
    virtual void MoveBodyWrite(const V3D& position, const V3D& velocity, const V3D& angles, const V3D& angular) = 0;
    virtual const char* MoveBodyName() const = 0;
    // A walking character's view angles and their rate; false for any other entity.
    virtual bool MoveBodyViewAngles(V3D* angles, V3D* rate) const = 0;
    virtual void MoveBodySetViewAngles(const V3D& angles, const V3D& rate) = 0;
    // The blend weight of the entity's model mover and where it put the model
    // (lowered to the logic position for a walking character).
    virtual float MoveBodyModelWeight() const = 0;
    virtual V3D MoveBodyModelPosition() const = 0;
    // A full placement of the entity.
    virtual void MoveBodyPlace(const V3D& position) = 0;
};

struct sCharObjMove {
    V3D StartPos, StartAng;
    V3D LastPos, LastAng;
    float Time = -1.0f;
    float Duration = -1.0f;
    bool Active = false;
    V3D TargetPos, TargetAng;
    cPy_Function OnEnd;
    int32_t EaseType = 0;
    bool UseViewAng = true;
    bool LogicToModel = false;

    // The eased fraction of e (0..1) for an easing type.
    static float Ease(int type, float e);

    void StartMove(const ICharObjMoveBody& entity, int easeType, float duration, const V3D& position);
    void StartMoveAng(int easeType, float duration, const V3D& position, const V3D& angles);
    bool SetMoveTime(float duration);
    bool IsFinished() const { return Active && Time >= Duration; }
    void Update(ICharObjMoveBody& entity, float dt);

private:
    void BindDefaultEnd();
    void CallOnEnd(const ICharObjMoveBody& entity);
};

// The native "CharObjMoveEndDrop" takes an entity name; the world registers it
// once, with the function that clears that entity's mover.
inline const char* CharObjMoveEndDropName() {
    return "CharObjMoveEndDrop";
}
