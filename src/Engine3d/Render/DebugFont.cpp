// Text output below the fonts: formatted here, drawn through the hooks.
#include "Engine3d/Render/DebugFont.h"

#include <cstdarg>
#include <cstdio>

namespace {
// Formats each print into one shared text buffer, counts it, then passes position, colour or style
// and the finished text to the installed hook. All four print functions go through Keep first, so
// the counter and last text change even when no hook is set.
TextOutputHooks g_hooks;

// Text over 255 characters is cut; a null format or failed formatting leaves an empty string,
// still counted. The returned pointer is the shared buffer, so the next print overwrites it.
const char* Keep(const char* format, va_list args) {
    sDebugFontCounters& c = DebugFontCounters();
    if (!format || std::vsnprintf(c.lastText, sizeof(c.lastText), format, args) < 0)
        c.lastText[0] = 0;
    ++c.prints;
    return c.lastText;
}
} // namespace

void SetTextOutputHooks(const TextOutputHooks& hooks) {
    g_hooks = hooks;
}

sDebugFontCounters& DebugFontCounters() {
    static sDebugFontCounters counters{};
    return counters;
}

void DebugFontPrint(float x, float y, unsigned colour, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const char* text = Keep(format, args);
    va_end(args);
    if (g_hooks.debugPrint)
        g_hooks.debugPrint(x, y, colour, text);
}

void DebugFontPrint3D(const V3D& at, unsigned colour, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const char* text = Keep(format, args);
    va_end(args);
    if (g_hooks.debugPrint3D)
        g_hooks.debugPrint3D(at, colour, text);
}

void StyleTextPrint(const char* style, float x, float y, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const char* text = Keep(format, args);
    va_end(args);
    if (g_hooks.stylePrint)
        g_hooks.stylePrint(style, x, y, text);
}

float StyleTextPrintOutlined(const char* style, float x, float y, unsigned colour, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const char* text = Keep(format, args);
    va_end(args);
    // Without a hook the start x comes back, as if the text had no width.
    return g_hooks.stylePrintOutlined ? g_hooks.stylePrintOutlined(style, x, y, colour, text) : x;
}
