// The steering behaviours (see SteeringBehaviours.h).
#include "Entities/SteeringBehaviours.h"

#include "Entities/SteeringEntMechanicalM.h"
#include "Entities/SteeringEntity.h"
#include "Global/Math/Random.h"
#include "World/World.h"

namespace {

CSteeringBehaviours* g_behaviours = nullptr;

V3D PositionOf(const cEntity& e) {
    V3D p;
    e.GetPosition(&p);
    return p;
}

V3D Flat(const V3D& v) {
    return V3D(v.x, 0.0f, v.z);
}

// The result is the wanted velocity (unit direction times M) minus the current one. With M = 1000,
// a direction along +x and v = (400, 0, 0) it is (600, 0, 0), and it falls to zero once the entity
// moves that way at full speed. The flat form drops y before normalizing, so a height difference
// does not shorten the horizontal part, and returns y = 0, so vertical speed is left uncorrected.
V3D* Toward(V3D* out, const CSteeringEntity& e, const V3D& direction, bool flat) {
    const float M = e.GetMaxSteeringSpeed();
    const V3D v = e.GetSteeringVelocity();
    if (flat) {
        const V3D d = Flat(direction).Normalized();
        *out = V3D(M * d.x - v.x, 0.0f, M * d.z - v.z);
    } else {
        *out = direction.Normalized() * M - v;
    }
    return out;
}

V3D* SeparateFrom(V3D* out, const CSteeringEntity& entity, const CRntDList<cEntity*>& group, bool flat) {
    *out = V3D();
    const V3D p = PositionOf(entity);
    for (auto* node = group.GetFirst(); node; node = node->next) {
        cEntity* other = node->value;
        if (!other || other == &entity || !other->IsTypeHash(EntityType::SteeringEntMechanicalM))
            continue;
        // The type hash test above is what makes this downcast valid.
        const CSteeringEntity* o = static_cast<const CSteeringEntity*>(other);
        const V3D q = PositionOf(*o);
        const float reach = entity.GetRadius() + o->GetRadius();
        // Squared lengths avoid a square root: radii 50 and 70 reach 120, so a neighbour 100 away
        // counts (10000 < 14400). Each one adds a full Toward result, and the sum is not averaged.
        if ((q - p).LengthSq() < reach * reach) {
            V3D f;
            Toward(&f, entity, p - q, flat);
            out->Add(f);
        }
    }
    return out;
}

} // namespace

CSteeringBehaviours* GetSteeringBehaviours() {
    if (!g_behaviours)
        g_behaviours = new CSteeringBehaviours;
    return g_behaviours;
}

void DestroySteeringBehaviours() {
    // Pointers obtained earlier from GetSteeringBehaviours dangle after this; the next call to it
    // makes a new object.
    delete g_behaviours;
    g_behaviours = nullptr;
}

V3D* CSteeringBehaviours::Seek(V3D* out, const CSteeringEntity& e, const V3D& target) const {
    return Toward(out, e, target - PositionOf(e), false);
}

V3D* CSteeringBehaviours::Seek2D(V3D* out, const CSteeringEntity& e, const V3D& target) const {
    return Toward(out, e, target - PositionOf(e), true);
}

V3D* CSteeringBehaviours::Flee(V3D* out, const CSteeringEntity& e, const V3D& target) const {
    return Toward(out, e, PositionOf(e) - target, false);
}

V3D* CSteeringBehaviours::Flee2D(V3D* out, const CSteeringEntity& e, const V3D& target) const {
    return Toward(out, e, PositionOf(e) - target, true);
}

V3D* CSteeringBehaviours::DodgeRight(V3D* out, const CSteeringEntity& e, const V3D& target) const {
    V3D s;
    // The finished seek force, velocity correction included, is turned a quarter about the y axis:
    // (10, 0, 0) becomes (0, 0, 10) here and (0, 0, -10) in DodgeLeft.
    Seek(&s, e, target);
    *out = V3D(-s.z, s.y, s.x);
    return out;
}

V3D* CSteeringBehaviours::DodgeRight2D(V3D* out, const CSteeringEntity& e, const V3D& target) const {
    V3D s;
    Seek2D(&s, e, target);
    *out = V3D(-s.z, s.y, s.x);
    return out;
}

V3D* CSteeringBehaviours::DodgeLeft(V3D* out, const CSteeringEntity& e, const V3D& target) const {
    V3D s;
    Seek(&s, e, target);
    *out = V3D(s.z, s.y, -s.x);
    return out;
}

V3D* CSteeringBehaviours::DodgeLeft2D(V3D* out, const CSteeringEntity& e, const V3D& target) const {
    V3D s;
    Seek2D(&s, e, target);
    *out = V3D(s.z, s.y, -s.x);
    return out;
}

V3D* CSteeringBehaviours::Elevate(V3D* out, const CSteeringEntity& e, const V3D& target) const {
    // The whole offset is normalized, so horizontal distance slows the climb: a target 300 across
    // and 400 up gives d.y = 0.8, a wanted vertical speed of 0.8 M.
    const V3D d = (target - PositionOf(e)).Normalized();
    *out = V3D(0.0f, e.GetMaxSteeringSpeed() * d.y - e.GetSteeringVelocity().y, 0.0f);
    return out;
}

V3D* CSteeringBehaviours::Noise(V3D* out, float a) const {
    // The mask leaves 0 to 32767, which maps to -a and +a at the ends.
    auto draw = [a]() { return -a + 2.0f * a * float(Rand() & 0x7FFF) / 32767.0f; };
    out->z = draw();
    out->y = draw();
    out->x = draw();
    return out;
}

V3D* CSteeringBehaviours::Separate(V3D* out, const CSteeringEntity& e, const CRntDList<cEntity*>& group) const {
    return SeparateFrom(out, e, group, false);
}

V3D* CSteeringBehaviours::Separate2D(V3D* out, const CSteeringEntity& e, const CRntDList<cEntity*>& group) const {
    return SeparateFrom(out, e, group, true);
}
