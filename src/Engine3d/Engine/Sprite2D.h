// Sprites: the 2D pictures HUD items, menus and loading screens hold.
//
// A sprite keeps its own placement, scale, rotation, colour, orientation,
// mirroring, filter mask and frame, and copies them into its draw record
// each time it is drawn; the record and its material do the drawing. Frames
// index the texture's frame table (built from the picture's index bitmap);
// frame 0 is the sprite's own texture rectangle.
#pragma once

#include "Engine3d/Render/Grafico2D.h"
#include "Global/Math/Vector.h"

#include <cstdint>
#include <string>

class CMultiSprite;

enum SpriteFilter : uint32_t {
    SPR2D_FILTER_BLUR = 1,
    SPR2D_FILTER_GLOW = 2,
    SPR2D_FILTER_ALPHALUMINANCE = 4,
    SPR2D_FILTER_DESATURATE = 8,
};

enum SpriteFlags : uint32_t {
    SPR2D_UNIT_SIZE = 0x4,
    SPR2D_CENTRED = 0x8,
    SPR2D_ZMASK = 0x1000,
    SPR2D_HALF_SIZE = 0x10000,
    SPR2D_FULL_SIZE = 0x20000,
    SPR2D_NO_ASPECT = 0x80000,
};

enum { BLENDMODE_ADD_ONE = 1 };

// Blend value pairs of the draw modes 0..6 (shared with the particles).
extern const int SpriteBlendPairs[7][2];

// The draw-record load options a sprite's flags ask for.
uint32_t SpriteLoadOptions(uint32_t flags);

class CSprite2D {
public:
    CSprite2D();
    CSprite2D(const char* texture, uint32_t flags);
    CSprite2D(const char* texture, const char* secondTexture, uint32_t flags);
    CSprite2D(const char* texture, const char* secondTexture, int drawMode, uint32_t flags);
    CSprite2D(const CSprite2D& other, int drawMode, uint32_t flags);
    ~CSprite2D();
    CSprite2D& operator=(const CSprite2D&) = delete;

    void Reset();
    void Init(const char* texture, const char* secondTexture, int drawMode, uint32_t flags);
    void Init(const char* texture, uint32_t flags) { Init(texture, nullptr, 3, flags); }
    void Init(const char* texture, const char* secondTexture, uint32_t flags) {
        Init(texture, secondTexture, 3, flags);
    }
    void Init(const Draw2DRecord& other, int drawMode, uint32_t flags);

    // kind 0: one quad; 4, 5, 6: the vertices as a list, strip or fan.
    void Draw(const V3D* points, const float* uvs, const uint32_t* colours, int vertexCount, int kind);
    void DrawCurrent() { Draw(nullptr, nullptr, nullptr, 0, 0); }
    void DrawAt(float px, float py);
    void DrawAtScaled(float px, float py, float scale, float rotation);
    void DrawFrameAt(int frameNumber, float px, float py);
    void DrawFrameEx(int frameNumber, float px, float py, int orient, int mirrorBits);

    int GetFrameCount();
    bool GetFrameRect(int frameNumber, int* width, int* height);
    bool GetFrameUV(int frameNumber, float topLeft[2], float bottomRight[2]);

    Draw2DRecord* GetRecord() const { return record; }
    // The texture's frame table (built on first use), or null.
    const CMultiSprite* GetFrameTable();

    static int LiveCount();

    float x, y;
    float pivotX, pivotY;
    float scaleX, scaleY;
    float angle;
    uint8_t aspectCorrection;
    uint8_t unitSize;
    float sizeX, sizeY;
    float leftU, topV, rightU, bottomV;
    uint32_t colour;
    uint8_t orientation;
    int mirror;
    uint32_t filterMask;
    Draw2DRecord* record;
    int frame;

private:
    void CopyToRecord();
    bool TextureSize(int* w, int* h) const;

    // The last frame table found and the picture name and table generation it
    // was found under: a draw compares the name instead of looking it up.
    const CMultiSprite* m_table = nullptr;
    std::string m_tableName;
    unsigned m_tableGeneration = ~0u;
};

// The frame table of a picture, built on first use and kept by name.
const CMultiSprite* GetTextureFrameTable(const char* picture);
void FreeTextureFrameTables();
// Changes each time the tables are freed: a table found earlier is gone then.
unsigned TextureFrameTableGeneration();
