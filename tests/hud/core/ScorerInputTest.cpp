// Menu input of a layer: automatic and pointer focus, neighbour steps with
// their repeat timing, accept with and without MultiPress, delete, cancel and
// the hold-off, the focus sound, the cursor's animation and the marker.
#include "../HudFixture.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/InputGvars.h"
#include "Sound/SoundSystem.h"

#include <cmath>

namespace {

// The list is a function-local static, so it is built on its first use whatever the order of
// static initialisation. The natives have no other way to report to a test, and SetUp empties the
// list so that no test sees an earlier one's calls.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Records "<native>:<layer>:<name>[:<third>]".
template <int N> void Record(cAbstractFile* args) {
    // N picks the word, so this order must match the indices that InputNatives registers:
    // Record<4> writes "down" and therefore belongs to "InDown".
    static const char* const names[] = {"gain", "loose", "accept", "delete", "down", "up", "right", "cancel", "exit"};
    int32_t layerIndex = -1;
    char a[64] = "", b[64] = "";
    std::string line = names[N];
    // The layer's number is added only when all four bytes of the integer could be read.
    if (args->ReadInt32(&layerIndex) == 4)
        line += ":" + std::to_string(layerIndex);
    // A string that is present but empty still adds its colon. That is why a first focus logs
    // "gain:0:B:" with a trailing colon, while "down:0:B", which gets no third argument, has none.
    if (args->ReadString(a, sizeof(a)) >= 0)
        line += std::string(":") + a;
    if (args->ReadString(b, sizeof(b)) >= 0)
        line += std::string(":") + b;
    Calls().push_back(line);
}

// Registration runs from the constructor of a global, before any test starts. The entries are
// static because their addresses are handed over and must outlive the constructor.
struct InputNatives {
    InputNatives() {
        static NativeScriptFuncEntry e[9];
        RegisterNativeScriptFunc(&e[0], "InGain", &Record<0>);
        RegisterNativeScriptFunc(&e[1], "InLoose", &Record<1>);
        RegisterNativeScriptFunc(&e[2], "InAccept", &Record<2>);
        RegisterNativeScriptFunc(&e[3], "InDelete", &Record<3>);
        RegisterNativeScriptFunc(&e[4], "InDown", &Record<4>);
        RegisterNativeScriptFunc(&e[5], "InUp", &Record<5>);
        RegisterNativeScriptFunc(&e[6], "InRight", &Record<6>);
        RegisterNativeScriptFunc(&e[7], "InCancel", &Record<7>);
        RegisterNativeScriptFunc(&e[8], "InExit", &Record<8>);
    }
} g_inputNatives;

// Compares only the leading characters, so "right" counts "right:0:A" whichever layer or item
// follows.
int Count(const std::string& prefix) {
    int n = 0;
    for (const std::string& c : Calls())
        n += c.compare(0, prefix.size(), prefix) == 0;
    return n;
}

struct ScorerInputTest : HudFixture {
    CountingItem* cursor = nullptr;

    void SetUp() override {
        HudFixture::SetUp();
        Calls().clear();
        // Both the previous and the current value go to zero; clearing only one could leave an
        // action looking freshly pressed or released at the first step.
        for (int k = 0; k < 14; ++k)
            SetAction(k, 0, 0);
        cursor = Add("Cursor");
        cursor->visible = false; // a shown cursor would point the focus away
        layer->cursorItem = cursor;
        // With a count above zero the first input steps would be swallowed, so every test starts
        // from zero and the hold-off test sets its own.
        layer->inputHoldOff = 0;
        GetScorerVars().ScorerUseCursor = 0;
        InputGvars().PCUsingPad = 0;
        InputGvars().MouseExclusive = 1;
    }
    // Actions and input settings live outside the layer, so they are put back here as well as in
    // SetUp; otherwise a key left pressed would reach whatever runs next.
    void TearDown() override {
        for (int k = 0; k < 14; ++k)
            SetAction(k, 0, 0);
        InputGvars().PCUsingPad = 0;
        InputGvars().MouseExclusive = 1;
        HudFixture::TearDown();
    }
    static void SetAction(int index, float previous, float current) {
        cInputAction* a = GetAction(0, index);
        ASSERT_NE(a, nullptr);
        a->previous[0] = previous;
        a->current[0] = current;
    }
    // One input step of dt with the action values given; the others keep
    // their value (pressed ones become held).
    void Input(float dt, std::initializer_list<std::pair<int, float>> values = {}) {
        // All actions age before the new values go in, so a press is an edge for one step only.
        // Passing 1 twice gives previous 0, current 1 at the first call and 1, 1 at the second,
        // which is a held key.
        for (int k = 0; k < 14; ++k) {
            cInputAction* a = GetAction(0, k);
            a->previous[0] = a->current[0];
        }
        for (const auto& v : values)
            GetAction(0, v.first)->current[0] = v.second;
        layer->step = dt;
        ProcessScorerInput(0);
    }
    // The default size puts the centre 20 right of and 10 below the given corner. Only the focus
    // handlers are set here; a test adds the other handlers it wants to see.
    CountingItem* Box(const char* name, float x, float y, float w = 40, float h = 20) {
        CountingItem* i = Add(name);
        i->x = i->localX = x;
        i->y = i->localY = y;
        i->w = w;
        i->h = h;
        i->onGainFocus.SetFunc("!InGain");
        i->onLooseFocus.SetFunc("!InLoose");
        return i;
    }
    // The name's text may be null, from which a std::string must not be built, so that case reads
    // as no focus.
    std::string Focus() const { return layer->focusedName.c_str() ? layer->focusedName.c_str() : ""; }
};

TEST_F(ScorerInputTest, FirstFocusAndNeighbourSteps) {
    Box("Flat", 0, 0, 0, 20); // no width: never the automatic focus
    CountingItem* b = Box("B", 100, 100);
    CountingItem* c = Box("C", 100, 200);
    b->down = "C";
    b->onDown.SetFunc("!InDown");
    c->onDown.SetFunc("!InDown");
    c->right = "Flat";
    // No action is pressed, so the focus found here is the automatic one: Flat was added first but
    // is passed over for B.
    Input(0.02f);
    EXPECT_EQ(Focus(), "B");
    EXPECT_EQ(Calls(), std::vector<std::string>{"gain:0:B:"});
    // The cursor is put on the centre of the focused item: 100 + 40 / 2 = 120 and 100 + 20 / 2 =
    // 110.
    EXPECT_FLOAT_EQ(cursor->x, 120);
    EXPECT_FLOAT_EQ(cursor->y, 110);
    EXPECT_FALSE(cursor->visible);

    Calls().clear();
    Input(0.02f, {{MENU_ItemDown, 1}});
    EXPECT_EQ(Focus(), "C");
    // The focus changes before onDown is called, yet onDown names B, the item the step started
    // from. The third part is the other item of the change: the new one for "loose", the old one
    // for "gain".
    EXPECT_EQ(Calls(), (std::vector<std::string>{"loose:0:B:C", "gain:0:C:B", "down:0:B"}));
    EXPECT_FLOAT_EQ(cursor->y, 210);

    // An empty neighbour keeps the focus and still calls onDown.
    Calls().clear();
    // The key is still down from the step to C. Without this release the next line would be a
    // hold, which has to wait for its repeat, and not a new press.
    Input(0.02f, {{MENU_ItemDown, 0}});
    Input(0.02f, {{MENU_ItemDown, 1}});
    EXPECT_EQ(Focus(), "C");
    EXPECT_EQ(Calls(), std::vector<std::string>{"down:0:C"});

    // A neighbour without size is reachable by name.
    Input(0.02f, {{MENU_ItemDown, 0}, {MENU_ItemRight, 1}});
    EXPECT_EQ(Focus(), "Flat");
}

TEST_F(ScorerInputTest, UpAndDownTogetherMoveUp) {
    GetScorerVars().ScorerUseCursor = 0;
    CountingItem* m = Box("Mid", 0, 100);
    Box("Top", 0, 0);
    Box("Bottom", 0, 200);
    m->up = "Top";
    m->down = "Bottom";
    layer->SetDefault("Mid");
    // Top and Bottom link to nothing, so the final focus shows which direction was taken from Mid:
    // going down first would end on Bottom and stay there.
    Input(0.02f, {{MENU_ItemUp, 1}, {MENU_ItemDown, 1}});
    EXPECT_EQ(Focus(), "Top");
}

TEST_F(ScorerInputTest, HeldDirectionRepeatsAfterTheWaitThenQuickly) {
    CountingItem* a = Box("A", 0, 0);
    a->onRight.SetFunc("!InRight");
    layer->SetDefault("A");
    // Cleared after SetDefault, so the list holds only what the input steps cause.
    Calls().clear();
    const float dt = 0.01f;
    std::vector<int> stepsAt;
    for (int f = 0; f < 100; ++f) {
        const size_t before = Calls().size();
        // A has no right neighbour, so the focus stays and each accepted step shows up as one
        // onRight call. Only frame 0 is a press; the later frames hold the key.
        Input(dt, {{MENU_ItemRight, 1}});
        if (Calls().size() > before)
            stepsAt.push_back(f);
    }
    // At the press, after 0.65 s, then every 0.07 s (float steps may land a frame late).
    ASSERT_GE(stepsAt.size(), 4u);
    EXPECT_EQ(stepsAt[0], 0);
    // 0.65 s at 0.01 s a frame is 65 frames, and the 0.07 s repeat below is 7.
    EXPECT_NEAR(stepsAt[1], 65, 1);
    EXPECT_NEAR(stepsAt[2] - stepsAt[1], 7, 1);
    EXPECT_NEAR(stepsAt[3] - stepsAt[2], 7, 1);
    // Releasing and pressing again restarts the wait.
    Input(dt, {{MENU_ItemRight, 0}});
    Calls().clear();
    Input(dt, {{MENU_ItemRight, 1}});
    // The 60 held frames last 0.6 s, just short of the wait, so the press stays the only call. A
    // wait carried over from the first hold would let repeats through here.
    for (int f = 0; f < 60; ++f)
        Input(dt);
    EXPECT_EQ(Count("right"), 1);
}

TEST_F(ScorerInputTest, AcceptFiresOnceOrRepeatsWithMultiPress) {
    for (bool multi : {false, true}) {
        SCOPED_TRACE(multi);
        Calls().clear();
        CountingItem* a = Box(multi ? "M" : "S", 0, 0);
        a->onAccept.SetFunc("!InAccept");
        a->multiPress = multi;
        layer->SetDefault(multi ? "M" : "S");
        Calls().clear();
        std::vector<int> firedAt;
        for (int f = 0; f < 100; ++f) {
            const size_t before = Calls().size();
            Input(0.01f, {{MENU_Accept, 1}});
            if (Calls().size() > before)
                firedAt.push_back(f);
        }
        // The release makes frame 0 of the next pass a press again.
        Input(0.01f, {{MENU_Accept, 0}});
        if (!multi) {
            EXPECT_EQ(firedAt, std::vector<int>{0});
        } else {
            ASSERT_GE(firedAt.size(), 3u);
            EXPECT_EQ(firedAt[0], 0);
            EXPECT_NEAR(firedAt[1], 65, 1);
            EXPECT_NEAR(firedAt[2] - firedAt[1], 7, 1);
        }
        EXPECT_EQ(Calls().front(), std::string("accept:0:") + (multi ? "M" : "S"));
        // The item is removed before the next pass, which then has only its own box to focus.
        a->MarkDelete();
        layer->DeleteMarkedItems(0);
    }
}

TEST_F(ScorerInputTest, PointerLeavingEveryItemDropsTheFocusOnce) {
    GetScorerVars().ScorerUseCursor = 1;
    CountingItem* b = Box("B", 100, 100);
    b->onAccept.SetFunc("!InAccept");
    b->hint = "press";
    Box("Child", 110, 105, 10, 10); // walked after B, so it wins where both hold the pointer
    // With ScorerUseCursor on and the cursor shown, the pointer's place decides the focus. (105,
    // 102) lies in B but left of and above Child; (115, 110) lies in both.
    cursor->visible = true;
    cursor->x = 105;
    cursor->y = 102;
    Input(0.02f);
    EXPECT_EQ(Focus(), "B");
    EXPECT_STREQ(layer->hintText.c_str(), "press");
    cursor->x = 115;
    cursor->y = 110;
    Input(0.02f);
    EXPECT_EQ(Focus(), "Child");
    EXPECT_STREQ(layer->hintText.c_str(), ""); // no OnAccept: no hint
    Calls().clear();
    cursor->x = 300;
    Input(0.02f);
    // The second step with the pointer still outside must add nothing, so the single "loose" with
    // an empty successor below covers both steps.
    Input(0.02f);
    EXPECT_EQ(Focus(), "");
    EXPECT_EQ(Calls(), std::vector<std::string>{"loose:0:Child:"});
    // A pointer move makes the cursor visible and moves it by the action's share.
    cursor->visible = false;
    Input(0.1f, {{5, 0.5f}}); // CursorRight
    EXPECT_TRUE(cursor->visible);
    EXPECT_FLOAT_EQ(cursor->x, 300 + 0.1f * 640 * 0.5f);
}

TEST_F(ScorerInputTest, HoldOffDeleteAndCancel) {
    CountingItem* a = Box("A", 0, 0);
    a->onDelete.SetFunc("!InDelete");
    layer->onCancel.SetFunc("!InCancel");
    layer->SetDefault("A");
    Calls().clear();
    // Ignored input steps do nothing at all.
    layer->inputHoldOff = 5;
    // The value runs 0, 1, 0, 1, 0, which contains two real presses. Neither may be reported, and
    // the five steps use up the count exactly.
    for (int f = 0; f < 5; ++f)
        Input(0.02f, {{MENU_Delete, float(f % 2)}});
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(layer->inputHoldOff, 0);

    Input(0.02f, {{MENU_Delete, 0}});
    Input(0.02f, {{MENU_Delete, 1}});
    // One press of Delete runs the item's onDelete first and then the layer's onCancel, both with
    // the focused item's name.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"delete:0:A", "cancel:0:A"}));

    // With a pad, "Delete" never cancels; with an exit function it exits instead.
    Calls().clear();
    InputGvars().PCUsingPad = 1;
    Input(0.02f, {{MENU_Delete, 0}});
    Input(0.02f, {{MENU_Delete, 1}});
    EXPECT_EQ(Calls(), std::vector<std::string>{"delete:0:A"});
    Calls().clear();
    InputGvars().PCUsingPad = 0;
    // onCancel stays set, so the result below shows that the exit function takes its place for
    // Delete; MENU_Cancel still goes to onCancel.
    layer->onExit.SetFunc("!InExit");
    Input(0.02f, {{MENU_Delete, 0}});
    Input(0.02f, {{MENU_Delete, 1}});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"delete:0:A", "exit:0:A"}));
    Calls().clear();
    Input(0.02f, {{MENU_Delete, 0}, {MENU_Cancel, 1}});
    EXPECT_EQ(Calls(), std::vector<std::string>{"cancel:0:A"});
}

TEST_F(ScorerInputTest, FocusSoundOnlyForItemsWithAccept) {
    ASSERT_TRUE(SoundSystemInit());
    CSoundSys* sound = GetSoundSys();
    CountingItem* a = Box("A", 0, 0);
    CountingItem* b = Box("B", 0, 100);
    a->down = "B";
    b->up = "A";
    a->onAccept.SetFunc("!InAccept");
    layer->SetDefault("B");
    layer->focusSoundArmed = true;
    // The counter is compared with its value at this point, so requests made earlier do not
    // matter.
    const int before = sound->GetPlayRequests();
    Input(0.02f, {{MENU_ItemUp, 1}});
    EXPECT_EQ(sound->GetPlayRequests(), before + 1);
    EXPECT_EQ(sound->GetLastPlayKey(), std::string("menufocus"));
    Input(0.02f, {{MENU_ItemUp, 0}});
    // Moving back to B changes the focus just as the step up did, but B has no onAccept and the
    // count must stay.
    Input(0.02f, {{MENU_ItemDown, 1}});
    EXPECT_EQ(sound->GetPlayRequests(), before + 1);
    SoundSystemShutdown();
}

TEST_F(ScorerInputTest, CursorOfOneSpriteIsUprightAndShownWithExclusiveMouse) {
    // A scale nobody would leave by chance: reading 1 after one step shows that the input step
    // writes the cursor's scale itself.
    cursor->scaleX = 3;
    Input(0.02f);
    EXPECT_EQ(cursor->alpha, 255);
    EXPECT_DOUBLE_EQ(cursor->scaleX, 1.0);
    InputGvars().MouseExclusive = 0;
    GetScorerVars().ScorerUseCursor = 0;
    Input(0.02f);
    EXPECT_EQ(cursor->alpha, 0);
}

TEST_F(ScorerInputTest, MarkerGlidesToTheFocusedItemAndPulses) {
    Box("A", 100, 100, 40, 20);
    layer->SetDefault("A");
    GetScorerVars().ScorerMarkerSpeed = 6;
    layer->step = 0.05f;
    layer->time = 0;
    layer->DrawFocusMarker();
    // A step of 0.3 of the way from the collapsed centre (320, 240).
    EXPECT_FLOAT_EQ(layer->markerRect[0], 320 + (100 - 320) * 0.3f);
    // The step is speed 6 times 0.05 s = 0.3. The left edge goes from 320 to 254 and the bottom
    // edge, whose target is 100 + 20 = 120, from 240 to 204.
    EXPECT_FLOAT_EQ(layer->markerRect[3], 240 + (120 - 240) * 0.3f);
    EXPECT_FLOAT_EQ(layer->markerAlpha, 0.3f);
    for (int f = 0; f < 40; ++f)
        layer->DrawFocusMarker();
    EXPECT_NEAR(layer->markerRect[0], 100, 0.01);
    EXPECT_NEAR(layer->markerRect[2], 140, 0.01);
    EXPECT_FLOAT_EQ(layer->markerAlpha, 1);
    // Time 0: p = 127, alpha (127 + 128) x 1, the configured colour below.
    EXPECT_EQ(GetMarkerSprite()->colour, 0xFFFFFF00u);
    // The pulse falls by 680 a second, so 127 is used up after about 0.187 s; the small addition
    // keeps rounding from stopping just before zero. Alpha is then (0 + 128) x 1 = 128.
    layer->time = 127.0f / 680.0f + 0.0001f; // p = 0
    layer->DrawFocusMarker();
    EXPECT_EQ(GetMarkerSprite()->colour >> 24, 128u);
    // A focused name without an item hides the marker.
    layer->focusedName = "Gone";
    layer->DrawFocusMarker();
    EXPECT_EQ(layer->markerAlpha, 0);
}

} // namespace
