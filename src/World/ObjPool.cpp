// Object pools (see ObjPool.h) and the world's table of them.
#include "World/ObjPool.h"

#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/DebugFont.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldLevel.h"

#include <cmath>
#include <cstring>

namespace {

int g_show = 0;
cIGvar OShowGvar("O_Show", &g_show, 0, "Show Object Pool debug info on screen");

const unsigned kBounceMask = 0x40A;

bool TooFar(const cObjPool* pool, const V3D& p) {
    cWorld* world = GetWorld();
    return pool->maxDistanceSq != 0.0f && world && !(world->DistSqToNearestView(p) < pool->maxDistanceSq);
}

} // namespace

int& ObjectPoolShowVar() {
    return g_show;
}

void AttachObjElementData(int, cObjElement* element) {
    delete element->behaviour;
    element->behaviour = nullptr;
}

cObjPool::~cObjPool() {
    ClearCache();
    ClearActive();
}

void cObjPool::Destroy(cObjElement* e) {
    delete e->behaviour;
    e->behaviour = nullptr;
    e->model.Unload();
    delete e;
}

int cObjPool::GetActiveCount() const {
    int n = 0;
    for (cObjElement* e = m_active; e; e = e->link)
        ++n;
    return n;
}

cObjElement* cObjPool::Acquire() {
    if (m_cache) {
        cObjElement* e = m_cache;
        m_cache = e->link;
        --m_cacheCount;
        e->link = nullptr;
        return e;
    }
    cObjElement* e = new cObjElement;
    e->model.Load(GetName());
    e->model.SetPivotNode("DC_Root");
    AttachObjElementData(kind, e);
    if (m_active)
        DebugPrintf("WARN: ObjPool '%s' exceds cache limit (dynamic memory usage)\n", GetName());
    return e;
}

void cObjPool::Release(cObjElement* e) {
    if (m_cacheCount < cacheLimit) {
        e->link = m_cache;
        m_cache = e;
        ++m_cacheCount;
        e->model.Hide();
        if (e->behaviour)
            e->behaviour->OnRelease(e);
        return;
    }
    Destroy(e);
}

void cObjPool::Activate(cObjElement* e) {
    if (!e->behaviour && TooFar(this, e->position)) {
        Release(e);
        return;
    }
    e->link = m_active;
    m_active = e;
    e->model.Show();
    // The next placement adds the accumulator back: drawn exactly where thrown.
    e->position = e->position - m_accumulator * e->velocity;
    e->rotation = e->rotation - m_accumulator * e->angularVelocity;
}

void cObjPool::Prefill(int count, int newKind) {
    kind = newKind;
    cObjElement* taken = nullptr;
    for (int i = 0; i < count; ++i) {
        cObjElement* e = Acquire();
        e->link = taken;
        taken = e;
    }
    // What the cache cannot keep is destroyed here.
    while (taken) {
        cObjElement* e = taken;
        taken = e->link;
        e->link = nullptr;
        Release(e);
    }
}

void cObjPool::ClearCache() {
    while (cObjElement* e = m_cache) {
        m_cache = e->link;
        Destroy(e);
    }
    m_cacheCount = 0;
}

void cObjPool::ClearActive() {
    while (cObjElement* e = m_active) {
        m_active = e->link;
        Destroy(e);
    }
}

namespace {

// The pool's settings for one step, read once: element writes could alias them.
struct StepSettings {
    float maxDistanceSq, gravity, keep;
    bool collide;
};

// The flight's distance and time checks that open every step; false when the
// element leaves the flight.
inline bool StillFlying(cObjElement* e, const StepSettings& s, const cObjPool* pool) {
    if (s.maxDistanceSq != 0.0f && TooFar(pool, e->position))
        return false;
    const float left = e->timeLeft - cObjPool::STEP;
    e->timeLeft = left;
    return !(left <= 0.0f);
}

inline bool Integrate(cObjElement* e, const StepSettings& s, const cObjPool* pool, V3D* from, V3D* target) {
    const float h = cObjPool::STEP;
    if (!StillFlying(e, s, pool))
        return false;
    // Plain floats: the step runs for every flying element of every pool.
    const float px = e->position.x, py = e->position.y, pz = e->position.z;
    const float vx = e->velocity.x, vy = e->velocity.y - h * s.gravity, vz = e->velocity.z;
    const float tx = px + h * e->velocity.x, ty = py + h * e->velocity.y, tz = pz + h * vz;
    e->rotation.x += h * e->angularVelocity.x;
    e->rotation.y += h * e->angularVelocity.y;
    e->rotation.z += h * e->angularVelocity.z;
    e->velocity.x = vx * s.keep;
    e->velocity.y = vy * s.keep;
    e->velocity.z = vz * s.keep;
    if (!s.collide) {
        e->position.x = tx;
        e->position.y = ty;
        e->position.z = tz;
        return true;
    }
    *from = V3D(px, py, pz);
    *target = V3D(tx, ty, tz);
    return true;
}

// Three coordinates a lane: the step is the same arithmetic on each axis,
// done once for the three. A load reads the float after the vector too, in
// one wide load (every vector read here has a float of the element behind
// it); that lane is never stored.
typedef float Lanes __attribute__((vector_size(16)));
inline Lanes LanesAt(const V3D& v) {
    Lanes l;
    std::memcpy(&l, &v, sizeof(l));
    return l;
}
inline V3D V3DOf(Lanes l) {
    return V3D(l[0], l[1], l[2]);
}

// The built-in step and placement of an element that does not collide, in
// one pass over values still in registers: reading them back from the
// stores just made waits for those stores. The same arithmetic as a step
// followed by a placement.
inline bool StepAndPlace(cObjElement* e, const StepSettings& s, const cObjPool* pool, float a) {
    const float h = cObjPool::STEP;
    if (!StillFlying(e, s, pool))
        return false;
    const Lanes w = LanesAt(e->angularVelocity);
    const Lanes v0 = LanesAt(e->velocity);
    const Lanes r = LanesAt(e->rotation) + h * w;
    const Lanes t = LanesAt(e->position) + h * v0;
    const Lanes v = (v0 - Lanes{0.0f, h * s.gravity, 0.0f, 0.0f}) * s.keep;
    e->rotation = V3DOf(r);
    e->velocity = V3DOf(v);
    e->position = V3DOf(t);
    e->model.SetPlacement(V3DOf(t + a * v), V3DOf(r + a * w));
    return true;
}

StepSettings SettingsOf(const cObjPool* pool) {
    return StepSettings{pool->maxDistanceSq, pool->gravity, 1.0f - cObjPool::STEP * pool->drag, pool->collide};
}

} // namespace

bool cObjPool::BuiltInStep(cObjElement* e) {
    V3D from, target;
    if (!Integrate(e, SettingsOf(this), this, &from, &target))
        return false;
    return !collide || Bounce(e, from, target);
}

bool cObjPool::Bounce(cObjElement* e, const V3D& from, const V3D& target) {
    sWorldLineHit hit{};
    if (!WorldLine3DTest(from, target, &e->position, &hit, kBounceMask))
        return true;
    if (hitHandler) {
        hitHandler(e, hit);
        return true;
    }
    const V3D n(hit.plane.x, hit.plane.y, hit.plane.z);
    const float k = 0.9f * (1.0f - drag);
    const V3D v = e->velocity;
    e->velocity = k * (v - (2.0f * V3DDot(n, v)) * n);
    e->rotation = -e->rotation;
    return true;
}

namespace {
inline void Place(cObjElement* e, float a) {
    if (e->behaviour) {
        e->behaviour->Place(e, a);
        return;
    }
    V3D p, r;
    p.x = e->position.x + a * e->velocity.x;
    p.y = e->position.y + a * e->velocity.y;
    p.z = e->position.z + a * e->velocity.z;
    r.x = e->rotation.x + a * e->angularVelocity.x;
    r.y = e->rotation.y + a * e->angularVelocity.y;
    r.z = e->rotation.z + a * e->angularVelocity.z;
    e->model.SetPlacement(p, r);
}
} // namespace

void UpdateObjectPool(cObjPool* pool, float dt) {
    if (!pool)
        return;
    // A bad step adds nothing; a long one is capped, so no burst of steps follows.
    if (std::isfinite(dt) && dt > 0.0f)
        pool->m_accumulator += dt;
    if (pool->m_accumulator > cObjPool::MAX_BACKLOG)
        pool->m_accumulator = cObjPool::MAX_BACKLOG;
    if (!(pool->m_accumulator > cObjPool::STEP)) {
        for (cObjElement* e = pool->m_active; e; e = e->link)
            Place(e, pool->m_accumulator);
        return;
    }
    pool->m_accumulator -= cObjPool::STEP;
    const float a = pool->m_accumulator;
    // One walk: an element is placed right after its step, which is what a
    // step over all followed by a placement of all gives (neither reads
    // another element).
    const StepSettings settings = SettingsOf(pool);
    cObjElement** link = &pool->m_active;
    while (cObjElement* e = *link) {
        // Elements are heap objects apart: the next one loads during this
        // one's step, both its lines (the flight and the model's placement).
        if (const cObjElement* n = e->link) {
            __builtin_prefetch(n);
            __builtin_prefetch(&n->model);
        }
        bool stays;
        if (e->behaviour) {
            stays = e->behaviour->Step(e, pool);
        } else if (!settings.collide) {
            if (StepAndPlace(e, settings, pool, a)) {
                link = &e->link;
                continue;
            }
            stays = false;
        } else {
            V3D from, target;
            stays = Integrate(e, settings, pool, &from, &target) && pool->Bounce(e, from, target);
        }
        if (stays) {
            Place(e, a);
            link = &e->link;
            continue;
        }
        *link = e->link;
        e->link = nullptr;
        pool->Release(e);
    }
}

void cObjPool::DrawDebug(float x, float y, float* nextY) {
    if (!g_show || !m_active)
        return;
    DebugFontPrint(x, y, 0xFFFF00, "Object Pool: %s", GetName());
    for (cObjElement* e = m_active; e; e = e->link) {
        y += 10.0f;
        const V3D m = e->model.GetPosition();
        DebugFontPrint(x + 10.0f, y, 0x00FF00, "Pos:(%.2f,%.2f,%.2f) Model:(%.2f,%.2f,%.2f) Time:%f %s",
                       double(e->position.x), double(e->position.y), double(e->position.z), double(m.x), double(m.y),
                       double(m.z), double(e->timeLeft), e->behaviour ? "(AbstractData)" : "");
    }
    if (nextY)
        *nextY = y + 20.0f;
}

// The world's pools.

cObjPool* cWorld::GetObjectPool(const char* name) {
    const char* key = name ? name : "";
    auto found = m_level->pools.find(key);
    if (found != m_level->pools.end())
        return found->second;
    cObjPool* pool = new cObjPool;
    pool->SetName(key);
    pool->next = m_level->poolList;
    m_level->poolList = pool;
    m_level->pools[key] = pool;
    return pool;
}

bool cWorld::RemoveObjectPool(const char* name) {
    auto found = name ? m_level->pools.find(name) : m_level->pools.end();
    if (found == m_level->pools.end())
        return false;
    cObjPool* pool = found->second;
    m_level->pools.erase(found);
    for (cObjPool** link = &m_level->poolList; *link; link = &(*link)->next) {
        if (*link == pool) {
            *link = pool->next;
            break;
        }
    }
    CName model(pool->GetName());
    delete pool;
    // The model's shared data goes too: nothing of the pool stays loaded.
    CModeloHandle handle;
    handle.Load(model.c_str());
    handle.Release(true);
    return true;
}

void cWorld::UpdateObjectPools(float dt) {
    for (cObjPool* pool = m_level->poolList; pool; pool = pool->next)
        UpdateObjectPool(pool, dt);
}

void cWorld::DrawObjectPoolsDebug(float x, float y) {
    for (cObjPool* pool = m_level->poolList; pool; pool = pool->next)
        pool->DrawDebug(x, y, &y);
}

void cWorld::DestroyObjectPools() {
    while (cObjPool* pool = m_level->poolList) {
        m_level->poolList = pool->next;
        delete pool;
    }
    m_level->pools.clear();
}
