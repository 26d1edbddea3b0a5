// The dynamic emitter: gives birth to moving particles at a rate, places
// them with its distribution, launches them with its direction, randomizes
// them, then ages and moves every live particle under gravity, its motions,
// the particle's own ramps and speeds and the alpha fades, and deletes those
// whose life is over. Births are placed by the emitter's own matrix and, when
// it follows a model node, by the node's world matrix, copied on the main
// thread before each update (the worker never reads the model). With a fixed
// step ("UpdateSlot") a frame runs at most kMaxStepsPerUpdate steps.
#pragma once

#include "Fx/Engine/ParticleSystem/ParticleElements.h"
#include "Fx/Engine/ParticleSystem/PtrList.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <cstdint>
#include <vector>

class CNodoR;
class CNodo3D;

namespace PS {
class CParticleDistribution;
class CParticleDirection;
class CParticleMotion;
class CParticleRandomize;
class CParticleDynamic;
} // namespace PS

namespace PSI {

// The editing interface; name buffers take PSI::IParticle::kParameterNameSize bytes.
class IParticleEmitterDynamic {
public:
    virtual ~IParticleEmitterDynamic() = default;
    virtual int GetNewParticleType() const = 0;
    virtual PS::CParticleDistribution* GetDistribution() = 0;
    virtual PS::CParticleDirection* GetDirection() = 0;
    virtual int GetRandomizerCount() const = 0;
    virtual PS::CParticleRandomize* GetRandomizer(int index) = 0;
    virtual int GetMotionCount() const = 0;
    virtual PS::CParticleMotion* GetMotion(int index) = 0;
    virtual PS::CParticleDistribution* SetDistribution(int type) = 0;
    virtual PS::CParticleDirection* SetDirection(int type) = 0;
    virtual bool AddRandomizer(int type) = 0;
    virtual bool AddMotion(int type) = 0;
    virtual void RemoveDistribution() = 0;
    virtual void DeleteMotion(PS::CParticleMotion* motion) = 0;
    virtual void RemoveDirection() = 0;
    virtual void DeleteRandomizer(PS::CParticleRandomize* randomizer) = 0;
    virtual PS::CParticleDirection* ReplaceDirection(PS::CParticleDirection* direction, int type) = 0;
    virtual PS::CParticleMotion* ReplaceMotion(PS::CParticleMotion* motion, int type) = 0;
    virtual PS::CParticleDistribution* ReplaceDistribution(PS::CParticleDistribution* distribution, int type) = 0;
    virtual PS::CParticleRandomize* ReplaceRandomizer(PS::CParticleRandomize* randomizer, int type) = 0;
    virtual int GetParameterCount() const = 0;
    virtual void GetParameterInfo(int index, char* name, char* typeName) const = 0;
    virtual void SetParameter(const char* name, const void* value) = 0;
    virtual void GetParameter(const char* name, void* value) const = 0;
};

} // namespace PSI

namespace PS {

class CParticleEmitterDynamic : public CParticleEmitter, public PSI::IParticleEmitterDynamic {
public:
    // A fixed step shorter than a frame / this many runs the rest of the frame's time dropped.
    static constexpr int kMaxStepsPerUpdate = 128;
    // Bounds of the birth values a particle file gives: a rate outside
    // 0..kMaxFileBirthRate births a second, or a non-finite one, and an
    // accumulated time outside 0..kMaxFileBirthTimeAccum seconds are
    // replaced (with a "PS:" line) so that one file cannot ask for millions
    // of particles or child emitters per update.
    static constexpr float kMaxFileBirthRate = 10000.0f;
    static constexpr float kMaxFileBirthTimeAccum = 1.0f;
    // The file's check of a birth value, which edits go through too: v when
    // finite and within 0..most, else most (above it) or 0, with the line
    // naming the value as given (shown).
    static float BoundBirthValue(float v, const char* name, const char* shown, float most);

    CParticleEmitterDynamic();
    ~CParticleEmitterDynamic() override;

    int GetType() const override { return PARTICLE_EMITTER_DYNAMIC; }
    CParticleEmitter* Clone() const override;
    const char* GetTypeName() const override { return "PARTICLE_EMITTER_DYNAMIC"; }
    bool IsType(int kind) const override { return kind == PARTICLE_EMITTER_DYNAMIC; }
    int GetNewParticleType() const override { return 3; }
    // Copies the settings a super-dynamic emitter's children share (not the
    // randomizers, motions, particles, placement or counters).
    void CopyFrom(const CParticleEmitter& other) override;
    void PreUpdate() override;
    void Update(float dt, bool computeBounds, bool systemVisible) override;
    void DebugDraw(int level, CParticleRender* renderer, const M4D* placement) override;
    void WriteXML(const char* name, XML::Writer& writer) override;
    void WriteAttributes(XML::Writer& writer) override;
    void WriteChildren(XML::Writer& writer) override;
    void ReadXML(XML::Element& element) override;
    void ReadAttributes(XML::Element& element) override;
    void Reset() override;
    // One birth now, outside the step: no limits, counters or BirthEnable.
    virtual void Emit(float time);
    // The particle's start values; the birth matrix may be null.
    virtual bool InitParticle(CParticle* particle, const M4D* birthMatrix);

    // Editing interface.
    CParticleDistribution* GetDistribution() override { return Distribution; }
    CParticleDirection* GetDirection() override { return Direction; }
    int GetRandomizerCount() const override { return Randomizers ? Randomizers->Count() : 0; }
    CParticleRandomize* GetRandomizer(int index) override;
    int GetMotionCount() const override { return Motions ? Motions->Count() : 0; }
    CParticleMotion* GetMotion(int index) override;
    CParticleDistribution* SetDistribution(int type) override;
    CParticleDirection* SetDirection(int type) override;
    bool AddRandomizer(int type) override;
    bool AddMotion(int type) override;
    void RemoveDistribution() override;
    void DeleteMotion(CParticleMotion* motion) override;
    void RemoveDirection() override;
    void DeleteRandomizer(CParticleRandomize* randomizer) override;
    CParticleDirection* ReplaceDirection(CParticleDirection* direction, int type) override;
    CParticleMotion* ReplaceMotion(CParticleMotion* motion, int type) override;
    CParticleDistribution* ReplaceDistribution(CParticleDistribution* distribution, int type) override;
    CParticleRandomize* ReplaceRandomizer(CParticleRandomize* randomizer, int type) override;
    int GetParameterCount() const override { return 28; }
    void GetParameterInfo(int index, char* name, char* typeName) const override;
    void SetParameter(const char* name, const void* value) override;
    void GetParameter(const char* name, void* value) const override;
    // Takes ownership (null does nothing); appended at the list's end.
    void AppendMotion(CParticleMotion* motion);
    void AppendRandomizer(CParticleRandomize* randomizer);

    // Placement.
    void SetMatrix(const M4D* matrix);
    const M4D* GetMatrix() const { return OwnMatrix; }
    void SetTranslation(const V3D& t);
    V3D GetTranslation() const;
    void SetRotation(const V3D& euler);
    V3D GetRotation() const;
    // Does not count: the caller holds the node's reference while attached;
    // the destructor gives back the reference of an emitter still attached.
    void SetAttachment(CNodoR* entry);
    CNodoR* GetAttachment() const { return NodeEntry; }
    // Stops following the node and gives back the reference counted for it.
    void ReleaseAttachment();
    const M4D* GetNodeMatrix() const { return NodeMatrix; }

    // Advances one live particle by s; false when it died.
    bool UpdateParticle(CParticle* particle, float s);

    CParticleDistribution* Distribution = nullptr;
    CParticleDirection* Direction = nullptr;
    PtrList* Randomizers = nullptr;
    PtrList* Motions = nullptr;
    V3D Gravity;
    bool BirthEnable = true;
    float BirthRate = 0;
    float BirthTimeAccum = 0;
    int32_t BirthCount = 0;
    int32_t BirthMax = 0;
    int32_t ParticleLimit = 0;
    int32_t ParticleLimitOnHide = 0;
    float Life = 0;
    float LifeTime = 0;
    float LifeDelay = 0;
    float UpdateSlot = 0;
    float UpdateSlotRemainder = 0;
    bool UpdateNext = true;
    bool UpdateAfterBirth = true;
    bool UpdateMotion = true;
    bool OrientationMotionAlign = false;
    bool OrientationFromEmitterSpeed = false;
    float AlphaFade = 0;
    float AlphaFadeInTime = 0;
    float AlphaFadeOutTime = 0;
    float AlphaFadeEmitter = 1.0f;
    float AlphaFadeInEmitter = 0;
    float AlphaFadeOutEmitter = 0;
    float AlphaFadeOutEmitterSpeed = 0;
    float AlphaFadeOutAccum = 0;
    float BirthFadeIn = 0;
    float BirthFadeOut = 0;
    float BaseBirthRate = 0;
    float BirthFadeOutSpeed = 0;
    bool MotionRotation = false;
    bool MotionSize = false;
    bool LerpPos = false;
    M4D* OwnMatrix = nullptr;
    CNodoR* NodeEntry = nullptr;
    M4D* NodeMatrix = nullptr;
    bool PositionOnly = false;
    V3D LastEmissionPosition;
    V3D PreviousPosition;
    V3D EmitterVelocity;
    bool FirstEmission = true;
    bool StickyBirth = false;

    // A motion of the step with the kind the walk calls directly (0: none).
    // The kind's values for the step, worked out once for every particle
    // (PlanMotions tells what each holds).
    struct PlannedMotion {
        CParticleMotion* motion;
        int direct;
        int mode;
        float value[4];
    };

protected:
    int AddChildHandlers(XML::HandlerEntry* table, int count, int capacity) override;
    // The birth matrix into out: own x node, node, own, or null (none).
    const M4D* BirthMatrix(M4D* out, bool freshNode) const;
    void BirthStep(float s, bool visible);

private:
    static int ReadDistribution(XML::Element& element, void* data);
    static int ReadDirection(XML::Element& element, void* data);
    static int ReadRandomize(XML::Element& element, void* data);
    static int ReadMotion(XML::Element& element, void* data);
    void FreeNodeMatrix();
    struct StepState;
    // The emitter's values for one step, read once rather than per particle.
    void BeginStep(StepState* state, float s);
    // InitParticle past the seed's copy: the distribution, direction and randomizers.
    bool PlaceParticle(CParticle* particle, const M4D* birthMatrix);
    // BeginStep's values, the plan left as it is.
    void FillStep(StepState* state, float s) const;
    // Rebuilds the motion lists a step of s seconds walks.
    void PlanMotions(float s);
    // kPlaces: the fixed list the step's plan matches (FixedPlaces), 0 for the general walk.
    template <bool kLean, int kPlaces = 0> bool UpdateDynamic(CParticleDynamic* p, const StepState& k);
    // The walk over the particles, with its places fixed as UpdateDynamic's.
    template <int kPlaces> void WalkParticles(const StepState& state);
    // UpdateDynamic's end: the orientation and the alpha fade.
    template <bool kLean> bool TailStep(CParticleDynamic* p, const StepState& k);
    // No motion to plan or apply, and no body to follow: a birth's step in most emitters.
    bool CanStepLean(const CParticleDynamic* p) const;
    // UpdateParticle's step where CanStepLean holds: no loops, no body.
    bool UpdateLean(CParticleDynamic* p, float s);
    // A new particle's first step; plain: it was made a copy of the seed, so
    // it is a dynamic particle.
    bool UpdateBorn(CParticle* particle, bool plain, float s);
    // Reused from step to step: the motions acting before and after the integration.
    std::vector<PlannedMotion> m_motionsBefore, m_motionsAfter;
    // The node whose reference the emitter gives back when destroyed.
    CNodo3D* m_countedNode = nullptr;
    bool m_stepBoundLogged = false;
};

} // namespace PS
