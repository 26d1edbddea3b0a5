// Per-pass times of the game frame. A frame is cut into passes by marks;
// each pass lasts from its mark to the next. Times come from the device's
// GPU timestamps where it answers them (read a few frames late, so the
// timing never waits on the GPU), else from the CPU clock, each mark first
// waiting for the device to finish what was issued before it.
#pragma once

#include <cstdint>

constexpr int kMaxTimedPasses = 32;

struct PassTime {
    const char* name; // static text given to the mark
    double ms;
};

struct PassTimes {
    int count = 0;
    bool gpu = false;
    double totalMs = 0;
    uint32_t frame = 0; // which frame they were taken in (1 the first timed)
    PassTime passes[kMaxTimedPasses];
};

// Timing runs while asked for by anyone (a count of askers: the statistics
// overlay's page, a benchmark).
void PassTimingRequest(bool on);
bool PassTimingActive();

void PassTimingBeginFrame();
void PassTimingMark(const char* name);
void PassTimingEndFrame();

// Told of each pass as it starts, right after the one before it was timed
// (index counts from 0; at the frame's end index is the pass count and name
// null): what a benchmark needs to count each pass's own work beside its
// time. Only while timing runs.
using PassMarkObserver = void (*)(int index, const char* name);
void PassTimingObserve(PassMarkObserver observer);

// The latest frame whose times are all known (count 0 before the first).
const PassTimes& LatestPassTimes();

// Drops the device's queries (before the device is reset or released).
void PassTimingReleaseDevice();
