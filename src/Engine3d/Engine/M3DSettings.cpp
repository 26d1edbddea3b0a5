// Configuration variables of the scene-file reader and its caches.
#include "Engine3d/Engine/M3DReader.h"
#include "Global/Gvar/Gvar.h"

M3DVars& GetM3DVars() {
    static M3DVars vars;
    return vars;
}

namespace {

M3DVars& V = GetM3DVars();
#define M3D_INT(name, text) cIGvar name##Gvar(#name, &V.name, 0, text)
M3D_INT(CM3_UseScenes, "Read/Write CM3 files (0/1/2)");
M3D_INT(CM3_CheckTime, "Check filetime of CM3 files (0/1)");
M3D_INT(SM3_UseScenes, "Read/Write SM3 files (0/1/2)");
M3D_INT(SM3_CheckTime, "Check filetime of SM3 files (0/1)");
M3D_INT(OptimizeNodes, "0=none, 1=delete unused nodes, 2=colapse to bip nodes, 4=AniMask, 7=all");
M3D_INT(ShowNodesTree, "Show nodes tree at model M3D loading time (0/1)");
M3D_INT(WriteEnvFiles, "Write .env ini files (0/1)");
M3D_INT(WriteDebugM3D, "Write M3D debug files (0/1)");
M3D_INT(RT_Terrain, "Init Terrain (0/1)");
M3D_INT(EngineDebugLevel, "Extra engine debug info (0/1/2)");
M3D_INT(ShowDebugStrings, "Show debug strings (0/1)");
M3D_INT(ShowWarnStrings, "Show Warnings strings (0/1)");
#undef M3D_INT
cSGvar SharedTexuresPathGvar("SharedTexuresPath", &V.SharedTexuresPath, nullptr, 0,
                             "Default path for shared textures ($name.bmp)");

} // namespace
