// Process priority, affinity and power handling on Linux.
#include "platform/crash/ProcessSettings.h"

#include "Main/Debug/DebugOutput.h"

#include <cerrno>
#include <cstring>
#include <dbus/dbus.h>
#include <mutex>
#include <sched.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Applies the priority and affinity settings to the running process through Linux scheduler calls,
// and holds off system suspend through the login manager. The accessors guard the two settings
// with one lock and hand out copies, so the scheduler calls run outside it. SetMainThreadAffinity
// records the process mask and the restricted thread; later setting changes and the temporary
// widening for library threads rely on that record.
std::mutex g_varLock;
std::string g_processPriority = "Normal";
int g_threadAffinity = 1;

ProcessAffinityRecord g_affinity = {0, 0, 0};
bool g_processMaskKnown = false;
// The thread the setting last restricted (0: none, or freed for a map build).
long g_restrictedThread = 0;

// The kernel's thread id; it is never 0, so g_restrictedThread can use 0 for no thread.
long CurrentThreadId() {
    return ::syscall(SYS_gettid);
}

// The open descriptor is itself the inhibitor: the login manager blocks sleep until it is closed.
// -1 means none is held.
int g_inhibitFd = -1;

// Processors 0 and 2 give 5; those numbered 64 and up are left out.
uint64_t MaskFromSet(const cpu_set_t& set) {
    uint64_t mask = 0;
    for (int cpu = 0; cpu < 64; ++cpu) {
        if (CPU_ISSET(cpu, &set))
            mask |= uint64_t(1) << cpu;
    }
    return mask;
}

// The processors of mask, added to set.
void AddMaskToSet(uint64_t mask, cpu_set_t* set) {
    for (int cpu = 0; cpu < 64; ++cpu) {
        if (mask & (uint64_t(1) << cpu))
            CPU_SET(cpu, set);
    }
}

} // namespace

std::string GetProcessPriorityVar() {
    std::lock_guard<std::mutex> lock(g_varLock);
    return g_processPriority;
}
void SetProcessPriorityVar(const std::string& value) {
    std::lock_guard<std::mutex> lock(g_varLock);
    g_processPriority = value;
}
int GetThreadAffinityVar() {
    std::lock_guard<std::mutex> lock(g_varLock);
    return g_threadAffinity;
}
void SetThreadAffinityVar(int value) {
    std::lock_guard<std::mutex> lock(g_varLock);
    g_threadAffinity = value;
}

ProcessPriorityClass PriorityClassFromText(const char* text) {
    static const char* const kNames[] = {"idle", "below", "normal", "above", "high", "realtime"};
    // The names stand in enum order, so the index is the class. Null text matches nothing and
    // falls through to PRIORITY_UNCHANGED.
    for (int i = 0; i < 6; ++i) {
        if (text && strcasecmp(text, kNames[i]) == 0)
            return static_cast<ProcessPriorityClass>(i);
    }
    return PRIORITY_UNCHANGED;
}

ProcessPriorityClass SetProcessPriorityFromConfig() {
    // Indexed by class, where a lower nice value means more processor time: "high" is class 4,
    // hence -10.
    static const int kNice[] = {19, 10, 0, -5, -10, -20};
    std::string text = GetProcessPriorityVar();
    ProcessPriorityClass cls = PriorityClassFromText(text.c_str());
    // Must come before the table lookup, since PRIORITY_UNCHANGED is -1 and would index outside
    // it.
    if (cls == PRIORITY_UNCHANGED)
        return cls;
    if (::setpriority(PRIO_PROCESS, 0, kNice[cls]) != 0)
        DebugPrintf("WARNING : process priority '%s' refused (%s)\n", text.c_str(), std::strerror(errno));
    return cls;
}

// With processMask 0xF0 and setting 5, ranks 0 and 2 are processors 4 and 6, giving 0x50. The
// result is 0 when the setting names only ranks the process lacks.
uint64_t ComputeThreadAffinityMask(int setting, bool useSetting, uint64_t processMask) {
    if (!useSetting || setting == 0)
        return processMask;
    // Unsigned, so that -1 means all 32 ranks and the bit tests stay well defined.
    const uint32_t ranks = static_cast<uint32_t>(setting);
    uint64_t mask = 0;
    int rank = 0;
    for (int cpu = 0; cpu < 64 && rank < 32; ++cpu) {
        if (!(processMask & (uint64_t(1) << cpu)))
            continue;
        if (ranks & (uint32_t(1) << rank))
            mask |= uint64_t(1) << cpu;
        // Counts each allowed processor, chosen or not; forbidden ones were skipped above and take
        // no rank.
        ++rank;
    }
    return mask;
}

bool SetMainThreadAffinity(bool useSetting) {
    // A failed read leaves the flag false, so the next call tries again.
    if (!g_processMaskKnown) {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (::sched_getaffinity(::getpid(), sizeof(set), &set) != 0)
            return false;
        g_affinity.processMask = MaskFromSet(set);
        long configured = ::sysconf(_SC_NPROCESSORS_CONF);
        if (configured <= 0)
            return false;
        // Shifting a 64-bit value by 64 is undefined, hence the separate case; 8 processors give
        // 0xFF.
        g_affinity.systemMask = configured >= 64 ? ~uint64_t(0) : (uint64_t(1) << configured) - 1;
        g_processMaskKnown = true;
    }
    g_restrictedThread = useSetting ? CurrentThreadId() : 0;
    uint64_t mask = ComputeThreadAffinityMask(GetThreadAffinityVar(), useSetting, g_affinity.processMask);
    g_affinity.appliedMask = mask;
    cpu_set_t set;
    CPU_ZERO(&set);
    AddMaskToSet(mask, &set);
    // pid 0 is the calling thread; an empty or refused mask leaves it as it was.
    if (mask == 0 || ::sched_setaffinity(0, sizeof(set), &set) != 0)
        DebugPrintf("WARNING : thread affinity %llx not applied\n", static_cast<unsigned long long>(mask));
    return true;
}

void ApplyThreadAffinityChange() {
    if (g_restrictedThread != 0 && g_restrictedThread == CurrentThreadId())
        SetMainThreadAffinity(true);
}

const ProcessAffinityRecord& GetProcessAffinityRecord() {
    return g_affinity;
}

ProcessProcessorsWhileStarting::ProcessProcessorsWhileStarting() {
    CPU_ZERO(&m_kept);
    if (::sched_getaffinity(0, sizeof(m_kept), &m_kept) != 0)
        return;
    // The process mask is known once the main thread was first restricted;
    // before that the thread's own mask is the process's.
    cpu_set_t all = m_kept;
    // A union, so processors of the thread's own mask beyond the first 64 are kept.
    AddMaskToSet(g_affinity.processMask, &all);
    m_count = CPU_COUNT(&all);
    // True only if the mask really changed, so the destructor undoes nothing else. Both act on the
    // calling thread and must run on the same one.
    m_restore = !CPU_EQUAL(&all, &m_kept) && ::sched_setaffinity(0, sizeof(all), &all) == 0;
}

ProcessProcessorsWhileStarting::~ProcessProcessorsWhileStarting() {
    if (m_restore)
        ::sched_setaffinity(0, sizeof(m_kept), &m_kept);
}

intptr_t PowerBroadcastAnswer(uintptr_t event) {
    if (event == PBT_APMQUERYSUSPEND_EVENT)
        return POWER_BROADCAST_QUERY_DENY;
    if (event == PBT_APMRESUMESUSPEND_EVENT)
        return 1;
    return 0;
}

bool InhibitSystemSuspend(bool on) {
    if (!on) {
        if (g_inhibitFd >= 0) {
            ::close(g_inhibitFd);
            g_inhibitFd = -1;
        }
        return true;
    }
    if (g_inhibitFd >= 0)
        return true;
    DBusError err;
    dbus_error_init(&err);
    // A private connection, because libdbus forbids closing a shared one, and this one is closed
    // below.
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SYSTEM, &err);
    if (!bus) {
        DebugPrintf("INFO: no system bus, suspend is not inhibited\n");
        dbus_error_free(&err);
        return false;
    }
    // Bus connections end the process on disconnect by default, which the close below would
    // trigger.
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    bool ok = false;
    DBusMessage* call = dbus_message_new_method_call("org.freedesktop.login1", "/org/freedesktop/login1",
                                                     "org.freedesktop.login1.Manager", "Inhibit");
    if (call) {
        const char* what = "sleep";
        const char* who = "Duskmire";
        const char* why = "The game is running";
        const char* mode = "block";
        dbus_message_append_args(call, DBUS_TYPE_STRING, &what, DBUS_TYPE_STRING, &who, DBUS_TYPE_STRING, &why,
                                 DBUS_TYPE_STRING, &mode, DBUS_TYPE_INVALID);
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, 2000, &err);
        int fd = -1;
        // The received descriptor belongs to the caller, so it outlives the reply and the
        // connection.
        if (reply && dbus_message_get_args(reply, &err, DBUS_TYPE_UNIX_FD, &fd, DBUS_TYPE_INVALID) && fd >= 0) {
            g_inhibitFd = fd;
            ok = true;
        } else {
            DebugPrintf("INFO: login manager refused the suspend inhibitor\n");
        }
        if (reply)
            dbus_message_unref(reply);
        dbus_message_unref(call);
    }
    dbus_error_free(&err);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return ok;
}
