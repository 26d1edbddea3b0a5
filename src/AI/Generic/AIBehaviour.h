// Script behaviours and the behaviour manager.
//
// A behaviour is a named script object that says which script functions
// handle the events of the AIs that use it ("Library.Function" or
// "!Native"). Level scripts create behaviours by name and set their
// handlers; an AI finds its behaviour by name when it is made and keeps a
// weak reference to it, which the behaviour's deletion empties, so an AI
// whose behaviour was deleted (or whose level was reset) calls no handler.
// The manager is the level's table of behaviours by exact (case-sensitive)
// name; it owns them and is destroyed with the level.
#pragma once

#include "Global/Name.h"
#include "Global/Script/BaseScriptType.h"
#include "LuaInterface/Functions/PyFunction.h"

class CHashTable3;

class cAIBehaviour : public cBaseScriptType {
public:
    enum Handler {
        ON_DEATH,
        ON_CREATE,
        ON_ACTIVATE,
        ON_DAMAGE,
        ON_ASSIGN_TO_ENT,
        // those of the character behaviour
        ON_WITHOUT_AMMO,
        ON_GO_TO_END,
        ON_GO_TO_OBJECTIVE_REACHED,
        ON_VIEW_TARGET,
        ON_NO_VIEW_TARGET,
        HANDLER_COUNT
    };

    explicit cAIBehaviour(const char* name);
    ~cAIBehaviour() override;

    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;

    const char* GetName() const { return m_name.c_str() ? m_name.c_str() : ""; }
    // The handle of a handler; null for one this kind of behaviour lacks.
    virtual cPy_Function* GetHandler(Handler which);

protected:
    // The handle a member name stands for, among those of this class.
    cPy_Function* HandlerByName(const char* name);

private:
    cPy_Function m_onDeath, m_onCreate, m_onActivate, m_onDamage, m_onAssignToEnt;
    CName m_name;
};

class cAICharBehaviour : public cAIBehaviour {
public:
    explicit cAICharBehaviour(const char* name);
    ~cAICharBehaviour() override;

    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    cPy_Function* GetHandler(Handler which) override;

    float hearingDetectionRadius;

private:
    cPy_Function* CharHandlerByName(const char* name);
    cPy_Function m_onWithoutAmmo, m_onGoToEnd, m_onGoToObjectiveReached, m_onViewTarget, m_onNoViewTarget;
};

// The behaviour an AI's weak reference still points at, or null.
cAIBehaviour* AIBehaviourOf(const cWeakRef& ref);

class cAIBehaviourManager {
public:
    enum { BUCKETS = 457 };

    // Made on first use.
    static cAIBehaviourManager* GetInstance();
    // Deletes every behaviour, the table and the manager (level reset).
    static void Destroy();
    static bool Exists();

    // A new character behaviour under the name; null (nothing made) when
    // the name is taken or missing.
    cAICharBehaviour* CreateAIBehav(const char* name);
    // Enters a behaviour made by its caller under its own name. False when
    // the name is taken: the behaviour then stays its caller's.
    bool CreateAIBehavSpec(cAICharBehaviour* behaviour);
    cAIBehaviour* GetAIBehav(const char* name) const;
    // Deletes the behaviour; false when the name is not in the table.
    bool DelAIBehav(const char* name);
    int GetCount() const { return m_count; }

private:
    cAIBehaviourManager();
    ~cAIBehaviourManager();
    cAIBehaviourManager(const cAIBehaviourManager&) = delete;
    cAIBehaviourManager& operator=(const cAIBehaviourManager&) = delete;

    CHashTable3* m_table;
    int m_count;
};
