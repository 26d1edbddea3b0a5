// The particle-system handle: its load (fallback, cache, damage, other
// roots, stored particles, memory accounting), its save (sample round trip,
// refused names, the old file kept) and the small handles on its parts.
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FilePak/PackSettings.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleDistribution.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterDynamic.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterStatic.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterSuperDynamic.h"
#include "Fx/Engine/ParticleSystem/ParticleFile.h"
#include "Fx/Engine/ParticleSystem/tools/ParticleSamples.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"
#include "Global/Malloc2/MemAllocCounter.h"
#include "ParticleKit.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace PS;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, not as an error. Binary mode keeps line
// ends as they are, which the byte comparisons depend on.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    // A bare name such as out.ps.xml has an empty parent path, which create_directories would not
    // accept, so the current folder stands in for it.
    fs::create_directories(path.parent_path().empty() ? fs::path(".") : path.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // next line can already load the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Tests rely on the positions in this text: batch 0 holds a dynamic emitter at 0 and a static one
// at 1, batches 1 and 2 are empty, and there is one instance.
const char* const kSmall = "<?xml version=\"1.0\" encoding=\"US-ASCII\" standalone=\"yes\"?>\n"
                           "<ParticleSystem Group=\"3\">\n"
                           " <ParticleBatch>\n"
                           "  <ParticleEmitter Type=\"PARTICLE_EMITTER_DYNAMIC\" BirthRate=\"4\"/>\n"
                           "  <ParticleEmitter Type=\"PARTICLE_EMITTER_STATIC\"/>\n"
                           " </ParticleBatch>\n"
                           " <ParticleBatch/>\n"
                           " <ParticleBatch/>\n"
                           " <ParticleInstance/>\n"
                           "</ParticleSystem>\n";

// A fresh temporary folder as the data root, the runtime started.
struct ParticleSystemHandle : ptest::ParticleRuntimeTest {
    void SetUp() override {
        ptest::ParticleRuntimeTest::SetUp();
        // The current folder is saved before chdir; TearDown returns to it before the temporary
        // one is removed.
        ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
        char pattern[] = "/tmp/psloadXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        ASSERT_EQ(chdir(root.c_str()), 0);
        MountGamePacks("", "");
        XML::FlushXmlFileCache();
        // With the fallback off, a missing file makes the load fail; the fallback test turns it on
        // for itself.
        SetUseUnknownFiles(false);
    }
    void TearDown() override {
        SetUseUnknownFiles(false);
        XML::FlushXmlFileCache();
        UnmountPacks();
        EXPECT_EQ(chdir(old), 0);
        // Errors from the removal go into ec instead of being thrown, so the base class is still
        // torn down afterwards.
        std::error_code ec;
        // The root gets its owner's full rights back first, because entries cannot be removed from
        // a folder that is not writable.
        fs::permissions(root, fs::perms::owner_all, ec);
        fs::remove_all(root, ec);
        ptest::ParticleRuntimeTest::TearDown();
    }
    char old[4096];
    std::string root;
};

} // namespace

TEST_F(ParticleSystemHandle, LoadLeavesTheSystemOffAndCountsItsMemoryUntilDestroyed) {
    WriteBytes("FX/Small/Small.ps.xml", kSmall);
    // The total covers all loaded systems, so the test compares with its value at the start and
    // not with zero.
    const int32_t before = ParticleParsedMemoryTotal();
    // Made on the heap because its destruction is one of the steps checked, while another handle
    // still lives.
    IParticleSystem* ps = new IParticleSystem;
    ASSERT_TRUE(ps->ParseFromXML("FX/Small/Small.ps.xml")) << log;
    EXPECT_NE(log.find("PS: ParseFromXML (FX/Small/Small.ps.xml)\n"), std::string::npos);
    EXPECT_NE(log.find("PS: File Cache Not Hit\n"), std::string::npos);
    CParticleSystem* s = ps->GetSystem();
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->GetName(), "FX/Small/Small.ps.xml");
    EXPECT_EQ(ps->GetGroup(), 3);
    // A load switches on neither updating nor drawing and registers nothing; SetActive does all
    // three.
    EXPECT_FALSE(s->updateActive);
    EXPECT_FALSE(s->IsRenderActive());
    EXPECT_EQ(ParticleSystem_ActiveCount(), 0);
    EXPECT_GT(s->parsedMemory, 0);
    EXPECT_EQ(ParticleParsedMemoryTotal(), before + s->parsedMemory);

    ps->SetActive(true);
    ps->SetActive(true); // a second registration does nothing
    EXPECT_EQ(ParticleSystem_ActiveCount(), 1);
    EXPECT_TRUE(s->updateActive && s->IsRenderActive());

    // A borrowing handle leaves the system registered and the total alone.
    IParticleSystem* borrow = new IParticleSystem;
    ASSERT_TRUE(borrow->AttachCurrent());
    EXPECT_EQ(borrow->GetSystem(), s);
    delete borrow;
    EXPECT_EQ(ParticleSystem_ActiveCount(), 1);
    EXPECT_EQ(ParticleParsedMemoryTotal(), before + s->parsedMemory);

    // A second load of the same file comes from the cache.
    log.clear();
    // This handle has a system of its own and outlives ps, so its memory must be what remains in
    // the total at the end.
    IParticleSystem second;
    ASSERT_TRUE(second.ParseFromXML("FX/Small/Small.ps.xml"));
    // A cache hit is told by the absence of the miss line, which is why the log was cleared before
    // the load.
    EXPECT_EQ(log.find("Cache Not Hit"), std::string::npos);

    // Unlike the borrowing handle, this one loaded its system, so deleting it unregisters the
    // system and takes its bytes off the total.
    delete ps;
    EXPECT_EQ(ParticleSystem_ActiveCount(), 0);
    EXPECT_EQ(ParticleParsedMemoryTotal(), before + second.GetSystem()->parsedMemory);
}

TEST_F(ParticleSystemHandle, BadDocumentsFailWithTheirLineAndKeepTheHandle) {
    WriteBytes("FX/Small/Small.ps.xml", kSmall);
    WriteBytes("bad.ps.xml", "<ParticleSystem>\n <ParticleBatch/>\n <ParticleBatch Active=\"True>\n");
    WriteBytes("other.ps.xml", "<Something/>\n");
    IParticleSystem ps;
    ASSERT_TRUE(ps.ParseFromXML("FX/Small/Small.ps.xml"));
    // A failed load must leave the handle with the very same system, so the pointer itself is
    // compared after each failure.
    CParticleSystem* const kept = ps.GetSystem();
    const int32_t total = ParticleParsedMemoryTotal();

    log.clear();
    EXPECT_FALSE(ps.ParseFromXML("bad.ps.xml"));
    EXPECT_NE(log.find("PS: ParseFromXML not well-formed (line 4, column "), std::string::npos) << log;
    EXPECT_EQ(ps.GetSystem(), kept);
    EXPECT_EQ(ParticleParsedMemoryTotal(), total) << "the half-read system is unloaded";

    log.clear();
    // This document is well formed but has another root element, so it parses without a syntax
    // error and is refused for having no system in it.
    EXPECT_FALSE(ps.ParseFromXML("other.ps.xml"));
    EXPECT_NE(log.find("has no ParticleSystem element"), std::string::npos) << log;
    EXPECT_EQ(ps.GetSystem(), kept);

    // A missing file (no fallback asked for) fails with one line.
    log.clear();
    EXPECT_FALSE(ps.ParseFromXML("FX/None/None.ps.xml"));
    EXPECT_NE(log.find("PS: ParseFromXML FX/None/None.ps.xml could not be read"), std::string::npos) << log;
    EXPECT_EQ(ps.GetSystem(), kept);
}

TEST_F(ParticleSystemHandle, MissingFilesFallBackOnceAndStoredParticlesWarn) {
    SetUseUnknownFiles(true);
    // Without the fallback the load fails once, with no retry.
    EXPECT_FALSE(IParticleSystem().ParseFromXML("FX/None/None.ps.xml"));
    // The log names the requested file as missing, then names the fallback as the unreadable one,
    // since that was the last file tried.
    EXPECT_NE(log.find("MISSING : FX/None/None.ps.xml\n"), std::string::npos);
    EXPECT_NE(log.find("PS: ParseFromXML FX/Unknown/Unknown.ps.xml could not be read"), std::string::npos) << log;

    // The fallback holds a static emitter with one stored live particle.
    WriteBytes(IParticleSystem::kFallbackFile,
               "<ParticleSystem><ParticleBatch><ParticleEmitter Type=\"PARTICLE_EMITTER_STATIC\">"
               "<Particle Type=\"PARTICLE_STATIC\"/></ParticleEmitter></ParticleBatch></ParticleSystem>");
    log.clear();
    IParticleSystem ps;
    ASSERT_TRUE(ps.ParseFromXML("FX/None/None.ps.xml"));
    // The system takes the name of the file it was read from, not of the file asked for.
    EXPECT_STREQ(ps.GetSystem()->GetName(), IParticleSystem::kFallbackFile);
    // A stored particle is loaded and counted as live; it earns a warning in the log but does not
    // fail the load.
    EXPECT_EQ(ps.GetActiveParticleCount(), 1);
    EXPECT_NE(log.find("PS: Emitters should be empty. (FX/Unknown/Unknown.ps.xml)\n"), std::string::npos) << log;
}

TEST_F(ParticleSystemHandle, EverySampleSavesBackByteForByte) {
    // The samples copied under the temporary root, each loaded and saved.
    for (const ParticleSample& sample : ParticleSamples())
        WriteBytes(sample.path, ReadBytes(std::string(RENDER_TEST_DATA_DIR) + sample.path));
    // Counts the samples really compared, so that the test cannot pass by skipping all of them.
    int saved = 0;
    for (const ParticleSample& sample : ParticleSamples()) {
        if (sample.text || sample.curveFile)
            continue; // not a system / its curve name is not kept by the writer
        // A fresh handle per sample, so one sample's system is gone before the next is loaded.
        IParticleSystem ps;
        ASSERT_TRUE(ps.ParseFromXML(sample.path)) << sample.path << log;
        // Each sample is saved over the same output file, which is compared before the next pass
        // replaces it.
        ASSERT_TRUE(ps.SaveToXML("out.ps.xml")) << sample.path;
        EXPECT_EQ(ReadBytes("out.ps.xml"), ReadBytes(sample.path)) << sample.path;
        ++saved;
    }
    EXPECT_GE(saved, 2);
}

TEST_F(ParticleSystemHandle, SaveRefusesNamesOutsideTheDataAndKeepsTheOldFileOnFailure) {
    WriteBytes("FX/Small/Small.ps.xml", kSmall);
    IParticleSystem empty;
    EXPECT_FALSE(empty.SaveToXML("x.ps.xml")) << "nothing to save";
    IParticleSystem ps;
    ASSERT_TRUE(ps.ParseFromXML("FX/Small/Small.ps.xml"));
    // Outside the data, and the game's own files: a save writes only a
    // particle-system file, so these stay as they were.
    fs::create_directories("Scripts");
    fs::create_directories("Language");
    const char* const gameFiles[] = {"Scripts/Preload.lua", "Map3D.m3d", "Language/English.txt", "Map3D.INI",
                                     "Scripts/x.ps.xml.lua", "FX/Small/Small.xml"};
    for (const char* name : gameFiles)
        WriteBytes(name, "game file");
    // The first three names leave the data folder by a leading .., an absolute path and a ..
    // further in. The rest stay inside but have the wrong ending, or, like .ps.xml, nothing before
    // it.
    for (const char* name : {"../x.ps.xml", "/tmp/x.ps.xml", "FX/../../x.ps.xml", "Scripts/Preload.lua", "Map3D.m3d",
                             "Language/English.txt", "Map3D.INI", "Scripts/x.ps.xml.lua", "FX/Small/Small.xml",
                             ".ps.xml", "FX/Small/Small.ps"}) {
        // Cleared for each name, so that a refusal logged for an earlier one cannot satisfy the
        // check.
        log.clear();
        EXPECT_FALSE(ps.SaveToXML(name)) << name;
        EXPECT_NE(log.find("PS: SaveToXML refused"), std::string::npos) << name;
    }
    for (const char* name : gameFiles)
        EXPECT_EQ(ReadBytes(name), "game file") << name;
    EXPECT_FALSE(fs::exists("../x.ps.xml"));
    EXPECT_TRUE(ps.SaveToXML("FX/Small/Copy.PS.XML")) << "the kind is matched without regard to case";

    // The temporary file cannot be made: the save fails, the old file is whole.
    WriteBytes("keep.ps.xml", "old contents");
    // The save writes to the target's name plus the process id and .tmp. A folder of that name
    // cannot be opened as a file, which forces the failure before the target is touched.
    fs::create_directory("keep.ps.xml." + std::to_string(getpid()) + ".tmp");
    EXPECT_FALSE(ps.SaveToXML("keep.ps.xml"));
    EXPECT_EQ(ReadBytes("keep.ps.xml"), "old contents");
    fs::remove("keep.ps.xml." + std::to_string(getpid()) + ".tmp");
    // A link planted at the temporary name is never written through.
    WriteBytes("../outside.txt", "outside");
    // The link's target is made absolute, so it points at the outside file wherever the link
    // itself lies.
    fs::create_symlink(fs::absolute("../outside.txt"), "keep.ps.xml." + std::to_string(getpid()) + ".tmp");
    EXPECT_TRUE(ps.SaveToXML("keep.ps.xml"));
    EXPECT_EQ(ReadBytes("../outside.txt"), "outside");
    // Moving the link itself over the target would also leave the outside file unchanged, so the
    // result is checked to be a file of its own.
    EXPECT_FALSE(fs::is_symlink("keep.ps.xml"));
    // This file lies beside the root, where TearDown's removal does not reach it.
    fs::remove("../outside.txt");
    // A plain save of the same system gives the bytes to expect. The Group check after it rules
    // out two files that are equal because both are empty.
    ASSERT_TRUE(ps.SaveToXML("ref.ps.xml"));
    EXPECT_EQ(ReadBytes("keep.ps.xml"), ReadBytes("ref.ps.xml"));
    EXPECT_NE(ReadBytes("ref.ps.xml").find("Group=\"3\""), std::string::npos);
}

TEST_F(ParticleSystemHandle, FactoriesAndHandlesReachTheRightObjects) {
    WriteBytes("FX/Small/Small.ps.xml", kSmall);
    IParticleSystem ps;
    ASSERT_TRUE(ps.ParseFromXML("FX/Small/Small.ps.xml"));
    char name[32];
    ps.GetTypeName(name, sizeof(name));
    EXPECT_STREQ(name, "PARTICLESYSTEM");

    // Counts and the kind checks of the factories, past-the-end positions.
    EXPECT_EQ(ps.GetEmitterCount(-1), 3);
    // Position -1 asks for the number of batches, 3, and not for emitters, of which the file has
    // 2. Other positions count one batch's emitters, and past the end the count is 0.
    EXPECT_EQ(ps.GetEmitterCount(0), 2);
    EXPECT_EQ(ps.GetEmitterCount(5), 0);
    EXPECT_EQ(ps.FindEmitter(0, 2), nullptr);
    // Emitter 0 is dynamic and emitter 1 is static, so asking for the other kind gives null
    // instead of a handle of the wrong type.
    EXPECT_EQ(ps.GetStaticEmitter(0, 0), nullptr);
    EXPECT_EQ(ps.GetDynamicEmitter(0, 1), nullptr);
    EXPECT_EQ(ps.GetDynamicEmitter(7, 0), nullptr);
    EXPECT_EQ(ps.GetInstance(1), nullptr);
    // Setting an instance that does not exist does nothing, and reading it back gives false.
    ps.SetInstanceEnabled(4, false);
    EXPECT_FALSE(ps.IsInstanceEnabled(4));

    // A super-dynamic emitter passes as dynamic.
    auto* super = static_cast<CParticleBatch*>(ps.GetSystem()->batches.At(1))
                      ->AddEmitterOfType(PARTICLE_EMITTER_SUPERDYNAMIC);
    ASSERT_NE(super, nullptr);
    // Batch 1 was empty in the file, so the new emitter is at position 0.
    CParticleEmitterHandle* sd = ps.GetDynamicEmitter(1, 0);
    EXPECT_NE(sd, nullptr);
    // Handles are separate objects that the caller deletes. The emitter stays, as the walk below
    // still finds it.
    delete sd;
    int seen = 0;
    // The walk must meet two emitters, the dynamic one of batch 0 and the super-dynamic one of
    // batch 1, and pass over the static one. The lambda captures nothing; its counter comes in
    // through the context pointer.
    ps.ForEachDynamicEmitter(&seen, [](void* c, CParticleEmitterHandle* h) {
        ++*static_cast<int*>(c);
        EXPECT_NE(h->Get(), nullptr);
    });
    EXPECT_EQ(seen, 2);

    CParticleEmitterHandle* e = ps.GetDynamicEmitter(0, 0);
    ASSERT_NE(e, nullptr);
    e->SetBirthRate(9);
    EXPECT_EQ(e->Get()->BirthRate, 9.0f);
    EXPECT_EQ(e->GetBirthRate(), 9.0f);
    // Without a distribution the offset is untouched.
    e->RemoveDistribution();
    // The sevens would be overwritten if setting an offset created a distribution or if reading
    // one wrote a default.
    V3D offset(7, 7, 7);
    e->SetDistributionOffset(V3D(1, 2, 3));
    e->GetDistributionOffset(&offset);
    EXPECT_EQ(offset.x, 7.0f);
    CParticleCylinderDistributionHandle* cyl = e->SetCylinderDistribution();
    ASSERT_NE(cyl, nullptr);
    // The length is measured both ways from the middle: 2 becomes the range -2 to 2, a span of 4.
    cyl->SetLength(2);
    auto* c = static_cast<CParticleDistributionCilinder*>(e->Get()->Distribution);
    EXPECT_EQ(c->LengthMin, -2.0f);
    EXPECT_EQ(c->LengthMax, 2.0f);
    delete cyl;
    // The emitter now has a cylinder, so a request for a line gives null and does not replace it.
    EXPECT_EQ(e->GetLineDistribution(), nullptr);
    EXPECT_EQ(e->GetModelVertexRandomizer(0), nullptr);
    EXPECT_EQ(e->GetVertexAfterMotion(-1), nullptr);

    // The colour word: ARGB through 1/255 and back.
    CParticleHandle* seed = e->GetSeedParticle();
    ASSERT_NE(seed, nullptr);
    // Alpha 0x80 is 128, stored as 128/255 or about 0.502, and red 0xFF becomes 1. The way back
    // must give 128 again, so it may not lose a step to truncation.
    seed->SetColor(0x80FF0000u);
    const V4D& col = seed->Get()->GetColor();
    EXPECT_EQ(col.x, 1.0f);
    EXPECT_EQ(col.y, 0.0f);
    EXPECT_EQ(col.z, 0.0f);
    EXPECT_FLOAT_EQ(col.w, 128.0f / 255.0f);
    EXPECT_EQ(seed->GetColor(), 0x80FF0000u);
    delete seed;

    // Emitting one particle, then deleting it through the handle.
    e->SetUpdateAfterBirth(false);
    e->Emit(0);
    EXPECT_EQ(e->GetParticleCount(), 1);
    CParticleHandle* live = e->GetParticle(0);
    EXPECT_NE(live, nullptr);
    // Deleting the handle leaves the particle in the emitter; DeleteLastParticle is what brings
    // the count from 1 to 0.
    delete live;
    e->DeleteLastParticle();
    EXPECT_EQ(e->GetParticleCount(), 0);
    e->DeleteFirstParticle(); // nothing left: nothing happens

    // Placement, then detaching gives identity back.
    e->SetTranslation(V3D(1, 2, 3));
    CParticleInstanceHandle* inst = ps.GetInstance(0);
    ASSERT_NE(inst, nullptr);
    inst->SetTranslation(V3D(4, 5, 6));
    EXPECT_EQ(inst->GetTranslation().y, 5.0f);
    ps.DetachInstances();
    // After detaching, the objects have no matrix at all, and it is the handle that turns this
    // null into an identity matrix for its caller.
    EXPECT_EQ(inst->Get()->GetMatrix(), nullptr);
    EXPECT_EQ(e->Get()->GetMatrix(), nullptr);
    const M4D identity;
    const M4D got = inst->GetMatrix();
    EXPECT_EQ(std::memcmp(&identity, &got, sizeof(M4D)), 0);
    // The handle goes before DeleteInstances removes the instance it points to.
    delete inst;
    delete e;

    CParticleStaticEmitterHandle* st = ps.GetStaticEmitter(0, 1);
    ASSERT_NE(st, nullptr);
    EXPECT_TRUE(st->EmitParticle());
    EXPECT_EQ(st->GetParticleCount(), 1);
    CParticleStaticHandle* sp = st->GetParticle(0);
    EXPECT_NE(sp, nullptr);
    delete sp;
    st->DeleteFirstParticle();
    EXPECT_EQ(st->GetParticleCount(), 0);
    delete st;

    // The instance was only detached so far and could still be reached; after this call position 0
    // is past the end.
    ps.DeleteInstances();
    EXPECT_EQ(ps.GetInstance(0), nullptr);
}

TEST_F(ParticleSystemHandle, AttachCurrentFailsOnceTheLastSystemIsGone) {
    // Making and deleting a system ensures that one existed and is gone, so a leftover pointer to
    // it would make the attach below succeed.
    delete new CParticleSystem;
    IParticleSystem ps;
    EXPECT_FALSE(ps.AttachCurrent());
    EXPECT_EQ(ps.GetSystem(), nullptr);
}

TEST(MemAllocCounter, CountsOnlyWhileSet) {
    int32_t bytes = 0;
    // The counter is kept by address, so it is unset before the local variable ends. The 100 bytes
    // asked for in between are counted, and the 50 after it are not.
    SetMemAllocCounter(&bytes);
    void* a = MEM_ALLOC(100, MEMORY_TYPE_Temporary);
    SetMemAllocCounter(nullptr);
    void* b = MEM_ALLOC(50, MEMORY_TYPE_Temporary);
    EXPECT_EQ(bytes, 100);
    EXPECT_EQ(GetMemAllocCounter(), nullptr);
    MemFree(a);
    MemFree(b);
}
