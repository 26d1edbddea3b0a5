// Process priority, main-thread processor affinity and power notifications.
//
// Priority classes map onto nice values (raising priority needs privileges;
// a refusal leaves the priority as it was). Affinity masks are bit masks of
// the first 64 processors; the ThreadAffinity setting counts only the
// processors the process may use (bit 0 is the first of them), so a game
// started on a few chosen processors (taskset, a container) still places
// its main thread on one of them. The process mask is read once, before the main
// thread is first restricted, because on this platform the process's mask
// is its main thread's mask. Suspend requests are refused for as long as the
// game runs through a sleep inhibitor of the login manager, where one exists.
#pragma once

#include <sched.h>

#include <cstdint>
#include <string>

// Configuration variables (declared over these accessors in Global/Gvar/EngineSettings.cpp):
// | name            | type | flags | default  | description                    |
// |-----------------|------|-------|----------|--------------------------------|
// | ProcessPriority | text | 0     | "Normal" | "Process priority class"       |
// | ThreadAffinity  | int  | 0     | 1        | "Thread affinity mask (0=all)" |
std::string GetProcessPriorityVar();
void SetProcessPriorityVar(const std::string& value);
int GetThreadAffinityVar();
void SetThreadAffinityVar(int value);

enum ProcessPriorityClass {
    PRIORITY_UNCHANGED = -1,
    PRIORITY_IDLE = 0,
    PRIORITY_BELOW_NORMAL,
    PRIORITY_NORMAL,
    PRIORITY_ABOVE_NORMAL,
    PRIORITY_HIGH,
    PRIORITY_REALTIME
};

// The class named by a priority text ("idle", "below", "normal", "above",
// "high", "realtime", any case), or PRIORITY_UNCHANGED.
ProcessPriorityClass PriorityClassFromText(const char* text);
// Applies ProcessPriority to the process; returns the class chosen.
ProcessPriorityClass SetProcessPriorityFromConfig();

struct ProcessAffinityRecord {
    uint64_t processMask;
    uint64_t systemMask;
    uint64_t appliedMask;
};
// The mask for the main thread: when useSetting is set and setting is not
// 0, the processors of the process mask whose rank within it (0 for the
// lowest) is a bit of setting; else the whole process mask.
uint64_t ComputeThreadAffinityMask(int setting, bool useSetting, uint64_t processMask);
// Restricts the calling thread; false when the masks cannot be read.
bool SetMainThreadAffinity(bool useSetting);
// A change of ThreadAffinity made on the thread the setting restricts (a
// console line) applies to it at once; on any other thread it waits for the
// next SetMainThreadAffinity.
void ApplyThreadAffinityChange();
const ProcessAffinityRecord& GetProcessAffinityRecord();

// While it lives, the calling thread may run on all of the process's
// processors; then it gets its own mask back. Threads a library starts take
// the mask of the thread that starts them, on this platform, and a main
// thread held to one processor must not hold them there with it (a
// graphics driver's rasterizer threads, made with its display or context).
class ProcessProcessorsWhileStarting {
public:
    ProcessProcessorsWhileStarting();
    ~ProcessProcessorsWhileStarting();
    ProcessProcessorsWhileStarting(const ProcessProcessorsWhileStarting&) = delete;
    ProcessProcessorsWhileStarting& operator=(const ProcessProcessorsWhileStarting&) = delete;
    // The processors the thread may use meanwhile.
    int Count() const { return m_count; }

private:
    cpu_set_t m_kept;
    int m_count = 0;
    bool m_restore = false;
};

// Window power broadcasts: the answer to a suspend query (0) is "deny"
// (BROADCAST_QUERY_DENY), to a resume (7) TRUE, to anything else 0.
const uintptr_t PBT_APMQUERYSUSPEND_EVENT = 0;
const uintptr_t PBT_APMRESUMESUSPEND_EVENT = 7;
const intptr_t POWER_BROADCAST_QUERY_DENY = 0x424D5144;
intptr_t PowerBroadcastAnswer(uintptr_t event);
// Takes (on) or releases (off) the login manager's sleep inhibitor. False
// when there is no system bus or login manager: suspend is then not refused.
bool InhibitSystemSuspend(bool on);
