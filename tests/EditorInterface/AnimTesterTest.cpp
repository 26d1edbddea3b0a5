// The frame-event descriptions and the animation tester on a walker: filter
// groups, labels and numbers, list fills, event filters on the controller,
// action filters, record mode and steps, event editing and the previews.
#include "TesterFixture.h"

#include "Actions/ActionTrack.h"

#include <cstring>

namespace {

// Drives the one CEditorAnimTester instance against a character of the class Walker and compares
// the results with notes that the scripts leave. Describe gives the tester its filters and event
// types, while Start binds it to the character and an action. A test calls them in the order its
// case needs, since a filter chosen before Start finds no object. T.Note appends its text and ";"
// to the notes, so a string such as ";Walker Walk;" shows both what ran and in which order.
class AnimTesterTest : public TesterFixture {
protected:
    void SetUp() override {
        TesterFixture::SetUp();
        // The class with its four actions has to exist before the character that is made from it.
        MakeClass("Walker", {"Idle", "Walk", "WalkFast", "SceneWave"});
        strider = MakeCharacter("Strider", "Walker");
        t = CEditorAnimTester::Get();
    }
    // "Sound" with the type "Step": an INT and a FLOAT parameter, each followed by ",".
    void Describe() {
        // The same script serves both for selecting and for deselecting the filter, so the notes
        // tell the two apart by their text alone.
        t->AddEventFilter("Common", "Sound", "", "T.Note", "T.Note");
        // The last argument is the script a preview of this type runs; "Say" below is given none.
        t->AddEventTypeToFilter("Common", "Sound", "Step", "S.Step", 0, 0, 0, "T.Note");
        const float v[3] = {0, 0, 0};
        t->AddEventParamsToType("Common", "Sound", "Step", "Volume", "INT", ",", v, "5");
        t->AddEventParamsToType("Common", "Sound", "Step", "Pitch", "FLOAT", ",", v, "1.5");
        t->AddEventFilter("Common", "Voice", "", "T.Note", "T.Note");
        t->AddEventTypeToFilter("Common", "Voice", "Say", "S.Say", 0, 0, 0, "");
    }
    // The object is set before the action, because the action is looked up on it. The notes are
    // cleared last, so a test starts counting after the setup.
    void Start(const char* action = "Walk") {
        t->SetObject(strider);
        t->SetAction(action);
        ClearNotes();
    }
    // Reads through strider, so it must not be called once a test has deleted the character.
    cActCtrl* Ctrl() { return strider->GetActCtrl(); }

    cWithLifeEntity* strider = nullptr;
    CEditorAnimTester* t = nullptr;
};

TEST_F(AnimTesterTest, DescriptionsGoToTheFirstFilterOfANameWithLabelsAndTheHostsNumberOrder) {
    t->AddEventFilter("Common", "Sound", "", "", "");
    t->AddEventFilter("Common", "Sound", "", "", "");
    t->AddEventTypeToFilter("Common", "Sound", "Step", "S.Step", 10, 20, 30, "");
    // An unknown category is dropped rather than created, which the count of "Missing" below
    // confirms.
    t->AddEventTypeToFilter("Missing", "Sound", "Lost", "S.Lost", 1, 2, 3, "");
    const float v[3] = {1, 2, 3};
    // The label is the part of the name before "$": "Vol$ume" is shown as "Vol", and both
    // spellings find the same parameter.
    t->AddEventParamsToType("Common", "Sound", "Step", "Vol$ume", "INT", ",", v, "0");
    t->AddEventParamsToType("Common", "Sound", "Nope", "Lost", "INT", ",", v, "0");
    const auto& filters = t->Groups().at("Common");
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0]->types.size(), 1u);
    EXPECT_TRUE(filters[1]->types.empty());
    EXPECT_EQ(t->Groups().count("Missing"), 0u);
    EventParam* byLabel = t->FindEventParam("Sound", "Step", "Vol", nullptr);
    ASSERT_NE(byLabel, nullptr);
    EXPECT_EQ(t->FindEventParam("Sound", "Step", "Vol$ume", nullptr), byLabel);
    // A non-null last argument narrows the search, so "Other" finds nothing where null found the
    // parameter.
    EXPECT_EQ(t->FindEventParam("Sound", "Step", "Vol", "Other"), nullptr);
    EXPECT_STREQ(byLabel->label, "Vol");
    float out[3];
    t->GetEventTypeValues("Sound", "Step", out);
    // The numbers went in as 10, 20, 30 and come back with the second and third exchanged.
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{10, 30, 20}));
    // An unknown type writes zeros over the 10, 30, 20 still in the array, so a caller never reads
    // stale numbers.
    t->GetEventTypeValues("Sound", "Nope", out);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{0, 0, 0}));
    // A text longer than its field is cut to it.
    const std::string longName(300, 'x');
    t->AddEventTypeToFilter("Common", "Sound", longName.c_str(), "S.Long", 0, 0, 0, "");
    EXPECT_EQ(std::strlen(filters[0]->types.back()->typeName), 127u);
}

// Filling is a replacement, not an addition: "old" is gone once the callback has delivered "a" and
// "b". Without a callback the call answers false and leaves the items alone.
TEST_F(AnimTesterTest, ListItemsComeFromTheInitialisationCallbackOnlyWhenThereIsOne) {
    ASSERT_EQ(m.Run("function T.Fill(c, list) notes = notes .. 'fill ' .. c .. ';' list:Add('a') list:Add('b') end"),
              "");
    Start();
    Describe();
    const float v[3] = {0, 0, 0};
    t->AddEventParamsToType("Common", "Sound", "Step", "Surface", "COMBOBOX", ",", v, "");
    EventParam* p = t->FindEventParam("Sound", "Step", "Surface", nullptr);
    ASSERT_NE(p, nullptr);
    t->AddEventParamComboItem("Common", "Sound", "Step", "Surface", "old");
    EXPECT_FALSE(p->FillComboItems("Walker"));
    EXPECT_EQ(p->items, std::vector<std::string>{"old"});
    t->AddEventParamIniCallBack("Common", "Sound", "Step", "Surface", "T.Fill");
    EXPECT_TRUE(p->FillComboItems("Walker"));
    EXPECT_EQ(p->items, (std::vector<std::string>{"a", "b"}));
    // An empty list is filled for the tester's class on first read.
    p->items.clear();
    ClearNotes();
    // No class is passed here, so the tester's own object supplies "Walker"; that is why Start has
    // to come first.
    EXPECT_EQ(p->GetComboItems().size(), 2u);
    EXPECT_EQ(Notes(), "fill Walker;");
    t->AddEventParamComboCallBack("Common", "Sound", "Step", "Surface", "T.Note");
    ClearNotes();
    p->OnComboChanged("b");
    EXPECT_EQ(Notes(), "b;");
}

// Selecting runs the new filter's script with the class and action joined by a space, and
// deselecting runs the old one's with an empty text.
TEST_F(AnimTesterTest, EventFiltersCallTheirScriptsOnAChangeAndAlwaysSetTheControllersList) {
    Describe();
    // Without an object the answer is false, yet the script still runs; class and action are both
    // empty, which leaves just the space between them.
    EXPECT_FALSE(t->SetEventFilter("Sound"));
    EXPECT_EQ(Notes(), " ;");
    Start();
    // A foreign value is put in so that a skipped write would show in the check below.
    Ctrl()->SetEventFilter("x");
    // The same name again: no select or deselect, but the controller's list is set.
    EXPECT_TRUE(t->SetEventFilter("Sound"));
    EXPECT_EQ(Notes(), "");
    EXPECT_STREQ(Ctrl()->GetEventFilter(), "S.Step,");
    EXPECT_TRUE(t->SetEventFilter("Voice"));
    // The first ";" is "Sound" being deselected with an empty text, then "Voice" is selected with
    // "Walker Walk".
    EXPECT_EQ(Notes(), ";Walker Walk;");
    EXPECT_STREQ(Ctrl()->GetEventFilter(), "S.Say,");
    EXPECT_TRUE(Ctrl()->IsFilteredOut("S.Step"));
    // "All" and an unknown name both give an empty list, and the unknown name is still answered
    // with true.
    const struct {
        const char* name;
        const char* list;
    } cases[] = {{"All", ""}, {"Sound", "S.Step,"}, {"Gone", ""}};
    for (const auto& c : cases) {
        EXPECT_TRUE(t->SetEventFilter(c.name));
        EXPECT_STREQ(Ctrl()->GetEventFilter(), c.list) << c.name;
    }
}

TEST_F(AnimTesterTest, ActionFiltersChooseTheOfferedActionsByTheirScripts) {
    RecordingHost host;
    SetEditorHost(&host);
    Start();
    t->ClearActionFilter();
    // Clearing leaves the built-in "All", so the count goes back to 1 and not to 0.
    EXPECT_EQ(t->GetActionFilterCount(), 1);
    EXPECT_STREQ(t->GetActionFilterName(0), "All");
    EXPECT_EQ(t->GetActionFilterName(1), nullptr);
    t->AddActionFilter("Walking", "T.Walking");
    // An unknown filter offers no actions but is still kept as the current name.
    const struct {
        const char* filter;
        std::vector<std::string> actions;
    } cases[] = {{"All", {"Idle", "Walk", "WalkFast", "SceneWave"}}, {"Walking", {"Walk", "WalkFast"}}, {"Nope", {}}};
    for (const auto& c : cases) {
        t->SetActionFilter(c.filter);
        EXPECT_EQ(t->FilteredActions(), c.actions) << c.filter;
        EXPECT_STREQ(t->GetActionFilter(), c.filter);
    }
    // The loop ended on "Nope", whose list is empty, so even index 0 has no action.
    EXPECT_EQ(t->GetAction(0), nullptr);
    // Only the stored filter reloads, and the host's event list is cleared then.
    host.calls.clear();
    // The current filter is still "Nope", so a reload of "Walking" changes nothing and the host
    // hears nothing.
    t->ReloadActionsOfFilter("Walking");
    EXPECT_TRUE(t->FilteredActions().empty());
    EXPECT_TRUE(host.calls.empty());
    t->SetActionFilter("Walking");
    t->ReloadActionsOfFilter("Walking");
    EXPECT_EQ(t->GetActionCount(), 2);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"ClearTesterEvents()", "IsTesterAutoRefresh()"}));
}

TEST_F(AnimTesterTest, EachTesterKeepsOnlyItsOwnKindOfFilter) {
    CEditorSceneTester* scene = CEditorSceneTester::Get();
    // Both testers receive the same three calls, so a name that one of them lacks was turned away
    // by that tester itself.
    for (const char* name : {"Sound", "SceneCam", "All"})
        for (IEditorAnimTester* tester : {static_cast<IEditorAnimTester*>(t), static_cast<IEditorAnimTester*>(scene)})
            tester->AddEventFilter("Common", name, "", "", "");
    const struct {
        const char* name;
        bool anim, scene;
    } cases[] = {{"Sound", true, false}, {"SceneCam", false, true}, {"All", true, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(t->FindEventFilter(c.name) != nullptr, c.anim) << c.name;
        EXPECT_EQ(scene->FindEventFilter(c.name) != nullptr, c.scene) << c.name;
    }
}

TEST_F(AnimTesterTest, RecordModeHoldsThePlaceWhileStepsStillMove) {
    Start();
    EXPECT_EQ(t->GetStartFrame(), 10);
    EXPECT_EQ(t->GetEndFrame(), 40);
    EXPECT_EQ(t->GetFrameRate(), 30);
    // Frames 10 to 40 at 30 frames a second: 30 / 30 gives 1 second.
    EXPECT_FLOAT_EQ(t->GetDuration(), 1.0f);
    EXPECT_STREQ(t->GetActionName(), "Walk");
    EXPECT_EQ(t->GetCurrentFrame(), 10);
    // Nothing before the first frame.
    t->StepBackward();
    EXPECT_EQ(t->GetCurrentFrame(), 10);
    t->StepForward();
    EXPECT_EQ(t->GetCurrentFrame(), 11);
    t->SetFrame(25);
    EXPECT_EQ(t->GetCurrentFrame(), 25);
    // The offset counts from the action's first frame: 25 - 10 = 15.
    EXPECT_EQ(t->GetCurrentFrameOffset(), 15);
    // Switched on twice and later off once: the mode is a flag and not a counter, so a single
    // false ends it.
    ASSERT_EQ(m.Run("Editor.SetRecordModeForAnmTest(true) Editor.SetRecordModeForAnmTest(true)"), "");
    EXPECT_TRUE(t->IsRecordMode());
    // Frame 30, the time 0.9 and the pause are all ignored in record mode, so the place stays at
    // 25 and the controller keeps running.
    t->SetFrame(30);
    t->SetTime(0.9f);
    t->Pause();
    EXPECT_EQ(t->GetCurrentFrame(), 25);
    EXPECT_FALSE(Ctrl()->IsPaused());
    t->StepForward();
    EXPECT_EQ(t->GetCurrentFrame(), 26);
    ASSERT_EQ(m.Run("Editor.SetRecordModeForAnmTest(false)"), "");
    t->Pause();
    EXPECT_TRUE(Ctrl()->IsPaused());
    t->Play();
    EXPECT_FALSE(Ctrl()->IsPaused());
    // A negative time is held at the start, which is frame 10.
    t->SetTime(-3.0f);
    EXPECT_EQ(t->GetCurrentFrame(), 10);
    t->SetFrame(20);
    // Stop pauses and also rewinds, from frame 20 to 10, while Pause keeps the place.
    t->Stop();
    EXPECT_TRUE(Ctrl()->IsPaused());
    EXPECT_EQ(t->GetCurrentFrame(), 10);
}

TEST_F(AnimTesterTest, EventsAreAddedListedMovedAndRemovedOnTheCurrentAction) {
    Describe();
    Start();
    t->SetFrame(16);
    auto* e = static_cast<sActionEvent*>(t->AddFilterEvent("Sound"));
    ASSERT_NE(e, nullptr);
    // The new event's name holds a zero for the INT and the FLOAT parameter, each with its
    // separator, and not the "5" and "1.5" given in Describe.
    EXPECT_STREQ(e->Name.c_str(), "0,0.0,");
    EXPECT_STREQ(e->GetFuncName(), "S.Step");
    // The time is measured from the first frame: (16 - 10) / 30 = 0.2.
    EXPECT_NEAR(e->Time, 0.2f, 1e-5f);
    EXPECT_EQ(t->AddFilterEvent("Missing"), nullptr);
    // A frame before the action's first gives a negative time.
    sTesterEventRecord early = Record(4, "early", "S.Early");
    // The record's flag ends up as the event's Discardable, checked below.
    early.flag = 0;
    auto* before = static_cast<sActionEvent*>(t->AddEventRecord(&early));
    ASSERT_NE(before, nullptr);
    EXPECT_NEAR(before->Time, -0.2f, 1e-5f);
    EXPECT_EQ(before->Discardable, 0);
    sTesterEventRecord list[4];
    int n = -1;
    t->ListEvents(list, 4, &n);
    ASSERT_EQ(n, 2);
    // The list follows time and not the order of adding: -0.2 comes before 0.2 although it was
    // added second.
    EXPECT_EQ(list[0].event, before);
    EXPECT_EQ(list[1].frame, 16);
    EXPECT_STREQ(list[1].function, "S.Step");
    // With room for one record the count is what was written, not the two events that exist.
    t->ListEvents(list, 1, &n);
    EXPECT_EQ(n, 1);
    // A moved record leaves its old event; a pointer that is no event of the action is refused.
    sTesterEventRecord moved = list[0];
    moved.frame = 31;
    auto* after = static_cast<sActionEvent*>(t->ModifyEventRecord(&moved));
    ASSERT_NE(after, nullptr);
    // Frame 31 gives (31 - 10) / 30 = 0.7.
    EXPECT_NEAR(after->Time, 0.7f, 1e-5f);
    // The channel's next event must point into the changed list, since the event it may have held
    // was replaced.
    EXPECT_EQ(Ctrl()->GetChannel(0)->nextEvent, Ctrl()->GetChannel(0)->action->GetFirstEvent());
    // The address of the record itself is not an event of the action, so removing is refused and
    // firing has no effect; the count of 2 also shows that the move replaced its event.
    EXPECT_FALSE(t->RemoveEvent(&moved));
    t->FireEvent(&moved);
    EXPECT_EQ(Ctrl()->GetChannel(0)->action->GetEventCount(), 2);
    EXPECT_TRUE(t->RemoveEvent(after));
    EXPECT_EQ(Ctrl()->GetChannel(0)->action->GetEventCount(), 1);
}

TEST_F(AnimTesterTest, UpdatePreviewsTracksOnlyWhileAnEarlierSwitchIsOn) {
    Start();
    cActionMove* walk = Ctrl()->GetChannel(0)->action;
    cActionTrack* track = walk->GetTracks().AddTrack("Invulnerable");
    track->Info = "T";
    track->Resize(3);
    const char* infos[] = {"A", "B", "C"};
    // Three items need four keys: 10, 20, 30 and the closing 40 set after the loop. An item lasts
    // from its own key to the next.
    for (int i = 0; i < 3; ++i) {
        track->SetKey(i, 10 + 10 * i);
        track->GetItem(i)->Info = infos[i];
    }
    track->SetKey(3, 40);
    // The empty item is passed over, so "C" appears in none of the expected notes.
    track->GetItem(2)->bEmpty = 1;
    CTrackTimingManager* k = CTrackTimingManager::GetInstance();
    k->AddFilter("Common", "Combat", "", "", "");
    const float v[3] = {0, 0, 0};
    k->AddTrackTypeToFilter("Common", "Combat", "Invulnerable", "F.On", "F.Move", v, "T.Note");
    // Frame 25 lies between the keys 20 and 30, so the item at the frame is "B".
    t->SetFrame(25);
    // The switches are, in order, selected event, listed events, all track items and the item at
    // the frame. The last one alone previews nothing; with the selected-event switch on it gives
    // "T B". With all items on, "B" is not previewed twice.
    const struct {
        bool switches[4];
        const char* notes;
    } cases[] = {
        {{false, false, false, true}, ""},
        {{false, false, true, true}, "T A;T B;"},
        {{true, false, false, true}, "T B;"},
    };
    for (const auto& c : cases) {
        t->SetPreviewSelectedEvent(c.switches[0]);
        t->SetPreviewListedEvents(c.switches[1]);
        t->SetPreviewAllTrackItems(c.switches[2]);
        t->SetPreviewTrackItemAtFrame(c.switches[3]);
        ClearNotes();
        t->Update();
        EXPECT_EQ(Notes(), c.notes);
    }
}

TEST_F(AnimTesterTest, TheHostsSelectionsArePreviewedThroughTheCurrentFilter) {
    Describe();
    Start();
    t->SetEventFilter("Sound");
    RecordingHost host;
    // The host answers in pairs of type and event name.
    host.answerLists["GetTesterSelection"] = {"Step", "7,1.0,"};
    // Two full pairs and a trailing "Step" without a name. "Unknown" is no type of the filter and
    // the odd entry has no partner, so one preview remains.
    host.answerLists["GetTesterNames"] = {"Step", "1,0.5,", "Unknown", "x", "Step"};
    SetEditorHost(&host);
    t->SetPreviewSelectedEvent(true);
    t->SetPreviewListedEvents(true);
    ClearNotes();
    t->Update();
    EXPECT_EQ(Notes(), "7,1.0,;1,0.5,;");
}

TEST_F(AnimTesterTest, AGoneObjectOrAMissingActionAnswersEmpty) {
    MakeClass("Empty", {});
    cWithLifeEntity* empty = MakeCharacter("Empty01", "Empty");
    t->SetObject(empty);
    // An object without actions answers -1 for duration and rate, while a deleted object answers 0
    // for both further down.
    EXPECT_FLOAT_EQ(t->GetDuration(), -1.0f);
    EXPECT_EQ(t->GetFrameRate(), -1);
    EXPECT_EQ(t->GetEndFrame(), 0);
    EXPECT_EQ(t->GetActionName(), nullptr);
    Start();
    delete strider;
    strider = nullptr;
    // The tester notices that its object is gone instead of keeping the old pointer.
    EXPECT_EQ(t->GetObject(), nullptr);
    EXPECT_FLOAT_EQ(t->GetDuration(), 0.0f);
    EXPECT_EQ(t->GetFrameRate(), 0);
    // With no object these calls must simply return; reaching the checks below is the test.
    t->SetFrame(20);
    t->StepForward();
    t->Play();
    EXPECT_EQ(t->AddFilterEvent("Sound"), nullptr);
    int n = -1;
    // A null list with no room is accepted, and the count is still written over the -1.
    t->ListEvents(nullptr, 0, &n);
    EXPECT_EQ(n, 0);
}

} // namespace
