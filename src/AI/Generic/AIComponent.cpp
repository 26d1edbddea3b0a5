/*
 * Runs the nodes of an entity's AI tree: building it, updating it, activating and ending its
 * parts, and answering script access. Each component owns a set, the set owns sequences, and a
 * sequence owns its members through containers, so deleting a component takes its whole subtree
 * with it. The lists are the master copy, and the owner's array of heads is rebuilt from them
 * whenever the first member of a sequence changes. Update goes down through that array first and
 * runs the component's own hooks afterwards, while events travel up through GetParent. A step
 * needs ResetUpdateCount on the component before Update, otherwise the pass counts as a repeated
 * one.
 */
#include "AI/Generic/AIComponent.h"

#include "AI/Generic/AIObject/AIObject.h"
#include "Engine3d/Engine/Font2D.h"
#include "Entities/Entity.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Sched/SchedFunctor.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <strings.h>

namespace {

cSGvar ShowCompEntAIGvar("ShowCompEntAI", "", GV_COMMAND, "Show entity's component.\n");

const char* const kEventNames[] = {
    "EVENT_NULL",         "EVENT_COMPLETED",   "EVENT_FAILED",         "EVENT_OBJECTIVE_REACHED",
    "EVENT_STOPPED",      "EVENT_OBJECTIVE_NOT_FOUND", "EVENT_LOST_AGENT", "EVENT_PROBLEM_MOV",
    "EVENT_OBJECTIVE_DIED", "EVENT_SOUND",     "EVENT_VIEW_TARGET",    "EVENT_NO_VIEW_TARGET",
};

const char* DescOf(const cAIComponent* c) {
    return c ? c->GetDesc() : "";
}

// Without a world the time is 0, so callers need no check of their own.
float GameTime() {
    cWorld* world = GetWorld();
    return world ? world->GetTimer().GetTime() : 0.0f;
}

// "[hh:mm:ss]" of the wall clock, as the trace lines begin.
void TimeOfDay(char* out, size_t size) {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    // strftime returns 0 when the text does not fit and leaves the buffer undefined, so it is cut
    // to an empty string. "12:34:56" needs 9 bytes with its terminator.
    if (!std::strftime(out, size, "%H:%M:%S", &parts))
        out[0] = 0;
}

// Both texts must be non-null here, whereas AIDescEquals accepts null and answers false.
bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

} // namespace

const char* GetAIEventName(int event) {
    // The table holds the 12 names for events 0 to 11, in the order of the enum. EVENT_NO_STATE is
    // 12, so it gets the fallback text, as does a negative number.
    if (event >= 0 && event < int(sizeof(kEventNames) / sizeof(kEventNames[0])))
        return kEventNames[event];
    return "EVENTO SIN DESCRIPCION";
}

bool AIDescEquals(const char* a, const char* b) {
    return a && b && !std::strcmp(a, b);
}

void AITrace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    DebugVPrintf(DEBUG_CH_AI_TRACE, format, args);
    va_end(args);
}

const char* ShowCompEntAIName() {
    return ShowCompEntAIGvar.GetValue();
}

// One function-local object serves every caller, so the nested DebugDraw calls all move the same
// position.
sAIListingPos& AIListingPos() {
    static sAIListingPos pos{0.0f, 0.0f};
    return pos;
}

// Containers.

cAIContainerComponent::cAIContainerComponent(cAIListDependentComp* sequence, cAIComponent* component)
    : m_sequence(sequence), m_component(component) {
    // The back pointer is what GetParent follows, and m_linked tells the component's destructor
    // that it still has to leave its parent.
    m_component->m_container = this;
    m_component->m_linked = true;
}

cAIContainerComponent::~cAIContainerComponent() {
    // Cleared before the delete so that the component's destructor does not ask the parent to
    // remove it a second time. When that destructor started the removal itself, m_beingDestroyed
    // is set and the container must not delete the object again.
    m_component->m_linked = false;
    if (!m_component->m_beingDestroyed)
        delete m_component;
}

bool cAIContainerComponent::Update() {
    if (!m_component->Update())
        return false;
    // The owner's hook is reached only if the component's own update succeeded, and a false from
    // either one is passed on.
    cAIComponent* owner = m_sequence->GetSet()->GetOwner();
    return owner->OnSubComponentUpdated(m_component);
}

cAIListDependentComp::~cAIListDependentComp() {
    // Each container is unlinked and the head refreshed before the delete, so code that runs
    // during a member's destruction finds neither the list nor the array of heads pointing at it.
    while (Node* node = m_list.GetFirst()) {
        cAIContainerComponent* container = node->value;
        m_list.PopFront();
        m_set->GetOwner()->NoteSubtreeEdit();
        RefreshHead();
        delete container;
    }
}

void cAIListDependentComp::RefreshHead() {
    Node* first = m_list.GetFirst();
    cAIComponent* head = first ? first->value->GetComponent() : nullptr;
    // Appending to a sequence that already has a member leaves its head alone, so the owner's
    // array is rebuilt only when the running member really changes.
    if (head == m_head)
        return;
    m_head = head;
    m_set->RefreshHeads();
}

// Counts the sequences that have a head, makes room for them, then rewrites the whole array in
// list order. Sequences without a head are left out, so an index into the array is not an index
// into the list.
void cAISetComponents::RefreshHeads() {
    cAIComponent* o = m_owner;
    int n = 0;
    for (Node* node = m_list.GetFirst(); node; node = node->next)
        if (node->value->GetFirstComp())
            ++n;
    if (n > o->m_headCapacity) {
        // Doubles until the count fits: with the two inline slots and five running members, 4 is
        // still too small and 8 is taken. The old contents are not copied because the array is
        // rewritten in full below.
        int capacity = o->m_headCapacity * 2;
        while (capacity < n)
            capacity *= 2;
        auto* grown = static_cast<sAIHead*>(
            MemAlloc(sizeof(sAIHead) * size_t(capacity), __FILE__, __LINE__, MEMORY_TYPE_Unknown));
        if (!grown)
            return;
        // The inline slots are part of the component itself, so only an array that was allocated
        // earlier may be freed.
        if (o->m_heads != o->m_inlineHeads)
            MemFree(o->m_heads);
        o->m_heads = grown;
        o->m_headCapacity = capacity;
    }
    o->m_headCount = 0;
    for (Node* node = m_list.GetFirst(); node; node = node->next)
        if (cAIComponent* head = node->value->GetFirstComp())
            o->m_heads[o->m_headCount++] = sAIHead{head, node->value};
}

// Unlinks the sequence and deletes it, so the caller's pointer is dead afterwards. The heads are
// rebuilt last, when the list no longer contains the sequence.
void cAISetComponents::DropSequence(cAIListDependentComp* sequence) {
    for (Node* node = m_list.GetFirst(); node; node = node->next) {
        if (node->value != sequence)
            continue;
        // The walk position must not stay on a node that is about to be removed.
        if (m_cursor == node)
            m_cursor = node->next;
        break;
    }
    m_list.Remove(sequence);
    m_owner->NoteSubtreeEdit();
    delete sequence;
    RefreshHeads();
}

bool cAIListDependentComp::AddComp(cAIComponent* component, cAIComponent* member, bool after) {
    cAIComponent* owner = m_set->GetOwner();
    if (!component) {
        AITrace("ERROR - AIListDependentComp - AddComp: Componente == NULL.\n");
        AITrace("Entidad: %s ParentComp: %s\n", owner->EntityName(), owner->GetDesc());
        return false;
    }
    // Appending makes the component wait behind the members already here; it runs at once only if
    // the sequence was empty.
    if (!member) {
        m_list.PushBack(new cAIContainerComponent(this, component));
        owner->NoteSubtreeEdit();
        RefreshHead();
        return true;
    }
    for (Node* node = m_list.GetFirst(); node; node = node->next) {
        if (node->value->GetComponent() != member)
            continue;
        // The container is made only after the member was found, so a failed search leaves the
        // component untouched and the set can offer it to the next sequence. Inserting before the
        // first member makes the new component the running one, and the former head waits without
        // being terminated.
        auto* container = new cAIContainerComponent(this, component);
        if (after)
            m_list.InsertAfter(container, node);
        else
            m_list.InsertBefore(container, node);
        owner->NoteSubtreeEdit();
        RefreshHead();
        return true;
    }
    return false;
}

// Deletes the container and with it the component, unless the component's own destructor asked for
// the removal. The pointer is not to be used after a true result.
bool cAIListDependentComp::RemoveComp(cAIComponent* component) {
    if (!component) {
        cAIComponent* owner = m_set->GetOwner();
        AITrace("ERROR - AIListDependentComp - RemoveComp: Componente == NULL.\n");
        AITrace("Entidad: %s ParentComp: %s \n", owner->EntityName(), owner->GetDesc());
        return false;
    }
    for (Node* node = m_list.GetFirst(); node; node = node->next) {
        cAIContainerComponent* container = node->value;
        if (container->GetComponent() != component)
            continue;
        if (m_cursor == node)
            m_cursor = node->next;
        // Unlinking, counting the edit and refreshing the head come before the delete, so that the
        // next member is already the head when the old one's destructor runs.
        m_list.Remove(container);
        m_set->GetOwner()->NoteSubtreeEdit();
        RefreshHead();
        delete container;
        return true;
    }
    return false;
}

bool cAIListDependentComp::Contains(const cAIComponent* component) const {
    for (Node* node = m_list.GetFirst(); node; node = node->next)
        if (node->value->GetComponent() == component)
            return true;
    return false;
}

bool cAIListDependentComp::Update() {
    cAIComponent* component = m_head;
    if (!component)
        return true;
    // The container's update, without going through it.
    if (!component->Update() || !m_set->GetOwner()->OnSubComponentUpdated(component))
        return false;
    // A component that is still active keeps its place. One in another status is removed, which
    // makes the next member the head for a later update.
    if (component->GetStatus() == AI_STATUS_ACTIVE)
        return true;
    // Ended: the component goes without its OnTerminate.
    if (component->m_container && component->m_container->GetSequence() == this)
        RemoveComp(component);
    return true;
}

cAISetComponents::~cAISetComponents() {
    // Takes sequences off the front one at a time and rebuilds the heads before each delete, so
    // the owner's array does not refer to members that are being destroyed.
    while (Node* node = m_list.GetFirst()) {
        cAIListDependentComp* sequence = node->value;
        m_list.PopFront();
        m_owner->NoteSubtreeEdit();
        RefreshHeads();
        delete sequence;
    }
}

// All refusals happen before a container exists, so on false the component is still the caller's
// to delete. On true the tree owns it.
bool cAISetComponents::AddComp(cAIComponent* component, cAIComponent* member, bool after) {
    if (!component) {
        AITrace("ERROR - AISetComponents - AddComp: Componente == NULL.\n");
        AITrace("Entidad: %s ParentComp: %s \n", m_owner->EntityName(), m_owner->GetDesc());
        return false;
    }
    // A container deletes its component, so a component held by two of them would be deleted
    // twice. It must have no container when it is added.
    if (component->GetContainer()) {
        AITrace("ERROR - AISetComponents - AddComp: Componente ya insertado como subcomponente de un componente.\n");
        AITrace("Entidad: %s ParentComp: %s Comp: %s Actual ParentComp: %s \n", m_owner->EntityName(),
                m_owner->GetDesc(), component->GetDesc(), DescOf(component->GetParent()));
        return false;
    }
    // A component under itself or under one of its own descendants would
    // make the update pass recurse without end.
    if (m_owner->IsSelfOrAncestor(component)) {
        AITrace("ERROR - AISetComponents - AddComp: No es posible añadir componente.\n");
        AITrace("Entidad: %s Comp: %s ParentComp:: %s \n", m_owner->EntityName(), component->GetDesc(),
                m_owner->GetDesc());
        return false;
    }
    // Each addition without a member opens its own sequence, which is what makes siblings run side
    // by side instead of one after another.
    if (!member) {
        auto* sequence = new cAIListDependentComp(this);
        m_list.PushBack(sequence);
        sequence->AddComp(component); // refreshes the heads
        return true;
    }
    for (Node* node = m_list.GetFirst(); node; node = node->next)
        if (node->value->AddComp(component, member, after))
            return true;
    AITrace("ERROR - AISetComponents - AddComp: No es posible añadir componente.\n");
    AITrace("Entidad: %s Comp: %s ParentComp:: %s \n", m_owner->EntityName(), component->GetDesc(),
            m_owner->GetDesc());
    return false;
}

// The sequence is looked up first and the component removed from it. When that was its last member
// the sequence goes as well, so no empty sequences stay in the list.
bool cAISetComponents::RemoveComp(cAIComponent* component) {
    for (Node* node = m_list.GetFirst(); node; node = node->next) {
        cAIListDependentComp* sequence = node->value;
        if (!sequence->Contains(component))
            continue;
        sequence->RemoveComp(component);
        if (sequence->IsEmpty())
            DropSequence(sequence);
        return true;
    }
    AITrace("ERROR - AISetComponents - RemoveComp: No existe componente.\n");
    AITrace("Entidad: %s ParentComp: %s Comp: %s \n", m_owner->EntityName(), m_owner->GetDesc(),
            DescOf(component));
    return false;
}

// The set's update: every sequence in order, by the array of running
// members. A sequence that empties drops out of the array; one added
// meanwhile is reached at its end.
bool cAIComponent::UpdateSubComponents() {
    // The members are independent: their loads can overlap.
    for (int i = 0; i < m_headCount; ++i) {
        __builtin_prefetch(m_heads[i].component);
        __builtin_prefetch(&m_heads[i].component->m_set);
    }
    // The index moves on only when the slot still belongs to the same sequence. With heads A, B,
    // C, if B ends and was alone, its sequence is dropped, the array becomes A, C and index 1 now
    // means C. If D was waiting behind B, D takes slot 1 and the index goes to 2, so D gets its
    // first update in the next pass.
    for (int i = 0; i < m_headCount;) {
        // Copied by value because the update below can add or remove components, which rewrites
        // the array and may replace it by a larger one.
        const sAIHead head = m_heads[i];
        // A false from the member or from the hook ends the whole pass, and the heads after it are
        // not updated this time.
        if (!head.component->Update() || !OnSubComponentUpdated(head.component))
            return false;
        if (head.component->GetStatus() == AI_STATUS_ACTIVE) {
            ++i;
            continue;
        }
        // Ended: goes without its OnTerminate.
        cAIListDependentComp* sequence = head.sequence;
        if (head.component->m_container && head.component->m_container->GetSequence() == sequence)
            sequence->RemoveComp(head.component);
        if (sequence->IsEmpty() && m_set)
            m_set->DropSequence(sequence);
        else
            ++i;
    }
    return true;
}

// The component.

cAIComponent::cAIComponent(cEntity* owner, cAIComponent* creator)
    : m_set(nullptr), m_updating(0), m_status(AI_STATUS_IDLE), m_updateCount(-1), m_updateLimit(1), m_enabled(true),
      m_linked(true), m_beingDestroyed(false), m_destroyWhenIdle(false), m_resetBelow(false), m_runDepth(0), m_headCount(0),
      m_headCapacity(INLINE_HEADS), m_heads(m_inlineHeads), m_functor(nullptr),
      m_functorPeriod(-1.0f), m_functorDue(-1.0f), m_entity(owner), m_container(nullptr), m_creator(creator) {
    std::snprintf(m_typeName, sizeof(m_typeName), "%s", "AI__Component");
}

// The order matters: the flag is raised first so edit counting stops here, m_set is cleared before
// the delete so calls arriving meanwhile find no set, and only then does the component leave its
// parent.
cAIComponent::~cAIComponent() {
    m_beingDestroyed = true;
    cAISetComponents* set = m_set;
    m_set = nullptr;
    delete set;
    // The parent's removal deletes the container, which sees m_beingDestroyed and leaves this
    // object to the destructor already running.
    if (m_container && m_linked) {
        if (cAIComponent* parent = GetParent())
            parent->RemoveSubComp(this);
    }
    delete m_functor;
    m_functor = nullptr;
    // Must come after the set is deleted, because the set's destructor still rewrites this array
    // while it empties its list.
    if (m_heads != m_inlineHeads)
        MemFree(m_heads);
}

const char* cAIComponent::EntityName() const {
    return m_entity ? m_entity->GetName() : "";
}

cAIObject* cAIComponent::GetAIObject() const {
    return m_entity ? m_entity->GetAIChar() : nullptr;
}

bool cAIComponent::HasAIObject() const {
    return GetAIObject() != nullptr;
}

void cAIComponent::NoteSubtreeEdit() {
    // A dying component's own count no longer matters, nor do its ancestors'
    // through it: leaving its parent raises theirs.
    for (cAIComponent* c = this; c && !c->m_beingDestroyed; c = c->GetParent())
        ++c->m_subtreeEdits;
}

// Goes from container to sequence to set to owner. A component that was never inserted, such as a
// root, has no container and gets null.
cAIComponent* cAIComponent::GetParent() const {
    if (!m_container)
        return nullptr;
    return m_container->GetSequence()->GetSet()->GetOwner();
}

// The creator stands in only while there is no parent, which lets a component find its way up
// before it has been inserted.
cAIComponent* cAIComponent::GetParentOrCreator() const {
    cAIComponent* parent = GetParent();
    return parent ? parent : m_creator;
}

bool cAIComponent::IsSelfOrAncestor(const cAIComponent* component) const {
    for (const cAIComponent* c = this; c; c = c->GetParent())
        if (c == component)
            return true;
    return false;
}

// Tree building.

bool cAIComponent::AddLastSubComp(cAIComponent* component) {
    if (!component) {
        AITrace("ERROR - AIComponent - AddLastSubComp: Componente == NULL.\n");
        AITrace("Entidad: %s Comp: %s \n", EntityName(), GetDesc());
        return false;
    }
    // Remembers whether the set was made for this call, so that a refused component does not leave
    // an empty set behind.
    const bool made = !m_set;
    if (made)
        m_set = new cAISetComponents(this);
    if (m_set->AddComp(component))
        return true;
    if (made) {
        delete m_set;
        m_set = nullptr;
    }
    return false;
}

bool cAIComponent::AddComp(cAIComponent* component, cAIComponent* member, bool after) {
    // Without a set no sequence can hold the member, so the call is refused. A null component is
    // sent to AddLastSubComp only to get its trace line.
    if (!m_set) {
        if (!component)
            return AddLastSubComp(component);
        AITrace("ERROR - AISetComponents - AddComp: No es posible añadir componente.\n");
        AITrace("Entidad: %s Comp: %s ParentComp:: %s \n", EntityName(), component->GetDesc(), GetDesc());
        return false;
    }
    return m_set->AddComp(component, member, after);
}

bool cAIComponent::RemoveSubComp(cAIComponent* component) {
    if (!component) {
        AITrace("ERROR - AIComponent - RemoveSubComp: Componente == NULL.\n");
        AITrace("Entidad: %s Comp: %s \n", EntityName(), GetDesc());
        return false;
    }
    if (!m_set) {
        AITrace("ERROR - AIComponent - RemoveSubComp: No existe subcomponente.\n");
        AITrace("Entidad: %s Comp: %s SubComp: %s \n", EntityName(), GetDesc(), component->GetDesc());
        return false;
    }
    if (!m_set->RemoveComp(component))
        return false;
    // While the component's own destructor runs, the set is already on its way out.
    if (m_set && m_set->IsEmpty() && !m_beingDestroyed) {
        // The set exists only while it has members, and removing the last one takes it away. The
        // next AddLastSubComp makes a new one.
        delete m_set;
        m_set = nullptr;
    }
    return true;
}

// The members are deleted without their OnTerminate being called by this path. The pointer is
// cleared first so that calls made while they die find no set.
void cAIComponent::RemoveAllSubComponents() {
    cAISetComponents* set = m_set;
    m_set = nullptr;
    delete set;
}

// Queries.

cAIComponent* cAIComponent::FindIn(const char* desc, bool directOnly, int statusMask) {
    if (!m_set)
        return nullptr;
    for (cAISetComponents::Node* s = m_set->GetFirstNode(); s; s = s->next) {
        for (cAIListDependentComp::Node* m = s->value->GetFirstNode(); m; m = m->next) {
            cAIComponent* c = m->value->GetComponent();
            if (c->IsThisYourDesc(&desc) && (c->GetStatus() & statusMask))
                return c;
            // A direct member that does not match is still searched below before its next sibling
            // is looked at.
            if (!directOnly)
                if (cAIComponent* found = c->FindIn(desc, false, statusMask))
                    return found;
        }
    }
    return nullptr;
}

cAIComponent* cAIComponent::FindSubComponent(const char* desc, bool directOnly, int statusMask) {
    return FindIn(desc, directOnly, statusMask);
}

cAIComponent* cAIComponent::GetFirstSubComponent() {
    if (!m_set)
        return nullptr;
    // Restarts the walk: a null cursor in a sequence means not started. Only this level is reset
    // here, deeper levels are reset when their component is returned. As the position is kept in
    // the tree itself, two walks over the same components cannot be interleaved.
    m_set->m_cursor = m_set->GetFirstNode();
    for (cAISetComponents::Node* s = m_set->m_cursor; s; s = s->next)
        s->value->m_cursor = nullptr;
    return GetNextSubComponent();
}

// The walk's position lives in the sets and sequences: a member is the
// cursor of its sequence from the moment it is returned until its own
// descendants are done.
cAIComponent* cAIComponent::GetNextSubComponent() {
    if (!m_set)
        return nullptr;
    // With sequences [A, B] and [C], and D below A, successive calls give A, D, B, C and then
    // null. The loop repeats only to skip a finished or empty sequence.
    while (cAISetComponents::Node* s = m_set->m_cursor) {
        cAIListDependentComp* sequence = s->value;
        cAIListDependentComp::Node* m = sequence->m_cursor;
        if (!m) {
            // Not started: the first member.
            m = sequence->GetFirstNode();
            if (!m) {
                m_set->m_cursor = s->next;
                continue;
            }
            sequence->m_cursor = m;
            cAIComponent* c = m->value->GetComponent();
            // The returned member's own set is rewound now, so the next call, which looks below it
            // first, begins at its first descendant and not where an earlier walk stopped.
            if (c->m_set) {
                c->m_set->m_cursor = c->m_set->GetFirstNode();
                for (cAISetComponents::Node* cs = c->m_set->m_cursor; cs; cs = cs->next)
                    cs->value->m_cursor = nullptr;
            }
            return c;
        }
        // The member at the cursor: its descendants first, then the next member.
        cAIComponent* c = m->value->GetComponent();
        if (cAIComponent* below = c->GetNextSubComponent())
            return below;
        m = m->next;
        if (!m) {
            // Back to the not started mark before moving on to the next sequence.
            sequence->m_cursor = nullptr;
            m_set->m_cursor = s->next;
            continue;
        }
        sequence->m_cursor = m;
        cAIComponent* n = m->value->GetComponent();
        if (n->m_set) {
            n->m_set->m_cursor = n->m_set->GetFirstNode();
            for (cAISetComponents::Node* cs = n->m_set->m_cursor; cs; cs = cs->next)
                cs->value->m_cursor = nullptr;
        }
        return n;
    }
    return nullptr;
}

// Counts direct members only, waiting ones included: sequences of 2 and 1 members give 3, although
// only two components run.
int cAIComponent::GetSubComponentCount() const {
    if (!m_set)
        return 0;
    int n = 0;
    for (cAISetComponents::Node* s = m_set->GetFirstNode(); s; s = s->next)
        n += int(s->value->GetCount());
    return n;
}

// The running sub-components are reset when the pass reaches them (their
// counts are read only by their own updates), so a reset touches one
// component and the pass walks the tree once.
void cAIComponent::ResetUpdateCount() {
    // Update raises the count before it is read, so -1 becomes 0, the only value at which an
    // inactive component may activate.
    m_updateCount = -1;
    m_resetBelow = true;
}

// Hands the reset down by one level. Each running child gets its own flag and passes it on when
// its own set is updated.
void cAIComponent::ApplyResetBelow() {
    if (!m_resetBelow)
        return;
    m_resetBelow = false;
    if (m_set)
        for (int i = 0; i < m_headCount; ++i) {
            cAIComponent* c = m_heads[i].component;
            // The update that follows starts at the object's first line.
            __builtin_prefetch(c);
            c->m_updateCount = -1;
            c->m_resetBelow = true;
        }
}

// Enable.

bool cAIComponent::SetEnable(bool enable) {
    // The early return also ends the spreading: a component that already has the value does not
    // pass it to those below it.
    if (enable == m_enabled)
        return false;
    m_enabled = enable;
    if (m_set)
        for (cAISetComponents::Node* s = m_set->GetFirstNode(); s; s = s->next)
            if (cAIComponent* c = s->value->GetFirstComp())
                c->SetEnable(enable);
    return true;
}

// The update pass.

bool cAIComponent::Update() {
    // The count goes up even for a disabled component. The depth counter around the pass lets
    // DestroyWhenIdle see that the object is still in use.
    ++m_updateCount;
    ++m_updating;
    const bool result = UpdatePass();
    --m_updating;
    return result;
}

bool cAIComponent::UpdatePass() {
    if (!IsEnabled())
        return true;
    // Carries out an earlier Terminate. The status ends as idle with a true result, and a parent
    // reads that as an ended member and removes it.
    if (m_status == AI_STATUS_TERMINATE) {
        TerminateSet();
        OnTerminate();
        m_status = AI_STATUS_IDLE;
        return true;
    }
    if (m_status != AI_STATUS_ACTIVE) {
        // Only the first pass after a reset may activate. On a later pass an idle component does
        // nothing and reports success.
        if (m_updateCount != 0)
            return true;
        if (!Activate())
            return false;
    }
    if (m_set && CanUpdateSubComponents()) {
        // Must precede the update of the set, otherwise the children would raise their old counts
        // and be treated as already updated in this step.
        ApplyResetBelow();
        if (!UpdateSubComponents())
            return false;
    } else if (!m_set) {
        // Nothing below to reset, so the request is dropped. When a set exists but may not be
        // updated now, the flag stays for the next time it is.
        m_resetBelow = false;
    }
    if (m_set && m_set->IsEmpty()) {
        delete m_set;
        m_set = nullptr;
    }
    // A child's update or event can have called Terminate on this component. It is carried out at
    // once and the own hooks are skipped.
    if (m_status == AI_STATUS_TERMINATE) {
        TerminateNow();
        return true;
    }
    if (m_status != AI_STATUS_ACTIVE)
        return false;
    // With the default limit of 1, count 0 runs the hooks and a second pass without a reset, count
    // 1, goes to OnUpdateLimit. Each hook runs only if the one before it returned true.
    if (m_updateCount < m_updateLimit) {
        bool result = PreUpdate();
        if (result)
            result = PeriodicTick();
        if (result)
            result = PostUpdate();
        return result;
    }
    return OnUpdateLimit();
}

bool cAIComponent::RunUpdate() {
    ++m_runDepth;
    const bool result = Update();
    // Only the outermost call may delete, since the inner ones return into code that still uses
    // the object. The result is kept in a local because no member can be read after the delete.
    if (--m_runDepth == 0 && m_destroyWhenIdle && !m_updating)
        delete this;
    return result;
}

// May delete the object before returning, so the caller must not touch it afterwards. A postponed
// request is carried out by RunUpdate, not by Update.
void cAIComponent::DestroyWhenIdle() {
    if (m_updating || m_runDepth) {
        m_destroyWhenIdle = true;
        return;
    }
    delete this;
}

bool cAIComponent::Activate() {
    // Without an AI object nothing is changed: status, enable flag and children stay as they were.
    if (!HasAIObject())
        return false;
    m_enabled = true;
    // A component that is not idle is ended first, children before itself, so each OnActivate
    // follows a matching OnTerminate.
    if (m_status != AI_STATUS_IDLE) {
        TerminateSet();
        OnTerminate();
        m_status = AI_STATUS_IDLE;
    }
    // Set before the hook so that OnActivate can change it. Another status afterwards counts as
    // failure even if the hook returned true.
    m_status = AI_STATUS_ACTIVE;
    if (!OnActivate() || m_status != AI_STATUS_ACTIVE)
        return false;
    if (m_set) {
        for (cAISetComponents::Node* s = m_set->GetFirstNode(); s; s = s->next) {
            cAIComponent* child = s->value->GetFirstComp();
            if (!child)
                continue;
            // The result is ignored on purpose of the test below, which asks the hook and the
            // child's status instead. At the first child that fails the loop stops, and children
            // activated before it are not undone.
            child->Activate();
            if (!(OnSubComponentActivated(child) && child->GetStatus() == AI_STATUS_ACTIVE))
                return false;
        }
    }
    return m_status == AI_STATUS_ACTIVE;
}

// Ends only the heads, as waiting members are not running. The children stay in the set as idle
// and are not deleted.
void cAIComponent::TerminateSet() {
    if (!m_set)
        return;
    for (cAISetComponents::Node* s = m_set->GetFirstNode(); s; s = s->next) {
        cAIComponent* child = s->value->GetFirstComp();
        if (!child)
            continue;
        child->TerminateNow();
        OnSubComponentTerminated(child);
    }
}

void cAIComponent::TerminateNow() {
    // Children end before their parent, so the parent's OnTerminate runs when its running
    // sub-components are already idle.
    TerminateSet();
    OnTerminate();
    m_status = AI_STATUS_IDLE;
}

// Periodic functor.

bool cAIComponent::SetPeriodicFunctor(ISchedFunctor* functor, float period) {
    if (!functor)
        return false;
    // The target must be this component or an ancestor. An ancestor owns this component, so it
    // exists for as long as the functor is kept here. On false the functor still belongs to the
    // caller.
    bool ours = false;
    for (const cAIComponent* c = this; c && !ours; c = c->GetParent())
        ours = functor->GetTarget() == static_cast<const void*>(c);
    if (!ours)
        return false;
    // Passing the current functor again only restarts its timing, so it must not be deleted in
    // that case.
    if (functor != m_functor)
        delete m_functor;
    m_functor = functor;
    m_functorDue = GameTime() + period;
    m_functorPeriod = period;
    return true;
}

bool cAIComponent::PeriodicTick() {
    // A period of zero or less never fires. The next due time counts from the call, not from the
    // old due time: with a period of 2 and a due time of 12, a tick at 12.5 sets 14.5, and missed
    // periods are not made up.
    if (m_functor && m_functorPeriod > 0.0f && GameTime() >= m_functorDue) {
        m_functor->Invoke();
        m_functorDue = GameTime() + m_functorPeriod;
    }
    return true;
}

// Events and trace.

bool cAIComponent::SendEventToParent(int event) {
    cAIComponent* parent = GetParent();
    // The parent receives this component as the child. A root has nobody to tell and returns
    // false.
    return parent ? parent->OnChildEvent(event, this) : false;
}

bool cAIComponent::ForwardChildEvent(int event, cAIComponent* child, int replacement) {
    LogChildEvent(event, child);
    // EVENT_NULL as the replacement means that the original event is passed on. The parent then
    // sees this component as the sender, not the child that raised it.
    return SendEventToParent(replacement != EVENT_NULL ? replacement : event);
}

void cAIComponent::LogChildEvent(int event, cAIComponent* child) {
    Log("Recibido EVENTO -> %s de COMP: %s", GetAIEventName(event), DescOf(child));
}

void cAIComponent::Log(const char* format, ...) {
    // Checked before any formatting, so a silent channel costs only this test.
    if (!IsDebugChannelOn(DEBUG_CH_AI_TRACE) || !format)
        return;
    char message[LOG_MESSAGE_SIZE];
    va_list args;
    va_start(args, format);
    // A longer message is cut to 255 characters plus the terminator.
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    char clock[16];
    TimeOfDay(clock, sizeof(clock));
    AITrace("[%s] (%s) [COMP: %s] - %s", clock, EntityName(), GetDesc(), message);
}

// Creation by description.

cAIComponent* cAIComponent::RequestComponent(const char** desc, void* parameters) {
    // A component with a parent or creator does not ask itself: the request climbs from the
    // nearest one until somebody makes the component. Only one with neither uses its own
    // CreateComponent.
    cAIComponent* start = GetParentOrCreator();
    if (!start)
        return CreateComponent(desc, parameters);
    for (cAIComponent* c = start; c; c = c->GetParentOrCreator())
        if (cAIComponent* made = c->CreateComponentFor(desc, parameters, this))
            return made;
    return nullptr;
}

// Script members.

template <class Fn> bool cAIComponent::OfferToSubComponents(Fn fn) {
    // Stops at the first head that accepts. Since each of them offers the name to its own
    // sub-components too, the search goes depth-first through the running part of the tree.
    if (!m_set)
        return false;
    for (cAISetComponents::Node* s = m_set->GetFirstNode(); s; s = s->next)
        if (cAIComponent* c = s->value->GetFirstComp())
            if (fn(c))
                return true;
    return false;
}

bool cAIComponent::AccessBool(const char* name, bool* value, bool set) {
    // Names without the leading b are refused before the tree is searched.
    if (name[0] != 'b')
        return false;
    if (Is(name, "bEnable")) {
        if (!set) {
            *value = IsEnabled();
            return true;
        }
        SetEnable(*value);
        OfferToSubComponents([&](cAIComponent* c) { return c->AccessBool(name, value, set); });
        return true;
    }
    // Running sub-components are asked before the base class, so a name known to both is answered
    // by the sub-component.
    if (OfferToSubComponents([&](cAIComponent* c) { return c->AccessBool(name, value, set); }))
        return true;
    return cBaseScriptType::AccessBool(name, value, set);
}

bool cAIComponent::AccessInt(const char* name, int* value, bool set) {
    if (OfferToSubComponents([&](cAIComponent* c) { return c->AccessInt(name, value, set); }))
        return true;
    return cBaseScriptType::AccessInt(name, value, set);
}

bool cAIComponent::AccessFloat(const char* name, double* value, bool set) {
    if (OfferToSubComponents([&](cAIComponent* c) { return c->AccessFloat(name, value, set); }))
        return true;
    return cBaseScriptType::AccessFloat(name, value, set);
}

bool cAIComponent::AccessString(const char* name, const char** value, bool set) {
    // Only reading is handled here; an attempt to set the name goes on to the sub-components and
    // the base class.
    if (!set && Is(name, "GetDesc")) {
        *value = GetDesc();
        return true;
    }
    if (OfferToSubComponents([&](cAIComponent* c) { return c->AccessString(name, value, set); }))
        return true;
    return cBaseScriptType::AccessString(name, value, set);
}

bool cAIComponent::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (OfferToSubComponents([&](cAIComponent* c) { return c->AccessVector3(name, x, y, z, set); }))
        return true;
    return cBaseScriptType::AccessVector3(name, x, y, z, set);
}

bool cAIComponent::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (!set && Is(name, "oEntity")) {
        *value = m_entity;
        return true;
    }
    if (OfferToSubComponents([&](cAIComponent* c) { return c->AccessObject(name, value, set); }))
        return true;
    return cBaseScriptType::AccessObject(name, value, set);
}

int cAIComponent::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (Is(name, "IsThisYourDesc")) {
        if (!args)
            return 1;
        cScriptArgs in(args);
        if (!in.Match("s"))
            return 0;
        char text[DESC_ARG_SIZE];
        if (!in.ReadString(text, sizeof(text)))
            return 0;
        const char* query = text;
        const bool yes = IsThisYourDesc(&query);
        return ScriptPushResults(state, "b", int(yes));
    }
    // Zero means not handled. The lambda keeps the returned number, since the offer itself reports
    // only true or false.
    int handled = 0;
    if (OfferToSubComponents([&](cAIComponent* c) { return (handled = c->CallFunction(name, args, state)) != 0; }))
        return handled;
    return cBaseScriptType::CallFunction(name, args, state);
}

// The component-tree listing.

void cAIComponent::DebugDraw() {
    // Prints its description if the entity is the chosen one, then lists the running
    // sub-components to the right of it. The size stays zero without a font, so the position does
    // not move then.
    sAIListingPos& pos = AIListingPos();
    CFont2D* font = GetDebugFontStyle();
    float size[2] = {0.0f, 0.0f};
    if (font)
        font->PrintfBoxEx(nullptr, size, pos.x, pos.y, 0, "%s", GetDesc());
    // The name is compared without regard to case. The row advances only when a line was really
    // printed.
    if (font && m_entity && !strcasecmp(EntityName(), ShowCompEntAIName())) {
        font->PrintfColor2(pos.x, pos.y, m_status == AI_STATUS_ACTIVE ? 0xFFFFFFu : 0xFF0000u, "%s", GetDesc());
        pos.y += size[1];
    }
    // The column is restored after the children, while the row is not: starting at x 10 with a
    // text 80 wide, children begin at 90 and the next sibling at 10 again, below them.
    const float x = pos.x;
    pos.x += size[0];
    if (m_set)
        for (cAISetComponents::Node* s = m_set->GetFirstNode(); s; s = s->next)
            if (cAIComponent* c = s->value->GetFirstComp())
                c->DebugDraw();
    pos.x = x;
}
