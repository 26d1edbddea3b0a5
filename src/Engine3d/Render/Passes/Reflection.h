// The planar reflection: at the start of the game frame the world (and the
// models whose settings ask for it) is drawn mirrored about one plane into a
// small target that water, glass, ice and wet surfaces sample later.
//
// The plane is fixed by `RT_ReflectionPlane`, or handed over by the surface
// passes through `RT_ReflectionPlaneShader`: a surface drawn in one frame
// writes its plane, the next frame's reflection uses it once and clears it.
// The valid flag tells the surface passes whether this frame has an image.
#pragma once

#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/ShaderProgram.h"
#include "Global/Math/Matrix.h"

#include <cstdint>

class CMaterial;
class CRenderTarget;

namespace RT {

struct ReflectionVertexProgram {
    CShaderProgram program;
    CShaderConstant world, worldView, worldViewProj, bones, disolveLevels, clipPlane;
};
struct ReflectionPixelProgram {
    CShaderProgram program;
    CShaderConstant clipPlane, colorMult;
};
struct ReflectionClipMaskProgram {
    CShaderProgram program;
    CShaderConstant depthPlanes, viewProjInv, clipPlane;
};

// The reflection target's size for a frame: `sizeP` kept within one texel
// and the frame, never above 640 x 360.
void ReflectionTargetSize(int frameWidth, int frameHeight, float sizeP, uint32_t* width, uint32_t* height);
// The mirror about a plane (a, b, c, d) of unit normal; rows, translation in the fourth.
M4D ReflectionMirrorMatrix(const float plane[4]);
// The plane with a unit normal and its distance scaled alike; false (and
// nothing written) for a normal within 0.01 of zero on every axis.
bool NormaliseReflectionPlane(const float in[4], float out[4]);

class CReflection : public CRenderEffect, public CRenderPipeline {
public:
    CReflection() = default;
    ~CReflection() override;
    CReflection(const CReflection&) = delete;
    CReflection& operator=(const CReflection&) = delete;

    int GetType() override { return RENDEREFFECT_REFLECTION; }
    const char* GetTypeName() override { return "RENDEREFFECT_REFLECTION"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override;
    void Hook() override {}

    bool AcceptModel(void* model) override;
    void SetMaterial(CMaterial* material) override;
    void SetObjectConstants(int boneCount, const float* bones) override;
    void ApplyTransforms() override;

    bool IsValid() const { return valid != 0; }
    CRenderTarget* GetTarget() const { return target; }
    // The image over the current target while `RT_Reflection` is 2 or more and valid.
    void DrawDebug();
    // Writes alpha where the G-buffer's depth lies behind the plane (stencil not 0).
    void DrawClipMask(const float plane[4]);

    ReflectionVertexProgram* vertexPrograms[4] = {};
    uint32_t vertexKey = 0;
    ReflectionPixelProgram* pixelPrograms[4] = {};
    uint32_t pixelKey = 0;
    CRenderTarget* target = nullptr;
    CRenderTarget* fullSizeTarget = nullptr;
    ReflectionClipMaskProgram* clipMask = nullptr;
    M4D mirror;
    M4D mirroredView;
    uint8_t valid = 0;
    float plane[4] = {0, 0, 0, 0};
    // The "ColorMult" the last material wrote.
    float colorMult[4] = {1, 1, 1, 1};

private:
    void FreeAll();
    CRenderPipeline* m_previous = nullptr;
    M4D m_savedView, m_savedProjection;
    int m_savedLightKind = 0;
    CMaterial* m_savedForced = nullptr;
    bool m_drawing = false;
    bool m_firstLogged = false;
};

// The frame's reflection effect (slot 33), or null.
CReflection* GetReflection();

} // namespace RT

struct ReflectionVars {
    int RT_Reflection = 1;
    int RT_ReflectionLight = 1;
    float RT_ReflectionSizeP = 0.5f;
    float RT_ReflectionPlane[4] = {0, 0, 0, 0};
    float RT_ReflectionPlaneShader[4] = {0, 0, 0, 0};
};
ReflectionVars& GetReflectionVars();
// Back to the defaults (tests).
void ResetReflectionVars();
// The plane a surface hands to the next frame's reflection, when its normal
// is not within 0.01 of zero: true when written.
bool HandReflectionPlane(const float plane[4]);
// Whether the plane's normal is within 0.01 of zero on every axis.
bool ReflectionPlaneIsZero(const float plane[4]);
