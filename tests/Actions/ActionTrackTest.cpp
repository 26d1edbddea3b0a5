// Tracks: segment lookup, the container's lists and the controller's move
// and switch reports (callbacks bound to natives that record their calls).
#include "ActionsTestUtil.h"

#include "FileSys/AbstractFile/AbstractFile.h"
#include "LuaInterface/Functions/PyFunction.h"

namespace {

// One report as a callback saw it. A move carries a single segment, so OnMove fills newInfo and
// leaves oldInfo blank; a switch fills both.
struct Call {
    std::string kind;
    std::string oldInfo, newInfo; // "-" for none
};
std::vector<Call> g_calls;

// The callbacks receive segments as script object ids, so the text is looked up while the report
// is being handled. An id that resolves to no object, or to an object of another type, fails the
// cast and gives "-".
std::string InfoOf(uint32_t id) {
    auto* s = dynamic_cast<cActionTrackSegment*>(cBaseScriptType::FindScriptObject(id));
    return s ? (s->Info.c_str() ? s->Info.c_str() : "") : "-";
}

// Each call consumes the next four bytes of the arguments, so callers must read words in the order
// they were written, including those they ignore. A short read yields 0.
uint32_t Word(cAbstractFile* f) {
    uint32_t w = 0;
    return f->Read(&w, 4) == 4 ? w : 0;
}

void OnMove(cAbstractFile* args) {
    Word(args); // entity
    Word(args); // track
    Word(args); // frame
    g_calls.push_back({"move", "", InfoOf(Word(args))});
}

void OnSwitch(cAbstractFile* args) {
    Word(args);
    Word(args);
    Word(args);
    // The two initialisers run left to right, so a takes the old segment's id and b the new one's.
    const uint32_t a = Word(args), b = Word(args);
    g_calls.push_back({"switch", InfoOf(a), InfoOf(b)});
}

NativeScriptFuncEntry g_moveEntry, g_switchEntry;

// Adds a track with one segment per info. Neighbouring segments share a key, so callers pass one
// key more than infos: {0, 10, 20} with {"a", "b"} gives a from 0 to 10 and b from 10 to 20. The
// name must be new to the container, because AddTrack returns null for a duplicate and the result
// is used unchecked.
cActionTrack* Track(cTrackContainer& c, const char* name, std::vector<int> keys, std::vector<const char*> infos) {
    cActionTrack* t = c.AddTrack(name);
    t->Resize(int(infos.size()));
    for (size_t i = 0; i < keys.size(); ++i)
        t->SetKey(int(i), keys[i]);
    for (size_t i = 0; i < infos.size(); ++i)
        t->GetItem(int(i))->Info = infos[i];
    return t;
}

class TrackTest : public ActionsTest {
protected:
    void SetUp() override {
        ActionsTest::SetUp();
        // SetUp runs before each test, but the natives are registered once per process under the
        // names that the "!" callbacks use.
        static bool registered = false;
        if (!registered) {
            RegisterNativeScriptFunc(&g_moveEntry, "TrackTestMove", OnMove);
            RegisterNativeScriptFunc(&g_switchEntry, "TrackTestSwitch", OnSwitch);
            registered = true;
        }
        g_calls.clear();
    }
};

} // namespace

TEST_F(TrackTest, SegmentLookupOnSharedKeys) {
    cTrackContainer c;
    cActionTrack* t = Track(c, "Speed", {0, 10, 20}, {"a", "b"});
    struct Case {
        float frame;
        int segment;
    };
    // The results follow the whole part of the frame, and a frame equal to a shared key belongs to
    // the earlier segment: 10.5 counts as 10 and stays in segment 0, 11 is in segment 1. Before
    // the first key the index is -1; past the last it equals the segment count, 2.
    const Case cases[] = {{-1, -1}, {0, 0}, {10, 0}, {10.5f, 0}, {11, 1}, {20.9f, 1}, {21, 2}};
    for (const Case& k : cases)
        EXPECT_EQ(t->SegmentIndexAt(k.frame), k.segment) << k.frame;
    EXPECT_EQ(GetSegmentAt(&c, "Speed", 15), t->GetItem(1));
    EXPECT_EQ(GetSegmentAt(&c, "speed", 15), nullptr);
    // The index past the end becomes a null segment here.
    EXPECT_EQ(GetSegmentAt(&c, "Speed", 21), nullptr);

    int key = -1;
    EXPECT_TRUE(ScriptAccessInt(t->GetItem(1), "Init", &key, false));
    EXPECT_EQ(key, 10);
    // End of segment 0 and Init of segment 1 are the same stored key, so writing one moves the
    // other.
    key = 12;
    ScriptAccessInt(t->GetItem(0), "End", &key, true);
    EXPECT_EQ(t->GetKey(1), 12);

    // A refused count still returns true, since the member name was recognised; the refusal shows
    // in the unchanged count and the log.
    for (int bad : {-2, 1 << 30}) {
        int n = bad;
        Log().clear();
        EXPECT_TRUE(ScriptAccessInt(t, "n", &n, true));
        EXPECT_EQ(t->GetCount(), 2);
        EXPECT_TRUE(Logged("action track: count")) << bad;
    }
}

// A track sits in the active list while it has a callback and in the watch list otherwise. Tracks
// enter the watch list at its front, which is why b, added last, is first there.
TEST_F(TrackTest, ContainerListsFollowTheCallbacks) {
    cTrackContainer c;
    cActionTrack* a = c.AddTrack("Invulnerable");
    EXPECT_EQ(c.AddTrack("Invulnerable"), nullptr);
    EXPECT_NE(c.FindTrack("Invulnerable"), nullptr);
    EXPECT_EQ(c.FindTrack("invulnerable"), nullptr);
    cActionTrack* b = c.AddTrack("Swing");
    EXPECT_EQ(c.GetNum(), 2);
    EXPECT_EQ(c.FirstWatch(), b);
    const char* text = "!TrackTestSwitch";
    EXPECT_TRUE(ScriptAccessString(a, "OnSwitch", &text, true));
    EXPECT_EQ(c.FirstActive(), a);
    EXPECT_EQ(c.GetNumActive(), 1);
    a->SetOnSwitch("");
    EXPECT_EQ(c.GetNumActive(), 0);
    // On its return a goes in front of b, although b was added later.
    EXPECT_EQ(c.FirstWatch(), a);
    b->SetOnMove("!TrackTestMove");
    // Swing is in the active list at this point, so deleting it has to unlink it there as well as
    // from the container.
    EXPECT_TRUE(c.DeleteTrack("Swing"));
    EXPECT_FALSE(c.DeleteTrack("Swing"));
    EXPECT_EQ(c.GetNum(), 1);
    EXPECT_EQ(c.GetNumActive(), 0);
}

TEST_F(TrackTest, ControllerReportsMovesEveryStepAndSwitchesOnce) {
    cTrackContainer c;
    cActionTrack* moves = Track(c, "Moves", {0, 10, 20}, {"a", "b"});
    moves->SetOnMove("!TrackTestMove");
    cTrackController ctrl;
    for (float f : {1.0f, 2.0f, 3.0f})
        ctrl.Update(nullptr, &c, f);
    ASSERT_EQ(g_calls.size(), 3u);
    for (const Call& k : g_calls)
        EXPECT_EQ(k.kind + k.newInfo, "movea");

    cTrackContainer d;
    // The first two segments carry equal text, which shows that a switch is decided by Info and
    // not by segment: frame 15 reports nothing. The three reports come from frames 1, 25 and 35.
    cActionTrack* sw = Track(d, "Swing", {0, 10, 20, 30}, {"low", "low", "high"});
    sw->SetOnSwitch("!TrackTestSwitch");
    g_calls.clear();
    cTrackController ctrl2;
    for (float f : {1.0f, 5.0f, 5.0f, 15.0f, 25.0f, 26.0f, 35.0f})
        ctrl2.Update(nullptr, &d, f);
    // In at "low", through "low" to "low" silently, then to "high", then out.
    ASSERT_EQ(g_calls.size(), 3u);
    EXPECT_EQ(g_calls[0].oldInfo + ">" + g_calls[0].newInfo, "->low");
    EXPECT_EQ(g_calls[1].oldInfo + ">" + g_calls[1].newInfo, "low>high");
    EXPECT_EQ(g_calls[2].oldInfo + ">" + g_calls[2].newInfo, "high>-");
}

// The controller carries the last segment over to a track of the same name in another container,
// giving one report with both ends. The callback looks the old id up again, so the first container
// must still be alive.
TEST_F(TrackTest, ChangingActionReportsOneSwitchOnTheNewTrack) {
    cTrackContainer first, second;
    Track(first, "Swing", {0, 10}, {"first"})->SetOnSwitch("!TrackTestSwitch");
    Track(second, "Swing", {0, 10}, {"second"})->SetOnSwitch("!TrackTestSwitch");
    cTrackController ctrl;
    ctrl.Update(nullptr, &first, 2);
    g_calls.clear();
    ctrl.Update(nullptr, &second, 3);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].oldInfo + ">" + g_calls[0].newInfo, "first>second");
}

TEST_F(TrackTest, ControllerForgetsAContainerThatIsGone) {
    // Heap allocation lets the container die while the controller still remembers its segment. The
    // next update must then count as an entry from nothing, "->new".
    auto* gone = new cTrackContainer;
    Track(*gone, "Swing", {0, 10}, {"old"})->SetOnSwitch("!TrackTestSwitch");
    cTrackController ctrl;
    ctrl.Update(nullptr, gone, 2);
    delete gone;
    cTrackContainer next;
    Track(next, "Swing", {0, 10}, {"new"})->SetOnSwitch("!TrackTestSwitch");
    g_calls.clear();
    ctrl.Update(nullptr, &next, 2);
    ctrl.Update(nullptr, &next, 3);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].oldInfo + ">" + g_calls[0].newInfo, "->new");
}
