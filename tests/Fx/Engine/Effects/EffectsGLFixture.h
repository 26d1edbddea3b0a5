// The effect system and the particle runtime on a square OpenGL device (64 x
// 64 unless asked), as the effects' picture tests share them: the log kept in
// `log`, visibility and constant-buffer batching off, and everything put back
// in the order the game shuts it down. `StartEffects` is false where no
// OpenGL context starts (the test skips then).
#pragma once

#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderCoreKit.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/EffectSystem.h"
#include "Fx/Engine/Effects/EffectTypes.h"
#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"
#include "Main/Debug/DebugOutput.h"

#include <string>

struct EffectsGLTest : RenderCoreTest {
    std::string log;
    CEffectSystem* fx = nullptr;

    static void LogSink(DebugChannel, const char* text, void* user) {
        static_cast<std::string*>(user)->append(text);
    }
    bool StartEffects(uint32_t size = 64) {
        if (!UseGL(size, size))
            return false;
        device->SetKeepPresentedFrame(true);
        Restore();
        SetDebugSink(LogSink, &log);
        GetParticleVars() = ParticleVars();
        GetParticleVars().ps_checkvisibility = 0;
        GetParticleVars().ps_cb = 0;
        RegisterEffectTypes();
        ParticleSystem_Init();
        fx = CEffectSystem::CreateInstance();
        fx->Reset();
        return ParticleSystem_InitRender();
    }
    // The frame's camera (identity unless a test places its own) and the
    // colour the frame is cleared to.
    M4D view, projection;
    uint32_t clearColour = 0xFF000000u;
    virtual void FrameCamera() { SetCameraMatrices(view, projection); }
    // One frame of dt: the effects stepped, then the model pass of the
    // particles drawn over the clear colour under the frame's camera and
    // presented.
    void Frame(float dt) {
        fx->UpdateAll(dt);
        ASSERT_TRUE(cache->BeginScene());
        RenderCore_BeginFrame();
        FrameCamera();
        SetWorldIdentity();
        cache->RestoreBackBuffer();
        ASSERT_TRUE(ClearViewport(nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clearColour, 1, 0));
        cache->SetCullMode(1);
        ParticleSystem_SetFrameTime(dt);
        ParticleSystem_BeginFrame();
        ParticleSystem_SyncUpdate();
        ParticleSystem_WaitWorker();
        ParticleSystem_RenderPass(PSI::PARTICLE_PASS_MODELS);
        ParticleSystem_EndFrame();
        cache->EndScene();
        device->Present();
    }
    // What a test made between the effect system's end and the particles'.
    virtual void ReleaseScene() {}
    void TearDown() override {
        if (fx)
            CEffectSystem::DestroyInstance();
        ReleaseScene();
        ParticleSystem_CleanUpRender();
        ParticleSystem_CleanUp();
        XML::FlushXmlFileCache();
        UnmountPacks();
        SetDebugSink(nullptr, nullptr);
        GetParticleVars() = ParticleVars();
        SetCameraMatrices(M4D(), M4D());
        RenderCoreTest::TearDown();
    }
};
