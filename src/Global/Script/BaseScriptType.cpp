// Root script object: weak-reference rings, hooks into the script interface,
// the base typed accesses and the object ids of packed argument records.
#include "Global/Script/BaseScriptType.h"

#include <cmath>
#include <climits>
#include <unordered_map>

namespace {

// Every use tests its hook pointer first, so script objects can be created and destroyed while no
// hook is installed.
sScriptHooks g_hooks; // zero until the script interface installs its hooks

// Object ids live only in argument records, which are copied and consumed
// within one call, so a plain map from id to object is enough.
std::unordered_map<uint32_t, cBaseScriptType*>& ObjectIds() {
    // The map is allocated once and never deleted, so a script object destroyed during static
    // destruction can still erase its id.
    static std::unordered_map<uint32_t, cBaseScriptType*>* ids = new std::unordered_map<uint32_t, cBaseScriptType*>();
    return *ids;
}
uint32_t g_lastObjectId = 0;

} // namespace

sScriptHooks& ScriptHooks() {
    return g_hooks;
}

int ScriptNumberToInt(double value) {
    // NaN fails both range tests below and would reach the cast, where the result is undefined.
    if (std::isnan(value))
        return 0;
    // Both limits are tested before the cast because casting an out-of-range double is undefined:
    // 3e9 gives INT_MAX, while -2.7 passes both tests and gives -2.
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

// ---------------------------------------------------------------------------
// cWeakRef

cWeakRef::cWeakRef() : m_next(this), m_prev(this), m_target(nullptr), m_tag(this) {}

// Delegating first links the node to itself, which AddWeakRef needs because it starts by unlinking
// the node.
cWeakRef::cWeakRef(cBaseScriptType* target) : cWeakRef() {
    if (target)
        target->AddWeakRef(this);
}

cWeakRef::cWeakRef(AnchorTag, cBaseScriptType* owner) : m_next(this), m_prev(this), m_target(owner), m_tag(nullptr) {}

cWeakRef::cWeakRef(const cWeakRef& other) : cWeakRef() {
    if (other.m_target) {
        m_target = other.m_target;
        LinkBefore(const_cast<cWeakRef*>(&other));
    }
}

cWeakRef& cWeakRef::operator=(const cWeakRef& other) {
    // An anchor must stay in its owner's ring, so assigning to one does nothing.
    if (this == &other || IsAnchor())
        return *this;
    // Leaving the old ring first also refreshes the neighbours' links, so LinkBefore reads correct
    // ones even when both nodes share a ring.
    Unlink();
    if (other.m_target) {
        m_target = other.m_target;
        LinkBefore(const_cast<cWeakRef*>(&other));
    }
    return *this;
}

cWeakRef& cWeakRef::operator=(cBaseScriptType* target) {
    if (IsAnchor())
        return *this;
    Unlink();
    if (target)
        target->AddWeakRef(this);
    return *this;
}

cWeakRef::~cWeakRef() {
    if (IsAnchor())
        ClearRing();
    else
        Unlink();
}

void cWeakRef::Reset() {
    if (!IsAnchor())
        Unlink();
}

// Also works on a lone node, whose neighbours are itself. Must not run on an anchor: that would
// clear the owner pointer and cut it off from its references.
void cWeakRef::Unlink() {
    m_prev->m_next = m_next;
    m_next->m_prev = m_prev;
    m_next = m_prev = this;
    m_target = nullptr;
}

// Expects this node to be outside any ring. The old predecessor is read before node->m_prev is
// overwritten: with A before the anchor, inserting B gives A, B, anchor.
void cWeakRef::LinkBefore(cWeakRef* node) {
    m_prev = node->m_prev;
    m_next = node;
    node->m_prev->m_next = this;
    node->m_prev = this;
}

void cWeakRef::ClearRing() {
    // Each Unlink moves m_next on to the following node, so the loop ends once the anchor points
    // at itself again.
    while (m_next != this)
        m_next->Unlink();
}

// ---------------------------------------------------------------------------
// cBaseScriptType

cBaseScriptType::cBaseScriptType()
    : m_scriptData(nullptr), m_scriptAccess(nullptr), m_anchor(cWeakRef::AnchorTag(), this), m_objectId(0) {}

// The class descriptor is carried over, since it describes the class and not the individual
// object.
cBaseScriptType::cBaseScriptType(const cBaseScriptType& other)
    : m_scriptData(nullptr), m_scriptAccess(other.m_scriptAccess), m_anchor(cWeakRef::AnchorTag(), this),
      m_objectId(0) {}

cBaseScriptType::~cBaseScriptType() {
    // Derived destructors have already run, so virtual calls the hook makes on this object reach
    // the base versions.
    if (g_hooks.releaseScriptTable)
        g_hooks.releaseScriptTable(this);
    m_anchor.ClearRing();
    // Zero means no id was ever assigned. Erasing the entry makes later lookups return null
    // instead of a dead object.
    if (m_objectId)
        ObjectIds().erase(m_objectId);
}

int cBaseScriptType::CreateScriptTable() {
    return g_hooks.createScriptTable ? g_hooks.createScriptTable(this) : 0;
}

void cBaseScriptType::ReleaseScriptTable() {
    if (g_hooks.releaseScriptTable)
        g_hooks.releaseScriptTable(this);
}

void* cBaseScriptType::GetScriptData() const {
    return m_scriptData;
}

void cBaseScriptType::SetScriptData(void* data) {
    m_scriptData = data;
}

bool cBaseScriptType::IsGvar() const {
    return false;
}

void cBaseScriptType::AddWeakRef(cWeakRef* node) {
    if (!node || node->IsAnchor())
        return;
    // Unlink clears m_target, so the new target must be set after it.
    node->Unlink();
    node->m_target = this;
    node->LinkBefore(&m_anchor);
}

const char* cBaseScriptType::GetTypeName() const {
    return "Generic";
}

const char* cBaseScriptType::GetDescription() const {
    return "Generic script type";
}

bool cBaseScriptType::AccessBool(const char*, bool*, bool) {
    return false;
}

bool cBaseScriptType::AccessInt(const char*, int*, bool) {
    return false;
}

bool cBaseScriptType::AccessFloat(const char* name, double* value, bool set) {
    // A write offers AccessAny both forms, so 2.9 is passed as 2.9 and as 2. The text pointer is
    // null here, which overrides must allow for.
    int integer = set ? ScriptNumberToInt(*value) : 0;
    switch (AccessAny(name, set, nullptr, value, &integer)) {
    case 2:
        return true;
    case 3:
        if (!set)
            *value = integer;
        return true;
    default:
        return false;
    }
}

bool cBaseScriptType::AccessString(const char* name, const char** value, bool set) {
    return AccessAny(name, set, value, nullptr, nullptr) == 1;
}

bool cBaseScriptType::AccessVector3(const char*, double*, double*, double*, bool) {
    return false;
}

// Falls back to three components and leaves w untouched.
bool cBaseScriptType::AccessVector4(const char* name, double* x, double* y, double* z, double*, bool set) {
    return AccessVector3(name, x, y, z, set);
}

bool cBaseScriptType::AccessObject(const char*, cBaseScriptType**, bool) {
    return false;
}

int cBaseScriptType::PushMethod(const char* name, lua_State* state) {
    // Null args only ask whether the method exists; nothing is run.
    if (!CallFunction(name, nullptr, state))
        return 0;
    if (g_hooks.pushMethodClosure)
        g_hooks.pushMethodClosure(state, name);
    return 1;
}

int cBaseScriptType::CallFunction(const char*, const sArgCollection*, lua_State*) {
    return 0;
}

int cBaseScriptType::GetArraySize() {
    return 0;
}

int cBaseScriptType::AccessAny(const char*, bool, const char**, double*, int*) {
    return 0;
}

uint32_t cBaseScriptType::GetScriptObjectId() {
    if (!m_objectId) {
        auto& ids = ObjectIds();
        do {
            // The counter may wrap, so 0, which means no id, and ids still held by live objects
            // are skipped.
            ++g_lastObjectId;
        } while (g_lastObjectId == 0 || ids.count(g_lastObjectId));
        m_objectId = g_lastObjectId;
        ids[m_objectId] = this;
    }
    return m_objectId;
}

cBaseScriptType* cBaseScriptType::FindScriptObject(uint32_t id) {
    if (!id)
        return nullptr;
    auto& ids = ObjectIds();
    auto it = ids.find(id);
    return it == ids.end() ? nullptr : it->second;
}
