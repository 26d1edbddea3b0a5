// The material shader blocks of the kinds Standard, Multitexture, DualMap
// and Wrinkles, and the split of two-layer Multitexture triangles.
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/MapParts.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/Passes/MultitextureSplit.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Render::MatParamDesc;
using Render::MATPARAM_INT;
using Render::MATPARAM_MAPAMAT;

// Parameter 0 the channel bits of both layers; 1-3 layer-0 maps; 4
// environment; 5 glow; 6 scattering; 7-9 layer-1 maps; 10 the layer count
// (Multitexture) or the mask map (DualMap, Wrinkles).
#define GB_MAPS                                                                                                      \
    {"TextureMask", MATPARAM_INT, {0, 0, 0, 1}, nullptr, nullptr},                                                   \
        {"DiffuseMap", MATPARAM_MAPAMAT, {0, 0, 0, 1}, nullptr, nullptr},                                            \
        {"NormalMap", MATPARAM_MAPAMAT, {0, 0, 0, 1}, nullptr, nullptr},                                             \
        {"SpecularMap", MATPARAM_MAPAMAT, {0, 0, 0, 1}, nullptr, nullptr},                                           \
        {"EnvMap", MATPARAM_MAPAMAT, {0, 0, 0, 1}, nullptr, nullptr},                                                \
        {"GlowMap", MATPARAM_MAPAMAT, {0, 0, 0, 1}, nullptr, nullptr},                                               \
        {"ScatteringMap", MATPARAM_MAPAMAT, {0, 0, 0, 1}, nullptr, nullptr},                                         \
        {"DiffuseMap2", MATPARAM_MAPAMAT, {0, 0, 0, 1}, nullptr, nullptr},                                           \
        {"NormalMap2", MATPARAM_MAPAMAT, {0, 0, 0, 1}, nullptr, nullptr},                                            \
        {"SpecularMap2", MATPARAM_MAPAMAT, {0, 0, 0, 1}, nullptr, nullptr}

// A parameter's position in the table is the index used by the calls below, so inserting or moving
// an entry shifts all the literal numbers 1 to 10. The entry with the null name closes the table.
const MatParamDesc kStandardParams[] = {GB_MAPS, {"Layers", MATPARAM_INT, {0, 0, 0, 1}, nullptr, nullptr},
                                        {nullptr, 0, {}, nullptr, nullptr}};
// Same first ten entries, but index 10 is a map here and an integer above.
const MatParamDesc kMaskedParams[] = {GB_MAPS, {"MaskMap", MATPARAM_MAPAMAT, {0, 0, 0, 1}, nullptr, nullptr},
                                      {nullptr, 0, {}, nullptr, nullptr}};
#undef GB_MAPS

// Decides both which table a block is built from and whether index 10 is filled and released as a
// map, so these uses have to agree.
bool HasMask(int kind) {
    return kind == SHADER_TYPE_DUALMAP || kind == SHADER_TYPE_WRINKLES;
}

// The type test guards the cast: on a masked block index 10 is a map, and an integer write to it
// is dropped.
void SetInt(CMaterialShader* block, int index, int32_t value) {
    Render::CMatParam* p = block->GetParam(index);
    if (p && p->GetType() == MATPARAM_INT)
        static_cast<Render::CMatParamInt*>(p)->value[0] = value;
}

} // namespace

// Returns false with the old block untouched when the material is null or of another kind. True
// means that a block exists, not that it found textures.
bool CreateMaterialShader(CMaterial* material) {
    if (!material)
        return false;
    const int kind = material->shaderType;
    // The range test and the layer count below depend on the numeric order of the kinds: Standard
    // first, Wrinkles last, the two-layer kinds from Multitexture up.
    if (kind < SHADER_TYPE_STANDARD || kind > SHADER_TYPE_WRINKLES)
        return false;
    delete material->shaderData;
    CMaterialShader* block = new CMaterialShader(HasMask(kind) ? kMaskedParams : kStandardParams);
    material->shaderData = block;
    const char* preset = material->presetName.c_str();
    // The preset is loaded before the maps and channel bits, so what is set below has the last
    // word.
    if (preset && *preset)
        block->LoadPreset(material->GetTextureName(MAT_SLOT_DIFFUSE), material->shaderTypeName.c_str(), preset);
    const int layerCount = kind >= SHADER_TYPE_MULTITEXTURE ? 2 : 1;
    uint32_t combined = 0;
    for (int layer = 0; layer < layerCount; ++layer) {
        // Works on a copy, so the fallback name below is not written into the material's own
        // shader texture.
        CShaderTexture base;
        base.CopyFrom(material->shaderTextures[layer]);
        // Layer 0 without a shader texture of its own is the material's picture.
        if (layer == 0 && (!base.name.c_str() || !*base.name.c_str())) {
            const char* diffuse = material->GetTextureName(MAT_SLOT_DIFFUSE);
            if (diffuse)
                base.name = diffuse;
        }
        // A layer without a name adds no bits and does not raise the layer count.
        if (!base.name.c_str() || !*base.name.c_str())
            continue;
        const uint32_t f = material->flags;
        const bool first = layer == 0;
        // Layer 0 gives indices 1, 2, 3 and layer 1 gives 7, 8, 9. Environment, glow and
        // scattering exist for layer 0 only, and only with their material flag set; -1 stands for
        // no parameter.
        uint32_t bits = block->BuildTextureNames(&base, 6 * layer + 1, 6 * layer + 2, 6 * layer + 3,
                                                 first && (f & MATF_ENV) ? 4 : -1, first && (f & MATF_GLOW) ? 5 : -1,
                                                 first && (f & (0x800u | 0x80000u)) ? 6 : -1);
        // Each layer has ten bits of the mask. With bits 3 in both layers the result is 3 | (3 <<
        // 10) = 0xC03, so a layer's bits must stay below 1 << 10.
        combined |= bits << (10 * layer);
        if (kind == SHADER_TYPE_MULTITEXTURE)
            SetInt(block, 10, layer + 1);
    }
    SetInt(block, 0, int32_t(combined));
    if (HasMask(kind)) {
        // The mask sits in the third shader texture, after the two layers, so the loop above does
        // not reach it.
        const CShaderTexture& mask = material->shaderTextures[2];
        if (mask.name.c_str() && *mask.name.c_str())
            block->SetMapParam(10, &mask, mask.name.c_str(), 1, nullptr, 0);
    }
    return true;
}

// The material's kind must still be the one the block was created with, since it decides which map
// indices are released.
void DestroyMaterialShader(CMaterial* material) {
    if (!material || !material->shaderData)
        return;
    CMaterialShader* block = material->shaderData;
    const int layerCount = material->shaderType >= SHADER_TYPE_MULTITEXTURE ? 2 : 1;
    // Indices 4 to 6 are released without looking at the material flags, which may have changed
    // since creation.
    for (int layer = 0; layer < layerCount; ++layer)
        block->ReleaseMaps(6 * layer + 1, 6 * layer + 2, 6 * layer + 3, layer == 0 ? 4 : -1, layer == 0 ? 5 : -1,
                           layer == 0 ? 6 : -1);
    if (HasMask(material->shaderType))
        block->ReleaseMap(10);
    delete block;
    // The cleared pointer makes a second call return at once.
    material->shaderData = nullptr;
}

namespace {

// True when a corner shows the first layer alone: weights (1, 0, 0) pass, (0.9, 0.1, 0) do not.
bool InA(const float* w) {
    return w[0] > 0 && w[1] <= 0 && !(w[2] > 0);
}
bool InB(const float* w) {
    return w[1] > 0 && w[0] <= 0 && !(w[2] > 0);
}

// Overwrites each marker with as many spaces, so the name keeps its length and cannot outgrow its
// buffer.
void Blank(char* name, const char* marker) {
    const size_t n = std::strlen(marker);
    for (char* p = std::strstr(name, marker); p; p = std::strstr(p + n, marker))
        std::memset(p, ' ', n);
}

// Builds a one-layer Standard copy of a two-layer material. The caller receives the new object and
// has to keep it alive while triangles point to it.
CMaterial* MakeReplacement(const CMaterial* source, bool b) {
    CMaterial* m = new CMaterial;
    m->CopyFrom(*source);
    char name[512];
    std::snprintf(name, sizeof(name), "%s %s", source->GetName() ? source->GetName() : "", b ? "[B]" : "[A]");
    m->shaderTypeName = "Standard";
    m->shaderType = SHADER_TYPE_STANDARD;
    m->presetName = "";
    // The copy brought along both layers and any mask; all are cleared before the surviving layer
    // goes into slot 0, the one a Standard material reads.
    for (CShaderTexture& t : m->shaderTextures)
        t = CShaderTexture();
    m->shaderTextures[0].CopyFrom(source->shaderTextures[b ? 1 : 0]);
    if (b) {
        // The glow belongs to the first layer's picture.
        Blank(name, "(+glowflick)");
        // The closing bracket keeps this marker from matching the longer one, so both calls are
        // needed.
        Blank(name, "(+glow)");
        m->flags &= ~uint32_t(0x4000400u);
    }
    m->SetName(name);
    return m;
}

} // namespace

// Gives triangles that show one layer alone a cheaper one-layer material. Each source material
// gets at most one copy per layer, stored at its own index in materialsA or materialsB. The result
// counts new materials, not triangles, and an early return leaves the outputs untouched.
int SplitMultitextureMaterials(MultitextureSplitMesh* mesh, std::vector<CMaterial*>& source,
                               std::vector<CMaterial*>& materialsA, std::vector<CMaterial*>& materialsB,
                               int* layeredCount, int* countA, int* countB) {
    if (!mesh || !mesh->blendWeights || mesh->hasTriangleData)
        return 0;
    int layered = 0, a = 0, b = 0, made = 0;
    materialsA.resize(source.size(), nullptr);
    materialsB.resize(source.size(), nullptr);
    for (int t = 0; t < mesh->triangleCount; ++t) {
        CMaterial* m = mesh->triangleMaterials[t];
        if (!m || m->shaderType != SHADER_TYPE_MULTITEXTURE)
            continue;
        ++layered;
        // Nine floats per triangle, three for each corner: triangle 2 starts at 18 and its corners
        // at 18, 21 and 24.
        const float* w = mesh->blendWeights + 9 * t;
        const bool allA = InA(w) && InA(w + 3) && InA(w + 6);
        const bool allB = InB(w) && InB(w + 3) && InB(w + 6);
        // Corners of different layers, or one blended corner, need both pictures across the
        // triangle, so it stays layered.
        if (!allA && !allB)
            continue;
        (allA ? a : b) += 1;
        // The triangle is already counted in a or b here, even if its material turns out not to be
        // in the list.
        size_t index = 0;
        while (index < source.size() && source[index] != m)
            ++index;
        if (index == source.size())
            continue; // not a material of this mesh's list: left as it is
        // A reference, so the copy made below is stored and found again by later triangles.
        CMaterial*& replacement = allA ? materialsA[index] : materialsB[index];
        if (!replacement) {
            replacement = MakeReplacement(m, !allA);
            ++made;
        }
        mesh->triangleMaterials[t] = replacement;
    }
    if (layeredCount)
        *layeredCount = layered;
    if (countA)
        *countA = a;
    if (countB)
        *countB = b;
    return made;
}

// Flattens a mesh into the arrays the splitter expects, then writes the chosen materials back.
// False means the mesh was not changed.
bool SplitMultitextureEntry(sMapPart* entry) {
    CMallaTri* mesh = entry ? entry->mesh : nullptr;
    if (!mesh || mesh->GetTriangleCount() <= 0)
        return false;
    // Channel 1 supplies the blend value; it must cover every triangle, because the loop indexes
    // it by triangle number.
    const CornerChannel* blend = mesh->GetChannel(1);
    if (!blend || !blend->entries || blend->capacity < mesh->GetTriangleCount())
        return false;
    const int count = mesh->GetTriangleCount();
    std::vector<CMaterial*> source, triangleMaterials(size_t(count), nullptr);
    std::vector<float> weights(size_t(count) * 9, 0.0f);
    bool layered = false;
    for (int t = 0; t < count; ++t) {
        CMaterial* m = mesh->GetTriangle(t).material;
        triangleMaterials[size_t(t)] = m;
        // Keeps each material once, in order of first use.
        if (m && std::find(source.begin(), source.end(), m) == source.end())
            source.push_back(m);
        layered = layered || (m && m->shaderType == SHADER_TYPE_MULTITEXTURE);
        for (int k = 0; k < 3; ++k) {
            const float first = blend->entries[t][k].x;
            // Only x is stored in the mesh, the second weight is its complement and the third
            // stays 0. An x of 1 gives (1, 0, 0), the first layer; 0 gives (0, 1, 0), the second;
            // 0.25 stays a blend.
            weights[size_t(t) * 9 + size_t(k) * 3] = first;
            weights[size_t(t) * 9 + size_t(k) * 3 + 1] = 1.0f - first;
        }
    }
    if (!layered)
        return false;
    MultitextureSplitMesh split;
    split.triangleCount = count;
    split.triangleMaterials = triangleMaterials.data();
    split.blendWeights = weights.data();
    // A mesh that has channel 3 is refused by the splitter as a whole.
    split.hasTriangleData = mesh->GetChannel(3) != nullptr;
    std::vector<CMaterial*> a, b;
    int layeredCount = 0, countA = 0, countB = 0;
    const int made = SplitMultitextureMaterials(&split, source, a, b, &layeredCount, &countA, &countB);
    if (made <= 0)
        return false;
    for (int t = 0; t < count; ++t)
        mesh->SetTriangleMaterial(t, triangleMaterials[size_t(t)]);
    // The mesh now points to these copies, so they are handed to the global list instead of being
    // deleted here.
    for (const std::vector<CMaterial*>* list : {&a, &b})
        for (CMaterial* copy : *list)
            if (copy) {
                DebugPrintf("GBuffer: one-layer multitexture triangles moved to '%s'\n", copy->GetName());
                GetGlobalMaterialList().Add(copy);
            }
    return made > 0;
}
