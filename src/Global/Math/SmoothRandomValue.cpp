// Smoothed random signal: a running mean of four samples, eased between updates.
#include "Global/Math/SmoothRandomValue.h"

#include "Global/Math/Random.h"

// Counts down a timer and, when it runs out, makes the old target mean the starting point, draws a
// new sample and interval, and eases between the means. Zero time left makes the first Update draw
// at once.
void SmoothRandomValue::Init() {
    for (float& s : m_samples)
        s = 0.0f;
    m_output = 0.0f;
    m_previousAverage = 0.0f;
    m_targetAverage = 0.0f;
    m_timeLeft = 0.0f;
    m_duration = 1.0f;
    m_index = 0;
}

void SmoothRandomValue::Update(float dt) {
    m_timeLeft -= dt;
    if (m_timeLeft <= 0.0f) {
        m_previousAverage = m_targetAverage;
        m_duration = m_timeLeft = RandRange(m_longest, m_shortest);
        m_samples[m_index] = 2.0f * RandRange(0.0f, 1.0f) - 1.0f;
        m_index = (m_index + 1) % 4;
        m_targetAverage = (m_samples[0] + m_samples[1] + m_samples[2] + m_samples[3]) * 0.25f;
    }
    float s = m_timeLeft / m_duration;
    // The weight of the old mean falls from 1 at s = 1 through 0.375 at s = 0.5 to 0.
    float w = s * s * (2.0f - s);
    m_output = (1.0f - w) * m_targetAverage + w * m_previousAverage;
}
