// Off-screen render targets: a texture of one of six formats, drawn into
// alone or with up to three more targets, with a depth attachment, or sharing
// the texture of another target.
//
// A target is activated before drawing and resolved when drawing into it is
// done; then its texture is read. g_pCurrentRenderTarget is the target
// activated last and not yet resolved (null while drawing goes to the back
// buffer); g_pLastRenderTarget is the target activated last, never cleared by
// resolving (the frame's final copy reads it). The stored sample kinds create
// no multisampled surface.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <cstdint>

enum RenderTargetFormat {
    RTF_NULL = 0,
    RTF_ARGB_8 = 1,
    RTF_ARGB_16F = 2,
    RTF_ARGB_32F = 3,
    RTF_R_32F = 4,
    RTF_D24S8 = 5,
    RTF_COUNT = 6
};

float GetFormatBytesPerPixel(uint32_t d3dFormat);

class CRenderTarget {
public:
    CRenderTarget() = default;
    ~CRenderTarget();
    CRenderTarget(const CRenderTarget&) = delete;
    CRenderTarget& operator=(const CRenderTarget&) = delete;

    bool Create(int format, uint32_t width, uint32_t height, bool useDepthBuffer, CRenderTarget* depthTarget, int hint,
                int sampleKind, CRenderTarget* splitFrom, int userValue);
    void Release();
    void Activate(bool attachMainDepth = false, CRenderTarget* t1 = nullptr, CRenderTarget* t2 = nullptr,
                  CRenderTarget* t3 = nullptr);
    bool Deactivate();
    void Resolve(bool clearTarget = false, bool clearDepth = false, int reserved = 0, CRenderTarget* t1 = nullptr,
                 CRenderTarget* t2 = nullptr, CRenderTarget* t3 = nullptr);
    IDirect3DTexture9* GetTexture() const { return m_texture; }
    IDirect3DSurface9* GetSurface() const { return m_surface; }
    void GetInfoText(char* buffer, int length) const;
    const char* GetFormatName() const;
    uint32_t GetFormatBytes() const;

    int GetFormat() const { return m_format; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    bool IsResolved() const { return m_resolved; }
    bool UsesDepthBuffer() const { return m_useDepthBuffer; }
    CRenderTarget* GetDepthTarget() const { return m_depthTarget; }
    int GetUserValue() const { return m_userValue; }
    int GetSampleKindA() const { return m_sampleKindA; }
    int GetSampleKindB() const { return m_sampleKindB; }

private:
    int m_format = RTF_NULL;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    bool m_resolved = true;
    bool m_useDepthBuffer = false;
    CRenderTarget* m_depthTarget = nullptr;
    int m_userValue = 0;
    int m_sampleKindA = 1;
    int m_sampleKindB = 1;
    IDirect3DTexture9* m_texture = nullptr;
    IDirect3DSurface9* m_surface = nullptr;
    float m_countedBytes = 0;
};

// Makes the texture of the oldest target not yet preloaded ready now (the
// device may leave a target's storage to its first use); false when none
// waits. Start-up calls it while its movie plays, so the first frame after
// the movie finds its targets ready.
bool PreLoadNextRenderTarget();

extern CRenderTarget* g_pCurrentRenderTarget;
extern CRenderTarget* g_pLastRenderTarget;

// A direct device call for code that binds surfaces itself (index 0..3).
void SetDeviceRenderTarget(int index, IDirect3DSurface9* surface);
