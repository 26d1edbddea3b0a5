// The movie player: one video at a time, decoded by the video layer into
// one-channel 8-bit device textures (Y, Cr, Cb and optionally A per buffer
// set) that the renderer's video shader draws.
//
// Videos are not stored under their names: each is "bik/%016llX.bik", the
// case-folded 64-bit FNV-1a hash of its data path ("Video/Legal.bik"), and
// a language folder beside the name ("Video/French/Legal.bik") is tried
// first. A video plays modally (VideoOpen with wait: a loop of its own until
// it ends, is skipped or the application quits) or is stepped by its caller.
// Sound tracks are mixed by the user's volumes and language; a ".MSEsub" side
// file shows subtitles and a ".MSErum" side file drives pad rumble.
//
// Everything the player needs of the renderer, the HUD, input and the
// application comes through the hook table the shell installs; an unset hook
// does nothing. The playback settings live in VideoPlayVars, whose
// configuration variables the render layer declares.
#pragma once

#include "platform/bink/Bink.h"

#include <cstdint>
#include <functional>

class IDirect3DDevice9;

// The playback settings (bound to the "PlayVideo..." configuration variables).
struct VideoPlayVars {
    int PlayVideos = 1;
    float PlayVideoRect[4] = {0, 0, 1, 1};
    int PlayVideoLoop = 0; // -1 loops for ever
    int PlayVideoPause = 0;
    int PlayVideoSkippable = 1;
    int PlayVideoFrame = 0;  // written by the player
    int PlayVideoFrames = 0; // written by the player
    float PlayVideoSubtitlePos[4] = {320, 400, 0, 0};
    int PlayVideoShowStats = 0;
    char PlayVideoForcedPath[260] = {};
    float PlayVideoVolume = 0.7f;
    int PlayVideo51Audio = 0;
    int EngineSequences = 0;
};
extern VideoPlayVars g_VideoPlayVars;

struct VideoPlayerHooks {
    // renderer
    std::function<IDirect3DDevice9*()> device;
    std::function<bool()> handleDeviceLost; // true when the device can be drawn with
    std::function<bool()> isLostDevice;
    std::function<void(int* width, int* height)> screenSize;
    // Starts a presented video frame: frame counter, scene, back buffer,
    // render core frame, full viewport, plain states, cleared target.
    std::function<void()> beginFrame;
    // The 2D video shader's quad over the pixel rectangle, texture (0,0)-(1,1).
    std::function<void(float x0, float y0, float x1, float y1)> drawFrame;
    std::function<void()> endFrame; // render core frame end, scene end, present
    std::function<void()> prepareForMovie;
    std::function<void()> resetRenderState; // and VSync again
    std::function<void(float x, float y, const char* text)> debugText;
    std::function<void(float x, float y, float width, float height, uint32_t colour)> debugBar;
    std::function<void*()> createSubtitleBackdrop;
    std::function<void(void*)> releaseSubtitleBackdrop;
    // HUD
    std::function<void(const char* key)> appendSubtitleText;
    std::function<void(float x, float y, void* backdrop)> drawBigMessage;
    // input
    std::function<void(float left, float right)> rumble;
    std::function<bool()> skipKeyDown;
    // application
    std::function<bool()> quitting;
    std::function<bool()> paused;
    std::function<bool()> musicSuppressed;
    std::function<bool()> loadingScreenBusy; // mode 4 or the loading screen active
    std::function<void()> pumpMessages;
    std::function<void()> steamFrame;
    std::function<void(int ms)> sleepMs;
    // sound: decoded samples of the tracks
    BinkSoundSink soundSink = nullptr;
};
void SetVideoPlayerHooks(const VideoPlayerHooks& hooks);
VideoPlayerHooks& GetVideoPlayerHooks();

enum { VIDEO_NOT_PLAYED = 0, VIDEO_PLAYING = 1, VIDEO_PLAYED = 2 };

// The hashed file of a data path: "bik/%016llX.bik".
void VideoHashedName(char* out, int size, const char* path);
bool FindBinkFile(const char* name, const char* prefix);
int VideoOpen(const char* name, const char* prefix, bool wait, bool singleFrame);
bool VideoStep();
bool VideoRenderFrame();
// uv: left, top, right, bottom. Binds the current frame's textures.
bool VideoGetFrameInfo(float uv[4], bool* hasAlpha, bool* grayscale);
bool VideoUnbindTextures();
void VideoDrawStats();
bool VideoIsOpen();
void VideoClose(bool afterWait);
void VideoShutdown();

// Start-up: the default frame-buffer settings, the decode textures on the
// hooked device (none without one: the layer keeps its own planes).
void VideoDefaultSettings(BINKFRAMEBUFFERS* settings);
bool VideoCreateTextures();
void VideoReleaseTextures();
BINKFRAMEBUFFERS& VideoFrameBufferSettings();

// What tests and the statistics read.
HBINK VideoHandle();
const char* VideoPath();
uint32_t VideoGotoFrame();
// The plane texture of a buffer set: 0 Y, 1 Cr, 2 Cb, 3 A (null when none).
class IDirect3DTexture9;
IDirect3DTexture9* VideoPlaneTexture(int set, int plane);
