/*
 * Runs two emitters whose Update leaves the particles where they are and only refreshes the
 * bounds, when asked and when there are any. The static one adds seed copies and XML to that. The
 * corona does its work in SubmitToRender: it projects the placement's origin, reads a pending
 * query result, issues the next test and writes one alpha into its particles before the renderer
 * draws them. OcclusionScreenSize ties these steps together, as the size of the tested square, the
 * base of the pixel share and the width of the edge fade.
 */
#include "Fx/Engine/ParticleSystem/ParticleEmitterStatic.h"

#include "Engine3d/Render/GpuQuery.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace PS {

// Static ---------------------------------------------------------------------

CParticleEmitterStatic::CParticleEmitterStatic() : CParticleEmitter(PARTICLE_STATIC) {}

void CParticleEmitterStatic::Update(float, bool computeBounds, bool) {
    if (computeBounds && m_bounds)
        UpdateBounds();
}

void CParticleEmitterStatic::WriteXML(const char* name, XML::Writer& writer) {
    WriteElement(name, writer, true);
}

void CParticleEmitterStatic::ReadXML(XML::Element& element) {
    ReadElement(element, true);
}

// Without a seed the particle keeps what NewParticle gave it.
CParticle* CParticleEmitterStatic::AddParticle() {
    CParticle* p = NewParticle();
    if (p && m_seed)
        p->CopyFrom(*m_seed);
    return p;
}

// Corona ---------------------------------------------------------------------

CParticleEmitterCorona::CParticleEmitterCorona() : CParticleEmitter(PARTICLE_STATIC) {}

CParticleEmitterCorona::~CParticleEmitterCorona() {
    SetOcclusionQuery(false);
}

// The old query goes first in either case, so switching on twice replaces the query and loses its
// pending results.
void CParticleEmitterCorona::SetOcclusionQuery(bool on) {
    if (OcclusionQuery) {
        // The query was built by placement new in a MEM_ALLOC block, so the destructor is called
        // by hand before MemFree. The pointer is cleared because the allocation below may fail and
        // would leave it dangling.
        OcclusionQuery->~CGpuQuery();
        MemFree(OcclusionQuery);
        OcclusionQuery = nullptr;
    }
    if (!on)
        return;
    void* block = MEM_ALLOC(sizeof(CGpuQuery), MEMORY_TYPE_RenderResource);
    if (!block)
        return;
    OcclusionQuery = new (block) CGpuQuery;
    OcclusionQuery->Create(1);
}

void CParticleEmitterCorona::Update(float, bool computeBounds, bool) {
    if (computeBounds && m_bounds)
        UpdateBounds();
}

float CParticleEmitterCorona::EdgeFade(float sx, float sy, float screenSize) {
    // A zero, negative or NaN size cannot be divided by, so the fade becomes a hard cut at -1 and
    // 1.
    if (!(screenSize > 0))
        return std::fabs(sx) <= 1 && std::fabs(sy) <= 1 ? 1.0f : 0.0f;
    // The axis that lies further out decides. With sx 1.05, sy 0 and size 0.1, out is 0.5 and the
    // fade 0.5; on screen both terms are at most 0 and the fade is 1.
    const float out = std::max((std::fabs(sx) - 1) / screenSize, (std::fabs(sy) - 1) / screenSize);
    return 1.0f - std::min(std::max(out, 0.0f), 1.0f);
}

// At 1920 x 1080 and size 0.1 the square covers 20736 pixels, so 5184 passed pixels give 0.25.
float CParticleEmitterCorona::VisibilityFromPixels(uint32_t pixels, float screenSize, uint32_t width, uint32_t height) {
    const float area = float(width) * float(height) * screenSize * screenSize;
    if (!(area > 0))
        return 1.0f;
    return std::min(std::max(float(pixels) / area, 0.0f), 1.0f);
}

bool CParticleEmitterCorona::ReadOcclusionResult(uint32_t* pixels) {
    // With nothing pending there is no result to wait for, as on the first submission.
    if (!OcclusionQuery || OcclusionQuery->GetPendingCount() <= 0)
        return false;
    return OcclusionQuery->GetResult(true, pixels);
}

// The quad is drawn with colour writes off, so it adds to the pixel count but leaves no mark on
// the picture.
void CParticleEmitterCorona::IssueOcclusionTest(const V3D& s) {
    CRenderStateCache* cache = g_pRenderStateCache;
    if (!OcclusionQuery || !cache)
        return;
    OcclusionQuery->Begin();
    cache->SetColorWriteMask(false, false, false, false);
    cache->SetAlphaBlendEnable(false);
    cache->SetZEnable(true);
    cache->SetZFunc(4);
    ParticleRender_DrawQuad(s.x, s.y, s.z, OcclusionScreenSize);
    // These are fixed values, not the ones found on entry, so whatever draws next starts from
    // them.
    cache->SetAlphaBlendEnable(true);
    cache->SetZEnable(true);
    cache->SetZFunc(8);
    cache->SetColorWriteMask(true, true, true, false);
    OcclusionQuery->End();
}

void CParticleEmitterCorona::SubmitToRender(float dt, CParticleRender* renderer, const M4D* placement) {
    if (!renderer || m_particles.Count() == 0)
        return;
    // This return comes before the query and the particle colours are touched.
    if (renderer->CanDefer()) {
        if (!m_deferLogged)
            DebugPrintf("PS: corona emitter not drawn by the deferrable renderer %s\n", renderer->GetTypeName());
        m_deferLogged = true;
        return;
    }
    V3D origin(0, 0, 0);
    if (placement)
        TransformCoordProjective(&origin, origin, *placement);
    V3D s;
    TransformCoordProjective(&s, origin, ParticleRender_Camera().viewProjection);
    // The flipped y matters to the test quad only; EdgeFade works on absolute values.
    s.y = -s.y;
    // Full visibility holds when there is no query, nothing is pending or the read fails.
    float v = 1.0f;
    if (OcclusionQuery) {
        uint32_t pixels = 0;
        // Reading before issuing means the value comes from an earlier submission, not from the
        // test started just below.
        if (ReadOcclusionResult(&pixels))
            v = VisibilityFromPixels(pixels, OcclusionScreenSize, FrameViewport.width, FrameViewport.height);
        IssueOcclusionTest(s);
    }
    // The smaller factor counts, not the product: Alpha 0.8, edge fade 0.5 and visibility 0.25
    // give 0.2.
    const float alpha = Alpha * std::min(EdgeFade(s.x, s.y, OcclusionScreenSize), v);
    for (PtrList::Node* n = m_particles.First(); n; n = n->next) {
        CParticle* p = static_cast<CParticle*>(n->value);
        const int t = p->GetType();
        // The range check guards the cast to CParticlePoint; particles of other types keep their
        // colour.
        if (t < PARTICLE_POINT || t > PARTICLE_LEAF)
            continue;
        CParticlePoint* q = static_cast<CParticlePoint*>(p);
        V4D c = q->GetColor();
        // The alpha is replaced, not scaled, so one stored in the particle itself does not last.
        c.w = alpha;
        q->SetColor(c);
    }
    renderer->Render(dt, m_particles, placement);
}

void CParticleEmitterCorona::WriteXML(const char* name, XML::Writer& writer) {
    WriteElement(name, writer, true);
}

void CParticleEmitterCorona::WriteAttributes(XML::Writer& writer) {
    writer.WriteAttributeBool("OcclusionQuery", OcclusionQuery != nullptr);
    writer.WriteAttributeFloat("OcclusionScreenSize", OcclusionScreenSize);
    writer.WriteAttributeFloat("Alpha", Alpha);
}

void CParticleEmitterCorona::ReadXML(XML::Element& element) {
    ReadElement(element, true);
}

// Reading rebuilds the query even if one exists. Missing attributes give no query, size 0 and
// Alpha 1.
void CParticleEmitterCorona::ReadAttributes(XML::Element& element) {
    SetOcclusionQuery(element.GetAttributeBool("OcclusionQuery", nullptr, false));
    OcclusionScreenSize = element.GetAttributeFloat("OcclusionScreenSize", nullptr, 0.0f);
    Alpha = element.GetAttributeFloat("Alpha", nullptr, 1.0f);
}

// An index outside 0 to 1 leaves both buffers as they were. Each buffer passed must hold
// kParameterNameSize characters.
void CParticleEmitterCorona::GetParameterInfo(int index, char* name, char* typeName) const {
    static const char* const kNames[2] = {"OcclusionScreenSize", "Alpha"};
    if (index < 0 || index >= 2)
        return;
    if (name)
        std::snprintf(name, PSI::IParticle::kParameterNameSize, "%s", kNames[index]);
    if (typeName)
        std::snprintf(typeName, PSI::IParticle::kParameterNameSize, "float");
}

// The value must point to a float, which memcpy reads at any alignment. Unknown names are ignored.
void CParticleEmitterCorona::SetParameter(const char* name, const void* value) {
    if (!name || !value)
        return;
    if (std::strcmp(name, "OcclusionScreenSize") == 0)
        std::memcpy(&OcclusionScreenSize, value, sizeof(float));
    else if (std::strcmp(name, "Alpha") == 0)
        std::memcpy(&Alpha, value, sizeof(float));
}

void CParticleEmitterCorona::GetParameter(const char* name, void* value) const {
    if (!name || !value)
        return;
    if (std::strcmp(name, "OcclusionScreenSize") == 0)
        std::memcpy(value, &OcclusionScreenSize, sizeof(float));
    else if (std::strcmp(name, "Alpha") == 0)
        std::memcpy(value, &Alpha, sizeof(float));
}

} // namespace PS
