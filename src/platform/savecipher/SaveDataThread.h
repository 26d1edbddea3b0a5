// Hard saves and loads on the save thread ("SaveDataThread").
//
// One job at a time: a request first waits for the previous job, then
// records the new one and hands it over. The cloud file is named by the last
// component of the path (the text after the last '\' or '/'). While a job
// runs the caller leaves its buffer alone and polls IsSaveDataBusy; the
// result reads -1 until the job has finished.
#pragma once

#include <cstddef>
#include <cstdint>

enum SaveDataResult {
    HARD_SAVE_RUNNING = -1,
    HARD_SAVE_OK = 0,
    HARD_SAVE_FILE_NOT_FOUND = 1,
    HARD_SAVE_FILE_CORRUPT = 2, // wrong size, deciphering or checksum; save: the write failed
    HARD_SAVE_NOT_STARTED = 4,  // reported by the callers when a request returns false
    HARD_SAVE_NO_CLOUD = 6,
};

// False (and "savedata thread create failed") when the thread cannot be made.
bool RequestCloudSave(const void* data, uint32_t size, const char* path);
bool RequestCloudLoad(void* data, uint32_t size, const char* path);
bool IsSaveDataBusy();
int GetSaveDataResult();
// Waits for the job in progress, if any.
void WaitSaveData();

// The job bodies, run on the save thread (callable directly by tests).
int CloudStoreSaveData(const void* data, uint32_t size, const char* path);
int CloudLoadSaveData(void* data, uint32_t size, const char* path);
// The cloud file name of a path: its last component.
const char* CloudNameOfPath(const char* path);
