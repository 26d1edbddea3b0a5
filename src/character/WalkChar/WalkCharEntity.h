// cWalkCharEntity ("WalkChar"): the walking character, player or enemy.
//
// Minimal until the walking characters are built: a living entity with the
// player index that "UsrControl" sets (-1 none), the team, the jumping flag,
// the control angles and stick record the aim choice reads, the remembered
// aim target, and the weapon hit test (its selection box). Each one sits in
// the world's walking list, newest first; the world fills the player slots
// from that list.
#pragma once

#include "Entities/WithLifeEntity.h"

struct sWalkCharControl {
    float axis[2] = {0.0f, 0.0f};
    float magnitude = 0.0f;
    float aimYaw = 0.0f;
};

class cWalkCharEntity : public cWithLifeEntity {
public:
    cWalkCharEntity(const char* name, float x, float y, float z);
    ~cWalkCharEntity() override;

    const char* GetTypeName() const override { return "WalkChar"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    const char* GetEntityTypeName() const override { return "WalkChar"; }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::WalkChar || cWithLifeEntity::IsTypeHash(hash);
    }
    bool IsTypeName(const char* typeName) const override;
    bool IsPlayer() const override { return m_playerIndex >= 0; }
    void SetPlayerIndex(int index) override;

    int GetPlayerIndex() const { return m_playerIndex; }
    bool IsJumping() const { return m_jumping; }
    void SetJumping(bool on) { m_jumping = on; }
    V3D GetControlAngles() const { return m_controlAngles; }
    void SetControlAngles(const V3D& angles) { m_controlAngles = angles; }
    sWalkCharControl& GetControl() { return m_control; }
    EntityRef& GetAimMemory() { return m_aimMemory; }
    float GetAimMemoryTime() const { return m_aimMemoryTime; }
    void RememberAimTarget(cEntity* target, float worldTime);
    // The weapon's hit test along a segment: the selection box.
    bool WeaponHitTest(const V3D& start, const V3D& end, V3D* point, V3D* normal) const;
    // Puts the character on the level floor below it within the distance (false when none is found).
    bool SnapToFloor(float distance);
    cLinkNode* GetWalkingLink() { return &m_walkingLink; }

private:
    cLinkNode m_walkingLink;
    int m_playerIndex;
    bool m_jumping;
    V3D m_controlAngles;
    sWalkCharControl m_control;
    EntityRef m_aimMemory;
    float m_aimMemoryTime;
};

cEntity* MakeWalkCharEntity(const char* name, float x, float y, float z);
// The factory row "WalkChar" and the world's services for walking characters.
void InstallWalkCharClass();
