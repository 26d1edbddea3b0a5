// Animation event texts (see AnimEventText.h).
#include "Sound/World/AnimEventText.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Turns the raw text of a frame event into fixed-size structs and buffers. The colon-separated
// readers cut a local copy into parts with Split and convert the parts with AnmNumber or
// AnmInteger; the step reader scans the text itself because it mixes three separators. Sound names
// stay together as one "a|b|c" string, from which the count, index and copy functions pick one. No
// state is kept between calls.
void AnmCopyText(char* out, int size, const char* text) {
    if (!out || size <= 0)
        return;
    int n = 0;
    if (text)
        for (; n < size - 1 && text[n]; ++n)
            out[n] = text[n];
    out[n] = 0;
}

// strtod stops at the first character it cannot use, so "0.5;3" gives 0.5. Infinity, NaN and 1e999
// give 0, while 1e39 is clamped to 3e38, which a float can still hold.
float AnmNumber(const char* text) {
    if (!text)
        return 0.0f;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || !std::isfinite(v))
        return 0.0f;
    if (v > 3.0e38)
        return 3.0e38f;
    if (v < -3.0e38)
        return -3.0e38f;
    return float(v);
}

int AnmInteger(const char* text) {
    if (!text)
        return 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text)
        return 0;
    if (v > 2147483647L)
        return 2147483647;
    if (v < -2147483647L)
        return -2147483647;
    return int(v);
}

int AnmCountAlternatives(const char* names) {
    if (!names)
        return 0;
    int n = 1;
    for (const char* p = names; *p && n < ANM_MAX_ALTERNATIVES; ++p)
        if (*p == '|')
            ++n;
    return n;
}

// For count 3, r = 0.5 gives int(1.49995) = 1, and r = 1 gives int(2.9999) = 2 instead of the
// out-of-range 3.
int AnmAlternativeIndex(int count, float r) {
    if (count <= 1)
        return 0;
    int i = int(r * (float(count) - 0.0001f));
    if (i < 0)
        i = 0;
    if (i >= count)
        i = count - 1;
    return i;
}

void AnmAlternativeAt(const char* names, int index, char* out, int size) {
    if (!names) {
        AnmCopyText(out, size, "");
        return;
    }
    const int count = AnmCountAlternatives(names);
    const char* p = names;
    // strchr cannot return null here: the walk crosses at most count - 1 bars, and the count has
    // found that many.
    for (int i = 0; i < index && i < count - 1; ++i)
        p = std::strchr(p, '|') + 1;
    if (index >= count - 1) {
        // The last alternative is the rest of the text.
        AnmCopyText(out, size, p);
        return;
    }
    const char* bar = std::strchr(p, '|');
    int n = int(bar - p);
    if (n > size - 1)
        n = size - 1;
    std::memcpy(out, p, size_t(n));
    out[n] = 0;
}

namespace {

// Splits a copy of text at the separator into at most max parts (the last keeps the rest).
int Split(char* copy, char separator, char** parts, int max) {
    int n = 0;
    char* p = copy;
    parts[n++] = p;
    // The parts point into the copy, so it must outlive them. "1:2:3:4" with max 3 gives "1", "2"
    // and "3:4".
    while (n < max && (p = std::strchr(p, separator)) != nullptr) {
        *p++ = 0;
        parts[n++] = p;
    }
    return n;
}

} // namespace

bool AnmParseSound3D(const char* text, sAnmSound3D* out) {
    char copy[ANM_SOUND_TEXT];
    AnmCopyText(copy, sizeof(copy), text);
    char* parts[6];
    const int n = Split(copy, ':', parts, 6);
    // Refused before out is touched, so a failed parse leaves the caller's struct as it was.
    if (n < 2)
        return false;
    *out = sAnmSound3D();
    AnmCopyText(out->names, sizeof(out->names), parts[0]);
    out->volume = AnmNumber(parts[1]);
    // The flag means that the field is present, not that it reads: "a:1:" sets hasPitch with pitch
    // 0.
    if ((out->hasPitch = n > 2))
        out->pitch = AnmNumber(parts[2]);
    if ((out->hasAttenIni = n > 3))
        out->attenIni = AnmNumber(parts[3]);
    if ((out->hasAttenEnd = n > 4))
        out->attenEnd = AnmNumber(parts[4]);
    if ((out->hasVariance = n > 5))
        out->variance = AnmNumber(parts[5]);
    return true;
}

bool AnmParseSound2D(const char* text, sAnmSound2D* out) {
    char copy[ANM_SOUND_TEXT];
    AnmCopyText(copy, sizeof(copy), text);
    char* parts[7];
    const int n = Split(copy, ':', parts, 7);
    if (n < 2)
        return false;
    *out = sAnmSound2D();
    AnmCopyText(out->names, sizeof(out->names), parts[0]);
    out->volume = AnmNumber(parts[1]);
    if (n > 2)
        out->pitch = AnmNumber(parts[2]);
    if (n > 3)
        out->pan = AnmNumber(parts[3]);
    if (n > 4)
        out->filterShare = AnmNumber(parts[4]);
    if (n > 5)
        out->reverb = AnmNumber(parts[5]);
    if (n > 6)
        out->variance = AnmNumber(parts[6]);
    return true;
}

// "1:0.8;2!WALL" gives foot 1, volume 0.8, count 2 and wall mode; each number ends at the next
// separator.
bool AnmParseStep(const char* text, sAnmStep* out) {
    if (!text)
        return false;
    *out = sAnmStep();
    out->foot = AnmInteger(text);
    const char* colon = std::strchr(text, ':');
    const char* semi = std::strchr(text, ';');
    const char* bang = std::strchr(text, '!');
    // A colon marks a volume only ahead of ";" and "!", so "1;2!a:3" has none.
    if (colon && (!semi || colon < semi) && (!bang || colon < bang)) {
        out->hasVolume = true;
        out->volume = AnmNumber(colon + 1);
    }
    if (semi && (!bang || semi < bang))
        out->count = AnmInteger(semi + 1);
    if (out->count <= 0)
        out->count = 1;
    if (bang) {
        if (!std::strcmp(bang + 1, "WALL"))
            out->mode = ANM_STEP_WALL;
        else if (!std::strcmp(bang + 1, "FLOOR-NOFX"))
            out->mode = ANM_STEP_FLOOR_NOFX;
    }
    return true;
}

bool AnmParseLoopItem(const char* text, sAnmLoopItem* out) {
    char copy[128];
    AnmCopyText(copy, sizeof(copy), text);
    char* parts[3];
    const int n = Split(copy, ':', parts, 3);
    if (n < 2)
        return false;
    *out = sAnmLoopItem();
    out->item = AnmInteger(parts[0]);
    out->volume = AnmNumber(parts[1]);
    if (n > 2)
        out->pitch = AnmNumber(parts[2]);
    return true;
}

// The first "=" splits, so "a=b=c" gives "a" and "b=c". Without one, the whole text goes to name
// and value becomes empty.
bool AnmSplitAssignment(const char* text, char* name, int nameSize, char* value, int valueSize) {
    const char* eq = text ? std::strchr(text, '=') : nullptr;
    if (!eq) {
        AnmCopyText(name, nameSize, text);
        AnmCopyText(value, valueSize, "");
        return false;
    }
    int n = int(eq - text);
    if (n > nameSize - 1)
        n = nameSize - 1;
    std::memcpy(name, text, size_t(n));
    name[n] = 0;
    AnmCopyText(value, valueSize, eq + 1);
    return true;
}
