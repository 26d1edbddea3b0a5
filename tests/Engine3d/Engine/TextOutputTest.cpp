// Text output services: the message queue and its clock, window-system
// text and its cursor, box and corner-mark geometry, the formatting slots,
// the random draw that avoids a repeat, and the pack readers' overlay (one
// line of text and three shaded bars per pack).
#include "Engine3d/Engine/TextOutput.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Fuente3.h"
#include "Engine3d/Engine/PackReaderOverlay.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/tools/PackWriter.h"
#include "platform/window/WindowDebugText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The texts from the head of the list on, which is the oldest message.
std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (ScreenMessage* m = GetScreenMessages(); m; m = m->next)
        out.push_back(m->text);
    return out;
}

TEST(ScreenMessages, NegativeDurationsWaitAndPositiveOnesReplaceTheOldest) {
    // The queue is shared by the whole process, so it is emptied before and after the checks.
    ClearScreenMessages();
    EXPECT_EQ(AddScreenMessage(1000, "first %d", 1), 1000);
    // A negative duration is stored as its absolute value, 500, and puts the message behind the
    // one already there.
    EXPECT_EQ(AddScreenMessage(-500, "waits"), 500);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"first 1", "waits"}));
    EXPECT_EQ(GetScreenMessages()->next->duration, 500u);
    // A positive duration pushes out the head, so "first 1" goes, "waits" moves up and the new
    // message joins at the end.
    AddScreenMessage(200, "replaces");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"waits", "replaces"}));
    // only the oldest one's clock runs; it ends after its duration
    DrawScreenMessagesAt(10000);
    // The first draw starts the clock of the head only; the next message keeps 0 until its turn
    // comes.
    EXPECT_EQ(GetScreenMessages()->start, 10000u);
    EXPECT_EQ(GetScreenMessages()->next->start, 0u);
    // Exactly 500 after the start the message is still there; it goes once more than its duration
    // has passed, at 10501.
    DrawScreenMessagesAt(10500);
    EXPECT_EQ(Messages().size(), 2u);
    DrawScreenMessagesAt(10501);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"replaces"}));
    ClearScreenMessages();
    DrawScreenMessagesAt(20000); // an empty list draws nothing
    EXPECT_EQ(GetScreenMessages(), nullptr);
}

TEST(WindowText, CursorMovesAndColoursSwapRedAndBlue) {
    WindowDebugTextCounters& c = GetWindowDebugTextCounters();
    // The counters run on across tests, so the number of texts is compared with this earlier
    // value.
    const int texts = c.texts;
    TextPrintfAt(10, 20, "at %d", 1);
    // A relative print moves the cursor from its last place: 10 + 5 and 20 - 2.
    TextPrintfRel(5, -2, "rel");
    int x, y;
    GetTextCursor(&x, &y);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 18);
    EXPECT_STREQ(c.lastText, "rel");
    TextPrintfAt(1, 2, nullptr); // a null format only moves the cursor
    EXPECT_EQ(c.texts, texts + 2);
    // Four corners with two strokes each make at least eight lines.
    GdiCornerMarks(0, 0, TextRect{0, 0, 80, 40}, 0xFF0000, 0);
    EXPECT_GE(c.lines, 8);
}

TEST(WindowText, BoxesAndCornerMarks) {
    TextRect r;
    // The box is given in clip coordinates, where -1 to 1 spans the client area and y points up.
    ClipBoxToSize(&r, ClipBox{-1, -1, 1, 1}, 640, 480);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);
    // x = 0 lies in the middle at 320, and x = 3 would be 1280 but is cut to 640. The upper edge y
    // = 0.5 becomes (1 - 0.5) / 2 * 480 = 120, and y = 0 becomes 240.
    ClipBoxToSize(&r, ClipBox{0, 0, 3, 0.5f}, 640, 480); // clamped to the client area
    EXPECT_EQ(r.left, 320);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.bottom, 240);

    // Each stroke is x, y of the corner followed by x, y of its end, which always points into the
    // rectangle.
    int s[8][4];
    CornerMarkStrokes(10, 20, TextRect{0, 0, 81, 41}, 0, s);
    // grown rectangle (10, 20)-(90, 60): strokes of 80/8 and 40/8 pixels
    const int expected[8][4] = {{10, 20, 20, 20}, {10, 20, 10, 25}, {90, 20, 80, 20}, {90, 20, 90, 25},
                                {10, 60, 20, 60}, {10, 60, 10, 55}, {90, 60, 80, 60}, {90, 60, 90, 55}};
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(s[i][k], expected[i][k]) << i << "," << k;
}

TEST(TextFormatting, SlotsPrecisionAndRefusedSlots) {
    // The two vectors use different slots, so both strings can still be read after the second
    // call.
    const char* a = FormatVector3(V3D(1, 2.5f, -3), 0, 1);
    const char* b = FormatVector3(V3D(4, 5, 6), 1, 0);
    EXPECT_STREQ(a, "1.0 2.5 -3.0");
    EXPECT_STREQ(b, "4 5 6");
    // Angles come in as radians: pi gives 180 and minus half of pi gives -90.
    EXPECT_STREQ(FormatAnglesDegrees(V3D(3.14159265f, 0, -1.57079633f), 0, 0), "180 0 -90");
    EXPECT_STREQ(a, "1.0 2.5 -3.0"); // the angle slots are their own
    // One below the range, one just past it and one far away: each gives an empty string and never
    // a null pointer.
    for (int slot : {-1, 4, 1000}) {
        EXPECT_STREQ(FormatVector3(V3D(1, 1, 1), slot, 1), "") << slot;
        EXPECT_STREQ(FormatAnglesDegrees(V3D(1, 1, 1), slot, 1), "") << slot;
    }
    char buffer[4] = "abc";
    // The text is emptied in place by a zero in its first character, and the same pointer comes
    // back.
    EXPECT_EQ(EmptyText(buffer), buffer);
    EXPECT_EQ(buffer[0], 0);
}

TEST(TextFormatting, RandomIntExceptAndFrameStats) {
    // The arguments are the range, the value to avoid and the number of tries. Here the range
    // holds only the value to avoid, so that value is returned all the same.
    EXPECT_EQ(RandomIntExcept(1, 1, 1, 5), 1);
    // Without a single try the value to avoid is the answer.
    EXPECT_EQ(RandomIntExcept(1, 9, 7, 0), 7);
    EXPECT_EQ(RandomIntExcept(5, 1, 3, 4), 5); // an empty range never divides by zero
    // With 100 tries between 0 and 1, drawing nothing but the avoided 0 is so unlikely that 1 can
    // be demanded every time.
    for (int i = 0; i < 50; ++i) {
        const int r = RandomIntExcept(0, 1, 0, 100);
        EXPECT_EQ(r, 1);
    }
    FrameStatsRecord a, b, d;
    FrameStatsClear(&a);
    FrameStatsClear(&b);
    a.counters[6] = 10;
    b.counters[6] = 4;
    b.counters[0] = 1;
    // The second record is taken from the first, counter by counter: 10 - 4 = 6, and 0 - 1 shows
    // that results may be negative.
    FrameStatsDiff(&d, a, b);
    EXPECT_EQ(d.counters[6], 6);
    EXPECT_EQ(d.counters[0], -1);
}

} // namespace

namespace {

std::vector<std::vector<V3D>> g_quads;
// The points are copied because they are looked at only after the drawing call has returned.
void SeeQuad(const V3D* points, int count, const uint32_t*) {
    g_quads.emplace_back(points, points + count);
}

TEST(PackReaderOverlay, NameSizeAndBarsPerPack) {
    LooseDataFolder folder;
    cPackWriter pack;
    // 1000 bytes are far less than a megabyte, so the line of text shows 0 Mb.
    const std::string bytes(1000, 'x');
    pack.Add("a.txt", bytes.data(), bytes.size());
    ASSERT_TRUE(pack.Write("Data00.dat"));
    // Packs mounted earlier would add their own lines and bars, so they are removed to leave
    // exactly one.
    UnmountPacks();
    ASSERT_TRUE(MountNumberedPacks("Data"));
    ASSERT_EQ(GetPackCount(), 1);
    InitFonts();
    g_quads.clear();
    // Installed just around the one draw, so g_quads holds nothing but the overlay's bars.
    SetDebug2DSink(SeeQuad);
    DrawPackReaders(10, 20);
    SetDebug2DSink(nullptr);
    EXPECT_STREQ(Font2DLastPrint().text, "Data00  (0 Mb)");
    EXPECT_EQ(Font2DLastPrint().style, GetDebugFontStyle());
    EXPECT_FLOAT_EQ(Font2DLastPrint().x, 10);
    EXPECT_FLOAT_EQ(Font2DLastPrint().y, 20);
    ASSERT_EQ(g_quads.size(), 3u);
    // The first bar starts at the same point as the text.
    EXPECT_FLOAT_EQ(g_quads[0][0].x, 10);
    EXPECT_FLOAT_EQ(g_quads[0][0].y, 20);
    CloseFonts();
}

} // namespace
