// The render item: one sprite whose texture, blend mode, scale, pivot,
// colour and shader filter scripts set. With a shader filter it shows the
// game frame captured when the front-end menu opened, fading as the menu
// slides. Also the two operations that keep that captured frame over a
// device reset.
#pragma once

#include "hud/core/ScorerItem.h"

#include <cstdint>
#include <string>

class CRenderTarget;
class IDirect3DTexture9;
class CSprite2D;

class cRenderScorer : public cScorerItem {
public:
    cRenderScorer();
    ~cRenderScorer() override;

    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int layer) override;
    bool VectorProperty(const char* name, bool set, float* x, float* y, float* z, float* w) override;

    CSprite2D* GetSprite() const { return m_sprite; }

    bool FixPosition = false;
    uint8_t BlendingMode = 3;
    std::string File;
    // The blend mode the current sprite was loaded with.
    uint8_t LoadedMode = 3;

private:
    void LoadSprite(const char* file);
    CSprite2D* m_sprite = nullptr;
};

// The front-end menu's transition value (0..1): 0 at rest; otherwise
// r = remaining / rate, taken as 1 - r while the rate is negative, squared.
float MenuTransitionValue(float slideRate, float slideTimeLeft);

// Copies the captured frame (target 11) into the saved system-memory
// texture, made on first use; nothing while the device is lost.
void SaveMenuBackground();
void SaveMenuBackgroundFrom(CRenderTarget* captured);
// Copies the saved texture back into target; nothing while the device is
// lost or without a saved texture or target.
void RestoreMenuBackground(CRenderTarget* target);
// The saved copy (null before the first save) and its release.

IDirect3DTexture9* GetSavedMenuBackground();
void ReleaseSavedMenuBackground();
