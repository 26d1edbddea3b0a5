// The installed backend and the two creation calls.
#include "platform/d3d9/Direct3D.h"

#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <vector>

namespace {

// Keeps the one installed backend, makes Direct3D objects through its create function, and
// separately encodes pictures as BMP files. Both creation calls read this global, so they fail
// until a backend with a create function is set. The BMP writer builds the whole file in memory
// with the little-endian helpers, then writes it in one go.
Direct3DBackend g_backend;

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

} // namespace

void SetDirect3DBackend(const Direct3DBackend& backend) {
    g_backend = backend;
}

const Direct3DBackend& GetDirect3DBackend() {
    return g_backend;
}

IDirect3D9* Direct3DCreate9(uint32_t sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION || !g_backend.create)
        return nullptr;
    return g_backend.create(false);
}

HRESULT Direct3DCreate9Ex(uint32_t sdkVersion, IDirect3D9Ex** out) {
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (sdkVersion != D3D_SDK_VERSION || !g_backend.create)
        return D3DERR_NOTAVAILABLE;
    *out = g_backend.create(true);
    return *out ? D3D_OK : D3DERR_NOTAVAILABLE;
}

bool WriteBmpFile(const char* path, uint32_t width, uint32_t height, const uint32_t* pixels) {
    if (!path || !*path || !pixels || width == 0 || height == 0 || width > 16384 || height > 16384) {
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : screenshot not written (no picture or no path)\n");
        return false;
    }
    // BMP rows are padded to a multiple of four bytes: width 5 gives 15 bytes of pixels and a
    // rowBytes of 16. With both sides capped at 16384, the file size still fits in 32 bits.
    uint32_t rowBytes = (width * 3 + 3) & ~3u;
    std::vector<uint8_t> out;
    out.reserve(54 + size_t(rowBytes) * height);
    out.push_back('B');
    out.push_back('M');
    PutU32(out, 54 + rowBytes * height);
    PutU32(out, 0);
    PutU32(out, 54);
    PutU32(out, 40);
    PutU32(out, width);
    PutU32(out, height); // positive: rows bottom first
    PutU16(out, 1);
    PutU16(out, 24);
    PutU32(out, 0);
    PutU32(out, rowBytes * height);
    PutU32(out, 2835);
    PutU32(out, 2835);
    PutU32(out, 0);
    PutU32(out, 0);
    for (uint32_t row = height; row-- > 0;) {
        size_t start = out.size();
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t p = pixels[size_t(row) * width + x];
            // The low byte of A8R8G8B8 is blue, so this gives the blue, green, red order of the
            // format; alpha is dropped.
            out.push_back(uint8_t(p));
            out.push_back(uint8_t(p >> 8));
            out.push_back(uint8_t(p >> 16));
        }
        out.resize(start + rowBytes, 0);
    }
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : screenshot \"%s\" cannot be written\n", path);
        return false;
    }
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose comes first in the expression so the file is closed even after a short write;
    // buffered data may also fail only here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : screenshot \"%s\" cannot be written\n", path);
    return ok;
}
