// Euler rotation records (stand-in, see EulerRotation_standin.h).
#include "Engine3d/Render/EulerRotation_standin.h"

#include "Global/Math/Quaternion.h"

void EulerRotation::SetAngles(const V3D& a) {
    angles = a;
    flags |= 1;
    if (a.x == 0.0f && a.y == 0.0f && a.z == 0.0f)
        flags |= 2;
    else
        flags &= ~2u;
}

V4D* EulerRotation::GetQuaternion(V4D* out) {
    if (flags & 1) {
        flags &= ~1u;
        if (flags & 2) {
            quaternion = V4D(0, 0, 0, 1);
        } else if (mode == 0) {
            QuatFromEuler(&quaternion, -angles.x, -angles.y, -angles.z);
        } else {
            V4D x, y, z, t;
            QuatFromAxisAngle(&x, V3D(1, 0, 0), -angles.x);
            QuatFromAxisAngle(&z, V3D(0, 0, 1), -angles.z);
            QuatFromAxisAngle(&y, V3D(0, 1, 0), -angles.y);
            QuatMultiply(&t, x, z);
            QuatMultiply(&quaternion, t, y);
        }
    }
    *out = quaternion;
    return out;
}

V4D* ComposeAroundEulerRotations(V4D* out, EulerRotation& a, const V4D& q, EulerRotation& b) {
    V4D r = q, t;
    if (!(a.flags & 2)) {
        a.GetQuaternion(&t);
        QuatMultiply(&r, t, q);
    }
    if (!(b.flags & 2)) {
        b.GetQuaternion(&t);
        V4D s = r;
        QuatMultiply(&r, s, t);
    }
    *out = r;
    return out;
}
