// The ".ps.xml" document: its root, unknown children, lenient values, damage,
// and a byte-exact write of a whole system read back and written again.
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterStatic.h"
#include "Fx/Engine/ParticleSystem/ParticleFile.h"
#include "Fx/Engine/ParticleSystem/ValueRamp.h"
#include "Fx/Engine/ParticleSystem/tools/ParticleSamples.h"
#include "ParticleKit.h"

#include <fstream>
#include <iterator>

using namespace PS;

namespace {

// Systems are made with new and deleted by each test, including those whose read failed: a false
// result does not release the system.
struct ParticleFile : ptest::ParticleRuntimeTest {};

// Reads into a system the caller has already constructed. The last argument is the label that log
// lines carry, which is why the tests search for "PS: test: ".
bool ReadText(CParticleSystem* s, const std::string& text) {
    XML::MemoryInputStream in(text.data(), text.size());
    return ReadParticleSystemDocument(in, s, "test");
}

std::string WriteText(CParticleSystem* s) {
    ptest::StringOutput out;
    WriteParticleSystemDocument(s, out);
    return out.text;
}

} // namespace

TEST_F(ParticleFile, EmptyRootOtherRootAndBatchActive) {
    CParticleSystem* s = new CParticleSystem;
    // A root without children is a valid, empty document; success does not depend on anything
    // having been loaded.
    ASSERT_TRUE(ReadText(s, "<?xml version=\"1.0\"?>\n<ParticleSystem/>"));
    EXPECT_EQ(s->batches.Count() + s->instances.Count() + s->ramps.Count(), 0);
    delete s;

    s = new CParticleSystem;
    // A wrong root name fails the whole read. The batch inside it must not be loaded, although its
    // own name is known.
    EXPECT_FALSE(ReadText(s, "<ParticleSistem><ParticleBatch/></ParticleSistem>"));
    EXPECT_EQ(s->batches.Count(), 0);
    EXPECT_NE(log.find("PS: test: no ParticleSystem element"), std::string::npos);
    delete s;

    s = new CParticleSystem;
    // Three batches tell the flag's rules apart: both spellings of false switch a batch off,
    // whatever their case.
    ASSERT_TRUE(ReadText(s, "<ParticleSystem><ParticleBatch Active=\"TRUE\"/><ParticleBatch Active=\"false\"/>"
                            "<ParticleBatch Active=\"False\"/></ParticleSystem>"));
    ASSERT_EQ(s->batches.Count(), 3);
    EXPECT_TRUE(static_cast<CParticleBatch*>(s->batches.At(0))->IsActive()); // the default
    EXPECT_FALSE(static_cast<CParticleBatch*>(s->batches.At(1))->IsActive());
    EXPECT_FALSE(static_cast<CParticleBatch*>(s->batches.At(2))->IsActive());
    delete s;
}

// Unknown elements are dropped with all they contain, so the batch inside Mystery does not count
// and the seed of the unknown emitter goes unread. Reading then resumes with the next sibling,
// which is how the static emitter and the instance after it still arrive.
TEST_F(ParticleFile, UnknownChildrenAndTypesAreSkippedAndTheRestLoads) {
    CParticleSystem* s = new CParticleSystem;
    ASSERT_TRUE(ReadText(s, "<ParticleSystem>"
                            "<Mystery><ParticleBatch/></Mystery>"
                            "<ParticleBatch>"
                            "<ParticleEmitter Type=\"PARTICLE_EMITTER_WHIRL\"><ParticleSeed/></ParticleEmitter>"
                            "<ParticleEmitter Type=\"PARTICLE_EMITTER_STATIC\"/>"
                            "</ParticleBatch>"
                            "<ParticleInstance/></ParticleSystem>"));
    ASSERT_EQ(s->batches.Count(), 1);
    EXPECT_EQ(static_cast<CParticleBatch*>(s->batches.At(0))->GetEmitterCount(), 1);
    EXPECT_EQ(s->instances.Count(), 1);
    EXPECT_NE(log.find("PARTICLE_EMITTER_WHIRL"), std::string::npos);
    delete s;
}

TEST_F(ParticleFile, DamagedDocumentsFailWithALineAndTextNumbersReadLeniently) {
    // The three texts are a tag cut off by the end of input, a misplaced angle bracket, and an
    // attribute whose closing quote is missing.
    for (const char* text :
         {"<ParticleSystem", "<<>", "<ParticleSystem><ParticleBatch Active=\"True></ParticleBatch></ParticleSystem>"}) {
        CParticleSystem* s = new CParticleSystem;
        // Cleared for each text, so a line logged for an earlier one cannot satisfy the check.
        log.clear();
        EXPECT_FALSE(ReadText(s, text)) << text;
        EXPECT_NE(log.find("PS: test: "), std::string::npos) << text;
        delete s;
    }
    CParticleSystem* s = new CParticleSystem;
    // Numbers are read as far as they make sense: "0.5abc" gives 0.5, while "wide" and "two" have
    // no leading digits and give 0. None of this fails the document.
    ASSERT_TRUE(ReadText(s, "<ParticleSystem><ValueRamp ChannelCount=\"two\"/><ParticleBatch>"
                            "<ParticleEmitter Type=\"PARTICLE_EMITTER_CORONA\" Alpha=\"0.5abc\" "
                            "OcclusionScreenSize=\"wide\"/></ParticleBatch></ParticleSystem>"));
    CParticleEmitterCorona* c =
        static_cast<CParticleEmitterCorona*>(static_cast<CParticleBatch*>(s->batches.At(0))->GetEmitter(0));
    EXPECT_FLOAT_EQ(c->Alpha, 0.5f);
    EXPECT_EQ(c->OcclusionScreenSize, 0.0f);
    EXPECT_EQ(static_cast<CValueRamp*>(s->ramps.At(0))->GetChannelCount(), 0);
    delete s;
}

// Comparing the second write with the first checks every written field at once. The searches in
// between pin the format itself, which a round trip alone would not notice if reader and writer
// changed together.
TEST_F(ParticleFile, WholeSystemWritesReadsAndWritesTheSameBytes) {
    CParticleSystem* s = new CParticleSystem;
    CValueRamp* ramp = new CValueRamp;
    ramp->SetName("Pulse");
    ramp->SetChannelCount(1);
    ramp->AddKey(0, 0, 0.5f);
    ramp->AddKey(0, 1, 1.25f);
    // From here on the ramp goes with the system, as do the render, emitters and particles added
    // below; the test deletes only the system.
    s->ramps.Append(ramp);
    CParticleBatch* b = s->AddBatch();
    b->AddRender(new ptest::TestRender);
    CParticleEmitterStatic* st = static_cast<CParticleEmitterStatic*>(b->AddEmitterOfType(1));
    static_cast<CParticlePoint*>(st->GetSeedParticle())->Size = 2.5f;
    CParticlePoint* lit = static_cast<CParticlePoint*>(st->AddParticle());
    lit->Color = V4D(1, 0, 1, 1);
    lit->Position = V3D(0, 1.5f, 0);
    CParticleEmitterCorona* co = static_cast<CParticleEmitterCorona*>(b->AddEmitterOfType(2));
    co->SetOcclusionQuery(true);
    co->OcclusionScreenSize = 0.04f;
    co->Alpha = 0.75f;
    co->SetActive(false);
    // A stored dynamic particle with its ramp and a record.
    CParticleDynamic* d = static_cast<CParticleDynamic*>(CreateParticle(3));
    d->AttachToList(st->GetParticles());
    d->ColorRamp = ramp;
    d->LifeTime = 3;
    d->SetStickyInfo(true);
    CParticleInstance* in = s->AddInstance();
    in->SetTranslation(1, 2, 3);

    const std::string first = WriteText(s);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text begins with the declaration.
    EXPECT_EQ(first.rfind("<?xml version=\"1.0\" encoding=\"US-ASCII\" standalone=\"yes\"?>\n", 0), 0u) << first;
    EXPECT_NE(first.find("\t<ValueRamp Name=\"Pulse\" ChannelCount=\"1\" Interpolate=\"False\">\n"), std::string::npos);
    EXPECT_NE(first.find("\t\t<ParticleRender Type=\"PARTICLE_RENDER_TEST\" Pass=\"5\">\n"
                         "\t\t</ParticleRender>\n"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("\t\t<ParticleEmitter Type=\"PARTICLE_EMITTER_CORONA\" Active=\"False\" "
                         "OcclusionQuery=\"True\" OcclusionScreenSize=\"0.04\" Alpha=\"0.75\">\n"
                         "\t\t\t<ParticleSeed Type=\"PARTICLE_STATIC\" "),
              std::string::npos)
        << first;
    // The numbers show three styles: positions and scales with six decimals, colours with three,
    // and single values such as 2.5 in short form. The closing tag follows the opening one on the
    // same line, with the indent between them, whereas renders and emitters close on a line of
    // their own.
    EXPECT_NE(first.find("\t\t\t<Particle Type=\"PARTICLE_STATIC\" Position=\"(0.000000,1.500000,0.000000)\" "
                         "Color=\"(1.000,0.000,1.000,1.000)\" Size=\"2.5\" Scale=\"(1.000000,1.000000)\" "
                         "Rotation=\"0\" Orientation=\"(0.000000,0.000000,0.000000)\" SpriteIndex=\"0\">"
                         "\t\t\t</Particle>\n"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("ColorRamp=\"Pulse\""), std::string::npos);
    EXPECT_NE(first.find("StickyInfo=\"True\""), std::string::npos);
    // The first system is gone before the text is read back, so the second one has to rebuild
    // everything from the text.
    delete s;

    CParticleSystem* back = new CParticleSystem;
    ASSERT_TRUE(ReadText(back, first));
    EXPECT_EQ(WriteText(back), first);
    CParticleEmitter* e = static_cast<CParticleBatch*>(back->batches.At(0))->GetEmitter(0);
    ASSERT_EQ(e->GetLiveCount(), 2);
    // The file stores a ramp by name. Reading must turn that name into a pointer to the ramp
    // loaded with this system, which the matching address proves.
    EXPECT_EQ(static_cast<CParticleDynamic*>(e->GetParticles().At(1))->ColorRamp, back->ramps.At(0));
    delete back;
}

TEST_F(ParticleFile, SampleFilesAreTheWritersBytesAndLoadBackUnchanged) {
    // Without this, an empty sample list would let the loop pass without checking anything.
    ASSERT_GE(ParticleSamples().size(), 2u);
    for (const ParticleSample& sample : ParticleSamples()) {
        const std::string path = std::string(RENDER_TEST_DATA_DIR) + sample.path;
        // Binary mode keeps line ends as stored; translated ones would break the byte comparison
        // on some platforms.
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path << " (run scripts/make_sample_particles.sh)";
        // The extra parentheses around the first iterator stop the line from being parsed as a
        // function declaration.
        const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // This comparison covers every sample, including the curves and curve users that the
        // read-back below leaves out.
        EXPECT_EQ(file, ParticleSampleText(sample)) << sample.path;
        // A curve is not a particle system; a system naming its curve file
        // loads through its folder (the dynamic emitter's tests read it).
        if (sample.text || sample.curveFile)
            continue;
        CParticleSystem* s = new CParticleSystem;
        ASSERT_TRUE(ReadText(s, file)) << sample.path;
        EXPECT_EQ(WriteText(s), file) << sample.path;
        delete s;
    }
}

// A ramp name is looked up in the system being filled, not in the one constructed last. The second
// system has no ramps, so a lookup there would leave ColorRamp null.
TEST_F(ParticleFile, ParticlesFindTheRampsOfTheSystemBeingRead) {
    CParticleSystem* s = new CParticleSystem;
    CParticleSystem* later = new CParticleSystem; // constructed after: not the one read
    ASSERT_TRUE(ReadText(s, "<ParticleSystem><ValueRamp Name=\"Heat\" ChannelCount=\"4\"/><ParticleBatch>"
                            "<ParticleEmitter Type=\"PARTICLE_EMITTER_STATIC\">"
                            "<Particle Type=\"PARTICLE_DYNAMIC\" ColorRamp=\"Heat\"/></ParticleEmitter>"
                            "</ParticleBatch></ParticleSystem>"));
    CParticleEmitter* e = static_cast<CParticleBatch*>(s->batches.At(0))->GetEmitter(0);
    ASSERT_EQ(e->GetLiveCount(), 1);
    EXPECT_EQ(static_cast<CParticleDynamic*>(e->GetParticles().At(0))->ColorRamp, s->ramps.At(0));
    // Reading a document must leave the record of the last constructed system as it was.
    EXPECT_EQ(LastConstructedSystem(), later);
    delete later;
    delete s;
}
