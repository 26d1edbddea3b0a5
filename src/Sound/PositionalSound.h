// Positional sounds ("PosSound"): ambient sources that scripts place in the
// level. One either loops its first sound, with an optional slow pitch
// wobble, or plays one of up to four sounds at random intervals.
//
// Free sounds sit in a global list (newest first) and in a case-sensitive
// name table; the world step updates them while they are enabled. An object
// entity can own sounds in a list of its own (the list head names the
// owner): those leave the name table and are stepped, stopped and drawn by
// their owner.
#pragma once

#include "Global/LinkNode.h"
#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"
#include "Sound/SndInterface.h"
#include "Sound/SoundEmitter.h"

#include <string>

class cPositionalSound : public cBaseScriptType {
public:
    enum { EMITTERS = 4, MAX_NAME = 123 };

    cPositionalSound();
    // Stops the four emitters and leaves its list (not the name table: see DeletePositionalSound).
    ~cPositionalSound() override;
    cPositionalSound(const cPositionalSound&) = delete;
    cPositionalSound& operator=(const cPositionalSound&) = delete;

    const char* GetTypeName() const override { return "PosSound"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int AccessAny(const char* name, bool set, const char** text, double* number, int* integer) override;

    // Leaves its list and the name table, joins the owner's list and is flagged as attached.
    void AttachTo(cLinkNode* ownerList);
    bool IsOwned() const { return m_attached; }
    // The owner recorded in the list head it is linked into.
    void* GetOwner() const { return m_link.owner; }
    cLinkNode* GetLink() { return &m_link; }
    // The next sound of the same list, none at the end.
    cPositionalSound* GetNext() const { return static_cast<cPositionalSound*>(m_link.next->element); }

    const char* GetName() const { return m_name.c_str(); }
    // True when the requested name was free (see the rename rules in the .cpp).
    bool Rename(const char* name);

    // The per-sound update.
    void Update(float dt);
    // An owner's step: takes the owner's position and velocity, then updates.
    void Step(float dt, const V3D& position, const V3D& velocity) {
        Pos = position;
        Vel = velocity;
        Update(dt);
    }
    // Emitter 1, and in interval mode emitters 2 to 4 too.
    void Stop();
    void StopEmitters() { Stop(); }
    void DrawDebug();

    sSoundEmitter& GetEmitter(int i) { return m_emitters[i]; }
    float GetTimer() const { return m_timer; }

    V3D Pos, Vel;
    int NumberOfSounds = 0;
    float Volume = 0.0f, Pitch = 0.0f, BasePitch = 0.0f, VarPitch = 0.0f;
    bool Loop = true;
    float MaxInterval = 3.0f, MinInterval = 2.0f;

private:
    friend cPositionalSound* CreatePositionalSound(const char* name);
    friend bool DeletePositionalSound(cPositionalSound* sound);
    friend void DeleteAllPositionalSounds();
    void EnterTable();
    void LeaveTable();

    cLinkNode m_link;
    bool m_attached = false;
    bool m_inTable = false;
    std::string m_name;
    float m_phase = 0.0f;
    float m_timer;
    sSoundEmitter m_emitters[EMITTERS];
};

// None when the name is taken; otherwise a new free sound entered under it.
cPositionalSound* CreatePositionalSound(const char* name);
cPositionalSound* FindPositionalSound(const char* name);
// False for none; otherwise the sound leaves the table and is destroyed.
bool DeletePositionalSound(cPositionalSound* sound);
// The front of the list of free sounds.
cPositionalSound* GetFirstPositionalSound();
// Stops the free sounds, then switches their updates on or off.
void EnablePositionalSounds(bool on);
bool PositionalSoundsEnabled();
void StopFreePositionalSounds();
// Level reset: enabled again; every sound of the name table destroyed.
void DeleteAllPositionalSounds();
// The free sounds' debug view: only the one "DebugPosSoundShow" names, when it names one.
void DrawPositionalSoundsDebug();
// The free sounds' step (without the voice placement that UpdatePositionalSounds does first).
void UpdateFreePositionalSounds(float dt);
// "DebugPosSoundShow".
std::string& DebugPosSoundShow();
