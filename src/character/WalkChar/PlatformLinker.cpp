// The platform linker (see PlatformLinker.h).
#include "character/WalkChar/PlatformLinker.h"

#include "Entities/ObjEntity.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/DynamicElement.h"

#include <cmath>
#include <cstring>

namespace {

bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

// Gives null for an empty reference as well as for an entity of another type, so callers need only
// one check.
cObjEntity* AsObj(cEntity* e) {
    return e && e->IsTypeHash(EntityType::Obj) ? static_cast<cObjEntity*>(e) : nullptr;
}

// The stored offset carried by a platform at a pose.
V3D Carried(const V3D& offset, const V3D& position, const V3D& angles) {
    V3D turned;
    V3DRotateEuler(&turned, offset, angles);
    return turned + position;
}

} // namespace

// The old reference is dropped first, so passing null leaves the linker without a parent.
void cPlatformLinker::AttachToParent(cEntity* character) {
    Parent.Reset();
    if (character)
        character->AttachRef(&Parent);
}

// Ignores bFixPlatform; SetPlatform is the guarded way in. The reset comes before the type test,
// so an entity that is no object still empties the platform.
void cPlatformLinker::Place(cEntity* platform) {
    Platform.Reset();
    if (AsObj(platform))
        platform->AttachRef(&Platform);
}

void cPlatformLinker::SetPlatform(cEntity* e) {
    if (!bFixPlatform)
        Place(e);
}

// LinkPos takes the new point in every case, but with both flags set the old LinkOffset stays, so
// the character keeps being pulled to the same spot on the platform.
void cPlatformLinker::SetLinkPos(const V3D& point) {
    LinkPos = point;
    if (bFixPos && bFixPlatform)
        return;
    cObjEntity* p = AsObj(Platform.Get());
    if (!p) {
        LinkOffset = V3D();
        return;
    }
    // Undoes the platform's position and then its turn. With an unturned platform at (10, 0, 0),
    // the point (12, 1, 0) is stored as (2, 1, 0), and GetLinkPos later applies the current pose
    // to it.
    V3DRotateEulerInverse(&LinkOffset, point - p->GetLogicPosition(), p->GetAngles());
}

V3D cPlatformLinker::GetLinkPos() const {
    cObjEntity* p = AsObj(Platform.Get());
    return p ? Carried(LinkOffset, p->GetLogicPosition(), p->GetAngles()) : V3D();
}

// Measures from LinkPos, the point last given to SetLinkPos, so the result grows until that is
// called again.
V3D cPlatformLinker::GetPlatformDisplacement() const {
    return AsObj(Platform.Get()) ? GetLinkPos() - LinkPos : V3D();
}

V3D cPlatformLinker::GetPlatformDisplacementActor() const {
    cEntity* e = Platform.Get();
    if (!e || !e->IsTypeHash(EntityType::PxDynamicElement))
        return GetPlatformDisplacement();
    auto* element = static_cast<cPxDynamicElement*>(e);
    return Carried(LinkOffset, element->GetActorPosition(), element->GetActorAngles()) - LinkPos;
}

bool cPlatformLinker::ApplySpeedLimit(float dt, V3D* d) {
    // A paused clock has no speed to measure.
    if (!(dt > 0.0f) || SpeedLimit == 0.0f || *d == V3D())
        return false;
    // Rising movement is neither measured nor cut; only a fall counts towards the speed. With dt
    // 0.5 and a limit of 5, (3, 0, 4) travels 5 at speed 10, so k is 0.5 and the result is (1.5,
    // 0, 2).
    const bool down = d->y < 0.0f;
    const float travelled = std::sqrt(d->x * d->x + d->z * d->z + (down ? d->y * d->y : 0.0f));
    const float speed = travelled / dt;
    if (speed <= SpeedLimit)
        return false;
    const float k = SpeedLimit / speed;
    d->x *= k;
    d->z *= k;
    if (down)
        d->y *= k;
    // Clearing both flags lets SetPlatform replace the platform again and SetLinkPos store a new
    // offset.
    bFixPlatform = bFixPos = false;
    if (onLimit.IsSet()) {
        onLimit.PushObject(Parent.Get());
        onLimit.Call(true);
    }
    return true;
}

bool cPlatformLinker::AccessBool(const char* name, bool* value, bool set) {
    bool* field = Is(name, "bFixPlatform") ? &bFixPlatform : Is(name, "bFixPos") ? &bFixPos : nullptr;
    if (!field)
        return cBaseScriptType::AccessBool(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

bool cPlatformLinker::AccessFloat(const char* name, double* value, bool set) {
    if (!Is(name, "SpeedLimit"))
        return cBaseScriptType::AccessFloat(name, value, set);
    if (!set) {
        *value = SpeedLimit;
        return true;
    }
    if (!std::isfinite(*value)) {
        DebugPrintf("WARNING : PlatformLinker SpeedLimit: bad number\n");
        return false;
    }
    SpeedLimit = float(*value);
    return true;
}

bool cPlatformLinker::AccessString(const char* name, const char** value, bool set) {
    if (!Is(name, "onLimit"))
        return cBaseScriptType::AccessString(name, value, set);
    if (set)
        return onLimit.SetFunc(*value);
    *value = onLimit.GetName();
    return true;
}

bool cPlatformLinker::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (!Is(name, "LinkPos"))
        return cBaseScriptType::AccessVector3(name, x, y, z, set);
    if (!set) {
        // A read gives the point as the platform carries it now, not the stored LinkPos.
        const V3D p = GetLinkPos();
        *x = p.x;
        *y = p.y;
        *z = p.z;
        return true;
    }
    if (!std::isfinite(*x) || !std::isfinite(*y) || !std::isfinite(*z)) {
        DebugPrintf("WARNING : PlatformLinker LinkPos: bad number\n");
        return false;
    }
    SetLinkPos(V3D(float(*x), float(*y), float(*z)));
    return true;
}

bool cPlatformLinker::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (Is(name, "oParent")) {
        // Scripts can read the parent but not replace it.
        if (set)
            return false;
        *value = Parent.Get();
        return true;
    }
    if (!Is(name, "oPlatform"))
        return cBaseScriptType::AccessObject(name, value, set);
    if (!set) {
        *value = Platform.Get();
        return true;
    }
    if (!*value) {
        // Emptying goes through SetPlatform, so a fixed platform stays, yet the call still reports
        // success.
        SetPlatform(nullptr);
        return true;
    }
    // A script object that is no entity is refused and the platform kept; an entity that is no
    // object gets through and empties it.
    cEntity* e = dynamic_cast<cEntity*>(*value);
    if (!e)
        return false;
    // The script's choice holds even over a fixed platform.
    Place(e);
    return true;
}
