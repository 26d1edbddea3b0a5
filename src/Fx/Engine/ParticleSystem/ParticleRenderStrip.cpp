/*
 * Turns a particle list into vertices and indices for beams, fans and point trails, and lets the
 * property system and XML read and write the settings that shape them. Each Render works out how
 * much room the list can need and hands DrawRun a callback; DrawRun reserves that room in the
 * shared particle buffers, the callback runs Build into it, and only what Build reports is drawn.
 * The count and the build walk the same list, so it must not change between them. Beam and trail
 * settings go through one row table per class, which serves property info, set and get, while XML
 * and Clone list the fields by hand.
 */
#include "Fx/Engine/ParticleSystem/ParticleRenderStrip.h"

#include "Engine3d/Engine/MotorApp.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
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

// A quad's vertices are start-left, start-right, end-left, end-right. The fill makes two triangles
// of the same winding that share the diagonal 0-3; the wire list holds the four edges as pairs,
// without the diagonal.
const uint16_t kQuadFill[6] = {0, 1, 3, 3, 2, 0};
const uint16_t kQuadWire[8] = {0, 1, 2, 3, 0, 2, 1, 3};

V3D Cross(const V3D& a, const V3D& b) {
    V3D out;
    V3DCross(&out, a, b);
    return out;
}

float Dot(const V3D& a, const V3D& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A null matrix means there is no placement, and the point comes back unchanged.
V3D Point(const V3D& v, const M4D* m) {
    V3D out = v;
    if (m)
        M4DTransformPoint(&out, v, *m);
    return out;
}

// Gives null both at the end of the list and for a particle that is not a CParticlePoint, so
// callers treat the two alike.
const CParticlePoint* PointOf(const PtrList::Node* node) {
    return node ? dynamic_cast<const CParticlePoint*>(static_cast<const CParticle*>(node->value)) : nullptr;
}

// A missing or empty attribute leaves the pair as it was, unlike the scalar reads below, which
// fall back to a fixed default.
void ReadV2D(const XML::Element& e, const char* name, float* out) {
    const char* text = e.GetAttribute(name, nullptr);
    if (text && *text)
        ParseV2D(out, text);
}

// Indices count from the start of the run: a filled quad with first = 4 gives 4 5 7 7 6 4. They
// are 16 bits wide, so first + 3 has to stay within 65535.
void WriteQuadIndices(uint16_t* at, int first, bool wire) {
    const int per = wire ? 8 : 6;
    for (int i = 0; i < per; ++i)
        at[i] = uint16_t(first + (wire ? kQuadWire[i] : kQuadFill[i]));
}

// One run for the whole call: the space check with the overflow rule, then
// the build into the reserved memory and the draw of what was written.
// build(vertices, indices) gives the vertices and indices it wrote.
template <class BuildFn>
void DrawRun(int vertices, int indices, uint32_t primitive, BuildFn build) {
    if (vertices <= 0 || indices <= 0)
        return;
    // The whole call is passed as a single item, so a result below 1 means that it does not fit as
    // one piece.
    if (ParticleRender_ItemsThatFit(vertices, int(sizeof(ParticleVertex)), indices) < 1) {
        if (!ParticleRender_HandleOverflow())
            return;
        // A call larger than a whole empty buffer is never written.
        if (ParticleRender_ItemsThatFit(vertices, int(sizeof(ParticleVertex)), indices) < 1)
            return;
    }
    void* vp = nullptr;
    uint16_t* ip = nullptr;
    if (!ParticleRender_Reserve(kParticleVertexFVF, uint32_t(sizeof(ParticleVertex)), 0, &vp, 0, &ip))
        return;
    // Both counts start at zero, so a build that returns early without setting them counts as
    // having written nothing.
    int wroteV = 0, wroteI = 0;
    build(static_cast<ParticleVertex*>(vp), ip, &wroteV, &wroteI);
    // The run is extended by the counts the build reports, not by the room asked for, since
    // skipped particles leave part of that room unused.
    ParticleRender_Extend(uint32_t(sizeof(ParticleVertex)), uint32_t(wroteV), uint32_t(wroteI));
    // Primitive 1 draws lines, 4 a fan, and any other value triangles; the callers here pass 2 for
    // those.
    if (wroteV > 0 && wroteI > 0) {
        if (primitive == 1)
            ParticleRender_DrawLines();
        else if (primitive == 4)
            ParticleRender_DrawFan();
        else
            ParticleRender_DrawTriangles();
    }
    // Reached after every successful reserve, even when nothing was drawn.
    ParticleRender_Commit();
}

// Alpha is passed apart from the colour so that the beam can fade it without touching the
// particle; colour.w is not read here.
uint32_t Pack(const V4D& colour, float alpha) {
    const float rgb[3] = {colour.x, colour.y, colour.z};
    return PackParticleColor(rgb, alpha);
}

} // namespace

// ---- Beam --------------------------------------------------------------------

int CParticleRenderBeam::Build(PtrList& particles, const M4D* placement, uint32_t gameTimeMs, bool wire,
                               ParticleVertex* vertices, uint16_t* indices) const {
    const ParticleVars& V = GetParticleVars();
    // Segment ends go through the placement before they are compared with this camera position.
    const V3D E = ParticleRender_Camera().position;
    const bool spaceMap = SpaceMapULength != 0;
    // Kept in double because the coordinate is summed along the whole beam and narrowed to float
    // only when a vertex is written.
    double u0 = 0;
    if (spaceMap && SpaceMapUDisplaceSpeed != 0) {
        const double x = double(gameTimeMs) * 0.001 * double(SpaceMapUDisplaceSpeed);
        // Only the fraction is kept, so the coordinate stays small however long the game runs:
        // 2500 ms at speed 0.5 gives 1.25, hence 0.25. With floor a negative speed also lands in
        // 0..1, as -1.25 gives 0.75.
        u0 = x - std::floor(x);
    }
    // The part of V that the beam's width covers, used only with space mapping. Without strips it
    // is the full 0..1.
    float bandMin = 0, bandMax = 1;
    if (SpaceMapVStripCount > 0) {
        int64_t s = 0;
        // A strip time of 0 stays on the first band.
        if (SpaceMapVStripTime != 0) {
            // Counts the whole strip times elapsed. With 4 strips of 0.5 s each, 3250 ms gives
            // 6.5, cut to 6, and 6 % 4 picks strip 2, the band 0.5 to 0.75.
            const double steps = std::trunc(double(gameTimeMs) * 0.001 / double(SpaceMapVStripTime));
            // A very small strip time can push the quotient to infinity or past the 64-bit range,
            // where converting it to an integer is undefined; such values use strip 0.
            s = std::isfinite(steps) && std::fabs(steps) < 9.0e18 ? int64_t(steps) % SpaceMapVStripCount : 0;
            // A negative strip time leaves a negative remainder, which is moved back into range:
            // -6 % 4 is -2, which becomes strip 2.
            if (s < 0)
                s += SpaceMapVStripCount;
        }
        bandMin = float(s) / float(SpaceMapVStripCount);
        bandMax = float(s + 1) / float(SpaceMapVStripCount);
    }
    // Requiring AlphaDot above zero also keeps the division in the fade below valid.
    const bool alphaDot = V.ps_alphadot && AlphaDot > 0;
    const int perI = wire ? 8 : 6;

    auto step = [this](const PtrList::Node* n) { return m_reverse ? n->prev : n->next; };
    const PtrList::Node* node = m_reverse ? particles.Last() : particles.First();
    const CParticlePoint* prev = nullptr;
    float prevEndAlpha = 0;
    V3D prevEndLeft, prevEndRight;
    int k = 0;
    for (; node; node = step(node)) {
        const CParticlePoint* p = PointOf(node);
        if (!p)
            continue;
        // The first usable particle only opens the beam. Its own alpha is stored so that the first
        // segment has a start alpha when the edge-on fade is active.
        if (!prev) {
            prev = p;
            prevEndAlpha = p->Color.w;
            continue;
        }
        // The length is measured before the placement is applied, from the last particle kept.
        // With MinSegment 1 and particles at 0, 0.4 and 1.2, the middle one is dropped and a
        // single segment runs from 0 to 1.2.
        if (MinSegment > 0 && (p->Position - prev->Position).Length() < MinSegment)
            continue;
        const V3D A = Point(prev->Position, placement), B = Point(p->Position, placement);
        const CParticlePoint* after = PointOf(step(node));
        // D is the direction of the beam's width; the edges lie on either side of the centre line
        // along it.
        V3D D;
        if (OrientationFromParticle) {
            // Used as it stands, neither normalised nor turned by the placement, so its length
            // also scales the width.
            D = p->Orientation;
        } else if (RotationFromParticle && p->IsType(3)) {
            // Takes the angles of the segment's direction, replaces the third with the particle's
            // Rotation, and turns the X axis by the result.
            V3D angles = V3DToAnglesInline(B - A);
            angles.z = p->Rotation;
            V3DRotateEuler(&D, V3D(1, 0, 0), angles);
        } else {
            // The width is set at right angles to the plane through the camera, A and the particle
            // after B, so the strip faces the viewer. Looking one particle ahead lets the edge at
            // B take account of the bend there; at the end of the list B itself is used.
            const V3D G = after ? Point(after->Position, placement) : B;
            D = V3DNormalizedInline(Cross(A - E, G - E));
        }
        // Half widths, as each edge is offset from the centre: Size 2 and Scale 1.5 put the edges
        // 1.5 away on both sides.
        const float wA = prev->Size * Scale * 0.5f, wB = p->Size * Scale * 0.5f;
        V3D startLeft = A - wA * D, startRight = A + wA * D;
        const V3D endLeft = B - wB * D, endRight = B + wB * D;
        // Every later segment starts on the corners where the previous one ended, so the strip has
        // no gaps or overlaps at its bends. The start corners computed above therefore count only
        // for the first segment.
        if (k > 0) {
            startLeft = prevEndLeft;
            startRight = prevEndRight;
        }
        float su[2], sv[2], eu[2], ev[2]; // (left, right) at the start and end
        // Here U runs across the width and V along the segment, and each segment shows a whole
        // rectangle. The first-segment test comes first, so a beam of one segment uses the head
        // rectangle and not the tail.
        if (!spaceMap) {
            const float *mn = BodyUVMin, *mx = BodyUVMax;
            if (k == 0)
                mn = HeadUVMin, mx = HeadUVMax;
            else if (!after)
                mn = TailUVMin, mx = TailUVMax;
            su[0] = mn[0], sv[0] = mn[1], su[1] = mx[0], sv[1] = mn[1];
            eu[0] = mn[0], ev[0] = mx[1], eu[1] = mx[0], ev[1] = mx[1];
        } else {
            // With space mapping U runs along the beam and V across it. A segment of length 6 with
            // SpaceMapULength 4 advances U by 1.5, and the next segment carries on from there, so
            // the texture does not restart at the joints. The length is taken after the placement.
            const double u1 = u0 + double((B - A).Length()) / double(SpaceMapULength);
            su[0] = su[1] = float(u0);
            eu[0] = eu[1] = float(u1);
            sv[0] = ev[0] = bandMin;
            sv[1] = ev[1] = bandMax;
            u0 = u1;
        }
        float endAlpha = p->Color.w, startAlpha = prev->Color.w;
        if (alphaDot) {
            const V3D view = V3DNormalizedInline(E - B);
            const V3D face = V3DNormalizedInline(Cross(D, B - A));
            // The absolute cosine between the view direction and the strip's face normal: 1 when
            // seen face-on, 0 when edge-on, the same from both sides.
            const float d = std::fabs(Dot(view, face));
            // Below the threshold alpha falls in proportion: with AlphaDot 0.5 and d 0.2 it is
            // multiplied by 0.4.
            if (d < AlphaDot)
                endAlpha *= d / AlphaDot;
            // Starting from the faded alpha of the previous end keeps the brightness continuous
            // across the joint.
            startAlpha = prevEndAlpha;
            prevEndAlpha = endAlpha;
        }
        const uint32_t startColour = Pack(prev->Color, startAlpha), endColour = Pack(p->Color, endAlpha);
        // k counts written segments, not particles, so skipped particles leave no holes in the
        // vertices or indices.
        ParticleVertex* v = vertices + 4 * k;
        v[0] = ParticleVertex(startLeft, startColour, su[0], sv[0]);
        v[1] = ParticleVertex(startRight, startColour, su[1], sv[1]);
        v[2] = ParticleVertex(endLeft, endColour, eu[0], ev[0]);
        v[3] = ParticleVertex(endRight, endColour, eu[1], ev[1]);
        WriteQuadIndices(indices + perI * k, 4 * k, wire);
        prevEndLeft = endLeft;
        prevEndRight = endRight;
        prev = p;
        ++k;
    }
    return k;
}

void CParticleRenderBeam::Render(float, PtrList& particles, const M4D* placement) {
    const int count = particles.Count();
    if (count < 2)
        return;
    // An upper bound: each segment needs one more particle than the last, and skipped ones only
    // lower the number.
    const int m = count - 1;
    const bool wire = GetParticleVars().ps_drawwire != 0;
    const int perI = wire ? 8 : 6;
    const uint32_t now = uint32_t(RenderClock().gameTimeMs);
    DrawRun(4 * m, perI * m, wire ? 1 : 2, [&](ParticleVertex* v, uint16_t* i, int* wroteV, int* wroteI) {
        const int k = Build(particles, placement, now, wire, v, i);
        *wroteV = 4 * k;
        *wroteI = perI * k;
    });
}

namespace {
// Builds the table on the stack with pointers into r, so the rows are valid only while f runs. Row
// order sets the property indices, so moving a row renumbers the properties.
template <class R, class F> auto WithBeamRows(R& r, F f) {
    const RenderFieldRow rows[] = {
        {"OrientationFromParticle", "bool", &r.OrientationFromParticle, sizeof(bool)},
        {"RotationFromParticle", "bool", &r.RotationFromParticle, sizeof(bool)},
        {"HeadUVMin", "V2D", r.HeadUVMin, sizeof(r.HeadUVMin)},
        {"HeadUVMax", "V2D", r.HeadUVMax, sizeof(r.HeadUVMax)},
        {"BodyUVMin", "V2D", r.BodyUVMin, sizeof(r.BodyUVMin)},
        {"BodyUVMax", "V2D", r.BodyUVMax, sizeof(r.BodyUVMax)},
        {"TailUVMin", "V2D", r.TailUVMin, sizeof(r.TailUVMin)},
        {"TailUVMax", "V2D", r.TailUVMax, sizeof(r.TailUVMax)},
        {"MinSegment", "float", &r.MinSegment, sizeof(float)},
        {"AlphaDot", "float", &r.AlphaDot, sizeof(float)},
        {"Scale", "float", &r.Scale, sizeof(float)},
        {"SpaceMapULength", "float", &r.SpaceMapULength, sizeof(float)},
        {"SpaceMapUDisplaceSpeed", "float", &r.SpaceMapUDisplaceSpeed, sizeof(float)},
        {"SpaceMapVStripCount", "int", &r.SpaceMapVStripCount, sizeof(int32_t)},
        {"SpaceMapVStripTime", "float", &r.SpaceMapVStripTime, sizeof(float)},
    };
    // Fails the build when a row is added or removed without changing kPropertyCount: 15 rows here
    // on top of 25 base properties.
    static_assert(sizeof(rows) / sizeof(rows[0]) + CParticleRender::kBasePropertyCount ==
                      size_t(CParticleRenderBeam::kPropertyCount),
                  "40 beam properties");
    return f(rows, int(sizeof(rows) / sizeof(rows[0])));
}
} // namespace

// Indices below kBasePropertyCount belong to the base class, and the beam's rows follow, so index
// 25 is OrientationFromParticle. The const_cast is there because the table holds writable
// pointers; nothing is written through them here.
void CParticleRenderBeam::GetPropertyInfo(int index, char* name, char* typeName) const {
    if (index < kBasePropertyCount)
        return CParticleRender::GetPropertyInfo(index, name, typeName);
    auto& self = const_cast<CParticleRenderBeam&>(*this);
    WithBeamRows(self, [&](const RenderFieldRow* rows, int count) {
        RenderFieldInfo(rows, count, index - kBasePropertyCount, name, typeName);
        return 0;
    });
}

// The beam's own rows are tried first, and a name they do not take goes on to the base class.
void CParticleRenderBeam::SetProperty(const char* name, const void* value) {
    if (!name || !value)
        return;
    if (!WithBeamRows(*this, [&](const RenderFieldRow* rows, int count) { return RenderFieldSet(rows, count, name, value); }))
        CParticleRender::SetProperty(name, value);
}

void CParticleRenderBeam::GetProperty(const char* name, void* value) const {
    if (!name || !value)
        return;
    auto& self = const_cast<CParticleRenderBeam&>(*this);
    if (!WithBeamRows(self, [&](const RenderFieldRow* rows, int count) { return RenderFieldGet(rows, count, name, value); }))
        CParticleRender::GetProperty(name, value);
}

// The names must match those in ReadAttributes, or a saved value is not found on loading.
void CParticleRenderBeam::WriteAttributes(XML::Writer& w) {
    CParticleRender::WriteAttributes(w);
    w.WriteAttributeBool("OrientationFromParticle", OrientationFromParticle);
    w.WriteAttributeBool("RotationFromParticle", RotationFromParticle);
    w.WriteAttributeV2D("HeadUVMin", HeadUVMin[0], HeadUVMin[1]);
    w.WriteAttributeV2D("HeadUVMax", HeadUVMax[0], HeadUVMax[1]);
    w.WriteAttributeV2D("BodyUVMin", BodyUVMin[0], BodyUVMin[1]);
    w.WriteAttributeV2D("BodyUVMax", BodyUVMax[0], BodyUVMax[1]);
    w.WriteAttributeV2D("TailUVMin", TailUVMin[0], TailUVMin[1]);
    w.WriteAttributeV2D("TailUVMax", TailUVMax[0], TailUVMax[1]);
    w.WriteAttributeFloat("MinSegment", MinSegment);
    w.WriteAttributeFloat("AlphaDot", AlphaDot);
    w.WriteAttributeFloat("Scale", Scale);
    w.WriteAttributeFloat("SpaceMapULength", SpaceMapULength);
    w.WriteAttributeFloat("SpaceMapUDisplaceSpeed", SpaceMapUDisplaceSpeed);
    w.WriteAttributeInt("SpaceMapVStripCount", SpaceMapVStripCount);
    w.WriteAttributeFloat("SpaceMapVStripTime", SpaceMapVStripTime);
}

// Scalars missing from the element are reset to the defaults given here, while missing UV pairs
// keep their current values, so reading into an object already in use can leave old UVs in place.
void CParticleRenderBeam::ReadAttributes(XML::Element& e) {
    CParticleRender::ReadAttributes(e);
    OrientationFromParticle = e.GetAttributeBool("OrientationFromParticle", nullptr, false);
    RotationFromParticle = e.GetAttributeBool("RotationFromParticle", nullptr, false);
    ReadV2D(e, "HeadUVMin", HeadUVMin);
    ReadV2D(e, "HeadUVMax", HeadUVMax);
    ReadV2D(e, "BodyUVMin", BodyUVMin);
    ReadV2D(e, "BodyUVMax", BodyUVMax);
    ReadV2D(e, "TailUVMin", TailUVMin);
    ReadV2D(e, "TailUVMax", TailUVMax);
    MinSegment = e.GetAttributeFloat("MinSegment", nullptr, 0.0f);
    AlphaDot = e.GetAttributeFloat("AlphaDot", nullptr, 0.0f);
    Scale = e.GetAttributeFloat("Scale", nullptr, 1.0f);
    SpaceMapULength = e.GetAttributeFloat("SpaceMapULength", nullptr, 0.0f);
    SpaceMapUDisplaceSpeed = e.GetAttributeFloat("SpaceMapUDisplaceSpeed", nullptr, 0.0f);
    SpaceMapVStripCount = e.GetAttributeInt("SpaceMapVStripCount", nullptr, 0);
    SpaceMapVStripTime = e.GetAttributeFloat("SpaceMapVStripTime", nullptr, 0.0f);
}

// The base class supplies the new object, and the cast skips the copy when that is null or not a
// beam. A new beam field has to be added here as well as to the rows and the XML read and write.
CParticleRender* CParticleRenderBeam::Clone() const {
    CParticleRender* r = CParticleRender::Clone();
    if (CParticleRenderBeam* b = dynamic_cast<CParticleRenderBeam*>(r)) {
        b->OrientationFromParticle = OrientationFromParticle;
        b->RotationFromParticle = RotationFromParticle;
        std::memcpy(b->HeadUVMin, HeadUVMin, sizeof(HeadUVMin));
        std::memcpy(b->HeadUVMax, HeadUVMax, sizeof(HeadUVMax));
        std::memcpy(b->BodyUVMin, BodyUVMin, sizeof(BodyUVMin));
        std::memcpy(b->BodyUVMax, BodyUVMax, sizeof(BodyUVMax));
        std::memcpy(b->TailUVMin, TailUVMin, sizeof(TailUVMin));
        std::memcpy(b->TailUVMax, TailUVMax, sizeof(TailUVMax));
        b->AlphaDot = AlphaDot;
        b->MinSegment = MinSegment;
        b->Scale = Scale;
        b->SpaceMapULength = SpaceMapULength;
        b->SpaceMapUDisplaceSpeed = SpaceMapUDisplaceSpeed;
        b->SpaceMapVStripCount = SpaceMapVStripCount;
        b->SpaceMapVStripTime = SpaceMapVStripTime;
    }
    return r;
}

// ---- Fan -----------------------------------------------------------------------

int CParticleRenderFan::Build(PtrList& particles, const M4D* placement, bool wire, ParticleVertex* vertices,
                              uint16_t* indices) const {
    int n = 0;
    for (const PtrList::Node* node = m_reverse ? particles.Last() : particles.First(); node;
         node = m_reverse ? node->prev : node->next) {
        const CParticlePoint* p = PointOf(node);
        if (!p)
            continue;
        // The particle's Scale serves as its texture coordinate here and does not affect size.
        vertices[n] = ParticleVertex(Point(p->Position, placement), Pack(p->Color, p->Color.w), p->Scale.x, p->Scale.y);
        ++n;
    }
    // Each vertex is joined to the next and the last back to the first: four vertices give 0 1, 1
    // 2, 2 3, 3 0.
    if (wire) {
        for (int i = 1; i < n; ++i) {
            indices[2 * (i - 1)] = uint16_t(i - 1);
            indices[2 * (i - 1) + 1] = uint16_t(i);
        }
        if (n > 0) {
            indices[2 * (n - 1)] = uint16_t(n - 1);
            indices[2 * (n - 1) + 1] = 0;
        }
    } else {
        // Indices simply follow list order, which makes the first particle written the centre of
        // the fan.
        for (int i = 0; i < n; ++i)
            indices[i] = uint16_t(i);
    }
    return n;
}

void CParticleRenderFan::Render(float, PtrList& particles, const M4D* placement) {
    const int n = particles.Count();
    if (n < 3)
        return;
    const bool wire = GetParticleVars().ps_drawwire != 0;
    // The wire outline needs two indices per vertex, the fan one. The particle count is an upper
    // bound, since Build passes over entries that are not points.
    DrawRun(n, wire ? 2 * n : n, wire ? 1 : 4, [&](ParticleVertex* v, uint16_t* i, int* wroteV, int* wroteI) {
        const int written = Build(particles, placement, wire, v, i);
        // A fan needs three corners.
        if (written < 3)
            return;
        *wroteV = written;
        *wroteI = wire ? 2 * written : written;
    });
}

// ---- Point trail -----------------------------------------------------------------

namespace {
// The trail count to draw (0 without a record), within the record's room.
int TrailCount(const CParticle* p, const CParticleDynamic_TrailInfo** trail) {
    const CParticleDynamic* d = dynamic_cast<const CParticleDynamic*>(p);
    *trail = d ? d->TrailInfo : nullptr;
    // The record pointer may be set even when 0 is returned, so callers must test the count and
    // not the pointer.
    if (!*trail || (*trail)->count <= 0)
        return 0;
    const int n = (*trail)->count;
    // Keeps the loops that index points inside the array if the stored count is larger than its
    // room.
    return n > CParticleDynamic_TrailInfo::kMaxPoints ? CParticleDynamic_TrailInfo::kMaxPoints : n;
}
} // namespace

// Uses the same TrailCount as Build, so the room reserved matches what is written; a change to
// which particles have a trail belongs in that helper.
int CParticleRenderPointTrail::CountSegments(PtrList& particles) const {
    int s = 0;
    for (const PtrList::Node* node = m_reverse ? particles.Last() : particles.First(); node;
         node = m_reverse ? node->prev : node->next) {
        const CParticleDynamic_TrailInfo* trail = nullptr;
        s += TrailCount(static_cast<const CParticle*>(node->value), &trail);
    }
    return s;
}

// A trail of n points gives n segments, the first running from the particle to point 0 and each
// later one from point i - 1 to point i. The vertex and index arrays must hold the number of
// segments CountSegments gives.
int CParticleRenderPointTrail::Build(PtrList& particles, const M4D* placement, bool wire,
                                     ParticleVertex* vertices, uint16_t* indices) const {
    const V3D E = ParticleRender_Camera().position;
    const int perI = wire ? 8 : 6;
    int q = 0;
    for (const PtrList::Node* node = m_reverse ? particles.Last() : particles.First(); node;
         node = m_reverse ? node->prev : node->next) {
        const CParticleDynamic_TrailInfo* trail = nullptr;
        const CParticle* base = static_cast<const CParticle*>(node->value);
        const int n = TrailCount(base, &trail);
        if (n == 0)
            continue;
        // A non-zero count means that the dynamic_cast in TrailCount succeeded, so the static cast
        // is valid.
        const CParticlePoint* p = static_cast<const CParticleDynamic*>(base);
        // One colour, taken from the particle, covers its whole trail; only the width changes
        // along it.
        const uint32_t colour = Pack(p->Color, p->Color.w);
        V3D lastLeft, lastRight;
        for (int i = 0; i < n; ++i) {
            const V3D A = Point(i == 0 ? p->Position : trail->points[i - 1], placement);
            const V3D B = Point(trail->points[i], placement);
            // At right angles to both lines of sight, so the ribbon's width turns towards the
            // camera separately for each segment.
            const V3D N = V3DNormalizedInline(Cross(A - E, B - E));
            // A one-point trail is drawn at the head scale.
            const float t = n > 1 ? float(i) / float(n - 1) : 0.0f;
            // Half the width, blended from head to tail by segment. With Size 2, HeadScale 1,
            // TailScale 0 and 5 points, segment 2 has t = 0.5 and h = 0.5, while the last segment
            // ends at zero width.
            const float h = p->Size * (HeadScale + (TailScale - HeadScale) * t) * 0.5f;
            V3D startLeft = A - h * N, startRight = A + h * N;
            const V3D endLeft = B - h * N, endRight = B + h * N;
            // Joints share corners as in the beam, so from the second segment on h and N shape
            // only the end edge. The stored corners are declared per particle, so separate trails
            // are never joined.
            if (i > 0) {
                startLeft = lastLeft;
                startRight = lastRight;
            }
            const float *mn = BodyUVMin, *mx = BodyUVMax;
            // The head test comes first, so a one-point trail takes the head rectangle.
            if (i == 0)
                mn = HeadUVMin, mx = HeadUVMax;
            else if (i == n - 1)
                mn = TailUVMin, mx = TailUVMax;
            // q runs on across all particles, packing every trail into the one run.
            ParticleVertex* v = vertices + 4 * q;
            v[0] = ParticleVertex(startLeft, colour, mn[0], mn[1]);
            v[1] = ParticleVertex(startRight, colour, mx[0], mn[1]);
            v[2] = ParticleVertex(endLeft, colour, mn[0], mx[1]);
            v[3] = ParticleVertex(endRight, colour, mx[0], mx[1]);
            WriteQuadIndices(indices + perI * q, 4 * q, wire);
            lastLeft = endLeft;
            lastRight = endRight;
            ++q;
        }
    }
    return q;
}

void CParticleRenderPointTrail::Render(float, PtrList& particles, const M4D* placement) {
    if (particles.Count() == 0)
        return;
    // Unlike the beam's bound, this is the exact number of segments Build will write.
    const int S = CountSegments(particles);
    if (S == 0)
        return;
    const bool wire = GetParticleVars().ps_drawwire != 0;
    const int perI = wire ? 8 : 6;
    DrawRun(4 * S, perI * S, wire ? 1 : 2, [&](ParticleVertex* v, uint16_t* i, int* wroteV, int* wroteI) {
        const int q = Build(particles, placement, wire, v, i);
        *wroteV = 4 * q;
        *wroteI = perI * q;
    });
}

namespace {
// Works like the beam's table: the rows point into r, are valid only during the call to f, and fix
// the property order.
template <class R, class F> auto WithTrailRows(R& r, F f) {
    const RenderFieldRow rows[] = {
        {"HeadUVMin", "V2D", r.HeadUVMin, sizeof(r.HeadUVMin)},
        {"HeadUVMax", "V2D", r.HeadUVMax, sizeof(r.HeadUVMax)},
        {"BodyUVMin", "V2D", r.BodyUVMin, sizeof(r.BodyUVMin)},
        {"BodyUVMax", "V2D", r.BodyUVMax, sizeof(r.BodyUVMax)},
        {"TailUVMin", "V2D", r.TailUVMin, sizeof(r.TailUVMin)},
        {"TailUVMax", "V2D", r.TailUVMax, sizeof(r.TailUVMax)},
        {"HeadScale", "float", &r.HeadScale, sizeof(float)},
        {"TailScale", "float", &r.TailScale, sizeof(float)},
    };
    // 8 rows and the 25 base properties make 33.
    static_assert(sizeof(rows) / sizeof(rows[0]) + CParticleRender::kBasePropertyCount ==
                      size_t(CParticleRenderPointTrail::kPropertyCount),
                  "33 trail properties");
    return f(rows, int(sizeof(rows) / sizeof(rows[0])));
}
} // namespace

void CParticleRenderPointTrail::GetPropertyInfo(int index, char* name, char* typeName) const {
    if (index < kBasePropertyCount)
        return CParticleRender::GetPropertyInfo(index, name, typeName);
    auto& self = const_cast<CParticleRenderPointTrail&>(*this);
    WithTrailRows(self, [&](const RenderFieldRow* rows, int count) {
        RenderFieldInfo(rows, count, index - kBasePropertyCount, name, typeName);
        return 0;
    });
}

// As with the beam, the trail's rows are searched before the base class.
void CParticleRenderPointTrail::SetProperty(const char* name, const void* value) {
    if (!name || !value)
        return;
    if (!WithTrailRows(*this, [&](const RenderFieldRow* rows, int count) { return RenderFieldSet(rows, count, name, value); }))
        CParticleRender::SetProperty(name, value);
}

void CParticleRenderPointTrail::GetProperty(const char* name, void* value) const {
    if (!name || !value)
        return;
    auto& self = const_cast<CParticleRenderPointTrail&>(*this);
    if (!WithTrailRows(self, [&](const RenderFieldRow* rows, int count) { return RenderFieldGet(rows, count, name, value); }))
        CParticleRender::GetProperty(name, value);
}

void CParticleRenderPointTrail::WriteAttributes(XML::Writer& w) {
    CParticleRender::WriteAttributes(w);
    w.WriteAttributeV2D("HeadUVMin", HeadUVMin[0], HeadUVMin[1]);
    w.WriteAttributeV2D("HeadUVMax", HeadUVMax[0], HeadUVMax[1]);
    w.WriteAttributeV2D("BodyUVMin", BodyUVMin[0], BodyUVMin[1]);
    w.WriteAttributeV2D("BodyUVMax", BodyUVMax[0], BodyUVMax[1]);
    w.WriteAttributeV2D("TailUVMin", TailUVMin[0], TailUVMin[1]);
    w.WriteAttributeV2D("TailUVMax", TailUVMax[0], TailUVMax[1]);
    w.WriteAttributeFloat("HeadScale", HeadScale);
    w.WriteAttributeFloat("TailScale", TailScale);
}

// An element without HeadScale or TailScale reads as 0, which gives that end of the ribbon no
// width. Missing UV pairs keep their current values.
void CParticleRenderPointTrail::ReadAttributes(XML::Element& e) {
    CParticleRender::ReadAttributes(e);
    ReadV2D(e, "HeadUVMin", HeadUVMin);
    ReadV2D(e, "HeadUVMax", HeadUVMax);
    ReadV2D(e, "BodyUVMin", BodyUVMin);
    ReadV2D(e, "BodyUVMax", BodyUVMax);
    ReadV2D(e, "TailUVMin", TailUVMin);
    ReadV2D(e, "TailUVMax", TailUVMax);
    HeadScale = e.GetAttributeFloat("HeadScale", nullptr, 0.0f);
    TailScale = e.GetAttributeFloat("TailScale", nullptr, 0.0f);
}

// Copies only the trail's own fields onto the object the base class made; a field left out here
// would stay at whatever that object holds.
CParticleRender* CParticleRenderPointTrail::Clone() const {
    CParticleRender* r = CParticleRender::Clone();
    if (CParticleRenderPointTrail* t = dynamic_cast<CParticleRenderPointTrail*>(r)) {
        std::memcpy(t->HeadUVMin, HeadUVMin, sizeof(HeadUVMin));
        std::memcpy(t->HeadUVMax, HeadUVMax, sizeof(HeadUVMax));
        std::memcpy(t->BodyUVMin, BodyUVMin, sizeof(BodyUVMin));
        std::memcpy(t->BodyUVMax, BodyUVMax, sizeof(BodyUVMax));
        std::memcpy(t->TailUVMin, TailUVMin, sizeof(TailUVMin));
        std::memcpy(t->TailUVMax, TailUVMax, sizeof(TailUVMax));
        t->HeadScale = HeadScale;
        t->TailScale = TailScale;
    }
    return r;
}

} // namespace PS
