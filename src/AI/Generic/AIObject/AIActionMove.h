// cAIActionMove: the AI settings that every action of an action class
// carries (script member "oAI" of the action, read only): whether the
// movement states may move and turn the character while it plays, whether
// it can be hit and whether the character may shoot.
#pragma once

#include "Global/Script/BaseScriptType.h"

class cActionMove;

class cAIActionMove : public cBaseScriptType {
public:
    explicit cAIActionMove(cActionMove* owner) : m_owner(owner) {}
    const char* GetTypeName() const override { return "AIActionMove"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;

    cActionMove* GetOwner() const { return m_owner; }

    bool bDisplacement = false;
    bool bRot = false;
    bool bForceEnableCtrlOrient = false;
    bool bHitable = true;
    bool bForceNonHitable = false;
    bool bControlVisionEnabled = true;
    bool bControlMovEnabled = true;
    bool bControlRotEnabled = true;
    bool bControlHorizRotEnabled = true;
    bool bControlVertRotEnabled = true;
    bool bControlVelEnabled = true;
    bool bControlStrEnabled = true;
    bool bCanShoot = true;
    int HitPriority = 0;

private:
    cActionMove* m_owner;
};
