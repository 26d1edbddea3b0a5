// The video gamma ramp (see GammaRamp.h).
#include "Engine3d/Render/GammaRamp.h"

#include "Engine3d/Render/RenderStateCache.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>

namespace {

// Turns eight gamma and scale settings into a 256-entry ramp per colour channel and sends it to
// the device. The settings are registered as console variables that point straight into g_vars, so
// UpdateGammaRamp finds changes by comparing them with g_applied, the values last sent.
GammaRampVars g_vars;
cFGvar VideoGammaRGBGvar("VideoGammaRGB", &g_vars.VideoGammaRGB, 2, "Video color gamma (def. 1.0)");
cFGvar VideoScaleRGBGvar("VideoScaleRGB", &g_vars.VideoScaleRGB, 0, "Video color scale (def. 1.0)");
cFGvar VideoGammaRedGvar("VideoGammaRed", &g_vars.VideoGammaRed, 0, "Video color gamma (def. 1.0)");
cFGvar VideoGammaGreenGvar("VideoGammaGreen", &g_vars.VideoGammaGreen, 0, "Video color gamma (def. 1.0)");
cFGvar VideoGammaBlueGvar("VideoGammaBlue", &g_vars.VideoGammaBlue, 0, "Video color gamma (def. 1.0)");
cFGvar VideoScaleRedGvar("VideoScaleRed", &g_vars.VideoScaleRed, 0, "Video red color scale (def. 1.0)");
cFGvar VideoScaleGreenGvar("VideoScaleGreen", &g_vars.VideoScaleGreen, 0, "Video green color scale (def. 1.0)");
cFGvar VideoScaleBlueGvar("VideoScaleBlue", &g_vars.VideoScaleBlue, 0, "Video blue color scale (def. 1.0)");

// Common gamma, red, green, blue gamma, common scale, red, green, blue scale.
float g_applied[8] = {1, 1, 1, 1, 1, 1, 1, 1};

// The order must match g_applied, since the two arrays are compared index by index.
void Current(float out[8]) {
    const GammaRampVars& v = g_vars;
    const float values[8] = {v.VideoGammaRGB, v.VideoGammaRed, v.VideoGammaGreen, v.VideoGammaBlue,
                             v.VideoScaleRGB, v.VideoScaleRed, v.VideoScaleGreen, v.VideoScaleBlue};
    for (int i = 0; i < 8; ++i)
        out[i] = values[i];
}

void FillChannel(uint16_t* entries, float gamma, float scale) {
    // The common and channel gammas multiply, and so do the scales below. With a total gamma of 2
    // the exponent is 0.5, which brightens the middle of the ramp.
    const double exponent = 1.0 / (double(gamma) * double(g_vars.VideoGammaRGB));
    const double factor = double(scale) * double(g_vars.VideoScaleRGB) * 65536.0;
    for (int i = 0; i < 256; ++i) {
        // Spreads 0 to 255 over 0 to 65535, then divides to stay below 1: entry 128 gives 32896 /
        // 65536, about 0.502.
        const double v = double(i * 257) / 65536.0;
        const double result = std::pow(v, exponent) * factor;
        // NaN (a zero gamma) and the ends are kept off the integer conversion.
        long entry = !(result > 0) ? 0 : result >= 65535.0 ? 65535 : long(result);
        // Keeps the high byte and repeats it in the low byte, so 255 becomes the full 65535. At
        // gamma 2 and scale 1, entry 128 comes to about 46431, high byte 181, stored as 46517.
        entries[i] = uint16_t((entry >> 8) * 257);
    }
}

} // namespace

GammaRampVars& GetGammaRampVars() {
    return g_vars;
}

void UpdateGammaRamp() {
    float now[8];
    Current(now);
    bool changed = false;
    for (int i = 0; i < 8; ++i)
        changed = changed || now[i] != g_applied[i];
    IDirect3DDevice9* device = g_pRenderStateCache ? g_pRenderStateCache->GetDevice() : nullptr;
    // Returning before g_applied is updated keeps a change pending while there is no device; a
    // later call sends it.
    if (!changed || !device)
        return;
    for (int i = 0; i < 8; ++i)
        g_applied[i] = now[i];
    D3DGAMMARAMP ramp;
    FillChannel(ramp.red, g_vars.VideoGammaRed, g_vars.VideoScaleRed);
    FillChannel(ramp.green, g_vars.VideoGammaGreen, g_vars.VideoScaleGreen);
    FillChannel(ramp.blue, g_vars.VideoGammaBlue, g_vars.VideoScaleBlue);
    // A device that already holds an equal ramp might not apply it again:
    // it always sees a change.
    ramp.red[0] ^= 1;
    device->SetGammaRamp(&ramp);
    // Flipping the same bit again restores the entry, so the second call leaves the intended ramp
    // in place.
    ramp.red[0] ^= 1;
    device->SetGammaRamp(&ramp);
    DebugPrintf("Gamma ramp: gamma %.2f, scale %.2f, middle entries %u %u %u\n", double(g_vars.VideoGammaRGB),
                double(g_vars.VideoScaleRGB), unsigned(ramp.red[128]), unsigned(ramp.green[128]),
                unsigned(ramp.blue[128]));
}

// With all settings at 1 the next update matches this record and sends nothing.
void ResetGammaRamp() {
    for (float& v : g_applied)
        v = 1;
}
