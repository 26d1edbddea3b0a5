// A smoothed random signal in [−1, 1].
//
// Every 0.1 to 0.5 s a new random sample replaces the oldest of four; the
// output glides from the previous mean of the samples to the new mean with an
// ease curve over that interval. Draws come from the shared generator, so a
// signal is only as repeatable as the calling thread's Rand sequence.
#pragma once

class SmoothRandomValue {
public:
    SmoothRandomValue() { Init(); }

    void Init();
    void Update(float dt);
    float Get() const { return m_output; }
    // The shortest and longest time between samples.
    void SetTimes(float shortest, float longest) {
        m_shortest = shortest;
        m_longest = longest;
    }

private:
    float m_samples[4];
    float m_output;
    float m_previousAverage;
    float m_targetAverage;
    float m_timeLeft;
    float m_duration;
    int m_index;
    float m_longest = 0.5f;
    float m_shortest = 0.1f;
};
