// Recorded input: the "File" device that records the player's movement and
// button actions and plays them back as if a pad pressed the same controls.
//
// Its 24 controls are the selective entries, bound to their Walk actions in
// slot 0. InputFileStatus drives it (0 stop, 1 play, 2 record) and InputFile
// names the file: a plain name in the user's data folder. A file is a run of
// 28-byte records (24 value bytes, one per entry, then the world time in
// seconds they held as a little-endian float), no header. Time is the world
// clock; when the frame driver reports each frame's world step
// (AdvanceRecordedInput) the device counts those steps instead, so a
// recording made with fixed steps plays back frame for frame. Playback takes
// at most one change of the values per update, so every recorded press and
// release is seen at any frame rate; a change waiting for its frame is paid
// back in the next stretch without one. Naming another file while one plays
// starts the new one.
#pragma once

#include "Input/IDevice/IDevice.h"

#include <cstdint>
#include <string>

const int FILE_INPUT_CONTROL_COUNT = 24;
const int FILE_INPUT_RECORD_SIZE = 28;

class cPcFileInput : public cAbstractIDevice {
public:
    struct Record {
        float duration;
        uint8_t value[FILE_INPUT_CONTROL_COUNT];
        Record* next;
    };

    cPcFileInput();
    ~cPcFileInput() override;
    void SetDefaultMenuBindings() override {}
    void SetDefaultGameBindings() override;
    void Poll() override {}
    const char* GetShortName() const override { return "File"; }
    CName GetControlName(int) const override { return CName("File"); }
    const char* GetControlShortName(int) const override { return "File"; }
    void Update(float dt) override;

    // Called once every device has updated: a recording takes its record.
    void AfterDevices();
    // Adds world time reported by the frame driver for the next update.
    void AddStep(float worldStep);
    // Writes the recording when one is being made; true when there was none
    // or it was written.
    bool Flush();

    int GetStatus() const { return m_status; }
    int GetRecordCount() const;

private:
    void FreeRecords();
    void Append(float duration, const uint8_t* values);
    bool WriteRecords();
    bool ReadRecords();
    void Apply(const uint8_t* values);

    Record* m_first = nullptr;
    Record* m_last = nullptr;
    float m_lastTime;
    int m_status = 0;
    // Time gone by that the recording has not yet put into a record.
    float m_unrecorded = 0.0f;
    float m_pendingStep = 0.0f;
    // Playback time not yet spent because a change of values waited for the next update.
    float m_owed = 0.0f;
    // The file being played, so that naming another one restarts playback.
    std::string m_playing;
    bool m_stepped = false;
    bool m_haveApplied = false;
    uint8_t m_applied[FILE_INPUT_CONTROL_COUNT] = {};
};

// Full path of the recording file, empty (logged) when InputFile is not a
// plain file name or the data folder cannot be made.
std::string GetRecordedInputPath();
// Creates and registers the device once; later calls return the same one.
cPcFileInput* CreateRecordedInputDevice();
// Writes a recording being made, unregisters and deletes the device.
void DestroyRecordedInputDevice();
cPcFileInput* GetRecordedInputDevice();
// The frame driver's per-frame call: the world time this frame advanced
// (the sum of its fixed steps). Once called, recorded input runs on it.
void AdvanceRecordedInput(float worldStep);
// Shutdown: writes a recording being made.
void FlushRecordedInput();
// From the input update, after every device has updated.
void RecordedInputAfterDevices();
