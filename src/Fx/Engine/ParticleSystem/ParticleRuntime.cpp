// The particle runtime and frame driver. No particle data is locked: the
// worker's two events order every access (see the header).
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"

#include "Engine3d/Engine/Fuente3.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Util/RandomState.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderPoint.h"
#include "Fx/Engine/ParticleSystem/ParticleShader.h"
#include "Fx/Engine/ParticleSystem/ParticleSystem.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/thread/Thread.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Runs the particle systems through each frame, sharing the work between the calling thread and
// one worker. BeginFrame hands over the update job, SyncUpdate waits for it, works out visibility
// and hands over the draw-list job, and WaitWorker waits for that before RenderPass draws. The
// frame state sits in one Runtime object, the registered systems in one active list. Init builds
// the sine tables and pools before it starts the worker, and CleanUp stops the worker before it
// releases them. The rest is the statistics overlay, table rotations and the shared random
// generator.
ParticleVars& GetParticleVars() {
    static ParticleVars v;
    return v;
}

namespace {

// Has to stand before the variables below: initialisation within a file runs from top to bottom,
// and each of them takes the address of a field through V. The function-local static guarantees
// that the values exist by then, even if another file asks for them first.
ParticleVars& V = GetParticleVars();

cIGvar g_psUpdate("ps_update", &V.ps_update, 0, "Particle System Update (0/1)");
cIGvar g_psRender("ps_render", &V.ps_render, 0, "Particle System Render (0/1)");
cIGvar g_psCb("ps_cb", &V.ps_cb, 0, "Particle System Use Command Buffer");
cIGvar g_psSortGroups("ps_sortgroups", &V.ps_sortgroups, 0, "Particle System Sort Groups (0/1/...)");
cIGvar g_psHideFreeze("ps_hidefreeze", &V.ps_hidefreeze, 0, "Particle System Freeze if Hide (0/1)");
cIGvar g_psCheckVisibility("ps_checkvisibility", &V.ps_checkvisibility, 0, "Particle System Check Visibility (0/1)");
cIGvar g_psCheckSectorsRoot("ps_CheckSectorsRoot", &V.ps_CheckSectorsRoot, 0,
                            "Particle System Check Sectors Root (0/1)");
cFGvar g_psSpeed("ps_speed", &V.ps_speed, 0, "Particle System Speed");
cIGvar g_psDebug("ps_debug", &V.ps_debug, 0, "Particle System Draw Debug (0/1/...)");
cIGvar g_psPool("ps_pool", &V.ps_pool, 0, "Particle System Show Pool (0/1/...)");
cIGvar g_psWire("ps_wire", &V.ps_wire, 0, "Particle System Wireframe (0/1)");
cFGvar g_distMStencil("R_DistMStencil", &V.R_DistMStencil, 0, "Model Stencil distance when not visible");
cIGvar g_psCheckBounding("ps_checkbounding", &V.ps_checkbounding, 0, "Particle System Check Bounding (0/1/2)");
cIGvar g_psCheckSectors("ps_checksectors", &V.ps_checksectors, 0, "Particle System Check Sectors (0/1/2)");

// The runtime's shared state.
struct Runtime {
    bool started = false;
    CThread worker;
    bool workerRunning = false;
    bool workerFailureLogged = false;
    // The two request flags tell the job what to do. They are set before the worker is woken and
    // cleared by the job once that piece of work is finished.
    volatile bool updateRequested = false;
    volatile bool drawListRequested = false;
    volatile bool recording = false;
    // A job was handed to the worker and not yet waited for.
    bool jobPending = false;
    // Time step of the current frame. EndFrame puts it back to 0, so it has to be set again before
    // the next BeginFrame or the systems update with a step of 0.
    float frameTime = 0;
    M4D viewFixed;
    ParticleDrawEntry drawList[kParticleDrawListSize];
    int drawCount = 0;
    ParticleFrameStats stats;
    int32_t parsedTotal = 0;
    // The first frame after start-up names its calls in the log.
    int framesStarted = 0;
    // Index 0 is the update job, index 1 the draw-list job; each is logged once per start-up.
    bool jobLogged[2] = {false, false};
};

// Allocated once and never deleted, so the state stays valid for code that still runs while static
// objects are being destroyed at exit.
Runtime& R() {
    static Runtime* r = new Runtime;
    return *r;
}

PS::PtrList& ActiveList() {
    static PS::PtrList* list = new PS::PtrList(true);
    return *list;
}

// Starts from a fixed seed, so every run begins with the same sequence until ParticleRandomSeed
// replaces it.
RandomState& ParticleRandom() {
    static RandomState state(123456789u);
    return state;
}

// One row per pool. The table below is indexed by the ParticlePool values, so its rows must keep
// the order of that enum. The blanks field only chooses the indentation of the report line: 2
// gives two spaces, anything else one.
struct PoolRow {
    const char* label;
    uint32_t slots;
    uint32_t blockBytes;
    int blanks;
};
// Block sizes are those of the kinds; those not built yet keep a size of their record.
PoolRow g_poolRows[PSPOOL_COUNT] = {
    {"VoidPtr", kVoidPtrPoolSlots, uint32_t(sizeof(VoidPtrNode)), 1},
    {"CParticleStatic", 256, 64, 1},
    {"CParticleDynamic", 8192, 128, 1},
    {"CParticleDynamic_StickyInfo", 1024, 32, 2},
    {"CParticleDynamic_ModelInfo", 0, 32, 2},
    {"CParticleDynamic_TrailInfo", 128, 32, 2},
    {"CParticleDynamic_PhysicsInfo", 256, 32, 2},
    {"CParticleLeaf", 0, 128, 1},
    {"CParticlePointList", 1280, 64, 1},
    {"CParticlePointList_Point", 5120, 32, 1},
    {"CParticleGlass", 0, 128, 2},
};

constexpr uint32_t kOverflowChunkBlocks = 512;

// The VoidPtr pool lives elsewhere, so the array holds one pool fewer than the enum and is shifted
// by one: PSPOOL_Static (1) is pools[0], PSPOOL_Glass (10) is pools[9].
VMemPool& PoolObject(int pool) {
    static VMemPool* pools = new VMemPool[PSPOOL_COUNT - 1];
    return pool == PSPOOL_VoidPtr ? VoidPtrPool() : pools[pool - 1];
}

// Indexed by pass number. Passes count from 1, so entry 0 is only a filler.
const char* const kPassNames[13] = {"",
                                    "PARTICLE_PASS_LIGHTING",
                                    "PARTICLE_PASS_SKY",
                                    "PARTICLE_PASS_WORLD",
                                    "PARTICLE_PASS_POSTDOF",
                                    "PARTICLE_PASS_MODELS",
                                    "PARTICLE_PASS_DUDV",
                                    "PARTICLE_PASS_BLOBS",
                                    "PARTICLE_PASS_REDUCTION",
                                    "PARTICLE_PASS_SCORER",
                                    "PARTICLE_PASS_BLOOM",
                                    "PARTICLE_PASS_GODRAYS",
                                    "PARTICLE_PASS_SCORER2D"};

// True from the first BeginFrame after start-up until the second one, because BeginFrame raises
// the counter before it asks.
bool LogFrameCall() {
    return R().framesStarted == 1;
}

// Runs on the worker, or on the calling thread with a null worker when there is no thread. A
// single wake-up serves whichever requests are set, the update before the draw list.
void ParticleThreadJob(CThread* worker) {
    Runtime& r = R();
    if (r.updateRequested) {
        if (!r.jobLogged[0])
            DebugPrintf("PS: update job on %s\n", worker ? "PS_Thread" : "the main thread");
        r.jobLogged[0] = true;
        ParticleSystem_UpdateAll(r.frameTime);
        r.updateRequested = false;
    }
    if (r.drawListRequested) {
        if (!r.jobLogged[1])
            DebugPrintf("PS: draw-list job on %s\n", worker ? "PS_Thread" : "the main thread");
        r.jobLogged[1] = true;
        ParticleSystem_BuildDrawList();
        r.drawListRequested = false;
    }
}

// Wakes the worker, or runs the job here when there is none: a worker that
// never started would otherwise leave WaitDone waiting for ever.
void WakeWorker() {
    Runtime& r = R();
    if (r.workerRunning) {
        // Set only when a thread really got the job. Without a worker the job has already finished
        // when WakeWorker returns, and there is nothing to wait for.
        r.jobPending = true;
        r.worker.Go();
    } else if (r.started)
        ParticleThreadJob(nullptr);
    else
        r.updateRequested = r.drawListRequested = false;
}

// Waiting with no job handed over would wait for ever.
void WaitForWorker() {
    Runtime& r = R();
    if (r.workerRunning && r.jobPending)
        r.worker.WaitDone();
    // Cleared after the wait, so a second wait in the same frame, or the one in BeginFrame after a
    // complete frame, returns at once.
    r.jobPending = false;
}

// The next node is read before f runs, so f may unlink the system it was given. It must not unlink
// the following one, whose node is already held here.
template <class F> void ForEachActive(F f) {
    for (PS::PtrList::Node* n = ActiveList().First(); n;) {
        PS::PtrList::Node* next = n->next;
        f(static_cast<PS::CParticleSystem*>(n->value));
        n = next;
    }
}

// Systems in draw order: the sorted draw list, or the active list.
template <class F> void ForEachInDrawOrder(F f) {
    if (V.ps_sortgroups) {
        Runtime& r = R();
        for (int i = 0; i < r.drawCount; ++i)
            f(r.drawList[i].system);
    } else {
        ForEachActive(f);
    }
}

float EngineFrameTime() {
    return RenderClock().elapsed;
}

} // namespace

ParticleFrameStats& ParticleStats() {
    return R().stats;
}

// An index out of range yields the VoidPtr pool, so the returned reference is valid for any
// argument.
VMemPool& ParticlePoolAt(int pool) {
    return PoolObject(pool < 0 || pool >= PSPOOL_COUNT ? 0 : pool);
}

// Only changes the table row; a pool that already has its memory keeps its block size until it is
// created again. The VoidPtr row is refused because its block must stay the size of a VoidPtrNode.
void SetParticlePoolBlockSize(int pool, uint32_t bytes) {
    if (pool > PSPOOL_VoidPtr && pool < PSPOOL_COUNT && bytes > 0)
        g_poolRows[pool].blockBytes = bytes;
}

bool ParticleRecording() {
    return R().recording;
}

const M4D& ParticleViewFixedMatrix() {
    return R().viewFixed;
}

bool ParticleWorkerRunning() {
    return R().workerRunning;
}

int32_t& ParticleParsedMemoryTotal() {
    return R().parsedTotal;
}

bool ParticleSystem_IsStarted() {
    return R().started;
}

// Start-up and shutdown ---------------------------------------------------

bool ParticleSystem_Init() {
    Runtime& r = R();
    // Starting twice is a restart: the old worker is stopped first, and the pools with no blocks
    // in use are rebuilt.
    if (r.started)
        ParticleSystem_CleanUp();
    BuildParticleSinCosTables();
    // Has to come before the loop, which reads each row's block size when it creates the pool.
    PS::SetParticleKindPoolSizes();
    for (int i = 0; i < PSPOOL_COUNT; ++i) {
        VMemPool& pool = PoolObject(i);
        // A pool kept by the last shutdown (blocks still alive) stays as it is.
        if (pool.HasMemory())
            continue;
        // Past its slots a pool grows by chunks, so that a long run of
        // particles (and their list nodes) stays contiguous for the update's walk.
        pool.SetOverflowChunk(kOverflowChunkBlocks);
        pool.Create(g_poolRows[i].slots, g_poolRows[i].blockBytes);
    }
    ParticleSystem_LogPoolInfo(false);
    r.parsedTotal = 0;
    r.started = true;
    r.framesStarted = 0;
    r.jobLogged[0] = r.jobLogged[1] = false;
    // Started last, when tables and pools are ready for its jobs. A failed start is not an error:
    // Init still returns true and WakeWorker runs the jobs on the calling thread.
    r.workerRunning = r.worker.Start("PS_Thread", ParticleThreadJob, reinterpret_cast<void*>(intptr_t(5)));
    if (!r.workerRunning && !r.workerFailureLogged) {
        DebugPrintf("PS: PS_Thread could not start; the particle jobs run on the main thread\n");
        r.workerFailureLogged = true;
    }
    XML::FlushXmlFileCache();
    return true;
}

bool ParticleSystem_CleanUp() {
    Runtime& r = R();
    // The worker has to be idle and stopped before anything is freed, since a running update may
    // still be reading the tables or pool blocks.
    WaitForWorker();
    if (r.workerRunning)
        r.worker.Stop();
    r.workerRunning = false;
    FreeParticleSinCosTables();
    for (int i = 0; i < PSPOOL_COUNT; ++i) {
        VMemPool& pool = PoolObject(i);
        // Destroying a pool with live blocks would leave their owners with dangling pointers. The
        // pool is kept instead, and the next Init finds its memory and reuses it.
        if (pool.InUse() > 0) {
            DebugPrintf("PS: pool (%s) keeps its block: %d blocks still in use\n", g_poolRows[i].label, pool.InUse());
            continue;
        }
        pool.Destroy();
    }
    r.started = false;
    r.updateRequested = r.drawListRequested = r.recording = false;
    XML::FlushXmlFileCache();
    return true;
}

// The result speaks for the render buffers only; the shader set-up does not affect it.
bool ParticleSystem_InitRender() {
    const bool buffers = ParticleRender_Init();
    PS::ParticleShader_Init();
    PS::SetParticleSoftZSource(PS::CParticleRenderPoint::SoftZSource);
    return buffers;
}

bool ParticleSystem_CleanUpRender() {
    const bool buffers = ParticleRender_CleanUp();
    PS::ParticleShader_CleanUp();
    return buffers;
}

bool ParticleSystem_ClearFileCache() {
    XML::FlushXmlFileCache();
    return true;
}

// Registration ------------------------------------------------------------

bool ParticleSystem_Register(PS::CParticleSystem* system) {
    if (!system || system->activeNode)
        return false;
    system->activeNode = ActiveList().Append(system);
    return system->activeNode != nullptr;
}

bool ParticleSystem_Unregister(PS::CParticleSystem* system) {
    if (!system || !system->activeNode)
        return false;
    PS::PtrList::Node* node = system->activeNode;
    system->activeNode = nullptr;
    ActiveList().Remove(node);
    // The draw list must never lead a later pass (the menu frame's) to it.
    Runtime& r = R();
    // Compacts the list in place and keeps its order, so no new sort is needed: removing B from A,
    // B, C leaves A, C and a count of 2.
    int kept = 0;
    for (int i = 0; i < r.drawCount; ++i)
        if (r.drawList[i].system != system)
            r.drawList[kept++] = r.drawList[i];
    r.drawCount = kept;
    return true;
}

int ParticleSystem_ActiveCount() {
    return ActiveList().Count();
}

PS::CParticleSystem* ParticleSystem_ActiveAt(int index) {
    return static_cast<PS::CParticleSystem*>(ActiveList().At(index));
}

int ParticleSystem_DrawListCount() {
    return R().drawCount;
}

// The index is not checked; it must lie between 0 and ParticleSystem_DrawListCount() - 1. The
// worker rewrites the list between SyncUpdate and WaitWorker, so read it outside that span.
const ParticleDrawEntry& ParticleSystem_DrawListAt(int index) {
    return R().drawList[index];
}

// Frame driver -------------------------------------------------------------

void ParticleSystem_BeginFrame() {
    Runtime& r = R();
    ++r.framesStarted;
    if (LogFrameCall())
        DebugPrintf("PS: ParticleSystem_BeginFrame\n");
    // A frame that skipped the waits leaves a job behind: finish it first.
    WaitForWorker();
    r.viewFixed.SetIdentity();
    r.viewFixed.SetTranslation(GetCameraPosition());
    ParticleRender_AccumulateStats();
    // PreUpdate runs on the calling thread for all enabled systems before the worker is woken, so
    // it never overlaps with an Update job.
    ForEachActive([](PS::CParticleSystem* s) {
        if (s->updateEnabled)
            s->PreUpdate();
    });
    ParticleRender_BeginFrame();
    r.updateRequested = true;
    WakeWorker();
}

void ParticleSystem_UpdateAll(float dt) {
    ForEachActive([dt](PS::CParticleSystem* s) {
        if (s->updateEnabled)
            s->Update(dt, true);
    });
}

void ParticleSystem_SyncUpdate() {
    Runtime& r = R();
    WaitForWorker();
    // Named after the wait, so the log shows the worker's job before it.
    if (LogFrameCall())
        DebugPrintf("PS: ParticleSystem_SyncUpdate\n");
    const float dt = r.frameTime;
    // Visibility is worked out between the two jobs: after the update has moved the systems, and
    // before the worker records their passes. The time step is the one the update used, as
    // EndFrame has not cleared it yet.
    ForEachActive([dt](PS::CParticleSystem* s) { s->UpdateVisibility(dt); });
    r.drawListRequested = true;
    WakeWorker();
}

// Orders by group, then by place in the active list. qsort may swap equal elements, so the index
// is needed to keep registration order within a group: (group 2, index 0), (1, 1), (2, 2) becomes
// (1, 1), (2, 0), (2, 2).
int ParticleSystem_CompareDrawEntries(const void* a, const void* b) {
    const ParticleDrawEntry* x = static_cast<const ParticleDrawEntry*>(a);
    const ParticleDrawEntry* y = static_cast<const ParticleDrawEntry*>(b);
    if (x->group != y->group)
        return x->group < y->group ? -1 : 1;
    return x->index < y->index ? -1 : (x->index > y->index ? 1 : 0);
}

// Normally runs as the worker's second job. With ps_sortgroups off the list stays empty and the
// passes walk the active list instead.
void ParticleSystem_BuildDrawList() {
    Runtime& r = R();
    r.drawCount = 0;
    if (V.ps_sortgroups) {
        int i = 0;
        // The list holds the first 2048 registered systems; with sorting on, those beyond it are
        // neither recorded nor rendered.
        for (PS::PtrList::Node* n = ActiveList().First(); n && r.drawCount < kParticleDrawListSize; n = n->next, ++i) {
            PS::CParticleSystem* s = static_cast<PS::CParticleSystem*>(n->value);
            r.drawList[r.drawCount++] = {s, s->group, i};
        }
        std::qsort(r.drawList, size_t(r.drawCount), sizeof(ParticleDrawEntry), ParticleSystem_CompareDrawEntries);
    }
    // Taken from the render clock and not from frameTime, so it does not drop to 0 when ps_update
    // is off.
    const float dt = EngineFrameTime();
    // While this is set, the systems' RenderPass records instead of drawing.
    // ParticleSystem_RenderPass later calls the same method with the flag off to draw what was not
    // deferred. Pass 1 is left out of the loop, so nothing is recorded for it here.
    r.recording = true;
    if (V.ps_cb) {
        for (int pass = 2; pass <= 12; ++pass) {
            ParticleRender_BeginPassRecord(pass);
            ForEachInDrawOrder([dt, pass](PS::CParticleSystem* s) { s->RenderPass(dt, pass); });
            ParticleRender_EndPassRecord(pass);
        }
    }
    r.recording = false;
}

// Needed before the first RenderPass of the frame, which reads the draw list and replays the
// recordings that the worker is still producing until this returns.
void ParticleSystem_WaitWorker() {
    WaitForWorker();
    if (LogFrameCall())
        DebugPrintf("PS: ParticleSystem_WaitWorker\n");
}

void ParticleSystem_RenderPass(int pass) {
    // The systems keep per-pass data for passes 0..12 only.
    if (pass < 1 || pass > 12)
        return;
    if (LogFrameCall())
        DebugPrintf("PS: ParticleSystem_RenderPass %d\n", pass);
    if (!V.ps_render)
        return;
    Runtime& r = R();
    CRenderStateCache* c = g_pRenderStateCache;
    if (c) {
        c->SetCullMode(1);
        c->SetTransform(0, g_IdentityMatrix);
        c->SetStencilEnable(false);
        c->SetAlphaTestEnable(false);
        // Alpha is written in pass 6 only.
        c->SetColorWriteMask(true, true, true, pass == 6);
        if (V.ps_wire)
            c->SetWireframe(true);
    }
    r.recording = false;
    const float dt = EngineFrameTime();
    // The systems first draw what cannot be deferred, then the commands recorded for this pass are
    // replayed, both under the states set above.
    ForEachInDrawOrder([dt, pass](PS::CParticleSystem* s) { s->RenderPass(dt, pass); });
    ParticleRender_ReplayPass(pass);
    if (c) {
        c->SetCullMode(3);
        c->SetStencilEnable(false);
        c->SetAlphaTestEnable(false);
        // Goes back to the engine's own wireframe setting and not simply to off, so ps_wire does
        // not cancel R_Wireframe.
        if (V.ps_wire)
            c->SetWireframe(GetEngineAppVars().R_Wireframe != 0);
    }
}

void ParticleSystem_EndFrame() {
    if (LogFrameCall())
        DebugPrintf("PS: ParticleSystem_EndFrame\n");
    ParticleRender_EndFrame();
    R().frameTime = 0;
}

// With ps_update off the value is ignored. Since EndFrame left 0 behind, the systems are still
// updated but with a step of 0.
void ParticleSystem_SetFrameTime(float dt) {
    if (V.ps_update)
        R().frameTime = dt;
}

float ParticleSystem_GetFrameTime() {
    return R().frameTime;
}

void ParticleSystem_DrawStats() {
    Runtime& r = R();
    if (LogFrameCall())
        DebugPrintf("PS: ParticleSystem_DrawStats\n");
    if (V.ps_pool)
        ParticleSystem_LogPoolInfo(true);
    if (!V.ps_debug)
        return;
    if (g_pRenderStateCache)
        g_pRenderStateCache->SetTransform(0, g_IdentityMatrix);
    // Level 1 shows the text only; from 2 on each system also draws itself, at one level less:
    // ps_debug 3 calls DebugDraw(2).
    if (V.ps_debug >= 2)
        ForEachActive([](PS::CParticleSystem* s) { s->DebugDraw(V.ps_debug - 1); });
    // Without the debug font nothing is drawn; the overlay frame still ends the counting.
    CFuente3* font = DefaultFont(2);
    if (!font) {
        r.stats = ParticleFrameStats();
        return;
    }
    int32_t activeMemory = 0;
    ForEachActive([&activeMemory](PS::CParticleSystem* s) { activeMemory += s->parsedMemory; });
    font->SetColor(0xFFFFFF);
    font->PrintfShadow(10, 10, 2, "ParticleSystem ParsedMemory (Active: %4d Kb) (Total: %4d Kb)", activeMemory / 1024,
                       r.parsedTotal / 1024);
    font->PrintfShadow(10, 20, 2, "ParticleRender FlushBuffer (Vertices:%4d/%4d) (Indices:%4d/%4d)",
                       ParticleRender_VertexSwitches(), ParticleRender_VertexSwitchTotal(),
                       ParticleRender_IndexSwitches(), ParticleRender_IndexSwitchTotal());
    font->PrintfShadow(10, 30, 2, "ParticleRender CommandBuffer (ActualCommandIndex:%4d)", ParticleRender_CommandCount());
    font->PrintfShadow(10, 50, 2, "ParticleRender (active/visible):");
    const ParticleFrameStats& s = r.stats;
    font->PrintfShadow(30, 60, 2, "SYSTEMS:   (%4d/%4d)   Freeze: %4d", s.systemsActive, s.systemsVisible,
                       s.systemsFrozen);
    font->PrintfShadow(30, 70, 2, "INSTANCES: (%4d/%4d)", s.instancesActive, s.instancesVisible);
    font->PrintfShadow(30, 80, 2, "BATCHES:   (%4d/%4d)", s.batchesActive, s.batchesVisible);
    font->PrintfShadow(10, 100, 2, "ParticleRender Pass   [Renders/Emitters/Particles]   2(active/visible):");
    for (int p = 1; p <= 12; ++p) {
        const ParticlePassStats& ps = s.pass[p];
        const float y = float(110 + 10 * (p - 1));
        font->PrintfShadow(30, y, 2, "%s", kPassNames[p]);
        font->PrintfShadow(240, y, 2, "[ (%4d/%4d) / (%4d/%4d) / (%4d/%4d) ]", ps.renderersActive, ps.renderersVisible,
                           ps.emittersActive, ps.emittersVisible, ps.particlesActive, ps.particlesVisible);
    }
    // Starts the next count from zero. This is reached only with ps_debug set, so the counters are
    // not cleared while the overlay is off.
    r.stats = ParticleFrameStats();
}

void ParticleSystem_LogPoolInfo(bool onScreen) {
    // Without a font the report goes to the log, even when the screen was asked for.
    CFuente3* font = onScreen ? DefaultFont(2) : nullptr;
    if (font) {
        font->SetColor(0xFFFFFF);
        font->Printf(10, 10, "PS: LOG_PoolInfo");
    } else {
        DebugPrintf("PS: LOG_PoolInfo\n");
    }
    for (int i = 0; i < PSPOOL_COUNT; ++i) {
        VMemPoolInfo info;
        PoolObject(i).GetInfo(&info);
        if (!info.hasBlock) {
            // A pool without its block still reports its planned layout.
            const uint32_t slots = g_poolRows[i].slots, bytes = g_poolRows[i].blockBytes;
            info.pool = int32_t(slots);
            info.obj = int32_t(bytes);
            info.bs = int32_t(VMemPool::BitMapBytes(slots));
            info.fq = int32_t(slots * 4 + 4);
            // Each slot costs its block plus a 4-byte queue entry, and the queue has one entry
            // more than there are slots. For 1280 slots of 64 bytes that is 1280 * 68 + 4 = 87044
            // bytes plus the bitmap.
            info.total = int32_t(slots * (bytes + 4) + VMemPool::BitMapBytes(slots) + 4);
        }
        char line[256];
        std::snprintf(line, sizeof(line), "%s(%s) [InPool:%d Extra:%d] [Pool:%d Obj:%d BS:%d FQ:%d T:%d]\n",
                      g_poolRows[i].blanks == 2 ? "  " : " ", g_poolRows[i].label, info.inPool, info.extra, info.pool,
                      info.obj, info.bs, info.fq, info.total);
        if (font) {
            // Cuts off the newline, which only the log output needs.
            line[std::strlen(line) - 1] = 0;
            font->Printf(10, float(20 + 10 * i), "%s", line);
        } else {
            DebugPrintf("%s", line);
        }
    }
}

// Tables and random numbers -------------------------------------------------

float* g_particleSinTable = nullptr;
// Set and cleared together with the sine table, because ParticleSinCos tests only the sine pointer
// before it reads both.
float* g_particleCosTable = nullptr;

void BuildParticleSinCosTables() {
    FreeParticleSinCosTables();
    float* s = static_cast<float*>(MEM_ALLOC(sizeof(float) * kParticleSinCosCount, MEMORY_TYPE_Unknown));
    float* c = static_cast<float*>(MEM_ALLOC(sizeof(float) * kParticleSinCosCount, MEMORY_TYPE_Unknown));
    // If either table is missing, both are given up and the pointers stay null. ParticleSinCos
    // then computes each entry, so the results stay the same and only the speed is lost.
    if (!s || !c) {
        MemFree(s);
        MemFree(c);
        return;
    }
    for (int i = 0; i < kParticleSinCosCount; ++i)
        ParticleSinCosComputed(i, &s[i], &c[i]);
    g_particleSinTable = s;
    g_particleCosTable = c;
}

void FreeParticleSinCosTables() {
    float* s = g_particleSinTable;
    float* c = g_particleCosTable;
    g_particleSinTable = g_particleCosTable = nullptr;
    MemFree(s);
    MemFree(c);
}

// Entry 360 of 1440 is a quarter turn, with sine 1 and cosine close to 0. The tables are filled
// from here too, so table and fallback agree.
void ParticleSinCosComputed(int index, float* sine, float* cosine) {
    const float a = float(index) / float(kParticleSinCosCount) * 6.2831855f;
    *sine = std::sin(a);
    *cosine = std::cos(a);
}

// Angles are in radians and are cut to the table's quarter-degree steps: 1.0 lands on entry 229,
// which is 57.25 degrees. Use the Exact variant where such steps would show.
M4D* ParticleRotationYawPitchRoll(M4D* out, float yaw, float pitch, float roll) {
    float sy, cy, sp, cp, sr, cr;
    ParticleSinCos(yaw, &sy, &cy);
    ParticleSinCos(pitch, &sp, &cp);
    ParticleSinCos(roll, &sr, &cr);
    // Roll about Z, then pitch about X, then yaw about Y, row vectors.
    out->Set(cr * cy + sr * sp * sy, sr * cp, -cr * sy + sr * sp * cy, 0,   //
             -sr * cy + cr * sp * sy, cr * cp, sr * sy + cr * sp * cy, 0,  //
             cp * sy, -sp, cp * cy, 0,                                     //
             0, 0, 0, 1);
    return out;
}

M4D* ParticleRotationYawPitchRollExact(M4D* out, float yaw, float pitch, float roll) {
    const float sy = std::sin(yaw), cy = std::cos(yaw);
    const float sp = std::sin(pitch), cp = std::cos(pitch);
    const float sr = std::sin(roll), cr = std::cos(roll);
    out->Set(cr * cy + sr * sp * sy, sr * cp, -cr * sy + sr * sp * cy, 0,   //
             -sr * cy + cr * sp * sy, cr * cp, sr * sy + cr * sp * cy, 0,  //
             cp * sy, -sp, cp * cy, 0,                                     //
             0, 0, 0, 1);
    return out;
}

void ParticleRandomSeed(uint32_t seed) {
    ParticleRandom().Seed(seed);
}

int32_t ParticleRandomGetState() {
    return ParticleRandom().GetState();
}

int ParticleRandomInt() {
    return ParticleRandom().NextInt(0, 32767);
}

float ParticleRandomRange(float a, float b) {
    return RandomRange(&ParticleRandom(), a, b);
}

// out may be the same array as a or b, since each component is read before it is written.
float* MultiplyColors(float* out, const float* a, const float* b) {
    for (int i = 0; i < 4; ++i)
        out[i] = a[i] * b[i];
    return out;
}

// With a null model out is left untouched, so the caller has to give it a usable value beforehand.
void CopyModelNodeMatrix(CModelo* model, int node, M4D* out) {
    if (!model || !out)
        return;
    model->GetNodeMatrix(out, node, nullptr, nullptr, true);
}
