// The surface table: lookups and out-of-range records, the script members
// of a surface and of its hit arrays, the reset a new world's scene manager
// gives every surface, and the hit sound the world reads.
#include "PhysicsLevelKit.h"

namespace {

using Surfaces = PhysicsLevel;

// A name lookup ignores case and answers -1 for an unknown, empty or null name. That differs from
// 0, which is the valid index of NONE. Fetching a record by index never fails in this way.
TEST_F(Surfaces, LookupsAndRecordsOutsideTheTable) {
    struct Case {
        const char* name;
        int index;
    } cases[] = {{"wood_eq", 20}, {"NONE", 0}, {"Stone", 1}, {"WEB_EQ", 21}, {"SAND", -1}, {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(FindSurfaceIndex(c.name), c.index) << c.name;
    EXPECT_EQ(FindSurfaceIndex(nullptr), -1);
    // The table holds 22 surfaces, so 22 is the first index past its end. The pointers themselves
    // are compared: an outside index yields record 0 itself, not null and not a copy.
    for (int outside : {22, -1, 1000})
        EXPECT_EQ(GetSurfaceData(outside), GetSurfaceData(0)) << outside;
    EXPECT_STREQ(GetSurfaceName(10), "WATER");
    EXPECT_STREQ(GetSurfaceData(21)->name.c_str(), "WEB_EQ");
    EXPECT_STREQ(GetSurfaceData(3)->GetTypeName(), "Surface");
    EXPECT_STREQ(GetSurfaceData(3)->GetDescription(), "Surface data 'METAL'");
    EXPECT_EQ(GetSurfaceCount(), 22);
}

TEST_F(Surfaces, MembersReadTheirFieldsAndNameGivesTheName) {
    tSurfaceData* s = GetSurfaceData(2);
    const char* text = "Snd_Wood";
    ASSERT_TRUE(s->AccessString("sound", &text, true)); // names in any case
    const char* read = nullptr;
    ASSERT_TRUE(s->AccessString("Name", &read, false));
    EXPECT_STREQ(read, "WOOD");
    EXPECT_FALSE(s->AccessString("Name", &text, true)); // read only
    ASSERT_TRUE(s->AccessString("Sound", &read, false));
    EXPECT_STREQ(read, "Snd_Wood");
    double v = 0.7;
    // The write stores 0.7 in Volume. The read of nSnd then replaces v with 1.0, a value this test
    // never wrote, so the two names reach different fields.
    EXPECT_TRUE(s->AccessFloat("Volume", &v, true));
    EXPECT_TRUE(s->AccessFloat("nSnd", &v, false));
    EXPECT_EQ(v, 1.0);
    EXPECT_FALSE(s->AccessFloat("Mass", &v, false));
    // the hit arrays: elements "1" .. "4" only
    cBaseScriptType* hits = nullptr;
    ASSERT_TRUE(s->AccessObject("stepHits", &hits, false));
    cBaseScriptType* third = nullptr;
    ASSERT_TRUE(hits->AccessObject("3", &third, false));
    // Element names count from 1 and the array from 0, so "3" is items[2]. The same address means
    // that writes through third land in the table's own record.
    EXPECT_EQ(third, &s->stepHits.items[2]);
    // "10" begins with a valid digit, so it is refused only if the whole name is checked and not
    // just its first character.
    for (const char* outside : {"0", "5", "10"})
        EXPECT_FALSE(hits->AccessObject(outside, &third, false)) << outside;
    EXPECT_EQ(hits->GetArraySize(), 4);
    const char* file = "Hit_Wood";
    ASSERT_TRUE(third->AccessString("file", &file, true));
    double pitch = -2;
    ASSERT_TRUE(third->AccessFloat("minpitch", &pitch, true));
    int n = 3;
    ASSERT_TRUE(third->AccessInt("nsnd", &n, true));
    EXPECT_STREQ(s->stepHits.items[2].file.c_str(), "Hit_Wood");
    EXPECT_FLOAT_EQ(s->stepHits.items[2].minpitch, -2.0f);
    EXPECT_EQ(s->stepHits.items[2].nsnd, 3);
    EXPECT_FLOAT_EQ(s->stepHits.items[2].maxvol, 1.0f); // defaults stay
}

TEST_F(Surfaces, MaterialMembersNeedAWorldsSceneAndAWorldResetsTheSoundFields) {
    tSurfaceData* s = GetSurfaceData(12);
    double v = 0.1;
    // between worlds: refused with a log line, nothing touched
    EXPECT_FALSE(s->AccessFloat("DynamicFriction", &v, true));
    EXPECT_FALSE(s->AccessFloat("Restitution", &v, false));
    // The message names the member, so the refused Restitution read does not add to this count.
    EXPECT_EQ(CountLogged("WARNING : Surface 'ICE': 'DynamicFriction' needs a world's physics scene"), 1);
    // Volume and FXFootStep take writes without a scene. Values unlike the defaults are stored
    // here so that the reset below can be seen.
    double volume = 0.3;
    ASSERT_TRUE(s->AccessFloat("Volume", &volume, true));
    const char* effect = "FX_Ice";
    ASSERT_TRUE(s->AccessString("FXFootStep", &effect, true));
    s->weaponHits.items[0].nsnd = 7;
    {
        // Constructing the manager resets the sound fields and gives the surface its scene
        // material; the end of this block takes the material away again.
        cPhysicsScene manager(GetPhysicsSDK(), GetPhysicsScene());
        EXPECT_FLOAT_EQ(s->volume, 1.0f);
        EXPECT_EQ(s->footStep.c_str(), nullptr);
        EXPECT_EQ(s->weaponHits.items[0].nsnd, 7); // the hit arrays are never reset
        // v still holds 0.1, because the refused read above left it alone.
        ASSERT_TRUE(s->AccessFloat("DynamicFriction", &v, true));
        double read = 0;
        ASSERT_TRUE(s->AccessFloat("dynamicfriction", &read, false));
        EXPECT_FLOAT_EQ(float(read), 0.1f);
        EXPECT_FLOAT_EQ(s->sceneMaterial->getDynamicFriction(), 0.1f);
        // Writing the dynamic friction to 0.1 has left the static one at 0.5.
        ASSERT_TRUE(s->AccessFloat("StaticFriction", &read, false));
        EXPECT_FLOAT_EQ(float(read), 0.5f);
        EXPECT_FLOAT_EQ(GetSurfaceRestitution(12), 0.5f);
    }
    EXPECT_EQ(s->sceneMaterial, nullptr);
    EXPECT_FALSE(s->AccessFloat("StaticFriction", &v, false));
}

TEST_F(Surfaces, TheWorldsHitSoundIsTheWeaponHitOfItsKind) {
    // The kind is a zero-based index into weaponHits, unlike the script's element names: kind 2
    // reads items[2], while 4 and -1 are refused.
    cSurfaceHitData& h = GetSurfaceData(1)->weaponHits.items[2];
    h.file = "Hit_Stone";
    h.nsnd = 4;
    h.minvol = 0.2f, h.maxvol = 0.9f, h.minpitch = -1, h.maxpitch = 2, h.iniatt = 100, h.endatt = 900;
    sHitSoundInfo info;
    ASSERT_TRUE(GetSurfaceHitSound(1, 2, &info));
    EXPECT_STREQ(info.baseName, "Hit_Stone");
    EXPECT_EQ(info.variants, 4);
    EXPECT_FLOAT_EQ(info.volumeMax, 0.9f);
    EXPECT_FLOAT_EQ(info.pitchMin, -1.0f);
    EXPECT_FLOAT_EQ(info.distance[1], 900.0f);
    EXPECT_FALSE(GetSurfaceHitSound(1, 4, &info));
    EXPECT_FALSE(GetSurfaceHitSound(1, -1, &info));
}

} // namespace
