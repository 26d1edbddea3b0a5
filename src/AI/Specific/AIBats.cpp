/*
 * Steers three kinds of swarm on one pattern: a steering control finds its bat in Bind, returns a
 * force from ComputeSteering and may change the bat's state on the way. CreateSons builds the path
 * swarm; each member uses up its own copy of the path and calls Leave once that is empty and it
 * has been off screen long enough, and the group is deleted when no follower is active. The two
 * chains run a numbered state on each bat: the bat with nobody before it moves the whole chain
 * from state 0 to 1, and each bat then passes to state 2 by itself. Path bats hold each other by
 * raw pointer, which only the destructor's sweep over LiveBatCs keeps valid.
 */
#include "AI/Specific/AIBats.h"

#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/GameHelper.h"
#include "Engine3d/Render/CameraState.h"
#include "Entities/ObjEntity.h"
#include "Global/Math/Geometry.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Compares squares to spare the root. The test is strict, so a bat at exactly d counts as outside.
bool Within(const V3D& a, const V3D& b, float d) {
    return CreatureDistanceSq(a, b) < d * d;
}

// Unit vector in the floor plane: angle 0 gives +Z and a quarter turn gives +X.
V3D Along(float angle) {
    return V3D(std::sin(angle), 0.0f, std::cos(angle));
}

const cAISteeringHelper& Helper() {
    return *GetSteeringHelper();
}

bool RenderOnScreen(const V3D& point) {
    ScreenPoint screen;
    float inverseDepth = 0.0f;
    return ProjectToScreen(point, &screen, &inverseDepth, false);
}

void ClearBats(CRntDList<cAIBatC*>* list) {
    while (!list->IsEmpty())
        list->PopFront();
}

// The target is emptied before the copy, so passing the same list as both source and target would
// lose it.
void CopyBats(CRntDList<cAIBatC*>* to, const CRntDList<cAIBatC*>& from) {
    ClearBats(to);
    for (auto* n = from.GetFirst(); n; n = n->next)
        to->PushBack(n->value);
}

// The segment meets the sphere when its nearest point lies within the radius.
bool SegmentMeetsSphere(const V3D& a, const V3D& b, const V3D& centre, float r) {
    return PointToSegmentDistanceSq(a, b, centre, nullptr) <= r * r;
}

} // namespace

// cAIBatC -----------------------------------------------------------------------------

bool (*cAIBatC::onScreen)(const V3D& point) = &RenderOnScreen;

namespace {

// Every live path bat: a follower that left keeps its own copy of the list, so
// the copies are not symmetric and a bat going must be taken out of all of them.
std::vector<cAIBatC*>& LiveBatCs() {
    // Built on first use, so it exists before the first bat's constructor needs it.
    static std::vector<cAIBatC*> live;
    return live;
}

} // namespace

cAIBatC::cAIBatC(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIFlockMember(entity, creator, behaviourName, {false, true, false, true}, "Fly") {
    LiveBatCs().push_back(this);
}

cAIBatC::~cAIBatC() {
    // Takes itself off the register first, so the sweep below touches only other bats' lists.
    std::vector<cAIBatC*>& live = LiveBatCs();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    for (cAIBatC* other : live)
        other->bats.Remove(this);
}

cHelperFPS* cAIBatC::GetPatrolPoint() const {
    return dynamic_cast<cHelperFPS*>(m_patrolPoint.Get());
}

bool cAIBatC::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (!FlockNameIs(name, "oPatrolPoint"))
        return cAIFlockMember::AccessObject(name, value, set);
    // Reading gives null when the reference is empty or holds something other than a patrol
    // helper.
    if (!set) {
        *value = GetPatrolPoint();
        return true;
    }
    // Null or an object of another type is refused and the old point stays, so a script can't
    // clear the point this way.
    cHelperFPS* point = dynamic_cast<cHelperFPS*>(*value);
    if (!point)
        return false;
    m_patrolPoint = point;
    return true;
}

int cAIBatC::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!FlockNameIs(name, "CreateSons"))
        return cAIFlockMember::CallFunction(name, args, state);
    if (!args)
        return 1;
    if (!cScriptArgs(args).Match(""))
        return cAIFlockMember::CallFunction(name, args, state);
    CreateSons();
    return 0;
}

void cAIBatC::CreateSons() {
    cEntity* e = GetEntity();
    if (!e)
        return;
    // The path is rebuilt from nothing; otherwise a second call would send the bats round the old
    // points first.
    while (!path.IsEmpty())
        path.PopFront();
    // A chain that loops back on itself is flown round once.
    int guard = 0;
    // A chain A, B, C, A stores A, B and C and stops, since C's successor is the start. The guard
    // is for a loop that misses the start, such as A, B, C, B, which the test below never sees.
    for (cHelperFPS* p = GetPatrolPoint(); p && guard < 1024; p = p->GetNextPatrolPoint(), ++guard) {
        path.PushBack(p->GetPosition());
        if (p->GetNextPatrolPoint() == GetPatrolPoint())
            break;
    }
    const V3D at = CreaturePosition(e);
    const float y = CreatureWrapAngle(CreatureYaw(e));
    for (int i = 0; i < FOLLOWERS; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "AttrezzoBat%i", i);
        // Along(yaw) points behind a bat, as the dodge in ComputeSteering looks ahead along its
        // negative. The followers therefore queue up behind the leader, the first at 150 units and
        // the fifteenth at 2250.
        cEntity* w = CreatureSpawn(name, "BatC", at + Along(y) * (150.0f * float(i + 1)));
        // A failed spawn leaves a gap in the queue and a smaller group; the rest are still made.
        if (!w)
            continue;
        auto* follower = new cAIBatC(w, nullptr, "BatC");
        // This reference is all that tells a follower from a leader: Leader() gives null for the
        // leader itself.
        follower->m_leader = this;
        // Each follower gets its own copy because the steering pops points as they are reached; a
        // shared path would lose points for everybody.
        for (auto* n = path.GetFirst(); n; n = n->next)
            follower->path.PushBack(n->value);
        w->SetAIChar(follower);
        bats.PushBack(follower);
        // Followers 0, 4, 8 and 12 get the sound, not all fifteen.
        if (i % 4 == 0)
            CreatureCallScript("BatC.CatchSound", w->GetName());
    }
    // Runs after the spawn loop because the list is complete only now. Each copy includes the
    // follower itself, which the dodge has to skip, but not the leader.
    for (auto* n = bats.GetFirst(); n; n = n->next)
        CopyBats(&n->value->bats, bats);
}

void cAIBatC::Leave() {
    // A follower's list doesn't hold the leader, so the leader's own list keeps the bat that
    // leaves. CleanUpIfDone depends on that to find and delete the inactive entity later.
    for (auto* n = bats.GetFirst(); n; n = n->next)
        if (n->value != this)
            n->value->bats.Remove(this);
    if (cEntity* e = GetEntity())
        e->SetActive(false);
    // An inactive leader has no frame-time call left: the last to leave cleans up.
    cAIBatC* leader = Leader() ? Leader() : this;
    cEntity* le = leader->GetEntity();
    if (le && !le->IsActive())
        leader->CleanUpIfDone();
}

void cAIBatC::SetStep(float step) {
    // The leader checks here as well as in Leave, so followers made inactive in some other way are
    // noticed too.
    CleanUpIfDone();
    cAICharSpec::SetStep(step);
}

void cAIBatC::CleanUpIfDone() {
    // Followers return here at once, and so does a leader that has no followers, which is
    // therefore not deleted by this path.
    if (!Leader() && !bats.IsEmpty()) {
        bool anyActive = false;
        for (auto* n = bats.GetFirst(); n; n = n->next) {
            cEntity* e = n->value->GetEntity();
            // A follower whose entity is gone counts as inactive. The leader's own activity isn't
            // asked: it is deleted with the group even while it still flies.
            anyActive = anyActive || (e && e->IsActive());
        }
        if (!anyActive) {
            // Copies first: each follower's destructor would otherwise walk a list being emptied.
            CRntDList<cAIBatC*> gone;
            CopyBats(&gone, bats);
            ClearBats(&bats);
            for (auto* n = gone.GetFirst(); n; n = n->next) {
                ClearBats(&n->value->bats);
                if (cEntity* e = n->value->GetEntity())
                    e->Delete();
            }
            ClearBats(&gone);
            // The leader's entity goes last, after its lists have been walked and emptied.
            if (cEntity* me = GetEntity())
                me->Delete();
        }
    }
}

// Both sides are drawn once per bat, so it keeps dodging the same way instead of trembling between
// two, while its neighbours may go the other way.
cAIBatCSteerCtrl::cAIBatCSteerCtrl(cEntity* entity, cAIComponent* creator)
    : cAICreatureSteerCtrl(entity, creator), circleSide((Rand() & 1) != 0), verticalSide((Rand() & 1) != 0) {
    maxSpeed = 2000.0f;
    mass = 0.5f;
}

void cAIBatCSteerCtrl::Bind() {
    // Needs the entity to have its AI already. While bat is null, ComputeSteering returns no
    // force.
    bat = CreatureAIOf<cAIBatC>(GetMovedEntity());
}

V3D cAIBatCSteerCtrl::ComputeSteering(float step) {
    cEntity* e = GetMovedEntity();
    if (!bat || !e)
        return V3D();
    const V3D p = CreaturePosition(e);
    if (bat->path.IsEmpty()) {
        // With no onScreen function set, the bat counts as out of sight.
        if (!(cAIBatC::onScreen && cAIBatC::onScreen(p))) {
            // Time out of sight adds up over separate spells: 1.5 s, a moment in view and another
            // 0.6 s pass the limit of 2 s.
            offScreenTimer += step;
            // The active test stops a bat that has already left from leaving again.
            if (offScreenTimer > 2.0f && e->IsActive())
                bat->Leave();
        }
        return V3D();
    }
    // Copied before the pop below, so this step still seeks the point just reached and the next
    // step takes the following one.
    const V3D goal = bat->path.GetFirst()->value;
    if (CreatureDistanceSq(p, goal) <= 150.0f * 150.0f)
        bat->path.PopFront();
    V3D force = Helper().SteerSeek(*this, goal);
    // Only followers dodge; the leader holds the path and the others make way.
    if (!bat->Leader())
        return force;
    const V3D ahead = p - Along(CreatureYaw(e)) * 200.0f;
    for (auto* n = bat->bats.GetFirst(); n; n = n->next) {
        if (n->value == bat)
            continue;
        const V3D other = CreaturePosition(n->value->GetEntity());
        if (!SegmentMeetsSphere(p, ahead, other, 100.0f))
            continue;
        // Pushes add up for each bat in the way, so two bats ahead give a vertical push of 6000
        // rather than 3000.
        force = force + Helper().SteerFlee(*this, other) * 1.5f;
        force = force +
                (circleSide ? Helper().SteerCircleRight(*this, other) : Helper().SteerCircleLeft(*this, other)) * 1.5f;
        force.y += verticalSide ? 3000.0f : -3000.0f;
    }
    return force;
}

// cAIBat ------------------------------------------------------------------------------

cAIBat::cAIBat(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIBatChain(entity, creator, behaviourName, {false, false, false, true}, nullptr) {}

cAIBat* cAIBat::Tail() {
    cAIBat* b = this;
    // The guard ends the walk if the chain is ever closed to a ring. A bat with nobody behind it
    // is its own tail.
    for (int guard = 0; b->NextBat() && guard < 64; ++guard)
        b = b->NextBat();
    return b;
}

bool cAIBat::AccessBool(const char* name, bool* value, bool set) {
    if (!FlockNameIs(name, "bGoToDefinedPos"))
        return cAIBatChain::AccessBool(name, value, set);
    if (set)
        goToDefinedPoint = *value;
    else
        *value = goToDefinedPoint;
    return true;
}

bool cAIBat::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    V3D* v = FlockNameIs(name, "v3InvokePos")    ? &invokePoint
             : FlockNameIs(name, "v3DefinedPos") ? &definedPoint
                                                 : nullptr;
    if (!v)
        return cAIBatChain::AccessVector3(name, x, y, z, set);
    if (!set) {
        *x = v->x;
        *y = v->y;
        *z = v->z;
        return true;
    }
    // NaN or infinity is refused and the old vector kept, since it would otherwise spread through
    // the steering into the bat's position.
    if (!std::isfinite(*x) || !std::isfinite(*y) || !std::isfinite(*z))
        return false;
    *v = V3D(float(*x), float(*y), float(*z));
    return true;
}

void cAIBat::SetSteerState(int state, bool chain) {
    // Without chain only this bat changes; with it, so does every bat behind, but none before.
    for (cAIBat* b = this; b; b = chain ? b->NextBat() : nullptr) {
        b->steerState = state;
        if (state != 1)
            continue;
        cEntity* e = b->GetEntity();
        // State 1 fixes its target on entry, so the dive goes to where the player stood then and
        // doesn't follow him. With neither a defined point nor a player, the old invokePoint
        // stays.
        if (b->goToDefinedPoint) {
            AIProbeFloorForEntity(e, b->definedPoint, &b->invokePoint, 0.0f, 5000.0f);
        } else if (cEntity* player = GetPlayerEntity()) {
            AIProbeFloorForEntity(e, CreaturePosition(player), &b->invokePoint, 0.0f, 5000.0f);
        }
    }
}

void cAIBat::AddSpeedBonus(float amount) {
    // Runs from this bat to the end of the chain, so each arrival speeds up those still to come.
    // Once three bats have arrived, the fourth dives at up to 3600, and the cap holds the limit at
    // 5000.
    for (cAIBat* b = this; b; b = b->NextBat())
        b->speedBonus = std::fmin(b->speedBonus + amount, 2000.0f);
}

void cAIBat::LocateAt(const V3D& point, float angle) {
    cAIBat* b = this;
    V3D at = point;
    for (int guard = 0; b && guard < 64; ++guard) {
        if (cEntity* e = b->GetEntity()) {
            // The angle grows by 0.39 a bat, about a sixteenth of a turn, which sets sixteen bats
            // in a ring of radius 50.
            e->SetPosition(at + Along(angle) * 50.0f);
            CreatureSetAngles(e, V3D());
        }
        if (cAIBatSteerCtrl* c = b->GetSteeringControl())
            c->direction = V3D();
        // Each height builds on the one before, so the ring drifts up or down by at most 100 a bat
        // instead of scattering about one level.
        at = V3D(at.x, at.y + CreatureRand01() * 200.0f - 100.0f, at.z);
        angle += 0.39f;
        b = b->NextBat();
    }
}

cAIBatSteerCtrl::cAIBatSteerCtrl(cEntity* entity, cAIComponent* creator) : cAICreatureSteerCtrl(entity, creator) {
    maxSpeed = 1500.0f;
    mass = 0.25f;
}

void cAIBatSteerCtrl::Bind() {
    bat = CreatureAIOf<cAIBat>(GetMovedEntity());
}

V3D cAIBatSteerCtrl::ComputeSteering(float step) {
    cEntity* e = GetMovedEntity();
    if (!bat || !e)
        return V3D();
    const V3D p = CreaturePosition(e);
    const V3D o = CreaturePosition(bat->owner.Get());
    switch (bat->steerState) {
    case 0: {
        maxSpeed = 1500.0f;
        mass = 0.25f;
        // Within 100 units of the owner the bat is driven straight outwards; beyond that it
        // circles him and climbs, which makes the spiral.
        V3D force = Helper().SteerFleeXZ(*this, o);
        if (CreatureDistanceSqXZ(p, o) > 100.0f * 100.0f) {
            force = Helper().SteerCircleRightXZ(*this, o);
            force.y += 300.0f + CreatureRand01() * 200.0f;
        }
        // Only the first bat's height counts. At more than 300 above the owner it sends the whole
        // chain diving, however low the others still are.
        if (!bat->previous.Get() && p.y - o.y > 300.0f)
            bat->SetSteerState(1, true);
        return force;
    }
    case 1: {
        maxSpeed = 3000.0f + bat->speedBonus;
        mass = 0.1f;
        cAIBat* before = bat->PreviousBat();
        // The first bat seeks the point and the others the bat before them, which draws the chain
        // out into a string.
        const V3D goal = before ? CreaturePosition(before->GetEntity()) : bat->invokePoint;
        const V3D force = Helper().SteerSeek(*this, goal);
        // Arrival is measured to the bat's own invokePoint even when it has been following another
        // bat.
        if (Within(p, bat->invokePoint, 200.0f)) {
            bat->AddSpeedBonus(200.0f);
            bat->SetSteerState(2, false);
        }
        return force;
    }
    case 2: {
        maxSpeed = 1500.0f;
        mass = 0.15f;
        V3D force = Helper().SteerSeekXZ(*this, bat->invokePoint);
        swarmTimer += step;
        const char* ownerName = bat->owner.Get() ? bat->owner.Get()->GetName() : "";
        // Nothing here leaves state 2, so this call comes again on later steps and its script must
        // bear repeats.
        if (swarmTimer > 2.0f) {
            CreatureCallScript("EliteVampA.OnSwarmArrived", ownerName);
            return V3D();
        }
        if (Within(p, bat->invokePoint, 200.0f)) {
            // Inside 200 units the bat circles, and outside it seeks back. Outside, a tail within
            // 500 units already counts as the swarm's arrival, before the 2 s are up.
            force = Helper().SteerCircleLeft(*this, bat->invokePoint) * 1.2f;
        } else if (Within(CreaturePosition(bat->Tail()->GetEntity()), bat->invokePoint, 500.0f)) {
            CreatureCallScript("EliteVampA.OnSwarmArrived", ownerName);
        }
        return force;
    }
    default:
        return V3D();
    }
}

void cAIBatSteerCtrl::ApplyVelocity(float step) {
    (void)step;
    cEntity* e = GetMovedEntity();
    if (!bat || !e)
        return;
    cEntity* player = cAICharSpec::GetPlayerEntity();
    // Nothing here clears damageDone, so a bat hurts the player at most once. The distance is
    // taken before this step's move.
    if (!damageDone && player && Within(CreaturePosition(player), CreaturePosition(e), 100.0f)) {
        damageDone = true;
        CreatureCallScript("Bat.DoDamage", e->GetName(), player->GetName());
    }
    CreatureUpdateMotion(this, true);
    if (cEntity* o = bat->owner.Get()) {
        const V3D p = CreaturePosition(e);
        const float floorY = CreaturePosition(o).y;
        // The owner's height stands in for the floor. With the owner at 100, a bat at 49 is put
        // back to 100 and one at 51 is left alone.
        if (p.y < floorY - 50.0f)
            e->SetPosition(V3D(p.x, floorY, p.z));
    }
}

// cAIBatB -----------------------------------------------------------------------------

cAIBatB::cAIBatB(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIBatChain(entity, creator, behaviourName, {false, false, false, true}, nullptr),
      home(CreaturePosition(entity)) {}

bool cAIBatB::AccessBool(const char* name, bool* value, bool set) {
    // Names that don't start with b are refused before the chain sees them, and a null name gives
    // false.
    return name && name[0] == 'b' && cAIBatChain::AccessBool(name, value, set);
}

int cAIBatB::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!FlockNameIs(name, "SetLeftie"))
        return cAIBatChain::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    float f = 0.0f;
    if (!in.Match("f"))
        return cAIBatChain::CallFunction(name, args, state);
    if (in.ReadFloat(&f)) {
        // Whatever doesn't convert to 1 counts as 0. The loop sets this bat and those behind it,
        // so the call belongs on the first bat.
        const int v = ScriptNumberToInt(f) == 1 ? 1 : 0;
        for (cAIBatB* b = this; b; b = b->NextBat())
            b->leftie = v;
    }
    return 0;
}

void cAIBatB::SetSteerState(int state, bool chain) {
    // No target is worked out here, unlike in cAIBat: state 1 reads the player's position afresh
    // on each step.
    for (cAIBatB* b = this; b; b = chain ? b->NextBat() : nullptr)
        b->steerState = state;
}

void cAIBatB::LocateAt(const V3D& point, float angle) {
    cAIBatB* b = this;
    V3D at = point;
    for (int guard = 0; b && guard < 64; ++guard) {
        if (cEntity* e = b->GetEntity()) {
            // Eight steps of 0.39 cover about half a turn, so this chain starts as a half ring of
            // radius 20.
            e->SetPosition(at + Along(angle) * 20.0f);
            const float yaw = CreatureRand01() * 3.14f;
            // The view angle is drawn apart from the body's yaw, so the two usually differ at the
            // start.
            const float headingYaw = CreatureRand01() * 3.14f;
            CreatureSetAngles(e, V3D(0.0f, yaw, 0.0f));
            if (e->IsTypeHash(EntityType::WalkChar))
                static_cast<cWalkCharEntity*>(e)->SetJustViewAng(V3D(0.0f, headingYaw, 0.0f));
        }
        // Home is the centre of the ring at this bat's height, not the bat's own place, so it
        // starts 20 units from home.
        b->home = at;
        at = V3D(at.x, at.y + CreatureRand01() * 100.0f - 50.0f, at.z);
        angle += 0.39f;
        b = b->NextBat();
    }
}

cAIBatBSteerCtrl::cAIBatBSteerCtrl(cEntity* entity, cAIComponent* creator) : cAICreatureSteerCtrl(entity, creator) {
    maxSpeed = 1500.0f;
    mass = 0.25f;
}

void cAIBatBSteerCtrl::Bind() {
    bat = CreatureAIOf<cAIBatB>(GetMovedEntity());
}

V3D cAIBatBSteerCtrl::ComputeSteering(float step) {
    cEntity* e = GetMovedEntity();
    if (!bat || !e)
        return V3D();
    const V3D p = CreaturePosition(e);
    const cAISteeringHelper& h = Helper();
    switch (bat->steerState) {
    case 0: {
        maxSpeed = 1500.0f;
        mass = 0.25f;
        hoverTimer += step;
        V3D force = h.SteerCircleLeft(*this, bat->home) + h.SteerFlee(*this, bat->home) + h.RandomV3DInRange(1000.0f);
        // The limit is a squared distance, about 100 units. Inside it the bat is pushed out with
        // some noise, outside it is pulled back, and so it hovers around that distance.
        if (CreatureDistanceSq(p, bat->home) > 10000.0f + 500.0f * step)
            force = (bat->leftie ? h.SteerCircleRight(*this, bat->home) : h.SteerCircleLeft(*this, bat->home)) +
                    h.SteerSeek(*this, bat->home);
        // The first bat's clock launches the whole chain after one second.
        if (!bat->previous.Get() && hoverTimer > 1.0f)
            bat->SetSteerState(1, true);
        return force;
    }
    case 1: {
        maxSpeed = 2000.0f;
        mass = 0.1f;
        attackTimer += step;
        cEntity* player = cAICharSpec::GetPlayerEntity();
        V3D force;
        if (cAIBatB* before = bat->PreviousBat()) {
            force = h.SteerSeek(*this, CreaturePosition(before->GetEntity()));
        } else if (player) {
            force = h.SteerSeek(*this, CreaturePosition(player));
            // For the first 0.7 s a sideways pull round home bends the first bat's dive into a
            // curve; those behind inherit it by following.
            if (attackTimer < 0.7f)
                force = force +
                        (bat->leftie ? h.SteerCircleRightXZ(*this, bat->home) : h.SteerCircleLeftXZ(*this, bat->home));
        }
        // Each bat breaks off 300 units out, so the hit within 100 units normally comes while it
        // is already being pushed upwards.
        if (player && Within(p, CreaturePosition(player), 300.0f))
            bat->SetSteerState(2, false);
        return force;
    }
    case 2:
        maxSpeed = 1500.0f;
        mass = 0.15f;
        leaveTimer += step;
        // Only the first bat asks for the deletion, on behalf of the chain, and it uses the same
        // entry as a script, with an empty argument collection.
        if (leaveTimer > 10.0f && !bat->previous.Get()) {
            sArgCollection none{};
            bat->CallFunction("DeleteAll", &none, nullptr);
        }
        return V3D(0.0f, 400.0f, 0.0f);
    default:
        return V3D();
    }
}

void cAIBatBSteerCtrl::ApplyVelocity(float step) {
    (void)step;
    cEntity* e = GetMovedEntity();
    if (!bat || !e)
        return;
    cEntity* player = cAICharSpec::GetPlayerEntity();
    // One hit per bat, as in the other chain, but without the correction for height that follows
    // there.
    if (!damageDone && player && Within(CreaturePosition(player), CreaturePosition(e), 100.0f)) {
        damageDone = true;
        CreatureCallScript("BatB.DoDamage", e->GetName(), player->GetName());
    }
    CreatureUpdateMotion(this, true);
}
