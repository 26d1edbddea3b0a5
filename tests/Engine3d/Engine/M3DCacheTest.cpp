// The compiled scene caches: round trips, staleness rules, damaged and
// interrupted caches, and the projected texture coordinates.
#include "Engine3d/Engine/M3DCache.h"
#include "Engine3d/Engine/M3DKit.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Util/LooseDataFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

const m3dw::Options kCacheBinary{true, false, "TXT"};

void ShiftTime(const std::string& path, int seconds) {
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds));
}

struct M3DCacheTest : ::testing::Test {
    LooseDataFolder folder;
    ReportCapture reports;
    LogCapture log;
    M3DVars saved = GetM3DVars();
    ScenePtr model;
    void TearDown() override {
        SetM3DAnimationModelScene(nullptr);
        GetM3DVars() = saved;
    }
    ScenePtr ReadCM3() {
        SetM3DAnimationModelScene(model.get());
        ScenePtr s(ReadCM3Cache("Models/Prop/walk.M3D"));
        SetM3DAnimationModelScene(nullptr);
        return s;
    }
    // The sample model and its animation "walk", read once from text.
    ScenePtr LoadAnimation() {
        if (!model) {
            WriteDataFile("Models/Prop/prop.M3D", m3dw::Write(m3dw::SampleModel(), kCacheBinary));
            WriteDataFile("Models/Prop/walk.M3D", m3dw::Write(m3dw::SampleAnimation(0, 9), kCacheBinary));
            model = LoadM3D("Models/Prop/prop.M3D");
        }
        SetM3DAnimationModelScene(model.get());
        ScenePtr a = LoadM3D("Models/Prop/walk.M3D");
        SetM3DAnimationModelScene(nullptr);
        return a;
    }
};

TEST_F(M3DCacheTest, SceneCacheRoundTrip) {
    for (const m3dw::Scene& sample : {m3dw::SampleModel(), m3dw::SampleSkinned()}) {
        WriteDataFile("Models/S/s.M3D", m3dw::Write(sample, kCacheBinary));
        ScenePtr text = LoadM3D("Models/S/s.M3D");
        ASSERT_EQ(WriteSM3Cache("Models/S/s.M3D", text.get()), 0);
        std::string first = FileBytes("Models/S/s.SM3");
        ASSERT_EQ(first.compare(0, 4, std::string("SM3\0", 4)), 0);
        ScenePtr cached(ReadSM3Cache("Models/S/s.M3D"));
        ASSERT_NE(cached, nullptr);
        EXPECT_EQ(cached->fromCache, 1);
        EXPECT_STREQ(cached->GetName(), "Models/S/s.M3D");
        EXPECT_EQ(cached->CountNodes(), text->CountNodes());
        // (triangle meshes travel in the cache once the model manager has
        // made them device meshes; the scene chunk keeps no raw mesh)
        EXPECT_EQ(cached->materialCount, text->materialCount);
        ASSERT_EQ(WriteSM3Cache("Models/S/s.M3D", cached.get()), 0);
        EXPECT_EQ(FileBytes("Models/S/s.SM3"), first);
        EXPECT_FALSE(fs::exists("Models/S/s.SM3.tmp"));
    }
}

TEST_F(M3DCacheTest, AnimationLoadsWriteAndUseTheirCache) {
    ScenePtr text = LoadAnimation();
    ASSERT_TRUE(fs::exists("Models/Prop/walk.CM3"));
    std::string dump = DumpScene(text.get());
    // the cache is taken while it is current (same time and size): the text
    // file is no longer read
    auto time = fs::last_write_time("Models/Prop/walk.M3D");
    WriteDataFile("Models/Prop/walk.M3D", std::string(fs::file_size("Models/Prop/walk.M3D"), '#'));
    fs::last_write_time("Models/Prop/walk.M3D", time);
    ScenePtr cached = LoadAnimation();
    ASSERT_NE(cached->animation, nullptr);
    EXPECT_EQ(DumpScene(cached.get()), dump);
    // models find their animations by this name, so both loads must agree
    ASSERT_NE(text->animation, nullptr);
    EXPECT_STREQ(text->animation->GetName(), "walk");
    EXPECT_STREQ(cached->animation->GetName(), text->animation->GetName());
}

TEST_F(M3DCacheTest, StalenessRules) {
    struct Case {
        const char* what;
        void (*change)();
        bool used;
    } cases[] = {
        {"untouched", [] {}, true},
        {"animation 2 s newer", [] { ShiftTime("Models/Prop/walk.M3D", 2); }, true},
        {"animation 10 s newer", [] { ShiftTime("Models/Prop/walk.M3D", 10); }, false},
        {"model 10 s older", [] { ShiftTime("Models/Prop/prop.M3D", -10); }, false},
        {"model ini added", [] { WriteDataFile("Models/Prop/prop.INI", "[Model]\n"); }, false},
        {"time checks off",
         [] {
             GetM3DVars().CM3_CheckTime = 0;
             ShiftTime("Models/Prop/walk.M3D", 100);
         },
         true},
    };
    for (const Case& c : cases) {
        fs::remove("Models/Prop/prop.INI");
        ScenePtr text = LoadAnimation(); // writes a current cache
        c.change();
        ScenePtr cached = ReadCM3();
        EXPECT_EQ(cached != nullptr, c.used) << c.what;
        GetM3DVars().CM3_CheckTime = 1;
    }
    // a wrong version word is stale even without time checks
    ScenePtr text = LoadAnimation();
    std::string bytes = FileBytes("Models/Prop/walk.CM3");
    bytes[8] ^= 1;
    WriteDataFile("Models/Prop/walk.CM3", bytes);
    GetM3DVars().CM3_CheckTime = 0;
    EXPECT_EQ(ReadCM3(), nullptr);
}

TEST_F(M3DCacheTest, UseScenesSettings) {
    GetM3DVars().CM3_UseScenes = 2; // written on every load, never read
    ScenePtr first = LoadAnimation();
    fs::remove("Models/Prop/walk.CM3");
    ScenePtr second = LoadAnimation();
    EXPECT_TRUE(fs::exists("Models/Prop/walk.CM3"));
    GetM3DVars().CM3_UseScenes = 0;
    fs::remove("Models/Prop/walk.CM3");
    ScenePtr third = LoadAnimation();
    EXPECT_FALSE(fs::exists("Models/Prop/walk.CM3"));

    GetM3DVars().SM3_UseScenes = 0;
    EXPECT_EQ(WriteSM3Cache("Models/Prop/prop.M3D", model.get()), 1);
    EXPECT_FALSE(fs::exists("Models/Prop/prop.SM3"));
    GetM3DVars().SM3_UseScenes = 2;
    EXPECT_EQ(WriteSM3Cache("Models/Prop/prop.M3D", model.get()), 0);
    EXPECT_EQ(ScenePtr(ReadSM3Cache("Models/Prop/prop.M3D")), nullptr);
    GetM3DVars().SM3_UseScenes = 1;
    EXPECT_NE(ScenePtr(ReadSM3Cache("Models/Prop/prop.M3D")), nullptr);
}

TEST_F(M3DCacheTest, StaleCacheWithoutItsSourceIsUsed) {
    ScenePtr text = LoadAnimation();
    ShiftTime("Models/Prop/prop.M3D", 60);
    fs::remove("Models/Prop/walk.M3D");
    ScenePtr cached = ReadCM3();
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(log.Count("WARN: Could not rebuild: Models/Prop/walk.CM3\n"), 1);
}

TEST_F(M3DCacheTest, DamagedCachesAreRejected) {
    ScenePtr text = LoadAnimation();
    ASSERT_EQ(WriteSM3Cache("Models/Prop/prop.M3D", model.get()), 0);
    std::string bytes = FileBytes("Models/Prop/prop.SM3");
    for (size_t cut : {size_t(6), size_t(14), bytes.size() / 2, bytes.size() - 3}) {
        WriteDataFile("Models/Prop/prop.SM3", bytes.substr(0, cut));
        log.lines.clear();
        EXPECT_EQ(ScenePtr(ReadSM3Cache("Models/Prop/prop.M3D")), nullptr) << cut;
        EXPECT_EQ(log.Count("WARNING : cache 'Models/Prop/prop.SM3'"), 1) << cut;
    }
}

// "b.tc" (a cloth's texture coordinates) and "b.M3D" share the cache name
// "b.SM3": a file that is no scene fails to load and leaves no cache, and a
// cache stands only for the very file it was compiled from.
TEST_F(M3DCacheTest, ACacheStandsOnlyForTheFileItWasCompiledFrom) {
    WriteDataFile("Models/B/b.M3D", m3dw::Write(m3dw::SampleModel(), kCacheBinary));
    WriteDataFile("Models/B/b.tc", std::string(64, '\x3f'));
    log.lines.clear();
    EXPECT_EQ(LoadM3D("Models/B/b.tc"), nullptr);
    EXPECT_EQ(log.Count("ERROR : 'Models/B/b.tc' is not a scene file"), 1);
    EXPECT_FALSE(fs::exists("Models/B/b.SM3"));

    ScenePtr text = LoadM3D("Models/B/b.M3D");
    ASSERT_NE(text, nullptr);
    // a cache written for the other file, as an older build did
    ASSERT_EQ(WriteSM3Cache("Models/B/b.tc", text.get()), 0);
    fs::last_write_time("Models/B/b.tc", fs::last_write_time("Models/B/b.M3D"));
    log.lines.clear();
    EXPECT_EQ(ScenePtr(ReadSM3Cache("Models/B/b.M3D")), nullptr);
    EXPECT_EQ(log.Count("was compiled from 'b.tc', not from 'b.M3D'"), 1);
    // also when the scene itself is gone: another file's cache never stands in
    const std::string scene = FileBytes("Models/B/b.M3D");
    fs::remove("Models/B/b.M3D");
    EXPECT_EQ(ScenePtr(ReadSM3Cache("Models/B/b.M3D")), nullptr);
    WriteDataFile("Models/B/b.M3D", scene);

    ASSERT_EQ(WriteSM3Cache("Models/B/b.M3D", text.get()), 0);
    EXPECT_NE(ScenePtr(ReadSM3Cache("Models/B/b.M3D")), nullptr);
    EXPECT_EQ(ScenePtr(ReadSM3Cache("Models/B/b.tc")), nullptr);
    // the same time but another size is another file
    auto time = fs::last_write_time("Models/B/b.M3D");
    WriteDataFile("Models/B/b.M3D", scene + " ");
    fs::last_write_time("Models/B/b.M3D", time);
    EXPECT_EQ(ScenePtr(ReadSM3Cache("Models/B/b.M3D")), nullptr);
    WriteDataFile("Models/B/b.M3D", scene);
    fs::last_write_time("Models/B/b.M3D", time);

    // a cache from before the source record is rebuilt while its source is there
    ASSERT_EQ(WriteSM3Cache("Models/B/b.M3D", text.get()), 0);
    const std::string bytes = FileBytes("Models/B/b.SM3");
    const size_t record = 4 + 4 + std::string("b.M3D").size() + 1 + 4 + 4;
    ASSERT_GT(bytes.size(), record);
    WriteDataFile("Models/B/b.SM3", bytes.substr(0, bytes.size() - record));
    EXPECT_EQ(ScenePtr(ReadSM3Cache("Models/B/b.M3D")), nullptr);
    fs::remove("Models/B/b.M3D");
    EXPECT_NE(ScenePtr(ReadSM3Cache("Models/B/b.M3D")), nullptr);
}

TEST_F(M3DCacheTest, FailedWriteKeepsTheOldCache) {
    ScenePtr text = LoadAnimation();
    ASSERT_EQ(WriteSM3Cache("Models/Prop/prop.M3D", model.get()), 0);
    std::string before = FileBytes("Models/Prop/prop.SM3");
    fs::create_directories("Models/Prop/prop.SM3.tmp"); // the temporary file cannot be made
    reports.reports.clear();
    EXPECT_EQ(WriteSM3Cache("Models/Prop/prop.M3D", text.get()), -1);
    EXPECT_EQ(reports.Count("\n'Models/Prop/prop.SM3'"), 1);
    EXPECT_EQ(reports.reports.back().first, 0);
    EXPECT_EQ(FileBytes("Models/Prop/prop.SM3"), before);
}

TEST_F(M3DCacheTest, TexCoordFile) {
    m3dw::Scene scene;
    m3dw::Object flat;
    flat.name = "Flat";
    flat.kind = "Geometria";
    flat.mesh.vertices = {{0, 0, 0}, {4, 5, 0}, {2, 10, 0}}; // file z 0: engine y 0 everywhere
    flat.mesh.faces = {{0, 1, 2, 0}};
    scene.objects = {flat};
    WriteDataFile("Models/T/t.M3D", m3dw::Write(scene, kCacheBinary));
    ScenePtr s = LoadM3D("Models/T/t.M3D");
    ASSERT_EQ(WriteTexCoordFile("Models/T/t.M3D", s.get()), 0);
    std::string bytes = FileBytes("Models/T/t.TC");
    ASSERT_EQ(bytes.size(), 3u * 8u);
    float uv[6];
    std::memcpy(uv, bytes.data(), sizeof(uv));
    EXPECT_FLOAT_EQ(uv[2], 1.0f); // u of the vertex at the largest x
    for (float v : {uv[1], uv[3], uv[5]})
        EXPECT_EQ(v, 0.0f); // a flat y range gives 0, not a division by zero
}

} // namespace
