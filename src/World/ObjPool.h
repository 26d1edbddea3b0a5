// Object pools: named sets of pooled props (debris) that scripts throw into
// the level. An element is only a model with a little motion state, not an
// entity: it flies ballistically, may bounce off the level and disappears
// after its time. Each pool keeps up to 256 hidden, loaded elements for
// reuse, so a throw loads a model only when its pool's cache is empty. The
// simulation runs at a fixed 20 steps a second, at most one step per world
// update, and the drawn position is extrapolated by the remainder.
#pragma once

#include "Engine3d/Engine/ModeloHandle.h"
#include "Global/Math/Vector.h"
#include "Global/Name.h"

class cObjPool;
class cObjElement;
struct sWorldLineHit;

// The optional behaviour of an element; every hook replaces a built-in.
class cObjElementAbstract {
public:
    virtual ~cObjElementAbstract() = default;
    virtual void Place(cObjElement* element, float remainder) = 0;
    // False removes the element.
    virtual bool Step(cObjElement* element, cObjPool* pool) = 0;
    virtual void OnAttach(cObjElement* element) = 0;
    virtual void OnRelease(cObjElement* element) = 0;
};

// The fields a pool step reads come first, so a walk over the flying
// elements touches as few cache lines as it can: on a line boundary, the
// flight fills the first line and the model's placement lies in the second.
// The step reads each flight vector four floats at a time: every one of them
// has a float of the element behind it.
class alignas(64) cObjElement {
public:
    cObjElement* link = nullptr;
    float timeLeft = 0.0f;
    V3D position;
    V3D velocity;
    V3D rotation;        // radians
    V3D angularVelocity; // radians per second
    float spinPad = 0.0f; // read with the spin, never used: a set value, not stray bytes
    cObjElementAbstract* behaviour = nullptr;
    CModeloHandle model;
};

// Attaches the behaviour of a kind (none in this game) after deleting the old one.
void AttachObjElementData(int kind, cObjElement* element);

class cObjPool {
public:
    enum { CACHE_LIMIT = 256 };
    static constexpr float STEP = 0.05f;
    static constexpr float MAX_BACKLOG = 0.1f;
    typedef void (*HitHandler)(cObjElement* element, const sWorldLineHit& hit);

    cObjPool() = default;
    ~cObjPool();
    cObjPool(const cObjPool&) = delete;
    cObjPool& operator=(const cObjPool&) = delete;

    void SetName(const char* name) { m_name = name; }
    const char* GetName() const { return m_name.c_str() ? m_name.c_str() : ""; }

    cObjElement* Acquire();
    void Activate(cObjElement* element);
    void Release(cObjElement* element);
    // Makes sure the cache holds count elements (up to its limit): count are
    // taken and given back, so a count above the limit makes elements only to
    // destroy them; callers with outside counts cap them first.
    void Prefill(int count, int kind);
    void ClearCache();
    void ClearActive();
    void DrawDebug(float x, float y, float* nextY);

    int GetCacheCount() const { return m_cacheCount; }
    int GetActiveCount() const;
    cObjElement* GetFirstActive() const { return m_active; }
    float GetAccumulator() const { return m_accumulator; }

    float maxDistanceSq = 1e8f;
    float drag = 1.0f;
    float secondFactor = 1.0f;
    float gravity = 0.0f;
    bool collide = false;
    HitHandler hitHandler = nullptr;
    int cacheLimit = CACHE_LIMIT;
    int kind = 0;
    cObjPool* next = nullptr;

private:
    friend void UpdateObjectPool(cObjPool* pool, float dt);
    bool BuiltInStep(cObjElement* e);
    bool Bounce(cObjElement* e, const V3D& from, const V3D& target);
    static void Destroy(cObjElement* e);

    cObjElement* m_cache = nullptr;
    cObjElement* m_active = nullptr;
    int m_cacheCount = 0;
    CName m_name;
    float m_accumulator = 0.0f;
};

// The per-step service of one pool (dt in seconds).
void UpdateObjectPool(cObjPool* pool, float dt);

// O_Show (int, default 0): the pools' debug listing.
int& ObjectPoolShowVar();
