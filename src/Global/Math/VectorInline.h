// Inline forms of the vector functions that hot per-entity loops call many
// times a step. Each gives exactly the result of its out-of-line namesake
// (which forwards here), so callers may switch without changing a value.
#pragma once

#include "Global/Math/Vector.h"

#include <cmath>

// V3D::Normalized: in double, so that tiny and huge vectors keep their
// direction; a zero vector is returned unchanged.
inline V3D V3DNormalizedInline(const V3D& v) {
    const double len = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    if (len == 0.0)
        return v;
    const double inv = 1.0 / len;
    return V3D(static_cast<float>(v.x * inv), static_cast<float>(v.y * inv), static_cast<float>(v.z * inv));
}

// V3DToAngles: pitch atan2(-d.y, |d.xz|), yaw atan2(d.x, d.z), roll 0.
inline V3D V3DToAnglesInline(const V3D& d) {
    return V3D(std::atan2(-d.y, std::sqrt(d.z * d.z + d.x * d.x)), std::atan2(d.x, d.z), 0.0f);
}
