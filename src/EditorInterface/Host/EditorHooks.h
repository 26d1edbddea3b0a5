// How the layers beneath the editor reach it: the program fills this record
// (InstallEditorHooks of the editor interface, from the wiring). An unset
// member answers as "no editor": nothing shown, nothing stored, no helpers.
#pragma once

#include <string>
#include <vector>

// One editor helper of the loaded level; "Logic" helpers carry a logic
// object (kind and name), the others none.
struct sEditorHelper {
    std::string typeName; // "PhysicObject", "Logic", ...
    std::string category; // "Door", "Scene", "Logic", ...
    std::string name;     // the name of its entity
    bool hasLogic = false;
    int logicKind = 0;
    std::string logicName;
};

struct EditorHooks {
    // Physics debug drawing: whether collision group 1..13 is shown in tool mode.
    bool (*collisionGroupVisible)(int group);
    // The world's effect-editor step and its release when the world clears.
    void (*fxEditorStep)(float step);
    void (*fxEditorRelease)();
    // The editor camera's stored user-view position and the axis views' centre (three floats each).
    float* (*storedCameraPosition)();
    float* (*viewCentre)();
    // The helper manager's helpers, and its selected helper's position (false when none).
    std::vector<sEditorHelper>* (*helpers)();
    bool (*selectedHelperPosition)(float out[3]);
};

EditorHooks& GetEditorHooks();
