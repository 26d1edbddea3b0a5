// Fuzzes both chunk readers on the input as a loose data file: headers,
// integers, texts into a small buffer and raw reads of sizes taken from the
// file itself.
#include "FileSys/FilePak/ChunkFile.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FuzzScratch.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!EnterFuzzScratch())
        return 0;
    if (PacksMounted())
        LoadPackFile("NoPack", "./"); // loose mode: data files come from disk
    if (!WriteInput("in.chk", data, size))
        return 0;

    std::vector<char> buffer(4096);
    cChunkStream s;
    if (s.Open("in.chk", "rb") == 0) {
        for (int op = 0; op < 64 && s.GetStatus() == 0; ++op) {
            int32_t chunk = 0;
            s.ReadChunkHeader("X", &chunk);
            int32_t n = s.ReadInt();
            switch (n & 3) {
            case 0:
                s.ReadString(buffer.data(), 32);
                break;
            case 1:
                s.ReadBytes(buffer.data(), (n >> 2) & 4095);
                break;
            case 2:
                s.ReadBool();
                break;
            default: {
                bool wasNull;
                s.ReadStringOrNull(buffer.data(), int(buffer.size()), &wasNull);
            }
            }
        }
    }
    s.Close();

    cChunkFile f;
    if (f.Open("in.chk", FILE_MODE_READ, CHUNK_FILE_DATA)) {
        for (int op = 0; op < 64; ++op) {
            if (!f.ReadChunkHeader("MST"))
                break;
            int32_t n = f.ReadInt32();
            bool ok = (n & 1) ? f.ReadString(buffer.data(), 32) : f.ReadBytes(buffer.data(), (n >> 1) & 4095);
            if (!ok)
                break;
            if (n & 2)
                f.EndReadChunk();
        }
        f.Close();
    }
    return 0;
}
