// The frame timer: a checked performance-counter frequency, a monotonic
// counter, start/stop with the stopped span taken out, and a fixed step that
// makes every frame count exactly 1/rate seconds.
#include "Engine3d/Render/D3DApp.h"

#include "platform/window/SystemInfo.h"

namespace {

FrameTimerSource g_source;

struct TimerState {
    bool frequencyFetched = false;
    int64_t frequency = 0;
    bool firstCall = true;
    int64_t lastReading = 0;
    bool hasFixed = false;
    int64_t fixed = 0;
    int64_t offset = 0;
    bool stopped = false;
    double base = 0;
    double stopTime = 0;
    double lastElapsed = 0;
};
TimerState g_timer;

bool SourceFrequency(int64_t* f) {
    return g_source.frequency ? g_source.frequency(f) : PlatformTimerFrequency(f);
}

int64_t SourceCounter() {
    if (g_source.counter)
        return g_source.counter();
    int64_t c = 0;
    PlatformTimerCount(&c);
    return c;
}

uint32_t SourceMs() {
    return g_source.milliseconds ? g_source.milliseconds() : PlatformTimeGetTime();
}

int64_t ReadPerformanceCounter() {
    int64_t v = SourceCounter();
    if (v < g_timer.lastReading)
        v = g_timer.lastReading;
    g_timer.lastReading = v;
    return v;
}

// Counter ticks over 100 ms of the millisecond clock; -1 when the clock
// does not move (the wait is bounded).
int64_t MeasureCounterTicks() {
    const int kSpinLimit = 50000000;
    uint32_t t0 = SourceMs();
    uint32_t t1 = t0;
    for (int i = 0; t1 == t0; ++i) {
        if (i > kSpinLimit)
            return -1;
        t1 = SourceMs();
    }
    int64_t c0 = ReadPerformanceCounter();
    for (int i = 0; SourceMs() - t1 < 100; ++i)
        if (i > kSpinLimit)
            return -1;
    return ReadPerformanceCounter() - c0;
}

double Seconds(int64_t ticks) {
    return double(ticks) / double(g_timer.frequency);
}

} // namespace

void SetFrameTimerSource(const FrameTimerSource& source) {
    g_source = source;
}

void ResetFrameTimerState() {
    g_timer = TimerState{};
}

bool GetTimerFrequency(int64_t* ticksPerSecond) {
    if (!g_timer.frequencyFetched) {
        g_timer.frequencyFetched = true;
        int64_t f = 0;
        if (!SourceFrequency(&f))
            f = 0;
        // The platform's counter and millisecond clock read one monotonic
        // clock, so the check cannot fail and would only spin 100 ms; it
        // runs when a source of its own is installed.
        bool sameClock = !g_source.frequency && !g_source.counter && !g_source.milliseconds;
        if (f > 0 && !sameClock) {
            bool accepted = false;
            for (int i = 0; i < 10 && !accepted; ++i) {
                int64_t ticks = MeasureCounterTicks();
                if (ticks <= 0)
                    continue;
                double ratio = double(f) / double(ticks);
                accepted = ratio > 8.0 && ratio < 12.0;
            }
            if (!accepted)
                f = 0;
        }
        g_timer.frequency = f * GetD3DAppVars().TimerFreqMult;
        if (g_timer.frequency < 0)
            g_timer.frequency = 0;
    }
    if (ticksPerSecond)
        *ticksPerSecond = g_timer.frequency;
    return g_timer.frequency != 0;
}

void GetTimerCounter(int64_t* ticks) {
    int64_t v = g_timer.hasFixed ? g_timer.fixed : ReadPerformanceCounter() - g_timer.offset;
    if (ticks)
        *ticks = v;
}

void SetFixedFrameRate(float rate) {
    // A negative rate means none; a rate so high that a frame would count no
    // tick still counts one, else every frame would be skipped as "elapsed 0".
    if (!(rate > 0.0f))
        rate = 0.0f;
    int64_t frequency = 0;
    GetTimerFrequency(&frequency);
    if (rate != 0.0f) {
        if (!g_timer.hasFixed) {
            g_timer.fixed = ReadPerformanceCounter() - g_timer.offset;
            g_timer.hasFixed = true;
        }
        int64_t step = int64_t(double(frequency) / double(rate));
        g_timer.fixed += step < 1 ? 1 : step;
    } else if (g_timer.hasFixed) {
        g_timer.offset = ReadPerformanceCounter() - g_timer.fixed;
        g_timer.hasFixed = false;
    }
}

float FrameTimer(int command) {
    if (g_timer.firstCall) {
        g_timer.firstCall = false;
        GetTimerFrequency(nullptr);
    }
    auto current = [] {
        if (g_timer.frequency != 0) {
            int64_t c = 0;
            GetTimerCounter(&c);
            return Seconds(c);
        }
        return double(SourceMs()) * 0.001;
    };
    double reading =
        (g_timer.stopped && command != TIMER_START && command != TIMER_GETABSOLUTETIME) ? g_timer.stopTime : current();
    switch (command) {
    case TIMER_RESET:
        g_timer.base = reading;
        g_timer.lastElapsed = reading;
        g_timer.stopTime = 0;
        g_timer.stopped = false;
        return 0;
    case TIMER_START:
        if (g_timer.stopped)
            g_timer.base += reading - g_timer.stopTime;
        g_timer.stopTime = 0;
        g_timer.stopped = false;
        g_timer.lastElapsed = reading;
        return 0;
    case TIMER_STOP:
        g_timer.stopTime = reading;
        g_timer.lastElapsed = reading;
        g_timer.stopped = true;
        return 0;
    case TIMER_ADVANCE:
        g_timer.stopTime += 0.1;
        return 0;
    case TIMER_GETABSOLUTETIME:
        return float(reading);
    case TIMER_GETAPPTIME:
        return float(reading - g_timer.base);
    case TIMER_GETELAPSEDTIME: {
        double elapsed = reading - g_timer.lastElapsed;
        g_timer.lastElapsed = reading;
        return float(elapsed);
    }
    default:
        return -1.0f;
    }
}
