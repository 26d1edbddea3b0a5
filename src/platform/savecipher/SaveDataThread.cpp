// The save thread and its job record. The record is written by the main
// thread only after the previous job has been collected (WaitDone), so the
// thread never sees it change mid-job; busy and result are atomics that the
// main thread polls.
#include "platform/savecipher/SaveDataThread.h"

#include "Main/Debug/DebugOutput.h"
#include "platform/savecipher/SaveCipher.h"
#include "platform/steam/SteamServices.h"
#include "platform/thread/Thread.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

// Moves hard saves and loads off the main thread: a request fills the one shared job record and
// wakes the worker, which runs the matching cloud body and publishes its result. Saving enciphers
// the data into a temporary block 16 bytes longer and writes that to the cloud; loading reads the
// same length back and deciphers it into the caller's buffer.
enum JobKind { JOB_SAVE = 2, JOB_LOAD = 3 };
// 0x7FFFFFEF + 16 is 0x7FFFFFFF, the largest int32_t, so the casts of size + 16u below cannot turn
// negative.
const uint32_t kMaxBlock = 0x7FFFFFEFu; // size + 16 must fit a cloud file size

// The path is copied, so the caller's string may go once the request returns; the two data
// pointers are borrowed and must stay valid until the job ends. jobHandedOver stays true after the
// job finishes, until a wait collects it.
struct SaveJob {
    int kind = 0;
    const void* saveData = nullptr;
    void* loadData = nullptr;
    uint32_t size = 0;
    std::string path;
    std::atomic<int> result{HARD_SAVE_OK};
    std::atomic<bool> busy{false};
    int workerState = 0; // 0 not created, 1 running, -1 creation failed
    bool jobHandedOver = false;
    CThread worker;
};

SaveJob& Job() {
    // Never destroyed: the thread lives until the process ends.
    static SaveJob* job = new SaveJob;
    return *job;
}

void SaveDataThreadJob(CThread*) {
    SaveJob& job = Job();
    int result = job.kind == JOB_SAVE ? CloudStoreSaveData(job.saveData, job.size, job.path.c_str())
                                      : CloudLoadSaveData(job.loadData, job.size, job.path.c_str());
    // The result is stored before busy is cleared, so a poller that sees busy fall also sees this
    // job's result.
    job.result.store(result, std::memory_order_release);
    job.busy.store(false, std::memory_order_release);
}

// Collects the previous job so that the record may be rewritten.
bool PrepareWorker() {
    SaveJob& job = Job();
    // The thread is created by the first request. A failed start leaves -1, so later requests fail
    // at once without another try.
    if (job.workerState == 0) {
        if (!job.worker.Start("SaveDataThread", SaveDataThreadJob, &job)) {
            job.workerState = -1;
            return false;
        }
        job.workerState = 1;
    }
    if (job.workerState != 1)
        return false;
    if (job.jobHandedOver) {
        job.worker.WaitDone();
        job.jobHandedOver = false;
    }
    return true;
}

bool StartJob(int kind, const void* saveData, void* loadData, uint32_t size, const char* path) {
    SaveJob& job = Job();
    if (!PrepareWorker()) {
        // The result keeps its earlier value here, so the caller must go by the false return.
        job.busy.store(false);
        DebugPrintf("savedata thread create failed\n");
        return false;
    }
    job.kind = kind;
    job.saveData = saveData;
    job.loadData = loadData;
    job.size = size;
    job.path = path ? path : "";
    job.result.store(HARD_SAVE_RUNNING, std::memory_order_release);
    // busy rises before Go: raised afterwards, it could overwrite the worker's clearing and stay
    // true for a finished job.
    job.busy.store(true, std::memory_order_release);
    job.jobHandedOver = true;
    job.worker.Go();
    return true;
}

} // namespace

// The returned pointer lies inside path and lives only as long as it. A path ending in a separator
// gives an empty name, as does null.
const char* CloudNameOfPath(const char* path) {
    if (!path)
        return "";
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/')
            name = p + 1;
    }
    return name;
}

int CloudStoreSaveData(const void* data, uint32_t size, const char* path) {
    if (size > kMaxBlock)
        return HARD_SAVE_FILE_CORRUPT;
    if (!IsCloudAvailable())
        return HARD_SAVE_NO_CLOUD;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size + 16u]);
    if (!buffer) {
        DebugPrintf("ERROR : no memory for the save block\n");
        return HARD_SAVE_FILE_CORRUPT;
    }
    cCipherMemStream file(buffer.get(), size + 16u);
    if (!SaveCipherEncrypt(file, data, size) || file.Size() != size + 16u)
        return HARD_SAVE_FILE_CORRUPT;
    return CloudWrite(CloudNameOfPath(path), buffer.get(), static_cast<int32_t>(size + 16u)) ? HARD_SAVE_OK
                                                                                             : HARD_SAVE_FILE_CORRUPT;
}

int CloudLoadSaveData(void* data, uint32_t size, const char* path) {
    if (size > kMaxBlock)
        return HARD_SAVE_FILE_CORRUPT;
    // Without cloud storage there is nothing to load, which is not success.
    if (!IsCloudAvailable())
        return HARD_SAVE_NO_CLOUD;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size + 16u]);
    if (!buffer) {
        DebugPrintf("ERROR : no memory for the save block\n");
        return HARD_SAVE_FILE_CORRUPT;
    }
    int32_t got = CloudRead(CloudNameOfPath(path), buffer.get(), static_cast<int32_t>(size + 16u));
    // CloudRead gives 0 for a missing or empty file and also when cloud use is switched off; -1,
    // for a file larger than expected, fails the length check below. For size 100 only 116 bytes
    // pass.
    if (got == 0)
        return HARD_SAVE_FILE_NOT_FOUND;
    if (got != static_cast<int32_t>(size + 16u)) {
        DebugPrintf("WARNING : save file '%s' has the wrong size\n", CloudNameOfPath(path));
        return HARD_SAVE_FILE_CORRUPT;
    }
    cCipherMemStream file(buffer.get(), size + 16u, size + 16u);
    return SaveCipherDecrypt(file, data, size) == size ? HARD_SAVE_OK : HARD_SAVE_FILE_CORRUPT;
}

bool RequestCloudSave(const void* data, uint32_t size, const char* path) {
    return StartJob(JOB_SAVE, data, nullptr, size, path);
}

bool RequestCloudLoad(void* data, uint32_t size, const char* path) {
    return StartJob(JOB_LOAD, nullptr, data, size, path);
}

bool IsSaveDataBusy() {
    return Job().busy.load(std::memory_order_acquire);
}

int GetSaveDataResult() {
    SaveJob& job = Job();
    if (job.busy.load(std::memory_order_acquire))
        return HARD_SAVE_RUNNING;
    return job.result.load(std::memory_order_acquire);
}

void WaitSaveData() {
    SaveJob& job = Job();
    if (job.workerState == 1 && job.jobHandedOver) {
        job.worker.WaitDone();
        // Clearing the flag keeps the next request from waiting for a job already collected.
        job.jobHandedOver = false;
    }
}
