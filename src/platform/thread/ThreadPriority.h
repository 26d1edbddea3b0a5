// Below-normal priority for the calling thread during long tool work (the
// map build). Lower returns the value Restore puts back; going back up may
// need privileges the process lacks, and Restore answers false then.
#pragma once

int LowerCurrentThreadPriority();
bool RestoreCurrentThreadPriority(int saved);

// Processor time the calling thread has used, in milliseconds: a measure of
// its own work that neither other programs' load nor its waits stretch.
long long CurrentThreadCpuMs();
