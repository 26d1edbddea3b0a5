// cTriggerSound: the sound zone of a trigger.
//
// The owning trigger sets the inside flag from the listener's position and
// steps the zone: the sound fades in while the listener is inside and out
// after it leaves (in unscaled time, so a paused world holds the fade), and
// volume, pan and pitch wander between their ends at their own speeds. The
// first zone stepped in a world step puts the listener's reverb back to the
// defaults; a zone with a reverb type then overrides it while the listener is
// inside, so the last such zone wins.
#pragma once

#include "Global/Script/BaseScriptType.h"
#include "Sound/SoundEmitter.h"

#include <string>

class cTriggerSound : public cBaseScriptType {
public:
    cTriggerSound() = default;
    ~cTriggerSound() override;

    const char* GetTypeName() const override { return "cTriggerSound"; }
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;

    void Update(float dt);
    // The name as given (a sample path or key); the emitter plays its key and
    // a path is loaded into the sample table.
    void SetSoundName(const char* name);
    const char* GetSoundName() const { return m_name.c_str(); }
    void SetInside(bool inside) { m_inside = inside; }
    const sSoundEmitter& GetEmitter() const { return m_emitter; }
    float GetFadeFactor() const { return FadeFactor; }
    float GetVolume() const { return m_volume; }

    float MaxPan = 0, MinPan = 0, VarPan = 0;
    float MaxVol = 1, MinVol = 1, VarVol = 0;
    float MaxPitch = 0, MinPitch = 0, VarPitch = 0;
    float Pan = 0, FadeFactor = 0, Pitch = 0;
    int ReverbType = -1;
    float ReverbLevel = 0;

private:
    float Oscillate(float* phase, float dt, float maxValue, float minValue, float speed);

    float m_volume = 1.0f;
    float m_volumePhase = 0, m_panPhase = 0, m_pitchPhase = 0;
    sSoundEmitter m_emitter;
    std::string m_name;
    bool m_inside = false;
    float m_fadeInRate = 1.0f, m_fadeOutRate = 1.0f;
};

// Configuration of the zones' reverb defaults.
int& DefaultReverbType();
float& DefaultReverbLevel();
// Forgets the step of the last reverb reset (a new world's time starts again).
void ResetTriggerSoundClock();
