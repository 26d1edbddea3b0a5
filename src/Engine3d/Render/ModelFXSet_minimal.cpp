// Minimal model-effect sets (see ModelFXSet.h).
#include "Engine3d/Render/ModelFXSet.h"

#include "Engine3d/Util/Arch_dat/IniFile.h"

namespace {
// Kind n is bit n of the mask.
struct KeyBit {
    const char* key;
    int kind;
};
const KeyBit kKeys[] = {{"Disolve", 1}, {"DualMap", 2},   {"AnimMat", 3}, {"Blend", 4},
                        {"Burn", 5},    {"Glow_A", 6},    {"Glow_B", 7},  {"Silhouette", 8},
                        {"Phantom", 9}, {"Selected", 10}, {"Focus", 11}};
} // namespace

// Replaces the whole set. Bits from 12 upwards have no slot and are left out of the stored mask:
// Init(0x1002) ends with mask 0x2.
void CModelFXSet::Init(uint32_t m) {
    Release();
    for (int k = 0; k < MODELFX_KINDS; ++k)
        if (m & (1u << k)) {
            effects[k] = new CModelFX(k);
            mask |= 1u << k;
        }
}

void CModelFXSet::Release() {
    for (CModelFX*& e : effects) {
        // Deleting a null slot does nothing, so Release can run on an empty set or twice in a row.
        delete e;
        e = nullptr;
    }
    mask = enableMask = 0;
}

CModelFX* CModelFXSet::Get(int kind) const {
    // Availability is read from the slot itself, not from the mask: a kind without a record has a
    // null pointer here.
    return kind >= 0 && kind < MODELFX_KINDS ? effects[kind] : nullptr;
}

bool CModelFXSet::IsEnabled(int kind) const {
    return Get(kind) && (enableMask & (1u << kind));
}

void CModelFXSet::SetEnabled(int kind, bool on) {
    if (!Get(kind))
        return;
    if (on)
        enableMask |= 1u << kind;
    else
        enableMask &= ~(1u << kind);
}

const char* GetModelFXName(int kind) {
    for (const KeyBit& k : kKeys)
        if (k.kind == kind)
            return k.key;
    // An unknown kind gives an empty string, never null.
    return "";
}

uint32_t ReadModelFXMask(CIniFile* ini) {
    uint32_t mask = 0;
    if (!ini)
        return 0;
    // Each key read as yes adds its kind's bit: Blend and Focus alone give 0x10 | 0x800 = 0x810.
    for (const KeyBit& k : kKeys)
        if (ini->GetBool("ModelFX", k.key, false))
            mask |= 1u << k.kind;
    return mask;
}
