// First-person data of an action: names resolved by the record itself.
#include "Actions/ActionFP.h"

#include <cstring>

bool cActionFP::AccessBool(const char* name, bool* value, bool set) {
    // Only names starting with 'b' are handled here; others go to the base class. An unknown 'b'
    // name ends in false below without the base class being asked.
    if (!name || name[0] != 'b')
        return cBaseScriptType::AccessBool(name, value, set);
    // One name for both camera flags: a read is true if either is set, and a write changes both.
    // With bAnmCamPos on and bAnmCamAng off it reads as true, and writing that back turns
    // bAnmCamAng on too.
    if (!std::strcmp(name, "bAnmCam")) {
        if (set)
            bAnmCamPos = bAnmCamAng = *value;
        else
            *value = bAnmCamPos || bAnmCamAng;
        return true;
    }
    struct Field {
        const char* name;
        bool cActionFP::*field;
    };
    // Member pointers let one loop serve both reads and writes, so a new plain flag needs only a
    // row here.
    static const Field kFields[] = {
        {"bAlwaysShowAim", &cActionFP::bAlwaysShowAim}, {"bCanShot", &cActionFP::bCanShot},
        {"bAnmCamPos", &cActionFP::bAnmCamPos},         {"bAnmCamAng", &cActionFP::bAnmCamAng},
        {"bWallIgnore", &cActionFP::bWallIgnore},       {"bShotOnConfirm", &cActionFP::bShotOnConfirm},
        {"bAbortSecond", &cActionFP::bAbortSecond},     {"bSwitchOverride", &cActionFP::bSwitchOverride},
    };
    for (const Field& f : kFields) {
        if (!std::strcmp(name, f.name)) {
            if (set)
                this->*f.field = *value;
            else
                *value = this->*f.field;
            return true;
        }
    }
    return false;
}

bool cActionFP::AccessFloat(const char* name, double* value, bool set) {
    if (name && !std::strcmp(name, "AnmCamIT")) {
        if (set)
            AnmCamIT = float(*value);
        else
            *value = AnmCamIT;
        return true;
    }
    return cBaseScriptType::AccessFloat(name, value, set);
}

bool cActionFP::AccessString(const char* name, const char** value, bool set) {
    if (name && !std::strcmp(name, "ShootAnim")) {
        if (set)
            ShootAnim = *value;
        else
            *value = ShootAnim.c_str() ? ShootAnim.c_str() : "";
        return true;
    }
    return cBaseScriptType::AccessString(name, value, set);
}

bool cActionFP::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    // Unlike in AccessBool, other prefixes are rejected at once, and only names starting with 'o'
    // reach the base class.
    if (!name || name[0] != 'o')
        return false;
    return cBaseScriptType::AccessObject(name, value, set);
}
