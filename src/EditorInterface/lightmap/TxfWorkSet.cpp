// The light-map compiler's shared work files.
#include "EditorInterface/lightmap/TxfWorkSet.h"

#include "EditorInterface/lightmap/LightmapSettings.h"
#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "Engine3d/Util/ImageFloat.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/input/PlatformInput.h"
#include "platform/window/MessageBox.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const int kVkShift = 16;
const int kVkEscape = 27;

// The steady clock suits elapsed time only, as its zero is arbitrary. File ages in Gather use the
// wall clock instead, because they are compared with modification times.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SleepMs(int ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool FileExists(const char* path) {
    struct stat st;
    return ::stat(path, &st) == 0;
}

// Makes each folder above the last name: "/a/b/c.txf" gives "/a" and then "/a/b". The scan starts
// at the second character so that a leading slash is not cut to an empty path. The result of mkdir
// is ignored because the folder usually exists already.
void MakeFolderOf(const char* path) {
    char dir[260];
    std::snprintf(dir, sizeof(dir), "%s", path);
    for (char* p = dir + 1; *p; ++p)
        if (*p == '/') {
            *p = 0;
            ::mkdir(dir, 0755);
            *p = '/';
        }
}

} // namespace

// 0 is a normal compile. The other modes check existing work files: in Gather they never wait for
// one, and only 2 deletes those that do not load or have the wrong size.
int& TxfCompileMode() {
    static int mode = 0;
    return mode;
}

void ChooseTxfCompileMode() {
    if (MessageBox("Generate .EMI from valid .TXF files?", "Message", MB_YESNO | MB_TASKMODAL) == IDYES)
        TxfCompileMode() = 3;
    else
        TxfCompileMode() =
            MessageBox("Delete invalid .TXF files?", "Message", MB_YESNO | MB_TASKMODAL) == IDYES ? 2 : 1;
    DebugPrintf("Lightmap: work-file mode %d\n", TxfCompileMode());
}

bool LightmapCancelKeysHeld() {
    return PlatformIsKeyDown(kVkEscape) && PlatformIsKeyDown(kVkShift);
}

int& LightmapFailureCount() {
    static int failures = 0;
    return failures;
}

bool& LightmapCompileCancelled() {
    static bool cancelled = false;
    return cancelled;
}

// The flag is tested first, so after one Yes every later call returns true without asking again. A
// No is not remembered: the question returns at the next call made with the keys still down.
bool AskCancelLightmapCompile() {
    if (LightmapCompileCancelled())
        return true;
    if (!LightmapCancelKeysHeld())
        return false;
    if (MessageBox("Cancel map compilation?", "Message", MB_YESNO | MB_ICONWARNING | MB_TASKMODAL) != IDYES)
        return false;
    DebugPrintf("Lightmap: compilation cancelled\n");
    LightmapCompileCancelled() = true;
    return true;
}

// All 32 bytes are cleared and at most 31 copied, so the name is always terminated and has no
// stray bytes after it; Store hands over the whole buffer. If neither source gives a name, it is
// empty.
void LightmapComputerName(char out[32]) {
    std::memset(out, 0, 32);
    const char* env = std::getenv("COMPUTERNAME");
    char host[256] = {};
    const char* name = env && *env ? env : (::gethostname(host, sizeof(host) - 1) == 0 ? host : "");
    std::memcpy(out, name, strnlen(name, 31));
}

cTxfWorkSet::~cTxfWorkSet() {
    if (placeholder >= 0)
        ::close(placeholder);
}

// Prepares the object for another set: the counters restart and pending begins true, so that a
// first sweep is due. A check mode turns the files on even when the setting is off, but never when
// the caller does not want them.
void cTxfWorkSet::Init(const char* levelPath, const char* setName, int setNumber, bool wanted) {
    enabled = wanted && (GetLightmapSettings().useWorkFiles || TxfCompileMode() != 0);
    char pattern[260];
    std::snprintf(pattern, sizeof(pattern), "&u&d_TXF/&n.%s.%d", setName ? setName : "", setNumber);
    ExpandFileNameTemplate(baseName, levelPath ? levelPath : "", pattern, int(sizeof(baseName)));
    path[0] = 0;
    if (placeholder >= 0)
        ::close(placeholder);
    placeholder = -1;
    stored = taken = failedClaims = retries = waits = stale = 0;
    pending = true;
    startMs = NowMs();
    LightmapComputerName(computer);
    if (enabled)
        MakeFolderOf(baseName);
}

// File numbers start at 1, so index 0 ends in ".00001.TXF". The result stays in the member path,
// which Store writes to: no other Claim or Gather may come between a chart's Claim and its Store.
void cTxfWorkSet::MakePath(int i) {
    std::snprintf(path, sizeof(path), "%s.%05d.TXF", baseName, i + 1);
}

// True means the caller must compute item i. With work files off the answer is def, and a
// cancelled compile claims nothing.
bool cTxfWorkSet::Claim(int i, bool def) {
    if (AskCancelLightmapCompile())
        return false;
    if (!enabled)
        return def;
    MakePath(i);
    if (FileExists(path)) {
        ++taken;
        return false;
    }
    // The exclusive create is the claim: of two processes only one makes the file.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Another process may have made the file since the test above, or the folder may not be
    // writable. Either way the item is not ours.
    if (fd < 0) {
        ++failedClaims;
        return false;
    }
    ::close(fd);
    // The empty file stays behind as the mark of work in progress; Gather tells it from a result
    // by its size of zero.
    return true;
}

int cTxfWorkSet::Store(const CImageFloat& image) {
    if (!enabled)
        return 0;
    if (placeholder >= 0) {
        ::close(placeholder);
        placeholder = -1;
    }
    int result = -1;
    // Tries again after a pause, since a shared folder can fail for a moment. The result of the
    // last attempt is returned.
    for (int attempt = 0; attempt < storeAttempts; ++attempt) {
        result = image.SaveTXF(path, true, computer, int(sizeof(computer)));
        if (result == 0)
            break;
        DebugPrintf("WARNING : Lightmap: cannot write '%s' (%s), retrying\n", path, std::strerror(errno));
        SleepMs(storeWaitMs);
        ++retries;
    }
    ++stored;
    return result;
}

// Loads every object's result into the given slot. It sets pending when something is still to come
// but never clears it, so the caller has to do that before a sweep.
void cTxfWorkSet::Gather(sTxfObject* objects, int count, int slot) {
    if (!enabled || !objects || slot < 1 || slot > 4)
        return;
    const int mode = TxfCompileMode();
    for (int i = 0; i < count; ++i) {
        sTxfObject& o = objects[i];
        CImageFloat* image = o.images[slot];
        if (!image)
            continue;
        MakePath(i);
        char user[32] = {};
        // In a normal compile one absent file ends the sweep at once, as another will be needed
        // anyway. Check modes go on to the remaining objects.
        if (mode == 0 && !FileExists(path)) {
            pending = true;
            return;
        }
        int waited = 0;
        for (;;) {
            if (image->LoadTXF(path, false, user, int(sizeof(user))) == 0) {
                // A file can load well and still belong to a chart of another size. Replacing the
                // image keeps its dimensions equal to the object's.
                if (image->GetWidth() != o.width || image->GetHeight() != o.height) {
                    DebugPrintf("ERROR : Lightmap: '%s' is %dx%d, expected %dx%d\n", path, image->GetWidth(),
                                image->GetHeight(), o.width, o.height);
                    ++LightmapFailureCount();
                    image->CreateFilled(o.width, o.height, 1, 0, 1, 0);
                    if (mode == 2)
                        std::remove(path);
                }
                break;
            }
            // Filled before the cause is looked into, so every way out of the loop leaves an image
            // of the expected size.
            image->CreateFilled(o.width, o.height, 1, 0, 1, 0);
            struct stat st;
            const bool there = ::stat(path, &st) == 0;
            if (there && st.st_size > 0) {
                // Results are renamed into place whole: this one is damaged,
                // and waiting for it would never end.
                DebugPrintf("ERROR : Lightmap: work file '%s' is damaged (%lld bytes)%s\n", path,
                            static_cast<long long>(st.st_size), mode == 2 ? ", deleted" : "");
                ++LightmapFailureCount();
                if (mode == 2)
                    std::remove(path);
                break;
            }
            if (mode == 2) {
                std::remove(path);
                break;
            }
            if (mode != 0)
                break;
            if (!there) {
                // Gone meanwhile: its owner will write it again or another sweep claims it.
                pending = true;
                break;
            }
            // An empty file this old is taken for a claim whose owner stopped. Deleting it lets a
            // later Claim of the same index succeed.
            const double age = std::difftime(std::time(nullptr), st.st_mtime);
            if (age > double(staleSeconds)) {
                DebugPrintf("Lightmap: '%s' abandoned, deleted\n", path);
                std::remove(path);
                ++stale;
                pending = true;
                break;
            }
            // The count restarts for each object, so one unfinished file holds the sweep for about
            // gatherWaitRounds times gatherWaitMs at most, besides the time spent loading.
            if (waited >= gatherWaitRounds) {
                // Still in progress: a later sweep looks again.
                pending = true;
                break;
            }
            ++waits;
            ++waited;
            SleepMs(gatherWaitMs);
            // After a Yes the next round finds no file, sets pending and moves on to the next
            // object.
            if (LightmapCancelKeysHeld() &&
                MessageBox("Delete file?", "Message", MB_YESNO | MB_ICONWARNING | MB_TASKMODAL) == IDYES)
                std::remove(path);
        }
    }
}
