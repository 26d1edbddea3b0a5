// The recording backend: adapters from a description, a device that records.
#include "platform/d3d9/RecordingDevice.h"

#include "platform/d3d9/DeviceCommon.h"
#include "platform/d3d9/Direct3D.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Shared by the factory, each enumeration call and device creation. It lives at file scope because
// the backend is installed as a plain function pointer, which can carry no state of its own.
// InstallRecordingBackend replaces it whole, while GetRecordingSystem hands it out for editing in
// place, so an edit shows in the next query even on a Direct3D object that already exists.
RecordingSystem g_system;

bool Contains(const std::vector<D3DFORMAT>& list, D3DFORMAT f) {
    return std::find(list.begin(), list.end(), f) != list.end();
}

// One object with two faces: the engine drives it as a device through CommonDevice, and a test
// reads or steers the same object through RecordingDeviceControl. Nothing is rasterized here.
// Draws become entries in a list, and the results of resets can be scripted.
class RecordingDeviceImpl final : public CommonDevice, public RecordingDeviceControl {
public:
    RecordingDeviceImpl(bool extended, const D3DPRESENT_PARAMETERS& params, const D3DCAPS9& caps, uint32_t memory)
        : CommonDevice(extended, params, caps, memory) {
        CreateSwapSurfaces();
    }

    // CommonDevice
    HRESULT DoDraw(int kind, D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t start, uint32_t numVertices,
                   uint32_t primCount, const void*, uint32_t) override {
        // Shaders, texture, target and constants are captured at the moment of the draw, so later
        // state changes don't alter an entry. Only stage 0, target 0 and the start of each
        // constant array are kept, and the vertex data pointer and stride passed by the caller are
        // ignored.
        RecordedDraw d{};
        d.kind = RecordedDrawKind(kind);
        d.type = type;
        d.primCount = primCount;
        d.baseVertex = baseVertex;
        d.startIndex = start;
        d.numVertices = numVertices;
        d.vertexShader = m_vertexShader;
        d.pixelShader = m_pixelShader;
        d.texture0 = m_textures[0];
        d.renderTarget0 = m_targets[0];
        // The size comes from the destination field, so the record decides how much of the
        // constants is copied, starting at register 0.
        std::memcpy(d.pixelConstant0, m_psConstants[0], sizeof(d.pixelConstant0));
        std::memcpy(d.vertexConstant0, m_vsConstants[0], sizeof(d.vertexConstant0));
        // A long run would grow the list without end; its older half goes.
        if (m_draws.size() >= kMaxRecordedDraws)
            m_draws.erase(m_draws.begin(), m_draws.begin() + kMaxRecordedDraws / 2);
        // Trimming happens before this append, so the newest draw is always the last entry. After
        // a trim the earlier entries have moved down by kMaxRecordedDraws / 2, and an index
        // remembered from before no longer names the same draw.
        m_draws.push_back(d);
        return D3D_OK;
    }
    HRESULT DoPresent() override {
        if (m_keepPresented && m_backBuffer)
            KeepPresentedFrame(m_backBuffer->Store());
        return D3D_OK;
    }
    HRESULT DoReset(const D3DPRESENT_PARAMETERS&) override {
        // Counts down one per attempt: after FailNextResets(2) the first two resets return
        // D3DERR_DEVICELOST and the third succeeds.
        if (m_failResets > 0) {
            --m_failResets;
            return D3DERR_DEVICELOST;
        }
        return D3D_OK;
    }

    // RecordingDeviceControl
    void SetDeviceState(HRESULT state) override { m_state = state; }
    HRESULT GetDeviceState() override { return m_state; }
    void FailNextResets(int n) override { m_failResets = n; }
    int ResetCount() override { return m_resets; }
    int PresentCount() override { return m_presents; }
    // This is the live list, not a copy. A further draw may reallocate or trim it and ClearDraws
    // empties it, so don't hold iterators or element references across either.
    const std::vector<RecordedDraw>& Draws() override { return m_draws; }
    void ClearDraws() override { m_draws.clear(); }
    int LiveDefaultPoolObjects() override { return LiveDefaultPool(); }
    int LiveObjects() override { return LiveChildren(); }
    int InvalidCalls() override { return invalidCalls; }
    const std::vector<D3DGAMMARAMP>& GammaRampSets() override { return m_gammaSets; }
    int EventIssues() override { return m_eventIssues; }
    // A null ramp adds no entry to the list but is still passed on to CommonDevice.
    void SetGammaRamp(const D3DGAMMARAMP* ramp) override {
        if (ramp)
            m_gammaSets.push_back(*ramp);
        CommonDevice::SetGammaRamp(ramp);
    }
    HRESULT OnQueryIssue(QueryImpl& q, uint32_t flags) override {
        // Every issue of an event query counts, whatever its flags and whatever the base class
        // then returns.
        if (q.type == D3DQUERYTYPE_EVENT)
            ++m_eventIssues;
        return CommonDevice::OnQueryIssue(q, flags);
    }

private:
    std::vector<RecordedDraw> m_draws;
    std::vector<D3DGAMMARAMP> m_gammaSets;
    int m_eventIssues = 0;
    int m_failResets = 0;
};

// Answers enumeration from g_system rather than from a snapshot. Only the extended flag is fixed
// when the object is made.
class RecordingDirect3D final : public IDirect3D9 {
public:
    explicit RecordingDirect3D(bool extended) : m_extended(extended) {}

    bool IsExtended() override { return m_extended; }
    uint32_t GetAdapterCount() override { return uint32_t(g_system.adapters.size()); }
    // The range check the other methods rely on: an ordinal past the end gives null, which they
    // turn into an error or a zero count. The pointer goes into the vector in g_system, so use it
    // only within the call.
    const RecordingAdapter* Adapter(uint32_t a) {
        return a < g_system.adapters.size() ? &g_system.adapters[a] : nullptr;
    }
    HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t, D3DADAPTER_IDENTIFIER9* id) override {
        const RecordingAdapter* a = Adapter(adapter);
        if (!a || !id)
            return D3DERR_INVALIDCALL;
        *id = a->identifier;
        return D3D_OK;
    }
    HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) override {
        const RecordingAdapter* a = Adapter(adapter);
        if (!a || !mode)
            return D3DERR_INVALIDCALL;
        *mode = a->desktop;
        return D3D_OK;
    }
    uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) override {
        const RecordingAdapter* a = Adapter(adapter);
        if (!a)
            return 0;
        return uint32_t(std::count_if(a->modes.begin(), a->modes.end(),
                                      [&](const D3DDISPLAYMODE& m) { return m.Format == format; }));
    }
    HRESULT EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t index, D3DDISPLAYMODE* out) override {
        const RecordingAdapter* a = Adapter(adapter);
        if (!a || !out)
            return D3DERR_INVALIDCALL;
        for (const D3DDISPLAYMODE& m : a->modes)
            if (m.Format == format && index-- == 0) {
                *out = m;
                return D3D_OK;
            }
        return D3DERR_INVALIDCALL;
    }
    HRESULT CheckDeviceType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT,
                            bool windowed) override {
        const RecordingAdapter* a = Adapter(adapter);
        if (!a)
            return D3DERR_INVALIDCALL;
        // halWindowed matters only for windowed requests, so an adapter without it can still offer
        // the same format full screen. The reference type below has no such condition.
        if (type == D3DDEVTYPE_HAL)
            return a->hasHal && Contains(a->halFormats, displayFormat) && (!windowed || a->halWindowed)
                       ? D3D_OK
                       : D3DERR_NOTAVAILABLE;
        if (type == D3DDEVTYPE_REF)
            return a->hasRef && Contains(a->refFormats, displayFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE, D3DFORMAT, uint32_t usage, D3DRESOURCETYPE,
                              D3DFORMAT check) override {
        const RecordingAdapter* a = Adapter(adapter);
        if (!a)
            return D3DERR_INVALIDCALL;
        // Depth formats are limited to the adapter's own list. For any other usage, a format
        // passes if it has a known pixel size or is block compressed, the same on every adapter.
        if (usage & D3DUSAGE_DEPTHSTENCIL)
            return Contains(a->depthFormats, check) ? D3D_OK : D3DERR_NOTAVAILABLE;
        return FormatBytesPerPixel(check) || IsCompressedFormat(check) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT depth) override {
        const RecordingAdapter* a = Adapter(adapter);
        if (!a)
            return D3DERR_INVALIDCALL;
        return Contains(a->depthFormats, depth) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) override {
        const RecordingAdapter* a = Adapter(adapter);
        if (!a || !caps || (type == D3DDEVTYPE_HAL && !a->hasHal) || (type == D3DDEVTYPE_REF && !a->hasRef))
            return D3DERR_NOTAVAILABLE;
        *caps = type == D3DDEVTYPE_HAL ? a->halCaps : a->refCaps;
        // Stamped after the copy, so the caller sees the type and ordinal it asked about whatever
        // the stored description holds.
        caps->DeviceType = type;
        caps->AdapterOrdinal = adapter;
        return D3D_OK;
    }
    HRESULT Create(uint32_t adapter, D3DDEVTYPE type, uint32_t flags, D3DPRESENT_PARAMETERS* params, bool extended,
                   IDirect3DDevice9** device) {
        const RecordingAdapter* a = Adapter(adapter);
        if (!device || !params || !a)
            return D3DERR_INVALIDCALL;
        *device = nullptr;
        if (!(flags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                       D3DCREATE_MIXED_VERTEXPROCESSING)))
            return D3DERR_INVALIDCALL;
        // A reference, so the decrement reaches g_system and the count is shared by all Direct3D
        // objects. Calls rejected by the argument checks above don't use up a scripted failure.
        int& fails = type == D3DDEVTYPE_HAL ? g_system.failHalCreations : g_system.failRefCreations;
        if (fails > 0) {
            --fails;
            return D3DERR_NOTAVAILABLE;
        }
        D3DCAPS9 caps;
        if (FAILED(GetDeviceCaps(adapter, type, &caps)))
            return D3DERR_NOTAVAILABLE;
        auto* d = new RecordingDeviceImpl(extended, *params, caps, a->textureMemory);
        // Writes the parameters the device holds back into the caller's structure.
        d->GetPresentParameters(params);
        *device = d;
        return D3D_OK;
    }
    HRESULT CreateDevice(uint32_t adapter, D3DDEVTYPE type, void*, uint32_t flags, D3DPRESENT_PARAMETERS* params,
                         IDirect3DDevice9** device) override {
        return Create(adapter, type, flags, params, false, device);
    }
    HRESULT CreateDeviceEx(uint32_t adapter, D3DDEVTYPE type, void*, uint32_t flags, D3DPRESENT_PARAMETERS* params,
                           D3DDISPLAYMODEEX* mode, IDirect3DDevice9Ex** device) override {
        if (!m_extended)
            return D3DERR_NOTAVAILABLE;
        // Full screen needs a display mode here. Null params pass this test and are rejected in
        // Create.
        if (params && !params->Windowed && !mode)
            return D3DERR_INVALIDCALL;
        return Create(adapter, type, flags, params, true, device);
    }

private:
    bool m_extended;
};

IDirect3D9* CreateRecordingDirect3D(bool extended) {
    if (extended && !g_system.offersExtended)
        return nullptr;
    return new RecordingDirect3D(extended);
}

} // namespace

RecordingAdapter MakeStandardRecordingAdapter() {
    RecordingAdapter a;
    std::snprintf(a.identifier.Driver, sizeof(a.identifier.Driver), "recording");
    std::snprintf(a.identifier.Description, sizeof(a.identifier.Description), "Recording device");
    std::snprintf(a.identifier.DeviceName, sizeof(a.identifier.DeviceName), "\\\\.\\DISPLAY1");
    a.identifier.DedicatedVideoMemory = uint64_t(512) << 20;
    a.desktop = D3DDISPLAYMODE{1920, 1080, 60, D3DFMT_X8R8G8B8};
    const uint32_t sizes[][2] = {{800, 600},  {1024, 768}, {1280, 720}, {1280, 1024},
                                 {1366, 768}, {1600, 900}, {1920, 1080}};
    // Seven sizes in two formats make 14 modes, so a count for either format gives 7.
    for (auto& s : sizes) {
        a.modes.push_back(D3DDISPLAYMODE{s[0], s[1], 60, D3DFMT_X8R8G8B8});
        a.modes.push_back(D3DDISPLAYMODE{s[0], s[1], 60, D3DFMT_R5G6B5});
    }
    a.halCaps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
    a.halCaps.VertexShaderVersion = 0xFFFE0300u;
    a.halCaps.PixelShaderVersion = 0xFFFF0300u;
    a.halCaps.MaxTextureWidth = a.halCaps.MaxTextureHeight = 8192;
    a.halCaps.NumSimultaneousRTs = 4;
    a.halCaps.MaxAnisotropy = 16;
    // Copied only once halCaps is filled in; a capability set on halCaps below this line would not
    // reach the reference type.
    a.refCaps = a.halCaps;
    return a;
}

RecordingSystem MakeStandardRecordingSystem() {
    RecordingSystem s;
    s.adapters.push_back(MakeStandardRecordingAdapter());
    return s;
}

void InstallRecordingBackend(const RecordingSystem& system) {
    // offersExtended ends up in two places: the backend record keeps the value from installation,
    // while CreateRecordingDirect3D reads g_system at each call.
    g_system = system;
    Direct3DBackend b;
    b.kind = RENDER_BACKEND_RECORDING;
    b.offersExtended = system.offersExtended;
    b.create = &CreateRecordingDirect3D;
    SetDirect3DBackend(b);
}

RecordingSystem& GetRecordingSystem() {
    return g_system;
}

RecordingDeviceControl* GetRecordingControl(IDirect3DDevice9* device) {
    // A cast sideways between two bases of one object, which needs the run-time type. It gives
    // null for a null pointer or for a device that has no recording control, so callers must
    // check.
    return dynamic_cast<RecordingDeviceControl*>(device);
}
