// The movie player (see VideoPlayer.h): opening by hashed name, the sound
// tracks and their volumes, the play loop and its decode step, the drawn
// frame with subtitles and rumble, and the statistics overlay.
//
// Decode textures: per buffer set one L8 texture per allocated plane, at the
// largest plane size; a video decodes into their top-left corner. The sets
// alternate: the layer decodes into one while the other is drawn, so a set
// stays locked only while the layer may write it and is unlocked (uploaded)
// when it is bound for drawing.
#include "platform/video/VideoPlayer.h"

#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/TextHelpers.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/d3d9/D3D9.h"
#include "platform/video/VideoSideFiles.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

// Plays one movie at a time: its name is hashed into a file name, the file is opened through the
// Bink library, and frames are decoded into locked textures that are unlocked before drawing. A
// waiting open runs the whole loop itself; otherwise VideoStep or VideoRenderFrame must be called
// repeatedly, and the next frame decodes asynchronously between calls. g_state holds the open
// movie, while g_VideoPlayVars carries the caller's options and the reported position. Device,
// input and drawing are reached through the hooks, so these must be set before an open. The
// textures are created separately and outlive a movie.
VideoPlayVars g_VideoPlayVars;

namespace {

// The largest planes a movie may need; chroma is half of luma in both directions. SettingsFit
// refuses anything bigger, and VideoGetFrameInfo scales its coordinates by the chroma sizes.
constexpr uint32_t kMaxLumaWidth = 1920;
constexpr uint32_t kMaxLumaHeight = 1088;
constexpr uint32_t kMaxChromaWidth = 960;
constexpr uint32_t kMaxChromaHeight = 544;
constexpr uint32_t kOpenFlags = 0x1004400;
constexpr uint32_t kOpenFlagsLooping = 0x1204480;
constexpr uint64_t kReadBufferBytes = 0x180000;
// How long an open waits for a lost device before it gives up.
constexpr int kDeviceWaitMs = 5000;
constexpr int kDeviceWaitStepMs = 20;

// Function hooks may be left empty: each call in the player tests its hook first and otherwise
// skips the step or uses a default.
VideoPlayerHooks g_hooks;

// VideoClose clears the handle, the path and the side lists, but gotoFrame survives a close on a
// lost device, and the textures stay until VideoReleaseTextures. currentSubtitle and currentRumble
// index their lists; -1 means there is no entry to show.
struct PlayerState {
    HBINK bink = nullptr;
    uint32_t openFlags = 0;
    char path[260] = {};
    BINKFRAMEBUFFERS settings;
    // Set once any texture of the set is locked. It lets UnlockSet be called repeatedly without
    // unlocking twice.
    bool setLocked[BINK_MAX_FRAME_BUFFERS] = {};
    uint32_t gotoFrame = 0;
    bool singleFrame = false;
    bool paused = false;
    bool fullLevelAudio = false;
    bool musicSuppressed = false;
    std::vector<VideoSubtitle> subtitles;
    int currentSubtitle = -1;
    void* subtitleBackdrop = nullptr;
    std::vector<VideoRumble> rumble;
    int currentRumble = -1;
    uint32_t languageTrack = 10;
    // The decode textures: [set][Y, Cr, Cb, A].
    IDirect3DTexture9* textures[BINK_MAX_FRAME_BUFFERS][4] = {};
    IDirect3DDevice9* textureDevice = nullptr;
};
PlayerState g_state;

// ---- settings of other subsystems, read by name ----

int IntVar(const char* name, int fallback) {
    cGvar* g = FindGvar(name);
    // An unknown name is mapped to GVAR_TYPE_NONE, so it ends in the default case and g is not
    // dereferenced. A float value is cut toward zero: 2.9 reads as 2.
    switch (g ? g->GetType() : GVAR_TYPE_NONE) {
    case GVAR_TYPE_INT:
        return static_cast<cIGvar*>(g)->GetValue();
    case GVAR_TYPE_BOOL:
        return static_cast<cBGvar*>(g)->GetValue() ? 1 : 0;
    case GVAR_TYPE_FLOAT:
        return int(static_cast<cFGvar*>(g)->GetValue());
    default:
        return fallback;
    }
}

// Takes int and float variables; a bool variable yields the fallback here, unlike in IntVar.
float FloatVar(const char* name, float fallback) {
    cGvar* g = FindGvar(name);
    switch (g ? g->GetType() : GVAR_TYPE_NONE) {
    case GVAR_TYPE_INT:
        return float(static_cast<cIGvar*>(g)->GetValue());
    case GVAR_TYPE_FLOAT:
        return static_cast<cFGvar*>(g)->GetValue();
    default:
        return fallback;
    }
}

std::string TextVar(const char* name, const char* fallback) {
    cGvar* g = FindGvar(name);
    if (g && g->GetType() == GVAR_TYPE_STRING)
        return static_cast<cSGvar*>(g)->GetValue();
    return fallback;
}

bool Quitting() {
    return g_hooks.quitting && g_hooks.quitting();
}

void SleepMs(int ms) {
    if (g_hooks.sleepMs)
        g_hooks.sleepMs(ms);
}

// Without the hook the device counts as usable, so opening does not wait.
bool DeviceUsable() {
    return !g_hooks.handleDeviceLost || g_hooks.handleDeviceLost();
}

bool SkipKeyDown() {
    return g_hooks.skipKeyDown && g_hooks.skipKeyDown();
}

// Waits in 20 ms steps, at most `ms`, while the skip key is held.
void WaitSkipKeyRelease(int ms) {
    // Time is counted in steps, not measured: 1000 ms means at most 50 polls, even when no sleep
    // hook is set.
    for (int waited = 0; waited < ms && SkipKeyDown(); waited += 20)
        SleepMs(20);
}

// ---- textures ----

IDirect3DTexture9*& Texture(int set, int plane) {
    return g_state.textures[set][plane];
}

// Index 0 to 3 is Y, Cr, Cb, A, the same order as the second index of the texture table; any other
// index ends up at the alpha plane.
BINKPLANE& Plane(BINKFRAMEPLANESET& s, int plane) {
    switch (plane) {
    case 0:
        return s.YPlane;
    case 1:
        return s.cRPlane;
    case 2:
        return s.cBPlane;
    default:
        return s.APlane;
    }
}

void UnlockSet(int set) {
    if (!g_state.setLocked[set])
        return;
    for (int p = 0; p < 4; ++p)
        if (IDirect3DTexture9* t = Texture(set, p))
            t->UnlockRect(0);
    g_state.setLocked[set] = false;
}

void UnlockAll() {
    for (int s = 0; s < BINK_MAX_FRAME_BUFFERS; ++s)
        UnlockSet(s);
}

// Unlocks (uploads) what the layer wrote and locks the set it writes next,
// its pointers and pitches going into the settings. The set on screen stays
// unlocked, so binding it uploads nothing.
bool LockForBink() {
    UnlockAll();
    BINKFRAMEBUFFERS& b = g_state.settings;
    int sets = b.TotalFrames < BINK_MAX_FRAME_BUFFERS ? b.TotalFrames : BINK_MAX_FRAME_BUFFERS;
    if (sets <= 0)
        return false;
    // With two sets and FrameNum 0, set 1 is locked and set 0 stays free for drawing; with
    // FrameNum 1 it is the other way round.
    int next = int((b.FrameNum + 1) % uint32_t(sets));
    bool any = false;
    for (int s = 0; s < sets; ++s) {
        for (int p = 0; p < 4; ++p) {
            BINKPLANE& plane = Plane(b.Frames[s], p);
            IDirect3DTexture9* t = Texture(s, p);
            // Cleared for all planes of the sets in use before any lock, because UnlockAll has
            // just made the old pointers invalid. A plane that is skipped or fails to lock keeps
            // null.
            plane.Buffer = nullptr;
            plane.BufferPitch = 0;
            if (s != next || !plane.Allocate || !t)
                continue;
            // Only the video's part of the plane: less to send up.
            bool luma = p == 0 || p == 3;
            // Alpha shares the luma size, Cr and Cb the chroma size. If either dimension is zero,
            // no rectangle is passed and the whole texture is locked.
            D3DRECT area{0, 0, int32_t(luma ? b.YABufferWidth : b.cRcBBufferWidth),
                         int32_t(luma ? b.YABufferHeight : b.cRcBBufferHeight)};
            D3DLOCKED_RECT locked;
            if (FAILED(t->LockRect(0, &locked, area.x2 > 0 && area.y2 > 0 ? &area : nullptr, 0))) {
                DebugPrintf("WARNING : video texture did not lock\n");
                continue;
            }
            plane.Buffer = locked.pBits;
            plane.BufferPitch = uint32_t(locked.Pitch);
            g_state.setLocked[s] = true;
            any = true;
        }
    }
    // False means that no plane was locked; OpenBinkVideo then registers no buffers at all.
    return any;
}

// Level 1.0 becomes 32768, so 0.7 gives 22937 and the limit of 2.0 gives 65536. The first test is
// written as a negation so that NaN also turns into 0.
void SetVolume(uint32_t track, float level) {
    // The levels are settings: kept to what the layer takes (twice full at most).
    if (!(level > 0.0f))
        level = 0.0f;
    if (level > 2.0f)
        level = 2.0f;
    if (g_state.bink)
        BinkSetVolume(g_state.bink, track, int32_t(level * 32768.0f));
}

// Multiplies the movie volume by a share of the track and, from track 100 on, by the player's own
// volume setting. With PlayVideoVolume 1 and SoundMainVolume 0.5, track 100 gets 0.35, or 0.5 with
// full-level audio. Track 2 is silent without full-level audio.
float TrackLevel(uint32_t track) {
    const VideoPlayVars& v = g_VideoPlayVars;
    bool full = g_state.fullLevelAudio;
    switch (track) {
    case 0:
        return v.PlayVideoVolume * 1.0f;
    case 1:
    case 3:
        return v.PlayVideoVolume * (full ? 1.0f : 0.7f);
    case 2:
        return v.PlayVideoVolume * (full ? 1.0f : 0.0f);
    case 100:
        return v.PlayVideoVolume * (full ? 1.0f : 0.7f) * FloatVar("SoundMainVolume", 1.0f);
    case 101:
        return v.PlayVideoVolume * (full ? 1.0f : 0.5f) * FloatVar("SoundMainVolume", 1.0f);
    case 103:
        // Suppression can change while the movie runs; PlayLoop then asks for this level again.
        if (IntVar("NoHUD", 0) != 0 || g_state.musicSuppressed)
            return 0.0f;
        return v.PlayVideoVolume * FloatVar("MusicMainVolume", 1.0f);
    default: // 102 and the language track
        return v.PlayVideoVolume * FloatVar("VoiceMainVolume", 1.0f);
    }
}

// Adds 102 to the language's base number: French gives 132, and a name outside the table, English
// included, gives 112. Case is ignored.
uint32_t LanguageTrack() {
    std::string language = TextVar("SelectedLanguage", "English");
    static const struct {
        const char* name;
        uint32_t track;
    } kLanguages[] = {{"Spanish", 20}, {"French", 30}, {"German", 40}, {"Italian", 50}};
    for (const auto& l : kLanguages)
        if (strcasecmp(language.c_str(), l.name) == 0)
            return l.track + 102;
    return 10 + 102;
}

// ---- side files ----

void ReadSideFile(const char* source, const char* templ, bool subtitles) {
    char name[260];
    ExpandFileNameTemplate(name, source, templ, int(sizeof(name)));
    // A movie without this side file is normal; its list then simply stays as it was.
    if (FileAccess(name, 0, true) != 0)
        return;
    cStdFile* file = StdFileOpen(name, "rb");
    if (!file)
        return;
    // The lambda borrows the open file, so it must not be used after the close below.
    VideoLineSource gets = [file](char* buffer, int size) { return StdFileGets(buffer, size, file); };
    if (subtitles)
        ReadVideoSubtitles(gets, &g_state.subtitles);
    else
        ReadVideoRumble(gets, &g_state.rumble);
    StdFileClose(file);
}

// The indices are reset together with the lists, because RenderVideoFrame uses an index as soon as
// it is not negative.
void FreeSideLists() {
    g_state.subtitles.clear();
    g_state.rumble.clear();
    g_state.currentSubtitle = -1;
    g_state.currentRumble = -1;
    if (g_state.subtitleBackdrop && g_hooks.releaseSubtitleBackdrop)
        g_hooks.releaseSubtitleBackdrop(g_state.subtitleBackdrop);
    g_state.subtitleBackdrop = nullptr;
}

// ---- decoding ----

bool DecodeVideoFrame(HBINK bink, bool wait, bool stop) {
    // A zero answer is not treated as a failure: returning true keeps the movie open, and a later
    // pass tries again.
    if (!wait && !BinkDoFrameAsyncWait(bink, -1))
        return true;
    // A waiting movie locks and decodes its frame here. Otherwise the frame was decoded since the
    // last pass, and its textures only need unlocking before they can be drawn.
    if (wait) {
        LockForBink();
        BinkDoFrame(bink);
    } else {
        UnlockAll(); // the finished frame goes up
    }
    // Frames that are too late are still decoded one by one, just not drawn. A pending gotoFrame
    // switches this off, as the position is about to jump anyway.
    while (BinkShouldSkip(bink) && g_state.gotoFrame == 0) {
        BinkNextFrame(bink);
        LockForBink();
        if (wait) {
            BinkDoFrame(bink);
        } else {
            if (!BinkDoFrameAsync(bink, 0, 1))
                return false;
            // Collected at once, since the next round locks again and must not unlock textures
            // that are still being written.
            BinkDoFrameAsyncWait(bink, -1);
        }
    }
    if (bink->ReadError)
        return false;
    // Frames count from 1, so with 100 frames the numbers 1 to 99 move on and 100 takes the
    // end-of-movie branch.
    if (bink->FrameNum < bink->Frames) {
        if (g_state.gotoFrame) {
            // Jumps to the position kept from a lost device, and only once: the zero afterwards
            // lets normal stepping and late-frame skipping resume.
            BinkGoto(bink, g_state.gotoFrame, 0);
            g_state.gotoFrame = 0;
        } else if (!stop) {
            BinkNextFrame(bink);
        }
    } else {
        // A reference, so the caller's counter really goes down. A count of 2 rewinds twice,
        // showing the movie three times, and the next end finds 0 and stops. A negative count is
        // never lowered and loops without end.
        int& loop = g_VideoPlayVars.PlayVideoLoop;
        if (loop == 0)
            return false;
        BinkGoto(bink, 1, 0);
        if (loop > 0)
            --loop;
        if (loop != 0)
            BinkSetWillLoop(bink, 1);
    }
    if (bink->ReadError)
        return false;
    // Starts the decode that the next pass collects. The lock must come first, because the layer
    // writes through the pointers it fills in. With stop set, no further frame is wanted.
    if (!wait && !stop) {
        LockForBink();
        if (!BinkDoFrameAsync(bink, 0, 1))
            return false;
    }
    return true;
}

void RenderVideoFrame(bool present, bool skipPicture);

// One pass (or, with wait, the whole loop). Answers VIDEO_PLAYED when the
// video ended, VIDEO_PLAYING when it goes on (or the application quits).
int PlayLoop(bool wait) {
    HBINK bink = g_state.bink;
    bool skipped = false;
    // A key still held from before would skip the movie at once, so it gets up to a second to be
    // released.
    if (wait)
        WaitSkipKeyRelease(1000);
    for (;;) {
        // Remembered rather than acted on at once: the loop ends when the next frame is due, and a
        // short tap between two frames is not lost.
        if (wait && g_VideoPlayVars.PlayVideoSkippable && SkipKeyDown())
            skipped = true;
        if (g_hooks.loadingScreenBusy && g_hooks.loadingScreenBusy() && g_hooks.pumpMessages)
            g_hooks.pumpMessages();
        if (g_hooks.steamFrame)
            g_hooks.steamFrame();
        bool suppressed = g_hooks.musicSuppressed && g_hooks.musicSuppressed();
        // Only a change is passed on. With NoHUD set, track 103 was not selected at open and its
        // volume stays at 0.
        if (suppressed != g_state.musicSuppressed) {
            g_state.musicSuppressed = suppressed;
            if (IntVar("NoHUD", 0) == 0)
                SetVolume(103, TrackLevel(103));
        }
        // Either source can hold the movie, and both must let go before it resumes; the layer is
        // told only when the combined state changes.
        bool paused = (g_hooks.paused && g_hooks.paused()) || g_VideoPlayVars.PlayVideoPause != 0;
        if (paused != g_state.paused) {
            g_state.paused = paused;
            BinkPause(bink, paused ? 1 : 0);
        }
        // Zero means that the next frame is due; otherwise this pass does only the upkeep above.
        if (!BinkWait(bink)) {
            bool ok = DecodeVideoFrame(bink, wait, g_state.singleFrame || skipped);
            if (!ok || g_state.singleFrame || skipped) {
                if (wait) {
                    if (!Quitting()) {
                        // The loop leaves before the regular draw below, so the final frame is
                        // drawn here.
                        RenderVideoFrame(true, false);
                        WaitSkipKeyRelease(1000);
                    }
                } else {
                    // This clears g_state.bink, so callers must look at it again after
                    // PlayLoop(false).
                    VideoClose(false);
                }
                return VIDEO_PLAYED;
            }
            // This number selects the subtitle and rumble entries, and it becomes the resume
            // position if the device is lost.
            g_VideoPlayVars.PlayVideoFrame = int(bink->LastFrameNum);
            if (wait)
                RenderVideoFrame(true, false);
        }
        if (!wait)
            return VIDEO_PLAYING;
        SleepMs(1);
        if (Quitting())
            return VIDEO_PLAYING;
    }
}

// Counts and sizes may be smaller than what is there, but the planes in use must match exactly.
// The double negation compares zero against nonzero, not the values. As the defaults have no alpha
// plane, a movie that needs one is refused.
bool SettingsFit(const BINKFRAMEBUFFERS& need, const BINKFRAMEBUFFERS& have) {
    if (need.TotalFrames > have.TotalFrames || need.YABufferWidth > have.YABufferWidth ||
        need.YABufferHeight > have.YABufferHeight || need.cRcBBufferWidth > have.cRcBBufferWidth ||
        need.cRcBBufferHeight > have.cRcBBufferHeight)
        return false;
    for (int s = 0; s < need.TotalFrames && s < BINK_MAX_FRAME_BUFFERS; ++s) {
        const BINKFRAMEPLANESET& a = need.Frames[s];
        const BINKFRAMEPLANESET& b = have.Frames[s];
        if (!a.YPlane.Allocate != !b.YPlane.Allocate || !a.cRPlane.Allocate != !b.cRPlane.Allocate ||
            !a.cBPlane.Allocate != !b.cBPlane.Allocate || !a.APlane.Allocate != !b.APlane.Allocate)
            return false;
    }
    return true;
}

bool OpenBinkVideo(const char* path, bool wait) {
    // The device must be usable; a lost one is waited for, but not for ever.
    for (int waited = 0; !DeviceUsable(); waited += kDeviceWaitStepMs) {
        // The device is polled every 20 ms, so this gives up after 250 sleeps.
        if (Quitting() || waited >= kDeviceWaitMs) {
            DebugPrintf("WARNING : video \"%s\" not played: the render device stayed lost\n", path);
            return false;
        }
        if (g_hooks.pumpMessages)
            g_hooks.pumpMessages();
        SleepMs(kDeviceWaitStepMs);
    }
    // Sound system, track list and read size are set ahead of BinkOpen, because the library
    // applies them to the movie it opens next.
    BinkSetSoundSystem(g_hooks.soundSink, nullptr);

    g_state.languageTrack = LanguageTrack();
    // Seven fixed tracks, the music track unless NoHUD is set, and the language track: nine at
    // most, which fills the array.
    uint32_t tracks[9];
    uint32_t count = 0;
    for (uint32_t t : {0u, 1u, 2u, 3u, 100u, 101u, 102u})
        tracks[count++] = t;
    bool noHud = IntVar("NoHUD", 0) != 0;
    if (!noHud)
        tracks[count++] = 103;
    tracks[count++] = g_state.languageTrack;
    BinkSetSoundTrack(count, tracks);
    BinkSetIOSize(kReadBufferBytes);

    const VideoPlayVars& vars = g_VideoPlayVars;
    char dataPath[600];
    if (vars.PlayVideoForcedPath[0])
        std::snprintf(dataPath, sizeof(dataPath), "%s%s", vars.PlayVideoForcedPath, path);
    else
        CopyDataPath(dataPath, path);
    VideoHashedName(g_state.path, int(sizeof(g_state.path)), dataPath);
    char disk[1024];
    // When no disk path can be resolved, the hashed name itself goes to BinkOpen.
    const char* openPath = ResolveDiskPath(g_state.path, disk, int(sizeof(disk))) ? disk : g_state.path;

    HBINK bink = BinkOpen(openPath, vars.PlayVideoLoop != 0 ? kOpenFlagsLooping : kOpenFlags);
    if (!bink) {
        g_state.openFlags = 0;
        g_state.path[0] = 0;
        return false;
    }
    g_state.bink = bink;
    g_state.openFlags = bink->OpenFlags;

    // The fit is tested against the largest layout, since the sizes left by the previous movie may
    // be smaller.
    VideoDefaultSettings(&g_state.settings);
    BINKFRAMEBUFFERS need;
    BinkGetFrameBuffersInfo(bink, &need);
    if (!SettingsFit(need, g_state.settings)) {
        DebugPrintf("WARNING : video \"%s\" (%ux%u) does not fit the video planes\n", path, bink->Width, bink->Height);
        BinkClose(bink);
        g_state.bink = nullptr;
        g_state.openFlags = 0;
        g_state.path[0] = 0;
        return false;
    }
    // From here on the settings describe this movie, while the textures keep their full size;
    // LockForBink takes its rectangle from these numbers. FrameNum 0 makes set 1 the first to be
    // written.
    g_state.settings.TotalFrames = need.TotalFrames;
    g_state.settings.YABufferWidth = need.YABufferWidth;
    g_state.settings.YABufferHeight = need.YABufferHeight;
    g_state.settings.cRcBBufferWidth = need.cRcBBufferWidth;
    g_state.settings.cRcBBufferHeight = need.cRcBBufferHeight;
    g_state.settings.FrameNum = 0;
    // Without decode textures the layer decodes into planes of its own.
    BinkRegisterFrameBuffers(bink, LockForBink() ? &g_state.settings : nullptr);

    // Has to follow the open, because SetVolume does nothing without a movie handle.
    for (uint32_t i = 0; i < count; ++i)
        SetVolume(tracks[i], TrackLevel(tracks[i]));
    if (noHud)
        SetVolume(103, 0.0f);

    // A waiting movie decodes inside its own loop. Only the other mode needs a decode under way
    // now, for the first pass to collect; if it cannot start, the movie is closed again.
    if (wait) {
        if (g_hooks.prepareForMovie)
            g_hooks.prepareForMovie();
    } else if (!BinkDoFrameAsync(bink, 0, 1)) {
        VideoClose(false);
        return false;
    }

    // Looping movies and those stepped by the caller play without subtitles and rumble; their
    // indices stay at -1.
    if (vars.PlayVideoLoop == 0 && wait) {
        FreeSideLists();
        ReadSideFile(path, "&U&D&N.MSEsub", true);
        ReadSideFile(path, "&U&D&N.MSErum", false);
        if (!g_state.subtitles.empty()) {
            // The first text is handed over ahead of time; RenderVideoFrame shows it once the
            // movie reaches its frame range.
            g_state.currentSubtitle = 0;
            if (g_hooks.appendSubtitleText)
                g_hooks.appendSubtitleText(g_state.subtitles[0].key);
        }
        if (!g_state.rumble.empty())
            g_state.currentRumble = 0;
        if (g_hooks.createSubtitleBackdrop)
            g_state.subtitleBackdrop = g_hooks.createSubtitleBackdrop();
    }

    // Reports the resume frame right away, although the jump itself happens in DecodeVideoFrame.
    g_VideoPlayVars.PlayVideoFrame = g_state.gotoFrame ? int(g_state.gotoFrame) : 1;
    g_VideoPlayVars.PlayVideoFrames = int(bink->Frames);
    if (!wait)
        PlayLoop(false);
    return true;
}

// The screen rectangle of the picture, letterboxed on wide multi-screen set-ups.
void ScreenRectangle(float r[4]) {
    int w = 1280, h = 720;
    if (g_hooks.screenSize)
        g_hooks.screenSize(&w, &h);
    const float* f = g_VideoPlayVars.PlayVideoRect;
    // PlayVideoRect holds left, top, right and bottom as fractions of the screen: 0, 0, 1, 1 on
    // 1280x720 covers all of it.
    r[0] = f[0] * float(w);
    r[1] = f[1] * float(h);
    r[2] = f[2] * float(w);
    r[3] = f[3] * float(h);
    const BINKFRAMEBUFFERS& s = g_state.settings;
    if (IntVar("IsEyefinity", 0) && s.YABufferWidth && s.YABufferHeight) {
        // k is the camera's aspect ratio over the picture's. On a 3840 wide area with a 48:9
        // camera and a 16:9 picture, k is 3: the width shrinks to 1280, with 1280 left free on
        // either side. Below 1 the height shrinks instead, so k of 0.5 halves it.
        float k = FloatVar("CameraAspectRatio", 16.0f / 9.0f) / (float(s.YABufferWidth) / float(s.YABufferHeight));
        float rw = r[2] - r[0], rh = r[3] - r[1];
        if (k > 1.0f) {
            float d = (rw - rw / k) / 2;
            r[0] += d;
            r[2] -= d;
        } else if (k < 1.0f) {
            float d = (rh - k * rh) / 2;
            r[1] += d;
            r[3] -= d;
        }
    }
}

void RenderVideoFrame(bool present, bool skipPicture) {
    // With present set, this function opens and ends the frame itself and needs a usable device.
    // Without it the drawing goes into the caller's frame, and VideoRenderFrame has already
    // checked the device.
    if (present && !DeviceUsable())
        return;
    float rect[4];
    ScreenRectangle(rect);
    if (present && g_hooks.beginFrame)
        g_hooks.beginFrame();
    if (!skipPicture && g_hooks.drawFrame)
        g_hooks.drawFrame(rect[0], rect[1], rect[2], rect[3]);

    uint32_t frame = uint32_t(g_VideoPlayVars.PlayVideoFrame);
    int& sub = g_state.currentSubtitle;
    if (sub >= 0) {
        // Moves on by one entry per drawn frame, so the list is expected in playing order. If one
        // entry ends at 50 and the next covers 60 to 90, the new text is handed over at frame 51
        // and drawn from 60 to 90 inclusive.
        if (g_state.subtitles[size_t(sub)].last < frame) {
            sub = sub + 1 < int(g_state.subtitles.size()) ? sub + 1 : -1;
            if (sub >= 0 && g_hooks.appendSubtitleText)
                g_hooks.appendSubtitleText(g_state.subtitles[size_t(sub)].key);
        }
        if (sub >= 0 && frame >= g_state.subtitles[size_t(sub)].first && frame <= g_state.subtitles[size_t(sub)].last &&
            g_hooks.drawBigMessage)
            g_hooks.drawBigMessage(g_VideoPlayVars.PlayVideoSubtitlePos[0], g_VideoPlayVars.PlayVideoSubtitlePos[1],
                                   g_state.subtitleBackdrop);
    }
    int& rum = g_state.currentRumble;
    if (rum >= 0) {
        // When the last entry has passed, the index becomes -1, but this pass still sends the zero
        // strengths below, so the motors do not keep running. Later passes skip the block.
        if (g_state.rumble[size_t(rum)].last < frame)
            rum = rum + 1 < int(g_state.rumble.size()) ? rum + 1 : -1;
        if (g_hooks.rumble) {
            if (rum >= 0 && frame >= g_state.rumble[size_t(rum)].first && frame <= g_state.rumble[size_t(rum)].last)
                g_hooks.rumble(g_state.rumble[size_t(rum)].left, g_state.rumble[size_t(rum)].right);
            else
                g_hooks.rumble(0.0f, 0.0f);
        }
    }
    VideoDrawStats();
    if (present && g_hooks.endFrame)
        g_hooks.endFrame();
}

} // namespace

void SetVideoPlayerHooks(const VideoPlayerHooks& hooks) {
    g_hooks = hooks;
}

VideoPlayerHooks& GetVideoPlayerHooks() {
    return g_hooks;
}

// The hash is written as 16 upper-case digits with leading zeros, so a value of 0xAB gives
// "bik/00000000000000AB.bik". A null path is hashed like an empty one.
void VideoHashedName(char* out, int size, const char* path) {
    std::snprintf(out, size_t(size), "bik/%016llX.bik", (unsigned long long)HashString64(path ? path : "", true));
}

bool FindBinkFile(const char* name, const char* prefix) {
    if (!name || std::strchr(name, '|'))
        return false;
    if (!prefix)
        prefix = "";
    std::string language = TextVar("SelectedLanguage", "English");
    char templ[300], localized[260], prefixed[600], bik[260], hashed[64];
    std::snprintf(templ, sizeof(templ), "&U&D%s/&N&E", language.c_str());
    // The file in the language's folder is tried before the name as given. The array holds only
    // the address of localized, which the next line fills before the loop reads it.
    const char* candidates[2] = {localized, name};
    ExpandFileNameTemplate(localized, name, templ, int(sizeof(localized)));
    for (const char* candidate : candidates) {
        std::snprintf(prefixed, sizeof(prefixed), "%s%s", prefix, candidate);
        ExpandFileNameTemplate(bik, prefixed, "&D&N.bik", int(sizeof(bik)));
        VideoHashedName(hashed, int(sizeof(hashed)), bik);
        if (FileAccessLocal(hashed, 0) == 0)
            return true;
    }
    return false;
}

int VideoOpen(const char* name, const char* prefix, bool wait, bool singleFrame) {
    // Runs before the name is checked, so opening an empty name or a missing file also ends the
    // current movie.
    if (g_state.bink)
        VideoClose(false);
    if (!name || !*name)
        return VIDEO_NOT_PLAYED;
    char prefixed[600], path[260], hashed[64];
    std::snprintf(prefixed, sizeof(prefixed), "%s%s", prefix ? prefix : "", name);
    ExpandFileNameTemplate(path, prefixed, "&D&N.bik", int(sizeof(path)));
    VideoHashedName(hashed, int(sizeof(hashed)), path);
    // Zero means the file was found. A missing movie leaves here before any playback option is
    // stored.
    if (FileAccessLocal(hashed, 0) != 0)
        return VIDEO_NOT_PLAYED;
    g_state.singleFrame = singleFrame;
    g_state.paused = false;
    g_state.fullLevelAudio = g_VideoPlayVars.PlayVideo51Audio != 0;
    if (!OpenBinkVideo(path, wait))
        return VIDEO_NOT_PLAYED;
    if (!wait)
        return VIDEO_PLAYING;
    int result = PlayLoop(true);
    VideoClose(true);
    return result;
}

// True says that a movie was open on entry; it may have ended during this step, and then the next
// call answers false.
bool VideoStep() {
    if (!g_state.bink)
        return false;
    PlayLoop(false);
    return true;
}

bool VideoRenderFrame() {
    if (!g_state.bink)
        return false;
    // With the device gone the movie stays open but does not advance, and the answer is still
    // true.
    if (!DeviceUsable())
        return true;
    PlayLoop(false);
    if (g_state.bink)
        RenderVideoFrame(false, false);
    return true;
}

bool VideoGetFrameInfo(float uv[4], bool* hasAlpha, bool* grayscale) {
    if (!g_state.bink)
        return false;
    const BINKFRAMEBUFFERS& s = g_state.settings;
    // An index outside the sets falls back to 0, so the table lookups below stay in range.
    uint32_t set = s.FrameNum < uint32_t(BINK_MAX_FRAME_BUFFERS) ? s.FrameNum : 0;
    if (uv) {
        uv[0] = 0;
        uv[1] = 0;
        // The picture fills only the corner of a full-size texture. A chroma width of 640 ends at
        // 639/960, about 0.666: one texel short, so that linear filtering does not mix in texels
        // beyond the picture. At full height, 540 of the 544 rows are used.
        uv[2] = s.cRcBBufferWidth < kMaxChromaWidth ? float(s.cRcBBufferWidth - 1) / float(kMaxChromaWidth) : 1.0f;
        uv[3] = s.cRcBBufferHeight < kMaxChromaHeight ? float(s.cRcBBufferHeight - 1) / float(kMaxChromaHeight)
                                                      : 540.0f / 544.0f;
    }
    if (hasAlpha)
        *hasAlpha = s.Frames[set].APlane.Allocate != 0;
    if (grayscale)
        *grayscale = (g_state.openFlags & BINK_OPEN_GRAYSCALE) != 0;
    // Only the set to be drawn is unlocked; the other may be the target of a decode in progress.
    UnlockSet(int(set));
    IDirect3DDevice9* device = g_hooks.device ? g_hooks.device() : nullptr;
    // Textures work only with the device that created them, so nothing is bound after a change of
    // device until they are made again.
    if (device && device == g_state.textureDevice) {
        for (int p = 0; p < 4; ++p) {
            IDirect3DTexture9* t = Plane(g_state.settings.Frames[set], p).Allocate ? Texture(int(set), p) : nullptr;
            // Y, Cr, Cb and alpha go to stages 1 to 4. An unused plane binds null, which removes a
            // texture left there by other drawing.
            device->SetTexture(uint32_t(1 + p), t);
            if (t) {
                device->SetSamplerState(uint32_t(1 + p), D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
                device->SetSamplerState(uint32_t(1 + p), D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
                device->SetSamplerState(uint32_t(1 + p), D3DSAMP_MIPFILTER, D3DTEXF_NONE);
                device->SetSamplerState(uint32_t(1 + p), D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
                device->SetSamplerState(uint32_t(1 + p), D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
            }
        }
    }
    return true;
}

bool VideoUnbindTextures() {
    if (!g_state.bink)
        return false;
    // The same four stages that VideoGetFrameInfo fills.
    IDirect3DDevice9* device = g_hooks.device ? g_hooks.device() : nullptr;
    if (device)
        for (uint32_t stage = 1; stage <= 4; ++stage)
            device->SetTexture(stage, nullptr);
    return true;
}

void VideoDrawStats() {
    HBINK bink = g_state.bink;
    int level = g_VideoPlayVars.PlayVideoShowStats;
    if (!bink || level == 0 || !g_hooks.debugText)
        return;
    char line[400];
    auto text = [&](float x, float y, const char* t) { g_hooks.debugText(x, y, t); };
    std::snprintf(line, sizeof(line), "%s (%08X)", g_state.path, g_state.openFlags);
    text(10, 40, line);
    BINKREALTIME rt;
    BinkGetRealtime(bink, &rt, 0);
    // A zero divisor gives 0 instead of a division by zero; 30000 over 1001 shows as 29.970.
    float fps = rt.FrameRateDiv ? float(rt.FrameRate) / float(rt.FrameRateDiv) : 0.0f;
    std::snprintf(line, sizeof(line), "%d %d %.3f", int(bink->LastFrameNum), int(bink->Frames), double(fps));
    text(10, 70, line);
    float decodeShare = rt.FramesTime ? float(rt.FramesVideoDecompTime) / float(rt.FramesTime) : 0.0f;
    if (g_hooks.debugBar) {
        // The bars are 200 units long when full, and the decode share is capped at 1 so that slow
        // decoding does not draw past that.
        g_hooks.debugBar(10, 85, 200.0f * (decodeShare > 1 ? 1 : decodeShare), 4, 0xFF00FF00u);
        float fill = rt.ReadBufferSize ? float(rt.ReadBufferUsed) / float(rt.ReadBufferSize) : 0.0f;
        g_hooks.debugBar(10, 100, 200.0f * fill, 4, 0xFF0080FFu);
    }
    std::snprintf(line, sizeof(line), "%d %.1f %.1f", int(rt.Frames), double(rt.FramesVideoDecompTime),
                  double(rt.FramesTime));
    text(10, 85, line);
    std::snprintf(line, sizeof(line), "%d %d %.1f", int(rt.ReadBufferUsed), int(rt.ReadBufferSize),
                  double(rt.FramesDataRate));
    text(10, 100, line);
    if (level < 2)
        return;
    // One call prints all rows, passing the value and the frame count, so each format needs
    // exactly two integer fields.
    const struct {
        const char* format;
        uint32_t value;
    } rows[] = {{"FramesTime : %d %d", rt.FramesTime},
                {"FramesVideoDecompTime: %d %d", rt.FramesVideoDecompTime},
                {"FramesAudioDecompTime: %d %d", rt.FramesAudioDecompTime},
                {"FramesReadTime: %d %d", rt.FramesReadTime},
                {"FramesIdleReadTime: %d %d", rt.FramesIdleReadTime},
                {"FramesThreadReadTime: %d %d", rt.FramesThreadReadTime},
                {"FramesBlitTime %d %d", rt.FramesBlitTime},
                {"FramesSkipped %d %d", rt.FramesSkipped}};
    float y = 130;
    for (const auto& r : rows) {
        std::snprintf(line, sizeof(line), r.format, int(r.value), int(rt.Frames));
        text(10, y, line);
        y += 15;
    }
}

bool VideoIsOpen() {
    return g_state.bink != nullptr;
}

void VideoClose(bool afterWait) {
    HBINK bink = g_state.bink;
    if (!bink)
        return;
    bool lost = g_hooks.isLostDevice ? g_hooks.isLostDevice() : IntVar("IsLostDevice", 0) != 0;
    // The reported frame is left standing, and the next open jumps to it. An ordinary close resets
    // position and length, so the next movie starts from its beginning.
    if (lost) {
        // Playback resumes here once the device is back.
        g_state.gotoFrame = uint32_t(g_VideoPlayVars.PlayVideoFrame);
    } else {
        g_VideoPlayVars.PlayVideoFrame = 0;
        g_VideoPlayVars.PlayVideoFrames = 0;
        g_state.gotoFrame = 0;
    }
    // An asynchronous decode may still be writing into locked textures and has to finish first.
    // After a waiting playback none is under way.
    if (!afterWait)
        BinkDoFrameAsyncWait(bink, -1);
    BinkClose(bink);
    // Comes after BinkClose, when the layer no longer uses the pointers into the textures.
    UnlockAll();
    g_state.bink = nullptr;
    g_state.openFlags = 0;
    g_state.path[0] = 0;
    if (afterWait && g_hooks.resetRenderState)
        g_hooks.resetRenderState();
    FreeSideLists();
}

void VideoShutdown() {
    // The order matters: the movie is closed before the library shuts down, and the textures go
    // last, when nothing writes to them.
    VideoClose(false);
    BinkShutdown();
    VideoReleaseTextures();
}

void VideoDefaultSettings(BINKFRAMEBUFFERS* settings) {
    *settings = BINKFRAMEBUFFERS();
    settings->TotalFrames = 2;
    settings->YABufferWidth = kMaxLumaWidth;
    settings->YABufferHeight = kMaxLumaHeight;
    settings->cRcBBufferWidth = kMaxChromaWidth;
    settings->cRcBBufferHeight = kMaxChromaHeight;
    // Each set gets Y, Cr and Cb but no alpha, so two sets make six textures.
    for (BINKFRAMEPLANESET& s : settings->Frames) {
        s.YPlane.Allocate = 1;
        s.cRPlane.Allocate = 1;
        s.cBPlane.Allocate = 1;
        s.APlane.Allocate = 0;
    }
}

bool VideoCreateTextures() {
    // Dropping the old textures first means that a repeated call leaks none.
    VideoReleaseTextures();
    IDirect3DDevice9* device = g_hooks.device ? g_hooks.device() : nullptr;
    if (!device)
        return false;
    BINKFRAMEBUFFERS defaults;
    VideoDefaultSettings(&defaults);
    for (int s = 0; s < defaults.TotalFrames; ++s)
        for (int p = 0; p < 4; ++p) {
            if (!Plane(defaults.Frames[s], p).Allocate)
                continue;
            bool luma = p == 0 || p == 3;
            uint32_t w = luma ? defaults.YABufferWidth : defaults.cRcBBufferWidth;
            uint32_t h = luma ? defaults.YABufferHeight : defaults.cRcBBufferHeight;
            // Managed textures keep a copy in system memory, so they can be locked for writing and
            // survive a device reset.
            if (FAILED(device->CreateTexture(w, h, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, &Texture(s, p)))) {
                DebugPrintf("ERROR : video texture %ux%u was not created\n", w, h);
                // All or nothing: textures already made are released, so no partly filled set
                // remains.
                VideoReleaseTextures();
                return false;
            }
        }
    g_state.textureDevice = device;
    // OpenBinkVideo gives the layer a pointer to these settings, so this assignment also changes
    // what an open movie sees.
    g_state.settings = defaults;
    return true;
}

void VideoReleaseTextures() {
    // Textures must be unlocked while they still exist; this also clears the lock flags, so a
    // later UnlockSet does not touch new textures.
    UnlockAll();
    for (auto& set : g_state.textures)
        for (IDirect3DTexture9*& t : set)
            if (t) {
                t->Release();
                t = nullptr;
            }
    g_state.textureDevice = nullptr;
}

// A live reference: the layer works on the same object during playback, so changes made through it
// take effect there.
BINKFRAMEBUFFERS& VideoFrameBufferSettings() {
    return g_state.settings;
}

HBINK VideoHandle() {
    return g_state.bink;
}

const char* VideoPath() {
    return g_state.path;
}

// Nonzero while a resume position waits to be used, which can be the case with no movie open.
uint32_t VideoGotoFrame() {
    return g_state.gotoFrame;
}

IDirect3DTexture9* VideoPlaneTexture(int set, int plane) {
    // Indices outside the table give null, as does a plane for which no texture was created, such
    // as alpha.
    if (set < 0 || set >= BINK_MAX_FRAME_BUFFERS || plane < 0 || plane > 3)
        return nullptr;
    return g_state.textures[set][plane];
}
