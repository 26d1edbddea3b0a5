// The fourteen kinds of an editor helper's typed properties: the value kinds
// (boolean, integer, float, string, four-number vector, colour, slide,
// callback name, button, empty line) and the list kinds (enumeration, text
// list, editable list, double list). Member names are exact, case included;
// a member of another access kind than its own is not answered. Texts longer
// than their field are cut; list indices outside a list's capacity are
// refused.
#pragma once

#include "EditorInterface/EditorSharedData/EditorSharedData.h"

#include <string>
#include <vector>

class cBaseScriptType;

// The codes are what a property reports as "Type" and what CreateEditorSharedData switches on.
// That function takes a plain int, so renumbering would change what a number held elsewhere
// creates.
enum EditorSharedType {
    ESD_BOOLEAN = 1,
    ESD_INTEGER = 2,
    ESD_FLOAT = 3,
    ESD_STRING = 4,
    ESD_VECTOR4D = 5,
    ESD_ENUM_LIST = 6,
    ESD_TEXT_LIST = 7,
    ESD_COLOR = 8,
    ESD_EDIT_LIST = 9,
    ESD_SLIDE = 10,
    ESD_CALLBACK_LIST = 11,
    ESD_DOUBLE_LIST = 12,
    ESD_BUTTON = 13,
    ESD_EMPTYLINE = 14,
};

// The property of a type code (null for an unknown code); the string kind
// keeps the helper its callbacks receive.
CEditorSharedData* CreateEditorSharedData(int type, const char* name, cBaseScriptType* helper = nullptr);

// A flag with a text for each of its two states. The flag is reached as a bool, the texts as
// strings.
class CEditorSharedBoolean : public CEditorSharedData {
public:
    explicit CEditorSharedBoolean(const char* name) : CEditorSharedData(ESD_BOOLEAN, name) {}
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    void SetTrueText(const char* text);
    const char* GetTrueText() const { return m_true.c_str(); }
    void SetFalseText(const char* text);
    const char* GetFalseText() const { return m_false.c_str(); }

private:
    // Each text is cut to 63 characters when set; a null text makes it empty and does not bring
    // the default back.
    std::string m_true = "True", m_false = "False";
    bool m_value = false;
};

// A whole number with its limits and step.
class CEditorSharedInteger : public CEditorSharedData {
public:
    explicit CEditorSharedInteger(const char* name) : CEditorSharedData(ESD_INTEGER, name) {}
    bool AccessInt(const char* name, int* value, bool set) override;
    // The limits and the step are stored for whoever edits the value; AccessInt does not apply
    // them to Data.
    int MaxValue = 32766, MinValue = -32766, Data = 0, Increment = 1;
};

class CEditorSharedFloat : public CEditorSharedData {
public:
    explicit CEditorSharedFloat(const char* name) : CEditorSharedData(ESD_FLOAT, name) {}
    bool AccessFloat(const char* name, double* value, bool set) override;
    double MaxValue = 32766.0, MinValue = -32766.0, Data = 0.0, Increment = 0.1;
};

// A text that can tell scripts about its changes. Both ways of writing it, AccessString and a
// direct SetData, run the same callbacks.
class CEditorSharedString : public CEditorSharedData {
public:
    CEditorSharedString(const char* name, cBaseScriptType* helper);
    bool AccessString(const char* name, const char** value, bool set) override;
    void SetData(const char* text);
    const char* GetData() const { return m_text.c_str(); }

private:
    // Names of script functions, cut to 255 characters; an empty name means no call.
    std::string m_onBefore, m_onAfter;
    // Not owned: nothing here deletes it. It may be null, and the callbacks then receive the text
    // alone. Otherwise it has to stay alive as long as a change can run a callback.
    cBaseScriptType* m_helper;
    std::string m_text;
};

// Four floats that are read and written together, with one set of limits and one step for all of
// them.
class CEditorSharedV4D : public CEditorSharedData {
public:
    explicit CEditorSharedV4D(const char* name) : CEditorSharedData(ESD_VECTOR4D, name) {}
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) override;
    void SetLabel(const char* text);
    const char* GetLabel() const { return m_label.c_str(); }
    double MaxValue = 64000000.0, MinValue = -64000000.0, Increment = 0.1;
    float value[4] = {0, 0, 0, 0};

private:
    // Seven characters at most after SetLabel.
    std::string m_label = "XYZW";
};

// Four channels kept as 0..255 and shown to scripts in the units of the scale. Code that reads the
// value array directly gets the stored numbers, not the scaled ones.
class CEditorSharedColor : public CEditorSharedData {
public:
    explicit CEditorSharedColor(const char* name) : CEditorSharedData(ESD_COLOR, name) {}
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) override;
    float value[4] = {0, 0, 0, 0}; // 0..255
    // With these defaults the stored and the scaled numbers are practically the same. Equal ends
    // are allowed: each channel is then stored as 0.
    float ScaleMin = 0.0f, ScaleMax = 255.0f;
};

// A number with two ends, all three kept as doubles. The setters store what they are given, so the
// order in which the ends and the value are set does not matter.
class CEditorSharedSlide : public CEditorSharedData {
public:
    explicit CEditorSharedSlide(const char* name) : CEditorSharedData(ESD_SLIDE, name) {}
    bool AccessFloat(const char* name, double* value, bool set) override;
    double GetData() const { return m_data; }
    void SetData(double v) { m_data = v; }
    double GetMaxValue() const { return m_max; }
    void SetMaxValue(double v) { m_max = v; }
    double GetMinValue() const { return m_min; }
    void SetMinValue(double v) { m_min = v; }

private:
    double m_max = 100.0, m_min = 0.0, m_data = 0.0;
};

// The name of a script function with a parameter text and a comment. A name read back contains a
// dot or is empty.
class CEditorSharedCallbackList : public CEditorSharedData {
public:
    explicit CEditorSharedCallbackList(const char* name) : CEditorSharedData(ESD_CALLBACK_LIST, name) {}
    bool AccessString(const char* name, const char** value, bool set) override;
    // Not const, because it may clear a stored name that consists of the library prefix alone.
    const char* GetData();
    void SetData(const char* text);
    const char* GetParams() const { return m_params.c_str(); }
    void SetParams(const char* text);
    const char* GetComment() const { return m_comment.c_str(); }
    void SetComment(const char* text);

private:
    std::string m_data, m_params, m_comment = "Generic Callback";
};

// A script text with a flag that says whether the button is enabled. Storing the flag does not
// affect access to the text.
class CEditorSharedButton : public CEditorSharedData {
public:
    explicit CEditorSharedButton(const char* name) : CEditorSharedData(ESD_BUTTON, name) {}
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    // Kept at full length, as a script may be longer than the names and labels that other kinds
    // cut.
    void SetData(const char* text) { m_script = text ? text : ""; }
    const char* GetData() const { return m_script.c_str(); }
    bool Enabled = true;

private:
    // A button left without a script still has one, which prints an error to the console when run.
    // The doubled backslash leaves "\n" in the text for Lua to turn into a line break.
    std::string m_script = "Game.ConsoleError('Button: Lua string not assigned\\n')";
};

class CEditorSharedEmptyLine : public CEditorSharedData {
public:
    explicit CEditorSharedEmptyLine(const char* name) : CEditorSharedData(ESD_EMPTYLINE, name) {}
    // "Lines" only: an empty line does not report "Type".
    bool AccessInt(const char* name, int* value, bool set) override;
    int Lines = 1;
};

// A choice among numbered items written as "number*text". The selection is kept as the number, so
// it survives a change in the order of the items.
class CEditorSharedEnumList : public CEditorSharedData {
public:
    // AddElement refuses any item past this count.
    enum { CAPACITY = 256 };
    explicit CEditorSharedEnumList(const char* name) : CEditorSharedData(ESD_ENUM_LIST, name) {}
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AddElement(const char* text);
    // The selected number stays. Until items are added again IndexOfValue gives -1 and "CutText"
    // gives its error text.
    void RemoveAll() { m_items.clear(); }
    const char* GetItemText(int index) const;
    int GetItemValue(int index) const;
    int GetData() const { return m_data; }
    bool SelectIndex(int index);
    int IndexOfValue(int value) const;
    int ItemCount() const { return int(m_items.size()); }

private:
    int m_data = 0;
    std::vector<std::string> m_items;
    // Holds the last "CutText" result, because the caller receives a bare pointer to it.
    std::string m_cut;
};

// A choice among plain texts. The selection is kept as the text itself and its index is derived
// from it.
class CEditorSharedTextList : public CEditorSharedData {
public:
    enum { CAPACITY = 512 };
    explicit CEditorSharedTextList(const char* name) : CEditorSharedData(ESD_TEXT_LIST, name) {}
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    const char* GetData() const { return m_current.c_str(); }
    void SetData(const char* text);
    // Once the list is empty, SetData takes any text, so a selection can be set before the items
    // are filled in again.
    void RemoveAll() { m_items.clear(); }
    void SetCaseSensitive(bool on) { m_caseSens = on; }
    bool GetCaseSensitive() const { return m_caseSens; }
    int GetIndex() const;
    bool SetIndex(int index);
    bool AddElement(const char* text);
    // OnChange's name ("Library.Function"; empty when none).
    const std::string& OnChangeName() const { return m_onChange; }

private:
    void CallOnChange();
    // Cut to 255 characters by the two methods that set it.
    std::string m_current;
    bool m_caseSens = true;
    std::vector<std::string> m_items;
    std::string m_onChange;
};

// A list that scripts can edit, stored as one text with a line break between elements. The
// changing methods work on that text and then refresh m_count; the callback methods are separate
// calls that the list does not make by itself when it changes.
class CEditorSharedEditableList : public CEditorSharedData {
public:
    explicit CEditorSharedEditableList(const char* name) : CEditorSharedData(ESD_EDIT_LIST, name) {}
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    void SetButtonPick(const char* text);
    const char* GetButtonPick() const { return m_buttonPick.c_str(); }
    // This, the click and the delete call return true when no function is set or when the script
    // gives a non-zero result, so a caller can treat false as a refusal.
    bool CallOnAddElement(const char* text) { return CallWithText(m_onAdd, text); }
    bool CallOnElementClick(const char* text) { return CallWithText(m_onElementClick, text); }
    void CallOnButtonClick();
    bool CallOnDeleteElement(const char* text) { return CallWithText(m_onDelete, text); }
    void CallOnButtonDobleClick();
    int GetSelectedElement() const { return m_selected; }
    bool SetSelectedElement(int index);
    int GetNumberOfElements() const { return m_count; }
    // Replaces the cached count without touching the text. SetSelectedElement tests against this
    // number until the next SetData, or the next add or delete that changes the list, counts
    // again.
    void SetNumberOfElements(int count) { m_count = count; }
    static int CountElements(const char* text);
    const char* GetData() const { return m_text.c_str(); }
    void SetData(const char* text);
    void AddElement(const char* text);
    void DeleteElement(const char* text);
    bool ContainsElement(const char* text) const;
    bool GetElement(int index, std::string* out) const;

private:
    bool CallWithText(const std::string& function, const char* text);
    std::string* Field(const char* name);

    // The elements, separated by line breaks. SetData stores its text as given, so blank lines may
    // be present, but they do not count as elements.
    std::string m_text;
    int m_selected = -1;
    int m_count = 0;
    std::string m_onAdd, m_onButtonClick, m_onDelete, m_onElementClick, m_onButtonDobleClick;
    std::string m_buttonPick;
    // Keeps the last result of the script's "GetElement" for the push to Lua.
    std::string m_got;
};

// A choice among texts that each carry a type. The selection is the text; its type is looked up
// when asked for.
class CEditorSharedDoubleList : public CEditorSharedData {
public:
    // Checked in both places that add a pair, AddElement and SetData.
    enum { CAPACITY = 32000 };
    explicit CEditorSharedDoubleList(const char* name) : CEditorSharedData(ESD_DOUBLE_LIST, name) {}
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    const char* GetData() const { return m_current.c_str(); }
    void SetData(const char* text);
    // The current text stays after this, but it has no data type until a pair with the same text
    // is added again.
    void RemoveAll() { m_pairs.clear(); }
    void SetCaseSensitive(bool on) { m_caseSens = on; }
    bool GetCaseSensitive() const { return m_caseSens; }
    bool AddElement(const char* text);
    // Exact match on the text part, searched from the front; -1 when the text is null, empty or
    // not listed.
    int IndexOf(const char* text) const;
    const char* GetDataType() const;
    int ElementCount() const { return int(m_pairs.size()); }

private:
    // AddElement fills the type from the part before the '&', or with "Unknown" when there is
    // none.
    struct Pair {
        std::string type, text;
    };
    std::string m_current;
    bool m_caseSens = true;
    std::vector<Pair> m_pairs;
};
