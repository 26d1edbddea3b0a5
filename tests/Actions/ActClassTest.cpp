// Action classes and the class list: names, duplicates, sounds, the class
// model and its measurements, the character settings by name, and the
// persistent data on the tag stream.
#include "ActionsTestUtil.h"

#include "Sound/SoundFMod.h"

#include <cmath>
#include <cstring>

namespace {

// The odd start value makes a getter that reports success without writing show up in the
// comparison.
double Number(cBaseScriptType* o, const char* name) {
    double v = -12345;
    EXPECT_TRUE(ScriptAccessNumber(o, name, &v, false)) << name;
    return v;
}
void SetNumber(cBaseScriptType* o, const char* name, double v) {
    EXPECT_TRUE(ScriptAccessNumber(o, name, &v, true)) << name;
}
std::string Text(cBaseScriptType* o, const char* name) {
    const char* t = nullptr;
    return ScriptAccessString(o, name, &t, false) && t ? t : "<none>";
}
// Returns the result instead of expecting success, because several tests check that a write is
// refused.
bool SetText(cBaseScriptType* o, const char* name, const char* v) {
    return ScriptAccessString(o, name, &v, true);
}

} // namespace

TEST_F(ActionsTest, ListNamesAreCaseSensitiveAndDuplicatesStayUnlisted) {
    cActClassList* list = GetActClassList();
    cActClass* orc = list->CreateClass("Orc");
    cActClass* lower = list->CreateClass("orc");
    EXPECT_NE(orc, lower);
    EXPECT_EQ(list->FindClass("Orc"), orc);
    EXPECT_EQ(list->FindClass("ORC"), nullptr);

    // A repeated name still yields a new, usable object, but lookups keep finding the first one.
    cActClass* second = list->CreateClass("Orc");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(Logged("CHashTable3: Symbol already defined: 'Orc'\n"));
    EXPECT_EQ(list->FindClass("Orc"), orc);
    second->Life = 5; // usable, owned by the list, never found

    // A held reference blocks deletion by name. Once it is released the deletion works, and the
    // unlisted second "Orc" does not take over the freed name.
    orc->AddRef();
    EXPECT_FALSE(list->DeleteClass("Orc"));
    orc->Release();
    EXPECT_TRUE(list->DeleteClass("Orc"));
    EXPECT_FALSE(list->DeleteClass("Orc"));
    EXPECT_EQ(list->FindClass("Orc"), nullptr);

    // The fixture's list is still there, so a second Init returns null and only logs.
    EXPECT_EQ(InitActClassList(), nullptr);
    EXPECT_TRUE(Logged("WARNING at InitActClassList(): ActClassList can´t be created because already exists.\n"));
    // A referenced class still goes with the list, after its error line.
    lower->AddRef();
    // `lower` must not be used after this, since its class goes with the list in spite of the
    // reference. The next call finds no list and only logs.
    DoneActClassList();
    EXPECT_TRUE(Logged("ERROR : The class orc is going to be deleted but the reference counter is 1\n"));
    DoneActClassList();
    EXPECT_TRUE(Logged("WARNING at DoneActClassList(): ActClassList can´t be deleted because doesn´t exists.\n"));
}

TEST_F(ActionsTest, ActionsByNameAndDuplicatesOnlyInTheList) {
    cActClass* c = NewClass("Walker");
    cActionMove* relax = c->CreateAction("Relax");
    cActionMove* lower = c->CreateAction("relax");
    // The duplicate is logged and cannot be found by name, yet it is created and stays in the
    // class's chain of actions, in creation order.
    cActionMove* dup = c->CreateAction("Relax");
    EXPECT_TRUE(Logged("Cannot load action (Walker)->Relax\n"));
    EXPECT_EQ(c->FindAction("Relax"), relax);
    EXPECT_EQ(c->FindAction("relax"), lower);
    EXPECT_EQ(c->FindAction("RELAX"), nullptr);
    std::vector<cActionMove*> order;
    for (cActionMove* a = c->GetFirstAction(); a; a = a->next)
        order.push_back(a);
    EXPECT_EQ(order, (std::vector<cActionMove*>{relax, lower, dup}));
    // The class description and the default action by name.
    EXPECT_STREQ(c->GetDescription(), "Action Class 'Walker'");
    EXPECT_TRUE(SetText(c, "DefAction", "relax"));
    EXPECT_EQ(Text(c, "DefAction"), "relax");
    // An unknown action name is accepted by the access but clears the default action, so the old
    // "relax" does not survive.
    EXPECT_TRUE(SetText(c, "DefAction", "Missing"));
    EXPECT_EQ(Text(c, "DefAction"), "");
}

TEST_F(ActionsTest, SoundResourcesKeepOrderAndRefuseDuplicates) {
    // Without the library the sample table still keeps the keys.
    SoundInitVar() = 0;
    SoundSystemInit();
    // Looks in the sound system's own table, so it tells whether a sample is registered there and
    // not merely listed in the class. It needs SoundSystemInit to have run.
    auto loaded = [](const char* key) { return static_cast<CSoundFMod*>(GetSoundSys())->FindSample(key) != nullptr; };
    cActClass* c = NewClass("Walker");
    c->AddSoundRes("Sounds/Hit.wav");
    SetText(c, "AddSoundRes", "Sounds\\Roar.wav");
    c->AddSoundRes("Step.ogg");
    // Folder and extension are dropped and case is ignored, so this clashes with "Sounds/Hit.wav".
    // Four additions therefore leave three sounds.
    c->AddSoundRes("other/HIT.wav");
    EXPECT_TRUE(Logged("[ActClass] Duplicated SoundRes: HIT (Walker)\n"));
    EXPECT_EQ(c->GetSoundCount(), 3);
    // Sounds count from 1, and index 0 gives the first one as well. With three sounds, 1 to 3 are
    // valid and 4 gives null.
    EXPECT_STREQ(c->GetSoundRes(0), "Hit");
    EXPECT_STREQ(c->GetSoundRes(1), "Hit");
    EXPECT_STREQ(c->GetSoundRes(3), "Step");
    EXPECT_EQ(c->GetSoundRes(4), nullptr);
    EXPECT_TRUE(loaded("Roar"));
    // Frees the samples as well as the list of names, and unloads the class model.
    c->FreeResources();
    EXPECT_EQ(c->GetSoundCount(), 0);
    EXPECT_FALSE(loaded("Roar"));
    EXPECT_FALSE(c->GetModel().IsLoaded());
    SoundSystemShutdown();
    // The variable is global, so the value is put back for the tests that run after this one.
    SoundInitVar() = 1;
}

TEST_F(ActionsTest, ModelIsSetOnceAndGivesCentresAndFloorHeight) {
    cActClass* c = NewClass("Walker");
    EXPECT_EQ(c->CenterMove, V3D(0, 60, 20));
    EXPECT_EQ(c->Center3Aim, V3D(0, 60, 20));
    EXPECT_FLOAT_EQ(c->GetRootToFloorHeight(), 90.0f);
    // The displacement is subtracted from the measured height: 90 - 5 = 85.
    c->YModelDisp = 5;
    EXPECT_FLOAT_EQ(c->GetRootToFloorHeight(), 85.0f); // measured at every call
    // A forced distance replaces the whole result. The displacement of 5 is still set but no
    // longer counts, or this would give 28.
    c->ForcedFloorDist = 33;
    EXPECT_FLOAT_EQ(c->GetRootToFloorHeight(), 33.0f);

    // The first model stays for the life of the class. The refusal must also leave the centres
    // alone, since they were measured on that model.
    EXPECT_FALSE(c->SetModelFilePath("Models/Test/Bare.M3D"));
    EXPECT_TRUE(Logged("WARNING: 'Walker' Active class already has assigned 'Models/Test/Walker.M3D' as model.\n "
                       "'Models/Test/Bare.M3D' can't be assigned.\n"));
    EXPECT_EQ(Text(c, "ModelFilePath"), kModel);
    EXPECT_EQ(c->CenterMove, V3D(0, 60, 20));

    // Created without a model so that the path can be set by name here.
    cActClass* bare = NewClass("Bare", false);
    SetText(bare, "ModelPreset", "Low");
    SetText(bare, "ModelFilePath", "Models/Test/Bare.M3D");
    EXPECT_EQ(Text(bare, "ModelPreset"), "Low");
    // With no root or floor node there is nothing to measure: centres and height stay zero, and a
    // log line tells why.
    EXPECT_EQ(bare->CenterMove, V3D());
    EXPECT_EQ(bare->GetRootToFloorHeight(), 0.0f);
    EXPECT_TRUE(Logged("class 'Bare' has no DC_Root or DC_Floor node"));
}

TEST_F(ActionsTest, NodeNamesResolveInTheClassModel) {
    cActClass* c = NewClass("Walker");
    EXPECT_TRUE(SetText(c, "GrabNode", "Arm"));
    EXPECT_EQ(Text(c, "GrabNode"), "Arm");
    // A node missing from the model is not a refused access: the call succeeds, the index becomes
    // -1 and the name reads back empty.
    EXPECT_TRUE(SetText(c, "HitNode", "Nowhere"));
    EXPECT_EQ(c->HitNode, -1);
    EXPECT_EQ(Text(c, "HitNode"), "");
    // The name matches in any case. Script names count from 1 and GetWhipNode from 0, so
    // "whipnode3" is index 2.
    EXPECT_TRUE(SetText(c, "whipnode3", "Whip03"));
    EXPECT_EQ(c->GetWhipNode(2), c->GetModel().FindNode("Whip03"));
    // 0 and 5 lie just outside the range, X is no digit, and 12 begins with a valid digit but has
    // one too many.
    for (const char* bad : {"WhipNode0", "WhipNode5", "WhipNodeX", "WhipNode12"}) {
        // Cleared on each round, or the message from an earlier name would satisfy the check for
        // the next one.
        Log().clear();
        EXPECT_FALSE(SetText(c, bad, "Whip01")) << bad;
        EXPECT_TRUE(Logged("a whip node is WhipNode1 to WhipNode4")) << bad;
    }
    SetText(c, "SoundNode", "Spine");
    EXPECT_EQ(c->SoundNode, c->GetModel().FindNode("Spine"));
}

TEST_F(ActionsTest, SettingsByNameWithTheirKinds) {
    cActClass* c = NewClass("Walker");
    EXPECT_NEAR(Number(c, "UserSlotFPS"), 60.0, 1e-5);
    // Rate and time are two views of one setting: 30 per second reads as 1/30 s, and 0.5 s reads
    // as 2 per second.
    SetNumber(c, "UserSlotFPS", 30);
    EXPECT_NEAR(Number(c, "UserSlotTime"), 1.0 / 30, 1e-7);
    SetNumber(c, "UserSlotTime", 0.5);
    EXPECT_NEAR(Number(c, "UserSlotFPS"), 2.0, 1e-6);
    EXPECT_NEAR(Number(c, "HiddenFarSlotFPS"), 10.0, 1e-5);
    EXPECT_NEAR(Number(c, "RCHiddenSlotFPS"), 5.0, 1e-5);

    // One radius is stored under six names, so writing one changes what the others read.
    SetNumber(c, "PhyRadius", 25);
    for (const char* alias : {"Radius", "VRadius", "WRadius", "vRadius", "wRadius"})
        EXPECT_DOUBLE_EQ(Number(c, alias), 25.0) << alias;

    // Flags are reduced to 0 or 1, so 5 is stored as 1.
    SetNumber(c, "CanJump", 5);
    EXPECT_EQ(c->CanJump, 1);
    EXPECT_DOUBLE_EQ(Number(c, "CanJump"), 1.0);
    // Written with one spelling and read with another; both must reach the same flag.
    SetNumber(c, "CreateRagdollParts", 0);
    EXPECT_DOUBLE_EQ(Number(c, "CreateRagDollParts"), 0.0);

    // Degrees in scripts, radians in the field: 90 is stored as pi / 2.
    EXPECT_NEAR(Number(c, "TurnAngLimit"), 45.0, 1e-4);
    SetNumber(c, "TurnAngLimit", 90);
    EXPECT_NEAR(c->TurnAngLimit, M_PI / 2, 1e-6);

    EXPECT_EQ(Text(c, "Size"), "average");
    // Sizes are matched in any case and read back in lower case. An unknown word is logged and
    // leaves the previous size, here "large".
    SetText(c, "Size", "LARGE");
    EXPECT_EQ(c->Size, cActClass::SIZE_LARGE);
    SetText(c, "Size", "huge");
    EXPECT_TRUE(Logged("ERROR : 'huge' invalid value for <Entity>.Size \n"));
    EXPECT_EQ(Text(c, "Size"), "large");

    SetNumber(c, "RagDollWeightModifier", 2.5);
    EXPECT_FLOAT_EQ(c->RagDollWeightModifier, 2.5f);
    // Zero is not accepted. Unlike an unknown size, it does not keep the previous value: 2.5 is
    // replaced by the default of 1.
    SetNumber(c, "RagDollWeightModifier", 0);
    EXPECT_TRUE(Logged("Invalid ragdoll weight modifier, setting to default: 1.0\n"));
    EXPECT_FLOAT_EQ(c->RagDollWeightModifier, 1.0f);

    // Writing one component leaves the other two at 0.
    SetNumber(c, "SoundDispY", 7);
    EXPECT_EQ(c->SoundDisp, V3D(0, 7, 0));
    EXPECT_EQ(Text(c, "ClimbType"), "Veldane");
    EXPECT_EQ(Text(c, "Name"), "Walker");
    // The name can be read but not written; the list finds classes by it.
    EXPECT_FALSE(SetText(c, "Name", "Other"));
    EXPECT_TRUE(SetText(c, "OnDeath", "Lib.Died"));
    EXPECT_EQ(Text(c, "OnDeath"), "Lib.Died");
    EXPECT_EQ(c->GetScoreSwitch(), 2);
    EXPECT_DOUBLE_EQ(Number(c, "MaxSprintTime"), -1.0);
    EXPECT_DOUBLE_EQ(Number(c, "WeaponSlots"), 1.0);
}

TEST_F(ActionsTest, PersistentDataOfASmallClassHasItsBytes) {
    cActClass* c = NewClass("Walker");
    c->AddSoundRes("A.wav");
    c->CreateAction("Idle"); // nothing persistent: writes nothing
    // The comparison is byte for byte. A changed tag, order or field width would fail here, even
    // where writer and reader changed together and a round trip still passed.
    const std::vector<uint8_t> expected = {
        1,                  // begin
        4, 1, 0, 0, 0,      // FootStepType
        3, 1, 0, 0, 0, 'A', // the sound's base name
        2,                  // end
        1, 2,               // the action block, empty
        0,                  // the stream's exit tag
    };
    EXPECT_EQ(SaveBytes(c), expected);
}

TEST_F(ActionsTest, PersistentDataLoadsIntoAFreshClass) {
    cActClass* c = NewClass("Walker");
    c->FootStepType = 3;
    for (const char* s : {"Hit.wav", "Roar.wav", "Step.wav"})
        c->AddSoundRes(s);
    // The whip nodes must be set before the hit check is added, since the check keeps the
    // positions of these four nodes.
    for (int i = 1; i <= 4; ++i)
        SetText(c, ("WhipNode" + std::to_string(i)).c_str(), ("Whip0" + std::to_string(i)).c_str());
    cActionMove* walk = c->CreateAction("Walk");
    walk->SetAnimFile(kWalk);
    c->CreateAction("Idle");
    // Of the two events only this one is marked persistent, so one event is expected after
    // loading.
    sActionEvent* kept = walk->AddEventAtTime(0.5f, false);
    kept->Persistent = 1;
    kept->Name = "3:0.5;1!FLOOR";
    kept->SetFunc("!AnmStepEvent");
    kept->Discardable = 0;
    walk->AddEventAtTime(0.25f, false)->Name = "not saved";
    walk->AddHitCheck(0.4f, 1, 2, 3, 4, 5);
    cActionTrack* swing = walk->GetTracks().AddTrack("Swing");
    swing->bPersistent = 1;
    // Two items need three keys, because item i lies between key i and key i + 1. That is why key
    // 2 is set as well.
    swing->Resize(2);
    swing->SetKey(0, 0);
    swing->SetKey(1, 10);
    swing->SetKey(2, 20);
    swing->GetItem(1)->Info = "hard";
    swing->GetItem(0)->bEmpty = 1;
    swing->SetOnSwitch("Lib.Switched");
    walk->GetTracks().AddTrack("Scratch"); // not persistent
    const std::vector<uint8_t> bytes = SaveBytes(c);

    // The list is rebuilt so that nothing from the saved class can reach the loaded one.
    DoneActClassList();
    InitActClassList();
    cActClass* d = NewClass("Walker");
    // The action has to exist before loading, since the data fills actions by name and does not
    // create them.
    cActionMove* walk2 = d->CreateAction("Walk");
    ASSERT_TRUE(LoadBytes(d, bytes));
    EXPECT_EQ(d->FootStepType, 3);
    ASSERT_EQ(d->GetSoundCount(), 3);
    // The order turns round on the way: Hit, Roar, Step were added, and loading gives Step first
    // and Hit last.
    EXPECT_STREQ(d->GetSoundRes(1), "Step");
    EXPECT_STREQ(d->GetSoundRes(3), "Hit");

    ASSERT_EQ(walk2->GetEventCount(), 1);
    sActionEvent* e = walk2->GetFirstEvent();
    EXPECT_FLOAT_EQ(e->Time, 0.5f);
    EXPECT_EQ(std::string(e->Name.c_str()), "3:0.5;1!FLOOR");
    EXPECT_STREQ(e->GetFuncName(), "!AnmStepEvent");
    EXPECT_EQ(e->Discardable, 0);
    EXPECT_EQ(e->Persistent, 1);

    ASSERT_EQ(walk2->GetHitChecks().size(), 1u);
    const sHitCheck& h = walk2->GetHitChecks()[0];
    EXPECT_FLOAT_EQ(h.time, 0.4f);
    // Stored last-given first: the fourth, third, second and first numbers, then the fifth.
    const int values[5] = {4, 3, 2, 1, 5};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(h.values[k], values[k]) << k;
    // No whip node is set on `d` in this test, so the positions 10, 20, 30 and 40 must come from
    // the saved bytes.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(h.whip[k], V3D(10.0f * (k + 1), 0, 0));

    cActionTrack* t = walk2->GetTracks().FindTrack("Swing");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(walk2->GetTracks().FindTrack("Scratch"), nullptr);
    EXPECT_EQ(t->GetCount(), 2);
    EXPECT_EQ(t->GetKey(2), 20);
    EXPECT_EQ(t->GetItem(0)->bEmpty, 1);
    EXPECT_EQ(std::string(t->GetItem(1)->Info.c_str()), "hard");
    EXPECT_STREQ(t->GetOnSwitch(), "Lib.Switched");
    EXPECT_EQ(t->bPersistent, 1);
    EXPECT_EQ(walk2->GetTracks().GetNumActive(), 1);
    // Fired, the event calls its command with the entity, its text and its time.
    e->Fire("Kestrel");
    EXPECT_EQ(LastStepCall(), "AnmStepEvent Kestrel 3:0.5;1!FLOOR");
}

TEST_F(ActionsTest, LoadingStaysInStepAndStopsOnDamage) {
    cActClass* c = NewClass("Walker");
    // "Run" is saved before "Walk". If skipping it consumed one byte too many or too few, the
    // "Walk" record would be misread.
    for (const char* name : {"Run", "Walk"}) {
        cActionMove* a = c->CreateAction(name);
        a->SetAnimFile(kWalk);
        a->AddEventAtTime(0.1f, false)->Persistent = 1;
        a->GetTracks().AddTrack("Swing")->bPersistent = 1;
    }
    const std::vector<uint8_t> bytes = SaveBytes(c);

    DoneActClassList();
    InitActClassList();
    // No "Run" here, and "Walk" already has its track: both records are consumed.
    cActClass* d = NewClass("Walker");
    cActionMove* walk = d->CreateAction("Walk");
    cActionTrack* mine = walk->GetTracks().AddTrack("Swing");
    mine->Info = "mine";
    ASSERT_TRUE(LoadBytes(d, bytes));
    EXPECT_TRUE(Logged("no action 'Run', its data is skipped"));
    EXPECT_TRUE(Logged("track 'Swing' exists"));
    EXPECT_EQ(walk->GetEventCount(), 1);
    // The existing track wins over the saved one and keeps its text, while the event from the same
    // record is still added.
    EXPECT_EQ(walk->GetTracks().FindTrack("Swing"), mine);
    EXPECT_EQ(std::string(mine->Info.c_str()), "mine");

    // Cut inside the second action's record: the first action's events stay.
    DoneActClassList();
    InitActClassList();
    cActClass* e = NewClass("Walker");
    cActionMove* run = e->CreateAction("Run");
    e->CreateAction("Walk");
    // Loading is not undone on damage. It returns false, but whatever was read before the cut
    // stays in the class.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 12);
    Log().clear();
    EXPECT_FALSE(LoadBytes(e, cut));
    EXPECT_TRUE(Logged("damaged persistent data"));
    EXPECT_EQ(run->GetEventCount(), 1);
}

TEST_F(ActionsTest, SoundFolderOutsideTheDataRootIsRefused) {
    cActClass* c = NewClass("Walker");
    c->AddSoundRes("Hit.wav");
    const std::vector<uint8_t> bytes = SaveBytes(c);
    // The bytes come from a class with a plain name, so it is the loading class's own name that
    // leads out of the data folder. The load still succeeds; only the sounds are left out.
    cActClass* evil = NewClass("../../etc");
    EXPECT_TRUE(LoadBytes(evil, bytes));
    EXPECT_TRUE(Logged("sound folder refused"));
    EXPECT_EQ(evil->GetSoundCount(), 0);
}
