// The FFmpeg backend on the OpenGL device: a clip the ffmpeg program makes
// at test time (ten frames each of three known colours, a tone on tracks 0
// and 100) plays through the player; a draw of our own turns the bound
// planes back into colours and reads them back.
#include "VideoTestKit.h"

#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/GLDevice.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sched.h>
#include <thread>

namespace {

// Listed in playing order: the clip shows ten frames of each, so the 1-based frame f has colour
// kColours[(f - 1) / 10]. Each colour has one channel at 192 and two at 40, which makes swapped
// planes or channels show up as a clear mismatch.
const uint32_t kColours[3] = {0xC02828, 0x28C028, 0x2828C0};

// The positions arrive in clip space, so no matrix is applied. Locations 0 and 4 have to agree
// with where the device puts the POSITION and TEXCOORD elements of kLayout.
const char* kVertexShader = R"(
layout(location = 0) in vec4 inPos;
layout(location = 4) in vec2 inTex0;
out vec2 vTex;
void main() {
    gl_Position = vec4(inPos.xyz, 1.0);
    vTex = inTex0;
}
)";

// Video-range BT.601, the planes on stages 1 to 3 (Y, Cr, Cb).
const char* kYuvShader = R"(
in vec2 vTex;
uniform vec4 uvRect;
uniform sampler2D s1;
uniform sampler2D s2;
uniform sampler2D s3;
void main() {
    vec2 t = uvRect.xy + vTex * (uvRect.zw - uvRect.xy);
    float y = (texture(s1, t).r - 16.0 / 255.0) * 1.164;
    float cr = texture(s2, t).r - 0.5;
    float cb = texture(s3, t).r - 0.5;
    dx_FragColor = vec4(y + 1.596 * cr, y - 0.813 * cr - 0.391 * cb, y + 2.018 * cb, 1.0);
}
)";

// Five packed floats, 20 bytes. The texture coordinates start at byte 12, and kLayout repeats that
// offset by hand, so a new or moved member must be changed in both places.
struct Vertex {
    float x, y, z, u, v;
};
const D3DVERTEXELEMENT9 kLayout[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                     {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                     D3DDECL_END};

// Compares the three low bytes one by one and ignores the top byte. With a tolerance of 12,
// 0xC02828 matches 0xB82828 (8 apart in red) but not 0xB02828 (16 apart). The casts to int let the
// difference go negative instead of wrapping round.
bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// The parentheses run the command in a subshell, so the silencing applies around it and not to its
// own redirections. Without them "head ... > cut" would become "head ... > cut >/dev/null", where
// the last redirection wins and the cut file stays empty. Only exit status zero counts as success.
bool RunCommand(const std::string& command) {
    return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

// Puts the FFmpeg backend and a real GL device under the base fixture, whose fake clock, sleeps
// and data folder stay in use. The player calls the drawFrame hook, Draw renders the bound planes,
// and Centre reads one pixel back into seen.
struct FfmpegVideoTest : VideoFixture {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexDeclaration9* layout = nullptr;
    IDirect3DShader9* vs = nullptr;
    IDirect3DShader9* ps = nullptr;
    std::map<int, uint32_t> seen; // frame -> colour read back

    void SetUp() override {
        VideoFixture::SetUp();
        // A skip here or below leaves SetUp with the device pointers still null; TearDown runs all
        // the same and has to cope with that.
        if (!RunCommand("ffmpeg -version"))
            GTEST_SKIP() << "no ffmpeg program";
        if (!InstallGLBackend(nullptr))
            GTEST_SKIP() << "no OpenGL 3.3 context through EGL";
        ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, reinterpret_cast<IDirect3D9Ex**>(&d3d)), D3D_OK);
        D3DPRESENT_PARAMETERS pp;
        // A tiny target is enough, as only its centre pixel is read. Centre creates its copy with
        // the same 16 x 16 size and format, so the two must change together.
        pp.BackBufferWidth = 16;
        pp.BackBufferHeight = 16;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.Windowed = 1;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
                  D3D_OK);
        ASSERT_EQ(device->CreateVertexDeclaration(kLayout, &layout), D3D_OK);
        ASSERT_EQ(device->CreateVertexShader(kVertexShader, nullptr, 0, &vs), D3D_OK);
        // Ties the shader's uvRect to constant register 0, one vector long, which is the register
        // Draw fills with SetPixelShaderConstantF.
        ShaderConstant uv{"uvRect", 0, 1};
        ASSERT_EQ(device->CreatePixelShader(kYuvShader, &uv, 1, &ps), D3D_OK);
        // The base SetUp selects the headless backend, so this switch has to come after it.
        BinkUseBackend(BINK_BACKEND_FFMPEG);
        // This is a reference to the hooks the base fixture has installed. Only these two are
        // replaced; sleeping, quitting and the skip key keep the fake versions.
        VideoPlayerHooks& h = GetVideoPlayerHooks();
        h.device = [this] { return device; };
        h.drawFrame = [this](float, float, float, float) { Draw(); };
        // The device hook must be set by now, because it is how the player is given the device for
        // its textures.
        ASSERT_TRUE(VideoCreateTextures());
    }
    void TearDown() override {
        // The player lets go of its video while the device still exists. The base TearDown calls
        // VideoShutdown once more after the device has been released.
        VideoShutdown();
        BinkUseBackend(BINK_BACKEND_HEADLESS);
        // Unbinds the shaders and the layout first, so that the device no longer refers to them
        // when they are released.
        if (device) {
            device->SetVertexShader(nullptr);
            device->SetPixelShader(nullptr);
            device->SetVertexDeclaration(nullptr);
        }
        // Released from the dependent objects to their parents: shaders and layout, then the
        // device, then d3d. The null check covers a SetUp that stopped early.
        for (IUnknown9* o : {static_cast<IUnknown9*>(ps), static_cast<IUnknown9*>(vs), static_cast<IUnknown9*>(layout),
                             static_cast<IUnknown9*>(device), static_cast<IUnknown9*>(d3d)})
            if (o)
                o->Release();
        VideoFixture::TearDown();
    }

    // The clip under the hashed name of dataPath; extra: ffmpeg output options.
    std::string MakeClip(const char* dataPath, const std::string& pixelFormat) {
        char hashed[64];
        VideoHashedName(hashed, sizeof(hashed), dataPath);
        std::string cmd = "ffmpeg -v error -y";
        // One input per colour, 0.4 seconds at 25 frames a second, which is ten frames. The three
        // together make 30 frames and 1.2 seconds, the length of the tones below.
        for (uint32_t c : kColours) {
            char input[120];
            std::snprintf(input, sizeof(input), " -f lavfi -i color=c=0x%06X:s=64x48:r=25:d=0.4", c);
            cmd += input;
        }
        // Inputs 0 to 2 are the colours, joined in order; 3 and 4 are the tones, whose sound_track
        // tags give them track numbers 0 and 100. FFV1 and PCM are lossless, so colours shift only
        // through the pixel format conversion. The container is named outright because the .bik
        // ending does not say Matroska.
        cmd += " -f lavfi -i sine=f=440:d=1.2:sample_rate=22050 -f lavfi -i sine=f=660:d=1.2:sample_rate=22050"
               " -filter_complex \"[0:v][1:v][2:v]concat=n=3:v=1:a=0[v]\" -map \"[v]\" -map 3:a -map 4:a"
               " -c:v ffv1 -pix_fmt " +
               pixelFormat +
               " -c:a pcm_s16le -metadata:s:a:0 sound_track=0 -metadata:s:a:1 sound_track=100"
               " -f matroska " +
               std::string(hashed);
        EXPECT_TRUE(RunCommand(cmd)) << cmd;
        return hashed;
    }

    // Stands in for the renderer. VideoGetFrameInfo has to come first: it yields the part of the
    // planes that holds the picture, and the planes stay bound until VideoUnbindTextures. If it
    // fails, the assertion leaves Draw and seen gets no entry for the frame.
    void Draw() {
        float uv[4];
        bool alpha = true, gray = false;
        ASSERT_TRUE(VideoGetFrameInfo(uv, &alpha, &gray));
        device->SetVertexDeclaration(layout);
        device->SetVertexShader(vs);
        device->SetPixelShader(ps);
        device->SetPixelShaderConstantF(0, uv, 1);
        // Clearing to black makes a draw that produced nothing read back as 0 instead of as the
        // colour of the frame before.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        // A strip of four corners covering the whole target. Clip space y points up while v grows
        // downwards, so the top corners carry v = 0 and the picture stands upright.
        Vertex quad[4] = {{-1, 1, 0, 0, 0}, {1, 1, 0, 1, 0}, {-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}};
        device->BeginScene();
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        device->EndScene();
        VideoUnbindTextures();
        // Keyed by the frame on show, so a second play of a looping clip overwrites the colours of
        // the first.
        seen[g_VideoPlayVars.PlayVideoFrame] = Centre();
    }

    // Copies the back buffer into a system memory surface that can be locked, then takes one
    // pixel. If the lock fails the result is 0, which matches none of the test colours.
    uint32_t Centre() {
        IDirect3DSurface9* bb = nullptr;
        IDirect3DSurface9* copy = nullptr;
        uint32_t pixel = 0;
        device->GetBackBuffer(0, 0, &bb);
        device->CreateOffscreenPlainSurface(16, 16, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy);
        device->GetRenderTargetData(bb, copy);
        D3DLOCKED_RECT lr;
        if (SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
            // Row 8, column 8, at four bytes a pixel. The row step comes from Pitch, since rows
            // may be padded beyond 16 * 4 bytes.
            std::memcpy(&pixel, static_cast<uint8_t*>(lr.pBits) + 8 * uint32_t(lr.Pitch) + 8 * 4, 4);
            copy->UnlockRect();
        }
        // GetBackBuffer hands out a reference of its own, so the back buffer is released here as
        // well as the copy.
        copy->Release();
        bb->Release();
        return pixel & 0xFFFFFFu;
    }
};

TEST_F(FfmpegVideoTest, ColoursFramesTracksAndALoop) {
    MakeClip("Video/Colours.bik", "yuv420p");
    // A loop count of 1 means one repeat, hence the two plays expected below.
    g_VideoPlayVars.PlayVideoLoop = 1;
    int plays = 0;
    // Replaces the fixture's hook, so it has to call Draw itself to fill seen. Frame 1 comes round
    // once in each play, which is how the plays are counted.
    GetVideoPlayerHooks().drawFrame = [&](float, float, float, float) {
        if (g_VideoPlayVars.PlayVideoFrame == 1)
            ++plays;
        Draw();
        HBINK bink = VideoHandle();
        EXPECT_EQ(bink->Frames, 30u);
        EXPECT_TRUE(BinkTrackHasSound(bink, 0));
        EXPECT_TRUE(BinkTrackHasSound(bink, 100));
        EXPECT_FALSE(BinkTrackHasSound(bink, 1));
        EXPECT_GE(BinkGetTrackVolume(bink, 1), 0); // asked for, silent
    };
    EXPECT_EQ(VideoOpen("Video/Colours", "", true, false), VIDEO_PLAYED);
    EXPECT_EQ(plays, 2);
    // The frames sit on both sides of each colour change: (10 - 1) / 10 is 0 and (11 - 1) / 10 is
    // 1, so a frame number off by one would meet the wrong colour.
    for (int frame : {1, 5, 10, 11, 15, 20, 21, 30}) {
        ASSERT_TRUE(seen.count(frame)) << "frame " << frame;
        uint32_t want = kColours[(frame - 1) / 10];
        EXPECT_TRUE(Near(seen[frame], want, 12)) << "frame " << frame << " read " << std::hex << seen[frame];
    }
}

TEST_F(FfmpegVideoTest, SteppedPlaybackDecodesSoundAndStopsAtTheEnd) {
    MakeClip("Video/Colours.bik", "yuv420p");
    ASSERT_TRUE(BinkStartAsyncThread(0, nullptr));
    ASSERT_EQ(VideoOpen("Video/Colours", "", false, false), VIDEO_PLAYING);
    EXPECT_EQ(g_VideoPlayVars.PlayVideoFrames, 30);
    HBINK bink = VideoHandle();
    int passes = 0;
    uint64_t samples = 0;
    // The decoding thread runs in real time while the clock is faked, so the number of passes
    // varies; the bound ends the test if the video never closes.
    while (VideoIsOpen() && passes++ < 10000) {
        // Read before the step, because VideoStep may close the video and the handle is then no
        // longer valid. The last count read survives the loop.
        samples = BinkGetTrackSamples(bink, 100);
        if (g_VideoPlayVars.PlayVideoFrame == 15)
            Draw();
        VideoStep();
        // Ten milliseconds a pass, a quarter of the 40 ms each frame lasts.
        FakeNow() += 10000;
    }
    EXPECT_FALSE(VideoIsOpen());
    EXPECT_GT(samples, 11025u); // half of the tone at least
    ASSERT_TRUE(seen.count(15));
    EXPECT_TRUE(Near(seen[15], kColours[1], 12)) << std::hex << seen[15];
}

TEST_F(FfmpegVideoTest, TruncatedAndGrayClips) {
    std::string whole = MakeClip("Video/Colours.bik", "yuv420p");
    char cut[64];
    VideoHashedName(cut, sizeof(cut), "Video/Cut.bik");
    // The first 50000 bytes keep the start of the container, so the file opens but runs out of
    // data partway.
    ASSERT_TRUE(RunCommand("head -c 50000 " + whole + " > " + cut));
    int drawn = 0;
    GetVideoPlayerHooks().drawFrame = [&](float, float, float, float) { ++drawn; };
    // Running out of data counts as a normal end, and only the number of drawn frames tells it
    // from a whole play.
    EXPECT_EQ(VideoOpen("Video/Cut", "", true, false), VIDEO_PLAYED);
    EXPECT_LT(drawn, 30);

    MakeClip("Video/Gray.bik", "gray");
    // Declared outside the hook so that its value can be checked after the play. It starts false,
    // and alpha below starts true, so each must really be written to pass.
    bool gray = false;
    GetVideoPlayerHooks().drawFrame = [&](float, float, float, float) {
        float uv[4];
        bool alpha = true;
        ASSERT_TRUE(VideoGetFrameInfo(uv, &alpha, &gray));
        EXPECT_FALSE(alpha);
        // For the 64 x 48 clip the right edge is (64 / 2 - 1) / 960 and the bottom (48 / 2 - 1) /
        // 544. The divisors are half of 1920 x 1088.
        EXPECT_FLOAT_EQ(uv[2], 31.0f / 960.0f);
        EXPECT_FLOAT_EQ(uv[3], 23.0f / 544.0f);
        VideoUnbindTextures();
    };
    g_VideoPlayVars.PlayVideoLoop = 0;
    EXPECT_EQ(VideoOpen("Video/Gray", "", true, true), VIDEO_PLAYED);
    EXPECT_TRUE(gray);
}

// Threads of this process; a joined thread can linger there for a moment.
int ProcessThreads() {
    int n = 0;
    // Linux lists one numbered entry here per thread; names that begin with a dot are the folder
    // links and are left out. The count is 0 if the folder can't be opened.
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}
// Polls for about two seconds at most and stops as soon as the count fits. It returns the last
// count either way, so a failing check prints the real number.
int AwaitProcessThreads(int want) {
    int n = ProcessThreads();
    for (int i = 0; i < 2000 && n != want; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        n = ProcessThreads();
    }
    return n;
}

// The sample movie played a few frames at a time and closed, over and over,
// on two processors shared with a busy thread, as a small CI machine runs
// the tests: every close and shutdown joins what the video layer started,
// whatever its decoding thread was doing, so no thread is left at exit.
struct SampleVideoTest : VideoFixture {
    // The processors allowed before the test; only meaningful for TearDown when pinned is true.
    cpu_set_t mask;
    bool pinned = false;
    void SetUp() override {
        VideoFixture::SetUp();
        std::ifstream in(std::string(ENGINE_TEST_SOURCE_DIR) + "/../../../data/bik/BDFB14BB39D52E2A.bik",
                         std::ios::binary);
        ASSERT_TRUE(in) << "no sample movie";
        char hashed[64];
        VideoHashedName(hashed, sizeof(hashed), "Video/Legal.bik");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the copy before anything opens it.
        std::ofstream(hashed, std::ios::binary) << in.rdbuf();
        BinkUseBackend(BINK_BACKEND_FFMPEG);
        // This thread and those it starts share two processors.
        if (sched_getaffinity(0, sizeof(mask), &mask) == 0 && CPU_COUNT(&mask) > 2) {
            cpu_set_t two;
            CPU_ZERO(&two);
            // Keeps the first two processors that are allowed, so a mask of 0, 2 and 5 becomes 0
            // and 2.
            for (int c = 0, kept = 0; c < CPU_SETSIZE && kept < 2; ++c)
                if (CPU_ISSET(c, &mask)) {
                    CPU_SET(c, &two);
                    ++kept;
                }
            // This affects the calling thread and is inherited by threads it starts later. The
            // decoding thread of the base SetUp already exists and keeps its old mask, but the
            // test replaces it.
            pinned = sched_setaffinity(0, sizeof(two), &two) == 0;
        }
    }
    void TearDown() override {
        // Later tests run on this same thread, so its old mask has to come back.
        if (pinned)
            sched_setaffinity(0, sizeof(mask), &mask);
        BinkUseBackend(BINK_BACKEND_HEADLESS);
        VideoFixture::TearDown();
    }
};

TEST_F(SampleVideoTest, OpenPlayAndCloseOverAndOverLeavesNoThread) {
    VideoShutdown(); // the fixture's decoding thread
    ASSERT_EQ(BinkLiveThreads(), 0);
    // Counted with the fixture's thread gone and the spinner not yet started, so the count at the
    // end must come back to exactly this.
    const int before = ProcessThreads();
    std::atomic<bool> busy{true};
    // Inherits the two-processor mask and keeps one of them busy. Relaxed ordering is enough, as
    // the flag carries no other data.
    std::thread spinner([&busy] {
        while (busy.load(std::memory_order_relaxed)) {
        }
    });
    PreloadVideoLibraries();
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(BinkStartAsyncThread(0, nullptr));
        ASSERT_EQ(VideoOpen("Video/Legal", "", false, false), VIDEO_PLAYING);
        // Stops with frame 3 on show. Each pass moves the clock by a full 40 ms, and the pass
        // limit keeps a stuck decoder from hanging the test.
        for (int passes = 0; VideoIsOpen() && g_VideoPlayVars.PlayVideoFrame < 3 && passes < 1000; ++passes) {
            VideoStep();
            FakeNow() += 40000;
        }
        EXPECT_GE(g_VideoPlayVars.PlayVideoFrame, 3);
        EXPECT_TRUE(VideoIsOpen());
        // The next frame is decoding now: half the rounds close first, the
        // others shut down with it in flight.
        if (round % 2 == 0)
            VideoClose(false);
        VideoShutdown();
        EXPECT_FALSE(VideoIsOpen());
        EXPECT_EQ(BinkLiveThreads(), 0);
    }
    // The spinner has to be joined before the final count, or it would be counted as a left-over
    // thread.
    busy = false;
    spinner.join();
    EXPECT_EQ(AwaitProcessThreads(before), before);
}

} // namespace
