// Stands in for the application's network flags word in tests that have no
// application: installs a flags hook reading a word the test sets.
#pragma once

#include "Net/NetHooks.h"

inline int& TestNetFlagsWord() {
    static int flags = 0;
    return flags;
}

inline void SetTestNetFlags(int flags) {
    TestNetFlagsWord() = flags;
    NetAppHooks().netFlags = [] { return TestNetFlagsWord(); };
}
