// The typing text (a typewriter reveal with a cursor and a key click) and the
// text scroller (headings and paragraphs from the language file scrolled one
// line at a time).
#include "hud/items/MenuItems.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Language/Language.h"
#include "Global/Math/Random.h"
#include "Global/TextHelpers.h"
#include "Global/TextWrap.h"
#include "hud/core/Scorer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

bool Is(const char* a, const char* b) {
    return !strcasecmp(a, b);
}

// Serves both as the variable's default value and as the format Typed prints, so it must keep
// exactly one integer placeholder. With 1 or 2 filled in it gives "keyboard1" or "keyboard2".
const char* const kTypingSoundDefault = "keyboard%d";
cSGvar TextTypingSoundGvar("TextTypingSound", kTypingSoundDefault, 0, "Set the Text Typing Sound");
cFGvar TextTypingSoundVolGvar("TextTypingSoundVol", 1.0f, 0, "Set the Text Typing Sound Volume");
cFGvar TimeToNexLineGvar("TimeToNexLineInTextScroller", 0.25f, 0, "Time To Nex Line In Text Scroller.");

float LayerTime(int layerIndex) {
    const cScorer* l = GetScorerLayer(layerIndex);
    return l ? l->time : 0.0f;
}

} // namespace

// cTextTypingScorer ---------------------------------------------------------------------

int cTextTypingScorer::SetProperty(const char* p, bool set, const char** text, double* number, int* value) {
    // The result tells which kind of value matched: 2 for a number, 3 for an integer or flag. A
    // null number or value pointer skips that group, and names not matched here go on to the base
    // class.
    if (!p)
        return 0;
    if (number) {
        if (Is(p, "TypingSpeed")) {
            if (set)
                TypingSpeed = float(*number);
            else
                *number = TypingSpeed;
            return 2;
        }
        if (Is(p, "TypingTime")) {
            if (set) {
                TypingTime = float(*number);
                // Clearing the stamp makes the next Typed call start counting from its own time.
                // Otherwise the time since the last draw would be added on top of the value just
                // set.
                timeStamp = 0;
            } else {
                *number = TypingTime;
            }
            return 2;
        }
    }
    if (value) {
        bool* flag = Is(p, "CursorAtInit")  ? &CursorAtInit
                     : Is(p, "CursorAtEnd") ? &CursorAtEnd
                     : Is(p, "TypingSound") ? &TypingSound
                                            : nullptr;
        if (flag) {
            if (set)
                *flag = *value != 0;
            else
                *value = *flag ? 1 : 0;
            return 3;
        }
    }
    return cTextScorer::SetProperty(p, set, text, number, value);
}

// Advances the typing clock to now and returns the part of the text revealed so far, with the
// cursor when it is due. It changes TypingTime, timeStamp and typedCount, so call it once per
// drawn frame.
std::string cTextTypingScorer::Typed(float now) {
    char shown[512] = "";
    const char* source = Text();
    // A leading newline marks the rest of the text as the name of a player entity member, whose
    // current text is typed instead. Either way the buffer holds at most 511 characters.
    if (source[0] == '\n')
        GetPlayerEntityMemberText(layer, shown, source + 1, sizeof(shown));
    else
        StrCopyN(shown, source, sizeof(shown));
    const int length = int(std::strlen(shown));

    // On the first call the stamp becomes now, so nothing is added to TypingTime below.
    if (timeStamp <= 0)
        timeStamp = now;
    TypingTime += now - timeStamp;
    timeStamp = now;

    long long count = 0;
    // A negative TypingTime works as a delay: at -2 nothing is typed for two seconds. TypingSpeed
    // is the time per character, so 1.5 seconds at 0.25 gives 6 characters.
    if (TypingTime >= 0) {
        // A speed of 0 or less shows the whole text at once.
        const double n = TypingSpeed > 0 ? std::floor(double(TypingTime) / double(TypingSpeed)) : double(length);
        // The quotient is capped before the cast, because a tiny speed could give a number too
        // large for the integer type. The exact limit to the text's length follows below.
        count = n > double(length) * 5 + 5 ? (long long)(length)*5 + 5 : (long long)(n);
    }
    // With the Unicode font a byte of 1 takes the four bytes after it along, so the five are
    // revealed together and never cut apart. The loop rereads count as it grows: a count of 1 on
    // such a byte becomes 5, and the scan goes on through those bytes.
    if (count > 0 && IsUnicodeFontReady())
        for (long long i = 0; i < count && i < length; ++i)
            if (shown[i] == 1)
                count += 4;
    if (count > length)
        count = length;

    // Clicks only in a call where the count has grown and landed on a multiple of 3, so a count
    // that stays at 6 for several frames clicks once. At the end of the text shown[count] is the
    // terminator, which is still inside the buffer. Any other value of the sound variable keeps
    // the clicks silent.
    if (TypingSound && count > typedCount && count % 3 == 0 && shown[count] != ' ' &&
        !std::strcmp(TextTypingSoundGvar.GetValue(), kTypingSoundDefault)) {
        char sound[32];
        std::snprintf(sound, sizeof(sound), kTypingSoundDefault, 1 + (Rand() & 1));
        PlayScorerSound(sound, TextTypingSoundVolGvar.GetValue(), 0);
        ++clicks;
    }
    // Stored even when the count went down, so a text rewound through TypingTime can click again.
    typedCount = int(count);

    std::string out(shown, size_t(count));
    // The cursor is on in every second quarter of a second: off from 0 to 0.25, on from 0.25 to
    // 0.5. Testing for not 0 rather than 1 also covers negative times, where the remainder can be
    // -1.
    const bool blinkOn = (long long)(std::floor(4.0 * double(TypingTime))) % 2 != 0;
    // While the text is partly typed the cursor blinks whatever the flags say; the flags only add
    // it before the first character and after the last.
    if (blinkOn && ((count > 0 && count < length) || (CursorAtInit && count <= 0) || (CursorAtEnd && count >= length)))
        out += '_';
    return out;
}

void cTextTypingScorer::Render(int layerIndex) {
    // Runs before the font check, so typing time and clicks go on even while no font is set.
    const std::string shown = Typed(LayerTime(layerIndex));
    if (!font)
        return;
    font->printFlags = align;
    font->colour = colour;
    font->effectBits = uint32_t(effect);
    // The text goes in as an argument, so percent signs in it are printed and not read as a
    // format.
    font->Printf(x, y, 1 | 2 | 8, "%s", shown.c_str());
}

// cTextScrollerScorer -------------------------------------------------------------------

SCRIPT_CLASS_DEFINE(cTextScrollerScorer, "cAbstractTextScorer") {
    SCRIPT_ACCESSOR("NumLines", SCRIPT_KIND_INT_ACCESSOR, &cTextScrollerScorer::AccessNumLines);
    SCRIPT_FIELD("MaxLines", SCRIPT_KIND_INT, MaxLines);
    SCRIPT_ACCESSOR("FirstLine", SCRIPT_KIND_INT_ACCESSOR, &cTextScrollerScorer::AccessFirstLine);
    SCRIPT_ACCESSOR("LineStep", SCRIPT_KIND_INT_ACCESSOR, &cTextScrollerScorer::AccessLineStep);
    SCRIPT_ACCESSOR("LineSplitSize", SCRIPT_KIND_INT_ACCESSOR, &cTextScrollerScorer::AccessLineSplitSize);
    SCRIPT_ACCESSOR("BoldFont", SCRIPT_KIND_STRING_ACCESSOR, &cTextScrollerScorer::AccessBoldFont);
    SCRIPT_ACCESSOR("IndentFont", SCRIPT_KIND_STRING_ACCESSOR, &cTextScrollerScorer::AccessIndentFont);
    // Text is wrapped when it is assigned, so LineSplitSize and IndentFont have to be set before
    // it. Changing them later leaves the stored lines as they are.
    SCRIPT_ACCESSOR("Text", SCRIPT_KIND_STRING_ACCESSOR, &cTextScrollerScorer::AccessText);
    SCRIPT_FIELD("OnRenderLine", SCRIPT_KIND_CALLBACK, OnRenderLine);
    SCRIPT_FIELD("BoldColor", SCRIPT_KIND_COLOR, BoldColor);
    SCRIPT_FIELD("IndentColor", SCRIPT_KIND_COLOR, IndentColor);
}

cTextScrollerScorer::cTextScrollerScorer() {
    SetScriptClass(GetScriptClass());
    ornament = new CSprite2D("2D/Menu/BOOK_Duraruda.alpha.tga", nullptr, 3, 0x10060);
    ornament->unitSize = 1;
    ornament->scaleX = 4000;
    ornament->scaleY = 560;
    ornament->pivotX = 0.06f;
    ornament->pivotY = 0;
}

cTextScrollerScorer::~cTextScrollerScorer() {
    delete ornament;
}

bool cTextScrollerScorer::AccessNumLines(int* v, bool set) {
    // Scripts may only read the count; false refuses the write.
    if (set)
        return false;
    *v = NumLines;
    return true;
}

bool cTextScrollerScorer::AccessFirstLine(int* v, bool set) {
    if (!set) {
        *v = FirstLine;
        return true;
    }
    // Lines before the first or past the table are never addressed.
    FirstLine = *v < 0 ? 0 : *v > MAX_LINES - 1 ? MAX_LINES - 1 : *v;
    return true;
}

bool cTextScrollerScorer::AccessLineStep(int* v, bool set) {
    if (set)
        LineStep = *v;
    else
        *v = LineStep;
    return true;
}

bool cTextScrollerScorer::AccessLineSplitSize(int* v, bool set) {
    if (set)
        LineSplitSize = *v;
    else
        *v = LineSplitSize;
    return true;
}

bool cTextScrollerScorer::AccessBoldFont(const char** v, bool set) {
    if (!set)
        return false;
    BoldFont = GetFontByName(*v);
    return true;
}

bool cTextScrollerScorer::AccessIndentFont(const char** v, bool set) {
    if (!set)
        return false;
    IndentFont = GetFontByName(*v);
    // The name is kept beside the font because WrapTextToWidth in LoadText takes a font name.
    indentFontName = *v ? *v : "";
    return true;
}

bool cTextScrollerScorer::AccessText(const char** v, bool set) {
    if (!set)
        return false;
    const std::string key = *v ? *v : "";
    LoadText(key.c_str());
    return true;
}

void cTextScrollerScorer::AddLine(const std::string& line) {
    // The rest of an entry that would pass the table is dropped.
    if (NumLines >= MAX_LINES)
        return;
    // The only place where the table grows. NumLines has to match lines.size(), since Line()
    // checks its index against NumLines.
    lines.push_back(line);
    NumLines = int(lines.size());
}

// Fills the table from the entries key0, key1 and so on, and stops at the first one missing, so a
// gap in the numbering ends the text. Each stored line starts with a kind character that DrawLine
// reads: a digit or 'b' for headings, 'i' for paragraphs, and a newline for a blank line that
// draws nothing.
void cTextScrollerScorer::LoadText(const char* key) {
    lines.clear();
    NumLines = 0;
    int heading = 0;
    for (int k = 0; NumLines < MAX_LINES; ++k) {
        char name[300];
        std::snprintf(name, sizeof(name), "%s%d", key, k);
        const char* entry = GetLanguageText(name, false);
        if (!entry)
            break;
        const bool bold = !std::strncmp(entry, "Bold", 4);
        const bool indent = !bold && !std::strncmp(entry, "Indent", 6);
        if (!bold && !indent) {
            AddLine("\n");
            continue;
        }
        // Sets a heading apart from the text above it, but leaves no gap at the top.
        if (bold && NumLines > 0)
            AddLine("\n");
        // Skips the keyword and the one character after it: "Bold Title" gives "Title". An entry
        // with nothing behind the keyword becomes an empty text.
        const size_t skip = bold ? 5 : 7;
        char buffer[4096];
        StrCopyN(buffer, std::strlen(entry) > skip ? entry + skip : "", sizeof(buffer));
        char* starts[256];
        // Headings are also wrapped by the widths of the indent font. The starts are used as
        // strings in the loop below, while buffer still exists.
        const int n = WrapTextToWidth(buffer, starts, float(LineSplitSize), 256, indentFontName.c_str());
        for (int i = 0; i < n; ++i) {
            std::string line(1, bold ? 'b' : 'i');
            // The first line of each of the first ten headings carries its number, which DrawLine
            // passes to the script. Wrapped rests and later headings keep 'b': the third heading
            // on two lines is stored as "2 ..." and "b ...". Ten would give a character after '9'
            // that DrawLine does not know.
            if (bold && i == 0 && heading <= 9)
                line[0] = char('0' + heading);
            line += ' ';
            line += starts[i];
            AddLine(line);
        }
        if (bold)
            ++heading;
    }
    // With no entry at all the scroller shows which names it looked for. For the key "book" these
    // are book0, book1, book2 and bookn, tagged like normal lines so that they draw the same way.
    if (NumLines == 0) {
        char line[400];
        const char* language = GetLanguageName();
        std::snprintf(line, sizeof(line), "b ERROR at %s.txt", language ? language : "");
        AddLine(line);
        for (const char* suffix : {"0", "1", "2"}) {
            std::snprintf(line, sizeof(line), "i %s%s", key, suffix);
            AddLine(line);
        }
        AddLine("i ...");
        std::snprintf(line, sizeof(line), "i %sn", key);
        AddLine(line);
        AddLine("i ");
        AddLine("i No entry found.");
    }
}

// An index outside the table gives an empty string, whose kind matches nothing in DrawLine. The
// pointer lasts only until the lines change.
const char* cTextScrollerScorer::Line(int index) const {
    return index >= 0 && index < NumLines ? lines[size_t(index)].c_str() : "";
}

void cTextScrollerScorer::DrawLine(const char* line, float ly, int alpha, bool moving) {
    const char kind = line[0];
    const int mode = moving ? (1 | 2 | 8 | 16) : (1 | 2 | 8);
    // The fade can leave 0..255, for example when the step time is lowered during a step and the
    // remaining share rises above 1. Unclamped, such a value would lose its high bits in the
    // shift.
    const uint32_t a = uint32_t(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha) << 24;
    if ((kind >= '0' && kind <= '9') || kind == 'b') {
        if (!BoldFont)
            return;
        // A sheet without the ornament's frame (or no picture at all) draws none.
        if (ornament && ornament->GetFrameCount() > 47) {
            // All headings share this one sprite, so a still line sets full alpha again after a
            // fading one has lowered it.
            ornament->colour = (ornament->colour & 0x00FFFFFFu) | (moving ? a : 0xFF000000u);
            ornament->DrawFrameAt(47, x, ly);
        }
        BoldFont->printFlags = align;
        BoldFont->effectBits = 0;
        BoldFont->colour = moving ? ((BoldColor & 0x00FFFFFFu) | a) : BoldColor;
        BoldFont->Printf(x, ly, mode, "%s", line + 1);
        // Only numbered lines call the script, so a wrapped heading reports once per draw. The
        // arguments are this item, the heading's number, x, y and the alpha.
        if (kind != 'b' && OnRenderLine.IsSet()) {
            OnRenderLine.PushObject(this);
            OnRenderLine.PushInt(kind - '0');
            OnRenderLine.PushFloat(x);
            OnRenderLine.PushFloat(ly);
            OnRenderLine.PushInt(moving ? alpha : 255);
            OnRenderLine.Call(true);
        }
    } else if (kind == 'i') {
        if (!IndentFont)
            return;
        IndentFont->printFlags = align;
        IndentFont->effectBits = 0;
        IndentFont->colour = moving ? ((IndentColor & 0x00FFFFFFu) | a) : IndentColor;
        IndentFont->Printf(x, ly, mode, "%s", line + 1);
    }
}

void cTextScrollerScorer::Render(int layerIndex) {
    if (FirstLine < 0 || FirstLine > MAX_LINES - 1)
        FirstLine = FirstLine < 0 ? 0 : MAX_LINES - 1;
    // T is the wanted first line. shownFirstLine follows it one line per step, so a jump of three
    // lines plays three steps in a row.
    const int T = FirstLine, L = MaxLines;
    const float S = float(LineStep);
    int first = T, count = L;
    float offset = 0;
    if (shownFirstLine != T) {
        const float now = LayerTime(layerIndex);
        // A finished step moves the shown line by one and marks no step as running. If the target
        // is still not reached, the next step starts below in the same frame.
        if (stepEndTime > 0 && stepEndTime < now) {
            shownFirstLine += shownFirstLine < T ? 1 : -1;
            stepEndTime = -1;
        }
        const int D = shownFirstLine;
        if (D != T) {
            const float stepTime = TimeToNexLineGvar.GetValue();
            if (stepEndTime <= 0)
                stepEndTime = now + stepTime;
            // r falls from 1 to 0 during a step, and F is the distance still to go. Halfway with a
            // LineStep of 20, F is 10 and both edge lines have alpha 127.
            const float r = stepTime > 0 ? (stepEndTime - now) / stepTime : 0.0f;
            const float F = r * S;
            const int out = int(r * 255), in = int((1 - r) * 255);
            // Scrolling forward: the lines that stay slide up by a full line, while line D fades
            // out over half a line above the top and the new last line fades in from half a line
            // below.
            if (D < T) {
                first = D + 1;
                count = L - 1;
                offset = F;
                DrawLine(Line(D), y + (F - S) / 2, out, true);
                const char* entering = D + L < NumLines ? Line(D + L) : "i ";
                DrawLine(entering, y + S * float(L - 1) + F / 2, in, true);
            } else {
                // Scrolling back mirrors this: the lines that stay slide down, the last one fades
                // out below and line D - 1 fades in from above.
                first = D;
                count = L - 1;
                offset = S - F;
                const char* leaving = D + L - 1 < NumLines ? Line(D + L - 1) : "i ";
                DrawLine(leaving, y + S * float(L - 1) + (S - F) / 2, out, true);
                DrawLine(Line(D - 1), y - F / 2, in, true);
            }
        } else {
            first = T;
        }
    }
    // During a step only the L - 1 lines that stay are drawn here, as DrawLine has already drawn
    // the two at the edges.
    for (int t = 0; t < count; ++t) {
        const int index = first + t;
        if (index >= MAX_LINES)
            break;
        DrawLine(Line(index), y + float(t) * S + offset, 255, false);
    }
}
