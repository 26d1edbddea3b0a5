// RGBA images: files written by ImageMagick at several depths and with
// run-length packets, our own writers' exact bytes, damaged headers, and the
// pixel operations.
#include "Engine3d/Util/ImageRGBA.h"
#include "LooseDataFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The ImageMagick converter, or empty when only a stand-in is installed.
std::string Convert() {
    for (const char* c : {"/usr/bin/convert", "convert"}) {
        // The exit status of the pipeline is that of grep, so a program that merely bears the name
        // does not pass.
        std::string cmd = std::string(c) + " -version 2>/dev/null | grep -q ImageMagick";
        if (system(cmd.c_str()) == 0)
            return c;
    }
    return "";
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::vector<uint8_t> out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return out;
    // An int, because EOF has to stay distinct from the byte 0xFF.
    int c;
    while ((c = fgetc(f)) != EOF)
        out.push_back((uint8_t)c);
    fclose(f);
    return out;
}

// A failed assertion in here leaves only this helper; the calling test carries on.
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// R, G, B, A of a test picture with runs of equal pixels and many colours.
void Pattern(int x, int y, uint8_t* p) {
    // Even rows start with six equal pixels, which gives run-length writers something to pack.
    if (x < 6 && y % 2 == 0) {
        p[0] = 10, p[1] = 200, p[2] = 30, p[3] = 128;
        return;
    }
    // For the 16 by 8 picture the values stay within a byte: at most 240, 224 and 176, and alpha
    // goes down to 135.
    p[0] = (uint8_t)(x * 16), p[1] = (uint8_t)(y * 32), p[2] = (uint8_t)((x + y) * 8), p[3] = (uint8_t)(255 - x * 8);
}

// Files are written under the folder's path and then loaded by bare name, so the folder object
// must live as long as the loads.
typedef LooseDataFolder TempDir;

} // namespace

TEST(ImageRGBA, ReadsWhatImageMagickWrites) {
    std::string convert = Convert();
    if (convert.empty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    TempDir dir;
    const int w = 16, h = 8;
    std::vector<uint8_t> raw((size_t)w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Pattern(x, y, &raw[((size_t)y * w + x) * 4]);
    WriteAll(dir.path + "/src.rgba", raw);
    struct Case {
        const char* file;
        const char* options;
        bool alpha;
        bool flipped; // ImageMagick keeps its row order and marks the file bottom-up
    } cases[] = {
        {"t24.bmp", "-type TrueColor BMP3:", false, false},
        {"t32.bmp", "-type TrueColorAlpha -define bmp3:alpha=true BMP3:", true, false},
        {"p8.bmp", "-type Palette -compress None BMP3:", false, false},
        {"raw24.tga", "-orient TopLeft -type TrueColor -compress None ", false, false},
        {"rle24.tga", "-orient TopLeft -type TrueColor -compress RLE ", false, false},
        {"rle32.tga", "-orient TopLeft -type TrueColorAlpha -compress RLE ", true, false},
        {"rleb24.tga", "-type TrueColor -compress RLE ", false, true},
        {"RAW32.TGA", "-type TrueColorAlpha -compress None ", true, true},
    };
    for (const Case& c : cases) {
        std::string out = dir.path + "/" + c.file;
        // Raw RGBA has no header, so the size and depth must be given on the command line before
        // the input name.
        std::string cmd = convert + " -size 16x8 -depth 8 rgba:" + dir.path + "/src.rgba " + c.options + out;
        ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
        std::vector<uint8_t> bytes = ReadAll(out);
        // Byte 28 of a BMP is the low byte of its bits per pixel. The check makes sure that the
        // palette reader is really what this case exercises.
        if (std::string(c.file) == "p8.bmp") {
            ASSERT_EQ(bytes[28], 8) << "palette file is not 8-bit";
        }
        if (std::string(c.file).find("rle") == 0) {
            // In a TGA header, bit 0x20 of byte 17 marks rows stored from the top, and type 10 in
            // byte 2 is run-length true colour. Both are checked so that a converter which ignored
            // an option cannot make the case pass for the wrong reason.
            ASSERT_EQ(bytes[17] & 0x20, c.flipped ? 0 : 0x20);
            ASSERT_EQ(bytes[2], 10);
        }
        CImageRGBA image;
        ASSERT_EQ(image.Load(c.file, 0), 0) << c.file;
        ASSERT_EQ(image.GetWidth(), w);
        ASSERT_EQ(image.GetHeight(), h);
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // In the flipped cases row 0 of the image is compared with source row 7, row 1
                // with row 6, and so on.
                const uint8_t* want = &raw[((size_t)(c.flipped ? h - 1 - y : y) * w + x) * 4];
                uint32_t got = image.GetPixel(x, y);
                // A pixel keeps red in the lowest byte and alpha in the highest: 10, 200, 30, 128
                // becomes 0x801EC80A. Files without alpha load with alpha 0.
                uint32_t expect = want[0] | want[1] << 8 | want[2] << 16 | (c.alpha ? (uint32_t)want[3] << 24 : 0u);
                if (std::string(c.file) == "p8.bmp")
                    got &= 0x00FFFFFF; // palette alpha is the reserved byte
                // All mismatches are counted, but only the first two are printed, so a wholly
                // wrong picture does not flood the log.
                wrong += got != expect;
                if (got != expect && wrong < 3)
                    ADD_FAILURE() << c.file << " pixel " << x << "," << y << " " << std::hex << got << " != " << expect;
            }
        }
        EXPECT_EQ(wrong, 0) << c.file;
    }
    // and ImageMagick reads back what we write
    CImageRGBA image;
    ASSERT_EQ(image.Load("t32.bmp", 0), 0);
    for (const char* name : {"/ours.bmp", "/ours.tga"}) {
        std::string path = dir.path + name;
        // The + 1 skips the slash, as Save() takes the name relative to the data folder. The flag
        // asks for alpha in the TGA; the BMP is written without it, so the converter reports 255
        // there.
        ASSERT_EQ(image.Save(name + 1, IMAGE_SAVE_TGA_ALPHA), 0);
        std::string back = dir.path + "/back.rgba";
        ASSERT_EQ(system((convert + " " + path + " -depth 8 rgba:" + back).c_str()), 0);
        std::vector<uint8_t> got = ReadAll(back);
        ASSERT_EQ(got.size(), raw.size());
        bool tga = std::string(name) == "/ours.tga";
        for (size_t i = 0; i < raw.size(); ++i)
            ASSERT_EQ(got[i], (i % 4 == 3 && !tga) ? 255 : raw[i]) << name << " byte " << i;
    }
}

TEST(ImageRGBA, WrittenBytes) {
    CImageRGBA image;
    ASSERT_TRUE(image.Resize(3, 1));
    image.Fill(0x11223344u);
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(image.SaveToMemory(&bmp, IMAGE_FILE_BMP, 0));
    // Three pixels of 3 bytes are 9, padded to 12 because BMP rows end on a multiple of four; with
    // the 54 header bytes that makes 66.
    ASSERT_EQ(bmp.size(), 66u);
    EXPECT_EQ(bmp[2], 66);
    EXPECT_EQ(bmp[10], 54);
    EXPECT_EQ(bmp[28], 24);
    EXPECT_EQ(bmp[54], 0x22); // blue, green, red
    EXPECT_EQ(bmp[56], 0x44);

    // Writes one row as a TGA and returns the bytes after the 18-byte header, so that only the
    // packets are compared.
    auto tgaPackets = [](const std::vector<uint32_t>& row) {
        CImageRGBA img;
        img.Resize((int)row.size(), 1);
        for (size_t i = 0; i < row.size(); ++i)
            img.SetPixel((int)i, 0, row[i]);
        std::vector<uint8_t> out;
        img.SaveToMemory(&out, IMAGE_FILE_TGA, 0);
        return std::vector<uint8_t>(out.begin() + 18, out.end());
    };
    const uint32_t A = 0x000000FF, B = 0x0000FF00, C = 0x00FF0000;
    // The high bit marks a run and the low seven bits hold the count less one: 0x84 is a run of
    // five, followed by one pixel as blue, green, red.
    EXPECT_EQ(tgaPackets({A, A, A, A, A}), (std::vector<uint8_t>{0x84, 0, 0, 0xFF}));
    // The leading pair is not made a run here: 0x03 announces four literal pixels, 1 + 4 * 3 = 13
    // bytes in all.
    EXPECT_EQ(tgaPackets({A, A, B, C}), (std::vector<uint8_t>{0x03, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0}));
    // Here the first pair is a run (0x81), while the closing pair is written as two literal pixels
    // (0x01).
    EXPECT_EQ(tgaPackets({A, A, B, B}), (std::vector<uint8_t>{0x81, 0, 0, 0xFF, 0x01, 0, 0xFF, 0, 0, 0xFF, 0}));
    EXPECT_EQ(tgaPackets({A | 0x01000000, A, A}), (std::vector<uint8_t>{0x82, 0, 0, 0xFF})); // alpha not compared

    // every writer's output reads back (TGA 32 and TEX keep alpha)
    CImageRGBA src;
    // A TGA packet holds at most 128 pixels, so the 200 equal pixels at the start of each row
    // force the writer to split a run.
    src.Resize(300, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 300; ++x)
            src.SetPixel(x, y, x < 200 ? 0xFF00FF00u : (uint32_t)(x * 7 + y) | 0x80000000u);
    for (int kind : {IMAGE_FILE_TGA, IMAGE_FILE_TEX, IMAGE_FILE_BMP}) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(src.SaveToMemory(&bytes, kind, IMAGE_SAVE_TGA_ALPHA));
        CImageRGBA back;
        ASSERT_EQ(back.LoadFromMemory(bytes.data(), bytes.size(), kind, 0), 0);
        uint32_t mask = kind == IMAGE_FILE_BMP ? 0x00FFFFFFu : 0xFFFFFFFFu;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 300; ++x)
                ASSERT_EQ(back.GetPixel(x, y), src.GetPixel(x, y) & mask) << kind << " " << x;
    }
    // The extension is matched without regard to case, and an unknown one counts as BMP.
    EXPECT_EQ(CImageRGBA::KindFromName("a.TGA"), IMAGE_FILE_TGA);
    EXPECT_EQ(CImageRGBA::KindFromName("b.Tex"), IMAGE_FILE_TEX);
    EXPECT_EQ(CImageRGBA::KindFromName("c.png"), IMAGE_FILE_BMP);
    EXPECT_EQ(CImageRGBA::KindFromName(".tga"), IMAGE_FILE_TGA);
}

TEST(ImageRGBA, DamagedFilesFail) {
    CImageRGBA src;
    src.Resize(4, 4);
    src.Fill(0x80402010u);
    std::vector<uint8_t> bmp, tga, tex;
    src.SaveToMemory(&bmp, IMAGE_FILE_BMP, 0);
    src.SaveToMemory(&tga, IMAGE_FILE_TGA, 0);
    src.SaveToMemory(&tex, IMAGE_FILE_TEX, 0);
    // Takes the bytes by value, so each case starts from an undamaged file. The patch has to fit
    // inside the data, since nothing is appended.
    auto patched = [](std::vector<uint8_t> b, size_t at, std::vector<uint8_t> v) {
        for (size_t i = 0; i < v.size(); ++i)
            b[at + i] = v[i];
        return b;
    };
    // The patched offsets are little-endian header fields. In the BMP, 14 is the header size, 18
    // the width, 22 the height, 28 the depth, 30 the compression and 46 the colour count, where
    // the bytes 1, 1 make 257. In the TGA, 0 is the id length, 1 the colour map flag and 16 the
    // depth.
    struct Case {
        std::vector<uint8_t> bytes;
        int kind;
    } cases[] = {
        {std::vector<uint8_t>(bmp.begin(), bmp.end() - 20), IMAGE_FILE_BMP}, // ends before its pixels
        {patched(bmp, 18, {0xFF, 0xFF, 0xFF, 0x7F}), IMAGE_FILE_BMP},        // huge width
        {patched(bmp, 22, {0xFF, 0xFF, 0xFF, 0xFF}), IMAGE_FILE_BMP},        // top-down rows
        {patched(bmp, 28, {8}), IMAGE_FILE_BMP},                             // palette cut short
        {patched(patched(bmp, 28, {8}), 46, {1, 1}), IMAGE_FILE_BMP},        // 257 colours
        {patched(bmp, 30, {1}), IMAGE_FILE_BMP},                             // compressed
        {patched(bmp, 14, {12}), IMAGE_FILE_BMP},                            // old header
        {std::vector<uint8_t>(tga.begin(), tga.end() - 1), IMAGE_FILE_TGA},
        {patched(tga, 1, {1}), IMAGE_FILE_TGA},
        {patched(tga, 16, {16}), IMAGE_FILE_TGA},
        {patched(tga, 0, {200}), IMAGE_FILE_TGA}, // an id field longer than the file
        {std::vector<uint8_t>(tex.begin(), tex.end() - 1), IMAGE_FILE_TEX},
        {patched(tex, 4, {2}), IMAGE_FILE_TEX},
        {patched(tex, 8, {0, 0, 0, 0x80}), IMAGE_FILE_TEX},
        {{}, IMAGE_FILE_BMP},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        CImageRGBA image;
        // Cleared each time, so the value checked below comes from this load and not from the case
        // before.
        errno = 0;
        EXPECT_EQ(image.LoadFromMemory(cases[i].bytes.data(), cases[i].bytes.size(), cases[i].kind, 0), -1) << i;
        EXPECT_EQ(errno, 50) << i;
    }
    // a cut BMP keeps its size and the rows read so far (bottom row first)
    CImageRGBA cut;
    // The headers plus two of the four rows; 4 pixels * 3 bytes = 12 needs no padding.
    std::vector<uint8_t> half(bmp.begin(), bmp.begin() + 54 + 2 * 12);
    EXPECT_EQ(cut.LoadFromMemory(half.data(), half.size(), IMAGE_FILE_BMP, 0), -1);
    EXPECT_EQ(cut.GetWidth(), 4);
    // The bottom row is stored first, so y = 3 is already filled. Its alpha is 0 because the file
    // has none.
    EXPECT_EQ(cut.GetPixel(0, 3), 0x00402010u);

    TempDir dir;
    std::string path = "x.tex";
    EXPECT_EQ(src.Save(path.c_str(), 0), 0);
    errno = 0;
    // Without the replace flag an existing file is left alone and errno tells why; with the flag
    // the same call succeeds.
    EXPECT_EQ(src.Save(path.c_str(), 0), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(src.Save(path.c_str(), IMAGE_SAVE_REPLACE), 0);
    CImageRGBA loaded(path.c_str());
    EXPECT_EQ(loaded.GetPixel(3, 3), 0x80402010u);
    EXPECT_EQ(loaded.Load("missing.bmp", 0), -1);
    // A name that climbs out of the folder with ".." fails in the same way as a missing file.
    EXPECT_EQ(loaded.Load("../escape.bmp", 0), -1);
}

TEST(ImageRGBA, ResamplingAndRectangles) {
    CImageRGBA big;
    big.Resize(4, 4);
    // Each channel of a pixel holds x + 4 * y, that is 0 to 15, so the expected means below can be
    // worked out by hand.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            big.SetPixel(x, y, (uint32_t)(x + 4 * y) * 0x01010101u);
    CImageRGBA half;
    half.Resize(2, 2);
    // The last argument has one bit per channel, 1 for red up to 8 for alpha; 15 copies all four.
    half.CopyFrom(big, 15);
    EXPECT_EQ(half.GetPixel(0, 0), 2u * 0x01010101u); // (0+1+4+5)/4 = 2, truncated
    // (10 + 11 + 14 + 15) / 4 = 12.5, truncated to 12.
    EXPECT_EQ(half.GetPixel(1, 1), 12u * 0x01010101u);
    CImageRGBA same(big);
    EXPECT_EQ(same.GetPixel(3, 2), big.GetPixel(3, 2));
    CImageRGBA third;
    third.Resize(3, 1);
    third.Fill(0xAABBCCDDu);
    // The channels outside the mask keep the fill, so only the lowest byte changes. For the last
    // pixel the mean of columns 2 and 3 is 68 / 8 = 8.5, truncated to 8.
    third.CopyFrom(big, 1);                       // box resampling, red only
    EXPECT_EQ(third.GetPixel(0, 0), 0xAABBCC06u); // rows 0..3, column 0 (1.33 wide): mean of 0,4,8,12
    EXPECT_EQ(third.GetPixel(2, 0), 0xAABBCC08u); // columns 2..3

    CImageRGBA dst;
    dst.Resize(3, 3);
    dst.Fill(0);
    // Starting at x = -1 cuts one column from the source as well, so target (0, 1) gets source (1,
    // 0). The size of 10 by 10 is cut to what both images hold.
    dst.BlitRect(-1, 1, big, 0, 0, 10, 10, 15);
    EXPECT_EQ(dst.GetPixel(0, 1), big.GetPixel(1, 0));
    EXPECT_EQ(dst.GetPixel(2, 2), big.GetPixel(3, 1));
    EXPECT_EQ(dst.GetPixel(0, 0), 0u);
    dst.BlitRect(0, 0, big, 3, 3, 5, 5, 8); // alpha only
    EXPECT_EQ(dst.GetPixel(0, 0), 0x0F000000u);
    dst.Fill(0x10101010u);
    // Weights are in 256ths: source pixel (2, 2) is 10 and the target is 16, so 512 and 128 give
    // 20 + 8 = 28.
    dst.BlendRect(0, 0, big, 2, 2, 1, 1, 512, 128); // 2 x source + 0.5 x own
    EXPECT_EQ(dst.GetPixel(0, 0), (uint32_t)(2 * 10 + 8) * 0x01010101u);
    dst.BlendRect(1, 1, big, 3, 3, 1, 1, 1 << 30, 0); // weight limited, result limited to 255
    EXPECT_EQ(dst.GetPixel(1, 1), 0xFFFFFFFFu);
    // A weight of -256 gives -15, which is raised to 0 instead of wrapping round to a bright
    // value.
    dst.BlendRect(2, 2, big, 3, 3, 1, 1, -256, 0);
    EXPECT_EQ(dst.GetPixel(2, 2), 0u);

    CImageRGBA avg;
    avg.Resize(1, 1);
    avg.SetPixel(0, 0, 0x00030201u);
    // The first mask picks the channels to average and the second those that receive the mean: (1
    // + 2 + 3) / 3 = 2 goes into alpha.
    avg.AverageChannels(7, 8);
    EXPECT_EQ(avg.GetPixel(0, 0), 0x02030201u);
    // With no source channel there is nothing to average, so the pixel stays as it is and no
    // division by zero may happen.
    avg.AverageChannels(0, 15);
    EXPECT_EQ(avg.GetPixel(0, 0), 0x02030201u);

    CImageRGBA sharp;
    sharp.Resize(3, 3);
    sharp.Fill(0x40404040u);
    sharp.SetPixel(1, 1, 0x80808080u);
    // The centre weighs 48, the four sides 3 each and the four corners 1 each with a minus sign.
    // That sums to 32, which the shift by 5 divides out. Pixels on the border are left unchanged.
    sharp.Sharpen();
    EXPECT_EQ(sharp.GetPixel(1, 1), 0xA0A0A0A0u); // (48*128 - 12*64 - 4*64 + 16) >> 5 = 160
    EXPECT_EQ(sharp.GetPixel(0, 0), 0x40404040u);
    CImageRGBA flat;
    flat.Resize(4, 4);
    flat.Fill(0x7F7F7F7Fu);
    // An even area must come out as it went in: (32 * 127 + 16) >> 5 = 127.
    flat.Sharpen();
    EXPECT_EQ(flat.GetPixel(1, 2), 0x7F7F7F7Fu);
}
