/*
 * Draws polygon particles, either as flat coloured fans or as glass shards, by measuring the whole
 * list first and writing it second. Render asks Count for the vertex and index totals, makes room
 * with RunFits, reserves the shared buffers, lets Fill write through the returned pointers, then
 * draws lines or triangles and commits. Count and Fill walk the list in the same order with the
 * same skip rule, so what is written matches what was reserved; a change to one needs the same
 * change in the other. Settings are saved as XML attributes and reached by name through small
 * field tables, with the base class handling the names they do not hold.
 */
#include "Fx/Engine/ParticleSystem/ParticleRenderPointList.h"

#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/RenderMath.h"
#include "Fx/Engine/ParticleSystem/ParticleElements.h"
#include "Fx/Engine/ParticleSystem/ParticlePointList.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderFields.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ParticleShader.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace PS {

namespace {

// The list in drawing order: from the last node back when reversed.
template <class F> void WalkList(PtrList& list, bool reverse, F f) {
    // The count is taken once and bounds the walk along with the null link, so f never runs for
    // more nodes than the list reported at the start.
    int left = list.Count();
    for (PtrList::Node* n = reverse ? list.Last() : list.First(); n && left > 0;
         n = reverse ? n->prev : n->next, --left)
        f(static_cast<CParticlePointList*>(n->value));
}

// Room for the whole run, flushing once when allowed.
bool RunFits(uint32_t vertices, uint32_t stride, uint32_t indices) {
    // The whole run is passed as one item, so a result of 1 is enough. The test is a lambda
    // because it has to be asked again after a flush.
    auto fits = [&] {
        return ParticleRender_ItemsThatFit(int(vertices), int(stride), int(indices)) >= 1;
    };
    if (fits())
        return true;
    // The flush is tried only after the first test fails. A run that still does not fit gives
    // false, and both Render methods then draw nothing.
    return ParticleRender_HandleOverflow() && fits();
}

V3D Sub(const V3D& a, const V3D& b) {
    return V3D(a.x - b.x, a.y - b.y, a.z - b.z);
}
V3D Add(const V3D& a, const V3D& b) {
    return V3D(a.x + b.x, a.y + b.y, a.z + b.z);
}
V3D Scaled(const V3D& a, float k) {
    return V3D(a.x * k, a.y * k, a.z * k);
}
V3D Cross(const V3D& a, const V3D& b) {
    return V3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
float Dot(const V3D& a, const V3D& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Unit length unless it has none (then as it is).
V3D Normalised(const V3D& v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l != 0 ? Scaled(v, 1.0f / l) : v;
}

// Writes all twelve fields of the vertex, with the three trailing floats set to zero, so no byte
// of the reserved slot keeps its earlier content.
void PutGlass(GlassVertex* out, const V3D& p, const V3D& n, uint32_t colour, float u, float v) {
    *out = GlassVertex{p.x, p.y, p.z, n.x, n.y, n.z, colour, u, v, {0, 0, 0}};
}

const CParticlePointList_Point* PointOf(const PtrList::Node* n) {
    return static_cast<const CParticlePointList_Point*>(n->value);
}

} // namespace

// Point list ------------------------------------------------------------------------

void CParticleRenderPointList::Count(PtrList& particles, bool wire, uint32_t* vertices, uint32_t* indices) const {
    *vertices = *indices = 0;
    // A strip of n points needs n vertices. Filled, it makes n - 2 triangles; in wire, n closed
    // edges of two indices. Five points give 5 vertices and 9 indices, or 10 indices in wire.
    WalkList(particles, m_reverse, [&](CParticlePointList* p) {
        const uint32_t n = uint32_t(p->GetPoints().Count());
        // Fewer than three points make no polygon. The test also protects n - 2, which is unsigned
        // and would wrap to a huge count for 0 or 1. Fill must skip the same strips.
        if (n < 3)
            return;
        *vertices += n;
        *indices += wire ? 2 * n : 3 * (n - 2);
    });
}

// The caller must have reserved the totals that Count gave for the same list and the same wire
// flag; no bounds are checked while writing.
void CParticleRenderPointList::Fill(PtrList& particles, const M4D* placement, bool wire, ParticleVertex* v,
                                    uint16_t* ip) const {
    // Position of the current strip's first vertex within the run. After a strip of 4 points the
    // next one starts at 4, and its first triangle is 4, 5, 6.
    uint32_t base = 0;
    WalkList(particles, m_reverse, [&](CParticlePointList* p) {
        const uint32_t n = uint32_t(p->GetPoints().Count());
        if (n < 3)
            return;
        // An endless strip scrolls by one whole texture (no division by its zero span).
        float scroll = 0;
        // The age as a share of the lifetime is added to u. Life 0.5 of LifeTime 2 shifts the
        // texture by 0.25.
        if (ScrollUV)
            scroll = p->LifeTime > 0 ? p->Life / p->LifeTime : 1.0f;
        // The colour is packed once, as the whole strip shares it.
        const float rgb[3] = {p->Color.x, p->Color.y, p->Color.z};
        const uint32_t colour = PackParticleColor(rgb, p->Color.w);
        uint32_t i = 0;
        // Stopping at n as well as at the end of the links keeps the loop within the vertices that
        // were counted for this strip.
        for (const PtrList::Node* q = p->GetPoints().First(); q && i < n; q = q->next, ++i) {
            const CParticlePointList_Point* point = PointOf(q);
            // A copy is transformed, so the particle's stored point stays as it was for the next
            // frame.
            V3D at = point->Position;
            if (placement)
                TransformCoordProjective(&at, at, *placement);
            *v++ = ParticleVertex(at, colour, point->u + scroll, point->v);
            // From the second point on, wire adds the edge back to the previous point. From the
            // third on, filled mode adds a triangle with the strip's first point: four points give
            // 0, 1, 2 and 0, 2, 3.
            if (wire && i >= 1) {
                *ip++ = uint16_t(base + i - 1);
                *ip++ = uint16_t(base + i);
            } else if (!wire && i >= 2) {
                *ip++ = uint16_t(base);
                *ip++ = uint16_t(base + i - 1);
                *ip++ = uint16_t(base + i);
            }
        }
        // The edge from the last point back to the first closes the outline and brings the indices
        // to the 2 * n that Count promised: four points give 0, 1, 1, 2, 2, 3, 3, 0.
        if (wire) {
            *ip++ = uint16_t(base + n - 1);
            *ip++ = uint16_t(base);
        }
        base += n;
    });
}

void CParticleRenderPointList::Render(float, PtrList& particles, const M4D* placement) {
    if (particles.Count() == 0)
        return;
    // Read once, so that the count, the indices and the draw call all agree on lines or triangles.
    const bool wire = GetParticleVars().ps_drawwire != 0;
    uint32_t vertices = 0, indices = 0;
    Count(particles, wire, &vertices, &indices);
    // Zero vertices means that every strip had fewer than three points, and then there is nothing
    // to reserve.
    if (vertices == 0 || !RunFits(vertices, sizeof(ParticleVertex), indices))
        return;
    void* vp = nullptr;
    uint16_t* ip = nullptr;
    if (!ParticleRender_Reserve(kParticleVertexFVF, sizeof(ParticleVertex), vertices, &vp, indices, &ip))
        return;
    // The pointers come from the reservation above, so filling has to follow it and come before
    // the draw call and the commit.
    Fill(particles, placement, wire, static_cast<ParticleVertex*>(vp), ip);
    if (wire)
        ParticleRender_DrawLines();
    else
        ParticleRender_DrawTriangles();
    ParticleRender_Commit();
}

void CParticleRenderPointList::WriteAttributes(XML::Writer& w) {
    CParticleRender::WriteAttributes(w);
    w.WriteAttributeBool("ScrollUV", ScrollUV);
}

void CParticleRenderPointList::ReadAttributes(XML::Element& e) {
    CParticleRender::ReadAttributes(e);
    ScrollUV = e.GetAttributeBool("ScrollUV", nullptr, false);
}

void CParticleRenderPointList::GetPropertyInfo(int index, char* name, char* typeName) const {
    // Indices below kBasePropertyCount belong to the base class, and this class's rows follow:
    // index kBasePropertyCount is row 0, Alpha. The row needs no address here, as just its name
    // and type are asked for.
    if (index < kBasePropertyCount)
        return CParticleRender::GetPropertyInfo(index, name, typeName);
    const RenderFieldRow rows[] = {{"Alpha", "float", nullptr, sizeof(float)}};
    RenderFieldInfo(rows, 1, index - kBasePropertyCount, name, typeName);
}

void CParticleRenderPointList::SetProperty(const char* name, const void* value) {
    if (!name || !value)
        return;
    // The table is tried first, and a name it does not take goes on to the base class.
    const RenderFieldRow rows[] = {{"Alpha", "float", &m_alpha, sizeof(float)}};
    if (!RenderFieldSet(rows, 1, name, value))
        CParticleRender::SetProperty(name, value);
}

void CParticleRenderPointList::GetProperty(const char* name, void* value) const {
    if (!name || !value)
        return;
    // The row type holds a writable address because the setter uses it too, hence the cast in a
    // const method.
    const RenderFieldRow rows[] = {{"Alpha", "float", const_cast<float*>(&m_alpha), sizeof(float)}};
    if (!RenderFieldGet(rows, 1, name, value))
        CParticleRender::GetProperty(name, value);
}

CParticleRender* CParticleRenderPointList::Clone() const {
    CParticleRender* r = CParticleRender::Clone();
    // The base copy may be null, so alpha is set only on a real one.
    if (r)
        r->SetAlpha(GetAlpha());
    return r;
}

// Glass ------------------------------------------------------------------------------

bool CParticleRenderGlass::Begin(const M4D*) {
    CMaterial* material = GetMaterial();
    CParticleShader* shader = GetParticleShader(m_shader);
    // While recording, nothing is applied to the device here: shader, material and renderer are
    // stored in the recording context. Otherwise the shader is applied at once.
    if (ParticleRecording()) {
        ParticleRender_SetContextShader(shader);
        ParticleRender_SetContextMaterial(material);
        ParticleRender_SetContextRenderer(this);
        return true;
    }
    // Having no shader is not an error: Begin still returns true, so drawing goes ahead without
    // one.
    if (shader)
        shader->Apply(this, material);
    return true;
}

void CParticleRenderGlass::End() {
    // Mirrors the two branches of Begin, so the recording state must not change between the two
    // calls. When recording, the three context entries are cleared so that they do not outlive
    // this renderer's turn.
    if (ParticleRecording()) {
        ParticleRender_SetContextMaterial(nullptr);
        ParticleRender_SetContextRenderer(nullptr);
        ParticleRender_SetContextShader(nullptr);
        return;
    }
    // The shader is looked up again from m_shader, which therefore has to keep its value between
    // Begin and End for the same shader to be closed.
    if (CParticleShader* shader = GetParticleShader(m_shader))
        shader->End();
}

void CParticleRenderGlass::Count(PtrList& particles, bool wire, uint32_t* vertices, uint32_t* indices) const {
    // Wire drawing ignores the thickness. Fill repeats this test, and the two must stay equal
    // because the vertex layout depends on it.
    const bool thick = Thickness * 0.5f > 0 && !wire;
    *vertices = *indices = 0;
    WalkList(particles, m_reverse, [&](CParticlePointList* p) {
        // A slab has five vertices per point, four for a rim quad and one for the face, and six
        // more indices per edge. Four points give 20 vertices and 6 + 24 = 30 indices; the flat
        // shard needs 4 and 6.
        const uint32_t n = uint32_t(p->GetPoints().Count());
        if (n < 3)
            return;
        *vertices += thick ? 5 * n : n;
        *indices += wire ? 2 * n : 3 * (n - 2) + (thick ? 6 * n : 0);
    });
}

void CParticleRenderGlass::Fill(PtrList& particles, bool wire, const V3D& forward, GlassVertex* out,
                                uint16_t* ip) const {
    // The slab reaches half the thickness to either side of the shard's plane.
    const float half = Thickness * 0.5f;
    const bool thick = half > 0 && !wire;
    // Counts points, not vertices. In a slab, point i owns the group of five starting at 5 * (b +
    // i): slots 0 to 3 hold the rim quad of the edge that leaves it, slot 4 its face vertex.
    uint32_t b = 0;
    WalkList(particles, m_reverse, [&](CParticlePointList* particle) {
        const uint32_t n = uint32_t(particle->GetPoints().Count());
        if (n < 3)
            return;
        const CParticleGlass* g = static_cast<const CParticleGlass*>(particle);
        // The three points read here exist because shorter strips have already been left out.
        const PtrList::Node* first = g->GetPoints().First();
        const V3D& p0 = PointOf(first)->Position;
        const V3D& p1 = PointOf(first->next)->Position;
        const V3D& p2 = PointOf(first->next->next)->Position;
        // The normal is the cross product of the first two edges: points (0,0,0), (1,0,0), (1,1,0)
        // give (0,0,1). If the product is zero, the normal stays zero and the slab's offset is
        // zero too.
        const V3D normal = Normalised(Cross(Sub(p1, p0), Sub(p2, p1)));
        // A positive dot product means the normal points away from the viewer, so the face is
        // moved to the other side and its normal turned round. Flat shards keep the normal as it
        // is.
        const float side = thick && Dot(normal, forward) > 0 ? -1.0f : 1.0f;
        const V3D t = Scaled(normal, half);
        const V3D st = Scaled(t, side);
        // Fade takes away opacity, and the clamp keeps the result from exceeding the alpha byte.
        // With Fade 0.25 and a Color alpha of 128 the vertex alpha is 96.
        const float keep = std::fmin(std::fmax(1.0f - g->Fade, 0.0f), 1.0f);
        const uint32_t alpha = uint32_t(keep * float(Color >> 24));
        const uint32_t colour = alpha << 24 | (Color & 0xFFFFFF);
        // A slab's vertices carry a tag instead of the colour's RGB; only the faded alpha is
        // shared with the flat shard.
        const uint32_t faceColour = alpha << 24 | kGlassFaceTag, rimColour = alpha << 24 | kGlassRimTag;
        // Fills the rim quad of group g from point q to point p and its two triangles.
        auto rim = [&](uint32_t group, const V3D& q, float qu, float qv, const V3D& p, float pu, float pv) {
            // Each end of the edge is split into two corners, one on either side of the plane. The
            // unflipped offset t is used, so the rim is the same whichever side faces the camera.
            const V3D r0 = Sub(q, t), r1 = Add(q, t), r2 = Sub(p, t), r3 = Add(p, t);
            // With e the edge from q to p, this is (e - t) x (e + t) = 2 (e x t), a vector at
            // right angles to both the edge and the shard's normal.
            const V3D rn = Normalised(Cross(Sub(r2, q), Sub(r3, q)));
            PutGlass(out + 5 * group + 0, r0, rn, rimColour, qu, qv);
            PutGlass(out + 5 * group + 1, r1, rn, rimColour, qu, qv);
            PutGlass(out + 5 * group + 2, r2, rn, rimColour, pu, pv);
            PutGlass(out + 5 * group + 3, r3, rn, rimColour, pu, pv);
            const uint16_t k = uint16_t(5 * group);
            // Two triangles share the diagonal from r0 to r3. Group 2 starts at vertex 10 and
            // gives 10, 11, 13 and 13, 12, 10.
            const uint16_t tri[6] = {k, uint16_t(k + 1), uint16_t(k + 3), uint16_t(k + 3), uint16_t(k + 2), k};
            std::memcpy(ip, tri, sizeof(tri));
            // The pointer is captured by reference, so rim quads and face triangles follow one
            // another in a single index stream.
            ip += 6;
        };
        // The transformed first and previous points are kept: the rim needs both ends of an edge,
        // and the closing edge returns to the first.
        V3D firstP, prevP;
        float firstU = 0, firstV = 0, prevU = 0, prevV = 0;
        uint32_t i = 0;
        for (const PtrList::Node* q = first; q && i < n; q = q->next, ++i) {
            const CParticlePointList_Point* point = PointOf(q);
            V3D at;
            TransformCoordProjective(&at, point->Position, g->Matrix);
            if (!thick) {
                PutGlass(out + b + i, at, normal, colour, point->u, point->v);
                if (wire && i >= 1) {
                    *ip++ = uint16_t(b + i - 1);
                    *ip++ = uint16_t(b + i);
                } else if (!wire && i >= 2) {
                    *ip++ = uint16_t(b);
                    *ip++ = uint16_t(b + i - 1);
                    *ip++ = uint16_t(b + i);
                }
            } else {
                // The face vertex is pushed half the thickness towards the camera side and goes in
                // slot 4, behind the four rim slots of its group.
                PutGlass(out + 5 * (b + i) + 4, Add(at, st), Scaled(normal, side), faceColour, point->u, point->v);
                // An edge is known only once its second point is reached, so point i fills the rim
                // group of point i - 1.
                if (i >= 1)
                    rim(b + i - 1, prevP, prevU, prevV, at, point->u, point->v);
                if (i >= 2) {
                    *ip++ = uint16_t(5 * b + 4);
                    *ip++ = uint16_t(5 * (b + i - 1) + 4);
                    *ip++ = uint16_t(5 * (b + i) + 4);
                }
            }
            if (i == 0) {
                firstP = at;
                firstU = point->u;
                firstV = point->v;
            }
            prevP = at;
            prevU = point->u;
            prevV = point->v;
        }
        // The last point's rim group is still empty here; the edge back to the first point fills
        // it and completes the n quads. In wire the same edge closes the outline.
        if (thick)
            rim(b + n - 1, prevP, prevU, prevV, firstP, firstU, firstV);
        else if (wire) {
            *ip++ = uint16_t(b + n - 1);
            *ip++ = uint16_t(b);
        }
        // Advances by points in both layouts, as the factor of five is applied where the vertices
        // are addressed.
        b += n;
    });
}

void CParticleRenderGlass::Render(float, PtrList& particles, const M4D*) {
    if (particles.Count() == 0)
        return;
    const bool wire = GetParticleVars().ps_drawwire != 0;
    // The camera's viewing direction in the world: the view matrix's third column.
    const M4D& view = ParticleRender_Camera().view;
    const V3D forward(view.m[2], view.m[6], view.m[10]);
    uint32_t vertices = 0, indices = 0;
    Count(particles, wire, &vertices, &indices);
    if (vertices == 0 || !RunFits(vertices, sizeof(GlassVertex), indices))
        return;
    void* vp = nullptr;
    uint16_t* ip = nullptr;
    if (!ParticleRender_Reserve(kGlassVertexFVF, sizeof(GlassVertex), vertices, &vp, indices, &ip))
        return;
    Fill(particles, wire, forward, static_cast<GlassVertex*>(vp), ip);
    if (wire)
        ParticleRender_DrawLines();
    else
        ParticleRender_DrawTriangles();
    ParticleRender_Commit();
}

void CParticleRenderGlass::DebugDraw(int level, PtrList& particles, const ParticleBox* bounds, const M4D* placement) {
    // Levels add up: 1 draws the bounds, and 2 or more also marks each shard's matrix. The type is
    // checked before the cast, so other particles and null entries are passed over.
    if (level > 1)
        for (PtrList::Node* n = particles.First(); n; n = n->next) {
            const CParticle* p = static_cast<const CParticle*>(n->value);
            if (p && p->IsType(PARTICLE_GLASS))
                DebugDrawAxisMarkerTo(static_cast<const CParticleGlass*>(p)->Matrix, V3D(0, 0, 0), 5.0f, 0x405C805Cu);
        }
    // The box corners are taken in the placement's space when one is given, otherwise they are
    // drawn as they are.
    if (level > 0 && bounds) {
        if (placement)
            DebugDrawBoxTo(*placement, bounds->min, bounds->max, 0x40404040u);
        else
            DebugDrawBox(bounds->min, bounds->max, 0x40404040u);
    }
}

void CParticleRenderGlass::ParseColorWord(uint32_t* word, const char* text) {
    if (!word || !text || !*text)
        return;
    // Components that the text does not supply stay 0, so "(1,0.5" gives red and green with blue
    // and alpha at 0.
    float c[4] = {0, 0, 0, 0};
    std::sscanf(text, "(%f,%f,%f,%f)", &c[0], &c[1], &c[2], &c[3]);
    // Out-of-range components are held to a byte so they cannot spill into
    // their neighbours. The written text keeps three decimals, up to 0.1275 of
    // a byte off: the small lift makes a saved colour read back to the same
    // byte instead of one less on every save.
    auto byte = [](float v) {
        // Byte 100 is saved as 0.392, which is 99.96 when multiplied by 255. With the lift it
        // becomes 100.09 and is cut to 100 instead of 99.
        const float s = v * 255.0f + 0.13f;
        // The comparisons are ordered so that negative values and NaN both end at 0.
        return s >= 255.0f ? 255u : (s > 0.0f ? uint32_t(s) : 0u);
    };
    *word = byte(c[3]) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
}

void CParticleRenderGlass::WriteAttributes(XML::Writer& w) {
    CParticleRender::WriteAttributes(w);
    w.WriteAttributeFloat("Thickness", Thickness);
    char text[96];
    // The text is in r, g, b, a order while the word keeps alpha in its top byte: 0x80FF0000 is
    // written as (1.000,0.000,0.000,0.502).
    std::snprintf(text, sizeof(text), "(%.3f,%.3f,%.3f,%.3f)", float((Color >> 16) & 0xFF) / 255.0f,
                  float((Color >> 8) & 0xFF) / 255.0f, float(Color & 0xFF) / 255.0f, float(Color >> 24) / 255.0f);
    w.WriteAttribute("Color", text);
}

void CParticleRenderGlass::ReadAttributes(XML::Element& e) {
    CParticleRender::ReadAttributes(e);
    Thickness = e.GetAttributeFloat("Thickness", nullptr, 0.0f);
    // With null or empty text, Color keeps the value it had before the call.
    ParseColorWord(&Color, e.GetAttribute("Color", nullptr));
}

void CParticleRenderGlass::GetPropertyInfo(int index, char* name, char* typeName) const {
    if (index < kBasePropertyCount)
        return CParticleRender::GetPropertyInfo(index, name, typeName);
    // The row order fixes the property indices: Color is the first after the base properties,
    // Thickness the second.
    const RenderFieldRow rows[] = {{"Color", "DWORD", nullptr, 4}, {"Thickness", "float", nullptr, 4}};
    RenderFieldInfo(rows, 2, index - kBasePropertyCount, name, typeName);
}

void CParticleRenderGlass::SetProperty(const char* name, const void* value) {
    if (!name || !value)
        return;
    const RenderFieldRow rows[] = {{"Color", "DWORD", &Color, 4}, {"Thickness", "float", &Thickness, 4}};
    if (!RenderFieldSet(rows, 2, name, value))
        CParticleRender::SetProperty(name, value);
}

void CParticleRenderGlass::GetProperty(const char* name, void* value) const {
    if (!name || !value)
        return;
    // The rows need writable addresses, so constness is cast away to build them.
    auto& self = const_cast<CParticleRenderGlass&>(*this);
    const RenderFieldRow rows[] = {{"Color", "DWORD", &self.Color, 4}, {"Thickness", "float", &self.Thickness, 4}};
    if (!RenderFieldGet(rows, 2, name, value))
        CParticleRender::GetProperty(name, value);
}

CParticleRender* CParticleRenderGlass::Clone() const {
    CParticleRender* r = CParticleRender::Clone();
    // The base class makes the copy. The glass fields are added only if it really is a glass
    // renderer; a null or other result is returned as it came.
    if (CParticleRenderGlass* g = dynamic_cast<CParticleRenderGlass*>(r)) {
        g->SetColor(GetColor());
        g->Thickness = Thickness;
    }
    return r;
}

} // namespace PS
