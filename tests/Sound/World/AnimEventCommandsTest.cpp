// The animation event commands fired the way frame events fire them (a "!"
// handle with the entity name, the text and the frame) on a small world: the
// sound events' texts, alternatives and conditions, the foot step's probe and
// surface entry, and the action-control commands on a walking character.
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FilePak/StdFile.h"
#include "Fx/Engine/EffectSystem.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "PhysX/SurfaceTable.h"
#include "Sound/SoundFMod.h"
#include "Sound/World/AnimEventCommands.h"
#include "Sound/World/AnimEventText.h"
#include "Sound/tools/SoundWriter.h"
#include "World/WorldTestUtil.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "platform/TempUserHome.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// The HUD's power counters, which this program does not link.
int g_dark = 0, g_light = 0;
// These bind the variables' names to the two counters above, so a test changes what the commands
// read by simply assigning to the integers.
cIGvar g_darkGvar("ScorerDarkPowerUse", &g_dark, 0, "Dark power boxes in use");
cIGvar g_lightGvar("ScorerLightPowerUse", &g_light, 0, "Light power boxes in use");

// The physics segment test: a floor at height 0 under x 0..1000 with surface 3.
std::vector<std::pair<V3D, V3D>> g_segments;
bool Floor(const V3D& a, const V3D& b, V3D* point, sPhysicsLineHit* hit, bool, unsigned) {
    // Recorded whether it hits or not, so a test can check where a probe was aimed even when it
    // found nothing.
    g_segments.push_back({a, b});
    // A hit needs a segment that starts at or above the floor and ends at or below it. Only the
    // start's x is compared with the floor's extent. The last test rules out a level segment lying
    // in the floor, which would divide zero by zero below.
    if (a.x >= 0 && a.x <= 1000 && a.y >= 0 && b.y <= 0 && a.y != b.y) {
        // The share of the way down at which height 0 is reached: from 128 to -128 it is 128/256 =
        // 0.5, the middle of the segment.
        const float t = a.y / (a.y - b.y);
        *point = V3D(a.x + (b.x - a.x) * t, 0, a.z + (b.z - a.z) * t);
        // The caller may pass no hit record. The returned point and result stay the same either
        // way.
        if (hit)
            hit->material = 3;
        return true;
    }
    *point = b;
    // On a miss the point is the far end of the segment, so it is always filled in.
    return false;
}

class AnimEvents : public WorldTest {
protected:
    void SetUp() override {
        // The base sets up the world first. Further down, the action class must exist before the
        // character is given it, and the surface table before its entries are filled in.
        WorldTest::SetUp();
        InstallWalkCharClass();
        RegisterAnimEventCommands();
        CreateSurfaceTable();
        SetWorldLine3DPhysicsTestHook(&Floor);
        g_segments.clear();
        g_dark = g_light = 0;
        static_cast<cIGvar*>(FindGvar("SoundInit"))->SetValue(1);
        static_cast<cSGvar*>(FindGvar("S_SoundOutputType"))->SetValue("nosound");
        SoundSystemInit();
        cls = RegisterActClass("Stepper");
        cls->FootStepType = 2;
        for (const char* name : {"Relax", "Walk", "Run", "Fall"})
            cls->CreateAction(name)->IgnoreFloor = 1;
        cls->DefAction = cls->FindAction("Relax");
        w = static_cast<cWalkCharEntity*>(world->CreateEntity("K", 100, 128, 50, EntityType::WalkChar));
        w->SetActClass("Stepper");
        tSurfaceData* floor = GetSurfaceData(3);
        cSurfaceHitData& step = floor->stepHits.items[1];
        step.file = "StepStone";
        // Equal lower and upper limits leave nothing to chance, so the foot step test can expect
        // exact volumes and pitches.
        step.minvol = step.maxvol = 0.5f;
        step.minpitch = step.maxpitch = 12.0f;
        floor->footStep = "Dust";
        // Surface 0 gets a name of its own, so a step that found no floor can be told from one on
        // surface 3.
        GetSurfaceData(0)->stepHits.items[1].file = "StepNone";
    }
    void TearDown() override {
        SoundSystemShutdown();
        static_cast<cSGvar*>(FindGvar("S_SoundOutputType"))->SetValue("");
        SetWorldLine3DPhysicsTestHook(nullptr);
        DestroySurfaceTable();
        WorldTest::TearDown();
        // The action classes go last, after the world with the character that was given one.
        UnregisterActClasses();
    }
    // Fires the command like a frame event; gives whether it asked the sound system for a play.
    bool Fire(const char* command, const char* text, const char* entity = "K") {
        // The counter rises with each request, whether or not a sound results. No sample is loaded
        // for these tests, so the result tells only that the command got as far as asking.
        const int before = GetSoundSys()->GetPlayRequests();
        cPy_Function f;
        EXPECT_TRUE(f.SetFunc((std::string("!") + command).c_str())) << command;
        // The arguments are pushed in the order the commands read them: entity name, event text,
        // frame. The 7 turns up again as 7.000000 in the logged errors.
        f.PushString(entity);
        f.PushString(text);
        f.PushFloat(7.0f);
        f.Call(false);
        return GetSoundSys()->GetPlayRequests() > before;
    }
    // Holds the latest request, so after an event that asked for nothing it still shows an older
    // one. Check the result of Fire before relying on it or on LastKey.
    const sSoundParams& Last() const { return GetSoundSys()->GetLastPlayParams(); }
    std::string LastKey() const { return GetSoundSys()->GetLastPlayKey(); }
    // True if any collected line contains the text. The lines are not cleared between events, so a
    // match may come from an earlier one in the same test.
    bool Logged(const std::string& text) const {
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }

    cActClass* cls = nullptr;
    cWalkCharEntity* w = nullptr;
};

TEST_F(AnimEvents, EveryCommandIsRegisteredByName) {
    ASSERT_EQ(GetAnimEventCommandCount(), 16);
    for (int i = 0; i < GetAnimEventCommandCount(); ++i)
        EXPECT_NE(FindNativeScriptFunc(GetAnimEventCommandName(i)), nullptr) << GetAnimEventCommandName(i);
}

TEST_F(AnimEvents, SoundTextsSetTheirPlaybackValues) {
    // Texts are split at colons: name, volume, pitch in semitones, then the two attenuation
    // distances for a placed sound, or pan, filter share and reverb for a 2D one.
    // "Bell:0.4:12:-0.5:0.3:0.6" gives volume 0.4, pitch 2^(12/12) = 2, pan -0.5, filter 0.3 and
    // reverb 0.6.
    struct Case {
        const char* command;
        const char* text;
        bool plays;
        float volume, pitch, spatial, attenIni, attenEnd, pan, filter, reverb;
    } cases[] = {
        {"AnmSoundEvent", "Bell:0.5", true, 0.5f, 1.0f, 1.0f, 0, 0, 0, 1, 1},
        {"AnmSoundEvent", "Bell:1:12", true, 1.0f, 2.0f, 1.0f, 0, 0, 0, 1, 1},
        // attenIni alone: AttenEnd 0, audible only where the sound is
        {"AnmSoundEvent", "Bell:1:0:300", true, 1.0f, 1.0f, 1.0f, 300, 0, 0, 1, 1},
        {"AnmSoundEvent", "Bell:1:0:300:900", true, 1.0f, 1.0f, 1.0f, 300, 900, 0, 1, 1},
        {"AnmSoundEvent", "Bell:x:y", true, 0.0f, 1.0f, 1.0f, 0, 0, 0, 1, 1}, // numbers that do not read are 0
        {"AnmSoundEvent", "Bell", false, 0, 0, 0, 0, 0, 0, 0, 0},             // no ":"
        {"AnmSoundEventIf", "ALWAYS:Bell:0.3", true, 0.3f, 1.0f, 1.0f, 0, 0, 0, 1, 1},
        {"AnmSoundEventIf", "Bell", false, 0, 0, 0, 0, 0, 0, 0, 0},
        {"AnmSound2DEvent", "Bell:0.4", true, 0.4f, 1.0f, 0.0f, 0, 0, 0, 1, 1},
        {"AnmSound2DEvent", "Bell:0.4:12:-0.5:0.3:0.6", true, 0.4f, 2.0f, 0.0f, 0, 0, -0.5f, 0.3f, 0.6f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fire(c.command, c.text), c.plays) << c.command << " " << c.text;
        // Nothing was requested, so the last parameters still belong to an earlier row. The zeros
        // in such rows are only fillers.
        if (!c.plays)
            continue;
        const sSoundParams& p = Last();
        EXPECT_EQ(LastKey(), "Bell") << c.text;
        EXPECT_FLOAT_EQ(p.volume, c.volume) << c.text;
        EXPECT_NEAR(p.pitch, c.pitch, 1e-5f) << c.text;
        EXPECT_EQ(p.spatial, c.spatial) << c.text;
        EXPECT_EQ(p.attenIni, c.attenIni) << c.text;
        EXPECT_EQ(p.attenEnd, c.attenEnd) << c.text;
        EXPECT_EQ(p.pan, c.pan) << c.text;
        EXPECT_FLOAT_EQ(p.filterShare, c.filter) << c.text;
        EXPECT_FLOAT_EQ(p.reverb, c.reverb) << c.text;
        EXPECT_FALSE(p.loop);
        // Only placed sounds take the entity's position, which is where SetUp created K. A 2D
        // sound has a spatial value of 0 and its position is not compared.
        if (c.spatial > 0) {
            EXPECT_EQ(p.position, V3D(100, 128, 50)) << c.text;
        }
    }
    EXPECT_FALSE(Fire("AnmSoundEvent", "Bell:1", "Nobody"));
    EXPECT_TRUE(Logged("ERROR!:AnmSoundEvent('Nobody','Bell:1',7.000000):\n\tEntity Not found!\n"));
}

TEST_F(AnimEvents, AlternativesAreChosenAndTheNoRepeatEventNeverRepeats) {
    std::set<std::string> seen;
    // The choice is random, so the test draws often enough that leaving one name out 60 times
    // running is practically impossible.
    for (int i = 0; i < 60; ++i) {
        ASSERT_TRUE(Fire("AnmSoundEvent", "Ping|Pong:1"));
        seen.insert(LastKey());
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Ping", "Pong"}));
    // Starts empty so that the first draw passes. With only two names, never repeating means that
    // they strictly take turns.
    std::string previous;
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(Fire("AnmSoundEventNoRepeat", "Ping|Pong:1"));
        EXPECT_NE(LastKey(), previous) << i;
        previous = LastKey();
    }
    // The last alternative keeps the rest of the text past 32 of them.
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += std::string(i ? "|" : "") + "S" + std::to_string(i);
    EXPECT_EQ(AnmCountAlternatives(many.c_str()), 32);
    char last[512];
    AnmAlternativeAt(many.c_str(), 31, last, sizeof(last));
    // Searching backward from position 0 can match only at the start, so this asks whether the
    // text begins with "S31|S32". The entry at index 31 is thus not cut at its bar.
    EXPECT_EQ(std::string(last).rfind("S31|S32", 0), 0u);
    // A size of 2 leaves room for one character and the terminator, which is just enough for "A".
    AnmAlternativeAt("A|B", 0, last, 2);
    EXPECT_STREQ(last, "A");
}

TEST_F(AnimEvents, ConditionalSoundsFollowTheWorldTimeAndThePowerCounters) {
    EXPECT_TRUE(Fire("AnmSoundEventIf", "SEMIQUAVER:Bell:1"));
    EXPECT_FALSE(Fire("AnmSoundEventIf", "SEMIQUAVER:Bell:1")); // within a quarter second
    // The interval is measured in world time, not by the sound clock. 0.3 s is past the quarter
    // second, so the event may play again.
    world->GetTimer().Update(0.3f);
    EXPECT_TRUE(Fire("AnmSoundEventIf", "SEMIQUAVER:Bell:1"));
    // A counter above zero means that the power is in use: DARK and LIGHT want their own counter
    // raised, and NOMAGIC wants both at zero. NOTALK plays here because no voice is open.
    struct Case {
        int dark, light;
        const char* condition;
        bool plays;
    } cases[] = {{0, 0, "NOMAGIC", true}, {1, 0, "NOMAGIC", false}, {0, 1, "NOMAGIC", false}, {1, 0, "DARK", true},
                 {0, 0, "DARK", false},   {0, 2, "LIGHT", true},    {0, 0, "LIGHT", false},   {0, 0, "NOTALK", true}};
    for (const Case& c : cases) {
        g_dark = c.dark;
        g_light = c.light;
        EXPECT_EQ(Fire("AnmSoundEventIf", (std::string(c.condition) + ":Bell:1").c_str()), c.plays)
            << c.condition << " " << c.dark << "/" << c.light;
    }
}

TEST_F(AnimEvents, NoTalkStaysSilentWhileVoiceSlotTwoNamesTheEntity) {
    TempUserHome home;
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof(cwd)), nullptr);
    const std::string game = home.Root() + "/game";
    std::filesystem::create_directories(game + "/Sounds/Voices");
    ASSERT_EQ(::chdir(game.c_str()), 0);
    SetDataRoot((game + "/").c_str());
    FlushDiskPathCache();
    UnmountPacks();
    LoadPackFile("NoData", nullptr);
    WriteOggFile("Sounds/Voices/Gate.ogg", SineTone(22050, 1.0, 440, 0.5), 22050, 1, 0.3);
    CSoundSys* sound = GetSoundSys();
    // The voice is opened without its extension, although the file on disk ends in .ogg.
    ASSERT_TRUE(sound->OpenVoice("Sounds/Voices/Gate", 2, false));
    sound->PlayVoice(2);
    // K is the entity that Fire names by default, so the voice in slot 2 now counts as that
    // character talking.
    ASSERT_TRUE(sound->SetVoiceString(2, "K"));
    EXPECT_FALSE(Fire("AnmSoundEventIf", "NOTALK:Bell:1"));
    // The voice is still playing and only its name has changed. This shows that the condition
    // compares names and does not fall silent for just any voice.
    sound->SetVoiceString(2, "Someone");
    EXPECT_TRUE(Fire("AnmSoundEventIf", "NOTALK:Bell:1"));
    sound->StopVoice(2);
    // The fixture's own TearDown resets neither the data root nor the working directory, so this
    // test puts both back itself.
    SetDataRoot("");
    ASSERT_EQ(::chdir(cwd), 0);
}

TEST_F(AnimEvents, AFootStepPlaysTheSurfacesEntryWhereTheProbeLands) {
    // The text reads foot 1, volume offset 0.25, one variant, floor probe. The offset is added to
    // the surface's 0.5, giving 0.75, and the surface's pitch of 12 semitones doubles the rate.
    ASSERT_TRUE(Fire("AnmStepEvent", "1:0.25;1!FLOOR"));
    EXPECT_EQ(LastKey(), "StepStone1");
    EXPECT_FLOAT_EQ(Last().volume, 0.75f);
    EXPECT_NEAR(Last().pitch, 2.0f, 1e-5f);
    EXPECT_EQ(Last().spatial, 1.0f);
    // K stands at height 128 and the probe reaches twice as far down, so it meets the floor
    // halfway, straight below the character.
    EXPECT_EQ(Last().position, V3D(100, 0, 50));
    EXPECT_EQ(world->LastFootStepPos, V3D(100, 0, 50));
    // Straight down by twice FloorDist.
    ASSERT_FALSE(g_segments.empty());
    EXPECT_EQ(g_segments.back().second, V3D(100, 128 - 2 * w->GetFloorDist(), 50));
    // Foot 2 with three variants: 2, 3 or 4; a count of 0 counts as 1; no ":" is a volume offset of 0.
    std::set<std::string> keys;
    // The number in the key is the foot number plus a random 0 to count - 1, so foot 2 with three
    // variants gives 2 to 4. Forty draws make it very unlikely that one of them never comes up.
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(Fire("AnmStepEvent", "2:0;3"));
        keys.insert(LastKey());
    }
    EXPECT_EQ(keys, (std::set<std::string>{"StepStone2", "StepStone3", "StepStone4"}));
    ASSERT_TRUE(Fire("AnmStepEvent", "5;0!FLOOR-NOFX"));
    EXPECT_EQ(LastKey(), "StepStone5");
    EXPECT_FLOAT_EQ(Last().volume, 0.5f);
    // Off the floor the step point is FloorDist down, on surface 0.
    w->SetPosition(V3D(2000, 128, 0));
    // x = 2000 lies outside the test floor, so the probe misses. The step then uses the height one
    // FloorDist below the character, 128 - 128 = 0, and not the probe's far end at -128.
    ASSERT_TRUE(Fire("AnmStepEvent", "1:0;1"));
    EXPECT_EQ(LastKey(), "StepNone1");
    EXPECT_EQ(Last().position, V3D(2000, 0, 0));
    // The wall probe looks along the character's facing, its radius short when it misses.
    w->SetAngles(V3D(0, 0, 0));
    ASSERT_TRUE(Fire("AnmStepEvent", "1:0;1!WALL"));
    // With all angles at zero the character faces along negative z. The probe keeps the
    // character's own height and again reaches twice FloorDist.
    EXPECT_EQ(g_segments.back().second, V3D(2000, 128, -2 * w->GetFloorDist()));
    EXPECT_EQ(Last().position, V3D(2000, 128, -w->GetRadius()));
    // No rendered model: no impact effect in any mode.
    EXPECT_FALSE(CEffectSystem::GetInstance() && CEffectSystem::GetInstance()->IsEffectLive("DoFootStep"));
    // Only walking characters step.
    world->CreateEntity("Crate", 0, 0, 0, EntityType::Obj);
    // The entity exists but is of the wrong kind, which is logged differently from a name that is
    // not found at all.
    EXPECT_FALSE(Fire("AnmStepEvent", "1:0;1", "Crate"));
    EXPECT_TRUE(Logged("ERROR!:AnmStepEvent('Crate','1:0;1',7.000000):\n\tnot WalkChar Entity!\n"));
    EXPECT_FALSE(Fire("AnmStepEvent", "1:0;1", "Nobody"));
    EXPECT_TRUE(Logged("\tEntity Not found!\n"));
}

TEST_F(AnimEvents, ActionCommandsDriveTheController) {
    cActCtrl* ctrl = w->GetActCtrl();
    ASSERT_NE(ctrl, nullptr);
    // The leading "!#" is not part of the action's name. Besides channel 0, the command also sets
    // the character's extra walk action.
    Fire("AnmSetAction", "!#Run");
    EXPECT_STREQ(ctrl->GetChannelActionName(0), "Run");
    EXPECT_EQ(w->GetExtraWalkAction(), cls->FindAction("Run"));
    // Both entries of the list are the same, so the result does not depend on which one is taken.
    Fire("AnmSetAction", "Walk,Walk");
    EXPECT_STREQ(ctrl->GetChannelActionName(0), "Walk");
    for (int i = 0; i < 10; ++i) {
        Fire("AnmSetRndAction", "1:Run"); // one chance in one
        EXPECT_STREQ(ctrl->GetChannelActionName(0), "Run");
        Fire("AnmSetRndAction", "1:>Walk");
        EXPECT_STREQ(ctrl->GetChannelActionName(0), "Walk");
    }
    EXPECT_EQ(w->GetExtraWalkAction(), cls->FindAction("Walk"));
    // Without the colon the text is ignored, and the channel keeps the Walk that the loop above
    // left there.
    Fire("AnmSetRndAction", "1 Run"); // no ":"
    EXPECT_STREQ(ctrl->GetChannelActionName(0), "Walk");

    // Changes only the loop that the controller falls back to. The character does not count as
    // falling just because that loop is named Fall.
    Fire("AnmSetDefaultLoop", ">Fall");
    EXPECT_STREQ(ctrl->GetDefLoopName(), "Fall");
    EXPECT_FALSE(w->IsFalling());

    // The stick tests: forward full plays "U", not "D".
    w->GetControl().Walk = 1.0f;
    // The first letter is the stick condition and the rest the action. "D" does not hold with the
    // stick fully forward, so Relax is not started; "U" holds and starts Run.
    Fire("AnmSetActionIf", "DRelax");
    EXPECT_STREQ(ctrl->GetChannelActionName(0), "Walk");
    Fire("AnmSetActionIf", "URun");
    EXPECT_STREQ(ctrl->GetChannelActionName(0), "Run");

    // Stopping another channel leaves channel 0 alone. Only the next call, naming 0, ends Run.
    Fire("AnmStopChan", "7");
    EXPECT_STREQ(ctrl->GetChannelActionName(0), "Run");
    Fire("AnmStopChan", "0");
    EXPECT_STRNE(ctrl->GetChannelActionName(0), "Run");

    Fire("AnmSetDisplAng", "1.5");
    EXPECT_FLOAT_EQ(w->DisplAng, 1.5f);
}

TEST_F(AnimEvents, MemberValuesNeedTheirEqualsSign) {
    Fire("AnmSetNumVal", "FloorDist=64");
    EXPECT_FLOAT_EQ(w->GetFloorDist(), 64.0f);
    // A value that does not read as a number is written as 0 and does not leave the member
    // unchanged.
    Fire("AnmSetNumVal", "FloorDist=junk");
    EXPECT_FLOAT_EQ(w->GetFloorDist(), 0.0f);
    // Without "=" only an error is logged. The wording differs from that for an unknown member,
    // which repeats both name and value, so the log tells the two mistakes apart.
    Fire("AnmSetNumVal", "FloorDist");
    EXPECT_TRUE(Logged("ERROR in AnmSetNumVal:\n (K)->FloorDist  missing '=' in EventName \n"));
    Fire("AnmSetNumVal", "NoSuchMember=3");
    EXPECT_TRUE(Logged("ERROR in AnmSetNumVal:\n (K)->NoSuchMember = 3\n"));
    Fire("AnmSetStrVal", "NoSuchText=abc");
    EXPECT_TRUE(Logged("ERROR in AnmSetStrVal:\n (K)->NoSuchText = abc\n"));
    Fire("AnmSetStrVal", "Name");
    EXPECT_TRUE(Logged("ERROR in AnmSetStrVal:\n (K)->Name  missing '=' in EventName \n"));
    world->CreateEntity("Crate", 0, 0, 0, EntityType::Obj);
    Fire("AnmSetNodeStatus", "Lid,Hinge", "Crate");
    EXPECT_TRUE(Logged("ERROR in AnmSetNodeStatus:\n (Crate)->Lid,Hinge  missing '=' in EventName \n"));
}

TEST_F(AnimEvents, LongTextsAreCutToTheBufferAndRecordsAreReadWithinTheirBytes) {
    // A 600-byte sound text passes the 512-byte record: the handle refuses it, nothing plays.
    EXPECT_FALSE(Fire("AnmSoundEvent", (std::string(600, 'a') + ":1").c_str()));
    // Under the record's size but over the 128-byte buffer: cut, and the rest skipped.
    const std::string longName = std::string(200, 'b') + ":1";
    // Of the 200 letters at most 127 fit beside the terminator, so the ":1" is lost and the text
    // counts as one without a colon.
    EXPECT_FALSE(Fire("AnmSound2DEvent", longName.c_str())); // cut before its ":"
    // A record that claims more bytes than it holds reads nothing.
    unsigned char bytes[16] = {};
    // The first two bytes carry the record's claimed size, here far more than the 16 bytes that
    // exist.
    bytes[0] = 0xFF;
    bytes[1] = 0xFF;
    cFileMem mem(bytes, sizeof(bytes), 0);
    mem.Open("", 0);
    // The command is called directly, without the script handle that would build a well-formed
    // record. Nothing is compared afterwards: the test passes if both calls simply return, the
    // second one with no file at all.
    FindAnimEventCommand("AnmSoundEvent")(&mem);
    FindAnimEventCommand("AnmStepEvent")(nullptr);
}

} // namespace
