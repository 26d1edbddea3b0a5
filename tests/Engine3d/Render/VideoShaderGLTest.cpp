// The video shader on OpenGL: a clip that the ffmpeg program makes at test
// time (ten frames each of three known colours) plays through the movie
// player, and each frame is drawn by the 2D layer's video shader as a
// record over the whole screen; the centre read back has the clip's colour.
// Skipped without the ffmpeg program or an OpenGL context.
#include "Engine3d/Render/Grafico2D.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/Screen2D.h"
#include "RenderCoreKit.h"
#include "platform/bink/Bink.h"
#include "platform/video/VideoPlayer.h"

#include <cstdlib>
#include <map>

namespace {

// Written as 0xRRGGBB, the same order that the ffmpeg colour source takes and that the masked
// pixels read back have.
const uint32_t kColours[3] = {0xC02828, 0x28C028, 0x2828C0};

// Time in microseconds. It moves only when the test loop or the sleep hook adds to it, so playback
// does not depend on the speed of the machine.
uint64_t g_now = 1;
uint64_t TestClock() {
    return g_now;
}

// Compares red, green and blue one by one and ignores the top byte. With a tolerance of 12,
// 0xC02828 and 0xBC2A2C match, as their channels differ by 4, 2 and 4.
bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

struct VideoShaderGL : RenderCoreTest {
    std::map<int, uint32_t> seen; // frame -> centre colour

    // The hooks set by the test are global and some capture this fixture, so they are cleared
    // before it goes. The player shuts down first, while its hooks still work.
    void TearDown() override {
        VideoShutdown();
        SetVideoPlayerHooks(VideoPlayerHooks());
        GetGrafico2DHooks().getVideoFrame = nullptr;
        GetGrafico2DHooks().endVideoFrame = nullptr;
        BinkSetClock(nullptr);
        BinkUseBackend(BINK_BACKEND_HEADLESS);
        RenderCoreTest::TearDown();
    }

    // Draws one frame as a quad over the whole virtual screen, presents it, and files the centre
    // pixel under the current video frame number. It is called by the test loop and also serves as
    // the player's own draw hook.
    void DrawFrame() {
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        cache->RestoreBackBuffer();
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0));
        int w = 0, h = 0;
        GetVirtualScreenSize(&w, &h);
        // A material drawn through the 2D shaders, as loaded records have.
        CMaterial material;
        material.flags |= 0x40;
        Draw2DRecord r;
        r.material = &material;
        r.shaderIndex = 1;
        r.absoluteSize = 1;
        r.aspectCorrection = 0;
        r.sizeX = float(w);
        r.sizeY = float(h);
        r.colour = 0xFFFFFFFFu;
        r.DrawQuad();
        // The batch is ended inside the scene and before Present(), so that the quad is part of
        // the frame read back below.
        EndVertexBatch();
        cache->EndScene();
        device->Present();
        const uint32_t* pixels = nullptr;
        uint32_t pw = 0, ph = 0;
        ASSERT_TRUE(device->GetPresentedFrame(&pw, &ph, &pixels));
        // Row times width plus column: for a 32 by 32 frame that is 16 * 32 + 16 = 528. The mask
        // drops alpha.
        seen[g_VideoPlayVars.PlayVideoFrame] = pixels[(ph / 2) * pw + pw / 2] & 0xFFFFFFu;
    }
};

} // namespace

TEST_F(VideoShaderGL, ClipFramesDrawnThroughTheVideoShaderShowTheirColours) {
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no ffmpeg program";
    if (!UseGL(32, 32))
        GTEST_SKIP() << "no OpenGL context";
    // Has to be on before anything is drawn, because DrawFrame() reads the presented frame back.
    device->SetKeepPresentedFrame(true);
    Restore();
    SetVirtualScreenSize(32, 32);

    ASSERT_EQ(std::system("mkdir -p bik"), 0);
    char hashed[64];
    VideoHashedName(hashed, sizeof(hashed), "Video/Colours.bik");
    std::string cmd = "ffmpeg -v error -y";
    for (uint32_t c : kColours) {
        char input[96];
        // 25 frames a second for 0.4 seconds gives ten frames of each colour.
        std::snprintf(input, sizeof(input), " -f lavfi -i color=c=0x%06X:s=64x48:r=25:d=0.4", c);
        cmd += input;
    }
    // The codec is lossless, so the colours shift only through the conversion to YUV and back,
    // which the tolerance has to cover.
    cmd += " -filter_complex \"[0:v][1:v][2:v]concat=n=3:v=1:a=0[v]\" -map \"[v]\" -c:v ffv1 -pix_fmt yuv420p"
           " -f matroska " +
           std::string(hashed) + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    BinkUseBackend(BINK_BACKEND_FFMPEG);
    g_now = 1;
    BinkSetClock(TestClock);
    g_VideoPlayVars = VideoPlayVars();
    VideoPlayerHooks hooks;
    hooks.device = [this] { return static_cast<IDirect3DDevice9*>(device); };
    // Waiting only moves the test clock on, so the player's pauses cost no real time.
    hooks.sleepMs = [](int ms) { g_now += uint64_t(ms) * 1000; };
    hooks.drawFrame = [this](float, float, float, float) { DrawFrame(); };
    SetVideoPlayerHooks(hooks);
    GetGrafico2DHooks().getVideoFrame = [](float rect[4], bool* second, bool* grayscale) {
        return VideoGetFrameInfo(rect, second, grayscale);
    };
    GetGrafico2DHooks().endVideoFrame = [] { VideoUnbindTextures(); };
    ASSERT_TRUE(VideoCreateTextures());
    ASSERT_TRUE(BinkStartAsyncThread(0, nullptr));

    ASSERT_EQ(VideoOpen("Video/Colours", "", false, false), VIDEO_PLAYING);
    // The pass limit ends the loop if the video never closes. Each pass adds 10 ms and a frame
    // lasts 40 ms, so a frame stays current for several passes and is not jumped over.
    for (int passes = 0; VideoIsOpen() && passes < 10000; ++passes) {
        int frame = g_VideoPlayVars.PlayVideoFrame;
        // These frames lie in the middle of each run of ten, away from the colour changes. The
        // lookup in seen stops a frame from being drawn again on later passes.
        if ((frame == 5 || frame == 15 || frame == 25) && !seen.count(frame))
            DrawFrame();
        VideoStep();
        g_now += 10000;
    }
    for (int frame : {5, 15, 25}) {
        ASSERT_TRUE(seen.count(frame)) << "frame " << frame;
        // Frames count from 1, so (5 - 1) / 10 = 0, (15 - 1) / 10 = 1 and (25 - 1) / 10 = 2 pick
        // the colours in order.
        uint32_t want = kColours[(frame - 1) / 10];
        EXPECT_TRUE(Near(seen[frame], want, 12)) << "frame " << frame << " read " << std::hex << seen[frame];
    }
}
