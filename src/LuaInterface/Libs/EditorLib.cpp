// The "Editor" script library.
#include "LuaInterface/Libs/EditorLib.h"

#include "EditorInterface/EditorClipBoard.h"
#include "EditorInterface/EditorInterface.h"
#include "EditorInterface/GrassBuilder.h"
#include "EditorInterface/Host/EditorHost.h"
#include "EditorInterface/PropertiesDialog.h"
#include "EditorInterface/Testers/EditorAnimTester.h"
#include "EditorInterface/Testers/EditorSceneTester.h"
#include "EditorInterface/Testers/TrackTimingManager.h"
#include "Entities/Entity.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Entities/Camera/SectorPresets.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Math/Matrix.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaMachine.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/PhysicsScene.h"
#include "platform/userfs/UserFolders.h"
#include "platform/window/FileDialog.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A name's position here is the group number EditorCollisionGroup returns, so
// "COLLISION_GROUP_WALL" gives 5. Inserting or reordering names would renumber the groups that
// scripts switch by name.
const char* const kCollisionGroups[] = {
    "COLLISION_GROUP_NONE",     "COLLISION_GROUP_GENERIC", "COLLISION_GROUP_VISIBLE", "COLLISION_GROUP_LOGIC",
    "COLLISION_GROUP_CHAR",     "COLLISION_GROUP_WALL",    "COLLISION_GROUP_AI",      "COLLISION_GROUP_AI2D",
    "COLLISION_GROUP_AI3D",     "COLLISION_GROUP_PLAYER",  "COLLISION_GROUP_DYNELEM", "COLLISION_GROUP_PARTICLES",
    "COLLISION_GROUP_AI_AUX",
};
// Must equal the number of names above, because EditorCollisionGroup indexes the table up to this
// bound. It also limits the numbers accepted as text and is what scripts get from
// GetMaxCollisionGroups.
constexpr int kMaxCollisionGroups = 13;

// "." and ".." resolved, '\\' as '/'; false when ".." climbs above the root.
bool Normalise(const std::string& path, std::string* out) {
    // The path is split into parts, and each ".." drops the part before it: "/data/./a/../b"
    // collects data and a, loses a, then adds b and gives "/data/b". Empty parts vanish, so "//"
    // counts as "/". The result begins with "/" even when the input did not.
    std::vector<std::string> parts;
    std::string part;
    // Working on a copy lets the caller pass the same string as input and output, as Inside does
    // with its folder.
    std::string text = path;
    for (char& c : text)
        if (c == '\\')
            c = '/';
    // The added slash flushes the last part, since a part is stored only when a slash follows it.
    text += '/';
    for (char c : text) {
        if (c != '/') {
            part += c;
            continue;
        }
        if (part == "..") {
            if (parts.empty())
                return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    }
    out->clear();
    for (const std::string& p : parts)
        *out += "/" + p;
    if (out->empty())
        *out = "/";
    return true;
}

// Expects a path that is already normalised or resolved; only the folder is normalised here. An
// empty folder contains nothing, so an unknown data or user folder never matches.
bool Inside(const std::string& path, std::string folder) {
    if (folder.empty() || !Normalise(folder, &folder))
        return false;
    // Comparing with the slash included keeps "/data2/x" from counting as inside "/data"; the
    // folder itself does count.
    return path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0;
}

// The file functions reach the data folder and the user's data folder only:
// a relative path goes under the data folder. False, with a log line, for
// anything else.
// The data folder: the data root when one is set, else the folder the game
// runs in (its files are opened from there).
std::string DataFolder() {
    const char* root = GetDataRoot();
    if (root && root[0])
        return root;
    char buffer[1024];
    return getcwd(buffer, sizeof(buffer)) ? buffer : "";
}

// On success out receives the normalised path with its links unresolved, and callers must open
// that rather than the script's text. On failure out is left alone. A null or empty path is
// refused, and a leading slash of either kind makes the path absolute, so it is not put under the
// data folder.
bool EditorPath(const char* function, const char* path, std::string* out) {
    std::string full = path ? path : "";
    const std::string data = DataFolder();
    if (!full.empty() && full[0] != '/' && full[0] != '\\')
        full = data + "/" + full;
    std::string normal;
    const std::string userFolder = GetGameUserFolder(GetUserDataDir(), false);
    bool ok = !full.empty() && Normalise(full, &normal) && (Inside(normal, data) || Inside(normal, userFolder));
    if (ok) {
        // Links are followed as the system would: the deepest part that
        // exists must resolve inside a folder too.
        std::string existing = normal;
        // Files about to be created do not exist yet, so realpath fails on them. The loop cuts the
        // last part until something resolves: for "/data/a/new.txt" with only "/data/a" present,
        // the second try succeeds and that folder is the one tested below.
        char resolved[PATH_MAX];
        while (!existing.empty() && !::realpath(existing.c_str(), resolved)) {
            const size_t cut = existing.find_last_of('/');
            existing = cut == std::string::npos || cut == 0 ? "" : existing.substr(0, cut);
        }
        // The folders are resolved too, because a data folder reached through a link would
        // otherwise not match the resolved path.
        char folder[PATH_MAX];
        const bool inData = ::realpath(data.c_str(), folder) && Inside(resolved, folder);
        const bool inUser = !userFolder.empty() && ::realpath(userFolder.c_str(), folder) && Inside(resolved, folder);
        ok = !existing.empty() && (inData || inUser);
    }
    if (!ok) {
        DebugPrintf("Editor.%s: '%s' is outside the data folders; refused\n", function, path ? path : "");
        return false;
    }
    *out = normal;
    return true;
}

int MessageBoxFn(lua_State* L) {
    const char *text = "", *buttons = "", *icon = "";
    LuaReadArgs(L, "sss", &text, &buttons, &icon);
    return LuaPushResults(L, "i", EditorMessageBox(text, buttons, icon));
}

// A cancelled dialog gives the script nil instead of an empty text, so the script can test the
// result directly.
int FileDialogResult(lua_State* L, bool chosen, const std::string& path) {
    if (!chosen) {
        lua_pushnil(L);
        return 1;
    }
    return LuaPushResults(L, "s", path.c_str());
}

std::string WorkingFolder() {
    char buffer[1024];
    return getcwd(buffer, sizeof(buffer)) ? buffer : "";
}

// Both arguments are optional. A folder still null after reading falls back to the working folder,
// and the chosen path is cut to 1023 characters before it reaches the script.
int GetSaveFileNameFn(lua_State* L) {
    const char *folder = nullptr, *filter = "";
    LuaReadArgs(L, "|ss", &folder, &filter);
    FileDialogRequest r;
    r.title = "Save";
    r.folder = folder ? folder : WorkingFolder();
    r.filter = filter ? filter : "";
    std::string path;
    const bool chosen = ShowSaveFileDialog(r, &path);
    return FileDialogResult(L, chosen, path.substr(0, 1023));
}

int GetOpenFileNameFn(lua_State* L) {
    const char *folder = nullptr, *filter = "";
    LuaReadArgs(L, "|ss", &folder, &filter);
    FileDialogRequest r;
    r.title = "Select .M3D to export";
    r.folder = folder ? folder : WorkingFolder();
    r.filter = filter ? filter : "";
    std::string path;
    const bool chosen = ShowOpenFileDialog(r, &path);
    return FileDialogResult(L, chosen, path.substr(0, 1023));
}

int GetWorkingFolderFn(lua_State* L) {
    return LuaPushResults(L, "s", WorkingFolder().c_str());
}

// Gives 0 for success and -1 for failure, unlike DeleteFile and CopyFile, where 1 is success and 0
// failure. mkdir makes one level, so a missing parent fails, and so does a folder that already
// exists.
int MakeDirFn(lua_State* L) {
    const char* path = "";
    LuaReadArgs(L, "s", &path);
    std::string full;
    if (!EditorPath("MakeDir", path, &full))
        return LuaPushResults(L, "i", -1);
    return LuaPushResults(L, "i", ::mkdir(full.c_str(), 0755) == 0 ? 0 : -1);
}

int DeleteFileFn(lua_State* L) {
    const char* path = "";
    LuaReadArgs(L, "s", &path);
    std::string full;
    if (!EditorPath("DeleteFile", path, &full))
        return LuaPushResults(L, "i", 0);
    struct stat st;
    // stat follows links while unlink removes the link itself: a link to a folder is refused, and
    // a link to a file goes away without touching its target. A missing file gives 0.
    const bool ok = ::stat(full.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(full.c_str()) == 0;
    return LuaPushResults(L, "i", ok ? 1 : 0);
}

int CopyFileFn(lua_State* L) {
    const char *from = "", *to = "";
    LuaReadArgs(L, "ss", &from, &to);
    std::string a, b;
    if (!EditorPath("CopyFile", from, &a) || !EditorPath("CopyFile", to, &b))
        return LuaPushResults(L, "i", 0);
    // The source is opened before the target, because opening the target truncates it. A source
    // that cannot be read therefore leaves an existing target as it was.
    std::ifstream in(a, std::ios::binary);
    if (!in)
        return LuaPushResults(L, "i", 0);
    std::ofstream out(b, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return LuaPushResults(L, "i", out.good() ? 1 : 0);
}

// Matches the whole text, case-sensitively. "*" first tries to stand for nothing, then swallows
// one character and tries again: for "*.m3d" on "a.m3d", ".m3d" fails at the a, the star takes it,
// and the rest matches. "?" needs exactly one character.
bool WildMatch(const char* p, const char* t) {
    if (!*p)
        return !*t;
    if (*p == '*')
        return WildMatch(p + 1, t) || (*t && WildMatch(p, t + 1));
    return *t && (*p == '?' || *p == *t) && WildMatch(p + 1, t + 1);
}

int GetFolderFilesFn(lua_State* L) {
    const char* pattern = "";
    LuaReadArgs(L, "s", &pattern);
    const std::string text = pattern;
    const size_t cut = text.find_last_of("/\\");
    const std::string folderPart = cut == std::string::npos ? "" : text.substr(0, cut);
    const std::string filePattern = cut == std::string::npos ? text : text.substr(cut + 1);
    std::string folder;
    if (!EditorPath("GetFolderFiles", folderPart.empty() ? "." : folderPart.c_str(), &folder))
        return 0;
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            struct stat st;
            if (name == "." || name == ".." || !WildMatch(filePattern.c_str(), name.c_str()))
                continue;
            if (::stat((folder + "/" + name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
                names.push_back(name);
        }
        ::closedir(d);
    }
    // Returning 0 from a Lua function means no results, so the script sees nil and not an empty
    // table.
    if (names.empty())
        return 0;
    // readdir promises no order, so sorting gives scripts a stable list.
    std::sort(names.begin(), names.end());
    lua_newtable(L);
    lua_pushstring(L, folderPart.c_str());
    lua_rawseti(L, -2, 1);
    for (size_t i = 0; i < names.size(); ++i) {
        lua_pushstring(L, names[i].c_str());
        lua_rawseti(L, -2, int(i + 2));
    }
    return 1;
}

int ReadLineFromLuaFn(lua_State* L) {
    const char* path = "";
    LuaReadArgs(L, "s", &path);
    std::string full;
    if (!EditorPath("ReadLineFromLua", path, &full))
        return 0;
    std::FILE* f = std::fopen(full.c_str(), "rb");
    if (!f)
        return 0;
    // fgets keeps one byte for the terminator, so a longer first line is cut to 254 characters. An
    // empty file gives an empty text, while a file that does not open gives no result.
    char line[255] = {};
    if (!std::fgets(line, sizeof(line), f))
        line[0] = 0;
    std::fclose(f);
    // strcspn returns the text's length when there is no line end, so this then just rewrites the
    // terminator. Stopping at either character handles both "\n" and "\r\n" files.
    line[std::strcspn(line, "\r\n")] = 0;
    return LuaPushResults(L, "s", line);
}

int GetPrintableStringFn(lua_State* L) {
    const char* text = "";
    LuaReadArgs(L, "s", &text);
    return LuaPushResults(L, "s", EditorPrintableString(text).c_str());
}

int ContainsStringFn(lua_State* L) {
    const char *a = "", *b = "";
    LuaReadArgs(L, "ss", &a, &b);
    return LuaPushResults(L, "b", std::strstr(a, b) != nullptr);
}

int BeginsWithStringFn(lua_State* L) {
    const char *a = "", *b = "";
    LuaReadArgs(L, "ss", &a, &b);
    // strstr returns the start of the text for an empty search text, so every text begins with "".
    return LuaPushResults(L, "b", std::strstr(a, b) == a);
}

int EndsWithStringFn(lua_State* L) {
    const char *a = "", *b = "";
    LuaReadArgs(L, "ss", &a, &b);
    // The first occurrence must be the one that ends the text.
    const char* at = std::strstr(a, b);
    // For "walk.m3d" and ".m3d" the match is at 4, and 4 + 4 equals the length 8, so the answer is
    // true. For "abab" and "ab" the first match is at 0, and 0 + 2 is not 4, so the answer is
    // false.
    return LuaPushResults(L, "b", at && at + std::strlen(b) == a + std::strlen(a));
}

int GetTextFn(lua_State* L) {
    const char *prompt = "", *b = "", *c = "";
    LuaReadArgs(L, "s|ss", &prompt, &b, &c);
    IEditorHost* host = GetEditorHost();
    if (!host)
        return LuaPushResults(L, "s", "");
    // The question has to be asked before the answer is fetched. A script cannot tell an empty
    // answer from a missing host, as both give an empty text.
    host->AskText(prompt, b ? b : "", c ? c : "");
    return LuaPushResults(L, "s", host->GetAskedText().c_str());
}

// Returns three booleans: whether the first file opened, whether the second did, and whether they
// match. A refused path counts as a file that did not open.
int CompareM3DFn(lua_State* L) {
    const char *a = "", *b = "";
    LuaReadArgs(L, "ss", &a, &b);
    std::string pa, pb;
    const bool okA = EditorPath("CompareM3D", a, &pa);
    const bool okB = EditorPath("CompareM3D", b, &pb);
    std::FILE* fa = okA ? std::fopen(pa.c_str(), "rb") : nullptr;
    std::FILE* fb = okB ? std::fopen(pb.c_str(), "rb") : nullptr;
    bool same = false;
    if (fa && fb) {
        // Only the first 512 bytes are compared, so files that differ later still count as the
        // same. The byte counts must agree too: a 300-byte file never matches one of 512 bytes or
        // more.
        char x[512], y[512];
        const size_t n = std::fread(x, 1, sizeof(x), fa);
        const size_t m = std::fread(y, 1, sizeof(y), fb);
        same = n == m && std::memcmp(x, y, n) == 0;
    }
    const bool hasA = fa != nullptr, hasB = fb != nullptr;
    if (fa)
        std::fclose(fa);
    if (fb)
        std::fclose(fb);
    return LuaPushResults(L, "bbb", hasA, hasB, same);
}

int GetM3DFramesFn(lua_State* L) {
    const char* path = "";
    LuaReadArgs(L, "s", &path);
    std::string full;
    if (!EditorPath("GetM3DFrames", path, &full))
        return 0;
    std::ifstream f(full, std::ios::binary);
    // A file that does not open leaves this empty, and ReadM3DFrameRange rejects an empty string,
    // so no separate test is needed.
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    int first = 0, last = 0;
    if (!ReadM3DFrameRange(bytes, &first, &last))
        return 0;
    return LuaPushResults(L, "ii", first, last);
}

int GetModelPresetsFn(lua_State* L) {
    const char* path = "";
    LuaReadArgs(L, "s", &path);
    std::string full;
    if (!EditorPath("GetModelPresets", path, &full))
        return 0;
    const size_t dot = full.find_last_of('.');
    const size_t slash = full.find_last_of('/');
    // The extension is cut only when the last dot comes after the last slash. "models/a.m3d"
    // becomes "models/a.ini", while "set.v2/a" keeps its folder name and becomes "set.v2/a.ini".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        full.resize(dot);
    std::ifstream f(full + ".ini");
    std::vector<std::string> presets;
    std::string line;
    while (std::getline(f, line)) {
        // Skipping "[" along with blanks accepts both section headers and plain lines:
        // "[Preset:Night]" is matched from position 1 and yields "Night".
        size_t at = line.find_first_not_of(" \t[");
        if (at == std::string::npos || line.compare(at, 7, "Preset:") != 0)
            continue;
        std::string name = line.substr(at + 7);
        // With no stop character find_first_of returns npos, the largest size_t, so min keeps the
        // full name. Repeated names stay in the list in file order.
        name.resize(std::min(name.size(), name.find_first_of("]=\r")));
        presets.push_back(name);
    }
    if (presets.empty())
        return 0;
    lua_newtable(L);
    for (size_t i = 0; i < presets.size(); ++i) {
        lua_pushstring(L, presets[i].c_str());
        lua_rawseti(L, -2, int(i + 1));
    }
    return 1;
}

// Turns a point about X, then Y, then Z, with the angles in degrees. Rotations do not commute, so
// changing the order changes the result whenever more than one angle is set.
int RotateV3DFn(lua_State* L) {
    float x = 0, y = 0, z = 0, ax = 0, ay = 0, az = 0;
    LuaReadArgs(L, "ffffff", &x, &y, &z, &ax, &ay, &az);
    V3D p(x, y, z);
    const float toRad = 3.14159265f / 180.0f;
    const float angles[3] = {ax, ay, az};
    for (int axis = 0; axis < 3; ++axis) {
        if (angles[axis] == 0.0f)
            continue;
        M4D m;
        if (axis == 0)
            m.SetRotationX(angles[axis] * toRad);
        else if (axis == 1)
            m.SetRotationY(angles[axis] * toRad);
        else
            m.SetRotationZ(angles[axis] * toRad);
        // The result goes to a separate point so that the source stays whole while the transform
        // reads it; the next axis then starts from the turned point.
        V3D out = p;
        M4DTransformPoint(&out, p, m);
        p = out;
    }
    return LuaPushResults(L, "fff", double(p.x), double(p.y), double(p.z));
}

// Host operations: nothing without a host.
template <void (*F)(IEditorHost*)> int HostCall(lua_State*) {
    // A lua_CFunction carries no data of its own, so the operation is a template argument. Each
    // instantiation is a separate plain function that can stand in kEditorFunctions.
    if (IEditorHost* host = GetEditorHost())
        F(host);
    return 0;
}
void ShowFX(IEditorHost* h) {
    h->ShowFXEditorWindow();
}
// The second argument of EnableTesterTool picks the tool: 0 for the animation tester, 1 for the
// scene tester.
void AnimOn(IEditorHost* h) {
    h->EnableTesterTool(true, 0);
}
void AnimOff(IEditorHost* h) {
    h->EnableTesterTool(false, 0);
}
void SceneOn(IEditorHost* h) {
    h->EnableTesterTool(true, 1);
}
void Refresh(IEditorHost* h) {
    h->RefreshAnimTesterCombos();
}
void SectorPresets(IEditorHost* h) {
    h->ShowSectorPresetsDialog();
}

// Not a HostCall, because the actors must be cleared even when no host is present to switch the
// tool off.
int DisableSceneTesterToolFn(lua_State*) {
    if (IEditorHost* host = GetEditorHost())
        host->EnableTesterTool(false, 1);
    CEditorSceneTester::Get()->ClearActors();
    return 0;
}

int SetAnimTesterActionFn(lua_State* L) {
    const char* action = "";
    LuaReadArgs(L, "s", &action);
    if (IEditorHost* host = GetEditorHost())
        host->SetAnimTesterAction(action);
    return 0;
}

int GetAnimTesterActionFn(lua_State* L) {
    IEditorHost* host = GetEditorHost();
    // If the host returns a temporary string, it lives until the end of this statement, so the
    // pointer has to be pushed here and not kept for later.
    return LuaPushResults(L, "s", host ? host->GetAnimTesterAction().c_str() : "");
}

// Stands behind the metrics names so that scripts calling them do not fail on a nil field. The
// getters give no value.
int Nothing(lua_State*) {
    return 0;
}

int EnableCollisionGroupVisualizationFn(lua_State* L) {
    const char* name = "";
    bool on = false;
    LuaReadArgs(L, "sb", &name, &on);
    const int group = EditorCollisionGroup(name);
    if (group < 0) {
        DebugPrintf("Editor: collision group '%s' unknown\n", name);
        return 0;
    }
    // Group 0, reached by the name "COLLISION_GROUP_NONE", is passed to the physics scene alone;
    // the editor interface is told about groups from 1 up.
    SetPhysicsDebugVisible(group, on);
    if (group >= 1)
        CEditorInterface::GetInstance()->SetCollisionGroupVisible(group, on);
    return 0;
}

int GetMaxCollisionGroupsFn(lua_State* L) {
    return LuaPushResults(L, "i", kMaxCollisionGroups);
}

int CreatePropertiesDialogFn(lua_State* L) {
    const char* title = "";
    float x = 0, y = 0;
    LuaReadArgs(L, "sff", &title, &x, &y);
    CPropertiesDialog* dialog =
        CEditorInterface::GetInstance()->CreatePropertiesDialog(title, ScriptNumberToInt(x), ScriptNumberToInt(y));
    // The dialog is handed over as its cBaseScriptType base, the type ReadEntity reads objects
    // back as, so both directions agree on the pointer. The other "o" results here do the same.
    return LuaPushResults(L, "o", static_cast<cBaseScriptType*>(dialog));
}

int GetCurrentSceneCameraNamesFn(lua_State* L) {
    CModelCamera* camera = GetActiveCamera();
    if (!camera)
        return 0;
    char names[10][64];
    const int count = camera->ListCompositeCameras(names, 10);
    if (count <= 0)
        return 0;
    lua_newtable(L);
    // The names start at index 0, unlike the other lists in this library, so Lua's ipairs would
    // skip the first one. The second test keeps the loop inside the ten-name buffer if the camera
    // reports a larger count.
    for (int i = 0; i < count && i < 10; ++i) {
        lua_pushstring(L, names[i]);
        lua_rawseti(L, -2, i);
    }
    return 1;
}

int ForceSceneCameraFn(lua_State* L) {
    const char* name = "";
    LuaReadArgs(L, "s", &name);
    // The camera keeps a short name: SetNodeName cuts it to its buffer.
    if (CModelCamera* camera = GetActiveCamera())
        camera->SetNodeName(name);
    return 0;
}

int GetActiveSectorPresetFn(lua_State* L) {
    CSectorPresetManager* m = GetSectorPresetManager();
    return LuaPushResults(L, "s", m ? m->appliedName : "");
}

int GetTrackTimingManagerFn(lua_State* L) {
    return LuaPushResults(L, "o", static_cast<cBaseScriptType*>(CTrackTimingManager::GetInstance()));
}

int GetGrassBuilderFn(lua_State* L) {
    return LuaPushResults(L, "o", static_cast<cBaseScriptType*>(CGrassBuilder::Get()));
}

int UndoFn(lua_State*) {
    if (CEditorClipBoard* c = CEditorClipBoard::GetInstance())
        c->Undo();
    return 0;
}

int RedoFn(lua_State*) {
    if (CEditorClipBoard* c = CEditorClipBoard::GetInstance())
        c->Redo();
    return 0;
}

int ResetClipBoardFn(lua_State*) {
    if (CEditorClipBoard* c = CEditorClipBoard::GetInstance())
        c->ResetClipBoard();
    return 0;
}

int NotifySavingScriptsFn(lua_State* L) {
    float n = 0;
    LuaReadArgs(L, "f", &n);
    // Only the number 1 switches the flag on; 0, 2 or anything else that converts to another
    // integer switches it off.
    if (CEditorClipBoard* c = CEditorClipBoard::GetInstance())
        c->SetSavingScripts(ScriptNumberToInt(n) == 1);
    return 0;
}

// Testers. Arguments that do not read leave the testers as they are.
cEntity* ReadEntity(lua_State* L) {
    // Starts null because dynamic_cast passes null through. Null then covers both no object and a
    // script object that is not an entity, and callers need a single test.
    cBaseScriptType* o = nullptr;
    LuaReadArgs(L, "o", &o);
    return dynamic_cast<cEntity*>(o);
}

int SetAnimTesterObjectFn(lua_State* L) {
    if (cEntity* e = ReadEntity(L))
        CEditorAnimTester::Get()->SetObject(e);
    else
        DebugPrintf("Editor: SetAnimTesterObject wants an entity\n");
    return 0;
}

int SetSceneTesterObjectFn(lua_State* L) {
    if (cEntity* e = ReadEntity(L))
        CEditorSceneTester::Get()->SetObject(e);
    else
        DebugPrintf("Editor: SetSceneTesterObject wants an entity\n");
    return 0;
}

// Reads the arguments by letters, "s" texts (cut to 255 characters), "i" and
// "f" numbers, without raising: false when one does not read.
struct sTesterArgs {
    // Texts and numbers are stored apart, so an index counts arguments of its own kind. With
    // "ssssiiis" the eighth Lua argument is S(4) and the fifth is f[0].
    std::vector<std::string> s;
    std::vector<float> f;
    // Appends to the lists, so it is meant for one call on a fresh object, and a false result can
    // leave them partly filled. Types are tested strictly: the number 5 is not taken as a text,
    // nor "5" as a number. Letters other than "s" read a number, and arguments beyond the letters
    // are ignored.
    bool Read(lua_State* L, const char* letters) {
        for (int i = 0; letters[i]; ++i) {
            const int index = i + 1;
            if (letters[i] == 's') {
                if (lua_type(L, index) != LUA_TSTRING)
                    return false;
                s.push_back(std::string(lua_tostring(L, index)).substr(0, 255));
            } else {
                if (lua_type(L, index) != LUA_TNUMBER)
                    return false;
                f.push_back(float(lua_tonumber(L, index)));
            }
        }
        return true;
    }
    // The index is not checked, so it may be used only after Read succeeded with enough "s"
    // letters. The pointer lasts as long as this object and its list stay unchanged.
    const char* S(size_t i) const { return s[i].c_str(); }
};

int SelectSceneActorFn(lua_State* L) {
    sTesterArgs a;
    if (a.Read(L, "s"))
        CEditorSceneTester::Get()->SelectActor(a.S(0));
    return 0;
}

int AddSceneActorToSceneTesterFn(lua_State* L) {
    if (cEntity* e = ReadEntity(L))
        CEditorSceneTester::Get()->AddSceneActor(e);
    return 0;
}

int ClearActorsFn(lua_State*) {
    CEditorSceneTester::Get()->ClearActors();
    return 0;
}

int PlayEditorSceneFn(lua_State*) {
    CEditorSceneTester::Get()->Play();
    return 0;
}

int PauseEditorSceneFn(lua_State*) {
    CEditorSceneTester::Get()->Pause();
    return 0;
}

int IsTesterInRecordModeFn(lua_State* L) {
    return LuaPushResults(L, "b", CEditorAnimTester::Get()->IsRecordMode());
}

int SetRecordModeForAnmTestFn(lua_State* L) {
    // Anything but a real boolean is ignored, so a nil argument does not count as false.
    if (lua_type(L, 1) != LUA_TBOOLEAN)
        return 0;
    const bool on = lua_toboolean(L, 1) != 0;
    CEditorAnimTester* t = CEditorAnimTester::Get();
    // The tester is switched by toggling, so it is toggled only when its state differs from the
    // wanted one. Asking for the current state does nothing, and at most one of the two tests
    // fires.
    if (t->IsRecordMode() && !on)
        t->ToggleRecordMode();
    if (!t->IsRecordMode() && on)
        t->ToggleRecordMode();
    return 0;
}

// The description functions reach the animation tester, then the scene tester.
int AddEventFilterFn(lua_State* L) {
    sTesterArgs a;
    if (a.Read(L, "sssss"))
        for (IEditorAnimTester* t : {static_cast<IEditorAnimTester*>(CEditorAnimTester::Get()),
                                     static_cast<IEditorAnimTester*>(CEditorSceneTester::Get())})
            t->AddEventFilter(a.S(0), a.S(1), a.S(2), a.S(3), a.S(4));
    return 0;
}

int AddEventTypeToFilterFn(lua_State* L) {
    sTesterArgs a;
    if (!a.Read(L, "ssssiiis"))
        return 0;
    // The casts give both singletons one element type, which the braced list needs. The "i" values
    // are held as floats and turned into integers here, and the text after them is the fifth one,
    // S(4).
    for (IEditorAnimTester* t : {static_cast<IEditorAnimTester*>(CEditorAnimTester::Get()),
                                 static_cast<IEditorAnimTester*>(CEditorSceneTester::Get())})
        t->AddEventTypeToFilter(a.S(0), a.S(1), a.S(2), a.S(3), ScriptNumberToInt(a.f[0]), ScriptNumberToInt(a.f[1]),
                                ScriptNumberToInt(a.f[2]), a.S(4));
    return 0;
}

int AddEventParamsToTypeFn(lua_State* L) {
    sTesterArgs a;
    if (!a.Read(L, "ssssssfffs"))
        return 0;
    // One array serves both testers and ends with this function.
    const float values[3] = {a.f[0], a.f[1], a.f[2]};
    for (IEditorAnimTester* t : {static_cast<IEditorAnimTester*>(CEditorAnimTester::Get()),
                                 static_cast<IEditorAnimTester*>(CEditorSceneTester::Get())})
        t->AddEventParamsToType(a.S(0), a.S(1), a.S(2), a.S(3), a.S(4), a.S(5), values, a.S(6));
    return 0;
}

// The three combo and callback functions share this body and differ only in the member called. The
// member pointer is a template argument, so the instantiation has the plain signature Lua needs.
template <void (IEditorAnimTester::*F)(const char*, const char*, const char*, const char*, const char*)>
int ParamFn(lua_State* L) {
    sTesterArgs a;
    if (a.Read(L, "sssss"))
        for (IEditorAnimTester* t : {static_cast<IEditorAnimTester*>(CEditorAnimTester::Get()),
                                     static_cast<IEditorAnimTester*>(CEditorSceneTester::Get())})
            (t->*F)(a.S(0), a.S(1), a.S(2), a.S(3), a.S(4));
    return 0;
}

int AddEventParamComboItemFn(lua_State* L) {
    return ParamFn<&IEditorAnimTester::AddEventParamComboItem>(L);
}
int AddEventParamComboCallBackFn(lua_State* L) {
    return ParamFn<&IEditorAnimTester::AddEventParamComboCallBack>(L);
}
int AddEventParamIniCallBackFn(lua_State* L) {
    return ParamFn<&IEditorAnimTester::AddEventParamIniCallBack>(L);
}

// Action filters go to the animation tester alone, unlike the event descriptions above.
int AddActionFilterFn(lua_State* L) {
    sTesterArgs a;
    if (a.Read(L, "ss"))
        CEditorAnimTester::Get()->AddActionFilter(a.S(0), a.S(1));
    return 0;
}

int ReloadActionsOfFilterFn(lua_State* L) {
    sTesterArgs a;
    if (a.Read(L, "s"))
        CEditorAnimTester::Get()->ReloadActionsOfFilter(a.S(0));
    return 0;
}

int GetActionsFilterFn(lua_State* L) {
    return LuaPushResults(L, "s", CEditorAnimTester::Get()->GetActionFilter());
}

int ClearActionFilterFn(lua_State*) {
    CEditorAnimTester::Get()->ClearActionFilter();
    return 0;
}

int RefreshSelectedEventPropertiesFn(lua_State*) {
    if (IEditorHost* host = GetEditorHost())
        host->RefreshSelectedEventProperties();
    return 0;
}

// The names are what scripts call, so renaming one breaks its callers. The null pair ends the list
// by the luaL_Reg convention; new entries go above it.
const luaL_Reg kEditorFunctions[] = {
    {"MessageBox", MessageBoxFn},
    {"GetSaveFileName", GetSaveFileNameFn},
    {"GetOpenFileName", GetOpenFileNameFn},
    {"GetWorkingFolder", GetWorkingFolderFn},
    {"MakeDir", MakeDirFn},
    {"DeleteFile", DeleteFileFn},
    {"CopyFile", CopyFileFn},
    {"GetFolderFiles", GetFolderFilesFn},
    {"ReadLineFromLua", ReadLineFromLuaFn},
    {"GetPrintableString", GetPrintableStringFn},
    {"ContainsString", ContainsStringFn},
    {"BeginsWithString", BeginsWithStringFn},
    {"EndsWithString", EndsWithStringFn},
    {"GetText", GetTextFn},
    {"CompareM3D", CompareM3DFn},
    {"GetM3DFrames", GetM3DFramesFn},
    {"GetModelPresets", GetModelPresetsFn},
    {"RotateV3D", RotateV3DFn},
    {"ShowFXEditorWindow", HostCall<ShowFX>},
    {"EnableAnimTesterTool", HostCall<AnimOn>},
    {"DisableAnimTesterTool", HostCall<AnimOff>},
    {"EnableSceneTesterTool", HostCall<SceneOn>},
    {"DisableSceneTesterTool", DisableSceneTesterToolFn},
    {"RefreshAnimTesterCombos", HostCall<Refresh>},
    {"SetAnimTesterAction", SetAnimTesterActionFn},
    {"GetAnimTesterAction", GetAnimTesterActionFn},
    {"ShowSectorPresetsDialog", HostCall<SectorPresets>},
    {"GetConsoleMetrics", Nothing},
    {"SetConsoleMetrics", Nothing},
    {"GetDebuggerMetrics", Nothing},
    {"SetDebuggerMetrics", Nothing},
    {"GetSectorDialogMetrics", Nothing},
    {"SetSectorDialogMetrics", Nothing},
    {"EnableCollisionGroupVisualization", EnableCollisionGroupVisualizationFn},
    {"GetMaxCollisionGroups", GetMaxCollisionGroupsFn},
    {"CreatePropertiesDialog", CreatePropertiesDialogFn},
    {"GetCurrentSceneCameraNames", GetCurrentSceneCameraNamesFn},
    {"ForceSceneCamera", ForceSceneCameraFn},
    {"GetActiveSectorPreset", GetActiveSectorPresetFn},
    {"GetTrackTimingManager", GetTrackTimingManagerFn},
    {"GetGrassBuilder", GetGrassBuilderFn},
    {"Undo", UndoFn},
    {"Redo", RedoFn},
    {"ResetClipBoard", ResetClipBoardFn},
    {"NotifySavingScripts", NotifySavingScriptsFn},
    {"SetAnimTesterObject", SetAnimTesterObjectFn},
    {"SetSceneTesterObject", SetSceneTesterObjectFn},
    {"SelectSceneActor", SelectSceneActorFn},
    {"AddSceneActorToSceneTester", AddSceneActorToSceneTesterFn},
    {"ClearActors", ClearActorsFn},
    {"PlayEditorScene", PlayEditorSceneFn},
    {"PauseEditorScene", PauseEditorSceneFn},
    {"IsTesterInRecordMode", IsTesterInRecordModeFn},
    {"SetRecordModeForAnmTest", SetRecordModeForAnmTestFn},
    {"AddEventFilter", AddEventFilterFn},
    {"AddEventTypeToFilter", AddEventTypeToFilterFn},
    {"AddEventParamsToType", AddEventParamsToTypeFn},
    {"AddEventParamComboItem", AddEventParamComboItemFn},
    {"AddEventParamComboCallBack", AddEventParamComboCallBackFn},
    {"AddEventParamIniCallBack", AddEventParamIniCallBackFn},
    {"AddActionFilter", AddActionFilterFn},
    {"ReloadActionsOfFilter", ReloadActionsOfFilterFn},
    {"GetActionsFilter", GetActionsFilterFn},
    {"ClearActionFilter", ClearActionFilterFn},
    {"RefreshSelectedEventProperties", RefreshSelectedEventPropertiesFn},
    {nullptr, nullptr},
};

// LuaOpenEditorLib adds these to the Editor table, so a script can write Editor.IDYES when it
// checks an answer. The values are the Win32 message box results, which explains the gap between 7
// and 10.
const struct {
    const char* name;
    int value;
} kAnswers[] = {{"IDOK", 1},    {"IDCANCEL", 2}, {"IDABORT", 3},     {"IDRETRY", 4},     {"IDIGNORE", 5},
                {"IDYES", 6},   {"IDNO", 7},     {"IDTRYAGAIN", 10}, {"IDCONTINUE", 11}};

} // namespace

// Accepts an exact group name or its number as text: "COLLISION_GROUP_WALL" and "5" both give 5.
// Numbers start at 1, so group 0 is reachable by name only, and "05" does not match because the
// texts are compared whole. Null or an unknown name gives -1.
int EditorCollisionGroup(const char* name) {
    if (!name)
        return -1;
    for (int i = 0; i < kMaxCollisionGroups; ++i)
        if (!std::strcmp(name, kCollisionGroups[i]))
            return i;
    // The groups' numbers as text.
    for (int n = 1; n <= kMaxCollisionGroups; ++n)
        if (std::to_string(n) == name)
            return n;
    return -1;
}

// Builds a double-quoted text with backslash escapes. A null pointer gives just the two quotes.
std::string EditorPrintableString(const char* text) {
    std::string out = "\"";
    for (const char* p = text ? text : ""; *p; ++p) {
        const char c = *p;
        // Codes 7 to 13 are consecutive and match the letters in order: a newline is 10, and 10 -
        // 7 = 3 picks the n. Other control characters are copied unchanged.
        if (c >= 7 && c <= 13) {
            out += '\\';
            out += "abtnvfr"[c - 7];
        } else if (c == '"' || c == '\'' || c == '[' || c == ']' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Walks the header in file order with one cursor, shared by the two lambdas. The first read that
// fails ends the walk with false, and first and last are written only on success.
bool ReadM3DFrameRange(const std::string& bytes, int* first, int* last) {
    size_t at = 0;
    // Numbers have variable length. The first byte holds six value bits, the sign in 0x40 and a
    // continuation flag in 0x80; later bytes add seven bits each, lowest first. So 0x45 is -5, and
    // 0x85 0x01 is 5 + (1 << 6) = 69.
    auto number = [&](long long* v) {
        if (at >= bytes.size())
            return false;
        const unsigned char b = static_cast<unsigned char>(bytes[at++]);
        unsigned long long u = b & 63u;
        const bool negative = (b & 0x40) != 0;
        bool more = (b & 0x80) != 0;
        int shift = 6;
        while (more) {
            // Shifts run 6, 13 and so on to 55, so eight continuation bytes are allowed and the
            // value stays within 62 bits. A ninth would shift by 62 and is refused, which keeps
            // the result in range for the signed conversion.
            if (at >= bytes.size() || shift > 56)
                return false;
            const unsigned char c = static_cast<unsigned char>(bytes[at++]);
            u |= static_cast<unsigned long long>(c & 0x7f) << shift;
            shift += 7;
            more = (c & 0x80) != 0;
        }
        *v = negative ? -static_cast<long long>(u) : static_cast<long long>(u);
        return true;
    };
    // A text is its length as a number followed by its bytes. The sign is tested before the cast
    // to size_t, and the end before substr. With a null target the bytes are still stepped over,
    // which is how unwanted fields are passed.
    auto text = [&](std::string* s) {
        long long n = 0;
        // A header text longer than 511 bytes is not one of these files.
        if (!number(&n) || n < 0 || n > 511 || at + size_t(n) > bytes.size())
            return false;
        if (s)
            *s = bytes.substr(at, size_t(n));
        at += size_t(n);
        return true;
    };
    // The marker is 17 characters long, hence the cursor's start below. A shorter input compares
    // unequal and is refused here.
    if (bytes.compare(0, 17, "[M3D,BIN,ETIQ:NO]") != 0)
        return false;
    at = 17;
    std::string tag;
    long long skip = 0, model = 0, animation = 0, a = 0, b = 0;
    if (!text(&tag) || tag != "M3D" || !number(&skip))
        return false;
    for (int i = 0; i < 4; ++i)
        if (!text(nullptr))
            return false;
    // Each call moves the cursor, so the order of these tests is the order of the fields. The
    // model number must be zero and the animation number non-zero before the two frame numbers
    // count.
    if (!number(&model) || model != 0 || !number(&animation) || animation == 0 || !number(&a) || !number(&b))
        return false;
    // A last frame one below the first marks an empty range, such as 1 to 0, and is reported as no
    // frames.
    if (b == a - 1)
        return false;
    *first = int(a);
    *last = int(b);
    return true;
}

// The library is opened first, so that the Editor table exists when the answer constants are added
// to it.
void LuaOpenEditorLib(lua_State* state) {
    LuaOpenLibrary(state, "Editor", kEditorFunctions);
    lua_getglobal(state, "Editor");
    if (lua_istable(state, -1))
        for (const auto& a : kAnswers) {
            lua_pushnumber(state, a.value);
            lua_setfield(state, -2, a.name);
        }
    // Removes what lua_getglobal pushed, whether or not it was a table, so the stack is left
    // balanced.
    lua_pop(state, 1);
    RegisterPropertyTypeConstants(state);
}

// Only registers the opener; the Editor table appears when LuaOpenEditorLib is run on a Lua state.
void LuaInstallEditorLibrary() {
    LuaSetLibraryOpener(LUA_LIB_Editor, LuaOpenEditorLib);
}
