// The shared particle render buffers: two pairs of dynamic vertex (1 MB) and
// 16-bit index (256 KB) buffers, alternating from frame to frame, into which
// every renderer writes its geometry in runs, through a copy in memory of
// each. A run is drawn at once on the render thread or, while the worker
// records, kept in the command buffer and replayed when its pass is drawn;
// only the ranges drawn reach the device, on the render thread. Also the frame's copy of the camera, the
// colour packing of the renderers and the shared particle light.
#pragma once

#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <cstdint>

class CMaterial;
class CLuz;
class CVertexBufferD3D;
class CIndexBufferD3D;

namespace PS {
class CParticleSystem;
class CParticleRender;
class CParticleShader;
} // namespace PS

constexpr uint32_t kParticleVertexBufferBytes = 1048576;
constexpr uint32_t kParticleIndexBufferBytes = 262144;
constexpr int kParticleCommandCount = 2048;

// The common particle vertex (format 0x142, 24 bytes).
constexpr uint32_t kParticleVertexFVF = 0x142;
struct ParticleVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
    ParticleVertex() = default;
    ParticleVertex(const V3D& p, uint32_t c, float tu, float tv) : x(p.x), y(p.y), z(p.z), colour(c), u(tu), v(tv) {}
};
static_assert(sizeof(ParticleVertex) == 24, "the common particle vertex is 24 bytes");

// One recorded run.
struct ParticleCommand {
    uint32_t primitive; // 1 line list, 2 triangle list, 4 triangle fan
    PS::CParticleSystem* system;
    CMaterial* material;
    PS::CParticleRender* renderer;
    PS::CParticleShader* shader;
    uint32_t fvf;
    uint32_t stride;
    uint32_t vertexBuffer;
    uint32_t vertexOffset;
    uint32_t vertexCount;
    uint32_t indexBuffer;
    uint32_t indexOffset;
    uint32_t indexCount;
    uint32_t primitiveCount;
    // The point whose nearest light the shader takes before the run is drawn.
    bool hasLightPoint;
    V3D lightPoint;
    bool largestLevel; // drawn without stage 0's mip filter
};

bool ParticleRender_Init();
bool ParticleRender_CleanUp();
bool ParticleRender_CreateBuffers();
void ParticleRender_ReleaseBuffers();
bool ParticleRender_HasBuffers();

void ParticleRender_AccumulateStats();
int ParticleRender_VertexSwitches();
int ParticleRender_VertexSwitchTotal();
int ParticleRender_IndexSwitches();
int ParticleRender_IndexSwitchTotal();
void ParticleRender_BeginFrame();
void ParticleRender_EndFrame();

int ParticleRender_ItemsThatFit(int verticesPerItem, int stride, int indicesPerItem);
// Sets the current run and gives its write positions; false (and null
// positions) when the run does not fit or the buffers cannot be written.
bool ParticleRender_Reserve(uint32_t fvf, uint32_t stride, uint32_t vertexCount, void** vertices,
                            uint32_t indexCount, uint16_t** indices);
void ParticleRender_Extend(uint32_t stride, uint32_t addedVertices, uint32_t addedIndices);
void ParticleRender_DrawTriangles();
void ParticleRender_DrawLines();
void ParticleRender_DrawFan();
void ParticleRender_Commit();
// The next recorded run carries this point: its replay has the run's shader
// take the scene light nearest to it (null: none).
void ParticleRender_SetRunLight(const V3D* point);
// The next run, drawn or recorded, magnifies its picture at every pixel: it
// is drawn without stage 0's mip filter, which reads the same largest level
// without the rasteriser choosing a level per pixel.
void ParticleRender_SetRunLargestLevel(bool on);
// Switches to the other pair with empty buffers; false (overflow line) when
// that pair holds runs recorded this frame.
bool ParticleRender_Flush();
// The renderers' overflow rule: log the overflow; with "ps_flush" flush and
// give true to go on, else false (the rest of the list is not drawn).
bool ParticleRender_HandleOverflow();

void ParticleRender_BeginPassRecord(int pass);
void ParticleRender_EndPassRecord(int pass);
void ParticleRender_ReplayPass(int pass);
void ParticleRender_DrawQuad(float x, float y, float z, float d);

int ParticleRender_CommandCount();
// Bytes recorded and not yet uploaded to the device (the next replay does).
uint32_t ParticleRender_PendingUploadBytes();
bool ParticleRender_CommandOverflow();
const ParticleCommand& ParticleRender_CommandAt(int index);
void ParticleRender_PassRange(int pass, int* first, int* end);
// Draws a replay made, counting binds (tests and statistics).
int ParticleRender_ReplayBinds();

// The current draw context, copied into every recorded run.
void ParticleRender_SetContextSystem(PS::CParticleSystem* system);
void ParticleRender_SetContextRenderer(PS::CParticleRender* renderer);
void ParticleRender_SetContextMaterial(CMaterial* material);
void ParticleRender_SetContextShader(PS::CParticleShader* shader);
PS::CParticleSystem* ParticleRender_CurrentSystem();

void ParticleRender_SetColorScale(float scale);
float ParticleRender_GetColorScale();
uint32_t PackParticleColor(const float* rgb, float alpha);
uint32_t PackParticleColorRGBA(const float* rgba);
uint32_t PackParticleColorLit(const float* rgb, const float* light, float alpha);

// The frame's camera copy.
struct ParticleFrameCamera {
    M4D view, camera, projection, viewProjection;
    V3D position;
    uint32_t viewportWidth = 0, viewportHeight = 0; // as the frame began
};
const ParticleFrameCamera& ParticleRender_Camera();
CLuz* ParticleRender_SharedLight();
