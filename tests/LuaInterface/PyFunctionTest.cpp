// Script-function handles as reflected members and as configuration variables.
#include "LuaInterface/Functions/PyFunction.h"
#include "LuaInterface/Functions/PyGvar.h"

#include <gtest/gtest.h>

namespace {

class cWithCallback : public cBaseScriptType {
    SCRIPT_CLASS_DECLARE(cWithCallback);

public:
    cWithCallback() { SetScriptClass(GetScriptClass()); }
    cPy_Function m_onHit;
};

SCRIPT_CLASS_DEFINE(cWithCallback, "cBaseScriptType") {
    SCRIPT_FIELD("OnHit", SCRIPT_KIND_CALLBACK, m_onHit);
}

TEST(PyFunction, CallbackMembersReadAndWriteTheFunctionName) {
    cWithCallback obj;
    const char* text = "Game.OnHit";
    ASSERT_TRUE(ScriptAccessString(&obj, "OnHit", &text, true));
    EXPECT_TRUE(obj.m_onHit.IsSet());
    text = nullptr;
    ASSERT_TRUE(ScriptAccessString(&obj, "OnHit", &text, false));
    EXPECT_STREQ(text, "Game.OnHit");
    text = "NoDot";
    EXPECT_FALSE(ScriptAccessString(&obj, "OnHit", &text, true));
    EXPECT_FALSE(obj.m_onHit.IsSet());
    EXPECT_STREQ(FindScriptMember(&obj, "OnHit")->GetKindName(), "callback");
}

TEST(PyFunction, SetFuncRules) {
    cPy_Function f;
    EXPECT_TRUE(f.SetFunc(""));
    EXPECT_FALSE(f.IsSet());
    EXPECT_TRUE(f.SetFunc("Menu.OnDashboard"));
    EXPECT_STREQ(f.GetName(), "Menu.OnDashboard");
    EXPECT_FALSE(f.SetFunc("!Unregistered"));
    EXPECT_STREQ(f.GetName(), "");
    EXPECT_EQ(f.Call(false), 0); // no script machine
}

cPyGvar TimeOutFuncTest("TimeOutFuncTest", "Game.TimeOut", 0, "Called on time out");

TEST(PyGvar, ValueIsTheFunctionName) {
    const char* text = nullptr;
    ASSERT_TRUE(ScriptAccessString(&TimeOutFuncTest, "Value", &text, false));
    EXPECT_STREQ(text, "Game.TimeOut");
    EXPECT_FALSE(ScriptAccessString(&TimeOutFuncTest, "Name", &text, false));
    EXPECT_EQ(TimeOutFuncTest.GetType(), GVAR_TYPE_FUNCTION);
    TimeOutFuncTest.SetFlag(GV_READONLY, true);
    EXPECT_FALSE(TimeOutFuncTest.SetValue("Game.Other"));
    TimeOutFuncTest.SetFlag(GV_READONLY, false);

    cGvar* made = CreateGvar("RunTimeFunc", "func", "", 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetType(), GVAR_TYPE_FUNCTION);
    EXPECT_STREQ(static_cast<cPyGvar*>(made)->GetValue(), "");
    DestroyGvars();
}

} // namespace
