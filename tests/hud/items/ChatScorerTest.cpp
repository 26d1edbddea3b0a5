// The chat log: the 79-character cut, the packed colour, the scroll timing
// and the clamped line count.
#include "../HudFixture.h"

#include "World/World.h"
#include "hud/items/ChatScorer.h"
#include "hud/settings/TextSettings.h"

#include <string>

namespace {

// The chat lines and the text settings live outside the items, so they are reset around each test.
// The world exists for its timer, which At sets by hand.
struct ChatScorerTest : HudFixture {
    void SetUp() override {
        HudFixture::SetUp();
        ResetChatLines();
        world = new cWorld;
        SetWorld(world);
    }
    void TearDown() override {
        // Detached before the delete, so the global world pointer does not dangle.
        SetWorld(nullptr);
        delete world;
        ResetChatLines();
        GetTextSettings() = TextSettings();
        HudFixture::TearDown();
    }
    void At(float t) {
        world->GetTimer().SetTime(t);
    }
    cWorld* world = nullptr;
};

TEST_F(ChatScorerTest, MessagesAreCutAndShiftUp) {
    // 255, 128 and 0 pack to 0x00FF8000, red in the high byte. The newest message takes index 15
    // and pushes this one to 14.
    AddChatMsg(std::string(100, 'm').c_str(), 255u << 16 | 128u << 8 | 0u);
    AddChatMsg("newest", 0x123456);
    const sChatLine* lines = GetChatLines();
    EXPECT_EQ(std::string(lines[14].text), std::string(79, 'm'));
    EXPECT_EQ(lines[14].colour, 0x00FF8000u);
    EXPECT_STREQ(lines[15].text, "newest");
    EXPECT_STREQ(lines[0].text, "");
}

TEST_F(ChatScorerTest, ScrollsAfterThePersistenceThenTwiceAsLate) {
    cChatScorer chat;
    GetTextSettings().ChatMsgPersistence = 1;
    At(10);
    AddChatMsg("hello", 0xFFFFFF);
    const sChatLine* lines = GetChatLines();
    At(10.5f);
    chat.Render(0);
    EXPECT_STREQ(lines[15].text, "hello");
    // 1.02 s after the message passes the persistence of 1, so the line moves up. The reference
    // becomes 11.02 + 1.02 = 12.04, which puts the next scroll after 13.04.
    At(11.02f);
    chat.Render(0);
    EXPECT_STREQ(lines[14].text, "hello");
    EXPECT_STREQ(lines[15].text, "");
    EXPECT_NEAR(ChatReferenceTime(), 12.04f, 1e-4);
    At(12.5f);
    chat.Render(0);
    EXPECT_STREQ(lines[14].text, "hello");
    At(13.1f);
    chat.Render(0);
    EXPECT_STREQ(lines[13].text, "hello");
}

TEST_F(ChatScorerTest, LineCountIsClampedAtRender) {
    cChatScorer chat;
    for (int written : {20, -3}) {
        int v = written;
        // The setter takes the raw number, and the clamp to 0..16 is read back after Render.
        EXPECT_EQ(chat.SetProperty("NumMsg", true, nullptr, nullptr, &v), 3);
        chat.Render(0);
        EXPECT_EQ(chat.SetProperty("NumMsg", false, nullptr, nullptr, &v), 3);
        EXPECT_EQ(v, written > 0 ? 16 : 0);
    }
    EXPECT_FLOAT_EQ(chat.x, 200);
}

} // namespace
