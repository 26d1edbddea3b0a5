/*
 * Creates, copies, releases and serializes the particles of the effect system, driven by a table
 * that ties a particle kind to its pool, block size and constructor. A birth takes a block from
 * the kind's pool or from the heap, and the particle remembers which, so that its release can give
 * the block back to the same place. The optional parts of a dynamic particle live in separate
 * records with pools of their own, and a null pointer means the part is absent. Parameters are
 * reached by name through a class's row table, then by field number down the chain from leaf to
 * dynamic to point.
 */
#include "Fx/Engine/ParticleSystem/Particle.h"

#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/WorldDummies.h"
#include "Fx/Engine/ParticleSystem/ParticlePointList.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ValueRamp.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlValueFormat.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>
#include <vector>

namespace PS {

namespace {

// Serial numbers of heap blocks start above every pool slot.
uint32_t g_heapSerial = 0x100000;

// Builds a T with its default constructor in memory the caller has already taken. Nothing is
// allocated here, so the block must hold at least sizeof(T) bytes, which is why a row's size and
// constructor have to name the same type.
template <class T> CParticle* Construct(void* block) {
    return new (block) T;
}

// One row per kind that can be made. The factories, the pool sizes and the type names all read
// this table, so a kind without a row cannot be created, sized or parsed.
struct KindRow {
    int kind;
    const char* name;
    int pool;
    size_t bytes;
    CParticle* (*construct)(void* block);
};

// In parse order.
constexpr KindRow kKinds[] = {
    {PARTICLE_STATIC, "PARTICLE_STATIC", PSPOOL_Static, sizeof(CParticleStatic), Construct<CParticleStatic>},
    {PARTICLE_DYNAMIC, "PARTICLE_DYNAMIC", PSPOOL_Dynamic, sizeof(CParticleDynamic), Construct<CParticleDynamic>},
    {PARTICLE_LEAF, "PARTICLE_LEAF", PSPOOL_Leaf, sizeof(CParticleLeaf), Construct<CParticleLeaf>},
    {PARTICLE_POINTLIST, "PARTICLE_POINTLIST", PSPOOL_PointList, sizeof(CParticlePointList), ConstructPointListParticle},
    {PARTICLE_GLASS, "PARTICLE_GLASS", PSPOOL_Glass, sizeof(CParticleGlass), ConstructGlassParticle},
};

// Nearly every particle is dynamic: its row without the search.
constexpr const KindRow* kDynamicRow = &kKinds[1];
// kDynamicRow is a fixed index. If a row were put in front of the dynamic one, FindKind would
// answer with the wrong size and constructor; this stops the build instead.
static_assert(kKinds[1].kind == PARTICLE_DYNAMIC, "the dynamic row moved");

// Gives null for a kind that has no row or whose row has no constructor, and callers take that as
// a kind that cannot be made.
inline const KindRow* FindKind(int kind) {
    if (kind == PARTICLE_DYNAMIC)
        return kDynamicRow;
    for (const KindRow& r : kKinds)
        if (r.kind == kind && r.construct)
            return &r;
    return nullptr;
}

// A kind's pool, looked up once: the pools live as long as the program.
VMemPool& KindPool(int poolId) {
    static VMemPool* pools[PSPOOL_COUNT] = {};
    // A reference to the cache entry, so that the assignment below fills the table and the next
    // call for this pool skips the lookup.
    VMemPool*& p = pools[poolId];
    if (!p)
        p = &ParticlePoolAt(poolId);
    return *p;
}

// A block of the pool, or of the heap when the pool cannot serve blocks of
// this size (not started, or set up for a smaller block).
void* TakeBlock(int poolId, size_t bytes, bool* fromHeap) {
    VMemPool& pool = ParticlePoolAt(poolId);
    // The size test comes first because a block of the pool must never be smaller than the object
    // put in it. With 64-byte blocks a request for 80 bytes leaves the pool alone and goes on to
    // the heap.
    void* block = pool.BlockBytes() >= bytes ? pool.Alloc() : nullptr;
    *fromHeap = block == nullptr;
    // A pool at its ceiling is meant to limit how many exist, so the heap does not step in then
    // and the caller gets null.
    if (!block && !pool.AtCeiling())
        block = MEM_ALLOC(bytes, MEMORY_TYPE_PS_vMemAlloc);
    return block;
}

// The flag must be the one TakeBlock gave for this very block, as heap memory and pool slots go
// back by different routes.
void GiveBlock(int poolId, void* block, bool fromHeap) {
    if (fromHeap)
        MemFree(block);
    else
        ParticlePoolAt(poolId).Free(block);
}

// Makes a record and notes in it where its block came from, which FreeRecord needs later. Null
// means there was no block, so the owner's pointer stays null and the part counts as absent.
template <class T> T* NewRecord(int poolId) {
    bool heap = false;
    void* block = TakeBlock(poolId, sizeof(T), &heap);
    if (!block)
        return nullptr;
    T* r = new (block) T;
    r->fromHeap = heap;
    return r;
}

// Takes the pointer by reference and clears it, so a second call does nothing. The flag is read
// before the destructor runs, because the record must not be read once it is destroyed.
template <class T> void FreeRecord(int poolId, T*& record) {
    if (!record)
        return;
    const bool heap = record->fromHeap;
    record->~T();
    GiveBlock(poolId, record, heap);
    record = nullptr;
}

// The body goes to the release hook while the record still holds its pointer; after FreeRecord
// that pointer would be lost. A record that never got a body skips the hook.
void FreePhysics(CParticleDynamic_PhysicsInfo*& record) {
    if (record && record->body && GetParticleBodyHooks().release)
        GetParticleBodyHooks().release(record->body);
    FreeRecord(PSPOOL_DynamicPhysics, record);
}

// A missing or empty attribute returns false and leaves the target as it was, so the value set
// before the read acts as the default.
bool ReadV3DAttr(const XML::Element& e, const char* name, V3D* out) {
    const char* text = e.GetAttribute(name, nullptr);
    if (!text || !*text)
        return false;
    ParseV3D(out, text);
    return true;
}

void ReadV2DAttr(const XML::Element& e, const char* name, V2D* out) {
    // The buffer starts with the current values, so a component the parser does not write comes
    // back unchanged.
    float v[2] = {out->x, out->y};
    ParseV2D(v, e.GetAttribute(name, nullptr));
    out->x = v[0];
    out->y = v[1];
}

void WriteV3DAttr(XML::Writer& w, const char* name, const V3D& v) {
    w.WriteAttributeV3D(name, v.x, v.y, v.z);
}

// Looks a ramp up by the name in the attribute. No name gives null silently, while a name that is
// not found gives null with a debug message. The particle only refers to the ramp: none of the
// release code here frees one.
CValueRamp* ReadRamp(const XML::Element& e, const char* attribute, const char* label) {
    const char* name = e.GetAttribute(attribute, nullptr);
    if (!name || !*name)
        return nullptr;
    CValueRamp* ramp = FindValueRamp(name);
    if (!ramp)
        DebugPrintf("PS: Missing %s: (%s)\n", label, name);
    return ramp;
}

// A particle without a ramp writes no attribute at all, which ReadRamp turns back into null, so
// the absence survives a save and a load.
void WriteRamp(XML::Writer& w, const char* attribute, const CValueRamp* ramp) {
    if (ramp && ramp->GetName())
        w.WriteAttribute(attribute, ramp->GetName());
}

void CopyOut(void* out, const void* in, size_t n) {
    // The caller's buffer is an untyped pointer, and a byte copy asks no alignment of it.
    std::memcpy(out, in, n);
}

} // namespace

ParticleBodyHooks& GetParticleBodyHooks() {
    // One set of hooks for the whole program, created at the first call. The returned reference is
    // writable, so filling in a hook through it changes what RequestParticleBody and FreePhysics
    // call from then on.
    static ParticleBodyHooks hooks;
    return hooks;
}

// Gives null when no request hook is set, so a caller has to be ready for a particle without a
// body.
void* RequestParticleBody() {
    return GetParticleBodyHooks().request ? GetParticleBodyHooks().request() : nullptr;
}

// Tells the pools the real object sizes. A pool whose blocks are smaller than its object is passed
// over by TakeBlock and TakeParticleBlock, and the births go to the heap instead. A new record
// type needs a line here as well as its pool.
void SetParticleKindPoolSizes() {
    for (const KindRow& r : kKinds)
        if (r.construct)
            SetParticlePoolBlockSize(r.pool, uint32_t(r.bytes));
    SetParticlePoolBlockSize(PSPOOL_DynamicModel, sizeof(CParticleDynamic_ModelInfo));
    SetParticlePoolBlockSize(PSPOOL_DynamicTrail, sizeof(CParticleDynamic_TrailInfo));
    SetParticlePoolBlockSize(PSPOOL_DynamicPhysics, sizeof(CParticleDynamic_PhysicsInfo));
    SetParticlePoolBlockSize(PSPOOL_DynamicSticky, sizeof(CParticleDynamic_StickyInfo));
    SetParticlePoolBlockSize(PSPOOL_PointListPoint, sizeof(CParticlePointList_Point));
}

// Factories ------------------------------------------------------------------

namespace {

// A block for a particle of the row's kind: its pool's, else the heap's.
inline void* TakeParticleBlock(const KindRow& row, bool* heap, int32_t* slot) {
    // The pool gives the slot with the block: the identity needs no search.
    VMemPool& pool = KindPool(row.pool);
    *slot = -1;
    // When the pool is passed over, the slot stays -1, and MakeParticle reads that as a block
    // needing a heap serial.
    void* block = pool.BlockBytes() >= row.bytes ? pool.Alloc(slot) : nullptr;
    *heap = block == nullptr;
    if (*heap && !pool.AtCeiling()) // past its ceiling the pool's kind gets no heap blocks either
        block = MEM_ALLOC(row.bytes, MEMORY_TYPE_PS_vMemAlloc);
    return block;
}

static_assert(kDynamicParticlePool == PSPOOL_Dynamic, "the dynamic particles' pool moved");

// A seed whose copy CParticleDynamic's seed constructor makes whole: a
// record is the copy's own and made by CopyFrom, so a seed with one takes
// the long way.
inline const CParticleDynamic* PlainSeedOfKind(int kind, const CParticle* seed) {
    // A leaf born from a dynamic seed is not of the seed's kind and gets null here: the seed
    // constructor builds a plain CParticleDynamic, which would be the wrong type in a leaf's
    // block.
    return kind == PARTICLE_DYNAMIC ? PlainDynamicSeed(seed) : nullptr;
}

} // namespace

// The factories' one body, inline in each: a birth is one call.
inline __attribute__((always_inline)) CParticle* MakeParticle(int kind, const CParticle* seed, bool* copied) {
    *copied = false;
    const KindRow* row = FindKind(kind);
    if (!row)
        return nullptr;
    const CParticleDynamic* plain = PlainSeedOfKind(kind, seed);
    bool heap = false;
    int32_t slot = -1;
    void* block = TakeParticleBlock(*row, &heap, &slot);
    if (!block)
        return nullptr;
    // With a plain seed the copy is made during construction. Otherwise the particle holds only
    // its constructor's values, and copied stays false to say that nothing of the seed has been
    // taken over.
    CParticle* p = plain ? new (block) CParticleDynamic(*plain, SeedCopy{}) : row->construct(block);
    p->m_fromHeap = heap;
    p->m_pool = uint8_t(row->pool);
    // A pooled particle is known by its slot, a heap one by the running serial: slot 5 gives
    // identity 5, and the first heap block gives 0x100000. The slot is also what the release hands
    // back to the pool, so the identity of a pooled particle must not change during its life.
    p->m_identity = slot >= 0 ? uint32_t(slot) : g_heapSerial++;
    *copied = plain != nullptr;
    return p;
}

CParticle* CreateParticle(int kind) {
    bool copied;
    return MakeParticle(kind, nullptr, &copied);
}

CParticle* CreateParticleFrom(int kind, const CParticle* seed, bool* copied) {
    return MakeParticle(kind, seed, copied);
}

CParticle* CreateParticleInList(int kind, const CParticle* seed, PtrList& list, bool* copied) {
    CParticle* p = MakeParticle(kind, seed, copied);
    if (!p)
        return nullptr;
    // The new particle is in no list yet, so it is appended directly, without the detach that
    // AttachToList does first.
    PtrList::Node* node = list.Append(p);
    // Without a node the particle would belong to nobody, so it is released at once. The flag is
    // cleared too, as there is no longer a particle that holds the copy.
    if (!node) {
        *copied = false;
        ReleaseParticle(p);
        return nullptr;
    }
    p->m_ownerList = &list;
    p->m_listNode = node;
    return p;
}

// Leaves the pools alone even when they have room. The particle is marked as a heap block, so
// ReleaseParticle sends it to MemFree like any other heap particle.
CParticle* CreateHeapParticle(int kind) {
    const KindRow* row = FindKind(kind);
    if (!row)
        return nullptr;
    void* block = MEM_ALLOC(row->bytes, MEMORY_TYPE_Unknown);
    if (!block)
        return nullptr;
    CParticle* p = row->construct(block);
    p->m_fromHeap = true;
    // The pool number names the kind's pool although the block is not from it. BareDynamic tells a
    // dynamic particle by this number, and m_fromHeap alone decides where the memory goes.
    p->m_pool = uint8_t(row->pool);
    p->m_identity = g_heapSerial++;
    return p;
}

namespace {

// A dynamic particle without records has nothing for its destructors to
// release once it is out of its list: most deaths go straight to the pool.
inline bool BareDynamic(const CParticle* p) {
    if (p->GetPool() != PSPOOL_Dynamic)
        return false;
    const CParticleDynamic* d = static_cast<const CParticleDynamic*>(p);
    // This test has to match ~CParticleDynamic. If that destructor ever gets something more to
    // release, it must be tested here too, or the short way would leak it.
    return !d->ModelInfo && !d->TrailInfo && !d->PhysicsInfo && !d->StickyInfo;
}

} // namespace

void ReleaseParticles(PtrList& list) {
    VMemPool& pool = KindPool(PSPOOL_Dynamic);
    VMemPool& nodePool = VoidPtrPool();
    // Whether the nodes came from the node pool is asked of the list before it is emptied, and
    // holds for every node of the chain.
    const bool pooled = list.IsPooled();
    PtrList::Node* last = nullptr;
    // Takes the whole chain off the list in one step, so from here on the nodes are reachable only
    // through front and last.
    PtrList::Node* front = list.Detach(&last);
    if (!front)
        return;
    // Each node goes back before its particle, as a Remove and then the
    // particle's own release would, front to back: the pools' rings keep
    // that order.
    VMemPool::FreeRun slots(pool), nodes(nodePool);
    auto release = [&](PtrList::Node* n) __attribute__((always_inline)) {
        CParticle* p = static_cast<CParticle*>(n->value);
        if (pooled)
            nodes.Free(n);
        else
            PtrList::FreeUnpooledNode(n);
        // A heap particle takes the long way even when it has no records, as its identity is a
        // serial number and not a slot of the pool.
        if (!p->IsFromHeap() && BareDynamic(p)) {
            slots.Free(p, p->GetIdentity());
            return;
        }
        // The long way may use either pool.
        slots.Flush();
        nodes.Flush();
        p->ForgetList(); // its node is gone already
        ReleaseParticle(p);
        slots.Load();
        nodes.Load();
    };
    // A particle's header, and bytes 120 to 151 where a dynamic particle
    // keeps its records' pointers.
    auto ask = [](const PtrList::Node* n) {
        const char* block = static_cast<const char*>(n->value);
        __builtin_prefetch(block);
        __builtin_prefetch(block + 120);
        __builtin_prefetch(block + 151);
    };
    // The nodes are far apart and each is found through its neighbour: the
    // walk waits on every one. From both ends at once it waits on two at a
    // time: the front half is released as it goes, the back half kept here
    // and released after it, in order. Kept on the stack, then the heap: a
    // release may empty another list (a child emitter's) meanwhile.
    constexpr size_t kHeld = 256;
    PtrList::Node* held[kHeld];
    size_t count = 0;
    std::vector<PtrList::Node*> more;
    constexpr int kAhead = 8;
    PtrList::Node* ahead = front;
    for (int k = 0; k < kAhead && ahead; ++k)
        ahead = ahead->next;
    // With five nodes A to E the first pass holds E and releases A, the second holds D and
    // releases B, and the third finds both ends on C and releases it. The held nodes then follow
    // as D and E. With four nodes the ends never meet on one node, and the test of next against b
    // ends the walk after B.
    for (PtrList::Node* b = last;;) {
        if (front == b) {
            release(front);
            break;
        }
        // Both neighbours are read before the release, because it gives the front node back and
        // its links must not be read after that.
        PtrList::Node* next = front->next;
        PtrList::Node* before = b->prev;
        // Runs eight nodes in front of the release, so a particle's memory has been asked for some
        // time before it is needed. It reaches null at the end of the chain and the requests stop.
        if (ahead) {
            ask(ahead);
            ahead = ahead->next;
        }
        if (count < kHeld)
            held[count++] = b;
        else
            more.push_back(b);
        release(front);
        if (next == b)
            break;
        front = next;
        b = before;
    }
    // The nodes were held from the back of the list towards the middle, so going through them in
    // reverse restores list order. What overflowed into the vector lies nearest the middle and
    // goes first.
    for (size_t i = more.size(); i-- > 0;) {
        // Asks for the particle that is released eight steps later. For the last eight of the
        // vector that one is already in the array: at i = 0 it is held[count - 8], and at i = 7 it
        // is held[count - 1]. The vector is used only once the array is full, so those indices
        // exist.
        ask(i >= size_t(kAhead) ? more[i - kAhead] : held[count - (size_t(kAhead) - i)]);
        release(more[i]);
    }
    for (size_t i = count; i-- > 0;) {
        if (i >= size_t(kAhead))
            ask(held[i - kAhead]);
        release(held[i]);
    }
}

void ReleaseParticle(CParticle* particle) {
    if (!particle)
        return;
    // Both are copied out first, since the memory they live in is destroyed or given back before
    // they are last used.
    const bool heap = particle->m_fromHeap;
    const uint32_t slot = particle->m_identity;
    // The short way runs no destructor, so the particle must be out of its list already. Otherwise
    // the list would keep a node that points to freed memory.
    if (!particle->m_ownerList && BareDynamic(particle)) {
        if (heap)
            MemFree(particle);
        else
            KindPool(PSPOOL_Dynamic).Free(particle, slot);
        return;
    }
    // The kind is asked while the object is still alive; after the destructor the type can no
    // longer be read from it.
    const KindRow* row = FindKind(particle->GetType());
    if (!row)
        return;
    particle->~CParticle();
    if (heap)
        MemFree(particle);
    else
        KindPool(row->pool).Free(particle, slot);
}

void DeleteHeapParticle(CParticle* particle) {
    // The block knows where it came from, so either release is safe.
    ReleaseParticle(particle);
}

// Compares without regard to case, unlike the parameter names in FindRow. Null and unknown text
// both give 0.
int ParseParticleType(const char* text) {
    if (!text)
        return 0;
    for (const KindRow& r : kKinds)
        if (strcasecmp(r.name, text) == 0)
            return r.kind;
    return 0;
}

// CParticle ------------------------------------------------------------------

CParticle::~CParticle() {
    // A particle destroyed while in a list takes its node out, so the list never keeps a pointer
    // to a dead particle.
    DetachFromList();
}

// Moves the particle: it leaves its present list first, as it has room for one list and one node
// only. If the append fails it is therefore in no list at all, not back in the old one.
bool CParticle::AttachToList(PtrList& list) {
    DetachFromList();
    PtrList::Node* node = list.Append(this);
    if (!node)
        return false;
    m_ownerList = &list;
    m_listNode = node;
    return true;
}

// As AttachToList, but at a chosen place. The node passed in must not be the particle's own,
// because the detach removes that node before the insertion uses it.
bool CParticle::InsertIntoList(PtrList& list, PtrList::Node* after) {
    DetachFromList();
    PtrList::Node* node = list.InsertAfter(after, this);
    if (!node)
        return false;
    m_ownerList = &list;
    m_listNode = node;
    return true;
}

// Clears both pointers, so calling it again, or destroying the particle afterwards, does nothing
// more to the list.
void CParticle::DetachFromList() {
    if (m_ownerList && m_listNode)
        m_ownerList->Remove(m_listNode);
    m_ownerList = nullptr;
    m_listNode = nullptr;
}

// Case counts here, and the first row with the name wins. The table is short enough to be searched
// from the front.
const CParticle::ParamRow* CParticle::FindRow(const ParamRow* rows, int count, const char* name) {
    if (!name)
        return nullptr;
    for (int i = 0; i < count; ++i)
        if (std::strcmp(rows[i].name, name) == 0)
            return &rows[i];
    return nullptr;
}

// CParticlePoint -------------------------------------------------------------

namespace {
const char kV3D[] = "V3D", kV2D[] = "V2D", kColor[] = "FXColor", kFloat[] = "float", kInt[] = "int", kBool[] = "bool";
} // namespace

const CParticle::ParamRow* CParticlePoint::GetParamRows(int* count) const {
    // The table is static, so the returned pointer stays valid after the call and every particle
    // of the class shares it.
    static const ParamRow rows[] = {
        {"Position", kV3D, F_Position},
        {"FloatColor", kColor, F_Color},
        {"Size", kFloat, F_Size},
        {"Scale", kV2D, F_Scale},
        {"Rotation", kFloat, F_Rotation},
        {"Orientation", kV3D, F_Orientation},
        {"SpriteIndex", kInt, F_SpriteIndex},
    };
    *count = int(sizeof(rows) / sizeof(rows[0]));
    return rows;
}

int CParticlePoint::GetParameterCount() const {
    int n = 0;
    GetParamRows(&n);
    return n;
}

// Both buffers must have room for kParameterNameSize characters; longer text is cut and still
// terminated. Either may be null when it is not wanted. An index outside the table leaves them
// untouched, so the caller should go by GetParameterCount.
void CParticlePoint::GetParameterInfo(int index, char* name, char* typeName) const {
    int n = 0;
    const ParamRow* rows = GetParamRows(&n);
    if (index < 0 || index >= n)
        return;
    if (name)
        std::snprintf(name, kParameterNameSize, "%s", rows[index].name);
    if (typeName)
        std::snprintf(typeName, kParameterNameSize, "%s", rows[index].type);
}

// An unknown name or a null value is ignored without a message. The value has to point to data of
// the type its row names: three floats for V3D, four for FXColor, two for V2D, a 32-bit integer
// for int and one byte for bool.
void CParticlePoint::SetParameter(const char* name, const void* value) {
    int n = 0;
    const ParamRow* rows = GetParamRows(&n);
    const ParamRow* row = FindRow(rows, n, name);
    if (row && value)
        SetField(row->field, value);
}

void CParticlePoint::GetParameter(const char* name, void* value) const {
    int n = 0;
    const ParamRow* rows = GetParamRows(&n);
    const ParamRow* row = FindRow(rows, n, name);
    if (row && value)
        GetField(row->field, value);
}

bool CParticlePoint::SetField(int field, const void* value) {
    const float* f = static_cast<const float*>(value);
    switch (field) {
    case F_Position:
        SetPosition(V3D(f[0], f[1], f[2]));
        return true;
    case F_Color:
        SetColor(V4D(f[0], f[1], f[2], f[3]));
        return true;
    case F_Size:
        SetSize(f[0]);
        return true;
    case F_Scale:
        SetScale(V2D{f[0], f[1]});
        return true;
    case F_Rotation:
        SetRotation(f[0]);
        return true;
    case F_Orientation:
        SetOrientation(V3D(f[0], f[1], f[2]));
        return true;
    // The parameter is 32 bits wide but the field only 8, so just -128 to 127 fit: 300 is stored
    // as 44.
    case F_SpriteIndex: {
        int32_t i;
        std::memcpy(&i, value, sizeof(i));
        SpriteIndex = int8_t(i);
        return true;
    }
    default:
        return false;
    }
}

bool CParticlePoint::GetField(int field, void* value) const {
    switch (field) {
    case F_Position:
        // Exactly three floats go out, so a caller's 12-byte buffer is enough. The other sizes in
        // this switch follow the row types in the same way.
        CopyOut(value, &Position, 12);
        return true;
    case F_Color:
        CopyOut(value, &Color, 16);
        return true;
    case F_Size:
        CopyOut(value, &Size, 4);
        return true;
    case F_Scale:
        CopyOut(value, &Scale, 8);
        return true;
    case F_Rotation:
        CopyOut(value, &Rotation, 4);
        return true;
    case F_Orientation:
        CopyOut(value, &Orientation, 12);
        return true;
    case F_SpriteIndex: {
        // Widened first, since the caller expects the four bytes of an int and the field has only
        // one.
        const int32_t i = SpriteIndex;
        CopyOut(value, &i, 4);
        return true;
    }
    default:
        return false;
    }
}

// Copies the appearance only. The list, the pool, the identity and the heap flag describe the
// target's own block and stay as they are.
void CParticlePoint::CopyLook(const CParticlePoint& s) {
    SetPosition(s.GetPosition());
    SetColor(s.GetColor());
    SetSize(s.GetSize());
    SetScale(s.GetScale());
    SetRotation(s.GetRotation());
    SetOrientation(s.GetOrientation());
    SpriteIndex = s.SpriteIndex;
}

void CParticlePoint::CopyFrom(const CParticle& source) {
    const int t = source.GetType();
    // Relies on the order of the kind numbers: whatever lies between PARTICLE_POINT and
    // PARTICLE_LEAF must derive from CParticlePoint, or this cast would be wrong. Any other source
    // changes nothing.
    if (t >= PARTICLE_POINT && t <= PARTICLE_LEAF)
        CopyLook(static_cast<const CParticlePoint&>(source));
}

void CParticlePoint::WriteAttributes(XML::Writer& w) const {
    char text[XML_VALUE_TEXT_SIZE];
    w.WriteAttribute("Type", GetTypeName());
    WriteV3DAttr(w, "Position", Position);
    FormatV4D(Color, text);
    w.WriteAttribute("Color", text);
    w.WriteAttributeFloat("Size", Size);
    w.WriteAttributeV2D("Scale", Scale.x, Scale.y);
    w.WriteAttributeFloat("Rotation", Rotation);
    WriteV3DAttr(w, "Orientation", Orientation);
    w.WriteAttributeInt("SpriteIndex", SpriteIndex);
}

// Attributes that are absent do not all act alike: Position, Scale and Orientation keep their
// present values, while Size, Rotation and SpriteIndex are read with a default of 0.
void CParticlePoint::ReadAttributes(XML::Element& e) {
    ReadV3DAttr(e, "Position", &Position);
    ParseV4D(&Color, e.GetAttribute("Color", nullptr));
    Size = e.GetAttributeFloat("Size", nullptr, 0.0f);
    ReadV2DAttr(e, "Scale", &Scale);
    Rotation = e.GetAttributeFloat("Rotation", nullptr, 0.0f);
    ReadV3DAttr(e, "Orientation", &Orientation);
    const char* dummyName = e.GetAttribute("MatrixFromDummy", nullptr);
    // Comes after Position and Orientation have been read, because a dummy that is found overrides
    // both. WriteAttributes does not write the dummy's name, so a saved particle carries the
    // resolved position and no longer follows the dummy.
    if (dummyName && *dummyName) {
        CMundo* world = GetWorld3D();
        CWorldDummy* dummy = world ? FindInNamedList(world->dummies, dummyName, true, false) : nullptr;
        if (dummy) {
            Position = dummy->position;
            // The orientation becomes the y axis turned by the dummy's angles, not the angles
            // themselves.
            V3DRotateEuler(&Orientation, V3D(0, 1, 0), dummy->rotation);
        } else {
            DebugPrintf("PS: Missing MatrixFromDummy (%s)\n", dummyName);
        }
    }
    SpriteIndex = int8_t(e.GetAttributeInt("SpriteIndex", nullptr, 0));
}

// CParticleStatic ------------------------------------------------------------

CParticle* CParticleStatic::Clone() const {
    // Comes from the pool when it has room, unlike a dynamic particle's clone, which is put on the
    // heap. Null means there was no block.
    CParticle* p = CreateParticle(GetType());
    if (p)
        static_cast<CParticlePoint*>(p)->CopyLook(*this);
    return p;
}

void CParticleStatic::WriteXML(const char* name, XML::Writer& w) const {
    w.BeginElement(name);
    CParticlePoint::WriteAttributes(w);
    // The attributes belong to the start tag, so they have to be written before it is closed.
    w.CloseStartTag(1);
    w.EndElement(0);
}

void CParticleStatic::ReadXML(XML::Element& e) {
    CParticlePoint::ReadAttributes(e);
    // A single zeroed entry, so no child element has a handler: everything a static particle
    // stores is in its attributes.
    static const XML::HandlerEntry none[1] = {};
    e.ParseChildren(none, nullptr);
}

// Records ------------------------------------------------------------------------

void CParticleDynamic_TrailInfo::AddPoint(const V3D& p) {
    // Goes from the end to the front so that no point is overwritten before it has been moved.
    // Points a, b, c become d, a, b, c when d is added, and in a full trail the oldest one falls
    // off the end.
    for (int i = kMaxPoints - 1; i > 0; --i)
        points[i] = points[i - 1];
    points[0] = p;
    if (count < kMaxPoints)
        ++count;
}

void CParticleDynamic_TrailInfo::RemovePoints(int n) {
    // Drops the oldest points by shortening the count, since the newest is at index 0. From 5
    // points, n = 2 leaves 3, n = 7 leaves none, and zero or a negative n leaves all 5.
    count = n >= count ? 0 : (n > 0 ? count - n : count);
}

// CParticleDynamic -----------------------------------------------------------

CParticleDynamic::~CParticleDynamic() {
    // Each record goes back to its own pool or the heap by its own flag, whatever the particle's
    // block came from. The base destructor runs after this and takes the particle out of its list.
    FreeRecord(PSPOOL_DynamicModel, ModelInfo);
    FreeRecord(PSPOOL_DynamicTrail, TrailInfo);
    if (PhysicsInfo)
        FreePhysics(PhysicsInfo);
    FreeRecord(PSPOOL_DynamicSticky, StickyInfo);
}

// Switching on a part that is there keeps its contents, and switching off one that is absent does
// nothing. Switching on can fail for want of memory, so the pointer has to be tested afterwards.
// The other three setters work the same way.
void CParticleDynamic::SetModelInfo(bool on) {
    if (on && !ModelInfo)
        ModelInfo = NewRecord<CParticleDynamic_ModelInfo>(PSPOOL_DynamicModel);
    else if (!on)
        FreeRecord(PSPOOL_DynamicModel, ModelInfo);
}

void CParticleDynamic::SetTrailInfo(bool on) {
    if (on && !TrailInfo)
        TrailInfo = NewRecord<CParticleDynamic_TrailInfo>(PSPOOL_DynamicTrail);
    else if (!on)
        FreeRecord(PSPOOL_DynamicTrail, TrailInfo);
}

void CParticleDynamic::SetPhysicsInfo(bool on) {
    if (on && !PhysicsInfo)
        PhysicsInfo = NewRecord<CParticleDynamic_PhysicsInfo>(PSPOOL_DynamicPhysics);
    else if (!on)
        FreePhysics(PhysicsInfo);
}

void CParticleDynamic::SetStickyInfo(bool on) {
    if (on && !StickyInfo)
        StickyInfo = NewRecord<CParticleDynamic_StickyInfo>(PSPOOL_DynamicSticky);
    else if (!on)
        FreeRecord(PSPOOL_DynamicSticky, StickyInfo);
}

const CParticle::ParamRow* CParticleDynamic::GetParamRows(int* count) const {
    // Repeats the point's rows, because a name is searched in one table only and is not looked up
    // in the base's. A new point parameter therefore needs a row here too.
    static const ParamRow rows[] = {
        {"Position", kV3D, F_Position},
        {"FloatColor", kColor, F_Color},
        {"Size", kFloat, F_Size},
        {"Scale", kV2D, F_Scale},
        {"Rotation", kFloat, F_Rotation},
        {"Orientation", kV3D, F_Orientation},
        {"SpriteIndex", kInt, F_SpriteIndex},
        {"SizeSpeed", kFloat, F_SizeSpeed},
        {"ScaleSpeed", kV2D, F_ScaleSpeed},
        {"RotationSpeed", kFloat, F_RotationSpeed},
        {"Life", kFloat, F_Life},
        {"LifeTime", kFloat, F_LifeTime},
        {"Velocity", kV3D, F_Velocity},
        {"Acceleration", kV3D, F_Acceleration},
        {"SpriteIndexMin", kInt, F_SpriteIndexMin},
        {"SpriteIndexMax", kInt, F_SpriteIndexMax},
        {"LoopCounter", kFloat, F_LoopCounter},
        {"StickyInfo", kBool, F_StickyInfo},
        {"HasPhysicsInfo", kBool, F_HasPhysicsInfo},
    };
    *count = int(sizeof(rows) / sizeof(rows[0]));
    return rows;
}

bool CParticleDynamic::SetField(int field, const void* value) {
    const float* f = static_cast<const float*>(value);
    int32_t i = 0;
    switch (field) {
    case F_SizeSpeed:
        SizeSpeed = f[0];
        return true;
    case F_ScaleSpeed:
        ScaleSpeed = V2D{f[0], f[1]};
        return true;
    case F_RotationSpeed:
        RotationSpeed = f[0];
        return true;
    case F_Life:
        Life = f[0];
        return true;
    case F_LifeTime:
        LifeTime = f[0];
        return true;
    case F_Velocity:
        Velocity = V3D(f[0], f[1], f[2]);
        return true;
    case F_Acceleration:
        Acceleration = V3D(f[0], f[1], f[2]);
        return true;
    case F_SpriteIndexMin:
        std::memcpy(&i, value, 4);
        SpriteIndexMin = int8_t(i);
        return true;
    case F_SpriteIndexMax:
        std::memcpy(&i, value, 4);
        SpriteIndexMax = int8_t(i);
        return true;
    case F_LoopCounter:
        LoopCounter = f[0];
        return true;
    case F_StickyInfo:
        // Setting this parameter creates or frees the whole record, so any pointer to it kept
        // elsewhere is dead after a set to false.
        SetStickyInfo(*static_cast<const uint8_t*>(value) != 0);
        return true;
    case F_HasPhysicsInfo:
        SetPhysicsInfo(*static_cast<const uint8_t*>(value) != 0);
        return true;
    default:
        // Whatever is not a field of this class goes on to the point, whose false result then
        // means that no class knew the field.
        return CParticlePoint::SetField(field, value);
    }
}

bool CParticleDynamic::GetField(int field, void* value) const {
    int32_t i = 0;
    uint8_t b = 0;
    switch (field) {
    case F_SizeSpeed:
        CopyOut(value, &SizeSpeed, 4);
        return true;
    case F_ScaleSpeed:
        CopyOut(value, &ScaleSpeed, 8);
        return true;
    case F_RotationSpeed:
        CopyOut(value, &RotationSpeed, 4);
        return true;
    case F_Life:
        CopyOut(value, &Life, 4);
        return true;
    case F_LifeTime:
        CopyOut(value, &LifeTime, 4);
        return true;
    case F_Velocity:
        CopyOut(value, &Velocity, 12);
        return true;
    case F_Acceleration:
        CopyOut(value, &Acceleration, 12);
        return true;
    case F_SpriteIndexMin:
        i = SpriteIndexMin;
        CopyOut(value, &i, 4);
        return true;
    case F_SpriteIndexMax:
        i = SpriteIndexMax;
        CopyOut(value, &i, 4);
        return true;
    case F_LoopCounter:
        CopyOut(value, &LoopCounter, 4);
        return true;
    case F_StickyInfo:
        // Reports whether the record exists, as one byte; its contents cannot be read through a
        // parameter.
        b = StickyInfo != nullptr;
        CopyOut(value, &b, 1);
        return true;
    case F_HasPhysicsInfo:
        b = PhysicsInfo != nullptr;
        CopyOut(value, &b, 1);
        return true;
    default:
        return CParticlePoint::GetField(field, value);
    }
}

void CParticleDynamic::CopyFrom(const CParticle& source) {
    // The point's part as CParticlePoint::CopyFrom copies it, asking the
    // source's kind once: every birth copies its seed here.
    const int t = source.GetType();
    if (t >= PARTICLE_POINT && t <= PARTICLE_LEAF)
        CopyLook(static_cast<const CParticlePoint&>(source));
    // A point or static source has given its look by now and has none of the fields below, so the
    // cast that follows would be wrong for it.
    if (t != PARTICLE_DYNAMIC && t != PARTICLE_LEAF)
        return;
    const CParticleDynamic& s = static_cast<const CParticleDynamic&>(source);
    // The ramps are shared: the copy points to the same ramp objects as its source.
    ColorRamp = s.ColorRamp;
    SizeRamp = s.SizeRamp;
    SizeSpeed = s.SizeSpeed;
    ScaleSpeed = s.ScaleSpeed;
    RotationRamp = s.RotationRamp;
    RotationSpeed = s.RotationSpeed;
    Life = s.Life;
    LifeTime = s.LifeTime;
    Velocity = s.Velocity;
    Acceleration = s.Acceleration;
    SpriteIndexMin = s.SpriteIndexMin;
    SpriteIndexMax = s.SpriteIndexMax;
    LoopCounter = s.LoopCounter;
    // Most seeds carry no record: a birth then touches none.
    if (ModelInfo || s.ModelInfo) {
        SetModelInfo(s.ModelInfo != nullptr);
        // The target's pointer is tested again since making the record may have failed; the copy
        // then simply goes without a model.
        if (ModelInfo && s.ModelInfo) {
            ModelInfo->mesh = s.ModelInfo->mesh;
            ModelInfo->vertex = s.ModelInfo->vertex;
            ModelInfo->position = s.ModelInfo->position;
        }
    }
    // A trail is the particle's own path: a copy starts empty.
    if (TrailInfo || s.TrailInfo) {
        // Freed and made anew rather than kept, so that points the target had gathered before do
        // not stay in it.
        FreeRecord(PSPOOL_DynamicTrail, TrailInfo);
        SetTrailInfo(s.TrailInfo != nullptr);
    }
    if (PhysicsInfo || s.PhysicsInfo) {
        SetPhysicsInfo(s.PhysicsInfo != nullptr);
        if (PhysicsInfo && s.PhysicsInfo) {
            // The body is left out on purpose of ownership: FreePhysics releases the body of each
            // record, so two records with the same one would release it twice. A new record needs
            // a body of its own.
            PhysicsInfo->vector = s.PhysicsInfo->vector;
            std::memcpy(PhysicsInfo->orientation, s.PhysicsInfo->orientation, sizeof(PhysicsInfo->orientation));
        }
    }
    if (StickyInfo || s.StickyInfo) {
        SetStickyInfo(s.StickyInfo != nullptr);
        if (StickyInfo && s.StickyInfo) {
            StickyInfo->a = s.StickyInfo->a;
            StickyInfo->b = s.StickyInfo->b;
        }
    }
}

// Takes less than CopyFrom. Ramps, model and trail of the target are not touched, and the sticky
// and physics records are matched in presence only, without their contents.
void CParticleDynamic::CloneInto(CParticleDynamic* out) const {
    out->CopyLook(*this);
    out->SizeSpeed = SizeSpeed;
    out->ScaleSpeed = ScaleSpeed;
    out->RotationSpeed = RotationSpeed;
    out->Life = Life;
    out->LifeTime = LifeTime;
    out->Velocity = Velocity;
    out->Acceleration = Acceleration;
    out->SpriteIndexMin = SpriteIndexMin;
    out->SpriteIndexMax = SpriteIndexMax;
    out->LoopCounter = LoopCounter;
    out->SetStickyInfo(StickyInfo != nullptr);
    out->SetPhysicsInfo(PhysicsInfo != nullptr);
}

CParticle* CParticleDynamic::Clone() const {
    // The clone belongs to the caller and is in no list. Its block is from the heap, so it does
    // not use up room in the kind's pool.
    CParticle* p = CreateHeapParticle(GetType());
    if (p)
        CloneInto(static_cast<CParticleDynamic*>(p));
    return p;
}

void CParticleDynamic::WriteAttributes(XML::Writer& w) const {
    WriteRamp(w, "ColorRamp", ColorRamp);
    WriteRamp(w, "SizeRamp", SizeRamp);
    w.WriteAttributeFloat("SizeSpeed", SizeSpeed);
    w.WriteAttributeV2D("ScaleSpeed", ScaleSpeed.x, ScaleSpeed.y);
    WriteRamp(w, "RotationRamp", RotationRamp);
    w.WriteAttributeFloat("RotationSpeed", RotationSpeed);
    w.WriteAttributeFloat("Life", Life);
    w.WriteAttributeFloat("LifeTime", LifeTime);
    WriteV3DAttr(w, "Velocity", Velocity);
    WriteV3DAttr(w, "Acceleration", Acceleration);
    w.WriteAttributeInt("SpriteIndexMin", SpriteIndexMin);
    w.WriteAttributeInt("SpriteIndexMax", SpriteIndexMax);
    w.WriteAttributeFloat("LoopCounter", LoopCounter);
    // Only the presence of a record is stored. After a load the particle has a fresh record with
    // its constructor's values, not the contents it had when saved.
    w.WriteAttributeBool("ModelInfo", ModelInfo != nullptr);
    w.WriteAttributeBool("TrailInfo", TrailInfo != nullptr);
    w.WriteAttributeBool("PhysicsInfo", PhysicsInfo != nullptr);
    w.WriteAttributeBool("StickyInfo", StickyInfo != nullptr);
}

// Overwrites a particle in place: a record whose flag is false or missing is freed, and one that
// exists and is still wanted is kept as it is.
void CParticleDynamic::ReadAttributes(XML::Element& e) {
    ColorRamp = ReadRamp(e, "ColorRamp", "ColorRamp");
    SizeRamp = ReadRamp(e, "SizeRamp", "SizeRamp");
    SizeSpeed = e.GetAttributeFloat("SizeSpeed", nullptr, 0.0f);
    ReadV2DAttr(e, "ScaleSpeed", &ScaleSpeed);
    RotationRamp = ReadRamp(e, "RotationRamp", "RotationRamp");
    RotationSpeed = e.GetAttributeFloat("RotationSpeed", nullptr, 0.0f);
    Life = e.GetAttributeFloat("Life", nullptr, 0.0f);
    LifeTime = e.GetAttributeFloat("LifeTime", nullptr, 0.0f);
    ReadV3DAttr(e, "Velocity", &Velocity);
    ReadV3DAttr(e, "Acceleration", &Acceleration);
    SpriteIndexMin = int8_t(e.GetAttributeInt("SpriteIndexMin", nullptr, 0));
    SpriteIndexMax = int8_t(e.GetAttributeInt("SpriteIndexMax", nullptr, 0));
    LoopCounter = e.GetAttributeFloat("LoopCounter", nullptr, 0.0f);
    SetModelInfo(e.GetAttributeBool("ModelInfo", nullptr, false));
    SetTrailInfo(e.GetAttributeBool("TrailInfo", nullptr, false));
    SetPhysicsInfo(e.GetAttributeBool("PhysicsInfo", nullptr, false));
    SetStickyInfo(e.GetAttributeBool("StickyInfo", nullptr, false));
}

void CParticleDynamic::WriteXML(const char* name, XML::Writer& w) const {
    w.BeginElement(name);
    // The two parts are called by class name, so each writes its own attributes once, into the
    // same start tag.
    CParticlePoint::WriteAttributes(w);
    CParticleDynamic::WriteAttributes(w);
    w.CloseStartTag(1);
    w.EndElement(0);
}

void CParticleDynamic::ReadXML(XML::Element& e) {
    CParticlePoint::ReadAttributes(e);
    CParticleDynamic::ReadAttributes(e);
    static const XML::HandlerEntry none[1] = {};
    e.ParseChildren(none, nullptr);
}

// CParticleLeaf --------------------------------------------------------------

const CParticle::ParamRow* CParticleLeaf::GetParamRows(int* count) const {
    // RotationSpeed and Velocity each stand twice with the same field. The count is 19 with them,
    // but a search by name stops at the first of the two.
    static const ParamRow rows[] = {
        {"SizeSpeed", kFloat, F_SizeSpeed},
        {"ScaleSpeed", kV2D, F_ScaleSpeed},
        {"RotationSpeed", kFloat, F_RotationSpeed},
        {"Life", kFloat, F_Life},
        {"LifeTime", kFloat, F_LifeTime},
        {"Velocity", kV3D, F_Velocity},
        {"Acceleration", kV3D, F_Acceleration},
        {"SpriteIndexMin", kInt, F_SpriteIndexMin},
        {"SpriteIndexMax", kInt, F_SpriteIndexMax},
        {"LoopCounter", kFloat, F_LoopCounter},
        {"StickyInfo", kBool, F_StickyInfo},
        {"HasPhysicsInfo", kBool, F_HasPhysicsInfo},
        {"RotationSpeed", kFloat, F_RotationSpeed},
        {"Velocity", kV3D, F_Velocity},
        {"Motion", kBool, F_Motion},
        {"Angle", kFloat, F_Angle},
        {"AnglePhase", kFloat, F_AnglePhase},
        {"AngleRange", kFloat, F_AngleRange},
        {"AngleSpeed", kFloat, F_AngleSpeed},
    };
    *count = int(sizeof(rows) / sizeof(rows[0]));
    return rows;
}

bool CParticleLeaf::SetField(int field, const void* value) {
    const float* f = static_cast<const float*>(value);
    switch (field) {
    case F_Motion:
        Motion = *static_cast<const uint8_t*>(value) != 0;
        return true;
    case F_Angle:
        Angle = f[0];
        return true;
    case F_AnglePhase:
        AnglePhase = f[0];
        return true;
    case F_AngleRange:
        AngleRange = f[0];
        return true;
    case F_AngleSpeed:
        AngleSpeed = f[0];
        return true;
    default:
        // Passes the field on to the dynamic part, which in turn passes it to the point.
        return CParticleDynamic::SetField(field, value);
    }
}

bool CParticleLeaf::GetField(int field, void* value) const {
    uint8_t b = 0;
    switch (field) {
    case F_Motion:
        // Goes out as a single byte of 0 or 1, the form in which SetField reads it.
        b = Motion;
        CopyOut(value, &b, 1);
        return true;
    case F_Angle:
        CopyOut(value, &Angle, 4);
        return true;
    case F_AnglePhase:
        CopyOut(value, &AnglePhase, 4);
        return true;
    case F_AngleRange:
        CopyOut(value, &AngleRange, 4);
        return true;
    case F_AngleSpeed:
        CopyOut(value, &AngleSpeed, 4);
        return true;
    default:
        return CParticleDynamic::GetField(field, value);
    }
}

} // namespace PS
