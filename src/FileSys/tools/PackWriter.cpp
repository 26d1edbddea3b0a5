// Pack building: index first (its size fixes where the entries start),
// then the compressed entries in the order they were added.
#include "FileSys/tools/PackWriter.h"

#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FilePak/PackCipher.h"

#include <cstdio>
#include <zlib.h>

namespace {

// Collects named byte blocks in memory and lays them out as one pack image. Add copies each block,
// Build turns the collected entries into bytes, and Write sends a fresh Build to disk. Build
// writes the index with empty offset fields, then compresses the entries one by one and fills each
// field in once its place is known. This works because patching never changes the index's length.
// Settings such as level and encipherment are read during Build, so they must be set before it.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 24));
}

// Overwrites four bytes in place, lowest first, so they must already exist; 29 is stored as 1D 00
// 00 00.
void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(v >> (8 * i));
}

} // namespace

std::string PackStoredName(const char* name) {
    std::string s(name ? name : "");
    for (char& c : s) {
        // Only ASCII letters are folded, without regard to locale: "Folder\File0.TXT" becomes
        // "folder/file0.txt".
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        else if (c == '\\')
            c = '/';
    }
    return s;
}

void cPackWriter::Add(const char* name, const void* data, size_t size, bool keepName) {
    Entry e;
    e.name = keepName ? std::string(name ? name : "") : PackStoredName(name);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Null data gives an empty entry whatever size says. The bytes are copied, so the caller may
    // free its own, and a repeated name adds another entry.
    e.data.assign(bytes, bytes + (bytes ? size : 0));
    m_entries.push_back(std::move(e));
}

bool cPackWriter::Build(std::vector<uint8_t>& out) const {
    out.clear();
    m_offsets.clear();
    std::vector<uint8_t> index;
    PutU32(index, uint32_t(m_entries.size()));
    std::vector<size_t> offsetFields;
    for (const Entry& e : m_entries) {
        PutU32(index, uint32_t(e.name.size()));
        index.insert(index.end(), e.name.begin(), e.name.end());
        PutU32(index, uint32_t(e.data.size()));
        offsetFields.push_back(index.size());
        PutU32(index, 0); // patched below
    }
    size_t indexBytes = m_enciphered ? 4 + index.size() + 16 : index.size();
    // Eight header bytes precede the index. One plain entry named "a.txt" makes an index of 4 + 4
    // + 5 + 4 + 4 = 21 bytes, so its head is at 29; enciphered, the length word and 16 extra bytes
    // move it to 49.
    uint64_t at = 8 + indexBytes;

    // One deflate state for every entry: setting one up per entry costs far
    // more than compressing the small entries packs mostly hold.
    z_stream zs{};
    if (deflateInit(&zs, m_level) != Z_OK)
        return false;
    std::vector<uint8_t> body;
    std::vector<uint8_t> z;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        deflateReset(&zs);
        // deflateBound gives room for the worst case, so a single Z_FINISH call can complete the
        // stream.
        z.resize(deflateBound(&zs, uLong(e.data.size())));
        zs.next_in = const_cast<Bytef*>(e.data.data());
        zs.avail_in = uInt(e.data.size());
        zs.next_out = z.data();
        zs.avail_out = uInt(z.size());
        // The position is checked in 64 bits before it is narrowed to the index's 32-bit offset.
        if (deflate(&zs, Z_FINISH) != Z_STREAM_END || at + body.size() > 0xFFFFFFF0u) {
            deflateEnd(&zs);
            return false;
        }
        uLong packed = zs.total_out;
        uint32_t offset = uint32_t(at + body.size());
        SetU32(index, offsetFields[i], offset);
        m_offsets.push_back(offset);
        PutU32(body, uint32_t(packed));
        body.insert(body.end(), z.begin(), z.begin() + packed);
    }
    deflateEnd(&zs);

    PutU32(out, 0);
    PutU32(out, m_enciphered ? PACK_FLAG_ENCIPHERED : 0);
    if (m_enciphered) {
        // Sealing has to wait until every offset is patched in; the index can't be edited
        // afterwards.
        std::vector<uint8_t> sealed(index.size() + 16);
        if (!EncipherPackIndex(index.data(), index.size(), sealed.data()))
            return false;
        PutU32(out, uint32_t(sealed.size()));
        out.insert(out.end(), sealed.begin(), sealed.end());
    } else {
        out.insert(out.end(), index.begin(), index.end());
    }
    out.insert(out.end(), body.begin(), body.end());
    // Padding goes after the last entry, so it moves no offset.
    if (m_padding)
        out.resize(out.size() + 65536, 0);
    return true;
}

bool cPackWriter::Write(const char* path) const {
    std::vector<uint8_t> bytes;
    return Build(bytes) && WriteFileBytes(path, bytes);
}

bool WriteFileBytes(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so the file is closed even after a short write, and its result counts
    // because buffered bytes may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}
