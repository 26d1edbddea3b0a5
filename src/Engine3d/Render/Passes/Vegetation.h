// The vegetation effect's shared state: the level art's wind presets, the
// wind the vegetation programs sway with, and the vertex constants of the
// grass, tree and leaf materials that the G-buffer and shadow programs share.
#pragma once

#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Global/Math/Vector.h"

#include <cstdint>

class CMaterial;
class CShaderProgram;
struct CShaderConstant;

struct CWindPreset {
    char Name[32] = {};
    float WindDirection = 0;
    float WindWave = 0;
    float WindOscilation = 0;
    float WindQuickMove = 0;
    int32_t CharMov = 0;
};

enum { kWindPresetSlots = 8 };

namespace RT {
// The vegetation effect in its frame slot, with its wind state and presets.
// The presets are read once, so they stay as they are for the life of the
// effect. Until its own programs exist the grass, tree and leaf pass draws
// through the G-buffer's pipeline, which stays installed.
class CVegetation : public CRenderEffect {
public:
    CVegetation();
    ~CVegetation() override;
    CVegetation(const CVegetation&) = delete;
    CVegetation& operator=(const CVegetation&) = delete;

    int GetType() override { return RENDEREFFECT_VEGETATION; }
    const char* GetTypeName() override { return "RENDEREFFECT_VEGETATION"; }
    bool Create() override;
    bool Release() override;
    bool IsActive() override;
    bool Render() override { return true; }
    void Hook() override {}

    // Fills the slots from the file's "Preset…" sections in order; the ninth
    // and later are left out with one log line. True, also without a file.
    bool LoadWindPresets(const char* fileName, bool fromDataFiles = true);
    void FreeWindPresets();
    // The slot named so; 0 when none is.
    int GetWindPresetIndex(const char* name) const;
    // Indexes below 0 read slot 0 and above 7 slot 7; null for an empty slot.
    const CWindPreset* GetWindPreset(int index) const;
    // Once a frame, `dt` the frame's scaled step: the environment wind while
    // `VegetationNoWind` is non-zero, else calm.
    void UpdateWind(float dt);

    V3D wind;
    float windTime = 0;
    CWindPreset* presets[kWindPresetSlots] = {};
};

// Whether the frame makes the effect (`RT_Vegetation`).
bool VegetationOn();
// The effect the materials and passes look presets up in; null before one exists.
CVegetation* GetVegetationEffect();
void SetVegetationEffect(CVegetation* effect);
} // namespace RT

// `handles` are the eleven vertex constants "VegetationTime" to "CharDir" in
// lookup order. A null material or program writes nothing.
void SetVegetationConstants(CShaderProgram* program, const CShaderConstant* const* handles,
                            const CMaterial* material);
// Whether a grass or tree material bends away from the player character at
// the object being drawn now.
bool UsesCharMovement(const CMaterial* material);
