// cRumblePad: the two vibration motors of one pad, as scripts see them.
//
// Each motor has a strength (0..1) and a remaining time; a request below
// 0.05 in either stops the motor, other requests are held between a floor
// and 1 (strength) or 30 s (time); the left motor's floors are 0.2 and 0.3 s,
// the right one's 0.3 and 0.2 s. Minimal until the pad reader exists: the
// motors keep their requests, nothing counts them down or drives a pad.
#pragma once

#include "Global/Script/BaseScriptType.h"

const int RUMBLE_PAD_COUNT = 4;

class cRumblePad : public cBaseScriptType {
public:
    explicit cRumblePad(int id) : m_id(id) {}

    const char* GetTypeName() const override { return "Rumble"; }
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    void SetLeft(float strength, float time);
    void SetRight(float strength, float time);
    void SetRumble(float left, float right, float time);

    int GetId() const { return m_id; }
    float GetLeft() const { return m_left; }
    float GetRight() const { return m_right; }
    float GetRemainTimeLeft() const { return m_remainLeft; }
    float GetRemainTimeRight() const { return m_remainRight; }

private:
    int m_id;
    float m_left = 0.0f;
    float m_right = 0.0f;
    float m_remainLeft = 0.0f;
    float m_remainRight = 0.0f;
};

// Pad 0..3 (the caller checks the number).
cRumblePad& GetRumblePad(int pad);
