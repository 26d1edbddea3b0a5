// cTimer: the engine's scalable, pausable clock.
//
// Its owner feeds it real time once per step (a step length, or an absolute
// clock reading); it accumulates that time multiplied by its speed. The
// speed can blend toward a target over a span of real time (slow motion
// easing in and out). Pausing freezes the time and the blend but not the
// readings, so the first step after Resume is an ordinary one. Scripts see
// the member "Speed" (0 while paused).
#pragma once

#include "Global/Script/BaseScriptType.h"

#include <cstdint>

class cTimer : public cBaseScriptType {
public:
    cTimer();

    const char* GetTypeName() const override { return "Timer"; }
    bool AccessFloat(const char* name, double* value, bool set) override;
    // The type tests every typed engine object answers.
    virtual const char* GetEntityTypeName() const { return "Timer"; }
    virtual bool IsTypeHash(uint32_t hash) const;
    virtual bool IsTypeName(const char* name) const;

    // Inline: every object's own clock takes a step each frame.
    void Update(float step) {
        if (m_last == -1.0f)
            m_last = 0.0f;
        m_previous = m_last;
        m_last += step;
        Advance(step);
    }
    void UpdateAbsolute(float reading);
    float GetTime() const { return m_time; }
    // Setters ignore numbers that are not finite, with a log line.
    void SetTime(float time);
    // The last scaled step (also while paused).
    float GetDelta() const { return m_delta; }
    // Real (unscaled) time fed so far, and its value before the last step.
    float GetRealTime() const { return m_last < 0.0f ? 0.0f : m_last; }
    float GetPreviousRealTime() const { return m_previous; }

    void Pause() { m_paused = true; }
    void Resume() { m_paused = false; }
    bool IsPaused() const { return m_paused; }

    // Ignored while paused; ends any blend at that speed.
    void SetSpeed(float speed);
    float GetSpeed() const { return m_paused ? 0.0f : m_speed; }
    void SetTargetSpeed(float speed);
    float GetTargetSpeed() const { return m_target; }
    // Blends from the current speed to the target over duration real seconds.
    void StartSpeedBlend(float duration);
    float GetBlendDuration() const { return m_blendDuration; }
    float GetBlendTimeLeft() const { return m_blendLeft; }

    void CopyFrom(const cTimer& other);

private:
    void Advance(float realStep) {
        m_delta = realStep * m_speed;
        if (!m_paused) {
            m_time += m_delta;
            if (m_blendLeft != 0.0f)
                UpdateSpeedBlend(realStep);
        }
    }
    // Only while a blend runs (time left not 0).
    void UpdateSpeedBlend(float realStep);

    float m_last;
    float m_previous;
    float m_time;
    float m_delta;
    bool m_paused;
    float m_speed;
    float m_blendStart;
    float m_target;
    float m_blendLeft;
    float m_blendDuration;
};

class cFGvar;
// The game's version ("Game Version", 2.9).
extern cFGvar VersionNumber;

// "QW <VersionNumber> (Retail) " in one shared buffer.
const char* GetVersionText();
