// Below-normal priority for the calling thread during long tool work (the
// map build). Lower returns the value Restore puts back; going back up may
// need privileges the process lacks, and Restore answers false then.
#pragma once

int LowerCurrentThreadPriority();
bool RestoreCurrentThreadPriority(int saved);
