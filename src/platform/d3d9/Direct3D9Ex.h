// The switch between the extended and the plain device paths, and recovery
// from a lost device.
//
// When the backend offers the extended object it is loaded once at start and
// used for creation, reset, present and the device-state test; a failed
// extended creation turns it off for the rest of the run. HandleDeviceLost is
// what the shell's frame and the video player call before drawing: it pauses
// the game while the device is lost and resets it once it can. Everything it
// needs of the shell and of the render application comes through the host
// the shell installs.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <functional>

struct DeviceLossHost {
    std::function<IDirect3DDevice9*()> device;          // the render application's device
    std::function<bool()> windowed;                     // the render application runs windowed
    std::function<void(D3DFORMAT)> setBackBufferFormat; // into its presentation parameters
    std::function<IDirect3D9*()> direct3d;              // its Direct3D object
    std::function<uint32_t()> adapter;
    std::function<HRESULT()> reset3D;          // the render application's reset
    std::function<void(HRESULT)> presentError; // its handling of a failed present
    std::function<void()> pumpMessages;
    std::function<bool()> getPaused;
    std::function<void(bool)> setPaused;
    std::function<void()> stopAllRumble;
    std::function<bool()> loadingLevel;
    std::function<int()> getLostDevice; // IsLostDevice
    std::function<void(int)> setLostDevice;
};
void SetDeviceLossHost(const DeviceLossHost& host);
DeviceLossHost& GetDeviceLossHost();

// True when the extended object was created; it stays until the process ends.
bool LoadDirect3D9Ex();
bool IsDirect3D9ExLoaded();
IDirect3D9Ex* GetDirect3D9Ex();
// Drops the extended object (the end of the run; tests start over with it).
void UnloadDirect3D9Ex();

HRESULT CreateDeviceEx(uint32_t adapter, D3DDEVTYPE type, void* focusWindow, uint32_t flags,
                       D3DPRESENT_PARAMETERS* params, IDirect3DDevice9Ex** device);
HRESULT CreateDepthStencilSurfaceEx(IDirect3DDevice9* device, uint32_t width, uint32_t height, D3DFORMAT format,
                                    bool discard, IDirect3DSurface9** surface);
HRESULT CheckDeviceState(IDirect3DDevice9* device);
HRESULT ResetDeviceEx(IDirect3DDevice9* device, D3DPRESENT_PARAMETERS* params);
HRESULT PresentEx(IDirect3DDevice9* device);
// True when the device can be drawn with.
bool HandleDeviceLost();
// The last loss was a removed or hung device (read by the reset code).
bool DeviceRemovedOrHung();
