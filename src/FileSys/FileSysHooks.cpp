// The file layer's hooks and its own behaviour while none is installed.
#include "FileSys/FileSysHooks.h"

#include "platform/window/MessageBox.h"

namespace {

void NoProgress(const char*) {}

int LevelLoadMode() {
    return 0;
}

bool AskThroughMessageBox(const char*) {
    return MessageBox("File access error, retry?", "Message", MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) == IDYES;
}

FileSysHooks Defaults() {
    return FileSysHooks{NoProgress, LevelLoadMode, AskThroughMessageBox};
}

} // namespace

FileSysHooks& GetFileSysHooks() {
    static FileSysHooks hooks = Defaults();
    return hooks;
}

void ResetFileSysHooks() {
    GetFileSysHooks() = Defaults();
}
