// File streams of the XML reader and writer, and the shared file cache.
#include "Fx/xmlio/xmlinput/XmlFileStreams.h"

#include "FileSys/AbstractFile/AbstractFile.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>

namespace {

// One cached file. A stamp of 0 marks a slot that was never filled, so it counts as the oldest and
// is used before any loaded file is replaced.
struct CacheSlot {
    CacheSlot() : path{}, size(0), modified(0), stamp(0) {}
    char path[256];
    std::shared_ptr<void> data; // streams share it, so a refill never pulls data from under one
    uint32_t size;
    uint32_t modified;
    uint32_t stamp;
};

CacheSlot g_slots[8];
uint32_t g_loadCounter = 0;

// The cached copy of path, loading it into the slot loaded longest ago when needed.
const CacheSlot* CachedFile(const char* path, bool* hit) {
    *hit = false;
    if (strlen(path) >= sizeof(g_slots[0].path))
        return nullptr; // a cut key could name another file: such paths are not cached
    for (CacheSlot& s : g_slots) {
        // A file changed on disk is no hit. Its new copy goes into the oldest slot, and the
        // outdated slot keeps failing this test until it is replaced.
        if (s.data && strcmp(s.path, path) == 0 && !FileTimeDiffers(s.modified, path)) {
            *hit = true;
            return &s;
        }
    }
    CacheSlot* oldest = &g_slots[0];
    for (CacheSlot& s : g_slots)
        if (s.stamp < oldest->stamp)
            oldest = &s;
    void* data = nullptr;
    uint32_t size = 0;
    // Loaded before the slot is touched, so a failed load leaves the old entry usable.
    if (!LoadFileToMemory(path, &data, &size, 0))
        return nullptr;
    oldest->data.reset(data, MemFree);
    // Stamps advance on loads, not on hits: after eight loads the ninth replaces stamp 1, however
    // often that file was read.
    oldest->stamp = ++g_loadCounter;
    strcpy(oldest->path, path);
    oldest->modified = FileModifiedTime(path);
    oldest->size = size;
    return oldest;
}

} // namespace

XML::FileInputStream::FileInputStream(const char* path) : m_file(new cFile()), m_left(0) {
    if (path && m_file->Open(path, FILE_MODE_READ) && m_file->IsOpen())
        m_left = m_file->GetSize();
    else
        DebugPrintf("WARNING : XML: cannot open '%s'\n", LogText(path).c_str());
    // Read relies on m_left never being negative when it compares it with an unsigned count.
    if (m_left < 0)
        m_left = 0;
}

XML::FileInputStream::~FileInputStream() {
    m_file->Close();
    delete m_file;
}

bool XML::FileInputStream::IsOpen() const {
    return m_file->IsOpen();
}

size_t XML::FileInputStream::Read(void* buffer, size_t count) {
    int n = count < (size_t)m_left ? (int)count : m_left;
    if (n <= 0)
        return 0;
    int got = m_file->Read(buffer, n);
    // An error or early end also clears m_left, so later calls return 0 without asking the file
    // again.
    if (got <= 0) {
        m_left = 0;
        return 0;
    }
    m_left -= got;
    return (size_t)got;
}

XML::FileInputMemory::FileInputMemory(const char* path, bool* fromCache)
    : m_data(nullptr), m_size(0), m_position(0), m_owned(nullptr) {
    if (!path)
        return;
    if (fromCache) {
        // A null slot means the path is too long for the cache or the load failed. Both fall
        // through to a load of the stream's own, which logs the failure.
        const CacheSlot* slot = CachedFile(path, fromCache);
        if (slot) {
            // This reference keeps the bytes alive when the slot is refilled or the cache flushed
            // while the stream is still reading.
            m_shared = slot->data;
            m_data = (const uint8_t*)m_shared.get();
            m_size = slot->size;
            return;
        }
    }
    if (LoadFileToMemory(path, &m_owned, &m_size, 0))
        m_data = (const uint8_t*)m_owned;
    else
        DebugPrintf("WARNING : XML: cannot load '%s'\n", LogText(path).c_str());
}

XML::FileInputMemory::~FileInputMemory() {
    // Only the stream's own load sets m_owned; a cached copy is released through m_shared.
    MemFree(m_owned);
}

size_t XML::FileInputMemory::Read(void* buffer, size_t count) {
    // Cannot wrap, because m_position advances by at most what is left; at the end n is 0.
    size_t left = m_size - m_position;
    size_t n = count < left ? count : left;
    if (n) {
        memcpy(buffer, m_data + m_position, n);
        m_position += (uint32_t)n;
    }
    return n;
}

XML::FileOutputStream::FileOutputStream(const char* path) : m_file(new cFile()), m_written(0) {
    // No failure is reported here; callers have to ask IsOpen.
    if (path)
        m_file->Open(path, FILE_MODE_WRITE | FILE_MODE_NEW);
}

XML::FileOutputStream::~FileOutputStream() {
    m_file->Close();
    delete m_file;
}

bool XML::FileOutputStream::IsOpen() const {
    return m_file->IsOpen();
}

int XML::FileOutputStream::Write(const void* buffer, int count) {
    m_written += count;
    return m_file->Write(buffer, count);
}

void XML::FlushXmlFileCache() {
    // Drops only the cache's references, so open streams keep their data. The stamps go back to 0
    // together with the counter, which keeps their order consistent.
    for (CacheSlot& s : g_slots)
        s = CacheSlot();
    g_loadCounter = 0;
}
