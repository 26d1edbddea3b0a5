// The editor's object paths and value edits on a small system built in
// memory: the listing read through a Lua state, byte-exact look-up, and one
// row per object kind's main properties.
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleDirection.h"
#include "Fx/Engine/ParticleSystem/ParticleDistribution.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterDynamic.h"
#include "Fx/Engine/ParticleSystem/ParticleMotionKinds.h"
#include "Fx/Engine/ParticleSystem/ParticleRandomizeKinds.h"
#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "Fx/Engine/ParticleSystem/ValueRamp.h"
#include "ParticleKit.h"

#include <lua.hpp>
#include <map>
#include <string>

using namespace PS;

namespace {

// One byte, 0xB7, parts a kind's name from its number in every path of these tests; it is not the
// two-byte UTF-8 form of the same sign.
const std::string kEditDot = "\xB7";

// SetUp builds one system with an object of each kind the tests edit. The tests change it through
// paths given to ps, then check the result through the raw pointers kept below, so both views of
// the same object are compared.
struct ParticleEdit : ptest::ParticleRuntimeTest {
    void SetUp() override {
        ptest::ParticleRuntimeTest::SetUp();
        system = new CParticleSystem;
        auto* ramp = new CValueRamp;
        ramp->SetName("Glow");
        system->ramps.Append(ramp);
        batch = system->AddBatch();
        render = batch->AddRenderOfType(1);
        // Being added first, this emitter takes number 1, and the dynamic one below becomes number
        // 2, as kEditEmitter expects.
        batch->AddEmitterOfType(1); // static: no editing children listed
        emitter = static_cast<CParticleEmitterDynamic*>(batch->AddEmitterOfType(3));
        ASSERT_NE(render, nullptr);
        ASSERT_NE(emitter, nullptr);
        // The kinds chosen here matter later: the tests cast the distribution to a line and motion
        // 0 to a collision without asking for the type.
        emitter->SetDistribution(PARTICLE_DISTRIBUTION_LINE);
        emitter->SetDirection(PARTICLE_DIRECTION_VECTOR);
        emitter->AddRandomizer(PARTICLE_RANDOMIZE_SIZE);
        emitter->AddMotion(PARTICLE_MOTION_COLLISION);
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(emitter->NewParticle(), nullptr);
        system->AddInstance();
        // The handle is not told which system to take; the check after it proves that it found the
        // one just made.
        ASSERT_TRUE(ps.AttachCurrent());
        ASSERT_EQ(ps.GetSystem(), system);
    }
    void TearDown() override {
        // The system goes before the base fixture is torn down, the reverse of the order in SetUp.
        delete system; // the borrowing handle never touches it again
        ptest::ParticleRuntimeTest::TearDown();
    }
    // Reads the whole listing into a map. Given a Lua state, FindObjectByPath leaves a table of
    // path to value on the stack and answers false, whatever path it was handed.
    std::map<std::string, std::string> Listing() {
        lua_State* L = luaL_newstate();
        EXPECT_FALSE(ps.FindObjectByPath(L, "ignored", nullptr, nullptr));
        std::map<std::string, std::string> out;
        EXPECT_TRUE(lua_istable(L, -1));
        // A nil key starts the traversal. From then on lua_next takes the last key off the stack
        // and pushes the next key with its value, so the table stays at -2 when it is called.
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            // The strings belong to the Lua state, so they are copied into the map before
            // lua_close. Reading a key with lua_tostring is harmless only for string keys: a
            // number would be converted in place and upset lua_next.
            out[lua_tostring(L, -2)] = lua_tostring(L, -1);
            // Takes off the value only; the key has to stay for the next lua_next.
            lua_pop(L, 1);
        }
        lua_close(L);
        return out;
    }
    // Reads one property as text; the null value means nothing is written. The answer starts as
    // "stale", so an EditValue that left it alone would show up in the comparison.
    std::string Read(const std::string& path, const char* name) {
        std::string out = "stale";
        EXPECT_TRUE(ps.EditValue(path.c_str(), name, &out, nullptr)) << path << " " << name;
        return out;
    }
    // Writes without asking for an answer. A null value is allowed too, as the "Del" commands use
    // it.
    bool Set(const std::string& path, const char* name, const char* value) {
        return ps.EditValue(path.c_str(), name, nullptr, value);
    }

    // The fixture deletes only this one; batch, render and emitter are borrowed from it.
    CParticleSystem* system = nullptr;
    CParticleBatch* batch = nullptr;
    CParticleRender* render = nullptr;
    CParticleEmitterDynamic* emitter = nullptr;
    IParticleSystem ps;
};

// Built from kEditDot, so it must stand below it: the globals of one source file are initialised
// in the order they are written.
const std::string kEditBatch = "/ParticleBatch" + kEditDot + "1";
const std::string kEditEmitter = kEditBatch + "/ParticleEmitter" + kEditDot + "2";

TEST_F(ParticleEdit, ListsEveryObjectUnderItsPathWithItsValue) {
    // Lists count from 1, while the seed, the distribution and the direction, of which an emitter
    // has one each, carry 0. The maps are compared whole, so an entry too many fails as surely as
    // a missing one.
    const std::map<std::string, std::string> expected = {
        {"/ValueRamp" + kEditDot + "1", "Glow"},
        {kEditBatch, ""},
        {kEditBatch + "/ParticleRender" + kEditDot + "1", "PARTICLE_RENDER_POINT"},
        {kEditBatch + "/ParticleEmitter" + kEditDot + "1", "PARTICLE_EMITTER_STATIC"},
        {kEditEmitter, "PARTICLE_EMITTER_DYNAMIC"},
        {kEditEmitter + "/ParticleSeed" + kEditDot + "0", "PARTICLE_DYNAMIC"},
        {kEditEmitter + "/ParticleDistribution" + kEditDot + "0", "PARTICLE_DISTRIBUTION_LINE"},
        {kEditEmitter + "/ParticleDirection" + kEditDot + "0", "PARTICLE_DIRECTION_VECTOR"},
        {kEditEmitter + "/ParticleRandomize" + kEditDot + "1", "PARTICLE_RANDOMIZE_SIZE"},
        {kEditEmitter + "/ParticleMotion" + kEditDot + "1", "PARTICLE_MOTION_COLLISION"},
        {kEditEmitter + "/Particle" + kEditDot + "1", "PARTICLE_DYNAMIC"},
        {kEditEmitter + "/Particle" + kEditDot + "2", "PARTICLE_DYNAMIC"},
        {kEditEmitter + "/Particle" + kEditDot + "3", "PARTICLE_DYNAMIC"},
        {"/ParticleInstance" + kEditDot + "1", ""},
    };
    EXPECT_EQ(Listing(), expected);

    // Without a state the look-up is byte for byte.
    void *object = nullptr, *parent = nullptr;
    // Number 1 in the path is index 0 in GetMotion, and the parent handed back is the emitter that
    // holds the motion.
    EXPECT_TRUE(ps.FindObjectByPath(nullptr, (kEditEmitter + "/ParticleMotion" + kEditDot + "1").c_str(), &object, &parent));
    EXPECT_EQ(object, emitter->GetMotion(0));
    EXPECT_EQ(parent, emitter);
    EXPECT_FALSE(ps.FindObjectByPath(nullptr, (kEditEmitter + "/ParticleMotion.1").c_str(), &object, &parent));
    // The literal is split because a hex escape takes every hex digit after it: "\xB71" would be
    // read as one number. Only the case of the letters differs from a path that exists.
    EXPECT_FALSE(ps.FindObjectByPath(nullptr, "/particlebatch\xB7" "1", &object, &parent));
}

TEST_F(ParticleEdit, EditsEachKindsMainProperties) {
    const std::string particle3 = kEditEmitter + "/Particle" + kEditDot + "3";
    // The rows run in order on one system, each written and then read back. The answers also fix
    // the text form: six decimals for a float or vector, three for a colour, and the constant's
    // name for an enumeration. "birthrate" shows that property names, unlike paths, need not match
    // in case.
    struct Row {
        std::string path;
        const char* name;
        const char* value; // null: read only
        const char* answer;
    } rows[] = {
        {particle3, "Name", nullptr, "Particle"},
        {kEditEmitter, "Class", nullptr, "PARTICLE_EMITTER_DYNAMIC"},
        {kEditEmitter, "birthrate", "8", "8.000000"},
        {kEditEmitter, "Gravity", "(1,2", "(1.000000,2.000000,0.000000)"}, // a short vector changes its leading parts
        {kEditEmitter, "UpdateNext", "0", "0"},
        {kEditEmitter + "/ParticleDistribution" + kEditDot + "0", "PointMin", "(1,2,3)", "(1.000000,2.000000,3.000000)"},
        {kEditEmitter + "/ParticleDirection" + kEditDot + "0", "VelocityMin", "(0,5,0)", "(0.000000,5.000000,0.000000)"},
        {kEditEmitter + "/ParticleRandomize" + kEditDot + "1", "Min", "0.5", "0.500000"},
        {kEditEmitter + "/ParticleMotion" + kEditDot + "1", "Bounce", "0.25", "0.250000"},
        {particle3, "Color", "(1,0.5,0.25,1)", "(1.000,0.500,0.250,1.000)"},
        {particle3, "SpriteIndex", "3", "3"},
        {particle3, "Life", "abc", "0.000000"}, // text that is no number reads as 0
        {kEditBatch + "/ParticleRender" + kEditDot + "1", "Pass", "PARTICLE_PASS_BLOOM", "PARTICLE_PASS_BLOOM"},
        {kEditBatch + "/ParticleRender" + kEditDot + "1", "Reverse", "1", "1"},
        {kEditBatch + "/ParticleRender" + kEditDot + "1", "zbias", "2.5", "2.500000"},
        {kEditBatch + "/ParticleRender" + kEditDot + "1", "Scale", "(2,3)", "(2.000000,3.000000)"},
        {kEditBatch + "/ParticleRender" + kEditDot + "1", "Sort", "PARTICLE_SORT_Z", "PARTICLE_SORT_Z"},
        {"/ParticleInstance" + kEditDot + "1", "MatrixTranslation", "(4,5,6)", "(4.000000,5.000000,6.000000)"},
        // Names the object's type does not have: nothing, an empty answer.
        {kEditEmitter + "/ParticleMotion" + kEditDot + "1", "MaxValue", "3", ""},
        {kEditBatch + "/ParticleEmitter" + kEditDot + "1", "Life", "3", ""},
        {"/ValueRamp" + kEditDot + "1", "Life", "3", ""},
        {kEditEmitter, "NoSuchName", "3", ""},
    };
    for (const Row& r : rows) {
        if (r.value) {
            // True is expected even where the object has no such property: the result tells that
            // the path was found, not that a value was stored.
            EXPECT_TRUE(Set(r.path, r.name, r.value)) << r.name;
        }
        EXPECT_EQ(Read(r.path, r.name), r.answer) << r.path << " " << r.name;
    }
    EXPECT_EQ(emitter->BaseBirthRate, 8.0f); // the current rate follows
    auto* line = static_cast<CParticleDistributionLine*>(emitter->GetDistribution());
    EXPECT_EQ(line->PositionMin, V3D(1, 2, 3));
    EXPECT_EQ(static_cast<CParticleMotionCollision*>(emitter->GetMotion(0))->Bounce, 0.25f);
    // The pass and its count are checked apart: changing the pass of the only renderer must also
    // leave 1 in passRenderers for the new pass.
    EXPECT_EQ(render->GetPass(), ParseParticlePass("PARTICLE_PASS_BLOOM"));
    EXPECT_EQ(system->passRenderers[render->GetPass()], 1); // recounted
}

// An edit's birth rate meets the particle file's check: one a step cannot
// hold (or no number at all) becomes the bound the file reader gives it,
// with the reader's line, and a step of the emitter then stays small.
TEST_F(ParticleEdit, BirthRatesMeetTheFilesBounds) {
    // Too large a rate becomes the upper bound; infinity, not-a-number and a negative become 0;
    // 250 lies inside and stays.
    struct Case {
        const char* value;
        float rate;
    } cases[] = {{"1e30", CParticleEmitterDynamic::kMaxFileBirthRate}, {"inf", 0.0f}, {"nan", 0.0f},
                 {"-5", 0.0f},   {"250", 250.0f}};
    for (const Case& c : cases) {
        EXPECT_TRUE(Set(kEditEmitter, "BirthRate", c.value)) << c.value;
        EXPECT_EQ(emitter->BirthRate, c.rate) << c.value;
        EXPECT_EQ(emitter->BaseBirthRate, c.rate) << c.value;
    }
    float huge = 1e30f;
    // The same bound holds when the rate is set directly as a float, without passing through the
    // text of an edit.
    emitter->SetParameter("BirthRate", &huge);
    EXPECT_EQ(emitter->BirthRate, CParticleEmitterDynamic::kMaxFileBirthRate);
}

TEST_F(ParticleEdit, CommandsAndTheirRefusals) {
    // A path that names nothing changes nothing and answers false.
    std::string out = "stale";
    EXPECT_FALSE(ps.EditValue("/ParticleBatch\xB7" "9", "Active", &out, "0"));
    // The answer is emptied even when the path is not found, so a caller never keeps an old text.
    EXPECT_EQ(out, "");

    // "Active" -1 twice leaves the batch as it was.
    Set(kEditBatch, "Active", "-1");
    EXPECT_FALSE(batch->IsActive());
    Set(kEditBatch, "Active", "-1");
    EXPECT_TRUE(batch->IsActive());

    // The system's commands.
    EXPECT_TRUE(ps.EditValue("", "New_Batch", nullptr, nullptr));
    // The lookup with at() throws when the key is absent, so this checks both that batch 2 is
    // listed and that its value is empty.
    EXPECT_EQ(Listing().at("/ParticleBatch" + kEditDot + "2"), "");
    // One write on the system reaches the batch and, through it, its render and emitter.
    EXPECT_TRUE(ps.EditValue("", "Active", nullptr, "0"));
    EXPECT_FALSE(batch->IsActive());
    EXPECT_FALSE(render->IsActive());
    EXPECT_FALSE(emitter->IsActive());

    // Changing class: unknown types and a foreign particle kind change nothing.
    const int before = emitter->GetParticles().Count();
    Set(kEditEmitter + "/Particle" + kEditDot + "1", "ChangeClass", "PARTICLE_STATIC");
    Set(kEditEmitter, "New_ParticleMotion", "PARTICLE_MOTION_NOSUCH");
    Set(kEditBatch + "/ParticleEmitter" + kEditDot + "1", "ChangeClass", "PARTICLE_EMITTER_NOSUCH");
    EXPECT_EQ(emitter->GetParticles().Count(), before);
    EXPECT_EQ(emitter->GetMotionCount(), 1);
    EXPECT_EQ(batch->GetEmitterCount(), 2);

    // New children and deletions.
    Set(kEditEmitter, "New_ParticleMotion", "PARTICLE_MOTION_VECTOR");
    EXPECT_EQ(emitter->GetMotionCount(), 2);
    Set(kEditEmitter + "/Particle" + kEditDot + "2", "Del", nullptr);
    EXPECT_EQ(emitter->GetParticles().Count(), before - 1);
    // Deleting the seed still leaves the emitter with one, whereas the distribution deleted next
    // is really gone and reads as null.
    Set(kEditEmitter + "/ParticleSeed" + kEditDot + "0", "Del", nullptr);
    EXPECT_NE(emitter->GetSeedParticle(), nullptr);
    Set(kEditEmitter + "/ParticleDistribution" + kEditDot + "0", "Del", nullptr);
    EXPECT_EQ(emitter->GetDistribution(), nullptr);
    // A dummy nobody carries: logged, the placement unchanged.
    Set("/ParticleInstance" + kEditDot + "1", "MatrixTranslation", "(1,2,3)");
    Set("/ParticleInstance" + kEditDot + "1", "MatrixFromDummy", "DM_Nowhere");
    EXPECT_NE(log.find("PS: Missing MatrixFromDummy (DM_Nowhere)\n"), std::string::npos) << log;
    EXPECT_EQ(Read("/ParticleInstance" + kEditDot + "1", "MatrixTranslation"), "(1.000000,2.000000,3.000000)");
    Set("/ParticleInstance" + kEditDot + "1", "Del", nullptr);
    EXPECT_EQ(system->instances.Count(), 0);
}

} // namespace
