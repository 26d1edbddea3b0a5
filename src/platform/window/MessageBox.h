// Message boxes of the window layer.
//
// The engine asks the user a question the way the design does (text, caption,
// buttons and icon flags; the answer is the button pressed). With a display
// window up the box is shown there (the SDL2 backend registers its box);
// headless, nothing is shown and each box gets its default: OK for a lone OK
// button, No for a Yes/No question, Ignore for Abort/Retry/Ignore and Cancel
// for every other set, so a retry question never loops and nothing is
// destroyed. Tests inject the answers a user would give (they win over a
// display) and read what was asked.
#pragma once

enum MessageBoxFlags : unsigned {
    MB_OK = 0x0000,
    MB_OKCANCEL = 0x0001,
    MB_ABORTRETRYIGNORE = 0x0002,
    MB_YESNOCANCEL = 0x0003,
    MB_YESNO = 0x0004,
    MB_RETRYCANCEL = 0x0005,
    MB_CANCELTRYCONTINUE = 0x0006,
    MB_BUTTONS_MASK = 0x000F,
    MB_ICONERROR = 0x0010,
    MB_ICONQUESTION = 0x0020,
    MB_ICONWARNING = 0x0030,
    MB_ICONINFORMATION = 0x0040,
    MB_ICON_MASK = 0x00F0,
    MB_TASKMODAL = 0x2000,
};

enum MessageBoxAnswer {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
    IDTRYAGAIN = 10,
    IDCONTINUE = 11,
};

// Shows a modal box and returns the button pressed (1 to 11 as above).
int MessageBox(const char* text, const char* caption, unsigned flags);

// The buttons of a set, in the order they are shown (count returned, at most 3).
int MessageBoxButtons(unsigned flags, int answers[3]);
const char* MessageBoxAnswerName(int answer);

// A display's box: shows it and gives the answer, or 0 when it could not.
// The display backend sets it; null shows nothing (headless).
typedef int (*MessageBoxDisplay)(const char* text, const char* caption, unsigned flags);
void SetMessageBoxDisplay(MessageBoxDisplay display);

// Headless backend state: answers queued for the next boxes (consumed in
// order), how many boxes were shown, and the last text and caption.
void MessageBoxQueueAnswer(int answer);
void MessageBoxResetState();
int MessageBoxShownCount();
const char* MessageBoxLastText();
const char* MessageBoxLastCaption();
