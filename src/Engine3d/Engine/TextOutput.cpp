// Text output services: messages, window-system output, formatting.
#include "Engine3d/Engine/TextOutput.h"

#include "Engine3d/Engine/Fuente3.h"
#include "Engine3d/Render/Screen2D.h"
#include "Engine3d/Util/EngineError.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/window/SystemInfo.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDebugText.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// Puts messages and debug text on screen by two routes. Timed messages wait in a linked list,
// oldest first: AddScreenMessage appends at the tail, and DrawScreenMessagesAt runs the head's
// clock, drops it once expired and draws what remains through the 3D font. The other calls draw
// straight to the window, converting colours on the way, and the printf forms share one text
// cursor that TextPrintfRel moves on from.
ScreenMessage* g_messages = nullptr;
int g_cursorX = 0, g_cursorY = 0;

void DropOldest() {
    ScreenMessage* m = g_messages;
    if (!m)
        return;
    // The list owns its records, so a pointer taken from GetScreenMessages dies here; next is read
    // before the free.
    g_messages = m->next;
    MemFree(m);
}

// 0x00RRGGBB to the window system's red-and-blue-exchanged order.
uint32_t ToWindowColour(uint32_t c) {
    // Green stays put while red and blue trade bytes and the top byte is dropped: 0xFFFF00 becomes
    // 0x00FFFF.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

void DrawAtCursor(const char* text) {
    WindowTextOut(g_cursorX, g_cursorY, ToWindowColour(0xFFFF00), text);
}

// A null format draws nothing, though the callers have already moved the cursor by then. The
// caller keeps ownership of args and ends it.
void FormatAt(const char* format, va_list args) {
    if (!format)
        return;
    char text[1024];
    SafeVsnprintf(text, sizeof(text), format, args);
    DrawAtCursor(text);
}

const char* FormatThree(char (*buffers)[64], int slot, int precision, float a, float b, float c) {
    if (slot < 0 || slot > 3) {
        DebugPrintf("WARNING : text slot %d refused (0..3)\n", slot);
        return "";
    }
    // The clamp bounds the digits requested, and snprintf cuts at 63 characters whatever the
    // values are.
    precision = std::max(0, std::min(precision, 20));
    std::snprintf(buffers[slot], 64, "%.*f %.*f %.*f", precision, double(a), precision, double(b), precision,
                  double(c));
    return buffers[slot];
}

} // namespace

int AddScreenMessage(int duration, const char* format, ...) {
    // Zero or negative durations queue behind what is there. With A and B waiting, adding C for
    // 500 drops A and leaves B, C; adding it for -500 leaves A, B, C.
    if (g_messages && duration > 0)
        DropOldest();
    // start and next are not assigned below: the record relies on zeroed memory for "not started"
    // and for the end of the list.
    ScreenMessage* m = static_cast<ScreenMessage*>(MemAllocZero(sizeof(ScreenMessage), "texto", 0, 0));
    if (!m)
        return 0;
    // Widened before taking the magnitude because INT_MIN has no positive int: it is stored as
    // 2147483648 and returned as 2147483647.
    const int64_t magnitude = std::llabs(int64_t(duration));
    m->duration = uint32_t(magnitude);
    va_list args;
    va_start(args, format);
    SafeVsnprintf(m->text, sizeof(m->text), format ? format : "", args);
    va_end(args);
    // Walking the links rather than the records lets an empty list take the same path as a filled
    // one.
    ScreenMessage** tail = &g_messages;
    while (*tail)
        tail = &(*tail)->next;
    *tail = m;
    return int(std::min<int64_t>(magnitude, INT32_MAX));
}

ScreenMessage* GetScreenMessages() {
    return g_messages;
}

void ClearScreenMessages() {
    while (g_messages)
        DropOldest();
}

void DrawScreenMessagesAt(uint32_t now) {
    if (!g_messages)
        return;
    // The clock starts at the first draw as head, not when the message was added. Zero means "not
    // started", so a time of 0 is stored as 1.
    if (g_messages->start == 0)
        g_messages->start = now ? now : 1;
    // The 64-bit sum cannot wrap near the top of the millisecond counter. Started at 1000 for 500
    // ms, a message survives 1500 and goes at 1501. One message at most is dropped per call, and
    // its successor's clock starts on the next call.
    if (uint64_t(g_messages->start) + g_messages->duration < now)
        DropOldest();
    CFuente3* font = DefaultFont(2);
    int w = 640, h = 480;
    GetVirtualScreenSize(&w, &h);
    float y = 40;
    int shown = 0;
    for (ScreenMessage* m = g_messages; m && shown < 20; m = m->next, ++shown, y += 8) {
        if (font)
            font->PrintfCentredShadow(float(w) / 2, y, "%s", m->text);
    }
}

void DrawScreenMessages() {
    DrawScreenMessagesAt(PlatformTimeGetTime());
}

void TextOutAt(int x, int y, const char* text) {
    WindowTextOut(x, y, ToWindowColour(0xFFFF00), text ? text : "");
}

void TextPrintfAt(int x, int y, const char* format, ...) {
    g_cursorX = x;
    g_cursorY = y;
    va_list args;
    va_start(args, format);
    FormatAt(format, args);
    va_end(args);
}

void TextColourPrintfAt(int x, int y, uint32_t colour, const char* format, ...) {
    g_cursorX = x;
    g_cursorY = y;
    if (!format)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    SafeVsnprintf(text, sizeof(text), format, args);
    va_end(args);
    WindowTextOut(x, y, ToWindowColour(colour), text);
}

// Offsets count from where the last text began, not where it ended, so (0, 12) steps down one line
// in the same column.
void TextPrintfRel(int dx, int dy, const char* format, ...) {
    g_cursorX += dx;
    g_cursorY += dy;
    va_list args;
    va_start(args, format);
    FormatAt(format, args);
    va_end(args);
}

int TextPrintf3D(const V3D& point, const char* format, ...) {
    float sx = 0, sy = 0;
    const int r = ProjectToViewport(point, &sx, &sy, true);
    // A non-zero projection result goes back to the caller with nothing drawn and the cursor
    // unmoved.
    if (r != 0)
        return r;
    g_cursorX = int(sx);
    g_cursorY = int(sy);
    va_list args;
    va_start(args, format);
    FormatAt(format, args);
    va_end(args);
    return 0;
}

void GetTextCursor(int* x, int* y) {
    *x = g_cursorX;
    *y = g_cursorY;
}

void GdiFillRect(int x, int y, int w, int h, uint32_t colour) {
    WindowFillRect(x, y, w, h, ToWindowColour(colour));
}

void GdiFrameRect(int x, int y, int w, int h, uint32_t colour) {
    WindowFrameRect(x, y, w, h, ToWindowColour(colour));
}

void GdiLine(int x0, int y0, int x1, int y1, uint32_t colour, int width) {
    WindowLine(x0, y0, x1, y1, ToWindowColour(colour), width);
}

void GdiFrameBox(int x, int y, const TextRect& r, uint32_t colour, int margin) {
    // The margin grows the box on all four sides: left 10, right 50 and margin 2 give a width of
    // 44.
    GdiFrameRect(x + r.left - margin, y + r.top - margin, r.right - r.left + 2 * margin, r.bottom - r.top + 2 * margin,
                 colour);
}

void CornerMarkStrokes(int x, int y, const TextRect& r, int margin, int s[8][4]) {
    const int left = x + r.left - margin, top = y + r.top - margin;
    // right and bottom are exclusive in the rectangle, so the last covered pixel is one less:
    // 0..80 without margin ends at 79, and each horizontal stroke is 79 / 8 = 9 long.
    const int right = x + r.right + margin - 1, bottom = y + r.bottom + margin - 1;
    const int dx = (right - left) / 8, dy = (bottom - top) / 8;
    const int strokes[8][4] = {
        {left, top, left + dx, top},         {left, top, left, top + dy},         {right, top, right - dx, top},
        {right, top, right, top + dy},       {left, bottom, left + dx, bottom},   {left, bottom, left, bottom - dy},
        {right, bottom, right - dx, bottom}, {right, bottom, right, bottom - dy},
    };
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 4; ++k)
            s[i][k] = strokes[i][k];
}

void GdiCornerMarks(int x, int y, const TextRect& rect, uint32_t colour, int margin) {
    int s[8][4];
    CornerMarkStrokes(x, y, rect, margin, s);
    for (auto& line : s)
        GdiLine(line[0], line[1], line[2], line[3], colour, 1);
}

void ClipBoxToSize(TextRect* out, const ClipBox& b, int w, int h) {
    auto clamp = [](float v, int hi) { return int(std::max(0.0f, std::min(v, float(hi)))); };
    // Maps -1..1 to 0..w: minX -0.5 at width 640 gives 640 * 0.5 / 2 = 160.
    out->left = clamp(float(w) * (b.minX + 1) / 2, w);
    out->right = clamp(float(w) * (b.maxX + 1) / 2, w);
    // The box's y points up and the client's down, so maxY yields the top edge.
    out->top = clamp(float(h) * (1 - b.maxY) / 2, h);
    out->bottom = clamp(float(h) * (1 - b.minY) / 2, h);
}

void ClipBoxToClient(TextRect* out, const ClipBox& box) {
    int x = 0, y = 0, w = 0, h = 0;
    GetMainWindowClientRect(&x, &y, &w, &h);
    ClipBoxToSize(out, box, w, h);
}

const char* FormatVector3(const V3D& v, int slot, int precision) {
    static char buffers[4][64];
    return FormatThree(buffers, slot, precision, v.x, v.y, v.z);
}

const char* FormatAnglesDegrees(const V3D& a, int slot, int precision) {
    // This set is separate from FormatVector3's, so the same slot number can be live in both.
    static char buffers[4][64];
    const float k = 180.0f / 3.14159265358979f;
    return FormatThree(buffers, slot, precision, a.x * k, a.y * k, a.z * k);
}

int RandomIntExcept(int low, int high, int previous, int tries) {
    if (tries <= 0)
        return previous;
    // Computed in 64 bits so the full int range, 2^32 values, does not overflow. A reversed range
    // gives low.
    const int64_t span = int64_t(high) - low + 1;
    if (span <= 0)
        return low;
    int64_t r = previous;
    // Tries are bounded, so previous can still come back, as it must when low == high == previous.
    for (int i = 0; i < tries; ++i) {
        r = low + int64_t(unsigned(Rand())) % span;
        if (r != previous)
            break;
    }
    return int(r);
}

void FrameStatsClear(FrameStatsRecord* record) {
    *record = FrameStatsRecord{};
}

void FrameStatsDiff(FrameStatsRecord* out, const FrameStatsRecord& a, const FrameStatsRecord& b) {
    // Unsigned subtraction wraps without undefined behaviour, so differences stay right when a
    // counter has rolled over.
    for (int i = 0; i < 7; ++i)
        out->counters[i] = int32_t(uint32_t(a.counters[i]) - uint32_t(b.counters[i]));
}

char* EmptyText(char* buffer) {
    buffer[0] = 0;
    return buffer;
}
