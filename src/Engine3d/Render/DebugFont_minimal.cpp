// Minimal debug font (see DebugFont.h).
#include "Engine3d/Render/DebugFont.h"

#include <cstdarg>
#include <cstdio>

// Formats and counts debug prints without drawing them: position and colour are ignored, and both
// print functions leave their text in one static record that the next print overwrites. A null
// format is kept as empty text.
sDebugFontCounters& DebugFontCounters() {
    static sDebugFontCounters counters{};
    return counters;
}

namespace {
void Keep(const char* format, va_list args) {
    sDebugFontCounters& c = DebugFontCounters();
    std::vsnprintf(c.lastText, sizeof(c.lastText), format ? format : "", args);
    ++c.prints;
}
} // namespace

void DebugFontPrint(float, float, unsigned, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Keep(format, args);
    va_end(args);
}

void DebugFontPrint3D(const V3D&, unsigned, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Keep(format, args);
    va_end(args);
}
