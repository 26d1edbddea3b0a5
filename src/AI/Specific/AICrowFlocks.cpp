/*
 * Runs three kinds of crow flock, each a binary tree of entities in which a father refers to a
 * left and a right son. Scripts enter through CallFunction, which builds the tree, spreads states,
 * targets or owners over a subtree, and can delete the two larger kinds. A steering control turns
 * its crow's state into a force in ComputeSteering, and ApplyVelocity then publishes the slots the
 * sons chase and moves the crow. The tree must be built before a state is set, since a state
 * reaches the sons through their links. Name and catch counters are static, so flocks of one kind
 * share them.
 */
#include "AI/Specific/AICrowFlocks.h"

#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/GameHelper.h"
#include "AI/Specific/AIWitch.h"
#include "Actions/ActCtrl.h"
#include "Entities/ObjEntity.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Math/Geometry.h"
#include "Global/Math/Random.h"
#include "Global/Math/VectorInline.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A null on either side gives false, so a null script name matches no branch.
bool Is(const char* a, const char* b) {
    return a && b && !std::strcmp(a, b);
}

// Compares squares, which spares a root. The test is strict: a point exactly d away is outside,
// and a d of zero holds nothing.
bool Within(const V3D& a, const V3D& b, float d) {
    return CreatureDistanceSq(a, b) < d * d;
}

// Unit heading on the ground plane: angle 0 points along +Z and a quarter turn along +X. Height
// stays zero, so callers add it themselves.
V3D Along(float angle) {
    return V3D(std::sin(angle), 0.0f, std::cos(angle));
}

const cAISteeringHelper& Helper() {
    return *GetSteeringHelper();
}

// Null comes back both for a null argument and for a script object that is not an entity, so
// callers have one case to handle.
cEntity* EntityArg(cBaseScriptType* o) {
    return dynamic_cast<cEntity*>(o);
}

// Plays one of three actions at about equal odds. For "StaticFly", a draw of 0 gives "StaticFly",
// 1 gives "StaticFly0" and 2 gives "StaticFly1". Names longer than 31 characters would be cut.
void PlayVariant(cAICharSpec* ai, const char* base) {
    const int n = Rand() % 3;
    char name[32];
    if (n == 0)
        std::snprintf(name, sizeof(name), "%s", base);
    else
        std::snprintf(name, sizeof(name), "%s%d", base, n - 1);
    ai->PlayAction(name);
}

// Accepts null, so callers can pass GetEntity() unchecked. The name is printed first, while the
// entity is certainly still there to be read.
void DeleteEntity(cEntity* e) {
    if (!e)
        return;
    DebugPrintf("Deleting %s\n", e->GetName());
    e->Delete();
}

} // namespace

// Null covers a missing owner, an owner without an AI and an owner whose AI is something else, so
// the steering code tests just this one result.
cAIWitch* CrowOwnerWitch(const cEntity* owner) {
    return owner ? dynamic_cast<cAIWitch*>(owner->GetAIChar()) : nullptr;
}

// cAICrowB ----------------------------------------------------------------------------

int cAICrowB::nameCounter = 0;
// Crows caught so far, shared by all flocks of this kind. Catch raises it, ReleaseAll on a root
// zeroes it, and CatchByState compares it with CATCH_LIMIT.
int cAICrowB::catchCounter = 0;
// Running heading for the fan attack. The script call sets its start and each last-rank crow then
// takes the current value and moves it on.
float cAICrowB::fanAngle = 0.0f;

cAICrowB::cAICrowB(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAICrowTree(entity, creator, behaviourName, {false, false, false, true}, "StaticFly") {}

// Keeps the cast pointer next to the entity it was made from, so the two must be written together.
// The type test is what makes the static_cast valid; m_yawBody is null for any other entity.
void cAICrowB::BindYawBody() const {
    const cEntity* e = GetEntity();
    m_yawOf = e;
    m_yawBody = e && e->IsTypeHash(EntityType::Obj) ? static_cast<const cObjEntity*>(e) : nullptr;
}

// Returns a reference, so the fatherless case needs an object that outlives the call. The
// reference looks into the father's own slot and changes when the father next runs UpdateSonSlots.
const V3D& cAICrowB::SlotInFather() const {
    static const V3D none;
    const cAICrowB* f = FatherCrow();
    return f ? (leftie ? f->leftSlot : f->rightSlot) : none;
}

// Setting bLeftie changes which of the father's slots this crow chases; the father's leftSon and
// rightSon links stay as they were.
bool cAICrowB::AccessBool(const char* name, bool* value, bool set) {
    if (!Is(name, "bLeftie"))
        return cAICrowTree::AccessBool(name, value, set);
    if (set)
        leftie = *value;
    else
        *value = leftie;
    return true;
}

// Picks a branch by name and argument signature, where "f" is a number and "o" an object. Unlisted
// names go to the base class, as does a listed name whose signature fits no branch. Null args
// return 1. A matched call returns 0 even when reading an argument failed and nothing was done.
int cAICrowB::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const char* const kMethods[] = {"CreateSons",        "SetSteerState",    "SetCinematicSteerState",
                                           "SetTarget",         "SetTargetAttack2", "SetOwner",
                                           "SetCinematicOwner", "HideAll",          "ShowAll",
                                           "SetRawPosition",    "SetToDelete"};
    if (!FlockNameIn(name, kMethods))
        return cAICrowTree::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    float a = 0.0f, b = 0.0f, c = 0.0f;
    cBaseScriptType* o = nullptr;
    if (Is(name, "CreateSons") && in.Match("ffo")) {
        // The first number is the count of ranks and the second the flight height; spacing is
        // fixed at 500. Non-finite numbers are stopped here, before they can reach a position.
        if (in.ReadFloat(&a) && in.ReadFloat(&b) && in.ReadObject(&o) && std::isfinite(a) && std::isfinite(b))
            CreateSons(ScriptNumberToInt(a), 0, EntityArg(o), 500.0f, b);
    } else if (Is(name, "SetSteerState") && in.Match("f")) {
        if (in.ReadFloat(&a)) {
            // The order matters: CatchByState reads the new state, and the release before it
            // restarts the count on a root and prevents a crow from being caught twice.
            SetSteerState(ScriptNumberToInt(a));
            ReleaseAll();
            CatchByState();
        }
    } else if (Is(name, "SetCinematicSteerState") && in.Match("fo")) {
        if (in.ReadFloat(&a) && in.ReadObject(&o)) {
            // An object that is not an entity arrives as null, and the flock then steers and
            // catches by its ordinary state instead of the cinematic one.
            SetCinematicSteerState(ScriptNumberToInt(a), EntityArg(o));
            ReleaseAll();
            CatchByState();
        }
    } else if (Is(name, "SetTarget") && in.Match("o")) {
        if (in.ReadObject(&o))
            SetTarget(EntityArg(o));
    } else if (Is(name, "SetTargetAttack2") && in.Match("o")) {
        if (in.ReadObject(&o)) {
            // Must be set before the call below, which steps it by 0.03 for each last-rank crow.
            // The fan starts about 45 degrees to one side of the owner's heading; a full flock of
            // 5 ranks has 16 last-rank crows and spans 15 * 0.03 = 0.45 radians.
            fanAngle = CreatureWrapAngle(CreatureYaw(owner.Get()) - 0.78f);
            SetTargetAttack2(EntityArg(o));
        }
    } else if ((Is(name, "SetOwner") || Is(name, "SetCinematicOwner")) && in.Match("o")) {
        if (in.ReadObject(&o)) {
            cEntity* e = EntityArg(o);
            const bool cinematic = Is(name, "SetCinematicOwner");
            // The conditional yields the member itself, not a copy, so Set acts on whichever owner
            // the call named.
            ForSubtree([e, cinematic](cAICrowB* crow) { (cinematic ? crow->cinematicOwner : crow->owner).Set(e); });
        }
    } else if ((Is(name, "HideAll") || Is(name, "ShowAll")) && in.Match("")) {
        const bool show = Is(name, "ShowAll");
        ForSubtree([show](cAICrowB* crow) {
            cEntity* e = crow->GetEntity();
            if (!e)
                return;
            // Showing also puts a WalkChar's clock at speed 1; hiding leaves the clock alone.
            e->SetActive(show);
            if (show && e->IsTypeHash(EntityType::WalkChar))
                static_cast<cWalkCharEntity*>(e)->GetClock().SetSpeed(1.0f);
        });
    } else if (Is(name, "SetRawPosition") && in.Match("fff")) {
        if (in.ReadFloat(&a) && in.ReadFloat(&b) && in.ReadFloat(&c) && std::isfinite(a) && std::isfinite(b) &&
            std::isfinite(c)) {
            const V3D p(a, b, c);
            // The whole subtree lands on the same point; the crows spread out again only through
            // steering.
            ForSubtree([p](cAICrowB* crow) {
                if (cEntity* e = crow->GetEntity())
                    e->SetPosition(p);
            });
        }
    } else if (Is(name, "SetToDelete") && in.Match("")) {
        // Sons go before their father, because they are reached through the father's links. The
        // lambda captures its own std::function by reference, which holds as long as it is called
        // within this scope.
        std::function<void(cAICrowB*)> remove = [&remove](cAICrowB* crow) {
            if (cAICrowB* l = crow->LeftCrow())
                remove(l);
            if (cAICrowB* r = crow->RightCrow())
                remove(r);
            DeleteEntity(crow->GetEntity());
        };
        remove(this);
    } else {
        return cAICrowTree::CallFunction(name, args, state);
    }
    return 0;
}

// Places this crow and then builds its sons depth first until the last rank. With 3 ranks and all
// spawns succeeding that is 1 + 2 + 4 = 7 crows. Without an owner or an entity nothing is changed.
void cAICrowB::CreateSons(int ranksIn, int rankIn, cEntity* ownerEntity, float spacing, float height) {
    if (!ownerEntity)
        return;
    cEntity* e = GetEntity();
    if (!e)
        return;
    flightHeight = height;
    owner.Set(ownerEntity);
    rank = rankIn;
    ranks = ranksIn;
    halfSpacing = spacing * 0.5f;
    // A son is placed relative to its father, so the father must already stand in its final place
    // when it recurses.
    if (rank > 0) {
        cEntity* f = father.Get();
        // About 29 degrees to one side of the father's heading; subtracting the direction puts the
        // son behind him.
        const float b = CreatureWrapAngle(CreatureYaw(f)) + (leftie ? 0.5f : -0.5f);
        V3D p = CreaturePosition(f) - Along(b) * spacing;
        // Between -0.35 and +0.35 of the spacing, so -175 to +175 at a spacing of 500. It is kept
        // because UpdateFormationPoint adds it again later.
        heightOffset = -0.35f * spacing + CreatureRand01() * 0.7f * spacing;
        p.y += heightOffset;
        e->SetPosition(p);
        CreatureSetAngles(e, CreatureAnglesOf(p - CreaturePosition(ownerEntity)));
    } else {
        const float y = CreatureWrapAngle(CreatureYaw(ownerEntity));
        // The leader starts ahead of the owner by one spacing for each rank: 3 ranks at 500 give
        // 1500.
        e->SetPosition(CreaturePosition(ownerEntity) + Along(y) * (spacing * float(ranks)));
        CreatureSetAngles(e, V3D(0.0f, y, 0.0f));
    }
    // Both run before the sons are made, since a son builds its formation point on the one stored
    // in its father.
    UpdateSonSlots();
    UpdateFormationPoint();
    // Ends the recursion. A rank count of 1 or less leaves the leader alone.
    if (rank + 1 >= ranks)
        return;
    for (int side = 0; side < 2; ++side) {
        char name[32];
        // The counter runs on from flock to flock, so two flocks do not hand out the same names.
        std::snprintf(name, sizeof(name), "BadCrow%i", ++nameCounter);
        cEntity* son = CreatureSpawn(name, "CrowB", CreaturePosition(e));
        // A failed spawn loses this son and everything that would hang below him; the other side
        // is still built.
        if (!son)
            continue;
        auto* ai = new cAICrowB(son, nullptr, "CrowB");
        // Father and side have to be known before the recursive call, which places the son by
        // them.
        ai->father.Set(e);
        ai->leftie = side == 0;
        son->SetAIChar(ai);
        // Given to its entity first: the entity's assignment enables its AI.
        ai->SetEnable(false);
        (side == 0 ? leftSon : rightSon).Set(son);
        ai->CreateSons(ranks, rank + 1, ownerEntity, spacing, height);
    }
}

// Sets the two points, ahead of this crow and to either side, that its sons fly to. Normally they
// are 150 away at about 45 degrees. Steer state 1 narrows them to 100 at 0.2 radians. Cinematic
// state 4 replaces only the distance, so together with a leftover steer state 1 the result is 300
// at 0.2 radians.
void cAICrowB::UpdateSonSlots() {
    float distance = 150.0f, angle = 0.78f;
    const bool cinematic4 = cinematicOwner.Get() && cinematicState == 4;
    if (steerState == 1) {
        distance = 100.0f;
        angle = 0.2f;
    }
    if (cinematic4)
        distance = 300.0f;
    const V3D p = CreaturePosition(GetEntity());
    const float y = CreatureWrapAngle(Yaw());
    leftSlot = p + Along(y + angle) * distance;
    rightSlot = p + Along(y - angle) * distance;
    slotsValid = true;
    // Here the heights are absolute and ignore the father's own, which keeps the two sides 100
    // apart vertically.
    if (cinematic4) {
        leftSlot.y = 8250.0f;
        rightSlot.y = 8350.0f;
    }
}

// A son builds on the point stored in its father, not on the father's position, so it is only as
// fresh as the father's last update. Height offsets therefore add up down the tree.
void cAICrowB::UpdateFormationPoint() {
    const float spacing = halfSpacing * 2.0f;
    if (const cAICrowB* f = FatherCrow()) {
        const float b = CreatureWrapAngle(f->Yaw()) + (leftie ? 0.5f : -0.5f);
        formationPoint = f->formationPoint - Along(b) * spacing;
    } else {
        cEntity* o = owner.Get();
        const float y = CreatureWrapAngle(CreatureYaw(o));
        // The leader's lead over the owner is (ranks - rank - 2) spacings: with 4 ranks at 500
        // that is 1000 ahead, and with a single rank it is 500 behind.
        formationPoint = CreaturePosition(o) + Along(y) * (float(ranks - rank - 2) * spacing);
    }
    formationPoint.y += heightOffset;
}

// Follows a point 150 below the player while the crow is more than 700 away. Closer in, without a
// player, or in steer state 2, the stored point is returned unchanged, so a crow that has come
// near keeps to its last aim.
V3D cAICrowB::AttackPoint() {
    cEntity* player = GetPlayerEntity();
    if (player && steerState != 2 && !Within(CreaturePosition(player), CreaturePosition(GetEntity()), 700.0f))
        attackPoint = CreaturePosition(player) - V3D(0.0f, 150.0f, 0.0f);
    return attackPoint;
}

// The whole subtree gets the target, but only a leader with a real target gets a curve, because in
// steer state 1 only the leader flies it.
void cAICrowB::SetTarget(cEntity* targetEntity) {
    ForSubtree([targetEntity](cAICrowB* crow) { crow->target.Set(targetEntity); });
    if (father.Get() || !targetEntity)
        return;
    curveStart = CreaturePosition(owner.Get());
    curveEnd = CreaturePosition(targetEntity);
    curveEnd.y = flightHeight;
    const V3D control = curveStart + V3D(0.0f, 1400.0f, 0.0f);
    // With t = 0.5 the point is a quarter of the start, half of the control and a quarter of the
    // end. For an owner at height 0 and a flight height of 1000 it lies at 0 + 700 + 250 = 950.
    V3DBezierQuadratic(&curveMiddle, curveStart, control, curveEnd, 0.5f);
}

// Gives the subtree its target and each last-rank crow a curve of its own. The walk order of
// ForSubtree decides which heading a crow gets. Inner crows need no curve, as they follow their
// sons in steer state 2.
void cAICrowB::SetTargetAttack2(cEntity* targetEntity) {
    ForSubtree([targetEntity](cAICrowB* crow) {
        crow->target.Set(targetEntity);
        if (crow->rank + 1 != crow->ranks || !targetEntity)
            return;
        const V3D o = CreaturePosition(crow->owner.Get());
        const V3D dir = Along(fanAngle);
        // The length of the run follows from the target's distance: at 2000 the curve starts 500
        // from the owner and ends 3000 from it, both on the side opposite to dir.
        const float d = std::sqrt(CreatureDistanceSq(o, CreaturePosition(targetEntity)));
        crow->curveStart = o - dir * 500.0f;
        crow->curveEnd = o - dir * (1.5f * d);
        crow->curveEnd.y = crow->flightHeight;
        const V3D control(crow->curveStart.x, crow->flightHeight - 500.0f, crow->curveStart.z);
        V3DBezierQuadratic(&crow->curveMiddle, crow->curveStart, control, crow->curveEnd, 0.5f);
        fanAngle += 0.03f;
    });
}

// Setting a state also ends cinematic steering. The WitchChild names are gathered only for states
// 1 and 2 and only on the crow that was called; other states leave the earlier list standing.
void cAICrowB::SetSteerState(int state) {
    if (state == 1 || state == 2) {
        witchChildren.clear();
        cAIEntityList list;
        cAITeamList::GetInstance()->GetMembersByBehaviour("ENEMIES", "WitchChild", &list, false);
        for (cAI* ai : list.ais)
            if (ai && ai->GetEntity())
                witchChildren.push_back(ai->GetEntity()->GetName());
    }
    ForSubtree([state](cAICrowB* crow) {
        // ComputeSteering goes by this reference, so steerState has no say in the force until it
        // is cleared.
        crow->cinematicOwner.Set(nullptr);
        // Sons are created disabled and start flying here. The leader's own enabling is left as it
        // is.
        if (crow->father.Get())
            crow->SetEnable(true);
        crow->steerState = state;
        PlayVariant(crow, "StaticFly");
        if (!crow->GetSteeringControl())
            crow->CreateSteeringControl();
        // Clears the progress of the last run. With passedMiddle still set, a second attack would
        // skip the curve, and with damageDone set it could do no harm.
        if (cAICrowBSteerCtrl* c = crow->GetSteeringControl())
            c->Reset();
    });
}

// Counterpart of SetSteerState. It leaves steerState as it was, and UpdateSonSlots still reads
// that value for its spread.
void cAICrowB::SetCinematicSteerState(int state, cEntity* cinematic) {
    ForSubtree([state, cinematic](cAICrowB* crow) {
        crow->cinematicOwner.Set(cinematic);
        if (crow->father.Get())
            crow->SetEnable(true);
        crow->cinematicState = state;
        PlayVariant(crow, "StaticFly");
        if (!crow->GetSteeringControl())
            crow->CreateSteeringControl();
        if (cAICrowBSteerCtrl* c = crow->GetSteeringControl())
            c->Reset();
    });
}

// Does not test the limit itself; CatchByState does so before calling.
void cAICrowB::Catch() {
    caught = true;
    ++catchCounter;
    CreatureCallScript("CrowB.CatchSound", GetEntity() ? GetEntity()->GetName() : "");
}

// Only a call on a leader restarts the count. On a son, the crows below are released but the count
// stays.
void cAICrowB::ReleaseAll() {
    if (!father.Get())
        catchCounter = 0;
    ForSubtree([](cAICrowB* crow) {
        if (!crow->caught)
            return;
        crow->caught = false;
        CreatureCallScript("CrowB.ReleaseSound", crow->GetEntity() ? crow->GetEntity()->GetName() : "");
    });
}

// Catches the crows whose rank suits the current state until the shared limit is reached. When
// more qualify than the limit allows, those visited first by ForSubtree win.
void cAICrowB::CatchByState() {
    ForSubtree([](cAICrowB* crow) {
        if (catchCounter >= CATCH_LIMIT)
            return;
        const int r = crow->rank;
        // A full tree down to rank r holds 2^(r+1) - 1 crows. Rank 2 makes 7, so the rank
        // qualifies only if the limit has room for all 7.
        const bool upper = CATCH_LIMIT >= (1 << (r + 1)) - 1;
        bool allowed = false;
        if (crow->cinematicOwner.Get()) {
            allowed = (crow->cinematicState == 0 || crow->cinematicState == 1) && upper;
        } else {
            // The formation states 0 and 5 take the last rank, state 1 the odd ranks, and states
            // 2, 4 and 6 the ranks near the leader that fit as a whole. State 3 catches none.
            switch (crow->steerState) {
            case 0:
            case 5:
                allowed = r + 1 == crow->ranks;
                break;
            case 1:
                allowed = r % 2 == 1;
                break;
            case 2:
            case 4:
            case 6:
                allowed = upper;
                break;
            default:
                break;
            }
        }
        if (allowed)
            crow->Catch();
    });
}

// cAICrowBSteerCtrl -------------------------------------------------------------------

void cAICrowBSteerCtrl::Bind() {
    cEntity* e = GetMovedEntity();
    // Null when the entity's AI is of another kind; the control then gives no force and moves
    // nothing.
    crow = CreatureAIOf<cAICrowB>(e);
    Reset();
}

// Puts a run back to its first phase. A zero nodeTimer makes the next cinematic step look up the
// node at once, and a zero damageRadius stops harm until a state sets it again.
void cAICrowBSteerCtrl::Reset() {
    passedMiddle = reachedTarget = coverEnded = damageDone = false;
    phaseTimer = secondTimer = damageRadius = nodeTimer = 0.0f;
    nodePoint = V3D();
}

V3D cAICrowBSteerCtrl::ComputeSteering(float step) {
    if (!crow)
        return V3D();
    // A cinematic owner outranks steerState, and once the reference reads null the crow falls back
    // to its ordinary state.
    return crow->cinematicOwner.Get() ? CinematicForce(step) : SteeringForce(step);
}

// Circles the point, left sons one way and the others the opposite way, with opposite vertical
// pushes, so that the two sides cross.
V3D cAICrowBSteerCtrl::Weave(const V3D& q) {
    const V3D p = CreaturePosition(GetMovedEntity());
    // The cosine takes world units as radians, so the push completes a cycle about every 6.3 units
    // of x. For rank 2 it ranges from 0 to 1600.
    const float raise = float(crow->rank) * 400.0f + 800.0f * std::cos(p.x - q.x);
    V3D f;
    if (crow->leftie) {
        f = Helper().SteerCircleLeft(*this, q);
        f.y += raise;
    } else {
        f = Helper().SteerCircleRight(*this, q);
        f.y -= raise;
    }
    return f + Helper().RandomV3DInRange(1500.0f);
}

// The leader's attack run in four phases: to the curve's middle, on to the attack point, up for
// two seconds, then back to the owner. The flags latch each phase until Reset.
V3D cAICrowBSteerCtrl::CurveRun(float step) {
    const V3D p = CreaturePosition(GetMovedEntity());
    const V3D attack = crow->AttackPoint();
    // Tested even before the middle is passed, so a crow that meets the attack point early starts
    // to climb as soon as it has passed the middle.
    if (!reachedTarget && Within(p, attack, 100.0f))
        reachedTarget = true;
    if (!passedMiddle) {
        if (!Within(p, crow->curveMiddle, 100.0f))
            return Helper().SteerSeek(*this, crow->curveMiddle);
        passedMiddle = true;
    }
    if (!reachedTarget)
        return Helper().SteerSeek(*this, attack);
    // Counts only once the attack point has been reached, so the climb gets its full two seconds
    // however long the approach took.
    phaseTimer += step;
    if (phaseTimer <= 2.0f)
        return V3D(0.0f, 1000.0f, 0.0f);
    cEntity* o = crow->owner.Get();
    cAIWitch* witch = CrowOwnerWitch(o);
    // Latched, so the cover animations are ended once per run.
    if (!coverEnded) {
        coverEnded = true;
        if (witch)
            EndAllCoverAnimations();
    }
    const V3D force = Helper().SteerSeek(*this, CreaturePosition(o));
    // Not latched: the witch is told on each step the crow spends within 1000 of her.
    if (o && Within(p, CreaturePosition(o), 1000.0f) && witch)
        witch->OnCrowsReturned();
    return force;
}

// The last-rank crow's run in the fan attack. Unlike CurveRun, the attack point counts only after
// the middle, the crow shies away for half a second, and it returns to its own curve start instead
// of to the owner.
V3D cAICrowBSteerCtrl::FanRun(float step) {
    const V3D p = CreaturePosition(GetMovedEntity());
    const V3D attack = crow->AttackPoint();
    if (!passedMiddle) {
        if (!Within(p, crow->curveMiddle, 100.0f))
            return Helper().SteerSeek(*this, crow->curveMiddle);
        passedMiddle = true;
    }
    if (!reachedTarget) {
        if (!Within(p, attack, 100.0f))
            return Helper().SteerSeek(*this, attack);
        reachedTarget = true;
    }
    phaseTimer += step;
    if (phaseTimer <= 0.5f)
        return Helper().SteerFlee(*this, attack) + V3D(0.0f, 1000.0f, 0.0f);
    cEntity* o = crow->owner.Get();
    cAIWitch* witch = CrowOwnerWitch(o);
    if (!coverEnded) {
        coverEnded = true;
        if (witch)
            EndAllCoverAnimations();
    }
    const V3D force = Helper().SteerSeek(*this, crow->curveStart);
    // Each last-rank crow reports for itself, so the witch can hear of several returns from one
    // attack.
    if (Within(p, crow->curveStart, 400.0f) && witch)
        witch->OnCrowsReturned();
    return force;
}

// Picks speed limit, mass, harm radius and force by state. The states that return from inside the
// switch skip the upward push after it. A case that returns before setting the limits leaves the
// previous ones in force.
V3D cAICrowBSteerCtrl::SteeringForce(float step) {
    cEntity* e = GetMovedEntity();
    const V3D p = CreaturePosition(e);
    const bool isRoot = !crow->father.Get();
    cEntity* o = crow->owner.Get();
    V3D force;
    switch (crow->steerState) {
    case 0: {
        maxSpeed = 3800.0f;
        mass = 0.2f;
        crow->UpdateFormationPoint();
        // At a spacing of 500 a crow with sons has a slack of 250 and a last-rank one 1000. Inside
        // it the goal moves 500 back along the crow's own heading, so it stops pressing forward.
        const float r = crow->HasSons() ? crow->halfSpacing : 4.0f * crow->halfSpacing;
        if (!Within(p, crow->formationPoint, r))
            force = Helper().SteerSeekFrom(*this, p, crow->formationPoint);
        else
            force = Helper().SteerSeekFrom(*this, p, crow->formationPoint - Along(crow->Yaw()) * 500.0f);
        break;
    }
    case 1:
        if (!crow->target.Get())
            return V3D();
        // Only the leader flies the curve; the others trail it from slot to slot.
        if (isRoot) {
            maxSpeed = 2500.0f;
            mass = 0.1f;
            damageRadius = 150.0f;
            force = CurveRun(step);
        } else {
            const V3D& slot = crow->SlotInFather();
            // A son in its slot is held to a crawl until the slot has moved 50 away, which keeps
            // it from overshooting.
            maxSpeed = Within(p, slot, 50.0f) ? 10.0f : 2500.0f;
            mass = 0.1f;
            damageRadius = 100.0f;
            force = Helper().SteerSeek(*this, slot) + Helper().RandomV3DInRange(300.0f);
        }
        break;
    // Here control runs from the bottom up: the last rank flies the fan, and each crow above seeks
    // the midpoint between its sons.
    case 2:
        if (!o || !crow->target.Get())
            return V3D();
        if (crow->HasSons()) {
            cAICrowB* right = crow->RightCrow();
            cAICrowB* left = crow->LeftCrow();
            const cAICrowBSteerCtrl* rc = right ? right->GetSteeringControl() : nullptr;
            if (rc) {
                // Each level may fly 200 faster than the one below, so fathers keep up: 1600 for
                // the last rank, then 1800, then 2000.
                maxSpeed = rc->maxSpeed + 200.0f;
                mass = rc->mass;
            }
            // Crows with sons do no harm in this state; that is left to the last rank.
            damageRadius = 0.0f;
            // A missing son is replaced by the crow itself, so it seeks halfway to the one that
            // remains.
            const V3D a = CreaturePosition(left ? left->GetEntity() : e);
            const V3D b = CreaturePosition(right ? right->GetEntity() : e);
            force = Helper().SteerSeek(*this, (a + b) * 0.5f);
        } else {
            maxSpeed = 1600.0f;
            mass = 0.1f;
            damageRadius = 150.0f;
            force = FanRun(step);
        }
        break;
    case 3: {
        maxSpeed = 2000.0f;
        mass = 0.8f;
        damageRadius = 50.0f;
        // Gathers 400 above the owner and starts to weave within 2000; state 4 does the same at
        // the owner's own height within 1500.
        const V3D q = CreaturePosition(o) + V3D(0.0f, 400.0f, 0.0f);
        force = Helper().SteerSeek(*this, q);
        if (Within(p, q, 2000.0f))
            force = force + Weave(q);
        break;
    }
    case 4: {
        maxSpeed = 2000.0f;
        mass = 0.5f;
        damageRadius = 100.0f;
        const V3D q = CreaturePosition(o);
        force = Helper().SteerSeek(*this, q);
        if (Within(p, q, 1500.0f))
            force = force + Weave(q);
        break;
    }
    case 5:
        maxSpeed = 5000.0f;
        mass = 0.2f;
        // Same formation as state 0 but without the slack: the crow always seeks the point itself,
        // with some scatter.
        crow->UpdateFormationPoint();
        return Helper().SteerSeekFrom(*this, p, crow->formationPoint) + Helper().RandomV3DInRange(1000.0f);
    case 6:
        maxSpeed = 2000.0f;
        mass = 0.5f;
        return Helper().SteerSeek(*this, CreaturePosition(o) + V3D(0.0f, 5500.0f, 0.0f));
    default:
        return V3D();
    }
    // States 0 to 3 keep the flock up at its flight height.
    if (crow->steerState <= 3 && p.y + radius < crow->flightHeight)
        force.y += 200.0f;
    return force;
}

// Steering for scripted scenes, where crows do no harm. In most states the leader follows the
// cinematic owner's node and the sons follow their father's slots.
V3D cAICrowBSteerCtrl::CinematicForce(float step) {
    cEntity* e = GetMovedEntity();
    const V3D p = CreaturePosition(e);
    damageRadius = 0.0f;
    // Limits the node look-up to about 30 a second; steps in between reuse the stored point.
    nodeTimer -= step;
    if (nodeTimer <= 0.0f) {
        nodeTimer = 1.0f / 30.0f;
        cEntity* c = crow->cinematicOwner.Get();
        // Starts as the owner's own position, which is what an owner that is not an Obj ends up
        // with.
        V3D node = CreaturePosition(c);
        if (c && c->IsTypeHash(EntityType::Obj) && static_cast<cObjEntity*>(c)->GetNodeWorldPosition("DC_Root", &node))
            nodePoint = node;
        else
            nodePoint = node;
    }
    const bool isRoot = !crow->father.Get();
    const V3D& slot = crow->SlotInFather();
    // A leader has no slot, and SlotInFather hands it a shared constant, so it must be ruled out
    // before the distance means anything.
    const bool atSlot = !isRoot && Within(p, slot, 50.0f);
    switch (crow->cinematicState) {
    case 0:
        mass = 0.5f;
        // Close to the node the tree order is dropped and leader and sons alike weave around it.
        if (Within(p, nodePoint, 1200.0f)) {
            maxSpeed = 2000.0f;
            return Helper().SteerSeek(*this, nodePoint) + Weave(nodePoint);
        }
        if (!isRoot) {
            maxSpeed = atSlot ? 10.0f : 3500.0f;
            return Helper().SteerSeek(*this, slot) + Helper().RandomV3DInRange(300.0f);
        }
        maxSpeed = 3000.0f;
        return Helper().SteerSeek(*this, nodePoint);
    case 1:
        mass = 1.0f;
        if (isRoot) {
            maxSpeed = 9000.0f;
            return Helper().SteerSeek(*this, nodePoint);
        }
        // Sons out of place may fly faster than the leader's 9000 so they can catch up, and slower
        // than it once in their slot.
        maxSpeed = atSlot ? 8000.0f : 9500.0f;
        return Helper().SteerSeek(*this, slot);
    case 2: {
        mass = 0.5f;
        if (!isRoot) {
            maxSpeed = 2000.0f;
            return Helper().SteerSeek(*this, slot) + Helper().RandomV3DInRange(1000.0f);
        }
        maxSpeed = 1700.0f;
        // Takes the crow's own height, so the distances below are horizontal ones from the world's
        // origin. The leader circles there in a ring, pushed out below 3000 and pulled in beyond
        // 4500.
        const V3D axis(0.0f, p.y, 0.0f);
        V3D force = Helper().SteerCircleRight(*this, axis);
        if (Within(p, axis, 3000.0f))
            force = force + Helper().SteerFlee(*this, axis);
        else if (!Within(p, axis, 4500.0f) && CreatureDistanceSq(p, axis) > 4500.0f * 4500.0f)
            force = force + Helper().SteerSeek(*this, axis);
        return force;
    }
    case 3:
        mass = 0.1f;
        if (isRoot) {
            maxSpeed = Within(p, nodePoint, 50.0f) ? 1000.0f : 1800.0f;
            return Helper().SteerSeek(*this, nodePoint);
        }
        maxSpeed = atSlot ? 1000.0f : 2000.0f;
        return Helper().SteerSeek(*this, slot);
    case 4:
        mass = 0.1f;
        // A leader is never at a slot, so it gets 1500. The slots have fixed heights in this
        // state; see UpdateSonSlots.
        maxSpeed = atSlot ? 1000.0f : 1500.0f;
        return Helper().SteerSeek(*this, isRoot ? nodePoint : slot);
    case 5:
        mass = 0.1f;
        maxSpeed = 3500.0f;
        // The leader makes for a fixed point in the world, whatever the cinematic owner does.
        return Helper().SteerSeek(*this, isRoot ? V3D(-6000.0f, 0.0f, 4000.0f) : slot) +
               Helper().RandomV3DInRange(500.0f);
    case 6:
        mass = 0.1f;
        maxSpeed = 1500.0f;
        return V3D(0.0f, 1000.0f, 0.0f);
    default:
        return V3D();
    }
}

// Publishes the slots, tries to do harm, moves the crow and finally holds it above its flight
// height, in that order.
void cAICrowBSteerCtrl::ApplyVelocity(float step) {
    (void)step;
    cEntity* e = GetMovedEntity();
    if (!crow || !e)
        return;
    // Done here for each crow because the sons only read these points and do not compute them.
    crow->UpdateSonSlots();
    // Neither the slots, the velocity nor the angles move the crow; a script may.
    V3D p = CreaturePosition(e);
    // A zero radius reaches nobody: no draw and no look-up.
    if (!damageDone && damageRadius > 0.0f && (Rand() & 1)) {
        cEntity* victim = crow->target.Get();
        if (!victim)
            victim = cAICharSpec::GetPlayerEntity();
        if (victim && Within(CreaturePosition(victim), p, damageRadius)) {
            // Latched before the script runs and cleared only by Reset, so a crow harms at most
            // once per run. The coin flip above skips about half of the steps.
            damageDone = true;
            CreatureCallScript("CrowB.DoDamage", e->GetName(), victim->GetName());
            // The script may have moved the crow, and the angles and the height limit below need
            // its current position.
            p = CreaturePosition(e);
        }
    }
    const bool cinematic = crow->cinematicOwner.Get() != nullptr;
    // In the formation states 0 and 5 the crow faces away from its owner instead of along its
    // flight, so those set velocity and angles by hand.
    if (cinematic || (crow->steerState != 0 && crow->steerState != 5)) {
        CreatureUpdateMotion(this, true);
    } else {
        if (m_movedObj)
            m_movedObj->SetVelocity(velocity);
        // A crow at rest gets a zero direction, which avoids dividing by a zero length.
        direction = velocity.LengthSq() > 0.0f ? V3DNormalizedInline(velocity) : V3D();
        SetMovedAngles(CreatureAnglesOf(p - CreaturePosition(crow->owner.Get())));
    }
    // Scenes may take crows below the flight height, so the limit applies to ordinary states only.
    if (cinematic)
        return;
    const float r = m_movedLife ? m_movedLife->GetRadius() : 0.0f;
    // With a flight height of 1000 and a radius of 50, a crow at 940 is lifted to 1000, while one
    // at 960 is left alone.
    if (p.y + float(r) < crow->flightHeight)
        e->SetPosition(V3D(p.x, crow->flightHeight, p.z));
}

// cAICrowE ----------------------------------------------------------------------------

int cAICrowE::nameCounter = 0;
int cAICrowE::catchCounter = 0;

cAICrowE::cAICrowE(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAICrowTree(entity, creator, behaviourName, {false, false, false, true}, "Fly") {}

// Null when the point is gone or unset; a leader takes that as the end of its route.
cHelperFPS* cAICrowE::GetPatrolPoint() const {
    return dynamic_cast<cHelperFPS*>(m_patrolPoint.Get());
}
void cAICrowE::SetPatrolPoint(cHelperFPS* point) {
    m_patrolPoint = point;
}

// The point can be read freely, but setting null or another kind of object is refused with false,
// so a script cannot clear it this way.
bool cAICrowE::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (Is(name, "oPatrolPoint")) {
        if (!set) {
            *value = GetPatrolPoint();
            return true;
        }
        cHelperFPS* point = dynamic_cast<cHelperFPS*>(*value);
        if (!point)
            return false;
        SetPatrolPoint(point);
        return true;
    }
    return cAICrowTree::AccessObject(name, value, set);
}

// Checks name and signature as cAICrowB does. The five numbers of CreateAttrezzoSwarm are ranks,
// speed, spacing, angle and height spread; if one is unreadable or not finite, nothing is built.
int cAICrowE::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!Is(name, "CreateAttrezzoSwarm") && !Is(name, "SetToDelete"))
        return cAICrowTree::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (Is(name, "CreateAttrezzoSwarm") && in.Match("fffff")) {
        float v[5];
        for (float& x : v)
            if (!in.ReadFloat(&x) || !std::isfinite(x))
                return 0;
        CreateSwarm(ScriptNumberToInt(v[0]), 0, v[1], v[2], v[3], v[4]);
        // The release restarts the catch count, which must happen before new crows are counted.
        ReleaseAll();
        CatchOddLeft();
        return 0;
    }
    if (Is(name, "SetToDelete") && in.Match("")) {
        // Comes before the deletion because the release script is given the names of the crows'
        // entities.
        ReleaseAll();
        DeleteSwarm();
        return 0;
    }
    return cAICrowTree::CallFunction(name, args, state);
}

// Sets up this crow and recurses for two sons. The leader stays where it stands; only sons are
// placed.
void cAICrowE::CreateSwarm(int ranksIn, int rankIn, float speedIn, float spacingIn, float angle, float spread) {
    cEntity* e = GetEntity();
    if (!e)
        return;
    speed = speedIn;
    ranks = ranksIn;
    rank = rankIn;
    // Varies the spacing by up to a quarter either way: 200 becomes 150 to 250.
    spacing = spacingIn + (-0.25f * spacingIn + CreatureRand01() * 0.5f * spacingIn);
    // Slots open by 0.15 radians per rank: an angle of 0.5 gives 0.8 at rank 2.
    slotAngle = float(rank) * 0.15f + angle;
    if (cEntity* f = father.Get()) {
        const float y = CreatureWrapAngle(CreatureYaw(f));
        const float b = leftie ? y + angle : y - angle;
        // The starting distance grows with rank, so a rank 2 crow begins two spacings from its
        // father.
        V3D p = CreaturePosition(f) + Along(b) * (float(rank) * spacing);
        heightOffset = -spread + CreatureRand01() * 2.0f * spread;
        p.y += heightOffset;
        e->SetPosition(p);
        CreatureSetAngles(e, CreatureAnglesOf(p - CreaturePosition(f)));
    }
    UpdateSlots();
    if (rank + 1 >= ranks)
        return;
    for (int side = 0; side < 2; ++side) {
        char name[40];
        std::snprintf(name, sizeof(name), "AttrezzoCrow%i", ++nameCounter);
        cEntity* son = CreatureSpawn(name, "CrowE", CreaturePosition(e));
        if (!son)
            continue;
        auto* ai = new cAICrowE(son, nullptr, "CrowE");
        ai->father.Set(e);
        ai->leftie = side == 0;
        son->SetAIChar(ai);
        (side == 0 ? leftSon : rightSon).Set(son);
        // Passes on the spacing as it came in, not the varied one, so the variation does not build
        // up from rank to rank.
        ai->CreateSwarm(ranks, rank + 1, speedIn, spacingIn, angle, spread);
    }
}

// Computes the sons' goals from the crow's present place and heading. This crow's height offset is
// added to both, and slotsValid tells the sons that the points can be used.
void cAICrowE::UpdateSlots() {
    cEntity* e = GetEntity();
    const V3D p = CreaturePosition(e);
    const float y = CreatureWrapAngle(CreatureYaw(e));
    leftSlot = p + Along(y + slotAngle) * spacing;
    rightSlot = p + Along(y - slotAngle) * spacing;
    leftSlot.y += heightOffset;
    rightSlot.y += heightOffset;
    slotsValid = true;
}

// Deepest crows first, since a son is reached through its father's entity and links.
void cAICrowE::DeleteSwarm() {
    if (cAICrowE* l = LeftCrow())
        l->DeleteSwarm();
    if (cAICrowE* r = RightCrow())
        r->DeleteSwarm();
    DeleteEntity(GetEntity());
}

void cAICrowE::Catch() {
    caught = true;
    ++catchCounter;
    CreatureCallScript("CrowE.CatchSound", GetEntity() ? GetEntity()->GetName() : "");
}

void cAICrowE::ReleaseAll() {
    if (!father.Get())
        catchCounter = 0;
    ForSubtree([](cAICrowE* crow) {
        if (!crow->caught)
            return;
        crow->caught = false;
        CreatureCallScript("CrowE.ReleaseSound", crow->GetEntity() ? crow->GetEntity()->GetName() : "");
    });
}

// Takes left sons on odd ranks up to the shared limit. In a full swarm of 4 ranks those are 1 on
// rank 1 and 4 on rank 3, so 5 at most.
void cAICrowE::CatchOddLeft() {
    ForSubtree([](cAICrowE* crow) {
        if (crow->leftie && crow->rank % 2 == 1 && catchCounter < CATCH_LIMIT)
            crow->Catch();
    });
}

void cAICrowESteerCtrl::Bind() {
    crow = CreatureAIOf<cAICrowE>(GetMovedEntity());
}

// Sons seek their father's slot; the leader goes from patrol point to patrol point, and the swarm
// is deleted when there is none left.
V3D cAICrowESteerCtrl::ComputeSteering(float step) {
    (void)step;
    if (!crow)
        return V3D();
    // Set afresh on each call, so the crawl applied inside a slot lasts only for that step.
    maxSpeed = crow->speed;
    mass = 0.1f;
    const V3D p = CreaturePosition(GetMovedEntity());
    if (cAICrowE* f = crow->FatherCrow()) {
        // A son may be steered before its father has moved for the first time, so the slots are
        // made on demand.
        if (!f->slotsValid)
            f->UpdateSlots();
        const V3D goal = crow->leftie ? f->leftSlot : f->rightSlot;
        if (Within(p, goal, 50.0f))
            maxSpeed = 10.0f;
        return GetSteeringHelper()->SteerSeek(*this, goal);
    }
    // A son whose father went reads as a leader without a patrol point.
    cHelperFPS* point = crow->father.Get() ? nullptr : crow->GetPatrolPoint();
    if (!point) {
        crow->DeleteSwarm();
        // Returns at once, because the crow's own entity has just been deleted along with the
        // swarm.
        return V3D();
    }
    const V3D goal = point->GetPosition();
    // The goal was taken before the switch, so this step still heads for the old point. If the
    // next point is null, the following step deletes the swarm.
    if (Within(p, goal, 100.0f))
        crow->SetPatrolPoint(point->GetNextPatrolPoint());
    return GetSteeringHelper()->SteerSeek(*this, goal);
}

void cAICrowESteerCtrl::ApplyVelocity(float step) {
    (void)step;
    if (crow)
        crow->UpdateSlots();
    CreatureUpdateMotion(this, true);
}

// cAICrowF ----------------------------------------------------------------------------

int cAICrowF::sonCounter = 1;

cAICrowF::cAICrowF(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAICrowTree(entity, creator, behaviourName, {false, false, false, true}, "Fly") {
    // A new crow counts as landed, so ApplyVelocity keeps it still until a state sends it off.
    steerState = LANDED;
    bInvulnerableToFairy = true;
    bInvulnerableToBerserkFairy = true;
    canJoinAttacks = false;
    if (entity)
        requestedName = entity->GetName();
}

// Looks the target up by name on each call, so no pointer can outlive its entity. An entity queued
// for deletion already counts as gone.
cEntity* cAICrowF::TargetEntity() const {
    cWorld* world = GetWorld();
    cEntity* e = world && targetName[0] ? world->FindEntity(targetName) : nullptr;
    return e && !e->IsQueuedForDeletion() ? e : nullptr;
}

// Climbs until a crow has no father of its own kind; a lone crow is its own root.
cAICrowF* cAICrowF::Root() {
    cAICrowF* c = this;
    while (cAICrowF* f = c->FatherCrow())
        c = f;
    return c;
}

// Names that do not begin with "b" are refused here and do not reach the base class.
bool cAICrowF::AccessBool(const char* name, bool* value, bool set) {
    return name && name[0] == 'b' && cAICrowTree::AccessBool(name, value, set);
}

// Posts and sons are read-only for scripts: a write to any of the four returns false, and other
// names go to the base class.
bool cAICrowF::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    const cCreatureRef* ref = Is(name, "oPost1")      ? &post1
                              : Is(name, "oPost2")    ? &post2
                              : Is(name, "oLeftSon")  ? &leftSon
                              : Is(name, "oRightSon") ? &rightSon
                                                      : nullptr;
    if (!ref)
        return cAICrowTree::AccessObject(name, value, set);
    if (set)
        return false;
    *value = ref->Get();
    return true;
}

int cAICrowF::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const char* const kMethods[] = {"SetSteerState", "LocateAllAt", "CreateSons",   "GoTo",
                                           "GoToSpecial",   "FakeDamage",  "SetTargetName"};
    if (!FlockNameIn(name, kMethods))
        return cAICrowTree::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    float v[3] = {};
    cBaseScriptType* a = nullptr;
    cBaseScriptType* b = nullptr;
    if (Is(name, "SetSteerState") && in.Match("f")) {
        if (in.ReadFloat(&v[0]))
            SetSteerState(ScriptNumberToInt(v[0]), true);
    } else if (Is(name, "LocateAllAt") && in.Match("fff")) {
        if (in.ReadFloat(&v[0]) && in.ReadFloat(&v[1]) && in.ReadFloat(&v[2]) && std::isfinite(v[0]) &&
            std::isfinite(v[1]) && std::isfinite(v[2])) {
            const V3D p(v[0], v[1], v[2]);
            ForSubtree([p](cAICrowF* crow) {
                if (cWalkCharEntity* w = crow->GetWalkChar())
                    w->PlaceAt(p);
            });
        }
    } else if (Is(name, "CreateSons") && in.Match("")) {
        CreateSons();
    } else if (Is(name, "GoTo") && in.Match("oo")) {
        if (in.ReadObject(&a) && in.ReadObject(&b)) {
            // Null is accepted and clears the post, but an object that is not an entity rejects
            // the whole call, leaving posts and state untouched.
            if ((a && !EntityArg(a)) || (b && !EntityArg(b)))
                return 0;
            SetPosts(EntityArg(a), EntityArg(b));
            SetSteerState(0, true);
        }
    } else if (Is(name, "GoToSpecial") && in.Match("oofff")) {
        if (in.ReadObject(&a) && in.ReadObject(&b) && in.ReadFloat(&v[0]) && in.ReadFloat(&v[1]) &&
            in.ReadFloat(&v[2])) {
            if ((a && !EntityArg(a)) || (b && !EntityArg(b)) || !std::isfinite(v[0]) || !std::isfinite(v[1]) ||
                !std::isfinite(v[2]))
                return 0;
            SetPosts(EntityArg(a), EntityArg(b));
            // Stored on this crow alone, which is enough because sons follow slots in state 6.
            specialPoint = V3D(v[0], v[1], v[2]);
            SetSteerState(6, true);
        }
    } else if (Is(name, "FakeDamage") && in.Match("")) {
        // Sends the whole flock up from its root, whichever crow was called. With both posts set
        // to the second one, it circles back to the perch it left. Without a second post nothing
        // happens.
        if (cEntity* second = post2.Get()) {
            cAICrowF* root = Root();
            root->SetPosts(second, second);
            root->SetSteerState(0, true);
        }
    } else if (Is(name, "SetTargetName") && in.Match("s")) {
        char text[128];
        if (in.ReadString(text, sizeof(text)))
            SetTargetName(text);
    } else {
        return cAICrowTree::CallFunction(name, args, state);
    }
    return 0;
}

void cAICrowF::SetPosts(cEntity* first, cEntity* second) {
    ForSubtree([first, second](cAICrowF* crow) {
        crow->post1.Set(first);
        crow->post2.Set(second);
    });
}

// Makes one son, and at level 0 two more below it, which gives the flock 2 * (1 + 2) = 6 sons.
void cAICrowF::CreateSon(int level, bool left) {
    cEntity* e = GetEntity();
    char name[32];
    std::snprintf(name, sizeof(name), "Crow%i", level);
    const float y = CreatureWrapAngle(CreatureYaw(e));
    const V3D at = CreaturePosition(e) + Along(left ? y + 0.5f : y - 0.5f) * 300.0f;
    cEntity* son = CreatureSpawn(name, "CrowF", at);
    if (!son)
        return;
    auto* ai = new cAICrowF(son, nullptr, "CrowF");
    ai->requestedName = name;
    ai->father.Set(e);
    // Numbers run depth first, left before right: the left son is 1, his sons 2 and 3, the right
    // son 4, his sons 5 and 6. The number picks the perch node on the post.
    ai->index = sonCounter++;
    son->SetAIChar(ai);
    ai->SetEnable(false);
    CreatureSetAngles(son, CreatureAnglesOf(at - CreaturePosition(e)));
    (left ? leftSon : rightSon).Set(son);
    if (level == 0) {
        ai->CreateSon(1, true);
        ai->CreateSon(1, false);
    }
}

void cAICrowF::CreateSons() {
    if (!GetEntity())
        return;
    // Restarts the numbering so that each flock uses the same perch numbers.
    sonCounter = 1;
    CreateSon(0, true);
    CreateSon(0, false);
}

bool cAICrowF::AllArrived() {
    bool all = true;
    ForSubtree([&all](cAICrowF* crow) { all = all && crow->arrived; });
    return all;
}

// Stores the state, runs its entry effects and, if asked, passes it to the sons. The timer
// restarts even when the state is unchanged.
void cAICrowF::SetSteerState(int state, bool subtree) {
    if (!GetSteeringControl())
        CreateSteeringControl();
    steerState = state;
    cEntity* e = GetEntity();
    const char* me = e ? e->GetName() : "";
    if (cAICrowFSteerCtrl* c = GetSteeringControl())
        c->stateTimer = 0.0f;
    const bool root = !father.Get();
    switch (state) {
    case 0: {
        arrived = false;
        PlayAction("FlyInit");
        {
            // The draws are apart, z first: as arguments their order would be the compiler's.
            const float dz = CreatureRand01() * 400.0f - 200.0f;
            // Lies 200 below the crow and up to 200 to each side, so fleeing from it carries the
            // crow upwards.
            risePoint = CreaturePosition(e) + V3D(CreatureRand01() * 400.0f - 200.0f, -200.0f, dz);
        }
        if (root)
            CreatureCallScript("CrowF.OnElevate", me);
        break;
    }
    case 1:
        PlayAction("Fly");
        break;
    case LANDED: {
        PlayAction("FlyEnd");
        // Set before the question below, so the last crow to land finds the whole flock arrived
        // and fires the script.
        arrived = true;
        cAICrowF* top = Root();
        if (top->AllArrived()) {
            cEntity* second = top->post2.Get();
            CreatureCallScript("CrowF.OnAllCrowsArrived", second ? second->GetName() : "");
        }
        break;
    }
    case 3:
        // Just the root plays the landing sound, so a flock is heard once and not once per crow.
        if (root) {
            const float one = 1.0f;
            CreatureCallScript("SoundUtils.StopObjectSoundLoopByIndex", me, nullptr, &one);
            CreatureCallScript("CrowF.PlaySound", me, "Landing");
        }
        break;
    default:
        break;
    }
    // A landing crow passes false here, so it settles without forcing its sons down.
    if (!subtree)
        return;
    for (cAICrowF* son : {RightCrow(), LeftCrow()})
        if (son) {
            // Sons are created disabled and begin to act with the first state passed to them.
            son->SetEnable(true);
            son->SetSteerState(state, true);
        }
}

// A null name clears the target. State 4 is entered only if the entity exists now; otherwise the
// flock flies to its posts. The name is stored on this crow alone, since sons follow slots in
// those states.
void cAICrowF::SetTargetName(const char* name) {
    std::snprintf(targetName, sizeof(targetName), "%s", name ? name : "");
    SetSteerState(TargetEntity() ? 4 : 1, true);
}

// Writes each goal into the son itself, and only when both sons exist. The offsets match those
// used in CreateSon.
void cAICrowF::UpdateSonSlots() {
    cAICrowF* l = LeftCrow();
    cAICrowF* r = RightCrow();
    if (!l || !r)
        return;
    cEntity* e = GetEntity();
    const V3D p = CreaturePosition(e);
    const float y = CreatureWrapAngle(CreatureYaw(e));
    l->slot = p + Along(y + 0.5f) * 300.0f;
    r->slot = p + Along(y - 0.5f) * 300.0f;
}

// cAICrowFSteerCtrl -------------------------------------------------------------------

cAICrowFSteerCtrl::cAICrowFSteerCtrl(cEntity* entity, cAIComponent* creator)
    : cAICreatureSteerCtrl(entity, creator), scareTimer(CreatureRand01() * 0.5f) {}

void cAICrowFSteerCtrl::Bind() {
    crow = CreatureAIOf<cAICrowF>(GetMovedEntity());
}

// Aims 500 above the post of the current phase; a missing post counts as the world's origin.
V3D cAICrowFSteerCtrl::PostGoal() const {
    cEntity* post = (postPhase == 1 ? crow->post1 : crow->post2).Get();
    return (post ? CreaturePosition(post) : V3D()) + V3D(0.0f, 500.0f, 0.0f);
}

bool cAICrowFSteerCtrl::PerchNode(V3D* at) const {
    cEntity* post = crow->post2.Get();
    if (!post || !post->IsTypeHash(EntityType::Obj))
        return false;
    char node[32];
    // Two digits with a leading zero: index 3 gives "DC_Crow_03".
    std::snprintf(node, sizeof(node), "DC_Crow_%.2i", crow->index);
    return static_cast<cObjEntity*>(post)->GetNodeWorldPosition(node, at);
}

// Without a perch node the goal is the crow's own position, so it comes down where it is.
V3D cAICrowFSteerCtrl::LandingGoal() const {
    cEntity* post = crow->post2.Get();
    V3D goal = CreaturePosition(GetMovedEntity());
    if (post && post->IsTypeHash(EntityType::Obj)) {
        char node[32];
        std::snprintf(node, sizeof(node), "DC_Crow_%.2i", crow->index);
        V3D at;
        if (static_cast<cObjEntity*>(post)->GetNodeWorldPosition(node, &at))
            goal = at;
    }
    return goal;
}

// Sons chase the slot their father wrote into them, except in state 3, where each steers to its
// own perch with the leader's code.
V3D cAICrowFSteerCtrl::ComputeSteering(float step) {
    if (!crow)
        return V3D();
    stateTimer += step;
    maxSpeed = 2000.0f;
    const int state = crow->steerState;
    if (crow->father.Get()) {
        if (state == 3)
            return RootForce(step);
        if (state < 0 || state > 6)
            return V3D();
        mass = 0.4f;
        maxSpeed = 2100.0f;
        const V3D p = CreaturePosition(GetMovedEntity());
        V3D force;
        if (!Within(p, crow->slot, 100.0f))
            force = GetSteeringHelper()->SteerSeek(*this, crow->slot);
        V3D jitter = GetSteeringHelper()->RandomV3DInRange(800.0f);
        // The scatter is kept level so that it cannot change a son's height.
        jitter.y = 0.0f;
        return force + jitter;
    }
    return RootForce(step);
}

// The flock's course: rise (0), fly to the first post (1), circle (2), fly to the second (1),
// circle (2), land (3). States 4 and 5 deal with a named target and 6 is a detour that joins at 1.
// SetSteerState zeroes the timer, so the limits count from entry.
V3D cAICrowFSteerCtrl::RootForce(float step) {
    (void)step;
    const cAISteeringHelper& h = Helper();
    cEntity* e = GetMovedEntity();
    const V3D p = CreaturePosition(e);
    switch (crow->steerState) {
    case 0: {
        maxSpeed = 1500.0f;
        mass = 0.5f;
        V3D force = CreatureDistanceSqXZ(p, crow->risePoint) < 400.0f * 400.0f ? h.SteerFlee(*this, crow->risePoint)
                                                                               : h.SteerSeek(*this, crow->risePoint);
        force = force + h.SteerCircleRightXZ(*this, crow->risePoint);
        if (stateTimer < 0.5f)
            force.y += 300.0f;
        if (stateTimer > 1.0f)
            crow->SetSteerState(1, true);
        return force;
    }
    case 1: {
        maxSpeed = 2000.0f;
        mass = 0.25f;
        const V3D goal = PostGoal();
        V3D force = h.SteerSeek(*this, goal) + h.RandomV3DInRange(1500.0f);
        if (stateTimer < 0.35f)
            force.y += 800.0f;
        // The first post counts as reached within 300; the second, from which the crows land, asks
        // for 100.
        if (Within(p, goal, postPhase == 1 ? 300.0f : 100.0f))
            crow->SetSteerState(2, true);
        return force;
    }
    case 2: {
        maxSpeed = 1500.0f;
        mass = 0.5f;
        const V3D goal = PostGoal();
        const V3D force = h.SteerSeek(*this, goal) + h.SteerCircleLeftXZ(*this, goal) * 1.5f;
        if (stateTimer > 0.5f) {
            // The first circling leads on to the second post, the second one to the landing.
            if (postPhase == 1) {
                postPhase = 2;
                crow->SetSteerState(1, true);
            } else {
                crow->SetSteerState(3, true);
            }
        }
        return force;
    }
    case 3: {
        maxSpeed = 1300.0f;
        mass = 0.5f;
        const V3D goal = LandingGoal();
        const V3D force = h.SteerSeek(*this, goal);
        // The draw comes first, so it is made on each step. Near its perch a crow lands on about
        // one step in four, which staggers the flock.
        if (Rand() % 4 == 0 && Within(p, goal, 80.0f)) {
            // Readies the next flight to begin with the first post again.
            postPhase = 1;
            if (cWalkCharEntity* w = crow->GetWalkChar())
                w->PlaceAt(goal);
            else if (e)
                e->SetPosition(goal);
            crow->SetSteerState(cAICrowF::LANDED, false);
            return V3D();
        }
        return force;
    }
    case 4: {
        maxSpeed = 1500.0f;
        mass = 0.5f;
        cEntity* target = crow->TargetEntity();
        // The name is looked up again on each step, so a target that vanishes sends the flock back
        // to its posts.
        if (!target) {
            crow->SetSteerState(1, true);
            return V3D();
        }
        if (stateTimer > 2.0f) {
            crow->SetSteerState(5, true);
            return V3D();
        }
        const V3D t = CreaturePosition(target);
        const V3D goal = t + V3D(0.0f, 200.0f, 0.0f);
        V3D force = h.SteerSeek(*this, goal);
        if (Within(p, t, 600.0f))
            force = force + ((Rand() & 1) ? h.SteerCircleLeftXZ(*this, goal) : h.SteerCircleLeft(*this, goal));
        if (Within(p, t, 250.0f))
            force = force + h.RandomV3DInRange(1000.0f);
        return force;
    }
    case 5: {
        maxSpeed = 1500.0f;
        mass = 0.5f;
        cEntity* target = crow->TargetEntity();
        if (!target) {
            crow->SetSteerState(1, true);
            return V3D();
        }
        if (stateTimer > 10.0f) {
            // Entering the same state again just restarts the timer, so the left turn of the first
            // second comes back about every 10 seconds.
            crow->SetSteerState(5, true);
            return V3D();
        }
        const V3D t = CreaturePosition(target);
        const V3D goal = t + V3D(0.0f, 8000.0f, 0.0f);
        V3D force = Within(p, t, 1000.0f) ? h.SteerFleeXZ(*this, goal) : h.SteerSeek(*this, goal);
        force = force + (stateTimer < 1.0f ? h.SteerCircleLeftXZ(*this, goal) : h.SteerCircleRightXZ(*this, goal));
        return force;
    }
    case 6: {
        maxSpeed = 2000.0f;
        mass = 0.25f;
        const V3D force = h.SteerSeek(*this, crow->specialPoint) + h.RandomV3DInRange(1500.0f);
        if (Within(p, crow->specialPoint, 100.0f))
            crow->SetSteerState(1, true);
        return force;
    }
    default:
        return V3D();
    }
}

// A landed crow is pinned to its perch and watches for others; otherwise the sons' goals are
// refreshed and the crow is moved.
void cAICrowFSteerCtrl::ApplyVelocity(float step) {
    cEntity* e = GetMovedEntity();
    if (!crow || !e)
        return;
    if (crow->steerState == cAICrowF::LANDED) {
        velocity = V3D();
        if (e->IsTypeHash(EntityType::Obj))
            static_cast<cObjEntity*>(e)->SetVelocity(velocity);
        const float yaw = CreatureYaw(e);
        // Keeps the heading but levels pitch and roll left over from the flight.
        CreatureSetAngles(e, V3D(0.0f, yaw, 0.0f));
        // Without a perch node the crow stays where it landed instead of rising 30 a step.
        V3D node;
        // Repeated on each step, so a sitting crow follows a post that moves.
        if (PerchNode(&node))
            e->SetPosition(node + V3D(0.0f, 30.0f, 0.0f));
        ScareCheck(step);
        return;
    }
    crow->UpdateSonSlots();
    CreatureUpdateMotion(this, true);
}

// Twice a second, plays a scare action if a flying crow of this kind is within the configured
// distance. The constructor starts the timer at random, so crows do not all check on the same
// step.
void cAICrowFSteerCtrl::ScareCheck(float step) {
    scareTimer += step;
    if (scareTimer < 0.5f)
        return;
    scareTimer = 0.0f;
    // Stays zero when the parameters are absent, which turns the check off.
    float d = 0.0f;
    if (cAIBehavParamManager::Exists()) {
        const cAIBehavParamManager* params = cAIBehavParamManager::GetInstance();
        if (params->GetBehavParamContainer("CrowF"))
            d = params->GetFloat("CrowF", "ScareOtherCrowsDist");
    }
    if (d <= 0.0f || !cAITeamList::Exists())
        return;
    cAIEntityList flyers;
    cAITeamList::GetInstance()->GetMembersByBehaviour("ENEMIES", "CrowF", &flyers, true);
    cEntity* e = GetMovedEntity();
    const V3D p = CreaturePosition(e);
    for (cAI* ai : flyers.ais) {
        const cAICrowF* other = dynamic_cast<const cAICrowF*>(ai);
        cEntity* oe = ai ? ai->GetEntity() : nullptr;
        // Crows that sit or are landing frighten nobody. This also rules out the crow itself, as
        // it is landed when it gets here.
        if (!other || !oe || oe->IsQueuedForDeletion() || other->steerState == cAICrowF::LANDED ||
            other->steerState == 3)
            continue;
        if (!Within(CreaturePosition(oe), p, d))
            continue;
        const char* action = crow->GetChannel0Action();
        // A scare already playing is not started over.
        if (!action || !std::strstr(action, "Scare"))
            PlayVariant(crow, "Scare");
        // One crow in range is enough, so the rest of the list is skipped.
        return;
    }
}
