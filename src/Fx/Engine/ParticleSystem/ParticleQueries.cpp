/*
 * Answers stand-alone questions about triangles, floors, visibility, entity hits and node lights,
 * and forwards a few calls to the particle runtime. The two triangle tests build on each other:
 * the segment test finds where the segment crosses the triangle's plane and lets the point test
 * decide whether that spot is inside. The other queries fill in a request for another subsystem
 * and translate its answer. No state is kept here, and optional outputs are written only on
 * success, so a caller's variables keep their values after a false return.
 */
#include "Fx/Engine/ParticleSystem/ParticleQueries.h"

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/Objeto3D.h"
#include "Engine3d/Engine/SectorPos.h"
#include "Engine3d/Render/CameraState.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ParticleVisibility.h"
#include "PhysX/LevelMapCollision.h"
#include "PhysX/Suelo.h"
#include "World/World.h"

#include <cmath>

namespace {

V3D Cross(const V3D& a, const V3D& b) {
    V3D out;
    V3DCross(&out, a, b);
    return out;
}

bool IsZero(const V3D& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

} // namespace

namespace PS {

bool PointInTriangle(const V3D& p, const V3D& t0, const V3D& t1, const V3D& t2) {
    // For a point in the triangle's plane the three products point the same way while it is
    // inside; crossing one edge turns that edge's product round and makes a dot product negative.
    const V3D e1 = Cross(p - t0, t1 - t0);
    const V3D e2 = Cross(p - t1, t2 - t1);
    const V3D e3 = Cross(p - t2, t0 - t2);
    const float d12 = V3DDot(e1, e2);
    if (d12 < 0.0f || V3DDot(e1, e3) < 0.0f)
        return false;
    // A zero e1 makes both dot products above zero, so they prove nothing and e2 against e3 must
    // decide. With t0 (0,0,0), t1 (4,0,0), t2 (0,4,0), the point (6,0,0) gives z values 8 and -24,
    // outside; (2,0,0) gives -8 and -8, inside.
    if (d12 != 0.0f || !IsZero(e1))
        return true;
    // On the line through t0 and t1: inside when between them.
    return V3DDot(e2, e3) >= 0.0f;
}

bool PointInTriangleByValue(V3D p, V3D t0, V3D t1, V3D t2) {
    return PS::PointInTriangle(p, t0, t1, t2);
}

bool IntersectSegmentTriangle(const V3D& s0, const V3D& s1, const V3D& t0, const V3D& t1, const V3D& t2,
                              V3D* point, V3D* normal) {
    V3D n = Cross(t1 - t0, t2 - t0);
    if (!IsZero(n))
        n = n.Normalized();
    const float distance = -V3DDot(n, t0);
    const float a = V3DDot(n, s0) + distance;
    const float b = V3DDot(n, s1) + distance;
    // A distance of zero counts as the front side, so a and b differ in sign class beyond this
    // test and a - b cannot be zero. With a = 3 and b = -1 the hit lies 3/4 along the segment. A
    // triangle without area has a zero normal, both distances are 0 and it is missed.
    if ((a >= 0.0f) == (b >= 0.0f))
        return false;
    const V3D hit = s0 + (s1 - s0) * (a / (a - b));
    if (!PS::PointInTriangle(hit, t0, t1, t2))
        return false;
    if (point)
        *point = hit;
    if (normal)
        *normal = n;
    return true;
}

} // namespace PS

bool CheckSphereVisibility(const V3D& centre, float radius) {
    return IsSphereInView(centre, radius, nullptr);
}

bool CheckLineVisibility(const V3D& a, const V3D& b) {
    return IsSegmentInView(a, b, 0.0f, 0, nullptr);
}

void PS_PoolInfo() {
    ParticleSystem_LogPoolInfo(false);
}

bool FloorHeightAt(float x, float z, float lowest, float highest, float* height, int* surface, bool alternative) {
    CSuelo* floor = CurrentMapCollision();
    if (!floor)
        return false;
    YSectorQuery query;
    query.flags = YSQ_MIN_HEIGHT | YSQ_MAX_HEIGHT | (alternative ? YSQ_SECOND_SKIP_MASK : 0u);
    query.minHeight = lowest;
    query.maxHeight = highest;
    // The filtered walk: it honours the exclusion option and never takes the
    // sector look-up's shortcut, which answers the band's top, not a floor.
    if (!floor->GetYSectorFiltered(x, z, &query))
        return false;
    if (height)
        *height = query.height;
    if (surface)
        *surface = query.surface;
    return true;
}

bool IsBoxAroundPointVisible(const V3D& centre, const V3D& halfSize) {
    PS::ParticleBox box;
    // Either sign of half size gives the same, well-ordered box.
    const V3D h(std::fabs(halfSize.x), std::fabs(halfSize.y), std::fabs(halfSize.z));
    box.min = centre - h;
    box.max = centre + h;
    CSectorPos locator;
    return IsParticleBoxVisible(nullptr, box, &locator, true, true, nullptr);
}

bool LineHitsEntity(const V3D& from, const V3D& to, V3D* hit) {
    cWorld* world = GetWorld();
    V3D point;
    if (!world || !world->CheckLineEntities(nullptr, 0xF11, from, to, &point, nullptr))
        return false;
    if (hit)
        *hit = point;
    return true;
}

void RestartParticleSystem() {
    ParticleSystem_CleanUp();
    ParticleSystem_Init();
}

void SetParticleFrameTime(float dt) {
    ParticleSystem_SetFrameTime(dt);
}

bool GetModelNodeLight(CModeloHandle* handle, int node, M4D* matrix, float* colour) {
    CModelo* model = handle ? handle->GetModel() : nullptr;
    if (!model)
        return false;
    // The node matrices of the model as it stands now, drawn this frame or not.
    if (model->scene) {
        // Must come before entry->world is read below, or the matrix could belong to an earlier
        // pose.
        CModelPose pose;
        model->CapturePose(&pose);
        model->scene->UpdateTransforms(&pose);
    }
    CNodoR* entry = model->GetEntry(node);
    if (!entry || !entry->node || entry->node->GetObjectType() != OBJ3D_LUZ)
        return false;
    // The instance's own copy of the light when it has one.
    const CLuz* light = static_cast<const CLuz*>(entry->objectCopy ? entry->objectCopy : entry->node->object);
    if (!light)
        return false;
    if (matrix)
        *matrix = entry->world;
    // Bytes become 0..1 and are then scaled without a clamp: 255 at intensity 2 gives 2.0. The
    // fourth channel is scaled too.
    if (colour)
        for (int i = 0; i < 4; ++i)
            colour[i] = float(light->colour.rgba[i]) * light->colour.intensity / 255.0f;
    return true;
}
