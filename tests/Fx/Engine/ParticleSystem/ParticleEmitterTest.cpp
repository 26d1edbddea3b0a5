// The emitter base and the static and corona emitters.
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterStatic.h"
#include "ParticleKit.h"

#include "Engine3d/Render/RenderCore.h"

#include <strings.h>

using namespace PS;

namespace {

// The tests lean on state that outlives a single object: the particle pools, the FrameViewport
// global and the log text inherited from the base. A test that makes emitters or particles must
// give them back before it ends, or a pool count checked afterwards would be off.
struct Emitters : ptest::ParticleRuntimeTest {};

// Remembers what each Render call was handed.
struct ListRender : ptest::TestRender {
    // One inner vector is added per Render call, so the outer size counts calls and an inner size
    // counts particles. An empty outer vector therefore means the emitter never called the
    // renderer, which differs from a call with an empty list. Colours are copied, so a later
    // change to a particle does not alter what was recorded.
    std::vector<std::vector<V4D>> colours;
    bool deferrable = false;
    bool CanDefer() const override { return deferrable; }
    void Render(float, PtrList& particles, const M4D*) override {
        colours.emplace_back();
        // The cast that follows is unchecked: this renderer suits only emitters whose particles
        // are CParticlePoint or derive from it.
        for (PtrList::Node* n = particles.First(); n; n = n->next)
            colours.back().push_back(static_cast<CParticlePoint*>(n->value)->Color);
    }
};

// A corona whose query answers a fixed pixel count.
struct FixedCorona : CParticleEmitterCorona {
    uint32_t answer = 0;
    bool hasAnswer = false;
    int issued = 0;
    // The pixel count is written even when the return value is false. A caller that ignored the
    // return value would pick up the old answer, and the "no result yet" step of the corona test
    // would then see a wrong alpha.
    bool ReadOcclusionResult(uint32_t* pixels) override {
        *pixels = answer;
        return hasAnswer;
    }
    void IssueOcclusionTest(const V3D&) override { ++issued; }
};

// Reads one emitter by wrapping its element in a system and a batch, then taking the first emitter
// of the first batch. The result is null when no emitter was made from the text; otherwise the
// caller owns it and ends it with DeleteParticleEmitter.
CParticleEmitter* ReadEmitterText(const std::string& text) {
    ptest::StringOutput unused;
    std::string doc = "<ParticleSystem><ParticleBatch>" + text + "</ParticleBatch></ParticleSystem>";
    CParticleSystem* s = ptest::ReadSystem(doc);
    CParticleBatch* b = static_cast<CParticleBatch*>(s->batches.At(0));
    CParticleEmitter* e = b && b->GetEmitterCount() ? b->GetEmitter(0) : nullptr;
    // The emitter must leave the batch's list before the system is deleted, because callers go on
    // using it after its batch is gone.
    if (e)
        e->DetachFromList(b->emitters);
    delete s;
    return e;
}

} // namespace

TEST_F(Emitters, TypeParserFactoryAndIsTypeFollowTheTable) {
    struct Case {
        const char* name;
        int type;
        bool made;
        int particle;
        int also; // the family it belongs to as well (0: none)
    } cases[] = {
        {"PARTICLE_EMITTER_STATIC", 1, true, 2, 0},
        {"particle_emitter_corona", 2, true, 2, 0},
        {"particle_emitter_dynamic", 3, true, 3, 0},
        {"PARTICLE_EMITTER_SUPERDYNAMIC", 4, true, 3, 3},
        {"PARTICLE_EMITTER_LEAF", 5, true, 4, 3},
        {"PARTICLE_EMITTER_POINTLIST", 6, true, 5, 0},
        {"PARTICLE_EMITTER_GLASS", 7, true, 6, 6},
        {"PARTICLE_EMITTER_NONE", 0, false, 0, 0},
        {"", 0, false, 0, 0},
    };
    // Rows with type 0 stop at the null check below; the others go on to the emitter's own
    // answers. The leaf row, for example, makes emitter type 5, wants a seed of particle kind 4,
    // and must answer IsType for 5 and 3 and for no other number from 0 to 7. An "also" of 0 has
    // to be tested first, or IsType(0) would be expected to hold.
    for (const Case& c : cases) {
        EXPECT_EQ(ParseParticleEmitterType(c.name), c.type) << c.name;
        CParticleEmitter* e = CreateParticleEmitter(c.type);
        EXPECT_EQ(e != nullptr, c.made) << c.name;
        if (!e)
            continue;
        EXPECT_EQ(e->GetType(), c.type);
        // The table mixes upper and lower case to exercise the parser, so the emitter's own
        // spelling can only be compared without regard to case.
        EXPECT_EQ(strcasecmp(e->GetTypeName(), c.name), 0);
        ASSERT_NE(e->GetSeedParticle(), nullptr);
        EXPECT_EQ(e->GetSeedParticle()->GetType(), c.particle);
        EXPECT_EQ(e->GetNewParticleType(), c.particle);
        // The super-dynamic and leaf kinds are dynamic emitters as well, the glass a point list.
        for (int n = 0; n <= 7; ++n)
            EXPECT_EQ(e->IsType(n), n == c.type || (c.also && n == c.also)) << c.name << " " << n;
        EXPECT_TRUE(e->IsActive());
        DeleteParticleEmitter(e);
    }
    // One past the last type in the table gives null, just as type 0 does in the loop.
    EXPECT_EQ(CreateParticleEmitter(8), nullptr);
}

TEST_F(Emitters, BoundsCoverEveryParticleOrStayInverted) {
    CParticleEmitterStatic e;
    // With no particles the box keeps the largest float as its minimum and the negative of it as
    // its maximum. Minimum above maximum marks it as empty, and the first point merged in would
    // replace both.
    e.UpdateBounds();
    EXPECT_EQ(e.GetBounds()->min, V3D(3.4028235e38f, 3.4028235e38f, 3.4028235e38f));
    EXPECT_EQ(e.GetBounds()->max, V3D(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f));
    CParticlePoint* p = static_cast<CParticlePoint*>(e.NewParticle());
    p->Position = V3D(1, 2, 3);
    p->Size = 2;
    // The expected reach is 3 on each axis, which is half the size times the larger scale: 2 / 2 *
    // 3. Around (1,2,3) that gives (-2,-1,0) to (4,5,6), so z is widened too although Scale has
    // only two parts.
    p->Scale = V2D{1, 3};
    e.Update(0.1f, true, true);
    EXPECT_EQ(e.GetBounds()->min, V3D(-2, -1, 0));
    EXPECT_EQ(e.GetBounds()->max, V3D(4, 5, 6));
    EXPECT_EQ(e.GetLiveCount(), 1);
    // Deleting through the emitter does two things, checked separately: the particle leaves the
    // live list and its slot returns to the static pool.
    e.DeleteParticle(p);
    EXPECT_EQ(e.GetLiveCount(), 0);
    EXPECT_EQ(ParticlePoolAt(PSPOOL_Static).InUse(), 0);
}

// The source gets a changed seed and a live particle first, so that the clone's zero size and
// empty list show these were left behind, not merely absent. The inactive flag is what carries
// over, and the clone has a seed object of its own.
TEST_F(Emitters, CloneOfAnInactiveStaticKeepsActiveOnly) {
    CParticleEmitterStatic e;
    e.SetActive(false);
    static_cast<CParticlePoint*>(e.GetSeedParticle())->Size = 3;
    e.AddParticle();
    CParticleEmitter* c = e.Clone();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetType(), 1);
    EXPECT_FALSE(c->IsActive());
    EXPECT_EQ(c->GetLiveCount(), 0);
    EXPECT_EQ(static_cast<CParticlePoint*>(c->GetSeedParticle())->Size, 0.0f);
    EXPECT_NE(c->GetSeedParticle(), e.GetSeedParticle());
    DeleteParticleEmitter(c);
}

// Four Particle elements appear but only two are stored. The one inside Unknown goes with its
// skipped parent, and the one with an unrecognised type is dropped with a log line. The two that
// remain keep their document order, so index 1 has size 2.
TEST_F(Emitters, ElementReadsActiveSeedAndParticlesAndSkipsTheRest) {
    CParticleEmitter* e = ReadEmitterText("<ParticleEmitter Type=\"PARTICLE_EMITTER_STATIC\">"
                                          "<ParticleSeed Size=\"3\"/>"
                                          "<Unknown><Particle Type=\"PARTICLE_STATIC\"/></Unknown>"
                                          "<Particle Type=\"PARTICLE_FOO\" Size=\"9\"/>"
                                          "<Particle Type=\"PARTICLE_STATIC\" Size=\"1\"/>"
                                          "<Particle Type=\"PARTICLE_STATIC\" Size=\"2\"/>"
                                          "</ParticleEmitter>");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->IsActive()); // "Active" absent
    EXPECT_EQ(static_cast<CParticlePoint*>(e->GetSeedParticle())->Size, 3.0f);
    ASSERT_EQ(e->GetLiveCount(), 2);
    EXPECT_EQ(static_cast<CParticlePoint*>(e->GetParticles().At(1))->Size, 2.0f);
    EXPECT_NE(log.find("PS: unknown particle type \"PARTICLE_FOO\" skipped"), std::string::npos) << log;

    // Two stored particles are drawn, unchanged, frame after frame.
    ListRender r;
    // Each pass makes one Render call carrying both particles. Updating by half a second twice
    // must neither age nor remove them, which the count here and the size checked afterwards
    // confirm.
    for (int frame = 0; frame < 2; ++frame) {
        e->Update(0.5f, true, true);
        e->SubmitToRender(0.5f, &r, nullptr);
    }
    ASSERT_EQ(r.colours.size(), 2u);
    EXPECT_EQ(r.colours[0].size(), 2u);
    EXPECT_EQ(static_cast<CParticlePoint*>(e->GetParticles().At(0))->Size, 1.0f);
    DeleteParticleEmitter(e);
}

// AddParticle gives a new object holding the seed's values; it must not hand out the seed itself,
// or changing one particle would change every later birth.
TEST_F(Emitters, AddParticleCopiesTheSeed) {
    CParticleEmitterStatic e;
    CParticlePoint* seed = static_cast<CParticlePoint*>(e.GetSeedParticle());
    seed->Size = 3;
    seed->Color = V4D(1, 0, 1, 1);
    CParticlePoint* p = static_cast<CParticlePoint*>(e.AddParticle());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Size, 3.0f);
    EXPECT_EQ(p->Color.z, 1.0f);
    EXPECT_NE(p, seed);
    EXPECT_EQ(e.GetLiveCount(), 1);
}

// With a margin of 0.1, the fade falls in a straight line from 1 at the screen edge to 0 one
// margin outside it, and the sign of the coordinate does not matter. For x = 1.05 the overshoot is
// 0.05, giving 1 - 0.05 / 0.1 = 0.5; for y = -1.025 it is 0.025, giving 0.75.
TEST_F(Emitters, CoronaEdgeFadeCases) {
    struct Case {
        float x, y, fade;
    } cases[] = {{1.05f, 0, 0.5f}, {1.2f, 0, 0}, {0.3f, -0.9f, 1}, {0, -1.025f, 0.75f}};
    for (const Case& c : cases)
        EXPECT_NEAR(CParticleEmitterCorona::EdgeFade(c.x, c.y, 0.1f), c.fade, 1e-5f) << c.x << "," << c.y;
    // The square covers 800 * 0.1 by 500 * 0.1 = 4000 pixels, so 2000 of them give 0.5. Larger
    // counts are held at 1, and a viewport without area gives 1, where a plain division would have
    // nothing to divide by.
    EXPECT_FLOAT_EQ(CParticleEmitterCorona::VisibilityFromPixels(2000, 0.1f, 800, 500), 0.5f);
    EXPECT_FLOAT_EQ(CParticleEmitterCorona::VisibilityFromPixels(99999, 0.1f, 800, 500), 1.0f);
    EXPECT_FLOAT_EQ(CParticleEmitterCorona::VisibilityFromPixels(5, 0.1f, 0, 0), 1.0f);
}

TEST_F(Emitters, CoronaAlphaFromTheQueryAndTheRendererItAccepts) {
    // The viewport is a global that the visibility sum reads, so it is saved here and put back at
    // the end of the test.
    const RenderViewport saved = FrameViewport;
    FrameViewport.width = 800;
    FrameViewport.height = 500;
    FixedCorona c;
    c.OcclusionScreenSize = 0.1f;
    c.Alpha = 0.8f;
    ListRender r;
    c.SubmitToRender(0, &r, nullptr); // nothing to hand over
    EXPECT_TRUE(r.colours.empty());
    CParticlePoint* p = static_cast<CParticlePoint*>(c.NewParticle());
    p->Color = V4D(1, 0.5f, 0.25f, 1);

    // No query: v = 1, the origin on screen gives Alpha.
    c.SubmitToRender(0, &r, nullptr);
    ASSERT_EQ(r.colours.size(), 1u);
    EXPECT_FLOAT_EQ(r.colours[0][0].w, 0.8f);
    // Only the fourth component is rewritten; the other parts of the colour reach the renderer as
    // they were set.
    EXPECT_FLOAT_EQ(r.colours[0][0].y, 0.5f);

    // A result of half the square's pixels halves it; each submission issues a query.
    c.SetOcclusionQuery(true);
    // Half of the 4000 pixel square is 2000, so visibility is 0.5 and the alpha becomes 0.8 * 0.5
    // = 0.4. The issued count of 1 also shows that the submission made before the query was
    // switched on issued none.
    c.answer = uint32_t(800 * 500 * 0.1f * 0.1f / 2);
    c.hasAnswer = true;
    c.SubmitToRender(0, &r, nullptr);
    EXPECT_NEAR(p->Color.w, 0.4f, 1e-4f);
    EXPECT_EQ(c.issued, 1);
    // No result yet: visible.
    c.hasAnswer = false;
    c.SubmitToRender(0, &r, nullptr);
    // The alpha is computed afresh and stored in the particle on each submission, not multiplied
    // into the old one. That is why it can climb from 0.4 back to 0.8.
    EXPECT_FLOAT_EQ(p->Color.w, 0.8f);

    // A renderer the worker may record is refused, with one line.
    ListRender deferred;
    deferred.deferrable = true;
    c.SubmitToRender(0, &deferred, nullptr);
    c.SubmitToRender(0, &deferred, nullptr);
    EXPECT_TRUE(deferred.colours.empty());
    const std::string line = "PS: corona emitter not drawn by the deferrable renderer";
    EXPECT_NE(log.find(line), std::string::npos);
    // The first and last positions of the line agree, so two refused submissions logged it exactly
    // once.
    EXPECT_EQ(log.find(line), log.rfind(line));
    FrameViewport = saved;
}

// Alpha is left out of the element and must come out as 1, not 0. The clone then loses the query
// flag and the changed alpha of 0.7, and keeps the inactive flag, like the clone of a static
// emitter.
TEST_F(Emitters, CoronaAttributesRoundTripAndCloneResets) {
    CParticleEmitter* e = ReadEmitterText("<ParticleEmitter Type=\"PARTICLE_EMITTER_CORONA\" Active=\"False\" "
                                          "OcclusionQuery=\"True\" OcclusionScreenSize=\"0.05\"/>");
    ASSERT_NE(e, nullptr);
    CParticleEmitterCorona* c = static_cast<CParticleEmitterCorona*>(e);
    EXPECT_FALSE(c->IsActive());
    EXPECT_TRUE(c->HasOcclusionQuery());
    EXPECT_FLOAT_EQ(c->OcclusionScreenSize, 0.05f);
    EXPECT_FLOAT_EQ(c->Alpha, 1.0f);
    float size = 0;
    // Parameters go by name and through an untyped address, so the variable passed must have the
    // parameter's own type, here a float.
    c->GetParameter("OcclusionScreenSize", &size);
    EXPECT_FLOAT_EQ(size, 0.05f);
    const float alpha = 0.7f;
    c->SetParameter("Alpha", &alpha);
    EXPECT_FLOAT_EQ(c->Alpha, 0.7f);
    CParticleEmitterCorona* k = static_cast<CParticleEmitterCorona*>(c->Clone());
    EXPECT_FALSE(k->HasOcclusionQuery());
    EXPECT_FLOAT_EQ(k->Alpha, 1.0f);
    EXPECT_FALSE(k->IsActive());
    DeleteParticleEmitter(k);
    DeleteParticleEmitter(e);
}
