// Console lines to script text.
#include "Main/App/ConsoleExecute.h"

#include "Engine3d/Render/RenderDevice.h"
#include "Global/Gvar/Gvar.h"
#include "Global/TextHelpers.h"
#include "Main/App/AppServices.h"
#include "Main/Debug/DebugOutput.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Size in bytes of the name, value and script buffers, terminator included. ExecuteConsoleLine
// takes twice this and splits it in two.
const int kHalf = 1024;

// Both start at the reporter, so a line that comes before SetConsoleRunners is printed, not lost.
ConsoleRunner g_lineRunner = ConsoleExecuteError;
ConsoleRunner g_quickRunner = ConsoleExecuteError;

void Run(ConsoleRunner runner, const char* text) {
    // Between a close of the script machine and its next start the runners
    // are empty: the line is reported, not run.
    (runner ? runner : ConsoleExecuteError)(text);
}

// Splits at the first blank into two trimmed parts (in place).
void SplitAtBlank(char* text, char* blank, char** name, char** value) {
    *blank = 0;
    *name = TrimSpaces(text);
    *value = TrimSpaces(blank + 1);
}

// The pattern ends up between quotes, so it is escaped first: a"b gives Game.ShowGVars("a\"b"). An
// empty pattern is passed on as "".
void ShowGVars(const char* pattern) {
    char esc[kHalf];
    EscapeScriptString(pattern, esc, sizeof(esc));
    char script[kHalf];
    FormatString(script, sizeof(script), "Game.ShowGVars(\"%s\")", esc);
    Run(g_lineRunner, script);
}

// IsScriptLiteral also takes true, false and nil; strcmp gives 0 for a match, so each of the three
// fails the chain here.
bool IsNumberText(const char* text) {
    return IsScriptLiteral(text) && std::strcmp(text, "true") && std::strcmp(text, "false") && std::strcmp(text, "nil");
}

// "1 2 3", "1,2,3,4" or "(1, 2, 3)": one to four numbers; the components
// not given keep the variable's current ones.
bool ParseVectorText(const char* name, const char* text, float v[4]) {
    // The type is checked before the cast: another kind of variable, or an unknown name, has no
    // current vector and starts from zeros.
    cGvar* var = FindGvar(name);
    const float* current = var && var->GetType() == GVAR_TYPE_VECTOR ? static_cast<cVGvar*>(var)->GetValue() : nullptr;
    // With a current value of 1 2 3 4, the text "9 8" gives 9 8 3 4.
    for (int i = 0; i < 4; ++i)
        v[i] = current ? current[i] : 0.0f;
    // strtok writes zeros into the text it splits, so it works on a copy.
    char copy[kHalf];
    StrCopyN(copy, text, sizeof(copy));
    char* p = TrimSpaces(copy);
    size_t n = std::strlen(p);
    // Parentheses go only as a pair. "(1 2" keeps its "(1", which then fails the number test.
    if (n >= 2 && p[0] == '(' && p[n - 1] == ')') {
        p[n - 1] = 0;
        ++p;
    }
    int count = 0;
    // strtok takes a run of separators as one, so "1,,2" is two numbers; a component in the middle
    // can't be skipped.
    for (char* word = std::strtok(p, " \t,"); word; word = std::strtok(nullptr, " \t,")) {
        // A fifth word or a word that is no number refuses the whole text. v may be half written
        // by then, so it counts only when the result is true.
        if (count == 4 || !IsNumberText(word))
            return false;
        v[count++] = float(std::strtod(word, nullptr));
    }
    // "()" and blank text hold no number and are refused.
    return count > 0;
}

// The value as a script value of the variable's type ("" when it is not one).
bool FormatTypedValue(int type, const char* name, const char* value, char* out, int size) {
    switch (type) {
    case GVAR_TYPE_INT:
    case GVAR_TYPE_FLOAT:
    case GVAR_TYPE_INDEXED_FLOAT:
        return IsNumberText(value) && FormatString(out, size_t(size), "%s", value);
    case GVAR_TYPE_BOOL:
        // Case does not matter: "Yes" becomes true. The script gets the plain word true or false,
        // whichever spelling was typed.
        for (const char* t : {"true", "1", "yes", "on"})
            if (!strcasecmp(value, t))
                return FormatString(out, size_t(size), "true");
        for (const char* f : {"false", "0", "no", "off"})
            if (!strcasecmp(value, f))
                return FormatString(out, size_t(size), "false");
        return false;
    case GVAR_TYPE_VECTOR: {
        float v[4];
        // Nine significant digits are enough for a float to come back from text unchanged.
        return ParseVectorText(name, value, v) && FormatString(out, size_t(size), "V4D(%.9g,%.9g,%.9g,%.9g)",
                                                               double(v[0]), double(v[1]), double(v[2]), double(v[3]));
    }
    default:
        return false;
    }
}

void SetVariable(const char* name, const char* value) {
    int type = APP_SERVICE(gvarType, name);
    if (type == 0) {
        DebugPrintf("CONSOLE ERROR:\n   %s Can't be set to %s because don't exist.\n", name, value);
        return;
    }
    char escName[kHalf], escValue[kHalf], typed[kHalf];
    EscapeScriptString(name, escName, sizeof(escName));
    EscapeScriptString(value, escValue, sizeof(escValue));
    char script[kHalf];
    // FormatTypedValue runs last in this test, so typed is filled whenever the else branch is
    // reached.
    if (type == GVAR_TYPE_STRING || type == GVAR_TYPE_FUNCTION || !FormatTypedValue(type, name, value, typed, kHalf)) {
        // Text variables, and values that are not of the variable's type, go
        // in as a string (which the setter refuses for other types): the
        // typed text is never pasted into the script.
        FormatString(script, sizeof(script), "if Game.Set(\"%s\",\"%s\") then print(\"'%s = %s\") end", escName,
                     escValue, escName, escValue);
    } else {
        // The message shows the value as it was entered: "yes" for a bool sets true and prints "x
        // = yes".
        FormatString(script, sizeof(script), "if Game.Set(\"%s\",%s) then print(\"%s = %s\") end", escName, typed,
                     escName, escValue);
    }
    Run(g_lineRunner, script);
}

} // namespace

// The first runner gets plain lines and the scripts made for "?" and ":"; the second gets just the
// QuickConsole calls made for "/".
void SetConsoleRunners(ConsoleRunner lineRunner, ConsoleRunner quickConsoleRunner) {
    g_lineRunner = lineRunner;
    g_quickRunner = quickConsoleRunner;
}

void ConsoleExecuteError(const char* text) {
    DebugPrintf("Can't execute:\n   %s\n", text ? text : "");
}

bool EscapeScriptString(const char* text, char* out, int size) {
    // Without room for even the terminator, out is left untouched.
    if (!out || size <= 0)
        return false;
    int n = 0;
    // Bytes are read unsigned: as a signed char, a byte above 127 would be negative and fall under
    // the control character test below.
    for (const unsigned char* p = (const unsigned char*)(text ? text : ""); *p; ++p) {
        // Room for the longest escape, a backslash and three digits, plus the terminator.
        char buf[5];
        int len;
        switch (*p) {
        case '\\':
            len = std::snprintf(buf, sizeof(buf), "\\\\");
            break;
        case '"':
            len = std::snprintf(buf, sizeof(buf), "\\\"");
            break;
        case '\'':
            len = std::snprintf(buf, sizeof(buf), "\\'");
            break;
        case '\n':
            len = std::snprintf(buf, sizeof(buf), "\\n");
            break;
        case '\r':
            len = std::snprintf(buf, sizeof(buf), "\\r");
            break;
        default:
            // The code is padded to three digits because Lua reads up to three: byte 1 followed by
            // the text "2" must be \0012, as \12 would be another character.
            if (*p < 32 || *p == 127)
                len = std::snprintf(buf, sizeof(buf), "\\%03d", *p);
            else {
                buf[0] = char(*p);
                buf[1] = 0;
                len = 1;
            }
        }
        // An escape goes in whole or not at all, since a lone backslash at the end would swallow
        // the closing quote. With size 4, ab" is cut to ab.
        if (n + len > size - 1) {
            out[n] = 0;
            return false;
        }
        std::memcpy(out + n, buf, size_t(len));
        n += len;
    }
    out[n] = 0;
    return true;
}

bool IsScriptLiteral(const char* text) {
    if (!text || !*text)
        return false;
    if (!std::strcmp(text, "true") || !std::strcmp(text, "false") || !std::strcmp(text, "nil"))
        return true;
    // Digits, one sign, one point, one exponent: nothing a number cannot hold.
    char* end = nullptr;
    // The number must use up the whole text: "12x" stops at the x and is refused.
    std::strtod(text, &end);
    if (end == text || *end)
        return false;
    // strtod also takes "inf", "nan", "0x1F" and leading blanks; this loop refuses them.
    for (const char* p = text; *p; ++p)
        if (!std::isdigit((unsigned char)*p) && !std::strchr("+-.eE", *p))
            return false;
    return true;
}

void ExecuteConsoleLine(const char* line) {
    // Lines that come during a loading screen are dropped, not kept for later.
    if (!line || LoadingScreenActive())
        return;
    char area[2 * kHalf];
    char* copy = area;
    char* script = area + kHalf;
    switch (line[0]) {
    case '/': {
        StrCopyN(copy, line + 1, kHalf);
        char* blank = std::strchr(copy, ' ');
        // "/give 1, 2" becomes QuickConsole.give(1, 2). The arguments are script text already, so
        // they are not quoted or escaped.
        if (blank) {
            char *name, *args;
            SplitAtBlank(copy, blank, &name, &args);
            FormatString(script, kHalf, "QuickConsole.%s(%s)", name, args);
        } else {
            FormatString(script, kHalf, "QuickConsole.%s()", copy);
        }
        Run(g_quickRunner, script);
        return;
    }
    case '?':
        ShowGVars(line + 1);
        return;
    case ':': {
        StrCopyN(copy, line + 1, kHalf);
        // A blank that only trails the name does not make it a setting.
        char* start = copy;
        // Leading blanks are passed over so that the first blank found lies behind the name, as in
        // ": speed 5".
        while (*start && (unsigned char)*start < 33)
            ++start;
        char* blank = std::strchr(start, ' ');
        // ":speed" and ":speed " list the variable; ":speed 5" sets it.
        if (!blank || !*TrimSpaces(blank + 1)) {
            ShowGVars(TrimSpaces(copy));
            return;
        }
        char *name, *value;
        // Only the first blank splits, so a value may hold blanks itself: ":title a b" sets "a b".
        SplitAtBlank(start, blank, &name, &value);
        SetVariable(name, value);
        return;
    }
    default:
        // An empty line also lands here and reaches the runner as empty text.
        StrCopyN(copy, line, kHalf);
        Run(g_lineRunner, copy);
        return;
    }
}
