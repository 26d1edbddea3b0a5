/*
 * A state logs its start and end and adds up its running time, while the controller swaps one
 * state for another. A request enters through ChangeState and is either installed at once or
 * parked in m_pending. ApplyPendingState, run from the controller's periodic tick and its update
 * limit, installs what is parked. The controller owns the parked state until it is installed and
 * deletes it if it is replaced, or if the controller terminates or is destroyed first.
 */
#include "AI/Generic/AIState.h"

#include "AI/Generic/AIObject/AIObject.h"
#include "Engine3d/Engine/Font2D.h"
#include "Entities/Entity.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <ctime>
#include <strings.h>

namespace {

int g_showStAI = 0;
cIGvar ShowStAIGvar("ShowStAI", &g_showStAI, GV_COMMAND, "0 = No Show, 1 = Show states AI");

} // namespace

int& ShowStAIValue() {
    return g_showStAI;
}

int& AIStateDrawCounter() {
    static int counter = 0;
    return counter;
}

// States.

cAIState::cAIState(cEntity* owner, cAIComponent* creator)
    : cAIComponent(owner, creator), m_oneShot(true), m_timeInState(0.0f) {}

void cAIState::LogState(const char* word) {
    if (!IsDebugChannelOn(DEBUG_CH_AI_TRACE))
        return;
    char clock[16] = "";
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    std::strftime(clock, sizeof(clock), "%H:%M:%S", &parts);
    AITrace("[%s] (%s) STATE: %s - %s\n", clock, EntityName(), GetDesc(), word);
}

bool cAIState::OnActivate() {
    LogState("ACTIVATED");
    // Restarted here so that a state activated again counts from zero.
    m_timeInState = 0.0f;
    return true;
}

void cAIState::OnTerminate() {
    LogState("TERMINATED");
}

bool cAIState::PeriodicTick() {
    // Without an AI object there is no step to add, and the time stands still.
    if (cAIObject* ai = GetAIObject())
        m_timeInState += ai->GetStep();
    return cAIComponent::PeriodicTick();
}

void cAIState::DebugDraw() {
    int& counter = AIStateDrawCounter();
    CFont2D* font = GetDebugFontStyle();
    if (g_showStAI != 0 && font && GetEntity()) {
        V3D at;
        GetEntity()->GetPosition(&at);
        if (counter == 0) {
            font->colour = 0x00FF00;
            font->Printf3D(at + V3D(0.0f, 50.0f, 0.0f), 3, "%s", EntityName());
        }
        font->colour = IsEnabled() ? 0xFFFFFFu : 0xFF0000u;
        // Each state is written 25 units below the one before: the third, with counter 2, sits 50
        // units under the entity's position.
        font->Printf3D(at - V3D(0.0f, 25.0f * float(counter), 0.0f), 3, "%s", GetDesc());
    }
    // Counted even when nothing was drawn, so the count does not depend on the ShowStAI setting.
    ++counter;
    cAIComponent::DebugDraw();
}

// The controller.

cAIStateController::cAIStateController(cEntity* owner, cAIComponent* creator)
    : cAIComponent(owner, creator), m_pending(nullptr), m_pendingPartner(nullptr), m_changeCount(0) {}

cAIStateController::~cAIStateController() {
    delete m_pending;
    m_pending = nullptr;
}

cAIComponent* cAIStateController::GetState() const {
    cAIComponent* self = const_cast<cAIStateController*>(this);
    return HasSubComponents() ? self->FindSubComponent("AI COMPONENT", true, 15) : nullptr;
}

// Replacing a state removes the running one from the tree, so it has to wait while this
// controller, the AI object's tree or the root above is in the middle of an update.
bool cAIStateController::MustDefer() const {
    if (IsUpdating())
        return true;
    if (cAIObject* ai = GetAIObject())
        if (ai->IsTreeUpdating())
            return true;
    // The root of our own tree, in case the entity's AI object was replaced meanwhile.
    const cAIComponent* root = this;
    while (root->GetParent())
        root = root->GetParent();
    return root->IsUpdating();
}

void cAIStateController::Install(cAIComponent* state) {
    ++m_changeCount;
    // The old state goes before the new one is added, which keeps a single sub-component under the
    // controller.
    RemoveAllSubComponents();
    AddLastSubComp(state);
    if (cAIObject* ai = GetAIObject())
        ai->SetCurrentState(dynamic_cast<cAIStateView*>(state));
}

bool cAIStateController::ChangeState(cAIComponent* state) {
    if (!HasAIObject())
        return false;
    if (MustDefer()) {
        // A second request replaces the parked one, which is deleted; the test keeps a repeated
        // request for the same state from deleting it.
        if (m_pending != state)
            delete m_pending;
        m_pending = state;
        m_pendingPartner = nullptr;
        return true;
    }
    Install(state);
    return true;
}

bool cAIStateController::ApplyPendingState() {
    if (!m_pending) {
        if (HasSubComponents())
            return true;
        // The parent may answer with ChangeState during this call. As the controller is updating,
        // the answer lands in m_pending and the loop below installs it in the same pass.
        SendEventToParent(EVENT_NO_STATE);
    }
    // Taken out of the slot first: a request made while installing is the next one.
    while (cAIComponent* state = m_pending) {
        m_pending = nullptr;
        Install(state);
    }
    return true;
}

bool cAIStateController::OnChildEvent(int event, cAIComponent* child) {
    cAIComponent* parent = GetParent();
    return parent ? parent->OnChildEvent(event, child) : false;
}

void cAIStateController::OnTerminate() {
    // Cleared as well as deleted, because the destructor deletes the slot again.
    delete m_pending;
    m_pending = nullptr;
}

void cAIStateController::DebugDraw() {
    CFont2D* font = GetDebugFontStyle();
    if (font && GetEntity() && !strcasecmp(EntityName(), ShowCompEntAIName()))
        font->PrintfColor2(300.0f, 0.0f, 0xFFFF00u, "N\xBA Change States: %d", m_changeCount);
    cAIComponent::DebugDraw();
}
