// Debug entry points: the level only ever rises through RaiseDebugLevel, and
// the drawing calls hand out nothing, and outside text quoted in a line stays on it.
#include "Main/Debug/DebugDraw.h"
#include "Main/Debug/DebugOutput.h"
#include "Main/Debug/DebugVars.h"

#include <gtest/gtest.h>

TEST(DebugVars, DefaultsAndRaise) {
    EXPECT_EQ(GetDebugLevel(), 0);
    EXPECT_FLOAT_EQ(GetDebugLineArrowL(), 5.0f);
    EXPECT_FLOAT_EQ(GetDebugLineArrowH(), 30.0f);
    RaiseDebugLevel(1);
    EXPECT_EQ(GetDebugLevel(), 1);
    SetDebugLevel(3);
    RaiseDebugLevel(1);
    EXPECT_EQ(GetDebugLevel(), 3);
    SetDebugLevel(0);
}

TEST(DebugDraw, NothingIsDrawnOrHandedOut) {
    EXPECT_EQ(NewDebugPrimitive("Sphere"), nullptr);
    EXPECT_FALSE(AddDebugLink("a", "b", 0));
    AddDebugLabel(1, 2, 3, "label", 0xffffffffu, 2.0f);
}

TEST(DebugOutput, OutsideTextNeverMakesALineOfItsOwn) {
    struct Case {
        const char* text;
        size_t max;
        const char* shown;
    } cases[] = {
        {"Torch01", 256, "Torch01"},
        {"a.ps.xml\nERROR : forged", 256, "a.ps.xml\\nERROR : forged"},
        {"tab\there\\", 256, "tab\\there\\\\"},
        {"cr\r\x1b[2J\x7f", 256, "cr\\x0d\\x1b[2J\\x7f"},
        {"abcdef", 3, "abc..."},
        {nullptr, 256, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogText(c.text, c.max), c.shown) << (c.text ? c.text : "(null)");
}
