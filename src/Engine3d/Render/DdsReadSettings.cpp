// The five "Read DDS Textures" variables over their storage.
#include "Engine3d/Render/DdsReadSettings.h"

#include "Global/Gvar/Gvar.h"

DdsReadVars& GetDdsReadVars() {
    static DdsReadVars vars;
    return vars;
}

namespace {

DdsReadVars& V = GetDdsReadVars();
cIGvar DDS_UseTexturesGvar("DDS_UseTextures", &V.DDS_UseTextures, 0, "Read DDS Textures (0 to level)");
cIGvar DDS_IncDefaultGvar("DDS_IncDefault", &V.DDS_IncDefault, 0, "Read DDS Textures (0 to level)");
cIGvar DDS_IncModelGvar("DDS_IncModel", &V.DDS_IncModel, 0, "Read DDS Textures (0 to level)");
cIGvar DDS_IncLevelGvar("DDS_IncLevel", &V.DDS_IncLevel, 0, "Read DDS Textures (0 to level)");
cIGvar DDS_IncSkyGvar("DDS_IncSky", &V.DDS_IncSky, 0, "Read DDS Textures (0 to level)");
// The levels are added together and counted down file by file.
GvarRange DDS_UseTexturesRange(DDS_UseTexturesGvar, -100, 100);
GvarRange DDS_IncDefaultRange(DDS_IncDefaultGvar, -100, 100);
GvarRange DDS_IncModelRange(DDS_IncModelGvar, -100, 100);
GvarRange DDS_IncLevelRange(DDS_IncLevelGvar, -100, 100);
GvarRange DDS_IncSkyRange(DDS_IncSkyGvar, -100, 100);

} // namespace
