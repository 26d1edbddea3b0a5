// Euler rotation records that node modifiers keep, and their composition
// around a quaternion.
//
// Stand-in for the render modules' math, which is being built beside this
// code: same names and rules, to be replaced by it.
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>

struct EulerRotation {
    enum : uint32_t { kStale = 1, kZero = 2 };
    float x = 0, y = 0, z = 0; // radians
    V4D quat{0, 0, 0, 1};      // cached
    uint32_t flags = kZero;
    int32_t mode = 0; // 0: one Euler conversion; else three single-axis turns
    void SetAngles(float ax, float ay, float az);
    V4D* GetQuaternion(V4D* out);
};

// (qa · q) · qb, records with all angles 0 left out of the product.
V4D* ComposeAroundEulerRotations(V4D* out, EulerRotation& a, const V4D& q, EulerRotation& b);
