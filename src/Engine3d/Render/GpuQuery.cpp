// GPU queries and the occlusion query slots (see GpuQuery.h).
#include "Engine3d/Render/GpuQuery.h"

#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/d3d9/D3D9.h"

#include <chrono>
#include <thread>

// Wraps device queries and tracks which occlusion slot is being recorded or used as a condition.
// InitOcclusionQueries creates the pixel count query and empties the slots;
// ReleaseOcclusionQueries frees both. A pixel count runs through BeginPixelCount, EndPixelCount
// and ReadPixelCount in that order. Recording and conditional use each keep an active flag and a
// current slot, with -1 for none.
CGpuQuery* OcclusionSlotQueries[kOcclusionSlotCount] = {};
CGpuQuery PixelCountQuery;

namespace {
bool g_recording = false;
int g_recordingSlot = -1;
bool g_conditional = false;
int g_conditionalSlot = -1;
bool g_pixelCounting = false;
} // namespace

int32_t& GpuQuerySequenceCounter() {
    static int32_t counter = 0;
    return counter;
}

CGpuQuery::~CGpuQuery() {
    Release();
}

// Kinds 1 and 2 need a device and make an occlusion or event query; kind 3 only takes the next
// sequence number. Other kinds succeed without creating anything.
bool CGpuQuery::Create(int k) {
    kind = k;
    if (k == 1 || k == 2) {
        IDirect3DDevice9* device = g_pRenderStateCache ? g_pRenderStateCache->GetDevice() : nullptr;
        if (!device)
            return false;
        IDirect3DQuery9* q = nullptr;
        if (FAILED(device->CreateQuery(k == 1 ? D3DQUERYTYPE_OCCLUSION : D3DQUERYTYPE_EVENT, &q)) || !q)
            return false;
        // The old query is released only once the new one exists, so a failed creation leaves the
        // old one in place.
        if (query)
            query->Release();
        query = q;
    } else if (k == 3) {
        sequence = ++GpuQuerySequenceCounter();
    }
    return true;
}

void CGpuQuery::Release() {
    if (query) {
        query->Release();
        // Clearing the pointer lets the destructor run after an explicit Release without releasing
        // the query twice.
        query = nullptr;
    }
    sequence = -1;
}

void CGpuQuery::Begin() {
    idle = 0;
    if (query)
        query->Issue(D3DISSUE_BEGIN);
}

void CGpuQuery::End() {
    ++pending;
    idle = 1;
    if (query)
        query->Issue(D3DISSUE_END);
}

// Takes back the pending count that End added, whether or not an answer comes. The value is
// written only on success.
bool CGpuQuery::GetResult(bool wait, uint32_t* value) {
    --pending;
    if (!query)
        return false;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        uint32_t answer = 0;
        // The flush flag sends queued commands to the GPU; without it a waiting loop could poll
        // for work that was never submitted.
        HRESULT hr = query->GetData(&answer, sizeof(answer), D3DGETDATA_FLUSH);
        if (hr == D3D_OK) {
            if (value)
                *value = answer;
            return true;
        }
        // Not ready is a success code other than D3D_OK, so a waiting caller goes on polling,
        // while a real error ends the wait at once.
        if (!wait || FAILED(hr))
            return false;
        // A device that never answers must not hang the frame.
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(CRenderStateCache::WaitLimitMs())) {
            DebugPrintf("WARNING : GPU query: no answer after %u ms\n", CRenderStateCache::WaitLimitMs());
            return false;
        }
        std::this_thread::yield();
    }
}

// Recording and conditional marks change only the idle flag; no command is issued to the device.
bool CGpuQuery::BeginRecording() {
    idle = 0;
    return true;
}
bool CGpuQuery::EndRecording() {
    idle = 1;
    return true;
}
bool CGpuQuery::BeginConditional() {
    idle = 0;
    return true;
}
bool CGpuQuery::EndConditional() {
    idle = 1;
    return true;
}

void InitOcclusionQueries() {
    g_pixelCounting = false;
    PixelCountQuery.Create(1);
    // Pointers are dropped without deleting, so slot queries from earlier use must go through
    // ReleaseOcclusionQueries first.
    for (CGpuQuery*& q : OcclusionSlotQueries)
        q = nullptr;
    g_recording = false;
    g_recordingSlot = -1;
    g_conditional = false;
    g_conditionalSlot = -1;
}

void ReleaseOcclusionQueries() {
    PixelCountQuery.Release();
    for (CGpuQuery*& q : OcclusionSlotQueries) {
        if (!q)
            continue;
        q->Release();
        // The slots own their heap objects, while PixelCountQuery is static and only gives up its
        // device query.
        delete q;
        q = nullptr;
    }
}

// Null for an index out of range lets the slot setters pass -1 without a check of their own.
CGpuQuery* GetOcclusionSlotQuery(int index) {
    return index >= 0 && index < kOcclusionSlotCount ? OcclusionSlotQueries[index] : nullptr;
}

void BeginOcclusionRecording() {
    g_recording = true;
}

// Moving from slot 3 to 5 ends 3 before it begins 5; repeating 5 does nothing, and -1 ends 5
// without starting another.
void SetOcclusionRecordingSlot(int index) {
    if (index == g_recordingSlot)
        return;
    if (CGpuQuery* q = GetOcclusionSlotQuery(g_recordingSlot))
        q->EndRecording();
    g_recordingSlot = index;
    if (CGpuQuery* q = GetOcclusionSlotQuery(index))
        q->BeginRecording();
}

void EndOcclusionRecording() {
    if (g_recordingSlot != -1) {
        if (CGpuQuery* q = GetOcclusionSlotQuery(g_recordingSlot))
            q->EndRecording();
        g_recordingSlot = -1;
    }
    g_recording = false;
}

void BeginOcclusionConditional() {
    g_conditional = true;
}

// Works as the recording setter does but keeps its own current slot, so the two can point at
// different queries.
void SetOcclusionConditionalSlot(int index) {
    if (index == g_conditionalSlot)
        return;
    if (CGpuQuery* q = GetOcclusionSlotQuery(g_conditionalSlot))
        q->EndConditional();
    g_conditionalSlot = index;
    if (CGpuQuery* q = GetOcclusionSlotQuery(index))
        q->BeginConditional();
}

void EndOcclusionConditional() {
    if (g_conditionalSlot != -1) {
        if (CGpuQuery* q = GetOcclusionSlotQuery(g_conditionalSlot))
            q->EndConditional();
        g_conditionalSlot = -1;
    }
    g_conditional = false;
}

// Only stores the flag; the query itself is started and ended by the calls below.
void SetPixelCountActive(bool on) {
    g_pixelCounting = on;
}

void BeginPixelCount() {
    PixelCountQuery.Begin();
}

void EndPixelCount() {
    PixelCountQuery.End();
}

// Blocks until the GPU answers or the wait limit passes. A result of 0 can mean no pixels, no
// query or no answer.
uint32_t ReadPixelCount() {
    (void)PixelCountQuery.GetPendingCount();
    uint32_t value = 0;
    if (!PixelCountQuery.GetResult(true, &value))
        return 0;
    return value;
}

int GetOcclusionRecordingSlot() {
    return g_recordingSlot;
}
int GetOcclusionConditionalSlot() {
    return g_conditionalSlot;
}

bool IsOcclusionRecording() {
    return g_recording;
}
bool IsOcclusionConditional() {
    return g_conditional;
}
bool IsPixelCountActive() {
    return g_pixelCounting;
}
