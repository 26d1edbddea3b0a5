// The typed properties of an editor helper.
#include "EditorInterface/EditorSharedData/EditorSharedTypes.h"

#include "EditorInterface/EditorScriptObjects.h"
#include "Global/Script/BaseScriptType.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A null name matches nothing, so the Access methods need no null test of their own: it drops
// through their comparisons and ends in a refusal.
bool Is(const char* name, const char* member) {
    return name && !std::strcmp(name, member);
}

// A text cut to the characters its field holds.
std::string Cut(const char* text, size_t most) {
    // Null becomes an empty text here, so the setters built on Cut accept null. The limit counts
    // bytes and leaves out the terminating zero.
    const std::string t = text ? text : "";
    return t.size() > most ? t.substr(0, most) : t;
}

float Clamp255(float v) {
    // Written as "not greater than zero" so that a NaN, which fails every comparison, also becomes
    // 0 instead of passing through.
    return !(v > 0.0f) ? 0.0f : v > 255.0f ? 255.0f : v;
}

// A script function by name with its arguments; the result (0 when none).
int CallNamed(const std::string& function, cBaseScriptType* helper, const char* text, bool helperFirst) {
    // The order of the pushes is the order in which the script function receives its arguments. A
    // null helper or a null text is left out altogether, so the function then gets fewer
    // arguments; an empty text is still pushed.
    cPy_Function call;
    // A name that cannot be bound gives 0, the same as a function that returned 0; callers cannot
    // tell the two apart.
    if (!call.SetFunc(function.c_str()))
        return 0;
    if (helperFirst && helper)
        call.PushObject(helper);
    if (text)
        call.PushString(text);
    if (!helperFirst && helper)
        call.PushObject(helper);
    return call.Call(true);
}

// The owner is null until SetOwner has been called, so the lists can reach this before there is
// any object to pass.
cBaseScriptType* OwnerObject(const CEditorSharedData& data) {
    return data.GetOwner() ? data.GetOwner()->GetObject() : nullptr;
}

} // namespace

// Returns a new object that the caller must delete; the base class has a virtual destructor for
// that. The helper goes to the string kind alone, because the editable list finds its object
// through GetOwner when it makes a call.
CEditorSharedData* CreateEditorSharedData(int type, const char* name, cBaseScriptType* helper) {
    switch (type) {
    case ESD_BOOLEAN:
        return new CEditorSharedBoolean(name);
    case ESD_INTEGER:
        return new CEditorSharedInteger(name);
    case ESD_FLOAT:
        return new CEditorSharedFloat(name);
    case ESD_STRING:
        return new CEditorSharedString(name, helper);
    case ESD_VECTOR4D:
        return new CEditorSharedV4D(name);
    case ESD_ENUM_LIST:
        return new CEditorSharedEnumList(name);
    case ESD_TEXT_LIST:
        return new CEditorSharedTextList(name);
    case ESD_COLOR:
        return new CEditorSharedColor(name);
    case ESD_EDIT_LIST:
        return new CEditorSharedEditableList(name);
    case ESD_SLIDE:
        return new CEditorSharedSlide(name);
    case ESD_CALLBACK_LIST:
        return new CEditorSharedCallbackList(name);
    case ESD_DOUBLE_LIST:
        return new CEditorSharedDoubleList(name);
    case ESD_BUTTON:
        return new CEditorSharedButton(name);
    case ESD_EMPTYLINE:
        return new CEditorSharedEmptyLine(name);
    default:
        return nullptr;
    }
}

// ---- boolean ----------------------------------------------------------------

bool CEditorSharedBoolean::AccessBool(const char* name, bool* value, bool set) {
    // The pattern of the Access overrides: compare the type's own names first, then leave the rest
    // to the base class. The flag "set" gives the direction, so "value" is the input when it is
    // true and the output when it is false.
    if (!Is(name, "Data"))
        return CEditorSharedData::AccessBool(name, value, set);
    if (set)
        m_value = *value;
    else
        *value = m_value;
    return true;
}

bool CEditorSharedBoolean::AccessString(const char* name, const char** value, bool set) {
    // One flag serves both texts: once the test below has passed, not being "TrueText" can mean
    // nothing but "FalseText".
    const bool isTrue = Is(name, "TrueText");
    if (!isTrue && !Is(name, "FalseText"))
        return CEditorSharedData::AccessString(name, value, set);
    if (set)
        isTrue ? SetTrueText(*value) : SetFalseText(*value);
    else
        *value = isTrue ? GetTrueText() : GetFalseText();
    return true;
}

void CEditorSharedBoolean::SetTrueText(const char* text) {
    m_true = Cut(text, 63);
}

void CEditorSharedBoolean::SetFalseText(const char* text) {
    m_false = Cut(text, 63);
}

// ---- integer and float ------------------------------------------------------

bool CEditorSharedInteger::AccessInt(const char* name, int* value, bool set) {
    // Picks the member once, so reading and writing share a single path and a new member needs one
    // more line here. A write stores the number as given: setting Data to 40000 keeps 40000
    // although MaxValue starts at 32766.
    int* field = Is(name, "Data")        ? &Data
                 : Is(name, "MaxValue")  ? &MaxValue
                 : Is(name, "MinValue")  ? &MinValue
                 : Is(name, "Increment") ? &Increment
                                         : nullptr;
    // "Type" arrives here too and is answered by the base class, for reading.
    if (!field)
        return CEditorSharedData::AccessInt(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

bool CEditorSharedFloat::AccessFloat(const char* name, double* value, bool set) {
    // Same scheme as the integer kind, in double. "Data" is a float member here, so asking for it
    // through AccessInt is refused.
    double* field = Is(name, "Data")        ? &Data
                    : Is(name, "MaxValue")  ? &MaxValue
                    : Is(name, "MinValue")  ? &MinValue
                    : Is(name, "Increment") ? &Increment
                                            : nullptr;
    if (!field)
        return CEditorSharedData::AccessFloat(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

// ---- string -------------------------------------------------------------------

CEditorSharedString::CEditorSharedString(const char* name, cBaseScriptType* helper)
    : CEditorSharedData(ESD_STRING, name), m_helper(helper) {}

// "Data" works both ways, while the two callback names can be written but not read: a read of them
// falls to the base class, which returns false.
bool CEditorSharedString::AccessString(const char* name, const char** value, bool set) {
    if (Is(name, "Data")) {
        if (set)
            SetData(*value);
        else
            *value = GetData();
        return true;
    }
    const bool before = Is(name, "OnBeforeChange");
    // The test on "set" is part of the match, so a read does not stop here with an unfilled value.
    if ((before || Is(name, "OnAfterChange")) && set) {
        (before ? m_onBefore : m_onAfter) = Cut(*value, 255);
        return true;
    }
    return CEditorSharedData::AccessString(name, value, set);
}

void CEditorSharedString::SetData(const char* text) {
    // The copy is taken before anything else, so a pointer into m_text itself, such as the one
    // GetData returns, stays usable while m_text is replaced.
    const std::string next = text ? text : "";
    // Equal text counts as no change and runs neither callback. This also ends the recursion when
    // a callback writes back the text that is already stored.
    if (next == m_text)
        return;
    // Runs while m_text still holds the old text. Going from "a" to "b", the before function
    // receives "a" and the after function "b", each followed by the helper. The result is ignored,
    // so a script cannot stop the change.
    if (!m_onBefore.empty())
        CallNamed(m_onBefore, m_helper, m_text.c_str(), false);
    m_text = next;
    if (!m_onAfter.empty())
        CallNamed(m_onAfter, m_helper, m_text.c_str(), false);
}

// ---- vector and colour --------------------------------------------------------

bool CEditorSharedV4D::AccessFloat(const char* name, double* value, bool set) {
    // The four numbers are missing from this list because they travel together through
    // AccessVector4; "Data" asked for as a single float is refused.
    double* field = Is(name, "MaxValue")    ? &MaxValue
                    : Is(name, "MinValue")  ? &MinValue
                    : Is(name, "Increment") ? &Increment
                                            : nullptr;
    if (!field)
        return CEditorSharedData::AccessFloat(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

bool CEditorSharedV4D::AccessString(const char* name, const char** value, bool set) {
    if (!Is(name, "Label"))
        return CEditorSharedData::AccessString(name, value, set);
    if (set)
        SetLabel(*value);
    else
        *value = GetLabel();
    return true;
}

bool CEditorSharedV4D::AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) {
    if (!Is(name, "Data"))
        return CEditorSharedData::AccessVector4(name, x, y, z, w, set);
    // In spite of its name the array serves both directions: the pointers are read when setting
    // and written when getting. All four must be valid, as none is tested.
    double* out[4] = {x, y, z, w};
    for (int i = 0; i < 4; ++i) {
        // The values are kept as float, so a double written here may read back slightly rounded.
        if (set)
            value[i] = float(*out[i]);
        else
            *out[i] = value[i];
    }
    return true;
}

void CEditorSharedV4D::SetLabel(const char* text) {
    m_label = Cut(text, 7);
}

bool CEditorSharedColor::AccessFloat(const char* name, double* value, bool set) {
    // The scale ends are float members behind a double interface, hence the narrowing on a write
    // and a separate branch from the V4D kind.
    float* field = Is(name, "ScaleMin") ? &ScaleMin : Is(name, "ScaleMax") ? &ScaleMax : nullptr;
    if (!field)
        return CEditorSharedData::AccessFloat(name, value, set);
    if (set)
        *field = float(*value);
    else
        *value = *field;
    return true;
}

// Outside, a colour is given in the units of ScaleMin..ScaleMax; inside, it is kept as 0..255.
// With a scale of 0..1, writing 0.5 stores 127.5 and reading gives about 0.5 again, while writing
// 2 computes 510, is clamped to 255 and reads back as about 1.
bool CEditorSharedColor::AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) {
    if (!Is(name, "Data"))
        return CEditorSharedData::AccessVector4(name, x, y, z, w, set);
    double* out[4] = {x, y, z, w};
    // Changing the scale does not convert the stored values: 127.5 written under 0..1 reads as
    // about 127.5 once the scale is 0..255. A reversed scale works as well, since the sign of the
    // range cancels out: with 1..0, writing 0.25 stores 191.25 and reads back about 0.25.
    const float range = ScaleMax - ScaleMin;
    for (int i = 0; i < 4; ++i) {
        // The factor is 1/255 as a float. Clamping on the read side as well keeps the result
        // within the scale even if the public value array was filled directly.
        if (!set) {
            *out[i] = ScaleMin + Clamp255(value[i]) * range * 0.003921569f;
        } else if (range == 0.0f) {
            // An empty scale has no position in it: the stored value is 0 (reads back ScaleMin).
            value[i] = 0.0f;
        } else {
            value[i] = Clamp255(float((*out[i] - ScaleMin) * 255.0 / range));
        }
    }
    return true;
}

// ---- slide, callback name, button, empty line ---------------------------------

bool CEditorSharedSlide::AccessFloat(const char* name, double* value, bool set) {
    // The cast to void gives both arms of the conditional the same type, because the setter
    // returns nothing while an assignment has a value. Without it the expression would not
    // compile.
    if (Is(name, "Data"))
        set ? SetData(*value) : void(*value = GetData());
    else if (Is(name, "MaxValue"))
        set ? SetMaxValue(*value) : void(*value = GetMaxValue());
    else if (Is(name, "MinValue"))
        set ? SetMinValue(*value) : void(*value = GetMinValue());
    else
        return CEditorSharedData::AccessFloat(name, value, set);
    return true;
}

bool CEditorSharedCallbackList::AccessString(const char* name, const char** value, bool set) {
    // The three texts can be read and written, but they do not all come back as written: SetData
    // may add a prefix and GetData may take a bare one away.
    if (Is(name, "Data"))
        set ? SetData(*value) : void(*value = GetData());
    else if (Is(name, "Params"))
        set ? SetParams(*value) : void(*value = GetParams());
    else if (Is(name, "Comment"))
        set ? SetComment(*value) : void(*value = GetComment());
    else
        return CEditorSharedData::AccessString(name, value, set);
    return true;
}

const char* CEditorSharedCallbackList::GetData() {
    // SetData turns an empty text into the prefix alone. Dropping it here makes "no callback" read
    // back as an empty text, and it is why this getter changes the object and cannot be const.
    if (m_data == "MapCallbacks.")
        m_data.clear();
    return m_data.c_str();
}

void CEditorSharedCallbackList::SetData(const char* text) {
    const std::string t = text ? text : "";
    // A name without a dot is placed in the MapCallbacks library: "OnStart" becomes
    // "MapCallbacks.OnStart", while "Foo.Bar" stays as it is. The cut comes after the prefix, so
    // the 13 characters of "MapCallbacks." count towards the 1023.
    m_data = Cut((t.find('.') != std::string::npos ? t : "MapCallbacks." + t).c_str(), 1023);
}

void CEditorSharedCallbackList::SetParams(const char* text) {
    m_params = Cut(text, 255);
}

void CEditorSharedCallbackList::SetComment(const char* text) {
    m_comment = Cut(text, 255);
}

bool CEditorSharedButton::AccessBool(const char* name, bool* value, bool set) {
    // "Enabled" is the one flag of a button; its script text goes through AccessString under
    // "Data".
    if (!Is(name, "Enabled"))
        return CEditorSharedData::AccessBool(name, value, set);
    if (set)
        Enabled = *value;
    else
        *value = Enabled;
    return true;
}

bool CEditorSharedButton::AccessString(const char* name, const char** value, bool set) {
    if (!Is(name, "Data"))
        return CEditorSharedData::AccessString(name, value, set);
    if (set)
        SetData(*value);
    else
        *value = GetData();
    return true;
}

bool CEditorSharedEmptyLine::AccessInt(const char* name, int* value, bool set) {
    if (!Is(name, "Lines"))
        return false;
    if (set)
        Lines = *value;
    else
        *value = Lines;
    return true;
}

// ---- enumeration ----------------------------------------------------------------

bool CEditorSharedEnumList::AccessBool(const char* name, bool* value, bool set) {
    // A command in the shape of a property: writing true empties the list, writing false is
    // accepted and does nothing, and reading it is refused by the base class.
    if (!Is(name, "bRemoveAll") || !set)
        return CEditorSharedData::AccessBool(name, value, set);
    if (*value)
        RemoveAll();
    return true;
}

bool CEditorSharedEnumList::AccessInt(const char* name, int* value, bool set) {
    if (!Is(name, "Data"))
        return CEditorSharedData::AccessInt(name, value, set);
    // The number is an item's value, not its position, and it is stored without looking for an
    // item that carries it. It can therefore be set before the elements are added.
    if (set)
        m_data = *value;
    else
        *value = m_data;
    return true;
}

bool CEditorSharedEnumList::AccessString(const char* name, const char** value, bool set) {
    if (Is(name, "Element") && set) {
        // True tells the script that the name is known. Whether the item found room is
        // AddElement's own result, which is not passed on.
        AddElement(*value);
        return true;
    }
    // Gives the part after the star of the selected item. With the items "1*Red" and "3*Blue" and
    // the value 3, IndexOfValue finds position 1 and the answer is "Blue".
    if (Is(name, "CutText") && !set) {
        const int index = IndexOfValue(m_data);
        const char* item = index >= 0 ? GetItemText(index) : nullptr;
        const char* star = item ? std::strchr(item, '*') : nullptr;
        // The error text covers both a value that no item carries and an item without a star. The
        // result is copied to m_cut so that the returned pointer does not depend on the items; it
        // stays good until the next read of "CutText".
        m_cut = star ? star + 1 : "[ ERROR ]";
        *value = m_cut.c_str();
        return true;
    }
    return CEditorSharedData::AccessString(name, value, set);
}

bool CEditorSharedEnumList::AddElement(const char* text) {
    if (int(m_items.size()) >= CAPACITY)
        return false;
    // Items are stored in the order they are added, and a repeated text is not filtered out.
    m_items.push_back(Cut(text, 127));
    return true;
}

const char* CEditorSharedEnumList::GetItemText(int index) const {
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].c_str() : nullptr;
}

int CEditorSharedEnumList::GetItemValue(int index) const {
    const char* item = GetItemText(index);
    // atoi stops at the first character that is not part of a number, so "3*Blue" gives 3, and an
    // item that starts with no number gives 0. The -1 for a bad position can also be the real
    // value of an item such as "-1*None".
    return item ? std::atoi(item) : -1;
}

bool CEditorSharedEnumList::SelectIndex(int index) {
    // A position outside the list leaves the selected value as it was.
    if (!GetItemText(index))
        return false;
    m_data = GetItemValue(index);
    return true;
}

int CEditorSharedEnumList::IndexOfValue(int value) const {
    // When two items carry the same number the first one wins, so selecting the second by
    // SelectIndex still shows the text of the first through "CutText".
    for (size_t i = 0; i < m_items.size(); ++i)
        if (std::atoi(m_items[i].c_str()) == value)
            return int(i);
    return -1;
}

// ---- text list ------------------------------------------------------------------

bool CEditorSharedTextList::AccessBool(const char* name, bool* value, bool set) {
    // Removing the items does not touch the current text, which "Data" goes on returning.
    if (Is(name, "bRemoveAll") && set) {
        if (*value)
            RemoveAll();
        return true;
    }
    if (Is(name, "bCase_Sens")) {
        set ? SetCaseSensitive(*value) : void(*value = GetCaseSensitive());
        return true;
    }
    return CEditorSharedData::AccessBool(name, value, set);
}

bool CEditorSharedTextList::AccessInt(const char* name, int* value, bool set) {
    if (!Is(name, "Index"))
        return CEditorSharedData::AccessInt(name, value, set);
    if (set)
        SetIndex(*value);
    else
        *value = GetIndex();
    return true;
}

bool CEditorSharedTextList::AccessString(const char* name, const char** value, bool set) {
    if (Is(name, "Data")) {
        set ? SetData(*value) : void(*value = GetData());
        return true;
    }
    if (Is(name, "Element") && set) {
        AddElement(*value);
        return true;
    }
    if (Is(name, "OnChange") && set) {
        // The dot is looked for after the cut, so what counts is the name as it would be stored. A
        // refused name also clears the function that was set before.
        const std::string text = Cut(*value, 255);
        // Like the script handle: a name without a dot is refused.
        m_onChange = text.find('.') != std::string::npos ? text : "";
        return true;
    }
    return CEditorSharedData::AccessString(name, value, set);
}

void CEditorSharedTextList::CallOnChange() {
    // The script gets no arguments and its result is dropped; it has to read the new selection
    // from the property itself.
    if (!m_onChange.empty())
        CallNamed(m_onChange, nullptr, nullptr, false);
}

// With no items, any text is taken as the current one. With items, the text must equal one of
// them: given "Oak" and "Elm", writing "Ash" changes nothing and runs no callback. Writing the
// text that is already current does run OnChange again, unlike the string kind.
void CEditorSharedTextList::SetData(const char* text) {
    const std::string t = text ? text : "";
    if (m_items.empty()) {
        m_current = Cut(t.c_str(), 255);
        // Called after m_current is stored, so a script that reads "Data" sees the new text.
        CallOnChange();
        return;
    }
    for (const std::string& item : m_items) {
        if (item == t) {
            m_current = Cut(item.c_str(), 255);
            CallOnChange();
            // Leaves the loop straight after the callback. The script could change m_items, and
            // going on with the iteration would then use an iterator that is no longer valid.
            return;
        }
    }
}

int CEditorSharedTextList::GetIndex() const {
    // The position is searched for on each call instead of being stored, so it stays right when
    // items are removed or added. The result is -1 when the current text is not an item.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] == m_current)
            return int(i);
    return -1;
}

bool CEditorSharedTextList::SetIndex(int index) {
    if (index < 0 || index >= int(m_items.size()))
        return false;
    m_current = Cut(m_items[size_t(index)].c_str(), 255);
    return true;
}

bool CEditorSharedTextList::AddElement(const char* text) {
    if (int(m_items.size()) >= CAPACITY)
        return false;
    // Null is stored as an empty item, so each accepted call adds exactly one position.
    m_items.push_back(text ? text : "");
    return true;
}

// ---- editable list ---------------------------------------------------------------

namespace {

// Splits at line breaks and drops empty pieces: "a\n\nb\n" gives "a" and "b", and an empty text
// gives none. Counting, searching, fetching and deleting all go through this, so they agree on
// what an element is and on its position.
std::vector<std::string> Pieces(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // The test allows start to equal the size, the case after a final line break. substr accepts
    // that position and returns an empty piece, which is dropped.
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        const std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty())
            out.push_back(piece);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

} // namespace

// Ties each script name to its text member, so AccessString handles them all in one branch. The
// spelling "OnButtonDobleClick" is the name scripts have to use; correcting it here alone would
// make their writes fail.
std::string* CEditorSharedEditableList::Field(const char* name) {
    return Is(name, "OnAddElement")         ? &m_onAdd
           : Is(name, "OnButtonClick")      ? &m_onButtonClick
           : Is(name, "OnDeleteElement")    ? &m_onDelete
           : Is(name, "OnElementClick")     ? &m_onElementClick
           : Is(name, "OnButtonDobleClick") ? &m_onButtonDobleClick
           : Is(name, "ButtonPick")         ? &m_buttonPick
                                            : nullptr;
}

bool CEditorSharedEditableList::AccessInt(const char* name, int* value, bool set) {
    if (Is(name, "SelectedElement")) {
        // SetSelectedElement returns a bool, so it too is cast to void to match the other arm. An
        // index it refuses still gives true here, because the name was answered.
        set ? void(SetSelectedElement(*value)) : void(*value = GetSelectedElement());
        return true;
    }
    // Scripts can read the count but not write it; a write goes on to the base class and is
    // refused.
    if (Is(name, "NumberOfElements") && !set) {
        *value = GetNumberOfElements();
        return true;
    }
    return CEditorSharedData::AccessInt(name, value, set);
}

bool CEditorSharedEditableList::AccessString(const char* name, const char** value, bool set) {
    if (Is(name, "Data")) {
        set ? SetData(*value) : void(*value = GetData());
        return true;
    }
    // Tested after "Data" because Field does not know that name and returns null for it, as it
    // does for any other name outside its table.
    if (std::string* field = Field(name)) {
        if (set)
            *field = Cut(*value, 255);
        else
            *value = field->c_str();
        return true;
    }
    return CEditorSharedData::AccessString(name, value, set);
}

int CEditorSharedEditableList::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    // These three names have real work behind them here; any other goes to the base class, whose
    // call does nothing.
    const bool add = Is(name, "AddElement"), del = Is(name, "DeleteElement"), get = Is(name, "GetElement");
    if (!add && !del && !get)
        return CEditorSharedData::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    char text[128];
    float index = 0;
    // Both calls take exactly one text, read into the local buffer whose size is passed along. An
    // empty text is not added, and arguments that do not match leave the list as it is.
    if ((add || del) && in.Match("s") && in.ReadString(text, sizeof(text))) {
        if (add && text[0])
            AddElement(text);
        else if (del)
            DeleteElement(text);
        return 1;
    }
    if (get && in.Match("f") && in.ReadFloat(&index)) {
        // Cleared first because GetElement leaves its output alone for a bad index. The script
        // then receives an empty text and not the element of an earlier call.
        m_got.clear();
        // Script numbers arrive as float, so the index is converted before use. Positions start at
        // 0.
        GetElement(ScriptNumberToInt(index), &m_got);
        ScriptPushResults(state, "s", m_got.c_str());
        return 1;
    }
    return 1;
}

void CEditorSharedEditableList::SetButtonPick(const char* text) {
    m_buttonPick = Cut(text, 255);
}

bool CEditorSharedEditableList::CallWithText(const std::string& function, const char* text) {
    // No function set means that nobody objects, so the answer is true. With a function set, the
    // answer is true for a non-zero result; a name that cannot be bound gives 0 and therefore
    // false.
    if (function.empty())
        return true;
    // The owner's object comes first and the text second. Null is replaced by an empty text so
    // that the text argument is not left out of the call.
    return CallNamed(function, OwnerObject(*this), text ? text : "", true) != 0;
}

void CEditorSharedEditableList::CallOnButtonClick() {
    // The null text is left out, so the script receives the owner's object as its one argument, or
    // nothing when there is no owner.
    if (!m_onButtonClick.empty())
        CallNamed(m_onButtonClick, OwnerObject(*this), nullptr, true);
}

void CEditorSharedEditableList::CallOnButtonDobleClick() {
    if (m_onButtonDobleClick.empty())
        return;
    std::string selected;
    // The text stays empty when m_selected is -1 or lies past the last element. The script is
    // called all the same and gets that empty text, without the owner's object.
    GetElement(m_selected, &selected);
    CallNamed(m_onButtonDobleClick, nullptr, selected.c_str(), true);
}

bool CEditorSharedEditableList::SetSelectedElement(int index) {
    // Only the upper end is tested. Negative numbers are accepted and stand for no selection, as
    // in the initial -1; GetElement refuses them later.
    if (index >= m_count)
        return false;
    m_selected = index;
    return true;
}

int CEditorSharedEditableList::CountElements(const char* text) {
    return text ? int(Pieces(text).size()) : 0;
}

void CEditorSharedEditableList::SetData(const char* text) {
    // Null leaves the list unchanged, while an empty text empties it.
    if (!text)
        return;
    m_text = text;
    // A new text puts the selection back to the first position, even when there are no elements.
    m_selected = 0;
    m_count = CountElements(m_text.c_str());
}

bool CEditorSharedEditableList::ContainsElement(const char* text) const {
    if (!text)
        return false;
    // Compares whole elements: in "ab\nc" the text "a" is not found, although it occurs in the
    // string.
    for (const std::string& piece : Pieces(m_text))
        if (piece == text)
            return true;
    return false;
}

void CEditorSharedEditableList::AddElement(const char* text) {
    // An element already in the list is not added twice, so the order and the count stay as they
    // are.
    if (!text || ContainsElement(text))
        return;
    m_text = m_text.empty() ? std::string(text) : m_text + "\n" + text;
    // Counted anew instead of raised by one, because the added text may hold line breaks itself:
    // adding "b\nc" to "a" gives three elements.
    m_count = CountElements(m_text.c_str());
}

void CEditorSharedEditableList::DeleteElement(const char* text) {
    if (!text || !ContainsElement(text))
        return;
    // Shortcut for a list that consists of just this element.
    if (m_text == text) {
        m_text.clear();
    } else {
        std::string kept;
        // Rebuilds the text from the pieces that stay: removing "b" from "a\nb\nc" leaves "a\nc"
        // and a count of 2. Repeated elements, which SetData can bring in, all go at once, and so
        // do blank lines.
        for (const std::string& piece : Pieces(m_text)) {
            if (piece == text)
                continue;
            // The break goes in front of each piece but the first, so the text does not end in
            // one.
            kept += (kept.empty() ? "" : "\n") + piece;
        }
        m_text = kept;
    }
    m_count = CountElements(m_text.c_str());
}

bool CEditorSharedEditableList::GetElement(int index, std::string* out) const {
    const std::vector<std::string> pieces = Pieces(m_text);
    // A bad index returns false without writing to out; callers here rely on that and start with
    // an empty string.
    if (index < 0 || index >= int(pieces.size()))
        return false;
    *out = pieces[size_t(index)];
    return true;
}

// ---- double list ------------------------------------------------------------------

bool CEditorSharedDoubleList::AccessBool(const char* name, bool* value, bool set) {
    if (Is(name, "bRemoveAll") && set) {
        if (*value)
            RemoveAll();
        return true;
    }
    if (Is(name, "bCase_Sens")) {
        set ? SetCaseSensitive(*value) : void(*value = GetCaseSensitive());
        return true;
    }
    return CEditorSharedData::AccessBool(name, value, set);
}

bool CEditorSharedDoubleList::AccessString(const char* name, const char** value, bool set) {
    if (Is(name, "Data")) {
        set ? SetData(*value) : void(*value = GetData());
        return true;
    }
    if (Is(name, "Element") && set) {
        AddElement(*value);
        return true;
    }
    // Can be read but not written: the type comes from the pair of the current text. With no such
    // pair the call fails and the value is left alone.
    if (Is(name, "DataType") && !set) {
        const char* type = GetDataType();
        if (!type)
            return false;
        *value = type;
        return true;
    }
    return CEditorSharedData::AccessString(name, value, set);
}

// The text is split at the first '&' into type and text: "Tree&Oak" gives "Tree" and "Oak",
// "A&B&C" gives "A" and "B&C", and "Oak" alone gets the type "Unknown".
bool CEditorSharedDoubleList::AddElement(const char* text) {
    const std::string t = text ? text : "";
    const size_t amp = t.find('&');
    Pair pair = amp == std::string::npos ? Pair{"Unknown", t} : Pair{t.substr(0, amp), t.substr(amp + 1)};
    // Texts must be unique whatever their type, since IndexOf looks at the text alone: after
    // "Tree&Oak", "Rock&Oak" is refused. An empty text is refused too, because IndexOf could not
    // find it again.
    if (IndexOf(pair.text.c_str()) >= 0 || pair.text.empty() || int(m_pairs.size()) >= CAPACITY)
        return false;
    m_pairs.push_back(pair);
    return true;
}

void CEditorSharedDoubleList::SetData(const char* text) {
    std::string t = text ? text : "";
    const size_t amp = t.find('&');
    // Accepts the same "type&text" form as AddElement and drops the type without comparing it;
    // "Rock&Oak" selects the pair stored as "Tree&Oak".
    if (amp != std::string::npos)
        t = t.substr(amp + 1);
    const int index = IndexOf(t.c_str());
    if (index >= 0) {
        m_current = Cut(m_pairs[size_t(index)].text.c_str(), 255);
        return;
    }
    // "Pear" is the one text that may be selected without being listed; it is added first, under
    // the same capacity limit. Any other unknown text leaves the selection unchanged.
    if (t == "Pear" && int(m_pairs.size()) < CAPACITY) {
        m_pairs.push_back({"Unknown", "Pear"});
        m_current = "Pear";
    }
}

int CEditorSharedDoubleList::IndexOf(const char* text) const {
    // An empty text is never found, so a list with nothing selected has no data type.
    if (!text || !*text)
        return -1;
    for (size_t i = 0; i < m_pairs.size(); ++i)
        if (m_pairs[i].text == text)
            return int(i);
    return -1;
}

const char* CEditorSharedDoubleList::GetDataType() const {
    const int index = IndexOf(m_current.c_str());
    // The pointer leads into the stored pair, so it stops being valid when the pairs are removed
    // or the vector grows.
    return index >= 0 ? m_pairs[size_t(index)].type.c_str() : nullptr;
}
