// The front-end menu (the travel book) as the application object uses it:
// made in start-up phase 2 with its models and cameras, its intro book
// opened on the menu level and closed elsewhere, deleted at shutdown.
//
// Minimal until the menu is built: the book is a flag; calls are noted in
// the log as "minimal: <call>".
#pragma once

class CMenu {
public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    void LoadModels();
    void CreateCameras();
    void OpenIntroBook();
    void CloseIntroBook();
    bool IsIntroBookOpen() const { return m_introBook; }

private:
    bool m_introBook = false;
};
