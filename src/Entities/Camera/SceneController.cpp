// The scripted camera scene controller and its frame events.
#include "Entities/Camera/SceneController.h"

#include "Actions/ActCtrl.h"
#include "Actions/ActClass.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/Camera/CameraVars.h"
#include "Entities/Camera/ScenePresets.h"
#include "Entities/Camera/SceneImage.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <lua.hpp>

namespace {

// Owned here: CreateSceneController fills it and DeleteSceneController frees it.
CSceneController* g_active = nullptr;
// While this is null, new controllers get no image from it, and ImageCommand ignores its calls
// when there is no image.
SceneImageMaker g_imageMaker = nullptr;

// Cuts text that is too long, ends it with a zero byte when size is not zero, and turns null into
// an empty string.
void CopyText(char* out, size_t size, const char* text) {
    std::snprintf(out, size, "%s", text ? text : "");
}

bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

// "none" in exactly this lower-case form marks an event part that changes nothing. An empty string
// does not count as none.
bool IsNone(const char* text) {
    return Is(text, "none");
}

// Frame texts convert as the standard integer conversion reads them.
int FrameOf(const char* text) {
    // Text without leading digits gives 0, and reading stops at the first other character, so
    // "12b" gives 12.
    return int(std::strtol(text, nullptr, 10));
}

bool EyefinityOn() {
    cGvar* g = FindGvar("IsEyefinity");
    // The type is checked before the cast, so a missing variable or one of another type counts as
    // off.
    return g && g->GetType() == GVAR_TYPE_BOOL && static_cast<cBGvar*>(g)->GetValue();
}

// Degrees in one radian: dividing 90 by it gives about 1.5708, a right angle in radians.
const float kDegrees = 57.29578f;

// Script numbers arrive as floats; integers are taken either way.
bool ReadNumberAsInt(cScriptArgs& in, char letter, int* out) {
    if (letter == 'i')
        return in.ReadInt(out);
    float f = 0;
    if (!in.ReadFloat(&f))
        return false;
    *out = ScriptNumberToInt(f);
    return true;
}

} // namespace

// Events ------------------------------------------------------------------------------------

CFrameEventArgs::CFrameEventArgs(const char* c, const char* s, const char* e, const char* m, float sp, int interp)
    : speed(sp), interpolation(interp) {
    CopyText(camera, sizeof(camera), c);
    CopyText(sectorPreset, sizeof(sectorPreset), s);
    CopyText(enviromentPreset, sizeof(enviromentPreset), e);
    CopyText(masterEnviroment, sizeof(masterEnviroment), m);
}

bool CFrameEventArgs::AccessInt(const char* name, int* value, bool set) {
    if (!Is(name, "interpolation"))
        return cBaseScriptType::AccessInt(name, value, set);
    if (set)
        interpolation = *value;
    else
        *value = interpolation;
    return true;
}

bool CFrameEventArgs::AccessFloat(const char* name, double* value, bool set) {
    if (!Is(name, "speed"))
        return cBaseScriptType::AccessFloat(name, value, set);
    if (set)
        speed = float(*value);
    else
        *value = speed;
    return true;
}

bool CFrameEventArgs::AccessString(const char* name, const char** value, bool set) {
    // Picks the buffer by name, so one path serves all four texts. As field is a plain pointer,
    // sizeof cannot give the buffer size, and the literal 256 used for the copy must not exceed
    // any of the arrays.
    char* field = Is(name, "camera")             ? camera
                  : Is(name, "sectorPreset")     ? sectorPreset
                  : Is(name, "enviromentPreset") ? enviromentPreset
                  : Is(name, "masterEnviroment") ? masterEnviroment
                                                 : nullptr;
    if (!field)
        return cBaseScriptType::AccessString(name, value, set);
    if (set)
        CopyText(field, 256, *value);
    else
        *value = field;
    return true;
}

// A speed of 0 stands for no speed change. The master environment is left out because it only
// accompanies an environment preset.
bool CFrameEventArgs::HasContent() const {
    return !IsNone(camera) || !IsNone(sectorPreset) || !IsNone(enviromentPreset) || speed != 0.0f;
}

// Controller --------------------------------------------------------------------------------

CSceneController* CSceneController::Create(const char* entityName) {
    // Each step passes null on, so a missing world, entity, action controller or playing action
    // all end in the one check below, before anything is allocated.
    cWorld* world = GetWorld();
    cEntity* e = world && entityName ? world->FindEntity(entityName) : nullptr;
    cWithLifeEntity* s = dynamic_cast<cWithLifeEntity*>(e);
    cActCtrl* act = s ? s->GetActCtrl() : nullptr;
    const cActChannel* ch = act ? act->GetChannel(0) : nullptr;
    if (!s || !act || !s->GetModelHandle() || !ch || !ch->action) {
        DebugPrintf("ERROR: CreateSceneController: '%s' is no entity with actions, a model and a playing action\n",
                    entityName ? entityName : "");
        return nullptr;
    }
    CSceneController* c = new CSceneController();
    c->m_scene.Reset();
    LinkEntityRefByName(&c->m_scene, s->GetName());
    const cActionMove* a = ch->action;
    // Negative times and rates count as zero, so they cannot shrink the frame count.
    const float length = a->GetAnmTotalTime() > 0 ? a->GetAnmTotalTime() : 0.0f;
    const float rate = a->GetAnmFPS() > 0 ? a->GetAnmFPS() : 0.0f;
    // Frames are indexed from 0 up to the last frame of the action, so one is added for the
    // inclusive end and a half for rounding. Two seconds at 30 frames per second from frame 0 give
    // floor(61.5) = 61, that is frames 0 to 60.
    c->FrameCount = int(std::floor(length * rate + float(a->GetFirstFrame()) + 1.5f));
    // Scripts may change FrameCount later; this keeps the size the arrays were made with, as the
    // limit for such writes.
    c->m_arraySize = c->FrameCount;
    c->FirstFrame = a->GetFirstFrame();
    // One before the start, so that the first Frame call sees the starting frame as new and fires
    // its events.
    c->LastExecutedFrame = c->FirstFrame - 1;
    c->envEventFrame = c->FirstFrame - 1;
    CopyText(c->forcedCamera, sizeof(c->forcedCamera), "none");
    CopyText(c->currentCamera, sizeof(c->currentCamera), "Camera01");
    c->activeAction[0] = 0;
    if (cActClass* cls = act->GetActClass()) {
        // Gives each move action in the class an array of its own, keyed by name. The walk ends at
        // the first object that is not a cActionMove, since the next pointer is read through that
        // type.
        for (cBaseScriptType* o = cls->GetFirstAction(); o;) {
            cActionMove* m = dynamic_cast<cActionMove*>(o);
            if (!m)
                break;
            auto& arr = c->m_events[m->GetName()];
            // Actions that share a name share one array, which is sized only once.
            if (arr.empty())
                arr.resize(size_t(c->FrameCount));
            o = m->GetNextObject();
        }
    }
    // Covers a playing action that the walk did not reach; emplace leaves an entry that is already
    // there untouched.
    c->m_events.emplace(a->GetName(), EventArray(size_t(c->FrameCount)));
    // Needs both the filled map and the scene link from above, as it looks up the array and plays
    // the action through the entity.
    c->SetSceneAction(a->GetName());
    world->CreateEntity("SceneCamera", 0, 0, 0, EntityType::Cam);
    LinkEntityRefByName(&c->m_camera, "SceneCamera");
    CopyText(c->forcedCamera, sizeof(c->forcedCamera), "none");
    c->fixToScene = true;
    CopyText(c->currentCamera, sizeof(c->currentCamera), "Camera01");
    c->speedBlendLength = 1.0f;
    // The camera and timer speed to give back in the destructor. They must be read before the
    // first Frame call, which can switch view 0 to the scene camera.
    CopyText(c->savedCamera, sizeof(c->savedCamera), world->GetCameraName(0));
    c->savedSpeed = world->GetTimer().GetSpeed();
    c->nextEventFrame = 0;
    c->envFraction = 1.0f;
    // Paired with EndScene in the destructor.
    GetEnvironmentPresetManager()->BeginScene();
    c->m_onCameraChange.SetFunc("Effects.OnSuddenCameraChangeScene");
    // PlaceCamera takes this value only when it is above zero, so -1 leaves the field of view of
    // the model's camera in force.
    c->sceneFov = -1.0f;
    c->paused = true;
    if (g_imageMaker)
        c->m_image = g_imageMaker();
    return c;
}

// Undoes what Create and the played frames changed: the image and the camera entity go, view 0 and
// the timer speed return to the saved values, and the forced sector preset and the environment
// scene are ended.
CSceneController::~CSceneController() {
    delete m_image;
    m_image = nullptr;
    if (cEntity* cam = m_camera.Get())
        cam->Delete();
    if (cWorld* world = GetWorld()) {
        if (world->SetCamera(0, savedCamera) == 2)
            DebugPrintf("WARNING: SceneController: camera '%s' has gone, view 0 left empty\n", savedCamera);
        world->GetTimer().SetSpeed(savedSpeed);
    }
    m_events.clear();
    // m_current points into m_events, so it must not outlive the clear above.
    m_current = nullptr;
    GetSectorPresetManager()->SetForcedPreset("NONE");
    GetEnvironmentPresetManager()->EndScene();
}

cWithLifeEntity* CSceneController::Scene() const {
    // The static cast relies on Create, which links the entity only after a dynamic cast to this
    // type has succeeded.
    return static_cast<cWithLifeEntity*>(m_scene.Get());
}

cActCtrl* CSceneController::Actions() const {
    cWithLifeEntity* s = Scene();
    return s ? s->GetActCtrl() : nullptr;
}

// Without an action controller the last executed frame is returned, so callers see the scene
// standing still and not a jump to 0.
int CSceneController::GetCurrentFrame() const {
    cActCtrl* a = Actions();
    return a ? a->GetFrame(0) : LastExecutedFrame;
}

void CSceneController::SetSceneAction(const char* name) {
    CopyText(activeAction, sizeof(activeAction), name);
    // An unknown name keeps the event array of the previous action in use, although activeAction
    // already holds the new name.
    auto it = m_events.find(activeAction);
    if (it != m_events.end())
        m_current = &it->second;
    cActCtrl* act = Actions();
    if (!act)
        return;
    act->PlayAction(activeAction, true, 0.0f);
    if (const cActChannel* ch = act->GetChannel(0); ch && ch->action)
        FirstFrame = ch->action->GetFirstFrame();
    // The action was just started, so the events of the frame it shows are applied now and not at
    // the next Frame call.
    ApplyEvents(GetCurrentFrame(), true);
    UpdateNextEventFrame();
}

CFrameEventArgs* CSceneController::GetEvent(int frame) const {
    // Both limits count: a script can lower FrameCount below the array size, and frames beyond it
    // then read as empty although their events still exist.
    if (!m_current || frame < 0 || frame >= FrameCount || frame >= int(m_current->size()))
        return nullptr;
    return (*m_current)[size_t(frame)].get();
}

// Looks strictly after the current frame; -1 means that no event is left ahead.
void CSceneController::UpdateNextEventFrame() {
    nextEventFrame = -1;
    for (int f = GetCurrentFrame() + 1; f < FrameCount; ++f)
        if (GetEvent(f)) {
            nextEventFrame = f;
            return;
        }
}

void CSceneController::Frame() {
    if (!Scene()) {
        if (!m_deadLogged)
            DebugPrintf("WARNING: SceneController: the scene entity has gone, the scene stands still\n");
        m_deadLogged = true;
        return;
    }
    const int e = GetCurrentFrame(), p = LastExecutedFrame;
    // Playback can skip frames between two calls, and their events must not be lost. Going from 10
    // to 13 applies 11 and 12 here, then 13 below. After a jump back from 50 to 5 the loop does
    // not run, and only frame 5 fires.
    if (std::abs(e - p) > 1)
        for (int i = p + 1; i < e; ++i)
            ApplyFrame(i, true);
    // A frame the action still shows keeps its camera but fires its events once.
    ApplyFrame(e, e != p);
    LastExecutedFrame = e;
}

// With fixToScene on, the scene camera is posed and shown in view 0; with it off, the editor
// camera is shown and events run without their camera and sector parts.
void CSceneController::ApplyFrame(int i, bool withEvents) {
    cWorld* world = GetWorld();
    if (fixToScene) {
        PlaceCamera(i, withEvents);
        // The name is compared first, so the camera is switched only when another one holds view
        // 0.
        if (world && m_camera.Get() && !Is(world->GetCameraName(0), "SceneCamera"))
            world->SetCamera(0, "SceneCamera");
    } else {
        if (withEvents)
            ApplyEvents(i, false);
        if (world && !Is(world->GetCameraName(0), "EditorCamera"))
            world->SetCamera(0, "EditorCamera");
    }
    // Progress of the environment blend since its event: an event at frame 100 with 20 frames
    // gives 0.5 at frame 110. Zero blend frames mean complete at once and avoid the division.
    float f = envBlendFrames != 0 ? float(i - envEventFrame) / float(envBlendFrames) : 1.0f;
    envFraction = f > 1.0f ? 1.0f : f;
    GetEnvironmentPresetManager()->fraction = envFraction;
}

// Applies the parts of one event that carry a value. With withCamera false, the camera and sector
// parts are skipped and speed goes before environment; otherwise environment goes first.
void CSceneController::ApplyEvents(int i, bool withCamera) {
    CFrameEventArgs* ev = GetEvent(i);
    if (!ev)
        return;
    auto speedPart = [&] {
        if (ev->speed == 0.0f)
            return;
        cWorld* world = GetWorld();
        if (!world)
            return;
        cTimer& t = world->GetTimer();
        // On frame 0 the speed is set directly; on later frames the timer blends towards it.
        if (i == 0) {
            t.SetSpeed(ev->speed);
        } else {
            t.SetTargetSpeed(ev->speed);
            t.StartSpeedBlend(speedBlendLength);
        }
        speedBlendLength = ev->speed;
    };
    auto envPart = [&] {
        if (IsNone(ev->enviromentPreset))
            return;
        GetEnvironmentPresetManager()->SetPreset(ev->enviromentPreset, 0.0f);
        // These two fields are the input for the blend fraction that ApplyFrame works out on each
        // frame from here on.
        envBlendFrames = ev->interpolation;
        envEventFrame = i;
    };
    if (withCamera) {
        // The counter and the script callback run on each camera event, even when it names the
        // camera already in use.
        if (!IsNone(ev->camera)) {
            CopyText(currentCamera, sizeof(currentCamera), ev->camera);
            ++cameraChanges;
            m_onCameraChange.Call(false);
        }
        if (!IsNone(ev->sectorPreset))
            GetSectorPresetManager()->SetForcedPreset(ev->sectorPreset);
        envPart();
        speedPart();
    } else {
        speedPart();
        envPart();
    }
    UpdateNextEventFrame();
}

void CSceneController::PlaceCamera(int i, bool withEvents) {
    // Events come first, so a camera named by this frame's event is already used for the pose
    // below.
    if (withEvents)
        ApplyEvents(i, true);
    cWithLifeEntity* s = Scene();
    cCamControl* cam = dynamic_cast<cCamControl*>(m_camera.Get());
    if (!s || !cam)
        return;
    V3D pos, ang;
    // Angles are in radians here. The same 90 degrees is used again if the model has no pose for
    // the camera or gives a field of view that is not positive.
    float fov = 90.0f / kDegrees;
    if (!s->GetModelHandle()->GetNodeCameraPose(GetActualCamera(), &pos, &ang, &fov, false) || fov <= 0.0f)
        fov = 90.0f / kDegrees;
    // Offsets and the override apply only in this display mode; elsewhere the model's pose is used
    // as it is.
    if (EyefinityOn()) {
        if (sceneFov > 0.0f)
            fov = sceneFov;
        pos = V3D(pos.x + posOffset.x, pos.y + posOffset.y, pos.z + posOffset.z);
        ang = V3D(ang.x + rotOffset.x, ang.y + rotOffset.y, ang.z + rotOffset.z);
    }
    CModelCamera* mc = cam->GetCamera();
    mc->position = pos;
    mc->angles = ang;
    mc->fov = fov;
    // The clip planes come from the walk camera settings, not from the model.
    mc->nearPlane = CamV().WalkCamNear;
    mc->farPlane = CamV().WalkCamFar;
    // The world draws through the camera object the model camera fills: without this the
    // picture would keep the first frame's pose.
    mc->GetCamera();
}

const char* CSceneController::GetActualCamera() const {
    // A forced camera wins over the events until it is set back to "none"; currentCamera goes on
    // following the events meanwhile.
    return IsNone(forcedCamera) ? currentCamera : forcedCamera;
}

// Replays all events from 0 up to f, so that camera, presets and speed end as the last event of
// each kind left them. Frames past FrameCount are ignored.
void CSceneController::SetFrameEvents(int f) {
    for (int i = 0; i <= f && i < FrameCount; ++i)
        ApplyEvents(i, fixToScene);
    // Marks f as done, so that a Frame call still showing f does not fire its events again.
    LastExecutedFrame = f;
    UpdateNextEventFrame();
}

// Writes the whole event: an existing one has every part replaced, including those given as
// "none". The returned pointer stays owned by its slot, and null means that the frame lies outside
// the scene.
CFrameEventArgs* CSceneController::SetFrameEvent(int frame, const char* camera, const char* sector, const char* env,
                                                 const char* master, float speed, int interpolation) {
    if (!m_current || frame < 0 || frame >= FrameCount || frame >= int(m_current->size()))
        return nullptr;
    auto& slot = (*m_current)[size_t(frame)];
    if (!slot) {
        slot = std::make_unique<CFrameEventArgs>(camera, sector, env, master, speed, interpolation);
    } else {
        CopyText(slot->camera, 256, camera);
        CopyText(slot->sectorPreset, 256, sector);
        CopyText(slot->enviromentPreset, 256, env);
        CopyText(slot->masterEnviroment, 256, master);
        slot->speed = speed;
        slot->interpolation = interpolation;
    }
    return slot.get();
}

// Moves an event onto a frame and takes it over. A new event is adopted from the caller; an
// existing one is taken out of its slot in the current array, which leaves that slot empty. If the
// target frame already has an event, the moved one is freed at the end, so the caller must not use
// its pointer afterwards.
void CSceneController::MergeEvent(CFrameEventArgs* event, int frame, bool isNew) {
    if (!m_current || !event)
        return;
    std::unique_ptr<CFrameEventArgs> owned;
    if (isNew) {
        owned.reset(event);
    } else {
        for (auto& slot : *m_current)
            if (slot.get() == event) {
                owned = std::move(slot);
                break;
            }
        // The event belongs to no slot of the current action, so there is nothing to move.
        if (!owned)
            return;
    }
    if (frame < 0 || frame >= int(m_current->size()))
        return; // a frame outside the scene takes nothing; the event goes
    auto& slot = (*m_current)[size_t(frame)];
    // This also handles a move onto the event's own frame: its slot was emptied above, so the
    // event simply goes back in.
    if (!slot) {
        slot = std::move(owned);
        return;
    }
    // Parts set to "none" leave the target's own value in place.
    if (!IsNone(owned->camera))
        CopyText(slot->camera, 256, owned->camera);
    if (!IsNone(owned->sectorPreset))
        CopyText(slot->sectorPreset, 256, owned->sectorPreset);
    // Preset, master and interpolation belong together, so they are copied as a group or not at
    // all.
    if (!IsNone(owned->enviromentPreset)) {
        CopyText(slot->enviromentPreset, 256, owned->enviromentPreset);
        CopyText(slot->masterEnviroment, 256, owned->masterEnviroment);
        slot->interpolation = owned->interpolation;
    }
}

bool CSceneController::RemoveEvent(CFrameEventArgs* event) {
    if (!m_current)
        return false;
    for (auto& slot : *m_current)
        if (slot && slot.get() == event) {
            slot.reset();
            return true;
        }
    return false;
}

// Clears one part but keeps the event in its slot, so GetEventFrames goes on listing the frame
// even when nothing is left in it.
void CSceneController::ClearCurrentEventPart(const char* part) {
    CFrameEventArgs* ev = GetEvent(GetCurrentFrame());
    if (!ev || !part)
        return;
    if (Is(part, "Camera"))
        CopyText(ev->camera, 256, "none");
    else if (Is(part, "Visibility"))
        CopyText(ev->sectorPreset, 256, "none");
    else if (Is(part, "Enviroment"))
        CopyText(ev->enviromentPreset, 256, "none");
    else if (Is(part, "Speed"))
        ev->speed = 0.0f;
}

CFrameEventArgs* CSceneController::SetCurrentFrameRecord(const char* camera, const char* sector, const char* env,
                                                         int interpolation, float speed) {
    const int frame = GetCurrentFrame();
    const CFrameEventArgs* old = GetEvent(frame);
    // The name is copied into a string because SetFrameEvent writes into the same event's buffer;
    // passing that buffer directly would make source and target overlap.
    const std::string master = old ? old->masterEnviroment : "default";
    return SetFrameEvent(frame, camera, sector, env, master.c_str(), speed, interpolation);
}

int CSceneController::ListCameraNames(std::vector<std::string>* out) const {
    cWithLifeEntity* s = Scene();
    CModeloHandle* model = s ? s->GetModelHandle() : nullptr;
    if (!model || !out)
        return 0;
    // Names are appended to what the caller already has, so the result is the number added and not
    // the total.
    const size_t before = out->size();
    for (int i = 0, n = model->GetNodeCount(); i < n; ++i) {
        const char* name = model->GetNodeName(i);
        if (name && std::strstr(name, "Camera"))
            out->push_back(name);
    }
    return int(out->size() - before);
}

std::vector<int> CSceneController::GetEventFrames() const {
    std::vector<int> out;
    for (int f = 0; f < FrameCount; ++f)
        if (GetEvent(f))
            out.push_back(f);
    return out;
}

// Joins the letters of the parts that carry a value: an event with a camera and a speed gives
// "C-S". An empty frame and an event with no such part both give an empty string.
std::string CSceneController::GetEventParameterSimbols(int frame) const {
    const CFrameEventArgs* ev = GetEvent(frame);
    std::string out;
    if (!ev)
        return out;
    auto add = [&out](const char* letter) {
        if (!out.empty())
            out += "-";
        out += letter;
    };
    if (!IsNone(ev->camera))
        add("C");
    if (!IsNone(ev->sectorPreset))
        add("P");
    if (!IsNone(ev->enviromentPreset))
        add("E");
    if (ev->speed != 0.0f)
        add("S");
    return out;
}

// Without an action controller only the flag changes, and it is the flag that "isPaused" reports.
void CSceneController::Pause() {
    if (cActCtrl* a = Actions()) {
        a->Pause();
        a->SetHoldPrimary(true);
    }
    paused = true;
}

void CSceneController::ContinuePlaying() {
    if (cActCtrl* a = Actions()) {
        a->ContinuePlaying();
        a->SetHoldPrimary(false);
    }
    paused = false;
}

bool CSceneController::AccessBool(const char* name, bool* value, bool set) {
    if (!Is(name, "canSelectOtherHelpers"))
        return cBaseScriptType::AccessBool(name, value, set);
    if (set)
        canSelectOtherHelpers = *value;
    else
        *value = canSelectOtherHelpers;
    return true;
}

bool CSceneController::AccessInt(const char* name, int* value, bool set) {
    // Points at the matching field, so reading and writing share one path; null passes the name to
    // the base class.
    int* field = Is(name, "FrameCount")          ? &FrameCount
                 : Is(name, "FirstFrame")        ? &FirstFrame
                 : Is(name, "LastExecutedFrame") ? &LastExecutedFrame
                                                 : nullptr;
    if (!field)
        return cBaseScriptType::AccessInt(name, value, set);
    if (!set) {
        *value = *field;
        return true;
    }
    // The arrays were made at construction: a count past them would read beyond.
    if (field == &FrameCount && (*value > m_arraySize || *value < 0)) {
        DebugPrintf("WARNING: SceneController: FrameCount %d refused (the scene holds %d frames)\n", *value,
                    m_arraySize);
        return true;
    }
    *field = *value;
    return true;
}

// Script entry point. The name is checked first, so unknown functions go to the base class. Where
// a handler fills a Lua table itself it returns 1, the number of values left on the stack, and
// handlers with nothing to give return 0.
int CSceneController::CallFunction(const char* fn, const sArgCollection* args, lua_State* state) {
    static const char* const kNames[] = {
        "GetSceneCameraNames", "GetSceneActualCamera", "GetEventParameterSimbols", "GetEventFrames", "GetCameraValues",
        "GetEvent", "SetFrameEvents", "ForceCamera", "Control", "SetSceneAction", "GetActiveAction", "Pause",
        "ContinuePlaying", "isPaused", "FixToScene", "AddCurrentEvent", "DeleteCurrentEvent", "CreateFrameEvent",
        "DoScenePresetsEffective", "ImageAppear", "ImageMixAndAppear", "ImageDisappear", "ShowImage", "HideImage",
        "DrawEditorMode"};
    bool known = false;
    for (const char* n : kNames)
        known = known || Is(fn, n);
    if (!known)
        return cBaseScriptType::CallFunction(fn, args, state);
    // A known name without an argument collection is answered with 1, and the function does not
    // run.
    if (!args)
        return 1;
    cScriptArgs in(args);
    const char* letters = in.GetLetters();
    char a[256] = "", b[256] = "", c[256] = "", d[256] = "", m[256] = "";
    if (Is(fn, "GetSceneCameraNames")) {
        if (!state)
            return 0;
        lua_newtable(state);
        CModeloHandle* h = Scene() ? Scene()->GetModelHandle() : nullptr;
        int n = 0;
        // Stops after 100 names, a limit that ListCameraNames does not have. The table is filled
        // from index 1, as Lua lists are.
        for (int i = 0; h && i < h->GetNodeCount() && n < 100; ++i)
            if (const char* nm = h->GetNodeName(i); nm && std::strstr(nm, "Camera")) {
                lua_pushstring(state, nm);
                lua_rawseti(state, -2, ++n);
            }
        return 1;
    }
    if (Is(fn, "GetSceneActualCamera"))
        return ScriptPushResults(state, "s", GetActualCamera());
    if (Is(fn, "GetEventParameterSimbols")) {
        if (!in.Match("s") || !in.ReadString(a, sizeof(a)))
            return 0;
        std::string s = GetEventParameterSimbols(FrameOf(a));
        return ScriptPushResults(state, "s", s.c_str());
    }
    if (Is(fn, "GetEventFrames")) {
        if (!state)
            return 0;
        lua_newtable(state);
        std::vector<int> frames = GetEventFrames();
        for (size_t i = 0; i < frames.size(); ++i) {
            char text[16];
            // Frames go out as text, the same form in which the functions taking a frame read it
            // through FrameOf.
            std::snprintf(text, sizeof(text), "%d", frames[i]);
            lua_pushstring(state, text);
            lua_rawseti(state, -2, int(i + 1));
        }
        return 1;
    }
    if (Is(fn, "GetCameraValues")) {
        if (!in.Match("s") || !in.ReadString(a, sizeof(a)) || !Scene() || !state)
            return 0;
        V3D pos, ang;
        float fov = 0;
        Scene()->GetModelHandle()->GetNodeCameraPose(a, &pos, &ang, &fov, true);
        // Entries 1 to 3 are the position and 4 to 6 the angles, turned from radians into degrees.
        const float v[6] = {pos.x, pos.y, pos.z, ang.x * kDegrees, ang.y * kDegrees, ang.z * kDegrees};
        lua_newtable(state);
        for (int i = 0; i < 6; ++i) {
            lua_pushnumber(state, v[i]);
            lua_rawseti(state, -2, i + 1);
        }
        return 1;
    }
    if (Is(fn, "GetEvent")) {
        if (!in.Match("s") || !in.ReadString(a, sizeof(a)))
            return 0;
        // The script receives a pointer to an event that its slot still owns, so deleting or
        // merging that event ends its use.
        return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(GetEvent(FrameOf(a))));
    }
    if (Is(fn, "SetFrameEvents")) {
        if (in.Match("s") && in.ReadString(a, sizeof(a)))
            SetFrameEvents(FrameOf(a));
        return 0;
    }
    if (Is(fn, "ForceCamera")) {
        // Passing "none" returns control to the camera chosen by the events.
        if (in.Match("s") && in.ReadString(a, sizeof(a)))
            CopyText(forcedCamera, sizeof(forcedCamera), a);
        return 0;
    }
    if (Is(fn, "Control")) {
        Frame();
        return 0;
    }
    if (Is(fn, "SetSceneAction")) {
        if (in.Match("s") && in.ReadString(a, 128))
            SetSceneAction(a);
        return 0;
    }
    if (Is(fn, "GetActiveAction"))
        return ScriptPushResults(state, "s", activeAction);
    if (Is(fn, "Pause")) {
        Pause();
        return 0;
    }
    if (Is(fn, "ContinuePlaying")) {
        ContinuePlaying();
        return 0;
    }
    if (Is(fn, "isPaused"))
        return ScriptPushResults(state, "b", paused);
    if (Is(fn, "FixToScene")) {
        int on = 0;
        // Takes exactly one number, integer or float; any value that is not zero after conversion
        // turns it on.
        if (std::strlen(letters) == 1 && ReadNumberAsInt(in, letters[0], &on))
            fixToScene = on != 0;
        return 0;
    }
    if (Is(fn, "AddCurrentEvent")) {
        float interp = 0, speed = 0;
        // The script gives interpolation before speed, while SetFrameEvent takes speed first.
        if (in.Match("sssff") && in.ReadString(a, sizeof(a)) && in.ReadString(b, sizeof(b)) &&
            in.ReadString(c, sizeof(c)) && in.ReadFloat(&interp) && in.ReadFloat(&speed))
            SetFrameEvent(GetCurrentFrame(), a, b, c, "default", speed, ScriptNumberToInt(interp));
        return 0;
    }
    if (Is(fn, "DeleteCurrentEvent")) {
        // GetEvent may return null here, which RemoveEvent accepts without removing anything.
        RemoveEvent(GetEvent(GetCurrentFrame()));
        return 0;
    }
    if (Is(fn, "CreateFrameEvent")) {
        float interp = 0, speed = 0;
        // The frame comes first and the master environment last, after the two numbers, so the
        // reads must keep this order.
        if (in.Match("ssssffs") && in.ReadString(d, sizeof(d)) && in.ReadString(a, sizeof(a)) &&
            in.ReadString(b, sizeof(b)) && in.ReadString(c, sizeof(c)) && in.ReadFloat(&interp) &&
            in.ReadFloat(&speed) && in.ReadString(m, sizeof(m))) {
            // A master name that the manager does not accept is stored as "default". With the
            // preset "none" the manager is not asked and the name is kept as given.
            if (!IsNone(c) && !GetEnvironmentPresetManager()->SetMasterPreset(c, m))
                CopyText(m, sizeof(m), "default");
            SetFrameEvent(FrameOf(d), a, b, c, m, speed, ScriptNumberToInt(interp));
        }
        return 0;
    }
    if (Is(fn, "DoScenePresetsEffective")) {
        int on = 0;
        if (std::strlen(letters) == 1 && ReadNumberAsInt(in, letters[0], &on)) {
            // Both preset managers get the same switch, so that sector and environment presets of
            // the scene take effect together.
            GetEnvironmentPresetManager()->SetScenePresetsEffective(on != 0);
            GetSectorPresetManager()->scenePresetsEffective = on != 0;
        }
        return 0;
    }
    // Of the names in the table only the image functions are left at this point.
    return ImageCommand(fn, in);
}

int CSceneController::ImageCommand(const char* fn, cScriptArgs& in) {
    if (!m_image)
        return 0;
    if (Is(fn, "ShowImage")) {
        m_image->ShowImage();
        return 0;
    }
    if (Is(fn, "HideImage")) {
        m_image->Hide();
        return 0;
    }
    if (Is(fn, "ImageDisappear")) {
        float t = 0;
        if (in.Match("f") && in.ReadFloat(&t))
            m_image->Disappear(t);
        return 0;
    }
    if (Is(fn, "DrawEditorMode")) {
        float r[8];
        if (!in.Match("ffffffff"))
            return 0;
        // All eight values are read before anything is drawn, so a failed read changes nothing.
        for (float& v : r)
            if (!in.ReadFloat(&v))
                return 0;
        m_image->ShowEditorRectangles(r);
        return 0;
    }
    char effect[64] = "";
    float v[11];
    // "ImageAppear" and "ImageMixAndAppear" share this form: an effect name and eleven numbers.
    // v[0] is the fade time, v[2] to v[5] and v[6] to v[9] are passed on as two groups of four,
    // and v[1] and v[10] go singly.
    if (!in.Match("sfffffffffff") || !in.ReadString(effect, sizeof(effect)))
        return 0;
    for (float& x : v)
        if (!in.ReadFloat(&x))
            return 0;
    const bool mix = Is(fn, "ImageMixAndAppear");
    // "FadeOut" hides the image whichever of the two functions was called. "None" shows it with a
    // fade of 0, and an unknown effect name does nothing.
    if (!std::strcmp(effect, "FadeOut")) {
        m_image->Disappear(v[0]);
    } else if (!std::strcmp(effect, "None") || !std::strcmp(effect, "FadeIn")) {
        const float fade = !std::strcmp(effect, "None") ? 0.0f : v[0];
        if (mix)
            m_image->MixAndAppear(fade, v[1], v + 2, v + 6, v[10]);
        else
            m_image->Appear(fade, v[1], v + 2, v + 6, false, v[10]);
    }
    return 0;
}

// The one controller ------------------------------------------------------------------------

void SetSceneImageMaker(SceneImageMaker maker) {
    // Affects only controllers created afterwards, since Create calls the maker once for each
    // controller.
    g_imageMaker = maker;
}

SceneImageMaker GetSceneImageMaker() {
    return g_imageMaker;
}

CSceneController* GetActiveSceneController() {
    return g_active;
}

CSceneController* CreateSceneController(const char* entityName) {
    // The old controller must go first: its destructor restores the camera and speed, and the new
    // one then saves those and not the running scene's. If Create fails, the old scene is gone as
    // well and null is returned.
    DeleteSceneController();
    g_active = CSceneController::Create(entityName);
    return g_active;
}

void DeleteSceneController() {
    CSceneController* c = g_active;
    // Cleared before the delete, so that code reached from the destructor finds no active
    // controller and not one half destroyed.
    g_active = nullptr;
    delete c;
}
