// Portals: corners, plane, segment and distance tests, screen bounds, "PORT"
// and the debug drawing.
#include "Engine3d/Engine/Portal.h"

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/MatrixOps.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "FileSys/FilePak/ChunkStream.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// Treats a portal as a world-space rectangle and answers crossing, distance and screen-extent
// questions about it. The corners and plane are built on first use and then reused until Load
// clears the flag. Load leaves only node indices for the two sectors; ResolveSectors later turns
// them into counted links, which the destructor gives back. Save and Load must keep the same field
// order, and floats are read back as their raw 32 bits.
float ReadFloat(cChunkStream* s) {
    int32_t v = s->ReadInt();
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

float PlaneValue(const Plane& p, const V3D& v) {
    return p.a * v.x + p.b * v.y + p.c * v.z + p.d;
}

} // namespace

CPortal::~CPortal() {
    SetCountedNode(&sectorNodeA, nullptr);
    SetCountedNode(&sectorNodeB, nullptr);
}

void CPortal::ResolveSectors() {
    // One link already set ends the call, so repeating it costs nothing once a sector is found.
    if (sectorNodeA || sectorNodeB || !m_node || !m_node->scene)
        return;
    for (CNodo3D* n = m_node->scene->first; n; n = n->next) {
        // A portal without a sector keeps index -1, which must not match nodes that also carry a
        // negative index.
        if (n->nodeIndex < 0)
            continue;
        if (n->nodeIndex == sectorIndexA)
            SetCountedNode(&sectorNodeA, n);
        if (n->nodeIndex == sectorIndexB)
            SetCountedNode(&sectorNodeB, n);
    }
}

void CPortal::ComputeCorners(const M4D& world) {
    if (cornersValid)
        return;
    float a = width * 0.5f, b = height * 0.5f;
    // The corners go round the rectangle, so 0-1-2 and 0-2-3 are the two triangles the hit tests
    // use. Width 200 and height 100 give x of 100 or -100 and z of 50 or -50.
    const V3D local[4] = {V3D(-a, 0, b), V3D(a, 0, b), V3D(a, 0, -b), V3D(-a, 0, -b)};
    for (int i = 0; i < 4; ++i)
        TransformCoordProjective(&corners[i], local[i], world);
    PlaneFromPoints(&plane, corners[0], corners[1], corners[2]);
    cornersValid = 1;
}

void CPortal::MakeCornersValid() {
    if (!cornersValid) {
        M4D identity;
        ComputeCorners(m_node ? m_node->world : identity);
    }
}

bool CPortal::IntersectSegment(const V3D& p, const V3D& q, V3D* point) {
    MakeCornersValid();
    float dp = PlaneValue(plane, p), dq = PlaneValue(plane, q);
    // The segment must cross the plane (a distance of 0 counts with the positive side).
    if ((dp < 0.0f && dq < 0.0f) || (dp >= 0.0f && dq >= 0.0f))
        return false;
    // The signs differ here, so the divisor is not 0: distances 3 and -1 put the crossing 3 / 4 of
    // the way from p to q.
    V3D x = p + (dp / (dp - dq)) * (q - p);
    if (!PointInTriangle(x, corners[0], corners[1], corners[2]) &&
        !PointInTriangle(x, corners[0], corners[2], corners[3]))
        return false;
    if (point)
        *point = x;
    return true;
}

float CPortal::Distance(const V3D& point) {
    MakeCornersValid();
    float d = PlaneValue(plane, point);
    // The foot of the perpendicular on the plane. If it falls inside the rectangle, the plane
    // distance is the answer; otherwise the nearest point is on an edge.
    V3D onPlane = point - d * plane.Normal();
    if (PointInTriangle(onPlane, corners[0], corners[1], corners[2]) ||
        PointInTriangle(onPlane, corners[0], corners[2], corners[3]))
        return std::fabs(d);
    const int edges[4][2] = {{3, 0}, {0, 1}, {1, 2}, {2, 3}};
    float best = FLT_MAX;
    for (const auto& e : edges) {
        float s = PointToSegmentDistanceSq(corners[e[0]], corners[e[1]], point, nullptr);
        if (s < best)
            best = s;
    }
    return std::sqrt(best);
}

// Does not build the plane itself, so a call that does, such as Distance, has to come first after
// a load.
float CPortal::SignedDistance(const V3D& point) const {
    return PlaneValue(plane, point);
}

bool CPortal::ScreenBounds(float out[6]) {
    MakeCornersValid();
    float n = 1.0f, f = 1000.0f;
    GetNearFar(&n, &f);
    // The near plane pulled in 256 times, so portals close to the eye still project.
    float nearClose = n / 256.0f;
    M4D projection = GetProjectionMatrix();
    // Scales clip z to 0 at the pulled-in near plane and f at the far one, so the tests below can
    // compare z with f directly.
    projection.m[10] = f / (f - nearClose);
    projection.m[14] = -nearClose * f / (f - nearClose);
    M4D m;
    MatrixMultiply(&m, GetViewMatrix(), projection);
    float x[4], y[4], z[4], w[4];
    bool behind[4];
    int behindCount = 0, beyondCount = 0;
    for (int i = 0; i < 4; ++i) {
        M4DTransformPointComponents(&x[i], &y[i], &z[i], &w[i], corners[i], m);
        behind[i] = z[i] <= 0.0f;
        behindCount += behind[i];
        beyondCount += z[i] > f;
    }
    // Only a portal wholly on one side is dropped; a partly hidden one still gets a box.
    if (behindCount == 4 || beyondCount == 4)
        return false;
    V3D lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (int i = 0; i < 4; ++i) {
        if (behind[i])
            continue;
        V3D p(x[i] / w[i], y[i] / w[i], z[i] / w[i]);
        V3DMin(&lo, lo, p);
        V3DMax(&hi, hi, p);
        // Where an edge to a hidden corner passes through z = 0. Both
        // neighbours count: the edge coming from a hidden corner bounds the
        // view as much as the one going to it.
        for (int j : {(i + 1) & 3, (i + 3) & 3}) {
            if (!behind[j])
                continue;
            // Corner depths 3 and -1 put the cut 3 / 4 along the edge; there w equals nearClose,
            // which is why the point is divided by it.
            float t = z[i] / (z[i] - z[j]);
            V3D c(x[i] + t * (x[j] - x[i]), y[i] + t * (y[j] - y[i]), 0.0f);
            c = (1.0f / nearClose) * c;
            V3DMin(&lo, lo, c);
            V3DMax(&hi, hi, c);
        }
    }
    if (out) {
        out[0] = lo.x;
        out[1] = lo.y;
        out[2] = lo.z;
        out[3] = hi.x;
        out[4] = hi.y;
        out[5] = hi.z;
    }
    return true;
}

void CPortal::DrawDebug(CNodoR*) {
    static CMaterial* material = nullptr;
    if (!material) {
        material = new CMaterial();
        material->depthFunc = 8;
    }
    M4D identity;
    const M4D& w = m_node ? m_node->world : identity;
    static const uint32_t stateColours[4] = {0x800000, 0x800080, 0x008000, 0x000080};
    // The mask keeps any debugState inside the four-entry table.
    uint32_t colour = !open ? 0x808080 : stateColours[debugState & 3];
    CurrentDebugMaterial = material;
    DebugDrawBoxTo(w, V3D(-width * 0.5f, 0, -height * 0.5f), V3D(width * 0.5f, 0, height * 0.5f), colour);
    if (R_ShowPortals.GetValue() > 1) {
        uint32_t arrow = debugState == 1 ? 0xFF00FF : 0xFFFF00;
        DebugDrawLineTo(w, V3D(0, 0, 0), V3D(0, 100, 0), arrow);
        DebugDrawLineTo(w, V3D(-10, 60, 0), V3D(0, 100, 0), arrow);
        DebugDrawLineTo(w, V3D(10, 60, 0), V3D(0, 100, 0), arrow);
    }
    CurrentDebugMaterial = nullptr;
}

bool CPortal::Save(cChunkStream* s, sChunkContext*) {
    s->BeginUnsizedChunk("PORT");
    s->WriteInt(1);
    // A resolved link wins over the loaded index, so the number written is the node's present one;
    // an unresolved portal writes back what it holds.
    s->WriteInt(sectorNodeA ? sectorNodeA->nodeIndex : sectorIndexA);
    s->WriteInt(sectorNodeB ? sectorNodeB->nodeIndex : sectorIndexB);
    s->WriteFloat(width);
    s->WriteFloat(height);
    s->EndChunk("PORT");
    return s->GetStatus() == 0;
}

bool CPortal::Load(cChunkStream* s, sChunkContext* context) {
    SetNode(context ? context->node : nullptr);
    s->ReadChunkHeader("PORT");
    // The leading 1 that Save writes is read past without being checked.
    s->ReadInt();
    sectorIndexA = s->ReadInt();
    sectorIndexB = s->ReadInt();
    width = ReadFloat(s);
    height = ReadFloat(s);
    cornersValid = 0;
    return s->GetStatus() == 0;
}
