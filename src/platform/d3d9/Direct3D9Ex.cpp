// Extended-path switch and lost-device recovery.
#include "platform/d3d9/Direct3D9Ex.h"

#include "Main/Debug/DebugOutput.h"
#include "platform/d3d9/Direct3D.h"

namespace {

// Switches between the extended and plain Direct3D paths and brings a lost device back. The
// wrappers take the extended route only while g_ex is held and the device itself is extended.
// HandleDeviceLost is meant to be called repeatedly: it checks the device, pauses the program
// through the host's callbacks on a loss, and resets once the device allows it. Nearly all
// callbacks are tested before use, so a host may leave them unset.
DeviceLossHost g_host;
IDirect3D9Ex* g_ex = nullptr; // non-null exactly while the extended path is in use
// The pause state from before the loss, put back after a successful reset.
bool g_rememberedPause = false;
bool g_removedOrHung = false;

// Null for a windowed device, which has no display mode to pass. Otherwise the result points into
// the caller's mode, which must outlive the call it is handed to.
D3DDISPLAYMODEEX* FullScreenMode(const D3DPRESENT_PARAMETERS* params, D3DDISPLAYMODEEX* mode) {
    if (!params || params->Windowed)
        return nullptr;
    *mode = D3DDISPLAYMODEEX{};
    mode->Size = sizeof(D3DDISPLAYMODEEX);
    mode->Width = params->BackBufferWidth;
    mode->Height = params->BackBufferHeight;
    mode->RefreshRate = params->FullScreen_RefreshRateInHz;
    mode->Format = params->BackBufferFormat;
    mode->ScanLineOrdering = D3DSCANLINEORDERING_PROGRESSIVE;
    return mode;
}

} // namespace

void SetDeviceLossHost(const DeviceLossHost& host) {
    g_host = host;
}

DeviceLossHost& GetDeviceLossHost() {
    return g_host;
}

bool LoadDirect3D9Ex() {
    if (g_ex)
        return true;
    IDirect3D9Ex* ex = nullptr;
    if (FAILED(Direct3DCreate9Ex(D3D_SDK_VERSION, &ex)) || !ex) {
        DebugPrintf("Direct3D 9Ex not available; using the plain device\n");
        return false;
    }
    g_ex = ex;
    return true;
}

bool IsDirect3D9ExLoaded() {
    return g_ex != nullptr;
}

IDirect3D9Ex* GetDirect3D9Ex() {
    return g_ex;
}

void UnloadDirect3D9Ex() {
    if (g_ex)
        g_ex->Release();
    g_ex = nullptr;
}

HRESULT CreateDeviceEx(uint32_t adapter, D3DDEVTYPE type, void* focusWindow, uint32_t flags,
                       D3DPRESENT_PARAMETERS* params, IDirect3DDevice9Ex** device) {
    if (!g_ex)
        return E_FAIL;
    D3DDISPLAYMODEEX mode;
    HRESULT hr = g_ex->CreateDeviceEx(adapter, type, focusWindow, flags, params, FullScreenMode(params, &mode), device);
    if (FAILED(hr)) {
        DebugPrintf("CreateDeviceEx failed (0x%08X); using the plain device from now on\n", unsigned(hr));
        // Dropping g_ex makes IsDirect3D9ExLoaded false, which sends the later wrapper calls down
        // the plain path.
        UnloadDirect3D9Ex();
    }
    return hr;
}

HRESULT CreateDepthStencilSurfaceEx(IDirect3DDevice9* device, uint32_t width, uint32_t height, D3DFORMAT format,
                                    bool discard, IDirect3DSurface9** surface) {
    if (!device)
        return D3DERR_INVALIDCALL;
    // Both paths make the same surface here: no multisampling, no shared handle.
    return device->CreateDepthStencilSurface(width, height, format, discard, surface);
}

HRESULT CheckDeviceState(IDirect3DDevice9* device) {
    if (!device)
        return D3DERR_INVALIDCALL;
    return g_ex && device->IsExtended() ? device->CheckDeviceState() : device->TestCooperativeLevel();
}

HRESULT ResetDeviceEx(IDirect3DDevice9* device, D3DPRESENT_PARAMETERS* params) {
    if (!device)
        return D3DERR_INVALIDCALL;
    if (g_ex && device->IsExtended()) {
        D3DDISPLAYMODEEX mode;
        return device->ResetEx(params, FullScreenMode(params, &mode));
    }
    return device->Reset(params);
}

HRESULT PresentEx(IDirect3DDevice9* device) {
    if (!device)
        return D3DERR_INVALIDCALL;
    HRESULT hr = device->Present();
    // The host hears of the failure only on the extended path; the caller gets the result on both.
    if (g_ex && device->IsExtended() && FAILED(hr) && g_host.presentError)
        g_host.presentError(hr);
    return hr;
}

// True means the device can be used now; false means there is none or it is not ready, and the
// caller may try again later.
bool HandleDeviceLost() {
    IDirect3DDevice9* device = g_host.device ? g_host.device() : nullptr;
    if (!device)
        return false;
    HRESULT hr = CheckDeviceState(device);
    if (SUCCEEDED(hr))
        return true;
    if (g_host.pumpMessages)
        g_host.pumpMessages();
    if (hr == D3DERR_DEVICELOST) {
        // Only the first call of a loss gets past this. A second one would read back the pause set
        // below and remember true, leaving the program paused after recovery.
        if (g_host.getLostDevice && g_host.getLostDevice())
            return false;
        if (g_host.setLostDevice)
            g_host.setLostDevice(1);
        g_rememberedPause = g_host.getPaused ? g_host.getPaused() : false;
        if (g_host.setPaused)
            g_host.setPaused(true);
        if (g_host.stopAllRumble)
            g_host.stopAllRumble();
        return false;
    }
    if (g_host.loadingLevel && g_host.loadingLevel())
        return false;
    // Not reset clears the flag, removed or hung sets it, and all three go on to the reset. Any
    // other failure leaves the flag alone and gives up for this call.
    if (hr == D3DERR_DEVICENOTRESET || hr == D3DERR_DEVICEREMOVED)
        g_removedOrHung = hr == D3DERR_DEVICEREMOVED;
    else if (hr == D3DERR_DEVICEHUNG)
        g_removedOrHung = true;
    else
        return false;
    IDirect3D9* d3d = g_host.direct3d ? g_host.direct3d() : g_ex;
    // A windowed back buffer takes the desktop's current format, which may have changed meanwhile,
    // so this has to come before reset3D.
    if (g_host.windowed && g_host.windowed() && d3d && g_host.setBackBufferFormat) {
        D3DDISPLAYMODE mode;
        if (SUCCEEDED(d3d->GetAdapterDisplayMode(g_host.adapter ? g_host.adapter() : 0, &mode)))
            g_host.setBackBufferFormat(mode.Format);
    }
    // On failure the lost flag and the pause stay as they are, so the next call can attempt the
    // reset again.
    if (!g_host.reset3D || FAILED(g_host.reset3D()))
        return false;
    if (g_host.setLostDevice)
        g_host.setLostDevice(0);
    if (g_host.setPaused)
        g_host.setPaused(g_rememberedPause);
    if (g_rememberedPause && g_host.stopAllRumble)
        g_host.stopAllRumble();
    return true;
}

bool DeviceRemovedOrHung() {
    return g_removedOrHung;
}
