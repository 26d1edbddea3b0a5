/*
 * Gives scripts access by name to the AI settings of an action, with one accessor per value type.
 * The set flag picks the direction: true copies the caller's value into the field, false copies
 * the field out. A true result means the name was found and the copy made; on false neither side
 * has been touched. Flags go through a table, the single integer is matched directly, and the
 * remaining types have no members.
 */
#include "AI/Generic/AIObject/AIActionMove.h"

#include <cstring>

bool cAIActionMove::AccessBool(const char* name, bool* value, bool set) {
    // Every name in the table starts with b, so other names leave before any comparison. A flag
    // added without that letter would never be found.
    if (!name || name[0] != 'b')
        return false;
    struct Flag {
        const char* name;
        bool cAIActionMove::*field;
    };
    // Built once and shared by all objects, since it holds pointers to members and not addresses
    // inside one object.
    static const Flag kFlags[] = {
        {"bDisplacement", &cAIActionMove::bDisplacement},
        {"bRot", &cAIActionMove::bRot},
        {"bForceEnableCtrlOrient", &cAIActionMove::bForceEnableCtrlOrient},
        {"bHitable", &cAIActionMove::bHitable},
        {"bForceNonHitable", &cAIActionMove::bForceNonHitable},
        {"bControlVisionEnabled", &cAIActionMove::bControlVisionEnabled},
        {"bControlMovEnabled", &cAIActionMove::bControlMovEnabled},
        {"bControlRotEnabled", &cAIActionMove::bControlRotEnabled},
        {"bControlHorizRotEnabled", &cAIActionMove::bControlHorizRotEnabled},
        {"bControlVertRotEnabled", &cAIActionMove::bControlVertRotEnabled},
        {"bControlVelEnabled", &cAIActionMove::bControlVelEnabled},
        {"bControlStrEnabled", &cAIActionMove::bControlStrEnabled},
        {"bCanShoot", &cAIActionMove::bCanShoot},
    };
    for (const Flag& f : kFlags) {
        // strcmp gives nonzero for different names, so this skips the entries that do not match;
        // case counts.
        if (std::strcmp(name, f.name))
            continue;
        if (set)
            this->*f.field = *value;
        else
            *value = this->*f.field;
        return true;
    }
    return false;
}

bool cAIActionMove::AccessInt(const char* name, int* value, bool set) {
    if (!name || std::strcmp(name, "HitPriority"))
        return false;
    if (set)
        HitPriority = *value;
    else
        *value = HitPriority;
    return true;
}

bool cAIActionMove::AccessFloat(const char*, double*, bool) {
    return false;
}

bool cAIActionMove::AccessString(const char*, const char**, bool) {
    return false;
}

bool cAIActionMove::AccessVector3(const char*, double*, double*, double*, bool) {
    return false;
}

bool cAIActionMove::AccessObject(const char*, cBaseScriptType**, bool) {
    return false;
}
