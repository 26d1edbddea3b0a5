/*
 * Checks the graph files of both kinds, 3D and floor, byte for byte and through the loader. Tests
 * write files with the graph's own writer or lay out raw bytes with Bytes, load them into a
 * TestGraph, and compare points, links, header data and logged lines. Damaged, missing, outdated
 * and very large files are covered, along with packs, failed writes, refused folders and the
 * deletion of stale files. The writer leaves its files read-only, so a test must make one writable
 * before it can replace it with WriteAll. The last test goes through the level singletons instead.
 */
#include "AI/Generic/NodesWorld2D.h"
#include "AI/Generic/NodesWorldConfig.h"
#include "AI/Generic/NodesWorldSup.h"

#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/tools/PackWriter.h"
#include "NavGraphTestUtil.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Little-endian file bytes, field by field.
struct Bytes {
    std::vector<uint8_t> data;
    // Shifting the unsigned value keeps negative numbers well defined: -2 becomes FE FF FF FF.
    // Returning the object lets a file be written as one chain of fields.
    Bytes& I(int32_t v) {
        for (int i = 0; i < 4; ++i)
            data.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    // Stores the float's bit pattern, copied with memcpy because reading it through an int pointer
    // would break the aliasing rules. 6.0 becomes 00 00 C0 40.
    Bytes& F(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return I(int32_t(u));
    }
    Bytes& V(const V3D& v) { return F(v.x).F(v.y).F(v.z); }
    // A length and then the characters, without a closing zero: "Guard" takes 4 + 5 = 9 bytes.
    Bytes& S(const char* s) {
        I(int32_t(std::strlen(s)));
        data.insert(data.end(), s, s + std::strlen(s));
        return *this;
    }
};

// A missing file gives an empty vector, the same as an empty file; Exists tells the two apart.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reports no error. For a user bound by file modes a read-only target keeps its old content, hence
// the chmod calls before it.
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Looks at the mode bit and does not try to open the file, because root may write to a read-only
// file as well.
bool OwnerWritable(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR);
}

const V3D kA(100, 0, 100), kB(400, 0, 100), kC(400, 50, 700);

class NodesWorldFilesTest : public GraphLogTest {
protected:
    void SetUp() override {
        GraphLogTest::SetUp();
        ASSERT_FALSE(folder.path.empty());
        ::mkdir("Levels", 0755);
        ::mkdir("Levels/Test", 0755);
        RegisterActClass("Guard")->Radius = 45.0f;
        // Brute is a known type that Info does not name, so tests can ask for a type that exists
        // but is not in the graph.
        RegisterActClass("Brute")->Radius = 80.0f;
        // At 0 the list file decides which graphs are loaded. TearDown sets it again, as some
        // tests change it.
        GetNavGraphVars().CreatingAllGraphs = 0;
    }
    void TearDown() override {
        UnregisterActClasses();
        GetNavGraphVars().CreatingAllGraphs = 0;
        FlushDiskPathCache();
        GraphLogTest::TearDown();
    }
    // A graph of three build points: A and B linked both ways, C alone.
    static void Build(TestGraph* g, float value) {
        g->SetFolder("Levels/Test");
        g->ClearBuildLists();
        // Added in reverse, because the writer puts out the point added last first: the file then
        // reads A, B, C as PointFile expects.
        GraphBuildPoint* c = g->AddBuildPoint(kC, true);
        GraphBuildPoint* b = g->AddBuildPoint(kB, true);
        GraphBuildPoint* a = g->AddBuildPoint(kA, true);
        (void)c;
        CNodesWorldSup::AddBuildLink(a, b, value, false);
        CNodesWorldSup::AddBuildLink(b, a, value, false);
    }
    // The boxes, the start and the radius all have different values, so two header fields written
    // in the wrong order would show in the byte comparison.
    static GraphInfo Info(int number) {
        GraphInfo info;
        info.graphNumber = number;
        info.cellSize = V3D(90, 90, 90);
        info.regionMin = V3D(-1000, -100, -1000);
        info.regionMax = V3D(1000, 500, 1000);
        info.buildMin = V3D(-900, -50, -900);
        info.buildMax = V3D(900, 400, 900);
        info.regionRadius = 3;
        info.start = V3D(1, 2, 3);
        info.scriptFunction = "Crypt.BeforeGraph";
        GraphCharType t;
        t.name = "Guard";
        info.types.push_back(t);
        return info;
    }
    // Writes the graph files of these numbers (and their list).
    void WriteGraphs(const GraphFileKind& kind, const std::vector<int>& numbers, float value = 0.0f) {
        // One graph object writes all the numbers, so the files hold the same three points and
        // differ in name and number.
        TestGraph w(kind);
        Build(&w, value);
        // Cells of 90 with half sizes of 45, in step with the cell size in Info.
        w.SetBuildGeometry(V3D(45, 45, 45), V3D(90, 0, 0), V3D(0, 90, 0), V3D(0, 0, 90), V3D(90, 90, 90), 0);
        for (int n : numbers)
            ASSERT_TRUE(w.WriteInfPathAI(Info(n)));
        ASSERT_TRUE(w.WriteGraphList(kind.listBase, numbers.data(), int(numbers.size())));
    }
    // The base path has neither number nor extension, such as Levels/Test/AI/PathAI; the loader
    // adds them.
    static bool Load(TestGraph* g) {
        g->SetFolder("Levels/Test");
        const std::string base = std::string("Levels/Test/AI/") + g->GetFileKind().pointBase;
        return g->LoadPathAI(base.c_str());
    }
    // The layout of a point file: the point count, the positions, then for each point its link
    // count followed by target position and value per link. Links name their target by position,
    // not by index. Here the first link count sits at byte 40 (4 + 3 x 12), and the file has 84
    // bytes.
    static std::vector<uint8_t> PointFile(float value) {
        Bytes b;
        b.I(3).V(kA).V(kB).V(kC);
        b.I(1).V(kB).F(value);
        b.I(1).V(kA).F(value);
        b.I(0);
        return b.data;
    }

    LooseDataFolder folder;
};

// Graph 0 has no number in its file names, while the others append theirs: PathAI.pth, then
// PathAI1.pth. Headers put Inf in front.
TEST_F(NodesWorldFilesTest, NamesOfBothKinds) {
    struct Case {
        const GraphFileKind* kind;
        int number;
        const char* point;
        const char* header;
    } cases[] = {
        {&kGraphFiles3D, 0, "Levels/Test/AI/PathAI.pth", "Levels/Test/AI/InfPathAI.pth"},
        {&kGraphFiles3D, 1, "Levels/Test/AI/PathAI1.pth", "Levels/Test/AI/InfPathAI1.pth"},
        {&kGraphFiles3D, 12, "Levels/Test/AI/PathAI12.pth", "Levels/Test/AI/InfPathAI12.pth"},
        {&kGraphFiles2D, 0, "Levels/Test/AI/Path2DAI.pth", "Levels/Test/AI/InfPath2DAI.pth"},
        {&kGraphFiles2D, 3, "Levels/Test/AI/Path2DAI3.pth", "Levels/Test/AI/InfPath2DAI3.pth"},
    };
    for (const Case& c : cases) {
        TestGraph g(*c.kind);
        g.SetFolder("Levels/Test");
        char point[260], header[260];
        ASSERT_TRUE(g.GetGraphFileNames(c.number, point, header, sizeof(point)));
        EXPECT_STREQ(point, c.point);
        EXPECT_STREQ(header, c.header);
    }
}

TEST_F(NodesWorldFilesTest, ByteExactFilesOfBothKindsReadBack) {
    for (const GraphFileKind* kind : {&kGraphFiles3D, &kGraphFiles2D}) {
        SCOPED_TRACE(kind->dim);
        // A kind that does not keep link values is given 0, so one expected layout serves both
        // kinds.
        const float value = kind->keepLinkValues ? 1.5f : 0.0f;
        WriteGraphs(*kind, {0}, value);
        const std::string dir = "Levels/Test/AI/";
        const std::string point = dir + kind->pointBase + ".pth", header = dir + kind->headerBase + ".pth",
                          list = dir + kind->listBase + ".pth";
        EXPECT_EQ(ReadAll(point), PointFile(value));
        Bytes h;
        // The version and three vectors fill the first 40 bytes; the type count follows, then the
        // names.
        h.F(6.0f).V(V3D(90, 90, 90)).V(V3D(-900, -50, -900)).V(V3D(900, 400, 900)).I(1).S("Guard");
        h.I(3).V(V3D(1, 2, 3)).S("Crypt.BeforeGraph").V(V3D(-1000, -100, -1000)).V(V3D(1000, 500, 1000));
        EXPECT_EQ(ReadAll(header), h.data);
        // The list is a count and then the graph numbers: here one entry, number 0.
        EXPECT_EQ(ReadAll(list), Bytes().I(1).I(0).data);
        for (const std::string& f : {point, header, list})
            EXPECT_FALSE(OwnerWritable(f)) << f;
        // No temporary file may be left beside the finished one.
        EXPECT_FALSE(Exists(point + ".tmp"));

        TestGraph g(*kind);
        ASSERT_TRUE(Load(&g));
        ASSERT_EQ(g.GetNumPointVis(), 3);
        ASSERT_EQ(g.GetNumGraphs(), 1);
        PointVis* a = g.GetPointVis(0);
        ASSERT_EQ(a->numLinks, 1);
        // The position in the file has been turned into a pointer to the loaded point itself.
        EXPECT_EQ(a->links[0], g.GetPointVis(1));
        EXPECT_EQ(g.GetPointVis(1)->links[0], a);
        EXPECT_EQ(g.GetPointVis(2)->numLinks, 0); // L = 0: no link array
        EXPECT_EQ(g.GetPointVis(2)->links, nullptr);
        EXPECT_EQ(g.HasLinkValues(), kind->keepLinkValues);
        if (kind->keepLinkValues) {
            EXPECT_EQ(g.GetLinkValues(0)[0], 1.5f);
        }
        const GraphInfo* info = g.GetInfo(0);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->graphNumber, 0);
        EXPECT_EQ(info->regionRadius, 3);
        EXPECT_EQ(info->buildMax.y, 400.0f);
        EXPECT_EQ(info->scriptFunction, "Crypt.BeforeGraph");
        ASSERT_EQ(info->types.size(), 1u);
        // The radius is not in the header; it comes from the registered class named there.
        EXPECT_EQ(info->bodyRadius, 45.0f);
        // Type names match whatever their case.
        EXPECT_TRUE(g.IsTypeInGraphOfPoint(a, "guard"));
        EXPECT_FALSE(g.IsTypeInGraphOfPoint(a, "Brute"));
        // A to B and B to A count as one link.
        EXPECT_EQ(Count(trace, "NUM. LINKS BETWEEN POINTS VIS. LOADING GRAPH: 1"), 1);
        // Emptied so that the second kind's count starts from nothing.
        trace.clear();

        // Written again over the read-only files.
        WriteGraphs(*kind, {0}, value);
        EXPECT_EQ(ReadAll(point), PointFile(value));
    }
}

TEST_F(NodesWorldFilesTest, ThirteenLineTextDump) {
    TestGraph w;
    w.SetFolder("Levels/Test");
    // The second point goes in first, since the output begins with the point added last.
    GraphBuildPoint* b = w.AddBuildPoint(V3D(4, 5, 6), true);
    GraphBuildPoint* a = w.AddBuildPoint(V3D(1, 2, 3), true);
    CNodesWorldSup::AddBuildLink(a, b, 0.0f, false);
    CNodesWorldSup::AddBuildLink(b, a, 0.0f, false);
    ASSERT_TRUE(w.WritePathAIText(Info(0)));
    std::ifstream in("Levels/Test/AI/PathAI.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The separator is a row of 51 dashes.
    const std::string sep(51, '-');
    EXPECT_EQ(text, "Num points: 2\n"
                    "Punto: 1.000000,2.000000,3.000000\n"
                    "Punto: 4.000000,5.000000,6.000000\n" +
                        sep +
                        "\n"
                        "Punto: 1.000000,2.000000,3.000000\n"
                        "Num links: 1\n"
                        "\tPunto link: 4.000000,5.000000,6.000000\n"
                        "\tInfo link: 0.000000\n" +
                        sep +
                        "\n"
                        "Punto: 4.000000,5.000000,6.000000\n"
                        "Num links: 1\n"
                        "\tPunto link: 1.000000,2.000000,3.000000\n"
                        "\tInfo link: 0.000000\n");
}

// Slots are filled in list order without holes: graph 4 lands in slot 1 and keeps its number in
// its info.
TEST_F(NodesWorldFilesTest, ListNamingZeroAndFourFillsSlotsZeroAndOne) {
    WriteGraphs(kGraphFiles3D, {0, 4});
    // Graph 4's points sit elsewhere so the slots can be told apart.
    Bytes four;
    // One point and a link count of 0, 20 bytes in all. The position is far from the other graph's
    // points, so the two are not joined and slot 1 keeps a group of its own.
    four.I(1).V(V3D(7, 7, 7)).I(0);
    ::chmod("Levels/Test/AI/PathAI4.pth", 0644);
    WriteAll("Levels/Test/AI/PathAI4.pth", four.data);
    TestGraph g;
    ASSERT_TRUE(Load(&g));
    ASSERT_EQ(g.GetNumGraphs(), 2);
    EXPECT_EQ(g.GetGraphSlot(1).count, 1);
    EXPECT_EQ(g.GetGraphSlot(1).first->position.x, 7.0f);
    EXPECT_EQ(g.GetGraphSlot(1).group, 1);
    EXPECT_EQ(g.GetInfo(1)->graphNumber, 4);
    EXPECT_EQ(g.GetInfo(0)->graphNumber, 0);
}

TEST_F(NodesWorldFilesTest, CreatingAllGraphsIgnoresTheList) {
    WriteGraphs(kGraphFiles3D, {0, 1});
    TestGraph w;
    w.SetFolder("Levels/Test");
    const int listed[] = {3};
    // The new list names graph 3, which has no files, while 0 and 1 exist without being listed.
    // The two loads below can therefore not give the same result.
    ASSERT_TRUE(w.WriteGraphList("ListInfPath", listed, 1));
    TestGraph g;
    EXPECT_FALSE(Load(&g)); // PathAI3.pth is listed and missing
    EXPECT_EQ(Count(reports, "ERROR AI: Fichero no encontrado: Levels/Test/AI/PathAI3.pth."), 1);
    // Now the graphs are found by their files and the list is passed over.
    GetNavGraphVars().CreatingAllGraphs = 1;
    TestGraph all;
    ASSERT_TRUE(Load(&all));
    EXPECT_EQ(all.GetNumGraphs(), 2);
    // Joining keeps both copies of a point: two graphs of three points make six.
    EXPECT_EQ(all.GetNumPointVis(), 6);
    // Coincident points of the two graphs were joined into one group.
    EXPECT_TRUE(all.SameGroup(0, 1));
    // A has its own link to B and one to its twin in the other graph.
    EXPECT_EQ(all.GetPointVis(0)->numLinks, 2);
}

TEST_F(NodesWorldFilesTest, ListedGraphWithoutPointFileOrHeader) {
    WriteGraphs(kGraphFiles3D, {0, 1});
    ::chmod("Levels/Test/AI/InfPathAI1.pth", 0644);
    ASSERT_EQ(::unlink("Levels/Test/AI/InfPathAI1.pth"), 0);
    TestGraph g;
    // A listed graph may lack its header: the error is logged, but the points load.
    EXPECT_TRUE(Load(&g)); // only the header read fails
    EXPECT_EQ(Count(reports, "Fichero no encontrado: Levels/Test/AI/InfPathAI1.pth"), 1);
    EXPECT_EQ(g.GetNumGraphs(), 2);

    ::chmod("Levels/Test/AI/PathAI1.pth", 0644);
    ASSERT_EQ(::unlink("Levels/Test/AI/PathAI1.pth"), 0);
    TestGraph h;
    EXPECT_FALSE(Load(&h));
    // The lines of the first load are still in reports. They name InfPathAI1.pth, which does not
    // contain AI/PathAI1.pth, so the count stays exact.
    EXPECT_EQ(Count(reports, "Fichero no encontrado: Levels/Test/AI/PathAI1.pth"), 1);

    // Without a list a missing header is no error.
    GetNavGraphVars().CreatingAllGraphs = 1;
    ::chmod("Levels/Test/AI/InfPathAI.pth", 0644);
    // By now graph 0 alone has a point file, and it loses its header here.
    ASSERT_EQ(::unlink("Levels/Test/AI/InfPathAI.pth"), 0);
    reports.clear();
    TestGraph k;
    EXPECT_TRUE(Load(&k));
    EXPECT_TRUE(reports.empty());
}

TEST_F(NodesWorldFilesTest, LinkIntoAnotherGraphIsDroppedAndReported) {
    WriteGraphs(kGraphFiles3D, {0, 1});
    Bytes second;
    // At x = 9000 the point is far from the others, so no joining link is added and a count of 0
    // shows that the file's link was dropped.
    second.I(1).V(V3D(9000, 0, 0)).I(1).V(kA).F(0); // kA is only in graph 0
    ::chmod("Levels/Test/AI/PathAI1.pth", 0644);
    WriteAll("Levels/Test/AI/PathAI1.pth", second.data);
    TestGraph g;
    ASSERT_TRUE(Load(&g));
    EXPECT_EQ(Count(reports, "ERROR: LoadPathAI - Error b\xC3\xBAsqueda links."), 1);
    ASSERT_EQ(g.GetNumGraphs(), 2);
    const PointVis* lone = g.GetGraphSlot(1).first;
    // Targets are looked up among the points of the same file; a dropped link leaves no null entry
    // behind.
    EXPECT_EQ(lone->numLinks, 0); // no link points anywhere
}

TEST_F(NodesWorldFilesTest, HeaderOfVersionFiveKeepsTheGraphWithNumberMinusOne) {
    WriteGraphs(kGraphFiles3D, {0});
    ::chmod("Levels/Test/AI/InfPathAI.pth", 0644);
    std::vector<uint8_t> header = ReadAll("Levels/Test/AI/InfPathAI.pth");
    const std::vector<uint8_t> five = Bytes().F(5.0f).data;
    // Replaces the first four bytes, the version, and leaves the rest as written.
    std::copy(five.begin(), five.end(), header.begin());
    WriteAll("Levels/Test/AI/InfPathAI.pth", header);
    TestGraph g;
    ASSERT_TRUE(Load(&g));
    EXPECT_EQ(g.GetNumPointVis(), 3);
    // After an old version the rest of the header is not taken over: the number stays -1 and types
    // and script stay empty, while the points load as usual.
    EXPECT_EQ(g.GetInfo(0)->graphNumber, -1);
    EXPECT_EQ(g.GetInfo(0)->version, 5.0f);
    EXPECT_TRUE(g.GetInfo(0)->types.empty());
    EXPECT_TRUE(g.GetInfo(0)->scriptFunction.empty());
    EXPECT_EQ(Count(reports, "ERROR LOAD GRAPH 3D NUM: 0 VERSION: 5.00 ACTUAL VERSION: 6.00"), 1);
}

TEST_F(NodesWorldFilesTest, UnknownCharacterTypeIsLeftOutAndTheHeaderReadOn) {
    WriteGraphs(kGraphFiles3D, {0});
    // Guard had to be known when the files were written and must be unknown when they are read.
    UnregisterActClasses();
    RegisterActClass("Brute")->Radius = 80.0f;
    TestGraph g;
    ASSERT_TRUE(Load(&g));
    EXPECT_EQ(Count(reports, "ERROR - GRAFO 3D creado para ENTIDAD: Guard NO ENCONTRADA"), 1);
    EXPECT_TRUE(g.GetInfo(0)->types.empty());
    // With no known type there is no radius to take, and -1 says so.
    EXPECT_EQ(g.GetInfo(0)->bodyRadius, -1.0f);
    // This name comes after the types in the file, so reading it correctly shows that the unknown
    // entry was stepped over in full.
    EXPECT_EQ(g.GetInfo(0)->scriptFunction, "Crypt.BeforeGraph");
}

TEST_F(NodesWorldFilesTest, DamagedFilesFailWithALine) {
    WriteGraphs(kGraphFiles2D, {0});
    const std::string point = "Levels/Test/AI/Path2DAI.pth", header = "Levels/Test/AI/InfPath2DAI.pth",
                      list = "Levels/Test/AI/ListInfPath2D.pth";
    // The cases below replace these files, which the writer left read-only.
    for (const std::string& f : {point, header, list})
        ::chmod(f.c_str(), 0644);
    const std::vector<uint8_t> goodPoint = ReadAll(point), goodHeader = ReadAll(header);
    // Takes its vector by value, as patch does, so the good bytes stay intact for the other cases.
    auto cut = [](std::vector<uint8_t> b, size_t n) {
        b.resize(n);
        return b;
    };
    // Overwrites four bytes at an offset. Offset 0 is the point count, and 40 is the first link
    // count in a point file or the type count in a header.
    auto patch = [](std::vector<uint8_t> b, size_t at, int32_t v) {
        const std::vector<uint8_t> word = Bytes().I(v).data;
        std::copy(word.begin(), word.end(), b.begin() + long(at));
        return b;
    };
    Bytes longHeader;
    // A name of 200 characters, one more than the header reader accepts; the rest of the header is
    // well formed, so the name alone is at fault.
    longHeader.F(6.0f).V(V3D()).V(V3D()).V(V3D()).I(1).S(std::string(200, 'x').c_str()).I(0).V(V3D()).S("");
    longHeader.V(V3D()).V(V3D());
    const std::vector<uint8_t> longName = longHeader.data;
    // A damaged list fails its read; the graphs then load without it.
    struct Case {
        const char* what;
        std::string file;
        std::vector<uint8_t> bytes;
        // False for damaged point files alone. Without a usable list or header the points can
        // still be loaded.
        bool loads;
        // Some cuts fall inside a field: 6 bytes of a list end halfway through its first number,
        // and 84 - 10 = 74 bytes of a point file end within the position of B's link.
        const char* line;
    } cases[] = {
        {"list count beyond the bytes", list, Bytes().I(1000000).I(0).data, true, "ERROR LECTURA INFO. GRAFOS"},
        {"negative list count", list, Bytes().I(-2).data, true, "ERROR LECTURA INFO. GRAFOS"},
        {"list cut short", list, cut(Bytes().I(2).I(0).data, 6), true, "ERROR LECTURA INFO. GRAFOS"},
        {"point count beyond the bytes", point, patch(goodPoint, 0, 0x40000000), false, "damaged graph file"},
        {"negative point count", point, patch(goodPoint, 0, -1), false, "damaged graph file"},
        {"link count beyond the bytes", point, patch(goodPoint, 40, 0x7FFFFFFF), false, "damaged graph file"},
        {"point file cut in a link", point, cut(goodPoint, goodPoint.size() - 10), false, "damaged graph file"},
        {"type name longer than 199", header, longName, true, "damaged graph header"},
        {"type count beyond the bytes", header, patch(goodHeader, 40, 0x10000000), true, "damaged graph header"},
        {"header cut short", header, cut(goodHeader, 20), true, "damaged graph header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back all three good files and then damages one, so a case does not inherit the
        // damage of the one before. The damaged file must be written last.
        WriteAll(point, goodPoint);
        WriteAll(header, goodHeader);
        WriteAll(list, Bytes().I(1).I(0).data);
        WriteAll(c.file, c.bytes);
        reports.clear();
        TestGraph g(kGraphFiles2D);
        EXPECT_EQ(Load(&g), c.loads);
        EXPECT_EQ(Count(reports, c.line), 1);
        // A load that fails must not leave its file open.
        EXPECT_EQ(g.GetFileInUse(), nullptr);
    }
}

// A well-formed floor graph of 200,000 points, each linked to the last one:
// every link finds its target through the load's index, in seconds where a
// search over every point took minutes.
TEST_F(NodesWorldFilesTest, TwoHundredThousandPointsLinkedToTheLastLoad) {
    // Rows of 448 make 448 x 448 = 200704 places, enough for all points. At 20 apart the points
    // are not joined to their neighbours, so the link counts below stay as in the file.
    const int n = 200000, side = 448;
    auto at = [&](int i) { return V3D(float(i % side) * 20.0f, 0.0f, float(i / side) * 20.0f); };
    Bytes b;
    // 12 bytes for the position and 20 for the one link record, plus 4 for the point count.
    b.data.reserve(size_t(n) * 32 + 4);
    b.I(n);
    for (int i = 0; i < n; ++i)
        b.V(at(i));
    for (int i = 0; i < n; ++i)
        b.I(1).V(at(n - 1)).F(1.0f);
    ::mkdir("Levels/Test/AI", 0755);
    WriteAll("Levels/Test/AI/Path2DAI.pth", b.data);
    TestGraph g(kGraphFiles2D);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Load(&g));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A wide limit: it tells an indexed lookup from a full search, even on a slow machine, and
    // does not measure speed.
    EXPECT_LT(seconds, 30.0);
    ASSERT_EQ(g.GetNumPointVis(), n);
    PointVis* last = g.GetPointVis(n - 1);
    for (int i : {0, 1, n / 2, n - 2}) {
        ASSERT_EQ(g.GetPointVis(i)->numLinks, 1) << i;
        EXPECT_EQ(g.GetPointVis(i)->links[0], last) << i;
    }
    ASSERT_EQ(last->numLinks, 1);
    // The last point names its own position, and a link to itself is kept.
    EXPECT_EQ(last->links[0], last);
    EXPECT_EQ(g.GetLinkValues(7)[0], 1.0f);
    EXPECT_TRUE(reports.empty());
}

// Links are read in place from the file's buffer: a point whose records
// outgrow the buffer, and points whose records straddle its refills, keep
// every link in order with its value, and a link to no point is dropped.
TEST_F(NodesWorldFilesTest, LinksAcrossTheReadBufferKeepTheirOrderAndValues) {
    // Point 1's records take 640 KB and the others' a megabyte: more than
    // the read buffer, several times over.
    const int n = 20000;
    auto at = [](int i) { return V3D(float(i) * 20.0f, 0.0f, 0.0f); };
    // Point 1 gets 40000 links of 16 bytes each, and the others 0 to 6, so record starts fall at
    // changing offsets in the buffer.
    auto count = [](int i) { return i == 1 ? 40000 : i % 7; };
    // Point 1 has twice as many links as there are points, so targets repeat; repeated links must
    // be kept too.
    auto target = [&](int i, int l) { return (i * 31 + l * 7) % n; };
    Bytes b;
    b.I(n);
    for (int i = 0; i < n; ++i)
        b.V(at(i));
    for (int i = 0; i < n; ++i) {
        b.I(count(i));
        // Link 2500 exists for point 1 alone. Points lie at multiples of 20 from 0 up, so -5
        // matches none of them.
        for (int l = 0; l < count(i); ++l)
            b.V(l == 2500 ? V3D(-5, 0, 0) : at(target(i, l))).F(float(i * 10000 + l));
    }
    ::mkdir("Levels/Test/AI", 0755);
    WriteAll("Levels/Test/AI/Path2DAI.pth", b.data);
    TestGraph g(kGraphFiles2D);
    ASSERT_TRUE(Load(&g));
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const PointVis* p = g.GetPointVis(i);
        const float* values = g.GetLinkValues(i);
        // Runs behind l by one once link 2500 has been passed over, so for point 1 it ends at
        // 39999.
        int kept = 0;
        for (int l = 0; l < count(i); ++l) {
            if (l == 2500)
                continue;
            // Guards the two index reads below.
            ASSERT_LT(kept, p->numLinks);
            ASSERT_EQ(p->links[kept], g.GetPointVis(target(i, l))) << l;
            // Above 16777216 a float cannot hold each whole number, but both sides convert the
            // same expression and so round alike.
            ASSERT_EQ(values[kept], float(i * 10000 + l)) << l;
            ++kept;
        }
        EXPECT_EQ(p->numLinks, kept);
    }
}

// Loaded links share one block; a point stitched to its neighbour gets
// arrays of its own holding the file's links and values and the new one,
// and a second load over the first lets go of both kinds.
TEST_F(NodesWorldFilesTest, StitchedPointsKeepTheirLoadedLinksAndValues) {
    ::mkdir("Levels/Test/AI", 0755);
    Bytes b;
    // The first two points are 5 apart and get stitched; the others are too far from any
    // neighbour.
    b.I(4).V(V3D(0, 0, 0)).V(V3D(5, 0, 0)).V(V3D(300, 0, 0)).V(V3D(600, 0, 0));
    b.I(2).V(V3D(300, 0, 0)).F(2.5f).V(V3D(600, 0, 0)).F(3.5f);
    b.I(1).V(V3D(600, 0, 0)).F(4.5f);
    b.I(1).V(V3D(0, 0, 0)).F(5.5f);
    b.I(0);
    WriteAll("Levels/Test/AI/Path2DAI.pth", b.data);
    TestGraph g(kGraphFiles2D);
    // The second pass loads into the same object and must give the same links, not add to those of
    // the first.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        ASSERT_TRUE(Load(&g));
        PointVis* p[4];
        for (int i = 0; i < 4; ++i)
            p[i] = g.GetPointVis(i);
        ASSERT_EQ(p[0]->numLinks, 3);
        EXPECT_EQ(p[0]->links[0], p[2]);
        EXPECT_EQ(p[0]->links[1], p[3]);
        // The stitched link comes after the file's links, so the indices of those do not move.
        EXPECT_EQ(p[0]->links[2], p[1]);
        ASSERT_EQ(p[1]->numLinks, 2);
        EXPECT_EQ(p[1]->links[0], p[3]);
        EXPECT_EQ(p[1]->links[1], p[0]);
        ASSERT_EQ(p[2]->numLinks, 1);
        EXPECT_EQ(p[2]->links[0], p[0]);
        EXPECT_EQ(p[3]->numLinks, 0);
        const float* v0 = g.GetLinkValues(0);
        const float* v1 = g.GetLinkValues(1);
        ASSERT_TRUE(v0 && v1 && g.GetLinkValues(2));
        EXPECT_EQ(v0[0], 2.5f);
        EXPECT_EQ(v0[1], 3.5f);
        // A stitched link gets the value 0, which keeps the values in step with the links.
        EXPECT_EQ(v0[2], 0.0f);
        EXPECT_EQ(v1[0], 4.5f);
        EXPECT_EQ(v1[1], 0.0f);
        // Point 2 was not stitched, so its link and value are as loaded.
        EXPECT_EQ(g.GetLinkValues(2)[0], 5.5f);
    }
    EXPECT_TRUE(reports.empty());
}

// Of points at one place the first takes the links, as it always has; -0
// is 0; a point that is not finite is damage, and points crowded closer
// than stitching allows refuse the graph, each with a line naming it.
TEST_F(NodesWorldFilesTest, LinkTargetsAndRefusedPointFiles) {
    ::mkdir("Levels/Test/AI", 0755);
    const std::string point = "Levels/Test/AI/PathAI.pth";
    Bytes twins;
    // -0 and 0 compare equal but differ in their bits, so a lookup by raw bytes would take these
    // two for different places.
    twins.I(3).V(V3D(-0.0f, 5, 5)).V(V3D(0, 5, 5)).V(V3D(100, 0, 0));
    twins.I(0).I(0).I(2).V(V3D(0, 5, 5)).F(0).V(V3D(100, 0, 0)).F(0);
    WriteAll(point, twins.data);
    TestGraph g;
    ASSERT_TRUE(Load(&g));
    PointVis* far = g.GetPointVis(2);
    ASSERT_EQ(far->numLinks, 2);
    EXPECT_EQ(far->links[0], g.GetPointVis(0));
    // The second link names the point's own position.
    EXPECT_EQ(far->links[1], far);

    // Twins far apart in the file: still the first answers.
    Bytes apart;
    apart.I(20);
    // Point 17 repeats the place of point 2, at x = 40; the link to it from point 19 must find
    // point 2.
    for (int i = 0; i < 20; ++i)
        apart.V(i == 17 ? V3D(40, 0, 0) : V3D(float(i) * 20.0f, 0, 0));
    for (int i = 0; i < 19; ++i)
        apart.I(0);
    apart.I(1).V(V3D(40, 0, 0)).F(0);
    WriteAll(point, apart.data);
    TestGraph t;
    ASSERT_TRUE(Load(&t));
    ASSERT_EQ(t.GetPointVis(19)->numLinks, 1);
    EXPECT_EQ(t.GetPointVis(19)->links[0], t.GetPointVis(2));

    Bytes crowd;
    // Two more than the limit, because a point is not its own partner: each has one partner too
    // many. Spaced 0.1 apart, they span 3.3 for a limit of 32, less than the 5 that was stitched
    // above.
    crowd.I(STITCH_MAX_PARTNERS + 2);
    for (int i = 0; i < STITCH_MAX_PARTNERS + 2; ++i)
        crowd.V(V3D(float(i) * 0.1f, 0, 0));
    for (int i = 0; i < STITCH_MAX_PARTNERS + 2; ++i)
        crowd.I(0);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* line;
    } cases[] = {
        {"a point at NaN", Bytes().I(1).V(V3D(NAN, 0, 0)).I(0).data,
         "ERROR AI: damaged graph file: Levels/Test/AI/PathAI.pth."},
        {"a point at infinity", Bytes().I(2).V(V3D(0, 0, 0)).V(V3D(0, INFINITY, 0)).I(0).I(0).data,
         "ERROR AI: damaged graph file: Levels/Test/AI/PathAI.pth."},
        {"points crowded together", crowd.data, "ERROR AI: graph Levels/Test/AI/PathAI refused: more than 32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(point, c.bytes);
        reports.clear();
        TestGraph h;
        // Unlike a dropped link, these faults refuse the graph as a whole.
        EXPECT_FALSE(Load(&h));
        EXPECT_EQ(Count(reports, c.line), 1);
    }
}

TEST_F(NodesWorldFilesTest, GraphsReadFromAPack) {
    WriteGraphs(kGraphFiles3D, {0});
    cPackWriter pack;
    for (const char* name :
         {"Levels/Test/AI/PathAI.pth", "Levels/Test/AI/InfPathAI.pth", "Levels/Test/AI/ListInfPath.pth"}) {
        const std::vector<uint8_t> bytes = ReadAll(name);
        // Added under its relative path, the name the loader asks for. The loose file is then
        // removed, so a successful load must have come from the pack.
        pack.Add(name, bytes.data(), bytes.size());
        ::chmod(name, 0644);
        ::unlink(name);
    }
    ASSERT_TRUE(pack.Write("Data00.dat"));
    // Packs mounted earlier are let go first, so the numbered search finds the one just written.
    UnmountPacks();
    ASSERT_TRUE(MountNumberedPacks("Data"));
    TestGraph g;
    ASSERT_TRUE(Load(&g));
    EXPECT_EQ(g.GetNumPointVis(), 3);
    EXPECT_EQ(g.GetInfo(0)->types.size(), 1u);
    // The mounts are global and would otherwise carry over into later tests.
    UnmountPacks();
}

TEST_F(NodesWorldFilesTest, FailedWriteKeepsThePreviousFile) {
    WriteGraphs(kGraphFiles3D, {0});
    const std::vector<uint8_t> before = ReadAll("Levels/Test/AI/InfPathAI.pth");
    TestGraph w;
    Build(&w, 0);
    GraphInfo none = Info(0);
    // A header needs at least one character type, so this write has to fail.
    none.types.clear();
    EXPECT_FALSE(w.WriteInfPathAI(none));
    EXPECT_EQ(Count(reports, "ERROR CREACION GRAFO 3D: NO ESPECIFICADOS ENTIDADES CALCULO GRAFO 3D"), 1);
    EXPECT_EQ(ReadAll("Levels/Test/AI/InfPathAI.pth"), before);
    EXPECT_FALSE(Exists("Levels/Test/AI/InfPathAI.pth.tmp"));
    // The writer has let go of its file as well.
    EXPECT_EQ(w.GetFileInUse(), nullptr);

    // The same failure during a run abandons the request, and still keeps the file.
    w.createAll = [&](TestGraph* self) { return self->Guarded([&] { return self->WriteInfPathAI(none); }); };
    EXPECT_FALSE(w.RunCreateAllGraphs());
    EXPECT_EQ(ReadAll("Levels/Test/AI/InfPathAI.pth"), before);
    EXPECT_FALSE(Exists("Levels/Test/AI/InfPathAI.pth.tmp"));
}

TEST_F(NodesWorldFilesTest, FoldersOutsideTheDataFolderAreRefused) {
    ::mkdir("Outside", 0755);
    // One folder for each way out: through the parent, by an absolute path and by a drive letter.
    for (const char* bad : {"../Outside", "/tmp", "C:/Levels"}) {
        SCOPED_TRACE(bad);
        TestGraph w;
        Build(&w, 0);
        w.SetFolder(bad); // as a script could have named it
        EXPECT_FALSE(w.WritePathAI(Info(0)));
        const int kept[] = {0}, loaded[] = {0};
        // Nothing is kept and graph 0 was loaded, so its files would be due for deletion if the
        // folder were accepted.
        w.DeleteStaleGraphFiles(kept, 0, loaded, 1);
    }
    EXPECT_FALSE(Exists("../Outside/AI"));
    // Three folders with one refused write and one refused deletion each make at least 6 lines.
    EXPECT_GE(Count(reports, "level folder outside the data folder refused"), 6);
}

TEST_F(NodesWorldFilesTest, StaleGraphFilesAreDeletedButNotTheirTextDumps) {
    WriteGraphs(kGraphFiles3D, {0, 2});
    ASSERT_TRUE(Exists("Levels/Test/AI/PathAI2.pth"));
    TestGraph w;
    w.SetFolder("Levels/Test");
    const int kept[] = {0}, loaded[] = {0, 2};
    // Deletes what was loaded but is not kept: of 0 and 2, that is graph 2.
    w.DeleteStaleGraphFiles(kept, 1, loaded, 2);
    EXPECT_FALSE(Exists("Levels/Test/AI/PathAI2.pth"));
    EXPECT_FALSE(Exists("Levels/Test/AI/InfPathAI2.pth"));
    // The writer made this text dump beside the graph files, and the deletion leaves it alone.
    EXPECT_TRUE(Exists("Levels/Test/AI/PathAI2.txt"));
    EXPECT_TRUE(Exists("Levels/Test/AI/PathAI.pth"));
    EXPECT_TRUE(Exists("Levels/Test/AI/InfPathAI.pth"));
}

} // namespace

// The level's graphs of both kinds read through their singletons: the
// character types of the headers, the walk tests of the floor graph, link
// values, a second load that starts the descriptions afresh, and a level
// without graph files.
TEST_F(NodesWorldFilesTest, LevelGraphsLoadThroughBothGraphs) {
    WriteGraphs(kGraphFiles3D, {0, 1});
    WriteGraphs(kGraphFiles2D, {0, 1}, 0.0015f);
    for (int round = 0; round < 2; ++round) {
        // The first round makes the graph; the second calls Create while it exists, which loads
        // the level again.
        CNodesWorld* graph = CNodesWorld::Create(-1, "Levels/Test", V3D(), 0);
        ASSERT_TRUE(graph->IsLoaded());
        EXPECT_EQ(graph->GetNumGraphs(), 2);
        EXPECT_EQ(graph->GetInfo(0)->types.size(), 1u); // not appended again by the second load
        GraphCharType entry;
        ASSERT_TRUE(graph->FindEntityTypeEntry("Guard", &entry));
        EXPECT_EQ(entry.radius, 45.0f);
        EXPECT_TRUE(graph->IsTypeInGraphOfPoint(graph->GetPointVis(0), "Guard"));
        EXPECT_NE(graph->GetGrid(), nullptr);
    }
    CNodesWorld2D* floor = CNodesWorld2D::Create(-1, "Levels/Test", V3D(), 0);
    ASSERT_TRUE(floor->IsLoaded());
    PathQueryParams test;
    // The walk test of a type takes its radius from the registered class, 45 for Guard.
    ASSERT_TRUE(floor->FindTestWalkOfEntity("Guard", &test));
    EXPECT_EQ(test.radius, 45.0f);
    EXPECT_EQ(test.mode, 0);
    // Brute is registered but named in no header, so there is no walk test for it; a null name is
    // answered with false too.
    EXPECT_FALSE(floor->FindTestWalkOfEntity("Brute", &test));
    EXPECT_FALSE(floor->FindTestWalkOfEntity(nullptr, &test));
    EXPECT_EQ(floor->GetSlotWalkTests(1).size(), 1u);
    EXPECT_TRUE(floor->IsTypeInGraphOfPoint(floor->GetPointVis(0), "Guard"));
    EXPECT_FALSE(floor->IsTypeInGraphOfPoint(floor->GetPointVis(0), nullptr));
    ASSERT_NE(floor->GetLinkValues(0), nullptr);
    // The value comes back exactly, since the file holds the float's own bits.
    EXPECT_EQ(floor->GetLinkValues(0)[0], 0.0015f);
    // Two graphs fill slots 0 and 1; an index past them gives null.
    EXPECT_EQ(floor->GetInfo(2), nullptr);
    // The singletons outlive the fixture, so they are destroyed here, and the Create below starts
    // from nothing.
    CNodesWorld::Destroy();
    CNodesWorld2D::Destroy();

    // No files: nothing loaded, the grid still made.
    CNodesWorld* empty = CNodesWorld::Create(-1, "Levels/Nowhere", V3D(), 0);
    EXPECT_FALSE(empty->IsLoaded());
    EXPECT_NE(empty->GetGrid(), nullptr);
    EXPECT_EQ(empty->PointCount(), 0);
    CNodesWorld::Destroy();
}
