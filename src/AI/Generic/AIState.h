// AI states and the state controller.
//
// A state is the one running behaviour of an AI character (walk to a point,
// chase, stand still ...), the only sub-component of its state controller.
// The controller replaces its state on request; a request made while the
// controller or the root of its tree is updating waits until the end of the
// controller's pass (the last request wins), because the running state may
// be the caller. A controller left without a state tells its parent with
// EVENT_NO_STATE at the end of every pass and installs the answer at once.
#pragma once

#include "AI/Generic/AIComponent.h"
#include "AI/Generic/AIObject/AIObject.h"

// ShowStAI (integer, default 0): states are drawn above their entities.
int& ShowStAIValue();
// States drawn for the current AI this frame; the AI base resets it.
int& AIStateDrawCounter();

// A state is also what the world asks of the AI's running state: its is-a
// test is the description test, its target the state's own.
class cAIState : public cAIComponent, public cAIStateView {
public:
    cAIState(cEntity* owner, cAIComponent* creator);

    const char* GetDesc() const override { return "STATE"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "STATE")) || cAIComponent::IsThisYourDesc(desc);
    }
    bool OnActivate() override;
    void OnTerminate() override;
    bool PeriodicTick() override;
    void DebugDraw() override;

    const char* GetStateName() const override { return GetDesc(); }
    bool IsA(const char* stateName) const override {
        return stateName && const_cast<cAIState*>(this)->IsThisYourDesc(&stateName);
    }

    float GetTimeInState() const { return m_timeInState; }
    bool m_oneShot; // free for a state's own use

private:
    void LogState(const char* word);
    float m_timeInState;
};

class cAIStateController : public cAIComponent {
public:
    cAIStateController(cEntity* owner, cAIComponent* creator);
    ~cAIStateController() override;

    const char* GetDesc() const override { return "STATE CONTROLLER"; }
    bool IsThisYourDesc(const char** desc) override {
        return (desc && AIDescEquals(*desc, "STATE CONTROLLER")) || cAIComponent::IsThisYourDesc(desc);
    }
    bool OnChildEvent(int event, cAIComponent* child) override;
    bool OnActivate() override { return true; }
    void OnTerminate() override;
    bool PeriodicTick() override { return ApplyPendingState(); }
    bool OnUpdateLimit() override { return ApplyPendingState(); }
    void DebugDraw() override;

    // Takes the state and publishes it as the AI object's current state.
    // False (the state stays with the caller) when the entity has no AI object.
    bool ChangeState(cAIComponent* state);
    bool ApplyPendingState();

    cAIComponent* GetState() const;
    cAIComponent* GetPendingState() const { return m_pending; }
    int GetChangeCount() const { return m_changeCount; }

private:
    bool MustDefer() const;
    void Install(cAIComponent* state);

    cAIComponent* m_pending;
    cAIComponent* m_pendingPartner; // every request passes none
    int m_changeCount;
};
