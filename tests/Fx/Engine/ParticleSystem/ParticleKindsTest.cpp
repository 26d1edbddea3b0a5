// Particle kinds: parser and factories, their XML, ramps and dummies, the
// records and parameters, Clone against CopyFrom, and the pools.
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ValueRamp.h"
#include "ParticleKit.h"

#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/WorldDummies.h"

#include <cmath>

using namespace PS;

namespace {

// Particles come from pools shared between tests, and several tests compare exact counts, so each
// must end with its particles released.
struct ParticleKinds : ptest::ParticleRuntimeTest {};

// Gives the particle's element alone, without declaration or root. The tests also use this text to
// compare two particles over all their written fields at once.
std::string WriteParticle(const CParticle& p) {
    ptest::StringOutput out;
    XML::Writer w(out);
    p.WriteXML("Particle", w);
    return out.text;
}

// The reader passes back the pointer registered with the handler, so the cast holds only while
// ReadParticle registers a CParticle.
int ReadParticleElement(XML::Element& e, void* data) {
    static_cast<CParticle*>(data)->ReadXML(e);
    return XML_STATUS_OK;
}

// Fills an existing particle instead of making one, so whatever the element does not reset stays
// from before. The Type attribute does not choose the kind here; the caller's particle does.
void ReadParticle(CParticle* p, const std::string& text) {
    XML::MemoryInputStream in(text.data(), text.size());
    XML::Reader reader(in);
    // One entry is used and the second is left zeroed as the end of the table.
    XML::HandlerEntry table[2] = {};
    table[0].Set("Particle", ReadParticleElement, p);
    reader.Parse(table, p);
}

} // namespace

TEST_F(ParticleKinds, ParserAndFactoriesMakeOnlyTheBuiltKinds) {
    struct Case {
        const char* name;
        int parsed;
    } names[] = {{"particle_dynamic", 3}, {"PARTICLE_STATIC", 2}, {"Particle_Leaf", 4}, {"PARTICLE_POINTLIST", 5},
                 {"PARTICLE_GLASS", 6},   {"PARTICLE_POINT", 0},  {"PARTICLE_NONE", 0}, {"", 0}};
    // Names match in any case, and an unknown or empty one parses to 0, a kind the factory refuses
    // in the next loop.
    for (const Case& c : names)
        EXPECT_EQ(ParseParticleType(c.name), c.parsed) << c.name;
    for (int kind : {0, 1, 7, -1})
        EXPECT_EQ(CreateParticle(kind), nullptr) << kind;
    struct Made {
        int kind;
        const char* name;
        int params;
    } made[] = {{2, "PARTICLE_STATIC", 7}, {3, "PARTICLE_DYNAMIC", 19}, {4, "PARTICLE_LEAF", 19}};
    // Each kind is made both ways, because pool and heap particles have separate ways out:
    // ReleaseParticle for the first, DeleteHeapParticle for the second. Leaf particles answer with
    // the same number of parameters as dynamic ones.
    for (const Made& m : made) {
        CParticle* p = CreateParticle(m.kind);
        CParticle* h = CreateHeapParticle(m.kind);
        ASSERT_TRUE(p && h) << m.kind;
        EXPECT_EQ(p->GetType(), m.kind);
        EXPECT_STREQ(h->GetTypeName(), m.name);
        EXPECT_EQ(p->GetParameterCount(), m.params);
        EXPECT_TRUE(p->IsType(1) && p->IsType(6)); // the sprite kinds answer every kind
        ReleaseParticle(p);
        DeleteHeapParticle(h);
    }
}

TEST_F(ParticleKinds, AbsentAttributesZeroNumbersAndKeepVectors) {
    CParticle* p = CreateParticle(3);
    CParticleDynamic* d = static_cast<CParticleDynamic*>(p);
    // Nonzero values go in first, so that a zero afterwards can only come from the read.
    d->Size = d->Rotation = d->Life = d->LifeTime = d->SizeSpeed = d->RotationSpeed = d->LoopCounter = 5;
    d->Position = V3D(1, 2, 3);
    d->Velocity = V3D(4, 5, 6);
    d->SetStickyInfo(true);
    // Reading over a used particle treats absent attributes in two ways. Plain numbers drop to 0,
    // while vectors such as Position and Velocity keep their old values. An absent StickyInfo
    // counts as false and drops the record made just above.
    ReadParticle(p, "<Particle Type=\"PARTICLE_DYNAMIC\" Acceleration=\"(7,8)\" Color=\"\"/>");
    for (float v : {d->Size, d->Rotation, d->Life, d->LifeTime, d->SizeSpeed, d->RotationSpeed, d->LoopCounter})
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(d->Position, V3D(1, 2, 3));
    EXPECT_EQ(d->Velocity, V3D(4, 5, 6));
    EXPECT_EQ(d->Acceleration, V3D(7, 8, 0)); // a pattern that stops early fills the leading parts
    EXPECT_EQ(d->StickyInfo, nullptr);
    // A dynamic particle without ramps writes none, and its records as false.
    const std::string text = WriteParticle(*p);
    EXPECT_EQ(text.find("Ramp="), std::string::npos);
    EXPECT_NE(text.find("ModelInfo=\"False\" TrailInfo=\"False\" PhysicsInfo=\"False\" StickyInfo=\"False\">"
                        "</Particle>\n"),
              std::string::npos)
        << text;
    ReleaseParticle(p);
}

// Of the two ramps called "Glow" the first in the list wins. "glow" finds nothing, since case
// counts and the longer "glowX" is no match either; the pointer is then null and the name is
// logged.
TEST_F(ParticleKinds, RampNamesMatchExactlyInFileOrder) {
    CParticleSystem* s = new CParticleSystem;
    for (const char* name : {"Glow", "Glow", "glowX"}) {
        CValueRamp* r = new CValueRamp;
        r->SetName(name);
        s->ramps.Append(r);
    }
    CParticle* p = CreateParticle(3);
    CParticleDynamic* d = static_cast<CParticleDynamic*>(p);
    // Nothing hands the system to this read. Outside a document the ramps are found in the system
    // constructed above.
    ReadParticle(p, "<Particle ColorRamp=\"Glow\" SizeRamp=\"glow\" RotationRamp=\"glowX\"/>");
    EXPECT_EQ(d->ColorRamp, s->ramps.At(0));
    EXPECT_EQ(d->SizeRamp, nullptr);
    EXPECT_EQ(d->RotationRamp, s->ramps.At(2));
    EXPECT_NE(log.find("PS: Missing SizeRamp: (glow)\n"), std::string::npos) << log;
    // Clone drops the ramps; CopyFrom keeps them.
    CParticle* c = p->Clone();
    EXPECT_EQ(static_cast<CParticleDynamic*>(c)->ColorRamp, nullptr);
    CParticle* k = CreateParticle(3);
    k->CopyFrom(*p);
    EXPECT_EQ(static_cast<CParticleDynamic*>(k)->ColorRamp, s->ramps.At(0));
    ReleaseParticle(k);
    DeleteHeapParticle(c);
    ReleaseParticle(p);
    // The system goes last, because the particles released before it still point at its ramps.
    delete s;
}

TEST_F(ParticleKinds, MatrixFromDummyMatchesAnyCaseAndReplacesPosition) {
    CMundo* world = new CMundo;
    // The last vector turns the hook by a quarter circle about x. Its up axis, (0,1,0), then lies
    // along z, so the particle's Orientation should have y near 0 and z near 1 in size. The check
    // below accepts either sign of z.
    world->AddDummy(new CWorldDummy("LanternHook", V3D(10, 20, 30), V3D(1.5707964f, 0, 0)));
    CMundo* old = GetWorld3D();
    SetCurrentWorld3D(world);
    CParticle* p = CreateParticle(2);
    CParticlePoint* q = static_cast<CParticlePoint*>(p);
    // A dummy that is found overrides the Position given in the same element, so (1,1,1) must not
    // survive.
    ReadParticle(p, "<Particle Position=\"(1,1,1)\" MatrixFromDummy=\"lanternhook\"/>");
    EXPECT_EQ(q->Position, V3D(10, 20, 30));
    EXPECT_NEAR(q->Orientation.y, 0.0f, 1e-5f); // up turned a quarter about x
    EXPECT_NEAR(std::fabs(q->Orientation.z), 1.0f, 1e-5f);
    // A dummy that is not found is logged and leaves the element's own Position in force.
    ReadParticle(p, "<Particle Position=\"(1,1,1)\" MatrixFromDummy=\"Nowhere\"/>");
    EXPECT_EQ(q->Position, V3D(1, 1, 1));
    EXPECT_NE(log.find("PS: Missing MatrixFromDummy (Nowhere)\n"), std::string::npos);
    ReleaseParticle(p);
    // The earlier world is made current again before this one is deleted, so the global never
    // points at a freed world.
    SetCurrentWorld3D(old);
    delete world;
}

TEST_F(ParticleKinds, RecordsFollowTheParametersAndTheTrailKeepsItsNewest) {
    CParticle* p = CreateParticle(3);
    CParticleDynamic* d = static_cast<CParticleDynamic*>(p);
    const uint8_t on = 1, off = 0;
    d->SetParameter("StickyInfo", &off); // nothing to drop
    EXPECT_EQ(d->StickyInfo, nullptr);
    d->SetParameter("StickyInfo", &on);
    CParticleDynamic_StickyInfo* first = d->StickyInfo;
    // Switching on a record that exists must keep it: the address stays the same and the pool
    // still counts one. A second allocation would lose both the first record and its contents.
    d->SetParameter("StickyInfo", &on);
    EXPECT_EQ(d->StickyInfo, first);
    EXPECT_EQ(ParticlePoolAt(PSPOOL_DynamicSticky).InUse(), 1);
    uint8_t has = 0;
    d->GetParameter("StickyInfo", &has);
    EXPECT_EQ(has, 1);
    d->SetParameter("StickyInfo", &off);
    EXPECT_EQ(ParticlePoolAt(PSPOOL_DynamicSticky).InUse(), 0);
    d->SetParameter("stickyinfo", &on); // names are exact
    EXPECT_EQ(d->StickyInfo, nullptr);

    // Sprite indices keep the low byte, read back sign-extended.
    const int32_t big = 0x1FF;
    int32_t back = 0;
    d->SetParameter("SpriteIndexMax", &big);
    d->GetParameter("SpriteIndexMax", &back);
    EXPECT_EQ(back, -1);
    char name[64] = "", type[64] = "";
    // Index 18 is the last of the 19 parameters a dynamic particle has, so 19 is the first one out
    // of range.
    d->GetParameterInfo(18, name, type);
    EXPECT_STREQ(name, "HasPhysicsInfo");
    EXPECT_STREQ(type, "bool");
    d->GetParameterInfo(19, name, type); // out of range: untouched
    EXPECT_STREQ(name, "HasPhysicsInfo");

    d->SetTrailInfo(true);
    // The trail holds 32 points with the newest in front. The 33rd pushes out the oldest, so the x
    // values run from 33 at index 0 down to 2 at index 31, and the point with x = 1 is gone.
    for (int i = 1; i <= 33; ++i)
        d->TrailInfo->AddPoint(V3D(float(i), 0, 0));
    EXPECT_EQ(d->TrailInfo->count, 32);
    EXPECT_EQ(d->TrailInfo->points[0].x, 33.0f);
    EXPECT_EQ(d->TrailInfo->points[31].x, 2.0f);
    // Removing 30 of the 32 points leaves 2.
    d->TrailInfo->RemovePoints(30);
    EXPECT_EQ(d->TrailInfo->count, 2);
    // Releasing the particle also returns the records it still holds, which the empty trail pool
    // shows.
    ReleaseParticle(p);
    EXPECT_EQ(ParticlePoolAt(PSPOOL_DynamicTrail).InUse(), 0);
}

// The two ways of copying treat records differently. Clone gives fresh, zeroed sticky and physics
// records and no trail at all. CopyFrom carries the values of both records over, and gives a trail
// record that starts without points.
TEST_F(ParticleKinds, CloneAndCopyFromCarryWhatTheyShould) {
    CParticle* p = CreateParticle(3);
    CParticleDynamic* d = static_cast<CParticleDynamic*>(p);
    d->Size = 3;
    d->Velocity = V3D(0, 1, 0);
    d->LifeTime = 2;
    d->SetStickyInfo(true);
    d->StickyInfo->a = V3D(9, 9, 9);
    d->SetTrailInfo(true);
    d->TrailInfo->AddPoint(V3D(1, 1, 1));
    d->SetPhysicsInfo(true);
    d->PhysicsInfo->vector = V3D(5, 0, 0);

    CParticleDynamic* c = static_cast<CParticleDynamic*>(p->Clone());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Size, 3.0f);
    EXPECT_EQ(c->Velocity, V3D(0, 1, 0));
    ASSERT_NE(c->StickyInfo, nullptr);
    EXPECT_EQ(c->StickyInfo->a, V3D(0, 0, 0)); // fresh, not a copy
    ASSERT_NE(c->PhysicsInfo, nullptr);
    EXPECT_EQ(c->PhysicsInfo->vector, V3D(0, 0, 0));
    EXPECT_EQ(c->TrailInfo, nullptr);

    CParticleDynamic* k = static_cast<CParticleDynamic*>(CreateParticle(3));
    k->CopyFrom(*p);
    EXPECT_EQ(k->LifeTime, 2.0f);
    EXPECT_EQ(k->StickyInfo->a, V3D(9, 9, 9));
    EXPECT_EQ(k->PhysicsInfo->vector, V3D(5, 0, 0));
    EXPECT_EQ(k->PhysicsInfo->body, nullptr);
    ASSERT_NE(k->TrailInfo, nullptr);
    EXPECT_EQ(k->TrailInfo->count, 0);

    // A static particle's clone comes from the pool with the look copied.
    CParticle* s = CreateParticle(2);
    static_cast<CParticlePoint*>(s)->Size = 4;
    // This clone is released to the pool, whereas the dynamic clone above goes back to the heap.
    // The right way to end a clone thus depends on its kind; the pool count of 2 below covers the
    // original and this copy.
    CParticle* sc = s->Clone();
    EXPECT_EQ(static_cast<CParticlePoint*>(sc)->Size, 4.0f);
    EXPECT_EQ(ParticlePoolAt(PSPOOL_Static).InUse(), 2);
    ReleaseParticle(sc);
    ReleaseParticle(s);
    ReleaseParticle(k);
    DeleteHeapParticle(c);
    ReleaseParticle(p);
}

TEST_F(ParticleKinds, StaticPastItsPoolComesFromAndReturnsToTheHeap) {
    VMemPool& pool = ParticlePoolAt(PSPOOL_Static);
    std::vector<CParticle*> live;
    // The static pool has 256 slots, so the last of 257 particles comes from the heap. It is
    // counted as extra and not as in use.
    for (int i = 0; i < 257; ++i)
        live.push_back(CreateParticle(2));
    EXPECT_EQ(pool.InUse(), 256);
    EXPECT_EQ(pool.Extra(), 1);
    EXPECT_FALSE(pool.Owns(live.back()));
    // Identities are distinct: pool slots, then a heap serial.
    EXPECT_EQ(live[0]->GetIdentity(), 0u);
    EXPECT_EQ(live[255]->GetIdentity(), 255u);
    EXPECT_GT(live[256]->GetIdentity(), 255u);
    // The same call serves both origins: for the heap particle it lowers the extra count and
    // leaves the 256 slots alone.
    ReleaseParticle(live.back());
    EXPECT_EQ(pool.Extra(), 0);
    // Dropped from the vector before the loop, which would otherwise release it a second time.
    live.pop_back();
    for (CParticle* p : live)
        ReleaseParticle(p);
    EXPECT_EQ(pool.InUse(), 0);
}

TEST_F(ParticleKinds, ListMembershipUnlinksWithoutSearch) {
    PtrList list(true);
    CParticle* a = CreateParticle(2);
    CParticle* b = CreateParticle(2);
    CParticle* c = CreateParticle(2);
    ASSERT_TRUE(a->AttachToList(list));
    ASSERT_TRUE(c->AttachToList(list));
    // Inserting after the node of a gives the order a, b, c, although b joined last.
    ASSERT_TRUE(b->InsertIntoList(list, a->GetListNode()));
    EXPECT_EQ(list.At(1), b);
    // The particle knows its own node and list, so it can unlink itself. Its neighbours must then
    // be joined, which the step from the first node straight to c confirms.
    b->DetachFromList();
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(b->GetOwnerList(), nullptr);
    EXPECT_EQ(list.First()->next->value, c);
    ReleaseParticle(a); // a released particle leaves its list
    EXPECT_EQ(list.Count(), 1);
    ReleaseParticle(b);
    ReleaseParticle(c);
    EXPECT_EQ(list.Count(), 0);
}

// A birth copies its seed as the particle is made; it must come out as the
// particle made first and copied after, and a seed with a record, or of
// another kind, takes that long way itself.
TEST_F(ParticleKinds, MadeFromASeedEqualsMadeThenCopied) {
    // The ramp belongs to no system, so its pointer is set on the seed directly instead of being
    // looked up by name. It is declared outside the loop and outlives the particles that refer to
    // it.
    CValueRamp ramp;
    ramp.SetName("Fade");
    const char* const seeds[] = {
        "<Particle Position=\"(1,2,3)\" Color=\"(0.1,0.2,0.3,0.4)\" Size=\"5\" Scale=\"(6,7)\" Rotation=\"8\" "
        "Orientation=\"(0,1,0)\" SpriteIndex=\"2\" SizeSpeed=\"9\" ScaleSpeed=\"(10,11)\" RotationSpeed=\"12\" "
        "Life=\"0.5\" LifeTime=\"13\" Velocity=\"(14,15,16)\" Acceleration=\"(17,18,19)\" SpriteIndexMin=\"1\" "
        "SpriteIndexMax=\"3\" LoopCounter=\"4\"/>",
        "<Particle Size=\"5\" Velocity=\"(1,0,0)\" StickyInfo=\"True\"/>",
    };
    for (const char* text : seeds) {
        CParticle* seed = CreateParticle(PARTICLE_DYNAMIC);
        ReadParticle(seed, text);
        static_cast<CParticleDynamic*>(seed)->SizeRamp = &ramp;
        bool copied = false;
        // The flag tells the caller whether the seed's values are already in the new particle.
        // When it comes back false, the particle is still blank and needs CopyFrom, as a few lines
        // below.
        CParticle* born = CreateParticleFrom(PARTICLE_DYNAMIC, seed, &copied);
        ASSERT_NE(born, nullptr);
        // Of the two seeds, only the first has no sticky record and so may be copied while the
        // particle is made.
        EXPECT_EQ(copied, static_cast<CParticleDynamic*>(seed)->StickyInfo == nullptr) << text;
        if (!copied)
            born->CopyFrom(*seed);
        CParticle* copy = CreateParticle(PARTICLE_DYNAMIC);
        copy->CopyFrom(*seed);
        // Comparing the written text covers the plain fields and the record flags; the ramp's
        // address is checked separately.
        EXPECT_EQ(WriteParticle(*born), WriteParticle(*copy)) << text;
        EXPECT_EQ(static_cast<CParticleDynamic*>(born)->SizeRamp, &ramp);
        EXPECT_EQ(born->GetOwnerList(), nullptr);
        ReleaseParticle(copy);
        ReleaseParticle(born);
        ReleaseParticle(seed);
    }
    CParticle* point = CreateParticle(PARTICLE_STATIC);
    // Starts as true, so the check below shows that the call itself wrote false for a static seed
    // and a dynamic birth.
    bool copied = true;
    CParticle* other = CreateParticleFrom(PARTICLE_DYNAMIC, point, &copied);
    EXPECT_FALSE(copied);
    ReleaseParticle(other);
    ReleaseParticle(point);
}

// Emptying a list gives its particles' slots and its nodes back front to
// back, those with a record the long way among them: with both rings drained
// first, the next takes come out in the list's order.
TEST_F(ParticleKinds, EmptiedListGivesSlotsAndNodesBackInItsOrder) {
    VMemPool& slots = ParticlePoolAt(PSPOOL_Dynamic);
    VMemPool& nodes = VoidPtrPool();
    for (int n : {1, 2, 3, 8, 9, 600}) {
        SCOPED_TRACE(n);
        PtrList list(true);
        std::vector<int32_t> slotOrder, nodeOrder;
        // Both orders are noted while the particles are still linked, since afterwards neither the
        // identity nor the node can be asked for. Every seventh particle from index 3 gets a
        // sticky record: none for n up to 3, one for 8 or 9, and 86 for 600.
        for (int i = 0; i < n; ++i) {
            bool copied = false;
            CParticle* p = CreateParticleInList(PARTICLE_DYNAMIC, nullptr, list, &copied);
            ASSERT_NE(p, nullptr);
            if (i % 7 == 3)
                static_cast<CParticleDynamic*>(p)->SetStickyInfo(true);
            // For a pool particle the identity is the slot index, so it can be compared with what
            // TakeIndex returns later.
            slotOrder.push_back(int32_t(p->GetIdentity()));
            nodeOrder.push_back(nodes.IndexOf(p->GetListNode()));
        }
        std::vector<int32_t> drainedSlots, drainedNodes;
        // Taking until -1 leaves nothing free. Whatever can be taken after the list is emptied
        // must then have come from that list, in the order it was given back.
        for (int32_t i; (i = slots.TakeIndex()) >= 0;)
            drainedSlots.push_back(i);
        for (int32_t i; (i = nodes.TakeIndex()) >= 0;)
            drainedNodes.push_back(i);
        // Counted after the drain, so the fall by n reflects the emptied list alone.
        const int32_t live = slots.InUse();
        ReleaseParticles(list);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(slots.InUse(), live - n);
        std::vector<int32_t> slotsBack, nodesBack;
        for (int i = 0; i < n; ++i) {
            slotsBack.push_back(slots.TakeIndex());
            nodesBack.push_back(nodes.TakeIndex());
        }
        EXPECT_EQ(slotsBack, slotOrder);
        EXPECT_EQ(nodesBack, nodeOrder);
        // After n takes the pool is empty again, so no slot was given back twice and none came
        // from elsewhere.
        EXPECT_EQ(slots.TakeIndex(), -1);
        // Both the drained indices and those just taken are still held here. They go back so that
        // the next size, and later tests, find the pools filled.
        for (const std::vector<int32_t>* taken : {&drainedSlots, &slotsBack})
            for (int32_t i : *taken)
                slots.ReleaseIndex(uint32_t(i));
        for (const std::vector<int32_t>* taken : {&drainedNodes, &nodesBack})
            for (int32_t i : *taken)
                nodes.ReleaseIndex(uint32_t(i));
    }
}
