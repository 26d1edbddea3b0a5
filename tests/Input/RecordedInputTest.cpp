// Recorded input: a recording of scripted keys and pad states plays back the
// same action edges on the same frames; the file's format; stops, flushes,
// and damaged, truncated, empty and missing files.
#include "InputFixture.h"

#include "Input/IDevice/PcFileInput.h"
#include "platform/TempUserHome.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The world clock that playback is timed by. Tests move it by hand, usually through Step.
float g_world = 0.0f;
float WorldTime() {
    return g_world;
}

const float kStep = 1.0f / 60.0f;

class RecordedInputTest : public InputTest {
protected:
    TempUserHome home;

    void SetUp() override {
        InputTest::SetUp();
        // Starting at 100 keeps the clock apart from the recording's own time, so playback has to
        // count from the moment it starts.
        g_world = 100.0f;
        InputHost host;
        host.worldTime = WorldTime;
        SetInputHost(host);
        for (int u = 0; u < PLATFORM_PAD_COUNT; ++u)
            PlatformSetPadState(u, nullptr);
        SetCurrentActionSet(ACTIONSET_WALK);
        // Made up front here; without this the device appears only when a script first asks for
        // playing or recording, as the last test shows.
        ASSERT_NE(CreateRecordedInputDevice(), nullptr);
    }
    void TearDown() override {
        DestroyRecordedInputDevice();
        for (int u = 0; u < PLATFORM_PAD_COUNT; ++u)
            PlatformSetPadState(u, nullptr);
        InputTest::TearDown();
    }
    // One frame of the frame driver: world step reported, then the input update.
    void Step() {
        // The clock moves first, so the input update already sees the time at the end of this
        // frame.
        g_world += kStep;
        AdvanceRecordedInput(kStep);
        Frame(kStep);
    }
    // Follows the name currently set: after SetInputFileName, FileBytes and WriteFile work on the
    // other file.
    std::string Path() const { return home.DataFolder() + "/" + GetInputFileName(); }
    // A file that cannot be opened gives an empty list, the same as an empty file.
    std::vector<uint8_t> FileBytes() const {
        std::ifstream in(Path(), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void WriteFile(const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(MakeFoldersFor());
        std::ofstream out(Path(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // An output stream creates no folders, so the path is asked for before writing; an empty path
    // counts as failure.
    bool MakeFoldersFor() { return !GetRecordedInputPath().empty(); }
    // Appends one record: an entry's value sits at the byte of its own index, the duration is a
    // float at byte 24, and the rest is zero. Entry 10 with 255 for 0.5 s has FF at byte 10 and 00
    // 00 00 3F at bytes 24 to 27. A negative entry gives a rest with nothing pressed. An entry
    // must stay below 24 or the duration overwrites it.
    static void AddRecord(std::vector<uint8_t>* bytes, int entry, uint8_t value, float duration) {
        uint8_t rec[FILE_INPUT_RECORD_SIZE] = {};
        if (entry >= 0)
            rec[entry] = value;
        std::memcpy(rec + 24, &duration, 4); // little-endian host
        bytes->insert(bytes->end(), rec, rec + sizeof(rec));
    }
};

// Edges of the actions a recording carries, frame by frame.
struct Edges {
    // One line per edge with the frame, "press" or "release", and the action's name. Two runs
    // match only if the edges, their frames and their order all match.
    std::vector<std::string> lines;
    void Take(int frame) {
        for (int e = 0; e < SELECTIVE_ENTRY_COUNT; ++e) {
            // A negative result marks an entry that has no walk action, which has no edges to
            // collect.
            int a = GetSelectiveEntryAction(e);
            if (a < 0)
                continue;
            const cInputAction* action = GetAction(ACTIONSET_WALK, a);
            if (ActionJustPressed(action, 0))
                lines.push_back(std::to_string(frame) + " press " + action->name.c_str());
            if (ActionJustReleased(action, 0))
                lines.push_back(std::to_string(frame) + " release " + action->name.c_str());
        }
    }
};

} // namespace

TEST_F(RecordedInputTest, PlaybackRepeatsTheRecordedEdgesFrameForFrame) {
    // Script: Jump on the keyboard, Use... on the pad's A, a stick push forward.
    struct Input {
        int frame;
        bool jumpKey;
        uint16_t buttons;
        int16_t ly;
    } script[] = {{2, true, 0, 0},
                  {4, false, PLATFORM_PAD_B, 0},
                  {5, false, PLATFORM_PAD_B, 20000},
                  {7, true, 0, 32767},
                  {9, false, 0, 0}};
    const int kFrames = 12;
    // The pad is plugged in before recording starts, so its connection falls outside the script.
    PlatformPadState idle;
    PlatformSetPadState(0, &idle);

    // The status is how a script drives the device: 2 records, 1 plays, 0 stops. A change is acted
    // on at the next update, not at the assignment.
    InputGvars().InputFileStatus = 2;
    Edges recorded;
    for (int f = 0, i = 0; f < kFrames; ++f) {
        // A row applies from its frame until the next row, so the key is down in frames 2 and 3,
        // up from 4, down again in 7 and 8, and up from 9.
        if (i < 5 && script[i].frame == f) {
            Key('K', script[i].jumpKey);
            PlatformPadState s;
            s.buttons = script[i].buttons;
            s.thumbLY = script[i].ly;
            PlatformSetPadState(0, &s);
            ++i;
        }
        Step();
        recorded.Take(f);
    }
    Key('K', false);
    PlatformSetPadState(0, nullptr);
    InputGvars().InputFileStatus = 0;
    // The stop is carried out in this frame, which adds no record: the file holds exactly the 12
    // frames of the loop.
    Step();
    EXPECT_EQ(GetRecordedInputDevice()->GetStatus(), 0);
    ASSERT_EQ(FileBytes().size(), static_cast<size_t>(kFrames * FILE_INPUT_RECORD_SIZE));
    // Keeps the comparison below from passing on two empty lists.
    ASSERT_GE(recorded.lines.size(), 4u);

    ASSERT_TRUE(InputGvars().AfterPlayInputFile.SetFunc("Test.AfterPlay"));
    g_world += 37.25f; // another time of day
    Step();
    // The key is up and the pad unplugged by now, so the edges that follow can come only from the
    // file.
    InputGvars().InputFileStatus = 1;
    Edges played;
    for (int f = 0; f < kFrames; ++f) {
        Step();
        played.Take(f);
    }
    EXPECT_EQ(played.lines, recorded.lines);
    EXPECT_EQ(InputGvars().InputFileStatus, 0) << "the last record ends playback";
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().name, "Test.AfterPlay");
}

TEST_F(RecordedInputTest, OneJumpRecordHoldsForItsTimeOnTheWorldClock) {
    std::vector<uint8_t> bytes;
    AddRecord(&bytes, 10, 255, 0.5f);
    WriteFile(bytes);
    ASSERT_TRUE(InputGvars().AfterPlayInputFile.SetFunc("Test.AfterPlay"));
    InputGvars().InputFileStatus = 1;
    // The first frame already counts 0.1 s, so four frames reach 0.4 s of the record's 0.5 s and
    // the fifth ends it. AdvanceRecordedInput is not called, so the world clock alone times this.
    for (int i = 0; i < 4; ++i) {
        g_world += 0.1f;
        Frame();
        EXPECT_FLOAT_EQ(Walk(WALK_Jump)->current[0], 1.0f) << i;
        EXPECT_EQ(InputGvars().InputFileStatus, 1);
    }
    g_world += 0.1f;
    Frame();
    EXPECT_EQ(InputGvars().InputFileStatus, 0);
    EXPECT_EQ(calls.back().name, "Test.AfterPlay");
    // The release is checked one frame after the status has gone back to 0.
    g_world += 0.1f;
    Frame();
    EXPECT_FLOAT_EQ(Walk(WALK_Jump)->current[0], 0.0f);
}

// Taps shorter than a frame at the slower rates: every press and release is
// seen at any frame rate, and the rest after them takes back the time they
// borrowed, so playback ends when the recording's time is up.
TEST_F(RecordedInputTest, TapsShorterThanAFrameArePressedAtAnyFrameRate) {
    const int kTaps = 12;
    std::vector<uint8_t> bytes;
    for (int i = 0; i < kTaps; ++i) {
        AddRecord(&bytes, 10, 255, 0.04f);
        AddRecord(&bytes, -1, 0, 0.04f);
    }
    // The long rest from which the borrowed time is taken back. At 20 frames a second a 0.04 s
    // record needs a whole 0.05 s frame, so 24 of them run 0.24 s over, well within this second.
    AddRecord(&bytes, -1, 0, 1.0f);
    // 12 * 0.08 + 1 = 1.96 s at each rate.
    const float total = kTaps * 0.08f + 1.0f;
    for (int rate : {20, 30, 60}) {
        SCOPED_TRACE(rate);
        WriteFile(bytes);
        const float step = 1.0f / float(rate);
        InputGvars().InputFileStatus = 1;
        int presses = 0, frames = 0;
        // The limit of ten seconds turns a playback that never ends into a failed check instead of
        // an endless loop.
        while (InputGvars().InputFileStatus == 1 && frames < 10 * rate) {
            g_world += step;
            AdvanceRecordedInput(step);
            Frame(step);
            ++frames;
            presses += ActionJustPressed(Walk(WALK_Jump), 0);
        }
        EXPECT_EQ(presses, kTaps);
        // Playback can end only on a whole frame: at 20 a second 1.96 s takes 40 frames, or 2.0 s,
        // which is inside the tolerance of 0.075 s.
        EXPECT_NEAR(float(frames) * step, total, 1.5f * step) << "the taps' borrowed time is paid back";
    }
}

// A script naming its own recording while another plays gets its own from
// the start, not the rest of the other one.
TEST_F(RecordedInputTest, NamingAnotherFileWhilePlayingStartsIt) {
    std::vector<uint8_t> walk, jump;
    // Five seconds of walking would still be running when the name changes, so Forward going to 0
    // shows that the old recording was dropped.
    AddRecord(&walk, 0, 255, 5.0f);
    AddRecord(&jump, 10, 255, 0.5f);
    WriteFile(walk);
    // WriteFile writes to the file currently named, so the name is switched for the second
    // recording and then back.
    SetInputFileName("Jump.Input");
    WriteFile(jump);
    SetInputFileName("InputFile.Input");
    InputGvars().InputFileStatus = 1;
    Step();
    EXPECT_FLOAT_EQ(Walk(WALK_Forward)->current[0], 1.0f);
    SetInputFileName("Jump.Input");
    // The status is 1 already; with the new name set, asking again starts that file from its first
    // record.
    InputGvars().InputFileStatus = 1;
    Step();
    EXPECT_FLOAT_EQ(Walk(WALK_Forward)->current[0], 0.0f);
    EXPECT_FLOAT_EQ(Walk(WALK_Jump)->current[0], 1.0f);
    EXPECT_EQ(GetRecordedInputDevice()->GetRecordCount(), 1);
    SetInputFileName("InputFile.Input");
}

TEST_F(RecordedInputTest, RecordedButtonsAnswerTheQuickTimePromptsLikeTheKeyboard) {
    // Entries 13, 10, 12, 11: area attack, jump, directional and ranged attack.
    const struct {
        int entry, prompt;
    } cases[] = {{13, INACTIVE_QTEUp}, {10, INACTIVE_QTEDown}, {12, INACTIVE_QTELeft}, {11, INACTIVE_QTERight}};
    // The prompts belong to this action set, so it must be the current one for the recorded
    // entries to reach them.
    SetCurrentActionSet(ACTIONSET_INACTIVE);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        std::vector<uint8_t> bytes;
        AddRecord(&bytes, c.entry, 255, 0.5f);
        WriteFile(bytes);
        InputGvars().InputFileStatus = 1;
        g_world += 0.1f;
        Frame();
        // Looks at all four prompts, so an entry that also answered a neighbour would fail.
        for (int p = INACTIVE_QTEUp; p <= INACTIVE_QTERight; ++p)
            EXPECT_FLOAT_EQ(GetAction(ACTIONSET_INACTIVE, p)->current[0], p == c.prompt ? 1.0f : 0.0f) << p;
        // The stop needs a frame to take effect; after it the next case starts from a device at
        // rest.
        InputGvars().InputFileStatus = 0;
        g_world += 0.1f;
        Frame();
    }
    // An entry with no prompt answers none.
    std::vector<uint8_t> bytes;
    AddRecord(&bytes, 0, 255, 0.5f);
    WriteFile(bytes);
    InputGvars().InputFileStatus = 1;
    g_world += 0.1f;
    Frame();
    for (int p = INACTIVE_QTEUp; p <= INACTIVE_QTERight; ++p)
        EXPECT_FLOAT_EQ(GetAction(ACTIONSET_INACTIVE, p)->current[0], 0.0f) << p;
    SetCurrentActionSet(ACTIONSET_WALK);
}

TEST_F(RecordedInputTest, RecordThenPlayDirectlyAndQuitWhileRecording) {
    InputGvars().InputFileStatus = 2;
    Key('K', true);
    Step();
    Step();
    Key('K', false);
    InputGvars().InputFileStatus = 1; // written, then read back at once
    Step();
    // Going from 2 straight to 1 ends the recording, writes it and loads it within one frame; no 0
    // is needed between them.
    EXPECT_EQ(GetRecordedInputDevice()->GetStatus(), 1);
    EXPECT_EQ(FileBytes().size(), 2u * FILE_INPUT_RECORD_SIZE);
    EXPECT_EQ(FileBytes()[10], 255) << "entry 10 is Jump";
    InputGvars().InputFileStatus = 0; // stopped early: records dropped, no call
    Step();
    EXPECT_EQ(GetRecordedInputDevice()->GetRecordCount(), 0);

    // With the earlier file gone, the size checked below can come only from the shutdown's write.
    std::remove(Path().c_str());
    InputGvars().InputFileStatus = 2;
    Step();
    Step();
    Step();
    ShutdownInputDevices(); // quitting while recording keeps the recording
    EXPECT_EQ(FileBytes().size(), 3u * FILE_INPUT_RECORD_SIZE);
    EXPECT_EQ(InputGvars().InputFileStatus, 0);
}

TEST_F(RecordedInputTest, DamagedTruncatedEmptyAndMissingFiles) {
    struct Case {
        const char* what;
        // Each good record lasts one kStep, so it takes exactly one frame to play.
        int goodRecords;
        int tailBytes; // bytes of a cut record after the good ones
        bool hasBad;
        // Read only when hasBad is set. A negative time, a NaN and an endless 1e30 must all be
        // turned down, since none of them gives a usable end time.
        float badDuration;
        bool exists;
        // Null leaves the log unchecked for that case.
        const char* logged;
        // An empty file counts as played to its end and makes the call; a missing one never
        // starts, so it makes none.
        bool afterPlayCalled;
    } cases[] = {
        {"truncated", 2, 13, false, 0.0f, true, "ends inside record 2", true},
        {"damaged", 1, 0, true, -1.0f, true, "record 1 is damaged", true},
        {"not a number", 1, 0, true, std::nanf(""), true, "record 1 is damaged", true},
        {"endless", 1, 0, true, 1e30f, true, "record 1 is damaged", true},
        {"empty", 0, 0, false, 0.0f, true, nullptr, true},
        {"missing", 0, 0, false, 0.0f, false, "cannot open", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(Path().c_str());
        std::vector<uint8_t> bytes;
        for (int i = 0; i < c.goodRecords; ++i)
            AddRecord(&bytes, 10, 255, kStep);
        if (c.hasBad)
            AddRecord(&bytes, 10, 255, c.badDuration);
        // Thirteen bytes are less than a record. Records are counted from 0, so after two good
        // ones the message names record 2.
        bytes.insert(bytes.end(), c.tailBytes, 0x7F);
        if (c.exists)
            WriteFile(bytes);
        calls.clear();
        // Without this a message from an earlier case, such as "record 1 is damaged", could
        // satisfy the next one.
        log.clear();
        ASSERT_TRUE(InputGvars().AfterPlayInputFile.SetFunc("Test.AfterPlay"));
        InputGvars().InputFileStatus = 1;
        int frames = 0;
        while (InputGvars().InputFileStatus == 1 && frames < 10) {
            Step();
            ++frames;
        }
        EXPECT_EQ(InputGvars().InputFileStatus, 0);
        // With no good record it still takes one frame for the request to be noticed and the
        // status to go back to 0.
        EXPECT_EQ(frames, c.goodRecords > 0 ? c.goodRecords : 1) << "plays the complete records, then stops";
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged));
        }
        EXPECT_EQ(!calls.empty(), c.afterPlayCalled);
    }
}

TEST_F(RecordedInputTest, FileNameMustBeAPlainName) {
    // A name with a folder part could lead out of the data folder, so it is refused with a
    // message.
    SetInputFileName("../outside.Input");
    InputGvars().InputFileStatus = 2;
    Step();
    InputGvars().InputFileStatus = 0;
    Step();
    EXPECT_TRUE(Logged("not a plain file name"));
    EXPECT_EQ(InputGvars().InputFileStatus, 0);
    SetInputFileName("InputFile.Input");
}

namespace {

// The device joins the input only once a script asks it to play or record,
// so the binding lists do not show it before; a shutdown takes it away again.
TEST_F(RecordedInputTest, TheDeviceJoinsWhenAskedAndLeavesAtShutdown) {
    // Removes the device the fixture made, so the test begins with none in the list.
    DestroyRecordedInputDevice();
    const int devices = InputDeviceList::Count();
    // The status is 0, so an ordinary frame must not create the device.
    Step();
    EXPECT_EQ(GetRecordedInputDevice(), nullptr);
    std::vector<uint8_t> bytes;
    AddRecord(&bytes, 0, 255, 1.0f);
    WriteFile(bytes);
    InputGvars().InputFileStatus = 1;
    Step();
    ASSERT_NE(GetRecordedInputDevice(), nullptr);
    // Asking for playback adds this one device and no other.
    EXPECT_EQ(InputDeviceList::Count(), devices + 1);
    Step();
    EXPECT_EQ(GetAction(ACTIONSET_WALK, WALK_Forward)->current[0], 1.0f);
    ShutdownInputDevices();
    EXPECT_EQ(GetRecordedInputDevice(), nullptr);
    // Builds the device list again after the shutdown above, before TearDown runs.
    CreateInputDevices();
}

} // namespace
