/*
 * Picks birth positions for new particles by sampling a shape in its own frame; shapes other than
 * the point then turn the sample by Euler before Offset is added. Samples come from a shared
 * random generator, so changing the number or order of draws in one shape changes what later users
 * of that generator receive. The same objects are stored as XML attributes, and edited by name
 * through rows that point straight at their float members. Cloning goes through the factory, so
 * the enum, the name table and the switch must agree on each kind's number.
 */
#include "Fx/Engine/ParticleSystem/ParticleDistribution.h"

#include "Fx/Engine/ParticleSystem/BSpline.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ParticleSystem.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlValueFormat.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"
#include "Global/Math/Matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

namespace PS {

namespace {

constexpr float kTwoPi = float(6.283185307179586);
// Size of the local row arrays below. Line, box and cilinder fill exactly 4 (Offset and Euler plus
// two of their own), so a kind with a fifth row needs this raised first, or Params writes past the
// array.
constexpr int kMaxParams = 4;

// A missing or empty attribute leaves the vector as it was, so reading into an existing object
// keeps its old value.
void ReadV3D(const XML::Element& e, const char* name, V3D* out) {
    const char* text = e.GetAttribute(name, nullptr);
    if (text && *text)
        ParseV3D(out, text);
}

void WriteV3D(XML::Writer& w, const char* name, const V3D& v) {
    w.WriteAttributeV3D(name, v.x, v.y, v.z);
}

// The row holds addresses, not values: it is usable while v lives, and a write through it changes
// the object itself.
ParticleParamRef V3Ref(const char* name, V3D& v) {
    return {name, "V3D", {&v.x, &v.y, &v.z}, 3};
}

ParticleParamRef V2Ref(const char* name, float& a, float& b) {
    return {name, "V2D", {&a, &b, nullptr}, 2};
}

} // namespace

// Generic parameters ------------------------------------------------------------

int ParticleParamFind(const ParticleParamRef* rows, int count, const char* name) {
    // A null name and an unknown name both give -1, which the callers test as a negative index.
    // The match is case-sensitive.
    if (!name)
        return -1;
    for (int i = 0; i < count; ++i)
        if (std::strcmp(rows[i].name, name) == 0)
            return i;
    return -1;
}

void ParticleParamInfo(const ParticleParamRef* rows, int count, int index, char* name, char* typeName) {
    if (index < 0 || index >= count)
        return;
    if (name)
        std::snprintf(name, PSI::IParticle::kParameterNameSize, "%s", rows[index].name);
    if (typeName)
        std::snprintf(typeName, PSI::IParticle::kParameterNameSize, "%s", rows[index].type);
}

void ParticleParamSet(const ParticleParamRef* rows, int count, const char* name, const void* value) {
    const int i = ParticleParamFind(rows, count, name);
    if (i < 0 || !value)
        return;
    float v[3];
    // The caller's buffer is read as raw bytes and needs no float alignment, but it must hold the
    // row's full count: 8 bytes for a V2D row, 12 for a V3D row.
    std::memcpy(v, value, sizeof(float) * size_t(rows[i].count));
    for (int k = 0; k < rows[i].count; ++k)
        *rows[i].f[k] = v[k];
}

void ParticleParamGet(const ParticleParamRef* rows, int count, const char* name, void* value) {
    const int i = ParticleParamFind(rows, count, name);
    if (i < 0 || !value)
        return;
    float v[3];
    for (int k = 0; k < rows[i].count; ++k)
        v[k] = *rows[i].f[k];
    std::memcpy(value, v, sizeof(float) * size_t(rows[i].count));
}

// Base ---------------------------------------------------------------------------

int CParticleDistribution::Params(ParticleParamRef* out) const {
    // One table serves both reading and writing, so the rows need non-const pointers even though
    // this method is const. Nothing is changed here; only SetParameter writes through them.
    CParticleDistribution* self = const_cast<CParticleDistribution*>(this);
    out[0] = V3Ref("Offset", self->Offset);
    out[1] = V3Ref("Euler", self->Euler);
    return 2;
}

int CParticleDistribution::GetParameterCount() const {
    ParticleParamRef rows[kMaxParams];
    return Params(rows);
}

void CParticleDistribution::GetParameterInfo(int index, char* name, char* typeName) const {
    ParticleParamRef rows[kMaxParams];
    // Params fills rows while the arguments are evaluated, so the table is complete before the
    // lookup starts.
    ParticleParamInfo(rows, Params(rows), index, name, typeName);
}

void CParticleDistribution::SetParameter(const char* name, const void* value) {
    ParticleParamRef rows[kMaxParams];
    ParticleParamSet(rows, Params(rows), name, value);
}

void CParticleDistribution::GetParameter(const char* name, void* value) const {
    ParticleParamRef rows[kMaxParams];
    ParticleParamGet(rows, Params(rows), name, value);
}

V3D* CParticleDistribution::Place(V3D* out, const V3D& v, bool alwaysRotate) const {
    // The result is built in a local and stored last. Offset is added after the turn, so it is not
    // rotated itself: with Offset (0,5,0), a sample at the origin lands at (0,5,0) whatever Euler
    // holds.
    V3D r = v;
    if (alwaysRotate || Euler.x != 0 || Euler.y != 0 || Euler.z != 0)
        V3DRotateEuler(&r, v, Euler);
    *out = r + Offset;
    return out;
}

void CParticleDistribution::CopyPlacement(CParticleDistribution* to) const {
    to->Offset = Offset;
    to->Euler = Euler;
}

void CParticleDistribution::WriteAttributes(XML::Writer& writer) {
    writer.WriteAttribute("Type", GetTypeName());
    WriteV3D(writer, "Offset", Offset);
    WriteV3D(writer, "Euler", Euler);
}

void CParticleDistribution::WriteXML(const char* name, XML::Writer& writer) {
    writer.BeginElement(name);
    // The base version is called by name for the shared attributes, then the virtual call adds the
    // kind's own. An override that also called the base version would write Type, Offset and Euler
    // twice.
    CParticleDistribution::WriteAttributes(writer);
    WriteAttributes(writer);
    writer.CloseStartTag(0);
    writer.EndElement(0);
}

void CParticleDistribution::ReadAttributes(XML::Element& element) {
    ReadV3D(element, "Offset", &Offset);
    ReadV3D(element, "Euler", &Euler);
}

void CParticleDistribution::ReadXML(XML::Element& element) {
    // Cleared before the attributes are read, because the B-spline kind sets it during that step;
    // a failure from an earlier read must not carry over.
    m_readFailed = false;
    CParticleDistribution::ReadAttributes(element);
    ReadAttributes(element);
    // The table's single entry is zeroed, so no child element is given a handler here.
    static const XML::HandlerEntry none[1] = {};
    element.ParseChildren(none, nullptr);
}

// Kinds --------------------------------------------------------------------------

V3D* CParticleDistributionPoint::GeneratePosition(V3D* out) {
    *out = Offset;
    // No random number is drawn and Euler is ignored, since turning the origin would not move it.
    return out;
}

CParticleDistribution* CParticleDistributionPoint::Clone() const {
    CParticleDistribution* c = CreateParticleDistribution(GetType());
    if (c)
        CopyPlacement(c);
    return c;
}

V3D* CParticleDistributionLine::GeneratePosition(V3D* out) {
    // One draw drives all three components, which keeps the point on the segment: from (0,0,0) to
    // (4,8,0), u = 0.25 gives (1,2,0).
    const float u = ParticleRandomRange(0, 1);
    return Place(out, PositionMin + u * (PositionMax - PositionMin));
}

int CParticleDistributionLine::Params(ParticleParamRef* out) const {
    CParticleDistributionLine* self = const_cast<CParticleDistributionLine*>(this);
    // Base rows go first, so index 0 is Offset and index 1 is Euler here too. The generic names
    // InitPoint and EndPoint reach the same vectors that the XML calls PositionMin and
    // PositionMax.
    const int n = CParticleDistribution::Params(out);
    out[n] = V3Ref("InitPoint", self->PositionMin);
    out[n + 1] = V3Ref("EndPoint", self->PositionMax);
    return n + 2;
}

void CParticleDistributionLine::WriteAttributes(XML::Writer& writer) {
    WriteV3D(writer, "PositionMin", PositionMin);
    WriteV3D(writer, "PositionMax", PositionMax);
}

void CParticleDistributionLine::ReadAttributes(XML::Element& element) {
    ReadV3D(element, "PositionMin", &PositionMin);
    ReadV3D(element, "PositionMax", &PositionMax);
}

CParticleDistribution* CParticleDistributionLine::Clone() const {
    // The cast relies on the factory building this very class for the number GetType returns. The
    // factory may give null, which is passed on to the caller.
    CParticleDistributionLine* c = static_cast<CParticleDistributionLine*>(CreateParticleDistribution(GetType()));
    if (c) {
        CopyPlacement(c);
        c->PositionMin = PositionMin;
        c->PositionMax = PositionMax;
    }
    return c;
}

int CParticleDistributionRadial::Params(ParticleParamRef* out) const {
    CParticleDistributionRadial* self = const_cast<CParticleDistributionRadial*>(this);
    const int n = CParticleDistribution::Params(out);
    out[n] = V2Ref("Radius", self->RadiusMin, self->RadiusMax);
    return n + 1;
}

void CParticleDistributionRadial::WriteAttributes(XML::Writer& writer) {
    writer.WriteAttributeFloat("RadiusMin", RadiusMin);
    writer.WriteAttributeFloat("RadiusMax", RadiusMax);
}

void CParticleDistributionRadial::ReadAttributes(XML::Element& element) {
    // Unlike the vectors, both radii are assigned on each read, with 0 passed as the fallback, so
    // an old radius is not kept on purpose.
    RadiusMin = element.GetAttributeFloat("RadiusMin", nullptr, 0.0f);
    RadiusMax = element.GetAttributeFloat("RadiusMax", nullptr, 0.0f);
}

// T must be the class the factory creates for this object's GetType, as the cast is unchecked.
// Fields beyond the radii are left to the caller; the cilinder copies its lengths afterwards.
template <class T> CParticleDistribution* CParticleDistributionRadial::CloneRadial() const {
    T* c = static_cast<T*>(CreateParticleDistribution(GetType()));
    if (c) {
        CopyPlacement(c);
        c->RadiusMin = RadiusMin;
        c->RadiusMax = RadiusMax;
    }
    return c;
}

namespace {

// The circle's two draws: a direction in the xz plane and a radius spread
// evenly over the ring's area.
V3D CirclePoint(float radiusMin, float radiusMax) {
    // The angle is drawn before the radius, in separate statements, so the draw order is fixed.
    const float u1 = ParticleRandomRange(0, 1);
    float s, c;
    ParticleSinCos(u1 * kTwoPi, &s, &c);
    const float u2 = ParticleRandomRange(0, 1);
    // The square root offsets the growth of area with radius. With radii 0 to 2, u2 = 0.25 gives r
    // = 1: a quarter of the births fall in the inner disc, which holds a quarter of the area.
    const float r = radiusMin + std::sqrt(u2) * (radiusMax - radiusMin);
    return V3D(r * c, 0, r * s);
}

// The sphere's three draws: a unit vector spread evenly (poles on z) and a
// radius spread evenly over the shell's volume.
V3D SpherePoint(float radiusMin, float radiusMax, bool upper) {
    // A uniform z gives even coverage of a sphere, because bands of equal height have equal area.
    const float z = ParticleRandomRange(-1, 1);
    const float u2 = ParticleRandomRange(0, 1);
    float s, c;
    ParticleSinCos(u2 * kTwoPi, &s, &c);
    // Clamped so that a rounding error just below zero cannot turn the square root into NaN.
    const float rho = std::sqrt(std::max(0.0f, 1.0f - z * z));
    V3D d(rho * c, rho * s, z);
    // Folding negative y upward keeps the spread even and costs no extra draw or retry, so full
    // and half spheres both take three draws.
    if (upper)
        d.y = std::fabs(d.y);
    const float u3 = ParticleRandomRange(0, 1);
    // The cube root does for volume what the square root does for area: with radii 0 to 2, u3 =
    // 0.125 gives a root of about 0.5 and r of about 1.
    const float r = radiusMin + float(std::pow(double(u3), double(1.0f / 3.0f))) * (radiusMax - radiusMin);
    return r * d;
}

} // namespace

V3D* CParticleDistributionCircle::GeneratePosition(V3D* out) {
    return Place(out, CirclePoint(RadiusMin, RadiusMax));
}

CParticleDistribution* CParticleDistributionCircle::Clone() const {
    return CloneRadial<CParticleDistributionCircle>();
}

V3D* CParticleDistributionCilinder::GeneratePosition(V3D* out) {
    V3D v = CirclePoint(RadiusMin, RadiusMax);
    // The height is drawn after the two circle draws and replaces the zero y, so the axis runs
    // along y before Euler is applied.
    const float u3 = ParticleRandomRange(0, 1);
    v.y = LengthMin + u3 * (LengthMax - LengthMin);
    return Place(out, v);
}

int CParticleDistributionCilinder::Params(ParticleParamRef* out) const {
    CParticleDistributionCilinder* self = const_cast<CParticleDistributionCilinder*>(this);
    const int n = CParticleDistributionRadial::Params(out);
    out[n] = V2Ref("Length", self->LengthMin, self->LengthMax);
    return n + 1;
}

void CParticleDistributionCilinder::WriteAttributes(XML::Writer& writer) {
    // The radial version must be called here, since WriteXML adds only the base attributes by
    // itself.
    CParticleDistributionRadial::WriteAttributes(writer);
    writer.WriteAttributeFloat("LengthMin", LengthMin);
    writer.WriteAttributeFloat("LengthMax", LengthMax);
}

void CParticleDistributionCilinder::ReadAttributes(XML::Element& element) {
    CParticleDistributionRadial::ReadAttributes(element);
    LengthMin = element.GetAttributeFloat("LengthMin", nullptr, 0.0f);
    LengthMax = element.GetAttributeFloat("LengthMax", nullptr, 0.0f);
}

CParticleDistribution* CParticleDistributionCilinder::Clone() const {
    CParticleDistributionCilinder* c =
        static_cast<CParticleDistributionCilinder*>(CloneRadial<CParticleDistributionCilinder>());
    if (c) {
        c->LengthMin = LengthMin;
        c->LengthMax = LengthMax;
    }
    return c;
}

V3D* CParticleDistributionBox::GeneratePosition(V3D* out) {
    // Three separate draws fill the box's volume. They are named locals because C++ does not fix
    // the order in which constructor arguments are evaluated.
    const float u1 = ParticleRandomRange(0, 1);
    const float u2 = ParticleRandomRange(0, 1);
    const float u3 = ParticleRandomRange(0, 1);
    const V3D v(SizeMin.x + u1 * (SizeMax.x - SizeMin.x), SizeMin.y + u2 * (SizeMax.y - SizeMin.y),
                SizeMin.z + u3 * (SizeMax.z - SizeMin.z));
    return Place(out, v);
}

int CParticleDistributionBox::Params(ParticleParamRef* out) const {
    CParticleDistributionBox* self = const_cast<CParticleDistributionBox*>(this);
    const int n = CParticleDistribution::Params(out);
    out[n] = V3Ref("InitSize", self->SizeMin);
    out[n + 1] = V3Ref("EndSize", self->SizeMax);
    return n + 2;
}

void CParticleDistributionBox::WriteAttributes(XML::Writer& writer) {
    WriteV3D(writer, "SizeMin", SizeMin);
    WriteV3D(writer, "SizeMax", SizeMax);
}

void CParticleDistributionBox::ReadAttributes(XML::Element& element) {
    ReadV3D(element, "SizeMin", &SizeMin);
    ReadV3D(element, "SizeMax", &SizeMax);
}

CParticleDistribution* CParticleDistributionBox::Clone() const {
    CParticleDistributionBox* c = static_cast<CParticleDistributionBox*>(CreateParticleDistribution(GetType()));
    if (c) {
        CopyPlacement(c);
        c->SizeMin = SizeMin;
        c->SizeMax = SizeMax;
    }
    return c;
}

V3D* CParticleDistributionSphere::GeneratePosition(V3D* out) {
    return Place(out, SpherePoint(RadiusMin, RadiusMax, false));
}

CParticleDistribution* CParticleDistributionSphere::Clone() const {
    return CloneRadial<CParticleDistributionSphere>();
}

V3D* CParticleDistributionHemiSphere::GeneratePosition(V3D* out) {
    return Place(out, SpherePoint(RadiusMin, RadiusMax, true));
}

CParticleDistribution* CParticleDistributionHemiSphere::Clone() const {
    return CloneRadial<CParticleDistributionHemiSphere>();
}

CParticleDistributionBSpline::~CParticleDistributionBSpline() {
    delete Curve;
}

void CParticleDistributionBSpline::SetCurve(BSpline* curve) {
    // Passing the curve already held must not free it, or the object would keep a dangling
    // pointer. Passing null drops the curve.
    if (curve != Curve)
        delete Curve;
    Curve = curve;
}

V3D* CParticleDistributionBSpline::GeneratePosition(V3D* out) {
    // Drawn even when there is no curve, so the shared generator advances equally in both cases.
    const float u = ParticleRandomRange(0, 1);
    V3D v(0, 0, 0);
    if (Curve)
        Curve->Evaluate(&v, u);
    return Place(out, v, true);
}

void CParticleDistributionBSpline::ReadAttributes(XML::Element& element) {
    const char* name = element.GetAttribute("Filename", nullptr);
    // Without a Filename, a curve that is already held stays in place.
    if (!name)
        return;
    bool failed = false;
    // The old curve is replaced whether or not parsing succeeds; failure is recorded in the flag
    // that ReadFailed reports.
    SetCurve(BSpline::ParseFromXML(ResolveParticlePath(name), &failed));
    if (failed)
        m_readFailed = true;
}

CParticleDistribution* CParticleDistributionBSpline::Clone() const {
    CParticleDistribution* c = CreateParticleDistribution(GetType());
    if (c)
        CopyPlacement(c);
    return c;
}

// Factory ------------------------------------------------------------------------

namespace {
// Order matters: entry i names kind i + 1, so index 5 is the sphere, kind 6.
const char* const kDistributionNames[8] = {
    "PARTICLE_DISTRIBUTION_POINT",      "PARTICLE_DISTRIBUTION_LINE",    "PARTICLE_DISTRIBUTION_CIRCLE",
    "PARTICLE_DISTRIBUTION_CILINDER",   "PARTICLE_DISTRIBUTION_BOX",     "PARTICLE_DISTRIBUTION_SPHERE",
    "PARTICLE_DISTRIBUTION_HEMISPHERE", "PARTICLE_DISTRIBUTION_BSPLINE",
};
} // namespace

int ParseParticleDistributionType(const char* text) {
    if (!text)
        return 0;
    for (int i = 0; i < 8; ++i)
        if (strcasecmp(kDistributionNames[i], text) == 0)
            return i + 1;
    return 0;
}

// Allocation failure also gives null, so callers must test the result even for a valid kind.
CParticleDistribution* CreateParticleDistribution(int kind) {
    switch (kind) {
    case PARTICLE_DISTRIBUTION_POINT:
        return new (std::nothrow) CParticleDistributionPoint;
    case PARTICLE_DISTRIBUTION_LINE:
        return new (std::nothrow) CParticleDistributionLine;
    case PARTICLE_DISTRIBUTION_CIRCLE:
        return new (std::nothrow) CParticleDistributionCircle;
    case PARTICLE_DISTRIBUTION_CILINDER:
        return new (std::nothrow) CParticleDistributionCilinder;
    case PARTICLE_DISTRIBUTION_BOX:
        return new (std::nothrow) CParticleDistributionBox;
    case PARTICLE_DISTRIBUTION_SPHERE:
        return new (std::nothrow) CParticleDistributionSphere;
    case PARTICLE_DISTRIBUTION_HEMISPHERE:
        return new (std::nothrow) CParticleDistributionHemiSphere;
    case PARTICLE_DISTRIBUTION_BSPLINE:
        return new (std::nothrow) CParticleDistributionBSpline;
    default:
        return nullptr;
    }
}

void DeleteParticleDistribution(CParticleDistribution** slot) {
    if (!slot || !*slot)
        return;
    // The virtual destructor runs the kind's own cleanup, which frees a B-spline's curve.
    delete *slot;
    *slot = nullptr;
}

} // namespace PS
