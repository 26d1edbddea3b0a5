// Scripted moves (see MoveInterpolator.h).
#include "character/MoveInterpolator/MoveInterpolator.h"

#include "Global/Math/Matrix.h"

// Carries a body from its placement at the start to a target over a duration, easing the elapsed
// fraction. Starting a move records the placement and resets the clock; each step then blends from
// that record, not from where the body is now, and derives velocities from the actual change. The
// built-in end and a script handler exclude each other, and starting a move to a target restores
// the former.
MoveInterpolator::MoveInterpolator()
    : m_active(false), m_elapsed(0.0f), m_duration(0.0f), m_easing(EASE_LINEAR), m_moveAngles(false),
      m_logicToModel(false), m_builtInEnd(false) {}

void MoveInterpolator::Start(const IMoveBody& body, float duration) {
    m_duration = duration > 0.0f ? duration : 0.0f;
    m_elapsed = 0.0f;
    // With no duration the move stays inactive, so Step never takes the body to the target.
    m_active = duration > 0.0f;
    m_startPosition = body.MoveBodyPosition();
    m_startAngles = body.MoveBodyAngles();
}

void MoveInterpolator::MoveToPosition(const IMoveBody& body, int easing, float duration, const V3D& position) {
    MoveToPlacement(body, easing, duration, position, body.MoveBodyAngles());
    // This must follow the call, which turns the angles on.
    m_moveAngles = false;
}

void MoveInterpolator::MoveToPlacement(const IMoveBody& body, int easing, float duration, const V3D& position,
                                       const V3D& angles) {
    m_easing = easing;
    m_targetPosition = position;
    m_targetAngles = angles;
    m_moveAngles = true;
    // An earlier handler is dropped here, so bind a new one after starting the move.
    m_onEnd.Clear();
    m_builtInEnd = true;
    Start(body, duration);
}

bool MoveInterpolator::SetEndHandler(const char* text) {
    m_builtInEnd = false;
    return m_onEnd.SetFunc(text);
}

const char* MoveInterpolator::GetEndHandlerName() const {
    return m_builtInEnd ? "!MoveInterpolatorEnd" : m_onEnd.GetName();
}

float MoveInterpolator::Ease(int type, float e) {
    switch (type) {
    case 1:
        return e * e * (2.0f - e);
    case 2:
        // This is case 1 run backwards, 1 - Ease(1, 1 - e): a quick start and a halt at the end.
        return 1.0f - (1.0f - e) * (1.0f - e) * (1.0f + e);
    case 3:
        return e * e * (3.0f - 2.0f * e);
    case 4: {
        // The curve reaches 1 already at e = 0.8 (1.8 - 0.8) and would rise above it before
        // returning at e = 1, hence the cap.
        const float v = 2.25f * e - 1.25f * e * e;
        return v < 1.0f ? v : 1.0f;
    }
    default:
        return e;
    }
}

void MoveInterpolator::Step(IMoveBody& body, float slotLength) {
    if (!m_active)
        return;
    if (m_elapsed >= m_duration) {
        body.MoveBodyPlace(m_targetPosition, m_moveAngles ? &m_targetAngles : nullptr);
        body.MoveBodyVelocities(V3D(), V3D());
        return;
    }
    m_elapsed += slotLength;
    // Stopping the clock at the duration makes the last fraction 1, so the body lands on the
    // target instead of passing it.
    if (m_elapsed > m_duration)
        m_elapsed = m_duration;
    const float f = Ease(m_easing, m_duration > 0.0f ? m_elapsed / m_duration : 1.0f);
    const V3D before = body.MoveBodyPosition();
    const V3D beforeAngles = body.MoveBodyAngles();
    const V3D position = m_startPosition + f * (m_targetPosition - m_startPosition);
    V3D angles = beforeAngles;
    if (m_moveAngles) {
        for (int i = 0; i < 3; ++i)
            angles[i] = m_startAngles[i] + f * WrapAngle(m_targetAngles[i] - m_startAngles[i]);
    }
    body.MoveBodyPlace(position, m_moveAngles ? &angles : nullptr);
    const float inv = slotLength > 0.0f ? 1.0f / slotLength : 0.0f;
    V3D angular;
    for (int i = 0; i < 3; ++i)
        angular[i] = WrapAngle(angles[i] - beforeAngles[i]) * inv;
    // The velocity comes from the body's real position before the step, so it includes any shift
    // made from elsewhere since the last one.
    body.MoveBodyVelocities((position - before) * inv, angular);
    if (m_elapsed >= m_duration) {
        m_easing = EASE_LINEAR;
        if (m_builtInEnd) {
            m_active = false;
        } else if (m_onEnd.IsSet()) {
            m_onEnd.PushString(body.MoveBodyName());
            m_onEnd.Call(true);
        }
    }
}
