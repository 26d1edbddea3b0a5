// The resource table (case-insensitive names, the 31-character limit, a
// full table, "Offline" without flags), its chunks to a new client and
// their reading, name generators and the ping query.
#include "NetTestUtil.h"

#include "FileSys/AbstractFile/FileMem.h"
#include "Global/Gvar/Gvar.h"
#include "Net/NetData.h"
#include "Net/NetMessages.h"
#include "Net/NetVars.h"
#include "Net/msgman.h"

#include <set>
#include <string>
#include <vector>

namespace {

// Exercises the process-wide network tables from both ends. AddResource fills the resource table,
// SendResourceTable packs it into chunks queued on a connection, and ReadResourceChunk writes such
// chunks back into the same table. The name generators remember their position between calls and
// ask a callback which names are taken. Ping queries choose their source by the network flags. As
// all this state outlives a test, the fixture resets names and flags on both sides of each one.
typedef std::vector<unsigned char> Bytes;

class NetData : public ::testing::Test {
protected:
    void SetUp() override {
        // With the flags at 0 the table answers as offline, so the game flag has to be set before
        // a test adds or reads names.
        SetTestNetFlags(NET_FLAG_GAME);
        NetResetNames();
    }
    void TearDown() override {
        NetResetNames();
        SetTestNetFlags(0);
    }
};

TEST_F(NetData, ResourcesAreFoundWithoutRegardToCaseAndBounded) {
    EXPECT_EQ(AddResource("Sword"), 0);
    // A name already in the table returns its old index and uses no new one, which is why "Shield"
    // gets 1.
    EXPECT_EQ(AddResource("sword"), 0);
    EXPECT_EQ(AddResource("Shield"), 1);
    EXPECT_STREQ(NetResourceName(1), "Shield");
    EXPECT_EQ(AddResource(std::string(31, 'x').c_str()), 2);
    // 31 characters are the longest name taken. The refused 32-character name uses up no index, so
    // the loop below goes on at 3.
    EXPECT_EQ(AddResource(std::string(32, 'x').c_str()), -1);
    for (int i = 3; i < NET_RESOURCES; ++i)
        ASSERT_EQ(AddResource(("r" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(AddResource("one too many"), -1);
    // A full table refuses only new names; known ones are still found.
    EXPECT_EQ(AddResource("SHIELD"), 1);

    SetTestNetFlags(0);
    // Entry 7 holds "r7" and the table is full, yet with the flags clear the name reads "Offline"
    // and adding gives 0: the flags are looked at before the table.
    EXPECT_STREQ(NetResourceName(7), "Offline");
    EXPECT_EQ(AddResource("Axe"), 0);
}

TEST_F(NetData, TheTableGoesToANewClientInChunksThatSkipLongHoles) {
    NetMaxResourcesSend.SetValue(8);
    AddResource("a"); // 0
    AddResource("b"); // 1
    for (int i = 2; i < 20; ++i)
        AddResource(("hole" + std::to_string(i)).c_str());
    AddResource("c"); // 20
    // Empty the holes on the client side of the table: read a chunk of empties.
    cFileMem& f = NetBeginMessage();
    // A chunk is the first index as a word, a count byte, then the names with four-byte lengths.
    // Entries 2 to 19 are 18 names, all empty here.
    NetWriteWord(f, 2);
    NetWriteByte(f, 18);
    for (int i = 0; i < 18; ++i)
        NetWriteLongText(f, "");
    Bytes chunk(NetMessageData(), NetMessageData() + NetMessageLength());
    NetScratchDone(NET_MESSAGE_BUFFER);
    ASSERT_TRUE(ReadResourceChunk(NetOpenReceived(chunk.data(), int(chunk.size()))));
    EXPECT_STREQ(NetResourceName(5), "");

    cNetConnection c(0);
    SendResourceTable(&c);
    // The 18 empty entries between 1 and 20 split the table in two: one chunk starts at 0 with two
    // names, the other at 20 with one. Sending the hole would cost four length bytes for each
    // entry.
    ASSERT_EQ(c.PendingCount(), 2);
    int length = 0;
    const unsigned char* m = c.PeekPending(0, &length);
    // The comparison starts at the second byte of the pending message, where the kind is; after it
    // come the first index, low byte first, and the count.
    EXPECT_EQ(Bytes(m + 1, m + length), (Bytes{NET_SV_RESOURCES, 0, 0, 2, 1, 0, 0, 0, 'a', 1, 0, 0, 0, 'b'}));
    m = c.PeekPending(1, &length);
    EXPECT_EQ(Bytes(m + 1, m + length), (Bytes{NET_SV_RESOURCES, 20, 0, 1, 1, 0, 0, 0, 'c'}));

    // Presence is the table's: with the flags clear an empty table sends no
    // "Offline" entries.
    NetResetNames();
    SetTestNetFlags(0);
    cNetConnection none(0);
    SendResourceTable(&none);
    EXPECT_EQ(none.PendingCount(), 0);
}

// Reads chunk bytes made by the test.
bool ReadChunk(const Bytes& b) {
    return ReadResourceChunk(NetOpenReceived(b.data(), int(b.size())));
}

// Builds a chunk body without the kind byte. countOverride puts a count in the header that differs
// from the names that follow; -1 means the true count.
Bytes Chunk(int first, std::vector<std::string> names, int countOverride = -1) {
    Bytes b = {uint8_t(first), uint8_t(first >> 8), uint8_t(countOverride >= 0 ? countOverride : int(names.size()))};
    for (const std::string& n : names) {
        const uint32_t l = uint32_t(n.size());
        b.insert(b.end(), {uint8_t(l), uint8_t(l >> 8), uint8_t(l >> 16), uint8_t(l >> 24)});
        b.insert(b.end(), n.begin(), n.end());
    }
    return b;
}

TEST_F(NetData, ReceivedChunksReplaceEntriesAndDamagedOnesChangeNothing) {
    ASSERT_TRUE(ReadChunk(Chunk(3, {"Crate", "", "Barrel"})));
    EXPECT_STREQ(NetResourceName(3), "Crate");
    EXPECT_STREQ(NetResourceName(4), "");
    EXPECT_STREQ(NetResourceName(5), "Barrel");
    // A name of 32 characters is refused; its neighbours are taken.
    ASSERT_TRUE(ReadChunk(Chunk(3, {std::string(32, 'n'), "Key"})));
    // The refused name still clears its entry: index 3 held "Crate" before and is empty now.
    EXPECT_STREQ(NetResourceName(3), "");
    EXPECT_STREQ(NetResourceName(4), "Key");

    // The first case has seven names from 250 on, so the last would land on index 256. The last
    // case claims 0x7FFFFFFF characters: the reader has to compare the length with the bytes left,
    // since adding it to an offset in a signed int could overflow.
    const Bytes damaged[] = {
        Chunk(250, {"a", "b", "c", "d", "e", "f", "g"}), // indices past 255
        Chunk(5, {"Lamp"}, 2),                           // a count the body does not hold
        Bytes{5, 0},                                     // header cut short
        [] {
            Bytes b = Chunk(5, {"Lamp"});
            b.pop_back();
            return b;
        }(), // text cut short
        Bytes{5, 0, 1, 0xFF, 0xFF, 0xFF, 0x7F},           // length beyond the message
    };
    for (const Bytes& b : damaged) {
        EXPECT_FALSE(ReadChunk(b)) << b.size();
        // A chunk that starts at 5 and then breaks off must leave "Barrel" there, so nothing may
        // be stored before the whole chunk has been checked.
        EXPECT_STREQ(NetResourceName(5), "Barrel");
    }
}

// IsTaken receives nothing but the name, so the set it consults is kept in a function-local static
// that the test fills and clears.
std::set<std::string>& Taken() {
    static std::set<std::string> names;
    return names;
}
bool IsTaken(const char* name) {
    return Taken().count(name) != 0;
}

TEST_F(NetData, NameGeneratorsStepAroundTakenNamesAndWrap) {
    char name[NET_NAME_SIZE];
    Taken() = {"net514"};
    ASSERT_TRUE(NextNetEntityNameWith(name, IsTaken));
    EXPECT_STREQ(name, "net513");
    ASSERT_TRUE(NextNetEntityNameWith(name, IsTaken));
    EXPECT_STREQ(name, "net515");
    // The generated names are not added to the taken set, so the climb comes from the generator's
    // own position. The loop uses up 516 to 31999, the next call gives 32000, and the one after
    // wraps to 513.
    for (int n = 516; n < 32000; ++n)
        NextNetEntityNameWith(name, IsTaken);
    ASSERT_TRUE(NextNetEntityNameWith(name, IsTaken));
    EXPECT_STREQ(name, "net32000");
    ASSERT_TRUE(NextNetEntityNameWith(name, IsTaken));
    EXPECT_STREQ(name, "net513");
    ASSERT_TRUE(NextNetBotNameWith(name, IsTaken));
    // Bots count in a range of their own, so the entity counter has no effect on the first bot
    // name.
    EXPECT_STREQ(name, "net256");
    // Every bot name taken: none is given.
    Taken().clear();
    for (int n = NET_FIRST_BOT; n <= NET_LAST_BOT; ++n)
        Taken().insert("net" + std::to_string(n));
    // With the whole range taken the search has to end after one round; it reports false and
    // empties the name instead of leaving the last one in it.
    EXPECT_FALSE(NextNetBotNameWith(name, IsTaken));
    EXPECT_STREQ(name, "");
    Taken().clear();
    // Player numbers end at 255 and bots begin at 256.
    EXPECT_TRUE(IsNetPlayerName("net255"));
    EXPECT_FALSE(IsNetPlayerName("net256"));
    EXPECT_TRUE(IsNetEntity("net7"));
    EXPECT_FALSE(IsNetEntity("net"));
}

TEST_F(NetData, PingsComeFromTheCodesOnAClientAndTheLinksOnAServer) {
    NetClientPingCodes()[3] = 240;
    // Code 240 decodes to 1024 ms. A name without a number, or one beyond the player numbers,
    // gives 0.
    EXPECT_EQ(GetNetPing("net3"), 1024);
    EXPECT_EQ(GetNetPing("player"), 0);
    EXPECT_EQ(GetNetPing("net300"), 0);
    SetTestNetFlags(NET_FLAG_GAME | NET_FLAG_SERVER);
    // Slot 3 still holds code 240, but a server asks its link and not the client's codes.
    EXPECT_EQ(GetNetPing("net3"), 0); // no link in that slot
}

} // namespace
