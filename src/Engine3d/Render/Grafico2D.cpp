// The four 2D shaders and the draw record.
//
// Positions are laid out on the virtual screen relative to its centre and
// mapped to the viewport (x corrected for the display's aspect); screen rows
// run downwards and the 2D vertex stages turn y over. Records whose material
// is a 2D material (flag 0x40) are drawn through their shader, others through
// the current render pipeline.
#include "Engine3d/Render/Grafico2D.h"

#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Engine3d/Render/Screen2D.h"
#include "Engine3d/Render/TextureFrameAnim.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <string>

// Corners are numbered with bit 0 for right and bit 1 for bottom. Row 1 puts texture corner 0 (top
// left) on quad corner 1 (top right), a clockwise quarter turn; row 2 is a half turn and row 3 a
// counter-clockwise quarter turn. Draw swaps width and height for the odd rows, so the two must
// stay in step.
const uint8_t kOrientationCorners[4][4] = {{0, 1, 2, 3}, {2, 0, 3, 1}, {3, 2, 1, 0}, {1, 3, 0, 2}};

namespace {

// Reads the global on each call and may give null, so the helpers here test the result before
// using it.
CRenderStateCache* Cache() {
    return g_pRenderStateCache;
}

// A filter mask beyond the sixteen programs is cut to its four bits.
int FilterIndex(const Draw2DRecord* record) {
    if (!record)
        return 0;
    // The mask indexes arrays of sixteen, so higher bits must go: 0x12 is logged and becomes 2,
    // the program built with FILTER_GLOW alone.
    if (record->filterMask > 15) {
        DebugPrintf("WARNING : 2D filter mask 0x%X beyond the 16 programs; using 0x%X\n", record->filterMask,
                    record->filterMask & 15);
    }
    return int(record->filterMask & 15);
}

// The caller owns the program and frees it through DeletePrograms. Empty defines are passed on as
// null. A null vs is used by the shaders that borrow the default shader's vertex stage.
CShaderProgram* MakeProgram(const char* name, const std::string& defines, const char* vs, const char* ps) {
    CShaderProgram* p = new CShaderProgram;
    p->CreateShader(name, defines.empty() ? nullptr : defines.c_str(), vs, ps, nullptr, nullptr);
    return p;
}

// A program still bound as either stage is unbound first, so the state cache is not left with a
// pointer to freed memory. The entries are nulled, which makes a second call do nothing.
void DeletePrograms(CShaderProgram** programs, int n) {
    for (int i = 0; i < n; ++i) {
        if (programs[i] && Cache() &&
            (Cache()->GetVertexProgram() == programs[i] || Cache()->GetPixelProgram() == programs[i]))
            Cache()->SetShaderProgram(nullptr, true, true);
        delete programs[i];
        programs[i] = nullptr;
    }
}

// The input is packed as alpha, red, green, blue from the top byte down, while the output order is
// red, green, blue, alpha: 0x80FF0000 gives 1, 0, 0 and about 0.502.
void ColourToFloats(uint32_t c, float out[4]) {
    out[0] = float((c >> 16) & 0xFF) / 255.0f;
    out[1] = float((c >> 8) & 0xFF) / 255.0f;
    out[2] = float(c & 0xFF) / 255.0f;
    out[3] = float((c >> 24) & 0xFF) / 255.0f;
}

// The unchecked cast relies on CreateGrafico2DShaders putting the default shader in slot 0; the
// result is null while the table is empty.
CGrafico2D_Shader_Default* DefaultShader() {
    return static_cast<CGrafico2D_Shader_Default*>(GetGrafico2DShader(0));
}

// The default shader's first program lends its vertex stage to the others.
void BindDefaultVertexStage() {
    CGrafico2D_Shader_Default* d = DefaultShader();
    if (d && d->GetProgram(0) && Cache())
        Cache()->SetShaderProgram(d->GetProgram(0), true, false);
}

// Replaces the pixel stage only, so a vertex stage bound just before by BindDefaultVertexStage
// stays in force.
void BindPixel(CShaderProgram* p) {
    if (p && Cache())
        Cache()->SetShaderProgram(p, false, true);
}

} // namespace

// One shared instance, built on first use, so other modules can fill in entries before the 2D
// shaders exist.
Grafico2DHooks& GetGrafico2DHooks() {
    static Grafico2DHooks hooks;
    return hooks;
}

// Default -------------------------------------------------------------------

bool CGrafico2D_Shader_Default::Create() {
    // The bit position in the filter mask selects the string, and each string carries its own
    // semicolon so that they can be joined: mask 5 gives FILTER_BLUR;FILTER_ALPHALUMINANCE;.
    static const char* const bits[4] = {"FILTER_BLUR;", "FILTER_GLOW;", "FILTER_ALPHALUMINANCE;", "FILTER_DESATURATE;"};
    for (int mask = 0; mask < 16; ++mask) {
        std::string defines;
        for (int b = 0; b < 4; ++b)
            if (mask & (1 << b))
                defines += bits[b];
        RenderMovieStep(false);
        m_programs[mask] = MakeProgram("Grafico2D/Default", defines, "MainVS", "MainPS");
        // The constant handles have to be fetched before ReleaseConstantTables. They are kept per
        // variant because each one is a separately built program.
        m_programs[mask]->GetPSConstant("Levels", &m_levels[mask]);
        m_programs[mask]->GetVSConstant("g_avTexMinMax", &m_texMinMax[mask]);
        m_programs[mask]->GetPSConstant("g_avSampleOffsets", &m_offsets[mask]);
        m_programs[mask]->GetPSConstant("g_avSampleWeights", &m_weights[mask]);
        m_programs[mask]->ReleaseConstantTables();
    }
    return true;
}

bool CGrafico2D_Shader_Default::Release() {
    DeletePrograms(m_programs, 16);
    return true;
}

CShaderProgram* CGrafico2D_Shader_Default::GetProgram(int filterMask) const {
    return m_programs[filterMask & 15];
}

// The filter mask selects a program per record, while a batch draws the vertices of many records
// together, so only unfiltered records may join one.
bool CGrafico2D_Shader_Default::CanBatch(Draw2DRecord* record) {
    return !record || record->filterMask == 0;
}

// Binds both stages of the chosen variant, then fills that variant's constants; the same index
// must be used for the program and for its handles.
bool CGrafico2D_Shader_Default::Begin(CMaterial* material, Draw2DRecord* record) {
    ApplyMaterialStates(material);
    int index = FilterIndex(record);
    if (m_programs[index] && Cache())
        Cache()->SetShaderProgram(m_programs[index], true, true);
    // Flag 0x20000 is the one Draw2DRecord::Load sets for a nonzero opacity, so a record loaded
    // with opacity 0 sends 0 here.
    float levels[4] = {material && (material->flags & 0x20000) ? 1.0f : 0.0f, 0, 0, 0};
    SetShaderConstantVector(m_levels[index], levels);
    if (record) {
        float rect[4] = {record->leftU, record->topV, record->rightU, record->bottomV};
        SetShaderConstantVector(m_texMinMax[index], rect);
    }
    // The 25-entry table is computed only for variants in which both sample constants were found,
    // which spares the plain sprites the work.
    if (m_offsets[index].stage && m_weights[index].stage) {
        int w = 1, h = 1;
        CMapaMat* map = material ? material->maps[MAT_SLOT_DIFFUSE] : nullptr;
        // A failed or partial size query may leave either value unusable, so both go back to 1
        // together before the table is computed from them.
        if (!map || !map->GetSize(&w, &h) || w <= 0 || h <= 0)
            w = h = 1;
        float offsets[25 * 4], weights[25 * 4];
        ComputeGaussianTable(25, float(w), float(h), offsets, weights, 1, 0.5f);
        SetShaderConstantVectors(m_offsets[index], offsets, 25);
        SetShaderConstantVectors(m_weights[index], weights, 25);
    }
    return true;
}

// Video -----------------------------------------------------------------------

bool CGrafico2D_Shader_Bink::Create() {
    // The index bits are 4 for MASK, 2 for FILTER and 1 for GRAYSCALE. Begin builds its index from
    // the same bits, so a change here needs the same change there.
    for (int i = 0; i < 8; ++i) {
        std::string defines;
        if (i & 4)
            defines += "MASK;";
        if (i & 2)
            defines += "FILTER;";
        if (i & 1)
            defines += "GRAYSCALE;";
        RenderMovieStep(false);
        m_programs[i] = MakeProgram("Grafico2D/Bink", defines, nullptr, "MainPS");
        m_programs[i]->GetPSConstant("Alpha", &m_alpha[i]);
        m_programs[i]->GetPSConstant("UVScale", &m_uvScale[i]);
        m_programs[i]->ReleaseConstantTables();
    }
    return true;
}

bool CGrafico2D_Shader_Bink::Release() {
    DeletePrograms(m_programs, 8);
    return true;
}

bool CGrafico2D_Shader_Bink::Begin(CMaterial* material, Draw2DRecord* record) {
    ApplyMaterialTexture(material);
    float rect[4] = {0, 0, 1, 1};
    bool second = false, gray = false;
    Grafico2DHooks& h = GetGrafico2DHooks();
    // Without a frame there is nothing to draw. Draw then skips the primitives but still calls
    // End, so endVideoFrame also runs after a refusal.
    if (!h.getVideoFrame || !h.getVideoFrame(rect, &second, &gray))
        return false;
    CRenderStateCache* c = Cache();
    if (!c)
        return false;
    c->SetZEnable(false);
    c->SetZWriteEnable(false);
    c->SetCullMode(0);
    // Alpha writes stay off while the video is drawn, and End turns them on again.
    c->SetColorWriteMask(true, true, true, false);
    c->SetAlphaBlendEnable(record != nullptr);
    if (record)
        c->SetBlendFunc(4, 5);
    BindDefaultVertexStage();
    // A filtered record over a grayscale frame gives 4 + 2 + 1 = 7; a call without a record can
    // only reach 0 or 1, the unmasked variants.
    int index = (record ? 4 : 0) + (record && record->filterMask ? 2 : 0) + (gray ? 1 : 0);
    BindPixel(m_programs[index]);
    float alpha[4] = {1, 1, 1, 1};
    SetShaderConstantVector(m_alpha[index], alpha);
    // The extent of the frame's rectangle within its texture: a rectangle from 0, 0 to 0.5, 1
    // gives a scale of 0.5, 1.
    float scale[4] = {rect[2] - rect[0], rect[3] - rect[1], 0, 0};
    SetShaderConstantVector(m_uvScale[index], scale);
    return true;
}

bool CGrafico2D_Shader_Bink::End() {
    if (GetGrafico2DHooks().endVideoFrame)
        GetGrafico2DHooks().endVideoFrame();
    if (Cache()) {
        // These are the samplers the video hook binds its planes to; clearing them keeps later
        // draws from holding on to the frame's textures.
        for (int s = 1; s <= 4; ++s)
            Cache()->SetTexture(s, nullptr);
        Cache()->SetColorWriteMask(true, true, true, true);
    }
    return true;
}

// Render target ---------------------------------------------------------------

bool CGrafico2D_Shader_Render::Create() {
    for (int i = 0; i < 2; ++i) {
        m_programs[i] = MakeProgram("Grafico2D/Render", i ? "FILTER;" : "", nullptr, "MainPS");
        m_programs[i]->GetPSConstant("Levels", &m_levels[i]);
        m_programs[i]->GetPSConstant("xAdjust", &m_xAdjust[i]);
        m_programs[i]->ReleaseConstantTables();
    }
    return true;
}

bool CGrafico2D_Shader_Render::Release() {
    DeletePrograms(m_programs, 2);
    return true;
}

bool CGrafico2D_Shader_Render::Begin(CMaterial* material, Draw2DRecord* record) {
    ApplyMaterialStates(material);
    BindDefaultVertexStage();
    // Any nonzero mask selects the single FILTER variant; the individual filter bits make no
    // difference to this shader.
    int index = record && record->filterMask ? 1 : 0;
    BindPixel(m_programs[index]);
    float levels[4] = {material && (material->flags & 0x20000) ? 1.0f : 0.0f, 0, 0, 0};
    SetShaderConstantVector(m_levels[index], levels);
    if (index == 1) {
        const RenderVars& rv = GetRenderVars();
        // With a physical aspect of 16:9 and a camera aspect of 4:3, r is about 1.333 and the pair
        // sent is about -0.167 and 1.333. As offset plus scale it keeps 0.5 fixed, so the
        // adjustment is centred. A camera aspect of zero or less falls back to r = 1, giving 0 and
        // 1, which changes nothing.
        float r = rv.CameraAspectRatio > 0 ? rv.PhysicalAspectRatio / rv.CameraAspectRatio : 1;
        float adjust[4] = {0.5f - r / 2, r, 0, 0};
        SetShaderConstantVector(m_xAdjust[index], adjust);
    }
    // A missing frame or target binds null, so sampler 1 does not keep an earlier texture.
    CRenderTarget* t = g_pRenderFrame ? g_pRenderFrame->GetTarget(11) : nullptr;
    if (Cache())
        Cache()->SetTexture(1, t ? t->GetTexture() : nullptr);
    return true;
}

// Takes the target off the sampler so that it is not still bound as a texture when a later pass
// renders into it.
bool CGrafico2D_Shader_Render::End() {
    if (Cache())
        Cache()->SetTexture(1, nullptr);
    return true;
}

// Font ------------------------------------------------------------------------

bool CGrafico2D_Shader_Font::Create() {
    // The strings are indexed by the Program enum and must keep its order, since Begin and Effect
    // choose programs by those names.
    static const char* const defines[FONT_COUNT] = {"CLEAR;", "FILL;", "COPY;", "DARKNESS;", "BURN;", "SHINE;"};
    for (int i = 0; i < FONT_COUNT; ++i) {
        m_programs[i] = MakeProgram("Grafico2D/Font", defines[i], nullptr, "MainPS");
        m_programs[i]->GetPSConstant("Levels", &m_levels[i]);
        m_programs[i]->GetPSConstant("Rect", &m_rect[i]);
        m_programs[i]->GetPSConstant("Color", &m_color[i]);
        m_programs[i]->GetPSConstant("g_avSampleOffsets", &m_offsets[i]);
        m_programs[i]->GetPSConstant("g_avSampleWeights", &m_weights[i]);
        m_programs[i]->ReleaseConstantTables();
    }
    return true;
}

bool CGrafico2D_Shader_Font::Release() {
    DeletePrograms(m_programs, FONT_COUNT);
    return true;
}

// The rectangle is kept until the next call and is read by Begin, for the clear, and by each
// Effect, for its quad. It therefore has to be set before the text is drawn and left alone until
// the last effect of that text.
void CGrafico2D_Shader_Font::SetRect(float x0, float y0, float x1, float y1) {
    m_rectValues[0] = x0;
    m_rectValues[1] = y0;
    m_rectValues[2] = x1;
    m_rectValues[3] = y1;
}

namespace {
// The text target matching the target the text is drawn over (the back
// buffer when none is bound).
CRenderTarget* TextTargetOverCurrent() {
    // The size comes from the target bound at the time of the call, so Begin must ask before it
    // switches targets. Effect asks again after End has switched back, and so requests the same
    // size as long as the text went over the same target.
    const Grafico2DHooks& h = GetGrafico2DHooks();
    CRenderStateCache* c = Cache();
    if (!h.textTarget || !c)
        return nullptr;
    const uint32_t w = g_pCurrentRenderTarget ? g_pCurrentRenderTarget->GetWidth() : c->GetBackBufferWidth();
    const uint32_t hgt = g_pCurrentRenderTarget ? g_pCurrentRenderTarget->GetHeight() : c->GetBackBufferHeight();
    return h.textTarget(w, hgt);
}
} // namespace

// Redirects drawing into the text target: it remembers the current targets, clears the text area
// there and leaves the FILL program bound for the glyphs that Draw sends next. End undoes the
// redirection, and the Effect passes then compose the result.
bool CGrafico2D_Shader_Font::Begin(CMaterial* material, Draw2DRecord*) {
    CRenderTarget* target = TextTargetOverCurrent();
    CRenderStateCache* c = Cache();
    if (!target || !c || !g_pRenderFrame)
        return false;
    bool reopen = IsVertexBatchOpen();
    // Vertices already collected belong to the old target, so they are flushed before the switch.
    EndVertexBatch();
    m_previous = g_pCurrentRenderTarget;
    m_previousLast = g_pLastRenderTarget;
    if (m_previous)
        m_previous->Deactivate();
    m_target = target;
    target->Activate();
    c->SetZEnable(false);
    c->SetAlphaBlendEnable(false);
    c->SetColorWriteMask(true, true, true, true);
    BindDefaultVertexStage();
    BindPixel(m_programs[FONT_CLEAR]);
    // The clear reaches 0.075 beyond the text rectangle, the largest margin any effect reads (burn
    // and shine). A text from x 0.2 to 0.6 is cleared from 0.125 to 0.675. If an effect's margin
    // grew past this value, leftovers of earlier text would show at the edges.
    const float g = 0.075f;
    g_pRenderFrame->DrawScreenQuad(m_rectValues[0] - g, m_rectValues[1] - g, m_rectValues[2] + g, m_rectValues[3] + g,
                                   0, 0, 1, 1, false, 0);
    // Applied only after the clear quad, which needs blending off and all channels writable; the
    // material may set both otherwise.
    ApplyMaterialStates(material);
    BindPixel(m_programs[FONT_FILL]);
    (void)reopen;
    return true;
}

// Pending glyphs are flushed while the text target is still active, and it is resolved before the
// old target returns. After a refused Begin the saved pointers are all null, so nothing but the
// flush happens.
bool CGrafico2D_Shader_Font::End() {
    EndVertexBatch();
    if (m_target)
        m_target->Resolve();
    // Text begun over the back buffer goes back to it.
    if (m_previous)
        m_previous->Activate();
    else if (m_target && Cache())
        Cache()->RestoreBackBuffer();
    // The text target is no picture of the frame: the frame's latest stays
    // what it was, or the final copy would put the bare glyphs on screen.
    if (m_target)
        g_pLastRenderTarget = m_previousLast;
    m_target = m_previous = m_previousLast = nullptr;
    return true;
}

// Draws one composing pass: the text target is read through sampler 1 and blended over the current
// target with the chosen program. Several passes can follow one text, because the text target is
// only read here.
void CGrafico2D_Shader_Font::Effect(int program, uint32_t colour, const float* offset, float amount, float margin) {
    CRenderTarget* target = TextTargetOverCurrent();
    CRenderStateCache* c = Cache();
    if (!target || !c || !g_pRenderFrame)
        return;
    bool reopen = IsVertexBatchOpen();
    // The open batch is flushed first, so sprites queued before the text land beneath this pass
    // and are not drawn with its states.
    EndVertexBatch();
    BindDefaultVertexStage();
    c->SetTexture(1, target->GetTexture());
    c->SetSamplerAddress(1, 3, 3, 2);
    c->SetSamplerFilter(1, 2, 0, 1);
    BindPixel(m_programs[program]);
    c->SetAlphaBlendEnable(true);
    if (program == FONT_BURN || program == FONT_SHINE)
        c->SetBlendFunc(4, 1);
    else
        c->SetBlendFunc(4, 5);
    float col[4];
    ColourToFloats(colour, col);
    SetShaderConstantVector(m_color[program], col);
    SetShaderConstantVector(m_rect[program], m_rectValues);
    // The offset travels in the first two components and the amount in the fourth; a null offset,
    // as copy and shine pass, means no shift.
    float levels[4] = {offset ? offset[0] : 0, offset ? offset[1] : 0, 0, amount};
    SetShaderConstantVector(m_levels[program], levels);
    if (program == FONT_DARKNESS && m_offsets[program].stage && m_weights[program].stage) {
        const Grafico2DHooks& h = GetGrafico2DHooks();
        // The darkness blur is sized from the text target multiplied by the hook's scale, so its
        // spread follows the settings and not the material's texture.
        float offsets[25 * 4], weights[25 * 4];
        ComputeGaussianTable(25, float(target->GetWidth()) * h.fontDarknessScale,
                             float(target->GetHeight()) * h.fontDarknessScale, offsets, weights, h.fontDarknessMult,
                             h.fontDarknessRHO);
        SetShaderConstantVectors(m_offsets[program], offsets, 25);
        SetShaderConstantVectors(m_weights[program], weights, 25);
    }
    // The text target covers the screen the text was drawn over: the quad
    // reads it where it lies.
    const float x0 = m_rectValues[0] - margin, y0 = m_rectValues[1] - margin;
    const float x1 = m_rectValues[2] + margin, y1 = m_rectValues[3] + margin;
    // Position and texture rectangle are the same numbers, so the margin widens both and the
    // glyphs are neither moved nor stretched.
    g_pRenderFrame->DrawScreenQuad(x0, y0, x1, y1, x0, y0, x1, y1, false, colour);
    // The next text renders into this same target, so it must not stay bound as a texture.
    c->SetTexture(1, nullptr);
    c->SetBlendFunc(4, 5);
    // Resumes the batch that was flushed above with its recorded material and shader, because the
    // batch state still describes it as open and Draw relies on that.
    if (reopen) {
        Batch2DState& b = Get2DBatchState();
        BeginVertexBatch(b.material, b.shader);
    }
}

namespace {
// Depends on slot 3 holding the font shader; the Font2D functions and SetFontRect do nothing while
// it is empty.
CGrafico2D_Shader_Font* FontShader() {
    return static_cast<CGrafico2D_Shader_Font*>(GetGrafico2DShader(3));
}
} // namespace

void CreateGrafico2DShaders() {
    FreeGrafico2DShaders();
    // The slot numbers are what Draw2DRecord::shaderIndex stores, and Load assigns 1 and 2 by
    // number, so the order is fixed.
    SetGrafico2DShader(0, new CGrafico2D_Shader_Default);
    SetGrafico2DShader(1, new CGrafico2D_Shader_Bink);
    SetGrafico2DShader(2, new CGrafico2D_Shader_Render);
    SetGrafico2DShader(3, new CGrafico2D_Shader_Font);
    for (int i = 0; i < 4; ++i)
        GetGrafico2DShader(i)->Create();
}

void FreeGrafico2DShaders() {
    // The batch state holds raw pointers to a shader and a material, so it is reset before the
    // shaders it may name are deleted.
    Get2DBatchState() = Batch2DState();
    for (int i = 0; i < 4; ++i) {
        if (CGrafico2D_Shader* s = GetGrafico2DShader(i)) {
            s->Release();
            delete s;
        }
        SetGrafico2DShader(i, nullptr);
    }
}

void SetFontRect(const float topLeft[2], const float bottomRight[2]) {
    if (CGrafico2D_Shader_Font* f = FontShader())
        f->SetRect(topLeft[0], topLeft[1], bottomRight[0], bottomRight[1]);
}

// Copy uses no margin, since this pass passes neither an offset nor an amount that would carry it
// outside the rectangle.
void Font2DCopy(uint32_t colour) {
    if (CGrafico2D_Shader_Font* f = FontShader())
        f->Effect(CGrafico2D_Shader_Font::FONT_COPY, colour, nullptr, 0, 0);
}

// The 0.01 margin leaves room for the shifted, blurred edge and stays well inside the border that
// Begin clears.
void Font2DDarkness(uint32_t colour, const float offset[2], float amount) {
    if (CGrafico2D_Shader_Font* f = FontShader())
        f->Effect(CGrafico2D_Shader_Font::FONT_DARKNESS, colour, offset, amount, 0.01f);
}

void Font2DBurn(const float offset[2], float amount) {
    if (CGrafico2D_Shader_Font* f = FontShader())
        f->Effect(CGrafico2D_Shader_Font::FONT_BURN, 0, offset, amount, 0.075f);
}

void Font2DShine(float amount) {
    if (CGrafico2D_Shader_Font* f = FontShader())
        f->Effect(CGrafico2D_Shader_Font::FONT_SHINE, 0, nullptr, amount, 0.075f);
}

// Draw records ----------------------------------------------------------------

void Draw2DRecord::Init() {
    *this = Draw2DRecord();
}

// Init overwrites the pointers without releasing them, so a record that holds a material needs
// Release first. The added reference is dropped by Release, which does not delete the material
// because privateMaterial is 0 here.
void Draw2DRecord::InitWithMaterial(CMaterial* m) {
    Init();
    material = m;
    if (m)
        ++m->refCount;
}

// Fills a template material from the options and lets CreateMaterial turn it into the real one.
// Only the shader index is taken from the record as it was; placement, colour and texture
// rectangle are left untouched.
void Draw2DRecord::Load(const char* textureName, const char* alphaName, int sourceBlend, int destinationBlend,
                        int opacity, uint32_t options) {
    CMaterial templ;
    templ.SetName(textureName);
    CMapaMat* map = templ.SetTexture(MAT_SLOT_DIFFUSE, textureName);
    if (alphaName && *alphaName)
        templ.SetTexture(MAT_SLOT_OPACITY, alphaName);
    templ.srcBlend = sourceBlend;
    templ.dstBlend = destinationBlend;
    templ.diffuse[3] = uint8_t(opacity);
    // Flag 0x40 is what makes Draw use the record's 2D shader and allows batching; without it the
    // material would go through ApplyMaterial.
    templ.flags = (options & D2D_ALPHA_TEST) ? 0x60 : 0x40;
    if (opacity)
        templ.flags |= 0x20000;
    templ.qualityClass = 8;
    templ.poolKey = 0;
    templ.reprepare = 0;
    cGvar* preload = FindGvar("PreloadMode");
    // The type is checked before the cast because a variable of that name could hold another kind
    // of value; a missing or non-integer one counts as off.
    templ.keep = preload && preload->GetType() == GVAR_TYPE_INT && static_cast<cIGvar*>(preload)->GetValue() != 0;
    templ.depthWrite = (options & D2D_ZWRITE) ? 1 : 0;
    templ.depthFunc = (options & D2D_ZLESS) ? 2 : 8;
    if (map) {
        map->filter = (options & D2D_FILTER) ? 1 : 0;
        if (!(options & D2D_TILING))
            map->tiling = 0;
        map->flag128 = (options & D2D_FLAG128) ? 1 : 0;
    }
    // Only an index of 0 is replaced, so a shader chosen by the caller wins. With both options
    // set, video takes the slot and the render target test no longer matches.
    if (shaderIndex == 0 && (options & D2D_VIDEO))
        shaderIndex = 1;
    if (shaderIndex == 0 && (options & D2D_RENDER_TARGET))
        shaderIndex = 2;
    privateMaterial = 0;
    if (options & D2D_PRIVATE) {
        templ.flags |= 8;
        privateMaterial = 1;
    }
    if (options & D2D_REPREPARE)
        templ.reprepare = 1;
    // Has to come after the preload and reprepare settings, because it overrides both: keep goes
    // back to 0 even when PreloadMode is on.
    if (options & D2D_PRIVATE_RESIDENT) {
        templ.flags |= 0x100008;
        templ.poolKey = 1;
        templ.reprepare = 1;
        templ.keep = 0;
        privateMaterial = 1;
    }
    // The second argument is false for private materials, matching Release, which deletes those
    // and merely gives up its reference on the others.
    CMaterial* m = CreateMaterial(&templ, !privateMaterial);
    if (m)
        ++m->refCount;
    material = m;
    delete animation;
    animation = nullptr;
    CMapaMat* own = m ? m->maps[MAT_SLOT_DIFFUSE] : nullptr;
    if (own && own->animation) {
        // The record plays its own copy of the map's animation, so records that use the same
        // texture can each run from their own start.
        animation = new CTextureFrameAnim(own->animation);
        animation->Start();
    }
    if ((options & D2D_FETCH_IMAGE) && own)
        own->GetImage();
}

// The reference is dropped before a private material is deleted, and a shared one stays in the
// global list. Both pointers end null, so a repeated call does nothing.
void Draw2DRecord::Release() {
    delete animation;
    animation = nullptr;
    if (material) {
        --material->refCount;
        if (privateMaterial)
            GetGlobalMaterialList().Delete(material);
    }
    material = nullptr;
}

void Draw2DRecord::Draw(const V3D* points, const float* uvs, const uint32_t* colours, int count, int kind) {
    RenderCoreState& core = GetRenderCoreState();
    if (!core.draw2D || kind < 0 || kind > 4)
        return;
    if (kind != 0) {
        if (!points || count <= 0)
            return;
        // The vertex arrays below are fixed at 64 entries on the stack, so a longer list is
        // refused whole and not cut short.
        if (count > kMax2DListVertices) {
            DebugPrintf("WARNING : 2D primitive list of %d vertices refused (at most %d)\n", count, kMax2DListVertices);
            return;
        }
    }
    // The forced material replaces the record's own, which also lets a record without a material
    // draw while one is set.
    CMaterial* over = ForcedMaterial;
    CMaterial* mat = over ? over : material;
    if (!mat)
        return;
    CGrafico2D_Shader* shader = GetGrafico2DShader(shaderIndex >= 0 && shaderIndex < 4 ? shaderIndex : 0);
    // Only quads and kind 2 qualify, as the batch takes separate triangles. Animated records stay
    // out because their picture changes per record, and forced materials are drawn directly.
    bool batchable = (kind == 0 || kind == 2) && !animation && !over && Is2DBatchingAllowed() &&
                     HasSharedVertexBuffer() && (mat->flags & 0x40) && shader && shader->CanBatch(this);
    Batch2DState& b = Get2DBatchState();
    // Any change of state flushes what was collected, even when this draw will not be batched.
    // That keeps overlapping sprites in the order they were drawn.
    if (b.shader != shader || b.material != mat || b.overrideMaterial != over || b.batchable != batchable ||
        (batchable && !IsVertexBatchOpen())) {
        b.shader = shader;
        b.material = mat;
        b.overrideMaterial = over;
        b.batchable = batchable;
        EndVertexBatch();
        b.open = batchable && BeginVertexBatch(mat, shader);
    }
    CMapaMat* map = mat->maps[MAT_SLOT_DIFFUSE];
    CTextureFrameAnim* saved = nullptr;
    // The map may be shared, so the record's animation is lent to it only for the size query and
    // taken back before any return.
    if (animation && map) {
        saved = map->animation;
        map->animation = animation;
    }
    int tw = 1, th = 1;
    bool sized = absoluteSize || (map && map->GetSize(&tw, &th) && tw > 0 && th > 0);
    if (animation && map)
        map->animation = saved;
    if (!sized)
        return;
    if (absoluteSize)
        tw = th = 1;
    // A 256-texel texture at size 1 and scale 2 is 512 wide; a quad showing only u 0 to 0.5
    // shrinks to 256, so texels keep their size. The absolute value keeps a mirrored rectangle,
    // with rightU below leftU, from turning the width negative.
    float width = sizeX * scaleX * float(tw), height = sizeY * scaleY * float(th);
    if (kind == 0) {
        width *= std::fabs(rightU - leftU);
        height *= std::fabs(bottomV - topV);
    }
    if (orientation & 1) {
        float t = width;
        width = height;
        height = t;
    }
    int W = 640, H = 480;
    GetVirtualScreenSize(&W, &H);
    float A = aspectCorrection ? GetAspectCorrection(true) : 1.0f;
    D3DVIEWPORT9 vp;
    if (Cache())
        Cache()->GetViewport(&vp);
    float vw = vp.Width ? float(vp.Width) : 1, vh = vp.Height ? float(vp.Height) : 1;
    // With a 640-wide virtual screen and A = 1, x = 480 becomes 160 from the centre and then 0.5,
    // before the small viewport shift. The 2D transform runs in between, in centred virtual units,
    // so its rotation or scale acts about the screen centre before the aspect is applied.
    auto place = [&](V3D* p, int n) {
        for (int i = 0; i < n; ++i) {
            p[i].x += x - float(W) / 2;
            p[i].y += y - float(H) / 2;
        }
        if (Is2DTransformActive())
            Apply2DTransform(Get2DTransform(), p, n);
        for (int i = 0; i < n; ++i) {
            p[i].x = A * p[i].x * 2 / float(W) - 0.5f / vw;
            p[i].y = p[i].y * 2 / float(H) - 0.5f / vh;
        }
    };
    Vertex2D v[kMax2DListVertices];
    int n;
    if (kind == 0) {
        V3D c[4];
        for (int i = 0; i < 4; ++i) {
            // The pivot is a fraction of the size: 0.5 on a width of 100 puts the corners at -50
            // and 50, so x marks the middle. Rotation follows before placement and so turns about
            // the pivot, clockwise for positive angles because y runs down.
            c[i] = V3D(-pivotX * width + ((i & 1) ? width : 0), -pivotY * height + ((i & 2) ? height : 0), 0);
            if (angle != 0) {
                float cs = std::cos(angle), sn = std::sin(angle);
                c[i] = V3D(c[i].x * cs - c[i].y * sn, c[i].x * sn + c[i].y * cs, 0);
            }
        }
        place(c, 4);
        const float tu[4] = {leftU, rightU, leftU, rightU}, tv[4] = {topV, topV, bottomV, bottomV};
        for (int i = 0; i < 4; ++i) {
            int t = kOrientationCorners[orientation & 3][i];
            v[i] = Vertex2D{c[i].x, c[i].y, 0, colour, tu[t], tv[t]};
        }
        n = 4;
    } else {
        V3D p[kMax2DListVertices];
        // List points are fractions of the record's size, so 0 to 1 spans its width and height.
        // The record's angle is not applied to lists.
        for (int i = 0; i < count; ++i)
            p[i] = V3D(-pivotX * width + width * points[i].x, -pivotY * height + height * points[i].y, 0);
        place(p, count);
        for (int i = 0; i < count; ++i) {
            float u = uvs ? uvs[2 * i] : (p[i].x + 1) / 2;
            float vv = uvs ? uvs[2 * i + 1] : u;
            v[i] = Vertex2D{p[i].x, p[i].y, 0, colours ? colours[i] : colour, u, vv};
        }
        n = count;
    }
    if (batchable && b.open) {
        if (kind == 0) {
            // A batch needs separate triangles, so the four corners are written out as six
            // vertices, sharing the edge from corner 1 to corner 2.
            Vertex2D tris[6] = {v[0], v[1], v[2], v[1], v[3], v[2]};
            AddBatchTriangles(tris, 2);
        } else {
            AddBatchTriangles(v, uint32_t(PrimitiveCount(2, n)));
        }
        return;
    }
    // Reached by draws that cannot be batched and by those whose batch did not open.
    bool draw = true;
    bool viaShader = (mat->flags & 0x40) && shader;
    if (viaShader)
        draw = shader->Begin(mat, this);
    else
        ApplyMaterial(mat);
    if (draw) {
        if (kind == 0)
            DrawVertexPrimitives(3, v, 2);
        else
            DrawVertexPrimitives(uint32_t(kind), v, uint32_t(PrimitiveCount(kind, n)));
    }
    // End runs even when Begin returned false, so each shader's End has to cope with a Begin that
    // stopped early.
    if (viaShader)
        shader->End();
}
