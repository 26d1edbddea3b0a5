// Fixture of the render-core tests: a device with a D24S8 depth buffer
// (recording, or OpenGL on EGL when asked), the state cache over it, the
// sample shader sources copied into the scratch data root, and a clean
// tear-down of whatever the test restored.
#pragma once

#include "Engine3d/Render/Grafico2D.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Engine3d/Render/Screen2D.h"
#include "RenderDataKit.h"

#include <cstdlib>

struct RenderCoreTest : RenderDataTest {
    CRenderStateCache* cache = nullptr;
    bool restored = false;

    void SetUp() override {
        RenderDataTest::SetUp();
        std::string cmd = "mkdir -p bmp && cp -r '" + SourceData() + "bmp/vsh' bmp/";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        GetRenderFrameVars() = RenderFrameVars();
        GetRenderCoreVars() = RenderCoreVars();
    }
    void TearDown() override {
        if (restored)
            ResetDeviceState();
        delete g_pRenderFrame;
        FreeGrafico2DShaders();
        FreeFixedPrograms();
        ReleaseSharedVertexBuffers();
        GetGlobalMaterialList().DeleteAll();
        g_pCurrentRenderTarget = g_pLastRenderTarget = nullptr;
        delete cache;
        cache = nullptr;
        // A later test in the process starts from the settings a fresh one has.
        GetRenderFrameVars() = RenderFrameVars();
        GetRenderCoreVars() = RenderCoreVars();
        SetVirtualScreenSize(800, 600);
        RenderDataTest::TearDown();
    }
    void MakeDevice(uint32_t w, uint32_t h) {
        D3DPRESENT_PARAMETERS pp;
        pp.BackBufferWidth = width = w;
        pp.BackBufferHeight = height = h;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.Windowed = 1;
        pp.EnableAutoDepthStencil = 1;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
                  D3D_OK);
        SetShaderDevice(device);
        cache = new CRenderStateCache(device);
        g_pRenderStateCache = cache;
        cache->Reset(true);
    }
    void UseRecording(uint32_t w = 640, uint32_t h = 480) {
        InstallRecordingBackend(MakeStandardRecordingSystem());
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        MakeDevice(w, h);
    }
    bool UseGL(uint32_t w, uint32_t h) {
        if (!InstallGLBackend(nullptr) || Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d) != D3D_OK)
            return false;
        MakeDevice(w, h);
        return device != nullptr;
    }
    void Restore() {
        RenderCore_RestoreDeviceObjects();
        restored = true;
    }
    RecordingDeviceControl* Control() { return GetRecordingControl(device); }
};
