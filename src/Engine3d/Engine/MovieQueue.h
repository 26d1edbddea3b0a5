// The movie queue and the video command.
//
// Up to eight full-screen movies play one after another (the legal and logo
// movies at start-up); each has a minimum time before a skip key may end it.
// UpdateMovies advances the queue once per call and is called from every
// loading redraw, from long device-object builds and by the start-up until
// the queue is empty. A device lost while a movie plays puts that movie back
// at the head of the queue, so it plays again from its start.
//
// The "PlayVideo" setting holds a one-shot video command whose first
// character picks the mode ("#", "$", "@", "&" or none). Main thread.
#pragma once

#include <cstdint>

constexpr int kMovieQueueSize = 8;

struct MovieQueueState {
    char names[kMovieQueueSize][260] = {}; // empty: no entry
    float minimumTimes[kMovieQueueSize] = {9999.0f, 9999.0f, 9999.0f, 9999.0f, 9999.0f, 9999.0f, 9999.0f, 9999.0f};
    char currentName[260] = ""; // empty: none
    float currentMinimumTime = 0;
    uint32_t skipAllowedTime = 0;
    bool moviePlaying = false;
    bool waitingForDevice = false;
};
MovieQueueState& GetMovieQueue();
// Empties the queue and forgets the current movie (tests, shutdown).
void ClearMovieQueue();
// Puts a movie at the first free place; false when the queue is full.
bool QueueMovie(const char* name, float minimumSeconds);
bool MovieQueueEmpty();

// What the queue needs of the video player and the shell; unset members
// fall back to the video layer's own calls (or do nothing).
struct MovieQueueHooks {
    bool (*videoOpen)() = nullptr;
    bool (*renderFrame)() = nullptr; // draws the open movie's next frame
    void (*closeVideo)() = nullptr;
    int (*playByName)(const char* name, bool wait, const char* prefix) = nullptr;
    bool (*deviceLost)() = nullptr;
    bool (*deviceRestoring)() = nullptr;
    bool (*handleDeviceLost)() = nullptr;
    bool (*handlingDeviceLost)() = nullptr;
    void (*clearPauseRequest)() = nullptr;
    void (*steamFrame)() = nullptr;
    void (*clearInputPresses)() = nullptr;
    // The device came back after a loss (the framework's "was lost" flag).
    bool (*deviceWasLost)() = nullptr;
};
MovieQueueHooks& GetMovieQueueHooks();

bool UpdateMovies(bool allowSkip);
bool IsSkipKeyPressed();
bool ProcessPlayVideoCommand(bool play);
// The video player's hold flag, set by an "@" command.
bool& VideoHoldFlag();
