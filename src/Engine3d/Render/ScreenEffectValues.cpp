// The post effects' strength and pivot settings.
#include "Engine3d/Render/ScreenEffectValues.h"

#include "Global/Gvar/Gvar.h"

// Holds one shared set of radial blur and eagle view settings and registers four named variables
// on its fields.
ScreenEffectValues& GetScreenEffectValues() {
    static ScreenEffectValues values;
    return values;
}

namespace {
// The function-local static is built on first use, so the fields exist before the variables below
// take their addresses.
ScreenEffectValues& V = GetScreenEffectValues();

cFGvar RadialBlurValueGvar("RT_RadialBlurValue", &V.RT_RadialBlurValue, 0, "RadialBlur Density Value");
cVGvar RadialBlurPivotGvar("RT_RadialBlurPivot", V.RT_RadialBlurPivot, 0, "RadialBlur Pivot");
cVGvar RadialBlurPivot2DGvar("RT_RadialBlurPivot2D", V.RT_RadialBlurPivot2D, 0, "RadialBlur Pivot 2D");
cFGvar EagleViewValueGvar("RT_EagleViewValue", &V.RT_EagleViewValue, 0, "EagleView Density Value");
} // namespace
