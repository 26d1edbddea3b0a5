/*
 * Supplies a depth image and its matching depth planes to passes that need the scene's depth. With
 * a G-buffer its own target and planes are returned; otherwise the world and models are drawn into
 * a separate float target, at most once per frame counter value. SceneDepthTarget decides, Prepare
 * builds the program and target on demand, and Draw borrows the device's pipeline, pass, target
 * and transforms and puts them back. ReleaseSceneDepth drops everything, including the marks of
 * earlier failures, so a later request starts afresh.
 */
#include "Engine3d/Render/Passes/SceneDepth.h"

#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/Passes/GBuffer.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Engine3d/Render/TransparentNodes.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdint>

namespace {

// Draws every part with the fixed pipeline's depth program: the same parts,
// bent on the processor as the forward scene's, so the depth lies under
// what that scene drew. Parts that write no depth there write none here.
class CDepthPipeline : public CRenderPipeline_Fixed {
public:
    void SetMaterial(CMaterial* material) override {
        CRenderStateCache* c = g_pRenderStateCache;
        // The skip flag holds for all draws until the next SetMaterial. A null material counts as
        // one that writes depth.
        m_skip = material && material->depthWrite == 0;
        if (c) {
            c->SetZWriteEnable(true);
            c->SetZFunc(D3DCMP_LESSEQUAL);
            c->SetAlphaBlendEnable(false);
            c->SetAlphaTestEnable(false);
            c->SetDecalBias(false);
            if (program.program)
                c->SetShaderProgram(program.program, true, true);
        }
    }
    void ApplyTransforms() override {
        if (program.program)
            SetShaderTransformConstants(program.program, nullptr, nullptr, nullptr,
                                        &program.handles[CFixedProgram::VS_WorldViewProj], nullptr);
    }
    // A missing program also suppresses the draw, so parts are never drawn with whatever shader
    // was bound before.
    void DrawIndexed(CVertexBufferD3D* vertexBuffer, CIndexBufferD3D* indexBuffer, uint32_t vertexFormat,
                     uint32_t stride, int32_t baseVertex, uint32_t vertexCount, uint32_t startIndex,
                     uint32_t primitiveCount) override {
        if (!m_skip && program.program)
            CRenderPipeline::DrawIndexed(vertexBuffer, indexBuffer, vertexFormat, stride, baseVertex, vertexCount,
                                         startIndex, primitiveCount);
    }

    CFixedProgram program;
    bool tried = false;

private:
    bool m_skip = false;
};

CDepthPipeline g_pipeline;
CRenderTarget* g_target = nullptr;
// Set when the target could not be created, so the attempt and its error line are not repeated
// every frame. ReleaseSceneDepth clears it.
bool g_refused = false;
uint32_t g_drawnFrame = 0;
// Needed beside the frame number: g_drawnFrame starts at 0, so a request in frame 0 would
// otherwise look already served.
bool g_drawn = false;
float g_planes[4] = {1, 1, 1, 1};

bool Prepare(int width, int height) {
    if (!g_pipeline.tried) {
        // Set before the build, so a failing program is tried and reported once, not on every
        // request.
        g_pipeline.tried = true;
        if (!g_pipeline.program.Create("FixedTexture", "DEPTH", "vstest20", "pstest20", 0))
            DebugPrintf("ERROR : scene depth: its program does not build; decals draw without it\n");
    }
    if (!g_pipeline.program.program)
        return false;
    if (g_target && (int(g_target->GetWidth()) != width || int(g_target->GetHeight()) != height))
        RT::ReleaseSceneDepth();
    if (!g_target && !g_refused) {
        auto* t = new CRenderTarget;
        if (!t->Create(RTF_R_32F, uint32_t(width), uint32_t(height), true, nullptr, 0, 0, nullptr, 0)) {
            delete t;
            g_refused = true;
            DebugPrintf("ERROR : scene depth: the target (%d x %d) cannot be created\n", width, height);
            return false;
        }
        g_target = t;
    }
    return g_target != nullptr;
}

void Draw() {
    CRenderStateCache* c = g_pRenderStateCache;
    // Both pointers are read before Activate, since switching targets may change them.
    CRenderTarget* const current = g_pCurrentRenderTarget;
    CRenderTarget* const last = g_pLastRenderTarget;
    M4D kept[3];
    const int kinds[3] = {RT_WORLD, RT_VIEW, RT_PROJECTION};
    for (int i = 0; i < 3; ++i)
        kept[i] = c->Transform(kinds[i]);
    const uint32_t pass = GetCurrentRenderPass();
    const int queue = GetTransparentQueue();
    CRenderPipeline* pipeline = SetRenderPipeline(&g_pipeline);

    g_target->Activate();
    c->SetStencilEnable(false);
    c->SetColorWriteMask(true, true, true, true);
    c->SetZEnable(true);
    c->SetCullMode(D3DCULL_NONE);
    // The target must already be active here. All colour bits are set, so red clears to 255 / 255
    // = 1.0, the same value as the cleared depth, and pixels no part covers read as 1.0.
    c->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFFu, 1.0f, 0);
    RenderPipelineMatCache().valid = false;
    // See-through parts are drawn now, not queued for a later pass's pipeline.
    SetTransparentQueue(2);
    SetCurrentRenderPass(RENDERPASS_STANDARD);
    if (GetGBufferSceneDraws().world)
        GetGBufferSceneDraws().world();
    else
        DrawWorldForPass();
    // The queue is emptied while this pipeline and target are still set. Draws left in it would
    // otherwise run under the restored state.
    FlushQueuedDraws();
    if (GetGBufferSceneDraws().models)
        GetGBufferSceneDraws().models();
    else
        DrawVisibleModels(nullptr);
    FlushQueuedDraws();
    g_target->Resolve();

    SetCurrentRenderPass(pass);
    SetTransparentQueue(queue);
    SetRenderPipeline(pipeline);
    RenderPipelineMatCache().valid = false;
    c->SetShaderProgram(nullptr, true, true);
    if (current)
        current->Activate();
    else
        c->RestoreBackBuffer();
    // Written after the target switch above, so both globals end exactly as they were on entry.
    g_pCurrentRenderTarget = current;
    g_pLastRenderTarget = last;
    for (int i = 0; i < 3; ++i)
        c->SetTransform(kinds[i], kept[i]);
}

} // namespace

namespace RT {

// Returns null when no depth can be supplied, and on the early null returns *depthPlanes is left
// untouched. Passing null for depthPlanes is allowed.
CRenderTarget* SceneDepthTarget(const float** depthPlanes) {
    if (CGBuffer* g = GetGBuffer()) {
        if (depthPlanes)
            *depthPlanes = g->depthPlanes;
        return g->depthTarget;
    }
    CRenderStateCache* c = g_pRenderStateCache;
    if (!c || !g_pRenderFrame || g_pRenderFrame->width <= 0 || g_pRenderFrame->height <= 0)
        return nullptr;
    const uint32_t frame = RenderFrameCounter();
    // The first request in frame 120 draws, a second one in frame 120 reuses the image, and frame
    // 121 draws again.
    if (!(g_drawn && g_drawnFrame == frame)) {
        if (!Prepare(g_pRenderFrame->width, g_pRenderFrame->height))
            return nullptr;
        // The planes are computed along with the image, so a cached image keeps the planes of the
        // camera it was drawn with.
        ComputeDepthPlanes(g_planes);
        Draw();
        g_drawn = true;
        g_drawnFrame = frame;
        static bool s_logged = false;
        if (!s_logged) {
            s_logged = true;
            DebugPrintf("Scene depth: drawn for a frame without a G-buffer (%d x %d)\n", g_pRenderFrame->width,
                        g_pRenderFrame->height);
        }
    }
    if (depthPlanes)
        *depthPlanes = g_planes;
    return g_target;
}

void ReleaseSceneDepth() {
    if (g_target) {
        // The global pointers are cleared before the delete, or they would be left pointing at a
        // destroyed target.
        if (g_pCurrentRenderTarget == g_target)
            g_pCurrentRenderTarget = nullptr;
        if (g_pLastRenderTarget == g_target)
            g_pLastRenderTarget = nullptr;
        delete g_target;
        g_target = nullptr;
    }
    g_pipeline.program.Destroy();
    g_pipeline.tried = false;
    g_refused = false;
    g_drawn = false;
}

} // namespace RT
