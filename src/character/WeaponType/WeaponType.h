// cWeaponType: the description of one weapon type, held by the world in a
// table indexed by its number.
//
// Minimal until the weapons are built: only the numbers "idx" and "idxAmmo"
// (writing "idx" sets both) and the two target-search records ("TgtData_…",
// "MeleeTgtData_…") are kept.
#pragma once

#include "Global/Script/BaseScriptType.h"
#include "character/WeaponType/TgtData.h"

class cWeaponType : public cBaseScriptType {
public:
    const char* GetTypeName() const override { return "WeaponType"; }
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;

    int idx = 0;
    int idxAmmo = 0;
    sTgtData TgtData;
    sTgtData MeleeTgtData;
};
