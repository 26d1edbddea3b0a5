// Tag-stream bytes, the precompiled bundle, and module loading in a machine
// run over a temporary data folder (precompiled chunks are made here, at
// test time, never committed).
#include "FileSys/FilePak/PackArchive.h"
#include "LuaInterface/LuaBaseType.h"
#include "LuaInterface/LuaMachine.h"
#include "LuaInterface/LuaPrecompList.h"
#include "LuaInterface/LuaSingleTable.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string g_log;
void Sink(DebugChannel, const char* text, void*) {
    g_log += text;
}

class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char templ[] = "/tmp/luamachineXXXXXX";
        ASSERT_NE(nullptr, mkdtemp(templ));
        root = templ;
        ASSERT_EQ(0, getcwd(old, sizeof(old)) == nullptr);
        ASSERT_EQ(0, chdir(root.c_str()));
        ASSERT_EQ(0, system("mkdir -p Scripts"));
        UnmountPacks();
        ASSERT_FALSE(LoadPackFile("Data", ".")); // no pack here: loose files, as in development
        g_log.clear();
        SetDebugSink(Sink, nullptr);
    }
    void TearDown() override {
        LuaClose();
        UnmountPacks(); // back to pack mode: later machines in this process write no bundle
        SetDebugSink(nullptr, nullptr);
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
    char blob[3];
    EXPECT_TRUE(t.ReadBlob(blob, 3));
    EXPECT_STREQ("exit", t.TagName());
    t.FreeInput();
}

TEST_F(DataFolder, DamagedStreamsEndTheRead) {
    cSingleTable t;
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
        t.ReadString(s, sizeof(s)) || t.ReadInt(&i) || t.ReadBlob(blob, 16);
        EXPECT_STREQ("exit", t.TagName());
    }
    t.FreeInput();
}

TEST_F(DataFolder, BundleWrittenAndReadBack) {
    WriteAll("Scripts/init.lua", "init.main = function() Loaded = (Loaded or 0) + 1 end\n"
                                 "dofile = nil\n");
    LuaStart();
    ASSERT_NE(nullptr, GetLuaState());
    EXPECT_NE(std::string::npos, g_log.find("Compiling LUA file: Scripts/init.lua\n"));
    EXPECT_STREQ("", LuaGetLastError());
    // The compiled chunk and a bundle holding exactly the used module.
    const std::string chunk = ReadAll("Scripts/init.lc") /* resolved into the existing folder */;
    ASSERT_GT(chunk.size(), 4u);
    EXPECT_EQ(std::string("\x1BLua", 4), chunk.substr(0, 4));
    const std::string bundle = ReadAll("Scripts/CompiledLua.lbt");
    const std::string head = std::string("\x03\x0C\x00\x00\x00scripts/init", 17);
    ASSERT_EQ(head, bundle.substr(0, 17));
    EXPECT_EQ(17 + 5 + 5 + chunk.size() + 1, bundle.size());
    EXPECT_EQ('\0', bundle.back());
    LuaClose();

    // Second start: the module comes from the bundle (no compile, no open).
    g_log.clear();
    LuaStart();
    EXPECT_EQ(std::string::npos, g_log.find("Compiling"));
    EXPECT_EQ(std::string::npos, g_log.find("LUA Opening"));
    lua_getglobal(GetLuaState(), "Loaded");
    EXPECT_EQ(1, lua_tonumber(GetLuaState(), -1));
    lua_pop(GetLuaState(), 1);
    EXPECT_FALSE(LuaPrecompList::IsActive());
}

TEST_F(DataFolder, FailingMainIsReportedAndTheMachineGoesOn) {
    WriteAll("Scripts/init.lua", "function init.main() error('no luck') end\nx = 1\n");
    LuaStart();
    ASSERT_NE(nullptr, GetLuaState());
    const std::string e = LuaGetLastError();
    EXPECT_EQ(0u, e.find("LUA ERROR: Error at function init.main() : ")) << e;
    EXPECT_NE(std::string::npos, e.find("no luck"));
    // The console still runs lines; a line starting with a blank prints.
    LuaGetConsoleLineHook()("y = x + 1");
    LuaGetConsoleLineHook()(" y");
    LuaGetConsoleLineHook()("this is not lua");
    lua_getglobal(GetLuaState(), "y");
    EXPECT_EQ(2, lua_tonumber(GetLuaState(), -1));
    lua_pop(GetLuaState(), 1);
}

TEST_F(DataFolder, CompileErrorsAndMissingMain) {
    WriteAll("Scripts/init.lua", "this is not lua\n");
    LuaStart();
    ASSERT_NE(nullptr, GetLuaState());
    EXPECT_NE(std::string::npos, g_log.find("Error al precompilar el archivo de lua 'Scripts/init.lua'"));
    EXPECT_NE(std::string::npos, std::string(LuaGetLastError()).find("init.main()"));
    LuaClose();
    EXPECT_EQ(nullptr, LuaGetConsoleLineHook());

    WriteAll("Scripts/Other.lua", "OtherValue = 3\n");
    LuaStart();
    EXPECT_TRUE(LoadScriptModule(GetLuaState(), "Scripts/Other.lua", "Other", false));
    EXPECT_FALSE(LoadScriptModule(GetLuaState(), "Scripts/Missing.lua", "Missing", true));
    EXPECT_NE(std::string::npos, std::string(LuaGetLastError()).find("Missing.main()"));
}

TEST_F(DataFolder, DamagedBundleIsRefusedAndRewritten) {
    WriteAll("Scripts/init.lua", "function init.main() Ran = true end\n");
    WriteAll("Scripts/CompiledLua.lbt",
             std::string("\x03\x0C\x00\x00\x00scripts/init\x04\x05\x00\x00\x00\x08\x09", 25));
    LuaStart();
    EXPECT_NE(std::string::npos, g_log.find("damaged bundle"));
    lua_getglobal(GetLuaState(), "Ran");
    EXPECT_TRUE(lua_toboolean(GetLuaState(), -1));
    lua_pop(GetLuaState(), 1);
}

TEST_F(DataFolder, SingleTableScriptMembers) {
    LuaStart();
    lua_State* L = GetLuaState();
    cSingleTable t;
    PushBaseType(L, &t);
    lua_setglobal(L, "t");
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
    EXPECT_EQ(std::string("\x04\x02\x00\x00\x00\x07\x01", 7), ReadAll("data.bin").substr(0, 7));
    luaL_dostring(L, "return "
                     "tostring(r[1])..','..tostring(r[2])..','..tostring(r[3])..','..tostring(r[4])..','..tostring(r[5]"
                     ")..','..tostring(after)..','..kind");
    EXPECT_STREQ("2,true,hi,1.000000, 2.000000, 3.000000, 4.000000,0.5,nil,exit", lua_tostring(L, -1));
    lua_pop(L, 1);
    EXPECT_STREQ("src.lua", t.SourceFile.c_str());
    // bPrecompile: the target is missing, then newer than the source.
    t.TargetFile = "missing.bin";
    luaL_dostring(L, "return t.bPrecompile");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    LuaClose();
}

} // namespace
