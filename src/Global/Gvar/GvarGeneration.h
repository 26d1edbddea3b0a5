// A count that changes whenever a configuration variable joins or leaves the
// list, so that code keeping a variable found by name can tell when to look
// it up again instead of holding a pointer that may dangle.
#pragma once

extern unsigned g_gvarListGeneration;

inline unsigned GvarListGeneration() {
    return g_gvarListGeneration;
}
