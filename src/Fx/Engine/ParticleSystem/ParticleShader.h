// The particle shaders: twenty vertex/pixel program pairs built from eleven
// sources under "ParticleRender/" with different defines, made when the
// device objects are made (ParticleShader_Init) and freed with them. A
// renderer names its variant; Apply binds the material's states, the alpha
// test, the stencil, the program and the constants the variant reads. A
// variant whose compilation failed stays in the table without handles and
// binds its empty program. All calls run on the render thread.
#pragma once

#include "Engine3d/Render/ShaderProgram.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

class CMaterial;

class CRenderTarget;

namespace PS {

class CParticleRender;

enum ParticleShaderType {
    PARTICLE_SHADER_NONE = 0,
    PARTICLE_SHADER_DEFAULT = 1,
    PARTICLE_SHADER_DEFAULT_SCORER = 2,
    PARTICLE_SHADER_DEFAULT_SCORER_Z = 3,
    PARTICLE_SHADER_DEFORMATION = 4,
    PARTICLE_SHADER_DEFORMATION_SCORER = 5,
    PARTICLE_SHADER_SOFTZ = 6,
    PARTICLE_SHADER_SOFTZSHADOW = 7,
    PARTICLE_SHADER_GLASS = 8,
    PARTICLE_SHADER_DECAL = 9,
    PARTICLE_SHADER_DECALGREYALPHA = 10,
    PARTICLE_SHADER_DECALALPHARAMP = 11,
    PARTICLE_SHADER_BLOODSPLAT = 12,
    PARTICLE_SHADER_BLOODALPHA = 13,
    PARTICLE_SHADER_BLOODALPHA_SCORER = 14,
    PARTICLE_SHADER_LIGHT = 15,
    PARTICLE_SHADER_SKYLIGHT = 16,
    PARTICLE_SHADER_VFOG = 17,
    PARTICLE_SHADER_BLOBS = 18,
    PARTICLE_SHADER_FAKELIGHT = 19,
    PARTICLE_SHADER_WATERFALL = 20,
    PARTICLE_SHADER_COUNT = 21,
};

// The constant handles, in declared order.
enum ParticleShaderConstant {
    PSC_World,
    PSC_View,
    PSC_WorldView,
    PSC_WorldViewProj,
    PSC_CameraPos,
    PSC_ColorMult,
    PSC_DepthPlanes,
    PSC_matViewProjectionInv,
    PSC_matProjector,
    PSC_TexCoord,
    PSC_LightPos,
    PSC_LightColor,
    PSC_LightRange,
    PSC_SoftZDistance,
    PSC_ShadowMap_Mat,
    PSC_ShadowMap_Size,
    PSC_ShadowMap_Params,
    PSC_ShadowMap_SplitDist,
    PSC_ShadowMap_MatSplit,
    PSC_COUNT
};
const char* ParticleShaderConstantName(int index);

// The renderer's own soft-depth distance; the render start installs the
// point renderer's. Unset, SOFTZ reads 100 for every renderer.
void SetParticleSoftZSource(bool (*source)(const CParticleRender* renderer, float* distance));

class CParticleShader : public CMemAlloc<MEMORY_TYPE_PS_Systems> {
public:
    explicit CParticleShader(int kind) : m_kind(kind) {}
    virtual ~CParticleShader();
    CParticleShader(const CParticleShader&) = delete;
    CParticleShader& operator=(const CParticleShader&) = delete;

    virtual bool Create(const char* source, const char* defines);
    virtual void Apply(CParticleRender* renderer, CMaterial* material);
    virtual void End() {}
    virtual void SetNearestLight(const V3D& point);
    virtual void SetProjector(const M4D& matrix, const float pairA[2], const float pairB[2], bool fullScreen);

    int GetKind() const { return m_kind; }
    CShaderProgram* GetProgram() const { return m_program; }
    const CShaderConstant& Handle(int index) const { return m_handles[index]; }
    // The last value written through a handle (16 floats; what the device got).
    const float* LastWritten(int index) const { return m_written[index]; }
    bool WasWritten(int index) const { return m_wasWritten[index]; }
    // The define list of the last Create.
    const char* GetDefineList() const { return m_defineList; }

private:
    void Write(int index, const float* values, int count);
    void WriteVector(int index, float x, float y, float z, float w);
    void WriteMatrix(int index, const M4D& m);
    // The scene's depth on sampler 10; nothing is bound without one.
    void BindDepthTexture(CRenderTarget* depth);
    void ShadowStep();
    void SunStep();

    int m_kind;
    CShaderProgram* m_program = nullptr;
    CShaderConstant m_handles[PSC_COUNT];
    float m_written[PSC_COUNT][16] = {};
    bool m_wasWritten[PSC_COUNT] = {};
    char m_defineList[1024] = {};
};

int ParseParticleShaderType(const char* name);
const char* GetParticleShaderTypeName(int type);
// The variant's source and defines (null for numbers outside 1..20).
const char* GetParticleShaderSource(int type);
const char* GetParticleShaderDefines(int type);
// None while "ps_shaders" is 0 or outside 1..20.
CParticleShader* GetParticleShader(int type);
bool ParticleShader_Init();
bool ParticleShader_CleanUp();

struct ParticleShaderVars {
    int ps_shaders = 1;
    int ps_alphatest = 1;
};
ParticleShaderVars& GetParticleShaderVars();

} // namespace PS
