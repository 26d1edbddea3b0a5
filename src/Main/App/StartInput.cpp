// The start input's steps: parsed once, applied as their frames come.
#include "Main/App/StartInput.h"

#include "Main/Debug/DebugOutput.h"
#include "platform/input/PlatformInput.h"
#include "platform/window/Window.h"

#include <cstdlib>
#include <sstream>

namespace {

// Reads the DUSKMIRE_INPUT text once into a list of steps and feeds them to the platform's keys
// and pointer as frames pass. ParseStartInput takes the whole text or nothing: one bad step logs
// an error and leaves the caller's list empty. RunStartInput keeps the list, its place in it and
// the frame count between calls, so it must run once a frame.
bool Fail(const std::string& step, const char* why) {
    DebugPrintf("ERROR : DUSKMIRE_INPUT step '%s': %s; no input is fed\n", step.c_str(), why);
    return false;
}

} // namespace

bool ParseStartInput(const char* text, std::vector<StartInputStep>* steps) {
    steps->clear();
    if (!text)
        return true;
    std::vector<StartInputStep> out;
    std::stringstream all(text);
    std::string item;
    while (std::getline(all, item, ';')) {
        std::stringstream words(item);
        std::string verb, extra;
        StartInputStep s;
        if (item.find_first_not_of(" \t\r\n") == std::string::npos)
            continue;
        // The extra read catches a fifth word, so "5 key 65 1 9" fails just as the short "5 key
        // 65" does.
        if (!(words >> s.frame >> verb >> s.a >> s.b) || (words >> extra))
            return Fail(item, "not \"<frame> key <code> <1|0>\" or \"<frame> cursor <x> <y>\"");
        // Equal frames pass and keep their text order; RunStartInput relies on the sorting, since
        // it stops at the first step not yet due.
        if (s.frame < 0 || (!out.empty() && s.frame < out.back().frame))
            return Fail(item, "frames must not go back");
        if (verb == "key") {
            if (s.a < 1 || s.a > 255 || (s.b != 0 && s.b != 1))
                return Fail(item, "a key is a code from 1 to 255, then 1 (down) or 0 (up)");
            s.kind = StartInputStep::KEY;
        } else if (verb == "cursor") {
            if (s.a < 0 || s.a > 640 || s.b < 0 || s.b > 480)
                return Fail(item, "the pointer lies in the 640 x 480 view");
            s.kind = StartInputStep::CURSOR;
        } else {
            return Fail(item, "the verb is key or cursor");
        }
        out.push_back(s);
    }
    *steps = out;
    return true;
}

void RunStartInput(bool startLineDone) {
    static bool parsed = false;
    static std::vector<StartInputStep> steps;
    static size_t next = 0;
    // Starts at -1 so that the first counted call is frame 0.
    static int frame = -1;
    if (!parsed) {
        parsed = true;
        ParseStartInput(std::getenv("DUSKMIRE_INPUT"), &steps);
    }
    if (!startLineDone || next >= steps.size())
        return;
    ++frame;
    for (; next < steps.size() && steps[next].frame <= frame; ++next) {
        const StartInputStep& s = steps[next];
        if (s.kind == StartInputStep::KEY) {
            PlatformSetKeyState(s.a, s.b != 0);
            DebugPrintf("input: frame %d key %d %s\n", frame, s.a, s.b ? "down" : "up");
        } else {
            int x = 0, y = 0, w = 0, h = 0;
            GetMainWindowClientRect(&x, &y, &w, &h);
            // Multiplying first matters in whole numbers: 320 in a 1280 wide window gives 640,
            // while 320 / 640 would give 0.
            SetMainWindowCursorPos(s.a * w / 640, s.b * h / 480);
            DebugPrintf("input: frame %d cursor %d %d\n", frame, s.a, s.b);
        }
    }
}
