// The level world: level load in its fixed steps, the sky scene, the level's
// light textures, the default and current cameras, and the level lookups.
//
// The map collision lives in the physics layer above; it is reached through
// the calls that layer installs (MapCollisionHooks) and held opaque here.
#include "Engine3d/Engine/Mundo.h"

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/FrontEndGeometry.h"
#include "Engine3d/Engine/LightSettings.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/M3DCache.h"
#include "Engine3d/Engine/MapCollisionHooks.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/PortalLookup.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/TextOutput.h"
#include "Engine3d/Engine/WorldDummies.h"
#include "Engine3d/Engine/WorldMesh.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "Engine3d/Util/Cadenas/PathText.h"
#include "FileSys/FilePak/StdFile.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr float kDegToRad = 0.017453292519943295f;
constexpr uint32_t kLevelLoadFlags = 0x20014;
constexpr uint32_t kSkyLoadFlags = 0x40014;
// Bit 0x2 places a light: with its own switch (0x1) it enters the active-light
// table. Level lights are placed when the level loads.
constexpr uint8_t kLightOn = 0x2;
constexpr uint8_t kLightLevel = 0x2;

// Bound ahead of the console variables below, which take the addresses of its fields as they are
// built; the static inside GetWorldVars is ready by the time this returns.
WorldVars& V = GetWorldVars();
cIGvar RenderWorldGvar("RenderWorld", &V.RenderWorld, 0, "Transform and render world nodes");
cIGvar RenderSkyGvar("RenderSky", &V.RenderSky, 0, "Transform and render sky nodes");
cIGvar SkyInitGvar("SkyInit", &V.SkyInit, 0, "Sky initialization");
cFGvar SkyPosScaleGvar("SkyPosScale", &V.SkyPosScale, 0, "Sky position scale");
cFGvar SkyRotationGvar("SkyRotation", &V.SkyRotation, 0, "Sky rotation in degrees (Y-axis)");
cFGvar SkyMultGvar("SkyMult", &V.SkyMult, 0, "Sky Multiplier");
cFGvar SkyTubeTestGvar("SkyTubeTest", &V.SkyTubeTest, 0, "Sky tube test far plane");
cIGvar SkyBurnColorGvar("SkyBurnColor", &V.SkyBurnColor, 0, "Sky Burn Color");
cSGvar ShowWorldDummiesGvar("ShowWorldDummies", &V.ShowWorldDummies, nullptr, 0,
                            "Show the specified world dummies (ie: DM_*)");

// An empty node only the scene's list holds: one count per list link, and
// the level model's own entry for it.
bool OnlyListHolds(CModelo* model, CNodo3D* n) {
    // The entry found by index counts only when it really points at this node, so a node the model
    // has no entry for is judged by its list links alone.
    CNodoR* entry = model->GetEntry(n->nodeIndex);
    const int own = entry && entry->node == n ? 1 : 0;
    // Each neighbour's link holds one count. A node in the middle of the list with its own entry
    // passes at refCount 3; one child parented to it makes 4, and the node is kept as a real
    // parent.
    return !n->object && n->refCount == (n->prev ? 1 : 0) + (n->next ? 1 : 0) + own;
}

// In target mode the angles are taken from the target before UpdateAxes runs, so a target moved
// since the last update is not missed. SetCamera keeps the same order.
void BringCameraUpToDate(CCamara* c) {
    if (c->mode == CCamara::MODE_TARGET)
        c->SetAnglesFromTarget();
    c->UpdateAxes();
}

void SetSceneLights(CEscena* scene, bool on) {
    // A world without a sky or level has a null scene, and switching its lights is then a no-op.
    if (!scene)
        return;
    // The type filter guarantees an object of the light class, which makes the cast below valid
    // without a null test.
    for (CNodo3D* n = scene->NextNodeOfType(nullptr, OBJ3D_LUZ); n; n = scene->NextNodeOfType(n, OBJ3D_LUZ))
        static_cast<CLuz*>(n->object)->SetEnabled(kLightOn, on);
}

} // namespace

// A function-local static, so the values exist for whichever caller comes first, static
// constructors included.
WorldVars& GetWorldVars() {
    static WorldVars v;
    return v;
}

// Selecting the default camera here keeps m_current non-null from the start; RenderSky, GetCamera
// and the device calls use it without a test.
CMundo::CMundo() : m_view(new CModelCamera) {
    SetCamera(nullptr);
}

// Takes down what Load and LoadSky built. m_current and m_viewer are not deleted: the current
// camera is defaultCamera or one that belongs to a scene or a caller, and only m_view is allocated
// here.
CMundo::~CMundo() {
    if (lightTexturesOwned)
        CleanUpLightTextures(LIGHTS_LEVEL);
    FreeWorldMeshes();
    const MapCollisionHooks& h = GetMapCollisionHooks();
    if (mapCollision && h.destroy)
        h.destroy(mapCollision);
    mapCollision = nullptr;
    FreeSectorTable();
    // The portal scene is withdrawn while levelScene still points at it; releasing the level model
    // comes after.
    RemovePortalScene(levelScene);
    ReleaseModel(&levelModel, false);
    ReleaseModel(&skyModel, false);
    // The scenes belong to their models, so these pointers are only cleared.
    levelScene = skyScene = nullptr;
    FreeDummyList(&dummies);
    delete m_view;
}

// Level load ------------------------------------------------------------------

namespace {

void BuildMapCollision(CMundo* world) {
    // Without create, buildFromScene and loadFromCache all installed, mapCollision stays null and
    // the level loads without collision.
    const MapCollisionHooks& h = GetMapCollisionHooks();
    if (!h.create || !h.buildFromScene || !h.loadFromCache)
        return;
    world->mapCollision = h.create();
    if (!world->mapCollision)
        return;
    CEscena* scene = world->levelScene;
    // A missing or outdated ".amc" beside a cached scene is built again from it.
    if (scene->fromCache && h.loadFromCache(world->mapCollision, scene) == 0)
        return;
    // Reached for a scene read from its source, or for a cached one whose collision file was
    // refused; loadFromCache reports success with 0. Pruning follows the build, so the build still
    // sees all nodes, and a cached scene is not pruned again.
    h.buildFromScene(world->mapCollision, scene);
    if (!scene->fromCache)
        scene->PruneNodes(0, true);
}

} // namespace

void CMundo::TakeOutDummy(CNodo3D* n) {
    // The dummy is made from the node first, while the node still stands whole in the scene.
    AddDummy(new CWorldDummy(n));
    // Held while the scene and the level model's entry let go of it.
    n->AddRef();
    levelScene->RemoveNode(n);
    CNodoR* entry = levelModel->GetEntry(n->nodeIndex);
    // The entry is cleared only if it holds this very node, matching the test in OnlyListHolds.
    if (entry && entry->node == n)
        SetCountedNode(&entry->node, nullptr);
    // OnlyListHolds has shown that just the list and the entry counted this node. With those gone,
    // the count taken above is normally the last one and the node dies here; a count held
    // elsewhere keeps it alive.
    if (n->DecRef() <= 0)
        delete n;
}

bool CMundo::Load(const char* path) {
    if (!path || !*path)
        return false;
    // Recorded before anything can fail, so the path stays set even when the load returns false.
    mapFile = path;
    // 1
    levelModel = CreateModel(path, kLevelLoadFlags, nullptr);
    if (!levelModel) {
        DebugPrintf("ERROR : World: cannot load the level %s\n", path);
        return false;
    }
    levelScene = levelModel->scene;
    // Decides the branches of the later steps: a cached scene reads its dummy file, keeps the
    // sectors of its lights and is not written back.
    const bool cached = levelScene->fromCache != 0;
    // A model may come back although its source does not exist. An uncached scene is accepted only
    // with a file behind it; otherwise the model is released and the pointers go back to null.
    if (!cached && !DataFileExists(path)) {
        DebugPrintf("ERROR : World: cannot load the level %s\n", path);
        ReleaseModel(&levelModel, false);
        levelScene = nullptr;
        return false;
    }
    // 2
    CNodo3D* camNode = levelScene->NextNodeOfType(nullptr, OBJ3D_CAMARA);
    // The first camera node in list order becomes the current camera; a level without one gets the
    // default camera.
    SetCamera(camNode ? static_cast<CCamara*>(camNode->object) : nullptr);
    // 3
    BuildSectorTable(levelScene);
    AddPortalScene(levelScene);
    // 4
    BuildMapCollision(this);
    // 5
    for (CNodo3D* n = levelScene->first; n; n = n->next)
        if (OnlyListHolds(levelModel, n))
            n->flags |= NODO_HIDDEN | NODO_NO_TRANS;
    // 6
    for (CNodo3D* n = levelScene->first; n;) {
        // Read before TakeOutDummy, which unlinks the node and may delete it.
        CNodo3D* next = n->next;
        // The prefix test ignores case, so both "DM_Start" and "dm_start" qualify. A node that
        // carries an object or has children fails OnlyListHolds and stays in the scene.
        if (n->GetName() && strncasecmp(n->GetName(), "DM_", 3) == 0 && OnlyListHolds(levelModel, n))
            TakeOutDummy(n);
        n = next;
    }
    // 7
    if (cached)
        ReadDummyFile(path, &dummies);
    else
        WriteDummyFile(path, dummies);
    DebugPrintf("World Dummies: %d\n", GetDummyCount());
    // 8
    LoadMoreDummies("MoreDummies.ini");
    // 9
    int lights = 0, placed = 0;
    // Needs the sector table from step 3, and comes before the cache is written in step 11, so the
    // cache can carry what is set on the lights here.
    for (CNodo3D* n = levelScene->first; n; n = n->next) {
        if (n->GetObjectType() != OBJ3D_LUZ)
            continue;
        CLuz* light = static_cast<CLuz*>(n->object);
        light->SetEnabled(kLightLevel, true);
        light->worldLight = 1;
        ApplyLightSettings(light, n->properties, n->GetName());
        // The level model is not animated, so its transforms never run again:
        // the light takes its matrices and spot frustum from its node here.
        light->Update(nullptr);
        int sector = FindSectorOfNode(n);
        // A cached light already carries its sector, and the one just looked up is dropped for it.
        if (!cached)
            light->sector = sector;
        ++lights;
        // Sector 0 is a valid sector and counts as placed; a negative one means none was found.
        placed += light->sector >= 0;
    }
    DebugPrintf("World lights: %d (asigned: %d, unasigned: %d)\n", lights, placed, lights - placed);
    // 10
    // The scene keeps its materials: its triangles still point at them while
    // the device meshes are built and drawn.
    levelScene->BuildDeviceMeshes(0);
    // 11
    if (!cached)
        WriteSM3Cache(path, levelScene);
    // 12
    levelModel->RestoreDeviceObjects(true);
    LoadWorldMeshes(this);
    return true;
}

bool CMundo::LoadSky(const char* path) {
    // With SkyInit off no sky model is made, and RenderSky then returns at its first test.
    if (!V.SkyInit || !path || !*path)
        return false;
    skyPath = path;
    skyModel = CreateModel(path, kSkyLoadFlags, nullptr);
    if (!skyModel) {
        DebugPrintf("ERROR : World: cannot load the sky %s\n", path);
        return false;
    }
    skyScene = skyModel->scene;
    // The same check as in Load: an uncached scene must have its source file.
    if (!skyScene->fromCache && !DataFileExists(path)) {
        DebugPrintf("ERROR : World: cannot load the sky %s\n", path);
        ReleaseModel(&skyModel, false);
        skyScene = nullptr;
        return false;
    }
    // Only a sky that brought no animation of its own looks for a companion file, named after the
    // scene.
    if (skyModel->animCount == 0 && skyScene->GetName()) {
        char compiled[PATH_TEXT_SIZE], text[PATH_TEXT_SIZE];
        ExpandFileNameTemplate(compiled, skyScene->GetName(), "&U&D&N.Anim00.CM3");
        ExpandFileNameTemplate(text, skyScene->GetName(), "&U&D&N.Anim00&E");
        // Either form of the file is enough, but the text name is the one handed to
        // LoadAnimationScene in both cases.
        if (DataFileExists(compiled) || DataFileExists(text))
            if (CEscena* anim = LoadAnimationScene(text, skyModel, 2))
                skyModel->AddAnimation(anim);
    }
    // Merging is kept to skies without animation, because tracks drive nodes one by one and need
    // them apart.
    if (skyModel->animCount == 0)
        skyScene->MergeMeshes(true, nullptr);
    skyScene->BuildDeviceMeshes(0);
    // The sky's own lights start switched off, unlike the level lights, which Load enables.
    EnableSkyLights(false);
    if (skyModel->animCount > 0)
        skyModel->PlayAnimation(0, 0);
    if (!skyScene->fromCache)
        WriteSM3Cache(path, skyScene);
    skyModel->RestoreDeviceObjects(true);
    skyScene->PrepareMaterials();
    return true;
}

void CMundo::SetSkyScale(float x) {
    // RenderSky multiplies the camera position by this. At x = 0 the factor is 1 and the sky moves
    // fully with the camera; at 25 it is 0.75 and the sky trails by a quarter; at 100 it is 0 and
    // the sky stays at the origin.
    skyScale = 1.0f - x * 0.01f;
}

void CMundo::SetSkyYaw(float degrees) {
    // Stored in radians, while the SkyRotation variable stays in degrees and is converted where
    // the two are added.
    skyYaw = degrees * kDegToRad;
}

void CMundo::LoadLights() {
    // Set ahead of the early returns, so it tells that the call was made, not that any texture was
    // found.
    lightsLoaded = true;
    // The folder is cut at the model's name: without a level model there is none.
    if (!levelModel || !levelScene || !levelScene->GetName())
        return;
    const char* scenePath = levelScene->GetName();
    const char* name = levelModel->name.c_str();
    // The folder is all that precedes the first match of the name, ignoring case. With name
    // "town.m3d" and path "maps/town/town.m3d" the match is at 10, giving "maps/town/" and then
    // "maps/town/lights/lights.ini". With no match the folder is empty and the path starts at
    // "lights/".
    const char* cut = name && *name ? strcasestr(scenePath, name) : nullptr;
    std::string folder(scenePath, cut ? size_t(cut - scenePath) : 0);
    std::string lights = folder + "lights/";
    std::string ini = lights + "lights.ini";
    // A world without a light list leaves the table alone: a second world
    // shown beside the level's must not strip the level's light textures.
    if (!DataFileExists(ini.c_str()))
        return;
    CleanUpLightTextures(LIGHTS_LEVEL);
    // Marks the table's level textures as this world's, which is what makes the destructor clean
    // them up.
    lightTexturesOwned = true;
    LoadLightTextures(LIGHTS_LEVEL, ini.c_str(), lights.c_str(), 50);
}

// Cameras -----------------------------------------------------------------------

void CMundo::SetCamera(CCamara* camera) {
    if (!camera) {
        camera = &defaultCamera;
        // The default camera is placed afresh on every null call, so changes made to it earlier do
        // not survive.
        camera->position = V3D(0.0f, 50.0f, -240.0f);
        camera->target = V3D(0.0f, 0.0f, 0.0f);
    }
    // Only the pointer is kept: the camera must outlive its time as the current one.
    m_current = camera;
    if (camera->mode == CCamara::MODE_TARGET)
        camera->SetAnglesFromTarget();
    camera->UpdateAxes();
}

// Looks the first camera node up on each call. With apply its angles and axes are refreshed, but
// it does not become the current camera; that takes SetCamera.
CCamara* CMundo::GetSceneCamera(bool apply) {
    CNodo3D* n = levelScene ? levelScene->NextNodeOfType(nullptr, OBJ3D_CAMARA) : nullptr;
    if (!n)
        return nullptr;
    CCamara* c = static_cast<CCamara*>(n->object);
    if (apply)
        BringCameraUpToDate(c);
    return c;
}

CModelCamera* CMundo::GetCamera() {
    if (m_viewer)
        return m_viewer;
    // m_view is refilled on each call, so a pointer kept from an earlier call shows the newer
    // values too, and edits to it do not reach m_current.
    m_view->CopyFromCamera(*m_current);
    return m_view;
}

// Frame -------------------------------------------------------------------------

void CMundo::RenderSky() {
    // An empty skyView means no opening shows the sky from the current sectors, and the whole
    // update is skipped with the draw.
    if (!skyModel || !V.RenderSky || GetCurrentSectorTable()->skyView.count == 0)
        return;
    const uint32_t savedPass = GetCurrentRenderPass();
    // The sky takes only the self-illumination part of the full scene pass.
    if (savedPass == 11)
        SetCurrentRenderPass(1);
    // Draws queued so far go out before the multiplier and the clip viewport change. The second
    // flush does the same for the sky's own draws before both are put back.
    FlushQueuedDraws();
    skyModel->dynamicLighting = false;
    skyModel->alwaysVisible = true;
    const float k = skyScale * V.SkyPosScale;
    skyModel->position = m_current->position * k;
    // Degrees from the console variable become radians before the level's yaw, already in radians,
    // is added.
    skyModel->rotation = V3D(0.0f, V.SkyRotation * kDegToRad + skyYaw, 0.0f);
    skyModel->UpdateAnimation(RenderClock().scaledElapsed);
    const float savedMultiplier = RenderMultiplier;
    RenderMultiplier *= V.SkyMult;
    if (SetPortalClipViewport(&GetCurrentSectorTable()->skyView)) {
        CRenderPipeline* pipeline = GetRenderPipeline();
        const bool accepted = !pipeline || pipeline->AcceptModel(skyModel);
        const bool fxPass = !GetModelFXPassMask() || skyModel->HasModelFXInPass();
        // A zero pass mask means the scene draws in every pass; otherwise one shared bit is
        // enough, so mask 0x3 draws in pass 0x1 but not in pass 0x4.
        if (accepted && fxPass && ((skyScene->passMask & GetCurrentRenderPass()) != 0 || skyScene->passMask == 0)) {
            // The order is fixed: the pose is captured from the position and rotation set above,
            // the transforms are worked out from that pose, and the draw uses both.
            skyModel->CapturePose(&skyModel->pose);
            skyScene->UpdateTransforms(&skyModel->pose);
            skyScene->Render(&skyModel->pose);
        }
    }
    FlushQueuedDraws();
    RenderMultiplier = savedMultiplier;
    SetPortalClipViewport(nullptr);
    SetCurrentRenderPass(savedPass);
}

void CMundo::Render() {
    // The self-illuminated passes (the god rays' occlusion among them) take
    // the sky where the stencil leaves it, as the level's far part.
    RenderSky();
    DrawWorldForPass();
}

void CMundo::PrepareLevelDraw() {
    if (!levelModel || !V.RenderWorld)
        return;
    levelModel->dynamicLighting = false;
    levelModel->alwaysVisible = true;
}

void CMundo::UpdateLevelAnimation() {
    if (!levelModel || !levelModel->autoAnimate)
        return;
    // The animation advances first, then the pose is captured and the node matrices follow from
    // it. A level without autoAnimate keeps the matrices it was loaded with.
    levelModel->UpdateAnimation(RenderClock().scaledElapsed);
    levelModel->CapturePose(&levelModel->pose);
    levelScene->UpdateTransforms(&levelModel->pose);
}

void CMundo::DrawDebugInfo() {
    DrawWorldDummies();
    DrawWorldMeshBoxes(0);
    DrawWorldLayers();
    DrawSectorDebugLine();
    if (GetEngineAppVars().R_ShowInfo == 3)
        TextPrintfAt(10, 112, "pass: %08X", GetCurrentRenderPass());
}

// Brings back what DeleteDeviceObjects dropped, the light textures included, without loading the
// models again.
void CMundo::CreateDeviceObjects() {
    LoadLights();
    m_current->RestoreDeviceObjects();
    if (skyModel)
        skyModel->RestoreDeviceObjects(true);
    if (levelModel)
        levelModel->RestoreDeviceObjects(true);
    RestoreCurrentWorldMeshes();
}

void CMundo::DeleteDeviceObjects() {
    CleanUpLightTextures(LIGHTS_LEVEL);
    m_current->InvalidateDeviceObjects();
    if (skyModel)
        skyModel->InvalidateDeviceObjects(true);
    if (levelModel)
        levelModel->InvalidateDeviceObjects(true);
    if (CWorldMeshSet* set = GetCurrentWorldMeshes())
        set->InvalidateDeviceObjects();
}

// Lookups -----------------------------------------------------------------------

CNodo3D* CMundo::NextLevelNode(CNodo3D* after, uint32_t typeCode) {
    if (!levelScene)
        return nullptr;
    // Passing the last result back in continues the walk, and null starts it over. Type code 0
    // matches every node, even one without an object.
    for (CNodo3D* n = after ? after->next : levelScene->first; n; n = n->next)
        if (!typeCode || n->GetObjectType() == typeCode)
            return n;
    return nullptr;
}

CNodo3D* CMundo::FindLevelNode(const char* name) {
    if (!levelModel || !levelScene || !name)
        return nullptr;
    // Case matters and the first match in list order wins. Dummies that Load took out of the scene
    // are not found here.
    for (CNodo3D* n = levelScene->first; n; n = n->next)
        if (n->GetName() && std::strcmp(n->GetName(), name) == 0)
            return n;
    return nullptr;
}

CNodo3D* CMundo::FindLevelNodeLike(const char* pattern) {
    if (!levelModel || !levelScene || !pattern)
        return nullptr;
    for (CNodo3D* n = levelScene->first; n; n = n->next)
        if (n->GetName() && WildcardMatch(pattern, n->GetName(), false))
            return n;
    return nullptr;
}

void CMundo::EnableLevelLights(bool on) {
    SetSceneLights(levelScene, on);
}

void CMundo::EnableSkyLights(bool on) {
    SetSceneLights(skyScene, on);
}
