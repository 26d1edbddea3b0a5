// Device choice, creation, reset, window modes and the frame step.
#include "Engine3d/Render/D3DApp.h"

#include "Engine3d/Render/EngineError.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/Direct3D9Ex.h"
#include "platform/window/MessageBox.h"
#include "platform/window/SystemInfo.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// The application that current code reaches through GetD3DApplication. The constructor sets it, so
// the newest instance wins, and the destructor clears it only while it still points at the dying
// one.
CD3DApplication* g_app = nullptr;
D3DAppHost g_host;
// Nesting depth of Pause calls, shared by all instances. The frame timer stops on the step from 0
// to 1 and starts again on the step back to 0.
int g_pauseCount = 0;
// Fallback storage for the three loss flags, used while the host supplies no pointer of its own.
int g_ownLost = 0;
int g_ownRestoring = 0;
int g_ownWasLost = 0;
// Estimate in bytes, kept as a float so the float gvar below can show it. AddBackBufferToVideoRam
// adds and subtracts the back buffer's share.
float g_videoRamUsed = 0;

// Must stay above the gvars: they take addresses inside this struct during static initialization.
// The function-local static behind GetD3DAppVars is built on this first call, so those addresses
// refer to a constructed object.
D3DAppVars& V = GetD3DAppVars();
cIGvar VSyncGvar("VSync", &V.VSync, GV_PRG_CFG, "Fullscreen Vertical Sync (0/1)");
cIGvar MinVideoMemoryGvar("MinVideoMemory", &V.MinVideoMemory, 0,
                          "Minimun Video Memory at init in Megabytes (disable=0)");
cIGvar MaxMSAAQualityGvar("MaxMSAAQuality", &V.MaxMSAAQuality, 0,
                          "Maximun multisample antialiasing quality level (disable=0)");
cIGvar UseLSFWindowGvar("UseLSFWindow", &V.UseLSFWindow, 0, "Maintain foreground in fullscreen (disable=0)");
cIGvar MaxVideoWidthGvar("MaxVideoWidth", &V.MaxVideoWidth, GV_READONLY, "Max fullscreen width");
cIGvar MaxVideoHeightGvar("MaxVideoHeight", &V.MaxVideoHeight, GV_READONLY, "Max fullscreen height");
cIGvar TimerFreqMultGvar("TimerFreqMult", &V.TimerFreqMult, GV_COMMAND,
                         "Timer frequency multiplier (def. 1, disable QPF=0)");
cIGvar ProgressBarWaitGvar("ProgressBarWait", &V.ProgressBarWait, 0,
                           "Progress bar wait time after load level (disable=0)");
cFGvar VideoRamUsedGvar("VideoRamUsed", &g_videoRamUsed, 0, "Video memory in use (estimate, bytes)");

// Next multiple of 16, with exact multiples unchanged: 1366 gives 1376 and 1376 stays 1376.
uint32_t RoundUp16(uint32_t v) {
    return (v + 15) & ~15u;
}

bool IsBitsFormat32(D3DFORMAT f) {
    return f == D3DFMT_X8R8G8B8 || f == D3DFMT_A8R8G8B8;
}

// Formats other than the two 32-bit ones count as 16 bits here, and only D3DFMT_UNKNOWN gives 0.
// FormatBitsPerPixel differs: it gives 0 for each format it does not list.
unsigned BitsOfFormat(D3DFORMAT f) {
    return IsBitsFormat32(f) ? 32u : (f == D3DFMT_UNKNOWN ? 0u : 16u);
}

// When false, PaceTwoMilliseconds does not wait but still records the time, so pacing can be
// switched back on with a current timestamp.
bool g_presentPacing = true;

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Presents keep 2 ms apart. The wait sleeps and only spins its last quarter
// millisecond (a sleep may overshoot by that much), so a paced frame costs
// no CPU. Always the real clock, so a stopped test clock cannot hang a
// present; never longer than the 2 ms.
void PaceTwoMilliseconds(double* last, bool* hasLast) {
    constexpr double kGap = 0.002, kSpin = 0.00025;
    double now = SteadySeconds();
    if (*hasLast && g_presentPacing) {
        // The second bound caps the wait at one gap from now, whatever *last holds. With the last
        // present at 10.0000 s and now at 10.0005 s, until is 10.0020 s: the sleep asks for 1.25
        // ms and the spin covers the remaining 0.25 ms.
        const double until = std::min(*last + kGap, now + kGap);
        if (until - now > kSpin)
            std::this_thread::sleep_for(std::chrono::duration<double>(until - now - kSpin));
        // The loop refreshes now, so the time stored in *last is the one after the wait. If the
        // gap has already passed, the first reading ends it.
        while ((now = SteadySeconds()) < until) {
        }
    }
    *last = now;
    *hasLast = true;
}

} // namespace

D3DAppVars& GetD3DAppVars() {
    // Built on first use, which lets gvars and other static objects reach it whatever order they
    // are initialized in.
    static D3DAppVars vars;
    return vars;
}

float& VideoRamUsed() {
    // Handed out by reference, so other code can add its own bytes to the same total.
    return g_videoRamUsed;
}

bool& PresentPacing() {
    return g_presentPacing;
}

void SetD3DAppHost(const D3DAppHost& host) {
    g_host = host;
}

D3DAppHost& GetD3DAppHost() {
    return g_host;
}

CD3DApplication* GetD3DApplication() {
    return g_app;
}

uint32_t FormatBitsPerPixel(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 32;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        return 16;
    default:
        return 0;
    }
}

// Construction --------------------------------------------------------------

CD3DApplication::CD3DApplication() {
    for (D3DAdapterInfo& ai : m_Adapters)
        ai = D3DAdapterInfo{};
    // From here on GetD3DApplication returns this object, before any device exists.
    g_app = this;
}

CD3DApplication::~CD3DApplication() {
    // A later instance may have taken the pointer over, and that one must stay reachable.
    if (g_app == this)
        g_app = nullptr;
}

int* CD3DApplication::LostFlag() {
    // The choice is made on each call. A host installed later therefore switches to its own int,
    // and a value held in the fallback is not carried over.
    return g_host.isLostDevice ? g_host.isLostDevice : &g_ownLost;
}
int* CD3DApplication::RestoringFlag() {
    return g_host.isRestoringDevice ? g_host.isRestoringDevice : &g_ownRestoring;
}
int* CD3DApplication::WasLostFlag() {
    // CheckDevice raises this flag after a successful reset. RenderStep sets it back to the lost
    // flag once a frame has been drawn, so the first frame after a reset still sees it raised.
    return g_host.wasLostDevice ? g_host.wasLostDevice : &g_ownWasLost;
}

int CD3DApplication::PauseCount() {
    return g_pauseCount;
}

bool CD3DApplication::UsesExtendedDevice() const {
    // The device test comes before the call, so this is also valid with no device and then gives
    // false.
    return IsDirect3D9ExLoaded() && m_pd3dDevice && m_pd3dDevice->IsExtended();
}

// The hooks' defaults -------------------------------------------------------

HRESULT CD3DApplication::CheckDeviceCaps(const D3DCAPS9&, uint32_t, D3DFORMAT) {
    // Accepts each combination, so without an override EnumerateDevices settles on the first
    // vertex processing mode it tries.
    return 0;
}
HRESULT CD3DApplication::InitOnce() {
    return 0;
}
HRESULT CD3DApplication::CreateDeviceObjects(int) {
    // The argument tells the cases apart: 0 after a device was created, 1 after a reset.
    return 0;
}
HRESULT CD3DApplication::OnDeviceReady() {
    return 0;
}
HRESULT CD3DApplication::UpdateFrame() {
    return 0;
}
HRESULT CD3DApplication::RenderFrame() {
    // An override may return 1, a success code that RenderStep takes as a request to close the
    // window.
    return 0;
}
HRESULT CD3DApplication::OnDeviceRelease() {
    return 0;
}
HRESULT CD3DApplication::DeleteDeviceObjects(int) {
    // The argument is 1 when the device is about to be reset or replaced, and also after a failed
    // creation; it is 0 in the final cleanup.
    return 0;
}
HRESULT CD3DApplication::FinalCleanup() {
    return 0;
}
HRESULT CD3DApplication::IdleHook() {
    return 0;
}
HRESULT CD3DApplication::SelectDeviceDialog() {
    return 0;
}

// Errors ----------------------------------------------------------------

const char* CD3DApplication::ErrorMessage(HRESULT code) {
    // The cast is needed because HRESULT is signed, while these labels have the top bit set and
    // fit only an unsigned 32-bit type.
    switch (uint32_t(code)) {
    case 0x82000001u:
        return "Could not initialize Direct3D. You may\nwant to check that DirectX 9.0c or better\nis correctly "
               "installed on your system.\n";
    case 0x82000003u:
        return "Could not find any compatible Direct3D\ndevices.";
    case 0x82000004u:
        return "This program cannot run in a desktop\nwindow with the current display settings.\nPlease change your "
               "desktop settings to a\n16- or 32-bit display mode and re-run this\nprogram.";
    case 0x82000005u:
        return "No hardware-accelerated Direct3D devices\nwere found.";
    case 0x82000006u:
        return "This program requires functionality that is\nnot available on your Direct3D hardware\naccelerator.";
    case 0x82000007u:
        return "Your Direct3D hardware accelerator cannot\nrender into a window.\n";
    case 0x82000008u:
        return "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display "
               "settings.\n";
    case 0x82000009u:
        return "This program requires functionality that is\nnot available on your Direct3D hardware\naccelerator "
               "with the current desktop display\nsettings.\n";
    case 0x8200000Au:
        return "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up).";
    case 0x8200000Bu:
        return "Could not load required media.";
    case 0x8200000Cu:
        return "Could not reset the Direct3D device.";
    case 0x8876017Cu:
        return "Not enough video memory.";
    case 0x8007000Eu:
        return "Not enough memory.";
    default:
        return "Generic application error.";
    }
}

HRESULT CD3DApplication::ReportError(HRESULT code, int kind) {
    // The code is passed back unchanged, so callers can report and return in one statement. A kind
    // other than the two tested below reports nothing.
    const char* message = ErrorMessage(code);
    if (kind == MSGERR_APPMUSTEXIT) {
        ReportEngineErrorText(1, "%s", message);
    } else if (kind == MSGWARN_SWITCHEDTOREF) {
        if (m_bStartFullscreen)
            ReportEngineErrorText(1, "%s", message);
        ReportEngineErrorText(0, "%s\nUsing REF (allowed only in windowed)", message);
    }
    return code;
}

// Enumeration -----------------------------------------------------------

bool CD3DApplication::ChooseDepthStencilFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT* out) {
    // A format passes only if the adapter offers it as a depth surface and it also works with a
    // render target of the display format. The display format stands for both adapter format and
    // target format.
    auto passes = [&](D3DFORMAT depth) {
        return SUCCEEDED(
                   m_pD3D->CheckDeviceFormat(adapter, type, display, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, depth)) &&
               SUCCEEDED(m_pD3D->CheckDepthStencilMatch(adapter, type, display, display, depth));
    };
    // The first six entries honour both the depth and the stencil minimum. The next three drop the
    // stencil minimum, and the last takes D16 whatever was asked. With 24 depth and 8 stencil bits
    // the order is D24S8, D24X8, D32, D16, so a caller that needs stencil must look at the format
    // it got.
    const uint32_t d = m_dwMinDepthBits, s = m_dwMinStencilBits;
    struct Try {
        bool allowed;
        D3DFORMAT format;
    } tries[] = {
        {d <= 16 && s == 0, D3DFMT_D16},
        {d <= 15 && s <= 1, D3DFMT_D15S1},
        {d <= 24 && s == 0, D3DFMT_D24X8},
        {d <= 24 && s <= 8, D3DFMT_D24S8},
        {d <= 24 && s <= 4, D3DFMT_D24X4S4},
        {d <= 32 && s == 0, D3DFMT_D32},
        {d <= 16, D3DFMT_D16},
        {d <= 24, D3DFMT_D24X8},
        {d <= 32, D3DFMT_D32},
        {true, D3DFMT_D16},
    };
    for (const Try& t : tries)
        if (t.allowed && passes(t.format)) {
            *out = t.format;
            return true;
        }
    // With no match the output is left untouched, and EnumerateDevices then drops the display
    // format.
    return false;
}

HRESULT CD3DApplication::EnumerateDevices() {
    const D3DAppVars& vars = GetD3DAppVars();
    // What was learned about hardware devices on all adapters. It only selects the message when
    // the windowed search ends on a device that is not HAL.
    bool halExists = false, halWindowed = false, halDesktop = false, halHasModes = false;
    m_dwNumAdapters = 0;
    uint32_t count = m_pD3D->GetAdapterCount();
    for (uint32_t a = 0; a < count && m_dwNumAdapters < kMaxAdapters; ++a) {
        // The slot is counted only at the end of the loop. An adapter that yields no device leaves
        // the count alone, and the next adapter clears and refills the same slot.
        D3DAdapterInfo& ai = m_Adapters[m_dwNumAdapters];
        ai = D3DAdapterInfo{};
        m_pD3D->GetAdapterIdentifier(a, 0, &ai.d3dAdapterIdentifier);
        m_pD3D->GetAdapterDisplayMode(a, &ai.d3ddmDesktop);

        D3DDISPLAYMODE modes[kMaxListedModes];
        uint32_t numModes = 0;
        D3DFORMAT formats[kMaxListedFormats];
        uint32_t numFormats = 0;
        // The desktop format must be entry 0: the tests of f == 0 and confirmed[0] below rely on
        // that position.
        formats[numFormats++] = ai.d3ddmDesktop.Format;
        uint32_t modeCount = m_pD3D->GetAdapterModeCount(a, D3DFMT_X8R8G8B8);
        for (uint32_t i = 0; i < modeCount && numModes < kMaxListedModes; ++i) {
            D3DDISPLAYMODE m;
            if (FAILED(m_pD3D->EnumAdapterModes(a, D3DFMT_X8R8G8B8, i, &m)))
                continue;
            // Narrower modes are never listed, so 800x600 cannot be chosen.
            if (m.Width < 1024)
                continue;
            // A limit of 128 or less means no limit. With MaxVideoWidth 1920 a 2560 wide mode is
            // dropped; with 0 it stays. The height limit works the same way.
            if (vars.MaxVideoWidth > 128 && m.Width > uint32_t(vars.MaxVideoWidth))
                continue;
            if (vars.MaxVideoHeight > 128 && m.Height > uint32_t(vars.MaxVideoHeight))
                continue;
            // The refresh rate is left out of the comparison, so a size offered at 60 and at 144
            // Hz is kept once.
            bool seen = false;
            for (uint32_t j = 0; j < numModes && !seen; ++j)
                seen = modes[j].Width == m.Width && modes[j].Height == m.Height && modes[j].Format == m.Format;
            if (seen)
                continue;
            // One entry now stands for all rates of that size, so no single rate is kept.
            m.RefreshRate = 0;
            modes[numModes++] = m;
            bool known = std::find(formats, formats + numFormats, m.Format) != formats + numFormats;
            if (!known && numFormats < kMaxListedFormats)
                formats[numFormats++] = m.Format;
        }
        // Ascending width, then height. This order carries over into di.modes and so fixes the
        // mode indices that GetVideoModeInfo and the Request methods use.
        std::sort(modes, modes + numModes, [](const D3DDISPLAYMODE& x, const D3DDISPLAYMODE& y) {
            if (x.Width != y.Width)
                return x.Width < y.Width;
            if (x.Height != y.Height)
                return x.Height < y.Height;
            return x.Format > y.Format;
        });

        // HAL comes before REF, so within an adapter the searches below meet the hardware device
        // first.
        const D3DDEVTYPE types[] = {D3DDEVTYPE_HAL, D3DDEVTYPE_REF};
        const char* names[] = {"HAL", "REF"};
        for (int t = 0; t < 2 && ai.dwNumDevices < kMaxDevicesPerAdapter; ++t) {
            // As with adapters, the slot is counted only once the device has at least one mode;
            // otherwise the next type reuses it.
            D3DDeviceInfo& di = ai.devices[ai.dwNumDevices];
            di = D3DDeviceInfo{};
            di.DeviceType = types[t];
            di.strDesc = names[t];
            if (FAILED(m_pD3D->GetDeviceCaps(a, types[t], &di.d3dCaps)))
                continue;
            // These three arrays run parallel to formats: whether the format is usable, with which
            // vertex processing flags, and with which depth format.
            bool confirmed[kMaxListedFormats] = {};
            uint32_t behavior[kMaxListedFormats] = {};
            D3DFORMAT depth[kMaxListedFormats] = {};
            for (uint32_t f = 0; f < numFormats; ++f) {
                if (FAILED(m_pD3D->CheckDeviceType(a, types[t], formats[f], formats[f], false)))
                    continue;
                if (types[t] == D3DDEVTYPE_HAL) {
                    halExists = true;
                    halWindowed = true;
                    if (f == 0)
                        halDesktop = true;
                }
                // Ordered from pure hardware down to software processing. At most four are added,
                // which is the array's size. A device without hardware transform and lighting gets
                // the software entry alone.
                uint32_t tries[4];
                int numTries = 0;
                if (di.d3dCaps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
                    if (di.d3dCaps.DevCaps & D3DDEVCAPS_PUREDEVICE)
                        tries[numTries++] = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
                    tries[numTries++] = D3DCREATE_HARDWARE_VERTEXPROCESSING;
                    tries[numTries++] = D3DCREATE_MIXED_VERTEXPROCESSING;
                }
                tries[numTries++] = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
                // Stops at the first combination CheckDeviceCaps accepts, so the order of tries is
                // the order of preference.
                for (int i = 0; i < numTries && !confirmed[f]; ++i)
                    if (SUCCEEDED(CheckDeviceCaps(di.d3dCaps, tries[i], formats[f]))) {
                        confirmed[f] = true;
                        behavior[f] = tries[i];
                    }
                // A format without a matching depth buffer is given up even though the caps check
                // passed. Without a depth buffer, depth[f] keeps its zero value.
                if (confirmed[f] && m_bUseDepthBuffer)
                    confirmed[f] = ChooseDepthStencilFormat(a, types[t], formats[f], &depth[f]);
            }
            // Modes form the outer loop so the sorted order survives. Formats holds no duplicates,
            // so a mode is added at most once, and when the list is full the largest sizes are the
            // ones left out.
            for (uint32_t m = 0; m < numModes; ++m)
                for (uint32_t f = 0; f < numFormats; ++f)
                    if (confirmed[f] && formats[f] == modes[m].Format && di.dwNumModes < kMaxModesPerDevice) {
                        di.modes[di.dwNumModes++] =
                            D3DModeInfo{modes[m].Width, modes[m].Height, formats[f], behavior[f], depth[f]};
                        if (types[t] == D3DDEVTYPE_HAL)
                            halHasModes = true;
                    }
            // Three passes pick the starting mode, each overriding the one before. This one has no
            // break, so the last 1024 wide mode wins: of 1024x576 and 1024x768 it takes 1024x768.
            for (uint32_t m = 0; m < di.dwNumModes; ++m)
                if (di.modes[m].Width == 1024)
                    di.dwCurrentMode = m;
            // The wanted size beats the 1024 default, in whatever format it comes.
            for (uint32_t m = 0; m < di.dwNumModes; ++m)
                if (di.modes[m].Width == m_dwFullScreenWidth && di.modes[m].Height == m_dwFullScreenHeight)
                    di.dwCurrentMode = m;
            for (uint32_t m = 0; m < di.dwNumModes; ++m) {
                const D3DModeInfo& mi = di.modes[m];
                // A wanted depth of 16 accepts only R5G6B5; any other value asks for one of the
                // two 32-bit formats.
                bool formatFits = m_dwFullScreenBPP == 16 ? mi.Format == D3DFMT_R5G6B5 : IsBitsFormat32(mi.Format);
                if (mi.Width == m_dwFullScreenWidth && mi.Height == m_dwFullScreenHeight && formatFits) {
                    di.dwCurrentMode = m;
                    break;
                }
            }
            // A windowed back buffer uses the desktop format, so only a device that confirmed
            // entry 0 can run in a window.
            if (confirmed[0]) {
                di.bCanDoWindowed = true;
                di.bWindowed = true;
            }
            // A device is kept for its mode list, so one without modes is dropped even if it could
            // run in a window.
            if (di.dwNumModes > 0)
                ++ai.dwNumDevices;
        }
        if (ai.dwNumDevices > 0)
            ++m_dwNumAdapters;
    }
    if (m_dwNumAdapters == 0)
        return D3DAPPERR_NOCOMPATIBLEDEVICES;

    // A fullscreen start takes the first HAL device. Without one, control falls through to the
    // windowed search.
    if (m_bStartFullscreen) {
        for (uint32_t a = 0; a < m_dwNumAdapters; ++a)
            for (uint32_t d = 0; d < m_Adapters[a].dwNumDevices; ++d)
                if (m_Adapters[a].devices[d].DeviceType == D3DDEVTYPE_HAL) {
                    m_dwAdapter = a;
                    m_Adapters[a].dwCurrentDevice = d;
                    // The device's own flag and m_bWindowed are changed together;
                    // CreateDeviceForChoice later copies the device's flag when it falls back to
                    // REF.
                    m_Adapters[a].devices[d].bWindowed = false;
                    m_bWindowed = false;
                    return 0;
                }
    }
    // The first device able to run in a window wins, in adapter order and then device order. A REF
    // device on the first adapter therefore comes before a HAL device on the second.
    for (uint32_t a = 0; a < m_dwNumAdapters; ++a)
        for (uint32_t d = 0; d < m_Adapters[a].dwNumDevices; ++d) {
            D3DDeviceInfo& di = m_Adapters[a].devices[d];
            if (!di.bWindowed)
                continue;
            m_dwAdapter = a;
            m_Adapters[a].dwCurrentDevice = d;
            m_bWindowed = true;
            if (di.DeviceType != D3DDEVTYPE_HAL) {
                HRESULT code = !halExists                  ? D3DAPPERR_NOHARDWAREDEVICE
                               : !halHasModes              ? D3DAPPERR_HALNOTCOMPATIBLE
                               : halWindowed && halDesktop ? D3DAPPERR_NOHALTHISMODE
                               : halWindowed               ? D3DAPPERR_NODESKTOPHAL
                                                           : D3DAPPERR_NOWINDOWEDHAL;
                // Only a notice: the REF device stays selected and the enumeration still succeeds.
                ReportError(code, MSGWARN_SWITCHEDTOREF);
            }
            return 0;
        }
    return D3DAPPERR_NOWINDOWABLEDEVICES;
}

// Start and device creation ---------------------------------------------

HRESULT CD3DApplication::Create(void*) {
    if (IsDirect3D9ExLoaded()) {
        m_pD3D = GetDirect3D9Ex();
        // Takes a reference of this object's own, so the Release in Cleanup3D and on the failure
        // paths balances both ways of obtaining the interface.
        m_pD3D->AddRef();
    } else {
        m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    }
    if (!m_pD3D) {
        ReportEngineErrorText(1, "%s", ErrorMessage(D3DAPPERR_NODIRECT3D));
        return D3DAPPERR_NODIRECT3D;
    }
    m_pHudTexture = nullptr;
    HRESULT hr = EnumerateDevices();
    if (FAILED(hr)) {
        m_pD3D->Release();
        m_pD3D = nullptr;
        return ReportError(hr, MSGERR_APPMUSTEXIT);
    }
    if (!m_hWndFocus)
        m_hWndFocus = m_hWnd;
    // In tool mode the window keeps its reported position but is set to 640x480. The width and
    // height read here are not used.
    if (g_host.toolMode && g_host.toolMode() != 0 && m_bWindowed && g_host.placeWindow) {
        int x = 0, y = 0, w = 0, h = 0;
        GetMainWindowClientRect(&x, &y, &w, &h);
        g_host.placeWindow(x, y, 640, 480, false);
    }
    // The flag is down while InitOnce runs and goes up before the device is created, so the hooks
    // CreateDeviceObjects and OnDeviceReady run with it raised.
    RenderStateCacheDeviceReady() = false;
    hr = InitOnce();
    if (SUCCEEDED(hr)) {
        RenderStateCacheDeviceReady() = true;
        // Despite its name, this call creates the device and its objects.
        hr = CheckVideoMemory();
    }
    if (FAILED(hr)) {
        m_pD3D->Release();
        m_pD3D = nullptr;
        return ReportError(hr, MSGERR_APPMUSTEXIT);
    }
    FrameTimer(TIMER_START);
    m_bReady = true;
    return 0;
}

// Back buffer size for windowed mode: rounded up to 16 and never below 1024x576. A 1366x768 window
// gives 1376x768, and 800x500 gives 1024x576. Negative sizes count as 0 before the conversion to
// unsigned.
void CD3DApplication::FillWindowedSize(uint32_t* width, uint32_t* height) {
    RenderVars& r = GetRenderVars();
    int w = r.WindowWidth, h = r.WindowHeight;
    if (r.gvWindowMaximized) {
        int x = 0, y = 0, cw = 0, ch = 0;
        GetMainWindowClientRect(&x, &y, &cw, &ch);
        // An empty client area keeps the stored window size.
        if (cw > 0 && ch > 0) {
            w = cw;
            h = ch;
        }
    }
    *width = std::max(1024u, RoundUp16(uint32_t(std::max(w, 0))));
    *height = std::max(576u, RoundUp16(uint32_t(std::max(h, 0))));
}

// Works from the current m_d3dpp, so subtract before its size or format changes and add after. A
// 1920x1080 buffer at 4 bytes a pixel accounts for 8294400 bytes.
void CD3DApplication::AddBackBufferToVideoRam(float sign) {
    VideoRamUsed() += sign * float(FormatBytesPerPixel(m_d3dpp.BackBufferFormat)) * float(m_d3dpp.BackBufferWidth) *
                      float(m_d3dpp.BackBufferHeight);
}

HRESULT CD3DApplication::WarmUpPresents(int count) {
    // The device is tested on each round, and the method returns 0 whatever the presents or resets
    // gave.
    for (int i = 0; i < count && m_pd3dDevice; ++i) {
        PaceTwoMilliseconds(&m_lastPresentTime, &m_hasPresented);
        m_pd3dDevice->Present();
        // Both callers run this before CreateDeviceObjects, because a Direct3D 9 reset fails while
        // default pool resources exist. The surfaces are read again because a reset replaces them.
        if (CheckDeviceState(m_pd3dDevice) == D3DERR_DEVICENOTRESET && SUCCEEDED(ResetDevice()))
            ReadSurfaceDescs();
    }
    return 0;
}

HRESULT CD3DApplication::CheckVideoMemory() {
    // The comparison with MinVideoMemory happens inside this call, once a device exists to ask.
    return CreateDeviceForChoice();
}

HRESULT CD3DApplication::CreateDeviceForChoice() {
    // Comes before the device is created, so in fullscreen the window already covers the mode's
    // area.
    ApplyWindowStyle();
    D3DAdapterInfo& ai = m_Adapters[m_dwAdapter];
    D3DDeviceInfo& di = ai.devices[ai.dwCurrentDevice];
    D3DModeInfo& mode = di.modes[di.dwCurrentMode];
    RenderVars& r = GetRenderVars();

    // Starts from zero, which leaves multisampling off and the refresh rate at its default.
    m_d3dpp = D3DPRESENT_PARAMETERS{};
    m_d3dpp.Windowed = m_bWindowed;
    m_d3dpp.BackBufferCount = 2;
    m_d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_d3dpp.hDeviceWindow = m_hWnd;
    m_d3dpp.EnableAutoDepthStencil = m_bUseDepthBuffer;
    // Taken from the selected mode even for a window, where size and format come from elsewhere.
    m_d3dpp.AutoDepthStencilFormat = mode.DepthStencilFormat;
    if (m_bWindowed) {
        FillWindowedSize(&m_d3dpp.BackBufferWidth, &m_d3dpp.BackBufferHeight);
        m_d3dpp.BackBufferFormat = ai.d3ddmDesktop.Format;
    } else {
        m_d3dpp.BackBufferWidth = mode.Width;
        m_d3dpp.BackBufferHeight = mode.Height;
        m_d3dpp.BackBufferFormat = mode.Format;
        if (g_host.setDisplayAspect && mode.Height)
            g_host.setDisplayAspect(float(mode.Width) / float(mode.Height));
    }
    // Waiting for the vertical sync applies only in fullscreen with VSync set; a window presents
    // immediately.
    m_d3dpp.PresentationInterval =
        m_bWindowed || GetD3DAppVars().VSync == 0 ? D3DPRESENT_INTERVAL_IMMEDIATE : D3DPRESENT_INTERVAL_ONE;

    // Tries the extended creation first and falls back to the plain interface with the same
    // parameters.
    HRESULT hr = CreateDeviceEx(m_dwAdapter, di.DeviceType, m_hWndFocus, mode.dwBehavior, &m_d3dpp, &m_pd3dDevice);
    if (FAILED(hr))
        hr = m_pD3D->CreateDevice(m_dwAdapter, di.DeviceType, m_hWndFocus, mode.dwBehavior, &m_d3dpp, &m_pd3dDevice);
    if (SUCCEEDED(hr)) {
        AddBackBufferToVideoRam(1.0f);
        if (m_bWindowed) {
            if (g_host.placeWindow)
                g_host.placeWindow(r.WindowPosX, r.WindowPosY, r.WindowWidth, r.WindowHeight, r.gvWindowMaximized != 0);
        } else if (g_host.showCursor) {
            g_host.showCursor(false);
        }
        int minMb = GetD3DAppVars().MinVideoMemory;
        // The shift turns bytes into whole megabytes: 268435456 becomes 256. A minimum of 0 skips
        // the check.
        if (minMb > 0 && int(m_pd3dDevice->GetAvailableTextureMem() >> 20) < minMb) {
            char text[128];
            SafeSnprintf(text, sizeof(text), "You need at least %d MB of Video+AGP memory.", minMb);
            MessageBox(text, "Warning", MB_ICONWARNING | MB_TASKMODAL);
            PlatformExitProcess(-1);
            return E_FAIL; // only reached when the exit is intercepted
        }
        m_pd3dDevice->GetDeviceCaps(&m_d3dCaps);
        m_dwCreateFlags = mode.dwBehavior;

        const char* type = di.DeviceType == D3DDEVTYPE_REF ? "REF" : di.DeviceType == D3DDEVTYPE_HAL ? "HAL" : "SW";
        bool hw = di.DeviceType == D3DDEVTYPE_HAL;
        // The pure flag is tested first because EnumerateDevices sets it together with the
        // hardware flag, which would otherwise match and hide it.
        const char* vp =
            (mode.dwBehavior & D3DCREATE_PUREDEVICE) ? (hw ? " (pure hw vp)" : " (simulated pure hw vp)")
            : (mode.dwBehavior & D3DCREATE_HARDWARE_VERTEXPROCESSING) ? (hw ? " (hw vp)" : " (simulated hw vp)")
            : (mode.dwBehavior & D3DCREATE_MIXED_VERTEXPROCESSING)    ? (hw ? " (mixed vp)" : " (simulated mixed vp)")
                                                                      : " (sw vp)";
        if (hw)
            SafeSnprintf(m_strDeviceStats, sizeof(m_strDeviceStats), "%s%s: %s", type, vp,
                         ai.d3dAdapterIdentifier.Description);
        else
            SafeSnprintf(m_strDeviceStats, sizeof(m_strDeviceStats), "%s%s", type, vp);

        ReadSurfaceDescs();
        // Runs while no device objects exist yet, since it may reset the device.
        WarmUpPresents(5);
        hr = CreateDeviceObjects(0);
        if (SUCCEEDED(hr))
            hr = OnDeviceReady();
        if (SUCCEEDED(hr)) {
            m_bActive = true;
            return 0;
        }
        // Reached when a creation hook failed. Both release hooks run before the device goes, and
        // hr keeps the failure for the fallback below.
        OnDeviceRelease();
        DeleteDeviceObjects(1);
        m_pd3dDevice->Release();
        m_pd3dDevice = nullptr;
        // These two hold no reference of their own, so they are cleared and not released.
        m_pBackBuffer = m_pDepthStencil = nullptr;
    }
    // When a hardware device fails, the failure is reported and the first adapter's REF device is
    // tried. The nested call runs with a REF device and skips this block, so the recursion ends
    // after one level.
    if (di.DeviceType == D3DDEVTYPE_HAL) {
        ReportError(hr, MSGERR_APPMUSTEXIT);
        D3DAdapterInfo& first = m_Adapters[0];
        for (uint32_t d = 0; d < first.dwNumDevices; ++d)
            if (first.devices[d].DeviceType == D3DDEVTYPE_REF) {
                m_dwAdapter = 0;
                first.dwCurrentDevice = d;
                m_bWindowed = first.devices[d].bWindowed;
                break;
            }
        if (first.devices[first.dwCurrentDevice].DeviceType == D3DDEVTYPE_REF && m_dwAdapter == 0)
            return CreateDeviceForChoice();
    }
    return hr;
}

HRESULT CD3DApplication::ReadSurfaceDescs() {
    if (!m_pd3dDevice)
        return E_FAIL;
    // The getters add a reference that is given back at once, leaving m_pBackBuffer and
    // m_pDepthStencil as borrowed pointers. They hold only until the next reset or release, so
    // this must run again after each reset.
    IDirect3DSurface9* surface = nullptr;
    m_pBackBuffer = nullptr;
    if (SUCCEEDED(m_pd3dDevice->GetBackBuffer(0, 0, &surface)) && surface) {
        surface->GetDesc(&m_d3dsdBackBuffer);
        m_pBackBuffer = surface;
        surface->Release(); // the device keeps it alive
    }
    // Cleared first, so a device without a depth buffer shows an empty description and a null
    // pointer, not those of an earlier device.
    m_d3dsdDepthStencil = D3DSURFACE_DESC{};
    m_pDepthStencil = nullptr;
    if (m_bUseDepthBuffer && SUCCEEDED(m_pd3dDevice->GetDepthStencilSurface(&surface)) && surface) {
        surface->GetDesc(&m_d3dsdDepthStencil);
        m_pDepthStencil = surface;
        surface->Release();
    }
    // Goes up on each re-read, so a changed number shows that the surface pointers were taken
    // anew.
    ++m_deviceGeneration;
    return 0;
}

void CD3DApplication::ApplyVSync() {
    // Sets the interval for later resets and passes it on for the running device; there is no
    // reset here.
    m_d3dpp.PresentationInterval =
        m_bWindowed || GetD3DAppVars().VSync == 0 ? D3DPRESENT_INTERVAL_IMMEDIATE : D3DPRESENT_INTERVAL_ONE;
    SetRenderSwapInterval(m_d3dpp.PresentationInterval);
}

// Reset ----------------------------------------------------------------

HRESULT CD3DApplication::ResetDevice() {
    // Written again before each reset, so a reset always asks for no multisampling and picks up
    // the current VSync value.
    m_d3dpp.MultiSampleType = 0;
    m_d3dpp.MultiSampleQuality = 0;
    m_d3dpp.PresentationInterval =
        m_bWindowed || GetD3DAppVars().VSync == 0 ? D3DPRESENT_INTERVAL_IMMEDIATE : D3DPRESENT_INTERVAL_ONE;
    return ResetDeviceEx(m_pd3dDevice, &m_d3dpp);
}

HRESULT CD3DApplication::Reset3D() {
    if (!m_pd3dDevice)
        return E_FAIL;
    m_resetWithExtension = UsesExtendedDevice();
    // The order is fixed: release hooks, reset, surfaces, warm-up, creation hooks. A failure here
    // stops before anything is deleted or reset.
    HRESULT hr = OnDeviceRelease();
    if (FAILED(hr))
        return hr;
    DeleteDeviceObjects(1);
    hr = ResetDevice();
    if (FAILED(hr))
        return hr;
    ReadSurfaceDescs();
    WarmUpPresents(10);
    hr = CreateDeviceObjects(1);
    if (FAILED(hr))
        return hr;
    hr = OnDeviceReady();
    if (FAILED(hr))
        return hr;
    // With motion off, RenderStep would skip UpdateFrame. The single step lets it run once after
    // the reset.
    if (!m_bFrameMoving) {
        m_bSingleStep = true;
        FrameTimer(TIMER_START);
        FrameTimer(TIMER_STOP);
    }
    m_resetWithExtension = false;
    return 0;
}

// True means the device can be used now. False with a result of 0 means skip this frame; false
// with a failure code is an error that RenderStep hands to its caller.
bool CD3DApplication::CheckDevice(HRESULT* result) {
    HRESULT dummy = 0;
    if (!result)
        result = &dummy;
    if (!m_pd3dDevice) {
        *result = E_FAIL;
        return false;
    }
    HRESULT hr = CheckDeviceState(m_pd3dDevice);
    if (SUCCEEDED(hr))
        return true;
    bool loading = g_host.loadingActive ? g_host.loadingActive() : LoadingScreenActive();
    // Writes the setting itself, and it is not restored here afterwards.
    if (loading)
        GetD3DAppVars().ProgressBarWait = 0;
    int* lost = LostFlag();
    // While loading, any bad device state is handled as a loss, so no reset starts in the middle
    // of a load.
    if (hr == D3DERR_DEVICELOST || loading) {
        // Only the first call of a loss gets in. A second pass would read the pause set here and
        // remember it as the earlier state.
        if (*lost == 0) {
            *lost = 1;
            m_rememberedPause = g_host.getAppPaused ? g_host.getAppPaused() : false;
            if (g_host.setAppPaused)
                g_host.setAppPaused(true);
            if (g_host.cancelInputHandlers)
                g_host.cancelInputHandlers();
            if (g_host.pauseGameSounds)
                g_host.pauseGameSounds(true);
        }
        *result = 0;
        return false;
    }
    if (hr == D3DERR_DEVICENOTRESET || hr == D3DERR_DEVICEREMOVED || hr == D3DERR_DEVICEHUNG) {
        // The desktop format may have changed meanwhile, and a windowed back buffer has to follow
        // it.
        if (m_bWindowed) {
            D3DDISPLAYMODE mode;
            if (SUCCEEDED(m_pD3D->GetAdapterDisplayMode(m_dwAdapter, &mode)))
                m_d3dpp.BackBufferFormat = mode.Format;
        }
        *RestoringFlag() = 1;
        HRESULT reset = Reset3D();
        if (FAILED(reset)) {
            *RestoringFlag() = 0;
            *result = ReportError(D3DAPPERR_RESETFAILED, MSGERR_APPMUSTEXIT);
            return false;
        }
        // The pause and the sounds are given back only when this loss took them.
        bool tookPause = *lost != 0;
        *lost = 0;
        *WasLostFlag() = 1;
        if (tookPause) {
            if (g_host.setAppPaused)
                g_host.setAppPaused(m_rememberedPause);
            // An application that was paused before the loss stays paused, so its input is
            // cancelled again.
            if (m_rememberedPause && g_host.cancelInputHandlers)
                g_host.cancelInputHandlers();
            if (g_host.pauseGameSounds)
                g_host.pauseGameSounds(false);
        }
        *RestoringFlag() = 0;
        *result = reset;
        // False even after a successful reset: this frame is skipped with result 0, and drawing
        // resumes on the next step.
        return false;
    }
    *result = hr;
    return false;
}

// Frame ------------------------------------------------------------------

HRESULT CD3DApplication::RenderStep() {
    // A step that arrives while a reset is under way does nothing, so it cannot touch a
    // half-restored device.
    if (*RestoringFlag())
        return 0;
    // An extended device is not asked for its state on each frame, only while the lost flag is up.
    // Other devices are checked on each step.
    if (!UsesExtendedDevice() || *LostFlag()) {
        HRESULT result = 0;
        if (!CheckDevice(&result))
            return result;
    }
    float appTime = FrameTimer(TIMER_GETAPPTIME);
    float elapsed = FrameTimer(TIMER_GETELAPSEDTIME);
    // No time has passed since the last step, so there is nothing to update and nothing is drawn
    // either.
    if (elapsed == 0.0f && m_bFrameMoving)
        return 0;
    if (m_bFrameMoving || m_bSingleStep) {
        m_fTime = appTime;
        m_fElapsedTime = elapsed;
        HRESULT hr = UpdateFrame();
        if (FAILED(hr))
            return hr;
        m_bSingleStep = false;
    }
    UpdateFrameStats(appTime);
    HRESULT hr = RenderFrame();
    if (FAILED(hr))
        return hr;
    // 1 is a success code and gets past the FAILED test, so it needs a check of its own.
    if (hr == 1) {
        PostWindowEvent(WM_CLOSE);
        return 0;
    }
    *WasLostFlag() = *LostFlag();
    return 0;
}

void CD3DApplication::UpdateFrameStats(float appTime) {
    // A negative start means counting has not begun. A time earlier than the start also begins a
    // new interval.
    if (m_statStart < 0.0f || appTime < m_statStart) {
        m_statStart = appTime;
        m_statFrames = 0;
        return;
    }
    ++m_statFrames;
    if (appTime - m_statStart < 1.0f)
        return;
    // Divides by the time really elapsed, not by one second: 90 frames over 1.5 s give 60 fps.
    m_fFPS = float(m_statFrames) / (appTime - m_statStart);
    m_statStart = appTime;
    m_statFrames = 0;
    SafeSnprintf(m_strFrameStats, sizeof(m_strFrameStats), "%.02f fps (%ux%ux%u)", double(m_fFPS),
                 m_d3dpp.BackBufferWidth, m_d3dpp.BackBufferHeight, BitsOfFormat(m_d3dpp.BackBufferFormat));
}

void CD3DApplication::RestoreBackBufferTarget() {
    if (!m_pd3dDevice)
        return;
    // Render target 0 may not be null, so a missing back buffer leaves the current target. A null
    // depth surface is allowed and unbinds the old one.
    if (m_pBackBuffer)
        m_pd3dDevice->SetRenderTarget(0, m_pBackBuffer);
    m_pd3dDevice->SetDepthStencilSurface(m_pDepthStencil);
}

HRESULT CD3DApplication::PresentPaced() {
    if (!m_pd3dDevice)
        return E_FAIL;
    // Shares its timestamp with WarmUpPresents, so the first frame after the warm-up keeps its
    // distance as well.
    PaceTwoMilliseconds(&m_lastPresentTime, &m_hasPresented);
    return PresentEx(m_pd3dDevice);
}

// Calls nest: after two pauses, one resume leaves the timer stopped. A resume with no pause open
// is ignored, so the count never drops below 0.
void CD3DApplication::Pause(bool pause) {
    if (pause) {
        ++g_pauseCount;
        if (g_pauseCount == 1 && m_bFrameMoving)
            FrameTimer(TIMER_STOP);
    } else if (g_pauseCount > 0) {
        --g_pauseCount;
        if (g_pauseCount == 0 && m_bFrameMoving)
            FrameTimer(TIMER_START);
    }
    // Recomputed on each call, so any open pause means not ready.
    m_bReady = g_pauseCount == 0;
}

// Window modes -----------------------------------------------------------

void CD3DApplication::ApplyWindowStyle() {
    RenderVars& r = GetRenderVars();
    if (m_bWindowed) {
        // The two styles differ only in bit 0x01000000, set for a maximized window. Only the
        // member is stored here; callers place a windowed window after the device work is done.
        m_dwWindowStyle = r.gvWindowMaximized ? 0x81CF0000u : 0x80CF0000u;
    } else {
        m_dwWindowStyle = 0x90080000u;
        D3DDeviceInfo& di = CurrentDevice();
        const D3DModeInfo& mode = di.modes[di.dwCurrentMode];
        if (g_host.placeWindow)
            g_host.placeWindow(0, 0, int(mode.Width), int(mode.Height), false);
    }
}

HRESULT CD3DApplication::ToggleFullscreen() {
    D3DAdapterInfo& ai = m_Adapters[m_dwAdapter];
    D3DDeviceInfo& di = ai.devices[ai.dwCurrentDevice];
    // Leaving fullscreen on a device that cannot run in a window needs a different device, so a
    // reset is not enough.
    if (!m_bWindowed && !di.bCanDoWindowed)
        return SwitchToWindowed();
    m_bReady = false;
    // Must come before m_d3dpp changes, so that it takes off exactly what was added for the old
    // buffer.
    AddBackBufferToVideoRam(-1.0f);
    m_bWindowed = !m_bWindowed;
    di.bWindowed = m_bWindowed;
    // Reads m_bWindowed, so it has to follow the flip above.
    ApplyWindowStyle();
    const D3DModeInfo& mode = di.modes[di.dwCurrentMode];
    m_d3dpp.Windowed = m_bWindowed;
    m_d3dpp.AutoDepthStencilFormat = mode.DepthStencilFormat;
    m_d3dpp.hDeviceWindow = m_hWnd;
    if (m_bWindowed) {
        FillWindowedSize(&m_d3dpp.BackBufferWidth, &m_d3dpp.BackBufferHeight);
        m_d3dpp.BackBufferFormat = ai.d3ddmDesktop.Format;
    } else {
        m_d3dpp.BackBufferWidth = mode.Width;
        m_d3dpp.BackBufferHeight = mode.Height;
        m_d3dpp.BackBufferFormat = mode.Format;
        if (g_host.setDisplayAspect && mode.Height)
            g_host.setDisplayAspect(float(mode.Width) / float(mode.Height));
    }
    m_d3dpp.MultiSampleType = 0;
    m_d3dpp.MultiSampleQuality = 0;
    m_d3dpp.PresentationInterval =
        m_bWindowed || GetD3DAppVars().VSync == 0 ? D3DPRESENT_INTERVAL_IMMEDIATE : D3DPRESENT_INTERVAL_ONE;
    // On failure m_bReady stays false, and the new buffer is not added to the estimate.
    if (FAILED(Reset3D()))
        return ReportError(D3DAPPERR_RESETFAILED, MSGERR_APPMUSTEXIT);
    AddBackBufferToVideoRam(1.0f);
    if (m_bWindowed && g_host.placeWindow) {
        RenderVars& r = GetRenderVars();
        g_host.placeWindow(r.WindowPosX, r.WindowPosY, r.WindowWidth, r.WindowHeight, r.gvWindowMaximized != 0);
    }
    // The cursor shows in a window and is hidden in fullscreen.
    if (g_host.showCursor)
        g_host.showCursor(m_bWindowed);
    m_bReady = true;
    return 0;
}

HRESULT CD3DApplication::SwitchToWindowed() {
    // Looks through all adapters for a device that can run in a window. If there is none, it
    // returns before anything has been changed or released.
    if (!CurrentDevice().bCanDoWindowed) {
        bool found = false;
        for (uint32_t a = 0; a < m_dwNumAdapters && !found; ++a)
            for (uint32_t d = 0; d < m_Adapters[a].dwNumDevices && !found; ++d)
                if (m_Adapters[a].devices[d].bCanDoWindowed) {
                    m_dwAdapter = a;
                    m_Adapters[a].dwCurrentDevice = d;
                    found = true;
                }
        if (!found)
            return E_FAIL;
    }
    CurrentDevice().bWindowed = true;
    m_bWindowed = true;
    m_bReady = false;
    OnDeviceRelease();
    DeleteDeviceObjects(1);
    if (m_pd3dDevice) {
        // Release returns the references still held. Anything above 0 means some object keeps the
        // old device alive, and no new one is created then.
        uint32_t left = m_pd3dDevice->Release();
        m_pd3dDevice = nullptr;
        m_pBackBuffer = m_pDepthStencil = nullptr;
        if (left > 0)
            return ReportError(D3DAPPERR_NONZEROREFCOUNT, MSGERR_APPMUSTEXIT);
    }
    // Builds a whole new device for the selection made above, including the warm-up and the
    // creation hooks.
    HRESULT hr = CheckVideoMemory();
    if (FAILED(hr))
        return ReportError(hr, MSGERR_APPMUSTEXIT);
    m_bReady = true;
    return 0;
}

// Release --------------------------------------------------------------

HRESULT CD3DApplication::Cleanup3D() {
    m_bActive = false;
    m_bReady = false;
    if (m_pd3dDevice) {
        // This texture belongs to the application and not to the hooks, so it is released here,
        // ahead of the device.
        if (m_pHudTexture) {
            m_pHudTexture->Release();
            m_pHudTexture = nullptr;
        }
        OnDeviceRelease();
        DeleteDeviceObjects(0);
        // Leftover references are only reported; the cleanup carries on and the pointer is cleared
        // anyway.
        if (m_pd3dDevice->Release() > 0)
            ReportEngineErrorText(0, "A D3D object has a non-zero reference count.");
        m_pd3dDevice = nullptr;
        m_pBackBuffer = m_pDepthStencil = nullptr;
    }
    // Goes after the device it created. Clearing the pointer lets a second call skip this part.
    if (m_pD3D) {
        m_pD3D->Release();
        m_pD3D = nullptr;
    }
    return FinalCleanup();
}

// Display modes ----------------------------------------------------------

int CD3DApplication::GetVideoModeInfo(int index, int* width, int* height, int* bits) {
    if (m_dwNumAdapters == 0)
        return 0;
    D3DDeviceInfo& di = CurrentDevice();
    int count = int(di.dwNumModes);
    // An index out of range, such as -1, returns the number of modes and leaves the outputs
    // untouched, which is how a caller can ask for the count alone.
    if (index < 0 || index >= count)
        return count;
    const D3DModeInfo& m = di.modes[index];
    if (width)
        *width = int(m.Width);
    if (height)
        *height = int(m.Height);
    if (bits)
        *bits = int(FormatBitsPerPixel(m.Format));
    return count;
}

int CD3DApplication::GetCurrentVideoMode() {
    return m_dwNumAdapters ? int(CurrentDevice().dwCurrentMode) : 0;
}

void CD3DApplication::RequestVideoMode(int index) {
    // Only noted here; TakePendingVideoMode hands it over later. A newer request replaces an older
    // one, and a negative index cancels it, since that value means nothing is pending.
    m_pendingMode = index;
    m_pendingWithWindow = false;
}

void CD3DApplication::RequestVideoModeAndWindow(int index, bool fullScreen) {
    m_pendingMode = index;
    m_pendingWithWindow = true;
    // Has a meaning only together with m_pendingWithWindow; the plain request leaves an older
    // value in place.
    m_pendingFullScreen = fullScreen;
}

bool CD3DApplication::TakePendingVideoMode(int* index, bool* withWindow, bool* fullScreen) {
    if (m_pendingMode < 0)
        return false;
    *index = m_pendingMode;
    *withWindow = m_pendingWithWindow;
    *fullScreen = m_pendingFullScreen;
    // Taking a request uses it up, so it is handed out once. With none pending, the outputs are
    // not written.
    m_pendingMode = -1;
    return true;
}

// Changes the stored mode and the present parameters but does not reset the device, so the new
// size takes effect at the next reset. An invalid index changes nothing.
void CD3DApplication::ApplyVideoMode(int index) {
    if (m_dwNumAdapters == 0)
        return;
    D3DDeviceInfo& di = CurrentDevice();
    if (index < 0 || uint32_t(index) >= di.dwNumModes)
        return;
    const D3DModeInfo& m = di.modes[index];
    RenderVars& r = GetRenderVars();
    r.VideoWidth = int(m.Width);
    r.VideoHeight = int(m.Height);
    if (g_host.setVideoBPP)
        g_host.setVideoBPP(int(BitsOfFormat(m.Format)));
    // Subtracts with the old parameters; the matching call at the end adds with the new ones.
    AddBackBufferToVideoRam(-1.0f);
    di.dwCurrentMode = uint32_t(index);
    m_d3dpp.AutoDepthStencilFormat = m.DepthStencilFormat;
    m_d3dpp.BackBufferWidth = m.Width;
    m_d3dpp.BackBufferHeight = m.Height;
    m_d3dpp.BackBufferFormat = m.Format;
    if (g_host.setDisplayAspect && m.Height)
        g_host.setDisplayAspect(float(m.Width) / float(m.Height));
    AddBackBufferToVideoRam(1.0f);
}

void CD3DApplication::ApplyVideoModeAndWindow(int index, bool fullScreen) {
    if (m_dwNumAdapters == 0)
        return;
    D3DDeviceInfo& di = CurrentDevice();
    if (index < 0 || uint32_t(index) >= di.dwNumModes)
        return;
    const D3DModeInfo& m = di.modes[index];
    RenderVars& r = GetRenderVars();
    r.VideoWidth = int(m.Width);
    r.VideoHeight = int(m.Height);
    if (g_host.setVideoBPP)
        g_host.setVideoBPP(int(BitsOfFormat(m.Format)));
    // Set before the toggle, which reads its size and formats from the current mode. m_d3dpp is
    // left alone here, because the toggle first subtracts the old buffer from it.
    di.dwCurrentMode = uint32_t(index);
    // Holds the opposite of the wanted state on purpose, since ToggleFullscreen flips it:
    // fullScreen true sets windowed, and the flip ends in fullscreen. The toggle also runs when
    // the state was already right, so the new mode is applied in either case.
    m_bWindowed = fullScreen;
    ToggleFullscreen();
}
