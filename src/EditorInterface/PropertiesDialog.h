// The property dialogs the editor interface opens, the dialogs' control
// callbacks and the track timing manager, as the editor interface needs them.
//
// Minimal until the dialogs and the track timing tools are built: a dialog
// keeps its name, place and whether it shows; the callback registry and the
// track timing manager exist only to be cleared.
#pragma once

#include "Global/Script/BaseScriptType.h"

#include <string>

class CPropertiesDialog : public cBaseScriptType {
public:
    explicit CPropertiesDialog(const char* name) : m_name(name ? name : "") {}
    const char* GetTypeName() const override { return "PropertiesDialog"; }
    void SetPosition(int x, int y) {
        m_x = x;
        m_y = y;
    }
    void Close() { m_visible = false; }
    const std::string& Name() const { return m_name; }
    int X() const { return m_x; }
    int Y() const { return m_y; }
    bool IsVisible() const { return m_visible; }

private:
    std::string m_name;
    int m_x = 0, m_y = 0;
    bool m_visible = true;
};

// Deletes every registered dialog control callback (none are registered yet).
void ClearDialogCallbacks();
int DialogCallbackClears();

class CTrackTimingManager {
public:
    static CTrackTimingManager* GetInstance();
    static bool HasInstance();
    static void DestroyInstance();
};
