// lightmapc on copies of the sample crypt at a coarse resolution: its help,
// the ambient-only compile whose parts the map build reads back with their
// light-map coordinates and page materials and turns into world meshes, and
// two processes sharing one copy through the work files.
#include "EditorInterface/lightmap/LightmapCompiler.h"
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/MapBuild.h"
#include "Engine3d/Engine/MapParts.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Util/ImageFloat.h"
#include "FileSys/FilePak/PackArchive.h"
#include "SampleDataCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace lightmap_tool_test {

namespace fs = std::filesystem;
const char* kLevel = "Levels/Crypt/Map/Map3D.m3d";

std::vector<uint8_t> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct ToolRun {
    int status = -100;
    std::string out;
    std::string err;
};

// Starts the tool with the arguments (and COMPUTERNAME when given); does not wait.
pid_t Start(const std::vector<std::string>& args, const std::string& computer, const fs::path& out) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (!computer.empty())
            setenv("COMPUTERNAME", computer.c_str(), 1);
        FILE* f = std::freopen(out.c_str(), "w", stdout);
        FILE* e = std::freopen((out.string() + ".err").c_str(), "w", stderr);
        (void)f;
        (void)e;
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(LIGHTMAPC_EXE));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(LIGHTMAPC_EXE, argv.data());
        _exit(127);
    }
    return pid;
}

ToolRun Finish(pid_t pid, const fs::path& out) {
    ToolRun r;
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    const std::vector<uint8_t> b = Bytes(out), e = Bytes(out.string() + ".err");
    r.out.assign(b.begin(), b.end());
    r.err.assign(e.begin(), e.end());
    return r;
}

struct LightmapToolTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        char pattern[] = "/tmp/lmtoolXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    // A copy of the crypt in its own data folder.
    fs::path Copy(const char* name) const {
        const fs::path root = dir / name;
        fs::create_directories(root / "Levels");
        // As shipped: a play run leaves the level's caches (its BuildMap.mpc among them) in the source folder.
        CopySampleData(fs::path(LIGHTMAP_SAMPLE_DATA) / "Levels/Crypt", root / "Levels/Crypt");
        return root;
    }
    ToolRun Tool(const fs::path& root, std::vector<std::string> extra, const std::string& computer = "") const {
        extra.push_back(root.string());
        extra.push_back(kLevel);
        const fs::path out = dir / ("out" + std::to_string(counter++) + ".txt");
        return Finish(Start(extra, computer, out), out);
    }
    mutable int counter = 0;
};

const std::vector<std::string> kCoarse = {"--resolution", "40", "--rays", "0", "--page", "128"};

TEST_F(LightmapToolTest, HelpListsTheOptions) {
    const ToolRun r = Tool(dir, {"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage: lightmapc"), std::string::npos);
    EXPECT_NE(r.out.find("--settings"), std::string::npos);
    EXPECT_EQ(Tool(dir, {"--bogus"}).status, 2);
    EXPECT_EQ(Tool(dir / "missing", {}).status, 1);
}

// A number outside the range its option can take ends the run before any
// work, with a line naming the option and the value, and exit status 2.
TEST_F(LightmapToolTest, NumbersOutsideTheirOptionsRangeAreRefused) {
    const fs::path root = dir / "untouched";
    fs::create_directories(root);
    const std::vector<std::vector<std::string>> bad = {
        {"--rays", "1e30"},        {"--rays", "nan"},          {"--rays", "-5"},       {"--rays", "1.5"},
        {"--resolution", "1e-6"}, {"--resolution", "inf"},    {"--resolution", "nan"}, {"--resolution", "0"},
        {"--distrays", "-1"},      {"--page", "100000"},       {"--page", "x"},        {"--rays"},
    };
    for (const std::vector<std::string>& options : bad) {
        const ToolRun r = Tool(root, options);
        EXPECT_EQ(r.status, 2) << options[0] << r.err;
        EXPECT_NE(r.err.find("lightmapc: " + options[0] + " takes a "), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("Map compilation finished"), std::string::npos) << r.out;
    }
    EXPECT_TRUE(fs::is_empty(root));
}

TEST_F(LightmapToolTest, TheCryptsPartsComeBackLightMapped) {
    const fs::path root = Copy("crypt");
    const ToolRun r = Tool(root, kCoarse);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Map compilation finished in"), std::string::npos) << r.out;
    const fs::path map = root / "Levels/Crypt/Map";
    ASSERT_TRUE(fs::exists(map / "Map3D.0001.LMAP1.tga"));
    std::ifstream ini(map / "Map3D.ini");
    const std::string iniText((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(iniText.find("[mapa_sombras]"), std::string::npos);
    EXPECT_NE(iniText.find("no_luz_amb = NO"), std::string::npos);

    // the map build reads the parts back from the copy
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(root.c_str()), 0);
    MountGamePacks("", ""); // loose files of the copy
    CMapPartList parts;
    MapBuildMaterials materials, lightmaps;
    sMapBuildParams params;
    const bool crc = SceneFileCrc(kLevel, &params.sceneCrc);
    const bool read = ReadBuildCache(&parts, &materials, &lightmaps, kLevel, &params);
    UnmountPacks();
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_TRUE(crc);
    ASSERT_TRUE(read);
    ASSERT_FALSE(lightmaps.empty());
    for (CMaterial* m : lightmaps) {
        ASSERT_NE(m->maps[0], nullptr);
        EXPECT_EQ(m->maps[0]->lightmapNumber, 1);
    }
    int lit = 0;
    std::set<int> sectors; // the crypt's five halls, as its portals name them
    for (sMapPart* p : parts) {
        sectors.insert(p->sector);
        const CornerChannel* lm = p->mesh ? p->mesh->GetChannel(3) : nullptr;
        if (!lm)
            continue;
        ++lit;
        EXPECT_NE(p->lightmap1, nullptr);
        for (int t = 0; t < p->mesh->triangleCount; ++t)
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(lm->entries[t][k].x, 0.0f);
                EXPECT_LE(lm->entries[t][k].x, 1.0f);
                EXPECT_GE(lm->entries[t][k].y, 0.0f);
                EXPECT_LE(lm->entries[t][k].y, 1.0f);
            }
        // and the world mesh is built from them
        CMallaD3D d3d;
        uint32_t passMask = 0;
        d3d.BuildFromTriangleMesh(p->mesh, 0, p->nodeFlags, &passMask, 0);
        EXPECT_GT(d3d.CountPieces(), 0);
    }
    EXPECT_GT(lit, 0);
    EXPECT_EQ(sectors, (std::set<int>{0, 1, 2, 3, 4}));
    parts.Clear();
    DropMaterials(&materials);
    DropMaterials(&lightmaps);
}

TEST_F(LightmapToolTest, CommittedDataIsRewrittenOnlyWhenAskedAndOutCompilesACopy) {
    const fs::path root = Copy("committed");
    fs::create_directories(root / ".git");
    const fs::path map = root / "Levels/Crypt/Map";
    const std::vector<uint8_t> ini = Bytes(map / "Map3D.ini");
    const ToolRun refused = Tool(root, kCoarse);
    EXPECT_EQ(refused.status, 2) << refused.out;
    EXPECT_EQ(Bytes(map / "Map3D.ini"), ini);
    EXPECT_FALSE(fs::exists(map / "Map3D.ini.bak"));
    EXPECT_FALSE(fs::exists(map / "Map3D.0001.LMAP1.tga"));

    // a mesh file an earlier game run left, which the game would read before the new parts
    std::ofstream(map / "Map3D.msh") << "stale";
    std::vector<std::string> args = kCoarse;
    args.insert(args.end(), {"--out", (dir / "copy").string()});
    const ToolRun r = Tool(root, args);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::exists(dir / "copy/Levels/Crypt/Map/Map3D.0001.LMAP1.tga"));
    EXPECT_TRUE(fs::exists(dir / "copy/Levels/Crypt/Map/BuildMap.mpc"));
    EXPECT_FALSE(fs::exists(dir / "copy/Levels/Crypt/Map/Map3D.msh"));
    EXPECT_TRUE(fs::exists(map / "Map3D.msh"));
    EXPECT_EQ(Bytes(map / "Map3D.ini"), ini) << "the source stays as it was";
    EXPECT_FALSE(fs::exists(map / "Map3D.ini.bak"));
    EXPECT_FALSE(fs::exists(map / "BuildMap.mpc"));
    // an existing folder is not written over
    EXPECT_EQ(Tool(root, args).status, 2);
}

// The settings dialog's defaults (one texel a unit, "&Calcular" off) on the
// whole crypt: the compile tells its stages as they go and ends well within
// the bound, with no error line; the map collision cooks and the map build's
// occlusion pass runs on the tool's collision.
TEST_F(LightmapToolTest, TheDialogsDefaultsCompileTheCryptWithProgressAndNoError) {
    const fs::path root = Copy("defaults");
    const fs::path out = dir / "defaults.txt";
    std::vector<std::string> args = {"--settings", root.string(), kLevel};
    const pid_t pid = Start(args, "", out);
    // A hang guard a slow two-core machine meets many times over.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(600);
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        usleep(100000);
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "lightmapc with the dialog's defaults ran past the bound";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::vector<uint8_t> b = Bytes(out), e = Bytes(out.string() + ".err");
    const std::string text(b.begin(), b.end()), err(e.begin(), e.end());
    EXPECT_EQ(err.find("ERROR"), std::string::npos) << err;
    EXPECT_EQ(err.find("no ambient-occlusion pass"), std::string::npos) << err;
    size_t last = 0;
    for (const char* line : {"Lightmap: charts 0/", "Lightmap: charts 796/796 triangles, ",
                             "Lightmap: direct light skipped: \"&Calcular\" is off, no page is written\n",
                             "Lightmap: packing 0/", "Lightmap: pages 0/", "Lightmap: corner openness 0/",
                             "lightmapc: 95 parts, "}) {
        const size_t at = text.find(line, last);
        ASSERT_NE(at, std::string::npos) << line << "\n" << text;
        last = at;
    }
    EXPECT_TRUE(fs::exists(root / "Levels/Crypt/Map/BuildMap.mpc"));
    EXPECT_FALSE(fs::exists(root / "Levels/Crypt/Map/Map3D.0001.LMAP1.tga")) << "no page without \"&Calcular\"";
}

TEST_F(LightmapToolTest, WithSettingsTheScenesLightsLightTheCrypt) {
    const fs::path root = Copy("lit");
    const ToolRun r = Tool(root, {"--page", "64", "--settings", "--no-ambient", "--compute", "--res", "0.02", "--scale",
                                  "1", "--gamma", "1.5"});
    ASSERT_EQ(r.status, 0) << r.out;
    const fs::path map = root / "Levels/Crypt/Map";
    EXPECT_TRUE(fs::exists(map / "Map3D.0001.LMAP1.tga"));
    std::ifstream ini(map / "Map3D.ini");
    const std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    for (const char* line : {"no_luz_amb = SI", "escala = 1.000", "resolucion = 0.020", "gamma = 1.50"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // a refused setting stops before any compile
    EXPECT_EQ(Tool(Copy("refused"), {"--settings", "--scale", "0.001"}).status, 2);
}

TEST_F(LightmapToolTest, TwoProcessesShareTheWorkAndMatchASingleRun) {
    const fs::path single = Copy("single"), shared = Copy("shared");
    ASSERT_EQ(Tool(single, kCoarse).status, 0);
    std::vector<std::string> args = kCoarse;
    args.push_back("--txf");
    args.push_back(shared.string());
    args.push_back(kLevel);
    const pid_t a = Start(args, "alpha", dir / "a.txt");
    const pid_t b = Start(args, "beta", dir / "b.txt");
    const ToolRun ra = Finish(a, dir / "a.txt"), rb = Finish(b, dir / "b.txt");
    ASSERT_EQ(ra.status, 0) << ra.out;
    ASSERT_EQ(rb.status, 0) << rb.out;
    const fs::path page = "Levels/Crypt/Map/Map3D.0001.LMAP1.tga";
    const std::vector<uint8_t> one = Bytes(single / page), two = Bytes(shared / page);
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one, two) << "the shared compile's page is the single run's";
    std::set<std::string> writers;
    int results = 0;
    for (const auto& e : fs::directory_iterator(shared / "Levels/Crypt/Map/_TXF")) {
        CImageFloat im;
        char user[32] = {};
        ASSERT_EQ(ReadTxfFile(e.path().c_str(), &im, user, 32), 0) << e.path();
        writers.insert(user);
        ++results;
    }
    EXPECT_GT(results, 1);
    for (const std::string& w : writers)
        EXPECT_TRUE(w == "alpha" || w == "beta") << w;

    // "Generate .EMI from valid .TXF files?" Yes: the page again from the work files alone
    fs::remove(shared / page);
    std::vector<std::string> check = kCoarse;
    for (const char* a : {"--check", "--answer", "yes"})
        check.push_back(a);
    const ToolRun loaded = Tool(shared, check, "gamma");
    ASSERT_EQ(loaded.status, 0) << loaded.out;
    EXPECT_NE(loaded.out.find("TFX loading finished (3)"), std::string::npos) << loaded.out;
    EXPECT_EQ(Bytes(shared / page), one);

    // Damaged work files: NaN pixels are packed as 0, a file cut short and one
    // of the wrong size are errors on stderr without the development log, and
    // the compile fails.
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(shared / "Levels/Crypt/Map/_TXF"))
        files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 3u);
    CImageFloat nan;
    char user[32] = {};
    ASSERT_EQ(ReadTxfFile(files[0].c_str(), &nan, user, 32), 0);
    for (int i = 0; i < nan.GetWidth() * nan.GetHeight() * 4; ++i)
        nan.Data()[i] = std::nanf("");
    ASSERT_EQ(WriteTxfFile(files[0].c_str(), nan, true, user, 32), 0);
    fs::resize_file(files[1], 100);
    CImageFloat small;
    small.CreateFilled(1, 1, 0.5f, 0.5f, 0.5f, 1);
    ASSERT_EQ(WriteTxfFile(files[2].c_str(), small, true, user, 32), 0);
    unsetenv("DUSKMIRE_LOG");
    const ToolRun damaged = Tool(shared, check, "gamma");
    EXPECT_EQ(damaged.status, 1) << damaged.out << damaged.err;
    EXPECT_NE(damaged.err.find("' is damaged (100 bytes)"), std::string::npos) << damaged.err;
    EXPECT_NE(damaged.err.find(files[2].filename().string() + "' is 1x1, expected "), std::string::npos) << damaged.err;
    EXPECT_NE(damaged.err.find("lightmapc: 2 work files or pages failed"), std::string::npos) << damaged.err;
}

} // namespace lightmap_tool_test
