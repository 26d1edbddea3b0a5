#include "Main/App/FrameClock.h"

#include <algorithm>

FixedFrameClock::FixedFrameClock(double rate) {
    if (rate > 0.0)
        m_step = std::max<int64_t>(1, int64_t(double(kTicksPerSecond) / rate));
}

int64_t FixedFrameClock::Now() const {
    constexpr int64_t kMsTicks = kTicksPerSecond / 1000;
    return int64_t(m_ms) * kMsTicks + m_ticks;
}

int64_t FixedFrameClock::ReadCounter(bool loading) {
    constexpr int64_t kSnap = kTicksPerSecond / 10;
    if (loading) {
        ++m_ticks;
        m_readWhileLoading = true;
    }
    if (m_wasLoading && !loading)
        m_ticks += (kSnap - Now() % kSnap) % kSnap;
    m_wasLoading = loading;
    return Now();
}

void FixedFrameClock::LoadingEnded() {
    if (!m_readWhileLoading) {
        ++m_ticks;
        m_wasLoading = true;
    }
    m_readWhileLoading = false;
}
