/*
 * Gives a newborn particle its individual values and moves the randomizers' settings to and from
 * XML and the editor's value list. InitParticle first narrows the particle to a sprite or dynamic
 * kind and quietly leaves it alone when the kind lacks the field. The range kinds then write one
 * draw into one field, while the model, floor, light and noise kinds compute from a model or from
 * the particle's current position. Because light, noise, floor and body placement read what
 * earlier randomizers wrote, the order of the list changes the result.
 */
#include "Fx/Engine/ParticleSystem/ParticleRandomizeKinds.h"

#include "Engine3d/Render/Passes/LightAtPoint.h"
#include "Engine3d/Util/Noise.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlValueFormat.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"
#include "Global/Math/Quaternion.h"

#include <cmath>

namespace PS {

namespace {

// The comparisons are arranged so that a NaN fails the first one and comes out as 0.
float Clamp01(float v) {
    return v > 0 ? (v < 1 ? v : 1.0f) : 0.0f;
}

// The sprite kinds carry the look; anything else is left alone.
CParticlePoint* AsPoint(CParticle* p) {
    // The range test relies on the sprite kinds having consecutive type numbers from
    // PARTICLE_POINT to PARTICLE_LEAF. A null particle comes back as null.
    const int t = p ? p->GetType() : 0;
    return t >= PARTICLE_POINT && t <= PARTICLE_LEAF ? static_cast<CParticlePoint*>(p) : nullptr;
}

CParticleDynamic* AsDynamic(CParticle* p) {
    // Narrower than AsPoint: speeds, life and the model and physics records are reached through
    // these two kinds, so other sprites keep theirs untouched.
    const int t = p ? p->GetType() : 0;
    return t == PARTICLE_DYNAMIC || t == PARTICLE_LEAF ? static_cast<CParticleDynamic*>(p) : nullptr;
}

int8_t LowByte(int v) {
    // Keeps the low eight bits and reads them as signed: 300 becomes 44 and 255 becomes -1.
    return int8_t(uint8_t(uint32_t(v) & 0xFFu));
}

} // namespace

// Ranges ---------------------------------------------------------------------------

int CParticleRandomizeInteger::GetRandomValue() const {
    // Worked out in 64 bits because the distance between two ints can exceed an int. With a range
    // of 2 to 5 the span is 3, so a draw of 7 leaves 1 and gives 3; the 5 itself is not reached.
    // The test for a span of zero or less also guards the division.
    const int64_t span = int64_t(EndRange) - int64_t(InitRange);
    if (span <= 0)
        return InitRange;
    return int(int64_t(InitRange) + int64_t(ParticleRandomInt()) % span);
}

void CParticleRandomizeInteger::WriteAttributes(XML::Writer& w) {
    w.WriteAttributeInt("Min", InitRange);
    w.WriteAttributeInt("Max", EndRange);
}

void CParticleRandomizeInteger::ReadAttributes(XML::Element& e) {
    InitRange = e.GetAttributeInt("Min", nullptr, 0);
    EndRange = e.GetAttributeInt("Max", nullptr, 0);
}

int CParticleRandomizeInteger::Values(ParticleValueRef* out) const {
    // The const is cast away because the references point straight at this object's fields, so
    // whoever holds them can write the range; they are valid only while the randomizer lives.
    auto* s = const_cast<CParticleRandomizeInteger*>(this);
    out[0] = {"InitRange", "int", &s->InitRange};
    out[1] = {"EndRange", "int", &s->EndRange};
    return 2;
}

float CParticleRandomizeFloat::GetRandomValue() const {
    return ParticleRandomRange(InitRange, EndRange);
}

void CParticleRandomizeFloat::WriteAttributes(XML::Writer& w) {
    w.WriteAttributeFloat("Min", InitRange);
    w.WriteAttributeFloat("Max", EndRange);
}

void CParticleRandomizeFloat::ReadAttributes(XML::Element& e) {
    InitRange = e.GetAttributeFloat("Min", nullptr, 0.0f);
    EndRange = e.GetAttributeFloat("Max", nullptr, 0.0f);
}

int CParticleRandomizeFloat::Values(ParticleValueRef* out) const {
    auto* s = const_cast<CParticleRandomizeFloat*>(this);
    out[0] = {"InitRange", "float", &s->InitRange};
    out[1] = {"EndRange", "float", &s->EndRange};
    return 2;
}

void CParticleRandomizeSize::InitParticle(CParticle* particle) {
    if (CParticlePoint* p = AsPoint(particle))
        p->SetSize(GetRandomValue());
}

void CParticleRandomizeSizeSpeed::InitParticle(CParticle* particle) {
    if (CParticleDynamic* p = AsDynamic(particle))
        p->SizeSpeed = GetRandomValue();
}

void CParticleRandomizeRotation::InitParticle(CParticle* particle) {
    if (CParticlePoint* p = AsPoint(particle))
        p->SetRotation(GetRandomValue());
}

void CParticleRandomizeRotationSpeed::InitParticle(CParticle* particle) {
    if (CParticleDynamic* p = AsDynamic(particle))
        p->RotationSpeed = GetRandomValue();
}

void CParticleRandomizeLife::InitParticle(CParticle* particle) {
    if (CParticleDynamic* p = AsDynamic(particle))
        p->Life = GetRandomValue();
}

void CParticleRandomizeLifeTime::InitParticle(CParticle* particle) {
    if (CParticleDynamic* p = AsDynamic(particle))
        p->LifeTime = GetRandomValue();
}

void CParticleRandomizeScaleX::InitParticle(CParticle* particle) {
    // SetScale takes both axes at once, so the other one is read back and handed in unchanged.
    // This lets the X and Y kinds stand in one list without undoing each other.
    if (CParticlePoint* p = AsPoint(particle))
        p->SetScale(V2D{GetRandomValue(), p->GetScale().y});
}

void CParticleRandomizeScaleY::InitParticle(CParticle* particle) {
    CParticlePoint* p = AsPoint(particle);
    if (!p)
        return;
    const float x = p->GetScale().x;
    p->SetScale(V2D{x, GetRandomValue()});
}

void CParticleRandomizeSpriteIndex::InitParticle(CParticle* particle) {
    if (CParticlePoint* p = AsPoint(particle))
        p->SpriteIndex = LowByte(GetRandomValue());
}

void CParticleRandomizeSpriteIndexMin::InitParticle(CParticle* particle) {
    if (CParticleDynamic* p = AsDynamic(particle))
        p->SpriteIndexMin = LowByte(GetRandomValue());
}

void CParticleRandomizeSpriteIndexMax::InitParticle(CParticle* particle) {
    if (CParticleDynamic* p = AsDynamic(particle))
        p->SpriteIndexMax = LowByte(GetRandomValue());
}

// Colour ---------------------------------------------------------------------------

V4D CParticleRandomizeColor::GetRandomValue() const {
    // A single t keeps the result on the straight line between the two colours: from (0,0,0,1) to
    // (1,0.5,0,1) with t = 0.5 it is (0.5,0.25,0,1). Separate draws would give hues outside that
    // line.
    const float t = ParticleRandomRange(0, 1);
    V4D c;
    for (int i = 0; i < 4; ++i)
        c[i] = InitRange[i] + t * (EndRange[i] - InitRange[i]);
    return c;
}

void CParticleRandomizeColor::InitParticle(CParticle* particle) {
    if (CParticlePoint* p = AsPoint(particle))
        p->SetColor(GetRandomValue());
}

void CParticleRandomizeColor::WriteAttributes(XML::Writer& w) {
    char text[XML_VALUE_TEXT_SIZE];
    FormatV4D(InitRange, text);
    w.WriteAttribute("Min", text);
    FormatV4D(EndRange, text);
    w.WriteAttribute("Max", text);
}

void CParticleRandomizeColor::ReadAttributes(XML::Element& e) {
    ParseV4D(&InitRange, e.GetAttribute("Min", nullptr));
    ParseV4D(&EndRange, e.GetAttribute("Max", nullptr));
}

int CParticleRandomizeColor::Values(ParticleValueRef* out) const {
    auto* s = const_cast<CParticleRandomizeColor*>(this);
    out[0] = {"InitRange", "FXColor", &s->InitRange};
    out[1] = {"EndRange", "FXColor", &s->EndRange};
    return 2;
}

// Model ----------------------------------------------------------------------------

void CParticleRandomizeModelVertex::Bind(CModelo* model, const int* vertices, int count) {
    Model = model;
    // Pointer and count are made to agree: a count of zero or less drops the list, and a null list
    // sets the count to 0. PickVertex then chooses from the whole model.
    Vertices = count > 0 ? vertices : nullptr;
    VertexCount = Vertices ? count : 0;
}

bool CParticleRandomizeModelVertex::PickVertex(V3D* position, V3D* normal, int* within, int* number) const {
    if (!Model)
        return false;
    // -1 stands for "any vertex". It stays when no list is bound, and a negative number in the
    // list has the same effect.
    int wanted = -1;
    if (VertexCount >= 1 && Vertices)
        wanted = Vertices[ParticleRandomInt() % VertexCount];
    CMallaD3D* mesh = nullptr;
    const bool picked = wanted < 0 ? PickModelVertices(Model, 1, &mesh, within, -1, -1, nullptr, number)
                                   : PickModelVertices(Model, 1, &mesh, within, -1, 0, &wanted, number);
    if (!picked || !mesh)
        return false;
    ReadMeshVertex(Model, mesh, *within, position, normal, nullptr);
    return true;
}

void CParticleRandomizeModelVertex::InitParticle(CParticle* particle) {
    CParticlePoint* p = AsPoint(particle);
    V3D at, normal;
    int within = 0, number = 0;
    if (!p || !PickVertex(&at, &normal, &within, &number))
        return;
    p->SetPosition(at);
    CParticleDynamic* d = AsDynamic(particle);
    // The model record is optional even on a dynamic particle; the position is set in either case.
    if (d && d->ModelInfo) {
        d->ModelInfo->mesh = within;
        d->ModelInfo->vertex = number;
        d->ModelInfo->position = at;
    }
}

void CParticleRandomizeModelExtruder::InitParticle(CParticle* particle) {
    CParticlePoint* p = AsPoint(particle);
    V3D at, normal;
    int within = 0, number = 0;
    if (!p || !PickVertex(&at, &normal, &within, &number))
        return;
    // With a vertex at (1,3,0), a normal of (0,1,0) and Extrussion 2 the particle starts at
    // (1,5,0); a negative Extrussion puts it behind the surface. Velocity and acceleration are
    // replaced, not added to, so a setting of 0 stops a particle that was moving.
    p->SetPosition(at + Extrussion * normal);
    if (CParticleDynamic* d = AsDynamic(particle)) {
        d->Velocity = Velocity * normal;
        d->Acceleration = Acceleration * normal;
    }
    p->SetOrientation(normal);
}

void CParticleRandomizeModelExtruder::WriteAttributes(XML::Writer& w) {
    w.WriteAttributeFloat("Extrussion", Extrussion);
    w.WriteAttributeFloat("Velocity", Velocity);
    w.WriteAttributeFloat("Acceleration", Acceleration);
}

void CParticleRandomizeModelExtruder::ReadAttributes(XML::Element& e) {
    Extrussion = e.GetAttributeFloat("Extrussion", nullptr, 0.0f);
    Velocity = e.GetAttributeFloat("Velocity", nullptr, 0.0f);
    Acceleration = e.GetAttributeFloat("Acceleration", nullptr, 0.0f);
}

int CParticleRandomizeModelExtruder::Values(ParticleValueRef* out) const {
    auto* s = const_cast<CParticleRandomizeModelExtruder*>(this);
    out[0] = {"Velocity", "float", &s->Velocity};
    out[1] = {"Extrussion", "float", &s->Extrussion};
    return 2;
}

// Physics --------------------------------------------------------------------------

void CParticleRandomizePhysics::InitParticle(CParticle* particle) {
    CParticleDynamic* p = AsDynamic(particle);
    if (!p || !p->PhysicsInfo)
        return;
    // The draws are separate statements so that their order from the shared generator is fixed; as
    // arguments of one call their order would be up to the compiler.
    const float rx = ParticleRandomRange(-1, 1);
    const float ry = ParticleRandomRange(-1, 1);
    const float rz = ParticleRandomRange(-1, 1);
    const float s = GetRandomValue();
    CParticleDynamic_PhysicsInfo* r = p->PhysicsInfo;
    r->vector = V3D(s * rx, s * ry, s * rz);
    // The same three numbers serve as the spin and as the Euler angles of the starting
    // orientation. With s = 2 and draws of 0.5, -1 and 0 both are (1,-2,0).
    V4D q;
    QuatFromEuler(&q, r->vector.x, r->vector.y, r->vector.z);
    r->orientation[0] = q.x;
    r->orientation[1] = q.y;
    r->orientation[2] = q.z;
    r->orientation[3] = q.w;
    const ParticleBodyHooks& hooks = GetParticleBodyHooks();
    if (r->body && hooks.setBodySpin) {
        // Negating w alone gives the conjugate up to an overall sign, and both signs mean the same
        // rotation, so the body receives the inverse of the orientation stored in the record.
        const float turned[4] = {q.x, q.y, q.z, -q.w};
        hooks.setBodySpin(r->body, r->vector, turned);
    }
}

void CParticleRandomizePhysX::InitParticle(CParticle* particle) {
    CParticleDynamic* p = AsDynamic(particle);
    if (!p || !p->PhysicsInfo)
        return;
    const ParticleBodyHooks& hooks = GetParticleBodyHooks();
    CParticleDynamic_PhysicsInfo* r = p->PhysicsInfo;
    // A body the record already holds is given back first, since the next assignment overwrites
    // the pointer.
    if (r->body && hooks.release)
        hooks.release(r->body);
    r->body = RequestParticleBody();
    // The body takes position and velocity as they stand now, so a randomizer later in the list
    // that changes the particle's velocity does not reach it through this call.
    if (r->body && hooks.placeBody)
        hooks.placeBody(r->body, p->GetPosition(), p->Velocity);
}

// Light and noise ------------------------------------------------------------------

void CParticleRandomizeLighting::InitParticle(CParticle* particle) {
    CParticlePoint* p = AsPoint(particle);
    if (!p)
        return;
    const V3D& at = p->GetPosition();
    float light[4] = {0, 0, 0, 0};
    AccumulateLightsAtPoint(light, at.x, at.y, at.z, true, false, false);
    const V4D& now = p->GetColor();
    p->SetColor(V4D(Clamp01(light[0]), Clamp01(light[1]), Clamp01(light[2]), now.w));
}

void CParticleRandomizePerlinNoise::InitParticle(CParticle* particle) {
    CParticlePoint* p = AsPoint(particle);
    if (!p)
        return;
    const V3D& at = p->GetPosition();
    const float n = float(PerlinNoise3D(at.x, at.y, at.z, 2, 2, 1));
    V4D c = p->GetColor();
    // Gradient noise runs below zero as well, and those places become fully transparent: -0.3
    // gives 0.
    c.w = Clamp01(n);
    p->SetColor(c);
}

// Floor ----------------------------------------------------------------------------

void CParticleRandomizeFloor::InitParticle(CParticle* particle) {
    CParticlePoint* p = AsPoint(particle);
    if (!p)
        return;
    const V3D at = p->GetPosition();
    const bool given = Orientation.x != 0 || Orientation.y != 0 || Orientation.z != 0;
    // A given Orientation is used at its own length, so (0,-2,0) doubles the reach of the ray.
    const V3D d = given ? Orientation : at.Normalized();
    const V3D end = at + kReach * d;
    V3D hit, normal;
    if (!RaycastWorldClosest(kGroups, at, end, &hit, &normal))
        return;
    // The unit step goes back along the ray, not along the surface normal. From (0,10,0) straight
    // down onto a floor at height 0, at - end is (0,9999,0), so the particle ends at (0,1,0).
    // Without a hit, position and orientation stay as they were.
    p->SetPosition(hit + (at - end).Normalized());
    p->SetOrientation(normal);
}

void CParticleRandomizeFloor::WriteAttributes(XML::Writer& w) {
    w.WriteAttributeV3D("Orientation", Orientation.x, Orientation.y, Orientation.z);
}

void CParticleRandomizeFloor::ReadAttributes(XML::Element& e) {
    const char* text = e.GetAttribute("Orientation", nullptr);
    // A missing or empty attribute keeps the current direction instead of clearing it.
    if (text && *text)
        ParseV3D(&Orientation, text);
}

int CParticleRandomizeFloor::Values(ParticleValueRef* out) const {
    out[0] = {"Orientation", "V3D", const_cast<V3D*>(&Orientation)};
    return 1;
}

} // namespace PS
