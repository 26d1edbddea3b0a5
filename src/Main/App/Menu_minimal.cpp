// Minimal front-end menu.
#include "Main/App/Menu.h"

#include "Main/Debug/DebugOutput.h"

namespace {
// Adds the prefix and line end itself, so callers pass a bare name: "CMenu" becomes "minimal:
// CMenu" plus a newline. The name must be non-null and terminated, since %s reads it.
void Note(const char* call) {
    DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: %s\n", call);
}
} // namespace

CMenu::CMenu() {
    Note("CMenu");
}
CMenu::~CMenu() {
    Note("~CMenu");
}
void CMenu::LoadModels() {
    Note("CMenu::LoadModels");
}
void CMenu::CreateCameras() {
    Note("CMenu::CreateCameras");
}
void CMenu::OpenIntroBook() {
    Note("CMenu::OpenIntroBook");
    m_introBook = true;
}
void CMenu::CloseIntroBook() {
    Note("CMenu::CloseIntroBook");
    m_introBook = false;
}
