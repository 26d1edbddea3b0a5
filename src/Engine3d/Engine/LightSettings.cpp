/*
 * Reads the Light section of a property file into a light, one "key = value" line at a time.
 * ApplyLightSettings finds the section, cuts each data line into a trimmed key and value, and
 * hands them to Apply, which matches the key, parses the value and stores it in the light's field.
 * Nothing is reset beforehand: a setting that is missing or refused leaves its field as it was,
 * and when a key is repeated the last good line wins. Refused lines are logged and reading goes
 * on.
 */
#include "Engine3d/Engine/LightSettings.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Main/Debug/DebugOutput.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Stops at the terminating zero at the latest. Carriage returns and line feeds do not count as
// blanks here, so ApplyLightSettings must trim them from a value first.
const char* SkipBlanks(const char* s) {
    while (*s == ' ' || *s == '\t')
        ++s;
    return s;
}

// Lets a number be followed by blanks but by nothing else: "12 " passes, "12x" does not.
bool AtEnd(const char* s) {
    return *SkipBlanks(s) == 0;
}

// Takes the whole text or nothing: "2.5" stops at the point and is refused, as is an empty text.
// On failure out is left alone.
bool ParseInt(const char* s, int* out) {
    char* end = nullptr;
    // strtol reports overflow through errno but never clears it, so an older error would otherwise
    // refuse a good number. The INT_MIN and INT_MAX test is still needed where long is wider than
    // int.
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (end == s || !AtEnd(end) || errno != 0 || v < INT_MIN || v > INT_MAX)
        return false;
    *out = int(v);
    return true;
}

// strtod also accepts "inf" and "nan", which the finite test refuses. The size test comes before
// the narrowing: 1e39 fits a double but not a float.
bool ParseFloat(const char* s, float* out) {
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    if (end == s || !AtEnd(end) || !std::isfinite(v) || std::fabs(v) > double(FLT_MAX))
        return false;
    *out = float(v);
    return true;
}

// Only these words count, in either case. "2" is refused rather than taken as true, and a trailing
// blank would also spoil the match, so the value must arrive trimmed.
bool ParseBool(const char* s, bool* out) {
    static const char* const kOn[] = {"1", "yes", "on", "true"};
    static const char* const kOff[] = {"0", "no", "off", "false"};
    for (const char* w : kOn)
        if (!strcasecmp(s, w)) {
            *out = true;
            return true;
        }
    for (const char* w : kOff)
        if (!strcasecmp(s, w)) {
            *out = false;
            return true;
        }
    return false;
}

// Both limits count as reached, so -0 becomes plain 0. A NaN would pass through, but ParseFloat
// has refused it before a rule runs.
float Clamp01(float v) {
    return v <= 0 ? 0.0f : (v >= 1 ? 1.0f : v);
}

float AtLeastZero(float v) {
    return v <= 0 ? 0.0f : v;
}

// Three components 0..255, apart by blanks or commas.
bool ParseColour(const char* text, uint8_t out[3]) {
    // Components are stored as they are read, so a failure on the third leaves the first two in
    // out; callers should pass a scratch array.
    const char* p = text;
    for (int k = 0; k < 3; ++k) {
        char* end = nullptr;
        const double d = std::strtod(p, &end);
        if (end == p || !std::isfinite(d) || d < 0 || d > 255)
            return false;
        // Fractions are rounded, halves upward: 127.5 gives 128. The range was tested before
        // rounding, so 255.4 is refused and the result fits a byte.
        out[k] = uint8_t(std::lround(d));
        p = SkipBlanks(end);
        // At most one comma is passed after a component: "255, 128 0" reads, while "1,,2" fails
        // because no number starts at the second comma.
        if (*p == ',')
            p = SkipBlanks(p + 1);
    }
    return *p == 0;
}

// One setting: reads its value, refuses what is out of its range, stores it.
bool Apply(CLuz* l, const char* key, const char* text, bool* known) {
    *known = true;
    // known stays true from the first comparison on and turns false only when no name matched,
    // which lets the caller tell a bad value from an unknown key.
    int i = 0;
    bool b = false;
    float f = 0;
    if (!strcasecmp(key, "Mode")) {
        // The model handle's light kinds: 0 omni, 1 spot, 2 box, 3 sky spot.
        if (!ParseInt(text, &i) || i < 0 || i > 3)
            return false;
        // Box lights are stored as omni plus the boxLight flag, so mode 2 gives KIND_OMNI with
        // boxLight 1. The flag is written for every mode, so a change from 2 to 1 clears it.
        l->kind = (i == 1 || i == 3) ? CLuz::KIND_SPOT : CLuz::KIND_OMNI;
        l->boxLight = i == 2 ? 1 : 0;
        if (i == 3)
            l->sky = 1;
        return true;
    }
    if (!strcasecmp(key, "ShadowCast")) {
        // Bit 0 the world, bit 1 the models.
        if (!ParseInt(text, &i) || i < 0 || i > 3)
            return false;
        l->castsShadow = uint8_t(i);
        return true;
    }
    if (!strcasecmp(key, "StencilMask")) {
        // The stencil group: 1, 2, 4 or another value.
        if (!ParseInt(text, &i) || i < 0 || i > 255)
            return false;
        l->stencilGroup = uint8_t(i);
        return true;
    }
    // Several of these colours sit inside nested structs, which a plain member pointer of CLuz
    // cannot name; a captureless lambda returns the address instead.
    struct Colour {
        const char* name;
        sColorIntensity* (*field)(CLuz*);
    };
    static const Colour kColours[] = {
        {"ColorEnd", [](CLuz* c) { return &c->colourEndSetting; }},
        {"AmbientColor", [](CLuz* c) { return &c->ambientColour; }},
        {"FixedColor", [](CLuz* c) { return &c->fixedColour; }},
        {"FixedColorC", [](CLuz* c) { return &c->fourthColour; }},
        {"EnvDiffuseColor", [](CLuz* c) { return &c->environment.diffuse; }},
        {"EnvSpecularColor", [](CLuz* c) { return &c->environment.specular; }},
        {"FresnelInnerColor", [](CLuz* c) { return &c->fresnel.inner; }},
        {"FresnelEdgeColor", [](CLuz* c) { return &c->fresnel.edge; }}};
    for (const Colour& k : kColours) {
        if (strcasecmp(key, k.name))
            continue;
        // Three components 0..255 as scripts give them; the colour's intensity stays.
        uint8_t rgb[3];
        // Parsed into a local array first, so a bad third component cannot leave the light with a
        // half-changed colour.
        if (!ParseColour(text, rgb))
            return false;
        sColorIntensity* c = k.field(l);
        for (int n = 0; n < 3; ++n)
            c->rgba[n] = rgb[n];
        // The end colour needs this further step in the light, and it must follow the loop so that
        // it works on the new components.
        if (c == &l->colourEndSetting)
            l->ApplyColourEnd();
        return true;
    }
    struct Intensity {
        const char* name;
        float* (*field)(CLuz*);
    };
    static const Intensity kIntensities[] = {
        {"AmbientIntens", [](CLuz* c) { return &c->ambientColour.intensity; }},
        {"FixedIntens", [](CLuz* c) { return &c->fixedColour.intensity; }},
        {"FixedIntensC", [](CLuz* c) { return &c->fourthColour.intensity; }},
        {"EnvDiffuseMult", [](CLuz* c) { return &c->environment.diffuseMult; }},
        {"EnvDiffuseMultC", [](CLuz* c) { return &c->environment.diffuseMultC; }},
        {"EnvSpecularMult", [](CLuz* c) { return &c->environment.specularMult; }},
        {"EnvSpecularMultC", [](CLuz* c) { return &c->environment.specularMultC; }},
        {"FresnelInnerMult", [](CLuz* c) { return &c->fresnel.innerMult; }},
        {"FresnelInnerMultC", [](CLuz* c) { return &c->fresnel.innerMultC; }},
        {"FresnelInnerExp", [](CLuz* c) { return &c->fresnel.innerExp; }},
        {"FresnelEdgeMult", [](CLuz* c) { return &c->fresnel.edgeMult; }},
        {"FresnelEdgeMultC", [](CLuz* c) { return &c->fresnel.edgeMultC; }},
        {"FresnelEdgeExp", [](CLuz* c) { return &c->fresnel.edgeExp; }}};
    for (const Intensity& k : kIntensities) {
        if (strcasecmp(key, k.name))
            continue;
        // A negative value is refused here, not raised to 0 as the settings in kNumbers are.
        if (!ParseFloat(text, &f) || f < 0)
            return false;
        *k.field(l) = f;
        return true;
    }
    struct Texture {
        const char* name;
        int32_t* (*field)(CLuz*);
    };
    // Light texture numbers, 1-based; 0 names none.
    static const Texture kTextures[] = {{"EnvDiffuseID", [](CLuz* c) { return &c->environment.diffuseCount; }},
                                        {"EnvSpecularID", [](CLuz* c) { return &c->environment.specularCount; }}};
    for (const Texture& k : kTextures) {
        if (strcasecmp(key, k.name))
            continue;
        if (!ParseInt(text, &i) || i < 0 || i > 100)
            return false;
        *k.field(l) = i;
        return true;
    }
    // These flags are direct byte members of the light, so a member pointer is enough.
    struct Flag {
        const char* name;
        uint8_t CLuz::*field;
    };
    static const Flag kFlags[] = {{"SelfShadow", &CLuz::selfShadow},
                                  {"ProjOrtho", &CLuz::ortho},
                                  {"OverShoot", &CLuz::overshoot},
                                  {"ShadowFadeBlack", &CLuz::fadeBlack}};
    for (const Flag& k : kFlags) {
        if (strcasecmp(key, k.name))
            continue;
        if (!ParseBool(text, &b))
            return false;
        l->*k.field = b ? 1 : 0;
        return true;
    }
    // These two flags lie in nested structs, out of reach of the kFlags member pointers, so the
    // conditional picks the field to assign.
    if (!strcasecmp(key, "EnvEnable") || !strcasecmp(key, "FresnelEnable")) {
        if (!ParseBool(text, &b))
            return false;
        (!strcasecmp(key, "EnvEnable") ? l->environment.enabled : l->fresnel.enabled) = b ? 1 : 0;
        return true;
    }
    struct Number {
        const char* name;
        float CLuz::*field;
        float (*rule)(float);
    };
    static const Number kNumbers[] = {{"VolumetricMult", &CLuz::volumetricMult, AtLeastZero},
                                      {"AttStart", &CLuz::attStart, Clamp01},
                                      {"DotAtt", &CLuz::dotAtt, Clamp01},
                                      {"AmbientDotAtt", &CLuz::ambientDotAtt, Clamp01},
                                      {"LightAttDist", &CLuz::lightAttDist, AtLeastZero},
                                      {"ShadowAttDist", &CLuz::shadowAttDist, AtLeastZero},
                                      {"ShadowMapBias", &CLuz::shadowMapBias, AtLeastZero}};
    for (const Number& k : kNumbers) {
        if (strcasecmp(key, k.name))
            continue;
        if (!ParseFloat(text, &f))
            return false;
        // Out-of-range numbers are pulled to the nearest limit and still count as taken: AttStart
        // = 1.5 stores 1, and ShadowMapBias = -2 stores 0.
        l->*k.field = k.rule(f);
        return true;
    }
    *known = false;
    return false;
}

} // namespace

// Returns how many lines were stored, counting a repeated key each time. A null light, null
// properties or no Light section gives 0 without a message; a null name is logged as empty.
int ApplyLightSettings(CLuz* light, CIniFile* properties, const char* name) {
    if (!light || !properties)
        return 0;
    const char* label = name ? name : "";
    const int section = properties->FindSection("Light", 1);
    if (section <= 0)
        return 0;
    int taken = 0;
    const int count = properties->GetEntryCount();
    // Entries are numbered from 1, so count itself is included. The walk ends at the next section
    // header, so a second Light section further down is not read.
    for (int i = section + 1; i <= count; ++i) {
        const int kind = properties->GetLineKind(i);
        if (kind == ARCHDAT_SECTION)
            break;
        if (kind != ARCHDAT_DATA)
            continue;
        const char* line = properties->GetEntryText(i);
        if (!line)
            continue;
        char key[64], value[128];
        // The first '=' divides the line; later ones belong to the value.
        const char* eq = std::strchr(line, '=');
        const char* k = SkipBlanks(line);
        // Skipping blanks cannot pass the '=', so the difference is never negative. "Mode = 1"
        // gives 5, and the trim below brings it to 4.
        size_t n = eq ? size_t(eq - k) : 0;
        while (n > 0 && (k[n - 1] == ' ' || k[n - 1] == '\t'))
            --n;
        // Refuses a line without '=', one with nothing before it, and a key over 63 characters,
        // which would leave no room for the terminator.
        if (!eq || n == 0 || n >= sizeof(key)) {
            DebugPrintf("WARNING : World light '%s': property line '%s' does not read; ignored\n", label, line);
            continue;
        }
        std::memcpy(key, k, n);
        key[n] = 0;
        const char* v = SkipBlanks(eq + 1);
        size_t m = std::strlen(v);
        // Line-end characters must go too: "yes\r" would match no word in ParseBool, and "1\r"
        // would fail the end test of the number parsers.
        while (m > 0 && (v[m - 1] == ' ' || v[m - 1] == '\t' || v[m - 1] == '\r' || v[m - 1] == '\n'))
            --m;
        // A long value is cut to 127 characters, not refused; the parser then judges what remains.
        if (m >= sizeof(value))
            m = sizeof(value) - 1;
        std::memcpy(value, v, m);
        value[m] = 0;
        bool known = false;
        if (Apply(light, key, value, &known))
            ++taken;
        else if (!known)
            DebugPrintf("WARNING : World light '%s': unknown setting '%s'; ignored\n", label, key);
        else
            DebugPrintf("WARNING : World light '%s': setting '%s' has a bad value '%s'; ignored\n", label, key,
                        value);
    }
    // Logged after the last line, so it shows the light's final state; nothing is printed when no
    // setting was taken.
    if (taken > 0)
        DebugPrintf("World light '%s': %d settings (%s%s, shadow cast %d, volumetric %.2f)\n", label, taken,
                    light->sky ? "sky " : "", light->KindName(), int(light->castsShadow),
                    double(light->volumetricMult));
    return taken;
}
