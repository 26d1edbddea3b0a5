// CSteeringEntMechanicalM ("SteeringEntMechanicalM"): a steering entity that
// the mechanical monster's AI gathers, flies to itself and circles around it
// while it spins.
//
// The AI switches it on with Activate (itself as the owner and an offset from
// its entity's position) and off again; while off it does nothing in its
// logic slots. It first rises or sinks to the owner's height, then seeks the
// target, circles it, and keeps away from the centre and from the other
// objects of the owner's group. Every one of these entities is listed, once,
// in a global list that the AI walks; destruction takes it out.
#pragma once

#include "Entities/SteeringEntity.h"
#include "Global/Array/RntList.h"

class cAIMechanicalMOwner;

namespace EntityType {
const uint32_t SteeringEntMechanicalM = 0x562653CF;
} // namespace EntityType

class CSteeringEntMechanicalM : public CSteeringEntity {
public:
    CSteeringEntMechanicalM(const char* name, float x, float y, float z);
    ~CSteeringEntMechanicalM() override;

    const char* GetTypeName() const override { return "SteeringEntMechanicalM"; }
    const char* GetEntityTypeName() const override { return "SteeringEntMechanicalM"; }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::SteeringEntMechanicalM || CSteeringEntity::IsTypeHash(hash);
    }
    bool IsTypeName(const char* typeName) const override;
    void UpdateTimers(float step) override;
    V3D ComputeSteeringForce(float step) override;

    void Activate(bool on, cAIMechanicalMOwner* owner, const V3D& offset);
    bool IsActivated() const { return m_active; }
    bool IsAttached() const { return m_attached; }
    bool IsNear() const { return m_near; }
    // Null once the owner AI is gone.
    cAIMechanicalMOwner* GetOwner() const;
    const V3D& GetOffset() const { return m_offset; }

private:
    bool m_active = false;
    cWeakRef m_owner;
    cAIMechanicalMOwner* m_ownerView = nullptr; // read only while m_owner lives
    bool m_attached = false;
    V3D m_offset;
    bool m_near = false;
};

cEntity* MakeSteeringEntMechanicalM(const char* name, float x, float y, float z);

// The global list of mechanically steered entities.
CRntDList<cEntity*>& SteeringEntMechanicalMList();
// Appends an entity that is not listed yet (a listed one is left as it is).
void InsertSteeringEntMechanicalM(cEntity* entity);
// Takes every node holding the entity out of the list.
void RemoveSteeringEntMechanicalM(cEntity* entity);
