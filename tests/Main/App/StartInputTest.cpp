/*
 * Checks ParseStartInput, which turns text of semicolon-separated steps into a vector of
 * StartInputStep. Good text must fill the vector in the order written. A bad step must make the
 * call return false, leave the vector empty and log both the step and the reason, which Collect
 * gathers through the debug sink.
 */
#include "Main/App/StartInput.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void Collect(DebugChannel, const char* text, void* user) {
    *static_cast<std::string*>(user) += text;
}

TEST(StartInput, StepsParseInOrderAndADamagedOneFeedsNothing) {
    std::vector<StartInputStep> steps;
    ASSERT_TRUE(ParseStartInput("10 cursor 320 240; 10 key 84 1;12 key 1 0;", &steps));
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].kind, StartInputStep::CURSOR);
    EXPECT_EQ(steps[0].a, 320);
    EXPECT_EQ(steps[0].b, 240);
    EXPECT_EQ(steps[1].kind, StartInputStep::KEY);
    EXPECT_EQ(steps[1].a, 84);
    EXPECT_EQ(steps[2].frame, 12);
    EXPECT_EQ(steps[2].b, 0);
    // Null text counts as success with no steps, and the three steps from the call above must be
    // gone afterwards.
    EXPECT_TRUE(ParseStartInput(nullptr, &steps));
    EXPECT_TRUE(steps.empty());

    struct Case {
        const char* text;
        const char* why;
    };
    const Case bad[] = {
        {"x key 84 1", "not \"<frame> key"},
        {"5 key 84", "not \"<frame> key"},
        {"5 key 84 1 2", "not \"<frame> key"},
        {"5 key 0 1", "a key is a code from 1 to 255"},
        {"5 key 84 2", "a key is a code from 1 to 255"},
        {"5 cursor 641 0", "the pointer lies in the 640 x 480 view"},
        {"5 cursor 0 -1", "the pointer lies in the 640 x 480 view"},
        {"5 press 1 1", "the verb is key or cursor"},
        {"8 key 1 1; 5 key 1 0", "frames must not go back"},
    };
    for (const Case& c : bad) {
        std::string log;
        SetDebugSink(Collect, &log);
        // One leftover step goes in first, so the empty check below proves that the failed parse
        // cleared the vector.
        steps.assign(1, StartInputStep());
        EXPECT_FALSE(ParseStartInput(c.text, &steps)) << c.text;
        SetDebugSink(nullptr, nullptr);
        EXPECT_TRUE(steps.empty()) << c.text;
        EXPECT_NE(log.find("DUSKMIRE_INPUT step"), std::string::npos) << c.text;
        EXPECT_NE(log.find(c.why), std::string::npos) << c.text << ": " << log;
    }
}

} // namespace
