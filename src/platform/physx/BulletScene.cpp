// A scene: one Bullet dynamics world stepped in fixed sub-steps.
//
// simulate() runs the whole step at once and keeps the SDK's contract that
// results must be fetched before the next one: contact reports gathered
// after each sub-step wait in the scene and are delivered inside
// fetchResults(), on the calling thread, at most one per actor pair and
// step. The contact modification runs between Bullet's collision detection
// and its solver, where a refused shape pair's points are removed.
#include "platform/physx/BulletBackend.h"
#include "platform/physx/BulletCloth.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include <algorithm>

namespace nxb {
namespace {

// Points nearer than this (metres) count as touching.
const btScalar kTouchDistance = btScalar(0.005);

class World : public btDiscreteDynamicsWorld {
public:
    World(SceneImpl* s, btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* c, btCollisionConfiguration* f)
        : btDiscreteDynamicsWorld(d, b, c, f), scene(s) {}
    // Bullet calls this inside its step once the contacts of the sub-step are known, so points
    // removed or changed here are what the solver then works on.
    void solveConstraints(btContactSolverInfo& info) override {
        scene->ModifyContacts();
        btDiscreteDynamicsWorld::solveConstraints(info);
    }
    SceneImpl* scene;
};

// Gives null for a missing object and for one without a user pointer. Callers have to expect that
// and skip such objects.
ActorImpl* ActorOf(const btCollisionObject* o) {
    return o ? static_cast<ActorImpl*>(o->getUserPointer()) : nullptr;
}

// The smaller id goes into the upper half, so the order of the actors does not matter: ids 3 and 7
// give 3 << 32 | 7 either way. Code that looks for one actor in a key must check both halves.
uint64_t PairKey(const ActorImpl* a, const ActorImpl* b) {
    NxU32 x = a->id, y = b->id;
    return x < y ? (uint64_t(x) << 32 | y) : (uint64_t(y) << 32 | x);
}

class Filter : public btOverlapFilterCallback {
public:
    explicit Filter(SceneImpl* s) : scene(s) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // An installed callback replaces Bullet's own group and mask test, so that test is
        // repeated here: each side's mask must accept the other's group.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        ActorImpl* a = ActorOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        ActorImpl* b = ActorOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b)
            return true;
        if ((a->actorFlags | b->actorFlags) & NX_AF_DISABLE_COLLISION)
            return false;
        // The flag lookup searches a list, so a scene that set no pair flags skips it for each new
        // pair.
        return scene->actorPairFlags.empty() || !(scene->getActorPairFlags(*a, *b) & NX_IGNORE_PAIR);
    }
    SceneImpl* scene;
};

// The actor's shape a manifold point's index names: a compound child, or the
// mesh whose triangle it is.
ShapeImpl* ShapeOfPoint(ActorImpl* a, int index, NxU32* feature) {
    *feature = 0xFFFFFFFFu;
    // The feature starts as 0xFFFFFFFF, meaning no triangle, and is replaced when the point
    // belongs to a mesh.
    if (a->shapes.empty())
        return nullptr;
    if (a->compound) {
        if (index >= 0 && size_t(index) < a->shapes.size() && !a->shapes[size_t(index)]->mesh)
            return a->shapes[size_t(index)];
        // An index that names no plain child is taken as a triangle of the first mesh in the list.
        for (ShapeImpl* s : a->shapes)
            if (s->mesh) {
                *feature = NxU32(index);
                return s;
            }
        // With no mesh in the compound, an index outside the list, such as -1, is credited to the
        // first shape.
        return a->shapes[0];
    }
    if (a->shapes[0]->mesh)
        *feature = NxU32(index);
    return a->shapes[0];
}

// Collects the objects the broadphase finds; no narrow test is run.
struct Gather : btBroadphaseAabbCallback {
    std::vector<ActorImpl*>* out;
    bool process(const btBroadphaseProxy* proxy) override {
        if (ActorImpl* a = ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)))
            out->push_back(a);
        return true;
    }
};

// Uses Bullet's filter question as the collector: each object whose box the ray crosses is noted
// as Bullet asks about it. The closest fraction stays at 1, so nothing found earlier shortens the
// ray.
struct RayGather : btCollisionWorld::RayResultCallback {
    std::vector<ActorImpl*>* found;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (ActorImpl* a = ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)))
            found->push_back(a);
        // Refusing the object keeps Bullet from running its own ray test on it, and
        // addSingleResult is therefore not reached. The callers test the shapes themselves.
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult&, bool) override { return 1; }
};

struct SweepResult : btCollisionWorld::ConvexResultCallback {
    // The rotation of the shape under test. It must be set before the query, since a normal
    // reported in the shape's space is turned to the world with it.
    btMatrix3x3 basis;
    btVector3 normal{0, 1, 0}, point{0, 0, 0};
    int triangle = -1;
    bool hit = false;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // Keeps the nearest hit. The returned fraction tells Bullet how far it still has to look,
        // so later and farther hits can be dropped early.
        if (r.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        hit = true;
        m_closestHitFraction = r.m_hitFraction;
        normal = normalInWorldSpace ? r.m_hitNormalLocal : basis * r.m_hitNormalLocal;
        point = r.m_hitPointLocal;
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return r.m_hitFraction;
    }
};

} // namespace

// ---------------------------------------------------------------- life

SceneImpl::SceneImpl(SdkImpl* s, const NxSceneDesc& desc) : sdk(s) {
    // Bullet's default pools hold 4096 contact manifolds and pair algorithms
    // each, written through when a scene is made (megabytes per scene);
    // a scene that needs more takes the rest from the heap.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 512;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    config = new btDefaultCollisionConfiguration(pools);
    dispatcher = new btCollisionDispatcher(config);
    broadphase = new btDbvtBroadphase();
    solver = new btSequentialImpulseConstraintSolver();
    world = new World(this, dispatcher, broadphase, solver, config);
    filter = new Filter(this);
    // The filter has to be in place before the first actor is added, because a pair is put to it
    // when the pair is formed.
    world->getPairCache()->setOverlapFilterCallback(filter);
    btContactSolverInfo& info = world->getSolverInfo();
    // The parameter is a negative speed while Bullet expects a positive one, hence the sign
    // change: -200 cm/s becomes 2 m/s.
    info.m_restitutionVelocityThreshold = btScalar(-sdk->params[NX_BOUNCE_THRESHOLD]) * kToMetres;
    info.m_linearSlop = btScalar(sdk->params[NX_SKIN_WIDTH]) * kToMetres;
    gravity = desc.gravity;
    world->setGravity(PosToBt(gravity));
    report = desc.userContactReport;
    modify = desc.userContactModify;
    maxTimestep = desc.maxTimestep, maxIter = desc.maxIter, method = desc.timeStepMethod;
    // Slot 0 holds the default material. It answers for any index that is empty or out of range,
    // and releaseMaterial refuses to remove it, so other code can rely on its being there.
    auto* m = new MaterialImpl(this, 0);
    m->desc.dynamicFriction = m->desc.staticFriction = 0.5f;
    materials.push_back(m);
}

// Joints go before actors, since breaking one takes its constraint out of the world and wakes
// bodies that must still exist.
SceneImpl::~SceneImpl() {
    for (ClothImpl* c : cloths)
        delete c;
    for (JointImpl* j : joints) {
        j->Break();
        delete j->constraint;
        delete j;
    }
    for (ActorImpl* a : actors)
        delete a;
    for (MaterialImpl* m : materials)
        delete m;
    // The world uses the solver, broadphase and dispatcher, so it is deleted ahead of them. The
    // configuration goes last because the dispatcher draws its manifolds and algorithms from pools
    // the configuration owns.
    delete world;
    delete filter;
    delete solver;
    delete broadphase;
    delete dispatcher;
    delete config;
}

NxPhysicsSDK& SceneImpl::getPhysicsSDK() {
    return *sdk;
}

NxScene& MaterialImpl::getScene() const {
    return *scene;
}

// ---------------------------------------------------------------- actors and materials

NxActor* SceneImpl::createActor(const NxActorDesc& desc) {
    // Between simulate and fetchResults the set of actors may not grow.
    if (pending) {
        Report(NXE_INVALID_OPERATION, "createActor: the scene is simulating");
        return nullptr;
    }
    if (!desc.isValid()) {
        Report(NXE_INVALID_PARAMETER, "createActor: invalid actor description");
        return nullptr;
    }
    // The id is used up even if Init fails. Pair flags and touches are keyed by id, so a released
    // actor's id is not handed to the next one.
    auto* a = new ActorImpl(this, nextActorId++);
    if (!a->Init(desc)) {
        delete a;
        return nullptr;
    }
    // The two lists run in parallel, with the same actor at the same position in both.
    // releaseActor depends on this.
    actors.push_back(a);
    nxActors.push_back(a);
    return a;
}

void SceneImpl::releaseActor(NxActor& actor) {
    auto* a = static_cast<ActorImpl*>(&actor);
    auto it = std::find(actors.begin(), actors.end(), a);
    if (it == actors.end()) {
        Report(NXE_INVALID_PARAMETER, "releaseActor: not an actor of this scene");
        return;
    }
    // The position found in one list is used to erase from the other, and this must happen before
    // the iterator is invalidated by the next line.
    nxActors.erase(nxActors.begin() + (it - actors.begin()));
    actors.erase(it);
    // Reports waiting for fetchResults hold plain actor pointers, so those naming this actor must
    // go before it is deleted.
    DropReportsOf(a);
    for (const ShapeImpl* s : a->shapes)
        ForgetShape(s);
    // a constraint must not outlive its body
    for (JointImpl* j : joints)
        if (j->actors[0] == a || j->actors[1] == a) {
            // Break needs the actor's body for the last anchor and to wake it, so the slot is
            // cleared afterwards. The joint object itself lives on until releaseJoint, with null
            // on this side.
            j->Break();
            j->actors[j->actors[0] == a ? 0 : 1] = nullptr;
        }
    // The pair disappears without an end-of-touch event, since the event would have to name the
    // deleted actor. remove_if keeps the order, which CollectTouches needs.
    touching.erase(
        std::remove_if(touching.begin(), touching.end(), [a](const Touch& t) { return t.a == a || t.b == a; }),
        touching.end());
    // The id may be in either half of the key, depending on which actor of the pair has the
    // smaller one.
    actorPairFlags.erase(std::remove_if(actorPairFlags.begin(), actorPairFlags.end(),
                                        [a](const std::pair<uint64_t, NxU32>& p) {
                                            return NxU32(p.first >> 32) == a->id || NxU32(p.first) == a->id;
                                        }),
                         actorPairFlags.end());
    delete a;
}

void SceneImpl::DropReportsOf(ActorImpl* a) {
    reports.erase(std::remove_if(reports.begin(), reports.end(),
                                 [a](const PendingReport& r) { return r.actors[0] == a || r.actors[1] == a; }),
                  reports.end());
    // The list may now be shorter than the index where the current step's reports begin, so the
    // index is pulled back to its end.
    firstReportOfStep = std::min(firstReportOfStep, reports.size());
}

NxMaterial* SceneImpl::createMaterial(const NxMaterialDesc& desc) {
    if (!desc.isValid()) {
        Report(NXE_INVALID_PARAMETER, "createMaterial: invalid material description");
        return nullptr;
    }
    // Takes the lowest free slot above the default material. With slots 1 and 3 in use and 2
    // released, the new material gets index 2, and shapes still carrying that index will use it.
    size_t index = 1;
    while (index < materials.size() && materials[index])
        ++index;
    // Usable indices run from 1 to 0xFFFE, so 0xFFFF is not handed out.
    if (index > 0xFFFE) {
        Report(NXE_OUT_OF_MEMORY, "createMaterial: no material index left");
        return nullptr;
    }
    if (index == materials.size())
        materials.push_back(nullptr);
    auto* m = new MaterialImpl(this, NxMaterialIndex(index));
    m->desc = desc;
    materials[index] = m;
    return m;
}

void SceneImpl::releaseMaterial(NxMaterial& material) {
    auto* m = static_cast<MaterialImpl*>(&material);
    // The index is checked against the list before it is used, and the slot must hold this very
    // material.
    if (m->scene != this || m->index == 0 || m->index >= materials.size() || materials[m->index] != m) {
        Report(NXE_INVALID_OPERATION, "releaseMaterial: not a releasable material of this scene");
        return;
    }
    // The slot is emptied rather than erased, because erasing would shift the index of each later
    // material.
    materials[m->index] = nullptr;
    delete m;
    // Comes after the slot is emptied, so a lookup of the old index now falls back to the default
    // material.
    MaterialChanged();
}

// Counts the slots in use, the default material included, so a new scene answers 1.
NxU32 SceneImpl::getNbMaterials() const {
    return NxU32(std::count_if(materials.begin(), materials.end(), [](MaterialImpl* m) { return m != nullptr; }));
}

// Does not return null: an unknown or released index gives the default material in slot 0.
NxMaterial* SceneImpl::getMaterialFromIndex(NxMaterialIndex index) {
    return index < materials.size() && materials[index] ? materials[index] : materials[0];
}

const MaterialImpl& SceneImpl::Material(NxMaterialIndex index) const {
    return index < materials.size() && materials[index] ? *materials[index] : *materials[0];
}

// Bullet bodies carry their own copies of friction and restitution, so a changed material has to
// be applied to the actors again. This walks all of them, whether they use the material or not.
void SceneImpl::MaterialChanged() {
    for (ActorImpl* a : actors)
        a->ApplyMaterials();
}

void MaterialImpl::loadFromDesc(const NxMaterialDesc& d) {
    if (!d.isValid()) {
        Report(NXE_INVALID_PARAMETER, "loadFromDesc: invalid material description");
        return;
    }
    desc = d;
    scene->MaterialChanged();
}

void MaterialImpl::saveToDesc(NxMaterialDesc& d) const {
    d = desc;
}

// A negative, infinite or NaN value is ignored without a report, and the old one stays.
void MaterialImpl::setDynamicFriction(NxReal v) {
    if (v >= 0 && std::isfinite(v))
        desc.dynamicFriction = v, scene->MaterialChanged();
}

void MaterialImpl::setStaticFriction(NxReal v) {
    if (v >= 0 && std::isfinite(v))
        desc.staticFriction = v, scene->MaterialChanged();
}

// NaN fails both comparisons, so no separate finiteness test is needed here.
void MaterialImpl::setRestitution(NxReal v) {
    if (v >= 0 && v <= 1)
        desc.restitution = v, scene->MaterialChanged();
}

// ---------------------------------------------------------------- stepping

void SceneImpl::setGravity(const NxVec3& g) {
    if (!g.isFinite())
        return;
    gravity = g;
    world->setGravity(PosToBt(g));
    // Bullet's setGravity passes the new value on to bodies that are awake. This loop also reaches
    // the sleeping ones, which would otherwise wake up with the old gravity.
    for (ActorImpl* a : actors)
        if (a->IsMoving() && !(a->bodyFlags & NX_BF_DISABLE_GRAVITY))
            a->body->setGravity(PosToBt(g));
}

void SceneImpl::setTiming(NxReal step, NxU32 iterations, NxTimeStepMethod m) {
    // A step of 0 is accepted and makes simulate run no sub-steps. The sub-step count must lie
    // between 1 and 1024.
    if (!std::isfinite(step) || step < 0 || iterations == 0 || iterations > 1024) {
        Report(NXE_INVALID_PARAMETER, "setTiming: step %f, %u sub-steps", double(step), iterations);
        return;
    }
    maxTimestep = step, maxIter = iterations, method = m;
}

void SceneImpl::getTiming(NxReal& step, NxU32& iterations, NxTimeStepMethod& m, NxU32* numSubSteps) const {
    step = maxTimestep, iterations = maxIter, m = method;
    if (numSubSteps)
        *numSubSteps = lastSubSteps;
}

void SceneImpl::simulate(NxReal elapsed) {
    if (pending) {
        Report(NXE_INVALID_OPERATION, "simulate: the results of the previous step were not fetched");
        return;
    }
    if (!std::isfinite(elapsed) || elapsed < 0) {
        Report(NXE_INVALID_PARAMETER, "simulate: elapsed time %f", double(elapsed));
        return;
    }
    int steps = 0;
    btScalar h = maxTimestep;
    if (maxTimestep > 0) {
        if (method == NX_TIMESTEP_FIXED) {
            // Fixed steps carry the unused time over to the next call. With a step of 0.02 and
            // 0.05 elapsed, two sub-steps run and 0.01 stays in the accumulator.
            accumulator += elapsed;
            // a hair of slack so that a step of exactly maxTimestep in float
            // does not come out as 0.99999 of one
            steps = int(accumulator / maxTimestep + 1e-4f);
            // The full count is subtracted before it is capped, so time beyond maxIter sub-steps
            // is dropped instead of piling up. With a step of 0.02, maxIter 8 and 1 second
            // elapsed, 50 are due, 8 run and the other 42 are lost. The slack can round the count
            // up past the time there is, hence the floor at zero.
            accumulator = std::max(0.0f, accumulator - float(steps) * maxTimestep);
            steps = std::min(steps, int(maxIter));
        } else if (elapsed > 0) {
            // The variable method splits the whole elapsed time evenly: 0.05 with a limit of 0.02
            // gives 3 sub-steps of about 0.0167. When maxIter caps the count the sub-steps grow
            // past the limit, so 1 second in 8 sub-steps makes each 0.125.
            steps = std::min(int(std::ceil(elapsed / maxTimestep - 1e-4f)), int(maxIter));
            // For a very small elapsed time the slack brings the count down to 0, which would
            // divide by zero in the next line.
            steps = std::max(steps, 1);
            h = btScalar(elapsed) / btScalar(steps);
        }
    }
    // Reports from here on belong to this step. AddReport searches from this index to merge the
    // events of a pair across sub-steps.
    firstReportOfStep = reports.size();
    for (int k = 0; k < steps; ++k)
        SubStep(h, k, steps);
    // Held forces and torques stay set through the sub-steps and are cleared once the last has
    // run.
    for (ActorImpl* a : actors)
        a->heldForce.setZero(), a->heldTorque.setZero();
    for (ClothImpl* c : cloths)
        c->EndSimulate();
    lastSubSteps = NxU32(steps);
    // Set even when no sub-step ran, so each accepted simulate call has to be matched by a
    // fetchResults call.
    pending = true;
}

void SceneImpl::SubStep(btScalar h, int step, int steps) {
    for (ActorImpl* a : actors)
        a->PreSubStep(h, step, steps);
    // With 0 as the maximum sub-step count Bullet takes exactly one step of length h. Its own
    // accumulator and interpolation stay out of it, as simulate has already divided the time.
    world->stepSimulation(h, 0, h);
    // Must follow the step, since the solver writes the forces the check reads, and must precede
    // the next one, which would add to them.
    for (JointImpl* j : joints)
        j->CheckBreak(h);
    for (ClothImpl* c : cloths)
        c->Step(float(h));
    // Touches are worth collecting if someone listens and some pair has been given flags. Pairs
    // without flags have no events.
    if (report && (!groupPairFlags.empty() || !actorPairFlags.empty()))
        CollectTouches(h);
}

// simulate has finished its work by the time it returns, so there is nothing to wait for and the
// status and blocking arguments are ignored. It returns false when no step is waiting.
bool SceneImpl::fetchResults(NxSimulationStatus, bool, NxU32* errorState) {
    if (errorState)
        *errorState = 0;
    if (!pending)
        return false;
    // Cleared before the reports are delivered, so a callback that creates an actor is not refused
    // as if the scene were still simulating.
    pending = false;
    std::vector<PendingReport> due;
    // Swapping empties the scene's list even when nobody listens, and leaves the loop below
    // working on a list of its own.
    due.swap(reports);
    firstReportOfStep = 0;
    if (!report)
        return true;
    for (PendingReport& r : due) {
        NxContactPair pair;
        pair.actors[0] = r.actors[0], pair.actors[1] = r.actors[1];
        // The stream points into the local list, so the receiver must copy what it wants to keep
        // beyond the callback.
        pair.stream = &r.data;
        // The total is a vector: each point's force acts along its shape pair's normal, so equal
        // forces on opposite normals cancel.
        for (const NxContactShapePair& sp : r.data.pairs)
            for (const NxContactPoint& p : sp.points)
                pair.sumNormalForce += sp.normal * p.normalForce;
        report->onContactNotify(pair, r.events);
    }
    return true;
}

// ---------------------------------------------------------------- contacts

void SceneImpl::setActorGroupPairFlags(NxActorGroup g1, NxActorGroup g2, NxU32 flags) {
    // The smaller group goes into the upper 16 bits, so the order of the arguments does not
    // matter: groups 5 and 2 give 0x20005 either way. The lookup below must build its key in the
    // same manner.
    NxU32 key = g1 <= g2 ? (NxU32(g1) << 16 | g2) : (NxU32(g2) << 16 | g1);
    for (auto& p : groupPairFlags)
        if (p.first == key) {
            p.second = flags;
            return;
        }
    groupPairFlags.emplace_back(key, flags);
}

// A pair of groups without an entry has no flags.
NxU32 SceneImpl::getActorGroupPairFlags(NxActorGroup g1, NxActorGroup g2) const {
    NxU32 key = g1 <= g2 ? (NxU32(g1) << 16 | g2) : (NxU32(g2) << 16 | g1);
    for (const auto& p : groupPairFlags)
        if (p.first == key)
            return p.second;
    return 0;
}

void SceneImpl::setActorPairFlags(NxActor& a, NxActor& b, NxU32 flags) {
    auto* x = static_cast<ActorImpl*>(&a);
    auto* y = static_cast<ActorImpl*>(&b);
    uint64_t key = PairKey(x, y);
    bool found = false;
    // An existing entry is overwritten, even with 0, so each pair has at most one entry and the
    // lookup can stop at the first match.
    for (auto& p : actorPairFlags)
        if (p.first == key)
            p.second = flags, found = true;
    if (!found)
        actorPairFlags.emplace_back(key, flags);
    // the broadphase asks the filter again only for new pairs
    x->ApplyCollisionFlags();
}

NxU32 SceneImpl::getActorPairFlags(NxActor& a, NxActor& b) const {
    uint64_t key = PairKey(static_cast<ActorImpl*>(&a), static_cast<ActorImpl*>(&b));
    for (const auto& p : actorPairFlags)
        if (p.first == key)
            return p.second;
    return 0;
}

// The flags of the groups and of the pair add up: a notification or an ignore set on either
// counts. The casts are needed because the public getter takes non-const actors, though it reads
// nothing but their ids.
NxU32 SceneImpl::PairFlags(const ActorImpl* a, const ActorImpl* b) const {
    NxU32 flags = getActorGroupPairFlags(a->group, b->group);
    if (!actorPairFlags.empty())
        flags |= getActorPairFlags(*const_cast<ActorImpl*>(a), *const_cast<ActorImpl*>(b));
    return flags;
}

// Finds the pairs touching now and compares them with those of the previous sub-step, which
// touching holds. Both lists are sorted by key, so one pass in step finds the new, lasting and
// ended touches.
void SceneImpl::CollectTouches(btScalar h) {
    scratch.clear();
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        bool touch = false;
        // One point within 5 mm is enough. Bullet also keeps points of shapes that are close but
        // still apart, and a manifold with just those is no touch.
        for (int j = 0; j < m->getNumContacts() && !touch; ++j)
            touch = m->getContactPoint(j).getDistance() <= kTouchDistance;
        if (!touch)
            continue;
        ActorImpl* a = ActorOf(m->getBody0());
        ActorImpl* b = ActorOf(m->getBody1());
        if (!a || !b)
            continue;
        NxU32 flags = PairFlags(a, b);
        if ((flags & NX_IGNORE_PAIR) ||
            !(flags & (NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH)))
            continue;
        scratch.push_back(Touch{PairKey(a, b), a, b, flags});
    }
    // Two actors can share several manifolds, for instance with several shapes. Sorting puts
    // entries of one pair side by side, and unique then leaves a single one.
    std::sort(scratch.begin(), scratch.end());
    scratch.erase(
        std::unique(scratch.begin(), scratch.end(), [](const Touch& x, const Touch& y) { return x.key == y.key; }),
        scratch.end());
    // With old keys 1 and 3 and new keys 2 and 3, key 1 has ended, key 2 has started and key 3
    // goes on touching.
    size_t o = 0;
    for (const Touch& t : scratch) {
        // Old keys smaller than the current new one have no partner in the new list, so those
        // touches are over. The flags stored with the old touch decide whether the end is
        // reported.
        while (o < touching.size() && touching[o].key < t.key) {
            if (touching[o].flags & NX_NOTIFY_ON_END_TOUCH)
                AddReport(touching[o], NX_NOTIFY_ON_END_TOUCH, h);
            ++o;
        }
        bool wasTouching = o < touching.size() && touching[o].key == t.key;
        if (wasTouching)
            ++o;
        NxU32 events = t.flags & NX_NOTIFY_ON_TOUCH;
        if (!wasTouching)
            events |= t.flags & NX_NOTIFY_ON_START_TOUCH;
        if (events)
            AddReport(t, events, h);
    }
    // Old touches beyond the last new key have ended as well. If nothing touches now, this loop
    // handles the whole old list.
    for (; o < touching.size(); ++o)
        if (touching[o].flags & NX_NOTIFY_ON_END_TOUCH)
            AddReport(touching[o], NX_NOTIFY_ON_END_TOUCH, h);
    // The new list becomes the one to compare with next time. The old one goes to scratch, whose
    // storage is used again.
    touching.swap(scratch);
}

void SceneImpl::AddReport(const Touch& t, NxU32 events, btScalar h) {
    // one report per pair and step: later sub-steps only add their events
    for (size_t i = firstReportOfStep; i < reports.size(); ++i) {
        PendingReport& r = reports[i];
        // The contact points stay those of the sub-step that made the report. A pair that starts
        // and stops touching within one step gives one report with both events.
        if (PairKey(r.actors[0], r.actors[1]) == t.key) {
            r.events |= events;
            return;
        }
    }
    PendingReport r;
    r.actors[0] = t.a, r.actors[1] = t.b;
    r.events = events;
    // Gathers the points of each manifold between the two actors. For an ended touch there may be
    // none left, and the report then has no shape pairs.
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        ActorImpl* a = ActorOf(m->getBody0());
        ActorImpl* b = ActorOf(m->getBody1());
        // Bullet may hold the two bodies in the opposite order from the touch. Shapes, normal and
        // feature indices are then exchanged, so that the report follows its own actor order.
        bool same = a == t.a && b == t.b, swapped = a == t.b && b == t.a;
        if ((!same && !swapped) || m->getNumContacts() == 0)
            continue;
        NxContactShapePair sp;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            NxU32 f0, f1;
            ShapeImpl* s0 = ShapeOfPoint(a, p.m_index0, &f0);
            ShapeImpl* s1 = ShapeOfPoint(b, p.m_index1, &f1);
            // The first point supplies the shapes and the normal for the whole manifold.
            if (sp.points.empty()) {
                sp.shapes[0] = s0 ? s0->Nx() : nullptr, sp.shapes[1] = s1 ? s1->Nx() : nullptr;
                sp.normal = DirToNx(p.m_normalWorldOnB);
                if (swapped)
                    std::swap(sp.shapes[0], sp.shapes[1]), sp.normal = -sp.normal;
            }
            NxContactPoint cp;
            // Bullet keeps a point on each surface, and the report gives the one halfway between
            // them.
            cp.point = PosToNx((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * btScalar(0.5));
            cp.separation = float(p.getDistance() * kToCm);
            // Impulse over time is force: 0.1 kg·m/s in a sub-step of 0.01 s is 10 N, or 1000
            // kg·cm/s².
            cp.normalForce = float(p.getAppliedImpulse() / h * kToCm);
            cp.featureIndex0 = swapped ? f1 : f0, cp.featureIndex1 = swapped ? f0 : f1;
            sp.points.push_back(cp);
        }
        r.data.pairs.push_back(std::move(sp));
    }
    reports.push_back(std::move(r));
}

void SceneImpl::ModifyContacts() {
    if (!modify)
        return;
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        ActorImpl* a = ActorOf(m->getBody0());
        ActorImpl* b = ActorOf(m->getBody1());
        // Setting the flag on one of the two actors is enough to have their contacts put to the
        // callback.
        if (!a || !b || m->getNumContacts() == 0 || !((a->actorFlags | b->actorFlags) & NX_AF_CONTACT_MODIFICATION))
            continue;
        // one answer per shape pair of the manifold
        const ShapeImpl* asked0 = nullptr;
        const ShapeImpl* asked1 = nullptr;
        bool keep = true;
        NxU32 change = 0;
        NxContactCallbackData data;
        // Removing a point moves the last one into its place. Counting down, the point that moves
        // has already been handled, whereas counting up would skip it.
        for (int j = m->getNumContacts() - 1; j >= 0; --j) {
            btManifoldPoint& p = m->getContactPoint(j);
            NxU32 f0, f1;
            ShapeImpl* s0 = ShapeOfPoint(a, p.m_index0, &f0);
            ShapeImpl* s1 = ShapeOfPoint(b, p.m_index1, &f1);
            if (!s0 || !s1) {
                m->removeContactPoint(j);
                continue;
            }
            // The answer and the data it changed are kept and used again for the following points
            // of the same two shapes.
            if (s0 != asked0 || s1 != asked1) {
                asked0 = s0, asked1 = s1;
                // On a mesh the material can depend on the triangle, which the feature index
                // names. For other shapes the index is the no-triangle value, which becomes -1
                // here.
                const MaterialImpl& m0 = Material(s0->MaterialOf(int(f0)));
                const MaterialImpl& m1 = Material(s1->MaterialOf(int(f1)));
                data.staticFriction0 = m0.desc.staticFriction, data.staticFriction1 = m1.desc.staticFriction;
                data.dynamicFriction0 = m0.desc.dynamicFriction, data.dynamicFriction1 = m1.desc.dynamicFriction;
                data.restitution = (m0.desc.restitution + m1.desc.restitution) * 0.5f;
                change = 0;
                keep = modify->onContactConstraint(change, s0->Nx(), s1->Nx(), f0, f1, data);
            }
            if (!keep) {
                m->removeContactPoint(j);
                continue;
            }
            // The callback may write to the data freely, but a value takes effect when its change
            // bit is set. Otherwise the value Bullet combined stays.
            if (change & NX_CCC_RESTITUTION)
                p.m_combinedRestitution = btScalar(data.restitution);
            // A Bullet contact has one friction value, so the two dynamic ones are averaged: 0.4
            // and 0.8 give 0.6. Changing either side is enough to recompute it.
            if (change & (NX_CCC_DYNAMICFRICTION0 | NX_CCC_DYNAMICFRICTION1))
                p.m_combinedFriction = btScalar(data.dynamicFriction0 + data.dynamicFriction1) * btScalar(0.5);
        }
    }
}

// ---------------------------------------------------------------- queries

void SceneImpl::Candidates(const btVector3& lo, const btVector3& hi, std::vector<ActorImpl*>& out) const {
    // Appends to the list without clearing it. The search compares bounding boxes, so an actor
    // found here may still miss the region and the callers test its shapes.
    Gather g;
    g.out = &out;
    broadphase->aabbTest(lo, hi, g);
}

NxShape* SceneImpl::raycastClosestShape(const NxRay& ray, NxShapesType type, NxRaycastHit& hit, NxU32 groups,
                                        NxReal maxDist, NxU32, const NxGroupsMask*, NxShape**) const {
    // The negated comparison refuses a NaN distance along with zero and negative ones.
    if (!ray.orig.isFinite() || !ray.dir.isFinite() || !(maxDist > 0))
        return nullptr;
    // An unlimited distance is cut to a finite one, because infinity times a zero component of the
    // direction would be NaN. The direction is not normalised here, so it must have unit length
    // for this to be a true distance.
    NxReal length = std::min(maxDist, 1.0e7f);
    ScratchList<ActorImpl*> found;
    RayGather g;
    g.found = &*found;
    world->rayTest(PosToBt(ray.orig), PosToBt(ray.orig + ray.dir * length), g);
    NxShape* best = nullptr;
    // Shrinks with each hit, so later shapes are searched no farther than the best one so far. The
    // order in which the broadphase finds the actors therefore does not matter for the nearest
    // distance.
    NxReal bestDistance = length;
    for (ActorImpl* a : *found) {
        if (!TypeMatches(a, type))
            continue;
        for (ShapeImpl* s : a->shapes) {
            NxRaycastHit h;
            if (!s->PassesQuery(groups) || !s->Raycast(ray, bestDistance, h) || h.distance > bestDistance)
                continue;
            h.shape = s->Nx();
            h.flags = NX_RAYCAST_SHAPE | NX_RAYCAST_IMPACT | NX_RAYCAST_NORMAL | NX_RAYCAST_FACE_INDEX |
                      NX_RAYCAST_DISTANCE | NX_RAYCAST_FACE_NORMAL | NX_RAYCAST_MATERIAL;
            // The caller's hit is written when a shape is found, and keeps its old contents when
            // the result is null.
            hit = h;
            best = h.shape;
            bestDistance = h.distance;
        }
    }
    return best;
}

bool SceneImpl::raycastAnyShape(const NxRay& ray, NxShapesType type, NxU32 groups, NxReal maxDist, const NxGroupsMask*,
                                NxShape**) const {
    if (!ray.orig.isFinite() || !ray.dir.isFinite() || !(maxDist > 0))
        return false;
    NxReal length = std::min(maxDist, 1.0e7f);
    ScratchList<ActorImpl*> found;
    RayGather g;
    g.found = &*found;
    world->rayTest(PosToBt(ray.orig), PosToBt(ray.orig + ray.dir * length), g);
    // Any hit will do, so the search ends at the first one and no distances are compared.
    for (ActorImpl* a : *found) {
        if (!TypeMatches(a, type))
            continue;
        for (ShapeImpl* s : a->shapes) {
            NxRaycastHit h;
            if (s->PassesQuery(groups) && s->Raycast(ray, length, h))
                return true;
        }
    }
    return false;
}

bool SceneImpl::checkOverlapSphere(const NxSphere& sphere, NxShapesType type, NxU32 groups, const NxGroupsMask*) {
    // A radius of 0 is allowed and tests a point, while a negative or NaN one is refused.
    if (!sphere.center.isFinite() || !(sphere.radius >= 0))
        return false;
    ScratchList<ActorImpl*> found;
    NxVec3 r(sphere.radius);
    // The box around the sphere picks the candidates. Its corners reach beyond the sphere, so each
    // shape is then tested against the sphere itself.
    Candidates(PosToBt(sphere.center - r), PosToBt(sphere.center + r), *found);
    for (ActorImpl* a : *found) {
        if (!TypeMatches(a, type))
            continue;
        for (ShapeImpl* s : a->shapes)
            if (s->PassesQuery(groups) && s->OverlapSphere(sphere))
                return true;
    }
    return false;
}

bool SceneImpl::checkOverlapAABB(const NxBounds3& box, NxShapesType type, NxU32 groups, const NxGroupsMask*) {
    if (box.isEmpty() || !box.min.isFinite() || !box.max.isFinite())
        return false;
    ScratchList<ActorImpl*> found;
    Candidates(PosToBt(box.min), PosToBt(box.max), *found);
    for (ActorImpl* a : *found) {
        if (!TypeMatches(a, type))
            continue;
        for (ShapeImpl* s : a->shapes)
            if (s->PassesQuery(groups) && s->OverlapBox(box, nullptr))
                return true;
    }
    return false;
}

bool SceneImpl::checkOverlapOBB(const NxBox& box, NxShapesType type, NxU32 groups, const NxGroupsMask*) {
    if (!box.center.isFinite() || !box.extents.isFinite())
        return false;
    NxBounds3 local, world;
    // The box before rotation, still centred where it belongs. OverlapBox receives the rotation
    // separately.
    local.set(box.center - box.extents, box.center + box.extents);
    // The three bits of i choose the signs of the corner: 5 is binary 101 and gives +x, -y, +z.
    // The box around all eight turned corners is what the broadphase can search.
    for (int i = 0; i < 8; ++i) {
        NxVec3 corner(i & 1 ? box.extents.x : -box.extents.x, i & 2 ? box.extents.y : -box.extents.y,
                      i & 4 ? box.extents.z : -box.extents.z);
        world.include(box.center + box.rot * corner);
    }
    ScratchList<ActorImpl*> found;
    Candidates(PosToBt(world.min), PosToBt(world.max), *found);
    for (ActorImpl* a : *found) {
        if (!TypeMatches(a, type))
            continue;
        for (ShapeImpl* s : a->shapes)
            if (s->PassesQuery(groups) && s->OverlapBox(local, &box.rot))
                return true;
    }
    return false;
}

NxU32 SceneImpl::overlapSphereShapes(const NxSphere& sphere, NxShapesType type, NxU32 nbShapes, NxShape** shapes,
                                     NxUserEntityReport<NxShape*>* callback, NxU32 groups, const NxGroupsMask*,
                                     bool accurate) {
    if (!sphere.center.isFinite() || !(sphere.radius >= 0))
        return 0;
    ScratchList<ActorImpl*> found;
    NxVec3 r(sphere.radius);
    NxBounds3 bounds;
    bounds.set(sphere.center - r, sphere.center + r);
    Candidates(PosToBt(bounds.min), PosToBt(bounds.max), *found);
    ScratchList<NxShape*> allList;
    std::vector<NxShape*>& all = *allList;
    for (ActorImpl* a : *found) {
        if (!TypeMatches(a, type))
            continue;
        for (ShapeImpl* s : a->shapes) {
            if (!s->PassesQuery(groups))
                continue;
            NxBounds3 b;
            s->Bounds(b);
            // Without accurate, a shape counts as soon as its bounding box meets the sphere's box,
            // which is quicker but can include shapes the sphere does not touch.
            if (accurate ? s->OverlapSphere(sphere) : b.intersects(bounds))
                all.push_back(s->Nx());
        }
    }
    // The callback gets the complete list in one call, regardless of nbShapes, and is not called
    // for an empty one.
    if (callback && !all.empty())
        callback->onEvent(NxU32(all.size()), all.data());
    // Without an output array the result is the number found. With one it is the number written,
    // which nbShapes may cut short.
    if (!shapes)
        return NxU32(all.size());
    NxU32 written = std::min(nbShapes, NxU32(all.size()));
    std::copy(all.begin(), all.begin() + written, shapes);
    return written;
}

NxU32 SceneImpl::linearCapsuleSweep(const NxCapsule& capsule, const NxVec3& motion, NxU32 flags, void* userData,
                                    NxU32 nbShapes, NxSweepQueryHit* out, NxUserEntityReport<NxSweepQueryHit>* callback,
                                    NxU32 groups, const NxGroupsMask*) {
    if (!capsule.p0.isFinite() || !capsule.p1.isFinite() || !motion.isFinite() || !(capsule.radius > 0))
        return 0;
    NxVec3 axis = capsule.p1 - capsule.p0;
    NxReal length = axis.magnitude();
    btScalar radius = btScalar(capsule.radius) * kToMetres;
    btSphereShape sphere(radius);
    // Bullet's capsule height is the distance between the centres of its two end spheres, which is
    // just the length from p0 to p1.
    btCapsuleShape stick(radius, btScalar(length) * kToMetres);
    btConvexShape* cast = &sphere;
    btQuaternion turn = btQuaternion::getIdentity();
    // When both ends coincide there is no direction to turn the capsule to, and dividing by the
    // length would fail. The cast then uses a sphere.
    if (length > 1e-4f) {
        cast = &stick;
        // Bullet's capsule stands along y, so this turns y onto the segment. For a segment along x
        // that is a quarter turn.
        turn = shortestArcQuat(btVector3(0, 1, 0), DirToBt(axis * (1.0f / length)));
    }
    NxVec3 centre = (capsule.p0 + capsule.p1) * 0.5f;
    btTransform from(turn, PosToBt(centre)), to(turn, PosToBt(centre + motion));
    btVector3 lo0, hi0, lo1, hi1;
    cast->getAabb(from, lo0, hi0);
    cast->getAabb(to, lo1, hi1);
    // The shape moves without turning, so the box around its start and end boxes covers the whole
    // path.
    lo0.setMin(lo1), hi0.setMax(hi1);
    ScratchList<ActorImpl*> found;
    Candidates(lo0, hi0, *found);
    ScratchList<NxSweepQueryHit> hitList;
    std::vector<NxSweepQueryHit>& hits = *hitList;
    for (ActorImpl* a : *found) {
        if (!(a->dynamic ? (flags & NX_SF_DYNAMICS) : (flags & NX_SF_STATICS)))
            continue;
        for (ShapeImpl* s : a->shapes) {
            if (!s->PassesQuery(groups))
                continue;
            btTransform pose = s->WorldTransform();
            // A fresh result for each shape, so that each gives its own nearest hit rather than
            // one limited by the shapes before it.
            SweepResult r;
            r.basis = pose.getBasis();
            btCollisionWorld::objectQuerySingle(cast, from, to, a->body, s->bt, pose, r, 0);
            if (!r.hit)
                continue;
            NxSweepQueryHit h;
            // The time is a fraction of the motion, not a distance: 0.25 on a motion of 200 cm
            // means a hit after 50 cm.
            h.t = float(r.m_closestHitFraction);
            h.hitShape = s->Nx();
            h.userData = userData;
            // Shapes without triangles report face 0, the same number as a mesh's first triangle,
            // so the face is meaningful just for meshes.
            h.faceID = h.internalFaceID = r.triangle >= 0 ? NxU32(r.triangle) : 0;
            h.point = PosToNx(r.point);
            btVector3 n = r.normal;
            // A zero normal is passed on as it is, since normalising it would divide by zero.
            if (n.length2() > 0)
                n.normalize();
            h.normal = DirToNx(n);
            hits.push_back(h);
        }
    }
    // Sorting must come before the cut below, which keeps the first entry as the nearest hit.
    std::sort(hits.begin(), hits.end(), [](const NxSweepQueryHit& x, const NxSweepQueryHit& y) { return x.t < y.t; });
    if (!(flags & NX_SF_ALL_HITS) && hits.size() > 1)
        hits.resize(1);
    if (callback && !hits.empty())
        callback->onEvent(NxU32(hits.size()), hits.data());
    if (!out)
        return NxU32(hits.size());
    // With a short output array the nearest hits are the ones that fit, because the list is
    // sorted.
    NxU32 written = std::min(nbShapes, NxU32(hits.size()));
    std::copy(hits.begin(), hits.begin() + written, out);
    return written;
}

} // namespace nxb
