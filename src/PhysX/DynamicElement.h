// cPxDynamicElement ("PxDynamicElement"): a living entity carrying a
// kinematic actor with triangle-mesh shapes in collision group 10. The game
// moves it (the SDK's kinematic moves); bodies collide with it and are
// pushed by it, but it never sleeps or falls.
//
// It has no shape until a mesh is imported ("TriangleMesh"). Without one,
// the group, material, debug and ray operations do nothing and report no
// hit.
#pragma once

#include "Entities/WithLifeEntity.h"
#include "Global/Math/Matrix.h"
#include "Global/Name.h"
#include "platform/physx/NxPhysics.h"

#include <cstdint>

// The collision group of the elements' shapes ("DYNELEM").
const int kDynamicElementGroup = 10;

class cPxDynamicElement : public cWithLifeEntity {
public:
    cPxDynamicElement(const char* name, float x, float y, float z);
    ~cPxDynamicElement() override;

    const char* GetTypeName() const override { return "PxDynamicElement"; }
    const char* GetEntityTypeName() const override { return "PxDynamicElement"; }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::PxDynamicElement || cWithLifeEntity::IsTypeHash(hash);
    }
    bool IsTypeName(const char* typeName) const override;
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;

    virtual NxShape* GetShape() const;
    virtual void SetPxsOffset(const V3D& offset) { m_importOffset = offset; }
    virtual bool CreateMeshShapeFromDesc(const NxTriangleMeshDesc& desc, const char* name);
    virtual bool CreateMeshShape(const char* fileName);
    virtual void SetCollisionGroup(int group);
    // -1 without a shape.
    virtual int GetCollisionGroup() const;
    virtual void SetMaterialIndex(int index);
    virtual V3D GetActorPosition() const;
    virtual V3D GetActorAngles() const;
    virtual void GetWorldBounds(V3D* min, V3D* max) const;
    virtual bool RayCast(const V3D& origin, const V3D& direction, float length, V3D* point, V3D* normal,
                         bool skipRagdollParts);
    virtual void SetNodeOffset(const M4D& offset) { m_nodeOffset = offset; }
    virtual const M4D& GetNodeOffset() const { return m_nodeOffset; }
    virtual void SetNodeName(const char* name) { m_nodeName = name ? name : ""; }
    virtual const char* GetNodeName() const { return m_nodeName.c_str() ? m_nodeName.c_str() : ""; }
    virtual void SetNodeIndex(int index) { m_nodeIndex = index; }
    virtual int GetNodeIndex() const { return m_nodeIndex; }

    void UpdatePhysics(float step) override { (void)step; }
    void SetActive(bool active) override;
    void DebugRender() override;
    void SetSurfaceType(int type) override;
    void UpdateTimers(float step) override;
    void MoveTo(const V3D& position) override;
    void SetAngles(const V3D& angles) override;
    void ShowPhysicsDebug(int group, bool show) override;
    void DrawCollisionDebug() override;

    void SetCollisionEnabled(bool on);
    bool IsCollisionDisabled() const;
    bool SetCollisionGroupByName(const char* name);
    const char* GetCollisionGroupName() const;
    // The owning dynamic ragdoll container; set by that container.
    void SetRagdollPart(void* container) { m_ragdollPart = container; }
    bool IsRagdollPart() const { return m_ragdollPart != nullptr; }
    NxActor* GetActor() const { return m_actor; }

private:
    V3D m_importOffset;
    NxActor* m_actor = nullptr;
    CName m_nodeName;
    M4D m_nodeOffset;
    int m_nodeIndex = -1;
    void* m_ragdollPart = nullptr;
};

// Registers "PxDynamicElement" with the world's creation by type hash.
void RegisterDynamicElementClass();
