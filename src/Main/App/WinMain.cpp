// The program entry and start-up.
#include "Main/App/WinMain.h"

#include "Engine3d/Render/AdapterProbe.h"
#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Language/Language.h"
#include "Global/Timer.h"
#include "Main/App/AppServices.h"
#include "Main/App/AppVars.h"
#include "Main/App/FrameClock.h"
#include "Main/App/WinApp.h"
#include "Main/App/WindowRules.h"
#include "Main/Debug/DebugOutput.h"
#include "Sound/SoundFMod.h"
#include "platform/fmod/FmodEx.h"
#include "platform/bink/Bink.h"
#include "platform/crash/CrashHandler.h"
#include "platform/crash/ProcessSettings.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/input/PlatformInput.h"
#include "platform/steam/SteamServices.h"
#include "platform/userfs/UserFolders.h"
#include "platform/window/MessageBox.h"
#include "platform/window/SystemInfo.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

const unsigned kIconInformation = 0x0040;

struct PresetPair {
    const char* name;
    const char* value;
};

const PresetPair kVideoPresets[6][10] = {
    {{"MaxMipCount", "10"},
     {"RT_AmbientOcclusion", "0"},
     {"R_ShadowMaps", "0"},
     {"VideoWidth", "1024"},
     {"VideoHeight", "768"},
     {"RP_Antialias", "0"},
     {"RP_Antialias_Menu", "0"},
     {"R_Anisotropy", "0"},
     {"RT_PixelMotionBlur", "0"},
     {"VSync", "0"}},
    {{"MaxMipCount", "11"},
     {"RT_AmbientOcclusion", "0"},
     {"R_ShadowMapsSize", "391"},
     {"VideoWidth", "1024"},
     {"VideoHeight", "768"},
     {"RP_Antialias", "0"},
     {"RP_Antialias_Menu", "0"},
     {"R_Anisotropy", "0"},
     {"RT_PixelMotionBlur", "0"},
     {"VSync", "0"}},
    {{"MaxMipCount", "11"},
     {"RT_AmbientOcclusion", "0"},
     {"R_ShadowMapsSize", "587"},
     {"VideoWidth", "1280"},
     {"VideoHeight", "720"},
     {"RP_Antialias", "0"},
     {"RP_Antialias_Menu", "0"},
     {"R_Anisotropy", "2"},
     {"RT_PixelMotionBlur", "0"},
     {"VSync", "0"}},
    {{"MaxMipCount", "12"},
     {"RT_AmbientOcclusion", "1"},
     {"R_ShadowMapsSize", "587"},
     {"VideoWidth", "1280"},
     {"VideoHeight", "720"},
     {"RP_Antialias", "1"},
     {"RP_Antialias_Menu", "1"},
     {"R_Anisotropy", "8"},
     {"RT_PixelMotionBlur", "0"},
     {"VSync", "1"}},
    {{"MaxMipCount", "13"},
     {"RT_AmbientOcclusion", "1"},
     {"R_ShadowMapsSize", "783"},
     {"VideoWidth", "1920"},
     {"VideoHeight", "1080"},
     {"RP_Antialias", "1"},
     {"RP_Antialias_Menu", "1"},
     {"R_Anisotropy", "8"},
     {"RT_PixelMotionBlur", "1"},
     {"VSync", "1"}},
    {{"MaxMipCount", "13"},
     {"RT_AmbientOcclusion", "1"},
     {"R_ShadowMapsSize", "1566"},
     {"VideoWidth", "1920"},
     {"VideoHeight", "1080"},
     {"RP_Antialias", "1"},
     {"RP_Antialias_Menu", "1"},
     {"R_Anisotropy", "16"},
     {"RT_PixelMotionBlur", "1"},
     {"VSync", "1"}},
};

// What a software rasterizer draws besides its card's row, each pass costing
// it whole screens of per-pixel work: the forward scene instead of the
// G-buffer and its light passes, no HDR target (nor the post passes that
// read the scene target), no waves, no planar reflection.
const PresetPair kSoftwareRasterizerPreset[] = {
    {"RT_GBuffer", "0"}, {"RT_HDR", "0"}, {"RT_Waves", "0"}, {"RT_Reflection", "0"}};

bool g_softwarePresetApplied = false;

} // namespace

const char* LanguageFromSteam(const char* steam) {
    if (!steam)
        return nullptr;
    static const char* const kNames[] = {"Spanish", "French", "German", "Italian", "English"};
    for (const char* n : kNames)
        if (!strcasecmp(steam, n))
            return n;
    if (!strcasecmp(steam, "brazilian") || !strcasecmp(steam, "portuguese"))
        return "Brazilian_Portuguese";
    return nullptr;
}

const char* LanguageFromSystem(int primary) {
    switch (primary) {
    case 3:
    case 10:
    case 86:
        return "Spanish";
    case 7:
        return "German";
    case 12:
        return "French";
    case 16:
        return "Italian";
    case 22:
        return "Brazilian_Portuguese";
    default:
        return "English";
    }
}

const char* AlreadyRunningText(const char* language) {
    struct Row {
        const char* language;
        const char* text;
    };
    static const Row kRows[] = {
        {"Spanish", "Duskmire: Oath of Cinders ya se está ejecutando."},
        {"French", "Duskmire: Oath of Cinders est déjà en cours d'exécution."},
        {"German", "Duskmire: Oath of Cinders läuft bereits."},
        {"Italian", "Duskmire: Oath of Cinders già è in esecuzione."},
        {"Brazilian_Portuguese", "Duskmire: Oath of Cinders já está em execução."},
    };
    for (const Row& r : kRows)
        if (language && !strcasecmp(language, r.language))
            return r.text;
    return "Duskmire: Oath of Cinders is already running.";
}

int AdapterLevelFromDxgi(const char* description, unsigned D, unsigned shared, bool* usable) {
    unsigned T = D + shared;
    *usable = T != 0;
    if (!*usable)
        return 0;
    if (description && std::strstr(description, "INTEL"))
        return D < 562 ? 0 : D > 1024 ? 2 : 1;
    if (D > 1998 && T > 3500)
        return 5;
    if (D > 1486 && T > 3000)
        return 4;
    if (D >= 974 && T > 2000)
        return 3;
    if ((D >= 590 && T > 1500) || T > 3000)
        return 2;
    if ((D >= 462 && T > 1500) || T > 2000)
        return 1;
    return 0;
}

int AdapterLevelFromD3D9(const char* description, unsigned M) {
    if (M == 0)
        return 0;
    if (description && std::strstr(description, "INTEL"))
        return M >= 1500 ? 1 : 0;
    if (M > 3704)
        return 4;
    if (M >= 3000)
        return 3;
    if (M >= 2000)
        return 2;
    if (M >= 1500)
        return 1;
    return 0;
}

void DetectSystemLanguage() {
    const char* lang = LanguageFromSteam(GetSteamGameLanguage());
    if (!lang)
        lang = LanguageFromSystem(GetSystemUILanguage());
    SelectedLanguage.SetValue(lang);
}

void SingleInstanceCheck() {
    if (AcquireInstanceLock("QuellGameClass"))
        return;
    DetectSystemLanguage();
    MessageBox(AlreadyRunningText(SelectedLanguage.GetValue()), GetProductTitle(), MB_TASKMODAL | kIconInformation);
    PlatformExitNormally(-1);
}

void ApplyVideoCardPreset(int level) {
    level = std::max(0, std::min(level, 5));
    AppVars& v = GetAppVars();
    v.VideoCardPower = level;
    GetAppVarDefaults().VideoCardPower = level;
    DebugPrintf("gvVideoCardPower = %d\n", level);
    for (const PresetPair& p : kVideoPresets[level]) {
        if (!p.name || !*p.name)
            continue;
        APP_SERVICE(setGvarFromText, p.name, p.value);
        DebugPrintf("    %s = %s\n", p.name, p.value);
    }
}

bool AdapterIsSoftwareRasterizer(const char* description) {
    if (!description)
        return false;
    for (const char* name : {"LLVMPIPE", "SOFTPIPE", "SWRAST"})
        if (std::strstr(description, name))
            return true;
    return false;
}

int ProbeAdapterLevel(bool* software) {
    // The render backend answers both questions; it is chosen here (offscreen)
    // and again with the window when the engine starts.
    SelectRenderBackend(RenderBackendSetting(), nullptr);
    char description[512] = "";
    uint32_t dedicated = 0, dedicatedSystem = 0, shared = 0;
    if (software)
        *software = false;
    if (QueryDxgiAdapter(description, sizeof(description), &dedicated, &dedicatedSystem, &shared)) {
        bool usable = false;
        int level = AdapterLevelFromDxgi(description, dedicated, shared, &usable);
        if (usable) {
            ReleaseOffscreenRenderContext();
            if (software)
                *software = AdapterIsSoftwareRasterizer(description);
            return level;
        }
    }
    uint32_t textureMiB = 0;
    const bool created = QueryD3D9Adapter(&textureMiB, description, sizeof(description));
    ReleaseOffscreenRenderContext();
    if (!created)
        return 0;
    if (software)
        *software = AdapterIsSoftwareRasterizer(description);
    return AdapterLevelFromD3D9(description, textureMiB);
}

bool SoftwareRasterizerPresetWanted() {
    const char* v = std::getenv("DUSKMIRE_SOFTWARE_PRESET");
    return !(v && std::strcmp(v, "0") == 0);
}

void ApplySoftwareRasterizerPreset() {
    g_softwarePresetApplied = true;
    DebugPrintf("software rasterizer: its own preset on top of the card's\n");
    for (const PresetPair& p : kSoftwareRasterizerPreset) {
        APP_SERVICE(setGvarFromText, p.name, p.value);
        DebugPrintf("    %s = %s\n", p.name, p.value);
    }
}

bool SoftwareRasterizerPresetApplied() {
    return g_softwarePresetApplied;
}

std::string SoftwareRasterizerPresetText() {
    std::string text;
    for (const PresetPair& p : kSoftwareRasterizerPreset)
        text += std::string(text.empty() ? "" : ", ") + p.name + " " + p.value;
    return text;
}

void ProbeHardware() {
    bool software = false;
    g_softwarePresetApplied = false;
    ApplyVideoCardPreset(ProbeAdapterLevel(&software));
    // DUSKMIRE_SOFTWARE_PRESET=0 keeps the card's row alone (the frame the
    // software preset's tests compare with).
    if (software && SoftwareRasterizerPresetWanted())
        ApplySoftwareRasterizerPreset();
    FitVideoToScreen();
}

void FitVideoToScreen() {
    int sw = 0, sh = 0;
    GetPrimaryScreenSize(&sw, &sh);
    RenderVars& r = GetRenderVars();
    r.VideoWidth = std::min(GetRenderVarDefaults().VideoWidth, sw);
    r.VideoHeight = std::min(GetRenderVarDefaults().VideoHeight, sh);
    r.WindowWidth = DefaultWindowWidthFor(sw);
    r.WindowHeight = WindowHeightForWidth(r.WindowWidth);
    r.WindowPosX = (sw - r.WindowWidth) >> 1;
    r.WindowPosY = (sh - r.WindowHeight) >> 1;
    r.gvWindowMaximized = 0;
    r.gvWindowMinimized = 0;
    if (r.VideoHeight > 0)
        SetDisplayAspect(float(r.VideoWidth) / float(r.VideoHeight));
}

namespace {
FrameClockState g_frameClock;
// How far movies run ahead of the frames: the waits for a movie's next frame
// outside the frames (the start-up's, a movie that holds the game) move the
// movie on, not the program's time.
int64_t g_movieLead = 0;
} // namespace

// The frame clock of a run given DUSKMIRE_FRAME_RATE: every pass of the
// loop counts exactly 1/rate seconds, however long it took, so a run that
// ends after a number of frames reaches the same world time on a fast
// machine and on a loaded one (no frame is clamped, none loses time).
void InstallFrameClock() {
    const char* text = std::getenv("DUSKMIRE_FRAME_RATE");
    if (!text || !*text)
        return;
    char* end = nullptr;
    double rate = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(rate >= 1.0 && rate <= 1000.0)) {
        DebugPrintf("WARNING : DUSKMIRE_FRAME_RATE='%s' is not a rate from 1 to 1000; the real clock runs\n", text);
        return;
    }
    g_frameClock.step = int64_t(double(FrameClockState::kTicksPerSecond) / rate);
    // These frames keep no real-time pace, so spacing their presents would
    // only sleep, and sound that ran with the wall clock would end sooner or
    // later in world time by the machine's speed.
    PresentPacing() = false;
    SetSoundFollowsFrames(true);
    FrameTimerSource source;
    source.frequency = [](int64_t* f) {
        *f = FrameClockState::kTicksPerSecond;
        return true;
    };
    // The millisecond reading moves only while the timer checks the
    // counter's frequency against it; the counter follows it then.
    source.milliseconds = [] { return ++g_frameClock.ms; };
    source.counter = [] { return ReadFrameClockCounter(&g_frameClock, LoadingScreenActive()); };
    SetFrameTimerSource(source);
    // Movies count the same frames (ticks are microseconds): a movie that
    // ran on the wall clock would end after more or fewer frames by the
    // machine's speed, and the frames after it with it.
    BinkSetClock([] { return uint64_t(FrameClockNow(g_frameClock) + g_movieLead); });
    DebugPrintf("INFO: frame clock: every frame counts %g s\n", 1.0 / rate);
}

void AdvanceFrameClock() {
    g_frameClock.ticks += g_frameClock.step;
}

void AdvanceMovieClock() {
    g_movieLead += g_frameClock.step;
}

bool FrameClockRunning() {
    return g_frameClock.step != 0;
}

void RunMessageLoop(CWinApp* app) {
    for (;;) {
        WindowEvent e;
        if (PeekWindowEvent(&e)) {
            if (e.message == WM_QUIT || app->IsQuit())
                break;
            app->WndProc(e);
        }
        if (app->Frame(true))
            WindowFrameDone();
        AdvanceFrameClock();
    }
}

int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand) {
    InstallCloseSignals();
    InstallFrameClock();
    InstallPlatformBackends();
    // With a real window the keyboard and pads are read through SDL too.
    if (WindowSystemInit(WindowWantedByEnvironment()) == WINDOW_BACKEND_SDL)
        PlatformInputSelectBackend(PlatformInputBackend::Sdl);
    SingleInstanceCheck();
    // Only now is no other copy writing into the user's folders.
    RemoveStaleUserTempFiles();
    // The sound device is searched for while the GL context starts and the
    // first files load; the sound system takes it when it starts. A run that
    // records its sound opens none.
    if (!std::getenv("DUSKMIRE_SOUND_WAV"))
        FMOD_Platform_OpenDeviceAhead();
    ProbeHardware();
    // After the GL driver is in: both would otherwise wait on the loader's lock.
    PreloadVideoLibraries();
    SteamStartup();
    InstallCrashExceptionFilter();
    InstallCrashSeTranslator();
    SetCrashVersion(GetVersionText(), VersionNumber.GetValue());
    DetectSystemLanguage();
    InhibitSystemSuspend(true);
    InstallLandedServices();
    CWinApp* app = new CWinApp(instance, previousInstance, commandLine, showCommand);
    SetApp(app);
    if (!app->Init()) {
        SteamShutdown();
        return 1;
    }
    SteamFrame();
    RunMessageLoop(app);
    const int exitCode = app->GetExitCode();
    app->Shutdown();
    return exitCode;
}
