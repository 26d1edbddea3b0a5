// Minimal weapon type (see WeaponType.h).
#include "character/WeaponType/WeaponType.h"

#include <cstring>

bool cWeaponType::AccessInt(const char* name, int* value, bool set) {
    if (!std::strcmp(name, "idx")) {
        if (set)
            idx = idxAmmo = *value;
        else
            *value = idx;
        return true;
    }
    if (!std::strcmp(name, "idxAmmo")) {
        if (set)
            idxAmmo = *value;
        else
            *value = idxAmmo;
        return true;
    }
    return cBaseScriptType::AccessInt(name, value, set);
}

bool cWeaponType::AccessFloat(const char* name, double* value, bool set) {
    static const char kRanged[] = "TgtData_";
    static const char kMelee[] = "MeleeTgtData_";
    if (name && !std::strncmp(name, kRanged, sizeof(kRanged) - 1) &&
        TgtData.AccessFloat(name + sizeof(kRanged) - 1, value, set))
        return true;
    if (name && !std::strncmp(name, kMelee, sizeof(kMelee) - 1) &&
        MeleeTgtData.AccessFloat(name + sizeof(kMelee) - 1, value, set))
        return true;
    return cBaseScriptType::AccessFloat(name, value, set);
}
