// The ragdoll side of action classes: the naming rules of imported actors,
// the Euler decomposition of exported rotations, damage parts by body name,
// the ".pxs" description (what is refused, what a damaged stream does) and
// the effect ragdoll's parts on their nodes.
#include "ActionsTestUtil.h"

#include "Actions/RagdollImportRules.h"
#include "FileSys/FilePak/PackArchive.h"

#include <cmath>
#include <fstream>
#include <sys/stat.h>

namespace {

// Runs each test in a temporary directory of its own, so the relative "Ragdolls/" paths given to a
// class find the files that test wrote.
class RagDollDescription : public ActionsTest {
protected:
    void SetUp() override {
        ActionsTest::SetUp();
        char cwd[4096];
        ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
        // Kept before chdir, since TearDown needs it to get back.
        m_oldCwd = cwd;
        char tmpl[] = "/tmp/ragdolldescXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        m_dir = tmpl;
        ASSERT_EQ(chdir(m_dir.c_str()), 0);
        MountGamePacks("", "");
        // The nodes sit where the test actors are placed once y and z are exchanged: an actor at
        // (30, 0, 140) belongs to Arm_L at (30, 140, 0).
        RegisterMemoryModel("Models/Test/Body.M3D", {{"Spine", At(0, 120, 0)}, {"Arm_L", At(30, 140, 0)}});
    }
    void TearDown() override {
        UnmountPacks();
        // The process has to leave the directory before it is removed, or later tests would start
        // from a working directory that no longer exists.
        ASSERT_EQ(chdir(m_oldCwd.c_str()), 0);
        ASSERT_EQ(std::system(("rm -rf '" + m_dir + "'").c_str()), 0);
        ActionsTest::TearDown();
    }
    static void Write(const std::string& path, const std::string& text) {
        ::mkdir("Ragdolls", 0755);
        // The temporary stream closes at the end of this statement, so the file is complete when a
        // class reads it.
        std::ofstream(path, std::ios::binary) << text;
    }
    // Builds an actor with one shape. Radius, height and dimensions are all filled whatever the
    // type, so the same helper serves spheres, capsules and boxes.
    static NxuActor Actor(const char* name, NxShapeType type, const NxVec3& at) {
        NxuActor a;
        a.name = name;
        a.mass = 5;
        // id() resets the whole pose, translation included, so the position has to be assigned
        // after it.
        a.globalPose.id();
        a.globalPose.t = at;
        NxuShape s;
        s.type = type;
        s.localPose.id();
        s.radius = 4, s.height = 10, s.dimensions = NxVec3(1, 2, 3);
        a.shapes.push_back(s);
        return a;
    }
    std::string m_oldCwd, m_dir;
};

// A ragdoll name is "RD_", the part and a number; an object name is "OF_", a group, the part and a
// number. An "NC" before the number turns collision off and is dropped, while the underscore after
// the part stays: RD_Leg_R_NC_1 gives "Leg_R_" without collision. A character outside the plain
// set, such as \xF1, becomes "_".
TEST(RagdollImportRules, NamesFollowTheirRulesOrAreRefused) {
    struct Case {
        const char* name;
        bool objectRule;
        bool ok;
        const char* partName;
        bool noCollision;
        // For objects the part name without its last underscore serves as both folder and file:
        // "Wing_Top_" gives Wing_Top/Wing_Top.m3d.
        const char* modelPath;
    } cases[] = {
        {"RD_Spine_2", false, true, "Spine_", false, ""},
        {"RD_Arm_L_3", false, true, "Arm_L_", false, ""},
        {"RD_Leg_R_NC_1", false, true, "Leg_R_", true, ""},
        {"RD_Ca\xF1o_1", false, true, "Ca_o_", false, ""},
        {"RD_NC_1", false, false, "", false, ""}, // nothing left once NC goes
        {"RD_Spine", false, false, "", false, ""},
        {"rd_Spine_2", false, false, "", false, ""},
        {"XX_Spine_2", false, false, "", false, ""},
        {"OF_Door_Wing_1", true, true, "Wing_", false, "Models/Physics/Wing/Wing.m3d"},
        {"OF_Door_Wing_Top_NC_4", true, true, "Wing_Top_", true, "Models/Physics/Wing_Top/Wing_Top.m3d"},
        {"OF_Door_1", true, false, "", false, ""},
        {"OF_Door_NC_1", true, false, "", false, ""},
    };
    for (const Case& c : cases) {
        sPartName out;
        const bool ok = c.objectRule ? ParseObjectPartName(c.name, &out) : ParseRagdollPartName(c.name, &out);
        EXPECT_EQ(ok, c.ok) << c.name;
        // After a refusal the output is not compared, so the table's other columns count only for
        // accepted names.
        if (!ok || !c.ok)
            continue;
        EXPECT_EQ(out.name, c.partName) << c.name;
        EXPECT_EQ(out.noCollision, c.noCollision) << c.name;
        EXPECT_EQ(out.modelPath, c.modelPath) << c.name;
    }
    // a part longer than 255 characters breaks the rule
    const std::string longName = "RD_" + std::string(256, 'a') + "_1";
    sPartName out;
    EXPECT_FALSE(ParseRagdollPartName(longName.c_str(), &out));
    EXPECT_FALSE(ParseRagdollPartName(nullptr, &out));
}

TEST(RagdollImportRules, EulerAnglesRebuildTheRotation) {
    // The last entry turns y by a quarter circle, where x and z act about the same axis and many
    // angle pairs give one rotation. That is why the test compares rebuilt matrices and not
    // angles.
    const V3D angles[] = {{0, 0, 0}, {0.3f, -0.2f, 1.1f}, {-1.0f, 0.5f, -0.4f}, {0.2f, 1.5707964f, 0.0f}};
    for (const V3D& a : angles) {
        NxMat33 x, y, z;
        x.rotX(a.x), y.rotY(a.y), z.rotZ(a.z);
        const NxMat33 m = z * y * x; // x first, then y, then z
        const NxVec3 e = RotationToEulerXYZ(m);
        NxMat33 ex, ey, ez;
        ex.rotX(e.x), ey.rotY(e.y), ez.rotZ(e.z);
        const NxMat33 back = ez * ey * ex;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(back.m[r][c], m.m[r][c], 1e-5f) << a.x << " " << a.y << " " << a.z;
    }
    // both |ax| and |az| above pi/2 take the other solution
    NxMat33 x, z;
    // Turning x and z by 3.0 equals turning both by 3.0 - pi, about -0.14, with y at pi. That
    // second solution is the one expected here.
    x.rotX(3.0f), z.rotZ(3.0f);
    const NxVec3 e = RotationToEulerXYZ(z * x);
    EXPECT_LE(std::fabs(e.x), 1.5707964f);
    EXPECT_LE(std::fabs(e.z), 1.5707964f);
}

TEST_F(RagDollDescription, DamagePartsByCutNameAndByClassName) {
    cActClass* c = NewClass("Troll");
    c->oDefaultRagDollDamage.Damage = 3.0f;
    // This lookup cuts the name at its last underscore and creates the part from the class default
    // if none exists. Arm_L_2 and Arm_L_7 therefore share "Arm_L", and "Head" has nothing to cut.
    cRagDollDamagePart* arm = c->GetRagDollDamage("Arm_L_2");
    EXPECT_STREQ(arm->GetName(), "Arm_L");
    EXPECT_EQ(arm->Damage, 3.0f);
    EXPECT_EQ(c->GetRagDollDamage("Arm_L_7"), arm);
    EXPECT_STREQ(c->GetRagDollDamage("Head")->GetName(), "Head");
    // The class lookup takes the name uncut, so the same text leads to a different part.
    cRagDollDamagePart* whole = c->GetRagDollDamageClass("Arm_L_2");
    EXPECT_NE(whole, arm);
    EXPECT_STREQ(whole->GetName(), "Arm_L_2");
    // the default changes what new parts get, not the parts that exist
    c->oDefaultRagDollDamage.Damage = 7.0f;
    EXPECT_EQ(c->GetRagDollDamage("Leg_1")->Damage, 7.0f);
    EXPECT_EQ(arm->Damage, 3.0f);
    // the newest of two equal names is found first
    cRagDollDamagePart* again = c->AddRagDollDamage();
    again->Name = "Head";
    EXPECT_EQ(c->GetRagDollDamage("Head"), again);
}

// SurfaceStr is a text view of the Surface number: writing goes through indexOf, reading through
// nameOf.
TEST_F(RagDollDescription, SurfaceNamesGoThroughTheInstalledTable) {
    sRagDollSurfaceNames names;
    names.nameOf = [](int i) -> const char* { return i == 4 ? "METAL" : "NONE"; };
    names.indexOf = [](const char* n) { return std::string(n) == "METAL" ? 4 : -1; };
    SetRagDollSurfaceNames(names);
    cRagDollDamagePart part;
    const char* text = "METAL";
    ASSERT_TRUE(ScriptAccessString(&part, "SurfaceStr", &text, true));
    EXPECT_EQ(part.Surface, 4);
    // Cleared so that the text compared below can only come from the read.
    text = nullptr;
    ASSERT_TRUE(ScriptAccessString(&part, "SurfaceStr", &text, false));
    EXPECT_STREQ(text, "METAL");
    // An unknown name overwrites the 4 with -1 instead of keeping the old surface.
    text = "GOO";
    ScriptAccessString(&part, "SurfaceStr", &text, true);
    EXPECT_EQ(part.Surface, -1);
    // The table is shared by all parts, so it is put back to its default state for the tests that
    // follow.
    SetRagDollSurfaceNames(sRagDollSurfaceNames());
}

TEST_F(RagDollDescription, PathsThatAreNotAReadableStreamChangeNothing) {
    Write("Ragdolls/Broken.pxs", "NXUSTREAM 1\nscene S\nactor A 1\n");
    // The content here comes from the stream writer itself, so the refusal is due to the
    // extension, which is matched with its case.
    Write("Ragdolls/Caps.PXS", NxuWriteCollection(NxuPhysicsCollection()));
    cActClass* c = NewClass("Troll");
    for (const char* path :
         {"Ragdolls/Caps.PXS", "Ragdolls/NoDot", "Ragdolls/Missing.pxs", "Ragdolls/Broken.pxs", "../Outside.pxs"}) {
        // A refusal must leave the class unassigned. A class accepts one path only, so a path that
        // stuck would make the following ones fail for that reason and not for their own.
        EXPECT_FALSE(c->SetRagDollFilePath(path)) << path;
        EXPECT_FALSE(c->hasRagdoll) << path;
        EXPECT_STREQ(c->GetRagDollFilePath(), "") << path;
    }
    EXPECT_TRUE(Logged("ERROR : ragdoll 'Ragdolls/Broken.pxs'"));
}

TEST_F(RagDollDescription, TheDescriptionBuildsEffectPartsOnTheirNodes) {
    NxuPhysicsCollection col;
    col.hasScene = true;
    col.scene.actors.push_back(Actor("RD_Spine_1", NX_SHAPE_SPHERE, NxVec3(0, 5, 120)));
    col.scene.actors.push_back(Actor("RD_Arm_L_3", NX_SHAPE_CAPSULE, NxVec3(30, 0, 140)));
    // No node has this name, so the actor is logged and skipped. Parts are numbered without gaps,
    // which makes the fourth actor part 2.
    col.scene.actors.push_back(Actor("RD_Missing_2", NX_SHAPE_BOX, NxVec3(0, 0, 0)));
    col.scene.actors.push_back(Actor("Spine", NX_SHAPE_BOX, NxVec3(0, 0, 120)));
    Write("Ragdolls/Troll.pxs", NxuWriteCollection(col));

    // The default Walker model has an "Arm" but no "Arm_L", so the class takes the Body model, and
    // takes it before the ragdoll path because the actors are matched to its nodes.
    cActClass* c = NewClass("Troll", false);
    c->SetModelFilePath("Models/Test/Body.M3D");
    // Set before the path, since the effect parts are built while the description loads.
    c->GetRagDollDamageClass("Spine")->FXUsed = true;
    const char* path = "Ragdolls/Troll.pxs";
    ASSERT_TRUE(ScriptAccessString(c, "RagDollFilePath", &path, true));
    EXPECT_TRUE(c->hasRagdoll);
    ASSERT_NE(c->GetRagdollImport(), nullptr);
    // The import keeps all four actors, including the one that gets no effect part.
    EXPECT_EQ(c->GetRagdollImport()->scene.actors.size(), 4u);
    EXPECT_TRUE(Logged("No se encuentra el nodo 'Missing' en el modelo"));

    const cFXRagDoll& fx = c->GetEffectRagdoll();
    EXPECT_TRUE(fx.built);
    ASSERT_EQ(fx.count, 3);
    const int spine = c->GetModel().FindNode("Spine"), arm = c->GetModel().FindNode("Arm_L");
    // a sphere on Spine, its centre (exported y and z exchanged) held in the node's frame
    ASSERT_EQ(fx.GetPart(0)->GetKind(), cFXRagDollPart::SPHERE);
    EXPECT_EQ(fx.GetPart(0)->node, spine);
    EXPECT_FLOAT_EQ(fx.GetPart(0)->GetRadius(), 4.0f);
    // The exported centre (0, 5, 120) becomes (0, 120, 5); less the Spine node at (0, 120, 0) that
    // leaves (0, 0, 5).
    const V3D local = fx.GetPart(0)->local.GetTranslation();
    EXPECT_NEAR(local.x, 0.0f, 1e-3f);
    EXPECT_NEAR(local.y, 0.0f, 1e-3f);
    EXPECT_NEAR(local.z, 5.0f, 1e-3f);
    EXPECT_EQ(fx.GetPart(1)->GetKind(), cFXRagDollPart::CAPSULE);
    EXPECT_EQ(fx.GetPart(1)->node, arm);
    // an undecorated name is the node itself; boxes take doubled extents in (x, z, y)
    ASSERT_EQ(fx.GetPart(2)->GetKind(), cFXRagDollPart::BOX);
    // Actor() gives dimensions (1, 2, 3), reordered to (1, 3, 2) and doubled to (2, 6, 4). The
    // cast is unchecked and relies on the kind asserted just before.
    EXPECT_EQ(static_cast<const cFXRagDollPartBox*>(fx.GetPart(2))->size, V3D(2, 6, 4));
    // the effect flag comes from the node name cut once more: Arm_L asks the part "Arm"
    EXPECT_NE(c->GetRagDollDamageClass("Arm"), nullptr);

    // a second path is refused with its warning
    EXPECT_FALSE(c->SetRagDollFilePath("Ragdolls/Other.pxs"));
    EXPECT_TRUE(Logged("WARNING: 'Troll' Active class already has assigned 'Ragdolls/Troll.pxs' as ragdoll."));
}

// The name is cut twice on its way to the flag: RD_Arm_L_3 finds node Arm_L, and Arm_L asks the
// damage part "Arm". With the flag off the load still succeeds, but no effect part is made.
TEST_F(RagDollDescription, AnEffectFlagOffLeavesTheBodyOut) {
    NxuPhysicsCollection col;
    col.hasScene = true;
    col.scene.actors.push_back(Actor("RD_Arm_L_3", NX_SHAPE_SPHERE, NxVec3(30, 0, 140)));
    Write("Ragdolls/Troll.pxs", NxuWriteCollection(col));
    cActClass* c = NewClass("Troll", false);
    c->SetModelFilePath("Models/Test/Body.M3D");
    c->GetRagDollDamageClass("Arm")->FXUsed = false;
    ASSERT_TRUE(c->SetRagDollFilePath("Ragdolls/Troll.pxs"));
    EXPECT_EQ(c->GetEffectRagdoll().count, 0);
}

} // namespace
