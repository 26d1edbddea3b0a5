// Crash reports written by a crashing child process, build number and
// comments, process priority and affinity, suspend refusal.
#include "platform/crash/CrashHandler.h"
#include "platform/crash/ProcessSettings.h"
#include "platform/steam/SteamServices.h"

#include "platform/TempUserHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs body in a child process; returns the child's wait status.
template <class F> int InChild(F body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// A real access fault (a null store would be caught by the sanitizers first).
void Crash() {
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

} // namespace

TEST(CrashHandler, BuildNumberFromTheBuildDate) {
    EXPECT_EQ(GetBuildNumber(), 20130830u);
    struct Case {
        const char* date;
        uint32_t number;
    } cases[] = {{"Jan  1 2000", 20000101u}, {"Dec 31 1999", 19991231u},
                 {"Foo 30 2013", 0u},        {"Aug 30", 0u},
                 {"Aug 32 2013", 0u},        {nullptr, 0u}};
    for (const Case& c : cases)
        EXPECT_EQ(BuildNumberFromDate(c.date), c.number) << (c.date ? c.date : "(null)");
}

TEST(CrashHandler, CommentsCarryTitleVersionAndBuildTime) {
    EXPECT_STREQ(GetCrashFilterComment(), "Duskmire: Oath of Cinders\nQW 3 (Retail) \nFri Aug 30 15:23:35 2013");
    EXPECT_STREQ(GetCrashTranslatorComment(), "Duskmire: Oath of Cinders\n2.9\nFri Aug 30 15:23:35 2013");
    SetCrashVersion("QW 4 (Retail) ", 3.5f);
    EXPECT_STREQ(GetCrashFilterComment(), "Duskmire: Oath of Cinders\nQW 4 (Retail) \nFri Aug 30 15:23:35 2013");
    EXPECT_STREQ(GetCrashTranslatorComment(), "Duskmire: Oath of Cinders\n3.5\nFri Aug 30 15:23:35 2013");
    SetCrashVersion("QW 3 (Retail) ", 2.9f);
}

TEST(CrashHandler, CrashingProcessLeavesAReportWithTheComment) {
    TempUserHome home;
    int status = InChild([] {
        if (!SteamStartup()) // the local store: reports go to the state folder
            ::_exit(3);
        Crash();
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    std::string folder = home.StateFolder();
    std::string report;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (struct dirent* e = ::readdir(d)) {
            if (std::string(e->d_name).rfind("crash-", 0) == 0)
                report = ReadAll(folder + "/" + e->d_name);
        }
        ::closedir(d);
    }
    EXPECT_NE(report.find("Duskmire: Oath of Cinders\nQW 3 (Retail) \nFri Aug 30 15:23:35 2013"), std::string::npos)
        << report;
    EXPECT_NE(report.find("code: 11\nbuild: 20130830\nbacktrace:\n"), std::string::npos) << report;
}

TEST(CrashHandler, NoReportWhenTheServicesDidNotStart) {
    TempUserHome home;
    // No data folder: the local store does not start, so the filter writes nothing.
    int status = InChild([&] {
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("HOME");
        if (SteamStartup())
            ::_exit(3);
        Crash();
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    DIR* d = ::opendir(home.StateFolder().c_str());
    int reports = 0;
    while (struct dirent* e = d ? ::readdir(d) : nullptr)
        reports += std::string(e->d_name).rfind("crash-", 0) == 0;
    if (d)
        ::closedir(d);
    EXPECT_EQ(reports, 0);
}

TEST(ProcessSettings, PriorityTexts) {
    struct Case {
        const char* text;
        ProcessPriorityClass cls;
    } cases[] = {{"idle", PRIORITY_IDLE},          {"Below", PRIORITY_BELOW_NORMAL}, {"normal", PRIORITY_NORMAL},
                 {"ABOVE", PRIORITY_ABOVE_NORMAL}, {"HIGH", PRIORITY_HIGH},          {"realtime", PRIORITY_REALTIME},
                 {"Highest", PRIORITY_UNCHANGED},  {"", PRIORITY_UNCHANGED},         {nullptr, PRIORITY_UNCHANGED}};
    for (const Case& c : cases)
        EXPECT_EQ(PriorityClassFromText(c.text), c.cls) << (c.text ? c.text : "(null)");
}

TEST(ProcessSettings, PriorityIsAppliedToTheProcess) {
    // Lowering the priority cannot be undone without privileges: do it in a child.
    int status = InChild([] {
        int before = ::getpriority(PRIO_PROCESS, 0);
        SetProcessPriorityVar("Highest");
        if (SetProcessPriorityFromConfig() != PRIORITY_UNCHANGED || ::getpriority(PRIO_PROCESS, 0) != before)
            ::_exit(1);
        SetProcessPriorityVar("IDLE");
        if (SetProcessPriorityFromConfig() != PRIORITY_IDLE || ::getpriority(PRIO_PROCESS, 0) != 19)
            ::_exit(2);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The setting's bits count the processors the process may use, lowest
// first, never absolute processor numbers.
TEST(ProcessSettings, AffinityMasks) {
    const struct {
        int setting;
        bool useSetting;
        uint64_t processMask, expected;
    } kCases[] = {
        {0, true, 0xF, 0xF},                       // 0: the whole process mask
        {2, true, 0xF, 0x2},                       // processors 0-3: the second is processor 1
        {2, false, 0xF, 0xF},                      // the setting unused
        {0x30, true, 0xF, 0x0},                    // only ranks the process does not have
        {-1, true, 0xFFFFFFFFFull, 0xFFFFFFFFull}, // the setting holds 32 ranks
        {1, true, 0x3000, 0x1000},                 // taskset -c 12,13: the first is processor 12
        {2, true, 0x3000, 0x2000},
        {3, true, 0x3000, 0x3000},
        {4, true, 0x3000, 0x0},
        {1, true, 0xA, 0x2},                       // gaps: processors 1 and 3
        {2, true, 0xA, 0x8},
        {0x5, true, 0xF0F0, 0x50},                 // ranks 0 and 2 of 4-7, 12-15
        {0x30, true, 0xF0F0, 0x3000},
        {1, true, uint64_t(1) << 63, uint64_t(1) << 63},
        {1, true, 0x0, 0x0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ComputeThreadAffinityMask(c.setting, c.useSetting, c.processMask), c.expected)
            << std::hex << "setting " << c.setting << " process mask " << c.processMask;
}

TEST(ProcessSettings, MainThreadAffinityIsApplied) {
    cpu_set_t set;
    ASSERT_EQ(::sched_getaffinity(0, sizeof(set), &set), 0);
    if (CPU_COUNT(&set) < 2)
        GTEST_SKIP() << "needs two processors";
    int first = -1, second = -1;
    for (int cpu = 0; cpu < 64 && second < 0; ++cpu) {
        if (CPU_ISSET(cpu, &set))
            (first < 0 ? first : second) = cpu;
    }
    std::thread worker([&] {
        // The second processor the process may use, whatever its number.
        SetThreadAffinityVar(2);
        ASSERT_TRUE(SetMainThreadAffinity(true));
        cpu_set_t now;
        ::sched_getaffinity(0, sizeof(now), &now);
        EXPECT_EQ(CPU_COUNT(&now), 1);
        EXPECT_TRUE(CPU_ISSET(second, &now));
        EXPECT_EQ(GetProcessAffinityRecord().appliedMask, uint64_t(1) << second);
        // The whole process mask again, even though this thread was restricted.
        ASSERT_TRUE(SetMainThreadAffinity(false));
        ::sched_getaffinity(0, sizeof(now), &now);
        EXPECT_TRUE(CPU_EQUAL(&now, &set));
        SetThreadAffinityVar(1);
    });
    worker.join();
}

// A change of the setting on the restricted thread (a console line) applies
// at once; one made on another thread waits for the next restriction.
TEST(ProcessSettings, AffinityChangeAppliesOnTheRestrictedThread) {
    cpu_set_t set;
    ASSERT_EQ(::sched_getaffinity(0, sizeof(set), &set), 0);
    if (CPU_COUNT(&set) < 2)
        GTEST_SKIP() << "needs two processors";
    std::thread worker([&] {
        SetThreadAffinityVar(1);
        ASSERT_TRUE(SetMainThreadAffinity(true));
        cpu_set_t now;
        ::sched_getaffinity(0, sizeof(now), &now);
        EXPECT_EQ(CPU_COUNT(&now), 1);
        std::thread other([] {
            SetThreadAffinityVar(0);
            ApplyThreadAffinityChange();
        });
        other.join();
        ::sched_getaffinity(0, sizeof(now), &now);
        EXPECT_EQ(CPU_COUNT(&now), 1) << "changed from another thread";
        ApplyThreadAffinityChange();
        ::sched_getaffinity(0, sizeof(now), &now);
        EXPECT_TRUE(CPU_EQUAL(&now, &set));
        SetThreadAffinityVar(1);
    });
    worker.join();
}

TEST(ProcessSettings, SuspendQueriesAreRefused) {
    EXPECT_EQ(PowerBroadcastAnswer(PBT_APMQUERYSUSPEND_EVENT), POWER_BROADCAST_QUERY_DENY);
    EXPECT_EQ(PowerBroadcastAnswer(PBT_APMRESUMESUSPEND_EVENT), 1);
    EXPECT_EQ(PowerBroadcastAnswer(4), 0);
}
