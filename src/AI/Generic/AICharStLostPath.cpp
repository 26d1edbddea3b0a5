/*
 * Brings a character that has left its navigation graph back to a place where paths work again.
 * Both states delegate the walking to a go-to child obtained through RequestGoTo, and watch the
 * graph on timers while it moves. The plain state heads for a fixed position under a time limit;
 * the chasing one either waits for a connection or keeps re-aiming its child at the target. An
 * ending is recorded as a status and also sent to the parent, whether it came from the state's own
 * checks or from a child event.
 */
#include "AI/Generic/AICharStGoTo.h"

#include "AI/Generic/AIChar.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/NodesWorld.h"
#include "AI/Generic/NodesWorld2D.h"
#include "character/WalkChar/WalkCharControl.h"

#include <cstring>

namespace {

// Compared with GetTimeInState. Exactly 15 still runs; anything above it fails the state.
const float kLostPathLimit = 15.0f;

// A null entity gives a default-constructed point, so callers that care must test the entity
// first.
V3D PositionOf(const cEntity* e) {
    V3D p;
    if (e)
        e->GetPosition(&p);
    return p;
}

bool ChildIs(cAIComponent* child, const char* desc) {
    return child && child->IsThisYourDesc(&desc);
}

// Besides the go-to name, this accepts the general names of its bases. A request for just a "MOV
// STATE" is therefore also answered with a go-to.
bool IsGoToDesc(const char** desc) {
    return desc && *desc &&
           (AIDescEquals(*desc, "GO TO CHAR STATE") || AIDescEquals(*desc, "MOV STATE") ||
            AIDescEquals(*desc, "STATE") || AIDescEquals(*desc, "AI COMPONENT"));
}

// Asks the parent chain first, then the state's own factory.
cAIComponent* RequestGoTo(cAIComponent* self, stGoToParams* params) {
    const char* d = "GO TO CHAR STATE";
    cAIComponent* made = self->RequestComponent(&d, params);
    if (!made) {
        // RequestComponent was given the address of d and could have changed it, so the name is
        // set again before the fallback.
        d = "GO TO CHAR STATE";
        made = self->CreateComponent(&d, params);
    }
    return made;
}

// Adjacent visible graph points around the position, asked with 2 then 3.
bool GraphPointsAround(bool flying, const V3D& point, const PathQueryParams& params) {
    // The second query runs only if the first finds nothing. Without a graph instance the answer
    // is false, so the character still counts as lost.
    if (flying) {
        CNodesWorld* graph = CNodesWorld::GetInstance();
        return graph && (graph->HasPathPoints(point, params, 2) || graph->HasPathPoints(point, params, 3));
    }
    CNodesWorld2D* graph = CNodesWorld2D::GetInstance();
    return graph && (graph->HasPathPoints(point, params, 2) || graph->HasPathPoints(point, params, 3));
}

} // namespace

// Lost path.

cAICharStLostPath::cAICharStLostPath(cEntity* entity, cAIComponent* creator, const stLostPathParams& params)
    : cAICharStMov(entity, creator), m_ownerEntity(entity), m_params(params), m_graphCheck(0.2f) {
    stGoToParams go;
    go.Set(params.vLastValidPos, params.fSpeed, true, true, -1.0f);
    // When RequestGoTo falls back to CreateComponent during construction, the call resolves to
    // this class's version, never to an override in a derived class. If no child is made, the
    // graph check and the time limit can still end the state.
    if (cAIComponent* child = RequestGoTo(this, &go))
        AddLastSubComp(child);
}

bool cAICharStLostPath::PeriodicTick() {
    bool stop = false;
    if (!MovementTick(&stop) || stop)
        return false;
    // Tested before the graph, so a character past the limit fails even if graph points have just
    // come into view.
    if (GetTimeInState() > kLostPathLimit) {
        SetStatus(AI_STATUS_FAILED);
        SendEventToParent(EVENT_FAILED);
        return true;
    }
    // The timer comes first in the condition so that the graph is searched only when it fires.
    // Without an AI the step is 0.
    if (m_graphCheck.Tick(m_ai ? m_ai->GetStep() : 0.0f) &&
        GraphPointsAround(FlyingChar(), Position(), DescribeBody())) {
        SendEventToParent(EVENT_COMPLETED);
        SetStatus(AI_STATUS_TERMINATE);
    }
    return true;
}

bool cAICharStLostPath::OnChildEvent(int event, cAIComponent* child) {
    if (!ChildIs(child, "GO TO CHAR STATE"))
        return false;
    // Reaching the last valid position counts as success by itself, even if the graph check has
    // not yet found points there.
    if (event == EVENT_COMPLETED) {
        SetStatus(AI_STATUS_TERMINATE);
        ForwardChildEvent(event, child, event);
        return true;
    }
    if (event == EVENT_FAILED) {
        SetStatus(AI_STATUS_FAILED);
        ForwardChildEvent(event, child, event);
        return true;
    }
    return false;
}

cAIComponent* cAICharStLostPath::CreateComponent(const char** desc, void* parameters) {
    if (parameters && IsGoToDesc(desc))
        return new cAICharStGoTo(GetEntity(), this, *static_cast<stGoToParams*>(parameters));
    return nullptr;
}

// Lost path while chasing.

cAICharStLostPathChase::cAICharStLostPathChase(cEntity* entity, cAIComponent* creator,
                                               const stLostPathChaseParams& params)
    : cAICharStMov(entity, creator), m_ownerEntity(entity), m_params(params),
      m_ownAI(entity ? entity->GetAIChar() : nullptr), m_child(nullptr), m_modeOne(0.5f), m_modeZero(0.5f),
      m_directCheck(0.2f) {
    // Without a target the reference stays empty, and OnActivate will then return false.
    if (params.pTarget)
        LinkEntityRefByName(&m_target, params.pTarget->GetName());
}

bool cAICharStLostPathChase::AccessString(const char* name, const char** value, bool set) {
    if (name && !std::strcmp(name, "ObjectiveDin")) {
        // The objective's name can be read but not written through this interface.
        if (set)
            return false;
        *value = m_target.GetName();
        return true;
    }
    return cAICharStMov::AccessString(name, value, set);
}

// Stopping the controls matters as much as removing the child: otherwise its last walk command
// would stay in force with nothing steering.
void cAICharStLostPathChase::DropChild() {
    if (m_child)
        RemoveSubComp(m_child);
    m_child = nullptr;
    StopControls();
}

bool cAICharStLostPathChase::OnActivate() {
    if (!m_target.Get() || !cAICharStMov::OnActivate())
        return false;
    // Removes a child left over from an earlier activation.
    DropChild();
    return true;
}

bool cAICharStLostPathChase::PeriodicTick() {
    bool stop = false;
    if (!MovementTick(&stop) || stop)
        return false;
    // Checked before RecoverStep so that a vanished target is reported as such, not handled as one
    // out of reach.
    if (IsEntityGone(m_target.Get())) {
        SetStatus(AI_STATUS_TERMINATE);
        SendEventToParent(EVENT_OBJECTIVE_DIED);
        return true;
    }
    RecoverStep();
    return true;
}

// A passable segment to the target is enough. Only when that fails, and pointQueries allows it,
// are graph points sought around queryPoint, which plays no part in the first test.
bool cAICharStLostPathChase::ConnectionTest(const V3D& queryPoint, bool pointQueries) {
    const bool flying = FlyingChar();
    const PathQueryParams params = DescribeBody();
    const V3D from = Position(), to = PositionOf(m_target.Get());
    const bool passable =
        flying ? CNodesWorld::IsPassable(from, to, params) : CNodesWorld2D::IsPassable(from, to, params);
    if (passable)
        return true;
    return pointQueries && GraphPointsAround(flying, queryPoint, params);
}

void cAICharStLostPathChase::RecoverStep() {
    const float step = m_ai ? m_ai->GetStep() : 0.0f;
    cEntity* target = m_target.Get();
    if (!target)
        return;
    // The sequence deletes a child that ended: never keep a stale one.
    if (m_child && FindSubComponent("GO TO CHAR STATE", true, 15) != m_child)
        m_child = nullptr;
    const V3D targetPos = PositionOf(target);
    if (m_params.iRecoverMode == 1) {
        if (m_modeOne.Tick(step) && ConnectionTest(targetPos, true)) {
            SetStatus(AI_STATUS_TERMINATE);
            SendEventToParent(EVENT_COMPLETED);
        }
        return;
    }
    // Completion is tested here only while a child is walking. Flying characters need a passable
    // segment to the target; walking ones may also finish by finding graph points around
    // themselves.
    if (m_child && m_modeZero.Tick(step)) {
        const bool flying = FlyingChar();
        if (ConnectionTest(Position(), !flying)) {
            SetStatus(AI_STATUS_TERMINATE);
            SendEventToParent(EVENT_COMPLETED);
            return;
        }
    }
    if (!m_directCheck.Tick(step))
        return;
    if (CanReachDirect(Position(), targetPos)) {
        stGoToParams go;
        go.Set(targetPos, m_params.fSpeed, false, true, -1.0f);
        if (m_child) {
            // Re-aims the running child, so the movement is not restarted at each check.
            m_child->SetParams(go);
        } else if (cAIComponent* made = RequestGoTo(this, &go)) {
            const char* d = "GO TO CHAR STATE";
            // The parent chain may have supplied the component, so its type is confirmed before
            // the cast. One that is of the wrong type or is refused by the tree has no owner and
            // is deleted here.
            if (made->IsThisYourDesc(&d) && AddLastSubComp(made))
                m_child = static_cast<cAICharStGoTo*>(made);
            else
                delete made;
        }
    } else {
        DropChild();
    }
}

bool cAICharStLostPathChase::OnChildEvent(int event, cAIComponent* child) {
    if (ChildIs(child, "GO TO CHAR STATE")) {
        // Either ending of the go-to reaches the parent as EVENT_COMPLETED, so it has one success
        // event to handle.
        if (event == EVENT_COMPLETED || event == EVENT_OBJECTIVE_REACHED) {
            SetStatus(AI_STATUS_TERMINATE);
            ForwardChildEvent(event, child, EVENT_COMPLETED);
            return true;
        }
        if (event == EVENT_FAILED) {
            SetStatus(AI_STATUS_FAILED);
            ForwardChildEvent(event, child, event);
            return true;
        }
        return false;
    }
    if (ChildIs(child, "LOST PATH CHASE CHAR STATE") && event == EVENT_COMPLETED) {
        SetStatus(AI_STATUS_TERMINATE);
        ForwardChildEvent(event, child, event);
        return true;
    }
    return false;
}

cAIComponent* cAICharStLostPathChase::CreateComponent(const char** desc, void* parameters) {
    if (parameters && IsGoToDesc(desc))
        return new cAICharStGoTo(GetEntity(), this, *static_cast<stGoToParams*>(parameters));
    return nullptr;
}
