// Where the Direct3D object comes from.
//
// The program chooses a backend once (OpenGL when a context starts, else the
// recording device); tests install the recording backend with the adapters,
// modes and capabilities they describe. Direct3DCreate9 and
// Direct3DCreate9Ex answer from the installed backend; the extended object
// exists only when the backend offers it.
#pragma once

#include "platform/d3d9/D3D9.h"

enum RenderBackendKind { RENDER_BACKEND_NONE = 0, RENDER_BACKEND_RECORDING = 1, RENDER_BACKEND_GL = 2 };

struct Direct3DBackend {
    RenderBackendKind kind = RENDER_BACKEND_NONE;
    bool offersExtended = false;
    // Makes a new Direct3D object (plain or extended); null when it cannot.
    IDirect3D9* (*create)(bool extended) = nullptr;
};

void SetDirect3DBackend(const Direct3DBackend& backend);
const Direct3DBackend& GetDirect3DBackend();

constexpr uint32_t D3D_SDK_VERSION = 32;
// Null when no backend is installed.
IDirect3D9* Direct3DCreate9(uint32_t sdkVersion);
// D3DERR_NOTAVAILABLE when the backend has no extended object.
HRESULT Direct3DCreate9Ex(uint32_t sdkVersion, IDirect3D9Ex** out);

// Chooses the backend for a program run. preference: "gl", "recording" or
// empty (GL when it starts, else recording with a log line). window: the
// SDL window to draw into, or null for an offscreen (EGL surfaceless) device.
RenderBackendKind SelectRenderBackend(const char* preference, void* window);
// Called once an offscreen probe is done and before a window is made: the
// window system's own GL (GLX) cannot be made current on a thread that holds
// the offscreen (EGL) context.
void ReleaseOffscreenRenderContext();
// Applies a present interval (D3DPRESENT_INTERVAL_ONE waits for the vertical
// sync) to the window's swaps; offscreen and recording devices have none.
void SetRenderSwapInterval(uint32_t presentationInterval);

// Writes an A8R8G8B8 picture (rows top first) as a 24-bit BMP; false with a
// log line when the file cannot be written.
bool WriteBmpFile(const char* path, uint32_t width, uint32_t height, const uint32_t* pixels);
