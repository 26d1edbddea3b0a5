// Scene nodes: links, searches, pose evaluation, transform and draw.
#include "Engine3d/Engine/Nodo3D.h"

#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/MatrixOps.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/animacion/Animacion.h"
#include "Engine3d/Engine/animacion/ModelPose.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Engine3d/Util/Cadenas/PathText.h"
#include "Fx/Engine/NodeFX.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Quaternion.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/arena/Poison.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

cIGvar R_SkipAnim("R_SkipAnim", 0, 0, "Disable node animation (0/1)");
cIGvar R_SkipAnimVis("R_SkipAnimVis", 0, 0, "Disable node visibility anim (0/1)");
cIGvar R_SkipNodeFX("R_SkipNodeFX", 0, 0, "Disable node effects (0/1)");
cIGvar R_SkipNodeRot("R_SkipNodeRot", 0, 0, "Disable node rotation modifiers (0/1)");
cIGvar R_NodeSlerp2("R_NodeSlerp2", 1, 0, "Slerp2 mode for nodes (0/1/2)");
// The engine's own count of live nodes: read-only to the console and scripts.
namespace {
// Raised in the constructor and lowered in the destructor, so nodes that are not made through
// operator new are counted too.
int g_nodo3DCount = 0;
}
cIGvar R_Nodo3D_Count("R_Nodo3D_Count", &g_nodo3DCount, GV_READONLY, "Node3D counter");

namespace {

// Replaces a counted list or parent link: never deletes.
void SetLink(CNodo3D** link, CNodo3D* node) {
    // The new node is counted before the old one is let go, so setting a link to the node it
    // already holds never passes through zero.
    if (node)
        node->AddRef();
    CNodo3D* old = *link;
    *link = node;
    // The count returned is ignored. Whoever holds the last real reference has to delete the node.
    if (old)
        old->DecRef();
}

bool SameName(const char* a, const char* b) {
    // A missing name matches nothing, not even another missing name.
    return a && b && std::strcmp(a, b) == 0;
}

CAnimacion* AnimationOf(const sAnimInstance* instance) {
    return instance && instance->scene ? instance->scene->animation : nullptr;
}

V4D Conj(const V4D& q) {
    // For the unit quaternions used here the conjugate is the inverse rotation.
    return V4D(-q.x, -q.y, -q.z, q.w);
}

V4D Mul(const V4D& a, const V4D& b) {
    V4D r;
    QuatMultiply(&r, a, b);
    return r;
}

M4D RotationMatrix(const V4D& q) {
    M4D m;
    QuatToMatrix(&m, q);
    return m;
}

float Dot4(const V4D& a, const V4D& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

float AcosClamped(float v) {
    // Rounding can push a dot product just past 1, where acos would return NaN.
    return std::acos(v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v));
}

const float kRadToDeg = 57.29577951f;

} // namespace

V4D* Slerp2(V4D* out, const V4D& a, const V4D& in, float t) {
    // A copy, since its sign may be turned below; the output may therefore be the same object as
    // either input.
    V4D b = in;
    float d = Dot4(a, b);
    // q and -q are the same rotation. Turning the sign here picks the shorter arc, as a plain
    // slerp does.
    if (d < 0.0f) {
        b = V4D(-b.x, -b.y, -b.z, -b.w);
        d = -d;
    }
    // Goes back to the long way when the two rotations lie on opposite sides of rest. For +100 and
    // -100 degrees about one axis, the first flip leaves w at 0.64 and -0.64 and d at 0.17: the
    // angles add up to 200, the short arc is 160, so the sign turns back. Halfway then gives no
    // rotation at all instead of a half turn.
    if (a.w * b.w < 0.0f &&
        (2.0f * AcosClamped(std::fabs(a.w)) + 2.0f * AcosClamped(std::fabs(b.w))) * kRadToDeg > 180.0f &&
        2.0f * AcosClamped(d) * kRadToDeg > 80.0f) {
        b = V4D(-b.x, -b.y, -b.z, -b.w);
        d = -d;
    }
    float ka, kb;
    // Below about 2.6 degrees of arc (d above 0.999) the sine is too close to zero to divide by,
    // and a linear mix is used.
    if (1.0f - std::fabs(d) > 0.001f) {
        float theta = AcosClamped(d);
        float st = std::sin(theta);
        ka = std::sin((1.0f - t) * theta) / st;
        kb = std::sin(t * theta) / st;
    } else {
        ka = 1.0f - t;
        kb = t;
    }
    *out = V4D(ka * a.x + kb * b.x, ka * a.y + kb * b.y, ka * a.z + kb * b.z, ka * a.w + kb * b.w);
    return out;
}

namespace {

// A run of node slots from one block. A slot's header holds its run and, while
// the slot is free, the next free slot of the run; the node after it starts a
// cache line, so a walk that reads a node's first fields reads one line of it.
// A run with room is in the open list; a run goes back to the heap with its
// last node, so a scene deleted whole keeps nothing and the next one starts on
// fresh runs. After the slots come their nodes' short names, one buffer a
// slot, so names set in the order the nodes are made lie in that order too.
struct NodeRun {
    // The open-list links mean something only while the run has room; CloseRun leaves them stale
    // and OpenRun sets them again.
    NodeRun* prevOpen;
    NodeRun* nextOpen;
    unsigned char* freed;
    unsigned char* slots;
    uint32_t fresh; // this slot and those after it were never handed out
    uint32_t live;
};

struct SlotHeader {
    NodeRun* run; // null for a block of its own
    unsigned char* nextFreed;
};

const uint32_t kRunSlots = 64;
// 16 bytes, so the node keeps the allocator's alignment
const size_t kSlotHeader = (sizeof(SlotHeader) + 15) & ~size_t(15);
const size_t kLine = 64;
// Rounded up to whole lines, so all slots of a run share one alignment. As an example, a 16-byte
// header and a 200-byte node make 216, rounded to 256.
const size_t kSlotSize = (kSlotHeader + sizeof(CNodo3D) + kLine - 1) & ~(kLine - 1);
// a name and its end within 16 bytes, four to a line
const size_t kNameBytes = 16;
// The extra line is slack for moving the first node onto a line boundary; the name buffers follow
// the last slot.
const size_t kRunBytes = sizeof(NodeRun) + kLine + kRunSlots * (kSlotSize + kNameBytes);

// Guards the open list and the fields of every run. OpenRun and CloseRun do not lock and expect
// their caller to hold it.
std::mutex g_runLock;
NodeRun* g_openRuns = nullptr;
// the node being made and its name buffer, from operator new to the constructor
thread_local void* t_madeNode = nullptr;
// The constructor has no parameter for the buffer, so it travels through these two; being per
// thread, nodes made at the same time on two threads do not mix.
thread_local char* t_madeNameBuffer = nullptr;

SlotHeader* HeaderOf(unsigned char* slot) {
    return reinterpret_cast<SlotHeader*>(slot);
}

void OpenRun(NodeRun* run) {
    run->prevOpen = nullptr;
    run->nextOpen = g_openRuns;
    if (g_openRuns)
        g_openRuns->prevOpen = run;
    // The run goes to the head, so the next TakeSlot draws from it.
    g_openRuns = run;
}

void CloseRun(NodeRun* run) {
    if (run->prevOpen)
        run->prevOpen->nextOpen = run->nextOpen;
    else
        g_openRuns = run->nextOpen;
    if (run->nextOpen)
        run->nextOpen->prevOpen = run->prevOpen;
}

unsigned char* TakeSlot() {
    std::lock_guard<std::mutex> hold(g_runLock);
    // The head always has a free slot, because a full run leaves the list at once. No search is
    // needed.
    NodeRun* run = g_openRuns;
    if (!run) {
        run = static_cast<NodeRun*>(MemAlloc(kRunBytes, "Engine3d/Engine/Nodo3D", __LINE__, MEMORY_TYPE_CNodo3D));
        if (!run)
            return nullptr;
        run->freed = nullptr;
        // Finds the line boundary for the first node and steps back over its header. If the run's
        // fields end at 0x1038, the sum is 0x1087, the node goes to 0x1080 and the slot starts at
        // 0x1070.
        uintptr_t firstNode = reinterpret_cast<uintptr_t>(run + 1) + kSlotHeader + kLine - 1;
        run->slots = reinterpret_cast<unsigned char*>((firstNode & ~uintptr_t(kLine - 1)) - kSlotHeader);
        run->fresh = 0;
        run->live = 0;
        OpenRun(run);
        // Slots not handed out are poisoned, so memory checking can report a stray access. Headers
        // open one at a time as fresh slots are taken.
        MEM_POISON(run->slots, kRunSlots * kSlotSize);
    }
    // Returned slots are used again before fresh ones. With none returned and the run not full,
    // fresh is below kRunSlots.
    unsigned char* slot = run->freed;
    if (slot) {
        run->freed = HeaderOf(slot)->nextFreed;
    } else {
        slot = run->slots + run->fresh++ * kSlotSize;
        MEM_UNPOISON(slot, kSlotHeader);
    }
    HeaderOf(slot)->run = run;
    if (++run->live == kRunSlots)
        CloseRun(run);
    return slot;
}

void GiveSlot(unsigned char* slot) {
    std::lock_guard<std::mutex> hold(g_runLock);
    NodeRun* run = HeaderOf(slot)->run;
    // A full run was taken off the list, so it has to go back on before its count drops.
    if (run->live == kRunSlots)
        OpenRun(run);
    // The run is on the list at this point in any case, which CloseRun needs. The block is
    // unpoisoned as a whole before the heap gets it back.
    if (--run->live == 0) {
        CloseRun(run);
        MEM_UNPOISON(run, kRunBytes);
        MemFree(run);
        return;
    }
    HeaderOf(slot)->nextFreed = run->freed;
    run->freed = slot;
    // The header stays readable, since it holds the link to the next free slot.
    MEM_POISON(slot + kSlotHeader, kSlotSize - kSlotHeader);
}

} // namespace

void* CNodo3D::operator new(size_t size) {
    unsigned char* slot;
    t_madeNameBuffer = nullptr;
    // A derived class too big for a slot gets its own block with a null run, and its node has no
    // name buffer.
    if (size <= kSlotSize - kSlotHeader) {
        slot = TakeSlot();
        if (slot) {
            NodeRun* run = HeaderOf(slot)->run;
            // The slot's index picks the buffer: slot 3 has its name 48 bytes into the name area.
            t_madeNameBuffer = reinterpret_cast<char*>(run->slots + kRunSlots * kSlotSize +
                                                       size_t(slot - run->slots) / kSlotSize * kNameBytes);
        }
    } else {
        slot = static_cast<unsigned char*>(MemAlloc(kSlotHeader + size, "Engine3d/Engine/Nodo3D", __LINE__,
                                                    MEMORY_TYPE_CNodo3D));
        if (slot)
            HeaderOf(slot)->run = nullptr;
    }
    if (!slot)
        throw std::bad_alloc();
    // Only the bytes asked for are opened; the padding up to the end of the slot stays poisoned.
    MEM_UNPOISON(slot + kSlotHeader, size);
    t_madeNode = slot + kSlotHeader;
    return slot + kSlotHeader;
}

void CNodo3D::operator delete(void* p) noexcept {
    if (!p)
        return;
    unsigned char* slot = static_cast<unsigned char*>(p) - kSlotHeader;
    // The header before the node tells where it came from, so the size need not be known here.
    if (HeaderOf(slot)->run)
        GiveSlot(slot);
    else
        MemFree(slot);
}

CNodo3D::CNodo3D() {
    ++g_nodo3DCount;
    // A node built outside operator new, on the stack for instance, fails this test and does not
    // take a buffer meant for another.
    if (t_madeNode == this)
        m_nameBuffer = t_madeNameBuffer;
    t_madeNode = nullptr;
}

void CNodo3D::SetName(const char* text) {
    SetNameInto(text, m_nameBuffer, m_nameBuffer ? kNameBytes : 0);
}

CNodo3D::~CNodo3D() {
    // The object, effect, properties and parent go first, while the node's list links are still in
    // place.
    Release();
    // Links a holder outside a list may leave behind.
    SetLink(&next, nullptr);
    SetLink(&prev, nullptr);
    --g_nodo3DCount;
}

void CNodo3D::SetNext(CNodo3D* node) {
    SetLink(&next, node);
}

void CNodo3D::SetPrev(CNodo3D* node) {
    SetLink(&prev, node);
}

// The old parent comes back with its count already given up, so the pointer holds no reference for
// the caller.
CNodo3D* CNodo3D::SetParent(CNodo3D* node) {
    CNodo3D* old = parent;
    SetLink(&parent, node);
    return old;
}

CNodo3D* CNodo3D::FindBackward(const char* name) {
    if (!name)
        return nullptr;
    // Searches only earlier nodes. A parent found this way stands before its child, so a walk in
    // list order has its world matrix ready when the child needs it.
    for (CNodo3D* n = prev; n; n = n->prev)
        if (SameName(n->GetName(), name))
            return n;
    return nullptr;
}

CNodo3D* CNodo3D::SetParentByName(const char* name) {
    // An unknown or null name clears the parent and makes the node a root.
    return SetParent(FindBackward(name));
}

void CNodo3D::Detach() {
    // The neighbours are joined to each other while this node still knows both. In A, B, C,
    // detaching B makes A and C point at each other and takes two counts from B, which is not
    // deleted even if none remain.
    if (prev)
        prev->SetNext(next);
    if (next)
        next->SetPrev(prev);
    SetLink(&prev, nullptr);
    SetLink(&next, nullptr);
}

CNodo3D* CNodo3D::FindNode(const char* name, bool fromSelf) {
    if (!name)
        return nullptr;
    // With fromSelf false the search starts at the following node, so a caller can step from one
    // match to the next.
    for (CNodo3D* n = fromSelf ? this : next; n; n = n->next)
        if (SameName(n->GetName(), name))
            return n;
    return nullptr;
}

CNodo3D* CNodo3D::FindNodeWild(const char* pattern, bool fromSelf) {
    if (!pattern)
        return nullptr;
    for (CNodo3D* n = fromSelf ? this : next; n; n = n->next)
        if (n->GetName() && WildcardMatch(pattern, n->GetName(), false))
            return n;
    return nullptr;
}

CCamara* CNodo3D::FindCamera(const char* name) {
    // Starts at this node itself; a null name accepts the first camera.
    for (CNodo3D* n = this; n; n = n->next)
        if (n->GetObjectType() == OBJ3D_CAMARA && (!name || SameName(n->GetName(), name)))
            return static_cast<CCamara*>(n->object);
    return nullptr;
}

CLuz* CNodo3D::FindLight(const char* name) {
    for (CNodo3D* n = this; n; n = n->next)
        if (n->GetObjectType() == OBJ3D_LUZ && (!name || SameName(n->GetName(), name)))
            return static_cast<CLuz*>(n->object);
    return nullptr;
}

void CNodo3D::SetObject(IObjeto3D* obj) {
    // Null is ignored, so this cannot clear the object; DeleteObject does that. The old object is
    // not deleted here, and BuildMallaD3D disposes of its source mesh before calling.
    if (obj)
        object = obj;
}

void CNodo3D::DeleteObject() {
    // The extra count keeps the node's count above zero if the object's destructor drops a
    // reference to it. The pointer is cleared first, so code run from that destructor sees no
    // object.
    AddRef();
    IObjeto3D* obj = object;
    object = nullptr;
    delete obj;
    DecRef();
}

IObjeto3D* CNodo3D::GetDrawObject(CNodoR* entry) {
    // A copy held by the model's entry takes precedence over the object all users of the scene
    // share.
    if (entry && entry->objectCopy)
        return entry->objectCopy;
    return object;
}

void CNodo3D::Release() {
    // Held for the same reason as in DeleteObject. Every pointer is cleared after its delete, so a
    // call before the destructor's own finds nothing left to free.
    AddRef();
    delete nodeEffect;
    nodeEffect = nullptr;
    DeleteObject();
    SetLink(&parent, nullptr);
    delete properties;
    properties = nullptr;
    DecRef();
}

void CNodo3D::SetRagdollBone(uint8_t value) {
    ragdollBone = value;
    // World matrices are chained through the parents, so a bone is only right if every ancestor is
    // transformed; UpdateTransform would skip one with NODO_NO_TRANS.
    for (CNodo3D* n = this; n; n = n->parent) {
        n->neededByRagdoll = 1;
        if (n->flags & NODO_NO_TRANS) {
            n->flags &= ~uint32_t(NODO_NO_TRANS);
            DebugPrintf("WARN: Node with NODO_NO_TRANS needed for ragdoll: %s\n", n->GetName() ? n->GetName() : "");
        }
    }
}

bool CNodo3D::UsesSlerp2() const {
    int mode = R_NodeSlerp2.GetValue();
    // Mode 0 never uses it, 1 leaves it to the node's flag, 2 uses it for all nodes.
    return mode == 2 || (mode == 1 && (flags & NODO_SLERP));
}

bool CNodo3D::EvaluateChannel(const sChannelSample& s, V3D* pos, V4D* rot) {
    CAnimacion* a = AnimationOf(s.current);
    CAnimNodo* track = a ? a->GetNodeTrack(id) : nullptr;
    // False tells EvaluatePose to leave this channel out, so a clip without a track for the node
    // does not disturb the channels below.
    if (!track || !track->SamplePosRot(pos, rot, s.currentFrame, s.currentFraction))
        return false;
    // The smooth sample replaces the position only; the rotation from SamplePosRot stands.
    if (flags & NODO_BEZIER_POS)
        track->SampleSmoothPos(pos, nullptr, s.currentFrame, s.currentFraction);
    CAnimacion* b = AnimationOf(s.previous);
    // The blend is the share of the previous clip: 0.25 gives three quarters current and one
    // quarter previous. If the previous clip has no sample for this node, the current one is used
    // whole.
    if (b && s.blend > 0.0f) {
        CAnimNodo* trackB = b->GetNodeTrack(id);
        V3D pb;
        V4D qb;
        if (trackB && trackB->SamplePosRot(&pb, &qb, s.previousFrame, s.previousFraction)) {
            if (flags & NODO_BEZIER_POS)
                trackB->SampleSmoothPos(&pb, nullptr, s.previousFrame, s.previousFraction);
            *pos = (1.0f - s.blend) * *pos + s.blend * pb;
            if (UsesSlerp2()) {
                // Blend relative to the rest rotation so the long way round stays possible.
                V4D rc = Conj(rotation), blended;
                Slerp2(&blended, Mul(*rot, rc), Mul(qb, rc), s.blend);
                *rot = Mul(blended, rotation);
            } else {
                // Copied because the result is written over the input.
                V4D qa = *rot;
                QuatSlerp(rot, qa, qb, s.blend);
            }
        }
    }
    return true;
}

bool CNodo3D::EvaluatePose(V3D* pos, V4D* rot) {
    CModelPose* pose = GetPublishedPose();
    if (R_SkipAnim.GetValue() || id < 0 || !pose)
        return false;
    V3D ps[4];
    V4D qs[4];
    float ws[4];
    int n = 0;
    // Channel 3 is the top layer. The walk goes down and stops at the first channel with full
    // weight, since nothing below it would show.
    for (int ch = 3; ch >= 0; --ch) {
        const sChannelSample& s = pose->samples[ch];
        if (!AnimationOf(s.current) || s.weight <= 0.0f)
            continue;
        if (!EvaluateChannel(s, &ps[n], &qs[n]))
            continue;
        ws[n++] = s.weight;
        if (s.weight >= 1.0f)
            break;
    }
    if (n == 0)
        return false;
    // Layers are folded from the lowest up. With channel 3 at weight 0.25 over channel 0 at 1, the
    // result is 0.25 of channel 3 and 0.75 of channel 0. The lowest layer's own weight is not
    // applied, so a lone channel at 0.3 counts in full.
    V3D p = ps[n - 1];
    V4D q = qs[n - 1];
    for (int k = n - 2; k >= 0; --k) {
        float w = ws[k];
        p = w * ps[k] + (1.0f - w) * p;
        V4D running = q;
        QuatSlerp(&q, running, qs[k], w);
    }
    *pos = p;
    *rot = q;
    return true;
}

CAnimNodo* CNodo3D::GetChannelTrack(int channel) {
    CModelPose* pose = GetPublishedPose();
    if (!pose || channel < 0 || channel > 3)
        return nullptr;
    CAnimacion* a = AnimationOf(pose->samples[channel].current);
    return a ? a->GetNodeTrack(id) : nullptr;
}

bool CNodo3D::GetAnimatedColor(V3D* colour, float* intensity) {
    CModelPose* pose = GetPublishedPose();
    if (!pose)
        return false;
    // The topmost channel with a light sample wins outright; weights and blends play no part. The
    // field of view and visibility searches work the same way.
    for (int ch = 3; ch >= 0; --ch) {
        const sChannelSample& s = pose->samples[ch];
        CAnimacion* a = AnimationOf(s.current);
        CAnimNodo* t = a ? a->GetNodeTrack(id) : nullptr;
        if (t && t->SampleLight(colour, intensity, s.currentFrame, s.currentFraction))
            return true;
    }
    return false;
}

bool CNodo3D::GetAnimatedFov(float* fov) {
    CModelPose* pose = GetPublishedPose();
    if (!pose)
        return false;
    for (int ch = 3; ch >= 0; --ch) {
        const sChannelSample& s = pose->samples[ch];
        CAnimacion* a = AnimationOf(s.current);
        CAnimNodo* t = a ? a->GetNodeTrack(id) : nullptr;
        if (t && t->SampleFov(fov, s.currentFrame, s.currentFraction))
            return true;
    }
    return false;
}

bool CNodo3D::GetAnimatedVisibility(uint8_t* vis) {
    CModelPose* pose = GetPublishedPose();
    if (R_SkipAnimVis.GetValue() || !pose)
        return false;
    for (int ch = 3; ch >= 0; --ch) {
        const sChannelSample& s = pose->samples[ch];
        CAnimacion* a = AnimationOf(s.current);
        CAnimNodo* t = a ? a->GetNodeTrack(id) : nullptr;
        if (t && t->SampleVisibility(vis, s.currentFrame, s.currentFraction))
            return true;
    }
    return false;
}

void CNodo3D::LocalMatrix(CNodoR* entry, const sNodeModifier* modifier, M4D* out) {
    V3D p = position;
    V4D q = rotation;
    V3D ap;
    V4D aq;
    if (EvaluatePose(&ap, &aq)) {
        q = aq;
        // The scene root takes the animated rotation but keeps its own position, so a clip cannot
        // carry the whole model away.
        if (!(flags & NODO_SCENE_ROOT))
            p = ap;
    }
    // Kind 1 acts on the local rotation, before the parent is applied; the other kinds act on the
    // world matrix in ApplyModifier.
    if (entry && modifier && modifier->kind == 1 && !R_SkipNodeRot.GetValue()) {
        sNodeModifier* m = const_cast<sNodeModifier*>(modifier);
        V4D l = q;
        ComposeAroundEulerRotations(&q, m->rotations[0], l, m->rotations[1]);
    }
    QuatToMatrix(out, q);
    MatrixTranslate(out, p);
}

void CNodo3D::ApplyModifier(CNodoR* entry, sNodeModifier* m, M4D* W) {
    if (!entry || !m || R_SkipNodeRot.GetValue())
        return;
    // Saved because kinds 2, 3 and 5 rebuild or turn the matrix and then put the node back at this
    // point.
    V3D t = W->GetTranslation();
    V4D q1, q2;
    switch (m->kind) {
    case 2: {
        V3D modelAngles = entry->GetModelAngles();
        // Overwrites the modifier's first rotation with the negated model angles on each call, so
        // a value stored there by a caller is lost for this kind.
        m->rotations[0].SetAngles(-modelAngles.x, -modelAngles.y, -modelAngles.z);
        m->rotations[0].GetQuaternion(&q1);
        m->rotations[1].GetQuaternion(&q2);
        // Wrapping q2 between q1 and its inverse turns it about axes given by the model's angles
        // instead of the world's.
        V4D q = Mul(Mul(q1, q2), Conj(q1));
        // With the translation cleared, the multiplication turns the node in place; the rotation
        // matrix carries the saved position back in.
        W->SetTranslation(V3D());
        M4D r = RotationMatrix(q);
        MatrixTranslate(&r, t);
        MatrixMultiplyInto(W, *W, r);
        break;
    }
    case 3:
        // The animated rotation is discarded: the result is the rest rotation in the world turned
        // by q2.
        m->rotations[1].GetQuaternion(&q2);
        *W = RotationMatrix(Mul(restWorldRotation, q2));
        MatrixTranslate(W, t);
        break;
    case 4: {
        m->rotations[0].GetQuaternion(&q1);
        M4D r = RotationMatrix(Mul(Mul(restWorldRotation, q1), Conj(restWorldRotation)));
        // The turn is on the left, applied before W, and has no translation of its own, so the
        // node's position is unchanged.
        MatrixMultiplyInto(W, r, *W);
        break;
    }
    case 5: {
        const EulerRotation& a = m->rotations[0];
        // Angles are added per axis, x with the opposite sign: (10, 20, 30) with (1, 2, 3) gives
        // (9, 22, 33).
        V3D e = W->GetEuler() + V3D(-a.x, a.y, a.z);
        V4D q;
        QuatFromEuler(&q, -e.x, -e.y, -e.z);
        *W = RotationMatrix(q);
        MatrixTranslate(W, t);
        break;
    }
    default:
        break;
    }
}

void CNodo3D::UpdateTransform(CNodoR* entry) {
    if (flags & NODO_NO_TRANS)
        return;
    sNodeModifier* modifier = nullptr;
    if (entry) {
        modifier = entry->modifier;
        // A node with a LOD twin follows the twin's entry for flags and modifier, so a change made
        // on the twin shows on both.
        if (lodTwinIndex >= 0) {
            if (CNodoR* twin = entry->GetLODTwinEntry()) {
                entry->flags = twin->flags;
                modifier = twin->modifier;
            }
        }
        // Such a node takes its results from its LOD parent and computes nothing itself; the frame
        // stamp below is not set here either.
        if (flags & NODO_XREF) {
            entry->CopyFromLODParent();
            return;
        }
    }
    ++FrameStats().transformedNodes;
    M4D local;
    LocalMatrix(entry, modifier, &local);
    // Uses the parent's stored matrix, so the parent must have been updated earlier in the same
    // walk. A root takes the model's placement from the published pose.
    if (parent) {
        MatrixMultiply(&world, local, parent->world);
    } else if (CModelPose* pose = GetPublishedPose()) {
        MatrixMultiply(&world, local, pose->baseMatrix);
    } else {
        world = local;
    }
    ApplyModifier(entry, modifier, &world);
    if (entry) {
        entry->GetSkinMatrix(&world);
        entry->UpdateOpacity();
        if ((flags & NODO_EFFECT) && !R_SkipNodeFX.GetValue())
            entry->RunNodeEffect(&world);
        M4D bind;
        // Undoes the rest placement and then applies the current one, which is what skinned
        // vertices need. It is worked out last so that the modifier, skin and effect changes to
        // world are included.
        MatrixMultiply(&bind, bindInverse, world);
        entry->SetMatrices(world, bind);
    }
    // The object updates after the entry has its matrices, since it is given that entry to read
    // from.
    if (IObjeto3D* obj = GetDrawObject(entry))
        obj->Update(entry);
    if (entry)
        entry->matrixFrame = RenderFrameCounter();
}

// The same steps as UpdateTransform, but into the caller's matrix and with the parent's matrix
// passed in; the node's world and the entry's stored matrices stay as they are. Without an entry,
// M must already hold the local matrix on the way in. For a NODO_XREF node with an entry, M is
// left untouched.
void CNodo3D::ComputeMatrix(CNodoR* entry, M4D* M, const M4D& parentMatrix) {
    sNodeModifier* modifier = nullptr;
    if (entry) {
        modifier = entry->modifier;
        if (lodTwinIndex >= 0) {
            if (CNodoR* twin = entry->GetLODTwinEntry()) {
                entry->flags = twin->flags;
                modifier = twin->modifier;
            }
        }
        if (flags & NODO_XREF)
            return;
        LocalMatrix(entry, modifier, M);
    }
    if (parent) {
        MatrixMultiplyInto(M, *M, parentMatrix);
    } else if (CModelPose* pose = GetPublishedPose()) {
        MatrixMultiplyInto(M, *M, pose->baseMatrix);
    }
    ApplyModifier(entry, modifier, M);
    if (entry) {
        entry->GetSkinMatrix(M);
        if ((flags & NODO_EFFECT) && !R_SkipNodeFX.GetValue())
            entry->RunNodeEffect(M);
    }
}

bool CNodo3D::GetMeshBounds(M4D* matrix, BBox3D* box, int mode, CNodoR* entry) {
    uint32_t type = GetObjectType();
    bool skinned;
    if (type == OBJ3D_MALLATRI) {
        CMallaTri* mesh = static_cast<CMallaTri*>(object);
        mesh->GetBounds(box, mode != 0);
        skinned = mesh->IsSkinned();
    } else if (type == OBJ3D_MALLAD3D) {
        CMallaD3D* mesh = static_cast<CMallaD3D*>(object);
        mesh->GetBounds(box, mode != 0);
        skinned = mesh->skinned != 0;
    } else {
        return false;
    }
    // The matrix is optional and brings the box into the world. A skinned mesh has its vertices in
    // rest placement, so the inverse bind comes first. An entry supplies the world of its own
    // model instead of the shared node's.
    if (matrix) {
        const M4D& w = entry ? entry->world : world;
        if (skinned)
            MatrixMultiply(matrix, bindInverse, w);
        else
            *matrix = w;
    }
    return true;
}

bool CNodo3D::BuildMallaD3D(unsigned options) {
    if (GetObjectType() != OBJ3D_MALLATRI)
        return false;
    CMallaTri* source = static_cast<CMallaTri*>(object);
    CMallaD3D* built = new CMallaD3D();
    // The source mesh is read here and may be deleted only afterwards. The object pointer is
    // cleared in between, so the node never points at a deleted mesh.
    built->BuildFromTriangleMesh(source, options, flags, &passMask, 0);
    object = nullptr;
    delete source;
    SetObject(built);
    built->SetOwner(this);
    return true;
}

void CNodo3D::Render(CNodoR* entry) {
    if (flags & (NODO_HIDDEN | NODO_NO_RENDER))
        return;
    if ((flags & NODO_NO_CAST_SHADOWS) && ShadowCasterPass == 1)
        return;
    // An entry is either drawn or skipped at the 0.5 threshold; a node drawn without an entry has
    // no such test.
    if (entry && ((entry->flags & CNodoR::FLAG_DISABLED) || entry->opacity < 0.5f))
        return;
    // A negative sector means the node belongs to none and is not culled by sector.
    if (sector >= 0 && !IsSectorVisible(sector))
        return;
    ++FrameStats().drawnNodes;
    if (IObjeto3D* obj = GetDrawObject(entry))
        obj->Render(entry);
}
