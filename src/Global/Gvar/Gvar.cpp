// The variable list, its case-insensitive name index and the typed variables.
//
// The list and the index live in one function-local registry, so variables
// built before main in any file order (and before the index exists) are all
// found. A variable built after the index is entered at once, ahead of an
// older one of the same name; a variable destroyed while indexed drops the
// index, which is rebuilt at the next lookup, so no lookup sees a dead one.
#include "Global/Gvar/Gvar.h"
#include "Global/Gvar/GvarGeneration.h"

#include "Global/HashTable3.h"
#include "Global/TextHelpers.h"
#include "Main/Debug/DebugOutput.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Holds the program's variables in a linked list, newest first, and finds them by name. The cGvar
// constructor links a variable in and its destructor takes it out; the typed classes add the
// value, its default and the checks made on setting. FindGvar walks the list until BuildGvarIndex
// has run, then uses the hash index, which is thrown away when a variable leaves and rebuilt on
// the next lookup. DestroyGvars empties the list and ends the use of the index. Scripts reach the
// values through the Access methods, where the set argument chooses between reading and writing.
const uint32_t kIndexBuckets = 457;

// The index and indexWanted together give three states: an index is present; it is null but
// wanted, so the next lookup rebuilds it; or it is null and not wanted, so lookups walk the list.
struct GvarRegistry {
    cGvar* first;
    CHashTable3* index;
    bool indexWanted; // BuildGvarIndex ran and DestroyGvars has not
    GvarFunctionFactory functionFactory;
};

GvarRegistry& Registry() {
    static GvarRegistry registry = {nullptr, nullptr, false, nullptr};
    return registry;
}

// Returns a copy the caller must release with MemFree, or null when memory runs out. A null text
// gives an empty copy, so an owned variable without a description has "" there.
char* CopyText(const char* text) {
    size_t length = text ? std::strlen(text) : 0;
    char* copy = static_cast<char*>(MEM_ALLOC(length + 1, MEMORY_TYPE_Unknown));
    if (copy) {
        if (length)
            std::memcpy(copy, text, length);
        copy[length] = 0;
    }
    return copy;
}

// Removes the index alone; the variables stay in the list. Whether it comes back is decided by
// indexWanted, which is not changed here.
void DropIndex() {
    GvarRegistry& r = Registry();
    delete r.index;
    r.index = nullptr;
}

// Exact comparison: member names are case-sensitive, unlike the variable names FindGvar looks up.
bool Is(const char* name, const char* member) {
    return name && std::strcmp(name, member) == 0;
}

// The "Value" and "Default" members every typed variable answers; false for
// any other name. Script is the access's value type, the variable converts.
template <class Var, class Script> bool AccessValueOrDefault(Var& var, const char* name, Script* value, bool set) {
    // The result tells that the name was recognised, not that the value was taken: setting a
    // read-only variable leaves it unchanged and still returns true.
    if (Is(name, "Value")) {
        if (set)
            var.SetValue(*value);
        else
            *value = var.GetValue();
        return true;
    }
    if (Is(name, "Default")) {
        if (set)
            var.SetDefault(*value);
        else
            *value = var.GetDefault();
        return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// cGvar

cGvar::cGvar(const char* name, int flags, const char* description)
    : m_next(nullptr), m_name(name), m_description(description), m_flags(uint8_t(flags)), m_type(GVAR_TYPE_NONE),
      m_linked(true) {
    // An owned variable copies its texts, so the caller's may vanish after the call. Without the
    // flag the pointers are kept as given and must outlive the variable, as string literals do.
    if (flags & GV_OWNED) {
        m_name = CopyText(name);
        m_description = CopyText(description);
    }
    GvarRegistry& r = Registry();
    m_next = r.first;
    r.first = this;
    ++g_gvarListGeneration;
    // A variable without a name is in the list but not in the index.
    if (r.index && m_name) {
        // Built after the index: enter it ahead of any older variable of that name.
        r.index->Insert(m_name, r.index->Hash(m_name), this);
    }
}

// Unlinking comes first, so neither the list nor the index leads to this variable by the time its
// name is freed.
cGvar::~cGvar() {
    Unlink();
    if (m_flags & GV_OWNED) {
        MemFree(const_cast<char*>(m_name));
        MemFree(const_cast<char*>(m_description));
    }
}

// Works once: after that, or after DestroyGvars has detached the variable, m_linked is false and
// the call does nothing.
void cGvar::Unlink() {
    if (!m_linked)
        return;
    m_linked = false;
    ++g_gvarListGeneration;
    GvarRegistry& r = Registry();
    // p points at the link that leads to the current variable, be it the list head or the m_next
    // of its predecessor, so removing the first one needs no special case.
    for (cGvar** p = &r.first; *p; p = &(*p)->m_next) {
        if (*p == this) {
            *p = m_next;
            break;
        }
    }
    m_next = nullptr;
    if (r.index)
        DropIndex(); // rebuilt at the next lookup
}

// The buffer is shared by all variables, so the text holds only until the next call on any of
// them.
const char* cGvar::GetDescription() const {
    static char buffer[128];
    FormatString(buffer, sizeof(buffer), "Global variable %s", m_name ? m_name : "");
    return buffer;
}

// A read-only variable accepts a change of exactly GV_READONLY and nothing else; a combination
// such as GV_READONLY | GV_COMMAND is refused whole. This exception is what lets the configuration
// reader lift the flag and restore it.
bool cGvar::SetFlag(int bits, bool on) {
    if (IsReadOnly() && bits != GV_READONLY)
        return false;
    if (on)
        m_flags = uint8_t(m_flags | bits);
    else
        m_flags = uint8_t(m_flags & ~bits);
    return true;
}

// Maps a flag's name to its bit. GV_OWNED and GV_SECRET have no name here, so this method does not
// let a script switch them.
bool cGvar::AccessBool(const char* name, bool* value, bool set) {
    int bit = 0;
    if (Is(name, "GV_READONLY"))
        bit = GV_READONLY;
    else if (Is(name, "GV_PRG_CFG"))
        bit = GV_PRG_CFG;
    else if (Is(name, "GV_COMMAND"))
        bit = GV_COMMAND;
    else if (Is(name, "GV_CONSOLE"))
        bit = GV_CONSOLE;
    else
        return cBaseScriptType::AccessBool(name, value, set);
    if (!set)
        *value = (m_flags & bit) != 0;
    else
        SetFlag(bit, *value); // ignored while read-only, except GV_READONLY itself
    return true;
}

bool cGvar::AccessString(const char* name, const char** value, bool set) {
    // Both texts can be read but not set: the index files the variable under its name, and an
    // owned text must be the one the destructor frees.
    if (Is(name, "Name") || Is(name, "Descriptor")) {
        if (set)
            return false;
        *value = Is(name, "Name") ? m_name : m_description;
        return true;
    }
    return cBaseScriptType::AccessString(name, value, set);
}

// Lets a script walk the list. The last variable answers true with a null object.
bool cGvar::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (Is(name, "Next")) {
        if (set)
            return false;
        *value = m_next;
        return true;
    }
    return cBaseScriptType::AccessObject(name, value, set);
}

// ---------------------------------------------------------------------------
// Typed variables. Each answers "Value" and "Default" through its own typed
// access and hands every other name to the root's access of that type.

cSGvar::cSGvar(const char* name, const char* defaultText, int flags, const char* description)
    : cGvar(name, flags, description), m_value(defaultText), m_default(defaultText) {
    // The base constructor leaves the type at GVAR_TYPE_NONE. The configuration code chooses its
    // static_cast by this tag, so each constructor must set the one that belongs to its class.
    SetType(GVAR_TYPE_STRING);
}

// The text found in storage at this moment becomes the initial default, so the string must already
// be constructed and hold its starting value.
cSGvar::cSGvar(const char* name, std::string* storage, std::string* defaultStorage, int flags, const char* description)
    : cGvar(name, flags, description), m_value(storage ? storage->c_str() : ""),
      m_default(storage ? storage->c_str() : ""), m_storage(storage), m_defaultStorage(defaultStorage) {
    SetType(GVAR_TYPE_STRING);
}

// The setter is not called here; defaultText only describes the default, and the owner behind the
// getter keeps its own starting value.
cSGvar::cSGvar(const char* name, const char* defaultText, TextGetter get, TextSetter set, int flags,
               const char* description)
    : cGvar(name, flags, description), m_value(defaultText), m_default(defaultText), m_get(get), m_set(set) {
    SetType(GVAR_TYPE_STRING);
}

// The sources are tried in a fixed order: external string, getter, own text. A secret variable
// answers "" before any of them, which covers scripts and the configuration writer alike.
const char* cSGvar::GetValue() const {
    if (GetFlags() & GV_SECRET)
        return "";
    if (m_storage)
        return m_storage->c_str();
    // The getter returns a temporary string that dies with this statement, so its text goes into
    // m_value and the returned pointer is taken from there. The next call replaces it.
    if (m_get)
        m_value = m_get().c_str();
    return m_value.IsNull() ? "" : m_value.c_str();
}

// Writes to the first target that exists: external string, setter, own text. With a setter the
// result is the setter's own verdict, so false may also mean that the owner refused the text.
bool cSGvar::SetValue(const char* text) {
    if (IsReadOnly())
        return false;
    if (m_storage) {
        *m_storage = text ? text : "";
        return true;
    }
    if (m_set)
        return m_set(text ? text : "");
    m_value = text;
    return true;
}

const char* cSGvar::GetDefault() const {
    if (GetFlags() & GV_SECRET)
        return "";
    if (m_defaultStorage)
        return m_defaultStorage->c_str();
    return m_default.IsNull() ? "" : m_default.c_str();
}

void cSGvar::SetDefault(const char* text) {
    if (GetFlags() & GV_SECRET)
        return; // a secret is never kept twice
    if (m_defaultStorage)
        *m_defaultStorage = text ? text : "";
    else
        m_default = text;
}

bool cSGvar::AccessString(const char* name, const char** value, bool set) {
    return AccessValueOrDefault(*this, name, value, set) || cBaseScriptType::AccessString(name, value, set);
}

// The full int range is the starting range, so no value is refused until SetRange narrows it.
cIGvar::cIGvar(const char* name, int defaultValue, int flags, const char* description)
    : cGvar(name, flags, description), m_slot(defaultValue), m_low(INT_MIN), m_high(INT_MAX) {
    SetType(GVAR_TYPE_INT);
}

// The int belongs to the caller and must outlive the variable; reads and writes go through it, so
// the engine's own code sees each change at once.
cIGvar::cIGvar(const char* name, int* storage, int flags, const char* description)
    : cGvar(name, flags, description), m_slot(storage, nullptr), m_low(INT_MIN), m_high(INT_MAX) {
    SetType(GVAR_TYPE_INT);
}

cIGvar::cIGvar(const char* name, int* storage, int* defaultStorage, int flags, const char* description)
    : cGvar(name, flags, description), m_slot(storage, defaultStorage), m_low(INT_MIN), m_high(INT_MAX) {
    SetType(GVAR_TYPE_INT);
}

cIGvar::cIGvar(const char* name, int defaultValue, int (*get)(), void (*set)(int), int flags, const char* description)
    : cGvar(name, flags, description), m_slot(defaultValue, get, set), m_low(INT_MIN), m_high(INT_MAX) {
    SetType(GVAR_TYPE_INT);
}

// Both bounds are allowed values: with a range of 0 to 10, setting 10 works, while 11 is logged
// and refused and the old value stays.
bool cIGvar::SetValue(int value) {
    if (IsReadOnly())
        return false;
    if (value < m_low || value > m_high) {
        DebugPrintf("WARNING : setting %s refused: %d is outside %d..%d, %d kept\n", GetName(), value, m_low, m_high,
                    GetValue());
        return false;
    }
    m_slot.Set(value);
    return true;
}

// Applies to later calls of SetValue; the current value is not checked against the new range.
bool cIGvar::SetRange(int low, int high) {
    m_low = low;
    m_high = high;
    return true;
}

bool cIGvar::AccessInt(const char* name, int* value, bool set) {
    return AccessValueOrDefault(*this, name, value, set) || cBaseScriptType::AccessInt(name, value, set);
}

cFGvar::cFGvar(const char* name, float defaultValue, int flags, const char* description)
    : cGvar(name, flags, description), m_slot(defaultValue), m_low(-HUGE_VALF), m_high(HUGE_VALF) {
    SetType(GVAR_TYPE_FLOAT);
}

cFGvar::cFGvar(const char* name, float* storage, int flags, const char* description)
    : cGvar(name, flags, description), m_slot(storage, nullptr), m_low(-HUGE_VALF), m_high(HUGE_VALF) {
    SetType(GVAR_TYPE_FLOAT);
}

cFGvar::cFGvar(const char* name, float* storage, float* defaultStorage, int flags, const char* description)
    : cGvar(name, flags, description), m_slot(storage, defaultStorage), m_low(-HUGE_VALF), m_high(HUGE_VALF) {
    SetType(GVAR_TYPE_FLOAT);
}

cFGvar::cFGvar(const char* name, float defaultValue, float (*get)(), void (*set)(float), int flags,
               const char* description)
    : cGvar(name, flags, description), m_slot(defaultValue, get, set), m_low(-HUGE_VALF), m_high(HUGE_VALF) {
    SetType(GVAR_TYPE_FLOAT);
}

// Widening a float to double is exact, so this path and the script's path share one check.
bool cFGvar::SetValue(float value) {
    return SetChecked(double(value));
}

// Checked as a double, so a script's number beyond a float's range is refused
// before any conversion.
bool cFGvar::SetChecked(double value) {
    if (IsReadOnly())
        return false;
    // NaN needs its own test, because every comparison with it is false and it would slip past
    // both bounds.
    if (std::isnan(value) || value < double(m_low) || value > double(m_high)) {
        DebugPrintf("WARNING : setting %s refused: %g is outside %g..%g, %g kept\n", GetName(), value, double(m_low),
                    double(m_high), double(GetValue()));
        return false;
    }
    m_slot.Set(float(value));
    return true;
}

bool cFGvar::SetRange(float low, float high) {
    m_low = low;
    m_high = high;
    return true;
}

bool cFGvar::AccessFloat(const char* name, double* value, bool set) {
    // FLT_MAX is about 3.4e38, so a default of 1e39 has no float to hold it and is dropped with a
    // message. The answer is still true, as the name was recognised.
    if (set && Is(name, "Default") && std::isfinite(*value) && std::fabs(*value) > double(FLT_MAX)) {
        DebugPrintf("WARNING : setting %s refused: default %g is no float\n", GetName(), *value);
        return true;
    }
    // The double goes to the check unrounded. With an upper bound of 1, the value 1.00000001 is
    // refused here, whereas converted to float first it would become exactly 1 and pass.
    if (set && Is(name, "Value")) {
        SetChecked(*value);
        return true;
    }
    return AccessValueOrDefault(*this, name, value, set) || cBaseScriptType::AccessFloat(name, value, set);
}

cBGvar::cBGvar(const char* name, bool defaultValue, int flags, const char* description)
    : cGvar(name, flags, description), m_slot(defaultValue) {
    SetType(GVAR_TYPE_BOOL);
}

cBGvar::cBGvar(const char* name, bool* storage, int flags, const char* description)
    : cGvar(name, flags, description), m_slot(storage, nullptr) {
    SetType(GVAR_TYPE_BOOL);
}

cBGvar::cBGvar(const char* name, bool* storage, bool* defaultStorage, int flags, const char* description)
    : cGvar(name, flags, description), m_slot(storage, defaultStorage) {
    SetType(GVAR_TYPE_BOOL);
}

cBGvar::cBGvar(const char* name, bool defaultValue, bool (*get)(), void (*set)(bool), int flags,
               const char* description)
    : cGvar(name, flags, description), m_slot(defaultValue, get, set) {
    SetType(GVAR_TYPE_BOOL);
}

// A bool has no range to check, so read-only is the one reason for refusal.
bool cBGvar::SetValue(bool value) {
    if (IsReadOnly())
        return false;
    m_slot.Set(value);
    return true;
}

bool cBGvar::AccessBool(const char* name, bool* value, bool set) {
    return AccessValueOrDefault(*this, name, value, set) || cBaseScriptType::AccessBool(name, value, set);
}

// m_value points at the four floats in use, here the variable's own array. Taking the address
// before m_own is filled is fine, since nothing is read through it yet.
cVGvar::cVGvar(const char* name, float x, float y, float z, float w, int flags, const char* description)
    : cGvar(name, flags, description), m_value(m_own), m_own{x, y, z, w}, m_default{x, y, z, w} {
    SetType(GVAR_TYPE_VECTOR);
}

// The storage must hold four floats and outlive the variable. Without storage the variable falls
// back to its own array of zeros.
cVGvar::cVGvar(const char* name, float* storage4, int flags, const char* description)
    : cGvar(name, flags, description), m_value(storage4 ? storage4 : m_own), m_own{0, 0, 0, 0} {
    // The default is a snapshot of the values present now; later changes to the storage do not
    // alter it.
    std::memcpy(m_default, m_value, sizeof(m_default));
    SetType(GVAR_TYPE_VECTOR);
}

bool cVGvar::SetValue(float x, float y, float z, float w) {
    if (IsReadOnly())
        return false;
    m_value[0] = x;
    m_value[1] = y;
    m_value[2] = z;
    m_value[3] = w;
    return true;
}

// Does not look at the read-only flag, which guards the value and not the default.
void cVGvar::SetDefault(float x, float y, float z, float w) {
    m_default[0] = x;
    m_default[1] = y;
    m_default[2] = z;
    m_default[3] = w;
}

// w may be null for a caller that handles three components: reading then skips the fourth, and
// setting keeps its present value. The other three pointers must be valid.
bool cVGvar::AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) {
    const bool value = Is(name, "Value");
    if (!value && !Is(name, "Default"))
        return cBaseScriptType::AccessVector4(name, x, y, z, w, set);
    const float* v = value ? m_value : m_default;
    if (!set) {
        *x = v[0];
        *y = v[1];
        *z = v[2];
        if (w)
            *w = v[3];
    } else if (value) {
        SetValue(float(*x), float(*y), float(*z), w ? float(*w) : m_value[3]);
    } else {
        SetDefault(float(*x), float(*y), float(*z), w ? float(*w) : m_default[3]);
    }
    return true;
}

// The value lives behind handle and is reached through the two functions; the variable itself
// stores no text and has no default.
cBoundFuncGvar::cBoundFuncGvar(const char* name, void* handle, Getter get, Setter set, int flags,
                               const char* description)
    : cGvar(name, flags, description), m_handle(handle), m_get(get), m_set(set) {
    SetType(GVAR_TYPE_FUNCTION);
}

// Without a getter or a handle, or when the getter returns null, the answer is an empty text, so
// callers need no null test.
const char* cBoundFuncGvar::GetValue() const {
    const char* text = m_get && m_handle ? m_get(m_handle) : nullptr;
    return text ? text : "";
}

bool cBoundFuncGvar::SetValue(const char* text) {
    if (IsReadOnly() || !m_set || !m_handle)
        return false;
    return m_set(m_handle, text ? text : "");
}

bool cBoundFuncGvar::AccessString(const char* name, const char** value, bool set) {
    if (Is(name, "Value")) {
        if (set)
            SetValue(*value);
        else
            *value = GetValue();
        return true;
    }
    return cBaseScriptType::AccessString(name, value, set);
}

cListStrGvar::cListStrGvar(const char* name, int flags, const char* description)
    : cGvar(name, flags, description), m_first(nullptr) {
    SetType(GVAR_TYPE_NAME_LIST);
}

cListStrGvar::~cListStrGvar() {
    RemoveAll();
}

// New names go to the front, so adding "a" and then "b" lists "b" first. When no memory is left,
// the name is dropped without notice.
void cListStrGvar::AddFront(const char* text) {
    void* memory = MEM_ALLOC(sizeof(Node), MEMORY_TYPE_Unknown);
    if (!memory)
        return;
    m_first = new (memory) Node{CName(text), m_first};
}

void cListStrGvar::RemoveFront() {
    Node* node = m_first;
    if (!node)
        return;
    // The successor must be read before the node is destroyed. Since AddFront builds the node in
    // MemAlloc memory with placement new, its destructor is called by hand and the memory goes
    // back through MemFree, not delete.
    m_first = node->next;
    node->~Node();
    MemFree(node);
}

void cListStrGvar::RemoveAll() {
    while (m_first)
        RemoveFront();
}

// Counts by walking the list, so the cost grows with its length.
int cListStrGvar::GetCount() const {
    int n = 0;
    for (Node* node = m_first; node; node = node->next)
        ++n;
    return n;
}

// ---------------------------------------------------------------------------
// The list and its index

cGvar* GetFirstGvar() {
    return Registry().first;
}

// May be called again at any time: the old index is dropped and a new one is built from the list
// as it stands.
void BuildGvarIndex() {
    RegisterEngineSettings();
    GvarRegistry& r = Registry();
    DropIndex();
    r.index = new CHashTable3(kIndexBuckets, false);
    // From here on FindGvar rebuilds the index by itself whenever Unlink has dropped it.
    r.indexWanted = true;
    // From the head: of two variables with one name the later built wins.
    for (cGvar* v = r.first; v; v = v->m_next) {
        if (v->m_name)
            r.index->InsertUnique(v->m_name, v, true);
    }
}

// A constant initial value is in place before any constructor runs, so variables built before main
// in other files can count it up without the count being reset later.
unsigned g_gvarListGeneration = 0;

// Finds a variable by name without regard to letter case, or returns null. A call may rebuild the
// index first, so a lookup can cost a pass over the whole list after a variable was destroyed.
cGvar* FindGvar(const char* name) {
    if (!name)
        return nullptr;
    GvarRegistry& r = Registry();
    if (!r.index && r.indexWanted)
        BuildGvarIndex();
    if (r.index) {
        void* value = nullptr;
        // The index stores cGvar pointers as void*, and both places that insert pass a cGvar*, so
        // the cast back is exact.
        return r.index->Lookup(name, &value) ? static_cast<cGvar*>(value) : nullptr;
    }
    // Walking from the newest variable gives the same winner among equal names as the index does.
    for (cGvar* v = r.first; v; v = v->GetNext()) {
        if (StrICmpSafe(v->GetName(), name) == 0)
            return v;
    }
    return nullptr;
}

// Until a factory is set, CreateGvar answers the type "FUNC" with a warning and null.
void SetGvarFunctionFactory(GvarFunctionFactory factory) {
    Registry().functionFactory = factory;
}

cGvar* CreateGvar(const char* name, const char* typeName, const char* description, int flags) {
    if (!name || !*name || !typeName)
        return nullptr;
    // An existing variable is returned whatever its type: asking for "INT" under the name of a
    // float variable yields the float one, so the caller must look at its type before casting.
    if (cGvar* existing = FindGvar(name))
        return existing;
    // Variables made here live on the heap with copied texts; the flag makes the destructor free
    // the texts and DestroyGvars delete the object.
    flags |= GV_OWNED;
    if (StrICmpSafe(typeName, "STRING") == 0)
        return new cSGvar(name, "", flags, description);
    if (StrICmpSafe(typeName, "FLOAT") == 0)
        return new cFGvar(name, 0.0f, flags, description);
    // A new integer starts at 1, unlike the float and vector, which start at 0.
    if (StrICmpSafe(typeName, "INT") == 0)
        return new cIGvar(name, 1, flags, description);
    if (StrICmpSafe(typeName, "VEC") == 0)
        return new cVGvar(name, 0.0f, 0.0f, 0.0f, 0.0f, flags, description);
    if (StrICmpSafe(typeName, "BOOL") == 0)
        return new cBGvar(name, false, flags, description);
    if (StrICmpSafe(typeName, "FUNC") == 0) {
        if (Registry().functionFactory)
            return Registry().functionFactory(name, "", flags, description);
        DebugPrintf("WARNING : CreateGvar '%s': script-function variables need the script interface\n", name);
        return nullptr;
    }
    return nullptr;
}

// Carries neither GV_PRG_CFG nor GV_LOCAL, so SaveConfig does not write the variable and the
// configuration reader will not set it.
cGvar* CreateSaveGvar(const char* name, const char* typeName, const char* description) {
    return CreateGvar(name, typeName, description, GV_CONSOLE | GV_OWNED);
}

// GV_PRG_CFG makes the variable part of the cloud text from the next SaveConfig on.
cGvar* CreateConfigGvar(const char* name, const char* typeName, const char* description) {
    return CreateGvar(name, typeName, description, GV_PRG_CFG | GV_COMMAND | GV_OWNED);
}

// Empties the list and deletes the variables created at run time. Those built as globals are
// merely detached, and their own destructors run later.
void DestroyGvars() {
    GvarRegistry& r = Registry();
    DropIndex();
    // Cleared so that a later FindGvar does not build the index anew; it walks the list instead.
    r.indexWanted = false;
    ++g_gvarListGeneration;
    while (cGvar* v = r.first) {
        // The head moves on and m_linked is cleared before the delete, so the destructor's call of
        // Unlink returns at once and does not search the list.
        r.first = v->m_next;
        v->m_next = nullptr;
        v->m_linked = false;
        if (v->GetFlags() & GV_OWNED)
            delete v;
    }
}

// Logs the variables whose names begin with prefix, in any letter case; a null prefix takes all of
// them. Secret variables are neither shown nor counted.
void PrintGvars(const char* prefix) {
    size_t prefixLength = prefix ? std::strlen(prefix) : 0;
    int count = 0;
    for (cGvar* v = GetFirstGvar(); v; v = v->GetNext()) {
        if (prefix && (!v->GetName() || strncasecmp(v->GetName(), prefix, prefixLength) != 0))
            continue;
        if (v->GetFlags() & GV_SECRET)
            continue;
        ++count;
        const char* text = nullptr;
        double number = 0, x = 0, y = 0, z = 0, w = 0;
        int integer = 0;
        bool flag = false;
        const char* name = v->GetName() ? v->GetName() : "";
        // The type is found by asking: each access returns false for a value it does not hold, and
        // the first to answer decides the format. A variable that answers none is logged by name
        // alone.
        if (v->AccessString("Value", &text, false))
            DebugPrintf("%s = \"%s\"\n", name, text ? text : "");
        else if (v->AccessInt("Value", &integer, false))
            DebugPrintf("%s = %d\n", name, integer);
        else if (v->AccessFloat("Value", &number, false))
            DebugPrintf("%s = %g\n", name, number);
        else if (v->AccessBool("Value", &flag, false))
            DebugPrintf("%s = %s\n", name, flag ? "true" : "false");
        else if (v->AccessVector4("Value", &x, &y, &z, &w, false))
            DebugPrintf("%s = %g %g %g %g\n", name, x, y, z, w);
        else
            DebugPrintf("%s\n", name);
    }
    DebugPrintf("%d gvars with prefix '%s'\n", count, prefix ? prefix : "");
}
