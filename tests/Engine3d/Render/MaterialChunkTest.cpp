/*
 * Checks the MAT chunk that stores a CMaterial, byte for byte in both directions. The fixture
 * fills a sample, and Expected spells out the same chunk by hand with Golden, independently of the
 * writer. One test compares the two and reads the bytes back; the others cut or damage them and
 * look at what a failed read leaves behind. A change to the chunk layout must be made in Expected
 * and in the damage offsets as well.
 */
#include "MaterialTestKit.h"

#include "FileSys/FilePak/ChunkStream.h"

#include <cstring>

namespace {

// Little-endian words and texts as the chunk stores them.
struct Golden {
    std::string bytes;
    Golden& U32(uint32_t v) {
        // Shifting puts the lowest byte first whatever the host's byte order: 0x10020 becomes 20
        // 00 01 00.
        for (int i = 0; i < 4; ++i)
            bytes += char((v >> (8 * i)) & 0xFF);
        return *this;
    }
    Golden& F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    Golden& Raw(std::initializer_list<int> b) {
        for (int x : b)
            bytes += char(x);
        return *this;
    }
    // The length word counts the terminator, so "Crate" is stored as 6 and six bytes. A null text
    // is a bare 0, which keeps it apart from an empty one with length 1.
    Golden& Text(const char* t) {
        if (!t)
            return U32(0);
        U32(uint32_t(std::strlen(t) + 1));
        bytes.append(t, std::strlen(t) + 1);
        return *this;
    }
};

struct MaterialChunkTest : MaterialTest {
    CMaterial sample;
    void SetUp() override {
        MaterialTest::SetUp();
        sample.SetName("Crate");
        uint8_t specular[4] = {10, 20, 30, 40};
        std::memcpy(sample.specular, specular, 4);
        sample.glossiness = 0.5f;
        sample.specularLevel = 2;
        sample.materialClass = 2;
        sample.flags = 0x10020;
        sample.reserved16 = 0x1234;
        sample.qualityClass = 1;
        sample.depthFunc = 7;
        sample.reserved32 = -1;
        sample.SetShaderType("Standard");
        sample.presetName = "$Wood";
        sample.shaderTextures[1].name = "crate/wood.tga";
        sample.shaderTextures[1].effectKind = 2;
        sample.shaderTextures[1].angle = 1.5f;
        CMapaMat* d = sample.SetTexture(MAT_SLOT_DIFFUSE, "crate/d.tga");
        d->filter = 0;
        d->scaleU = 2;
        d->amount = 0.25f;
        d->extra[1] = 3;
        sample.SetTexture(MAT_SLOT_HEIGHT, "crate/h.tga");
    }
    std::string Expected() {
        Golden g;
        g.Raw({'M', 'A', 'T', 0}).U32(0).U32(8).Text("Crate").U32(28);
        // Four colours of four bytes each; the fixture sets the third, the specular one, and the
        // others show the defaults.
        g.Raw({255, 255, 255, 0, 255, 255, 255, 0, 10, 20, 30, 40, 0, 0, 0, 0});
        g.F32(0.5f).F32(2).U32(2).U32(4).U32(5).U32(0x10020);
        g.Raw({0x34, 0x12, 1, 1}).U32(7).U32(0xFFFFFFFF).Text("Standard").Text("$Wood");
        // A count of 3 leads the shader textures, and each entry begins with a presence word: 0
        // for the first, 1 for the named second one and 0 for the third.
        g.U32(3).U32(0).U32(1).U32(2).Text("crate/wood.tga").Raw({3, 0, 2}).F32(0).F32(0).F32(1).F32(1).F32(1.5f);
        g.U32(0);
        // Seven map slots follow, again with presence words: diffuse, five absent ones and height.
        // The word 3 before the name is the map version that the damage test overwrites.
        g.U32(7).U32(1).U32(3).Text("crate/d.tga").Raw({0, 0, 0, 0, 3, 0, 0});
        g.F32(0).F32(0).F32(2).F32(1).F32(0.25f).F32(0).F32(3).F32(0);
        for (int i = 0; i < 5; ++i)
            g.U32(0);
        g.U32(1).U32(3).Text("crate/h.tga").Raw({1, 0, 0, 0, 3, 0, 0});
        g.F32(0).F32(0).F32(1).F32(1).F32(1).F32(0).F32(0).F32(0);
        return g.bytes;
    }
    // Returns -2 when the file cannot be opened, so that this is not mistaken for the -1 of a
    // failed Read.
    int ReadFile(const std::string& path, CMaterial* m) {
        cChunkStream s;
        if (s.Open(path.c_str(), "rb") != 0)
            return -2;
        int r = m->Read(&s);
        s.Close();
        return r;
    }
};

TEST_F(MaterialChunkTest, WritesTheGoldenBytesAndReadsThemBack) {
    cChunkStream out;
    ASSERT_EQ(out.Open("crate.mat", "wb"), 0);
    EXPECT_EQ(sample.Write(&out), 0);
    out.Close();
    std::string expected = Expected();
    EXPECT_EQ(ReadText("crate.mat"), expected);

    CMaterial back;
    back.keep = 1;
    ASSERT_EQ(ReadFile("crate.mat", &back), 0);
    // A successful read sets poolKey to 0 and leaves keep alone. Both are then set to the sample's
    // values so that Equals judges the stored fields.
    EXPECT_EQ(back.poolKey, 0);
    EXPECT_EQ(back.keep, 1);
    back.poolKey = sample.poolKey;
    back.keep = 0;
    EXPECT_TRUE(back.Equals(sample));
    EXPECT_STREQ(back.GetName(), "Crate");
    EXPECT_EQ(back.shaderType, 2);
    EXPECT_EQ(back.maps[MAT_SLOT_DIFFUSE]->amount, 0.25f);
}

TEST_F(MaterialChunkTest, EveryTruncationFailsAndLeavesTheDefaults) {
    std::string bytes = Expected();
    // The loop covers each proper prefix, from the empty file to one byte short. A poolKey still
    // at 1 shows that the failed read did not get as far as the 0 a successful one leaves.
    for (size_t n = 0; n < bytes.size(); ++n) {
        WriteText("cut.mat", bytes.substr(0, n));
        CMaterial m;
        log.clear();
        EXPECT_EQ(ReadFile("cut.mat", &m), -1) << n;
        EXPECT_EQ(m.GetName(), nullptr) << n;
        EXPECT_EQ(m.maps[MAT_SLOT_DIFFUSE], nullptr) << n;
        EXPECT_EQ(m.poolKey, 1) << n;
    }
}

TEST_F(MaterialChunkTest, DamagedChunksFailWithALogLine) {
    std::string good = Expected();
    std::string longName = Golden().Raw({'M', 'A', 'T', 0}).U32(0).U32(8).bytes;
    // The prefix is 12 bytes long, and the 10 added to it skip the old length word and "Crate"
    // with its terminator, so the rest of the good chunk follows the long name.
    longName += Golden().U32(300).bytes + std::string(300, 'a') + good.substr(longName.size() + 10);
    std::string counts = good;
    // The explicit length 9 is needed because the pattern contains zero bytes, at which a plain C
    // string would end.
    size_t at = counts.find(std::string("\x03\x00\x00\x00\x00\x00\x00\x00\x01", 9));
    ASSERT_NE(at, std::string::npos);
    counts[at] = 4;
    std::string mapVersion = good;
    // Eight bytes back from the name lie its length word and, before that, the map version.
    size_t map = mapVersion.find("crate/d.tga") - 8;
    mapVersion[map] = 9;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {{"text of more than 255", longName}, {"count other than 3", counts}, {"map version", mapVersion}};
    for (const Case& c : cases) {
        WriteText("bad.mat", c.bytes);
        CMaterial m;
        log.clear();
        EXPECT_EQ(ReadFile("bad.mat", &m), -1) << c.what;
        EXPECT_TRUE(Logged("ERROR : MAT chunk")) << c.what;
        EXPECT_EQ(m.GetName(), nullptr);
    }

    std::string unknownType = good;
    size_t type = unknownType.find("Standard");
    // The replacement has the same 8 letters, so the stored length stays right and just the name
    // is unknown. That is no read error: the result is 0 with a warning and shader type 0.
    unknownType.replace(type, 8, "Standerd");
    WriteText("type.mat", unknownType);
    CMaterial m;
    EXPECT_EQ(ReadFile("type.mat", &m), 0);
    EXPECT_TRUE(Logged("WARN: Invalid shader type: Standerd"));
    EXPECT_EQ(m.shaderType, 0);
}

} // namespace
