// The track timing manager through its script methods: the tester kinds'
// filter groups, items and ranges through a recording host with the host's
// change notice, callbacks, the combo lookups' tester kind, and tracks added
// to and stored into the tested action.
#include "TesterFixture.h"

#include "Actions/ActionTrack.h"

namespace {

class TrackTimingManagerTest : public TesterFixture {
protected:
    void SetUp() override {
        TesterFixture::SetUp();
        // Three filters in the group "Common", with one track type in Combat and one in SceneCam.
        // The default '2' and the suffix '/' of Level come back later as the new track's text
        // "2/".
        ASSERT_EQ(m.Run("K = Editor.GetTrackTimingManager() "
                        "K:AddFilter('Common', 'SceneCam', '', '', '') K:AddFilter('Common', 'All', '', '', '') "
                        "K:AddFilter('Common', 'Combat', '', '', '') "
                        "K:AddTrackTypeToFilter('Common', 'Combat', 'Invulnerable', 'T.On', 'T.Move', 1, 2, 3, '') "
                        "K:AddTrackTypeToFilter('Common', 'SceneCam', 'Cut', 'T.Cut', '', 0, 0, 0, '') "
                        "K:AddTrackParamsToType('Common', 'Combat', 'Invulnerable', 'Level', 'INT', '/', 0, 9, 1, '2') "
                        "K:AddTrackParamsToType('Common', 'SceneCam', 'Cut', 'Lens', 'STRING', ',', 0, 0, 0, '') "
                        "function T.Changed(item) notes = notes .. 'changed ' .. item.Name .. ';' end"),
                  "");
        k = CTrackTimingManager::GetInstance();
    }
    // Flattens the groups to "group/filter" names in their stored order, so one comparison covers
    // both membership and order.
    static std::vector<std::string> Names(const FilterGroups<TrackTypeParamInfo>& groups) {
        std::vector<std::string> names;
        for (const auto& g : groups)
            for (const auto& f : g.second)
                names.push_back(g.first + "/" + f->filterName);
        return names;
    }

    CTrackTimingManager* k = nullptr;
};

TEST_F(TrackTimingManagerTest, SceneFiltersServeTheSceneTesterAndAllServesBoth) {
    // Both lists keep the order in which the filters were added: SceneCam, All, Combat.
    EXPECT_EQ(Names(k->AnimGroups()), (std::vector<std::string>{"Common/All", "Common/Combat"}));
    EXPECT_EQ(Names(k->SceneGroups()), (std::vector<std::string>{"Common/SceneCam", "Common/All"}));
    EXPECT_EQ(m.Eval("K:GetTrackCallbacks('Invulnerable')"), "T.On,T.Move");
    // An unknown type gives two empty names, so just the comma between them is left.
    EXPECT_EQ(m.Eval("K:GetTrackCallbacks('Nothing')"), ",");
    // The combo methods try the animation tester's data, then the scene tester's; the kind stays.
    ASSERT_EQ(m.Run("K:AddTrackParamComboItem('Common', 'Combat', 'Invulnerable', 'Level', 'high')"), "");
    EXPECT_EQ(k->GetTesterKind(), 0);
    EXPECT_EQ(k->FindTrackParam("Combat", "Invulnerable", "Level", nullptr)->items, std::vector<std::string>{"high"});
    ASSERT_EQ(m.Run("K:AddTrackComboCallBack('Common', 'Combat', 'Invulnerable', 'Missing', 'T.Note')"), "");
    // The parameter is in neither tester's data, so the search ends on the scene tester's, kind 1,
    // and the kind is not set back.
    EXPECT_EQ(k->GetTesterKind(), 1);
    ASSERT_EQ(m.Run("K:AddTrackParamComboItem('Common', 'SceneCam', 'Cut', 'Lens', 'wide')"), "");
    // The call began with kind 1 and ends with 0, and the item has reached Lens all the same.
    EXPECT_EQ(k->GetTesterKind(), 0);
    EXPECT_EQ(k->FindTrackParam("SceneCam", "Cut", "Lens", nullptr)->items, std::vector<std::string>{"wide"});
    ASSERT_EQ(m.Run("K:ClearTrackTypes()"), "");
    EXPECT_TRUE(k->AnimGroups().empty());
    EXPECT_TRUE(k->SceneGroups().empty());
}

TEST_F(TrackTimingManagerTest, ItemsAreHostRowsWithRangesAndTheHostsChangeNoticeRunsTheirScript) {
    RecordingHost host;
    // The answers become handles, 7 for the item and 8 for the range, and later calls carry them
    // as first argument. The host answers by operation name alone, so a second item is given 7
    // too.
    host.answers["CreateTrackItem"] = "7";
    host.answers["CreateTrackRange"] = "8";
    SetEditorHost(&host);
    k->SetTrackFilter("Combat");
    // Loose is not in the Combat filter, so the result is nil and the host is not asked: the call
    // list below begins with Invulnerable.
    EXPECT_EQ(m.Eval("K:CreateTrackItem('Loose', 'row', '', '', 0, 0, 0) == nil"), "true");
    // The zeros passed here do not reach the host; the row takes 1, 2, 3 from the type's entry.
    // The range's start of 10.7 is cut to 10.
    ASSERT_EQ(m.Run("I = K:CreateTrackItem('Invulnerable', 'row', 'a', 'b', 0, 0, 0) I.OnChange = 'T.Changed' "
                    "R = I:CreateRange(10.7, 20, 'hit') R:AddNode(12, 'x')"),
              "");
    EXPECT_EQ(m.Eval("I.Name, I:GetRange(0) == R, I:GetRange(1) == nil"), "Invulnerable,true,true");
    const std::vector<std::string> made = {"CreateTrackItem(Invulnerable,row,Invulnerable,1,2,3)",
                                           "CreateTrackRange(7,10,20,hit)", "AddTrackNode(8,12,x)"};
    EXPECT_EQ(host.calls, made);
    // The row's colour and the range's nodes are the host's.
    host.answerLists["ControlGet"] = {"1", "0.5 0.25 1 1"};
    host.answers["GetTrackNodeFrame"] = "12";
    host.answers["GetTrackNodeValue"] = "x";
    // The colour comes from the second value of the ControlGet answer, one text of four numbers: x
    // is 0.5 and y is 0.25.
    EXPECT_EQ(m.Eval("I.Color.x, I.Color.y, R:GetNodeFrame(0), R:GetNodeValue(0)"), "0.5,0.25,12,x");
    EXPECT_EQ(host.calls[3], "ControlGet(7,v,Color)");
    host.calls.resize(3);
    // The handle 7 leads to the item, whose OnChange name is then run as a script function with
    // the item as argument.
    EXPECT_TRUE(DispatchTrackItemNotice(7, "change"));
    EXPECT_EQ(Notes(), "changed Invulnerable;");
    EXPECT_FALSE(DispatchTrackItemNotice(7, "other"));
    // With "All" a type in no filter still makes an item.
    k->SetTrackFilter("All");
    EXPECT_EQ(m.Eval("K:CreateTrackItem('Loose', '', '', '', 0, 0, 0) ~= nil"), "true");
    host.calls.clear();
    ASSERT_EQ(m.Run("K:DeleteTrackItem('Invulnerable')"), "");
    // The range is destroyed before the item it lies on.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"DestroyTrackRange(8)", "DestroyTrackItem(7)"}));
    EXPECT_FALSE(DispatchTrackItemNotice(7, "change"));
    EXPECT_EQ(m.Eval("K:GetTrackItem('Invulnerable') == nil, K:GetTrackItem('Loose') ~= nil"), "true,true");
    ASSERT_EQ(m.Run("K:ClearTrackItems()"), "");
    EXPECT_EQ(k->ItemCount(), 0);
    EXPECT_EQ(host.Last(), "TracksCleared()");
}

TEST_F(TrackTimingManagerTest, TracksAddedOnceAndStoredSegmentsAreWhatTheControllerReads) {
    MakeClass("Walker", {"Idle", "Walk"});
    cWithLifeEntity* strider = MakeCharacter("Strider", "Walker");
    CEditorAnimTester* t = CEditorAnimTester::Get();
    t->SetObject(strider);
    t->SetAction("Walk");
    cActCtrl* ctrl = strider->GetActCtrl();
    ASSERT_TRUE(k->AddTrackToAction("Invulnerable"));
    // Looks in the action that channel 0 plays after SetAction, so the track is seen where the
    // controller reads it, not in the manager.
    cActionTrack* track = ctrl->GetChannel(0)->action->GetTracks().FindTrack("Invulnerable");
    ASSERT_NE(track, nullptr);
    EXPECT_STREQ(track->Info.c_str(), "2/");
    EXPECT_STREQ(track->GetOnSwitch(), "T.On");
    EXPECT_STREQ(track->GetOnMove(), "T.Move");
    EXPECT_TRUE(ctrl->GetExecTracks());
    // Twice: refused, the track as it was, the switch set again.
    track->Info = "changed";
    // The changed text would be "2/" again if the refused call had rebuilt the track.
    EXPECT_FALSE(k->AddTrackToAction("Invulnerable"));
    EXPECT_STREQ(track->Info.c_str(), "changed");
    EXPECT_TRUE(ctrl->GetExecTracks());
    std::vector<sTrackRangeRecord> ranges(2);
    ranges[0].start = 10;
    ranges[0].end = 20;
    testers::Copy(ranges[0].text, "hit");
    ranges[1].start = 20;
    ranges[1].end = 30;
    ranges[1].flag = 1;
    testers::Copy(ranges[1].text, "rest");
    EXPECT_TRUE(k->StoreTrackToAction("Invulnerable", "3/", ranges));
    EXPECT_STREQ(track->Info.c_str(), "3/");
    EXPECT_TRUE(ctrl->GetExecTracks());
    EXPECT_STREQ(ctrl->GetTrackInfoAt(0, "Invulnerable", 15.0f), "hit");
    // Frame 25 lies in the second range, but that one has flag 1 and its text is not given,
    // whereas frame 15 finds "hit" in the first.
    EXPECT_EQ(ctrl->GetTrackInfoAt(0, "Invulnerable", 25.0f), nullptr);
    // Storing changes a track the action already has and does not add one, so "Missing" is
    // refused.
    EXPECT_FALSE(k->StoreTrackToAction("Missing", "", ranges));
    std::vector<std::string> types;
    EXPECT_EQ(k->ListActionTrackTypes("Walk", &types), 1);
    EXPECT_EQ(types, std::vector<std::string>{"Invulnerable"});
    EXPECT_TRUE(k->RemoveTrackFromAction("Invulnerable"));
    EXPECT_FALSE(ctrl->HasTrack(0, "Invulnerable"));
}

TEST_F(TrackTimingManagerTest, TheHostsSelectedTrackIsPreviewedThroughTheCurrentFilterOnly) {
    MakeClass("Walker", {"Walk"});
    RecordingHost host;
    // The first value names the track type; the others go to its preview function, so T.Note
    // receives "up" and "left".
    host.answerLists["GetTesterEventSelection"] = {"Shield", "up", "left"};
    SetEditorHost(&host);
    const float v[3] = {0, 0, 0};
    k->AddTrackTypeToFilter("Common", "Combat", "Shield", "T.On", "T.Move", v, "T.Note");
    // No object: nothing asked.
    k->PreviewSelectedTrack();
    EXPECT_TRUE(host.calls.empty());
    CEditorAnimTester::Get()->SetObject(MakeCharacter("Strider", "Walker"));
    // Shield was added to Combat alone. "All" previews nothing for it, unlike item creation, where
    // "All" lets through a type that is in no filter.
    const struct {
        const char* filter;
        const char* notes;
    } cases[] = {{"All", ""}, {"Combat", "up left;"}, {"SceneCam", ""}};
    for (const auto& c : cases) {
        k->SetTrackFilter(c.filter);
        // T.Note appends, so the notes are emptied before each case.
        ClearNotes();
        k->PreviewSelectedTrack();
        EXPECT_EQ(Notes(), c.notes) << c.filter;
    }
}

} // namespace
