// Message boxes of the window layer.
//
// The engine asks the user a question the way the design does (text, caption,
// buttons and icon flags; the answer is the button pressed). The headless
// backend shows nothing and answers each box with its default: OK for a box
// with an OK button, No for a Yes/No question, so a retry question never
// loops. Tests inject the answers a user would give and read what was asked.
#pragma once

enum MessageBoxFlags : unsigned {
    MB_OK = 0x0000,
    MB_YESNO = 0x0004,
    MB_ICONQUESTION = 0x0020,
    MB_ICONWARNING = 0x0030,
    MB_ICONERROR = 0x0010,
    MB_TASKMODAL = 0x2000,
};

enum MessageBoxAnswer { IDOK = 1, IDYES = 6, IDNO = 7 };

// Shows a modal box and returns the button pressed (IDOK, IDYES or IDNO).
int MessageBox(const char* text, const char* caption, unsigned flags);

// Headless backend state: answers queued for the next boxes (consumed in
// order), how many boxes were shown, and the last text and caption.
void MessageBoxQueueAnswer(int answer);
void MessageBoxResetState();
int MessageBoxShownCount();
const char* MessageBoxLastText();
const char* MessageBoxLastCaption();
