// A model's set of model effects (dissolve, glow, phantom, selection …).
//
// Each kind is a small typed record of parameters; which kinds a model can
// use is fixed by its settings file's "ModelFX" section when it loads (kind
// n is bit n of the mask). Gameplay switches kinds on and off and writes
// their parameters through the model; the render passes read the records of
// the enabled kinds of the model being drawn. Records are never replaced:
// values written while a kind was on are there again when it is re-enabled.
#pragma once

#include "Global/Malloc2/Malloc2.h"

#include <cstdint>

class CIniFile;
class CMaterial;

enum ModelFXKind {
    MODELFX_NONE = 0,
    MODELFX_DISOLVE = 1,
    MODELFX_DUALMAP = 2,
    MODELFX_ANIMMAT = 3,
    MODELFX_BLEND = 4,
    MODELFX_BURN = 5,
    MODELFX_GLOW_A = 6,
    MODELFX_GLOW_B = 7,
    MODELFX_SILHOUETTE = 8,
    MODELFX_PHANTOM = 9,
    MODELFX_SELECTED = 10,
    MODELFX_FOCUS = 11,
    MODELFX_KINDS = 12
};

class CModelFX : public CMemAlloc<MEMORY_TYPE_Unknown> {
public:
    virtual ~CModelFX() = default;
    virtual int GetType() const { return MODELFX_NONE; }
    virtual const char* GetTypeName() const { return "MODELFX_NONE"; }
};

// The shared fields of the two glow kinds.
class CModelFXGlow : public CModelFX {
public:
    float Amount = 0;
    // When set, only mesh parts drawn with this material glow.
    CMaterial* Material = nullptr;
};

class CModelFXDisolve : public CModelFX {
public:
    int GetType() const override { return MODELFX_DISOLVE; }
    const char* GetTypeName() const override { return "MODELFX_DISOLVE"; }
    float Amount = 0;
};

class CModelFXDualMap : public CModelFX {
public:
    int GetType() const override { return MODELFX_DUALMAP; }
    const char* GetTypeName() const override { return "MODELFX_DUALMAP"; }
    float Amount = 0;
    CMaterial* Material = nullptr;
    float Value1 = 1.0f;
    float Value2 = 1.0f;
    int32_t Value3 = 0;
};

class CModelFXAnimMat : public CModelFX {
public:
    int GetType() const override { return MODELFX_ANIMMAT; }
    const char* GetTypeName() const override { return "MODELFX_ANIMMAT"; }
    float Position = 0; // 0 to 1 over the animated texture's frames
};

class CModelFXBlend : public CModelFX {
public:
    int GetType() const override { return MODELFX_BLEND; }
    const char* GetTypeName() const override { return "MODELFX_BLEND"; }
    uint32_t Color = 0; // ARGB tint
};

class CModelFXBurn : public CModelFX {
public:
    int GetType() const override { return MODELFX_BURN; }
    const char* GetTypeName() const override { return "MODELFX_BURN"; }
    float Amount = 0;
    uint32_t Color = 0; // 0xRRGGBB
};

class CModelFXGlow_A : public CModelFXGlow {
public:
    int GetType() const override { return MODELFX_GLOW_A; }
    const char* GetTypeName() const override { return "MODELFX_GLOW_A"; }
};

class CModelFXGlow_B : public CModelFXGlow {
public:
    int GetType() const override { return MODELFX_GLOW_B; }
    const char* GetTypeName() const override { return "MODELFX_GLOW_B"; }
};

class CModelFXSilhouette : public CModelFX {
public:
    int GetType() const override { return MODELFX_SILHOUETTE; }
    const char* GetTypeName() const override { return "MODELFX_SILHOUETTE"; }
    uint32_t Color = 0; // 0xRRGGBB
    CMaterial* Material = nullptr;
};

class CModelFXPhantom : public CModelFX {
public:
    int GetType() const override { return MODELFX_PHANTOM; }
    const char* GetTypeName() const override { return "MODELFX_PHANTOM"; }
    float Amount = 0; // 0 or less: not drawn in the phantom passes
    int32_t Reserved = 0;
    float Extrude[3] = {0, 0, 0};
};

class CModelFXSelected : public CModelFX {
public:
    int GetType() const override { return MODELFX_SELECTED; }
    const char* GetTypeName() const override { return "MODELFX_SELECTED"; }
    uint32_t Color = 0; // ARGB; the alpha byte is a second strength
    float Angle = 0;    // radians
    CMaterial* Material = nullptr;
    float Params[4] = {1.0f, 8.0f, 2.0f, 2.5f};
};

class CModelFXFocus : public CModelFX {
public:
    int GetType() const override { return MODELFX_FOCUS; }
    const char* GetTypeName() const override { return "MODELFX_FOCUS"; }
};

class CModelFXSet {
public:
    CModelFXSet() = default;
    ~CModelFXSet() { Release(); }
    CModelFXSet(const CModelFXSet&) = delete;
    CModelFXSet& operator=(const CModelFXSet&) = delete;

    // One record per set bit from 1 to 11, with its initial values.
    void Init(uint32_t availableMask);
    void Release();
    // The kind's record when the set was made with it (enabled or not), else null.
    CModelFX* Get(int kind) const;
    bool IsEnabled(int kind) const;
    void SetEnabled(int kind, bool on);

    uint32_t mask = 0;       // kinds available; fixed by Init
    uint32_t enableMask = 0; // kinds switched on
    CModelFX* effects[MODELFX_KINDS] = {};
};

// A new record of the kind with its initial values; null for 0 and unknown kinds.
CModelFX* CreateModelFX(int kind);
// The settings key of kinds 1 to 11 ("Disolve" … "Focus"), else null.
const char* GetModelFXName(int kind);
// The kind whose settings key matches the name (case aside), else 0.
int GetModelFXType(const char* name);
// The "ModelFX" section's yes/no keys as a kind mask (0 without the section).
uint32_t ReadModelFXMask(CIniFile* ini);
// Called at every device set-up once the render frame is initialised.
void ModelFXDeviceStartUp();
