// A movie's sound tracks: the decoding thread hands its samples over here;
// once per frame the main thread feeds them to one queued stream of the
// library per track, in the master group, so a paused game does not
// silence a movie. A track that has had no samples for a second ends.
#include "Main/Debug/DebugOutput.h"
#include "Sound/SoundFMod.h"
#include "platform/fmod/FmodEx.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Carries movie sound from the decoding thread to the sound library. SoundQueueVideoSamples
// converts samples to 16 bits and collects them per track under g_lock; UpdateVideoSound swaps
// them out on the main thread and queues them on one stream per track. The lock covers only
// g_feeds, so g_playing must stay with the main thread. A stream is created with its track's first
// samples and released when the track runs dry, changes format or is shut down.
struct TrackFeed {
    std::vector<int16_t> pcm;
    int channels = 0, rate = 0;
    int32_t volume = 32768;
};

struct TrackPlay {
    FMOD_SOUND* sound = nullptr;
    FMOD_CHANNEL* channel = nullptr;
    int channels = 0, rate = 0;
    // Clock time of the last queued samples, compared with the current time to find a finished
    // track.
    double lastData = 0.0;
};

std::mutex g_lock;
std::map<uint32_t, TrackFeed> g_feeds; // guarded by g_lock
std::map<uint32_t, TrackPlay> g_playing; // main thread
std::atomic<uint64_t> g_videoFrames{0};

// Samples more than this behind are dropped rather than kept waiting.
constexpr size_t kMaxWaitingSeconds = 10;

void Release(TrackPlay& p) {
    if (p.sound)
        FMOD_Sound_Release(p.sound);
    p = TrackPlay();
}

} // namespace

void SoundQueueVideoSamples(uint32_t track, const float* samples, int frames, int channels, int rate, int32_t volume,
                            void*) {
    if (!samples || frames <= 0 || channels < 1 || rate < 1000 || rate > 192000)
        return;
    g_videoFrames += uint64_t(frames);
    // Only the first two channels are kept; further ones are skipped by the read stride below.
    const int out = std::min(channels, 2);
    std::lock_guard<std::mutex> guard(g_lock);
    TrackFeed& f = g_feeds[track];
    if (f.channels != out || f.rate != rate) {
        // Waiting samples in the old format would play at the wrong speed or channel layout, so
        // they are discarded.
        f.pcm.clear();
        f.channels = out;
        f.rate = rate;
    }
    f.volume = volume;
    // Tested before appending, so the last accepted batch may go over the limit. Stereo at 48000
    // Hz stops accepting above 960000 values.
    if (f.pcm.size() > size_t(rate) * kMaxWaitingSeconds * size_t(out))
        return;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < out; ++c) {
            // Clamped before scaling, because a value beyond 1 would not fit in 16 bits.
            const float v = std::max(-1.0f, std::min(samples[size_t(i) * size_t(channels) + size_t(c)], 1.0f));
            f.pcm.push_back(int16_t(std::lround(v * 32767.0f)));
        }
}

uint64_t GetSoundVideoSampleFrames() {
    return g_videoFrames;
}

void UpdateVideoSound() {
    FMOD_SYSTEM* lib = GetSoundLibrarySystem();
    std::map<uint32_t, TrackFeed> feeds;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // Swapping keeps the lock short: the decoder is not held up while the library calls below
        // run.
        feeds.swap(g_feeds);
        for (auto& kv : feeds) { // keep the format, hand over the samples
            TrackFeed& keep = g_feeds[kv.first];
            keep.channels = kv.second.channels;
            keep.rate = kv.second.rate;
            keep.volume = kv.second.volume;
        }
    }
    // Tested after the swap, so without a library the samples are thrown away instead of piling
    // up.
    if (!lib)
        return;
    const double now = FMOD_Clock_Now();
    for (auto& kv : feeds) {
        const TrackFeed& f = kv.second;
        if (f.pcm.empty())
            continue;
        TrackPlay& p = g_playing[kv.first];
        if (p.sound && (p.channels != f.channels || p.rate != f.rate))
            Release(p);
        if (!p.sound) {
            // Started paused so that the priority is set before anything is heard. On failure this
            // round's samples are lost, and the next batch tries again.
            if (FMOD_System_CreateQueuedStream(lib, f.channels, f.rate, &p.sound) != FMOD_OK ||
                FMOD_System_PlaySound(lib, FMOD_CHANNEL_FREE, p.sound, true, &p.channel) != FMOD_OK) {
                Release(p);
                continue;
            }
            p.channels = f.channels;
            p.rate = f.rate;
            FMOD_Channel_SetPriority(p.channel, 0);
            FMOD_Channel_SetPaused(p.channel, false);
            DebugPrintf("Video sound: track %u plays (%d channels, %d Hz)\n", kv.first, f.channels, f.rate);
        }
        FMOD_Sound_QueuePCM(p.sound, f.pcm.data(), unsigned(f.pcm.size() / size_t(f.channels)));
        FMOD_Channel_SetVolume(p.channel, float(std::max(0, std::min(f.volume, 32768))) / 32768.0f);
        p.lastData = now;
    }
    for (auto it = g_playing.begin(); it != g_playing.end();) {
        unsigned left = 0;
        FMOD_Sound_GetQueuedFrames(it->second.sound, &left);
        // An empty queue alone is not the end, since decoding may stall briefly; the track also
        // needs more than a second without new samples.
        if (left == 0 && now - it->second.lastData > 1.0) {
            Release(it->second);
            it = g_playing.erase(it);
        } else {
            ++it;
        }
    }
}

void ReleaseVideoSound() {
    for (auto& kv : g_playing)
        Release(kv.second);
    g_playing.clear();
    std::lock_guard<std::mutex> guard(g_lock);
    g_feeds.clear();
}

FMOD_CHANNEL* GetVideoSoundChannel(uint32_t track) {
    auto it = g_playing.find(track);
    return it == g_playing.end() ? nullptr : it->second.channel;
}
