/*
 * Checks vertex and index buffers on a Direct3D 9 device: the memory and statistics booked while
 * they live, the pool and usage they are created with, the copying of ready-made lists, and the
 * bytes counted at each unlock. A test calls Start() before it creates anything, since creation
 * fails without a device, as the last test shows. Totals are compared with values taken
 * beforehand, so buffers that already exist do not disturb the results.
 */
#include "AppFixture.h"

namespace {

using Buffers = AppFixture;

TEST_F(Buffers, DynamicIndexBufferIsBookedAndUnbooked) {
    ASSERT_EQ(Start(), 0);
    float ram = VideoRamUsed();
    BufferStats before = IndexBufferStats();
    {
        // The inner scope runs the destructor before the second group of checks, so they show that
        // destruction alone undoes the booking, without a call to Release().
        CIndexBufferD3D ib;
        ASSERT_TRUE(ib.Create(4096, true));
        EXPECT_TRUE(ib.active);
        EXPECT_EQ(IndexBufferStats().dynamicHalf.count, before.dynamicHalf.count + 1);
        EXPECT_EQ(IndexBufferStats().dynamicHalf.bytes, before.dynamicHalf.bytes + 4096);
        EXPECT_EQ(IndexBufferStats().dynamicHalf.largest, std::max(4096u, before.dynamicHalf.largest));
        EXPECT_EQ(IndexBufferStats().staticHalf.count, before.staticHalf.count);
        EXPECT_EQ(VideoRamUsed(), ram + 4096);
        D3DBUFFER_DESC desc;
        ib.Buffer()->GetDesc(&desc);
        // Direct3D 9 does not allow dynamic usage in the managed pool, so a dynamic buffer has to
        // be in the default pool.
        EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
        EXPECT_EQ(desc.Usage, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC);
        EXPECT_EQ(desc.Format, D3DFMT_INDEX16);
    }
    EXPECT_EQ(IndexBufferStats().dynamicHalf.count, before.dynamicHalf.count);
    EXPECT_EQ(IndexBufferStats().dynamicHalf.bytes, before.dynamicHalf.bytes);
    // The largest size is a high-water mark: count and bytes go back down with the buffer, but
    // this stays at 4096 or at the earlier, larger value.
    EXPECT_EQ(IndexBufferStats().dynamicHalf.largest, std::max(4096u, before.dynamicHalf.largest));
    EXPECT_EQ(VideoRamUsed(), ram);
}

TEST_F(Buffers, SizesPoolsAndZeroSize) {
    ASSERT_EQ(Start(), 0);
    CIndexBufferD3D three;
    ASSERT_TRUE(three.CreateForIndices(3, false));
    // Indices are 16 bits wide, so three of them take 3 * 2 = 6 bytes.
    EXPECT_EQ(three.Size(), 6u);
    D3DBUFFER_DESC desc;
    three.Buffer()->GetDesc(&desc);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);

    float ram = VideoRamUsed();
    BufferStats before = VertexBufferStats();
    CVertexBufferD3D empty;
    // A refused size must leave the totals untouched, and Release() on a buffer that holds nothing
    // still succeeds.
    EXPECT_FALSE(empty.Create(0, false));
    EXPECT_EQ(VideoRamUsed(), ram);
    EXPECT_EQ(VertexBufferStats().staticHalf.count, before.staticHalf.count);
    EXPECT_TRUE(empty.Release());
}

TEST_F(Buffers, ExtendedDeviceKeepsStaticBuffersInTheDefaultPool) {
    // The managed pool does not exist on a Direct3D 9Ex device, so even a static buffer must use
    // the default pool there.
    ASSERT_EQ(Start(true), 0);
    CVertexBufferD3D vb;
    ASSERT_TRUE(vb.CreateForVertices(D3DPT_TRIANGLELIST, 24, 10, false));
    D3DBUFFER_DESC desc;
    vb.Buffer()->GetDesc(&desc);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    // 10 vertices of 24 bytes each.
    EXPECT_EQ(desc.Size, 240u);
}

TEST_F(Buffers, ListsAreCopiedAndLocksPastTheEndRefused) {
    ASSERT_EQ(Start(), 0);
    const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
    CIndexBufferD3D ib;
    ASSERT_TRUE(ib.CreateFromIndexList(indices, 6, false));
    void* p = nullptr;
    // Offset 0 with size 0 locks the whole buffer.
    ASSERT_TRUE(ib.Lock(0, 0, &p, false));
    EXPECT_EQ(std::memcmp(p, indices, sizeof(indices)), 0);
    ib.Unlock();
    // The buffer is 12 bytes long: 8 + 8 = 16 runs past the end, while 8 + 4 = 12 just reaches it
    // and is allowed.
    EXPECT_FALSE(ib.Lock(8, 8, &p, false));
    EXPECT_TRUE(ib.Lock(8, 4, &p, false));
    ib.Unlock();

    float verts[6] = {1, 2, 3, 4, 5, 6};
    CVertexList list;
    list.vertices = verts;
    list.stride = 12;
    list.count = 2;
    list.fvf = D3DFVF_XYZ;
    CVertexBufferD3D vb;
    ASSERT_TRUE(vb.CreateFromVertexList(list, true));
    EXPECT_EQ(vb.VertexFormat(), uint32_t(D3DFVF_XYZ));
    // Byte 12 is where the second vertex starts, so the first float there is 4.
    ASSERT_TRUE(vb.Lock(12, 12, &p, false)); // no-overwrite append
    EXPECT_EQ(static_cast<float*>(p)[0], 4.0f);
    vb.Unlock();
}

TEST_F(Buffers, UnlocksCountTheBytesTheyHandOver) {
    ASSERT_EQ(Start(), 0);
    CVertexBufferD3D vb;
    CIndexBufferD3D ib;
    ASSERT_TRUE(vb.Create(1024, true));
    ASSERT_TRUE(ib.Create(256, true));
    // A size of 0 means everything from the offset to the end, and is counted as such: at offset
    // 1000 of 1024 bytes that is 24.
    const struct {
        bool index;
        uint32_t offset, bytes, counted;
    } cases[] = {{false, 96, 120, 120}, {false, 0, 0, 1024}, {false, 1000, 0, 24}, {true, 12, 12, 12}, {true, 0, 0, 256}};
    for (const auto& c : cases) {
        const uint64_t before = BufferBytesUploaded();
        void* p = nullptr;
        ASSERT_TRUE(c.index ? ib.Lock(c.offset, c.bytes, &p, false) : vb.Lock(c.offset, c.bytes, &p, false));
        EXPECT_EQ(BufferBytesUploaded(), before) << "nothing until the unlock";
        c.index ? ib.Unlock() : vb.Unlock();
        EXPECT_EQ(BufferBytesUploaded() - before, c.counted) << c.offset << " " << c.bytes;
    }
    // A refused lock hands nothing over.
    const uint64_t before = BufferBytesUploaded();
    void* p = nullptr;
    EXPECT_FALSE(vb.Lock(1000, 100, &p, false));
    // An unlock without a successful lock must add nothing, not even the size that was asked for.
    vb.Unlock();
    EXPECT_EQ(BufferBytesUploaded(), before);
}

TEST_F(Buffers, NoDeviceNoBuffer) {
    CVertexBufferD3D vb;
    EXPECT_FALSE(vb.Create(64, false));
    void* p = nullptr;
    EXPECT_FALSE(vb.Lock(0, 0, &p, false));
}

} // namespace
