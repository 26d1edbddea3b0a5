// Script reflection: member kinds through access by name, inheritance of
// members, "uData" routing, weak references, script arrays and methods.
#include "Global/Script/BaseScriptTypeArray.h"
#include "Global/Script/ScriptMembers.h"
#include "Global/StringScriptArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

// Serves as the foreign class in these tests: embedded in cReflectTest, accepted by its "oBuddy"
// member, refused by "oOther", and used as the element type of the script array.
class cReflectPart : public cBaseScriptType {
    SCRIPT_CLASS_DECLARE(cReflectPart);

public:
    // Lookups by name start from the class set here. An object without one, like the plain
    // cBaseScriptType in the inheritance test, finds no members.
    cReflectPart() : m_size(3) { SetScriptClass(GetScriptClass()); }
    int m_size;
};

SCRIPT_CLASS_DEFINE(cReflectPart, "cBaseScriptType") {
    SCRIPT_FIELD("Size", SCRIPT_KIND_INT, m_size);
}

class cReflectTest : public cBaseScriptType {
    SCRIPT_CLASS_DECLARE(cReflectTest);

public:
    cReflectTest() { SetScriptClass(GetScriptClass()); }

    bool GetFlag() const { return m_flagProp; }
    void SetFlag(bool on) { m_flagProp = on; }
    int GetCount() const { return 7; }
    double GetScale() const { return m_scale; }
    // Returns bool where the other setters return nothing, so a value can be refused. A negative
    // scale leaves m_scale as it was: after 3.5, writing -1 still reads back 3.5.
    bool SetScale(float s) {
        if (s < 0)
            return false;
        m_scale = s;
        return true;
    }
    const CName& GetLabel() const { return m_label; }
    void SetLabel(const char* text) { m_label = text; }
    // One function serves both directions, chosen by set. A write ignores w, and a read fills it
    // with 1.0, because only three floats are stored.
    bool AccessPos(double* x, double* y, double* z, double* w, bool set) {
        if (set) {
            m_pos[0] = float(*x), m_pos[1] = float(*y), m_pos[2] = float(*z);
        } else {
            *x = m_pos[0], *y = m_pos[1], *z = m_pos[2];
            *w = 1.0;
        }
        return true;
    }
    cReflectPart* GetBuddy() const { return m_buddy; }
    void SetBuddy(cReflectPart* part) { m_buddy = part; }
    // Null args is a question whether the method exists: it answers 1 and touches nothing. With
    // args it returns the number of results pushed, or 0 when the arguments do not fit.
    int Twice(const sArgCollection* args, lua_State* state) {
        if (!args)
            return 1;
        cScriptArgs in(args);
        int v = 0;
        // The letters are checked before anything is read, so a string argument "21" ends here
        // with nothing pushed, while the integer 21 goes on to push 42.
        if (!in.Match("i") || !in.ReadInt(&v))
            return 0;
        return ScriptPushResults(state, "i", v * 2);
    }

    // fields
    unsigned char m_bool = 0;
    int m_int = 0;
    float m_float = 0;
    // Holds one over the script's value: writing 4 stores 0.25, and reading gives 4 again. It
    // starts at 1 because 0 has no reciprocal.
    float m_recip = 1;
    cReflectTest* m_other = nullptr;
    // Written as a number but kept as 0 or 1, so a script write of 7 stores 1.
    unsigned char m_byteInt = 0;
    // Radians here, degrees on the script side: 90 is stored as half of kPi.
    float m_angle = 0;
    CName m_name;
    float m_v2[2] = {0, 0};
    float m_v3[3] = {0, 0, 0};
    float m_angles[3] = {0, 0, 0};
    // Packed with w in the top byte, then x, y and z: 0x80102030 reads as x 16, y 32, z 48, w 128.
    uint32_t m_color = 0;
    // The read-only fields start with values that differ from what the tests try to write, so a
    // write that got through would show.
    bool m_boolRo = true;
    int m_intRo = 5;
    float m_floatRo = 1.5f;
    cReflectTest* m_otherRo = nullptr;
    cReflectPart m_part;
    // Not 0 or 1 on purpose for the reading side: a script sees this 9 as 1.
    unsigned char m_byteIntRo = 9;
    float m_angleRo = float(kPi);
    unsigned char m_table = 0;
    // behind accessors
    bool m_flagProp = false;
    float m_scale = 1;
    CName m_label;
    float m_pos[3] = {0, 0, 0};
    cReflectPart* m_buddy = nullptr;
};

// The parent is given by name, not by pointer. Naming cBaseScriptType makes the class a root,
// whose GetParentClass() is null.
SCRIPT_CLASS_DEFINE(cReflectTest, "cBaseScriptType") {
    SCRIPT_FIELD("Bool", SCRIPT_KIND_BOOL, m_bool);
    SCRIPT_FIELD("Int", SCRIPT_KIND_INT, m_int);
    SCRIPT_FIELD("Float", SCRIPT_KIND_FLOAT, m_float);
    SCRIPT_FIELD("Recip", SCRIPT_KIND_RECIPROCAL, m_recip);
    SCRIPT_FIELD("oOther", SCRIPT_KIND_OBJECT, m_other);
    SCRIPT_FIELD("ByteInt", SCRIPT_KIND_BYTE_INT, m_byteInt);
    SCRIPT_FIELD("Angle", SCRIPT_KIND_ANGLE, m_angle);
    SCRIPT_FIELD("Name", SCRIPT_KIND_NAME, m_name);
    SCRIPT_FIELD("V2", SCRIPT_KIND_V2D, m_v2);
    SCRIPT_FIELD("V3", SCRIPT_KIND_V3D, m_v3);
    SCRIPT_FIELD("Angles", SCRIPT_KIND_ANGLES, m_angles);
    SCRIPT_FIELD("Color", SCRIPT_KIND_COLOR, m_color);
    SCRIPT_FIELD("BoolRo", SCRIPT_KIND_BOOL_RO, m_boolRo);
    SCRIPT_FIELD("IntRo", SCRIPT_KIND_INT_RO, m_intRo);
    SCRIPT_FIELD("FloatRo", SCRIPT_KIND_FLOAT_RO, m_floatRo);
    SCRIPT_FIELD("oOtherRo", SCRIPT_KIND_OBJECT_RO, m_otherRo);
    SCRIPT_FIELD("oPart", SCRIPT_KIND_EMBEDDED_RO, m_part);
    SCRIPT_FIELD("ByteIntRo", SCRIPT_KIND_BYTE_INT_RO, m_byteIntRo);
    SCRIPT_FIELD("AngleRo", SCRIPT_KIND_ANGLE_RO, m_angleRo);
    // Carries the "uData" prefix that normally leads to the script table, so that a test can show
    // that a registered member is tried first.
    SCRIPT_FIELD("uDataReg", SCRIPT_KIND_BOOL, m_table);
    SCRIPT_PROPERTY("Flag", SCRIPT_KIND_BOOL_ACCESSOR, &cReflectTest::GetFlag, &cReflectTest::SetFlag);
    SCRIPT_PROPERTY("Count", SCRIPT_KIND_INT_ACCESSOR, &cReflectTest::GetCount, nullptr);
    SCRIPT_PROPERTY("Scale", SCRIPT_KIND_FLOAT_ACCESSOR, &cReflectTest::GetScale, &cReflectTest::SetScale);
    SCRIPT_PROPERTY("Label", SCRIPT_KIND_STRING_ACCESSOR, &cReflectTest::GetLabel, &cReflectTest::SetLabel);
    // Takes the single two-way function in place of a getter and setter pair.
    SCRIPT_ACCESSOR("Pos", SCRIPT_KIND_VECTOR_ACCESSOR, &cReflectTest::AccessPos);
    SCRIPT_PROPERTY("oBuddy", SCRIPT_KIND_OBJECT_ACCESSOR, &cReflectTest::GetBuddy, &cReflectTest::SetBuddy);
    SCRIPT_METHOD("Twice", &cReflectTest::Twice);
    SCRIPT_FIELD("Int", SCRIPT_KIND_FLOAT, m_float); // a second "Int": the first registration wins
}

// Checks lookup through two levels: "Int" is answered by this class, while "Float" is found only
// in the parent.
class cReflectDerived : public cReflectTest {
    SCRIPT_CLASS_DECLARE(cReflectDerived);

public:
    // The parent constructor has already set cReflectTest as the class, so this call must come
    // after it and replace it. Without it, "Int" on a derived object would reach m_int instead of
    // m_own.
    cReflectDerived() { SetScriptClass(GetScriptClass()); }
    int m_own = 0;
};

SCRIPT_CLASS_DEFINE(cReflectDerived, "cReflectTest") {
    SCRIPT_FIELD("Int", SCRIPT_KIND_INT, m_own); // overrides the parent's "Int"
    // A second name for the same field. As the last one registered it also heads the member list,
    // which the descriptor test relies on.
    SCRIPT_FIELD("Own", SCRIPT_KIND_INT, m_own);
}

// Records what methods push and what reaches the script table.
struct Recorder {
    // One letter for each value pushed, added up over all calls in a test, so an unchanged string
    // proves that a call pushed nothing.
    std::string letters;
    std::vector<double> numbers;
    std::vector<std::string> texts;
    std::vector<cBaseScriptType*> objects;
    std::string lastKey;
    double tableNumber = 0;
};
// The hooks are plain functions with no context argument, so they reach the running test's
// recorder through this pointer. It is set only between SetUp and TearDown.
Recorder* g_rec = nullptr;

// Stands in for the push into Lua: it walks the letters, takes one argument of the matching type
// for each, and returns the letter count as the number of results. A letter with no branch is
// recorded but takes no argument, so later values would be read from the wrong place.
int RecordPush(lua_State*, const char* letters, va_list values) {
    for (const char* l = letters; *l; ++l) {
        g_rec->letters += *l;
        // Variable arguments arrive promoted, bool as int and float as double, so they must be
        // fetched as those wider types.
        if (*l == 'i' || *l == 'b')
            g_rec->numbers.push_back(va_arg(values, int));
        else if (*l == 'd' || *l == 'f')
            g_rec->numbers.push_back(va_arg(values, double));
        else if (*l == 's') {
            const char* s = va_arg(values, const char*);
            // A std::string cannot be built from null, so a pushed null text is kept as a visible
            // marker.
            g_rec->texts.push_back(s ? s : "<nil>");
        } else if (*l == 'o')
            g_rec->objects.push_back(va_arg(values, cBaseScriptType*));
    }
    return int(std::strlen(letters));
}

// Keeps a single number whatever the key, which is enough to show a value going out and coming
// back. The key is stored as received, so tests can see that the prefix was removed.
bool RecordTableNumber(cBaseScriptType*, const char* key, double* value, bool set) {
    g_rec->lastKey = key;
    if (set)
        g_rec->tableNumber = *value;
    else
        *value = g_rec->tableNumber;
    return true;
}

// Leaves the value alone and only notes the key. Its job is to betray a bool access that went to
// the table when a registered member should have answered.
bool RecordTableBool(cBaseScriptType*, const char* key, bool*, bool) {
    g_rec->lastKey = key;
    return true;
}

class ReflectionTest : public ::testing::Test {
protected:
    // The hooks are global, so they are installed for each test that uses this fixture and removed
    // again in TearDown. Left in place, they would run with a null g_rec in later tests.
    void SetUp() override {
        g_rec = &rec;
        ScriptHooks().pushResults = RecordPush;
        ScriptHooks().tableNumber = RecordTableNumber;
        ScriptHooks().tableBool = RecordTableBool;
    }
    void TearDown() override {
        ScriptHooks().pushResults = nullptr;
        ScriptHooks().tableNumber = nullptr;
        ScriptHooks().tableBool = nullptr;
        g_rec = nullptr;
    }
    // Google Test builds a new fixture object for each test, so the records start empty.
    Recorder rec;
};

TEST_F(ReflectionTest, NumberKindsRoundTripAndConvert) {
    struct Case {
        const char* name;
        double written;
        double readBack;
    };
    // The rows run in order on one object, and "Scale" depends on it: the refused -1 must find the
    // 3.5 stored by the row before. "AngleRo" turns kPi radians into 180 degrees.
    const Case cases[] = {
        {"Int", -42, -42}, {"Float", 2.5, 2.5}, {"Recip", 4, 4},     {"ByteInt", 7, 1},
        {"Angle", 90, 90}, {"Count", 99, 7},    {"Scale", 3.5, 3.5}, {"Scale", -1, 3.5},
        {"IntRo", 100, 5}, {"FloatRo", 9, 1.5}, {"ByteIntRo", 0, 1}, {"AngleRo", 0, 180},
    };
    cReflectTest obj;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double v = c.written;
        // The result is not checked, since some rows are writes that must be refused. The read
        // after it has to succeed in every row.
        ScriptAccessNumber(&obj, c.name, &v, true);
        double r = 0;
        ASSERT_TRUE(ScriptAccessNumber(&obj, c.name, &r, false));
        // Angles pass through a float in radians and reciprocals through a division, so the
        // comparison allows for rounding.
        EXPECT_NEAR(r, c.readBack, 1e-4);
    }
    // What the fields hold after the conversions.
    EXPECT_FLOAT_EQ(obj.m_recip, 0.25f);
    EXPECT_NEAR(obj.m_angle, kPi / 2, 1e-6);
    // The 7 became 1 on the way in, not just when it was read back.
    EXPECT_EQ(obj.m_byteInt, 1);
    EXPECT_EQ(obj.m_intRo, 5);
}

TEST_F(ReflectionTest, WritesToReadOnlyKindsAreRefused) {
    cReflectTest obj, other;
    // These values differ from the fields they are aimed at: false against true, 1 against 5, and
    // &other against null.
    bool b = false;
    int i = 1;
    double d = 1;
    cBaseScriptType* o = &other;
    EXPECT_FALSE(ScriptAccessBool(&obj, "BoolRo", &b, true));
    EXPECT_FALSE(ScriptAccessInt(&obj, "IntRo", &i, true));
    EXPECT_FALSE(ScriptAccessInt(&obj, "ByteIntRo", &i, true));
    EXPECT_FALSE(ScriptAccessFloat(&obj, "FloatRo", &d, true));
    EXPECT_FALSE(ScriptAccessFloat(&obj, "AngleRo", &d, true));
    EXPECT_FALSE(ScriptAccessObject(&obj, "oOtherRo", &o, true));
    EXPECT_FALSE(ScriptAccessObject(&obj, "oPart", &o, true));
    EXPECT_FALSE(ScriptAccessInt(&obj, "Count", &i, true)); // no setter
    EXPECT_TRUE(obj.m_boolRo);
    EXPECT_EQ(obj.m_otherRo, nullptr);
    // Reads still work.
    ASSERT_TRUE(ScriptAccessObject(&obj, "oPart", &o, false));
    // An embedded member yields the address of the part inside obj, not a pointer stored in a
    // field, so there is nothing a write could redirect.
    EXPECT_EQ(o, &obj.m_part);
}

TEST_F(ReflectionTest, OtherKindFamiliesRoundTrip) {
    cReflectTest obj, other;
    cReflectPart part;

    bool b = true;
    ASSERT_TRUE(ScriptAccessBool(&obj, "Bool", &b, true));
    ASSERT_TRUE(ScriptAccessBool(&obj, "Flag", &b, true));
    // Flipped before reading, so the true checked below can only have come from the member.
    b = false;
    ASSERT_TRUE(ScriptAccessBool(&obj, "Bool", &b, false));
    EXPECT_TRUE(b);
    EXPECT_TRUE(obj.m_flagProp);

    const char* text = "warg";
    ASSERT_TRUE(ScriptAccessString(&obj, "Name", &text, true));
    text = "lamp";
    ASSERT_TRUE(ScriptAccessString(&obj, "Label", &text, true));
    // Cleared so that the read itself has to supply the pointer. The two different texts show that
    // "Name" and "Label" do not share storage.
    text = nullptr;
    ASSERT_TRUE(ScriptAccessString(&obj, "Name", &text, false));
    EXPECT_STREQ(text, "warg");
    ASSERT_TRUE(ScriptAccessString(&obj, "Label", &text, false));
    EXPECT_STREQ(text, "lamp");

    double x = 1, y = 2, z = 3, w = 4;
    ASSERT_TRUE(ScriptAccessVector(&obj, "V2", &x, &y, &z, &w, true));
    ASSERT_TRUE(ScriptAccessVector(&obj, "V3", &x, &y, &z, &w, true));
    ASSERT_TRUE(ScriptAccessVector(&obj, "Pos", &x, &y, &z, &w, true));
    EXPECT_EQ(obj.m_v2[0], 1.0f);
    EXPECT_EQ(obj.m_v2[1], 2.0f);
    EXPECT_EQ(obj.m_v3[2], 3.0f);
    EXPECT_EQ(obj.m_pos[2], 3.0f);
    // Marks all four outputs, so the ones a kind leaves alone can be told from the ones it fills.
    x = y = z = w = -1;
    ASSERT_TRUE(ScriptAccessVector(&obj, "V2", &x, &y, &z, &w, false));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(z, -1); // two floats: z and w untouched
    EXPECT_EQ(w, -1);

    // Given in degrees and stored in radians: the 180 in the middle becomes kPi in m_angles[1],
    // and the 45 comes back as 45 through z.
    double a[3] = {90, 180, 45};
    ASSERT_TRUE(ScriptAccessVector(&obj, "Angles", &a[0], &a[1], &a[2], &w, true));
    EXPECT_NEAR(obj.m_angles[1], kPi, 1e-6);
    ASSERT_TRUE(ScriptAccessVector(&obj, "Angles", &x, &y, &z, &w, false));
    EXPECT_NEAR(z, 45, 1e-4);

    cBaseScriptType* o = &other;
    ASSERT_TRUE(ScriptAccessObject(&obj, "oOther", &o, true));
    EXPECT_EQ(obj.m_other, &other);
    // An object of another class never lands in a typed pointer.
    o = &part;
    EXPECT_FALSE(ScriptAccessObject(&obj, "oOther", &o, true));
    EXPECT_EQ(obj.m_other, &other);
    // o still points at part. The same object that "oOther" refused fits here, because the getter
    // and setter of "oBuddy" deal in cReflectPart.
    ASSERT_TRUE(ScriptAccessObject(&obj, "oBuddy", &o, true));
    EXPECT_EQ(obj.m_buddy, &part);
    // Null has no class to check and is accepted: it clears the pointer.
    o = nullptr;
    ASSERT_TRUE(ScriptAccessObject(&obj, "oOther", &o, true));
    EXPECT_EQ(obj.m_other, nullptr);
}

TEST_F(ReflectionTest, ColourPacksFourBytes) {
    cReflectTest obj;
    obj.m_color = 0x80102030u;
    double x, y, z, w;
    ASSERT_TRUE(ScriptAccessVector(&obj, "Color", &x, &y, &z, &w, false));
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, 32);
    EXPECT_EQ(z, 48);
    EXPECT_EQ(w, 128);
    // Fractions are cut off, not rounded, so 3.9 is stored as 3. With w 255 in the top byte the
    // result is 0xFF010203.
    x = 1, y = 2, z = 3.9, w = 255;
    ASSERT_TRUE(ScriptAccessVector(&obj, "Color", &x, &y, &z, &w, true));
    EXPECT_EQ(obj.m_color, 0xFF010203u);
    // Each component is limited before packing: 300 becomes 255 and -5 becomes 0. Without that,
    // 300 is 0x12C and its extra bit would run into the byte of w.
    x = 300, w = -5; // outside 0..255 stays in its own byte
    ASSERT_TRUE(ScriptAccessVector(&obj, "Color", &x, &y, &z, &w, true));
    EXPECT_EQ(obj.m_color, 0x00FF0203u);
}

TEST_F(ReflectionTest, MembersAnswerOnlyTheirBaseKind) {
    cReflectTest obj;
    // Left without values because the accesses below must fail, and nothing reads the variables
    // afterwards.
    bool b;
    double d;
    const char* s;
    int i;
    EXPECT_FALSE(ScriptAccessBool(&obj, "Int", &b, false));
    EXPECT_FALSE(ScriptAccessFloat(&obj, "Int", &d, false));
    EXPECT_FALSE(ScriptAccessString(&obj, "Float", &s, false));
    EXPECT_FALSE(ScriptAccessInt(&obj, "Name", &i, false));
    // Number access covers integer and float members alike, but it does not parse text.
    EXPECT_FALSE(ScriptAccessNumber(&obj, "Name", &d, false));
    EXPECT_FALSE(ScriptAccessInt(&obj, "NoSuchMember", &i, false));
    EXPECT_EQ(FindScriptMember(&obj, "Int")->GetKind(), SCRIPT_KIND_INT); // the first "Int" kept
    // The kind name tells scripts the shape of the value, not how it is stored: "Angles" reports
    // "v3d" like a plain vector, and the accessor "Pos" reports "v4d" because it also yields w.
    EXPECT_STREQ(FindScriptMember(&obj, "Color")->GetKindName(), "color");
    EXPECT_STREQ(FindScriptMember(&obj, "Angles")->GetKindName(), "v3d");
    EXPECT_STREQ(FindScriptMember(&obj, "Pos")->GetKindName(), "v4d");
    EXPECT_STREQ(FindScriptMember(&obj, "Twice")->GetKindName(), "function");
}

TEST_F(ReflectionTest, DerivedClassesInheritAndOverride) {
    cReflectDerived obj;
    ASSERT_NE(FindScriptMember(&obj, "Float"), nullptr); // inherited
    int v = 11;
    ASSERT_TRUE(ScriptAccessInt(&obj, "Int", &v, true));
    EXPECT_EQ(obj.m_own, 11);
    EXPECT_EQ(obj.m_int, 0);
    // The parent's member is reached through the parent class.
    cBaseScriptValue* parentInt = cReflectTest::GetScriptClass().FindMember("Int");
    ASSERT_TRUE(parentInt->AccessInt(&obj, &v, false));
    // v held 11 before the read, so 0 must come from m_int. A descriptor goes straight to its own
    // field and does not look for an override in the derived class.
    EXPECT_EQ(v, 0);
    EXPECT_EQ(cReflectDerived::GetScriptClass().GetParentClass(), &cReflectTest::GetScriptClass());
    EXPECT_EQ(cReflectTest::GetScriptClass().GetParentClass(), nullptr); // a root
    // A plain script object has no class and no members.
    cBaseScriptType plain;
    EXPECT_EQ(FindScriptMember(&plain, "Int"), nullptr);
}

TEST_F(ReflectionTest, UDataNamesGoToTheScriptTable) {
    cReflectTest obj;
    double d = 5;
    // No member is called "uDataFoo", so the prefix sends the access to the table hook with the
    // key "Foo".
    ASSERT_TRUE(ScriptAccessFloat(&obj, "uDataFoo", &d, true));
    EXPECT_EQ(rec.lastKey, "Foo");
    d = 0;
    ASSERT_TRUE(ScriptAccessNumber(&obj, "uDataFoo", &d, false));
    EXPECT_EQ(d, 5);
    // A registered member with the full name wins over the table.
    rec.lastKey.clear();
    bool b = true;
    ASSERT_TRUE(ScriptAccessBool(&obj, "uDataReg", &b, true));
    EXPECT_EQ(obj.m_table, 1);
    // Still empty, so the bool hook was not called and the value went to m_table alone.
    EXPECT_EQ(rec.lastKey, "");
    // Integer access never reaches the table.
    int i = 0;
    EXPECT_FALSE(ScriptAccessInt(&obj, "uDataFoo", &i, false));
    // Without a script machine the table answers nothing.
    ScriptHooks().tableNumber = nullptr;
    EXPECT_FALSE(ScriptAccessFloat(&obj, "uDataFoo", &d, false));
}

// Answers a name through AccessAny only, as many engine classes do.
class cAnyOnly : public cBaseScriptType {
public:
    // The return value tells which output was used: 1 for text, 3 for the integer and 0 for an
    // unknown name. "Hits" needs a non-null integer pointer, while "Tag" checks its own.
    int AccessAny(const char* name, bool set, const char** text, double*, int* integer) override {
        if (std::strcmp(name, "Hits") == 0) {
            if (set)
                m_hits = *integer;
            else
                *integer = m_hits;
            return 3;
        }
        // "Tag" accepts a write without keeping it, and still returns 1 to say that the name was
        // answered.
        if (std::strcmp(name, "Tag") == 0 && text) {
            if (!set)
                *text = "t";
            return 1;
        }
        return 0;
    }
    int m_hits = 4;
};

TEST_F(ReflectionTest, BaseAccessesFallBackOnAccessAny) {
    cAnyOnly obj;
    double d = 0;
    ASSERT_TRUE(ScriptAccessFloat(&obj, "Hits", &d, false));
    // AccessAny delivered the integer 4, and the float access converted it for its caller.
    EXPECT_EQ(d, 4);
    d = 9.7;
    ASSERT_TRUE(ScriptAccessNumber(&obj, "Hits", &d, true));
    // The conversion runs the other way too: 9.7 is cut to 9 to fit the integer.
    EXPECT_EQ(obj.m_hits, 9);
    const char* s = nullptr;
    ASSERT_TRUE(ScriptAccessString(&obj, "Tag", &s, false));
    EXPECT_STREQ(s, "t");

    cReflectTest reflected;
    reflected.m_int = 3;
    int i = 0;
    // Registered members answer this call with the same codes, 3 for an integer and 2 for a float.
    EXPECT_EQ(ScriptAccessAny(&reflected, "Int", false, nullptr, &d, &i), 3);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(ScriptAccessAny(&reflected, "Float", false, nullptr, &d, &i), 2);
    // With no place to put an integer, the member counts as not answered.
    EXPECT_EQ(ScriptAccessAny(&reflected, "Int", false, nullptr, &d, nullptr), 0);
}

TEST_F(ReflectionTest, MethodsRunByNameAndCheckTheirLetters) {
    cReflectTest obj;
    EXPECT_NE(ScriptCallFunction(&obj, "Twice", nullptr, nullptr), 0); // exists
    sArgCollection args;
    // A new writer starts the collection afresh, so args can be used again below without the 21
    // staying in front.
    cScriptArgsWriter(&args).WriteInt(21);
    EXPECT_EQ(ScriptCallFunction(&obj, "Twice", &args, nullptr), 1);
    EXPECT_EQ(rec.letters, "i");
    EXPECT_EQ(rec.numbers.at(0), 42);
    cScriptArgsWriter(&args).WriteString("21");
    EXPECT_EQ(ScriptCallFunction(&obj, "Twice", &args, nullptr), 0); // wrong letters: no effect
    EXPECT_EQ(rec.letters, "i");
    EXPECT_EQ(ScriptCallFunction(&obj, "Missing", &args, nullptr), 0);
}

TEST_F(ReflectionTest, DescriptorsAreScriptObjectsToo) {
    // Turns the parent names into links, which "oParent" and the inherited lookup below need.
    InitializeAllScriptClasses(); // as the script machine does at start
    cBaseScriptAccess& cls = cReflectDerived::GetScriptClass();
    const char* s = nullptr;
    ASSERT_TRUE(ScriptAccessString(&cls, "Name", &s, false));
    EXPECT_STREQ(s, "cReflectDerived");
    ASSERT_TRUE(ScriptAccessString(&cls, "ParentName", &s, false));
    EXPECT_STREQ(s, "cReflectTest");
    EXPECT_FALSE(ScriptAccessString(&cls, "Name", &s, true));
    cBaseScriptType* o = nullptr;
    ASSERT_TRUE(ScriptAccessObject(&cls, "oParent", &o, false));
    EXPECT_EQ(o, &cReflectTest::GetScriptClass());
    // Despite its name this gives the first entry of the member list, field or method; here it is
    // the integer field "Own".
    ASSERT_TRUE(ScriptAccessObject(&cls, "oFirstFunc", &o, false));
    ASSERT_TRUE(ScriptAccessString(o, "Name", &s, false));
    EXPECT_STREQ(s, "Own"); // newest first
    ASSERT_TRUE(ScriptAccessString(o, "Type", &s, false));
    EXPECT_STREQ(s, "integer");

    sArgCollection args;
    cScriptArgsWriter(&args).WriteString("Float");
    EXPECT_EQ(ScriptCallFunction(&cls, "Get", &args, nullptr), 1);
    ASSERT_EQ(rec.objects.size(), 1u);
    // "Float" is declared only in the parent, so the lookup returns the parent's own descriptor
    // and not a copy.
    EXPECT_EQ(rec.objects[0], cReflectTest::GetScriptClass().FindMember("Float"));

    bool found = false;
    for (cBaseScriptAccess* d = GetFirstScriptClass(); d; d = d->GetNext())
        found |= d == &cls;
    EXPECT_TRUE(found);
}

TEST(ScriptClassInit, ParentsAreFoundByNameAndCyclesEnd) {
    // Static because the descriptors join a global class list: InitializeAllScriptClasses() finds
    // them without being handed any. Local ones would leave that list pointing at dead objects.
    static cBaseScriptAccess base("cInitBase", "cBaseScriptType");
    static cBaseScriptAccess child("cInitChild", "cInitBase");
    // Each of these two names the other as parent. Setting them up must come to an end and still
    // mark both as initialized.
    static cBaseScriptAccess loopA("cLoopA", "cLoopB");
    static cBaseScriptAccess loopB("cLoopB", "cLoopA");
    static cBaseScriptValue member(
        SCRIPT_KIND_METHOD, "Ping", base, +[](cBaseScriptType*, const sArgCollection*, lua_State*) { return 1; });
    InitializeAllScriptClasses();
    EXPECT_EQ(child.GetParentClass(), &base);
    EXPECT_EQ(child.FindMember("Ping"), &member);
    EXPECT_TRUE(loopA.IsInitialized());
    EXPECT_TRUE(loopB.IsInitialized());
    // The call above has already initialized child, so another attempt reports false.
    EXPECT_FALSE(child.Initialize(nullptr)); // once only

    // A member registered after its class was merged into a derived one still reaches it.
    static cBaseScriptValue late(
        SCRIPT_KIND_METHOD, "Late", base, +[](cBaseScriptType*, const sArgCollection*, lua_State*) { return 1; });
    EXPECT_EQ(child.FindMember("Late"), &late);
}

TEST(WeakRef, ReadsDeadAfterTheObjectDies) {
    // These outlive the object, while b below dies with the inner scope, so nodes are tested on
    // both sides of the object's life.
    cWeakRef a, copy;
    cWeakRef* heapRef = nullptr;
    {
        cReflectTest* obj = new cReflectTest;
        a = obj;
        cWeakRef b(obj);
        // Copying from a node must add the new node to the object's ring as well, or it would not
        // be told of the object's death. The heap node does the same through the copy constructor.
        copy = b;
        heapRef = new cWeakRef(a);
        // Adding a node twice keeps it in one ring.
        obj->AddWeakRef(&b);
        obj->AddWeakRef(&b);
        EXPECT_EQ(a.Get(), obj);
        EXPECT_EQ(copy.Get(), obj);
        delete obj;
        // b is already dead when its own destructor runs at the end of this scope, so that
        // destructor has to cope with a node that no longer has an object.
        EXPECT_EQ(b.Get(), nullptr);
    }
    EXPECT_FALSE(a.IsAlive());
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_EQ(heapRef->Get(), nullptr);
    delete heapRef;

    // A node that dies first leaves the ring intact for the others.
    cReflectTest obj;
    cWeakRef keep(&obj);
    { cWeakRef gone(&obj); }
    cWeakRef moved(&obj);
    // Takes only this node out of the ring; keep goes on seeing the object.
    moved.Reset();
    EXPECT_EQ(keep.Get(), &obj);
    EXPECT_EQ(moved.Get(), nullptr);
}

TEST(ScriptObjectIds, ResolveToNullOnceTheObjectDies) {
    sArgCollection args;
    cReflectTest* obj = new cReflectTest;
    cScriptArgsWriter writer(&args);
    // Stored as an id, not as an address, so the collection may outlive the object without holding
    // a dangling pointer.
    writer.WriteObject(obj);
    writer.WriteFloat(0.5f);
    delete obj;
    cScriptArgs in(&args);
    // A non-null start value that is never dereferenced; it proves that ReadObject really writes
    // the null.
    cBaseScriptType* o = reinterpret_cast<cBaseScriptType*>(1);
    ASSERT_TRUE(in.ReadObject(&o));
    EXPECT_EQ(o, nullptr);
    float f = 0;
    // The dead object still took up its place in the data, so the float after it is read from the
    // right position.
    ASSERT_TRUE(in.ReadFloat(&f));
    EXPECT_EQ(f, 0.5f);
    EXPECT_FALSE(in.ReadFloat(&f)); // past the end

    // A damaged length never reads past the data.
    cScriptArgsWriter(&args).WriteString("abc");
    args.data[0] = 0xFF;
    char text[16];
    EXPECT_FALSE(cScriptArgs(&args).ReadString(text, sizeof(text)));
}

TEST(ScriptTypeArray, CountMemberResizesOnlyOnChange) {
    cBaseScriptTypeArray<cReflectPart> arr(2);
    cBaseScriptType* first = nullptr;
    // Script names count from 1 and GetItem() from 0, so "1" is item 0.
    ASSERT_TRUE(ScriptAccessObject(&arr, "1", &first, false));
    EXPECT_EQ(first, arr.GetItem(0));
    // Shows whether the elements were kept or rebuilt, without touching one that may be gone.
    cWeakRef ref(first);
    int n = 2;
    ASSERT_TRUE(ScriptAccessInt(&arr, "n", &n, true));
    EXPECT_EQ(ref.Get(), first); // same count: elements kept
    n = 3;
    ASSERT_TRUE(ScriptAccessInt(&arr, "n", &n, true));
    // Growing from 2 to 3 rebuilds the whole array. Pointers to old elements do not survive a
    // change of count.
    EXPECT_EQ(ref.Get(), nullptr); // replaced
    EXPECT_EQ(arr.GetArraySize(), 3);
    cBaseScriptType* o = nullptr;
    EXPECT_FALSE(ScriptAccessObject(&arr, "4", &o, false));
    // Below the first script index. With three elements the valid names are "1" to "3", and an
    // element cannot be assigned, only read.
    EXPECT_FALSE(ScriptAccessObject(&arr, "0", &o, false));
    EXPECT_FALSE(ScriptAccessObject(&arr, "1", &o, true));
    EXPECT_EQ(arr.GetItem(3), nullptr);
    EXPECT_EQ(arr.GetItem(-1), nullptr);
    n = 0;
    ASSERT_TRUE(ScriptAccessInt(&arr, "n", &n, false));
    EXPECT_EQ(n, 3);
}

TEST_F(ReflectionTest, StringScriptArrayMethods) {
    CStringScriptArray arr(2);
    // Null args only asks whether the method exists; nothing is added or pushed, as the letters
    // checked below confirm.
    EXPECT_NE(arr.CallFunction("Add", nullptr, nullptr), 0);
    EXPECT_NE(arr.CallFunction("Size", nullptr, nullptr), 0);
    EXPECT_EQ(arr.CallFunction("Remove", nullptr, nullptr), 0);

    sArgCollection args;
    cScriptArgsWriter(&args).WriteString("alpha");
    arr.CallFunction("Add", &args, nullptr);
    cScriptArgsWriter(&args).WriteString("beta");
    arr.CallFunction("Add", &args, nullptr);
    cScriptArgsWriter(&args).WriteString("gamma");
    arr.CallFunction("Add", &args, nullptr); // full: refused
    EXPECT_EQ(arr.GetCount(), 2);

    // Empties the arguments. The braces matter: with parentheses the line would declare a
    // reference called args instead of making a temporary writer.
    cScriptArgsWriter{&args};
    EXPECT_EQ(arr.CallFunction("Size", &args, nullptr), 1);
    cScriptArgsWriter(&args).WriteInt(1);
    EXPECT_EQ(arr.CallFunction("Get", &args, nullptr), 1);
    // An index past the end still pushes one result, a null text, so the caller gets 1 and not
    // "not found".
    cScriptArgsWriter(&args).WriteInt(5);
    EXPECT_EQ(arr.CallFunction("Get", &args, nullptr), 1);
    // The "i" comes from Size and the two "s" from the Get calls; Add pushes nothing.
    EXPECT_EQ(rec.letters, "iss");
    EXPECT_EQ(rec.numbers.at(0), 2);
    EXPECT_EQ(rec.texts.at(0), "beta");
    EXPECT_EQ(rec.texts.at(1), "<nil>");

    cScriptArgsWriter(&args).WriteString("x");
    EXPECT_EQ(arr.CallFunction("Get", &args, nullptr), 0); // other letters: not found
    cScriptArgsWriter{&args};
    arr.CallFunction("Clear", &args, nullptr);
    EXPECT_EQ(arr.GetCount(), 0);
    EXPECT_STREQ(arr.GetTypeName(), "Generic");

    // The count itself fits an int, but at 4 bytes an entry it would already need 2^32 bytes,
    // which wraps to 0 in 32 bits.
    CStringScriptArray huge(1 << 30); // refused rather than overflowing the size
    EXPECT_EQ(huge.GetCapacity(), 0);
    EXPECT_FALSE(huge.Add("x"));
}

} // namespace
