/*
 * Lights the scene from particles and composes the frame's blob and reduction effects. The
 * lighting renderer moves one shared light from particle to particle and draws a light pass for
 * each, so its fields must be set and updated before every pass. The blob and reduction renderers
 * do their work here in End: if their target was begun, they look up the effect in the render
 * frame, compose it and then forget the begun state. The other methods load, save, edit and clone
 * the settings.
 */
#include "Fx/Engine/ParticleSystem/ParticleRenderFrame.h"

#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/Passes/LightPasses.h"
#include "Engine3d/Render/Passes/MotionEffects.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderFields.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlValueFormat.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"
#include "Global/Math/VectorInline.h"

#include <cmath>
#include <cstring>

namespace PS {

namespace {

// Running total of light passes; it is only ever increased, so a count per frame needs the
// difference of two readings.
int g_lightPasses = 0;

// The frame's effect slots of the blob and reduction targets.
constexpr int kBlobsSlot = 41;
constexpr int kReductionSlot = 42;

// 0.5 becomes 128, as 127.5 is rounded away from zero. A NaN fails both comparisons and gives 0.
uint8_t ColourByte(float c) {
    // Colours outside 0..1 are held there before they become bytes.
    const float v = c > 1.0f ? 1.0f : c > 0.0f ? c : 0.0f;
    return uint8_t(std::lround(v * 255.0f));
}

// The table points into r and lives only for the call to f. Stencil belongs to the base and is
// reached through its accessor; the other rows are fields of this kind.
template <class R, class F> auto WithLightingRows(R& r, F f) {
    const RenderFieldRow rows[] = {
        {"ZBias", "float", &r.ZBias, sizeof(float)},
        {"Scale", "float", &r.Scale, sizeof(float)},
        {"LightDotAtt", "float", &r.LightDotAtt, sizeof(float)},
        {"LightAttStart", "float", &r.LightAttStart, sizeof(float)},
        {"Intensity", "float", &r.Intensity, sizeof(float)},
        {"Stencil", "PARTICLE_STENCIL_TYPE", &r.StencilField(), sizeof(int32_t)},
    };
    return f(rows, int(sizeof(rows) / sizeof(rows[0])));
}

// The present colour is the starting value for the parser, and a missing or empty attribute leaves
// it unchanged.
void ReadColour(const XML::Element& e, const char* name, float* out) {
    const char* text = e.GetAttribute(name, nullptr);
    if (!text || !*text)
        return;
    V4D v(out[0], out[1], out[2], out[3]);
    ParseV4D(&v, text);
    out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w;
}

void WriteColour(XML::Writer& w, const char* name, const float* c) {
    char text[XML_VALUE_TEXT_SIZE];
    FormatV4D(V4D(c[0], c[1], c[2], c[3]), text);
    w.WriteAttribute(name, text);
}

} // namespace

// ---- Lighting ------------------------------------------------------------------

int CParticleRenderLighting::LightPassesDrawn() {
    return g_lightPasses;
}

// Works out one particle's light without touching the shared one: the placed position, moved
// towards the camera by ZBias when that is enabled, then colour, strength and reach.
CParticleRenderLighting::ParticleLight CParticleRenderLighting::LightOf(const CParticlePoint& p,
                                                                        const M4D* placement) const {
    ParticleLight l{};
    V3D P = p.Position;
    if (placement)
        M4DTransformPoint(&P, P, *placement);
    if (GetParticleVars().ps_zbias && ZBias != 0)
        P = P + V3DNormalizedInline(ParticleRender_Camera().position - P) * ZBias;
    l.position = P;
    l.rgba[0] = ColourByte(p.Color.x);
    l.rgba[1] = ColourByte(p.Color.y);
    l.rgba[2] = ColourByte(p.Color.z);
    // The particle's alpha does not go into this byte; it scales the intensity instead.
    l.rgba[3] = 1;
    // Fading a particle dims its light: Intensity 2 with alpha 0.25 gives 0.5.
    l.intensity = Intensity * p.Color.w;
    // Size is treated as a diameter, so size 10 at scale 1 reaches 5 units.
    l.range = p.Size * Scale * 0.5f;
    return l;
}

// Draws immediately, one pass per particle, and writes no vertex runs. The shared light is left
// holding the last particle's values, so other users must set what they need.
void CParticleRenderLighting::Render(float, PtrList& particles, const M4D* placement) {
    CLuz* light = ParticleRender_SharedLight();
    CNodo3D* node = light ? light->node : nullptr;
    // Without the light or its node there is nothing to position, and no particle is drawn.
    if (!light || !node)
        return;
    // The light computes its matrices only while its first switch is on.
    if (!(light->enableBits & 0x1))
        light->SetEnabled(0x1, true);
    // The same for the whole list, so set once before the loop. This attStart is a different field
    // from attenuationStart, which is zeroed for each particle.
    light->attStart = LightAttStart;
    light->dotAtt = LightDotAtt;
    for (const PtrList::Node* n = m_reverse ? particles.Last() : particles.First(); n;
         n = m_reverse ? n->prev : n->next) {
        const CParticlePoint* p = dynamic_cast<const CParticlePoint*>(static_cast<const CParticle*>(n->value));
        // Particles not derived from CParticlePoint give no light.
        if (!p)
            continue;
        const ParticleLight l = LightOf(*p, placement);
        // Cleared first so that no rotation or scale from an earlier use of the node remains under
        // the new position.
        node->world.SetIdentity();
        node->world.SetTranslation(l.position);
        std::memcpy(light->colour.rgba, l.rgba, sizeof(l.rgba));
        light->colour.intensity = l.intensity;
        light->attenuationStart = 0;
        light->range = l.range;
        // Must follow the node's matrix, colour and range and come before the pass; otherwise the
        // pass would be drawn with matrices from the previous particle.
        light->Update(nullptr);
        RenderLightPass(kLightPassKind, light, m_stencil, nullptr, true);
        ++g_lightPasses;
    }
}

// Writes the type and the active switch itself instead of calling the base, matching the reader,
// which skips the base as well. The stencil is left out when it is 0.
void CParticleRenderLighting::WriteAttributes(XML::Writer& w) {
    w.WriteAttribute("Type", GetTypeName());
    w.WriteAttributeBool("Active", m_active);
    if (m_stencil != 0) {
        char text[kParticleNameSize];
        GetParticleStencilName(m_stencil, text);
        w.WriteAttribute("Stencil", text);
    }
    w.WriteAttributeFloat("ZBias", ZBias);
    w.WriteAttributeFloat("Scale", Scale);
    w.WriteAttributeFloat("LightDotAtt", LightDotAtt);
    w.WriteAttributeFloat("LightAttStart", LightAttStart);
    w.WriteAttributeFloat("Intensity", Intensity);
}

void CParticleRenderLighting::ReadAttributes(XML::Element& e) {
    // Pass, material and shader are not read: the lighting pass and the
    // plain material always.
    m_active = e.GetAttributeBool("Active", nullptr, true);
    m_stencil = ParseParticleStencil(e.GetAttribute("Stencil", ""));
    // Every absent number returns to its default, so nothing from an earlier read survives in
    // these fields.
    ZBias = e.GetAttributeFloat("ZBias", nullptr, 0.0f);
    Scale = e.GetAttributeFloat("Scale", nullptr, 1.0f);
    LightDotAtt = e.GetAttributeFloat("LightDotAtt", nullptr, 0.0f);
    LightAttStart = e.GetAttributeFloat("LightAttStart", nullptr, 0.0f);
    Intensity = e.GetAttributeFloat("Intensity", nullptr, 1.0f);
}

// The index goes straight to the table with no offset: the lighting kind shows only its own rows,
// and index 0 is ZBias.
void CParticleRenderLighting::GetPropertyInfo(int index, char* name, char* typeName) const {
    auto& self = const_cast<CParticleRenderLighting&>(*this);
    WithLightingRows(self, [&](const RenderFieldRow* rows, int count) {
        RenderFieldInfo(rows, count, index, name, typeName);
        return 0;
    });
}

// There is no fallback to the base; an unknown name or a null argument changes nothing.
void CParticleRenderLighting::SetProperty(const char* name, const void* value) {
    if (name && value)
        WithLightingRows(*this, [&](const RenderFieldRow* rows, int count) { return RenderFieldSet(rows, count, name, value); });
}

// For an unknown name the caller's value stays as it was, so it should be initialised beforehand.
void CParticleRenderLighting::GetProperty(const char* name, void* value) const {
    auto& self = const_cast<CParticleRenderLighting&>(*this);
    if (name && value)
        WithLightingRows(self, [&](const RenderFieldRow* rows, int count) { return RenderFieldGet(rows, count, name, value); });
}

// Creates the object directly instead of through the base's Clone, so each value to be carried
// over needs its own line here. The caller receives the new object.
CParticleRender* CParticleRenderLighting::Clone() const {
    CParticleRenderLighting* r = new CParticleRenderLighting;
    r->ZBias = ZBias;
    r->Scale = Scale;
    r->LightDotAtt = LightDotAtt;
    r->LightAttStart = LightAttStart;
    r->Intensity = Intensity;
    r->m_stencil = m_stencil;
    r->m_active = m_active;
    return r;
}

// ---- Blobs -----------------------------------------------------------------------

void CParticleRenderBlobs::End() {
    // With no blob target begun there is nothing to compose.
    if (!ParticleBlobsBegun())
        return;
    // Null without a render frame, and also when the slot holds an effect of another class.
    RT::CBlobs* blobs = g_pRenderFrame ? dynamic_cast<RT::CBlobs*>(g_pRenderFrame->GetEffect(kBlobsSlot)) : nullptr;
    CMaterial* m = GetMaterial();
    // The environment map comes from the renderer's material and is passed as null when there is
    // no material.
    CMapaMat* env = m ? m->maps[MAT_SLOT_ENV] : nullptr;
    if (blobs)
        blobs->Compose(DiffuseColor, EnvColor, env);
    // Reached even if the effect was not found, so a begun state is not carried into a later End.
    ParticleForgetBlobs();
}

void CParticleRenderBlobs::WriteAttributes(XML::Writer& w) {
    CParticleRender::WriteAttributes(w);
    WriteColour(w, "DiffuseColor", DiffuseColor);
    WriteColour(w, "EnvColor", EnvColor);
}

// Colours missing from the element keep their current values, as ReadColour leaves them alone.
void CParticleRenderBlobs::ReadAttributes(XML::Element& e) {
    CParticleRender::ReadAttributes(e);
    ReadColour(e, "DiffuseColor", DiffuseColor);
    ReadColour(e, "EnvColor", EnvColor);
}

void CParticleRenderBlobs::SetDiffuseColor(float r, float g, float b, float a) {
    DiffuseColor[0] = r, DiffuseColor[1] = g, DiffuseColor[2] = b, DiffuseColor[3] = a;
}
// All four pointers are written without a test, so each must be valid.
void CParticleRenderBlobs::GetDiffuseColor(float* r, float* g, float* b, float* a) const {
    *r = DiffuseColor[0], *g = DiffuseColor[1], *b = DiffuseColor[2], *a = DiffuseColor[3];
}
void CParticleRenderBlobs::SetEnvColor(float r, float g, float b, float a) {
    EnvColor[0] = r, EnvColor[1] = g, EnvColor[2] = b, EnvColor[3] = a;
}
void CParticleRenderBlobs::GetEnvColor(float* r, float* g, float* b, float* a) const {
    *r = EnvColor[0], *g = EnvColor[1], *b = EnvColor[2], *a = EnvColor[3];
}

CParticleRender* CParticleRenderBlobs::Clone() const {
    CParticleRenderBlobs* r = new CParticleRenderBlobs;
    r->m_active = m_active;
    return r;
}

// ---- Reduction -------------------------------------------------------------------

void CParticleRenderReduction::End() {
    // The same sequence as for the blobs: leave if nothing was begun, compose if the effect
    // exists, and forget in either case.
    if (!ParticleReductionBegun())
        return;
    // The cast guards against a slot that holds another kind of effect; composing is then skipped.
    RT::CReductionBuffer* reduction =
        g_pRenderFrame ? dynamic_cast<RT::CReductionBuffer*>(g_pRenderFrame->GetEffect(kReductionSlot)) : nullptr;
    if (reduction)
        reduction->Compose();
    ParticleForgetReduction();
}

void CParticleRenderReduction::ReadAttributes(XML::Element& e) {
    CParticleRender::ReadAttributes(e);
}

CParticleRender* CParticleRenderReduction::Clone() const {
    CParticleRenderReduction* r = new CParticleRenderReduction;
    r->m_active = m_active;
    return r;
}

} // namespace PS
