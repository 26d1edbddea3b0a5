// Small emitter and renderer kinds for the particle tests, a log capture and
// a fixture that starts the runtime and builds systems of one batch.
#pragma once

#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ParticleSystem.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlReader.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ptest {

// Every renderer Begin: "tag:pass:R" when recording, "tag:pass:M" on the main side.
inline std::vector<std::string>& Calls() {
    // The function is inline, so its local static is one list shared by each source file that
    // includes this header. It outlives a test, which is why the fixture clears it in SetUp.
    static std::vector<std::string> calls;
    return calls;
}

struct TestRender : PS::CParticleRender {
    std::string tag;
    bool defer = false;
    int begins = 0;
    int GetType() const override { return 900; }
    const char* GetTypeName() const override { return "PARTICLE_RENDER_TEST"; }
    bool CanDefer() const override { return defer; }
    // The base Begin runs first, then the call is logged, so the order of entries in Calls() is
    // the order in which renderers began. A renderer tagged "a" in pass 3 adds "a:3:M" outside
    // recording.
    bool Begin(const M4D* placement) override {
        PS::CParticleRender::Begin(placement);
        ++begins;
        Calls().push_back(tag + ":" + std::to_string(m_pass) + (ParticleRecording() ? ":R" : ":M"));
        return true;
    }
    // Only the type and the pass are written. A renderer made again from the XML has an empty tag
    // and defer false.
    void WriteXML(const char* name, XML::Writer& w) override {
        w.BeginElement(name);
        w.WriteAttribute("Type", GetTypeName());
        w.WriteAttributeInt("Pass", m_pass);
        w.CloseStartTag(0);
        w.EndElement(0);
    }
    void ReadXML(XML::Element& e) override { m_pass = e.GetAttributeInt("Pass", nullptr, 5); }
};

// Tests set the fields that shape its answers, and the engine's calls raise the counters. Nothing
// is simulated: live changes only when a test sets it or Reset clears it.
struct TestEmitter : PS::CParticleEmitter {
    int32_t live = 0;
    PS::ParticleBox box;
    bool hasBox = false;
    bool dynamic = false;
    int preUpdates = 0, updates = 0, resets = 0, submits = 0;
    float lastDt = -1;
    // Quads written per submit, each its own run, at (x, y, z) with colour.
    int quads = 0;
    V3D at;
    float half = 0.5f;
    uint32_t colour = 0xFFFFFFFFu;
    // Runs after the quads of each submit.
    std::function<void()> onSubmit;
    int GetType() const override { return 901; }
    const char* GetTypeName() const override { return "PARTICLE_EMITTER_TEST"; }
    // Kind 0 is accepted in any case and kind 3 only with dynamic set. Its own number 901 is not
    // among the kinds it answers to.
    bool IsType(int kind) const override { return kind == 0 || (dynamic && kind == 3); }
    void PreUpdate() override { ++preUpdates; }
    void Update(float dt, bool, bool) override {
        ++updates;
        lastDt = dt;
    }
    void Reset() override {
        ++resets;
        live = 0;
    }
    int32_t GetLiveCount() const override { return live; }
    const PS::ParticleBox* GetBounds() const override { return hasBox ? &box : nullptr; }
    // Each quad reserves 4 vertices of 24 bytes and 6 indices, fills them, draws and commits
    // before the next one reserves. A refused reservation ends the whole submit, so onSubmit is
    // skipped too, while submits has already been counted.
    void SubmitToRender(float, PS::CParticleRender*, const M4D*) override {
        ++submits;
        for (int i = 0; i < quads; ++i) {
            void* vp = nullptr;
            uint16_t* ip = nullptr;
            if (!ParticleRender_Reserve(kParticleVertexFVF, 24, 4, &vp, 6, &ip))
                return;
            ParticleVertex* v = static_cast<ParticleVertex*>(vp);
            // Corners go upper left, upper right, lower left, lower right. With at (0, 0, 0) and
            // half 0.5 the first is (-0.5, 0.5, 0).
            v[0] = ParticleVertex(V3D(at.x - half, at.y + half, at.z), colour, 0, 0);
            v[1] = ParticleVertex(V3D(at.x + half, at.y + half, at.z), colour, 1, 0);
            v[2] = ParticleVertex(V3D(at.x - half, at.y - half, at.z), colour, 0, 1);
            v[3] = ParticleVertex(V3D(at.x + half, at.y - half, at.z), colour, 1, 1);
            // Two triangles, 0-1-3 and 3-2-0, share the diagonal from 0 to 3 and wind the same
            // way. The indices count from the quad's own first vertex, so they are the same for
            // each quad.
            const uint16_t idx[6] = {0, 1, 3, 3, 2, 0};
            std::memcpy(ip, idx, sizeof(idx));
            ParticleRender_DrawTriangles();
            ParticleRender_Commit();
        }
        // Calling an empty std::function throws, hence the test.
        if (onSubmit)
            onSubmit();
    }
};

inline void RegisterTestKinds() {
    // The numbers and names must match what GetType and GetTypeName of the two kinds return, since
    // XML written with a type name is read back through this registration.
    PS::RegisterParticleRenderType(900, "PARTICLE_RENDER_TEST", [] { return (PS::CParticleRender*)new TestRender; });
    PS::RegisterParticleEmitterType(901, "PARTICLE_EMITTER_TEST",
                                    [] { return (PS::CParticleEmitter*)new TestEmitter; });
}

// Plain pointers into one system for the test to reach its parts; Built itself deletes nothing.
struct Built {
    PS::CParticleSystem* system;
    PS::CParticleBatch* batch;
    TestRender* render;
    TestEmitter* emitter;
    PS::CParticleInstance* instance;
};

// One batch of one renderer and one emitter with live particles, one instance.
inline Built MakeSystem(const std::string& tag, int pass, bool defer, int live = 10) {
    Built b;
    b.system = new PS::CParticleSystem;
    b.batch = b.system->AddBatch();
    b.render = new TestRender;
    b.render->tag = tag;
    b.render->defer = defer;
    b.render->SetPass(pass);
    b.batch->AddRender(b.render);
    b.emitter = new TestEmitter;
    b.emitter->live = live;
    b.emitter->hasBox = true;
    b.emitter->box.min = V3D(-1, -1, -1);
    b.emitter->box.max = V3D(1, 1, 1);
    b.batch->AddEmitter(b.emitter);
    b.instance = b.system->AddInstance();
    // Counting comes last, once the renderer has its pass and the emitter its live count and both
    // are attached.
    b.system->CountPassRenderers();
    b.system->CountParticles();
    return b;
}

// The user pointer must be the std::string given to SetDebugSink. The channel is ignored, so text
// from different channels ends up in one string.
inline void LogSink(DebugChannel, const char* text, void* user) {
    static_cast<std::string*>(user)->append(text);
}

// The frame's six calls, drawing the given passes.
inline void RunFrame(std::initializer_list<int> passes = {2, 1, 3, 4, 7, 8, 5, 6, 9, 10, 11, 12}) {
    ParticleSystem_BeginFrame();
    ParticleSystem_SyncUpdate();
    ParticleSystem_WaitWorker();
    // The worker has been waited for before the first pass is drawn. The default list holds passes
    // 1 to 12 once each, but not in number order: 2 comes before 1, and 7 and 8 before 5 and 6.
    for (int p : passes)
        ParticleSystem_RenderPass(p);
    ParticleSystem_EndFrame();
}

class StringOutput : public XML::OutputStream {
public:
    int Write(const void* buffer, int count) override {
        text.append(static_cast<const char*>(buffer), size_t(count));
        return count;
    }
    std::string text;
};

inline std::string WriteSystem(PS::CParticleSystem* s) {
    StringOutput out;
    XML::Writer w(out);
    s->WriteXML("ParticleSystem", w);
    return out.text;
}

// The data pointer is the system that ReadSystem put in the handler table.
inline int ReadSystemElement(XML::Element& e, void* data) {
    static_cast<PS::CParticleSystem*>(data)->ReadXML(e);
    return XML_STATUS_OK;
}

inline PS::CParticleSystem* ReadSystem(const std::string& text) {
    // The caller owns the returned system; it is neither registered nor added to a fixture's list.
    PS::CParticleSystem* s = new PS::CParticleSystem;
    XML::MemoryInputStream in(text.data(), text.size());
    XML::Reader reader(in);
    // Parse gets the table without a length; only the first entry is filled and the second stays
    // value-initialised.
    XML::HandlerEntry table[2] = {};
    table[0].Set("ParticleSystem", ReadSystemElement, s);
    reader.Parse(table, s);
    return s;
}

// Starts the runtime with default settings and a log capture.
class ParticleRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings, statistics and the call list are global and keep what an earlier test left, so
        // they are reset before Init.
        GetParticleVars() = ParticleVars();
        // The visibility test needs a camera; these tests draw everything.
        GetParticleVars().ps_checkvisibility = 0;
        ParticleStats() = ParticleFrameStats();
        RegisterTestKinds();
        Calls().clear();
        // Installed before Init so that lines written during the start are captured as well.
        SetDebugSink(LogSink, &log);
        ASSERT_TRUE(ParticleSystem_Init());
    }
    void TearDown() override {
        for (PS::CParticleSystem* s : systems) {
            // Each system leaves the runtime before it is deleted, and both happen before the
            // runtime is cleaned up.
            ParticleSystem_Unregister(s);
            delete s;
        }
        ParticleSystem_CleanUp();
        // The sink points at the fixture's log member, so it must be detached before the fixture
        // is destroyed. Doing it after CleanUp still captures the lines of the shutdown.
        SetDebugSink(nullptr, nullptr);
        GetParticleVars() = ParticleVars();
    }
    Built Add(const std::string& tag, int pass, bool defer, int group = 0) {
        Built b = MakeSystem(tag, pass, defer);
        // The group is set before registering, so the runtime never sees the system with another
        // one. The fixture deletes the system in TearDown; a test must not.
        b.system->group = group;
        systems.push_back(b.system);
        ParticleSystem_Register(b.system);
        return b;
    }
    std::string log;
    std::vector<PS::CParticleSystem*> systems;
};

} // namespace ptest
