// The sprite item: one 2D picture (a whole texture or one frame of a sheet)
// at the item's position, with a drop shadow, a glow, a vertical bob, a blink,
// fades and a packed colour. The bar, button, mission, animated-sprite and
// gradient items derive from it and draw through its operations.
#pragma once

#include "Global/Math/Vector.h"
#include "Global/Name.h"
#include "hud/core/ScorerItem.h"

#include <cstdint>
#include <string>

class CSprite2D;

class cSpriteScorer : public cScorerItem {
public:
    cSpriteScorer();
    ~cSpriteScorer() override;

    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int layer) override;
    bool VectorProperty(const char* name, bool set, float* x, float* y, float* z, float* w) override;
    virtual void SetMultiSprite(bool on) { IsMultiSprite = on; }
    virtual void SetSpriteIndex(uint8_t index) { SpriteIndex = index; }
    // The current frame as a free-form shape about the item's X, Y (kind 6:
    // four points as one quad).
    virtual void DrawFramePrimitive(const V3D* points, const uint32_t* colours, int count, int kind);

    // A new sprite from the file: every sprite setting starts again.
    void LoadSprite(uint32_t flags, const char* file);
    void SetSpritePivot(float px, float py);
    void SetSpriteScale(float sx, float sy);
    void SetSpriteColor(uint32_t colour);
    void SetRotate(uint8_t quarterTurns) { Rotate = quarterTurns; }
    CSprite2D* GetSprite() const { return sprite; }

    float JumpFX = 0;
    uint8_t SubSprites = 1;
    uint8_t SpriteIndex = 1;
    uint8_t fadeOutFrame = 1;
    bool IsMultiSprite = false;
    bool HighRes = false;
    uint8_t BlendingMode = 3;
    uint8_t Rotate = 0;
    uint8_t Mirror = 0;
    bool Discardable = false;
    bool FixPosition = false;
    bool SkipRender = false;
    CSprite2D* sprite = nullptr;
    CName File;
    bool hasBlink = false;
    std::string BlinkFactorizer;
    sItemFade fade;
    float ShadowX = 0, ShadowY = 0;
    float ShadowZ = 0;
    float ShadowScaleX = 1, ShadowScaleY = 1;
    uint32_t GlowColor = 0;

protected:
    // A frame by the draw rule: with IsMultiSprite that frame turned and
    // mirrored (nothing for a frame outside the sheet), else the whole sprite.
    void DrawByFrameRule(CSprite2D* s, int frame, float x, float y);
    // Whether frame is one the sheet has (frame 0 is the whole texture).
    bool FrameInSheet(int frame);

private:
    // The sheet's frame count, looked up once per loaded sprite (-1: not yet).
    int m_frameCount = -1;
};

// Packs four script colour components (truncated toward zero) as 0xAARRGGBB.
uint32_t PackScorerColor(float r, float g, float b, float a);
