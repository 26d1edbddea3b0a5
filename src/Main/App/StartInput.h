// Input handed to a headless run (DUSKMIRE_INPUT), for program runs and
// demonstrations: keys and the mouse pointer set at chosen frames, as a
// user's keyboard and mouse would set them. The frames count from the one
// in which the start line (DUSKMIRE_CONSOLE) ran, or, without one, from
// the first level frame that shows no loading screen.
//
// Steps are separated by ';', each "<frame> key <virtual-key code> <1|0>"
// (down or up; the left mouse button is code 1) or "<frame> cursor <x> <y>"
// (the pointer in the 640 x 480 view), frames in rising order.
#pragma once

#include <string>
#include <vector>

struct StartInputStep {
    enum Kind { KEY, CURSOR };
    int frame = 0;
    Kind kind = KEY;
    int a = 0, b = 0;
};

// The steps of a text; false (a log line, no steps) when any step is damaged.
bool ParseStartInput(const char* text, std::vector<StartInputStep>* steps);

// Once a frame, after the start line's turn: applies the steps due.
void RunStartInput(bool startLineDone);
