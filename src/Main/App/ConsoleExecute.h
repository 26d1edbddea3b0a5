// The console line executor: one entry point for lines typed at the console
// or sent by the frame driver, the network layer, the HUD and the editor.
//
// The first character chooses the meaning: "/" calls a function of the
// script module QuickConsole, "?" lists configuration variables, ":" lists
// or sets one, anything else is script text. The executor only builds script
// text; the running script machine runs it through two runners it installs
// at start and empties at close. Values that go inside a script string are
// escaped, so no value can end the string and run code of its own.
#pragma once

typedef void (*ConsoleRunner)(const char* text);

// Installed by the script machine's start, emptied (null) by its close; an
// empty runner reports the line with ConsoleExecuteError.
void SetConsoleRunners(ConsoleRunner lineRunner, ConsoleRunner quickConsoleRunner);
void ExecuteConsoleLine(const char* line);
// "Can't execute:\n   %s\n"
void ConsoleExecuteError(const char* text);

// Writes text as a script string body: backslash, quotes and control
// characters become escapes. Cut at size - 1; false when cut.
bool EscapeScriptString(const char* text, char* out, int size);
// True for a plain number, true, false or nil: a value that may stand
// unquoted in script text.
bool IsScriptLiteral(const char* text);
