// Environment presets and the environment manager: typed properties written
// into configuration variables and blended, the presets' script functions,
// master copying, and the manager's choice of target, source and fraction
// from the follow camera's fixed cameras, forced presets and scenes.
#include "Entities/Camera/CameraEntities.h"
#include "Entities/Camera/EnviromentManager.h"
#include "Entities/Camera/FixedCamera.h"
#include "Entities/Camera/ScenePresets.h"
#include "Entities/ObjEntity.h"
#include "Global/Gvar/Gvar.h"
#include "World/WorldTestUtil.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Properties find these variables by name, so the names must match the strings in the tests. They
// are shared by the whole file and keep their values between tests, which is why ResetVars exists.
cFGvar g_float("EnvTestFloat", 0.0f, 0, "environment test");
cIGvar g_int("EnvTestInt", 0, 0, "environment test");
cBGvar g_bool("EnvTestBool", false, 0, "environment test");
cVGvar g_colour("EnvTestColour", 0, 0, 0, 0, 0, "environment test");
// Starts at 5 and is left out of ResetVars; presets try to write 9 to it, and a changed value
// would show that the flag was ignored.
cFGvar g_readOnly("EnvTestReadOnly", 5.0f, GV_READONLY, "environment test");

cBaseScriptType* g_pushedObject = nullptr;
int g_pushedCount = 0;

// Takes the place of the hook that pushes script results. It keeps the object only when the first
// letter is 'o', since reading a pointer from the list for another letter would misread the
// argument. The call counter also shows when nothing was pushed at all, and the return value
// reports one result per letter.
int CaptureObject(lua_State*, const char* letters, va_list values) {
    g_pushedObject = nullptr;
    if (letters[0] == 'o')
        g_pushedObject = va_arg(values, cBaseScriptType*);
    ++g_pushedCount;
    return int(std::strlen(letters));
}

void ResetVars() {
    g_float.SetValue(0);
    g_int.SetValue(0);
    g_bool.SetValue(false);
    g_colour.SetValue(0, 0, 0, 0);
}

// Calls a preset's function the way a script would, with packed arguments. An 's' passes the text
// as it is, while other letters are parsed as a float. There must be one value for each letter,
// since the index is not checked, and std::stof throws on text that is no number.
int CallPreset(cBaseScriptType* p, const char* fn, const char* letters, const std::vector<std::string>& values) {
    sArgCollection args{};
    cScriptArgsWriter w(&args);
    for (size_t i = 0; letters[i]; ++i) {
        if (letters[i] == 's')
            w.WriteString(values[i].c_str());
        else
            w.WriteFloat(std::stof(values[i]));
    }
    return p->CallFunction(fn, &args, nullptr);
}

// Gives each test zeroed variables, the capturing push hook and the environment manager. The env
// pointer is good only until TearDown deletes the preset managers, which happens while the world
// still exists.
class EnvTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ScriptHooks().pushResults = &CaptureObject;
        ResetVars();
        env = GetEnvironmentPresetManager();
    }
    void TearDown() override {
        DeletePresetManagers();
        WorldTest::TearDown();
    }
    CEnviromentManager* env = nullptr;
};

TEST_F(EnvTest, PropertyBlendsAndScriptConversions) {
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    // Each row is a complete small test. Most build their presets on the stack, apart from the
    // manager's registry, and their effect is read from the global variables.
    const Case cases[] = {
        {"integer 10 to 20 and -10 to -20 at 0.25",
         [&] {
             CEnviromentPreset src("s", false), dst("d", false);
             src.AddProperty("EnvTestInt", EP_INTEGER, 10);
             dst.AddProperty("EnvTestInt", EP_INTEGER, 20);
             dst.ApplyAll(0.25f, &src);
             // The exact blend is 10 + 0.25 * 10 = 12.5 and becomes 12; the negative pair gives
             // -12.5 and becomes -12. The result is cut towards zero, so rounding down (-13) would
             // fail.
             EXPECT_EQ(g_int.GetValue(), 12);
             src.ModifyProperty("EnvTestInt", -10);
             dst.ModifyProperty("EnvTestInt", -20);
             dst.ApplyAll(0.25f, &src);
             EXPECT_EQ(g_int.GetValue(), -12);
         }},
        {"bool switches only at 1",
         [&] {
             CEnviromentPreset src("s", false), dst("d", false);
             src.AddProperty("EnvTestBool", EP_BOOL, true);
             dst.AddProperty("EnvTestBool", EP_BOOL, false);
             // The source's true has to hold right up to 0.99; a switch at the half would fail at
             // 0.5.
             for (float f : {0.0f, 0.5f, 0.99f}) {
                 dst.ApplyAll(f, &src);
                 EXPECT_TRUE(g_bool.GetValue()) << f;
             }
             dst.ApplyAll(1.0f, &src);
             EXPECT_FALSE(g_bool.GetValue());
         }},
        {"float and colour mix; no source writes the own value",
         [&] {
             CEnviromentPreset src("s", false), dst("d", false);
             src.AddProperty("EnvTestFloat", EP_FLOAT, 2.0f);
             src.AddProperty("EnvTestColour", EP_COLOR, V4D(0, 0, 0, 0));
             dst.AddProperty("EnvTestFloat", EP_FLOAT, 6.0f);
             dst.AddProperty("EnvTestColour", EP_COLOR, V4D(4, 8, 12, 16));
             dst.ApplyAll(0.25f, &src);
             // 2 + 0.25 * (6 - 2) = 3 for the float, and a quarter of 16 for the colour's last
             // component.
             EXPECT_FLOAT_EQ(g_float.GetValue(), 3.0f);
             EXPECT_FLOAT_EQ(g_colour.GetValue()[3], 4.0f);
             // Without a source there is nothing to mix with, so the fraction of 0.25 is ignored
             // and the full 6 and 8 are written.
             dst.ApplyAll(0.25f, nullptr);
             EXPECT_FLOAT_EQ(g_float.GetValue(), 6.0f);
             EXPECT_FLOAT_EQ(g_colour.GetValue()[1], 8.0f);
         }},
        {"BlendFromCurrent at 0 changes nothing, at 1 writes every kind",
         [&] {
             CEnviromentPreset p("p", false);
             p.AddProperty("EnvTestFloat", EP_FLOAT, 6.0f);
             p.AddProperty("EnvTestInt", EP_INTEGER, 7);
             p.AddProperty("EnvTestBool", EP_BOOL, true);
             p.AddProperty("EnvTestColour", EP_COLOR, V4D(1, 2, 3, 4));
             // This blend starts from what the variable holds at the time of the call, not from
             // another preset, so repeated calls build on each other.
             p.BlendAllFromCurrent(0.0f);
             EXPECT_EQ(g_float.GetValue(), 0.0f);
             EXPECT_EQ(g_int.GetValue(), 0);
             EXPECT_FALSE(g_bool.GetValue());
             p.BlendAllFromCurrent(0.5f);
             EXPECT_FLOAT_EQ(g_float.GetValue(), 3.0f);
             EXPECT_FALSE(g_bool.GetValue()) << "a bool moves only at exactly 1";
             // The float now starts from the 3 left by the half blend, and at 1 the starting value
             // no longer counts.
             p.BlendAllFromCurrent(1.0f);
             EXPECT_FLOAT_EQ(g_float.GetValue(), 6.0f);
             EXPECT_EQ(g_int.GetValue(), 7);
             EXPECT_TRUE(g_bool.GetValue());
             EXPECT_FLOAT_EQ(g_colour.GetValue()[2], 3.0f);
         }},
        {"AddProperty EP_BOOL 0.5 and EP_INTEGER -2.7; an unknown type adds nothing",
         [&] {
             CEnviromentPreset p("p", false);
             // Numbers from a script are converted to the property's type: 0.5 is not enough for
             // true, and -2.7 is cut to -2.
             CallPreset(&p, "AddProperty", "ssf", {"B", "EP_BOOL", "0.5"});
             CallPreset(&p, "AddProperty", "ssf", {"I", "EP_INTEGER", "-2.7"});
             CallPreset(&p, "AddProperty", "ssf", {"X", "EP_TEXT", "1"});
             // Four numbers make a colour whatever the type text says. With "X" refused, that
             // leaves three properties.
             CallPreset(&p, "AddProperty", "ssffff", {"C", "anything", "1", "2", "3", "4"});
             ASSERT_EQ(p.GetPropertyCount(), 3);
             EnvPropertyValue v;
             ASSERT_TRUE(p.GetValue("B", &v));
             EXPECT_EQ(v.kind, EP_BOOL);
             EXPECT_FALSE(v.b);
             ASSERT_TRUE(p.GetValue("I", &v));
             EXPECT_EQ(v.i, -2);
             ASSERT_TRUE(p.GetValue("C", &v));
             EXPECT_EQ(v.kind, EP_COLOR);
             EXPECT_EQ(v.v.w, 4.0f);
             EXPECT_FALSE(p.GetValue("X", &v));
         }},
        {"SetSynchToProperty 0.1 clears, -0.2 sets",
         [&] {
             CEnviromentPreset p("p", false);
             p.AddProperty("F", EP_FLOAT, 1.0f);
             EXPECT_TRUE(p.GetSynch("F"));
             // A fresh property is synchronised, so the flag has to be cleared before setting it
             // can be shown. The conversion is not a plain test for non-zero: 0.1 counts as false,
             // yet -0.2 counts as true.
             CallPreset(&p, "SetSynchToProperty", "sf", {"F", "0.1"});
             EXPECT_FALSE(p.GetSynch("F"));
             CallPreset(&p, "SetSynchToProperty", "sf", {"F", "-0.2"});
             EXPECT_TRUE(p.GetSynch("F"));
             // A missing property reads as not synchronised, so false alone does not prove that
             // the property exists.
             EXPECT_FALSE(p.GetSynch("Missing"));
         }},
        {"CopyFrom clones with bSynch set",
         [&] {
             CEnviromentPreset src("s", false), dst("d", false);
             src.AddProperty("F", EP_FLOAT, 2.0f);
             src.AddProperty("I", EP_INTEGER, 3);
             src.SetSynch("F", false);
             dst.AddProperty("Old", EP_BOOL, true);
             // The copy replaces the whole list, so "Old" disappears, and it does not carry over
             // the source's cleared flag on "F".
             dst.CopyFrom(src);
             ASSERT_EQ(dst.GetPropertyCount(), 2);
             EXPECT_STREQ(dst.GetProperty(0)->GetName(), "F");
             EXPECT_TRUE(dst.GetSynch("F"));
             EXPECT_TRUE(dst.GetSynch("I"));
             // The two presets must hold separate property objects, or a change to one would show
             // up in the other.
             EXPECT_NE(dst.GetProperty(0), src.GetProperty(0));
         }},
        {"SetMasterPreset copies only synchronised properties",
         [&] {
             CEnviromentPreset* master = env->CreatePreset("default", false);
             master->AddProperty("A", EP_FLOAT, 1.0f);
             master->AddProperty("B", EP_FLOAT, 2.0f);
             CEnviromentPreset* p = env->CreatePreset("P", false);
             p->AddProperty("A", EP_FLOAT, 10.0f);
             p->AddProperty("B", EP_FLOAT, 20.0f);
             p->SetSynch("B", false);
             // "A" takes the master's 1, while "B", with its synchronisation cleared, keeps its
             // own 20.
             EXPECT_TRUE(env->SetMasterPreset("P", "default"));
             EnvPropertyValue v;
             p->GetValue("A", &v);
             EXPECT_EQ(v.f, 1.0f);
             p->GetValue("B", &v);
             EXPECT_EQ(v.f, 20.0f);
         }},
        {"two properties of one name: queries reach the first, blending both",
         [&] {
             CEnviromentPreset p("p", false);
             p.AddProperty("EnvTestFloat", EP_FLOAT, 1.0f);
             p.AddProperty("EnvTestFloat", EP_FLOAT, 2.0f);
             // The search stops at the first match, so the 1 becomes 5 and the second property
             // keeps its 2.
             EXPECT_TRUE(p.ModifyProperty("EnvTestFloat", 5.0f));
             EnvPropertyValue v;
             p.GetValue("EnvTestFloat", &v);
             EXPECT_EQ(v.f, 5.0f);
             EXPECT_EQ(static_cast<CEnviromentProperty<float>*>(p.GetProperty(1))->value, 2.0f);
             // Applying walks the whole list in order: 5 is written first and then overwritten by
             // 2.
             p.ApplyAll(1.0f, nullptr);
             EXPECT_EQ(g_float.GetValue(), 2.0f) << "the second, at its position, writes last";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share the same variables, so each one starts from zero. An ASSERT that fails
        // inside a row ends only that row, and the loop goes on with the next.
        ResetVars();
        c.run();
    }
}

TEST_F(EnvTest, BadInputChangesNothingAndReadOnlyVariablesStay) {
    CEnviromentPreset p("p", false);
    // The order matters below, where properties are fetched by index: the float is 0, the
    // read-only one 1 and the one without a variable 2.
    p.AddProperty("EnvTestFloat", EP_FLOAT, 1.5f);
    p.AddProperty("EnvTestReadOnly", EP_FLOAT, 9.0f);
    p.AddProperty("NoSuchVariable", EP_FLOAT, 9.0f);
    // A type text or letters that do not match the property's class change nothing.
    CallPreset(&p, "ModifyProperty", "ssf", {"EnvTestFloat", "EP_INTEGER", "7"});
    CallPreset(&p, "ModifyProperty", "ssf", {"EnvTestFloat", "EP_BOOL", "1"});
    CallPreset(&p, "ModifyProperty", "ssffff", {"EnvTestFloat", "EP_COLOR", "1", "2", "3", "4"});
    CallPreset(&p, "ModifyProperty", "ssf", {"EnvTestFloat", "EP_WHATEVER", "3"});
    EXPECT_EQ(static_cast<CEnviromentProperty<float>*>(p.GetProperty(0))->value, 1.5f);
    // One warning for each of the four refused calls above; the matching call below must work
    // after them.
    EXPECT_EQ(CountLines("WARNING : preset 'p' ModifyProperty"), 4);
    CallPreset(&p, "ModifyProperty", "ssf", {"EnvTestFloat", "EP_FLOAT", "3"});
    EXPECT_EQ(static_cast<CEnviromentProperty<float>*>(p.GetProperty(0))->value, 3.0f);

    // "GetProperty" outside the list gives nothing and one line.
    g_pushedCount = 0;
    // The index arrives as a float and is cut to a whole number, so 1.9 means property 1.
    CallPreset(&p, "GetProperty", "f", {"1.9"});
    EXPECT_EQ(g_pushedObject, p.GetPropertyObject(1));
    EXPECT_EQ(g_pushedCount, 1);
    // With three properties, 3 is the first index past the end. Zero results and an unchanged
    // counter show that the push hook was not called.
    for (const char* bad : {"3", "-1"})
        EXPECT_EQ(CallPreset(&p, "GetProperty", "f", {bad}), 0) << bad;
    EXPECT_EQ(g_pushedCount, 1);
    EXPECT_EQ(CountLines("WARNING : preset 'p' GetProperty"), 2);

    // The list also holds the read-only variable and a name that no variable has; applying must
    // get through both without harm.
    p.ApplyAll(1.0f, nullptr);
    EXPECT_EQ(g_float.GetValue(), 3.0f);
    EXPECT_EQ(g_readOnly.GetValue(), 5.0f);
    p.BlendAllFromCurrent(1.0f);
    EXPECT_EQ(g_readOnly.GetValue(), 5.0f);
}

TEST_F(EnvTest, MissingMasterFallsBackToDefaultWithItsMessage) {
    CEnviromentPreset* p = env->CreatePreset("P", false);
    p->AddProperty("A", EP_FLOAT, 10.0f);
    // The result is false whenever the named master is missing, even when "default" can stand in
    // for it, as the second call shows. Callers cannot use it to tell whether values were copied.
    EXPECT_FALSE(p->SetMasterPreset("Gone"));
    EXPECT_EQ(CountLines("Master preset 'Gone' does not exist. Assigning 'default' as new master"), 1);
    EnvPropertyValue v;
    p->GetValue("A", &v);
    EXPECT_EQ(v.f, 10.0f) << "no default either: nothing";
    env->CreatePreset("default", false)->AddProperty("A", EP_FLOAT, 1.0f);
    EXPECT_FALSE(p->SetMasterPreset("Gone"));
    p->GetValue("A", &v);
    EXPECT_EQ(v.f, 1.0f) << "default serves as the master";
    // Here it is the preset to be changed that is missing, so an existing master does not help.
    EXPECT_FALSE(env->SetMasterPreset("Nobody", "default"));
}

TEST_F(EnvTest, RegistryKeepsExistingPresetsAndRanges) {
    CEnviromentPreset* a = env->CreatePreset("A", false);
    // Creating a name twice returns the first object, so pointers handed out earlier stay valid
    // and its properties are kept.
    EXPECT_EQ(env->CreatePreset("A", true), a);
    EXPECT_FALSE(a->bScenePreset) << "the scene flag of a second create is ignored";
    env->CreatePreset("B", true);
    EXPECT_EQ(env->GetPresetCount(), 2);
    EXPECT_EQ(env->GetPresetByIndex(1), env->FindPreset("B"));
    EXPECT_EQ(env->GetPresetByIndex(2), nullptr);
    EXPECT_EQ(env->GetPresetByIndex(-1), nullptr);
    EXPECT_EQ(env->FindPreset("a"), nullptr) << "names are case-sensitive";
    EXPECT_STREQ(env->PresetNameOrDefault("A"), "A");
    // Only the name is given back: no preset called "default" exists in this test.
    EXPECT_STREQ(env->PresetNameOrDefault("Z"), "default");
    env->AddMinMaxStep("SkyMult", 0, 4, 0.1f);
    // The first range for a name stays, so the maximum remains 4 and not 1.
    env->AddMinMaxStep("SkyMult", -1, 1, 1);
    ASSERT_NE(env->GetRange("SkyMult"), nullptr);
    EXPECT_EQ(env->GetRange("SkyMult")->maximum, 4.0f);
    EXPECT_EQ(env->GetRange("Other"), nullptr);
}

// A walker for the follow camera and fixed cameras to pass through.
class PresetWalker : public cObjEntity {
public:
    using cObjEntity::cObjEntity;
    // Passes for a walking character in type checks while keeping the types of its base class.
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::WalkChar || cObjEntity::IsTypeHash(hash);
    }
    int GetTeam() const override { return 0; }
};

// Sets up a follow camera on view 0 that targets a walker, which counts as player 0. Tests hand
// the camera fixed cameras, and the manager picks the preset with the same name.
class EnvCameraTest : public EnvTest {
protected:
    void SetUp() override {
        EnvTest::SetUp();
        // strcmp gives zero for equal names, so "Hero" becomes player 0 and all other entities get
        // -1.
        WorldServices().playerIndex = [](cEntity* e) { return std::strcmp(e->GetName(), "Hero") ? -1 : 0; };
        hero = new PresetWalker("Hero", 0, 0, 0);
        cam = static_cast<cFollowCamEntity*>(world->CreateEntity("Eye", 0, 0, 0, EntityType::FCam));
        cam->SetTarget(hero);
        world->SetCamera(0, "Eye");
        world->GetTimer().SetTime(1.0f);
        // Presets after the cameras "A" and "B", and the master.
        for (auto [name, value] : {std::pair<const char*, float>{"default", 0.0f}, {"A", 10.0f}, {"B", 20.0f}})
            env->CreatePreset(name, false)->AddProperty("EnvTestFloat", EP_FLOAT, value);
    }
    // The group goes into SoftSwitch, which decides whether the presets of two cameras blend or
    // switch at once. A point camera blends over time, while the others use their interpolation
    // range.
    cFixedViewCameraEntity* Fix(const char* name, int group, bool point = false) {
        auto* f = static_cast<cFixedViewCameraEntity*>(world->CreateEntity(name, 0, 0, 0, EntityType::FixCam));
        f->SoftSwitch = group;
        f->SetCameraMode(point ? "point" : "path");
        return f;
    }
    // One frame: the world's step, the camera, then the manager.
    void Frame(float dt = 0.1f) {
        world->GetTimer().Update(dt);
        hero->Update();
        cam->Update();
        // The manager comes last because it reads the follow camera's current fixed camera and
        // blend factor; updated earlier, it would work with the previous frame's values.
        env->Update();
    }
    PresetWalker* hero = nullptr;
    cFollowCamEntity* cam = nullptr;
};

TEST_F(EnvCameraTest, NothingBeforeInitializeThenTheCamerasPresetOrDefault) {
    cam->SetFixedCamera(Fix("A", 0));
    // No preset holds -1, so any write by the manager would show.
    g_float.SetValue(-1);
    Frame();
    EXPECT_EQ(g_float.GetValue(), -1.0f) << "inert until initialised";
    env->Initialize();
    Frame();
    EXPECT_STREQ(env->currentName, "A");
    EXPECT_EQ(g_float.GetValue(), 10.0f);
    // There is no preset of this name, so the manager falls back to "default", with the previous
    // "A" as its source.
    cam->SetFixedCamera(Fix("Nameless", 0));
    Frame();
    EXPECT_STREQ(env->currentName, "default");
    EXPECT_STREQ(env->sourceName, "A");
    // The chain records the cameras passed through, even one that has no preset of its own.
    ASSERT_EQ(env->chain.size(), 2u);
}

TEST_F(EnvCameraTest, DifferentSoftSwitchGroupsSwitchAtOnce) {
    env->Initialize();
    // Groups 1 and 2 differ, so the first frame after the switch has the full fraction and B's 20,
    // with no value in between.
    cam->SetFixedCamera(Fix("A", 1));
    Frame();
    cam->SetFixedCameraByName(Fix("B", 2)->GetName());
    Frame();
    EXPECT_FALSE(env->sameSwitch);
    EXPECT_EQ(env->fraction, 1.0f);
    EXPECT_EQ(g_float.GetValue(), 20.0f);
}

// Outside the time blend the fraction comes from the camera's progress (1 on
// a line) over its interpolation range; a range with equal ends switches.
TEST_F(EnvCameraTest, InterpolationRangeGivesTheFractionOfTheCamerasProgress) {
    env->Initialize();
    cam->SetFixedCamera(Fix("A", 1));
    Frame();
    cFixedViewCameraEntity* b = Fix("B", 1);
    b->SetCameraMode("line");
    cam->SetFixedCameraByName("B");
    ASSERT_EQ(b->GetPathProgress(), 1.0f);
    struct Case {
        // With a progress of 1 the fraction is (1 - start) / (end - start), limited to 0 to 1: the
        // range 0 to 2 gives 0.5, while 2 to 3 gives -1 and so 0. With equal ends the division is
        // impossible, and the fraction is 1 once the progress has reached that point, otherwise 0.
        float start, end, fraction;
    } cases[] = {{0, 1, 1}, {0, 2, 0.5f}, {0.5f, 0.5f, 1}, {1, 1, 1}, {2, 2, 0}, {2, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.end));
        b->InterpolationRange[0] = c.start;
        b->InterpolationRange[1] = c.end;
        Frame();
        EXPECT_FALSE(env->timeBlend);
        EXPECT_FLOAT_EQ(env->fraction, c.fraction);
        // A holds 10 and B holds 20, so the variable shows the fraction directly: 0.5 gives 15.
        EXPECT_FLOAT_EQ(g_float.GetValue(), 10.0f + 10.0f * c.fraction);
    }
}

TEST_F(EnvCameraTest, PointCameraTimeBlendFollowsTheSwitchBlend) {
    env->Initialize();
    cam->SetFixedCamera(Fix("A", 1));
    Frame();
    cam->SetFixedCameraByName(Fix("B", 1, true)->GetName());
    // The blend factor starts at 2 and falls. Limited to 1, it keeps the preset fraction at 0
    // until it drops below 1.
    ASSERT_EQ(cam->GetBlendFactor(), 2.0f);
    // Only the manager runs here, with no time passing, so the very start of the blend can be
    // seen.
    env->Update();
    EXPECT_TRUE(env->timeBlend);
    EXPECT_EQ(env->fraction, 0.0f) << "a switch just started";
    EXPECT_FLOAT_EQ(g_float.GetValue(), 10.0f);
    bool sawMiddle = false;
    // The limit on the number of turns keeps a blend that never ends from hanging the test; the
    // check after the loop then reports it.
    for (int i = 0; i < 200 && env->timeBlend; ++i) {
        world->GetTimer().Update(0.02f);
        hero->Update();
        cam->Update();
        // The steps of Frame are written out so that the blend factor can be read after the
        // camera's update and before the manager uses it.
        const float s = std::min(std::max(cam->GetBlendFactor(), 0.0f), 1.0f);
        env->Update();
        // The update that finishes the blend clears the flag, so the formula for a running blend
        // no longer applies.
        if (!env->timeBlend)
            break;
        EXPECT_FLOAT_EQ(env->fraction, 1.0f - s);
        EXPECT_NEAR(g_float.GetValue(), 10.0f + 10.0f * (1.0f - s), 1e-3f);
        sawMiddle |= s > 0.1f && s < 0.9f;
    }
    // Without a value from the middle, the loop could have passed by jumping straight from start
    // to end.
    EXPECT_TRUE(sawMiddle);
    EXPECT_FALSE(env->timeBlend);
    EXPECT_EQ(g_float.GetValue(), 20.0f);
}

TEST_F(EnvCameraTest, ForcedPresetBlendsOverTimeAndNoneHandsBack) {
    env->Initialize();
    cam->SetFixedCamera(Fix("A", 0));
    Frame();
    env->SetPreset("B", 2.0f);
    // Half a second of a two-second blend adds 0.25 per frame. The repeated 1.0 shows that the
    // fraction stays there and does not run past the end.
    for (float expected : {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}) {
        Frame(0.5f);
        EXPECT_FLOAT_EQ(env->fraction, expected);
        EXPECT_FLOAT_EQ(g_float.GetValue(), 10.0f + 10.0f * expected);
    }
    // Asking again for the forced name does nothing, even with a new time.
    env->SetPreset("B", 8.0f);
    EXPECT_FALSE(env->forcedBlend);
    // "NONE" with a time: the current name is forced over B, then handed back.
    env->SetPreset("NONE", 1.0f);
    EXPECT_STREQ(env->forcedName, "A");
    EXPECT_STREQ(env->sourceName, "B");
    EXPECT_TRUE(env->restoreNone);
    Frame(0.5f);
    // Half way from B's 20 back to A's 10.
    EXPECT_FLOAT_EQ(g_float.GetValue(), 15.0f);
    EXPECT_STREQ(env->forcedName, "A");
    Frame(0.5f);
    // The hand-back comes in the frame that completes the blend; from the next frame on, the
    // follow camera's own preset decides again.
    EXPECT_STREQ(env->forcedName, "NONE");
    Frame(0.5f);
    EXPECT_EQ(g_float.GetValue(), 10.0f);
    // "NONE" at once.
    env->SetPreset("B", 0.0f);
    Frame();
    EXPECT_EQ(g_float.GetValue(), 20.0f);
    env->SetPreset("NONE", 0.0f);
    Frame();
    EXPECT_EQ(g_float.GetValue(), 10.0f);
}

TEST_F(EnvCameraTest, ScenesHoldTheForcedBlendAndApplyTheirPreset) {
    env->Initialize();
    cam->SetFixedCamera(Fix("A", 0));
    Frame();
    env->BeginScene();
    env->SetPreset("B", 2.0f);
    // Four half-second frames add up to the two seconds asked for, so outside a scene this blend
    // would be finished.
    for (int i = 0; i < 4; ++i)
        Frame(0.5f);
    EXPECT_TRUE(ScenePresetMode);
    EXPECT_EQ(env->fraction, 0.0f) << "only the scene controller moves it";
    // The test plays the scene controller here: half way from 10 to 20 gives the 15 checked below.
    env->fraction = 0.5f;
    Frame(0.5f);
    EXPECT_FLOAT_EQ(g_float.GetValue(), 15.0f);
    env->EndScene();
    Frame();
    EXPECT_FALSE(ScenePresetMode);
    // Ending the scene also lifts the forced preset, so B does not stay in force afterwards.
    EXPECT_STREQ(env->forcedName, "NONE");
}

TEST_F(EnvCameraTest, GoingBackCutsTheChainAndStartsAReturnBlend) {
    env->Initialize();
    cFixedViewCameraEntity* a = Fix("A", 1);
    cam->SetFixedCamera(a);
    Frame();
    // B is a point camera in the same group, which gives the time blend needed here and later
    // makes it fit to be the return preset.
    cam->SetFixedCameraByName(Fix("B", 1, true)->GetName());
    Frame(0.05f);
    ASSERT_TRUE(env->timeBlend);
    // Let the blend run out first, so that the return blend below cannot be mistaken for a
    // remainder of this one.
    for (int i = 0; i < 200 && env->timeBlend; ++i)
        Frame(0.05f);
    ASSERT_FALSE(env->timeBlend);
    Fix("C", 1);
    // The manager is told directly while the follow camera stays with B, so the chain grows to A,
    // B, C without another camera switch.
    env->OnCameraEntered("C");
    ASSERT_EQ(env->chain.size(), 3u);
    // Back to A, two entries earlier: the chain is cut after A; B, a point
    // camera right after A, is the return preset.
    cam->SetFixedCameraByName("A");
    ASSERT_GT(cam->GetBlendFactor(), 0.0f);
    // B is already in the chain, so entering it again cuts off C instead of adding an entry. That
    // leaves A and B, with B right after A.
    env->OnCameraEntered("B");
    ASSERT_EQ(env->chain.size(), 2u);
    env->Update();
    ASSERT_EQ(env->chain.size(), 1u);
    EXPECT_TRUE(env->returnBlend);
    EXPECT_STREQ(env->returnName, "B");
    EXPECT_STREQ(env->currentName, "A");
    // The return preset fades out over what A wrote as the switch blend falls.
    float last = g_float.GetValue();
    // A alone would write exactly 10; anything above it is B's share, still mixed in.
    EXPECT_GT(last, 10.0f);
    for (int i = 0; i < 400 && env->returnBlend; ++i) {
        Frame(0.02f);
        // The value may only fall or stay equal from frame to frame; the small slack allows for
        // float rounding.
        EXPECT_LE(g_float.GetValue(), last + 1e-4f);
        last = g_float.GetValue();
    }
    EXPECT_FALSE(env->returnBlend);
    EXPECT_EQ(g_float.GetValue(), 10.0f);
}

TEST_F(EnvCameraTest, AFullChainDropsItsOldestCamera) {
    env->Initialize();
    // One name more than the chain can hold, K0 being the first, so exactly that one has to go.
    for (int i = 0; i < CEnviromentManager::kChainSize + 1; ++i)
        env->OnCameraEntered(("K" + std::to_string(i)).c_str());
    ASSERT_EQ(env->chain.size(), size_t(CEnviromentManager::kChainSize));
    EXPECT_EQ(env->chain.front(), "K1");
    EXPECT_TRUE(env->sameSwitch) << "cameras that do not exist count as group 0";
}

TEST(EnvVectors, TwoComponentOperations) {
    const V2D n = V2DNormalize(V2D(3, 4));
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.8f);
    // A zero vector has no direction; dividing by its length would give NaN, which compares
    // unequal to 0 and would fail here.
    EXPECT_EQ(V2DNormalize(V2D()).x, 0.0f);
    // The sum is (4, 6), and half of it is (2, 3).
    const V2D s = V2DScale(V2DAdd(V2D(1, 2), V2D(3, 4)), 0.5f);
    EXPECT_EQ(s.x, 2.0f);
    EXPECT_EQ(s.y, 3.0f);
}

} // namespace
