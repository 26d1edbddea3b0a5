// The front-end menu's on-screen test: open, opening or closing, or state 2.
#include "Main/App/Menu.h"

#include <gtest/gtest.h>

namespace {

TEST(Menu, IsActiveWhileOpenMovingOrInStateTwo) {
    struct Case {
        bool open;
        float rate;
        int state;
        bool active;
    };
    const Case cases[] = {
        {false, 0, 0, false}, {true, 0, 0, true}, {false, 0.6f, 0, true}, {false, -0.6f, 1, true},
        {false, 0, 2, true},  {false, 0, 1, false}, {false, 0, 3, false},
    };
    for (const Case& c : cases) {
        CMenu menu;
        menu.SetOpen(c.open);
        menu.SetTransitionRate(c.rate);
        menu.SetState(c.state);
        EXPECT_EQ(menu.IsActive(), c.active) << c.open << " " << c.rate << " " << c.state;
    }
}

} // namespace
