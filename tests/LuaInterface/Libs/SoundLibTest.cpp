// The Sound library from Lua on the no-sound output: plays with their
// letters and defaults, named positional sounds and their members, the loop
// and interval set-ups (a taken name changes nothing), results as nil or
// numbers, voices without a stream and combat music's lists.
#include "Entities/Entity.h"
#include "Global/Gvar/Gvar.h"
#include "LibTestMachine.h"
#include "LuaInterface/Libs/SoundLib.h"
#include "PhysX/SurfaceTable.h"
#include "Sound/CombatMusic.h"
#include "Sound/PositionalSound.h"
#include "Sound/SoundSystem.h"
#include "World/World.h"
#include "World/WorldServices.h"

#include <string>
#include <vector>

namespace {

// Runs the library on a sound system that needs no audio device. The two gvars must be set before
// SoundSystemInit, which starts the system with them.
class SoundLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        LuaInstallSoundLibrary();
        m.Start();
        // FindGvar's result is cast without a check, so the class named here must match the kind
        // of variable behind the name: cIGvar for the int, cSGvar for the text.
        static_cast<cIGvar*>(FindGvar("SoundInit"))->SetValue(1);
        static_cast<cSGvar*>(FindGvar("S_SoundOutputType"))->SetValue("nosound");
        SoundSystemInit();
    }
    void TearDown() override {
        SoundLevelReset();
        SoundSystemShutdown();
        // The variable outlives the fixture, so 'nosound' is taken out again for later tests.
        static_cast<cSGvar*>(FindGvar("S_SoundOutputType"))->SetValue("");
        m.Stop();
    }
    // Asks the sound system anew at each use, so after a script call it shows the newest play.
    const sSoundParams& Last() const { return GetSoundSys()->GetLastPlayParams(); }
    LibTestMachine m;
};

TEST_F(SoundLibTest, PlaysTakeTheirDefaults) {
    ASSERT_EQ(m.Run("Sound.Play('x')"), "");
    EXPECT_STREQ(GetSoundSys()->GetLastPlayKey(), "x");
    // A plain play has spatial 0; the PlaySound calls below, which take a position, have 1.
    EXPECT_EQ(Last().spatial, 0.0f);
    EXPECT_FALSE(Last().loop);
    EXPECT_EQ(Last().volume, 1.0f);
    EXPECT_EQ(Last().pan, 0.0f);
    ASSERT_EQ(m.Run("Sound.Play('x', 0.5, 0, true)"), "");
    EXPECT_TRUE(Last().loop);
    EXPECT_EQ(Last().volume, 0.5f);
    ASSERT_EQ(m.Run("Sound.PlaySound(V3D(1, 2, 3), 'y', 0.7)"), "");
    EXPECT_EQ(Last().spatial, 1.0f);
    EXPECT_EQ(Last().position, V3D(1, 2, 3));
    EXPECT_FLOAT_EQ(Last().volume, 0.7f);
    // With the distances left out both stay 0, and doppler falls back to 1.
    EXPECT_EQ(Last().attenIni, 0.0f);
    EXPECT_EQ(Last().attenEnd, 0.0f);
    EXPECT_EQ(Last().doppler, 1.0f);
    // The optional arguments after the volume are the start and end of the attenuation, then
    // doppler.
    ASSERT_EQ(m.Run("Sound.PlaySound(V3D(1, 2, 3), 'y', 0.7, 10, 20, 0.5)"), "");
    EXPECT_EQ(Last().attenIni, 10.0f);
    EXPECT_EQ(Last().attenEnd, 20.0f);
    EXPECT_EQ(Last().doppler, 0.5f);
    // Wrong letters are script errors.
    for (const char* bad : {"Sound.Play()", "Sound.StopAllSounds(1)", "Sound.PlaySound('x', 'y', 1)",
                            "Sound.SetPSLoop('a', 1, 'Wind')", "Sound.GetPS('a')"})
        EXPECT_NE(m.Run(bad), "") << bad;
    // With no stream to measure, the second argument comes back as the answer.
    EXPECT_EQ(m.Eval("Sound.VoiceRemain(3, 7)"), "7");
}

TEST_F(SoundLibTest, PositionalSoundsByNameAnswerNilOrNumbers) {
    EXPECT_EQ(m.Eval("Sound.CreatePS('Wind') ~= nil"), "true");
    // Names are unique: a second CreatePS gives nil rather than the sound already there.
    EXPECT_EQ(m.Eval("Sound.CreatePS('Wind')"), "nil");
    EXPECT_EQ(m.Eval("Sound.ObtainPS('Nobody')"), "nil");
    EXPECT_EQ(m.Eval("Sound.CreatePS('Drip') ~= nil"), "true");
    // New sounds go to the front, so 'Drip', made after 'Wind', is the one named.
    EXPECT_EQ(m.Eval("Sound.GetPS()"), "Drip"); // the front of the list
    // The rows run in order on the two sounds made above. SetPS answers 1 when it wrote, 0 for an
    // unknown member and nothing for an unknown sound. An int member drops the fraction, 2.7 to 2,
    // and the second DeletePS gives 0 because the first removed 'Wind'.
    struct Case {
        const char* expr;
        const char* result;
    } cases[] = {
        {"Sound.SetPS('Wind', 'Volume', 0.5)", "1"},
        {"Sound.GetPS('Wind', 'Volume')", "0.5"},
        {"Sound.SetPS('Wind', 'NumberOfSounds', 2.7)", "1"},
        {"Sound.GetPS('Wind', 'NumberOfSounds')", "2"},
        {"Sound.SetPS('Wind', 'Sound', 'Gust')", "1"},
        {"Sound.GetPS('Wind', 'Sound')", "Gust"},
        {"Sound.GetPS('Wind', 'Loop')", "1"},
        {"Sound.SetPS('Wind', 'Bogus', 1)", "0"},
        {"Sound.GetPS('Wind', 'Bogus')", ""},  // nothing
        {"Sound.SetPS('Nobody', 'Volume', 1)", ""}, // nothing, not 0
        {"Sound.GetPS('Nobody', 'Volume')", ""},
        {"Sound.UsePS(0)", "1"},
        {"Sound.DeletePS('Wind')", "1"},
        {"Sound.DeletePS('Wind')", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m.Eval(c.expr), c.result) << c.expr;
    // The UsePS(0) row switched positional sounds off as a whole, not one by one.
    EXPECT_FALSE(PositionalSoundsEnabled());
}

TEST_F(SoundLibTest, LoopAndIntervalSetUpsFillTheSoundAndATakenNameChangesNothing) {
    ASSERT_EQ(m.Run("Sound.SetPSLoop('Gate', V3D(1, 2, 3), 'Wind', 0.6, 2, 300, 900, 0.5)"), "");
    cPositionalSound* gate = FindPositionalSound("Gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->Loop);
    EXPECT_EQ(gate->Pos, V3D(1, 2, 3));
    EXPECT_STREQ(gate->GetEmitter(0).GetName(), "Wind");
    EXPECT_FLOAT_EQ(gate->Volume, 0.6f);
    EXPECT_EQ(gate->Pitch, 2.0f);
    // The distances and doppler must reach all emitters, while the sound name is checked on the
    // first.
    for (int i = 0; i < cPositionalSound::EMITTERS; ++i) {
        EXPECT_EQ(gate->GetEmitter(i).params.attenIni, 300.0f);
        EXPECT_EQ(gate->GetEmitter(i).params.attenEnd, 900.0f);
        EXPECT_EQ(gate->GetEmitter(i).params.doppler, 0.5f);
    }
    // The two numbers are the shortest and longest interval; volume and doppler are left out and
    // take 1.
    ASSERT_EQ(m.Run("Sound.SetPSInterval('Drip', V3D(0, 0, 0), 'Drop', 2, 4)"), "");
    cPositionalSound* drip = FindPositionalSound("Drip");
    ASSERT_NE(drip, nullptr);
    EXPECT_FALSE(drip->Loop);
    EXPECT_EQ(drip->MinInterval, 2.0f);
    EXPECT_EQ(drip->MaxInterval, 4.0f);
    EXPECT_EQ(drip->Volume, 1.0f); // p1's default
    EXPECT_EQ(drip->GetEmitter(0).params.doppler, 1.0f);

    // 'Gate' is taken, so the call logs a line and returns without a script error.
    ASSERT_EQ(m.Run("Sound.SetPSInterval('Gate', V3D(9, 9, 9), 'Drop', 5, 6)"), "");
    EXPECT_TRUE(m.Logged("Sound.SetPSInterval: a positional sound named 'Gate' exists already"));
    // Loop, position and emitter still hold the values of SetPSLoop, which shows that the name is
    // checked before anything is written.
    EXPECT_TRUE(gate->Loop);
    EXPECT_EQ(gate->Pos, V3D(1, 2, 3));
    EXPECT_STREQ(gate->GetEmitter(0).GetName(), "Wind");
}

TEST_F(SoundLibTest, CombatMusicListsSplitAtCommas) {
    // Fills both lists first, so the checks below also show that a later call replaces the names
    // instead of adding to them.
    ASSERT_EQ(m.Run("Sound.CombatMusicSongsLists('Old', 'Older')"), "");
    // The lists keep the music folder before each name.
    auto names = [](const std::vector<std::string>& list) {
        std::string out;
        // Keeps what follows the last slash. Without a slash rfind gives npos, and npos + 1 wraps
        // to 0, so the whole name stays.
        for (const std::string& path : list)
            out += (out.empty() ? "" : ",") + path.substr(path.rfind('/') + 1);
        return out;
    };
    ASSERT_EQ(m.Run("Sound.CombatMusicSongsLists('a,b', '')"), "");
    EXPECT_EQ(names(GetCombatMusicState().relax), "a,b");
    EXPECT_TRUE(GetCombatMusicState().action.empty());
    // Empty pieces are dropped: ',x,,y,' splits into five pieces, of which x and y remain.
    ASSERT_EQ(m.Run("Sound.CombatMusicSongsLists(',x,,y,', 'z')"), "");
    EXPECT_EQ(names(GetCombatMusicState().relax), "x,y");
    EXPECT_EQ(names(GetCombatMusicState().action), "z");
    ASSERT_EQ(m.Run("Sound.CombatMusicSetActive(1) Sound.CombatMusicTimeFade(2.5)"), "");
    EXPECT_TRUE(CombatMusicIsActive());
    EXPECT_EQ(CombatMusicGetTimeFade(), 2.5f);
    ASSERT_EQ(m.Run("Sound.CombatMusicSetActive(0)"), "");
}

// The hit sounds take a kind numbered 1..4 from the script: any other
// number, the integer limits among them, is refused with a line and plays
// nothing; the kinds in range play the surface's sound of that kind.
TEST_F(SoundLibTest, HitSoundKindsOutsideTheTableAreRefused) {
    // The world is set before the surface table is made and before the entity that
    // PlayHitEntitySound needs.
    cWorld* world = new cWorld;
    SetWorld(world);
    CreateSurfaceTable();
    sWorldServices& services = WorldServices();
    // The services are shared by the process, so the installed function is kept and put back at
    // the end.
    auto* const installed = services.surfaceHitSound;
    services.surfaceHitSound = &GetSurfaceHitSound;
    // The table counts from 0 and scripts from 1, so items[0] gets "Hit1_". With nsnd at 1 there
    // is a single variant, which makes the play key predictable.
    for (int kind = 0; kind < SURFACE_HIT_COUNT; ++kind) {
        cSurfaceHitData& hit = GetSurfaceData(3)->weaponHits.items[kind];
        hit.file = ("Hit" + std::to_string(kind + 1) + "_").c_str();
        hit.nsnd = 1;
    }
    world->CreateEntity("Barrel", 0, 0, 0, EntityType::WithLife);
    // The numbers are text because they are pasted into Lua code, and some, such as -2147483649
    // and 1e300, fit no int.
    struct Case {
        const char* n;
        bool plays;
    } cases[] = {{"-2147483648", false}, {"-2147483649", false}, {"-1", false}, {"0", false}, {"1", true},
                 {"4", true},            {"5", false},           {"2147483647", false}, {"1e300", false}};
    for (const Case& c : cases) {
        for (const char* call : {"Sound.PlayHitSurfaceSound(%s, 3, V3D(1, 2, 3))", "Sound.PlayHitInfoSound(%s)",
                                 "Sound.PlayHitEntitySound(Game.GetEntity('Barrel'), %s)"}) {
            char code[128];
            std::snprintf(code, sizeof(code), call, c.n);
            // Log and play count are taken afresh for each call, so an earlier refusal cannot pass
            // for this one.
            LibTestMachine::Log().clear();
            const int before = GetSoundSys()->GetPlayRequests();
            ASSERT_EQ(m.Run(code), "") << code;
            // A refusal is a log line and not a script error: Run still gives "". The line must
            // appear exactly when the kind is out of range.
            EXPECT_EQ(m.Logged("hit kind "), !c.plays) << code << LibTestMachine::Log();
            if (!c.plays) {
                EXPECT_EQ(GetSoundSys()->GetPlayRequests(), before) << code;
            }
        }
        if (c.plays) {
            ASSERT_EQ(m.Run(std::string("Sound.PlayHitSurfaceSound(") + c.n + ", 3, V3D(1, 2, 3))"), "");
            // File, kind and variant join into the key: kind 4 gives "Hit4_1".
            EXPECT_EQ(std::string(GetSoundSys()->GetLastPlayKey()), std::string("Hit") + c.n + "_1");
        }
    }
    LibTestMachine::Log().clear();
    ASSERT_EQ(m.Run("Sound.PlayHitInfoSound(5)"), "");
    EXPECT_TRUE(m.Logged("ERROR : Sound.PlayHitInfoSound: hit kind 5 out of range (1..4)\n"));
    services.surfaceHitSound = installed;
    DestroySurfaceTable();
    delete world;
    SetWorld(nullptr);
}

} // namespace
