// CFXEditorController: the particle-effect editor's controller, kept with
// the world (made on first use, destroyed when the world clears).
//
// Minimal until the editor is built: it counts its steps.
#pragma once

class CFXEditorController {
public:
    void Update(float step) {
        (void)step;
        ++updates;
    }
    int updates = 0;
};

// Made on first use.
CFXEditorController* GetFXEditorController();
bool HasFXEditorController();
void DestroyFXEditorController();
