#include "Engine3d/Render/Passes/ShadowCaster.h"

#include <algorithm>
#include <cmath>

namespace {

V3D Cross(const V3D& a, const V3D& b) {
    return V3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
float Dot(const V3D& a, const V3D& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The segment from a point to the light, started just off the surface.
bool SeesLight(const V3D& p, const ShadowCasterQuery& q) {
    if (!q.blocked)
        return true;
    if (q.orthographic) {
        V3D back = -q.lightDirection.Normalized();
        float d = (q.lightPosition - p).Length();
        return !q.blocked(p + back * 0.2f, p + back * d, q.user);
    }
    V3D towards = (q.lightPosition - p).Normalized();
    return !q.blocked(p + towards * 0.2f, q.lightPosition, q.user);
}

bool Inside2D(float x, float y, const float tx[3], const float ty[3]) {
    float d0 = (tx[1] - tx[0]) * (y - ty[0]) - (ty[1] - ty[0]) * (x - tx[0]);
    float d1 = (tx[2] - tx[1]) * (y - ty[1]) - (ty[2] - ty[1]) * (x - tx[1]);
    float d2 = (tx[0] - tx[2]) * (y - ty[2]) - (ty[0] - ty[2]) * (x - tx[2]);
    bool neg = d0 < 0 || d1 < 0 || d2 < 0, pos = d0 > 0 || d1 > 0 || d2 > 0;
    return !(neg && pos);
}

} // namespace

ShadowCasterRecord TestShadowCasterCorners(const V3D corners[3], const ShadowCasterQuery& q, float occluderRay,
                                           std::vector<float>* steps) {
    ShadowCasterRecord r;
    V3D lo = corners[0], hi = corners[0];
    for (int i = 1; i < 3; ++i) {
        lo = V3D(std::min(lo.x, corners[i].x), std::min(lo.y, corners[i].y), std::min(lo.z, corners[i].z));
        hi = V3D(std::max(hi.x, corners[i].x), std::max(hi.y, corners[i].y), std::max(hi.z, corners[i].z));
    }
    if (q.reaches && !q.reaches((lo + hi) * 0.5f, (hi - lo).Length() * 0.5f, q.user)) {
        r.outOfReach = true;
        return r;
    }
    if (occluderRay > 0 && occluderRay < 1) {
        int blocked = 0;
        for (int i = 0; i < 3; ++i) {
            float d = (corners[i] - q.lightPosition).Length();
            r.nearest = std::min(r.nearest, d);
            r.farthest = std::max(r.farthest, d);
            blocked += SeesLight(corners[i], q) ? 0 : 1;
        }
        // A zero-area triangle has no plane to sample: it is kept as it is.
        V3D u = corners[1] - corners[0];
        V3D n = Cross(u, corners[2] - corners[0]);
        if (blocked == 3 && n.Length() > 1e-6f && u.Length() > 0) {
            u = u.Normalized();
            V3D v = Cross(n.Normalized(), u);
            float tx[3], ty[3];
            for (int i = 0; i < 3; ++i) {
                V3D d = corners[i] - corners[0];
                tx[i] = Dot(d, u);
                ty[i] = Dot(d, v);
            }
            const float minX = std::min({tx[0], tx[1], tx[2]}), maxX = std::max({tx[0], tx[1], tx[2]});
            const float minY = std::min({ty[0], ty[1], ty[2]}), maxY = std::max({ty[0], ty[1], ty[2]});
            bool free = false;
            for (float g = 2000.0f; !free && g > 5.0f; g *= occluderRay) {
                if (steps)
                    steps->push_back(g);
                const long x0 = long(std::floor(minX / g)), x1 = long(std::ceil(maxX / g));
                const long y0 = long(std::floor(minY / g)), y1 = long(std::ceil(maxY / g));
                for (long ix = x0; !free && ix <= x1; ++ix)
                    for (long iy = y0; !free && iy <= y1; ++iy) {
                        float x = float(ix) * g, y = float(iy) * g;
                        if (Inside2D(x, y, tx, ty) && SeesLight(corners[0] + u * x + v * y, q))
                            free = true;
                    }
            }
            if (!free) {
                r.occluded = true;
                return r;
            }
        }
    }
    r.keep = true;
    return r;
}
