// Named counters and the parenthesis clean-up of element names.
#include "Engine3d/Util/NamedCounters.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Find returns an entry's index or -1, and indexes follow the order in which names were first
// added.
TEST(NamedCounters, AddFindAndTotals) {
    NamedCounters c;
    EXPECT_EQ(c.Find("Rock"), -1);
    c.Add("Rock", 3);
    c.Add("Tree", 5);
    c.Add("Rock", 4);
    c.Add("rock", 1); // names match exactly
    EXPECT_EQ(c.GetCount(), 3);
    // 3 + 5 + 4 + 1 = 13 over all names, while the entry for Rock alone holds 3 + 4 = 7.
    EXPECT_EQ(c.GetTotal(), 13);
    ASSERT_EQ(c.Find("Rock"), 0);
    const NamedCounters::Entry* e = c.GetEntry(0);
    EXPECT_EQ(e->sum, 7);
    EXPECT_EQ(e->flag1, 1);
    EXPECT_EQ(e->flag2, 1);
    EXPECT_EQ(e->extra1, 0);
    EXPECT_EQ(c.Find("rock"), 2);
    EXPECT_EQ(c.GetEntry(3), nullptr);
}

namespace {
void CaptureSink(DebugChannel, const char* text, void* user) {
    *static_cast<std::string*>(user) += text;
}
} // namespace

TEST(NamedCounters, FullTableRefusesNewNames) {
    NamedCounters c;
    for (int i = 0; i < NamedCounters::kMaxEntries; ++i)
        c.Add(("n" + std::to_string(i)).c_str(), 1);
    std::string log;
    SetDebugSink(CaptureSink, &log);
    c.Add("extra", 10);
    // The sink writes into the local log, so it must be removed before that string goes out of
    // scope.
    SetDebugSink(nullptr, nullptr);
    EXPECT_EQ(c.GetCount(), NamedCounters::kMaxEntries);
    EXPECT_EQ(c.Find("extra"), -1);
    // The refused name gets no entry, yet its 10 still reaches the total.
    EXPECT_EQ(c.GetTotal(), NamedCounters::kMaxEntries + 10);
    EXPECT_EQ(log.rfind("WARNING : ", 0), 0u);
    c.Add("n5", 2); // existing names still count
    EXPECT_EQ(c.GetEntry(5)->sum, 3);
}

// An unclosed parenthesis cuts the rest of the text, a lone closing one stays, and blanks left at
// the end are trimmed.
TEST(NamedCounters, StripParenthesised) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Rock (+lod)", "Rock"}, {"Rock", "Rock"},       {"A(b)C(d)", "AC"}, {"Tree (x) \t", "Tree"},
        {"(all)", ""},           {"Half (open", "Half"}, {"", ""},           {"a ) b", "a ) b"},
    };
    for (const Case& c : cases) {
        // The clean-up edits in place, so the literal needs a writable copy.
        char buf[64];
        std::strcpy(buf, c.in);
        StripParenthesised(buf);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
    StripParenthesised(nullptr);
}
