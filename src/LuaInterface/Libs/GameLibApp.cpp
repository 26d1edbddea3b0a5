// Game library: application and level, preloading, files, display and
// device resets, music, and the tools of the development build.
//
// File names from scripts are data names: they stay under the data root
// ('\' or '/', any letter case); a name that climbs out is refused with the
// function's error text. The text output file is written beside its final
// name and replaces the old version only when it is closed, so a script that
// stops half way leaves the previous file whole.
#include "LuaInterface/Libs/GameLibApp.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/FrontEndCommands.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Engine/MovieQueue.h"
#include "Engine3d/Engine/SceneInfo.h"
#include "Engine3d/Render/RenderDevice.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/AbstractFile/FolderOps.h"
#include "FileSys/FilePak/FilePack.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/fixmempool/FixMemPool.h"
#include "Input/IDevice/InputHost.h"
#include "LuaInterface/Libs/GameLib.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaMachine.h"
#include "LuaInterface/LuaPrecompList.h"
#include "LuaInterface/LuaSingleTable.h"
#include "Main/Debug/DebugOutput.h"

#include <lua.hpp>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace {

// A reference to the one shared structure, so hooks that the application sets later are seen here
// at once. Any hook may still be empty, which is why the functions below test a hook before
// calling it and otherwise fall back to a fixed answer or do nothing.
GameAppHooks& H = GetGameAppHooks();

// The one output file: written at tempPath, renamed to finalPath when closed.
struct OutFileState {
    // Non-null exactly while an output file is open; the two paths have a meaning only during that
    // time.
    FILE* file = nullptr;
    std::string finalPath;
    std::string tempPath;
};
// Shared by CreateOutFile, OutFile, CloseFile and GameLibCloseOutFile, so scripts can have one
// output file open at a time.
OutFileState g_out;

// The disk path of a data name, or false when the name leaves the data root.
bool DataPath(const char* name, std::string* out) {
    // The name is checked before it is resolved, and null or empty names are refused here. The
    // output is written only on success, so callers must not use it after a false.
    if (!name || !*name || !CheckDataName(name))
        return false;
    char resolved[1024];
    if (!ResolveDataName(name, resolved, int(sizeof(resolved))))
        return false;
    *out = resolved;
    return true;
}

// Shared by the script names that take any arguments and return nothing. Keeping them in the table
// lets scripts call them without meeting nil.
int PushNothing(lua_State*) {
    return 0;
}

// Application and level ------------------------------------------------------

int LoadLevel(lua_State* L) {
    // This only passes on a request, and the answer is 1 whether or not a hook took it. Scripts
    // cannot read from it that the level was loaded.
    const char* path = "";
    LuaReadArgs(L, "s", &path);
    if (H.requestLevelLoad)
        H.requestLevelLoad(path);
    return LuaPushResults(L, "i", 1);
}
int GetLevelPath(lua_State* L) {
    return LuaPushResults(L, "s", H.levelPath ? H.levelPath() : "");
}
int GetNewLevelPath(lua_State* L) {
    return LuaPushResults(L, "s", H.newLevelPath ? H.newLevelPath() : "");
}
int GetLoadAborted(lua_State* L) {
    return LuaPushResults(L, "b", H.quitFlag ? H.quitFlag() : false);
}
int GetNetFlags(lua_State* L) {
    // The three lowest bits go out as separate numbers, lowest first: flags of 5 (binary 101)
    // answer 1, 0, 1.
    int f = H.netFlags ? H.netFlags() : 0;
    return LuaPushResults(L, "iii", f & 1, (f >> 1) & 1, (f >> 2) & 1);
}
int Pause(lua_State* L) {
    bool on = false;
    LuaReadArgs(L, "b", &on);
    if (H.setPaused)
        H.setPaused(on);
    return 0;
}
int Exit(lua_State*) {
    if (H.quit)
        H.quit();
    return 0;
}
int RunApp(lua_State* L) {
    const char* program = "";
    const char* arguments = "";
    LuaReadArgs(L, "ss", &program, &arguments);
    // Declared outside the block below because program may point into it until the hook has been
    // called.
    char own[128] = "";
    // An empty program name stands for the application's own module path, cut to 127 characters.
    // If that is empty as well, nothing is started.
    if (!*program) {
        std::snprintf(own, sizeof(own), "%s", H.modulePath ? H.modulePath() : "");
        program = own;
    }
    // The program gets its arguments as a vector; no shell sees the text.
    if (*program && H.runApp)
        H.runApp(program, arguments);
    return 0;
}
int InitLoading(lua_State*) {
    if (H.resetLoadingProgress)
        H.resetLoadingProgress();
    return 0;
}
int EndLoading(lua_State*) {
    if (H.endLoadingScreen)
        H.endLoadingScreen();
    return 0;
}
int SetLoadingScreen(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    SetLoadingScreenPicture(name);
    return 0;
}
int SetOverlayScreen(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    SetOverlayScreenPicture(name);
    return 0;
}
int GetMenu(lua_State* L) {
    // Without a menu object there is no result at all, so the script sees nil and never receives
    // an empty object.
    cBaseScriptType* menu = H.menuObject ? H.menuObject() : nullptr;
    return menu ? LuaPushResults(L, "o", menu) : 0;
}
int IsPlayingWithoutHUD(lua_State* L) {
    // The variable is looked up by name on each call. If it does not exist, value stays 0 and the
    // answer is false.
    cGvar* v = FindGvar("NoHUD");
    int value = 0;
    if (v)
        v->AccessInt("NoHUD", &value, false);
    return LuaPushResults(L, "b", value != 0);
}
int ScreenSaverEnable(lua_State* L) {
    bool on = true;
    LuaReadArgs(L, "b", &on);
    SetInputScreenSaverEnabled(on);
    return 0;
}
int SetEyefinity(lua_State*) {
    if (H.setDebugWindowLayout)
        H.setDebugWindowLayout();
    return 0;
}

// Preloading -------------------------------------------------------------------

int PreloadLibrary(lua_State* L) {
    const char* path = "";
    const char* module = "";
    bool run = true;
    LuaReadArgs(L, "ss|b", &path, &module, &run);
    UpdateMovies(false);
    // The module's results are whatever it leaves on the stack, counted as the growth in height.
    // With two arguments and a height of 3 afterwards, one value is returned. The height must
    // therefore be taken directly before the load.
    int top = lua_gettop(L);
    LoadScriptModule(L, path, module, run);
    int pushed = lua_gettop(L) - top;
    return pushed > 0 ? pushed : 0;
}

// Files ------------------------------------------------------------------------

bool Exists(const char* path, bool local) {
    // The local flag chooses where to look: with it cFile is asked, without it cFilePack.
    if (local) {
        cFile f;
        return f.Exist(path) != 0;
    }
    cFilePack f;
    return f.Exist(path) != 0;
}

// A script file counts as present in any of three forms, tried in this order: its name in the
// precompiled list, its compiled .LC file, and the source itself. Other files get just the last
// test. The extension is compared without regard to letter case.
int FileExist(lua_State* L) {
    const char* path = "";
    bool local = false;
    LuaReadArgs(L, "s|b", &path, &local);
    const char* dot = std::strrchr(path, '.');
    if (dot && strcasecmp(dot, ".lua") == 0) {
        // The precompiled list is asked with a lower-case name, while the later file tests use
        // other texts. The cast to unsigned char is needed because tolower is undefined for
        // negative char values.
        std::string lower = path;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (LuaPrecompList::Contains(lower.c_str()))
            return LuaPushResults(L, "b", true);
        char compiled[FILE_PATH_SIZE];
        ExpandPathTokens(compiled, path, "<U><D><N>.LC", int(sizeof(compiled)));
        if (Exists(compiled, local))
            return LuaPushResults(L, "b", true);
        // Without its compiled chunk the source itself counts: the loader
        // compiles it (loose files) or runs it (packs).
    }
    return LuaPushResults(L, "b", Exists(path, local));
}

// Carries the state into the FindFiles callback. The callback is passed as a plain function and
// cannot capture variables, so it gets this through its user pointer.
struct ListState {
    lua_State* L;
    bool folders;
    int count;
};

// Lists either folders or files, never both in one call. Nothing found answers nil and not an
// empty table, so scripts have to test the result before looping over it.
int GetFileList(lua_State* L) {
    const char* pattern = "";
    bool folders = false;
    LuaReadArgs(L, "s|b", &pattern, &folders);
    std::string disk;
    if (!DataPath(pattern, &disk))
        return 0;
    lua_newtable(L);
    ListState s = {L, folders, 0};
    FindFiles(
        disk.c_str(),
        [](const char*, const char* name, void* user, int isDirectory) {
            ListState* st = static_cast<ListState*>(user);
            // Skips entries of the kind not asked for, and the "." and ".." entries that a folder
            // listing contains.
            if ((isDirectory != 0) != st->folders || !std::strcmp(name, ".") || !std::strcmp(name, ".."))
                return;
            lua_pushstring(st->L, name);
            // The name is on top and the table right below it at -2, so nothing else may be left
            // on the stack between two callbacks. Counting up before storing makes the keys start
            // at 1.
            lua_rawseti(st->L, -2, ++st->count);
        },
        &s, false);
    if (s.count == 0) {
        lua_pop(L, 1);
        return 0;
    }
    return 1;
}

// Cuts up to two trailing line ends; a line that still begins with one loses it.
void PushLine(lua_State* L, char* line, int index) {
    // Works in the caller's buffer and shortens it in place. "abc\r\n" becomes "abc", and a lone
    // "\n" becomes an empty string that still takes its index, so blank lines keep their place in
    // the table.
    size_t n = std::strlen(line);
    for (int i = 0; i < 2 && n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'); ++i)
        line[--n] = '\0';
    if (line[0] == '\n')
        ++line;
    lua_pushstring(L, line);
    lua_rawseti(L, -2, index);
}

int GetTextFile(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    std::string disk;
    // DataPath has to come first, because it fills the disk path that the access test then reads.
    if (!DataPath(name, &disk) || FileAccessLocal(disk.c_str(), 0) != 0) {
        DebugPrintf("Error in Game.GetTextFile('%s')\nFile can't be found.\n", name);
        return 0;
    }
    FILE* f = std::fopen(disk.c_str(), "r");
    if (!f) {
        DebugPrintf("Error in Game.GetTextFile('%s')\nFile can't be readed.\n", name);
        return 0;
    }
    lua_newtable(L);
    char line[512];
    int index = 0;
    // One read takes at most 511 characters, so a longer line is spread over several entries: 600
    // characters plus the line end give one entry of 511 and one of 89.
    while (std::fgets(line, int(sizeof(line)), f))
        PushLine(L, line, ++index);
    std::fclose(f);
    return 1;
}

// The counterpart of GetTextFile for names read through the StdFile functions. It passes on the
// data name itself, not a resolved disk path. The file is opened in binary mode, so "\r\n" can
// arrive whole, and PushLine then removes both characters.
int GetTextFilePak(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    if (!CheckDataName(name) || FileAccessChecked(name, 0) != 0) {
        DebugPrintf("Error in Game.GetTextFile('%s')\nFile can't be found.\n", name);
        return 0;
    }
    cStdFile* f = StdFileOpen(name, "rb");
    if (!f) {
        DebugPrintf("Error in Game.GetTextFile('%s')\nFile can't be readed.\n", name);
        return 0;
    }
    lua_newtable(L);
    char line[512];
    int index = 0;
    while (StdFileGets(line, int(sizeof(line)), f))
        PushLine(L, line, ++index);
    StdFileClose(f);
    return 1;
}

// Opens the temporary file that OutFile writes to and CloseFile puts in place. The answer is true
// only when the file is open; each refusal is logged, answers false and leaves the shared state as
// it was.
int CreateOutFile(lua_State* L) {
    const char* name = "";
    bool writable = false;
    LuaReadArgs(L, "s|b", &name, &writable);
    if (g_out.file) {
        DebugPrintf("Error in Game.CreateOutFile('%s')\nFile already open.\n", name);
        return LuaPushResults(L, "b", false);
    }
    std::string disk;
    // A script's text file never replaces a file the game reads as its own.
    const bool gameFile = IsGameDataKind(name);
    if (gameFile)
        DebugPrintf("ERROR : File name to write refused: '%s' is a game data file\n", name);
    // The tests run from left to right and stop at the first refusal. DataPath stands last and
    // fills disk, so beyond this point the path is set and the name has passed all checks.
    if (gameFile || !CheckWriteName(name, nullptr) || !DataPath(name, &disk)) {
        DebugPrintf("Error in Game.CreateOutFile('%s')\nFile can't be created.\n", name);
        return LuaPushResults(L, "b", false);
    }
    // Clears the read-only mark on the final file, not on the temporary one.
    if (writable)
        SetFileReadOnly(disk.c_str(), false);
    // The temporary file lies in the same folder as the final one, so the later rename stays
    // within one file system and can replace the old file in a single step.
    std::string temp = disk + ".part";
    FILE* f = std::fopen(temp.c_str(), "w");
    if (!f) {
        DebugPrintf("Error in Game.CreateOutFile('%s')\nFile can't be created.\n", name);
        return LuaPushResults(L, "b", false);
    }
    // The state is filled only after the open succeeded. Setting it earlier would make a failed
    // call look like an open file to the next one.
    g_out.file = f;
    g_out.finalPath = disk;
    g_out.tempPath = temp;
    return LuaPushResults(L, "b", true);
}

int OutFile(lua_State* L) {
    const char* text = "";
    LuaReadArgs(L, "s", &text);
    if (!g_out.file) {
        DebugPrintf("Error in Game.OutFile('%s')\nFile not opened.\n", text);
        return 0;
    }
    // No line end is added, so a script must put "\n" into its text where a line should stop.
    std::fputs(text, g_out.file);
    return 0;
}

int CloseFile(lua_State*) {
    if (!g_out.file) {
        DebugPrintf("Error in Game.Game_CloseFile()\nFile not opened.\n");
        return 0;
    }
    // The shared pointer is cleared before anything can fail, so whatever happens below, the file
    // counts as closed and a new one can be created.
    FILE* f = g_out.file;
    g_out.file = nullptr;
    // fflush hands the buffered text to the system and fsync waits until it is on the disk. Both
    // come before the rename, so the final name does not point to contents that are still
    // unwritten.
    bool ok = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    // fclose stands first in the expression so that it runs even when flushing failed; the other
    // way round, a failure would skip it and leak the file.
    ok = std::fclose(f) == 0 && ok;
    // After a failed write the rename is not tried. In either case of failure the temporary file
    // is removed and the previous final file stays.
    if (!ok || std::rename(g_out.tempPath.c_str(), g_out.finalPath.c_str()) != 0) {
        DebugPrintf("Error in Game.Game_CloseFile()\nFile can't be written: %s\n", g_out.finalPath.c_str());
        std::remove(g_out.tempPath.c_str());
    }
    return 0;
}

int GetSingleTable(lua_State* L) {
    // The cast is needed because the push takes a variable argument list, where no conversion to
    // the base class happens by itself.
    return LuaPushResults(L, "o", static_cast<cBaseScriptType*>(&SharedSingleTable()));
}

// Display, device and sound --------------------------------------------------------

int GetVideoModes(lua_State* L) {
    int n = 0;
    LuaReadArgs(L, "i", &n);
    // Zero or a negative number asks how many modes there are. From 1 upwards it selects a mode,
    // with scripts counting from 1 and the engine from 0, so n = 1 reads index 0.
    if (n <= 0)
        return LuaPushResults(L, "i", GetVideoModeInfo(-1, nullptr, nullptr, nullptr));
    int w = 0, h = 0, bits = 0;
    int count = GetVideoModeInfo(n - 1, &w, &h, &bits);
    // Past the last mode the script still gets three values, all 0, and not nil.
    if (n > count)
        return LuaPushResults(L, "iii", 0, 0, 0);
    // Colour depths other than 16 and 32 are reported as 0.
    return LuaPushResults(L, "iii", w, h, bits == 32 || bits == 16 ? bits : 0);
}
int GetVideoCurrentMode(lua_State* L) {
    // Back to the scripts' counting from 1; an engine index of -1 would show as 0.
    return LuaPushResults(L, "i", ::GetVideoCurrentMode() + 1);
}
int SetVideoCurrentMode(lua_State* L) {
    int n = 0;
    LuaReadArgs(L, "i", &n);
    // The second value is the window choice: SetVideoAndWindow passes 0 or 1 there, while -1 here
    // says that the script made none.
    SetPendingDisplayMode(n - 1, -1);
    return 0;
}
int SetVideoAndWindow(lua_State* L) {
    int n = 0, windowed = 0;
    LuaReadArgs(L, "ii", &n, &windowed);
    SetPendingDisplayMode(n - 1, windowed != 0 ? 1 : 0);
    return 0;
}
int VideoAntialiasValid(lua_State* L) {
    int n = 0;
    LuaReadArgs(L, "i", &n);
    // The argument is read but has no influence: each level is reported as valid.
    return LuaPushResults(L, "i", 1);
}
int GetShadowResolutions(lua_State* L) {
    static const int kSizes[] = {391, 587, 783, 1566};
    lua_newtable(L);
    // The bound repeats the length of kSizes and has to change with it. Lua keys are one higher
    // than the array index, so 391 is stored under 1.
    for (int i = 0; i < 4; ++i) {
        lua_pushinteger(L, kSizes[i]);
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}
int Reset3D(lua_State*) {
    ResetEngine3D_All();
    return 0;
}
int ResetRender(lua_State*) {
    ResetEngine3D_Render();
    return 0;
}
int ResetTextures(lua_State*) {
    ResetEngine3D_Textures();
    return 0;
}
int ResetShadows(lua_State*) {
    ResetEngine3D_Shadows();
    return 0;
}
int ResetMatParams(lua_State*) {
    ResetEngine3D_MatParams();
    return 0;
}
int ResetSound(lua_State*) {
    ResetEngine3D_Sound();
    return 0;
}
int MusicPlayer(lua_State* L) {
    const char* name = "";
    const char* command = "play";
    // A double because the format letter "d" writes one; it is narrowed to float only for the
    // call. With just a name given, the command is "play" and the value 0.
    double value = 0;
    LuaReadArgs(L, "s|sd", &name, &command, &value);
    MusicPlayerCommand(name, command, float(value));
    return 0;
}

// Tools ------------------------------------------------------------------------

int ListModels(lua_State*) {
    if (H.listModels)
        H.listModels();
    return 0;
}
int ModelInfo(lua_State* L) {
    const char* name = "";
    int occurrence = 0;
    LuaReadArgs(L, "s|i", &name, &occurrence);
    // The tool reports a pattern without a match itself.
    if (H.modelInfo)
        H.modelInfo(name, occurrence);
    else
        DebugPrintf("Modelo no encontrado: %s\n", name);
    return 0;
}
// A table of names keyed 1 … n; empty when no loaded scene matches.
int PushNameTable(lua_State* L, const std::vector<std::string>& names) {
    lua_newtable(L);
    for (size_t i = 0; i < names.size(); ++i) {
        // Lua makes its own copy of the text, so the vector can be destroyed as soon as the caller
        // returns.
        lua_pushstring(L, names[i].c_str());
        lua_rawseti(L, -2, int(i + 1));
    }
    return 1;
}
int ModelNodesList(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    std::vector<std::string> names;
    ::ModelNodeNames(name, &names);
    return PushNameTable(L, names);
}
int ModelMaterialsList(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    std::vector<std::string> names;
    ::ModelMaterialNames(name, &names);
    return PushNameTable(L, names);
}
int BuildFont(lua_State* L) {
    const char* name = "";
    int a = 0, b = 0;
    LuaReadArgs(L, "sii", &name, &a, &b);
    if (H.buildFont)
        H.buildFont(name, a, b);
    return 0;
}
int BuildMap(lua_State*) {
    if (H.buildMap)
        H.buildMap();
    return 0;
}
int BuildMapBegin(lua_State*) {
    if (H.buildMapBegin)
        H.buildMapBegin();
    return 0;
}
int BuildMapEnd(lua_State*) {
    if (H.buildMapEnd)
        H.buildMapEnd();
    return 0;
}
// Answers the number of hits and the seconds taken. A hit count of -1 means that no batch was run,
// either because the count was refused or because no hook is set, and the seconds are 0.0 when it
// was refused.
int CastLineBatch(lua_State* L) {
    int count = 0, seed = 1;
    LuaReadArgs(L, "i|i", &count, &seed);
    double seconds = 0.0;
    // Each segment takes memory for the batch: a script's count is bounded.
    if (count < 0 || count > 1000000) {
        // Both limits are allowed, so 0 and 1000000 pass and 1000001 is refused before anything is
        // allocated for it.
        DebugPrintf("ERROR : CastLineBatch: count %d is outside 0..1000000\n", count);
        return LuaPushResults(L, "id", -1, seconds);
    }
    const int hits = H.castLineBatch ? H.castLineBatch(count, seed, &seconds) : -1;
    return LuaPushResults(L, "id", hits, seconds);
}
int PrintMemBlockData(lua_State*) {
    DumpFixMemPools();
    return 0;
}
// Answers a plain false for the debugger calls that scripts may test for success.
int AlwaysFalse(lua_State* L) {
    return LuaPushResults(L, "b", false);
}

// Several names share PushNothing or AlwaysFalse, so changing either of those changes all names
// that use it. The null pair ends the list and must stay last.
const luaL_Reg kFunctions[] = {
    {"LoadLevel", LoadLevel},
    {"GetLevelPath", GetLevelPath},
    {"GetNewLevelPath", GetNewLevelPath},
    {"GetLoadAborted", GetLoadAborted},
    {"GetNetFlags", GetNetFlags},
    {"Pause", Pause},
    {"Exit", Exit},
    {"HardExit", PushNothing},
    {"RunApp", RunApp},
    {"InitLoading", InitLoading},
    {"EndLoading", EndLoading},
    {"SetLoadingScreen", SetLoadingScreen},
    {"SetOverlayScreen", SetOverlayScreen},
    {"GetMenu", GetMenu},
    {"IsPlayingWithoutHUD", IsPlayingWithoutHUD},
    {"ScreenSaverEnable", ScreenSaverEnable},
    {"SetEyefinity", SetEyefinity},
    {"ChangedAdvGraphFocus", PushNothing},
    {"PreloadLibrary", PreloadLibrary},
    {"FileExist", FileExist},
    {"GetFileList", GetFileList},
    {"GetFileList2", PushNothing},
    {"GetTextFile", GetTextFile},
    {"GetTextFilePak", GetTextFilePak},
    {"CreateOutFile", CreateOutFile},
    {"OutFile", OutFile},
    {"CloseFile", CloseFile},
    {"GetSingleTable", GetSingleTable},
    {"GetVideoModes", GetVideoModes},
    {"GetVideoCurrentMode", GetVideoCurrentMode},
    {"SetVideoCurrentMode", SetVideoCurrentMode},
    {"SetVideoAndWindow", SetVideoAndWindow},
    {"VideoAntialiasValid", VideoAntialiasValid},
    {"GetShadowResolutions", GetShadowResolutions},
    {"Reset3D", Reset3D},
    {"ResetRender", ResetRender},
    {"ResetTextures", ResetTextures},
    {"ResetShadows", ResetShadows},
    {"ResetMatParams", ResetMatParams},
    {"ResetSound", ResetSound},
    {"MusicPlayer", MusicPlayer},
    {"VideoPlayer", PushNothing},
    {"ScreenShot", PushNothing},
    {"ProcessDVF", PushNothing},
    {"ListModels", ListModels},
    {"ModelInfo", ModelInfo},
    {"ModelNodesList", ModelNodesList},
    {"ModelMaterialsList", ModelMaterialsList},
    {"BuildFont", BuildFont},
    {"BuildMap", BuildMap},
    {"BuildMapBegin", BuildMapBegin},
    {"BuildMapEnd", BuildMapEnd},
    {"CastLineBatch", CastLineBatch},
    {"PrintMemBlockData", PrintMemBlockData},
    {"SetDebugWatch", AlwaysFalse},
    {"GetDebugWatch", PushNothing},
    {"SetDataBreak", AlwaysFalse},
    {"SetBreakPoint", AlwaysFalse},
    {"GetBreakPoint", PushNothing},
    {nullptr, nullptr},
};

} // namespace

// The structure is created on the first call, not at a fixed moment during start-up. That lets the
// reference H be set up at start-up, and other files' start-up code call this too, without
// depending on the order in which files are initialised.
GameAppHooks& GetGameAppHooks() {
    static GameAppHooks h;
    return h;
}

const luaL_Reg* GameLibAppFunctions() {
    return kFunctions;
}

// Drops an output file that a script left open: it is closed and its temporary file deleted
// without a rename, so the final file keeps its earlier contents. With no open file it does
// nothing and may be called repeatedly.
void GameLibCloseOutFile() {
    if (!g_out.file)
        return;
    std::fclose(g_out.file);
    g_out.file = nullptr;
    std::remove(g_out.tempPath.c_str());
}
