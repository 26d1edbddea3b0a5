// The menu button: text laid out in 10-unit cells inside a nine-piece frame,
// or a sprite with corner markers and scale smoothing; focus pulses on both.
#include "hud/items/MenuItems.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "hud/core/Scorer.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// Case is ignored, so property names and values such as "Left" match however a script spells them.
// Both pointers must be non-null.
bool Is(const char* a, const char* b) {
    return !strcasecmp(a, b);
}

// The working copy and a wrapped line keep to these lengths.
constexpr size_t kCopyMax = 4095;
// WordWrap keeps at most this many characters of one wrapped row.
constexpr size_t kLineMax = 255;

// A newline ends a word like a space does, but WordWrap leaves it inside the row; LayOut splits on
// it afterwards.
bool WordEnd(char c) {
    return c == ' ' || c == '\n' || c == 31;
}

// One axis of the scale moving toward target by delta, stopping there.
float StepToward(float s, float delta, float target) {
    s += delta;
    // The sign of delta tells which side counts as past the target: from 1.0 with delta 0.3 and
    // target 1.2 the sum 1.3 is cut back to 1.2. A delta pointing away from the target lands on it
    // at once.
    if ((delta >= 0 && s > target) || (delta < 0 && s < target))
        s = target;
    return s;
}

} // namespace

cButtonScorer::cButtonScorer() {
    IsMultiSprite = true;
    font = GetFontByName("Horatio");
    backing = new CSprite2D("2D/white.alpha.tga", nullptr, 3, 4);
    decoration = new CSprite2D("2D/white.alpha.tga", nullptr, 3, 4);
    // The scale found here is the resting size that Render returns to when focus leaves, and the
    // base DrawFocus measures growth from.
    if (sprite) {
        restScaleX = sprite->scaleX;
        restScaleY = sprite->scaleY;
    }
}

// Both helper sprites belong to this class. The font came from GetFontByName and is not deleted
// here.
cButtonScorer::~cButtonScorer() {
    delete backing;
    delete decoration;
}

// Lays the text out with a null first argument, just to collect its extent in size. Without a font
// both results are 0. The text goes through "%s", so percent signs in it are not read as a format.
float cButtonScorer::Measure(const char* text, float* height) {
    float size[2] = {0, 0};
    if (font)
        font->PrintfBox(nullptr, size, 0, 0, "%s", text);
    if (height)
        *height = size[1];
    return size[0];
}

// Greedy wrap that measures a row one step late: each pass first checks the row built so far, then
// extends it by a word. A row is therefore closed after the word that took it past MaxLineSize,
// and the last row is added unmeasured. MaxLineSize must not be negative: an empty row has to pass
// the check, or pos would stop advancing.
void cButtonScorer::WordWrap(const char* text, std::string& out) {
    const size_t len = std::strlen(text);
    std::string line;
    size_t lineStart = 0, pos = 0;
    for (;;) {
        size_t end = pos;
        while (end < len && !WordEnd(text[end]))
            ++end;
        if (Measure(line.c_str(), nullptr) <= float(MaxLineSize)) {
            // The row is cut afresh from lineStart, not appended to, so the separators between its
            // words survive.
            line.assign(text + lineStart, std::min(end - lineStart, kLineMax));
            if (end >= len)
                break;
            pos = end + 1;
        } else {
            out += line;
            out += '\n';
            line.clear();
            // pos stays put, so the word just scanned is scanned again as the first of the new
            // row.
            lineStart = pos;
        }
    }
    out += line;
}

// Turns text into entries with a parallel valueFlags (1 for the value half of a pair), then
// derives the frame from the widest row and the row count. It reads MaxLineSize, IsNameValuePair
// and font as they are now, so a later change to these does not redo the layout.
void cButtonScorer::LayOut(const char* text) {
    entries.clear();
    valueFlags.clear();
    std::string copy;
    if (MaxLineSize < 0)
        copy = text;
    else
        WordWrap(text, copy);
    if (copy.size() > kCopyMax)
        copy.resize(kCopyMax);

    // Starting below zero lets the first row win even when it measures 0. The line height kept is
    // that of the widest row.
    textWidth = -1;
    measuredLineHeight = -1;
    int rows = 0;
    size_t start = 0;
    for (;;) {
        size_t end = copy.find('\n', start);
        const std::string line = copy.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Only the first colon splits: "Time: 12:30" gives "Time:" and " 12:30". A pair adds two
        // entries but one row, so entries.size() can exceed rows.
        const size_t colon = IsNameValuePair ? line.find(':') : std::string::npos;
        float width = 0, height = 0;
        if (colon != std::string::npos) {
            const std::string nameText = line.substr(0, colon + 1), valueText = line.substr(colon + 1);
            width = Measure(nameText.c_str(), &height) + Measure(valueText.c_str(), nullptr);
            entries.push_back(nameText);
            valueFlags.push_back(0);
            entries.push_back(valueText);
            valueFlags.push_back(1);
        } else {
            width = Measure(line.c_str(), &height);
            entries.push_back(line);
            valueFlags.push_back(0);
        }
        if (width > textWidth) {
            textWidth = width;
            measuredLineHeight = height;
        }
        ++rows;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }

    hasText = 1;
    // The frame adds a 10-unit border cell on each side. A textWidth of 95 gives ceil(7.5) + 1 = 9
    // cells, and w becomes 110.
    cellsW = int(std::ceil((textWidth - 20) * 0.1f)) + 1;
    int v = int(std::ceil((float(rows) * measuredLineHeight - 20) * 0.1f));
    boxHeight = v * 10 + 20;
    // Rows are drawn 2 units apart, with no gap after the last, which the first estimate of v
    // leaves out. Three rows of 19 give v = 4 and a box of 60, but the text needs 3 * 21 - 2 = 61,
    // so one more cell makes the box 70.
    textHeight = rows * (int(measuredLineHeight) + 2) - 2;
    if (textHeight >= boxHeight) {
        ++v;
        boxHeight = v * 10 + 20;
    }
    cellsH = v;
    lineHeight = measuredLineHeight;
    w = float((cellsW + 2) * 10);
    h = float((cellsH + 2) * 10);
}

// Returns the kind of value handled: 1 text, 2 number, 3 integer, 0 when p is null or a font is
// not found. A property matches only if the pointer for its kind was passed, since callers may
// leave the others null; whatever does not match here goes on to cSpriteScorer.
int cButtonScorer::SetProperty(const char* p, bool set, const char** text, double* number, int* value) {
    if (!p)
        return 0;
    auto num = [&](float& field) {
        if (set)
            field = float(*number);
        else
            *number = field;
        return 2;
    };
    auto integer = [&](int& field) {
        if (set)
            field = *value;
        else
            *value = field;
        return 3;
    };
    auto colourByte = [&](uint32_t& colour, int shift) {
        // Replaces one byte and keeps the other three. Only the low 8 bits of the value count, so
        // 300 is stored as 44.
        if (set)
            colour = (colour & ~(0xFFu << shift)) | ((uint32_t(*value) & 0xFFu) << shift);
        else
            *value = int((colour >> shift) & 0xFFu);
        return 3;
    };
    auto placeX = [&](float nx) {
        double v = nx;
        // Goes through the base "X" property, so the move gets whatever handling that property
        // has.
        cScorerItem::SetProperty("X", true, nullptr, &v, nullptr);
    };

    if (number) {
        if (Is(p, "ScaleSmoothWidth"))
            return num(ScaleSmoothWidth);
        if (Is(p, "ScaleSmoothHeight"))
            return num(ScaleSmoothHeight);
        if (Is(p, "ScaleSmoothTime"))
            return num(ScaleSmoothTime);
        // The three alignments use w as it is at this call: with w 110, a right edge of 300 puts X
        // at 190 and a centre of 300 puts it at 245. LayOut changes w without moving x, so set the
        // text before aligning.
        if (Is(p, "XAlignRight")) {
            num(XAlignRight);
            placeX(XAlignRight - w);
            return 2;
        }
        if (Is(p, "XAlignLeft")) {
            num(XAlignLeft);
            placeX(XAlignLeft);
            return 2;
        }
        if (Is(p, "XAlignCenter")) {
            num(XAlignCenter);
            placeX(XAlignCenter - w * 0.5f);
            return 2;
        }
    }
    if (value) {
        if (Is(p, "Highlight")) {
            integer(Highlight);
            // Highlight and Glow exclude each other: switching one on clears the other, while
            // switching one off leaves the other alone.
            if (set && *value != 0)
                Glow = 0;
            return 3;
        }
        if (Is(p, "Glow")) {
            integer(Glow);
            if (set && *value != 0)
                Highlight = 0;
            return 3;
        }
    }
    if (number && Is(p, "HighlightOffset"))
        return num(HighlightOffset);
    if (value && Is(p, "Marker"))
        return integer(Marker);
    if (number && Is(p, "MarkerOffset"))
        return num(MarkerOffset);
    if (text && set && Is(p, "Font")) {
        CFont2D* f = GetFontByName(*text);
        // An unknown font name keeps the current font and reports 0.
        if (!f)
            return 0;
        font = f;
        return 1;
    }
    if (value && Is(p, "IsNameValuePair"))
        return integer(IsNameValuePair);
    if (value && Is(p, "MaxLineSize"))
        return integer(MaxLineSize);
    if (text && Is(p, "Text")) {
        if (set) {
            // LayOut clears entries before it reads its argument, so a pointer into one of them
            // would go stale without this copy.
            const std::string copy = *text ? *text : "";
            LayOut(copy.c_str());
        } else {
            // The result lives in a member so the returned pointer outlasts the call; the next
            // read rebuilds it. Row breaks come back as spaces, so the string can differ from the
            // one that was set.
            m_joined.clear();
            for (size_t i = 0; i < entries.size(); ++i) {
                if (i)
                    m_joined += ' ';
                m_joined += entries[i];
            }
            *text = m_joined.c_str();
        }
        return 1;
    }
    if (value && set && Is(p, "ForceWidth")) {
        // Converts a full width to inner cells, dropping the remainder: 110 and 115 both give 9.
        // Only the drawn frame changes; w stays, and the next Text overwrites the cell count.
        cellsW = *value / 10 - 2;
        return 3;
    }
    if (value && set && Is(p, "ForceHeight")) {
        cellsH = *value / 10 - 2;
        return 3;
    }
    if (text && set && Is(p, "TextAlign")) {
        const char* t = *text ? *text : "";
        if (Is(t, "Left"))
            TextAlign = 0;
        else if (Is(t, "Center"))
            TextAlign = 1;
        else if (Is(t, "Right"))
            TextAlign = 2;
        return 1;
    }
    if (value) {
        if (Is(p, "TextColorAlpha"))
            return colourByte(textColour, 24);
        if (Is(p, "TextColorRed"))
            return colourByte(textColour, 16);
        if (Is(p, "TextColorGreen"))
            return colourByte(textColour, 8);
        if (Is(p, "TextColorBlue"))
            return colourByte(textColour, 0);
        if (Is(p, "FocusSpriteIndex"))
            return integer(FocusSpriteIndex);
        if (Is(p, "RenderAlphaChannel"))
            return integer(RenderAlphaChannel);
        if (Is(p, "BorderSpriteIndex"))
            return integer(BorderSpriteIndex);
        if (Is(p, "BorderColorRed"))
            return colourByte(borderColour, 16);
        if (Is(p, "BorderColorGreen"))
            return colourByte(borderColour, 8);
        if (Is(p, "BorderColorBlue"))
            return colourByte(borderColour, 0);
        if (Is(p, "Complex"))
            return integer(Complex);
        if (Is(p, "HighLightColorRed"))
            return colourByte(highlightColour, 16);
        if (Is(p, "HighLightColorGreen"))
            return colourByte(highlightColour, 8);
        if (Is(p, "HighLightColorBlue"))
            return colourByte(highlightColour, 0);
    }
    if (number && Is(p, "MinX"))
        return num(MinX);
    if (number && Is(p, "MaxX"))
        return num(MaxX);
    if (value && set && Is(p, "HighLightBlendingMode")) {
        // Used when "File" builds the decoration, so it has to be set before that property to have
        // an effect.
        HighLightBlendingMode = *value;
        return 3;
    }
    if (text && set && Is(p, "File")) {
        // The name is copied first: the text may be this item's own.
        const std::string file = *text ? *text : "";
        uint32_t flags = HighRes ? 0x10020u : 0x20u;
        if (IsMultiSprite)
            flags |= 0x40u;
        if (Discardable)
            flags |= 0x40000u;
        delete decoration;
        // The decoration is a second sprite from the same file, with its own blending, so focus
        // and border frames are indexed in that picture.
        decoration = new CSprite2D(file.c_str(), nullptr, HighLightBlendingMode, flags);
        decoration->colour = 0xFFFFFFFFu;
        const char* t = file.c_str();
        return cSpriteScorer::SetProperty(p, set, &t, number, value);
    }
    if (number && !set && Is(p, "SizeX")) {
        *number = IsNameValuePair ? MaxX - x - float(boxHeight - textHeight) : textWidth;
        return 2;
    }
    if (number && !set && Is(p, "SizeY")) {
        *number = (lineHeight + 2) * float(entries.size());
        return 2;
    }
    return cSpriteScorer::SetProperty(p, set, text, number, value);
}

int cButtonScorer::PulseAlpha(float layerTime) {
    const long long t = (long long)(layerTime * 680.0f);
    return 128 + int(std::llabs(t % 255 - 127));
}

// Focus is decided by name, ignoring case, so items sharing a name in one layer are focused
// together. A missing layer means no focus.
bool cButtonScorer::IsFocused(int layerIndex) const {
    const cScorer* owner = GetScorerLayer(layerIndex);
    if (!owner || !owner->focusedName.c_str() || !name.c_str())
        return false;
    return !strcasecmp(owner->focusedName.c_str(), name.c_str());
}

// Frames from SpriteIndex on form a 3 by 3 grid: 0 to 2 the top, 3 to 5 the middle, 6 to 8 the
// bottom. Bit 0 of Mirror swaps the left and right columns. The caller must have checked sprite.
void cButtonScorer::DrawFrame() {
    const int base = SpriteIndex;
    const bool m = (Mirror & 1) != 0;
    const float right = x + float((cellsW + 1) * 10), bottom = y + float((cellsH + 1) * 10);
    sprite->DrawFrameAt(base + (m ? 2 : 0), x, y);
    sprite->DrawFrameAt(base + (m ? 0 : 2), right, y);
    sprite->DrawFrameAt(base + (m ? 8 : 6), x, bottom);
    sprite->DrawFrameAt(base + (m ? 6 : 8), right, bottom);
    for (int j = 0; j < cellsH; ++j) {
        sprite->DrawFrameAt(base + (m ? 5 : 3), x, y + 10 + 10 * float(j));
        sprite->DrawFrameAt(base + (m ? 3 : 5), right, y + 10 + 10 * float(j));
    }
    for (int j = 0; j < cellsW; ++j) {
        sprite->DrawFrameAt(base + 1, x + 10 + 10 * float(j), y);
        sprite->DrawFrameAt(base + 7, x + 10 + 10 * float(j), bottom);
    }
    // A single row 18 high gives cellsH 0: the top and bottom pieces then sit 10 units apart with
    // no centre to fill.
    if (cellsH < 1)
        return;
    for (int cx = 0; float(cx) * 10 < float(cellsW) * 10; ++cx)
        for (int cy = 0; float(cy) * 10 < float(cellsH) * 10; ++cy)
            sprite->DrawFrameAt(base + 4, x + 10 + 10 * float(cx), y + 10 + 10 * float(cy));
}

void cButtonScorer::DrawLines() {
    if (!font)
        return;
    // R is the full frame width, S the spare height around the text, P the distance between rows
    // and L the left edge of the centred text block. With 9 cells and a textWidth of 95, L is x +
    // 7.5.
    const float R = float((cellsW + 2) * 10);
    const float S = float(boxHeight - textHeight);
    const float P = lineHeight + 2;
    const float L = (R - textWidth) * 0.5f + x;
    // Counts rows for left alignment, where a name does not advance it, so its value lands on the
    // same row. The other alignments place each entry by its own index.
    int r = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const char* t = entries[i].c_str();
        const bool isValue = valueFlags[i] != 0;
        switch (TextAlign) {
        case 0:
            if (IsNameValuePair && !isValue) {
                // A negative MinX or MaxX means unset: the name then starts S inside the frame and
                // the value goes to the right edge of the text block.
                font->PrintfTwoColorsShadow(MinX >= 0 ? MinX : x + S, y + S * 0.5f + float(r) * P, 0, textColour, "%s",
                                            t);
            } else if (IsNameValuePair) {
                font->PrintfTwoColorsShadow(MaxX >= 0 ? MaxX : L + textWidth, y + S * 0.5f + float(r) * P, 1,
                                            textColour, "%s", t);
                ++r;
            } else {
                font->PrintfTwoColorsShadow(L, y + S * 0.5f + float(r) * P, 0, textColour, "%s", t);
                ++r;
            }
            break;
        case 1:
            font->PrintfTwoColorsShadow(x + R * 0.5f,
                                        y + float((boxHeight - textHeight) / 2) + lineHeight * 0.5f + float(i) * P, 4,
                                        textColour, "%s", t);
            break;
        case 2:
            font->PrintfTwoColorsShadow(L + textWidth, y + S * 0.5f + float(i) * P, 1, textColour, "%s", t);
            break;
        default:
            return;
        }
    }
}

// A focused item with Highlight pulses through decoration; an unfocused one with Glow pulses
// through its own sprite. Only the alpha pulses, the colour is highlightColour. Without a layer
// the time counts as 0, giving full alpha.
void cButtonScorer::DrawFocus(int layerIndex) {
    if (!IsMultiSprite || !sprite)
        return;
    const cScorer* owner = GetScorerLayer(layerIndex);
    const int a = PulseAlpha(owner ? owner->time : 0.0f);
    const uint32_t pulse = uint32_t(a) << 24 | (highlightColour & 0x00FFFFFFu);
    const bool focused = IsFocused(layerIndex);
    if (focused && Highlight && decoration) {
        decoration->scaleX = sprite->scaleX;
        decoration->scaleY = sprite->scaleY;
        // Colour and pivot are restored after drawing because the border in Render uses the same
        // sprite.
        const uint32_t colour = decoration->colour;
        const float px = decoration->pivotX, py = decoration->pivotY;
        decoration->colour = pulse;
        if (!Complex) {
            decoration->DrawFrameEx(FocusSpriteIndex, x, y, Rotate, Mirror);
        } else {
            decoration->pivotX = 0.5f;
            decoration->pivotY = 0.5f;
            // Pushes the corner pieces outward as the item grows: scale 1.2 over a rest of 1.0
            // with w 110 and an offset of 4 gives 0.2 * 55 + 4 = 15 on each side.
            const float dx = (sprite->scaleX - restScaleX) * w * 0.5f + HighlightOffset;
            const float dy = (sprite->scaleY - restScaleY) * h * 0.5f + HighlightOffset;
            const bool m = (Mirror & 1) != 0;
            decoration->DrawFrameAt(FocusSpriteIndex + (m ? 1 : 0), x - dx, y - dy);
            decoration->DrawFrameAt(FocusSpriteIndex + (m ? 0 : 1), x + w + dx, y - dy);
            decoration->DrawFrameAt(FocusSpriteIndex + (m ? 3 : 2), x - dx, y + h + dy);
            decoration->DrawFrameAt(FocusSpriteIndex + (m ? 2 : 3), x + w + dx, y + h + dy);
        }
        decoration->colour = colour;
        decoration->pivotX = px;
        decoration->pivotY = py;
    } else if (!focused && Glow) {
        const uint32_t colour = sprite->colour;
        sprite->colour = pulse;
        sprite->DrawFrameEx(FocusSpriteIndex, x, y, Rotate, Mirror);
        sprite->colour = colour;
    }
}

// Takes one of three paths: text over an optional frame, corner markers, or a single sprite with
// smoothing, backing and border. Each ends in DrawFocus so the pulse lies on top.
void cButtonScorer::Render(int layerIndex) {
    if (!sprite)
        return;
    if (hasText) {
        if (IsMultiSprite) {
            if (Complex)
                DrawFrame();
            else
                sprite->DrawFrameEx(SpriteIndex, x, y, Rotate, Mirror);
        }
        DrawLines();
        DrawFocus(layerIndex);
        return;
    }
    if (!IsMultiSprite)
        return;
    if (Marker) {
        if (Complex) {
            sprite->DrawFrameAt(SpriteIndex + 0, x, y);
            // MarkerOffset pulls the right and bottom markers inward; with w 110 and an offset of
            // 10 the right ones are drawn at x + 100.
            sprite->DrawFrameAt(SpriteIndex + 1, x + w - MarkerOffset, y);
            sprite->DrawFrameAt(SpriteIndex + 2, x, y + h - MarkerOffset);
            sprite->DrawFrameAt(SpriteIndex + 3, x + w - MarkerOffset, y + h - MarkerOffset);
        } else {
            sprite->DrawFrameEx(SpriteIndex, x, y, Rotate, Mirror);
        }
        DrawFocus(layerIndex);
        return;
    }
    float px = x, py = y;
    // Shifts the drawing point by the pivot's share of the size, so x and y mean the top left
    // corner: pivot 0.5 with w 110 adds 55.
    if (FixPosition) {
        px += sprite->pivotX * w;
        py += sprite->pivotY * h;
    }
    // The scale moves linearly, a full change taking ScaleSmoothTime of layer 0's steps. From 1.0
    // to 1.2 in 0.5 with a step of 0.1, k is 0.2 and each frame adds 0.04. A time of zero skips
    // this, which also avoids dividing by it.
    if (ScaleSmoothTime > 0) {
        const cScorer* first = GetScorerLayer(0);
        const float k = (first ? first->step : 0.0f) / ScaleSmoothTime;
        if (IsFocused(layerIndex)) {
            sprite->scaleX = StepToward(sprite->scaleX, (ScaleSmoothWidth - restScaleX) * k, ScaleSmoothWidth);
            sprite->scaleY = StepToward(sprite->scaleY, (ScaleSmoothHeight - restScaleY) * k, ScaleSmoothHeight);
        } else {
            sprite->scaleX = StepToward(sprite->scaleX, (restScaleX - ScaleSmoothWidth) * k, restScaleX);
            sprite->scaleY = StepToward(sprite->scaleY, (restScaleY - ScaleSmoothHeight) * k, restScaleY);
        }
    }
    if ((RenderAlphaChannel == 1 || RenderAlphaChannel == 2) && backing) {
        backing->pivotX = sprite->pivotX;
        backing->pivotY = sprite->pivotY;
        backing->scaleX = w * sprite->scaleX;
        backing->scaleY = h * sprite->scaleY;
        // Mode 1 draws a white rectangle with the sprite black over it; mode 2 draws a black
        // rectangle and leaves the sprite its colour.
        backing->colour = RenderAlphaChannel == 1 ? 0xFFFFFFFFu : 0xFF000000u;
        backing->DrawAt(px, py);
        if (RenderAlphaChannel == 1)
            sprite->colour = 0xFF000000u;
    }
    sprite->DrawFrameEx(SpriteIndex, px, py, Rotate, Mirror);
    if (BorderSpriteIndex != -1 && decoration) {
        // The border borrows decoration, so all it changes is put back: DrawFocus comes next and,
        // when not Complex, draws with the pivot it finds there.
        const uint32_t colour = decoration->colour;
        const float pvx = decoration->pivotX, pvy = decoration->pivotY;
        const float sx = decoration->scaleX, sy = decoration->scaleY;
        decoration->colour = borderColour;
        decoration->pivotX = 0.5f;
        decoration->pivotY = 0.5f;
        decoration->scaleX = sprite->scaleX;
        decoration->scaleY = sprite->scaleY;
        decoration->DrawFrameEx(BorderSpriteIndex, px, py, Rotate, Mirror);
        decoration->colour = colour;
        decoration->pivotX = pvx;
        decoration->pivotY = pvy;
        decoration->scaleX = sx;
        decoration->scaleY = sy;
    }
    DrawFocus(layerIndex);
}
