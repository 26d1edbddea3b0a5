// Node type names and the tool dialogs' float and placement helpers.
#include "Engine3d/Engine/NodeTypeNames.h"
#include "Engine3d/Engine/Objeto3D.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the lookup from node type codes to names, then the dialog helpers that format, parse and
// place control values. In the lookup table a null name means the code must be unknown, while code
// 0 has a real string, "(null)". The dialog tests share a fixture that makes a fresh modeless
// dialog with one edit control, id 5, before each test and resets the dialog state after it.
TEST(NodeTypeNameTest, EveryCodeOfTheTableAndNothingElse) {
    struct Case {
        uint32_t code;
        const char* name;
    } cases[] = {{0, "(null)"},          {0xA1000001, "MallaTri"}, {0xA1000002, "MallaD3D"},
                 {0xA2000004, "Camara"}, {0xA3000008, "Luz"},      {0xA7000100, "Portal"},
                 {OBJ3D_CLOTH, nullptr}, {0xA1000003, nullptr},    {0x00000001, nullptr}};
    for (const Case& c : cases) {
        const char* name = NodeTypeName(c.code);
        if (c.name)
            EXPECT_STREQ(name, c.name) << std::hex << c.code;
        else
            EXPECT_EQ(name, nullptr) << std::hex << c.code;
    }
}

const DialogControlTemplate kControls[] = {{5, DLGC_EDIT, "", {10, 20, 110, 40}}};
const DialogTemplate kTemplate = {1, "t", 300, 200, kControls, 1};

class DialogHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { dialog = DialogCreateModeless(kTemplate, nullptr, nullptr); }
    void TearDown() override { DialogResetState(); }
    HDLG dialog = 0;
};

TEST_F(DialogHelpersTest, FloatsNeedExactlyOneNumber) {
    SetDlgItemFloat(dialog, 5, 3.14159f, 2);
    char text[16];
    DialogGetItemText(dialog, 5, text, sizeof(text));
    EXPECT_STREQ(text, "3.14");
    struct Case {
        const char* text;
        bool ok;
        float value;
    } cases[] = {{"12.5", true, 12.5f}, {" -3 ", true, -3.0f}, {"1e2", true, 100.0f}, {"abc", false, 0},
                 {"", false, 0},        {"1 2", false, 0},     {"4x", false, 0}};
    for (const Case& c : cases) {
        DialogSetItemText(dialog, 5, c.text);
        // Starts at a value no case expects; it is compared only when parsing succeeds.
        float v = -99;
        EXPECT_EQ(GetDlgItemFloat(dialog, 5, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_FLOAT_EQ(v, c.value) << c.text;
        }
    }
    // Only the first 64 characters are read: digits beyond them do not count.
    std::string longNumber = "1" + std::string(63, '0') + "junk";
    // The string is 64 digits and then letters, so reading further would refuse it just as "4x" is
    // refused. The number, 1e63, is beyond float's range, so only the result is checked.
    DialogSetItemText(dialog, 5, longNumber.c_str());
    float v = 0;
    EXPECT_TRUE(GetDlgItemFloat(dialog, 5, &v));
    EXPECT_FALSE(GetDlgItemFloat(dialog, 99, &v));
    // A huge value is cut to the 64-character field rather than overflowing it.
    EXPECT_TRUE(SetDlgItemFloat(dialog, 5, 3.0e38f, 30));
    // In full the text would take 39 digits, a point and 30 decimals, 70 characters; 63 remain
    // beside the terminator.
    char whole[128];
    EXPECT_EQ(DialogGetItemText(dialog, 5, whole, sizeof(whole)), 63);
}

TEST_F(DialogHelpersTest, TitlesAndPlacements) {
    EXPECT_TRUE(SetWindowTextF(dialog, "Escena: \"%s\" [%d/%d]", "hero", 1, 6));
    EXPECT_STREQ(DialogGetTitle(dialog), "Escena: \"hero\" [1/6]");
    std::string huge(5000, 'a');
    EXPECT_TRUE(SetWindowTextF(dialog, "%s", huge.c_str()));
    EXPECT_EQ(std::string(DialogGetTitle(dialog)).size(), 1023u);
    EXPECT_FALSE(SetWindowTextF(12345, "x"));

    DlgRect r{};
    ASSERT_TRUE(GetDlgItemRect(dialog, 5, &r));
    // The four numbers are left and top offsets, then growth to the right and bottom: the height
    // is 40 + 20 - 20 = 40, which puts the bottom at 24 + 40 = 64.
    EXPECT_TRUE(MoveDlgItem(dialog, 5, r, 3, 4, 10, 20));
    DlgRect moved{};
    GetDlgItemRect(dialog, 5, &moved);
    EXPECT_EQ(moved.left, 13);
    EXPECT_EQ(moved.top, 24);
    EXPECT_EQ(moved.right, 123); // width = right + dright - left
    EXPECT_EQ(moved.bottom, 64);
}

} // namespace
