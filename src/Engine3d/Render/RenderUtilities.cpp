// The video frame lock and colour packing (see RenderUtilities.h).
#include "Engine3d/Render/RenderUtilities.h"

#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <chrono>
#include <thread>

namespace {

// Keeps the frame lock's settings and its single event query, and packs float or byte colours into
// 32-bit ARGB. CreateVideoLockQuery makes the query, the issue functions put a marker in the
// device's command stream, and WaitVideoLock polls until it is passed or time runs out. With no
// query, issuing and waiting do nothing, so callers need no test of their own.
VideoLockVars g_vars;
cIGvar R_VideoLockModeGvar("R_VideoLockMode", &g_vars.R_VideoLockMode, 2, "Video frame lock mode (0/1/2/3)");
cIGvar EnableVideoLockGvar("EnableVideoLock", &g_vars.EnableVideoLock, 4, "Enable vlock");

IDirect3DQuery9* g_query = nullptr;

// Truncated toward zero; far-out values (and NaN) are kept off the
// conversion, which they would overflow.
int Channel(float v) {
    const float f = v * 255.0f;
    // NaN fails both comparisons and gives 0, while positive infinity gives 255.
    if (!(f > -1024.0f && f < 1024.0f))
        return f > 0 ? 255 : 0;
    return int(f);
}

int Clamp255(int v) {
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

} // namespace

VideoLockVars& GetVideoLockVars() {
    return g_vars;
}

// Returned by reference, so a caller can change the limit as well as read it.
uint32_t& VideoLockWaitLimitMs() {
    static uint32_t limit = 100;
    return limit;
}

void CreateVideoLockQuery() {
    // Releasing first means a repeated creation does not leak the earlier query.
    ReleaseVideoLockQuery();
    if (GetRenderModuleHooks().noClear && GetRenderModuleHooks().noClear())
        return;
    IDirect3DDevice9* device = g_pRenderStateCache ? g_pRenderStateCache->GetDevice() : nullptr;
    if (device && (FAILED(device->CreateQuery(D3DQUERYTYPE_EVENT, &g_query)) || !g_query)) {
        DebugPrintf("WARNING : CreateVideoLockQuery: no event query, frames are not locked\n");
        g_query = nullptr;
    }
}

void ReleaseVideoLockQuery() {
    if (g_query)
        g_query->Release();
    g_query = nullptr;
}

bool HasVideoLockQuery() {
    return g_query != nullptr;
}

void IssueVideoLockForMode() {
    if (g_vars.EnableVideoLock != 0 && (g_vars.R_VideoLockMode == 1 || g_vars.R_VideoLockMode == 2))
        IssueVideoLock();
}

// Issues whatever the settings say; IssueVideoLockForMode is the one that checks them.
void IssueVideoLock() {
    if (g_query)
        g_query->Issue(D3DISSUE_END);
}

void WaitVideoLock() {
    if (g_vars.EnableVideoLock == 0 || !g_query)
        return;
    // A device that never passes the marker must not hang the frame.
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        uint32_t answer = 0;
        // S_FALSE means the marker is still pending. Success and errors such as a lost device both
        // end the wait. The flush flag pushes queued commands out, without which the marker might
        // never reach the device.
        if (g_query->GetData(&answer, sizeof(answer), D3DGETDATA_FLUSH) != S_FALSE)
            return;
        // Checked after a poll, so even a limit of 0 polls once.
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(VideoLockWaitLimitMs())) {
            DebugPrintf("WARNING : WaitVideoLock: the device did not pass the frame's marker in %u ms\n",
                        VideoLockWaitLimitMs());
            return;
        }
        std::this_thread::yield();
    }
}

// The inputs come as r, g, b, a but alpha lands in the top byte: (1, 0.5, 0, 1) gives 0xFFFF7F00,
// as 127.5 truncates to 127.
uint32_t PackColorClamped(float r, float g, float b, float a) {
    int c[4] = {Channel(r), Channel(g), Channel(b), Channel(a)};
    for (int& v : c)
        v = Clamp255(v);
    return uint32_t(c[3]) << 24 | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]);
}

uint32_t ColorToARGB(const float colour[4]) {
    return PackColorClamped(colour[0], colour[1], colour[2], colour[3]);
}

uint32_t ScaledColorToARGB(const ScaledColor& c) {
    // Packing the bytes directly avoids a trip through floats, where truncation could lose a
    // level.
    if (c.intensity == 1.0f)
        return uint32_t(c.alpha) << 24 | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | uint32_t(c.blue);
    // Alpha is scaled too. With intensity 2, a red of 200 becomes 400 and is clamped to 255.
    const float k = c.intensity / 255.0f;
    const float colour[4] = {c.red * k, c.green * k, c.blue * k, c.alpha * k};
    return ColorToARGB(colour);
}
