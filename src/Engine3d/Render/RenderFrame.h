// The render frame: the one object that owns what the frame draws into
// besides the back buffer.
//
// Slots 0-11 and 23 hold render targets, 12-15 the full-screen copy programs,
// 16 the gamma-ramp material, 17-22 the copy program's constant handles and
// 24-66 one render effect each. The game, menu and pre-pass frames reach the
// effects only through this table: a slot runs when it holds an effect whose
// IsActive answers true. Effect classes register their creators per slot
// (RegisterRenderEffect); a slot whose class is not registered stays empty
// and the frame is built without it. While the device keeps its objects (an
// extended device's reset) the frame, its programs and the effects marked
// kept survive the clean-up; only targets are rebuilt.
#pragma once

#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/ShaderProgram.h"

#include <cstdint>

class CRenderTarget;
class CMaterial;

constexpr int kRenderFrameSlots = 67;
constexpr int kFirstEffectSlot = 24;

struct RenderFrameVars {
    int RT = 1;
    int RT_HDR = 2;
    int RT_HDRGen = 6;
    int RT_Multisampling = 0;
    float RT_CopySharpen = 0;
    float RT_CopyRamp = 0;
};
RenderFrameVars& GetRenderFrameVars();

// How a slot's effect is made: its creator and its creation switch (null:
// always made).
struct RenderEffectEntry {
    RT::CRenderEffect* (*create)() = nullptr;
    bool (*enabled)() = nullptr;
};
void RegisterRenderEffect(int slot, const RenderEffectEntry& entry);
const RenderEffectEntry& GetRenderEffectEntry(int slot);

struct RenderFrameHooks {
    // The HUD copies its saved frame picture back into target 11.
    void (*restoreSavedFramePicture)(CRenderTarget* target) = nullptr;
};
RenderFrameHooks& GetRenderFrameHooks();

// True for the duration of an extended device's reset.
bool& DeviceKeepsObjects();

// How a slot's object is treated by the clean-up and the next Init.
enum EffectReuse { REUSE_NONE = 0, REUSE_KEPT = 1, REUSE_IF_PRESENT = 2, REUSE_ALWAYS_NEW = 3 };
EffectReuse GetEffectReuse(int slot);

class CRenderFrame {
public:
    CRenderFrame();
    ~CRenderFrame();
    CRenderFrame(const CRenderFrame&) = delete;
    CRenderFrame& operator=(const CRenderFrame&) = delete;

    CRenderTarget* GetTarget(int slot) const;
    RT::CRenderEffect* GetEffect(int slot) const;
    CShaderProgram* GetProgram(int slot) const;
    CMaterial* GetRampMaterial() const { return m_ramp; }
    // True when the ramp gives back what it reads (every row maps texel i of
    // 256 to grey i): the sharpening copy then computes it instead.
    bool RampIsIdentity(IDirect3DTexture9* ramp);
    // Runs a slot's effect when it holds one that is active; true when it ran.
    bool RenderSlot(int slot);

    void DrawScreenQuad(float x0, float y0, float x1, float y1, float uMin, float vMin, float uMax, float vMax,
                        bool bindCopyVertexShader, uint32_t colour);
    void DrawScreenQuadUV(float uMin, float vMin, float uMax, float vMax, bool bindCopyVertexShader);
    void DrawTarget(CRenderTarget* source, uint32_t filter, bool useCopyProgram);
    void CopyTarget(CRenderTarget* source, CRenderTarget* destination, bool resolveDestination, bool clearFlag);
    void CopyTargetCentred(CRenderTarget* source, CRenderTarget* destination, bool resolveDestination,
                           bool bindCopyProgram);
    void CopyTargetAspect(CRenderTarget* source, CRenderTarget* destination, bool resolveDestination, bool clearFlag);
    void DrawFullScreenCopy();
    void FinalCopy();
    void RenderLatePasses();

    int width = 0;
    int height = 0;
    bool hdrFixed = false;
    CRenderTarget* depthTarget = nullptr;
    CRenderTarget* msColourTarget = nullptr;
    CRenderTarget* msDepthTarget = nullptr;

private:
    friend bool RenderFrame_Init();
    friend bool RenderFrame_CleanUp();
    void CopyStates();
    bool MakeTarget(CRenderTarget** slot, int format, int w, int h, bool mainDepth, CRenderTarget* depth,
                    int sampleKind, CRenderTarget* split);
    bool MakeEffect(int slot);

    CRenderTarget* m_targets[24] = {};
    CShaderProgram* m_programs[4] = {};
    CMaterial* m_ramp = nullptr;
    CShaderConstant* m_vsSharpen = nullptr;
    CShaderConstant* m_psSharpen = nullptr;
    CShaderConstant* m_psRamp = nullptr;
    // The sharpening copy compiled for an identity ramp: the ramp's three
    // dependent reads become arithmetic giving the same pixels.
    CShaderProgram* m_identitySharpen = nullptr;
    CShaderConstant* m_vsSharpenIdentity = nullptr;
    CShaderConstant* m_psSharpenIdentity = nullptr;
    const void* m_rampChecked = nullptr;
    bool m_rampIdentity = false;
    RT::CRenderEffect* m_effects[kRenderFrameSlots] = {};
};

extern CRenderFrame* g_pRenderFrame;

bool RenderFrame_Init();
bool RenderFrame_CleanUp();

struct IntRect {
    int left, top, right, bottom;
};
void GetTargetRect(const CRenderTarget* target, IntRect* out);
void ComputeCopyUVRect(const CRenderTarget* source, const IntRect* sourceRect, const CRenderTarget* destination,
                       const IntRect* destinationRect, float* uv);
void GrowRect(IntRect* rect, int dx, int dy);

float Gaussian2D(float x, float y, float s);
int BuildGaussianKernel(int radius, int minDistance, int maxDistance, float width, float height, float* offsets,
                        float* weights, float scale, float s);
int GetGaussianKernel(int taps, float width, float height, float* offsets, float* weights, float scale, float s);
void BuildGaussianLineKernel(float width, float* offsets, float* weights, float s, float scale);
int GetSampleOffsets4x4(float width, float height, float* out);
int GetSampleOffsets2x2(float width, float height, float* out);
