// The quality settings of the material texture slots' cache lookup: the
// base level of reduced DDS copies to read and the raise per texture group.
#pragma once

struct DdsReadVars {
    int DDS_UseTextures = 1;
    int DDS_IncDefault = 0;
    int DDS_IncModel = 0;
    int DDS_IncLevel = 0;
    int DDS_IncSky = 0;
};
DdsReadVars& GetDdsReadVars();
