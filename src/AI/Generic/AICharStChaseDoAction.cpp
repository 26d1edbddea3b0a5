/*
 * Builds a chase child and a do-action child from one parameter record and runs them under a
 * single movement state. The constructor creates both, and activation is refused unless both and
 * the target are there. On a tick that is not stopped, the parent reads back what the children
 * hold and derives the chase's direct distance from it. A record change goes to the action first
 * and then to the chase, with a rollback if the second refuses. Child events come back through
 * OnChildEvent, which turns a chase failure or the target's death into this state's own end.
 */
#include "AI/Generic/AICharStChaseDoAction.h"

#include "AI/Generic/AIObject/AIObject.h"

#include <algorithm>
#include <cstring>

namespace {

bool ChildIs(cAIComponent* child, const char* desc) {
    return child && child->IsThisYourDesc(&desc);
}

// Asks the parent chain first, then the state's own factory; a component
// that does not answer the description is not taken.
cAIComponent* RequestChild(cAIComponent* self, const char* desc, void* params) {
    // The callee gets the address of the pointer and may change it, so each request starts again
    // from the original description.
    const char* d = desc;
    cAIComponent* made = self->RequestComponent(&d, params);
    if (!made) {
        d = desc;
        made = self->CreateComponent(&d, params);
    }
    // The constructor casts the result with static_cast, so this check is what ties the object to
    // the expected class.
    if (made && !ChildIs(made, desc)) {
        delete made;
        return nullptr;
    }
    return made;
}

// A null name counts as empty, so strcasecmp gets no null pointer and an unset name equals "".
// "Walk" equals "WALK".
bool SameName(const CName& a, const CName& b) {
    return !strcasecmp(a.c_str() ? a.c_str() : "", b.c_str() ? b.c_str() : "");
}

} // namespace

// The action distances come before the chase distances and each minimum before its maximum, unlike
// the fields. Most arguments are plain floats, so a swapped pair compiles silently. Nothing is
// validated here.
void stChaseDoActionParams::Set(cEntity* target, float actMinDist, float actMaxDist, float minDist, float maxDist,
                                float speed, float turnSpeed, const char* action, bool actionStopped, float actAngle,
                                int mode, const char* actionEndLoop, bool checkWay, float actMinVert,
                                float actMaxVert) {
    pTarget = target;
    fActMinDist = actMinDist;
    fActMaxDist = actMaxDist;
    fMinDist = minDist;
    fMaxDist = maxDist;
    fSpeed = speed;
    fTurnSpeed = turnSpeed;
    sAction = action;
    bActionStopped = actionStopped;
    fActAngle = actAngle;
    iMode = mode;
    sActionEndLoop = actionEndLoop;
    bCheckWay = checkWay ? 1 : 0;
    fActMinVert = actMinVert;
    fActMaxVert = actMaxVert;
}

bool stChaseDoActionParams::operator==(const stChaseDoActionParams& o) const {
    return fMaxDist == o.fMaxDist && fMinDist == o.fMinDist && fSpeed == o.fSpeed && fTurnSpeed == o.fTurnSpeed &&
           pTarget == o.pTarget && fActMinDist == o.fActMinDist && fActMaxDist == o.fActMaxDist &&
           fActMinVert == o.fActMinVert && fActMaxVert == o.fActMaxVert && SameName(sAction, o.sAction) &&
           SameName(sActionEndLoop, o.sActionEndLoop) && bActionStopped == o.bActionStopped && iMode == o.iMode &&
           fActAngle == o.fActAngle && bCheckWay == o.bCheckWay;
}

// Equal bounds pass: 2 and 2 is a valid band, 3 and 2 is not. SetParams relies on the target test
// when it dereferences pTarget.
bool stChaseDoActionParams::IsValid() const {
    return pTarget && fMaxDist >= 0.0f && fMaxDist >= fMinDist && fMinDist >= 0.0f && fSpeed >= 0.0f &&
           fTurnSpeed >= 0.0f && fActMinDist >= 0.0f && fActMaxDist >= 0.0f && fActMaxDist >= fActMinDist &&
           fActMinVert >= 0.0f && fActMaxVert >= 0.0f && fActMaxVert >= fActMinVert && iMode >= 0 && iMode <= 4 &&
           fActAngle >= 0.0f;
}

stChaseParams stChaseDoActionParams::ChasePart() const {
    stChaseParams p;
    p.Set(pTarget, fMinDist, fMaxDist, fSpeed, fTurnSpeed, bCheckWay != 0);
    return p;
}

// Takes the action distances, not the chase band or the speeds. The target and the way check go
// into both halves.
stDoActionParams stChaseDoActionParams::DoActionPart() const {
    stDoActionParams p;
    p.Set(pTarget, fActMinDist, fActMaxDist, sAction.c_str(), bActionStopped, fActAngle, iMode, sActionEndLoop.c_str(),
          bCheckWay != 0, fActMinVert, fActMaxVert);
    return p;
}

// The children are made here and not on activation. A child that cannot be made or added leaves
// its pointer null, which OnActivate turns into a refusal. The methods below ask m_target for the
// current target, not the raw pointer in m_params.
cAICharStChaseDoActionEnt::cAICharStChaseDoActionEnt(cEntity* entity, cAIComponent* creator,
                                                     const stChaseDoActionParams& params)
    : cAICharStMov(entity, creator), m_params(params), m_ownAI(entity ? entity->GetAIChar() : nullptr),
      m_chase(nullptr), m_doAction(nullptr) {
    if (params.pTarget)
        params.pTarget->AttachRef(&m_target);
    stChaseParams chase = params.ChasePart();
    if (cAIComponent* made = RequestChild(this, "CHASE CHAR STATE", &chase)) {
        // If the tree refuses the child, ownership stays here and it has to be deleted.
        if (AddLastSubComp(made))
            m_chase = static_cast<cAICharStChase*>(made);
        else
            delete made;
    }
    stDoActionParams act = params.DoActionPart();
    if (cAIComponent* made = RequestChild(this, "DO ACTION ENT CHAR", &act)) {
        if (AddLastSubComp(made))
            m_doAction = static_cast<cAICharDoActionEnt*>(made);
        else
            delete made;
    }
}

cAICharStChaseDoActionEnt::~cAICharStChaseDoActionEnt() {
    m_target.Reset();
}

// The tree deletes a child that ended: never use a stale pointer.
cAICharStChase* cAICharStChaseDoActionEnt::GetChase() {
    // The cached pointer is compared, not dereferenced, so the test works even after the child was
    // deleted. Once cleared it stays null, because the constructor alone sets it.
    if (m_chase && FindSubComponent("CHASE CHAR STATE", true, 15) != m_chase)
        m_chase = nullptr;
    return m_chase;
}

cAICharDoActionEnt* cAICharStChaseDoActionEnt::GetDoAction() {
    if (m_doAction && FindSubComponent("DO ACTION ENT CHAR", true, 15) != m_doAction)
        m_doAction = nullptr;
    return m_doAction;
}

bool cAICharStChaseDoActionEnt::AccessString(const char* name, const char** value, bool set) {
    if (name && !std::strcmp(name, "ObjectiveDin")) {
        // The target's name is read-only: a set request ends here and does not reach the base
        // class.
        if (set)
            return false;
        *value = m_target.GetName();
        return true;
    }
    return cAICharStMov::AccessString(name, value, set);
}

cAIComponent* cAICharStChaseDoActionEnt::CreateComponent(const char** desc, void* parameters) {
    if (!parameters || !desc || !*desc)
        return nullptr;
    const char* d = *desc;
    // The description decides how the untyped parameters are cast, so the caller must pass the
    // matching record. The general names also yield a chase and therefore need stChaseParams.
    if (AIDescEquals(d, "CHASE CHAR STATE") || AIDescEquals(d, "MOV STATE") || AIDescEquals(d, "STATE") ||
        AIDescEquals(d, "AI COMPONENT"))
        return new cAICharStChase(GetEntity(), this, *static_cast<stChaseParams*>(parameters));
    if (AIDescEquals(d, "DO ACTION ENT CHAR"))
        return new cAICharDoActionEnt(GetEntity(), this, *static_cast<stDoActionParams*>(parameters));
    return nullptr;
}

bool cAICharStChaseDoActionEnt::OnActivate() {
    if (!m_target.Get() || !GetChase() || !GetDoAction())
        return false;
    return cAICharStMov::OnActivate();
}

bool cAICharStChaseDoActionEnt::PeriodicTick() {
    bool stop = false;
    if (!MovementTick(&stop) || stop)
        return false;
    UpdateDirectDist();
    return true;
}

void cAICharStChaseDoActionEnt::UpdateDirectDist() {
    cAICharStChase* chase = GetChase();
    cAICharDoActionEnt* act = GetDoAction();
    if (!chase || !act)
        return;
    // Both records are read from the children and not from m_params, so the result follows what
    // they hold at this moment.
    stDoActionParams a;
    act->GetParams(&a);
    stChaseParams c;
    chase->GetParams(&c);
    // With a chase maximum of 3 and an action maximum of 5 the direct distance is 5, or 3 when
    // bActionStopped is set. It does not fall below the chase maximum.
    chase->SetDirectDist(a.bActionStopped ? c.fMaxDist : std::max(c.fMaxDist, a.fMaxDist));
}

bool cAICharStChaseDoActionEnt::SetParams(const stChaseDoActionParams& params) {
    if (!params.IsValid())
        return false;
    cAICharStChase* chase = GetChase();
    cAICharDoActionEnt* act = GetDoAction();
    if (!chase || !act)
        return false;
    // Kept for the rollback: if the chase refuses its half, the action gets its old record back,
    // and m_params and m_target are still untouched.
    stDoActionParams saved;
    act->GetParams(&saved);
    if (!act->SetParams(params.DoActionPart()))
        return false;
    if (!chase->SetParams(params.ChasePart())) {
        act->SetParams(saved);
        return false;
    }
    const bool retarget = params.pTarget != m_target.Get();
    m_params = params;
    if (retarget) {
        m_target.Reset();
        params.pTarget->AttachRef(&m_target);
    }
    return true;
}

void cAICharStChaseDoActionEnt::GetParams(stChaseDoActionParams* out) const {
    if (out)
        *out = m_params;
}

void cAICharStChaseDoActionEnt::SetActionName(const char* name) {
    // Stored before the child is looked up, so GetParams reports the new name even when the action
    // child is gone.
    m_params.sAction = name;
    cAICharDoActionEnt* act = GetDoAction();
    if (!act)
        return;
    act->ChangeAction(name);
}

bool cAICharStChaseDoActionEnt::OnChildEvent(int event, cAIComponent* child) {
    // The status is set before the event is forwarded, so the parent already finds this state
    // ended. From the action child, the target's death alone is handled.
    if (ChildIs(child, "CHASE CHAR STATE")) {
        if (event == EVENT_FAILED) {
            SetStatus(AI_STATUS_FAILED);
            ForwardChildEvent(event, child, event);
            return true;
        }
        if (event == EVENT_OBJECTIVE_DIED) {
            SetStatus(AI_STATUS_TERMINATE);
            ForwardChildEvent(event, child, event);
            return true;
        }
        return false;
    }
    if (ChildIs(child, "DO ACTION ENT CHAR") && event == EVENT_OBJECTIVE_DIED) {
        SetStatus(AI_STATUS_TERMINATE);
        ForwardChildEvent(event, child, event);
        return true;
    }
    return false;
}
