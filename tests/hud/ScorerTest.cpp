// The HUD layers: clock and step clamps, the two drawing passes with their
// conditions (skip frames, menu, split screen, invisible parents, clearing),
// deletion from inside a callback, the sprite table, models and sounds.
#include "HudFixture.h"

#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Net/NetStatus.h"
#include "Sound/SoundSystem.h"
#include "hud/minigames/MiniGames.h"

#include <functional>

namespace {

// Both are written by the CountOnRender native and reset in ScorerTest::SetUp, so a test reads
// only its own calls.
int g_onRenders = 0;
float g_lastStep = 0;

// Stands in an item's onRender and reads the arguments in the order the layer passes them: layer
// index, item name, step. A call counts only when all three can be read, so a changed argument
// layout shows up as a count of 0.
void CountOnRender(cAbstractFile* args) {
    int32_t index = -1;
    char name[64];
    float step = 0;
    if (args->ReadInt32(&index) == 4 && args->ReadString(name, sizeof(name)) >= 0 && args->ReadFloat(&step) == 4) {
        ++g_onRenders;
        g_lastStep = step;
    }
}

// Finds its own item again from the layer index and name, and leaves the step unread. It only
// marks the item, because the layer is still in the middle of that item's callback.
void DeleteSelf(cAbstractFile* args) {
    int32_t index = -1;
    char name[64];
    if (args->ReadInt32(&index) == 4 && args->ReadString(name, sizeof(name)) >= 0)
        if (cScorer* l = GetScorerLayer(index))
            if (cScorerItem* item = l->GetItem(name))
                item->MarkDelete();
}

// The constructor of the one global object registers both natives before main runs, so no test has
// to. The entries are static because the registration is given their addresses and they must
// outlive the constructor. Items refer to these names with a leading exclamation mark.
struct Natives {
    Natives() {
        static NativeScriptFuncEntry a, b;
        RegisterNativeScriptFunc(&a, "TestHudOnRender", &CountOnRender);
        RegisterNativeScriptFunc(&b, "TestHudDeleteSelf", &DeleteSelf);
    }
} g_natives;

struct ScorerTest : HudFixture {
    void SetUp() override {
        HudFixture::SetUp();
        g_onRenders = 0;
        g_lastStep = 0;
    }
};

TEST_F(ScorerTest, LayersExistOnlyBetweenSetUpAndShutdown) {
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(GetScorerLayer(i), nullptr);
        EXPECT_EQ(GetScorerLayer(i)->index, i);
        EXPECT_EQ(GetScorerLayer(i)->inputHoldOff, 2);
    }
    EXPECT_EQ(GetScorerLayer(-1), nullptr);
    EXPECT_EQ(GetScorerLayer(4), nullptr);
    EXPECT_NE(GetWhiteSprite(), nullptr);
    // Sets the hold-off for the layers together; the last layer is read back to show that it goes
    // beyond layer 0.
    SetScorerIgnoreInputFrames(5);
    EXPECT_EQ(GetScorerLayer(3)->inputHoldOff, 5);
    SetNetStatusText("Connecting");
    ShutdownScorerSystem();
    EXPECT_EQ(GetScorerLayer(0), nullptr);
    EXPECT_EQ(GetWhiteSprite(), nullptr);
    EXPECT_EQ(GetHudSprite(), nullptr);
    // The fixture's TearDown expects a running system, so the shutdown above has to be undone. The
    // same start is what empties the network status set before it.
    ASSERT_TRUE(InitScorerSystem()); // for TearDown
    EXPECT_STREQ(GetNetStatusText(), "") << "a new level starts without the last network status";
}

// The clock runs on by the full half second, from 10.0 to 10.5, but the step is cut to 0.1. The
// previous time is then 10.5 - 0.1 = 10.4, so time minus previous time still equals the step that
// the items were given.
TEST_F(ScorerTest, LongFrameGivesItemsATenthOfASecond) {
    CountingItem* item = Add("A");
    item->onRender.SetFunc("!TestHudOnRender");
    Step(0.0);
    Step(0.5);
    EXPECT_FLOAT_EQ(layer->time, 10.5f);
    EXPECT_FLOAT_EQ(layer->step, 0.1f);
    EXPECT_FLOAT_EQ(layer->prevTime, 10.4f);
    EXPECT_FLOAT_EQ(g_lastStep, 0.1f);
    Step(0.05);
    // A step is the difference of two floats near 10, which loses low digits, hence the tolerance
    // instead of a float comparison.
    EXPECT_NEAR(layer->step, 0.05f, 1e-5f);
}

TEST_F(ScorerTest, SkipFramesSkipRenderButNotOnRender) {
    CountingItem* item = Add("A");
    item->onRender.SetFunc("!TestHudOnRender");
    // Each frame takes one off the count: 3, 2, 1, then 0. The three frames run onRender without
    // drawing, and the fourth is the first to call Render.
    GetScorerVars().ScorerRenderSkipFrames = 3;
    for (int i = 0; i < 3; ++i)
        Step(0.02);
    EXPECT_EQ(item->renders, 0);
    EXPECT_EQ(g_onRenders, 3);
    EXPECT_EQ(GetScorerVars().ScorerRenderSkipFrames, 0);
    Step(0.02);
    EXPECT_EQ(item->renders, 1);
    EXPECT_EQ(item->lastLayer, 0);
}

TEST_F(ScorerTest, InsideAndOutsideItemsGoToTheirOwnPass) {
    CountingItem* inside = Add("In");
    CountingItem* outside = Add("Out");
    outside->outside = true;
    // The two passes are called apart here. Update draws the inside item, Render the outside one,
    // and neither touches the other's count.
    layer->Update(0);
    EXPECT_EQ(inside->renders, 1);
    EXPECT_EQ(outside->renders, 0);
    layer->Render(0);
    EXPECT_EQ(inside->renders, 1);
    EXPECT_EQ(outside->renders, 1);
}

TEST_F(ScorerTest, MenuOverTheGameStopsTheUpdateAndTheClock) {
    CountingItem* inside = Add("In");
    CountingItem* outside = Add("Out");
    outside->outside = true;
    // A first frame without a menu draws both items once and sets the clock. The counts below are
    // running totals from here.
    UpdateAndRenderScorers();
    const float t = layer->time;
    HasMenu() = true;
    Menu().open = true;
    // Moves the source clock on by a second, so an unchanged layer time proves that the layer did
    // not follow it.
    Now() += 1.0;
    UpdateAndRenderScorers();
    EXPECT_EQ(inside->renders, 1);
    EXPECT_EQ(outside->renders, 2);
    EXPECT_EQ(layer->time, t);
    // The front-end menu running: only NeedRender items are drawn.
    Menu().open = false;
    Menu().running = true;
    // The flags are set against the pass: the inside item, held back by the open menu, is now
    // drawn, and the outside item, drawn then, is not.
    inside->needRender = true;
    outside->needRender = false;
    UpdateAndRenderScorers();
    EXPECT_EQ(inside->renders, 2);
    EXPECT_EQ(outside->renders, 2);
}

TEST_F(ScorerTest, SplitScreenDrawsLayerOneWithItsOwnClock) {
    cGvar* split = FindGvar("SplitScreen");
    ASSERT_NE(split, nullptr);
    CountingItem* second = Add("P2", nullptr, GetScorerLayer(1));
    UpdateAndRenderScorers();
    EXPECT_EQ(second->renders, 0);
    // Without split screen layer 1 is not stepped at all, so its time is still the initial 0. Once
    // stepped it takes the current clock, 10.0, while layer 2 stays at 0.
    EXPECT_EQ(GetScorerLayer(1)->time, 0.0f);
    static_cast<cIGvar*>(split)->SetValue(1);
    UpdateAndRenderScorers();
    // The variable is global and would carry over into later tests, so it goes back before the
    // results are checked.
    static_cast<cIGvar*>(split)->SetValue(0);
    EXPECT_EQ(second->renders, 1);
    EXPECT_FLOAT_EQ(GetScorerLayer(1)->time, 10.0f);
    EXPECT_EQ(GetScorerLayer(2)->time, 0.0f);
}

TEST_F(ScorerTest, InvisibleParentHidesItsWholeSubtree) {
    CountingItem* parent = Add("P");
    CountingItem* child = Add("C", parent);
    CountingItem* grandchild = Add("G", child);
    CountingItem* after = Add("After");
    parent->visible = false;
    layer->Update(0);
    // Counts cannot be negative, so a sum of 0 means that none of the three was drawn. The sibling
    // after them shows that the walk goes on past the hidden subtree.
    EXPECT_EQ(parent->renders + child->renders + grandchild->renders, 0);
    EXPECT_EQ(after->renders, 1);
    // Lookups still see inside it.
    EXPECT_EQ(layer->GetItem("p/c/g"), grandchild);
    parent->visible = true;
    layer->Update(0);
    EXPECT_EQ(grandchild->renders, 1);
}

TEST_F(ScorerTest, ClearKeepsPersistentItemsUnlessAll) {
    CountingItem* keep = Add("Keep");
    keep->persistent = true;
    CountingItem* outKept = Add("OutsideKept");
    outKept->outside = true;
    outKept->persistent = true;
    CountingItem* outGone = Add("OutsideGone");
    outGone->outside = true;
    Add("Gone");
    // Gives the layer a focused name, so that the empty name after Clear means something. The
    // focus is dropped even though the item it names is persistent.
    layer->SetDefault("Keep");
    layer->Clear(false);
    EXPECT_TRUE(layer->clearing);
    EXPECT_EQ(layer->focusedName.Length(), 0);
    // The rest of the frame draws only items marked for deletion.
    layer->Render(0);
    // Must be read before the next Update: the marked items still exist here, and that Update
    // removes them.
    EXPECT_EQ(outKept->renders, 0);
    EXPECT_EQ(outGone->renders, 1);
    layer->Update(0);
    EXPECT_EQ(layer->GetItem("Gone"), nullptr);
    EXPECT_EQ(layer->GetItem("OutsideGone"), nullptr);
    EXPECT_EQ(layer->GetItem("Keep"), keep);
    // One draw, made by the Update after the clearing: the kept item is back in the normal pass.
    EXPECT_EQ(keep->renders, 1);
    layer->Clear(true);
    layer->Update(0);
    EXPECT_EQ(layer->firstItem, nullptr);
}

TEST_F(ScorerTest, ItemMarkedInItsOwnOnRenderGoesInTheSameUpdate) {
    CountingItem* doomed = Add("Doomed");
    Add("Child", doomed);
    doomed->onRender.SetFunc("!TestHudDeleteSelf");
    // Points the layer at the item about to go. The layer has to drop this pointer along with the
    // item, or it would be left pointing at a deleted one.
    layer->cursorItem = doomed;
    layer->Update(0);
    EXPECT_EQ(layer->GetItem("Doomed"), nullptr);
    // An empty list shows that the child went with its parent, though only the parent was marked.
    EXPECT_EQ(layer->firstItem, nullptr);
    EXPECT_EQ(layer->cursorItem, nullptr);
    EXPECT_EQ(layer->lastFound, nullptr);
}

TEST_F(ScorerTest, SecondSpriteOfANameIsRefusedAndTheFirstStays) {
    CSprite2D* first = layer->AddSprite("Icon", "2D/white.alpha.tga", 3, false, false);
    ASSERT_NE(first, nullptr);
    // Same name in other case, with a different file and settings. The caller gets the existing
    // sprite back, not null, and the table keeps its single entry.
    EXPECT_EQ(layer->AddSprite("ICON", "2D/Marker.alpha.tga", 2, true, true), first);
    EXPECT_TRUE(Logged("CHashTable: Symbol already defined: 'ICON'"));
    EXPECT_EQ(layer->sprites.size(), 1u);
    EXPECT_EQ(layer->FindSprite("icon"), first);
}

TEST_F(ScorerTest, ModelWithMoreAnimationsThanSlotsIsRefused) {
    // Nine animations against eight slots: the call returns null, logs the limit and leaves no
    // entry, so the same name can be added right after.
    EXPECT_EQ(layer->AddModel("Head", "Models/Head", "", 9, 0, 0, false), nullptr);
    EXPECT_TRUE(Logged("at most 8"));
    EXPECT_EQ(layer->FindModel("Head"), nullptr);
    ASSERT_NE(layer->AddModel("Head", "Models/Head", "", 2, 1.5f, 2.5f, true), nullptr);
    sScorerModel* m = layer->FindModel("HEAD");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->count, 2);
    EXPECT_EQ(m->valueB, 2.5f);
}

TEST_F(ScorerTest, RandomSoundWithNoChoicesPlaysNothing) {
    ASSERT_TRUE(SoundSystemInit());
    CSoundSys* sound = GetSoundSys();
    ASSERT_NE(sound, nullptr);
    const int before = sound->GetPlayRequests();
    // With no choices there is no number to pick, so the call returns false and no request reaches
    // the sound system.
    EXPECT_FALSE(PlayRandomScorerSound("menu", 0, 1.0f, 0.0f));
    EXPECT_EQ(sound->GetPlayRequests(), before);
    EXPECT_TRUE(PlayRandomScorerSound("menu", 3, 0.5f, 0.0f));
    EXPECT_EQ(sound->GetPlayRequests(), before + 1);
    const std::string key = sound->GetLastPlayKey();
    EXPECT_EQ(key.compare(0, 4, "menu"), 0);
    // The key is the base name followed by the chosen number, counted from 0: three choices give
    // menu0, menu1 or menu2.
    EXPECT_LT(key[4] - '0', 3);
    EXPECT_FLOAT_EQ(sound->GetLastPlayParams().volume, 0.5f);
    SoundSystemShutdown();
}

TEST_F(ScorerTest, StopMiniGamesClearsTheStickGames) {
    // The flag lives in the mini-games' shared variables, not in the layer, yet stopping through
    // the layer must clear it.
    GetMiniGameVars().StickGameAActive = 1;
    layer->StopMiniGames();
    EXPECT_EQ(GetMiniGameVars().StickGameAActive, 0);
}

} // namespace

namespace {

// Writes its name to the shared draw log; may run a change of the tree when drawn.
struct LoggingItem : CountingItem {
    // Points to the test's list, which the item does not own. It must be set before the first
    // draw; ScorerWalkTest::Log does that.
    std::vector<std::string>* drawn = nullptr;
    // Runs after the item's own name is logged, so a change it makes can only show in what the
    // walk reaches later.
    std::function<void()> onDraw;
    void Render(int l) override {
        CountingItem::Render(l);
        drawn->push_back(name.c_str());
        if (onDraw)
            onDraw();
    }
};

struct ScorerWalkTest : ScorerTest {
    std::vector<std::string> drawn;
    // Appends a new item as the last child of the parent, or as the last top-level item without
    // one. Walking a pointer to the link, not to the item, makes an empty list and a filled one
    // the same case. The item then belongs to the layer's tree.
    LoggingItem* Log(const char* itemName, cScorerItem* parent = nullptr) {
        auto* item = new LoggingItem;
        item->drawn = &drawn;
        item->name = itemName;
        item->parent = parent;
        ScorerLink* link = parent ? &parent->firstChild : &layer->firstItem;
        while (*link)
            link = &(*link)->next;
        *link = item;
        return item;
    }
    // Runs one Update and returns the names in drawing order, each followed by a space, which is
    // why the expected strings end in one. Outside items would not appear, as only Render draws
    // them.
    std::string Frame() {
        drawn.clear();
        layer->Update(0);
        std::string s;
        for (const std::string& n : drawn)
            s += n + " ";
        return s;
    }
};

} // namespace

// The layer keeps the walk's order between frames; every change of the links
// or of visibility, between frames or inside one, still shows in that frame.
TEST_F(ScorerWalkTest, TreeChangesShowInTheNextWalk) {
    LoggingItem* a = Log("A");
    LoggingItem* a1 = Log("A1", a);
    Log("A2", a);
    LoggingItem* b = Log("B");
    Log("B1", b);
    EXPECT_EQ(Frame(), "A A1 A2 B B1 ");
    // The same tree walked again, now with the order kept from the frame before.
    EXPECT_EQ(Frame(), "A A1 A2 B B1 ");

    Log("A1x", a1); // a child under a former leaf
    EXPECT_EQ(Frame(), "A A1 A1x A2 B B1 ");
    a->visible = false;
    EXPECT_EQ(Frame(), "B B1 ");
    a->visible = true;
    a1->visible = false;
    EXPECT_EQ(Frame(), "A A2 B B1 ");
    a1->visible = true;

    // B moved to the front, A's last child deleted.
    layer->firstItem = b;
    b->next = a;
    // A still links to B at this point. Without cutting that link the list would run B, A, B
    // without end.
    a->next = nullptr;
    // A1's next sibling is A2. It is marked between frames and is already missing from the next
    // one.
    a->firstChild->next->MarkDelete();
    EXPECT_EQ(Frame(), "B B1 A A1 A1x ");
    EXPECT_EQ(Frame(), "B B1 A A1 A1x ");
}

TEST_F(ScorerWalkTest, ChangesMadeWhileDrawingShowInTheSameWalk) {
    LoggingItem* a = Log("A");
    Log("B");
    LoggingItem* c = Log("C");
    Log("C1", c);
    EXPECT_EQ(Frame(), "A B C C1 ");
    // A hides C and adds D at the end, then stops changing things.
    bool once = true;
    // Without the flag, the second frame would hide C again and append another D. The locals are
    // captured by reference, which holds because the callback only runs inside this test's frames.
    a->onDraw = [&] {
        if (!once)
            return;
        once = false;
        c->visible = false;
        Log("D");
    };
    // When A is drawn, C and D are both still ahead in the walk. C drops out with its child, and
    // D, new at the end, is reached.
    EXPECT_EQ(Frame(), "A B D ");
    c->visible = true;
    EXPECT_EQ(Frame(), "A B C C1 D ");
}
