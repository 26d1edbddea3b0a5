/*
 * Gives the answers for names that a property's own type does not handle: "Type" and "Name" can be
 * read, and other reads and writes return false with the output untouched. The typed overrides
 * hand over here after their own comparisons fail.
 */
#include "EditorInterface/EditorSharedData/EditorSharedData.h"

#include <cstring>

bool CEditorSharedData::AccessBool(const char*, bool*, bool) {
    return false;
}

bool CEditorSharedData::AccessInt(const char* name, int* value, bool set) {
    if (set || !name || std::strcmp(name, "Type") != 0)
        return false;
    *value = m_type;
    return true;
}

bool CEditorSharedData::AccessFloat(const char*, double*, bool) {
    return false;
}

bool CEditorSharedData::AccessString(const char* name, const char** value, bool set) {
    if (set || !name || std::strcmp(name, "Name") != 0)
        return false;
    *value = m_name.c_str();
    return true;
}

bool CEditorSharedData::AccessVector4(const char*, double*, double*, double*, double*, bool) {
    return false;
}

int CEditorSharedData::CallFunction(const char*, const sArgCollection*, lua_State*) {
    return 1;
}
