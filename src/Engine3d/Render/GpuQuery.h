// GPU queries and the occlusion query slots.
//
// CGpuQuery wraps one device query (1 occlusion, 2 event) or a numbered
// software query (3) and counts the ends issued whose result has not been
// read. The slots let the mesh drawing bracket its draws in three modes:
// recording (each new model of a frame gets one of 63 slots), conditional
// drawing under a recorded slot, and pixel counting through one shared
// occlusion query. Nothing fills the slot table, so the first two modes only
// switch slot numbers and idle flags.
#pragma once

#include <cstdint>

class IDirect3DQuery9;

class CGpuQuery {
public:
    CGpuQuery() = default;
    ~CGpuQuery();
    CGpuQuery(const CGpuQuery&) = delete;
    CGpuQuery& operator=(const CGpuQuery&) = delete;

    // False when the device refuses the query (or there is no device).
    bool Create(int kind);
    void Release();
    void Begin();
    void End();
    int GetPendingCount() const { return pending; }
    // Lowers the pending count whatever comes. With wait, tries as long as the
    // state cache's wait limit and gives false with a log line when the device
    // never answers.
    bool GetResult(bool wait, uint32_t* value);
    bool BeginRecording();
    bool EndRecording();
    bool BeginConditional();
    bool EndConditional();

    int32_t kind = 0;
    int32_t idle = 1;
    int32_t pending = 0;
    IDirect3DQuery9* query = nullptr;
    int32_t sequence = -1;
};
// The last sequence number handed to a kind-3 query.
int32_t& GpuQuerySequenceCounter();

constexpr int kOcclusionSlotCount = 63;
extern CGpuQuery* OcclusionSlotQueries[kOcclusionSlotCount];
extern CGpuQuery PixelCountQuery;

void InitOcclusionQueries();
void ReleaseOcclusionQueries();
// Null outside 0..62.
CGpuQuery* GetOcclusionSlotQuery(int index);
void BeginOcclusionRecording();
void SetOcclusionRecordingSlot(int index);
void EndOcclusionRecording();
void BeginOcclusionConditional();
void SetOcclusionConditionalSlot(int index);
void EndOcclusionConditional();
void SetPixelCountActive(bool on);
void BeginPixelCount();
void EndPixelCount();
// 0 when the shared query has no device query or the device never answers.
uint32_t ReadPixelCount();
int GetOcclusionRecordingSlot();
int GetOcclusionConditionalSlot();
