// The model handle's geometry tools: the model's entry in the level's map
// collision, triangle data for the physics code, cloth in place of device
// meshes, the light and ambient-occlusion precalculation, node effects and
// the model's scale.
//
// The map collision and the cloth object belong to the physics layer above;
// the handle reaches them through hooks it installs. The scene keeps one
// collision mesh in its own pose for all of its models: each model adds a
// copy moved by its own world matrix. The precalculation mesh is one mesh
// shared by the queries between BeginPrecalc and EndPrecalc (main thread).
#include "Engine3d/Engine/ModeloHandle.h"

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/animacion/ModelPose.h"
#include "Engine3d/Render/MapBuildServices.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Fx/Engine/NodeFX.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <memory>
#include <strings.h>

namespace {

constexpr uint32_t kNodeCollide = 0x1000;
constexpr uint32_t kNodeOverlay = 0x80;
constexpr uint32_t kNodeNoShadowCollide = 0x4000;

// Owned here from a successful BeginPrecalc until EndPrecalc. It is not tied to a handle, so a
// query on any handle reads the mesh built last.
CMallaTri* g_precalcMesh = nullptr;

// Checks the object type before the cast, so nodes holding lights, cameras or cloth give null, as
// does a null node.
CMallaD3D* DeviceMesh(CNodo3D* node) {
    return node && node->GetObjectType() == OBJ3D_MALLAD3D ? static_cast<CMallaD3D*>(node->object) : nullptr;
}

// A device mesh is a chain of parts, and one part with triangles, vertices and indices is enough.
// A null mesh gives false.
bool HasGeometry(const CMallaD3D* d) {
    for (; d; d = d->next)
        if (d->triangleCount > 0 && d->vertices.count > 0 && d->indices)
            return true;
    return false;
}

// Without the hook every node gets tag 1, a bit present in both masks of BuildCollisionData, so no
// node is lost there for want of a tag.
int CollideTagOf(const CNodo3D* node) {
    const ModelCollisionHooks& h = GetModelCollisionHooks();
    return h.collideTag ? h.collideTag(node->GetName() ? node->GetName() : "") : 1;
}

// Surface-flag bits the map collision reads: 0 not colliding, 1 overlay-like node, 5 alpha-tested material.
void MarkCollisionFlags(CMallaTri* mesh, uint32_t nodeFlags) {
    // The node's bits are shared by all its triangles, and the alpha bit is added per material.
    // Node flags 0x1080 (collide and overlay) give 0x2, and a triangle with an alpha-tested
    // material then gets 0x22.
    uint32_t base = 0;
    if (!(nodeFlags & kNodeCollide))
        base |= 0x1;
    if (nodeFlags & (kNodeOverlay | kNodeNoShadowCollide))
        base |= 0x2;
    for (int t = 0; t < mesh->triangleCount; ++t) {
        const CMaterial* m = mesh->triangles[t].material;
        mesh->triangles[t].flags = base | (m && (m->flags & MATF_ALPHA_TEST) ? 0x20u : 0u);
    }
}

// Pose-free placement: rotation angles, then position.
M4D PlacementMatrix(const V3D& position, const V3D& rotation) {
    // The model's scale is not part of this matrix.
    M4D m;
    m.SetIdentity();
    M4DFromEuler(&m, rotation);
    m.Translate(position);
    return m;
}

bool ToTriangleData(const CMallaTri& mesh, sModelTriangleMesh* out, const char* model) {
    if (mesh.vertexCount > 0xFFFF) {
        // Corners are 16-bit: a larger mesh would wrap its indices onto the wrong vertices.
        DebugPrintf("ERROR: collision data of model '%s' has %d vertices (at most 65535)\n", model, mesh.vertexCount);
        return false;
    }
    // Coordinates lie flat, three floats to a vertex, so vertex 2 fills elements 6 to 8.
    out->points.resize(size_t(mesh.vertexCount) * 3);
    for (int i = 0; i < mesh.vertexCount; ++i) {
        out->points[size_t(i) * 3 + 0] = mesh.positions[i].x;
        out->points[size_t(i) * 3 + 1] = mesh.positions[i].y;
        out->points[size_t(i) * 3 + 2] = mesh.positions[i].z;
    }
    out->triangles.resize(size_t(mesh.triangleCount) * 3);
    for (int t = 0; t < mesh.triangleCount; ++t)
        for (int k = 0; k < 3; ++k)
            out->triangles[size_t(t) * 3 + size_t(k)] = uint16_t(mesh.triangles[t].vertices[k]);
    // One value serves the whole mesh and comes from the first triangle, so the order in which
    // parts are merged decides it. An empty mesh or a missing material gives 0.
    const CMaterial* first = mesh.triangleCount > 0 ? mesh.triangles[0].material : nullptr;
    // The physics side takes the surface number as its material.
    out->materialValue = first ? first->reserved16 : 0u;
    return true;
}

void ClearTriangleData(sModelTriangleMesh* out) {
    out->points.clear();
    out->triangles.clear();
    out->materialValue = 0;
}

} // namespace

ModelCollisionHooks& GetModelCollisionHooks() {
    static ModelCollisionHooks hooks;
    return hooks;
}

ModelClothHooks& GetModelClothHooks() {
    static ModelClothHooks hooks;
    return hooks;
}

// ---- Map collision ----

void CModeloHandle::ReleaseCollision() {
    // The record is handed back before the pointer is cleared. The mesh id returns to 0 and not to
    // -1, because -1 marks a failed build and would make SetCollisionEnabled refuse the model.
    if (m_collisionRecord && GetModelCollisionHooks().removeRecord)
        GetModelCollisionHooks().removeRecord(m_collisionRecord);
    m_collisionRecord = nullptr;
    m_collisionMesh = 0;
    m_collisionFlags = 0;
    m_collisionOn = false;
}

// Gets its mesh in one of two ways: a copy of the scene's cached mesh moved by the model's world
// matrix, or, with currentPose, a fresh one gathered from the posed nodes. The cached mesh keeps
// the node choice of the call that built it, so allNodes matters only when nodes are gathered
// here.
bool CModeloHandle::BuildCollision(bool allNodes, bool currentPose, int32_t value) {
    if (!m_model || !m_model->scene)
        return false;
    CEscena* scene = m_model->scene;
    CIniFile* ini = scene->properties;
    const bool hybrid = ini && ini->GetBool("Model", "HybridCollision", false);
    const V3D pos = m_model->position;
    // Compares the sector at the model's origin with the one 20 units above. A difference only
    // logs a warning, and the build goes on.
    if (GetSectorAt(pos) != GetSectorAt(pos + V3D(0.0f, 20.0f, 0.0f))) {
        char text[96];
        std::snprintf(text, sizeof(text), "%f %f %f", double(pos.x), double(pos.y), double(pos.z));
        DebugPrintf("WARN: Possible wrong sector for Model: [%s]  Pos: %s\n", m_model->name.c_str(), text);
    }
    std::unique_ptr<CMallaTri> mesh;
    if (!scene->collisionMesh || currentPose) {
        if (currentPose) {
            CModelPose pose;
            m_model->CapturePose(&pose);
            // Node world matrices live in the scene, which other models share, so they are set to
            // this model's pose right before the loop reads them.
            scene->UpdateTransforms(&pose);
        } else {
            scene->UpdateAllTransforms();
        }
        auto merged = std::make_unique<CMallaTri>();
        for (CNodo3D* n = scene->first; n; n = n->next) {
            CMallaD3D* d = DeviceMesh(n);
            if (!HasGeometry(d) || (!allNodes && !(n->flags & kNodeCollide)))
                continue;
            CMallaTri part(d, true);
            // Each part is moved by its node's matrix before merging, since the merged mesh has a
            // single space for all its nodes.
            part.Transform(n->world);
            MarkCollisionFlags(&part, n->flags);
            merged->Merge(&part);
        }
        // The posed mesh stays with this call and skips the world matrix step below. The other one
        // is handed to the scene, which keeps it for later builds.
        if (currentPose) {
            mesh = std::move(merged);
        } else if (!scene->collisionMesh) {
            scene->collisionMesh = merged.release();
        }
    }
    if (!mesh) {
        // Works on a copy, because moving the shared mesh itself would displace every later model
        // of the scene.
        mesh = std::make_unique<CMallaTri>(scene->collisionMesh);
        M4D world;
        m_model->GetWorldMatrix(&world);
        mesh->Transform(world);
    }
    // A rebuild replaces the model's old entry instead of leaving it in the level.
    ReleaseCollision();
    if (mesh->triangleCount == 0 || mesh->vertexCount == 0) {
        m_collisionMesh = -1;
        return false;
    }
    // Both bits start set and one triangle without a bit clears it, so a bit survives only if all
    // triangles carry it. Triangle flags 0x3, 0x2 and 0x22 leave 0x2.
    uint32_t flags = 0x1 | 0x2;
    for (int t = 0; t < mesh->triangleCount; ++t) {
        if (!(mesh->triangles[t].flags & 0x1))
            flags &= ~0x1u;
        if (!(mesh->triangles[t].flags & 0x2))
            flags &= ~0x2u;
    }
    const ModelCollisionHooks& h = GetModelCollisionHooks();
    void* record = nullptr;
    // Success is judged by the record and not by the id. The mesh is destroyed when this function
    // returns, so the hook has to copy whatever it wants to keep.
    const int id = h.addRecord ? h.addRecord(mesh.get(), flags, uint8_t(hybrid ? 1 : 0), value, &record) : -1;
    if (!record) {
        m_collisionMesh = -1;
        return false;
    }
    m_collisionRecord = record;
    m_collisionMesh = id;
    m_collisionOn = true;
    m_collisionFlags = flags;
    return true;
}

void CModeloHandle::SetCollisionEnabled(bool on, bool create) {
    // A mesh id of -1 means an earlier build failed; the model is then left alone instead of being
    // rebuilt at every call.
    if (!m_model || m_collisionMesh == -1)
        return;
    // A successful build already switches collision on, so a request for on ends at the next test,
    // while a request for off goes on to disable the new record.
    if (!m_collisionRecord && create && !BuildCollision(false, false, 0))
        return;
    if (on == m_collisionOn)
        return;
    m_collisionOn = on;
    // Without a record there is nothing in the map collision to switch; the state is kept.
    if (m_collisionRecord && GetModelCollisionHooks().enableRecord)
        GetModelCollisionHooks().enableRecord(m_collisionRecord, on, uint16_t(m_collisionFlags & 0xFFFF));
}

// Collects the colliding nodes in their current pose, expressed relative to the model's position
// and rotation. On any failure out is left empty.
void CModeloHandle::BuildCollisionData(sModelTriangleMesh* out, bool smallSet) const {
    ClearTriangleData(out);
    if (!m_model || !m_model->scene)
        return;
    M4D inverse;
    if (!M4DInverseAffine(&inverse, PlacementMatrix(m_model->position, m_model->rotation)))
        return;
    CModelPose pose;
    m_model->CapturePose(&pose);
    m_model->scene->UpdateTransforms(&pose);
    // Bit n admits collide tag n: 0x06 takes tags 1 and 2, and 0x40A takes tags 1, 3 and 10.
    const uint32_t set = smallSet ? 0x06u : 0x40Au;
    CMallaTri merged;
    for (int i = 0; i < m_model->nodeCount; ++i) {
        CNodo3D* n = m_model->GetEntry(i)->node;
        CMallaD3D* d = DeviceMesh(n);
        if (!HasGeometry(d) || !(n->flags & kNodeCollide))
            continue;
        const int tag = CollideTagOf(n);
        // The range test comes first because shifting a 32-bit value by a negative count or by
        // more than 31 is undefined.
        if (tag < 0 || tag > 31 || !(set & (1u << tag)))
            continue;
        CMallaTri part(d, true);
        M4D m;
        // The node's world matrix is applied first and the inverse placement second, which brings
        // the points from the level back to the model's own frame.
        M4DMultiply(n->world, &m, inverse);
        part.Transform(m);
        merged.Merge(&part);
    }
    if (!ToTriangleData(merged, out, m_model->name.c_str()))
        ClearTriangleData(out);
}

// Gives one node's mesh in the node's own space: neither the world matrix nor the collide flag and
// tag play a part.
bool CModeloHandle::BuildNodeMeshData(int node, sModelTriangleMesh* out) const {
    ClearTriangleData(out);
    CNodoR* e = CheckedEntry(node, "BuildNodeMeshData");
    CMallaD3D* d = e ? DeviceMesh(e->node) : nullptr;
    if (!d)
        return false;
    CMallaTri mesh(d, true);
    if (ToTriangleData(mesh, out, m_model->name.c_str()))
        return true;
    ClearTriangleData(out);
    return false;
}

// ---- Cloth ----

bool CModeloHandle::AttachCloth(uint32_t factor, uint32_t vertexCount, uint32_t indexCount, const V3D* positions,
                                const uint16_t* indices, const float* uvs) {
    const ModelClothHooks& h = GetModelClothHooks();
    if (!m_model || !h.create)
        return false;
    for (int i = 0; i < m_model->nodeCount; ++i) {
        CNodo3D* n = m_model->GetEntry(i)->node;
        CMallaD3D* d = DeviceMesh(n);
        // Nodes without a device mesh have nothing to replace, and DC_Root keeps its mesh.
        if (!d || (n->GetName() && !strcasecmp(n->GetName(), "DC_Root")))
            continue;
        // The cloth is created before the old object is deleted: it takes over that mesh's
        // material, and a failure leaves the node as it was.
        IObjeto3D* cloth = h.create(factor, vertexCount, indexCount, positions, indices, uvs, d->material);
        if (!cloth) {
            DebugPrintf("ERROR: AttachCloth: no cloth for node '%s' of model '%s'\n", n->GetName(),
                        m_model->name.c_str());
            continue;
        }
        n->DeleteObject();
        n->SetObject(cloth);
        // With several mesh nodes the last cloth made is the one kept here, and so the one
        // ClothIsReady and ClothCall address.
        m_cloth = cloth;
    }
    return m_cloth != nullptr;
}

bool CModeloHandle::ClothIsReady() const {
    const ModelClothHooks& h = GetModelClothHooks();
    return m_cloth && h.isReady && h.isReady(m_cloth);
}

// True means the data was passed to the cloth hook, not that the cloth accepted it.
bool CModeloHandle::ClothCall(uint32_t count, const float* positions, const uint32_t* indices) {
    const ModelClothHooks& h = GetModelClothHooks();
    if (!m_cloth || !h.update)
        return false;
    h.update(m_cloth, count, positions, indices);
    return true;
}

// ---- Precalculation ----

bool CModeloHandle::BeginPrecalc() {
    // Frees the previous mesh first, so after a failed call the queries find none instead of
    // another model's.
    EndPrecalc();
    if (!m_model || !m_model->scene)
        return false;
    CModelPose pose;
    m_model->CapturePose(&pose);
    m_model->scene->UpdateTransforms(&pose);
    auto merged = std::make_unique<CMallaTri>();
    for (int i = 0; i < m_model->nodeCount; ++i) {
        CNodoR* e = m_model->GetEntry(i);
        CNodo3D* n = e->node;
        CMallaD3D* d = DeviceMesh(n);
        // Leaves out nodes that are disabled, less than half opaque, flagged 0x80 (overlay) or
        // 0x08, or in none of the passes of mask 0xE.
        if (!d || !(n->passMask & 0xE) || (n->flags & 0x88) || (e->flags & CNodoR::FLAG_DISABLED) || e->opacity < 0.5f)
            continue;
        for (CMallaD3D* p = d; p; p = p->next)
            if (p->skinned) {
                DebugPrintf("ERROR: BeginPrecalc: skinned mesh '%s' in model '%s'\n", n->GetName(),
                            m_model->name.c_str());
                return false;
            }
        CMallaTri part(d, true);
        part.Transform(n->world);
        merged->Merge(&part);
    }
    if (merged->triangleCount == 0)
        return false;
    g_precalcMesh = merged.release();
    return true;
}

// The return value says whether holder has any lights, and the answer itself is in occluded, which
// is not written when there are none. Call it between BeginPrecalc and EndPrecalc, as it tests the
// shared mesh.
bool CModeloHandle::LightOccluded(const CModeloHandle* holder, bool* occluded) const {
    const int lights = holder ? holder->RealLightCount() : 0;
    if (lights == 0)
        return false;
    *occluded = true;
    for (int i = 0; i < lights; ++i) {
        CLuz* l = holder->LightCopy(i, "LightOccluded");
        // Only shadow-casting spot lights with bit 0 of handleByte set are tested. If none
        // qualifies, the model counts as occluded.
        if (!l || l->kind != CLuz::KIND_SPOT || !l->HasShadow() || !(l->handleByte & 0x1))
            continue;
        std::unique_ptr<CMallaTri> lit(ComputeLitTriangles(g_precalcMesh, l, nullptr, nullptr));
        // A single lit triangle from one light settles the question, so the remaining lights are
        // not computed.
        if (lit && lit->triangleCount > 0) {
            *occluded = false;
            return true;
        }
    }
    return true;
}

bool CModeloHandle::PrecalcAmbientOcclusion(float* out) const {
    *out = 0.0f;
    if (!g_precalcMesh || g_precalcMesh->triangleCount == 0)
        return false;
    const auto sample = GetModelHandleHooks().sampleOcclusion;
    if (!sample) {
        DebugPrintf("WARNING : BuildPrecalc_AmbientOcclusion: no occlusion sampler in this program\n");
        return false;
    }
    // Averages the three corners of each triangle, then the triangles, without weighting by area.
    // Corners 1, 1, 1 and 0, 0, 0.6 give 1 and 0.2, hence 0.6. The sums are doubles to limit
    // rounding over many triangles.
    double sum = 0.0;
    for (int t = 0; t < g_precalcMesh->triangleCount; ++t) {
        double tri = 0.0;
        for (int k = 0; k < 3; ++k)
            tri += sample(g_precalcMesh->positions[g_precalcMesh->triangles[t].vertices[k]]);
        sum += tri / 3.0;
    }
    *out = float(sum / double(g_precalcMesh->triangleCount));
    return true;
}

// May be called without a mesh or twice in a row, since deleting null does nothing.
bool CModeloHandle::EndPrecalc() {
    delete g_precalcMesh;
    g_precalcMesh = nullptr;
    return true;
}

// ---- Node effects ----

namespace {
// A null entry returns without a message here; only an existing node that lacks an effect is
// logged, under the caller's name in op.
INodeFX* NodeEffectOf(CNodoR* e, int node, const char* op, const char* model) {
    if (!e)
        return nullptr;
    if (!e->nodeEffect)
        DebugPrintf("ERROR: %s: node %d of model '%s' has no node effect\n", op, node, model);
    return e->nodeEffect;
}
} // namespace

// The result tells whether the node has an effect, not whether its state changed.
bool CModeloHandle::NodeEffectCall(int node, int value) {
    INodeFX* fx = NodeEffectOf(CheckedEntry(node, "NodeEffectCall"), node, "NodeEffectCall", GetName());
    if (fx)
        fx->SetEnabled(value != 0);
    return fx != nullptr;
}

bool CModeloHandle::NodeEffectReset(int node) {
    INodeFX* fx = NodeEffectOf(CheckedEntry(node, "NodeEffectReset"), node, "NodeEffectReset", GetName());
    // Only asks: the effect keeps its state.
    if (fx)
        (void)fx->IsEnabled();
    return fx != nullptr;
}

bool CModeloHandle::SetNodeEffectValue(int node, float v) {
    INodeFX* fx = NodeEffectOf(CheckedEntry(node, "SetNodeEffectValue"), node, "SetNodeEffectValue", GetName());
    if (!fx)
        return false;
    (void)fx->GetType();
    fx->value = v;
    return true;
}

float CModeloHandle::GetNodeEffectValue(int node) {
    INodeFX* fx = NodeEffectOf(CheckedEntry(node, "GetNodeEffectValue"), node, "GetNodeEffectValue", GetName());
    // A missing effect reads as 0, the same as a stored 0, so the return value alone cannot tell
    // them apart.
    if (!fx)
        return 0.0f;
    (void)fx->GetType();
    return fx->value;
}

// ---- Scale ----

void CModeloHandle::SetScale(const V3D& scale) {
    // The handle keeps its own copy, so the scale is remembered even while no model is attached.
    m_scale = scale;
    if (m_model)
        m_model->scale = scale;
}
