// Lights: the light object of a scene node.
//
// A light is switched on by enable bit 0x1 and placed in the running scene by
// bit 0x2; while both are set it sits in the global active-light table (1024
// slots, dense, swap-removal; a light beyond the last slot is refused and
// stays out). Each update turns the settings into a fixed-function device
// light record with the vertex-lighting adjustments of the configuration,
// places the light in the world, builds a spot's view, projection and
// frustum and a box light's world box; the visibility pass decides whether
// it is visible and casts its shadow this frame. Saved as the unsized chunk
// "LUZ" (version 2; version 1 lacks the box and projection fields).
#pragma once

#include "Engine3d/Engine/Objeto3D.h"
#include "Engine3d/Engine/SectorPos.h"
#include "Global/Math/Geometry.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"
#include "Global/Name.h"

#include <cstdint>

class CModelo;
class cFGvar;

// "R_LightMult": the vertex lighting multiplier; the rain's thunder flashes it.
extern cFGvar R_LightMult;

// Shaped like the fixed-function light record.
struct sDeviceLight {
    int32_t type = 3; // 1 point, 2 spot, 3 directional
    float diffuse[4] = {0, 0, 0, 0};
    float specular[4] = {0, 0, 0, 0};
    float ambient[4] = {0, 0, 0, 1};
    V3D position;
    V3D direction;
    float range = 0;
    float falloff = 1;
    float attenuation0 = 1;
    float attenuation1 = 0;
    float attenuation2 = 0;
    float theta = 0;
    float phi = 0;
};

struct sLightEnvironment {
    uint8_t enabled = 0;
    int32_t diffuseCount = 0;
    int32_t specularCount = 0;
    sColorIntensity diffuse{{0, 0, 0, 0}, 1.0f};
    float diffuseMult = 0, diffuseMultC = 0;
    sColorIntensity specular{{0, 0, 0, 0}, 1.0f};
    float specularMult = 0, specularMultC = 0;
};

struct sLightFresnel {
    uint8_t enabled = 0;
    sColorIntensity inner{{0, 0, 0, 0}, 1.0f};
    float innerMult = 0, innerMultC = 0, innerExp = 0;
    sColorIntensity edge{{0, 0, 0, 0}, 1.0f};
    float edgeMult = 0, edgeMultC = 0, edgeExp = 0;
};

struct sLightCounters {
    int existing = 0;
    int active = 0;
    int visible = 0;
    int shadow = 0;
};

class CLuz : public IObjeto3D {
public:
    enum : int32_t { KIND_OMNI = 5000, KIND_SPOT = 5001, KIND_DIRECTIONAL = 5002 };
    enum { MAX_ACTIVE = 1024 };

    CLuz();
    CLuz(const CLuz& templ);
    ~CLuz() override;

    void SetNode(CNodo3D* node);
    void SetTargetNode(CNodo3D* node);
    void SetEnabled(uint8_t bits, bool on);
    void SetLocalLights(uint8_t value) { localLights = value; }
    bool HasShadow() const;
    bool TouchesSector(int sector) const;
    // False when the light reaches every sector (no sector, or sectors off).
    bool HasSectorRestriction() const;
    // True when this light is the model's own copy of its light node.
    bool IsInstanceLightOf(CModelo* model) const;
    bool LightsModelBox(const M4D& modelMatrix, const BBox3D& localBox) const;
    bool LightsWorldBox(const BBox3D& box) const;
    bool InSpotFrustum(const V3D& centre, float radius) const;
    void UpdateVisibility();
    void BuildDeviceLight();
    void Describe(char* buffer, int size) const;
    const char* KindName() const;
    void DrawVolumeSphere(int divisions);

    void Update(CNodoR* entry) override;
    void Render(CNodoR*) override {}
    // The debug display with "R_ShowLights" (DebugDisplays.cpp).
    void DrawDebug(CNodoR* entry) override;
    // The active-light table to the debug log (SceneInfo.cpp).
    static void DumpActiveLights();
    void RestoreDeviceObjects() override;
    void InvalidateDeviceObjects() override;
    bool Save(cChunkStream* stream, sChunkContext* context) override;
    bool Load(cChunkStream* stream, sChunkContext* context) override;

    V3D GetWorldPosition() const { return device.position; }
    V3D GetWorldDirection() const { return device.direction; }
    // The volume sphere's vertex block (24 bytes a vertex) and its division count.
    const float* GetVolumeSphereBlock(int* divisions) const;

    // Settings (copied by the copy constructor unless noted).
    int32_t kind = KIND_DIRECTIONAL;
    uint8_t byte1 = 3;
    uint8_t castsShadow = 0;
    uint8_t handleByte = 3;
    V3D localPosition;
    V3D localDirection{0.0f, -1.0f, 0.0f};
    sColorIntensity colour{{255, 255, 255, 0}, 1.0f};
    float attenuationStart = 0;
    float range = 0;
    float hotspot = 43;
    float falloff = 45;
    float multiplier = 1;
    float radiusCoef = 1;
    float spareFloat = 0;
    uint8_t boxLight = 0;
    V3D boxSize;
    uint8_t useProjection = 0;
    int32_t projectionId = 0;
    float renderValues[4] = {1, 1, 0, 0};
    sColorIntensity tint{{255, 255, 255, 0}, 1.0f};     // not copied
    sColorIntensity specularColour{{0, 0, 0, 0}, 1.0f}; // not copied
    float attStart = 0;
    float dotAtt = 0;
    V3D handleVector;
    uint8_t shadowOnlyFrustum = 0;
    float lightAttDist = 0;
    float shadowAttDist = 0;
    float shadowMapBias = 1;
    uint8_t spareByte = 0;
    uint8_t localLights = 0;
    uint8_t sky = 0;
    uint8_t ortho = 0;
    uint8_t spareByte2 = 1;
    // Set on the level's own lights when the world loads (not saved nor copied).
    uint8_t worldLight = 0;
    // Set once an update has placed the light: a device reset then keeps its
    // placement and its adjusted colours (a level light is placed only once).
    uint8_t placed = 0;
    float ambientDotAtt = 0;                                 // not copied
    V3D handleVector2;                                       // not copied
    sColorIntensity ambientColour{{255, 255, 255, 0}, 1.0f}; // not copied
    sColorIntensity fixedColour{{255, 255, 255, 0}, 1.0f};   // not copied
    sColorIntensity fourthColour{{255, 255, 255, 0}, 0.0f};  // not copied
    sLightEnvironment environment;
    sLightFresnel fresnel;
    float volumetricMult = 0;
    CName label; // not copied
    int32_t spareWords[2] = {0, 0};
    uint8_t spareByte3 = 0;
    uint8_t spareByte4 = 3;
    uint8_t multiSector = 0;
    int32_t sector = -1;
    // The sectors a multi-sector light reaches (neither saved nor copied).
    CSectorPos sectorSet;
    // Settings of the deferred lighting the "LUZ" chunk does not carry (copied, not saved).
    uint8_t stencilGroup = 0; // 1, 2, 4 or other: the pixels it lights
    uint8_t sphereVolume = 0; // a spot light drawn over its sphere
    uint8_t selfShadow = 1;
    uint8_t overshoot = 0;
    uint8_t fadeBlack = 0;
    uint8_t fixedDirection = 0;
    V3D fixedDir;
    // "ColorEnd" as set (bytes and intensity); colourEnd, their product, is what the passes read.
    sColorIntensity colourEndSetting{{0, 0, 0, 0}, 1.0f};
    float colourEnd[4] = {0, 0, 0, 0};
    void ApplyColourEnd();

    // Run-time state.
    sDeviceLight device;
    uint8_t visible = 0;
    uint8_t shadowActive = 0;
    uint8_t enableBits = 0;
    int32_t activeIndex = -1;
    CNodo3D* node = nullptr;       // counted
    CNodo3D* targetNode = nullptr; // counted
    M4D world;
    M4D inverseWorld;
    M4D spotView;
    M4D spotProjection;
    M4D spotViewProjection;
    V3D frustumCorners[8];
    Plane frustumPlanes[6];
    // False while a spot's camera gives no projection: the frustum is empty.
    bool spotFrustumValid = false;
    // False when the spot's view-projection has no inverse (a near distance
    // of 0): its frustum is then unknown and limits nothing.
    bool spotFrustumBuilt = false;
    float cameraDistance = 0;
    BBox3D boxWorldBounds;

private:
    void SetVisible(bool on);
    void SetShadowActive(bool on);
    void CopySettings(const CLuz& o);

    float* m_sphereBlock = nullptr;
    int m_sphereCapacity = 0; // divisions the block holds
    V3D m_sphereCentre;
    float m_sphereRadius = -1.0f;
    int m_sphereDivisions = 0;
};

int GetActiveLightCount();
CLuz* GetActiveLight(int index);
// The active lights taken out of the table (their first enable bit cleared)
// while another world is lit in their place, and put back with the bits they
// had; a light destroyed meanwhile is forgotten. Both answer the count.
int SetAsideActiveLights();
int BringBackActiveLights();
int SetAsideLightCount();
const sLightCounters& GetLightCounters();

// Light slots 1 … 32 of the shadow-map renderer.
void SetLightSlot(int slot, CLuz* light, const char* key);
// The first slot holding the light while its key still equals the light's
// description (ignoring case), else 0.
int FindCurrentLightSlot(const CLuz* light);
CLuz* GetLightSlotLight(int slot);
void ClearLightSlots();
