/*
 * Wraps particles and emitters in small handle objects that forward to the pointer they hold, m.
 * Emit and lookup calls check the particle's type before casting and then return a newly allocated
 * handle, or null, so two lookups of one particle give two handles. Deletion goes through the
 * emitter, and only for particles it still lists. The factories at the end find or create an
 * emitter by batch number and wrap it in the same way.
 */
#include "Fx/Engine/ParticleSystem/ParticlePointListHandles.h"

#include "Fx/Engine/ParticleSystem/ParticleEmitterPointList.h"
#include "Fx/Engine/ParticleSystem/ParticlePointList.h"
#include "Fx/Engine/ParticleSystem/ParticleSystem.h"

using namespace PS;

namespace {

// The list stores untyped pointers, so T has to be the type that was put in; callers ask for
// CParticle and check the kind afterwards.
template <class T> T* ParticleAt(const PtrList& list, int index) {
    if (index < 0 || index >= list.Count())
        return nullptr;
    return static_cast<T*>(list.At(index));
}

// With checkType set only a plain point list passes; without it glass passes as well, since it
// derives from CParticlePointList. The test uses GetType because IsType answers true to everything
// on a glass shard.
CParticlePointListHandle* PointListHandleOn(CParticle* p, bool checkType) {
    if (!p || (checkType ? p->GetType() != PARTICLE_POINTLIST
                         : p->GetType() != PARTICLE_POINTLIST && p->GetType() != PARTICLE_GLASS))
        return nullptr;
    return new CParticlePointListHandle(static_cast<CParticlePointList*>(p));
}

// The type test is what makes the downcast valid; null and other kinds give null.
CParticleGlassHandle* GlassHandleOn(CParticle* p) {
    if (!p || p->GetType() != PARTICLE_GLASS)
        return nullptr;
    return new CParticleGlassHandle(static_cast<CParticleGlass*>(p));
}

// A handle may outlive its particle's place in this emitter: only a particle
// still in the emitter's list is deleted.
void DeleteOwned(CParticleEmitter* emitter, CParticle* p) {
    // Compares the list's address, so a particle that has left or belongs to another emitter is
    // left alone.
    if (p && p->GetOwnerList() == &emitter->GetParticles())
        emitter->DeleteParticle(p);
}

// Does nothing on an empty list.
void DeleteFirst(CParticleEmitter* emitter) {
    if (emitter->GetParticles().First())
        emitter->DeleteParticle(static_cast<CParticle*>(emitter->GetParticles().First()->value));
}

} // namespace

// Point lists ----------------------------------------------------------------------

bool CParticlePointListHandle::AddPoint(const CParticlePointList_Point& point) {
    // False means no record or list node could be had, and the strip is unchanged.
    return m->AddPoint(point) != nullptr;
}
// The live list, not a copy. ClearPoints later returns its records to the pool or heap, so new
// points should come in through AddPoint and not be appended directly.
PtrList& CParticlePointListHandle::GetPoints() const {
    return m->GetPoints();
}
void CParticlePointListHandle::ClearPoints() {
    m->ClearPoints();
}
void CParticlePointListHandle::SetLife(float life) {
    m->Life = life;
}
float CParticlePointListHandle::GetLife() const {
    return m->Life;
}
float CParticlePointListHandle::GetLifeTime() const {
    return m->LifeTime;
}

CParticlePointListHandle* CParticlePointListEmitterHandle::Emit(float time) {
    // A null from the emitter passes through as a null handle, so callers have to check the
    // result.
    return PointListHandleOn(m->Emit(time), false);
}
void CParticlePointListEmitterHandle::DeleteParticle(CParticlePointListHandle* particle) {
    if (particle)
        DeleteOwned(m, particle->Get());
}
void CParticlePointListEmitterHandle::DeleteAllParticles() {
    // Looks up the first particle afresh each time, because deleting it takes its node out of the
    // list; the loop ends only because DeleteParticle does so.
    while (m->GetParticles().First())
        DeleteFirst(m);
}
CParticlePointListHandle* CParticlePointListEmitterHandle::GetSeedParticle() const {
    return PointListHandleOn(m->GetSeedParticle(), false);
}
CParticlePointListHandle* CParticlePointListEmitterHandle::GetParticle(int index) const {
    // An index out of range and a glass shard both give null here, while Emit and GetSeedParticle
    // accept either kind.
    return PointListHandleOn(ParticleAt<CParticle>(m->GetParticles(), index), true);
}
int CParticlePointListEmitterHandle::GetParticleCount() const {
    return m->GetParticles().Count();
}
void CParticlePointListEmitterHandle::DeleteFirstParticle() {
    DeleteFirst(m);
}

// Glass ---------------------------------------------------------------------------------

bool CParticleGlassHandle::AddPoint(const CParticlePointList_Point& point) {
    return m->AddPoint(point) != nullptr;
}
PtrList& CParticleGlassHandle::GetPoints() const {
    return m->GetPoints();
}
void CParticleGlassHandle::ClearPoints() {
    m->ClearPoints();
}
// Leaves Matrix as it is, so LocalToWorld and WorldToLocal answer for the old place until the
// shard's UpdateMatrix runs.
void CParticleGlassHandle::SetPosition(const V3D& v) {
    m->Position = v;
}
V3D CParticleGlassHandle::GetPosition() const {
    return m->Position;
}
void CParticleGlassHandle::SetVelocity(const V3D& v) {
    m->Velocity = v;
}
V3D CParticleGlassHandle::GetVelocity() const {
    return m->Velocity;
}
void CParticleGlassHandle::SetAcceleration(const V3D& v) {
    m->Acceleration = v;
}
void CParticleGlassHandle::SetAngularVelocity(const V3D& v) {
    m->AngularVelocity = v;
}
void CParticleGlassHandle::SetLevel(int level) {
    m->Level = level;
}
int CParticleGlassHandle::GetLevel() const {
    return m->Level;
}
void CParticleGlassHandle::SetLife(float life) {
    m->Life = life;
}
float CParticleGlassHandle::GetLife() const {
    return m->Life;
}
void CParticleGlassHandle::SetLifeTime(float lifeTime) {
    m->LifeTime = lifeTime;
}
float CParticleGlassHandle::GetLifeTime() const {
    return m->LifeTime;
}
V3D CParticleGlassHandle::LocalToWorld(const V3D& point) const {
    return m->LocalToWorld(point);
}
V3D CParticleGlassHandle::WorldToLocal(const V3D& point) const {
    return m->WorldToLocal(point);
}
// Call after the points have been added in world coordinates; it rewrites them relative to the
// shard's centre. A shard that is too small gets a new Life and LifeTime instead.
void CParticleGlassHandle::SetUpFromPoints() {
    m->SetUpFromPoints();
}
// The Life that SetUpFromPoints gives a rejected shard, so a caller can recognise one by comparing
// it with GetLife.
float CParticleGlassHandle::GetEndlessLife() {
    return CParticleGlass::kEndlessLife;
}

CParticleGlassHandle* CParticleGlassEmitterHandle::EmitParticle() {
    return GlassHandleOn(m->Emit());
}
void CParticleGlassEmitterHandle::DeleteParticle(CParticleGlassHandle* shard) {
    if (shard)
        DeleteOwned(m, shard->Get());
}
void CParticleGlassEmitterHandle::SetGravity(const V3D& gravity) {
    m->Gravity = gravity;
}
CParticleGlassHandle* CParticleGlassEmitterHandle::GetSeedParticle() const {
    return GlassHandleOn(m->GetSeedParticle());
}
CParticleGlassHandle* CParticleGlassEmitterHandle::GetParticle(int index) const {
    // Either a bad index or a particle of another kind gives null.
    return GlassHandleOn(ParticleAt<CParticle>(m->GetParticles(), index));
}
int CParticleGlassEmitterHandle::GetParticleCount() const {
    return m->GetParticles().Count();
}
void CParticleGlassEmitterHandle::DeleteFirstParticle() {
    DeleteFirst(m);
}
void CParticleGlassEmitterHandle::SetGlassFloat(float value) {
    m->SetGlassFloat(value);
}

// The system's factories -------------------------------------------------------------

CParticlePointListEmitterHandle* IParticleSystem::GetPointListEmitter(int batch, int emitter) const {
    const PSI::IParticleBatch* b = FindBatch(batch);
    PSI::IParticleEmitterPointList* view = b ? b->GetEmitterPointList(emitter) : nullptr;
    // A glass emitter answers the point-list view too; it has its own handle.
    if (!view || b->GetEmitter(emitter)->GetType() != PARTICLE_EMITTER_POINTLIST)
        return nullptr;
    // The cast from interface to concrete class rests on the exact type test above.
    return new CParticlePointListEmitterHandle(static_cast<CParticleEmitterPointList*>(view));
}

// Needs no type test, as the batch is asked for the glass view itself; an unknown batch or a
// missing view gives null.
CParticleGlassEmitterHandle* IParticleSystem::GetGlassEmitter(int batch, int emitter) const {
    const PSI::IParticleBatch* b = FindBatch(batch);
    PSI::IParticleEmitterGlass* view = b ? b->GetEmitterGlass(emitter) : nullptr;
    return view ? new CParticleGlassEmitterHandle(static_cast<CParticleEmitterGlass*>(view)) : nullptr;
}

CParticleGlassEmitterHandle* IParticleSystem::AddGlassEmitter(int batch) {
    // The system is tested first because the batch count is read through it. A bad batch number
    // returns before any emitter is created.
    if (!GetSystem() || batch < 0 || batch >= GetSystem()->batches.Count())
        return nullptr;
    CParticleBatch* b = static_cast<CParticleBatch*>(GetSystem()->batches.At(batch));
    CParticleEmitter* e = CreateParticleEmitter(PARTICLE_EMITTER_GLASS);
    if (!b || !e)
        return nullptr;
    b->AddEmitter(e);
    // Whether the batch took the emitter is read from its owner list. If it did not, the emitter
    // still belongs to this function and has to be deleted here, or it would leak; once taken, it
    // is the batch's.
    if (e->GetOwnerList() != &b->emitters) {
        DeleteParticleEmitter(e);
        return nullptr;
    }
    return new CParticleGlassEmitterHandle(static_cast<CParticleEmitterGlass*>(e));
}
