// Systems, batches and instances: freezing, visibility statistics, instance
// matrices, the XML round trip and file names named inside a system.
#include "ParticleKit.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderPoint.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterPointList.h"

#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Render/RenderMath.h"

#include <cmath>

using namespace ptest;

namespace {

using Systems = ParticleRuntimeTest;

// One system serves all rows: each row overwrites the freeze fields, then checks that IsFrozen and
// the emitter's call counters agree. A frozen system must skip both PreUpdate and Update of its
// emitter, not just report the state.
TEST_F(Systems, FreezeEdgeCases) {
    struct Case {
        const char* name;
        float hideTimeToFreeze, hiddenTime;
        bool visible;
        // Goes into the global ps_hidefreeze switch; 0 keeps a system running however long it has
        // been hidden.
        int hidefreeze;
        bool frozen;
    } cases[] = {
        {"hidden long enough", 2, 5, false, 1, true},
        {"hidden exactly long enough", 2, 2, false, 1, true},
        {"not yet", 2, 1.9f, false, 1, false},
        {"visible", 2, 5, true, 1, false},
        {"never freezes at 0", 0, 5, false, 1, false},
        {"switch off", 2, 5, false, 0, false},
    };
    Built b = MakeSystem("a", 5, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetParticleVars().ps_hidefreeze = c.hidefreeze;
        b.system->hideTimeToFreeze = c.hideTimeToFreeze;
        b.system->hiddenTime = c.hiddenTime;
        b.system->visible = c.visible;
        EXPECT_EQ(b.system->IsFrozen(), c.frozen);
        // The emitter is shared by the rows and its counters add up, so they start from 0 each
        // time.
        b.emitter->updates = b.emitter->preUpdates = 0;
        b.system->PreUpdate();
        b.system->Update(0.1f, true);
        // Reaching the limit is enough: with hideTimeToFreeze 2, a hiddenTime of 2 freezes and
        // gives 0 updates, while 1.9 still gives 1.
        EXPECT_EQ(b.emitter->updates, c.frozen ? 0 : 1);
        EXPECT_EQ(b.emitter->preUpdates, c.frozen ? 0 : 1);
    }
    delete b.system;
}

// Follows one full cycle. PreUpdate finds the system frozen (5 against a limit of 2), resets the
// emitter and zeroes liveParticles; UpdateVisibility then sets visible and clears hiddenTime, and
// that ends the freeze.
TEST_F(Systems, FrozenWithResetLosesItsParticlesAndThaws) {
    Built b = MakeSystem("a", 5, false);
    b.emitter->dynamic = true;
    b.system->hideTimeToFreeze = 2;
    b.system->hiddenTime = 5; // "HideTime" 5 in a file: frozen from the first hidden frame
    b.system->resetEmittersOnHide = true;
    b.system->visible = false;
    b.system->PreUpdate();
    EXPECT_EQ(b.emitter->resets, 1);
    EXPECT_EQ(b.system->liveParticles, 0);
    // Without particles and fixed extents the next visibility pass sees it again.
    b.system->UpdateVisibility(0.1f);
    EXPECT_TRUE(b.system->visible);
    EXPECT_EQ(b.system->hiddenTime, 0.0f);
    EXPECT_FALSE(b.system->IsFrozen());
    delete b.system;
}

TEST_F(Systems, VisibilityStatisticsAndInstancesThatCountOrNot) {
    Built b = MakeSystem("a", 3, false);
    TestRender* second = new TestRender;
    // The kit's own renderer is in pass 3 as well, so both land in the same counter.
    second->SetPass(3);
    b.batch->AddRender(second);
    // The renderer was added through the batch, so the system's per-pass counts are taken again
    // before they are checked.
    b.system->CountPassRenderers();
    EXPECT_EQ(b.system->passRenderers[3], 2);
    PS::CParticleInstance* off = b.system->AddInstance();
    off->enabled = false;
    // Set by hand as a marker: a disabled instance must be skipped altogether, so the flag has to
    // survive UpdateVisibility, and the instance must not show up in the statistics.
    off->visible = true;
    b.system->UpdateVisibility(0.1f);
    const ParticleFrameStats& s = ParticleStats();
    EXPECT_EQ(s.systemsActive, 1);
    EXPECT_EQ(s.systemsVisible, 1);
    EXPECT_EQ(s.instancesActive, 1);
    EXPECT_EQ(s.instancesVisible, 1);
    EXPECT_EQ(s.pass[3].renderersActive, 2);
    EXPECT_EQ(s.pass[3].renderersVisible, 2);
    // The batch has one emitter, but it is counted once for each renderer that draws it: 2
    // renderers give 2 emitters, and the 20 particles are 2 times 10.
    EXPECT_EQ(s.pass[3].emittersActive, 2);
    EXPECT_EQ(s.pass[3].particlesActive, 20);
    EXPECT_TRUE(off->visible); // untouched
    // Per-pass counts do not wrap past 255 renderers.
    for (int i = 0; i < 300; ++i) {
        TestRender* r = new TestRender;
        r->SetPass(3);
        b.batch->AddRender(r);
    }
    b.system->CountPassRenderers();
    // 2 from before plus 300 new ones; a counter one byte wide would show 302 - 256 = 46.
    EXPECT_EQ(b.system->passRenderers[3], 302);
    // Without instances a system with particles is never visible.
    EXPECT_TRUE(b.system->RemoveInstance(b.instance));
    EXPECT_TRUE(b.system->RemoveInstance(off));
    // The instance has already left the system, so a second removal finds nothing and reports
    // false.
    EXPECT_FALSE(b.system->RemoveInstance(off));
    b.system->UpdateVisibility(0.1f);
    EXPECT_FALSE(b.system->visible);
    delete b.system;
}

TEST_F(Systems, InstanceMatricesFixViewAndTheTwoTranslations) {
    Built b = MakeSystem("a", 5, false);
    b.system->fixView = true;
    // The matrix is read only after a whole frame has run with fixView set.
    RunFrame({});
    const M4D* w = PS::GetInstanceMatrix(b.system, b.instance);
    ASSERT_NE(w, nullptr);
    // With fixView the placement comes from the fixed view matrix, so the expected value is read
    // from there instead of being written as a number.
    EXPECT_EQ(w->GetTranslation().x, ParticleViewFixedMatrix().GetTranslation().x);
    delete b.system;

    // A quarter turn about Y: "MatrixTranslate" is turned with the system, "MatrixTranslatePost" is not.
    const std::string base = "<ParticleSystem><ParticleInstance MatrixEuler=\"(0,1.5707964,0)\" ";
    PS::CParticleSystem* pre = ReadSystem(base + "MatrixTranslate=\"(1,0,0)\"/></ParticleSystem>");
    PS::CParticleSystem* post = ReadSystem(base + "MatrixTranslatePost=\"(1,0,0)\"/></ParticleSystem>");
    // GetMatrix gives the instance's own placement as read from the XML; no frame or visibility
    // pass has run on these two systems.
    const M4D* a = static_cast<PS::CParticleInstance*>(pre->instances.At(0))->GetMatrix();
    const M4D* c = static_cast<PS::CParticleInstance*>(post->instances.At(0))->GetMatrix();
    ASSERT_TRUE(a && c);
    EXPECT_NEAR(c->GetTranslation().x, 1.0f, 1e-4f);
    // The quarter turn carries (1,0,0) onto the z axis, so x falls to 0 and z becomes 1 or -1. The
    // test takes either sign, and its tolerance is wider than the one above because a turned value
    // carries the error of the stepped angles.
    EXPECT_NEAR(a->GetTranslation().x, 0.0f, 1e-2f);
    EXPECT_NEAR(std::fabs(a->GetTranslation().z), 1.0f, 1e-2f);
    delete pre;
    delete post;
}

// The instance takes over the count the caller added and gives it back when the system is deleted.
// The count therefore stays at 2 while the node is followed and ends at 1.
TEST_F(Systems, AFollowedNodePlacesTheInstanceAndItsCountIsReleased) {
    CNodoR entry;
    CNodo3D* node = new CNodo3D;
    entry.SetNode(node);
    node->AddRef(); // the count the caller takes for the instance
    Built b = MakeSystem("a", 5, false);
    b.instance->SetTranslation(1, 0, 0);
    b.instance->SetNode(&entry);
    // The world matrix changes after SetNode, so the test also shows that the node's placement is
    // picked up during UpdateVisibility and not frozen when the node is attached.
    entry.world.SetTranslation(V3D(0, 10, 0));
    b.system->UpdateVisibility(0.1f);
    const M4D* w = PS::GetInstanceMatrix(b.system, b.instance);
    ASSERT_NE(w, nullptr);
    // The instance's own move and the node's are combined: (1,0,0) and (0,10,0) give x 1 and y 10.
    EXPECT_EQ(w->GetTranslation().x, 1.0f);
    EXPECT_EQ(w->GetTranslation().y, 10.0f);
    EXPECT_EQ(node->refCount, 2);
    delete b.system;
    EXPECT_EQ(node->refCount, 1);
}

// Reads a system that mixes good elements with bad ones. The bad ones may cost only themselves:
// the rest must load, and the log must name what was dropped or not found.
TEST_F(Systems, XmlRoundTripAndBadInput) {
    const std::string text =
        "<ParticleSystem VisibilitySector=\"True\" HideTimeToFreeze=\"3\" Group=\"4\" FixView=\"True\" "
        "FixedExtensMin=\"(-1,-2,-3)\" FixedExtensMax=\"(1,2,3)\">\n"
        "<ParticleBatch Active=\"False\">\n"
        "<ParticleRender Type=\"particle_render_test\" Pass=\"3\"/>\n"
        "<ParticleRender Type=\"PARTICLE_RENDER_NOSUCH\"/>\n"
        "<ParticleEmitter Type=\"PARTICLE_EMITTER_TEST\"/>\n"
        "<ParticleEmitter Type=\"\"/>\n"
        "</ParticleBatch>\n"
        "<ParticleInstance MatrixEuler=\"(0.5,0,0)\" MatrixTranslation=\"(1,2,3)\"/>\n"
        "<ParticleInstance MatrixFromDummy=\"NoSuchDummy\"/>\n"
        "</ParticleSystem>\n";
    PS::CParticleSystem* s = ReadSystem(text);
    EXPECT_TRUE(s->visibilitySector);
    // No attribute in the text names this flag, yet it is set once the system has been read.
    EXPECT_TRUE(s->visibilityBounding);
    EXPECT_EQ(s->group, 4);
    EXPECT_EQ(s->hideTimeToFreeze, 3.0f);
    ASSERT_NE(s->fixedExtents, nullptr);
    EXPECT_EQ(s->fixedExtents->max.z, 3.0f);
    ASSERT_EQ(s->batches.Count(), 1);
    PS::CParticleBatch* batch = static_cast<PS::CParticleBatch*>(s->batches.At(0));
    EXPECT_FALSE(batch->IsActive());
    // Two renderers and two emitters are listed, and one of each survives. The lower-case type
    // name is accepted, while the unknown and the empty type add no element, not even a null
    // entry.
    EXPECT_EQ(batch->GetRenderCount(), 1);
    EXPECT_EQ(batch->GetEmitterCount(), 1);
    // Reading fills the per-pass counts without a call to CountPassRenderers, and the renderer
    // counts even though its batch is inactive.
    EXPECT_EQ(s->passRenderers[3], 1);
    EXPECT_NE(log.find("PS: unknown renderer type \"PARTICLE_RENDER_NOSUCH\" skipped"), std::string::npos) << log;
    EXPECT_NE(log.find("PS: Missing MatrixFromDummy (NoSuchDummy)\n"), std::string::npos) << log;
    ASSERT_EQ(s->instances.Count(), 2);
    PS::CParticleInstance* placed = static_cast<PS::CParticleInstance*>(s->instances.At(0));
    // A pitch of 0.5 turns about X.
    ASSERT_NE(placed->GetMatrix(), nullptr);
    // Element 5 is the y scale on the diagonal, cos(0.5) or about 0.878 after a turn about X,
    // while element 0 stays 1 because X is the axis.
    EXPECT_NEAR(placed->GetMatrix()->m[5], std::cos(0.5f), 1e-2f);
    EXPECT_NEAR(placed->GetMatrix()->m[0], 1.0f, 1e-5f);
    EXPECT_NEAR(placed->GetRotation().x, 0.5f, 1e-2f);
    // A missing dummy does not remove the instance; it stays in the list without a matrix, so
    // callers of GetMatrix must expect null.
    EXPECT_EQ(static_cast<PS::CParticleInstance*>(s->instances.At(1))->GetMatrix(), nullptr);
    // Written, read and written again: the same text (angles off the table's
    // steps would move by a step on each reading, so the placement is a move).
    M4D move;
    move.SetTranslation(V3D(1, 2, 3));
    placed->SetMatrix(move);
    const std::string once = WriteSystem(s);
    EXPECT_NE(once.find("FixedExtensMin="), std::string::npos) << once;
    EXPECT_NE(once.find("MatrixTranslation=\"(0.000000,0.000000,0.000000)\""), std::string::npos) << once;
    PS::CParticleSystem* again = ReadSystem(once);
    // Comparing the two texts covers whatever the writer puts out, without naming each field here.
    EXPECT_EQ(WriteSystem(again), once);
    delete again;
    delete s;
}

TEST_F(Systems, BatchEditingAndReplacement) {
    Built b = MakeSystem("a", 5, false);
    PS::CParticleRender* made = b.batch->ReplaceRender(b.render, 900);
    // Only the old pointer's value is compared; from here on the batch holds the new element in
    // slot 0, and it starts inactive.
    ASSERT_NE(made, b.render);
    EXPECT_FALSE(made->IsActive());
    EXPECT_EQ(b.batch->GetRender(0), made);
    // An unknown type keeps the old element; so does an element of another batch.
    EXPECT_EQ(b.batch->ReplaceEmitter(b.emitter, 7777), b.emitter);
    // Lives on the stack and belongs to no batch, so RemoveEmitter must refuse it by its address
    // and leave the batch as it is.
    TestEmitter stranger;
    EXPECT_FALSE(b.batch->RemoveEmitter(&stranger));
    EXPECT_TRUE(b.batch->RemoveEmitter(b.emitter));
    EXPECT_EQ(b.batch->GetEmitterCount(), 0);
    PS::CParticleBatch other;
    EXPECT_FALSE(b.system->RemoveBatch(&other));
    EXPECT_TRUE(b.system->RemoveBatch(b.batch));
    // RemoveBatch brings the per-pass counts up to date itself; no recount is asked for here.
    EXPECT_EQ(b.system->passRenderers[5], 0);
    delete b.system;
}

// Each element is asked for every kind of view and may answer only for those it supports. The type
// constants run without gaps, so index n in the batch holds the type at position n of its range.
TEST_F(Systems, BatchKindViewsAnswerForTheirKindsOnly) {
    PS::CParticleBatch batch;
    for (int type = PS::PARTICLE_EMITTER_STATIC; type <= PS::PARTICLE_EMITTER_GLASS; ++type)
        ASSERT_NE(batch.AddEmitterOfType(type), nullptr) << type;
    for (int type = PS::PARTICLE_RENDER_POINT; type <= PS::PARTICLE_RENDER_REDUCTION; ++type)
        ASSERT_NE(batch.AddRenderOfType(type), nullptr) << type;
    const PSI::IParticleBatch& view = batch;
    ASSERT_EQ(view.GetEmitterCount(), 7);
    ASSERT_EQ(view.GetRenderCount(), 14);

    // Per emitter (static, corona, dynamic, super-dynamic, leaf, point list,
    // glass) the views that answer: S C D L P G.
    const char* const emitterViews[] = {"S", "C", "D", "D", "DL", "P", "PG"};
    // Runs one step past the last emitter, where every view must be null and the answer stays
    // empty.
    for (int n = 0; n <= 7; ++n) {
        // Each view that answers adds its letter, so a failure shows which kinds were wrong. The
        // letters follow the order of these calls: a leaf emitter gives DL, never LD.
        std::string answered;
        answered += view.GetEmitterStatic(n) ? "S" : "";
        answered += view.GetEmitterCorona(n) ? "C" : "";
        answered += view.GetEmitterDynamic(n) ? "D" : "";
        answered += view.GetEmitterLeaf(n) ? "L" : "";
        answered += view.GetEmitterPointList(n) ? "P" : "";
        answered += view.GetEmitterGlass(n) ? "G" : "";
        EXPECT_EQ(answered, n < 7 ? emitterViews[n] : "") << "emitter " << n;
    }
    // Per renderer type 1 to 14 (point, beam, fan, point trail, model, point
    // list, glass, scorer, corona, light, decal, lighting, blobs, reduction).
    const char* const renderViews[] = {"p", "b", "f", "t", "m", "l", "g", "s", "s", "pL", "d", "i", "", ""};
    for (int n = 0; n <= 14; ++n) {
        // Types count from 1 but indices from 0: the light renderer is type 10 at index 9 and
        // answers as both point and light, giving pL.
        std::string answered;
        answered += view.GetRenderPoint(n) ? "p" : "";
        answered += view.GetRenderLight(n) ? "L" : "";
        answered += view.GetRenderDecal(n) ? "d" : "";
        answered += view.GetRenderBeam(n) ? "b" : "";
        answered += view.GetRenderFan(n) ? "f" : "";
        answered += view.GetRenderPointTrail(n) ? "t" : "";
        answered += view.GetRenderModel(n) ? "m" : "";
        answered += view.GetRenderPointList(n) ? "l" : "";
        answered += view.GetRenderGlass(n) ? "g" : "";
        answered += view.GetRenderScorer(n) ? "s" : "";
        answered += view.GetRenderLighting(n) ? "i" : "";
        EXPECT_EQ(answered, n < 14 ? renderViews[n] : "") << "renderer " << n;
    }
    // A view is the element itself, seen through its kind's editing interface.
    PSI::IParticleEmitterGlass* glass = view.GetEmitterGlass(6);
    ASSERT_NE(glass, nullptr);
    EXPECT_EQ(glass->GetParameterCount(), 4);
    // The interface part may sit at another address than the emitter base, so the pointer goes
    // down to the concrete class and up again before the two are compared.
    EXPECT_EQ(static_cast<PS::CParticleEmitter*>(static_cast<PS::CParticleEmitterGlass*>(glass)), view.GetEmitter(6));
    PSI::IParticleRenderLight* light = view.GetRenderLight(9);
    ASSERT_NE(light, nullptr);
    EXPECT_GT(light->GetPropertyCount(), 0);
    EXPECT_EQ(view.GetEmitter(-1), nullptr);
    EXPECT_EQ(view.GetRender(14), nullptr);
}

TEST_F(Systems, ResolveParticlePathAndPreload) {
    PS::CParticleSystem s;
    s.SetName("FX/Fire/Fire.ps.xml");
    // ResolveParticlePath takes its folder from this shared pointer: a bare file name gets the
    // folder of the system being read, and a name that already has a folder is left alone.
    PS::SystemBeingRead() = &s;
    EXPECT_STREQ(PS::ResolveParticlePath("smoke.tga"), "FX/Fire/smoke.tga");
    EXPECT_STREQ(PS::ResolveParticlePath("maps/smoke.tga"), "maps/smoke.tga");
    // The slash is the first character, so the folder part is empty and no prefix is added.
    s.SetName("/Fire.ps.xml");
    EXPECT_STREQ(PS::ResolveParticlePath("smoke.tga"), "smoke.tga");
    s.SetName("");
    EXPECT_EQ(s.GetName(), nullptr);
    EXPECT_STREQ(PS::ResolveParticlePath("smoke.tga"), "smoke.tga");
    // The system is a local object, so the shared pointer must be cleared before it goes out of
    // scope.
    PS::SystemBeingRead() = nullptr;

    Built b = MakeSystem("a", 5, false);
    // A step of 0 or less would never end: nothing runs.
    b.system->Preload(1.0f, 0.0f);
    b.system->Preload(1.0f, -1.0f);
    EXPECT_EQ(b.emitter->updates, 0);
    EXPECT_NE(log.find("PS: Preload with step"), std::string::npos) << log;
    // 1.0 in steps of 0.25 makes 4 updates; 0.25 is exact in binary, so no rounding adds or loses
    // a step.
    b.system->Preload(1.0f, 0.25f);
    EXPECT_EQ(b.emitter->updates, 4);
    delete b.system;
}

} // namespace
