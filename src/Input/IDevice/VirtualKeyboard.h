// On-screen text-entry keyboards.
//
// A grid of characters (one character set shared by all) with a cursor per
// keyboard; a press types the character under the cursor, one per press, and
// a press must be released for one update before the next. Backspace deletes,
// the line feed accepts the text and hands it once to the script function set
// by SetCallback. Keyboard k belongs to player k; the physical keyboard types
// into keyboard 0.
#pragma once

#include "Input/IDevice/InputScriptHook.h"

const int VIRTUAL_KEYBOARD_COUNT = 4;

class cVirtualKeyboard {
public:
    typedef int (*AcceptCallback)(int index, const char* text, cVirtualKeyboard* keyboard);
    static const int kCapacity = 128;

    // Character set shared by the four keyboards.
    static bool SetCharSet(const char* name);
    static void SetDefaultCharSet();
    static const char* GetCharSetText();
    static int GetCharSetLength();
    static int GetCharsPerRow();
    static int GetRowCount();

    void SetText(const char* text);
    const char* GetText() const { return m_text; }
    int GetLength() const { return m_length; }
    void SetCallback(const char* functionText);
    void ClearCallback();
    // A program function takes the accepted text instead of a script one.
    void SetAcceptCallback(AcceptCallback accept) { m_accept = accept; }
    // At most length characters can be typed (cut to what the buffer holds).
    void SetMaxLength(int length) { m_capacity = length < 0 ? 1 : length + 1 > kCapacity ? kCapacity : length + 1; }
    char GetSelectedChar() const;
    void MoveCursor(float dx, float dy);
    bool SelectChar(char ch);
    void PressKey(int index);
    void BeginFrame();

    float GetColumn() const { return m_column; }
    float GetRow() const { return m_row; }
    void SetCursor(float column, float row) {
        m_column = column;
        m_row = row;
    }
    bool IsMoved() const { return m_moved != 0; }
    void SetMoved(bool moved) { m_moved = moved ? 1 : 0; }

private:
    // The built-in accept callback: calls the script function with (index, text).
    static int CallScriptFunction(int index, const char* text, cVirtualKeyboard* keyboard);

    int m_capacity = kCapacity;
    int m_length = 0;
    char m_text[kCapacity] = {};
    float m_column = 0.0f;
    float m_row = 0.0f;
    unsigned char m_typed = 0;
    unsigned char m_previousTyped = 0;
    AcceptCallback m_accept = nullptr;
    cInputScriptHandle m_function;
    unsigned char m_moved = 0;
};

cVirtualKeyboard& GetVirtualKeyboard(int index);
// A character typed on the physical keyboard (window character messages).
void TypeCharacter(int ch);
