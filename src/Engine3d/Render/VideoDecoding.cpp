// The video decoding service and the playback settings (see VideoDecoding.h).
#include "Engine3d/Render/VideoDecoding.h"

#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/bink/Bink.h"
#include "platform/video/VideoPlayer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Connects the render core to the movie player: it registers the playback settings, starts and
// stops decoding, and passes play, step and frame queries on. StartVideoDecoding sets the started
// flag and makes the textures and the decoding thread; StopVideoDecoding clears the flag and takes
// them down again. Between the two, PlayVideoFile turns a name into a localized path and opens it,
// while the frame calls reach the player only if the flag is set. The settings live in one shared
// structure, so a console change is seen by the next code that reads it.
VideoPlayVars& V = g_VideoPlayVars;
bool g_started = false;

std::string ForcedPathGet() {
    return g_VideoPlayVars.PlayVideoForcedPath;
}

// Overlong text is cut to fit the array, terminator included, and null clears the path; the answer
// is true in either case.
bool ForcedPathSet(const char* text) {
    char* out = g_VideoPlayVars.PlayVideoForcedPath;
    std::snprintf(out, sizeof(g_VideoPlayVars.PlayVideoForcedPath), "%s", text ? text : "");
    return true;
}

// The layer's allocations are aligned to 32 bytes.
void* AlignedAllocate(size_t size) {
    void* p = nullptr;
    // An empty request asks for 1 byte, since posix_memalign may answer null for size 0. The block
    // can be released with free, which StartVideoDecoding installs as the matching release
    // function.
    return posix_memalign(&p, 32, size ? size : 1) == 0 ? p : nullptr;
}

// The type is checked before the cast, so a missing or non-string setting falls back to English.
std::string LanguageFolder() {
    cGvar* g = FindGvar("SelectedLanguage");
    if (g && g->GetType() == GVAR_TYPE_STRING)
        return static_cast<cSGvar*>(g)->GetValue();
    return "English";
}

} // namespace

cIGvar PlayVideosGvar("PlayVideos", &V.PlayVideos, GV_COMMAND, "Play Videos (0/1)");
cVGvar PlayVideoRectGvar("PlayVideoRect", V.PlayVideoRect, 0, "Play Video Rectangle");
cIGvar PlayVideoLoopGvar("PlayVideoLoop", &V.PlayVideoLoop, 0, "Play Video Loop Counter (0...N) (-1=infinite)");
cIGvar PlayVideoPauseGvar("PlayVideoPause", &V.PlayVideoPause, 0, "Play Video Pause (0/1)");
cIGvar PlayVideoSkippableGvar("PlayVideoSkippable", &V.PlayVideoSkippable, 0, "Play Video Skippable (0/1)");
cIGvar PlayVideoFrameGvar("PlayVideoFrame", &V.PlayVideoFrame, GV_READONLY, "Play Video Actual Frame (0)");
cIGvar PlayVideoFramesGvar("PlayVideoFrames", &V.PlayVideoFrames, GV_READONLY, "Play Video Actual Frame Count (0)");
cVGvar PlayVideoSubtitlePosGvar("PlayVideoSubtitlePos", V.PlayVideoSubtitlePos, 0, "Video Subtitle Position");
cIGvar PlayVideoShowStatsGvar("PlayVideoShowStats", &V.PlayVideoShowStats, 0, "Video stats display");
cSGvar PlayVideoForcedPathGvar("PlayVideoForcedPath", "", ForcedPathGet, ForcedPathSet, 0, "Play Video Forced Path");
cFGvar PlayVideoVolumeGvar("PlayVideoVolume", &V.PlayVideoVolume, 0, "Play Video volume");
// Takes the volume setting by name, so it must stay defined after it: objects in one source file
// are constructed in the order written.
GvarRange PlayVideoVolumeRange(PlayVideoVolumeGvar, 0.0f, 1.0f);
cIGvar PlayVideo51AudioGvar("PlayVideo51Audio", &V.PlayVideo51Audio, 0, "Play Video 51 Audio");
cIGvar EngineSequencesGvar("EngineSequences", &V.EngineSequences, 0, "Engine sequences (0/1)");

bool StartVideoDecoding() {
    // With videos switched off nothing is created and the flag stays false, yet the answer is
    // success; a second start is likewise a successful no-op.
    if (V.PlayVideos == 0 || g_started)
        return true;
    g_started = true;
    VideoDefaultSettings(&VideoFrameBufferSettings());
    BinkSetMemory(AlignedAllocate, std::free);
    // The flag stays set on failure so that a stop releases what exists.
    if (!VideoCreateTextures())
        return false;
    return BinkStartAsyncThread(0, nullptr);
}

bool StopVideoDecoding() {
    if (!g_started) {
        // The FFmpeg preload runs whether or not videos play.
        BinkShutdown();
        return true;
    }
    // The video is closed and the layer shut down before the textures go, so that no decoding is
    // left that could still use them.
    g_started = false;
    VideoClose(false);
    BinkShutdown();
    VideoReleaseTextures();
    VideoFrameBufferSettings().TotalFrames = 0;
    return true;
}

bool VideoDecodingStarted() {
    return g_started;
}

int PlayVideoFile(const char* name, bool wait, bool singleFrame, const char* prefix) {
    if (V.PlayVideos == 0)
        return 1;
    if (!name)
        return 0;
    std::string rest = name;
    // Splitting at the last bar keeps the play order: "a|b| c" first plays "a|b" through the
    // recursion, then "c" with its leading blank removed. Only the last video's result is
    // returned.
    size_t bar = rest.rfind('|');
    if (bar != std::string::npos) {
        PlayVideoFile(rest.substr(0, bar).c_str(), wait, singleFrame, prefix);
        rest = rest.substr(bar + 1);
        size_t first = rest.find_first_not_of(' ');
        rest = first == std::string::npos ? std::string() : rest.substr(first);
    }
    char templ[300], localized[260];
    std::snprintf(templ, sizeof(templ), "&U&D%s/&N&E", LanguageFolder().c_str());
    ExpandFileNameTemplate(localized, rest.c_str(), templ, int(sizeof(localized)));
    int result = VideoOpen(localized, prefix, wait, singleFrame);
    // Only the not-played answer leads to a second try with the name as given; other results of
    // the localized open are final.
    if (result == VIDEO_NOT_PLAYED)
        result = VideoOpen(rest.c_str(), prefix, wait, singleFrame);
    return result;
}

void StopVideoIfStarted() {
    if (g_started)
        VideoStep();
}

bool SkipVideo() {
    return g_started && VideoUnbindTextures();
}

bool NextVideoFrame() {
    return g_started && VideoStep();
}

bool GetVideoFrameInfo(float position[2], float size[2], bool* hasAlpha, bool* grayscale) {
    float uv[4];
    bool alpha = false, gray = false;
    // Reads into locals first, so on failure the caller's outputs keep their old values.
    if (!g_started || !VideoGetFrameInfo(uv, &alpha, &gray))
        return false;
    if (position) {
        position[0] = uv[0];
        position[1] = uv[1];
    }
    if (size) {
        size[0] = uv[2];
        size[1] = uv[3];
    }
    if (hasAlpha)
        *hasAlpha = alpha;
    if (grayscale)
        *grayscale = gray;
    return true;
}
