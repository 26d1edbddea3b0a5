// The front end's full-screen pictures, the start-up movies, the splash
// sequence and the file layer's retry question.
//
// A picture is chosen by name (the level's own, "Default.dds", or the book
// picture while the menu shows), localised by the first existing variant
// X_PC_<language>, X_PC, X_<language>, and loaded at the next
// UpdateSplashPictures. Loading a picture reads files, which redraws frames;
// the menu's animations are held meanwhile and resume three frames later.
#include "Engine3d/Engine/LoadingScreens.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/MovieQueue.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/Grafico2D.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/VideoDecoding.h"
#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "Engine3d/Util/Cadenas/PathText.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/video/VideoPlayer.h"
#include "platform/window/MessageBox.h"
#include "platform/window/SystemInfo.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr int kNameSize = 260;
// A lost device during the logo presents is waited for this long at most.
constexpr uint32_t kDeviceRestoreWaitMs = 10000;

// The names loading and overlay say what is wanted, the two loaded names what was last taken up;
// UpdateSplashPictures works from the difference. The two records are owned here and go through
// FreeRecord.
struct PictureState {
    char loading[kNameSize] = "";
    char overlay[kNameSize] = "";
    char lastRequested[kNameSize] = "";
    char loadedBackground[kNameSize] = "";
    char loadedOverlay[kNameSize] = "";
    Draw2DRecord* background = nullptr;
    Draw2DRecord* overlayRecord = nullptr;
};
PictureState g_pictures;

// Copies into a 260-character name, cut when longer.
void CopyName(char* out, const char* text) {
    // At most 259 characters plus the terminator fill the 260 bytes that out must have. Null gives
    // an empty name, and memmove allows text to lie in the same buffer as out.
    size_t n = text ? strnlen(text, 259) : 0;
    if (n && out != text)
        std::memmove(out, text, n);
    out[n] = '\0';
}

void FreeRecord(Draw2DRecord*& record) {
    if (!record)
        return;
    record->Release();
    delete record;
    record = nullptr;
}

const char* LanguageName() {
    cGvar* g = FindGvar("SelectedLanguage");
    if (g && g->GetType() == GVAR_TYPE_STRING)
        return static_cast<cSGvar*>(g)->GetValue();
    return "English";
}

// Without a quitting hook the answer is false, so the loops that ask here then end by their time
// limits alone.
bool Quitting() {
    LoadingScreenHooks& h = GetLoadingScreenHooks();
    return h.quitting && h.quitting();
}

void Pump() {
    LoadingScreenHooks& h = GetLoadingScreenHooks();
    if (h.pumpMessages)
        h.pumpMessages();
}

void Sleep(uint32_t ms) {
    LoadingScreenHooks& h = GetLoadingScreenHooks();
    if (h.sleepMs)
        h.sleepMs(ms);
    else
        PlatformSleepMs(ms);
}

// Steps 3 to 8 of a progress redraw, without touching the progress.
void RedrawNow() {
    AllowLoadingRedrawNow();
    RedrawLoadingProgress(-2);
}

// Fading in runs the cover's alpha from 255 down, fading out runs it up, with the colour black.
// For 500 ms, t = 125 gives 63, or 192 when fading in. The loop ends before the final value is
// drawn, so the caller sets it.
void FadeLoop(uint32_t fadeMs, bool in) {
    uint32_t start = LoadingMilliseconds();
    for (;;) {
        uint32_t t = LoadingMilliseconds() - start;
        if (t >= fadeMs || Quitting())
            break;
        uint32_t alpha = uint32_t(float(t) / float(fadeMs) * 255.0f);
        if (in)
            alpha = 255 - alpha;
        HudLoading::SetFadeColour(alpha << 24);
        RedrawLoadingProgress(-2);
        Sleep(10);
    }
}

bool PresentBackBuffer() {
    CMotorApp* app = GetMotorApp();
    IDirect3DDevice9* device = app ? app->GetDevice() : nullptr;
    // Having no device counts as success, so that PlayLogoVideos does not wait for one to be
    // restored.
    return !device || SUCCEEDED(device->Present());
}

} // namespace

char* LoadingPictureName() {
    return g_pictures.loading;
}
char* OverlayPictureName() {
    return g_pictures.overlay;
}
const char* LastRequestedPicture() {
    return g_pictures.lastRequested;
}
const char* LoadedBackgroundName() {
    return g_pictures.loadedBackground;
}
const char* LoadedOverlayName() {
    return g_pictures.loadedOverlay;
}
bool BackgroundPictureLoaded() {
    return g_pictures.background != nullptr;
}
bool OverlayPictureLoaded() {
    return g_pictures.overlayRecord != nullptr;
}

// The records are freed before the state is overwritten, as that loses the pointers. The names
// become empty too, so asking for the same picture later loads it again.
void ReleaseSplashPictures() {
    FreeRecord(g_pictures.background);
    FreeRecord(g_pictures.overlayRecord);
    g_pictures = PictureState();
}

// Writes to out only when the variant exists, which lets a caller try several forms in a row on
// the same buffer. With pc and language set and English selected, the name gains "_PC_English".
bool FindLocalizedVariant(char* out, int size, const char* path, bool pc, bool language) {
    if (!path || !*path)
        return false;
    char templ[kNameSize];
    std::snprintf(templ, sizeof(templ), "&U&D&N%s%s%s&E", pc ? "_PC" : "", language ? "_" : "",
                  language ? LanguageName() : "");
    char candidate[kNameSize];
    ExpandFileNameTemplate(candidate, path, templ, int(sizeof(candidate)));
    if (!DataFileExists(candidate))
        return false;
    std::snprintf(out, size_t(size), "%s", candidate);
    return true;
}

const char* ChooseLoadingPicture(char* out, int size) {
    static const char kFolder[] = "2D/Loading/Levels";
    LoadingScreenHooks& h = GetLoadingScreenHooks();
    const char* level = h.currentLevelName ? h.currentLevelName() : nullptr;
    char name[kNameSize];
    PathParts(name, level ? level : "", PATH_PART_NAME);
    std::snprintf(out, size_t(size), "%s/%s.dds", kFolder, name);
    // Without a level the name is empty and the test for its file is skipped. The two pictures
    // below are returned without looking for them; ShowSplashScreen does that.
    if (*name && DataFileExists(out))
        return out;
    if (h.menuExists && h.menuExists() && h.menuShowing && h.menuShowing())
        std::snprintf(out, size_t(size), "2D/Loading/PapelLibro-D.dds");
    else
        std::snprintf(out, size_t(size), "%s/Default.dds", kFolder);
    return out;
}

// Null lets ChooseLoadingPicture decide, an empty name repeats the last request, and other text is
// taken as the name.
void ShowSplashScreen(const char* name) {
    char source[kNameSize];
    if (!name)
        ChooseLoadingPicture(source, kNameSize);
    else if (!*name)
        CopyName(source, g_pictures.lastRequested);
    else
        CopyName(source, name);
    // Keeps the name before localisation, so a repeat looks for the variants again and follows a
    // language changed in between.
    CopyName(g_pictures.lastRequested, source);
    if (!*source || !DataFileExists(source)) {
        DebugPrintf("WARN: SplashScreen not found: %s\n", source);
        // Empty names make the update below free the picture on show instead of leaving the old
        // one up.
        g_pictures.loading[0] = '\0';
        g_pictures.overlay[0] = '\0';
    } else {
        RecordUsedFile(source);
        char chosen[kNameSize];
        // The tests stop at the first variant found, so their order is the order of preference;
        // the plain file is used when none exists.
        if (!FindLocalizedVariant(chosen, kNameSize, source, true, true) &&
            !FindLocalizedVariant(chosen, kNameSize, source, true, false) &&
            !FindLocalizedVariant(chosen, kNameSize, source, false, true))
            CopyName(chosen, source);
        CopyName(g_pictures.loading, chosen);
        g_pictures.overlay[0] = '\0';
    }
    UpdateSplashPictures();
}

// Only notes the name; the file is read at the next UpdateSplashPictures. The overlay is cleared
// here, so SetOverlayScreenPicture has to be called after this function, not before.
void SetLoadingScreenPicture(const char* name) {
    CopyName(g_pictures.loading, name);
    g_pictures.overlay[0] = '\0';
}

void SetOverlayScreenPicture(const char* name) {
    CopyName(g_pictures.overlay, name);
}

// Returns the number of frames drawn while loading with a menu present, otherwise 0. The
// background name decides: while it is unchanged, apart from case, the function returns before it
// looks at the overlay.
int UpdateSplashPictures() {
    PictureState& p = g_pictures;
    if (strcasecmp(p.loading, p.loadedBackground) == 0)
        return 0;
    // Noted before the file is read, so a call made during the loading finds the names equal and
    // returns at once.
    CopyName(p.loadedBackground, p.loading);
    FreeRecord(p.background);
    LoadingScreenHooks& h = GetLoadingScreenHooks();
    bool menu = h.menuExists && h.menuExists();
    if (menu && h.menuHoldAnimations)
        h.menuHoldAnimations();
    uint32_t before = RenderFrameCounter();
    if (p.loading[0]) {
        p.background = new Draw2DRecord;
        p.background->Create(p.loading, nullptr, D2D_PRIVATE_RESIDENT);
    }
    if (strcasecmp(p.overlay, p.loadedOverlay) != 0) {
        CopyName(p.loadedOverlay, p.overlay);
        FreeRecord(p.overlayRecord);
        if (p.overlay[0]) {
            p.overlayRecord = new Draw2DRecord;
            p.overlayRecord->Init();
            p.overlayRecord->Load(p.overlay, nullptr, SpriteBlendPairs[3][0], SpriteBlendPairs[3][1], 0,
                                  D2D_ALPHA_TEST);
        }
    }
    int frames = 0;
    if (menu) {
        int drawn = int(RenderFrameCounter() - before);
        frames = drawn > 0 ? drawn : 0;
        // The menu's hold lasts three frames in all, counting those drawn during the load: after
        // one frame the countdown is set to 2, after three or more the animations are released
        // here.
        if (frames > 2) {
            if (h.menuReleaseAnimations)
                h.menuReleaseAnimations();
        } else if (h.menuSetStartCountdown) {
            h.menuSetStartCountdown(3 - frames);
        }
    }
    return frames;
}

void DrawSplashPictures(bool fullWidth) {
    if (GetEngineSwitches().noRender)
        return;
    Draw2DRecord* records[2] = {g_pictures.background, g_pictures.overlayRecord};
    for (Draw2DRecord* r : records) {
        if (!r)
            continue;
        r->aspectCorrection = fullWidth ? 0 : 1;
        r->absoluteSize = 1;
        r->x = 320;
        r->y = 240;
        r->pivotX = 0.5f;
        r->pivotY = 0.5f;
        // Both forms are centred on 320, 240. Without fullWidth the width is 640 * 4/3, about 853,
        // and aspect correction is turned on to go with it.
        r->sizeX = fullWidth ? 640.0f : 640.0f * 1.3333334f;
        r->sizeY = 480;
        r->colour = 0xFFFFFFFFu;
        r->DrawQuad();
    }
}

void DrawLoadingScreen() {
    HudLoading::Draw();
}

// Runs its body once, as logosQueued stays set, and only while the movie queue is empty.
void PlayLogoVideos() {
    LoadingState& s = GetLoadingState();
    if (!GetFrontEndVars().ShowSplashScreen || !MovieQueueEmpty() || s.logosQueued)
        return;
    StartVideoDecoding();
    g_VideoPlayVars.PlayVideoSkippable = 0;
    const char* legal = "Video/Legal.bik";
    // The DLC2 file is preferred to the DLC1 file, and that one to the base file.
    if (FindBinkFile("Video/DLC2/Legal.bik", nullptr))
        legal = "Video/DLC2/Legal.bik";
    else if (FindBinkFile("Video/DLC1/Legal.bik", nullptr))
        legal = "Video/DLC1/Legal.bik";
    QueueMovie(legal, 999.0f);
    // The logos the data does not carry stay out of the list.
    const struct {
        const char* name;
        float minimum;
    } logos[] = {{"Video/Zelvor.bik", 999.0f}, {"Video/Quellworks.bik", 0.5f}, {"Video/Pellam_Title.bik", 0.5f}};
    for (const auto& logo : logos) {
        if (FindBinkFile(logo.name, nullptr))
            QueueMovie(logo.name, logo.minimum);
        else
            DebugPrintf("INFO: start-up movie %s is not in the data\n", logo.name);
    }
    s.logosQueued = true;

    bool wasActive = LoadingScreenActive();
    // Switched off while the frames below are presented; the former value is put back afterwards,
    // not simply true.
    LoadingScreenActive() = false;
    LoadingScreenHooks& h = GetLoadingScreenHooks();
    for (int i = 0; i < 4; ++i) {
        Pump();
        if (PresentBackBuffer())
            continue;
        // A lost device: keep the window alive until the framework has it
        // back, but never past the application's end or a bounded wait.
        uint32_t start = LoadingMilliseconds();
        for (;;) {
            Pump();
            // The breaks leave only this wait, and the outer loop then goes on with its next
            // present.
            if (h.restoreDevice && h.restoreDevice())
                break;
            if (Quitting()) {
                DebugPrintf("PlayLogoVideos: quitting while the device was lost\n");
                break;
            }
            if (LoadingMilliseconds() - start > kDeviceRestoreWaitMs) {
                DebugPrintf("WARNING : PlayLogoVideos: the device was not restored within %u ms\n",
                            kDeviceRestoreWaitMs);
                break;
            }
            Sleep(20);
        }
    }
    LoadingScreenActive() = wasActive;
    g_VideoPlayVars.PlayVideoSkippable = 1;
}

// Shows the picture, fades in, holds, and fades out if asked. A skip key ends the hold only once
// minMs has passed, while quitting ends it at once.
void ShowSplashSequence(const char* picture, bool fadeIn, int holdMs, bool fadeOut, int minMs) {
    FrontEndVars& f = GetFrontEndVars();
    if (!f.ShowSplashScreen || GetEngineSwitches().noRender)
        return;
    ShowSplashScreen(picture);
    ShowLoadingScreen(2);
    uint32_t fade = f.SplashScreenFade > 0 ? uint32_t(f.SplashScreenFade) : 0;
    if (fadeIn && fade)
        FadeLoop(fade, true);
    // Alpha 0 takes the cover off fully, which the fade loop stops short of.
    HudLoading::SetFadeColour(0x00FFFFFF);
    RedrawNow();
    LoadingState& s = GetLoadingState();
    uint32_t now = LoadingMilliseconds();
    if (picture && !*picture) {
        int since = int(now - s.lastSplashSequenceTime);
        // A repeated picture is credited with the time since the last sequence: a hold of 3000 ms
        // asked for 1200 ms later lasts 1800 ms, and a minMs of 1000 becomes 0.
        holdMs = holdMs - since > 0 ? holdMs - since : 0;
        minMs = minMs - since > 0 ? minMs - since : 0;
    }
    s.lastSplashSequenceTime = now;
    if (holdMs > 0) {
        uint32_t start = LoadingMilliseconds();
        for (;;) {
            uint32_t t = LoadingMilliseconds() - start;
            if (t >= uint32_t(holdMs) || Quitting())
                break;
            if (t >= uint32_t(minMs > 0 ? minMs : 0) && IsSkipKeyPressed())
                break;
            HudLoading::SetFadeColour(0x00FFFFFF);
            RedrawLoadingProgress(-2);
            Sleep(10);
        }
    }
    if (fadeOut) {
        if (fade)
            FadeLoop(fade, false);
        Sleep(50);
        // Draws the fully black frame that the fade loop does not reach, or the whole change to
        // black when the fade time is 0.
        HudLoading::SetFadeColour(0xFF000000u);
        RedrawNow();
    }
    EndLoadingScreen();
}

void ShowMenuInitPicture() {
    CMotorApp* app = GetMotorApp();
    if (!app || !app->HasPendingVideoMode())
        return;
    GetGlobalMaterialList().PrepareFlagged();
    ShowSplashSequence("2D/Loading/MenuInit.dds", false, 0, false, 0);
}

bool AskFileAccessRetry(const char* path) {
    LoadingScreenHooks& h = GetLoadingScreenHooks();
    // The thread is stopped before the box opens, since the box blocks this function until it is
    // answered.
    if (h.stopTextureThread)
        h.stopTextureThread();
    int answer = MessageBox("File access error, retry?", "Message", MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL);
    // A yes given while the application is quitting counts as no, so a caller that repeats on true
    // does not hold up the exit.
    bool retry = answer == IDYES && !Quitting();
    if (!retry)
        DebugPrintf("ERROR : file access error, not retried: %s\n", path ? path : "");
    return retry;
}

// Looks for the first number whose file does not exist, so true means a free name. With
// "shot%02d.dds" and numbers 0 and 1 taken, out is "shot02.dds" and index 2. When 0 to 99 are all
// taken it returns false, with the last name tried left in out.
bool FindNumberedFile(char* out, int size, const char* pattern, int* index) {
    if (!out || size <= 0 || !pattern)
        return false;
    // The pattern takes one number ("%d", "%02d" ...); anything else is refused
    // rather than handed to the formatter.
    const char* conversion = nullptr;
    for (const char* p = pattern; *p; ++p) {
        if (*p != '%')
            continue;
        // "%%" prints a percent sign and takes no number, so both characters are passed over.
        if (p[1] == '%') {
            ++p;
            continue;
        }
        const char* q = p + 1;
        while (*q >= '0' && *q <= '9')
            ++q;
        // A second conversion is refused as well, because snprintf below is given just one number.
        if (*q != 'd' || conversion) {
            DebugPrintf("WARNING : FindNumberedFile: pattern '%s' does not take one number\n", pattern);
            return false;
        }
        conversion = p;
        p = q;
    }
    for (int i = 0; i <= 99; ++i) {
        if (index)
            *index = i;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::snprintf(out, size_t(size), pattern, i);
#pragma GCC diagnostic pop
        if (!DataFileExists(out))
            return true;
    }
    return false;
}
