// Text forms of vectors and colours inside attribute values.
//
// 2D and 3D vectors are "(%f,%f)" and "(%f,%f,%f)"; 4D vectors and colours
// "(%.3f,%.3f,%.3f,%.3f)", a colour as red, green, blue, alpha over 255.
// Every Parse leaves the destination unchanged for a null or empty text.
#pragma once

#include <cstddef>
#include <cstdint>

struct V3D;
struct V4D;

// Output buffers of at least this many bytes hold any formatted value.
constexpr size_t XML_VALUE_TEXT_SIZE = 256;

void FormatV2D(float x, float y, char* out);
void ParseV2D(float* out, const char* text);
void FormatV3D(float x, float y, float z, char* out);
void ParseV3D(V3D* out, const char* text);
void FormatV4D(const V4D& vector, char* out);
void ParseV4D(V4D* out, const char* text);
void FormatColor(uint32_t argb, char* out);
void ParseColor(uint32_t* out, const char* text);
