// Text measuring and wrapping over the font styles of the 2D layer.
#include "Global/TextWrap.h"

#include "Global/TextHelpers.h"

#include <cstring>

namespace {

// While these are null every width is 0, so with a width of 0 or more WrapTextToWidth splits at
// line feeds only.
TextFontHooks g_fonts = {nullptr, nullptr};

bool EndsWithColourSwitch(int length, const char* text) {
    if (length <= 5)
        return false;
    const char* tail = text + length - 5;
    return tail[0] == 1 && (std::strncmp(tail + 1, "3002", 4) == 0 || std::strncmp(tail + 1, "3001", 4) == 0);
}

} // namespace

void SetTextFontHooks(const TextFontHooks& hooks) {
    g_fonts = hooks;
}

float MeasureTextWidth(int length, const char* text, CFont2D* font) {
    if (!font || !text || length <= 0 || !g_fonts.width)
        return 0.0f;
    if (EndsWithColourSwitch(length, text))
        length -= 5;
    return g_fonts.width(font, length, text);
}

// In the loop, s is the break that may end the current line, q the break after it or the text's
// end, and e the next line feed. With 10 units per character and width 55, "aa bb cc" grows from
// 20 to 50 at the second blank; 80 would be too wide, so that blank is cut, giving "aa bb" and
// "cc".
int WrapTextToWidth(char* text, char** starts, float width, int maxLines, const char* fontName) {
    if (!text || !starts || maxLines < 1)
        return 0;
    CFont2D* font = g_fonts.find ? g_fonts.find(fontName) : nullptr;
    starts[0] = text;
    char* s = FindWordBreak(text);
    if (!s)
        return 1;
    char* e = std::strchr(text, '\n');
    char* lineStart = text;
    // The line's width up to s, grown a word at a time: widths add up, so
    // a line is walked once rather than once per word.
    float lineWidth = MeasureTextWidth(static_cast<int>(s - lineStart), lineStart, font);
    int lines = 1;
    // When maxLines is reached, the last line keeps the whole rest, line feeds included.
    while (lines < maxLines && *s) {
        // Starting at s + 1 is fine because the loop condition has ruled out the NUL at s.
        char* q = FindWordBreak(s + 1);
        if (!q)
            q = s + std::strlen(s);
        const bool forced = s == e;
        const float grown = forced ? 0.0f : lineWidth + MeasureTextWidth(static_cast<int>(q - s), s, font);
        if (forced || grown > width) {
            *s = 0;
            // The break character itself became the NUL, so it belongs to neither line.
            lineStart = s + 1;
            starts[lines++] = lineStart;
            if (forced)
                e = std::strchr(lineStart, '\n');
            // The run from s included the break character; the new line starts after it and is
            // measured afresh.
            lineWidth = MeasureTextWidth(static_cast<int>(q - lineStart), lineStart, font);
        } else {
            lineWidth = grown;
        }
        const char* next = (e && e < q) ? e : q;
        if (next < q)
            lineWidth = MeasureTextWidth(static_cast<int>(next - lineStart), lineStart, font);
        s = (e && e < q) ? e : q;
    }
    return lines;
}
