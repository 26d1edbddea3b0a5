// Lights: device record, placement, spot view, visibility, the active-light
// table, the slot table, the volume sphere and "LUZ".
#include "Engine3d/Engine/Luz.h"

#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/MatrixOps.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/Math/Quaternion.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

// Keeps a light's settings, its device record and the shared table of active lights in step.
// Update places a light from its node, builds the spot matrices and frustum and works out the
// final colours. UpdateVisibility then reads those results to set the visible and shadow flags,
// and the box tests read them too, so Update has to come first. SetEnabled is the one place that
// puts a light into the active table or takes it out. The active, set-aside and slot tables hold
// plain pointers, which the destructor clears.
cFGvar R_LightAtten("R_LightAtten", 5.0f, 0, "Vertex lighting atten. factor (def. 5.0)");
cFGvar R_LightMult("R_LightMult", 1.0f, 0, "Vertex lighting multiplier (def. 1.0)");
cFGvar R_LightGamma("R_LightGamma", 1.0f, 0, "Vertex lighting gamma (def. 1.0)");
cFGvar R_LightDesat("R_LightDesat", 0.0f, 0, "Vertex lighting desaturation (def. 0.0)");
cFGvar R_LightAmbient("R_LightAmbient", 0.0f, 0, "Vertex lighting ambient amount (def. 0.0)");
cIGvar R_LightSort("R_LightSort", 12, 0, "Max. sorted lights (0..16)");
cFGvar R_LightSortI("R_LightSortI", 1.0f, 0, "Light sorting intensity weight (def. 1.0)");
cIGvar R_SpotlightAng("R_SpotlightAng", 1, 0, "Discard spotlights by falloff angle (0/1)");
cIGvar R_LightTarget("R_LightTarget", 1, 0, "Use target nodes (0/1)");
cIGvar R_LightTrace("R_LightTrace", 0, 0, "Use model to light raytracing (0/1)");
cIGvar R_LightEnaD3D("R_LightEnaD3D", 1, 0, "Use light enable cache (0/1)");
cIGvar R_LightSector("R_LightSector", 1, 0, "Use light sector (0/1)");
cIGvar R_LightAtten2("R_LightAtten2", 0, 0, "Use alternate attenuation mode (0/1)");
cFGvar R_LightMult2("R_LightMult2", 1.0f, 0, "Vertex lighting multiplier in atten2 mode (def. 1.0)");
cIGvar R_LightShadows("R_LightShadows", 1, 0, "Allow light shadows (0/1)");
cIGvar R_LightVisSpot("R_LightVisSpot", 1, 0, "Use spot frustum for visibility test");

namespace {

// Entries 0 to g_activeCount - 1 are filled without gaps, and each light's activeIndex names its
// own place here. The order changes when a light leaves.
CLuz* g_active[CLuz::MAX_ACTIVE];
int g_activeCount = 0;
// The lights set aside, with whether both enable bits were set.
CLuz* g_aside[CLuz::MAX_ACTIVE];
bool g_asideFully[CLuz::MAX_ACTIVE];
int g_asideCount = 0;
sLightCounters g_counters;

// A slot counts as current only while its key still equals the light's Describe text.
struct LightSlot {
    CLuz* light = nullptr;
    char key[256] = {};
};
// Slots 1 to 32 are used; index 0 stays free because FindCurrentLightSlot returns 0 for "none".
LightSlot g_slots[33];

// The shared unit-sphere grid, (n + 1) × (n + 1) points.
V3D* g_grid = nullptr;
// Division count g_grid was built for. Lights drawn with different counts share the grid, so a
// change of count rebuilds it.
int g_gridDivisions = 0;

const float kDegToRad = 0.017453292f;

// Copies the bits of the integer into a float instead of converting its value, the counterpart of
// WriteFloat in Save.
float ReadFloat(cChunkStream* s) {
    int32_t v = s->ReadInt();
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// The weights add up to 1, so white (1, 1, 1) gives 1.
float Luminance(const float* c) {
    return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
}

// Results may exceed 1: a byte of 255 at intensity 2 gives 2.0. The fourth component is scaled by
// the intensity as well.
void ColourTimesIntensity(float* out, const sColorIntensity& c) {
    for (int i = 0; i < 4; ++i)
        out[i] = float(c.rgba[i]) * c.intensity / 255.0f;
}

// Works in the light's own space, where the box is axis-aligned around the origin. Each half size
// grows by r: a box 10 wide with r = 1 accepts local values from -6 to 6.
bool CentreInLightBox(const CLuz& l, const V3D& centre, float r) {
    V3D local;
    TransformCoord(&local, centre, l.inverseWorld);
    for (int i = 0; i < 3; ++i)
        if (std::fabs(local[i]) > l.boxSize[i] * 0.5f + r)
            return false;
    return true;
}

} // namespace

// Pairs with BringBackActiveLights: the second loop reads the set-aside table from index 0, so
// that table must be empty on entry.
int SetAsideActiveLights() {
    // Clearing the first bit takes a light out of the table: copy it first.
    const int count = g_activeCount;
    for (int i = 0; i < count && g_asideCount < CLuz::MAX_ACTIVE; ++i) {
        g_aside[g_asideCount] = g_active[i];
        g_asideFully[g_asideCount++] = (g_active[i]->enableBits & 0x3) == 0x3;
    }
    for (int i = 0; i < count; ++i)
        g_aside[i]->SetEnabled(0x1, false);
    return count;
}

// The set-aside table keeps the old table order, so lights return to an empty active table in the
// order they left it.
int BringBackActiveLights() {
    const int count = g_asideCount;
    g_asideCount = 0;
    for (int i = 0; i < count; ++i)
        g_aside[i]->SetEnabled(g_asideFully[i] ? 0x3 : 0x1, true);
    return count;
}

int SetAsideLightCount() {
    return g_asideCount;
}

int GetActiveLightCount() {
    return g_activeCount;
}

CLuz* GetActiveLight(int index) {
    return index >= 0 && index < g_activeCount ? g_active[index] : nullptr;
}

const sLightCounters& GetLightCounters() {
    return g_counters;
}

CLuz::CLuz() : IObjeto3D(OBJ3D_LUZ) {
    BuildDeviceLight();
    ++g_counters.existing;
}

// Leaves out what a copy must get by itself: the counted node references, the enable bits, the
// device record and the sphere block, which each light owns and frees. A new setting has to be
// added here to reach copies.
void CLuz::CopySettings(const CLuz& o) {
    kind = o.kind;
    byte1 = o.byte1;
    castsShadow = o.castsShadow;
    handleByte = o.handleByte;
    localPosition = o.localPosition;
    localDirection = o.localDirection;
    colour = o.colour;
    attenuationStart = o.attenuationStart;
    range = o.range;
    hotspot = o.hotspot;
    falloff = o.falloff;
    multiplier = o.multiplier;
    radiusCoef = o.radiusCoef;
    spareFloat = o.spareFloat;
    boxLight = o.boxLight;
    boxSize = o.boxSize;
    useProjection = o.useProjection;
    projectionId = o.projectionId;
    std::memcpy(renderValues, o.renderValues, sizeof renderValues);
    attStart = o.attStart;
    dotAtt = o.dotAtt;
    handleVector = o.handleVector;
    shadowOnlyFrustum = o.shadowOnlyFrustum;
    lightAttDist = o.lightAttDist;
    shadowAttDist = o.shadowAttDist;
    shadowMapBias = o.shadowMapBias;
    spareByte = o.spareByte;
    localLights = o.localLights;
    sky = o.sky;
    ortho = o.ortho;
    spareByte2 = o.spareByte2;
    environment = o.environment;
    fresnel = o.fresnel;
    volumetricMult = o.volumetricMult;
    spareByte4 = o.spareByte4;
    multiSector = o.multiSector;
    sector = o.sector;
    stencilGroup = o.stencilGroup;
    sphereVolume = o.sphereVolume;
    selfShadow = o.selfShadow;
    overshoot = o.overshoot;
    fadeBlack = o.fadeBlack;
    fixedDirection = o.fixedDirection;
    fixedDir = o.fixedDir;
    colourEndSetting = o.colourEndSetting;
    std::memcpy(colourEnd, o.colourEnd, sizeof colourEnd);
}

// A byte of 51 at intensity 2 gives 51 / 255 * 2 = 0.4.
void CLuz::ApplyColourEnd() {
    for (int i = 0; i < 3; ++i)
        colourEnd[i] = float(colourEndSetting.rgba[i]) / 255.0f * colourEndSetting.intensity;
    colourEnd[3] = 0;
}

// Takes its own references to both nodes. The device record is built from the local position, so
// the copy has no world placement until Update runs. Only enable bit 0x1 is carried over from the
// source.
CLuz::CLuz(const CLuz& o) : IObjeto3D(OBJ3D_LUZ) {
    CopySettings(o);
    SetCountedNode(&node, o.node);
    SetCountedNode(&targetNode, o.targetNode);
    BuildDeviceLight();
    SetEnabled(0x1, (o.enableBits & 0x1) != 0);
    ++g_counters.existing;
}

CLuz::~CLuz() {
    MemFree(m_sphereBlock);
    SetCountedNode(&node, nullptr);
    SetCountedNode(&targetNode, nullptr);
    SetEnabled(0x3, false);
    // A light set aside is no longer in the active table, so SetEnabled above does not find it
    // here; left in place, BringBackActiveLights would call into a deleted light.
    for (int i = 0; i < g_asideCount; ++i)
        if (g_aside[i] == this) {
            // Both arrays shift together, since an index pairs a light with its flag.
            std::copy(g_aside + i + 1, g_aside + g_asideCount, g_aside + i);
            std::copy(g_asideFully + i + 1, g_asideFully + g_asideCount, g_asideFully + i);
            --g_asideCount;
            break;
        }
    --g_counters.existing;
    // The slot's key text stays, but without a light the slot can no longer be matched, even by a
    // new light at the same address.
    for (LightSlot& s : g_slots)
        if (s.light == this)
            s.light = nullptr;
}

void CLuz::SetNode(CNodo3D* n) {
    SetCountedNode(&node, n);
}

void CLuz::SetTargetNode(CNodo3D* n) {
    SetCountedNode(&targetNode, n);
}

// The counter moves only when the flag really changes, so repeated calls with the same value do
// not skew it. SetShadowActive works the same way.
void CLuz::SetVisible(bool on) {
    if (bool(visible) != on)
        g_counters.visible += on ? 1 : -1;
    visible = on ? 1 : 0;
}

void CLuz::SetShadowActive(bool on) {
    if (bool(shadowActive) != on)
        g_counters.shadow += on ? 1 : -1;
    shadowActive = on ? 1 : 0;
}

// A light is in the active table only while both bits are set. One left out because the table was
// full keeps its bits and is tried again at the next SetEnabled call that leaves both set.
void CLuz::SetEnabled(uint8_t bits, bool on) {
    if (on)
        enableBits |= bits;
    else
        enableBits &= uint8_t(~bits);
    bool changed = false;
    if (enableBits == 0x3 && activeIndex < 0) {
        if (g_activeCount >= MAX_ACTIVE) {
            DebugPrintf("WARNING : CLuz: active-light table full (%d), light '%s' left out\n", MAX_ACTIVE,
                        node && node->GetName() ? node->GetName() : "");
        } else {
            activeIndex = g_activeCount;
            g_active[g_activeCount++] = this;
            ++g_counters.active;
            changed = true;
        }
    } else if (enableBits != 0x3 && activeIndex >= 0) {
        // Fills the gap with the last entry: with four lights, removing index 1 moves entry 3
        // there. When the light is itself the last one, it is given its own index again, so
        // activeIndex must be set to -1 after this step.
        CLuz* last = g_active[--g_activeCount];
        g_active[activeIndex] = last;
        last->activeIndex = activeIndex;
        g_active[g_activeCount] = nullptr;
        activeIndex = -1;
        --g_counters.active;
        changed = true;
    }
    if (changed) {
        // A light that has just entered or left the table counts as unseen until UpdateVisibility
        // decides again.
        SetVisible(false);
        SetShadowActive(false);
    }
}

bool CLuz::HasShadow() const {
    return castsShadow && R_LightShadows.GetValue();
}

bool CLuz::HasSectorRestriction() const {
    return R_LightSector.GetValue() != 0 && sector >= 0;
}

// An unknown sector on either side, or sectors switched off, counts as touching, so doubt never
// drops a light. For a multi-sector light the list is the one from the last UpdateVisibility.
bool CLuz::TouchesSector(int s) const {
    if (R_LightSector.GetValue() == 0 || s < 0 || sector < 0)
        return true;
    if (multiSector)
        return sectorSet.ListContains(s);
    return s == sector;
}

// A node index has meaning only inside its own scene, so the scenes are compared before the
// model's entry is looked up.
bool CLuz::IsInstanceLightOf(CModelo* model) const {
    if (!model || !node || !model->scene || node->scene != model->scene)
        return false;
    CNodoR* entry = model->GetEntry(node->nodeIndex);
    return entry && entry->objectCopy == this;
}

// Uses the local position and direction; Update replaces them with world values afterwards.
void CLuz::BuildDeviceLight() {
    // The codes are Direct3D 9's light types: 1 point, 2 spot, 3 directional. A kind other than
    // omni or spot becomes directional.
    device.type = kind == KIND_OMNI ? 1 : (kind == KIND_SPOT ? 2 : 3);
    ColourTimesIntensity(device.diffuse, colour);
    std::memcpy(device.specular, device.diffuse, sizeof device.diffuse);
    device.ambient[0] = device.ambient[1] = device.ambient[2] = 0.0f;
    device.ambient[3] = 1.0f;
    device.position = localPosition;
    device.direction = localDirection;
    // A spot's range is measured along its axis, while the rim of the cone lies farther out: range
    // 10 with a falloff of 60 degrees gives 10 / cos 30 = 11.55. For the other kinds range 0 means
    // unlimited, written as a value whose square still fits a float.
    if (kind == KIND_SPOT)
        device.range = range / std::cos(falloff * kDegToRad * 0.5f);
    else
        device.range = range == 0.0f ? 1.8446e19f : range;
    device.falloff = 1.0f;
    device.attenuation0 = 1.0f;
    device.attenuation1 = 0.0f;
    // With the default factor 5 the brightness at full range is 1 / (1 + 5), a sixth of that at
    // the centre. Range 0 gets no distance term, which also avoids dividing by zero.
    device.attenuation2 = range == 0.0f ? 0.0f : R_LightAtten.GetValue() / (range * range);
    device.theta = hotspot * kDegToRad;
    device.phi = falloff * kDegToRad;
}

void CLuz::Update(CNodoR* entry) {
    if (!(enableBits & 0x1))
        return;
    // Starts again from the settings each time, because the colour steps below scale the record in
    // place and would otherwise pile up from frame to frame.
    BuildDeviceLight();
    // Tells RestoreDeviceObjects that the record holds world values, which a rebuild from local
    // ones would overwrite.
    placed = 1;
    if (entry)
        world = entry->world;
    else if (node)
        world = node->world;
    else
        world.SetIdentity();
    // A matrix without an inverse, such as one scaled to zero, leaves identity so that the light
    // box test still has a defined matrix.
    if (!M4DInverseAffine(&inverseWorld, world))
        inverseWorld.SetIdentity();
    V3D pos = world.GetTranslation();
    device.position = pos;
    if (kind != KIND_OMNI) {
        // The direction to a target is the plain difference of the positions, so its length is the
        // distance and not 1.
        if (targetNode && R_LightTarget.GetValue())
            device.direction = targetNode->world.GetTranslation() - pos;
        else
            TransformNormal(&device.direction, localDirection, world);
    }
    if (kind == KIND_SPOT) {
        // A temporary camera standing at the light supplies the view and projection matrices of
        // the cone.
        CCamara camera;
        camera.mode = CCamara::MODE_ANGLES;
        camera.position = pos;
        // The matrix "placed" hides the member flag of the same name until the end of this block.
        M4D turn, placed;
        M4DFromEuler(&turn, CCamara::DirectionToAngles(localDirection));
        MatrixMultiply(&placed, turn, world);
        camera.angles = placed.GetEuler();
        camera.nearPlane = attenuationStart;
        camera.farPlane = range;
        camera.fov = falloff * kDegToRad;
        camera.aspect = camera.secondAspect = 1.3333334f;
        camera.zoomX = 1.0f;
        camera.zoomY = 0.75f;
        camera.GetViewMatrix(&spotView);
        spotFrustumValid = camera.GetProjection(&spotProjection);
        // The two flags differ: valid means a projection exists, built means the corners and
        // planes belong to it. InSpotFrustum accepts everything for a spot that is valid but not
        // built.
        spotFrustumBuilt = false;
        if (!spotFrustumValid) {
            // No projection: keep a defined matrix and an empty frustum.
            spotProjection.SetIdentity();
            spotViewProjection = spotView;
            for (V3D& c : frustumCorners)
                c = pos;
            // With a zero normal the plane sum is this huge constant for any centre, so
            // InSpotFrustum rejects every ordinary sphere.
            for (Plane& p : frustumPlanes)
                p.Set(0, 0, 0, 3.4028235e38f);
        } else {
            if (ortho) {
                float f = camera.fov, n = attenuationStart, r = range;
                // Makes the parallel beam as wide as the cone is at full range: 90 degrees and
                // range 10 give k = 0.1, so x = 10 maps to 1. Depth runs from 0 at
                // attenuationStart to 1 at range.
                float k = std::cos(f * 0.5f) / (std::sin(f * 0.5f) * r);
                std::memset(spotProjection.m, 0, sizeof spotProjection.m);
                spotProjection.m[0] = spotProjection.m[5] = k;
                spotProjection.m[10] = 1.0f / (r - n);
                spotProjection.m[14] = n / (n - r);
                spotProjection.m[15] = 1.0f;
            }
            MatrixMultiply(&spotViewProjection, spotView, spotProjection);
            M4D inv;
            if (R_LightVisSpot.GetValue() && MatrixInverse4x4(&inv, spotViewProjection)) {
                spotFrustumBuilt = true;
                // Carries the corners of the unit cube back through the inverse matrix to get the
                // frustum's corners in the world.
                for (int i = 0; i < 8; ++i)
                    TransformCoordProjective(&frustumCorners[i], UnitCubeCorners[i], inv);
                const V3D* c = frustumCorners;
                // The order of the points decides which way a plane faces. InSpotFrustum needs all
                // six to face outwards, with positive distances outside.
                PlaneFromPoints(&frustumPlanes[0], c[4], c[6], c[5]);
                PlaneFromPoints(&frustumPlanes[1], c[0], c[1], c[2]);
                PlaneFromPoints(&frustumPlanes[2], c[0], c[3], c[4]);
                PlaneFromPoints(&frustumPlanes[3], c[1], c[5], c[2]);
                PlaneFromPoints(&frustumPlanes[4], c[0], c[4], c[1]);
                PlaneFromPoints(&frustumPlanes[5], c[2], c[6], c[3]);
            }
        }
    }
    if (boxLight) {
        V3D h = 0.5f * boxSize;
        // Starts inside out, so the first corner replaces both limits.
        boxWorldBounds.min = V3D(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
        boxWorldBounds.max = -boxWorldBounds.min;
        for (int i = 0; i < 8; ++i) {
            // The bits of i choose the signs: i = 5 gives +x, -y, +z.
            V3D corner((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z), w;
            TransformCoord(&w, corner, world);
            V3DMin(&boxWorldBounds.min, boxWorldBounds.min, w);
            V3DMax(&boxWorldBounds.max, boxWorldBounds.max, w);
        }
    }
    V3D animated;
    float animatedIntensity;
    // An animated colour replaces the light's own colour together with its intensity, before the
    // multipliers and the tint.
    if (node && node->GetAnimatedColor(&animated, &animatedIntensity)) {
        for (int i = 0; i < 3; ++i)
            device.diffuse[i] = animated[i] * animatedIntensity;
        device.diffuse[3] = 1.0f;
        std::memcpy(device.specular, device.diffuse, sizeof device.diffuse);
    }
    float* d = device.diffuse;
    // Moves the intensity from the colour to the constant attenuation term. Intensity 4 with both
    // multipliers at 1 gives 0.25, so the centre is still four times as bright, but the gain
    // shrinks with distance because the quadratic term stays the same.
    if (R_LightAtten2.GetValue() && range != 0.0f) {
        for (int i = 0; i < 4; ++i)
            d[i] /= colour.intensity;
        device.attenuation0 /= multiplier * colour.intensity * R_LightMult2.GetValue();
    } else {
        float k = R_LightMult.GetValue() * multiplier;
        for (int i = 0; i < 4; ++i)
            d[i] *= k;
    }
    for (int i = 0; i < 4; ++i) {
        // Must come before the next line: the specular colour is taken from the diffuse colour
        // without its tint.
        device.specular[i] = d[i] * float(specularColour.rgba[i]) * specularColour.intensity / 255.0f;
        d[i] = d[i] * float(tint.rgba[i]) * tint.intensity / 255.0f;
    }
    // Gamma and desaturation change only the diffuse colour. Gamma 2 turns 0.25 into 0.5.
    float gamma = R_LightGamma.GetValue();
    if (gamma != 1.0f)
        for (int i = 0; i < 3; ++i)
            d[i] = std::pow(d[i], 1.0f / gamma);
    // At 0.5, pure red (1, 0, 0) has luminance 0.3 and becomes (0.65, 0.15, 0.15).
    float desat = R_LightDesat.GetValue();
    if (desat != 0.0f) {
        float l = Luminance(d);
        for (int i = 0; i < 3; ++i)
            d[i] = l * desat + d[i] * (1.0f - desat);
    }
}

// Rejects a sphere only when it lies wholly outside one plane, so some spheres near the frustum's
// edges pass without touching it.
bool CLuz::InSpotFrustum(const V3D& centre, float radius) const {
    if (kind == KIND_SPOT && spotFrustumValid && !spotFrustumBuilt)
        return true;
    for (const Plane& p : frustumPlanes)
        if (p.a * centre.x + p.b * centre.y + p.c * centre.z + p.d > radius)
            return false;
    return true;
}

void CLuz::UpdateVisibility() {
    bool vis = false, shadowAllowed = true;
    V3D pos = device.position;
    // A nearly black light is skipped. Range 0 also hides a light here, directional ones included,
    // although the device record treats it as unlimited.
    if (Luminance(device.diffuse) > 0.005f) {
        vis = range > 0.0f;
        if (vis && kind != KIND_DIRECTIONAL)
            vis = IsSphereInView(pos, device.range, nullptr);
    }
    // The sector list is brought up to date even for a light already found invisible, since
    // TouchesSector reads it. The light's own sector is overwritten by the result.
    if (R_LightSector.GetValue() && multiSector) {
        if (boxLight)
            sectorSet.UpdateList(pos, world.GetTranslation(), boxSize.Length() * 0.5f);
        else
            sectorSet.UpdateList(pos, pos, device.range);
        vis = vis && sectorSet.GetSector() >= 0;
        sector = sectorSet.GetSector();
    } else if (R_LightSector.GetValue() && sector >= 0) {
        vis = vis && IsSectorVisible(sector);
    }
    if (kind == KIND_SPOT) {
        if (!spotFrustumValid) {
            vis = false;
        } else if (R_LightVisSpot.GetValue() && spotFrustumBuilt) {
            bool inView = IsBoxInView(frustumCorners, nullptr);
            // With shadowOnlyFrustum a cone out of view switches off only the shadow, and the
            // light stays visible.
            if (shadowOnlyFrustum)
                shadowAllowed = inView;
            else
                vis = vis && inView;
        }
    }
    // Mode 2 is the strict one: a light without a sector is hidden.
    if (R_LightSector.GetValue() == 2 && sector < 0)
        vis = false;
    cameraDistance = (GetCameraPosition() - pos).Length();
    SetVisible(vis);
    SetShadowActive(castsShadow && shadowAllowed && vis);
}

// The tests run from coarse to fine: bounding spheres, the light's box, the spot cone, then the
// box in model space. A true result may still be a near miss; a directional light passes at once.
bool CLuz::LightsModelBox(const M4D& m, const BBox3D& box) const {
    if (kind == KIND_DIRECTIONAL)
        return true;
    V3D centre;
    TransformCoord(&centre, 0.5f * (box.min + box.max), m);
    float r = 0.5f * (box.max - box.min).Length();
    V3D pos = device.position;
    float reach = range + r;
    if (reach * reach < (pos - centre).LengthSq())
        return false;
    if (boxLight && !CentreInLightBox(*this, centre, r))
        return false;
    if (kind == KIND_SPOT && !shadowOnlyFrustum && R_LightVisSpot.GetValue() && !InSpotFrustum(centre, r))
        return false;
    // Brings the light into model space by projecting on the matrix's axes, which equals the
    // inverse only for a matrix without scale.
    V3D p = pos - m.GetTranslation();
    V3D local(p.x * m.m[0] + p.y * m.m[1] + p.z * m.m[2], p.x * m.m[4] + p.y * m.m[5] + p.z * m.m[6],
              p.x * m.m[8] + p.y * m.m[9] + p.z * m.m[10]);
    // Grows the box by the range on each side, so a light diagonally off a corner can pass
    // although its sphere falls short.
    for (int i = 0; i < 3; ++i)
        if (local[i] < box.min[i] - range || local[i] > box.max[i] + range)
            return false;
    return true;
}

bool CLuz::LightsWorldBox(const BBox3D& box) const {
    if (kind == KIND_DIRECTIONAL)
        return true;
    V3D centre = 0.5f * (box.min + box.max);
    float r = 0.5f * (box.max - box.min).Length();
    V3D pos = device.position;
    float reach = range + r;
    if (reach * reach < (pos - centre).LengthSq())
        return false;
    if (boxLight) {
        if (!CentreInLightBox(*this, centre, r))
            return false;
        // Compares the upright bounds of the light's box with the given box, which drops boxes
        // that only the rounder sphere test let through.
        for (int i = 0; i < 3; ++i)
            if (boxWorldBounds.max[i] < box.min[i] || boxWorldBounds.min[i] > box.max[i])
                return false;
    }
    if (kind == KIND_SPOT && !shadowOnlyFrustum && R_LightVisSpot.GetValue() && !InSpotFrustum(centre, r))
        return false;
    return SphereBoxOverlap(pos, range, box.min, box.max);
}

// The text also serves as the key that FindCurrentLightSlot compares, so a change of format makes
// stored keys stale. Values have two decimals, so a very small move may go unnoticed.
void CLuz::Describe(char* buffer, int size) const {
    if (!buffer || size <= 0)
        return;
    V3D p = device.position, d = device.direction;
    std::snprintf(buffer, size_t(size), "%s %s (%.02f %.02f %.02f) (%.02f %.02f %.02f) (%.02f %.02f) (%.02f %.02f)",
                  sky ? "Sky" : "", ortho ? "Ortho" : "", p.x, p.y, p.z, d.x, d.y, d.z, hotspot, falloff,
                  attenuationStart, range);
}

const char* CLuz::KindName() const {
    // Tested first because a box light also has one of the kinds below.
    if (boxLight)
        return "box";
    switch (kind) {
    case KIND_OMNI:
        return "omni";
    case KIND_SPOT:
        return "spot";
    case KIND_DIRECTIONAL:
        return "dir";
    default:
        return "undef";
    }
}

// Rebuilds the vertices only when the centre, radius or division count has changed; otherwise the
// stored block is drawn again.
void CLuz::DrawVolumeSphere(int n) {
    if (n <= 0)
        return;
    const float pi = 3.14159265f;
    // Flat faces cut inside a true sphere, so the radius is enlarged, more so for coarse spheres:
    // 8 divisions give 1.19 times the range.
    float radius = range * (1.0f + 0.5f * std::sin(pi / float(n)));
    V3D centre = device.position;
    if (centre != m_sphereCentre || radius != m_sphereRadius || n != m_sphereDivisions) {
        m_sphereCentre = centre;
        m_sphereRadius = radius;
        m_sphereDivisions = n;
        if (radius <= 0.0f)
            return;
        // Sized for the division count asked for, so larger counts never write past the block.
        if (n > m_sphereCapacity) {
            // Each of the n × n cells takes two triangles of three vertices at 24 bytes: 9216
            // bytes for n = 8. The result goes to a local first, so a failed call does not lose
            // the old block.
            float* block =
                static_cast<float*>(MEM_REALLOC(m_sphereBlock, size_t(n) * n * 2 * 3 * 24, MEMORY_TYPE_Unknown));
            if (!block)
                return;
            m_sphereBlock = block;
            m_sphereCapacity = n;
        }
        if (n != g_gridDivisions) {
            // One extra row and column repeat the seam, so a cell can read i + 1 and j + 1 without
            // wrapping: 81 points for n = 8.
            V3D* grid =
                static_cast<V3D*>(MEM_REALLOC(g_grid, size_t(n + 1) * (n + 1) * sizeof(V3D), MEMORY_TYPE_Unknown));
            if (!grid)
                return;
            g_grid = grid;
            g_gridDivisions = n;
            for (int i = 0; i <= n; ++i)
                for (int j = 0; j <= n; ++j) {
                    // a runs once round the vertical axis, b from the top pole at j = 0 to the
                    // bottom one at j = n.
                    float a = float(i) * 2.0f * pi / float(n), b = float(j) * pi / float(n);
                    g_grid[i * (n + 1) + j] = V3D(std::sin(b) * std::cos(a), std::cos(b), -std::sin(b) * std::sin(a));
                }
        }
        float* v = m_sphereBlock;
        // Writes one vertex of six floats, the position and three zeros, and moves v on to the
        // next.
        auto put = [&](int i, int j) {
            V3D p = centre + radius * g_grid[i * (n + 1) + j];
            v[0] = p.x;
            v[1] = p.y;
            v[2] = p.z;
            v[3] = v[4] = v[5] = 0.0f;
            v += 6;
        };
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                // The two triangles of a cell share the diagonal from (i, j + 1) to (i + 1, j) and
                // turn the same way.
                put(i, j);
                put(i, j + 1);
                put(i + 1, j);
                put(i + 1, j);
                put(i, j + 1);
                put(i + 1, j + 1);
            }
    }
    if (m_sphereBlock && m_sphereDivisions <= m_sphereCapacity)
        DrawVertexPrimitives(2, reinterpret_cast<const Vertex2D*>(m_sphereBlock),
                             uint32_t(m_sphereDivisions * m_sphereDivisions * 2));
}

// The light keeps ownership of the block, and a later DrawVolumeSphere with more divisions may
// move it.
const float* CLuz::GetVolumeSphereBlock(int* divisions) const {
    if (divisions)
        *divisions = m_sphereDivisions;
    return m_sphereBlock;
}

// Only a light that Update has never placed is rebuilt; a placed one keeps its world values.
void CLuz::RestoreDeviceObjects() {
    if (!placed)
        BuildDeviceLight();
    SetVisible(false);
    SetShadowActive(false);
}

void CLuz::InvalidateDeviceObjects() {
    SetVisible(false);
    SetShadowActive(false);
}

bool CLuz::Save(cChunkStream* s, sChunkContext*) {
    // Saving changes the light: its target node is released, and the chunk holds no trace of it.
    SetTargetNode(nullptr);
    s->BeginUnsizedChunk("LUZ");
    // The version number. Load reads the box and projection fields only from version 2 on, and the
    // order of fields here must match the order there.
    s->WriteInt(2);
    s->WriteInt(sector);
    s->WriteInt(kind);
    s->WriteBytes(&castsShadow, 1);
    s->WriteFloat(localPosition.x);
    s->WriteFloat(localPosition.y);
    s->WriteFloat(localPosition.z);
    s->WriteFloat(localDirection.x);
    s->WriteFloat(localDirection.y);
    s->WriteFloat(localDirection.z);
    s->WriteBytes(colour.rgba, 4);
    s->WriteFloat(colour.intensity);
    const float values[6] = {attenuationStart, range, hotspot, falloff, multiplier, radiusCoef};
    for (float v : values)
        s->WriteFloat(v);
    s->WriteBytes(&boxLight, 1);
    s->WriteFloat(boxSize.x);
    s->WriteFloat(boxSize.y);
    s->WriteFloat(boxSize.z);
    s->WriteBytes(&useProjection, 1);
    s->WriteInt(projectionId);
    s->WriteInt(enableBits & 0x1);
    s->EndChunk("LUZ");
    return s->GetStatus() == 0;
}

// The node comes from the context, and without one the light loses its node. The device record is
// not rebuilt here, so new values reach it at the next Update of an enabled light.
bool CLuz::Load(cChunkStream* s, sChunkContext* context) {
    SetNode(context ? context->node : nullptr);
    s->ReadChunkHeader("LUZ");
    int32_t version = s->ReadInt();
    sector = s->ReadInt();
    kind = s->ReadInt();
    s->ReadBytes(&castsShadow, 1);
    localPosition.x = ReadFloat(s);
    localPosition.y = ReadFloat(s);
    localPosition.z = ReadFloat(s);
    localDirection.x = ReadFloat(s);
    localDirection.y = ReadFloat(s);
    localDirection.z = ReadFloat(s);
    s->ReadBytes(colour.rgba, 4);
    colour.intensity = ReadFloat(s);
    attenuationStart = ReadFloat(s);
    range = ReadFloat(s);
    hotspot = ReadFloat(s);
    falloff = ReadFloat(s);
    multiplier = ReadFloat(s);
    radiusCoef = ReadFloat(s);
    // For an older chunk these fields keep the values they had before loading.
    if (version >= 2) {
        s->ReadBytes(&boxLight, 1);
        boxSize.x = ReadFloat(s);
        boxSize.y = ReadFloat(s);
        boxSize.z = ReadFloat(s);
        s->ReadBytes(&useProjection, 1);
        projectionId = s->ReadInt();
    }
    int32_t on = s->ReadInt();
    // On failure the fields may already be overwritten, but the enable bits and the active table
    // are untouched.
    if (s->GetStatus() != 0)
        return false;
    SetEnabled(0x1, on != 0);
    return true;
}

// The key is copied and cut to 255 characters, so the caller's text need not outlive the call.
// Slots outside 1 to 32 are ignored.
void SetLightSlot(int slot, CLuz* light, const char* key) {
    if (slot < 1 || slot > 32)
        return;
    g_slots[slot].light = light;
    std::snprintf(g_slots[slot].key, sizeof g_slots[slot].key, "%s", key ? key : "");
}

int FindCurrentLightSlot(const CLuz* light) {
    if (!light)
        return 0;
    char key[256];
    light->Describe(key, sizeof key);
    // The first slot holding the light decides: if its key no longer matches, the result is 0 and
    // later slots are not tried.
    for (int slot = 1; slot <= 32; ++slot)
        if (g_slots[slot].light == light)
            return strcasecmp(g_slots[slot].key, key) == 0 ? slot : 0;
    return 0;
}

CLuz* GetLightSlotLight(int slot) {
    return slot >= 1 && slot <= 32 ? g_slots[slot].light : nullptr;
}

// Empties the keys as well as the pointers.
void ClearLightSlots() {
    for (LightSlot& s : g_slots)
        s = LightSlot();
}
