// Text output services: timed on-screen messages, window-system debug text
// and rectangles, and small formatting helpers.
//
// Messages form a list; only the oldest one's clock runs, and up to twenty
// are drawn centred near the top of the view with the third default glyph
// font. Window-system output bypasses the 3D device (see the window layer).
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>

struct ScreenMessage {
    uint32_t start;    // milliseconds; 0 = not started
    uint32_t duration; // milliseconds
    char text[256];
    ScreenMessage* next;
};

// Appends a message; a positive duration first drops the oldest one.
// Returns |duration|.
int AddScreenMessage(int duration, const char* format, ...) __attribute__((format(printf, 2, 3)));
void DrawScreenMessages();
void DrawScreenMessagesAt(uint32_t now);
ScreenMessage* GetScreenMessages();
void ClearScreenMessages();

// Window-system output (colours 0x00RRGGBB).
void TextOutAt(int x, int y, const char* text);
void TextPrintfAt(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The same in a colour of its own; the cursor is left where the others leave it.
void TextColourPrintfAt(int x, int y, uint32_t colour, const char* format, ...) __attribute__((format(printf, 4, 5)));
void TextPrintfRel(int dx, int dy, const char* format, ...) __attribute__((format(printf, 3, 4)));
int TextPrintf3D(const V3D& point, const char* format, ...) __attribute__((format(printf, 2, 3)));
void GetTextCursor(int* x, int* y);

struct TextRect {
    int left, top, right, bottom;
};
// A box in -1..1 on both axes (y upwards).
struct ClipBox {
    float minX, minY, maxX, maxY;
};

void GdiFillRect(int x, int y, int w, int h, uint32_t colour);
void GdiFrameRect(int x, int y, int w, int h, uint32_t colour);
void GdiLine(int x0, int y0, int x1, int y1, uint32_t colour, int width);
void GdiFrameBox(int x, int y, const TextRect& rect, uint32_t colour, int margin);
void GdiCornerMarks(int x, int y, const TextRect& rect, uint32_t colour, int margin);
// The eight strokes (x0, y0, x1, y1) GdiCornerMarks draws.
void CornerMarkStrokes(int x, int y, const TextRect& rect, int margin, int strokes[8][4]);
// The box in client pixels of a client area w x h, clamped to it.
void ClipBoxToSize(TextRect* out, const ClipBox& box, int w, int h);
void ClipBoxToClient(TextRect* out, const ClipBox& box);

// "%.*f %.*f %.*f" into buffer slot (0..3) of a set of four; the next use
// of the slot overwrites it. A slot outside 0..3 gives "".
const char* FormatVector3(const V3D& v, int slot, int precision);
// The same for three angles in radians, written in degrees.
const char* FormatAnglesDegrees(const V3D& angles, int slot, int precision);
int RandomIntExcept(int low, int high, int previous, int tries);

struct FrameStatsRecord {
    int32_t counters[7];
};
void FrameStatsClear(FrameStatsRecord* record);
void FrameStatsDiff(FrameStatsRecord* out, const FrameStatsRecord& a, const FrameStatsRecord& b);
char* EmptyText(char* buffer);
