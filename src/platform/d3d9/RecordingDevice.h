// The recording backend: a device without a GPU.
//
// It keeps every resource and state in memory, validates calls the way the
// real device refuses them (a lock past a buffer's end, a plain reset while
// default-pool objects live, a draw outside its buffers), records each draw,
// answers every query at once and clears surfaces on the CPU so a screenshot
// shows the clear colour. Its adapters, modes, formats and capabilities come
// from a description the test (or the program, with one ordinary adapter)
// installs, and the test can lose the device in each of its ways.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <vector>

struct RecordingAdapter {
    D3DADAPTER_IDENTIFIER9 identifier;
    D3DDISPLAYMODE desktop;
    // Every mode the display offers (all formats).
    std::vector<D3DDISPLAYMODE> modes;
    bool hasHal = true;
    bool hasRef = true;
    D3DCAPS9 halCaps;
    D3DCAPS9 refCaps;
    // Display formats each device type can use in full screen and windowed.
    std::vector<D3DFORMAT> halFormats{D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
    std::vector<D3DFORMAT> refFormats{D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
    bool halWindowed = true;
    // Depth-stencil formats the adapter accepts.
    std::vector<D3DFORMAT> depthFormats{D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D32, D3DFMT_D16};
    uint32_t textureMemory = 512u << 20;
};

struct RecordingSystem {
    std::vector<RecordingAdapter> adapters;
    bool offersExtended = false;
    // Device creations that fail (in order), per device type.
    int failHalCreations = 0;
    int failRefCreations = 0;
};

// One ordinary adapter: 1024 x 768 to 1920 x 1080 in X8R8G8B8, HAL and REF.
RecordingAdapter MakeStandardRecordingAdapter();
RecordingSystem MakeStandardRecordingSystem();

// Installs the recording backend with that system (replacing any backend).
void InstallRecordingBackend(const RecordingSystem& system);
RecordingSystem& GetRecordingSystem();

enum RecordedDrawKind { RECORDED_DRAW = 0, RECORDED_DRAW_INDEXED = 1, RECORDED_DRAW_UP = 2 };

struct RecordedDraw {
    RecordedDrawKind kind;
    D3DPRIMITIVETYPE type;
    uint32_t primCount;
    int32_t baseVertex;
    uint32_t startIndex;
    uint32_t numVertices;
    IDirect3DShader9* vertexShader; // identity only; not a reference
    IDirect3DShader9* pixelShader;
    IDirect3DTexture9* texture0;
    IDirect3DSurface9* renderTarget0;
    float pixelConstant0[4];
    float vertexConstant0[4];
};

constexpr size_t kMaxRecordedDraws = 1u << 16;

// Test controls of a recording device (null for other devices).
class RecordingDeviceControl {
public:
    virtual ~RecordingDeviceControl() = default;
    // D3D_OK, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET, D3DERR_DEVICEREMOVED or D3DERR_DEVICEHUNG.
    virtual void SetDeviceState(HRESULT state) = 0;
    virtual HRESULT GetDeviceState() = 0;
    // The next n resets fail with D3DERR_DEVICELOST.
    virtual void FailNextResets(int n) = 0;
    virtual int ResetCount() = 0;
    virtual int PresentCount() = 0;
    // The newest draws: past kMaxRecordedDraws the older half is dropped.
    virtual const std::vector<RecordedDraw>& Draws() = 0;
    virtual void ClearDraws() = 0;
    // Objects in the default pool that the engine created and still holds.
    virtual int LiveDefaultPoolObjects() = 0;
    virtual int LiveObjects() = 0;
    // Calls refused as invalid so far.
    virtual int InvalidCalls() = 0;
    // Every gamma ramp handed to the device, in order.
    virtual const std::vector<D3DGAMMARAMP>& GammaRampSets() = 0;
    // Event queries issued so far.
    virtual int EventIssues() = 0;
};
RecordingDeviceControl* GetRecordingControl(IDirect3DDevice9* device);
