// The render benchmarks' offscreen device: 1280 x 720 through the Direct3D 9
// layer on OpenGL (EGL surfaceless; Mesa's software rasteriser where no GPU
// is there), with the shader device and the render-state cache set up, run
// from the scratch folder with the engine's shader sources copied in.
#pragma once

#include "DataCopy.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/ShaderProgram.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/GLDevice.h"

#include <cstdio>
#include <string>
#include <unistd.h>

// Null where no OpenGL context starts.
inline IDirect3DDevice9* MakeOffscreenDevice() {
    IDirect3D9* d3d = nullptr;
    if (!InstallGLBackend(nullptr) || Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d) != D3D_OK || !d3d)
        return nullptr;
    D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = 1280;
    pp.BackBufferHeight = 720;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = 1;
    pp.EnableAutoDepthStencil = 1;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    IDirect3DDevice9* device = nullptr;
    if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device) != 0)
        return nullptr;
    std::printf("device: %s\n", GLContextDescription());
    SetShaderDevice(device);
    g_pRenderStateCache = new CRenderStateCache(device);
    g_pRenderStateCache->Reset(true);
    return device;
}

// Drops the device's state, the materials and the render-state cache, once
// the particle runtime is cleaned up.
inline void ReleaseOffscreenDevice() {
    ResetDeviceState();
    GetGlobalMaterialList().DeleteAll();
    delete g_pRenderStateCache;
    g_pRenderStateCache = nullptr;
}

// Works in the scratch folder from here on, with bmp/vsh of the sample data
// folder `data` (ending in '/') copied in; `back` receives the folder to
// return to.
inline bool EnterScratchWithShaders(const std::string& data, std::string* back) {
    const std::string& folder = ScratchFolder();
    char old[4096];
    if (folder.empty() || !getcwd(old, sizeof(old)) || chdir(folder.c_str()) != 0)
        return false;
    *back = old;
    return CopyInto(data + "bmp/vsh", "bmp/vsh");
}
