// The window side of the application object.
#include "Main/App/WinApp.h"

#include "EditorInterface/EditorServices.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Global/ConfigFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/TextHelpers.h"
#include "Main/App/AppServices.h"
#include "Main/App/AppVars.h"
#include "Main/App/WindowRules.h"
#include "Main/Debug/DebugOutput.h"
#include "Sound/SoundSystem.h"
#include "platform/crash/ProcessSettings.h"
#include "platform/input/PlatformInput.h"
#include "platform/savecipher/SaveDataThread.h"
#include "platform/steam/SteamServices.h"
#include "platform/window/SystemInfo.h"
#include "platform/window/Window.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Joins the application object to its window, from choosing the working folder to ending the
// process. Init loads the configuration, lays the DUSKMIRE_SETTINGS values over it and creates the
// window from the result. Window messages then reach WndProc, which records size, position and
// state in the shared render variables and starts a countdown; Frame runs that countdown down and
// resets the render device when it ends. Shutdown takes the window down, waits for the save job
// and exits with the stored code.
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    // A path without a slash lies in the current folder: "game" gives ".", "/data/bin/game" gives
    // "/data/bin".
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The cast is unchecked: it holds because WinMain passes SetApp a CWinApp. Before that call there
// may be no object, so callers test for null.
CWinApp* WinApp() {
    return static_cast<CWinApp*>(GetApp());
}

// DUSKMIRE_SETTINGS="Name value; Name value": configuration variables set at
// start-up, over the stored configuration and before the menus and the first
// level load (a ':' console line comes only once a level is up).
void ApplyStartSettings() {
    const char* text = std::getenv("DUSKMIRE_SETTINGS");
    if (!text)
        return;
    std::string all = text;
    // The copy is cut up in place: each ';' becomes a terminator and rest moves past it. After the
    // last piece strchr finds nothing, rest is null and the loop ends.
    for (char* rest = all.data(); rest;) {
        char* piece = rest;
        rest = std::strchr(rest, ';');
        if (rest)
            *rest++ = 0;
        piece = TrimSpaces(piece);
        if (!*piece)
            continue;
        // Kept whole for the warning, because the next step cuts piece down to the name alone.
        const std::string shown = piece;
        // The name ends at the first blank and the remainder is the value: "VSync 1" splits into
        // "VSync" and "1". With no blank, value points at the terminator and the piece is refused
        // as having no value.
        char* value = piece + std::strcspn(piece, " \t");
        if (*value)
            *value++ = 0;
        value = TrimSpaces(value);
        cGvar* var = FindGvar(piece);
        if (!var || var->IsReadOnly() || !*value) {
            DebugPrintf("WARNING : DUSKMIRE_SETTINGS: '%s' not set (%s)\n", shown.c_str(),
                        !var ? "no such variable" : var->IsReadOnly() ? "read-only" : "no value");
            continue;
        }
        SetGvarFromText("DUSKMIRE_SETTINGS", nullptr, piece, value, false);
    }
}

} // namespace

const char* GetProductTitle() {
    return "Duskmire: Oath of Cinders - PC";
}

int DefaultWindowWidth() {
    int w = 0, h = 0;
    GetPrimaryScreenSize(&w, &h);
    return DefaultWindowWidthFor(w);
}

void SetDisplayAspect(float ratio) {
    DisplayAspect a = ComputeDisplayAspect(ratio);
    GetAppVars().IsEyefinity = a.eyefinity;
    GetRenderVars().CameraAspectRatio = a.camera;
    GetRenderVars().PhysicalAspectRatio = a.physical;
}

std::string DataRootFor(const std::string& currentFolder, const std::string& programPath, bool currentIsDataRoot) {
    if (currentIsDataRoot)
        return currentFolder;
    // Only the folder part of this path counts, as FolderOf drops the last name: a start in
    // "/games/bin" gives "/games/bin/..".
    std::string path = currentFolder + "/DuskmireVyr";
    // The added slash lets a current folder that itself ends in "/Code" or "/tools" match too. The
    // program's path then decides: "/w/Code/out/game" gives "/w/Code/out/..".
    if ((currentFolder + "/").find("/Code/") != std::string::npos ||
        (currentFolder + "/").find("/tools/") != std::string::npos)
        path = programPath;
    return FolderOf(path) + "/..";
}

namespace {
// Levels ask it whether a person plays: a window's game takes no recording
// or scripted steering of the player.
cIGvar PlayInWindowGvar(
    "PlayInWindow", 0, [] { return GetMainWindowNative() != nullptr ? 1 : 0; }, [](int) {}, GV_READONLY,
    "1 while the game runs in a window on a display (a person plays)");
} // namespace

// The instance handles and the show command have no use outside Windows.
CWinApp::CWinApp(void*, void*, const char* commandLine, int)
    : CApp(commandLine), m_hasWindow(false), m_resizeCountdown(0), m_previousFrameTime(0), m_savedPaused(false), m_clockStarted(false),
      m_highResolution(false), m_frequency(0), m_startCount(0), m_startMs(0) {
    // With no known current folder there is nothing to build a root from, so the working folder
    // stays untouched.
    std::string current = GetWorkingFolder();
    if (current.empty())
        return;
    char program[4096] = "";
    GetProgramPath(program, sizeof(program));
    // Data names ignore case, so the top-level folders may be "SCRIPTS".
    bool dataHere = HasSubfolderNoCase(current.c_str(), "Scripts") || HasSubfolderNoCase(current.c_str(), "Language");
    std::string root = DataRootFor(current, program, dataHere);
    if (root != current && !SetWorkingFolder(root.c_str()))
        root = current;
    DebugPrintf("INFO: data root '%s'\n", GetWorkingFolder().c_str());
}

CWinApp::~CWinApp() = default;

bool CWinApp::Init() {
    SetMainThreadAffinity(true);
    APP_SERVICE(loadConfig);
    // Must follow loadConfig, whose stored values would otherwise replace these, and precede the
    // window, whose placement is read from the render variables.
    ApplyStartSettings();
    RegisterAndCreateWindow();
    BringMainWindowToTop();
    if (!CApp::Init())
        return false;
    SetProcessPriorityFromConfig();
    SetMainThreadAffinity(true);
    if (GetAppVars().ToolMode != 0)
        if (CEditorClipBoard* clipBoard = CEditorClipBoard::GetInstance())
            clipBoard->ResetClipBoard();
    return true;
}

bool CWinApp::RegisterAndCreateWindow() {
    m_hasWindow = CreateAppWindow();
    return m_hasWindow;
}

bool CWinApp::CreateAppWindow() {
    int sw = 0, sh = 0, vw = 0, vh = 0;
    GetPrimaryScreenSize(&sw, &sh);
    GetDesktopVirtualScreenSize(&vw, &vh);
    RenderVars& r = GetRenderVars();
    WindowPlacement p =
        FixWindowPlacement(WindowPlacement{r.WindowPosX, r.WindowPosY, r.WindowWidth, r.WindowHeight}, sw, sh, vw, vh);
    // The corrected placement is written back so that the variables describe the window asked for,
    // not the stored values it was corrected from.
    r.WindowPosX = p.x;
    r.WindowPosY = p.y;
    r.WindowWidth = p.width;
    r.WindowHeight = p.height;
    GetAppVars().ToolMode = 0;
    return CreateMainWindow(GetProductTitle(), p.x, p.y, p.width, p.height, r.gvWindowMaximized != 0);
}

// Seconds since the first call, which starts the clock. The choice between the fine counter and
// the millisecond timer is made once there, so one run never mixes two start points.
double CWinApp::GetTime() {
    if (!m_clockStarted) {
        m_clockStarted = true;
        m_highResolution = GetTimerFrequency(&m_frequency) && m_frequency > 0;
        if (m_highResolution)
            GetTimerCounter(&m_startCount);
        m_startMs = PlatformTimeGetTime();
    }
    if (m_highResolution) {
        int64_t count = 0;
        GetTimerCounter(&count);
        // The counts are subtracted as integers, before the conversion, so a large counter value
        // costs no precision. At a frequency of 1000000, 2500000 counts give 2.5 seconds.
        return double(count - m_startCount) / double(m_frequency);
    }
    // The unsigned 32-bit difference survives one wrap of the timer: from 0xFFFFFF00 to 0x00000100
    // is 512 ms, so 0.512 seconds.
    return double(uint32_t(PlatformTimeGetTime() - m_startMs)) * 0.001;
}

bool CWinApp::Frame(bool update) {
    double now = PlatformTimeGetTime() * 0.001;
    // The first frame has no predecessor and counts as zero time, or the whole timer reading would
    // be taken off the countdown.
    double elapsed = m_previousFrameTime > 0 ? now - m_previousFrameTime : 0;
    m_previousFrameTime = now;
    RenderVars& r = GetRenderVars();
    if (m_resizeCountdown > 0) {
        m_resizeCountdown -= float(elapsed);
        CMotorApp* motor = GetMotorApp();
        if (m_resizeCountdown <= 0 && motor && !IsFullscreen() && !r.gvWindowMinimized) {
            m_resizeCountdown = 0;
            int w = r.WindowWidth, h = r.WindowHeight;
            // WndProc leaves WindowWidth and WindowHeight at the normal size while the window is
            // maximized, so the real client size has to be asked for.
            if (r.gvWindowMaximized) {
                int x, y;
                GetMainWindowClientRect(&x, &y, &w, &h);
            }
            int bw, bh;
            BackBufferSizeFor(w, h, &bw, &bh);
            D3DPRESENT_PARAMETERS& pp = motor->PresentParameters();
            // A size change that ends on the present back buffer size needs no device reset.
            if (motor->GetDevice() && (uint32_t(bw) != pp.BackBufferWidth || uint32_t(bh) != pp.BackBufferHeight)) {
                pp.BackBufferWidth = uint32_t(bw);
                pp.BackBufferHeight = uint32_t(bh);
                motor->Reset3D();
                GetAppVars().WasLostDevice = 1;
                GetAppVars().IsLostDevice = 0;
            }
        }
    }
    SteamFrame();
    return RunFrame(update);
}

void CWinApp::Shutdown() {
    CApp::Shutdown();
    SteamShutdown();
    DestroyMainWindow();
    WindowSystemShutdown();
    // A save job still writing must finish: ending the process now could
    // leave the player's save half written.
    if (IsSaveDataBusy())
        DebugPrintf("INFO: waiting for the save job before exit\n");
    WaitSaveData();
    InhibitSystemSuspend(false);
    // Released only after the save wait: a new copy that gets the lock goes on to remove stale
    // temporary files from the user's folders, which must not happen while this one is still
    // writing there.
    ReleaseInstanceLock();
    // The code a quit asked for (a failed map build or start line) is the
    // process's.
    PlatformExitProcess(GetExitCode());
}

void CWinApp::SoundHook() {
    SoundInitVar() = 0;
}

void CWinApp::Quit() {
    PostQuitMessage();
}

bool CWinApp::RunApp(const char* program, const char* arguments, int) {
    return SpawnProgram(program, arguments);
}

// Gathers the present state, lets TrackPlacement work out the next one and stores the result.
// m_savedPaused goes in and comes back out, so it carries pause state from one call to the next.
void CWinApp::TrackWindowPlacement() {
    RenderVars& r = GetRenderVars();
    WindowShowState show = GetMainWindowShowState();
    PlacementState s = {IsActive(),      IsPaused(),          m_savedPaused,
                        IsSoundPaused(), r.gvWindowMinimized, r.gvWindowMaximized};
    PlacementState t = TrackPlacement(s, show == SHOW_MINIMIZED   ? SHOWKIND_MINIMIZED
                                         : show == SHOW_MAXIMIZED ? SHOWKIND_MAXIMIZED
                                                                  : SHOWKIND_NORMAL);
    SetActive(t.active);
    // The pause setters are called only on a change; SetActive is called every time.
    if (t.paused != s.paused)
        SetPaused(t.paused);
    if (t.soundPaused != s.soundPaused)
        SetSoundPaused(t.soundPaused);
    m_savedPaused = t.savedPaused;
    r.gvWindowMinimized = t.minimized;
    r.gvWindowMaximized = t.maximized;
}

int CWinApp::WndProc(const WindowEvent& e) {
    RenderVars& r = GetRenderVars();
    AppVars& v = GetAppVars();
    bool full = IsFullscreen();
    switch (e.message) {
    case WM_MOVE:
        if (!full) {
            // Runs before the test below so that the flags match the window as it is now.
            // Maximizing a 1280 x 720 window therefore leaves 1280 x 720 and its position stored
            // for the return to normal.
            TrackWindowPlacement();
            if (!r.gvWindowMaximized && !r.gvWindowMinimized) {
                r.WindowPosX = e.a;
                r.WindowPosY = e.b;
            }
        }
        return 1;
    case WM_SIZE:
        if (!full) {
            // A minimised window reports a zero client: no aspect to take.
            if (e.a > 0 && e.b > 0)
                SetDisplayAspect(float(e.a) / float(e.b));
            TrackWindowPlacement();
            if (!r.gvWindowMaximized && !r.gvWindowMinimized) {
                r.WindowWidth = e.a;
                r.WindowHeight = e.b;
            }
            // Each size message starts the two seconds afresh, so dragging an edge does not reset
            // the device at every step.
            m_resizeCountdown = 2.0f;
        }
        return 1;
    case WM_CLOSE:
        SetQuit(true);
        SetPaused(true);
        // Closing only asks for the end: the posted message makes RunMessageLoop break, and
        // Shutdown destroys the window later.
        PostQuitMessage();
        return 0;
    case WM_DESTROY:
        // Nothing is left to draw in or read keys from: the run ends as
        // with a lost display.
        DebugPrintf("ERROR : the game's window was destroyed by another program; the game ends\n");
        SetExitCode(kExitDisplayLost);
        SetQuit(true);
        SetPaused(true);
        PostQuitMessage();
        return 0;
    case WM_ACTIVATEAPP: {
        bool activating = e.a != 0;
        // Losing the focus pauses the game here only if InactiveBackgroundApp is set, and while
        // the Steam overlay is up neither direction changes the state here. The focus flag and the
        // input layer below are told in every case.
        if ((activating || v.InactiveBackgroundApp) && !IsSteamOverlayActive()) {
            SetActive(activating);
            SetPaused(!activating);
        }
        SoundSystemUpdate();
        TrackWindowPlacement();
        r.gvWindowHasFocus = activating ? 1 : 0;
        PlatformSetWindowActive(activating);
        // A key held while the focus leaves may be released in another window, so its release
        // might never arrive here.
        if (!activating)
            APP_SERVICE(clearKeyboardState);
        return 0;
    }
    case WM_EXITSIZEMOVE:
        if (CMotorApp* motor = GetMotorApp()) {
            // No frame decorations are known here: the frame is the client.
            int x = 0, y = 0, w = 0, h = 0;
            GetMainWindowClientRect(&x, &y, &w, &h);
            // Left, top, right, bottom: a 1280 x 720 client at 100, 50 gives 100, 50, 1380, 770,
            // and the client rectangle starts at 0, 0.
            const int frame[4] = {x, y, x + w, y + h};
            const int client[4] = {0, 0, w, h};
            for (int i = 0; i < 4; ++i) {
                motor->windowRect[i] = frame[i];
                motor->clientRect[i] = client[i];
            }
        }
        return 0;
    case WM_CHAR:
        APP_SERVICE(typeCharacter, e.a);
        return 0;
    default:
        return 0;
    }
}

void PumpMessages() {
    WindowEvent e;
    while (PeekWindowEvent(&e)) {
        if (e.message == WM_QUIT) {
            // Left for the message loop, which ends on it; eaten here, a
            // close during a loading loop would never end the game.
            PostQuitMessage();
            return;
        }
        // Events that arrive before the application object is set are taken from the queue and
        // dropped.
        if (CWinApp* app = WinApp())
            app->WndProc(e);
    }
}

void SetDebugWindowLayout() {
    GetAppVars().FreeAspectRatio = true;
}
