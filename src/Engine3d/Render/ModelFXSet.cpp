// Model-effect records, the per-model set and the kind names.
#include "Engine3d/Render/ModelFXSet.h"

#include "Engine3d/Util/Arch_dat/IniFile.h"

#include <strings.h>

namespace {

// Builds and owns the effect records of one model and maps effect kinds to their settings keys.
// ReadModelFXMask turns the settings into a kind mask, Init creates a record for each kind in it,
// and SetEnabled then switches those kinds through a second mask without touching the records. The
// key table is indexed by kind, so its order must follow the enum.
const char* const kKeys[MODELFX_KINDS] = {nullptr,    "Disolve", "DualMap",    "AnimMat", "Blend",    "Burn",
                                          "Glow_A",   "Glow_B",  "Silhouette", "Phantom", "Selected", "Focus"};

bool ValidKind(int kind) {
    return kind > MODELFX_NONE && kind < MODELFX_KINDS;
}

} // namespace

// The caller owns the returned record and must delete it.
CModelFX* CreateModelFX(int kind) {
    switch (kind) {
    case MODELFX_DISOLVE:
        return new CModelFXDisolve;
    case MODELFX_DUALMAP:
        return new CModelFXDualMap;
    case MODELFX_ANIMMAT:
        return new CModelFXAnimMat;
    case MODELFX_BLEND:
        return new CModelFXBlend;
    case MODELFX_BURN:
        return new CModelFXBurn;
    case MODELFX_GLOW_A:
        return new CModelFXGlow_A;
    case MODELFX_GLOW_B:
        return new CModelFXGlow_B;
    case MODELFX_SILHOUETTE:
        return new CModelFXSilhouette;
    case MODELFX_PHANTOM:
        return new CModelFXPhantom;
    case MODELFX_SELECTED:
        return new CModelFXSelected;
    case MODELFX_FOCUS:
        return new CModelFXFocus;
    default:
        return nullptr;
    }
}

void CModelFXSet::Init(uint32_t availableMask) {
    // Must come first: it frees the records of an earlier Init and clears both masks, so every
    // kind starts switched off.
    Release();
    mask = availableMask;
    for (int k = 1; k < MODELFX_KINDS; ++k)
        if (availableMask & (1u << k))
            effects[k] = CreateModelFX(k);
}

void CModelFXSet::Release() {
    for (CModelFX*& e : effects) {
        delete e;
        e = nullptr;
    }
    mask = enableMask = 0;
}

CModelFX* CModelFXSet::Get(int kind) const {
    // The range check runs before the shift, so a negative or too large kind never reaches it.
    // After Init(0x42), kinds 1 and 6 give a record and kind 2 gives null.
    return ValidKind(kind) && (mask & (1u << kind)) ? effects[kind] : nullptr;
}

bool CModelFXSet::IsEnabled(int kind) const {
    return Get(kind) && (enableMask & (1u << kind));
}

void CModelFXSet::SetEnabled(int kind, bool on) {
    // Keeps enableMask within the kinds that have a record.
    if (!Get(kind))
        return;
    if (on)
        enableMask |= 1u << kind;
    else
        enableMask &= ~(1u << kind);
}

const char* GetModelFXName(int kind) {
    return ValidKind(kind) ? kKeys[kind] : nullptr;
}

int GetModelFXType(const char* name) {
    if (!name)
        return MODELFX_NONE;
    // Starts at 1 because entry 0 of the table is null and strcasecmp needs a real string.
    for (int k = 1; k < MODELFX_KINDS; ++k)
        if (strcasecmp(kKeys[k], name) == 0)
            return k;
    return MODELFX_NONE;
}

uint32_t ReadModelFXMask(CIniFile* ini) {
    uint32_t m = 0;
    if (!ini)
        return 0;
    // A value that reads neither yes nor no leaves its bit clear.
    for (int k = 1; k < MODELFX_KINDS; ++k)
        if (ini->GetBool("ModelFX", kKeys[k], false))
            m |= 1u << k;
    // With only Disolve and Burn set to yes, this is 2 | 32 = 34.
    return m;
}

void ModelFXDeviceStartUp() {}
