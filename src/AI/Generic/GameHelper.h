// Helper points: markers that level scripts place for the AI.
//
// A cGameHelper is a position and orientation filed in the trigger area that
// contains it, optionally owned by a living entity and optionally used by
// one AI (a two-way link: either side dying releases both ends). A
// cHelperFPS, the only kind ever made, adds the tags of squad and cover
// points and a patrol chain. Only the area manager makes helpers and it
// deletes them too: "Del" queues a helper, the manager's next pass frees it.
//
// Every list here is an intrusive list whose elements are the helpers'
// script objects; insertion is at the front, so lists run newest first.
#pragma once

#include "Global/LinkEnd.h"
#include "Global/LinkNode.h"
#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"

#include <cstdint>

class cAIObject;
class cAreaManager;
class cEntity;
class cTriggerAreaEntity;

class cGameHelper : public cBaseScriptType {
public:
    cGameHelper();
    ~cGameHelper() override;
    cGameHelper(const cGameHelper&) = delete;
    cGameHelper& operator=(const cGameHelper&) = delete;

    const char* GetTypeName() const override { return "Helper"; }
    const char* GetDescription() const override { return "Game Helper"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    // Added operations, in slot order.
    // Position of the entity whose AI uses the point; zero without one.
    virtual V3D GetUserPosition() const;
    virtual V3D GetAngles() const { return m_angles; } // radians
    virtual void SetAngles(const V3D& radians) { m_angles = radians; }
    virtual V3D GetPosition() const { return m_position; }
    // Stores the position and files the helper in the area that holds it.
    virtual void SetPosition(const V3D& position);
    // Hands the helper to the area manager, which frees it on its next pass.
    virtual void Delete();
    virtual void DebugDraw(uint32_t colour, bool showText);

    // The player (world player slot 0) stands within twice its radius.
    bool IsPlayerInside() const;
    // A living entity takes the helper into its owned list; anything else
    // leaves the helper without owner.
    void SetOwner(cEntity* entity);

    cTriggerAreaEntity* GetArea() const;
    cEntity* GetOwner() const { return static_cast<cEntity*>(m_ownerNode.owner); }
    // The AI linked through the user link, or null.
    cAIObject* GetUserAI() const { return static_cast<cAIObject*>(m_userLink.GetPartnerOwner()); }
    LinkEnd& UserLink() { return m_userLink; }
    // Next helper of the manager's list, of the same area, of the same owner.
    cGameHelper* GetNext() const { return FromNode(m_managerNode.next); }
    cGameHelper* GetNextInArea() const { return FromNode(m_areaNode.next); }
    cGameHelper* GetNextOwned() const { return FromNode(m_ownerNode.next); }

    // The helper of a list node (null at a list head).
    static cGameHelper* FromNode(const cLinkNode* node) {
        return node->element ? static_cast<cGameHelper*>(static_cast<cBaseScriptType*>(node->element)) : nullptr;
    }
    static void* ElementOf(cGameHelper* helper) { return static_cast<cBaseScriptType*>(helper); }

    // The area manager's and the trigger area's list memberships.
    cLinkNode& ManagerNode() { return m_managerNode; }
    cLinkNode& AreaNode() { return m_areaNode; }

protected:
    cAreaManager* GetManager() const { return static_cast<cAreaManager*>(m_managerNode.owner); }

private:
    cLinkNode m_managerNode;
    cLinkNode m_areaNode;
    cLinkNode m_ownerNode;
    LinkEnd m_userLink;
    V3D m_position;
    V3D m_angles;
};

class cHelperFPS : public cGameHelper {
public:
    enum { PARAPET_NONE, PARAPET_DOWN, PARAPET_CORNER_LEFT, PARAPET_CORNER_RIGHT };
    // Member mask bits: Alpha is the first three, Omega the last three.
    enum : uint32_t {
        MEMBER_TAVISH = 1,
        MEMBER_DREE = 2,
        MEMBER_QUORVIN = 4,
        MEMBER_ELBRIN = 8,
        MEMBER_TESSOK = 16,
        MEMBER_ULVEY = 32,
        MEMBER_ALPHA = 7,
        MEMBER_OMEGA = 56,
        MEMBER_ALL = 63
    };

    cHelperFPS() = default;
    // Joins its patrol neighbours and leaves no other point pointing at it.
    ~cHelperFPS() override;

    const char* GetTypeName() const override { return "HelperFPS"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    // The base filing, then the blocked flag from a sphere test at the point.
    void SetPosition(const V3D& position) override;
    void DebugDraw(uint32_t colour, bool showText) override;

    // Not advance, not patrol, and a parapet type.
    bool IsParapetPoint() const { return !advance && !patrolPoint && parapetType != PARAPET_NONE; }
    // Refused for the point itself (false).
    bool SetNextPatrolPoint(cHelperFPS* point);
    bool SetPrevPatrolPoint(cHelperFPS* point);
    cHelperFPS* GetNextPatrolPoint() const { return m_nextPatrol; }
    cHelperFPS* GetPrevPatrolPoint() const { return m_prevPatrol; }

    // The member text of the debug drawing ("ALPHA", "MIXED", ...).
    static const char* MemberMaskName(uint32_t mask);

    uint32_t memberMask = MEMBER_ALL;
    bool advance = false;
    bool blocked = false;
    int parapetType = PARAPET_NONE;
    bool patrolPoint = false;
    float timeToStay = 2.0f;
    bool duck = false;
    int cornerView = 0;

private:
    cHelperFPS* m_nextPatrol = nullptr;
    cHelperFPS* m_prevPatrol = nullptr;
};

// "DrawHelperDebugPath": the debug drawing's "NO AREA"/"NO LINK" checks.
int DrawHelperDebugPathValue();
