// The headless backend: videos the test describes by path. Frames are black
// (luminance 16, neutral chroma, opaque alpha) and arrive on the layer's
// clock like real ones; tracks are there or not as described and never
// sound. A frame can be made to fail like a damaged file.
#include "platform/bink/BinkVideo.h"

#include "Main/Debug/DebugOutput.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Keeps descriptions by path and turns one into an independent HeadlessVideo on opening. This lock
// covers the map only: OpenHeadlessVideo copies what it needs while holding it, so decoding runs
// without the lock and later changes to the map leave open videos as they were.
std::mutex g_lock;
std::map<std::string, BinkHeadlessVideo> g_videos;
// Counts over all headless videos together; atomic because DecodeFrame raises it without holding
// g_lock.
std::atomic<uint64_t> g_decoded{0};

// Sets width bytes per row and steps by the pitch, so padding stays untouched: with width 100 and
// pitch 128, row 1 covers bytes 128 to 227. A plane not allocated or without a buffer is skipped.
void Fill(const BINKPLANE& plane, uint32_t width, uint32_t height, uint8_t value) {
    if (!plane.Allocate || !plane.Buffer)
        return;
    for (uint32_t y = 0; y < height; ++y)
        std::memset(static_cast<uint8_t*>(plane.Buffer) + size_t(y) * plane.BufferPitch, value, width);
}

struct HeadlessVideo final : BinkVideo {
    // First frame that fails, counted from 1; 0 means none does. With 5, frames 1 to 4 decode and
    // 5 onwards return false.
    uint32_t readErrorAt = 0;
    // The delay to simulate per frame. It hides BinkVideo::decodeMicros, which holds the time of
    // the last decode.
    uint32_t decodeMicros = 0;
    bool DecodeFrame(uint32_t frame, const BINKFRAMEPLANESET& set, const BINKFRAMEBUFFERS& sizes) override {
        // Sleeping before the error check makes a failing frame take as long as a good one.
        if (decodeMicros)
            std::this_thread::sleep_for(std::chrono::microseconds(decodeMicros));
        if (readErrorAt && frame >= readErrorAt)
            return false;
        Fill(set.YPlane, sizes.YABufferWidth, sizes.YABufferHeight, 16);
        Fill(set.cRPlane, sizes.cRcBBufferWidth, sizes.cRcBBufferHeight, 128);
        Fill(set.cBPlane, sizes.cRcBBufferWidth, sizes.cRcBBufferHeight, 128);
        Fill(set.APlane, sizes.YABufferWidth, sizes.YABufferHeight, 255);
        ++g_decoded;
        return true;
    }
};

} // namespace

void BinkHeadlessAddVideo(const char* path, const BinkHeadlessVideo& video) {
    if (!path)
        return;
    std::lock_guard<std::mutex> guard(g_lock);
    // A second description for the same path replaces the first.
    g_videos[path] = video;
}

void BinkHeadlessClear() {
    std::lock_guard<std::mutex> guard(g_lock);
    g_videos.clear();
    g_decoded = 0;
}

uint64_t BinkHeadlessDecodedFrames() {
    return g_decoded;
}

std::unique_ptr<BinkVideo> OpenHeadlessVideo(const char* path) {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_videos.find(path);
    if (it == g_videos.end()) {
        DebugPrintf("WARNING : no video \"%s\"\n", path);
        return nullptr;
    }
    const BinkHeadlessVideo& d = it->second;
    if (d.frames == 0 || d.width == 0 || d.height == 0) {
        DebugPrintf("WARNING : video \"%s\" has no frames\n", path);
        return nullptr;
    }
    auto v = std::make_unique<HeadlessVideo>();
    v->info.width = d.width;
    v->info.height = d.height;
    v->info.frames = d.frames;
    // rateDiv keeps its default of 1, so rate is plain frames per second, 25 when the description
    // gives none.
    v->info.rate = d.fps ? d.fps : 25;
    v->info.grayscale = d.grayscale;
    v->info.alpha = d.alpha;
    v->readErrorAt = d.readErrorAt;
    v->decodeMicros = d.decodeMicros;
    // Clamped because tracks is a fixed array of BINK_MAX_TRACKS; described tracks beyond that are
    // dropped.
    v->trackCount = d.trackCount > uint32_t(BINK_MAX_TRACKS) ? uint32_t(BINK_MAX_TRACKS) : d.trackCount;
    for (uint32_t i = 0; i < v->trackCount; ++i) {
        v->tracks[i].number = d.tracks[i];
        v->tracks[i].present = true;
    }
    return v;
}
