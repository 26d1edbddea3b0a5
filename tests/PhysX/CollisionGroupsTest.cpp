// The collision group table: lookups by name and number and their log lines.
#include "PhysX/CollisionGroups.h"

#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Collects the debug output in memory while it is in scope. The sink holds the address of this
// object, so the destructor has to clear it, or later output would go to a dead object.
struct Log {
    std::vector<std::string> lines;
    Log() {
        SetDebugSink([](DebugChannel, const char* t, void* u) { static_cast<Log*>(u)->lines.push_back(t); }, this);
    }
    ~Log() { SetDebugSink(nullptr, nullptr); }
};

// A fresh Log per case keeps the line counts apart. NONE and a failed lookup both give 0, so only
// the log line tells them apart.
TEST(CollisionGroups, NamesFindTheirNumbersWithoutRegardToCase) {
    struct Case {
        const char* name;
        int group;
        bool logged;
    } cases[] = {
        {"dynelem", 10, false}, {"Generic", 1, false}, {"NONE", 0, false}, {"player", 9, false},
        {"AI2d", 7, false},     {"LEVEL", 0, true},    {"", 0, true},      {nullptr, 0, true},
    };
    for (const Case& c : cases) {
        Log log;
        EXPECT_EQ(FindCollisionGroup(c.name), c.group) << (c.name ? c.name : "(null)");
        // Being fatal, this also guards the read of lines[0] below.
        ASSERT_EQ(log.lines.size(), c.logged ? 1u : 0u) << (c.name ? c.name : "(null)");
        if (c.name && c.logged) {
            EXPECT_EQ(log.lines[0], std::string("Invalid collision group name '") + c.name + "'\n");
        }
    }
}

TEST(CollisionGroups, NumbersGiveTheirNames) {
    Log log;
    EXPECT_STREQ(GetCollisionGroupName(0), "NONE");
    EXPECT_STREQ(GetCollisionGroupName(5), "WALL");
    EXPECT_STREQ(GetCollisionGroupName(10), "DYNELEM");
    // 12 gives an empty name without a log line, while 14 and -1 log and fall back to NONE.
    EXPECT_STREQ(GetCollisionGroupName(12), "");
    EXPECT_TRUE(log.lines.empty());
    EXPECT_STREQ(GetCollisionGroupName(14), "NONE");
    EXPECT_STREQ(GetCollisionGroupName(-1), "NONE");
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], "Invalid collision group id : 14 \n");
    // every named group survives the round trip
    for (int g = 0; g <= COLLISION_GROUP_DYNELEM; ++g)
        EXPECT_EQ(FindCollisionGroup(GetCollisionGroupName(g)), g);
    // The mask is one bit at the group's number: group 1 gives 1 << 1 = 2.
    EXPECT_EQ(CollisionGroupMask(COLLISION_GROUP_GENERIC), 2u);
}

} // namespace
