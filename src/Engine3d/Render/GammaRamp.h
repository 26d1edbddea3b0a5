// The video gamma ramp: the player's brightness settings reach the display
// through the device's gamma ramp. UpdateGammaRamp rebuilds the ramp and hands
// it to the device only when one of the eight settings changed since the last
// time; ResetGammaRamp (device reset) makes the next update set it again
// whenever a setting differs from 1.
#pragma once

struct GammaRampVars {
    float VideoGammaRGB = 1;
    float VideoScaleRGB = 1;
    float VideoGammaRed = 1;
    float VideoGammaGreen = 1;
    float VideoGammaBlue = 1;
    float VideoScaleRed = 1;
    float VideoScaleGreen = 1;
    float VideoScaleBlue = 1;
};
GammaRampVars& GetGammaRampVars();

void UpdateGammaRamp();
void ResetGammaRamp();
