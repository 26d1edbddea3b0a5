// The floor table and map elements built from the level's dummies, and the
// native that shows and hides elements.
#include "Engine3d/Engine/LevelWorld.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/MapElements.h"
#include "WorldTestUtil.h"

#include <cstring>

namespace {

// Dummies are added through a free function rather than through the world, so TearDown drops them
// itself; a later test that builds a floor table or elements would otherwise find them.
class MapElementsTest : public WorldTest {
protected:
    void TearDown() override {
        ClearMapDummies();
        WorldTest::TearDown();
    }
    // Matches any part of a line, so a test can give just the telling piece of a message.
    bool Logged(const std::string& text) const {
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    // Runs the native on a stream of a name, a point, a radius and a flag (cut to `keep` bytes).
    void Activate(const char* name, V3D at, float radius, int show, int keep = -1) {
        // Both streams work on this one buffer: the first writes the arguments, the second hands
        // the same bytes to the native.
        char bytes[512];
        cFileMem stream(bytes, sizeof(bytes), 0);
        stream.Open("args", FILE_MODE_WRITE | FILE_MODE_NEW);
        stream.WriteString(name);
        stream.WriteFloat(at.x);
        stream.WriteFloat(at.y);
        stream.WriteFloat(at.z);
        stream.WriteFloat(radius);
        stream.WriteInt32(show);
        // By default the reader gets exactly what was written. A smaller `keep` ends the stream
        // early, which makes the native run out of arguments.
        const int size = keep < 0 ? stream.Tell() : keep;
        cFileMem in(bytes, size, 0);
        in.Open("args", FILE_MODE_READ);
        FindNativeScriptFunc("MapElementsActivate")(&in);
    }
};

} // namespace

TEST_F(MapElementsTest, FloorIndicesByHeight) {
    // Before Build2DMap has run there is no switch to compare with, so every height gives floor 1.
    EXPECT_EQ(GetFloorIndex(-10), 1);
    EXPECT_EQ(GetFloorIndex(1e9f), 1);
    // Added top first on purpose: the table must come out ordered by height, not by the order of
    // the dummies.
    AddMapDummy("DM_2DMapSwitchTop", V3D(0, 500, 0), V3D(), true);
    AddMapDummy("DM_2DMapSwitchGround", V3D(0, 0, 0), V3D(), true);
    AddMapDummy("DM_2DMapLinkUpGround_1", V3D(5, 3, 7), V3D(), true);
    Build2DMap();
    const struct {
        float height;
        // Floor numbers start at 1, and a height equal to a switch already counts as the floor
        // above it: 0 gives 2 and 500 gives 3, while 100 lies between the switches and stays on 2.
        int floor;
    } cases[] = {{-10, 1}, {0, 2}, {100, 2}, {500, 3}, {600, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(GetFloorIndex(c.height), c.floor) << c.height;
    const sFloorTable* t = GetFloorTable();
    // Two switches make three entries, since entry 0 is the floor below the lowest switch.
    // "Ground" is therefore entry 1 although GetFloorIndex calls it 2.
    ASSERT_EQ(t->count, 3);
    EXPECT_STREQ(t->floors[1].name, "Ground");
    ASSERT_EQ(t->floors[1].upCount, 1);
    // The link keeps the dummy's x and z, but its height of 3 is replaced by 1.
    EXPECT_EQ(t->floors[1].up[0], V3D(5, 1, 7));
    EXPECT_TRUE(Logged("WARNING : Dummy DM_2DMapLinkUpTop* not found in Map"));
    EXPECT_TRUE(Logged("WARNING : Dummy DM_2DMapLinkDownGround* not found in Map"));
    EXPECT_FALSE(Logged("DM_2DMapLinkUpGround* not found"));
}

TEST_F(MapElementsTest, SwitchesAndLinksPastTheTableAreIgnored) {
    // Seventeen switches and the entry below them would need 18 places. The table holds 16, so two
    // switches are left out, with one warning for each.
    for (int i = 0; i < 17; ++i)
        AddMapDummy(("DM_2DMapSwitchF" + std::to_string(i)).c_str(), V3D(0, float(100 * i), 0), V3D(), true);
    for (int i = 0; i < 10; ++i)
        AddMapDummy(("DM_2DMapLinkUpF3_" + std::to_string(i)).c_str(), V3D(), V3D(), true);
    Build2DMap();
    EXPECT_EQ(GetFloorTable()->count, 16);
    EXPECT_EQ(CountLines("WARNING : Build2DMap: more than 15"), 2);
    int ups = 0;
    // Looked up by name, so the test does not depend on which entry F3 lands in. Of its ten up
    // links eight are kept.
    for (int i = 0; i < 16; ++i)
        if (!std::strcmp(GetFloorTable()->floors[i].name, "F3"))
            ups = GetFloorTable()->floors[i].upCount;
    EXPECT_EQ(ups, 8);
}

TEST_F(MapElementsTest, ElementsFromDummiesAndTheirNative) {
    // The element's name is the part after the first number, and a trailing number is dropped:
    // this one gives "Torch". "DM_Element_x" has no such part, so it is logged and makes no
    // element.
    AddMapDummy("DM_Element_001_Torch_02", V3D(10, 0, 0), V3D(), true);
    AddMapDummy("DM_Element_002_Fan", V3D(20, 0, 0), V3D(), true);
    AddMapDummy("DM_Element_x", V3D(), V3D(), true);
    CreateMapElements();
    EXPECT_TRUE(Logged("'DM_Element_x' has no element name"));
    // The list runs from the newest element to the oldest, so the fan, whose dummy came second, is
    // its head.
    cMapElement* fan = GetFirstMapElement();
    ASSERT_NE(fan, nullptr);
    cMapElement* torch = fan->GetNext();
    ASSERT_NE(torch, nullptr);
    EXPECT_EQ(torch->GetNext(), nullptr);
    EXPECT_STREQ(fan->GetName(), "Fan");
    EXPECT_STREQ(torch->GetName(), "Torch");
    // The name serves as both folder and file name, and the loop animation is looked for in the
    // "Anm" folder beside the model.
    EXPECT_STREQ(torch->GetModel().GetName(), "Models/Elements/Torch/Torch.m3d");
    EXPECT_STREQ(torch->GetModel().GetAnimationName(torch->GetLoopAnimation()), "Models/Elements/Torch/Anm/Loop.m3d");
    EXPECT_EQ(torch->GetModel().GetChannelAnimation(0), torch->GetLoopAnimation());
    EXPECT_STREQ(torch->GetModel().GetPivotNode(), "DC_Root");
    EXPECT_TRUE(torch->GetModel().IsCollisionEnabled());

    // A radius of 0 still finds an element at exactly that point, but not one half a unit away.
    // Names are case sensitive, whatever the radius.
    EXPECT_EQ(FindMapElement("Torch", 10, 0, 0, 0), torch);
    EXPECT_EQ(FindMapElement("Torch", 10.5f, 0, 0, 0), nullptr);
    EXPECT_EQ(FindMapElement("torch", 10, 0, 0, 1), nullptr);
    Activate("Torch", V3D(10, 0, 1), 2, 0);
    EXPECT_FALSE(torch->GetModel().IsShown());
    // The torch is already hidden and the flag is 1, so a native that acted on partial arguments
    // would show it again and be noticed.
    Activate("Torch", V3D(10, 0, 1), 2, 1, 20); // cut short: nothing happens
    EXPECT_FALSE(torch->GetModel().IsShown());
    Activate("Torch", V3D(10, 0, 1), 2, 1);
    EXPECT_TRUE(torch->GetModel().IsShown());

    // Elements off screen do not animate.
    world->Update(0.1f);
    EXPECT_EQ(torch->GetModel().GetAnimationTime(), 0.0f);
    world->ClearAll();
    EXPECT_EQ(GetFirstMapElement(), nullptr);
}

TEST_F(MapElementsTest, PreloadLoadsThroughATemporaryHandle) {
    // The counters run on across tests, so only the differences from here count.
    const int loads = ModelCounters().loads;
    const int adds = ModelCounters().animationAdds;
    PreloadModel("Models/Box.m3d");
    PreloadModelAnimation("Models/Box.m3d", "Models/Box/Anm/Open.m3d");
    // Each call loads the model for itself: the second does not reuse the first one's, which gives
    // two loads and one added animation.
    EXPECT_EQ(ModelCounters().loads, loads + 2);
    EXPECT_EQ(ModelCounters().animationAdds, adds + 1);
}
