// What the network code reads and writes of the world: snapshots (the empty
// one, full and partial ones, the own record, truncation), user
// descriptors with a missing entity among them, and free names around the
// world's entities.
#include "World/WorldTestUtil.h"

#include "Entities/ItemEntity.h"
#include "Entities/WithLifeEntity.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "Global/Gvar/Gvar.h"
#include "Net/Game/NetWorld.h"
#include "Net/NetData.h"
#include "Net/NetFlagsForTest.h"
#include "Net/NetMessages.h"
#include "Net/NetVars.h"
#include "Net/msgman.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

class NetWorld : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        SetTestNetFlags(NET_FLAG_GAME | NET_FLAG_SERVER);
        NetResetNames();
        NetPacketOrigin() = V3D();
    }
    void TearDown() override {
        NetResetNames();
        SetTestNetFlags(0);
        WorldTest::TearDown();
    }
    cWithLifeEntity* Living(const char* name, float x = 0) {
        return static_cast<cWithLifeEntity*>(world->CreateEntity(name, x, 0, 0, EntityType::WithLife));
    }
    Bytes Snapshot(int client, uint8_t* full) {
        cFileMem& f = NetBeginMessage();
        WriteSnapshot(f, client, full, 0);
        Bytes b(NetMessageData(), NetMessageData() + NetMessageLength());
        NetScratchDone(NET_MESSAGE_BUFFER);
        return b;
    }
};

TEST_F(NetWorld, ASnapshotWithoutNetworkEntitiesIsItsHeader) {
    Make("Crate");
    Living("Guard");
    uint8_t full = 0;
    EXPECT_EQ(Snapshot(0, &full), (Bytes{0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(full, 1);
}

TEST_F(NetWorld, SnapshotsCarryTheOwnRecordAndAreReadBack) {
    Living("net0", 100);
    Living("net5", 300);
    Make("net600"); // no network data of its own: only in full snapshots
    uint8_t full = 0;
    Bytes s = Snapshot(0, &full);
    sNetSnapshotHeader h;
    ASSERT_TRUE(NetReadSnapshotHeader(NetOpenReceived(s.data(), int(s.size())), &h));
    EXPECT_EQ(h.count, 3);
    EXPECT_LT(h.ownRecord, 2); // a hittable entity: the first pass
    EXPECT_EQ(h.origin.x, 100.0f);

    int own = -2;
    EXPECT_TRUE(ReadSnapshot(s.data(), int(s.size()), &own, nullptr));
    EXPECT_EQ(own, h.ownRecord);
    EXPECT_EQ(NetPacketOrigin().x, 100.0f);
    // Records that run past the payload are refused.
    EXPECT_FALSE(ReadSnapshot(s.data(), NET_SNAPSHOT_HEADER_SIZE + 2, &own, nullptr));
    EXPECT_FALSE(ReadSnapshot(s.data(), 10, &own, nullptr));

    // After five full snapshots only entities that ask for updates go out.
    for (int i = 0; i < 4; ++i)
        Snapshot(0, &full);
    EXPECT_EQ(full, 5);
    s = Snapshot(0, &full);
    ASSERT_TRUE(NetReadSnapshotHeader(NetOpenReceived(s.data(), int(s.size())), &h));
    EXPECT_EQ(h.count, 2);
    // A client without an entity has no own record and the origin at zero.
    s = Snapshot(9, &full);
    ASSERT_TRUE(NetReadSnapshotHeader(NetOpenReceived(s.data(), int(s.size())), &h));
    EXPECT_EQ(h.ownRecord, 0xFFFF);
    EXPECT_EQ(h.origin.x, 0.0f);
}

TEST_F(NetWorld, DescriptorsGoOutPerEntityAndAMissingEntityIsSkipped) {
    cWithLifeEntity* a = Living("net1");
    cWithLifeEntity* b = Living("net2");
    a->SetNetUserName("Kestrel");
    a->SetNetType(3);
    Make("net700"); // not hittable: no descriptor
    NetMaxPlayersInitSend.SetValue(4);
    cFileMem& f = NetBeginMessage();
    EXPECT_EQ(WriteDescriptors(f, world->GetFirstEntity()), nullptr);
    Bytes out(NetMessageData(), NetMessageData() + NetMessageLength());
    NetScratchDone(NET_MESSAGE_BUFFER);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[0], 2);

    // An entry for a missing entity leaves the following ones intact.
    const Bytes message = {2, 0, 9, 0, 3, 'B', 'o', 'b', 1, 0, 0, 0, 2, 0, 4, 'W', 'r', 'e', 'n', 7, 0, 0, 0};
    ASSERT_TRUE(ReadUsrDescriptor(NetOpenReceived(message.data(), int(message.size()))));
    EXPECT_STREQ(b->GetNetUserName(), "Wren");
    EXPECT_EQ(b->GetNetType(), 7u);
    EXPECT_EQ(CountLines("Quite Strange: Entity net9"), 1);
    // A count the body does not hold is refused after what it holds.
    const Bytes cut = {2, 0, 1, 0, 1, 'Z', 5, 0, 0, 0, 2, 0};
    EXPECT_FALSE(ReadUsrDescriptor(NetOpenReceived(cut.data(), int(cut.size()))));
}

TEST_F(NetWorld, FreeNamesStepAroundTheWorldsEntities) {
    Make("net514");
    char name[NET_NAME_SIZE];
    ASSERT_TRUE(NextNetEntityName(name));
    EXPECT_STREQ(name, "net513");
    ASSERT_TRUE(NextNetEntityName(name));
    EXPECT_STREQ(name, "net515");
    Make("net256");
    ASSERT_TRUE(NextNetBotName(name));
    EXPECT_STREQ(name, "net257");
}

// The snapshot as the plain walk over the world's whole entity list writes it
// (full, no connections): network names only, hittable entities first, each
// record's number, resource and data; the snapshot must keep these bytes.
Bytes ReferenceSnapshot(cWorld* world, int client) {
    char ownName[16];
    std::snprintf(ownName, sizeof ownName, "net%d", client);
    cEntity* own = world->FindEntity(ownName);
    V3D origin(0, 0, 0);
    if (own && own->IsActive())
        own->GetPosition(&origin);
    static unsigned char buffer[24000];
    cFileMem body(nullptr, 0, 0);
    body.Init(buffer, sizeof buffer, 0, 0);
    body.Open("", FILE_MODE_WRITE | FILE_MODE_NEW);
    uint16_t count = 0, ownRecord = 0xFFFF;
    for (int pass = 0; pass < 2; ++pass)
        for (cEntity* e = world->GetFirstEntity(); e; e = e->GetNextEntity()) {
            const char* name = e->GetName();
            if (std::strlen(name) <= 3 || std::strncmp(name, "net", 3) || e->IsHittable() != (pass == 0))
                continue;
            const int number = NetEntityNumber(name);
            V3D p;
            e->GetPosition(&p);
            const V3D d = p - origin;
            float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
            if (e == own && d2 > 100000000.0f)
                d2 = 100000000.0f;
            if (number <= 512 && e == own)
                ownRecord = count;
            cObjEntity* obj = e->IsTypeHash(EntityType::Obj) ? static_cast<cObjEntity*>(e) : nullptr;
            const unsigned char head[3] = {uint8_t(number), uint8_t(number >> 8),
                                           uint8_t(obj ? obj->GetNetResource() : 0)};
            body.Write(head, 3);
            if (obj)
                obj->WriteNetData(d2, &body, true);
            ++count;
        }
    static unsigned char headBuffer[64];
    cFileMem head(nullptr, 0, 0);
    head.Init(headBuffer, sizeof headBuffer, 0, 0);
    head.Open("", FILE_MODE_WRITE | FILE_MODE_NEW);
    sNetSnapshotHeader h;
    h.ownRecord = ownRecord;
    h.count = count;
    h.origin = origin;
    NetWriteSnapshotHeader(head, h);
    Bytes out(headBuffer, headBuffer + head.Tell());
    out.insert(out.end(), buffer, buffer + body.Tell());
    return out;
}

TEST_F(NetWorld, SnapshotsKeepTheWorldOrderOverCreationRenamesMovesAndDeletion) {
    cItemEntity* coin = static_cast<cItemEntity*>(world->CreateEntity("net600", 40, 0, 0, EntityType::Item));
    ASSERT_NE(coin, nullptr);
    ASSERT_NE(world->CreateEntity("net601", 90, 5, 0, EntityType::Item), nullptr);
    Living("net3", 50);
    TestEntity* crate = Make("Crate");
    Make("netx");    // a network name without a number
    Make("net");     // too short to be one
    Make("network"); // starts like one: it is one
    TestEntity* plain = Make("net702", 7);
    Living("Guard");
    // Each step changes the world order or the set of network names; after
    // each, the snapshot holds the same bytes as the walk over every entity.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"made", [] {}},
        {"renamed into a network name", [&] { crate->Rename("net703"); }},
        {"renamed out of one", [&] { coin->Rename("Coin"); }},
        {"renamed back", [&] { coin->Rename("net600"); }},
        {"moved first", [&] { plain->SetFirstProcess(); }},
        {"moved last", [&] { crate->SetLastProcess(); }},
        {"moved after another", [&] { plain->ProcessAfter(world->FindEntity("network")); }},
        {"moved before another", [&] { crate->ProcessBefore(world->FindEntity("Guard")); }},
        {"made inactive",
         [&] {
             plain->SetActive(false);
             world->Update(0.02f);
         }},
        {"made active again",
         [&] {
             plain->SetActive(true);
             world->Update(0.02f);
         }},
        {"deleted",
         [&] {
             coin->Delete();
             world->Update(0.02f);
         }},
        {"made after a deletion", [&] { Living("net4", 20); }},
        {"destroyed outside the world's deletion", [&] { delete world->FindEntity("netx"); }},
    };
    for (const auto& step : steps) {
        step.second();
        for (int client : {3, 4, 9}) {
            uint8_t full = 0;
            EXPECT_EQ(Snapshot(client, &full), ReferenceSnapshot(world, client)) << step.first << ", client " << client;
        }
    }
}

} // namespace
