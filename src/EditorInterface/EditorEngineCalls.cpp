// The engine calls of the editor host peer.
#include "EditorInterface/EditorEngineCalls.h"

#include "EditorInterface/EditorEngineCaller.h"
#include "EditorInterface/EditorHelperManager.h"
#include "EditorInterface/EditorScriptObjects.h"
#include "EditorInterface/EditorSharedData/EditorSharedTypes.h"
#include "EditorInterface/FXEditorController.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "EditorInterface/EditorServices.h"
#include "EditorInterface/Host/GrassBuilder.h"
#include "EditorInterface/Host/RemoteEditorHost.h"
#include "platform/editorhost/EditorHostChannel.h"
#include "Main/Debug/DebugOutput.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

namespace {

// Carries out the editor host peer's operations, which arrive as a name with text arguments, and
// answers them in text. RunEditorEngineCall tries helper selection and moves first, then the
// property and list operations, then undo and redo, and last a table of operations that mostly
// forward to CEditorEngineCaller. Argument counts are checked before the work, and numbers and
// flags are parsed strictly before they are used. The peer's moves and property edits are entered
// in the clip board's history, so Undo and Redo cover them. The caller kept here lives as long as
// the peer's connection, which lets the callback walk continue from one call to the next.
CEditorEngineCaller* g_caller = nullptr;

// Accepts a decimal number that fills the text to its end: "12" passes, while "", "12x" and "1.5"
// are refused. The value is written only on success.
bool ParseWhole(const std::string& text, int* value) {
    char* end = nullptr;
    // strtol reports an overflow only through errno and does not clear it on success, so an old
    // error must be wiped first.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The explicit range matters where long is wider than int: "2147483648" then parses without an
    // error and is stopped here. Where long has 32 bits, errno catches the same text.
    if (text.empty() || *end || errno || v < -2147483647L - 1 || v > 2147483647L)
        return false;
    *value = int(v);
    return true;
}

bool ParseFlag(const std::string& text, bool* value) {
    // Exactly one character is accepted; "true", "01" and an empty text are refused, and the value
    // then keeps what it had.
    if (text != "0" && text != "1")
        return false;
    *value = text == "1";
    return true;
}

// The farthest a peer's move may take a helper from the origin, per axis.
constexpr double kMostHelperCoordinate = 10000000.0;

bool ParseReal(const std::string& text, float* value) {
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(text.c_str(), &end);
    // strtof also accepts "nan" and "inf", which the finite test refuses; "1e50" is too large for
    // a float and is refused through errno. No number that is not finite gets past this point.
    if (text.empty() || *end || errno || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// Nine significant digits let ParseReal read back exactly the float that was written: 0.1f is sent
// as "0.100000001".
std::string Real(float v) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", double(v));
    return text;
}

// Adds four strings, the name and then x, y and z. Moves and undo steps share it, so the host
// reads a helper's place in one form.
void AnswerPosition(const CEditorHelper* helper, std::vector<std::string>* answer) {
    answer->push_back(helper->GetName());
    for (int i = 0; i < 3; ++i)
        answer->push_back(Real(helper->Pos()[i]));
}

// Undo or Redo, then where the helper it moved (now selected) stands.
bool Step(bool undo, std::vector<std::string>* answer) {
    CEditorClipBoard* clipBoard = CEditorClipBoard::GetInstance();
    if (!clipBoard)
        return false;
    if (undo)
        clipBoard->Undo();
    else
        clipBoard->Redo();
    // The history's cursor is read after the step and comes first in the answer. A cursor of 3
    // gives "3" alone when nothing is selected, otherwise "3", the name and three coordinates.
    answer->push_back(std::to_string(clipBoard->Cursor()));
    // The helper is taken from the selection, not from the history entry, so the position is that
    // of whatever is selected once the step has run.
    const CEditorHelper* selected = CEditorHelperManager::GetInstance()->GetSelectedHelper();
    if (!selected) {
        DebugPrintf("Editor: host %s, nothing selected\n", undo ? "undo" : "redo");
        // Still a success: the host gets the cursor without a position.
        return true;
    }
    AnswerPosition(selected, answer);
    DebugPrintf("Editor: host %s, %s at (%g, %g, %g)\n", undo ? "undo" : "redo", LogText(selected->GetName()).c_str(),
                double(selected->Pos()[0]), double(selected->Pos()[1]), double(selected->Pos()[2]));
    return true;
}

using Args = std::vector<std::string>;
using Answer = std::vector<std::string>;

// Declared ahead because PropertyCall needs it before its definition, which stands with the
// operation table.
std::string Flag(bool b);

// A property's number: most are stored as floats (a colour through a
// 1/255 scale), so six digits.
std::string Number(double v) {
    char text[32];
    // Shorter than Real, for display: 0.1f gives "0.1" here and not "0.100000001".
    std::snprintf(text, sizeof(text), "%.6g", v);
    return text;
}

// The kind of a property's value as the channel carries it: the member the
// panel shows ("Data", "Lines" for an empty line) and its access kind.
char PropertyKind(int type) {
    // The letter decides which Access method is used for both reading and writing, so
    // PropertyValue and SetPropertyValue stay in step by asking here. Enum lists and empty lines
    // travel as integers, slides as floats, colours as vectors, and a type not named here as text.
    switch (type) {
    case ESD_BOOLEAN:
        return 'b';
    case ESD_INTEGER:
    case ESD_ENUM_LIST:
    case ESD_EMPTYLINE:
        return 'i';
    case ESD_FLOAT:
    case ESD_SLIDE:
        return 'f';
    case ESD_VECTOR4D:
    case ESD_COLOR:
        return 'v';
    default:
        return 's';
    }
}

const char* PropertyMember(int type) {
    // An empty line keeps its number under another member name; asking it for "Data" would use the
    // wrong one.
    return type == ESD_EMPTYLINE ? "Lines" : "Data";
}

// The property's value as text; false when it does not answer its member.
// Precise keeps every digit a float property's set can take, so an undo
// gives back the value itself and not the panel's rounding of it.
bool PropertyValue(CEditorSharedData* p, std::string* out, bool precise = false) {
    // A type must get its member name and its kind letter together, since each Access method below
    // is called with this name.
    const char* member = PropertyMember(p->GetType());
    switch (PropertyKind(p->GetType())) {
    case 'b': {
        bool b = false;
        if (!p->AccessBool(member, &b, false))
            return false;
        *out = b ? "1" : "0";
        return true;
    }
    case 'i': {
        int i = 0;
        if (!p->AccessInt(member, &i, false))
            return false;
        *out = std::to_string(i);
        return true;
    }
    case 'f': {
        double d = 0;
        // Access works in doubles, but the precise text is made from the float, the width in which
        // SetPropertyValue parses it again.
        if (!p->AccessFloat(member, &d, false))
            return false;
        *out = precise ? Real(float(d)) : Number(d);
        return true;
    }
    case 'v': {
        double v[4] = {};
        // The four components are joined with single spaces, the form SetPropertyValue splits
        // again: an opaque red reads "1 0 0 1".
        if (!p->AccessVector4(member, &v[0], &v[1], &v[2], &v[3], false))
            return false;
        *out = Number(v[0]) + " " + Number(v[1]) + " " + Number(v[2]) + " " + Number(v[3]);
        return true;
    }
    default: {
        const char* text = nullptr;
        // A property may answer with a null text; it is passed on as an empty string and counts as
        // a success.
        if (!p->AccessString(member, &text, false))
            return false;
        *out = text ? text : "";
        return true;
    }
    }
}

// Writes the property's member from the text; false for a text that is not
// of its kind or a member it does not take.
bool SetPropertyValue(CEditorSharedData* p, const std::string& value) {
    const char* member = PropertyMember(p->GetType());
    switch (PropertyKind(p->GetType())) {
    case 'b': {
        bool b = false;
        // The text is parsed before the property is touched, so a bad one leaves the old value in
        // place. The integer, float and vector kinds keep the same order.
        return ParseFlag(value, &b) && p->AccessBool(member, &b, true);
    }
    case 'i': {
        int i = 0;
        return ParseWhole(value, &i) && p->AccessInt(member, &i, true);
    }
    case 'f': {
        float f = 0;
        double d = 0;
        if (!ParseReal(value, &f))
            return false;
        // The number is parsed as a float and then widened, because AccessFloat takes a double.
        d = f;
        return p->AccessFloat(member, &d, true);
    }
    case 'v': {
        float f[4] = {};
        char* end = nullptr;
        const char* at = value.c_str();
        // Reads four numbers one after another, and strtof skips the blanks in front of each. "1 0
        // 0 1" passes, "1 0 0" fails at the fourth because nothing is consumed, and "1,0,0,1"
        // fails at the first comma.
        for (float& c : f) {
            errno = 0;
            c = std::strtof(at, &end);
            if (end == at || errno || !std::isfinite(c))
                return false;
            at = end;
        }
        // Spaces after the fourth number are allowed; anything else there, such as a fifth number,
        // refuses the whole text.
        while (*at == ' ')
            ++at;
        if (*at)
            return false;
        // Reached only when all four numbers are good, so a vector is not written in part.
        double d[4] = {f[0], f[1], f[2], f[3]};
        return p->AccessVector4(member, &d[0], &d[1], &d[2], &d[3], true);
    }
    default: {
        // The pointer refers to the caller's string and is good only while that string lives
        // unchanged.
        const char* text = value.c_str();
        return p->AccessString(member, &text, true);
    }
    }
}

CEditorSharedData* FindProperty(CEditorHelper* helper, const std::string& name) {
    // Slots can be empty and are skipped. If two properties share a name, the one in the lower
    // slot is found.
    for (CEditorSharedData* p : helper->Shared().properties)
        if (p && name == p->GetName())
            return p;
    return nullptr;
}

// The helper's properties and the host's edits of them, as its panel makes
// them: read all, set one (the helper's change function then runs), and the
// editable list's control callbacks.
bool PropertyCall(const std::string& operation, const Args& args, Answer* answer, std::string* reason) {
    // The argument count of each operation handled here, with the helper's name counted as the
    // first. The lookup also decides whether the operation belongs to this function at all.
    static const std::map<std::string, size_t> kArgs = {
        {"GetHelperProperties", 1}, {"SetHelperProperty", 3},  {"ListAddElement", 3},         {"ListDeleteElement", 3},
        {"ListElementClick", 3},    {"ListButtonClick", 2},    {"ListButtonDoubleClick", 2},
    };
    const auto wanted = kArgs.find(operation);
    // False means only that the name is not one of these; RunEditorEngineCall then goes on to
    // undo, redo and the table.
    if (wanted == kArgs.end())
        return false;
    // From here on the function returns true, since the operation is its own. Success and refusal
    // are told apart by the reason, which holds a text after a refusal and is empty after a
    // success, so the success paths have to clear it.
    if (args.size() != wanted->second) {
        *reason = "bad arguments";
        return true;
    }
    CEditorHelper* helper = CEditorHelperManager::GetInstance()->GetHelperByName(args[0].c_str());
    if (!helper) {
        *reason = "no helper " + args[0];
        return true;
    }
    if (operation == "GetHelperProperties") {
        const CEditorShared& shared = helper->Shared();
        // The slot number is sent along because empty slots are left out: with slots 0 and 2
        // filled, the host sees 0 and 2.
        for (int slot = 0; slot < CEditorShared::MAX_PROPERTIES; ++slot) {
            CEditorSharedData* p = shared.properties[slot];
            std::string value;
            if (!p)
                continue;
            // A property that does not answer its member is still listed, with an empty value, so
            // the host can count on the same number of strings for each.
            if (!PropertyValue(p, &value))
                value.clear();
            // The answer is one flat list with five strings per property: slot, name, type number,
            // kind letter and value. Three properties give 15 strings.
            answer->insert(answer->end(), {std::to_string(slot), p->GetName(), std::to_string(p->GetType()),
                                           std::string(1, PropertyKind(p->GetType())), value});
        }
        reason->clear();
        return true;
    }
    // The operations past this point work on one property, whose name is the second argument.
    CEditorSharedData* p = FindProperty(helper, args[1]);
    if (!p) {
        *reason = "no property " + args[1];
        return true;
    }
    if (operation == "SetHelperProperty") {
        std::string before;
        std::string after;
        // The old value has to be read before the set, which overwrites it. It becomes the text
        // that an undo writes back.
        PropertyValue(p, &before, true);
        // The refusal's reason is already filled in by the call, and no history entry is made for
        // an edit that did not take place.
        if (!SetHelperPropertyText(helper, args[1], args[2], reason))
            return true;
        // Read back from the property instead of reusing the host's text, so the history holds
        // what the property reports after the set.
        PropertyValue(p, &after, true);
        if (CEditorClipBoard* clipBoard = CEditorClipBoard::GetInstance())
            clipBoard->AddPropertyAction(helper, p->GetName(), before, after);
        std::string value;
        // Read once more in the shorter form, which is what the host and the log receive; the
        // longer text stays in the history.
        PropertyValue(p, &value);
        DebugPrintf("Editor: host set %s.%s to %s\n", LogText(helper->GetName()).c_str(), LogText(p->GetName()).c_str(),
                    LogText(value).c_str());
        answer->insert(answer->end(), {"1", value});
        reason->clear();
        return true;
    }
    // The cast below is valid only for an editable list, so a property of another type must be
    // turned away first.
    if (p->GetType() != ESD_EDIT_LIST) {
        *reason = "no list " + args[1];
        return true;
    }
    auto* list = static_cast<CEditorSharedEditableList*>(p);
    // The two button operations carry no element, so their text is empty.
    const char* text = args.size() > 2 ? args[2].c_str() : "";
    bool result = true;
    if (operation == "ListAddElement") {
        // The list's function may refuse the element; an accepted one joins the list.
        result = list->CallOnAddElement(text);
        // An empty text can be accepted by the list's function, but it is not added as an element.
        if (result && *text)
            list->AddElement(text);
    } else if (operation == "ListDeleteElement") {
        // The list's function is asked before the element goes; if it refuses, the list stays as
        // it was and the answer starts with "0".
        result = list->CallOnDeleteElement(text);
        if (result)
            list->DeleteElement(text);
    } else if (operation == "ListElementClick") {
        // A click only runs the list's function and passes its answer on; this branch itself
        // neither adds nor removes an element.
        result = list->CallOnElementClick(text);
    } else if (operation == "ListButtonClick") {
        // The button calls give no result, so the flag in the answer stays "1".
        list->CallOnButtonClick();
    } else {
        // Only ListButtonDoubleClick is left here: the lookup at the top let in no other names,
        // and the rest have been dealt with.
        list->CallOnButtonDobleClick();
    }
    const char* data = nullptr;
    // Read after the operation, so the host gets the list's text as it now stands and need not ask
    // for it again.
    list->AccessString("Data", &data, false);
    DebugPrintf("Editor: host %s on %s.%s, %d elements\n", operation.c_str(), LogText(helper->GetName()).c_str(),
                LogText(p->GetName()).c_str(), list->GetNumberOfElements());
    answer->insert(answer->end(), {Flag(result), data ? data : ""});
    reason->clear();
    return true;
}
// One operation: its argument count and its work (false: bad arguments).
struct Operation {
    // The exact number of arguments. RunEditorEngineCall compares it before the work is run, which
    // is why the functions in the table index their arguments without a check of their own.
    size_t args;
    // False is returned for arguments that do not parse. An engine call that ran and failed is a
    // different case: it returns true and puts a "0" in the answer.
    std::function<bool(CEditorEngineCaller&, const Args&, Answer*)> run;
};

std::string Flag(bool b) {
    return b ? "1" : "0";
}

// Arguments as numbers or flags; false for any that is not one.
bool Wholes(const Args& a, size_t from, size_t count, int* out) {
    // The caller's range must lie within the arguments, which the table's counts ensure. After a
    // failure out may be filled in part and must not be used.
    for (size_t i = 0; i < count; ++i)
        if (!ParseWhole(a[from + i], &out[i]))
            return false;
    return true;
}

const std::map<std::string, Operation>& Operations() {
    using C = CEditorEngineCaller;
    // Built at the first call and kept from then on, so the reference handed out stays valid and
    // lookups do not build the table again. Adding an operation takes an entry with its exact
    // argument count; a name that RunEditorEngineCall handles earlier would not reach this table.
    static const std::map<std::string, Operation> kOps = {
        {"NewCallback", {1, [](C& c, const Args& a, Answer* r) { r->push_back(Flag(c.NewCallback(a[0].c_str()))); return true; }}},
        {"GetCallback", {1, [](C& c, const Args& a, Answer* r) { r->push_back(Flag(c.GetCallback(a[0].c_str()))); return true; }}},
        {"DeleteCallback", {1, [](C& c, const Args& a, Answer* r) { r->push_back(Flag(c.DeleteCallback(a[0].c_str()))); return true; }}},
        {"ResetCallbackIterator", {0, [](C& c, const Args&, Answer*) { c.ResetCallbackIterator(); return true; }}},
        {"NextCallback", {0, [](C& c, const Args&, Answer* r) {
             // The end of the walk is told by an empty answer instead of a flag. The position is
             // kept in the caller, so this depends on the same caller serving successive calls.
             if (CEditorHelperCallbackFunction* f = c.NextCallback())
                 r->push_back(f->Record().GetName());
             return true;
         }}},
        {"GetIntVariable", {1, [](C&, const Args& a, Answer* r) {
             int v = 0;
             const bool ok = C::GetIntVariable(a[0].c_str(), &v);
             r->push_back(Flag(ok));
             // The value follows only after a "1", so a variable holding 42 answers "1", "42" and
             // an unknown one answers "0" alone.
             if (ok)
                 r->push_back(std::to_string(v));
             return true;
         }}},
        {"SetIntVariable", {2, [](C&, const Args& a, Answer* r) {
             int v = 0;
             if (!ParseWhole(a[1], &v))
                 return false;
             r->push_back(Flag(C::SetIntVariable(a[0].c_str(), v)));
             return true;
         }}},
        {"CallMainWindowKeyCall", {1, [](C& c, const Args& a, Answer*) { c.CallMainWindowKeyCall(a[0].c_str()); return true; }}},
        {"RunScriptFunction", {1, [](C& c, const Args& a, Answer* r) { r->push_back(Flag(c.RunScriptFunction(a[0].c_str()))); return true; }}},
        {"SetSectorLayerState", {5, [](C& c, const Args& a, Answer*) {
             bool v = false, s = false;
             // Both flags are parsed before the call, so one bad flag leaves the layer untouched.
             if (!ParseFlag(a[3], &v) || !ParseFlag(a[4], &s))
                 return false;
             c.SetSectorLayerState(a[0].c_str(), a[1].c_str(), a[2].c_str(), v, s);
             return true;
         }}},
        {"SetPresetSectorLayer", {5, [](C& c, const Args& a, Answer*) {
             bool v = false, s = false;
             // As above, neither flag takes effect unless both are valid.
             if (!ParseFlag(a[3], &v) || !ParseFlag(a[4], &s))
                 return false;
             c.SetPresetSectorLayer(a[0].c_str(), a[1].c_str(), a[2].c_str(), v, s);
             return true;
         }}},
        {"SelectSectorPreset", {1, [](C& c, const Args& a, Answer*) { c.SelectSectorPreset(a[0].c_str()); return true; }}},
        {"DeleteSectorPreset", {1, [](C& c, const Args& a, Answer*) { c.DeleteSectorPreset(a[0].c_str()); return true; }}},
        {"SaveSectorPresets", {0, [](C& c, const Args&, Answer* r) { r->push_back(Flag(c.SaveSectorPresets())); return true; }}},
        {"ResetSectorPresets", {0, [](C& c, const Args&, Answer* r) { r->push_back(Flag(c.ResetSectorPresets())); return true; }}},
        {"PruneSectorPresets", {0, [](C& c, const Args&, Answer*) { c.PruneSectorPresets(); return true; }}},
        {"QuerySectorPresetHelpers", {0, [](C& c, const Args&, Answer* r) { r->push_back(std::to_string(c.QuerySectorPresetHelpers())); return true; }}},
        {"ListShaderTypes", {0, [](C& c, const Args&, Answer*) { c.ListShaderTypes(); return true; }}},
        {"ListMaterials", {1, [](C& c, const Args& a, Answer*) {
             int t = 0;
             if (!ParseWhole(a[0], &t))
                 return false;
             c.ListMaterials(t);
             return true;
         }}},
        {"GetSectorLayerValue", {2, [](C& c, const Args& a, Answer* r) { r->push_back(Real(c.GetSectorLayerValue(a[0].c_str(), a[1].c_str()))); return true; }}},
        {"SetWorldQueryPass", {1, [](C& c, const Args& a, Answer*) {
             bool on = false;
             if (!ParseFlag(a[0], &on))
                 return false;
             c.SetWorldQueryPass(on);
             return true;
         }}},
        {"ApplyCurrentSectorPreset", {0, [](C& c, const Args&, Answer*) { c.ApplyCurrentSectorPreset(); return true; }}},
        {"OpenFileDialog", {2, [](C& c, const Args& a, Answer* r) {
             std::string path;
             // The flag must be made first, since this call also fills the path. A cancelled
             // dialog answers "0" and an empty string, so there are two strings either way.
             r->push_back(Flag(c.OpenFileDialog(a[0].c_str(), &path, a[1].c_str())));
             r->push_back(path);
             return true;
         }}},
        {"SaveFileDialog", {2, [](C& c, const Args& a, Answer* r) {
             std::string path;
             // Same form of answer as the open dialog: the flag, then the chosen path or empty
             // text.
             r->push_back(Flag(c.SaveFileDialog(a[0].c_str(), &path, a[1].c_str())));
             r->push_back(path);
             return true;
         }}},
        {"GetShaderPresetCount", {1, [](C& c, const Args& a, Answer* r) {
             int n[1];
             if (!Wholes(a, 0, 1, n))
                 return false;
             r->push_back(std::to_string(c.GetShaderPresetCount(n[0])));
             return true;
         }}},
        {"GetShaderPresetName", {2, [](C& c, const Args& a, Answer* r) {
             int n[2];
             if (!Wholes(a, 0, 2, n))
                 return false;
             r->push_back(c.GetShaderPresetName(n[0], n[1]));
             return true;
         }}},
        {"GetShaderPresetParamCount", {2, [](C& c, const Args& a, Answer* r) {
             int n[2];
             // Type and preset are both indices from 0. Only their form is checked here; the range
             // is left to the preset code.
             if (!Wholes(a, 0, 2, n))
                 return false;
             r->push_back(std::to_string(c.GetShaderPresetParamCount(n[0], n[1])));
             return true;
         }}},
        {"GetShaderPresetParamName", {3, [](C& c, const Args& a, Answer* r) {
             int n[3];
             if (!Wholes(a, 0, 3, n))
                 return false;
             r->push_back(c.GetShaderPresetParamName(n[0], n[1], n[2]));
             return true;
         }}},
        {"GetShaderPresetChoiceCount", {3, [](C& c, const Args& a, Answer* r) {
             int n[3];
             if (!Wholes(a, 0, 3, n))
                 return false;
             r->push_back(std::to_string(c.GetShaderPresetChoiceCount(n[0], n[1], n[2])));
             return true;
         }}},
        {"GetShaderPresetChoiceText", {4, [](C& c, const Args& a, Answer* r) {
             int n[4];
             // In order: type, preset, parameter and the value whose text is wanted.
             if (!Wholes(a, 0, 4, n))
                 return false;
             r->push_back(c.GetShaderPresetChoiceText(n[0], n[1], n[2], n[3]));
             return true;
         }}},
        {"SaveShaderPreset", {2, [](C& c, const Args& a, Answer* r) {
             int n[2];
             if (!Wholes(a, 0, 2, n))
                 return false;
             // A "0" here means that the save itself failed; bad numbers have already been refused
             // above.
             r->push_back(Flag(c.SaveShaderPreset(n[0], n[1])));
             return true;
         }}},
        {"ReloadShaderPreset", {2, [](C& c, const Args& a, Answer* r) {
             int n[2];
             if (!Wholes(a, 0, 2, n))
                 return false;
             r->push_back(Flag(c.ReloadShaderPreset(n[0], n[1])));
             return true;
         }}},
        {"SetEnvironmentFloat", {3, [](C& c, const Args& a, Answer*) {
             float v = 0;
             if (!ParseReal(a[2], &v))
                 return false;
             c.SetEnvironmentFloat(a[0].c_str(), a[1].c_str(), v);
             return true;
         }}},
        {"SetEnvironmentInt", {3, [](C& c, const Args& a, Answer*) {
             int v = 0;
             if (!ParseWhole(a[2], &v))
                 return false;
             c.SetEnvironmentInt(a[0].c_str(), a[1].c_str(), v);
             return true;
         }}},
        {"SetEnvironmentBool", {3, [](C& c, const Args& a, Answer*) {
             bool v = false;
             if (!ParseFlag(a[2], &v))
                 return false;
             c.SetEnvironmentBool(a[0].c_str(), a[1].c_str(), v);
             return true;
         }}},
        {"SetEnvironmentColor", {6, [](C& c, const Args& a, Answer*) {
             float v[4];
             // The colour's four components are arguments 2 to 5, after the preset and property
             // names. All are parsed before the preset is changed.
             for (int i = 0; i < 4; ++i)
                 if (!ParseReal(a[size_t(i) + 2], &v[i]))
                     return false;
             c.SetEnvironmentColor(a[0].c_str(), a[1].c_str(), v[0], v[1], v[2], v[3]);
             return true;
         }}},
        {"SetEnvironmentSynch", {3, [](C& c, const Args& a, Answer*) {
             bool v = false;
             if (!ParseFlag(a[2], &v))
                 return false;
             c.SetEnvironmentSynch(a[0].c_str(), a[1].c_str(), v);
             return true;
         }}},
        {"GetEnvironmentPropertyCount", {1, [](C& c, const Args& a, Answer* r) { r->push_back(std::to_string(c.GetEnvironmentPropertyCount(a[0].c_str()))); return true; }}},
        {"GetEnvironmentPropertyInfo", {1, [](C& c, const Args& a, Answer* r) {
             int n = 0;
             std::string name, kind;
             if (!ParseWhole(a[0], &n))
                 return false;
             const bool ok = c.GetEnvironmentPropertyInfo(n, &name, &kind);
             r->push_back(Flag(ok));
             // Name and kind follow only after a "1". This lets a host step the position up from 0
             // and stop at the first "0".
             if (ok) {
                 r->push_back(name);
                 r->push_back(kind);
             }
             return true;
         }}},
        {"GetEnvironmentValue", {2, [](C& c, const Args& a, Answer* r) {
             std::string value;
             bool overridden = false;
             const bool ok = c.GetEnvironmentValue(a[0].c_str(), a[1].c_str(), &value, &overridden);
             r->push_back(Flag(ok));
             // On success there are three strings: "1", the value as text, and whether the preset
             // sets the property itself.
             if (ok) {
                 r->push_back(value);
                 r->push_back(Flag(overridden));
             }
             return true;
         }}},
        {"SaveEnvironmentPresets", {0, [](C& c, const Args&, Answer* r) { r->push_back(Flag(c.SaveEnvironmentPresets())); return true; }}},
        {"DeleteEnvironmentPreset", {1, [](C& c, const Args& a, Answer*) { c.DeleteEnvironmentPreset(a[0].c_str()); return true; }}},
        {"NewEnvironmentPreset", {1, [](C& c, const Args& a, Answer* r) { r->push_back(Flag(c.NewEnvironmentPresetFromCamera(a[0].c_str()))); return true; }}},
        {"SetEnvironmentInterpolation", {1, [](C& c, const Args& a, Answer*) {
             bool on = false;
             if (!ParseFlag(a[0], &on))
                 return false;
             c.SetEnvironmentInterpolation(on);
             return true;
         }}},
        {"SetEnvironmentDebugDisplay", {1, [](C& c, const Args& a, Answer*) {
             bool on = false;
             if (!ParseFlag(a[0], &on))
                 return false;
             c.SetEnvironmentDebugDisplay(on);
             return true;
         }}},
        {"AnnounceEnvironmentPresets", {0, [](C& c, const Args&, Answer* r) {
             // The answer carries only the count; the names go to the host one by one through its
             // own interface during the call.
             r->push_back(std::to_string(c.AnnounceEnvironmentPresets()));
             return true;
         }}},
        {"CopyEnvironmentPreset", {2, [](C& c, const Args& a, Answer*) { c.CopyEnvironmentPreset(a[0].c_str(), a[1].c_str()); return true; }}},
        {"PruneEnvironmentPresets", {0, [](C& c, const Args&, Answer*) { c.PruneEnvironmentPresets(); return true; }}},
        {"SwitchEnvironmentPreset", {2, [](C& c, const Args& a, Answer*) {
             float blend = 0;
             // The blend is a real number in text form, parsed before the switch, so a bad one
             // leaves the current preset showing.
             if (!ParseReal(a[1], &blend))
                 return false;
             c.SwitchEnvironmentPreset(a[0].c_str(), blend);
             return true;
         }}},
        {"LoadFXFile", {1, [](C& c, const Args& a, Answer* r) {
             // A failed load is noted in the log and answered with "0"; the operation itself still
             // counts as carried out.
             const bool ok = c.LoadFXFile(a[0].c_str());
             DebugPrintf("Editor: host loaded the effect %s%s\n", LogText(a[0]).c_str(), ok ? "" : " (failed)");
             r->push_back(Flag(ok));
             return true;
         }}},
        // The grass painter's tool window, which the host opens and closes:
        // while it is open the editor camera paints and the editor view rests.
        {"ShowGrassBuilderWindow", {0, [](C& c, const Args&, Answer* r) {
             IGrassBuilder* grass = c.GetGrassBuilder();
             if (grass)
                 grass->ShowWindow();
             // The window's state is read back after the request, so the answer tells whether it
             // really is open, and a missing painter gives "0".
             const bool open = grass && grass->IsWindowOpen();
             DebugPrintf("Editor: host %s the grass painter\n", open ? "opened" : "has no");
             r->push_back(Flag(open));
             return true;
         }}},
        {"CloseGrassBuilderWindow", {0, [](C& c, const Args&, Answer* r) {
             // HasGrassBuilder is asked first, and the getter is called only if there is a
             // painter. With none, the operation still succeeds and answers "0".
             IGrassBuilder* grass = HasGrassBuilder() ? c.GetGrassBuilder() : nullptr;
             if (grass)
                 grass->CloseWindow();
             DebugPrintf("Editor: host closed the grass painter\n");
             // The flag tells whether the window is still open, so "0" is the normal answer to a
             // close.
             r->push_back(Flag(grass && grass->IsWindowOpen()));
             return true;
         }}},
        // The particle-effect editor's operations, on its one system.
        {"NewSystem", {0, [](C& c, const Args&, Answer* r) { r->push_back(Flag(c.GetFXEditorController()->NewSystem())); return true; }}},
        {"ReleaseSystem", {0, [](C& c, const Args&, Answer*) { c.GetFXEditorController()->ReleaseSystem(); return true; }}},
        {"Restart", {0, [](C& c, const Args&, Answer*) { c.GetFXEditorController()->Restart(); return true; }}},
        {"SetEnabled", {1, [](C& c, const Args& a, Answer*) {
             bool on = false;
             if (!ParseFlag(a[0], &on))
                 return false;
             c.GetFXEditorController()->SetEnabled(on);
             return true;
         }}},
        {"GetBatchCount", {0, [](C& c, const Args&, Answer* r) { r->push_back(std::to_string(c.GetFXEditorController()->GetBatchCount())); return true; }}},
        {"AddBatch", {0, [](C& c, const Args&, Answer* r) {
             CFXEditorController* fx = c.GetFXEditorController();
             r->push_back(Flag(fx->AddBatch() != nullptr));
             // Counted after the batch was added: with two batches present, a successful add
             // answers "1" and the new index "2".
             r->push_back(std::to_string(fx->GetBatchCount() - 1));
             return true;
         }}},
        {"RemoveBatch", {1, [](C& c, const Args& a, Answer* r) {
             int n = 0;
             if (!ParseWhole(a[0], &n))
                 return false;
             CFXEditorController* fx = c.GetFXEditorController();
             // The peer knows batches by index only, so the index is turned into the batch here,
             // at the time of the call. The renderer and emitter operations do the same.
             r->push_back(Flag(fx->RemoveBatch(fx->GetBatch(n))));
             return true;
         }}},
        {"SetBatchRenderer", {2, [](C& c, const Args& a, Answer* r) {
             int n[2];
             if (!Wholes(a, 0, 2, n))
                 return false;
             CFXEditorController* fx = c.GetFXEditorController();
             r->push_back(Flag(fx->SetBatchRenderer(fx->GetBatch(n[0]), n[1])));
             return true;
         }}},
        {"AddBatchEmitter", {2, [](C& c, const Args& a, Answer* r) {
             int n[2];
             if (!Wholes(a, 0, 2, n))
                 return false;
             CFXEditorController* fx = c.GetFXEditorController();
             // The first number picks the batch and the second is handed on as the emitter's
             // number.
             r->push_back(Flag(fx->AddBatchEmitter(fx->GetBatch(n[0]), n[1])));
             return true;
         }}},
        {"ChangeBatchPart", {3, [](C& c, const Args& a, Answer* r) {
             r->push_back(Flag(c.GetFXEditorController()->ChangeBatchPart(a[0].c_str(), a[1].c_str(), a[2].c_str())));
             return true;
         }}},
        {"SetWireframe", {1, [](C& c, const Args& a, Answer*) {
             bool on = false;
             if (!ParseFlag(a[0], &on))
                 return false;
             c.GetFXEditorController()->SetWireframe(on);
             return true;
         }}},
        {"SetDebugDraw", {1, [](C& c, const Args& a, Answer*) {
             bool on = false;
             if (!ParseFlag(a[0], &on))
                 return false;
             c.GetFXEditorController()->SetDebugDraw(on);
             return true;
         }}},
        {"Save", {1, [](C& c, const Args& a, Answer* r) {
             // The result is kept so that the log line and the answer tell the same outcome.
             const bool ok = c.GetFXEditorController()->Save(a[0].c_str());
             DebugPrintf("Editor: host saved the effect %s%s\n", LogText(a[0]).c_str(), ok ? "" : " (failed)");
             r->push_back(Flag(ok));
             return true;
         }}},
        {"LoadFromEffect", {2, [](C& c, const Args& a, Answer* r) {
             r->push_back(Flag(c.GetFXEditorController()->LoadFromEffect(a[0].c_str(), a[1].c_str())));
             return true;
         }}},
    };
    return kOps;
}

} // namespace

// Sets one property from text and reports the change to the helper. It makes no history entry
// itself; PropertyCall adds one from the values before and after. On false the reason is filled
// and the change function is not called; on true the reason is cleared, which PropertyCall relies
// on as its sign of success.
bool SetHelperPropertyText(CEditorHelper* helper, const std::string& name, const std::string& value,
                           std::string* reason) {
    // A null helper is treated like one without the property, so both end in the same refusal.
    CEditorSharedData* p = helper ? FindProperty(helper, name) : nullptr;
    if (!p) {
        *reason = "no property " + name;
        return false;
    }
    // A button's text is script its click runs: never from the peer.
    if (p->GetType() == ESD_BUTTON) {
        *reason = "read only " + name;
        return false;
    }
    // Covers a text that does not parse as well as a member the property does not accept; the host
    // gets the same reason for both.
    if (!SetPropertyValue(p, value)) {
        *reason = "bad arguments";
        return false;
    }
    // As an edit in the panel: the helper hears of it at the frame's script step.
    helper->Shared().CallOnChange();
    reason->clear();
    return true;
}

CEditorEngineCaller* GetEditorEngineCaller() {
    // Null while no peer is connected, so users of the pointer have to test it.
    return g_caller;
}

void OnEditorHostPeer(bool connected) {
    // Deleted on a connection too: a new peer gets a fresh caller, whose callback walk has not
    // begun, instead of continuing the previous peer's. Deleting a null pointer does nothing.
    delete g_caller;
    g_caller = connected ? new CEditorEngineCaller : nullptr;
}

// The groups are tried in a fixed order, and the first that knows the name handles it. The return
// value tells whether the call was carried out, while a "0" inside the answer reports an engine
// call that ran and did not succeed.
bool RunEditorEngineCall(const std::string& operation, const std::vector<std::string>& args,
                         std::vector<std::string>* answer, std::string* reason) {
    // The caller's list may hold an earlier answer, and the code below only appends to it.
    answer->clear();
    CEditorHelperManager* manager = CEditorHelperManager::GetInstance();
    if (operation == "SelectHelper" || operation == "MoveHelper") {
        // Selecting takes the helper's name alone; moving takes the name and a distance for each
        // of the three axes.
        const size_t wanted = operation == "SelectHelper" ? 1 : 4;
        if (args.size() != wanted) {
            *reason = "bad arguments";
            return false;
        }
        CEditorHelper* helper = manager->GetHelperByName(args[0].c_str());
        if (!helper) {
            *reason = "no helper " + args[0];
            return false;
        }
        if (operation == "SelectHelper") {
            CEditorEngineCaller local;
            const bool selected = (g_caller ? g_caller : &local)->SelectHelper(args[0].c_str());
            DebugPrintf("Editor: host selected %s%s\n", LogText(helper->GetName()).c_str(),
                        selected ? "" : " (refused)");
            // A selection the manager declines is still a call that was carried out, so the
            // refusal is told by "0" and not by a false return.
            answer->push_back(selected ? "1" : "0");
            return true;
        }
        float d[3];
        for (int i = 0; i < 3; ++i) {
            // All three distances are parsed before the helper is touched, so a bad third number
            // does not leave it moved along two axes.
            if (!ParseReal(args[size_t(i) + 1], &d[i])) {
                *reason = "bad arguments";
                return false;
            }
        }
        // A helper stays inside the world: the view's tags and gizmo measure it.
        for (int i = 0; i < 3; ++i) {
            // The limit applies to the resulting position, not to the distance: from x = 9999990 a
            // move of 20 would reach 10000010 and is refused, while a move of 10 is allowed. The
            // sum is made in doubles, so it cannot overflow, and the negated comparison would
            // refuse a position that is not a number as well.
            if (!(std::fabs(double(helper->Pos()[i]) + double(d[i])) <= kMostHelperCoordinate)) {
                *reason = "position out of the world";
                return false;
            }
        }
        // As a gizmo drag: the start kept, the move made, then recorded.
        for (int i = 0; i < 3; ++i)
            helper->OldPos[i] = helper->Pos()[i];
        helper->MovePos(d);
        if (CEditorClipBoard* clipBoard = CEditorClipBoard::GetInstance())
            clipBoard->AddAction(CEditorClipBoard::ACTION_MOVE, helper, V3D(d[0], d[1], d[2]));
        // Read from the helper after the move, so the host learns where it stands instead of
        // adding up distances itself.
        AnswerPosition(helper, answer);
        DebugPrintf("Editor: host moved %s to (%g, %g, %g)\n", LogText(helper->GetName()).c_str(),
                    double(helper->Pos()[0]), double(helper->Pos()[1]), double(helper->Pos()[2]));
        return true;
    }
    // True means that the name was a property operation, whether it worked or not; the reason
    // decides which.
    if (PropertyCall(operation, args, answer, reason)) {
        if (reason->empty())
            return true;
        // A refused call gives no answer, only its reason, so anything gathered so far is dropped.
        answer->clear();
        return false;
    }
    if (operation == "Undo" || operation == "Redo") {
        // A step takes no arguments; the history's cursor alone decides which entry is run.
        if (!args.empty()) {
            *reason = "bad arguments";
            return false;
        }
        return Step(operation == "Undo", answer);
    }
    // Tried last, so the names handled above take precedence over an entry of the same name.
    const auto& ops = Operations();
    const auto found = ops.find(operation);
    if (found != ops.end()) {
        // The count must match exactly, because the table's functions read their arguments by
        // position.
        if (args.size() != found->second.args) {
            *reason = "bad arguments";
            return false;
        }
        CEditorEngineCaller local;
        if (!found->second.run(g_caller ? *g_caller : local, args, answer)) {
            // The function may have added to the answer before it met a bad argument, so the list
            // is emptied to leave only the reason.
            answer->clear();
            *reason = "bad arguments";
            return false;
        }
        return true;
    }
    *reason = "unknown operation";
    return false;
}

// Registers both hooks: one receives the peer's operations, the other hears of its coming and
// going and makes or deletes the caller. Without the second, GetEditorEngineCaller would stay null
// and no caller would be kept between calls.
void InstallEditorEngineCalls() {
    SetEditorEngineCalls(RunEditorEngineCall);
    SetEditorHostPeerHook(OnEditorHostPeer);
}
