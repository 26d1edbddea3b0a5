// Point tracks: compression, sampling, the "EVA" chunk and damaged counts;
// float images; the "INI" chunk form of ini files.
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Engine3d/Util/ImageFloat.h"
#include "Engine3d/Util/PointTrack.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "LooseDataFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// Compression stores each position as its offset from the first, one signed byte per axis, with a
// single scale for the whole track.
TEST(PointTrack, CompressesToBytesAndScale) {
    PointTrack still;
    // A deviation of 0.00005 is small enough to count as standing still, so the track drops its
    // data.
    V3D same[3] = {V3D(1, 2, 3), V3D(1.00005f, 2, 3), V3D(1, 2, 3)};
    still.SetPositions(same, 3);
    still.Compress();
    EXPECT_FALSE(still.HasData());
    EXPECT_EQ(still.count, 0u);

    PointTrack t;
    V3D pts[3] = {V3D(0, 0, 0), V3D(2, 0, 0), V3D(-4, 1, 0)};
    t.SetPositions(pts, 3);
    V3D p;
    // Halfway between points 1 and 2: x = (2 - 4) / 2 and y = (0 + 1) / 2.
    t.Sample(1, 0.5f, &p);
    EXPECT_FLOAT_EQ(p.x, -1.0f);
    EXPECT_FLOAT_EQ(p.y, 0.5f);
    t.Compress();
    ASSERT_TRUE(t.offsets);
    EXPECT_EQ(t.positions, nullptr);
    // The largest offset, 4, maps to 127. Fractions are cut off, not rounded: 2 becomes 63 from
    // 63.5, and 1 becomes 31 from 31.75.
    EXPECT_NEAR(t.scale, 4.0f / 127.0f, 1e-6f);
    EXPECT_EQ(std::vector<int>(t.offsets, t.offsets + 9), (std::vector<int>{0, 0, 0, 63, 0, 0, -127, 31, 0}));
    V3D q(10, 10, 10);     // the first position, kept by the owner
    // A compressed track adds to the caller's value instead of replacing it: 10 - 127 * 4 / 127 =
    // 6.
    t.Sample(2, 0.7f, &q); // the last index alone
    EXPECT_NEAR(q.x, 10 - 4.0f, 1e-4f);
    EXPECT_NEAR(q.y, 10 + 31 * 4.0f / 127.0f, 1e-4f);
    V3D r(0, 0, 0);
    t.Sample(3, 0.5f, &r); // outside: nothing
    EXPECT_EQ(r.x, 0.0f);
    // Both indexes name the same point, so the fraction 0.9 has no effect.
    t.AddBlend(1, 1, 0.9f, &r);
    EXPECT_NEAR(r.x, 63 * 4.0f / 127.0f, 1e-5f);
    V3D s(0, 0, 0);
    t.AddBlend(1, 2, 0.5f, &s);
    // Half of the way from 63 to -127 is 63 - 95 = -32 steps.
    EXPECT_NEAR(s.x, (63 - 95) * 4.0f / 127.0f, 1e-5f);
    // The bytes of all axes share one scale; it becomes 4 * 2 / 127, from the first factor alone.
    t.Scale(2, 5, 5);
    EXPECT_NEAR(t.scale, 8.0f / 127.0f, 1e-6f);
}

TEST(PointTrack, EvaChunkRoundTripAndDamage) {
    // Must come before the streams: the relative file names below land in this folder, and it is
    // destroyed after them.
    LooseDataFolder dir;
    PointTrackSet set;
    ASSERT_TRUE(set.Create(3));
    V3D moving[2] = {V3D(0, 0, 0), V3D(0, 0, 5)};
    V3D still[2] = {V3D(1, 1, 1), V3D(1, 1, 1)};
    set.tracks[0].SetPositions(moving, 2);
    set.tracks[2].SetPositions(still, 2);
    // Measured before compression, so both filled tracks count two positions of 12 bytes each.
    EXPECT_EQ(set.SerializedSize(), 8u + 3 * 16 + 2 * 24);
    {
        cChunkStream out;
        ASSERT_EQ(out.Open("tracks.bin", "wb"), 0);
        EXPECT_EQ(WritePointTracks(&out, 0, &set), 0); // nothing written
        EXPECT_EQ(WritePointTracks(&out, 1, &set), 0);
        out.Close();
    }
    // Writing compressed the set itself: the still track lost its data and one track is left.
    EXPECT_EQ(set.CountWithData(), 1u);
    PointTrackSet back;
    {
        cChunkStream in;
        ASSERT_EQ(in.Open("tracks.bin", "rb"), 0);
        EXPECT_EQ(ReadPointTracks(&in, &back), 0);
    }
    ASSERT_EQ(back.count, 3u);
    EXPECT_EQ(back.CountWithData(), 1u);
    EXPECT_EQ(back.tracks[0].count, 2u);
    EXPECT_FLOAT_EQ(back.tracks[0].scale, set.tracks[0].scale);
    // Byte 5 is the z of the second point, 5, the largest offset in the track.
    EXPECT_EQ(back.tracks[0].offsets[5], 127);

    // a set of still tracks becomes empty and is written as the count 0
    PointTrackSet empty;
    empty.Create(2);
    empty.tracks[1].SetPositions(still, 2);
    empty.Compress();
    EXPECT_EQ(empty.count, 0u);

    // damaged counts fail with the stream's status, without a huge allocation
    auto writeRaw = [](const std::vector<int32_t>& words) {
        FILE* f = fopen("bad.bin", "wb");
        fwrite("EVA\0\0\0\0\0", 1, 8, f);
        fwrite(words.data(), 4, words.size(), f);
        fclose(f);
    };
    // After the leading 1, the rows give a negative track count, a huge one, a huge value inside a
    // track's record, and two tracks whose data ends early.
    for (const std::vector<int32_t>& words :
         {std::vector<int32_t>{1, -1}, std::vector<int32_t>{1, 0x7FFFFFFF}, std::vector<int32_t>{1, 1, 1, 0x40000000},
          std::vector<int32_t>{1, 2, 1, 4}}) {
        writeRaw(words);
        cChunkStream in;
        ASSERT_EQ(in.Open("bad.bin", "rb"), 0);
        PointTrackSet bad;
        EXPECT_EQ(ReadPointTracks(&in, &bad), -1);
        EXPECT_EQ(bad.count, 0u);
    }
}

TEST(IniFile, ChunkFormRoundTripAndDamage) {
    LooseDataFolder dir;
    CIniFile ini;
    ini.InsertLine("[Sec]", -1);
    ini.InsertLine("key = value ; kept", -1);
    ini.InsertLine(std::string(256, 'x').c_str(), -1);
    {
        cChunkStream out;
        ASSERT_EQ(out.Open("ini.bin", "wb"), 0);
        // A null ini is written too, so that the reader, calling in the same order, gets a null
        // pointer back for it.
        EXPECT_EQ(WriteOptionalIni(&out, nullptr), 0);
        EXPECT_EQ(WriteOptionalIni(&out, &ini), 0);
        out.Close();
    }
    cChunkStream in;
    ASSERT_EQ(in.Open("ini.bin", "rb"), 0);
    CIniFile* none = nullptr;
    EXPECT_EQ(ReadOptionalIni(&in, &none), 0);
    EXPECT_EQ(none, nullptr);
    CIniFile* got = nullptr;
    EXPECT_EQ(ReadOptionalIni(&in, &got), 0);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->GetEntryCount(), 3);
    // Entries are numbered from 1, and the text after the semicolon survives.
    EXPECT_STREQ(got->GetEntryText(2), "key = value ; kept");
    EXPECT_EQ(strlen(got->GetEntryText(3)), 256u);
    // The reader allocated this object and the caller owns it.
    delete got;

    FILE* f = fopen("bad.bin", "wb");
    // These words claim far more lines than a file of 24 bytes can hold; the read must fail and
    // leave no entries.
    const int32_t words[] = {1, 1000000, 5000, 0};
    fwrite("INI\0\0\0\0\0", 1, 8, f);
    fwrite(words, 4, 4, f);
    fclose(f);
    cChunkStream bad;
    ASSERT_EQ(bad.Open("bad.bin", "rb"), 0);
    CIniFile damaged;
    EXPECT_EQ(damaged.ReadChunk(&bad), -1);
    EXPECT_EQ(damaged.GetEntryCount(), 0);

    // loading through the data files (loose mode here)
    f = fopen("data.ini", "wb");
    fputs("[a]\nb = 2\n", f);
    fclose(f);
    CIniFile fromData("data.ini", nullptr);
    EXPECT_EQ(fromData.GetInt("a", "b", 0), 2);
    CIniFile missing("nothing.ini", nullptr);
    EXPECT_EQ(missing.GetEntryCount(), 0);
}

TEST(ImageFloat, CopyBlendAndTones) {
    CImageFloat a, b;
    ASSERT_TRUE(a.Resize(2, 2));
    a.Fill(1, 2, 3, 4);
    b.CopyFrom(a, 15);
    EXPECT_EQ(b.GetWidth(), 2);
    EXPECT_EQ(b.GetPixel(1, 1)[3], 4.0f);
    CImageFloat c;
    c.Resize(3, 3);
    c.Fill(0, 0, 0, 0);
    c.CopyFrom(a, 15); // other size: unchanged
    EXPECT_EQ(c.GetPixel(0, 0)[0], 0.0f);
    // The 5 by 5 rectangle is clipped to the one pixel that lies in both images. The weight 128 /
    // 256 mixes 0 and 2 to 1.
    c.BlendRect(2, 2, a, 0, 0, 5, 5, 128, 256);
    EXPECT_FLOAT_EQ(c.GetPixel(2, 2)[1], 1.0f);
    EXPECT_FLOAT_EQ(c.GetPixel(1, 1)[1], 0.0f);
    a.Fill(-1, 0.25f, 1, 4);
    // Gamma 2 takes the square root, 0.25 to 0.5, and a negative value becomes 0 instead of NaN.
    a.Gamma(2.0f, 1.0f);
    EXPECT_FLOAT_EQ(a.GetPixel(0, 0)[0], 0.0f);
    EXPECT_FLOAT_EQ(a.GetPixel(0, 0)[1], 0.5f);
    a.Multiply(2.0f);
    EXPECT_FLOAT_EQ(a.GetPixel(0, 0)[1], 1.0f);
    a.Expose(1.0f, 1.0f);
    // Exposure maps the value 1 to 1 - exp(-1), which keeps bright values below 1.
    EXPECT_NEAR(a.GetPixel(0, 0)[1], 1.0f - std::exp(-1.0f), 1e-6f);
    EXPECT_FALSE(a.Resize(0, 5));
}
