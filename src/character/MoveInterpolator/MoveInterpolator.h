// MoveInterpolator: a scripted move of an object to a position (and
// rotation) over a time, eased, embedded in every object entity.
//
// The move writes the blended placement and the velocities of the change
// over each slot into the object it is stepped with. The step that reaches
// the duration calls the end handler once with the object's name (the
// binding is cleared with the call); the built-in end only stops the move.
// Later steps hold the object at the target with zero velocities.
#pragma once

#include "Global/Math/Vector.h"
#include "LuaInterface/Functions/PyFunction.h"

// What a move writes into: the object's logic placement and velocities.
class IMoveBody {
public:
    virtual ~IMoveBody() = default;
    virtual V3D MoveBodyPosition() const = 0;
    virtual V3D MoveBodyAngles() const = 0;
    virtual void MoveBodyPlace(const V3D& position, const V3D* angles) = 0;
    virtual void MoveBodyVelocities(const V3D& velocity, const V3D& angularVelocity) = 0;
    virtual const char* MoveBodyName() const = 0;
};

class MoveInterpolator {
public:
    enum { EASE_LINEAR = 0 };

    MoveInterpolator();

    // Starts from the body's placement; active exactly when the duration is above 0.
    void Start(const IMoveBody& body, float duration);
    void Stop() { m_active = false; }
    // Targets the position with the body's logic angles, angles off, the built-in end.
    void MoveToPosition(const IMoveBody& body, int easing, float duration, const V3D& position);
    // Targets the position and angles, angles on, the built-in end.
    void MoveToPlacement(const IMoveBody& body, int easing, float duration, const V3D& position, const V3D& angles);
    void Step(IMoveBody& body, float slotLength);

    // The eased fraction of a linear one.
    static float Ease(int type, float e);

    bool IsActive() const { return m_active; }
    float GetElapsed() const { return m_elapsed; }
    float GetDuration() const { return m_duration; }
    void SetDuration(float d) { m_duration = d; }
    int GetEasing() const { return m_easing; }
    void SetEasing(int e) { m_easing = e; }
    bool GetMoveAngles() const { return m_moveAngles; }
    void SetMoveAngles(bool on) { m_moveAngles = on; }
    bool GetLogicToModel() const { return m_logicToModel; }
    void SetLogicToModel(bool on) { m_logicToModel = on; }
    V3D GetTargetPosition() const { return m_targetPosition; }
    void SetTargetPosition(const V3D& p) { m_targetPosition = p; }
    V3D GetTargetAngles() const { return m_targetAngles; }
    void SetTargetAngles(const V3D& a) { m_targetAngles = a; }
    // The script end handler ("OnEndMove"); binding one replaces the built-in end.
    cPy_Function& EndHandler() { return m_onEnd; }
    bool SetEndHandler(const char* text);
    const char* GetEndHandlerName() const;
    bool HasBuiltInEnd() const { return m_builtInEnd; }

private:
    bool m_active;
    float m_elapsed, m_duration;
    V3D m_startPosition, m_targetPosition;
    V3D m_startAngles, m_targetAngles;
    int m_easing;
    bool m_moveAngles;
    bool m_logicToModel;
    bool m_builtInEnd;
    cPy_Function m_onEnd;
};
