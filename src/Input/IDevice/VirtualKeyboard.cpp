// Text-entry keyboards: the shared character set, cursor movement and typing.
#include "Input/IDevice/VirtualKeyboard.h"

#include "Global/TextHelpers.h"
#include "Input/IDevice/InputGvars.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

// Lets a player enter text by moving a cursor over a grid of characters or by typing on the
// keyboard. All keyboards share one character set, while each has its own cursor, text and accept
// callback. Pads move the cursor and press the selected key; TypeCharacter selects a character and
// presses it on keyboard 0. PressKey edits the text or runs the callback, and BeginFrame must run
// between updates so that a held key types once.
struct CharSetDef {
    const char* name;
    int perRow;
    const char* text;
};

// The first entry is the set used until another is chosen. Backspace and newline are keys of the
// grid: PressKey treats them as delete and accept.
const CharSetDef kCharSets[] = {
    {"Standard", 13, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz 0123456789.:,;-!\"&/()=?\b\n"},
    {"Numbers", 3, "123456789\b0\n"},
    {"Console", 13,
     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz\\#@|$%=':+*~{_}[]<>^\t`\xF1\xD1\xBF\xA1"
     " 0123456789.:,;-!\"&/()=?\b\n"},
    {"BonusCodes", 13, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 \b\n"},
};

struct CharSet {
    char text[256];
    int perRow;
    int rows;
    int length;
};
CharSet g_set;
bool g_setInit = false;

void ApplyCharSet(const CharSetDef& def) {
    StrCopyN(g_set.text, def.text, sizeof(g_set.text));
    g_set.perRow = def.perRow;
    g_set.length = static_cast<int>(std::strlen(g_set.text));
    // Only full rows count. "Standard" has 78 characters in rows of 13, which makes 6 rows.
    g_set.rows = g_set.perRow > 0 ? g_set.length / g_set.perRow : 0;
}

CharSet& Set() {
    if (!g_setInit) {
        g_setInit = true;
        ApplyCharSet(kCharSets[0]);
    }
    return g_set;
}

cVirtualKeyboard g_keyboards[VIRTUAL_KEYBOARD_COUNT];

} // namespace

bool cVirtualKeyboard::SetCharSet(const char* name) {
    // Loads the default set first if none is loaded, so an unknown or null name leaves a usable
    // set and returns false.
    Set();
    bool found = false;
    for (const CharSetDef& def : kCharSets) {
        if (name && strcasecmp(def.name, name) == 0) {
            ApplyCharSet(def);
            found = true;
            break;
        }
    }
    g_set.length = static_cast<int>(std::strlen(g_set.text));
    g_set.rows = g_set.perRow > 0 ? g_set.length / g_set.perRow : 0;
    return found;
}

void cVirtualKeyboard::SetDefaultCharSet() {
    SetCharSet("Standard");
}

const char* cVirtualKeyboard::GetCharSetText() {
    return Set().text;
}
int cVirtualKeyboard::GetCharSetLength() {
    return Set().length;
}
int cVirtualKeyboard::GetCharsPerRow() {
    return Set().perRow;
}
int cVirtualKeyboard::GetRowCount() {
    return Set().rows;
}

void cVirtualKeyboard::SetText(const char* text) {
    // Longer texts are cut to what the buffer holds.
    StrCopyN(m_text, text ? text : "", sizeof(m_text));
    m_column = 0.0f;
    m_row = 0.0f;
    m_capacity = kCapacity;
    // Measured on the stored copy, so the length is right even when the text was cut.
    m_length = static_cast<int>(std::strlen(m_text));
}

void cVirtualKeyboard::SetCallback(const char* functionText) {
    // The script function is reached through the ordinary callback pointer, so PressKey needs only
    // one way to accept.
    m_accept = CallScriptFunction;
    m_function.SetFunc(functionText);
}

void cVirtualKeyboard::ClearCallback() {
    m_accept = nullptr;
    m_function.Clear();
}

char cVirtualKeyboard::GetSelectedChar() const {
    const CharSet& set = Set();
    if (set.length <= 0)
        return 0;
    // The fractions are dropped to find the cell: column 2.5 and row 1.5 in "Standard" give 1 * 13
    // + 2 = 15, the letter P.
    int i = static_cast<int>(m_row) * set.perRow + static_cast<int>(m_column);
    // The cursor is not moved when the set changes, so it may lie outside a smaller set; the last
    // character then stands in.
    if (i < 0 || i >= set.length)
        return set.text[set.length - 1];
    return set.text[i];
}

void cVirtualKeyboard::MoveCursor(float dx, float dy) {
    const CharSet& set = Set();
    float w = static_cast<float>(set.perRow);
    float h = static_cast<float>(set.rows);
    m_column += dx;
    m_row += dy;
    // Leaving one edge enters at the other: 12.8 + 0.4 in a row of 13 becomes 0.2. Each direction
    // wraps once per call, so a step must be shorter than the grid.
    if (m_column > w - 0.001f)
        m_column -= w;
    if (m_row > h - 0.001f)
        m_row -= h;
    if (m_column < 0.0f)
        m_column += w;
    if (m_row < 0.0f)
        m_row += h;
}

bool cVirtualKeyboard::SelectChar(char ch) {
    if (InputGvars().UseUpperCaseChars == 1)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const CharSet& set = Set();
    if (ch == 0 || set.perRow <= 0)
        return false;
    // A character that occurs twice is found at its first place. If it is not in the set, the
    // cursor stays put.
    const char* at = static_cast<const char*>(std::memchr(set.text, ch, set.length));
    if (!at)
        return false;
    int pos = static_cast<int>(at - set.text);
    // The half puts the cursor in the middle of the cell, so small moves and rounding do not
    // change the selection.
    m_column = static_cast<float>(pos % set.perRow) + 0.5f;
    m_row = static_cast<float>(pos / set.perRow) + 0.5f;
    return true;
}

void cVirtualKeyboard::PressKey(int index) {
    if (m_typed)
        return;
    // Marked even when the press is then ignored, so a held key stays blocked until a whole frame
    // passes without a press.
    m_typed = 1;
    if (m_previousTyped)
        return;
    char ch = GetSelectedChar();
    if (ch == 8) {
        if (m_length > 0) {
            --m_length;
            m_text[m_length] = 0;
        }
    } else if (ch == 10) {
        if (m_accept) {
            AcceptCallback accept = m_accept;
            // Cleared before the call, so one callback accepts once and may install the next one
            // itself.
            m_accept = nullptr;
            accept(index, m_text, this);
        }
    } else if (m_length + 1 < m_capacity) {
        m_text[m_length++] = ch;
        m_text[m_length] = 0;
    }
}

void cVirtualKeyboard::BeginFrame() {
    m_previousTyped = m_typed;
    m_typed = 0;
}

int cVirtualKeyboard::CallScriptFunction(int index, const char* text, cVirtualKeyboard* keyboard) {
    // The script receives the index first and the text second.
    keyboard->m_function.PushInt(index);
    keyboard->m_function.PushString(text);
    return keyboard->m_function.Call(false);
}

cVirtualKeyboard& GetVirtualKeyboard(int index) {
    if (index < 0 || index >= VIRTUAL_KEYBOARD_COUNT)
        index = 0;
    return g_keyboards[index];
}

void TypeCharacter(int ch) {
    // Enter arrives as a carriage return, but the sets hold the accept key as a newline.
    if (ch == '\r')
        ch = '\n';
    cVirtualKeyboard& keyboard = g_keyboards[0];
    if (keyboard.SelectChar(static_cast<char>(ch))) {
        keyboard.PressKey(0);
        keyboard.SetMoved(false);
    }
}
