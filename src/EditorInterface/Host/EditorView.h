// The editor's view: 0 user, 1 top, 2 right, 3 front (setting "ViewMode").
#pragma once

int EditorViewMode();
void SetEditorViewMode(int mode);
