// cRagDollDamagePart ("RDDamage"): how one ragdoll body of a character kind
// takes damage, impulses and hits. The action class keeps a default part
// and a list of parts by body name; parts made on demand start as copies
// of the default, so scripts set the default first to change what new
// parts get.
//
// The surface is an index into the physics layer's surface table, reached
// through the names installed with SetRagDollSurfaceNames (without them
// every name is unknown).
#pragma once

#include "Global/Name.h"
#include "Global/Script/BaseScriptType.h"

class cRagDollDamagePart : public cBaseScriptType {
public:
    cRagDollDamagePart() = default;
    cRagDollDamagePart(const cRagDollDamagePart& other) : cBaseScriptType() { CopyFrom(other); }
    cRagDollDamagePart& operator=(const cRagDollDamagePart&) = delete;
    ~cRagDollDamagePart() override = default;

    // Member by member; the script identity stays.
    void CopyFrom(const cRagDollDamagePart& other);

    const char* GetTypeName() const override { return "RDDamage"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;

    const char* GetName() const { return Name.c_str() ? Name.c_str() : ""; }

    CName Name;
    float Damage = 1.0f;
    // 0..21; -1 after a name that is not a surface.
    int Surface = 0;
    bool FXUsed = true;
    bool ShieldBreaker = false;
    float ImpulseMultiplier = 1.0f;
};

// The surface table's names, installed by the physics layer.
struct sRagDollSurfaceNames {
    const char* (*nameOf)(int index) = nullptr; // null for a bad index
    int (*indexOf)(const char* name) = nullptr; // -1 for an unknown name
};
void SetRagDollSurfaceNames(const sRagDollSurfaceNames& names);
