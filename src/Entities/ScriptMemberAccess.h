// Small pieces the entity classes' script member tables share: name
// comparison, plain field reads and writes, and vector members that refuse
// numbers that are not finite.
#pragma once

#include "Global/Math/Vector.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstring>

namespace EntityMembers {

inline bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

template <typename T> bool Field(T* field, T* value, bool set) {
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

// Reads or writes a vector member; a write with a number that is not finite
// is refused with a log line naming the entity and the member.
inline bool VectorField(const char* entity, const char* member, V3D* field, double* x, double* y, double* z, bool set) {
    if (!set) {
        *x = field->x;
        *y = field->y;
        *z = field->z;
        return true;
    }
    if (!std::isfinite(*x) || !std::isfinite(*y) || !std::isfinite(*z)) {
        DebugPrintf("WARNING : '%s' %s: bad number\n", entity, member);
        return false;
    }
    *field = V3D(float(*x), float(*y), float(*z));
    return true;
}

} // namespace EntityMembers
