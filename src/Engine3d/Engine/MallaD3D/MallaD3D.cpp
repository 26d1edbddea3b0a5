// Device meshes: the build from a triangle mesh, pass masks, bounds, device
// buffers, drawing and the nested "MD3D" chunk.
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"

#include "Engine3d/Render/RenderPipeline.h"

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/MatrixOps.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshQueue.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "Engine3d/Util/Listadin/Listadin.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <new>
#include <vector>

namespace {

const char* const kArraySource = "Global/Array";
const int32_t kFail = int32_t(0x80004005);
const int kChunkVersion = 5;
// Chains deeper than this in a cache are damage, not meshes.
const int kMaxLoadDepth = 4096;

struct sGroup {
    CMaterial* material;
    uint32_t flags;
    int32_t triangleCount;
    int32_t sortIndex;
    int32_t filled;
};

struct sBuildRecord {
    CornerRecord corners[3];
    int32_t vertex[3];
    int32_t mainBone[3];
    CMaterial* material;
    uint32_t flags;
    int32_t group;
};

bool HasShaderType(const CMaterial* m) {
    return m && m->shaderType != SHADER_TYPE_NONE;
}

template <typename T> T* AllocArray(int n, int type) {
    return static_cast<T*>(MemAlloc(size_t(n) * sizeof(T), kArraySource, __LINE__, type));
}

// alphaChannel -1: the alpha is the openness 1 - channel 1 (baked ambient
// occlusion), so a corner without the channel, like a vertex without a
// colour, stays open.
uint32_t PackColour(const CornerRecord& c, int alphaChannel) {
    // The low byte of the truncated value; a damaged scene's value that no
    // integer holds (NaN, infinity, beyond 2^31) becomes 0 or 255.
    auto byte = [](float f) {
        const float v = f * 255.0f;
        if (!(v > -2147483648.0f))
            return 0u;
        if (!(v < 2147483648.0f))
            return 0xFFu;
        return uint32_t(int32_t(v)) & 0xFFu;
    };
    uint32_t a = alphaChannel < 0 ? 255u - byte(c.channel[1][0]) : byte(c.channel[alphaChannel][0]);
    return (a << 24) | (byte(c.channel[0][0]) << 16) | (byte(c.channel[0][1]) << 8) | byte(c.channel[0][2]);
}

void Store(uint8_t* dst, const void* src, size_t bytes) {
    if (dst)
        std::memcpy(dst, src, bytes);
}

} // namespace

// The settings belong to the render pipeline; the meshes read them there.
int UseSkinningSetting() {
    return GetRenderPipelineVars().R_UseSkin;
}

int UseSkinCacheSetting() {
    return GetRenderPipelineVars().R_UseSkinCache;
}

uint32_t MaterialChannelMask(int shaderType) {
    if (shaderType == SHADER_TYPE_MULTITEXTURE)
        return 0x13;
    if (shaderType == SHADER_TYPE_STANDARD || (shaderType >= SHADER_TYPE_DUALMAP && shaderType <= SHADER_TYPE_LEAF))
        return 3;
    if (MaterialAlphaFromChannel2(shaderType))
        return 5;
    return 0;
}

bool MaterialAlphaFromChannel2(int shaderType) {
    return shaderType == SHADER_TYPE_WAVES || shaderType == SHADER_TYPE_GLASS || shaderType == SHADER_TYPE_MIST ||
           shaderType == SHADER_TYPE_BLEND;
}

int MaterialVertexFormat(const CMaterial* material, bool skinned, bool hasChannel3, bool hasChannel4) {
    switch (material ? material->shaderType : 0) {
    case SHADER_TYPE_SELFILUM:
    case SHADER_TYPE_GRASS:
    case SHADER_TYPE_LEAF:
        return VF_TEX1;
    case SHADER_TYPE_STANDARD:
    case SHADER_TYPE_DUALMAP:
    case SHADER_TYPE_WRINKLES:
    case SHADER_TYPE_SNOW:
    case SHADER_TYPE_MOSS:
    case SHADER_TYPE_ICE:
        return skinned ? VF_TEX1TGSKIN : (hasChannel3 ? VF_TEX2TG : VF_TEX1TG);
    case SHADER_TYPE_MULTITEXTURE:
        return skinned ? VF_TEX1TGSKIN : (hasChannel3 || hasChannel4 ? VF_TEX2TG : VF_TEX1TG);
    case SHADER_TYPE_TREE:
        return hasChannel3 ? VF_TEX2TG : (skinned ? VF_TEX1TGSKIN : VF_TEX1TG);
    case SHADER_TYPE_WAVES:
    case SHADER_TYPE_GLASS:
    case SHADER_TYPE_MIST:
        return VF_TEX1TG;
    case SHADER_TYPE_BLEND:
        return skinned ? VF_TEX1SKIN : VF_TEX1;
    case SHADER_TYPE_PHANTOM:
        return skinned ? VF_TEX1TGSKIN : VF_TEX1TG;
    default:
        return 0;
    }
}

uint32_t MaterialPassMask(const CMaterial* material) {
    switch (material ? material->shaderType : 0) {
    case SHADER_TYPE_SELFILUM:
        return RENDERPASS_SELFILUM;
    case SHADER_TYPE_STANDARD:
    case SHADER_TYPE_MULTITEXTURE:
    case SHADER_TYPE_DUALMAP:
    case SHADER_TYPE_WRINKLES:
        return RENDERPASS_STANDARD | RENDERPASS_SHADOWS;
    case SHADER_TYPE_SNOW:
    case SHADER_TYPE_MOSS:
    case SHADER_TYPE_ICE:
        return RENDERPASS_TERRAIN | RENDERPASS_SHADOWS;
    case SHADER_TYPE_GRASS:
        return RENDERPASS_VEGETATION;
    case SHADER_TYPE_TREE:
    case SHADER_TYPE_LEAF:
        return RENDERPASS_VEGETATION | RENDERPASS_SHADOWS;
    case SHADER_TYPE_WAVES:
    case SHADER_TYPE_GLASS:
        return RENDERPASS_DEFORMATION;
    case SHADER_TYPE_MIST:
        return RENDERPASS_MIST;
    case SHADER_TYPE_BLEND:
        if (material->flags & 0x80)
            return RENDERPASS_DECAL;
        if (material->GetName() && std::strstr(material->GetName(), "(+blend_models)"))
            return RENDERPASS_BLEND_MODELS;
        return RENDERPASS_BLEND;
    case SHADER_TYPE_PHANTOM:
        return RENDERPASS_PHANTOM;
    default:
        return 0;
    }
}

CMallaD3D::CMallaD3D() : IObjeto3D(OBJ3D_MALLAD3D) {}

CMallaD3D::~CMallaD3D() {
    if (g_pCurrentMeshNode == &draw)
        g_pCurrentMeshNode = nullptr; // the passes read it until the next draw names another
    if (vertexBuffer || indexBuffer)
        InvalidateDeviceObjects();
    SetOwner(nullptr);
    delete next;
    next = nullptr;
    FreeArrays();
    delete instance;
    instance = nullptr;
    vertices.Release();
}

void CMallaD3D::FreeArrays() {
    MemFree(indices);
    MemFree(sourceVertices);
    MemFree(palette);
    indices = nullptr;
    sourceVertices = nullptr;
    palette = nullptr;
    triangleCount = 0;
    paletteCount = 0;
}

int CMallaD3D::CountPieces() const {
    int n = 0;
    for (const CMallaD3D* p = this; p; p = p->next)
        ++n;
    return n;
}

void CMallaD3D::SetOwner(CNodo3D* node) {
    for (CMallaD3D* p = this; p; p = p->next) {
        SetCountedNode(&p->owner, node);
        V3D middle = (p->pieceBox.min + p->pieceBox.max) * 0.5f;
        if (p->skinned && p->owner)
            TransformCoordProjective(&middle, middle, p->owner->bindInverse);
        p->centre = middle;
    }
}

void CMallaD3D::ComputePieceBounds() {
    vertices.ComputeBounds(&pieceBox, true);
    centre = (pieceBox.min + pieceBox.max) * 0.5f;
}

void CMallaD3D::ComputeChainBounds(BBox3D* out, bool replace) {
    ComputePieceBounds();
    chainBox = pieceBox;
    if (next)
        next->ComputeChainBounds(&chainBox, false);
    BBox3D::CopyOrExtend(out, chainBox, replace);
}

void CMallaD3D::GetBounds(BBox3D* out, bool recompute) {
    if (recompute)
        ComputeChainBounds(out, true);
    else if (out)
        *out = chainBox;
}

uint32_t CMallaD3D::ComputePassMasks(uint32_t accumulated, uint32_t nodeFlags) {
    if (nodeFlags & NODO_NO_RENDER)
        return 0;
    for (CMallaD3D* p = this; p; p = p->next) {
        if (p->passMask != RENDERPASS_SHADOWS_OPT) {
            const CMaterial* m = p->material;
            uint32_t mask;
            if (HasShaderType(m))
                mask = MaterialPassMask(m) | ((m->flags & 0x400) ? uint32_t(RENDERPASS_GLOW) : 0u);
            else if (m && ((m->flags >> 8) & 0x04))
                mask = RENDERPASS_SELFILUM;
            else
                mask = RENDERPASS_STANDARD | RENDERPASS_SHADOWS; // also a piece without a material
            p->passMask = mask | (p->passMask & RENDERPASS_LIGHTMAP);
        }
        accumulated |= p->passMask;
    }
    return accumulated;
}

void CMallaD3D::BuildFromTriangleMesh(CMallaTri* mesh, unsigned flags, unsigned nodeFlags, uint32_t* passMaskOut,
                                      int forcedKind) {
    flags &= ~0x10u;
    if (nodeFlags & NODO_NO_RENDER)
        flags |= MALLAD3D_POSITION_ONLY;
    BuildChain(mesh, flags, forcedKind);
    ComputePieceBounds();
    chainBox = pieceBox;
    if (next)
        next->ComputeChainBounds(&chainBox, false);
    uint32_t accumulated = passMaskOut ? *passMaskOut : 0;
    accumulated = ComputePassMasks(accumulated, nodeFlags);
    if (passMaskOut)
        *passMaskOut = accumulated;
    for (CMallaD3D* p = this; p; p = p->next) {
        if (!(flags & MALLAD3D_NO_WELD) && p->indices && p->triangleCount > 0) {
            int tris = p->triangleCount, verts = p->vertices.count;
            if (p->vertices.WeldVertices(p->indices, p->triangleCount, &tris, &verts)) {
                if (tris != p->triangleCount) {
                    p->indices = static_cast<uint16_t*>(
                        MemRealloc(p->indices, size_t(tris) * 6, kArraySource, __LINE__, MEMORY_TYPE_Unknown));
                    p->triangleCount = tris;
                }
                if (verts != p->vertices.count)
                    p->vertices.SetCount(verts, true);
            }
            p->vertices.ReorderForCache(p->indices, p->triangleCount, &tris, &verts);
        }
        p->vertices.Pack();
    }
}

void CMallaD3D::BuildChain(CMallaTri* mesh, unsigned flags, int forcedKind) {
    if (!mesh || !mesh->triangles || mesh->triangleCount <= 0 || !mesh->positions || mesh->vertexCount <= 0)
        return;
    const int triCount = mesh->triangleCount;
    const bool skinnedMesh = mesh->skin != nullptr;
    std::vector<sBuildRecord> records(static_cast<size_t>(triCount));
    bool anyShadowOnly = false;
    for (int t = 0; t < triCount; ++t) {
        sBuildRecord& r = records[size_t(t)];
        const TriangleRecord& tri = mesh->triangles[t];
        for (int k = 0; k < 3; ++k) {
            r.corners[k] = mesh->GetCorner(t, k);
            r.vertex[k] = tri.vertices[k];
            r.mainBone[k] = skinnedMesh ? mesh->skin[tri.vertices[k]].bones[0] : 0;
        }
        r.material = tri.material;
        r.flags = tri.flags;
        r.group = -1;
        if (tri.material && (tri.flags & 1))
            anyShadowOnly = true;
        if (HasShaderType(tri.material)) {
            const uint32_t keep = MaterialChannelMask(tri.material->shaderType);
            for (int n : {0, 1, 2, 4})
                if (!(keep & (1u << n)))
                    for (CornerRecord& c : r.corners)
                        std::memset(c.channel[n], 0, sizeof(c.channel[n]));
        }
    }

    // Grouping by material and flags, each group below the triangle limit.
    Listadin groups(sizeof(sGroup), 16);
    auto group = [&](int i) { return static_cast<sGroup*>(groups.Get(i)); };
    const int limit = skinnedMesh ? MALLAD3D_MAX_TRIANGLES_SKINNED : MALLAD3D_MAX_TRIANGLES;
    int previous = -1;
    for (sBuildRecord& r : records) {
        auto fits = [&](int g) {
            return group(g)->material == r.material && group(g)->flags == r.flags && group(g)->triangleCount < limit;
        };
        int g = -1;
        if (previous >= 0 && fits(previous))
            g = previous;
        for (int i = 0; g < 0 && i < groups.Count(); ++i)
            if (fits(i))
                g = i;
        if (g < 0) {
            sGroup* added = static_cast<sGroup*>(groups.Append(1));
            added->material = r.material;
            added->flags = r.flags;
            g = groups.Count() - 1;
        }
        if (++group(g)->triangleCount == limit)
            DebugPrintf("WARN: CMallaD3D: Triangle limit reached (%d): %s\n", limit,
                        r.material ? r.material->GetName() : "");
        r.group = g;
        previous = g;
    }

    if (skinnedMesh) {
        // The bone set is sized by the largest node id present, so no id
        // can index past it.
        int maxBone = 0;
        for (int v = 0; v < mesh->vertexCount; ++v)
            for (int k = 0; k < std::min<int>(mesh->skin[v].influenceCount, 3); ++k)
                maxBone = std::max(maxBone, int(uint16_t(mesh->skin[v].bones[k])));
        std::vector<uint8_t> inSet(static_cast<size_t>(maxBone) + 1), counted(size_t(maxBone) + 1);
        for (int g = 0; g < groups.Count(); ++g) {
            for (sBuildRecord& r : records)
                if (r.group == g)
                    r.group = -1;
            group(g)->triangleCount = 0;
            std::fill(inSet.begin(), inSet.end(), 0);
            int bones = 0;
            int overflow = -1;
            for (sBuildRecord& r : records) {
                if (r.group != -1)
                    continue;
                std::vector<int> fresh;
                for (int k = 0; k < 3; ++k) {
                    const SkinRecord& s = mesh->skin[r.vertex[k]];
                    for (int i = 0; i < std::min<int>(s.influenceCount, 3); ++i) {
                        const int b = uint16_t(s.bones[i]);
                        if (!inSet[size_t(b)] && !counted[size_t(b)]) {
                            counted[size_t(b)] = 1;
                            fresh.push_back(b);
                        }
                    }
                }
                for (int b : fresh)
                    counted[size_t(b)] = 0;
                if (bones + int(fresh.size()) > MALLAD3D_MAX_BONES) {
                    if (overflow < 0) {
                        sGroup* added = static_cast<sGroup*>(groups.Append(1));
                        added->material = r.material;
                        added->flags = r.flags;
                        overflow = groups.Count() - 1;
                    }
                    r.group = overflow;
                    ++group(overflow)->triangleCount;
                } else {
                    r.group = g;
                    ++group(g)->triangleCount;
                    for (int b : fresh)
                        inSet[size_t(b)] = 1;
                    bones += int(fresh.size());
                }
            }
        }
    }

    // Sort by material; flags 0 first for equal materials; otherwise stable.
    const int groupCount = groups.Count();
    std::vector<int> order(static_cast<size_t>(groupCount));
    for (int g = 0; g < groupCount; ++g) {
        group(g)->sortIndex = g;
        order[size_t(g)] = g;
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        int c = CompareMaterials(group(a)->material, group(b)->material, nullptr, nullptr);
        if (c != 0)
            return c < 0;
        return group(a)->flags == 0 && group(b)->flags != 0;
    });
    std::vector<int> rank(static_cast<size_t>(groupCount));
    for (int i = 0; i < groupCount; ++i)
        rank[size_t(order[size_t(i)])] = i;

    const bool hasChannel3 = mesh->channels[3] != nullptr;
    const bool hasChannel4 = mesh->channels[4] != nullptr;
    CMallaD3D* piece = this;
    bool filledFirst = false;
    for (int sorted = 0; sorted < groupCount; ++sorted) {
        const int g = order[size_t(sorted)];
        const sGroup& grp = *group(g);
        std::vector<const sBuildRecord*> members;
        for (const sBuildRecord& r : records)
            if (r.group == g)
                members.push_back(&r);
        if (members.empty())
            continue;
        if (filledFirst) {
            CMallaD3D* added = new CMallaD3D();
            piece->next = added;
            piece = added;
        }
        filledFirst = true;
        // Corner welding: by main bone, then the record bytes.
        const int corners = int(members.size()) * 3;
        auto cornerOf = [&](int c) -> const CornerRecord& { return members[size_t(c / 3)]->corners[c % 3]; };
        auto boneOf = [&](int c) { return members[size_t(c / 3)]->mainBone[c % 3]; };
        std::vector<int> sortedCorners(static_cast<size_t>(corners));
        for (int c = 0; c < corners; ++c)
            sortedCorners[size_t(c)] = c;
        std::stable_sort(sortedCorners.begin(), sortedCorners.end(), [&](int a, int b) {
            if (boneOf(a) != boneOf(b))
                return boneOf(a) < boneOf(b);
            return std::memcmp(&cornerOf(a), &cornerOf(b), sizeof(CornerRecord)) < 0;
        });
        std::vector<int> vertexOf(static_cast<size_t>(corners));
        std::vector<int> firstCorner;
        for (int i = 0; i < corners; ++i) {
            const int c = sortedCorners[size_t(i)];
            if (i > 0) {
                const int p = sortedCorners[size_t(i - 1)];
                if (boneOf(p) == boneOf(c) && std::memcmp(&cornerOf(p), &cornerOf(c), sizeof(CornerRecord)) == 0) {
                    vertexOf[size_t(c)] = int(firstCorner.size()) - 1;
                    continue;
                }
            }
            firstCorner.push_back(c);
            vertexOf[size_t(c)] = int(firstCorner.size()) - 1;
        }

        piece->pieceIndex = rank[size_t(g)];
        piece->material = grp.material;
        piece->triangleCount = int(members.size());
        piece->indices = AllocArray<uint16_t>(corners, MEMORY_TYPE_Unknown);
        const bool shadowOnly = anyShadowOnly && (members[0]->flags & 1);
        if (shadowOnly)
            piece->passMask = RENDERPASS_SHADOWS_OPT;

        const CMaterial* m = grp.material;
        const int base = (flags & MALLAD3D_TANGENTS) ? (skinnedMesh ? VF_TEX1TGSKIN : VF_TEX1TG) : VF_TEX1;
        int kind;
        if (flags & MALLAD3D_POSITION_ONLY) {
            kind = VF_POS;
        } else if (shadowOnly) {
            const bool textured = m && ((m->flags & 0x20) || m->shaderType == SHADER_TYPE_TREE);
            kind = textured ? (skinnedMesh ? VF_TEX1SKIN : VF_TEX1) : (skinnedMesh ? VF_POSSKIN : VF_POS);
        } else if (HasShaderType(m)) {
            kind = MaterialVertexFormat(m, skinnedMesh, hasChannel3, hasChannel4);
        } else if (m && (m->flags & 0x40000)) {
            kind = skinnedMesh ? VF_TEX1TGSKIN : VF_TEX1TG;
        } else {
            kind = base; // also a piece without a material
        }
        if (forcedKind > 0 && forcedKind <= VF_KIND_COUNT)
            kind = forcedKind;

        const int vertexCount = int(firstCorner.size());
        piece->vertices.Reset(kind);
        piece->vertices.SetCount(vertexCount, true);
        if (piece->vertices.data)
            std::memset(piece->vertices.data, 0, size_t(vertexCount) * size_t(piece->vertices.GetStride()));
        // A skinned mesh always keeps its source vertices: the palette step
        // reads them whatever the flags.
        if ((flags & MALLAD3D_TANGENTS) || skinnedMesh) {
            piece->sourceVertices = AllocArray<uint16_t>(vertexCount, MEMORY_TYPE_Unknown);
            for (int v = 0; v < vertexCount; ++v) {
                const int c = firstCorner[size_t(v)];
                piece->sourceVertices[v] = uint16_t(members[size_t(c / 3)]->vertex[c % 3]);
            }
        }
        const bool openness = m && ShaderTypeAlphaIsOpenness(m->shaderType);
        const int alpha = (m && MaterialAlphaFromChannel2(m->shaderType)) ? 2 : openness ? -1 : 1;
        ListaVert& list = piece->vertices;
        const bool writes = kind == VF_POS || kind == VF_POSSKIN || kind == VF_TEX1 || kind == VF_TEX1SKIN ||
                            kind == VF_TEX1TG || kind == VF_TEX1TGSKIN || kind == VF_TEX2TG;
        for (int v = 0; v < vertexCount && writes; ++v) {
            const CornerRecord& c = cornerOf(firstCorner[size_t(v)]);
            Store(list.GetElement(VE_POSITION, v), c.position, 12);
            if (kind == VF_POS || kind == VF_POSSKIN)
                continue;
            const uint32_t colour = PackColour(c, alpha);
            Store(list.GetElement(VE_COLOR, v), &colour, 4);
            Store(list.GetElement(VE_TEX0, v), c.uv, 8);
            if (kind == VF_TEX1 || kind == VF_TEX1SKIN)
                continue;
            Store(list.GetElement(VE_NORMAL, v), c.normal, 12);
            if (kind == VF_TEX2TG)
                Store(list.GetElement(VE_TEX1, v), hasChannel3 ? c.channel[3] : c.channel[4], 8);
        }
        for (size_t j = 0; j < members.size(); ++j)
            for (int k = 0; k < 3; ++k)
                piece->indices[3 * j + size_t(k)] = uint16_t(vertexOf[3 * j + size_t(k)]);
    }

    for (CMallaD3D* p = this; p; p = p->next) {
        if (p->vertices.GetElement(VE_TANGENT, 0) && p->indices)
            p->vertices.ComputeTangents(p->indices, p->triangleCount);
        if (skinnedMesh) {
            p->skinned = 1;
            p->BuildPalette(mesh);
        }
        MemFree(p->sourceVertices);
        p->sourceVertices = nullptr;
    }
}

void CMallaD3D::BuildPalette(const CMallaTri* mesh) {
    // A position-only piece has no blend elements and needs no palette.
    if (!sourceVertices || vertices.kind == VF_POS)
        return;
    std::vector<int16_t> bones;
    int largest = 0;
    for (int j = 0; j < vertices.count; ++j) {
        const SkinRecord& s = mesh->skin[sourceVertices[j]];
        float blendIndex[4] = {0, 0, 0, 0}, blendWeight[4] = {0, 0, 0, 0};
        const int influences = std::min<int>(s.influenceCount, 3);
        largest = std::max(largest, influences);
        for (int k = 0; k < influences; ++k) {
            auto at = std::find(bones.begin(), bones.end(), s.bones[k]);
            if (at == bones.end())
                at = bones.insert(bones.end(), s.bones[k]);
            blendIndex[k] = float(at - bones.begin());
            blendWeight[k] = s.weights[k];
        }
        Store(vertices.GetElement(VE_BLEND_INDICES, j), blendIndex, sizeof(blendIndex));
        Store(vertices.GetElement(VE_BLEND_WEIGHTS, j), blendWeight, sizeof(blendWeight));
    }
    if (int(bones.size()) > MALLAD3D_MAX_BONES)
        DebugPrintf("Matrix Palette Skinning Overflow: (Mesh with %d Bones) (Max. %d Bones by Mesh)\n",
                    int(bones.size()), MALLAD3D_MAX_BONES);
    MemFree(palette);
    paletteCount = int(bones.size());
    palette = paletteCount ? AllocArray<int16_t>(paletteCount, MEMORY_TYPE_Unknown) : nullptr;
    if (palette)
        std::copy(bones.begin(), bones.end(), palette);
    oneBone = largest == 1 ? 1 : 0;
}

int32_t CMallaD3D::CreateBuffers() {
    if (vertices.count <= 0 || !indices || triangleCount <= 0)
        return kFail;
    renderWords[0] = renderWords[1] = 0;
    deviceCounters[0] = deviceCounters[1] = 0;
    vertices.Pack();
    bufferFormat = vertices.kind;
    if (owner && (owner->flags & NODO_NO_RENDER))
        return 0;
    CVertexList list;
    list.vertices = vertices.data;
    list.stride = uint32_t(vertices.GetStride());
    list.count = uint32_t(vertices.count);
    list.fvf = vertices.GetFVF();
    vertexBuffer =
        new (MemAlloc(sizeof(CVertexBufferD3D), "Engine3d/Engine/MallaD3D", __LINE__, MEMORY_TYPE_RenderResource))
            CVertexBufferD3D();
    const bool made = vertexBuffer->CreateFromVertexList(list, false);
    indexBuffer =
        new (MemAlloc(sizeof(CIndexBufferD3D), "Engine3d/Engine/MallaD3D", __LINE__, MEMORY_TYPE_RenderResource))
            CIndexBufferD3D();
    if (made)
        indexBuffer->CreateFromIndexList(indices, uint32_t(triangleCount) * 3, false);
    return 0;
}

void CMallaD3D::RestoreDeviceObjects() {
    CreateBuffers();
    delete instance;
    instance = new CMallaD3DInstance(this);
    if (next)
        next->RestoreDeviceObjects();
}

void CMallaD3D::InvalidateDeviceObjects() {
    if (next)
        next->InvalidateDeviceObjects();
    if (vertexBuffer) {
        vertexBuffer->Release();
        vertexBuffer->~CVertexBufferD3D();
        MemFree(vertexBuffer);
        vertexBuffer = nullptr;
    }
    if (indexBuffer) {
        indexBuffer->Release();
        indexBuffer->~CIndexBufferD3D();
        MemFree(indexBuffer);
        indexBuffer = nullptr;
    }
    delete instance;
    instance = nullptr;
}

void CMallaD3D::Render(CNodoR* entry) {
    static const M4D identity;
    // A skinned mesh's vertices were moved into the model's space at load,
    // so its node's own world matrix would place them twice. Drawn through a
    // model entry, its pieces carry their bone palettes and the model's
    // skeleton, and a pipeline that bends vertices places them bone by bone;
    // the bind-space matrix places them rigidly for one that does not.
    M4D world = identity;
    M4D previous = identity;
    if (!skinned) {
        world = entry ? entry->world : (owner ? owner->world : identity);
        previous = entry ? entry->previousWorld : world;
    } else if (entry) {
        world = entry->bindSpace;
        previous = entry->previousBindSpace;
    } else if (owner) {
        MatrixMultiply(&world, owner->bindInverse, owner->world);
        previous = world;
    }
    CModelo* model = entry ? entry->model : nullptr;
    const bool bends = skinned && model;
    CMallaD3D* last = nullptr;
    int pieces = 0;
    for (CMallaD3D* p = this; p; p = p->next) {
        sMeshPieceDraw& d = p->draw;
        d.next = nullptr;
        d.passMask = p->passMask;
        d.material = p->material;
        d.vertexCount = p->vertices.count;
        d.triangleCount = p->triangleCount;
        d.vertexBuffer = p->vertexBuffer;
        d.indexBuffer = p->indexBuffer;
        d.fvf = p->vertices.GetFVF();
        d.stride = uint32_t(p->vertices.GetStride());
        d.nodeMatrix = world;
        d.boxMin = p->pieceBox.min;
        d.boxMax = p->pieceBox.max;
        const bool bent = bends && p->skinned && p->palette && p->paletteCount > 0;
        d.skinned = bent ? 1 : 0;
        d.boneCount = bent ? p->paletteCount : 0;
        d.boneIndices = bent ? p->palette : nullptr;
        d.skinIndex = pieces++;
        if (last)
            last->draw.next = &d;
        last = p;
    }
    if (entry) {
        sModelRenderRecord& r = *entry->GetRenderRecord(pieces);
        r.model = model;
        // The shadow map draws only one of the two meshes of a model whose
        // scene holds shadow-only parts.
        const bool optMesh = model && model->scene && model->scene->hasShadowOnlyParts;
        r.renderFlags = optMesh ? (r.renderFlags | RENDERPASS_SHADOWS_OPT)
                                : (r.renderFlags & ~uint32_t(RENDERPASS_SHADOWS_OPT));
        r.world = world;
        r.previousWorld = previous;
        r.bones = nullptr;
        r.previousBones = nullptr;
        r.boneCount = 0;
        if (bends) {
            model->CaptureSkeleton();
            r.bones = model->SkeletonBones();
            r.previousBones = model->SkeletonPreviousBones();
            r.boneCount = model->SkeletonCount();
        }
        QueueMeshParts(&draw, &r);
    } else {
        QueueMeshParts(&draw, nullptr);
    }
}

bool CMallaD3D::Save(cChunkStream* s, sChunkContext* context) {
    s->BeginUnsizedChunk("MD3D");
    s->WriteInt(kChunkVersion);
    s->WriteString(owner ? owner->GetName() : nullptr);
    const int tris = indices ? triangleCount : 0;
    s->WriteInt(tris);
    s->WriteInt(6);
    if (tris)
        s->WriteBytes(indices, tris * 6);
    vertices.Write(s);
    s->WriteInt(skinned ? 1 : 0);
    const int bones = palette ? paletteCount : 0;
    s->WriteInt(bones);
    s->WriteInt(2);
    if (bones)
        s->WriteBytes(palette, bones * 2);
    s->WriteInt(oneBone ? 1 : 0);
    int index = -1;
    if (material && context && context->materialCount && context->materials && *context->materials)
        for (int i = 0; i < *context->materialCount && index < 0; ++i)
            if ((*context->materials)[i] == material)
                index = i;
    if (index < 0)
        material = nullptr;
    s->WriteInt(index);
    s->WriteInt(pieceIndex);
    s->WriteBytes(&chainBox, 24);
    s->WriteBytes(&pieceBox, 24);
    s->WriteBytes(&centre, 12);
    s->WriteInt(int32_t(passMask));
    s->WriteInt(next ? 1 : 0);
    if (next)
        next->Save(s, context);
    s->EndChunk("MD3D");
    return s->GetStatus() == 0;
}

bool CMallaD3D::Load(cChunkStream* s, sChunkContext* context) {
    SetOwner(context ? context->node : nullptr);
    return LoadBody(s, context, 0);
}

bool CMallaD3D::LoadBody(cChunkStream* s, sChunkContext* context, int depth) {
    auto fail = [&](const char* what, int value) {
        DebugPrintf("ERROR : MD3D: %s %d\n", what, value);
        s->SetError();
        FreeArrays();
        vertices.Release();
        delete next;
        next = nullptr;
        return false;
    };
    s->ReadChunkHeader("MD3D");
    const int32_t version = s->ReadInt();
    char name[256];
    s->ReadString(name, sizeof(name));
    const int32_t tris = s->ReadInt();
    s->ReadInt(); // triangle size: always three 16-bit numbers
    if (s->GetStatus() != 0)
        return fail("unreadable header, version", version);
    if (tris < 0 || tris > 0x7FFFFFFF / 6)
        return fail("bad triangle count", tris);
    FreeArrays();
    if (tris) {
        // Read in steps so a damaged count costs no more than the bytes present.
        std::vector<uint16_t> read;
        int done = 0;
        while (done < tris) {
            const int step = std::min(tris - done, 65536);
            read.resize(size_t(done + step) * 3);
            if (s->ReadBytes(read.data() + size_t(done) * 3, step * 6) != 0)
                return fail("short index array, triangles", tris);
            done += step;
        }
        indices = AllocArray<uint16_t>(tris * 3, MEMORY_TYPE_Unknown);
        std::copy(read.begin(), read.end(), indices);
        triangleCount = tris;
    }
    if (vertices.Read(s) != 0)
        return fail("bad vertex list, version", version);
    for (int i = 0; i < triangleCount * 3; ++i)
        if (indices[i] >= vertices.count)
            return fail("index beyond the vertices:", indices[i]);
    skinned = s->ReadBool() ? 1 : 0;
    const int32_t bones = s->ReadInt();
    s->ReadInt(); // entry size: 16-bit ids
    if (s->GetStatus() != 0)
        return fail("unreadable palette, version", version);
    if (bones < 0 || bones > MALLAD3D_MAX_BONES)
        return fail("bad palette count", bones);
    if (bones) {
        palette = AllocArray<int16_t>(bones, MEMORY_TYPE_Unknown);
        paletteCount = bones;
        if (s->ReadBytes(palette, bones * 2) != 0)
            return fail("short palette of", bones);
    }
    oneBone = version > 4 ? (s->ReadBool() ? 1 : 0) : 0;
    const int32_t index = s->ReadInt();
    const int32_t count =
        context && context->materialCount && context->materials && *context->materials ? *context->materialCount : 0;
    if (index != -1) {
        if (index < 0 || index >= count)
            return fail("material outside the table:", index);
        material = (*context->materials)[index];
    }
    pieceIndex = s->ReadInt();
    s->ReadBytes(&chainBox, 24);
    s->ReadBytes(&pieceBox, 24);
    s->ReadBytes(&centre, 12);
    passMask = uint32_t(s->ReadInt());
    const int32_t hasNext = s->ReadInt();
    if (s->GetStatus() != 0)
        return fail("short chunk, version", version);
    if (hasNext == 1) {
        if (depth >= kMaxLoadDepth)
            return fail("chain too deep:", depth);
        CMallaD3D* added = new CMallaD3D();
        SetCountedNode(&added->owner, owner);
        if (!added->LoadBody(s, context, depth + 1)) {
            delete added;
            return fail("bad next piece after", pieceIndex);
        }
        delete next;
        next = added;
    }
    return s->GetStatus() == 0;
}
