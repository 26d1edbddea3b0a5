// Lights: the active-light table, the device record and its colour
// adjustments, placement and the spot view, visibility, the volume sphere,
// the slot table and the "LUZ" chunk.
#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MatrixOps.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "Global/Gvar/Gvar.h"
#include "SceneKit.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Sets a global variable through the class its type calls for; a value for an integer variable
// loses its fraction. The assertion leaves only this helper, so a test goes on after an unknown
// name. The values outlive the test, which is why the tests that change them put them back at
// their end.
void SetVar(const char* name, float value) {
    cGvar* g = FindGvar(name);
    ASSERT_NE(g, nullptr) << name;
    if (g->GetType() == GVAR_TYPE_FLOAT)
        static_cast<cFGvar*>(g)->SetValue(value);
    else
        static_cast<cIGvar*>(g)->SetValue(int(value));
}

// A camera at the origin looking along +z, 90 degrees wide, near 1, far 1000.
void LookAlongZ() {
    // The matrices and the near and far distances go into the shared active camera, which the
    // visibility test of a light reads. A test that depends on the view must therefore call this
    // first.
    CCamara c;
    c.mode = CCamara::MODE_ANGLES;
    c.fov = 1.5707964f;
    M4D view, projection;
    c.GetViewMatrix(&view);
    ASSERT_TRUE(c.GetProjection(&projection));
    SetCameraMatrices(view, projection);
    SetNearFar(1.0f, 1000.0f);
}

// A spot light of range 50 on a node named "spot" at (0, 10, 0), owned by the node.
CLuz* AddSpot(CEscena& scene, const V3D& localDirection, CNodo3D** node) {
    CNodo3D* n = AddNamedNode(scene, "spot");
    n->position = V3D(0, 10, 0);
    CLuz* l = new CLuz();
    // Both links are needed: the first gives the light its place in the world, the second lets the
    // transform update of the scene reach the light through its node.
    l->SetNode(n);
    n->SetObject(l);
    l->kind = CLuz::KIND_SPOT;
    l->localDirection = localDirection;
    l->range = 50;
    l->attenuationStart = 1;
    l->falloff = 60;
    *node = n;
    return l;
}

TEST(LightTable, EnterLeaveAndSwapRemoval) {
    // The table is shared by all lights of the program, so counts are compared with what was there
    // before.
    int base = GetActiveLightCount();
    CLuz a, b, c;
    // A light enters the table only when bits 0x1 and 0x2 are both on; one alone leaves the index
    // at -1.
    a.SetEnabled(0x1, true);
    EXPECT_EQ(a.activeIndex, -1);
    for (CLuz* l : {&a, &b, &c})
        l->SetEnabled(0x3, true);
    EXPECT_EQ(GetActiveLightCount(), base + 3);
    EXPECT_EQ(GetLightCounters().active, base + 3);
    EXPECT_EQ(GetActiveLight(a.activeIndex), &a);
    int slotA = a.activeIndex;
    a.SetEnabled(0x2, false); // leaving moves the last light into the freed slot
    EXPECT_EQ(a.activeIndex, -1);
    EXPECT_EQ(c.activeIndex, slotA);
    EXPECT_EQ(GetActiveLight(slotA), &c);
    EXPECT_EQ(GetActiveLightCount(), base + 2);
    // Now c sits in the first freed slot and b is last, so b is the one that moves. Its stored
    // index has to follow, or it would point past the end of the table.
    c.SetEnabled(0x1, false);
    EXPECT_EQ(GetActiveLightCount(), base + 1);
    EXPECT_EQ(GetActiveLight(b.activeIndex), &b);
}

TEST(LightTable, The1025thLightIsRefused) {
    int base = GetActiveLightCount();
    std::vector<std::unique_ptr<CLuz>> lights;
    // Fills just the slots still free, so the limit is met whatever was active before.
    for (int i = base; i < CLuz::MAX_ACTIVE; ++i) {
        lights.emplace_back(new CLuz());
        lights.back()->SetEnabled(0x3, true);
    }
    EXPECT_EQ(GetActiveLightCount(), CLuz::MAX_ACTIVE);
    LogCapture log;
    CLuz extra;
    extra.SetEnabled(0x3, true);
    EXPECT_EQ(extra.activeIndex, -1);
    EXPECT_EQ(GetActiveLightCount(), CLuz::MAX_ACTIVE);
    EXPECT_EQ(log.Count("active-light table full"), 1);
    // Room again after one leaves; the refused light may enter on its next switch.
    lights.pop_back();
    // The refused light has kept bit 0x1, so switching 0x2 on completes the pair and it enters.
    extra.SetEnabled(0x2, true);
    EXPECT_EQ(extra.activeIndex, CLuz::MAX_ACTIVE - 1);
    // Destroying a light takes it out of the table. The last light, extra, is moved down into
    // freed slots on the way, and its index must still lead back to it.
    lights.clear();
    EXPECT_EQ(GetActiveLight(extra.activeIndex), &extra);
}

TEST(LightDevice, RecordFromSettings) {
    CLuz l;
    EXPECT_EQ(l.device.type, 3);
    l.kind = CLuz::KIND_OMNI;
    // Each channel is divided by 255 and multiplied by the intensity: 255 gives 1 * 2 = 2 and 51
    // gives 0.2 * 2 = 0.4. The range is still 0, which the device record takes as unlimited: a
    // huge range without quadratic attenuation.
    l.colour = {{255, 51, 0, 0}, 2.0f};
    l.BuildDeviceLight();
    EXPECT_EQ(l.device.type, 1);
    EXPECT_FLOAT_EQ(l.device.diffuse[0], 2.0f);
    EXPECT_FLOAT_EQ(l.device.diffuse[1], 0.4f);
    EXPECT_FLOAT_EQ(l.device.specular[1], 0.4f);
    EXPECT_FLOAT_EQ(l.device.ambient[3], 1.0f);
    EXPECT_FLOAT_EQ(l.device.range, 1.8446e19f);
    EXPECT_EQ(l.device.attenuation2, 0.0f);
    l.range = 100;
    l.BuildDeviceLight();
    EXPECT_FLOAT_EQ(l.device.range, 100.0f);
    // The quadratic term is 5 divided by the squared range, so it falls as the range grows.
    EXPECT_FLOAT_EQ(l.device.attenuation2, 5.0f / 10000.0f);
    l.kind = CLuz::KIND_SPOT;
    l.falloff = 120;
    l.hotspot = 90;
    l.BuildDeviceLight();
    EXPECT_EQ(l.device.type, 2);
    // The device range of a spot is measured along the edge of its cone: 100 / cos(60 degrees) =
    // 200, where 60 is half the falloff. Falloff and hotspot are full angles in degrees, turned
    // into radians for phi and theta.
    EXPECT_NEAR(l.device.range, 200.0f, 1e-3f);
    EXPECT_NEAR(l.device.phi, 2.0943951f, 1e-5f);
    EXPECT_NEAR(l.device.theta, 1.5707964f, 1e-5f);
}

TEST(LightDevice, ColourAdjustments) {
    struct Case {
        const char* what;
        float mult, atten2, gamma, desat;
        uint8_t tint;
        float want[3];
        float wantSpecular0;
    } cases[] = {
        {"plain", 1, 0, 1, 0, 255, {0.8f, 0.4f, 0.2f}, 0.0f},
        {"multiplier", 2, 0, 1, 0, 255, {1.6f, 0.8f, 0.4f}, 0.0f},
        {"half tint", 1, 0, 1, 0, 51, {0.16f, 0.08f, 0.04f}, 0.0f},
        {"atten2 divides by the intensity", 1, 1, 1, 0, 255, {0.8f, 0.4f, 0.2f}, 0.0f},
        {"gamma 2", 1, 0, 2, 0, 255, {0.8944272f, 0.6324555f, 0.4472136f}, 0.0f},
        {"full desaturation", 1, 0, 1, 1, 255, {0.498f, 0.498f, 0.498f}, 0.0f},
    };
    for (const Case& c : cases) {
        // All four variables are set for every row, so no row inherits a value from the one
        // before.
        SetVar("R_LightMult", c.mult);
        SetVar("R_LightAtten2", c.atten2);
        SetVar("R_LightGamma", c.gamma);
        SetVar("R_LightDesat", c.desat);
        CLuz l;
        l.kind = CLuz::KIND_OMNI;
        l.range = 10;
        l.colour = {{204, 102, 51, 0}, 2.0f};
        l.multiplier = 0.5f;
        l.tint.rgba[0] = l.tint.rgba[1] = l.tint.rgba[2] = c.tint;
        l.SetEnabled(0x1, true);
        l.Update(nullptr);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(l.device.diffuse[i], c.want[i], 1e-4f) << c.what << " " << i;
        // Update leaves the specular colour at zero in these cases, whereas BuildDeviceLight fills
        // it from the light's colour.
        EXPECT_NEAR(l.device.specular[0], c.wantSpecular0, 1e-6f) << c.what;
    }
    // Back to the values of the plain row for the tests that follow.
    SetVar("R_LightMult", 1);
    SetVar("R_LightAtten2", 0);
    SetVar("R_LightGamma", 1);
    SetVar("R_LightDesat", 0);
}

TEST(LightPlacement, WorldPositionDirectionAndSpotView) {
    CEscena scene;
    CNodo3D* n = nullptr;
    CLuz* l = AddSpot(scene, V3D(0, 0, 1), &n);
    l->SetEnabled(0x1, true);
    // The light keeps its world position, direction and spot view from the last update, so each
    // change to a node below needs another one before it shows.
    scene.UpdateAllTransforms();
    EXPECT_V3D_NEAR(l->GetWorldPosition(), V3D(0, 10, 0), 1e-6f);
    EXPECT_V3D_NEAR(l->GetWorldDirection(), V3D(0, 0, 1), 1e-6f);
    ASSERT_TRUE(l->spotFrustumValid);
    // The view looks along the world direction from the world position.
    V3D ahead, behind;
    TransformCoord(&ahead, V3D(0, 10, 20), l->spotView);
    TransformCoord(&behind, V3D(0, 10, -20), l->spotView);
    EXPECT_NEAR(ahead.z, 20.0f, 1e-4f);
    EXPECT_NEAR(behind.z, -20.0f, 1e-4f);
    EXPECT_TRUE(l->InSpotFrustum(V3D(0, 10, 20), 0.1f));
    EXPECT_FALSE(l->InSpotFrustum(V3D(0, 10, -20), 0.1f));
    EXPECT_FALSE(l->InSpotFrustum(V3D(0, 10, 60), 0.1f)); // beyond the range
    // The 60 degree cone reaches about 20 * tan(30 degrees) = 11.5 to the side at this depth, well
    // short of 30.
    EXPECT_FALSE(l->InSpotFrustum(V3D(30, 10, 20), 0.1f));
    // Turned by its node: this quarter turn about y sends +z to −x.
    QuatFromAxisAngle(&n->rotation, V3D(0, 1, 0), 1.5707964f);
    scene.UpdateAllTransforms();
    EXPECT_V3D_NEAR(l->GetWorldDirection(), V3D(-1, 0, 0), 1e-5f);
    EXPECT_TRUE(l->InSpotFrustum(V3D(-20, 10, 0), 0.1f));
    EXPECT_FALSE(l->InSpotFrustum(V3D(20, 10, 0), 0.1f));
    // A target node overrides the direction.
    CNodo3D* t = AddNamedNode(scene, "target");
    t->position = V3D(0, 0, 0);
    l->SetTargetNode(t);
    scene.UpdateAllTransforms();
    // The direction is the target position minus the light position and is not normalised, so its
    // length here is 10. The turn of the light's own node no longer counts.
    EXPECT_V3D_NEAR(l->GetWorldDirection(), V3D(0, -10, 0), 1e-5f);
    // Box light bounds follow the node.
    l->boxLight = 1;
    // The sizes are full edge lengths. The node is still turned by a quarter, so the 6 along z
    // lies along x in the world: 3 to each side of 0, with 2 around y = 10 and 1 along z.
    l->boxSize = V3D(2, 4, 6);
    l->Update(nullptr);
    EXPECT_V3D_NEAR(l->boxWorldBounds.min, V3D(-3, 8, -1), 1e-5f);
    EXPECT_V3D_NEAR(l->boxWorldBounds.max, V3D(3, 12, 1), 1e-5f);
    // The box flag wins over the kind, which is still a spot.
    EXPECT_STREQ(l->KindName(), "box");
}

// A device reset keeps what the last update made of the light: a level
// light is placed only once, so a rebuild from the file's values would leave
// a turned spot light shining along its unturned axis, its colour without
// its multiplier, until the level loads again.
TEST(LightPlacement, ADeviceResetKeepsATurnedLightsPlacementAndColour) {
    CEscena scene;
    CNodo3D* n = nullptr;
    CLuz* l = AddSpot(scene, V3D(0, -1, 0), &n);
    l->multiplier = 2;
    l->SetEnabled(0x1, true);
    QuatFromAxisAngle(&n->rotation, V3D(0, 0, 1), 0.9505468f);
    scene.UpdateAllTransforms();
    const V3D dir = l->GetWorldDirection(), pos = l->GetWorldPosition();
    const float red = l->device.diffuse[0];
    // Guards the test itself: with an unturned light, a rebuild from local values would pass
    // unnoticed.
    ASSERT_GT(std::fabs(dir.x), 0.5f) << "the node turns the light";
    // No scene update follows the restore, so what is compared below must have survived the reset
    // by itself.
    l->InvalidateDeviceObjects();
    l->RestoreDeviceObjects();
    EXPECT_V3D_NEAR(l->GetWorldDirection(), dir, 1e-6f);
    EXPECT_V3D_NEAR(l->GetWorldPosition(), pos, 1e-6f);
    EXPECT_FLOAT_EQ(l->device.diffuse[0], red);
    // A light never placed is still built from its own values.
    CLuz loose;
    loose.kind = CLuz::KIND_SPOT;
    loose.localDirection = V3D(1, 0, 0);
    loose.RestoreDeviceObjects();
    EXPECT_V3D_NEAR(loose.GetWorldDirection(), V3D(1, 0, 0), 1e-6f);
}

// The view starts at z = 1. An omni light at z = -50 with range 10 ends at -40 and is out; with
// range 60 it reaches z = 10 and is in. Range 0 hides an omni light here, although the device
// record treats it as unlimited. A directional light has no place to test. Under sector mode 2 a
// light also needs a sector that is visible, and -1 is none.
TEST(LightVisibility, Cases) {
    LookAlongZ();
    struct Case {
        const char* what;
        int kind;
        V3D position;
        float range, falloff;
        uint8_t red;
        int sector;
        int sectorMode;
        bool visible;
    } cases[] = {
        {"omni ahead", CLuz::KIND_OMNI, V3D(0, 0, 50), 10, 45, 255, -1, 1, true},
        {"omni behind", CLuz::KIND_OMNI, V3D(0, 0, -50), 10, 45, 255, -1, 1, false},
        {"omni behind but reaching the view", CLuz::KIND_OMNI, V3D(0, 0, -50), 60, 45, 255, -1, 1, true},
        {"range 0", CLuz::KIND_OMNI, V3D(0, 0, 50), 0, 45, 255, -1, 1, false},
        {"black", CLuz::KIND_OMNI, V3D(0, 0, 50), 10, 45, 0, -1, 1, false},
        {"directional", CLuz::KIND_DIRECTIONAL, V3D(0, 0, -50), 10, 45, 255, -1, 1, true},
        {"spot ahead", CLuz::KIND_SPOT, V3D(0, 0, 50), 10, 45, 255, -1, 1, true},
        {"spot without falloff", CLuz::KIND_SPOT, V3D(0, 0, 50), 10, 0, 255, -1, 1, false},
        {"no sector under mode 2", CLuz::KIND_OMNI, V3D(0, 0, 50), 10, 45, 255, -1, 2, false},
        {"a visible sector under mode 2", CLuz::KIND_OMNI, V3D(0, 0, 50), 10, 45, 255, 4, 2, true},
        {"a hidden sector under mode 2", CLuz::KIND_OMNI, V3D(0, 0, 50), 10, 45, 255, 5, 2, false},
    };
    SetSectorVisible(4, true);
    for (const Case& c : cases) {
        SetVar("R_LightSector", float(c.sectorMode));
        CNodo3D node;
        // The light takes and drops a reference of its own. Without this one, SetNode(nullptr)
        // would bring the count of a node on the stack to zero.
        node.AddRef(); // held as a scene list would hold it
        node.position = c.position;
        // The node's world transform has to be ready before Update, which places the light from
        // it.
        node.UpdateTransform(nullptr);
        CLuz l;
        l.SetNode(&node);
        l.kind = c.kind;
        l.range = c.range;
        l.falloff = c.falloff;
        // With green and blue at zero, the red of the case alone decides whether the light is
        // black.
        l.colour.rgba[1] = l.colour.rgba[2] = 0;
        l.colour.rgba[0] = c.red;
        l.castsShadow = 1;
        l.sector = c.sector;
        l.localDirection = V3D(0, 0, 1);
        l.SetEnabled(0x3, true);
        l.Update(nullptr);
        // The counter runs on from case to case, so only its change is compared.
        int visibleBefore = GetLightCounters().visible;
        l.UpdateVisibility();
        EXPECT_EQ(bool(l.visible), c.visible) << c.what;
        EXPECT_EQ(bool(l.shadowActive), c.visible) << c.what;
        EXPECT_EQ(GetLightCounters().visible - visibleBefore, c.visible ? 1 : 0) << c.what;
        // The distance is filled in for hidden lights as well; the camera is at the origin, so it
        // equals the length of the position.
        EXPECT_NEAR(l.cameraDistance, c.position.Length(), 1e-3f) << c.what;
        l.SetNode(nullptr);
        // Switching off clears the visible flag at once, without another visibility pass.
        l.SetEnabled(0x3, false);
        EXPECT_EQ(l.visible, 0) << c.what;
    }
    SetSectorVisible(4, false);
    SetVar("R_LightSector", 1);
}

TEST(LightVisibility, SpotWithoutProjectionKeepsDefinedMatrices) {
    for (float falloff : {0.0f, 45.0f}) {
        CLuz l;
        l.kind = CLuz::KIND_SPOT;
        l.falloff = falloff;
        l.attenuationStart = 10;
        // Two ways to have no usable projection: a cone without an angle, or a depth of only 0.005
        // between start and range. Both must leave the matrix in its default state and reject
        // every point, not pass on infinities from a division by almost nothing.
        l.range = falloff == 0.0f ? 20 : 10.005f; // range within 0.01 of its start
        l.SetEnabled(0x1, true);
        l.Update(nullptr);
        EXPECT_FALSE(l.spotFrustumValid);
        EXPECT_M4D_NEAR(l.spotProjection, M4D(), 0.0f);
        EXPECT_FALSE(l.InSpotFrustum(V3D(0, 0, 15), 1.0f));
        for (float v : l.spotViewProjection.m)
            EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(LightBoxes, ModelAndWorldBoxes) {
    CLuz l;
    l.kind = CLuz::KIND_OMNI;
    l.range = 10;
    l.SetEnabled(0x1, true);
    l.Update(nullptr); // at the origin
    BBox3D unit;
    unit.min = V3D(-1, -1, -1);
    unit.max = V3D(1, 1, 1);
    M4D at;
    at.SetTranslation(V3D(5, 0, 0));
    // The box spans 4 to 6 along x, inside the sphere of radius 10 around the origin; at 50 it is
    // far outside.
    EXPECT_TRUE(l.LightsModelBox(at, unit));
    at.SetTranslation(V3D(50, 0, 0));
    EXPECT_FALSE(l.LightsModelBox(at, unit));
    BBox3D world = unit;
    world.min.x += 8;
    world.max.x += 8;
    EXPECT_TRUE(l.LightsWorldBox(world));
    world.min.x += 10;
    world.max.x += 10;
    EXPECT_FALSE(l.LightsWorldBox(world));
    // The kind is read at the time of the question, so no Update is needed, and a directional
    // light reaches the box that was just refused.
    l.kind = CLuz::KIND_DIRECTIONAL;
    EXPECT_TRUE(l.LightsWorldBox(world));
    // A box light lights only what lies in its box.
    l.kind = CLuz::KIND_OMNI;
    l.boxLight = 1;
    l.boxSize = V3D(4, 4, 4);
    // The world bounds of the box light are worked out by Update; without it the new size would
    // not count.
    l.Update(nullptr);
    at.SetTranslation(V3D(2, 0, 0));
    EXPECT_TRUE(l.LightsModelBox(at, unit));
    // The light's box ends at x = 2 and the model now starts at 6. It is refused although the
    // range of 10 would reach it.
    at.SetTranslation(V3D(7, 0, 0));
    EXPECT_FALSE(l.LightsModelBox(at, unit));
}

TEST(LightVolume, SphereSizedForTheDivisionsAsked) {
    CLuz l;
    l.kind = CLuz::KIND_OMNI;
    l.range = 10;
    l.SetEnabled(0x1, true);
    l.Update(nullptr);
    // The counts go up and down, so the block has to be made anew for a larger and for a smaller
    // sphere.
    for (int n : {4, 15, 9, 12}) {
        l.DrawVolumeSphere(n);
        int divisions = 0;
        const float* block = l.GetVolumeSphereBlock(&divisions);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(divisions, n);
        // The sphere is drawn larger than the range, more so when it is coarse: about 13.54 for 4
        // divisions and 11.04 for 15, with a range of 10.
        float radius = 10.0f * (1.0f + 0.5f * std::sin(3.14159265f / float(n)));
        // There are six vertices for each of the n * n cells and six floats for each vertex, the
        // position first. For n = 4 that is 96 vertices.
        for (int v = 0; v < n * n * 6; ++v) {
            const float* p = block + v * 6;
            EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), radius, 1e-3f) << n << " " << v;
            EXPECT_EQ(p[3], 0.0f);
        }
    }
    // Nothing moved: the same block is drawn again.
    const float* before = l.GetVolumeSphereBlock(nullptr);
    l.DrawVolumeSphere(12);
    EXPECT_EQ(l.GetVolumeSphereBlock(nullptr), before);
    CLuz unlimited;
    unlimited.DrawVolumeSphere(8); // range 0: nothing to draw
    EXPECT_EQ(unlimited.GetVolumeSphereBlock(nullptr), nullptr);
}

TEST(LightSlots, KeyFollowsTheDescription) {
    // The slot table is shared and holds plain pointers to lights, so it is emptied here and again
    // before l goes out of scope.
    ClearLightSlots();
    CLuz l;
    l.kind = CLuz::KIND_SPOT;
    l.sky = 1;
    l.range = 5;
    char key[256];
    l.Describe(key, sizeof key);
    // The sky flag replaces the kind in the key, while KindName still answers "spot". The last
    // number is the range of 5.
    EXPECT_STREQ(key, "Sky  (0.00 0.00 0.00) (0.00 -1.00 0.00) (43.00 45.00) (0.00 5.00)");
    EXPECT_STREQ(l.KindName(), "spot");
    // The key differs from the description only in its capitals, and the slot is still found, so
    // case is ignored.
    SetLightSlot(3, &l, "SKY  (0.00 0.00 0.00) (0.00 -1.00 0.00) (43.00 45.00) (0.00 5.00)");
    EXPECT_EQ(FindCurrentLightSlot(&l), 3);
    EXPECT_EQ(GetLightSlotLight(3), &l);
    l.device.position = V3D(1, 0, 0); // moved: the kept shadow map no longer fits
    // The key is compared with a fresh description, which takes its position from the device
    // record. The answer 0 means no slot.
    EXPECT_EQ(FindCurrentLightSlot(&l), 0);
    // Since 0 stands for no slot, it cannot hold a light, and storing there is ignored.
    SetLightSlot(0, &l, key);
    SetLightSlot(33, &l, key);
    EXPECT_EQ(GetLightSlotLight(0), nullptr);
    ClearLightSlots();
}

TEST(LightCopy, TakesSettingsNodeAndSwitch) {
    int existing = GetLightCounters().existing;
    CNodo3D node;
    node.AddRef(); // held as a scene list would hold it
    CLuz templ;
    templ.SetNode(&node);
    templ.kind = CLuz::KIND_SPOT;
    templ.range = 12;
    templ.ortho = 1;
    templ.tint.intensity = 3; // run-time value, not copied
    templ.SetEnabled(0x3, true);
    {
        CLuz copy(templ);
        EXPECT_EQ(GetLightCounters().existing, existing + 2);
        EXPECT_EQ(copy.kind, CLuz::KIND_SPOT);
        EXPECT_EQ(copy.ortho, 1);
        EXPECT_EQ(copy.tint.intensity, 1.0f);
        // Bit 0x2 is not carried over, so the copy of an active light starts outside the active
        // table and has to be switched on by itself.
        EXPECT_EQ(copy.enableBits, 0x1);
        EXPECT_EQ(copy.activeIndex, -1);
        EXPECT_EQ(copy.node, &node);
        // One reference is the test's own, one belongs to the template and one to the copy. The
        // copy gives its own back when it is destroyed.
        EXPECT_EQ(node.refCount, 3);
    }
    EXPECT_EQ(node.refCount, 2);
    templ.SetNode(nullptr);
}

TEST(LightChunk, VersionOneHasNoBoxOrProjection) {
    LooseDataFolder folder;
    auto word = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto real = [](float f) { return std::string(reinterpret_cast<const char*>(&f), 4); };
    // The fields follow each other without padding, in the order Load reads them: after the tag
    // and its zero byte come the words, of which 5 returns as the sector, then the shadow byte,
    // the position and the rest. The colour bytes are given an explicit length of 4 because the
    // last is zero; 0x1E is the 30 expected below.
    std::string bytes = "LUZ" + std::string(1, '\0') + word(0) + word(1) + word(5) + word(CLuz::KIND_OMNI) +
                        std::string(1, '\1') + real(1) + real(2) + real(3) + real(0) + real(0) + real(1) +
                        std::string("\x0A\x14\x1E\x00", 4) + real(2) + real(1) + real(100) + real(30) + real(40) +
                        real(1.5f) + real(0.5f) + word(1);
    WriteFileBytes("v1.luz", bytes);
    cChunkStream s;
    ASSERT_EQ(s.Open("v1.luz", "rb"), 0);
    CNodo3D node;
    node.AddRef(); // held as a scene list would hold it
    CLuz l;
    // A value that is not the default shows that Load leaves the box size alone when the chunk has
    // none.
    l.boxSize = V3D(9, 9, 9);
    // The node comes from the context, not from the chunk, and Load attaches the light to it.
    sChunkContext context = {nullptr, nullptr, &node};
    ASSERT_TRUE(l.Load(&s, &context));
    s.Close();
    EXPECT_EQ(l.node, &node);
    EXPECT_EQ(l.sector, 5);
    EXPECT_EQ(l.kind, CLuz::KIND_OMNI);
    EXPECT_EQ(l.castsShadow, 1);
    EXPECT_V3D_NEAR(l.localPosition, V3D(1, 2, 3), 0.0f);
    EXPECT_EQ(l.colour.rgba[2], 30);
    EXPECT_EQ(l.range, 100.0f);
    EXPECT_EQ(l.radiusCoef, 0.5f);
    EXPECT_EQ(l.boxLight, 0);
    EXPECT_V3D_NEAR(l.boxSize, V3D(9, 9, 9), 0.0f);
    EXPECT_EQ(l.enableBits, 0x1);
    // Gives back the reference that Load took on the node.
    l.SetNode(nullptr);
}

} // namespace
