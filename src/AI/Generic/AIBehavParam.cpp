// AI parameter sections (see AIBehavParam.h).
#include "AI/Generic/AIBehavParam.h"

#include "Main/Debug/DebugOutput.h"

#include <cstring>

namespace {

cAIBehavParamManager* g_manager = nullptr;
// Grows when a parameter or section is created and when the manager is destroyed, but not when an
// existing value is overwritten, since that parameter keeps its address.
unsigned g_edits = 0;

// A null on either side counts as different, so script names can be passed in unchecked.
bool Same(const char* a, const char* b) {
    return a && b && !std::strcmp(a, b);
}

} // namespace

cAIBehavParam::cAIBehavParam(const char* name, float value, float min, float max)
    : m_name(name ? name : ""), m_value(value), m_min(min), m_max(max) {}

bool cAIBehavParam::AccessString(const char* name, const char** value, bool set) {
    if (Same(name, "Name")) {
        // Changes the displayed name only; lookups still find the parameter under the name it was
        // created with.
        if (set)
            m_name = *value ? *value : "";
        else
            *value = GetName();
        return true;
    }
    return cBaseScriptType::AccessString(name, value, set);
}

bool cAIBehavParam::AccessFloat(const char* name, double* value, bool set) {
    // One pointer selects the field for both reading and writing. Scripts work in double, so a
    // written value is narrowed to float.
    float* field = Same(name, "value") ? &m_value : Same(name, "min") ? &m_min : Same(name, "max") ? &m_max : nullptr;
    if (!field)
        return cBaseScriptType::AccessFloat(name, value, set);
    if (set)
        *field = float(*value);
    else
        *value = *field;
    return true;
}

cAIBehavParamContainer::cAIBehavParamContainer() : m_table(457, true) {}

cAIBehavParamContainer::~cAIBehavParamContainer() {
    // The table is emptied first because it was filled with pointers to the parameters and key
    // texts deleted below.
    m_table.Clear();
    for (cAIBehavParam* p : m_order)
        delete p;
    for (CName* key : m_keys)
        delete key;
}

void cAIBehavParamContainer::AddParam(const char* name, float value, float min, float max) {
    // A known name is updated in place, so pointers to the parameter stay good and its position in
    // the order is unchanged.
    if (cAIBehavParam* p = GetParam(name)) {
        p->m_value = value;
        p->m_min = min;
        p->m_max = max;
        return;
    }
    cAIBehavParam* p = new cAIBehavParam(name, value, min, max);
    // The table keys on a copy of its own: a script may rename the parameter.
    CName* key = new CName(p->GetName());
    m_keys.push_back(key);
    m_table.Insert(key->c_str(), m_table.Hash(key->c_str()), p);
    m_order.push_back(p);
    ++g_edits;
}

cAIBehavParam* cAIBehavParamContainer::GetParam(const char* name) const {
    void* value = nullptr;
    return name && m_table.Lookup(name, &value) ? static_cast<cAIBehavParam*>(value) : nullptr;
}

float cAIBehavParamContainer::GetFloat(const char* name) const {
    if (const cAIBehavParam* p = GetParam(name))
        return p->m_value;
    // The 0 returned for a missing parameter looks like a stored 0; only the log line, or
    // GetParam, tells them apart.
    DebugPrintfCh(DEBUG_CH_AI, "Param %s not found", name ? name : "");
    return 0.0f;
}

cAIBehavParam* cAIBehavParamContainer::GetParamAt(int index) const {
    return index >= 0 && index < int(m_order.size()) ? m_order[index] : nullptr;
}

bool cAIBehavParamContainer::AccessInt(const char* name, int* value, bool set) {
    if (Same(name, "NumParams")) {
        // The count is read-only: a write is accepted and ignored.
        if (!set)
            *value = GetNumParams();
        return true;
    }
    return cBaseScriptType::AccessInt(name, value, set);
}

int cAIBehavParamContainer::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    const bool at = Same(name, "GetParamAt"), byName = Same(name, "GetParam");
    // Without arguments this only answers whether the function exists: 1 for the two names known
    // here, otherwise whatever the base class says.
    if (!args)
        return at || byName ? 1 : cBaseScriptType::CallFunction(name, args, state);
    // The argument letters must end in a zero within their array before cScriptArgs is given them.
    if (!std::memchr(args->letters, 0, sizeof(args->letters)))
        return 0;
    cScriptArgs in(args);
    cAIBehavParam* found = nullptr;
    if (at && in.Match("f")) {
        float index = 0.0f;
        // The range is tested as a float, before the conversion, because converting an
        // out-of-range value to int is undefined. With three parameters, 2.9 gives index 2 and
        // -0.5 gives 0, while 3.0 and NaN are refused.
        if (!in.ReadFloat(&index) || !(index > -1.0f && index < float(m_order.size())))
            return 0;
        found = GetParamAt(int(index));
    } else if (byName && in.Match("s")) {
        char text[128]; // a longer name is cut, and the cut name looked up
        if (!in.ReadString(text, sizeof(text)))
            return 0;
        found = GetParam(text);
    }
    return found ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(found)) : 0;
}

cAIBehavParamManager* cAIBehavParamManager::GetInstance() {
    if (!g_manager)
        g_manager = new cAIBehavParamManager;
    return g_manager;
}

bool cAIBehavParamManager::Exists() {
    return g_manager != nullptr;
}

void cAIBehavParamManager::Destroy() {
    cAIBehavParamManager* m = g_manager;
    // Cleared before the delete, so Exists already answers false while the destructor runs.
    g_manager = nullptr;
    delete m;
    ++g_edits;
}

unsigned cAIBehavParamManager::GetEdits() {
    return g_edits;
}

cAIBehavParamManager::~cAIBehavParamManager() {
    m_table.Clear();
    for (auto& s : m_sections) {
        delete s.second;
        delete s.first;
    }
}

void cAIBehavParamManager::SetBehavParamValue(const char* section, const char* name, float value, float min,
                                              float max) {
    if (!section)
        return;
    cAIBehavParamContainer* c = GetBehavParamContainer(section);
    if (!c) {
        c = new cAIBehavParamContainer;
        CName* key = new CName(section);
        m_sections.emplace_back(key, c);
        m_table.Insert(key->c_str(), m_table.Hash(key->c_str()), c);
        // The first value of a new section raises the edit count by two, once here and once in
        // AddParam; setting the same name again adds nothing.
        ++g_edits;
    }
    c->AddParam(name, value, min, max);
}

cAIBehavParamContainer* cAIBehavParamManager::GetBehavParamContainer(const char* section) const {
    void* value = nullptr;
    return section && m_table.Lookup(section, &value) ? static_cast<cAIBehavParamContainer*>(value) : nullptr;
}

float cAIBehavParamManager::GetFloat(const char* section, const char* name) const {
    const cAIBehavParamContainer* c = GetBehavParamContainer(section);
    // A missing section gives 0 silently, whereas a missing parameter in an existing section is
    // also logged.
    return c ? c->GetFloat(name) : 0.0f;
}

// Lets a caller tell a parameter set to 0 from one that does not exist, without causing a log
// line.
bool cAIBehavParamManager::HasParam(const char* section, const char* name) const {
    const cAIBehavParamContainer* c = GetBehavParamContainer(section);
    return c && c->GetParam(name);
}
