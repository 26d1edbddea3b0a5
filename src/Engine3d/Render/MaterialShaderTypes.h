// The material shader types: names, render passes, the effect that makes a
// material's shader data, vertex needs and see-through types.
#pragma once

#include <cstdint>

class CMaterial;

enum MaterialShaderType {
    SHADER_TYPE_NONE = 0,
    SHADER_TYPE_SELFILUM = 1,
    SHADER_TYPE_STANDARD = 2,
    SHADER_TYPE_MULTITEXTURE = 3,
    SHADER_TYPE_DUALMAP = 4,
    SHADER_TYPE_WRINKLES = 5,
    SHADER_TYPE_SNOW = 6,
    SHADER_TYPE_MOSS = 7,
    SHADER_TYPE_ICE = 8,
    SHADER_TYPE_GRASS = 9,
    SHADER_TYPE_TREE = 10,
    SHADER_TYPE_LEAF = 11,
    SHADER_TYPE_WAVES = 12,
    SHADER_TYPE_GLASS = 13,
    SHADER_TYPE_MIST = 14,
    SHADER_TYPE_BLEND = 15,
    SHADER_TYPE_PHANTOM = 16,
};

// Per-type flags: bit 1 for the types that take baked ambient occlusion.
enum : uint32_t { SHADER_TYPE_FLAG_OCCLUSION = 0x2 };
uint32_t GetMaterialShaderTypeFlags(int type);

// 0 when the name is not in the table (any case matches).
int ShaderTypeFromName(const char* name);
const char* GetMaterialShaderTypeName(int type);
bool IsTransparentShaderType(int type);
// The G-buffer fill's types: a map mesh's vertex alpha under them carries the
// baked ambient openness.
bool ShaderTypeAlphaIsOpenness(int type);
uint32_t GetShaderTypePasses(const CMaterial* material);
int GetShaderTypeVertexChannels(int type);
// channels: bit k set when the mesh has its k-th optional vertex array.
bool GetShaderTypeVertexFormat(int type, uint32_t channels, bool meshFlag, int* format);
// The render effect type (RT numbering) that makes the type's shader data; 0 for none.
int GetShaderTypeEffect(int type);
