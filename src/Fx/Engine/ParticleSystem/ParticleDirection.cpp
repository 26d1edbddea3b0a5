/*
 * Draws a velocity and an acceleration by one of four rules: a point between two vectors, a scaled
 * difference of two positions, (1, 1, 1) turned at random, or a given vector turned within an
 * angle. The base class handles named parameters and XML once for all of them, through two virtual
 * steps: Params, which lists pointers to a class's own fields, and the attribute readers and
 * writers. Directions live on the plain heap: CreateParticleDirection makes them, also for Clone,
 * and DeleteParticleDirection frees them.
 */
#include "Fx/Engine/ParticleSystem/ParticleDirection.h"

#include "Engine3d/Engine/Camara.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlValueFormat.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"

#include <new>
#include <strings.h>

namespace PS {

namespace {

// Size of the row arrays the base methods keep on the stack. Params gets no bound and fills as
// many rows as its class has, so a class with more than four needs this raised first; the vector
// kind already uses all four.
constexpr int kMaxParams = 4;
constexpr float kTwoPi = 6.2831855f;

// A missing or empty attribute leaves *out as it was, so the field keeps its earlier value. The
// result lets a caller tell that apart from a value that was given.
bool ReadV3D(const XML::Element& e, const char* name, V3D* out) {
    const char* text = e.GetAttribute(name, nullptr);
    if (!text || !*text)
        return false;
    ParseV3D(out, text);
    return true;
}

void WriteV3D(XML::Writer& w, const char* name, const V3D& v) {
    w.WriteAttributeV3D(name, v.x, v.y, v.z);
}

// Passes 0 as the fallback, so unlike ReadV3D a missing attribute resets the field that takes the
// result.
float Float(const XML::Element& e, const char* name) {
    return e.GetAttributeFloat(name, nullptr, 0.0f);
}

// One u serves all three components, so the result lies on the straight line from a to b, not
// anywhere in the box between them: (0, 0, 0) to (2, 4, 6) at 0.5 gives (1, 2, 3).
V3D Lerp(const V3D& a, const V3D& b, float u) {
    return a + u * (b - a);
}

// (1, 1, 1) turned by three angles drawn over a full turn, times a factor
// drawn between the bounds: four draws.
V3D RandomTurn(float low, float high) {
    // Drawn into locals because C++ leaves the order of evaluating arguments open; this way the
    // random sequence is used up in a fixed order.
    const float a1 = ParticleRandomRange(0, kTwoPi);
    const float a2 = ParticleRandomRange(0, kTwoPi);
    const float a3 = ParticleRandomRange(0, kTwoPi);
    const V3D d = CCamara::RotateByAngles(V3D(1, 1, 1), V3D(a1, a2, a3));
    // With bounds 2 and 6 a draw of 0.25 gives 3. The turned vector is not normalised: (1, 1, 1)
    // is about 1.73 long, so a factor of 3 makes a result about 5.2 long.
    const float s = low + ParticleRandomRange(0, 1) * (high - low);
    return s * d;
}

} // namespace

// Base ---------------------------------------------------------------------------

int CParticleDirection::GetParameterCount() const {
    ParticleParamRef rows[kMaxParams];
    return Params(rows);
}

// Params fills the rows while the arguments are evaluated, so they are complete before
// ParticleParamInfo starts to read them.
void CParticleDirection::GetParameterInfo(int index, char* name, char* typeName) const {
    ParticleParamRef rows[kMaxParams];
    ParticleParamInfo(rows, Params(rows), index, name, typeName);
}

// The rows point at this object's own fields, so a value stored through them changes the direction
// itself; the rows are needed only for the length of the call.
void CParticleDirection::SetParameter(const char* name, const void* value) {
    ParticleParamRef rows[kMaxParams];
    ParticleParamSet(rows, Params(rows), name, value);
}

void CParticleDirection::GetParameter(const char* name, void* value) const {
    ParticleParamRef rows[kMaxParams];
    ParticleParamGet(rows, Params(rows), name, value);
}

void CParticleDirection::WriteAttributes(XML::Writer& writer) {
    writer.WriteAttribute("Type", GetTypeName());
}

// The base version is called by its qualified name to put Type first, then the virtual one adds
// the values of the actual class. An override therefore must not write Type itself, or the
// attribute would appear twice.
void CParticleDirection::WriteXML(const char* name, XML::Writer& writer) {
    writer.BeginElement(name);
    CParticleDirection::WriteAttributes(writer);
    WriteAttributes(writer);
    writer.CloseStartTag(0);
    writer.EndElement(0);
}

// The handler table has one zeroed entry and names no child element, as the whole state of a
// direction is in its attributes.
void CParticleDirection::ReadXML(XML::Element& element) {
    ReadAttributes(element);
    static const XML::HandlerEntry none[1] = {};
    element.ParseChildren(none, nullptr);
}

// Vector -------------------------------------------------------------------------

V3D* CParticleDirectionVector::GenerateVelocity(V3D* out, const V3D&, const V3D&) {
    *out = Lerp(VelocityMin, VelocityMax, ParticleRandomRange(0, 1));
    return out;
}

// Makes its own draw, so the acceleration's place between its bounds does not depend on the one
// drawn for the velocity.
V3D* CParticleDirectionVector::GenerateAcceleration(V3D* out, const V3D&, const V3D&, const V3D&) {
    *out = Lerp(AccelerationMin, AccelerationMax, ParticleRandomRange(0, 1));
    return out;
}

// The const_cast is there because the same rows serve the const getters and SetParameter, which
// needs writable fields. The parameter names differ from the XML ones: MinVelocity here is
// VelocityMin in the attributes.
int CParticleDirectionVector::Params(ParticleParamRef* out) const {
    CParticleDirectionVector* s = const_cast<CParticleDirectionVector*>(this);
    out[0] = {"MinVelocity", "V3D", {&s->VelocityMin.x, &s->VelocityMin.y, &s->VelocityMin.z}, 3};
    out[1] = {"MaxVelocity", "V3D", {&s->VelocityMax.x, &s->VelocityMax.y, &s->VelocityMax.z}, 3};
    out[2] = {"MinAcceleration", "V3D", {&s->AccelerationMin.x, &s->AccelerationMin.y, &s->AccelerationMin.z}, 3};
    out[3] = {"MaxAcceleration", "V3D", {&s->AccelerationMax.x, &s->AccelerationMax.y, &s->AccelerationMax.z}, 3};
    return 4;
}

// Writes only the pairs; a fixed value comes out as two equal bounds and reads back the same.
void CParticleDirectionVector::WriteAttributes(XML::Writer& writer) {
    WriteV3D(writer, "VelocityMin", VelocityMin);
    WriteV3D(writer, "VelocityMax", VelocityMax);
    WriteV3D(writer, "AccelerationMin", AccelerationMin);
    WriteV3D(writer, "AccelerationMax", AccelerationMax);
}

void CParticleDirectionVector::ReadAttributes(XML::Element& element) {
    ReadV3D(element, "VelocityMin", &VelocityMin);
    ReadV3D(element, "VelocityMax", &VelocityMax);
    V3D v;
    // Read after the pair so that the single value wins when both are given; it sets both bounds,
    // which makes every draw give the same vector.
    if (ReadV3D(element, "Velocity", &v))
        VelocityMin = VelocityMax = v;
    ReadV3D(element, "AccelerationMin", &AccelerationMin);
    ReadV3D(element, "AccelerationMax", &AccelerationMax);
    // v may still hold the velocity here, but it is used only when this read has filled it anew.
    if (ReadV3D(element, "Acceleration", &v))
        AccelerationMin = AccelerationMax = v;
}

// The cast holds only while GetType names this very class. Returns null when the allocation fails;
// otherwise the caller owns the copy. A new field has to be added to the list below to be carried
// over.
CParticleDirection* CParticleDirectionVector::Clone() const {
    CParticleDirectionVector* c = static_cast<CParticleDirectionVector*>(CreateParticleDirection(GetType()));
    if (c) {
        c->VelocityMin = VelocityMin;
        c->VelocityMax = VelocityMax;
        c->AccelerationMin = AccelerationMin;
        c->AccelerationMax = AccelerationMax;
    }
    return c;
}

// Offset align -------------------------------------------------------------------

V3D* CParticleDirectionOffsetAlign::GenerateVelocity(V3D* out, const V3D& offset, const V3D& at) {
    // Bounds 1 and 3 with a draw of 0.5 give 2; with at (5, 0, 0) and offset (1, 0, 0) the
    // velocity is (8, 0, 0). It grows with the distance, is zero when the two points meet, and a
    // negative multiplier turns it round.
    const float m = VelocityMultiplierMin + ParticleRandomRange(0, 1) * (VelocityMultiplierMax - VelocityMultiplierMin);
    *out = m * (at - offset);
    return out;
}

V3D* CParticleDirectionOffsetAlign::GenerateAcceleration(V3D* out, const V3D& offset, const V3D& at, const V3D&) {
    const float m =
        AccelerationMultiplierMin + ParticleRandomRange(0, 1) * (AccelerationMultiplierMax - AccelerationMultiplierMin);
    *out = m * (at - offset);
    return out;
}

// Each pair of bounds is one V2D parameter, minimum as x and maximum as y; the unused third
// pointer stays null and the count of 2 says so.
int CParticleDirectionOffsetAlign::Params(ParticleParamRef* out) const {
    CParticleDirectionOffsetAlign* s = const_cast<CParticleDirectionOffsetAlign*>(this);
    out[0] = {"VelocityMultiplier", "V2D", {&s->VelocityMultiplierMin, &s->VelocityMultiplierMax, nullptr}, 2};
    out[1] = {
        "AccelerationMultiplier", "V2D", {&s->AccelerationMultiplierMin, &s->AccelerationMultiplierMax, nullptr}, 2};
    return 2;
}

void CParticleDirectionOffsetAlign::WriteAttributes(XML::Writer& writer) {
    writer.WriteAttributeFloat("VelocityMultiplierMin", VelocityMultiplierMin);
    writer.WriteAttributeFloat("VelocityMultiplierMax", VelocityMultiplierMax);
    writer.WriteAttributeFloat("AccelerationMultiplierMin", AccelerationMultiplierMin);
    writer.WriteAttributeFloat("AccelerationMultiplierMax", AccelerationMultiplierMax);
}

void CParticleDirectionOffsetAlign::ReadAttributes(XML::Element& element) {
    VelocityMultiplierMin = Float(element, "VelocityMultiplierMin");
    VelocityMultiplierMax = Float(element, "VelocityMultiplierMax");
    // Here 0 stands for not given: with bounds 1 and 3, a single value of 2 makes both 2, while 0
    // leaves them at 1 and 3.
    if (const float v = Float(element, "VelocityMultiplier"); v != 0)
        VelocityMultiplierMin = VelocityMultiplierMax = v;
    AccelerationMultiplierMin = Float(element, "AccelerationMultiplierMin");
    AccelerationMultiplierMax = Float(element, "AccelerationMultiplierMax");
    if (const float a = Float(element, "AccelerationMultiplier"); a != 0)
        AccelerationMultiplierMin = AccelerationMultiplierMax = a;
}

CParticleDirection* CParticleDirectionOffsetAlign::Clone() const {
    CParticleDirectionOffsetAlign* c = static_cast<CParticleDirectionOffsetAlign*>(CreateParticleDirection(GetType()));
    if (c) {
        c->VelocityMultiplierMin = VelocityMultiplierMin;
        c->VelocityMultiplierMax = VelocityMultiplierMax;
        c->AccelerationMultiplierMin = AccelerationMultiplierMin;
        c->AccelerationMultiplierMax = AccelerationMultiplierMax;
    }
    return c;
}

// Random -------------------------------------------------------------------------

V3D* CParticleDirectionRandom::GenerateVelocity(V3D* out, const V3D&, const V3D&) {
    *out = RandomTurn(VelocityMin, VelocityMax);
    return out;
}

// Takes four fresh draws, so the acceleration points in a direction unrelated to the velocity's.
V3D* CParticleDirectionRandom::GenerateAcceleration(V3D* out, const V3D&, const V3D&, const V3D&) {
    *out = RandomTurn(AccelerationMin, AccelerationMax);
    return out;
}

// Velocity and Acceleration are ranges of a scalar factor in this class, not vectors as in the
// vector kind's attributes of the same names.
int CParticleDirectionRandom::Params(ParticleParamRef* out) const {
    CParticleDirectionRandom* s = const_cast<CParticleDirectionRandom*>(this);
    out[0] = {"Velocity", "V2D", {&s->VelocityMin, &s->VelocityMax, nullptr}, 2};
    out[1] = {"Acceleration", "V2D", {&s->AccelerationMin, &s->AccelerationMax, nullptr}, 2};
    return 2;
}

void CParticleDirectionRandom::WriteAttributes(XML::Writer& writer) {
    writer.WriteAttributeFloat("VelocityMin", VelocityMin);
    writer.WriteAttributeFloat("VelocityMax", VelocityMax);
    writer.WriteAttributeFloat("AccelerationMin", AccelerationMin);
    writer.WriteAttributeFloat("AccelerationMax", AccelerationMax);
}

// There is no single-value form here, and bounds left out become 0; with both at 0 the result is a
// zero vector.
void CParticleDirectionRandom::ReadAttributes(XML::Element& element) {
    VelocityMin = Float(element, "VelocityMin");
    VelocityMax = Float(element, "VelocityMax");
    AccelerationMin = Float(element, "AccelerationMin");
    AccelerationMax = Float(element, "AccelerationMax");
}

CParticleDirection* CParticleDirectionRandom::Clone() const {
    CParticleDirectionRandom* c = static_cast<CParticleDirectionRandom*>(CreateParticleDirection(GetType()));
    if (c) {
        c->VelocityMin = VelocityMin;
        c->VelocityMax = VelocityMax;
        c->AccelerationMin = AccelerationMin;
        c->AccelerationMax = AccelerationMax;
    }
    return c;
}

// Cone ---------------------------------------------------------------------------

V3D* CParticleDirectionCone::GenerateVelocity(V3D* out, const V3D&, const V3D&) {
    // Length bounds 2 and 4 with a draw of 0.5 give 3; with an Angle of 0, a Vector of (0, 0, 1)
    // then yields (0, 0, 3). Vector is used at its stored length, so the length is the actual
    // speed only for a unit vector.
    const float length = LengthMin + ParticleRandomRange(0, 1) * (LengthMax - LengthMin);
    // Each axis gets its own angle within plus or minus Angle, so the three turns together can
    // exceed Angle.
    const float b1 = ParticleRandomRange(-Angle, Angle);
    const float b2 = ParticleRandomRange(-Angle, Angle);
    const float b3 = ParticleRandomRange(-Angle, Angle);
    *out = length * CCamara::RotateByAngles(Vector, V3D(b1, b2, b3));
    return out;
}

// Constant zero, and no random number is used up.
V3D* CParticleDirectionCone::GenerateAcceleration(V3D* out, const V3D&, const V3D&, const V3D&) {
    *out = V3D(0, 0, 0);
    return out;
}

int CParticleDirectionCone::Params(ParticleParamRef* out) const {
    CParticleDirectionCone* s = const_cast<CParticleDirectionCone*>(this);
    out[0] = {"Vector", "V3D", {&s->Vector.x, &s->Vector.y, &s->Vector.z}, 3};
    out[1] = {"Angle", "float", {&s->Angle, nullptr, nullptr}, 1};
    out[2] = {"Length", "V2D", {&s->LengthMin, &s->LengthMax, nullptr}, 2};
    return 3;
}

void CParticleDirectionCone::WriteAttributes(XML::Writer& writer) {
    WriteV3D(writer, "Vector", Vector);
    writer.WriteAttributeFloat("Angle", Angle);
    writer.WriteAttributeFloat("LengthMin", LengthMin);
    writer.WriteAttributeFloat("LengthMax", LengthMax);
}

// Without its attribute Vector keeps its value, but the angle and lengths fall to 0, and zero
// lengths mean no velocity.
void CParticleDirectionCone::ReadAttributes(XML::Element& element) {
    ReadV3D(element, "Vector", &Vector);
    Angle = Float(element, "Angle");
    LengthMin = Float(element, "LengthMin");
    LengthMax = Float(element, "LengthMax");
}

CParticleDirection* CParticleDirectionCone::Clone() const {
    CParticleDirectionCone* c = static_cast<CParticleDirectionCone*>(CreateParticleDirection(GetType()));
    if (c) {
        c->Vector = Vector;
        c->Angle = Angle;
        c->LengthMin = LengthMin;
        c->LengthMax = LengthMax;
    }
    return c;
}

// Factory ------------------------------------------------------------------------

int ParseParticleDirectionType(const char* text) {
    // The order is tied to the kind numbers: index plus one is the kind, so the cone's name at
    // index 3 gives 4. Null or unknown text gives 0, for which CreateParticleDirection returns
    // null.
    static const char* const kNames[4] = {"PARTICLE_DIRECTION_VECTOR", "PARTICLE_DIRECTION_OFFSETALIGN",
                                          "PARTICLE_DIRECTION_RANDOM", "PARTICLE_DIRECTION_CONE"};
    if (!text)
        return 0;
    for (int i = 0; i < 4; ++i)
        if (strcasecmp(kNames[i], text) == 0)
            return i + 1;
    return 0;
}

// A failed allocation gives null instead of an exception, which is why the Clone methods test the
// result before copying.
CParticleDirection* CreateParticleDirection(int kind) {
    switch (kind) {
    case PARTICLE_DIRECTION_VECTOR:
        return new (std::nothrow) CParticleDirectionVector;
    case PARTICLE_DIRECTION_OFFSETALIGN:
        return new (std::nothrow) CParticleDirectionOffsetAlign;
    case PARTICLE_DIRECTION_RANDOM:
        return new (std::nothrow) CParticleDirectionRandom;
    case PARTICLE_DIRECTION_CONE:
        return new (std::nothrow) CParticleDirectionCone;
    default:
        return nullptr;
    }
}

// Takes the address of the pointer so that it can be cleared after the delete; a second call on
// the same slot then does nothing.
void DeleteParticleDirection(CParticleDirection** slot) {
    if (!slot || !*slot)
        return;
    delete *slot;
    *slot = nullptr;
}

} // namespace PS
