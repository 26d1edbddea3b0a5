// How the layers beneath the editor reach it: the program fills this record
// (InstallEditorHooks of the editor interface, from the wiring). An unset
// member answers as "no editor": nothing shown, nothing stored, no helpers.
#pragma once

#include <string>
#include <vector>

// One editor helper as the layers beneath read it: a copy made for each
// walk, so nothing there keeps a helper between calls. The category is the
// helper's sub-type text (the manager's "AddSubPhysType"); a helper carries a
// logic object when it has an integer property "LogicKind" (its name from a
// text property "LogicName").
struct sEditorHelper {
    std::string typeName; // "PhysicObject", "Logic", ...
    std::string category; // "Door", "Scene", "Logic", ...
    std::string name;     // the name of its entity
    bool hasLogic = false;
    int logicKind = 0;
    std::string logicName;
    float position[3] = {0.0f, 0.0f, 0.0f};
    bool selected = false;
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
    // A copy of the helper manager's helpers in creation order, and its
    // selected helper's position (false when none).
    void (*helpers)(std::vector<sEditorHelper>* out);
    bool (*selectedHelperPosition)(float out[3]);
};

EditorHooks& GetEditorHooks();
