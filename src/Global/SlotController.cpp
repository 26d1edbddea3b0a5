// Fixed and random periodic countdowns.
#include "Global/SlotController.h"

#include "Global/Math/Random.h"

cSlotController::cSlotController(float period) : m_countdown(0.0f), m_currentPeriod(period), m_basePeriod(period) {
    // With period 2 and a random fraction of 0.25 this gives -0.5, and the step below lifts it to
    // 1.5.
    m_countdown = -period * RandRange(0.0f, 1.0f);
    // The base class's step even for a derived controller: its maximum is not set yet.
    cSlotController::Advance();
}

void cSlotController::Reset(float period) {
    m_basePeriod = m_currentPeriod = period;
    m_countdown = -period * RandRange(0.0f, 1.0f);
    // Virtual here, so a random controller already draws the following period, using the maximum
    // it holds.
    Advance();
}

bool cSlotController::Tick(float dt) {
    m_countdown -= dt;
    if (m_countdown > 0.0f)
        return false;
    m_countdown = 0.0f;
    Advance();
    return true;
}

bool cSlotController::PollRestart(float* period) {
    if (m_countdown > 0.0f)
        return false;
    // Read before Advance, which replaces it with the period of the slot after this one.
    if (period)
        *period = m_currentPeriod;
    m_countdown = 0.0f;
    Advance();
    return true;
}

void cSlotController::Trigger() {
    if (m_countdown > 0.001f) {
        // The time left also comes off the next slot: with 0.5 left and a next period of 2, that
        // slot lasts 1.5.
        m_currentPeriod -= m_countdown;
        m_countdown = 0.0f;
    }
}

void cSlotController::CopyFrom(const cSlotController& other) {
    m_countdown = other.m_countdown;
    m_currentPeriod = other.m_currentPeriod;
    m_basePeriod = other.m_basePeriod;
}

cRndSlotController::cRndSlotController(float minimum, float maximum) : cSlotController(minimum), m_maxPeriod(maximum) {}

void cRndSlotController::Advance() {
    // Adds the period drawn one slot earlier; the draw below is for the slot after it.
    m_countdown += m_currentPeriod;
    m_currentPeriod = m_basePeriod + RandRange(0.0f, 1.0f) * (m_maxPeriod - m_basePeriod);
}
