// Material shader parameters and their presets.
//
// A material that names a shader type and a preset gets a parameter block
// (CMaterialShader): one typed parameter per row of the description table its
// render effect supplies, filled from the preset's section of the type's
// ".mtl" file ("$name" presets live in "bmp/mtl/", others beside the
// material's first shader texture) and completed by standard maps named from
// the texture name by suffixes ("-D", "-O", "-B" …). One parsed preset file is
// cached by path and time stamp. Render effects register here which material
// shader data they make; until one does, no shader data is made.
#pragma once

#include "Engine3d/Render/Material.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/Name.h"

#include <cstdint>

namespace Render {

enum MatParamKind {
    MATPARAM_NONE = 0,
    MATPARAM_BOOL = 1,
    MATPARAM_INT = 2,
    MATPARAM_FLOAT = 3,
    MATPARAM_V2D = 4,
    MATPARAM_V3D = 5,
    MATPARAM_FLOAT4 = 6,
    MATPARAM_COLOR = 7,
    MATPARAM_STRING = 8,
    MATPARAM_MAPAMAT = 9,
    MATPARAM_SHADERCONSTANT = 10,
};

// One row of a render effect's description table; a row without a name ends it.
struct MatParamDesc {
    const char* name;
    int32_t kind;
    uint32_t words[4];
    // Both present for integers that take names.
    int (*textToValue)(const char* text);
    const char* (*valueToText)(int value);
};

class CMatParam : public CMemAlloc<MEMORY_TYPE_CMatParams> {
public:
    explicit CMatParam(const MatParamDesc* d) : desc(d) {}
    virtual ~CMatParam() = default;
    virtual int GetType() { return MATPARAM_NONE; }
    virtual const char* GetTypeName() { return "MATPARAM_NONE"; }
    virtual void* GetData() { return nullptr; }
    virtual int GetSize() { return 0; }

    const MatParamDesc* desc;
    uint8_t changed = 0;
};

template <int Kind, class T, int Count> class CMatParamValue : public CMatParam {
public:
    using CMatParam::CMatParam;
    int GetType() override { return Kind; }
    void* GetData() override { return value; }
    int GetSize() override { return int(sizeof(value)); }
    T value[Count] = {};
};

class CMatParamBool : public CMatParamValue<MATPARAM_BOOL, uint8_t, 1> {
public:
    using CMatParamValue::CMatParamValue;
    const char* GetTypeName() override { return "MATPARAM_BOOL"; }
};
class CMatParamInt : public CMatParamValue<MATPARAM_INT, int32_t, 1> {
public:
    using CMatParamValue::CMatParamValue;
    const char* GetTypeName() override { return "MATPARAM_INT"; }
};
class CMatParamFloat : public CMatParamValue<MATPARAM_FLOAT, float, 1> {
public:
    using CMatParamValue::CMatParamValue;
    const char* GetTypeName() override { return "MATPARAM_FLOAT"; }
};
class CMatParamV2D : public CMatParamValue<MATPARAM_V2D, float, 2> {
public:
    using CMatParamValue::CMatParamValue;
    const char* GetTypeName() override { return "MATPARAM_V2D"; }
};
class CMatParamV3D : public CMatParamValue<MATPARAM_V3D, float, 3> {
public:
    using CMatParamValue::CMatParamValue;
    const char* GetTypeName() override { return "MATPARAM_V3D"; }
};
class CMatParamFloat4 : public CMatParamValue<MATPARAM_FLOAT4, float, 4> {
public:
    using CMatParamValue::CMatParamValue;
    const char* GetTypeName() override { return "MATPARAM_FLOAT4"; }
    void Set(float x, float y, float z, float w);
};
class CMatParamColor : public CMatParamValue<MATPARAM_COLOR, float, 4> {
public:
    using CMatParamValue::CMatParamValue;
    const char* GetTypeName() override { return "MATPARAM_COLOR"; }
    void Set(float r, float g, float b, float a);
};

class CMatParamString : public CMatParam {
public:
    using CMatParam::CMatParam;
    ~CMatParamString() override { SetText(nullptr); }
    int GetType() override { return MATPARAM_STRING; }
    const char* GetTypeName() override { return "MATPARAM_STRING"; }
    void SetText(const char* text);
    char* text = nullptr;
};

class CMatParamMapaMat : public CMatParam {
public:
    using CMatParam::CMatParam;
    int GetType() override { return MATPARAM_MAPAMAT; }
    const char* GetTypeName() override { return "MATPARAM_MAPAMAT"; }
    // The map's name in a shared 128-byte buffer (empty without a resolved file).
    void* GetData() override;
    int GetSize() override { return 128; }
    CMapaMat map;
};

class CMatParamShaderConstant : public CMatParam {
public:
    using CMatParam::CMatParam;
    int GetType() override { return MATPARAM_SHADERCONSTANT; }
    const char* GetTypeName() override { return "MATPARAM_SHADERCONSTANT"; }
    void Set(float x, float y, float z, float w);
    float value[4] = {};
};

} // namespace Render

class CMaterialShader : public CMemAlloc<MEMORY_TYPE_CMatParams> {
public:
    explicit CMaterialShader(const Render::MatParamDesc* descriptions);
    ~CMaterialShader();
    CMaterialShader(const CMaterialShader&) = delete;
    CMaterialShader& operator=(const CMaterialShader&) = delete;

    bool LoadPreset(const char* textureName, const char* shaderTypeName, const char* presetName);
    bool Reload();
    bool SavePreset();
    bool Equals(const CMaterialShader* other) const;
    void Clear();
    uint32_t BuildTextureNames(const CShaderTexture* shaderTexture, int idxDiffuse, int idxBump, int idxSpecular,
                               int idxEnv, int idxGlow, int idxScatter);
    uint32_t SetMapParam(int index, const CShaderTexture* shaderTexture, const char* fileName, int kind,
                         const char* alphaFileName, int alphaKind);
    void ReleaseMap(int index);
    void ReleaseMaps(int i1, int i2, int i3, int i4, int i5, int i6);

    Render::CMatParam* GetParam(int index) const { return index >= 0 && index < count ? params[index] : nullptr; }
    // The parameter of that name, or null.
    Render::CMatParam* FindParam(const char* name) const;

    int count = 0;
    Render::CMatParam** params = nullptr;
    CName folder;
    CName file;
    CName preset;

private:
    bool Load();
};

void FreePresetCache();

// Render effects that make material shader data register their pair here
// (by RT effect type); a type whose effect is absent gets no shader data.
typedef bool (*CreateEffectShaderDataFn)(CMaterial* material);
typedef void (*ReleaseEffectShaderDataFn)(CMaterial* material);
void SetMaterialShaderEffect(int effectType, CreateEffectShaderDataFn create, ReleaseEffectShaderDataFn release);
void CreateShaderData(CMaterial* material);
void ReleaseShaderData(CMaterial* material);

// The parameter block the editor highlights (the render core's); cleared when that block goes.
CMaterialShader*& HighlightedMaterialShader();

// Configuration variables of material shaders.
struct MaterialShaderVars {
    int R_LoadStandarMaps = 1;
    float R_Scattering = 1;
    float R_Subsurface = 1;
    float R_Parallax = 1;
    float R_ParallaxLimit = 0.02f;
    float R_Env = 1;
    float R_EnvLimit = 2.5f;
    float R_Gloss = 1;
    float R_GlossLimit = 1000;
    float R_Specular = 1;
    float R_SpecularLimit = 2.5f;
    float R_Glow = 1;
    float R_GlowLimit = 2;
    float R_Lightmap = 0;
    float R_LightAO = 1;
    float R_LightAOAmbient = 1;
    float R_LightAODirect = 0.6f;
    float R_ModelAO = 1;
    float R_Dualmap = 1;
};
MaterialShaderVars& GetMaterialShaderVars();
const char* GetOverrideStandarMaps();
bool SetOverrideStandarMaps(const char* text);
