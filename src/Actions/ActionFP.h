// cActionFP: the first-person properties of one action.
//
// Made the first time the action's "oActFP" is read and kept as long as the
// action. It has no member table: its own access operations answer the
// names, and "bAnmCam" stands for both camera-follow flags at once.
#pragma once

#include "Global/Name.h"
#include "Global/Script/BaseScriptType.h"

class cActionFP : public cBaseScriptType {
public:
    cActionFP() = default;
    const char* GetTypeName() const override { return "ActionFP"; }
    const char* GetDescription() const override { return "ActionFP"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;

    bool bAlwaysShowAim = false;
    bool bCanShot = true;
    bool bAnmCamPos = false;
    bool bAnmCamAng = false;
    bool bWallIgnore = false;
    float AnmCamIT = 0.2f;
    bool bShotOnConfirm = false;
    bool bAbortSecond = false;
    bool bSwitchOverride = true;
    CName ShootAnim;
};
