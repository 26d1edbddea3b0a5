// Slot controllers: periodic countdowns that objects embed to act every so often.
//
// The owner subtracts each frame's step and acts when the countdown runs out;
// the controller then restarts with its period. cSlotController has a fixed
// period, cRndSlotController draws each next period between a minimum and a
// maximum. Both start at a random phase within one period so that objects
// created together do not all fire in the same frame.
#pragma once

class cSlotController {
public:
    explicit cSlotController(float period);
    virtual ~cSlotController() = default;

    // Starts the next slot: countdown += current period, then picks the period after it.
    virtual void Advance() {
        m_countdown += m_currentPeriod;
        m_currentPeriod = m_basePeriod;
    }

    // New period and a new random phase.
    void Reset(float period);
    // Fires when the countdown reaches 0; time carried past zero is dropped.
    bool Tick(float dt);
    // Counts down only; true when the countdown is at or below 0.
    // Inline (and Poll): objects count down every frame, and an owner that
    // embeds the controller gets Advance without the virtual call.
    bool CountDown(float dt) {
        m_countdown -= dt;
        return m_countdown <= 0.0f;
    }
    // Fires when the countdown is at or below 0, keeping the overshoot; period
    // (may be null) receives the length of the slot that begins now.
    bool Poll(float* period) {
        if (m_countdown > 0.0f)
            return false;
        if (period)
            *period = m_currentPeriod;
        Advance();
        return true;
    }
    // As Poll, but the overshoot is dropped.
    bool PollRestart(float* period);
    // Makes the next Tick or Poll fire at once.
    void Trigger();
    void CopyFrom(const cSlotController& other);

    float GetCountdown() const { return m_countdown; }
    // Puts the phase at a known point (tests, objects that start together).
    void SetCountdown(float countdown) { m_countdown = countdown; }
    float GetCurrentPeriod() const { return m_currentPeriod; }
    float GetBasePeriod() const { return m_basePeriod; }

protected:
    float m_countdown;
    float m_currentPeriod;
    float m_basePeriod;
};

class cRndSlotController : public cSlotController {
public:
    cRndSlotController(float minimum, float maximum);

    void Advance() override;

    float GetMaximum() const { return m_maxPeriod; }

private:
    // The base period serves as the minimum.
    float m_maxPeriod;
};
