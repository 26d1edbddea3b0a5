/*
 * Checks how engine errors become text for a replaceable report handler, how the bounded formatter
 * cuts its output and how new error codes are handed out. The handler is process-wide state, so a
 * test that swaps it keeps the old one and puts it back at the end. The registration test fills
 * the error table and does not empty it, so it needs a fresh process.
 */
#include "Engine3d/Render/EngineError.h"
#include "platform/window/SystemInfo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::pair<std::string, int>> g_reports;

// The 7 is a distinct value that shows the handler's result travelling back through
// ReportEngineError.
int CaptureError(const char* message, int severity) {
    g_reports.emplace_back(message, severity);
    return 7;
}

struct ReportFixture : ::testing::Test {
    EngineReportHandler previous = nullptr;
    void SetUp() override {
        g_reports.clear();
        previous = SetEngineReportHandler(&CaptureError);
    }
    void TearDown() override { SetEngineReportHandler(previous); }
};

// The table text comes first and the formatted details follow directly, so the format brings its
// own separator. Codes 250 and -1 fall back to the same heading as the empty entry 45, and a null
// format adds no details.
TEST_F(ReportFixture, HeadsDetailsAndFreeText) {
    EXPECT_EQ(ReportEngineError(2, 0, "\n'%s'", "data/a.txt"), 7);
    ReportEngineError(250, 1, "%s", "");
    ReportEngineError(-1, 0, " (%d)", 5);
    ReportEngineError(45, 0, nullptr);
    ReportEngineErrorText(0, "%s", "just this");
    ASSERT_EQ(g_reports.size(), 5u);
    EXPECT_EQ(g_reports[0].first, "File not found\n'data/a.txt'");
    EXPECT_EQ(g_reports[0].second, 0);
    EXPECT_EQ(g_reports[1].first, "Unknown error");
    EXPECT_EQ(g_reports[1].second, 1);
    EXPECT_EQ(g_reports[2].first, "Unknown error (5)");
    EXPECT_EQ(g_reports[3].first, "Unknown error"); // an empty entry
    EXPECT_EQ(g_reports[4].first, "just this");
}

// The heading takes 17 of the 255 characters, so the cut falls on the 400 added ones and the
// heading stays whole.
TEST_F(ReportFixture, LongMessagesAreCutTo255) {
    std::string longText(400, 'x');
    ReportEngineError(53, 0, "%s", longText.c_str());
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].first.size(), 255u);
    EXPECT_EQ(g_reports[0].first.rfind("Invalid parameter", 0), 0u);
}

// The size includes the terminator and the result counts the characters stored, where the standard
// snprintf would return 6 for "sixchr". With size 0 or a null format not even a terminator is
// written, which the '#' fill makes visible.
TEST(SafeFormatting, CutsAndLeavesTheBufferAloneWithoutRoom) {
    char buffer[8];
    std::memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(SafeSnprintf(buffer, 4, "%s", "sixchr"), 3);
    EXPECT_STREQ(buffer, "six");
    std::memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(SafeSnprintf(buffer, 0, "%s", "abc"), 0);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(SafeSnprintf(buffer, 8, nullptr), 0);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(SafeSnprintf(buffer, 8, "%d", 42), 2);
    EXPECT_STREQ(buffer, "42");
}

TEST(EngineErrorTable, RegistrationStartsAt54AndRunsOut) {
    static const char* kTexts[] = {"Faltan datos"};
    int first = RegisterEngineErrorText(kTexts[0]);
    EXPECT_EQ(first, 54);
    EXPECT_STREQ(EngineErrorText(first), "Faltan datos");
    int last = first;
    // The same text gets a new code on each call, so one word fills 55 to 199.
    for (int code = RegisterEngineErrorText("filler"); code != -1; code = RegisterEngineErrorText("filler"))
        last = code;
    EXPECT_EQ(last, 199);
    EXPECT_EQ(RegisterEngineErrorText("more"), -1);
}

int g_errorExitCode = 0;
void RecordErrorExit(int code) {
    g_errorExitCode = code;
}

TEST(EngineErrorHandlers, GameHandlerDropsErrorsAndAnEmptySlotGetsTheDefault) {
    EngineReportHandler previous = SetEngineReportHandler(&ReportEngineWarning);
    // The hook receives the exit code in place of a real exit, so the test can go on after a fatal
    // report.
    SetProcessExitHook(&RecordErrorExit);
    g_errorExitCode = 0;
    ReportEngineErrorText(1, "dropped");
    EXPECT_EQ(g_errorExitCode, 0);
    SetEngineReportHandler(nullptr);
    ReportEngineErrorText(0, "a warning only");
    EXPECT_EQ(GetEngineReportHandler(), &DefaultEngineErrorHandler);
    EXPECT_EQ(g_errorExitCode, 0);
    ReportEngineErrorText(1, "fatal");
    EXPECT_EQ(g_errorExitCode, -1);
    SetProcessExitHook(nullptr);
    SetEngineReportHandler(previous);
}

// A report whose text has no line end of its own (a refused name too long
// for the file layer) still ends its line, so the next log line is not glued on.
TEST(EngineErrorHandlers, TheDefaultHandlerEndsEveryReportsLine) {
    EngineReportHandler previous = SetEngineReportHandler(&DefaultEngineErrorHandler);
    testing::internal::CaptureStderr();
    ReportEngineError(ENAMETOOLONG, 0, "\n'%s'", "Deeper/long.cst");
    ReportEngineErrorText(0, "ends already\n");
    // Each report starts with "\r\n"; the closing newline is added to the first and not doubled on
    // the second.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("\r\n") + EngineErrorText(ENAMETOOLONG) + "\n'Deeper/long.cst'\n\r\nends already\n");
    SetEngineReportHandler(previous);
}

TEST(EngineErrorHandlers, SeverityTwoAbortsUnderTheDefaultHandler) {
    // The death test runs the call in a child process, and the empty pattern accepts whatever it
    // prints.
    EXPECT_DEATH(DefaultEngineErrorHandler("broken", 2), "");
}

} // namespace
