// Headless message boxes: nothing is drawn, the box's default button (or an
// injected answer) is returned, and the question is written to the log so a
// run without a window still shows what the user would have been asked.
#include "platform/window/MessageBox.h"

#include "Main/Debug/DebugOutput.h"

#include <deque>
#include <mutex>
#include <string>

namespace {

struct BoxState {
    std::mutex lock;
    std::deque<int> answers;
    int shown = 0;
    std::string lastText;
    std::string lastCaption;
};

BoxState& State() {
    static BoxState state;
    return state;
}

int DefaultAnswer(unsigned flags) {
    return (flags & 0x000F) == MB_YESNO ? IDNO : IDOK;
}

} // namespace

int MessageBox(const char* text, const char* caption, unsigned flags) {
    BoxState& s = State();
    int answer;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.shown++;
        s.lastText = text ? text : "";
        s.lastCaption = caption ? caption : "";
        if (!s.answers.empty()) {
            answer = s.answers.front();
            s.answers.pop_front();
        } else {
            answer = DefaultAnswer(flags);
        }
    }
    DebugPrintf("MessageBox [%s]: %s -> %s\n", caption ? caption : "", text ? text : "",
                answer == IDYES  ? "Yes"
                : answer == IDNO ? "No"
                                 : "OK");
    return answer;
}

void MessageBoxQueueAnswer(int answer) {
    BoxState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.answers.push_back(answer);
}

void MessageBoxResetState() {
    BoxState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.answers.clear();
    s.shown = 0;
    s.lastText.clear();
    s.lastCaption.clear();
}

int MessageBoxShownCount() {
    BoxState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.shown;
}

const char* MessageBoxLastText() {
    // The text lives until the next box; callers read it right after asking.
    BoxState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.lastText.c_str();
}

const char* MessageBoxLastCaption() {
    BoxState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.lastCaption.c_str();
}
