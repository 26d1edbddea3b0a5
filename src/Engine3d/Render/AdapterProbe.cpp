// Adapter questions through the Direct3D object of the installed backend.
#include "Engine3d/Render/AdapterProbe.h"

#include "Engine3d/Render/EngineError.h"
#include "platform/d3d9/Direct3D.h"

#include <cctype>

namespace {

// Answers both adapter questions through a Direct3D object made for the call and released before
// returning. Output pointers may be null, and descriptions are cut to the caller's buffer and
// upper-cased.
void UpperCopy(const char* from, char* to, int size) {
    if (!to || size < 1)
        return;
    SafeSnprintf(to, size, "%s", from ? from : "");
    // toupper needs the unsigned cast, since a negative char is outside its valid range.
    for (char* p = to; *p; ++p)
        *p = char(std::toupper(static_cast<unsigned char>(*p)));
}

} // namespace

bool QueryDxgiAdapter(char* description, int size, uint32_t* dedicatedVideo, uint32_t* dedicatedSystem,
                      uint32_t* sharedSystem) {
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d)
        return false;
    D3DADAPTER_IDENTIFIER9 id;
    // A dedicated memory of zero is treated as unknown and fails the query before any output is
    // written.
    bool ok =
        d3d->GetAdapterCount() > 0 && SUCCEEDED(d3d->GetAdapterIdentifier(0, 0, &id)) && id.DedicatedVideoMemory > 0;
    d3d->Release();
    if (!ok)
        return false;
    UpperCopy(id.Description, description, size);
    // Millions of bytes, not MiB: 2147483648 bytes give 2147.
    if (dedicatedVideo)
        *dedicatedVideo = uint32_t(id.DedicatedVideoMemory / 1000000u);
    if (dedicatedSystem)
        *dedicatedSystem = 0;
    if (sharedSystem)
        *sharedSystem = 0;
    return true;
}

bool QueryD3D9Adapter(uint32_t* textureMiB, char* description, int size) {
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d)
        return false;
    bool created = false;
    if (d3d->GetAdapterCount() > 0) {
        D3DPRESENT_PARAMETERS pp;
        pp.Windowed = 1;
        pp.BackBufferWidth = 800;
        pp.BackBufferHeight = 600;
        pp.BackBufferFormat = D3DFMT_R5G6B5;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        // The device exists only to read its texture memory; the return value depends on its
        // creation alone.
        IDirect3DDevice9* device = nullptr;
        if (SUCCEEDED(
                d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device)) &&
            device) {
            created = true;
            // Shifting by 20 turns bytes into MiB, so 536870912 becomes 512.
            if (textureMiB)
                *textureMiB = device->GetAvailableTextureMem() >> 20;
            device->Release();
        }
        // Asked outside the device branch, so the description is filled even when no device could
        // be made.
        D3DADAPTER_IDENTIFIER9 id;
        if (SUCCEEDED(d3d->GetAdapterIdentifier(0, 0, &id)))
            UpperCopy(id.Description, description, size);
    }
    d3d->Release();
    return created;
}
