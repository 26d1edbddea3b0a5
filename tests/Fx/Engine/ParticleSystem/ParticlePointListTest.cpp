// Point strips and glass shards: colour words, copies, XML points, the shard
// set-up, the emitters' ageing, fades, bounds and fixed steps, and the
// handles the glass effect builds shards through.
#include "ParticleKit.h"

#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterPointList.h"
#include "Fx/Engine/ParticleSystem/ParticlePointList.h"
#include "Fx/Engine/ParticleSystem/ParticlePointListHandles.h"

#include <cmath>

using namespace PS;

namespace {

// Strips and shards are built by hand, from XML text or by an emitter, moved on by explicit frame
// times, then compared with values worked out beforehand. An emitter holds a seed particle; Emit
// makes a live one from it, and Update or UpdateParticle ages, moves, fades and finally removes
// that one, so a particle pointer is dead once its life span has passed. Seed values have to be
// set before Emit to reach the new particle. The helpers below carry points and XML text in and
// out, so the tests can compare plain positions and strings.
constexpr float kListEps = 1e-4f;

struct PointLists : ptest::ParticleRuntimeTest {};

void ExpectListNear(const V3D& a, const V3D& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, kListEps) << what;
    EXPECT_NEAR(a.y, b.y, kListEps) << what;
    EXPECT_NEAR(a.z, b.z, kListEps) << what;
}

CParticlePointList_Point ListPt(float x, float y, float z, float u = 0, float v = 0) {
    CParticlePointList_Point p;
    p.Position = V3D(x, y, z);
    p.u = u;
    p.v = v;
    return p;
}

// Walks the strip's linked list and copies each position, so the result stays valid after the
// points are cleared or moved. The list stores untyped pointers, hence the cast. Order follows the
// list, which lets tests name a corner by its index.
std::vector<V3D> ListPositions(const CParticlePointList& p) {
    std::vector<V3D> out;
    for (PtrList::Node* n = p.GetPoints().First(); n; n = n->next)
        out.push_back(static_cast<CParticlePointList_Point*>(n->value)->Position);
    return out;
}

// The reader hands back the untyped pointer registered in the handler table, so that pointer must
// have been a CParticle* when it was stored. ReadListParticle's parameter type does this
// conversion for strips and shards alike.
int ReadListElement(XML::Element& e, void* data) {
    static_cast<CParticle*>(data)->ReadXML(e);
    return XML_STATUS_OK;
}

void ReadListParticle(CParticle* p, const std::string& text) {
    XML::MemoryInputStream in(text.data(), text.size());
    XML::Reader reader(in);
    // One entry is filled and the second stays zeroed as the end mark, since Parse is given no
    // count.
    XML::HandlerEntry table[2] = {};
    table[0].Set("Particle", ReadListElement, p);
    reader.Parse(table, p);
}

int ReadListEmitterElement(XML::Element& e, void* data) {
    static_cast<CParticleEmitter*>(data)->ReadXML(e);
    return XML_STATUS_OK;
}

// Taking a base pointer matters here: a derived emitter is converted to CParticleEmitter* before
// it passes through the handler's untyped pointer, and ReadListEmitterElement casts back to
// exactly that type. Passing a derived pointer straight into the table could give a wrong address.
void ReadListEmitter(CParticleEmitter* e, const std::string& text) {
    XML::MemoryInputStream in(text.data(), text.size());
    XML::Reader reader(in);
    XML::HandlerEntry table[2] = {};
    table[0].Set("ParticleEmitter", ReadListEmitterElement, e);
    reader.Parse(table, e);
}

// Uses the same element name that ReadListEmitter looks for, so the returned text can be fed
// straight back to it.
std::string WriteListEmitter(CParticleEmitter& e) {
    ptest::StringOutput out;
    XML::Writer w(out);
    e.WriteXML("ParticleEmitter", w);
    return out.text;
}

} // namespace

TEST_F(PointLists, FactoriesMakeBothKindsFromTheirPools) {
    CParticle* list = CreateParticle(PARTICLE_POINTLIST);
    CParticle* glass = CreateParticle(PARTICLE_GLASS);
    ASSERT_TRUE(list && glass);
    EXPECT_STREQ(list->GetTypeName(), "PARTICLE_POINTLIST");
    EXPECT_STREQ(glass->GetTypeName(), "PARTICLE_GLASS");
    EXPECT_TRUE(list->IsType(5));
    EXPECT_FALSE(list->IsType(6));
    // A shard answers to more than one type number, so IsType asks about kinship and not only
    // about the exact kind.
    EXPECT_TRUE(glass->IsType(1) && glass->IsType(6));
    // Neither kind can be duplicated through Clone; callers must be ready for null.
    EXPECT_EQ(list->Clone(), nullptr);
    EXPECT_EQ(glass->Clone(), nullptr);
    EXPECT_EQ(list->GetParameterCount(), 3);
    EXPECT_EQ(glass->GetParameterCount(), 12);
    char name[64] = "", type[64] = "";
    glass->GetParameterInfo(8, name, type);
    EXPECT_STREQ(name, "Matrix");
    EXPECT_STREQ(type, "D3DXMATRIX");
    // Points come back to their pool when the particle goes.
    auto* strip = static_cast<CParticlePointList*>(list);
    // The pool is shared, so the test compares with the count before its own points and doesn't
    // assume an empty pool.
    const int before = ParticlePoolAt(PSPOOL_PointListPoint).InUse();
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(strip->NewPoint(), nullptr);
    EXPECT_EQ(ParticlePoolAt(PSPOOL_PointListPoint).InUse(), before + 3);
    ReleaseParticle(list);
    ReleaseParticle(glass);
    EXPECT_EQ(ParticlePoolAt(PSPOOL_PointListPoint).InUse(), before);
}

TEST_F(PointLists, ColourWordBothWays) {
    CParticlePointList p;
    p.SetColor(1.0f, 0.5f, 0.0f, 1.0f);
    uint32_t word = 0;
    p.GetParameter("DWORDColor", &word);
    // The word holds alpha in the top byte, then red, green and blue: 1.0 gives FF for alpha and
    // red, 0.5 gives 7F for green, 0 gives 00 for blue.
    EXPECT_EQ(word, 0xFFFF7F00u) << "0.5 x 255 truncates to 127";
    const uint32_t in = 0x80FF0000u;
    p.SetParameter("DWORDColor", &in);
    EXPECT_NEAR(p.GetColor().x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.GetColor().y, 0.0f, 1e-6f);
    // The alpha byte 0x80 is 128, which comes back as about 0.502. With truncation on the way out,
    // 0.5 becomes 127 and returns as about 0.498, so a colour can change slightly on a trip
    // through the word.
    EXPECT_NEAR(p.GetColor().w, 128 * 0.003921569f, 1e-6f);
    // Unknown names do nothing.
    float untouched = 7;
    p.GetParameter("Position", &untouched);
    EXPECT_EQ(untouched, 7);
}

TEST_F(PointLists, CopyFromAppendsPointsAndCopiesState) {
    CParticlePointList a, b;
    a.AddPoint(ListPt(1, 0, 0));
    a.AddPoint(ListPt(2, 0, 0));
    a.Life = 0.5f;
    a.LifeTime = 2;
    a.SetColor(0.1f, 0.2f, 0.3f, 0.4f);
    a.SetStarted(false);
    b.CopyFrom(a);
    // The second copy shows the difference between the two kinds of data: points are added again,
    // 2 + 2 = 4, while life span, colour and started flag are simply overwritten.
    b.CopyFrom(a);
    EXPECT_EQ(b.GetPoints().Count(), 4) << "the target's points stay";
    EXPECT_EQ(b.LifeTime, 2);
    EXPECT_FALSE(b.IsStarted());
    EXPECT_NEAR(b.GetColor().z, 0.3f, 1e-6f);
    CParticleGlass g;
    g.CopyFrom(a);
    EXPECT_EQ(g.GetPoints().Count(), 0) << "a shard copies nothing";
}

TEST_F(PointLists, XmlPointsWithAndWithoutPositionAndShortColour) {
    CParticlePointList p;
    // A starting colour unlike the one in the text shows which components the reader left alone.
    p.SetColor(0.9f, 0.9f, 0.9f, 0.9f);
    ReadListParticle(&p, "<Particle LifeTime=\"3\" Color=\"(0.5,0.25)\"><Point Position=\"(1,2,3)\"/><Point/>"
                 "<Other/><Point Position=\"(4,5,6)\"/></Particle>");
    const std::vector<V3D> at = ListPositions(p);
    ASSERT_EQ(at.size(), 3u) << "the unknown child is skipped";
    ExpectListNear(at[0], V3D(1, 2, 3), "with Position");
    ExpectListNear(at[1], V3D(0, 0, 0), "without Position");
    // This is the point element without attributes; its texture coordinates must be zero and not
    // left unset.
    auto* second = static_cast<CParticlePointList_Point*>(p.GetPoints().First()->next->value);
    EXPECT_EQ(second->u, 0);
    EXPECT_EQ(second->v, 0);
    EXPECT_EQ(p.LifeTime, 3);
    EXPECT_NEAR(p.GetColor().x, 0.5f, 1e-6f);
    EXPECT_NEAR(p.GetColor().y, 0.25f, 1e-6f);
    EXPECT_NEAR(p.GetColor().z, 0.9f, 1e-6f) << "a colour that stops early fills its leading components only";

    // Written and read back, the strip keeps its kind, life span and points.
    ptest::StringOutput out;
    XML::Writer w(out);
    p.WriteXML("Particle", w);
    EXPECT_NE(out.text.find("Type=\"PARTICLE_POINTLIST\""), std::string::npos);
    CParticlePointList q;
    ReadListParticle(&q, out.text);
    EXPECT_EQ(q.GetPoints().Count(), 3);
    EXPECT_EQ(q.LifeTime, 3);

    // A shard reads its life values but no points.
    CParticleGlass g;
    ReadListParticle(&g, "<Particle LifeTime=\"2\"><Point Position=\"(1,2,3)\"/></Particle>");
    EXPECT_EQ(g.LifeTime, 2);
    EXPECT_EQ(g.GetPoints().Count(), 0);
}

TEST_F(PointLists, ShardSetUpFromPoints) {
    CParticleGlass fresh;
    // StepTime counts down to the shard's next fixed step of 0.05, and a new shard starts
    // somewhere within one step. Tests that count steps therefore set it themselves.
    EXPECT_GE(fresh.StepTime, 0.0f);
    EXPECT_LE(fresh.StepTime, 0.05f);
    // The sixteen floats form a 4 x 4 matrix, whose diagonal lies at indexes 0, 5, 10 and 15.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(fresh.Matrix.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << "identity at " << i;

    // A 1 x 1 triangle is too small: retired, untouched.
    CParticleGlass small;
    small.AddPoint(ListPt(0, 0, 0));
    small.AddPoint(ListPt(1, 0, 0));
    small.AddPoint(ListPt(0, 0, 1));
    small.SetUpFromPoints();
    // Retiring works by setting Life just above LifeTime, the state in which the emitter's update
    // removes a particle. The shard isn't deleted by the set-up itself, so the caller's pointer is
    // still good here.
    EXPECT_EQ(small.Life, 1000.0f);
    EXPECT_EQ(small.LifeTime, 999.999f);
    // Floats just below 1000 are about 0.00006 apart, so 999.999 doesn't round up to 1000 and the
    // comparison holds.
    EXPECT_LT(small.LifeTime, small.Life);
    ExpectListNear(ListPositions(small)[1], V3D(1, 0, 0), "points stay");
    ExpectListNear(small.Position, V3D(0, 0, 0), "position stays");

    // A square of side 4 around (10, 0, 10): centred, corners pulled in by 0.1.
    CParticleGlass square;
    square.AddPoint(ListPt(8, 0, 8));
    square.AddPoint(ListPt(12, 0, 8));
    square.AddPoint(ListPt(12, 0, 12));
    square.AddPoint(ListPt(8, 0, 12));
    // Needs the full outline first, because the centre comes from the points present at the call.
    // Afterwards the points are relative to that centre, and Position and the matrix carry the
    // place in the world.
    square.SetUpFromPoints();
    ExpectListNear(square.Position, V3D(10, 0, 10), "centre");
    ExpectListNear(square.CurrentPosition, V3D(10, 0, 10), "current");
    // The pull of 0.1 runs along the diagonal towards the centre, so each axis gets 0.1 / sqrt(2),
    // about 0.0707. The corner at (12, 12) becomes (2, 2) relative to the centre and ends near
    // (1.929, 1.929).
    const float in = 0.1f / std::sqrt(2.0f);
    ExpectListNear(ListPositions(square)[2], V3D(2 - in, 0, 2 - in), "corner moved inwards");
    ExpectListNear(ListPositions(square)[0], V3D(-2 + in, 0, -2 + in), "opposite corner");
    ExpectListNear(square.LocalToWorld(V3D(1, 0, 0)), V3D(11, 0, 10), "matrix places the shard");
    ExpectListNear(square.WorldToLocal(V3D(11, 0, 10)), V3D(1, 0, 0), "and back");
    EXPECT_EQ(square.CurrentRotation.w, 1.0f);
}

TEST_F(PointLists, PointListEmitterFadesAgesAndDeletes) {
    CParticleEmitterPointList e;
    e.AlphaFade = 1;
    e.AlphaFadeInTime = 0.5f;
    e.AlphaFadeOutTime = 1;
    // Life span is set on the seed before Emit, since the emitted strip takes it from there.
    static_cast<CParticlePointList*>(e.GetSeedParticle())->LifeTime = 2;
    CParticlePointList* p = e.Emit(0);
    ASSERT_NE(p, nullptr);
    struct Step {
        float dt, alpha;
    } steps[] = {{0.25f, 0.5f}, {0.55f, 1.0f}, {0.7f, 0.5f}};
    for (const Step& s : steps) {
        e.UpdateParticle(s.dt, p);
        EXPECT_NEAR(p->GetColor().w, s.alpha, kListEps) << "at life " << p->Life;
    }
    // Life reaches 2.1, beyond 2, so the emitter removes the strip and p must not be used again.
    e.UpdateParticle(0.6f, p);
    EXPECT_EQ(e.GetParticles().Count(), 0) << "past its life span";

    // An endless strip is neither aged nor faded.
    static_cast<CParticlePointList*>(e.GetSeedParticle())->LifeTime = 0;
    // With a finite life span the argument becomes the starting Life, as 0.1 does in the next
    // test; with a LifeTime of 0 it is ignored.
    CParticlePointList* endless = e.Emit(5);
    ASSERT_NE(endless, nullptr);
    EXPECT_EQ(endless->Life, 0);
}

TEST_F(PointLists, EmittedStripWaitsOneUpdateAndBoundsStartFromZero) {
    CParticleEmitterPointList e;
    auto* seed = static_cast<CParticlePointList*>(e.GetSeedParticle());
    seed->LifeTime = 1;
    seed->AddPoint(ListPt(0, 0, 0));
    CParticlePointList* p = e.Emit(0.1f);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->Life, 0.1f, 1e-6f);
    EXPECT_FALSE(p->IsStarted());
    // Update goes through the started flag: a waiting strip is only marked as started and this
    // frame's 0.2 is not added. Calling UpdateParticle directly, as the fade test does, ages the
    // strip at once.
    e.Update(0.2f, true, true);
    EXPECT_TRUE(p->IsStarted());
    EXPECT_NEAR(p->Life, 0.1f, 1e-6f) << "the first update only starts it";
    e.Update(0.2f, true, true);
    EXPECT_NEAR(p->Life, 0.3f, 1e-6f);
    // The pointer is fetched once and read again after later updates, so the emitter refreshes the
    // same box in place.
    const ParticleBox* box = e.GetBounds();
    ExpectListNear(box->min, V3D(0, 0, 0), "points at the origin leave the box at zero");
    ExpectListNear(box->max, V3D(0, 0, 0), "max");
    p->ClearPoints();
    p->AddPoint(ListPt(1, 2, 3));
    // A frame of zero time still rebuilds the bounds. The box takes the new point alone and
    // doesn't stretch back to the origin or to the old point.
    e.Update(0, true, true);
    ExpectListNear(box->min, V3D(1, 2, 3), "a first point is the box");
    ExpectListNear(box->max, V3D(1, 2, 3), "max");
}

TEST_F(PointLists, GlassStepsAtTheFixedRateAndFades) {
    CParticleEmitterGlass e;
    auto* g = static_cast<CParticleGlass*>(e.Emit());
    ASSERT_NE(g, nullptr);
    g->LifeTime = 3;
    g->StepTime = 0.01f;
    g->Velocity = V3D(1, 0, 0);
    // The countdown goes 0.01 - 0.03 = -0.02, which triggers one step and adds 0.05, leaving 0.03.
    // That is 0.02 into the current step, or 0.4 of it, so Position is drawn 0.4 of the way from
    // the previous step's place to CurrentPosition.
    e.Update(0.03f, false, false);
    EXPECT_NEAR(g->CurrentPosition.x, 0.05f, 1e-6f) << "one step";
    EXPECT_NEAR(g->StepTime, 0.03f, 1e-6f);
    EXPECT_NEAR(g->Position.x, 0.4f * 0.05f, 1e-6f) << "0.4 of the way";
    // A long frame runs several steps.
    e.Update(0.2f, false, false);
    EXPECT_NEAR(g->CurrentPosition.x, 0.25f, 1e-5f);

    struct Age {
        float life, fade;
    } ages[] = {{2.4f, 0}, {2.8f, 0.6f}, {3.0f, 1}};
    for (const Age& a : ages) {
        // Life is set by hand and the frame takes no time, so only the fade is worked out anew.
        g->Life = a.life;
        e.Update(0, false, false);
        EXPECT_NEAR(g->Fade, a.fade, kListEps) << a.life;
    }
    // Life passes 3 and the shard is removed; g is dead from here on.
    e.Update(0.01f, false, false);
    EXPECT_EQ(e.GetParticles().Count(), 0);

    // An endless shard is neither aged nor stepped.
    auto* still = static_cast<CParticleGlass*>(e.Emit());
    still->Velocity = V3D(1, 0, 0);
    // One second would be twenty steps for a shard with a life span. LifeTime is still 0 here, so
    // even a set velocity moves nothing.
    e.Update(1, false, false);
    EXPECT_EQ(still->Life, 0);
    EXPECT_EQ(still->CurrentPosition.x, 0);

    const float two = 2;
    e.SetParameter("Gravity", &two);
    ExpectListNear(e.Gravity, V3D(2, 2, 2), "one float in all three");
    float back = 0;
    e.GetParameter("Gravity", &back);
    EXPECT_EQ(back, 2);
    EXPECT_EQ(static_cast<PSI::IParticleEmitterGlass&>(e).GetParameterCount(), 4);
}

TEST_F(PointLists, ReleasedShardsFallUnderTheEmittersGravity) {
    CParticleEmitterGlass e;
    e.Gravity = V3D(0, -980, 0);
    auto* g = static_cast<CParticleGlass*>(e.Emit());
    ASSERT_NE(g, nullptr);
    g->LifeTime = 10;
    // A full countdown with frames of 0.05 reaches exactly zero each time, and zero already
    // triggers a step, so every frame runs one.
    g->StepTime = 0.05f;
    g->Velocity = V3D(100, 0, 0);
    // Frames of one fixed step: the shard's height and speed after each.
    float t = 0;
    for (int frame = 1; frame <= 6; ++frame) {
        e.Update(0.05f, false, false);
        t += 0.05f;
        SCOPED_TRACE(frame);
        // Each step adds both speed times time and half the gravity times time squared, which
        // follows the exact parabola. After the first step y is -0.5 x 980 x 0.0025 = -1.225;
        // using only the new speed of -49 would give -2.45.
        EXPECT_NEAR(g->CurrentPosition.y, -0.5f * 980 * t * t, 1e-2f);
        EXPECT_NEAR(g->CurrentPosition.x, 100 * t, 1e-3f);
        EXPECT_NEAR(g->Velocity.y, -980 * t, 1e-2f);
        // After the step the countdown is back at 0.05, so none of the new step has passed and
        // Position still equals the previous step's place.
        const float drawn = t - 0.05f;
        EXPECT_NEAR(g->Position.y, -0.5f * 980 * drawn * drawn, 1e-2f) << "drawn from the step before";
    }
    // A pane not yet released stays where it hangs.
    auto* pane = static_cast<CParticleGlass*>(e.Emit());
    pane->LifeTime = 10;
    // Simulate holds back the fixed steps even though the pane has a life span and the emitter has
    // gravity.
    pane->Simulate = false;
    e.Update(0.5f, false, false);
    EXPECT_EQ(pane->CurrentPosition.y, 0);
}

TEST_F(PointLists, EmittersMadeByTypeAndReadBack) {
    CParticleEmitter* list = CreateParticleEmitter(PARTICLE_EMITTER_POINTLIST);
    CParticleEmitter* glass = CreateParticleEmitter(PARTICLE_EMITTER_GLASS);
    ASSERT_TRUE(list && glass);
    EXPECT_EQ(list->GetNewParticleType(), PARTICLE_POINTLIST);
    // A glass emitter also counts as a point-list emitter but not the other way round, so code
    // that must tell them apart has to ask for glass.
    EXPECT_TRUE(glass->IsType(PARTICLE_EMITTER_POINTLIST));
    EXPECT_FALSE(list->IsType(PARTICLE_EMITTER_GLASS));
    static_cast<CParticleEmitterGlass*>(glass)->Gravity = V3D(0, -980, 0);
    static_cast<CParticleEmitterGlass*>(glass)->AlphaFade = 0.5f;
    const std::string text = WriteListEmitter(*glass);
    CParticleEmitterGlass back;
    ReadListEmitter(&back, text);
    ExpectListNear(back.Gravity, V3D(0, -980, 0), "gravity");
    EXPECT_EQ(back.AlphaFade, 0.5f);
    // A glass emitter's stored seed is skipped.
    CParticleEmitterGlass seeded;
    ReadListEmitter(&seeded, "<ParticleEmitter><ParticleSeed LifeTime=\"9\"/></ParticleEmitter>");
    // LifeTime stays at 0, so shards from a glass emitter are endless until the caller gives them
    // a life span.
    EXPECT_EQ(static_cast<CParticleGlass*>(seeded.GetSeedParticle())->LifeTime, 0);
    // A point-list emitter reads its seed and stored strips.
    CParticleEmitterPointList strips;
    ReadListEmitter(&strips, "<ParticleEmitter AlphaFade=\"1\"><ParticleSeed LifeTime=\"9\"/>"
                         "<Particle Type=\"PARTICLE_POINTLIST\"><Point Position=\"(1,1,1)\"/></Particle>"
                         "</ParticleEmitter>");
    EXPECT_EQ(static_cast<CParticlePointList*>(strips.GetSeedParticle())->LifeTime, 9);
    ASSERT_EQ(strips.GetParticles().Count(), 1);
    EXPECT_EQ(static_cast<CParticlePointList*>(strips.GetParticles().First()->value)->GetPoints().Count(), 1);

    // The writer's emitter read back: the seed, written without a kind, keeps
    // its colour and life span; the stored strip keeps its kind and points.
    auto* seed = static_cast<CParticlePointList*>(strips.GetSeedParticle());
    seed->LifeTime = 0.3f;
    seed->SetColor(0.8f, 0.85f, 1.0f, 0.6f);
    const std::string written = WriteListEmitter(strips);
    const size_t at = written.find("<ParticleSeed ");
    ASSERT_NE(at, std::string::npos) << written;
    // Cuts out just the seed's opening tag; searching the whole text would find the Type attribute
    // of the stored strip further on.
    const std::string seedTag = written.substr(at, written.find('>', at) - at);
    EXPECT_EQ(seedTag.find("Type="), std::string::npos) << seedTag;
    EXPECT_NE(seedTag.find("Color="), std::string::npos) << seedTag;
    CParticleEmitterPointList again;
    ReadListEmitter(&again, written);
    const auto* seedBack = static_cast<CParticlePointList*>(again.GetSeedParticle());
    EXPECT_NEAR(seedBack->LifeTime, 0.3f, 1e-6f);
    // The colour gets a wider tolerance than the life span, leaving room for digits lost in the
    // text.
    EXPECT_NEAR(seedBack->GetColor().y, 0.85f, 1e-3f);
    EXPECT_NEAR(seedBack->GetColor().w, 0.6f, 1e-3f);
    ASSERT_EQ(again.GetParticles().Count(), 1);
    const auto* strip = static_cast<CParticlePointList*>(again.GetParticles().First()->value);
    ASSERT_EQ(ListPositions(*strip).size(), 1u);
    ExpectListNear(ListPositions(*strip)[0], V3D(1, 1, 1), "the stored strip's point");
    // These two were never added to a batch, so the test still owns them.
    delete list;
    delete glass;
}

TEST_F(PointLists, HandlesBuildShardsAndFillStrips) {
    CParticleSystem* system = new CParticleSystem;
    CParticleBatch* batch = system->AddBatch();
    batch->AddEmitter(CreateParticleEmitter(PARTICLE_EMITTER_POINTLIST));
    systems.push_back(system);
    IParticleSystem* handle = new IParticleSystem;
    ASSERT_TRUE(handle->AttachCurrent());
    ASSERT_EQ(handle->GetSystem(), system);
    // Batch 0 holds a point-list emitter at index 0, and the look-up checks the kind before it
    // wraps it.
    EXPECT_EQ(handle->GetGlassEmitter(0, 0), nullptr) << "wrong kind";
    EXPECT_EQ(handle->AddGlassEmitter(1), nullptr) << "no such batch";

    CParticlePointListEmitterHandle* strips = handle->GetPointListEmitter(0, 0);
    ASSERT_NE(strips, nullptr);
    CParticlePointListHandle* strip = strips->Emit(0);
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->AddPoint(ListPt(1, 0, 0, 0.5f, 0.25f)));
    EXPECT_TRUE(strip->AddPoint(ListPt(2, 0, 0)));
    EXPECT_EQ(strip->GetPoints().Count(), 2);
    EXPECT_EQ(static_cast<CParticlePointList_Point*>(strip->GetPoints().First()->value)->u, 0.5f);
    EXPECT_EQ(strips->GetParticleCount(), 1);
    // Removes the particle behind the handle but not the handle object, which the caller must
    // still delete and must not use to reach the strip.
    strips->DeleteParticle(strip);
    EXPECT_EQ(strips->GetParticleCount(), 0);
    delete strip;
    delete strips;

    CParticleGlassEmitterHandle* panes = handle->AddGlassEmitter(0);
    ASSERT_NE(panes, nullptr);
    // The new emitter goes in after the existing one, at index 1, which is where GetGlassEmitter
    // finds it below.
    EXPECT_EQ(batch->GetEmitterCount(), 2);
    panes->SetGravity(V3D(0, -980, 0));
    CParticleGlassHandle* shard = panes->EmitParticle();
    ASSERT_NE(shard, nullptr);
    // This pane stands upright in the plane z = 5, so centring is tried on another plane than the
    // flat square above.
    const float corners[4][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    for (const auto& c : corners)
        shard->AddPoint(ListPt(c[0], c[1], 5));
    shard->SetUpFromPoints();
    ExpectListNear(shard->GetPosition(), V3D(2, 2, 5), "centred");
    ExpectListNear(shard->LocalToWorld(V3D(0, 0, 0)), V3D(2, 2, 5), "placed");
    shard->SetLifeTime(2);
    shard->SetVelocity(V3D(0, 1, 0));
    shard->SetLevel(3);
    EXPECT_EQ(shard->GetLevel(), 3);
    EXPECT_EQ(CParticleGlassHandle::GetEndlessLife(), 1000.0f);
    CParticleGlassHandle* again = panes->GetParticle(0);
    ASSERT_NE(again, nullptr);
    // The handles are separate objects around one particle, so identity has to be compared through
    // Get and not by handle address.
    EXPECT_EQ(again->Get(), shard->Get());
    CParticleGlassEmitterHandle* found = handle->GetGlassEmitter(0, 1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetParticleCount(), 1);
    // Deleting through one emitter handle shows in the count of the other, because both refer to
    // the same emitter.
    found->DeleteFirstParticle();
    EXPECT_EQ(panes->GetParticleCount(), 0);
    // Each look-up or emit gave a handle of its own, so each is deleted once, including the two
    // whose shard is already gone.
    delete found;
    delete again;
    delete shard;
    delete panes;
    delete handle;
}
