// The particle-effect editor's controller.
#include "EditorInterface/FXEditorController.h"

#include "Entities/Camera/CameraEntities.h"
#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Fx/Engine/EffectSystem.h"
#include "Fx/Engine/Effects/EffectParticles.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/ParticleElements.h"
#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "Fx/Engine/ParticleSystem/ParticleSystem.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

namespace {

// Null until GetFXEditorController is first called, and again after DestroyFXEditorController.
CFXEditorController* g_controller = nullptr;

// The type is checked before the cast because only an integer variable may be treated as a cIGvar.
// A variable that is missing, read-only or of another type is silently left alone.
void SetFlagGvar(const char* name, int value) {
    cGvar* gvar = FindGvar(name);
    if (!gvar || gvar->IsReadOnly() || gvar->GetType() != GVAR_TYPE_INT)
        return;
    static_cast<cIGvar*>(gvar)->SetValue(value);
}

// Makes sure there is an instance to place or save: a system without one gets its first here. The
// result is null when there is no system.
PS::CParticleInstance* FirstInstance(IParticleSystem* system) {
    PS::CParticleSystem* s = system ? system->GetSystem() : nullptr;
    if (!s)
        return nullptr;
    if (s->instances.Count() == 0)
        s->AddInstance();
    return static_cast<PS::CParticleInstance*>(s->instances.At(0));
}

// The particles of a live effect that has a particle system.
IParticleSystem* EffectParticles(Effects::CEffectBase* effect) {
    // A dynamic_cast of null yields null, so a failed effect lookup can be passed straight in and
    // falls through to the null return.
    if (auto* p = dynamic_cast<Effects::CEffectParticleSystem*>(effect))
        return p->GetParticles();
    if (auto* p = dynamic_cast<Effects::CEffectParticles*>(effect))
        return p->GetParticles();
    return nullptr;
}

} // namespace

// Runs on each GetSystem call, which is why it is const and the fields it clears are mutable. A
// lent system belongs to its effect and can vanish between two calls, so the effect is looked up
// again by type and name. Systems the controller owns skip the lookup.
void CFXEditorController::ForgetEndedEffect() const {
    if (!m_borrowed)
        return;
    CEffectSystem* effects = CEffectSystem::GetInstance();
    Effects::CEffectBase* effect = effects ? effects->FindEffect(m_effectType.c_str(), m_effectName.c_str()) : nullptr;
    // The pointers are compared before m_system is dereferenced: if the effect is gone, m_system
    // may point to freed memory, and the failed comparison stops the test there.
    if (EffectParticles(effect) == m_system && m_system && m_system->GetSystem())
        return;
    DebugPrintf("FX editor: the effect %s ended, its system is let go\n", LogText(m_effectName).c_str());
    m_system = nullptr;
    m_borrowed = false;
}

CFXEditorController::~CFXEditorController() {
    ReleaseSystem();
}

// Turns "C:\Data\FX\fire.xml" into "FX/fire.xml". The search is case-sensitive and takes the first
// "FX" even inside a longer name, so "D:\MyFX\a.xml" gives "FX/a.xml". Null gives an empty path.
std::string CFXEditorController::NormalisePath(const char* path) {
    std::string p = path ? path : "";
    const size_t fx = p.find("FX");
    if (fx != std::string::npos)
        p.erase(0, fx);
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return p;
}

// The old system is let go first, so a failed InitEmpty leaves the controller with no system at
// all.
bool CFXEditorController::NewSystem() {
    ReleaseSystem();
    IParticleSystem* system = new IParticleSystem;
    if (!system->InitEmpty()) {
        delete system;
        return false;
    }
    m_system = system;
    m_borrowed = false;
    m_system->SetActive(true);
    m_system->ResetDynamicEmitters();
    Recount();
    return true;
}

void CFXEditorController::ReleaseSystem() {
    // Must come first: it drops a lent system whose effect has ended, so that nothing below works
    // with a dead pointer.
    ForgetEndedEffect();
    if (!m_system)
        return;
    // A lent system goes back to its effect as it is.
    if (!m_borrowed) {
        m_system->SetActive(false);
        m_system->ResetDynamicEmitters();
        delete m_system;
    }
    m_system = nullptr;
    m_borrowed = false;
    Recount();
}

// The GetSystem test does more than check for null: it also forgets an ended effect's system, and
// only after it may m_system be used directly. The batch methods below follow the same order.
void CFXEditorController::Restart() {
    if (!GetSystem())
        return;
    m_system->SetActive(true);
    m_system->ResetDynamicEmitters();
}

int CFXEditorController::GetBatchCount() const {
    return GetSystem() && m_system->GetSystem() ? int(m_system->GetSystem()->batches.Count()) : 0;
}

// Without a system the batch count is 0, so the range check also covers that case and At is
// reached only with a valid index.
PS::CParticleBatch* CFXEditorController::GetBatch(int index) const {
    if (index < 0 || index >= GetBatchCount())
        return nullptr;
    return static_cast<PS::CParticleBatch*>(m_system->GetSystem()->batches.At(index));
}

bool CFXEditorController::RemoveBatch(PS::CParticleBatch* batch) {
    if (!GetSystem() || !m_system->GetSystem() || !m_system->GetSystem()->RemoveBatch(batch))
        return false;
    // The pass counts would otherwise still include the removed batch's renderers.
    Recount();
    return true;
}

PS::CParticleBatch* CFXEditorController::AddBatch() {
    return GetSystem() ? m_system->AddBatch() : nullptr;
}

bool CFXEditorController::SetBatchRenderer(PS::CParticleBatch* batch, int rendererType) {
    // Find confirms that the batch belongs to the current system before the pointer is
    // dereferenced, so a batch left over from a released system is refused.
    if (!batch || !GetSystem() || !m_system->GetSystem() || !m_system->GetSystem()->batches.Find(batch))
        return false;
    PS::CParticleRender* renderer = batch->AddRenderOfType(rendererType);
    if (!renderer) {
        DebugPrintf("FX editor: no renderer of type %d\n", rendererType);
        return false;
    }
    renderer->SetActive(true);
    Recount();
    return true;
}

// The system requires somewhere to put its answer, but only success is reported to the caller. The
// renderers are recounted even after a failed edit; a null path is passed on as an empty one.
bool CFXEditorController::ChangeBatchPart(const char* path, const char* name, const char* value) {
    if (!GetSystem() || !name)
        return false;
    std::string answer;
    const bool done = m_system->EditValue(path ? path : "", name, &answer, value);
    Recount();
    return done;
}

// Makes the same membership check as SetBatchRenderer, but needs no recount because no renderer is
// added.
bool CFXEditorController::AddBatchEmitter(PS::CParticleBatch* batch, int emitterType) {
    if (!batch || !GetSystem() || !m_system->GetSystem() || !m_system->GetSystem()->batches.Find(batch))
        return false;
    if (!batch->AddEmitterOfType(emitterType)) {
        DebugPrintf("FX editor: no emitter of type %d\n", emitterType);
        return false;
    }
    return true;
}

// Reads the stored counts, which are only as fresh as the last Recount. A pass outside 0 to
// kParticlePassCount - 1 gives 0, as does having no system.
int CFXEditorController::RendererCount(int pass) const {
    const PS::CParticleSystem* s = m_system ? m_system->GetSystem() : nullptr;
    return s && pass >= 0 && pass < PS::kParticlePassCount ? s->passRenderers[pass] : 0;
}

void CFXEditorController::Recount() {
    if (m_system && m_system->GetSystem())
        m_system->GetSystem()->CountPassRenderers();
}

void CFXEditorController::SetWireframe(bool on) {
    SetFlagGvar("ps_wire", on ? 1 : 0);
}

void CFXEditorController::SetDebugDraw(bool on) {
    SetFlagGvar("ps_debug", on ? 2 : 0);
}

// A null or empty path saves to the remembered file again. A new path is remembered before writing
// and stays remembered only if the write succeeds.
bool CFXEditorController::Save(const char* path) {
    PS::CParticleInstance* instance = FirstInstance(GetSystem());
    if (!instance)
        return false;
    const std::string kept = m_path;
    if (path && *path)
        m_path = NormalisePath(path);
    if (m_path.empty()) {
        DebugPrintf("FX editor: nothing saved, no path\n");
        return false;
    }
    // The file holds the system at the origin.
    const V3D at = instance->GetTranslation(), turn = instance->GetRotation();
    instance->SetTranslation(0, 0, 0);
    instance->SetRotation(0, 0, 0);
    const bool saved = m_system->SaveToXML(m_path.c_str());
    // The placement is put back whether or not the save worked, so saving does not leave the
    // edited system at the origin.
    instance->SetTranslation(at.x, at.y, at.z);
    instance->SetRotation(turn.x, turn.y, turn.z);
    if (!saved) {
        DebugPrintf("FX editor: %s could not be saved\n", LogText(m_path).c_str());
        m_path = kept; // a refused name does not become the effect's file
    }
    return saved;
}

// The current system is released before the file is read, so a failed load leaves none. The new
// system and its path are taken over only once parsing has succeeded. Without a path, an empty
// system is made instead.
bool CFXEditorController::Load(const char* path) {
    ReleaseSystem();
    bool loaded = false;
    if (path && *path) {
        const std::string normal = NormalisePath(path);
        IParticleSystem* system = new IParticleSystem;
        if (system->ParseFromXML(normal.c_str())) {
            m_system = system;
            m_borrowed = false;
            m_system->SetActive(true);
            m_system->ResetDynamicEmitters();
            m_path = normal;
            loaded = true;
            Recount();
        } else {
            DebugPrintf("FX editor: %s could not be loaded\n", LogText(normal).c_str());
            delete system;
        }
    } else {
        if (CEffectSystem* effects = CEffectSystem::GetInstance())
            effects->InitEffect("EFFECT_PARTICLESYSTEM", 1, nullptr);
        loaded = NewSystem();
    }
    PlaceInFrontOfCamera();
    return loaded;
}

bool CFXEditorController::LoadFromEffect(const char* type, const char* name) {
    // Puts an empty system in place first, so when the effect is not found the editor is left with
    // that one and not with the system it had before.
    NewSystem();
    CEffectSystem* effects = CEffectSystem::GetInstance();
    Effects::CEffectBase* effect = effects && type && name ? effects->FindEffect(type, name) : nullptr;
    IParticleSystem* particles = EffectParticles(effect);
    if (!particles || !particles->GetSystem()) {
        DebugPrintf("FX editor: no live effect %s of %s\n", LogText(name).c_str(), LogText(type).c_str());
        return false;
    }
    // Deletes the empty system made above, now that a live one takes its place.
    ReleaseSystem();
    m_system = particles;
    m_borrowed = true;
    // The type and name must be set before PlaceInFrontOfCamera, whose GetSystem call uses them to
    // check that the lent system is still alive. Neither can be null here, because particles were
    // found only if both were given.
    m_effectType = type;
    m_effectName = name;
    m_system->SetActive(true);
    m_system->ResetDynamicEmitters();
    Recount();
    PlaceInFrontOfCamera();
    return true;
}

// Puts the system 400 units along the camera's forward axis: a view at (0, 0, 0) looking along (0,
// 0, 1) gives (0, 0, 400). If the world, the camera or its lens is missing, the system stays where
// it was.
void CFXEditorController::PlaceInFrontOfCamera() {
    cWorld* world = GetWorld();
    if (!world || !GetSystem())
        return;
    const int view = world->GetCurrentView();
    auto* camera = dynamic_cast<cCamControl*>(world->FindEntity(world->GetCameraName(view)));
    if (!camera || !camera->GetCamera())
        return;
    const CCamara* lens = camera->GetCamera()->GetCamera();
    if (!lens)
        return;
    const V3D p = world->GetViewPosition(view);
    PlaceAt(p + lens->forward * 400.0f);
}

// Replaces the instance's whole matrix, not just its position. For a lent system this moves the
// live effect's own instance.
void CFXEditorController::PlaceAt(const V3D& point) {
    if (PS::CParticleInstance* instance = FirstInstance(GetSystem())) {
        M4D m;
        m.SetTranslation(point);
        instance->SetMatrix(m);
    }
}

// The step is not needed, since the place is worked out afresh from the camera on each call.
// SetEnabled(false) stops the following but keeps the system.
void CFXEditorController::Update(float step) {
    (void)step;
    if (GetSystem() && m_enabled)
        PlaceInFrontOfCamera();
}

CFXEditorController* GetFXEditorController() {
    if (!g_controller)
        g_controller = new CFXEditorController;
    return g_controller;
}

// Lets a caller ask without causing a controller to be made.
bool HasFXEditorController() {
    return g_controller != nullptr;
}

void DestroyFXEditorController() {
    delete g_controller;
    g_controller = nullptr;
}
