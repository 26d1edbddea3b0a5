/*
 * Checks ListaVert, a vertex list whose layout follows a format kind, together with the format
 * tables, the packing helpers, the index tools and the chunk form on disk. MakeQuad gives many
 * tests the same four vertices, and Put and Get reach single elements through GetElement. Expected
 * results are literal bytes and numbers, or are recomputed another way inside the test. The pack
 * mode is shared program state, so tests that change it save it first and put it back. The
 * ChunkFile fixture supplies a temporary working directory for the tests that write a list and
 * read it back.
 */
#include "Engine3d/Engine/ListaVert/ListaVert.h"
#include "Engine3d/Engine/Strip.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "FileSys/FilePak/PackArchive.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Copies by memcpy because an element sits at a byte offset in raw data. The ASSERT returns from
// Put alone, so a caller carries on after a missing element, with the test marked as failed.
template <typename T> void Put(ListaVert& l, int element, int i, const T& value) {
    uint8_t* p = l.GetElement(element, i);
    ASSERT_NE(p, nullptr) << "element " << element;
    std::memcpy(p, &value, sizeof(T));
}

// Uses EXPECT and not ASSERT, since a fatal assertion cannot return from a function with a result.
// A missing element therefore yields a zeroed value and a recorded failure.
template <typename T> T Get(const ListaVert& l, int element, int i) {
    T value{};
    const uint8_t* p = l.GetElement(element, i);
    EXPECT_NE(p, nullptr) << "element " << element;
    if (p)
        std::memcpy(&value, p, sizeof(T));
    return value;
}

using F2 = std::array<float, 2>;
using F3 = std::array<float, 3>;
using F4 = std::array<float, 4>;

TEST(VertexFormat, Table) {
    // Kinds 0, 16 and -1 lie outside the table and must give stride 0, FVF 0 and a null name.
    // Kinds 8 and 12 share the FVF code 0xA80452 while their strides are 84 and 44, so the code
    // alone does not identify a layout.
    struct Case {
        int kind;
        const char* name;
        int stride;
        uint32_t fvf;
    } cases[] = {{0, nullptr, 0, 0},
                 {1, "POS", 12, 0x2},
                 {3, "POSSKINX", 20, 0xA0200},
                 {8, "TEX1TGSKIN", 84, 0xA80452},
                 {12, "TEX1TGSKINX2", 44, 0xA80452},
                 {15, "TEX2TGX2", 40, 0x80352},
                 {16, nullptr, 0, 0},
                 {-1, nullptr, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetVertexFormatStride(c.kind), c.stride) << c.kind;
        EXPECT_EQ(GetVertexFormatFVF(c.kind), c.fvf) << c.kind;
        if (c.name)
            EXPECT_STREQ(GetVertexFormatName(c.kind), c.name);
        else
            EXPECT_EQ(GetVertexFormatName(c.kind), nullptr);
    }
    // Every layout fits its stride and is the declared element order.
    EXPECT_EQ(GetVertexElementOffset(VF_TEX1TGSKIN, VE_BLEND_WEIGHTS), 68);
    // Position 12, colour 4, packed normal 8, half uv 4 and packed tangent 8 add up to 36. The
    // second half uv takes the last 4 of the 40 bytes.
    EXPECT_EQ(GetVertexElementOffset(VF_TEX2TGX2, VE_HALF_TEX1), 36);
    EXPECT_EQ(GetVertexElementOffset(VF_POS, VE_COLOR), -1);

    int saved = PackVertexBuffersMode();
    // Modes 1 and 2 choose different targets for kinds 7 and 8. Modes 0 and 3 leave the kind
    // alone, and so does a kind with no packed form (4) or one that is already packed (9).
    struct Packed {
        int mode, kind, packed;
    } packs[] = {{1, 7, 9}, {2, 7, 11}, {1, 8, 10}, {2, 8, 12}, {2, 13, 15}, {1, 2, 3},
                 {2, 5, 6}, {0, 7, 7},  {3, 7, 7},  {2, 4, 4},  {1, 9, 9}};
    for (const Packed& p : packs) {
        PackVertexBuffersMode() = p.mode;
        EXPECT_EQ(GetPackedVertexFormat(p.kind), p.packed) << p.mode << " " << p.kind;
    }
    PackVertexBuffersMode() = saved;
}

TEST(VertexFormat, PackingValues) {
    // Input is clamped to -1..1, scaled by 32767 and cut toward zero: 0.5 gives 16383.5 and so
    // 16383. The range is symmetric, -32768 does not appear, and NaN becomes 0.
    struct S4 {
        float in;
        int16_t out;
    } shorts[] = {{1.0f, 32767}, {-1.0f, -32767}, {-2.0f, -32767}, {2.0f, 32767}, {0.5f, 16383}, {NAN, 0}};
    for (const S4& c : shorts) {
        int16_t out[4];
        PackShort4N(out, c.in, 0.0f, -c.in, 1.0f);
        EXPECT_EQ(out[0], c.out) << c.in;
        // The third slot holds the negated input, so each case also checks the opposite sign. NaN
        // is singled out because it packs to 0 whatever its sign.
        EXPECT_EQ(out[2], std::isnan(c.in) ? 0 : -c.out) << c.in;
        EXPECT_EQ(out[3], 32767);
    }
    int16_t packed[4] = {32767, -32767, 0, 0};
    float back[3];
    UnpackShort4N(packed, back);
    EXPECT_EQ(back[0], 1.0f);
    EXPECT_EQ(back[1], -1.0f);

    uint8_t bytes[4];
    // Scaled by 255 and cut, these give 127, 63, 63 and 0, which is 2 short of 255. The first byte
    // ends up as 129, so the packed weights still sum to 255.
    const float weights[4] = {0.5f, 0.25f, 0.25f, 0.0f};
    PackBlendWeights(bytes, weights);
    EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{129, 63, 63, 0}));
    // Indices are cut and not rounded, so 3.9 becomes 3. A value of 256 does not fit in a byte and
    // comes out as 0, not as 255.
    const float indices[4] = {3.9f, 37.0f, 256.0f, 0.0f};
    PackUByte4(bytes, indices);
    EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{3, 37, 0, 0}));

    // Covers the edges of the half format: 65504 is its largest finite value, so 65519 still gives
    // 0x7BFF while 65536 becomes infinity. 2^-24 is the smallest subnormal and 2^-14 the smallest
    // normal number. Tiny negative input keeps its sign as 0x8000.
    struct H {
        float in;
        uint16_t out;
    } halves[] = {{1.0f, 0x3C00},
                  {-2.0f, 0xC000},
                  {65536.0f, 0x7C00},
                  {65519.0f, 0x7BFF},
                  {1e-9f, 0x0000},
                  {-1e-9f, 0x8000},
                  {std::ldexp(1.0f, -24), 0x0001},
                  {std::ldexp(1.0f, -14), 0x0400},
                  {std::ldexp(1.5f, -15), 0x0300},
                  {-INFINITY, 0xFC00},
                  {NAN, 0x7C01},
                  {0.333333f, 0x3555}};
    for (const H& h : halves)
        EXPECT_EQ(FloatToHalf(h.in), h.out) << h.in;
}

// A quad of two triangles in the xy plane, u along x and v along y.
void MakeQuad(ListaVert& l, int kind) {
    l.Reset(kind);
    ASSERT_TRUE(l.SetCount(4, true));
    // Clears what the loop does not fill, such as tangents, so that whole vertices can be compared
    // byte by byte.
    std::memset(l.data, 0, size_t(4 * l.GetStride()));
    const F3 p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        Put(l, VE_POSITION, i, p[i]);
        // GetElement returns null for an element the kind lacks, which lets one helper serve
        // several layouts. The colour differs per vertex: vertex 3 holds 0xFF102033.
        if (l.GetElement(VE_COLOR, i))
            Put(l, VE_COLOR, i, uint32_t(0xFF102030u + uint32_t(i)));
        if (l.GetElement(VE_NORMAL, i))
            Put(l, VE_NORMAL, i, F3{0, 0, 1});
        if (l.GetElement(VE_TEX0, i))
            Put(l, VE_TEX0, i, F2{p[i][0], p[i][1]});
        if (l.GetElement(VE_TEX1, i))
            Put(l, VE_TEX1, i, F2{0.5f, 0.25f});
        if (l.GetElement(VE_BLEND_INDICES, i)) {
            Put(l, VE_BLEND_INDICES, i, F4{1, 2, 3, 37});
            Put(l, VE_BLEND_WEIGHTS, i, F4{0.5f, 0.25f, 0.25f, 0});
        }
    }
}
// Two triangles sharing the edge between vertices 1 and 2, both clockwise when seen from +z.
const uint16_t kQuad[6] = {0, 2, 1, 1, 2, 3};

TEST(ListaVert, CountGrowthAndAccess) {
    ListaVert l;
    l.Reset(VF_TEX1);
    ASSERT_TRUE(l.SetCount(8, false));
    EXPECT_EQ(l.capacity, 8); // no data yet: exact
    // The same count again, but now data exists, so the inexact call leaves spare room and the
    // capacity goes from 8 to 10. The exact call below brings it down to 3.
    ASSERT_TRUE(l.SetCount(8, false));
    EXPECT_EQ(l.capacity, 10);
    ASSERT_TRUE(l.SetCount(3, true));
    EXPECT_EQ(l.capacity, 3);
    // A negative count is refused and the list keeps its 3 vertices.
    EXPECT_FALSE(l.SetCount(-1, true));
    EXPECT_EQ(l.count, 3);
    EXPECT_EQ(l.GetElement(VE_NORMAL, 0), nullptr);
    // A TEX1 vertex is 24 bytes, with the uv after 12 bytes of position and 4 of colour. Vertex 2
    // thus has its uv at byte 64.
    EXPECT_EQ(l.GetElement(VE_TEX0, 2), l.data + 2 * 24 + 16);

    MakeQuad(l, VF_TEX1);
    BBox3D box;
    l.ComputeBounds(&box, true);
    EXPECT_EQ(box.min, V3D(0, 0, 0));
    EXPECT_EQ(box.max, V3D(1, 1, 0));
    float u, v;
    l.GetUV(3, &u, &v);
    EXPECT_EQ(u, 1.0f);
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(l.GetNormal(0), V3D()); // TEX1 has no normal
    l.Release();
    EXPECT_EQ(l.kind, 0);
    EXPECT_EQ(l.data, nullptr);
}

TEST(ListaVert, TangentsAndTheirSign) {
    ListaVert l;
    MakeQuad(l, VF_TEX1TG);
    // For triangle 0, 2, 1 the edges are (0,1,0) and (1,0,0) and the uv determinant is -1, which
    // gives tangent (1,0,0) and bitangent (0,1,0). Normal cross tangent is also (0,1,0), hence the
    // sign 1.
    l.ComputeTangents(kQuad, 2);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Get<F3>(l, VE_TANGENT, i), (F3{1, 0, 0}));
        EXPECT_EQ(Get<float>(l, VE_TANGENT_SIGN, i), 1.0f);
    }
    // Mirrored v: the bitangent flips, and so does the sign.
    for (int i = 0; i < 4; ++i) {
        F2 t = Get<F2>(l, VE_TEX0, i);
        // With v negated the determinant becomes 1 and the bitangent (0,-1,0), while the tangent
        // stays (1,0,0). Only the sign can tell the two cases apart.
        Put(l, VE_TEX0, i, F2{t[0], -t[1]});
    }
    l.ComputeTangents(kQuad, 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Get<float>(l, VE_TANGENT_SIGN, i), -1.0f);
}

// The tangent sums gathered per vertex over every triangle, as a scan would:
// the accumulated ones must match bit for bit.
TEST(ListaVert, TangentSumsMatchThePerVertexScan) {
    ListaVert l;
    l.Reset(VF_TEX1TG);
    const int n = 16;
    ASSERT_TRUE(l.SetCount(n, true));
    std::memset(l.data, 0, size_t(n * l.GetStride()));
    uint32_t seed = 12345;
    // A fixed seed makes every run use the same data. The shift leaves 24 bits, which a float
    // holds exactly, so the result is at least 0 and below 1.
    auto rnd = [&] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    for (int i = 0; i < n; ++i) {
        Put(l, VE_POSITION, i, F3{rnd(), rnd(), rnd()});
        // The normal is left unnormalised. The scan below reads it back as stored, and a
        // normalised copy would change the low bits of the result.
        F3 nn{rnd() - 0.5f, rnd() - 0.5f, 1.0f};
        Put(l, VE_NORMAL, i, nn);
        Put(l, VE_TEX0, i, F2{rnd(), rnd()});
    }
    std::vector<uint16_t> tris;
    for (int t = 0; t < 24; ++t)
        for (int k = 0; k < 3; ++k)
            tris.push_back(uint16_t(int(rnd() * n) % n));
    tris.insert(tris.end(), {3, 3, 5}); // a corner used twice counts once
    int triangles = int(tris.size() / 3);
    l.ComputeTangents(tris.data(), triangles);
    for (int i = 0; i < n; ++i) {
        V3D ts, bs;
        // Triangles are added in index order because float addition depends on order, and the
        // comparison at the end allows no tolerance.
        for (int t = 0; t < triangles; ++t) {
            const uint16_t* c = &tris[size_t(3 * t)];
            // One test per triangle, however many of its corners are vertex i, so a repeated
            // corner does not add the triangle twice.
            if (c[0] != i && c[1] != i && c[2] != i)
                continue;
            V3D p0 = l.GetPosition(c[0]), p1 = l.GetPosition(c[1]), p2 = l.GetPosition(c[2]);
            float s[3], tc[3];
            for (int k = 0; k < 3; ++k)
                l.GetUV(c[k], &s[k], &tc[k]);
            V3D e1 = p1 - p0, e2 = p2 - p0;
            float ds1 = s[1] - s[0], dt1 = tc[1] - tc[0], ds2 = s[2] - s[0], dt2 = tc[2] - tc[0];
            float d = ds1 * dt2 - ds2 * dt1;
            // A triangle without uv area has determinant 0 and must add nothing. For 3, 3, 5 the
            // first edge and its uv deltas are zero, and dividing would put NaN into the sum.
            float r = d == 0.0f ? 0.0f : 1.0f / d;
            ts = ts + r * (e1 * dt2 - e2 * dt1);
            bs = bs + r * (e2 * ds1 - e1 * ds2);
        }
        V3D nn = l.GetNormal(i);
        // Removes the part of the sum that lies along the normal, then normalises what is left.
        V3D t = (ts - nn * (nn.x * ts.x + nn.y * ts.y + nn.z * ts.z)).Normalized();
        EXPECT_EQ(Get<F3>(l, VE_TANGENT, i), (F3{t.x, t.y, t.z})) << i;
    }
}

TEST(ListaVert, ConvertsToEachPackedForm) {
    ListaVert l;
    MakeQuad(l, VF_TEX1TGSKIN);
    // Tangents must be in place before the conversion, which packs the stored values. The sign 1
    // ends up as the fourth tangent short, 0x7FFF.
    l.ComputeTangents(kQuad, 2);
    ASSERT_TRUE(l.ConvertFormat(VF_TEX1TGSKINX2));
    EXPECT_EQ(l.kind, VF_TEX1TGSKINX2);
    EXPECT_EQ(l.capacity, 4);
    // Vertex 3 byte for byte: position, colour, normal, half uv, tangent, indices, weights.
    const uint8_t want[44] = {0,    0, 0x80, 0x3F, 0,    0,    0x80, 0x3F, 0, 0,  0,    0,  0x33, 0x20, 0x10,
                              0xFF, 0, 0,    0,    0,    0xFF, 0x7F, 0,    0, 0,  0x3C, 0,  0x3C, 0xFF, 0x7F,
                              0,    0, 0,    0,    0xFF, 0x7F, 1,    2,    3, 37, 129,  63, 63,   0};
    EXPECT_EQ(std::memcmp(l.data + 3 * 44, want, 44), 0);
    // GetNormal also reads the packed shorts, where 32767 comes back as exactly 1.
    EXPECT_EQ(l.GetNormal(3), V3D(0, 0, 1));

    // A target with blend data that the source lacks is refused, the list kept.
    MakeQuad(l, VF_TEX1TG);
    // A snapshot of the four 52 byte vertices, to show that the three refused conversions change
    // neither kind nor bytes.
    std::vector<uint8_t> before(l.data, l.data + 4 * 52);
    EXPECT_FALSE(l.ConvertFormat(VF_TEX1TGSKINX));
    EXPECT_FALSE(l.ConvertFormat(VF_POSSKIN));
    EXPECT_FALSE(l.ConvertFormat(99));
    EXPECT_EQ(l.kind, VF_TEX1TG);
    EXPECT_EQ(std::vector<uint8_t>(l.data, l.data + 4 * 52), before);
    // Packed blend data is no source for another packed form either.
    MakeQuad(l, VF_TEX1SKIN);
    ASSERT_TRUE(l.ConvertFormat(VF_TEX1SKINX));
    EXPECT_FALSE(l.ConvertFormat(VF_POSSKINX));
}

TEST(ListaVert, PackFollowsTheMode) {
    int saved = PackVertexBuffersMode();
    ListaVert l;
    // Pack reports true when the kind changes. It returns false under mode 0, and for kind 1 even
    // under mode 2, because POS has no packed form.
    struct Case {
        int mode, kind, after;
        bool packs;
    } cases[] = {{2, 7, 11, true}, {1, 7, 9, true}, {0, 7, 7, false}, {0, 8, 8, false}, {2, 1, 1, false}};
    for (const Case& c : cases) {
        PackVertexBuffersMode() = c.mode;
        MakeQuad(l, c.kind);
        EXPECT_EQ(l.Pack(), c.packs) << c.mode << " " << c.kind;
        EXPECT_EQ(l.kind, c.after);
    }
    PackVertexBuffersMode() = saved;
}

TEST(ListaVert, WeldingMergesOnlyIdenticalBytes) {
    ListaVert l;
    l.Reset(VF_POS);
    ASSERT_TRUE(l.SetCount(7, true));
    const F3 p[7] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}};
    for (int i = 0; i < 7; ++i)
        Put(l, VE_POSITION, i, p[i]);
    // Byte 11 is the top byte of z, which holds the sign bit. As floats -0.0 and 0.0 are equal, so
    // a comparison by value would merge vertices 0 and 6.
    l.data[6 * 12 + 11] = 0x80; // vertex 6 is -0.0 in z: one byte apart from vertex 0
    std::vector<uint16_t> idx = {
        0, 1, 2, // kept
        5, 3, 4, // same welded triangle, same order: dropped
        1, 2, 5, // rotation of the first: kept
        0, 3, 1, // two corners weld together: dropped
        6, 1, 2, // vertex 6 stays apart: kept
    };
    int tris = 0, verts = 0;
    // Indices are rewritten in place. Vertices 5, 3 and 4 map to 0, 1 and 2, and vertex 6 becomes
    // 3, so the third triangle reads 1, 2, 0 and the fourth collapses to 0, 1, 1.
    ASSERT_TRUE(l.WeldVertices(idx.data(), 5, &tris, &verts));
    EXPECT_EQ(tris, 3);
    EXPECT_EQ(verts, 4);
    EXPECT_EQ(std::vector<uint16_t>(idx.begin(), idx.begin() + 9), (std::vector<uint16_t>{0, 1, 2, 1, 2, 0, 3, 1, 2}));
    EXPECT_EQ(l.GetPosition(1), V3D(1, 0, 0));
    // The -0.0 vertex has moved from slot 6 to slot 3 with its sign byte intact.
    EXPECT_EQ(l.data[3 * 12 + 11], 0x80);

    std::vector<uint16_t> bad = {0, 1, 7};
    // Index 7 is past the end of the list, so the call fails and leaves that index as it was.
    EXPECT_FALSE(l.WeldVertices(bad.data(), 1, &tris, &verts));
    EXPECT_EQ(bad[2], 7);
}

TEST(ListaVert, ReorderKeepsEveryTriangleAndNumbersByFirstUse) {
    // A grid of 13 by 11 vertices, 143 in all, with 120 cells of two triangles each.
    const int w = 12, h = 10, n = (w + 1) * (h + 1);
    ListaVert l;
    l.Reset(VF_POS);
    ASSERT_TRUE(l.SetCount(n, true));
    for (int i = 0; i < n; ++i)
        Put(l, VE_POSITION, i, F3{float(i % (w + 1)), float(i / (w + 1)), 0});
    std::vector<uint16_t> idx;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint16_t a = uint16_t(y * (w + 1) + x), b = uint16_t(a + 1), c = uint16_t(a + w + 1), d = uint16_t(c + 1);
            idx.insert(idx.end(), {a, b, c, c, b, d});
        }
    // Describes triangles by corner positions, because the reorder renumbers vertices and indices
    // cannot be compared across it. The lambda reads the list as it stands at the call. A multiset
    // also notices a triangle that was lost or doubled.
    auto positions = [&](const std::vector<uint16_t>& list, int count) {
        std::multiset<std::array<float, 9>> out;
        for (int t = 0; t < count; ++t) {
            std::array<float, 9> key;
            for (int k = 0; k < 3; ++k) {
                V3D p = l.GetPosition(list[size_t(3 * t + k)]);
                key[size_t(3 * k)] = p.x;
                key[size_t(3 * k + 1)] = p.y;
                key[size_t(3 * k + 2)] = p.z;
            }
            // the smallest rotation by position, which keeps the winding
            std::array<float, 9> best = key;
            for (int r = 1; r < 3; ++r) {
                std::array<float, 9> rot;
                // Turns by whole corners of three floats: r = 1 starts at the second corner.
                // Mirrored orders are not tried, so a flipped triangle would not match.
                for (int k = 0; k < 9; ++k)
                    rot[size_t(k)] = key[size_t((k + 3 * r) % 9)];
                if (rot < best)
                    best = rot;
            }
            out.insert(best);
        }
        return out;
    };
    int triangles = int(idx.size() / 3);
    auto before = positions(idx, triangles);
    int tris = 0, verts = 0;
    ASSERT_TRUE(l.ReorderForCache(idx.data(), triangles, &tris, &verts));
    EXPECT_EQ(tris, triangles);
    EXPECT_EQ(verts, n);
    EXPECT_EQ(positions(idx, tris), before);
    int next = 0;
    for (uint16_t i : idx) {
        // An index may repeat an earlier one or be the next new number. A larger one would mean
        // that vertices are not stored in order of first use.
        ASSERT_LE(int(i), next);
        if (i == next)
            ++next;
    }
    // Read after the call, these are the strip settings that the reorder leaves behind.
    const StripSettings& s = GetStripSettings();
    EXPECT_TRUE(s.listOnly);
    EXPECT_FALSE(s.join);
    EXPECT_EQ(s.cacheSize, 24);

    std::vector<uint16_t> bad = {0, 1, uint16_t(n)};
    EXPECT_FALSE(l.ReorderForCache(bad.data(), 1, &tris, &verts));
}

// "LFVF" ------------------------------------------------------------------------

struct ChunkFile : ::testing::Test {
    std::string dir;
    void SetUp() override {
        // mkdtemp writes the final name into its argument, so this must be a writable array.
        char tmpl[] = "/tmp/lfvfXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        LoadPackFile("NoData", nullptr);
    }
    void TearDown() override {
        // rmdir removes only an empty directory, so the file goes first. The result is ignored
        // because a test may not have written one.
        std::remove("list.bin");
        ASSERT_EQ(chdir("/"), 0);
        rmdir(dir.c_str());
    }
    std::vector<uint8_t> Bytes() {
        std::vector<uint8_t> out;
        FILE* f = std::fopen("list.bin", "rb");
        if (!f)
            return out;
        // An int, so that a 0xFF byte stays distinct from EOF.
        int c;
        while ((c = std::fgetc(f)) != EOF)
            out.push_back(uint8_t(c));
        std::fclose(f);
        return out;
    }
    void WriteRaw(const std::vector<uint8_t>& bytes) {
        FILE* f = std::fopen("list.bin", "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Returns -1 if the file does not open, otherwise the result of Write, where 0 is success. The
    // stream is closed before Bytes opens the same file.
    int WriteList(const ListaVert& l) {
        cChunkStream s;
        if (s.Open("list.bin", "wb") != 0)
            return -1;
        int r = l.Write(&s);
        s.Close();
        return r;
    }
    int ReadList(ListaVert& l) {
        cChunkStream s;
        if (s.Open("list.bin", "rb") != 0)
            return -1;
        int r = l.Read(&s);
        s.Close();
        return r;
    }
};

TEST_F(ChunkFile, RoundTrip) {
    ListaVert l;
    MakeQuad(l, VF_TEX2TG);
    ASSERT_EQ(WriteList(l), 0);
    std::vector<uint8_t> bytes = Bytes();
    // tag, size 0, version 3, kind 13, "TEX2TG" with its zero, FVF, stride, count, 4 x 60 bytes
    ASSERT_EQ(bytes.size(), 8u + 8u + 4u + 7u + 12u + 240u);
    // Compares the first 26 bytes: five 4 byte fields and six letters. The name length is 7
    // because it counts the closing zero.
    EXPECT_EQ(std::memcmp(bytes.data(), "LFVF\0\0\0\0\3\0\0\0\x0D\0\0\0\7\0\0\0TEX2TG", 26), 0);

    ListaVert back;
    // Starts as another kind, so the checks show that Read replaces the layout too.
    back.Reset(VF_POS);
    ASSERT_EQ(ReadList(back), 0);
    EXPECT_EQ(back.kind, VF_TEX2TG);
    EXPECT_EQ(back.count, 4);
    EXPECT_EQ(back.capacity, 4);
    EXPECT_EQ(std::memcmp(back.data, l.data, 240), 0);

    // A list without vertices is written as kind 0 and ends after 16 bytes, even though its own
    // kind was TEX1. Reading it also clears what the target held before.
    ListaVert empty;
    empty.Reset(VF_TEX1);
    ASSERT_EQ(WriteList(empty), 0);
    EXPECT_EQ(Bytes(), (std::vector<uint8_t>{'L', 'F', 'V', 'F', 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(ReadList(back), 0);
    EXPECT_EQ(back.kind, 0);
    EXPECT_EQ(back.data, nullptr);
}

TEST_F(ChunkFile, DamagedChunksLeaveAnEmptyList) {
    ListaVert l;
    MakeQuad(l, VF_TEX1);
    ASSERT_EQ(WriteList(l), 0);
    const std::vector<uint8_t> good = Bytes();
    auto withInt = [&](size_t at, int32_t v) {
        std::vector<uint8_t> b = good;
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    // The count follows the name length, the 5 bytes of "TEX1" with its zero, and two 4 byte
    // fields, which puts it at byte 33. That is unaligned, hence the memcpy in withInt.
    const size_t kindAt = 12, nameAt = 16, countAt = 16 + 4 + 5 + 8;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"unknown kind", withInt(kindAt, 16)},
        {"negative kind", withInt(kindAt, -3)},
        {"huge count", withInt(countAt, 0x7FFFFFF0)},
        {"negative count", withInt(countAt, -1)},
        {"count past the end", withInt(countAt, 5)},
        {"long name", withInt(nameAt, 4000)},
    };
    for (const Case& c : cases) {
        WriteRaw(c.bytes);
        ListaVert back;
        // The target starts out filled, so an empty list afterwards shows that the failed read
        // cleared it. A count of 5, for example, asks for 120 bytes where 96 remain.
        MakeQuad(back, VF_TEX1);
        EXPECT_NE(ReadList(back), 0) << c.name;
        EXPECT_EQ(back.kind, 0) << c.name;
        EXPECT_EQ(back.data, nullptr) << c.name;
        EXPECT_EQ(back.count, 0) << c.name;
    }
}

} // namespace
