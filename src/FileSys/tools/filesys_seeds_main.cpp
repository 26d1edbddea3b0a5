// filesys_seeds: writes small seed inputs for the pack-index and chunk
// fuzzers with the pack writer and the chunk writers.
//
//   filesys_seeds <pack seed folder> <chunk seed folder>
#include "FileSys/FilePak/ChunkFile.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/tools/PackWriter.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

bool Pack(const std::string& path, bool enciphered, int entries) {
    cPackWriter w;
    w.SetEnciphered(enciphered);
    w.SetPadding(false);
    for (int i = 0; i < entries; ++i) {
        std::string name = "Folder\\File" + std::to_string(i) + ".txt";
        std::string text(size_t(i * 7), char('a' + i % 26));
        w.Add(name.c_str(), text.data(), text.size());
    }
    return w.Write(path.c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: filesys_seeds <pack seed folder> <chunk seed folder>\n");
        return 2;
    }
    std::string packs = argv[1], chunks = argv[2];
    bool ok =
        Pack(packs + "/empty", false, 0) && Pack(packs + "/three", false, 3) && Pack(packs + "/enciphered", true, 2);

    // The chunk writers work on data names: write in loose mode, in the folder.
    if (chdir(chunks.c_str()) != 0)
        return 1;
    LoadPackFile("NoPack", "./");
    cChunkStream s;
    ok = ok && s.Open("stream", "wb") == 0;
    s.BeginChunk("SCN", false);
    s.WriteInt(2);
    s.WriteString("scene");
    s.BeginChunk("NABK", true);
    s.WriteInt(4);
    s.WriteFloat(0.5f);
    s.WriteString(nullptr);
    s.EndChunk("NABK");
    s.EndChunk("SCN");
    ok = ok && s.GetStatus() == 0;
    s.Close();

    cChunkFile f;
    ok = ok && f.Open("mst", FILE_MODE_WRITE | FILE_MODE_NEW, CHUNK_FILE_DISK);
    f.BeginChunk("MST");
    f.WriteInt32(3);
    f.WriteString("sprite");
    f.BeginChunk("MST");
    f.WriteInt32(8);
    f.WriteBytes("12345678", 8);
    f.EndChunk();
    f.EndChunk();
    ok = f.Close() && ok;
    UnmountPacks();
    std::remove("filelist.2Bpack");
    return ok ? 0 : 1;
}
