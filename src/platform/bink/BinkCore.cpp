// The shared half of the video layer: handles, the track table, the frame
// clock and the decoding threads. A backend only decodes frames.
//
// The clock: the first decoded frame starts it; each step to the next frame
// makes the following one due one frame time later, a pause shifts every due
// time by its length, and a lag of more than a frame asks the caller to skip.
// A decoding thread takes one job at a time; a thread asked to stop finishes
// its job and fails the ones still queued, so every wait on a job ends.
// Every thread the layer starts is joined by the stop (or the layer's
// shutdown) before anything it may touch is freed: a thread left running at
// exit is walked half torn down by the leak checker and by the C library.
#include "platform/bink/BinkVideo.h"

#include "Main/Debug/DebugOutput.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <thread>

namespace {

void* (*g_allocate)(size_t) = nullptr;
void (*g_release)(void*) = nullptr;
BinkSoundSink g_sink = nullptr;
void* g_sinkUser = nullptr;
uint32_t g_trackCount = 0;
uint32_t g_tracks[BINK_MAX_TRACKS] = {};
uint64_t g_ioSize = 0;
BinkBackendKind g_backend = BINK_BACKEND_HEADLESS;
uint64_t (*g_clock)() = nullptr;

// A decode job's wait never outlasts this; a decode takes milliseconds.
constexpr int64_t kLongestDecodeWaitUs = 10 * 1000 * 1000;

uint64_t SteadyMicros() {
    return uint64_t(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

uint64_t FrameMicros(const BINK* bink) {
    uint32_t rate = bink->FrameRate ? bink->FrameRate : 25;
    uint32_t div = bink->FrameRateDiv ? bink->FrameRateDiv : 1;
    return uint64_t(1000000) * div / rate;
}

// The layer's threads that were started and have not yet been joined (or,
// when a stop gave up on one, have not yet ended).
std::atomic<int> g_liveThreads{0};

struct DecodeThread {
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable ended;
    std::deque<HBINK> jobs;
    bool stop = false;
    bool exited = false;   // ThreadMain has returned (or is about to)
    bool abandoned = false; // a stop gave up waiting; the thread counts itself out
    std::atomic<bool> running{false};
};
// Never destroyed: a program that ends through exit() with a thread still
// waiting would otherwise block in the destruction of the condition the
// thread waits on, and the program would never end.
DecodeThread* const g_threads = new DecodeThread[BINK_ASYNC_THREADS];

void FinishJob(HBINK bink, bool result) {
    BinkVideo* v = bink->video;
    std::lock_guard<std::mutex> guard(v->asyncLock);
    v->asyncResult = result;
    v->asyncPending = false;
    v->asyncFinished = true;
    v->asyncDone.notify_all();
}

bool DecodeNow(HBINK bink);

void ThreadMain(DecodeThread* t) {
    for (;;) {
        HBINK job = nullptr;
        {
            std::unique_lock<std::mutex> guard(t->lock);
            t->wake.wait(guard, [t] { return t->stop || !t->jobs.empty(); });
            if (t->stop) {
                // Queued jobs fail so that their waits end.
                for (HBINK queued : t->jobs)
                    FinishJob(queued, false);
                t->jobs.clear();
                t->exited = true;
                if (t->abandoned)
                    --g_liveThreads;
                t->ended.notify_all();
                return;
            }
            job = t->jobs.front();
            t->jobs.pop_front();
        }
        FinishJob(job, DecodeNow(job));
    }
}

// Decodes FrameNum into the set after the current one.
bool DecodeNow(HBINK bink) {
    BinkVideo* v = bink->video;
    BINKFRAMEBUFFERS& b = v->external ? *v->external : v->buffers;
    BINKFRAMEPLANESET set;
    uint32_t target = 0;
    if (v->external && b.TotalFrames > 0 && b.TotalFrames <= BINK_MAX_FRAME_BUFFERS) {
        target = (b.FrameNum + 1) % uint32_t(b.TotalFrames);
        set = b.Frames[target];
    } else {
        size_t y = size_t(b.YABufferWidth) * b.YABufferHeight;
        size_t c = size_t(b.cRcBBufferWidth) * b.cRcBBufferHeight;
        v->ownPlanes.resize(2 * y + 2 * c);
        set.YPlane = {1, v->ownPlanes.data(), b.YABufferWidth};
        set.cRPlane = {1, v->ownPlanes.data() + y, b.cRcBBufferWidth};
        set.cBPlane = {1, v->ownPlanes.data() + y + c, b.cRcBBufferWidth};
        set.APlane = {v->info.alpha, v->ownPlanes.data() + y + 2 * c, b.YABufferWidth};
    }
    uint64_t start = SteadyMicros();
    bool ok = bink->FrameNum >= 1 && bink->FrameNum <= bink->Frames && v->DecodeFrame(bink->FrameNum, set, b);
    // Published by the caller's thread (AfterDecode): the caller reads these
    // while the next frame decodes.
    v->doneMicros = uint32_t(SteadyMicros() - start);
    v->doneSet = target;
    v->doneFrame = bink->FrameNum;
    return ok;
}

// After a decode on either path: errors stick, the clock starts.
bool AfterDecode(HBINK bink, bool ok) {
    BinkVideo* v = bink->video;
    v->decodeMicros = v->doneMicros;
    if (!ok) {
        bink->ReadError = 1;
        return false;
    }
    if (v->external)
        v->external->FrameNum = v->doneSet;
    else
        v->buffers.FrameNum = v->doneSet;
    bink->LastFrameNum = v->doneFrame;
    ++v->decodedFrames;
    if (!v->clockStarted) {
        v->clockStarted = true;
        v->dueTime = BinkNow();
    }
    return true;
}

bool ValidThread(int thread) {
    return thread >= 0 && thread < BINK_ASYNC_THREADS;
}

} // namespace

void BinkSetMemory(void* (*allocate)(size_t), void (*release)(void*)) {
    if (allocate && release) {
        g_allocate = allocate;
        g_release = release;
    } else {
        g_allocate = nullptr;
        g_release = nullptr;
    }
}

void BinkSetSoundSystem(BinkSoundSink sink, void* user) {
    g_sink = sink;
    g_sinkUser = user;
}

void BinkSetSoundTrack(uint32_t count, const uint32_t* tracks) {
    g_trackCount = count > uint32_t(BINK_MAX_TRACKS) ? uint32_t(BINK_MAX_TRACKS) : count;
    for (uint32_t i = 0; i < g_trackCount; ++i)
        g_tracks[i] = tracks ? tracks[i] : 0;
}

void BinkSetIOSize(uint64_t bytes) {
    g_ioSize = bytes;
}

HBINK BinkOpen(const char* path, uint32_t flags) {
    if (!path || !*path)
        return nullptr;
    // Which tracks exist is the backend's to say; their table is set first.
    BinkTrackState wanted[BINK_MAX_TRACKS];
    uint32_t wantedCount = 0;
    if (flags & BINK_OPEN_SOUND_TRACKS) {
        for (uint32_t i = 0; i < g_trackCount; ++i)
            wanted[wantedCount++].number = g_tracks[i];
    } else {
        wanted[wantedCount++].number = 0;
    }
    std::unique_ptr<BinkVideo> video =
        g_backend == BINK_BACKEND_FFMPEG ? OpenFfmpegVideo(path) : OpenHeadlessVideo(path);
    if (!video)
        return nullptr;
    (void)g_ioSize; // FFmpeg reads through its own buffer
    void* block = g_allocate ? g_allocate(sizeof(BINK)) : std::malloc(sizeof(BINK));
    if (!block)
        return nullptr;
    HBINK bink = new (block) BINK();
    BinkVideo* v = video.release();
    bink->video = v;
    // The backend marked the tracks it found in its own table; merge by number.
    BinkTrackState found[BINK_MAX_TRACKS];
    uint32_t foundCount = v->trackCount;
    for (uint32_t i = 0; i < foundCount; ++i)
        found[i] = v->tracks[i];
    v->trackCount = wantedCount;
    for (uint32_t i = 0; i < wantedCount; ++i) {
        v->tracks[i] = wanted[i];
        for (uint32_t k = 0; k < foundCount; ++k)
            if (found[k].number == wanted[i].number)
                v->tracks[i].present = found[k].present;
    }
    v->sink = g_sink;
    v->sinkUser = g_sinkUser;
    bink->Width = v->info.width;
    bink->Height = v->info.height;
    bink->Frames = v->info.frames;
    bink->FrameRate = v->info.rate;
    bink->FrameRateDiv = v->info.rateDiv;
    bink->OpenFlags = flags | (v->info.grayscale ? BINK_OPEN_GRAYSCALE : 0) | (v->info.alpha ? BINK_OPEN_HAS_ALPHA : 0);
    v->willLoop = (flags & BINK_OPEN_WILL_LOOP) != 0;
    BinkGetFrameBuffersInfo(bink, &v->buffers);
    return bink;
}

void BinkClose(HBINK bink) {
    if (!bink)
        return;
    BinkVideo* v = bink->video;
    if (v) {
        // A decoding thread may still hold the handle.
        std::unique_lock<std::mutex> guard(v->asyncLock);
        if (!v->asyncDone.wait_for(guard, std::chrono::microseconds(kLongestDecodeWaitUs),
                                   [v] { return !v->asyncPending; })) {
            DebugPrintf("ERROR : video decode did not finish; the video is left open\n");
            return;
        }
    }
    delete v;
    bink->~BINK();
    if (g_release)
        g_release(bink);
    else
        std::free(bink);
}

bool BinkGetFrameBuffersInfo(HBINK bink, BINKFRAMEBUFFERS* info) {
    if (!bink || !info)
        return false;
    const BinkVideoInfo& vi = bink->video->info;
    *info = BINKFRAMEBUFFERS();
    info->TotalFrames = BINK_MAX_FRAME_BUFFERS;
    info->YABufferWidth = (vi.width + 1) & ~1u;
    info->YABufferHeight = (vi.height + 1) & ~1u;
    info->cRcBBufferWidth = info->YABufferWidth / 2;
    info->cRcBBufferHeight = info->YABufferHeight / 2;
    info->FrameNum = 0;
    for (BINKFRAMEPLANESET& s : info->Frames) {
        s.YPlane.Allocate = 1;
        s.cRPlane.Allocate = 1;
        s.cBPlane.Allocate = 1;
        s.APlane.Allocate = vi.alpha ? 1 : 0;
    }
    return true;
}

void BinkRegisterFrameBuffers(HBINK bink, BINKFRAMEBUFFERS* buffers) {
    if (!bink)
        return;
    BinkVideo* v = bink->video;
    std::lock_guard<std::mutex> guard(v->asyncLock);
    if (buffers && buffers->FrameNum >= uint32_t(BINK_MAX_FRAME_BUFFERS))
        buffers->FrameNum = 0;
    v->external = buffers;
}

bool BinkDoFrame(HBINK bink) {
    if (!bink || bink->ReadError)
        return false;
    return AfterDecode(bink, DecodeNow(bink));
}

bool BinkDoFrameAsync(HBINK bink, uint32_t thread, uint32_t /*otherThread*/) {
    if (!bink || bink->ReadError)
        return false;
    if (!ValidThread(int(thread)) || !g_threads[thread].running) {
        DebugPrintf("WARNING : video decode requested on thread %u, which does not run\n", thread);
        return false;
    }
    BinkVideo* v = bink->video;
    {
        std::lock_guard<std::mutex> guard(v->asyncLock);
        if (v->asyncPending)
            return true;
        v->asyncPending = true;
        v->asyncFinished = false;
    }
    DecodeThread& t = g_threads[thread];
    {
        std::lock_guard<std::mutex> guard(t.lock);
        if (t.stop) {
            FinishJob(bink, false);
            return false;
        }
        t.jobs.push_back(bink);
    }
    t.wake.notify_one();
    return true;
}

bool BinkDoFrameAsyncWait(HBINK bink, int32_t us) {
    if (!bink)
        return false;
    BinkVideo* v = bink->video;
    bool result;
    {
        std::unique_lock<std::mutex> guard(v->asyncLock);
        if (!v->asyncPending && !v->asyncFinished)
            return false;
        int64_t limit = us < 0 ? kLongestDecodeWaitUs : int64_t(us);
        if (!v->asyncDone.wait_for(guard, std::chrono::microseconds(limit), [v] { return v->asyncFinished; })) {
            if (us < 0)
                DebugPrintf("WARNING : video decode wait gave up after %lld ms\n", (long long)(limit / 1000));
            return false;
        }
        v->asyncFinished = false;
        result = v->asyncResult;
    }
    AfterDecode(bink, result);
    return true;
}

bool BinkWait(HBINK bink) {
    if (!bink)
        return true;
    if (bink->Paused)
        return true;
    BinkVideo* v = bink->video;
    return v->clockStarted && BinkNow() < v->dueTime;
}

bool BinkShouldSkip(HBINK bink) {
    if (!bink || bink->Paused || !bink->video->clockStarted)
        return false;
    if (bink->FrameNum >= bink->Frames)
        return false;
    return BinkNow() >= bink->video->dueTime + FrameMicros(bink);
}

void BinkNextFrame(HBINK bink) {
    if (!bink)
        return;
    BinkVideo* v = bink->video;
    if (bink->FrameNum < bink->Frames)
        ++bink->FrameNum;
    else if (v->willLoop)
        bink->FrameNum = 1;
    if (v->clockStarted)
        v->dueTime += FrameMicros(bink);
}

void BinkGoto(HBINK bink, uint32_t frame, int32_t /*flags*/) {
    if (!bink)
        return;
    if (frame < 1)
        frame = 1;
    if (frame > bink->Frames)
        frame = bink->Frames;
    bink->FrameNum = frame;
    BinkVideo* v = bink->video;
    if (v->clockStarted)
        v->dueTime += FrameMicros(bink);
}

int32_t BinkPause(HBINK bink, int32_t pause) {
    if (!bink)
        return 0;
    BinkVideo* v = bink->video;
    if (pause && !bink->Paused) {
        v->pausedAt = BinkNow();
    } else if (!pause && bink->Paused && v->clockStarted) {
        v->dueTime += BinkNow() - v->pausedAt;
    }
    bink->Paused = pause ? 1 : 0;
    return bink->Paused;
}

void BinkSetWillLoop(HBINK bink, int32_t loop) {
    if (bink)
        bink->video->willLoop = loop != 0;
}

void BinkSetVolume(HBINK bink, uint32_t track, int32_t volume) {
    if (!bink)
        return;
    if (BinkTrackState* t = bink->video->FindTrack(track))
        t->volume = volume < 0 ? 0 : volume;
}

int32_t BinkGetTrackVolume(HBINK bink, uint32_t track) {
    BinkTrackState* t = bink ? bink->video->FindTrack(track) : nullptr;
    return t ? t->volume.load() : -1;
}

bool BinkTrackHasSound(HBINK bink, uint32_t track) {
    BinkTrackState* t = bink ? bink->video->FindTrack(track) : nullptr;
    return t && t->present;
}

uint64_t BinkGetTrackSamples(HBINK bink, uint32_t track) {
    BinkTrackState* t = bink ? bink->video->FindTrack(track) : nullptr;
    return t ? t->samples.load() : 0;
}

void BinkGetRealtime(HBINK bink, BINKREALTIME* out, uint32_t /*frames*/) {
    if (!out)
        return;
    std::memset(out, 0, sizeof(*out));
    if (!bink)
        return;
    BinkVideo* v = bink->video;
    out->FrameNum = bink->LastFrameNum;
    out->FrameRate = bink->FrameRate;
    out->FrameRateDiv = bink->FrameRateDiv;
    out->Frames = v->decodedFrames;
    out->FramesTime = uint32_t(FrameMicros(bink) / 1000);
    out->FramesVideoDecompTime = v->decodeMicros / 1000;
    out->ReadBufferSize = uint32_t(g_ioSize);
    out->FramesSkipped = v->skipped;
}

bool BinkStartAsyncThread(int thread, void* /*param*/) {
    if (!ValidThread(thread))
        return false;
    DecodeThread& t = g_threads[thread];
    {
        std::lock_guard<std::mutex> guard(t.lock);
        if (t.running && !t.stop)
            return true;
    }
    // A thread asked to stop but not yet waited for ends first.
    if (t.thread.joinable() && !BinkWaitStopAsyncThread(thread))
        return false;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        if (t.abandoned && !t.exited) {
            DebugPrintf("ERROR : the video decoding thread %d is still stuck in a decode; not started again\n",
                        thread);
            return false;
        }
        t.stop = false;
        t.exited = false;
        t.abandoned = false;
    }
    ++g_liveThreads;
    try {
        t.thread = std::thread(ThreadMain, &t);
    } catch (...) {
        --g_liveThreads;
        DebugPrintf("ERROR : the video decoding thread %d did not start\n", thread);
        return false;
    }
    t.running = true;
    return true;
}

bool BinkRequestStopAsyncThread(int thread) {
    if (!ValidThread(thread))
        return false;
    DecodeThread& t = g_threads[thread];
    {
        std::lock_guard<std::mutex> guard(t.lock);
        t.stop = true;
    }
    t.wake.notify_all();
    return true;
}

bool BinkWaitStopAsyncThread(int thread) {
    if (!ValidThread(thread))
        return false;
    BinkRequestStopAsyncThread(thread);
    DecodeThread& t = g_threads[thread];
    if (!t.thread.joinable()) {
        t.running = false;
        return true;
    }
    {
        // A decode in progress is finished first, but not waited for without end.
        std::unique_lock<std::mutex> guard(t.lock);
        if (!t.ended.wait_for(guard, std::chrono::microseconds(kLongestDecodeWaitUs), [&t] { return t.exited; })) {
            DebugPrintf("ERROR : the video decoding thread %d did not stop within %lld s; left running\n", thread,
                        (long long)(kLongestDecodeWaitUs / 1000000));
            t.abandoned = true;
            t.thread.detach();
            t.running = false;
            return false;
        }
    }
    t.thread.join();
    --g_liveThreads;
    t.running = false;
    return true;
}

bool BinkAsyncThreadRunning(int thread) {
    return ValidThread(thread) && g_threads[thread].running;
}

bool BinkShutdown() {
    for (int i = 0; i < BINK_ASYNC_THREADS; ++i)
        BinkRequestStopAsyncThread(i);
    bool all = true;
    for (int i = 0; i < BINK_ASYNC_THREADS; ++i)
        all = BinkWaitStopAsyncThread(i) && all;
    return JoinVideoLibraryPreload() && all;
}

int BinkLiveThreads() {
    return g_liveThreads.load();
}

void BinkCountThread(int delta) {
    g_liveThreads += delta;
}

void BinkUseBackend(BinkBackendKind kind) {
    g_backend = kind;
}

BinkBackendKind BinkGetBackend() {
    return g_backend;
}

void BinkSetClock(uint64_t (*nowMicros)()) {
    g_clock = nowMicros;
}

uint64_t BinkNow() {
    return g_clock ? g_clock() : SteadyMicros();
}
