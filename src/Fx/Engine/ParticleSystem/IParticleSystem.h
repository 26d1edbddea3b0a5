// The public face of one particle system. The visual effects, the scripts
// and the editor load a ".ps.xml" file into an IParticleSystem (or borrow the
// system constructed last), switch it on and off, and reach its parts through
// small handles: one pointer each, made by the factories below with the FX
// memory type, deleted by the caller. A handle keeps no reference: it is
// valid while its object lives, and deleting it never touches the object.
#pragma once

#include "Global/Malloc2/Malloc2.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <cstdint>
#include <string>

class CModeloHandle;
class CMallaD3D;
class CParticlePointListEmitterHandle;
class CParticleGlassEmitterHandle;
struct lua_State;

namespace PS {
class CParticleSystem;
class CParticleBatch;
class CParticleInstance;
class CParticleEmitter;
class CParticleEmitterDynamic;
class CParticleEmitterStatic;
class CParticleRender;
class CParticle;
class CParticleDynamic;
class CParticlePoint;
class CParticleRandomize;
class CParticleMotion;
class CParticleDirectionVector;
class CParticleDirectionCone;
class CParticleDistributionLine;
class CParticleDistributionSphere;
class CParticleDistributionCilinder;
class CParticleDistributionBox;
class CParticleRandomizeModelVertex;
class CParticleRandomizeModelExtruder;
class CParticleMotionVertexAfter;
} // namespace PS

class CParticleInstanceHandle : public CMemAlloc<MEMORY_TYPE_FX> {
public:
    explicit CParticleInstanceHandle(PS::CParticleInstance* instance) : m(instance) {}
    M4D GetMatrix() const;
    void SetMatrix(const M4D& matrix);
    void SetTranslation(const V3D& t);
    V3D GetTranslation() const;
    void SetRotation(float x, float y, float z);
    V3D GetRotation() const;
    M4D GetWorldMatrix() const;
    bool AttachToNode(CModeloHandle* model, int node);
    void Detach();
    void SetEnabled(bool on);
    bool IsEnabled() const;
    PS::CParticleInstance* Get() const { return m; }

private:
    PS::CParticleInstance* m;
};

class CParticleHandle : public CMemAlloc<MEMORY_TYPE_FX> {
public:
    explicit CParticleHandle(PS::CParticlePoint* particle) : m(particle) {}
    void SetPosition(const V3D& v);
    void SetColor(uint32_t argb);
    uint32_t GetColor() const;
    void SetSize(float s);
    float GetSize() const;
    void SetScale(float x, float y);
    void GetScale(float* x, float* y) const;
    void SetRotation(float r);
    void SetOrientation(const V3D& v);
    void SetVelocity(const V3D& v);
    void SetAcceleration(const V3D& v);
    void SetLife(float v);
    void SetLifeTime(float v);
    float GetLifeTime() const;
    void SetSizeSpeed(float v);
    float GetSizeSpeed() const;
    void SetRotationSpeed(float v);
    void SetSpriteIndex(int index);
    PS::CParticlePoint* Get() const { return m; }

private:
    // The dynamic settings do nothing on a particle of another kind.
    PS::CParticleDynamic* Dynamic() const;
    PS::CParticlePoint* m;
};

class CParticleStaticHandle : public CMemAlloc<MEMORY_TYPE_FX> {
public:
    explicit CParticleStaticHandle(PS::CParticlePoint* particle) : m(particle) {}
    void SetPosition(const V3D& v);
    void SetColor(uint32_t argb);
    void SetSize(float s);
    void SetScale(float x, float y);
    void SetRotation(float r);
    void SetOrientation(const V3D& v);
    PS::CParticlePoint* Get() const { return m; }

private:
    PS::CParticlePoint* m;
};

class CParticleStaticEmitterHandle : public CMemAlloc<MEMORY_TYPE_FX> {
public:
    explicit CParticleStaticEmitterHandle(PS::CParticleEmitterStatic* emitter) : m(emitter) {}
    // One new live particle copied from the seed; false when none could be had.
    bool EmitParticle();
    CParticleStaticHandle* GetSeedParticle() const;
    CParticleStaticHandle* GetParticle(int index) const;
    int GetParticleCount() const;
    void DeleteFirstParticle();

private:
    PS::CParticleEmitterStatic* m;
};

class CParticleVectorDirectionHandle : public CMemAlloc<MEMORY_TYPE_FX> {
public:
    explicit CParticleVectorDirectionHandle(PS::CParticleDirectionVector* d) : m(d) {}
    void SetVelocityMin(const V3D& v);
    void SetVelocityMax(const V3D& v);
    void SetAccelerationMin(const V3D& v);
    void SetAccelerationMax(const V3D& v);
    V3D GetVelocityMin() const;
    V3D GetVelocityMax() const;
    V3D GetAccelerationMin() const;
    V3D GetAccelerationMax() const;

private:
    PS::CParticleDirectionVector* m;
};

class CParticleConeDirectionHandle : public CMemAlloc<MEMORY_TYPE_FX> {
public:
    explicit CParticleConeDirectionHandle(PS::CParticleDirectionCone* d) : m(d) {}
    void SetVector(const V3D& v);
    V3D GetVector() const;
    void SetAngle(float a);
    float GetAngle() const;
    void SetLengthMin(float v);
    void SetLengthMax(float v);
    float GetLengthMin() const;
    float GetLengthMax() const;

private:
    PS::CParticleDirectionCone* m;
};

class CParticleLineDistributionHandle : public CMemAlloc<MEMORY_TYPE_FX> {
public:
    explicit CParticleLineDistributionHandle(PS::CParticleDistributionLine* d) : m(d) {}
    // Point 0 is the line's start, 1 its end; other indices do nothing.
    V3D GetPoint(int index) const;
    void SetPoint(int index, const V3D& v);

private:
    PS::CParticleDistributionLine* m;
};

class CParticleSphereDistributionHandle : public CMemAlloc<MEMORY_TYPE_FX> {
public:
    explicit CParticleSphereDistributionHandle(PS::CParticleDistributionSphere* d) : m(d) {}
    void SetRadius(float r);
    float GetRadius() const;

private:
    PS::CParticleDistributionSphere* m;
};

class CParticleCylinderDistributionHandle : public CMemAlloc<MEMORY_TYPE_FX> {
public:
    explicit CParticleCylinderDistributionHandle(PS::CParticleDistributionCilinder* d) : m(d) {}
    void SetRadius(float r);
    float GetRadius() const;
    // The cylinder spans -length to length.
    void SetLength(float length);
    float GetLength() const;

private:
    PS::CParticleDistributionCilinder* m;
};

class CParticleBoxDistributionHandle : public CMemAlloc<MEMORY_TYPE_FX> {
public:
    explicit CParticleBoxDistributionHandle(PS::CParticleDistributionBox* d) : m(d) {}
    void SetSize(const V3D& min, const V3D& max);

private:
    PS::CParticleDistributionBox* m;
};

class CParticleModelVertexHandle : public CMemAlloc<MEMORY_TYPE_FX> {
public:
    explicit CParticleModelVertexHandle(PS::CParticleRandomizeModelVertex* r) : m(r) {}
    void SetModel(CModeloHandle* model);
    // The list is the caller's and must outlive the randomizer's use of it.
    void SetParts(const int* vertices, int count);

private:
    PS::CParticleRandomizeModelVertex* m;
};

class CParticleModelExtruderHandle : public CMemAlloc<MEMORY_TYPE_FX> {
public:
    explicit CParticleModelExtruderHandle(PS::CParticleRandomizeModelExtruder* r) : m(r) {}
    void SetModel(CModeloHandle* model);
    void SetParts(const int* vertices, int count);
    void SetExtrusion(float v);
    void SetVelocity(float v);

private:
    PS::CParticleRandomizeModelExtruder* m;
};

class CParticleVertexAfterHandle : public CMemAlloc<MEMORY_TYPE_FX> {
public:
    explicit CParticleVertexAfterHandle(PS::CParticleMotionVertexAfter* motion) : m(motion) {}
    void SetModel(CModeloHandle* model);

private:
    PS::CParticleMotionVertexAfter* m;
};

class CParticleEmitterHandle : public CMemAlloc<MEMORY_TYPE_FX> {
public:
    explicit CParticleEmitterHandle(PS::CParticleEmitterDynamic* emitter) : m(emitter) {}
    void SetActive(bool on);
    bool IsActive() const;
    void SetBirthEnable(bool on);
    bool IsBirthEnabled() const;
    void SetLife(float v);
    float GetLife() const;
    void SetLifeTime(float v);
    float GetLifeTime() const;
    void SetBirthRate(float v);
    float GetBirthRate() const;
    void SetGravity(const V3D& v);
    void SetUpdateNext(bool on);
    void SetUpdateAfterBirth(bool on);
    void SetAlphaFade(float v);
    float GetAlphaFade() const;
    void SetAlphaFadeEmitter(float v);
    void SetAlphaFadeOutEmitterSpeed(float v);
    void SetBirthFadeOut(float v);
    void SetBirthFadeOutSpeed(float v);
    // Nothing happens (and out is left as it was) without a distribution.
    void SetDistributionOffset(const V3D& v);
    void GetDistributionOffset(V3D* out) const;
    void Emit(float time);
    void Reset();
    M4D GetMatrix() const;
    void SetMatrix(const M4D& matrix);
    void SetTranslation(const V3D& t);
    V3D GetTranslation() const;
    void SetRotation(const V3D& euler);
    V3D GetRotation() const;
    bool AttachToNode(CModeloHandle* model, int node);
    // The same, taking only the node's translation.
    bool AttachToNodePositionOnly(CModeloHandle* model, int node);
    void Detach();
    void RemoveDistribution();
    CParticleSphereDistributionHandle* SetSphereDistribution();
    CParticleBoxDistributionHandle* SetBoxDistribution();
    CParticleCylinderDistributionHandle* SetCylinderDistribution();
    CParticleHandle* GetSeedParticle() const;
    CParticleHandle* GetParticle(int index) const;
    int GetParticleCount() const;
    void DeleteFirstParticle();
    void DeleteLastParticle();
    int GetRandomizerCount() const;
    int GetMotionCount() const;
    PS::CParticleRandomize* GetRandomizer(int index) const;
    PS::CParticleMotion* GetMotion(int index) const;
    CParticleModelVertexHandle* GetModelVertexRandomizer(int index) const;
    CParticleModelExtruderHandle* GetModelExtruderRandomizer(int index) const;
    CParticleVertexAfterHandle* GetVertexAfterMotion(int index) const;
    CParticleVectorDirectionHandle* GetVectorDirection() const;
    CParticleConeDirectionHandle* GetConeDirection() const;
    CParticleLineDistributionHandle* GetLineDistribution() const;
    PS::CParticleEmitterDynamic* Get() const { return m; }

private:
    PS::CParticleEmitterDynamic* m;
};

class IParticleSystem : public CMemAlloc<MEMORY_TYPE_FX> {
public:
    static constexpr const char* kFallbackFile = "FX/Unknown/Unknown.ps.xml";

    IParticleSystem() = default;
    // An owning handle unloads its system; a borrowing one only forgets it.
    virtual ~IParticleSystem();
    IParticleSystem(const IParticleSystem&) = delete;
    IParticleSystem& operator=(const IParticleSystem&) = delete;

    virtual void SetVisibilityBounding(bool on);
    virtual bool GetVisibilityBounding() const;
    virtual void SetVisibilitySector(bool on);
    virtual bool GetVisibilitySector() const;
    virtual void SetVisibilitySectorRoot(bool on);
    virtual bool GetVisibilitySectorRoot() const;
    virtual void SetHideTime(float t);
    virtual float GetHideTime() const;
    virtual void SetHideTimeToFreeze(float t);
    virtual float GetHideTimeToFreeze() const;
    virtual void SetResetEmittersOnHide(bool on);
    virtual bool GetResetEmittersOnHide() const;
    virtual void SetGroup(int group);
    virtual int GetGroup() const;
    virtual bool IsVisible() const;
    // "PARTICLESYSTEM", cut to the buffer's size.
    virtual void GetTypeName(char* buffer, int size) const;

    // Loads the file into a new owned system, left switched off. False (the
    // handle keeps what it had) for malformed XML or another root element.
    bool ParseFromXML(const char* name);
    // A new owned system with nothing in it (the editor starts from it), left switched off.
    bool InitEmpty();
    // Writes the system to a data name; the old file stays whole on failure.
    bool SaveToXML(const char* name);
    bool AttachCurrent();
    void SetActive(bool on);
    void Update(float dt, bool computeBounds);
    void Preload(float total, float step);
    void SetUpdateEnabled(bool on);
    bool IsUpdateEnabled() const;
    int GetActiveParticleCount() const;
    PS::CParticleBatch* AddBatch();
    PS::CParticleInstance* AddInstance();
    void DeleteRender(PS::CParticleBatch* batch, PS::CParticleRender* renderer);
    void DeleteInstances();
    // -1: the number of batches; otherwise the emitters of that batch (0 past the end).
    int GetEmitterCount(int batch) const;
    PS::CParticleBatch* FindBatch(int batch) const;
    PS::CParticleEmitter* FindEmitter(int batch, int emitter) const;
    CParticleStaticEmitterHandle* GetStaticEmitter(int batch, int emitter) const;
    CParticleEmitterHandle* GetDynamicEmitter(int batch, int emitter) const;
    // ParticlePointListHandles.h: handles on the point-list and glass kinds; a
    // new glass emitter at the end of the batch (null past the last batch).
    CParticlePointListEmitterHandle* GetPointListEmitter(int batch, int emitter) const;
    CParticleGlassEmitterHandle* GetGlassEmitter(int batch, int emitter) const;
    CParticleGlassEmitterHandle* AddGlassEmitter(int batch);
    // The handle passed is valid only during the call.
    void ForEachDynamicEmitter(void* context, void (*callback)(void* context, CParticleEmitterHandle* emitter));
    CParticleInstanceHandle* GetInstance(int index) const;
    void SetInstanceEnabled(int index, bool on);
    bool IsInstanceEnabled(int index) const;
    void ResetDynamicEmitters();
    // Every instance and dynamic emitter stops following its node and loses its placement.
    void DetachInstances();

    // The editor's object paths ("/ParticleBatch\xB71/ParticleEmitter\xB72",
    // the separator byte 0xB7). With a script state: pushes a table of every
    // path and its listed value and answers false. Without: the first object
    // whose path matches byte for byte, with its parent.
    bool FindObjectByPath(lua_State* state, const char* path, void** object, void** parent);
    // Reads (no value) or changes (a value) one named property of the object
    // at a path, or runs a command; an empty path names the system. False
    // only for a path that names no object; unknown names answer an empty text.
    bool EditValue(const char* path, const char* name, std::string* out, const char* value);

    PS::CParticleSystem* GetSystem() const { return m_system; }
    bool IsBorrowed() const { return m_borrowed; }

private:
    PS::CParticleSystem* m_system = nullptr;
    bool m_borrowed = false;
};

// For the effects that work with model-vertex randomizers: a random visible
// vertex of the model (part -1: any shown node), and one mesh vertex's
// position, normal and texture coordinates.
bool ParticleModelRandomVertex(CModeloHandle* model, int part, CMallaD3D** mesh, int* vertex);
void ParticleModelReadVertex(CModeloHandle* model, CMallaD3D* mesh, int vertex, V3D* position, V3D* normal,
                             float* uv);
