// The picture-structure check on two fixed pictures of the crypt's 16 s
// moment (scripts/make_structure_pictures.sh): the video card's frame, and
// the grid the software preset once drew there instead.
#include "PictureStructure.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kFolder = std::string(PICTURE_FIXTURES) + "/";

PictureRGBA8 Scaled(PictureRGBA8 p, double k) {
    for (size_t i = 0; i < p.rgba.size(); ++i)
        if (i % 4 != 3)
            p.rgba[i] = uint8_t(std::min(255.0, double(p.rgba[i]) * k));
    return p;
}

// A box blur of the given radius: the scene's shapes kept, its edges lost.
PictureRGBA8 Blurred(const PictureRGBA8& p, int radius) {
    PictureRGBA8 out = p;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0, n = 0;
                for (int dy = -radius; dy <= radius; ++dy)
                    for (int dx = -radius; dx <= radius; ++dx) {
                        const int sx = std::clamp(x + dx, 0, p.width - 1), sy = std::clamp(y + dy, 0, p.height - 1);
                        sum += p.rgba[(size_t(sy) * size_t(p.width) + size_t(sx)) * 4 + size_t(c)];
                        ++n;
                    }
                out.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4 + size_t(c)] = uint8_t(sum / n);
            }
    return out;
}

PictureRGBA8 UpsideDown(const PictureRGBA8& p) {
    PictureRGBA8 out = p;
    const size_t row = size_t(p.width) * 4;
    for (int y = 0; y < p.height; ++y)
        std::copy_n(&p.rgba[size_t(p.height - 1 - y) * row], row, &out.rgba[size_t(y) * row]);
    return out;
}

class PictureStructureTest : public ::testing::Test {
protected:
    void SetUp() override {
        full = ReadPictureBmp(kFolder + "crypt-16s-full.bmp");
        grid = ReadPictureBmp(kFolder + "crypt-16s-grid.bmp");
        ASSERT_TRUE(full.Valid());
        ASSERT_TRUE(grid.Valid());
    }
    PictureRGBA8 full, grid;
};

TEST_F(PictureStructureTest, TheGridPictureFailsAndTheExplanationNamesItsBlocks) {
    const PictureStructureResult r = ComparePictureStructure(grid, full);
    EXPECT_FALSE(r.matches);
    EXPECT_EQ(r.blocks, 48);
    // The lines are edges in every block, where the wall has few.
    EXPECT_GT(r.failed.size(), size_t(r.blocks) / 2) << r.Explain();
    int edgeFailures = 0;
    for (const PictureBlock& b : r.failed)
        edgeFailures += b.edgeFails && b.edge > b.referenceEdge ? 1 : 0;
    EXPECT_GT(edgeFailures, r.blocks / 2) << r.Explain();
    const std::string text = r.Explain();
    EXPECT_NE(text.find("blocks differ"), std::string::npos) << text;
    EXPECT_NE(text.find("block (0, 0)"), std::string::npos) << text;
}

// Pictures that keep the scene's structure pass, whatever their exposure;
// those that lose it fail.
TEST_F(PictureStructureTest, ExposurePassesAndLostStructureFails) {
    PictureRGBA8 black = full;
    for (size_t i = 0; i < black.rgba.size(); ++i)
        black.rgba[i] = i % 4 == 3 ? 255 : 0;
    const struct {
        const char* name;
        PictureRGBA8 picture;
        bool matches;
    } cases[] = {
        {"the same picture", full, true},
        {"half the exposure", Scaled(full, 0.5), true},
        {"one and a half the exposure", Scaled(full, 1.5), true},
        {"black", black, false},
        {"blurred flat", Blurred(full, 6), false},
        {"the grid", grid, false},
    };
    for (const auto& c : cases) {
        const PictureStructureResult r = ComparePictureStructure(c.picture, full);
        EXPECT_EQ(r.matches, c.matches) << c.name << "\n" << r.Explain();
    }
    EXPECT_TRUE(ComparePictureStructure(full, full).failed.empty());
}

// Against a reference under a haze (the passes a cheaper frame leaves out
// soften the full frame) a clear picture is crisper in most blocks: it
// passes with its detail where the reference's lies, and fails upside down.
TEST_F(PictureStructureTest, ACrisperPictureThanTheReferencePassesOnlyWithItsDetailInPlace) {
    const PictureRGBA8 hazed = Blurred(full, 6);
    const PictureStructureResult clear = ComparePictureStructure(full, hazed);
    EXPECT_TRUE(clear.matches) << clear.Explain();
    EXPECT_GT(clear.crisperBlocks, clear.blocks / 2) << clear.Explain();
    const PictureStructureResult turned = ComparePictureStructure(UpsideDown(full), hazed);
    EXPECT_FALSE(turned.matches) << turned.Explain();
}

TEST_F(PictureStructureTest, RawBuffersAndEmptyPicturesAreHandled) {
    const PictureStructureResult raw =
        ComparePictureStructure(grid.rgba.data(), grid.width, grid.height, full.rgba.data(), full.width, full.height);
    const PictureStructureResult typed = ComparePictureStructure(grid, full);
    EXPECT_EQ(raw.matches, typed.matches);
    EXPECT_EQ(raw.failed.size(), typed.failed.size());
    const PictureStructureResult empty = ComparePictureStructure(PictureRGBA8(), full);
    EXPECT_FALSE(empty.matches);
    EXPECT_FALSE(empty.error.empty());
    EXPECT_FALSE(ReadPictureBmp(kFolder + "no-such-picture.bmp").Valid());
}

} // namespace
