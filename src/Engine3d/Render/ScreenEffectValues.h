// The strengths and pivots of the radial-blur and eagle-view post effects,
// written every frame by the HUD's screen-effect update and read by the
// effects' passes.
//
// | name                 | kind   | default        |
// |----------------------|--------|----------------|
// | RT_RadialBlurValue   | float  | 0              |
// | RT_RadialBlurPivot   | vector | 0, 0, 0, 0     |
// | RT_RadialBlurPivot2D | vector | -1, -1, 0, 0   |
// | RT_EagleViewValue    | float  | 0              |
#pragma once

struct ScreenEffectValues {
    float RT_RadialBlurValue = 0;
    float RT_RadialBlurPivot[4] = {0, 0, 0, 0};
    float RT_RadialBlurPivot2D[4] = {-1, -1, 0, 0};
    float RT_EagleViewValue = 0;
};
ScreenEffectValues& GetScreenEffectValues();
