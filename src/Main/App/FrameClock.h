// The counter of a run given DUSKMIRE_FRAME_RATE: every pass of the loop
// counts exactly one frame's step, however long it took, so a run reaches
// the same world time after the same frames on a fast machine and on a
// loaded one.
#pragma once

#include <cstdint>

struct FrameClockState {
    static constexpr int64_t kTicksPerSecond = 1000000;
    int64_t step = 0; // counter ticks a frame; 0: the real clock
    int64_t ticks = 0;
    uint32_t ms = 0;
    bool wasLoading = false;
    int64_t loadEnd = -1; // where the last load ended; -1: none yet
};

// One reading of the counter, in ticks. While a loading screen shows, each
// reading moves it by one tick, so the loading frames (which skip a frame
// whose time stands still) are drawn. How many readings a load makes
// depends on the machine's speed (its frames are spaced on the real clock),
// so they move it no further than the tenth of a second after the load
// began, where the load ends: the world's time after a load is the same on
// any machine. A fast machine's extra readings stand still, and a load that
// follows another with no frame between continues it.
int64_t ReadFrameClockCounter(FrameClockState* clock, bool loading);
// The counter's time in ticks, without a reading (which moves it while loading).
int64_t FrameClockNow(const FrameClockState& clock);
