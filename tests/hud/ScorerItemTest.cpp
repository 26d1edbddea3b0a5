// Items as one table: one-way flags, child names and lookups, positions of
// parents and children, the script methods, the fades; and the factory.
#include "HudFixture.h"

#include "hud/minigames/MiniGames.h"
#include "hud/minigames/PressGame.h"
#include "hud/minigames/SyncGame.h"

namespace {

using ScorerItemTest = HudFixture;

// The value goes in and comes out through the same variable. If the item does not handle the
// property, the caller gets back what it passed in.
int IntProp(cScorerItem* item, const char* name, bool set, int v) {
    item->SetProperty(name, set, nullptr, nullptr, &v);
    return v;
}

// A read that is not handled gives the default 0, so tests of reads should expect some other value
// where they can.
double NumProp(cScorerItem* item, const char* name, bool set = false, double v = 0) {
    item->SetProperty(name, set, nullptr, &v, nullptr);
    return v;
}

TEST_F(ScorerItemTest, DelMeAndPersistentNeverClear) {
    // The last two arguments are whether to append rather than insert at the front, and whether to
    // link the item into the layer at all.
    cScorerItem* item = layer->NewItem("A", "Aim", true, true);
    ASSERT_NE(item, nullptr);
    for (const char* flag : {"DelMe", "Persistent"}) {
        EXPECT_EQ(IntProp(item, flag, true, 0), 0) << flag; // not set, the current value comes back
        EXPECT_EQ(IntProp(item, flag, true, 1), 1) << flag;
        EXPECT_EQ(IntProp(item, flag, true, 0), 1) << flag; // stays set
        // The 0 passed in is replaced, which shows that the 1 is read from the item.
        EXPECT_EQ(IntProp(item, flag, false, 0), 1) << flag;
    }
    // Setting "DelMe" is the same as marking the item for deletion.
    EXPECT_TRUE(item->IsMarked());
}

TEST_F(ScorerItemTest, ChildrenAreNamedByPathAndFoundBothWays) {
    cScorerItem* menu = layer->NewItem("Menu", "Aim", true, true);
    cScorerItem* ok = menu->NewChildItem("Ok", "Weapon", true);
    ASSERT_NE(ok, nullptr);
    const char* text = nullptr;
    ASSERT_EQ(ok->SetProperty("Name", false, &text, nullptr, nullptr), 1);
    EXPECT_STREQ(text, "Menu/Ok");
    ASSERT_EQ(ok->SetProperty("Parent", false, &text, nullptr, nullptr), 1);
    EXPECT_STREQ(text, "Menu");
    // The layer looks up the full path, a parent only the short name, both in any case. Both leave
    // their result in the layer's lastFound, and a failed lookup resets it to null.
    EXPECT_EQ(layer->GetItem("menu/ok"), ok);
    EXPECT_EQ(menu->GetChildItem("OK"), ok);
    EXPECT_EQ(layer->lastFound, ok);
    EXPECT_EQ(menu->GetChildItem("Menu/Ok"), nullptr);
    EXPECT_EQ(layer->lastFound, nullptr);
    // A full name is unique in the layer; a child list keeps its order.
    EXPECT_EQ(menu->NewChildItem("ok", "Aim", false), nullptr);
    // Inserted at the front, ahead of Ok, while Last is appended. The chain is then First, Ok,
    // Last.
    cScorerItem* first = menu->NewChildItem("First", "Aim", false);
    cScorerItem* last = menu->NewChildItem("Last", "Aim", true);
    EXPECT_EQ(menu->firstChild, first);
    EXPECT_EQ(first->next, ok);
    EXPECT_EQ(ok->next, last);
    // Marked children go at the next deletion pass.
    ok->MarkDelete();
    // A marked child is hidden from lookups at once but stays linked until the deletion pass.
    // After that pass the ok pointer must not be used.
    EXPECT_EQ(menu->GetChildItem("Ok"), nullptr);
    layer->DeleteMarkedItems(0);
    EXPECT_EQ(first->next, last);
}

TEST_F(ScorerItemTest, ScreenAndLocalPositionsFollowEachOther) {
    cScorerItem* parent = layer->NewItem("P", "Aim", true, true);
    cScorerItem* child = parent->NewChildItem("C", "Aim", true);
    cScorerItem* grandchild = child->NewChildItem("G", "Aim", true);
    NumProp(child, "LocalX", true, 10);
    NumProp(grandchild, "LocalY", true, 5);
    // The parent moves after its children were placed, so the change has to travel down two
    // levels: 100 + 10 for the child, and the same for the grandchild, whose local x is 0.
    NumProp(parent, "X", true, 100);
    EXPECT_DOUBLE_EQ(NumProp(child, "X"), 110);
    EXPECT_DOUBLE_EQ(NumProp(grandchild, "X"), 110);
    EXPECT_DOUBLE_EQ(NumProp(grandchild, "Y"), 5);
    // Setting a screen position works backwards to the local one: 50 - 100 = -50. The grandchild
    // follows to 50.
    NumProp(child, "X", true, 50);
    EXPECT_DOUBLE_EQ(NumProp(child, "LocalX"), -50);
    EXPECT_DOUBLE_EQ(NumProp(grandchild, "X"), 50);
    double x = 7, y = 8, z = 0, w = 0;
    EXPECT_TRUE(parent->AccessVector4("LocalPos", &x, &y, &z, &w, true));
    // The parent is now at y = 8, the child adds 0 and the grandchild 5.
    EXPECT_FLOAT_EQ(grandchild->y, 13);
    EXPECT_FALSE(parent->AccessVector4("Colour", &x, &y, &z, &w, false));
}

TEST_F(ScorerItemTest, PropertiesAnswerWithTheKindTheyHandled) {
    cScorerItem* item = layer->NewItem("A", "Aim", true, true);
    const char* text = "Lib.Go";
    // The result tells which pointer was used: 1 for text, 2 for a number, 3 for an integer, 0 for
    // not handled. Property names match in any case.
    EXPECT_EQ(item->SetProperty("onaccept", true, &text, nullptr, nullptr), 1);
    text = nullptr;
    EXPECT_EQ(item->SetProperty("OnAccept", false, &text, nullptr, nullptr), 1);
    EXPECT_STREQ(text, "Lib.Go");
    EXPECT_EQ(item->SetProperty("OnRender", false, &text, nullptr, nullptr), 0); // write-only
    text = "a-quick-key-longer-than-nineteen";
    item->SetProperty("QuickKey", true, &text, nullptr, nullptr);
    // Longer keys are cut to 19 characters instead of being refused.
    EXPECT_EQ(std::strlen(item->quickKey), 19u);
    // The integer comes back as 5, while the item keeps it as a true flag.
    EXPECT_EQ(IntProp(item, "Outside", true, 5), 5);
    EXPECT_TRUE(item->outside);
    EXPECT_EQ(item->SetProperty("W", false, nullptr, nullptr, nullptr), 0); // no number pointer
    EXPECT_EQ(item->SetProperty("Nothing", false, &text, nullptr, nullptr), 0);
    EXPECT_STREQ(item->GetTypeName(), "MIten");
    EXPECT_STREQ(item->GetDescription(), "Scorer item (0,'A')");
}

TEST_F(ScorerItemTest, ScriptMethodsCheckTheirLetters) {
    cScorerItem* item = layer->NewItem("Menu", "Aim", true, true);
    EXPECT_EQ(item->CallFunction("NewItem", nullptr, nullptr), 1);
    // Unlike property names, which ignore case.
    EXPECT_EQ(item->CallFunction("newitem", nullptr, nullptr), 0); // method names are exact
    sArgCollection args;
    cScriptArgsWriter slash(&args);
    slash.WriteString("a/b");
    slash.WriteString("Aim");
    item->CallFunction("NewItem", &args, nullptr);
    // The slash separates the parts of a path, so it cannot be part of a short name.
    EXPECT_EQ(item->firstChild, nullptr);
    EXPECT_TRUE(Logged("Invalid Scorer Sub-Item Name at Menu:\n   a/b\n"));

    sArgCollection good;
    cScriptArgsWriter g(&good);
    g.WriteString("Ok");
    g.WriteString("Aim");
    g.WriteFloat(1.0f);
    item->CallFunction("NewItem", &good, nullptr);
    EXPECT_NE(layer->GetItem("Menu/Ok"), nullptr);

    sArgCollection wrong;
    cScriptArgsWriter wr(&wrong);
    wr.WriteInt(3);
    // Del takes no arguments. An integer in the list makes the call do nothing, and only the empty
    // list below marks the item.
    item->CallFunction("Del", &wrong, nullptr);
    EXPECT_FALSE(item->IsMarked());
    sArgCollection none;
    cScriptArgsWriter n(&none);
    (void)n;
    item->CallFunction("Del", &none, nullptr);
    EXPECT_TRUE(item->IsMarked());
}

TEST_F(ScorerItemTest, RenderMethodDrawsOnlyForARealLayer) {
    CountingItem* item = Add("A");
    struct Case {
        float layerNumber;
        int renders;
        int lastLayer;
    } cases[] = {{1.9f, 1, 1}, {4.0f, 1, 1}, {-1.0f, 1, 1}, {1e30f, 1, 1}, {3.0f, 2, 3}};
    for (const Case& c : cases) {
        sArgCollection args;
        cScriptArgsWriter w(&args);
        w.WriteFloat(c.layerNumber);
        // The call returns 0 whether it drew or not, so only the item's counters tell the
        // difference.
        EXPECT_EQ(item->CallFunction("Render", &args, nullptr), 0);
        EXPECT_EQ(item->renders, c.renders) << c.layerNumber;
        EXPECT_EQ(item->lastLayer, c.lastLayer) << c.layerNumber;
    }
}

TEST_F(ScorerItemTest, FadesRunAndReverse) {
    sItemFade f;
    f.FadeIn(1);
    EXPECT_EQ(f.factor, 0);
    f.Update(0.5f);
    EXPECT_FLOAT_EQ(f.factor, 0.5f);
    // Reversed half way: the fade-out starts from the same factor.
    f.FadeOut(2);
    EXPECT_FLOAT_EQ(f.timer, 0.5f);
    // The fade-out runs on a length of 1, not the 2 passed in. The factor is timer over length,
    // 0.5 / 1, so there is no jump, and half a second brings it to 0.
    EXPECT_FLOAT_EQ(f.outDuration, 1);
    EXPECT_TRUE(f.IsFadingOut());
    f.Update(0.25f);
    EXPECT_FLOAT_EQ(f.factor, 0.25f);
    f.Update(0.25f);
    EXPECT_EQ(f.factor, 0);
    EXPECT_FALSE(f.IsFadingOut());
    f.FadeOut(1); // nothing to fade
    EXPECT_EQ(f.timer, 0);

    sItemFade g;
    g.FadeIn(1);
    g.Update(1.0f);
    EXPECT_EQ(g.factor, 1);
    g.FadeOut(1);
    // The fade-out uses up the whole step of 1.0, and the fade-in then starts at its full length.
    // A negative timer means fading in: from -0.5 it rises to -0.25, half of the way, so the
    // factor is 0.5.
    g.FadeIn(0.5f); // waits for the fade-out
    g.Update(1.0f);
    EXPECT_EQ(g.factor, 0);
    EXPECT_FLOAT_EQ(g.timer, -0.5f);
    g.Update(0.25f);
    EXPECT_FLOAT_EQ(g.factor, 0.5f);
}

TEST_F(ScorerItemTest, FactoryMatchesKindsInAnyCaseAndRefusesDuplicates) {
    EXPECT_STREQ(ScorerKindName(0), "Hint");
    EXPECT_STREQ(ScorerKindName(6), "Sprite");
    EXPECT_STREQ(ScorerKindName(47), "UnlockedAchievement");
    // There are 48 kinds, 0 to 47. Past the end the name is null, and an unknown name gives index
    // -1.
    EXPECT_EQ(ScorerKindName(48), nullptr);
    EXPECT_EQ(ScorerKindIndex("qte"), 42);
    EXPECT_EQ(ScorerKindIndex("Nope"), -1);

    cScorerItem* a = layer->NewItem("Alpha", "synchronizedgame", false, true);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(dynamic_cast<CSynchronizedGameScorer*>(a), nullptr);
    cScorerItem* built = layer->NewItem("Delta", "speedexplodegame", false, false);
    EXPECT_NE(dynamic_cast<cSpeedExplodeGame*>(built), nullptr);
    // Built without being linked, so the layer does not own it and the test has to delete it.
    delete built;
    EXPECT_EQ(layer->NewItem("ALPHA", "Aim", false, true), nullptr);
    EXPECT_TRUE(Logged("Item 'ALPHA' duplicated at scorer\n"));
    EXPECT_EQ(layer->NewItem("X/Y", "Aim", false, true), nullptr);
    EXPECT_TRUE(Logged("Invalid Scorer Item Name : 'X/Y'\n"));
    EXPECT_EQ(layer->NewItem("Z", "NoSuchKind", false, true), nullptr);

    // Front insertion reverses; append keeps the order.
    cScorerItem* b = layer->NewItem("Beta", "Aim", false, true);
    // The refused items left nothing in the chain, so the order is Beta, Alpha, Gamma.
    cScorerItem* c = layer->NewItem("Gamma", "Aim", true, true);
    EXPECT_EQ(layer->firstItem, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->layer, 0);

    // A marked item does not hold its name.
    a->MarkDelete();
    // The old item is still linked at this point, so two items share the name until the update
    // removes the marked one.
    cScorerItem* again = layer->NewItem("Alpha", "Ammo", true, true);
    ASSERT_NE(again, nullptr);
    layer->Update(0);
    EXPECT_EQ(layer->GetItem("alpha"), again);

    // Unlinked items stay out of the layer.
    cScorerItem* loose = layer->NewItem("Loose", "Aim", true, false);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(layer->GetItem("Loose"), nullptr);
    delete loose;
}

} // namespace
