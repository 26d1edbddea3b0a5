// A model's set of model effects (dissolve, glow, silhouette, selection …).
//
// The set is made from the flag mask of a model's "ModelFX" settings: one
// effect per set bit (bit n for kind n). The model switches each effect on and
// off through the set's enable mask; the model-effect render pass draws the
// enabled ones in the passes they ask for.
//
// Minimal until the model-effect render pass is built: the kinds are created
// and switched, each draws in no pass, and nothing is drawn.
#pragma once

#include <cstdint>

class CIniFile;

enum { MODELFX_KINDS = 12 };

class CModelFX {
public:
    explicit CModelFX(int kind) : kind(kind) {}
    // The render-pass bits the effect draws in.
    uint32_t PassMask() const { return passMask; }

    int kind;
    uint32_t passMask = 0;
    // Raw parameter words set with the effect; their meaning is the kind's.
    uint32_t params[8] = {};
};

class CModelFXSet {
public:
    CModelFXSet() = default;
    ~CModelFXSet() { Release(); }
    CModelFXSet(const CModelFXSet&) = delete;
    CModelFXSet& operator=(const CModelFXSet&) = delete;

    // One effect per set bit; kinds beyond the known ones are ignored.
    void Init(uint32_t mask);
    void Release();
    // The kind's effect when the set holds it (enabled or not), else null.
    CModelFX* Get(int kind) const;
    bool IsEnabled(int kind) const;
    void SetEnabled(int kind, bool on);

    uint32_t mask = 0;       // kinds held
    uint32_t enableMask = 0; // kinds switched on
    CModelFX* effects[MODELFX_KINDS] = {};
};

// The kind's name ("Disolve", "Glow_A" …), "" for an unknown kind.
const char* GetModelFXName(int kind);
// The "ModelFX" section read into a kind mask (yes/no values).
uint32_t ReadModelFXMask(CIniFile* ini);
