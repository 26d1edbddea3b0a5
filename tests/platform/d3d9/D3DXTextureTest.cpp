// Texture files in memory: our DDS reader and writer, the DXT codec against
// ImageMagick's files, PNG through libpng, and damaged headers refused.
#include "platform/d3d9/D3DX.h"
#include "platform/d3d9/DdsFile.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/DxtCodec.h"
#include "platform/d3d9/RecordingDevice.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// Builds tightly packed RGBA pixels in which position can be read back from the colour: red rises
// with x and green with y, each from 0 to 255. With w = 5 the red values are 0, 63, 127, 191 and
// 255. The w > 1 test avoids a division by zero on one-texel sides, where the value is simply 0.
std::vector<uint8_t> Gradient(uint32_t w, uint32_t h) {
    std::vector<uint8_t> p(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* t = &p[(size_t(y) * w + x) * 4];
            t[0] = uint8_t(x * 255 / (w > 1 ? w - 1 : 1));
            t[1] = uint8_t(y * 255 / (h > 1 ? h - 1 : 1));
            // Blue and alpha are cut to eight bits, so on larger images they wrap round: alpha is
            // 255 at x = 0, 7 at x = 31 and 255 again at x = 32.
            t[2] = uint8_t((x + y) * 4);
            t[3] = uint8_t(255 - x * 8);
        }
    return p;
}

// A DDS of a full chain made by our encoder.
std::vector<uint8_t> MakeDds(D3DFORMAT format, uint32_t w, uint32_t h, uint32_t levels) {
    // Each level is a fresh gradient of its own size, not a reduction of the level above, so a
    // level can be told from its neighbours. The checks here are EXPECT because gtest's ASSERT
    // macros return without a value and cannot be used in a function that returns one.
    std::vector<std::vector<uint8_t>> chain;
    for (uint32_t l = 0; l < levels; ++l) {
        // A side stops at 1 while the other goes on shrinking: 64 x 32 with 7 levels gives 64x32,
        // 32x16, 16x8, 8x4, 4x2, 2x1 and 1x1.
        uint32_t lw = std::max(1u, w >> l), lh = std::max(1u, h >> l);
        std::vector<uint8_t> px = Gradient(lw, lh), out;
        EXPECT_TRUE(ConvertLevelFromRGBA(format, lw, lh, px.data(), &out));
        chain.push_back(out);
    }
    std::vector<uint8_t> file;
    EXPECT_TRUE(WriteDds(&file, format, w, h, chain));
    return file;
}

// Overwrites four bytes lowest byte first, whatever the host's byte order; 100 becomes 64 00 00 00
// in hex. The offset counts from the start of the file, magic included, and the four bytes must
// already exist, because the vector is not grown.
void Put32(std::vector<uint8_t>* f, size_t o, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        (*f)[o + i] = uint8_t(v >> (8 * i));
}

// Gives each test a device on the recording backend, so no graphics hardware is needed. Textures
// returned by Create belong to the test, which releases them before TearDown lets go of the
// device.
struct D3DXFixture : ::testing::Test {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    void SetUp() override {
        // The backend has to be in place before Direct3DCreate9, which takes its system from it.
        InstallRecordingBackend(MakeStandardRecordingSystem());
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS pp;
        pp.BackBufferWidth = 64;
        pp.BackBufferHeight = 64;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.Windowed = 1;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
                  D3D_OK);
    }
    // gtest calls this even after a fatal failure in SetUp, when one or both pointers may still be
    // null. The device goes before the object that created it.
    void TearDown() override {
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
    }
    // Loads a file at its own size into a managed texture. A level count of 0 asks for the full
    // chain, and mipFilter also carries the number of top levels to skip. Returns null when
    // loading fails; the optional result receives the HRESULT either way.
    IDirect3DTexture9* Create(const std::vector<uint8_t>& file, uint32_t levels, D3DFORMAT format, uint32_t mipFilter,
                              HRESULT* result = nullptr) {
        // Starts as a non-null dummy so that the check after a failure proves the loader itself
        // cleared the output, rather than leaving it untouched.
        IDirect3DTexture9* tex = reinterpret_cast<IDirect3DTexture9*>(1);
        HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(device, file.data(), uint32_t(file.size()), D3DX_DEFAULT,
                                                         D3DX_DEFAULT, levels, 0, format, D3DPOOL_MANAGED,
                                                         D3DX_FILTER_TRIANGLE, mipFilter, 0, nullptr, nullptr, &tex);
        if (result)
            *result = hr;
        if (FAILED(hr)) {
            EXPECT_EQ(tex, nullptr);
            return nullptr;
        }
        return tex;
    }
    // Copies a level out in the surface's own format, so DXT levels come back as blocks and not as
    // texels. The pitch is not used: the bytes are read in one run, which holds as long as rows
    // follow each other without padding.
    std::vector<uint8_t> LevelBytes(IDirect3DTexture9* tex, uint32_t level) {
        D3DSURFACE_DESC d;
        tex->GetLevelDesc(level, &d);
        D3DLOCKED_RECT lr;
        EXPECT_EQ(tex->LockRect(level, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        const uint8_t* p = static_cast<const uint8_t*>(lr.pBits);
        // The copy is made before UnlockRect, since pBits is valid only while the level is locked.
        std::vector<uint8_t> out(p, p + FormatLevelBytes(d.Format, d.Width, d.Height));
        tex->UnlockRect(level);
        return out;
    }
};

TEST(DxtCodec, FlatBlocksRoundTripExactlyAndGradientsStayClose) {
    for (D3DFORMAT f : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
        std::vector<uint8_t> flat(16 * 16 * 4);
        for (size_t i = 0; i < flat.size(); i += 4) {
            // Full and zero channels survive the reduction to 5 or 6 bits, so the colour must
            // return exactly. Alpha 0x88 is 8 x 17, a value four bits can hold, though DXT3 is
            // still allowed a difference of 8. DXT1 gets opaque alpha because it has at most one
            // bit for it.
            flat[i] = 0xFF, flat[i + 1] = 0x00, flat[i + 2] = 0xFF, flat[i + 3] = f == D3DFMT_DXT1 ? 0xFF : 0x88;
        }
        std::vector<uint8_t> blocks(DxtLevelBytes(f, 16, 16)), back(flat.size());
        ASSERT_TRUE(EncodeDxtLevel(f, 16, 16, flat.data(), blocks.data()));
        ASSERT_TRUE(DecodeDxtLevel(f, 16, 16, blocks.data(), blocks.size(), back.data()));
        for (size_t i = 0; i < flat.size(); ++i)
            ASSERT_NEAR(back[i], flat[i], f == D3DFMT_DXT3 ? 8 : 0) << f << " byte " << i;
        // A 6 x 5 ramp between two colours: partial edge blocks, every texel near its source.
        std::vector<uint8_t> g(6 * 5 * 4), b2(DxtLevelBytes(f, 6, 5)), r2(g.size());
        // t runs from 0 to 9 along the diagonal, so red ends at 225, green at 25, blue at 85 and
        // alpha at 180, all without wrapping. The 6 x 5 image needs 2 x 2 blocks, three of which
        // reach past its edges.
        for (int i = 0; i < 30; ++i) {
            int t = i % 6 + i / 6;
            g[size_t(i) * 4 + 0] = uint8_t(t * 25), g[size_t(i) * 4 + 1] = uint8_t(250 - t * 25);
            g[size_t(i) * 4 + 2] = uint8_t(40 + t * 5), g[size_t(i) * 4 + 3] = uint8_t(t * 20);
        }
        ASSERT_TRUE(EncodeDxtLevel(f, 6, 5, g.data(), b2.data()));
        ASSERT_TRUE(DecodeDxtLevel(f, 6, 5, b2.data(), b2.size(), r2.data()));
        // Every fourth byte is alpha, which is left out for DXT1 because a ramp cannot survive in
        // one bit.
        for (size_t i = 0; i < g.size(); ++i)
            if (f != D3DFMT_DXT1 || i % 4 != 3) {
                EXPECT_NEAR(r2[i], g[i], 28) << f << " byte " << i;
            }
        // One byte less than the level needs must make the decoder refuse instead of reading past
        // the end.
        EXPECT_FALSE(DecodeDxtLevel(f, 6, 5, b2.data(), b2.size() - 1, r2.data()));
    }
}

// ImageMagick's DDS files decode with our decoder to ImageMagick's own pixels.
TEST(DxtCodec, ImageMagickFilesDecodeToItsPixels) {
    if (system("convert -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick not installed";
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/ddsimXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string d = dir;
    for (const char* kind : {"dxt1", "dxt5"}) {
        std::string dds = d + "/g." + kind + ".dds", raw = d + "/g." + kind + ".rgba";
        // The first command writes the DDS file and the second has ImageMagick decode that same
        // file to raw RGBA. Both sides therefore start from identical blocks, and differences
        // between the two encoders play no part.
        std::string make = "convert -size 16x12 gradient:'#ff2040'-'#10c0f0' \\( -size 16x12 gradient:white-black \\) "
                           "-alpha off -compose copy_opacity -composite -define dds:compression=" +
                           std::string(kind) + " -define dds:mipmaps=0 '" + dds + "' 2>/dev/null && convert '" + dds +
                           "' -depth 8 'rgba:" + raw + "' 2>/dev/null";
        ASSERT_EQ(system(make.c_str()), 0) << make;
        std::ifstream f1(dds, std::ios::binary), f2(raw, std::ios::binary);
        std::vector<uint8_t> file((std::istreambuf_iterator<char>(f1)), {}),
            pixels((std::istreambuf_iterator<char>(f2)), {});
        DdsInfo info;
        ASSERT_TRUE(ParseDds(file.data(), file.size(), &info, nullptr));
        EXPECT_EQ(info.width, 16u);
        EXPECT_EQ(info.height, 12u);
        EXPECT_EQ(info.format, std::string(kind) == "dxt1" ? D3DFMT_DXT1 : D3DFMT_DXT5);
        std::vector<uint8_t> ours(16 * 12 * 4);
        ASSERT_TRUE(DecodeDxtLevel(info.format, 16, 12, file.data() + info.dataOffset, file.size() - info.dataOffset,
                                   ours.data()));
        ASSERT_EQ(pixels.size(), ours.size());
        // A difference of 2 leaves room for other rounding of the interpolated colours. Alpha is
        // again compared for DXT5 alone.
        for (size_t i = 0; i < ours.size(); ++i)
            if (info.format != D3DFMT_DXT1 || i % 4 != 3) {
                ASSERT_NEAR(ours[i], pixels[i], 2) << kind << " byte " << i;
            }
    }
    std::string rm = "rm -rf " + d;
    EXPECT_EQ(system(rm.c_str()), 0);
}

// Skipping 2 of 7 stored levels leaves exactly the 5 asked for, so nothing has to be filtered. The
// top becomes 64 >> 2 by 32 >> 2, which is 16 x 8.
TEST_F(D3DXFixture, DdsKeepsItsBlocksAndSkipsTopLevels) {
    std::vector<uint8_t> file = MakeDds(D3DFMT_DXT5, 64, 32, 7);
    D3DXIMAGE_INFO info;
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(file.data(), uint32_t(file.size()), &info), D3D_OK);
    EXPECT_EQ(info.Width, 64u);
    EXPECT_EQ(info.MipLevels, 7u);
    EXPECT_EQ(info.Format, D3DFMT_DXT5);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
    IDirect3DTexture9* tex = Create(file, 5, D3DFMT_UNKNOWN, D3DX_SKIP_DDS_MIP_LEVELS(2, D3DX_FILTER_BOX));
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->GetLevelCount(), 5u);
    D3DSURFACE_DESC desc;
    tex->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_DXT5);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Height, 8u);
    DdsInfo parsed;
    ASSERT_TRUE(ParseDds(file.data(), file.size(), &parsed, nullptr));
    for (uint32_t l = 0; l < 5; ++l) {
        std::vector<uint8_t> got = LevelBytes(tex, l);
        // Texture level l is file level l + 2. A byte-for-byte match shows that the blocks were
        // copied, as decoding and encoding them again could change them.
        const uint8_t* want = file.data() + DdsLevelOffset(parsed, 0, l + 2);
        ASSERT_EQ(0, memcmp(got.data(), want, got.size())) << "level " << l;
    }
    tex->Release();
}

// Sides of 8, 4, 2 and 1 make the four levels expected. Contents are compared for the top level;
// the generated ones are checked by their count.
TEST_F(D3DXFixture, MissingLevelsAreMadeAndFormatsConverted) {
    // One stored level, a full chain asked for in A8R8G8B8: decoded and filtered.
    std::vector<uint8_t> file = MakeDds(D3DFMT_DXT1, 8, 8, 1);
    IDirect3DTexture9* tex = Create(file, 0, D3DFMT_A8R8G8B8, D3DX_FILTER_TRIANGLE);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->GetLevelCount(), 4u);
    std::vector<uint8_t> top = LevelBytes(tex, 0), decoded(8 * 8 * 4);
    DdsInfo info;
    ASSERT_TRUE(ParseDds(file.data(), file.size(), &info, nullptr));
    // An 8 x 8 DXT1 level is four blocks of 8 bytes, hence 32.
    ASSERT_TRUE(DecodeDxtLevel(D3DFMT_DXT1, 8, 8, file.data() + info.dataOffset, 32, decoded.data()));
    for (size_t i = 0; i < 64; ++i) {
        EXPECT_EQ(top[i * 4 + 0], decoded[i * 4 + 2]); // BGRA on the surface
        EXPECT_EQ(top[i * 4 + 2], decoded[i * 4 + 0]);
    }
    tex->Release();
}

TEST_F(D3DXFixture, PngIsDecodedThroughLibpng) {
    std::vector<uint8_t> px = Gradient(5, 3);
    png_image image;
    // libpng's simplified API needs the structure cleared and its version set before use.
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = 5;
    image.height = 3;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer the call just reports the size needed; the second call writes. That size
    // is updated to what was really written, so the vector is trimmed to it afterwards.
    ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, px.data(), 0, nullptr));
    std::vector<uint8_t> file(size);
    ASSERT_TRUE(png_image_write_to_memory(&image, file.data(), &size, 0, px.data(), 0, nullptr));
    file.resize(size);
    IDirect3DTexture9* tex = Create(file, 1, D3DFMT_UNKNOWN, D3DX_FILTER_TRIANGLE);
    ASSERT_NE(tex, nullptr);
    D3DSURFACE_DESC desc;
    tex->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    std::vector<uint8_t> got = LevelBytes(tex, 0);
    // Red is at byte 2 of the surface and at byte 0 of the source, while green and alpha keep
    // their places. PNG is lossless, so the values must match exactly.
    for (size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(got[i * 4 + 2], px[i * 4 + 0]);
        EXPECT_EQ(got[i * 4 + 1], px[i * 4 + 1]);
        EXPECT_EQ(got[i * 4 + 3], px[i * 4 + 3]);
    }
    tex->Release();
    // Cut short: refused, no texture.
    file.resize(file.size() / 2);
    HRESULT hr = D3D_OK;
    EXPECT_EQ(Create(file, 1, D3DFMT_UNKNOWN, D3DX_FILTER_TRIANGLE, &hr), nullptr);
    EXPECT_TRUE(FAILED(hr));
}

TEST_F(D3DXFixture, DamagedDdsHeadersAreRefused) {
    // A 16 x 16 image has at most five levels (16, 8, 4, 2, 1), so the good file is already full
    // and a count of 6 is the smallest that is too large.
    const std::vector<uint8_t> good = MakeDds(D3DFMT_DXT1, 16, 16, 5);
    // Each row damages one thing. A zero offset means no field is patched, so the magic, which
    // itself lies at offset 0, is picked out by its name below. The cube row sets 0x400, one of
    // the six face bits that 0xFC00 covers in the cube test, so a partly marked cube is refused.
    struct Case {
        const char* what;
        size_t offset; // 0: no change
        uint32_t value;
        size_t cut; // bytes removed from the end
    } cases[] = {
        {"magic", 0, 0, 0},
        {"header size", 4, 100, 0},
        {"zero width", 16, 0, 0},
        {"huge width", 16, 0x7FFFFFFF, 0},
        {"huge height", 12, 100000, 0},
        {"mips beyond the sides", 28, 6, 0},
        {"mips beyond any limit", 28, 0xFFFFFFFF, 0},
        {"short data", 0, 0, 1},
        {"cube without faces", 112, 0x200 | 0x400, 0},
        {"volume deeper than present", 24, 2048, 0},
        {"unknown FourCC", 84, 0x31545844 ^ 0xFF, 0},
    };
    for (const Case& c : cases) {
        // Every case starts from a new copy, so damage never adds up from one row to the next.
        std::vector<uint8_t> f = good;
        if (std::string(c.what) == "magic")
            f[0] = 'X';
        else if (c.offset)
            Put32(&f, c.offset, c.value);
        // The depth of 2048 counts only if the header also declares a volume, so two more fields
        // are patched. The data is still that of a single slice.
        if (std::string(c.what) == "volume deeper than present") {
            Put32(&f, 8, 0x1007 | 0x800000);
            Put32(&f, 112, 0x200000);
        }
        f.resize(f.size() - c.cut);
        DdsInfo info;
        EXPECT_FALSE(ParseDds(f.data(), f.size(), &info, nullptr)) << c.what;
        HRESULT hr = D3D_OK;
        // The loader must refuse what the parser refuses, and Create also checks that the output
        // pointer was cleared.
        EXPECT_EQ(Create(f, 0, D3DFMT_UNKNOWN, D3DX_FILTER_TRIANGLE, &hr), nullptr) << c.what;
        EXPECT_TRUE(FAILED(hr)) << c.what;
    }
    // A header alone, and a few bytes.
    EXPECT_FALSE(ParseDds(good.data(), 127, nullptr, nullptr));
    // Both lengths end before the pixel data, which starts at byte 128 in these files.
    EXPECT_FALSE(ParseDds(good.data(), 3, nullptr, nullptr));
}

// Turns a flat DXT1 file into a cube and a volume by patching header fields and appending copies
// of its pixel data.
TEST_F(D3DXFixture, CubeAndVolumeFilesMakeTheirKindOfTexture) {
    const std::vector<uint8_t> plain = MakeDds(D3DFMT_DXT1, 8, 8, 1);
    std::vector<uint8_t> file = plain;
    Put32(&file, 112, 0x200 | 0xFC00);
    // Everything after the 128-byte header is one 8 x 8 face of 32 bytes. Five more copies make
    // six faces, 128 + 6 x 32 = 320 bytes in all.
    std::vector<uint8_t> face(file.begin() + 128, file.end());
    for (int i = 0; i < 5; ++i)
        file.insert(file.end(), face.begin(), face.end());
    // With all faces equal, a loader that mixed them up would pass. This change lets the
    // comparison below prove that the negative Z face comes from the last 32 bytes.
    file[file.size() - 1] ^= 0xFF; // the last face differs
    D3DXIMAGE_INFO info;
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(file.data(), uint32_t(file.size()), &info), D3D_OK);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(device, file.data(), uint32_t(file.size()), 0, 1, 0,
                                                      D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 0, 0, 0, nullptr, nullptr,
                                                      &cube),
              D3D_OK);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(cube->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_DXT1);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(std::memcmp(lr.pBits, &file[file.size() - face.size()], face.size()), 0);
    cube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0);
    cube->Release();

    // Two DXT1 slices: the device keeps volumes uncompressed.
    std::vector<uint8_t> vol = plain;
    Put32(&vol, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000 | 0x800000);
    // Depth 2 matches the original slice plus the one appended below; the parser test above shows
    // that a depth beyond the data is refused.
    Put32(&vol, 24, 2);
    Put32(&vol, 112, 0x200000);
    vol.insert(vol.end(), face.begin(), face.end());
    IDirect3DVolumeTexture9* volume = nullptr;
    ASSERT_EQ(D3DXCreateVolumeTextureFromFileInMemoryEx(device, vol.data(), uint32_t(vol.size()), 0, 0, 0, 1, 0,
                                                        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 0, 0, 0, nullptr, nullptr,
                                                        &volume),
              D3D_OK);
    D3DVOLUME_DESC vd;
    ASSERT_EQ(volume->GetLevelDesc(0, &vd), D3D_OK);
    EXPECT_EQ(vd.Depth, 2u);
    EXPECT_EQ(vd.Format, D3DFMT_A8R8G8B8);
    volume->Release();

    // A 2D file is neither.
    cube = nullptr;
    // The cube loader must report the wrong kind of file and leave the pointer null instead of
    // making a cube from one face.
    EXPECT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(device, plain.data(), uint32_t(plain.size()), 0, 1, 0,
                                                      D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 0, 0, 0, nullptr, nullptr,
                                                      &cube),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(cube, nullptr);
}

// Sends one texel through each packed format and back. Blue and alpha are not compared, since
// formats such as V8U8 have no place for them.
TEST(D3DXConversion, BumpAndPackedFormatsRoundTrip) {
    const uint8_t rgba[4] = {200, 40, 255, 128};
    for (D3DFORMAT f : {D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_V8U8, D3DFMT_Q8W8V8U8,
                        D3DFMT_X8L8V8U8, D3DFMT_L6V5U5, D3DFMT_A8L8}) {
        std::vector<uint8_t> packed;
        ASSERT_TRUE(ConvertLevelFromRGBA(f, 1, 1, rgba, &packed)) << f;
        uint8_t back[4];
        ASSERT_TRUE(ConvertLevelToRGBA(f, 1, 1, packed.data(), packed.size(), 0, back)) << f;
        // A8L8 keeps one grey value, so red 200 and green 40 cannot both return. The limit of 9
        // covers the coarsest format here: four bits move in steps of 17, where 200 comes back as
        // 204 and 40 as 34.
        if (f != D3DFMT_A8L8) {
            EXPECT_NEAR(back[0], rgba[0], 9) << f;
            EXPECT_NEAR(back[1], rgba[1], 9) << f;
        }
    }
}

} // namespace
