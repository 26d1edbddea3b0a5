// The render device's settings as configuration variables. The values and
// the preset defaults are the device's own storage; a variable reads and
// writes them in place, so the device never looks a setting up by name.
#include "Engine3d/Render/RenderSettings.h"

#include "Engine3d/Render/RenderDevice.h"
#include "Global/Gvar/Gvar.h"

RenderVars& GetRenderVars() {
    static RenderVars vars;
    return vars;
}

RenderVars& GetRenderVarDefaults() {
    static RenderVars defaults;
    return defaults;
}

namespace {

// Values and the defaults the video-card presets write.
RenderVars& R = GetRenderVars();
RenderVars& RD = GetRenderVarDefaults();
#define RENDER_INT(name, flags, text) cIGvar name##Gvar(#name, &R.name, &RD.name, flags, text)
#define RENDER_FLOAT(name, flags, text) cFGvar name##Gvar(#name, &R.name, &RD.name, flags, text)
#define RENDER_TEXT(name, flags, text) cSGvar name##Gvar(#name, &R.name, &RD.name, flags, text)
RENDER_INT(R_ShadowMaps, GV_PRG_CFG, "Shadow maps");
RENDER_INT(R_ShadowMapsSize, GV_PRG_CFG | GV_COMMAND, "Shadow maps size");
RENDER_INT(RT_PixelMotionBlur, GV_PRG_CFG, "Pixel motion blur");
RENDER_FLOAT(R_ShadowMapsSelfBias, 0, "Shadow map self bias");
RENDER_FLOAT(RT_AOIntensity, 0, "Ambient occlusion intensity");
RENDER_INT(R_DrawFrame, 0, "Next frame will be presented");
RENDER_TEXT(RenderGameVersion, 0, "Render game version");
RENDER_TEXT(RenderGameVersionInMenu, 0, "Render game version in menu");
#undef RENDER_INT
#undef RENDER_FLOAT
#undef RENDER_TEXT

} // namespace

int RegisterRenderSettings() {
    return 1;
}
