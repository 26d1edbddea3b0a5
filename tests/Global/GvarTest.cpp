// Configuration variables: lookup by name, read-only rules, run-time
// creation, script members per type, bound storage.
#include "Global/Gvar/Gvar.h"
#include "Global/Script/BaseScriptAccess.h"

#include <gtest/gtest.h>

namespace {

// Built before main like every declared variable.
cIGvar FirstTimeConfig("FirstTimeConfig", 1, GV_PRG_CFG, "First run of the game");
// Has a constant initial value and is therefore set before BoundLimit is built, which takes its
// default of 16 from here.
int g_boundLimit = 16;
cIGvar BoundLimit("BoundLimit", &g_boundLimit, GV_PRG_CFG, "A plain global bound to a variable");

// Runs first: no index exists yet, so lookups walk the list.
TEST(Gvar, FoundWithoutRegardToCaseBeforeAndAfterTheIndex) {
    // Registers itself on construction and leaves the registry at the end of the test, so the name
    // is known only while this object lives.
    cIGvar a("GvarCaseTest", 1, 0, "");
    EXPECT_EQ(FindGvar("firsttimeconfig"), &FirstTimeConfig);
    EXPECT_EQ(FindGvar("gvarcasetest"), &a);
    // From here the same lookups go through the index and must give the same answers, still
    // without regard to case.
    BuildGvarIndex();
    EXPECT_EQ(FindGvar("FIRSTTIMECONFIG"), &FirstTimeConfig);
    EXPECT_EQ(FindGvar("GVARCASETEST"), &a);
    EXPECT_EQ(FindGvar("NoSuchGvar"), nullptr);
    {
        // Built after the index: found at once, and wins over the older one.
        cIGvar b("gvarCASEtest", 2, 0, "");
        // The names differ only in case, so they collide. The older variable is hidden, not
        // dropped: it is found again once the newer one is gone.
        EXPECT_EQ(FindGvar("GvarCaseTest"), &b);
    }
    // Destroyed: the index forgets it.
    EXPECT_EQ(FindGvar("GvarCaseTest"), &a);
    bool found = false;
    // The list stays complete beside the index; building the index does not replace it.
    for (cGvar* v = GetFirstGvar(); v; v = v->GetNext())
        found |= v == &FirstTimeConfig;
    EXPECT_TRUE(found);
}

TEST(Gvar, BoundVariableSharesTheGlobal) {
    // The default is a copy taken when the variable was bound, so the later writes to the global
    // do not move it.
    EXPECT_EQ(BoundLimit.GetDefault(), 16);
    ASSERT_TRUE(BoundLimit.SetValue(20));
    EXPECT_EQ(g_boundLimit, 20);
    // Written behind the variable's back; the script read below must see 5, which shows that no
    // second copy of the value exists.
    g_boundLimit = 5;
    int v = 0;
    ASSERT_TRUE(ScriptAccessInt(&BoundLimit, "Value", &v, false));
    EXPECT_EQ(v, 5);
    // Back to the starting value, as the global outlives this test.
    g_boundLimit = 16;

    // The storage is declared before the variable bound to it, so the variable is destroyed first
    // and never points to a dead local.
    float arrow = 0.25f;
    cFGvar arrowGvar("ArrowTest", &arrow, 0, "");
    bool debug = true;
    cBGvar debugGvar("DebugTest", &debug, 0, "");
    EXPECT_EQ(arrowGvar.GetDefault(), 0.25f);
    EXPECT_TRUE(debugGvar.GetDefault());
    debugGvar.SetValue(false);
    EXPECT_FALSE(debug);
}

TEST(Gvar, ReadOnlyRefusesValueWritesButNotDefaults) {
    cIGvar v("ReadOnlyInt", 3, GV_READONLY, "");
    EXPECT_FALSE(v.SetValue(4));
    int i = 9;
    // The two ways of writing report differently: SetValue returns false when refused, while
    // script access returns true because the member exists, though the 9 is dropped.
    EXPECT_TRUE(ScriptAccessInt(&v, "Value", &i, true)); // handled, ignored
    EXPECT_EQ(v.GetValue(), 3);
    EXPECT_TRUE(ScriptAccessInt(&v, "Default", &i, true));
    EXPECT_EQ(v.GetDefault(), 9);

    // While GV_READONLY is set the other flags are frozen too. Through script the attempt again
    // counts as handled and changes nothing.
    EXPECT_FALSE(v.SetFlag(GV_PRG_CFG, true));
    bool b = true;
    EXPECT_TRUE(ScriptAccessBool(&v, "GV_CONSOLE", &b, true));
    EXPECT_FALSE(v.HasFlags(GV_CONSOLE));
    b = false;
    // Clearing this one flag must stay possible, otherwise a read-only variable could never be
    // opened again.
    ASSERT_TRUE(ScriptAccessBool(&v, "GV_READONLY", &b, true)); // always possible
    EXPECT_FALSE(v.IsReadOnly());
    EXPECT_TRUE(v.SetValue(4));
    EXPECT_TRUE(v.SetFlag(GV_READONLY, true));
    EXPECT_TRUE(v.SetFlag(GV_READONLY, false));

    cSGvar s("ReadOnlyText", "a", GV_READONLY, "");
    EXPECT_FALSE(s.SetValue("b"));
    EXPECT_STREQ(s.GetValue(), "a");
}

TEST(Gvar, ScriptMembersDependOnTheType) {
    cIGvar i("MemberInt", 1, GV_PRG_CFG, "An integer");
    cBGvar b("MemberBool", true, 0, "A bool");
    cSGvar s("MemberText", "abc", 0, "A text");
    cVGvar v("MemberVec", 1, 2, 3, 4, 0, "A vector");
    // Has to be declared last, right after the vector, because the check of "Next" relies on that
    // order: new variables go to the front of the list.
    cListStrGvar l("MemberList", 0, "Names");

    const char* text = nullptr;
    EXPECT_TRUE(ScriptAccessString(&i, "Name", &text, false));
    EXPECT_STREQ(text, "MemberInt");
    EXPECT_TRUE(ScriptAccessString(&i, "Descriptor", &text, false));
    // The name can be read by script but not written, and here the refusal is reported as false,
    // unlike a write to a read-only value.
    EXPECT_FALSE(ScriptAccessString(&i, "Name", &text, true));
    EXPECT_FALSE(ScriptAccessString(&s, "Name", &text, false)); // text variables do not answer it
    EXPECT_TRUE(ScriptAccessString(&l, "Name", &text, false));

    bool flag = false;
    // A flag is read as a bool member that bears the name of its constant.
    EXPECT_TRUE(ScriptAccessBool(&i, "GV_PRG_CFG", &flag, false));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(ScriptAccessBool(&b, "GV_READONLY", &flag, false)); // bool variables do not
    EXPECT_TRUE(ScriptAccessBool(&b, "Value", &flag, false));

    double number = 0;
    EXPECT_TRUE(ScriptAccessNumber(&i, "Value", &number, false));
    EXPECT_EQ(number, 1);
    double x, y, z, w;
    ASSERT_TRUE(ScriptAccessVector(&v, "Value", &x, &y, &z, &w, false));
    EXPECT_EQ(w, 4);
    x = 9;
    // Only x was changed after the read, so the default becomes 9, 2, 3, 4. The value still starts
    // with 1, as the two are stored apart.
    ASSERT_TRUE(ScriptAccessVector(&v, "Default", &x, &y, &z, &w, true));
    EXPECT_EQ(v.GetDefault()[0], 9.0f);
    EXPECT_EQ(v.GetValue()[0], 1.0f);
    EXPECT_FALSE(ScriptAccessString(&l, "Value", &text, false)); // a list has no value

    cBaseScriptType* next = nullptr;
    ASSERT_TRUE(ScriptAccessObject(&l, "Next", &next, false));
    EXPECT_EQ(next, &v); // built just before it
    // Built from the variable's name; the text given to the constructor is not what comes back
    // here.
    EXPECT_STREQ(i.GetDescription(), "Global variable MemberInt");
    EXPECT_STREQ(i.GetTypeName(), "GVAR");
    EXPECT_TRUE(i.IsGvar());

    l.AddFront("a");
    l.AddFront("b");
    EXPECT_STREQ(l.GetFirst()->name.c_str(), "b");
    // Takes off "b", the newest entry, and leaves "a".
    l.RemoveFront();
    EXPECT_EQ(l.GetCount(), 1);
}

// Runs last: DestroyGvars empties the list for the rest of the process.
TEST(Gvar, CreatedVariablesTakeTheirTypesDefaults) {
    // With the index already built, the lookups below also show that creation enters a new
    // variable into it.
    BuildGvarIndex();
    struct Case {
        const char* type;
        int code;
    };
    // The mixed spellings show that type names are matched without regard to case.
    const Case cases[] = {{"STRING", GVAR_TYPE_STRING},
                          {"float", GVAR_TYPE_FLOAT},
                          {"Int", GVAR_TYPE_INT},
                          {"VEC", GVAR_TYPE_VECTOR},
                          {"bool", GVAR_TYPE_BOOL}};
    char name[32];
    for (const Case& c : cases) {
        // The buffer is reused in the next round, so a variable that kept this pointer would
        // change its name; the lookups after the loop depend on the private copy.
        snprintf(name, sizeof(name), "Created_%s", c.type);
        cGvar* v = CreateConfigGvar(name, c.type, "made at run time");
        ASSERT_NE(v, nullptr) << c.type;
        EXPECT_EQ(v->GetType(), c.code);
        EXPECT_EQ(v->GetFlags(), GV_PRG_CFG | GV_COMMAND | GV_OWNED);
        EXPECT_EQ(FindGvar(name), v);
        EXPECT_STREQ(v->GetName(), name);
        EXPECT_NE(v->GetName(), name); // a private copy
    }
    // A new integer starts at 1, while the float starts at 0 and the bool at false.
    EXPECT_EQ(static_cast<cIGvar*>(FindGvar("created_int"))->GetValue(), 1);
    EXPECT_EQ(static_cast<cFGvar*>(FindGvar("created_float"))->GetValue(), 0.0f);
    EXPECT_STREQ(static_cast<cSGvar*>(FindGvar("created_string"))->GetValue(), "");
    EXPECT_FALSE(static_cast<cBGvar*>(FindGvar("created_bool"))->GetValue());

    // An existing name keeps its variable and type.
    EXPECT_EQ(CreateSaveGvar("created_INT", "STRING", ""), FindGvar("Created_Int"));
    // An unknown type name creates nothing and gives null; there is no fallback type.
    EXPECT_EQ(CreateGvar("UnknownTypeGvar", "MATRIX", "", 0), nullptr);
    // The helper chooses the flags: this one gives GV_CONSOLE where CreateConfigGvar gave
    // GV_PRG_CFG and GV_COMMAND. Both mark the variable as owned.
    EXPECT_EQ(CreateSaveGvar("SaveGvarTest", "BOOL", "")->GetFlags(), GV_CONSOLE | GV_OWNED);
    // Without the script interface there are no script-function variables.
    EXPECT_EQ(CreateGvar("FuncGvarTest", "FUNC", "", 0), nullptr);

    PrintGvars("Created_");
    // Pointers to variables created above are dead after this call. Declared ones such as
    // BoundLimit still exist as objects but can no longer be reached through the list.
    DestroyGvars(); // deletes the run-time ones
    EXPECT_EQ(FindGvar("Created_Int"), nullptr);
    EXPECT_EQ(GetFirstGvar(), nullptr);
}

} // namespace
