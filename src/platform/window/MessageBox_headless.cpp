// Headless message boxes: nothing is drawn, the box's default button (or an
// injected answer) is returned, and the question is written to the log so a
// run without a window still shows what the user would have been asked.
#include "platform/window/MessageBox.h"

#include "platform/window/WindowBackend.h"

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

MessageBoxDisplay g_display = nullptr;

int DefaultAnswer(unsigned flags) {
    switch (flags & MB_BUTTONS_MASK) {
    case MB_OK:
        return IDOK;
    case MB_YESNO:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
        return IDIGNORE;
    default:
        return IDCANCEL;
    }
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
            answer = 0;
        }
    }
    // A shown box only while a display window is up; a failed one counts as unanswered.
    if (!answer && g_display && CurrentWindowBackend() != GetHeadlessWindowBackend())
        answer = g_display(text ? text : "", caption ? caption : "", flags);
    if (!answer)
        answer = DefaultAnswer(flags);
    DebugPrintf("MessageBox [%s]: %s -> %s\n", caption ? caption : "", text ? text : "", MessageBoxAnswerName(answer));
    return answer;
}

int MessageBoxButtons(unsigned flags, int answers[3]) {
    static const int kSets[7][3] = {{IDOK, 0, 0},         {IDOK, IDCANCEL, 0},    {IDABORT, IDRETRY, IDIGNORE},
                                    {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, 0},      {IDRETRY, IDCANCEL, 0},
                                    {IDCANCEL, IDTRYAGAIN, IDCONTINUE}};
    const unsigned set = flags & MB_BUTTONS_MASK;
    const int* row = kSets[set < 7 ? set : 0];
    int count = 0;
    for (int i = 0; i < 3 && row[i]; ++i)
        answers[count++] = row[i];
    return count;
}

const char* MessageBoxAnswerName(int answer) {
    switch (answer) {
    case IDOK:
        return "OK";
    case IDCANCEL:
        return "Cancel";
    case IDABORT:
        return "Abort";
    case IDRETRY:
        return "Retry";
    case IDIGNORE:
        return "Ignore";
    case IDYES:
        return "Yes";
    case IDNO:
        return "No";
    case IDTRYAGAIN:
        return "Try Again";
    case IDCONTINUE:
        return "Continue";
    default:
        return "?";
    }
}

void SetMessageBoxDisplay(MessageBoxDisplay display) {
    g_display = display;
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
