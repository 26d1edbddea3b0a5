// The render item and the menu-background capture kept over a device reset.
#include "hud/items/RenderScorer.h"

#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Engine3d/Render/ShaderProgram.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "hud/core/Scorer.h"
#include "platform/d3d9/D3DX.h"

#include <strings.h>

namespace {

// Draws one sprite that scripts configure, and keeps a copy of a render target in a separate
// texture. Property calls write straight into the live sprite without testing for it, so the
// constructor loads a default one first. Loading a file replaces that sprite and its settings.
// Render then takes one of two paths by the sprite's filter mask: a fade tied to the menu, or a
// width fitted to the camera aspect. The save, restore and release functions all work on the one
// pointer that SavedTexture returns.
constexpr uint32_t kLoadFlags = 0x20 | 0x200000;
constexpr float kWide = 1.7777778f;

bool Is(const char* a, const char* b) {
    return !strcasecmp(a, b);
}

// Wraps instead of clamping: 256 becomes 0 and -1 becomes 255. NaN gives 0.
uint32_t Byte(float v) {
    return !(v == v) ? 0u : uint32_t(int(v)) & 0xFFu;
}

float CameraAspect() {
    // The type is checked before the cast; a missing or non-float variable falls back to 16:9.
    cGvar* g = FindGvar("CameraAspectRatio");
    return g && g->GetType() == GVAR_TYPE_FLOAT ? static_cast<cFGvar*>(g)->GetValue() : kWide;
}

bool DeviceLost() {
    const int* lost = GetD3DAppHost().isLostDevice;
    return lost && *lost != 0;
}

// Returns a reference so callers can create or clear the texture in place. The slot lives in the
// application object when there is one, otherwise in a local static.
IDirect3DTexture9*& SavedTexture() {
    static IDirect3DTexture9* own = nullptr;
    CD3DApplication* app = GetD3DApplication();
    return app ? app->m_pHudTexture : own;
}


// Level 0 of source into level 0 of destination, triangle filter.
bool CopyLevel0(IDirect3DTexture9* source, IDirect3DTexture9* destination) {
    if (!source || !destination)
        return false;
    IDirect3DSurface9* from = nullptr;
    IDirect3DSurface9* to = nullptr;
    bool ok = SUCCEEDED(source->GetSurfaceLevel(0, &from)) && SUCCEEDED(destination->GetSurfaceLevel(0, &to));
    // Render targets cannot be locked: the device copies those; else the
    // format-converting load.
    IDirect3DDevice9* device = ShaderDevice();
    // StretchRect needs both surfaces in the default pool, so copies to or from a system-memory
    // texture rely on the D3DX call. Null rectangles mean whole surfaces, scaled when their sizes
    // differ.
    ok = ok && ((device && SUCCEEDED(device->StretchRect(from, nullptr, to, nullptr, D3DTEXF_LINEAR))) ||
                SUCCEEDED(D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, nullptr,
                                                     D3DX_FILTER_TRIANGLE, 0)));
    // GetSurfaceLevel adds a reference. The null checks cover a failure after only one surface was
    // obtained.
    if (from)
        from->Release();
    if (to)
        to->Release();
    return ok;
}

} // namespace

float MenuTransitionValue(float rate, float remaining) {
    // Zero is handled first because it would be the divisor. Rate 0.5 with 0.25 remaining gives
    // 0.5, squared to 0.25.
    if (rate == 0)
        return 0.0f;
    float r = remaining / rate;
    if (rate < 0)
        r = 1.0f - r;
    // A remaining time past the slide would wrap the alpha byte.
    r = r < 0 ? 0.0f : r > 1 ? 1.0f : r;
    return r * r;
}

void SaveMenuBackground() {
    SaveMenuBackgroundFrom(g_pRenderFrame ? g_pRenderFrame->GetTarget(11) : nullptr);
}

void SaveMenuBackgroundFrom(CRenderTarget* t11) {
    if (DeviceLost())
        return;
    IDirect3DTexture9*& saved = SavedTexture();
    if (!saved) {
        IDirect3DDevice9* device = ShaderDevice();
        // System-memory textures survive a device reset, which default-pool render targets do not.
        if (!device ||
            FAILED(device->CreateTexture(1024, 1024, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &saved))) {
            saved = nullptr;
            DebugPrintf("WARNING: HUD: the menu background texture could not be made\n");
            return;
        }
    }
    // With a null target the texture is still created, but nothing is copied into it.
    if (t11)
        CopyLevel0(t11->GetTexture(), saved);
}

// Lends the pointer without adding a reference, so it is valid only until the release below.
IDirect3DTexture9* GetSavedMenuBackground() {
    return SavedTexture();
}

void ReleaseSavedMenuBackground() {
    IDirect3DTexture9*& saved = SavedTexture();
    if (saved)
        saved->Release();
    // Clearing the slot makes a repeated release harmless and lets the next save create a new
    // texture.
    saved = nullptr;
}

void RestoreMenuBackground(CRenderTarget* target) {
    IDirect3DTexture9* saved = SavedTexture();
    if (DeviceLost() || !saved || !target)
        return;
    CopyLevel0(saved, target->GetTexture());
}

cRenderScorer::cRenderScorer() {
    LoadSprite("2D/white.alpha.tga");
    x = 320;
    y = 240;
}

cRenderScorer::~cRenderScorer() {
    delete m_sprite;
}

// Scale, pivot and filter mask set on the old sprite are lost and the colour returns to white, so
// scripts should set File before those.
void cRenderScorer::LoadSprite(const char* file) {
    delete m_sprite;
    m_sprite = new CSprite2D(file, nullptr, BlendingMode, kLoadFlags);
    LoadedMode = BlendingMode;
    m_sprite->colour = 0xFFFFFFFFu;
}

// The result tells which argument carries the value: 1 text, 2 number, 3 integer. It is 0 when a
// name handled here lacks its pointer. Names not handled here go to the base class.
int cRenderScorer::SetProperty(const char* p, bool set, const char** text, double* number, int* value) {
    if (!p)
        return 0;
    auto num = [&](float& field) {
        if (!number)
            return 0;
        if (set)
            field = float(*number);
        else
            *number = field;
        return 2;
    };
    auto flag = [&](auto& field) {
        if (!value)
            return 0;
        if (set)
            field = *value != 0;
        else
            *value = field ? 1 : 0;
        return 3;
    };
    if (Is(p, "FixPosition"))
        return flag(FixPosition);
    if (Is(p, "ScaleX"))
        return num(m_sprite->scaleX);
    if (Is(p, "ScaleY"))
        return num(m_sprite->scaleY);
    if (Is(p, "PivotX"))
        return num(m_sprite->pivotX);
    if (Is(p, "PivotY"))
        return num(m_sprite->pivotY);
    if (Is(p, "WideScale"))
        return flag(m_sprite->aspectCorrection);
    if (Is(p, "Unit"))
        return flag(m_sprite->unitSize);
    if (Is(p, "BlendingMode")) {
        if (!value)
            return 0;
        // Only stored here; the sprite takes the new mode at the next File assignment.
        if (set)
            BlendingMode = uint8_t(*value);
        else
            *value = 0;
        return 3;
    }
    if (Is(p, "ShaderFilterMask")) {
        if (!value)
            return 0;
        if (set)
            m_sprite->filterMask = uint32_t(*value);
        else
            *value = int(m_sprite->filterMask);
        return 3;
    }
    if (Is(p, "File")) {
        if (!text)
            return 0;
        if (set) {
            File = *text ? *text : "";
            LoadSprite(File.c_str());
        } else {
            *text = File.c_str();
        }
        return 1;
    }
    return cScorerItem::SetProperty(p, set, text, number, value);
}

bool cRenderScorer::VectorProperty(const char* p, bool set, float* vx, float* vy, float* vz, float* vw) {
    if (p && Is(p, "Color") && vx && vy && vz && vw) {
        uint32_t& c = m_sprite->colour;
        if (set) {
            // Components run 0 to 255 in the order red, green, blue, alpha, packed with alpha on
            // top. 255, 128, 0, 255 becomes 0xFFFF8000.
            c = Byte(*vw) << 24 | Byte(*vx) << 16 | Byte(*vy) << 8 | Byte(*vz);
        } else {
            *vx = float((c >> 16) & 0xFF);
            *vy = float((c >> 8) & 0xFF);
            *vz = float(c & 0xFF);
            *vw = float(c >> 24);
        }
        return true;
    }
    auto pair = [&](float& a, float& b) {
        if (!vx || !vy)
            return false;
        if (set) {
            a = *vx;
            b = *vy;
        } else {
            *vx = a;
            *vy = b;
        }
        return true;
    };
    if (p && Is(p, "Pivot"))
        return pair(m_sprite->pivotX, m_sprite->pivotY);
    if (p && Is(p, "Scale"))
        return pair(m_sprite->scaleX, m_sprite->scaleY);
    return cScorerItem::VectorProperty(p, set, vx, vy, vz, vw);
}

void cRenderScorer::Render(int) {
    float px = x, py = y;
    // Moves the draw point by the pivot's share of the item size: pivot 0.5 and width 100 add 50
    // to x.
    if (FixPosition) {
        px += m_sprite->pivotX * w;
        py += m_sprite->pivotY * h;
    }
    if (m_sprite->filterMask != 0) {
        sHudMenuState menu;
        uint32_t alpha = 0;
        // If the menu state cannot be read, alpha stays 0 and the sprite is fully transparent. At
        // rest the transition is 0 and alpha is 255; a transition of 0.25 gives 191.
        if (ReadHudMenu(&menu))
            alpha = uint32_t(int(255.0f * (1.0f - MenuTransitionValue(menu.slideRate, menu.slideTimeLeft)))) & 0xFFu;
        m_sprite->colour = (m_sprite->colour & 0x00FFFFFFu) | alpha << 24;
    } else {
        float captured = EngineAppState().captureCameraAspect;
        if (captured <= 0)
            captured = kWide;
        // Overwrites any scripted ScaleX each frame. A 16:9 capture under a 4:3 camera gives a
        // width of about 853.
        m_sprite->scaleX = captured / CameraAspect() * 640.0f;
    }
    m_sprite->DrawAt(px, py);
}
