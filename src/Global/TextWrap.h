// Measuring and word-wrapping text in a font style.
//
// Widths are in the 640 x 480 view units of the 2D layer. A trailing colour
// switch (byte 1 followed by "3001" or "3002") takes no room. Wrapping splits
// the text in place at blanks, line feeds and unit separators; a line feed
// always ends a line and a word wider than the width keeps a line of its own.
#pragma once

class CFont2D;

// Width of the first length characters of text in font (0 without a font).
float MeasureTextWidth(int length, const char* text, CFont2D* font);

// Writes NULs into text at the line ends and the line starts into starts
// (room for maxLines entries); returns the number of lines.
int WrapTextToWidth(char* text, char** starts, float width, int maxLines, const char* fontName);
