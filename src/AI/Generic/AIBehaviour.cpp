/*
 * Keeps the script-made behaviours in one name table and lets scripts read and write their event
 * handlers by member name. The manager comes into being at the first GetInstance and owns what
 * CreateAIBehav or a successful CreateAIBehavSpec enters. Each table key is the text inside the
 * behaviour it leads to, so an entry must leave the table before its behaviour is deleted. A
 * script member name goes to the character class first and then to the base class, and a false
 * return means that neither knows it.
 */
#include "AI/Generic/AIBehaviour.h"

#include "AI/Generic/AIComponent.h"
#include "Global/HashTable3.h"

#include <cstring>

namespace {

// Exact, case-sensitive match; both pointers must be non-null.
bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

cAIBehaviourManager* g_manager = nullptr;

} // namespace

// Behaviours.

cAIBehaviour::cAIBehaviour(const char* name) : m_name(name ? name : "") {}

cAIBehaviour::~cAIBehaviour() = default;

// Gives the address of the member itself, so AccessString can read and write through one lookup.
// Null means the name is no base event, as for "OnViewTargetEvent", which CharHandlerByName
// answers.
cPy_Function* cAIBehaviour::HandlerByName(const char* name) {
    if (Is(name, "OnDeathEvent"))
        return &m_onDeath;
    if (Is(name, "OnCreateEvent"))
        return &m_onCreate;
    if (Is(name, "OnActivateEvent"))
        return &m_onActivate;
    if (Is(name, "OnDamageEvent"))
        return &m_onDamage;
    if (Is(name, "OnAssignToEntEvent"))
        return &m_onAssignToEnt;
    return nullptr;
}

cPy_Function* cAIBehaviour::GetHandler(Handler which) {
    switch (which) {
    case ON_DEATH:
        return &m_onDeath;
    case ON_CREATE:
        return &m_onCreate;
    case ON_ACTIVATE:
        return &m_onActivate;
    case ON_DAMAGE:
        return &m_onDamage;
    case ON_ASSIGN_TO_ENT:
        return &m_onAssignToEnt;
    // The character events end here when the object is a plain behaviour, so callers must be ready
    // for null.
    default:
        return nullptr;
    }
}

// False tells the caller that the name was not handled; value is left untouched.
bool cAIBehaviour::AccessBool(const char*, bool*, bool) {
    return false;
}

bool cAIBehaviour::AccessInt(const char*, int*, bool) {
    return false;
}

bool cAIBehaviour::AccessFloat(const char*, double*, bool) {
    return false;
}

bool cAIBehaviour::AccessString(const char* name, const char** value, bool set) {
    if (Is(name, "Name")) {
        // The name is the table's key: a write is accepted and changes nothing.
        if (!set)
            *value = GetName();
        return true;
    }
    if (cPy_Function* handler = HandlerByName(name)) {
        // On a write *value is the input, the function name to bind; on a read it receives the
        // handler's current name.
        if (set)
            handler->SetFunc(*value);
        else
            *value = handler->GetName();
        return true;
    }
    return false;
}

cAICharBehaviour::cAICharBehaviour(const char* name) : cAIBehaviour(name), hearingDetectionRadius(400.0f) {}

cAICharBehaviour::~cAICharBehaviour() = default;

cPy_Function* cAICharBehaviour::CharHandlerByName(const char* name) {
    if (Is(name, "OnWithoutAmmoEvent"))
        return &m_onWithoutAmmo;
    if (Is(name, "OnGoToEndEvent"))
        return &m_onGoToEnd;
    if (Is(name, "OnGoToObjectiveReachedEvent"))
        return &m_onGoToObjectiveReached;
    if (Is(name, "OnViewTargetEvent"))
        return &m_onViewTarget;
    if (Is(name, "OnNoViewTargetEvent"))
        return &m_onNoViewTarget;
    return nullptr;
}

// Answers its five own events and leaves the rest to the base, so ON_DEATH still reaches the base
// handler while HANDLER_COUNT gives null.
cPy_Function* cAICharBehaviour::GetHandler(Handler which) {
    switch (which) {
    case ON_WITHOUT_AMMO:
        return &m_onWithoutAmmo;
    case ON_GO_TO_END:
        return &m_onGoToEnd;
    case ON_GO_TO_OBJECTIVE_REACHED:
        return &m_onGoToObjectiveReached;
    case ON_VIEW_TARGET:
        return &m_onViewTarget;
    case ON_NO_VIEW_TARGET:
        return &m_onNoViewTarget;
    default:
        return cAIBehaviour::GetHandler(which);
    }
}

bool cAICharBehaviour::AccessBool(const char*, bool*, bool) {
    return false;
}

bool cAICharBehaviour::AccessInt(const char*, int*, bool) {
    return false;
}

// Scripts pass doubles and the radius is a float, so a written value is narrowed and may read back
// slightly different.
bool cAICharBehaviour::AccessFloat(const char* name, double* value, bool set) {
    if (Is(name, "HearingDetectionRadius")) {
        if (set)
            hearingDetectionRadius = float(*value);
        else
            *value = hearingDetectionRadius;
        return true;
    }
    return cAIBehaviour::AccessFloat(name, value, set);
}

bool cAICharBehaviour::AccessString(const char* name, const char** value, bool set) {
    if (cPy_Function* handler = CharHandlerByName(name)) {
        if (set)
            handler->SetFunc(*value);
        else
            *value = handler->GetName();
        return true;
    }
    // "Name" and the base events are resolved there.
    return cAIBehaviour::AccessString(name, value, set);
}

// The cast is unchecked: the reference must have been set to a behaviour and to no other script
// type.
cAIBehaviour* AIBehaviourOf(const cWeakRef& ref) {
    return static_cast<cAIBehaviour*>(ref.Get());
}

// The manager.

cAIBehaviourManager::cAIBehaviourManager() : m_table(new CHashTable3(BUCKETS, true)), m_count(0) {}

cAIBehaviourManager::~cAIBehaviourManager() {
    // The keys are the behaviours' own names: the entries go before the behaviours.
    for (uint32_t b = 0; b < m_table->GetBucketCount(); ++b) {
        // Takes the bucket's head until none is left. The head is fetched anew each round because
        // Remove takes away the entry just read.
        while (CHashTable3::Entry* e = m_table->GetBucket(b)) {
            void* value = nullptr;
            m_table->Remove(e->name, &value);
            delete static_cast<cAIBehaviour*>(value);
        }
    }
    delete m_table;
}

cAIBehaviourManager* cAIBehaviourManager::GetInstance() {
    if (!g_manager)
        g_manager = new cAIBehaviourManager;
    return g_manager;
}

void cAIBehaviourManager::Destroy() {
    delete g_manager;
    // Cleared so that Exists turns false and the next GetInstance builds a fresh, empty manager.
    g_manager = nullptr;
}

bool cAIBehaviourManager::Exists() {
    return g_manager != nullptr;
}

cAICharBehaviour* cAIBehaviourManager::CreateAIBehav(const char* name) {
    if (!name)
        return nullptr;
    if (m_table->Lookup(name, nullptr)) {
        AITrace("CHashTable3: Symbol already defined: '%s'\n", name);
        return nullptr;
    }
    auto* behaviour = new cAICharBehaviour(name);
    // The key passed is the behaviour's own copy of the name, not the caller's string, which may
    // not live as long as the entry.
    if (!m_table->InsertUnique(behaviour->GetName(), behaviour, false)) {
        // Nothing else refers to the object yet, so a failed insert has to delete it here.
        delete behaviour;
        return nullptr;
    }
    ++m_count;
    return behaviour;
}

// Ownership passes to the table only on true; after any false the caller still has to delete the
// behaviour.
bool cAIBehaviourManager::CreateAIBehavSpec(cAICharBehaviour* behaviour) {
    if (!behaviour)
        return false;
    if (m_table->Lookup(behaviour->GetName(), nullptr)) {
        AITrace("CHashTable3: Symbol already defined: '%s'\n", behaviour->GetName());
        return false;
    }
    if (!m_table->InsertUnique(behaviour->GetName(), behaviour, false))
        return false;
    ++m_count;
    return true;
}

cAIBehaviour* cAIBehaviourManager::GetAIBehav(const char* name) const {
    void* value = nullptr;
    // The null test comes first, so a missing name never reaches the table.
    return name && m_table->Lookup(name, &value) ? static_cast<cAIBehaviour*>(value) : nullptr;
}

bool cAIBehaviourManager::DelAIBehav(const char* name) {
    void* value = nullptr;
    // Removal comes before the delete because the key lives inside the behaviour. The name
    // argument may be that same text, so it must not be used after the delete.
    if (!name || !m_table->Remove(name, &value))
        return false;
    --m_count;
    delete static_cast<cAIBehaviour*>(value);
    return true;
}
