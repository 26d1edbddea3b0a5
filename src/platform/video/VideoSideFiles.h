// The two side files of a video: ".MSEsub" (subtitles) and ".MSErum" (pad
// rumble). Each line is "first<TAB>last<TAB>field": a frame range and, for
// subtitles, a text key of at most 64 characters without blanks, for rumble
// "left;right" motor strengths. Lines are read in pieces of at most 71 bytes
// (a longer line gives several pieces); reading stops at the first piece
// that does not give all three fields. A file gives at most kVideoSideLimit
// entries, and strengths are clamped to the pads' range 0..1.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

constexpr int kVideoSideLimit = 4096;

struct VideoSubtitle {
    uint32_t first;
    uint32_t last;
    char key[65];
};

struct VideoRumble {
    uint32_t first;
    uint32_t last;
    float left;
    float right;
};

// Reads pieces through gets (fgets-like: null at the end) until the end or
// the first piece that does not give the fields.
typedef std::function<char*(char* buffer, int size)> VideoLineSource;
void ReadVideoSubtitles(const VideoLineSource& gets, std::vector<VideoSubtitle>* out);
void ReadVideoRumble(const VideoLineSource& gets, std::vector<VideoRumble>* out);
// The same over a block of memory (the fuzz target's entry).
VideoLineSource VideoLinesFromMemory(const char* data, size_t size, size_t* position);
