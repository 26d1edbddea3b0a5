// The camera base entity and the camera services of the world (see CameraEntities.h).
#include "Entities/Camera/CameraEntities.h"

#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Entities/Camera/CamPath.h"
#include "Entities/Camera/EditorCamera.h"
#include "Entities/Camera/FixedCamera.h"
#include "Entities/Camera/FreeCamera.h"
#include "Entities/Camera/ScenePresets.h"
#include "Entities/ObjEntity.h"
#include "Entities/ScriptMemberAccess.h"
#include "Global/TextHelpers.h"
#include "Main/Debug/DebugOutput.h"
#include "World/ObjEntityServices.h"
#include "World/World.h"
#include "World/WorldServices.h"

#include <cmath>
#include <cstring>

using EntityMembers::Is;

namespace {
// Angles are stored in radians and shown to scripts in degrees: 90 * kToRad gives 1.5708 and
// 1.5708 * kToDeg gives 90 again.
constexpr double kToRad = 0.017453292519943295;
constexpr double kToDeg = 57.29577951308232;

// Stops NaN and infinity from a script before they reach a camera field; the caller must drop the
// value when this returns false.
bool Finite(double v, const char* entity, const char* member) {
    if (std::isfinite(v))
        return true;
    DebugPrintf("WARNING : '%s' %s: bad number\n", entity, member);
    return false;
}
} // namespace

// cCamControl ---------------------------------------------------------------------------

cCamControl::cCamControl(const char* name, float x, float y, float z) : cEntity(name, x, y, z), m_view(-1) {
    // IsLockedOnModelCamera tests only the first character, so the text must be empty before
    // anything asks.
    m_entityLink[0] = 0;
    // The model camera keeps its own copy of the position, and GetPosition reports that copy
    // rather than the entity's.
    m_camera.position = V3D(x, y, z);
    m_camera.nearPlane = 100.0f;
    m_camera.farPlane = 400000.0f;
}

// Undoes each place that may still refer to this camera, and only then releases it.
cCamControl::~cCamControl() {
    cWorld* world = GetWorld();
    // The view may have been given to another camera since; its name must then stay, so the view
    // is cleared only while it still names this one.
    if (m_view >= 0 && world && !std::strcmp(world->GetCameraName(m_view), GetName()))
        world->SetCamera(m_view, "");
    // The renderer must not keep drawing through a camera that is gone.
    if (GetActiveCamera() == &m_camera)
        SetActiveCamera(nullptr);
    // The level's world may be set aside (the menu book's world current) and
    // still look through this camera: every world lets go of it.
    CCamara* mine = m_camera.GetCamera();
    for (CMundo* world3D : {GetWorld3D(), GetLevelWorld3D(), GetMenuWorld3D()})
        if (world3D && world3D->GetCurrentCamera() == mine)
            world3D->SetCamera(nullptr);
    // Comes last because the loop above compares the worlds' cameras with the pointer taken from
    // m_camera.
    m_camera.Release();
}

// A null name skips the comparison and is left to the base class.
bool cCamControl::IsTypeName(const char* typeName) const {
    return (typeName && !std::strcmp(typeName, "Cam")) || cEntity::IsTypeName(typeName);
}

// Writes both copies: the entity's own position and the one GetPosition and the services read.
void cCamControl::SetPosition(const V3D& position) {
    cEntity::SetPosition(position);
    m_camera.position = position;
}

// True means the name was handled here; other names fall through to the base. The virtual
// accessors are used so that a derived camera can react to a new view.
bool cCamControl::AccessInt(const char* name, int* value, bool set) {
    if (Is(name, "UsrControl")) {
        if (set)
            SetViewIndex(*value);
        else
            *value = GetViewIndex();
        return true;
    }
    return cEntity::AccessInt(name, value, set);
}

// Picks the field and its unit first, so that reading and writing share one path. Setting "Fov" to
// 90 stores 90 * 0.017453 = 1.5708; reading divides by the same factor and returns 90. The clip
// planes use a scale of 1.
bool cCamControl::AccessFloat(const char* name, double* value, bool set) {
    float* field = nullptr;
    double scale = 1.0;
    if (Is(name, "Fov")) {
        field = &m_camera.fov;
        scale = kToRad;
    } else if (Is(name, "clipNear")) {
        field = &m_camera.nearPlane;
    } else if (Is(name, "clipFar")) {
        field = &m_camera.farPlane;
    }
    if (!field)
        return cEntity::AccessFloat(name, value, set);
    if (!set) {
        *value = *field / scale;
        return true;
    }
    // A bad number returns false and leaves the field at its old value.
    if (!Finite(*value, GetName(), name))
        return false;
    *field = float(*value * scale);
    return true;
}

// Writing goes through LinkToEntity, so after a failed link the text reads back empty, not as the
// name that was tried. Reading hands out the member buffer itself, whose text changes with the
// next link.
bool cCamControl::AccessString(const char* name, const char** value, bool set) {
    if (Is(name, "EntityLink")) {
        if (set)
            LinkToEntity(*value);
        else
            *value = m_entityLink;
        return true;
    }
    return cEntity::AccessString(name, value, set);
}

bool cCamControl::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (Is(name, "camPos"))
        return EntityMembers::VectorField(GetName(), name, &m_camera.position, x, y, z, set);
    if (Is(name, "camAng")) {
        // The accessor works on a copy in degrees; m_camera.angles stays untouched if it fails.
        V3D degrees = m_camera.angles * float(kToDeg);
        if (!EntityMembers::VectorField(GetName(), name, &degrees, x, y, z, set))
            return false;
        // Converting back only on a write keeps plain reads from altering the stored radians by
        // rounding.
        if (set)
            m_camera.angles = degrees * float(kToRad);
        return true;
    }
    return cEntity::AccessVector3(name, x, y, z, set);
}

// Needs a non-empty name, a world, an object entity and a loaded model. Whatever is lacking leads
// to the unlink code at the end, so a null name is the way to unlink, and a failed attempt also
// drops an earlier link.
bool cCamControl::LinkToEntity(const char* name) {
    cWorld* world = GetWorld();
    cEntity* e = name && *name && world ? world->FindEntity(name) : nullptr;
    if (e && e->IsTypeHash(EntityType::Obj)) {
        CModeloHandle& model = static_cast<cObjEntity*>(e)->GetModel();
        if (model.IsLoaded()) {
            // A model without a camera node still counts: the camera keeps its own values.
            m_camera.SetNode(&model, -1);
            m_camera.GetCamera();
            // The stored name doubles as the locked flag, so it is written only once the model is
            // known to be loaded.
            StrCopyN(m_entityLink, name, sizeof(m_entityLink));
            return true;
        }
    }
    m_entityLink[0] = 0;
    m_camera.SetNode(nullptr, -1);
    m_camera.SetPerspective(false);
    return false;
}

// The world knows a view's camera by name, so comparing names decides whether this camera may
// write the view's position.
void cCamControl::SetWorldViewPosition(int view, const V3D& position) {
    cWorld* world = GetWorld();
    if (world && !std::strcmp(world->GetCameraName(view), GetName()))
        world->SetViewPosition(view, position);
}

// Services ------------------------------------------------------------------------------

namespace {

// Derived cameras pass too, since their IsTypeHash falls back to this class: an "FCam" also
// answers to the "Cam" hash. The test is what makes the static_cast valid, and null gives null.
cCamControl* AsCamera(cEntity* e) {
    return e && e->IsTypeHash(EntityType::Cam) ? static_cast<cCamControl*>(e) : nullptr;
}

// Stricter than AsCamera: a plain "Cam" gives null here, so the follow services below ignore it.
cFollowCamEntity* AsFollow(cEntity* e) {
    return e && e->IsTypeHash(EntityType::FCam) ? static_cast<cFollowCamEntity*>(e) : nullptr;
}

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

// Wraps a constructor in a plain function, whose address the factory can store for each class.
template <class T> cEntity* Make(const char* name, float x, float y, float z) {
    return new T(name, x, y, z);
}

void SetView(cEntity* camera, int view) {
    if (cCamControl* c = AsCamera(camera))
        c->SetViewIndex(view);
}

// Position and forward axis of the camera as the renderer sees it.
void Placement(cEntity* camera, V3D* position, V3D* direction) {
    // The axes are brought up to date before forward is read. For an entity that is no camera both
    // outputs keep their old values, so the caller should set them beforehand.
    if (cCamControl* c = AsCamera(camera)) {
        CCamara* cam = c->GetCamera()->GetCamera();
        cam->UpdateAxes();
        *position = c->GetCamera()->position;
        *direction = cam->forward;
    }
}

CModelCamera* CameraObject(cEntity* camera) {
    cCamControl* c = AsCamera(camera);
    return c ? c->GetCamera() : nullptr;
}

// Null for a plain camera, for a follow camera without a target, and for one locked to a model's
// camera even if it still has a target.
cEntity* ListenerTarget(cEntity* camera) {
    cFollowCamEntity* f = AsFollow(camera);
    return f && !f->IsLockedOnModelCamera() ? f->GetTarget() : nullptr;
}

// A follow camera passes both tests and loses its link and its target; a plain camera loses only
// the link. The virtual call reaches the follow camera's own LinkToEntity.
void UnlinkFollow(cEntity* camera) {
    if (cCamControl* c = AsCamera(camera))
        c->LinkToEntity(nullptr);
    if (cFollowCamEntity* f = AsFollow(camera))
        f->SetTarget(nullptr);
}

// Dispatches to a virtual that is empty in cCamControl, so a plain camera accepts the call and
// does nothing.
void FollowSlot(cEntity* camera, float step) {
    if (cCamControl* c = AsCamera(camera))
        c->StepCamera(step);
}

void FollowFrame(cEntity* camera, float fraction) {
    if (cCamControl* c = AsCamera(camera))
        c->PlaceCamera(fraction);
}

// For a follow camera this runs Quake alone, without the tracking done by StepCamera.
void FollowInactive(cEntity* camera, float step) {
    if (cCamControl* c = AsCamera(camera))
        c->ShakeCamera(step);
}

void FollowViewAngles(cEntity* camera, float pitch, float yaw) {
    if (cFollowCamEntity* f = AsFollow(camera))
        f->SnapToAngles(pitch, yaw);
}

// Drops the target but, unlike UnlinkFollow, keeps a link to a model camera.
void FollowRelease(cEntity* camera) {
    if (cFollowCamEntity* f = AsFollow(camera))
        f->SetTarget(nullptr);
}

// Both parts are needed: the camera can be following a player while no fixed camera is assigned.
bool FollowUsesFixed(cEntity* camera) {
    cFollowCamEntity* f = AsFollow(camera);
    return f && f->IsFollowingPlayer() && f->GetFixedCamera();
}

// The angles come from the output, so they include quake, bob and the other offsets. Outputs are
// left alone if the entity is not a follow camera.
void FollowView(cEntity* camera, V3D* angles, float* camAng, float* distance) {
    if (cFollowCamEntity* f = AsFollow(camera)) {
        *angles = f->GetOutput().angles;
        *camAng = f->GetCamAng();
        *distance = f->GetCurrentDistance();
    }
}

// The model mover's object by name and a view's camera.
iModMoverOwner* MoverObject(const char* name) {
    cWorld* world = GetWorld();
    cEntity* e = name && *name && world ? world->FindEntity(name) : nullptr;
    return e && e->IsTypeHash(EntityType::Obj) ? static_cast<cObjEntity*>(e)->AsMoverOwner() : nullptr;
}

bool MoverViewCamera(int view, V3D* position, V3D* angles) {
    cWorld* world = GetWorld();
    const char* name = world ? world->GetCameraName(view) : nullptr;
    // The name can be non-empty only if there is a world, so FindEntity is not reached through a
    // null world. An empty view name gives no camera, and the function returns false with both
    // outputs unchanged.
    cCamControl* c = AsCamera(name && *name ? world->FindEntity(name) : nullptr);
    if (!c)
        return false;
    *position = c->GetCamera()->position;
    *angles = c->GetCamera()->angles;
    return true;
}

} // namespace

// Fills tables of function pointers through which the world, the objects and the model mover reach
// the cameras without knowing their classes. It has to run before those tables are used or camera
// entities are created by type hash.
void RegisterCameraEntities() {
    ModMoverHooks().findObject = &MoverObject;
    ModMoverHooks().viewCamera = &MoverViewCamera;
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
    // These classes enter their own factory rows, so a new camera kind of that sort needs a call
    // here.
    RegisterFixedCameras();
    RegisterFreeCamera();
    RegisterCameraPath();
    RegisterEditorCamera();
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
