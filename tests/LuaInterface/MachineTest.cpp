// Tag-stream bytes, the precompiled bundle, and module loading in a machine
// run over a temporary data folder (precompiled chunks are made here, at
// test time, never committed): checked and damaged chunks, empty scripts,
// the allocator's limit, and dofile/loadfile through the data layer.
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/tools/PackWriter.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaBaseType.h"
#include "LuaInterface/LuaMachine.h"
#include "LuaInterface/LuaPrecompList.h"
#include "LuaInterface/LuaSingleTable.h"
#include "LuaInterface/ScriptChunk.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// A missing file gives an empty string, not an error, so the comparison in the test is what fails.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the file but makes no folders. The fresh modification time matters to tests that place
// a compiled file beside its source.
void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// What our compiler writes for source (a checked chunk).
std::string CompiledChunk(const std::string& source, const char* chunkName = "@Scripts/init.lua") {
    // Uses a state of its own, so no machine has to run. The chunk name is stored in the compiled
    // bytes and must equal the machine's for a byte-for-byte comparison.
    lua_State* L = luaL_newstate();
    std::string out;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns a string.
    EXPECT_EQ(0, luaL_loadbuffer(L, source.data(), source.size(), chunkName));
    EXPECT_TRUE(DumpCheckedChunk(L, &out));
    lua_close(L);
    return out;
}

// CheckScriptChunk also reports where the runnable part lies; here only the verdict counts.
bool IsCheckedChunk(const std::string& bytes) {
    const char* run;
    size_t runSize;
    return CheckScriptChunk(bytes.data(), bytes.size(), &run, &runSize) == SCRIPT_CHUNK_CHECKED;
}

void MakePack(const char* path, const std::vector<std::pair<std::string, std::string>>& files) {
    cPackWriter w;
    for (const auto& f : files)
        w.Add(f.first.c_str(), f.second.data(), f.second.size());
    // An ASSERT in a helper leaves the helper only; the test that called it goes on with the
    // failure noted.
    ASSERT_TRUE(w.Write(path));
}

// Mounts a single "Data" pack of these files (pack mode).
void UsePack(const std::vector<std::pair<std::string, std::string>>& files) {
    // The old packs are let go before Data.dat is removed and written anew. The file lands in the
    // current folder, which the fixture has made its temporary one.
    UnmountPacks();
    std::remove("Data.dat");
    MakePack("Data.dat", files);
    ASSERT_TRUE(LoadPackFile("Data", "."));
}

// A global that was never set reads as 0, which the tests use to show that a script did not run.
// The value is popped again, as some tests check the stack height.
double GlobalNumber(const char* name) {
    lua_getglobal(GetLuaState(), name);
    const double n = lua_tonumber(GetLuaState(), -1);
    lua_pop(GetLuaState(), 1);
    return n;
}

std::string GlobalText(const char* name) {
    lua_getglobal(GetLuaState(), name);
    const char* s = lua_tostring(GetLuaState(), -1);
    // Copied before the pop, since the characters belong to Lua and may be collected once the
    // value is off the stack.
    std::string text = s ? s : "<nil>";
    lua_pop(GetLuaState(), 1);
    return text;
}

bool GlobalBool(const char* name) {
    lua_getglobal(GetLuaState(), name);
    const bool b = lua_toboolean(GetLuaState(), -1) != 0;
    lua_pop(GetLuaState(), 1);
    return b;
}

// Gathers the text of all debug channels; tests clear it before the step whose lines they look
// for.
std::string g_machineLog;
void MachineSink(DebugChannel, const char* text, void*) {
    g_machineLog += text;
}

// Gives each test an empty temporary folder as the current one, so the relative script names below
// resolve inside it. It starts with loose files; tests that want a pack call UsePack.
class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp puts the real name in place of the X's.
        char templ[] = "/tmp/luamachineXXXXXX";
        ASSERT_NE(nullptr, mkdtemp(templ));
        root = templ;
        // The comparison is false, and so equal to 0, when getcwd succeeded.
        ASSERT_EQ(0, getcwd(old, sizeof(old)) == nullptr);
        ASSERT_EQ(0, chdir(root.c_str()));
        ASSERT_EQ(0, system("mkdir -p Scripts"));
        UnmountPacks();
        ASSERT_FALSE(LoadPackFile("Data", ".")); // no pack here: loose files, as in development
        g_machineLog.clear();
        SetDebugSink(MachineSink, nullptr);
    }
    void TearDown() override {
        // Closes the machine while the folder and the log sink are still in place. Several tests
        // have closed it already or never started one, so this also runs with none open.
        LuaClose();
        UnmountPacks(); // back to pack mode: later machines in this process write no bundle
        SetDebugSink(nullptr, nullptr);
        // The process leaves the folder before it is deleted; later tests would otherwise start in
        // one that no longer exists.
        ASSERT_EQ(0, chdir(old));
        std::string cmd = "rm -rf " + root;
        ASSERT_EQ(0, system(cmd.c_str()));
    }
    std::string root;
    char old[4096];
};

TEST_F(DataFolder, TagStreamBytes) {
    cSingleTable t;
    t.TargetFile = "stream.bin";
    // Writing goes to TargetFile, and the LoadFile further down reads the same name back.
    ASSERT_TRUE(t.BeginWrite());
    t.WriteBegin();
    t.WriteString("ab");
    t.WriteInt(-2);
    t.WriteFloat(1.0f);
    t.WriteBool(true);
    t.WriteV4d(0, 0, 0, 2.0f);
    t.WriteEnd();
    t.WriteBlob("xyz", 3);
    ASSERT_TRUE(t.EndWrite());
    // The literals hold zero bytes, so their lengths are given; a string built from the pointer
    // alone would stop at the first. "ab" is a literal of its own because a and b are hex digits
    // and would be drawn into the escape before them. Numbers are stored low byte first: -2 is FE
    // FF FF FF after its tag.
    const std::string expect = std::string("\x01\x03\x02\x00\x00\x00"
                                           "ab",
                                           8) +
                               std::string("\x04\xFE\xFF\xFF\xFF", 5) + std::string("\x05\x00\x00\x80\x3F", 5) +
                               std::string("\x07\x01", 2) + std::string("\x06", 1) + std::string(12, '\0') +
                               std::string("\x00\x00\x00\x40", 4) + std::string("\x02", 1) +
                               std::string("\x08\x03\x00\x00\x00xyz", 8) + std::string("\x00", 1);
    EXPECT_EQ(expect, ReadAll("stream.bin"));

    ASSERT_TRUE(t.LoadFile());
    EXPECT_STREQ("begin", t.TagName());
    int i = 0;
    EXPECT_FALSE(t.ReadInt(&i)); // wrong tag: nothing changes
    EXPECT_STREQ("begin", t.TagName());
    t.NextTag();
    // Room for one character and the terminator, so "ab" comes back as "a".
    char s[2];
    EXPECT_TRUE(t.ReadString(s, sizeof(s))); // cut to the capacity, still skips the whole value
    EXPECT_STREQ("a", s);
    EXPECT_TRUE(t.ReadInt(&i));
    EXPECT_EQ(-2, i);
    float f = 0;
    EXPECT_TRUE(t.ReadFloat(&f));
    bool b = false;
    EXPECT_TRUE(t.ReadBool(&b));
    float v[4];
    EXPECT_TRUE(t.ReadV4d(v));
    EXPECT_EQ(2.0f, v[3]);
    EXPECT_STREQ("end", t.TagName());
    t.NextTag();
    EXPECT_STREQ("error", t.TagName()); // blob has no name
    // A blob is the one value here without a tag name, so the reader has to know that it comes
    // next.
    char blob[3];
    EXPECT_TRUE(t.ReadBlob(blob, 3));
    EXPECT_STREQ("exit", t.TagName());
    t.FreeInput();
}

TEST_F(DataFolder, DamagedStreamsEndTheRead) {
    cSingleTable t;
    // The first case claims 0x7FFFFFFF characters where two follow, the second 16 bytes where
    // three follow. Such lengths must be held against what is left of the input before anything is
    // copied.
    const std::string cases[] = {
        std::string("\x03\xFF\xFF\xFF\x7F"
                    "ab",
                    7),                            // string longer than the input
        std::string("\x08\x10\x00\x00\x00xyz", 8), // blob longer than the input
        std::string("\x04\x01\x02", 3),            // int cut short
        std::string("\x03\x01\x00\x00\x00", 5),    // string cut short, no exit tag
    };
    for (const std::string& c : cases) {
        ASSERT_TRUE(t.LoadMemory(c.data(), int(c.size())));
        char s[16];
        int i;
        char blob[16];
        // A reader refuses a foreign tag without moving, so the chain hands the value to the
        // reader that fits it.
        t.ReadString(s, sizeof(s)) || t.ReadInt(&i) || t.ReadBlob(blob, 16);
        // After damage the stream reports its end, so a loop that reads until "exit" finishes even
        // when the input has no exit tag.
        EXPECT_STREQ("exit", t.TagName());
    }
    t.FreeInput();
}

TEST_F(DataFolder, BundleWrittenAndReadBack) {
    // The script assigns into a table named init without making it: the machine provides the
    // module's table before the chunk runs.
    WriteAll("Scripts/init.lua", "init.main = function() Loaded = (Loaded or 0) + 1 end\n"
                                 "dofile = nil\n");
    LuaStart();
    ASSERT_NE(nullptr, GetLuaState());
    EXPECT_NE(std::string::npos, g_machineLog.find("Compiling LUA file: Scripts/init.lua\n"));
    EXPECT_STREQ("", LuaGetLastError());
    // The compiled chunk and a bundle holding exactly the used module.
    const std::string chunk = ReadAll("Scripts/init.lc") /* resolved into the existing folder */;
    // Makes sure that the two substr checks below stay within the chunk.
    ASSERT_GT(chunk.size(), size_t(SCRIPT_CHUNK_HEADER_SIZE) + 4);
    EXPECT_EQ(std::string("\x1BLck", 4), chunk.substr(0, 4));
    // A checked chunk is a header followed by a plain Lua chunk; later tests cut the header off to
    // get the bare one.
    EXPECT_EQ(std::string("\x1BLua", 4), chunk.substr(SCRIPT_CHUNK_HEADER_SIZE, 4));
    EXPECT_TRUE(IsCheckedChunk(chunk));
    const std::string bundle = ReadAll("Scripts/CompiledLua.lbt");
    // One tag byte, four bytes of length and the 12 characters of the name make 17. The module is
    // listed in lower case and without an extension.
    const std::string head = std::string("\x03\x0C\x00\x00\x00scripts/init", 17);
    ASSERT_EQ(head, bundle.substr(0, 17));
    // After the name come an int (tag and four bytes), a blob's tag and length (five more) and the
    // chunk itself; the last byte ends the stream. A second module would make the file longer.
    EXPECT_EQ(17 + 5 + 5 + chunk.size() + 1, bundle.size());
    EXPECT_EQ('\0', bundle.back());
    LuaClose();

    // Second start: the module comes from the bundle (no compile, no open).
    g_machineLog.clear();
    LuaStart();
    EXPECT_EQ(std::string::npos, g_machineLog.find("Compiling"));
    EXPECT_EQ(std::string::npos, g_machineLog.find("LUA Opening"));
    lua_getglobal(GetLuaState(), "Loaded");
    // Globals do not survive LuaClose, so 1 means that main ran once in the new state, not that it
    // was skipped.
    EXPECT_EQ(1, lua_tonumber(GetLuaState(), -1));
    lua_pop(GetLuaState(), 1);
    EXPECT_FALSE(LuaPrecompList::IsActive());
}

TEST_F(DataFolder, FailingMainIsReportedAndTheMachineGoesOn) {
    // The chunk runs to its end before main is called, so x is set although main fails, and the
    // console line below can use it.
    WriteAll("Scripts/init.lua", "function init.main() error('no luck') end\nx = 1\n");
    LuaStart();
    ASSERT_NE(nullptr, GetLuaState());
    const std::string e = LuaGetLastError();
    // The message must start with this text, hence position 0.
    EXPECT_EQ(0u, e.find("LUA ERROR: Error at function init.main() : ")) << e;
    EXPECT_NE(std::string::npos, e.find("no luck"));
    // The console still runs lines; a line starting with a blank prints.
    LuaGetConsoleLineHook()("y = x + 1");
    LuaGetConsoleLineHook()(" y");
    // A line that does not compile must leave the state usable; y is read after it.
    LuaGetConsoleLineHook()("this is not lua");
    lua_getglobal(GetLuaState(), "y");
    EXPECT_EQ(2, lua_tonumber(GetLuaState(), -1));
    lua_pop(GetLuaState(), 1);
}

TEST_F(DataFolder, CompileErrorsAndMissingMain) {
    WriteAll("Scripts/init.lua", "this is not lua\n");
    LuaStart();
    ASSERT_NE(nullptr, GetLuaState());
    EXPECT_NE(std::string::npos, g_machineLog.find("Error al precompilar el archivo de lua 'Scripts/init.lua'"));
    // The start goes on after the compile error and then finds no main to call, which becomes the
    // last error.
    EXPECT_NE(std::string::npos, std::string(LuaGetLastError()).find("init.main()"));
    LuaClose();
    // The console hook goes with the machine, so no line can reach a closed state.
    EXPECT_EQ(nullptr, LuaGetConsoleLineHook());

    // init.lua is still broken, yet the machine that starts can load other modules.
    WriteAll("Scripts/Other.lua", "OtherValue = 3\n");
    LuaStart();
    // The last argument says whether main is called. With false, Other loads although it has none;
    // with true, the missing script below is reported through its absent main.
    EXPECT_TRUE(LoadScriptModule(GetLuaState(), "Scripts/Other.lua", "Other", false));
    EXPECT_FALSE(LoadScriptModule(GetLuaState(), "Scripts/Missing.lua", "Missing", true));
    EXPECT_NE(std::string::npos, std::string(LuaGetLastError()).find("Missing.main()"));
}

TEST_F(DataFolder, DamagedBundleIsRefusedAndRewritten) {
    WriteAll("Scripts/init.lua", "function init.main() Ran = true end\n");
    // The entry is right up to the module's name and breaks off inside the length of its blob.
    WriteAll("Scripts/CompiledLua.lbt",
             std::string("\x03\x0C\x00\x00\x00scripts/init\x04\x05\x00\x00\x00\x08\x09", 25));
    LuaStart();
    EXPECT_NE(std::string::npos, g_machineLog.find("damaged bundle"));
    // The damaged bundle is dropped and init comes from its source, so main still ran.
    lua_getglobal(GetLuaState(), "Ran");
    EXPECT_TRUE(lua_toboolean(GetLuaState(), -1));
    lua_pop(GetLuaState(), 1);
}

TEST_F(DataFolder, SingleTableScriptMembers) {
    // No init.lua exists here; the machine starts all the same and serves the lines below.
    LuaStart();
    lua_State* L = GetLuaState();
    cSingleTable t;
    // Hands the script a table that lives on this test's stack. The script only refers to it, so
    // the machine must be closed before it goes out of scope.
    PushBaseType(L, &t);
    lua_setglobal(L, "t");
    // Six plain writes leave five values: 2.9 is cut to 2, and WriteBoolean(1) writes nothing
    // because 1 is not a boolean. The begin and end pair is then read by ReadObject as a member
    // name and its value, and the Read after it finds the end of the stream and gives nil.
    ASSERT_EQ(0, luaL_dostring(L, R"(
        t.TargetFile = 'data.bin'
        t:OpenFileOut()
        t:WriteInteger(2.9) t:WriteBoolean(1) t:WriteBoolean(true) t:WriteString('hi')
        t:WriteV4D(V3D(1, 2, 3), 4) t:WriteFloat(0.5)
        t:WriteBegin() t:WriteString('SourceFile') t:WriteString('src.lua') t:WriteEnd()
        t:CloseFileOut()
        t:Open()
        r = {} r[1] = t:Read() r[2] = t:Read() r[3] = t:Read() r[4] = t:Read() r[5] = t:Read()
        t:ReadObject(t)
        after = t:Read()
        kind = t.NextType
        t:Close()
    )")) << lua_tostring(L, -1);
    // The int is followed at once by the one boolean, which confirms that the refused write left
    // no byte.
    EXPECT_EQ(std::string("\x04\x02\x00\x00\x00\x07\x01", 7), ReadAll("data.bin").substr(0, 7));
    luaL_dostring(L, "return "
                     "tostring(r[1])..','..tostring(r[2])..','..tostring(r[3])..','..tostring(r[4])..','..tostring(r[5]"
                     ")..','..tostring(after)..','..kind");
    EXPECT_STREQ("2,true,hi,1.000000, 2.000000, 3.000000, 4.000000,0.5,nil,exit", lua_tostring(L, -1));
    lua_pop(L, 1);
    // Set by ReadObject from the name and value in the file, not by an assignment.
    EXPECT_STREQ("src.lua", t.SourceFile.c_str());
    // bPrecompile: the target is missing, then newer than the source.
    t.TargetFile = "missing.bin";
    luaL_dostring(L, "return t.bPrecompile");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    // Closed here and not left to TearDown, since t is destroyed when the test returns.
    LuaClose();
}

// A level named outside the data root: its bundle is not written there.
TEST_F(DataFolder, NoBundleIsWrittenForALevelOutsideTheData) {
    // evil/Scripts is made on purpose: with the folder there, a missing path cannot be the reason
    // why no bundle appears.
    ASSERT_EQ(0, system("mkdir -p game/Scripts evil/Scripts"));
    // The data root is now game, so "../evil" names a folder that exists but lies outside it.
    ASSERT_EQ(0, chdir("game"));
    WriteAll("Scripts/init.lua", "function init.main() end\n");
    // The braces null the other services; only the level's name is supplied. It has to be set
    // before LuaStart.
    LuaMachineServices services{};
    services.currentLevelName = [] { return "../evil"; };
    LuaSetMachineServices(services);
    LuaStart();
    LuaClose();
    // The services are global and are emptied again for the tests that follow.
    LuaSetMachineServices(LuaMachineServices{});
    EXPECT_FALSE(std::ifstream("../evil/Scripts/CompiledLua.lbt").good());
    EXPECT_NE(std::string::npos, g_machineLog.find("refused")) << g_machineLog;
    ASSERT_EQ(0, chdir(root.c_str()));
}

// The write side of a script's table refuses what its read side refuses,
// with the same line, and never replaces a file the game reads.
TEST_F(DataFolder, SingleTableWritesStayInsideTheDataAndOffGameFiles) {
    WriteAll("Scripts/Keep.lua", "-- kept\n");
    LuaStart();
    lua_State* L = GetLuaState();
    cSingleTable t;
    PushBaseType(L, &t);
    lua_setglobal(L, "t");
    // One name climbs out of the folder, one is absolute, one is a script that exists, and the
    // last has a part of over 300 characters.
    const std::string names[] = {"../escape_st.bin", "/tmp/escape_st.bin", "Scripts/Keep.lua",
                                 "Saves/" + std::string(300, 'n') + ".bin"};
    for (const std::string& name : names) {
        g_machineLog.clear();
        // Passed as a global, so the name needs no quoting inside the Lua code.
        lua_pushstring(L, name.c_str());
        lua_setglobal(L, "name");
        // A refused open is no script error: the write and close after it run with no file open
        // and must do nothing.
        ASSERT_EQ(0, luaL_dostring(L, "t.TargetFile = name t:OpenFileOut() t:WriteInteger(1) t:CloseFileOut()"))
            << lua_tostring(L, -1);
        EXPECT_NE(std::string::npos, g_machineLog.find("cSingleTable: cannot write")) << name << g_machineLog;
        EXPECT_NE(std::string::npos, g_machineLog.find("refused")) << name << g_machineLog;
    }
    // The test folder lies directly in /tmp, so this one check covers the relative name and the
    // absolute one.
    EXPECT_FALSE(std::ifstream("../escape_st.bin").good());
    EXPECT_EQ("-- kept\n", ReadAll("Scripts/Keep.lua"));
    // the read side's line for the same name
    g_machineLog.clear();
    // Reading the same name is refused as well, so a script gets no further with Open than with
    // OpenFileOut.
    ASSERT_EQ(0, luaL_dostring(L, "t.TargetFile = '../escape_st.bin' t:Open()")) << lua_tostring(L, -1);
    EXPECT_NE(std::string::npos, g_machineLog.find("ERROR : Data name outside the data folder refused: '../escape_st.bin'"));
    // The machine must go before t does, since its global refers to it.
    LuaClose();
}

TEST_F(DataFolder, EmptyScriptsAreEmptyChunks) {
    // Loose data: an empty compiled file without its source, an empty source.
    WriteAll("Scripts/init.lc", "");
    WriteAll("Scripts/Empty.lua", "");
    LuaStart();
    ASSERT_NE(nullptr, GetLuaState());
    // An empty compiled file counts as an empty script and not as a damaged one, so no refusal may
    // be logged.
    EXPECT_EQ(std::string::npos, g_machineLog.find("refused"));
    EXPECT_NE(std::string::npos, std::string(LuaGetLastError()).find("init.main()")); // ran, found no main
    EXPECT_TRUE(LoadScriptModule(GetLuaState(), "Scripts/Empty.lua", "Empty", false));
    LuaClose();

    // Pack mode: an empty "Scripts/init.lua" and an empty compiled module.
    UsePack({{"Scripts/init.lua", ""}, {"Scripts/Other.lc", ""}});
    LuaStart();
    ASSERT_NE(nullptr, GetLuaState());
    EXPECT_NE(std::string::npos, std::string(LuaGetLastError()).find("init.main()"));
    // Asked for by its source name, the module is found through Other.lc; the pack holds no source
    // for it.
    EXPECT_TRUE(LoadScriptModule(GetLuaState(), "Scripts/Other.lua", "Other", false));
}

TEST_F(DataFolder, DamagedCompiledScriptsAreRefusedAndBuiltFromTheirSource) {
    // Ran counts the calls of main, so 1 below means that the source ran and the refused chunk did
    // not run as well.
    const std::string source = "function init.main() Ran = (Ran or 0) + 1 end\n";
    // Compiled under the machine's own chunk name, which lets the loop compare the rebuilt file
    // with it byte for byte.
    const std::string good = CompiledChunk(source);
    ASSERT_TRUE(IsCheckedChunk(good));
    std::string flipped = good;
    // One bit changes and the size stays right, so only a check over the contents can notice it.
    flipped[good.size() / 2] ^= 0x20;
    std::string badLength = good;
    // The four bytes after the signature are overwritten, so the header claims far more than the
    // file holds.
    std::memcpy(&badLength[4], "\xFF\xFF\xFF\xFF", 4);
    const std::string bare = good.substr(SCRIPT_CHUNK_HEADER_SIZE); // as luac writes it
    // A plain chunk whose main function claims 2^31 - 1 instructions.
    std::string absurd = bare;
    uint64_t nameLength = 0;
    // A plain chunk starts with a 12-byte header, then the source name's length in eight bytes,
    // the name, and 12 bytes of line numbers and small counts; the instruction count follows. The
    // offsets hold where size_t has eight bytes. memcpy is used because the fields need not be
    // aligned.
    std::memcpy(&nameLength, &bare[12], 8);
    std::memcpy(&absurd[12 + 8 + nameLength + 12], "\xFF\xFF\xFF\x7F", 4);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut short", good.substr(0, good.size() - 5)},
        {"flipped byte", flipped},
        {"absurd length", badLength},
        {"header only", good.substr(0, SCRIPT_CHUNK_HEADER_SIZE)},
        {"unchecked chunk", bare},
        {"unchecked chunk with an absurd size", absurd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The source is written before the compiled file in each round. In the other order the
        // chunk could be older than its source and be rebuilt without being read.
        WriteAll("Scripts/init.lua", source);
        WriteAll("Scripts/init.lc", c.bytes); // not older than its source: read as it is
        // The bundle of the round before holds a good init; left in place it would serve the
        // module and the damaged file would not be opened.
        std::remove("Scripts/CompiledLua.lbt");
        g_machineLog.clear();
        LuaStart();
        EXPECT_NE(std::string::npos, g_machineLog.find("ERROR : LUA damaged compiled script refused: scripts/init.lc\n"));
        EXPECT_EQ(1, GlobalNumber("Ran"));
        EXPECT_EQ(good, ReadAll("Scripts/init.lc")); // compiled again from the source
        LuaClose();
    }

    // A damaged bundle entry: the module's good compiled file is used instead.
    std::string bundle = ReadAll("Scripts/CompiledLua.lbt");
    // Confirms that the last round left a whole bundle with init alone in it, which the next
    // offset relies on.
    ASSERT_EQ(17 + 5 + 5 + good.size() + 1, bundle.size());
    // The last byte ends the stream, so the tenth from the end lies inside the chunk's own bytes;
    // the bundle's structure stays readable and only the entry is bad.
    bundle[bundle.size() - 10] ^= 0x20;
    WriteAll("Scripts/CompiledLua.lbt", bundle);
    g_machineLog.clear();
    LuaStart();
    EXPECT_NE(std::string::npos, g_machineLog.find("ERROR : LUA damaged compiled script refused: scripts/init\n"));
    EXPECT_EQ(1, GlobalNumber("Ran"));
    LuaClose();
    // Same size as before the damage: the bundle was rewritten with one entry, not added to.
    EXPECT_EQ(17 + 5 + 5 + good.size() + 1, ReadAll("Scripts/CompiledLua.lbt").size());
    EXPECT_NE(bundle, ReadAll("Scripts/CompiledLua.lbt")); // rewritten with the good bytes

    // Without a source nothing runs.
    std::remove("Scripts/init.lua");
    // Both other ways to get the module are gone, leaving the damaged chunk alone.
    std::remove("Scripts/CompiledLua.lbt");
    WriteAll("Scripts/init.lc", flipped);
    g_machineLog.clear();
    LuaStart();
    EXPECT_NE(std::string::npos, g_machineLog.find("refused: scripts/init.lc"));
    // Ran was never set and so reads as 0.
    EXPECT_EQ(0, GlobalNumber("Ran"));
    EXPECT_FALSE(LoadScriptModule(GetLuaState(), "Scripts/init.lua", "init", false));
    LuaClose();

    // Pack mode: the source in the pack runs in place of its damaged chunk.
    UsePack({{"Scripts/init.lc", flipped}, {"Scripts/init.lua", source}, {"Scripts/Lone.lc", bare}});
    g_machineLog.clear();
    LuaStart();
    // The source is packed as well, so refusing the chunk costs a log line and main still runs
    // once.
    EXPECT_NE(std::string::npos, g_machineLog.find("refused: scripts/init.lc"));
    EXPECT_EQ(1, GlobalNumber("Ran"));
    // Lone has no source to fall back on, and a plain chunk without the header is refused however
    // sound its code may be.
    EXPECT_FALSE(LoadScriptModule(GetLuaState(), "Scripts/Lone.lua", "Lone", false));
    EXPECT_NE(std::string::npos, g_machineLog.find("refused: scripts/lone.lc"));
}

TEST_F(DataFolder, ScriptAllocatorRefusesSizesNoScriptCanUse) {
    WriteAll("Scripts/init.lua", "function init.main() end\n");
    LuaStart();
    lua_State* L = GetLuaState();
    ASSERT_NE(nullptr, L);
    // The last size would wrap around once the pool's block header is added.
    for (size_t size : {LUA_LARGEST_BLOCK + 1, size_t(1) << 40, SIZE_MAX - 8})
        EXPECT_EQ(nullptr, LuaAlloc(nullptr, nullptr, 0, size)) << size;
    // The string starts at 1 MiB and would reach 256 MiB after eight doublings. One of them is
    // refused, pcall catches the error, and dropping s frees the memory for what follows.
    ASSERT_EQ(0, luaL_dostring(L, "local s = string.rep('x', 2^20)\n"
                                  "ok, err = pcall(function() for i = 1, 8 do s = s .. s end end)\n"
                                  "s = nil collectgarbage()"));
    EXPECT_FALSE(GlobalBool("ok"));
    // This is Lua's own message, so a null from the allocator takes the normal error path instead
    // of ending the program.
    EXPECT_EQ("not enough memory", GlobalText("err"));
    EXPECT_EQ(0, luaL_dostring(L, "after = 1 + 1"));
    EXPECT_EQ(2, GlobalNumber("after"));
}

TEST_F(DataFolder, DofileAndLoadfileReadOnlyDataFiles) {
    WriteAll("Scripts/init.lua", "function init.main() end\n");
    WriteAll("Scripts/Helper.lua", "return 7\n");
    WriteAll("Scripts/Good.lc", CompiledChunk("return 8\n", "@Scripts/Good.lua"));
    // With the header cut off, this is what a stock compiler would write; loadfile must refuse it.
    WriteAll("Scripts/Bare.lc", CompiledChunk("return 9\n").substr(SCRIPT_CHUNK_HEADER_SIZE));
    LuaStart();
    lua_State* L = GetLuaState();
    ASSERT_NE(nullptr, L);
    // loadfile returns nil and a message, while dofile raises, hence the pcall around it. Names
    // match without regard to case. The name with ".." is refused although it would lead back into
    // the data folder.
    ASSERT_EQ(0, luaL_dostring(L, R"(
        a = loadfile('SCRIPTS/helper.lua')()
        b = dofile('Scripts/Helper.lua')
        c = loadfile('Scripts/Good.lc')()
        local f
        f, e1 = loadfile('/etc/passwd')
        f, e2 = loadfile('Scripts/../Scripts/Helper.lua')
        f, e3 = loadfile('Scripts/Missing.lua')
        f, e4 = loadfile('Scripts/Bare.lc')
        ok5, e5 = pcall(dofile, '/etc/passwd')
        ok6 = pcall(loadfile)
        ok7 = pcall(dofile)
    )")) << lua_tostring(L, -1);
    EXPECT_EQ(7, GlobalNumber("a"));
    EXPECT_EQ(7, GlobalNumber("b"));
    EXPECT_EQ(8, GlobalNumber("c"));
    // A name outside the data gets the same text as a file that does not exist.
    EXPECT_EQ("cannot open /etc/passwd", GlobalText("e1"));
    EXPECT_EQ("cannot open Scripts/../Scripts/Helper.lua", GlobalText("e2"));
    EXPECT_EQ("cannot open Scripts/Missing.lua", GlobalText("e3"));
    EXPECT_EQ("Scripts/Bare.lc: damaged or unchecked compiled chunk refused", GlobalText("e4"));
    EXPECT_EQ("cannot open /etc/passwd", GlobalText("e5"));
    EXPECT_FALSE(GlobalBool("ok6")); // no reading of standard input
    EXPECT_FALSE(GlobalBool("ok7"));
    LuaClose();

    // Pack mode: the same names are looked up in the packs.
    UsePack({{"Scripts/init.lua", "function init.main() end\n"}, {"Scripts/Helper.lua", "return 10\n"}});
    LuaStart();
    ASSERT_EQ(0, luaL_dostring(GetLuaState(), "d = dofile('scripts/HELPER.lua')"));
    // The loose Helper.lua that returns 7 is still in the folder; 10 proves that the pack was read
    // instead.
    EXPECT_EQ(10, GlobalNumber("d"));
}

TEST_F(DataFolder, ErrorObjectsWithoutTextAreNamedByType) {
    // The error value is a table, for which lua_tostring gives null; the report has to name its
    // type instead.
    WriteAll("Scripts/init.lua", "function init.main() error({}) end\n");
    LuaStart();
    ASSERT_NE(nullptr, GetLuaState());
    EXPECT_STREQ("LUA ERROR: Error at function init.main() : (error object is a table value)\n", LuaGetLastError());
    g_machineLog.clear();
    LuaGetConsoleLineHook()("error(true)");
    EXPECT_NE(std::string::npos, g_machineLog.find("(error object is a boolean value)\n")) << g_machineLog;
    // Neither the failed main nor the failed console line may leave its error value on the stack.
    EXPECT_EQ(0, lua_gettop(GetLuaState()));
}

} // namespace

// A step that never returns is stopped at the instruction limit, pcall
// inside the script cannot keep it going, and the next step runs in full.
TEST_F(DataFolder, EndlessScriptStepsAreStoppedAtTheInstructionLimit) {
    WriteAll("Scripts/init.lua", "function init.main() end\n");
    // The function returns a reference to the limit, so the value is copied before the next line
    // assigns through it.
    const int old = LuaStepInstructionLimit();
    LuaStepInstructionLimit() = 200000;
    LuaStart();
    lua_State* L = GetLuaState();
    ASSERT_NE(nullptr, L);
    // The first is a tail call, which uses no stack and so never ends in an overflow. The others
    // catch the error and go on, or spin inside a coroutine, which has hook state of its own in
    // Lua; the stop has to reach past both.
    const char* endless[] = {
        "function f() return f() end f()",
        "while true do end",
        "while true do pcall(function() while true do end end) end",
        "local co = coroutine.wrap(function() while true do end end) co()",
        "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
    };
    for (const char* text : endless) {
        g_machineLog.clear();
        EXPECT_NE(0, LuaDoString(L, text)) << text;
        EXPECT_NE(std::string::npos, g_machineLog.find("LUA ERROR: ")) << text << g_machineLog;
        EXPECT_NE(std::string::npos, g_machineLog.find("LuaStepInstructionLimit")) << text;
        // The machine goes on, with the full budget for the next step.
        EXPECT_EQ(0, LuaDoString(L, "n = 0 for i = 1, 30000 do n = n + i end")) << text;
        // 1 to 30000 adds up to 30000 * 30001 / 2 = 450015000. The loop fits the limit of 200000
        // only if the stopped step's count was not carried over.
        EXPECT_EQ(450015000, GlobalNumber("n"));
    }
    // Script function handles and module mains are steps too.
    WriteAll("Scripts/Spin.lua", "function Spin.main() while true do end end\n");
    g_machineLog.clear();
    // The true asks for main, which spins; the load comes back with the limit named in the last
    // error.
    LoadScriptModule(L, "Scripts/Spin.lua", "Spin", true);
    EXPECT_NE(std::string::npos, std::string(LuaGetLastError()).find("LuaStepInstructionLimit")) << LuaGetLastError();
    // 0 turns the limit off: 300000 rounds, more than 200000 instructions on their own, run to the
    // end.
    LuaStepInstructionLimit() = 0;
    EXPECT_EQ(0, LuaDoString(L, "n = 0 for i = 1, 300000 do n = n + 1 end"));
    EXPECT_EQ(300000, GlobalNumber("n"));
    LuaStepInstructionLimit() = old;
}

namespace {

// Limits set by name for the cases below and put back after: a short time
// limit so a case that only time can stop ends in a fraction of a second.
struct StepLimits {
    // The old values are read in the initializer list, before the body overwrites them. Time is in
    // milliseconds and memory in megabytes.
    StepLimits(int instructions, int milliseconds, int megabytes)
        : oldInstructions(LuaStepInstructionLimit()), oldTime(LuaStepTimeLimit()), oldMemory(LuaMemoryLimit()) {
        LuaStepInstructionLimit() = instructions;
        LuaStepTimeLimit() = milliseconds;
        LuaMemoryLimit() = megabytes;
    }
    // Runs when the test body ends, also when a failed ASSERT leaves it early, and before the
    // fixture closes the machine.
    ~StepLimits() {
        LuaStepInstructionLimit() = oldInstructions;
        LuaStepTimeLimit() = oldTime;
        LuaMemoryLimit() = oldMemory;
    }
    int oldInstructions, oldTime, oldMemory;
};

} // namespace

// Work the instruction count never saw (C functions, the collector's
// finalizers, a lookup's metamethod, memory) ends the step too, with its
// "LUA ERROR" line, and the machine goes on.
TEST_F(DataFolder, StepsThatHideFromTheInstructionCountAreStoppedToo) {
    WriteAll("Scripts/init.lua", "function init.main() end\n");
    // The instruction limit is set so high that the 300 ms or the 64 MB should end a case first.
    StepLimits limits(100000000, 300, 64);
    LuaStart();
    lua_State* L = GetLuaState();
    ASSERT_NE(nullptr, L);
    // line is what the log must name: a limit, or the function or change that was refused. Cases
    // that more than one limit may end ask only for the common part of the text.
    struct Case {
        const char* script;
        const char* line; // in the log
    } cases[] = {
        // one call of the pattern matcher
        {"string.find(string.rep('a', 20000), '.-.-.-b')", "LUA ERROR: "},
        {"string.gsub(string.rep('a', 20000), '(.-)(.-)(.-)b', '%1')", "LUA ERROR: "},
        // a few instructions, each a long C call
        {"while true do local s = string.rep('x', 3e6) end", "(LuaStepTimeLimit)"},
        {"local t, b = {}, ('x'):rep(1e4):rep(100) while true do t[#t + 1] = b .. #t end", "(LuaMemoryLimit)"},
        // finalizers run with hooks off: no script function reaches one
        {"local p = newproxy(true) getmetatable(p).__gc = function() while true do end end", "newproxy"},
        {"debug.setmetatable(V3D(1, 2, 3), {__gc = function() while true do end end})", "cannot be changed"},
        {"local v = V3D(1, 2, 3) getmetatable(v).__gc = function() while true do end end v = nil "
         "collectgarbage() collectgarbage() while true do end",
         "LuaStep"},
        {"debug.getregistry().vector3d.__gc = function() while true do end end", "getregistry"},
        {"debug.sethook() while true do end", "sethook"},
    };
    for (const Case& c : cases) {
        g_machineLog.clear();
        EXPECT_NE(0, LuaDoString(L, c.script)) << c.script;
        EXPECT_NE(std::string::npos, g_machineLog.find(c.line)) << c.script << "\n" << g_machineLog;
        // Finalizers and the garbage of the stopped step are dealt with here, so the size check
        // below measures what really stays in use.
        LuaCollectGarbageStep();
        lua_gc(L, LUA_GCCOLLECT, 0);
        // The next step gets a full budget, and V3D must still work after the cases that reach for
        // the vector's metatable.
        EXPECT_EQ(0, LuaDoString(L, "n = 0 for i = 1, 30000 do n = n + i end v = V3D(1, 2, 3).y")) << c.script;
        EXPECT_EQ(450015000, GlobalNumber("n"));
        EXPECT_EQ(2, GlobalNumber("v"));
        // 8 << 20 is 8 MiB, far below the 64 MB a case may fill, so memory held after a stopped
        // step would show.
        EXPECT_LT(LuaMachineBytes(), size_t(8) << 20) << c.script;
    }
    // A module's main is looked up inside its step, metamethods included.
    WriteAll("Scripts/Lookup.lua", "setmetatable(Lookup, {__index = function() while true do end end})\n");
    // Lookup defines no main, so looking it up calls the endless __index; this must happen inside
    // the step, where the limits apply.
    LoadScriptModule(L, "Scripts/Lookup.lua", "Lookup", true);
    EXPECT_NE(std::string::npos, std::string(LuaGetLastError()).find("LuaStep")) << LuaGetLastError();
    EXPECT_EQ(0, lua_gettop(L));
}

// The time limit counts the step's own work, not its waits: a level's
// loading step that waits on a slow disk or a loaded machine runs to its end.
TEST_F(DataFolder, AStepThatWaitsPastTheTimeLimitRunsToItsEnd) {
    WriteAll("Scripts/init.lua", "function init.main() end\n");
    // The same 300 ms limit as above, now with work that mostly sleeps.
    StepLimits limits(100000000, 300, 64);
    LuaStart();
    lua_State* L = GetLuaState();
    // A lambda without captures converts to the plain function pointer Lua expects. Returning 0
    // means that it leaves no results.
    lua_register(L, "Wait", [](lua_State*) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return 0;
    });
    // Six waits of 100 ms take 600 ms by the clock, twice the limit, but almost no processor time.
    // A limit on elapsed time would stop the loop near the third round.
    EXPECT_EQ(0, LuaDoString(L, "done = 0 for i = 1, 6 do Wait() done = i end")) << LuaGetLastError();
    EXPECT_EQ(6, GlobalNumber("done"));
}

// The counted matcher answers as Lua's own does.
TEST_F(DataFolder, CountedPatternsAnswerAsLuasOwn) {
    WriteAll("Scripts/init.lua", "function init.main() end\n");
    LuaStart();
    lua_State* counted = GetLuaState();
    // A plain state with Lua's own string library serves as the reference, so no expected answers
    // are written down here.
    lua_State* stock = luaL_newstate();
    luaL_openlibs(stock);
    // The pcall rows make malformed patterns and bad replacements part of the comparison, so the
    // error texts must match too.
    const char* expressions[] = {
        "string.find('hello world', 'o w')",
        "string.find('hello world', 'o', 6)",
        "string.find('hello', 'l', -2)",
        "string.find('a.b', '.', 1, true)",
        "string.find('abc', '')",
        "string.find('abc', '', 10)",
        "string.find('  key = value ', '^%s*(%w+)%s*=%s*(%w+)%s*$')",
        "string.match('Levels/Crypt/Map/Map3D.m3d', '([^/]+)%.(%a+)$')",
        "string.match('x = 12.5e3', '[%d%.e]+')",
        "string.match('THE (quick) fox', '%((%a+)%)')",
        "string.match('[[a]] [b]', '%b[]')",
        "string.match('hello', '()ll()')",
        "string.match('aaa', 'a-b')",
        "string.match('aaab', 'a-b')",
        "string.match('abab', '(ab)%1')",
        "string.match('THE (quick) fox', '%f[%a]%a+', 5)",
        "string.match('a\\0b', 'a%zb')",
        "string.match('key=val', '(%w+)=(%w*)')",
        "string.match('  x', '^%s*$')",
        "string.match('-12', '^[+-]?%d+$')",
        "string.match('a]b', '[]]')",
        "string.match('a-b', '[a%-]+')",
        "string.gsub('hello world', 'o', '0')",
        "string.gsub('hello world', '(%w+)', '<%1>')",
        "string.gsub('hello world', '%w+', '%0 %0', 1)",
        "string.gsub('abc', '', '-')",
        "string.gsub('hello', '^h', 'H')",
        "string.gsub('$name is $age', '%$(%w+)', {name = 'Ada', age = 36})",
        "string.gsub('1 2 3', '%d', function(d) return d * 2 end)",
        "string.gsub('x', 'x', '%%')",
        ("(function() local t = {} for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do t[#t + 1] = k .. v end "
         "return table.concat(t, ';') end)()"),
        "(function() local n = 0 for w in string.gmatch('one two  three', '%a*') do n = n + 1 end return n end)()",
        "('x'):rep(3):find('xx', 2)",
        "pcall(string.find, 'a', '%')",
        "pcall(string.find, 'a', '[a')",
        "pcall(string.find, 'a', '(a')",
        "pcall(string.find, 'a', 'a)')",
        "pcall(string.gsub, 'a', '(a)', '%2')",
        "pcall(string.match, 'a', '%f')",
        "pcall(string.gsub, 'a', 'a', true)",
        "pcall(string.gsub, 'a', 'a', function() return {} end)",
    };
    // Gathers an expression's results in a table and joins them as type and text, so the number 1
    // and the string '1' differ. A lone nil leaves the table empty and gives an empty text.
    auto Answer = [](lua_State* L, const char* expression) {
        const std::string code = std::string("local r = {") + expression +
                                 "} for i = 1, #r do r[i] = type(r[i]) .. ':' .. tostring(r[i]) end "
                                 "return table.concat(r, ' | ')";
        // An uncaught error is an answer as well. Both states run the same code text, so the
        // position in the message agrees too.
        if (luaL_dostring(L, code.c_str()) != 0) {
            std::string error = std::string("error ") + lua_tostring(L, -1);
            lua_pop(L, 1);
            return error;
        }
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    };
    for (const char* e : expressions)
        EXPECT_EQ(Answer(stock, e), Answer(counted, e)) << e;
    // The fixture closes only the machine's state; this one was made by the test and is closed by
    // it.
    lua_close(stock);
}
