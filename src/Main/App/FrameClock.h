// The clock of a run given a fixed frame rate: every pass of the loop counts
// exactly one frame, however long it took, so a run reaches the same world
// time after the same frames on a fast machine and on a loaded one.
#pragma once

#include <cstdint>

class FixedFrameClock {
public:
    static constexpr int64_t kTicksPerSecond = 1000000;

    explicit FixedFrameClock(double rate = 0.0);

    bool Running() const { return m_step != 0; }
    void AdvanceFrame() { m_ticks += m_step; }
    // Moves only while the timer checks the counter's frequency against it.
    uint32_t ReadMilliseconds() { return ++m_ms; }
    // While a loading screen shows, each reading moves the counter by one
    // tick, so its frames (which skip a frame whose time stands still) are
    // drawn. How many a load draws depends on the machine (they are spaced
    // on the real clock), so the first reading after it moves on to the next
    // tenth of a second.
    int64_t ReadCounter(bool loading);
    // A screen that read nothing (a start-up movie drew instead of it, for as
    // long as the machine took) ends as one that read the counter once.
    void LoadingEnded();

private:
    int64_t Now() const;

    int64_t m_step = 0;
    int64_t m_ticks = 0;
    uint32_t m_ms = 0;
    bool m_wasLoading = false;
    bool m_readWhileLoading = false;
};
