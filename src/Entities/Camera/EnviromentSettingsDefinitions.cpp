// Typed environment properties and the presets that hold them.
#include "Entities/Camera/EnviromentSettingsDefinitions.h"

#include "Entities/Camera/EnviromentManager.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Both texts must be non-null; the comparison is exact, including case.
bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

// Cuts the text to size - 1 characters and always terminates it; null gives an empty string.
void CopyText(char* out, size_t size, const char* text) {
    std::snprintf(out, size, "%s", text ? text : "");
}

// Folds "no such variable" and "read-only" into null, so the writers below need a single test.
cGvar* Writable(cGvar* g) {
    return g && !g->IsReadOnly() ? g : nullptr;
}

// The present value of a number variable (bool as 0 or 1); false for others.
bool ReadNumber(cGvar* g, double* out) {
    // Each number type fits a double without loss, so the callers can work with one type. For
    // other types out is not touched.
    switch (g->GetType()) {
    case GVAR_TYPE_FLOAT:
        *out = static_cast<cFGvar*>(g)->GetValue();
        return true;
    case GVAR_TYPE_INT:
        *out = static_cast<cIGvar*>(g)->GetValue();
        return true;
    case GVAR_TYPE_BOOL:
        *out = static_cast<cBGvar*>(g)->GetValue() ? 1 : 0;
        return true;
    default:
        return false;
    }
}

void WriteNumber(cGvar* g, double v) {
    switch (g->GetType()) {
    case GVAR_TYPE_FLOAT:
        static_cast<cFGvar*>(g)->SetValue(float(v));
        break;
    case GVAR_TYPE_INT:
        static_cast<cIGvar*>(g)->SetValue(ScriptNumberToInt(v));
        break;
    case GVAR_TYPE_BOOL:
        // Only 1 makes a bool variable true: writing 2 gives false.
        static_cast<cBGvar*>(g)->SetValue(ScriptNumberToInt(v) == 1);
        break;
    default:
        break;
    }
}

// The storage classes differ only in how a value is written, read and mixed.
template <class T> struct EnvKindOf;
// The kind number stands for the storage class. It is tested before a base pointer is cast to
// CEnviromentProperty<T>, so each class needs a number of its own.
template <> struct EnvKindOf<bool> {
    static const int kind = EP_BOOL;
};
template <> struct EnvKindOf<int> {
    static const int kind = EP_INTEGER;
};
template <> struct EnvKindOf<float> {
    static const int kind = EP_FLOAT;
};
template <> struct EnvKindOf<V4D> {
    static const int kind = EP_COLOR;
};

// Goes through WriteNumber, so a bool property can also drive an integer or float variable, as 1
// or 0.
void WriteValue(cGvar* var, bool v) {
    if (cGvar* g = Writable(var))
        WriteNumber(g, v ? 1 : 0);
}
void WriteValue(cGvar* var, int v) {
    if (cGvar* g = Writable(var))
        WriteNumber(g, v);
}
void WriteValue(cGvar* g, float v) {
    // SetValue itself leaves a read-only variable alone.
    if (g && g->GetType() == GVAR_TYPE_FLOAT)
        static_cast<cFGvar*>(g)->SetValue(v);
    else if ((g = Writable(g)) != nullptr)
        WriteNumber(g, v);
}
// There is no conversion between vectors and numbers: a colour property leaves a variable of
// another type unchanged.
void WriteValue(cGvar* var, const V4D& v) {
    cGvar* g = Writable(var);
    if (g && g->GetType() == GVAR_TYPE_VECTOR)
        static_cast<cVGvar*>(g)->SetValue(v.x, v.y, v.z, v.w);
}

bool ReadValue(cGvar* g, double* v) {
    return g && ReadNumber(g, v);
}
bool ReadValue(cGvar* g, V4D* v) {
    if (!g || g->GetType() != GVAR_TYPE_VECTOR)
        return false;
    const float* p = static_cast<cVGvar*>(g)->GetValue();
    *v = V4D(p[0], p[1], p[2], p[3]);
    return true;
}

// When the variable is missing or holds no number, out is not written, so the property keeps the
// value it had. The overloads below follow the same rule.
void ReadPresent(cGvar* g, bool* out) {
    double c = 0;
    if (ReadValue(g, &c))
        *out = ScriptNumberToInt(c) != 0;
}
void ReadPresent(cGvar* g, int* out) {
    double c = 0;
    if (ReadValue(g, &c))
        *out = ScriptNumberToInt(c);
}
void ReadPresent(cGvar* g, float* out) {
    double c = 0;
    if (ReadValue(g, &c))
        *out = float(c);
}
void ReadPresent(cGvar* g, V4D* out) {
    ReadValue(g, out);
}

// (1 - f)·a + f·b, truncated toward zero for integers.
bool Mix(bool a, bool, float) {
    // A bool has no middle value, so the source's value holds for the whole blend. It changes when
    // Apply sees a fraction of 1 or more and writes the target's value without calling Mix.
    return a;
}
// Computed in double so that large integers keep their exact value. Mixing 10 and 15 at 0.5 gives
// 12.5, stored as 12.
int Mix(int a, int b, float f) {
    return ScriptNumberToInt((1.0 - double(f)) * a + double(f) * b);
}
float Mix(float a, float b, float f) {
    return (1.0f - f) * a + f * b;
}
V4D Mix(const V4D& a, const V4D& b, float f) {
    return V4D(Mix(a.x, b.x, f), Mix(a.y, b.y, f), Mix(a.z, b.z, f), Mix(a.w, b.w, f));
}

// The preset's own value counts only at a fraction of exactly 1; below that the variable's present
// value is written back.
void BlendPresent(cGvar* var, bool own, float f) {
    cGvar* g = Writable(var);
    if (!g)
        return;
    double c = 0;
    if (!ReadNumber(g, &c))
        return;
    // Only an exact 1 reads as true; anything else is rewritten as 0.
    WriteNumber(g, f == 1.0f ? (own ? 1 : 0) : (ScriptNumberToInt(c) == 1 ? 1 : 0));
}
// The variable's present value is the start and the property's value the end: 8 in the variable, 4
// in the property and a fraction of 0.25 give 7. A missing or non-number variable is skipped.
void BlendPresent(cGvar* name, int own, float f) {
    double c = 0;
    if (ReadValue(name, &c))
        WriteValue(name, Mix(ScriptNumberToInt(c), own, f));
}
void BlendPresent(cGvar* name, float own, float f) {
    double c = 0;
    if (ReadValue(name, &c))
        WriteValue(name, Mix(float(c), own, f));
}
void BlendPresent(cGvar* name, const V4D& own, float f) {
    V4D c;
    if (ReadValue(name, &c))
        WriteValue(name, Mix(c, own, f));
}

} // namespace

const char* EnvPropertyKindName(int kind) {
    // The order must match the EP_ numbers, since the kind is used as the index. Scripts pass
    // these same texts as the type when they add or modify properties.
    static const char* const kNames[] = {"EP_BOOL", "EP_INTEGER", "EP_FLOAT", "EP_COLOR"};
    return kind >= 0 && kind <= 3 ? kNames[kind] : "UNKNOWN";
}

IEnviromentProperty::IEnviromentProperty(const char* n, int k) : kind(k) {
    SetName(n);
}

void IEnviromentProperty::SetName(const char* text) {
    CopyText(name, sizeof(name), text);
    // Forgets the variable found under the old name; without this the property would go on writing
    // to it.
    m_looked = false;
}

// Levels declare and drop variables at run time: a kept pointer is trusted
// only while the variable list is the one it was found in.
cGvar* IEnviromentProperty::LookUpVariable() const {
    // A failed search is recorded in the same way, with m_looked set and a null variable. The
    // writers and readers above accept that null.
    m_variable = FindGvar(name);
    m_generation = GvarListGeneration();
    m_looked = true;
    return m_variable;
}

// Properties ---------------------------------------------------------------------------------

template <class T>
CEnviromentProperty<T>::CEnviromentProperty(const char* n, const T& v)
    : IEnviromentProperty(n, EnvKindOf<T>::kind), value(v) {}

// With set on, *v is stored in the member; otherwise the member is copied to *v. True means the
// name was handled here, and other names go on to the base class. The other Access methods share
// this pattern.
template <class T> bool CEnviromentProperty<T>::AccessBool(const char* member, bool* v, bool set) {
    if (Is(member, "bSynch")) {
        if (set)
            bSynch = *v;
        else
            *v = bSynch;
        return true;
    }
    return cBaseScriptType::AccessBool(member, v, set);
}

// The general version knows no "value"; only the classes specialised below offer theirs as an
// integer.
template <class T> bool CEnviromentProperty<T>::AccessInt(const char* member, int* v, bool set) {
    return cBaseScriptType::AccessInt(member, v, set);
}
// A bool can be read and written as an integer, with each nonzero number taken as true.
template <> bool CEnviromentProperty<bool>::AccessInt(const char* member, int* v, bool set) {
    if (Is(member, "value")) {
        if (set)
            value = *v != 0;
        else
            *v = value ? 1 : 0;
        return true;
    }
    return cBaseScriptType::AccessInt(member, v, set);
}
template <> bool CEnviromentProperty<int>::AccessInt(const char* member, int* v, bool set) {
    if (Is(member, "value")) {
        if (set)
            value = *v;
        else
            *v = value;
        return true;
    }
    return cBaseScriptType::AccessInt(member, v, set);
}

template <class T> bool CEnviromentProperty<T>::AccessFloat(const char* member, double* v, bool set) {
    return cBaseScriptType::AccessFloat(member, v, set);
}
template <> bool CEnviromentProperty<bool>::AccessFloat(const char* member, double* v, bool set) {
    if (Is(member, "value")) {
        // Compared with 0 before any conversion to an integer, so 0.5 sets true.
        if (set)
            value = *v != 0;
        else
            *v = value ? 1 : 0;
        return true;
    }
    return cBaseScriptType::AccessFloat(member, v, set);
}
// A script number written here becomes an integer through ScriptNumberToInt, the same conversion
// the variables get.
template <> bool CEnviromentProperty<int>::AccessFloat(const char* member, double* v, bool set) {
    if (Is(member, "value")) {
        if (set)
            value = ScriptNumberToInt(*v);
        else
            *v = value;
        return true;
    }
    return cBaseScriptType::AccessFloat(member, v, set);
}
// Storing narrows the double to float, so a value read back can differ in its last digits from the
// one written.
template <> bool CEnviromentProperty<float>::AccessFloat(const char* member, double* v, bool set) {
    if (Is(member, "value")) {
        if (set)
            value = float(*v);
        else
            *v = value;
        return true;
    }
    return cBaseScriptType::AccessFloat(member, v, set);
}

// Writing "name" goes through SetName, so the next access looks for the variable of the new name.
// Reading hands out a pointer to the property's own buffer, which lasts only as long as the
// property.
template <class T> bool CEnviromentProperty<T>::AccessString(const char* member, const char** v, bool set) {
    if (Is(member, "name")) {
        if (set)
            SetName(*v);
        else
            *v = name;
        return true;
    }
    if (Is(member, "type")) {
        // The type cannot be set, because kind has to agree with the class this object was created
        // as.
        if (set)
            return false;
        *v = EnvPropertyKindName(kind);
        return true;
    }
    return cBaseScriptType::AccessString(member, v, set);
}

template <class T>
bool CEnviromentProperty<T>::AccessVector4(const char* member, double* x, double* y, double* z, double* w, bool set) {
    return cBaseScriptType::AccessVector4(member, x, y, z, w, set);
}
template <>
bool CEnviromentProperty<V4D>::AccessVector4(const char* member, double* x, double* y, double* z, double* w,
                                             bool set) {
    if (Is(member, "value")) {
        if (set) {
            // w may be null for a caller with three numbers: storing then keeps the old fourth
            // component, and reading leaves it out.
            value = V4D(float(*x), float(*y), float(*z), w ? float(*w) : value.w);
        } else {
            *x = value.x, *y = value.y, *z = value.z;
            if (w)
                *w = value.w;
        }
        return true;
    }
    return cBaseScriptType::AccessVector4(member, x, y, z, w, set);
}

// Writes this property's variable with the source mixed toward the own value: source 10, own 20
// and fraction 0.25 give 12.5. From a fraction of 1 on, or without a usable source, the own value
// is written as it is, free of rounding.
template <class T> void CEnviromentProperty<T>::Apply(float fraction, IEnviromentProperty* source) {
    // Positions pair properties; a source of another class counts as none.
    auto* s = source && source->kind == kind ? static_cast<CEnviromentProperty<T>*>(source) : nullptr;
    if (fraction >= 1.0f || !s)
        WriteValue(Variable(), value);
    else
        WriteValue(Variable(), Mix(s->value, value, fraction));
}

// Takes the variable's present value into the property, the reverse of Apply.
template <class T> void CEnviromentProperty<T>::TakeCurrent() {
    ReadPresent(Variable(), &value);
}

template <class T> void CEnviromentProperty<T>::BlendFromCurrent(float fraction) {
    // Returning here leaves the variable wholly untouched, where a mix at 0 would still write it.
    if (fraction <= 0.0f)
        return;
    BlendPresent(Variable(), value, fraction);
}

template <class T>
void CEnviromentProperty<T>::Clone(IEnviromentProperty** property, cBaseScriptType** object) const {
    // Both results point to the one new object, which the caller then owns. Only the name and the
    // value are handed on; bSynch is whatever a new property starts with.
    auto* copy = new CEnviromentProperty<T>(name, value);
    *property = copy;
    *object = copy;
}

template <class T> void CEnviromentProperty<T>::CopyValue(const IEnviromentProperty* other) {
    // The kinds must agree before the cast; a null or differing property leaves the value alone.
    if (other && other->kind == kind)
        value = static_cast<const CEnviromentProperty<T>*>(other)->value;
}

// The member bodies exist only in this file, so these lines produce the code that other files link
// to. They have to stay below the specialised Access methods, which must be declared before their
// class is instantiated.
template class CEnviromentProperty<bool>;
template class CEnviromentProperty<int>;
template class CEnviromentProperty<float>;
template class CEnviromentProperty<V4D>;

// Presets ------------------------------------------------------------------------------------

CEnviromentPreset::CEnviromentPreset(const char* n, bool scenePreset) : bScenePreset(scenePreset) {
    CopyText(name, sizeof(name), n);
}

// The preset owns its properties, so pointers to them end with it.
CEnviromentPreset::~CEnviromentPreset() {
    Clear();
}

void CEnviromentPreset::Clear() {
    // The interface and the script object are the same object.
    for (cBaseScriptType* o : objects)
        delete o;
    // Both lists still hold the deleted pointers, so they are emptied together.
    properties.clear();
    objects.clear();
}

// Takes ownership of the object. The two lists grow in step, so one index names the same property
// in both, which GetProperty and Clear rely on.
void CEnviromentPreset::Append(IEnviromentProperty* property, cBaseScriptType* object) {
    properties.push_back(property);
    objects.push_back(object);
}

bool CEnviromentPreset::AccessBool(const char* member, bool* v, bool set) {
    if (Is(member, "ScenePreset")) {
        if (set)
            bScenePreset = *v;
        else
            *v = bScenePreset;
        return true;
    }
    return cBaseScriptType::AccessBool(member, v, set);
}

// The count follows from the list, so an attempt to set it is refused with false.
bool CEnviromentPreset::AccessInt(const char* member, int* v, bool set) {
    if (Is(member, "PropertyCount")) {
        if (set)
            return false;
        *v = GetPropertyCount();
        return true;
    }
    return cBaseScriptType::AccessInt(member, v, set);
}

bool CEnviromentPreset::AccessString(const char* member, const char** v, bool set) {
    if (Is(member, "name")) {
        // The manager files the preset under this name, so a change here would leave its map key
        // behind.
        if (set)
            return false;
        *v = name;
        return true;
    }
    return cBaseScriptType::AccessString(member, v, set);
}

namespace {

// The value of "AddProperty"/"ModifyProperty" by type text; false for another text.
bool ConvertByType(const char* type, float v, int* kind, bool* b, int* i, float* f) {
    // Writes only the output that belongs to the type, and the caller picks it by kind. "EP_COLOR"
    // is refused here because a colour needs four numbers and arrives with its own argument
    // pattern.
    if (Is(type, "EP_FLOAT")) {
        *kind = EP_FLOAT, *f = v;
    } else if (Is(type, "EP_INTEGER")) {
        *kind = EP_INTEGER, *i = ScriptNumberToInt(v);
    } else if (Is(type, "EP_BOOL")) {
        *kind = EP_BOOL, *b = ScriptNumberToInt(v) != 0;
    } else {
        return false;
    }
    return true;
}

} // namespace

// Serves the script calls by name and argument pattern. Warnings about a bad type, property or
// index are printed and the call still ends normally with no results. A known name with arguments
// of another pattern goes on to the base class.
int CEnviromentPreset::CallFunction(const char* fn, const sArgCollection* args, lua_State* state) {
    const bool add = Is(fn, "AddProperty"), modify = Is(fn, "ModifyProperty");
    const bool synch = Is(fn, "SetSynchToProperty"), get = Is(fn, "GetProperty");
    const bool master = Is(fn, "SetMasterPreset");
    if (!add && !modify && !synch && !get && !master)
        return cBaseScriptType::CallFunction(fn, args, state);
    if (!args)
        return 1;
    // The letters are used as text from here on, so a zero must lie within the array.
    if (!std::memchr(args->letters, 0, sizeof(args->letters)))
        return 0;
    cScriptArgs in(args);
    char prop[128] = "", type[32] = "";
    if ((add || modify) && in.Match("ssf")) {
        float v = 0;
        // The comma operator runs these reads from left to right, which keeps them in the order of
        // the arguments.
        in.ReadString(prop, sizeof(prop)), in.ReadString(type, sizeof(type)), in.ReadFloat(&v);
        int kind = -1, i = 0;
        bool b = false;
        float f = 0;
        if (!ConvertByType(type, v, &kind, &b, &i, &f)) {
            DebugPrintf("WARNING : preset '%s' %s: unknown type '%s' for '%s'\n", name, fn, type, prop);
            return 0;
        }
        // Stays true for an added property, so the warning below can only come from
        // ModifyProperty.
        bool done = true;
        // Both arms of the ?: need the same type, hence the cast of the assignment to void. The
        // type of f, i or b picks the overload and with it the storage class.
        if (kind == EP_FLOAT)
            add ? AddProperty(prop, kind, f) : void(done = ModifyProperty(prop, f));
        else if (kind == EP_INTEGER)
            add ? AddProperty(prop, kind, i) : void(done = ModifyProperty(prop, i));
        else
            add ? AddProperty(prop, kind, b) : void(done = ModifyProperty(prop, b));
        if (!done)
            DebugPrintf("WARNING : preset '%s' ModifyProperty: no %s property '%s'\n", name, type, prop);
        return 0;
    }
    if ((add || modify) && in.Match("ssffff")) {
        V4D v;
        // The type text is read to get past it to the numbers; the pattern with four numbers
        // already means a colour.
        in.ReadString(prop, sizeof(prop)), in.ReadString(type, sizeof(type));
        in.ReadFloat(&v.x), in.ReadFloat(&v.y), in.ReadFloat(&v.z), in.ReadFloat(&v.w);
        if (add)
            AddProperty(prop, EP_COLOR, v);
        else if (!ModifyProperty(prop, v))
            DebugPrintf("WARNING : preset '%s' ModifyProperty: no EP_COLOR property '%s'\n", name, prop);
        return 0;
    }
    if (synch && in.Match("sf")) {
        float v = 0;
        in.ReadString(prop, sizeof(prop)), in.ReadFloat(&v);
        // The number serves as a switch: 1 and -1 turn synchronising on, 0 and 0.05 turn it off.
        SetSynch(prop, std::fabs(v) > 0.1f);
        return 0;
    }
    if (get && in.Match("f")) {
        float v = 0;
        in.ReadFloat(&v);
        const int i = ScriptNumberToInt(v);
        // Positions count from 0. The check comes before the cast to size_t below, which would
        // turn a negative index into a huge one.
        if (i < 0 || i >= GetPropertyCount()) {
            DebugPrintf("WARNING : preset '%s' GetProperty: no property at %d\n", name, i);
            return 0;
        }
        return ScriptPushResults(state, "o", objects[size_t(i)]);
    }
    if (master && in.Match("s")) {
        char m[128] = "";
        in.ReadString(m, sizeof(m));
        SetMasterPreset(m);
        return 0;
    }
    return cBaseScriptType::CallFunction(fn, args, state);
}

// The type of v alone chooses the class; the int parameter is unused in all four overloads. A name
// that exists already is not refused: FindProperty keeps returning the first one, while ApplyAll
// writes both in order, so the later one decides the variable.
void CEnviromentPreset::AddProperty(const char* propName, int, bool v) {
    auto* p = new CEnviromentProperty<bool>(propName, v);
    Append(p, p);
}
void CEnviromentPreset::AddProperty(const char* propName, int, int v) {
    auto* p = new CEnviromentProperty<int>(propName, v);
    Append(p, p);
}
void CEnviromentPreset::AddProperty(const char* propName, int, float v) {
    auto* p = new CEnviromentProperty<float>(propName, v);
    Append(p, p);
}
void CEnviromentPreset::AddProperty(const char* propName, int, const V4D& v) {
    auto* p = new CEnviromentProperty<V4D>(propName, v);
    Append(p, p);
}

// Searches from the front, so the order of adding settles which of two equal names is found. A
// null name finds nothing.
IEnviromentProperty* CEnviromentPreset::FindProperty(const char* propName) const {
    for (IEnviromentProperty* p : properties)
        if (propName && Is(p->name, propName))
            return p;
    return nullptr;
}

// The first property of the name is the one changed; a property of another
// class is left alone rather than written through the wrong storage.
template <class T> static bool ModifyTyped(const CEnviromentPreset& preset, const char* propName, const T& v) {
    IEnviromentProperty* p = preset.FindProperty(propName);
    if (!p || p->kind != EnvKindOf<T>::kind)
        return false;
    static_cast<CEnviromentProperty<T>*>(p)->value = v;
    return true;
}

// The argument's type must match the stored class exactly: a float given for an integer property
// returns false and changes nothing.
bool CEnviromentPreset::ModifyProperty(const char* propName, bool v) {
    return ModifyTyped(*this, propName, v);
}
bool CEnviromentPreset::ModifyProperty(const char* propName, int v) {
    return ModifyTyped(*this, propName, v);
}
bool CEnviromentPreset::ModifyProperty(const char* propName, float v) {
    return ModifyTyped(*this, propName, v);
}
bool CEnviromentPreset::ModifyProperty(const char* propName, const V4D& v) {
    return ModifyTyped(*this, propName, v);
}

void CEnviromentPreset::SetSynch(const char* propName, bool on) {
    if (IEnviromentProperty* p = FindProperty(propName))
        p->bSynch = on;
}

// False stands both for a property that is not synchronised and for an unknown name.
bool CEnviromentPreset::GetSynch(const char* propName) const {
    IEnviromentProperty* p = FindProperty(propName);
    return p && p->bSynch;
}

bool CEnviromentPreset::GetValue(const char* propName, EnvPropertyValue* out) const {
    IEnviromentProperty* p = FindProperty(propName);
    if (!p)
        return false;
    // Only the field belonging to this kind is filled in below, so a caller has to look at kind
    // before reading a value.
    out->kind = p->kind;
    switch (p->kind) {
    case EP_BOOL:
        out->b = static_cast<CEnviromentProperty<bool>*>(p)->value;
        break;
    case EP_INTEGER:
        out->i = static_cast<CEnviromentProperty<int>*>(p)->value;
        break;
    case EP_FLOAT:
        out->f = static_cast<CEnviromentProperty<float>*>(p)->value;
        break;
    default:
        out->v = static_cast<CEnviromentProperty<V4D>*>(p)->value;
        break;
    }
    return true;
}

// Either output may be null when it is not wanted. The name points into the property itself and
// lasts until the preset is cleared or the property renamed.
bool CEnviromentPreset::GetPropertyInfo(int position, const char** propName, const char** kindName) const {
    if (position < 0 || position >= GetPropertyCount())
        return false;
    const IEnviromentProperty* p = properties[size_t(position)];
    if (propName)
        *propName = p->name;
    if (kindName)
        *kindName = EnvPropertyKindName(p->kind);
    return true;
}

// Makes the preset a snapshot of the variables. Properties without a fitting variable keep their
// values.
void CEnviromentPreset::TakeCurrentValues() {
    for (IEnviromentProperty* p : properties)
        p->TakeCurrent();
}

void CEnviromentPreset::CopyFrom(const CEnviromentPreset& source) {
    // Clear would delete the very properties about to be copied if source and target were the same
    // preset.
    if (&source == this)
        return;
    Clear();
    // Copies are made in the source's order, so both presets pair up by position afterwards. The
    // preset's own name and scene flag stay as they were.
    for (const IEnviromentProperty* p : source.properties) {
        IEnviromentProperty* copy = nullptr;
        cBaseScriptType* object = nullptr;
        p->Clone(&copy, &object);
        Append(copy, object);
    }
}

namespace {

// The class's own Apply, called directly (the kind names the class).
template <class T> void ApplyAs(IEnviromentProperty* p, float fraction, IEnviromentProperty* source) {
    static_cast<CEnviromentProperty<T>*>(p)->CEnviromentProperty<T>::Apply(fraction, source);
}

} // namespace

// Pairs the properties by position without comparing names, so presets that blend into each other
// need the same order. With five properties here and three in the source, the last two have no
// partner and are written in full even at a fraction of 0.2.
void CEnviromentPreset::ApplyAll(float fraction, const CEnviromentPreset* source) {
    const size_t sourceCount = source ? source->properties.size() : 0;
    for (size_t i = 0; i < properties.size(); ++i) {
        IEnviromentProperty* p = properties[i];
        IEnviromentProperty* s = i < sourceCount ? source->properties[i] : nullptr;
        switch (p->kind) {
        case EP_FLOAT:
            ApplyAs<float>(p, fraction, s);
            break;
        case EP_COLOR:
            ApplyAs<V4D>(p, fraction, s);
            break;
        case EP_INTEGER:
            ApplyAs<int>(p, fraction, s);
            break;
        default:
            ApplyAs<bool>(p, fraction, s);
            break;
        }
    }
}

// Starts from what the variables hold at the moment, with no source preset, so the result depends
// on what was applied before.
void CEnviromentPreset::BlendAllFromCurrent(float fraction) {
    for (IEnviromentProperty* p : properties)
        p->BlendFromCurrent(fraction);
}

// Copies the master's values once, into the synchronised properties only. No link to the master is
// kept here, so a later change to it needs another call.
bool CEnviromentPreset::SetMasterPreset(const char* masterName) {
    CEnviromentManager* manager = GetEnvironmentPresetManager();
    CEnviromentPreset* m = manager->FindPreset(masterName);
    // Remembered before m may be replaced by "default", so the result tells whether the named
    // preset itself was found.
    const bool found = m != nullptr;
    if (!found) {
        DebugPrintf("Master preset '%s' does not exist. Assigning 'default' as new master\n",
                    masterName ? masterName : "");
        m = manager->FindPreset("default");
    }
    // Without any master, or with the preset as its own master, nothing is copied. The loop stops
    // at the shorter list, and CopyValue skips a pair whose kinds differ.
    for (size_t i = 0; m && m != this && i < properties.size() && i < m->properties.size(); ++i)
        if (properties[i]->bSynch)
            properties[i]->CopyValue(m->properties[i]);
    return found;
}

bool CEnviromentPreset::IsSceneOrDefault() const {
    return bScenePreset || Is(name, "default");
}
