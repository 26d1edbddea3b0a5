// The video side-file reader over arbitrary bytes: the first byte picks
// subtitles (even) or rumble (odd). Entries stay within their bounds: keys
// terminated and at most 64 characters, strengths within the pads' range,
// at most the entry limit.
#include "platform/video/VideoSideFiles.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    size_t position = 0;
    VideoLineSource gets = VideoLinesFromMemory(text, size - 1, &position);
    if (data[0] & 1) {
        std::vector<VideoRumble> rumble;
        ReadVideoRumble(gets, &rumble);
        for (const VideoRumble& r : rumble)
            if (!(r.left >= 0.0f && r.left <= 1.0f && r.right >= 0.0f && r.right <= 1.0f))
                __builtin_trap();
        if (rumble.size() > size_t(kVideoSideLimit))
            __builtin_trap();
    } else {
        std::vector<VideoSubtitle> subtitles;
        ReadVideoSubtitles(gets, &subtitles);
        for (const VideoSubtitle& s : subtitles)
            if (std::memchr(s.key, 0, sizeof(s.key)) == nullptr || s.key[0] == 0)
                __builtin_trap();
        if (subtitles.size() > size_t(kVideoSideLimit))
            __builtin_trap();
    }
    return 0;
}
