// Value modifiers: the curve texts, the four clocks of the world's container,
// finishing and deletion, the declared-member and generic paths of the
// member writes, the oValues array and dead targets.
#include "WorldTestUtil.h"

#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Script/ScriptMembers.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/ValueModifier.h"

#include <cmath>

namespace {

// A target with declared members of each kind the modifiers write.
class cAnimated : public cBaseScriptType {
    SCRIPT_CLASS_DECLARE(cAnimated);

public:
    // Ties the object to its class record, so that member names such as "Count" resolve through
    // the table declared below.
    cAnimated() { SetScriptClass(GetScriptClass()); }
    const char* GetDescription() const override { return "Animated"; }
    int m_count = 0;
    float m_alpha = 0;
    float m_pos[3] = {0, 0, 0};
    int m_fixed = 7;
    CName m_label;
};

SCRIPT_CLASS_DEFINE(cAnimated, "cBaseScriptType") {
    SCRIPT_FIELD("Count", SCRIPT_KIND_INT, m_count);
    SCRIPT_FIELD("Alpha", SCRIPT_KIND_FLOAT, m_alpha);
    SCRIPT_FIELD("Pos", SCRIPT_KIND_V3D, m_pos);
    // The one read-only kind here: a modifier can take its start value from m_fixed, but a write
    // must leave the 7 untouched.
    SCRIPT_FIELD("Fixed", SCRIPT_KIND_INT_RO, m_fixed);
    SCRIPT_FIELD("Label", SCRIPT_KIND_NAME, m_label);
}

// A target answering only through its own typed access.
class cGeneric : public cBaseScriptType {
public:
    // One function serves both directions: set writes *value into level, otherwise level is copied
    // out. Returning false for another name is how the caller learns that the member does not
    // exist.
    bool AccessInt(const char* name, int* value, bool set) override {
        if (std::string(name) != "Level")
            return false;
        if (set)
            level = *value;
        else
            *value = level;
        return true;
    }
    int level = 3;
};

int g_onEnds = 0;
bool g_keepAlive = false;
// Stands in for a script's end function. The first argument is the modifier's object id, which is
// looked up again to get the modifier. With g_keepAlive set it clears bDelete from inside the
// callback, the one moment at which a script can still cancel the deletion.
void OnEnd(cAbstractFile* args) {
    ++g_onEnds;
    int32_t id = 0;
    args->ReadInt32(&id);
    auto* m = static_cast<cValueModifier*>(cBaseScriptType::FindScriptObject(uint32_t(id)));
    // The lookup can come back null, so the pointer is tested before use.
    if (m && g_keepAlive) {
        bool off = false;
        m->AccessBool("bDelete", &off, true);
    }
}
struct ModifierNatives {
    // The registration receives this entry's address, so the entry lives in a global object that
    // stays in place for the whole run. The constructor registers it before main starts the tests.
    NativeScriptFuncEntry entry;
    ModifierNatives() { RegisterNativeScriptFunc(&entry, "TestValueModifierEnd", &OnEnd); }
} g_modifierNatives;

TEST(ModifierCurve, Table) {
    struct Case {
        const char* curve;
        float x;
        float expected;
    } cases[] = {
        {"s", 0.25f, 0.125f}, {"s", 0.5f, 0.5f},    {"s", 0.75f, 0.875f}, {"2i", 0.3f, 1 - 0.09f}, {"i2", 0.3f, 0.49f},
        {"d", 0.05f, 1.0f},   {"d", 0.1f, 0.01f},   {"", 0.37f, 0.37f},   {"q", 0.25f, 0.5f},      {"a", 0.5f, 0.375f},
        {"o", 0.75f, 0.5f},   {"O", 0.25f, 0.125f}, {"z", 0.25f, -0.5f},  {"S", 0.125f, 0.25f},    {"S", 0.875f, 0.75f},
        {"I", 0.5f, 0.25f},   {"P", 0.5f, 0.0f},    {"C", 0.25f, -0.25f}, {"x?", 0.6f, 0.6f},      {"q", 0.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EvalModifierCurve(c.x, c.curve), c.expected, 1e-6f) << c.curve << " at " << c.x;
    // Exactly, at x = 1 only.
    EXPECT_EQ(EvalModifierCurve(1.0f, "iz"), -1.0f);
    EXPECT_EQ(EvalModifierCurve(1.0f, "qq"), 1.0f);
    EXPECT_EQ(EvalModifierCurve(1.0f, "d"), 1.0f);
    // A negative root stays a number.
    EXPECT_FALSE(std::isnan(EvalModifierCurve(0.25f, "zq")));
    // These two letters are random, so the loop can check bounds but no exact value: at x = 0.5,
    // "r" stays within 0 to x and "R" within -x to x.
    for (int i = 0; i < 50; ++i) {
        const float r = EvalModifierCurve(0.5f, "r"), R = EvalModifierCurve(0.5f, "R");
        EXPECT_TRUE(r >= 0.0f && r <= 0.5f);
        EXPECT_TRUE(R >= -0.5f && R <= 0.5f);
    }
}

class ValueModifierTest : public WorldTest {
protected:
    // The base call comes first because it prepares the world. The counters are globals and would
    // otherwise carry over from the test before. The app clock starts at 100 rather than 0, so a
    // modifier that took the first reading as elapsed time would show up at once.
    void SetUp() override {
        WorldTest::SetUp();
        g_onEnds = 0;
        g_keepAlive = false;
        // A lambda without captures can read g_app only because it is static; tests move the app
        // clock by changing that variable.
        WorldServices().appTime = [] { return g_app; };
        g_app = 100.0;
    }
    void TearDown() override {
        // Only the clock test installs this hook, and it must not stay in place for the tests that
        // follow.
        WorldServices().hudLayerTime = nullptr;
        WorldTest::TearDown();
    }
    cValueModifierContainer& Values() { return world->GetValueModifiers(); }
    int Count() {
        int n = 0;
        // Walks the container's own linked list, so a modifier marked for deletion still counts
        // until an update unlinks it.
        for (cValueModifier* m = Values().GetFirst(); m; m = m->m_next)
            ++n;
        return n;
    }
    static double g_app;
};
double ValueModifierTest::g_app = 0;

TEST_F(ValueModifierTest, FinalTimeZeroFinishesInTheFirstUpdateAndIsDeletedAtTheNext) {
    cValueModifier* m = Values().New();
    m->m_finalTime = 0.0f;
    m->m_onEnd.SetFunc("!TestValueModifierEnd");
    // The world clock moves after the modifiers ran: the first step gives them nothing.
    world->Update(0.02f);
    EXPECT_FALSE(m->m_bDelete);
    world->Update(0.02f);
    // Finishing only marks the modifier. It remains in the list for this update, which gives OnEnd
    // the chance to clear the mark.
    EXPECT_TRUE(m->m_bDelete);
    EXPECT_EQ(m->m_iFactor, 1.0f);
    EXPECT_EQ(g_onEnds, 1);
    EXPECT_EQ(Count(), 1);
    // This update frees the modifier, so m dangles from here on and only the count and the global
    // counter are read.
    world->Update(0.02f);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(g_onEnds, 1);
}

// With steps of 0.02 the modifier's time reads 0, 0.02, then 0.04 held at the final 0.03. The
// third, fourth and fifth updates each end it again, which makes three OnEnd calls.
TEST_F(ValueModifierTest, OnEndClearingDeleteKeepsTheModifier) {
    cValueModifier* m = Values().New();
    m->m_finalTime = 0.03f;
    m->m_onEnd.SetFunc("!TestValueModifierEnd");
    g_keepAlive = true;
    for (int i = 0; i < 5; ++i)
        world->Update(0.02f);
    EXPECT_EQ(Count(), 1);
    EXPECT_FALSE(m->m_bDelete);
    // It stays at its end and calls OnEnd on every update that moves its clock.
    EXPECT_EQ(m->m_actualTime, 0.03f);
    EXPECT_EQ(g_onEnds, 3);
}

TEST_F(ValueModifierTest, EachTimeTypeFollowsItsClock) {
    // HUD layer 0's clock, as the program installs it.
    static float hudTime = 0.0f;
    WorldServices().hudLayerTime = [] { return hudTime; };
    cValueModifier* m[8];
    for (int t = 0; t < 8; ++t) {
        m[t] = Values().New();
        m[t]->m_timeType = t;
        // Far longer than the test runs, so none of the eight can finish and be deleted while the
        // array still points at it.
        m[t]->m_finalTime = 100.0f;
    }
    // A time type outside the known range must be accepted and simply never advance.
    cValueModifier* bad = Values().New();
    bad->m_timeType = 99;
    world->Update(0.0f); // first reading of every clock
    g_app += 0.5;
    world->Update(0.25f);
    EXPECT_EQ(m[0]->m_actualTime, 0.0f); // the world clock moves after them
    EXPECT_EQ(m[1]->m_actualTime, 0.0f); // HUD layer 0 stood still
    EXPECT_NEAR(m[2]->m_actualTime, 0.5f, 1e-6f);
    hudTime = 2.0f;
    // Modifier 0 now receives the 0.25 by which the previous update moved the world clock, after
    // the modifiers had run.
    world->Update(0.25f);
    EXPECT_NEAR(m[0]->m_actualTime, 0.25f, 1e-6f);
    EXPECT_NEAR(m[1]->m_actualTime, 2.0f, 1e-6f);
    EXPECT_EQ(bad->m_actualTime, 0.0f);
    for (int t = 4; t < 8; ++t)
        EXPECT_EQ(m[t]->m_actualTime, 0.0f) << t;
    // A paused world still runs them; the world clock then stands.
    world->GetTimer().Pause();
    // The first of the two paused updates still hands over the 0.25 left from before the pause,
    // giving 0.5, and the second adds nothing. The app clock ignores the pause: 0.5 + 1.0 = 1.5.
    g_app += 1.0;
    world->Update(0.25f);
    world->Update(0.25f);
    EXPECT_NEAR(m[0]->m_actualTime, 0.5f, 1e-6f);
    EXPECT_NEAR(m[2]->m_actualTime, 1.5f, 1e-6f);
}

TEST_F(ValueModifierTest, DeclaredMembersByKind) {
    cAnimated target;
    cValueModifier* m = Values().New();
    m->m_values.Resize(4);
    target.m_count = 0;
    cSingleValueModifier* count = m->m_values.GetItem(0);
    // SetValue also reads the member's current value as the start, so the target has to hold its
    // starting value before this call.
    count->SetValue(&target, "Count");
    count->m_final[0] = 10;
    // 0 + 10 * 0.95 = 9.5, and an integer member gets it truncated to 9, not rounded to 10.
    count->Apply(0.95f);
    EXPECT_EQ(target.m_count, 9);

    target.m_alpha = 0.5f;
    cSingleValueModifier* alpha = m->m_values.GetItem(1);
    alpha->SetValue(&target, "Alpha");
    EXPECT_EQ(alpha->m_inicial[0], 0.5f);
    alpha->m_final[0] = 1.5f;
    alpha->Apply(0.5f);
    EXPECT_FLOAT_EQ(target.m_alpha, 1.0f);
    alpha->Apply(0.999995f); // snaps to Final
    EXPECT_EQ(target.m_alpha, 1.5f);

    target.m_pos[0] = 2;
    target.m_pos[1] = 4;
    cSingleValueModifier* pos = m->m_values.GetItem(2);
    pos->SetValue(&target, "Pos");
    EXPECT_EQ(pos->m_inicial[1], 4.0f);
    pos->m_final[0] = 4;
    pos->m_final[1] = 8;
    pos->m_final[2] = 2;
    // The three components move independently: 2 to 4 gives 3, 4 to 8 gives 6, and 0 to 2 gives 1.
    pos->Apply(0.5f);
    EXPECT_FLOAT_EQ(target.m_pos[0], 3);
    EXPECT_FLOAT_EQ(target.m_pos[1], 6);
    EXPECT_FLOAT_EQ(target.m_pos[2], 1);

    cSingleValueModifier* fixed = m->m_values.GetItem(3);
    fixed->SetValue(&target, "Fixed");
    EXPECT_EQ(fixed->m_inicial[0], 7.0f);
    // The untouched Final is 0, so a write would have changed the 7 to 3.
    fixed->Apply(0.5f);
    EXPECT_EQ(target.m_fixed, 7);
    EXPECT_EQ(CountLines("ERROR cSingleValueModifier::Slot():\n 'Animated'->'Fixed' integer write only.\n"), 1);
    // Pointing the same element at a name member, which holds no number, is reported twice: once
    // when the start value is read and once when Apply tries to write.
    fixed->SetValue(&target, "Label");
    fixed->Apply(0.5f);
    EXPECT_EQ(CountLines("ERROR cSingleValueModifier::SetValue():\n 'Animated'->'Label' in not a vector"), 1);
    EXPECT_EQ(CountLines("ERROR cSingleValueModifier::Slot():\n 'Animated'->'Label' in not a vector"), 1);
}

TEST_F(ValueModifierTest, GenericAccessAndUnknownMembers) {
    cGeneric target;
    cSingleValueModifier single;
    single.SetValue(&target, "Level");
    EXPECT_EQ(single.m_inicial[0], 3.0f);
    single.m_final[0] = 5;
    single.Apply(0.6f); // 4.2 truncated
    EXPECT_EQ(target.level, 4);
    // Pointing the modifier at another member reads the start anew. The failed read leaves 0, not
    // the 3 from "Level".
    single.SetValue(&target, "Missing");
    EXPECT_EQ(single.m_inicial[0], 0.0f);
    single.Apply(0.5f);
    EXPECT_EQ(CountLines("ERROR cSingleValueModifier::Slot(0.500000):\n 'Generic script type'->'Missing' in not"), 1);
    // An entity's position through its own access.
    TestEntity* e = Make("Prop", 1, 2, 3);
    single.SetValue(e, "Pos");
    EXPECT_EQ(single.m_inicial[2], 3.0f);
    // Only x gets a different end: 1 + (11 - 1) * 0.5 = 6. Y and z end where they started.
    single.m_final[0] = 11;
    single.m_final[1] = 2;
    single.m_final[2] = 3;
    single.Apply(0.5f);
    V3D p;
    e->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.x, 6.0f);
}

TEST_F(ValueModifierTest, ATargetThatDiesIsNoLongerWrittenAndTheModifierStillEnds) {
    cValueModifier* m = Values().New();
    m->m_finalTime = 0.05f;
    m->m_onEnd.SetFunc("!TestValueModifierEnd");
    m->m_values.Resize(1);
    // Made on the heap so that it can be destroyed while the modifier is still running.
    auto* target = new cAnimated;
    m->m_values.GetItem(0)->SetValue(target, "Alpha");
    m->m_values.GetItem(0)->m_final[0] = 1;
    world->Update(0.02f);
    world->Update(0.02f);
    EXPECT_GT(target->m_alpha, 0.0f);
    delete target;
    // The element holds a reference that empties when its target dies, so the later updates find
    // null instead of a stale pointer.
    EXPECT_EQ(m->m_values.GetItem(0)->GetTarget(), nullptr);
    world->Update(0.02f);
    // The time reaches 0.06, past the 0.05 end. OnEnd must come even though nothing is left to
    // write.
    world->Update(0.02f);
    EXPECT_EQ(g_onEnds, 1);
    world->Update(0.02f);
    EXPECT_EQ(Count(), 0);
}

TEST_F(ValueModifierTest, ScriptMembers) {
    cValueModifier* m = Values().New();
    cBaseScriptType* o = nullptr;
    ASSERT_TRUE(Values().AccessObject("oFirst", &o, false));
    EXPECT_EQ(o, m);
    const char* text = nullptr;
    ASSERT_TRUE(m->AccessString("FactorStack", &text, false));
    EXPECT_STREQ(text, "s");
    const std::string longCurve(40, 'i');
    text = longCurve.c_str();
    // The curve buffer keeps 31 characters; the rest of the 40 is cut off without failing.
    m->AccessString("FactorStack", &text, true);
    EXPECT_EQ(std::string(m->GetCurve()), std::string(31, 'i'));
    // "n": the same count keeps the elements, another one replaces them.
    cBaseScriptType* values = nullptr;
    ASSERT_TRUE(m->AccessObject("oValues", &values, false));
    int n = 2;
    values->AccessInt("n", &n, true);
    cBaseScriptType *first = nullptr, *again = nullptr;
    // Elements are named by number, counting from 1.
    values->AccessObject("1", &first, false);
    // A weak reference tells whether the element still exists without touching it, which matters
    // once the count changes and "first" dangles.
    cWeakRef watch(first);
    values->AccessInt("n", &n, true);
    values->AccessObject("1", &again, false);
    EXPECT_EQ(first, again);
    EXPECT_TRUE(watch.IsAlive());
    n = 3;
    values->AccessInt("n", &n, true);
    EXPECT_FALSE(watch.IsAlive());
    // SetValue through the method record.
    cAnimated target;
    target.m_alpha = 0.25f;
    sArgCollection args{};
    cScriptArgsWriter w(&args);
    w.WriteObject(&target);
    w.WriteString("Alpha");
    cBaseScriptType* element = nullptr;
    values->AccessObject("3", &element, false);
    element->CallFunction("SetValue", &args, nullptr);
    double inicial = 0;
    ASSERT_TRUE(element->AccessFloat("Inicial", &inicial, false));
    EXPECT_EQ(inicial, 0.25);
    // Numbers that are not finite never reach a target.
    double bad = NAN;
    // The access returns true because the member exists; the value itself is refused and logged.
    EXPECT_TRUE(element->AccessFloat("Final", &bad, true));
    EXPECT_TRUE(m->AccessFloat("FinalTime", &bad, true));
    double one = 1, inf = INFINITY, zero = 0;
    // One infinite component refuses the whole vector: the valid 1 in front of it is not stored
    // either, and Inicial stays 0.25.
    EXPECT_TRUE(element->AccessVector4("Inicial", &one, &inf, &zero, &zero, true));
    EXPECT_EQ(m->m_finalTime, 1.0f);
    EXPECT_EQ(static_cast<cSingleValueModifier*>(element)->m_final[0], 0.0f);
    EXPECT_EQ(static_cast<cSingleValueModifier*>(element)->m_inicial[0], 0.25f);
    EXPECT_EQ(CountLines("ERROR : value modifier"), 3);
    // Factorize on its own curve.
    sArgCollection x{};
    cScriptArgsWriter(&x).WriteFloat(0.5f);
    // The assignment yields text itself, so its address can be passed on in the same expression.
    m->AccessString("FactorStack", &(text = "i"), true);
    EXPECT_EQ(m->CallFunction("Factorize", &x, nullptr), 1);
    EXPECT_EQ(PushedResults().at(0), std::to_string(0.5));
}

} // namespace
