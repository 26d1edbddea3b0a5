// A trivial full-screen program that reads the scene twice: beside a plain
// copy it shows what any pass with more than one read costs off llvmpipe's
// fast path for plain texturing.
#pragma once

#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Engine3d/Render/ShaderProgram.h"

class TwoReadsPass {
public:
    bool Create() { return m_program.CreateShader("RenderTarget/Benchmark", "", nullptr, "PS_3", nullptr, nullptr); }
    void Release() { m_program.Release(); }

    // Leaves the depth test off, as a full-screen pass does.
    void Draw(CRenderTarget* scene, CRenderTarget* out) {
        CRenderStateCache* c = g_pRenderStateCache;
        scene->Resolve();
        out->Activate();
        c->SetZEnable(false);
        c->SetTexture(0, scene->GetTexture());
        c->SetSamplerAddressUV(0, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
        c->SetSamplerFilter(0, D3DTEXF_POINT, D3DTEXF_NONE, 1);
        c->SetShaderProgram(&m_program, true, true);
        g_pRenderFrame->DrawScreenQuad(0, 0, 1, 1, 0, 0, 1, 1, true, 0xFFFFFFFFu);
        FlushQueuedDraws();
        c->SetShaderProgram(nullptr, true, true);
        c->SetTexture(0, nullptr);
    }

private:
    CShaderProgram m_program;
};
