// Positional sounds and sound parameter interfaces on the no-sound output:
// names and renaming, the loop and interval updates, switching the free
// sounds off, attaching, the level reset, the debug view; the interfaces'
// parameter names, one-shots, the world's loop stop and the count guard.
#include "Engine3d/Render/DebugDraw.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FilePak/StdFile.h"
#include "GvarTableCheck.h"
#include "Main/Debug/DebugOutput.h"
#include "Sound/PositionalSound.h"
#include "Sound/SndInterface.h"
#include "Sound/SoundFMod.h"
#include "Sound/tools/SoundWriter.h"
#include "platform/TempUserHome.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Text from every debug channel is joined here in order of arrival, so a test can search for a
// message without knowing its channel.
std::string g_positionalLog;
void PositionalSink(DebugChannel, const char* text, void*) {
    g_positionalLog += text;
}

class PosSound : public ::testing::Test {
protected:
    // The order counts. The disk path cache and the packs are dropped after the data root moves,
    // so that nothing found under an earlier root is used. The wave files exist before LoadSound
    // asks for them, and the output type is set before SoundSystemInit starts the system.
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(::getcwd(cwd, sizeof(cwd)), nullptr);
        m_cwd = cwd;
        const std::string game = home.Root() + "/game";
        fs::create_directories(game + "/Sounds");
        ASSERT_EQ(::chdir(game.c_str()), 0);
        SetDataRoot((game + "/").c_str());
        FlushDiskPathCache();
        UnmountPacks();
        LoadPackFile("NoData", nullptr);
        for (const char* name : {"Sounds/Wind.wav", "Sounds/Drip.wav", "Sounds/Drop.wav", "Sounds/Plop.wav"})
            WriteWavFile(name, SineTone(22050, 0.2, 300, 0.5), 22050, 1);
        static_cast<cIGvar*>(FindGvar("SoundInit"))->SetValue(1);
        static_cast<cSGvar*>(FindGvar("S_SoundOutputType"))->SetValue("nosound");
        SoundSystemInit();
        // Loading takes the path, but emitters later name the sample by its key, the file name
        // without folder and extension: "Sounds/Wind.wav" becomes "Wind".
        for (const char* name : {"Sounds/Wind.wav", "Sounds/Drip.wav", "Sounds/Drop.wav", "Sounds/Plop.wav"})
            GetSoundSys()->LoadSound(name);
        // With the listener at the origin, the length of a sound's position is its distance.
        GetSoundSys()->SetListener(0, V3D(), V3D(), V3D());
        // The log is emptied and the sink installed after startup, so the log holds only what the
        // test body causes.
        g_positionalLog.clear();
        SetDebugSink(PositionalSink, nullptr);
    }
    void TearDown() override {
        // The reset runs while the sound system is still up. It also switches the updates back on,
        // so a test that switched them off does not affect the next one.
        SoundLevelReset();
        SoundSystemShutdown();
        SetDebugSink(nullptr, nullptr);
        static_cast<cSGvar*>(FindGvar("S_SoundOutputType"))->SetValue("");
        SetDataRoot("");
        // The fixture's home is a member and is destroyed after TearDown, so the process has to
        // leave that directory here, while it still exists.
        ASSERT_EQ(::chdir(m_cwd.c_str()), 0);
    }
    // A sound heard everywhere near the listener.
    cPositionalSound* Make(const char* name, const char* key, bool loop) {
        // The name must be free: a taken one gives null, and the next line uses the result at
        // once.
        cPositionalSound* s = CreatePositionalSound(name);
        s->GetEmitter(0).SetSound(key);
        double far = 100000.0;
        // AccessAny takes one pointer for each kind of value and the caller fills in the one that
        // fits: the first for text, the second for a double. The flag is true to write and false
        // to read.
        s->AccessAny("AttenIni", true, nullptr, &far, nullptr);
        s->AccessAny("AttenEnd", true, nullptr, &far, nullptr);
        s->Volume = 1.0f;
        s->Loop = loop;
        return s;
    }
    // This is a running total, so tests compare it before and after an action and expect no
    // absolute value.
    int Plays() const { return GetSoundSys()->GetPlayRequests(); }

    TempUserHome home;
    std::string m_cwd;
};

TEST_F(PosSound, NamesAreUniqueAndARenameToATakenNameCountsOn) {
    cPositionalSound* a = CreatePositionalSound("Wind");
    ASSERT_NE(a, nullptr);
    // The volume is changed from its default so that the later check can tell whether the refused
    // second "Wind" left the first object as it was.
    a->Volume = 0.3f;
    EXPECT_EQ(CreatePositionalSound("Wind"), nullptr);
    EXPECT_EQ(FindPositionalSound("Wind"), a);
    EXPECT_EQ(a->Volume, 0.3f);
    EXPECT_EQ(FindPositionalSound("wind"), nullptr); // case-sensitive

    cPositionalSound* b = CreatePositionalSound("Drip");
    EXPECT_EQ(GetFirstPositionalSound(), b); // newest first
    const char* next = nullptr;
    // The list is walked by name: "Next" gives the name of the next older sound, here the one
    // created before "Drip".
    ASSERT_EQ(b->AccessAny("Next", false, &next, nullptr, nullptr), 1);
    EXPECT_STREQ(next, "Wind");

    // Each try raises the counter, which never resets: two renames give two numbers in a row.
    EXPECT_FALSE(b->Rename("Wind"));
    // False means only that the wanted name was not given. The sound is renamed all the same, to
    // "Wind" and a number, so its new name has to be read back.
    const std::string first = b->GetName();
    ASSERT_EQ(first.rfind("Wind", 0), 0u);
    // Skips the four letters of "Wind". If the name were "Wind7", n would be 7 and the next
    // refused rename would have to give "Wind8".
    const int n = std::stoi(first.substr(4));
    cPositionalSound* c = CreatePositionalSound("Drop");
    EXPECT_FALSE(c->Rename("Wind"));
    EXPECT_EQ(std::string(c->GetName()), "Wind" + std::to_string(n + 1));
    // A rename moves the entry in the name table: the new name finds the sound and the old one no
    // longer does.
    EXPECT_EQ(FindPositionalSound(first.c_str()), b);
    EXPECT_EQ(FindPositionalSound("Drip"), nullptr);
    // A free name is taken as it is; an empty one is logged and still used.
    EXPECT_TRUE(c->Rename("Plop"));
    EXPECT_EQ(FindPositionalSound("Plop"), c);
    EXPECT_TRUE(c->Rename(""));
    EXPECT_NE(g_positionalLog.find("ERROR: '' invalid size name.\n"), std::string::npos);
    EXPECT_EQ(FindPositionalSound(""), c);
}

TEST_F(PosSound, LoopWithoutWobblePlaysAtItsBasePitch) {
    cPositionalSound* s = Make("Wind", "Wind", true);
    s->BasePitch = 2.0f;
    // Pitch is set to a value that must not show. If a loop without wobble added it to BasePitch,
    // the result would be 7 semitones and not 2.
    s->Pitch = 5.0f;
    s->VarPitch = 0.0f;
    s->Pos = V3D(10, 0, 0);
    for (int i = 0; i < 5; ++i)
        UpdatePositionalSounds(0.1f);
    const sSoundEmitter& e = s->GetEmitter(0);
    EXPECT_FLOAT_EQ(e.params.pitch, SemitonesToRatio(2.0f));
    EXPECT_TRUE(e.params.loop);
    EXPECT_EQ(e.params.position, V3D(10, 0, 0));
    EXPECT_NE(e.channel, nullptr); // the loop started itself
}

TEST_F(PosSound, IntervalsFallBetweenTheLimitsAndTheFourthEmitterStaysIdleWithThreeSounds) {
    cPositionalSound* s = Make("Drip", "Drip", false);
    s->GetEmitter(1).SetSound("Drop");
    s->GetEmitter(2).SetSound("Plop");
    s->GetEmitter(3).SetSound("Wind");
    // The limit covers emitters 0 to 2. Emitter 3 has a valid key as well, so only the limit can
    // keep it idle.
    s->NumberOfSounds = 3;
    s->Pitch = 1.0f;
    s->Pos = V3D(1, 2, 3);
    ASSERT_LE(s->GetTimer(), 3.0f);
    std::vector<float> times;
    float now = 0.0f;
    // 600 steps of 0.05 make 30 seconds. At worst a play comes every 3 seconds plus one step, 3.05
    // in all, and nine of those take 27.45 seconds, hence the nine plays asked for below.
    for (int i = 0; i < 600; ++i) {
        const int before = Plays();
        UpdatePositionalSounds(0.05f);
        now += 0.05f;
        if (Plays() > before)
            times.push_back(now);
        // Checked after each step, because a short one-shot could start and end again unseen
        // before a single check at the end.
        EXPECT_EQ(s->GetEmitter(3).channel, nullptr);
    }
    ASSERT_GE(times.size(), 9u);
    EXPECT_LE(times[0], 3.05f);
    for (size_t i = 1; i < times.size(); ++i) {
        // Plays are only noticed at the end of a step, so a measured gap can be off by one step of
        // 0.05. The remaining 0.01 covers the rounding of the summed times.
        EXPECT_GE(times[i] - times[i - 1], 2.0f - 0.06f) << i;
        EXPECT_LE(times[i] - times[i - 1], 3.0f + 0.06f) << i;
    }
    // Emitters 2 and 3 follow the sound at BasePitch + Pitch; the fourth is never updated.
    EXPECT_EQ(s->GetEmitter(2).params.position, V3D(1, 2, 3));
    // BasePitch is left at its default here, so the sum is Pitch alone, 1 semitone.
    EXPECT_FLOAT_EQ(s->GetEmitter(1).params.pitch, SemitonesToRatio(1.0f));
    EXPECT_EQ(s->GetEmitter(3).params.position, V3D());
}

TEST_F(PosSound, SwitchedOffFreeSoundsRestWhileOwnedOnesPlayOn) {
    cPositionalSound* free = Make("Wind", "Wind", true);
    cLinkNode owner;
    // The fixture only serves as a recognisable owner pointer for GetOwner. The node is a local
    // variable, and the attached sound is deleted at the end of the test while the node still
    // exists.
    owner.InitHead(this);
    cPositionalSound* owned = Make("Owned", "Drip", true);
    owned->AttachTo(&owner);
    EXPECT_EQ(FindPositionalSound("Owned"), nullptr); // attached sounds leave the name table
    EXPECT_EQ(owned->GetOwner(), this);
    UpdatePositionalSounds(0.1f);
    ASSERT_NE(free->GetEmitter(0).channel, nullptr);

    EnablePositionalSounds(false);
    // Switching off stops the channel at once, without waiting for an update.
    EXPECT_EQ(free->GetEmitter(0).channel, nullptr);
    // The sound is moved while it is off. Its emitter must stay at the origin until the updates
    // are back on, and then take over the new position with the first one.
    free->Pos = V3D(50, 0, 0);
    for (int i = 0; i < 3; ++i) {
        UpdatePositionalSounds(0.1f);
        // An attached sound is driven by its owner through Step and takes its position from the
        // argument, so the switch for the free sounds does not reach it.
        owned->Step(0.1f, V3D(7, 0, 0), V3D());
    }
    EXPECT_EQ(free->GetEmitter(0).channel, nullptr);
    EXPECT_EQ(free->GetEmitter(0).params.position, V3D()); // not following its values either
    EXPECT_NE(owned->GetEmitter(0).channel, nullptr);
    EXPECT_EQ(owned->GetEmitter(0).params.position, V3D(7, 0, 0));

    EnablePositionalSounds(true);
    UpdatePositionalSounds(0.1f);
    EXPECT_EQ(free->GetEmitter(0).params.position, V3D(50, 0, 0));
    EXPECT_TRUE(DeletePositionalSound(owned));
    EXPECT_FALSE(DeletePositionalSound(nullptr));
}

TEST_F(PosSound, LevelResetDeletesTheNamedSoundsAndSwitchesUpdatesBackOn) {
    Make("Wind", "Wind", true);
    Make("Drip", "Drip", false);
    // Switched off first, so that the last check shows the reset switching the updates on and not
    // just their default state.
    EnablePositionalSounds(false);
    SoundLevelReset();
    EXPECT_EQ(FindPositionalSound("Wind"), nullptr);
    EXPECT_EQ(FindPositionalSound("Drip"), nullptr);
    EXPECT_EQ(GetFirstPositionalSound(), nullptr);
    EXPECT_TRUE(PositionalSoundsEnabled());
}

std::vector<uint32_t> g_colours;
// The spheres' own lines (opaque); the wire sphere's centre axes carry no alpha.
void Colours(const V3D*, int, uint32_t colour) {
    // The top byte is alpha: 0xFF00FF00 is kept and 0x0000FF00 is dropped.
    if ((colour >> 24) == 0xFF)
        g_colours.push_back(colour);
}

TEST_F(PosSound, DebugSpheresShadeByLoudnessAndTheNamedSoundIsDrawnAlone) {
    cPositionalSound* quiet = Make("Quiet", "Wind", true);
    quiet->Volume = 0.0f;
    double ini = 100.0, end = 2.0;
    quiet->AccessAny("AttenIni", true, nullptr, &ini, nullptr);
    quiet->AccessAny("AttenEnd", true, nullptr, &end, nullptr);
    cPositionalSound* loud = Make("Loud", "Wind", true);
    // The output volume is worked out by the update, so one has to run before it is read here and
    // in the drawing.
    UpdatePositionalSounds(0.1f);
    ASSERT_GT(loud->GetEmitter(0).params.outVolume, 0.99f);
    SetDebugPrimitiveSink(Colours);
    g_colours.clear();
    DebugPosSoundShow() = "Quiet";
    DrawPositionalSoundsDebug();
    // Silent: green; AttenEnd 2 is below 3, so one sphere only.
    ASSERT_FALSE(g_colours.empty());
    for (uint32_t c : g_colours)
        EXPECT_EQ(c & 0xFFFFFFu, 0x00FF00u);
    g_colours.clear();
    DebugPosSoundShow() = "Loud";
    DrawPositionalSoundsDebug();
    // Loud: toward magenta, then the outer sphere at half.
    const uint32_t a = uint32_t(loud->GetEmitter(0).params.outVolume * 255.0f);
    ASSERT_FALSE(g_colours.empty());
    EXPECT_EQ(g_colours.front() & 0xFFFFFFu, (a << 16) | ((255 - a) << 8) | a);
    EXPECT_EQ(g_colours.back() & 0xFFFFFFu, ((a / 2) << 16) | (((255 - a) / 2) << 8) | (a / 2));
    // A name that finds nothing draws every free sound.
    g_colours.clear();
    DebugPosSoundShow() = "Nobody";
    DrawPositionalSoundsDebug();
    size_t green = 0;
    for (uint32_t c : g_colours)
        green += (c & 0xFFFFFFu) == 0x00FF00u;
    // Some green lines and some of another colour together prove that both sounds were drawn.
    EXPECT_GT(green, 0u);
    EXPECT_GT(g_colours.size(), green);
    // The chosen name and the sink are global and would carry over into later tests.
    DebugPosSoundShow() = "";
    SetDebugPrimitiveSink(nullptr);
}

// Sound parameter interfaces.

struct sMotion {
    V3D position{100, 0, 0};
};
// The interface hands back the owner pointer it was built with, which must therefore point to an
// sMotion. The position is read at the time of the call, so moving the owner shows at the next
// update.
void Motion(void* owner, V3D* position, V3D* velocity) {
    *position = static_cast<sMotion*>(owner)->position;
    *velocity = V3D();
}

TEST_F(PosSound, InterfaceParameterNamesAddressItemsByCodeAndNumber) {
    sMotion owner;
    cSndInterface sdd(&owner, 1, Motion);
    sdd.SetFourCC("sdd");
    cSndInterface snd(&owner, 2, Motion);
    const char* text = "Drip";
    // The slot is filled first because numbers can only be reached on a filled item: the table
    // below expects "sdd00_vol" to work and "snd00_vol", on an empty slot, to be refused. The name
    // itself can be read from an empty slot.
    ASSERT_TRUE(sdd.AccessString("sdd00_name", &text, true));
    int count = 0;
    EXPECT_TRUE(sdd.AccessInt("sdd_n", &count, false));
    EXPECT_EQ(count, 1);
    const char* none = nullptr;
    EXPECT_TRUE(snd.AccessString("snd00_name", &none, false));
    EXPECT_STREQ(none, "");
    struct Case {
        cSndInterface* s;
        const char* name;
        bool number, handled;
    } cases[] = {
        {&sdd, "sdd00_vol", true, true},     {&sdd, "sdd01_vol", true, false},   {&sdd, "sdd00_vol4", true, true},
        {&sdd, "sdd00_vol5", true, false},   {&sdd, "sdd00_time2", true, true},  {&sdd, "sdd00_pitch0", true, true},
        {&sdd, "sdd00_ini", true, true},     {&sdd, "sdd00_dopp", true, true},   {&sdd, "sdd00_volx", true, false},
        {&sdd, "snd00_vol", true, false},    {&sdd, "sdd0_vol", true, false},    {&sdd, "sdd00_int4", false, true},
        {&sdd, "sdd00_int7", false, false},  {&sdd, "sdd00_loop", false, true},  {&snd, "snd00_vol", true, false},
        {&snd, "snd01_int0", false, false},  {&snd, "snd_n", false, true},       {&sdd, "sdd00_vol", false, false},
    };
    // A name is handled only if the code, two digits for the item, the field and its index all fit
    // and the accessor has the field's type. "sdd00_vol4" passes, "sdd00_vol5" is past the last
    // index, "sdd0_vol" lacks a digit, and "sdd00_vol" fails through AccessInt because it is no
    // integer.
    for (const Case& c : cases) {
        double d = 0;
        int i = 0;
        const bool handled = c.number ? c.s->AccessFloat(c.name, &d, false) : c.s->AccessInt(c.name, &i, false);
        EXPECT_EQ(handled, c.handled) << c.name;
    }
    // Values are stored per item and field.
    double v = 0.25;
    ASSERT_TRUE(sdd.AccessFloat("sdd00_time3", &v, true));
    // Cleared so that the read has to bring the value back. 0.25 is exact in a float, so the trip
    // through the stored float loses nothing.
    v = 0;
    sdd.AccessFloat("sdd00_time3", &v, false);
    EXPECT_EQ(v, 0.25);
    EXPECT_EQ(sdd.SoundTableAt(0)->times[3], 0.25f);
    EXPECT_EQ(sdd.SoundTableAt(1), nullptr);
    // An empty name empties the slot.
    const char* empty = "";
    EXPECT_TRUE(sdd.AccessString("sdd00_name", &empty, true));
    EXPECT_EQ(sdd.SoundTableAt(0), nullptr);
    // Two-digit item numbers: a count outside 0..100 is refused and changes nothing.
    for (int bad : {-1, 101}) {
        EXPECT_FALSE(snd.AccessInt("snd_n", &bad, true)) << bad;
        EXPECT_EQ(snd.GetCount(), 2);
    }
}

TEST_F(PosSound, AOneShotStartsOnceByItsVolumeAndLoopsRestartAfterTheWorldsStop) {
    sMotion owner;
    cSndInterface snd(&owner, 2, Motion);
    const char* drip = "Drip";
    const char* wind = "Wind";
    snd.AccessString("snd00_name", &drip, true);
    snd.AccessString("snd01_name", &wind, true);
    for (int i = 0; i < 2; ++i) {
        double far = 100000.0;
        snd.AccessFloat(i ? "snd01_ini" : "snd00_ini", &far, true);
        snd.AccessFloat(i ? "snd01_end" : "snd00_end", &far, true);
    }
    int before = Plays();
    double half = 0.5;
    // Raising the volume from zero starts the one-shot at once, before any update, and the
    // position is fetched from the owner at that moment.
    snd.AccessFloat("snd00_vol", &half, true);
    EXPECT_EQ(Plays(), before + 1);
    EXPECT_EQ(snd.SoundTableAt(0)->emitter.params.position, V3D(100, 0, 0));
    double more = 0.8;
    snd.AccessFloat("snd00_vol", &more, true);
    EXPECT_EQ(Plays(), before + 1); // playing: only the volume changes, at the next update
    owner.position = V3D(200, 0, 0);
    snd.Update(0.1f);
    EXPECT_EQ(snd.SoundTableAt(0)->emitter.params.volume, 0.8f);
    EXPECT_EQ(snd.SoundTableAt(0)->emitter.params.position, V3D(200, 0, 0));
    EXPECT_FLOAT_EQ(snd.SoundTableAt(0)->time, 0.1f);

    int on = 1;
    // The loop flag is set while the volume is still zero, so the item is already a loop when it
    // becomes audible.
    snd.AccessInt("snd01_loop", &on, true);
    double full = 1.0;
    snd.AccessFloat("snd01_vol", &full, true);
    snd.Update(0.1f);
    cSndInterface::Item* loop = snd.SoundTableAt(1);
    ASSERT_NE(loop->emitter.channel, nullptr);
    // The stop takes away the channel but keeps the item's volume and loop flag, and from these
    // the next update starts it again. Setting the volume to zero, as below, stops the loop for
    // good.
    StopAllSoundInterfaces();
    EXPECT_EQ(loop->emitter.channel, nullptr);
    EXPECT_EQ(loop->vol, 1.0f);
    snd.Update(0.1f); // the owner's next step
    EXPECT_NE(loop->emitter.channel, nullptr);
    double zero = 0.0;
    snd.AccessFloat("snd01_vol", &zero, true);
    EXPECT_EQ(loop->emitter.channel, nullptr);
}

// Objects skip the update of an interface without items, so the count of
// filled slots must follow every way a slot is filled or emptied.
TEST_F(PosSound, AnInterfaceHasItemsExactlyWhileASlotIsFilled) {
    sMotion owner;
    cSndInterface snd(&owner, 2, Motion);
    // The steps build on each other. After both slots are filled, "refill 0" must leave the count
    // at 2: a count of 3 would still say true once both are emptied. "empty again" must stay at 0:
    // at -1, the following fill would only reach 0 and say false.
    struct Step {
        const char* what;
        int slot; // -1: set the count to `count`
        const char* key;
        int count;
        bool has;
    } steps[] = {
        {"new", -1, nullptr, 0, false},     {"fill 0", 0, "Drip", 0, true},   {"fill 1", 1, "Wind", 0, true},
        {"refill 0", 0, "Wind", 0, true},   {"empty 0", 0, "", 0, true},      {"empty 1", 1, nullptr, 0, false},
        {"empty again", 1, "", 0, false},   {"fill 1", 1, "Drip", 0, true},   {"same count", -1, nullptr, 2, true},
        {"new count", -1, nullptr, 3, false}, {"fill 2", 2, "Drip", 0, true}, {"bad slot", 5, "Drip", 0, true},
    };
    // The "new" row matches neither branch and checks the untouched interface. Setting the same
    // count keeps the items, a different one empties them all, and slot 2 exists only after the
    // count has become 3.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.slot < 0 && s.count > 0)
            ASSERT_TRUE(snd.SetCount(s.count));
        else if (s.slot >= 0)
            snd.ReplaceItem(s.slot, s.key);
        EXPECT_EQ(snd.HasItems(), s.has);
    }
}

} // namespace
