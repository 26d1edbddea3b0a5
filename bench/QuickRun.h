// A quick run ($DUSKMIRE_BENCH_QUICK set, as the side-effect check does):
// every benchmark runs once, for one iteration, and a program's own rounds
// run once, so a run still goes through the program's start-up, its data
// copy, caches and devices in the least time. Its figures mean nothing.
// Registrations and rounds ask through these for their counts and times;
// they are read before main, in the static registrations, too.
#pragma once

#include <cstdlib>

inline bool QuickRun() {
    static const bool quick = [] {
        const char* v = std::getenv("DUSKMIRE_BENCH_QUICK");
        return v && *v && *v != '0';
    }();
    return quick;
}

// A count (repetitions, iterations, rounds, frames, or the entries or bytes
// a program makes to work on): n, or `quick` in a quick run.
inline int QuickCount(int n, int quick = 1) {
    return QuickRun() ? quick : n;
}

// A minimum time in seconds: t, or so little in a quick run that the first
// iteration is enough.
inline double QuickSeconds(double t) {
    return QuickRun() ? 1e-9 : t;
}
