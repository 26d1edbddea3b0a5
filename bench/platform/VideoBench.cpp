// The sample logo movie played through the player on the OpenGL device
// (decoded, the planes copied into the decode textures and sent up, every
// frame bound) beside decoding the same file with
// libavformat and libavcodec alone. Prints the ratio (target <= 1.3).
#include "DataCopy.h"
#include "QuickRun.h"
#include "RatioReporter.h"

#include "platform/bink/Bink.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/GLDevice.h"
#include "platform/video/VideoPlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Moves only when the sleepMs hook set in main adds to it, so playback time does not depend on
// real time.
uint64_t g_now = 1;
uint64_t Clock() {
    return g_now;
}

// Created in main before any benchmark runs and released there at the end; the player gets it
// through the device hook.
IDirect3DDevice9* g_device = nullptr;
std::string g_file;

// The video shader's part: the frame's planes bound (sent up on unlock) and released.
void BindFrame() {
    float uv[4];
    // Textures are unbound only after a call that reported a frame, so the two calls stay paired.
    if (VideoGetFrameInfo(uv, nullptr, nullptr))
        VideoUnbindTextures();
}

// Reads one pixel back so the frame's draws have finished.
void Finish() {
    IDirect3DSurface9* bb = nullptr;
    IDirect3DSurface9* copy = nullptr;
    g_device->GetBackBuffer(0, 0, &bb);
    // GetRenderTargetData needs a system memory surface of the same size and format as its source,
    // so 16 x 16 and the format must follow the back buffer set up in main.
    g_device->CreateOffscreenPlainSurface(16, 16, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy);
    g_device->GetRenderTargetData(bb, copy);
    copy->Release();
    bb->Release();
}

// The modal play: decoding on the calling thread, each frame bound as it is
// drawn; the sleeps of the play loop move the clock by a frame, so every
// frame is due and none is late.
void BM_PlayerPlaysTheMovie(benchmark::State& state) {
    int frames = 0;
    // The hook holds a reference to this call's counter, so each call of the function installs its
    // own. It joins the device and sleepMs hooks that main has already set.
    GetVideoPlayerHooks().drawFrame = [&frames](float, float, float, float) {
        BindFrame();
        ++frames;
    };
    for (auto _ : state) {
        if (VideoOpen("Video/Legal", "", true, false) != VIDEO_PLAYED) {
            state.SkipWithError("the sample movie did not play");
            return;
        }
        // Inside the timed loop on purpose: the drawing work still queued for the device is
        // counted as part of the playback.
        Finish();
    }
    // The count runs over all iterations and is divided by them for the report: 150 frames in 3
    // iterations show as 50.
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}

// The baseline opens, decodes and closes the file in every iteration, as the player's benchmark
// starts the movie anew each time.
void BM_LibavcodecDecodes(benchmark::State& state) {
    int frames = 0;
    for (auto _ : state) {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, g_file.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0) {
            state.SkipWithError("the sample movie did not open");
            return;
        }
        const AVCodec* codec = nullptr;
        int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        AVCodecContext* decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar);
        // Keeps the baseline to one decoding thread, like the player's modal play; it has to be
        // set before avcodec_open2.
        decoder->thread_count = 1;
        avcodec_open2(decoder, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        bool draining = false;
        // Takes out every frame that is ready before feeding another packet. EAGAIN means the
        // decoder wants input; any other non-zero result, such as end of stream, ends the loop.
        for (;;) {
            int r = avcodec_receive_frame(decoder, frame);
            if (r == 0) {
                ++frames;
                av_frame_unref(frame);
                continue;
            }
            if (r != AVERROR(EAGAIN) || draining)
                break;
            if (av_read_frame(format, packet) < 0) {
                // A null packet starts the drain, so frames the decoder still holds come out and
                // are counted. The flag makes sure the end of the file is signalled once.
                avcodec_send_packet(decoder, nullptr);
                draining = true;
                continue;
            }
            // Packets of other streams, such as sound, are read but not decoded. The unref below
            // is needed either way, since sending a packet does not take it from the caller.
            if (packet->stream_index == stream)
                avcodec_send_packet(decoder, packet);
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}

// Both sides use the same unit and repetition count, so their times can be divided directly.
BENCHMARK(BM_LibavcodecDecodes)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(5));
BENCHMARK(BM_PlayerPlaysTheMovie)->Unit(benchmark::kMillisecond)->Repetitions(QuickCount(5));

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::string data = CopySampleData(SampleDataFolder(BENCH_DATA_DIR));
    // The movie paths are relative, so the folder change must come before the file check and both
    // benchmarks. A missing requirement here or below ends the program with 0, not as a failure.
    if (data.empty() || chdir(data.c_str()) != 0) {
        std::printf("no data folder %s; nothing measured\n", BENCH_DATA_DIR);
        return 0;
    }
    char hashed[64];
    // The player is given "Video/Legal", while libavformat needs the name on disk, so the hashed
    // name is worked out here for the baseline.
    VideoHashedName(hashed, sizeof(hashed), "Video/Legal.bik");
    g_file = hashed;
    if (access(hashed, R_OK) != 0) {
        std::printf("no sample movie %s (scripts/make_sample_video.py); nothing measured\n", hashed);
        return 0;
    }
    if (!InstallGLBackend(nullptr)) {
        std::printf("no OpenGL 3.3 context through EGL; nothing measured\n");
        return 0;
    }
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = 16;
    pp.BackBufferHeight = 16;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = 1;
    // CreateDevice returns 0 on success, so a non-zero result takes the failure branch.
    if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &g_device)) {
        std::printf("no device; nothing measured\n");
        return 0;
    }

    BinkUseBackend(BINK_BACKEND_FFMPEG);
    BinkSetClock(Clock);
    VideoPlayerHooks hooks;
    hooks.device = [] { return g_device; };
    // Returns at once and ignores the requested time; only the clock steps forward, so no waiting
    // enters the measurement.
    hooks.sleepMs = [](int) { g_now += 40000; };
    SetVideoPlayerHooks(hooks);
    VideoCreateTextures();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ours = reporter.Fastest("BM_PlayerPlaysTheMovie");
    double raw = reporter.Fastest("BM_LibavcodecDecodes");
    if (ours > 0 && raw > 0) {
        // Here time is divided by time, so lower is better: 12 ms against 10 ms prints 1.20 and
        // passes.
        double r = ours / raw;
        std::printf("sample movie through the player vs libavcodec alone: %.2f x (target <= 1.3) %s\n", r,
                    r <= 1.3 ? "ok" : "ABOVE TARGET");
    }
    // The player is shut down while the device it uses still exists; the device then goes before
    // the object that created it.
    VideoShutdown();
    g_device->Release();
    d3d->Release();
    benchmark::Shutdown();
    return 0;
}
