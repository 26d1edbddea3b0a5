// Batches of independent segment queries spread over a small pool of
// "CheckLine_Thread" workers plus the calling thread. Every participant takes
// the next job index from one shared counter, so a job callback must only
// touch data of its own index (one hit cache per job, one result slot).
//
// The map build starts the workers and stops them when it ends; between
// batches they sleep on their events. Without workers a batch runs on the
// calling thread in index order.
#pragma once

class cIGvar;

typedef void (*CheckLineJob)(int job);

constexpr int kMaxCheckLineWorkers = 8;

// Reads "ChecklineThreads" (clamped to 0..8) and starts that many workers,
// once until stopped. A worker that fails to start is left out.
void StartCheckLineThreads();
// Runs jobs 0..count - 1 and returns when all have finished.
void RunCheckLineJobs(CheckLineJob job, int count);
void StopCheckLineThreads();
// Workers running now.
int CheckLineWorkersRunning();
cIGvar& ChecklineThreadsVar();

// The map build's begin and end: the main thread below normal priority and
// the workers running in between.
void BeginMapBuildJobs();
void EndMapBuildJobs();
