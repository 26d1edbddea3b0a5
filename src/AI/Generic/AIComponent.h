// cAIComponent: a node of an AI tree.
//
// An AI object attached to an entity is the root of its tree; states, the
// state controller and the controls below it are nodes. A node holds its
// sub-components in a lazily made set of sequences: only the first member
// of a sequence runs, and each AddLastSubComp starts a sequence of its own,
// so siblings run side by side. The update pass activates a node on its
// first pass after a reset, updates its sub-components, removes those that
// ended and runs its own hooks (PreUpdate, PeriodicTick, PostUpdate) only on
// its allowed number of full passes; later passes of the same step run
// OnUpdateLimit. Type tests compare upper-case description texts exactly,
// each class answering for its own and asking its parent class. Children
// report to their parents with events.
//
// The trace and misuse lines go to the AI trace channel, which is silent
// unless switched on.
#pragma once

#include "Global/Array/RntList.h"
#include "Global/Script/BaseScriptType.h"

#include <cstdint>

class cEntity;
class cAIObject;
class ISchedFunctor;
class cAIComponent;
class cAISetComponents;
class cAIListDependentComp;

// The running member of one sequence, as the passes see it.
struct sAIHead {
    cAIComponent* component;
    cAIListDependentComp* sequence;
};

enum {
    AI_STATUS_ACTIVE = 1,
    AI_STATUS_IDLE = 2,
    AI_STATUS_TERMINATE = 4,
    AI_STATUS_FAILED = 8,
};

enum {
    EVENT_NULL = 0,
    EVENT_COMPLETED = 1,
    EVENT_FAILED = 2,
    EVENT_OBJECTIVE_REACHED = 3,
    EVENT_STOPPED = 4,
    EVENT_OBJECTIVE_NOT_FOUND = 5,
    EVENT_LOST_AGENT = 6,
    EVENT_PROBLEM_MOV = 7,
    EVENT_OBJECTIVE_DIED = 8,
    EVENT_SOUND = 9,
    EVENT_VIEW_TARGET = 10,
    EVENT_NO_VIEW_TARGET = 11,
    EVENT_NO_STATE = 12, // from a state controller that has no state
};

// The text of an event ("EVENTO SIN DESCRIPCION" for one without its own).
const char* GetAIEventName(int event);
// Exact, case-sensitive equality of two texts (null equals nothing).
bool AIDescEquals(const char* a, const char* b);
// Writes one line to the AI trace channel.
void AITrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Binds one component into one sequence; owns the component.
class cAIContainerComponent : public cBaseScriptType {
public:
    cAIContainerComponent(cAIListDependentComp* sequence, cAIComponent* component);
    ~cAIContainerComponent() override;
    cAIListDependentComp* GetSequence() const { return m_sequence; }
    cAIComponent* GetComponent() const { return m_component; }
    // The component's Update, then the owner's OnSubComponentUpdated.
    bool Update();

private:
    cAIListDependentComp* m_sequence;
    cAIComponent* m_component;
};

// A sequence: only its first member runs; when it ends, the next one does.
class cAIListDependentComp : public cBaseScriptType {
public:
    explicit cAIListDependentComp(cAISetComponents* set) : m_set(set), m_cursor(nullptr), m_head(nullptr) {}
    ~cAIListDependentComp() override;
    cAISetComponents* GetSet() const { return m_set; }
    // Without a member the component goes last; with one, directly after
    // (after set) or before it. False when the member is not here.
    bool AddComp(cAIComponent* component, cAIComponent* member = nullptr, bool after = true);
    bool RemoveComp(cAIComponent* component);
    bool Contains(const cAIComponent* component) const;
    cAIComponent* GetFirstComp() const { return m_head; }
    bool IsEmpty() const { return m_list.IsEmpty(); }
    unsigned GetCount() const { return m_list.GetCount(); }
    bool Update();

    typedef CRntDList<cAIContainerComponent*>::Node Node;
    Node* GetFirstNode() const { return m_list.GetFirst(); }

private:
    friend class cAIComponent;
    cAISetComponents* m_set;
    // Keeps the running member at hand: the passes touch nothing else.
    void RefreshHead();
    CRntDList<cAIContainerComponent*> m_list;
    Node* m_cursor; // position of the pre-order walk
    cAIComponent* m_head;
};

// The sub-components of one component: its sequences, in order.
class cAISetComponents : public cBaseScriptType {
public:
    explicit cAISetComponents(cAIComponent* owner) : m_owner(owner), m_cursor(nullptr) {}
    ~cAISetComponents() override;
    cAIComponent* GetOwner() const { return m_owner; }
    // Starts a new sequence with the component; with a member, offers the
    // component to each sequence in turn instead.
    bool AddComp(cAIComponent* component, cAIComponent* member = nullptr, bool after = true);
    bool RemoveComp(cAIComponent* component);
    bool IsEmpty() const { return m_list.IsEmpty(); }

    typedef CRntDList<cAIListDependentComp*>::Node Node;
    Node* GetFirstNode() const { return m_list.GetFirst(); }
    // Removes an emptied sequence.
    void DropSequence(cAIListDependentComp* sequence);

private:
    friend class cAIComponent;
    friend class cAIListDependentComp;
    // Rewrites the owner's array of running members from the lists.
    void RefreshHeads();
    cAIComponent* m_owner;
    CRntDList<cAIListDependentComp*> m_list;
    Node* m_cursor; // position of the pre-order walk
};

class cAIComponent : public cBaseScriptType {
public:
    enum { TYPE_NAME_SIZE = 64, DESC_ARG_SIZE = 64, LOG_MESSAGE_SIZE = 256 };

    cAIComponent(cEntity* owner, cAIComponent* creator);
    ~cAIComponent() override;
    cAIComponent(const cAIComponent&) = delete;
    cAIComponent& operator=(const cAIComponent&) = delete;

    const char* GetTypeName() const override { return m_typeName; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    virtual const char* GetDesc() const { return "AI COMPONENT"; }
    virtual bool IsThisYourDesc(const char** desc) { return desc && AIDescEquals(*desc, "AI COMPONENT"); }
    virtual bool Update();
    // False (and nothing done) when the flag already has that value.
    virtual bool SetEnable(bool enable);
    virtual bool IsEnabled() const { return m_enabled; }
    virtual bool Reconfigure(void* parameters) {
        (void)parameters;
        return true;
    }
    virtual bool OnChildEvent(int event, cAIComponent* child) {
        (void)event;
        (void)child;
        return false;
    }
    virtual bool SendEventToParent(int event);
    virtual bool OnActivate() { return true; }
    virtual bool OnSubComponentActivated(cAIComponent* child) {
        (void)child;
        return true;
    }
    virtual void OnTerminate() {}
    virtual void OnSubComponentTerminated(cAIComponent* child) { (void)child; }
    virtual bool PeriodicTick();
    virtual bool OnUpdateLimit() { return true; }
    virtual bool OnSubComponentUpdated(cAIComponent* child) {
        (void)child;
        return true;
    }
    virtual bool PostUpdate() { return true; }
    virtual bool PreUpdate() { return true; }
    virtual bool CanUpdateSubComponents() { return true; }
    virtual cAIComponent* CreateComponent(const char** desc, void* parameters) {
        (void)desc;
        (void)parameters;
        return nullptr;
    }
    virtual cAIComponent* CreateComponentFor(const char** desc, void* parameters, cAIComponent* requester) {
        (void)desc;
        (void)parameters;
        (void)requester;
        return nullptr;
    }
    virtual void DebugDraw();

    // Tree building.
    bool AddLastSubComp(cAIComponent* component);
    // Inserts into the sequence that holds member, after or before it.
    bool AddComp(cAIComponent* component, cAIComponent* member, bool after);
    bool RemoveSubComp(cAIComponent* component);
    void RemoveAllSubComponents();

    // Queries.
    cAIComponent* GetParent() const;
    cAIComponent* GetParentOrCreator() const;
    cAIComponent* GetCreator() const { return m_creator; }
    cEntity* GetEntity() const { return m_entity; }
    int GetStatus() const { return m_status; }
    void SetStatus(int status) { m_status = status; }
    bool HasAIObject() const;
    cAIObject* GetAIObject() const;
    bool IsUpdating() const { return m_updating > 0; }
    bool IsSelfOrAncestor(const cAIComponent* component) const;
    cAIComponent* FindSubComponent(const char* desc, bool directOnly, int statusMask);
    // Raised whenever a component joins or leaves this subtree: a search
    // remembered with it holds while it is unchanged.
    unsigned GetSubtreeEdits() const { return m_subtreeEdits; }
    cAIComponent* GetFirstSubComponent();
    cAIComponent* GetNextSubComponent();
    int GetSubComponentCount() const;
    bool HasSubComponents() const { return m_headCount > 0; }
    void SetUpdateLimit(int limit) { m_updateLimit = limit; }
    int GetUpdateLimit() const { return m_updateLimit; }
    int GetUpdateCount() const { return m_updateCount; }
    void ResetUpdateCount();
    cAIContainerComponent* GetContainer() const { return m_container; }

    // Activation and termination.
    bool Activate();
    // Only marks the component; the next Update carries it out.
    void Terminate() { m_status = AI_STATUS_TERMINATE; }
    void TerminateNow();

    // Owned; accepted only when the functor runs on this component or one of its ancestors.
    bool SetPeriodicFunctor(ISchedFunctor* functor, float period);
    ISchedFunctor* GetPeriodicFunctor() const { return m_functor; }

    // Events and trace.
    bool ForwardChildEvent(int event, cAIComponent* child, int replacement);
    void LogChildEvent(int event, cAIComponent* child);
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Creation by description through the parent chain (see the controller).
    cAIComponent* RequestComponent(const char** desc, void* parameters);

    // The update a root is driven by: the component's Update, after which a
    // destruction asked for during it is carried out.
    bool RunUpdate();
    // Deletes a root now, or once its running update has returned.
    void DestroyWhenIdle();

    // The entity name for trace lines ("" without an entity).
    const char* EntityName() const;

protected:
    // Termination of the set: every running sub-component ends now.
    void TerminateSet();

private:
    friend class cAIContainerComponent;
    friend class cAIListDependentComp;
    friend class cAISetComponents;
    bool UpdatePass();
    bool UpdateSubComponents();
    void ApplyResetBelow();
    enum { INLINE_HEADS = 2 };
    // Offers a member access to the first component of every sequence.
    template <class Fn> bool OfferToSubComponents(Fn fn);
    cAIComponent* FindIn(const char* desc, bool directOnly, int statusMask);
    // Raises the edit count of this component and of every living ancestor.
    void NoteSubtreeEdit();

    // The fields the update pass reads come first, together.
    cAISetComponents* m_set;
    int m_updating; // depth of running Update calls
    int m_status;
    int m_updateCount;
    int m_updateLimit;
    bool m_enabled;
    bool m_linked;
    bool m_beingDestroyed;
    bool m_destroyWhenIdle; // DestroyWhenIdle during an update
    bool m_resetBelow;      // the running sub-components' counts go back at the next set update
    int m_runDepth;         // depth of RunUpdate calls
    // The running member of every sequence of the set, in order: the passes
    // walk this instead of the set's lists.
    int m_headCount;
    int m_headCapacity;
    sAIHead* m_heads;
    sAIHead m_inlineHeads[INLINE_HEADS];
    ISchedFunctor* m_functor;
    float m_functorPeriod;
    float m_functorDue;
    cEntity* m_entity;
    cAIContainerComponent* m_container;
    cAIComponent* m_creator;
    unsigned m_subtreeEdits = 0;
    char m_typeName[TYPE_NAME_SIZE];
};

// ShowCompEntAI: the entity whose component tree is listed on screen.
const char* ShowCompEntAIName();
// The shared position of the tree listing; the AI base resets it before its header.
struct sAIListingPos {
    float x, y;
};
sAIListingPos& AIListingPos();
