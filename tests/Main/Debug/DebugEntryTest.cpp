// Debug entry points: the level only ever rises through RaiseDebugLevel, and
// the drawing calls hand out nothing.
#include "Main/Debug/DebugDraw.h"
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
