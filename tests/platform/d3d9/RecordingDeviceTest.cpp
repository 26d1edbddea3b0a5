/*
 * These tests drive a Direct3D 9 device that keeps its resources in memory and records its draws,
 * and check what it accepts, refuses and stores. The fixture installs the recording backend, makes
 * a plain or an extended device through the usual create calls, and fetches the control object
 * that exposes draws, invalid calls and device states. Tests then work through the device
 * interface and judge it by return codes, locked bytes, recorded draws or the presented frame. Two
 * plain tests at the end need no device: one covers the zero-filled byte store, the other the
 * format and vertex layout arithmetic.
 */
#include "platform/d3d9/DeviceCommon.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Owns one Direct3D object and one device for each test. The control pointer is borrowed from the
// device and is never released here, so it must not be used once the device is gone.
struct RecordingFixture : ::testing::Test {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    RecordingDeviceControl* control = nullptr;

    // Called from the test body rather than from SetUp, because each test picks the plain or the
    // extended path. It has to return void, since the ASSERT macros leave the function with a bare
    // return.
    void Create(bool extended) {
        // The backend must be installed before Direct3DCreate9 or Direct3DCreate9Ex runs, so that
        // the created object comes from it.
        RecordingSystem system = MakeStandardRecordingSystem();
        system.offersExtended = extended;
        InstallRecordingBackend(system);
        if (extended)
            ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d), D3D_OK);
        else
            d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS pp;
        // Later expectations depend on these values: a 64 by 32 frame fixes the pixel index as y *
        // 64 + x, and the X8 format has no alpha to keep.
        pp.BackBufferWidth = 64;
        pp.BackBufferHeight = 32;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.Windowed = 1;
        pp.EnableAutoDepthStencil = 1;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        HRESULT hr =
            extended ? d3d->CreateDeviceEx(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                           nullptr, &device)
                     : d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
        ASSERT_EQ(hr, D3D_OK);
        control = GetRecordingControl(device);
        ASSERT_NE(control, nullptr);
    }
    // The device goes before the object that made it. The null checks let this run after a Create
    // that stopped half way, and after a test that has already torn down by hand and nulled both
    // pointers.
    void TearDown() override {
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
    }
};

TEST_F(RecordingFixture, LockPastTheEndIsRefusedAndInBoundsLocksWork) {
    Create(false);
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &vb), D3D_OK);
    // The buffer holds 96 bytes: 90 + 6 = 96 just fits and 90 + 7 = 97 does not. Offset 97 is
    // refused even with size 0, because it starts past the end. 0xFFFFFFF0 + 32 wraps to 16 in 32
    // bits, so a bounds test on a wrapped sum would let it through.
    struct Case {
        uint32_t offset, size;
        bool ok;
    } cases[] = {{0, 0, true}, {0, 96, true}, {90, 6, true}, {90, 7, false}, {97, 0, false}, {0xFFFFFFF0u, 32, false}};
    for (const Case& c : cases) {
        // Starts as a non-null value, so the null found after a refused lock proves that Lock
        // cleared it.
        void* p = reinterpret_cast<void*>(1);
        HRESULT hr = vb->Lock(c.offset, c.size, &p, D3DLOCK_DISCARD);
        EXPECT_EQ(SUCCEEDED(hr), c.ok) << c.offset << "+" << c.size;
        if (SUCCEEDED(hr))
            vb->Unlock();
        else
            EXPECT_EQ(p, nullptr);
    }
    // One count for each of the three refused cases above; the accepted locks add nothing.
    EXPECT_EQ(control->InvalidCalls(), 3);
    vb->Release();
}

TEST_F(RecordingFixture, CubeFacesAndVolumeSlicesKeepTheirBytes) {
    Create(false);
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
    // Asking for 0 levels gives the full chain: edges of 8, 4, 2 and 1 make four levels.
    EXPECT_EQ(cube->GetLevelCount(), 4u);
    EXPECT_EQ(cube->GetType(), D3DRTYPE_CUBETEXTURE);
    D3DLOCKED_RECT lr;
    // Level 1 is 4 by 4 pixels of 4 bytes, so a row is 16 bytes and the face's level is 64. The
    // fill covers it exactly, and byte 63 read back below is its last.
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Y, 1, &lr, nullptr, 0), D3D_OK);
    EXPECT_EQ(lr.Pitch, 16);
    std::memset(lr.pBits, 0xAB, 16 * 4);
    ASSERT_EQ(cube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Y, 1), D3D_OK);
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Y, 1, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<uint8_t*>(lr.pBits)[63], 0xAB);
    cube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Y, 1);
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_POSITIVE_Y, 1, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<uint8_t*>(lr.pBits)[0], 0); // other faces untouched
    cube->UnlockRect(D3DCUBEMAP_FACE_POSITIVE_Y, 1);
    // Faces run from 0 to 5 and levels from 0 to 3, so 6 and 4 are the first values out of range.
    EXPECT_EQ(cube->LockRect(D3DCUBEMAP_FACES(6), 0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(cube->LockRect(D3DCUBEMAP_FACE_POSITIVE_X, 4, &lr, nullptr, 0), D3DERR_INVALIDCALL);

    IDirect3DVolumeTexture9* volume = nullptr;
    ASSERT_EQ(device->CreateVolumeTexture(4, 2, 3, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume), D3D_OK);
    D3DVOLUME_DESC vd;
    ASSERT_EQ(volume->GetLevelDesc(0, &vd), D3D_OK);
    EXPECT_EQ(vd.Depth, 3u);
    D3DLOCKED_BOX box;
    // A box is given as left, top, right, bottom, front, back, with the far edges exclusive. This
    // one is the whole 4 by 2 area of the third slice only, z from 2 to 3.
    D3DBOX last = {0, 0, 4, 2, 2, 3};
    ASSERT_EQ(volume->LockBox(0, &box, &last, 0), D3D_OK);
    // 4 pixels of 4 bytes make a 16 byte row, and 2 rows make a 32 byte slice, so the 32 byte fill
    // writes just the locked slice.
    EXPECT_EQ(box.RowPitch, 16);
    EXPECT_EQ(box.SlicePitch, 32);
    std::memset(box.pBits, 0x5C, 32);
    ASSERT_EQ(volume->UnlockBox(0), D3D_OK);
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
    const uint8_t* bytes = static_cast<const uint8_t*>(box.pBits);
    // Under a lock of the whole volume the third slice starts at byte 64. Byte 63 ends the second
    // slice and must still be zero, which shows that the boxed lock pointed at the right place.
    EXPECT_EQ(bytes[2 * 32], 0x5C);
    EXPECT_EQ(bytes[2 * 32 - 1], 0);
    volume->UnlockBox(0);
    // Back is 4 while the volume is only 3 deep.
    D3DBOX outside = {0, 0, 4, 2, 0, 4};
    EXPECT_EQ(volume->LockBox(0, &box, &outside, 0), D3DERR_INVALIDCALL);
    IDirect3DVolumeTexture9* blocks = nullptr;
    EXPECT_EQ(device->CreateVolumeTexture(4, 4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &blocks), D3DERR_INVALIDCALL);

    // One slot takes either kind of texture, and the second call replaces the first. The slot is
    // emptied before the test drops its references, so no released texture stays bound.
    ASSERT_EQ(device->SetTexture(2, cube), D3D_OK);
    ASSERT_EQ(device->SetTexture(2, volume), D3D_OK);
    device->SetTexture(2, nullptr);
    cube->Release();
    volume->Release();
}

TEST_F(RecordingFixture, PlainResetIsRefusedWhileDefaultPoolObjectsLiveButExtendedIsNot) {
    // Both kinds of device run in one test, so each pass builds its own and tears it down again at
    // the end.
    for (bool extended : {false, true}) {
        Create(extended);
        IDirect3DTexture9* managed = nullptr;
        IDirect3DSurface9* target = nullptr;
        ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), D3D_OK);
        ASSERT_EQ(device->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, &target), D3D_OK);
        // Only the render target counts. The managed texture does not, and neither do the back
        // buffer and depth surface that came with the device.
        EXPECT_EQ(control->LiveDefaultPoolObjects(), 1);
        D3DPRESENT_PARAMETERS pp;
        device->GetPresentParameters(&pp);
        pp.BackBufferWidth = 128;
        // The comparison gives true for a successful reset, so the plain device must refuse while
        // the target lives and the extended one must accept.
        EXPECT_EQ(device->Reset(&pp) == D3D_OK, extended);
        target->Release();
        // With the target gone both devices reset, although the managed texture is still held.
        EXPECT_EQ(device->Reset(&pp), D3D_OK);
        // Fetched only after the last reset, so its width shows the new parameters took effect. It
        // is released before teardown.
        IDirect3DSurface9* bb = nullptr;
        ASSERT_EQ(device->GetBackBuffer(0, 0, &bb), D3D_OK);
        D3DSURFACE_DESC desc;
        bb->GetDesc(&desc);
        EXPECT_EQ(desc.Width, 128u);
        bb->Release();
        managed->Release();
        // TearDown leaves the pointers as they were. They are nulled here because the test
        // framework calls TearDown once more after the last pass, which would otherwise release
        // both objects twice.
        TearDown();
        device = nullptr;
        d3d = nullptr;
    }
}

TEST_F(RecordingFixture, DrawsAreRecordedAndCheckedAgainstTheirBuffers) {
    Create(false);
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    // Four vertices of 24 bytes and six 16-bit indices are exactly one quad, so shifting a draw by
    // even one element runs past a buffer.
    ASSERT_EQ(device->CreateVertexBuffer(4 * 24, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
    IDirect3DShader9* ps = nullptr;
    ShaderConstant table[] = {{"tint", 0, 1}};
    ASSERT_EQ(device->CreatePixelShader("void main(){}", table, 1, &ps), D3D_OK);
    EXPECT_EQ(ps->FindConstant("tint"), 0);
    // A missing name gives -1 because 0 is a real answer, the one "tint" gets.
    EXPECT_EQ(ps->FindConstant("other"), -1);
    device->SetStreamSource(0, vb, 0, 24);
    device->SetIndices(ib);
    device->SetPixelShader(ps);
    float tint[4] = {1, 0.5f, 0, 1};
    device->SetPixelShaderConstantF(0, tint, 1);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL); // no scene
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    // Two triangles from index 3 need indices 3 to 8, but the buffer ends at 5.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 3, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    // A strip of 2 triangles reads 4 vertices. From vertex 1 that means 1 to 4, and the last one
    // held is 3.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);
    device->EndScene();
    // Five draws were tried and two accepted; a refused draw leaves no record.
    ASSERT_EQ(control->Draws().size(), 2u);
    EXPECT_EQ(control->Draws()[0].kind, RECORDED_DRAW_INDEXED);
    EXPECT_EQ(control->Draws()[0].primCount, 2u);
    EXPECT_EQ(control->Draws()[0].pixelShader, ps);
    // The record holds the constants as they stood at the draw: component 1 of register 0 is the
    // 0.5 of the tint.
    EXPECT_EQ(control->Draws()[0].pixelConstant0[1], 0.5f);
    EXPECT_EQ(control->Draws()[1].type, D3DPT_TRIANGLESTRIP);
    // Bindings are cleared before the buffers and the shader are released.
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    device->SetPixelShader(nullptr);
    ps->Release();
    vb->Release();
    ib->Release();
}

TEST_F(RecordingFixture, QueriesAnswerAtOnceAndLostStatesReachPresent) {
    Create(false);
    IDirect3DQuery9* q = nullptr;
    ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_EVENT, &q), D3D_OK);
    uint32_t done = 0;
    EXPECT_EQ(q->GetData(&done, 4, D3DGETDATA_FLUSH), D3DERR_INVALIDCALL); // not issued
    q->Issue(D3DISSUE_END);
    // The first GetData after Issue already has the answer, so no polling loop is needed here.
    EXPECT_EQ(q->GetData(&done, 4, D3DGETDATA_FLUSH), D3D_OK);
    EXPECT_EQ(done, 1u);
    q->Release();

    // A state set through the control stays until it is changed, so both calls report the same
    // code.
    for (HRESULT state : {D3DERR_DEVICELOST, D3DERR_DEVICEREMOVED, D3DERR_DEVICEHUNG}) {
        control->SetDeviceState(state);
        EXPECT_EQ(device->TestCooperativeLevel(), state);
        EXPECT_EQ(device->Present(), state);
    }
    control->SetDeviceState(D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS pp;
    device->GetPresentParameters(&pp);
    EXPECT_EQ(device->Reset(&pp), D3DERR_DEVICELOST); // not yet resettable
    control->SetDeviceState(D3DERR_DEVICENOTRESET);
    // The failure is used up by one reset. The next one succeeds without the state being set
    // again, and it also brings the device back to D3D_OK, as the last two checks show.
    control->FailNextResets(1);
    EXPECT_EQ(device->Reset(&pp), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(), D3D_OK);
}

TEST_F(RecordingFixture, ClearsShowInTheKeptPresentedFrame) {
    Create(false);
    device->SetKeepPresentedFrame(true);
    // Covers x from 4 to 11 and y from 2 to 5. The clear before it is set fills the whole target,
    // the one after it only this rectangle.
    D3DVIEWPORT9 vp{4, 2, 8, 4, 0, 1};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1, 0);
    device->SetViewport(&vp);
    // Depth and stencil can be cleared along with the colour because Create asked for an automatic
    // D24S8 surface.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFFFF0000u, 1, 0);
    ASSERT_EQ(device->Present(), D3D_OK);
    uint32_t w = 0, h = 0;
    const uint32_t* px = nullptr;
    ASSERT_TRUE(device->GetPresentedFrame(&w, &h, &px));
    EXPECT_EQ(w, 64u);
    EXPECT_EQ(px[0], 0xFF102030u);
    // Index is y * 64 + x. (4, 2) and (11, 5) are the first and last pixels inside the viewport;
    // (12, 6) lies just beyond its corner and keeps the earlier colour.
    EXPECT_EQ(px[2 * 64 + 4], 0xFFFF0000u);
    EXPECT_EQ(px[5 * 64 + 11], 0xFFFF0000u);
    EXPECT_EQ(px[6 * 64 + 12], 0xFF102030u);
}

// A clear to the colour the whole target already has is skipped; a partial
// clear or a locked write in between must still be cleared away.
TEST_F(RecordingFixture, RepeatedClearsRefillWhatOtherWritesChanged) {
    Create(false);
    device->SetKeepPresentedFrame(true);
    D3DVIEWPORT9 full{0, 0, 64, 32, 0, 1};
    D3DVIEWPORT9 part{4, 2, 8, 4, 0, 1};
    // Presents, then reads one pixel of the kept frame. It returns a value, so it uses EXPECT and
    // not ASSERT, and falls back to 0xDEAD, which matches no colour expected below.
    auto presented = [&](uint32_t x, uint32_t y) {
        EXPECT_EQ(device->Present(), D3D_OK);
        uint32_t w = 0, h = 0;
        const uint32_t* px = nullptr;
        EXPECT_TRUE(device->GetPresentedFrame(&w, &h, &px));
        EXPECT_TRUE(x < w && y < h);
        return px && x < w && y < h ? px[y * w + x] : 0xDEADu;
    };
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0u, 1, 0);
    EXPECT_EQ(presented(63, 31), 0xFF000000u); // no alpha in the format
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1, 0);
    // The pixel (5, 3) read after the next full clear lies in this rectangle. It would stay red if
    // the full clear were skipped for having the same colour as the previous full one.
    device->SetViewport(&part);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1, 0);
    device->SetViewport(&full);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1, 0);
    EXPECT_EQ(presented(5, 3), 0xFF102030u);

    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* green = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, &back), D3D_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 1, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &green), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(green->LockRect(&locked, nullptr, 0), D3D_OK);
    for (int i = 0; i < 8; ++i)
        static_cast<uint32_t*>(locked.pBits)[i] = 0xFF00FF00u;
    green->UnlockRect();
    // Null rectangles stretch the whole 8 by 1 source over the whole back buffer. Every source
    // pixel is the same green, so any pixel of the target can be checked.
    ASSERT_EQ(device->StretchRect(green, nullptr, back, nullptr, D3DTEXF_POINT), D3D_OK);
    green->Release();
    back->Release();
    EXPECT_EQ(presented(7, 0), 0xFF00FF00u);
    // Same colour as the last clear, but the stretch came in between, so it has to fill again.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1, 0);
    EXPECT_EQ(presented(7, 0), 0xFF102030u);
}

// Targets start all zero without being filled; a first clear to zero must
// still wipe what a copy wrote into a fresh target.
TEST_F(RecordingFixture, FreshTargetsReadZeroAndAFirstClearToZeroWipesACopy) {
    Create(false);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(64, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture),
              D3D_OK);
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* readBack = nullptr;
    IDirect3DSurface9* green = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &target), D3D_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(64, 32, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &readBack), D3D_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 1, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &green), D3D_OK);
    // Copies the target into the system memory surface on every call, so each read sees the
    // current contents. That surface has the target's size and format, as GetRenderTargetData
    // requires. Rows are found by Pitch, not by width.
    auto pixel = [&](int x, int y) {
        EXPECT_EQ(device->GetRenderTargetData(target, readBack), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(readBack->LockRect(&locked, nullptr, 0), D3D_OK);
        uint32_t v = 0xDEADu;
        if (locked.pBits)
            std::memcpy(&v, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        readBack->UnlockRect();
        return v;
    };
    EXPECT_EQ(pixel(0, 0), 0u);
    EXPECT_EQ(pixel(63, 31), 0u);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(green->LockRect(&locked, nullptr, 0), D3D_OK);
    for (int i = 0; i < 8; ++i)
        static_cast<uint32_t*>(locked.pBits)[i] = 0xFF00FF00u;
    green->UnlockRect();
    ASSERT_EQ(device->StretchRect(green, nullptr, target, nullptr, D3DTEXF_POINT), D3D_OK);
    EXPECT_EQ(pixel(7, 0), 0xFF00FF00u);
    ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
    D3DVIEWPORT9 full{0, 0, 64, 32, 0, 1};
    device->SetViewport(&full);
    // Zero is also what the target started with. Were it still taken for untouched after the copy,
    // this clear would be skipped and the green would remain.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0u, 1, 0), D3D_OK);
    EXPECT_EQ(pixel(7, 0), 0u);
    green->Release();
    readBack->Release();
    target->Release();
    texture->Release();
}

// A store's bytes: zero when made, the kept part kept and the rest zero
// when resized, and copies that do not share.
TEST(ZeroedBytes, StartZeroKeepTheirPrefixAndCopyApart) {
    ZeroedBytes a;
    EXPECT_TRUE(a.empty());
    a.assign(16, 0);
    ASSERT_EQ(a.size(), 16u);
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a.data()[i], 0) << i;
    a.assign(4, 7);
    for (size_t i = 0; i < 4; ++i)
        a.data()[i] = uint8_t(i + 1);
    // The store held 16 bytes earlier and then 4. Growing to 8 must keep the 4 and zero the rest,
    // whatever lay there before.
    a.resize(8);
    const uint8_t grown[8] = {1, 2, 3, 4, 0, 0, 0, 0};
    ASSERT_EQ(a.size(), 8u);
    EXPECT_EQ(std::memcmp(a.data(), grown, 8), 0);
    a.resize(2);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a.data()[1], 2);
    ZeroedBytes b = a;
    b.data()[0] = 9;
    EXPECT_EQ(a.data()[0], 1);
    // Given 32 bytes first, so that the assignment has to replace a larger store and take over the
    // size of 2.
    ZeroedBytes c;
    c.assign(32, 0);
    c = b;
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c.data()[0], 9);
    ZeroedBytes d = std::move(c);
    EXPECT_EQ(d.size(), 2u);
    a.resize(0);
    EXPECT_TRUE(a.empty());
}

TEST(Formats, LevelSizesAndFvfLayouts) {
    // DXT1 packs 4 by 4 pixels into 8 bytes, so 8 by 8 is 4 blocks, 32 bytes. DXT5 uses 16 byte
    // blocks, and a single pixel still takes a whole one. L8 is 3 * 5 = 15 bytes, with no row
    // padding.
    EXPECT_EQ(FormatLevelBytes(D3DFMT_DXT1, 8, 8), 32u);
    EXPECT_EQ(FormatLevelBytes(D3DFMT_DXT5, 1, 1), 16u);
    EXPECT_EQ(FormatLevelBytes(D3DFMT_L8, 3, 5), 15u);
    // Position takes 12 bytes, diffuse 4 and one pair of texture coordinates 8, 24 in all. The
    // texture element therefore starts at 12 + 4 = 16.
    EXPECT_EQ(StrideFromFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1), 24u);
    D3DVERTEXELEMENT9 e[8];
    ASSERT_EQ(ElementsFromFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, e, 8), 3);
    EXPECT_EQ(VertexElementLocation(e[1]), 2);
    EXPECT_EQ(e[2].Offset, 16);
}

} // namespace
