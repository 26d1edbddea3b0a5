// The model handle over a CModelo loaded through the model manager.
//
// The handle owns at most one model: loading always releases first, then the
// manager makes the model, its level-of-detail sub-models come from the files
// named by the LOD template, and the module groups switch off the modules that
// lose their roll. Every index is checked here because scripts hand them in.
#include "Engine3d/Engine/ModeloHandle.h"

#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/Objeto3D.h"
#include "Engine3d/Engine/animacion/Animacion.h"
#include "Engine3d/Engine/animacion/AnimPlayer.h"
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/ModelFXSet.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/TextureFrameAnim.h"
#include "Engine3d/Util/Arch_dat/ArchDat.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "Engine3d/Util/Cadenas/PathText.h"
#include "Global/Math/Random.h"
#include "Global/Name.h"
#include "Global/TextHelpers.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Log lines print names with %s, so a null name becomes an empty text first.
const char* NameOf(const char* s) {
    return s ? s : "";
}

// The ini belongs to the scene. Null comes back for a missing model, a missing scene or a scene
// without an ini, so one test by the caller covers all three.
CIniFile* SceneIni(const CModelo* m) {
    return m && m->scene ? m->scene->properties : nullptr;
}

// The hook is optional: when none is set, loading counts as outside the preload phase.
bool PreloadPhase() {
    return GetModelHandleHooks().preloadPhase && GetModelHandleHooks().preloadPhase();
}

// Parses "group,low,high"; false unless all three fields are there.
bool ParseModuleRange(const char* text, int* group, int* low, int* high) {
    // The blank before each comma in the format also matches no blank, so "2,0,50" and "2 , 0 ,
    // 50" both give 2, 0, 50. A short text may fill some of the outputs before the answer is
    // false, so use them only on true.
    return text && std::sscanf(text, "%d ,%d ,%d", group, low, high) == 3;
}

} // namespace

// The static is made on the first call, so the hooks can be set from anywhere without depending on
// start-up order. Every caller gets the same object by reference.
ModelHandleHooks& GetModelHandleHooks() {
    static ModelHandleHooks hooks;
    return hooks;
}

// The gate for node indices that come from outside. An empty handle answers null silently, since
// holding no model is a normal state; only a bad index on a real model is logged, with op naming
// the calling operation.
CNodoR* CModeloHandle::CheckedEntry(int node, const char* op) const {
    if (!m_model)
        return nullptr;
    if (node < 0 || node >= m_model->nodeCount) {
        DebugPrintf("ERROR: %s: node %d out of range in model '%s'\n", op, node, NameOf(m_model->name.c_str()));
        return nullptr;
    }
    return m_model->GetEntry(node);
}

// Also refuses an index whose slot in the list is empty, so a caller that got true may read
// animations[animation] without another test.
bool CModeloHandle::CheckedAnimation(int animation, const char* op) const {
    if (!m_model)
        return false;
    if (animation < 0 || animation >= m_model->animCount || !m_model->animations[animation]) {
        DebugPrintf("ERROR: %s: animation %d out of range in model '%s'\n", op, animation,
                    NameOf(m_model->name.c_str()));
        return false;
    }
    return true;
}

// True means both that the model is there and that channels[channel] exists, so callers use
// m_model directly afterwards.
bool CModeloHandle::CheckedChannel(int channel, const char* op) const {
    if (!m_model)
        return false;
    if (channel < 0 || channel >= MAX_CHANNELS) {
        DebugPrintf("ERROR: %s: channel %d out of range in model '%s'\n", op, channel, NameOf(m_model->name.c_str()));
        return false;
    }
    return true;
}

// ---- Loading and release ----

bool CModeloHandle::LoadWithFlags(const char* name, const char* preset) {
    Unload();
    // An empty name is a plain unload: the handle stays empty and the call succeeds.
    if (!name || !*name)
        return true;
    m_name = name;
    // The name and state are recorded before the model is made, so they stand even when loading
    // fails. The handle then has no model but is marked as a placeholder.
    m_loaded = true;
    m_shown = true;
    ++ModelCounters().loads;
    if (!LoadModel(name, preset)) {
        m_placeholder = true;
        return false;
    }
    // From here the answer is that of the module groups, not of the load: a model whose ini has no
    // "ModuleGroups" section is loaded and still gives false.
    return ApplyModuleGroups();
}

// Makes the model, builds its node table, shows it and starts animation 0 on channel 0, then adds
// the level-of-detail sub-models and works out the distance unit. It fails only when the manager
// gives no model; a missing ini or sub-model does not stop it.
bool CModeloHandle::LoadModel(const char* name, const char* preset) {
    // The two values differ only in bit 0, which a private scene leaves out. The sub-models below
    // are made with bit 0 set and without the extra flags added here.
    uint32_t flags = m_privateScene ? 0x10036u : 0x10037u;
    if (m_writeTexCoords)
        flags |= MODEL_LOAD_WRITE_TC;
    if (PreloadPhase())
        flags |= MODEL_LOAD_PERSISTENT;
    m_model = CreateModel(name, flags, preset);
    if (!m_model)
        return false;
    m_model->BuildNodeTable();
    m_model->Show();
    if (m_model->animCount > 0)
        m_model->PlayAnimation(0, 0);

    ModelVisVars& vars = GetModelVisVars();
    int minLOD = vars.R_LoadModelLODMin;
    // Held to 1..10, because the value becomes both the first file number and the amount taken off
    // LOD_Num.
    minLOD = minLOD < 1 ? 1 : (minLOD > 10 ? 10 : minLOD);
    CIniFile* ini = SceneIni(m_model);
    if (ini) {
        // With LOD_Num 4 and a minimum of 2, k is 2 and three sub-models are loaded, from the
        // LOD2, LOD3 and LOD4 files. A missing key reads as 0, which makes k negative and loads
        // none.
        const int k = ini->GetInt("Model", "LOD_Num", 0) - minLOD;
        if (k >= 0) {
            // At most ten sub-models: LOD_Num 15 with a minimum of 1 gives k = 14, cut to 10.
            const int count = k + 1 < 10 ? k + 1 : 10;
            m_model->AllocLODs(count);
            for (int i = 0; i < count; ++i) {
                char templ[32], file[PATH_TEXT_SIZE];
                std::snprintf(templ, sizeof(templ), "&U&D&N.LOD%d&E", i + minLOD);
                ExpandFileNameTemplate(file, name, templ, int(sizeof(file)));
                CModelo* sub = CreateSubModel(file, m_model, 0x10037u, preset);
                // The slot is set even when the file gave no model, so slot i keeps matching file
                // number i + minLOD.
                m_model->SetLOD(i, sub);
                if (sub) {
                    sub->BuildNodeTable();
                    // A sub-model starts hidden; only the main model was shown above.
                    sub->Hide();
                }
            }
        }
    }
    char group[32] = "";
    // ReadString gives 0 when the key was read. The group "Default" and a missing group both scale
    // the unit by R_CoefMLODDefault; any other group name leaves it alone here. A missing group is
    // logged only when the model has sub-models.
    if (ini && ini->ReadString("Model", "LOD_Group", group, int(sizeof(group))) == 0) {
        if (!strcasecmp(group, "Default"))
            m_model->lodUnit *= vars.R_CoefMLODDefault;
    } else {
        if (m_model->lodCount > 0)
            DebugPrintf("Model without LOD group: %s\n", NameOf(m_model->name.c_str()));
        m_model->lodUnit *= vars.R_CoefMLODDefault;
    }
    if (ini) {
        // Multiplies on top of the group's factor: a unit of 1 with a coefficient of 0.5 and
        // LOD_Mult 3 ends at 1.5.
        m_model->lodUnit *= ini->GetFloat("Model", "LOD_Mult", 1.0f);
        // The frame rate that frame numbers are counted in, used by FrameToAnimationTime; 0 means
        // they need no conversion.
        m_animBaseRate = ini->GetFloat("Model", "AnimBaseFPS", 0.0f);
    }
    return true;
}

// A full release also gives up the animation scenes and the sub-models, and does so while the
// model still lists them. The :: picks the manager's function, not this method.
void CModeloHandle::ReleaseModel(bool full) {
    ReleaseCollision();
    // The cloth belongs to its node, which goes with the scene.
    m_cloth = nullptr;
    m_rootOrigin = sRootOrigin();
    if (m_model && full) {
        DebugPrintf("Release model: %s\n", NameOf(m_model->name.c_str()));
        for (int i = 0; i < m_model->animCount; ++i)
            if (m_model->animations[i] && m_model->animations[i]->scene)
                ReleaseScene(m_model->animations[i]->scene, true);
        for (int i = 0; i < m_model->lodCount; ++i)
            ::ReleaseModel(&m_model->lods[i], true);
        ::ReleaseModel(&m_model, true);
    }
    // The manager takes the pointer's address, so m_model is tested again: the plain release runs
    // for a call that was not full, or if the pointer is still set.
    if (m_model)
        ::ReleaseModel(&m_model, false);
    m_model = nullptr;
    // Needed before the next load: LoadModel sets the rate only when the new model has an ini, and
    // would otherwise keep the old model's value.
    m_animBaseRate = 0.0f;
    m_owner = nullptr;
}

// ---- Placement and switches ----

void CModeloHandle::PlaceModelPosition(const V3D& position) {
    // Writes straight to the model, so a model must be loaded when this is called. The same holds
    // for PlaceModelRotation.
    m_model->position = position;
}

void CModeloHandle::PlaceModelRotation(const V3D& angles) {
    m_model->rotation = angles;
}

// The extra rotation is kept in the model alone: without a model the value is dropped, and the
// handle has no copy to give a later one. It turns local steps and root motion before the handle's
// own rotation is applied.
void CModeloHandle::SetExtraRotation(const V3D& angles) {
    if (m_model)
        m_model->extraRotation = angles;
}

// Moves along the model's own z axis. The step is turned by the extra rotation first and by the
// handle's rotation second; swapping the two gives another direction as soon as both are set.
// Without a model the extra rotation counts as zero.
void CModeloHandle::MoveLocalZ(float d) {
    const V3D extra = m_model ? m_model->extraRotation : V3D();
    const V3D step = CCamara::RotateByAngles(CCamara::RotateByAngles(V3D(0, 0, d), extra), m_rotation);
    SetPosition(m_position + step);
}

// Half the diagonal of the scene's bounding box: a box of 2 x 4 x 4 has a diagonal of 6 and gives
// 3. The instance's scale is not applied, and this is not the model's own boundRadius.
float CModeloHandle::GetBoundRadius() const {
    if (!m_model || !m_model->scene)
        return 0.0f;
    const V3D d = m_model->scene->bounds.max - m_model->scene->bounds.min;
    return 0.5f * std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

void CModeloHandle::SetSortParams(float bias, float multiplier) {
    if (m_model) {
        m_model->sortBias = bias;
        m_model->sortMult = multiplier;
    }
}

// Read from the ini at each call, not cached; 1 when the model, the ini or the key is missing.
float CModeloHandle::GetMeshScale() const {
    CIniFile* ini = SceneIni(m_model);
    return ini ? ini->GetFloat("Model", "MeshScale", 1.0f) : 1.0f;
}

void CModeloHandle::Show() {
    // The handle keeps its own copy so that IsShown can still answer while no model is loaded.
    m_shown = true;
    if (m_model)
        m_model->Show();
}

void CModeloHandle::Hide() {
    m_shown = false;
    if (m_model)
        m_model->Hide();
}

bool CModeloHandle::IsShown() const {
    // A loaded model's own state wins over the handle's copy, because it can be switched without
    // going through this handle.
    return m_model ? m_model->visible : m_shown;
}

bool CModeloHandle::WasRendered() const {
    // Bit 0 of the model's last test result. It tells about the last test made, not about whether
    // the model would be seen now.
    return m_model && (m_model->lastTest & 1) != 0;
}

void CModeloHandle::SetSkyShadows(bool on) {
    // The handle's copy is written even without a model; SetAO below works the same way, while
    // SetExtraFloat reaches only a loaded model.
    m_skyShadows = on;
    if (m_model)
        m_model->skyShadows = on;
}

void CModeloHandle::SetAO(float value) {
    m_ao = value;
    if (m_model)
        m_model->ambientOcclusion = value;
}

void CModeloHandle::SetExtraFloat(float v) {
    if (m_model)
        m_model->extraFloat = v;
}

void CModeloHandle::SetLightSlotExcluded(int slot, bool on) {
    // Slots count from 1 and map to bits 0..31: slot 3 is mask 0x4 and slot 32 is 0x80000000.
    // Anything else is refused, since the shift below would leave the 32-bit range.
    if (slot <= 0 || slot > 32)
        return;
    // The handle's own record is kept along with the model's mask, because it is what the two
    // readers below use when there is no model.
    SetNeverVisibleSlot(slot, on);
    if (m_model) {
        const uint32_t bit = 1u << (slot - 1);
        m_model->lightSlotMask = on ? (m_model->lightSlotMask | bit) : (m_model->lightSlotMask & ~bit);
    }
}

bool CModeloHandle::IsLightSlotExcluded(int slot) const {
    if (slot <= 0 || slot > 32)
        return false;
    if (m_model)
        return (m_model->lightSlotMask >> (slot - 1)) & 1u;
    return IsNeverVisibleSlot(slot);
}

uint32_t CModeloHandle::GetLightSlotMask() const {
    return m_model ? m_model->lightSlotMask : m_neverVisible;
}

// ---- Nodes ----

int CModeloHandle::FindNodeWildcard(const char* pattern) const {
    int index = -1;
    // Matches with wildcards and without regard to case. The index is used only when a node was
    // found; otherwise the answer is −1.
    if (m_model && pattern && m_model->FindNode(pattern, &index, true, true))
        return index;
    return -1;
}

// Writes one total per node, for at most max nodes, but returns the full node count. A result
// above max tells the caller that its array was too short; counts may be null to ask only for the
// number.
int CModeloHandle::GetMeshVertexCounts(int* counts, int max) const {
    if (!m_model)
        return 0;
    // Counted as the particle code numbers vertices: shadow-only parts take no part.
    const uint32_t shadowOnly = 0x4000;
    for (int i = 0; i < m_model->nodeCount && i < max; ++i) {
        int total = 0;
        CNodo3D* node = m_model->nodeTable[i].node;
        // Nodes that are not device meshes, or are hidden or not rendered, keep a total of 0, so
        // the array stays aligned with the node indices. A mesh is a chain of pieces and their
        // vertices are added up.
        if (node && node->GetObjectType() == OBJ3D_MALLAD3D && !(node->flags & (NODO_HIDDEN | NODO_NO_RENDER)))
            for (const CMallaD3D* m = static_cast<const CMallaD3D*>(node->object); m; m = m->next)
                if (!m->material || !(m->material->flags & shadowOnly))
                    total += m->vertices.count;
        if (counts)
            counts[i] = total;
    }
    return m_model->nodeCount;
}

bool CModeloHandle::GetNodeAnimMatrix(M4D* out, int node, bool sample, int channel, V3D* scaleOut, bool withFraction,
                                     uint8_t* byteOut) {
    // On a bad node or channel the outputs are left untouched, so the caller must look at the
    // result before using the matrix.
    if (!CheckedEntry(node, "GetNodeAnimMatrix") || !CheckedChannel(channel, "GetNodeAnimMatrix"))
        return false;
    m_model->GetNodeAnimMatrix(out, node, sample, channel, scaleOut, nullptr, withFraction, byteOut);
    return true;
}

// Where the node stands in the bind pose: the translation of its bind matrix plus the scene's root
// offset. With a root offset of (0, 1, 0) and a bind translation of (0, 2, 3) the result is (0, 3,
// 3).
bool CModeloHandle::GetNodeReferenceOffset(V3D* out, int node, V3D* rootOffsetOut, M4D* bindInverseOut) const {
    CNodoR* e = CheckedEntry(node, "GetNodeReferenceOffset");
    if (!e || !e->node)
        return false;
    M4D rest;
    // The node stores only the inverse bind matrix. If that cannot be inverted, identity takes its
    // place and the result is the root offset alone.
    if (!M4DInverseAffine(&rest, e->node->bindInverse))
        rest.SetIdentity();
    const V3D root = m_model->scene ? m_model->scene->rootOffset : V3D();
    *out = root + rest.GetTranslation();
    if (rootOffsetOut)
        *rootOffsetOut = root;
    if (bindInverseOut)
        *bindInverseOut = e->node->bindInverse;
    return true;
}

void CModeloHandle::InvalidateNodeCache() {
    if (!m_model)
        return;
    // Sets each entry's cache stamp to −1, so that a matrix computed earlier is not taken for the
    // current frame's.
    for (int i = 0; i < m_model->nodeCount; ++i)
        m_model->GetEntry(i)->lastSetFrame = -1;
}

// Lists the nodes with flag 0x1000 in rising index order. A null out only counts, so a caller can
// ask for the size first; otherwise the array must have room for every match.
int CModeloHandle::GetCollideNodeIndices(int* out) const {
    if (!m_model)
        return 0;
    int count = 0;
    for (int i = 0; i < m_model->nodeCount; ++i) {
        CNodoR* e = m_model->GetEntry(i);
        if (e->node && (e->node->flags & 0x1000)) {
            if (out)
                out[count] = i;
            ++count;
        }
    }
    return count;
}

bool CModeloHandle::SetNodeModifier(int node, int kind, const V3D& v) {
    CNodoR* e = CheckedEntry(node, "SetNodeModifier");
    if (!e)
        return false;
    // Handle kind -> entry modifier kind, and which vector the value goes to.
    static const struct {
        uint32_t kind;
        // −1: the kind carries no value and v is ignored.
        int vector;
    } kMap[7] = {{0, -1}, {1, 0}, {1, 1}, {4, 0}, {2, 1}, {5, 0}, {3, 1}};
    // Checked before the table is read, as the kind is used directly as its index.
    if (kind < 0 || kind > 6) {
        DebugPrintf("ERROR: SetNodeModifier: kind %d in model '%s'\n", kind, NameOf(m_model->name.c_str()));
        return false;
    }
    // Handle kinds 1 and 2 both become entry kind 1 and differ only in which of the two rotations
    // gets the value; 3 and 5 become kinds 4 and 5 and use the first. Kind 0 passes entry kind 0
    // and stops after this step.
    sNodeModifier* m = e->SetModifierKind(kMap[kind].kind);
    // The node's matrices change with it: a still model's pose is made again.
    m_model->pose.dirty = 1;
    if (!m || kMap[kind].vector < 0)
        return true;
    // Both rotations are written, the unused one with zero. Going from kind 1 to kind 2 keeps the
    // same entry kind, so the first rotation would otherwise still hold the old angles.
    for (int i = 0; i < 2; ++i) {
        const V3D a = i == kMap[kind].vector ? v : V3D();
        m->rotations[i].SetAngles(a.x, a.y, a.z);
    }
    return true;
}

// The default comes back for every missing link: no model, a bad index, an entry without a node, a
// node without an ini. Only the bad index is logged. The three readers below follow the same rule.
int CModeloHandle::GetNodeIniInt(int node, const char* section, const char* key, int def) const {
    CNodoR* e = CheckedEntry(node, "GetNodeIniInt");
    return e && e->node && e->node->properties ? e->node->properties->GetInt(section, key, def) : def;
}

float CModeloHandle::GetNodeIniFloat(int node, const char* section, const char* key, float def) const {
    CNodoR* e = CheckedEntry(node, "GetNodeIniFloat");
    return e && e->node && e->node->properties ? e->node->properties->GetFloat(section, key, def) : def;
}

uint32_t CModeloHandle::GetNodeIniRGBA(int node, const char* section, const char* key, uint32_t def) const {
    CNodoR* e = CheckedEntry(node, "GetNodeIniRGBA");
    return e && e->node && e->node->properties ? e->node->properties->GetRGBA(section, key, def) : def;
}

V3D CModeloHandle::GetNodeIniV3D(int node, const char* section, const char* key, const V3D& def) const {
    CNodoR* e = CheckedEntry(node, "GetNodeIniV3D");
    return e && e->node && e->node->properties ? e->node->properties->GetV3D(section, key, def) : def;
}

// Takes a reference on the node, not on the entry: the entry belongs to the model's table and goes
// with it. An entry without a node is still returned, with no reference taken, so the caller must
// check e->node before giving one back.
CNodoR* CModeloHandle::AddNodeReference(int node) {
    CNodoR* e = CheckedEntry(node, "AddNodeReference");
    if (e && e->node)
        e->node->AddRef();
    return e;
}

// ---- Animations ----

bool CModeloHandle::SetAnimationFPS(int animation, float fps) {
    if (!CheckedAnimation(animation, "SetAnimationFPS"))
        return false;
    // Any rate is accepted, even 0. The conversions between frames and time refuse a rate that is
    // not above 0.
    m_model->animations[animation]->player.frameRate = fps;
    return true;
}

bool CModeloHandle::SetAnimationSpeed(int animation, float speed) {
    if (!CheckedAnimation(animation, "SetAnimationSpeed"))
        return false;
    m_model->animations[animation]->player.speed = speed;
    return true;
}

bool CModeloHandle::SetAnimationLoop(int animation, bool on) {
    if (!CheckedAnimation(animation, "SetAnimationLoop"))
        return false;
    // The player stores the opposite sense, so the switch is turned round here.
    m_model->animations[animation]->player.noLoop = on ? 0 : 1;
    return true;
}

bool CModeloHandle::SetAnimationBlendTime(int animation, float t) {
    if (!CheckedAnimation(animation, "SetAnimationBlendTime"))
        return false;
    // Times under 0.01, negative ones included, become exactly 0: 0.005 gives 0 and 0.25 stays.
    m_model->animations[animation]->player.blendTime = t < 0.01f ? 0.0f : t;
    return true;
}

// Turns a frame number into a time from the animation's start, held inside its length. At rate 30,
// first frame 10 and 31 frames, frame 25 is 15 frames in and gives 0.5; frame 50 is 40 in, is cut
// to 30, gives 1.0 and answers false.
bool CModeloHandle::FrameToAnimationTime(int animation, float frame, float* out) const {
    if (!CheckedAnimation(animation, "FrameToAnimationTime"))
        return false;
    const CAnimPlayer& p = m_model->animations[animation]->player;
    const float r = p.frameRate;
    // Written as a negated test so that a NaN rate is refused too. It must come before the
    // division by r.
    if (!(r > 0.0f)) {
        DebugPrintf("ERROR: FrameToAnimationTime: frame rate %g in model '%s'\n", double(r),
                    NameOf(m_model->name.c_str()));
        return false;
    }
    const float b = m_animBaseRate;
    const float last = float(p.frameCount - 1);
    float d;
    bool inside = true;
    // With a base rate the frame number is first rescaled to the player's rate: base 15 and rate
    // 30 turn frame 20 into 40, and 40 − 10 = 30 frames in gives 1.0. On this path the result is
    // still clamped but the answer stays true.
    if (b != 0.0f && r != b) {
        d = frame * (r / b) - float(p.firstFrame);
    } else {
        d = frame - float(p.firstFrame);
        inside = d >= 0.0f && d <= last;
    }
    const float c = d < 0.0f ? 0.0f : (d > last ? last : d);
    *out = c / r;
    return inside;
}

bool CModeloHandle::AnimationHasNode(int animation, int node) const {
    CNodoR* e = CheckedEntry(node, "AnimationHasNode");
    if (!e || !e->node || !CheckedAnimation(animation, "AnimationHasNode"))
        return false;
    CEscena* s = m_model->animations[animation]->scene;
    // The track is looked up by the node's id, not by its index in the model's table. An instance
    // without a scene or without animation data counts as not having the node.
    return s && s->animation && s->animation->GetNodeTrack(e->node->id) != nullptr;
}

void CModeloHandle::StopAnimation(int channel) {
    // Index −1 tells PlayAnimation to play nothing on the channel.
    if (CheckedChannel(channel, "StopAnimation"))
        m_model->PlayAnimation(-1, channel);
}

void CModeloHandle::StopAllAnimations() {
    // The handle's own channel records are reset even when no model is loaded.
    for (int& c : m_channels)
        c = -1;
    if (m_model)
        for (int c = 0; c < MAX_CHANNELS; ++c)
            m_model->PlayAnimation(-1, c);
}

void CModeloHandle::UpdateAnimation(float step) {
    // The handle's clock runs on without a model. Only this overload advances it; the one with
    // root motion does not.
    m_animationTime += step;
    if (m_model)
        UpdateAnimation(step, nullptr, nullptr, false);
}

void CModeloHandle::UpdateAnimation(float dt, V3D* rootMotion, int* loops, bool vertical) {
    if (!m_model)
        return;
    // Only channel 0 reports root motion, so the layered channels cannot add to it. When given,
    // loops must hold MAX_CHANNELS values. With no model the call has already returned and neither
    // output was written.
    for (int c = 0; c < MAX_CHANNELS; ++c)
        UpdateAnimationChannel(c, dt, c == 0 ? rootMotion : nullptr, loops ? &loops[c] : nullptr, vertical);
}

// Advances one channel: first the blend, then the weight, then the current player and the one
// being blended out. The result is what the outgoing player's update returned, so it is false when
// no blend is running.
bool CModeloHandle::UpdateAnimationChannel(int c, float dt, V3D* rootMotion, int* loops, bool vertical) {
    if (!CheckedChannel(c, "UpdateAnimationChannel"))
        return false;
    // Comes first because it works on the channel's blend, and ch.previous is read further down to
    // decide whether the old animation still has to advance.
    m_model->UpdateChannelBlend(c, dt);
    sAnimChannel& ch = m_model->channels[c];
    // The weight moves towards its target by rate times dt: a rate of 2 with dt 0.1 passes a step
    // of 0.2.
    if (ch.weight != ch.targetWeight)
        ApproachValue(&ch.weight, ch.targetWeight, dt * ch.weightRate);
    bool result = false;
    if (ch.current) {
        CAnimPlayer& p = ch.current->player;
        p.Update(dt, vertical);
        if (rootMotion) {
            // The player gives its motion without the instance's extra rotation, so it is turned
            // here to follow the way the model faces. Zero angles skip the work.
            const V3D e = m_model->extraRotation;
            *rootMotion = (e.x == 0 && e.y == 0 && e.z == 0) ? p.rootMotion : CCamara::RotateByAngles(p.rootMotion, e);
        }
        if (loops)
            *loops = p.loops;
        // The outgoing animation keeps moving during the blend instead of freezing. It uses its
        // own vertical motion setting, not the caller's.
        if (ch.previous)
            result = ch.previous->player.Update(dt, ch.previous->player.verticalMotion != 0);
    } else {
        // With nothing playing the outputs are cleared, so a caller that adds them up does not
        // apply an old frame's motion again.
        if (rootMotion)
            *rootMotion = V3D();
        if (loops)
            *loops = 0;
    }
    return result;
}

bool CModeloHandle::GetChannelTime(int c, float* out) const {
    if (!CheckedChannel(c, "GetChannelTime") || !m_model->channels[c].current)
        return false;
    const CAnimPlayer& p = m_model->channels[c].current->player;
    if (!(p.frameRate > 0.0f))
        return false;
    // The player counts in frames from the scene's numbering: time 25 with first frame 10 at rate
    // 30 is 0.5. A time before the first frame reads as 0.
    const float d = p.time - float(p.firstFrame);
    *out = (d > 0.0f ? d : 0.0f) / p.frameRate;
    return true;
}

void CModeloHandle::SetChannelTime(int c, float t, bool vertical) {
    if (!CheckedChannel(c, "SetChannelTime") || !m_model->channels[c].current)
        return;
    CAnimPlayer& p = m_model->channels[c].current->player;
    // The reverse of GetChannelTime: 0.5 at rate 30 with first frame 10 sets frame 25.
    p.SetTime(p.frameRate * t + float(p.firstFrame));
    // A step of zero refreshes the player at the new time without moving it on.
    p.Update(0.0f, vertical);
}

bool CModeloHandle::GetChannelRootPosition(int c, V3D* out, bool relative) {
    if (!CheckedChannel(c, "GetChannelRootPosition") || !m_model->channels[c].current)
        return false;
    CAnimPlayer& p = m_model->channels[c].current->player;
    V4D rotation;
    // Samples at the player's current time. The pose comes with a rotation, which is not passed
    // on.
    return p.SampleRootPose(p.time, out, &rotation, relative);
}

bool CModeloHandle::GetChannelInfo(int c, int* kind, int* index) const {
    if (!CheckedChannel(c, "GetChannelInfo") || !m_model->channels[c].current)
        return false;
    sAnimInstance* cur = m_model->channels[c].current;
    // Reports 4 for a stopped player and 1 for any other state; the other values are not used
    // here.
    if (kind)
        *kind = cur->player.state == CAnimPlayer::STOPPED ? 4 : 1;
    // Stays −1 when the current instance is not in the model's list.
    if (index) {
        *index = -1;
        for (int i = 0; i < m_model->animCount; ++i)
            if (m_model->animations[i] == cur)
                *index = i;
    }
    return true;
}

bool CModeloHandle::IsChannelDone(int c) const {
    // No model, a bad channel and an empty channel all count as done, so code that waits for the
    // end does not wait forever.
    if (!CheckedChannel(c, "IsChannelDone"))
        return true;
    const sAnimInstance* cur = m_model->channels[c].current;
    return !cur || cur->player.state == CAnimPlayer::STOPPED;
}

bool CModeloHandle::IsChannelBlending(int c) const {
    // A channel holds a previous animation only while it is being blended out.
    return CheckedChannel(c, "IsChannelBlending") && m_model->channels[c].previous != nullptr;
}

bool CModeloHandle::SetChannelWeight(int c, float target, float rate) {
    if (!CheckedChannel(c, "SetChannelWeight"))
        return false;
    sAnimChannel& ch = m_model->channels[c];
    ch.targetWeight = target;
    ch.weightRate = rate;
    // UpdateAnimationChannel moves the weight by rate times dt, so a rate of 0 would never reach
    // the target. Such a rate sets the weight at once.
    if (rate <= 0.0f)
        ch.weight = target;
    return true;
}

bool CModeloHandle::GetChannelWeight(int c, float* out) const {
    if (!CheckedChannel(c, "GetChannelWeight"))
        return false;
    *out = m_model->channels[c].weight;
    return true;
}

void CModeloHandle::SetChannel0Paused(bool on) {
    if (m_model)
        m_model->SetChannel0Paused(on);
}

bool CModeloHandle::IsChannel0Paused() const {
    return m_model && m_model->channel0Paused;
}

bool CModeloHandle::RunMorphCommand(const char* text) {
    int channel = 0;
    char tag[32] = "";
    // Both fields must be there. "Morph,1,ab" gives channel 1 and tag "ab"; the tag runs to the
    // end of the line, blanks and commas included, and is cut at 31 characters to fit its buffer.
    if (!m_model || !text || std::sscanf(text, "Morph,%d,%31[^\n]", &channel, tag) != 2)
        return false;
    if (!CheckedChannel(channel, "RunMorphCommand"))
        return false;
    return m_model->SetMorphKey(channel, tag);
}

// ---- Skinning ----

void CModeloHandle::AllocSkinMatrices(int count) {
    if (m_model)
        m_model->AllocSkinMatrices(count);
}

int CModeloHandle::AddSkinNode(const char* name) {
    return m_model ? m_model->AddSkinNode(name) : -1;
}

bool CModeloHandle::SetSkinIndex(int slot) {
    if (!m_model)
        return false;
    // Tested against the slots in use, not the number allocated: AddSkinNode must have filled the
    // slot, or there is no entry to mark.
    if (slot < 0 || slot >= m_model->skinUsed || !m_model->skinEntries[slot]) {
        DebugPrintf("ERROR: SetSkinIndex: skin slot %d out of range in model '%s'\n", slot,
                    NameOf(m_model->name.c_str()));
        return false;
    }
    m_model->skinEntries[slot]->hasSkinSlot = 1;
    m_model->skinEntries[slot]->skinSlot = uint8_t(slot);
    return true;
}

void CModeloHandle::UpdateSkinMatrices() {
    if (m_model)
        m_model->UpdateSkinMatrices();
}

void CModeloHandle::FreeSkinMatrices() {
    if (!m_model)
        return;
    // The marks are taken off while the slot list can still be walked; AllocSkinMatrices(0) comes
    // after, or the entries would keep pointing at slots that are gone.
    for (int i = 0; i < m_model->skinUsed; ++i)
        if (m_model->skinEntries && m_model->skinEntries[i])
            m_model->skinEntries[i]->hasSkinSlot = 0;
    m_model->AllocSkinMatrices(0);
}

// ---- Model effects ----

// The kind's record to write when enabling, else null (a disabled kind keeps its values).
template <class T> T* CModeloHandle::SetModelEffect(int kind, bool on) {
    // The cast below is unchecked, so T must be the record type that belongs to the kind.
    if (!m_model)
        return nullptr;
    CModelFX* fx = m_model->SetModelFXEnabled(kind, on);
    return fx && on ? static_cast<T*>(fx) : nullptr;
}

namespace {
// Asks whether the model has the kind at all, enabled or not. The setters below return this, so
// switching an effect off on a model that has it still answers true.
bool HasKind(CModelo* model, int kind) {
    return model && model->FindModelFX(kind, false) != nullptr;
}
} // namespace

bool CModeloHandle::SetDisolve(bool on, float amount) {
    // The record is non-null only when switching on, so the amount given together with off is
    // ignored. The setters that follow share this shape.
    if (auto* fx = SetModelEffect<CModelFXDisolve>(MODELFX_DISOLVE, on))
        fx->Amount = amount;
    return HasKind(m_model, MODELFX_DISOLVE);
}
bool CModeloHandle::SetDualMap(bool on, float amount, CMaterial* material, float value1, float value2,
                               int32_t value3) {
    if (auto* fx = SetModelEffect<CModelFXDualMap>(MODELFX_DUALMAP, on)) {
        fx->Amount = amount;
        fx->Material = material;
        fx->Value1 = value1;
        fx->Value2 = value2;
        fx->Value3 = value3;
    }
    return HasKind(m_model, MODELFX_DUALMAP);
}
bool CModeloHandle::SetAnimMat(bool on, float position) {
    if (auto* fx = SetModelEffect<CModelFXAnimMat>(MODELFX_ANIMMAT, on))
        fx->Position = position;
    return HasKind(m_model, MODELFX_ANIMMAT);
}
bool CModeloHandle::SetBlend(bool on, uint32_t argb) {
    if (auto* fx = SetModelEffect<CModelFXBlend>(MODELFX_BLEND, on))
        fx->Color = argb;
    return HasKind(m_model, MODELFX_BLEND);
}
bool CModeloHandle::SetBurn(bool on, float amount, uint32_t rgb) {
    if (auto* fx = SetModelEffect<CModelFXBurn>(MODELFX_BURN, on)) {
        fx->Amount = amount;
        fx->Color = rgb;
    }
    return HasKind(m_model, MODELFX_BURN);
}
bool CModeloHandle::SetGlowA(bool on, float amount, CMaterial* material) {
    if (auto* fx = SetModelEffect<CModelFXGlow>(MODELFX_GLOW_A, on)) {
        fx->Amount = amount;
        fx->Material = material;
    }
    return HasKind(m_model, MODELFX_GLOW_A);
}
bool CModeloHandle::SetGlowB(bool on, float amount, CMaterial* material) {
    // Uses the same record type as SetGlowA under another kind, so the two glows keep separate
    // values.
    if (auto* fx = SetModelEffect<CModelFXGlow>(MODELFX_GLOW_B, on)) {
        fx->Amount = amount;
        fx->Material = material;
    }
    return HasKind(m_model, MODELFX_GLOW_B);
}
bool CModeloHandle::SetSilhouette(bool on, uint32_t rgb, CMaterial* material) {
    if (auto* fx = SetModelEffect<CModelFXSilhouette>(MODELFX_SILHOUETTE, on)) {
        fx->Color = rgb;
        fx->Material = material;
    }
    return HasKind(m_model, MODELFX_SILHOUETTE);
}
bool CModeloHandle::SetPhantom(bool on, float amount, int32_t reserved, const float extrude[3]) {
    if (auto* fx = SetModelEffect<CModelFXPhantom>(MODELFX_PHANTOM, on)) {
        fx->Amount = amount;
        fx->Reserved = reserved;
        // A null extrude writes zeros, so a value from an earlier call does not remain.
        for (int i = 0; i < 3; ++i)
            fx->Extrude[i] = extrude ? extrude[i] : 0.0f;
    }
    return HasKind(m_model, MODELFX_PHANTOM);
}
bool CModeloHandle::SetSelected(bool on, uint32_t argb, float angle, CMaterial* material, const float params[4]) {
    if (auto* fx = SetModelEffect<CModelFXSelected>(MODELFX_SELECTED, on)) {
        fx->Color = argb;
        fx->Angle = angle;
        fx->Material = material;
        // Unlike SetPhantom's extrude, null parameters here leave the record's earlier values in
        // place.
        if (params)
            for (int i = 0; i < 4; ++i)
                fx->Params[i] = params[i];
    }
    return HasKind(m_model, MODELFX_SELECTED);
}
bool CModeloHandle::SetFocus(bool on) {
    // This effect has no values to set, so the record is not needed.
    SetModelEffect<CModelFXFocus>(MODELFX_FOCUS, on);
    return HasKind(m_model, MODELFX_FOCUS);
}

namespace {

// The device-mesh pieces of the model's nodes, in node-list order.
template <class F> void ForEachDeviceMesh(CModelo* m, F&& f) {
    // Hands over the first piece of each mesh node; the callback follows the next links itself and
    // returns false to end the walk. A null model runs no step.
    for (int i = 0; m && i < m->nodeCount; ++i) {
        CNodoR* e = m->GetEntry(i);
        if (!e->node || e->node->GetObjectType() != OBJ3D_MALLAD3D)
            continue;
        if (!f(static_cast<CMallaD3D*>(e->node->object)))
            return;
    }
}

} // namespace

// Freezes the first animated map on a material of this name, compared without case, at the given
// frame. The material is reached through the scene's nodes, so other models sharing that scene
// show the frame as well.
bool CModeloHandle::SetMaterialEffectFrame(const char* material, int frame) {
    if (!material)
        return false;
    bool found = false;
    ForEachDeviceMesh(m_model, [&](CMallaD3D* mesh) {
        for (CMallaD3D* p = mesh; p && !found; p = p->next) {
            CMaterial* mat = p->material;
            if (!mat || !mat->GetName() || strcasecmp(mat->GetName(), material) != 0)
                continue;
            for (CMapaMat* map : mat->maps) {
                if (map && map->animation) {
                    // Paused before the frame is set, so the animation does not run on from it.
                    map->animation->Pause();
                    map->animation->SetFrame(frame);
                    found = true;
                    // Leaves the loop over the maps; found then ends the loop over the pieces, and
                    // the false returned below ends the walk over the nodes. A matching material
                    // without an animated map lets the search go on.
                    break;
                }
            }
        }
        return !found;
    });
    return found;
}

bool CModeloHandle::HasActiveParam9() const {
    bool active = false;
    ForEachDeviceMesh(m_model, [&](CMallaD3D* mesh) {
        const CMaterialShader* params = mesh->material ? mesh->material->shaderData : nullptr;
        if (!params)
            return false;
        for (int i = 0; i < params->count && !active; ++i) {
            Render::CMatParam* p = params->params[i];
            if (p && p->GetType() == Render::MATPARAM_MAPAMAT &&
                static_cast<Render::CMatParamMapaMat*>(p)->map.path.c_str())
                active = true;
        }
        return !active;
    });
    return active;
}

// Returns the node count whether or not out is given, so a null out asks for the size. The array
// must hold that many values; nodes that are not meshes, or have either flag of 0x88, get 0.
int CModeloHandle::GetMeshPartCounts(int* out) const {
    if (!m_model)
        return 0;
    for (int i = 0; out && i < m_model->nodeCount; ++i) {
        CNodoR* e = m_model->GetEntry(i);
        out[i] = 0;
        if (e->node && e->node->GetObjectType() == OBJ3D_MALLAD3D && !(e->node->flags & 0x88) && e->node->object)
            out[i] = static_cast<CMallaD3D*>(e->node->object)->CountPieces();
    }
    return m_model->nodeCount;
}

void CModeloHandle::DrawNow(int) {
    if (!m_model)
        return;
    const bool alwaysVisible = m_model->alwaysVisible, dynamicLighting = m_model->dynamicLighting;
    if (!m_model->visible) {
        m_model->Show();
        m_model->Hide();
        m_model->lastTest = 0;
    }
    m_model->alwaysVisible = alwaysVisible;
    m_model->dynamicLighting = dynamicLighting;
}

void CModeloHandle::RenderPass(int pass) {
    // A hidden model is not drawn, even when asked for by name.
    if (!m_model || !m_model->visible)
        return;
    CRenderStateCache* c = g_pRenderStateCache;
    // Ends the open vertex batch before any state changes, so its vertices are not drawn with this
    // pass's states.
    EndVertexBatch();
    const uint32_t keptPass = GetCurrentRenderPass();
    CRenderPipeline* keptPipeline = GetRenderPipeline();
    const uint32_t states[] = {D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_ZFUNC, D3DRS_CULLMODE, D3DRS_ALPHABLENDENABLE};
    uint32_t kept[5] = {};
    if (c) {
        // The order of states[] fixes what each kept[] value means: 0 depth test, 1 depth write, 2
        // depth function, 3 culling, 4 blending. The restore at the end relies on the same order.
        for (int i = 0; i < 5; ++i)
            kept[i] = c->GetDeviceState(int(states[i]));
        c->SetZEnable(true);
        c->SetZWriteEnable(true);
        c->SetZFunc(D3DCMP_LESSEQUAL);
        c->SetCullMode(D3DCULL_NONE);
        c->SetAlphaBlendEnable(false);
    }
    SetRenderPipeline(&GetFixedPipeline());
    SetCurrentRenderPass(uint32_t(pass));
    // Asked for by name, outside the frame's visible list and the level's
    // sectors: it counts as seen, and its pose is taken and made ready here.
    // Without its own pose it would be drawn where the last model sharing
    // its scene was placed.
    const bool always = m_model->alwaysVisible;
    m_model->alwaysVisible = true;
    // The pose has to be captured before the visibility update, and both have to come before Draw.
    m_model->pose.Capture(m_model);
    m_model->UpdateVisibility();
    // Put back before drawing, since the flag was needed only for the visibility update.
    m_model->alwaysVisible = always;
    m_model->Draw();
    // Must run while this pass and pipeline are still set; draws left in the queue would otherwise
    // go out under the restored ones.
    FlushQueuedDraws();
    SetCurrentRenderPass(keptPass);
    SetRenderPipeline(keptPipeline);
    if (c) {
        c->SetZEnable(kept[0] != 0);
        c->SetZWriteEnable(kept[1] != 0);
        c->SetZFunc(kept[2]);
        c->SetCullMode(kept[3]);
        c->SetAlphaBlendEnable(kept[4] != 0);
    }
}

// The pointer leads into the model's own array and holds only until the skin matrices are
// allocated again or the model is released. Writing through it does not mark the pose as changed,
// which SetSkinMatrix does.
M4D* CModeloHandle::GetNodeMatrixPtr(int i) const {
    if (!CheckedSkinSlot(i, "GetNodeMatrixPtr"))
        return nullptr;
    return &m_model->skinMatrices[i];
}

M4D* CModeloHandle::GetSkinMatrix2Ptr(int i) const {
    if (!CheckedSkinSlot(i, "GetSkinMatrix2Ptr"))
        return nullptr;
    return &m_model->skinMatricesCopy[i];
}

bool CModeloHandle::SetSkinMatrix(int i, const M4D& m) {
    if (!CheckedSkinSlot(i, "SetSkinMatrix"))
        return false;
    m_model->skinMatrices[i] = m;
    m_model->pose.dirty = 1;
    return true;
}

bool CModeloHandle::CheckedSkinSlot(int i, const char* op) const {
    if (!m_model)
        return false;
    // Tested against the allocated slots, so a matrix may be read or set in a slot that has no
    // node yet; SetSkinIndex is stricter.
    if (i < 0 || i >= m_model->skinCount || !m_model->skinMatrices) {
        DebugPrintf("ERROR: %s: skin slot %d out of range in model '%s'\n", op, i, NameOf(m_model->name.c_str()));
        return false;
    }
    return true;
}

// ---- Module groups ----

bool CModeloHandle::ApplyModuleGroups() {
    CIniFile* ini = SceneIni(m_model);
    if (!ini)
        return true;
    char probe[64];
    bool hasSection = false;
    // The section is looked for by name, because GetInt's default cannot tell a missing section
    // from a count of 0.
    for (int i = 0; i < ini->GetEntryCount() && !hasSection; ++i)
        if (ini->GetSectionName(i, probe, int(sizeof(probe))) && !strcasecmp(probe, "ModuleGroups"))
            hasSection = true;
    if (!hasSection)
        return false;
    const int groups = ini->GetInt("ModuleGroups", "MaxGroupNumber", 0);
    bool result = false;
    // Groups are numbered from 1. One roll of 1..100 is made per group and shared by all its
    // modules, so ranges that do not overlap leave only one of them on.
    for (int g = 1; g <= groups; ++g)
        result = ApplyModuleGroup(g, Rand() % 100 + 1);
    return result;
}

bool CModeloHandle::ApplyModuleGroup(int group, int roll) {
    CIniFile* ini = SceneIni(m_model);
    // An ini can only come from a loaded model, so m_model needs no test of its own below.
    if (!ini)
        return false;
    bool visited = false;
    for (int i = 0; i < m_model->nodeCount; ++i) {
        CNodoR* e = m_model->GetEntry(i);
        if (!e->node || e->node->GetObjectType() != OBJ3D_MALLAD3D || !e->node->GetName())
            continue;
        char text[ARCHDAT_VALUE_SIZE];
        // The section maps node names to "group,low,high". The leading number is enough to pass
        // over nodes of other groups, and nodes without a line are left alone.
        if (!ArchDatGetValueText(ini->GetStore(), "ModuleGroups", e->node->GetName(), text) || std::atoi(text) != group)
            continue;
        visited = true;
        int g = 0, low = 0, high = 0;
        // A broken line ends the group at once; nodes handled before it keep the state they were
        // given.
        if (!ParseModuleRange(text, &g, &low, &high))
            return false;
        // The low bound is outside the range and the high one inside: with "1,0,50" and "1,50,100"
        // a roll of 50 keeps the first module and 51 the second. The flag is only ever set here,
        // so a second roll does not bring back a module switched off before.
        if (!(low < roll && roll <= high))
            e->flags |= CNodoR::FLAG_DISABLED;
    }
    return visited;
}

// Collects the preset names from the model's ini and returns how many were stored, never more than
// capacity. A file that does not load gives 0 and is still logged.
int ReadModelPresets(const char* file, CName* names, int capacity) {
    if (!file || !*file)
        return 0;
    char path[PATH_TEXT_SIZE];
    ExpandFileNameTemplate(path, file, "&U&D&N.ini", int(sizeof(path)));
    CIniFile ini;
    int count = 0;
    if (ini.Load(path, nullptr, true) == 0) {
        for (int i = 0; i < ini.GetEntryCount(); ++i) {
            char section[128];
            if (!ini.GetSectionName(i, section, int(sizeof(section))) || strncasecmp(section, "Preset:", 7) != 0)
                continue;
            // Names beyond the capacity are logged one by one and left out; a null array stores
            // none and gives 0.
            if (count >= capacity || !names) {
                DebugPrintf("WARN: Model Presets (%s): more than %d, '%s' left out\n", file, capacity, section + 7);
                continue;
            }
            // Skips the seven characters of the prefix: "Preset:Night" is stored as "Night".
            names[count++] = section + 7;
        }
    }
    DebugPrintf("Model Presets (%s): %d\n", file, count);
    return count;
}
