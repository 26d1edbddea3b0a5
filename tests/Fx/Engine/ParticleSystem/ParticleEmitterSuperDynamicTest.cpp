// The super-dynamic emitter (children born from the template, carried and
// killed by their carriers, drawn through their parent, written and read
// back) and the leaf emitter (flutter values, parameters).
#include "MotionKit.h"

#include "Fx/Engine/ParticleSystem/ParticleDirection.h"
#include "Fx/Engine/ParticleSystem/ParticleDistribution.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterSuperDynamic.h"
#include "Fx/Engine/ParticleSystem/ParticleMotionKinds.h"
#include "Fx/Engine/ParticleSystem/ParticleFile.h"
#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "Fx/Engine/ParticleSystem/ParticleSystem.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"

#include <cmath>
#include <unistd.h>

using namespace PS;
using ptest::ExpectV3D;

namespace superdynamic_test {

// Draws nothing: each Render call only records which particle list and which matrix it was handed,
// in call order. Both are kept as bare pointers, so the tests can compare identity, and they stay
// good only while the emitter and the matrix live.
struct RecordingRender : CParticleRender {
    struct Call {
        PtrList* particles;
        const M4D* placement;
    };
    std::vector<Call> calls;
    int GetType() const override { return 900; }
    void Render(float, PtrList& particles, const M4D* placement) override { calls.push_back({&particles, placement}); }
};

// Runs the emitter's own WriteXML into memory. The element is named ParticleEmitter, and the
// read-back test relies on that name when it looks for the closing tag.
std::string Written(CParticleEmitter* e) {
    ptest::TextOut out;
    XML::Writer w(out);
    e->WriteXML("ParticleEmitter", w);
    return out.text;
}

} // namespace superdynamic_test

using namespace superdynamic_test;
using EmitterKinds = ptest::MotionFixture;

TEST_F(EmitterKinds, TheFactoryMakesBothKinds) {
    EXPECT_EQ(ParseParticleEmitterType("PARTICLE_EMITTER_SUPERDYNAMIC"), PARTICLE_EMITTER_SUPERDYNAMIC);
    // Lower case on purpose: the parser must accept type names in either case.
    EXPECT_EQ(ParseParticleEmitterType("particle_emitter_leaf"), PARTICLE_EMITTER_LEAF);
    auto* s = Emitter<CParticleEmitterSuperDynamic>(PARTICLE_EMITTER_SUPERDYNAMIC);
    auto* l = Emitter<CParticleEmitterLeaf>(PARTICLE_EMITTER_LEAF);
    EXPECT_EQ(s->GetType(), 4);
    // Both kinds answer to type 3 as well as to their own number, but a super-dynamic emitter must
    // not pass for a leaf emitter.
    EXPECT_TRUE(s->IsType(3) && s->IsType(4) && !s->IsType(5));
    EXPECT_EQ(s->GetNewParticleType(), PARTICLE_DYNAMIC);
    ASSERT_NE(s->EmitterSeed, nullptr);
    EXPECT_EQ(s->EmitterSeed->GetType(), PARTICLE_EMITTER_DYNAMIC);
    EXPECT_EQ(s->GetChildEmitterType(), 3);
    EXPECT_EQ(l->GetType(), 5);
    EXPECT_TRUE(l->IsType(3) && l->IsType(5));
    EXPECT_EQ(l->GetSeedParticle()->GetType(), PARTICLE_LEAF);
    // A clone: the dynamic copy with a fresh template and no children.
    s->AddChildEmitter();
    // The source has one child by now, so a count of 0 on the clone shows that children are left
    // behind, not that there were none to copy.
    CParticleEmitter* c = s->Clone();
    emitters.push_back(c);
    ASSERT_EQ(c->GetType(), PARTICLE_EMITTER_SUPERDYNAMIC);
    EXPECT_EQ(static_cast<CParticleEmitterSuperDynamic*>(c)->GetChildCount(), 0);
}

TEST_F(EmitterKinds, ChildrenAreBornAtTheRateUpToBirthMax) {
    // A BirthMax of 0 means no limit, not no births.
    for (int max : {0, 3}) {
        SCOPED_TRACE(max);
        auto* s = Emitter<CParticleEmitterSuperDynamic>(PARTICLE_EMITTER_SUPERDYNAMIC);
        s->BirthRate = 4;
        s->BirthMax = max;
        s->Update(1.0f, true, true);
        EXPECT_EQ(s->GetChildCount(), max ? 3 : 4);
        // At rate 4 a birth costs 0.25 s. Without a limit the second pays for four births and
        // nothing remains; with a limit of 3 only 0.75 s is spent and 0.25 s stays in the
        // accumulator.
        EXPECT_NEAR(s->BirthTimeAccum, max ? 0.25f : 0.0f, 1e-5f);
        EXPECT_EQ(s->GetLiveCount(), 0) << "its own list stays empty";
        s->Update(1.0f, true, true);
        EXPECT_EQ(s->GetChildCount(), max ? 3 : 8);
    }
}

TEST_F(EmitterKinds, ACarriersDeathTakesItsChildAndParticles) {
    VMemPool& pool = ParticlePoolAt(PSPOOL_Dynamic);
    // Taken before the emitter exists. The last check wants this same number while the emitter is
    // still alive, so only the particles of the child may make the difference.
    const int32_t before = pool.InUse();
    auto* s = Emitter<CParticleEmitterSuperDynamic>(PARTICLE_EMITTER_SUPERDYNAMIC);
    // A birth takes a full second here. The first update spends it, and the three later steps of
    // 0.2 s add up to 0.6 s, so no second child can appear and hide the death of the first.
    s->BirthRate = 1;
    s->BirthMax = 1;
    s->Gravity = V3D(0, -10, 0);
    auto* seed = static_cast<CParticleDynamic*>(s->GetSeedParticle());
    // The carrier's life runs 0.2, 0.4, 0.6 over the three steps, so it outlives the second and
    // ends on the third.
    seed->LifeTime = 0.5f;
    seed->Velocity = V3D(1, 0, 0);
    s->EmitterSeed->BirthRate = 20;
    s->EmitterSeed->UpdateAfterBirth = false;
    auto* v = static_cast<CParticleMotionVector*>(CreateParticleMotion(PARTICLE_MOTION_VECTOR));
    v->Vector = V3D(0, 0, 3);
    s->AppendMotion(v);
    s->Update(1.0f, true, true);
    ASSERT_EQ(s->GetChildCount(), 1);
    CParticleEmitterDynamic* child = s->GetChild(0);
    // The seed particle of a child is its carrier: the parent moves and ages it, and the child
    // emits from it. Neither pointer may be used after the update that kills the carrier.
    auto* carrier = static_cast<CParticleDynamic*>(child->GetSeedParticle());
    // A carrier is not aged in the update that bears it, so the whole second before leaves it at
    // 0.
    EXPECT_EQ(carrier->Life, 0);
    EXPECT_EQ(carrier->Velocity, V3D(1, 0, 0)) << "a copy of the parent's seed";
    EXPECT_EQ(child->BirthRate, 20) << "a copy of the template";
    s->Update(0.2f, true, true);
    ASSERT_EQ(s->GetChildCount(), 1);
    // The carrier flew under the parent's gravity and motions.
    EXPECT_NEAR(carrier->Position.x, 0.2f, 1e-5f);
    // The motion vector gives 3 * 0.2 = 0.6 along z, just as the seed velocity gives 1 * 0.2 along
    // x. For gravity only the sign of the fall is checked.
    EXPECT_NEAR(carrier->Position.z, 0.6f, 1e-5f);
    EXPECT_LT(carrier->Position.y, 0);
    // The template's rate was copied to the child: 20 per second over 0.2 s makes 4 particles.
    EXPECT_EQ(child->GetLiveCount(), 4);
    // Its particles start as copies of the carrier.
    EXPECT_EQ(static_cast<CParticleDynamic*>(child->GetParticles().At(0))->LifeTime, 0.5f);
    EXPECT_GT(pool.InUse(), before);
    s->Update(0.2f, true, true);
    EXPECT_EQ(s->GetChildCount(), 1);
    s->Update(0.2f, true, true); // Life 0.6 > 0.5
    EXPECT_EQ(s->GetChildCount(), 0);
    EXPECT_EQ(pool.InUse(), before) << "the child's particles went with it";
}

TEST_F(EmitterKinds, ChildrenAreDrawnThroughTheParentWithTheInstanceMatrix) {
    auto* s = Emitter<CParticleEmitterSuperDynamic>(PARTICLE_EMITTER_SUPERDYNAMIC);
    s->BirthRate = 2;
    s->Update(1.0f, true, true);
    ASSERT_EQ(s->GetChildCount(), 2);
    // Switched off only to show that the parent still submits this child.
    s->GetChild(1)->SetActive(false);
    RecordingRender r;
    M4D placement;
    placement.SetTranslation(V3D(1, 2, 3));
    s->SubmitToRender(0.1f, &r, &placement);
    ASSERT_EQ(r.calls.size(), 2u) << "the child's own Active is not consulted";
    // Addresses are compared, so the renderer must get each child's own list, in child order, and
    // the caller's matrix itself, not copies.
    EXPECT_EQ(r.calls[0].particles, &s->GetChild(0)->GetParticles());
    EXPECT_EQ(r.calls[1].particles, &s->GetChild(1)->GetParticles());
    EXPECT_EQ(r.calls[0].placement, &placement);
}

TEST_F(EmitterKinds, ChildrenBornThroughTheDistributionAndDirection) {
    auto* s = Emitter<CParticleEmitterSuperDynamic>(PARTICLE_EMITTER_SUPERDYNAMIC);
    s->BirthRate = 1;
    auto* d = static_cast<CParticleDistributionLine*>(s->SetDistribution(PARTICLE_DISTRIBUTION_LINE));
    // Equal minimum and maximum leave no random spread, so the results below can be exact.
    d->PositionMin = d->PositionMax = V3D(5, 0, 0);
    auto* v = static_cast<CParticleDirectionVector*>(s->SetDirection(PARTICLE_DIRECTION_VECTOR));
    v->VelocityMin = v->VelocityMax = V3D(0, 7, 0);
    // Far from the origin on purpose: if the emitter's placement were added at birth, the carrier
    // would sit at x = 105 instead of 5.
    s->SetTranslation(V3D(100, 0, 0));
    s->Update(1.0f, true, true);
    ASSERT_EQ(s->GetChildCount(), 1);
    auto* carrier = static_cast<CParticleDynamic*>(s->GetChild(0)->GetSeedParticle());
    ExpectV3D(carrier->Position, V3D(5, 0, 0), 1e-5f, "no placement matrix");
    EXPECT_EQ(carrier->Velocity, V3D(0, 7, 0));
}

TEST_F(EmitterKinds, WrittenAndReadBackWithForeignChildrenSkipped) {
    auto* s = Emitter<CParticleEmitterSuperDynamic>(PARTICLE_EMITTER_SUPERDYNAMIC);
    // Both rates get the same value, so the text holds 3 whichever of them is written.
    s->BirthRate = s->BaseBirthRate = 3;
    s->EmitterSeed->BirthRate = 12;
    s->EmitterSeed->SetDistribution(PARTICLE_DISTRIBUTION_SPHERE);
    s->AppendMotion(CreateParticleMotion(PARTICLE_MOTION_WIND));
    // The child's 5 differs from the template's 12, so the read-back can tell a restored child
    // from a fresh copy of the template.
    s->AddChildEmitter()->BirthRate = 5;
    std::string text = Written(s);
    EXPECT_NE(text.find("<ParticleEmitterSeed Type=\"PARTICLE_EMITTER_DYNAMIC\""), std::string::npos);
    // Append a foreign child before the end of the element.
    const size_t end = text.rfind("</ParticleEmitter>");
    ASSERT_NE(end, std::string::npos);
    text.insert(end, "<ParticleEmitter Type=\"PARTICLE_EMITTER_STATIC\"/>");
    auto* back = Emitter<CParticleEmitterSuperDynamic>(PARTICLE_EMITTER_SUPERDYNAMIC);
    ASSERT_TRUE(ptest::ReadElementText(text, [&](XML::Element& e) { back->ReadXML(e); }));
    EXPECT_EQ(back->BirthRate, 3);
    EXPECT_EQ(back->EmitterSeed->BirthRate, 12);
    ASSERT_NE(back->EmitterSeed->GetDistribution(), nullptr);
    EXPECT_EQ(back->GetMotionCount(), 1) << "its motions come back with it";
    // Of the two child elements in the text only the dynamic one is kept; the static one leaves
    // just a log line.
    ASSERT_EQ(back->GetChildCount(), 1);
    EXPECT_EQ(back->GetChild(0)->BirthRate, 5);
    EXPECT_NE(log.find("PS: super-dynamic child emitter of type \"PARTICLE_EMITTER_STATIC\" skipped\n"),
              std::string::npos);
}

// Birth values of a damaged file are read as bounded numbers with a line,
// so one file cannot ask for millions of child emitters in an update.
TEST_F(EmitterKinds, DamagedBirthValuesOfAFileAreBounded) {
    // One row is the text put into the file and the values expected after reading. The rate text
    // goes to both the emitter and its template.
    struct Case {
        const char* rate;
        const char* accum;
        float readRate, readAccum;
        bool logged;
    };
    // A finite value that is too large is cut to the ceiling, while NaN, infinity and negative
    // numbers become 0. So 1e30 still gives a working emitter, but inf gives one without births.
    const Case cases[] = {
        {"3", "0", 3, 0, false},
        {"1e30", "0", CParticleEmitterDynamic::kMaxFileBirthRate, 0, true},
        {"nan", "0", 0, 0, true},
        {"inf", "0", 0, 0, true},
        {"-5", "0", 0, 0, true},
        {"3", "1e30", 3, CParticleEmitterDynamic::kMaxFileBirthTimeAccum, true},
        {"3", "nan", 3, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rate) + " " + c.accum);
        // Cleared for each row, or a line logged for an earlier row would satisfy this one.
        log.clear();
        const std::string text = std::string("<ParticleEmitter Type=\"PARTICLE_EMITTER_SUPERDYNAMIC\" BirthRate=\"") +
                                 c.rate + "\" BirthTimeAccum=\"" + c.accum +
                                 "\"><ParticleEmitterSeed Type=\"PARTICLE_EMITTER_DYNAMIC\" BirthRate=\"" + c.rate +
                                 "\"/></ParticleEmitter>";
        auto* s = Emitter<CParticleEmitterSuperDynamic>(PARTICLE_EMITTER_SUPERDYNAMIC);
        ASSERT_TRUE(ptest::ReadElementText(text, [&](XML::Element& e) { s->ReadXML(e); }));
        EXPECT_EQ(s->BirthRate, c.readRate);
        EXPECT_EQ(s->BaseBirthRate, c.readRate);
        EXPECT_EQ(s->BirthTimeAccum, c.readAccum);
        EXPECT_EQ(s->EmitterSeed->BirthRate, c.readRate);
        EXPECT_EQ(log.find("PS: emitter ") != std::string::npos, c.logged) << log;
        s->EmitterSeed->BirthRate = 0; // the children's own births are not what is counted here
        s->Update(0.1f, true, true);
        // The plain row bears nothing yet, since 0.1 s is less than the third of a second a birth
        // costs at rate 3. The limit matters for the rows with 1e30.
        EXPECT_LE(s->GetChildCount(), 1001);
    }
    // Set at run time past any file bound: NaN gives nothing, a huge rate
    // stops at the ceiling of children alive, with one line.
    auto* s = Emitter<CParticleEmitterSuperDynamic>(PARTICLE_EMITTER_SUPERDYNAMIC);
    // Set straight on the field, this bypasses the bounds applied by ReadXML, so Update has to
    // cope with it alone.
    s->BirthRate = std::nanf("");
    s->Update(1.0f, true, true);
    EXPECT_EQ(s->GetChildCount(), 0);
    // The same emitter is used again, so this also shows that the NaN update did not spoil the
    // birth accumulator.
    s->BirthRate = 1e30f;
    s->EmitterSeed->BirthRate = 0;
    log.clear();
    s->Update(1.0f, true, true);
    // A second update on a full emitter must not push the count past the ceiling.
    s->Update(1.0f, true, true);
    EXPECT_EQ(s->GetChildCount(), CParticleEmitterSuperDynamic::kMaxChildEmitters);
    EXPECT_NE(log.find("PS: super-dynamic emitter holds 1024 child emitters"), std::string::npos) << log;
    auto* d = Emitter<CParticleEmitterDynamic>(PARTICLE_EMITTER_DYNAMIC);
    d->BirthRate = std::nanf("");
    d->Update(1.0f, true, true);
    EXPECT_EQ(d->GetLiveCount(), 0);
}

TEST_F(EmitterKinds, LeavesGetFlutterOnlyThroughADistribution) {
    auto* l = Emitter<CParticleEmitterLeaf>(PARTICLE_EMITTER_LEAF);
    auto* seed = static_cast<CParticleLeaf*>(l->GetSeedParticle());
    // The 9s would show up below if a leaf without a distribution kept the flutter values of its
    // seed.
    seed->Angle = seed->AngleRange = seed->AngleSpeed = 9;
    auto* bare = static_cast<CParticleLeaf*>(l->NewParticle());
    // A non-zero start value proves that InitParticle writes the zero itself.
    bare->AngleSpeed = 5;
    ASSERT_TRUE(l->InitParticle(bare, nullptr));
    EXPECT_EQ(bare->Angle, 0);
    EXPECT_EQ(bare->AnglePhase, 0);
    EXPECT_EQ(bare->AngleRange, 0);
    EXPECT_EQ(bare->AngleSpeed, 0);

    // From here on InitParticle draws random flutter values instead of clearing them.
    l->SetDistribution(PARTICLE_DISTRIBUTION_POINT);
    bool positive = false, negative = false;
    for (int i = 0; i < 64; ++i) {
        auto* leaf = static_cast<CParticleLeaf*>(l->NewParticle());
        ASSERT_TRUE(l->InitParticle(leaf, nullptr));
        EXPECT_GE(leaf->Angle, 0);
        EXPECT_LT(leaf->Angle, 3.1415927f);
        EXPECT_GE(leaf->AngleRange, 0.4f);
        EXPECT_LT(leaf->AngleRange, 1.9f);
        // The size of the speed lies from 1.2 up to 4.4 and its sign is drawn as well, hence the
        // absolute value. With 64 leaves, both signs are all but certain to turn up.
        EXPECT_GE(std::fabs(leaf->AngleSpeed), 1.2f);
        EXPECT_LT(std::fabs(leaf->AngleSpeed), 4.4f);
        (leaf->AngleSpeed > 0 ? positive : negative) = true;
    }
    EXPECT_TRUE(positive && negative);

    // Six parameters; BirthRate also sets the base rate.
    EXPECT_EQ(l->GetParameterCount(), 6);
    char name[64] = "", type[64] = "";
    l->GetParameterInfo(0, name, type);
    EXPECT_STREQ(name, "Gravity");
    l->GetParameterInfo(5, name, type);
    EXPECT_STREQ(name, "ParticleLimit");
    // SetParameter takes the address of a raw value, so the variable must have the parameter's own
    // type: a float here, a byte for the flag below.
    const float rate = 7;
    l->SetParameter("BirthRate", &rate);
    EXPECT_EQ(l->BaseBirthRate, 7);
    const uint8_t off = 0;
    l->SetParameter("BirthEnable", &off);
    EXPECT_TRUE(l->BirthEnable) << "not one of the leaf emitter's six";
}

namespace superdynamic_test {
// The sample data as the current folder, its packs mounted.
struct SampleData {
    // The old folder is saved before the change so that the destructor can return to it. The XML
    // cache is emptied so that nothing read earlier is served in place of the sample files.
    SampleData() {
        EXPECT_NE(getcwd(old, sizeof(old)), nullptr);
        EXPECT_EQ(chdir(RENDER_TEST_DATA_DIR), 0);
        MountGamePacks("", "");
        XML::FlushXmlFileCache();
    }
    // Also runs when an ASSERT leaves the test early, so later tests find their folder, packs and
    // cache unaffected by the sample data.
    ~SampleData() {
        XML::FlushXmlFileCache();
        UnmountPacks();
        EXPECT_EQ(chdir(old), 0);
    }
    char old[4096];
};

// Looks only at the first emitter of the first batch and gives null when it is of another type, so
// callers check the result before use.
template <class T> T* FirstOf(CParticleSystem* s) {
    auto* b = static_cast<CParticleBatch*>(s->batches.At(0));
    return b ? dynamic_cast<T*>(b->GetEmitter(0)) : nullptr;
}
} // namespace superdynamic_test

TEST_F(EmitterKinds, TheSampleLeavesFlutterDownAndTheEmbersShedSparks) {
    SampleData data;
    CParticleSystem* leaves = new CParticleSystem;
    ASSERT_TRUE(ReadParticleSystemFile("FX/Leaves/Leaves.ps.xml", leaves)) << log;
    auto* l = FirstOf<CParticleEmitterLeaf>(leaves);
    ASSERT_NE(l, nullptr);
    const float top = l->GetTranslation().y + 50;
    // 180 steps of 1/60 s make three seconds.
    for (int frame = 0; frame < 3 * 60; ++frame)
        leaves->Update(1.0f / 60, true);
    ASSERT_GT(l->GetLiveCount(), 5);
    for (PtrList::Node* n = l->GetParticles().First(); n; n = n->next) {
        auto* leaf = static_cast<CParticleLeaf*>(n->value);
        ASSERT_EQ(leaf->GetType(), PARTICLE_LEAF);
        EXPECT_GE(std::fabs(leaf->AngleSpeed), 1.2f);
        // The orientation must keep unit length through all the flutter steps.
        EXPECT_NEAR(leaf->Orientation.Length(), 1.0f, 1e-4f);
        // Leaves younger than a second may not have dropped far enough, so they are not judged.
        if (leaf->Life > 1) {
            EXPECT_LT(leaf->Position.y, top) << "it has fallen";
        }
    }
    delete leaves;

    CParticleSystem* embers = new CParticleSystem;
    ASSERT_TRUE(ReadParticleSystemFile("FX/Embers/Embers.ps.xml", embers)) << log;
    auto* e = FirstOf<CParticleEmitterSuperDynamic>(embers);
    ASSERT_NE(e, nullptr);
    for (int frame = 0; frame < 60; ++frame)
        embers->Update(1.0f / 60, true);
    ASSERT_GE(e->GetChildCount(), 2);
    EXPECT_GT(e->GetChild(0)->GetLiveCount(), 0) << "each ember sheds sparks";
    auto* carrier = static_cast<CParticleDynamic*>(e->GetChild(0)->GetSeedParticle());
    EXPECT_GT(carrier->Position.y, 0) << "thrown up";
    // Without new births the embers in flight can only age and die. Three more seconds must empty
    // the list, which would otherwise keep refilling.
    e->BirthRate = 0;
    for (int frame = 0; frame < 3 * 60; ++frame)
        embers->Update(1.0f / 60, true);
    EXPECT_EQ(e->GetChildCount(), 0) << "every ember burnt out, its sparks with it";
    delete embers;
}
