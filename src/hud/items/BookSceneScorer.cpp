// The book scene item's state keeping, preset and redraw requests.
#include "hud/items/BookSceneScorer.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Engine/WorldMesh.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Entities/Camera/EnviromentManager.h"
#include "Entities/Camera/EnviromentSettingsDefinitions.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "Global/Math/Vector.h"
#include "hud/BookScene.h"
#include "hud/PackColor/PackColor.h"
#include "hud/settings/TextSettings.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Shows a small 3D world with the player's model as a masked picture in the HUD. The constructor
// puts the level's model lists, lights, preset and some variables aside, loads the book's world in
// its place and readies pose, camera and lights; the destructor undoes this in reverse order. Each
// Render composites the picture, refreshes the scene and asks for a new picture when a quality
// setting has changed. A device reset reaches the item through the two free functions, which find
// it by the current-item pointer. What must be given back lies partly in one shared save area,
// partly in the item.
uint8_t BookSceneActive = 0;

namespace {

// Set by the constructor and cleared by the destructor of the same item; the device reset
// functions go through it.
cBookSceneScorer* g_current = nullptr;

const char* const kMask = "2D/Menu/dds/PiPMask.alpha.dds";
const char* const kPlayer = "models/Chars/Kestrel/Kestrel.m3d";
const char* const kRelax = "models/Chars/Kestrel/Anm/B_Relax.m3d";
const char* const kLevel = "Levels/MenuBookScene/map/map3d.m3d";
const char* const kBramble = "models/Physics/Bramble_05/Bramble_05.m3d";
// Where the player model is put, and also the point the two player lights are placed from when
// that model did not load.
const V3D kPlayerPosition(83888.15f, -290.97f, 7126.75f);

// Nodes of the player model that HideEquipment switches off; a name the model lacks is skipped.
const char* const kEquipment[] = {
    "CH_Aldric_Guante_Esp",     "CH_Aldric_Hombreras_Esp", "CH_Aldric_Botas_Esp",    "CH_Aldric_Correa_Llena_Esp",
    "CH_Aldric_Tarro_Tapa",     "CH_Aldric_Tarro",         "BoB_Aldric_Tarro_Tapa",  "BoB_Aldric_Tarro",
    "CH_Aldric_Xtra_Bandana",   "CH_Aldric_Xtra_Cinta",    "CH_Aldric_Xtra_Mostacho", "CH_Aldric_Xtra_EyeVisor",
    "OB_Aldric_Daga",           "BoB_Aldric_Daga_L_01",    "BoB_Aldric_Daga_L_02",   "BoB_Aldric_Daga_R_01",
    "BoB_Aldric_Daga_R_02",     "OB_Aldric_Latigo",        "OB_Aldric_Latigo_Reposo", "OB_Aldric_Latigo_Punta",
    "OB_Aldric_Latigo_C",       "OB_Aldric_Latigo_C_Pincho"};

struct Rgb {
    uint8_t r, g, b;
};

// One light of the rig, as the item builds it.
struct RigLight {
    const char* name;
    bool spot;
    V3D direction; // unit length; lights 0-9 point down unless given
    V3D position;  // the player lights: the distance back along the direction instead (x)
    Rgb base;
    float baseIntensity;
    float rangeStart, range;
    float coneInner, coneOuter;
    V3D box; // a box light when not zero
    int stencil, shadowCast, optMask;
    bool sky, fixedDirection;
    Rgb colour;
    float intensity;
    float attStart, dotAtt;
    V3D dirVector;
    float lightAttDist, shadowAttDist, shadowMapBias;
    Rgb ambient;
    float ambientIntensity;
    bool ambientSet; // "AmbientDotAtt" and "AmbientDirVector" given
    float ambientDotAtt;
    V3D ambientDir;
    Rgb fixed;
    float fixedIntensity;
    bool projector, fresnel;
};

const V3D kDown(0, -1, 0);

// The length must not be zero, as it is the divisor.
V3D Unit(float x, float y, float z) {
    const float l = std::sqrt(x * x + y * y + z * z);
    return V3D(x / l, y / l, z / l);
}

// The rig in the order the lights are made; the two player lights (10, 11)
// are placed from the player's position.
const RigLight* Rig() {
    // The directions are built before the table that copies them, once, at the first call. Order
    // in the table matters: MakeLight treats entry 10 as the shadow light and entries from 10 up
    // as placed relative to the player, so a new light put in front of them would shift those
    // rules to the wrong entries.
    static const V3D shadowDir = Unit(-0.595413f, -0.701885f, 0.39095f);
    static const V3D playerDir = Unit(-0.8f, 0.8f, 1.0f);
    static const V3D smallBox(81.6787f, 80, 304.777f);
    static const RigLight rig[] = {
        {"o12", false, kDown, V3D(82841.6f, -2795.93f, 7445.03f), {255, 255, 255}, 1, 0, 2589.84f, 43, 45,
         V3D(1986.79f, 4602.26f, 1304.24f), 3, 3, 3, false, false, {167, 124, 96}, 1, 0.3f, 0.3f, V3D(-1.5f, 1, 0),
         0, 0, 1, {255, 255, 255}, 1, false, 0, V3D(), {255, 255, 255}, 1, false, false},
        {"o73", false, kDown, V3D(51642.9f, -5588.58f, 10675.5f), {255, 255, 255}, 1, 0, 933.05f, 43, 45,
         V3D(1006.12f, 1387.39f, 738.403f), 3, 3, 3, false, false, {254, 211, 167}, 0.7f, 0, 0.3f, V3D(0.1f, 1, 0),
         5000, 5000, 1, {255, 255, 255}, 1, false, 0, V3D(), {255, 255, 255}, 1, false, false},
        {"o96", false, kDown, V3D(45377, -3336.51f, 7300.42f), {255, 255, 255}, 1, 0, 1814.89f, 43, 45,
         V3D(1229.48f, 2666.28f, 2134.18f), 3, 3, 3, false, false, {133, 96, 68}, 1, 0, 0, V3D(1.2f, 1, -0.6f), 0, 0,
         1, {255, 255, 255}, 1, false, 0, V3D(), {255, 255, 255}, 1, false, false},
        {"o18", true, V3D(0.4721f, -0.7689f, -0.4312f), V3D(-6626.33f, 18620, 55201.7f), {255, 255, 255}, 0.5f, 45000,
         90024, 1, 100, V3D(), 3, 3, 3, true, true, {245, 179, 79}, 0.3f, 0, 0, V3D(), 0, 0, 1.25f, {85, 86, 123}, 0.1f,
         true, 0, V3D(0, 1, 0), {52, 52, 88}, 0.5f, true, false},
        {"o551", false, kDown, V3D(83361.9f, -409.318f, 7171.14f), {255, 255, 255}, 1, 0, 153.57f, 43, 45,
         V3D(81.6787f, 80, 285.076f), 1, 3, 0, false, false, {255, 255, 255}, 0.1f, 0.6f, 0.25f,
         V3D(-0.5768f, 0, 0.8169f), 2000, 0, 1, {255, 255, 255}, 1, false, 0, V3D(), {255, 255, 255}, 1, false, true},
        {"o572", false, kDown, V3D(83071.7f, -1155.78f, 7030.69f), {255, 255, 255}, 1, 0, 162.76f, 43, 45, smallBox, 1,
         3, 0, false, false, {255, 255, 255}, 0.1f, 0.6f, 0.25f, V3D(-0.5768f, 0, 0.8169f), 2000, 0, 1,
         {255, 255, 255}, 1, false, 0, V3D(), {255, 255, 255}, 1, false, true},
        {"o587", false, kDown, V3D(51561.8f, -5061.25f, 10673.4f), {255, 255, 255}, 1, 0, 162.76f, 43, 45, smallBox, 1,
         3, 0, false, false, {255, 255, 255}, 0.1f, 0.6f, 0.25f, V3D(-0.5768f, 0, 0.8169f), 2000, 0, 1,
         {255, 255, 255}, 1, false, 0, V3D(), {255, 255, 255}, 1, false, true},
        {"o595", false, kDown, V3D(51314.3f, -5733.88f, 5480.17f), {255, 255, 255}, 1, 0, 162.76f, 43, 45, smallBox, 1,
         3, 0, false, false, {255, 255, 255}, 0.1f, 0.6f, 0.25f, V3D(-0.5768f, 0, 0.8169f), 2000, 0, 1,
         {255, 255, 255}, 1, false, 0, V3D(), {255, 255, 255}, 1, false, true},
        {"o603", false, kDown, V3D(33308.6f, -4517.92f, 7555.57f), {255, 255, 255}, 1, 0, 162.76f, 43, 45, smallBox, 1,
         3, 0, false, false, {255, 255, 255}, 0.1f, 0.6f, 0.25f, V3D(-0.5768f, 0, 0.8169f), 2000, 0, 1,
         {255, 255, 255}, 1, false, 0, V3D(), {255, 255, 255}, 1, false, true},
        {"", false, kDown, V3D(74923.7f, -6551.14f, 8382.7f), {255, 255, 255}, 1, 20, 500, 0, 0, V3D(), 0, 3, 3, false,
         false, {255, 175, 115}, 0.47f, 0.6f, 0.7f, V3D(), 4000, 0, 1, {255, 255, 255}, 1, false, 0, V3D(),
         {255, 255, 255}, 1, false, false},
        {"ForShadows", true, shadowDir, V3D(1000, 0, 0), {255, 255, 220}, 1, 0, 3000, 50, 80, V3D(), 3, 2, 3, false,
         true, {55, 63, 132}, 0.1f, 1, 0, V3D(), 0, 0, 1, {255, 255, 223}, 0.1f, true, 0.2f, shadowDir, {41, 57, 51}, 1,
         false, false},
        {"ForPlayer", false, playerDir, V3D(300, 0, 0), {255, 255, 120}, 0.9f, 200, 400, 43, 50, V3D(), 3, 2, 3, false,
         false, {55, 63, 132}, 0, 1, 0, V3D(), 0, 0, 1, {185, 186, 123}, 1, true, 0.2f, playerDir, {41, 57, 51}, 0.5f,
         false, false},
    };
    return rig;
}

// Writes the three colour bytes and the intensity; the fourth byte keeps what it had.
void SetColour(sColorIntensity* c, const Rgb& rgb, float intensity) {
    c->rgba[0] = rgb.r;
    c->rgba[1] = rgb.g;
    c->rgba[2] = rgb.b;
    c->intensity = intensity;
}

// Builds one light from its table row, and the caller owns it. The index selects the rules that
// the row itself does not carry: placement by the player and the shadow light's own settings.
CLuz* MakeLight(const RigLight& d, const V3D& playerPosition, int index) {
    CLuz* l = new CLuz;
    l->label = d.name;
    l->kind = d.spot ? CLuz::KIND_SPOT : CLuz::KIND_OMNI;
    l->localDirection = d.direction;
    // For the player lights position.x is a distance against the light's direction. The shadow
    // light, 1000 back along (-0.595, -0.702, 0.391), stands at about (+595, +702, -391) from the
    // player and so shines toward him.
    l->localPosition = index >= 10 ? playerPosition - d.direction * d.position.x : d.position;
    SetColour(&l->colour, d.base, d.baseIntensity);
    l->attenuationStart = d.rangeStart;
    l->range = d.range;
    l->hotspot = d.coneInner;
    l->falloff = d.coneOuter;
    // A box of three zeros means the row has none, and the light's box fields stay as constructed.
    if (d.box.x != 0 || d.box.y != 0 || d.box.z != 0) {
        l->boxLight = 1;
        l->boxSize = d.box;
    }
    l->stencilGroup = uint8_t(d.stencil);
    // One field carries both the shadow switch and its kinds: only the light
    // made for shadows keeps its kinds, the others cast none.
    l->castsShadow = index == 10 ? uint8_t(d.shadowCast) : 0;
    l->spareByte4 = uint8_t(d.optMask);
    l->sky = d.sky ? 1 : 0;
    l->fixedDirection = d.fixedDirection ? 1 : 0;
    if (d.fixedDirection)
        l->fixedDir = d.direction;
    SetColour(&l->tint, d.colour, d.intensity);
    // The shadow light's tint is written again through the packing helper, which gives four colour
    // bytes followed by the four bytes of the intensity. The three floats equal the row's 55, 63
    // and 132 divided by 255. Copying by bytes avoids reading the buffer as a float.
    if (index == 10) {
        const float shadow[3] = {0.21568627f, 0.24705882f, 0.51764709f};
        uint8_t packed[8];
        PackColorRGB8(packed, shadow, d.intensity);
        std::memcpy(l->tint.rgba, packed, 4);
        std::memcpy(&l->tint.intensity, packed + 4, 4);
    }
    l->attStart = d.attStart;
    l->dotAtt = d.dotAtt;
    l->handleVector = d.dirVector;
    l->lightAttDist = d.lightAttDist;
    l->shadowAttDist = d.shadowAttDist;
    l->shadowMapBias = d.shadowMapBias;
    SetColour(&l->ambientColour, d.ambient, d.ambientIntensity);
    // Rows without their own ambient direction leave these two fields as the light's constructor
    // set them.
    if (d.ambientSet) {
        l->ambientDotAtt = d.ambientDotAtt;
        l->handleVector2 = d.ambientDir;
    }
    SetColour(&l->fixedColour, d.fixed, d.fixedIntensity);
    SetColour(&l->fourthColour, {255, 255, 255}, 0);
    if (d.projector) {
        l->useProjection = 1;
        l->projectionId = 20;
        const float uv[4] = {2, 7, -0.01f, 0.005f};
        std::memcpy(l->renderValues, uv, sizeof(uv));
    }
    if (d.fresnel) {
        sLightFresnel& f = l->fresnel;
        f.enabled = 1;
        SetColour(&f.inner, {222, 222, 255}, 1);
        f.innerMult = 40;
        f.innerMultC = 0;
        f.innerExp = 5;
        SetColour(&f.edge, {222, 222, 255}, 1);
        f.edgeMult = 40;
        f.edgeMultC = 0;
        f.edgeExp = 1;
    }
    l->environment.enabled = 0;
    l->volumetricMult = 0;
    l->selfShadow = 1;
    return l;
}

// A model that does not load leaves its slot empty.
CModeloHandle* LoadModel(const char* name) {
    CModeloHandle* m = new CModeloHandle;
    m->Load(name);
    // A placeholder counts as a failure too. On success the caller owns the handle, and has to
    // release it before deleting it, as the failure path below does.
    if (m->IsLoaded() && !m->IsPlaceholder())
        return m;
    DebugPrintf("ERROR : BookScene: cannot load the model %s\n", name);
    m->Release(true);
    delete m;
    return nullptr;
}

// What the item takes aside while it shows its world (the lights wait in
// the light table's own aside list): one area, as one book scene is current at a time.
struct SaveArea {
    sSavedModelLists lists;
    V3D levelBox[2];
    // The menu camera the item placed, and where it stood.
    CModelCamera* cameraPlaced = nullptr;
    V3D cameraPlace[2];
};

// Made at the first use and kept between items, so it also outlives the item that filled it.
SaveArea& Saved() {
    static SaveArea area;
    return area;
}

// Reads an integer or boolean variable as a number; a missing one, or one of another type, reads
// as 0.
int ReadInt(const char* name) {
    cGvar* g = FindGvar(name);
    if (!g)
        return 0;
    if (g->GetType() == GVAR_TYPE_INT)
        return static_cast<cIGvar*>(g)->GetValue();
    if (g->GetType() == GVAR_TYPE_BOOL)
        return static_cast<cBGvar*>(g)->GetValue() ? 1 : 0;
    return 0;
}

// The counterpart of ReadInt: a boolean takes any value but 0 as true, and a missing variable or
// another type is passed over.
void WriteInt(const char* name, int value) {
    cGvar* g = FindGvar(name);
    if (!g)
        return;
    if (g->GetType() == GVAR_TYPE_INT)
        static_cast<cIGvar*>(g)->SetValue(value);
    else if (g->GetType() == GVAR_TYPE_BOOL)
        static_cast<cBGvar*>(g)->SetValue(value != 0);
}

} // namespace

cBookSceneScorer* CurrentBookScene() {
    return g_current;
}

// Hands out a reference, so the caller can clear or set the redraw request as well as read it.
int& RenderThisFrameAldricOnBook() {
    return GetTextSettings().RenderThisFrameAldricOnBook;
}

void EnsureSceneInBookPreset() {
    CEnviromentManager* m = GetEnvironmentPresetManager();
    // A preset that already exists under this name is left as it is; the values below apply just
    // when it has to be created.
    if (!m || m->HasPreset("SceneInBook"))
        return;
    CEnviromentPreset* p = m->CreatePreset("SceneInBook", false);
    if (!p)
        return;
    const struct {
        const char* name;
        float value;
    } floats[] = {{"RT_HDRBrightPassThreshold", 1}, {"RT_HDRBrightPassOffset", 3}, {"RT_DOFValue", 0.4f},
                  {"RT_DOFNearDist", 390},          {"RT_DOFNearRange", 210},      {"RT_DOFFarDist", 900},
                  {"RT_DOFFarRange", 600},          {"RT_VFogValue", 0.7f},        {"RT_VFogDistance", 80},
                  {"RT_VFogRange", 3350},           {"RT_VFogHorizon", -18750},    {"RT_VFogOffset", 1},
                  {"RT_GodRaysValue", 1},           {"RT_HDRLevelsContrast", 1},   {"R_SkyLightMult", 1}};
    // A property the new preset already has is changed in place, otherwise it is added, so no name
    // is entered twice.
    for (const auto& f : floats)
        if (!p->ModifyProperty(f.name, f.value))
            p->AddProperty(f.name, EP_FLOAT, f.value);
    const V4D horizon(0.992157f, 0.815686f, 0.670588f, 0.0f), fog(0.337255f, 0.470588f, 1.0f, 0.3f);
    if (!p->ModifyProperty("RT_VFogHorizonColor", horizon))
        p->AddProperty("RT_VFogHorizonColor", EP_COLOR, horizon);
    if (!p->ModifyProperty("RT_VFogColor", fog))
        p->AddProperty("RT_VFogColor", EP_COLOR, fog);
}

// The order is binding. The level's state goes aside before anything of the book's is loaded, the
// light rig needs the loaded scene and the player's position, and the camera has to be placed
// before the scene is brought up to date.
cBookSceneScorer::cBookSceneScorer() {
    g_current = this;
    BookSceneActive = 1;
    EnterSceneState();
    LoadScene();
    AcquireMask();
    BuildLightRig();
    for (int i = 0; i < kModels && models[i]; ++i)
        AddVisibleModel(models[i]->GetModel());
    HideEquipment();
    // The table was emptied, so the rig's lights go in in order.
    while (GetActiveLightCount() < kLights && lights[GetActiveLightCount()]) {
        // The number of active lights doubles as the index of the next one: with none active light
        // 0 goes in, the count becomes 1, and light 1 follows. If enabling does not raise the
        // count, the loop must end, or it would repeat the same light forever.
        const int before = GetActiveLightCount();
        lights[before]->SetEnabled(0x3, true);
        if (GetActiveLightCount() == before)
            break;
    }
    PlaceCamera();
    if (CModeloHandle* player = models[0]) {
        player->StopAnimation(0);
        player->PlayAnimation(0, 0);
        player->InvalidateNodeCache();
    }
    // The first picture may be drawn before the item's first render: the
    // pose, the camera and the lights' device data are made ready here.
    KeepSceneCurrent();
    // These become the values to compare with, so the first Render sees no change by itself; the
    // first picture is asked for directly on the next line.
    ReadSettings(lastSettings);
    GetTextSettings().RenderThisFrameAldricOnBook = 1;
    int rig = 0;
    for (CLuz* l : lights)
        rig += l != nullptr;
    DebugPrintf("BookScene: world '%s' %s, player %s, bramble %s, %d rig lights active\n", kLevel,
                world && world->levelScene ? "loaded" : "empty", models[0] ? "posed" : "missing",
                models[1] ? "placed" : "missing", rig > 0 ? GetActiveLightCount() : 0);
}

cBookSceneScorer::~cBookSceneScorer() {
    // If another item has become current in the meantime, its pointer is kept.
    if (g_current == this)
        g_current = nullptr;
    BookSceneActive = 0;
    // The rig lights have to leave the active table before UnloadScene deletes them. They go from
    // the last one down, and a count that does not fall ends the loop.
    while (GetActiveLightCount() > 0) {
        const int before = GetActiveLightCount();
        GetActiveLight(before - 1)->SetEnabled(0x1, false);
        if (GetActiveLightCount() == before)
            break;
    }
    // The book's models, lights and world go first, while its tables are still selected; the
    // level's lists and lights return after that.
    UnloadScene();
    LeaveSceneState();
}

void cBookSceneScorer::LoadScene() {
    SaveArea& area = Saved();
    // The book level's collision sets the level's bounds as it comes and clears them as it goes.
    GetLevelBoundingBox(&area.levelBox[0], &area.levelBox[1]);
    // Sector table, mesh holder and current world are switched before the first load, so that what
    // the book's level brings lands in its own tables and not in those of the waiting level.
    SetCurrentSectorTable(GetMenuSectorTable());
    SelectWorldMeshHolderB();
    world = new CMundo;
    SetMenuWorld3D(world);
    SetCurrentWorld3D(world);
    if ((models[0] = LoadModel(kPlayer)) != nullptr) {
        CModeloHandle* player = models[0];
        const int relax = player->AddAnimation(kRelax);
        // A negative index means the animation was not added; loop and speed are then not set.
        if (relax >= 0) {
            player->SetAnimationLoop(relax, true);
            player->SetAnimationSpeed(relax, 0.5f);
        }
        player->SetPosition(kPlayerPosition);
        player->SetRotation(V3D(0, -1.481f, 0));
    }
    world->Load(kLevel);
    if ((models[1] = LoadModel(kBramble)) != nullptr) {
        models[1]->SetPosition(V3D(83600, -300, 7400));
        models[1]->SetRotation(V3D(0, 1.5f, 0));
    }
}

// Makes the lights and gives each a node of its own. It runs after LoadScene, whose scene takes
// the nodes and whose player model gives the position for the last two lights.
void cBookSceneScorer::BuildLightRig() {
    const V3D player = models[0] ? models[0]->GetPosition() : kPlayerPosition;
    CEscena* scene = world ? world->levelScene : nullptr;
    const RigLight* rig = Rig();
    for (int i = 0; i < kRigLights; ++i) {
        CLuz* light = MakeLight(rig[i], player, i);
        lights[i] = light;
        CNodo3D* node = new CNodo3D;
        lightNodes[i] = node;
        // Held by the book level's scene, which deletes it; else by its light alone.
        if (scene)
            scene->AddNode(node);
        // The position moves from the light to its node, and the light itself then sits at the
        // node's origin. The node's transform is worked out before the light is attached to it.
        node->position = light->localPosition;
        light->localPosition = V3D();
        node->UpdateTransform(nullptr);
        light->SetNode(node);
    }
    // Called once the whole rig is built and attached to its nodes.
    if (world)
        world->LoadLights();
}

void cBookSceneScorer::HideEquipment() {
    CModeloHandle* player = models[0];
    if (!player)
        return;
    for (const char* name : kEquipment) {
        // FindNode gives a negative number for a name the model does not have.
        const int n = player->FindNode(name);
        if (n >= 0)
            player->SetNodeVisible(n, false);
    }
    // The list above hides the strap node CH_Aldric_Correa_Llena_Esp; this other strap node is
    // shown in its stead.
    const int strap = player->FindNode("CH_Aldric_Correa_Vacia");
    if (strap >= 0)
        player->SetNodeVisible(strap, true);
}

void cBookSceneScorer::PlaceCamera() {
    const ModelManagerHooks& h = GetModelManagerHooks();
    CModelCamera* camera = h.menuBookCamera ? h.menuBookCamera() : nullptr;
    M4D m;
    // The rotation is held as a quaternion but the camera takes Euler angles, so it is converted
    // by way of a matrix. The angles are stored in the item even when there is no camera to place.
    QuaternionToMatrix(&m, V4D(cameraRotation[0], cameraRotation[1], cameraRotation[2], cameraRotation[3]));
    V3D angles;
    MatrixToEuler(&angles, m);
    cameraAngles[0] = angles.x;
    cameraAngles[1] = angles.y;
    cameraAngles[2] = angles.z;
    if (!camera)
        return;
    // The old place is saved before it is overwritten, together with the camera it belongs to, so
    // that UnloadScene can tell whether it is still the same one.
    Saved().cameraPlace[0] = camera->position;
    Saved().cameraPlace[1] = camera->angles;
    Saved().cameraPlaced = camera;
    camera->position = V3D(cameraPosition[0], cameraPosition[1], cameraPosition[2]);
    camera->angles = angles;
}

// Takes down what LoadScene, AcquireMask, BuildLightRig and PlaceCamera set up. Lights go before
// the world because they refer to nodes that the world's scene deletes.
void cBookSceneScorer::UnloadScene() {
    for (int i = 0; i < kLights; ++i) {
        delete lights[i];
        lights[i] = nullptr;
        // Just the pointer is dropped here; the node belongs to the scene or to the light.
        lightNodes[i] = nullptr;
    }
    for (CModeloHandle*& m : models) {
        if (m) {
            m->Release(true);
            delete m;
        }
        m = nullptr;
    }
    // The world frees its sector table and its meshes: still the book's here.
    delete world;
    world = nullptr;
    // The menu world pointer must not keep pointing at the deleted world.
    SetMenuWorld3D(nullptr);
    ReleaseMask();
    // Table, mesh holder and world go back to the level's, undoing the three choices made in
    // LoadScene.
    SetCurrentSectorTable(GetLevelSectorTable());
    SelectWorldMeshHolderA();
    SetCurrentWorld3D(GetLevelWorld3D());
    // The active camera may have changed while the book's world was current.
    if (CModelCamera* active = GetActiveCamera())
        ActiveCameraToWorld(active);
    // This has to come after the world's deletion, since the book's collision clears the level's
    // bounds on its way out.
    SetLevelBoundingBox(Saved().levelBox[0], Saved().levelBox[1]);
    // The menu's camera goes back to the place it had, if it is still the menu's.
    const ModelManagerHooks& h = GetModelManagerHooks();
    CModelCamera* camera = h.menuBookCamera ? h.menuBookCamera() : nullptr;
    // A camera that has been exchanged since is left where it stands, as the saved place belongs
    // to the other one.
    if (camera && camera == Saved().cameraPlaced) {
        camera->position = Saved().cameraPlace[0];
        camera->angles = Saved().cameraPlace[1];
    }
    Saved().cameraPlaced = nullptr;
}

void cBookSceneScorer::AcquireMask() {
    // A missing mask leaves the slot empty: the composite then draws nothing.
    CreateTextureObject(kMask, nullptr, 0, 288);
    mask = AcquireTexture(kMask, nullptr);
    // The device texture is kept beside the engine's handle, as Composite binds it directly and
    // takes a null here as the sign to draw nothing.
    maskDevice = mask ? CTextura::GetDeviceTexture(mask) : nullptr;
}

void cBookSceneScorer::ReleaseMask() {
    // Makes a second call harmless: a device reset may have released the mask before UnloadScene
    // does.
    if (!mask)
        return;
    // Creating and acquiring the texture may both have counted a reference, so it is released
    // until none is left and then deleted.
    while (CTextura::Release(mask) > 0) {
    }
    DeleteTexture(mask);
    mask = nullptr;
    maskDevice = nullptr;
}

namespace {

// The level's world waits aside with its meshes in holder A: the reset
// reaches only the current world, the book's, so the item takes the level's
// through its own meshes and light textures.
void LevelWorldDeviceObjects(CMundo* book, bool restore) {
    CMundo* level = GetLevelWorld3D();
    if (!level || level == book)
        return;
    // The level's meshes are in holder A, so that holder has to be selected while its world is
    // worked on. Holder B is selected again afterwards, because the book's world is still the
    // current one.
    SelectWorldMeshHolderA();
    if (restore)
        level->CreateDeviceObjects();
    else
        level->DeleteDeviceObjects();
    SelectWorldMeshHolderB();
}

} // namespace

// Gives up what the item holds on the device, in its models, lights, both worlds and the mask.
// RestoreDeviceObjects makes it again once the device is back.
void cBookSceneScorer::InvalidateDeviceObjects() {
    // Releasing twice is harmless; the reset may already have reached these.
    for (CModeloHandle* m : models)
        if (m && m->GetModel())
            m->GetModel()->InvalidateDeviceObjects(true);
    for (CLuz* l : lights)
        if (l)
            l->InvalidateDeviceObjects();
    if (world)
        world->DeleteDeviceObjects();
    LevelWorldDeviceObjects(world, false);
    ReleaseMask();
}

void cBookSceneScorer::RestoreDeviceObjects() {
    // Made twice, buffers would leak: only what the reset itself did not remake.
    const bool levelRestored = EngineAppState().levelObjectsPresent;
    if (!levelRestored)
        for (CModeloHandle* m : models)
            if (m && m->GetModel())
                m->GetModel()->RestoreDeviceObjects(true);
    // Restored after the book's world, so the level's light textures hold the table.
    if (world && (!levelRestored || GetWorld3D() != world))
        world->CreateDeviceObjects();
    LevelWorldDeviceObjects(world, true);
    for (CLuz* l : lights)
        if (l)
            l->RestoreDeviceObjects();
    // An existing mask is kept; acquiring again would add references and lose the old handle.
    if (!mask)
        AcquireMask();
    // The book's picture went with the device's targets: draw it again.
    GetTextSettings().RenderThisFrameAldricOnBook = 1;
    DebugPrintf("BookScene: device objects made again for the book's world and the level's\n");
}

// Does nothing while no book scene exists, so the device reset need not check first.
void BookScene_InvalidateDeviceObjects() {
    if (g_current)
        g_current->InvalidateDeviceObjects();
}

void BookScene_RestoreDeviceObjects() {
    if (g_current)
        g_current->RestoreDeviceObjects();
}

bool cBookSceneScorer::Composite() {
    CRenderStateCache* c = g_pRenderStateCache;
    CRenderTarget* picture = g_pRenderFrame ? g_pRenderFrame->GetTarget(23) : nullptr;
    CShaderProgram* program = g_pRenderFrame ? g_pRenderFrame->GetProgram(14) : nullptr;
    // Any missing part, such as the mask, the picture or the program, makes this return false
    // before a single render state is touched.
    if (!c || !maskDevice || !picture || !picture->GetTexture() || !program)
        return false;
    // The open vertex batch is closed before textures, blending and program change, so that what
    // was collected earlier is not drawn with this quad's states.
    EndVertexBatch();
    // The mask is on stage 0 and the picture on stage 1, both with the same addressing and
    // filtering.
    c->SetTexture(0, maskDevice);
    c->SetTexture(1, picture->GetTexture());
    for (int stage = 0; stage < 2; ++stage) {
        c->SetSamplerAddressUV(stage, 3, 3);
        c->SetSamplerFilter(stage, 2, 0, 1);
    }
    c->SetZEnable(false);
    c->SetAlphaBlendEnable(true);
    c->SetBlendFunc(4, 5); // engine codes: source alpha, inverse source alpha
    c->SetShaderProgram(program, true, true);
    float r[4];
    ScreenRect(r);
    g_pRenderFrame->DrawScreenQuad(r[0], r[1], r[2], r[3], 0, 0, 1, 1, false, 0xFFFFFFu);
    // Static, so the message appears once in the whole run and not once for each item.
    static bool s_logged = false;
    if (!s_logged) {
        s_logged = true;
        DebugPrintf("BookScene: the picture composited through its mask\n");
    }
    // The picture must not stay bound as a texture, since the same target is rendered into again
    // when a new picture is asked for.
    c->SetShaderProgram(nullptr, true, true);
    c->SetTexture(0, nullptr);
    c->SetTexture(1, nullptr);
    return true;
}

// Puts the level's state aside and switches to the book's. Each old value is read before the new
// one is written, and LeaveSceneState relies on these saved copies.
void cBookSceneScorer::EnterSceneState() {
    SaveArea& area = Saved();
    SaveAndEmptyModelLists(&area.lists);
    SetAsideActiveLights();
    savedRenderSky = ReadInt("RenderSky");
    WriteInt("RenderSky", 0);
    savedNoWind = ReadInt("VegetationNoWind");
    WriteInt("VegetationNoWind", 0);
    CEnviromentManager* m = GetEnvironmentPresetManager();
    // The name is copied out because setting the book's preset below changes the manager's forced
    // one. Without a manager it is empty.
    std::snprintf(savedPreset, sizeof(savedPreset), "%s", m ? m->forcedName : "");
    EnsureSceneInBookPreset();
    if (m) {
        m->SetPreset("SceneInBook", 0);
        // The item is made inside the frame, after the manager's update, and
        // the first picture is drawn in that frame; without a camera the
        // manager would not apply a forced preset at all. A switch with no
        // blend takes the preset's own values, so they go in now.
        if (CEnviromentPreset* p = m->FindPreset("SceneInBook")) {
            // The level's presets need not name every variable the book's
            // sets, so switching back alone would leave the book's values
            // in the level.
            delete savedValues;
            savedValues = new CEnviromentPreset("BookSceneSavedValues", false);
            // The book's preset is copied just to get its list of variables; TakeCurrentValues
            // then replaces the values with those now in force. The snapshot so covers exactly
            // what the book's preset sets.
            savedValues->CopyFrom(*p);
            savedValues->TakeCurrentValues();
            // Must follow the snapshot, which would otherwise hold the book's own values.
            p->ApplyAll(1.0f, nullptr);
        }
    }
    WriteInt("ps_update", 0);
    WriteInt("ps_render", 0);
    // Tells LeaveSceneState that there is something to give back; it clears the flag, so the
    // restoring is done once.
    stateSaved = true;
}

void cBookSceneScorer::LeaveSceneState() {
    if (stateSaved) {
        SaveArea& area = Saved();
        RestoreModelLists(area.lists);
        BringBackActiveLights();
        WriteInt("RenderSky", savedRenderSky);
        WriteInt("VegetationNoWind", savedNoWind);
        // The preset is switched back first and the saved values are applied over it, which also
        // returns variables that the level's preset does not name.
        if (CEnviromentManager* m = GetEnvironmentPresetManager())
            m->SetPreset(savedPreset, 0);
        if (savedValues)
            savedValues->ApplyAll(1.0f, nullptr);
        delete savedValues;
        savedValues = nullptr;
        stateSaved = false;
    }
    // These two are set to 1 and not to a remembered value, whether or not a state was saved.
    WriteInt("ps_update", 1);
    WriteInt("ps_render", 1);
}

void cBookSceneScorer::ReadSettings(int out[4]) const {
    // The size counts as 0 while shadow maps are off: switching them off at 1024 is a change from
    // 1024 to 0, but a new size chosen while they are off asks for no new picture.
    out[0] = ReadInt("R_ShadowMaps") ? ReadInt("R_ShadowMapsSize") : 0;
    out[1] = ReadInt("RP_Antialias");
    out[2] = ReadInt("R_Anisotropy");
    out[3] = ReadInt("RT_AmbientOcclusion");
}

// Turns the item's place on the 640 by 480 HUD into screen fractions, left, top, right, bottom: x
// = 160 with w = 320 runs from 0.25 to 0.75.
void cBookSceneScorer::ScreenRect(float r[4]) const {
    r[0] = x / 640.0f;
    r[1] = y / 480.0f;
    r[2] = x / 640.0f + w / 640.0f;
    r[3] = y / 480.0f + h / 480.0f;
}

void cBookSceneScorer::Render(int) {
    // Draws the picture already in the target; a change found below shows up after the next
    // picture has been made.
    Composite();
    KeepSceneCurrent();
    int now[4];
    ReadSettings(now);
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        // The loop has no early exit, so each of the four settings is stored even after a
        // difference is found. Otherwise a second change would count again at the next Render.
        changed = changed || now[i] != lastSettings[i];
        lastSettings[i] = now[i];
    }
    // Written at each Render, so a request holds until the next one: the constructor's request is
    // cleared here when no setting has changed.
    GetTextSettings().RenderThisFrameAldricOnBook = changed ? 1 : 0;
}

void cBookSceneScorer::KeepSceneCurrent() {
    // The channels are not advanced: the player keeps the relax animation's first pose.
    if (models[0] && models[0]->GetModel()) {
        CModelo* m = models[0]->GetModel();
        // Captures the pose again from the model as it stands.
        m->pose.Capture(m);
    }
    const ModelManagerHooks& h = GetModelManagerHooks();
    if (CModelCamera* camera = h.menuBookCamera ? h.menuBookCamera() : nullptr) {
        cGvar* g = FindGvar("CameraAspectRatio");
        cFGvar* aspect = g && g->GetType() == GVAR_TYPE_FLOAT ? static_cast<cFGvar*>(g) : nullptr;
        const float before = aspect ? aspect->GetValue() : 0.0f;
        // The book's picture is made for 16:9, so the camera is updated with that aspect and the
        // variable gets its old value back at once for its other readers. Without a float variable
        // of that name the camera is updated as it is.
        if (aspect)
            aspect->SetValue(16.0f / 9.0f);
        camera->Update();
        if (aspect)
            aspect->SetValue(before);
    }
    if (world)
        for (int i = 0; i < GetActiveLightCount(); ++i) {
            CLuz* l = GetActiveLight(i);
            // A light without a node has no transform to follow and is left as it is.
            if (!l->node)
                continue;
            // The node comes first, so that the light is updated from a current transform.
            l->node->UpdateTransform(nullptr);
            l->Update(nullptr);
        }
}
