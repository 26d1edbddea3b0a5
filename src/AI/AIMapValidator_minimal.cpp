// Minimal map validator: nothing is excluded; warnings are kept.
#include "AI/AIMapValidator.h"

namespace {
cAIMapValidator* g_validator = nullptr;
}

cAIMapValidator* cAIMapValidator::GetInstance() {
    if (!g_validator)
        g_validator = new cAIMapValidator();
    return g_validator;
}

void cAIMapValidator::ReleaseInstance() {
    delete g_validator;
    g_validator = nullptr;
}

bool cAIMapValidator::IsInExclusionList(const char* level, const char* name) const {
    (void)level;
    (void)name;
    return false;
}

cAIMapValidator::sWarning* cAIMapValidator::AddWarning(int kind, const char* text) {
    // Adding at a deque's back moves no existing element, so entry pointers returned earlier stay
    // valid as more warnings arrive.
    m_warnings.emplace_back();
    m_warnings.back().kind = kind;
    // A std::string can't be assigned from a null pointer, so null text is stored as empty.
    m_warnings.back().text = text ? text : "";
    return &m_warnings.back();
}
