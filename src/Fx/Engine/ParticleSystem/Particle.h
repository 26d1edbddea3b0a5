// Particle kinds: the sprite kinds (static, dynamic, leaf) and their base
// classes, the extension records a dynamic particle may carry, and the two
// factories. Particles made by CreateParticle come from their kind's pool
// (overflowing into the heap) and go back with ReleaseParticle; seeds and
// clones of the dynamic kinds come from the heap (CreateHeapParticle /
// DeleteHeapParticle). Each particle keeps a stable identity: its pool slot,
// or a serial number for a block from the heap. No locks: the runtime keeps
// the loading, editing and worker threads apart in time.
#pragma once

#include "Fx/Engine/ParticleSystem/PtrList.h"
#include "Global/Math/Vector.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace XML {
class Element;
class Writer;
} // namespace XML

namespace PS {
class CParticle;
class CParticleDynamic;
class CValueRamp;
} // namespace PS

namespace PSI {

// The generic parameter interface; name buffers take kParameterNameSize bytes.
class IParticle {
public:
    static constexpr size_t kParameterNameSize = 64;
    virtual int GetType() const = 0;
    virtual PS::CParticle* Clone() const = 0;
    virtual int GetParameterCount() const = 0;
    // Nothing is written for an index outside the count.
    virtual void GetParameterInfo(int index, char* name, char* typeName) const = 0;
    // By exact name; an unknown name does nothing.
    virtual void SetParameter(const char* name, const void* value) = 0;
    virtual void GetParameter(const char* name, void* value) const = 0;
    virtual ~IParticle() = default;
};

} // namespace PSI

namespace PS {

// Two floats: a sprite's x and y scale and their speeds.
struct V2D {
    float x = 0, y = 0;
};

enum ParticleKind {
    PARTICLE_NONE = 0,
    PARTICLE_POINT = 1,
    PARTICLE_STATIC = 2,
    PARTICLE_DYNAMIC = 3,
    PARTICLE_LEAF = 4,
    PARTICLE_POINTLIST = 5,
    PARTICLE_GLASS = 6,
};

class CParticle : public PSI::IParticle {
public:
    CParticle() = default;
    CParticle(const CParticle&) = delete;
    CParticle& operator=(const CParticle&) = delete;
    ~CParticle() override;

    int GetType() const override { return PARTICLE_NONE; }
    CParticle* Clone() const override { return nullptr; }
    virtual const char* GetTypeName() const { return "PARTICLE_NONE"; }
    virtual bool IsType(int kind) const { return kind == GetType(); }
    virtual void CopyFrom(const CParticle& source) = 0;
    virtual void WriteXML(const char* name, XML::Writer& writer) const = 0;
    virtual void WriteAttributes(XML::Writer& writer) const = 0;
    virtual void ReadXML(XML::Element& element) = 0;
    virtual void ReadAttributes(XML::Element& element) = 0;

    // Tail of the list; false (not linked) when no node could be had.
    bool AttachToList(PtrList& list);
    // After the node (at the head for none).
    bool InsertIntoList(PtrList& list, PtrList::Node* after);
    void DetachFromList();
    // Leaves the list without unlinking: for a list about to be cleared whole.
    void ForgetList() {
        m_ownerList = nullptr;
        m_listNode = nullptr;
    }
    PtrList* GetOwnerList() const { return m_ownerList; }
    PtrList::Node* GetListNode() const { return m_listNode; }

    uint32_t GetIdentity() const { return m_identity; }
    // The pool of the kind the factory made it of (kNoPool: not made by one),
    // and whether its block came from the heap instead.
    static constexpr uint8_t kNoPool = 0xFF;
    uint8_t GetPool() const { return m_pool; }
    bool IsFromHeap() const { return m_fromHeap; }

protected:
    // The parameter rows of the sprite kinds: name, value type, field.
    struct ParamRow {
        const char* name;
        const char* type;
        int field;
    };
    static const ParamRow* FindRow(const ParamRow* rows, int count, const char* name);

private:
    PtrList* m_ownerList = nullptr;
    PtrList::Node* m_listNode = nullptr;
    uint32_t m_identity = 0;
    bool m_fromHeap = false;
    uint8_t m_pool = kNoPool;

    friend CParticle* MakeParticle(int kind, const CParticle* seed, bool* copied);
    friend CParticleDynamic* NewDynamicInSlot(const CParticleDynamic& seed, PtrList& list, VMemPool& pool);
    friend CParticle* CreateParticle(int kind);
    friend CParticle* CreateParticleFrom(int kind, const CParticle* seed, bool* copied);
    friend CParticle* CreateParticleInList(int kind, const CParticle* seed, PtrList& list, bool* copied);
    friend CParticle* CreateHeapParticle(int kind);
    friend void ReleaseParticle(CParticle* particle);

    friend void DeleteHeapParticle(CParticle* particle);
};

// Tag of the constructors that copy a seed as the particle is made.
struct SeedCopy {};

// The look of a sprite (kinds 1 to 4).
class CParticlePoint : public CParticle {
public:
    CParticlePoint() = default;
    // The seed's look, as CopyLook copies it.
    CParticlePoint(const CParticlePoint& seed, SeedCopy)
        : Position(seed.Position), Color(seed.Color), Size(seed.Size), Scale(seed.Scale), Rotation(seed.Rotation),
          Orientation(seed.Orientation), SpriteIndex(seed.SpriteIndex) {}
    int GetType() const override { return PARTICLE_POINT; }
    const char* GetTypeName() const override { return "PARTICLE_POINT"; }
    bool IsType(int kind) const override { return kind == PARTICLE_POINT || GetType() == 0; }
    int GetParameterCount() const override;
    void GetParameterInfo(int index, char* name, char* typeName) const override;
    void SetParameter(const char* name, const void* value) override;
    void GetParameter(const char* name, void* value) const override;
    void CopyFrom(const CParticle& source) override;
    void WriteAttributes(XML::Writer& writer) const override;
    void ReadAttributes(XML::Element& element) override;

    void SetPosition(const V3D& v) { Position = v; }
    const V3D& GetPosition() const { return Position; }
    void SetColor(const V4D& c) { Color = c; }
    const V4D& GetColor() const { return Color; }
    void SetSize(float s) { Size = s; }
    float GetSize() const { return Size; }
    void SetScale(const V2D& s) { Scale = s; }
    const V2D& GetScale() const { return Scale; }
    void SetRotation(float r) { Rotation = r; }
    float GetRotation() const { return Rotation; }
    void SetOrientation(const V3D& o) { Orientation = o; }
    const V3D& GetOrientation() const { return Orientation; }

    V3D Position;
    V4D Color{0, 0, 0, 0};
    float Size = 0;
    V2D Scale{1, 1};
    float Rotation = 0;
    V3D Orientation;
    int8_t SpriteIndex = 0;

protected:
    enum Field {
        F_Position,
        F_Color,
        F_Size,
        F_Scale,
        F_Rotation,
        F_Orientation,
        F_SpriteIndex,
        F_SizeSpeed,
        F_ScaleSpeed,
        F_RotationSpeed,
        F_Life,
        F_LifeTime,
        F_Velocity,
        F_Acceleration,
        F_SpriteIndexMin,
        F_SpriteIndexMax,
        F_LoopCounter,
        F_StickyInfo,
        F_HasPhysicsInfo,
        F_Motion,
        F_Angle,
        F_AnglePhase,
        F_AngleRange,
        F_AngleSpeed,
    };
    virtual const ParamRow* GetParamRows(int* count) const;
    virtual bool SetField(int field, const void* value);
    virtual bool GetField(int field, void* value) const;

public:
    // The six look values and the sprite frame.
    void CopyLook(const CParticlePoint& source);
};

class CParticleStatic : public CParticlePoint {
public:
    int GetType() const override { return PARTICLE_STATIC; }
    const char* GetTypeName() const override { return "PARTICLE_STATIC"; }
    bool IsType(int) const override { return true; }
    CParticle* Clone() const override;
    void WriteXML(const char* name, XML::Writer& writer) const override;
    void WriteAttributes(XML::Writer&) const override {}
    void ReadXML(XML::Element& element) override;
    void ReadAttributes(XML::Element&) override {}
};

struct CParticleDynamic_ModelInfo {
    int32_t mesh = 0;
    int32_t vertex = 0;
    V3D position;
    bool fromHeap = false;
};

struct CParticleDynamic_TrailInfo {
    static constexpr int kMaxPoints = 32;
    int32_t count = 0;
    V3D points[kMaxPoints]; // newest first
    V3D last;
    bool fromHeap = false;
    void AddPoint(const V3D& p);
    void RemovePoints(int n);
};

struct CParticleDynamic_PhysicsInfo {
    V3D vector;
    float orientation[4] = {0, 0, 0, 1};
    void* body = nullptr;
    bool fromHeap = false;
};

struct CParticleDynamic_StickyInfo {
    V3D a, b;
    bool fromHeap = false;
};

class CParticleDynamic : public CParticlePoint {
public:
    CParticleDynamic() = default;
    // What CopyFrom copies from a seed that carries no record, written once
    // instead of defaults first and the copy after.
    CParticleDynamic(const CParticleDynamic& seed, SeedCopy tag)
        : CParticlePoint(seed, tag), ColorRamp(seed.ColorRamp), SizeRamp(seed.SizeRamp),
          RotationRamp(seed.RotationRamp), SizeSpeed(seed.SizeSpeed), ScaleSpeed(seed.ScaleSpeed),
          RotationSpeed(seed.RotationSpeed), Life(seed.Life), LifeTime(seed.LifeTime), Velocity(seed.Velocity),
          Acceleration(seed.Acceleration), LoopCounter(seed.LoopCounter), SpriteIndexMin(seed.SpriteIndexMin),
          SpriteIndexMax(seed.SpriteIndexMax) {}
    ~CParticleDynamic() override;
    int GetType() const override { return PARTICLE_DYNAMIC; }
    const char* GetTypeName() const override { return "PARTICLE_DYNAMIC"; }
    bool IsType(int) const override { return true; }
    CParticle* Clone() const override;
    void CopyFrom(const CParticle& source) override;
    void WriteXML(const char* name, XML::Writer& writer) const override;
    void WriteAttributes(XML::Writer& writer) const override;
    void ReadXML(XML::Element& element) override;
    void ReadAttributes(XML::Element& element) override;

    // Give the record when asked and there is none; drop it when not asked.
    void SetModelInfo(bool on);
    void SetTrailInfo(bool on);
    void SetPhysicsInfo(bool on);
    void SetStickyInfo(bool on);

    // Pointers first, then the numbers: no padding between them, as the
    // update streams every live particle through memory.
    CValueRamp* ColorRamp = nullptr;
    CValueRamp* SizeRamp = nullptr;
    CValueRamp* RotationRamp = nullptr;
    CParticleDynamic_ModelInfo* ModelInfo = nullptr;
    CParticleDynamic_TrailInfo* TrailInfo = nullptr;
    CParticleDynamic_PhysicsInfo* PhysicsInfo = nullptr;
    CParticleDynamic_StickyInfo* StickyInfo = nullptr;
    float SizeSpeed = 0;
    V2D ScaleSpeed{0, 0};
    float RotationSpeed = 0;
    float Life = 0;
    float LifeTime = 0;
    V3D Velocity;
    V3D Acceleration;
    float LoopCounter = 0;
    int8_t SpriteIndexMin = 0;
    int8_t SpriteIndexMax = 0;

protected:
    const ParamRow* GetParamRows(int* count) const override;
    bool SetField(int field, const void* value) override;
    bool GetField(int field, void* value) const override;
    void CloneInto(CParticleDynamic* out) const;
};

class CParticleLeaf : public CParticleDynamic {
public:
    int GetType() const override { return PARTICLE_LEAF; }
    const char* GetTypeName() const override { return "PARTICLE_LEAF"; }
    void WriteAttributes(XML::Writer&) const override {}
    void ReadAttributes(XML::Element&) override {}

    bool Motion = true;
    float Angle = 0;
    float AnglePhase = 0;
    float AngleRange = 0;
    float AngleSpeed = 0;

protected:
    const ParamRow* GetParamRows(int* count) const override;
    bool SetField(int field, const void* value) override;
    bool GetField(int field, void* value) const override;
};

// Kinds 2 to 6 (those whose class is built); none otherwise.
CParticle* CreateParticle(int kind);
// As CreateParticle, the particle already a copy of seed (CopyFrom) where
// *copied says so: a dynamic particle of a dynamic seed without records.
CParticle* CreateParticleFrom(int kind, const CParticle* seed, bool* copied);
// As CreateParticleFrom, the particle appended to the list (its node from
// the list's source); none, and nothing kept, when either cannot be had.
CParticle* CreateParticleInList(int kind, const CParticle* seed, PtrList& list, bool* copied);
void ReleaseParticle(CParticle* particle);
// Empties the list front to back, each particle released (list nodes freed first).
void ReleaseParticles(PtrList& list);
CParticle* CreateHeapParticle(int kind);
void DeleteHeapParticle(CParticle* particle);
// Case ignored; 0 for anything but the five kinds that can be made.
int ParseParticleType(const char* text);
// The block sizes of the kinds' and records' pools, set before the pools start.
void SetParticleKindPoolSizes();

// The runtime's pool number of the dynamic particles (PSPOOL_Dynamic).
constexpr uint8_t kDynamicParticlePool = 2;

// The seed as a dynamic particle without records (whose copy the seed
// constructor makes whole), or null.
inline const CParticleDynamic* PlainDynamicSeed(const CParticle* seed) {
    if (!seed)
        return nullptr;
    // A factory's particle knows its kind's pool: no call to ask its type.
    const uint8_t pool = seed->GetPool();
    if (pool != kDynamicParticlePool && (pool != CParticle::kNoPool || seed->GetType() != PARTICLE_DYNAMIC))
        return nullptr;
    const CParticleDynamic* s = static_cast<const CParticleDynamic*>(seed);
    return s->ModelInfo || s->TrailInfo || s->PhysicsInfo || s->StickyInfo ? nullptr : s;
}

// CreateParticleInList's common birth inline: a copy of a plain dynamic seed
// in a free slot of pool (the dynamic particles' own, of blocks that hold
// one), appended to the list. Null, and nothing kept, when the ring has no
// free slot or no node could be had: CreateParticleInList then decides.
inline CParticleDynamic* NewDynamicInSlot(const CParticleDynamic& seed, PtrList& list, VMemPool& pool) {
    int32_t slot;
    void* block = pool.TakeSlot(&slot);
    if (!block)
        return nullptr;
    CParticleDynamic* p = new (block) CParticleDynamic(seed, SeedCopy{});
    p->m_pool = kDynamicParticlePool;
    p->m_identity = uint32_t(slot);
    PtrList::Node* node = list.Append(p);
    if (!node) {
        ReleaseParticle(p);
        return nullptr;
    }
    p->m_ownerList = &list;
    p->m_listNode = node;
    return p;
}

// The physics layer's particle bodies; unset, no particle gets a body.
struct ParticleBodyHooks {
    void* (*request)() = nullptr;
    void (*release)(void* body) = nullptr;
    // The body's global position, linear velocity and orientation (x, y, z, w);
    // unset, a particle with a body moves as one without.
    void (*readBody)(void* body, V3D* position, V3D* velocity, float* orientation) = nullptr;
    void (*setBodyVelocity)(void* body, const V3D& velocity) = nullptr;
    // A new body's place and linear velocity; its spin (radians per second
    // about x, y, z) and orientation (x, y, z, w).
    void (*placeBody)(void* body, const V3D& position, const V3D& velocity) = nullptr;
    void (*setBodySpin)(void* body, const V3D& spin, const float* orientation) = nullptr;
};
ParticleBodyHooks& GetParticleBodyHooks();
void* RequestParticleBody();

} // namespace PS
