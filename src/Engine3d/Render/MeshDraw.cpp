// Mesh drawing (see MeshDraw.h).
#include "Engine3d/Render/MeshDraw.h"

#include "Engine3d/Render/GpuQuery.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>
#include <vector>

// Draws mesh parts through the current render pipeline and keeps the per-frame state this needs:
// the skin palette pool, occlusion slots and triangle totals. DrawMeshNode is the main path: it
// publishes the part and record in globals, filters the part, prepares its bone palette and query
// slot, then sets material, constants and transforms before drawing. BeginMeshDrawFrame must run
// before a frame's first part, because it rewinds the pool and the slot count. The smaller draw
// functions at the end bypass the filtering, the skinning and the material setup.
const sMeshPieceDraw* g_pCurrentMeshNode = nullptr;
const sModelRenderRecord* g_pCurrentModelRecord = nullptr;
uint32_t TriangleCount = 0;
uint32_t VertexCount = 0;

namespace {
// The occlusion recording's count of new models this frame and the last model.
int g_queryModelCount = 0;
// Only compared by address, never dereferenced. The flag below it is needed because a first model
// that is null would otherwise look like a repeat.
const void* g_lastQueryModel = nullptr;
bool g_anyModelDrawn = false;

const void* g_blinkBlock = nullptr;
uint32_t g_blinkStart = 0;

CTextura* g_lightMap = nullptr;
int g_lightMapMode = 0;

uint32_t Frame() {
    return RenderFrameCounter();
}

// A loaded part whose numbers do not fit its buffers or palette is not drawn.
bool PartIsSound(const sMeshPieceDraw* part, const sModelRenderRecord* record) {
    if (part->triangleCount < 0 || part->firstTriangle < 0 || part->vertexCount < 0 || part->boneCount < 0) {
        DebugPrintf("WARNING : mesh part skipped: negative counts\n");
        return false;
    }
    if (part->indexBuffer) {
        // Three 16-bit indices make 6 bytes per triangle, so first 100 and count 50 need 900
        // bytes. The sum is 64-bit so that large counts cannot wrap below the buffer size;
        // negatives were rejected above, before the unsigned casts.
        uint64_t need = (uint64_t(uint32_t(part->firstTriangle)) + uint64_t(uint32_t(part->triangleCount))) * 6u;
        if (need > part->indexBuffer->Size()) {
            DebugPrintf("WARNING : mesh part skipped: triangles %d..%d past its index buffer\n", part->firstTriangle,
                        part->firstTriangle + part->triangleCount);
            return false;
        }
    }
    if (part->skinned && part->boneCount > 0) {
        if (!part->boneIndices) {
            DebugPrintf("WARNING : mesh part skipped: %d bones without indices\n", part->boneCount);
            return false;
        }
        if (record && record->bones) {
            // Checks only the bones that reach the palette. With no bone array in the record there
            // is nothing to index, and PrepareSkinMatrices uses identity matrices.
            for (int i = 0; i < part->boneCount && i < kSkinPaletteBones; ++i)
                if (part->boneIndices[i] < 0 || part->boneIndices[i] >= record->boneCount) {
                    DebugPrintf("WARNING : mesh part skipped: bone %d names node %d of %d\n", i,
                                int(part->boneIndices[i]), record->boneCount);
                    return false;
                }
        }
    }
    return true;
}

// Clamps the bone count to the palette size, and every palette user must take its count from here.
// Only the last warned part is remembered, so one part drawn repeatedly warns once, while two
// oversized parts taking turns warn each time.
int PaletteBones(const sMeshPieceDraw* part) {
    if (part->boneCount <= kSkinPaletteBones)
        return part->boneCount;
    static const sMeshPieceDraw* warned = nullptr;
    if (warned != part) {
        warned = part;
        DebugPrintf("WARNING : mesh part with %d bones drawn with its first %d\n", part->boneCount, kSkinPaletteBones);
    }
    return kSkinPaletteBones;
}
} // namespace

SkinPalettePoolState& SkinPalettePool() {
    static SkinPalettePoolState pool;
    return pool;
}

LightPassState& CurrentLightPass() {
    static LightPassState state;
    return state;
}

// Rewinding the pool lets this frame overwrite last frame's palettes. That works because
// DrawMeshNode reuses a palette only if its paletteFrame is the current frame.
void BeginMeshDrawFrame() {
    SkinPalettePool().used = 0;
    g_queryModelCount = 0;
    g_lastQueryModel = nullptr;
    g_anyModelDrawn = false;
}

// The block serves only as an address to match against a material's shaderData; a new call
// replaces the running blink.
void StartMaterialBlink(const void* shaderBlock) {
    g_blinkBlock = shaderBlock;
    g_blinkStart = Frame();
}

// Fills the part's palette from the record's bones, plus a second one of previous poses when
// motion blur wants it. Cached palettes are carved from the pool: 30 bones with blur advance it by
// 60 entries. Uncached ones go to two shared temporaries, which the next uncached part overwrites.
// Pool space is not checked here, so the caller must have ensured room for two full palettes.
void PrepareSkinMatrices(const sMeshPieceDraw* part, const sModelRenderRecord* record, sSkinEntry* skin,
                         bool cached) {
    SkinPalettePoolState& pool = SkinPalettePool();
    const int bones = PaletteBones(part);
    if (cached) {
        skin->palette = &pool.entries[pool.used];
        pool.used += bones;
    } else {
        skin->palette = pool.temporaryA;
    }
    // Cleared first so that a pointer from an earlier frame does not survive when blur is off.
    skin->previousPalette = nullptr;
    if (GetRenderVars().RT_PixelMotionBlur != 0 && part->kind != MESHPART_NO_PREVIOUS_PALETTE) {
        if (cached) {
            skin->previousPalette = &pool.entries[pool.used];
            pool.used += bones;
        } else {
            skin->previousPalette = pool.temporaryB;
        }
    }
    for (int i = 0; i < bones; ++i) {
        // A bone without a usable node gets the identity matrix instead of leaving old data in its
        // palette entry.
        const int node = part->boneIndices ? part->boneIndices[i] : -1;
        const bool known = record && record->bones && node >= 0 && node < record->boneCount;
        const M4D& current = known ? record->bones[node] : g_IdentityMatrix;
        // Where the scene keeps no previous pose, the current one stands in.
        const M4D& previous = known && record->previousBones ? record->previousBones[node] : current;
        MatrixToTransposed3x4(skin->palette[i].m, current);
        if (skin->previousPalette)
            MatrixToTransposed3x4(skin->previousPalette[i].m, previous);
    }
}

bool PipelineAcceptPart(const sMeshPieceDraw* part) {
    // AcceptMaterial takes no argument, so the part is published before asking. Without a pipeline
    // the part is refused.
    g_pCurrentMeshNode = part;
    CRenderPipeline* p = GetRenderPipeline();
    return p && p->AcceptMaterial();
}

void PipelineSetMaterial(CMaterial* material) {
    ++RenderStats().materialApplications;
    if (CRenderPipeline* p = GetRenderPipeline())
        p->SetMaterial(material);
}

void PipelineSetObjectConstants(int boneCount, const float* bones) {
    ++RenderStats().objectConstants;
    if (CRenderPipeline* p = GetRenderPipeline())
        p->SetObjectConstants(boneCount, bones);
}

void PipelineApplyTransforms() {
    ++RenderStats().transforms;
    if (CRenderPipeline* p = GetRenderPipeline())
        p->ApplyTransforms();
}

void PipelineDrawIndexed(CVertexBufferD3D* vb, CIndexBufferD3D* ib, uint32_t fvf, uint32_t stride, int32_t baseVertex,
                         uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) {
    // The draw, its primitives and vertices are counted by the draw call itself.
    if (CRenderPipeline* p = GetRenderPipeline())
        p->DrawIndexed(vb, ib, fvf, stride, baseVertex, vertexCount, startIndex, primitiveCount);
}

// Returns 0 on every path, so the result does not tell whether the part was drawn. The globals set
// first stay set after return, even for a refused part.
int DrawMeshNode(const sMeshPieceDraw* part, const sModelRenderRecord* record) {
    g_pCurrentMeshNode = part;
    g_pCurrentModelRecord = record;
    if (!part)
        return 0;
    CRenderPipeline* pipeline = GetRenderPipeline();
    if (!pipeline || !pipeline->AcceptMaterial())
        return 0;
    const uint32_t frame = Frame();
    if (g_blinkBlock && part->material && part->material->shaderData == g_blinkBlock) {
        // Counted from the start frame, matching parts are hidden in frames 0–7, shown in 8–15 and
        // hidden in 16–23. The first matching part from frame 24 on ends the blink and is drawn.
        // Unsigned subtraction keeps the age right when the frame counter wraps.
        if (frame - g_blinkStart > 23)
            g_blinkBlock = nullptr;
        else if (((frame - g_blinkStart) & 8) == 0)
            return 0;
    }
    if (!PartIsSound(part, record))
        return 0;
    const RenderPipelineVars& pv = GetRenderPipelineVars();
    const bool skinned = part->skinned && part->boneCount > 0 && record;
    // Bent on the card only by a pipeline with skinning programs; any other
    // draws the part rigidly where its node's bind-space matrix puts it.
    const bool onCard = skinned && pv.R_UseSkin == 2 && pipeline->BendsSkinnedParts();
    // A record's own skin entry keeps its palette and query index apart from those of other models
    // drawing the same part; the part's default entry is the fallback.
    sSkinEntry* skin = &part->defaultSkin;
    if (record && record->skins && part->skinIndex >= 0 && part->skinIndex < record->skinCount)
        skin = &record->skins[part->skinIndex];

    if (onCard) {
        bool cached = pv.R_UseSkinCache != 0;
        SkinPalettePoolState& pool = SkinPalettePool();
        // Reserves for the worst case, a full current and a full previous palette, whatever this
        // part's bone count. When that much is not left, the draw falls back to the temporaries.
        if (kSkinPalettePoolSize - pool.used < 2 * kSkinPaletteBones) {
            cached = false;
            pool.lastOverflowFrame = frame;
        }
        // A cached palette is built once per frame and reused by later draws of the same skin
        // entry. An uncached one is rebuilt for each draw, since another part may have overwritten
        // the temporaries.
        if (skin->paletteFrame != frame || !cached || !skin->palette) {
            skin->paletteFrame = frame;
            PrepareSkinMatrices(part, record, skin, cached);
        }
    }

    if (IsOcclusionRecording()) {
        const void* model = record ? record->model : nullptr;
        // Consecutive parts of one model share a slot, while a part without a record always opens
        // a new one. Models drawn in the order A, A, B, A take slots 1, 2 and 3, so parts should
        // arrive grouped by model.
        if (!record || !g_anyModelDrawn || model != g_lastQueryModel) {
            g_anyModelDrawn = true;
            g_lastQueryModel = model;
            ++g_queryModelCount;
            // The count is raised before use, so slot 0 is never handed out here. Only the part
            // that opens a slot stores it in its skin entry; once slots run out, recording ends
            // rather than reusing one.
            if (g_queryModelCount < kOcclusionSlotCount) {
                skin->queryIndex = g_queryModelCount;
                skin->queryFrame = frame;
                SetOcclusionRecordingSlot(g_queryModelCount);
            } else {
                EndOcclusionRecording();
            }
        }
    } else if (IsOcclusionConditional()) {
        // The frame check stops an index recorded in an earlier frame from selecting a slot that
        // now belongs to another model.
        if (skin->queryIndex != -1 && skin->queryFrame == frame)
            SetOcclusionConditionalSlot(skin->queryIndex);
    }
    // Read once, so that the begin and end calls stay paired whatever happens in between.
    const bool counting = IsPixelCountActive();
    if (counting)
        BeginPixelCount();

    if (part->material) {
        ++RenderStats().materialChanges;
        PipelineSetMaterial(part->material);
    }
    if (onCard) {
        // The palette matrices already place the vertices, so a world matrix on top would move
        // them twice. A part that is not skinned keeps the world matrix its caller set.
        SetWorldMatrix(g_IdentityMatrix);
        PipelineSetObjectConstants(PaletteBones(part), skin->palette ? skin->palette[0].m : nullptr);
    } else if (skinned) {
        SetWorldMatrix(record->world);
    }
    // Must follow the world matrix changes above so that the draw uses them.
    PipelineApplyTransforms();
    if (part->vertexBuffer && part->indexBuffer && part->triangleCount > 0)
        PipelineDrawIndexed(part->vertexBuffer, part->indexBuffer, part->fvf, part->stride, part->baseVertex,
                            uint32_t(part->vertexCount), uint32_t(part->firstTriangle) * 3,
                            uint32_t(part->triangleCount));
    if (counting) {
        EndPixelCount();
        part->pixelCount = ReadPixelCount();
        part->pixelCountFrame = frame;
    }
    TriangleCount += uint32_t(part->triangleCount);
    VertexCount += uint32_t(part->vertexCount);
    return 0;
}

int DrawIndexedUserMesh(const void* vertices, uint32_t fvf, uint32_t stride, int vertexCount, const uint16_t* indices,
                        int triangleCount, bool count) {
    if (!vertices || !indices || triangleCount <= 0 || vertexCount <= 0 || stride == 0)
        return 0;
    // The device draws lists from memory: the indexed triangles are spelt out.
    std::vector<uint8_t> list(size_t(triangleCount) * 3 * stride);
    const uint8_t* source = static_cast<const uint8_t*>(vertices);
    for (size_t i = 0; i < size_t(triangleCount) * 3; ++i) {
        // One bad index drops the whole mesh; nothing has been submitted yet, because drawing
        // starts after the loop.
        if (indices[i] >= vertexCount) {
            DebugPrintf("WARNING : user mesh index %d past its %d vertices\n", int(indices[i]), vertexCount);
            return 0;
        }
        std::memcpy(&list[i * stride], source + size_t(indices[i]) * stride, stride);
    }
    DrawUserPrimitives(2, list.data(), fvf, stride, uint32_t(triangleCount));
    if (count) {
        TriangleCount += uint32_t(triangleCount);
        // Counts the source vertices, not the expanded ones: a quad adds 4, though 6 were sent.
        VertexCount += uint32_t(vertexCount);
    }
    return 0;
}

// Issues only the draw, so material, transforms and pipeline state must already be in place. It
// does not add to TriangleCount or VertexCount.
int DrawIndexedMeshBuffers(const sMeshPieceDraw* part) {
    if (!part || !part->vertexBuffer || !part->indexBuffer || part->triangleCount <= 0)
        return 0;
    DrawIndexedBuffers(2, part->vertexBuffer, part->indexBuffer, part->fvf, part->stride, 0, part->baseVertex,
                       uint32_t(part->vertexCount), uint32_t(part->firstTriangle) * 3, uint32_t(part->triangleCount));
    return 0;
}

// Transforms are applied even if the missing buffers or empty count then prevent a draw.
// startIndex counts indices, not triangles, so triangle 10 starts at 30.
int DrawIndexedByKindBuffers(uint32_t fvf, uint32_t stride, CVertexBufferD3D* vb, CIndexBufferD3D* ib,
                             int baseVertex, int vertexCount, int startIndex, int triangleCount) {
    PipelineApplyTransforms();
    if (!vb || !ib || triangleCount <= 0)
        return 0;
    DrawIndexedBuffers(2, vb, ib, fvf, stride, 0, baseVertex, uint32_t(vertexCount), uint32_t(startIndex),
                       uint32_t(triangleCount));
    return 0;
}

int DrawIndexedByKind(uint32_t fvf, uint32_t stride, CVertexBufferD3D* vb, CIndexBufferD3D* ib, int vertexCount,
                      int triangleCount) {
    return DrawIndexedByKindBuffers(fvf, stride, vb, ib, 0, vertexCount, 0, triangleCount);
}

// Stores a translated mode: 2 becomes 5, 4 becomes 6 and anything else 4. GetLightMapTexture
// returns the translated value, so it must not be passed back in here: 5 would turn into 4. Only
// the texture pointer is kept, with no reference taken.
void SetLightMapTexture(CTextura* texture, int mode) {
    g_lightMap = texture;
    g_lightMapMode = mode == 2 ? 5 : (mode == 4 ? 6 : 4);
}

CTextura* GetLightMapTexture(int* mode) {
    if (mode)
        *mode = g_lightMapMode;
    return g_lightMap;
}
