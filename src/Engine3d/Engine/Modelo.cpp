// Model instances: scene attachment, node table, matrices, animation
// channels, morph keys, lights, model effects and skinning (see Modelo.h).
#include "Engine3d/Engine/Modelo.h"

#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MatrixOps.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/TextOutput.h"
#include "Engine3d/Engine/animacion/Animacion.h"
#include "Engine3d/Render/ModelFXSet.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Engine3d/Util/Cadenas/PathText.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Quaternion.h"
#include "Global/Math/Random.h"
#include "Global/TextHelpers.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

// The static is built on first call. The console variables below take addresses of its members
// while globals are being initialised, so a plain global defined elsewhere could still be
// unconstructed at that point.
ModelBlendVars& GetModelBlendVars() {
    static ModelBlendVars vars;
    return vars;
}

namespace {
cIGvar R_SkipAnimInterp("R_SkipAnimInterp", &GetModelBlendVars().R_SkipAnimInterp, 0,
                        "Disable interpolation between animations (0/1)");
cFGvar R_AnimInterpMult("R_AnimInterpMult", &GetModelBlendVars().R_AnimInterpMult, 0,
                        "Multiplier of interpolation between animations");

const char* NameOr(const char* text) {
    return text ? text : "";
}

// Drops one count of a scene, deleting it with its last user.
void ReleaseSceneRef(CEscena* scene) {
    // Accepts null, so callers need not check whether a scene was ever attached.
    if (scene && scene->DecRef() <= 0)
        delete scene;
}

// Packs the first two characters, low byte first: "AB" gives 0x41 | 0x42 << 8 = 0x4241. A single
// character leaves the high byte 0, and null or empty text gives 0, which the morph key reader
// takes as "no tag".
uint16_t TagOf(const char* text) {
    if (!text || !text[0])
        return 0;
    return uint16_t(uint8_t(text[0]) | (uint8_t(text[1]) << 8));
}

bool HasObject(const CNodo3D* n) {
    return n->object != nullptr;
}
} // namespace

CModelo::CModelo() {
    nodeTable = nullptr;
    nodeCount = 0;
    pose.Reset();
}

// The model owns its detail levels, buffers, effect set and animations, plus one count on its
// scene. SetScene(nullptr) already frees the node table and the effect set and nulls both
// pointers, so the later calls for them find nothing to free.
CModelo::~CModelo() {
    for (int i = 0; i < lodCount; ++i)
        ReleaseModel(&lods[i], false);
    SetScene(nullptr);
    delete[] skinMatrices;
    delete[] skinMatricesCopy;
    delete[] skinEntries;
    delete[] skeleton;
    FreeNodeTable();
    delete modelFX;
    FreeAnimations();
    delete[] lods;
}

// The pointer leads into the node table and dies with it at the next BuildNodeTable or SetScene.
// An index outside the table gives null, which the matrix code relies on for nodes that have no
// entry.
CNodoR* CModelo::GetEntry(int index) {
    return index >= 0 && index < nodeCount ? &nodeTable[index] : nullptr;
}

void CModelo::FreeNodeTable() {
    delete[] nodeTable;
    nodeTable = nullptr;
    nodeCount = 0;
    // The skin entries point into the table just freed, so no slot may count as used. The matrix
    // buffers keep their size, but AddSkinNode has to be called again after a rebuild.
    skinUsed = 0;
}

// Each instance holds one count on its animation scene and owns its morph key array. Indices
// returned by AddAnimation are void after this.
void CModelo::FreeAnimations() {
    for (int i = 0; i < animCount; ++i) {
        sAnimInstance* a = animations[i];
        ReleaseSceneRef(a->scene);
        delete[] MorphKeysOf(a);
        delete a;
    }
    delete[] animations;
    animations = nullptr;
    animCount = animCapacity = 0;
    // The channels point at the instances just deleted, so they go back to their empty state here.
    for (sAnimChannel& c : channels)
        c = sAnimChannel();
}

// Attaches a scene, or detaches with null, and derives bounds, settings and content flags from it.
// It leaves the model without a node table: BuildNodeTable must follow before anything that looks
// up entries.
void CModelo::SetScene(CEscena* s) {
    pose.Reset();
    FreeNodeTable();
    // The new scene is counted before the old one is dropped. If both are the same scene and this
    // model is its last user, the other order would delete it while it is being attached.
    if (s)
        s->AddRef();
    ReleaseSceneRef(scene);
    delete modelFX;
    modelFX = nullptr;
    visibilityNode = nullptr;
    scene = s;
    if (!s)
        return;
    const BBox3D& b = s->visibleBounds;
    // A box with min above max on some axis is empty and gives radius 0. Otherwise the sphere
    // encloses the box: min (-1,-2,-2) and max (1,2,2) differ by (2,4,4), whose length is 6, so
    // the radius is 3.
    if (b.min.x <= b.max.x && b.min.y <= b.max.y && b.min.z <= b.max.z) {
        boundCentre = 0.5f * (b.min + b.max);
        boundRadius = 0.5f * (b.max - b.min).Length();
    } else {
        boundCentre = V3D();
        boundRadius = 0.0f;
    }
    // Set before the settings are read, because ReadSettings only ever clears it.
    skyShadows = true;
    if (s->properties)
        ReadSettings();
    // Tested after ReadSettings, since a BBoxRadius there can give a size to a model whose box is
    // empty.
    if (boundRadius == 0.0f) {
        DebugPrintf("INFO: Model with empty render BBox: %s [%s]\n", NameOr(name.c_str()), NameOr(s->GetName()));
        dynamicLighting = false;
        emptyBounds = true;
    }
    hasDrawableMesh = false;
    hasLights = false;
    hasNodeEffects = false;
    for (CNodo3D* n = s->first; n; n = n->next) {
        uint32_t t = n->GetObjectType();
        if ((t == OBJ3D_MALLATRI || t == OBJ3D_MALLAD3D) && !(n->flags & (0x88 | NODO_NO_CAST_SHADOWS)))
            hasDrawableMesh = true;
        if (t == OBJ3D_LUZ)
            hasLights = true;
        if (n->flags & NODO_EFFECT)
            hasNodeEffects = true;
    }
    // The comparison is case-sensitive and uses the model's name, so the name must be set before
    // the scene is attached.
    playerModel = name.c_str() && std::strcmp(name.c_str(), "Kestrel.M3D") == 0;
}

// Needs scene and scene->properties to be set. The first four switches change their field only
// when the key departs from its default; the plain assignments further down overwrite theirs even
// when the key is absent.
void CModelo::ReadSettings() {
    CIniFile* ini = scene->properties;
    if (ini->GetBool("Model", "StaticLighting", false))
        dynamicLighting = false;
    if (ini->GetBool("Model", "AlwaysVisible", false))
        alwaysVisible = true;
    if (!ini->GetBool("Model", "UsePortalVis", true))
        portalTest = false;
    if (!ini->GetBool("Model", "SkyShadows", true))
        skyShadows = false;
    // Zero means no override. Only the radius changes; the centre stays the one taken from the
    // box.
    float r = ini->GetFloat("Model", "BBoxRadius", 0.0f);
    if (r != 0.0f)
        boundRadius = r;
    sortBias = ini->GetFloat("Model", "SortZBias", 0.0f);
    sortMult = ini->GetFloat("Model", "SortZMult", 1.0f);
    stencilDist = ini->GetFloat("Model", "StencilDist", 4000.0f);
    fadeDist = ini->GetFloat("Model", "FadeDist", 0.0f);
    viewDist = ini->GetFloat("Model", "ViewDist", 0.0f);
    worldShadows = ini->GetBool("Model", "WorldShadows", false);
    reflection = ini->GetBool("Model", "Reflection", false);
    ambientOcclusion = ini->GetFloat("Model", "ModelAO", 0.0f);
    char text[260];
    if (ini->GetStringCopy("Model", "ModelGroup", text, sizeof(text), nullptr))
        modelGroup = strcasecmp(text, "CHARACTER") == 0 ? MODEL_GROUP_CHARACTER : MODEL_GROUP_NONE;
    // A character is tracked by its first bone in scene order. This comes before VSphereNode is
    // read, so that a node named there takes precedence.
    if (modelGroup == MODEL_GROUP_CHARACTER)
        for (CNodo3D* n = scene->first; n; n = n->next)
            if (n->flags & NODO_BONE) {
                visibilityNode = n;
                break;
            }
    // The default depends on the group, so ModelGroup has to be read first: characters shadow
    // themselves unless told otherwise, other models do not.
    selfShadow = ini->GetBool("Model", "SelfShadow", modelGroup == MODEL_GROUP_CHARACTER);
    if (ini->GetStringCopy("Model", "VSphereNode", text, sizeof(text), nullptr)) {
        // Searches the scene's own list, as the node table does not exist yet while SetScene runs.
        // A name that is not found leaves visibilityNode null, even if a bone was chosen above.
        visibilityNode = FindSceneNode(text);
        if (!visibilityNode)
            DebugPrintf("MODEL: VSphereNode not found: (%s) [%s]", text, NameOr(name.c_str()));
    }
    float v = ini->GetFloat("Model", "VSphereRadius", 0.0f);
    if (v != 0.0f)
        visibilityRadius = v;
    // The set is made only for a non-empty mask, so a null modelFX means that the model has no
    // effects, and the lookups below test for that.
    uint32_t fx = ReadModelFXMask(ini);
    if (fx) {
        modelFX = new CModelFXSet();
        modelFX->Init(fx);
    }
}

void CModelo::BuildNodeTable() {
    FreeNodeTable();
    if (!scene)
        return;
    for (CNodo3D* n = scene->first; n; n = n->next)
        if (n->GetObjectType() == OBJ3D_LUZ)
            DebugPrintf((static_cast<CLuz*>(n->object)->enableBits & 0x1) ? "INFO: Active light [%s] in model: %s\n"
                                                                          : "INFO: Inactive light [%s] in model: %s\n",
                        NameOr(n->GetName()), NameOr(name.c_str()));
    int count = scene->CountNodes();
    // At least one entry is allocated, so an empty scene still gets a valid array with nodeCount
    // 0.
    nodeTable = new CNodoR[count > 0 ? count : 1];
    nodeCount = count;
    int i = 0;
    int drawable = 0;
    // Two passes put the nodes in use first and the unused ones behind them, each group in scene
    // order. A scene of A, B (unused), C gives the table A, C, B, so a table index is not a
    // position in the scene list.
    for (int pass = 0; pass < 2; ++pass)
        for (CNodo3D* n = scene->first; n; n = n->next) {
            bool unused = (n->flags & NODO_UNUSED) != 0;
            if (unused != (pass == 1))
                continue;
            nodeTable[i].model = this;
            nodeTable[i].SetNode(n);
            ++i;
            if (!unused && !(n->flags & 0x88) && HasObject(n))
                ++drawable;
        }
    useDrawList = drawable <= MODEL_DRAW_LIST_MAX;
    pose.drawListCacheIndex = -1;
}

// Each step works on the matrix left by the one before, so the order is part of the result: pivot
// first, then scale, the extra rotation, the main rotation and last the position.
void CModelo::GetWorldMatrix(M4D* out) const {
    out->SetIdentity();
    out->Translate(pivot);
    out->Scale(scale);
    M4DFromEuler(out, extraRotation);
    M4DFromEuler(out, rotation);
    out->Translate(position);
}

void CModelo::CapturePose(CModelPose* p) {
    p->Reset();
    p->Capture(this);
}

// Walks from the root down to node n, combining each node with its parent's matrix, and reuses
// matrices stored in the entries when useCache is set. Without a given pose it captures the
// present one. An unknown node gives identity and no motion.
void CModelo::GetNodeMatrix(M4D* out, int n, V3D* motionOut, CModelPose* givenPose, bool useCache) {
    CNodoR* target = GetEntry(n);
    if (!target || !target->node) {
        out->SetIdentity();
        if (motionOut)
            *motionOut = V3D();
        return;
    }
    CModelPose temp;
    CModelPose* p = givenPose;
    if (!p) {
        CapturePose(&temp);
        p = &temp;
    }
    // The pose in force is remembered and put back at the end, so calls can nest, as the motion
    // part below does by calling this method again.
    CModelPose* outer = GetPublishedPose();
    PublishPose(p);
    const uint32_t frame = RenderFrameCounter();
    const bool unchanged = (p->changeFlags & POSE_UNCHANGED) != 0;
    // The track of a motion is in the parent's space; a root's parent is the model's placement.
    M4D parentOfTarget = p->baseMatrix;
    bool haveParent = !target->node->parent;
    // The target's stored matrix serves if it was stamped this frame, or if the node is in use and
    // the pose has not changed. This path skips the chain, so the parent's matrix is not known
    // afterwards and haveParent stays false for a node with a parent.
    if (useCache && (target->matrixFrame == frame || (!(target->node->flags & NODO_UNUSED) && unchanged))) {
        *out = target->world;
    } else {
        // Node chains are short: a buffer on the stack spares a heap block per call.
        size_t depth = 0;
        for (CNodo3D* k = target->node; k; k = k->parent)
            ++depth;
        CNodo3D* shortChain[64];
        std::vector<CNodo3D*> longChain;
        CNodo3D** chain = shortChain;
        if (depth > 64) {
            longChain.resize(depth);
            chain = longChain.data();
        }
        size_t at = 0;
        for (CNodo3D* k = target->node; k; k = k->parent)
            chain[at++] = k;
        M4D parentMatrix;
        M4D m;
        // The chain was filled from the target upwards, so it is read backwards. For depth 3 the
        // indices go 2, 1, 0: root, parent, target. At index 0 parentMatrix holds the direct
        // parent's matrix, which the motion needs.
        for (size_t c = depth; c-- > 0;) {
            CNodo3D* k = chain[c];
            if (c == 0 && k->parent) {
                parentOfTarget = parentMatrix;
                haveParent = true;
            }
            CNodoR* e = GetEntry(k->nodeIndex);
            if (!e || e->node != k) {
                // A node outside the table: evaluate it without an entry.
                m.SetIdentity();
                k->ComputeMatrix(nullptr, &m, parentMatrix);
            } else if (!useCache) {
                k->ComputeMatrix(e, &m, parentMatrix);
            } else if (e->matrixFrame == frame) {
                m = e->world;
            } else if (!(k->flags & NODO_UNUSED)) {
                if (unchanged)
                    m = e->world;
                else
                    k->ComputeMatrix(e, &m, parentMatrix);
            } else if (unchanged && frame - e->matrixFrame <= 1) {
                // The stamp is moved on so that the matrix can be carried from frame to frame.
                // Stamped 41 and asked for in frame 42, the difference is 1 and it is reused;
                // stamped 39, the difference is 3 and it is computed again.
                m = e->world;
                e->matrixFrame = frame;
            } else {
                k->ComputeMatrix(e, &m, parentMatrix);
                // Only unused nodes are stored and stamped here. A matrix computed for a node in
                // use is not written back by this method.
                e->world = m;
                e->matrixFrame = frame;
            }
            parentMatrix = m;
        }
        *out = m;
    }
    if (motionOut) {
        *motionOut = V3D();
        // The tangent is a direction, so it is transformed as a normal, without the parent's
        // translation. If the node has no such motion to sample, the zero vector set above stands.
        // The nested call passes null for the motion, so it goes only one level deep.
        V3D tangent;
        if (target->SampleSmoothPos(nullptr, &tangent, p)) {
            if (!haveParent)
                GetNodeMatrix(&parentOfTarget, target->node->parent->nodeIndex, nullptr, p, useCache);
            TransformNormal(motionOut, tangent, parentOfTarget);
        }
    }
    PublishPose(outer);
}

// Computes several nodes under one pose without reading the stored frame matrices. Ancestors
// shared by the requested nodes are computed once per call. The parameter hides the member of the
// same name.
void CModelo::GetNodeMatricesUncached(const int* nodes, int count, M4D* out, CModelPose* pose) {
    CModelPose* outer = GetPublishedPose();
    PublishPose(pose);
    // The matrices computed so far in this call, by node index (kept
    // between calls so that a step allocates nothing).
    thread_local std::vector<M4D> world;
    thread_local std::vector<uint8_t> done;
    world.resize(size_t(nodeCount > 0 ? nodeCount : 0));
    // Only the flags are cleared. The matrices may still hold values from an earlier call, even
    // one for another model, so an element of world counts only when its done flag is set.
    done.assign(world.size(), 0);
    for (int i = 0; i < count; ++i) {
        CNodoR* target = GetEntry(nodes[i]);
        if (!target || !target->node) {
            out[i].SetIdentity();
            continue;
        }
        CNodo3D* shortChain[64];
        std::vector<CNodo3D*> longChain;
        size_t depth = 0;
        for (CNodo3D* k = target->node; k; k = k->parent)
            ++depth;
        CNodo3D** chain = shortChain;
        if (depth > 64) {
            longChain.resize(depth);
            chain = longChain.data();
        }
        // the chain up to the nearest node already computed
        size_t at = 0;
        M4D parentMatrix, m;
        for (CNodo3D* k = target->node; k; k = k->parent) {
            CNodoR* e = GetEntry(k->nodeIndex);
            if (e && e->node == k && done[size_t(k->nodeIndex)]) {
                // Both matrices are set, because the target itself may already be done. The chain
                // is then empty, the loop below does not run, and m goes straight to the output.
                parentMatrix = m = world[size_t(k->nodeIndex)];
                break;
            }
            chain[at++] = k;
        }
        for (size_t c = at; c-- > 0;) {
            CNodo3D* k = chain[c];
            CNodoR* e = GetEntry(k->nodeIndex);
            const bool inTable = e && e->node == k;
            // As GetNodeMatrix: a node outside the table is evaluated from
            // identity without an entry; one inside starts from the matrix before.
            if (!inTable)
                m.SetIdentity();
            k->ComputeMatrix(inTable ? e : nullptr, &m, parentMatrix);
            if (inTable) {
                world[size_t(k->nodeIndex)] = m;
                done[size_t(k->nodeIndex)] = 1;
            }
            parentMatrix = m;
        }
        out[i] = m;
    }
    PublishPose(outer);
}

// Places the node's own position and rotation directly under the model's placement; parents are
// not applied. Without sampling, or without a track for the node, the scene's rest values are
// used. An unknown index gives the model's placement and leaves the other outputs untouched.
void CModelo::GetNodeAnimMatrix(M4D* out, int index, bool sample, int channel, V3D* scaleOut, float* fovOut,
                                bool withFraction, uint8_t* byteOut) {
    CNodoR* e = GetEntry(index);
    CNodo3D* n = e ? e->node : nullptr;
    if (!n) {
        GetWorldMatrix(out);
        return;
    }
    V3D p = n->position;
    V4D q = n->rotation;
    if (fovOut && n->GetObjectType() == OBJ3D_CAMARA)
        *fovOut = static_cast<CCamara*>(n->object)->fov;
    sAnimInstance* a = channel >= 0 && channel < 4 ? channels[channel].current : nullptr;
    CAnimacion* anim = a && a->scene ? a->scene->animation : nullptr;
    if (sample && anim) {
        float t = a->player.time;
        int frame = int(t);
        // At time 12.75 this gives frame 12 and fraction 0.75, or 0 when whole frames are asked
        // for. The visibility sample below uses the true fraction in both cases.
        float fraction = withFraction ? t - float(frame) : 0.0f;
        if (CAnimNodo* track = anim->GetNodeTrack(n->id)) {
            track->SamplePosRot(&p, &q, frame, fraction);
            if (fovOut)
                track->SampleFov(fovOut, frame, fraction);
            // The node's 8-bit animated value is its visibility channel.
            if (byteOut)
                track->SampleVisibility(byteOut, frame, t - float(frame));
        }
    }
    // The scale is handed out separately and is not part of the matrix.
    if (scaleOut)
        *scaleOut = n->scale;
    M4D local;
    QuatToMatrix(&local, q);
    MatrixTranslate(&local, p);
    M4D world;
    GetWorldMatrix(&world);
    MatrixMultiplyInto(out, local, world);
}

// Returns the first match in table order, so a node in use wins over an unused one of the same
// name. With wildcard set, text is the pattern. On failure index is left as it was.
CNodoR* CModelo::FindNode(const char* text, int* index, bool wildcard, bool ignoreCase) {
    if (!text)
        return nullptr;
    for (int i = 0; i < nodeCount; ++i) {
        CNodo3D* n = nodeTable[i].node;
        const char* nn = n ? n->GetName() : nullptr;
        if (!nn)
            continue;
        bool match = wildcard ? WildcardMatch(text, nn, ignoreCase)
                              : (ignoreCase ? strcasecmp(nn, text) == 0 : std::strcmp(nn, text) == 0);
        if (match) {
            if (index)
                *index = i;
            return &nodeTable[i];
        }
    }
    return nullptr;
}

// Unlike FindNode this needs no node table: it walks the scene list and compares names exactly,
// letter case included.
CNodo3D* CModelo::FindSceneNode(const char* text) {
    if (!scene || !scene->first || !text)
        return nullptr;
    for (CNodo3D* n = scene->first; n; n = n->next)
        if (n->GetName() && std::strcmp(n->GetName(), text) == 0)
            return n;
    return nullptr;
}

// Steps through the nodes of one type: pass null to start, then the node returned last. Type 0
// accepts every node.
CNodo3D* CModelo::NextNodeOfType(CNodo3D* after, uint32_t typeCode) {
    CNodo3D* n = after ? after->next : (scene ? scene->first : nullptr);
    for (; n; n = n->next)
        if (typeCode == 0 || n->GetObjectType() == typeCode)
            return n;
    return nullptr;
}

// Builds a plain loop over the frames. With 4 frames, key 3 shows frame 3 and leads to key 0, and
// key 5 shows frame 1 and leads to key 2. Lower equals upper, so there is one candidate for the
// next key; the last key leads to key 0.
void CModelo::SetDefaultMorphKeys(sMorphKey* keys, int frames) {
    for (int i = 0; i < MORPH_KEYS; ++i) {
        sMorphKey& k = keys[i];
        k = sMorphKey();
        // An animation without frames keeps every key at frame 0.
        k.frame = uint8_t(frames > 0 ? i % frames : 0);
        uint8_t next = uint8_t(frames > 0 ? (i + 1) % frames : 0);
        k.lower = k.upper = i == MORPH_KEYS - 1 ? 0 : next;
    }
}

// The keys must already hold their defaults, as whatever the settings omit stays as it was. The
// section is looked up in the model's own scene, not in the animation's.
void CModelo::ReadMorphKeys(sMorphKey* keys, const char* animationName) {
    CIniFile* ini = scene ? scene->properties : nullptr;
    if (!ini)
        return;
    char section[80];
    std::snprintf(section, sizeof(section), "Morphing:%.64s", NameOr(animationName));
    for (int j = 0; j < MORPH_KEYS; ++j) {
        sMorphKey& k = keys[j];
        char key[16], text[128];
        std::snprintf(key, sizeof(key), "%02d_Data", j);
        if (ini->GetStringCopy(section, key, text, sizeof(text), nullptr)) {
            // Starting from the present values lets a line be short: "3 2" sets the frame to 3 and
            // the repeats to 2 and keeps the other four.
            int v[6] = {k.frame, k.repeats, k.duration, k.lower, k.upper, k.chance};
            std::sscanf(text, "%d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
            auto byte = [](int x) { return uint8_t(x < 0 ? 0 : (x > 255 ? 255 : x)); };
            // The next key is drawn by index among the ten: bounds outside
            // them would read past the table.
            auto index = [](int x) { return uint8_t(x < 0 ? 0 : (x > MORPH_KEYS - 1 ? MORPH_KEYS - 1 : x)); };
            k.frame = byte(v[0]);
            k.repeats = byte(v[1]);
            k.duration = byte(v[2]);
            k.lower = index(v[3]);
            k.upper = index(v[4]);
            if (k.upper < k.lower)
                k.upper = k.lower;
            k.chance = byte(v[5]);
        }
        std::snprintf(key, sizeof(key), "%02d_Tag", j);
        if (ini->GetStringCopy(section, key, text, sizeof(text), nullptr))
            k.tag = TagOf(text);
        // A key without a tag inherits the one before it, so one tag names a run of keys.
        // SetMorphKey then enters the run at its first key.
        if (j > 0 && k.tag == 0)
            k.tag = keys[j - 1].tag;
    }
}

// Takes a count on the scene and returns the index for PlayAnimation. A null scene, or one without
// animation data, still uses up an index and gets an instance without tracks.
int CModelo::AddAnimation(CEscena* animationScene) {
    sAnimInstance* a = new sAnimInstance();
    if (animationScene)
        animationScene->AddRef();
    a->scene = animationScene;
    CAnimacion* anim = animationScene ? animationScene->animation : nullptr;
    if (anim) {
        a->nameHash = HashString32(NameOr(anim->GetName()), true);
        a->player.frameRate = anim->frameRate;
        // The root is the model's: animation scenes lose their nodes after binding.
        if (scene && scene->GetRootNodeName())
            if (CNodo3D* root = scene->FindNode(scene->GetRootNodeName()))
                a->player.rootTrack = anim->GetNodeTrack(root->id);
        a->player.rootOffset = anim->rootOffset;
        a->player.SetRange(anim->firstFrame, anim->frameCount);
        if (anim->morph) {
            sMorphKey* keys = new sMorphKey[MORPH_KEYS];
            SetDefaultMorphKeys(keys, anim->frameCount);
            ReadMorphKeys(keys, anim->GetName());
            a->morphKeys = keys;
        }
    }
    if (animCount == animCapacity) {
        // Only the pointers move when the array grows by five. The instances stay where they are,
        // so channels pointing at them remain valid.
        sAnimInstance** grown = new sAnimInstance*[animCapacity + 5];
        for (int i = 0; i < animCount; ++i)
            grown[i] = animations[i];
        delete[] animations;
        animations = grown;
        animCapacity += 5;
    }
    animations[animCount] = a;
    return animCount++;
}

void CModelo::PlayAnimation(int index, int c) {
    sAnimChannel& ch = channels[c];
    sAnimInstance* fresh = GetAnimation(index);
    // An animation that is already current is not restarted, even if its channel was stopped.
    if (fresh == ch.current)
        return;
    const ModelBlendVars& v = GetModelBlendVars();
    // Without a new animation, with blending switched off or with a blend time of zero, the change
    // is a hard cut.
    if (!fresh || v.R_SkipAnimInterp || fresh->player.blendTime * v.R_AnimInterpMult == 0.0f) {
        ch.blendWeight = 0.0f;
        ch.current = fresh;
        ch.previous = nullptr;
    } else {
        if (!ch.previous) {
            ch.previous = ch.current;
            ch.blendWeight = 1.0f;
        } else if (ch.blendWeight < 0.5f) {
            // blendWeight is the share of the outgoing animation. When A to B has reached 0.3, B
            // dominates, so a change to C starts from B at 0.7. At 0.8 A still dominates: it stays
            // the outgoing one and B is dropped. Either way the stronger pose survives, which
            // limits the jump.
            ch.blendWeight = 1.0f - ch.blendWeight;
            ch.previous = ch.current;
        }
        ch.current = fresh;
        // Going back to the animation that is still fading out would blend it with itself, so the
        // blend ends and the weight is cleared.
        if (ch.previous == fresh)
            ch.previous = nullptr;
        if (!ch.previous)
            ch.blendWeight = 0.0f;
    }
    if (fresh) {
        fresh->player.Restart();
        fresh->player.Resume();
    }
}

void CModelo::UpdateChannelBlend(int c, float dt) {
    sAnimChannel& ch = channels[c];
    const ModelBlendVars& v = GetModelBlendVars();
    if (ch.previous) {
        // The weight falls from 1 to 0 over the current animation's blend time. With a time of
        // 0.2, multiplier 1 and dt 0.05, each call takes off 0.25. A zero span ends the blend at
        // once.
        float span = ch.current ? ch.current->player.blendTime * v.R_AnimInterpMult : 0.0f;
        if (ch.current && !v.R_SkipAnimInterp && span != 0.0f)
            ch.blendWeight -= dt / span;
        else
            ch.blendWeight = 0.0f;
        if (ch.blendWeight <= 0.0f) {
            ch.blendWeight = 0.0f;
            ch.previous = nullptr;
        }
    }
    sAnimInstance* cur = ch.current;
    sMorphKey* keys = MorphKeysOf(cur);
    if (!cur || ch.previous || !keys || !cur->scene || !cur->scene->animation || !cur->scene->animation->morph)
        return;
    // Reached only with no blend running. A morph step makes the animation its own predecessor
    // with weight 1, so that the ordinary blend above leads from the previous morph frame to the
    // new one.
    ch.previousMorphFrame = ch.morphFrame;
    ch.blendWeight = 1.0f;
    ch.previous = cur;
    const sMorphKey& key = keys[cur->morphKey % MORPH_KEYS];
    // The duration is stored in hundredths: 25 gives a blend time of 0.25.
    cur->player.blendTime = float(key.duration) * 0.01f;
    ch.morphFrame = key.frame;
    // Remaining repeats hold the key. After that a draw against chance decides whether to move on;
    // if it fails the key stays and the draw is made again at the next step. A chance of 100 or
    // more always moves on.
    if (cur->repeatsLeft > 0) {
        --cur->repeatsLeft;
    } else if (Rand() % 100 < key.chance) {
        int next = RandomIntExcept(key.lower, key.upper, cur->morphKey, 3);
        // A draw outside the table falls back to the present key.
        if (next < 0 || next >= MORPH_KEYS)
            next = cur->morphKey % MORPH_KEYS;
        ch.morphFrame = keys[next].frame;
        cur->morphKey = uint8_t(next);
        cur->repeatsLeft = keys[next].repeats;
    }
}

void CModelo::UpdateAnimation(float dt) {
    for (int c = 0; c < 4; ++c) {
        // The blend is advanced first, so an outgoing animation that has just finished is no
        // longer updated. During a morph step previous equals current, and the test below keeps
        // its clock from running twice.
        UpdateChannelBlend(c, dt);
        if (channels[c].current)
            channels[c].current->player.Update(dt, false);
        if (channels[c].previous && channels[c].previous != channels[c].current)
            channels[c].previous->player.Update(dt, channels[c].previous->player.verticalMotion != 0);
    }
}

bool CModelo::SetMorphKey(int c, const char* tag) {
    sAnimInstance* cur = channels[c].current;
    sMorphKey* keys = MorphKeysOf(cur);
    if (!keys || !tag)
        return false;
    uint16_t t = TagOf(tag);
    for (int i = 0; i < MORPH_KEYS; ++i)
        if (keys[i].tag == t) {
            cur->morphKey = uint8_t(i);
            // One extra, because the next step in UpdateChannelBlend uses up a count when it first
            // shows the key. With 2 repeats, 3 becomes 2 on that step, the same as for a key
            // reached by a draw.
            cur->repeatsLeft = uint8_t(keys[i].repeats + 1);
            // Shortens the blend now running so that the requested key comes up soon. The next
            // morph step sets the time from the key's duration again.
            if (cur->player.blendTime > 0.08f)
                cur->player.blendTime = 0.08f;
            return true;
        }
    return false;
}

// Only the player's state changes; the animation stays current, so ResumeChannel can set it going
// again.
void CModelo::StopChannel(int c) {
    if (channels[c].current)
        channels[c].current->player.state = CAnimPlayer::STOPPED;
}
void CModelo::PauseChannel(int c) {
    if (channels[c].current)
        channels[c].current->player.state = CAnimPlayer::PAUSED;
}
void CModelo::ResumeChannel(int c) {
    if (channels[c].current)
        channels[c].current->player.state = CAnimPlayer::PLAYING;
}
int CModelo::GetChannelState(int c) const {
    return channels[c].current ? channels[c].current->player.state : int(CAnimPlayer::STOPPED);
}
void CModelo::SetChannel0Paused(bool paused) {
    channel0Paused = paused;
    if (paused)
        PauseChannel(0);
    else
        ResumeChannel(0);
}

void CModelo::SetLightsEnabled(uint8_t bits, bool on) {
    if (!hasLights)
        return;
    for (int i = 0; i < nodeCount; ++i) {
        IObjeto3D* o = nodeTable[i].objectCopy;
        if (o && o->typeCode == OBJ3D_LUZ)
            static_cast<CLuz*>(o)->SetEnabled(bits, on);
    }
}

// A light counts only if it has all the bits of mask: with mask 0x3, a light with bits 0x1 is left
// out. Mask 0 counts every light.
int CModelo::CountLights(uint8_t mask) {
    if (!hasLights)
        return 0;
    int count = 0;
    for (int i = 0; i < nodeCount; ++i) {
        IObjeto3D* o = nodeTable[i].objectCopy;
        if (o && o->typeCode == OBJ3D_LUZ && (static_cast<CLuz*>(o)->enableBits & mask) == mask)
            ++count;
    }
    return count;
}

// A detail level uses its parent's set, so switching an effect on either of them acts on both.
CModelFXSet* CModelo::ModelFXSource() const {
    return lodParent ? lodParent->modelFX : modelFX;
}

// Gives null for an effect that exists but is switched off. GetModelFXChecked ignores that state,
// which SetModelFXEnabled needs in order to switch one back on.
CModelFX* CModelo::GetModelFX(int kind) {
    CModelFXSet* set = ModelFXSource();
    return set && set->IsEnabled(kind) ? set->Get(kind) : nullptr;
}

CModelFX* CModelo::GetModelFXChecked(int kind, bool report) {
    CModelFXSet* set = ModelFXSource();
    if (!set) {
        if (report)
            DebugPrintf("ModelFX: Controller not found. (%s) (%s)\n", NameOr(name.c_str()), NameOr(GetModelFXName(kind)));
        return nullptr;
    }
    CModelFX* fx = set->Get(kind);
    if (!fx && report)
        DebugPrintf("ModelFX: FX not found. (%s) (%s)\n", NameOr(name.c_str()), NameOr(GetModelFXName(kind)));
    return fx;
}

CModelFX* CModelo::SetModelFXEnabled(int kind, bool on) {
    CModelFX* fx = GetModelFXChecked(kind, true);
    if (fx)
        ModelFXSource()->SetEnabled(kind, on);
    return fx;
}

CModelFX* CModelo::FindModelFX(int kind, bool report) {
    return GetModelFXChecked(kind, report);
}

bool CModelo::HasModelFXInPass() {
    CModelFXSet* set = ModelFXSource();
    return set && (set->enableMask & set->mask & GetModelFXPassMask()) != 0;
}

// Discards the slots already assigned as well as the matrices, so AddSkinNode must be called
// again. A count of zero or less leaves no buffers at all.
void CModelo::AllocSkinMatrices(int count) {
    delete[] skinMatrices;
    delete[] skinMatricesCopy;
    delete[] skinEntries;
    skinMatrices = skinMatricesCopy = nullptr;
    skinEntries = nullptr;
    skinCount = count > 0 ? count : 0;
    skinUsed = 0;
    if (!skinCount)
        return;
    skinMatrices = new M4D[skinCount];
    skinMatricesCopy = new M4D[skinCount];
    skinEntries = new CNodoR*[skinCount]();
}

// Slots are handed out in call order, and the returned number is the one GetSkinMatrix takes. The
// node table must be built first. A full list or an unknown name gives -1.
int CModelo::AddSkinNode(const char* text) {
    if (skinUsed >= skinCount)
        return -1;
    int index = -1;
    CNodoR* e = FindNode(text, &index, false, false);
    if (!e || !e->node)
        return -1;
    e->node->SetRagdollBone(1);
    skinEntries[skinUsed] = e;
    return skinUsed++;
}

void CModelo::UpdateSkinMatrices() {
    if (!skinUsed || !nodeCount)
        return;
    CModelPose temp;
    CapturePose(&temp);
    PublishPose(&temp);
    // One matrix per node of this model: node indices run up to the node count.
    std::vector<M4D> table{size_t(nodeCount)};
    for (int i = 0; i < nodeCount; ++i) {
        CNodoR* e = &nodeTable[i];
        if (!e->node || !e->node->neededByRagdoll)
            continue;
        const CNodo3D* parent = e->node->parent;
        int pi = parent ? parent->nodeIndex : -1;
        // The parent's matrix is read from what this loop has filled in so far, so a parent must
        // stand before its child in the table and be marked as needed too.
        M4D parentMatrix = pi >= 0 && pi < nodeCount ? table[size_t(pi)] : M4D();
        M4D m;
        e->node->ComputeMatrix(e, &m, parentMatrix);
        table[size_t(i)] = m;
    }
    PublishPose(nullptr);
    for (int s = 0; s < skinUsed; ++s) {
        int ni = skinEntries[s] && skinEntries[s]->node ? skinEntries[s]->node->nodeIndex : -1;
        if (ni < 0 || ni >= nodeCount)
            continue;
        // Slots without a valid node are skipped above and keep their earlier matrix.
        skinMatrices[s] = skinMatricesCopy[s] = table[size_t(ni)];
    }
}

void CModelo::CaptureSkeleton() {
    if (nodeCount != skeletonCount) {
        delete[] skeleton;
        skeleton = nodeCount > 0 ? new M4D[size_t(nodeCount) * 2] : nullptr;
        skeletonCount = skeleton ? nodeCount : 0;
    }
    for (int i = 0; i < skeletonCount; ++i) {
        // The first half holds the present matrices, the second the previous ones: with 30 nodes,
        // node 4 is at 4 and 34. The buffer is reallocated only when the node count changes.
        skeleton[i] = nodeTable[i].bindSpace;
        skeleton[skeletonCount + i] = nodeTable[i].previousBindSpace;
    }
}

// The limit is the allocated count, not the slots in use.
const M4D* CModelo::GetSkinMatrix(int slot) const {
    return slot >= 0 && slot < skinCount ? &skinMatrices[slot] : nullptr;
}

void CModelo::Show() {
    CModelo::SetVisible(this, true);
}

void CModelo::Hide() {
    CModelo::SetVisible(this, false);
}

int CModelo::UpdateSector() {
    sectorRecord.Update(position);
    return sectorRecord.GetSector();
}

// Acts on the scene, so models sharing it are affected together. The result is 0 whether or not
// anything was done.
int CModelo::RestoreDeviceObjects(bool doIt) {
    if (!doIt || !scene)
        return 0;
    scene->RestoreNodeObjects();
    return 0;
}

int CModelo::InvalidateDeviceObjects(bool doIt) {
    if (!doIt || !scene)
        return 0;
    scene->InvalidateNodeObjects();
    return 0;
}
