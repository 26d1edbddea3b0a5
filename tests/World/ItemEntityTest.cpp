// Pickup items: respawn and its wait for a free spot, target types, the
// slide back to the origin, the only-user rule and the network records.
#include "Entities/ItemEntity.h"
#include "Entities/NetController.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "LevelMachineryTestUtil.h"
#include "Net/NetFlagsForTest.h"
#include "Net/NetGame.h"
#include "Sound/SoundSystem.h"

#include <cstring>

namespace {

// Places a pickup and characters in a world, then either steps the world or calls OnTouch
// directly, and checks whether the item was taken, hidden, moved or set to wait. The item's OnTake
// handler writes to the shared call log, so a check through Take() covers the calls since the log
// was last emptied. Net flags and the sound system live outside the world, so the fixture resets
// them after each test.
class ItemTest : public MachineryTest {
protected:
    void TearDown() override {
        SetTestNetFlags(0);
        SoundSystemShutdown();
        MachineryTest::TearDown();
    }
    cItemEntity* Item(const char* name, float x = 0, float y = 0, float z = 0) {
        cItemEntity* item = Create<cItemEntity>(name, EntityType::Item, x, y, z);
        item->LoadModel("Models/Pickups/Gem.M3D", 0, 0, 0, 0, 0);
        SetText(item, "OnTake", "!TTake");
        return item;
    }
    cWithLifeEntity* Toucher(const char* name, float x, int team) {
        auto* w = Create<cWithLifeEntity>(name, EntityType::WithLife, x, 0, 0);
        SetNumber(w, "VRadius", 40);
        int t = team;
        EXPECT_TRUE(w->AccessInt("TgType", &t, true));
        w->SetCollisionMask(0x10);
        // The grid is refreshed last, once the radius and mask have their final values.
        w->UpdateInCollisionGrid();
        return w;
    }
};

TEST_F(ItemTest, TakenItemHidesAndComesBack) {
    SoundSystemInit();
    cItemEntity* item = Item("Gem");
    int none = 0;
    ASSERT_TRUE(item->AccessInt("FadeOutEffect", &none, true));
    SetText(item, "TakeSound", "gem.wav");
    SetNumber(item, "TakeSoundVol", 0.5);
    Steps(1, 0.04f);
    ASSERT_TRUE(item->GetModel().IsShown());
    SetNumber(item, "rTime", 10);
    EXPECT_FALSE(item->GetModel().IsShown());
    EXPECT_EQ(std::string(GetSoundSys()->GetLastPlayKey()), "gem"); // played by key
    // 245 steps of 0.04 s make 9.8 s, just short of the 10 s wait. The next 10 steps bring it to
    // 10.2 s.
    Steps(245, 0.04f);
    EXPECT_FALSE(item->IsPresent());
    Steps(10, 0.04f);
    EXPECT_TRUE(item->IsPresent());
    EXPECT_DOUBLE_EQ(Number(item, "Radius"), 1000.0);
    EXPECT_FLOAT_EQ(item->GetRadius(), 1000.0f);
}

TEST_F(ItemTest, WaitsForAFreeSpotEverySecond) {
    cItemEntity* item = Item("Gem");
    SetBoolean(item, "bAppearsIfFree", true);
    // The sitter stands 100 from the item, well inside the item's default radius of 1000, so the
    // spot counts as occupied.
    cWithLifeEntity* sitter = Toucher("Sitter", 100, 0);
    SetText(item, "OnTake", "");
    SetNumber(item, "rTime", 0.5);
    // 0.8 s is longer than the 0.5 s wait, so the item has already tried to return. A respawn time
    // still above zero shows that the wait was started again.
    Steps(20, 0.04f);
    EXPECT_FALSE(item->IsPresent());
    EXPECT_GT(item->GetRespawnTime(), 0.0f);
    sitter->SetPosition(V3D(5000, 0, 0));
    sitter->UpdateInCollisionGrid();
    // 1.2 s covers a full one-second retry interval, wherever in it the sitter left.
    Steps(30, 0.04f);
    EXPECT_TRUE(item->IsPresent());
}

TEST_F(ItemTest, TargetTypesChooseTakers) {
    struct Case {
        const char* marker;
        int team;
        bool takes;
    };
    const Case cases[] = {{"RG", 0, true},  {"RG", 2, true}, {"RG", 1, false},
                          {"rg", 3, false}, {"", 4, true},   {"K?", 4, true}};
    int i = 0;
    for (const Case& c : cases) {
        const std::string name = "Gem" + std::to_string(i), who = "Who" + std::to_string(i);
        ++i;
        // The index has already been raised, so Gem0 stands at x = 100000 and its toucher at
        // 100050. The spacing keeps every pair far outside the other items' radius of 1000.
        cItemEntity* item = Item(name.c_str(), float(i) * 100000.0f);
        SetText(item, "TgTypeMarker", c.marker);
        cWithLifeEntity* w = Toucher(who.c_str(), float(i) * 100000.0f + 50.0f, c.team);
        // Emptied after the setup, so that only the direct OnTouch call below can fill the log.
        MachineryCalls().clear();
        item->OnTouch(w, V3D(), V3D());
        EXPECT_EQ(!MachineryCalls().empty(), c.takes) << c.marker << " team " << c.team;
        if (c.takes) {
            EXPECT_EQ(item->GetTaker(), w);
        }
    }
    // An unknown marker is reported once and does not block taking: the "K?" case above still
    // expects a take.
    EXPECT_EQ(CountLines("Warning : SetTgTypeMarker, some types are erroneus at 'K?'.\n"), 1);
}

TEST_F(ItemTest, TouchingInTheQueryTakes) {
    cItemEntity* item = Item("Gem");
    SetNumber(item, "Radius", 100);
    Toucher("Far", 500, 0);
    Steps(2, 0.04f);
    EXPECT_TRUE(Take().empty());
    // The radii add up: 120 lies outside the item's own 100 but within 100 + 40. "Far" at 500 is
    // beyond that sum and stays out of the log.
    Toucher("Near", 120, 0);
    Steps(1, 0.04f);
    EXPECT_EQ(Take(), std::vector<std::string>{"Take:Gem,Near"});
}

TEST_F(ItemTest, SlideShrinksVelocityAndReturnsAfterBackTime) {
    cItemEntity* item = Item("Gem");
    SetText(item, "OnReset", "!TReset");
    double x = 1000, y = 0, z = 0;
    ASSERT_TRUE(item->AccessVector3("Vel", &x, &y, &z, true));
    SetNumber(item, "BackTime", 5);
    Steps(1, 0.04f);
    V3D p;
    item->GetPosition(&p);
    // The velocity shrinks first and is then added whole, not scaled by the step time: 1000
    // becomes 980, and x moves by 980. The second step shrinks it to 960.4, giving x = 1940.4.
    EXPECT_NEAR(p.x, 980.0f, 0.01f);
    EXPECT_NEAR(item->GetVelocity().x, 980.0f, 0.01f);
    Steps(1, 0.04f);
    item->GetPosition(&p);
    EXPECT_NEAR(p.x, 980.0f + 960.4f, 0.05f);
    // With the two steps before, 132 steps make 5.28 s, past the BackTime of 5. The item is then
    // back at its origin with no velocity, and OnReset has run exactly once.
    Steps(130, 0.04f);
    item->GetPosition(&p);
    EXPECT_EQ(p, V3D());
    EXPECT_EQ(Take(), std::vector<std::string>{"Reset:Gem"});
    EXPECT_EQ(item->GetVelocity(), V3D());
}

TEST_F(ItemTest, OnlyUserIgnoresOthers) {
    cItemEntity* item = Item("Gem");
    SetBoolean(item, "bOnlyUser", true);
    SetNumber(item, "Radius", 100);
    // At distance 10 the guard is well within reach, so only the missing player role can keep the
    // log empty.
    Toucher("Guard", 10, 0);
    Steps(3, 0.04f);
    EXPECT_TRUE(Take().empty());
    cWalkCharEntity* p = Walker("Kestrel", 130, 0, 0, 0);
    SetNumber(p, "VRadius", 40);
    p->SetCollisionMask(0x01);
    Steps(1, 0.04f); // the player index fills the world's slot at once
    EXPECT_EQ(Take(), std::vector<std::string>{"Take:Gem,Kestrel"});
}

// With only take actions the player takes the item only while his channel-0
// action allows taking.
TEST_F(ItemTest, OnlyTakeActionsAskThePlayersRunningAction) {
    cActClass* k = RegisterActClass("Taker");
    cActionMove* relax = k->CreateAction("Relax");
    relax->AnmTotalTime = 1.0f;
    relax->isLoop = 1;
    // The looping default action keeps running with TakeItems unset, which gives the refusal case
    // below.
    k->DefAction = relax;
    cActionMove* pick = k->CreateAction("PickUp");
    pick->AnmTotalTime = 1.0f;
    pick->TakeItems = 1;
    cItemEntity* item = Item("Gem");
    SetBoolean(item, "bOnlyUser", true);
    SetBoolean(item, "bOnlyTakeActions", true);
    cWalkCharEntity* p = Walker("Kestrel", 130, 0, 0, 0);
    p->SetActClass("Taker");
    ASSERT_NE(GetEntityActCtrl(p), nullptr);
    Steps(1, 0.04f);
    item->OnTouch(p, V3D(), V3D());
    // Covers the world step as well as the direct touch, since nothing has emptied the log in
    // between.
    EXPECT_TRUE(Take().empty()) << "relaxing takes nothing";
    ASSERT_TRUE(GetEntityActCtrl(p)->PlayAction("PickUp", true, 0.0f));
    item->OnTouch(p, V3D(), V3D());
    EXPECT_EQ(Take(), std::vector<std::string>{"Take:Gem,Kestrel"});
    // Once control passes to another character, Kestrel keeps his slot but
    // takes nothing more.
    world->SetCurrentPlayer(Walker("Gwen", 0, 0, 0));
    item->OnTouch(p, V3D(), V3D());
    EXPECT_TRUE(Take().empty());
}

TEST_F(ItemTest, NetworkRecordWithoutPresentBitHidesForAnHour) {
    SetTestNetFlags(NET_FLAG_GAME);
    cItemEntity* item = Item("Gem");
    ASSERT_NE(item->GetNetController(), nullptr);
    struct Case {
        uint8_t flags;
        float respawn;
    };
    // The cases differ only in bit 0, which selects both the record size and the expected wait.
    // Both use the same item, so the second record must also clear the hour set by the first.
    const Case cases[] = {{0x02, 3600.0f}, {0x03, 0.0f}};
    for (const Case& c : cases) {
        uint8_t bytes[32] = {};
        bytes[0] = c.flags;
        // Full precision: three floats (x = 10); short: three int16 steps of zero.
        const int size = c.flags & 1 ? 13 : 7;
        if (c.flags & 1) {
            const float x = 10.0f;
            std::memcpy(bytes + 1, &x, 4);
        }
        cFileMem record(bytes, size, 0);
        record.Open("", 0);
        item->ReadNetData(&record, 0);
        EXPECT_FLOAT_EQ(item->GetRespawnTime(), c.respawn) << int(c.flags);
    }
}

TEST_F(ItemTest, ResendCounterDrivesNetUpdates) {
    cItemEntity* item = Item("Gem");
    EXPECT_TRUE(item->NeedsNetUpdate(0.0f));
    item->SetPosition(V3D(5, 0, 0));
    EXPECT_EQ(item->GetResendCounter(), 0);
    // The argument is written as a square, 9000 * 9000. Even at that value the moved item, its
    // counter at 0, asks for no update.
    EXPECT_FALSE(item->NeedsNetUpdate(9000.0f * 9000.0f));
}

} // namespace
