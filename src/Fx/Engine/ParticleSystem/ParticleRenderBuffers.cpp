// The shared particle render buffers and the command buffer.
//
// Writers fill a copy in memory of each pair; the device buffers get only the
// ranges that are drawn, and only on the render thread: an immediate draw
// uploads its own run, a replay what the worker recorded. So the worker never
// touches the device, even when it flushes onto the other pair. A flush never
// moves onto a pair that holds runs recorded this frame.
#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"

#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ParticleShader.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>
#include <vector>

namespace {

// The single shared state behind every function here. It has no lock of its own, so recording on
// the worker and replaying on the render thread must not overlap.
struct Buffers {
    CVertexBufferD3D* vb[2] = {nullptr, nullptr};
    CIndexBufferD3D* ib[2] = {nullptr, nullptr};
    // Both indices start at 0 and move together in Advance, so the current vertex and index
    // buffers belong to the same pair. recordedIn relies on this: it is marked by the vertex index
    // alone.
    int currentVB = 0;
    int currentIB = 0;
    // What the writers fill, per pair; the device buffers get copies of it.
    std::vector<uint8_t> vertexCopy[2];
    // Index offsets are kept in bytes, while this vector counts 16-bit elements, hence the halving
    // wherever an offset meets it.
    std::vector<uint16_t> indexCopy[2];
    // Bytes recorded in each pair and not yet uploaded: [begin, end).
    uint32_t vertexPending[2][2] = {};
    uint32_t indexPending[2][2] = {};
    // Bytes committed so far in the current pair, which is also where the current run begins.
    // Neither exceeds its buffer's size, because Reserve and Extend check before a run is accepted
    // or grows.
    uint32_t vertexUsed = 0;
    uint32_t indexUsed = 0;
    // The current run.
    uint32_t fvf = 0, stride = 0, vertexCount = 0, indexCount = 0, vertexBytes = 0, indexBytes = 0;
    bool hasRunLight = false;
    V3D runLight;
    bool runLargestLevel = false;
    // Set by a successful Reserve; cleared by Commit, a flush or a frame change. Without it a draw
    // or a commit does nothing.
    bool runReady = false;
    ParticleCommand commands[kParticleCommandCount];
    int commandCount = 0;
    bool overflow = false;
    // Runs recorded this frame in each pair.
    bool recordedIn[2] = {false, false};
    // The commands of each pass as [first, end), indexed by pass number 0 to 12.
    int passFirst[13] = {};
    int passEnd[13] = {};
    PS::CParticleSystem* system = nullptr;
    CMaterial* material = nullptr;
    PS::CParticleRender* renderer = nullptr;
    PS::CParticleShader* shader = nullptr;
    int vbSwitches = 0, vbTotal = 0, ibSwitches = 0, ibTotal = 0;
    // A running total that is not reset between frames.
    int replayBinds = 0;
    ParticleFrameCamera camera;
    float colourScale = 1.0f;
    CLuz* light = nullptr;
    // Kept alive by the light's count on it, so it is never deleted directly.
    CNodo3D* lightNode = nullptr;
};

// Made on first use and never destroyed, so it stays valid during static destruction.
Buffers& B() {
    static Buffers* b = new Buffers;
    return *b;
}

// Both pairs are sized and freed in the same loops, so testing pair 0 answers for pair 1 too.
bool HasCopies() {
    Buffers& b = B();
    return !b.vertexCopy[0].empty() && !b.indexCopy[0].empty();
}

// Copies bytes [begin, end) of a pair's memory into its device buffer.
template <class DeviceBuffer>
void UploadRange(DeviceBuffer* buffer, const void* copy, uint32_t begin, uint32_t end) {
    if (!buffer || end <= begin)
        return;
    void* data = nullptr;
    // Never a discard: the rest of the buffer may still feed this frame's draws.
    if (!buffer->Lock(begin, end - begin, &data, false) || !data) {
        DebugPrintfCh(DEBUG_CH_ERROR, "PS: particle buffer could not be written\n");
        return;
    }
    // The same offset applies on both sides: memory and device buffer share one layout, which is
    // why offsets recorded by the worker hold for the device.
    std::memcpy(data, static_cast<const uint8_t*>(copy) + begin, end - begin);
    buffer->Unlock();
}

// Emptying the ranges afterwards means that several passes replayed in one frame upload each
// recorded range once.
void UploadPending(int pair) {
    Buffers& b = B();
    UploadRange(b.vb[pair], b.vertexCopy[pair].data(), b.vertexPending[pair][0], b.vertexPending[pair][1]);
    UploadRange(b.ib[pair], b.indexCopy[pair].data(), b.indexPending[pair][0], b.indexPending[pair][1]);
    b.vertexPending[pair][0] = b.vertexPending[pair][1] = 0;
    b.indexPending[pair][0] = b.indexPending[pair][1] = 0;
}

void ClearPending() {
    Buffers& b = B();
    std::memset(b.vertexPending, 0, sizeof(b.vertexPending));
    std::memset(b.indexPending, 0, sizeof(b.indexPending));
}

// Keeps one covering range, not a list. Adding [1200, 1440) to [0, 960) gives [0, 1440), so the
// 240 bytes between are uploaded as well. A range whose end is not past its start counts as empty
// and is replaced.
void AddPending(uint32_t range[2], uint32_t begin, uint32_t end) {
    if (range[1] <= range[0]) {
        range[0] = begin;
        range[1] = end;
        return;
    }
    range[0] = begin < range[0] ? begin : range[0];
    range[1] = end > range[1] ? end : range[1];
}

void Advance() {
    Buffers& b = B();
    b.currentVB = (b.currentVB + 1) % 2;
    b.currentIB = (b.currentIB + 1) % 2;
    ++b.vbSwitches;
    ++b.ibSwitches;
}

// Kind 1 is a line list, 4 a fan and anything else a triangle list. Six indices make 3 lines, 4
// fan triangles or 2 separate triangles; leftover indices of an incomplete primitive are not
// counted.
uint32_t PrimitiveCount(uint32_t kind, uint32_t indices) {
    switch (kind) {
    case 1:
        return indices / 2;
    case 4:
        return indices >= 2 ? indices - 2 : 0;
    default:
        return indices / 3;
    }
}

// A run that magnifies its picture everywhere reads the largest level
// whatever the mip filter; without one the rasteriser skips choosing the
// level for each pixel.
void DrawRun(uint32_t kind, CVertexBufferD3D* vb, CIndexBufferD3D* ib, uint32_t fvf, uint32_t stride,
             uint32_t vertexOffset, uint32_t vertexCount, uint32_t firstIndex, uint32_t primitives, bool largestLevel) {
    CRenderStateCache* c = g_pRenderStateCache;
    const uint32_t mip = largestLevel && c ? c->GetSamplerMipFilter(0) : 0;
    // True only when the cache exists, since mip stays 0 without one; the calls below need no null
    // test of their own. A filter already at 0 is left alone.
    const bool dropMip = mip >= 1 && mip <= 3;
    if (dropMip)
        c->SetSamplerMipFilter(0, 0);
    DrawIndexedBuffers(kind, vb, ib, fvf, stride, vertexOffset, 0, vertexCount, firstIndex, primitives);
    if (dropMip)
        c->SetSamplerMipFilter(0, mip);
}

// Sends the current run either to the command list or straight to the device. The run still starts
// at vertexUsed here, so a draw must come after Reserve and before Commit, which moves that start.
void Submit(uint32_t kind) {
    Buffers& b = B();
    const bool largestLevel = b.runLargestLevel;
    // Cleared before the early return, so the setting never carries over to a later run, even when
    // this one is not drawn.
    b.runLargestLevel = false;
    if (!b.runReady || b.vertexBytes == 0 || b.indexBytes == 0 || !GetParticleVars().ps_draw)
        return;
    if (ParticleRecording()) {
        // At most kParticleCommandCount - 1 commands are accepted. A run beyond that is not
        // recorded and sets the overflow flag, but Commit still consumes its bytes.
        if (b.commandCount + 1 < kParticleCommandCount) {
            ParticleCommand& c = b.commands[b.commandCount++];
            c.primitive = kind;
            c.system = b.system;
            c.material = b.material;
            c.renderer = b.renderer;
            c.shader = b.shader;
            c.fvf = b.fvf;
            c.stride = b.stride;
            c.vertexBuffer = uint32_t(b.currentVB);
            c.vertexOffset = b.vertexUsed;
            c.vertexCount = b.vertexCount;
            c.indexBuffer = uint32_t(b.currentIB);
            c.indexOffset = b.indexUsed;
            c.indexCount = b.indexCount;
            c.primitiveCount = PrimitiveCount(kind, b.indexCount);
            c.hasLightPoint = b.hasRunLight;
            c.lightPoint = b.runLight;
            c.largestLevel = largestLevel;
            b.hasRunLight = false;
            b.recordedIn[b.currentVB] = true;
            // Uploaded by the replay, on the render thread.
            AddPending(b.vertexPending[b.currentVB], b.vertexUsed, b.vertexUsed + b.vertexBytes);
            AddPending(b.indexPending[b.currentIB], b.indexUsed, b.indexUsed + b.indexBytes);
        } else {
            b.overflow = true;
        }
        return;
    }
    // Only the run goes up, so an immediate draw costs what it wrote.
    UploadRange(b.vb[b.currentVB], b.vertexCopy[b.currentVB].data(), b.vertexUsed, b.vertexUsed + b.vertexBytes);
    UploadRange(b.ib[b.currentIB], b.indexCopy[b.currentIB].data(), b.indexUsed, b.indexUsed + b.indexBytes);
    DrawRun(kind, b.vb[b.currentVB], b.ib[b.currentIB], b.fvf, b.stride, b.vertexUsed, b.vertexCount, b.indexUsed / 2,
            PrimitiveCount(kind, b.indexCount), largestLevel);
}

// Truncates instead of rounding, so 127.5 becomes 127. Values outside 0 to 255, negatives and NaN
// included, become 255; the first test is written negated so that NaN fails it.
uint32_t PackChannel(float v) {
    const float f = v;
    if (!(f >= 0.0f) || f > 255.0f)
        return 255;
    const int i = int(f);
    return i < 0 || i > 255 ? 255u : uint32_t(i);
}

} // namespace

bool ParticleRender_Init() {
    DebugPrintf("ParticleRender_Init\n");
    return ParticleRender_CreateBuffers();
}

bool ParticleRender_CleanUp() {
    DebugPrintf("ParticleRender_CleanUp\n");
    ParticleRender_ReleaseBuffers();
    return true;
}

// Can be called again: existing device buffers and the light are kept and only missing ones are
// made. After a failure the buffers already made stay for the next call or for the release. A
// repeated call does zero the memory copies and drop pending uploads.
bool ParticleRender_CreateBuffers() {
    Buffers& b = B();
    for (int i = 0; i < 2; ++i) {
        if (!b.vb[i])
            b.vb[i] = new CVertexBufferD3D;
        if (!b.vb[i]->Buffer() && !b.vb[i]->Create(kParticleVertexBufferBytes, true)) {
            DebugPrintf("PS: particle vertex buffer %d could not be made\n", i);
            return false;
        }
    }
    b.currentVB = 0;
    b.vbTotal = 0;
    for (int i = 0; i < 2; ++i) {
        if (!b.ib[i])
            b.ib[i] = new CIndexBufferD3D;
        if (!b.ib[i]->Buffer() && !b.ib[i]->Create(kParticleIndexBufferBytes, true)) {
            DebugPrintf("PS: particle index buffer %d could not be made\n", i);
            return false;
        }
    }
    b.currentIB = 0;
    b.ibTotal = 0;
    // Reached only once all four device buffers exist. After a failed first creation the copies
    // are therefore empty, and Reserve refuses every run.
    for (int i = 0; i < 2; ++i) {
        b.vertexCopy[i].assign(kParticleVertexBufferBytes, 0);
        b.indexCopy[i].assign(kParticleIndexBufferBytes / 2, 0);
    }
    ClearPending();
    DebugPrintf(" VB/IB Init (VertexBuffer: %d of %d Kb) (IndexBuffer: %d of %d Kb)\n", 2,
                int(kParticleVertexBufferBytes / 1024), 2, int(kParticleIndexBufferBytes / 1024));
    DebugPrintf(" CommandBuffer: (Count: %d) (Size: %d b) (Total: %d Kb)\n", kParticleCommandCount,
                int(sizeof(ParticleCommand)), int(sizeof(ParticleCommand) * kParticleCommandCount / 1024));
    if (!b.light) {
        b.light = new CLuz;
        b.light->kind = CLuz::KIND_OMNI;
        b.light->byte1 = 0;
        b.lightNode = new CNodo3D;
        b.light->SetNode(b.lightNode);
    }
    return true;
}

void ParticleRender_ReleaseBuffers() {
    Buffers& b = B();
    for (int i = 0; i < 2; ++i) {
        delete b.vb[i];
        b.vb[i] = nullptr;
        delete b.ib[i];
        b.ib[i] = nullptr;
    }
    DebugPrintf(" VB/IB CleanUp\n");
    if (b.light) {
        // Detaching drops the node's last count, which deletes it.
        b.light->SetNode(nullptr);
        delete b.light;
    }
    b.light = nullptr;
    b.lightNode = nullptr;
    // Recorded commands refer to the buffers by pair number, so none may outlive them; a count of
    // 0 also makes ReplayPass return early.
    b.commandCount = 0;
    b.runReady = false;
    b.vertexUsed = b.indexUsed = 0;
    // Swapping with an empty vector gives the memory back, which clear() would not. It also makes
    // HasCopies false, so Reserve fails until the buffers are created again.
    for (int i = 0; i < 2; ++i) {
        std::vector<uint8_t>().swap(b.vertexCopy[i]);
        std::vector<uint16_t>().swap(b.indexCopy[i]);
    }
    ClearPending();
}

// Creation goes from vb[0] to ib[1] and stops at the first failure, so the first and the last
// stand for all four.
bool ParticleRender_HasBuffers() {
    return B().vb[0] && B().vb[0]->Buffer() && B().ib[1] && B().ib[1]->Buffer();
}

// Moves the switches counted since the last call into the totals. Each ended frame with buffers
// counts one switch, and each successful flush another.
void ParticleRender_AccumulateStats() {
    Buffers& b = B();
    b.vbTotal += b.vbSwitches;
    b.ibTotal += b.ibSwitches;
    b.vbSwitches = b.ibSwitches = 0;
}

int ParticleRender_VertexSwitches() {
    return B().vbSwitches;
}
int ParticleRender_VertexSwitchTotal() {
    return B().vbTotal;
}
int ParticleRender_IndexSwitches() {
    return B().ibSwitches;
}
int ParticleRender_IndexSwitchTotal() {
    return B().ibTotal;
}

// Takes one copy of the camera for the frame, so writers that read ParticleRender_Camera see the
// same view until the next call. The pair is not changed here; EndFrame has already done that.
void ParticleRender_BeginFrame() {
    Buffers& b = B();
    b.camera.view = GetViewMatrix();
    b.camera.camera = GetCameraMatrix();
    b.camera.position = GetCameraPosition();
    b.camera.projection = GetProjectionMatrix();
    // Needs the view and projection read just above.
    M4DMultiply(b.camera.view, &b.camera.viewProjection, b.camera.projection);
    GetViewportSize(&b.camera.viewportWidth, &b.camera.viewportHeight);
    PS::ParticleRender_ResetFrameTargets();
    b.commandCount = 0;
    b.overflow = false;
    b.recordedIn[0] = b.recordedIn[1] = false;
    std::memset(b.passFirst, 0, sizeof(b.passFirst));
    std::memset(b.passEnd, 0, sizeof(b.passEnd));
    b.vertexUsed = b.indexUsed = 0;
    b.runReady = false;
    ClearPending();
}

void ParticleRender_EndFrame() {
    Buffers& b = B();
    ClearPending();
    // The next frame starts on the other pair: uploads never discard, so writing on at offset 0 of
    // this pair could touch data the last draws still read.
    if (b.vb[0])
        Advance();
    // The commands belong to this frame only; a later pass without a frame
    // start (the menu's) must not replay them.
    b.commandCount = 0;
    b.recordedIn[0] = b.recordedIn[1] = false;
    std::memset(b.passFirst, 0, sizeof(b.passFirst));
    std::memset(b.passEnd, 0, sizeof(b.passEnd));
    b.vertexUsed = b.indexUsed = 0;
    b.runReady = false;
}

// How many whole items still fit behind the committed bytes; the scarcer buffer decides. A quad of
// 4 vertices at 24 bytes with 6 indices takes 96 vertex bytes and 12 index bytes, so 960 and 60
// bytes left give min(10, 5) = 5. Non-positive sizes give 0, which also avoids dividing by zero.
int ParticleRender_ItemsThatFit(int verticesPerItem, int stride, int indicesPerItem) {
    Buffers& b = B();
    if (verticesPerItem <= 0 || stride <= 0 || indicesPerItem <= 0)
        return 0;
    const int byVertices = int((kParticleVertexBufferBytes - b.vertexUsed) / uint32_t(verticesPerItem * stride));
    const int byIndices = int((kParticleIndexBufferBytes - b.indexUsed) / uint32_t(2 * indicesPerItem));
    return byVertices < byIndices ? byVertices : byIndices;
}

// Hands out memory right behind the last committed run. The caller fills it, draws, then commits;
// reserving again without a commit gives the same bytes again. On failure both pointers are null
// and no run is current.
bool ParticleRender_Reserve(uint32_t fvf, uint32_t stride, uint32_t vertexCount, void** vertices,
                            uint32_t indexCount, uint16_t** indices) {
    Buffers& b = B();
    if (vertices)
        *vertices = nullptr;
    if (indices)
        *indices = nullptr;
    b.runReady = false;
    // Computed in 64 bits so that a huge count fails the size test instead of wrapping to a small
    // number.
    const uint64_t vBytes = uint64_t(vertexCount) * stride, iBytes = uint64_t(indexCount) * 2;
    if (b.vertexUsed + vBytes > kParticleVertexBufferBytes || b.indexUsed + iBytes > kParticleIndexBufferBytes)
        return false;
    if (!HasCopies() || !b.vb[b.currentVB] || !b.ib[b.currentIB])
        return false;
    b.fvf = fvf;
    b.stride = stride;
    b.vertexCount = vertexCount;
    b.indexCount = indexCount;
    b.vertexBytes = uint32_t(vBytes);
    b.indexBytes = uint32_t(iBytes);
    b.runReady = true;
    if (vertices)
        *vertices = b.vertexCopy[b.currentVB].data() + b.vertexUsed;
    if (indices)
        *indices = b.indexCopy[b.currentIB].data() + b.indexUsed / 2;
    return true;
}

// Grows the current run in place, right behind what it already holds; the pointers from Reserve
// stay valid. If either buffer lacks room, neither count changes. The stride should be the one
// given to Reserve, as the draw uses that one.
void ParticleRender_Extend(uint32_t stride, uint32_t addedVertices, uint32_t addedIndices) {
    Buffers& b = B();
    const uint64_t vBytes = b.vertexBytes + uint64_t(addedVertices) * stride;
    const uint64_t iBytes = b.indexBytes + uint64_t(addedIndices) * 2;
    if (b.vertexUsed + vBytes > kParticleVertexBufferBytes || b.indexUsed + iBytes > kParticleIndexBufferBytes)
        return;
    b.vertexCount += addedVertices;
    b.indexCount += addedIndices;
    b.vertexBytes = uint32_t(vBytes);
    b.indexBytes = uint32_t(iBytes);
}

void ParticleRender_DrawTriangles() {
    Submit(2);
}
void ParticleRender_DrawLines() {
    Submit(1);
}
void ParticleRender_DrawFan() {
    Submit(4);
}

// Keeps the run's bytes so the next Reserve starts after them. A recorded run needs this, because
// its data is uploaded only at the replay. A second call in a row does nothing.
void ParticleRender_Commit() {
    Buffers& b = B();
    if (!b.runReady)
        return;
    b.vertexUsed += b.vertexBytes;
    b.indexUsed += b.indexBytes;
    b.runReady = false;
}

// Holds for the next draw call only.
void ParticleRender_SetRunLargestLevel(bool on) {
    B().runLargestLevel = on;
}

// Gives the next recorded run its light point; null withdraws one set earlier. The replay passes
// it to the run's shader.
void ParticleRender_SetRunLight(const V3D* point) {
    Buffers& b = B();
    b.hasRunLight = point != nullptr;
    if (point)
        b.runLight = *point;
}

// Moves writing to the start of the other pair and abandons an uncommitted run. If pair 0 holds
// recorded runs, the first flush moves to pair 1; once the writer is there, a second one is
// refused, because it would overwrite pair 0 before its replay.
bool ParticleRender_Flush() {
    Buffers& b = B();
    const int target = (b.currentVB + 1) % 2;
    if (b.recordedIn[target]) {
        DebugPrintfCh(DEBUG_CH_ERROR, "PS:: Render Buffers Overflow\n");
        return false;
    }
    // Only memory changes hands here: the flush may run on the worker.
    Advance();
    b.vertexUsed = b.indexUsed = 0;
    b.runReady = false;
    return true;
}

// True means the caller may reserve again, now from an empty pair; false means its items do not
// fit this frame.
bool ParticleRender_HandleOverflow() {
    DebugPrintfCh(DEBUG_CH_ERROR, "PS:: Render Buffers Overflow\n");
    if (!GetParticleVars().ps_flush)
        return false;
    return ParticleRender_Flush();
}

// Clears the context so that the first run of a pass cannot inherit the shader or material of the
// previous pass. A pass has one range per frame, so its runs must be recorded in one stretch.
void ParticleRender_BeginPassRecord(int pass) {
    Buffers& b = B();
    b.system = nullptr;
    b.material = nullptr;
    b.renderer = nullptr;
    b.shader = nullptr;
    if (pass >= 0 && pass <= 12)
        b.passFirst[pass] = b.commandCount;
}

// Until this is called the end stays 0, and the replay finds an empty range. A pass begun at
// command 3 and ended at 7 replays commands 3 to 6.
void ParticleRender_EndPassRecord(int pass) {
    if (pass >= 0 && pass <= 12)
        B().passEnd[pass] = B().commandCount;
}

// Draws a pass's commands in the order they were recorded, binding shader and material only when
// the context differs from the previous command's. Contexts A, A, B, A cost three binds. Must run
// on the render thread.
void ParticleRender_ReplayPass(int pass) {
    Buffers& b = B();
    // Done before the range test, and for both pairs, since a flush may have split a pass across
    // them. The pending ranges cover all passes recorded so far, not just this one.
    for (int pair = 0; pair < 2; ++pair)
        UploadPending(pair);
    if (pass < 0 || pass > 12 || b.commandCount == 0 || b.passEnd[pass] <= b.passFirst[pass])
        return;
    PS::CParticleSystem* system = nullptr;
    PS::CParticleRender* renderer = nullptr;
    PS::CParticleShader* shader = nullptr;
    CMaterial* material = nullptr;
    // Forces a bind for the first command, even when its whole context is null and so equals the
    // starting values.
    bool first = true;
    for (int i = b.passFirst[pass]; i < b.passEnd[pass]; ++i) {
        const ParticleCommand& c = b.commands[i];
        if (first || c.system != system || c.renderer != renderer || c.shader != shader || c.material != material) {
            if (shader)
                shader->End();
            if (c.shader)
                c.shader->Apply(c.renderer, c.material);
            else if (c.material)
                ApplyMaterialStates(c.material);
            ++b.replayBinds;
            first = false;
            system = c.system;
            renderer = c.renderer;
            shader = c.shader;
            material = c.material;
        }
        // Set per command and after the bind, because runs sharing one shader can each have their
        // own point.
        if (c.hasLightPoint && c.shader)
            c.shader->SetNearestLight(c.lightPoint);
        DrawRun(c.primitive, b.vb[c.vertexBuffer], b.ib[c.indexBuffer], c.fvf, c.stride, c.vertexOffset, c.vertexCount,
                c.indexOffset / 2, c.primitiveCount, c.largestLevel);
    }
    if (shader)
        shader->End();
}

// Draws a square facing along z, centred on x and y with half side d, so d = 1 gives a side of 2.
// Without room for it nothing is drawn, and no flush is tried. The stride of 24 must match the
// size of ParticleVertex.
void ParticleRender_DrawQuad(float x, float y, float z, float d) {
    if (ParticleRender_ItemsThatFit(4, 24, 6) < 1)
        return;
    void* vp = nullptr;
    uint16_t* ip = nullptr;
    if (!ParticleRender_Reserve(kParticleVertexFVF, 24, 4, &vp, 6, &ip))
        return;
    ParticleVertex* v = static_cast<ParticleVertex*>(vp);
    v[0] = ParticleVertex(V3D(x - d, y + d, z), 0, 0, 0);
    v[1] = ParticleVertex(V3D(x + d, y + d, z), 0, 1, 0);
    v[2] = ParticleVertex(V3D(x - d, y - d, z), 0, 0, 1);
    v[3] = ParticleVertex(V3D(x + d, y - d, z), 0, 1, 1);
    // Two triangles with the same winding that share the diagonal from corner 0 to corner 3.
    // Indices count from the run's own first vertex, since the draw supplies the run's offset.
    static const uint16_t kIndices[6] = {0, 1, 3, 3, 2, 0};
    std::memcpy(ip, kIndices, sizeof(kIndices));
    ParticleRender_DrawTriangles();
    ParticleRender_Commit();
}

// Counts the covering ranges, so gaps between recorded runs are included.
uint32_t ParticleRender_PendingUploadBytes() {
    const Buffers& b = B();
    uint32_t bytes = 0;
    for (int pair = 0; pair < 2; ++pair)
        bytes += b.vertexPending[pair][1] - b.vertexPending[pair][0] + b.indexPending[pair][1] - b.indexPending[pair][0];
    return bytes;
}

int ParticleRender_CommandCount() {
    return B().commandCount;
}

// Stays set through EndFrame until the next BeginFrame, so it can still be read after the frame.
bool ParticleRender_CommandOverflow() {
    return B().overflow;
}

// The index is not checked; it must lie in 0 to ParticleRender_CommandCount() - 1.
const ParticleCommand& ParticleRender_CommandAt(int index) {
    return B().commands[index];
}

void ParticleRender_PassRange(int pass, int* first, int* end) {
    *first = pass >= 0 && pass <= 12 ? B().passFirst[pass] : 0;
    *end = pass >= 0 && pass <= 12 ? B().passEnd[pass] : 0;
}

int ParticleRender_ReplayBinds() {
    return B().replayBinds;
}

// The four context setters stamp every run recorded afterwards, so they must be called before the
// draw. A value stays until it is set again or the next pass record begins.
void ParticleRender_SetContextSystem(PS::CParticleSystem* system) {
    B().system = system;
}
void ParticleRender_SetContextRenderer(PS::CParticleRender* renderer) {
    B().renderer = renderer;
}
void ParticleRender_SetContextMaterial(CMaterial* material) {
    B().material = material;
}
void ParticleRender_SetContextShader(PS::CParticleShader* shader) {
    B().shader = shader;
}
PS::CParticleSystem* ParticleRender_CurrentSystem() {
    return B().system;
}

void ParticleRender_SetColorScale(float scale) {
    B().colourScale = scale;
}
float ParticleRender_GetColorScale() {
    return B().colourScale;
}

// Packs to alpha, red, green, blue from the high byte down. The colour scale affects the colour
// but not the alpha. At scale 1, (1, 0.5, 0) with alpha 1 gives 0xFFFF7F00; at scale 2 red is
// capped at 255 and green reaches 255.
uint32_t PackParticleColor(const float* rgb, float alpha) {
    const float k = B().colourScale * 255.0f;
    const uint32_t a = PackChannel(alpha * 255.0f);
    const uint32_t r = PackChannel(k * rgb[0]);
    const uint32_t g = PackChannel(k * rgb[1]);
    const uint32_t bl = PackChannel(k * rgb[2]);
    return a << 24 | r << 16 | g << 8 | bl;
}

uint32_t PackParticleColorRGBA(const float* rgba) {
    return PackParticleColor(rgba, rgba[3]);
}

// The light is multiplied in before the cap at 255, so a colour of 2 under a light of 0.25 gives
// 0.5, or 127 at scale 1. The alpha is not lit.
uint32_t PackParticleColorLit(const float* rgb, const float* light, float alpha) {
    const float lit[3] = {rgb[0] * light[0], rgb[1] * light[1], rgb[2] * light[2]};
    return PackParticleColor(lit, alpha);
}

const ParticleFrameCamera& ParticleRender_Camera() {
    return B().camera;
}

CLuz* ParticleRender_SharedLight() {
    return B().light;
}
