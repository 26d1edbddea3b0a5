// A channel that is off writes nothing, not even to a sink; the AI trace
// channel starts off.
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_lines;
void Keep(DebugChannel channel, const char* text, void*) {
    g_lines.push_back(std::to_string(int(channel)) + ":" + text);
}

TEST(DebugChannels, TheAITraceIsOffUntilSwitchedOn) {
    if (!std::getenv("DUSKMIRE_LOG_AI_TRACE")) {
        EXPECT_FALSE(IsDebugChannelOn(DEBUG_CH_AI_TRACE));
    }
    EXPECT_TRUE(IsDebugChannelOn(DEBUG_CH_AI));
    g_lines.clear();
    SetDebugSink(&Keep, nullptr);
    SetDebugChannelOn(DEBUG_CH_AI_TRACE, false);
    DebugPrintfCh(DEBUG_CH_AI_TRACE, "hidden\n");
    DebugPrintfCh(DEBUG_CH_AI, "shown\n");
    SetDebugChannelOn(DEBUG_CH_AI_TRACE, true);
    DebugPrintfCh(DEBUG_CH_AI_TRACE, "traced\n");
    SetDebugChannelOn(DEBUG_CH_AI_TRACE, false);
    SetDebugChannelOn(DEBUG_CH_COUNT, true); // out of range: ignored
    EXPECT_FALSE(IsDebugChannelOn(DEBUG_CH_COUNT));
    SetDebugSink(nullptr, nullptr);
    EXPECT_EQ(g_lines, (std::vector<std::string>{std::to_string(int(DEBUG_CH_AI)) + ":shown\n",
                                                 std::to_string(int(DEBUG_CH_AI_TRACE)) + ":traced\n"}));
}

// A name from outside carrying a carriage return or a terminal's escape
// codes reaches the log as text; the line's own breaks and tabs stay.
TEST(DebugChannels, EveryControlCharacterButBreaksAndTabsIsWrittenAsText) {
    g_lines.clear();
    SetDebugSink(&Keep, nullptr);
    DebugPrintf("Editor: host selected %s\n\tnext\n", "Torch\r\x1b[2J01\x7f");
    DebugPrintf("plain\n");
    SetDebugSink(nullptr, nullptr);
    const std::string general = std::to_string(int(DEBUG_CH_GENERAL)) + ":";
    EXPECT_EQ(g_lines, (std::vector<std::string>{general + "Editor: host selected Torch\\x0d\\x1b[2J01\\x7f\n\tnext\n",
                                                 general + "plain\n"}));
}

} // namespace
