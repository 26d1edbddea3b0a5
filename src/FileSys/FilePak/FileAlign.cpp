// Read-ahead blocks and the seek cases.
//
// The owner never touches the back block, the back count or the stream
// between handing a job over and waiting for it: reading the next block and
// far seeks wait first. If the worker could not be started, jobs run inline.
#include "FileSys/FilePak/FileAlign.h"

#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"

#include <chrono>
#include <cstring>
#include <utility>

namespace {
int g_seekCounters[FILE_ALIGN_SEEK_COUNT];
}

int* FileAlignSeekCounters() {
    return g_seekCounters;
}

void ResetFileAlignSeekCounters() {
    std::memset(g_seekCounters, 0, sizeof(g_seekCounters));
}

cFileAlign::cFileAlign() : m_job(0), m_frontLeft(0), m_frontValid(0), m_savedPos(0), m_savedSize(0), m_backCount(0) {
    m_front = static_cast<unsigned char*>(MEM_ALLOC(FILE_ALIGN_BLOCK, MEMORY_TYPE_Unknown));
    m_saved = static_cast<unsigned char*>(MEM_ALLOC(FILE_ALIGN_BLOCK, MEMORY_TYPE_Unknown));
    m_back = static_cast<unsigned char*>(MEM_ALLOC(FILE_ALIGN_BLOCK, MEMORY_TYPE_Unknown));
    if (!Start("FileAlignThread", &cFileAlign::ReadAheadJob, reinterpret_cast<void*>(5)))
        DebugPrintf("WARNING : FileAlignThread could not be started, reading ahead inline\n");
}

cFileAlign::~cFileAlign() {
    // The job reads through the stream: end the worker before the stream goes.
    WaitJob();
    Stop();
    cFileSys::Close();
    MemFree(m_front);
    MemFree(m_saved);
    MemFree(m_back);
}

void cFileAlign::ReadAheadJob(CThread* worker) {
    cFileAlign* self = static_cast<cFileAlign*>(worker);
    self->m_backCount = self->ReadRaw(self->m_back, FILE_ALIGN_BLOCK);
    self->m_jobFinished.store(true, std::memory_order_release);
}

void cFileAlign::HandOverJob() {
    if (IsRunning()) {
        m_jobFinished.store(false, std::memory_order_relaxed);
        Go();
    } else
        m_backCount = ReadRaw(m_back, FILE_ALIGN_BLOCK);
    m_job = 1;
}

void cFileAlign::WaitJob() {
    if (!m_job)
        return;
    if (IsRunning()) {
        // A block from the page cache takes microseconds: look for the end of
        // the job briefly before sleeping, which saves a wake-up per block.
        // A slow disk still sleeps after at most about 200 microseconds.
        auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
        for (int spin = 0; !m_jobFinished.load(std::memory_order_acquire); ++spin) {
            if ((spin & 63) == 63 && std::chrono::steady_clock::now() > until)
                break;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        WaitDone();
    }
    m_job = 0;
}

int cFileAlign::Open(const char* name, int mode) {
    WaitJob();
    m_frontLeft = m_frontValid = 0;
    m_savedPos = m_savedSize = 0;
    return cFileRetry::Open(name, mode);
}

int cFileAlign::Close() {
    WaitJob();
    m_frontLeft = m_frontValid = 0;
    m_savedSize = 0;
    return cFileSys::Close();
}

int cFileAlign::LoadFrontBlock() {
    int n = cFileRetry::Read(m_front, FILE_ALIGN_BLOCK);
    if (n < 0)
        n = 0;
    if (n < FILE_ALIGN_BLOCK)
        std::memmove(m_front + FILE_ALIGN_BLOCK - n, m_front, static_cast<size_t>(n));
    m_frontValid = n;
    return n;
}

bool cFileAlign::ReadNextBlock(bool readAhead) {
    if (!m_stream)
        return false;
    if (!m_job)
        HandOverJob();
    WaitJob();
    if (m_backCount == FILE_ALIGN_BLOCK) {
        std::swap(m_front, m_back);
        m_position += FILE_ALIGN_BLOCK;
        m_frontLeft = m_frontValid = FILE_ALIGN_BLOCK;
        if (readAhead)
            HandOverJob();
        return true;
    }
    DebugPrintf("ReadBlock2: %d bytes read\n", m_backCount);
    int blockStart = m_position;
    if (cFileRetry::Seek(blockStart) != blockStart) {
        m_frontLeft = 0;
        return false;
    }
    m_frontLeft = LoadFrontBlock();
    return m_frontLeft > 0;
}

int cFileAlign::Read(void* buffer, int count) {
    if (!buffer || count <= 0)
        return 0;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    int total = 0;
    while (count > 0) {
        if (m_frontLeft == 0 && count >= FILE_ALIGN_BLOCK && !m_job && m_stream) {
            // Whole blocks with nothing in flight go straight into the
            // caller's buffer: one copy and no hand-over to the worker per
            // block, as a plain read does. The front block then holds nothing.
            const int whole = count - count % FILE_ALIGN_BLOCK;
            const int n = cFileRetry::Read(out + total, whole);
            m_frontValid = 0;
            total += n;
            count -= n;
            if (n < whole)
                break;
            continue;
        }
        // A read that takes this whole block reads the next ones itself.
        if (m_frontLeft == 0 && !ReadNextBlock(count < FILE_ALIGN_BLOCK))
            break;
        int n = m_frontLeft < count ? m_frontLeft : count;
        std::memcpy(out + total, m_front + FILE_ALIGN_BLOCK - m_frontLeft, static_cast<size_t>(n));
        m_frontLeft -= n;
        count -= n;
        total += n;
    }
    return total;
}

int cFileAlign::Seek(int target) {
    if (!m_stream || target < 0)
        return -1;
    int P = m_position;
    if (P - m_frontLeft == target)
        return target;
    if (P - m_frontValid <= target && target <= P) {
        m_frontLeft = P - target;
        g_seekCounters[FILE_ALIGN_SEEK_FRONT]++;
        return target;
    }
    if (P < target && target < P + FILE_ALIGN_BLOCK) {
        g_seekCounters[FILE_ALIGN_SEEK_NEXT]++;
        m_frontLeft = 0;
        if (!ReadNextBlock() || target > m_position)
            return -1;
        m_frontLeft = m_position - target;
        return target;
    }

    WaitJob();
    if (m_savedSize > 0 && m_savedPos <= target && target < m_savedPos + m_savedSize) {
        g_seekCounters[FILE_ALIGN_SEEK_SAVED]++;
        std::memcpy(m_front, m_saved, FILE_ALIGN_BLOCK);
        int end = m_savedPos + m_savedSize;
        if (cFileRetry::Seek(end) != end) {
            m_frontLeft = m_frontValid = 0;
            return -1;
        }
        m_frontValid = m_savedSize;
        m_frontLeft = end - target;
        return target;
    }

    g_seekCounters[FILE_ALIGN_SEEK_FAR]++;
    if (m_frontValid > 0) {
        std::memcpy(m_saved, m_front, FILE_ALIGN_BLOCK);
        m_savedPos = P - m_frontValid;
        m_savedSize = m_frontValid;
    }
    int aligned = target - target % FILE_ALIGN_GRAIN;
    m_frontLeft = m_frontValid = 0;
    if (cFileRetry::Seek(aligned) != aligned)
        return -1;
    int n = LoadFrontBlock();
    if (target > aligned + n || (n == 0 && target > cFileSys::GetSize())) {
        m_frontLeft = 0;
        return -1;
    }
    m_frontLeft = aligned + n - target;
    return target;
}
