// The cloth entity's script members and its one method. Members that need
// the SDK cloth are refused while the entity has none; names the cloth does
// not know go to the entity's members.
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/ClothEntity.h"

#include <cmath>
#include <cstring>

namespace {

// The match is exact and case-sensitive, and neither pointer may be null, so the callers test the
// name before they get here.
bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

const double kRadToDeg = 180.0 * 0.3183098861837907;
const double kDegToRad = 0.017453292519943295;

// The SDK cloth's float properties by member name.
struct sClothProperty {
    const char* name;
    // Pointers to member functions, called on the entity's current cloth, so one loop in
    // AccessFloat serves every row.
    NxReal (NxCloth::*get)() const;
    void (NxCloth::*set)(NxReal);
};
// A row added here becomes both readable and writable with no other change. Density has no row
// because it can only be read.
const sClothProperty kProperties[] = {
    {"BendingStiffness", &NxCloth::getBendingStiffness, &NxCloth::setBendingStiffness},
    {"StretchingStiffness", &NxCloth::getStretchingStiffness, &NxCloth::setStretchingStiffness},
    {"DampingCoefficient", &NxCloth::getDampingCoefficient, &NxCloth::setDampingCoefficient},
    {"Friction", &NxCloth::getFriction, &NxCloth::setFriction},
    {"TearFactor", &NxCloth::getTearFactor, &NxCloth::setTearFactor},
    {"AttachmentTearFactor", &NxCloth::getAttachmentTearFactor, &NxCloth::setAttachmentTearFactor},
    {"CollisionResponseCoefficient", &NxCloth::getCollisionResponseCoefficient,
     &NxCloth::setCollisionResponseCoefficient},
    {"AttachmentResponseCoefficient", &NxCloth::getAttachmentResponseCoefficient,
     &NxCloth::setAttachmentResponseCoefficient},
    {"SleepLinearVelocity", &NxCloth::getSleepLinearVelocity, &NxCloth::setSleepLinearVelocity},
    {"Thickness", &NxCloth::getThickness, &NxCloth::setThickness},
};

} // namespace

// The flag is a field of the entity, so it can be set before there is a cloth.
bool cPxCloth::AccessBool(const char* name, bool* value, bool set) {
    if (name && Is(name, "SaveClothState")) {
        if (set)
            m_saveClothState = *value;
        else
            *value = m_saveClothState;
        return true;
    }
    return cEntity::AccessBool(name, value, set);
}

bool cPxCloth::AccessInt(const char* name, int* value, bool set) {
    if (!name || !*name)
        return false;
    NxCloth* cloth = GetCloth();
    // Only the write is handled here; a read of "Enable" matches no flag below and ends in
    // cEntity::AccessInt.
    if (Is(name, "Enable") && set) {
        if (!cloth)
            return false;
        if (*value != 0)
            WakeUp();
        else
            ForceSleep();
        return true;
    }
    // Zero stands for "neither name" and sends the call on to the base.
    const NxU32 flag = Is(name, "EnableTearing")           ? NxU32(NX_CLF_TEARABLE)
                       : Is(name, "EnableCollisionTwoWay") ? NxU32(NX_CLF_COLLISION_TWOWAY)
                                                           : 0u;
    // A read gives the masked bit itself, not 1, so the result is to be compared with zero.
    if (flag) {
        if (!cloth)
            return false;
        if (set)
            SetFlag(flag, *value != 0);
        else
            *value = int(cloth->getFlags() & flag);
        return true;
    }
    return cEntity::AccessInt(name, value, set);
}

bool cPxCloth::AccessFloat(const char* name, double* value, bool set) {
    if (!name || !*name)
        return false;
    // Kept for a later "Force"; nothing is pushed yet.
    if (Is(name, "TempForceRadius") && set) {
        m_tempForceRadius = float(*value);
        return true;
    }
    // Both factors live in the entity, so they work without a cloth and one pointer serves the
    // read and the write.
    float* factor = Is(name, "ShotImpulseFactor")   ? &m_shotImpulseFactor
                    : Is(name, "ExplImpulseFactor") ? &m_explImpulseFactor
                                                    : nullptr;
    if (factor) {
        if (set)
            *factor = float(*value);
        else
            *value = *factor;
        return true;
    }
    NxCloth* cloth = GetCloth();
    for (const sClothProperty& p : kProperties)
        if (Is(name, p.name)) {
            // A known name without a cloth fails at once instead of being tried on the base.
            if (!cloth)
                return false;
            if (set)
                (cloth->*p.set)(NxReal(*value));
            else
                *value = (cloth->*p.get)();
            return true;
        }
    // A write to "Density" skips this branch and is left to the base.
    if (Is(name, "Density") && !set) {
        if (!cloth)
            return false;
        *value = cloth->getDensity();
        return true;
    }
    return cEntity::AccessFloat(name, value, set);
}

bool cPxCloth::AccessString(const char* name, const char** value, bool set) {
    if (!name || !*name)
        return false;
    return cEntity::AccessString(name, value, set);
}

bool cPxCloth::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (!name || !*name)
        return false;
    if (Is(name, "Ang")) {
        if (set) {
            SetAngles(V3D(float(*x * kDegToRad), float(*y * kDegToRad), float(*z * kDegToRad)));
        } else {
            const V3D a = GetAngles();
            *x = a.x * kRadToDeg, *y = a.y * kRadToDeg, *z = a.z * kRadToDeg;
        }
        return true;
    }
    if (Is(name, "Pos")) {
        if (set) {
            SetPosition(V3D(float(*x), float(*y), float(*z)));
        } else {
            V3D p;
            GetPosition(&p);
            *x = p.x, *y = p.y, *z = p.z;
        }
        return true;
    }
    if (Is(name, "ExternalAcceleration")) {
        if (set) {
            SetExternalAcceleration(V3D(float(*x), float(*y), float(*z)));
            // A new acceleration restarts the awake time, so a tearable cloth gets its full time
            // to react before it is put to sleep.
            m_awakeTime = 0.0f;
        } else {
            const V3D a = GetExternalAcceleration();
            *x = a.x, *y = a.y, *z = a.z;
        }
        return true;
    }
    // "TempForcePos" and "TempForceRadius" must be set before "Force", which does the push. Both
    // stay set afterwards, so a second "Force" reuses the same sphere; the radius is 0 until a
    // script gives one.
    if (set && Is(name, "TempForcePos")) {
        m_tempForcePos = V3D(float(*x), float(*y), float(*z));
        return true;
    }
    if (set && Is(name, "Force")) {
        AddExplosion(m_tempForcePos, V3D(float(*x), float(*y), float(*z)), m_tempForceRadius, true);
        return true;
    }
    return cEntity::AccessVector3(name, x, y, z, set);
}

int cPxCloth::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!name || !Is(name, "AttachVertexIdToWorldPos"))
        return cEntity::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    // The letters must end inside their array before they are matched as a string, hence the order
    // of the two tests. Other signatures go to the base.
    if (!std::memchr(args->letters, 0, sizeof(args->letters)) || !in.Match("ffff"))
        return cEntity::CallFunction(name, args, state);
    float f[4];
    // All four numbers, the vertex and then x, y and z, are read before the cloth is touched, so a
    // bad one leaves it unchanged.
    for (float& v : f)
        if (!in.ReadFloat(&v) || !std::isfinite(v)) {
            DebugPrintf("WARNING : '%s' %s: bad number argument\n", GetName(), name);
            return 0;
        }
    // The vertex arrives as a float, and the range test keeps its conversion to NxU32 defined. The
    // fraction is dropped: 12.7 attaches vertex 12, while -0.5 is refused. Without a cloth the
    // call does nothing and still returns 0.
    NxCloth* cloth = GetCloth();
    // A vertex past the particles is refused by the cloth itself.
    if (cloth && f[0] >= 0.0f && f[0] < 4294967296.0f)
        cloth->attachVertexToGlobalPosition(NxU32(f[0]), NxVec3(f[1], f[2], f[3]));
    return 0;
}
