// The twister's step and its pull on bodies (see Twister.h).
#include "Entities/Twister.h"

#include "Entities/ObjEntity.h"
#include "World/World.h"
#include "World/WorldServices.h"

#include <cmath>
#include <cstring>

namespace {
// Points at the last active twister whose UpdatePhysics ran. It stays set after that step until
// another twister takes over or this one is destroyed.
cTwister* g_current = nullptr;
bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}
} // namespace

cTwister* GetCurrentTwister() {
    return g_current;
}

cTwister::cTwister(const char* name, float x, float z, float yMin, float yMax, float radiusInf, float radiusRot)
    : cEntity(name, x, 0.0f, z), YMin(yMin), YMax(yMax), RadiusInf(radiusInf), RadiusRot(radiusRot) {
    SetCollAble(false);
}

// The current pointer is cleared first, so GetCurrentTwister cannot hand out a dead twister. The
// scene is then told to drop its entry.
cTwister::~cTwister() {
    if (g_current == this)
        g_current = nullptr;
    cWorld* world = GetWorld();
    sWorldServices& s = WorldServices();
    if (world && world->GetPhysicsScene() && s.physicsRemoveTwister)
        s.physicsRemoveTwister(world->GetPhysicsScene(), this);
}

bool cTwister::IsTypeName(const char* typeName) const {
    return (typeName && Is(typeName, "Twister")) || cEntity::IsTypeName(typeName);
}

bool cTwister::AccessInt(const char* name, int* value, bool set) {
    if (Is(name, "Freeze")) {
        if (set)
            Freeze = *value != 0;
        else
            *value = Freeze ? 1 : 0;
        return true;
    }
    return cEntity::AccessInt(name, value, set);
}

bool cTwister::AccessFloat(const char* name, double* value, bool set) {
    struct Field {
        const char* name;
        float* field;
    };
    const Field fields[] = {
        {"YMin", &YMin},     {"YMax", &YMax},           {"RadiusInf", &RadiusInf},      {"RadiusRot", &RadiusRot},
        {"ModVel", &ModVel}, {"ModAscVel", &ModAscVel}, {"ModVelInside", &ModVelInside}};
    for (const Field& f : fields) {
        if (!Is(name, f.name))
            continue;
        if (set) {
            // NaN, infinities and values beyond float range are refused before narrowing, and the
            // field keeps its old value.
            if (!std::isfinite(*value) || std::fabs(*value) > 3.4e38)
                return false;
            *f.field = float(*value);
        } else {
            *value = *f.field;
        }
        return true;
    }
    return cEntity::AccessFloat(name, value, set);
}

void cTwister::UpdatePhysics(float step) {
    (void)step;
    cWorld* world = GetWorld();
    if (!IsActive() || !world)
        return;
    // Set before the world call, because the "!PhysicsSlotCall" made during it works on the
    // current twister.
    g_current = this;
    V3D p;
    GetPosition(&p);
    world->CallForEntitiesInCapsule(8, V3D(p.x, YMin, p.z), V3D(p.x, YMax, p.z), RadiusInf, "!PhysicsSlotCall", false);
}

void cTwister::MoveBody(cEntity* body) {
    sWorldServices& s = WorldServices();
    V3D P, T;
    body->GetPosition(&P);
    GetPosition(&T);
    // The body's own height is left out. With the twister at height 0, where the constructor
    // places it, d is the horizontal offset from the axis and r2 its squared length.
    const V3D d(P.x - T.x, -T.y, P.z - T.z);
    const float r2 = d.LengthSq();
    const float h = body->IsTypeHash(EntityType::Obj) ? static_cast<cObjEntity*>(body)->GetRadius() : 0.0f;
    // The body's vertical extent must overlap the column. With YMin 0 and h 50, a body centred at
    // -40 is taken (10 > 0) and one at -50 is not.
    if (!(P.y + h > YMin && P.y - h < YMax))
        return;
    if (Freeze) {
        if (s.bodySleep)
            s.bodySleep(body);
        return;
    }
    const V3D n = d.Normalized();
    V3D t;
    // Perpendicular to both the radius and the vertical, so this is the horizontal direction in
    // which the body circles.
    V3DCross(&t, n, V3D(0.0f, 1.0f, 0.0f));
    t = t.Normalized();
    const float H = YMax - YMin;
    const V3D v = s.bodyVelocity ? s.bodyVelocity(body) : V3D();
    float vy;
    // The sign of the current vertical speed remembers whether the body is rising or sinking. With
    // a column from 0 to 1000, a rising body keeps +ModAscVel up to 750 and then gets -ModAscVel;
    // a sinking one keeps falling until it is below 250. A body with no vertical speed is lifted.
    if (v.y > 0.0f && P.y > YMin + 0.75f * H)
        vy = -ModAscVel;
    else if (v.y >= 0.0f)
        vy = ModAscVel;
    else if (P.y < YMin + 0.25f * H)
        vy = ModAscVel;
    else
        vy = -ModAscVel;
    V3D u(t.x * ModVel, vy, t.z * ModVel);
    // Since n points outward, subtracting it pulls the body towards the axis. Within RadiusRot the
    // body only circles and moves vertically.
    if (RadiusRot * RadiusRot < r2)
        u = u - n * ModVelInside;
    if (s.bodyWake)
        s.bodyWake(body);
    if (s.bodySetVelocity)
        s.bodySetVelocity(body, u);
    if (body->IsTypeHash(EntityType::Obj))
        static_cast<cObjEntity*>(body)->SetVelocity(V3D(t.x * ModVel, ModVel, t.z * ModVel));
}
