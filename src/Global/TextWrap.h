// Measuring and word-wrapping text in a font style.
//
// Widths are in the 640 x 480 view units of the 2D layer. A trailing colour
// switch (byte 1 followed by "3001" or "3002") takes no room. Wrapping splits
// the text in place at blanks, line feeds and unit separators; a line feed
// always ends a line and a word wider than the width keeps a line of its own.
// The fonts belong to the 2D layer, which installs how a style is found and
// how wide a run of text is in it; until then there is no font and text
// takes no room.
#pragma once

class CFont2D;

struct TextFontHooks {
    CFont2D* (*find)(const char* name);                          // null when no style has that name
    float (*width)(CFont2D* font, int length, const char* text); // the first length bytes
};
void SetTextFontHooks(const TextFontHooks& hooks);

// Width of the first length characters of text in font (0 without a font).
float MeasureTextWidth(int length, const char* text, CFont2D* font);

// Writes NULs into text at the line ends and the line starts into starts
// (room for maxLines entries); returns the number of lines.
int WrapTextToWidth(char* text, char** starts, float width, int maxLines, const char* fontName);
