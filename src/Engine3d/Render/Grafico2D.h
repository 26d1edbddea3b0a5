// The 2D draw: draw records and the four 2D shaders.
//
// Everything the 2D layer draws ends as a Draw2DRecord drawn with one of four
// CGrafico2D_Shader kinds from the shader table: the default sprite shader
// with its sixteen filter variants, the video shader (YUV planes on samplers
// 1 to 4), the shader that draws render-frame target 11, and the font shader
// that renders text into an off-screen target and composes it back with
// colour, darkness, burn and shine. Consecutive quads with the same shader
// and material are collected into one vertex batch while batching is allowed.
#pragma once

#include "Engine3d/Render/ShaderProgram.h"
#include "Global/Math/Vector.h"

#include <cstdint>

class CMaterial;
class CRenderTarget;
class CTextureFrameAnim;
struct Draw2DRecord;

class CGrafico2D_Shader {
public:
    virtual ~CGrafico2D_Shader() = default;
    virtual bool Create() = 0;
    virtual bool Release() = 0;
    virtual bool Begin(CMaterial* material, Draw2DRecord* record) = 0;
    virtual bool End() = 0;
    virtual void Hook() {}
    virtual bool CanBatch(Draw2DRecord* record) = 0;
};

class CGrafico2D_Shader_Default : public CGrafico2D_Shader {
public:
    bool Create() override;
    bool Release() override;
    bool Begin(CMaterial* material, Draw2DRecord* record) override;
    bool End() override { return true; }
    bool CanBatch(Draw2DRecord* record) override;
    CShaderProgram* GetProgram(int filterMask) const;

private:
    friend class CGrafico2D_Shader_Bink;
    friend class CGrafico2D_Shader_Render;
    friend class CGrafico2D_Shader_Font;
    CShaderProgram* m_programs[16] = {};
    CShaderConstant m_levels[16], m_texMinMax[16], m_offsets[16], m_weights[16];
};

class CGrafico2D_Shader_Bink : public CGrafico2D_Shader {
public:
    bool Create() override;
    bool Release() override;
    bool Begin(CMaterial* material, Draw2DRecord* record) override;
    bool End() override;
    bool CanBatch(Draw2DRecord*) override { return false; }
    CShaderProgram* GetProgram(int index) const { return index >= 0 && index < 8 ? m_programs[index] : nullptr; }

private:
    CShaderProgram* m_programs[8] = {};
    CShaderConstant m_alpha[8], m_uvScale[8];
};

class CGrafico2D_Shader_Render : public CGrafico2D_Shader {
public:
    bool Create() override;
    bool Release() override;
    bool Begin(CMaterial* material, Draw2DRecord* record) override;
    bool End() override;
    bool CanBatch(Draw2DRecord*) override { return false; }

private:
    CShaderProgram* m_programs[2] = {};
    CShaderConstant m_levels[2], m_xAdjust[2];
};

class CGrafico2D_Shader_Font : public CGrafico2D_Shader {
public:
    enum Program { FONT_CLEAR, FONT_FILL, FONT_COPY, FONT_DARKNESS, FONT_BURN, FONT_SHINE, FONT_COUNT };
    bool Create() override;
    bool Release() override;
    bool Begin(CMaterial* material, Draw2DRecord* record) override;
    bool End() override;
    bool CanBatch(Draw2DRecord*) override { return false; }
    void SetRect(float x0, float y0, float x1, float y1);
    void Effect(int program, uint32_t colour, const float* offset, float amount, float margin);

private:
    CShaderProgram* m_programs[FONT_COUNT] = {};
    CShaderConstant m_levels[FONT_COUNT], m_rect[FONT_COUNT], m_color[FONT_COUNT], m_offsets[FONT_COUNT],
        m_weights[FONT_COUNT];
    CRenderTarget* m_previous = nullptr;
    // The frame's latest picture when the text began, which the passes after
    // the text (the final copy among them) read.
    CRenderTarget* m_previousLast = nullptr;
    CRenderTarget* m_target = nullptr;
    float m_rectValues[4] = {0, 0, 0, 0};
};

// What the 2D shaders need of modules built elsewhere; unset entries answer "none".
struct Grafico2DHooks {
    // The video frame: its texture rectangle (min u, min v, max u, max v) and
    // flags; its planes are bound to samplers 1 to 4. False without a frame.
    bool (*getVideoFrame)(float rect[4], bool* second, bool* grayscale) = nullptr;
    void (*endVideoFrame)() = nullptr;
    // The off-screen text target (owned by the G-buffer effect) at the size
    // of the target the text is drawn over.
    CRenderTarget* (*textTarget)(uint32_t width, uint32_t height) = nullptr;
    // The font darkness settings: size scale, multiplier and deviation.
    float fontDarknessScale = 1, fontDarknessMult = 1, fontDarknessRHO = 1;
};
Grafico2DHooks& GetGrafico2DHooks();

void CreateGrafico2DShaders();
void FreeGrafico2DShaders();
void SetFontRect(const float topLeft[2], const float bottomRight[2]);
void Font2DCopy(uint32_t colour);
void Font2DDarkness(uint32_t colour, const float offset[2], float amount);
void Font2DBurn(const float offset[2], float amount);
void Font2DShine(float amount);

enum Draw2DLoadOptions : uint32_t {
    D2D_FLAG128 = 0x4,
    D2D_ZWRITE = 0x8,
    D2D_ZLESS = 0x10,
    D2D_TILING = 0x20,
    D2D_FETCH_IMAGE = 0x40,
    D2D_ALPHA_TEST = 0x80,
    D2D_PRIVATE = 0x100,
    D2D_REPREPARE = 0x200,
    D2D_FILTER = 0x400,
    D2D_VIDEO = 0x800,
    D2D_RENDER_TARGET = 0x1000,
    D2D_PRIVATE_RESIDENT = 0x2000,
};

// One drawable quad or primitive list of the 2D layer.
struct Draw2DRecord {
    float x = 0, y = 0;
    float pivotX = 0, pivotY = 0;
    float scaleX = 1, scaleY = 1;
    float sizeX = 1, sizeY = 1;
    float angle = 0;
    uint8_t aspectCorrection = 1;
    uint8_t absoluteSize = 0;
    uint8_t privateMaterial = 0;
    uint8_t orientation = 0;
    float leftU = 0, topV = 0, rightU = 1, bottomV = 1;
    uint32_t colour = 0x00FFFFFF;
    uint32_t filterMask = 0;
    CMaterial* material = nullptr;
    CTextureFrameAnim* animation = nullptr;
    int32_t shaderIndex = 0;

    void Init();
    void InitWithMaterial(CMaterial* m);
    void Load(const char* textureName, const char* alphaName, int sourceBlend, int destinationBlend, int opacity,
              uint32_t options);
    void Load(const char* textureName, const char* alphaName, uint32_t options) {
        Load(textureName, alphaName, 4, 5, 0, options);
    }
    void Create(const char* textureName, const char* alphaName, uint32_t options) {
        Init();
        Load(textureName, alphaName, options);
    }
    void Release();
    // kind 0: the record as one quad; 1..4: a list of count (at most 64) vertices.
    void Draw(const V3D* points, const float* uvs, const uint32_t* colours, int count, int kind);
    void DrawQuad() { Draw(nullptr, nullptr, nullptr, 0, 0); }
};

constexpr int kMax2DListVertices = 64;
// Which texture corner each quad corner takes, per orientation.
extern const uint8_t kOrientationCorners[4][4];
