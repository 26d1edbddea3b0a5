// Parsing of the subtitle and rumble side files (see VideoSideFiles.h).
#include "platform/video/VideoSideFiles.h"

#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// 72 bytes: a piece holds at most 71 bytes with its line feed.
constexpr int kPieceSize = 72;

// The tabs in the format match any run of white space, and %64s leaves room for the terminator in
// key's 65 bytes. first and last are written only when all three fields were read.
bool ReadFields(const char* piece, uint32_t* first, uint32_t* last, char key[65]) {
    unsigned a = 0, b = 0;
    key[0] = 0;
    if (std::sscanf(piece, "%u\t%u\t%64s", &a, &b, key) != 3)
        return false;
    *first = a;
    *last = b;
    return true;
}

// Infinity and NaN become 0, not 1, so a broken value stops the motor; 1.5 becomes 1.
float ClampStrength(float v) {
    if (!std::isfinite(v) || v < 0.0f)
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

} // namespace

void ReadVideoSubtitles(const VideoLineSource& gets, std::vector<VideoSubtitle>* out) {
    out->clear();
    char piece[kPieceSize];
    while (gets(piece, kPieceSize)) {
        VideoSubtitle s;
        if (!ReadFields(piece, &s.first, &s.last, s.key))
            break;
        // Checked after the parse, so a file of exactly kVideoSideLimit entries gives no warning;
        // the next valid piece does.
        if (int(out->size()) >= kVideoSideLimit) {
            DebugPrintf("WARNING : subtitle file has more than %d lines; the rest is left out\n", kVideoSideLimit);
            break;
        }
        out->push_back(s);
    }
}

void ReadVideoRumble(const VideoLineSource& gets, std::vector<VideoRumble>* out) {
    out->clear();
    char piece[kPieceSize];
    while (gets(piece, kPieceSize)) {
        VideoRumble r;
        char field[65];
        if (!ReadFields(piece, &r.first, &r.last, field))
            break;
        float left = 0, right = 0;
        // The third field is split here: "0.5;2" gives left 0.5 and right 2, which is stored as 1
        // after clamping.
        if (std::sscanf(field, "%f;%f", &left, &right) != 2) {
            DebugPrintf("WARNING : rumble line \"%s\" has no two strengths; the rest is left out\n", field);
            break;
        }
        if (int(out->size()) >= kVideoSideLimit) {
            DebugPrintf("WARNING : rumble file has more than %d lines; the rest is left out\n", kVideoSideLimit);
            break;
        }
        r.left = ClampStrength(left);
        r.right = ClampStrength(right);
        out->push_back(r);
    }
}

// The returned source keeps the pointers, so data and position must outlive it. The caller's
// position advances with every byte taken.
VideoLineSource VideoLinesFromMemory(const char* data, size_t size, size_t* position) {
    return [data, size, position](char* buffer, int n) -> char* {
        if (n <= 0 || *position >= size)
            return nullptr;
        int got = 0;
        // One byte is kept for the terminator: with a 72-byte buffer, a 100-byte line comes out as
        // pieces of 71 and 29 bytes.
        while (got < n - 1 && *position < size) {
            char c = data[(*position)++];
            buffer[got++] = c;
            if (c == '\n')
                break;
        }
        buffer[got] = 0;
        return buffer;
    };
}
