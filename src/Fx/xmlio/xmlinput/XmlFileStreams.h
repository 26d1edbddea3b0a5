// XML streams over files.
//
// FileInputStream reads a disk file through a cFile; FileInputMemory loads a
// data file whole (from the packs in pack mode) and serves it from memory,
// optionally through a shared cache of the last eight files loaded, so a file
// read again and again (one particle system for many effects) is read once.
// The cache is process-wide and unlocked: streams are made on the main thread.
// FileOutputStream writes a new disk file.
#pragma once

#include "Fx/xmlio/xmlinput/XmlReader.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"

#include <cstdint>
#include <memory>

class cFile;

namespace XML {

class FileInputStream : public InputStream {
public:
    explicit FileInputStream(const char* path);
    ~FileInputStream() override;
    size_t Read(void* buffer, size_t count) override;
    bool IsOpen() const;

private:
    cFile* m_file;
    int m_left;
};

class FileInputMemory : public InputStream {
public:
    // fromCache null: the stream owns a copy of the file. Otherwise the shared
    // cache serves it and *fromCache tells whether the cached copy was used.
    FileInputMemory(const char* path, bool* fromCache);
    ~FileInputMemory() override;
    size_t Read(void* buffer, size_t count) override;
    bool IsOpen() const { return m_data != nullptr; }

private:
    const uint8_t* m_data;
    uint32_t m_size;
    uint32_t m_position;
    void* m_owned;
    std::shared_ptr<void> m_shared; // a cached copy
};

class FileOutputStream : public OutputStream {
public:
    explicit FileOutputStream(const char* path);
    ~FileOutputStream() override;
    int Write(const void* buffer, int count) override;
    int GetBytesWritten() const { return m_written; }
    bool IsOpen() const;

private:
    cFile* m_file;
    int m_written;
};

// Empties the shared file cache (its slots are reloaded on the next use).
void FlushXmlFileCache();

} // namespace XML
