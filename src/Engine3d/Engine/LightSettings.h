// Light settings a scene's light block and its "LUZ" chunk do not carry.
//
// A level light takes its sky flag, shadow-cast kind, volumetric value and the
// other settings of the light passes from its node's properties, section
// "Light", each key named as the lights' script property ("Mode",
// "ShadowCast", "VolumetricMult", "StencilMask", "AmbientColor" and the other
// colours as three components 0..255, "AmbientIntens", "EnvDiffuseID", ...),
// with the model handle's value rules.
// The properties travel in the compiled scene cache, so a level loaded from
// its cache gets the same settings. A key the reader does not know or a value
// that does not read is logged once and changes nothing.
#pragma once

class CLuz;
class CIniFile;

// The settings of the section into the light; answers how many were taken.
// The name only labels the log lines.
int ApplyLightSettings(CLuz* light, CIniFile* properties, const char* name);
