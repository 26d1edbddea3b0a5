// The global action-class list as the application shell sees it: created
// for the preload scripts and for each level, deleted after them. Creating
// or deleting it also clears the script library's current class and action.
#pragma once

class cActClassList;
class cActClass;
class cActionMove;

// The new list; null (and a warning) when one exists already.
cActClassList* InitActClassList();
// Deletes the list and every class in it (a warning when there is none).
void DoneActClassList();
bool HasActClassList();

// The current class and action of the script library "Act": weak
// references, null once their object has been deleted.
cActClass* GetActCursorClass();
cActionMove* GetActCursorAction();
void SetActCursorClass(cActClass* actClass);
void SetActCursorAction(cActionMove* action);
