// A ring of frames in flight: a frame's GPU stamps are read when a later
// frame begins and only once all of them answered; a frame still waiting
// when its slot comes round again is dropped rather than waited for.
// Without GPU stamps (a software renderer's stamps only tell when its
// binned work ran, not which pass it was) each mark waits until the device
// has done the work issued so far, so the CPU clock between two marks is
// the pass's whole cost.
#include "Engine3d/Render/PassTiming.h"

#include "Engine3d/Render/RenderStateCache.h"
#include "platform/d3d9/D3D9.h"

#include <chrono>

namespace {

constexpr int kRing = 4;

struct FrameSlot {
    bool open = false;
    bool pending = false;
    bool gpu = false;
    int count = 0;
    uint32_t frame = 0;
    const char* names[kMaxTimedPasses] = {};
    double cpu[kMaxTimedPasses + 1] = {};
    IDirect3DQuery9* stamps[kMaxTimedPasses + 1] = {};
};

FrameSlot g_slots[kRing];
FrameSlot* g_current = nullptr;
int g_requests = 0;
uint32_t g_frames = 0;
IDirect3DDevice9* g_device = nullptr;
bool g_deviceTimer = false;
IDirect3DQuery9* g_done = nullptr; // the event a CPU-timed mark waits for
double g_secondsPerTick = 1e-9;
PassTimes g_latest;
PassMarkObserver g_observer = nullptr;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

IDirect3DDevice9* CurrentDevice() {
    return g_pRenderStateCache ? g_pRenderStateCache->GetDevice() : nullptr;
}

void Publish(const FrameSlot& s, const double* at) {
    g_latest.count = s.count;
    g_latest.gpu = s.gpu;
    g_latest.frame = s.frame;
    g_latest.totalMs = s.count > 0 ? (at[s.count] - at[0]) * 1000.0 : 0.0;
    for (int i = 0; i < s.count; ++i)
        g_latest.passes[i] = {s.names[i], (at[i + 1] - at[i]) * 1000.0};
}

void Collect(FrameSlot& s) {
    if (!s.pending)
        return;
    if (!s.gpu) {
        Publish(s, s.cpu);
        s.pending = false;
        return;
    }
    double at[kMaxTimedPasses + 1];
    for (int i = 0; i <= s.count; ++i) {
        uint64_t tick = 0;
        HRESULT hr = s.stamps[i] ? s.stamps[i]->GetData(&tick, sizeof(tick), 0) : E_FAIL;
        if (hr == S_FALSE)
            return; // not yet: asked again next frame
        if (FAILED(hr) || tick == 0) {
            s.pending = false;
            return;
        }
        at[i] = double(tick) * g_secondsPerTick;
    }
    Publish(s, at);
    s.pending = false;
}

void StartDevice(IDirect3DDevice9* device) {
    g_device = device;
    g_deviceTimer = false;
    if (!device || device->CreateQuery(D3DQUERYTYPE_TIMESTAMP, nullptr) != D3D_OK)
        return;
    IDirect3DQuery9* freq = nullptr;
    if (FAILED(device->CreateQuery(D3DQUERYTYPE_TIMESTAMPFREQ, &freq)))
        return;
    uint64_t ticks = 0;
    freq->Issue(D3DISSUE_END);
    if (freq->GetData(&ticks, sizeof(ticks), D3DGETDATA_FLUSH) == D3D_OK && ticks > 0) {
        g_secondsPerTick = 1.0 / double(ticks);
        g_deviceTimer = true;
    }
    freq->Release();
}

// Every wait ends: the device answers an event it cannot reach as done.
void WaitForDevice() {
    if (!g_done && (!g_device || FAILED(g_device->CreateQuery(D3DQUERYTYPE_EVENT, &g_done))))
        return;
    g_done->Issue(D3DISSUE_END);
    uint32_t answer = 0;
    while (g_done->GetData(&answer, sizeof(answer), D3DGETDATA_FLUSH) == S_FALSE) {
    }
}

void Stamp(FrameSlot& s, int i) {
    if (!s.gpu)
        WaitForDevice();
    s.cpu[i] = Now();
    if (!s.gpu)
        return;
    if (!s.stamps[i] && FAILED(g_device->CreateQuery(D3DQUERYTYPE_TIMESTAMP, &s.stamps[i]))) {
        s.stamps[i] = nullptr;
        s.gpu = false;
        return;
    }
    s.stamps[i]->Issue(D3DISSUE_END);
}

} // namespace

void PassTimingRequest(bool on) {
    g_requests += on ? 1 : -1;
    if (g_requests < 0)
        g_requests = 0;
}

bool PassTimingActive() {
    return g_requests > 0;
}

void PassTimingBeginFrame() {
    g_current = nullptr;
    if (g_requests == 0)
        return;
    IDirect3DDevice9* device = CurrentDevice();
    if (device != g_device) {
        PassTimingReleaseDevice();
        StartDevice(device);
    }
    for (FrameSlot& s : g_slots)
        Collect(s);
    FrameSlot& s = g_slots[g_frames % kRing];
    s.pending = false;
    s.open = true;
    s.gpu = g_deviceTimer;
    s.count = 0;
    s.frame = ++g_frames;
    g_current = &s;
}

void PassTimingMark(const char* name) {
    FrameSlot* s = g_current;
    if (!s || s->count >= kMaxTimedPasses)
        return;
    s->names[s->count] = name;
    Stamp(*s, s->count);
    if (g_observer)
        g_observer(s->count, name);
    ++s->count;
}

void PassTimingEndFrame() {
    FrameSlot* s = g_current;
    g_current = nullptr;
    if (!s)
        return;
    Stamp(*s, s->count);
    if (g_observer)
        g_observer(s->count, nullptr);
    s->open = false;
    s->pending = s->count > 0;
    if (!s->gpu)
        Collect(*s);
}

void PassTimingObserve(PassMarkObserver observer) {
    g_observer = observer;
}

const PassTimes& LatestPassTimes() {
    return g_latest;
}

void PassTimingReleaseDevice() {
    for (FrameSlot& s : g_slots) {
        for (IDirect3DQuery9*& q : s.stamps) {
            if (q)
                q->Release();
            q = nullptr;
        }
        s.pending = s.open = false;
    }
    if (g_done)
        g_done->Release();
    g_done = nullptr;
    g_current = nullptr;
    g_device = nullptr;
    g_deviceTimer = false;
}
