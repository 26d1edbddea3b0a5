// Fatal-signal handling and the crash report writer.
//
// Nothing here may allocate or take a lock while a signal is being handled:
// comments live in two pre-formatted buffers that are swapped atomically,
// the report folder is fixed at installation, numbers are formatted by hand
// and the backtrace goes straight to the file descriptor.
#include "platform/crash/CrashHandler.h"

#include "Main/Debug/DebugOutput.h"
#include "platform/userfs/UserFolders.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Installation does the slow work ahead of time, so a fatal signal only picks a finished comment,
// hands it to the registered target and then ends the process by the default action. This date
// goes along with each dump as a number, through GetBuildNumber.
const char* const kBuildDate = "Aug 30 2013";
const char* const kFilterFormat = "Duskmire: Oath of Cinders\n%s\nFri Aug 30 15:23:35 2013";
const char* const kTranslatorFormat = "Duskmire: Oath of Cinders\n%.1f\nFri Aug 30 15:23:35 2013";
const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

struct Comments {
    char filter[256];
    char translator[256];
};
// g_commentIndex names the copy readers use; RefreshComments writes only the other one. Both start
// zeroed, and an empty first character means nothing has been formatted yet.
Comments g_comments[2];
std::atomic<int> g_commentIndex{0};

char g_versionText[64] = "QW 3 (Retail) ";
float g_versionNumber = 2.9f;

char g_reportFolder[1024];
// Only the pointer is kept, so the registered target must stay alive as long as a signal may
// arrive.
std::atomic<const CrashDumpTarget*> g_target{nullptr};
// Kernel id of the thread whose faults also go through the translator; 0 means none was
// registered.
std::atomic<long> g_translatorThread{0};
// Set on the first fatal signal and never cleared, since the process does not survive it.
volatile sig_atomic_t g_inHandler = 0;

// Sanitizer frames are much larger than plain ones.
alignas(16) unsigned char g_altStack[256 * 1024];

// Null counts as length 0, so a null comment adds nothing to a report.
size_t SafeLength(const char* s) {
    size_t n = 0;
    while (s && s[n])
        ++n;
    return n;
}

void SafeWrite(int fd, const char* s, size_t n) {
    // write may take only part of the data: if 4 of 10 bytes go out, the loop continues with the
    // remaining 6. An interrupted call is repeated; any other error, or a result of 0, gives up on
    // the rest.
    while (n > 0) {
        ssize_t w = ::write(fd, s, n);
        if (w <= 0) {
            if (w < 0 && errno == EINTR)
                continue;
            return;
        }
        s += w;
        n -= static_cast<size_t>(w);
    }
}

void SafeWriteText(int fd, const char* s) {
    SafeWrite(fd, s, SafeLength(s));
}

// Decimal text of v into buf (at least 21 bytes); returns buf.
char* FormatUnsigned(unsigned long long v, char* buf) {
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && n < 23);
    for (int i = 0; i < n; ++i)
        buf[i] = tmp[n - 1 - i];
    buf[n] = 0;
    return buf;
}

void RefreshComments() {
    int next = 1 - g_commentIndex.load(std::memory_order_relaxed);
    std::snprintf(g_comments[next].filter, sizeof(g_comments[next].filter), kFilterFormat, g_versionText);
    std::snprintf(g_comments[next].translator, sizeof(g_comments[next].translator), kTranslatorFormat,
                  static_cast<double>(g_versionNumber));
    // Published only after both texts are complete; the release store pairs with the acquire
    // loads, so a signal arriving during formatting still finds the previous pair intact.
    g_commentIndex.store(next, std::memory_order_release);
}

long CurrentThreadId() {
    return static_cast<long>(::syscall(SYS_gettid));
}

void OnFatalSignal(int sig, siginfo_t*, void* context) {
    // A different fatal signal raised while the hooks run lands here again; the flag then skips
    // the hooks and goes straight to the default action, which prevents endless recursion.
    if (!g_inHandler) {
        g_inHandler = 1;
        long translatorThread = g_translatorThread.load(std::memory_order_relaxed);
        // The translator goes first and does not replace the filter, so a fault on the registered
        // thread can produce two dumps.
        if (translatorThread != 0 && translatorThread == CurrentThreadId())
            CrashSeTranslator(static_cast<uint32_t>(sig), context);
        CrashExceptionFilter(static_cast<uint32_t>(sig), context);
    }
    // The process ends the way it would have without us.
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof(dfl));
    // The signal is blocked while its own handler runs, so the raise stays pending and takes
    // effect on return, now with the default action.
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
}

void EnsureAltStack() {
    stack_t current;
    // Alternate stacks belong to a thread. One already set up, for example by a sanitizer runtime,
    // is kept.
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return;
    stack_t st;
    std::memset(&st, 0, sizeof(st));
    st.ss_sp = g_altStack;
    st.ss_size = sizeof(g_altStack);
    if (::sigaltstack(&st, nullptr) != 0)
        DebugPrintf("WARNING : crash handler has no alternate stack\n");
}

} // namespace

void SetCrashDumpTarget(const CrashDumpTarget* target) {
    g_target.store(target, std::memory_order_release);
}

uint32_t BuildNumberFromDate(const char* date) {
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (!date || std::strlen(date) < 11)
        return 0;
    int month = 0;
    for (int i = 0; i < 12; ++i) {
        if (std::strncmp(date, kMonths[i], 3) == 0)
            month = i + 1;
    }
    unsigned day = 0, year = 0;
    char tail = 0;
    // Exactly two conversions must succeed: a third means text follows the year, and the date is
    // refused. The %u skips leading blanks, so a padded day as in "Aug  3 2013" parses too.
    if (month == 0 || std::sscanf(date + 3, " %u %u%c", &day, &year, &tail) != 2 || day < 1 || day > 31)
        return 0;
    // "Aug 30 2013" gives 2013 * 10000 + 8 * 100 + 30 = 20130830, so later dates compare as larger
    // numbers.
    return year * 10000u + static_cast<uint32_t>(month) * 100u + day;
}

uint32_t GetBuildNumber() {
    return BuildNumberFromDate(kBuildDate);
}

void SetCrashVersion(const char* versionText, float versionNumber) {
    // Null becomes an empty text and anything over 63 characters is cut. Both values must be
    // stored before RefreshComments, which reads them.
    std::snprintf(g_versionText, sizeof(g_versionText), "%s", versionText ? versionText : "");
    g_versionNumber = versionNumber;
    RefreshComments();
}

// Formats on demand when called before any installation or version change. The pointer leads into
// one of the two static buffers, so the text lasts only until a later refresh reuses that buffer.
const char* GetCrashFilterComment() {
    if (!g_comments[g_commentIndex.load(std::memory_order_acquire)].filter[0])
        RefreshComments();
    return g_comments[g_commentIndex.load(std::memory_order_acquire)].filter;
}

const char* GetCrashTranslatorComment() {
    if (!g_comments[g_commentIndex.load(std::memory_order_acquire)].translator[0])
        RefreshComments();
    return g_comments[g_commentIndex.load(std::memory_order_acquire)].translator;
}

const char* GetCrashReportFolder() {
    return g_reportFolder;
}

void InstallCrashExceptionFilter() {
    RefreshComments();
    // A folder once found is kept by later installations; while it is still empty, each
    // installation tries again.
    if (!g_reportFolder[0]) {
        std::string folder = GetGameUserFolder(GetUserStateDir(), true);
        // The size must stay below the buffer's to leave room for the terminator copied with the
        // text. On failure the folder remains empty, and WriteCrashReport returns false.
        if (folder.empty() || folder.size() >= sizeof(g_reportFolder))
            DebugPrintf("WARNING : no folder for crash reports\n");
        else
            std::memcpy(g_reportFolder, folder.c_str(), folder.size() + 1);
        // The first backtrace loads the unwinder; that must not happen inside a signal.
        void* frames[4];
        ::backtrace(frames, 4);
    }
    // The stack, comments and folder come before the handlers, because a signal may arrive as soon
    // as the first sigaction succeeds.
    EnsureAltStack();
    struct sigaction sa;
    std::memset(&sa, 0, sizeof(sa));
    sa.sa_sigaction = &OnFatalSignal;
    // SA_ONSTACK lets the handler run even when the fault was an overflow of the thread's normal
    // stack.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int sig : kFatalSignals)
        ::sigaction(sig, &sa, nullptr);
}

void InstallCrashSeTranslator() {
    // Stored before the handlers go in, so a fault right after installation already finds its
    // thread. A call from another thread takes over the role.
    g_translatorThread.store(CurrentThreadId(), std::memory_order_relaxed);
    InstallCrashExceptionFilter();
}

int CrashExceptionFilter(uint32_t code, void* context) {
    const CrashDumpTarget* target = g_target.load(std::memory_order_acquire);
    // Without a target, or with a status other than 1, no dump is written; the result is 1 either
    // way.
    if (target && target->status && target->status() == 1) {
        // The comment is set before writeDump so that the dump can carry it.
        target->setComment(g_comments[g_commentIndex.load(std::memory_order_acquire)].filter);
        target->writeDump(code, context, GetBuildNumber());
    }
    return 1;
}

void CrashSeTranslator(uint32_t code, void* context) {
    const CrashDumpTarget* target = g_target.load(std::memory_order_acquire);
    // Unlike the filter, this does not ask for the status, so it also writes a dump before the
    // services have started.
    if (target) {
        target->setComment(g_comments[g_commentIndex.load(std::memory_order_acquire)].translator);
        target->writeDump(code, context, GetBuildNumber());
    }
}

bool WriteCrashReport(const char* comment, uint32_t code, uint32_t build) {
    if (!g_reportFolder[0])
        return false;
    // The 48 extra bytes hold "/crash-" (7), up to 20 digits, ".txt" (4) and the terminator.
    char path[sizeof(g_reportFolder) + 48];
    char num[24];
    size_t len = SafeLength(g_reportFolder);
    std::memcpy(path, g_reportFolder, len);
    // For process 4242 the parts join to "/crash-4242.txt". num is used again further down, which
    // works because its digits are copied into path first.
    const char* parts[] = {"/crash-", FormatUnsigned(static_cast<unsigned long long>(::getpid()), num), ".txt"};
    for (const char* part : parts) {
        size_t n = SafeLength(part);
        std::memcpy(path + len, part, n);
        len += n;
    }
    path[len] = 0;
    // Appending keeps earlier reports when the same process writes another one; mode 0600 limits a
    // new file to its owner.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    SafeWriteText(fd, "=== crash report ===\n");
    SafeWriteText(fd, comment);
    SafeWriteText(fd, "\ncode: ");
    SafeWriteText(fd, FormatUnsigned(code, num));
    SafeWriteText(fd, "\nbuild: ");
    SafeWriteText(fd, FormatUnsigned(build, num));
    SafeWriteText(fd, "\nbacktrace:\n");
    void* frames[64];
    // At most 64 frames are recorded. The symbols go directly to the descriptor because
    // backtrace_symbols would allocate its result.
    int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
    SafeWriteText(fd, "\n");
    ::fsync(fd);
    ::close(fd);
    return true;
}
