// Trigger areas: two-way and one-way links, the link members, the point
// search over overlapping and inactive areas, and deletion.
#include "AreaTestUtil.h"

namespace {

class TriggerAreaTest : public AreaTest {
protected:
    // A failed ASSERT here ends only this helper, and the calling test goes on. The member takes
    // the address of the text pointer, hence the local parameter.
    void SetLinks(cTriggerAreaEntity* a, const char* text) { ASSERT_TRUE(a->AccessString("Links", &text, true)); }
};

TEST_F(TriggerAreaTest, IsAnAreaByHashAndNameAndATriggerBelow) {
    cTriggerAreaEntity* a = Area("A", 0);
    EXPECT_EQ(EntityTypeHash("Area"), AreaTypeHash);
    EXPECT_TRUE(a->IsTypeHash(AreaTypeHash));
    EXPECT_TRUE(a->IsTypeHash(EntityType::Trigger));
    EXPECT_TRUE(a->IsTypeName("Area"));
    EXPECT_STREQ(a->GetTypeName(), "Area");
    EXPECT_STREQ(a->GetScriptAccess()->GetClassName(), "cTriggerAreaEntity");
    double t = 0;
    ASSERT_TRUE(a->AccessFloat("EnemyOutsideTimeout", &t, false));
    EXPECT_DOUBLE_EQ(t, 2.0);
}

TEST_F(TriggerAreaTest, AddLinkJoinsBothAreasAtTheirFirstFreeLinks) {
    cTriggerAreaEntity* a = Area("A", 0);
    cTriggerAreaEntity* b = Area("B", 2000);
    Area("C", 4000), Area("D", 6000), Area("E", 8000);
    // Takes links 0 to 2 of B, so its first free link is 3 while that of A is 0. Each side has to
    // find its own.
    SetLinks(b, "C\nD\nE");
    const char* name = "B";
    ASSERT_TRUE(a->AccessString("AddLink", &name, true));
    EXPECT_EQ(Text(a, "Link00"), "B");
    EXPECT_EQ(Text(b, "Link03"), "A");
    EXPECT_EQ(Object(b, "oLink03"), a);
    EXPECT_EQ(Text(b, "Links"), "C\nD\nE\nA");
    // "AddLink" can only be written; reading it fails.
    EXPECT_FALSE(a->AccessString("AddLink", &name, false));

    // Unknown names, non-areas and full areas are logged and change nothing.
    world->CreateEntity("Plain", 0, 0, 0, EntityType::Entity);
    // A name without an entity and an entity that is no area are treated alike.
    for (const char* bad : {"Nobody", "Plain"}) {
        ASSERT_TRUE(a->AccessString("AddLink", &bad, true)); // the member itself succeeds
        EXPECT_TRUE(Logged(std::string("ERROR in Area 'A' : Link '") + bad + "' not found")) << bad;
    }
    // Repeated names are accepted, so one area fills all eight links. B then has no room for the
    // way back, and A must not gain a second link either.
    SetLinks(b, "C\nC\nC\nC\nC\nC\nC\nC");
    EXPECT_FALSE(a->AddLink("B"));
    EXPECT_TRUE(Logged("ERROR : Area 'B' Full of links"));
    EXPECT_EQ(Text(a, "Links"), "B");
}

TEST_F(TriggerAreaTest, LinksTextRoundTripsAndSkipsNamesOfNoArea) {
    cTriggerAreaEntity* a = Area("A", 0);
    cTriggerAreaEntity* p = Area("P", 2000);
    Area("Q", 4000), Area("R", 6000);
    world->CreateEntity("X", 0, 0, 0, EntityType::Entity);
    // "X" and the empty line are skipped without leaving a gap, so R moves up to link 2.
    SetLinks(a, "P\nQ\nX\n\nR");
    EXPECT_EQ(Text(a, "Link02"), "R");
    EXPECT_EQ(Text(a, "Link03"), "");
    const std::string text = Text(a, "Links");
    EXPECT_EQ(text, "P\nQ\nR");
    EXPECT_EQ(Text(p, "Links"), ""); // one-way
    // An empty text clears every link, so the result after it comes from the saved text alone.
    SetLinks(a, "");
    EXPECT_EQ(Text(a, "Links"), "");
    SetLinks(a, text.c_str());
    EXPECT_EQ(Text(a, "Links"), "P\nQ\nR");

    // A name too long for a line is cut (logged) rather than read past.
    const std::string longName = std::string(300, 'Z') + "\nQ";
    // The cut name matches no area and is skipped. The rest of its line must go with it, so that Q
    // is read as a name of its own.
    SetLinks(a, longName.c_str());
    EXPECT_EQ(Text(a, "Links"), "Q");
    EXPECT_TRUE(Logged("cut to 255"));
}

TEST_F(TriggerAreaTest, LinkMembersNeedTwoDigitsBelowEight) {
    cTriggerAreaEntity* a = Area("A", 0);
    Area("B", 2000);
    ASSERT_TRUE(a->AddLink("B"));
    // Two digits above 07 are still a known member that reads as empty or null. With one or three
    // digits the access itself fails.
    EXPECT_EQ(Text(a, "Link08"), "");
    EXPECT_EQ(Object(a, "oLink12"), nullptr);
    const char* v = nullptr;
    EXPECT_FALSE(a->AccessString("Link0", &v, false));
    EXPECT_FALSE(a->AccessString("Link000", &v, false));
    v = "B";
    // Refused although B is a valid area: single links can be read but not written.
    EXPECT_FALSE(a->AccessString("Link00", &v, true));
    cBaseScriptType* o = a;
    EXPECT_FALSE(a->AccessObject("oLink00", &o, true));
    EXPECT_FALSE(a->AccessObject("oFirstHelper", &o, true));
    EXPECT_EQ(a->GetLink(8), nullptr);
    EXPECT_EQ(a->GetLink(-1), nullptr);
}

TEST_F(TriggerAreaTest, APointBelongsToTheNewestActiveArea) {
    cTriggerAreaEntity* older = Area("Older", 0);
    cTriggerAreaEntity* newer = Area("Newer", 400);
    // A new area goes to the head of the list, and the search takes the first active match from
    // there.
    EXPECT_EQ(GetFirstTriggerArea(), newer);
    EXPECT_EQ(newer->GetNextArea(), older);
    // x = 200 lies halfway between the two areas and inside both, so the order of the list
    // decides.
    EXPECT_EQ(FindTriggerAreaAt(V3D(200, 0, 0)), newer);
    newer->SetActive(false);
    EXPECT_EQ(FindTriggerAreaAt(V3D(200, 0, 0)), older);
    EnableAreaTeamsTo(false);
    EXPECT_EQ(FindTriggerAreaAt(V3D(200, 0, 0)), nullptr);
    // Also switches on the newer area, which was switched off by itself before; earlier states are
    // not brought back.
    EnableAreaTeamsTo(true);
    EXPECT_EQ(FindTriggerAreaAt(V3D(200, 0, 0)), newer);
    EXPECT_EQ(FindTriggerAreaAt(V3D(5000, 0, 0)), nullptr);
}

TEST_F(TriggerAreaTest, DeletingAnAreaEmptiesLinksToItAndFreesItsHelpers) {
    cTriggerAreaEntity* a = Area("A", 0);
    cTriggerAreaEntity* b = Area("B", 2000);
    ASSERT_TRUE(a->AddLink("B"));
    // Stands inside B, so both a link and a helper refer to the area when it is deleted.
    cHelperFPS* h = Helper(2000);
    ASSERT_EQ(h->GetArea(), b);
    b->Delete();
    // The checks wait for two steps after the deletion, and b is not used again from here on.
    Step(2);
    EXPECT_EQ(a->GetLink(0), nullptr);
    EXPECT_EQ(Text(a, "Links"), "");
    EXPECT_EQ(h->GetArea(), nullptr);
    EXPECT_EQ(GetFirstTriggerArea(), a);
    EXPECT_EQ(a->GetNextArea(), nullptr);
}

} // namespace
