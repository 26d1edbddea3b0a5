// Value modifiers and their curves (see ValueModifier.h).
#include "World/ValueModifier.h"

#include "Global/Math/Random.h"
#include "Global/Script/BaseScriptAccess.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstring>

namespace {

// Animates members of script objects. The container hands each modifier the time passed on its
// clock, the modifier turns its elapsed share of FinalTime into a factor through a curve text, and
// its single modifiers blend two stored four-component values by that factor and write the result
// into their targets. Deletion is deferred: a finished or cancelled modifier raises its own flag
// and the container's, and the next container update unlinks it before running the rest. Clock
// readings have to be set before that update, since progress comes from the difference to the
// previous reading. The access overrides expose the same state to scripts and pass other names to
// the base class.
bool Is(const char* name, const char* member) {
    return name && std::strcmp(name, member) == 0;
}

// Climbs from 0 at x = 0 to 1 at x = 0.5 and falls back to 0 at x = 1, so 0.25 and 0.75 both give
// 0.5. Input outside 0..1 gives a negative result.
long double Tent(long double x) {
    return x < 0.5L ? 2.0L * x : 2.0L - 2.0L * x;
}

// Scripts may hand in anything; a value that is not a finite number is refused before it spreads into targets.
bool Finite(const char* what, double value) {
    if (std::isfinite(value))
        return true;
    DebugPrintfCh(DEBUG_CH_ERROR, "ERROR : value modifier '%s': not a finite number\n", what);
    return false;
}

// The result goes straight into a %s of the log lines, so a null description becomes an empty
// text.
const char* DescriptionOf(cBaseScriptType* object) {
    const char* d = object->GetDescription();
    return d ? d : "";
}

} // namespace

// Each character reshapes the result so far, so their order matters: for x = 0.5 the text "2i"
// gives 1 - 0.25 = 0.75, but "i2" gives 0.5 squared = 0.25. X keeps the unshaped input for the
// operations that mix it in again. A null or empty text returns x, and unknown characters change
// nothing.
float EvalModifierCurve(float x, const char* curve) {
    const long double X = x;
    long double y = X;
    for (const char* c = curve ? curve : ""; *c; ++c) {
        switch (*c) {
        case '2':
            y = y * y;
            break;
        case 'q':
            // A negative value has no root; it stays at 0 instead of turning into NaN.
            y = y > 0.0L ? std::sqrt(y) : 0.0L;
            break;
        case 'i':
            y = 1.0L - y;
            break;
        case 'z':
            y = 2.0L * y - 1.0L;
            break;
        // Fades by the unshaped X, not by y: "2I" at x = 0.5 gives 0.25 * 0.5 = 0.125. The product
        // reaches 0 at X = 1.
        case 'I':
            y = y * (1.0L - X);
            break;
        // Stretches y from 0..1 to -1..1 first and then fades it with X, so a swing to both sides
        // dies out at the end.
        case 'P':
            y = (1.0L - X) * (2.0L * y - 1.0L);
            break;
        case 'O':
            y = y * Tent(X);
            break;
        case 'C':
            y = Tent(X) * (2.0L * y - 1.0L);
            break;
        case 'o':
            y = Tent(y);
            break;
        // Keeps 0 and 1 in place and sags between them: 0.5 becomes 0.25 * 1.5 = 0.375.
        case 'a':
            y = y * y * (2.0L - y);
            break;
        // Two parabolas that meet at 0.5, for a slow start and a slow end: 0.25 becomes 0.125 and
        // 0.75 becomes 3 - 1.125 - 1 = 0.875.
        case 's':
            y = y < 0.5L ? 2.0L * y * y : 4.0L * y - 2.0L * y * y - 1.0L;
            break;
        // The inverse of 's' within 0..1: 0.125 goes back to 0.25 and 0.875 to 0.75. The inner
        // tests keep negative numbers out of the roots when an earlier operation left that range.
        case 'S':
            y = y < 0.5L ? std::sqrt(y > 0.0L ? y / 2.0L : 0.0L)
                         : 1.0L - std::sqrt(y < 1.0L ? (1.0L - y) / 2.0L : 0.0L);
            break;
        // Holds 1 until y reaches 0.1, then drops to 0.01 and climbs in a straight line back to 1
        // at y = 1.
        case 'd':
            y = y < 0.1L ? 1.0L : 1.1L * y - 0.1L;
            break;
        // Draws a new random number per character, so the same x gives another result on the next
        // call. 'r' lands between 0 and v, 'R' between -v and v.
        case 'r':
        case 'R': {
            const long double u = (long double)(Rand() & 0x7FFF) / 32767.0L;
            const long double v = (float)y;
            y = *c == 'r' ? v * u : v * (2.0L * u - 1.0L);
            break;
        }
        default:
            break;
        }
    }
    // At the very end of the time, rounding left over from the operations is snapped to exactly 0
    // or 1, so a finished curve lands on its end value. Other inputs keep their small differences.
    if (x == 1.0f) {
        if (y > -0.00001L && y < 0.00001L)
            return 0.0f;
        if (y > 0.99999L && y < 1.00001L)
            return 1.0f;
    }
    return float(y);
}

// ---- single modifier ----

cSingleValueModifier::cSingleValueModifier() : m_inicial{0, 0, 0, 0}, m_final{0, 0, 0, 0} {}

// Binds the target and takes its present value as the start of the blend. The cached member is
// dropped because it belonged to the former target or name. Final stays as it was; Inicial becomes
// 0 in every component that could not be read, and in all four without an object or a name.
void cSingleValueModifier::SetValue(cBaseScriptType* object, const char* name) {
    m_target = object;
    m_name = name ? name : "";
    m_foundIn = nullptr;
    m_found = nullptr;
    double v[4] = {0, 0, 0, 0};
    if (object && name && *name) {
        const char* what = DescriptionOf(object);
        if (cBaseScriptValue* member = FindScriptMember(object, name)) {
            // A member found in the script table is read by its own kind. Integers and floats fill
            // component 0 only, and a refused read is logged and leaves zeros.
            switch (member->GetBaseKind()) {
            case SCRIPT_BASE_INT: {
                int i = 0;
                if (member->AccessInt(object, &i, false))
                    v[0] = i;
                else
                    DebugPrintfCh(DEBUG_CH_ERROR,
                                  "ERROR cSingleValueModifier::SetValue():\n '%s'->'%s' integer write only.\n", what,
                                  name);
                break;
            }
            case SCRIPT_BASE_FLOAT:
                if (!member->AccessFloat(object, &v[0], false)) {
                    v[0] = 0;
                    DebugPrintfCh(DEBUG_CH_ERROR,
                                  "ERROR cSingleValueModifier::SetValue():\n '%s'->'%s' floating write only.\n", what,
                                  name);
                }
                break;
            case SCRIPT_BASE_VECTOR:
                if (!member->AccessVector(object, &v[0], &v[1], &v[2], &v[3], false)) {
                    v[0] = v[1] = v[2] = v[3] = 0;
                    DebugPrintfCh(DEBUG_CH_ERROR,
                                  "ERROR cSingleValueModifier::SetValue():\n '%s'->'%s' vector write only.\n", what,
                                  name);
                }
                break;
            default:
                DebugPrintfCh(
                    DEBUG_CH_ERROR,
                    "ERROR cSingleValueModifier::SetValue():\n '%s'->'%s' in not a vector or a float value.\n", what,
                    name);
                break;
            }
        } else {
            // Without a table entry the object is asked by name, from the widest kind to the
            // narrowest: vector, float, integer. The comma expressions clear v again before each
            // further try, so a refused attempt leaves nothing behind in Inicial.
            int i = 0;
            if (object->AccessVector4(name, &v[0], &v[1], &v[2], &v[3], false)) {
            } else if (v[0] = v[1] = v[2] = v[3] = 0, object->AccessFloat(name, &v[0], false)) {
            } else if (v[0] = 0, object->AccessInt(name, &i, false)) {
                v[0] = i;
            } else {
                DebugPrintfCh(
                    DEBUG_CH_ERROR,
                    "ERROR cSingleValueModifier::SetValue():\n '%s'->'%s' in not a vector or a float value.\n", what,
                    name);
            }
        }
    }
    // A NaN or infinity read from the member becomes 0; otherwise each later blend would carry it
    // on.
    for (int k = 0; k < 4; ++k)
        m_inicial[k] = std::isfinite(v[k]) ? float(v[k]) : 0.0f;
}

// Does nothing once the target has died or while no member name is set. The factor is not clamped,
// so a curve may overshoot: Inicial 0 and Final 10 at f = 1.5 write 15.
void cSingleValueModifier::Apply(float f) {
    cBaseScriptType* target = m_target.Get();
    const char* name = GetMemberName();
    if (!target || !*name)
        return;
    double v[4];
    // Close to either end the stored values are used as they are. The blend formula could miss
    // Final by a rounding step, which would leave the member slightly off after the last update.
    if (f > 0.99999f && f < 1.00001f) {
        for (int k = 0; k < 4; ++k)
            v[k] = m_final[k];
    } else if (f > -0.00001f && f < 0.00001f) {
        for (int k = 0; k < 4; ++k)
            v[k] = m_inicial[k];
    } else {
        for (int k = 0; k < 4; ++k)
            v[k] = double(m_inicial[k] + (m_final[k] - m_inicial[k]) * f);
    }
    // The cached member holds only while the target still answers with the table it was found in.
    // A different table, no table or an earlier miss leads to a new lookup, so a member that
    // appears later is still picked up.
    cBaseScriptAccess* access = target->GetScriptAccess();
    if (!access || access != m_foundIn || !m_found) {
        m_found = FindScriptMember(target, name);
        m_foundIn = access;
    }
    if (cBaseScriptValue* member = m_found) {
        switch (member->GetBaseKind()) {
        case SCRIPT_BASE_INT: {
            // Integer members take component 0 only, converted from the blended number.
            int i = ScriptNumberToInt(v[0]);
            if (!member->AccessInt(target, &i, true))
                DebugPrintfCh(DEBUG_CH_ERROR, "ERROR cSingleValueModifier::Slot():\n '%s'->'%s' integer write only.\n",
                              DescriptionOf(target), name);
            break;
        }
        case SCRIPT_BASE_FLOAT:
            if (!member->AccessFloat(target, &v[0], true))
                DebugPrintfCh(DEBUG_CH_ERROR, "ERROR cSingleValueModifier::Slot():\n '%s'->'%s' floating write only.\n",
                              DescriptionOf(target), name);
            break;
        case SCRIPT_BASE_VECTOR:
            if (!member->AccessVector(target, &v[0], &v[1], &v[2], &v[3], true))
                DebugPrintfCh(DEBUG_CH_ERROR, "ERROR cSingleValueModifier::Slot():\n '%s'->'%s' vector write only.\n",
                              DescriptionOf(target), name);
            break;
        default:
            DebugPrintfCh(DEBUG_CH_ERROR,
                          "ERROR cSingleValueModifier::Slot():\n '%s'->'%s' in not a vector or a float value.\n",
                          DescriptionOf(target), name);
            break;
        }
        // A table entry settles the matter: even after a refused write the access by name below is
        // not tried.
        return;
    }
    // Same order as in SetValue: vector, float, integer. Each try gets its own copy, so a refused
    // call that alters its arguments cannot spoil the value for the next one.
    double x = v[0], y = v[1], z = v[2], w = v[3];
    if (target->AccessVector4(name, &x, &y, &z, &w, true))
        return;
    double n = v[0];
    if (target->AccessFloat(name, &n, true))
        return;
    int i = ScriptNumberToInt(v[0]);
    if (target->AccessInt(name, &i, true))
        return;
    DebugPrintfCh(DEBUG_CH_ERROR,
                  "ERROR cSingleValueModifier::Slot(%f):\n '%s'->'%s' in not a vector or a float value.\n", double(f),
                  DescriptionOf(target), name);
}

// As a plain number, Inicial and Final show their first component only; the other three stay
// untouched. A value that is not finite is logged and dropped, yet the call returns true because
// the name was handled.
bool cSingleValueModifier::AccessFloat(const char* name, double* value, bool set) {
    float* field = Is(name, "Inicial") ? m_inicial : Is(name, "Final") ? m_final : nullptr;
    if (!field)
        return cBaseScriptType::AccessFloat(name, value, set);
    if (!set)
        *value = field[0];
    else if (Finite(name, *value))
        field[0] = float(*value);
    return true;
}

// Null component pointers are skipped in both directions, which lets AccessVector3 share this
// code.
bool cSingleValueModifier::AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) {
    float* field = Is(name, "Inicial") ? m_inicial : Is(name, "Final") ? m_final : nullptr;
    if (!field)
        return cBaseScriptType::AccessVector4(name, x, y, z, w, set);
    double* c[4] = {x, y, z, w};
    // All components are checked before any is stored, so a vector with one bad number leaves the
    // whole field unchanged.
    if (set) {
        for (double* v : c)
            if (v && !Finite(name, *v))
                return true;
    }
    for (int k = 0; k < 4; ++k) {
        if (set && c[k])
            field[k] = float(*c[k]);
        else if (!set && c[k])
            *c[k] = field[k];
    }
    return true;
}

// Passes null for w, so the fourth component keeps its value on a write.
bool cSingleValueModifier::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (Is(name, "Inicial") || Is(name, "Final"))
        return AccessVector4(name, x, y, z, nullptr, set);
    return cBaseScriptType::AccessVector3(name, x, y, z, set);
}

// Changes the target alone: the member name stays and Inicial is not read again, unlike SetValue.
// The cache needs no reset here, since Apply compares the new target's table with the remembered
// one.
bool cSingleValueModifier::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (!Is(name, "oObject"))
        return cBaseScriptType::AccessObject(name, value, set);
    if (set)
        m_target = *value;
    else
        *value = m_target.Get();
    return true;
}

int cSingleValueModifier::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!Is(name, "SetValue"))
        return cBaseScriptType::CallFunction(name, args, state);
    // Null args give 1 without running anything; a real call returns 0, as SetValue has no
    // results.
    if (!args)
        return 1;
    cScriptArgs in(args);
    cBaseScriptType* object = nullptr;
    char member[256];
    if (!in.Match("os") || !in.ReadObject(&object) || !in.ReadString(member, sizeof(member))) {
        DebugPrintfCh(DEBUG_CH_ERROR, "ERROR cSingleValueModifier::SetValue(): expects an object and a member name\n");
        return 0;
    }
    SetValue(object, member);
    return 0;
}

// ---- modifier ----

cValueModifier::cValueModifier()
    : m_next(nullptr), m_owner(nullptr), m_bDelete(false), m_timeType(0), m_actualTime(0.0f), m_finalTime(1.0f),
      m_iFactor(0.0f) {
    // Gives new modifiers a soft start and end, and fills m_curve, which the initializer list
    // leaves out.
    SetCurve("s");
}

// The copy stops after 31 characters and would not end a longer text itself, hence the explicit
// zero. Null empties the curve, which makes the progress linear.
void cValueModifier::SetCurve(const char* text) {
    std::strncpy(m_curve, text ? text : "", CURVE_SIZE - 1);
    m_curve[CURVE_SIZE - 1] = 0;
}

// The order is time, factor, Func, values, OnEnd. Func can therefore still change iFactor or the
// single modifiers before they write, and OnEnd sees the final values already in the targets.
void cValueModifier::Update(float dt) {
    // Written as a negation so that a NaN step is refused along with zero and negative ones. A
    // modifier cancelled between updates stops here, without its OnEnd.
    if (!(dt > 0.0f) || m_bDelete)
        return;
    m_actualTime += dt;
    // Clamping makes the ratio exactly 1 on the last step: with FinalTime 2, time 1.9 and dt 0.2,
    // the time becomes 2 instead of 2.1. A FinalTime of 0 or less finishes on the first positive
    // step.
    if (m_actualTime >= m_finalTime) {
        m_bDelete = true;
        if (m_owner)
            m_owner->m_deletePending = true;
        m_actualTime = m_finalTime;
    }
    // Stands as the factor when FinalTime is not positive, which also avoids the division by zero.
    m_iFactor = 1.0f;
    if (m_finalTime > 0.0f)
        m_iFactor = EvalModifierCurve(m_actualTime / m_finalTime, m_curve);
    if (m_func.IsSet()) {
        m_func.PushObject(this);
        m_func.Call(false);
    }
    // Func may have resized the array: the count is read for every element.
    for (int k = 0; k < m_values.GetCount(); ++k)
        m_values.GetItem(k)->Apply(m_iFactor);
    // Also reached when Func sets bDelete during this update. OnEnd may clear bDelete and set
    // ActualTime back to 0 to run the modifier again, because the deletion waits for the
    // container's next update.
    if (m_bDelete && m_onEnd.IsSet()) {
        m_onEnd.PushObject(this);
        m_onEnd.Call(false);
    }
}

// Setting the flag also tells the owner to sweep. Clearing it leaves the owner's mark up, which
// costs one walk that finds nothing.
bool cValueModifier::AccessBool(const char* name, bool* value, bool set) {
    if (!Is(name, "bDelete"))
        return cBaseScriptType::AccessBool(name, value, set);
    if (set) {
        m_bDelete = *value;
        if (m_bDelete && m_owner)
            m_owner->m_deletePending = true;
    } else
        *value = m_bDelete;
    return true;
}

bool cValueModifier::AccessInt(const char* name, int* value, bool set) {
    if (!Is(name, "TimeType"))
        return cBaseScriptType::AccessInt(name, value, set);
    // Any number is stored; the container skips types outside its eight clocks, so such a modifier
    // stands still.
    if (set)
        m_timeType = *value;
    else
        *value = m_timeType;
    return true;
}

// Writing ActualTime moves the modifier along its course, but iFactor and the targets follow only
// at its next update.
bool cValueModifier::AccessFloat(const char* name, double* value, bool set) {
    float* field = Is(name, "FinalTime")    ? &m_finalTime
                   : Is(name, "ActualTime") ? &m_actualTime
                   : Is(name, "iFactor")    ? &m_iFactor
                                            : nullptr;
    if (!field)
        return cBaseScriptType::AccessFloat(name, value, set);
    if (!set)
        *value = *field;
    else if (Finite(name, *value))
        *field = float(*value);
    return true;
}

bool cValueModifier::AccessString(const char* name, const char** value, bool set) {
    cPy_Function* function = Is(name, "OnEnd") ? &m_onEnd : Is(name, "Func") ? &m_func : nullptr;
    if (function) {
        if (!set) {
            *value = function->GetName();
            return true;
        }
        // A text without a library part leaves the handle unbound (logged by the handle).
        function->SetFunc(*value ? *value : "");
        return true;
    }
    if (Is(name, "FactorStack")) {
        if (set)
            SetCurve(*value);
        else
            *value = m_curve;
        return true;
    }
    return cBaseScriptType::AccessString(name, value, set);
}

// oNext and oValues can only be read; an attempt to set them goes on to the base class.
bool cValueModifier::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (!set && Is(name, "oNext")) {
        *value = m_next;
        return true;
    }
    if (!set && Is(name, "oValues")) {
        *value = &m_values;
        return true;
    }
    return cBaseScriptType::AccessObject(name, value, set);
}

// Lets a script run a number through this modifier's curve without touching its time or its
// targets. Arguments that do not match give no result.
int cValueModifier::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!Is(name, "Factorize"))
        return cBaseScriptType::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    float x = 0.0f;
    if (!in.Match("f") || !in.ReadFloat(&x))
        return 0;
    return ScriptPushResults(state, "f", double(Evaluate(x)));
}

// ---- container ----

cValueModifierContainer::cValueModifierContainer() : m_first(nullptr), m_deletePending(false), m_started(false) {
    for (int k = 0; k < CLOCKS; ++k)
        m_previous[k] = m_current[k] = 0.0f;
}

cValueModifierContainer::~cValueModifierContainer() {
    RemoveAll();
}

// Clocks 4 to 7 keep their initial 0, so their difference is 0 and modifiers on them do not
// advance.
void cValueModifierContainer::SetTime(int type, float now) {
    if (type >= 0 && type <= TIME_PLAY)
        m_current[type] = now;
}

void cValueModifierContainer::Update() {
    // The first update takes the present readings as its base: a clock that already shows 120
    // gives a step of 0, not 120.
    if (!m_started) {
        m_started = true;
        for (int k = 0; k < CLOCKS; ++k)
            m_previous[k] = m_current[k];
    }
    // Set again by any modifier that finishes or is cancelled from here on.
    const bool sweep = m_deletePending;
    m_deletePending = false;
    // link points at the pointer that leads to the current modifier, so removing the first one
    // needs no special case. It stays null when nothing is marked, which skips the walk.
    for (cValueModifier** link = sweep ? &m_first : nullptr; link && *link;) {
        cValueModifier* m = *link;
        if (m->m_bDelete) {
            *link = m->m_next;
            delete m;
        } else {
            link = &m->m_next;
        }
    }
    // A modifier made by a callback goes to the front and waits for the next update.
    for (cValueModifier* m = m_first; m; m = m->m_next) {
        // A chain of dependent loads: ask for the next modifier and this one's elements early.
        __builtin_prefetch(m->m_next);
        __builtin_prefetch(m->m_values.GetItem(0));
        const int type = m->m_timeType;
        if (type >= 0 && type < CLOCKS)
            m->Update(m_current[type] - m_previous[type]);
    }
    // Taken over after the walk, so a modifier created by a callback counts its time from this
    // update's readings.
    for (int k = 0; k < CLOCKS; ++k)
        m_previous[k] = m_current[k];
}

// The container keeps ownership. The returned pointer is good until the modifier is marked and
// swept, or the list is emptied.
cValueModifier* cValueModifierContainer::New() {
    cValueModifier* m = new cValueModifier;
    m->m_owner = this;
    m->m_next = m_first;
    m_first = m;
    return m;
}

// Deletes running modifiers too, without calling OnEnd. It must not run from within Update, whose
// walk still reads the current modifier afterwards.
void cValueModifierContainer::RemoveAll() {
    while (m_first) {
        cValueModifier* next = m_first->m_next;
        delete m_first;
        m_first = next;
    }
}

bool cValueModifierContainer::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (!set && Is(name, "oFirst")) {
        *value = m_first;
        return true;
    }
    return cBaseScriptType::AccessObject(name, value, set);
}

int cValueModifierContainer::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!Is(name, "New"))
        return cBaseScriptType::CallFunction(name, args, state);
    if (!args)
        return 1;
    return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(New()));
}
