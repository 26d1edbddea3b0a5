// The movie queue, the skip keys and the "PlayVideo" command.
//
// The video player itself lives in the video layer; the queue only decides
// which movie is next, when a skip key may end one and what happens when the
// device is lost. The command's name comes from a setting that scripts and
// the console write, so it only ever reaches the player as a data name.
#include "Engine3d/Engine/MovieQueue.h"

#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/VideoDecoding.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/d3d9/Direct3D9Ex.h"
#include "platform/input/PlatformInput.h"
#include "platform/video/VideoPlayer.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

MovieQueueState g_queue;
bool g_hold = false;

MovieQueueHooks& H() {
    return GetMovieQueueHooks();
}

bool Call(bool (*f)(), bool fallback) {
    return f ? f() : fallback;
}

bool VideoOpenNow() {
    return H().videoOpen ? H().videoOpen() : VideoIsOpen();
}

void CloseVideo() {
    if (H().closeVideo)
        H().closeVideo();
    else
        VideoClose(false);
}

int Play(const char* name, bool wait, const char* prefix) {
    if (H().playByName)
        return H().playByName(name, wait, prefix);
    return PlayVideoFile(name, wait, false, prefix);
}

// Copies into a 260-character name, cut when longer.
void CopyName(char* out, const char* text) {
    size_t n = text ? strnlen(text, 259) : 0;
    if (n && out != text)
        std::memmove(out, text, n);
    out[n] = '\0';
}

// Puts the movie that was playing back at the head; the last entry falls off.
void RequeueCurrent() {
    MovieQueueState& q = g_queue;
    for (int i = kMovieQueueSize - 1; i > 0; --i) {
        CopyName(q.names[i], q.names[i - 1]);
        q.minimumTimes[i] = q.minimumTimes[i - 1];
    }
    CopyName(q.names[0], q.currentName);
    q.minimumTimes[0] = q.currentMinimumTime;
}

bool StartNext(uint32_t now) {
    MovieQueueState& q = g_queue;
    if (Call(H().deviceLost, false)) {
        if (!Call(H().handlingDeviceLost, false)) {
            if (H().handleDeviceLost)
                H().handleDeviceLost();
            else
                HandleDeviceLost();
        }
        q.waitingForDevice = true;
        q.moviePlaying = true;
        return true;
    }
    if (q.waitingForDevice) {
        if (H().clearPauseRequest)
            H().clearPauseRequest();
        StartVideoDecoding();
        q.waitingForDevice = false;
    }
    q.skipAllowedTime = now + uint32_t(q.minimumTimes[0] * 1000.0f);
    CopyName(q.currentName, q.names[0]);
    q.currentMinimumTime = q.minimumTimes[0];
    for (int i = 0; i < kMovieQueueSize - 1; ++i) {
        CopyName(q.names[i], q.names[i + 1]);
        q.minimumTimes[i] = q.minimumTimes[i + 1];
    }
    // The last place is emptied: keeping its old entry would play that movie twice.
    q.names[kMovieQueueSize - 1][0] = '\0';
    q.minimumTimes[kMovieQueueSize - 1] = 9999.0f;
    if (Play(q.currentName, false, nullptr) == VIDEO_NOT_PLAYED) {
        DebugPrintf("WARNING : movie not played: %s\n", q.currentName);
        q.currentName[0] = '\0';
    }
    q.moviePlaying = true;
    return true;
}

cSGvar* TextVar(const char* name) {
    cGvar* g = FindGvar(name);
    return g && g->GetType() == GVAR_TYPE_STRING ? static_cast<cSGvar*>(g) : nullptr;
}

} // namespace

MovieQueueState& GetMovieQueue() {
    return g_queue;
}

MovieQueueHooks& GetMovieQueueHooks() {
    static MovieQueueHooks hooks;
    return hooks;
}

bool& VideoHoldFlag() {
    return g_hold;
}

void ClearMovieQueue() {
    g_queue = MovieQueueState();
}

bool MovieQueueEmpty() {
    return g_queue.names[0][0] == '\0';
}

bool QueueMovie(const char* name, float minimumSeconds) {
    if (!name || !*name)
        return false;
    for (int i = 0; i < kMovieQueueSize; ++i) {
        if (g_queue.names[i][0])
            continue;
        if (std::strlen(name) >= sizeof(g_queue.names[i])) {
            DebugPrintf("WARNING : movie name too long: %s\n", name);
            return false;
        }
        CopyName(g_queue.names[i], name);
        g_queue.minimumTimes[i] = minimumSeconds;
        return true;
    }
    DebugPrintf("WARNING : movie queue full; not queued: %s\n", name);
    return false;
}

bool UpdateMovies(bool allowSkip) {
    MovieQueueState& q = g_queue;
    if (Call(H().deviceRestoring, false))
        return true;
    bool open = VideoOpenNow();
    // The log shows when the start-up waits on a movie and when it stopped.
    if (!open && q.moviePlaying && !q.waitingForDevice && q.currentName[0]) {
        DebugPrintf("movie ended: %s\n", q.currentName);
        q.currentName[0] = '\0';
    }
    if (!open && MovieQueueEmpty()) {
        q.moviePlaying = false;
        return false;
    }
    if (H().steamFrame)
        H().steamFrame();
    uint32_t now = LoadingMilliseconds();
    if (open) {
        if (allowSkip && int32_t(now - q.skipAllowedTime) > 0 && IsSkipKeyPressed()) {
            if (MovieQueueEmpty()) {
                CloseVideo();
                q.currentName[0] = '\0';
                q.moviePlaying = false;
                return false;
            }
            return StartNext(now);
        }
        // A movie frame is a presented frame of its own: asked for inside
        // another frame (a loading screen's step, a script preload or a lazy
        // build under a frame that has begun) it would begin a scene inside
        // the open one and end it early, so it waits for the next step. While
        // it draws, a file it reads counts as read inside a frame.
        if (EngineFrameDrawing()) {
            q.moviePlaying = true;
            return true;
        }
        EngineFrameDrawing() = true;
        if (H().renderFrame)
            H().renderFrame();
        else
            VideoRenderFrame();
        EngineFrameDrawing() = false;
        q.moviePlaying = true;
        if (Call(H().deviceLost, false)) {
            CloseVideo();
            RequeueCurrent();
        }
        return true;
    }
    return StartNext(now);
}

bool IsSkipKeyPressed() {
    bool pressed = PlatformIsKeyDown(0x1B) || PlatformIsKeyDown(0x20) || PlatformIsKeyDown(0x0D);
    for (int pad = 0; pad < PLATFORM_PAD_COUNT && !pressed; ++pad) {
        PlatformPadState state;
        if (PlatformGetPadState(pad, &state) && (state.buttons & (PLATFORM_PAD_START | PLATFORM_PAD_A)))
            pressed = true;
    }
    if (pressed && H().clearInputPresses)
        H().clearInputPresses();
    return pressed;
}

bool ProcessPlayVideoCommand(bool play) {
    cSGvar* command = TextVar("PlayVideo");
    cSGvar* last = TextVar("LastVideo");
    if (!command)
        return false;
    if (Call(H().deviceWasLost, false) && last && *last->GetValue())
        command->SetValue(std::string(last->GetValue()).c_str());
    std::string text = command->GetValue();
    if (text.empty())
        return false;
    if (!play)
        return true;
    VideoPlayVars& v = g_VideoPlayVars;
    char mode = text[0];
    bool prefixed = mode == '#' || mode == '$' || mode == '@' || mode == '&';
    std::string name = prefixed ? text.substr(1) : text;
    bool wait = mode == '&' || !prefixed;
    if (wait && GetRenderVars().R_DrawFrame == 0)
        return false;
    v.PlayVideoLoop = mode == '$' ? -1 : 0;
    v.PlayVideoSkippable = mode == '&' ? 0 : 1;
    if (mode == '@')
        g_hold = true;
    Play(name.c_str(), wait, nullptr);
    if (last && !last->IsReadOnly())
        last->SetValue(text.c_str());
    if (!command->IsReadOnly())
        command->SetValue("");
    v.PlayVideoSkippable = 1;
    return true;
}
