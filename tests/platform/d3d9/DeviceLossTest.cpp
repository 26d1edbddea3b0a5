/*
 * Drives the device-loss handling through simulated device states and checks what it asks of its
 * host. Start creates a device on the recording backend, by the plain or the extended route, and
 * installs host callbacks that read and write the fixture's fields. A test then sets a state
 * through Control, calls HandleDeviceLost as a frame would, and compares the callbacks logged in
 * calls. The host and the extended library are shared by the whole process, so TearDown has to
 * undo both.
 */
#include "platform/d3d9/Direct3D.h"
#include "platform/d3d9/Direct3D9Ex.h"
#include "platform/d3d9/RecordingDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stands in for the application: paused, loading and lostVar are its state, and resetResult
// decides whether the next reset succeeds.
struct LossFixture : ::testing::Test {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    bool paused = false;
    bool loading = false;
    int lostVar = 0;
    int resets = 0;
    HRESULT resetResult = D3D_OK;
    std::vector<std::string> calls;

    void Start(bool extended) {
        RecordingSystem system = MakeStandardRecordingSystem();
        system.offersExtended = extended;
        InstallRecordingBackend(system);
        EXPECT_EQ(LoadDirect3D9Ex(), extended);
        d3d = extended ? GetDirect3D9Ex() : Direct3DCreate9(D3D_SDK_VERSION);
        // TearDown releases d3d on both routes, so the pointer from GetDirect3D9Ex needs a
        // reference of its own here.
        if (extended)
            d3d->AddRef();
        D3DPRESENT_PARAMETERS pp;
        pp.Windowed = 1;
        pp.BackBufferWidth = 32;
        pp.BackBufferHeight = 32;
        HRESULT hr = CreateDeviceEx(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
        // Without the extension CreateDeviceEx must answer E_FAIL, and the caller falls back to
        // the ordinary CreateDevice.
        if (!extended) {
            EXPECT_EQ(hr, E_FAIL);
            hr = d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
        }
        ASSERT_EQ(hr, D3D_OK);
        EXPECT_EQ(device->IsExtended(), extended);
        DeviceLossHost host;
        host.device = [this] { return device; };
        host.direct3d = [this] { return d3d; };
        host.windowed = [] { return true; };
        host.setBackBufferFormat = [this](D3DFORMAT f) { calls.push_back("format" + std::to_string(int(f))); };
        // The attempt is logged and counted before resetResult can fail it, so failed resets show
        // up too. Otherwise the device is reset with its current parameters.
        host.reset3D = [this] {
            calls.push_back("reset");
            ++resets;
            if (FAILED(resetResult))
                return resetResult;
            D3DPRESENT_PARAMETERS pp;
            device->GetPresentParameters(&pp);
            return ResetDeviceEx(device, &pp);
        };
        host.pumpMessages = [this] { calls.push_back("pump"); };
        host.getPaused = [this] { return paused; };
        host.setPaused = [this](bool p) {
            paused = p;
            calls.push_back(p ? "pause" : "unpause");
        };
        host.stopAllRumble = [this] { calls.push_back("rumble"); };
        host.loadingLevel = [this] { return loading; };
        host.getLostDevice = [this] { return lostVar; };
        host.setLostDevice = [this](int v) { lostVar = v; };
        SetDeviceLossHost(host);
    }
    void TearDown() override {
        // The callbacks hold this fixture's address, so an empty host replaces them before the
        // fixture goes away.
        SetDeviceLossHost(DeviceLossHost{});
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        UnloadDirect3D9Ex();
    }
    RecordingDeviceControl* Control() { return GetRecordingControl(device); }
    // Returns the log as one line and empties it, so each comparison covers just the calls since
    // the last one.
    std::string Joined() {
        std::string s;
        for (auto& c : calls)
            s += (s.empty() ? "" : " ") + c;
        calls.clear();
        return s;
    }
};

TEST_F(LossFixture, LostThenResetOnBothPaths) {
    for (bool extended : {false, true}) {
        Start(extended);
        EXPECT_TRUE(HandleDeviceLost());
        Control()->SetDeviceState(D3DERR_DEVICELOST);
        EXPECT_FALSE(HandleDeviceLost());
        EXPECT_EQ(Joined(), "pump pause rumble");
        EXPECT_EQ(lostVar, 1);
        EXPECT_FALSE(HandleDeviceLost()); // still lost: nothing new
        EXPECT_EQ(Joined(), "pump");
        Control()->SetDeviceState(D3DERR_DEVICENOTRESET);
        EXPECT_TRUE(HandleDeviceLost());
        // 22 is the number of D3DFMT_X8R8G8B8. The format is set before the reset, and the pause
        // ends only after it.
        EXPECT_EQ(Joined(), "pump format22 reset unpause");
        EXPECT_EQ(lostVar, 0);
        EXPECT_FALSE(DeviceRemovedOrHung());
        EXPECT_EQ(Control()->ResetCount(), 1);
        // Called by hand to prepare the second pass. gtest calls it again at the end, so both
        // pointers are nulled to prevent a second release.
        TearDown();
        device = nullptr;
        d3d = nullptr;
    }
}

// A pause that was there before the loss must outlive it: after the reset the host is paused again
// and rumble stopped, where the previous test sees an unpause.
TEST_F(LossFixture, AlreadyPausedStaysPausedAndRumbleStopsAgain) {
    Start(false);
    paused = true;
    Control()->SetDeviceState(D3DERR_DEVICELOST);
    HandleDeviceLost();
    Control()->SetDeviceState(D3DERR_DEVICENOTRESET);
    calls.clear();
    EXPECT_TRUE(HandleDeviceLost());
    EXPECT_TRUE(paused);
    EXPECT_EQ(Joined(), "pump format22 reset pause rumble");
}

TEST_F(LossFixture, NotResetWhileLoadingAndRemovedOrHungNoted) {
    Start(true);
    Control()->SetDeviceState(D3DERR_DEVICENOTRESET);
    loading = true;
    EXPECT_FALSE(HandleDeviceLost());
    EXPECT_EQ(resets, 0);
    loading = false;
    // Neither state holds up the frame: the handler returns true and just raises the flag, which
    // stays up until a reset succeeds.
    for (HRESULT state : {D3DERR_DEVICEREMOVED, D3DERR_DEVICEHUNG}) {
        Control()->SetDeviceState(state);
        EXPECT_TRUE(HandleDeviceLost());
        EXPECT_TRUE(DeviceRemovedOrHung());
    }
    Control()->SetDeviceState(D3DERR_DEVICENOTRESET);
    resetResult = D3DERR_INVALIDCALL;
    EXPECT_FALSE(HandleDeviceLost()); // a failed reset leaves it for the next frame
    resetResult = D3D_OK;
    EXPECT_TRUE(HandleDeviceLost());
    EXPECT_FALSE(DeviceRemovedOrHung());
}

TEST_F(LossFixture, FailedExtendedCreationTurnsTheExtensionOff) {
    RecordingSystem system = MakeStandardRecordingSystem();
    system.offersExtended = true;
    // Makes one hardware creation fail. That must unload the extension, so the second call gets
    // E_FAIL, as if it had never been offered.
    system.failHalCreations = 1;
    InstallRecordingBackend(system);
    ASSERT_TRUE(LoadDirect3D9Ex());
    D3DPRESENT_PARAMETERS pp;
    pp.Windowed = 1;
    IDirect3DDevice9* d = nullptr;
    EXPECT_NE(CreateDeviceEx(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &d), D3D_OK);
    EXPECT_FALSE(IsDirect3D9ExLoaded());
    EXPECT_EQ(CreateDeviceEx(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &d), E_FAIL);
}

TEST_F(LossFixture, ExtendedPresentFailureReachesTheApplication) {
    Start(true);
    HRESULT seen = D3D_OK;
    // Set after Start, which installs a whole new host and would discard it.
    GetDeviceLossHost().presentError = [&seen](HRESULT hr) { seen = hr; };
    EXPECT_EQ(PresentEx(device), D3D_OK);
    Control()->SetDeviceState(D3DERR_DEVICEHUNG);
    EXPECT_EQ(PresentEx(device), D3DERR_DEVICEHUNG);
    EXPECT_EQ(seen, D3DERR_DEVICEHUNG);
    EXPECT_EQ(CheckDeviceState(device), D3DERR_DEVICEHUNG);
    IDirect3DSurface9* depth = nullptr;
    EXPECT_EQ(CreateDepthStencilSurfaceEx(device, 16, 16, D3DFMT_D24S8, true, &depth), D3D_OK);
    depth->Release();
}

} // namespace
