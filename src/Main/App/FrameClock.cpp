#include "Main/App/FrameClock.h"

#include <algorithm>

namespace {

constexpr int64_t kMsTicks = FrameClockState::kTicksPerSecond / 1000;
constexpr int64_t kTenth = FrameClockState::kTicksPerSecond / 10;

int64_t Now(const FrameClockState& c) {
    return FrameClockNow(c);
}

int64_t NextTenth(int64_t t) {
    return t + (kTenth - t % kTenth) % kTenth;
}

} // namespace

int64_t FrameClockNow(const FrameClockState& c) {
    return int64_t(c.ms) * kMsTicks + c.ticks;
}

int64_t ReadFrameClockCounter(FrameClockState* clock, bool loading) {
    FrameClockState& c = *clock;
    if (loading) {
        // A load that begins where the last one ended, no frame between, goes
        // on with it: whether a reading fell in the gap between two loading
        // screens depends on the machine's speed.
        const bool goesOn = !c.wasLoading && Now(c) == c.loadEnd;
        // A new load, or a millisecond reading that moved past this one's end.
        if ((!c.wasLoading && !goesOn) || Now(c) > c.loadEnd)
            c.loadEnd = NextTenth(Now(c) + 1);
        if (Now(c) + 1 < c.loadEnd)
            ++c.ticks;
    } else if (c.wasLoading) {
        const int64_t t = Now(c);
        c.ticks += std::max(c.loadEnd, NextTenth(t)) - t;
        c.loadEnd = Now(c);
    }
    c.wasLoading = loading;
    return Now(c);
}
