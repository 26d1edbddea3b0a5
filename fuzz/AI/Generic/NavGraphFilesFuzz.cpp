// Fuzzes one reader of the navigation graph files (list, point or header,
// chosen at build time) on both graph kinds: the first input byte picks the
// kind, the rest is the file as a loose data file. Any bytes must end the
// read without a crash, a hang or an out-of-bounds access; what a read
// accepts stays within the format's limits (20 graphs, links inside the
// point array, names of at most 199 characters).
//
// With FUZZ_WRITE_SEEDS=<folder> the target writes seeds made by the graph
// writers for a few small graphs.
#include "AI/Generic/NodesWorldSup.h"
#include "Actions/ActCtrl.h"
#include "FileSys/FilePak/PackArchive.h"
#include "FileSys/FuzzScratch.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#ifndef NAVGRAPH_FUZZ_READER
#define NAVGRAPH_FUZZ_READER 0
#endif

namespace {

void Quiet(DebugChannel, const char*, void*) {}

const char* kFolder = "Levels/F";

const GraphFileKind& KindOf(uint8_t byte) {
    return (byte & 1) ? kGraphFiles2D : kGraphFiles3D;
}

std::string FileName(const GraphFileKind& kind, int reader) {
    const char* base = reader == 0 ? kind.listBase : reader == 1 ? kind.pointBase : kind.headerBase;
    return std::string(kFolder) + "/AI/" + base + ".pth";
}

void Prepare() {
    ::mkdir("Levels", 0755);
    ::mkdir(kFolder, 0755);
    ::mkdir("Levels/F/AI", 0755);
    RegisterActClass("Guard")->Radius = 40.0f;
}

// A graph of n build points in a row, each linked both ways to the next.
void BuildRow(CNodesWorldSup* g, int n, float value) {
    g->ClearBuildLists();
    GraphBuildPoint* last = nullptr;
    for (int i = 0; i < n; ++i) {
        GraphBuildPoint* p = g->AddBuildPoint(V3D(100.0f * float(i), 0.0f, float(i)), true);
        if (last) {
            CNodesWorldSup::AddBuildLink(p, last, value, false);
            CNodesWorldSup::AddBuildLink(last, p, value, false);
        }
        last = p;
    }
}

void WriteSeeds(const char* folder) {
    std::string out(folder);
    if (out[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof(cwd)))
            out = std::string(cwd) + "/" + out;
    }
    if (!EnterFuzzScratch())
        return;
    Prepare();
    int seed = 0;
    for (uint8_t k = 0; k < 2; ++k) {
        const GraphFileKind& kind = KindOf(k);
        for (int n : {0, 1, 4}) {
            CNodesWorldSup g(kind);
            g.ResetLevel(kFolder);
            BuildRow(&g, n, kind.keepLinkValues ? 0.75f : 0.0f);
            GraphInfo info;
            info.graphNumber = 0;
            info.scriptFunction = n ? "Level.BeforeGraph" : "";
            GraphCharType type;
            type.name = "Guard";
            info.types.push_back(type);
            const int numbers[] = {0, 3, 7, 19};
            if (!g.WriteInfPathAI(info) || !g.WriteGraphList(kind.listBase, numbers, n))
                continue;
            std::vector<uint8_t> bytes = ReadFuzzFile(FileName(kind, NAVGRAPH_FUZZ_READER).c_str());
            bytes.insert(bytes.begin(), k);
            const std::string path = out + "/graph_" + std::to_string(seed++);
            WriteInput(path.c_str(), bytes.data(), bytes.size());
            for (int r = 0; r < 3; ++r) {
                std::string name = FileName(kind, r);
                ::chmod(name.c_str(), 0644);
                ::unlink(name.c_str());
            }
        }
    }
}

void Check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || !EnterFuzzScratch())
        return 0;
    if (PacksMounted())
        LoadPackFile("NoPack", "./"); // loose mode: data files come from disk
    Prepare();
    const GraphFileKind& kind = KindOf(data[0]);
    const std::string name = FileName(kind, NAVGRAPH_FUZZ_READER);
    if (!WriteInput(name.c_str(), data + 1, size - 1))
        return 0;
    CNodesWorldSup g(kind);
    g.ResetLevel(kFolder);
#if NAVGRAPH_FUZZ_READER == 0
    int numbers[GRAPH_MAX_GRAPHS + 1];
    int n = -1;
    g.ReadGraphList(kind.listBase, numbers, &n);
    Check(n >= 0 && n <= GRAPH_MAX_GRAPHS);
#elif NAVGRAPH_FUZZ_READER == 1
    const std::string base = std::string(kFolder) + "/AI/" + kind.pointBase;
    if (g.LoadPathAI(base.c_str())) {
        Check(g.GetNumGraphs() == 1);
        const int count = g.PointCount();
        for (int i = 0; i < count; ++i) {
            const PointVis* p = g.GetPointVis(i);
            for (int l = 0; l < p->numLinks; ++l)
                Check(g.IndexOf(p->links[l]) >= 0);
        }
        g.BuildGridElements();
    }
#else
    if (g.ReadInfPathAI(name.c_str(), 0, 0, true)) {
        const GraphInfo* info = g.GetSlotInfo(0);
        Check(info->scriptFunction.size() <= GRAPH_NAME_MAX);
        for (const GraphCharType& t : info->types)
            Check(t.name.Length() <= GRAPH_NAME_MAX);
    }
#endif
    Check(g.GetFileInUse() == nullptr);
    return 0;
}
