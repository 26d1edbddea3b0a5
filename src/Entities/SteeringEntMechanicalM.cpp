// The mechanically steered entity (see SteeringEntMechanicalM.h).
#include "Entities/SteeringEntMechanicalM.h"

#include "AI/AIMechanicalM.h"
#include "Entities/SteeringBehaviours.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstring>

CRntDList<cEntity*>& SteeringEntMechanicalMList() {
    // A function-local static is built on the first call, so the list exists whenever an entity
    // first registers.
    static CRntDList<cEntity*> list;
    return list;
}

void InsertSteeringEntMechanicalM(cEntity* entity) {
    CRntDList<cEntity*>& list = SteeringEntMechanicalMList();
    for (auto* node = list.GetFirst(); node; node = node->next)
        if (node->value == entity)
            return;
    list.PushBack(entity);
}

void RemoveSteeringEntMechanicalM(cEntity* entity) {
    CRntDList<cEntity*>& list = SteeringEntMechanicalMList();
    bool listed = true;
    // The scan restarts after a removal, so it does not step on from a node that Remove may have
    // freed. The loop ends when a full pass finds nothing.
    while (listed) {
        listed = false;
        for (auto* node = list.GetFirst(); node; node = node->next)
            if (node->value == entity) {
                listed = true;
                break;
            }
        if (listed)
            list.Remove(entity);
    }
}

CSteeringEntMechanicalM::CSteeringEntMechanicalM(const char* name, float x, float y, float z)
    : CSteeringEntity(name, x, y, z) {
    // These replace the base defaults of 1000 and 1. The low mass makes the entity react fast: in
    // a step of 0.02 the velocity changes by 0.2 times the force.
    SetMaxSteeringSpeed(2000.0f);
    SetSteeringMass(0.1f);
    InsertSteeringEntMechanicalM(this);
}

CSteeringEntMechanicalM::~CSteeringEntMechanicalM() {
    RemoveSteeringEntMechanicalM(this);
    cAIMechanicalMOwner::ForgetPiece(this);
}

cEntity* MakeSteeringEntMechanicalM(const char* name, float x, float y, float z) {
    return new CSteeringEntMechanicalM(name, x, y, z);
}

bool CSteeringEntMechanicalM::IsTypeName(const char* typeName) const {
    return (typeName && !std::strcmp(typeName, "SteeringEntMechanicalM")) || CSteeringEntity::IsTypeName(typeName);
}

cAIMechanicalMOwner* CSteeringEntMechanicalM::GetOwner() const {
    // The weak reference is tested first because m_ownerView is a plain pointer that is not
    // cleared when the owner dies.
    return m_owner.Get() ? m_ownerView : nullptr;
}

void CSteeringEntMechanicalM::Activate(bool on, cAIMechanicalMOwner* owner, const V3D& offset) {
    // Progress and velocity are reset only when the state flips. Activating an already active
    // entity changes its owner and offset but keeps its approach stage.
    if (on != m_active) {
        m_attached = false;
        m_near = false;
        SetSteeringVelocity(V3D());
    }
    m_active = on;
    m_owner = owner ? owner->GetPieceOwnerScriptObject() : nullptr;
    m_ownerView = owner;
    m_offset = offset;
    if (on && !owner) {
        m_active = false;
        DebugPrintf("ERROR CSteeringEntMechanicalM Activate: Entidad = %s Activate = true AIMech = NULL.\n", GetName());
    }
    if (!m_active) {
        m_owner.Reset();
        m_ownerView = nullptr;
    }
}

void CSteeringEntMechanicalM::UpdateTimers(float step) {
    if (!m_active)
        return;
    // The base step turns the entity to face its velocity. The angles saved here undo that, and a
    // yaw spin proportional to speed is added instead: step 0.02 at speed 1000 turns it by 0.4
    // radians.
    const V3D kept = GetLogicAngles();
    CSteeringEntity::UpdateTimers(step);
    V3D angles = kept;
    angles.y += step * GetSteeringVelocity().Length() * 0.02f;
    V3DWrapAngles(&angles, angles);
    SetLogicAngles(angles);
}

V3D CSteeringEntMechanicalM::ComputeSteeringForce(float step) {
    (void)step;
    cAIMechanicalMOwner* owner = GetOwner();
    cEntity* ownerEntity = owner ? owner->GetPieceOwnerEntity() : nullptr;
    if (!ownerEntity)
        return V3D();
    const CSteeringBehaviours* b = GetSteeringBehaviours();
    V3D P, T;
    GetPosition(&P);
    ownerEntity->GetPosition(&T);
    T.Add(m_offset);
    V3D force;
    if (!m_attached) {
        // The climb lasts until the height gap is at most 100. m_attached then stays set until
        // Activate flips the state, so a later gap leads to Seek below, not back here.
        if (std::fabs(T.y - P.y) > 100.0f)
            return *b->Elevate(&force, *this, T);
        m_attached = true;
    }
    const V3D d = T - P;
    // The limits are squares of 750 and 300. At 800 the entity seeks, at 600 it circles, and at
    // 250 it circles while also being pushed outward. m_near is not cleared when it drifts out
    // again.
    if (d.LengthSq() > 562500.0f || std::fabs(d.y) > 100.0f) {
        b->Seek(&force, *this, T);
    } else {
        m_near = true;
        b->DodgeRight2D(&force, *this, T);
        if (d.LengthSq() <= 90000.0f) {
            V3D away;
            b->Flee2D(&away, *this, T);
            force.Add(away);
        }
    }
    V3D apart;
    b->Separate(&apart, *this, owner->GetGroup());
    force.Add(apart);
    return force;
}
