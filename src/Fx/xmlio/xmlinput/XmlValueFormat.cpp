// Vector and colour texts; %f of huge floats is long, so formatting is bounded.
#include "Fx/xmlio/xmlinput/XmlValueFormat.h"

#include "Global/Math/Vector.h"

#include <cstdio>

// Converts vectors and packed colours to parenthesised text and back. Each Format function needs
// an output buffer of XML_VALUE_TEXT_SIZE bytes, as that is the bound it passes on. The vector
// parsers store the leading components that could be read and leave the others alone, while the
// colour parser stores nothing unless all four are there.
void FormatV2D(float x, float y, char* out) {
    snprintf(out, XML_VALUE_TEXT_SIZE, "(%f,%f)", x, y);
}

void ParseV2D(float* out, const char* text) {
    if (!out || !text || !*text)
        return;
    float v[2];
    int n = sscanf(text, "(%f,%f)", &v[0], &v[1]);
    // "(1,x" yields n = 1 and changes only out[0]; "(" alone yields a negative n, and the loop
    // does not run.
    for (int i = 0; i < n; ++i)
        out[i] = v[i];
}

void FormatV3D(float x, float y, float z, char* out) {
    snprintf(out, XML_VALUE_TEXT_SIZE, "(%f,%f,%f)", x, y, z);
}

void ParseV3D(V3D* out, const char* text) {
    if (!out || !text || !*text)
        return;
    float v[3];
    int n = sscanf(text, "(%f,%f,%f)", &v[0], &v[1], &v[2]);
    if (n > 0)
        out->x = v[0];
    if (n > 1)
        out->y = v[1];
    if (n > 2)
        out->z = v[2];
}

void FormatV4D(const V4D& vector, char* out) {
    snprintf(out, XML_VALUE_TEXT_SIZE, "(%.3f,%.3f,%.3f,%.3f)", vector.x, vector.y, vector.z, vector.w);
}

void ParseV4D(V4D* out, const char* text) {
    if (!out || !text || !*text)
        return;
    float v[4];
    int n = sscanf(text, "(%f,%f,%f,%f)", &v[0], &v[1], &v[2], &v[3]);
    for (int i = 0; i < n; ++i)
        (*out)[i] = v[i];
}

void FormatColor(uint32_t argb, char* out) {
    // Alpha sits in the top byte but is written last: 0x80FF0000 becomes
    // "(1.000,0.000,0.000,0.502)".
    snprintf(out, XML_VALUE_TEXT_SIZE, "(%.3f,%.3f,%.3f,%.3f)", ((argb >> 16) & 0xFF) / 255.0,
             ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0, ((argb >> 24) & 0xFF) / 255.0);
}

void ParseColor(uint32_t* out, const char* text) {
    if (!out || !text || !*text)
        return;
    float v[4];
    if (sscanf(text, "(%f,%f,%f,%f)", &v[0], &v[1], &v[2], &v[3]) != 4)
        return;
    uint32_t c[4];
    for (int i = 0; i < 4; ++i) {
        // a channel above 1 or below 0 (or not a number) would spill into its neighbour
        float scaled = v[i] * 255.0f;
        // 1.5 scales to 382.5 and is stored as 255; a NaN fails both comparisons and ends up as 0.
        c[i] = scaled >= 255.0f ? 255u : (scaled > 0.0f ? (uint32_t)scaled : 0u);
    }
    *out = c[3] << 24 | c[0] << 16 | c[1] << 8 | c[2];
}
