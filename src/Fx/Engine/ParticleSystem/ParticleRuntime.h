// The particle runtime: start-up and shutdown, the pools, the shared sine and
// cosine tables and random generator, the configuration variables, the
// worker "PS_Thread", the active-system list and the frame driver the render
// frame calls at fixed points of every frame:
//   BeginFrame, SyncUpdate, WaitWorker, RenderPass (each pass), EndFrame,
//   DrawStats (inside the debug overlay).
// The worker updates the systems between BeginFrame and SyncUpdate and builds
// the draw list (recording the deferrable renderers) between SyncUpdate and
// WaitWorker; systems may be loaded, registered or deleted only while it is idle.
#pragma once

#include "Fx/Engine/VMemPool/VMemPool.h"
#include "Global/Math/Matrix.h"

#include <cstdint>

class CModelo;
class CMallaD3D;
struct V3D;

namespace PS {
class CParticleSystem;
}

// Configuration values, read at each use.
struct ParticleVars {
    int ps_update = 1;
    int ps_render = 1;
    int ps_cb = 1;
    int ps_sortgroups = 1;
    int ps_hidefreeze = 1;
    int ps_checkvisibility = 1;
    int ps_CheckSectorsRoot = 1;
    float ps_speed = 1.0f;
    int ps_debug = 0;
    int ps_pool = 0;
    int ps_wire = 0;
    float R_DistMStencil = 2500.0f;
    int ps_checkbounding = 1;
    int ps_checksectors = 1;
    // The draw settings (registered with the renderers).
    int ps_draw = 1;
    int ps_drawwire = 0;
    int ps_checkparticle = 0;
    int ps_zbias = 1;
    int ps_alphadistance = 1;
    int ps_alphadot = 1;
    int ps_lightcolor = 1;
    int ps_forcemipmap = -1;
    float ps_colormod = 2.0f;
    float ps_GodRaysMult = 2.0f;
    int ps_flush = 0;
};
ParticleVars& GetParticleVars();

// Frame statistics, filled by the visibility pass, zeroed by an overlay frame.
struct ParticlePassStats {
    int32_t renderersActive = 0, renderersVisible = 0;
    int32_t emittersActive = 0, emittersVisible = 0;
    int32_t particlesActive = 0, particlesVisible = 0;
};
struct ParticleFrameStats {
    int32_t systemsActive = 0, systemsVisible = 0, systemsFrozen = 0;
    int32_t instancesActive = 0, instancesVisible = 0;
    int32_t batchesActive = 0, batchesVisible = 0;
    ParticlePassStats pass[13];
};
ParticleFrameStats& ParticleStats();

// The pools, in report order.
enum ParticlePool {
    PSPOOL_VoidPtr,
    PSPOOL_Static,
    PSPOOL_Dynamic,
    PSPOOL_DynamicSticky,
    PSPOOL_DynamicModel,
    PSPOOL_DynamicTrail,
    PSPOOL_DynamicPhysics,
    PSPOOL_Leaf,
    PSPOOL_PointList,
    PSPOOL_PointListPoint,
    PSPOOL_Glass,
    PSPOOL_COUNT
};
VMemPool& ParticlePoolAt(int pool);
// Block sizes of the particle kinds' pools; the kinds set theirs before start-up.
void SetParticlePoolBlockSize(int pool, uint32_t bytes);

bool ParticleSystem_Init();
bool ParticleSystem_CleanUp();
bool ParticleSystem_InitRender();
bool ParticleSystem_CleanUpRender();
bool ParticleSystem_ClearFileCache();
bool ParticleSystem_IsStarted();

bool ParticleSystem_Register(PS::CParticleSystem* system);
bool ParticleSystem_Unregister(PS::CParticleSystem* system);
// The active list (registration order).
int ParticleSystem_ActiveCount();
PS::CParticleSystem* ParticleSystem_ActiveAt(int index);

void ParticleSystem_BeginFrame();
void ParticleSystem_SyncUpdate();
void ParticleSystem_WaitWorker();
void ParticleSystem_RenderPass(int pass);
void ParticleSystem_EndFrame();
void ParticleSystem_DrawStats();

void ParticleSystem_SetFrameTime(float dt);
float ParticleSystem_GetFrameTime();
void ParticleSystem_UpdateAll(float dt);
void ParticleSystem_BuildDrawList();
void ParticleSystem_LogPoolInfo(bool onScreen);

// The draw list the worker builds (systems sorted by group).
struct ParticleDrawEntry {
    PS::CParticleSystem* system;
    int32_t group;
    int32_t index;
};
constexpr int kParticleDrawListSize = 2048;
int ParticleSystem_DrawListCount();
const ParticleDrawEntry& ParticleSystem_DrawListAt(int index);
int ParticleSystem_CompareDrawEntries(const void* a, const void* b);

// True while the worker records passes (read by systems and renderers).
bool ParticleRecording();
// Identity moved to the camera position at the start of each frame.
const M4D& ParticleViewFixedMatrix();
// Whether the jobs run on the worker thread (false: on the main thread,
// after the worker could not start).
bool ParticleWorkerRunning();
// Parsed memory of all systems (kept by the loader).
int32_t& ParticleParsedMemoryTotal();

// Table sine and cosine in steps of 0.25 degree.
constexpr int kParticleSinCosCount = 1440;
constexpr float kParticleSinCosFactor = 4.0f * 57.29578f; // table steps per radian
void BuildParticleSinCosTables();
void FreeParticleSinCosTables();
// The tables (null before start-up and after shutdown).
extern float* g_particleSinTable;
extern float* g_particleCosTable;
inline int ParticleSinCosIndex(float angle) {
    const float product = angle * kParticleSinCosFactor;
    // Angles too large for an integer land on the first entry.
    if (!(product < 2.0e9f && product > -2.0e9f))
        return 0;
    // (N - 1) - ((-t) mod N) for a negative angle is (N - 1) + (t rem N).
    const int t = int(product);
    // Most angles are within the first turn: no remainder to take.
    if (unsigned(t) < unsigned(kParticleSinCosCount) && angle >= 0)
        return t;
    return t % kParticleSinCosCount + (angle < 0 ? kParticleSinCosCount - 1 : 0);
}
// The table's entry computed, for use before start-up.
void ParticleSinCosComputed(int index, float* sine, float* cosine);
inline void ParticleSinCos(float angle, float* sine, float* cosine) {
    const int i = ParticleSinCosIndex(angle);
    if (g_particleSinTable) {
        *sine = g_particleSinTable[i];
        *cosine = g_particleCosTable[i];
    } else {
        ParticleSinCosComputed(i, sine, cosine);
    }
}
M4D* ParticleRotationYawPitchRoll(M4D* out, float yaw, float pitch, float roll);
// The same rotation with the exact sine and cosine.
M4D* ParticleRotationYawPitchRollExact(M4D* out, float yaw, float pitch, float roll);
// The shared generator: reseeding repeats a sequence; the state tells how far it went.
void ParticleRandomSeed(uint32_t seed);
int32_t ParticleRandomGetState();
int ParticleRandomInt();
float ParticleRandomRange(float a, float b);
float* MultiplyColors(float* out, const float* a, const float* b);

void CopyModelNodeMatrix(CModelo* model, int node, M4D* out);
// Chooses count vertices of the model's visible meshes (part -1: any node
// that is shown, else that node alone): from the vertex list when given, at
// random when firstVertex is -1, else from firstVertex on. The out arrays
// may be null: the mesh, the vertex within it and the model-wide number of
// each sample. False when no vertex takes part.
bool PickModelVertices(CModelo* model, int count, CMallaD3D** meshes, int* vertexIndices, int part, int firstVertex,
                       const int* vertexList, int* vertexNumbers);
// One vertex of a mesh: the position always, the normal and the texture
// coordinates when asked for. A vertex outside the mesh reads as zeros.
void ReadMeshVertex(CModelo* model, CMallaD3D* mesh, int vertex, V3D* position, V3D* normal, float* uv);
