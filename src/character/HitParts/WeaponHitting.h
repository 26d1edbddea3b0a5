// sWeaponHitting: the record of the last hit a living entity took.
//
// It names the attacker (kept by name, so a destroyed attacker leaves only a
// name that no longer resolves) and carries the hit's properties that the
// damage chain reads ("RemoveNow", "Reaction"), and the last body piece a
// script marked.
#pragma once

#include "Global/Script/BaseScriptType.h"

#include <cstring>
#include <string>

struct sWeaponHitting : public cBaseScriptType {
    const char* GetTypeName() const override { return "WeaponHitting"; }
    void SetAttackerByName(const char* name) { attacker = name ? name : ""; }
    const char* GetAttackerName() const { return attacker.c_str(); }
    void SetLastBodyPiece(cBaseScriptType* piece) { lastBodyPiece = piece; }
    bool AccessInt(const char* name, int* value, bool set) override {
        int* field = !std::strcmp(name, "RemoveNow")  ? &RemoveNow
                     : !std::strcmp(name, "Reaction") ? &Reaction
                                                      : nullptr;
        if (!field)
            return false;
        if (set)
            *field = *value;
        else
            *value = *field;
        return true;
    }
    std::string attacker;
    int RemoveNow = 0;
    int Reaction = 0;
    cBaseScriptType* lastBodyPiece = nullptr;
};
