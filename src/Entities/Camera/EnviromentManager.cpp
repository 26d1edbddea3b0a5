// The environment manager's registry and its per-frame choice and blend.
#include "Entities/Camera/EnviromentManager.h"

#include "Entities/Camera/CameraEntities.h"
#include "Entities/Camera/FixedCamera.h"
#include "Entities/Camera/ScenePresets.h"
#include "Entities/Camera/SectorPresets.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Update rewrites this on each call before the preset is applied, so a reader sees the mode of the
// latest Update.
bool ScenePresetMode = false;

namespace {

CEnviromentManager* g_manager = nullptr;

// The destination must be one of the 256-byte name buffers: a longer text is cut to 255 characters
// plus the terminator, and null is stored as an empty string.
void CopyText(char* out, const char* text) {
    std::snprintf(out, 256, "%s", text ? text : "");
}

bool Same(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

float Now() {
    cWorld* w = GetWorld();
    return w ? w->GetTimer().GetTime() : 0.0f;
}

// With no world the step is 0, so a forced blend keeps its fraction instead of advancing.
float Delta() {
    cWorld* w = GetWorld();
    return w ? w->GetTimer().GetDelta() : 0.0f;
}

cEntity* FindCamera(const char* name) {
    cWorld* w = GetWorld();
    return w && name ? w->FindEntity(name) : nullptr;
}

} // namespace

V2D V2DAdd(const V2D& a, const V2D& b) {
    return V2D(a.x + b.x, a.y + b.y);
}

V2D V2DScale(const V2D& v, float s) {
    return V2D(v.x * s, v.y * s);
}

V2D V2DNormalize(const V2D& v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y);
    return l > 0.0f ? V2D(v.x / l, v.y / l) : v;
}

// Same compares case, so the "none" stored here is not the "NONE" that leaves the choice to the
// cameras; Initialize writes that one.
CEnviromentManager::CEnviromentManager() {
    CopyText(currentName, "none");
    CopyText(sourceName, "default");
    CopyText(forcedName, "none");
    CopyText(returnName, "");
}

CEnviromentManager::~CEnviromentManager() = default;

// Registry ----------------------------------------------------------------------------------

CEnviromentPreset* CEnviromentManager::CreatePreset(const char* name, bool scenePreset) {
    if (!name)
        return nullptr;
    if (CEnviromentPreset* p = FindPreset(name))
        return p;
    if (GetActiveSceneController())
        scenePreset = true;
    auto preset = std::make_unique<CEnviromentPreset>(name, scenePreset);
    // Taken before the move below, which leaves the unique_ptr empty.
    CEnviromentPreset* p = preset.get();
    // The key is the preset's own (possibly cut) name, so lookups agree with it.
    names.push_back(p->name);
    presets[p->name] = std::move(preset);
    return p;
}

CEnviromentPreset* CEnviromentManager::FindPreset(const char* name) const {
    if (!name)
        return nullptr;
    // Every frame asks for the same target and source: the last two found
    // answer first (presets live as long as the manager).
    for (CEnviromentPreset* p : recent)
        if (p && !std::strcmp(p->name, name))
            return p;
    // The map's std::less<> compares the key with the plain text directly, so a lookup builds no
    // std::string.
    auto it = presets.find(name);
    if (it == presets.end())
        return nullptr;
    recent[1] = recent[0];
    recent[0] = it->second.get();
    return recent[0];
}

CEnviromentPreset* CEnviromentManager::GetPresetByIndex(int i) const {
    return i >= 0 && i < GetPresetCount() ? FindPreset(names[size_t(i)].c_str()) : nullptr;
}

// Returns the caller's own pointer or a literal, without a copy. "default" comes back whether or
// not a preset of that name exists.
const char* CEnviromentManager::PresetNameOrDefault(const char* name) const {
    return HasPreset(name) ? name : "default";
}

void CEnviromentManager::AddMinMaxStep(const char* property, float minimum, float maximum, float step) {
    if (property)
        ranges.emplace(property, Range{minimum, maximum, step});
}

const CEnviromentManager::Range* CEnviromentManager::GetRange(const char* property) const {
    auto it = property ? ranges.find(property) : ranges.end();
    return it == ranges.end() ? nullptr : &it->second;
}

// Control -----------------------------------------------------------------------------------

void CEnviromentManager::Initialize() {
    if (initialised)
        return;
    // Set once, so a later call cannot reset the names in the middle of play. UpdateCameraDriven
    // does nothing until this is true.
    initialised = true;
    interpolationEnabled = true;
    CopyText(currentName, "NONE");
    CopyText(forcedName, "NONE");
}

void CEnviromentManager::SetPreset(const char* name, float blendTime) {
    // A name that is already forced returns here, so repeating the same request does not restart
    // its blend.
    if (!name || Same(name, forcedName))
        return;
    // The blend starts from what is the target now: the forced preset, or the camera's choice when
    // nothing is forced.
    CopyText(sourceName, Same(forcedName, "NONE") ? currentName : forcedName);
    if (blendTime > 0.0f) {
        // "NONE" is no preset to blend toward, so the camera's preset stands in as the forced
        // target and restoreNone makes UpdateBlendFraction write "NONE" once the blend is done.
        if (Same(name, "NONE")) {
            CopyText(forcedName, currentName);
            restoreNone = true;
        }
        forcedBlend = true;
        fraction = 0.0f;
        // A blendTime of 2 gives a rate of 0.5, so a frame with a delta of 0.1 adds 0.05 to the
        // fraction.
        forcedRate = 1.0f / blendTime;
    }
    if (!restoreNone)
        CopyText(forcedName, name);
}

// The scene starts from the preset the cameras chose last. With cameraDriven off,
// UpdateBlendFraction returns at once, so the fraction of 1 set here stands and the forced preset
// is written unmixed.
void CEnviromentManager::BeginScene() {
    cameraDriven = false;
    CopyText(sourceName, currentName);
    CopyText(forcedName, currentName);
    fraction = 1.0f;
}

void CEnviromentManager::EndScene() {
    cameraDriven = true;
    CopyText(forcedName, "NONE");
}

void CEnviromentManager::SetScenePresetsEffective(bool on) {
    scenePresetsEffective = on;
    GetSectorPresetManager()->scenePresetsEffective = on;
}

bool CEnviromentManager::SetMasterPreset(const char* preset, const char* master) {
    CEnviromentPreset* p = FindPreset(preset);
    return p && p->SetMasterPreset(master);
}

// Per frame ---------------------------------------------------------------------------------

cEntity* CEnviromentManager::ActiveCamera() {
    cWorld* w = GetWorld();
    return w ? w->FindEntity(w->GetCameraName(w->GetCurrentView())) : nullptr;
}

cEntity* CEnviromentManager::CurrentFixedCamera() {
    cEntity* cam = ActiveCamera();
    // The static_cast below checks nothing at run time; this type test is what makes it valid. The
    // other camera casts in the manager depend on the same kind of test.
    if (!cam || !cam->IsTypeHash(EntityType::FCam))
        return nullptr;
    return static_cast<cFollowCamEntity*>(cam)->GetFixedCamera();
}

// A camera whose entity has gone counts as group 0.
int CEnviromentManager::SoftSwitchOf(const char* camera) {
    cEntity* e = FindCamera(camera);
    return e && e->IsTypeHash(EntityType::FxCm) ? static_cast<cFixedCameraEntity*>(e)->SoftSwitch : 0;
}

// Entering or leaving a POINT camera is blended by the follow camera's transition; for other
// cameras the fraction comes from the progress along their path.
bool CEnviromentManager::IsPointCamera(const char* camera) {
    cEntity* e = FindCamera(camera);
    return e && e->IsTypeHash(EntityType::FixCam) &&
           static_cast<cFixedViewCameraEntity*>(e)->GetCameraMode() == cFixedViewCameraEntity::POINT;
}

// Runs once per frame. In a scene whose presets are not marked effective the forced preset is
// applied directly; otherwise the cameras are asked first. Both ways end in ApplyPreset.
void CEnviromentManager::Update() {
    if (!cameraDriven && !scenePresetsEffective) {
        ScenePresetMode = true;
        ApplyPreset(forcedName);
        return;
    }
    ScenePresetMode = false;
    UpdateCameraDriven();
}

void CEnviromentManager::UpdateCameraDriven() {
    // With no editor host, input set 4 is camera-driven like normal play.
    if (!initialised)
        return;
    cEntity* cam = ActiveCamera();
    if (!cam)
        return;
    // While a forced blend runs no camera is reported, because OnCameraEntered would overwrite
    // sourceName, the preset that blend started from.
    if (!forcedBlend)
        if (cEntity* fixed = CurrentFixedCamera())
            OnCameraEntered(fixed->GetName());
    ApplyPreset(Same(forcedName, "NONE") ? currentName : forcedName);
}

// The chain holds the cameras passed through, the present one last, so the entry before it names
// the source preset. Entering a camera already in the chain means going back: with A, B, C in the
// chain, entering B makes B current and A the source, and C is dropped. Reporting the same camera
// each frame finds it at the end and leaves the chain as it is.
void CEnviromentManager::OnCameraEntered(const char* camera) {
    if (!camera)
        return;
    auto it = std::find(chain.begin(), chain.end(), std::string(camera));
    if (it != chain.end()) {
        const size_t i = size_t(it - chain.begin());
        CopyText(currentName, PresetNameOrDefault(chain[i].c_str()));
        if (i == 0) {
            CopyText(sourceName, currentName);
            sameSwitch = true;
        } else {
            CopyText(sourceName, PresetNameOrDefault(chain[i - 1].c_str()));
            sameSwitch = SoftSwitchOf(chain[i].c_str()) == SoftSwitchOf(chain[i - 1].c_str());
        }
        // The next entry is the camera being left, so its preset is remembered to fade out. This
        // has to come before the resize below, which removes that entry.
        if (i + 1 < chain.size() && sameSwitch && IsPointCamera(chain[i + 1].c_str()) && !timeBlend &&
            !returnBlend) {
            CopyText(returnName, PresetNameOrDefault(chain[i + 1].c_str()));
            returnBlend = true;
            blendStart = Now();
        }
        chain.resize(i + 1);
        return;
    }
    // A full chain drops its oldest camera, which only an early return could reach.
    if (chain.size() >= size_t(kChainSize))
        chain.erase(chain.begin());
    // Copied as a string, since emplace_back may move the chain's storage and changes which entry
    // is last.
    const std::string previous = chain.empty() ? std::string() : chain.back();
    const bool wasEmpty = chain.empty();
    chain.emplace_back(camera);
    CopyText(currentName, PresetNameOrDefault(camera));
    if (wasEmpty) {
        CopyText(sourceName, currentName);
        sameSwitch = true;
    } else {
        CopyText(sourceName, PresetNameOrDefault(previous.c_str()));
        sameSwitch = SoftSwitchOf(camera) == SoftSwitchOf(previous.c_str());
    }
    if (IsPointCamera(camera) && sameSwitch) {
        timeBlend = true;
        blendStart = Now();
    }
}

// Decides how much of the target shows over the source. Without a forced preset it follows the
// fixed camera's path or the follow camera's transition; with one it advances by time. Some early
// returns leave the fraction of the previous frame in place.
void CEnviromentManager::UpdateBlendFraction() {
    if (!cameraDriven)
        return;
    const bool none = Same(forcedName, "NONE");
    if (Same(currentName, sourceName) && none) {
        fraction = 1.0f;
        return;
    }
    // A change between soft switch groups cuts straight to the target, but a forced preset blends
    // regardless of the groups.
    if (!interpolationEnabled || (!sameSwitch && none)) {
        fraction = 1.0f;
        return;
    }
    if (none) {
        if (!timeBlend) {
            cEntity* fixed = CurrentFixedCamera();
            if (!fixed || !fixed->IsTypeHash(EntityType::FxCm))
                return;
            auto* f = static_cast<cFixedCameraEntity*>(fixed);
            // Cameras other than fixed-view ones stand at the end of their way.
            const float progress = fixed->IsTypeHash(EntityType::FixCam)
                                       ? static_cast<cFixedViewCameraEntity*>(fixed)->GetPathProgress()
                                       : 1.0f;
            const float start = f->InterpolationRange[0], end = f->InterpolationRange[1];
            // Equal ends would divide by zero, so the blend becomes a step at that point.
            // Otherwise a range of 0.2 to 0.6 with progress 0.3 gives 0.1 / 0.4 = 0.25; a range
            // running downward works too, as both differences turn negative.
            if (end == start)
                fraction = progress >= start ? 1.0f : 0.0f;
            else
                fraction = Clamp01((progress - start) / (end - start));
            return;
        }
        // The transition is 0 when the active camera is not a follow camera, which gives a
        // fraction of 1 and ends the timed blend.
        fraction = 1.0f - GetFollowCameraTransition();
        if (fraction >= 1.0f) {
            fraction = 1.0f;
            timeBlend = false;
        }
        return;
    }
    if (!forcedBlend) {
        fraction = 1.0f;
        return;
    }
    fraction += Delta() * forcedRate;
    if (fraction >= 1.0f) {
        fraction = 1.0f;
        forcedBlend = false;
        if (restoreNone) {
            restoreNone = false;
            CopyText(forcedName, "NONE");
        }
    }
}

void CEnviromentManager::ApplyPreset(const char* name) {
    UpdateBlendFraction();
    CEnviromentPreset* target = FindPreset(name);
    if (!target)
        return;
    target->ApplyAll(fraction, FindPreset(sourceName));
    // Comes after ApplyAll because it mixes the left camera's preset over the values just written.
    UpdateReturnBlend();
}

void CEnviromentManager::UpdateReturnBlend() {
    CEnviromentPreset* back = returnBlend ? FindPreset(returnName) : nullptr;
    if (!back)
        return;
    returnShown = 1.0f - (Now() - blendStart) * 0.33333334f;
    const float s = GetFollowCameraTransition();
    // A transition of 0 ends the fade. Before that, a transition of 0.25 with 8 just applied and 4
    // in the left preset gives 0.75 * 8 + 0.25 * 4 = 7. ApplyAll writes fresh values before each
    // mix, so the mixes do not pile up.
    if (s <= 0.0f)
        returnBlend = false;
    else
        back->BlendAllFromCurrent(s);
}

float CEnviromentManager::GetFollowCameraTransition() const {
    cEntity* cam = ActiveCamera();
    if (!cam || !cam->IsTypeHash(EntityType::FCam))
        return 0.0f;
    return Clamp01(static_cast<cFollowCamEntity*>(cam)->GetBlendFactor());
}

CEnviromentManager* GetEnvironmentPresetManager() {
    if (!g_manager)
        g_manager = new CEnviromentManager;
    return g_manager;
}

CEnviromentManager* PeekEnvironmentPresetManager() {
    return g_manager;
}

// May be called when no manager was made, since deleting null does nothing. Pointers to the
// manager or its presets must not be used afterwards.
void DeleteEnvironmentPresetManager() {
    delete g_manager;
    g_manager = nullptr;
}
