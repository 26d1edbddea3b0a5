// The particle-effect editor's controller on a small data folder: paths,
// saves and loads through the particle loader, batches, renderers and
// emitters, the borrowed system of a live effect, the placement in front of
// the camera and the particle settings it switches.
#include "World/WorldTestUtil.h"

#include "EditorInterface/FXEditorController.h"
#include "Entities/Camera/CameraEntities.h"
#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/EffectSystem.h"
#include "Fx/Engine/Effects/EffectParticles.h"
#include "Fx/Engine/Effects/EffectTypes.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/ParticleElements.h"
#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ParticleSystem.h"
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"
#include "Global/Gvar/Gvar.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Two batches, the first with one emitter and one point renderer, the second empty. The path, save
// and live-effect tests count on these two batches, so a change here moves their expected numbers
// as well.
const char* const kTorch = "<?xml version=\"1.0\" encoding=\"US-ASCII\" standalone=\"yes\"?>\n"
                           "<ParticleSystem>\n"
                           " <ParticleBatch>\n"
                           "  <ParticleEmitter Type=\"PARTICLE_EMITTER_DYNAMIC\" BirthRate=\"4\"/>\n"
                           "  <ParticleRender Type=\"PARTICLE_RENDER_POINT\"/>\n"
                           " </ParticleBatch>\n"
                           " <ParticleBatch/>\n"
                           " <ParticleInstance/>\n"
                           "</ParticleSystem>\n";

// Binary mode keeps the bytes as they are on disk, so two saves can be compared exactly. A file
// that cannot be opened reads as an empty string, not as an error.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads the position from the matrix of the first instance. It needs a held system with at least
// one instance, since neither is checked here; an instance without a matrix gives the default
// vector.
V3D Placed(CFXEditorController& fx) {
    const M4D* m = static_cast<PS::CParticleInstance*>(fx.GetSystem()->GetSystem()->instances.At(0))->GetMatrix();
    return m ? m->GetTranslation() : V3D();
}

// Sums over the batches, so a controller without a system gives 0. Two controllers can be compared
// by this total without matching their batches one by one.
int EmitterTotal(CFXEditorController& fx) {
    int n = 0;
    for (int b = 0; b < fx.GetBatchCount(); ++b)
        n += fx.GetBatch(b)->GetEmitterCount();
    return n;
}

// Counts the renderers in the batches themselves, whatever their pass, while RendererCount answers
// for a single pass. The save test compares both after loading back.
int RenderTotal(CFXEditorController& fx) {
    int n = 0;
    for (int b = 0; b < fx.GetBatchCount(); ++b)
        n += fx.GetBatch(b)->GetRenderCount();
    return n;
}

// Runs each test inside a new temporary folder that is also the working directory. The relative
// names in the tests, such as "FX/Out/copy.ps.xml", therefore resolve there and nothing is written
// into the source tree.
class FXEditorControllerTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(ParticleSystem_Init());
        // The old directory must be read before the chdir below, because TearDown goes back to it.
        ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/fxeditXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        ASSERT_EQ(chdir(root.c_str()), 0);
        MountGamePacks("", "");
        // The tests reuse the same relative names in different folders, so the cache is emptied
        // here and again in TearDown to keep one test's parsed files from the next.
        XML::FlushXmlFileCache();
        fs::create_directories("FX/Fire");
        fs::create_directories("FX/Out");
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before a test loads it.
        std::ofstream("FX/Fire/torch.ps.xml", std::ios::binary) << kTorch;
    }
    void TearDown() override {
        // The shared controller may still hold a system from the test, so it goes before the
        // particle system is cleaned up.
        DestroyFXEditorController();
        XML::FlushXmlFileCache();
        UnmountPacks();
        // Leaves the temporary folder before it is deleted below.
        EXPECT_EQ(chdir(old), 0);
        // With an error code remove_all reports a failure instead of throwing, so the cleanup
        // after it still runs.
        std::error_code ec;
        fs::remove_all(root, ec);
        ParticleSystem_CleanUp();
        WorldTest::TearDown();
    }
    char old[4096];
    std::string root;
};

} // namespace

TEST_F(FXEditorControllerTest, PathsAreTakenFromTheirFxFolderWithSlashes) {
    struct Case {
        const char* given;
        const char* stored;
    };
    // In the first case everything before "FX" is dropped and the backslashes turn: "C:\data\"
    // goes and "FX/Fire/torch.ps.xml" stays. An already normal path comes out unchanged, and an
    // empty one stays empty.
    const Case cases[] = {
        {"C:\\data\\FX\\Fire\\torch.ps.xml", "FX/Fire/torch.ps.xml"},
        {"FX/Fire/torch.ps.xml", "FX/Fire/torch.ps.xml"},
        {"Levels\\Crypt\\a.ps.xml", "Levels/Crypt/a.ps.xml"}, // no "FX": kept whole
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFXEditorController::NormalisePath(c.given), c.stored) << c.given;
    CFXEditorController* fx = GetFXEditorController();
    // This can only find the file because the path is normalised first: what remains is relative
    // to the temporary folder, where SetUp wrote the torch.
    ASSERT_TRUE(fx->Load("C:\\data\\FX\\Fire\\torch.ps.xml"));
    EXPECT_EQ(fx->GetPath(), "FX/Fire/torch.ps.xml");
    EXPECT_EQ(fx->GetBatchCount(), 2);
    // A file that cannot be read leaves no system and the old path.
    EXPECT_FALSE(fx->Load("FX/Fire/missing.ps.xml"));
    // The failed load has dropped the torch system that was held before, while the path still
    // names the last file that did load.
    EXPECT_EQ(fx->GetSystem(), nullptr);
    EXPECT_EQ(fx->GetPath(), "FX/Fire/torch.ps.xml");
}

TEST_F(FXEditorControllerTest, ASaveWritesTheSystemAtTheOriginAndLoadsBackWhole) {
    CFXEditorController fx;
    // No path given and none stored: nothing written, false.
    ASSERT_TRUE(fx.NewSystem());
    // A new system brings no path of its own, so null and the empty string both find nothing to
    // fall back on.
    EXPECT_FALSE(fx.Save(nullptr));
    EXPECT_FALSE(fx.Save(""));
    EXPECT_TRUE(fs::is_empty("FX/Out"));

    ASSERT_TRUE(fx.Load("FX/Fire/torch.ps.xml"));
    PS::CParticleBatch* added = fx.AddBatch();
    ASSERT_NE(added, nullptr);
    // Gives the new batch one renderer and one emitter, so that the file loaded back must hold
    // more than the torch did.
    EXPECT_TRUE(fx.SetBatchRenderer(added, PS::PARTICLE_RENDER_POINT));
    EXPECT_TRUE(fx.AddBatchEmitter(added, PS::PARTICLE_EMITTER_DYNAMIC));
    // 999 is no known type. Both calls refuse it, and the totals compared after loading show what
    // was really added.
    EXPECT_FALSE(fx.SetBatchRenderer(added, 999));
    EXPECT_FALSE(fx.AddBatchEmitter(added, 999));
    // Moves the system away from the origin before saving; otherwise a position leaking into the
    // file could not be noticed.
    fx.PlaceAt(V3D(100, 20, -5));
    ASSERT_TRUE(fx.Save("D:\\work\\FX\\Out\\copy.ps.xml"));
    EXPECT_EQ(fx.GetPath(), "FX/Out/copy.ps.xml");
    // The system stays where it was; the file holds it at the origin.
    EXPECT_EQ(Placed(fx).x, 100.0f);
    const std::string saved = ReadBytes("FX/Out/copy.ps.xml");
    // Looks for the x of 100 as text with six decimals. Finding it would mean the current
    // placement had been written instead of the origin.
    EXPECT_EQ(saved.find("100.000000"), std::string::npos) << saved;
    // Saved again to the stored path.
    fs::remove("FX/Out/copy.ps.xml");
    // Null now means the path kept from the last save. The file was removed first, so the bytes
    // read next must come from this call and not from the earlier one.
    EXPECT_TRUE(fx.Save(nullptr));
    EXPECT_EQ(ReadBytes("FX/Out/copy.ps.xml"), saved);

    CFXEditorController back;
    ASSERT_TRUE(back.Load("FX/Out/copy.ps.xml"));
    // The two batches of the torch and the one added above.
    EXPECT_EQ(back.GetBatchCount(), 3);
    EXPECT_EQ(EmitterTotal(back), EmitterTotal(fx));
    EXPECT_EQ(RenderTotal(back), RenderTotal(fx));
    for (int pass = 0; pass < PS::kParticlePassCount; ++pass)
        EXPECT_EQ(back.RendererCount(pass), fx.RendererCount(pass)) << pass;

    // The game's own files are never written over by an effect save.
    fs::create_directories("Scripts");
    // One name lies in a folder and one at the root. For both, the save must return false, leave
    // the contents alone and not take over the stored path.
    for (const char* name : {"Scripts/Preload.lua", "Map3D.INI"}) {
        std::ofstream(name, std::ios::binary) << "game file";
        EXPECT_FALSE(fx.Save(name)) << name;
        EXPECT_EQ(ReadBytes(name), "game file") << name;
    }
    EXPECT_EQ(fx.GetPath(), "FX/Out/copy.ps.xml") << "a refused name is not kept";

    // A save that cannot write keeps the old file.
    fs::create_directory("FX/Out/copy.ps.xml." + std::to_string(getpid()) + ".tmp");
    EXPECT_FALSE(fx.Save(nullptr));
    EXPECT_EQ(ReadBytes("FX/Out/copy.ps.xml"), saved);
}

TEST_F(FXEditorControllerTest, BatchOperationsCountRenderersAndNeedTheirSystem) {
    CFXEditorController fx;
    // Without a system nothing happens.
    EXPECT_EQ(fx.GetBatchCount(), 0);
    EXPECT_EQ(fx.AddBatch(), nullptr);
    EXPECT_EQ(fx.GetBatch(0), nullptr);
    EXPECT_FALSE(fx.RemoveBatch(nullptr));
    EXPECT_FALSE(fx.ChangeBatchPart("", "Group", "2"));

    ASSERT_TRUE(fx.NewSystem());
    EXPECT_EQ(fx.GetBatchCount(), 0);
    PS::CParticleBatch* a = fx.AddBatch();
    PS::CParticleBatch* b = fx.AddBatch();
    // Batches are numbered from 0 in the order they were added, so b is 1 and index 2 gives null.
    EXPECT_EQ(fx.GetBatch(1), b);
    EXPECT_EQ(fx.GetBatch(2), nullptr);
    ASSERT_TRUE(fx.SetBatchRenderer(a, PS::PARTICLE_RENDER_POINT));
    ASSERT_TRUE(fx.SetBatchRenderer(b, PS::PARTICLE_RENDER_POINT));
    // The pass is read from the renderer instead of assumed, and the other pass below is then
    // chosen to differ from it.
    const int pass = a->GetRender(0)->GetPass();
    EXPECT_EQ(fx.RendererCount(pass), 2);
    // The part's value goes through the particle editor's edits, then the renderers are recounted.
    const int otherPass = pass == 3 ? 2 : 3;
    // Parts are numbered from 1 here, so this is the renderer of batch a, although GetBatch counts
    // from 0. The literal is split after \xB7 because a hex escape takes in all hex digits that
    // follow, and the "1" would become part of it.
    EXPECT_TRUE(fx.ChangeBatchPart("/ParticleBatch\xB7" "1/ParticleRender\xB7" "1", "Pass",
                                   otherPass == 2 ? "PARTICLE_PASS_SKY" : "PARTICLE_PASS_WORLD"));
    // One renderer moved: the old pass goes from 2 to 1 and the other from 0 to 1. Without a
    // recount after the edit both numbers would be stale.
    EXPECT_EQ(fx.RendererCount(pass), 1);
    EXPECT_EQ(fx.RendererCount(otherPass), 1);
    EXPECT_FALSE(fx.ChangeBatchPart("/ParticleBatch\xB7" "9", "Active", "0")) << "no such part";
    CFXEditorController other;
    ASSERT_TRUE(other.NewSystem());
    // The batch is valid but belongs to the first controller's system. The second must refuse it,
    // or it would change a system it does not hold.
    EXPECT_FALSE(other.RemoveBatch(a)) << "not its batch";
    EXPECT_FALSE(other.SetBatchRenderer(a, PS::PARTICLE_RENDER_POINT));
    EXPECT_TRUE(fx.RemoveBatch(b));
    EXPECT_EQ(fx.GetBatchCount(), 1);
    // Batch b held the last renderer of the first pass. Batch a keeps the one that was moved, so
    // the other pass still counts 1.
    EXPECT_EQ(fx.RendererCount(pass), 0);
    EXPECT_EQ(fx.RendererCount(otherPass), 1);
}

TEST_F(FXEditorControllerTest, ALiveEffectsSystemIsBorrowedAndAMissingOneLeavesAnEmptySystem) {
    RegisterEffectTypes();
    CEffectSystem* effects = CEffectSystem::CreateInstance();
    effects->Reset();
    effects->InitEffect("EFFECT_PARTICLESYSTEM", 1, nullptr);
    ASSERT_TRUE(effects->BeginEffect("EFFECT_PARTICLESYSTEM", "Torch1", "FX/Fire/torch.ps.xml"));
    CFXEditorController fx;
    // Unlike a failed Load, which leaves no system at all, a failed LoadFromEffect returns false
    // and still provides an empty one.
    EXPECT_FALSE(fx.LoadFromEffect("EFFECT_PARTICLESYSTEM", "NoSuchTorch"));
    ASSERT_NE(fx.GetSystem(), nullptr);
    EXPECT_EQ(fx.GetBatchCount(), 0);

    ASSERT_TRUE(fx.LoadFromEffect("EFFECT_PARTICLESYSTEM", "Torch1"));
    auto* live = dynamic_cast<Effects::CEffectParticleSystem*>(effects->FindByName("Torch1"));
    ASSERT_NE(live, nullptr);
    // The same pointer, not an equal copy: edits made in the controller act on the running effect.
    EXPECT_EQ(fx.GetSystem(), live->GetParticles());
    EXPECT_EQ(fx.GetBatchCount(), 2);
    // Releasing gives it back whole; an effect that ended is let go, never touched.
    fx.ReleaseSystem();
    EXPECT_EQ(live->GetParticles()->GetEmitterCount(-1), 2);
    ASSERT_TRUE(fx.LoadFromEffect("EFFECT_PARTICLESYSTEM", "Torch1"));
    // Ends the effect while the controller still borrows its system. From then on GetSystem must
    // answer null, and the Update below must cope with having nothing to move.
    ASSERT_TRUE(effects->EndEffect("EFFECT_PARTICLESYSTEM", "Torch1"));
    EXPECT_EQ(fx.GetSystem(), nullptr);
    fx.Update(0.1f);
    CEffectSystem::DestroyInstance();
}

TEST_F(FXEditorControllerTest, TheSystemFollowsTheCameraUnlessDisabled) {
    cEntity* camera = world->CreateEntity("Cam1", 0, 0, 0, EntityType::Cam);
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(world->SetCamera(0, "Cam1"), 0);
    world->SetViewPosition(0, V3D(10, 20, 30));
    CFXEditorController fx;
    ASSERT_TRUE(fx.Load("FX/Fire/torch.ps.xml"));
    // The direction is read from the camera itself, so the expected point does not rely on which
    // way a new camera looks.
    const V3D d = static_cast<cCamControl*>(camera)->GetCamera()->GetCamera()->forward;
    fx.Update(0.1f);
    const V3D at = Placed(fx);
    // The system is put 400 units ahead of the view position. With a forward of (0, 0, 1) the view
    // at (10, 20, 30) would give (10, 20, 430).
    EXPECT_NEAR(at.x, 10 + 400 * d.x, 1e-3);
    EXPECT_NEAR(at.y, 20 + 400 * d.y, 1e-3);
    EXPECT_NEAR(at.z, 30 + 400 * d.z, 1e-3);
    // Disabled, it stays where it was put.
    fx.SetEnabled(false);
    fx.PlaceAt(V3D(-7, 0, 0));
    fx.Update(0.1f);
    EXPECT_EQ(Placed(fx).x, -7.0f);
}

TEST_F(FXEditorControllerTest, WireframeAndDebugDrawLeaveReadOnlySettingsAlone) {
    CFXEditorController fx;
    cIGvar* wire = static_cast<cIGvar*>(FindGvar("ps_wire"));
    cIGvar* debug = static_cast<cIGvar*>(FindGvar("ps_debug"));
    ASSERT_NE(wire, nullptr);
    ASSERT_NE(debug, nullptr);
    fx.SetWireframe(true);
    fx.SetDebugDraw(true);
    EXPECT_EQ(wire->GetValue(), 1);
    // Debug drawing on means 2 in this setting, while wireframe on means 1.
    EXPECT_EQ(debug->GetValue(), 2);
    // From here on, switching off must leave both values as they are, because the controller may
    // not write to a read-only setting.
    ASSERT_TRUE(wire->SetFlag(GV_READONLY, true));
    ASSERT_TRUE(debug->SetFlag(GV_READONLY, true));
    fx.SetWireframe(false);
    fx.SetDebugDraw(false);
    EXPECT_EQ(wire->GetValue(), 1);
    EXPECT_EQ(debug->GetValue(), 2);
    // The settings are global, so the flags are cleared and the values brought back to 0, or later
    // tests would start with them still on.
    wire->SetFlag(GV_READONLY, false);
    debug->SetFlag(GV_READONLY, false);
    fx.SetWireframe(false);
    fx.SetDebugDraw(false);
    EXPECT_EQ(wire->GetValue(), 0);
    EXPECT_EQ(debug->GetValue(), 0);
}
