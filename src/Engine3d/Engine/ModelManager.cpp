// The model manager (see ModelManager.h).
#include "Engine3d/Engine/ModelManager.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/M3DCache.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/WorldMesh.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/animacion/Animacion.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/DebugFont.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/ModelFXSet.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Engine3d/Util/Cadenas/PathText.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/Name.h"
#include "Global/TextHelpers.h"
#include "Global/fixmempool/FixMemPool.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <unordered_set>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

// One table shared by all callers, built on the first call. The functions in this module test a
// hook before calling it, so one that was never set counts as absent.
ModelManagerHooks& GetModelManagerHooks() {
    static ModelManagerHooks hooks;
    return hooks;
}

namespace {
// Declared ahead of the variables below because they take addresses through it, and statics of one
// source file are initialised in order.
ModelVisVars& MV = GetModelVisVars();
cIGvar R_SortModels("R_SortModels", &MV.R_SortModels, 0, "Sort models by distance");
cIGvar R_SortShow("R_SortShow", &MV.R_SortShow, 0, "Show sorting info (0/1/2)");
cIGvar R_SortInvert("R_SortInvert", &MV.R_SortInvert, 0, "Invert models sorting (0/1)");

} // namespace

// One loaded scene in the hash table, chained within its bucket. The entry holds a counted
// reference to the scene, and its flags are those of the load that created it. They later decide
// sharing, persistence and device handling.
struct sSceneEntry {
    CName preset;
    CEscena* scene = nullptr;
    uint32_t flags = 0;
    // The hash of the name the scene was loaded under. It is kept because unlinking must find the
    // original bucket even if the scene has been renamed since.
    uint32_t key = 0;
    sSceneEntry* next = nullptr;
};

SceneCache::SceneCache() {
    buckets = static_cast<sSceneEntry**>(MEM_ALLOC(sizeof(sSceneEntry*) * MODEL_SCENE_BUCKETS, MEMORY_TYPE_CModelo));
    // A failed allocation leaves a count of 0, so loops bounded by bucketCount do nothing.
    bucketCount = buckets ? MODEL_SCENE_BUCKETS : 0;
    for (uint32_t i = 0; i < bucketCount; ++i)
        buckets[i] = nullptr;
}

// The scenes stay: only the table's own records go.
SceneCache::~SceneCache() {
    for (uint32_t b = 0; b < bucketCount; ++b)
        while (sSceneEntry* e = buckets[b]) {
            // The head moves on first, because next lies inside the record about to be destroyed.
            // Records are built by placement new in pool memory, hence the explicit destructor
            // call before PoolFree.
            buckets[b] = e->next;
            e->~sSceneEntry();
            PoolFree(e, MEMORY_TYPE_HashPoolAlloc);
        }
    MemFree(buckets);
    buckets = nullptr;
    bucketCount = 0;
}

SceneCache g_SceneCache;

// Gives the same key that LoadScene files a scene under; a null name hashes as an empty one.
uint32_t SceneCacheKey(const char* fileName) {
    return HashString32(fileName ? fileName : "", true);
}

// Searches by pointer through every bucket, so it needs neither name nor key. The bucket output is
// written on a hit only.
bool SceneCacheHolds(const CEscena* scene, uint32_t* bucket) {
    for (uint32_t b = 0; b < g_SceneCache.bucketCount; ++b)
        for (sSceneEntry* e = g_SceneCache.buckets[b]; e; e = e->next)
            if (e->scene == scene) {
                if (bucket)
                    *bucket = b;
                return true;
            }
    return false;
}

namespace {

// Ends of the doubly linked list of managed models. Its links sit in each model's managerEntry, so
// a model must leave the list before it is deleted.
sModelManagerEntry* g_head = nullptr;
sModelManagerEntry* g_tail = nullptr;
// The models whose visible flag is on, in no lasting order. Each entry's activeIndex is its slot
// here, or -1 when it is not listed.
sModelManagerEntry* g_active[MODEL_LIST_MAX];
int g_activeCount = 0;
int g_activeHighWater = 0;
// The subset of the active list considered for drawing this frame, with visibleIndex as the
// matching slot number.
sModelManagerEntry* g_visible[MODEL_LIST_MAX];
int g_visibleCount = 0;
// Set just for the duration of one load, so that code running inside it can ask which model the
// file belongs to; null at other times.
CEscena* g_animationReference = nullptr;
CEscena* g_lodReference = nullptr;

const char* NameOr(const char* text) {
    return text ? text : "";
}

sSceneEntry** Buckets() {
    return g_SceneCache.buckets;
}

// Null and empty both mean no preset and match each other. Otherwise the comparison ignores case:
// "Night" equals "NIGHT", but not an empty preset.
bool SamePreset(const CName& a, const char* b) {
    const char* x = a.c_str();
    if (!x || !x[0] || !b || !b[0])
        return (!x || !x[0]) && (!b || !b[0]);
    return strcasecmp(x, b) == 0;
}

void AddSceneEntry(CEscena* scene, uint32_t key, uint32_t flags, const char* preset) {
    void* block = PoolAlloc(sizeof(sSceneEntry), MEMORY_TYPE_HashPoolAlloc);
    sSceneEntry* e = new (block) sSceneEntry();
    if (preset && preset[0])
        e->preset = preset;
    e->scene = scene;
    e->flags = flags;
    e->key = key;
    // This is the table's own reference. ReleaseScene counts on it when it looks for a reference
    // count of 2.
    scene->AddRef();
    sSceneEntry*& bucket = Buckets()[key % MODEL_SCENE_BUCKETS];
    e->next = bucket;
    bucket = e;
}

// Frees the record alone. The scene's reference is the caller's business: ReleaseScene drops it
// first, ReleaseAllModels deletes the scene afterwards.
void FreeSceneEntry(sSceneEntry* e) {
    e->~sSceneEntry();
    PoolFree(e, MEMORY_TYPE_HashPoolAlloc);
}

// Unlinks the entry from its bucket (it must be there).
void UnlinkSceneEntry(sSceneEntry* e) {
    // Walks the links rather than the entries, so the bucket's head is replaced in the same way as
    // a link further down the chain.
    for (sSceneEntry** p = &Buckets()[e->key % MODEL_SCENE_BUCKETS]; *p; p = &(*p)->next)
        if (*p == e) {
            *p = e->next;
            return;
        }
}

sSceneEntry* FindEntryOf(CEscena* scene) {
    // Tries the bucket of the current name first. The pointer must match too, since one name can
    // be loaded several times with different presets or flags.
    uint32_t key = HashString32(NameOr(scene->GetName()), true);
    for (sSceneEntry* e = Buckets()[key % MODEL_SCENE_BUCKETS]; e; e = e->next)
        if (e->key == key && e->scene == scene)
            return e;
    // A scene renamed after its load is still found by pointer.
    for (int b = 0; b < MODEL_SCENE_BUCKETS; ++b)
        for (sSceneEntry* e = Buckets()[b]; e; e = e->next)
            if (e->scene == scene)
                return e;
    return nullptr;
}

void SetUsageBits(CEscena* scene, uint32_t flags) {
    // Packs three load flags into the values 1, 2 and 4, so USAGE_1 with USAGE_4 gives 5. They are
    // OR-ed into each material's key, which keeps bits set earlier.
    uint8_t bits = uint8_t(((flags & MODEL_LOAD_USAGE_1) ? 1 : 0) | ((flags & MODEL_LOAD_USAGE_2) ? 2 : 0) |
                           ((flags & MODEL_LOAD_USAGE_4) ? 4 : 0));
    if (!bits)
        return;
    for (int i = 0; i < scene->materialCount; ++i)
        if (CMaterial* m = scene->materials[i])
            m->poolKey |= bits;
}

// Presets come first because they rename textures and change material flags; PrepareMaterials must
// see the final names.
void PrepareFullLoad(CEscena* scene, uint32_t flags, const char* preset) {
    ApplyScenePresets(scene, flags, preset);
    scene->RestoreNodeObjects();
    scene->PrepareMaterials();
}

// Rebuilds the texture names of all materials with the section's TexturePath. Without that key
// nothing changes. Empty texture slots are passed over, so they do not turn into a bare directory
// name.
void ApplyTexturePath(CEscena* scene, const char* section) {
    char path[260];
    if (!scene->properties->GetStringCopy(section, "TexturePath", path, sizeof(path), nullptr))
        return;
    for (int i = 0; i < scene->materialCount; ++i) {
        CMaterial* m = scene->materials[i];
        if (!m)
            continue;
        for (int slot = 0; slot < 3; ++slot) {
            const char* old = m->GetTextureName(slot);
            if (!old || !old[0])
                continue;
            char rebuilt[PATH_TEXT_SIZE];
            CombinePath(rebuilt, path, old);
            m->SetTexture(slot, rebuilt);
        }
    }
}

// A missing hook means no menu, so the normal world path runs.
bool MenuTakesOver() {
    ModelManagerHooks& h = GetModelManagerHooks();
    return h.menuTakesOver && h.menuTakesOver();
}

int MenuModels(CModelo* out[5]) {
    // All five places are cleared first, so that a missing hook, or one that fills just some of
    // them, leaves nulls for the callers to skip.
    for (int i = 0; i < 5; ++i)
        out[i] = nullptr;
    if (GetModelManagerHooks().menuModels)
        GetModelManagerHooks().menuModels(out);
    return 5;
}

// Does what SetVisible does for hiding, except for the lists: the caller must follow it with
// UpdateActiveList.
void ClearVisibleSlot(CModelo* m) {
    m->visible = false;
    m->lastTest = 0;
    m->SetLightsEnabled(0x2, false);
}
} // namespace

CEscena* AnimationReferenceScene() {
    return g_animationReference;
}
CEscena* LODReferenceScene() {
    return g_lodReference;
}

// Tries three sources in turn: a scene already in the table, the SM3 cache, then the M3D file. A
// freshly loaded scene is entered in the table at once. The caller gets a plain pointer without a
// reference of its own, and null if the name is empty or the file cannot be read.
CEscena* LoadScene(const char* name, uint32_t flags, const char* preset, bool* shared) {
    if (shared)
        *shared = false;
    if (!name || !name[0]) {
        DebugPrintf("ERROR : LoadScene: no scene name\n");
        return nullptr;
    }
    const uint32_t key = HashString32(name, true);
    if (flags & MODEL_LOAD_SHARE) {
        // A hit needs the same key, equal share bits, the same name apart from case, and the same
        // preset. Comparing the name guards against two names with one hash. The scene is returned
        // as it stands: no reference is added and the load steps are not repeated.
        for (sSceneEntry* e = Buckets()[key % MODEL_SCENE_BUCKETS]; e; e = e->next)
            if (e->key == key && (e->flags & MODEL_LOAD_SHARE) == (flags & MODEL_LOAD_SHARE) &&
                strcasecmp(NameOr(e->scene->GetName()), name) == 0 && SamePreset(e->preset, preset)) {
                if (shared)
                    *shared = true;
                return e->scene;
            }
    }
    if (flags & MODEL_LOAD_READ_SM3) {
        // A cache miss is no error; it falls through to reading the source file.
        if (CEscena* cached = ReadSM3Cache(name)) {
            AddSceneEntry(cached, key, flags, preset);
            if (flags & MODEL_LOAD_FULL)
                PrepareFullLoad(cached, flags, preset);
            return cached;
        }
    }
    CEscena* scene = LoadM3DScene(name);
    if (!scene) {
        DebugPrintf("ERROR : LoadScene: cannot read %s\n", name);
        return nullptr;
    }
    AddSceneEntry(scene, key, flags, preset);
    SetUsageBits(scene, flags);
    if (flags & MODEL_LOAD_FULL) {
        if (flags & MODEL_LOAD_WRITE_TC)
            WriteTexCoordFile(name, scene);
        // The steps depend on this order. Device meshes are built before the SM3 cache is written,
        // and the cache is written before the presets are applied. The cached path applies presets
        // itself, so one cache file serves any preset.
        scene->BuildDeviceMeshes(0x12);
        if (flags & MODEL_LOAD_WRITE_SM3)
            WriteSM3Cache(name, scene);
        PrepareFullLoad(scene, flags, preset);
    }
    return scene;
}

void ApplyScenePresets(CEscena* scene, uint32_t flags, const char* preset) {
    if (!scene)
        return;
    // Done ahead of the properties test, because a persistent scene must keep its materials even
    // if it has no properties.
    if (flags & MODEL_LOAD_PERSISTENT)
        for (int i = 0; i < scene->materialCount; ++i)
            if (scene->materials[i])
                scene->materials[i]->keep = 1;
    if (!scene->properties)
        return;
    if (preset && preset[0]) {
        char section[48];
        // The preset is cut to 32 characters. With the seven of the prefix and the terminator that
        // makes 40, which fits the buffer.
        std::snprintf(section, sizeof(section), "Preset:%.32s", preset);
        ApplyTexturePath(scene, section);
    }
    // The map's section runs after the preset's, so if both give a path, the map's is combined
    // with names the preset has already changed.
    if (const char* map = GetMapDirectory())
        ApplyTexturePath(scene, map);
    if (scene->properties->GetBool("Model", "Dry", false))
        for (int i = 0; i < scene->materialCount; ++i)
            if (scene->materials[i])
                scene->materials[i]->flags |= 0x10000000u;
    // The default is true, so the scene's setting is cleared only when the file says false.
    if (!scene->properties->GetBool("Model", "WetUseCharacter", true))
        scene->wetUsesCharacter = 0;
}

// Loads or shares the scene, then builds a model on it. Failure to load returns null before
// anything is allocated.
CModelo* CreateModel(const char* name, uint32_t flags, const char* preset) {
    CEscena* scene = LoadScene(name, flags, preset, nullptr);
    if (!scene)
        return nullptr;
    CModelo* m = new CModelo();
    m->name = FileNamePart(NameOr(scene->GetName()));
    // The scene has to be in place before BuildNodeTable, which takes no argument and works on the
    // model's own scene.
    m->SetScene(scene);
    m->BuildNodeTable();
    // A file that brings its own animation plays it at once: the scene serves as model and
    // animation source, and autoAnimate makes UpdateModels advance it.
    if ((flags & MODEL_LOAD_ANIMATE) && scene->animation) {
        m->AddAnimation(scene);
        m->autoAnimate = true;
    }
    // Models loaded without the full flag stay out of the manager's list, so they are neither
    // updated nor drawn from here.
    if (flags & MODEL_LOAD_FULL)
        AddToModelList(m, flags);
    return m;
}

CModelo* CreateSubModel(const char* name, CModelo* parent, uint32_t flags, const char* preset) {
    // The parent's scene is announced to the M3D reader for this load alone. Both references are
    // cleared before the result is tested, so a failed load leaves nothing behind for the next
    // one.
    g_lodReference = parent ? parent->scene : nullptr;
    SetM3DMainLodScene(g_lodReference);
    CModelo* m = CreateModel(name, flags, preset);
    SetM3DMainLodScene(nullptr);
    g_lodReference = nullptr;
    // A sub-model starts hidden. SetVisible also takes it off the active list if CreateModel has
    // just put it there.
    if (m)
        CModelo::SetVisible(m, false);
    return m;
}

CEscena* LoadAnimationScene(const char* name, CModelo* model, uint32_t flags) {
    // Same bracket as in CreateSubModel, with the animated model's scene as the reference. A null
    // model simply gives no reference.
    g_animationReference = model ? model->scene : nullptr;
    SetM3DAnimationModelScene(g_animationReference);
    CEscena* scene = LoadScene(name, flags, nullptr, nullptr);
    SetM3DAnimationModelScene(nullptr);
    g_animationReference = nullptr;
    return scene;
}

// Drops a scene from the table if its last user is letting go. It returns true when the scene was
// dropped, and also when force is set but others still use it; in that case it only warns and
// keeps the scene.
bool ReleaseScene(CEscena* scene, bool force) {
    if (!scene)
        return false;
    // A count of 2 is the table's reference plus one user, the one now releasing. At 3 or more
    // somebody else still needs the scene.
    if (scene->refCount != 2) {
        if (force) {
            DebugPrintf("WARN: Trying to release a nonzero reference scene: %s\n", NameOr(scene->GetName()));
            return true;
        }
        return false;
    }
    sSceneEntry* e = FindEntryOf(scene);
    if (!e)
        return false;
    // Shared scenes stay loaded for the next LoadScene even without users, unless the release is
    // forced.
    if ((e->flags & MODEL_LOAD_SHARE) && !force)
        return false;
    // Gives up the table's reference; the remaining one belongs to the user. The entry is unlinked
    // before it is freed because the unlinking reads its key and link.
    scene->DecRef();
    UnlinkSceneEntry(e);
    FreeSceneEntry(e);
    return true;
}

void ReleaseModel(CModelo** slot, bool force) {
    if (!slot || !*slot)
        return;
    CModelo* m = *slot;
    // Comes before the delete, while the model still holds its reference, since ReleaseScene
    // expects to count it.
    ReleaseScene(m->scene, force);
    if (m->managerEntry.model) {
        // A shown model must leave the active and visible arrays first. UpdateActiveList ignores
        // an entry whose model is cleared, which is what RemoveFromModelList does.
        if (m->visible) {
            ClearVisibleSlot(m);
            UpdateActiveList(m);
        }
        RemoveFromModelList(m);
    }
    delete m;
    *slot = nullptr;
}

// Empties the scene table, sparing persistent scenes unless force is set. Models themselves are
// not deleted; those still on a dropped scene are detached from it.
void ReleaseAllModels(bool force) {
    if (force && g_head)
        DebugPrintf("WARN: Model list not empty.\n");
    if (!g_SceneCache.buckets)
        return;
    for (int b = 0; b < MODEL_SCENE_BUCKETS; ++b) {
        sSceneEntry** p = &g_SceneCache.buckets[b];
        while (*p) {
            sSceneEntry* e = *p;
            if (!force && (e->flags & MODEL_LOAD_PERSISTENT)) {
                // Skipping moves the link pointer on. After a removal it stays put, because the
                // same link already leads to the next entry.
                p = &e->next;
                continue;
            }
            *p = e->next;
            // The scene pointer is copied out because the entry is freed on the next line.
            CEscena* scene = e->scene;
            FreeSceneEntry(e);
            // A model still on this scene would keep a deleted one: it loses the
            // scene first (the entry's count keeps it alive until the delete).
            for (sModelManagerEntry* m = g_head; m; m = m->next) {
                CModelo* model = m->model;
                if (!model)
                    continue;
                if (model->scene == scene) {
                    DebugPrintf("WARN: Model still uses a released scene, detached: %s [%s]\n",
                                NameOr(model->name.c_str()), NameOr(scene->GetName()));
                    model->SetScene(nullptr);
                }
                // An animation can come from a different scene than its model, so every instance
                // is checked separately. Its pointer is set to null, which DrawModelList allows
                // for.
                for (int a = 0; a < model->animCount; ++a)
                    if (model->animations[a]->scene == scene) {
                        DebugPrintf("WARN: Animation still uses a released scene, detached: %s [%s]\n",
                                    NameOr(model->name.c_str()), NameOr(scene->GetName()));
                        model->animations[a]->scene = nullptr;
                    }
            }
            delete scene;
        }
    }
}

// Appends the model at the tail. It must not be in the list already, because Clear wipes its links
// and its neighbours would keep pointing at it.
void AddToModelList(CModelo* m, uint32_t flags) {
    sModelManagerEntry& e = m->managerEntry;
    e.Clear();
    e.model = m;
    e.flags = flags;
    e.prev = g_tail;
    if (g_tail)
        g_tail->next = &e;
    else
        g_head = &e;
    g_tail = &e;
    // Last, since it ignores entries without a model; a model that is already visible becomes
    // active here.
    UpdateActiveList(m);
}

// Does nothing for a model that is not listed, so a second call is harmless. It leaves the active
// and visible arrays alone; ReleaseModel hides the model beforehand for that reason.
void RemoveFromModelList(CModelo* m) {
    sModelManagerEntry& e = m->managerEntry;
    if (!e.model)
        return;
    if (e.prev)
        e.prev->next = e.next;
    else
        g_head = e.next;
    if (e.next)
        e.next->prev = e.prev;
    else
        g_tail = e.prev;
    e.Clear();
}

// Brings the active array into line with the model's visible flag. It does nothing if they already
// agree, so it may be called after any change.
void UpdateActiveList(CModelo* m) {
    sModelManagerEntry& e = m->managerEntry;
    if (!e.model)
        return;
    if (m->visible && e.activeIndex < 0) {
        // The model keeps its visible flag but gets no slot. A later call can still add it once
        // another model has been hidden.
        if (g_activeCount >= MODEL_LIST_MAX) {
            DebugPrintf("WARN: Active model list full (%d): %s is shown but not drawn\n", MODEL_LIST_MAX,
                        NameOr(m->name.c_str()));
            return;
        }
        e.activeIndex = g_activeCount;
        g_active[g_activeCount++] = &e;
        g_activeHighWater = std::max(g_activeHighWater, g_activeCount);
    } else if (!m->visible && e.activeIndex >= 0) {
        // The last entry fills the gap, so removal needs no shifting: from A, B, C, D, hiding B
        // leaves A, D, C. If the model is itself the last, it briefly gets its own index back,
        // which is why -1 is written afterwards.
        sModelManagerEntry* last = g_active[--g_activeCount];
        g_active[e.activeIndex] = last;
        last->activeIndex = e.activeIndex;
        e.activeIndex = -1;
        // A hidden model must not be drawn from this frame's list either.
        for (int i = 0; i < g_visibleCount; ++i)
            if (g_visible[i] == &e) {
                // Here the entries are shifted instead, because this list may be sorted. Those
                // behind the gap then need new indices.
                std::copy(g_visible + i + 1, g_visible + g_visibleCount, g_visible + i);
                --g_visibleCount;
                for (int k = i; k < g_visibleCount; ++k)
                    g_visible[k]->visibleIndex = k;
                break;
            }
        e.visibleIndex = -1;
    }
}

void CModelo::SetVisible(CModelo* m, bool v) {
    if (!m || m->visible == v)
        return;
    m->visible = v;
    // The result of the last visibility test belongs to the earlier state and must not let a newly
    // shown model count as seen.
    m->lastTest = 0;
    m->SetLightsEnabled(0x2, v);
    // Reads the flag, so it has to follow the assignment above.
    UpdateActiveList(m);
}

// Rebuilds the frame's list from the active one. It has to run before sorting, visibility tests
// and drawing, which all work on this list. While the menu takes over, the old list is left as it
// is.
void BuildVisibleModelList() {
    if (MenuTakesOver())
        return;
    // Old indices are cleared while the old count still covers them; a model that drops out would
    // otherwise look listed and AddVisibleModel would refuse it.
    for (int i = 0; i < g_visibleCount; ++i)
        g_visible[i]->visibleIndex = -1;
    g_visibleCount = 0;
    for (int i = 0; i < g_activeCount; ++i) {
        sModelManagerEntry* e = g_active[i];
        CModelo* m = e->model;
        // A model with empty bounds has nothing to draw, but it stays if it has lights to
        // contribute.
        if (m->emptyBounds && !m->hasLights)
            continue;
        // The active list holds at most as many entries as the visible one.
        e->visibleIndex = g_visibleCount;
        g_visible[g_visibleCount++] = e;
        m->pose.Capture(m);
    }
}

void SortVisibleModels() {
    if (!MV.R_SortModels)
        return;
    const V3D c = GetCameraPosition();
    for (int i = 0; i < g_visibleCount; ++i) {
        sModelManagerEntry* e = g_visible[i];
        e->distance = (e->model->position - c).Length();
        // The model's own factors adjust its place: distance 20 with factor 0.5 and bias 3 gives
        // key 13. Larger keys come first, so with neutral factors the farthest model leads;
        // inverting the sign puts the nearest first.
        e->sortKey = e->distance * e->model->sortMult + e->model->sortBias;
        if (MV.R_SortInvert)
            e->sortKey = -e->sortKey;
    }
    std::sort(g_visible, g_visible + g_visibleCount,
              [](const sModelManagerEntry* a, const sModelManagerEntry* b) { return a->sortKey > b->sortKey; });
    // Sorting moves the pointers only, so the stored slot numbers have to be written anew.
    for (int i = 0; i < g_visibleCount; ++i)
        g_visible[i]->visibleIndex = i;
}

void UpdateModelVisibility() {
    if (MenuTakesOver()) {
        CModelo* menu[5];
        MenuModels(menu);
        for (CModelo* m : menu)
            if (m) {
                // In the menu BuildVisibleModelList returns early, so the pose is captured here
                // instead.
                m->pose.Capture(m);
                m->SyncLOD();
                m->UpdateVisibility();
            }
        return;
    }
    for (int i = 0; i < g_visibleCount; ++i) {
        CModelo* m = g_visible[i]->model;
        // The detail level is settled first, so that the visibility update works with the current
        // one.
        m->SyncLOD();
        m->UpdateVisibility();
    }
}

// Collects which passes have work to do, separately for world, models and effects. It relies on
// lastTest, so UpdateModelVisibility has to run before it.
void PublishModelMasks() {
    uint32_t models = 0, effects = 0;
    for (int i = 0; i < g_visibleCount; ++i) {
        CModelo* m = g_visible[i]->model;
        if (!(m->lastTest & 1))
            continue;
        models |= m->pose.drawListPassMask;
        // Level 0 is the model itself and levels count from 1, so level 2 is lods[1]. A level
        // above lodCount adds nothing. The model's own mask is included in any case.
        if (CModelo* shown = m->lodLevel && m->lodLevel <= m->lodCount ? m->lods[m->lodLevel - 1] : nullptr)
            models |= shown->pose.drawListPassMask;
        if (CModelFXSet* set = m->ModelFXSource())
            effects |= set->enableMask & set->mask;
    }
    // The world's mask joins mesh group 0 with the level model's scene, if a level is loaded.
    uint32_t world = GetWorldMeshGroupPassMask(0);
    CMundo* world3D = GetWorld3D();
    if (world3D && world3D->levelModel && world3D->levelModel->scene)
        world |= world3D->levelModel->scene->passMask;
    SetScenePassBits(0, world);
    SetScenePassBits(1, models);
    SetScenePassBits(2, effects);
}

void UpdateActiveLights() {
    if (MenuTakesOver())
        return;
    for (int i = 0; i < GetActiveLightCount(); ++i)
        if (CLuz* l = GetActiveLight(i))
            l->UpdateVisibility();
}

// Advances models in the visible list alone; a hidden model's animation stands still until it is
// shown again.
void UpdateModels(float dt) {
    for (int i = 0; i < g_visibleCount; ++i) {
        CModelo* m = g_visible[i]->model;
        if (m->autoAnimate)
            m->UpdateAnimation(dt);
    }
}

// Tests every visible model without stopping at the first success, so that each gets its TestPass
// call. The menu always reports true and so never has its pass skipped.
bool TestModelPasses() {
    if (MenuTakesOver())
        return true;
    int passed = 0;
    for (int i = 0; i < g_visibleCount; ++i)
        if (g_visible[i]->model->TestPass())
            ++passed;
    return passed > 0;
}

void DrawVisibleModels(void (*draw)(CModelo*)) {
    if (!GetRenderVars().R_DrawFrame)
        return;
    if (MenuTakesOver()) {
        CModelo* menu[5];
        MenuModels(menu);
        // Of the five menu models just the first two are drawn here, although
        // UpdateModelVisibility updates all five.
        for (int i = 0; i < 2; ++i)
            if (menu[i])
                menu[i]->Draw();
    } else if (GetEngineSwitches().renderModels) {
        for (int i = 0; i < g_visibleCount; ++i) {
            CModelo* m = g_visible[i]->model;
            // A caller can supply its own draw routine; null means the model's Draw.
            if (draw)
                draw(m);
            else
                m->Draw();
        }
    }
    // Runs after either branch, so draws queued by the models do not carry over into the next
    // pass.
    FlushQueuedDraws();
}

void DrawWorldForPass() {
    if (!GetRenderVars().R_DrawFrame || MenuTakesOver())
        return;
    // The level is prepared before the world meshes are drawn; without a world the meshes are
    // still drawn.
    if (CMundo* world = GetWorld3D())
        world->PrepareLevelDraw();
    DrawWorldMeshesForPass();
    FlushQueuedDraws();
}

void DrawWorldForLight(CLuz* light) {
    if (!GetRenderVars().R_DrawFrame || MenuTakesOver())
        return;
    DrawWorldMeshesForLight(light);
    FlushQueuedDraws();
}

void UpdateWorldLevel() {
    // The level's animation moves first, so the mesh pretest that follows sees this frame's state.
    if (CMundo* world = GetWorld3D())
        world->UpdateLevelAnimation();
    PretestWorldMeshes();
}

// Menu comes before book scene, and book scene before world. Once one of the first two is active
// its camera hook decides alone: a missing hook gives null, not the world's camera.
CModelCamera* GetRenderCamera() {
    ModelManagerHooks& h = GetModelManagerHooks();
    if (MenuTakesOver())
        return h.menuCamera ? h.menuCamera() : nullptr;
    if (h.bookSceneActive && h.bookSceneActive())
        return h.menuBookCamera ? h.menuBookCamera() : nullptr;
    CMundo* world = GetWorld3D();
    return world ? world->GetCamera() : nullptr;
}

void DrawModelList() {
    const int mode = MV.R_SortShow;
    if (mode != 1 && mode != 2)
        return;
    float y = 10.0f;
    int drawn = 0;
    // Rows are 10 units apart and start at 10, so the list ends before 480 and leaves room for the
    // totals line.
    for (int i = 0; i < g_visibleCount && y < 480.0f; ++i) {
        CModelo* m = g_visible[i]->model;
        const uint32_t f = m->pose.changeFlags;
        if (f & POSE_DRAWN)
            ++drawn;
        // Mode 1 lists models that were drawn; mode 2 lists those with at least one of the bits
        // shown as M and T.
        if ((mode == 1 && !(f & POSE_DRAWN)) || (mode == 2 && !(f & 0x30000)))
            continue;
        char line[512];
        int n = std::snprintf(line, sizeof(line), "%s %8.2f", NameOr(m->name.c_str()), g_visible[i]->distance);
        // Values at their neutral setting are left out, so a longer line marks a model with
        // special settings.
        if (m->lodUnit != 1.0f)
            n += std::snprintf(line + n, sizeof(line) - size_t(n), " %.02f", m->lodUnit);
        if (m->sortBias != 0.0f || m->sortMult != 1.0f)
            n += std::snprintf(line + n, sizeof(line) - size_t(n), " %.2f %.2f", m->sortBias, m->sortMult);
        if (m->fadeDist > 0.0f && m->viewDist > 0.0f)
            n += std::snprintf(line + n, sizeof(line) - size_t(n), " %.02f", m->GetFadeFactor());
        n += std::snprintf(line + n, sizeof(line) - size_t(n), " %s%s%s %s%s%s\n", (f & 0x10000) ? "M" : "",
                           (f & 0x20000) ? "T" : "", (f & POSE_DRAWN) ? "R" : "", m->hasNodeEffects ? "E" : "",
                           m->hasLights ? "L" : "", "");
        for (int c = 0; c < 4 && n < int(sizeof(line)) - 1; ++c) {
            sAnimInstance* a = m->channels[c].current;
            if (!a)
                continue;
            // The scene can be null after ReleaseAllModels has detached it; the name is then
            // printed empty.
            const char* an = a->scene && a->scene->animation ? a->scene->animation->GetName() : nullptr;
            n += std::snprintf(line + n, sizeof(line) - size_t(n), "  %d:[%s %.2f %.2f %.2f]", c, NameOr(an),
                               a->player.time, m->channels[c].blendWeight, m->channels[c].weight);
        }
        // Passing the last test takes precedence over having been drawn; the third colour is for
        // models with neither.
        unsigned colour = (m->lastTest & 1) ? 0xFFFFFFFFu : ((f & POSE_DRAWN) ? 0xFFFFFF00u : 0xFF4080FFu);
        DebugFontPrint(10.0f, y, colour, "%s", line);
        y += 10.0f;
    }
    DebugFontPrint(10.0f, y, 0xFFFFFFFFu, "%d / %d / %d", drawn, g_visibleCount, g_activeCount);
}

// Restores the node objects of scenes loaded with the full flag, the ones PrepareFullLoad had set
// up. It is the counterpart of DeleteModelsDeviceObjects.
void CreateModelsDeviceObjects() {
    if (!g_SceneCache.buckets)
        return;
    for (int b = 0; b < MODEL_SCENE_BUCKETS; ++b)
        for (sSceneEntry* e = g_SceneCache.buckets[b]; e; e = e->next)
            if (e->flags & MODEL_LOAD_FULL)
                e->scene->RestoreNodeObjects();
}

void DeleteModelsDeviceObjects() {
    if (!g_SceneCache.buckets)
        return;
    for (int b = 0; b < MODEL_SCENE_BUCKETS; ++b)
        for (sSceneEntry* e = g_SceneCache.buckets[b]; e; e = e->next)
            if (e->flags & MODEL_LOAD_FULL)
                e->scene->InvalidateNodeObjects();
}

// Copies both lists out and empties them, leaving the models' visible flags and their place in the
// managed list alone. RestoreModelLists puts them back.
void SaveAndEmptyModelLists(sSavedModelLists* out) {
    out->activeCount = g_activeCount;
    out->visibleCount = g_visibleCount;
    for (int i = 0; i < g_activeCount; ++i) {
        out->active[i] = g_active[i]->model;
        // The index must say unlisted, or UpdateActiveList and AddVisibleModel would take the
        // model as already present in the new, empty lists.
        g_active[i]->activeIndex = -1;
        g_active[i] = nullptr;
    }
    for (int i = 0; i < g_visibleCount; ++i) {
        out->visible[i] = g_visible[i]->model;
        g_visible[i]->visibleIndex = -1;
        g_visible[i] = nullptr;
    }
    g_activeCount = 0;
    g_visibleCount = 0;
}

void RestoreModelLists(const sSavedModelLists& saved) {
    // Only models still in the model list may be touched: the others are gone.
    std::unordered_set<const CModelo*> managed;
    for (sModelManagerEntry* e = g_head; e; e = e->next)
        managed.insert(e->model);
    for (int i = 0; i < saved.activeCount; ++i) {
        CModelo* m = saved.active[i];
        // Membership is tested first, because a pointer that is not in the set may belong to a
        // deleted model and must not be followed. Models hidden meanwhile or already active again
        // are passed over, which prevents duplicates.
        if (!managed.count(m) || !m->visible || m->managerEntry.activeIndex >= 0)
            continue;
        if (g_activeCount >= MODEL_LIST_MAX)
            break;
        m->managerEntry.activeIndex = g_activeCount;
        g_active[g_activeCount++] = &m->managerEntry;
    }
    g_activeHighWater = std::max(g_activeHighWater, g_activeCount);
    for (int i = 0; i < saved.visibleCount; ++i) {
        CModelo* m = saved.visible[i];
        // A model returns to the visible list only if it is active, so the visible list stays a
        // subset of the active one.
        if (managed.count(m) && m->managerEntry.activeIndex >= 0)
            AddVisibleModel(m);
    }
}

bool AddVisibleModel(CModelo* m) {
    // Refuses models outside the managed list, models already listed and a full array; the index
    // test is what prevents duplicates.
    if (!m || !m->managerEntry.model || m->managerEntry.visibleIndex >= 0 || g_visibleCount >= MODEL_LIST_MAX)
        return false;
    m->managerEntry.visibleIndex = g_visibleCount;
    g_visible[g_visibleCount++] = &m->managerEntry;
    return true;
}

CModelo* FirstManagedModel() {
    return g_head ? g_head->model : nullptr;
}
// Steps through the list by the model's own link, so a loop that releases models must fetch the
// next one before the release.
CModelo* NextManagedModel(CModelo* m) {
    return m && m->managerEntry.next ? m->managerEntry.next->model : nullptr;
}
int ActiveModelCount() {
    return g_activeCount;
}
CModelo* ActiveModel(int i) {
    return i >= 0 && i < g_activeCount ? g_active[i]->model : nullptr;
}
int ActiveModelHighWater() {
    return g_activeHighWater;
}
int VisibleModelCount() {
    return g_visibleCount;
}
CModelo* VisibleModel(int i) {
    return i >= 0 && i < g_visibleCount ? g_visible[i]->model : nullptr;
}
// Walks the table one entry per call. The returned value is the handle to pass in next; null
// starts the walk and also ends it. With A and B in one bucket and C in a later one, passing B
// returns C.
const void* NextLoadedScene(const void* previous, CEscena** scene, const char** preset) {
    bool passed = previous == nullptr;
    for (int b = 0; g_SceneCache.buckets && b < MODEL_SCENE_BUCKETS; ++b)
        for (sSceneEntry* e = g_SceneCache.buckets[b]; e; e = e->next) {
            if (!passed) {
                // The match itself only opens the gate; the entry after it is returned, in this
                // bucket or a later one. A handle whose entry has gone never matches and ends the
                // walk.
                passed = e == previous;
                continue;
            }
            if (scene)
                *scene = e->scene;
            if (preset)
                *preset = NameOr(e->preset.c_str());
            return e;
        }
    return nullptr;
}

// Counts table entries, so one file loaded under two presets counts twice.
int LoadedSceneCount() {
    int n = 0;
    if (g_SceneCache.buckets)
        for (int b = 0; b < MODEL_SCENE_BUCKETS; ++b)
            for (sSceneEntry* e = g_SceneCache.buckets[b]; e; e = e->next)
                ++n;
    return n;
}
