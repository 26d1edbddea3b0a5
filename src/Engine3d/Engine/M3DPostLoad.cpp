// The post-load passes of LoadM3DScene, in the order they run. Node names
// carry tags in parentheses and prefixes; the model ini names nodes as keys
// of its sections. Passes that change parents keep the list sorted parents
// first, and a parent that would make a node its own ancestor is refused, so
// every walk up the hierarchy ends. Object records of the reader are known
// by node id: the synthetic root and nodes made here have none.
#include "Engine3d/Engine/M3DPostLoad.h"
#include "Engine3d/Engine/SceneInfo.h"

#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/DecomposeMatrix.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/M3DCache.h"
#include "Engine3d/Engine/M3DLoad.h"
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/MatrixOps.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/Portal.h"
#include "Engine3d/Engine/animacion/Animacion.h"
#include "Engine3d/Engine/animacion/AnimationBinding.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Engine3d/Util/Cadenas/PathText.h"
#include "Fx/Engine/NodeFX.h"
#include "Global/Math/Quaternion.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <strings.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Gives an empty string for a missing node or name, so callers can compare and print without a
// null test.
const char* NameOf(const CNodo3D* n) {
    return n && n->GetName() ? n->GetName() : "";
}

// Case matters, and the tag may stand anywhere in the name. A missing or empty name has no tags.
bool HasTag(const char* name, const char* tag) {
    return name && *name && std::strstr(name, tag) != nullptr;
}

// The type is checked before the cast, so the result is null for a missing node, an empty one, or
// one holding another kind of object.
CMallaTri* MeshOf(CNodo3D* n) {
    return n && n->GetObjectType() == OBJ3D_MALLATRI ? static_cast<CMallaTri*>(n->object) : nullptr;
}

// What every pass needs to know of the load.
struct sPassState {
    M3DLoadContext* c;
    CEscena* scene;
    // Set when a model scene was given: the scene then serves only for its animation, and
    // BindAnimation deletes its nodes at the end.
    bool animLoad;
    // Set when a main scene was given: the nodes are matched by name to that scene's in
    // LinkLodNodes.
    bool lodLoad;
    // A set of bits: 1 runs MarkUnusedNodes, 2 CollapseIntoBones, 4 the limits on animation
    // channels in AssignNodeIndices. Any nonzero value also runs ReparentNodes.
    int optimize;
    // Taken once at the start, because the records themselves are cleared midway and HasRecord
    // must go on answering after that.
    size_t recordCount;
};

bool HasRecord(const sPassState& st, const CNodo3D* n) {
    return n->id >= 0 && size_t(n->id) < st.recordCount;
}

// Null for nodes without a record and, once the records are cleared, for every node. Passes that
// need a record's contents must run before that.
M3DObjectRecord* RecordOf(const sPassState& st, const CNodo3D* n) {
    return HasRecord(st, n) && size_t(n->id) < st.c->records.size() ? &st.c->records[size_t(n->id)] : nullptr;
}

CNodo3D* SceneRootNode(CEscena* s) {
    for (CNodo3D* n = s->first; n; n = n->next)
        if (n->flags & NODO_ROOT)
            return n;
    return nullptr;
}

// True when a is n or one of its ancestors. The climb is bounded, so a
// damaged hierarchy cannot hold it.
bool IsSelfOrAncestor(const CNodo3D* a, const CNodo3D* n) {
    for (int guard = 0; n && guard < 1 << 20; ++guard, n = n->parent)
        if (n == a)
            return true;
    return false;
}

// Every change of parent on a loaded node goes through here. Returns false only when the change is
// refused; a null parent is always accepted, and asking for the present parent counts as done.
bool SetParentChecked(CNodo3D* n, CNodo3D* parent, const char* why) {
    if (parent == n->parent)
        return true;
    if (parent && IsSelfOrAncestor(n, parent)) {
        DebugPrintf("WARNING : M3D '%s': %s would make '%s' its own ancestor; ignored\n", M3D().path, why, NameOf(n));
        return false;
    }
    n->SetParent(parent);
    return true;
}

std::unordered_map<const CNodo3D*, int> ChildCounts(CEscena* s) {
    std::unordered_map<const CNodo3D*, int> counts;
    for (CNodo3D* n = s->first; n; n = n->next)
        if (n->parent)
            ++counts[n->parent];
    return counts;
}

// Walks the whole scene list, as nodes know only their parent. Callers put cheaper tests first.
bool HasChildren(CEscena* s, const CNodo3D* node) {
    for (CNodo3D* n = s->first; n; n = n->next)
        if (n->parent == node)
            return true;
    return false;
}

void PrintTreeBelow(CEscena* s, const CNodo3D* parent, int depth) {
    // Ends the recursion at 64 levels, so a damaged hierarchy cannot run it without end.
    if (depth > 64)
        return;
    for (CNodo3D* n = s->first; n; n = n->next) {
        if (n->parent != parent)
            continue;
        DebugPrintf("%*s%s [f:%08X]\n", depth * 2, "", NameOf(n), n->flags);
        PrintTreeBelow(s, n, depth + 1);
    }
}

void PrintNodesTree(const sPassState& st) {
    if (!GetM3DVars().ShowNodesTree || st.animLoad)
        return;
    DebugPrintf("Nodes tree: %s\n", st.c->path);
    PrintTreeBelow(st.scene, nullptr, 1);
    CollectSceneStatisticsFrom(st.scene, nullptr, 0);
}

// The inverse of a world matrix; a matrix that cannot be inverted counts as
// identity, so its children keep their world placement as their own.
M4D InverseOrIdentity(const M4D& m, const CNodo3D* owner) {
    M4D inverse;
    if (!M4DInverseAffine(&inverse, m)) {
        DebugPrintf("WARNING : M3D '%s': the world matrix of '%s' cannot be inverted; identity used\n", M3D().path,
                    NameOf(owner));
        inverse.SetIdentity();
    }
    return inverse;
}

// ---- node tags -------------------------------------------------------------

struct sTagFlag {
    // Spellings that set the flag, and in minus those that clear it. The second place is null when
    // there is only one spelling; the first must always be given, as AnyTag does not test it.
    const char* plus[2];
    const char* minus[2];
    uint32_t flag;
};

const sTagFlag kTagFlags[] = {
    {{"(+no_collide)", nullptr}, {"(-no_collide)", nullptr}, NODO_NO_COLLIDE},
    {{"(+no_vtest)", nullptr}, {"(-no_vtest)", nullptr}, NODO_NO_VTEST},
    {{"(+no_lightmap)", nullptr}, {"(-no_lightmap)", nullptr}, NODO_NO_LIGHTMAP},
    {{"(+no_sector)", nullptr}, {"(-no_sector)", nullptr}, NODO_NO_SECTOR},
    {{"(+area_light)", nullptr}, {"(-area_light)", nullptr}, NODO_AREA_LIGHT},
    {{"(+grass)", "(+grass_tri)"}, {"(-grass)", "(-grass_tri)"}, NODO_GRASS},
    {{"(+tree)", nullptr}, {"(-tree)", nullptr}, NODO_TREE},
    {{"(+vcolor_ilum)", nullptr}, {"(-vcolor_ilum)", nullptr}, NODO_VCOLOR_ILUM},
    {{"(+disolve)", nullptr}, {"(-disolve)", nullptr}, NODO_DISOLVE},
};

bool AnyTag(const char* name, const char* const tags[2]) {
    return HasTag(name, tags[0]) || (tags[1] && HasTag(name, tags[1]));
}

// "(pass:" items: a sign, then a pass name up to the next sign or ')'.
void ApplyPassList(CNodo3D* n, const char* list) {
    // Starts from the node's own mask, not its parent's. "+A-B)" adds the bits of RENDERPASS_A and
    // removes those of RENDERPASS_B.
    uint32_t mask = n->passMask;
    const char* p = list;
    while (*p && *p != ')') {
        char sign = *p;
        bool signed_ = sign == '+' || sign == '-';
        const char* start = signed_ ? p + 1 : p;
        const char* end = start;
        while (*end && *end != '+' && *end != '-' && *end != ')')
            ++end;
        // Text without a sign in front is stepped over and changes nothing.
        if (signed_) {
            std::string pass = "RENDERPASS_" + std::string(start, size_t(end - start));
            uint32_t bits = RenderPassFromName(pass.c_str());
            mask = sign == '+' ? mask | bits : mask & ~bits;
        }
        p = end;
    }
    n->passMask = mask;
}

void ApplyNodeTags(const sPassState& st) {
    // The list holds parents first, so a parent's flags are final when its children inherit them,
    // and one walk carries a tag down through all levels.
    for (CNodo3D* n = st.scene->first; n; n = n->next) {
        // every tag opens with '(': the searches start there, and a name without one skips them
        const char* open = std::strchr(NameOf(n), '(');
        const char* name = open ? open : "";
        uint32_t inherited = n->parent ? n->parent->flags : 0;
        if (HasTag(name, "(+collide)") || HasTag(name, "(+collide:") || (inherited & NODO_COLLIDE))
            n->flags |= NODO_COLLIDE;
        // Comes after the plus tags and the inheritance, so "(-collide)" overrides both.
        if (HasTag(name, "(-collide)"))
            n->flags &= ~uint32_t(NODO_COLLIDE);
        for (const sTagFlag& t : kTagFlags) {
            bool plus = AnyTag(name, t.plus), minus = AnyTag(name, t.minus);
            if (plus)
                n->flags |= t.flag;
            if (minus)
                n->flags &= ~t.flag;
            // The parent's flag counts only when the name says nothing itself. With both a plus
            // and a minus tag, the minus is applied last and wins.
            if (!plus && !minus && (inherited & t.flag))
                n->flags |= t.flag;
        }
        if (const char* list = std::strstr(name, "(pass:"))
            ApplyPassList(n, list + 6);
        else if (n->parent && n->parent->passMask)
            n->passMask = n->parent->passMask;
        // After the table on purpose: grass takes no part in collision or visibility tests, even
        // where the name has "(-no_collide)".
        if (n->flags & NODO_GRASS)
            n->flags |= NODO_NO_COLLIDE | NODO_NO_VTEST;
        // in the same walk: these flags are not inherited, and an effect reads only its node's properties
        CIniFile* p = n->properties;
        if (!p)
            continue;
        if (p->GetInt("Animation", "slerp", 0) == 2)
            n->flags |= NODO_SLERP;
        char type[256];
        // ReadString returns 0 when it found the key. A LOD load only flags the node and makes no
        // effect for it.
        if (p->ReadString("NodeEffect", "Type", type, sizeof(type)) == 0 && type[0]) {
            n->flags |= NODO_EFFECT;
            if (!st.lodLoad && !n->nodeEffect)
                n->nodeEffect = CreateNodeFX(type, n);
        }
    }
}

// ---- objects and hierarchy ---------------------------------------------------

void ForgetPendingSkin(const IObjeto3D* object) {
    // Must be called before the object is deleted. Entries are matched by address, so one left
    // behind could be taken for the skin of a later mesh placed at the same address.
    auto& skins = M3D().skins;
    skins.erase(std::remove_if(skins.begin(), skins.end(),
                               [&](const M3DPendingSkin& p) { return static_cast<IObjeto3D*>(p.mesh) == object; }),
                skins.end());
}

// An object that is not drawn is kept only when its node collides and is not a bone. The flags it
// reads come from ApplyNodeTags as well as from the file, so it runs after that pass.
void DropRenderlessObjects(const sPassState& st) {
    for (CNodo3D* n = st.scene->first; n; n = n->next) {
        if (!(n->flags & NODO_NO_RENDER) || !n->object)
            continue;
        if ((n->flags & NODO_COLLIDE) && !(n->flags & NODO_BONE))
            continue;
        ForgetPendingSkin(n->object);
        n->DeleteObject();
    }
}

void BuildVegetation(const sPassState& st) {
    // Pending skins of tree nodes are forgotten before the scene's own BuildVegetation runs, so
    // none can refer to a mesh that call takes away.
    for (CNodo3D* n = st.scene->first; n; n = n->next)
        if ((n->flags & NODO_TREE) && n->object)
            ForgetPendingSkin(n->object);
    st.scene->BuildVegetation();
}

// Gives each node of an animation scene the parent its namesake has in the model, so that the
// tracks become relative to the same parents the model uses. Nodes the model does not know stay
// where they are.
void MatchModelHierarchy(const sPassState& st) {
    CEscena* model = st.c->modelScene;
    for (CNodo3D* n = st.scene->first; n; n = n->next) {
        CNodo3D* m = n->GetName() ? model->FindNode(n->GetName()) : nullptr;
        if (!m)
            continue;
        CNodo3D* wanted = nullptr;
        if (m->parent) {
            CNodo3D *firstNamed = nullptr, *firstShown = nullptr;
            // Several nodes can share the parent's name: the first one not hidden is preferred,
            // then the first of all. If none has it, the node keeps its own parent.
            for (CNodo3D* k = st.scene->first; k; k = k->next) {
                if (!k->GetName() || !m->parent->GetName() || std::strcmp(k->GetName(), m->parent->GetName()) != 0)
                    continue;
                if (!firstNamed)
                    firstNamed = k;
                if (!firstShown && !(k->flags & NODO_HIDDEN))
                    firstShown = k;
            }
            wanted = firstShown ? firstShown : firstNamed ? firstNamed : n->parent;
        }
        SetParentChecked(n, wanted, "the model's hierarchy");
    }
    SortNodesParentsFirst(st.scene);
}

void ApplyNodeIniFlags(const sPassState& st) {
    CIniFile* ini = st.c->effIni;
    // Comes before the ini sections, so that "UnhideNodes" can show such a node again.
    for (CNodo3D* n = st.scene->first; n; n = n->next)
        if (n->GetName() && WildcardMatch("Bip * MASTER", n->GetName(), false))
            n->flags |= NODO_HIDDEN;
    if (ini) {
        // The order matters for the two last rows: a node listed under both "HideNodes" and
        // "UnhideNodes" ends up visible.
        struct Section {
            const char* name;
            uint32_t flag;
            bool set;
            bool onlyTwo;
        } sections[] = {{"SlerpNodes", NODO_SLERP, true, true},
                        {"BezierPos", NODO_BEZIER_POS, true, false},
                        {"MorphNodes", NODO_MORPH, true, false},
                        {"HideNodes", NODO_HIDDEN, true, false},
                        {"UnhideNodes", NODO_HIDDEN, false, false}};
        for (const Section& s : sections) {
            if (s.flag == NODO_MORPH && st.lodLoad)
                continue;
            for (CNodo3D* n = st.scene->first; n; n = n->next) {
                if (!n->GetName())
                    continue;
                int v = ini->GetInt(s.name, n->GetName(), 0);
                // "SlerpNodes" demands exactly the value 2, as the "slerp" property does in
                // ApplyNodeTags; the other sections accept anything but 0.
                if (s.onlyTwo ? v != 2 : v == 0)
                    continue;
                if (s.set)
                    n->flags |= s.flag;
                else
                    n->flags &= ~s.flag;
            }
        }
    }
    // Runs last, so a bone that a skin still names is shown again whatever hid it. The flag is
    // cleared at the first vertex using it, so the message comes once per bone.
    for (const M3DPendingSkin& p : st.c->skins)
        for (const std::string& bone : p.names) {
            if (bone.empty())
                continue;
            CNodo3D* b = st.scene->FindNode(bone.c_str());
            if (b && (b->flags & NODO_HIDDEN)) {
                b->flags &= ~uint32_t(NODO_HIDDEN);
                DebugPrintf("WARN: Hidden bone: %s [unhidden]\n", bone.c_str());
            }
        }
}

void ReparentNodes(const sPassState& st) {
    CEscena* s = st.scene;
    s->PruneNodes(0, true);
    PrintNodesTree(st);
    // Counted after pruning and before any change, so the single-child test below sees the
    // hierarchy as it was.
    auto counts = ChildCounts(s);
    // Changes are collected first and applied after the walk; otherwise a node's new parent would
    // depend on which nodes were moved before it.
    std::vector<std::pair<CNodo3D*, CNodo3D*>> decisions;
    for (CNodo3D* n = s->first; n; n = n->next) {
        char name[256];
        CNodo3D* named = nullptr;
        if (st.c->effIni && n->GetName() &&
            st.c->effIni->ReadString("ParentNodes", n->GetName(), name, sizeof(name)) == 0)
            named = s->FindNode(name);
        // a node keeping its parent needs no decision: only its own changes its parent
        if (named) {
            if (named != n->parent)
                decisions.emplace_back(n, named);
        } else if (!(n->flags & NODO_HIDDEN)) {
            CNodo3D* p = n->parent;
            // Hidden parents with just one child are skipped: with A > H > n and H hidden, n goes
            // under A. If H has a second child, n stays below it. The climb may end at null.
            for (int guard = 0; p && (p->flags & NODO_HIDDEN) && counts[p] == 1 && guard < 1 << 20; ++guard)
                p = p->parent;
            if (p != n->parent)
                decisions.emplace_back(n, p);
        }
    }
    // Each decision was made alone, and two together could form a loop; SetParentChecked tests
    // against the hierarchy as it then stands.
    for (auto& d : decisions)
        SetParentChecked(d.first, d.second, "ParentNodes");
    SortNodesParentsFirst(s);
    s->PruneNodes(0, true);
    PrintNodesTree(st);
}

CNodo3D* ChooseRootNode(const sPassState& st) {
    CEscena* s = st.scene;
    char name[256];
    // A "RootNode" key decides by itself: an empty value, or a name no node has, means no new
    // root, and "DC_Root" is not looked for.
    if (st.c->effIni && st.c->effIni->ReadString("Model", "RootNode", name, sizeof(name)) == 0)
        return name[0] ? s->FindNode(name) : nullptr;
    CNodo3D* root = nullptr;
    // No break: of several nodes named "DC_Root" the last in the list is taken.
    for (CNodo3D* n = s->first; n; n = n->next)
        if (!std::strcmp(NameOf(n), "DC_Root"))
            root = n;
    return root;
}

void SetRootNode(const sPassState& st, CNodo3D* root) {
    CEscena* s = st.scene;
    CNodo3D* top = SceneRootNode(s);
    if (!root || root == top)
        return;
    s->SetRootNodeName(root->GetName());
    // The new root goes directly under the top node before the others are moved. While it was
    // still below one of them, moving that one under it would be refused as a loop.
    SetParentChecked(root, top, "the root node");
    for (CNodo3D* n = s->first; n; n = n->next)
        if (n != root && n->parent && !strcasecmp(NameOf(n->parent), "_raiz_escena"))
            SetParentChecked(n, root, "the root node");
}

// ---- transforms -------------------------------------------------------------

M4D LocalPlacement(const V4D& rotation, const V3D& position) {
    // Rotation and translation only; a node's scale is not in these matrices, as the meshes were
    // baked through the stretch when read.
    M4D m;
    QuatToMatrix(&m, rotation);
    m.SetTranslation(position);
    return m;
}

// World placement of a node at frame f, from tracks still in world values. Whichever track is
// missing, the node's static world supplies that half.
M4D FrameWorld(const CAnimNodo* a, int f, const CNodo3D* n) {
    M4D m = n->world;
    if (a->Rotations()) {
        QuatToMatrix(&m, a->Rotations()[f]);
        m.SetTranslation(n->world.GetTranslation());
    }
    // Set after the rotation, so a position track replaces the static translation put in just
    // above.
    if (a->Positions())
        m.SetTranslation(a->Positions()[f]);
    return m;
}

// Turns one node's tracks from world values into values relative to its parent, overwriting them
// in place. The parent's tracks must not have been converted yet, as FrameWorld reads them as
// world values.
void MakeAnimationRelative(const sPassState& st, CNodo3D* n) {
    M3DObjectRecord* r = RecordOf(st, n);
    CAnimNodo* a = r ? r->tracks : nullptr;
    if (!a || (!a->Positions() && !a->Rotations()))
        return;
    CNodo3D* p = n->parent;
    M3DObjectRecord* pr = p ? RecordOf(st, p) : nullptr;
    CAnimNodo* pa = pr ? pr->tracks : nullptr;
    // The parent's own pose in each frame is used only when it has tracks of the same length;
    // otherwise its static world serves for all frames.
    bool parentTracks = pa && (pa->Positions() || pa->Rotations()) && pa->frameCount == a->frameCount;
    float turn = 0.0f;
    // Only nodes whose parent has no record, the tops of the file's hierarchy, are turned. The
    // nodes below follow through their parents, and turning them too would apply the angle again.
    if (!pr && st.c->effIni)
        turn = st.c->effIni->GetFloat("RotateAnims", st.c->baseName, 0.0f);
    M4D turnMatrix;
    if (turn != 0.0f)
        M4DRotationY(&turnMatrix, turn * float(M_PI) / 180.0f);
    M4D staticInverse = p ? InverseOrIdentity(p->world, p) : M4D();
    for (int f = 0; f < a->frameCount; ++f) {
        M4D parentInverse = staticInverse;
        if (parentTracks)
            parentInverse = InverseOrIdentity(FrameWorld(pa, f, p), p);
        M4D rel;
        // The node's world times the inverse of its parent's world leaves the placement within the
        // parent.
        MatrixMultiply(&rel, FrameWorld(a, f, n), parentInverse);
        if (turn != 0.0f)
            MatrixMultiplyInto(&rel, rel, turnMatrix);
        V3D translation;
        V4D rotation;
        DecomposeRotation(rel, &translation, &rotation);
        // The scale is applied after the decomposition, to positions only. Rotations do not depend
        // on it.
        if (a->Positions())
            a->Positions()[f] = translation * st.c->meshScale;
        if (a->Rotations())
            a->Rotations()[f] = rotation;
    }
}

// A node's rest rotation and bind inverse from its world matrix. With
// decomposed, the matrix whose rotation the node's own rotation is: a world
// bit for bit that matrix has that rotation, found without decomposing again.
void RecordNodeBindPose(CNodo3D* n, const M4D* decomposed = nullptr) {
    if (decomposed && !std::memcmp(n->world.m, decomposed->m, sizeof(decomposed->m))) {
        n->restWorldRotation = n->rotation;
    } else {
        V3D translation;
        DecomposeRotation(n->world, &translation, &n->restWorldRotation);
    }
    // Later used to bring meshes from world space into this node's space, in MergeTaggedMeshes and
    // CollapseIntoBones.
    n->bindInverse = InverseOrIdentity(n->world, n);
}

// bindPose: each node's bind pose is taken as its world matrix is made, as
// final as RecordBindPose would find it.
void MakeTransformsRelative(const sPassState& st, bool withAnimation, bool bindPose) {
    // On entry each node's rotation and position hold world values, on return values relative to
    // the parent. It must run once and on a list sorted parents first: a second run would take the
    // relative values for world ones.
    CEscena* s = st.scene;
    // siblings share their parent's inverse; a parent's world is final
    // before its children come, and only its own update changes it
    const CNodo3D* inverted = nullptr;
    M4D parentInverse;
    for (CNodo3D* n = s->first; n; n = n->next) {
        M4D world = LocalPlacement(n->rotation, n->position);
        if (!n->parent) {
            parentInverse = M4D();
            inverted = nullptr;
        } else if (n->parent != inverted) {
            // The inverse is remembered only if it exists. Otherwise inverted stays null, and each
            // child goes through InverseOrIdentity, with its warning.
            inverted = M4DInverseAffine(&parentInverse, n->parent->world) ? n->parent : nullptr;
            if (!inverted)
                parentInverse = InverseOrIdentity(n->parent->world, n->parent);
        }
        M4D rel;
        MatrixMultiply(&rel, world, parentInverse);
        DecomposeRotation(rel, &n->position, &n->rotation);
        // Rebuilds the node's world from the new relative values, before its children in the list
        // need that world for their own.
        n->UpdateTransform(nullptr);
        if (bindPose)
            RecordNodeBindPose(n, &rel);
        // An inverse kept for this very node would be out of date after its update.
        if (n == inverted)
            inverted = nullptr;
    }
    // The static transforms are done by now, so every parent's world is final before the tracks
    // are divided by it.
    if (!withAnimation || !s->animation)
        return;
    // Children first: a parent's tracks must still hold world values when a
    // child is made relative to them.
    std::vector<CNodo3D*> order;
    for (CNodo3D* n = s->first; n; n = n->next)
        order.push_back(n);
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        MakeAnimationRelative(st, *it);
}

void LinkNodeTargets(const sPassState& st) {
    CEscena* s = st.scene;
    // without a target in the file, no walk
    for (CNodo3D* n = st.c->targets ? s->first : nullptr; n; n = n->next) {
        M3DObjectRecord* r = RecordOf(st, n);
        // a node that names no target has nothing to link: its object is not read
        if (!r || (r->target1.empty() && r->target2.empty()))
            continue;
        // A portal uses both names, one per side. A name that finds no node leaves that side as it
        // was.
        if (n->GetObjectType() == OBJ3D_PORTAL) {
            auto* portal = static_cast<CPortal*>(n->object);
            if (CNodo3D* a = r->target1.empty() ? nullptr : s->FindNode(r->target1.c_str()))
                SetCountedNode(&portal->sectorNodeA, a);
            if (CNodo3D* b = r->target2.empty() ? nullptr : s->FindNode(r->target2.c_str()))
                SetCountedNode(&portal->sectorNodeB, b);
            continue;
        }
        if (!n->object || r->target1.empty())
            continue;
        CNodo3D* target = s->FindNode(r->target1.c_str());
        if (!target)
            continue;
        // A node that serves as a target is hidden, whatever kind of object aims at it. Only a
        // camera also takes over its position.
        target->flags |= NODO_HIDDEN;
        if (n->GetObjectType() == OBJ3D_CAMARA)
            static_cast<CCamara*>(n->object)->target = target->position;
    }
}

// Used when the bind poses could not be taken inside MakeTransformsRelative. By then the root's
// position may have changed, so all worlds are rebuilt first.
void RecordBindPose(const sPassState& st) {
    st.scene->UpdateAllTransforms();
    for (CNodo3D* n = st.scene->first; n; n = n->next)
        RecordNodeBindPose(n);
}

// Bone names become node ids; a name that names no node loses its influence
// and the others share its weight.
void BindSkins(const sPassState& st) {
    M3DLoadContext& c = *st.c;
    // a mesh without a pending skin is passed over: without any, no walk
    for (CNodo3D* n = c.skins.empty() ? nullptr : st.scene->first; n; n = n->next) {
        CMallaTri* mesh = MeshOf(n);
        if (!mesh || !mesh->skin)
            continue;
        // Found by the mesh's address, the only link between the skin block and the node.
        auto pending =
            std::find_if(c.skins.begin(), c.skins.end(), [&](const M3DPendingSkin& p) { return p.mesh == mesh; });
        if (pending == c.skins.end())
            continue;
        for (int v = 0; v < mesh->GetVertexCount() && size_t(v) * 3 + 2 < pending->names.size(); ++v) {
            SkinRecord& rec = mesh->GetSkinRecord(v);
            // Kept influences move forward over dropped ones. kept never exceeds b, so no entry is
            // overwritten before it is read.
            int kept = 0;
            float total = 0;
            for (int b = 0; b < rec.influenceCount && b < 3; ++b) {
                const std::string& name = pending->names[size_t(v) * 3 + size_t(b)];
                CNodo3D* bone = name.empty() ? nullptr : st.scene->FindNode(name.c_str());
                if (!bone) {
                    DebugPrintf("WARNING : M3D '%s': skin bone '%s' names no node; influence dropped\n", c.path,
                                name.c_str());
                    continue;
                }
                // Keeps the node from being retired: CollapseMeshes, MarkUnusedNodes and
                // CollapseIntoBones all look at this flag.
                bone->flags |= NODO_BONE_USED;
                // A node id for now; AssignNodeIndices replaces it with the node's index.
                rec.bones[kept] = int16_t(bone->id);
                rec.weights[kept] = rec.weights[b];
                total += rec.weights[b];
                ++kept;
            }
            // Only a vertex that lost a bone is rescaled: 0.5, 0.3 and 0.2 without the last become
            // 0.625 and 0.375. The total test avoids a division by zero.
            if (kept < rec.influenceCount && total > 0)
                for (int b = 0; b < kept; ++b)
                    rec.weights[b] /= total;
            for (int b = kept; b < 3; ++b) {
                rec.bones[b] = -1;
                rec.weights[b] = 0;
            }
            rec.influenceCount = uint8_t(kept);
        }
        // Skinned vertices are stored in world space from here on. That is why the later passes
        // transform a mesh only when it has no skin.
        mesh->Transform(n->world);
    }
    c.skins.clear();
}

// ---- meshes -----------------------------------------------------------------

void CollapseMeshes(const sPassState& st, bool skin) {
    CEscena* s = st.scene;
    // The union of the corner channels in use. The merged mesh and every source get all of them,
    // so their channels line up when they are joined.
    bool channel[MALLATRI_CHANNELS] = {};
    for (CNodo3D* n = s->first; n; n = n->next)
        if (CMallaTri* m = MeshOf(n))
            for (int k = 0; k < MALLATRI_CHANNELS; ++k)
                channel[k] = channel[k] || m->GetChannel(k);
    auto* merged = new CMallaTri();
    for (int k = 0; k < MALLATRI_CHANNELS; ++k)
        if (channel[k])
            merged->CreateChannel(k);
    for (CNodo3D* n = s->first; n; n = n->next)
        if (CMallaTri* m = MeshOf(n))
            for (int k = 0; k < MALLATRI_CHANNELS; ++k)
                if (channel[k] && !m->GetChannel(k))
                    m->CreateChannel(k);
    s->UpdateAllTransforms();
    for (CNodo3D* n = s->first; n; n = n->next) {
        CMallaTri* m = MeshOf(n);
        // Hidden and undrawn nodes keep their own meshes and stay out of the merged one.
        if (!m || (n->flags & (NODO_HIDDEN | NODO_NO_RENDER)))
            continue;
        if (!m->skin) {
            m->Transform(n->world);
            if (skin) {
                m->CreateSkinRecords();
                // A rigid mesh becomes skinned to its own node: every vertex has full weight on
                // that node's id and still follows its motion.
                for (int v = 0; v < m->GetVertexCount(); ++v)
                    m->GetSkinRecord(v) = SkinRecord{1, {int16_t(n->id), -1, -1}, {1.0f, 0.0f, 0.0f}};
                n->flags |= NODO_BONE_USED;
            }
        }
        merged->Merge(m);
        n->DeleteObject();
        // A node used as a bone must go on being transformed. The others have nothing left to do
        // and are retired.
        if (!(n->flags & NODO_BONE_USED))
            n->flags |= NODO_NO_TRANS | NODO_UNUSED | NODO_HIDDEN;
    }
    // Nothing was gathered, so no node is made, and the merged mesh, which belongs to nobody yet,
    // is deleted here.
    if (merged->GetTriangleCount() == 0 || merged->GetVertexCount() == 0) {
        delete merged;
        return;
    }
    auto* node = new CNodo3D();
    node->SetName(skin ? "SkinMesh" : "CollapsedMesh");
    node->flags |= NODO_INHERIT_VIS;
    node->SetObject(merged);
    CNodo3D* parent = s->FindNode("DC_Root");
    node->SetParent(parent ? parent : s->FindNode("_raiz_escena"));
    s->AddNode(node);
}

void MergeTaggedMeshes(const sPassState& st) {
    for (CNodo3D* n = st.scene->first; n; n = n->next) {
        // the name first: most nodes are not merged, and their objects go unread
        if (!HasRecord(st, n) || !HasTag(n->GetName(), "(+merge)"))
            continue;
        CMallaTri* mesh = MeshOf(n);
        if (!mesh)
            continue;
        // MeshOf also answers null for a node without a parent, so the missing parent needs no
        // test of its own.
        CMallaTri* into = MeshOf(n->parent);
        if (!into) {
            DebugPrintf("WARNING : M3D '%s': '%s' has no parent mesh to merge into; it keeps its own\n", st.c->path,
                        NameOf(n));
            continue;
        }
        if (!mesh->skin) {
            M4D m;
            // From the node's space through the world into the parent's, using the parent's
            // recorded bind inverse; bind poses must therefore exist before this pass.
            MatrixMultiply(&m, n->world, n->parent->bindInverse);
            mesh->Transform(m);
        }
        for (int k = 0; k < MALLATRI_CHANNELS; ++k)
            if (into->GetChannel(k) && !mesh->GetChannel(k))
                mesh->CreateChannel(k);
        into->Merge(mesh);
        n->DeleteObject();
        // The node stays in the list, emptied and flagged, so this walk and the children's parent
        // links remain valid.
        n->flags |= NODO_NO_TRANS | NODO_UNUSED | NODO_HIDDEN;
    }
}

// Flags nodes without an object that nothing needs. The first walk settles childless nodes; the
// second part moves upwards to parents left with only unused children.
void MarkUnusedNodes(const sPassState& st) {
    CEscena* s = st.scene;
    for (CNodo3D* n = s->first; n; n = n->next) {
        if (!HasRecord(st, n) || n->object)
            continue;
        n->flags |= NODO_NO_RENDER;
        if ((n->flags & NODO_BONE_USED) || HasChildren(s, n))
            continue;
        n->flags |= NODO_NO_TRANS | NODO_UNUSED;
        // A node with a reserved name or an ini entry stays visible although it is marked unused.
        if (!M3DIsMainNode(n->GetName(), st.c->effIni))
            n->flags |= NODO_HIDDEN;
        if (n->flags & NODO_EFFECT)
            DebugPrintf("WARN: NODO_NO_TRANS+NODO_EFFECT: %s\n", NameOf(n));
    }
    // Repeated until a sweep changes nothing, as marking a node can free its parent: in A > B > C
    // with parents listed first, C is marked above, B in one sweep and A in the next.
    for (bool changed = true; changed;) {
        changed = false;
        for (CNodo3D* n = s->first; n; n = n->next) {
            if (!HasRecord(st, n) || n->object || (n->flags & (NODO_BONE_USED | NODO_UNUSED)))
                continue;
            bool allUnused = true;
            for (CNodo3D* k = s->first; k && allUnused; k = k->next)
                if (k->parent == n && !(k->flags & NODO_UNUSED))
                    allUnused = false;
            if (!allUnused)
                continue;
            n->flags |= NODO_NO_TRANS | NODO_UNUSED | NODO_HIDDEN;
            changed = true;
        }
    }
}

// Names listed under "SuperNodes" or "ModuleGroups" keep their own node; without an ini none are
// held back.
bool KeptFromBones(CIniFile* ini, const char* name) {
    return ini && name && (ini->GetInt("SuperNodes", name, 0) != 0 || ini->GetInt("ModuleGroups", name, 0) != 0);
}

// Moves the mesh of a plain child node onto its bone, which saves transforming the child. One
// child per bone is taken, and only if the bone has no object of its own.
void CollapseIntoBones(const sPassState& st) {
    CEscena* s = st.scene;
    // A child with any of these flags has a role of its own that would be lost with its node, so
    // its mesh stays. Properties and children rule it out as well.
    const uint32_t refused = NODO_HIDDEN | NODO_NO_RENDER | NODO_COLLIDE | NODO_NO_COLLIDE | NODO_NO_VTEST |
                             NODO_SCENE_ROOT | NODO_SLERP | NODO_EFFECT | NODO_BONE_USED | NODO_BONE | NODO_MORPH;
    const uint32_t shadows = NODO_NO_CAST_SHADOWS | NODO_NO_RCV_SHADOWS;
    // the world matrices are brought up to date for the first mesh moved
    bool updated = false;
    for (CNodo3D* bone = s->first; bone; bone = bone->next) {
        if (!(bone->flags & NODO_BONE) || !HasRecord(st, bone) || bone->object)
            continue;
        CNodo3D* chosen = nullptr;
        for (CNodo3D* k = s->first; k; k = k->next) {
            if (k->parent != bone || !MeshOf(k) || (k->flags & refused) || k->properties || HasChildren(s, k) ||
                KeptFromBones(st.c->effIni, k->GetName()))
                continue;
            chosen = k;
            // Normally the last suitable child wins. In a LOD load the search stops at the first
            // one the main scene has no node for.
            if (st.lodLoad && k->GetName() && !st.c->mainScene->FindNode(k->GetName()))
                break;
        }
        if (!chosen)
            continue;
        CMallaTri* mesh = MeshOf(chosen);
        // Once is enough: the pass moves meshes between nodes and leaves all placements alone.
        if (!updated) {
            s->UpdateAllTransforms();
            updated = true;
        }
        if (!mesh->skin) {
            M4D m;
            MatrixMultiply(&m, chosen->world, bone->bindInverse);
            mesh->Transform(m);
        }
        // Cleared directly and not through DeleteObject, since the mesh lives on: it passes to the
        // bone, and only one node may hold it.
        chosen->object = nullptr;
        bone->SetObject(mesh);
        bone->flags &= ~uint32_t(NODO_NO_TRANS | NODO_NO_RENDER | NODO_HIDDEN);
        // The bone now draws this mesh, so its shadow flags are taken from the child and its own
        // are discarded.
        bone->flags = (bone->flags & ~shadows) | (chosen->flags & shadows);
        chosen->flags |= NODO_NO_TRANS | NODO_UNUSED | NODO_NO_RENDER | NODO_HIDDEN;
    }
}

// ---- indices, masks and levels of detail ------------------------------------

bool IsSkinnedMesh(const CNodo3D* n) {
    // A mesh can be held in either of two classes, each with its own way of telling whether it is
    // skinned.
    if (n->GetObjectType() == OBJ3D_MALLATRI)
        return static_cast<CMallaTri*>(n->object)->IsSkinned();
    if (n->GetObjectType() == OBJ3D_MALLAD3D)
        return static_cast<CMallaD3D*>(n->object)->skinned != 0;
    return false;
}

// skinned: a mesh of the load may carry skin records.
void AssignNodeIndices(const sPassState& st, bool skinned) {
    CEscena* s = st.scene;
    // the used nodes first, then the unused ones, each in list order
    int next = 0;
    // Used nodes get a run of indices from 0 without gaps and unused ones follow: used, unused,
    // used become 0, 2, 1.
    std::vector<CNodo3D*> unused;
    for (CNodo3D* n = s->first; n; n = n->next) {
        if (n->flags & NODO_UNUSED)
            unused.push_back(n);
        else
            n->nodeIndex = next++;
    }
    for (CNodo3D* n : unused)
        n->nodeIndex = next++;
    // made at the first skinned mesh: an entry a node is an allocation a node
    std::unordered_map<int, int> indexOfId;
    bool mapped = false;
    for (CNodo3D* n = skinned ? s->first : nullptr; n; n = n->next) {
        CMallaTri* m = MeshOf(n);
        if (!m || !m->skin)
            continue;
        if (!mapped) {
            // Must see the ids from the load, so this pass runs before LinkLodNodes overwrites
            // them. With a repeated id the first node in the list counts.
            for (CNodo3D* k = s->first; k; k = k->next)
                if (k->id >= 0)
                    indexOfId.emplace(k->id, k->nodeIndex);
            mapped = true;
        }
        for (int v = 0; v < m->GetVertexCount(); ++v) {
            SkinRecord& r = m->GetSkinRecord(v);
            for (int b = 0; b < r.influenceCount && b < 3; ++b) {
                auto it = indexOfId.find(r.bones[b]);
                // After this the skin holds node indices and no longer ids, so the step must not
                // be repeated. An id no node has becomes -1.
                r.bones[b] = int16_t(it != indexOfId.end() ? it->second : -1);
            }
        }
    }
    if (st.animLoad || st.lodLoad)
        return;
    CIniFile* own = st.c->ownIni;
    const uint32_t all = ~0u;
    const uint32_t keepsAll = NODO_COLLIDE | NODO_SCENE_ROOT | NODO_SLERP | NODO_EFFECT | NODO_BONE_USED | NODO_BONE;
    for (CNodo3D* n = s->first; n; n = n->next) {
        const char* name = NameOf(n);
        int32_t v = -1;
        // Without an entry in the model's ini, the floor and camera nodes count as 0 and all
        // others as -1, meaning undecided.
        if (!own || own->ReadInt("AnimNodes", name, &v) != 0)
            v = (!strcasecmp(name, "DC_Floor") || !strcasecmp(name, "DC_Camera")) ? 0 : -1;
        uint32_t allowed = all;
        // The first rule that fits decides: the ini value, then unused bones (nothing), bones
        // (everything), and skinned meshes without children, which keep visibility and user
        // parameters only. Without bit 4 all channels are allowed.
        if (st.optimize & 4) {
            if (v == 0)
                allowed = 0;
            else if (v > 0)
                allowed = all;
            else if ((n->flags & NODO_BONE) && (n->flags & NODO_UNUSED))
                allowed = 0;
            else if (n->flags & NODO_BONE)
                allowed = all;
            else if (IsSkinnedMesh(n) && !HasChildren(s, n)) {
                if (n->flags & keepsAll)
                    DebugPrintf("AniMask: skinned mesh node: %s [f:%08X] (node animation NOT discarded)\n", name,
                                n->flags);
                else
                    allowed = ANIMCH_VIS | ANIMCH_USERPARAMS;
            }
        }
        // The mask stores what is discarded, the reverse of allowed: everything allowed gives 0,
        // nothing allowed gives -1.
        n->animationMask = int32_t(~allowed);
    }
}

// Both mesh classes give the same word, so LinkLodNodes does not report a mismatch when two scenes
// hold their meshes differently.
const char* ClassName(const CNodo3D* n) {
    switch (n->GetObjectType()) {
    case OBJ3D_NONE:
        return "Dummy";
    case OBJ3D_MALLATRI:
    case OBJ3D_MALLAD3D:
        return "Mesh";
    case OBJ3D_CAMARA:
        return "Camera";
    case OBJ3D_LUZ:
        return "Light";
    case OBJ3D_PORTAL:
        return "Portal";
    default:
        return "Other";
    }
}

// Ties each node of a LOD scene to its namesake in the main scene and reports differences in
// class, parent and placement. The differences are only printed; the link is kept.
void LinkLodNodes(const sPassState& st) {
    CEscena* main = st.c->mainScene;
    CIniFile* mainIni = main->properties;
    st.scene->SetMainLODSceneName(main->GetName());
    for (CNodo3D* n = st.scene->first; n; n = n->next) {
        const char* name = NameOf(n);
        CNodo3D* m = n->GetName() ? main->FindNode(name) : nullptr;
        // Uses the main scene's indices, which must already be assigned. -1 marks a node without a
        // twin, which is also left out of the comparisons.
        n->lodTwinIndex = m ? m->nodeIndex : -1;
        if ((mainIni && mainIni->GetInt("XRefNodes", name, 0) != 0) || (n->flags & NODO_EFFECT))
            n->flags |= NODO_XREF;
        n->id = m ? m->id : -1;
        if (!m) {
            DebugPrintf("WARN: LOD node not found in MainLOD [Node: %s]\n", name);
            continue;
        }
        if (std::strcmp(ClassName(n), ClassName(m)) != 0) {
            DebugPrintf("ERROR: LOD node class is invalid: %s [c:%s]\n", name, ClassName(n));
            DebugPrintf("ERROR: LOD main-node class is invalid: %s [c:%s]\n", name, ClassName(m));
        }
        if (m->flags & NODO_UNUSED)
            DebugPrintf("WARN: LOD node is invalid: %s [f:%08X]\n", name, m->flags);
        if (std::strcmp(NameOf(n->parent), NameOf(m->parent)) != 0)
            DebugPrintf("WARN: LOD node parent mismatch [Node: %s]\n", name);
        V3D d = n->position - m->position;
        if (std::fabs(d.x) > 0.025f || std::fabs(d.y) > 0.025f || std::fabs(d.z) > 0.025f) {
            char text[96];
            std::snprintf(text, sizeof(text), "%.3f, %.3f, %.3f", double(d.x), double(d.y), double(d.z));
            DebugPrintf("WARN: LOD node Pos mismatch [Node: %s] (%s)\n", name, text);
        }
        const V4D &a = n->rotation, &b = m->rotation;
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped.
        float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
        // The angle between the two rotations in degrees: a dot of 0.99 is about 16.2. min keeps a
        // dot rounded just above 1 within the range of acos.
        float angle = 2.0f * std::acos(std::min(1.0f, dot)) * 180.0f / float(M_PI);
        if (angle > 0.1f)
            DebugPrintf("WARN: LOD node QRot mismatch [Node: %s]\n", name);
    }
}

void BindAnimation(const sPassState& st) {
    CEscena* s = st.scene;
    // A scene loaded with its own animation is mapped onto its own nodes.
    if (!st.animLoad) {
        if (st.c->anim && s->animation)
            BuildAnimationNodeMap(s, s);
        return;
    }
    CEscena* model = st.c->modelScene;
    if (s->animation) {
        // The tracks are compacted before the map to the model's nodes is built from them.
        CompactAnimationTracks(s);
        SetAnimationRootOffset(model, s, model->GetRootNodeName());
        BuildAnimationNodeMap(model, s);
    }
    // An animation scene keeps only its tracks. The passes that follow find an empty node list.
    s->DeleteAllNodes();
}

} // namespace

// Tells bones by name, with case mattering: one of four prefixes, or "Bo" with one or two more
// characters and then a blank or underscore.
bool M3DIsBoneName(const char* n) {
    if (!n)
        return false;
    for (const char* prefix : {"Bip ", "Bip_", "BipB", "Bone"})
        if (!std::strncmp(n, prefix, 4))
            return true;
    size_t len = std::strlen(n);
    auto gap = [](char c) { return c == ' ' || c == '_'; };
    if (len < 4 || n[0] != 'B' || n[1] != 'o')
        return false;
    if (gap(n[3]))
        return true;
    // Five characters, with an F in third or fourth place: "BoF1 " and "Bo1F_" both count. The
    // length is tested first because n[4] is read.
    return len >= 5 && (n[3] == 'F' || n[2] == 'F') && gap(n[4]);
}

// Nodes with one of these prefixes, in any case, or listed in either ini section count as main
// nodes. A node without a name is never one.
bool M3DIsMainNode(const char* name, CIniFile* ini) {
    if (!name)
        return false;
    for (const char* prefix : {"DR_", "DM_", "DC_", "DF_", "D_Cam-", "Actor_", "Traffic_"})
        if (!strncasecmp(name, prefix, std::strlen(prefix)))
            return true;
    return ini && (ini->GetInt("SuperNodes", name, 0) != 0 || ini->GetInt("MainNodes", name, 0) != 0);
}

void SortNodesParentsFirst(CEscena* s) {
    std::vector<CNodo3D*> order;
    for (CNodo3D* n = s->first; n; n = n->next)
        order.push_back(n);
    // The usual list passes without the sorted array: each parent the one before's or among the
    // first few nodes, before its child.
    const CNodo3D* seen = nullptr;
    bool usual = true;
    // seen is the last parent confirmed to stand earlier. Any other parent is looked for among the
    // first 16 nodes up to this one; if it is not there, the full check below decides.
    for (size_t i = 0; i < order.size() && usual; ++i) {
        const CNodo3D* p = order[i]->parent;
        if (!p || p == seen)
            continue;
        usual = false;
        for (size_t k = 0; k <= i && k < 16 && !usual; ++k)
            usual = order[k] == p;
        seen = p;
    }
    if (usual)
        return;
    // each node's place, found by its address: one sorted array, no entry allocated per node
    typedef std::pair<const CNodo3D*, size_t> Place;
    std::vector<Place> at(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        at[i] = Place(order[i], i);
    auto byAddress = [](const Place& a, const Place& b) { return std::less<const CNodo3D*>()(a.first, b.first); };
    std::sort(at.begin(), at.end(), byAddress);
    // Null for a parent outside this scene's list. Such a node then counts as correctly placed.
    auto placeOf = [&](const CNodo3D* n) -> Place* {
        auto it = std::lower_bound(at.begin(), at.end(), Place(n, 0), byAddress);
        return it != at.end() && it->first == n ? &*it : nullptr;
    };
    auto parentAfter = [&](size_t i) {
        const CNodo3D* p = order[i]->parent;
        const Place* place = p ? placeOf(p) : nullptr;
        return place && place->second > i ? long(place->second) : -1L;
    };
    bool sorted = true;
    for (size_t i = 0; i < order.size() && sorted; ++i)
        sorted = parentAfter(i) < 0;
    if (sorted)
        return;
    // A parent loop would keep the sweeps going; the budget ends them.
    long budget = long(order.size()) * long(order.size()) + 16;
    for (bool moved = true; moved && budget > 0;) {
        moved = false;
        for (size_t i = 0; i < order.size() && budget > 0; ++i)
            for (long j = parentAfter(i); j >= 0 && budget > 0; j = parentAfter(i), --budget) {
                // A node changes places with its later parent until slot i holds one whose parent
                // is earlier. With C under B under A, the list C, B, A goes to B, C, A, then A, C,
                // B, and slot 1 makes it A, B, C.
                std::swap(order[i], order[size_t(j)]);
                // Both places must follow the swap, as parentAfter reads them on the next turn.
                placeOf(order[i])->second = i;
                placeOf(order[size_t(j)])->second = size_t(j);
                moved = true;
            }
    }
    if (budget <= 0)
        DebugPrintf("WARNING : scene '%s': node parents form a loop; order left as far as it got\n",
                    s->GetName() ? s->GetName() : "");
    for (CNodo3D* n : order)
        n->AddRef(); // held while the list is rebuilt
    while (s->first)
        s->RemoveNode(s->first);
    CNodo3D* last = nullptr;
    for (CNodo3D* n : order) {
        // Only the first node goes through AddNode; the rest are linked by hand behind it, which
        // fixes the order exactly.
        if (!last) {
            s->AddNode(n);
        } else {
            last->SetNext(n);
            n->SetPrev(last);
            n->scene = s;
        }
        last = n;
    }
    // Gives back the references taken before the list was emptied, now that the nodes are in it
    // again.
    for (CNodo3D* n : order)
        n->DecRef();
}

void RunM3DPostLoadPasses() {
    M3DLoadContext& c = M3D();
    CEscena* s = c.scene;
    if (!s)
        return;
    // Built before any pass runs, as the record count must be that of the file just read.
    sPassState st{&c, s, c.modelScene != nullptr, c.mainScene != nullptr, GetM3DVars().OptimizeNodes, c.records.size()};
    // skin records come from the file's skins, each pending here until bound,
    // or from a collapse into one skinned mesh
    bool skinned = !c.skins.empty();
    CollectSceneMaterials(s);
    if (!st.animLoad)
        WriteEnvFiles(c.path, s, c.ownIni != nullptr);
    // First of the node passes, since those after it decide by the flags it sets.
    ApplyNodeTags(st);
    if (!st.animLoad)
        DropRenderlessObjects(st);
    BuildVegetation(st);
    // the hierarchy's passes leave their list parents first (pruning keeps
    // the order), and parents come only from earlier nodes or by checked
    // changes: no loop, so a sorted list sorts to itself
    bool sorted = false;
    if (st.animLoad) {
        MatchModelHierarchy(st);
        sorted = true;
    } else {
        if (c.version >= 13)
            ApplyNodeIniFlags(st);
        if (st.optimize != 0) {
            ReparentNodes(st);
            sorted = true;
        }
    }
    CNodo3D* root = st.animLoad ? nullptr : ChooseRootNode(st);
    // Compared before SetRootNode changes the hierarchy. It decides whether the list must be
    // sorted again and whether bind poses have to wait.
    const bool rootMoved = root && root != SceneRootNode(s);
    SetRootNode(st, root);
    if (!sorted || rootMoved)
        SortNodesParentsFirst(s);
    // the tracks made relative would change an animated node's pose, and a
    // moved root every node's world
    const bool bindNow = !rootMoved && !c.anim;
    MakeTransformsRelative(st, c.anim, bindNow);
    // The root's placement moves to the scene as an offset, and the node itself sits at the
    // origin. The bind poses taken afterwards therefore do not contain it.
    if (rootMoved) {
        s->rootOffset = root->position;
        root->flags |= NODO_SCENE_ROOT;
        root->position = V3D();
    }
    LinkNodeTargets(st);
    if (!bindNow)
        RecordBindPose(st);
    // Matches the reader, which takes skins only from files above version 12.
    if (c.version >= 13)
        BindSkins(st);
    // Whatever was not bound is dropped here, so no entry outlives a mesh that the merging passes
    // delete.
    c.skins.clear();
    if (!st.animLoad && c.ownIni) {
        // Collapsing into a skinned mesh takes precedence when both keys are set. Only then can a
        // scene without skins in its file need its skin indices translated later.
        if (c.ownIni->GetBool("Model", "colapsar_physique", false)) {
            CollapseMeshes(st, true);
            skinned = true;
        }
        else if (c.ownIni->GetBool("Model", "colapsar_malla", false))
            CollapseMeshes(st, false);
    }
    // Needs the bind inverses recorded above, and comes after any collapse, which may already have
    // taken the meshes.
    MergeTaggedMeshes(st);
    // The last use of the records' contents is behind us. Later passes ask only whether a node had
    // one, which the saved count answers.
    c.records.clear();
    s->PruneNodes(0, true);
    PrintNodesTree(st);
    if (!st.animLoad) {
        // Runs before meshes move onto bones, so a bone that receives one gets its hidden and
        // undrawn flags lifted again.
        if (st.optimize & 1)
            MarkUnusedNodes(st);
        if (st.optimize & 2)
            CollapseIntoBones(st);
    }
    s->MergeMeshes(false, "(+merge_nodes)");
    s->PruneNodes(0, true);
    BindAnimation(st);
    // Comes after the last merge and prune, so that no index is given to a node that is about to
    // disappear.
    AssignNodeIndices(st, skinned);
    if (st.lodLoad)
        LinkLodNodes(st);
    s->ComputeBounds();
    // a damaged file is not made into a cache that later loads would trust
    if (st.animLoad && GetM3DVars().CM3_UseScenes != 0 && !c.failed)
        WriteCM3Cache(c.path, s);
}
