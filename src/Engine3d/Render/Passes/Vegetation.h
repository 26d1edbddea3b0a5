// The vegetation effect's shared state: the level art's wind presets, the
// wind the vegetation programs sway with, and the vertex constants of the
// grass, tree and leaf materials that the G-buffer and shadow programs share.
#pragma once

#include "Engine3d/Render/RenderEffect.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/ShaderProgram.h"
#include "Global/Math/Vector.h"

#include <cstdint>
#include <string>

class CMaterial;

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

constexpr int kVegetationVertexKeys = 256;
constexpr int kVegetationPixelKeys = 64;

// Vertex key bits.
constexpr uint32_t VGVK_DISOLVE = 0x1;
constexpr uint32_t VGVK_SKINNING = 0x2;
constexpr uint32_t VGVK_GRASS = 0x4;
constexpr uint32_t VGVK_TREE = 0x8;
constexpr uint32_t VGVK_LEAF = 0x10;
constexpr uint32_t VGVK_CHARMOV = 0x20;
constexpr uint32_t VGVK_DEBUGCOLOR = 0x40;
constexpr uint32_t VGVK_WET = 0x80;
// Pixel key bits.
constexpr uint32_t VGPK_ALPHATEST = 0x1;
constexpr uint32_t VGPK_DOUBLEFACE = 0x2;
constexpr uint32_t VGPK_DISOLVE = 0x4;
constexpr uint32_t VGPK_DEBUGCOLOR = 0x8;
constexpr uint32_t VGPK_WET = 0x10;
constexpr uint32_t VGPK_WET_REFLECTION = 0x20;

bool VegetationVertexKeyBuilt(uint32_t key);
bool VegetationPixelKeyBuilt(uint32_t key);
// The define texts of a key, with the current NormalDXT.
std::string VegetationVertexDefines(uint32_t key);
std::string VegetationPixelDefines(uint32_t key, bool forward = false);

// The eleven vegetation handles, in the order SetVegetationConstants takes them.
enum { kVegetationHandleCount = 11 };
extern const char* const kVegetationHandleNames[kVegetationHandleCount];

struct VegetationVertexProgram {
    CShaderProgram program;
    CShaderConstant world, worldView, worldViewProj, cameraPos, bones, disolveLevels;
    CShaderConstant vegetation[kVegetationHandleCount];
    const CShaderConstant* handles[kVegetationHandleCount] = {};
};
struct VegetationPixelProgram {
    CShaderProgram program;
    CShaderConstant cameraPosPS, levels, wetUV, wetParams, wetParams2, doubleFaceSign;
};

} // namespace RT

namespace RT {
// The vegetation effect in its frame slot, with its wind state and presets,
// and the pipeline the G-buffer's vegetation pass draws through. The presets
// are read once, so they stay as they are for the life of the effect. The
// keys a material can produce are known at Create; each key's program is
// compiled the first time a material selects it, as the G-buffer does.
class CVegetation : public CRenderEffect, public CRenderPipeline {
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
    bool Render() override;
    void Hook() override {}

    void SetMaterial(CMaterial* material) override;
    void SetObjectConstants(int boneCount, const float* bones) override;
    void ApplyTransforms() override;
    void DrawIndexed(CVertexBufferD3D* vertexBuffer, CIndexBufferD3D* indexBuffer, uint32_t vertexFormat,
                     uint32_t stride, int32_t baseVertex, uint32_t vertexCount, uint32_t startIndex,
                     uint32_t primitiveCount) override;

    // The key's program, compiled on first use; null for a key not built or
    // whose build failed.
    VegetationVertexProgram* VertexProgram(uint32_t key);
    VegetationPixelProgram* PixelProgram(uint32_t key);
    int ValidVertexKeys() const;
    int ValidPixelKeys() const;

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
    uint32_t vertexKey = 0;
    uint32_t pixelKey = 0;
    // Set while the frame without a G-buffer draws the pass: the pixel
    // programs then write the surface colour into the one target bound.
    bool forward = false;

private:
    struct Slot {
        bool valid = false;
        bool tried = false;
        void* record = nullptr;
    };
    void FreePrograms();

    Slot m_vertex[kVegetationVertexKeys];
    Slot m_pixel[kVegetationPixelKeys];
    Slot m_forwardPixel[kVegetationPixelKeys];
    bool m_cachedForward = false;
    CRenderPipeline* m_previous = nullptr;
    RenderStatsCounters m_snapshot;
    bool m_drawable = true;
    bool m_pixelDrawable = false;
    bool m_programsTried = false;
    bool m_firstDrawLogged = false;
    bool m_swayLogged = false;
    int m_materialsThisPass = 0;
    // Draws made while a leaf material was set, counted from the leaf's set-up to the next material.
    uint32_t m_leafDrawStart = 0;
    uint32_t m_leafDraws = 0;
    bool m_leafOpen = false;
    bool m_leafLogged = false;
    void CloseLeafCount();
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

// The Grass, Tree and Leaf parameter blocks (made only while `RT_Vegetation` is on).
bool CreateVegetationMaterialShader(CMaterial* material);
void DestroyVegetationMaterialShader(CMaterial* material);
