/*
 * Checks how triangle lists are turned into strips and lists, first through the public calls with
 * their process-wide settings, then through the single steps of the builder. Build runs the whole
 * conversion and copies the groups into plain vectors, which most of the early tests compare with
 * expected ones. The grid tests compare triangles as multisets, after Canonical has removed
 * differences of rotation, so lost, doubled and flipped faces all show. The later tests fill a
 * StripBuilder by hand and look at seed choice, cache size, splitting, fillers and emission. The
 * settings outlive a call, so the fixture saves and restores them, and loops over several settings
 * reset them at each pass.
 */
#include "Engine3d/Engine/Strip.h"
#include "Engine3d/Engine/StripBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <vector>

namespace {

using Indices = std::vector<uint16_t>;

// Restores the process-wide settings around each test.
struct StripTest : ::testing::Test {
    StripSettings saved;
    void SetUp() override {
        saved = GetStripSettings();
        // Each test starts from the default settings, whatever ran before it.
        GetStripSettings() = StripSettings();
    }
    void TearDown() override { GetStripSettings() = saved; }
};

// A copy of one output group that owns its indices, so it can be compared and printed after the
// engine's groups are released.
struct Group {
    StripGroupKind kind;
    Indices indices;
    bool operator==(const Group& o) const { return kind == o.kind && indices == o.indices; }
};

// Runs the conversion with the current settings. With check set, the result of the engine's own
// comparison is handed back through ok, which may be null; the groups are returned even when that
// comparison fails.
std::vector<Group> Build(const Indices& in, bool check = false, bool* ok = nullptr) {
    StripGroup* groups = nullptr;
    uint16_t n = 0;
    bool r = StripBuildGroups(in.data(), uint32_t(in.size()), &groups, &n, check);
    if (ok)
        *ok = r;
    std::vector<Group> out;
    for (uint16_t g = 0; g < n; ++g)
        out.push_back({groups[g].kind, Indices(groups[g].indices, groups[g].indices + groups[g].indexCount)});
    // Only after the loop has copied the indices, since the groups own them.
    StripReleaseGroups(groups);
    return out;
}

// Lets a failed comparison print the groups as readable indices.
std::ostream& operator<<(std::ostream& os, const Group& g) {
    os << (g.kind == GroupList ? "list(" : "strip(");
    for (uint16_t i : g.indices)
        os << i << ' ';
    return os << ')';
}

struct Settings {
    bool listOnly;
    bool join;
    bool restart;
    uint32_t restartIndex;
};

TEST_F(StripTest, ExamplesOverTheSettings) {
    const Settings plain{false, true, false, 0};
    const Settings list{true, true, false, 0};
    const Settings apart{false, false, false, 0};
    const Settings restart{false, false, true, 99};
    // The restart case closes each strip with index 99, the last one too. Among the rows below,
    // the one that keeps nothing holds a degenerate triangle (5, 5, 6) and a single left-over
    // index, and still gives one empty list group.
    struct Case {
        const char* name;
        Indices in;
        Settings settings;
        std::vector<Group> out;
    } cases[] = {
        {"one triangle", {4, 7, 9}, plain, {{GroupStrip, {4, 7, 9}}}},
        {"one triangle listed", {4, 7, 9}, list, {{GroupList, {4, 7, 9}}}},
        {"two neighbours", {0, 1, 2, 2, 1, 3}, plain, {{GroupStrip, {0, 1, 2, 3}}}},
        {"two neighbours listed", {0, 1, 2, 2, 1, 3}, list, {{GroupList, {0, 1, 2, 2, 1, 3}}}},
        {"two apart joined", {0, 1, 2, 3, 4, 5}, plain, {{GroupStrip, {0, 1, 2, 2, 3, 3, 3, 4, 5}}}},
        {"two apart separate", {0, 1, 2, 3, 4, 5}, apart, {{GroupStrip, {0, 1, 2}}, {GroupStrip, {3, 4, 5}}}},
        {"two apart restarted", {0, 1, 2, 3, 4, 5}, restart, {{GroupStrip, {0, 1, 2, 99, 3, 4, 5, 99}}}},
        {"degenerate and exact repeat dropped", {0, 1, 1, 0, 1, 2, 0, 1, 2}, list, {{GroupList, {0, 1, 2}}}},
        {"nothing kept", {5, 5, 6, 1}, plain, {{GroupList, {}}}},
        {"empty input listed", {}, list, {{GroupList, {}}}},
    };
    for (const Case& c : cases) {
        // The restart is only ever switched on below, so without this reset the restarted case
        // would leak into the rows after it.
        GetStripSettings() = StripSettings();
        StripSetListOnly(c.settings.listOnly);
        StripSetJoin(c.settings.join);
        if (c.settings.restart)
            StripSetRestart(c.settings.restartIndex);
        EXPECT_EQ(Build(c.in), c.out) << c.name;
    }
}

TEST_F(StripTest, RotatedRepeatStaysAndEveryFaceKeepsItsWinding) {
    StripSetListOnly(true);
    // (1, 2, 0) is the same face as (0, 1, 2) with another starting corner. Only a repeat with the
    // same order of corners is dropped, so both stay.
    std::vector<Group> out = Build({0, 1, 2, 1, 2, 0});
    ASSERT_EQ(out.size(), 1u);
    // The faces go in as they are, without Canonical, because the rotation is just what has to be
    // told apart here.
    std::multiset<std::array<uint16_t, 3>> faces;
    for (size_t i = 0; i < out[0].indices.size(); i += 3)
        faces.insert({out[0].indices[i], out[0].indices[i + 1], out[0].indices[i + 2]});
    EXPECT_EQ(faces, (std::multiset<std::array<uint16_t, 3>>{{0, 1, 2}, {1, 2, 0}}));
}

// A shuffled grid: every mode keeps each input triangle (same winding up to
// rotation) and check mode agrees; the list holds each exactly once.
Indices ShuffledGrid(int w, int h, unsigned seed) {
    std::vector<std::array<uint16_t, 3>> tris;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Vertices are numbered row by row, w + 1 to a row: with w = 12, the cell x = 0, y = 1
            // has a = 13, b = 14, c = 26 and d = 27. All numbers must fit into 16 bits.
            uint16_t a = uint16_t(y * (w + 1) + x), b = uint16_t(a + 1), c = uint16_t(a + w + 1), d = uint16_t(c + 1);
            // The two triangles run along their shared edge b-c in opposite directions, so the
            // whole grid has one winding.
            tris.push_back({a, b, c});
            tris.push_back({c, b, d});
        }
    std::mt19937 rng(seed);
    std::shuffle(tris.begin(), tris.end(), rng);
    Indices out;
    for (auto& t : tris)
        out.insert(out.end(), t.begin(), t.end());
    return out;
}

// Rotates the smallest corner to the front and never swaps two corners, so the winding survives:
// (5, 2, 9) becomes (2, 9, 5). It needs three different corners; with the smallest one doubled the
// result would depend on the rotation.
std::array<uint16_t, 3> Canonical(uint16_t a, uint16_t b, uint16_t c) {
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

TEST_F(StripTest, GridRoundTripsInEveryMode) {
    Indices in = ShuffledGrid(12, 9, 7);
    std::multiset<std::array<uint16_t, 3>> want;
    for (size_t i = 0; i < in.size(); i += 3)
        want.insert(Canonical(in[i], in[i + 1], in[i + 2]));
    // Mode 0 is the list, 1 the joined strip, 2 separate strips, and 3 the joined strip with
    // chains under four faces moved to the list.
    for (int mode = 0; mode < 4; ++mode) {
        GetStripSettings() = StripSettings();
        StripSetListOnly(mode == 0);
        StripSetJoin(mode != 2);
        StripSetMinFaces(mode == 3 ? 4 : 0);
        bool ok = false;
        std::vector<Group> out = Build(in, true, &ok);
        EXPECT_TRUE(ok) << "mode " << mode;
        std::multiset<std::array<uint16_t, 3>> got;
        for (const Group& g : out) {
            if (g.kind == GroupList) {
                // The list can carry degenerate fillers from short chains; they draw nothing and
                // are left out of the comparison.
                for (size_t i = 0; i + 2 < g.indices.size(); i += 3)
                    if (g.indices[i] != g.indices[i + 1] && g.indices[i + 1] != g.indices[i + 2] &&
                        g.indices[i] != g.indices[i + 2])
                        got.insert(Canonical(g.indices[i], g.indices[i + 1], g.indices[i + 2]));
            } else {
                // From the third index on, each index closes a triangle with the two before it.
                for (size_t j = 2; j < g.indices.size(); ++j) {
                    uint16_t a = g.indices[j - 2], b = g.indices[j - 1], c = g.indices[j];
                    // Every second triangle of a strip is wound the other way, so two corners are
                    // swapped back. In the strip 0 1 2 3, j = 3 reads (1, 2, 3) and gives (1, 3,
                    // 2), which is the input face (2, 1, 3) rotated.
                    if (j % 2)
                        std::swap(b, c);
                    // The repeated indices that join chains or turn a strip make triangles without
                    // area, which match no input face.
                    if (a != b && b != c && a != c)
                        got.insert(Canonical(a, b, c));
                }
            }
        }
        EXPECT_EQ(got, want) << "mode " << mode;
    }
}

TEST_F(StripTest, CheckModeRejectsTheTrianglesARestartIndexMakes) {
    // Check mode reads the restart index as a vertex: (1, 2, 9) is no input triangle.
    StripSetJoin(false);
    // The output is 0 1 2 9 3 4 5 9, and the check walks it as one strip.
    StripSetRestart(9);
    bool ok = true;
    std::vector<Group> out = Build({0, 1, 2, 3, 4, 5}, true, &ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(out.size(), 1u); // the groups are still handed out
    // Joining is still off, so the same input now gives two separate strips and the check has no
    // foreign index to read.
    StripClearRestart();
    Build({0, 1, 2, 3, 4, 5}, true, &ok);
    EXPECT_TRUE(ok);
}

TEST_F(StripTest, ShortChainsGoToTheListWithTheirFillers) {
    // With a minimum that no chain reaches, joined mode gives an empty strip and the list.
    StripSetMinFaces(1000);
    std::vector<Group> out = Build(ShuffledGrid(3, 3, 1));
    // The strip group is kept even though it is empty, so the list is the second group.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, GroupStrip);
    EXPECT_TRUE(out[0].indices.empty());
    EXPECT_EQ(out[1].kind, GroupList);
    // The 3 x 3 grid has 18 triangles, so 54 indices are the least; fillers moved along with their
    // chains can add more.
    EXPECT_GE(out[1].indices.size(), 3u * 18u);
    EXPECT_EQ(out[1].indices.size() % 3, 0u);
}

TEST_F(StripTest, ListOnlyWithoutMinimumHoldsNoFiller) {
    StripSetListOnly(true);
    StripSetCacheEntries(24);
    Indices in = ShuffledGrid(20, 20, 3);
    std::vector<Group> out = Build(in);
    ASSERT_EQ(out.size(), 1u);
    // 20 x 20 cells give 800 triangles and 2400 indices. Since the grid has no repeats or
    // degenerate faces, any extra index would be a filler.
    EXPECT_EQ(out[0].indices.size(), in.size());
}

TEST_F(StripTest, RenumberByFirstUse) {
    // Allocated with new[] and AllocIndices here and released through StripReleaseGroups below,
    // like groups the engine made.
    StripGroup* groups = new StripGroup[2];
    groups[0].kind = GroupStrip;
    groups[0].AllocIndices(4);
    const uint16_t strip[] = {7, 3, 7, 9};
    std::copy(strip, strip + 4, groups[0].indices);
    groups[1].kind = GroupList;
    groups[1].AllocIndices(3);
    const uint16_t list[] = {9, 40, 3}; // 40 lies beyond the stated count
    std::copy(list, list + 3, groups[1].indices);
    StripGroup* out = nullptr;
    // The numbering runs on from group to group: the strip gives 7, 3 and 9 the numbers 0, 1 and
    // 2, and the list reuses 2 for 9 before 40 gets 3. The result is a new array, so both arrays
    // have to be released.
    StripRenumberGroups(groups, 2, 10, &out);
    EXPECT_EQ(Indices(out[0].indices, out[0].indices + 4), (Indices{0, 1, 0, 2}));
    EXPECT_EQ(out[1].kind, GroupList);
    EXPECT_EQ(Indices(out[1].indices, out[1].indices + 3), (Indices{2, 3, 1}));
    StripReleaseGroups(out);
    StripReleaseGroups(groups);
}

// Builder steps ----------------------------------------------------------------

struct BuilderRun {
    StripBuilder b;
    explicit BuilderRun(const Indices& in, int cacheSize = 16) {
        b.indexCopy = in;
        // Six entries are held back from the cache and at least one stays, so the default 16 gives
        // 10. The sum is done in 64 bits so that a very small size can't overflow.
        int64_t e = int64_t(cacheSize) - 6;
        b.cacheEntries = e < 1 ? 1 : int32_t(e);
        // An empty input has no largest element to dereference, so 0 is used.
        uint16_t largest = in.empty() ? 0 : *std::max_element(in.begin(), in.end());
        b.BuildAdjacency(largest);
    }
};

TEST_F(StripTest, BorderFaceAndSeedStarts) {
    // A row of four triangles: both ends have two open edges, the first in the table wins.
    BuilderRun row({1, 2, 3, 0, 1, 3, 3, 2, 4, 2, 5, 4});
    // The faces are (1 2 3), (0 1 3), (3 2 4) and (2 5 4). Face 0 has neighbours across two edges
    // and only one open edge, so the search passes over it; faces 1 and 3 are the ends, and 1
    // comes first.
    EXPECT_EQ(row.b.FindBorderFace(), 1);
    BuilderRun pair({0, 1, 2, 2, 1, 3});
    // Both faces share one edge and have two open ones, so the tie goes to face 0.
    EXPECT_EQ(pair.b.FindBorderFace(), 0);

    // Two separate triangles: the border search and then the fractions 0.1 .. 0.9 all land on face 0.
    BuilderRun apart({0, 1, 2, 3, 4, 5});
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(apart.b.NextSeedFace(), apart.b.faceTable[0]) << i;
    // The tenth single-precision step of 0.1 ends just above 1.0.
    EXPECT_FLOAT_EQ(apart.b.jumpFraction, 0.05f);
}

TEST_F(StripTest, CacheSizeRule) {
    struct Case {
        // The size is what the caller states, entries what the builder works with: 24 - 6 = 18 and
        // 7 - 6 = 1, while 3 - 6 is negative and is raised to 1.
        int size;
        int entries;
    } cases[] = {{24, 18}, {16, 10}, {7, 1}, {3, 1}};
    for (const Case& c : cases) {
        StripBuilder b;
        StripResults r;
        const uint16_t tri[] = {0, 1, 2};
        b.Run(tri, 3, c.size, 0, 2, &r);
        EXPECT_EQ(b.cacheEntries, c.entries) << c.size;
        StripFreeResults(&r);
    }
}

// Committed chains of n real faces split into pieces of the cache size.
TEST_F(StripTest, SplitLengths) {
    // A short rest is added to the last piece: 38 is 18 + 18 + 2 and becomes 18 and 20, and 19
    // stays whole. A rest of 4, as in 40, makes a piece of its own.
    struct Case {
        int faces;
        std::vector<size_t> pieces;
    } cases[] = {{18, {18}}, {19, {19}}, {38, {18, 20}}, {40, {18, 18, 4}}};
    for (const Case& c : cases) {
        StripBuilder b;
        b.cacheEntries = 18;
        // Face i uses the vertices i to i + 2, so the largest vertex is faces + 1 and the bound
        // given here covers it.
        b.BuildAdjacency(uint16_t(c.faces + 2));
        std::vector<StripChain*> committed{new StripChain};
        for (int i = 0; i < c.faces; ++i)
            committed[0]->faces.push_back(new StripFace(i, i + 1, i + 2));
        StripResults r;
        b.SplitAndOrder(committed, &r);
        std::vector<size_t> sizes;
        for (StripChain* p : r.chains)
            sizes.push_back(p->faces.size());
        // The pieces come back in the order chosen for the cache, not in chain order, so only the
        // set of lengths is compared.
        std::sort(sizes.begin(), sizes.end());
        std::vector<size_t> want = c.pieces;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(sizes, want) << c.faces;
        StripFreeResults(&r);
    }
}

TEST_F(StripTest, SplitDropsLeadingFillers) {
    // 19 real faces with a filler right after the 18th: the filler joins the
    // appended tail; one at the start of a piece would be dropped.
    StripBuilder b;
    b.cacheEntries = 18;
    b.BuildAdjacency(60);
    std::vector<StripChain*> committed{new StripChain};
    std::vector<StripFace*>& f = committed[0]->faces;
    for (int i = 0; i < 36; ++i) {
        f.push_back(new StripFace(i, i + 1, i + 2));
        // Placed after the 18th real face, the filler (17, 18, 17) is the first face beyond a full
        // piece of 18.
        if (i == 17) {
            StripFace* filler = new StripFace(i, i + 1, i);
            filler->isFiller = true;
            f.push_back(filler);
        }
    }
    StripResults r;
    b.SplitAndOrder(committed, &r);
    // The 36 real faces fill exactly two pieces of 18, so no short rest is left to append.
    ASSERT_EQ(r.chains.size(), 2u);
    size_t total = r.chains[0]->faces.size() + r.chains[1]->faces.size();
    EXPECT_EQ(total, 36u); // the filler opened the second piece and was dropped
    for (StripChain* c : r.chains)
        EXPECT_FALSE(IsDegenerateFace(*c->faces.front()));
    StripFreeResults(&r);
}

TEST_F(StripTest, FillerSwapsTheStripAroundTheSharedVertex) {
    // A fan of three triangles around vertex 0: the strip needs a swap.
    bool ok = false;
    // Read as a strip, the result below gives (1 1 0) without area, (1 0 2) at an odd place and so
    // turned to (1 2 0), (0 2 0) without area, (2 0 3) turned to (2 3 0), and (0 3 4). These are
    // the three input faces with their winding.
    std::vector<Group> out = Build({0, 1, 2, 0, 2, 3, 0, 3, 4}, true, &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(out.size(), 1u);
    // The chain is (0 1 2) (0 2 0) (0 2 3) (0 3 4): the filler emits 0 again
    // where the strip turns around it; the leading 1 puts the first triangle
    // at an odd position, which its winding needs.
    EXPECT_EQ(out[0].indices, (Indices{1, 1, 0, 2, 0, 3, 4}));
}

TEST_F(StripTest, EmitterJoinsSeparatesAndRestarts) {
    // Faces and chains live on the stack and the chains only point at them, so nothing here may be
    // passed to StripFreeResults.
    StripFace a(0, 1, 2), b(3, 4, 5);
    StripChain c1, c2;
    c1.faces = {&a};
    c2.faces = {&b};
    std::vector<StripChain*> chains{&c1, &c2};
    struct Case {
        bool join, restart;
        std::vector<int32_t> stream;
        uint32_t strips;
    } cases[] = {
        {true, false, {0, 1, 2, 2, 3, 3, 3, 4, 5}, 1},
        {false, false, {0, 1, 2, -1, 3, 4, 5, -1}, 2},
        {false, true, {0, 1, 2, 77, 3, 4, 5, 77}, 1},
    };
    // Joining repeats 2 and 3 to bridge the gap and adds one more 3, so that (3 4 5) starts at the
    // even position 6 and keeps its winding. Separate strips each end with -1 and are counted
    // singly; with a restart index the whole stream counts as one strip.
    for (const Case& c : cases) {
        std::vector<int32_t> stream;
        EXPECT_EQ(EmitStripIndices(chains, c.join, c.restart, 77, &stream), c.strips);
        EXPECT_EQ(stream, c.stream);
    }
}

} // namespace

namespace {

// The running hit sums of the chain ordering pick exactly what a rescan of
// every chain at every pick does.
TEST_F(StripTest, RunningHitSumsOrderLikeTheRescan) {
    std::mt19937 rng(5);
    std::vector<Indices> inputs = {ShuffledGrid(9, 7, 11), ShuffledGrid(30, 20, 12)};
    // Random triangles over only 60 vertices: edges shared by more than two faces, repeats and
    // degenerate faces can occur here, unlike in the grids.
    Indices soup;
    for (int t = 0; t < 300; ++t)
        for (int k = 0; k < 3; ++k)
            soup.push_back(uint16_t(rng() % 60));
    inputs.push_back(soup);
    // These sizes leave 1 and 18 usable entries, the smallest cache and an ordinary one.
    for (int cacheSize : {7, 24}) {
        for (const Indices& in : inputs) {
            std::vector<std::vector<std::array<int32_t, 3>>> orders[2];
            for (int rescan = 0; rescan < 2; ++rescan) {
                StripBuilder b;
                // The only difference between the two runs, so any difference in the result comes
                // from how the hits are counted.
                b.rescanChainHits = rescan == 1;
                StripResults r;
                b.Run(in.data(), uint32_t(in.size()), cacheSize, 0, *std::max_element(in.begin(), in.end()), &r);
                for (StripChain* c : r.chains) {
                    orders[rescan].emplace_back();
                    // Faces are stored in chain order with their corners as they stand, so the
                    // comparison covers the order of the chains and of the faces inside them.
                    for (StripFace* f : c->faces)
                        orders[rescan].back().push_back({f->vert0, f->vert1, f->vert2});
                }
                StripFreeResults(&r);
            }
            // With a single chain there would be no order to choose and the comparison would prove
            // nothing.
            EXPECT_GT(orders[0].size(), 1u);
            EXPECT_EQ(orders[0], orders[1]) << "cache " << cacheSize << ", " << in.size() / 3 << " triangles";
        }
    }
}

} // namespace
