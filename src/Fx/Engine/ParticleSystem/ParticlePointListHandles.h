// Handles on point-list and glass emitters and their particles: the glass
// effect builds its shards through them and other parts of the game fill
// point strips. As every handle, one pointer each, deleted by the caller.
#pragma once

#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/PtrList.h"

namespace PS {
class CParticlePointList;
class CParticleGlass;
class CParticleEmitterPointList;
class CParticleEmitterGlass;
struct CParticlePointList_Point;
} // namespace PS

class CParticlePointListHandle : public CMemAlloc<MEMORY_TYPE_FX> {
public:
    explicit CParticlePointListHandle(PS::CParticlePointList* particle) : m(particle) {}
    // False when no point could be had.
    bool AddPoint(const PS::CParticlePointList_Point& point);
    PS::PtrList& GetPoints() const;
    void ClearPoints();
    void SetLife(float life);
    float GetLife() const;
    float GetLifeTime() const;
    PS::CParticlePointList* Get() const { return m; }

private:
    PS::CParticlePointList* m;
};

class CParticlePointListEmitterHandle : public CMemAlloc<MEMORY_TYPE_FX> {
public:
    explicit CParticlePointListEmitterHandle(PS::CParticleEmitterPointList* emitter) : m(emitter) {}
    // A handle on the new particle (copied from the seed, advanced by the
    // time); null when none could be had.
    CParticlePointListHandle* Emit(float time);
    // Only a particle of this emitter is deleted.
    void DeleteParticle(CParticlePointListHandle* particle);
    void DeleteAllParticles();
    CParticlePointListHandle* GetSeedParticle() const;
    CParticlePointListHandle* GetParticle(int index) const;
    int GetParticleCount() const;
    void DeleteFirstParticle();
    PS::CParticleEmitterPointList* Get() const { return m; }

private:
    PS::CParticleEmitterPointList* m;
};

class CParticleGlassHandle : public CMemAlloc<MEMORY_TYPE_FX> {
public:
    explicit CParticleGlassHandle(PS::CParticleGlass* shard) : m(shard) {}
    bool AddPoint(const PS::CParticlePointList_Point& point);
    PS::PtrList& GetPoints() const;
    void ClearPoints();
    void SetPosition(const V3D& v);
    V3D GetPosition() const;
    void SetVelocity(const V3D& v);
    V3D GetVelocity() const;
    void SetAcceleration(const V3D& v);
    void SetAngularVelocity(const V3D& v);
    void SetLevel(int level);
    int GetLevel() const;
    void SetLife(float life);
    float GetLife() const;
    void SetLifeTime(float lifeTime);
    float GetLifeTime() const;
    V3D LocalToWorld(const V3D& point) const;
    V3D WorldToLocal(const V3D& point) const;
    // Once the points are filled in world coordinates.
    void SetUpFromPoints();
    // The age SetUpFromPoints gives a shard too small to keep.
    static float GetEndlessLife();
    PS::CParticleGlass* Get() const { return m; }

private:
    PS::CParticleGlass* m;
};

class CParticleGlassEmitterHandle : public CMemAlloc<MEMORY_TYPE_FX> {
public:
    explicit CParticleGlassEmitterHandle(PS::CParticleEmitterGlass* emitter) : m(emitter) {}
    // A handle on a new shard with its construction values; null when none could be had.
    CParticleGlassHandle* EmitParticle();
    void DeleteParticle(CParticleGlassHandle* shard);
    void SetGravity(const V3D& gravity);
    CParticleGlassHandle* GetSeedParticle() const;
    CParticleGlassHandle* GetParticle(int index) const;
    int GetParticleCount() const;
    void DeleteFirstParticle();
    void SetGlassFloat(float value);
    PS::CParticleEmitterGlass* Get() const { return m; }

private:
    PS::CParticleEmitterGlass* m;
};
