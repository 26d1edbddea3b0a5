// The model camera: its settings, composite cameras chosen by start frame,
// the display aspect clamp, following a model's camera node and the orbit
// clamp.
#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderSettings.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Engine3d/Util/LooseDataFolder.h"
#include "GvarTableCheck.h"
#include "ModelKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Checks the model camera from its settings table up to following a node of a loaded model. The
// composite tests build a scene by hand, put a time into animation channel 0 and see which camera
// FindCompositeCamera picks, with SceneCameraNumber giving its number. The other tests set up a
// CModelCamera, call Update and read the CCamara it returns. Render settings, camera settings and
// hooks are global, so the test that changes them puts them back at the end.
const int I = GVAR_TYPE_INT, F = GVAR_TYPE_FLOAT;

TEST(ModelCameraSettings, SevenSettings) {
    // The defaults are six-digit texts: 1.77778 is 16/9 and 1.33333 is 4/3.
    const GvarRow rows[] = {
        {"PhysicalAspectRatio", F, 0, "1.77778"},
        {"CameraAspectRatio", F, 0, "1.77778"},
        {"CameraDefViewAspect", F, 0, "1.33333"},
        {"CameraViewScaleX", F, 0, "1"},
        {"CameraViewScaleY", F, 0, "1"},
        {"ShowSceneCamera", I, 0, "0"},
        {"MaxRatio", F, 0, "1.77778"},
    };
    CheckGvarTable(rows);
    EXPECT_STREQ(FindGvar("CameraAspectRatio")->GetDescriptor(), "Camera aspect ratio\n");
    EXPECT_STREQ(FindGvar("PhysicalAspectRatio")->GetDescriptor(), "Physical aspect ratio\n");
}

// A holder node with a "Cam-Composite" section and three camera nodes.
struct CompositeScene : ::testing::Test {
    CModelo* model = nullptr;
    CNodo3D* holder = nullptr;
    // Stands in for a running animation; its player time is the frame that the camera choice
    // reads.
    sAnimInstance playing;

    void SetUp() override {
        CEscena* s = MakeModelScene("composite.M3D", 0);
        holder = AddNamedNode(*s, "D_Cam-Composite", s->first);
        holder->properties = new CIniFile();
        const char* cams[3] = {"CamA", "CamB", "CamC"};
        // Each camera runs from its start frame up to the next one: CamA from 0, CamB from 50,
        // CamC from 120.
        const float starts[3] = {0, 50, 120};
        for (int k = 0; k < 3; ++k) {
            CNodo3D* c = AddNamedNode(*s, cams[k], s->first);
            c->SetObject(new CCamara());
            char key[16];
            // Keys count from 01, so CamB, at index 1, is described by 02_StartFrame and 02_Camera
            // and is reported as camera number 2.
            std::snprintf(key, sizeof(key), "%02d_StartFrame", k + 1);
            holder->properties->SetFloat("Cam-Composite", key, starts[k], 1);
            std::snprintf(key, sizeof(key), "%02d_Camera", k + 1);
            holder->properties->SetString("Cam-Composite", key, cams[k]);
        }
        // Comes after the last node is added, because the model's entries are looked up by node
        // index.
        NumberNodes(s);
        model = MakeModel(s);
    }
    void TearDown() override {
        // The animation belongs to the fixture, so the model must let go of it before it is
        // deleted.
        model->channels[0].current = nullptr;
        delete model;
    }
    // Sets the frame, asks for the camera and returns its name, or null when none fits. The
    // default name "root" leaves the choice to the frames.
    const char* At(float frame, const char* name = "root") {
        playing.player.time = frame;
        model->channels[0].current = &playing;
        CNodo3D* n = FindCompositeCamera(model, holder, name);
        return n ? n->GetName() : nullptr;
    }
};

TEST_F(CompositeScene, StartFramesPickTheCamera) {
    // 60 lies between the starts 50 and 120.
    EXPECT_STREQ(At(60), "CamB");
    EXPECT_EQ(SceneCameraNumber(), 2);
    EXPECT_STREQ(At(130), "CamC");
    EXPECT_EQ(SceneCameraNumber(), 3);
    // A start frame belongs to its own camera: 0 already counts as reached.
    EXPECT_STREQ(At(0), "CamA");
    // A name other than "root" that matches a node wins over the frames.
    EXPECT_STREQ(At(130, "Cam?"), "CamA");
    EXPECT_STREQ(At(130, "camc"), "CamC"); // case-sensitive: falls back to the frames

    // With the first start moved from 0 to 10, frame 5 comes before all three starts, so there is
    // no camera and the number falls back to 0.
    holder->properties->SetFloat("Cam-Composite", "01_StartFrame", 10, 1);
    EXPECT_EQ(At(5), nullptr);
    EXPECT_EQ(SceneCameraNumber(), 0);

    // The camera follows the holder and takes the chosen camera's pose.
    CModelCamera camera;
    camera.SetNodeEntry(model->GetEntry(holder->nodeIndex));
    playing.player.time = 60;
    model->channels[0].current = &playing;
    camera.Update();
    // The number was 0 before, so Update itself must have made the choice.
    EXPECT_EQ(SceneCameraNumber(), 2);
    // The camera still refers to an entry of the model, which TearDown deletes.
    camera.Release();
}

TEST(ModelCamera, AspectClamp) {
    RenderVars saved = GetRenderVars();
    ModelCameraVars savedCamera = GetModelCameraVars();
    struct Case {
        float cameraAspect, physical, aspect, scaleY;
    };
    // A camera aspect wider than the physical one is cut to it, and the excess goes into zoomY:
    // 2.37 over 1.7777778 gives about 1.333, and 6 over 5.3333335 gives 1.125. The narrower 1.6
    // stays as it is with a zoom of 1.
    const Case cases[] = {{2.37f, 1.7777778f, 1.7777778f, 2.37f / 1.7777778f},
                          {1.6f, 1.7777778f, 1.6f, 1.0f},
                          {6.0f, 5.3333335f, 5.3333335f, 6.0f / 5.3333335f}};
    CModelCamera camera;
    for (const Case& c : cases) {
        GetRenderVars().CameraAspectRatio = c.cameraAspect;
        GetRenderVars().PhysicalAspectRatio = c.physical;
        CCamara* out = camera.Update();
        EXPECT_FLOAT_EQ(out->aspect, c.aspect) << c.cameraAspect;
        EXPECT_NEAR(out->zoomY, c.scaleY, 1e-5f) << c.cameraAspect;
    }
    // The front-end menu keeps its own aspect.
    GetModelCameraHooks().menuKeepsAspect = [] { return true; };
    GetRenderVars().CameraAspectRatio = 2.37f;
    GetRenderVars().PhysicalAspectRatio = 1.7777778f;
    // The same numbers as the first case, which was cut to 1.7777778 while no menu hook was set.
    EXPECT_FLOAT_EQ(camera.Update()->aspect, 2.37f);
    GetModelCameraHooks().menuKeepsAspect = nullptr;
    GetRenderVars() = saved;
    GetModelCameraVars() = savedCamera;
}

TEST(ModelCamera, DefaultsNodeNameAndOrbitClamp) {
    CModelCamera camera;
    EXPECT_FLOAT_EQ(camera.nearPlane, 10.0f);
    EXPECT_FLOAT_EQ(camera.farPlane, 100000.0f);
    // A quarter turn in radians, 90 degrees.
    EXPECT_FLOAT_EQ(camera.fov, 1.5707964f);
    EXPECT_FALSE(camera.IsPerspective());
    EXPECT_STREQ(camera.GetNodeName(), "root");
    camera.SetNodeName("Camera_Composite_Long");
    // Only the first seven characters of a node name are kept, so longer names that begin alike
    // become the same.
    EXPECT_STREQ(camera.GetNodeName(), "Camera_");

    // Looking from the side (yaw 90 degrees) clamped to at most 10 degrees of yaw.
    camera.target = V3D(0, 0, 0);
    camera.position = V3D(-10, 0, 0);
    // The limits are in degrees, while DirectionToAngles gives radians; 10 degrees are about
    // 0.1745. The camera moves around the target and keeps its distance of 10.
    camera.OrbitClampYaw(-10.0f, 10.0f);
    const V3D p = camera.position;
    EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 10.0f, 1e-3f);
    const V3D a = CCamara::DirectionToAngles(camera.target - camera.position);
    // Either limit may be the one reached, so the sign is left open.
    EXPECT_NEAR(std::fabs(a.y), 10.0f * 3.14159265f / 180.0f, 1e-3f);
}

TEST(ModelCamera, FollowsAModelCameraNode) {
    LooseDataFolder folder;
    ManagerReset reset;
    // Writes into the working folder, so the folder object has to exist first.
    m3dw::WriteSampleData(".");
    CModeloHandle h("Models/Props/Chest/Chest.M3D");
    CModelCamera camera;
    EXPECT_FALSE(camera.SetNode(&h, -1)); // no composite or "Camera01" node
    const int n = h.FindNode("DC_Camera");
    // The failed attempt above does not keep a later call with a valid index from working.
    ASSERT_TRUE(camera.SetNode(&h, n));
    CCamara* out = camera.Update();
    V3D position, angles;
    float fov = 0;
    // Reads the pose straight from the handle, as a second route to compare the camera's result
    // with.
    ASSERT_TRUE(h.GetNodeCameraPose("DC_Camera", &position, &angles, &fov, false));
    EXPECT_NEAR(out->position.x, position.x, 1e-3f);
    EXPECT_NEAR(out->position.z, position.z, 1e-3f);
    EXPECT_NEAR(out->angles.x, angles.x, 1e-4f);
    EXPECT_FLOAT_EQ(out->fov, fov);
    EXPECT_EQ(out->mode, CCamara::MODE_ANGLES);
    // Lets go of the node while the handle still holds the model.
    camera.Release();
}

} // namespace
