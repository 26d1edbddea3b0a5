// CFXEditorController: the one particle system the particle-effect editor
// works on. In tool mode the world's step keeps it in front of the camera;
// the host loads, edits and saves it through the engine calls. Made on first
// use, deleted at the level reset.
#pragma once

#include "Global/Math/Vector.h"

#include <string>

class IParticleSystem;
namespace PS {
class CParticleBatch;
}

class CFXEditorController {
public:
    CFXEditorController() = default;
    ~CFXEditorController();
    CFXEditorController(const CFXEditorController&) = delete;
    CFXEditorController& operator=(const CFXEditorController&) = delete;

    IParticleSystem* GetSystem() const {
        ForgetEndedEffect();
        return m_system;
    }
    bool NewSystem();
    void ReleaseSystem();
    void Restart();
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

    // The batch operations need a system; without one they do nothing.
    int GetBatchCount() const;
    PS::CParticleBatch* GetBatch(int index) const;
    bool RemoveBatch(PS::CParticleBatch* batch);
    PS::CParticleBatch* AddBatch();
    bool SetBatchRenderer(PS::CParticleBatch* batch, int rendererType);
    // A named value of one of the system's parts (an object path, as the
    // particle editor operations name it); the renderers are recounted.
    bool ChangeBatchPart(const char* path, const char* name, const char* value);
    bool AddBatchEmitter(PS::CParticleBatch* batch, int emitterType);
    // The system's renderers in each of its 13 draw passes, recounted after
    // every renderer change.
    int RendererCount(int pass) const;

    void SetWireframe(bool on);
    void SetDebugDraw(bool on);

    bool Save(const char* path);
    bool Load(const char* path);
    bool LoadFromEffect(const char* type, const char* name);
    void PlaceInFrontOfCamera();
    void PlaceAt(const V3D& point);
    void Update(float step);

    const std::string& GetPath() const { return m_path; }

    // From the first "FX" on, with slashes; a path without "FX" is kept whole.
    static std::string NormalisePath(const char* path);

private:
    void Recount();
    // A lent system whose effect ended (or changed its system) is forgotten.
    void ForgetEndedEffect() const;

    mutable IParticleSystem* m_system = nullptr;
    bool m_enabled = true;
    std::string m_path;
    // A live effect's system is lent: the effect keeps owning it.
    mutable bool m_borrowed = false;
    std::string m_effectType, m_effectName;
};

// Made on first use.
CFXEditorController* GetFXEditorController();
bool HasFXEditorController();
void DestroyFXEditorController();
