// Open and save file dialogs of the window layer.
//
// There is no dialog toolkit: every backend answers cancelled unless a path
// was queued (tests, tools driving the game), which the next dialog takes.
// What each dialog asked (title, initial folder, filter) is kept for reading.
#pragma once

#include <string>

struct FileDialogRequest {
    std::string title;
    std::string folder;
    std::string filter;
    bool save = false;
};

// True with the chosen path; false when cancelled.
bool ShowOpenFileDialog(const FileDialogRequest& request, std::string* path);
bool ShowSaveFileDialog(const FileDialogRequest& request, std::string* path);

void FileDialogQueuePath(const std::string& path);
void FileDialogResetState();
int FileDialogShownCount();
const FileDialogRequest& FileDialogLastRequest();
