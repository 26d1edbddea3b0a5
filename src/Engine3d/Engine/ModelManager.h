// The model manager: loaded scenes shared by name, the models made on them,
// and the lists the frame walks.
//
// Scenes live in a table of 457 buckets keyed by the folded hash of their
// name; a share load reuses a scene of the same name, share bit and preset.
// Every managed model is in the model list; a shown one is in the active list
// and, each frame, possibly in the visible list, which is sorted by camera
// distance (farthest first) and drawn per pass. Both flat lists hold 1536
// models; a model beyond that is refused with a log line (it stays shown but
// is not drawn). While the front-end menu takes over the frame, the per-frame
// operations work on the menu's own models. Main thread only.
#pragma once

#include <cstdint>

class CEscena;
class CLuz;
class CModelCamera;
class CModelo;

enum : uint32_t {
    MODEL_LOAD_SHARE = 0x1,
    MODEL_LOAD_FULL = 0x2,
    MODEL_LOAD_ANIMATE = 0x4,
    MODEL_LOAD_PERSISTENT = 0x8,
    MODEL_LOAD_READ_SM3 = 0x10,
    MODEL_LOAD_WRITE_SM3 = 0x20,
    MODEL_LOAD_WRITE_TC = 0x40,
    MODEL_LOAD_USAGE_1 = 0x10000,
    MODEL_LOAD_USAGE_2 = 0x20000,
    MODEL_LOAD_USAGE_4 = 0x40000,
};

enum { MODEL_LIST_MAX = 1536, MODEL_SCENE_BUCKETS = 457 };

// Null when the file cannot be read (with a log line).
// The loaded-scene cache: entries (scene, preset, load flags, key) chained in
// bucket key mod 457, the newest at the head of its chain. Made at program
// start; at exit its records go, the scenes stay.
struct sSceneEntry;
struct SceneCache {
    uint32_t bucketCount = 0;
    sSceneEntry** buckets = nullptr;
    SceneCache();
    ~SceneCache();
    SceneCache(const SceneCache&) = delete;
    SceneCache& operator=(const SceneCache&) = delete;
};
extern SceneCache g_SceneCache;
// The key of a scene file name (letter case does not count).
uint32_t SceneCacheKey(const char* fileName);
bool SceneCacheHolds(const CEscena* scene, uint32_t* bucket);

CEscena* LoadScene(const char* name, uint32_t flags, const char* preset, bool* shared);
CModelo* CreateModel(const char* name, uint32_t flags, const char* preset);
CModelo* CreateSubModel(const char* name, CModelo* parent, uint32_t flags, const char* preset);
CEscena* LoadAnimationScene(const char* name, CModelo* model, uint32_t flags);
void ApplyScenePresets(CEscena* scene, uint32_t flags, const char* preset);
// The two scenes the scene reader consults while a load runs.
CEscena* AnimationReferenceScene();
CEscena* LODReferenceScene();

bool ReleaseScene(CEscena* scene, bool force);
void ReleaseModel(CModelo** slot, bool force);
void ReleaseAllModels(bool force = false);

void AddToModelList(CModelo* model, uint32_t flags);
void RemoveFromModelList(CModelo* model);
void UpdateActiveList(CModelo* model);

// Per frame, in this order.
void BuildVisibleModelList();
void SortVisibleModels();
void UpdateModelVisibility();
inline void PrepareVisibleModels() {
    UpdateModelVisibility();
}
void PublishModelMasks();
inline void CollectPassMasks() {
    PublishModelMasks();
}
void UpdateActiveLights();
void UpdateModels(float dt);
// Once per pass: some visible model takes part.
bool TestModelPasses();
// Null draws each model with CModelo::Draw.
void DrawVisibleModels(void (*draw)(CModelo* model));
void DrawWorldForPass();
void DrawWorldForLight(CLuz* light);
void UpdateWorldLevel();
CModelCamera* GetRenderCamera();
void DrawModelList();

void CreateModelsDeviceObjects();
void DeleteModelsDeviceObjects();

// The lists as they stand (tests and the debug overlay).
CModelo* FirstManagedModel();
CModelo* NextManagedModel(CModelo* model);
int ActiveModelCount();
CModelo* ActiveModel(int index);
int ActiveModelHighWater();
int VisibleModelCount();
CModelo* VisibleModel(int index);
int LoadedSceneCount();
// The loaded-scene table in bucket order: the entry after previous (from the
// start when null) with its scene and preset ("" for none), or null at the end.
const void* NextLoadedScene(const void* previous, CEscena** scene, const char** preset);

// The active and visible lists taken aside while another world is shown in
// their place (the HUD's book scene); their models stay managed and shown.
struct sSavedModelLists {
    int activeCount = 0;
    int visibleCount = 0;
    CModelo* active[MODEL_LIST_MAX];
    CModelo* visible[MODEL_LIST_MAX];
};
void SaveAndEmptyModelLists(sSavedModelLists* out);
// Puts the saved models back after those listed meanwhile; a model released
// or hidden meanwhile is left out.
void RestoreModelLists(const sSavedModelLists& saved);
// Appends a listed model to this frame's visible list; false when it is not
// managed, already there or the list is full.
bool AddVisibleModel(CModelo* model);

// What the manager asks of layers above it (installed by the program).
struct ModelManagerHooks {
    // The front-end menu exists, is open and has not asked for the game frame.
    bool (*menuTakesOver)() = nullptr;
    // Its two page models, then its three extra models (null where absent).
    void (*menuModels)(CModelo* out[5]) = nullptr;
    CModelCamera* (*menuCamera)() = nullptr;
    CModelCamera* (*menuBookCamera)() = nullptr;
    // The cameras' player portal switch; unset counts as on.
    bool (*playerPortalTest)() = nullptr;
    // The HUD's book scene is shown: the models render through the book camera.
    bool (*bookSceneActive)() = nullptr;
};
ModelManagerHooks& GetModelManagerHooks();

// Model drawing settings.
struct ModelVisVars {
    int R_ModelPortalVis = 1;
    int R_ModelViewDist = 1;
    int R_SkipUpdateVis = 0;
    int R_DrawMLODMin = 0;
    float R_CoefMLODDefault = 1.0f;
    int R_LoadModelLODMin = 1;
    int R_ShowModelLights = 0;
    int R_ModelLightVis = 1;
    int R_LightLimit = 4;
    int R_DrawMLODMask = 0;
    int R_DrawMLODPart = 0;
    int R_SortModels = 1;
    int R_SortShow = 0;
    int R_SortInvert = 0;
};
ModelVisVars& GetModelVisVars();

struct ModelFrameCounters {
    uint32_t prepared = 0;
    uint32_t drawn = 0;
};
ModelFrameCounters& GetModelFrameCounters();
