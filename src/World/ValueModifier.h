// Value modifiers: members of script objects animated over time.
//
// A modifier runs its time from 0 to FinalTime on one of the container's
// eight clocks (world, HUD layer 0, application, play time; 4-7 stand
// still), shapes the progress with a curve text and writes the blend of each
// single modifier's Inicial and Final into its target's member. Targets are
// weak references: a target that dies is simply no longer written. A
// finished (or script-cancelled) modifier sets bDelete and is deleted at the
// container's next update, so scripts may create and cancel modifiers from
// inside their callbacks. The curve texts are shared with the HUD and the
// effects, which call EvalModifierCurve with texts of their own.
#pragma once

#include "Global/Name.h"
#include "Global/Script/BaseScriptType.h"
#include "Global/Script/BaseScriptTypeArray.h"
#include "LuaInterface/Functions/PyFunction.h"

// The factor of x shaped by the curve text, one operation per character.
float EvalModifierCurve(float x, const char* curve);

class cValueModifierContainer;
class cBaseScriptValue;

class cSingleValueModifier : public cBaseScriptType {
public:
    cSingleValueModifier();
    const char* GetTypeName() const override { return "cSingleValueModifier"; }

    // Sets target and member and reads the member's current value into Inicial.
    void SetValue(cBaseScriptType* object, const char* name);
    // Writes the blend of Inicial and Final at factor f into the target.
    void Apply(float f);

    cBaseScriptType* GetTarget() const { return m_target.Get(); }
    const char* GetMemberName() const { return m_name.c_str() ? m_name.c_str() : ""; }
    float m_inicial[4];
    float m_final[4];

    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

private:
    cWeakRef m_target;
    CName m_name;
    // The member last found by name and the table it was found in: a
    // modifier writes the same member every update.
    cBaseScriptAccess* m_foundIn = nullptr;
    cBaseScriptValue* m_found = nullptr;
};

class cValueModifier : public cBaseScriptType {
public:
    enum { CURVE_SIZE = 32 };
    cValueModifier();
    const char* GetTypeName() const override { return "cValueModifier"; }

    void Update(float dt);
    float Evaluate(float f) const { return EvalModifierCurve(f, m_curve); }
    // Cut to 31 characters.
    void SetCurve(const char* text);
    const char* GetCurve() const { return m_curve; }

    cValueModifier* m_next;
    // Told when bDelete may have been set, so its update looks for finished modifiers.
    class cValueModifierContainer* m_owner;
    // What every update reads sits together; the handles come last.
    bool m_bDelete;
    int m_timeType;
    float m_actualTime;
    float m_finalTime;
    float m_iFactor;
    cBaseScriptTypeArray<cSingleValueModifier> m_values;
    cPy_Function m_onEnd;
    cPy_Function m_func;

    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

private:
    char m_curve[CURVE_SIZE];
};

class cValueModifierContainer : public cBaseScriptType {
public:
    enum { CLOCKS = 8 };
    enum { TIME_WORLD = 0, TIME_SCORER = 1, TIME_SYSTEM = 2, TIME_PLAY = 3 };
    cValueModifierContainer();
    ~cValueModifierContainer() override;
    cValueModifierContainer(const cValueModifierContainer&) = delete;
    cValueModifierContainer& operator=(const cValueModifierContainer&) = delete;
    const char* GetTypeName() const override { return "cValueModifierContainer"; }

    // The current reading of clock type (0..3; the others never move).
    void SetTime(int type, float now);
    // Deletes the finished modifiers, then runs the others on their clocks.
    void Update();
    // A new modifier at the front of the list.
    cValueModifier* New();
    cValueModifier* GetFirst() const { return m_first; }
    void RemoveAll();

    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

private:
    cValueModifier* m_first;
    float m_previous[CLOCKS];
    float m_current[CLOCKS];
    friend class cValueModifier;
    // Some modifier may have bDelete set (saves the walk that deletes them otherwise).
    bool m_deletePending;
    // Clocks that did not start at 0 (the application's) must not jump on their first reading.
    bool m_started;
};
