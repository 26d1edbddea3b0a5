// Euler rotation records (stand-in, see EulerRotation_standin.h).
#include "Engine3d/Render/EulerRotation_standin.h"

#include "Global/Math/Quaternion.h"

// Stores three angles and converts them to a quaternion only when one is asked for. SetAngles
// marks the cache stale, GetQuaternion refreshes it, and the composition skips records whose
// angles are all 0.
void EulerRotation::SetAngles(float ax, float ay, float az) {
    x = ax;
    y = ay;
    z = az;
    flags |= kStale;
    if (ax == 0.0f && ay == 0.0f && az == 0.0f)
        flags |= kZero;
    else
        flags &= ~uint32_t(kZero);
}

V4D* EulerRotation::GetQuaternion(V4D* out) {
    if (flags & 1) {
        flags &= ~1u;
        // All angles 0 gives the identity without any trigonometry.
        if (flags & 2) {
            quat = V4D(0, 0, 0, 1);
        } else if (mode == 0) {
            QuatFromEuler(&quat, -x, -y, -z);
        } else {
            V4D qx, qy, qz, t;
            QuatFromAxisAngle(&qx, V3D(1, 0, 0), -x);
            QuatFromAxisAngle(&qz, V3D(0, 0, 1), -z);
            QuatFromAxisAngle(&qy, V3D(0, 1, 0), -y);
            QuatMultiply(&t, qx, qz);
            QuatMultiply(&quat, t, qy);
        }
    }
    *out = quat;
    return out;
}

V4D* ComposeAroundEulerRotations(V4D* out, EulerRotation& a, const V4D& q, EulerRotation& b) {
    V4D r = q, t;
    // The zero flag is tested before the cache is touched, so a skipped record stays stale until
    // its quaternion is needed.
    if (!(a.flags & 2)) {
        a.GetQuaternion(&t);
        QuatMultiply(&r, t, q);
    }
    if (!(b.flags & 2)) {
        b.GetQuaternion(&t);
        // The copy keeps the product's output apart from its inputs.
        V4D s = r;
        QuatMultiply(&r, s, t);
    }
    *out = r;
    return out;
}
