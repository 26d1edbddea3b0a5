// The global action-class list as the application shell sees it: created
// for the preload scripts and for each level, deleted after them.
//
// Minimal until the actions are built: the list is an existence flag; a
// second creation or a deletion of an absent list warns, as the list does.
#pragma once

void InitActClassList();
void DoneActClassList();
bool HasActClassList();
