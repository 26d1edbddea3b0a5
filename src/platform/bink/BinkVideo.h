// What a backend of the video layer implements: one open video that decodes
// a numbered frame into a plane set. The shared code around it keeps the
// handle, the frame clock, the decoding threads and the track table.
#pragma once

#include "platform/bink/Bink.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct BinkTrackState {
    uint32_t number = 0;
    std::atomic<int32_t> volume{32768}; // set on the caller's thread, read on the decoding one
    bool present = false;               // the file has a stream for it
    std::atomic<uint64_t> samples{0};

    BinkTrackState() = default;
    BinkTrackState(const BinkTrackState& o) { *this = o; }
    BinkTrackState& operator=(const BinkTrackState& o) {
        number = o.number;
        volume = o.volume.load();
        present = o.present;
        samples = o.samples.load();
        return *this;
    }
};

struct BinkVideoInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frames = 0;
    uint32_t rate = 25;
    uint32_t rateDiv = 1;
    bool grayscale = false;
    bool alpha = false;
};

struct BinkVideo {
    virtual ~BinkVideo() = default;
    // Decodes frame (1-based) into the set's planes (planes without a buffer
    // are skipped); false on a read or decode error.
    virtual bool DecodeFrame(uint32_t frame, const BINKFRAMEPLANESET& set, const BINKFRAMEBUFFERS& sizes) = 0;

    BinkVideoInfo info;
    BinkTrackState tracks[BINK_MAX_TRACKS];
    uint32_t trackCount = 0;
    BinkSoundSink sink = nullptr;
    void* sinkUser = nullptr;

    BinkTrackState* FindTrack(uint32_t number) {
        for (uint32_t i = 0; i < trackCount; ++i)
            if (tracks[i].number == number)
                return &tracks[i];
        return nullptr;
    }

    // Shared state of the layer (BinkCore.cpp).
    BINKFRAMEBUFFERS buffers;             // the video's needs
    BINKFRAMEBUFFERS* external = nullptr; // the caller's planes, when registered
    std::vector<uint8_t> ownPlanes;       // when the caller registered none
    bool willLoop = false;
    bool clockStarted = false;
    uint64_t dueTime = 0;
    uint64_t pausedAt = 0;
    uint32_t skipped = 0;
    uint32_t decodeMicros = 0; // the last decode
    uint32_t doneMicros = 0;   // written by the decoding thread, published after the wait
    uint32_t doneSet = 0;
    uint32_t doneFrame = 0;
    uint32_t decodedFrames = 0;
    std::mutex asyncLock;
    std::condition_variable asyncDone;
    bool asyncPending = false;
    bool asyncFinished = false;
    bool asyncResult = false;
};

// Backends: null with a log line when the path does not open.
std::unique_ptr<BinkVideo> OpenHeadlessVideo(const char* path);
std::unique_ptr<BinkVideo> OpenFfmpegVideo(const char* path);

// The FFmpeg preload thread (BinkFfmpeg.cpp): joined; true when none runs.
bool JoinVideoLibraryPreload();
// Counts a thread of the layer in (+1) or out (-1) of BinkLiveThreads.
void BinkCountThread(int delta);
