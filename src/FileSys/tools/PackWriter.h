// Writes pack archives in the layout the pack reader reads.
//
// Header u32 0 and u32 flags, the index (plain, or sealed with the save
// cipher when enciphered), then each entry as a u32 head (its compressed
// length) and one zlib stream, and 64 KB of padding so the reader's block
// reads near the end stay whole. Names are stored the way lookups find
// them (lower case, '/') unless asked to keep them as given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class cPackWriter {
public:
    void Add(const char* name, const void* data, size_t size, bool keepName = false);
    void SetEnciphered(bool enciphered) { m_enciphered = enciphered; }
    void SetLevel(int level) { m_level = level; }
    // Without the trailing padding (small fuzz seeds); readers cope either way.
    void SetPadding(bool padding) { m_padding = padding; }
    size_t GetCount() const { return m_entries.size(); }

    // The whole pack; false when it cannot be built (over 4 GB, cipher failure).
    bool Build(std::vector<uint8_t>& out) const;
    bool Write(const char* path) const;

    // Where Build put each entry (offset of its head), in Add order.
    const std::vector<uint32_t>& GetOffsets() const { return m_offsets; }

private:
    struct Entry {
        std::string name;
        std::vector<uint8_t> data;
    };
    std::vector<Entry> m_entries;
    mutable std::vector<uint32_t> m_offsets;
    bool m_enciphered = false;
    int m_level = -1;
    bool m_padding = true;
};

// The data name as the index stores it: lower case with '/' separators.
std::string PackStoredName(const char* name);
bool WriteFileBytes(const char* path, const std::vector<uint8_t>& bytes);
