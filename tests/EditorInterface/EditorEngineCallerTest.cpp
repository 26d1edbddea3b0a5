// The engine's calls for the editor host: callbacks newest first, integer
// settings only, script functions by name, sector presets, shader types,
// the file dialogs, the testers released with the caller, and the peer's
// lines by operation name.
#include "EditorHelperFixture.h"

#include "EditorInterface/EditorEngineCaller.h"
#include "EditorInterface/EditorEngineCalls.h"
#include "EditorInterface/EditorInterface.h"
#include "EditorInterface/EditorSharedData/EditorSharedTypes.h"
#include "EditorInterface/Testers/EditorAnimTester.h"
#include "Entities/Camera/SectorPresets.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "platform/window/FileDialog.h"
#include "platform/window/SystemInfo.h"

namespace {

// Calls the engine side of the editor interface in two ways: directly on a caller object, and by
// operation name through RunEditorEngineCall, as the host's peer does. The named calls need
// OnEditorHostPeer(true) or an earlier setup to supply an engine caller, and they answer with a
// list of strings or a reason for refusing. The recording host keeps what the engine tells it.
// Clipboard, helpers and settings are shared between the steps of a test, so the rows of the case
// tables depend on their order.
class EditorEngineCallerTest : public EditorHelperFixture {
protected:
    void SetUp() override {
        EditorHelperFixture::SetUp();
        // Whatever interface state is left over is released first, and the recording host is
        // installed after that.
        ReleaseEditorInterface();
        SetEditorHost(&host);
    }
    void TearDown() override {
        // The interface is released while the host member still exists, and before the base
        // fixture takes its own objects down.
        ReleaseEditorInterface();
        EditorHelperFixture::TearDown();
    }
    // Declared before the caller and therefore destroyed after it, so the host outlives the
    // caller.
    RecordingHost host;
    CEditorEngineCaller caller;
};

} // namespace

TEST_F(EditorEngineCallerTest, CallbacksComeNewestFirstUntilNone) {
    for (const char* name : {"A", "B", "C"})
        ASSERT_NE(caller.NewCallback(name), nullptr);
    std::string order;
    caller.ResetCallbackIterator();
    while (CEditorHelperCallbackFunction* f = caller.NextCallback())
        order += f->Record().GetName();
    EXPECT_EQ(order, "CBA");
    // The end of the walk is a lasting state: another call does not start again at "C".
    EXPECT_EQ(caller.NextCallback(), nullptr) << "stays at none until a reset";
    // Deleting the callback under the cursor moves the cursor on, never onto freed memory.
    caller.ResetCallbackIterator();
    // The cursor has just handed out "C", the newest. After its deletion the walk goes on with "B"
    // and "A".
    ASSERT_NE(caller.NextCallback(), nullptr);
    EXPECT_TRUE(caller.DeleteCallback("C"));
    order.clear();
    while (CEditorHelperCallbackFunction* f = caller.NextCallback())
        order += f->Record().GetName();
    EXPECT_EQ(order, "BA");
    EXPECT_EQ(caller.GetCallback("C"), nullptr);
}

TEST_F(EditorEngineCallerTest, OnlyIntegerSettingsAreReadOrWritten) {
    int v = -1;
    ASSERT_TRUE(CEditorEngineCaller::SetIntVariable("ManipulatorScale", 1));
    EXPECT_TRUE(CEditorEngineCaller::GetIntVariable("ManipulatorScale", &v));
    EXPECT_EQ(v, 1);
    // The value is set back to -1 so that the check after the refused reads can prove none of them
    // wrote to it.
    v = -1;
    // A real number is refused and not rounded, for reading and for writing alike.
    EXPECT_FALSE(CEditorEngineCaller::GetIntVariable("MaxDistanceToShowTag", &v)) << "a real number";
    EXPECT_FALSE(CEditorEngineCaller::SetIntVariable("MaxDistanceToShowTag", 3));
    EXPECT_FALSE(CEditorEngineCaller::GetIntVariable("NoSuchSetting", &v));
    EXPECT_EQ(v, -1);
    cGvar* scale = FindGvar("ManipulatorScale");
    // The read-only flag makes the write fail although the type fits. It must be cleared before
    // the last write, which puts the setting back to 0.
    ASSERT_TRUE(scale->SetFlag(GV_READONLY, true));
    EXPECT_FALSE(CEditorEngineCaller::SetIntVariable("ManipulatorScale", 0));
    scale->SetFlag(GV_READONLY, false);
    CEditorEngineCaller::SetIntVariable("ManipulatorScale", 0);
}

TEST_F(EditorEngineCallerTest, ScriptFunctionsAreCalledByNameNeverRunAsSource) {
    ASSERT_EQ(m.Run("Lib = {} function Lib.f() called = 'f' end "
                    "function Lib.key(text) keyed = text end"),
              "");
    EXPECT_TRUE(caller.RunScriptFunction("Lib.f"));
    EXPECT_EQ(m.Eval("called"), "f");
    // Run as source, this text would change "called" to "source"; it is looked up as a function
    // name instead, and none has it.
    EXPECT_FALSE(caller.RunScriptFunction("called = 'source'"));
    EXPECT_FALSE(caller.RunScriptFunction(""));
    EXPECT_EQ(m.Eval("called"), "f");
    // The key call goes to the function MainWindowKeyCall names, with the text as its argument.
    caller.CallMainWindowKeyCall("F5");
    // While the setting names no function the key call does nothing, so the variable was never
    // assigned.
    EXPECT_EQ(m.Eval("tostring(keyed)"), "nil");
    // The cast is unchecked and relies on this setting being of the script-valued kind.
    auto* key = static_cast<cPyGvar*>(FindGvar("MainWindowKeyCall"));
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->SetValue("Lib.key"));
    caller.CallMainWindowKeyCall("F5");
    EXPECT_EQ(m.Eval("keyed"), "F5");
    // Settings outlive the test, so the function name is taken out again.
    key->SetValue("");
}

TEST_F(EditorEngineCallerTest, SectorPresetsAreMadeCurrentAndThePruneKeepsDefault) {
    CSectorPresetManager* presets = GetSectorPresetManager();
    // "Night" does not exist yet; the call creates it and makes it the applied preset.
    caller.SetPresetSectorLayer("Night", "Hall", "Torches", false, true);
    ASSERT_NE(presets->FindPreset("Night"), nullptr);
    EXPECT_STREQ(presets->appliedName, "Night");
    // Pruning drops even the applied preset, and "default" is then applied in its place.
    caller.PruneSectorPresets();
    EXPECT_EQ(presets->FindPreset("Night"), nullptr);
    EXPECT_NE(presets->FindPreset("default"), nullptr);
    EXPECT_STREQ(presets->appliedName, "default");
    // The manager is shared, so it is deleted here to keep these presets out of later tests.
    DeleteSectorPresetManager();
}

TEST_F(EditorEngineCallerTest, ShaderTypesAreListedAndTheDialogsAnswerWithTheirPath) {
    caller.ListShaderTypes();
    // The host hears one call for a shader type, 16 in all, and nothing else.
    ASSERT_EQ(host.calls.size(), 16u);
    for (const std::string& c : host.calls)
        EXPECT_EQ(c.rfind("AddShaderTypeName(", 0), 0u) << c;

    // A preset that cannot be saved or reloaded says so.
    std::string log;
    // The lambda captures nothing so that it can be passed as a plain function; the log reaches it
    // through the user pointer.
    SetDebugSink([](DebugChannel, const char* text, void* user) { *static_cast<std::string*>(user) += text; }, &log);
    EXPECT_FALSE(caller.SaveShaderPreset(0, 999));
    EXPECT_FALSE(caller.ReloadShaderPreset(0, 999));
    // The sink holds the address of a local string and has to be removed before that string goes
    // out of scope.
    SetDebugSink(nullptr, nullptr);
    EXPECT_NE(log.find("Material Shader Preset can't be saved. (Path: ) (File: ) (Preset: )\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Material Shader Preset can't be reloaded."), std::string::npos) << log;

    FileDialogResetState();
    std::string path = "old";
    // One queued path answers one dialog. The second dialog below finds the queue empty, which
    // counts as cancelled.
    FileDialogQueuePath("FX/Fire/Fire.ps.xml");
    EXPECT_TRUE(caller.OpenFileDialog("Open effect", &path, "FX"));
    EXPECT_EQ(path, "FX/Fire/Fire.ps.xml");
    // The given folder is joined to the working folder; an empty one leaves the working folder
    // without a trailing slash, as the save dialog shows.
    EXPECT_EQ(FileDialogLastRequest().folder, GetWorkingFolder() + "/FX");
    EXPECT_EQ(FileDialogLastRequest().title, "Open effect");
    EXPECT_TRUE(FileDialogLastRequest().filter.empty());
    // Cancelled: false, and the path is emptied.
    EXPECT_FALSE(caller.SaveFileDialog("Save effect", &path, ""));
    EXPECT_EQ(path, "");
    EXPECT_EQ(FileDialogLastRequest().folder, GetWorkingFolder());
    EXPECT_TRUE(FileDialogLastRequest().save);
    // The queue and the last request are shared state, so they are reset at both ends of this
    // part.
    FileDialogResetState();
}

TEST_F(EditorEngineCallerTest, TheCallerReleasesTheTestersAndThePeersLinesReachIt) {
    {
        // The inner scope ends the caller's life, and its destructor is what releases the tester.
        // Peek afterwards looks without creating a new one.
        CEditorEngineCaller held;
        ASSERT_NE(held.GetAnimTester(), nullptr);
    }
    EXPECT_EQ(CEditorAnimTester::Peek(), nullptr);

    struct Case {
        std::string operation;
        std::vector<std::string> args;
        bool handled;
        std::vector<std::string> answer;
        const char* reason;
    };
    // A refusal and a negative answer differ: text where a number belongs is not handled and gives
    // a reason, while reading a real-valued setting is handled and answers "0". The rows share one
    // engine caller, so "X" can be walked to after it was made.
    const Case cases[] = {
        {"SetIntVariable", {"ManipulatorLink", "1"}, true, {"1"}, ""},
        {"GetIntVariable", {"ManipulatorLink"}, true, {"1", "1"}, ""},
        {"SetIntVariable", {"ManipulatorLink", "one"}, false, {}, "bad arguments"},
        {"SetIntVariable", {"ManipulatorLink"}, false, {}, "bad arguments"},
        {"SetIntVariable", {"ManipulatorLink", "0"}, true, {"1"}, ""},
        {"GetIntVariable", {"MaxDistanceToShowTag"}, true, {"0"}, ""},
        {"NewCallback", {"X"}, true, {"1"}, ""},
        {"NextCallback", {}, true, {"X"}, ""},
        {"SaveFileDialog", {"Save", ""}, true, {"0", ""}, ""},
        {"Save", {""}, true, {"0"}, ""},
        {"NoSuchOperation", {}, false, {}, "unknown operation"},
    };
    // The peer's arrival creates the engine caller that the named operations run on, and its
    // departure removes it.
    OnEditorHostPeer(true);
    ASSERT_NE(GetEditorEngineCaller(), nullptr);
    for (const Case& c : cases) {
        std::vector<std::string> answer;
        std::string reason;
        EXPECT_EQ(RunEditorEngineCall(c.operation, c.args, &answer, &reason), c.handled) << c.operation;
        EXPECT_EQ(answer, c.answer) << c.operation;
        // The reason is compared for refused calls; a handled one is judged by its answer.
        if (!c.handled) {
            EXPECT_EQ(reason, c.reason) << c.operation;
        }
    }
    OnEditorHostPeer(false);
    EXPECT_EQ(GetEditorEngineCaller(), nullptr);
}

// The host's property calls over every kind of value, their refusals, and the
// editable list's add and delete through the list's own function.
TEST_F(EditorEngineCallerTest, TheHostReadsAndSetsAHelpersPropertiesByKind) {
    CEditorHelper* h = Make("Lamp");
    ASSERT_NE(h, nullptr);
    struct Slot {
        int type;
        const char* name;
    };
    const Slot slots[] = {{ESD_BOOLEAN, "Lit"}, {ESD_INTEGER, "Count"},  {ESD_FLOAT, "Radius"},
                          {ESD_STRING, "Label"}, {ESD_COLOR, "Colour"}, {ESD_EDIT_LIST, "Notes"},
                          {ESD_BUTTON, "Go"},    {ESD_EMPTYLINE, "Gap"}};
    // The slot index is also the position that GetHelperProperties reports first for a property.
    for (int i = 0; i < int(sizeof(slots) / sizeof(slots[0])); ++i)
        ASSERT_TRUE(h->SetEditorHelperDataType(i, slots[i].type, slots[i].name)) << slots[i].name;
    // The function notes what it was asked and refuses "no" by returning 0; the note is written in
    // either case.
    ASSERT_EQ(m.Run("T = {} function T.NoteAdded(helper, text) notes = notes .. helper.Text .. ':' .. text .. ' ' "
                    "return text ~= 'no' and 1 or 0 end"),
              "");
    // One function is used for adding and deleting, so a deleted element leaves the same kind of
    // note as an added one.
    ASSERT_EQ(m.Run("M:GetHelperByName('Lamp'):GetData('Notes').OnAddElement = 'T.NoteAdded' "
                    "M:GetHelperByName('Lamp'):GetData('Notes').OnDeleteElement = 'T.NoteAdded'"),
              "");
    struct Case {
        std::string operation;
        std::vector<std::string> args;
        std::vector<std::string> answer; // empty with a reason: refused
        const char* reason;
    };
    // A set answers with "1" and the value read back. The list rows build on each other: "a" is
    // added, "no" is answered with "0" and an unchanged list, "b" joins as "a\nb", and deleting
    // "a" leaves "b". The last row reads five strings for a property: position, name, type number,
    // kind letter and value, such as "0", "Lit", "1", "b", "1".
    const Case cases[] = {
        {"SetHelperProperty", {"Lamp", "Lit", "1"}, {"1", "1"}, ""},
        {"SetHelperProperty", {"Lamp", "Lit", "yes"}, {}, "bad arguments"},
        {"SetHelperProperty", {"Lamp", "Count", "40000"}, {"1", "40000"}, ""},
        {"SetHelperProperty", {"Lamp", "Count", "4.5"}, {}, "bad arguments"},
        {"SetHelperProperty", {"Lamp", "Radius", "2.5"}, {"1", "2.5"}, ""},
        {"SetHelperProperty", {"Lamp", "Label", "a\tb"}, {"1", "a\tb"}, ""},
        {"SetHelperProperty", {"Lamp", "Colour", "255 128 0 9"}, {"1", "255 128 0 9"}, ""},
        {"SetHelperProperty", {"Lamp", "Colour", "255 128 0"}, {}, "bad arguments"},
        {"SetHelperProperty", {"Lamp", "Go", "os.exit()"}, {}, "read only Go"},
        {"SetHelperProperty", {"Lamp", "Gap", "3"}, {"1", "3"}, ""},
        {"SetHelperProperty", {"Lamp", "Nothing", "1"}, {}, "no property Nothing"},
        {"SetHelperProperty", {"Nobody", "Lit", "1"}, {}, "no helper Nobody"},
        {"SetHelperProperty", {"Lamp", "Lit"}, {}, "bad arguments"},
        {"ListAddElement", {"Lamp", "Notes", "a"}, {"1", "a"}, ""},
        {"ListAddElement", {"Lamp", "Notes", "no"}, {"0", "a"}, ""},
        {"ListAddElement", {"Lamp", "Notes", "b"}, {"1", "a\nb"}, ""},
        {"ListDeleteElement", {"Lamp", "Notes", "a"}, {"1", "b"}, ""},
        {"ListElementClick", {"Lamp", "Label", "a"}, {}, "no list Label"},
        {"ListButtonClick", {"Lamp", "Notes"}, {"1", "b"}, ""},
        {"GetHelperProperties",
         {"Lamp"},
         {"0", "Lit", "1", "b", "1", "1", "Count", "2", "i", "40000", "2", "Radius", "3", "f", "2.5", "3", "Label", "4",
          "s", "a\tb", "4", "Colour", "8", "v", "255 128 0 9", "5", "Notes", "9", "s", "b", "6", "Go", "13", "s",
          "Game.ConsoleError('Button: Lua string not assigned\\n')", "7", "Gap", "14", "i", "3"},
         ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> answer;
        std::string reason;
        const bool handled = RunEditorEngineCall(c.operation, c.args, &answer, &reason);
        // An empty reason in the table means the call is expected to be handled.
        EXPECT_EQ(handled, !*c.reason) << c.operation << " " << (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_EQ(answer, c.answer) << c.operation << " " << (c.args.size() > 1 ? c.args[1] : "");
        if (*c.reason) {
            EXPECT_EQ(reason, c.reason) << c.operation;
        }
    }
    // the first set made undo available; the list's function heard each element
    EXPECT_EQ(m.Eval("notes"), "undo1 Lamp:a Lamp:no Lamp:b Lamp:a ");
}

// The host's property set undoes and redoes through the same set, so the
// helper's change function runs each time; it steps in turn with moves, keeps
// every digit a float takes, and a property gone since is logged and skipped.
TEST_F(EditorEngineCallerTest, AHostsPropertySetUndoesAndRedoesInTurnWithMoves) {
    CEditorHelper* h = Make("Lamp");
    CEditorHelper* other = Make("Other");
    ASSERT_TRUE(h->SetEditorHelperDataType(0, ESD_COLOR, "Colour"));
    ASSERT_TRUE(h->SetEditorHelperDataType(1, ESD_FLOAT, "Radius"));
    ASSERT_EQ(m.Run("T = {} seen = '' function T.Changed(helper) local c = helper:GetData('Colour').Data "
                    "seen = seen .. string.format('%g,%g ', c.x, c.y) end "
                    "M:GetHelperByName('Lamp').OnChange = 'T.Changed'"),
              "");
    // A refusal is turned into "fail" and its reason, so both outcomes can be compared as one
    // list.
    auto call = [](const std::string& operation, const std::vector<std::string>& args) {
        std::vector<std::string> answer;
        std::string reason;
        if (!RunEditorEngineCall(operation, args, &answer, &reason))
            answer = {"fail", reason};
        return answer;
    };
    auto values = [&] {
        const std::vector<std::string> a = call("GetHelperProperties", {"Lamp"});
        // Two properties of five strings make 10; index 4 is the value of Colour and index 9 that
        // of Radius.
        return a.size() == 10 ? a[4] + " | " + a[9] : "?";
    };
    auto seen = [&] {
        // Change calls wait until they are flushed. Several changes before one flush leave a
        // single note with the values of that moment, as the three undos below show with one
        // "0,0".
        h->Shared().FlushCalls();
        return m.Eval("seen");
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(call("SetHelperProperty", {"Lamp", "Colour", "255 128 0 255"}), (V{"1", "255 128 0 255"}));
    EXPECT_EQ(seen(), "255,128 ");
    EXPECT_EQ(call("SetHelperProperty", {"Lamp", "Colour", "255 128 0 255"}), (V{"1", "255 128 0 255"}));
    EXPECT_EQ(call("MoveHelper", {"Lamp", "2", "0", "0"}), (V{"Lamp", "2", "0", "0"}));
    EXPECT_EQ(call("SetHelperProperty", {"Lamp", "Radius", "0.1"}), (V{"1", "0.1"}));
    EXPECT_EQ(call("SetHelperProperty", {"Lamp", "Radius", "wide"}), (V{"fail", "bad arguments"}));
    // the set to the same value and the refused one are not entries
    ASSERT_EQ(clip->Count(), 3);
    ASSERT_NE(clip->PropertyEntry(0), nullptr);
    EXPECT_EQ(clip->PropertyEntry(0)->before, "0 0 0 0");
    // A history index holds either a move or a property set; the accessor of the other kind
    // answers null for it. Here the order is Colour, the move, Radius.
    EXPECT_EQ(clip->Entry(0), nullptr);
    EXPECT_NE(clip->Entry(1), nullptr);
    EXPECT_EQ(clip->PropertyEntry(1), nullptr);
    // Another helper is selected first, so that the undo has to bring the selection back to Lamp.
    manager->SetHelperSelected(other);
    host.calls.clear();
    // The answer is the cursor after the step, the helper's name and its position: Radius is
    // undone, 2 entries remain applied, and x is still 2.
    EXPECT_EQ(call("Undo", {}), (V{"2", "Lamp", "2", "0", "0"}));
    EXPECT_EQ(manager->GetSelectedHelper(), h);
    EXPECT_EQ(host.Last(), "UpdateProperties(Lamp)");
    EXPECT_EQ(values(), "255 128 0 255 | 0");
    // This step takes back the move, so x returns to 0 while the colour stays.
    EXPECT_EQ(call("Undo", {}), (V{"1", "Lamp", "0", "0", "0"}));
    EXPECT_EQ(call("Undo", {}), (V{"0", "Lamp", "0", "0", "0"}));
    EXPECT_EQ(values(), "0 0 0 0 | 0");
    EXPECT_EQ(seen(), "255,128 0,0 ");
    EXPECT_EQ(call("Undo", {}), (V{"0", "Lamp", "0", "0", "0"})); // nothing left
    for (int i = 0; i < 3; ++i)
        call("Redo", {});
    EXPECT_EQ(values(), "255 128 0 255 | 0.1");
    EXPECT_EQ(h->Pos()[0], 2.0f);
    EXPECT_EQ(seen(), "255,128 0,0 255,128 ");
    double radius = 0;
    ASSERT_TRUE(h->Shared().properties[1]->AccessFloat("Data", &radius, false));
    // The value passed through a float, so it equals 0.1f widened to double and not the double
    // 0.1.
    EXPECT_EQ(radius, double(0.1f));
    // Availability is told when it changes and not at each step: three sets, four undo calls and
    // three redos give five notes.
    EXPECT_EQ(Notes(), "undo1 redo1 undo0 undo1 redo0 ");
    // A slot redefined since: the entry's property is gone, the step goes on.
    ASSERT_TRUE(h->SetEditorHelperDataType(1, ESD_INTEGER, "Count"));
    // The entry finds its property by name and not by slot, so "Count" in the same slot is not
    // written to, and the cursor still moves from 3 to 2.
    EXPECT_EQ(call("Undo", {}), (V{"2", "Lamp", "2", "0", "0"}));
    EXPECT_TRUE(m.Logged("ERROR : CEditorClipBoard: Radius of Lamp not restored (no property Radius)\n"));
}

namespace {
// The sink below ignores its user pointer, so the text is gathered in a variable of the file.
std::string g_peerLog;
void PeerSink(DebugChannel, const char* text, void*) {
    g_peerLog += text;
}
} // namespace

// Numbers and paths of the peer that once ended the game or forged a log
// line: a move out of the world and a type index past the int range are
// answered, and a path's newline stays inside its line.
TEST_F(EditorEngineCallerTest, ThePeersNumbersAndPathsStayInsideTheirBounds) {
    CEditorHelper* torch = Make("Torch01", "Torch", 1, 2, 3);
    ASSERT_NE(torch, nullptr);
    SetDebugSink(PeerSink, nullptr);
    // The table mixes refusals with extremes that are answered: the largest and smallest int as a
    // type index give "0" or an empty name. "inf" fails as an argument, while 1e12 and -2e7 parse
    // and fail on the world's bounds. The last row moves by an offset, 1 + 1 = 2 in x, which also
    // proves the refused moves left the torch where it was.
    struct Case {
        std::string operation;
        std::vector<std::string> args;
        std::vector<std::string> answer;
        const char* reason;
    } cases[] = {
        {"MoveHelper", {"Torch01", "0", "0", "1e12"}, {}, "position out of the world"},
        {"MoveHelper", {"Torch01", "-2e7", "0", "0"}, {}, "position out of the world"},
        {"MoveHelper", {"Torch01", "0", "0", "inf"}, {}, "bad arguments"},
        {"GetShaderPresetCount", {"2147483647"}, {"0"}, ""},
        {"GetShaderPresetCount", {"-2147483648"}, {"0"}, ""},
        {"GetShaderPresetName", {"2147483647", "0"}, {""}, ""},
        {"MoveHelper", {"Torch01", "1", "0", "0"}, {"Torch01", "2", "2", "3"}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> answer;
        std::string reason;
        EXPECT_EQ(RunEditorEngineCall(c.operation, c.args, &answer, &reason), !*c.reason) << c.operation;
        EXPECT_EQ(answer, c.answer) << c.operation << " " << c.args[0];
        EXPECT_EQ(reason, c.reason) << c.operation;
    }
    EXPECT_FLOAT_EQ(torch->Pos()[2], 3.0f);
    // Both operations write the path they were given to the log, and the log is emptied before
    // each.
    for (const char* operation : {"Save", "LoadFXFile"}) {
        g_peerLog.clear();
        std::vector<std::string> answer;
        std::string reason;
        RunEditorEngineCall(operation, {"x.ps.xml\nERROR : forged\r"}, &answer, &reason);
        EXPECT_EQ(g_peerLog.find("\nERROR : forged"), std::string::npos) << operation << g_peerLog;
        // The newline is written as a backslash and "n", and the carriage return as "\x0d", so the
        // whole path stays on one line.
        EXPECT_NE(g_peerLog.find("x.ps.xml\\nERROR : forged\\x0d"), std::string::npos) << operation << g_peerLog;
    }
    SetDebugSink(nullptr, nullptr);
}
