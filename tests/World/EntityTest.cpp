// The entity base: type identity, naming, state members, deletion requests,
// references, script methods and the segment-box test.
#include "WorldTestUtil.h"

#include "FileSys/AbstractFile/AbstractFile.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/EntityList.h"

#include <cmath>
#include <cstring>

namespace {

// Natives are plain functions without a user pointer, so they report through globals, and each
// test that uses one resets it first.
int g_destroyCalls = 0;
std::vector<int> g_switchValues;

void CountDestroy(cAbstractFile*) {
    ++g_destroyCalls;
}

// The first four bytes hold the entity's id and the byte after them the new active state. The
// buffer starts as zeros, so a short read records 0 and not stray memory.
void RecordSwitch(cAbstractFile* args) {
    unsigned char bytes[8] = {};
    args->Read(bytes, 8);
    g_switchValues.push_back(bytes[4]);
}

int g_nestedDeletes = 0;
// Calls Del on the entity it is given (the first argument).
void DeleteAgain(cAbstractFile* args) {
    uint32_t id = 0;
    args->Read(&id, 4);
    // The id is looked up anew, and an id without an object ends here. The cast after it is
    // unchecked, so this handler may be bound only to entities.
    if (cBaseScriptType* object = cBaseScriptType::FindScriptObject(id)) {
        ++g_nestedDeletes;
        static_cast<cEntity*>(object)->Delete();
    }
}

// A namespace-scope object registers the natives in its constructor, before the first test runs.
// The entries are its members and so live until the program ends.
struct Natives {
    NativeScriptFuncEntry destroy, sw, again;
    Natives() {
        RegisterNativeScriptFunc(&destroy, "TestCountDestroy", &CountDestroy);
        RegisterNativeScriptFunc(&sw, "TestRecordSwitch", &RecordSwitch);
        RegisterNativeScriptFunc(&again, "TestDeleteAgain", &DeleteAgain);
    }
} g_natives;

using EntityTest = WorldTest;

TEST_F(EntityTest, TypeTestsFollowTheClassChainCaseSensitively) {
    cEntity* cam = world->CreateEntity("Cam1", 0, 0, 0, EntityTypeHash("Cam"));
    cEntity* follow = world->CreateEntity("FCam1", 0, 0, 0, EntityTypeHash("FCam"));
    ASSERT_TRUE(cam && follow);
    // FCam answers to Cam and Entity as well as to its own name, but Cam does not answer to FCam.
    // "entity" fails because type names are compared with their case.
    struct Case {
        cEntity* entity;
        const char* type;
        const char* answer;
    } cases[] = {{cam, "Entity", "1"}, {cam, "entity", "0"},  {cam, "Cam", "1"},    {cam, "FCam", "0"},
                 {follow, "Cam", "1"}, {follow, "FCam", "1"}, {follow, "Obj", "0"}, {follow, "Entity", "1"}};
    for (const Case& c : cases) {
        // The call returns the number of results pushed; the answer itself is the text "0" or "1"
        // in the pushed list.
        EXPECT_EQ(Call(c.entity, "IsType", "s", {c.type}), 1);
        EXPECT_EQ(PushedResults(), std::vector<std::string>{c.answer}) << c.type;
    }
    EXPECT_STREQ(follow->GetEntityTypeName(), "FCam");
    // GetTypeName gives the script type, the same for both cameras, while GetEntityTypeName gives
    // the class.
    EXPECT_STREQ(follow->GetTypeName(), "Entity");
    EXPECT_STREQ(follow->GetDescription(), "Entity 'FCam1'");
    EXPECT_TRUE(follow->IsTypeName("Cam"));
    EXPECT_EQ(EntityTypeHash("PxBodyPhysics"), 0x1E14A582u);
    // A type hash the world cannot create gives null and no plain entity in its place, whether it
    // comes from a type name or is just a number.
    EXPECT_EQ(world->CreateEntity("Body", 0, 0, 0, 0x1E14A582u), nullptr);
    EXPECT_EQ(world->CreateEntity("Body", 0, 0, 0, 0x12345678u), nullptr);
    // Asking without a record only reports that the method exists.
    EXPECT_EQ(cam->CallFunction("IsType", nullptr, nullptr), 1);
}

// A taken name loses its trailing digits and gets the world's counter, which is shared by all
// names. Guard becomes Guard0, Guard3 becomes Guard1 and Guard12 becomes Guard2. Names that are
// free leave the counter alone, so it ends at 3 after six entities.
TEST_F(EntityTest, TakenNamesContinueTheSharedCounter) {
    cEntity* a = Make("Guard");
    cEntity* b = Make("Guard");
    cEntity* c = Make("Guard3");
    cEntity* d = Make("Guard3");
    cEntity* e = Make("Guard12");
    cEntity* f = Make("Guard12");
    EXPECT_STREQ(a->GetName(), "Guard");
    EXPECT_STREQ(b->GetName(), "Guard0");
    EXPECT_STREQ(c->GetName(), "Guard3");
    EXPECT_STREQ(d->GetName(), "Guard1");
    EXPECT_STREQ(e->GetName(), "Guard12");
    EXPECT_STREQ(f->GetName(), "Guard2");
    EXPECT_EQ(world->FindEntity("Guard1"), d);
    EXPECT_EQ(world->GetNameCounter(), 3);
}

TEST_F(EntityTest, NameLengthLimitAndRename) {
    // 123 characters is the longest name accepted.
    const std::string ok(123, 'n');
    const std::string tooLong(124, 'n');
    cEntity* a = Make(ok.c_str());
    EXPECT_EQ(world->FindEntity(ok.c_str()), a);
    // The entity is still created but has no name, so a lookup cannot find it; the log line is the
    // only notice.
    cEntity* b = Make(tooLong.c_str());
    EXPECT_STREQ(b->GetName(), "");
    EXPECT_EQ(world->FindEntity(tooLong.c_str()), nullptr);
    EXPECT_EQ(CountLines("ERROR: '" + tooLong + "' invalid size name."), 1);

    cEntity* r = Make("Rider");
    // Renaming to its own name succeeds and must not count as taken. The two refused names after
    // it leave the old one registered.
    EXPECT_TRUE(r->Rename("Rider"));
    EXPECT_FALSE(r->Rename(""));
    EXPECT_FALSE(r->Rename(tooLong.c_str()));
    EXPECT_EQ(world->FindEntity("Rider"), r);
    EXPECT_TRUE(r->Rename("Knight"));
    EXPECT_EQ(world->FindEntity("Rider"), nullptr);
    EXPECT_EQ(world->FindEntity("Knight"), r);
    // A taken name through the member: a generated name and a log line.
    const char* taken = "Knight";
    cEntity* s = Make("Squire");
    // Unlike a name that is too long, a taken name is not refused here: the write succeeds under a
    // generated name. The counter of this world is still at 0, hence Knight0.
    EXPECT_TRUE(s->AccessString("Name", &taken, true));
    EXPECT_STREQ(s->GetName(), "Knight0");
    EXPECT_EQ(CountLines("cEntity : 'Knight' Invalid name\nusing 'Knight0'."), 1);
    EXPECT_EQ(world->FindEntity("Squire"), nullptr);
    // Registering again leaves one entry: the old name no longer finds it.
    EXPECT_TRUE(s->RegisterName("Page"));
    EXPECT_EQ(world->FindEntity("Knight0"), nullptr);
    EXPECT_EQ(world->FindEntity("Page"), s);
}

// Writing 0 sets the mask aside and leaves 0 in force; writing 1 brings it back. Both writes are
// made twice to show that only a real change acts.
TEST_F(EntityTest, ActiveCollisionMaskKeepsTheSuspendedMask) {
    cEntity* e = Make("Box");
    e->SetCollisionMask(0x8);
    int v = 0;
    e->AccessInt("ActiveCMask", &v, true);
    // The second 0 must not save the mask again, or the stored 0x8 would be replaced by 0 and
    // lost.
    e->AccessInt("ActiveCMask", &v, true);
    EXPECT_EQ(e->GetCollisionMask(), 0u);
    e->AccessInt("ActiveCMask", &v, false);
    EXPECT_EQ(v, 0);
    v = 1;
    e->AccessInt("ActiveCMask", &v, true);
    EXPECT_EQ(e->GetCollisionMask(), 0x8u);
    e->SetCollisionMask(0x10);
    // The mask is already active, so this write must leave 0x10 alone and not bring back the 0x8
    // saved earlier.
    e->AccessInt("ActiveCMask", &v, true);
    EXPECT_EQ(e->GetCollisionMask(), 0x10u);
    e->AccessInt("ActiveCMask", &v, false);
    EXPECT_EQ(v, 1);
}

TEST_F(EntityTest, DeleteTwiceRunsOnDestroyOnce) {
    g_destroyCalls = 0;
    TestEntity* e = Make("Doomed");
    const char* handler = "!TestCountDestroy";
    ASSERT_TRUE(e->AccessString("OnDestroy", &handler, true));
    const char* name = nullptr;
    e->AccessString("OnDestroy", &name, false);
    EXPECT_STREQ(name, "!TestCountDestroy");
    // Delete is only a request. It runs the handler and switches the entity off at once, while the
    // object lives on until the next world update.
    EXPECT_TRUE(e->Delete());
    EXPECT_FALSE(e->Delete());
    // The script method reports the refusal as a pushed "0"; its return value is still 1, the
    // number of results.
    EXPECT_EQ(Call(e, "Del", ""), 1);
    EXPECT_EQ(PushedResults(), std::vector<std::string>{"0"});
    EXPECT_EQ(g_destroyCalls, 1);
    EXPECT_FALSE(e->IsActive());
    world->Update(0.02f);
    // The update that destroys the object must not run the handler a second time.
    EXPECT_EQ(g_destroyCalls, 1);
    EXPECT_EQ(world->FindEntity("Doomed"), nullptr);
    EXPECT_EQ(DestroyLog(), std::vector<std::string>{"Doomed"});
}

// Delete switches the entity off, which runs this handler, which calls Delete again while the
// first call is still under way. The request has to be marked before the handler runs, or the two
// would call each other without end.
TEST_F(EntityTest, HandlersThatDeleteAgainDoNotRecurse) {
    g_nestedDeletes = 0;
    TestEntity* e = Make("Loop");
    const char* handler = "!TestDeleteAgain";
    e->AccessString("OnSwitchActive", &handler, true);
    EXPECT_TRUE(e->Delete());
    // One nested call shows that the handler did run and that the inner Delete ended at once.
    EXPECT_EQ(g_nestedDeletes, 1);
    world->Update(0.02f);
    EXPECT_EQ(DestroyLog(), std::vector<std::string>{"Loop"});
}

TEST_F(EntityTest, SwitchActiveHandlerRunsAlsoWithoutAChange) {
    g_switchValues.clear();
    cEntity* e = Make("Lamp");
    const char* handler = "!TestRecordSwitch";
    e->AccessString("OnSwitchActive", &handler, true);
    // The entity is active already, and its own handler still runs and records 1. An entity list,
    // in contrast, is told only about real changes.
    e->SetActive(true);
    world->Update(0.02f);
    EXPECT_EQ(world->GetFirstEntity(), e);
    e->SetActive(false);
    EXPECT_EQ(g_switchValues, (std::vector<int>{1, 0}));
}

TEST_F(EntityTest, ReferencesEmptyWhenTheEntityGoes) {
    cEntity* e = Make("Target");
    EntityRef ref, copy;
    e->AttachRef(&ref);
    // The copy is bound to the entity itself and not to the first reference, so both must empty on
    // their own when it goes.
    LinkEntityRef(&copy, &ref);
    EXPECT_EQ(ref.Get(), e);
    EXPECT_STREQ(copy.GetName(), "Target");
    EntityRef byName;
    LinkEntityRefByName(&byName, "Missing");
    EXPECT_EQ(byName.Get(), nullptr);
    // The request alone does not end the object; the update destroys it and empties the
    // references.
    e->Delete();
    world->Update(0.02f);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(copy.Get(), nullptr);
    // An empty reference gives an empty name and not null, so callers can compare it without a
    // test.
    EXPECT_STREQ(copy.GetName(), "");
}

TEST_F(EntityTest, DrawWeaponWithNothingInTheWayReachesItsRange) {
    cEntity* e = Make("Archer", 10, 20, 30);
    // The five results are the end point, the distance and the name of what was hit. Zero angles
    // look along -z, so from z = 30 a range of 1000 ends at 30 - 1000 = -970.
    EXPECT_EQ(Call(e, "DrawWeapon", "fff", {"0", "0", "1000"}), 5);
    ASSERT_EQ(PushedResults().size(), 5u);
    EXPECT_FLOAT_EQ(std::stof(PushedResults()[0]), 10.0f);
    EXPECT_FLOAT_EQ(std::stof(PushedResults()[1]), 20.0f);
    EXPECT_FLOAT_EQ(std::stof(PushedResults()[2]), -970.0f);
    EXPECT_FLOAT_EQ(std::stof(PushedResults()[3]), 1000.0f);
    EXPECT_EQ(PushedResults()[4], "");
    // A wrong signature or a non-finite range runs nothing.
    PushedResults().clear();
    EXPECT_EQ(Call(e, "DrawWeapon", "ff", {"0", "0"}), 0);
    EXPECT_EQ(Call(e, "DrawWeapon", "fff", {"0", "0", "nan"}), 0);
    EXPECT_TRUE(PushedResults().empty());
}

TEST_F(EntityTest, ScriptMembersCheckWhatTheyAreGiven) {
    cEntity* e = Make("Walker", 1, 2, 3);
    double x = NAN, y = 0, z = 0;
    // The write reports true because the member exists, but one coordinate that is not a number
    // leaves the whole position as it was.
    EXPECT_TRUE(e->AccessVector3("Pos", &x, &y, &z, true));
    V3D p;
    e->GetPosition(&p);
    EXPECT_EQ(p, V3D(1, 2, 3));
    x = 4;
    e->AccessVector3("Pos", &x, &y, &z, true);
    e->GetPosition(&p);
    EXPECT_EQ(p, V3D(4, 0, 0));
    const char* type = nullptr;
    EXPECT_TRUE(e->AccessString("Type", &type, false));
    EXPECT_STREQ(type, "Entity");
    world->CreateEntityList("Patrol");
    const char* list = "Patrol";
    EXPECT_TRUE(e->AccessString("EntityList", &list, true));
    EXPECT_EQ(world->GetEntityList("Patrol")->GetCount(), 1);
    const char* missing = "Nowhere";
    // The entity leaves its old list even though the new one does not exist, so Patrol ends up
    // empty.
    EXPECT_FALSE(e->AccessString("EntityList", &missing, true));
    EXPECT_EQ(world->GetEntityList("Patrol")->GetCount(), 0);
    // Starts as a non-null pointer, so the null below proves that the member was written.
    cBaseScriptType* next = e;
    EXPECT_TRUE(e->AccessObject("oNextInSlot", &next, false));
    EXPECT_EQ(next, nullptr);
    // Object members are known only by the name with the leading "o".
    EXPECT_FALSE(e->AccessObject("NextInSlot", &next, false));
}

// The box is centred on the origin with half sizes of 1, and t is the fraction of the segment at
// which it enters. From x = -3 to 3 the face at -1 is reached after 2 of 6 units, 1/3; from y = 5
// to -5 the face at 1 after 4 of 10, 0.4. A miss gives 1.
TEST(SegmentHitsBox, EntryFractionPerFace) {
    const V3D half(1, 1, 1);
    struct Case {
        V3D start, end;
        bool hit;
        float t;
    } cases[] = {
        {V3D(0.5f, 0, 0), V3D(5, 5, 5), true, 0.0f},      // starts inside
        {V3D(-3, 0, 0), V3D(3, 0, 0), true, 1.0f / 3.0f}, // through the -x face
        {V3D(0, 5, 0), V3D(0, -5, 0), true, 0.4f},        // through the +y face
        {V3D(-3, 2, 0), V3D(3, 2, 0), false, 1.0f},       // passes above
        {V3D(-3, 0, 0), V3D(-2, 0, 0), false, 1.0f},      // stops short
    };
    for (const Case& c : cases) {
        // Starts outside the range 0 to 1, so a call that fails to write it is noticed, also on a
        // miss.
        float t = -1;
        EXPECT_EQ(SegmentHitsBox(c.start, c.end, half, &t), c.hit);
        EXPECT_NEAR(t, c.t, 1e-5f);
    }
}

} // namespace

#include "Entities/CharacterNames.h"

// Pins the exact spelling, since c_str() is compared with its case while the names' own == ignores
// it.
TEST(CharacterNames, TeamAndKindTexts) {
    EXPECT_STREQ(CN_PLAYER_METATEAM.c_str(), "PLAYER_METATEAM");
    EXPECT_STREQ(CN_Kestrel.c_str(), "Kestrel");
    EXPECT_STREQ(CN_ENEMIES.c_str(), "ENEMIES");
    EXPECT_STREQ(CN_TeamPrevented.c_str(), "TeamPrevented");
    // Entity code compares names without regard to case.
    EXPECT_TRUE(CN_Kestrel == "kestrel");
}
