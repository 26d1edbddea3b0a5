// Read-ahead pack reading.
//
// cFileAlign reads a file in 64 KB blocks and keeps the next block coming on
// its own worker thread ("FileAlignThread"). The caller reads from the front
// block; the thread fills the back block. A far seek reads the 64 KB block at
// the 2 KB-aligned position before the target and keeps a copy of the block
// it left, so a reader that jumps away and comes back saves one disk read.
// Blocks sit at the end of their buffers: the next byte is at 64 KB - left.
// Near the end of the file a block may be short; reads then return short.
// A read of whole blocks while nothing is in flight goes straight into the
// caller's buffer.
#pragma once

#include "FileSys/AbstractFile/AbstractFile.h"
#include "platform/thread/Thread.h"

#include <atomic>

enum { FILE_ALIGN_BLOCK = 65536, FILE_ALIGN_GRAIN = 2048 };

enum FileAlignSeekCounter {
    FILE_ALIGN_SEEK_FAR = 0,
    FILE_ALIGN_SEEK_FRONT,
    FILE_ALIGN_SEEK_NEXT,
    FILE_ALIGN_SEEK_SAVED,
    FILE_ALIGN_SEEK_COUNT
};

// Process-wide seek outcome counters (main thread), shown as "seek: %d %d %d %d".
int* FileAlignSeekCounters();
void ResetFileAlignSeekCounters();

class cFileAlign : public cFileRetry, public CThread {
public:
    cFileAlign();
    ~cFileAlign() override;

    int Open(const char* name, int mode) override;
    int Close() override;
    int Read(void* buffer, int count) override;
    int Seek(int position) override;

    // Position of the next byte the caller reads.
    int LogicalPosition() const { return m_position - m_frontLeft; }
    // File position just past the front block (P).
    int BlockEnd() const { return m_position; }
    int FrontLeft() const { return m_frontLeft; }
    int SavedPosition() const { return m_savedPos; }
    int SavedSize() const { return m_savedSize; }

protected:
    // Makes the next block the front block and, with readAhead, starts the
    // one after it; false at the end of the file or when it cannot be read.
    bool ReadNextBlock(bool readAhead = true);
    void HandOverJob();
    void WaitJob();
    // Reads a block at the stream's position into the front block, placed at
    // its end; returns the bytes read.
    int LoadFrontBlock();

    int32_t m_job;
    unsigned char* m_front;
    int32_t m_frontLeft;
    int32_t m_frontValid; // bytes of the front block that hold data (at its end)
    unsigned char* m_saved;
    int32_t m_savedPos;
    int32_t m_savedSize;
    unsigned char* m_back;
    int32_t m_backCount;
    std::atomic<bool> m_jobFinished{false};

private:
    static void ReadAheadJob(CThread* worker);
};
