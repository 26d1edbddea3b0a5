// The two element families a batch holds: renderers (CParticleRender), which
// draw the particles of the batch's emitters in one numbered particle pass,
// and emitters (CParticleEmitter), which own and move particles. These are
// the slots the system calls; the kinds derive from them and register their
// type number, upper-case name and maker, so a file names them by type.
#pragma once

#include "Fx/Engine/ParticleSystem/PtrList.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <cstdint>

namespace XML {
class Element;
class Writer;
} // namespace XML

namespace PS {

struct ParticleBox {
    V3D min, max;
    void SetEmpty() {
        min.Set(3.4028235e38f);
        max.Set(-3.4028235e38f);
    }
    void Grow(const ParticleBox& b);
};

constexpr int kParticlePassCount = 13; // passes 0..12; the frame draws 1..12

class CParticleRender : public CMemAlloc<MEMORY_TYPE_PS_Systems> {
public:
    virtual ~CParticleRender();
    virtual int GetType() const { return 0; }
    virtual const char* GetTypeName() const { return "PARTICLE_RENDER_NONE"; }
    // Whether the worker may record this renderer's draws ahead of the pass.
    virtual bool CanDefer() const { return false; }
    // Ready to draw under the placement (null: identity); false skips the renderer.
    virtual bool Begin(const M4D* placement);
    virtual void End() {}
    // The system stopped drawing (switched off).
    virtual void OnHide() {}
    virtual void WriteXML(const char* name, XML::Writer& writer);
    virtual void ReadXML(XML::Element& element);

    int GetPass() const { return m_pass; }
    void SetPass(int pass) { m_pass = pass; }
    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }

    void AttachToList(PtrList& list);
    void DetachFromList(PtrList& list);

protected:
    int m_pass = 0;
    bool m_active = true;
};

class CParticleEmitter : public CMemAlloc<MEMORY_TYPE_PS_Systems> {
public:
    virtual ~CParticleEmitter();
    virtual int GetType() const { return 0; }
    virtual const char* GetTypeName() const { return "PARTICLE_EMITTER_NONE"; }
    // Kind test by family number (3: the dynamic kinds).
    virtual bool IsType(int kind) const { return kind == 0; }
    virtual void PreUpdate() {}
    virtual void Update(float dt, bool computeBounds, bool systemVisible) {
        (void)dt, (void)computeBounds, (void)systemVisible;
    }
    virtual void Reset() {}
    virtual int32_t GetLiveCount() const { return 0; }
    // Bounds of the live particles (null: none).
    virtual const ParticleBox* GetBounds() const { return nullptr; }
    virtual void SubmitToRender(float dt, CParticleRender* renderer, const M4D* placement) {
        (void)dt, (void)renderer, (void)placement;
    }
    virtual void DebugDraw(int level, CParticleRender* renderer, const M4D* placement) {
        (void)level, (void)renderer, (void)placement;
    }
    virtual void WriteXML(const char* name, XML::Writer& writer);
    virtual void ReadXML(XML::Element& element);

    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }

    void AttachToList(PtrList& list);
    void DetachFromList(PtrList& list);

protected:
    bool m_active = true;
};

// Type tables: name lookups ignore case; an unknown name gives 0 and
// type 0 (or an unknown number) makes nothing.
typedef CParticleRender* (*ParticleRenderMaker)();
typedef CParticleEmitter* (*ParticleEmitterMaker)();
bool RegisterParticleRenderType(int type, const char* name, ParticleRenderMaker make);
bool RegisterParticleEmitterType(int type, const char* name, ParticleEmitterMaker make);
int ParseParticleRenderType(const char* name);
int ParseParticleEmitterType(const char* name);
CParticleRender* CreateParticleRender(int type);
CParticleEmitter* CreateParticleEmitter(int type);
void DeleteParticleRender(CParticleRender* renderer);
void DeleteParticleEmitter(CParticleEmitter* emitter);

} // namespace PS
