// The video layer: the calls the movie player makes of a Bink-style decoder.
//
// A video is opened by path and decoded one frame at a time into planes the
// caller registers (Y, Cr, Cb and optionally A, one byte per sample, in up to
// two buffer sets that alternate). Frames are numbered from 1. Decoding runs
// either on the caller's thread (BinkDoFrame) or on a decoding thread of the
// layer's own (BinkDoFrameAsync, then BinkDoFrameAsyncWait before the planes
// are touched). Frame timing follows the layer's clock, which tests replace.
// Two backends sit behind the calls: a headless one whose videos are
// described by the test (blank frames, silent tracks) and one over FFmpeg.
// Sound tracks are chosen by number before the open; a track the file lacks
// stays silent, and each track's volume stays observable.
#pragma once

#include <cstddef>
#include <cstdint>

// Open flags (and bits the layer adds to a handle's OpenFlags).
constexpr uint32_t BINK_OPEN_WILL_LOOP = 0x80;
constexpr uint32_t BINK_OPEN_NO_FRAME_BUFFERS = 0x400; // the caller registers the planes
constexpr uint32_t BINK_OPEN_SOUND_TRACKS = 0x4000;    // open the tracks set by BinkSetSoundTrack
constexpr uint32_t BINK_OPEN_GRAYSCALE = 0x20000;      // set by the layer: the video has no chroma
constexpr uint32_t BINK_OPEN_HAS_ALPHA = 0x100000;     // set by the layer: the video has an alpha plane
constexpr uint32_t BINK_OPEN_LOOP_SEAMLESS = 0x200000;
constexpr uint32_t BINK_OPEN_IO_SIZE = 0x1000000; // use the size set by BinkSetIOSize

constexpr int BINK_MAX_FRAME_BUFFERS = 2;
constexpr int BINK_MAX_TRACKS = 16;
constexpr int BINK_ASYNC_THREADS = 2;

struct BINKPLANE {
    int32_t Allocate = 0;
    void* Buffer = nullptr;
    uint32_t BufferPitch = 0;
};

struct BINKFRAMEPLANESET {
    BINKPLANE YPlane;
    BINKPLANE cRPlane;
    BINKPLANE cBPlane;
    BINKPLANE APlane;
};

struct BINKFRAMEBUFFERS {
    int32_t TotalFrames = 0; // buffer sets in use
    uint32_t YABufferWidth = 0;
    uint32_t YABufferHeight = 0;
    uint32_t cRcBBufferWidth = 0;
    uint32_t cRcBBufferHeight = 0;
    uint32_t FrameNum = 0; // the set that holds the last decoded frame
    BINKFRAMEPLANESET Frames[BINK_MAX_FRAME_BUFFERS];
};

// Real-time statistics over the last frames (times in milliseconds).
struct BINKREALTIME {
    uint32_t FrameNum;
    uint32_t FrameRate;
    uint32_t FrameRateDiv;
    uint32_t Frames;
    uint32_t FramesTime;
    uint32_t FramesVideoDecompTime;
    uint32_t FramesAudioDecompTime;
    uint32_t FramesReadTime;
    uint32_t FramesIdleReadTime;
    uint32_t FramesThreadReadTime;
    uint32_t FramesBlitTime;
    uint32_t ReadBufferSize;
    uint32_t ReadBufferUsed;
    uint32_t FramesDataRate;
    uint32_t FramesSkipped;
};

struct BinkVideo;

struct BINK {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Frames = 0;
    uint32_t FrameNum = 1;     // the frame the next decode produces
    uint32_t LastFrameNum = 0; // the frame decoded last
    uint32_t FrameRate = 25;
    uint32_t FrameRateDiv = 1;
    uint32_t OpenFlags = 0;
    int32_t ReadError = 0; // a damaged or truncated file; the video ends here
    int32_t Paused = 0;
    BinkVideo* video = nullptr; // the backend's state
};
typedef BINK* HBINK;

// Memory of the layer's own allocations (handles). Null pair: malloc/free.
void BinkSetMemory(void* (*allocate)(size_t), void (*release)(void*));
// Where decoded samples go: interleaved floats of one track at its volume
// (0..32768 = 0..1). Null: dropped.
typedef void (*BinkSoundSink)(uint32_t track, const float* samples, int frames, int channels, int rate, int32_t volume,
                              void* user);
void BinkSetSoundSystem(BinkSoundSink sink, void* user);
// The tracks the next open with BINK_OPEN_SOUND_TRACKS plays (at most 16).
void BinkSetSoundTrack(uint32_t count, const uint32_t* tracks);
void BinkSetIOSize(uint64_t bytes);

// Null with a log line when the file cannot be opened or holds no video.
HBINK BinkOpen(const char* path, uint32_t flags);
void BinkClose(HBINK bink);
// The planes this video needs; the caller's description must hold them.
bool BinkGetFrameBuffersInfo(HBINK bink, BINKFRAMEBUFFERS* info);
// The caller's planes. The description stays the caller's: it may change
// pointers and pitches between decodes, and the layer writes FrameNum (the
// set of the last decoded frame) into it. Null: the layer's own planes.
void BinkRegisterFrameBuffers(HBINK bink, BINKFRAMEBUFFERS* buffers);

// Decodes frame FrameNum into the next buffer set; false on a read error.
bool BinkDoFrame(HBINK bink);
// Starts that decode on decoding thread `thread`; false when none runs.
bool BinkDoFrameAsync(HBINK bink, uint32_t thread, uint32_t otherThread);
// True when a started decode has finished (waits up to us microseconds;
// negative: until it finishes). False when none was started.
bool BinkDoFrameAsyncWait(HBINK bink, int32_t us);
// True while the next frame is not yet due (or the video is paused).
bool BinkWait(HBINK bink);
// True while playback lags more than a frame behind its clock.
bool BinkShouldSkip(HBINK bink);
void BinkNextFrame(HBINK bink);
void BinkGoto(HBINK bink, uint32_t frame, int32_t flags);
int32_t BinkPause(HBINK bink, int32_t pause);
void BinkSetWillLoop(HBINK bink, int32_t loop);
// volume 0..32768 (1.0), more amplifies.
void BinkSetVolume(HBINK bink, uint32_t track, int32_t volume);
// -1 when the track was not asked for at the open.
int32_t BinkGetTrackVolume(HBINK bink, uint32_t track);
// Whether the file has a stream for that track (a missing one stays silent).
bool BinkTrackHasSound(HBINK bink, uint32_t track);
// Sample frames decoded for the track so far.
uint64_t BinkGetTrackSamples(HBINK bink, uint32_t track);
void BinkGetRealtime(HBINK bink, BINKREALTIME* out, uint32_t frames);

bool BinkStartAsyncThread(int thread, void* param);
bool BinkRequestStopAsyncThread(int thread);
// Stops and joins the thread, letting a decode in progress finish; true when
// it is gone. A decode that outlasts ten seconds is logged and left running.
bool BinkWaitStopAsyncThread(int thread);
bool BinkAsyncThreadRunning(int thread);
// Stops and joins every thread of the layer (the decoding threads and the
// FFmpeg preload); true when none is left.
bool BinkShutdown();
// The layer's threads started and not yet joined.
int BinkLiveThreads();

// ---- backends and clock ----

enum BinkBackendKind { BINK_BACKEND_HEADLESS = 0, BINK_BACKEND_FFMPEG = 1 };
void BinkUseBackend(BinkBackendKind kind);
BinkBackendKind BinkGetBackend();
// Starts opening the FFmpeg libraries on a thread of their own, so the first
// video finds them ready; without it the first open loads them. The thread
// is joined by BinkShutdown (or at exit).
void PreloadVideoLibraries();

// A headless video: frames, plane size and rate are the test's; frames are
// blank, tracks listed in `tracks` exist and are silent. readErrorAt > 0
// makes that frame fail as a damaged file would; decodeMicros makes each
// decode take that long, as a slow disk would.
struct BinkHeadlessVideo {
    uint32_t frames = 25;
    uint32_t width = 320;
    uint32_t height = 240;
    uint32_t fps = 25;
    bool grayscale = false;
    bool alpha = false;
    uint32_t readErrorAt = 0;
    uint32_t decodeMicros = 0;
    uint32_t trackCount = 0;
    uint32_t tracks[BINK_MAX_TRACKS] = {};
};
// Registered by exact path (the path given to BinkOpen).
void BinkHeadlessAddVideo(const char* path, const BinkHeadlessVideo& video);
void BinkHeadlessClear();
// Frames decoded by the headless backend since the last clear.
uint64_t BinkHeadlessDecodedFrames();

// Microseconds of a monotonic clock; null restores the steady clock.
void BinkSetClock(uint64_t (*nowMicros)());
uint64_t BinkNow();
