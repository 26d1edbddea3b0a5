// What the action controller sees of a living entity. Classes above the
// living entity (the walking character) derive from it to answer more.
#pragma once

#include "Actions/ActCtrl.h"

class cWithLifeEntity;

class cWithLifeActOwner : public cActCtrlOwner {
public:
    explicit cWithLifeActOwner(cWithLifeEntity* e);
    const char* GetActOwnerName() const override;
    CModeloHandle* GetActModel() override;
    float GetActWorldTime() const override;
    float GetActClockTime() const override;
    float GetActClockSpeed() const override;
    const char* ValidateDefLoop(const char* name) override;
    cBaseScriptType* GetActScriptObject() override;
    bool IsActWalkChar() const override;
    V3D GetActPosition() const override;
    V3D GetActAngles() const override;
    bool ActLineEntities(const V3D& from, const V3D& to, V3D* hit) override;

protected:
    cWithLifeEntity* m_e;
};
