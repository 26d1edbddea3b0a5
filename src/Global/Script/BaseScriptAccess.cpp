// Class and member descriptors, class initialisation and access by name.
//
// Descriptors are built before main in any order; every one of them links
// itself at the head of the global list. A member registered after a
// derived class has already taken its ancestors' members is handed on to
// that class too, so registration order between files never loses members.
#include "Global/Script/BaseScriptAccess.h"

#include "Global/TextHelpers.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>

namespace {

// Null by constant initialisation, which happens before any constructor runs. A descriptor built
// early from another file therefore links into a valid empty list, and nothing resets the list
// afterwards.
cBaseScriptAccess* g_firstScriptClass = nullptr;

const unsigned kMemberBuckets = 457;

// A null name counts as not found, so callers may pass a name they have not checked.
cBaseScriptValue* TableFind(const CHashTable3& table, const char* name) {
    void* value = nullptr;
    if (!name || !table.Lookup(name, &value))
        return nullptr;
    return static_cast<cBaseScriptValue*>(value);
}

// False for a null name as well as for a name the table refuses; AddMember relies on this to keep
// such a member out of its list too.
bool TableInsert(CHashTable3& table, const char* name, cBaseScriptValue* member) {
    return name && table.InsertUnique(name, member, true);
}

// Read-only members of the reflection classes themselves.
bool AccessFirstFunc(cBaseScriptType* object, cBaseScriptType** value, bool set) {
    // Like the other accessors of the reflection classes, this one refuses a write before it
    // touches *value.
    if (set)
        return false;
    *value = static_cast<cBaseScriptAccess*>(object)->GetFirstMember();
    // True means the member was read, not that there is an object: a class without members of its
    // own gives true with a null object.
    return true;
}

bool AccessParent(cBaseScriptType* object, cBaseScriptType** value, bool set) {
    if (set)
        return false;
    *value = static_cast<cBaseScriptAccess*>(object)->GetParentClass();
    return true;
}

bool AccessNextClass(cBaseScriptType* object, cBaseScriptType** value, bool set) {
    if (set)
        return false;
    *value = static_cast<cBaseScriptAccess*>(object)->GetNext();
    return true;
}

bool AccessClassName(cBaseScriptType* object, const char** value, bool set) {
    if (set)
        return false;
    *value = static_cast<cBaseScriptAccess*>(object)->GetClassName();
    return true;
}

bool AccessParentName(cBaseScriptType* object, const char** value, bool set) {
    if (set)
        return false;
    *value = static_cast<cBaseScriptAccess*>(object)->GetParentName();
    return true;
}

// Hands the script the member's descriptor, not the member's value. The lookup goes through the
// class table, so members merged in from ancestors are found as well. Arguments that do not match,
// or an unknown name, give 0 results.
int MethodGet(cBaseScriptType* object, const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    char name[128];
    if (!in.Match("s") || !in.ReadString(name, sizeof(name)))
        return 0;
    cBaseScriptValue* member = static_cast<cBaseScriptAccess*>(object)->FindMember(name);
    if (!member)
        return 0;
    return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(member));
}

bool AccessNextMember(cBaseScriptType* object, cBaseScriptType** value, bool set) {
    if (set)
        return false;
    *value = static_cast<cBaseScriptValue*>(object)->GetNext();
    return true;
}

bool AccessMemberName(cBaseScriptType* object, const char** value, bool set) {
    if (set)
        return false;
    *value = static_cast<cBaseScriptValue*>(object)->GetName();
    return true;
}

bool AccessMemberType(cBaseScriptType* object, const char** value, bool set) {
    if (set)
        return false;
    *value = static_cast<cBaseScriptValue*>(object)->GetKindName();
    return true;
}

// Each constructor below registers its member before main. The owner is fetched through
// GetScriptClass, whose local static is built on first use, so the class exists whatever order the
// files are initialised in. AddMember links at the head, so these six stand in the class's list in
// reverse, from Get back to oFirstFunc.
cBaseScriptValue s_accessFirstFunc(SCRIPT_KIND_OBJECT_ACCESSOR, "oFirstFunc", cBaseScriptAccess::GetScriptClass(),
                                   AccessFirstFunc);
cBaseScriptValue s_accessParent(SCRIPT_KIND_OBJECT_ACCESSOR, "oParent", cBaseScriptAccess::GetScriptClass(),
                                AccessParent);
cBaseScriptValue s_accessNext(SCRIPT_KIND_OBJECT_ACCESSOR, "oNext", cBaseScriptAccess::GetScriptClass(),
                              AccessNextClass);
cBaseScriptValue s_accessName(SCRIPT_KIND_STRING_ACCESSOR, "Name", cBaseScriptAccess::GetScriptClass(),
                              AccessClassName);
cBaseScriptValue s_accessParentName(SCRIPT_KIND_STRING_ACCESSOR, "ParentName", cBaseScriptAccess::GetScriptClass(),
                                    AccessParentName);
cBaseScriptValue s_accessGet(SCRIPT_KIND_METHOD, "Get", cBaseScriptAccess::GetScriptClass(), MethodGet);
cBaseScriptValue s_valueNext(SCRIPT_KIND_OBJECT_ACCESSOR, "oNext", cBaseScriptValue::GetScriptClass(),
                             AccessNextMember);
cBaseScriptValue s_valueName(SCRIPT_KIND_STRING_ACCESSOR, "Name", cBaseScriptValue::GetScriptClass(), AccessMemberName);
cBaseScriptValue s_valueType(SCRIPT_KIND_STRING_ACCESSOR, "Type", cBaseScriptValue::GetScriptClass(), AccessMemberType);

} // namespace

// ---------------------------------------------------------------------------
// cBaseScriptType's class hook (needs the descriptor's full type)

void cBaseScriptType::SetScriptClass(cBaseScriptAccess& access) {
    // The class the object carried so far is passed on as the parent, so this must come before
    // m_scriptAccess is overwritten. When a base constructor has set class B and the derived one
    // then calls this with C, C is initialised with parent B. For later objects of C, Initialize
    // returns at once and only the pointer changes.
    access.Initialize(m_scriptAccess);
    m_scriptAccess = &access;
}

// ---------------------------------------------------------------------------
// cBaseScriptValue

cBaseScriptValue::cBaseScriptValue(int kind, const char* name, cBaseScriptAccess& owner, sScriptAccessor accessor)
    : m_next(nullptr), m_kind(kind), m_name(name), m_accessor(accessor) {
    SetScriptClass(GetScriptClass());
    // The Access functions choose a function pointer in the accessor by the kind alone, so a kind
    // that disagrees with the accessor would call through the wrong one. Such a member gets kind
    // 0, but it is still registered and still takes up its name in the class.
    if (ScriptKindBase(kind) == SCRIPT_BASE_NONE || ScriptKindBase(kind) != accessor.baseKind) {
        DebugPrintf("ERROR : script member '%s' of '%s': kind %d does not fit its accessor\n", name ? name : "",
                    owner.GetClassName(), kind);
        m_kind = 0;
    }
    owner.AddMember(this);
}

cBaseScriptAccess& cBaseScriptValue::GetScriptClass() {
    static cBaseScriptAccess s_class("cBaseScriptValue", "cBaseScriptType");
    return s_class;
}

const char* cBaseScriptValue::GetKindName(int kind) {
    switch (kind) {
    // These kinds have names of their own and must be tested before the switch on the base kind,
    // which would give only the general name. Angles share "v3d" with the three-part vectors.
    case SCRIPT_KIND_CALLBACK:
        return "callback";
    case SCRIPT_KIND_V2D:
        return "v2d";
    case SCRIPT_KIND_V3D:
    case SCRIPT_KIND_ANGLES:
        return "v3d";
    case SCRIPT_KIND_COLOR:
        return "color";
    default:
        break;
    }
    // The remaining kinds are named after their base; a kind without one, such as that of a member
    // refused by the constructor, ends as "error".
    switch (ScriptKindBase(kind)) {
    case SCRIPT_BASE_BOOL:
        return "bool";
    case SCRIPT_BASE_INT:
        return "integer";
    case SCRIPT_BASE_FLOAT:
        return "float";
    case SCRIPT_BASE_STRING:
        return "string";
    case SCRIPT_BASE_VECTOR:
        return "v4d";
    case SCRIPT_BASE_OBJECT:
        return "object";
    case SCRIPT_BASE_FUNCTION:
        return "function";
    default:
        return "error";
    }
}

// The kind is tested first, so the function pointer is used only when it is the one the accessor
// was built with. Nothing is converted here or in the functions below: asking an integer member
// for a float is simply false. ScriptAccessNumber does that conversion.
bool cBaseScriptValue::AccessBool(cBaseScriptType* object, bool* value, bool set) const {
    return GetBaseKind() == SCRIPT_BASE_BOOL && object && value && m_accessor.boolFn(object, value, set);
}

bool cBaseScriptValue::AccessInt(cBaseScriptType* object, int* value, bool set) const {
    return GetBaseKind() == SCRIPT_BASE_INT && object && value && m_accessor.intFn(object, value, set);
}

bool cBaseScriptValue::AccessFloat(cBaseScriptType* object, double* value, bool set) const {
    return GetBaseKind() == SCRIPT_BASE_FLOAT && object && value && m_accessor.floatFn(object, value, set);
}

bool cBaseScriptValue::AccessString(cBaseScriptType* object, const char** value, bool set) const {
    return GetBaseKind() == SCRIPT_BASE_STRING && object && value && m_accessor.stringFn(object, value, set);
}

bool cBaseScriptValue::AccessVector(cBaseScriptType* object, double* x, double* y, double* z, double* w,
                                    bool set) const {
    // Only x and y are required at this level, and z and w go to the accessor as they came;
    // ScriptAccessVector insists on all four.
    return GetBaseKind() == SCRIPT_BASE_VECTOR && object && x && y && m_accessor.vectorFn(object, x, y, z, w, set);
}

bool cBaseScriptValue::AccessObject(cBaseScriptType* object, cBaseScriptType** value, bool set) const {
    return GetBaseKind() == SCRIPT_BASE_OBJECT && object && value && m_accessor.objectFn(object, value, set);
}

// A member that is not a function gives 0, which a caller can't tell from a method without
// results. Null args are passed on, and the method itself has to handle them, as MethodGet does.
int cBaseScriptValue::CallFunction(cBaseScriptType* object, const sArgCollection* args, lua_State* state) const {
    if (GetBaseKind() != SCRIPT_BASE_FUNCTION || !object)
        return 0;
    return m_accessor.method(object, args, state);
}

// ---------------------------------------------------------------------------
// cBaseScriptAccess

cBaseScriptAccess::cBaseScriptAccess(const char* className, const char* parentName, MetaTag)
    : m_parent(nullptr), m_members(nullptr), m_table(kMemberBuckets, true), m_className(className),
      m_parentName(parentName), m_next(nullptr), m_initializing(false) {
    Link();
    // The descriptor of cBaseScriptAccess is its own class. Calling GetScriptClass here, as the
    // other constructor does, would re-enter the local static while it is still being built, which
    // C++ leaves undefined; the tag selects this constructor to avoid that.
    SetScriptClass(*this);
}

cBaseScriptAccess::cBaseScriptAccess(const char* className, const char* parentName)
    : m_parent(nullptr), m_members(nullptr), m_table(kMemberBuckets, true), m_className(className),
      m_parentName(parentName), m_next(nullptr), m_initializing(false) {
    Link();
    // This sets the class of the descriptor as a script object. The class it describes stays
    // uninitialised until SetScriptClass or InitializeScriptClass reaches it.
    SetScriptClass(GetScriptClass());
}

cBaseScriptAccess& cBaseScriptAccess::GetScriptClass() {
    static cBaseScriptAccess s_class("cBaseScriptAccess", "cBaseScriptType", MetaTag());
    return s_class;
}

void cBaseScriptAccess::Link() {
    m_next = g_firstScriptClass;
    g_firstScriptClass = this;
}

cBaseScriptAccess::~cBaseScriptAccess() {
    // Descriptors live for the whole run; this only matters at exit.
    for (cBaseScriptAccess** p = &g_firstScriptClass; *p; p = &(*p)->m_next) {
        // p points at the link that leads to the descriptor, so the head of the list is unlinked
        // in the same way as one in the middle.
        if (*p == this) {
            *p = m_next;
            break;
        }
    }
}

// Climbs the m_parent links. A class not yet initialised has a null parent and so no ancestors,
// while a root is its own parent and counts as its own ancestor; AddMember excludes that case with
// its d != this test.
bool cBaseScriptAccess::HasAncestor(const cBaseScriptAccess* ancestor) const {
    for (const cBaseScriptAccess* a = m_parent; a; a = a->m_parent) {
        if (a == ancestor)
            return true;
        // A root points to itself, so without this the climb would never end.
        if (a->m_parent == a)
            break;
    }
    return false;
}

void cBaseScriptAccess::AddMember(cBaseScriptValue* member) {
    // A second member of the same name stays out of the class: the first wins.
    if (!TableInsert(m_table, member->GetName(), member))
        return;
    // The list holds only the class's own members, newest first. Inherited members go into the
    // table alone, which is why Initialize can gather them by walking the list of each ancestor.
    member->m_next = m_members;
    m_members = member;
    // Hand the member on to derived classes that have already merged.
    for (cBaseScriptAccess* d = g_firstScriptClass; d; d = d->m_next) {
        // Classes not yet initialised are skipped because they will collect this member in
        // Initialize. A refused insert is ignored on purpose: the derived class already has a
        // member of that name, and it stays in force.
        if (d != this && d->IsInitialized() && d->HasAncestor(this))
            TableInsert(d->m_table, member->GetName(), member);
    }
}

bool cBaseScriptAccess::Initialize(cBaseScriptAccess* parent) {
    // A non-null m_parent doubles as the mark of an initialised class, so the first call fixes the
    // parent and later ones change nothing.
    if (m_parent)
        return false;
    DebugPrintf("BaseScriptAccess Initializing: class %s public %s;\n", m_className ? m_className : "",
                m_parentName ? m_parentName : "");
    // A class without a parent becomes its own, which marks it as initialised and gives the climbs
    // up the hierarchy their end.
    if (!parent || parent == this) {
        m_parent = this;
        return true;
    }
    m_parent = parent;
    for (cBaseScriptAccess* a = parent; a; a = a->m_parent) {
        for (cBaseScriptValue* m = a->m_members; m; m = m->GetNext()) {
            // The class's own members are already in the table and the nearest ancestor is visited
            // first, so skipping known names lets the most derived member win. If parent B and
            // grandparent A both have "Name", B's is entered on the first pass and A's is passed
            // over on the second.
            if (!TableFind(m_table, m->GetName()))
                TableInsert(m_table, m->GetName(), m);
        }
        // Stops at a root, and also when the links lead back to this class. A null m_parent, that
        // of an ancestor not yet initialised, ends the loop as well.
        if (a->m_parent == a || a == this)
            break;
    }
    return true;
}

// One lookup covers the ancestors too, but only once the class is initialised; before that the
// table holds just its own members.
cBaseScriptValue* cBaseScriptAccess::FindMember(const char* name) const {
    return TableFind(m_table, name);
}

// ---------------------------------------------------------------------------
// Global descriptor list

cBaseScriptAccess* GetFirstScriptClass() {
    return g_firstScriptClass;
}

// Finds the parent by its name, so a class can be initialised before an object of it exists.
// Whichever comes first, this or SetScriptClass, settles the parent.
void InitializeScriptClass(cBaseScriptAccess* access) {
    if (!access || access->IsInitialized() || access->m_initializing)
        return;
    cBaseScriptAccess* parent = nullptr;
    for (cBaseScriptAccess* d = g_firstScriptClass; d; d = d->GetNext()) {
        // A class that names itself as parent finds no match in itself and becomes a root.
        if (d != access && StrCmpSafe(d->GetClassName(), access->GetParentName()) == 0) {
            parent = d;
            break;
        }
    }
    // A cycle of parent names ends at the class that closes it: it becomes a root.
    access->m_initializing = true;
    // The parent has to be finished first: Initialize climbs through m_parent, and an unfinished
    // parent would cut off everything above it. With A naming B and B naming A, a start at A goes
    // on to B, which finds A in progress and becomes a root; A then gets B as its parent.
    if (parent && !parent->m_initializing)
        InitializeScriptClass(parent);
    else
        parent = nullptr;
    access->m_initializing = false;
    access->Initialize(parent && parent->IsInitialized() ? parent : nullptr);
}

// The list order doesn't matter, since parents are initialised on demand and finished classes
// return at once.
void InitializeAllScriptClasses() {
    for (cBaseScriptAccess* d = g_firstScriptClass; d; d = d->GetNext())
        InitializeScriptClass(d);
}

// ---------------------------------------------------------------------------
// Access by name

cBaseScriptValue* FindScriptMember(cBaseScriptType* object, const char* name) {
    // An object without a class yields null, so the functions below fall back to the object's own
    // virtual access.
    if (!object || !object->GetScriptAccess())
        return nullptr;
    return object->GetScriptAccess()->FindMember(name);
}

// The test is case-sensitive. Callers pass name + 5 to the hook, so "uDataDoor" reaches the table
// as "Door".
bool IsScriptTableName(const char* name) {
    return name && std::strncmp(name, "uData", 5) == 0;
}

bool ScriptAccessBool(cBaseScriptType* object, const char* name, bool* value, bool set) {
    if (!object || !name || !value)
        return false;
    // A registered member settles the matter: if it has another type or refuses, the result is
    // false and neither the table nor the object is asked. Only unknown names go on, first to the
    // table hook for uData names, then to the object.
    if (cBaseScriptValue* member = FindScriptMember(object, name))
        return member->AccessBool(object, value, set);
    if (IsScriptTableName(name))
        return ScriptHooks().tableBool && ScriptHooks().tableBool(object, name + 5, value, set);
    return object->AccessBool(name, value, set);
}

bool ScriptAccessInt(cBaseScriptType* object, const char* name, int* value, bool set) {
    if (!object || !name || !value)
        return false;
    if (cBaseScriptValue* member = FindScriptMember(object, name))
        return member->AccessInt(object, value, set);
    // There is no table step for integers, so a uData name goes straight to the object's
    // AccessInt.
    return object->AccessInt(name, value, set);
}

bool ScriptAccessFloat(cBaseScriptType* object, const char* name, double* value, bool set) {
    if (!object || !name || !value)
        return false;
    if (cBaseScriptValue* member = FindScriptMember(object, name))
        return member->AccessFloat(object, value, set);
    // A uData name never reaches the object's AccessFloat from here; when no hook is installed the
    // answer is false.
    if (IsScriptTableName(name))
        return ScriptHooks().tableNumber && ScriptHooks().tableNumber(object, name + 5, value, set);
    return object->AccessFloat(name, value, set);
}

bool ScriptAccessString(cBaseScriptType* object, const char* name, const char** value, bool set) {
    if (!object || !name || !value)
        return false;
    if (cBaseScriptValue* member = FindScriptMember(object, name))
        return member->AccessString(object, value, set);
    if (IsScriptTableName(name))
        return ScriptHooks().tableString && ScriptHooks().tableString(object, name + 5, value, set);
    return object->AccessString(name, value, set);
}

bool ScriptAccessVector(cBaseScriptType* object, const char* name, double* x, double* y, double* z, double* w,
                        bool set) {
    if (!object || !name || !x || !y || !z || !w)
        return false;
    if (cBaseScriptValue* member = FindScriptMember(object, name))
        return member->AccessVector(object, x, y, z, w, set);
    if (IsScriptTableName(name))
        return ScriptHooks().tableVector && ScriptHooks().tableVector(object, name + 5, x, y, z, w, set);
    return object->AccessVector4(name, x, y, z, w, set);
}

bool ScriptAccessObject(cBaseScriptType* object, const char* name, cBaseScriptType** value, bool set) {
    if (!object || !name || !value)
        return false;
    if (cBaseScriptValue* member = FindScriptMember(object, name))
        return member->AccessObject(object, value, set);
    if (IsScriptTableName(name))
        return ScriptHooks().tableObject && ScriptHooks().tableObject(object, name + 5, value, set);
    return object->AccessObject(name, value, set);
}

// Reads or writes a number whether the target holds a float or an integer, with double as the
// common form.
bool ScriptAccessNumber(cBaseScriptType* object, const char* name, double* value, bool set) {
    if (!object || !name || !value)
        return false;
    if (cBaseScriptValue* member = FindScriptMember(object, name)) {
        if (member->GetBaseKind() == SCRIPT_BASE_FLOAT)
            return member->AccessFloat(object, value, set);
        if (member->GetBaseKind() == SCRIPT_BASE_INT) {
            // For a write the double is converted before the call. For a read the integer is
            // copied out only after success, so a stored 7 comes back as 7.0 and a failed read
            // leaves *value alone.
            int integer = set ? ScriptNumberToInt(*value) : 0;
            if (!member->AccessInt(object, &integer, set))
                return false;
            if (!set)
                *value = integer;
            return true;
        }
        // A registered member of another kind, such as a string, ends the search here.
        return false;
    }
    // For unregistered names the object is asked first, as float and then as integer, and the
    // table last. The typed functions above ask the table before the object.
    if (object->AccessFloat(name, value, set))
        return true;
    int integer = set ? ScriptNumberToInt(*value) : 0;
    if (object->AccessInt(name, &integer, set)) {
        if (!set)
            *value = integer;
        return true;
    }
    if (IsScriptTableName(name))
        return ScriptHooks().tableNumber && ScriptHooks().tableNumber(object, name + 5, value, set);
    return false;
}

// The result tells which of the three pointers was used: 1 for text, 2 for number, 3 for integer.
// When no member answers, the object's AccessAny decides the result.
int ScriptAccessAny(cBaseScriptType* object, const char* name, bool set, const char** text, double* number,
                    int* integer) {
    if (!object || !name)
        return 0;
    if (cBaseScriptValue* member = FindScriptMember(object, name)) {
        switch (member->GetBaseKind()) {
        case SCRIPT_BASE_STRING:
            // A null pointer means the caller does not take that type, so the member is passed
            // over. Unlike in the typed functions, a member that can't answer does not end the
            // search: control falls through to the object.
            if (text && member->AccessString(object, text, set))
                return 1;
            break;
        case SCRIPT_BASE_FLOAT:
            if (number && member->AccessFloat(object, number, set))
                return 2;
            break;
        case SCRIPT_BASE_INT:
            if (integer && member->AccessInt(object, integer, set))
                return 3;
            break;
        default:
            break;
        }
    }
    return object->AccessAny(name, set, text, number, integer);
}

int ScriptCallFunction(cBaseScriptType* object, const char* name, const sArgCollection* args, lua_State* state) {
    if (!object || !name)
        return 0;
    cBaseScriptValue* member = FindScriptMember(object, name);
    // A registered member that is not a function does not block the call; the object's own
    // CallFunction still gets the name.
    if (member && member->GetBaseKind() == SCRIPT_BASE_FUNCTION)
        return member->CallFunction(object, args, state);
    return object->CallFunction(name, args, state);
}
