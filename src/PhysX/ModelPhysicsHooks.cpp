// The model handle's map collision records and cloth objects.
//
// A record is a collision mesh of its own, owned here and handed to the
// handle as an opaque pointer: adding it turns each triangle's surface flags
// and material into the map collision's face code, removing it takes it out
// of the running level (if any) and frees it, so a handle that outlives its
// level still frees its record.
#include "PhysX/ModelPhysicsHooks.h"

#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Render/Material.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/Cloth.h"
#include "PhysX/CollideTags.h"
#include "PhysX/LevelMapCollision.h"
#include "PhysX/Suelo.h"

namespace {

int AddRecord(CMallaTri* mesh, uint32_t flags, uint8_t hybrid, int32_t value, void** record) {
    *record = nullptr;
    CSuelo* level = CurrentMapCollision();
    if (!level || !mesh)
        return -1;
    for (int t = 0; t < mesh->triangleCount; ++t) {
        const CMaterial* m = mesh->triangles[t].material;
        mesh->triangles[t].flags = MakeTriangleCode(mesh->triangles[t].flags, 0, m ? m->reserved16 : 0);
    }
    auto* r = new sCollisionMesh;
    r->flags = uint16_t(flags & 0xFFFF);
    r->hybrid = hybrid;
    r->userValue = value;
    int id = -1;
    level->AddMesh(r, mesh, &id);
    *record = r;
    return id;
}

void RemoveRecord(void* record) {
    auto* r = static_cast<sCollisionMesh*>(record);
    if (CSuelo* level = CurrentMapCollision())
        level->RemoveMesh(r);
    delete r;
}

void EnableRecord(void* record, bool on, uint16_t flags) {
    auto* r = static_cast<sCollisionMesh*>(record);
    CSuelo* level = CurrentMapCollision();
    // The id bit was given by the add; switching back on must not turn the record into an anonymous one.
    if (level)
        level->SetMeshEnabled(r, on, uint16_t(flags | (r->flags & COLMESH_WITH_ID)));
}

IObjeto3D* CreateCloth(uint32_t factor, uint32_t vertexCount, uint32_t indexCount, const V3D* positions,
                       const uint16_t* indices, const float* uvs, CMaterial* material) {
    auto* cloth = new CCloth;
    if (!cloth->Init(factor, vertexCount, indexCount, positions, indices, uvs, material)) {
        delete cloth;
        return nullptr;
    }
    cloth->CreateBuffers();
    return cloth;
}

bool ClothReady(IObjeto3D* cloth) {
    return CClothHolder{static_cast<CCloth*>(cloth)}.IsValid();
}

void UpdateCloth(IObjeto3D* cloth, uint32_t count, const float* positions, const uint32_t* indices) {
    CClothHolder{static_cast<CCloth*>(cloth)}.UpdateVertices(count, positions, indices);
}

} // namespace

void InstallModelPhysicsHooks() {
    ModelCollisionHooks& c = GetModelCollisionHooks();
    c.addRecord = &AddRecord;
    c.removeRecord = &RemoveRecord;
    c.enableRecord = &EnableRecord;
    c.collideTag = &GetCollideTag;
    ModelClothHooks& k = GetModelClothHooks();
    k.create = &CreateCloth;
    k.isReady = &ClothReady;
    k.update = &UpdateCloth;
}
