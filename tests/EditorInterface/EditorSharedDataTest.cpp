// The typed and list properties of editor helpers: one table of cases per
// kind, members of another access kind, other names as methods.
#include "../LuaInterface/Libs/LibTestMachine.h"

#include "EditorInterface/EditorScriptObjects.h"
#include "EditorInterface/EditorSharedData/EditorSharedTypes.h"
#include "Global/Script/ScriptHooks.h"

#include <cmath>
#include <memory>

namespace {

using Data = std::unique_ptr<CEditorSharedData>;

// The caller owns the result through the unique_ptr, which is null for an unknown type code. No
// helper is passed, so tests that need one in their callbacks call CreateEditorSharedData
// themselves or set an owner.
Data Make(int type, const char* name = "P") {
    return Data(CreateEditorSharedData(type, name));
}

std::string Text(CEditorSharedData& d, const char* member) {
    const char* v = nullptr;
    return d.AccessString(member, &v, false) && v ? v : "<none>";
}
// The same pointer argument serves both directions: with true as the last argument the text is
// read from it. The result tells whether the member accepted the write.
bool SetText(CEditorSharedData& d, const char* member, const char* text) {
    return d.AccessString(member, &text, true);
}
// -99999 stands for a member that is not answered as an integer. A test must not store that number
// itself, or it could not tell the two apart.
int Int(CEditorSharedData& d, const char* member) {
    int v = -99999;
    return d.AccessInt(member, &v, false) ? v : -99999;
}
bool SetInt(CEditorSharedData& d, const char* member, int value) {
    return d.AccessInt(member, &value, true);
}
// Uses the same marker as Int. The number is exact in a double, so comparing with EXPECT_EQ is
// sound.
double Num(CEditorSharedData& d, const char* member) {
    double v = -99999;
    return d.AccessFloat(member, &v, false) ? v : -99999;
}
bool SetNum(CEditorSharedData& d, const char* member, double value) {
    return d.AccessFloat(member, &value, true);
}

// Codes 1 to 14 are the valid range, and 0 and 15 probe the first value beyond each end.
TEST(EditorSharedData, EveryCodeMakesItsKindAndUnknownCodesNone) {
    for (int code = 1; code <= 14; ++code) {
        Data d = Make(code, "Health");
        ASSERT_NE(d, nullptr) << code;
        EXPECT_EQ(d->GetType(), code);
        EXPECT_EQ(Text(*d, "Name"), "Health") << code;
        EXPECT_FALSE(SetText(*d, "Name", "Other")) << code; // read only
        // Any other name is a method that does nothing and gives one result.
        EXPECT_EQ(d->CallFunction("Whatever", nullptr, nullptr), 1) << code;
        if (code == ESD_EMPTYLINE)
            EXPECT_EQ(Int(*d, "Type"), -99999); // an empty line does not report its type
        else
            EXPECT_EQ(Int(*d, "Type"), code);
    }
    EXPECT_EQ(Make(0), nullptr);
    EXPECT_EQ(Make(15), nullptr);
}

// Each block makes a new property, checks its defaults and then writes to it. A read through
// another access kind is refused, not converted.
TEST(EditorSharedData, ValueKinds) {
    Data b = Make(ESD_BOOLEAN);
    // Starts as the opposite of the expected default, so a call that returned true without writing
    // the flag would be noticed.
    bool flag = true;
    EXPECT_TRUE(b->AccessBool("Data", &flag, false));
    EXPECT_FALSE(flag);
    EXPECT_EQ(Text(*b, "TrueText"), "True");
    EXPECT_EQ(Text(*b, "FalseText"), "False");
    EXPECT_TRUE(SetText(*b, "TrueText", std::string(100, 'y').c_str()));
    EXPECT_EQ(Text(*b, "TrueText").size(), 63u); // cut to its field
    EXPECT_EQ(Int(*b, "Data"), -99999);          // another access kind: not answered

    Data i = Make(ESD_INTEGER);
    EXPECT_EQ(Int(*i, "MaxValue"), 32766);
    EXPECT_EQ(Int(*i, "MinValue"), -32766);
    EXPECT_EQ(Int(*i, "Increment"), 1);
    EXPECT_TRUE(SetInt(*i, "Data", 40000));
    EXPECT_EQ(Int(*i, "Data"), 40000); // no clamping
    EXPECT_EQ(Num(*i, "Data"), -99999);

    Data f = Make(ESD_FLOAT);
    // The step has to come back with double precision: 0.1 held as a float and widened would be
    // off by about 1.5e-9, far more than EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(Num(*f, "Increment"), 0.1);
    EXPECT_TRUE(SetNum(*f, "Data", 2.5));
    EXPECT_DOUBLE_EQ(Num(*f, "Data"), 2.5);
    EXPECT_EQ(Int(*f, "Data"), -99999);

    Data v = Make(ESD_VECTOR4D);
    double x = 1, y = 2, z = 3, w = 4;
    EXPECT_TRUE(v->AccessVector4("Data", &x, &y, &z, &w, true));
    // Cleared before the read, so the sum 1 + 2 + 3 + 4 = 10 can only come from the property.
    x = y = z = w = 0;
    EXPECT_TRUE(v->AccessVector4("Data", &x, &y, &z, &w, false));
    EXPECT_EQ(x + y + z + w, 10.0);
    EXPECT_EQ(Text(*v, "Label"), "XYZW");
    // Ten letters go in and the first seven are kept.
    SetText(*v, "Label", "ABCDEFGHIJ");
    EXPECT_EQ(Text(*v, "Label"), "ABCDEFG");
    EXPECT_DOUBLE_EQ(Num(*v, "MaxValue"), 64000000.0);

    Data s = Make(ESD_SLIDE);
    EXPECT_DOUBLE_EQ(Num(*s, "MaxValue"), 100.0);
    // MaxValue is 100, yet 150 is stored as given: the limits are reported but not enforced by the
    // setter.
    SetNum(*s, "Data", 150.0);
    EXPECT_DOUBLE_EQ(Num(*s, "Data"), 150.0);
    EXPECT_EQ(Num(*s, "Increment"), -99999); // a slide has none

    Data cb = Make(ESD_CALLBACK_LIST);
    EXPECT_EQ(Text(*cb, "Comment"), "Generic Callback");
    EXPECT_EQ(Text(*cb, "Params"), "");
    EXPECT_EQ(Text(*cb, "Data"), "");
    // A bare function name gets 'MapCallbacks.' in front. A name that already has a table, such as
    // 'Doors.OnOpen', is kept, and an empty text stays empty and gets no prefix.
    SetText(*cb, "Data", "OnOpen");
    EXPECT_EQ(Text(*cb, "Data"), "MapCallbacks.OnOpen");
    SetText(*cb, "Data", "Doors.OnOpen");
    EXPECT_EQ(Text(*cb, "Data"), "Doors.OnOpen");
    SetText(*cb, "Data", "");
    EXPECT_EQ(Text(*cb, "Data"), "");

    Data bt = Make(ESD_BUTTON);
    // The doubled backslash leaves a backslash and an n in the text. Lua turns them into a line
    // break only when the button's code is run.
    EXPECT_EQ(Text(*bt, "Data"), "Game.ConsoleError('Button: Lua string not assigned\\n')");
    bool enabled = false;
    EXPECT_TRUE(bt->AccessBool("Enabled", &enabled, false));
    EXPECT_TRUE(enabled);

    Data e = Make(ESD_EMPTYLINE);
    EXPECT_EQ(Int(*e, "Lines"), 1);
}

// A colour is stored on 0 to 255 and shown on the scale ScaleMin to ScaleMax. A write maps (value
// - min) / (max - min) to 255 parts and clamps it; a read maps back. On the scale 0 to 1, writing
// 2 stores 255 and reads 1, while -1 stores 0 and reads 0.
TEST(EditorSharedData, ColourScales) {
    Data c = Make(ESD_COLOR);
    struct Case {
        float min, max;
        double write;
        float stored;
        double read;
    };
    const Case cases[] = {
        {0.0f, 255.0f, 128.0, 128.0f, 128.0},
        {0.0f, 1.0f, 1.0, 255.0f, 1.0},
        {0.0f, 1.0f, 2.0, 255.0f, 1.0},
        {0.0f, 1.0f, -1.0, 0.0f, 0.0},
        {2.0f, 2.0f, 7.0, 0.0f, 2.0}, // an empty scale reads ScaleMin and stores 0
    };
    // The cast is valid because code ESD_COLOR makes this class. It is needed to look at the
    // stored value, which the script members show only after scaling.
    CEditorSharedColor& colour = static_cast<CEditorSharedColor&>(*c);
    for (const Case& k : cases) {
        // The scale goes in before the colour, as the write below converts with the limits in
        // force at that moment.
        SetNum(*c, "ScaleMin", k.min);
        SetNum(*c, "ScaleMax", k.max);
        double x = k.write, y = k.write, z = k.write, w = k.write;
        ASSERT_TRUE(c->AccessVector4("Data", &x, &y, &z, &w, true));
        EXPECT_NEAR(colour.value[0], k.stored, 1e-3) << k.write;
        ASSERT_TRUE(c->AccessVector4("Data", &x, &y, &z, &w, false));
        EXPECT_NEAR(x, k.read, 1e-4) << k.write;
    }
}

// An element is written as 'value*text'. Data holds the value, not the position, and CutText is
// the text of the item with that value.
TEST(EditorSharedData, EnumerationList) {
    Data d = Make(ESD_ENUM_LIST);
    auto& list = static_cast<CEditorSharedEnumList&>(*d);
    SetText(*d, "Element", "0*Off");
    SetText(*d, "Element", "1*On");
    SetText(*d, "Element", "plain");
    // Value 1 belongs to '1*On', so the text is 'On'. The value 5 set next has no item, which
    // gives the error text and no crash or empty result.
    SetInt(*d, "Data", 1);
    EXPECT_EQ(Text(*d, "CutText"), "On");
    SetInt(*d, "Data", 5);
    EXPECT_EQ(Text(*d, "CutText"), "[ ERROR ]");
    EXPECT_EQ(list.GetItemValue(2), 0); // no asterisk: value 0
    // Both '0*Off' and 'plain' have the value 0, and the first of them is found.
    EXPECT_EQ(list.IndexOfValue(0), 0);
    EXPECT_EQ(list.GetItemValue(3), -1);
    // Selecting by position stores the value of the item there: position 1 is '1*On', so Data
    // becomes 1.
    EXPECT_TRUE(list.SelectIndex(1));
    EXPECT_EQ(list.GetData(), 1);
    // Indices outside the list are refused.
    EXPECT_FALSE(list.SelectIndex(300));
    EXPECT_FALSE(list.SelectIndex(-1));
    // Outside the list the text is null and the value is -1, so callers have to test the pointer
    // before they use it.
    EXPECT_EQ(list.GetItemText(256), nullptr);
    EXPECT_EQ(list.GetItemValue(100000), -1);
    // bRemoveAll acts as a command: writing false is accepted and keeps the three items, writing
    // true empties the list.
    bool no = false, yes = true;
    EXPECT_TRUE(d->AccessBool("bRemoveAll", &no, true));
    EXPECT_EQ(list.ItemCount(), 3);
    EXPECT_TRUE(d->AccessBool("bRemoveAll", &yes, true));
    EXPECT_EQ(list.ItemCount(), 0);
    EXPECT_FALSE(d->AccessBool("bRemoveAll", &yes, false)); // set only
    // The list was just emptied, so 300 additions run into the capacity: 256 are kept and the
    // other 44 are dropped without an error.
    for (int i = 0; i < 300; ++i)
        list.AddElement("1*x");
    EXPECT_EQ(list.ItemCount(), 256);
}

// An element is written as 'type&name'. The name identifies it and the type is what DataType
// reports once that name is current.
TEST(EditorSharedData, DoubleList) {
    Data d = Make(ESD_DOUBLE_LIST);
    auto& list = static_cast<CEditorSharedDoubleList&>(*d);
    SetText(*d, "Element", "Float&Speed");
    // The name 'Speed' is already there from 'Float&Speed', so nothing is added and the type
    // remains 'Float'.
    SetText(*d, "Element", "Speed");
    EXPECT_EQ(list.ElementCount(), 1);
    EXPECT_EQ(Text(*d, "DataType"), "<none>"); // nothing current yet
    SetText(*d, "Data", "Speed");
    EXPECT_EQ(Text(*d, "DataType"), "Float");
    SetText(*d, "Data", "Int&Speed"); // only the part after the ampersand counts
    EXPECT_EQ(Text(*d, "Data"), "Speed");
    SetText(*d, "Data", "Apple");
    EXPECT_EQ(Text(*d, "Data"), "Speed");
    SetText(*d, "Data", "Pear");
    EXPECT_EQ(Text(*d, "Data"), "Pear");
    // 'Pear' was set without a type, so DataType falls back to 'Unknown'. The name now stands in
    // the list at position 1, behind 'Speed'.
    EXPECT_EQ(Text(*d, "DataType"), "Unknown");
    EXPECT_EQ(list.IndexOf(""), -1);
    EXPECT_EQ(list.IndexOf("Pear"), 1);
    bool on = true;
    EXPECT_TRUE(d->AccessBool("bCase_Sens", &on, false));
    EXPECT_TRUE(on);
}

// The elements form one text with a line break between them. Data returns that text, and positions
// count its non-empty lines from 0.
TEST(EditorSharedData, EditableList) {
    Data d = Make(ESD_EDIT_LIST);
    auto& list = static_cast<CEditorSharedEditableList&>(*d);
    EXPECT_EQ(Int(*d, "SelectedElement"), -1);
    SetText(*d, "Data", "a");
    // Nothing was selected before, shown as -1. Setting a text with an element selects the first
    // one.
    EXPECT_EQ(Int(*d, "SelectedElement"), 0);
    list.AddElement("b");
    // 'a' is already in the list, so the text stays 'a' and 'b' and the count is 2.
    list.AddElement("a");
    EXPECT_EQ(Text(*d, "Data"), "a\nb");
    EXPECT_EQ(Int(*d, "NumberOfElements"), 2);
    EXPECT_FALSE(SetInt(*d, "NumberOfElements", 5)); // get only
    SetInt(*d, "SelectedElement", 2);                 // refused: past the last element
    EXPECT_EQ(Int(*d, "SelectedElement"), 0);
    SetInt(*d, "SelectedElement", 1);
    EXPECT_EQ(Int(*d, "SelectedElement"), 1);
    std::string got;
    // With two elements the valid positions are 0 and 1, so position 2 is refused below.
    EXPECT_TRUE(list.GetElement(1, &got));
    EXPECT_EQ(got, "b");
    EXPECT_FALSE(list.GetElement(2, &got));
    // The line break goes with the element: the rest reads 'b', without an empty line in front.
    list.DeleteElement("a");
    EXPECT_EQ(Text(*d, "Data"), "b");
    list.DeleteElement("b");
    EXPECT_EQ(Text(*d, "Data"), "");
    EXPECT_EQ(Int(*d, "NumberOfElements"), 0);
    // Empty lines do not count: of the lines in this text only 'x' and 'y' hold something, which
    // gives 2.
    EXPECT_EQ(CEditorSharedEditableList::CountElements("\n\nx\n\ny\n"), 2);
    SetText(*d, "OnAddElement", "Doors.Added");
    EXPECT_EQ(Text(*d, "OnAddElement"), "Doors.Added");
    EXPECT_EQ(Text(*d, "ButtonPick"), "");
    EXPECT_TRUE(list.CallOnElementClick("x")); // no function: true
    // Methods by name; a known one with other arguments does nothing.
    sArgCollection args = {};
    // The arguments are written once and used for two calls, first to add 'c' and later to delete
    // it, so reading them must not use them up.
    cScriptArgsWriter writer(&args);
    writer.WriteString("c");
    EXPECT_EQ(d->CallFunction("AddElement", &args, nullptr), 1);
    EXPECT_EQ(Text(*d, "Data"), "c");
    sArgCollection number = {};
    cScriptArgsWriter(&number).WriteFloat(3);
    // AddElement expects a text. Given the number 3 it still reports one result, but the list is
    // unchanged.
    EXPECT_EQ(d->CallFunction("AddElement", &number, nullptr), 1);
    EXPECT_EQ(Text(*d, "Data"), "c");
    EXPECT_EQ(d->CallFunction("DeleteElement", &args, nullptr), 1);
    EXPECT_EQ(Text(*d, "Data"), "");
}

// The script functions append to the global calls, so a test can check which ran, in what order
// and with which arguments. S.Added returns 0, which the list takes as a refusal.
class EditorSharedDataScripts : public ::testing::Test {
protected:
    void SetUp() override {
        m.Start();
        ASSERT_EQ(m.Run("S = {} calls = '' "
                        "function S.Before(old, h) calls = calls .. 'before(' .. old .. ',' .. tostring(h ~= nil) .. ') ' end "
                        "function S.After(new, h) calls = calls .. 'after(' .. new .. ') ' end "
                        "function S.Changed() calls = calls .. 'changed ' end "
                        "function S.Added(h, text) calls = calls .. 'added(' .. text .. ') ' return 0 end"),
                  "");
    }
    void TearDown() override { m.Stop(); }
    LibTestMachine m;
};

TEST_F(EditorSharedDataScripts, StringChangesCallBeforeAndAfterOnlyForANewText) {
    // Passed as the third argument below, this is the object the callbacks get as h. It is
    // declared before the property and so outlives it.
    cBaseScriptType helper;
    Data d(CreateEditorSharedData(ESD_STRING, "Label", &helper));
    EXPECT_TRUE(SetText(*d, "OnBeforeChange", "S.Before"));
    EXPECT_TRUE(SetText(*d, "OnAfterChange", "S.After"));
    EXPECT_EQ(Text(*d, "OnBeforeChange"), "<none>"); // set only
    // The text is empty already, so this is no change and neither function runs.
    SetText(*d, "Data", "");
    EXPECT_EQ(m.Eval("calls"), "");
    SetText(*d, "Data", "door");
    // Writing 'door' a second time adds no calls. The trace therefore shows one pair: before with
    // the old, empty text, then after with the new one.
    SetText(*d, "Data", "door");
    EXPECT_EQ(m.Eval("calls"), "before(,true) after(door) ");
}

TEST_F(EditorSharedDataScripts, TextListChangesAndTheEditableListsCallbacks) {
    Data d = Make(ESD_TEXT_LIST);
    auto& list = static_cast<CEditorSharedTextList&>(*d);
    SetText(*d, "OnChange", "S.Changed");
    // While the list has no items, any text is accepted. Once 'Red' and 'Green' exist, a text has
    // to match one of them, although the earlier 'anything' stays until then.
    SetText(*d, "Data", "anything");
    EXPECT_EQ(m.Eval("calls"), "changed ");
    SetText(*d, "Element", "Red");
    SetText(*d, "Element", "Green");
    SetText(*d, "Data", "Blue"); // not an item: ignored
    EXPECT_EQ(Text(*d, "Data"), "anything");
    SetText(*d, "Data", "Green");
    EXPECT_EQ(Int(*d, "Index"), 1);
    SetInt(*d, "Index", 0); // no OnChange
    EXPECT_EQ(Text(*d, "Data"), "Red");
    // The two calls come from 'anything' and 'Green'. The ignored 'Blue' and the write to Index
    // added none.
    EXPECT_EQ(m.Eval("calls"), "changed changed ");
    EXPECT_FALSE(list.SetIndex(512)); // outside the capacity: refused
    // 5 is below the capacity but beyond the two items, so the bound is the number of items as
    // well.
    EXPECT_FALSE(list.SetIndex(5));
    EXPECT_EQ(Text(*d, "Data"), "Red");

    Data e = Make(ESD_EDIT_LIST);
    CEditorShared owner;
    cBaseScriptType helper;
    owner.SetObject(&helper);
    // An editable list reaches the helper through its owner, so the owner needs its object before
    // a callback runs.
    e->SetOwner(&owner);
    SetText(*e, "OnAddElement", "S.Added");
    // S.Added returned 0, and that makes the result false. The function still ran, as the trace
    // below shows.
    EXPECT_FALSE(static_cast<CEditorSharedEditableList&>(*e).CallOnAddElement("x"));
    EXPECT_EQ(m.Eval("calls"), "changed changed added(x) ");
}

} // namespace
