// cItemEntity ("Item"): a pickup that sits at a place, spins and bobs, and
// is taken when a suitable entity touches it.
//
// Taking calls OnTake, which normally sets "rTime" to hide the item for a
// respawn time; with "bAppearsIfFree" a due respawn waits, a second at a
// time, while something stands on the spot. An owned item stands still
// while its owner is active. A thrown item slides with its velocity while
// its back time runs and then returns to its origin (OnReset). In network
// play the item is synchronised through its network controller: a record
// without the present bit hides it for an hour.
#pragma once

#include "Entities/ObjEntity.h"

class cItemEntity : public cObjEntity {
public:
    enum { TEXT_SIZE = 128 };

    cItemEntity(const char* name, float x, float y, float z);
    ~cItemEntity() override;

    // Script object (members in ItemEntity.cpp).
    const char* GetTypeName() const override { return "cItemEntity"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;

    void Update() override;
    const char* GetEntityTypeName() const override { return "Item"; }
    bool IsTypeHash(uint32_t hash) const override { return hash == EntityType::Item || cObjEntity::IsTypeHash(hash); }
    bool IsTypeName(const char* typeName) const override;
    void SetPosition(const V3D& position) override;
    bool TestSphereOverlap(cEntity* prober, const V3D& centre, float radius, const V3D* second) override;
    void OnTouch(cEntity* other, const V3D& contact, const V3D& push) override;
    void DebugRender() override;
    void UpdateTimers(float step) override;
    void PlaceModel(float time) override;
    float GetRadius() const override { return m_radius; }
    void WriteNetData(float distanceSq, cAbstractFile* stream, bool force) override;
    bool NeedsNetUpdate(float distanceSq) override;
    void ReadNetData(cAbstractFile* stream, int value) override;

    void SetRespawnTime(float seconds);
    void SetBackTime(float seconds);
    // Letters R B G N K (either case); "" lets any team take the item.
    void SetTargetTypes(const char* text);
    const char* GetOwnerName() const { return m_owner; }
    float GetRespawnTime() const { return m_respawnTime; }
    float GetBackTime() const { return m_backTime; }
    uint16_t GetTargetTypes() const { return m_targetTypes; }
    int GetResendCounter() const { return m_resend; }
    bool IsPresent() const { return m_respawnTime <= 0.0f; }
    cEntity* GetTaker() const { return m_taker.Get(); }

private:
    void MarkResend();
    bool IsNetEntity() const;
    void TouchPlayerOnly();

    float m_respawnTime;
    int m_resend;
    char m_owner[TEXT_SIZE];
    V3D m_origin;
    float m_backTime;
    bool m_firstUpdate;
    EntityRef m_taker;
    uint16_t m_targetTypes;
    char m_takeSound[TEXT_SIZE];
    float m_takeSoundVol;
    bool m_appearsIfFree;
    bool m_autoFace;
    bool m_onlyUser;
    bool m_onlyTakeActions;
    float m_radius;
    bool m_blink;
    int m_fadeInEffect;
    int m_fadeOutEffect;
    float m_spinSpeed;
    float m_floatingSpeed;
    float m_floatingAmplitude;
    cPy_Function m_onTake;
    cPy_Function m_onReset;
};

cEntity* MakeItemEntity(const char* name, float x, float y, float z);

// "NetItemDistAct": distance within which items keep sending their state.
float& NetItemDistAct();
