// The front-end menu (the travel book) as the application object uses it:
// made in start-up phase 2 with its models and cameras, its intro book
// opened on the menu level and closed elsewhere, deleted at shutdown.
//
// Minimal until the menu is built: the book is a flag; calls are noted in
// the log as "minimal: <call>".
#pragma once

class CModelCamera;
class CModelo;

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
    // The script's request to draw the game frame under the book.
    bool NeedRender() const { return m_needRender; }
    void SetNeedRender(bool on) { m_needRender = on; }
    // Page models 0 and 1, extra models 0 to 2, the cameras: none yet.
    CModelo* GetPageModel(int) const { return nullptr; }
    CModelo* GetExtraModel(int) const { return nullptr; }
    CModelCamera* GetCamera() const { return nullptr; }
    CModelCamera* GetBookCamera() const { return nullptr; }
    // On screen: open, opening or closing (a transition rate other than 0),
    // or in state 2.
    bool IsActive() const { return m_open || m_transitionRate != 0 || m_state == 2; }
    void SetOpen(bool on) { m_open = on; }
    bool IsOpen() const { return m_open; }
    void SetTransitionRate(float rate) { m_transitionRate = rate; }
    float GetTransitionRate() const { return m_transitionRate; }
    void SetState(int state) { m_state = state; }
    int GetState() const { return m_state; }

private:
    bool m_introBook = false;
    bool m_needRender = false;
    bool m_open = false;
    float m_transitionRate = 0;
    int m_state = 1; // at rest until the book is modelled
};
