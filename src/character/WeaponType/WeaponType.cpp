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
