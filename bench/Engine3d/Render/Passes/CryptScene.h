// The sample crypt in the engine as the program loads it, for the render
// pass benchmarks: a copy of the sample data, the program's texture,
// material and vertex hooks and its render passes, its own settings, OpenGL
// on EGL (surfaceless) at 1280 x 720, and the crypt's level loaded through
// the engine's level loader (its world meshes, materials, lights and
// camera). A few game frames place the camera, the sectors seen and the
// lights before a pass is timed on its own.
#pragma once

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/ListaVert/VertexFormat.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Engine/MaterialTextureWiring.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/WorldMesh.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/Passes/RenderPasses.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Global/ConfigFile.h"
#include "platform/d3d9/Direct3D.h"

#include "DataCopy.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

constexpr int kCryptWidth = 1280, kCryptHeight = 720;

enum class CryptStart { kLoaded, kNoOpenGL, kFailed };

// Game frames, the GPU done after the last.
inline void CryptFrames(int count) {
    for (int i = 0; i < count; ++i) {
        GetRenderVars().R_DrawFrame = 1;
        GetMotorApp()->RenderFrame();
    }
    if (g_pRenderStateCache)
        g_pRenderStateCache->WaitForGpu();
}

// Set `settings` changes the program's settings before the device starts
// (a pass's switch, the G-buffer off). kNoOpenGL: nothing to measure here.
inline CryptStart StartCrypt(void (*settings)() = nullptr) {
    static char s_old[4096];
    const std::string data = CopySampleData(SampleDataFolder(std::string(ENGINE_SOURCE_DIR) + "/data"));
    if (data.empty() || !getcwd(s_old, sizeof(s_old)) || chdir(data.c_str()) != 0)
        return CryptStart::kFailed;
    std::atexit([] {
        if (chdir(s_old) != 0)
            std::fprintf(stderr, "cannot return to %s\n", s_old);
    });
    MountGamePacks("", "");
    setenv("DUSKMIRE_RENDER", "gl", 1);
    InstallTextureImageDecoder();
    InstallMaterialTextureHooks();
    InstallVertexDeclarations();
    InstallRenderPasses();
    RenderVars& rv = GetRenderVars();
    rv.FullScreen = 0;
    rv.WindowWidth = kCryptWidth;
    rv.WindowHeight = kCryptHeight;
    PresentPacing() = false; // the frame alone, not the present's spacing
    SetEmbeddedGvars();      // the program's own settings
    if (settings)
        settings();
    if (!InitEngine3D() || !g_pRenderStateCache || GetDirect3DBackend().kind != RENDER_BACKEND_GL) {
        std::printf("no OpenGL context through EGL; nothing measured\n");
        CloseEngine3D();
        return CryptStart::kNoOpenGL;
    }
    SetMapPath("Levels/Crypt");
    if (!LevelInitEngine3D(false)) {
        std::printf("the sample crypt did not load\n");
        CloseEngine3D();
        return CryptStart::kFailed;
    }
    std::printf("device: %s, back buffer %u x %u, the sample crypt\n", GetMotorApp()->DeviceStats(),
                g_pRenderStateCache->GetBackBufferWidth(), g_pRenderStateCache->GetBackBufferHeight());
    CryptFrames(3); // first-use programs and state variants, outside the timing
    return CryptStart::kLoaded;
}

inline void StopCrypt() {
    LevelEndEngine3D();
    CloseEngine3D();
    UnmountPacks();
}

// Makes the frame again with or without the G-buffer (a device reset, as the
// console's "reset3d" after changing RT_GBuffer), then settles it.
inline bool UseGBuffer(bool on) {
    const bool made = g_pRenderFrame && g_pRenderFrame->GetEffect(23 + RT::RENDEREFFECT_GBUFFER);
    if (made == on && GetRenderPipelineVars().RT_GBuffer == (on ? 1 : 0))
        return true;
    GetRenderPipelineVars().RT_GBuffer = on ? 1 : 0;
    ResetEngine3D_All();
    CryptFrames(3);
    return (g_pRenderFrame && g_pRenderFrame->GetEffect(23 + RT::RENDEREFFECT_GBUFFER)) == on;
}

// The view, projection and frustum of the level's camera, as the game frame
// sets them before its passes (a side of a benchmark starts from them).
inline void UseCryptCamera() {
    CModelCamera* camera = GetRenderCamera();
    SetCamera(camera ? camera->GetCamera() : nullptr);
}

// The crypt's light whose node is `name`, null when it has none.
inline CLuz* CryptLight(const char* name) {
    for (int i = 0; i < GetActiveLightCount(); ++i) {
        CLuz* l = GetActiveLight(i);
        if (l && l->node && l->node->GetName() && std::strcmp(l->node->GetName(), name) == 0)
            return l;
    }
    return nullptr;
}

// The world meshes the last world draw kept; empty without a world.
inline std::vector<CWorldMesh*> LastDrawnWorldMeshes() {
    CWorldMeshSet* set = GetCurrentWorldMeshes();
    return set ? set->lastDrawn : std::vector<CWorldMesh*>();
}

// Draws the meshes in the current pass, all with `forced` when set (one plain
// material: one program, no pictures).
inline void DrawWorldMeshes(const std::vector<CWorldMesh*>& meshes, CMaterial* forced = nullptr) {
    ForcedMaterial = forced;
    RenderPipelineMatCache().valid = false;
    if (forced && g_pRenderStateCache)
        g_pRenderStateCache->SetTexture(0, nullptr);
    for (CWorldMesh* m : meshes)
        m->mesh->Render(nullptr);
    FlushQueuedDraws();
    ForcedMaterial = nullptr;
    RenderPipelineMatCache().valid = false;
}

// What one run of a benchmark's side drew (the run also warms the side up):
// the device's counters from the side's own BeginScene.
struct DrawCounts {
    uint32_t draws = 0, triangles = 0;
};
inline DrawCounts CountsOf(void (*side)()) {
    side();
    return DrawCounts{RenderStats().drawCalls, RenderStats().triangles};
}
