// Minimal camera entities (see CameraEntities.h).
#include "Entities/Camera/CameraEntities.h"

#include "Entities/Camera/ScenePresets.h"
#include "Entities/ObjEntity.h"
#include "World/ObjEntityServices.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "Global/Gvar/Gvar.h"

#include <cstring>

// The view index starts at -1, meaning that the camera drives no view yet.
cCamControl::cCamControl(const char* name, float x, float y, float z)
    : cEntity(name, x, y, z), m_view(-1), m_lockedOnModel(false) {
    // The camera holds its own position beside the entity's, so both must start at the same point.
    m_camera.position = V3D(x, y, z);
}

// Null never matches here and is passed on to the base class.
bool cCamControl::IsTypeName(const char* typeName) const {
    return (typeName && !std::strcmp(typeName, "Cam")) || cEntity::IsTypeName(typeName);
}

// Keeps the entity's position and the camera's in step; writing just one would leave readers of
// the other at the old place.
void cCamControl::SetPosition(const V3D& position) {
    cEntity::SetPosition(position);
    m_camera.position = position;
}

// The chain makes a follow camera answer to "FCam", to "Cam" and to whatever the entity base
// accepts.
bool cFollowCamEntity::IsTypeName(const char* typeName) const {
    return (typeName && !std::strcmp(typeName, "FCam")) || cCamControl::IsTypeName(typeName);
}

// Keeps a two-way link: m_target refers to the entity, and an object entity points back to this
// camera. The old side is undone before the new one is made, so passing the current target again
// just rebuilds the link, and null leaves the camera following nothing.
void cFollowCamEntity::SetTarget(cEntity* target) {
    cEntity* previous = m_target.Get();
    if (previous && previous->IsTypeHash(EntityType::Obj)) {
        cObjEntity* obj = static_cast<cObjEntity*>(previous);
        // Another camera may have taken the object over. If A follows X and then B does too, X
        // points to B, and A must not clear that when it leaves.
        if (obj->GetFollowCamera() == this)
            obj->SetFollowCamera(nullptr);
    }
    m_target.Reset();
    if (target) {
        // Entities of other types are followed through the reference alone, as only objects hold a
        // back pointer.
        target->AttachRef(&m_target);
        if (target->IsTypeHash(EntityType::Obj))
            static_cast<cObjEntity*>(target)->SetFollowCamera(this);
    }
}

// Null drops the fixed camera. The counter rises on each call, including one with null or with the
// camera already in use.
void cFollowCamEntity::SetFixedCamera(cEntity* fixedCam) {
    if (fixedCam)
        fixedCam->AttachRef(&m_fixedCam);
    else
        m_fixedCam.Reset();
    ++fixedCameraSwitches;
}

// Only an entity of type FxCm is adopted. An unknown name or another type changes neither the
// current fixed camera nor the counter.
void cFollowCamEntity::SetFixedCameraByName(const char* name) {
    cWorld* world = GetWorld();
    cEntity* e = world && name ? world->FindEntity(name) : nullptr;
    if (e && e->IsTypeHash(EntityType::FxCm))
        SetFixedCamera(e);
}

bool cFixedCamEntity::IsTypeName(const char* typeName) const {
    return (typeName && !std::strcmp(typeName, "FxCm")) || cCamControl::IsTypeName(typeName);
}

// Handles "Priority" here and leaves other names to the camera base; true means the name was
// known. The name is compared directly, so it must not be null.
bool cFixedCamEntity::AccessInt(const char* name, int* value, bool set) {
    if (!std::strcmp(name, "Priority")) {
        if (set)
            Priority = *value;
        else
            *value = Priority;
        return true;
    }
    return cCamControl::AccessInt(name, value, set);
}

namespace {

// Declared early because the three helpers below call it before its definition further down in the
// same unnamed namespace.
cFollowCamEntity* AsFollow(cEntity* e);
cEntity* FollowFixedCamera(cEntity* follow) {
    cFollowCamEntity* f = AsFollow(follow);
    return f ? f->GetFixedCamera() : nullptr;
}
void FollowSetFixedCamera(cEntity* follow, cEntity* fixedCam) {
    if (cFollowCamEntity* f = AsFollow(follow))
        f->SetFixedCamera(fixedCam);
}
void FollowSetFixedCameraByName(cEntity* follow, const char* name) {
    if (cFollowCamEntity* f = AsFollow(follow))
        f->SetFixedCameraByName(name);
}

// Gives each class a plain function with the factory's signature; the new object is returned to
// the caller.
template <class T> cEntity* Make(const char* name, float x, float y, float z) {
    return new T(name, x, y, z);
}

// The hash test must come before the cast. Follow and fixed cameras pass it as well if their own
// test falls back to cCamControl.
cCamControl* AsCamera(cEntity* e) {
    return e && e->IsTypeHash(EntityType::Cam) ? static_cast<cCamControl*>(e) : nullptr;
}

void SetView(cEntity* camera, int view) {
    if (cCamControl* c = AsCamera(camera))
        c->SetView(view);
}

// Copies the stored direction as it is. Nothing is written when the entity is no camera, so the
// caller's values remain.
void Placement(cEntity* camera, V3D* position, V3D* direction) {
    if (cCamControl* c = AsCamera(camera)) {
        *position = c->GetCamera()->position;
        *direction = c->GetCamera()->direction;
    }
}

// The pointer leads into the camera entity itself and is valid only as long as that entity lives.
CModelCamera* CameraObject(cEntity* camera) {
    cCamControl* c = AsCamera(camera);
    return c ? c->GetCamera() : nullptr;
}

// A camera locked to a model's camera reports no target, even when one is set.
cEntity* ListenerTarget(cEntity* camera) {
    if (!camera || !camera->IsTypeHash(EntityType::FCam))
        return nullptr;
    cFollowCamEntity* f = static_cast<cFollowCamEntity*>(camera);
    return f->IsLockedOnModelCamera() ? nullptr : f->GetTarget();
}

// Removes the model link from any camera, then the target from a follow camera, whose SetTarget
// also clears the object's back pointer.
void UnlinkFollow(cEntity* camera) {
    if (cCamControl* c = AsCamera(camera))
        c->LinkToEntity(nullptr);
    if (camera && camera->IsTypeHash(EntityType::FCam))
        static_cast<cFollowCamEntity*>(camera)->SetTarget(nullptr);
}

cFollowCamEntity* AsFollow(cEntity* e) {
    return e && e->IsTypeHash(EntityType::FCam) ? static_cast<cFollowCamEntity*>(e) : nullptr;
}

// Only counts the call; the step length is ignored. Slot, frame and inactive calls have separate
// counters, so they can be told apart.
void FollowSlot(cEntity* camera, float) {
    if (cFollowCamEntity* f = AsFollow(camera))
        ++f->slotSteps;
}

void FollowFrame(cEntity* camera, float) {
    if (cFollowCamEntity* f = AsFollow(camera))
        ++f->frameSteps;
}

void FollowInactive(cEntity* camera, float) {
    if (cFollowCamEntity* f = AsFollow(camera))
        ++f->inactiveSteps;
}

// Pitch goes to x and yaw to y, while z keeps its value. FollowView returns these same angles.
void FollowViewAngles(cEntity* camera, float pitch, float yaw) {
    if (cFollowCamEntity* f = AsFollow(camera)) {
        f->angles.x = pitch;
        f->angles.y = yaw;
    }
}

// SetTarget rather than a bare reset, so that the object's pointer back to this camera is cleared
// too.
void FollowRelease(cEntity* camera) {
    if (cFollowCamEntity* f = AsFollow(camera))
        f->SetTarget(nullptr);
}

// No fixed cameras exist yet.
bool FollowUsesFixed(cEntity*) {
    return false;
}

// Leaves all three outputs unchanged when the entity is null or not a follow camera.
void FollowView(cEntity* camera, V3D* angles, float* camAng, float* distance) {
    if (cFollowCamEntity* f = AsFollow(camera)) {
        *angles = f->angles;
        *camAng = f->camAng;
        *distance = f->distance;
    }
}

} // namespace

// Connects the functions above to the service tables and enters the three camera classes in the
// factory. Creating one of them by its hash, or calling a camera service, relies on this having
// run.
void RegisterCameraEntities() {
    sObjEntityServices& o = ObjEntityServices();
    o.followCamSlot = &FollowSlot;
    o.followCamFrame = &FollowFrame;
    o.followCamInactive = &FollowInactive;
    o.followCamSetViewAngles = &FollowViewAngles;
    o.followCamRelease = &FollowRelease;
    o.followCamUsesFixedForPlayer = &FollowUsesFixed;
    o.followCamView = &FollowView;
    cWorld::RegisterEntityClass(EntityType::Cam, &Make<cCamControl>);
    cWorld::RegisterEntityClass(EntityType::FCam, &Make<cFollowCamEntity>);
    cWorld::RegisterEntityClass(EntityType::FxCm, &Make<cFixedCamEntity>);
    sWorldServices& s = WorldServices();
    s.followCamFixedCamera = &FollowFixedCamera;
    s.followCamSetFixedCamera = &FollowSetFixedCamera;
    s.followCamSetFixedCameraByName = &FollowSetFixedCameraByName;
    s.cameraSetView = &SetView;
    s.cameraPlacement = &Placement;
    s.cameraObject = &CameraObject;
    s.cameraListenerTarget = &ListenerTarget;
    s.cameraUnlinkFollow = &UnlinkFollow;
    s.releaseCameraManagers = &DeletePresetManagers;
}

namespace {
// These have constant initial values, so they are set before the constructors of the variables
// below receive their addresses.
float g_fpsCamDist = 20.0f, g_arrowActiveRadius = 200.0f, g_arrowDeactivationRadius = 400.0f;
cFGvar FPSCamDistGvar("FPSCamDist", &g_fpsCamDist, 0, "Camera distance for Firs Person mode switch");
cFGvar ArrowActiveRadiusGvar("ArrowActiveRadius", &g_arrowActiveRadius, 0,
                             "Indicates the radius between entities to start actions");
cFGvar ArrowDeactivationRadiusGvar("ArrowDeactivationRadius", &g_arrowDeactivationRadius, 0,
                                   "Indicates the radius between entities to start actions");
} // namespace

// Reads the variable on each call, so a changed setting is seen at once by callers that do not
// keep the result.
float FPSCamDist() {
    return g_fpsCamDist;
}
float ArrowActiveRadius() {
    return g_arrowActiveRadius;
}
float ArrowDeactivationRadius() {
    return g_arrowDeactivationRadius;
}
