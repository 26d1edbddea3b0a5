// Pad vibration: one rumble object per pad, a left and a right motor each.
//
// Scripts set a strength and a time per motor; both are clamped to what the
// motors can show (the left, heavy motor needs at least 0.2 and 0.3 s, the
// right at least 0.3 and 0.2 s; very weak or short requests stop the motor).
// Once per frame each pad counts its times down on the application clock
// (which stands still while paused), stops in the menus, and sends its
// strengths to its output while anything runs or has just stopped.
#pragma once

#include "Global/Script/ScriptMembers.h"

// Sends strengths 0..1 to the motors of pad id; false when they were not taken.
typedef bool (*RumbleOutput)(int id, float left, float right);

class cRumblePad : public cBaseScriptType {
    SCRIPT_CLASS_DECLARE(cRumblePad);

public:
    cRumblePad();
    const char* GetTypeName() const override { return "Rumble"; }
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    void SetLeft(float strength, float time);
    void SetRight(float strength, float time);
    void SetRumble(float left, float right, float time);
    void Update();
    // Number, no output, strengths, times and stamps all back to zero.
    void Reset(int id);
    void Stop();

    void SetOutput(RumbleOutput output) { m_output = output; }
    RumbleOutput GetOutput() const { return m_output; }
    int GetId() const { return m_id; }
    float GetLeft() const { return m_left; }
    float GetRight() const { return m_right; }
    float GetRemainTimeLeft() const { return m_remainLeft; }
    float GetRemainTimeRight() const { return m_remainRight; }
    float GetAppliedLeft() const { return m_appliedLeft; }
    float GetAppliedRight() const { return m_appliedRight; }

private:
    int m_id = 0;
    float m_appliedLeft = 0.0f;
    float m_appliedRight = 0.0f;
    float m_left = 0.0f;
    float m_right = 0.0f;
    float m_leftStamp = 0.0f;
    float m_remainLeft = 0.0f;
    float m_rightStamp = 0.0f;
    float m_remainRight = 0.0f;
    RumbleOutput m_output = nullptr;
};

cRumblePad& GetRumblePad(int index);
// Per frame, from the start of every input update.
void UpdateRumblePads();
// Numbers 0..3, no outputs, everything zero (input reset).
void ResetRumblePads();
// Every pad: motors off through its output, strengths and times zero.
void StopAllRumble();
// Drives pad 0's motors directly (video rumble tracks).
void RumbleDirect(float left, float right);
// The output for PC pads: sends the strengths, scaled by RumblePow, to the
// controller pad id reads. Always true.
bool XInputApplyRumble(int id, float left, float right);
