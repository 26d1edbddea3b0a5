// Script-visible debug primitives: a script function handle and a draw hook
// for debug views. In this program they have no members and draw nothing;
// the bar form is embedded in the HUD's energy bar.
#pragma once

#include "Global/Script/BaseScriptType.h"
#include "LuaInterface/Functions/PyFunction.h"

class cDebugPrimtive : public cBaseScriptType {
public:
    ~cDebugPrimtive() override;

    bool AccessBool(const char*, bool*, bool) override { return false; }
    bool AccessFloat(const char*, double*, bool) override { return false; }
    bool AccessString(const char*, const char**, bool) override { return false; }
    bool AccessVector3(const char*, double*, double*, double*, bool) override { return false; }
    bool AccessVector4(const char*, double*, double*, double*, double*, bool) override { return false; }
    virtual void Draw() {}

    cPy_Function function;
};

class cDebugPrimtiveBar : public cDebugPrimtive {
public:
    bool AccessFloat(const char*, double*, bool) override { return false; }
    void Draw() override {}
};
