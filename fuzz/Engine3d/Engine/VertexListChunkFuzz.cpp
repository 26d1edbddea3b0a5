// Fuzz target: an "LFVF" chunk read into a vertex list from a scratch file.
// A chunk that reads is written again and must read back to the same bytes;
// a chunk that fails leaves the list empty. With FUZZ_WRITE_SEEDS=<folder>
// the target writes seeds made by the list's own chunk writer.
#include "Engine3d/Engine/ListaVert/ListaVert.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void Quiet(DebugChannel, const char*, void*) {}

std::string g_scratch;
void RemoveScratch() {
    std::string cmd = "rm -rf '" + g_scratch + "'";
    if (std::system(cmd.c_str()) != 0)
        std::fprintf(stderr, "cannot remove %s\n", g_scratch.c_str());
}

bool WriteList(const ListaVert& l, const char* path) {
    cChunkStream s;
    if (s.Open(path, "wb") != 0)
        return false;
    int r = l.Write(&s);
    s.Close();
    return r == 0;
}

int ReadList(ListaVert& l, const char* path) {
    cChunkStream s;
    if (s.Open(path, "rb") != 0)
        return -1;
    int r = l.Read(&s);
    s.Close();
    return r;
}

std::vector<uint8_t> FileBytes(const char* path) {
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return out;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        out.push_back(uint8_t(c));
    std::fclose(f);
    return out;
}

void WriteSeeds(const char* folder) {
    if (chdir(folder) != 0)
        return;
    LoadPackFile("NoData", nullptr);
    ListaVert empty;
    WriteList(empty, "empty");
    const int kinds[] = {VF_POS, VF_TEX1SKIN, VF_TEX1TGX2, VF_TEX2TG};
    for (int kind : kinds) {
        ListaVert l;
        l.Reset(kind);
        l.SetCount(3, true);
        for (int i = 0; i < 3 * l.GetStride(); ++i)
            l.data[i] = uint8_t(i * 13 + kind);
        WriteList(l, GetVertexFormatName(kind));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    char tmpl[] = "/tmp/fuzzlfvfXXXXXX";
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0)
        std::abort();
    g_scratch = tmpl;
    std::atexit(RemoveScratch);
    LoadPackFile("NoData", nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen("input.lfvf", "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    ListaVert l;
    if (ReadList(l, "input.lfvf") != 0) {
        if (l.kind != 0 || l.data || l.count != 0)
            std::abort();
        return 0;
    }
    if (l.count > 0 && (!l.data || l.capacity != l.count))
        std::abort();
    ListaVert again;
    if (!WriteList(l, "again.lfvf") || ReadList(again, "again.lfvf") != 0 || !WriteList(again, "third.lfvf"))
        std::abort();
    if (FileBytes("again.lfvf") != FileBytes("third.lfvf"))
        std::abort();
    return 0;
}
