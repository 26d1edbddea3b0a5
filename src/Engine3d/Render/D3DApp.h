// The Direct3D application framework: choosing, creating, resetting and
// releasing the device, window modes, nested pausing and the frame timer.
//
// CD3DApplication owns the Direct3D object and the device. It lists the
// adapters, their device types and display modes once, picks a mode and a
// depth format, creates the device (extended when the loader offers it) with
// warm-up presents, checks it every frame and resets it after a loss, and
// runs one frame per RenderStep. Render::CRenderFramework makes the
// framework's own steps overridable; the engine application derives from it.
// What belongs to the shell (its pause flag, the device-loss variables, input
// handlers, sounds, window placement) is reached through the host the shell
// installs. Main thread only.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <cstdint>
#include <functional>

constexpr HRESULT D3DAPPERR_NODIRECT3D = HRESULT(0x82000001u);
constexpr HRESULT D3DAPPERR_NOCOMPATIBLEDEVICES = HRESULT(0x82000003u);
constexpr HRESULT D3DAPPERR_NOWINDOWABLEDEVICES = HRESULT(0x82000004u);
constexpr HRESULT D3DAPPERR_NOHARDWAREDEVICE = HRESULT(0x82000005u);
constexpr HRESULT D3DAPPERR_HALNOTCOMPATIBLE = HRESULT(0x82000006u);
constexpr HRESULT D3DAPPERR_NOWINDOWEDHAL = HRESULT(0x82000007u);
constexpr HRESULT D3DAPPERR_NODESKTOPHAL = HRESULT(0x82000008u);
constexpr HRESULT D3DAPPERR_NOHALTHISMODE = HRESULT(0x82000009u);
constexpr HRESULT D3DAPPERR_NONZEROREFCOUNT = HRESULT(0x8200000Au);
constexpr HRESULT D3DAPPERR_MEDIANOTFOUND = HRESULT(0x8200000Bu);
constexpr HRESULT D3DAPPERR_RESETFAILED = HRESULT(0x8200000Cu);

// Message kinds of ReportError.
enum { MSGERR_APPMUSTEXIT = 1, MSGWARN_SWITCHEDTOREF = 2 };

constexpr int kMaxAdapters = 10;
constexpr int kMaxDevicesPerAdapter = 5;
constexpr int kMaxModesPerDevice = 150;
constexpr int kMaxListedModes = 100;
constexpr int kMaxListedFormats = 20;

struct D3DModeInfo {
    uint32_t Width;
    uint32_t Height;
    D3DFORMAT Format;
    uint32_t dwBehavior;
    D3DFORMAT DepthStencilFormat;
};

struct D3DDeviceInfo {
    D3DDEVTYPE DeviceType;
    D3DCAPS9 d3dCaps;
    const char* strDesc;
    bool bCanDoWindowed;
    uint32_t dwNumModes;
    D3DModeInfo modes[kMaxModesPerDevice];
    uint32_t dwCurrentMode;
    bool bWindowed;
    uint32_t MultiSampleType;
};

struct D3DAdapterInfo {
    D3DADAPTER_IDENTIFIER9 d3dAdapterIdentifier;
    D3DDISPLAYMODE d3ddmDesktop;
    uint32_t dwNumDevices;
    D3DDeviceInfo devices[kMaxDevicesPerAdapter];
    uint32_t dwCurrentDevice;
};

// What the framework needs of the shell. Unset members do nothing; the
// device-loss variables fall back to the framework's own storage.
struct D3DAppHost {
    int* isLostDevice = nullptr;
    int* isRestoringDevice = nullptr;
    int* wasLostDevice = nullptr;
    std::function<int()> toolMode;
    std::function<bool()> getAppPaused;
    std::function<void(bool)> setAppPaused;
    std::function<void()> cancelInputHandlers;
    std::function<void(bool)> pauseGameSounds;
    std::function<void(float)> setDisplayAspect;
    // Places the main window: client rectangle, maximized, shown.
    std::function<void(int, int, int, int, bool)> placeWindow;
    std::function<void(bool)> showCursor;
    std::function<bool()> loadingActive;
    // The colour depth of an applied display mode, for the front end's setting.
    std::function<void(int)> setVideoBPP;
};
void SetD3DAppHost(const D3DAppHost& host);
D3DAppHost& GetD3DAppHost();

// The frame timer's sources; tests replace them to drive the clock.
struct FrameTimerSource {
    std::function<bool(int64_t*)> frequency; // the counter's ticks per second; false without one
    std::function<int64_t()> counter;
    std::function<uint32_t()> milliseconds;
};
void SetFrameTimerSource(const FrameTimerSource& source);
// Forgets the frequency, the fixed step, the offset and the timer state (tests).
void ResetFrameTimerState();

enum FrameTimerCommand {
    TIMER_RESET = 0,
    TIMER_START = 1,
    TIMER_STOP = 2,
    TIMER_ADVANCE = 3,
    TIMER_GETABSOLUTETIME = 4,
    TIMER_GETAPPTIME = 5,
    TIMER_GETELAPSEDTIME = 6,
};
float FrameTimer(int command);
bool GetTimerFrequency(int64_t* ticksPerSecond);
void GetTimerCounter(int64_t* ticks);
void SetFixedFrameRate(float rate);

uint32_t FormatBitsPerPixel(D3DFORMAT format);

class CD3DApplication {
public:
    CD3DApplication();
    ~CD3DApplication();

    // 1..12
    virtual HRESULT CheckDeviceCaps(const D3DCAPS9& caps, uint32_t behavior, D3DFORMAT format);
    virtual HRESULT InitOnce();
    virtual HRESULT CreateDeviceObjects(int reset);
    virtual HRESULT OnDeviceReady();
    virtual HRESULT UpdateFrame();
    virtual HRESULT RenderFrame();
    virtual HRESULT OnDeviceRelease();
    virtual HRESULT DeleteDeviceObjects(int reset);
    virtual HRESULT FinalCleanup();
    virtual HRESULT Create(void* instance);
    virtual HRESULT IdleHook();
    virtual void Pause(bool pause);
    // 13..24 (implemented once here; Render::CRenderFramework makes them overridable)
    virtual HRESULT EnumerateDevices();
    virtual bool ChooseDepthStencilFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT* out);
    virtual HRESULT CheckVideoMemory();
    virtual HRESULT Reset3D();
    virtual HRESULT ReadSurfaceDescs();
    virtual HRESULT ResetDevice();
    virtual HRESULT ToggleFullscreen();
    virtual HRESULT SwitchToWindowed();
    virtual HRESULT SelectDeviceDialog();
    virtual HRESULT Cleanup3D();
    virtual HRESULT RenderStep();
    virtual void ApplyWindowStyle();

    bool CheckDevice(HRESULT* result);
    void RestoreBackBufferTarget();
    // Counts the frame; once a second of application time has passed, the rate and its text.
    void UpdateFrameStats(float appTime);
    HRESULT PresentPaced();
    HRESULT ReportError(HRESULT code, int kind);
    static const char* ErrorMessage(HRESULT code);

    // Display modes of the current device.
    int GetVideoModeInfo(int index, int* width, int* height, int* bits);
    int GetCurrentVideoMode();
    void RequestVideoMode(int index);
    void RequestVideoModeAndWindow(int index, bool fullScreen);
    void ApplyVideoMode(int index);
    void ApplyVideoModeAndWindow(int index, bool fullScreen);
    bool TakePendingVideoMode(int* index, bool* withWindow, bool* fullScreen);
    bool HasPendingVideoMode() const { return m_pendingMode >= 0; }

    IDirect3DDevice9* GetDevice() const { return m_pd3dDevice; }
    IDirect3D9* GetDirect3D() const { return m_pD3D; }
    bool UsesExtendedDevice() const;
    bool ResetWithExtension() const { return m_resetWithExtension; }
    D3DPRESENT_PARAMETERS& PresentParameters() { return m_d3dpp; }
    bool IsWindowed() const { return m_bWindowed; }
    // Full screen, "VSync" waits for the vertical sync; windowed, swaps never
    // wait. Applied to the present parameters and the device's swaps.
    void ApplyVSync();
    bool IsActive() const { return m_bActive; }
    bool IsReady() const { return m_bReady; }
    uint32_t DeviceGeneration() const { return m_deviceGeneration; }
    const char* DeviceStats() const { return m_strDeviceStats; }
    // Frames per second over the last second and "fps (width x height x bits)".
    const char* FrameStatsText() const { return m_strFrameStats; }
    float FramesPerSecond() const { return m_fFPS; }
    uint32_t AdapterCount() const { return m_dwNumAdapters; }
    const D3DAdapterInfo& Adapter(uint32_t i) const { return m_Adapters[i]; }
    uint32_t CurrentAdapter() const { return m_dwAdapter; }
    D3DDeviceInfo& CurrentDevice() { return m_Adapters[m_dwAdapter].devices[m_Adapters[m_dwAdapter].dwCurrentDevice]; }
    const D3DCAPS9& Caps() const { return m_d3dCaps; }
    uint32_t CreateFlags() const { return m_dwCreateFlags; }
    float Time() const { return m_fTime; }
    float ElapsedTime() const { return m_fElapsedTime; }
    void SetMainWindow(void* window) { m_hWnd = m_hWndFocus = window; }
    static int PauseCount();

    // Defaults the engine application changes before Create.
    const char* m_strWindowTitle = "Engine3D [DX9]";
    bool m_bUseDepthBuffer = false;
    uint32_t m_dwMinDepthBits = 16;
    uint32_t m_dwMinStencilBits = 0;
    uint32_t m_dwCreationWidth = 400;
    uint32_t m_dwCreationHeight = 300;
    bool m_bShowCursorWhenFullscreen = false;
    bool m_bStartFullscreen = false;
    uint32_t m_dwFullScreenWidth = 1024;
    uint32_t m_dwFullScreenHeight = 768;
    uint32_t m_dwFullScreenBPP = 32;
    bool m_bFrameMoving = true;
    bool m_bSingleStep = false;
    IDirect3DTexture9* m_pHudTexture = nullptr;

protected:
    HRESULT CreateDeviceForChoice();
    void FillWindowedSize(uint32_t* width, uint32_t* height);
    void AddBackBufferToVideoRam(float sign);
    HRESULT WarmUpPresents(int count);
    int* LostFlag();
    int* RestoringFlag();
    int* WasLostFlag();

    D3DAdapterInfo m_Adapters[kMaxAdapters];
    uint32_t m_dwNumAdapters = 0;
    uint32_t m_dwAdapter = 0;
    bool m_bWindowed = false;
    bool m_bActive = false;
    bool m_bReady = false;
    D3DPRESENT_PARAMETERS m_d3dpp;
    void* m_hWnd = nullptr;
    void* m_hWndFocus = nullptr;
    IDirect3D9* m_pD3D = nullptr;
    IDirect3DDevice9* m_pd3dDevice = nullptr;
    D3DCAPS9 m_d3dCaps;
    D3DSURFACE_DESC m_d3dsdBackBuffer;
    D3DSURFACE_DESC m_d3dsdDepthStencil;
    uint32_t m_dwCreateFlags = 0;
    uint32_t m_dwWindowStyle = 0;
    IDirect3DSurface9* m_pBackBuffer = nullptr;   // plain reference
    IDirect3DSurface9* m_pDepthStencil = nullptr; // plain reference
    float m_fTime = 0;
    float m_fElapsedTime = 0;
    float m_fFPS = 0;
    char m_strDeviceStats[90] = {};
    char m_strFrameStats[40] = {};
    uint32_t m_statFrames = 0;
    float m_statStart = -1.0f; // below 0: the count starts at the next frame
    uint32_t m_deviceGeneration = 0;
    bool m_resetWithExtension = false;
    bool m_rememberedPause = false;
    int m_pendingMode = -1;
    bool m_pendingWithWindow = false;
    bool m_pendingFullScreen = false;
    double m_lastPresentTime = 0; // seconds on the steady clock
    bool m_hasPresented = false;
};

namespace Render {

class CRenderFramework : public CD3DApplication {
public:
    // 25..28
    virtual HRESULT RestoreDeviceObjects() { return 0; }
    virtual HRESULT InvalidateDeviceObjects() { return 0; }
    virtual void SetMainWindowHandles(void* window) { SetMainWindow(window); }
    virtual ~CRenderFramework() = default;
};

} // namespace Render

// The one application object (null outside its lifetime).
CD3DApplication* GetD3DApplication();

// Configuration variables registered here.
struct D3DAppVars {
    int VSync = 0;
    int MinVideoMemory = 0;
    int MaxMSAAQuality = 15;
    int UseLSFWindow = 1;
    // The front end's, held here until it is built.
    int MaxVideoWidth = 0;
    int MaxVideoHeight = 0;
    int TimerFreqMult = 1;
    int ProgressBarWait = 0;
};
D3DAppVars& GetD3DAppVars();
// The estimate of video memory in use, kept by every owner of device memory.
float& VideoRamUsed();
// Whether presents keep at least 2 ms apart (on unless a benchmark times the
// frame alone).
bool& PresentPacing();
