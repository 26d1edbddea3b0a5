// The material shader type table and its queries.
#include "Engine3d/Render/MaterialShaderTypes.h"

#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderEffect.h"

#include <cstring>
#include <strings.h>

namespace {

// Answers questions about material shader types from one constant table indexed by type number,
// with a few answers coded as range checks or a switch instead. A name is turned into a number
// once, and the other queries take that number or a material holding it. The table lookups treat a
// number outside the table as type 0 and give zero or null. Nothing here changes after start, so
// calls need no order.
struct TypeRow {
    const char* name;
    uint32_t passes;
    int effect;
    int channels;
};

// A row's position is its type number, so rows must stay in step with MaterialShaderType:
// "Multitexture" is row 3, as is SHADER_TYPE_MULTITEXTURE.
const TypeRow kTypes[] = {
    {nullptr, 0, 0, 0},
    {"SelfIlum", 0x1, RT::RENDEREFFECT_SELFILUM, 0},
    {"Standard", 0x402, RT::RENDEREFFECT_GBUFFER, 3},
    {"Multitexture", 0x402, RT::RENDEREFFECT_GBUFFER, 19},
    {"DualMap", 0x402, RT::RENDEREFFECT_GBUFFER, 3},
    {"Wrinkles", 0x402, RT::RENDEREFFECT_GBUFFER, 3},
    {"Snow", 0x404, RT::RENDEREFFECT_TERRAIN, 3},
    {"Moss", 0x404, RT::RENDEREFFECT_TERRAIN, 3},
    {"Ice", 0x404, RT::RENDEREFFECT_TERRAIN, 3},
    {"Grass", 0x8, RT::RENDEREFFECT_VEGETATION, 3},
    {"Tree", 0x408, RT::RENDEREFFECT_VEGETATION, 3},
    {"Leaf", 0x408, RT::RENDEREFFECT_VEGETATION, 3},
    {"Waves", 0x2000, RT::RENDEREFFECT_WAVES, 5},
    {"Glass", 0x2000, RT::RENDEREFFECT_WAVES, 5},
    {"Mist", 0x4000, RT::RENDEREFFECT_WAVES, 5},
    {"Blend", 0x10, RT::RENDEREFFECT_MODELFXRENDER, 5},
    {"Phantom", 0x8000, RT::RENDEREFFECT_MODELFXRENDER, 0},
};
constexpr int kTypeCount = int(sizeof(kTypes) / sizeof(kTypes[0]));

bool Has(uint32_t channels, int k) {
    return (channels >> k) & 1u;
}

} // namespace

int ShaderTypeFromName(const char* name) {
    if (!name)
        return 0;
    // Starts at 1 because row 0 has a null name, which strcasecmp must not be given.
    for (int t = 1; t < kTypeCount; ++t)
        if (strcasecmp(name, kTypes[t].name) == 0)
            return t;
    return 0;
}

const char* GetMaterialShaderTypeName(int type) {
    return type > 0 && type < kTypeCount ? kTypes[type].name : nullptr;
}

// Repeats the table's channels column by hand, so a change to one must be made in the other. The
// occlusion bit 0x2 is set in 3 and 19 but not in 5.
uint32_t GetMaterialShaderTypeFlags(int type) {
    if (type == SHADER_TYPE_MULTITEXTURE)
        return 19;
    if (type == SHADER_TYPE_STANDARD || (type >= SHADER_TYPE_DUALMAP && type <= SHADER_TYPE_LEAF))
        return 3;
    if (type >= SHADER_TYPE_WAVES && type <= SHADER_TYPE_BLEND)
        return 5;
    return 0;
}

bool IsTransparentShaderType(int type) {
    return type >= SHADER_TYPE_WAVES && type <= SHADER_TYPE_BLEND;
}

bool ShaderTypeAlphaIsOpenness(int type) {
    return type == SHADER_TYPE_STANDARD || type == SHADER_TYPE_DUALMAP || type == SHADER_TYPE_WRINKLES;
}

uint32_t GetShaderTypePasses(const CMaterial* material) {
    if (!material || material->shaderType <= 0 || material->shaderType >= kTypeCount)
        return 0;
    // Blend's passes depend on the material: a decal gives 0x20 even if its name holds the marker,
    // the marker alone gives 0x40, and the rest get the row's 0x10.
    if (material->shaderType == SHADER_TYPE_BLEND) {
        if (material->flags & MATF_DECAL)
            return 0x20;
        const char* n = material->GetName();
        return n && std::strstr(n, "(+blend_models)") ? 0x40 : 0x10;
    }
    return kTypes[material->shaderType].passes;
}

int GetShaderTypeVertexChannels(int type) {
    return type > 0 && type < kTypeCount ? kTypes[type].channels : 0;
}

int GetShaderTypeEffect(int type) {
    return type > 0 && type < kTypeCount ? kTypes[type].effect : 0;
}

// For a known type the format is written even when the result is false, which reports unsuitable
// channels. Grass with channels 0x1 yields format 4 and false, since bit 1 is missing.
bool GetShaderTypeVertexFormat(int type, uint32_t channels, bool meshFlag, int* format) {
    int f = 0;
    bool ok = true;
    switch (type) {
    case 1:
        f = 4;
        break;
    case 16:
        f = meshFlag ? 8 : 7;
        break;
    case 3:
        f = meshFlag ? 8 : (Has(channels, 4) || Has(channels, 3) ? 13 : 7);
        break;
    case 9:
    case 11:
        f = 4;
        ok = Has(channels, 0) && Has(channels, 1);
        break;
    case 10:
        // Here channel 3 outranks meshFlag, the reverse of the Standard group: channels 0x9 with
        // meshFlag set give 13 for Tree but 8 for Standard.
        f = Has(channels, 3) ? 13 : (meshFlag ? 8 : 7);
        ok = Has(channels, 0);
        break;
    case 12:
    case 13:
    case 14:
        f = 7;
        ok = !Has(channels, 3);
        break;
    case 15:
        f = meshFlag ? 5 : 4;
        break;
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        f = meshFlag ? 8 : (Has(channels, 3) ? 13 : 7);
        break;
    default:
        return true; // format unchanged
    }
    if (format)
        *format = f;
    return ok;
}
