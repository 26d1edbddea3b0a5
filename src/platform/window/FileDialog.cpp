/*
 * Answers open and save requests from a first-in, first-out queue of paths instead of showing a
 * window. Both entry points set the save flag on their own copy of the request, then share one
 * routine and one process-wide state.
 */
#include "platform/window/FileDialog.h"

#include <deque>

namespace {

struct State {
    std::deque<std::string> queued;
    int shown = 0;
    FileDialogRequest last;
};

State& S() {
    static State s;
    return s;
}

// With nothing queued, *path keeps its old value, though the request is still counted and
// recorded.
bool Show(const FileDialogRequest& request, std::string* path) {
    State& s = S();
    ++s.shown;
    s.last = request;
    if (s.queued.empty())
        return false;
    *path = s.queued.front();
    s.queued.pop_front();
    return true;
}

} // namespace

bool ShowOpenFileDialog(const FileDialogRequest& request, std::string* path) {
    FileDialogRequest r = request;
    r.save = false;
    return Show(r, path);
}

bool ShowSaveFileDialog(const FileDialogRequest& request, std::string* path) {
    FileDialogRequest r = request;
    r.save = true;
    return Show(r, path);
}

void FileDialogQueuePath(const std::string& path) {
    S().queued.push_back(path);
}

void FileDialogResetState() {
    S() = State();
}

int FileDialogShownCount() {
    return S().shown;
}

const FileDialogRequest& FileDialogLastRequest() {
    return S().last;
}
